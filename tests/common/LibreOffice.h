#pragma once
// LibreOffice run headless by the tests, so that a test holds on any machine: each run has a
// private profile of its own, and when LibreOffice itself dies (killed by a signal, or ending
// without the files it was asked for and with an error of its own, as it may on its very first
// start on a fresh machine) it is run once more with a new profile, and the test's output says
// so. A second such death fails the test.
#include "common/TestSupport.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The LibreOffice program on PATH ("soffice" or "libreoffice"), or empty.
QString soffice();

// Runs LibreOffice headless: `programme` (soffice() when empty) with a private profile in a
// new folder under `dossier`, the working folder `dossier`, then `arguments` (--convert-to …).
// `sorties` are the files the run must make. Returns the last run's result.
ProcessResult libreOffice(const QString &dossier, const QStringList &arguments, const QStringList &sorties,
                          int delaiMs = 300000, const QString &programme = QString());

// Converts `fichiers` into `dossier` with LibreOffice headless (libreOffice() above) to the
// format `filtre` ("odt", "pdf", "docx:MS Word 2007 XML", "txt:Text (encoded):UTF8,LF,,,"):
// each file gives <dossier>/<its base name>.<the filter's extension>.
ProcessResult convertirAvecLibreOffice(const QString &dossier, const QStringList &fichiers, const QString &filtre,
                                       int delaiMs = 300000, const QString &programme = QString());

// Whether a run of LibreOffice died of itself rather than refused its input: killed by a
// signal, or without all of `sorties` and with an error of its own on its output.
bool libreOfficeMort(const ProcessResult &r, const QStringList &sorties);

} // namespace testsupport
