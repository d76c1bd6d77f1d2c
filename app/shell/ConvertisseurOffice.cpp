#include "app/shell/ConvertisseurOffice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <limits>

namespace {

// The frame format of service/README.md, as the app speaks it.
constexpr char Magie[4] = {'K', 'S', 'T', 'R'};
constexpr quint8 Version = 1;
constexpr qsizetype TailleEntete = 16;
constexpr qint64 TailleMaxTexte = 4096;
constexpr quint8 GenreDemande = 1;
constexpr quint8 GenreReponse = 2;
constexpr quint8 GenreErreur = 3;

quint32 lire32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

void ecrire32(char *p, quint32 v)
{
    p[0] = char((v >> 24) & 0xff);
    p[1] = char((v >> 16) & 0xff);
    p[2] = char((v >> 8) & 0xff);
    p[3] = char(v & 0xff);
}

QByteArray trameDemande(const QByteArray &nom, const QByteArray &octets)
{
    QByteArray t(TailleEntete, '\0');
    std::memcpy(t.data(), Magie, 4);
    t[4] = char(Version);
    t[5] = char(GenreDemande);
    ecrire32(t.data() + 8, quint32(nom.size()));
    ecrire32(t.data() + 12, quint32(octets.size()));
    t.append(nom);
    t.append(octets);
    return t;
}

struct EnteteReponse {
    quint8 genre = 0;
    qint64 texte = 0;
    qint64 donnees = 0;
    qint64 total() const { return TailleEntete + texte + donnees; }
};

std::optional<EnteteReponse> decoderEntete(const QByteArray &recu)
{
    const char *p = recu.constData();
    if (std::memcmp(p, Magie, 4) != 0 || quint8(p[4]) != Version || p[6] != 0 || p[7] != 0)
        return std::nullopt;
    EnteteReponse e{quint8(p[5]), lire32(p + 8), lire32(p + 12)};
    if (e.texte > TailleMaxTexte || e.donnees > ConvertisseurOffice::TailleMax)
        return std::nullopt;
    if (e.genre == GenreReponse && e.texte == 0 && e.donnees > 0)
        return e;
    if (e.genre == GenreErreur && e.texte > 0 && e.donnees == 0)
        return e;
    return std::nullopt;
}

// Closes the connection: the service ends by itself once its input is closed and
// its answer given; one that does not is asked to end, then killed.
void fermer(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.closeWriteChannel();
    if (p.waitForFinished(1000))
        return;
    p.terminate();
    if (p.waitForFinished(5000))
        return;
    p.kill();
    p.waitForFinished(5000);
}

int restant(const QDeadlineTimer &limite)
{
    return int(qMax<qint64>(0, qMin<qint64>(limite.remainingTime(), std::numeric_limits<int>::max())));
}

} // namespace

QString ConvertisseurOffice::cheminService()
{
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane");
}

std::optional<QByteArray> ConvertisseurOffice::enWord(const QByteArray &octets, const QString &extension)
{
    return enWord(octets, extension, Options{});
}

std::optional<QByteArray> ConvertisseurOffice::enWord(const QByteArray &octets, const QString &extension,
                                                      const Options &options)
{
    const QString programme = options.service.isEmpty() ? cheminService() : options.service;
    const QFileInfo info(programme);
    if (programme.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return std::nullopt;

    const QByteArray nom = (QStringLiteral("document.") + extension).toUtf8();
    if (nom.size() > TailleMaxTexte || octets.size() > TailleMax)
        return std::nullopt;

    QProcess p;
    p.setProgram(info.absoluteFilePath());
    p.setArguments({});
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(10000)) {
        fermer(p);
        return std::nullopt;
    }

    const QDeadlineTimer limite(options.delai);
    std::optional<QByteArray> resultat;

    p.write(trameDemande(nom, octets));
    while (p.bytesToWrite() > 0 && !limite.hasExpired() && p.state() == QProcess::Running)
        p.waitForBytesWritten(qMin(restant(limite), 1000));
    if (p.bytesToWrite() == 0) {
        p.closeWriteChannel();

        QByteArray recu;
        std::optional<EnteteReponse> entete;
        for (;;) {
            recu += p.readAllStandardOutput();
            if (!entete && recu.size() >= TailleEntete) {
                entete = decoderEntete(recu);
                if (!entete)
                    break;
            }
            if (entete && recu.size() >= entete->total()) {
                if (entete->genre == GenreReponse)
                    resultat = recu.mid(TailleEntete + entete->texte, entete->donnees);
                break;
            }
            if (limite.hasExpired())
                break;
            if (!p.waitForReadyRead(qMin(restant(limite), 1000))
                && p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) {
                break; // the service is gone before its whole answer
            }
        }
    }

    fermer(p);
    return resultat;
}
