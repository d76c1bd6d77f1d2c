#pragma once
// The update checker: it tells the user that a newer version of the app exists, with a link to
// its page. It never downloads nor runs anything.
//
// Configuration: the app's information resource (:/velmora/Info.json) gives the version, the
// Ed25519 public key ("clePubliqueMisesAJour", 32 bytes in base64) and the feed's address
// ("fluxMisesAJour"). The checker starts only when the key entry is present, is a text and does
// not contain the placeholder "A_GENERER" (nor is a usable key).
//
// The feed: one JSON object {"contenu": base64, "signature": base64}, where "signature" is the
// Ed25519 signature of the exact bytes of "contenu", checked with libsodium before anything of
// it is read. "contenu" is itself JSON: {"version": "0.2", "lien": "https://…", "notes": "…"}.
// The feed comes over HTTPS (plain HTTP only from the machine itself, 127.0.0.1, ::1 or
// localhost); at most 64 KiB of it is read. A feed that fails any check is ignored, silently.
//
//   MisesAJour::partage().demarrer();      // after launch, unless under a test harness
//   MisesAJour::partage().rechercher();    // "Rechercher les mises à jour…"
//
// Main thread.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class MisesAJour : public QObject {
    Q_OBJECT
public:
    // What the information resource gives.
    struct Info {
        QString version;      // this app's version ("0.1")
        QVariant cle;         // the key entry as found (absent: invalid)
        QUrl flux;            // the feed's address
    };
    // A newer version the feed offers.
    struct Offre {
        QString version;
        QUrl lien;
        QString notes;
    };

    // Largest feed read (bytes).
    static constexpr qint64 TailleMaxFlux = 64 * 1024;
    // Time between two checks once started (milliseconds): a day.
    static constexpr int Intervalle = 24 * 3600 * 1000;

    explicit MisesAJour(Info info, QObject *parent = nullptr);
    ~MisesAJour() override;

    // The one checker of the process, on the app's information resource, made on first use.
    static MisesAJour &partage();
    // The app's information resource (the version also when the key is missing).
    static Info infoApplication();

    // The 32-byte public key, when the entry is a text holding a usable key without the
    // placeholder; none otherwise.
    static std::optional<QByteArray> clePublique(const QVariant &entree);
    // The offer of a feed when its signature verifies with the key and it is well formed (a
    // version, an https link); none otherwise. Does not compare versions.
    static std::optional<Offre> lireFlux(const QByteArray &flux, const QByteArray &cle);
    // Whether the feed's address may be fetched: https, or http on the machine itself.
    static bool adresseAcceptee(const QUrl &url);

    // Starts the checker when configured (see above): a check now, then one a day. Returns
    // whether it started. A second call changes nothing.
    bool demarrer();
    bool demarre() const { return m_demarre; }
    // A check asked by the user: also when not started. Without a configuration it says so.
    void rechercher();

    // Whether the user is told of an offer (a window); tests turn it off to read the signals.
    void setInformerUtilisateur(bool oui) { m_informer = oui; }

signals:
    // A verified feed offers a newer version.
    void nouvelleVersion(const QString &version, const QUrl &lien);
    // A verified feed offers nothing newer.
    void aJour();
    // The check gave nothing usable (network, size, signature, format); the reason is for logs.
    void echec(const QString &raison);

private:
    void verifier(bool demandeParUtilisateur);
    void terminer(QNetworkReply *reponse, bool demandeParUtilisateur);
    void informer(const Offre &offre);

    Info m_info;
    std::optional<QByteArray> m_cle;
    bool m_demarre = false;
    bool m_informer = true;
    QNetworkAccessManager *m_reseau = nullptr;
    QPointer<QNetworkReply> m_enCours;
    QTimer m_minuteur;
};
