#pragma once
// The programs that write or open .docx packages beside ours in the tests: a Python 3
// with the docx module, and LibreOffice headless with a private profile. Tests that
// need one skip when it is missing, and when SansAutresProgrammes is set in the
// environment (the round-trip property test runs the other tests so, to gather their
// packages at a cost that does not hang on other programs).
#include "common/LibreOffice.h"
#include "common/TestSupport.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace programmes {

inline const char *const SansAutresProgrammes = "VELMORA_SANS_AUTRES_PROGRAMMES";

inline bool autresProgrammesPermis()
{
    return qEnvironmentVariableIsEmpty(SansAutresProgrammes);
}

// A Python 3 that has the docx module (the Debian package installs it for the
// system interpreter), or empty.
inline QString pythonAvecDocx()
{
    if (!autresProgrammesPermis())
        return QString();
    QStringList candidats{QStringLiteral("/usr/bin/python3")};
    if (testsupport::haveProgram(QStringLiteral("python3")))
        candidats << QStringLiteral("python3");
    for (const QString &p : candidats) {
        const auto r = testsupport::run(p, {QStringLiteral("-c"), QStringLiteral("import docx")}, 30000);
        if (r.exitCode == 0)
            return p;
    }
    return QString();
}

// The lines a python-docx script prints about a file (the script gets the file's path as
// sys.argv[1]), or none when no Python with the docx module is at hand. A script that fails
// fails the test (and gives no lines).
inline std::optional<QStringList> lignesPythonDocx(const QString &script, const QString &fichier)
{
    const QString python = pythonAvecDocx();
    if (python.isEmpty())
        return std::nullopt;
    const auto r = testsupport::run(python, {QStringLiteral("-c"), script, fichier}, 60000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (r.exitCode != 0)
        return QStringList();
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'));
}

// The LibreOffice program on PATH ("soffice" or "libreoffice"), or empty.
inline QString soffice()
{
    if (!autresProgrammesPermis())
        return QString();
    return testsupport::soffice();
}

// Converts files with LibreOffice headless to the given filter, into `dossier`, with a private
// profile there, once more when LibreOffice itself dies (common/LibreOffice.h); returns the
// program's result.
inline testsupport::ProcessResult convertir(const QString &dossier, const QStringList &fichiers, const QString &filtre,
                                            int delaiMs = 300000)
{
    return testsupport::convertirAvecLibreOffice(dossier, fichiers, filtre, delaiMs);
}

// Index of the first occurrence of a text in the body of what the reader made of
// such a document, asserting it is there.
inline int position(const AttributedString &t, const char *texte)
{
    const int i = int(t.string().indexOf(QString::fromUtf8(texte)));
    EXPECT_GE(i, 0) << texte;
    return i < 0 ? 0 : i;
}

} // namespace programmes
