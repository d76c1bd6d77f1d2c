#pragma once
// One Velmora per user and screen: a second start hands its files to the Velmora that runs
// already, which opens them (or brings their windows forward), and ends.
//
//   InstanceUnique instance;                        // the user's runtime folder, this screen
//   if (instance.demarrer(fichiers) == InstanceUnique::Issue::Confiee)
//       return 0;                                   // the running Velmora has them
//   QObject::connect(&instance, &InstanceUnique::fichiersRecus, &app, &VelmoraApp::recevoir);
//
// The running Velmora listens on a local socket in the user's runtime folder (a folder of the
// user's alone, mode 0700: otherwise nothing listens and every start is on its own). Only a
// process of the same user is heard: each side checks the other's user through the socket
// itself (SO_PEERCRED) before it reads or writes anything. A message carries only absolute file
// paths (at most MaxFichiers, none longer than LongueurMaxChemin bytes, MaxMessage bytes in
// all), which are opened as documents like the files of a command line, and nothing else; a
// message that is malformed, too large or too slow is dropped whole. A socket left by a
// Velmora that died is replaced. A lock file around the start makes two starts at the same
// moment end with one listening and the other handing its files over.
//
// Main thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

class InstanceUnique : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxFichiers = 1000;
    static constexpr int LongueurMaxChemin = 16 * 1024;
    static constexpr int MaxMessage = 1024 * 1024;
    // How long a start waits for the running Velmora to connect and to say it has the files.
    static constexpr int AttenteMs = 10000;

    enum class Issue {
        Premiere,  // this process listens: it is the one that runs
        Confiee,   // the files went to the Velmora that runs: this process may end
        Seule,     // neither (no private runtime folder, or the running one did not answer)
    };

    // The user's runtime folder ($XDG_RUNTIME_DIR, or the private folder Qt makes in its place);
    // empty when there is none.
    static QString dossierParDefaut();
    // The socket's name for this screen: "velmora-" followed by the display's name
    // ($WAYLAND_DISPLAY, else $DISPLAY) with every character other than letters, digits, '.',
    // '-' and '_' replaced by '_'.
    static QString nomParDefaut();

    // A Velmora seems to listen on this screen already (its socket is there, maybe left by one
    // that died): a start then most likely hands its files over. Needs no QCoreApplication.
    static bool semblePrise(const QString &dossier = dossierParDefaut(), const QString &nom = nomParDefaut());

    explicit InstanceUnique(const QString &dossier = dossierParDefaut(), const QString &nom = nomParDefaut(),
                            QObject *parent = nullptr);
    ~InstanceUnique() override;

    // Hands the files to the Velmora that runs, or starts listening as the one that runs.
    Issue demarrer(const QStringList &fichiers);
    bool ecoute() const;
    QString cheminSocket() const { return m_chemin; }

    // The message that carries these files (absolute paths), as a start sends it; empty when
    // they do not fit in one.
    static QByteArray message(const QStringList &fichiers);
    // The files of a whole message; false when it is not one (or not yet whole: `complet`).
    static bool lireMessage(const QByteArray &octets, QStringList *fichiers, bool *complet = nullptr);

signals:
    // Another start's files (absolute paths), in its order; empty for a start without files,
    // which wants the running Velmora brought forward.
    void fichiersRecus(const QStringList &fichiers);

private:
    bool dossierPrive() const;
    Issue confier(QLocalSocket &socket, const QStringList &fichiers);
    bool ecouter();
    void accueillir(QLocalSocket *socket);

    QString m_dossier;
    QString m_chemin;
    std::unique_ptr<QLocalServer> m_serveur;
};

// The user of the process at the other end of a connected local socket; -1 when unknown.
long long utilisateurPair(int descripteur);
