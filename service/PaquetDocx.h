#pragma once
// A cheap check that LibreOffice's output is a .docx package: a ZIP archive whose
// central directory lists "word/document.xml" with a local header inside the
// archive. Nothing is inflated; every offset is checked against the bytes.
#include <QByteArrayView>

bool estPaquetDocx(QByteArrayView octets);
