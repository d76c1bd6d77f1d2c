// Programs timed in real windows: a private X server (Xvfb) with a window manager (openbox) on a
// free display, programs started on it in process groups of their own, their windows found by
// name (xdotool), captured (xwd) and told keys (xdotool), and whether a window's page area shows
// text.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Fenetres {

// A program started in a process group of its own, with variables added to this process's
// environment; its standard output kept on a pipe when asked for. Its whole group is ended when
// it goes (terminer()).
class Processus {
public:
    Processus() = default;
    Processus(const Processus &) = delete;
    Processus &operator=(const Processus &) = delete;
    ~Processus() { terminer(); }

    // variables: "NAME=value" each, replacing this process's value of NAME.
    bool demarrer(const QString &programme, const QStringList &arguments, const QStringList &variables = {},
                  bool sortie = false, int fdSupplementaire = -1)
    {
        std::vector<QByteArray> octets{QFile::encodeName(programme)};
        for (const QString &a : arguments)
            octets.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &b : octets)
            argv.push_back(b.data());
        argv.push_back(nullptr);

        std::vector<QByteArray> env;
        for (char **e = environ; *e; ++e) {
            const QByteArray v(*e);
            const bool remplace = std::any_of(variables.begin(), variables.end(), [&](const QString &n) {
                return v.startsWith(n.section(QLatin1Char('='), 0, 0).toLocal8Bit() + '=');
            });
            if (!remplace)
                env.push_back(v);
        }
        for (const QString &n : variables)
            env.push_back(n.toLocal8Bit());
        std::vector<char *> envp;
        for (QByteArray &b : env)
            envp.push_back(b.data());
        envp.push_back(nullptr);

        int tube[2] = {-1, -1};
        if (sortie && pipe2(tube, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (sortie)
            posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (fdSupplementaire >= 0)
            posix_spawn_file_actions_adddup2(&actions, fdSupplementaire, 3);
        posix_spawnattr_t attributs;
        posix_spawnattr_init(&attributs);
        posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributs, 0);
        const int erreur = posix_spawnp(&m_pid, argv[0], &actions, &attributs, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributs);
        if (sortie) {
            close(tube[1]);
            m_sortie = tube[0];
        }
        if (erreur != 0) {
            m_pid = 0;
            return false;
        }
        return true;
    }

    pid_t pid() const { return m_pid; }

    // Waits up to delaiMs for a line holding `texte` on its output; false on its end or the delay.
    bool attendreLigne(const QByteArray &texte, int delaiMs)
    {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
        while (!m_recu.contains(texte)) {
            const int reste = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      fin - std::chrono::steady_clock::now())
                                      .count());
            if (reste <= 0 || m_sortie < 0)
                return false;
            pollfd p{m_sortie, POLLIN, 0};
            if (poll(&p, 1, reste) <= 0)
                continue;
            char tampon[4096];
            const ssize_t n = read(m_sortie, tampon, sizeof tampon);
            if (n <= 0)
                return false;
            m_recu.append(tampon, int(n));
        }
        return true;
    }

    // Whether the program (the one started, not its group) is still running.
    bool enCours()
    {
        if (m_pid <= 0)
            return false;
        int statut = 0;
        const pid_t r = waitpid(m_pid, &statut, WNOHANG);
        if (r == m_pid) {
            m_fini = true;
            return false;
        }
        return !m_fini;
    }

    // Ends the program's whole group (SIGTERM, then SIGKILL after a while) and waits for it.
    void terminer()
    {
        if (m_pid <= 0)
            return;
        kill(-m_pid, SIGTERM);
        for (int i = 0; i < 1000 && groupeVivant(); ++i) {
            if (!m_fini && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                m_fini = true;
            if (i == 500)
                kill(-m_pid, SIGKILL);
            usleep(10000);
        }
        if (!m_fini)
            waitpid(m_pid, nullptr, 0);
        if (m_sortie >= 0)
            close(m_sortie);
        m_sortie = -1;
        m_pid = 0;
        m_fini = false;
        m_recu.clear();
    }

private:
    bool groupeVivant() const { return kill(-m_pid, 0) == 0 || errno != ESRCH; }

    pid_t m_pid = 0;
    bool m_fini = false;
    int m_sortie = -1;
    QByteArray m_recu;
};

// Processor time (clock ticks) of every process of the group so far.
inline long long tempsGroupe(pid_t groupe)
{
    long long total = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (!pid.front().isDigit())
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // After the command's closing parenthesis: state, ppid, pgrp, … utime (14th), stime (15th).
        const QList<QByteArray> champs = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (champs.size() > 12 && champs.at(2).toInt() == groupe)
            total += champs.at(11).toLongLong() + champs.at(12).toLongLong();
    }
    return total;
}

// Waits until the group has used almost no processor over half a second (a document done
// loading and laying out in the background); false after the delay.
inline bool attendreRepos(pid_t groupe, int delaiMs = 180000)
{
    long long avant = tempsGroupe(groupe);
    for (int t = 0; t < delaiMs; t += 500) {
        usleep(500000);
        const long long apres = tempsGroupe(groupe);
        if (apres - avant <= 2)
            return true;
        avant = apres;
    }
    return false;
}

// What a small program prints (xdotool), or nothing when it fails.
inline QByteArray sortieDe(const QString &programme, const QStringList &arguments, const QString &display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programme, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// A private X server with openbox on a free display (or on the one VELMORA_BANC_ECRAN names,
// ":19", where displays are handed out), ended with this object.
class Ecran {
public:
    // False, at once, without the programs that start the screen, find its windows and capture
    // them (Xvfb, openbox, xprop, xdotool, xwd).
    bool demarrer()
    {
        for (const char *outil : {"Xvfb", "openbox", "xprop", "xdotool", "xwd"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(outil)).isEmpty())
                return false;
        int tube[2];
        if (pipe(tube) != 0)
            return false;
        QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")};
        const QString impose = qEnvironmentVariable("VELMORA_BANC_ECRAN");
        if (!impose.isEmpty())
            arguments.prepend(impose);
        const bool ok = m_x.demarrer(QStringLiteral("Xvfb"), arguments, {}, false, tube[1]);
        close(tube[1]);
        if (!ok) {
            close(tube[0]);
            return false;
        }
        QByteArray numero;
        char c;
        pollfd p{tube[0], POLLIN, 0};
        while (poll(&p, 1, 30000) > 0 && read(tube[0], &c, 1) == 1 && c != '\n')
            numero += c;
        close(tube[0]);
        if (numero.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(numero);
        if (!m_wm.demarrer(QStringLiteral("openbox"), {}, {QStringLiteral("DISPLAY=") + m_display}))
            return false;
        // openbox manages the screen once it has named its check window on the root window.
        for (int i = 0; i < 3000; ++i) {
            if (sortieDe(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                         m_display)
                    .contains("window id"))
                return true;
            usleep(10000);
        }
        return false;
    }
    QString display() const { return m_display; }
    QString variable() const { return QStringLiteral("DISPLAY=") + m_display; }

private:
    Processus m_x;   // declared first: ended last
    Processus m_wm;
    QString m_display;
};

// The first visible window whose name matches the pattern (xdotool's), or 0.
inline unsigned long chercherFenetre(const QString &display, const QString &nom)
{
    const QByteArray s = sortieDe(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), nom},
                                  display);
    const QList<QByteArray> lignes = s.trimmed().split('\n');
    return lignes.isEmpty() ? 0 : lignes.first().trimmed().toULong();
}

// The window's picture as the X server holds it (xwd), or a null image.
inline QImage capturer(const QString &display, unsigned long fenetre)
{
    const QByteArray d = sortieDe(QStringLiteral("xwd"),
                                  {QStringLiteral("-silent"), QStringLiteral("-id"), QString::number(fenetre)}, display);
    if (d.size() < 100)
        return {};
    const auto mot = [&](int i) {
        const auto *o = reinterpret_cast<const unsigned char *>(d.constData()) + 4 * i;
        return quint32(o[0]) << 24 | quint32(o[1]) << 16 | quint32(o[2]) << 8 | quint32(o[3]);
    };
    const quint32 entete = mot(0), format = mot(2), largeur = mot(4), hauteur = mot(5), ordre = mot(7),
                  bitsParPixel = mot(11), parLigne = mot(12), couleurs = mot(19);
    // A 24-bit screen: ZPixmap, 32 bits a pixel.
    if (format != 2 || bitsParPixel != 32 || largeur == 0 || hauteur == 0 || largeur > 8192 || hauteur > 8192)
        return {};
    const qint64 debut = qint64(entete) + qint64(couleurs) * 12;
    if (debut + qint64(parLigne) * hauteur > d.size() || parLigne < largeur * 4)
        return {};
    QImage image(int(largeur), int(hauteur), QImage::Format_RGB32);
    for (quint32 y = 0; y < hauteur; ++y) {
        const auto *src = reinterpret_cast<const unsigned char *>(d.constData()) + debut + qint64(y) * parLigne;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < largeur; ++x) {
            const unsigned char *p = src + 4 * x;
            // LSBFirst (0): blue, green, red, pad; MSBFirst: pad, red, green, blue.
            dst[x] = ordre == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]);
        }
    }
    return image;
}

// The dark pixels (text) in the middle of a window (from 30 % to 70 % of its width, 35 % to 85 % of
// its height): where both programs show the first page's body at their first size. Bars, rulers
// and the pages' background stay outside it or hold no dark pixels.
inline int pixelsDeTexte(const QImage &image)
{
    if (image.isNull())
        return 0;
    int n = 0;
    const int x0 = image.width() * 30 / 100, x1 = image.width() * 70 / 100;
    const int y0 = image.height() * 35 / 100, y1 = image.height() * 85 / 100;
    for (int y = y0; y < y1; ++y) {
        const auto *ligne = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x)
            if (std::max({qRed(ligne[x]), qGreen(ligne[x]), qBlue(ligne[x])}) < 100)
                ++n;
    }
    return n;
}

// Enough dark pixels for some lines of text.
constexpr int SeuilTexte = 400;

// Polls the window named `nom` (xdotool's pattern) on the display until its page area shows
// text: the time from t's start of the capture that first showed it, or -1 when the program
// ended, when no such window appeared within fenetreMs, or when it showed no text within
// texteMs. `vue`, when given, receives that capture.
inline double attendreTexte(const QString &display, Processus &p, const QElapsedTimer &t, const QString &nom,
                            int fenetreMs = 60000, int texteMs = 180000, QImage *vue = nullptr,
                            int *captures = nullptr)
{
    unsigned long w = 0;
    while (p.enCours() && t.elapsed() < (w ? texteMs : fenetreMs)) {
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!w)
            w = chercherFenetre(display, nom);
        if (w) {
            const QImage image = capturer(display, w);
            if (captures)
                ++*captures;
            if (pixelsDeTexte(image) >= SeuilTexte) {
                if (vue)
                    *vue = image;
                return ms;
            }
        }
        usleep(5000);
    }
    return -1;
}

// Whether this LibreOffice (its "soffice", or a link to it) can show windows on an X server: its
// windowed build carries the X11 plug-in that SAL_USE_VCLPLUGIN=gen asks for; the headless build
// (libreoffice-writer-nogui, which the tests use) has none, and started on a file it shows nothing.
inline bool libreOfficeAvecFenetres(const QString &soffice)
{
    const QString programme = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath();
    return !soffice.isEmpty() && QFileInfo::exists(programme + QStringLiteral("/libvclplug_genlo.so"));
}

// What a benchmark says when LibreOffice cannot show its window here.
inline constexpr const char *SansFenetresLibreOffice =
    "unavailable (this LibreOffice is its headless build and shows no window: scripts/bench installs "
    "libreoffice-writer)";

// Brings the window to the front with the keyboard's focus, then sends it the keys
// ("ctrl+s", …) or the text typed.
inline bool touches(const QString &display, unsigned long fenetre, const QStringList &touches)
{
    QStringList args{QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(fenetre),
                     QStringLiteral("key"), QStringLiteral("--clearmodifiers")};
    args += touches;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Brings the window to the front with the keyboard's focus, then types the text, one key press
// every delaiMs milliseconds.
inline bool taper(const QString &display, unsigned long fenetre, const QString &texte, int delaiMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(fenetre),
                                        QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                                        QString::number(delaiMs), texte});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace Fenetres
