#include "app/shell/LectureAnticipee.h"

#include "app/shell/ConvertisseurOffice.h"
#include "app/shell/TypesContenu.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/PreparationDocx.h"
#include "Word/zip/Zip.h"
#include "platform/file/FileStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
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

// A conversion started early: the bytes it sent, and the service's answer once it came.
struct ConversionAnticipee {
    FileStamp avant;
    QByteArray octets;
    std::shared_ptr<std::atomic_bool> abandon;
    std::shared_future<std::optional<QByteArray>> resultat;
};

QMutex verrou;
std::map<QString, Lecture> &lectures()
{
    static std::map<QString, Lecture> l;
    return l;
}
std::map<QString, ConversionAnticipee> &conversions()
{
    static std::map<QString, ConversionAnticipee> c;
    return c;
}
// The threads of the conversions started, each with its flag that abandons it.
struct FilConversion {
    std::thread fil;
    std::shared_ptr<std::atomic_bool> abandon;
};
struct FilsConversions {
    std::vector<FilConversion> liste;
    ~FilsConversions()
    {
        for (FilConversion &f : liste) {
            f.abandon->store(true);
            if (f.fil.joinable())
                f.fil.join();
        }
    }
};
std::vector<FilConversion> &filsConversions()
{
    static FilsConversions f;
    return f.liste;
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

// What was started for that file, taken out of `carte` (each is taken once).
template <typename Carte>
std::optional<typename Carte::mapped_type> retirer(Carte &carte, const QString &chemin)
{
    QMutexLocker l(&verrou);
    const auto it = carte.find(cle(chemin));
    if (it == carte.end())
        return std::nullopt;
    std::optional<typename Carte::mapped_type> pris(std::move(it->second));
    carte.erase(it);
    return pris;
}

bool lisible(const QString &chemin)
{
    const QFileInfo info(chemin);
    return info.suffix().compare(QStringLiteral("docx"), Qt::CaseInsensitive) == 0 && info.isFile() && info.isReadable();
}

// The extension under which the service converts the file ("doc", "odt", "pages", "rtf"), as the
// document system types it by its extension; empty for any other file.
QString extensionConvertie(const QString &chemin)
{
    const QString suffixe = QFileInfo(chemin).suffix().toLower();
    if (suffixe.isEmpty())
        return {};
    for (const ContentType &t : TypesContenu::lisibles())
        if (t.extensions.contains(suffixe))
            return TypesContenu::extensionConversion(t);
    return {};
}

// The file's bytes as the document's read takes them (a regular file, at most the service's
// cap), or nothing.
std::optional<QByteArray> octetsDe(const QString &chemin)
{
    QFile f;
    try {
        if (!f.open(Zip::ouvrirFichierOrdinaire(chemin), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (f.size() > ConvertisseurOffice::TailleMax)
        return std::nullopt;
    QByteArray octets = f.read(ConvertisseurOffice::TailleMax + 1);
    if (octets.isEmpty() || octets.size() > ConvertisseurOffice::TailleMax)
        return std::nullopt;
    return octets;
}

// Sends the file to the service on a thread of its own; the read of the document takes the answer.
void convertir(const QString &chemin, const QString &extension, const QString &service)
{
    const FileStamp avant = FileStamp::of(chemin);
    std::optional<QByteArray> octets = octetsDe(chemin);
    if (!octets || !avant.isValid())
        return;
    auto abandon = std::make_shared<std::atomic_bool>(false);
    auto promesse = std::make_shared<std::promise<std::optional<QByteArray>>>();
    ConversionAnticipee c{avant, *octets, abandon, promesse->get_future().share()};
    try {
        std::thread fil([promesse, abandon, octets = *octets, extension, service] {
            ConvertisseurOffice::Options options;
            options.service = service;
            options.annulation = abandon.get();
            promesse->set_value(ConvertisseurOffice::enWord(octets, extension, options));
        });
        filsConversions().push_back(FilConversion{std::move(fil), abandon});
    } catch (const std::system_error &) {
        return;  // no thread: the read converts the file itself
    }
    conversions().emplace(chemin, std::move(c));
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

void LectureAnticipee::lancer(const QStringList &fichiers, const QString &service)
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
    for (const QString &f : fichiers) {
        const QString extension = extensionConvertie(f);
        if (extension.isEmpty() || !QFileInfo(f).isFile())
            continue;
        const QString chemin = cle(f);
        if (!conversions().count(chemin))
            convertir(chemin, extension, service);
    }
}

void LectureAnticipee::arreter()
{
    std::vector<Fil> aFinir;
    std::vector<FilConversion> conversionsAFinir;
    {
        QMutexLocker l(&verrou);
        debuts().clear();
        aFinir.swap(fils());
        conversions().clear();
        conversionsAFinir.swap(filsConversions());
    }
    for (Fil &f : aFinir)
        f.finir();
    // A conversion still under way is abandoned: its service ends with it.
    for (FilConversion &f : conversionsAFinir) {
        f.abandon->store(true);
        if (f.fil.joinable())
            f.fil.join();
    }
}

std::optional<DocumentTexte> LectureAnticipee::prendre(const QString &chemin)
{
    std::optional<Lecture> lecture = retirer(lectures(), chemin);
    // Written since the early read began: that read may hold the file as it was.
    if (!lecture || !(FileStamp::of(chemin) == lecture->avant) || !lecture->avant.isValid())
        return std::nullopt;
    return lecture->resultat.get();
}

std::optional<std::optional<QByteArray>> LectureAnticipee::prendreConversion(const QString &chemin,
                                                                           const QByteArray &octets,
                                                                           const std::atomic_bool &annulation)
{
    std::optional<ConversionAnticipee> prise = retirer(conversions(), chemin);
    if (!prise)
        return std::nullopt;
    ConversionAnticipee &c = *prise;
    // Written since the conversion began, or other bytes than it sent: it is of no use.
    if (!(FileStamp::of(chemin) == c.avant) || c.octets != octets) {
        c.abandon->store(true);
        return std::nullopt;
    }
    while (c.resultat.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (annulation.load()) {
            c.abandon->store(true);
            return std::nullopt;
        }
    }
    return c.resultat.get();
}
