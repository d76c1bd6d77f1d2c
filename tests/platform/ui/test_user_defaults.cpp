// The user defaults: stored kinds survive a new object on the same file, and a damaged file
// reads as empty without a crash.
#include "platform/ui/UserDefaults.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void ecrireFichier(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}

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
        int type;  // as read from the file
    };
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
    EXPECT_TRUE(lireFichier(fichier).contains("Anne"));
    a.remove(QStringLiteral("auteur"));
    EXPECT_FALSE(lireFichier(fichier).contains("Anne"));
}

TEST(UserDefaults, ADamagedFileReadsAsEmpty)
{
    const QByteArray cas[] = {
        QByteArray("pas du JSON"),
        QByteArray("[1, 2, 3]"),
        QByteArray("{\"a\": "),
        QByteArray("\x00\xff\xfe garbage", 11),
        QByteArray(100000, '['),
        QByteArray("{\"donnees\": {\"@data\": 5}, \"n\": null}"),
    };
    for (const QByteArray &octets : cas) {
        SCOPED_TRACE(octets.left(20).toStdString());
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(QStringLiteral("defaults.json"));
        ecrireFichier(fichier, octets);
        UserDefaults d(fichier);
        EXPECT_FALSE(d.object(QStringLiteral("a")).isValid());
        EXPECT_FALSE(d.object(QStringLiteral("n")).isValid());
        EXPECT_NE(d.object(QStringLiteral("donnees")).metaType().id(), QMetaType::QByteArray);
        // Reading leaves the file as it was.
        EXPECT_EQ(lireFichier(fichier), octets);
        // The first write replaces it with a readable file.
        d.setBool(QStringLiteral("nouveau"), true);
        UserDefaults relu(fichier);
        EXPECT_EQ(relu.object(QStringLiteral("nouveau")), QVariant(true));
        EXPECT_EQ(relu.status(), QSettings::NoError);
    }
}

TEST(UserDefaults, TheStandardDefaultsLiveInTheUserConfigurationFolder)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    UserDefaults &d = UserDefaults::standard();
    EXPECT_EQ(&d, &UserDefaults::standard());
    EXPECT_EQ(d.fileName(), config + QStringLiteral("/nerolith/velmora.json"));
    d.setBool(QStringLiteral("essai"), true);
    EXPECT_EQ(UserDefaults().object(QStringLiteral("essai")), QVariant(true));
}
