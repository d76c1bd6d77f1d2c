// The user defaults: stored kinds survive a new object on the same file; an unreadable file is
// kept beside the new one and the settings start from the defaults; the file is private.
#include "platform/ui/UserDefaults.h"

#include "common/DisquePlein.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open thus
// fails the test but ends just this helper, and the caller goes on. The bytes are flushed when f
// is destroyed.
void ecrireFichier(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}

// A missing or unopenable file reads as empty, the same as an empty one, so a check that text is
// absent also passes when there is no file.
QByteArray lireFichier(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(UserDefaults, StoredKindsReadBackAsTheyWereWritten)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("defaults.json"));
    struct Cas {
        const char *cle;
        QVariant valeur;
        // Compared apart from the value, because QVariant equality can convert between numeric
        // types and would not by itself show that the stored kind came back.
        int type;  // as read from the file
    };
    // The cases sit where kinds are easily confused: the text "false" beside the boolean, an empty
    // string, and bytes that are not valid UTF-8. The byte array gives its length since it holds a
    // NUL: 9 characters of text, the NUL, 0xff and the literal's own terminator make 12.
    const Cas cas[] = {
        {"vrai", QVariant(true), QMetaType::Bool},
        {"faux", QVariant(false), QMetaType::Bool},
        {"texteFaux", QVariant(QStringLiteral("false")), QMetaType::QString},
        {"texte", QVariant(QStringLiteral("Élise « Dupré » \"\\ \n")), QMetaType::QString},
        {"vide", QVariant(QString()), QMetaType::QString},
        {"donnees", QVariant(QByteArray("[{\"a\":1}]\0\xff", 12)), QMetaType::QByteArray},
        {"entier", QVariant(qlonglong(-42)), QMetaType::LongLong},
        {"reel", QVariant(1.25), QMetaType::Double},
        {"liste", QVariant(QVariantList{true, QStringLiteral("x")}), QMetaType::QVariantList},
        {"groupe/cle", QVariant(QStringLiteral("dans un groupe")), QMetaType::QString},
    };
    {
        // The scope ends this object before relu is built on the same file.
        UserDefaults d(fichier);
        for (const Cas &c : cas)
            d.setObject(QString::fromLatin1(c.cle), c.valeur);
        d.setBool(QStringLiteral("retire"), true);
        d.setObject(QStringLiteral("retire"), QVariant());  // an invalid value removes the key
    }
    UserDefaults relu(fichier);
    EXPECT_EQ(relu.status(), QSettings::NoError);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.cle);
        const QVariant v = relu.object(QString::fromLatin1(c.cle));
        EXPECT_EQ(v.metaType().id(), c.type);
        EXPECT_EQ(v, c.valeur);
    }
    EXPECT_FALSE(relu.contains(QStringLiteral("retire")));
    EXPECT_FALSE(relu.object(QStringLiteral("absent")).isValid());
}

TEST(UserDefaults, AWriteReachesTheFileAtOnce)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("defaults.json"));
    UserDefaults a(fichier);
    a.setString(QStringLiteral("auteur"), QStringLiteral("Anne"));
    // Read while a is still alive, so the write cannot have waited for its destructor.
    EXPECT_TRUE(lireFichier(fichier).contains("Anne"));
    a.remove(QStringLiteral("auteur"));
    EXPECT_FALSE(lireFichier(fichier).contains("Anne"));

    // Emptied whole: the file too, for another object on it.
    a.setString(QStringLiteral("auteur"), QStringLiteral("Anne"));
    a.setBool(QStringLiteral("regleVisible"), false);
    a.clear();
    EXPECT_FALSE(a.contains(QStringLiteral("regleVisible")));
    EXPECT_FALSE(lireFichier(fichier).contains("Anne"));
    EXPECT_FALSE(UserDefaults(fichier).contains(QStringLiteral("auteur")));
}

TEST(UserDefaults, AnUnreadableFileIsKeptBesideAndTheSettingsStartFromTheDefaults)
{
    // Well-formed JSON, so its size alone is the reason to refuse it: 7 bytes before the run of x
    // and 2 after it put it 9 bytes past MaxFileSize.
    QByteArray enorme = "{\"a\": \"" + QByteArray(UserDefaults::MaxFileSize, 'x') + "\"}";
    // Besides plain garbage, these cover valid JSON whose root is not an object, a text cut short,
    // an error ahead of a good key, and nesting 100000 levels deep, which a parser must refuse
    // without running out of stack.
    const QByteArray cas[] = {
        QByteArray("pas du JSON"),
        QByteArray("[1, 2, 3]"),
        QByteArray("{\"a\": "),
        QByteArray("{\"raccourcis\": [1, 2,, 3], \"auteur\": \"Anne\"}"),
        QByteArray("\x00\xff\xfe garbage", 11),
        QByteArray(100000, '['),
        enorme,  // readable, but past what is read
    };
    for (const QByteArray &octets : cas) {
        SCOPED_TRACE(octets.left(20).toStdString());
        // A new folder for each case, so that the name expected for the file set aside is the same
        // in every round.
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(QStringLiteral("velmora.json"));
        ecrireFichier(fichier, octets);
        // A file set aside earlier is never overwritten.
        ecrireFichier(dossier.filePath(QStringLiteral("velmora.endommage.json")), "plus ancien");
        UserDefaults d(fichier);
        // The first name is taken by the older file written above, so the next one carries the
        // number 2.
        const QString aCote = dossier.filePath(QStringLiteral("velmora.endommage-2.json"));
        EXPECT_EQ(d.setAsideFile(), aCote);
        EXPECT_EQ(lireFichier(aCote), octets) << "kept as it was";
        EXPECT_EQ(lireFichier(dossier.filePath(QStringLiteral("velmora.endommage.json"))), QByteArray("plus ancien"));
        EXPECT_FALSE(d.object(QStringLiteral("a")).isValid());
        EXPECT_FALSE(d.object(QStringLiteral("auteur")).isValid()) << "the defaults, not half a file";
        // The first write makes a readable file of the new settings alone, beside the old one.
        d.setBool(QStringLiteral("nouveau"), true);
        UserDefaults relu(fichier);
        EXPECT_EQ(relu.object(QStringLiteral("nouveau")), QVariant(true));
        EXPECT_EQ(relu.status(), QSettings::NoError);
        // The file written by d is readable, so opening it again sets nothing aside and the copy
        // from the first time keeps its bytes.
        EXPECT_TRUE(relu.setAsideFile().isEmpty());
        EXPECT_EQ(lireFichier(aCote), octets);
    }
}

TEST(UserDefaults, ValuesOfUnknownKindsAreLeftOutAndTheRestIsKept)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("defaults.json"));
    // The file parses, so it is not set aside. Just two entries are odd: a null, and an "@data"
    // object holding a number, which must not come back as a byte array.
    const QByteArray octets("{\"donnees\": {\"@data\": 5}, \"n\": null, \"auteur\": \"Anne\"}");
    ecrireFichier(fichier, octets);
    UserDefaults d(fichier);
    EXPECT_TRUE(d.setAsideFile().isEmpty());
    EXPECT_FALSE(d.object(QStringLiteral("n")).isValid());
    EXPECT_NE(d.object(QStringLiteral("donnees")).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(d.object(QStringLiteral("auteur")), QVariant(QStringLiteral("Anne")));
    EXPECT_EQ(lireFichier(fichier), octets) << "reading leaves the file as it was";
}

TEST(UserDefaults, TheFileIsPrivateToTheUser)
{
    QTemporaryDir dossier;
    // The mask keeps the owner, group and other bits and drops 0x0700, where Qt reports the rights
    // of the current user. The old file starts at 0x6044 and must end at 0x6000, the value of
    // prive.
    const auto droits = [](const QString &f) { return int(QFileInfo(f).permissions() & 0x7077); };
    const int prive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A new file, and one an earlier version left readable by others.
    const QString neuf = dossier.filePath(QStringLiteral("config/neuf.json"));
    const QString ancien = dossier.filePath(QStringLiteral("ancien.json"));
    ecrireFichier(ancien, "{\"auteur\": \"Anne\"}");
    QFile::setPermissions(ancien, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    for (const QString &f : {neuf, ancien}) {
        SCOPED_TRACE(f.toStdString());
        UserDefaults d(f);
        // The rights are checked after a write, so for the old file it is enough that writing
        // narrows them.
        d.setString(QStringLiteral("auteur"), QStringLiteral("Élise"));
        EXPECT_EQ(droits(f), prive);
        EXPECT_EQ(UserDefaults(f).object(QStringLiteral("auteur")), QVariant(QStringLiteral("Élise")));
    }
}

TEST(UserDefaults, TheStandardDefaultsLiveInTheUserConfigurationFolder)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    UserDefaults &d = UserDefaults::standard();
    // The same address twice: standard() hands out one shared object. The object built without a
    // path below must read what was written through it.
    EXPECT_EQ(&d, &UserDefaults::standard());
    EXPECT_EQ(d.fileName(), config + QStringLiteral("/nerolith/velmora.json"));
    d.setBool(QStringLiteral("essai"), true);
    EXPECT_EQ(UserDefaults().object(QStringLiteral("essai")), QVariant(true));
}

TEST(UserDefaults, OnAFullDiskAWriteFailsAndTheFileStaysAsItWas)
{
    DisquePlein disque;
    // Without the small disk there is nothing to test, so the test is skipped with the reason
    // rather than failed.
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString fichier = disque.chemin(QStringLiteral("velmora.json"));
    UserDefaults d(fichier);
    // Settings of about 10 KB: under the 16 KiB that Qt's QSaveFile keeps in its buffer.
    d.setString(QStringLiteral("raccourcis"), QString(10000, QLatin1Char('r')));
    d.setString(QStringLiteral("auteur"), QStringLiteral("Anne"));
    const QByteArray avant = lireFichier(fichier);
    // Must hold before going on: if this first read were empty, the later comparison could pass on
    // two empty files.
    ASSERT_TRUE(avant.contains("Anne"));
    // Room for the lock QSettings takes while it writes, not for the settings.
    disque.remplir(4096);
    d.setString(QStringLiteral("auteur"), QStringLiteral("Élise"));
    // setString's result is not used here; the failure is read from status().
    EXPECT_NE(d.status(), QSettings::NoError);
    EXPECT_EQ(lireFichier(fichier), avant) << "never an empty settings file";
    // With room again, the next write goes through.
    disque.liberer();
    d.setBool(QStringLiteral("regleVisible"), true);
    // Just regleVisible is set after the space is freed, yet "Élise" must be in the file: the
    // failed write kept the value in memory, and the next one carries it along.
    EXPECT_TRUE(lireFichier(fichier).contains("Élise"));
}
