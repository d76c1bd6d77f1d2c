// LibreOffice as the tests run it (common/LibreOffice.h), with fake programs: a private profile
// for each run, once more when it dies of itself, and a test that fails when it dies twice.
#include "common/LibreOffice.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A fake LibreOffice: notes its profile argument in `journal`, then runs `corps`; $SORTIE is the
// --outdir folder, $ENTREE the last argument.
QString fauxLibreOffice(const QString &dossier, const QString &journal, const QString &corps)
{
    const QString chemin = dossier + QStringLiteral("/soffice");
    testsupport::writeFile(chemin, QStringLiteral("#!/bin/sh\n"
                                                  "printf '%s\\n' \"$1\" >> '%1'\n"
                                                  "for a in \"$@\"; do [ \"$p\" = --outdir ] && SORTIE=\"$a\"; p=\"$a\"; ENTREE=\"$a\"; done\n"
                                                  "%2\n")
                                       .arg(journal, corps)
                                       .toUtf8());
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return chemin;
}

QStringList lignes(const QString &fichier)
{
    return QString::fromUtf8(testsupport::readFile(fichier)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(LibreOfficeDesTests, UneMortEstRattrapeeUneFoisAvecUnNouveauProfil)
{
    struct Cas {
        const char *nom;
        const char *premier; // what the first run does; the second makes the output
    };
    const Cas cas[] = {
        {"killed by a signal", "kill -SEGV $$"},
        {"its own error, no output", "echo 'terminate called after throwing an instance of WrappedTargetRuntimeException' >&2; exit 134"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir dossier;
        const QString journal = dossier.filePath(QStringLiteral("journal"));
        const QString marque = dossier.filePath(QStringLiteral("deja"));
        const QString lo = fauxLibreOffice(dossier.path(), journal,
                                           QStringLiteral("if [ ! -e '%1' ]; then touch '%1'; %2; fi\n"
                                                          "echo converti > \"$SORTIE/lettre.pdf\"")
                                               .arg(marque, QString::fromUtf8(c.premier)));
        const QString source = dossier.filePath(QStringLiteral("lettre.docx"));
        testsupport::writeFile(source, "x");
        testing::internal::CaptureStdout();
        const auto r = testsupport::convertirAvecLibreOffice(dossier.path(), {source}, QStringLiteral("pdf"), 60000, lo);
        const std::string dit = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(testsupport::readFile(dossier.filePath(QStringLiteral("lettre.pdf"))), QByteArray("converti\n"));
        EXPECT_NE(dit.find("[ LibreOffice ] died"), std::string::npos) << dit;
        const QStringList profils = lignes(journal);
        ASSERT_EQ(profils.size(), 2);
        for (const QString &p : profils)
            EXPECT_TRUE(p.startsWith(QStringLiteral("-env:UserInstallation=file://") + dossier.path())) << p.toStdString();
        EXPECT_NE(profils[0], profils[1]) << "the second run reused the profile of the one that died";
    }
}

TEST(LibreOfficeDesTests, UneSecondeMortFaitEchouerLeTest)
{
    QTemporaryDir dossier;
    const QString journal = dossier.filePath(QStringLiteral("journal"));
    const QString lo = fauxLibreOffice(dossier.path(), journal, QStringLiteral("kill -SEGV $$"));
    const QString source = dossier.filePath(QStringLiteral("lettre.docx"));
    testsupport::writeFile(source, "x");
    testing::internal::CaptureStdout();
    EXPECT_NONFATAL_FAILURE(
        testsupport::convertirAvecLibreOffice(dossier.path(), {source}, QStringLiteral("pdf"), 60000, lo),
        "LibreOffice died twice");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lignes(journal).size(), 2);
}

TEST(LibreOfficeDesTests, UnSuccesOuUnRefusNeSontPasRejoues)
{
    // A run that makes its output, and one that says nothing and makes none (an input it does
    // not take, that the test itself then finds missing): each runs once.
    for (const char *corps : {"echo converti > \"$SORTIE/lettre.pdf\"", "exit 0"}) {
        SCOPED_TRACE(corps);
        QTemporaryDir dossier;
        const QString journal = dossier.filePath(QStringLiteral("journal"));
        const QString lo = fauxLibreOffice(dossier.path(), journal, QString::fromUtf8(corps));
        const QString source = dossier.filePath(QStringLiteral("lettre.docx"));
        testsupport::writeFile(source, "x");
        const auto r = testsupport::convertirAvecLibreOffice(dossier.path(), {source}, QStringLiteral("pdf"), 60000, lo);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(lignes(journal).size(), 1);
    }
}

} // namespace
