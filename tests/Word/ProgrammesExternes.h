#pragma once
// The programs that write or open .docx packages beside ours in the tests: a Python 3
// with the docx module, and LibreOffice headless with a private profile. Tests that
// need one skip when it is missing, and when SansAutresProgrammes is set in the
// environment (the round-trip property test runs the other tests so, to gather their
// packages at a cost that does not hang on other programs).
#include "common/TestSupport.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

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

// The LibreOffice program on PATH ("soffice" or "libreoffice"), or empty.
inline QString soffice()
{
    if (!autresProgrammesPermis())
        return QString();
    for (const char *nom : {"soffice", "libreoffice"})
        if (testsupport::haveProgram(QString::fromLatin1(nom)))
            return QString::fromLatin1(nom);
    return QString();
}

// The -env argument that gives LibreOffice a private profile in `dossier`/profil.
inline QString profilPrive(const QString &dossier)
{
    return QStringLiteral("-env:UserInstallation=")
           + QUrl::fromLocalFile(dossier + QStringLiteral("/profil")).toString();
}

// Converts files with LibreOffice headless (private profile in `dossier`) to the
// given filter, into `dossier`; returns the program's result.
inline testsupport::ProcessResult convertir(const QString &dossier, const QStringList &fichiers, const QString &filtre,
                                            int delaiMs = 300000)
{
    QStringList args{profilPrive(dossier), QStringLiteral("--headless"), QStringLiteral("--convert-to"), filtre,
                     QStringLiteral("--outdir"), dossier};
    args += fichiers;
    return testsupport::run(soffice(), args, delaiMs);
}

// The same, run once more when LibreOffice itself fails (a crash, or its stop after setting up
// a new profile) and leaves none of the files it was to make.
inline testsupport::ProcessResult convertirAvecReprise(const QString &dossier, const QStringList &fichiers,
                                                       const QString &filtre, const QStringList &attendus,
                                                       int delaiMs = 300000)
{
    testsupport::ProcessResult r = convertir(dossier, fichiers, filtre, delaiMs);
    const auto tousLa = [&] {
        for (const QString &f : attendus)
            if (!QFile::exists(f))
                return false;
        return true;
    };
    if (r.exitCode != 0 || !tousLa())
        r = convertir(dossier, fichiers, filtre, delaiMs);
    return r;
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
