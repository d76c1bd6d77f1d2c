// bench-pdf: `pdf-export` of the generated 300-page .docx beside
// `soffice --headless --convert-to pdf` of the same file. LibreOffice runs on a private profile
// in a temporary folder, made by one untimed conversion first, so that both sides are timed
// warm. The two sides alternate, run after run; times are medians. peak_rss_mb is the largest
// resident size of our pdf-export process over its runs (the child's own maximum, from wait4).
// Prints "name: value" lines; the goal is ratio_pdf_libreoffice <= 0.1.
#include "bench/common/DocumentGenere.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int Runs = 5;

double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Execution {
    bool ok = false;
    double ms = 0;
    double maxRssMb = 0;  // the child's own peak resident size
};

// Runs a program to its end with its output thrown away; the wall time and the child's peak
// resident size come from its own wait4.
Execution executer(const QString &programme, const QStringList &arguments)
{
    std::vector<QByteArray> octets;
    octets.push_back(QFile::encodeName(programme));
    for (const QString &a : arguments)
        octets.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : octets)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Execution e;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int erreur = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0)
        return e;
    int statut = 0;
    rusage usage{};
    if (wait4(pid, &statut, 0, &usage) != pid)
        return e;
    e.ms = t.nsecsElapsed() / 1e6;
    e.maxRssMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    e.ok = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    return e;
}

// The page count of a PDF through pdfinfo; 0 when unknown.
int pagesPdf(const QString &fichier)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        return 0;
    QProcess p;
    p.start(pdfinfo, {fichier});
    if (!p.waitForFinished(60000))
        return 0;
    for (const QByteArray &ligne : p.readAllStandardOutput().split('\n'))
        if (ligne.startsWith("Pages:"))
            return ligne.mid(6).trimmed().toInt();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    const QString d = dossier.path();
    const QString docx = d + QStringLiteral("/long.docx");
    if (!DocumentGenere::ecrireFichier(docx))
        return 1;
    std::printf("file_bytes: %lld\n", static_cast<long long>(QFile(docx).size()));

    const QString exportPdf = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf-export");
    const QString notrePdf = d + QStringLiteral("/nous.pdf");
    const Execution premier = executer(exportPdf, {docx, notrePdf});
    if (!premier.ok) {
        std::fprintf(stderr, "bench-pdf: pdf-export missing or failing\n");
        return 1;
    }
    std::printf("pdf_export_cold_ms: %.1f\n", premier.ms);
    std::printf("pages_ours: %d\n", pagesPdf(notrePdf));

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString profil = QUrl::fromLocalFile(d + QStringLiteral("/profil/")).toString();
    const QString sortieLo = d + QStringLiteral("/libreoffice");
    const QStringList argsLo = {QStringLiteral("-env:UserInstallation=") + profil, QStringLiteral("--headless"),
                                QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                sortieLo, docx};
    // The first conversion makes the profile; it is not timed.
    const bool libreOffice = !soffice.isEmpty() && executer(soffice, argsLo).ok;
    if (libreOffice)
        std::printf("pages_libreoffice: %d\n", pagesPdf(sortieLo + QStringLiteral("/long.pdf")));
    else
        std::printf("soffice_ms: unavailable\n");

    std::vector<double> nous, eux;
    double pic = premier.maxRssMb;
    for (int i = 0; i < Runs; ++i) {
        const Execution e = executer(exportPdf, {docx, notrePdf});
        if (!e.ok) {
            std::fprintf(stderr, "bench-pdf: pdf-export failed\n");
            return 1;
        }
        nous.push_back(e.ms);
        pic = std::max(pic, e.maxRssMb);
        if (libreOffice) {
            const Execution l = executer(soffice, argsLo);
            if (!l.ok) {
                std::fprintf(stderr, "bench-pdf: soffice failed\n");
                return 1;
            }
            eux.push_back(l.ms);
        }
    }
    const double n = mediane(nous);
    std::printf("pdf_export_ms: %.1f\n", n);
    std::printf("peak_rss_mb: %.1f\n", pic);
    if (!libreOffice)
        return 0;
    const double l = mediane(eux);
    std::printf("soffice_pdf_ms: %.1f\n", l);
    if (l > 0)
        std::printf("ratio_pdf_libreoffice: %.3f\n", n / l);
    return 0;
}
