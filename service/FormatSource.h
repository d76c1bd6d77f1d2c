#pragma once
// What a source document must look like before LibreOffice is started on it, and
// the import filter LibreOffice is then told to use. LibreOffice left to guess reads
// anything it does not recognise as plain text, so random bytes would come back as
// a .docx full of mojibake; with the filter named it refuses them instead.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The name of LibreOffice's import filter for `octets` with the (lower-case,
// allowed) extension, or nothing when the bytes do not begin as such a document:
// - doc: an OLE2 compound file ("MS Word 97");
// - odt: a ZIP archive whose stored "mimetype" entry is the OpenDocument text type
//   ("writer8");
// - rtf: "{\rtf" ("Rich Text Format");
// - pages: a ZIP archive with at least one entry ("Apple Pages").
std::optional<QByteArray> filtreImport(QByteArrayView octets, const QString &extension);
