#include "app/shell/LectureAnticipee.h"

#include "Word/lecteur/LecteurDocx.h"
#include "platform/file/FileStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>

#include <exception>
#include <future>
#include <map>
#include <memory>

namespace {

struct Lecture {
    FileStamp avant;  // the file as it was when the read began
    std::shared_future<DocumentTexte> resultat;
};

QMutex verrou;
std::map<QString, Lecture> &lectures()
{
    static std::map<QString, Lecture> l;
    return l;
}

QString cle(const QString &chemin)
{
    const QFileInfo info(chemin);
    const QString canonique = info.canonicalFilePath();
    return canonique.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonique;
}

} // namespace

void LectureAnticipee::lancer(const QStringList &fichiers)
{
    for (const QString &f : fichiers) {
        const QFileInfo info(f);
        if (info.suffix().compare(QStringLiteral("docx"), Qt::CaseInsensitive) != 0 || !info.isFile()
            || !info.isReadable())
            continue;
        const QString chemin = cle(f);
        QMutexLocker l(&verrou);
        if (lectures().count(chemin))
            continue;
        auto promesse = std::make_shared<std::promise<DocumentTexte>>();
        Lecture lecture{FileStamp::of(chemin), promesse->get_future().share()};
        lectures().emplace(chemin, std::move(lecture));
        QThreadPool::globalInstance()->start([promesse, chemin] {
            try {
                promesse->set_value(LecteurDocx::lireFichier(chemin));
            } catch (...) {
                promesse->set_exception(std::current_exception());
            }
        });
    }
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
