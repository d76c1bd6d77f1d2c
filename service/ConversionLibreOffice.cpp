#include "service/ConversionLibreOffice.h"

#include "service/ErreurKestrane.h"
#include "service/PaquetDocx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

ErreurKestrane ErreurKestrane::systeme(int numero, const QString &quoi)
{
    return {QStringLiteral("Systeme"), numero,
            quoi + QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(numero))};
}

namespace {

using Horloge = std::chrono::steady_clock;

const QString NomService = QStringLiteral("com.nerolith.velmora.Kestrane");
constexpr qint64 TailleMaxRegistre = 64 * 1024;

QByteArray chemin8(const QString &chemin) { return QFile::encodeName(chemin); }

// Reads a regular file (never through a link) of at most `max` bytes.
std::optional<QByteArray> lireFichierPrive(const QString &chemin, qint64 max)
{
    const int fd = ::open(chemin8(chemin).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray octets;
    octets.resize(qsizetype(st.st_size));
    qint64 lu = 0;
    // The file may still change size; read what the size said, and check the end.
    while (lu < octets.size()) {
        const ssize_t r = ::read(fd, octets.data() + lu, size_t(octets.size() - lu));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        lu += r;
    }
    char extra;
    const bool plus = ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (lu != octets.size() || plus)
        return std::nullopt;
    return octets;
}

// Creates a new file (never an existing one, never through a link), mode 0600.
void ecrireFichierNeuf(const QString &chemin, const QByteArray &octets)
{
    const int fd = ::open(chemin8(chemin).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ErreurKestrane::systeme(errno, QStringLiteral("création de ") + chemin);
    qint64 ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t w = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            const int e = w < 0 ? errno : EIO;
            ::close(fd);
            throw ErreurKestrane::systeme(e, QStringLiteral("écriture de ") + chemin);
        }
        ecrit += w;
    }
    if (::close(fd) != 0)
        throw ErreurKestrane::systeme(errno, QStringLiteral("écriture de ") + chemin);
}

void creerDossierPrive(const QString &chemin)
{
    if (::mkdir(chemin8(chemin).constData(), 0700) != 0)
        throw ErreurKestrane::systeme(errno, QStringLiteral("création de ") + chemin);
}

// Empties the folder open as `dossier`, depth first, without following links.
void viderDossier(int dossier, int profondeur)
{
    if (profondeur > 64)
        return;
    const int copie = ::dup(dossier);
    if (copie < 0)
        return;
    DIR *d = ::fdopendir(copie);
    if (!d) {
        ::close(copie);
        return;
    }
    std::vector<std::string> noms;
    while (struct dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            noms.emplace_back(e->d_name);
    }
    ::closedir(d);
    for (const std::string &nom : noms) {
        struct stat st {};
        if (::fstatat(dossier, nom.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sous = ::openat(dossier, nom.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sous >= 0) {
                viderDossier(sous, profondeur + 1);
                ::close(sous);
            }
            ::unlinkat(dossier, nom.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dossier, nom.c_str(), 0);
        }
    }
}

// Removes the work folder when the run leaves, whatever the path.
struct DossierTravail {
    QString chemin;
    ~DossierTravail()
    {
        if (!chemin.isEmpty())
            supprimerDossier(chemin);
    }
};

// The child process's state, seen without reaping it: a finished child stays a
// zombie, so its process group cannot be reused while we still signal it.
bool aTermine(pid_t pid)
{
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR)
            return true; // no such child any more
    }
    return info.si_pid == pid;
}

int recolter(pid_t pid)
{
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return statut;
}

bool abandonDemande(const ReglagesConversion &r)
{
    return r.abandon && r.abandon->load();
}

// Ends the whole group of the child: a polite request first, then, after the grace
// period, a kill of everything left; the child itself is reaped.
void terminerGroupe(pid_t pid, std::chrono::milliseconds grace)
{
    ::kill(-pid, SIGTERM);
    const auto limite = Horloge::now() + grace;
    while (!aTermine(pid) && Horloge::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(-pid, SIGKILL);
    recolter(pid);
}

struct ActionsLancement {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributs;
    ActionsLancement()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributs);
    }
    ~ActionsLancement()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributs);
    }
};

pid_t lancer(const QByteArray &programme, const QList<QByteArray> &arguments)
{
    ActionsLancement l;
    // No input, output to nowhere: the service's own standard streams carry the
    // protocol and must never reach LibreOffice.
    posix_spawn_file_actions_addopen(&l.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&l.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&l.actions, 2, "/dev/null", O_WRONLY, 0);

    sigset_t vide, defaut;
    sigemptyset(&vide);
    sigemptyset(&defaut);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaut, s);
    posix_spawnattr_setflags(&l.attributs, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK
                                               | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&l.attributs, 0);
    posix_spawnattr_setsigmask(&l.attributs, &vide);
    posix_spawnattr_setsigdefault(&l.attributs, &defaut);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(programme.constData()));
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int e = ::posix_spawn(&pid, programme.constData(), &l.actions, &l.attributs,
                                argv.data(), environ);
    if (e != 0)
        throw ErreurKestrane::systeme(e, QStringLiteral("lancement de ")
                                             + QFile::decodeName(programme));
    return pid;
}

QString dossierProfilPrepare(const ReglagesConversion &r)
{
    return r.dossierCaches + QLatin1Char('/') + NomService + QStringLiteral("/profil");
}

} // namespace

ReglagesConversion ReglagesConversion::duService()
{
    ReglagesConversion r;
    const QString essai = qEnvironmentVariable("KESTRANE_ESSAI_LIBREOFFICE");
    if (!essai.isEmpty())
        r.dossierLibreOffice = essai;
    else if (QCoreApplication::instance())
        r.dossierLibreOffice = QCoreApplication::applicationDirPath() + QStringLiteral("/LibreOffice-mini");
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("KESTRANE_ESSAI_DELAI_MS").toLongLong(&ok);
    if (ok && ms > 0)
        r.delai = std::chrono::milliseconds(ms);
    r.dossierCaches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // QDir::tempPath() is empty when TMPDIR names a missing folder: the run then
    // refuses to work rather than fall back to another place.
    r.dossierTemporaire = QDir::tempPath();
    return r;
}

QByteArray texteRegistre()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
        "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
        "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
        "</oor:items>");
}

std::optional<QString> extensionAdmise(const QString &nomFichier)
{
    const qsizetype point = nomFichier.lastIndexOf(QLatin1Char('.'));
    QString ext = point < 0 ? QString() : nomFichier.mid(point + 1).toLower();
    if (ext.isEmpty())
        ext = QStringLiteral("doc");
    static const QStringList admises = {QStringLiteral("doc"), QStringLiteral("odt"),
                                        QStringLiteral("pages"), QStringLiteral("rtf")};
    if (!admises.contains(ext))
        return std::nullopt;
    return ext;
}

QString preparerProfil(const ReglagesConversion &reglages)
{
    if (reglages.dossierCaches.isEmpty() || !QFileInfo(reglages.dossierCaches).isAbsolute())
        throw ErreurKestrane::systeme(ENOENT, QStringLiteral("dossier des caches « ")
                                                  + reglages.dossierCaches + QStringLiteral(" »"));
    const QString user = dossierProfilPrepare(reglages) + QStringLiteral("/user");
    const QString registre = user + QStringLiteral("/registrymodifications.xcu");
    const QByteArray attendu = texteRegistre();
    if (lireFichierPrive(registre, TailleMaxRegistre) == attendu)
        return registre;
    if (!QDir().mkpath(user))
        throw ErreurKestrane::systeme(EACCES, QStringLiteral("création de ") + user);
    // The new file replaces whatever is in its place; a link there is removed, never
    // written through.
    struct stat st {};
    if (::lstat(chemin8(registre).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(chemin8(registre).constData());
    QSaveFile f(registre);
    if (!f.open(QIODevice::WriteOnly) || f.write(attendu) != attendu.size() || !f.commit())
        throw ErreurKestrane::systeme(EIO, QStringLiteral("écriture de ") + registre
                                               + QStringLiteral(" (") + f.errorString()
                                               + QLatin1Char(')'));
    return registre;
}

void supprimerDossier(const QString &chemin)
{
    if (chemin.isEmpty())
        return;
    const QByteArray c = chemin8(chemin);
    const int fd = ::open(c.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Not a folder: a link (or anything else) in its place is removed itself.
        struct stat st {};
        if (::lstat(c.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            ::unlink(c.constData());
        return;
    }
    viderDossier(fd, 0);
    ::close(fd);
    ::rmdir(c.constData());
}

QByteArray convertirEnDocx(const QByteArray &octets, const QString &nomFichier,
                           const ReglagesConversion &reglages)
{
    // LibreOffice among the service's resources.
    const QString soffice = reglages.dossierLibreOffice.isEmpty()
                                ? QString()
                                : QDir(reglages.dossierLibreOffice).absoluteFilePath(QStringLiteral("soffice"));
    const QFileInfo info(soffice);
    if (soffice.isEmpty() || !info.isFile() || !info.isExecutable())
        throw ErreurKestrane::absent();

    // Only known word-processing formats, within the size cap.
    const std::optional<QString> ext = extensionAdmise(nomFichier);
    if (!ext || octets.size() > TailleMaxConversion)
        throw ErreurKestrane::echec();

    // The prepared profile, with macros off.
    const QString registrePrepare = preparerProfil(reglages);

    // A private work folder, in a temporary folder that exists (an empty or
    // missing one would put it somewhere else).
    const QFileInfo base(reglages.dossierTemporaire);
    if (reglages.dossierTemporaire.isEmpty() || !base.isAbsolute() || !base.isDir())
        throw ErreurKestrane::systeme(ENOENT, QStringLiteral("dossier temporaire « ")
                                                  + reglages.dossierTemporaire + QStringLiteral(" »"));
    QTemporaryDir temporaire(reglages.dossierTemporaire + QStringLiteral("/kestrane-XXXXXX"));
    if (!temporaire.isValid())
        throw ErreurKestrane::systeme(EACCES, QStringLiteral("dossier de travail (")
                                                  + temporaire.errorString() + QLatin1Char(')'));
    temporaire.setAutoRemove(false);
    DossierTravail travail{temporaire.path()};
    ::chmod(chemin8(travail.chemin).constData(), 0700);

    // A fresh profile for this run only, holding the prepared registry file, so that
    // runs never share a profile or its lock and nothing one document leaves in a
    // profile reaches the next.
    const QString profil = travail.chemin + QStringLiteral("/profil");
    creerDossierPrive(profil);
    creerDossierPrive(profil + QStringLiteral("/user"));
    // The prepared file was checked a moment ago; should another run have touched it
    // since, the expected text is copied all the same.
    std::optional<QByteArray> registre = lireFichierPrive(registrePrepare, TailleMaxRegistre);
    if (registre != texteRegistre())
        registre = texteRegistre();
    ecrireFichierNeuf(profil + QStringLiteral("/user/registrymodifications.xcu"), *registre);

    // The input file.
    const QString entree = travail.chemin + QStringLiteral("/document.") + *ext;
    ecrireFichierNeuf(entree, octets);

    // LibreOffice, in a process group of its own.
    const QString urlProfil = QUrl::fromLocalFile(profil + QLatin1Char('/')).toString(QUrl::FullyEncoded);
    const QList<QByteArray> arguments = {
        QByteArrayLiteral("-env:UserInstallation=") + urlProfil.toUtf8(),
        QByteArrayLiteral("--headless"),
        QByteArrayLiteral("--invisible"),
        QByteArrayLiteral("--norestore"),
        QByteArrayLiteral("--nologo"),
        QByteArrayLiteral("--nodefault"),
        QByteArrayLiteral("--nolockcheck"),
        QByteArrayLiteral("--convert-to"),
        QByteArrayLiteral("docx:MS Word 2007 XML"),
        QByteArrayLiteral("--outdir"),
        chemin8(travail.chemin),
        chemin8(entree),
    };
    const pid_t pid = lancer(chemin8(soffice), arguments);

    // Wait for it, at most the time limit.
    const auto limite = Horloge::now() + reglages.delai;
    while (!aTermine(pid)) {
        if (Horloge::now() >= limite || abandonDemande(reglages)) {
            terminerGroupe(pid, abandonDemande(reglages) ? std::chrono::milliseconds(500)
                                                         : reglages.grace);
            throw ErreurKestrane::delai();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whatever LibreOffice left running in its group goes with it.
    ::kill(-pid, SIGKILL);
    const int statut = recolter(pid);
    if (statut < 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        throw ErreurKestrane::echec();

    const std::optional<QByteArray> docx =
        lireFichierPrive(travail.chemin + QStringLiteral("/document.docx"), TailleMaxConversion);
    if (!docx || docx->isEmpty() || !estPaquetDocx(*docx))
        throw ErreurKestrane::echec();
    return *docx;
}
