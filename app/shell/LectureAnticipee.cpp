#include "app/shell/LectureAnticipee.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/PreparationDocx.h"
#include "platform/file/FileStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct Lecture {
    FileStamp avant;  // the file as it was when the read began
    std::shared_future<DocumentTexte> resultat;
};

// A read begun before the app was made. Its thread reads the first half, waits for lancer() to
// go on with the second half (the app then exists) or for arreter() to stop it, and does that
// second half itself: what the first half freed is there for the second to take again.
struct Debut {
    enum class Suite { Attente, Lancee, Arretee };
    std::mutex verrou;
    std::condition_variable changee;
    Suite suite = Suite::Attente;
    std::atomic<bool> arret{false};
    std::promise<DocumentTexte> resultat;

    void decider(Suite s)
    {
        {
            std::lock_guard<std::mutex> l(verrou);
            suite = s;
        }
        if (s == Suite::Arretee)
            arret.store(true);
        changee.notify_all();
    }
};

struct Commencee {
    FileStamp avant;
    std::shared_ptr<Debut> debut;
};

QMutex verrou;
std::map<QString, Lecture> &lectures()
{
    static std::map<QString, Lecture> l;
    return l;
}
std::map<QString, Commencee> &debuts()
{
    static std::map<QString, Commencee> d;
    return d;
}
// The threads of the reads begun. One still waiting for lancer() when the process ends is
// stopped, and every one is waited for.
struct Fil {
    std::thread fil;
    std::shared_ptr<Debut> debut;

    void finir()
    {
        bool attente = false;
        {
            std::lock_guard<std::mutex> l(debut->verrou);
            attente = debut->suite == Debut::Suite::Attente;
        }
        if (attente)
            debut->decider(Debut::Suite::Arretee);
        if (fil.joinable())
            fil.join();
    }
};
struct Fils {
    std::vector<Fil> liste;
    ~Fils()
    {
        for (Fil &f : liste)
            f.finir();
    }
};
std::vector<Fil> &fils()
{
    static Fils f;
    return f.liste;
}

QString cle(const QString &chemin)
{
    const QFileInfo info(chemin);
    const QString canonique = info.canonicalFilePath();
    return canonique.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonique;
}

bool lisible(const QString &chemin)
{
    const QFileInfo info(chemin);
    return info.suffix().compare(QStringLiteral("docx"), Qt::CaseInsensitive) == 0 && info.isFile() && info.isReadable();
}

} // namespace

void LectureAnticipee::commencer(const QStringList &fichiers)
{
    // This thread is Qt's main thread whatever the threads started here touch of Qt first.
    QThread::currentThread();
    int commencees = 0;
    for (const QString &f : fichiers) {
        if (commencees == MaxCommencees)
            break;
        if (!lisible(f))
            continue;
        const QString chemin = cle(f);
        QMutexLocker l(&verrou);
        if (debuts().count(chemin))
            continue;
        auto debut = std::make_shared<Debut>();
        debuts().emplace(chemin, Commencee{FileStamp::of(chemin), debut});
        std::thread fil([debut, chemin] {
            std::exception_ptr erreur;
            std::optional<PreparationDocx> preparation;
            try {
                preparation.emplace(PreparationDocx::preparer(chemin, &debut->arret));
            } catch (...) {
                erreur = std::current_exception();
            }
            {
                std::unique_lock<std::mutex> l(debut->verrou);
                debut->changee.wait(l, [&] { return debut->suite != Debut::Suite::Attente; });
                if (debut->suite == Debut::Suite::Arretee)
                    return;
            }
            try {
                if (erreur)
                    std::rethrow_exception(erreur);
                debut->resultat.set_value(PreparationDocx::lire(std::move(*preparation)));
            } catch (...) {
                debut->resultat.set_exception(std::current_exception());
            }
        });
        fils().push_back(Fil{std::move(fil), debut});
        ++commencees;
    }
}

void LectureAnticipee::lancer(const QStringList &fichiers)
{
    QMutexLocker l(&verrou);
    std::map<QString, Commencee> commencees = std::move(debuts());
    debuts().clear();
    for (const QString &f : fichiers) {
        if (!lisible(f))
            continue;
        const QString chemin = cle(f);
        if (lectures().count(chemin))
            continue;
        if (const auto c = commencees.find(chemin); c != commencees.end()) {
            lectures().emplace(chemin, Lecture{c->second.avant, c->second.debut->resultat.get_future().share()});
            c->second.debut->decider(Debut::Suite::Lancee);
            commencees.erase(c);
            continue;
        }
        auto promesse = std::make_shared<std::promise<DocumentTexte>>();
        lectures().emplace(chemin, Lecture{FileStamp::of(chemin), promesse->get_future().share()});
        QThreadPool::globalInstance()->start([promesse, chemin] {
            try {
                promesse->set_value(LecteurDocx::lireFichier(chemin));
            } catch (...) {
                promesse->set_exception(std::current_exception());
            }
        });
    }
    // Begun for a file the app does not open.
    for (auto &[chemin, c] : commencees)
        c.debut->decider(Debut::Suite::Arretee);
}

void LectureAnticipee::arreter()
{
    std::vector<Fil> aFinir;
    {
        QMutexLocker l(&verrou);
        debuts().clear();
        aFinir.swap(fils());
    }
    for (Fil &f : aFinir)
        f.finir();
}

std::optional<DocumentTexte> LectureAnticipee::prendre(const QString &chemin)
{
    Lecture lecture;
    {
        QMutexLocker l(&verrou);
        const auto it = lectures().find(cle(chemin));
        if (it == lectures().end())
            return std::nullopt;
        lecture = std::move(it->second);
        lectures().erase(it);
    }
    // Written since the early read began: that read may hold the file as it was.
    if (!(FileStamp::of(chemin) == lecture.avant) || !lecture.avant.isValid())
        return std::nullopt;
    return lecture.resultat.get();
}
