// One Velmora per user and screen: the velmora program started a second time hands its files to
// the running one (this test's app, listening in a private runtime folder), which opens them or
// brings their windows forward; what the running one hears is only whole messages of absolute
// paths, from its own user; a socket left by a Velmora that died is replaced; a runtime folder
// that others may enter is not used.
#include "app/shell/InstanceUnique.h"
#include "app/shell/VelmoraApp.h"

#include "Saisie.h"
#include "app/layout/Manuscrit.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/zip/ZipEcriture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using fenetres::attendre;

struct Instance : ::testing::Test {
    QTemporaryDir dossier;
    UserDefaults defaults{dossier.filePath(QStringLiteral("defaults.json"))};
    VelmoraApp::Options options;
    QString runtime;

    void SetUp() override
    {
        VelmoraApp::initialiser();
        options.defaults = &defaults;
        options.dossierSecours = dossier.filePath(QStringLiteral("secours"));
        options.misesAJour = {};
        // The runtime folder of this test alone: private, as the user's is.
        runtime = dossier.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    void TearDown() override { fenetres::fermerBoites(); }

    QString chemin(const QString &nom) const { return dossier.filePath(nom); }

    QString document(const QString &nom, const QString &texte) const
    {
        DocumentTexte d;
        d.corps = AttributedString(texte + QLatin1Char('\n'));
        const QString c = chemin(nom);
        EcrivainDocx::ecrireFichier(d, c);
        return c;
    }

    // The velmora program started as a file manager starts it, on this test's runtime folder and
    // settings; its exit status once it ended (the test's app answering meanwhile), -1 when it
    // runs on.
    int lancerVelmora(const QStringList &fichiers)
    {
        QProcess velmora;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        for (const char *xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(xdg), chemin(QString::fromLatin1(xdg)));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        velmora.setProcessEnvironment(env);
        velmora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        velmora.start(QStringLiteral(VELMORA_BIN_DIR "/velmora"), fichiers);
        if (!velmora.waitForStarted(60000))
            return -1;
        if (!attendre([&] { return velmora.state() == QProcess::NotRunning; }, 120000)) {
            velmora.kill();
            velmora.waitForFinished(60000);
            return -1;
        }
        return velmora.exitStatus() == QProcess::NormalExit ? velmora.exitCode() : -1;
    }
};

QByteArray entier(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A message by hand: the header, then each path as given.
QByteArray messageBrut(char version, quint32 nombre, const QList<QByteArray> &chemins)
{
    QByteArray m("VLMR");
    m.append(version);
    m.append(entier(nombre));
    for (const QByteArray &c : chemins)
        m.append(entier(quint32(c.size()))).append(c);
    return m;
}

} // namespace

TEST_F(Instance, ASecondStartHandsItsFilesToTheRunningVelmoraWhichOpensThemOnce)
{
    VelmoraApp app(options);
    InstanceUnique instance(runtime, InstanceUnique::nomParDefaut());
    ASSERT_EQ(instance.demarrer({}), InstanceUnique::Issue::Premiere);
    ASSERT_TRUE(instance.ecoute());
    QObject::connect(&instance, &InstanceUnique::fichiersRecus, &app, &VelmoraApp::recevoir);
    app.lancer({});
    // Only this user enters the socket.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(instance.cheminSocket()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    // What a start looks at before it makes its app (to read its files early or not).
    EXPECT_TRUE(InstanceUnique::semblePrise(runtime, InstanceUnique::nomParDefaut()));

    const QString lettre = document(QStringLiteral("lettre.docx"), QStringLiteral("Chère Élise"));
    const QString note = document(QStringLiteral("note.docx"), QStringLiteral("Penser au pain"));
    EXPECT_EQ(lancerVelmora({lettre}), 0) << "the second start ends once the running Velmora has the file";
    ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 1; }));
    Document *a = app.documents().documentForFile(lettre);
    ASSERT_NE(a, nullptr);

    // Another file opens in its own window; the first one asked again only comes forward.
    EXPECT_EQ(lancerVelmora({note}), 0);
    ASSERT_TRUE(attendre([&] { return app.documents().documents().size() == 2; }));
    Document *b = app.documents().documentForFile(note);
    ASSERT_NE(b, nullptr);
    b->window()->activateWindow();
    ASSERT_TRUE(attendre([&] { return QApplication::activeWindow() == b->window(); }));
    EXPECT_EQ(lancerVelmora({lettre}), 0);
    ASSERT_TRUE(attendre([&] { return QApplication::activeWindow() == a->window(); }));
    EXPECT_EQ(app.documents().documents().size(), 2);
    EXPECT_TRUE(app.documents().readsInProgress().isEmpty()) << "an open file is not read again";

    // A start without files brings the running Velmora forward.
    EXPECT_EQ(lancerVelmora({}), 0);
    ASSERT_TRUE(attendre([&] { return QApplication::activeWindow() == b->window(); }));
    EXPECT_EQ(app.documents().documents().size(), 2);
}

TEST_F(Instance, AFileNestedPastAnyDocumentHandedOverIsRefusedAndTheOtherWindowKeepsItsText)
{
    VelmoraApp app(options);
    InstanceUnique instance(runtime, InstanceUnique::nomParDefaut());
    ASSERT_EQ(instance.demarrer({}), InstanceUnique::Issue::Premiere);
    QObject::connect(&instance, &InstanceUnique::fichiersRecus, &app, &VelmoraApp::recevoir);
    const QString lettre = document(QStringLiteral("lettre.docx"), QStringLiteral("Chère Élise"));
    app.lancer({lettre});
    ASSERT_TRUE(attendre([&] { return app.documents().documentForFile(lettre) != nullptr; }));
    auto *a = static_cast<DocumentTexteFichier *>(app.documents().documentForFile(lettre));
    saisie::taper(a, QStringLiteral("Pas encore enregistré. "));

    // Made here, not stored: tables 100,000 deep, and a million levels of one element.
    const auto paquetDe = [](const QByteArray &corps) {
        ZipEcriture z(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        z.ajouter(QStringLiteral("word/document.xml"),
                  "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + corps
                      + "<w:p><w:r><w:t>fin</w:t></w:r></w:p></w:body></w:document>");
        return z.terminer();
    };
    const QByteArray fond = "<w:p><w:r><w:t>fond</w:t></w:r></w:p>";
    const struct {
        const char *nom;
        QByteArray octets;
    } profonds[] = {
        {"tableaux.docx", paquetDe(QByteArray("<w:tbl><w:tr><w:tc>").repeated(100000) + fond
                                   + QByteArray("</w:tc></w:tr></w:tbl>").repeated(100000))},
        {"elements.docx", paquetDe(QByteArray("<w:customXml>").repeated(1000000) + fond
                                   + QByteArray("</w:customXml>").repeated(1000000))},
    };
    for (const auto &p : profonds) {
        SCOPED_TRACE(p.nom);
        const QString fichier = chemin(QString::fromLatin1(p.nom));
        ASSERT_TRUE(testsupport::writeFile(fichier, p.octets));
        // As a double click in a file manager: a second start hands the file over.
        EXPECT_EQ(lancerVelmora({fichier}), 0);
        QMessageBox *alerte = nullptr;
        ASSERT_TRUE(attendre([&] { return (alerte = fenetres::boite()) != nullptr; }));
        EXPECT_EQ(alerte->text(), QStringLiteral("Le document « %1 » n’a pas pu être ouvert.").arg(QString::fromLatin1(p.nom)));
        EXPECT_EQ(alerte->informativeText(),
                  QStringLiteral("Ce document ne peut pas être ouvert : ses éléments sont imbriqués les uns dans les autres "
                                 "bien plus profondément que dans tout document réel."));
        fenetres::cliquer(alerte, QStringLiteral("OK"));
        // The other window is still there with what was typed, not saved.
        EXPECT_EQ(app.documents().documents().size(), 1);
        ASSERT_EQ(app.documents().documentForFile(lettre), a);
        EXPECT_TRUE(a->isEdited());
        EXPECT_TRUE(a->creerEditeur()->manuscrit()->texte().string().startsWith(QStringLiteral("Pas encore enregistré. Chère Élise")));
    }
}

TEST_F(Instance, OnlyWholeMessagesOfAbsolutePathsAreHeard)
{
    InstanceUnique instance(runtime, QStringLiteral("velmora-essai"));
    ASSERT_EQ(instance.demarrer({}), InstanceUnique::Issue::Premiere);
    QSignalSpy recus(&instance, &InstanceUnique::fichiersRecus);

    // What the socket gives back: the answer byte, or nothing once the running side closed it.
    const auto envoyer = [&](const QByteArray &message, int morceau = 0) -> QByteArray {
        QLocalSocket s;
        s.connectToServer(instance.cheminSocket());
        if (!s.waitForConnected(60000))
            return "pas de connexion";
        for (qsizetype i = 0; i < message.size(); i += morceau > 0 ? morceau : message.size()) {
            s.write(message.mid(i, morceau > 0 ? morceau : message.size()));
            s.flush();
            QCoreApplication::processEvents();
        }
        QByteArray recu;
        attendre([&] {
            recu += s.readAll();
            return !recu.isEmpty() || s.state() != QLocalSocket::ConnectedState;
        });
        return recu + s.readAll();
    };

    const QByteArray lettre = chemin(QStringLiteral("lettre.docx")).toUtf8();
    struct Cas {
        const char *nom;
        QByteArray message;
    } refuses[] = {
        {"another magic", QByteArray("XLMR") + messageBrut(1, 1, {lettre}).mid(4)},
        {"another version", messageBrut(2, 1, {lettre})},
        {"too many files", messageBrut(1, InstanceUnique::MaxFichiers + 1, {lettre})},
        {"a relative path", messageBrut(1, 1, {"lettre.docx"})},
        {"an option", messageBrut(1, 1, {"--ouvrir"})},
        {"an address", messageBrut(1, 1, {"file:///etc/passwd"})},
        {"a NUL inside", messageBrut(1, 1, {QByteArray("/tmp/a\0b.docx", 13)})},
        {"not UTF-8", messageBrut(1, 1, {"/tmp/\xff\xfe.docx"})},
        {"an empty path", messageBrut(1, 1, {""})},
        {"a path over the limit", messageBrut(1, 1, {"/" + QByteArray(InstanceUnique::LongueurMaxChemin, 'a')})},
        {"a length past the message", messageBrut(1, 1, {}) + entier(0xFFFFFFF0u)},
        {"bytes after the message", messageBrut(1, 1, {lettre}) + "reste"},
    };
    for (const Cas &c : refuses) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(envoyer(c.message), QByteArray()) << "closed without an answer";
        EXPECT_EQ(recus.size(), 0);
    }

    // Whole messages, also when they come in pieces; then the running side still hears.
    EXPECT_EQ(envoyer(InstanceUnique::message({QString::fromUtf8(lettre), QStringLiteral("/tmp/deux fichiers.odt")}), 3),
              QByteArray("\x06"));
    ASSERT_EQ(recus.size(), 1);
    EXPECT_EQ(recus[0][0].toStringList(), (QStringList{QString::fromUtf8(lettre), QStringLiteral("/tmp/deux fichiers.odt")}));
    EXPECT_EQ(envoyer(InstanceUnique::message({})), QByteArray("\x06"));
    ASSERT_EQ(recus.size(), 2);
    EXPECT_EQ(recus[1][0].toStringList(), QStringList());

    // A start does not send what a message cannot carry.
    EXPECT_TRUE(InstanceUnique::message({QStringLiteral("relatif.docx")}).isEmpty());
}

TEST_F(Instance, ASocketLeftByAVelmoraThatDiedIsReplacedAndAFolderOthersCanEnterIsNotUsed)
{
    // A socket file nobody listens on any more, as a Velmora killed on the spot leaves it.
    const QString nom = QStringLiteral("velmora-essai");
    const QString socketMort = runtime + QLatin1Char('/') + nom;
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un adresse {};
        adresse.sun_family = AF_UNIX;
        const QByteArray c = QFile::encodeName(socketMort);
        std::memcpy(adresse.sun_path, c.constData(), size_t(c.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(socketMort));
    EXPECT_TRUE(InstanceUnique::semblePrise(runtime, nom)) << "a socket is there, maybe alive";
    {
        InstanceUnique instance(runtime, nom);
        EXPECT_EQ(instance.demarrer({chemin(QStringLiteral("a.docx"))}), InstanceUnique::Issue::Premiere);
        EXPECT_TRUE(instance.ecoute());
        QLocalSocket s;
        s.connectToServer(socketMort);
        EXPECT_TRUE(s.waitForConnected(60000)) << "the running one listens there now";
    }
    EXPECT_FALSE(QFileInfo::exists(socketMort)) << "its socket goes with it";
    EXPECT_FALSE(InstanceUnique::semblePrise(runtime, nom));
    testsupport::writeFile(socketMort, "pas une socket");
    EXPECT_FALSE(InstanceUnique::semblePrise(runtime, nom)) << "a plain file of that name";
    QFile::remove(socketMort);

    // A runtime folder that others may enter, or none: every start runs on its own.
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    for (const QString &dossier : {runtime, QString(), QStringLiteral("relatif")}) {
        SCOPED_TRACE(dossier.toStdString());
        InstanceUnique instance(dossier, nom);
        EXPECT_EQ(instance.demarrer({}), InstanceUnique::Issue::Seule);
        EXPECT_FALSE(instance.ecoute());
    }
    EXPECT_FALSE(QFileInfo::exists(socketMort));

    // The socket's name follows the screen, made of plain characters whatever the display says.
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY"), display = qgetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":27");
    EXPECT_EQ(InstanceUnique::nomParDefaut(), QStringLiteral("velmora-_27"));
    qputenv("WAYLAND_DISPLAY", "../wayland 1");
    EXPECT_EQ(InstanceUnique::nomParDefaut(), QStringLiteral("velmora-.._wayland_1"));
    wayland.isNull() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", wayland);
    display.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", display);
}
