#include "service/ConversionLibreOffice.h"

#include "service/ErreurKestrane.h"
#include "service/FormatSource.h"
#include "service/PaquetDocx.h"
#include "service/ScriptUno.h"
#include "platform/file/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
// LibreOffice's own configuration (main.xcd, about 2 MB for 7.4).
constexpr qint64 TailleMaxConfiguration = 64 * 1024 * 1024;

// A version as LibreOffice writes it in its configuration: "7.4".
bool versionValide(const QByteArray &v)
{
    if (v.isEmpty() || v.size() > 16 || !v.contains('.') || v.startsWith('.') || v.endsWith('.'))
        return false;
    return std::all_of(v.cbegin(), v.cend(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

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
    // The copy shares its position with `dossier`: read from the start.
    ::rewinddir(d);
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

// Work folders are "kestrane-" and six characters in the temporary folder. The
// service that made one holds an exclusive lock on it for as long as it exists, so
// a folder that is not locked and not empty was left by a service that died.
const QString PrefixeTravail = QStringLiteral("kestrane-");
constexpr qsizetype TailleNomTravail = 9 + 6;

// Removes the work folder when the run leaves, whatever the path, then gives up
// its lock.
struct DossierTravail {
    QString chemin;
    int verrou = -1;
    ~DossierTravail()
    {
        if (!chemin.isEmpty())
            supprimerDossier(chemin);
        if (verrou >= 0)
            ::close(verrou);
    }
};

bool dossierVide(int dossier)
{
    const int copie = ::dup(dossier);
    if (copie < 0)
        return false;
    DIR *d = ::fdopendir(copie);
    if (!d) {
        ::close(copie);
        return false;
    }
    ::rewinddir(d);
    bool vide = true;
    while (struct dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            vide = false;
            break;
        }
    }
    ::closedir(d);
    return vide;
}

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

// Everything the launch needs, made before the fork: between fork and exec only
// async-signal-safe calls are made.
struct Lancement {
    QByteArray programme;
    QByteArray dossier;           // LibreOffice's working folder: the work folder
    std::vector<QByteArray> arguments;
    std::vector<QByteArray> environnement;
    std::vector<char *> argv;
    std::vector<char *> envp;
    rlim_t memoire = RLIM_INFINITY;
    int verrou = -1;              // the work folder's lock, kept by the guard
    int verrouProfil = -1;        // the kept profile's lock (or -1), kept by the guard too

    void preparer()
    {
        argv.clear();
        argv.push_back(programme.data());
        for (QByteArray &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        envp.clear();
        for (QByteArray &e : environnement)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// The service's environment with every temporary location moved to `temporaire`.
std::vector<QByteArray> environnementEnfant(const QByteArray &temporaire)
{
    static const char *const noms[] = {"TMPDIR=", "TMP=", "TEMP="};
    std::vector<QByteArray> env;
    for (char **e = environ; e && *e; ++e) {
        const QByteArrayView v(*e);
        bool remplace = false;
        for (const char *nom : noms)
            remplace = remplace || v.startsWith(nom);
        if (!remplace)
            env.emplace_back(*e);
    }
    for (const char *nom : noms)
        env.push_back(nom + temporaire);
    return env;
}

void signalerErreur(int tube, int numero)
{
    ssize_t r;
    do {
        r = ::write(tube, &numero, sizeof numero);
    } while (r < 0 && errno == EINTR);
}

extern "C" void finirGroupe(int)
{
    ::kill(0, SIGKILL);
}

// Closes every descriptor from 3 on but the three given (-1: none).
void fermerDescripteursSauf(int a, int b, int c)
{
    int gardes[3] = {a, b, c};
    std::sort(gardes, gardes + 3);
    unsigned debut = 3;
    for (int garde : gardes) {
        if (garde >= int(debut)) {
            if (garde > int(debut))
                ::close_range(debut, unsigned(garde - 1), 0);
            debut = unsigned(garde + 1);
        }
    }
    ::close_range(debut, ~0U, 0);
}

// LibreOffice itself: default signals, bounded memory, no core file, the work folder
// as working folder, no input or output, then exec.
[[noreturn]] void executerLibreOffice(const Lancement &l, int erreurs)
{
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    sigemptyset(&defaut.sa_mask);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGCHLD})
        ::sigaction(s, &defaut, nullptr);
    sigset_t vide;
    sigemptyset(&vide);
    ::sigprocmask(SIG_SETMASK, &vide, nullptr);

    const struct rlimit memoire {l.memoire, l.memoire};
    const struct rlimit sansCore {0, 0};
    // Its input is a pipe nobody writes to (reads end at once, whatever /dev/null is
    // on this machine: some sandboxes make it a plain shared file); its output goes away.
    int entree[2] = {-1, -1};
    const int nul = ::open("/dev/null", O_WRONLY);
    if (::setrlimit(RLIMIT_DATA, &memoire) != 0 || ::setrlimit(RLIMIT_CORE, &sansCore) != 0
        || ::chdir(l.dossier.constData()) != 0 || nul < 0 || ::pipe(entree) != 0 || ::dup2(entree[0], 0) < 0
        || ::dup2(nul, 1) < 0 || ::dup2(nul, 2) < 0) {
        signalerErreur(erreurs, errno);
        ::_exit(127);
    }
    for (int d : {entree[0], entree[1], nul})
        if (d > 2)
            ::close(d);
    ::execve(l.programme.constData(), l.argv.data(), l.envp.data());
    signalerErreur(erreurs, errno);
    ::_exit(127);
}

// The guard: the leader of LibreOffice's process group, a forked copy of the service
// that runs no code of its own but this. LibreOffice (the "soffice" script, then
// oosplash, then soffice.bin) starts processes of its own that no parent-death
// signal reaches, so the guard takes that signal for the whole group: when the
// thread that started it dies with the service, even by SIGKILL, it kills its group.
// It ignores the polite end request that the service sends the group (LibreOffice
// acts on it), and ends with LibreOffice's status (128 + signal when it was killed).
[[noreturn]] void garder(const Lancement &l, pid_t service, int erreurs)
{
    ::setpgid(0, 0);
    struct sigaction ignorer {};
    ignorer.sa_handler = SIG_IGN;
    sigemptyset(&ignorer.sa_mask);
    ::sigaction(SIGTERM, &ignorer, nullptr);
    ::sigaction(SIGINT, &ignorer, nullptr);
    struct sigaction fin {};
    fin.sa_handler = finirGroupe;
    sigemptyset(&fin.sa_mask);
    ::sigaction(SIGHUP, &fin, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    sigset_t vide;
    sigemptyset(&vide);
    ::sigprocmask(SIG_SETMASK, &vide, nullptr);
    if (::getppid() != service)
        finirGroupe(0); // the service died before the signal was armed

    // The protocol's descriptors and everything else of the service's stay out of
    // the guard; the locks of the work folder and of the profile stay with it until
    // the group is gone.
    fermerDescripteursSauf(erreurs, l.verrou, l.verrouProfil);

    const pid_t libreOffice = ::_Fork();
    if (libreOffice == 0)
        executerLibreOffice(l, erreurs);
    if (libreOffice < 0) {
        signalerErreur(erreurs, errno);
        ::_exit(127);
    }
    ::close(erreurs);
    int statut = 0;
    while (::waitpid(libreOffice, &statut, 0) < 0) {
        if (errno != EINTR)
            ::_exit(127);
    }
    ::_exit(WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut));
}

// Starts LibreOffice under its guard; returns the guard's process id, which is also
// LibreOffice's process group. A failure to start (fork, limits, exec) is thrown as
// the system error it was, after the group is gone.
pid_t lancer(Lancement &l)
{
    l.preparer();
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0)
        throw ErreurKestrane::systeme(errno, QStringLiteral("lancement de ") + QFile::decodeName(l.programme));
    const pid_t service = ::getpid();
    const pid_t pid = ::_Fork();
    if (pid == 0) {
        ::close(tube[0]);
        garder(l, service, tube[1]);
    }
    const int erreurFork = errno;
    ::close(tube[1]);
    if (pid < 0) {
        ::close(tube[0]);
        throw ErreurKestrane::systeme(erreurFork, QStringLiteral("lancement de ") + QFile::decodeName(l.programme));
    }
    // Set on both sides, so that the group exists before either goes on.
    ::setpgid(pid, pid);

    // The pipe closes on exec; an error number comes through it otherwise.
    int numero = 0;
    ssize_t r;
    do {
        r = ::read(tube[0], &numero, sizeof numero);
    } while (r < 0 && errno == EINTR);
    ::close(tube[0]);
    if (r == ssize_t(sizeof numero)) {
        ::kill(-pid, SIGKILL);
        recolter(pid);
        throw ErreurKestrane::systeme(numero, QStringLiteral("lancement de ") + QFile::decodeName(l.programme));
    }
    return pid;
}

// The folder of the kept profiles, in the caches folder.
QString dossierProfils(const ReglagesConversion &r)
{
    if (r.dossierCaches.isEmpty() || !QFileInfo(r.dossierCaches).isAbsolute())
        throw ErreurKestrane::systeme(ENOENT, QStringLiteral("dossier des caches « ") + r.dossierCaches
                                                  + QStringLiteral(" »"));
    return r.dossierCaches + QLatin1Char('/') + NomService;
}

QString nomProfil(int rang)
{
    return rang == 0 ? QStringLiteral("profil") : QStringLiteral("profil-%1").arg(rang + 1);
}

// Makes sure `chemin` is a folder of this user's that only this user enters (0700): made
// when missing, a link or anything else in its place removed first (never followed).
void dossierPriveSur(const QString &chemin)
{
    const QByteArray c = chemin8(chemin);
    struct stat st {};
    if (::lstat(c.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        supprimerDossier(chemin);
        std::memset(&st, 0, sizeof st);
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::mkdir(c.constData(), 0700) == 0)
            return;
        // Another conversion starting at the same moment may have made it first: a folder
        // found now is checked as any found.
        const int erreur = errno;
        if (erreur != EEXIST || ::lstat(c.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw ErreurKestrane::systeme(erreur, QStringLiteral("création de ") + chemin);
    }
    if (st.st_uid != ::geteuid())
        throw ErreurKestrane::systeme(EACCES, chemin);
    if ((st.st_mode & 07777) != 0700 && ::chmod(c.constData(), 0700) != 0)
        throw ErreurKestrane::systeme(errno, QStringLiteral("droits de ") + chemin);
}

// The profile folder made private, with the registry file that switches macros off
// (written again whenever it is not exactly that text). Returns the registry file's path.
QString preparerDossierProfil(const QString &profil, const QByteArray &version, const QByteArray &autresReglages = {})
{
    dossierPriveSur(profil);
    const QString user = profil + QStringLiteral("/user");
    dossierPriveSur(user);
    const QString registre = user + QStringLiteral("/registrymodifications.xcu");
    const QByteArray attendu = texteRegistre(version, autresReglages);
    if (lireFichierPrive(registre, TailleMaxRegistre) == attendu)
        return registre;
    // The new file replaces whatever is in its place; a link there is removed, never
    // written through.
    struct stat st {};
    if (::lstat(chemin8(registre).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(chemin8(registre).constData());
    const AtomicFile::Result ecrit = AtomicFile::write(registre, attendu, AtomicFile::Private);
    if (!ecrit)
        throw ErreurKestrane::systeme(EIO, QStringLiteral("écriture de ") + registre + QStringLiteral(" (")
                                               + ecrit.errorString + QLatin1Char(')'));
    return registre;
}

// What the lock file of a profile holds while a run uses it; cleared once the run ended well.
constexpr char MarqueEnCours[] = "en cours\n";

} // namespace

ReglagesConversion ReglagesConversion::duService()
{
    ReglagesConversion r;
    const QString essai = qEnvironmentVariable("KESTRANE_ESSAI_LIBREOFFICE");
    if (!essai.isEmpty()) {
        r.dossierLibreOffice = essai;
        r.python = qEnvironmentVariable("KESTRANE_ESSAI_PYTHON");
    } else if (QCoreApplication::instance()) {
        r.dossierLibreOffice = QCoreApplication::applicationDirPath() + QStringLiteral("/LibreOffice-mini");
        const QFileInfo python(QCoreApplication::applicationDirPath() + QStringLiteral("/LibreOffice-python"));
        if (python.isFile() && python.isExecutable())
            r.python = python.absoluteFilePath();
    }
    bool ok = false;
    const qint64 taille = qEnvironmentVariable("KESTRANE_ESSAI_TAILLE_UNO").toLongLong(&ok);
    if (ok && taille >= 0)
        r.taillePontUno = taille;
    const qint64 ms = qEnvironmentVariable("KESTRANE_ESSAI_DELAI_MS").toLongLong(&ok);
    if (ok && ms > 0)
        r.delai = std::chrono::milliseconds(ms);
    r.dossierCaches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // QDir::tempPath() is empty when TMPDIR names a missing folder: the run then
    // refuses to work rather than fall back to another place.
    r.dossierTemporaire = QDir::tempPath();
    return r;
}

QByteArray reglageRegistre(const char *chemin, const char *nom, const QByteArray &valeur)
{
    return QByteArrayLiteral("<item oor:path=\"") + chemin + QByteArrayLiteral("\"><prop oor:name=\"") + nom
           + QByteArrayLiteral("\" oor:op=\"fuse\"><value>") + valeur + QByteArrayLiteral("</value></prop></item>\n");
}

QByteArray texteRegistre(const QByteArray &version, const QByteArray &autresReglages)
{
    QByteArray t = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    t += reglageRegistre("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3");
    t += reglageRegistre("/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true");
    if (versionValide(version))
        t += reglageRegistre("/org.openoffice.Setup/Product", "ooSetupLastVersion", version);
    t += autresReglages;
    t += QByteArrayLiteral("</oor:items>");
    return t;
}

QByteArray versionLibreOffice(const QString &dossierLibreOffice)
{
    if (dossierLibreOffice.isEmpty())
        return {};
    // "LibreOffice-mini" is a link to the installation's "program" folder: its
    // configuration lies beside that folder, not beside the link.
    const QString programme = QFileInfo(dossierLibreOffice).canonicalFilePath();
    if (programme.isEmpty())
        return {};
    const std::optional<QByteArray> xcd =
        lireFichierPrive(programme + QStringLiteral("/../share/registry/main.xcd"), TailleMaxConfiguration);
    if (!xcd)
        return {};
    // The schema declares the property (with attributes); the data gives it a value.
    static const QByteArray propriete = QByteArrayLiteral("<prop oor:name=\"ooSetupVersion\">");
    const qsizetype prop = xcd->indexOf(propriete);
    if (prop < 0)
        return {};
    const qsizetype debut = xcd->indexOf("<value>", prop + propriete.size());
    if (debut < 0 || debut - prop > 200)
        return {};
    const qsizetype fin = xcd->indexOf("</value>", debut);
    if (fin < 0)
        return {};
    const QByteArray version = xcd->mid(debut + 7, fin - debut - 7);
    return versionValide(version) ? version : QByteArray();
}

qint64 taillePontUno(const QString &extension)
{
    if (extension == QLatin1String("odt"))
        return 256 * 1024;
    if (extension == QLatin1String("doc"))
        return 1024 * 1024;
    if (extension == QLatin1String("rtf"))
        return 4 * 1024 * 1024;
    return -1;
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
    const QString base = dossierProfils(reglages);
    if (!QDir().mkpath(reglages.dossierCaches))
        throw ErreurKestrane::systeme(EACCES, QStringLiteral("création de ") + reglages.dossierCaches);
    dossierPriveSur(base);
    return preparerDossierProfil(base + QLatin1Char('/') + nomProfil(0), versionLibreOffice(reglages.dossierLibreOffice));
}

QString preparerProfilPrive(const QString &dossier, const QString &dossierLibreOffice, const QByteArray &autresReglages)
{
    if (dossier.isEmpty() || !QFileInfo(dossier).isAbsolute())
        throw ErreurKestrane::systeme(ENOENT, QStringLiteral("profil « ") + dossier + QStringLiteral(" »"));
    return preparerDossierProfil(dossier, versionLibreOffice(dossierLibreOffice), autresReglages);
}

ProfilPris::~ProfilPris()
{
    if (m_verrou >= 0)
        ::close(m_verrou);
}

ProfilPris::ProfilPris(ProfilPris &&autre) noexcept
    : dossier(std::move(autre.dossier)), neuf(autre.neuf), m_verrou(std::exchange(autre.m_verrou, -1))
{
}

ProfilPris &ProfilPris::operator=(ProfilPris &&autre) noexcept
{
    if (this != &autre) {
        if (m_verrou >= 0)
            ::close(m_verrou);
        dossier = std::move(autre.dossier);
        neuf = autre.neuf;
        m_verrou = std::exchange(autre.m_verrou, -1);
    }
    return *this;
}

void ProfilPris::garder()
{
    if (m_verrou >= 0 && ::ftruncate(m_verrou, 0) != 0) {
        // The mark stays: the next run makes the profile afresh, which is only slower.
    }
}

ProfilPris prendreProfil(const ReglagesConversion &reglages)
{
    const QString base = dossierProfils(reglages);
    if (!QDir().mkpath(reglages.dossierCaches))
        throw ErreurKestrane::systeme(EACCES, QStringLiteral("création de ") + reglages.dossierCaches);
    dossierPriveSur(base);
    const QByteArray version = versionLibreOffice(reglages.dossierLibreOffice);
    for (int rang = 0; rang < NombreProfils; ++rang) {
        const QString dossier = base + QLatin1Char('/') + nomProfil(rang);
        const int verrou = ::open(chemin8(dossier + QStringLiteral(".verrou")).constData(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (verrou < 0)
            throw ErreurKestrane::systeme(errno, QStringLiteral("verrou de ") + dossier);
        if (::flock(verrou, LOCK_EX | LOCK_NB) != 0) {
            ::close(verrou);
            continue;  // another run has it
        }
        ProfilPris p;
        p.m_verrou = verrou;
        p.dossier = dossier;
        // A run that did not end well (LibreOffice failed or was ended, or the service died)
        // may have left the profile half written: it is made afresh.
        struct stat st {};
        const bool marque = ::fstat(verrou, &st) == 0 && st.st_size > 0;
        struct stat dossierSt {};
        p.neuf = marque || ::lstat(chemin8(dossier).constData(), &dossierSt) != 0;
        if (marque)
            supprimerDossier(dossier);
        preparerDossierProfil(dossier, version);
        if (::ftruncate(verrou, 0) != 0
            || ::pwrite(verrou, MarqueEnCours, sizeof MarqueEnCours - 1, 0) != ssize_t(sizeof MarqueEnCours - 1))
            throw ErreurKestrane::systeme(errno, QStringLiteral("verrou de ") + dossier);
        return p;
    }
    return {};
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

    // Only known word-processing formats, within the size cap, whose bytes begin as
    // the format says; LibreOffice is told which import filter to use.
    const std::optional<QString> ext = extensionAdmise(nomFichier);
    if (!ext || octets.size() > TailleMaxConversion)
        throw ErreurKestrane::echec();
    const std::optional<QByteArray> filtre = filtreImport(octets, *ext);
    if (!filtre)
        throw ErreurKestrane::echec();

    // A kept profile that no other run uses, with macros off: only the first run on it
    // pays for LibreOffice making its user files.
    ProfilPris garde = prendreProfil(reglages);

    // A private work folder, in a temporary folder that exists (an empty or
    // missing one would put it somewhere else), locked for as long as it exists.
    const QFileInfo base(reglages.dossierTemporaire);
    if (reglages.dossierTemporaire.isEmpty() || !base.isAbsolute() || !base.isDir())
        throw ErreurKestrane::systeme(ENOENT, QStringLiteral("dossier temporaire « ")
                                                  + reglages.dossierTemporaire + QStringLiteral(" »"));
    QTemporaryDir temporaire(reglages.dossierTemporaire + QLatin1Char('/') + PrefixeTravail
                             + QStringLiteral("XXXXXX"));
    if (!temporaire.isValid())
        throw ErreurKestrane::systeme(EACCES, QStringLiteral("dossier de travail (")
                                                  + temporaire.errorString() + QLatin1Char(')'));
    temporaire.setAutoRemove(false);
    DossierTravail travail{temporaire.path()};
    travail.verrou = ::open(chemin8(travail.chemin).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (travail.verrou < 0 || ::flock(travail.verrou, LOCK_EX) != 0)
        throw ErreurKestrane::systeme(errno, QStringLiteral("verrou de ") + travail.chemin);
    ::fchmod(travail.verrou, 0700);

    // LibreOffice's own temporary files go inside the work folder, and go with it.
    const QString temporaireEnfant = travail.chemin + QStringLiteral("/tmp");
    creerDossierPrive(temporaireEnfant);

    // Every kept profile taken by runs under way: a fresh one for this run alone, in the
    // work folder, so that two LibreOffice never share a profile.
    QString profil = garde.dossier;
    if (!garde.pris()) {
        profil = travail.chemin + QStringLiteral("/profil");
        creerDossierPrive(profil);
        creerDossierPrive(profil + QStringLiteral("/user"));
        ecrireFichierNeuf(profil + QStringLiteral("/user/registrymodifications.xcu"),
                          texteRegistre(versionLibreOffice(reglages.dossierLibreOffice)));
    }

    // The input file.
    const QString entree = travail.chemin + QStringLiteral("/document.") + *ext;
    ecrireFichierNeuf(entree, octets);

    // LibreOffice, in a process group of its own under its guard: driven through its UNO bridge
    // when the service has the Python that holds it and the document is not short (never for
    // .pages, whose import is left to LibreOffice's command line), by its command line otherwise,
    // or when that Python turns out to lack the bridge.
    const QString urlProfil = QUrl::fromLocalFile(profil + QLatin1Char('/')).toString(QUrl::FullyEncoded);
    const QByteArray sortie = chemin8(travail.chemin + QStringLiteral("/document.docx"));
    const auto lancement = [&](bool parUno) {
        Lancement l;
        l.dossier = chemin8(travail.chemin);
        if (parUno) {
            l.programme = chemin8(reglages.python);
            l.arguments = {QByteArrayLiteral("-I"), QByteArrayLiteral("-c"), ScriptUno::texte(), chemin8(soffice),
                           urlProfil.toUtf8(), chemin8(entree), *filtre, sortie};
        } else {
            l.programme = chemin8(soffice);
            l.arguments = {
                QByteArrayLiteral("-env:UserInstallation=") + urlProfil.toUtf8(),
                QByteArrayLiteral("--headless"),
                QByteArrayLiteral("--invisible"),
                QByteArrayLiteral("--norestore"),
                QByteArrayLiteral("--nologo"),
                QByteArrayLiteral("--nodefault"),
                QByteArrayLiteral("--nolockcheck"),
                QByteArrayLiteral("--infilter=") + *filtre,
                QByteArrayLiteral("--convert-to"),
                QByteArrayLiteral("docx:MS Word 2007 XML"),
                QByteArrayLiteral("--outdir"),
                chemin8(travail.chemin),
                chemin8(entree),
            };
        }
        l.environnement = environnementEnfant(chemin8(temporaireEnfant));
        l.memoire = reglages.memoireMax > 0 ? rlim_t(reglages.memoireMax) : RLIM_INFINITY;
        l.verrou = travail.verrou;
        l.verrouProfil = garde.descripteur();
        return l;
    };

    // Runs it and waits for it, at most the time limit counted from the first launch.
    const auto limite = Horloge::now() + reglages.delai;
    const auto executer = [&](Lancement l) {
        const pid_t pid = lancer(l);
        while (!aTermine(pid)) {
            if (Horloge::now() >= limite || abandonDemande(reglages)) {
                terminerGroupe(pid, abandonDemande(reglages) ? std::chrono::milliseconds(500) : reglages.grace);
                throw ErreurKestrane::delai();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Whatever LibreOffice left running in its group goes with it. A LibreOffice that
        // ran out of its memory ends with a failure status or without an output.
        ::kill(-pid, SIGKILL);
        return recolter(pid);
    };
    const qint64 seuil = taillePontUno(*ext);
    const bool parUno = !reglages.python.isEmpty() && seuil >= 0
                        && octets.size() >= (reglages.taillePontUno >= 0 ? reglages.taillePontUno : seuil);
    int statut = executer(lancement(parUno));
    if (parUno && WIFEXITED(statut) && WEXITSTATUS(statut) == ScriptUno::SansPontUno)
        statut = executer(lancement(false));
    if (statut < 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
        throw ErreurKestrane::echec();

    // LibreOffice ended by itself and well: its profile is kept as it left it.
    garde.garder();

    const std::optional<QByteArray> docx =
        lireFichierPrive(travail.chemin + QStringLiteral("/document.docx"), TailleMaxConversion);
    if (!docx || docx->isEmpty() || !estPaquetDocx(*docx))
        throw ErreurKestrane::echec();
    return *docx;
}

void supprimerDossiersAbandonnes(const QString &dossierTemporaire)
{
    if (dossierTemporaire.isEmpty() || !QFileInfo(dossierTemporaire).isAbsolute())
        return;
    const int base = ::open(chemin8(dossierTemporaire).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0)
        return;
    std::vector<std::string> noms;
    if (const int copie = ::dup(base); copie >= 0) {
        if (DIR *d = ::fdopendir(copie)) {
            const QByteArray prefixe = PrefixeTravail.toLatin1();
            while (struct dirent *e = ::readdir(d)) {
                const QByteArrayView nom(e->d_name);
                if (nom.size() == TailleNomTravail && nom.startsWith(prefixe))
                    noms.emplace_back(e->d_name);
            }
            ::closedir(d);
        } else {
            ::close(copie);
        }
    }
    for (const std::string &nom : noms) {
        const int fd = ::openat(base, nom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only our own folders; one still locked belongs to a live service, and an
        // empty one may be a live service's that it has not locked yet.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && !dossierVide(fd)) {
            viderDossier(fd, 0);
            ::unlinkat(base, nom.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
    ::close(base);
}
