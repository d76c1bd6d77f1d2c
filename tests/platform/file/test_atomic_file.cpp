// Files written whole or not at all: on a real full file system (a small tmpfs, or a loop-mounted
// image) a write of any size fails and leaves the previous file as it was, with nothing beside
// it; a folder that is missing or read-only fails at once; a good write has the permissions asked.
#include "platform/file/AtomicFile.h"
#include "platform/file/FileStamp.h"

#include "common/DisquePlein.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Hidden files are listed too, so a temporary file whose name starts with a dot would also show up
// as a leftover.
QStringList fichiers(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each round writes the old file while there is room, fills the disk, tries the new content, then
// frees the disk. The old content is all 'a' and the new all 'b', so even a partial overwrite
// would show in the comparison.
TEST(AtomicFile, OnAFullDiskEveryWriteFailsAndThePreviousFileStays)
{
    DisquePlein disque;
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString fichier = disque.chemin(QStringLiteral("lettre.docx"));
    const QByteArray avant(3000, 'a');
    // Around the 16 KiB that QSaveFile keeps in its buffer and writes only inside commit().
    const qint64 tailles[] = {1, 10 * 1000, 15 * 1000, 16 * 1024 - 1, 16 * 1024, 16 * 1024 + 1, 20 * 1000, 300 * 1000};
    // Both ways in are tried: write() does the whole job, while commit() finishes a QSaveFile that
    // the caller opened and filled.
    for (const bool enMorceaux : {false, true}) {
        for (const qint64 taille : tailles) {
            SCOPED_TRACE(std::to_string(taille) + (enMorceaux ? " in pieces" : " at once"));
            ASSERT_TRUE(AtomicFile::write(fichier, avant));
            // The disk is filled only after the old file is in place; the other way round, the
            // setup write itself would fail.
            disque.remplir();
            const QByteArray apres(taille, 'b');
            AtomicFile::Result r;
            if (enMorceaux) {
                QSaveFile f(fichier);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // What write() returns is ignored on purpose: a small piece only goes into the
                // buffer and seems to succeed, so the verdict has to come from commit(). With
                // 20,000 bytes each half of 10,000 fits in the buffer but the two together do not;
                // with 1 byte the first piece is empty and the second holds it all.
                f.write(apres.left(taille / 2));
                f.write(apres.mid(taille / 2));
                r = AtomicFile::commit(f);
            } else {
                r = AtomicFile::write(fichier, apres);
            }
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error, QFileDevice::NoError);
            EXPECT_FALSE(r.errorString.isEmpty());
            EXPECT_EQ(testsupport::readFile(fichier), avant);
            disque.liberer();
            // By now the QSaveFile of the piecewise case has gone out of scope, so the listing
            // shows what remains once its destructor has run.
            EXPECT_EQ(fichiers(disque.dossier()), QStringList{QStringLiteral("lettre.docx")}) << "nothing left beside it";
        }
    }
    // With room again, the same write goes through.
    const QByteArray apres(20 * 1000, 'b');
    EXPECT_TRUE(AtomicFile::write(fichier, apres));
    EXPECT_EQ(testsupport::readFile(fichier), apres);
}

TEST(AtomicFile, AFolderThatIsMissingOrReadOnlyFailsToOpen)
{
    QTemporaryDir dossier;
    // The folder "parti" is never created, and write() must report that rather than create it.
    const AtomicFile::Result absent = AtomicFile::write(dossier.filePath(QStringLiteral("parti/lettre.docx")), "x");
    EXPECT_FALSE(absent.ok);
    EXPECT_EQ(absent.error, QFileDevice::OpenError);

    DisquePlein disque;
    // The skip comes after the missing-folder checks, so those still run on a machine where the
    // test disk cannot be set up.
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString fichier = disque.chemin(QStringLiteral("lettre.docx"));
    ASSERT_TRUE(AtomicFile::write(fichier, "avant"));
    ASSERT_TRUE(disque.lectureSeule(true));
    const AtomicFile::Result r = AtomicFile::write(fichier, "après");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QFileDevice::OpenError);
    EXPECT_EQ(testsupport::readFile(fichier), QByteArray("avant"));
    ASSERT_TRUE(disque.lectureSeule(false));
}

TEST(AtomicFile, AWriteHasThePermissionsAskedOrKeepsTheFilesOwn)
{
    QTemporaryDir dossier;
    // The mask keeps the owner, group and other bits and drops Qt's User bits (0x0700), which
    // describe the rights of whoever runs the test and would upset an exact comparison.
    const auto droits = [](const QString &f) { return int(QFileInfo(f).permissions() & 0x7077); };
    const QString prive = dossier.filePath(QStringLiteral("prive"));
    ASSERT_TRUE(AtomicFile::write(prive, "secret", AtomicFile::Private));
    EXPECT_EQ(droits(prive), int(AtomicFile::Private));
    EXPECT_EQ(testsupport::readFile(prive), QByteArray("secret"));

    const QString partage = dossier.filePath(QStringLiteral("partage"));
    ASSERT_TRUE(AtomicFile::write(partage, "un"));
    const auto lisible = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(partage, lisible));
    // No permissions are passed here, so the replacement must take over those of the file it
    // replaces: 0x6044, read and write for the owner, read for group and others.
    ASSERT_TRUE(AtomicFile::write(partage, "deux"));
    EXPECT_EQ(droits(partage), int(lisible));
    EXPECT_EQ(testsupport::readFile(partage), QByteArray("deux"));
}

// A caller can keep Result::written and later compare it with a new stamp of the same path to
// learn whether someone else has written there since.
TEST(AtomicFile, AWriteTellsTheFileItLeftSoThatAWriteByAnotherProgramShows)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("lettre.docx"));
    const AtomicFile::Result r = AtomicFile::write(fichier, QByteArray("version 1"));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r.written.isValid());
    EXPECT_EQ(r.written, FileStamp::of(fichier)) << "the file as written is the file there";
    EXPECT_FALSE(FileStamp::of(fichier).differsFrom(r.written));

    struct Cas {
        const char *nom;
        std::function<void()> ecrire;
    } cas[] = {
        {"written again in place, same size, later",
         [&] { ASSERT_TRUE(testsupport::overwriteLater(fichier, "VERSION 1", 1)); }},
        {"written again, longer", [&] { testsupport::writeFile(fichier, "version 1 et plus"); }},
        {"replaced by another file", [&] { ASSERT_TRUE(AtomicFile::write(fichier, QByteArray("version 1"))); }},
    };
    // The cases run in order on one file, each starting from what the last one left, hence a new
    // stamp every round. In the first, "VERSION 1" has the same 9 bytes as "version 1", so size
    // alone cannot tell them apart. An ASSERT that fails inside a lambda leaves only that lambda,
    // and the check after it still runs.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const FileStamp avant = FileStamp::of(fichier);
        c.ecrire();
        EXPECT_TRUE(FileStamp::of(fichier).differsFrom(avant));
    }
    // A file that is gone holds nothing a write would lose; nor does a file never seen.
    const FileStamp dernier = FileStamp::of(fichier);
    QFile::remove(fichier);
    EXPECT_FALSE(FileStamp::of(fichier).isValid());
    EXPECT_FALSE(FileStamp::of(fichier).differsFrom(dernier));
    testsupport::writeFile(fichier, "nouveau");
    // The file exists again and has content, yet compared with an empty stamp it does not count as
    // changed.
    EXPECT_FALSE(FileStamp::of(fichier).differsFrom(FileStamp()));
}
