/*
 * Gives a test a small disk it can really fill, by mounting a tmpfs, or else a loop-mounted ext2
 * image, on a folder inside a temporary directory. The constructor tries both and records the
 * outcome; the other methods work on the mount point, so they presume that pret() is true. Filling
 * grows one filler file until the free count is low enough, and freeing deletes that same file.
 */
#include "DisquePlein.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString Remplissage = QStringLiteral(".remplissage");

bool executer(const QString &programme, const QStringList &arguments, QString *erreur)
{
    // Only these folders are searched, so the sbin tools are found even when PATH omits them.
    const QString chemin = QStandardPaths::findExecutable(programme, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                      QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (chemin.isEmpty()) {
        *erreur = programme + QStringLiteral(" introuvable");
        return false;
    }
    QProcess p;
    p.start(chemin, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *erreur = programme + QStringLiteral(" : ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

} // namespace

DisquePlein::DisquePlein(qint64 taille)
{
    if (!m_racine.isValid()) {
        m_raison = QStringLiteral("pas de dossier temporaire");
        return;
    }
    m_point = m_racine.filePath(QStringLiteral("disque"));
    QDir().mkpath(m_point);
    const QByteArray point = QFile::encodeName(m_point);
    const QByteArray options = "size=" + QByteArray::number(taille) + ",mode=0755";
    if (::mount("tmpfs", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0) {
        m_monte = true;
        return;
    }
    // errno is read before another call can overwrite it.
    const QString tmpfs = QString::fromLocal8Bit(strerror(errno));
    // An image of its own on a loop device.
    m_image = m_racine.filePath(QStringLiteral("disque.img"));
    QString erreur;
    QFile image(m_image);
    // The 1 MiB floor applies to the image only: a taille of 100000 still gives an image of
    // 1048576 bytes.
    if (image.open(QIODevice::WriteOnly) && image.resize(std::max<qint64>(taille, 1024 * 1024))) {
        image.close();
        // -F lets mke2fs format a regular file; -m 0 reserves no blocks for root, whose writes
        // could otherwise go on after f_bavail reaches 0.
        if (executer(QStringLiteral("mke2fs"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"),
                                                QStringLiteral("0"), m_image},
                     &erreur)
            && executer(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_point}, &erreur)) {
            m_monte = true;
            return;
        }
    } else {
        erreur = QStringLiteral("image impossible à créer");
    }
    m_raison = QStringLiteral("aucun système de fichiers plein ne peut être monté ici (tmpfs : %1 ; image en boucle : "
                              "%2) : il faut les droits d’administrateur")
                   .arg(tmpfs, erreur);
}

// Runs before m_racine is destroyed, so the folder is unmounted by the time it is deleted.
// MNT_DETACH succeeds even while a file there is still open.
DisquePlein::~DisquePlein()
{
    if (m_monte)
        ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
}

QString DisquePlein::dossier() const
{
    return m_point;
}

QString DisquePlein::chemin(const QString &nom) const
{
    return m_point + QLatin1Char('/') + nom;
}

// A failure gives -1, which also ends the loop in remplir.
qint64 DisquePlein::libre() const
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(m_point).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

void DisquePlein::remplir(qint64 reste)
{
    const QByteArray chemin = QFile::encodeName(this->chemin(Remplissage));
    // O_APPEND makes a second call extend the filler instead of overwriting it.
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray bloc(4096, 'r');
    while (libre() > reste) {
        // With 8192 bytes free and reste 6000, n is 2192; in 4096-byte blocks that leaves 4096
        // free, and the loop ends.
        const qint64 n = std::min<qint64>(bloc.size(), std::max<qint64>(1, libre() - reste));
        if (::write(fd, bloc.constData(), size_t(n)) <= 0)
            break;
    }
    // The last bytes of a page a file system counts in pages.
    if (reste == 0)
        while (::write(fd, bloc.constData(), 1) == 1) {
        }
    ::fsync(fd);
    ::close(fd);
}

void DisquePlein::liberer()
{
    QFile::remove(chemin(Remplissage));
}

bool DisquePlein::lectureSeule(bool oui)
{
    const QByteArray point = QFile::encodeName(m_point);
    // A remount replaces the mount's flags, so nosuid and nodev are repeated to keep them;
    // omitting MS_RDONLY makes it writable again.
    const unsigned long drapeaux = MS_REMOUNT | MS_NOSUID | MS_NODEV | (oui ? MS_RDONLY : 0);
    return ::mount(nullptr, point.constData(), nullptr, drapeaux, nullptr) == 0;
}
