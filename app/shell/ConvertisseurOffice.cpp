#include "app/shell/ConvertisseurOffice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <condition_variable>
#include <limits>
#include <list>
#include <mutex>

#include <unistd.h>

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

// The process's queue of conversions: a call takes its turn before its service starts and
// gives it back once that service has ended.
class FileConversions {
public:
    static FileConversions &instance()
    {
        static FileConversions file;
        return file;
    }

    // Waits until this call is first in line and a place is free; false (out of the line)
    // when it is cancelled meanwhile.
    bool prendre(const std::atomic_bool *annulation)
    {
        std::unique_lock verrou(m_mutex);
        const auto moi = m_attente.insert(m_attente.end(), m_prochain++);
        const auto annule = [annulation] { return annulation && annulation->load(); };
        while (!(m_attente.front() == *moi && m_enCours < ConvertisseurOffice::conversionsSimultanees())) {
            if (annule()) {
                m_attente.erase(moi);
                m_cond.notify_all();
                return false;
            }
            // A cancellation is a flag, not a signal: it is looked at every 100 ms.
            if (annulation)
                m_cond.wait_for(verrou, std::chrono::milliseconds(100));
            else
                m_cond.wait(verrou);
        }
        m_attente.erase(moi);
        ++m_enCours;
        m_cond.notify_all();
        return true;
    }

    int enAttente()
    {
        std::lock_guard verrou(m_mutex);
        return int(m_attente.size());
    }

    void rendre()
    {
        {
            std::lock_guard verrou(m_mutex);
            --m_enCours;
        }
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::list<quint64> m_attente; // calls waiting, first in line first
    quint64 m_prochain = 0;
    int m_enCours = 0;
};

// One turn of the queue, given back when the call leaves.
struct Tour {
    bool pris;
    explicit Tour(const std::atomic_bool *annulation) : pris(FileConversions::instance().prendre(annulation)) {}
    ~Tour()
    {
        if (pris)
            FileConversions::instance().rendre();
    }
    Tour(const Tour &) = delete;
    Tour &operator=(const Tour &) = delete;
};

} // namespace

int ConvertisseurOffice::conversionsSimultanees(qint64 memoireMachine)
{
    // Each LibreOffice may take up to 1.5 GiB; two at once leave room for the app and the
    // desktop only on a machine of 8 GiB or more.
    constexpr qint64 PourDeux = qint64(8) * 1024 * 1024 * 1024;
    return memoireMachine >= PourDeux ? 2 : 1;
}

int ConvertisseurOffice::conversionsSimultanees()
{
    static const int n = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long taille = ::sysconf(_SC_PAGE_SIZE);
        return conversionsSimultanees(pages > 0 && taille > 0 ? qint64(pages) * taille : 0);
    }();
    return n;
}

int ConvertisseurOffice::enAttente()
{
    return FileConversions::instance().enAttente();
}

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

    // The turn is taken before the service starts and given back once it has ended (the
    // process below goes first).
    const Tour tour(options.annulation);
    if (!tour.pris)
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
