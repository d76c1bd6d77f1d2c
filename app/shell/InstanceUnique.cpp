#include "app/shell/InstanceUnique.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The message: "VLMR", version 1, the number of files (4 bytes, big-endian), then each file
// as its length in bytes (4 bytes, big-endian) and its path in UTF-8. The answer: one byte.
constexpr char Magie[4] = {'V', 'L', 'M', 'R'};
constexpr char Version = 1;
constexpr qsizetype TailleEntete = 4 + 1 + 4;
constexpr char Recu = 0x06;
// Starts talking to the running Velmora at the same time at most.
constexpr int MaxConnexions = 8;

void ajouter32(QByteArray &o, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    o.append(b, 4);
}

quint32 lire32(const char *p)
{
    return qFromBigEndian<quint32>(p);
}

} // namespace

long long utilisateurPair(int descripteur)
{
    struct ucred cred {};
    socklen_t taille = sizeof cred;
    if (descripteur < 0 || ::getsockopt(descripteur, SOL_SOCKET, SO_PEERCRED, &cred, &taille) != 0
        || taille != sizeof cred)
        return -1;
    return (long long)cred.uid;
}

QString InstanceUnique::dossierParDefaut()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString InstanceUnique::nomParDefaut()
{
    QString ecran = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (ecran.isEmpty())
        ecran = qEnvironmentVariable("DISPLAY");
    QString nom = QStringLiteral("velmora-");
    for (const QChar c : ecran.left(64)) {
        const bool garde = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                           || c == u'.' || c == u'-' || c == u'_';
        nom += garde ? c : QLatin1Char('_');
    }
    return nom;
}

bool InstanceUnique::semblePrise(const QString &dossier, const QString &nom)
{
    if (dossier.isEmpty() || nom.isEmpty())
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(QDir(dossier).filePath(nom)).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

InstanceUnique::InstanceUnique(const QString &dossier, const QString &nom, QObject *parent)
    : QObject(parent), m_dossier(dossier)
{
    if (!dossier.isEmpty() && !nom.isEmpty())
        m_chemin = QDir(dossier).filePath(nom);
}

InstanceUnique::~InstanceUnique()
{
    // The socket file goes with the server; a Velmora that starts afterwards runs on its own.
    if (m_serveur)
        m_serveur->close();
}

bool InstanceUnique::ecoute() const
{
    return m_serveur && m_serveur->isListening();
}

bool InstanceUnique::dossierPrive() const
{
    if (m_chemin.isEmpty() || !QFileInfo(m_dossier).isAbsolute())
        return false;
    // A real folder (not a link) of this user that nobody else may enter or write into.
    struct stat st {};
    if (::lstat(QFile::encodeName(m_dossier).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QByteArray InstanceUnique::message(const QStringList &fichiers)
{
    if (fichiers.size() > MaxFichiers)
        return {};
    QByteArray o(Magie, 4);
    o.append(Version);
    ajouter32(o, quint32(fichiers.size()));
    for (const QString &f : fichiers) {
        const QByteArray utf8 = f.toUtf8();
        if (utf8.isEmpty() || utf8.size() > LongueurMaxChemin || !QDir::isAbsolutePath(f))
            return {};
        ajouter32(o, quint32(utf8.size()));
        o.append(utf8);
    }
    if (o.size() > MaxMessage)
        return {};
    return o;
}

bool InstanceUnique::lireMessage(const QByteArray &octets, QStringList *fichiers, bool *complet)
{
    if (complet)
        *complet = false;
    // What has come so far must begin as a message does.
    if (octets.size() > MaxMessage || std::memcmp(octets.constData(), Magie, size_t(qMin<qsizetype>(4, octets.size()))) != 0)
        return false;
    if (octets.size() < TailleEntete)
        return true;  // not whole yet
    if (octets.at(4) != Version)
        return false;
    const quint32 nombre = lire32(octets.constData() + 5);
    if (nombre > quint32(MaxFichiers))
        return false;
    QStringList lus;
    qsizetype pos = TailleEntete;
    for (quint32 i = 0; i < nombre; ++i) {
        if (octets.size() - pos < 4)
            return true;
        const quint32 longueur = lire32(octets.constData() + pos);
        pos += 4;
        if (longueur == 0 || longueur > quint32(LongueurMaxChemin))
            return false;
        if (octets.size() - pos < qsizetype(longueur))
            return true;
        const QByteArray utf8 = octets.mid(pos, longueur);
        pos += longueur;
        const QString chemin = QString::fromUtf8(utf8);
        // A path only: absolute, whole (no NUL, valid UTF-8 that reads back the same).
        if (utf8.contains('\0') || chemin.toUtf8() != utf8 || !QDir::isAbsolutePath(chemin))
            return false;
        lus << QDir::cleanPath(chemin);
    }
    if (pos != octets.size())
        return false;  // more than one message
    if (complet)
        *complet = true;
    if (fichiers)
        *fichiers = lus;
    return true;
}

InstanceUnique::Issue InstanceUnique::demarrer(const QStringList &fichiers)
{
    if (ecoute())
        return Issue::Premiere;
    if (!dossierPrive())
        return Issue::Seule;
    // One start at a time from here to listening: of two at the same moment, the second finds
    // the first listening.
    QLockFile verrou(m_chemin + QStringLiteral(".lock"));
    if (!verrou.tryLock(AttenteMs))
        return Issue::Seule;

    QLocalSocket socket;
    socket.connectToServer(m_chemin);
    if (socket.waitForConnected(AttenteMs))
        return confier(socket, fichiers);
    if (socket.error() != QLocalSocket::ConnectionRefusedError && socket.error() != QLocalSocket::ServerNotFoundError)
        return Issue::Seule;

    // Nobody listens there: a socket left by a Velmora that died goes.
    QFileInfo reste(m_chemin);
    if (reste.exists() || reste.isSymLink())
        QFile::remove(m_chemin);
    return ecouter() ? Issue::Premiere : Issue::Seule;
}

InstanceUnique::Issue InstanceUnique::confier(QLocalSocket &socket, const QStringList &fichiers)
{
    // Only to a Velmora of the same user.
    if (utilisateurPair(int(socket.socketDescriptor())) != (long long)::geteuid())
        return Issue::Seule;
    const QByteArray m = message(fichiers);
    if (m.isEmpty())
        return Issue::Seule;
    socket.write(m);
    QDeadlineTimer limite(AttenteMs);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, limite.remainingTime()))))
            return Issue::Seule;
    }
    while (socket.bytesAvailable() < 1) {
        if (limite.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, limite.remainingTime()))))
            return Issue::Seule;
    }
    char reponse = 0;
    if (socket.read(&reponse, 1) != 1 || reponse != Recu)
        return Issue::Seule;
    socket.disconnectFromServer();
    return Issue::Confiee;
}

bool InstanceUnique::ecouter()
{
    auto serveur = std::make_unique<QLocalServer>();
    serveur->setSocketOptions(QLocalServer::UserAccessOption);
    serveur->setMaxPendingConnections(MaxConnexions);
    if (!serveur->listen(m_chemin))
        return false;
    connect(serveur.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_serveur->nextPendingConnection())
            accueillir(s);
    });
    m_serveur = std::move(serveur);
    return true;
}

void InstanceUnique::accueillir(QLocalSocket *socket)
{
    socket->setParent(this);
    const auto rejeter = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    int ouvertes = 0;
    for (QLocalSocket *s : findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly))
        ouvertes += s->state() == QLocalSocket::ConnectedState ? 1 : 0;
    // Nothing is read from another user, nor from more starts at once than any person makes.
    if (ouvertes > MaxConnexions || utilisateurPair(int(socket->socketDescriptor())) != (long long)::geteuid()) {
        rejeter();
        return;
    }
    auto *recu = new QByteArray;
    auto *delai = new QTimer(socket);
    delai->setSingleShot(true);
    connect(delai, &QTimer::timeout, socket, rejeter);
    delai->start(AttenteMs);
    connect(socket, &QObject::destroyed, this, [recu] { delete recu; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, recu, delai, rejeter] {
        if (!delai->isActive())
            return;  // answered already
        recu->append(socket->read(MaxMessage + 1 - recu->size()));
        QStringList fichiers;
        bool complet = false;
        if (!lireMessage(*recu, &fichiers, &complet)) {
            delai->stop();
            rejeter();
            return;
        }
        if (!complet)
            return;
        delai->stop();
        recu->clear();
        socket->write(&Recu, 1);
        socket->flush();
        socket->disconnectFromServer();
        emit fichiersRecus(fichiers);
    });
}
