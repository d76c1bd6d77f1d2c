// The update checker: it starts only with a usable key (absent, not a text, the placeholder →
// not started; never under a test harness), fetches its feed from a server on this machine, and
// offers a newer version only from a feed whose Ed25519 signature verifies with the key; the
// information resource ships with the placeholder.
#include "app/shell/MisesAJour.h"
#include "app/shell/VelmoraApp.h"

#include "common/Fenetres.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <sodium.h>

namespace {

// A key pair made for the test.
struct Cles {
    // Both buffers get their full size up front because libsodium writes straight into them
    // through a raw pointer and does not grow them.
    QByteArray publique = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secrete = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    Cles()
    {
        // sodium_init() returns 1 when the library is already initialised, so only a negative
        // value is a failure and several Cles can be made in one run.
        if (sodium_init() < 0)
            ADD_FAILURE() << "libsodium";
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publique.data()),
                            reinterpret_cast<unsigned char *>(secrete.data()));
    }
    // Makes a detached signature: the content is left as it is and the fixed-size signature is
    // returned apart from it, which is why the length output can be null.
    QByteArray signer(const QByteArray &contenu) const
    {
        QByteArray s(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(s.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(contenu.constData()),
                             static_cast<unsigned long long>(contenu.size()),
                             reinterpret_cast<const unsigned char *>(secrete.constData()));
        return s;
    }
    QString base64() const { return QString::fromLatin1(publique.toBase64()); }
};

// The same arguments give the same bytes, since QJsonObject keeps its keys sorted. The tests rely
// on this when they call it once for the feed and once more for the signature.
QByteArray contenu(const QString &version, const QString &lien = QStringLiteral("https://velmora.example/telecharger"))
{
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("lien"), lien},
                                     {QStringLiteral("notes"), QStringLiteral("Corrections.")}})
        .toJson(QJsonDocument::Compact);
}

// The signed content travels as base64 text inside the outer JSON, so the receiver can recover
// exactly the bytes that were signed, whatever the outer formatting.
QByteArray flux(const QByteArray &contenu, const QByteArray &signature)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("contenu"), QString::fromLatin1(contenu.toBase64())},
                                     {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}})
        .toJson(QJsonDocument::Compact);
}

// An HTTP server on 127.0.0.1 that answers every request with one body.
class Serveur : public QObject {
public:
    QByteArray corps;
    int requetes = 0;

    Serveur()
    {
        // Port 0 lets the system pick a free port, which adresse() reads back, so tests running
        // side by side do not clash.
        m_serveur.listen(QHostAddress::LocalHost, 0);
        connect(&m_serveur, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, hence the loop until
            // none is left.
            while (QTcpSocket *s = m_serveur.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces. They are gathered per socket until the blank
                    // line that ends the headers, and only then is the request counted and
                    // answered.
                    m_recu[s] += s->readAll();
                    if (!m_recu[s].contains("\r\n\r\n"))
                        return;
                    ++requetes;
                    // The body is read at the moment of answering, so a test may set corps after
                    // building the server.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
                    // Closes only once the pending bytes are written, so the answer is not cut
                    // short.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl adresse() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/flux.json").arg(m_serveur.serverPort()));
    }

private:
    QTcpServer m_serveur;
    QHash<QTcpSocket *, QByteArray> m_recu;
};

MisesAJour::Info info(const QVariant &cle, const QUrl &flux)
{
    // "0.1" plays the installed version: a feed with 0.2 is newer, one with 0.1 is up to date.
    return MisesAJour::Info{QStringLiteral("0.1"), cle, flux};
}

QMessageBox *boiteVisible()
{
    // The visibility test matters because a closed box can still be among the top-level widgets
    // until it is deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

TEST(MisesAJour, TheCheckerStartsOnlyWithAUsableKey)
{
    const Cles cles;
    Serveur serveur;
    // The feed is valid and carries the installed version, so the one case that starts must end in
    // aJour.
    serveur.corps = flux(contenu(QStringLiteral("0.1")), cles.signer(contenu(QStringLiteral("0.1"))));
    struct Cas {
        const char *nom;
        QVariant cle;
        bool demarre;
    };
    // Each refused key fails in its own way: "too short" is proper base64 but decodes to 16 bytes
    // where an Ed25519 public key has 32, and another is a real key with the placeholder appended.
    const Cas cas[] = {
        {"absent", QVariant(), false},
        {"a number", QVariant(42), false},
        {"the placeholder", QVariant(QStringLiteral("A_GENERER")), false},
        {"a text holding the placeholder", QVariant(cles.base64() + QStringLiteral("A_GENERER")), false},
        {"not base64", QVariant(QStringLiteral("pas une clé")), false},
        {"too short", QVariant(QString::fromLatin1(QByteArray(16, 'k').toBase64())), false},
        {"a real key", QVariant(cles.base64()), true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        MisesAJour m(info(c.cle, serveur.adresse()));
        m.setInformerUtilisateur(false);
        QSignalSpy ajour(&m, &MisesAJour::aJour);
        // The server is shared by all the cases, so its count is compared with the value before
        // this one.
        const int avant = serveur.requetes;
        EXPECT_EQ(m.demarrer(), c.demarre);
        EXPECT_EQ(m.demarre(), c.demarre);
        if (c.demarre) {
            // The server lives in this thread and answers only while events are processed, so the
            // result has to be waited for.
            ASSERT_TRUE(fenetres::attendre([&] { return ajour.size() == 1; }));
            EXPECT_EQ(serveur.requetes, avant + 1);
        } else {
            // Gives a fetch started by mistake a chance to reach the server before the count is
            // checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(serveur.requetes, avant) << "nothing fetched";
        }
    }
}

TEST(MisesAJour, TheLaunchStartsTheCheckerItIsGivenAndMakesNoneWithoutOne)
{
    const Cles cles;
    Serveur serveur;
    MisesAJour m(info(cles.base64(), serveur.adresse()));
    m.setInformerUtilisateur(false);
    bool fait = false;
    // The explicit return type matters: without it the lambda would return by value, and a QObject
    // cannot be copied.
    const auto verificateur = [&]() -> MisesAJour & {
        fait = true;
        return m;
    };
    EXPECT_FALSE(VelmoraApp::demarrerMisesAJour({})) << "a launch without a checker";
    EXPECT_TRUE(VelmoraApp::demarrerMisesAJour(verificateur));
    EXPECT_TRUE(fait);
    EXPECT_TRUE(m.demarre());
}

TEST(MisesAJour, OnlyAVerifiedFeedOffersANewerVersion)
{
    const Cles cles;
    // A second pair gives a well-formed signature that does not match the key the checker holds.
    const Cles autres;
    const QByteArray nouvelle = contenu(QStringLiteral("0.2"));
    QByteArray alteree = nouvelle;
    // Only the version changes, as "0.2" appears nowhere else in the content; it stays valid JSON
    // and would pass for newer if the signature were ignored.
    alteree.replace("0.2", "9.9");
    struct Cas {
        const char *nom;
        QByteArray corps;
        const char *resultat;  // "offre", "ajour" or "echec"
    };
    // Each refused feed is otherwise plausible, so one check is tested at a time. The file: link
    // is correctly signed, and the overlong feed is a good one padded with spaces, which JSON
    // allows, so only its length can rule it out.
    const Cas cas[] = {
        {"signed, newer", flux(nouvelle, cles.signer(nouvelle)), "offre"},
        {"signed, same version", flux(contenu(QStringLiteral("0.1")), cles.signer(contenu(QStringLiteral("0.1")))), "ajour"},
        {"signed by another key", flux(nouvelle, autres.signer(nouvelle)), "echec"},
        {"altered after signing", flux(alteree, cles.signer(nouvelle)), "echec"},
        {"no signature", QJsonDocument(QJsonObject{{QStringLiteral("contenu"), QString::fromLatin1(nouvelle.toBase64())}})
                             .toJson(),
         "echec"},
        {"unsigned plain offer", nouvelle, "echec"},
        {"signed, link not https",
         flux(contenu(QStringLiteral("0.2"), QStringLiteral("file:///usr/bin/xterm")),
              cles.signer(contenu(QStringLiteral("0.2"), QStringLiteral("file:///usr/bin/xterm")))),
         "echec"},
        {"too long", flux(nouvelle, cles.signer(nouvelle)) + QByteArray(MisesAJour::TailleMaxFlux, ' '), "echec"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Serveur serveur;
        serveur.corps = c.corps;
        MisesAJour m(info(cles.base64(), serveur.adresse()));
        QSignalSpy offres(&m, &MisesAJour::nouvelleVersion);
        QSignalSpy ajour(&m, &MisesAJour::aJour);
        QSignalSpy echecs(&m, &MisesAJour::echec);
        ASSERT_TRUE(m.demarrer());
        // Waits for any of the three outcomes, so a wrong one shows up in the counts below instead
        // of as a timeout.
        ASSERT_TRUE(fenetres::attendre([&] { return offres.size() + ajour.size() + echecs.size() > 0; }));
        const QString r = QString::fromLatin1(c.resultat);
        EXPECT_EQ(offres.size(), r == QStringLiteral("offre") ? 1 : 0);
        EXPECT_EQ(ajour.size(), r == QStringLiteral("ajour") ? 1 : 0);
        EXPECT_EQ(echecs.size(), r == QStringLiteral("echec") ? 1 : 0);
        QMessageBox *boite = boiteVisible();
        if (r == QStringLiteral("offre")) {
            EXPECT_EQ(offres[0][0].toString(), QStringLiteral("0.2"));
            EXPECT_EQ(offres[0][1].toUrl(), QUrl(QStringLiteral("https://velmora.example/telecharger")));
            ASSERT_NE(boite, nullptr);
            EXPECT_EQ(boite->text(), QStringLiteral("Une nouvelle version de Velmora est disponible : la 0.2 (vous avez la 0.1)."));
            // Closes the box so that boiteVisible() does not find it again in the next case.
            boite->done(0);
        } else {
            EXPECT_EQ(boite, nullptr) << "nothing offered";
        }
    }
}

TEST(MisesAJour, TheAppShipsThePlaceholderAndOnlyFetchesOverHttps)
{
    const MisesAJour::Info app = MisesAJour::infoApplication();
    EXPECT_EQ(app.version, QStringLiteral("0.1"));
    EXPECT_EQ(app.cle, QVariant(QStringLiteral("A_GENERER")));
    // The shipped placeholder yields no key at all, in line with the first test, where it keeps
    // the checker from starting.
    EXPECT_FALSE(MisesAJour::clePublique(app.cle).has_value());
    EXPECT_EQ(app.flux.scheme(), QStringLiteral("https"));

    // Plain http is accepted only for this machine, by name or by IPv4 or IPv6 loopback address,
    // which the test server above depends on. The last case has the right scheme but no host.
    struct Cas {
        const char *url;
        bool accepte;
    } cas[] = {
        {"https://velmora.example/flux.json", true},   {"http://127.0.0.1:8080/flux.json", true},
        {"http://localhost/flux.json", true},          {"http://[::1]/flux.json", true},
        {"http://velmora.example/flux.json", false},   {"ftp://velmora.example/flux.json", false},
        {"file:///tmp/flux.json", false},              {"https:///flux.json", false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(MisesAJour::adresseAcceptee(QUrl(QString::fromLatin1(c.url))), c.accepte) << c.url;
}
