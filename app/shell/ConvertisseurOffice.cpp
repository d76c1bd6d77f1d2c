#include "app/shell/ConvertisseurOffice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <limits>

namespace {

// An answer's header: refused unless it is one of the two answers (a request sent
// back is refused too).
std::optional<Trame::Entete> enteteReponse(const QByteArray &recu)
{
    const auto e = Trame::decoderEntete(QByteArrayView(recu.constData(), Trame::TailleEntete));
    if (!e || e->genre == Trame::Genre::Demande)
        return std::nullopt;
    return e;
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

// Longest single wait: a cancelled call notices it after at most this many milliseconds.
int tranche(const QDeadlineTimer &limite, const std::atomic_bool *annulation)
{
    return qMin(restant(limite), annulation ? 100 : 1000);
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

    const Trame demande{Trame::Genre::Demande, (QStringLiteral("document.") + extension).toUtf8(), octets};
    if (!demande.valide())
        return std::nullopt;

    const auto annule = [&options] { return options.annulation && options.annulation->load(); };
    if (annule())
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

    p.write(demande.encoder());
    while (p.bytesToWrite() > 0 && !limite.hasExpired() && p.state() == QProcess::Running && !annule())
        p.waitForBytesWritten(tranche(limite, options.annulation));
    if (p.bytesToWrite() == 0 && !annule()) {
        p.closeWriteChannel();

        QByteArray recu;
        std::optional<Trame::Entete> entete;
        for (;;) {
            recu += p.readAllStandardOutput();
            if (!entete && recu.size() >= Trame::TailleEntete) {
                entete = enteteReponse(recu);
                if (!entete)
                    break;
            }
            if (entete && recu.size() >= entete->tailleTrame()) {
                if (entete->genre == Trame::Genre::Reponse)
                    resultat = recu.mid(Trame::TailleEntete + entete->tailleTexte, entete->tailleDonnees);
                break;
            }
            if (limite.hasExpired() || annule())
                break;
            if (!p.waitForReadyRead(tranche(limite, options.annulation))
                && p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) {
                break; // the service is gone before its whole answer
            }
        }
    }

    if (annule()) {
        // SIGTERM: the service ends its LibreOffice run with it.
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        return std::nullopt;
    }
    fermer(p);
    return resultat;
}
