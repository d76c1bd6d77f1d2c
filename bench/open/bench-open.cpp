// bench-open: opening a long document, from the program's launch to its first page shown,
// beside LibreOffice.
//
// The book is generated (bench/common/DocumentGenere.h, 33 chapters, about 400 pages: headings,
// bulleted and numbered lists, a table and a picture a chapter, footnotes).
//
// In windows, on a private X server with openbox (bench/common/Fenetres.h): `velmora FILE`
// started with VELMORA_SIGNALER_PREMIERE_PAGE set, timed to the line it writes once its window
// has painted the first page (then checked on a capture of the window), and `soffice FILE` on a
// private warm profile, timed to the first capture of its window whose page area holds text.
// One unmeasured run each, then in turn; medians.
// - first_page_window_ms, first_page_window_libreoffice_ms;
//   ratio_first_page_window_libreoffice = ours / LibreOffice's. Goal: <= 0.15.
//
// Offscreen: each run a fresh process (this program started again with `--ouvrir FILE`, which
// starts the app as its executable does, offscreen, and opens the file), timed to the first page
// painted with the caret in its first column and to every page laid out; LibreOffice converts
// the file to PDF headless on a private warm profile.
// - first_page_offscreen_ms, all_pages_offscreen_ms; soffice_pdf_ms;
//   ratio_first_page_offscreen_pdf_libreoffice (no goal: a first page against a whole export).
// - mb_per_page_open_ours: our process's peak resident size over its page count;
//   mb_per_page_libreoffice: the same for LibreOffice's conversion (goal: ours <= LibreOffice's).
//
// Options: --fenetres-seules (windows only), --hors-ecran-seul (offscreen only), --captures DIR
// (each side's capture that showed text), --par-captures (ours seen by captures alone, as
// LibreOffice is), --velmora PATH (another build of the app, seen by captures), --sans-libreoffice.
// Prints "name: value" lines, and the machine's load as it starts and ends.
#include "app/editor/Editeur.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/shell/GuetPremierePage.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Fenetres.h"
#include "bench/common/Mesure.h"
#include "bench/common/ProfilLibreOffice.h"
#include "bench/common/Programme.h"
#include "platform/layout/LayoutManager.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int Chapitres = 33;

// ---- the child: the app opening the file offscreen -------------------------------------------

int ouvrir(int argc, char **argv, const QString &fichier)
{
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    Mesure::isolerApp(QDir(dossier.path()));
    QApplication app(argc, argv);
    VelmoraApp::initialiser();
    UserDefaults defaults(dossier.filePath(QStringLiteral("reglages.json")));
    VelmoraApp velmora(VelmoraApp::Options{dossier.filePath(QStringLiteral("secours")), {}, &defaults});
    GuetPremierePage guetteur([](VueDocument &) {
        std::printf("premiere_page\n");
        std::fflush(stdout);
    });
    app.installEventFilter(&guetteur);
    velmora.lancer({fichier});

    // Every page laid out: the layout complete and no reflow left to run.
    QTimer attente;
    QObject::connect(&attente, &QTimer::timeout, [&] {
        if (!guetteur.signale() || !guetteur.fenetre() || !guetteur.fenetre()->editeur())
            return;
        Paginateur *p = guetteur.fenetre()->editeur()->paginateur();
        if (!p->layoutManager().layoutIsComplete() || p->reflowPrevu())
            return;
        attente.stop();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("toutes_pages\n");
        std::printf("pages %d\n", int(guetteur.fenetre()->editeur()->feuilles()->pages().size()));
        std::printf("pic_kb %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        // Nothing to save: the process ends here.
        _exit(0);
    });
    attente.start(2);
    QTimer::singleShot(120000, [] { _exit(2); });
    return app.exec();
}

// ---- the parent -------------------------------------------------------------------------------

struct Ouverture {
    bool ok = false;
    double premiere = 0;  // ms from the start to the first page drawn and editable
    double toutes = 0;    // ms to every page laid out
    int pages = 0;
    double picMb = 0;
};

Ouverture mesurerOuverture(const QString &programme, const QString &fichier)
{
    Ouverture o;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(programme, {QStringLiteral("--ouvrir"), fichier});
    QByteArray recu;
    bool premiere = false, toutes = false;
    while (p.waitForReadyRead(300000) || p.bytesAvailable() > 0) {
        recu += p.readAll();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!premiere && recu.contains("premiere_page\n")) {
            premiere = true;
            o.premiere = ms;
        }
        if (!toutes && recu.contains("toutes_pages\n")) {
            toutes = true;
            o.toutes = ms;
        }
        if (toutes && recu.contains("pic_kb "))
            break;
    }
    p.waitForFinished(60000);
    recu += p.readAll();
    for (const QByteArray &ligne : recu.split('\n')) {
        if (ligne.startsWith("pages "))
            o.pages = ligne.mid(6).toInt();
        else if (ligne.startsWith("pic_kb "))
            o.picMb = ligne.mid(7).toDouble() / 1024.0;
    }
    o.ok = premiere && toutes && o.pages > 0 && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return o;
}

// ---- both programs in real windows ------------------------------------------------------------

struct EnFenetre {
    Fenetres::Ecran &ecran;
    QString velmora;
    QString soffice;
    QString profilLo;   // LibreOffice's private profile (its -env:UserInstallation argument)
    QString reglages;   // our settings, data and caches
    QString livre;
    QString dossierCaptures;  // where to leave each side's capture showing text (empty: nowhere)
    bool parCaptures = false; // ours seen by captures alone, as LibreOffice is (no line awaited)
    int tour = 0;

    // The time of the first capture of the window named `nom` whose page area shows text, or -1.
    double attendreTexte(Fenetres::Processus &p, const QElapsedTimer &t, const QString &nom, const QString &cote,
                         int *captures = nullptr)
    {
        QImage vue;
        const double ms = Fenetres::attendreTexte(ecran.display(), p, t, nom, 60000, 180000, &vue, captures);
        if (ms >= 0 && !dossierCaptures.isEmpty())
            vue.save(QStringLiteral("%1/%2-%3.png").arg(dossierCaptures, cote).arg(tour));
        return ms;
    }

    // `velmora FILE` started until its window has painted its first page.
    double nous()
    {
        Fenetres::Processus p;
        QStringList variables{ecran.variable(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
                              QStringLiteral("VELMORA_SIGNALER_PREMIERE_PAGE=1")};
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            variables << QStringLiteral("%1=%2/%1").arg(QString::fromLatin1(v), reglages);
        QElapsedTimer t;
        t.start();
        if (!p.demarrer(velmora, {livre}, variables, true))
            return -1;
        if (parCaptures)
            return attendreTexte(p, t, QStringLiteral("livre"), QStringLiteral("velmora"));
        if (!p.attendreLigne("premiere_page", 180000))
            return -1;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // What the line says is on the screen: the page area holds text (should it not yet, the
        // capture that first shows it is the time).
        int captures = 0;
        const double vu = attendreTexte(p, t, QStringLiteral("livre"), QStringLiteral("velmora"), &captures);
        if (vu < 0)
            return -1;
        return captures <= 1 ? ms : vu;
    }

    // LibreOffice started on the file until its window shows text on the first page.
    double libreOffice()
    {
        Fenetres::Processus p;
        QElapsedTimer t;
        t.start();
        if (!p.demarrer(soffice,
                        {QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), profilLo, livre},
                        {ecran.variable(), QStringLiteral("SAL_USE_VCLPLUGIN=gen")}))
            return -1;
        return attendreTexte(p, t, QStringLiteral("livre"), QStringLiteral("libreoffice"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--ouvrir")
        return ouvrir(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool horsEcran = !args.contains(QStringLiteral("--fenetres-seules"));
    const bool fenetres = !args.contains(QStringLiteral("--hors-ecran-seul"));
    const qsizetype iCaptures = args.indexOf(QStringLiteral("--captures"));
    // Another build of the app (to compare two builds), seen by captures alone when it is.
    const qsizetype iVelmora = args.indexOf(QStringLiteral("--velmora"));
    Mesure::imprimerCharge("start");
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    const QString d = dossier.path();
    const QString livre = d + QStringLiteral("/livre.docx");
    if (!DocumentGenere::ecrireFichier(livre, Chapitres))
        return 1;
    std::printf("file_bytes: %lld\n", static_cast<long long>(QFile(livre).size()));

    const QString nous = QCoreApplication::applicationFilePath();
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));

    if (fenetres) {
        Fenetres::Ecran ecran;
        const QString velmora = iVelmora > 0 && iVelmora + 1 < args.size()
                                    ? args.at(iVelmora + 1)
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
        if (!QFileInfo(velmora).isExecutable() || !ecran.demarrer()) {
            std::printf("first_page_window_ms: unavailable (no velmora beside the bench, or no Xvfb, openbox, xprop, xdotool or xwd)\n");
        } else {
            EnFenetre f{ecran, velmora, soffice, QString(), d + QStringLiteral("/reglages"),
                        livre, iCaptures > 0 && iCaptures + 1 < args.size() ? args.at(iCaptures + 1) : QString()};
            f.parCaptures = iVelmora > 0 || args.contains(QStringLiteral("--par-captures"));
            const bool sansLo = soffice.isEmpty() || args.contains(QStringLiteral("--sans-libreoffice"));
            const bool fenetresLo = !sansLo && Fenetres::libreOfficeAvecFenetres(soffice);
            if (!sansLo && !fenetresLo)
                std::fprintf(stderr, "bench-open: LibreOffice cannot show its window here; its side is left out\n");
            if (fenetresLo)
                f.profilLo = ProfilLibreOffice::fenetre(d + QStringLiteral("/profil-fenetre"), soffice);
            const bool lo = !f.profilLo.isEmpty();
            std::vector<std::function<double()>> cotes{[&] { return f.nous(); }};
            if (lo)
                cotes.push_back([&] {
                    const double ms = f.libreOffice();
                    ++f.tour;
                    return ms;
                });
            const std::vector<double> m = Mesure::medianesAlternees(cotes, Runs);
            if (m[0] < 0) {
                std::fprintf(stderr, "bench-open: the app did not show the book in its window\n");
                return 1;
            }
            std::printf("first_page_window_ms: %.1f\n", m[0]);
            if (!sansLo && !fenetresLo) {
                std::printf("first_page_window_libreoffice_ms: %s\n", Fenetres::SansFenetresLibreOffice);
            } else if (!lo || m.size() < 2 || m[1] <= 0) {
                std::printf("first_page_window_libreoffice_ms: unavailable (no window of LibreOffice showed the book)\n");
            } else {
                std::printf("first_page_window_libreoffice_ms: %.1f\n", m[1]);
                std::printf("ratio_first_page_window_libreoffice: %.3f\n", m[0] / m[1]);
            }
        }
        Mesure::imprimerCharge("after_windows");
    }
    if (!horsEcran)
        return 0;

    const QString profil = soffice.isEmpty() ? QString() : ProfilLibreOffice::sansFenetre(d + QStringLiteral("/profil"), soffice);
    const QStringList argsLo = {profil, QStringLiteral("--headless"),
                                QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                d + QStringLiteral("/libreoffice"), livre};

    // One unmeasured run of each side (LibreOffice makes its profile then).
    const Ouverture essai = mesurerOuverture(nous, livre);
    if (!essai.ok) {
        std::fprintf(stderr, "bench-open: the app did not open the book\n");
        return 1;
    }
    const bool libreOffice = !profil.isEmpty() && !args.contains(QStringLiteral("--sans-libreoffice"))
                             && Programme::executer(soffice, argsLo).ok;
    if (!libreOffice)
        std::printf("soffice_pdf_ms: unavailable\n");

    std::vector<double> premieres, toutes, lo;
    double picNous = essai.picMb, picEux = 0;
    int pages = essai.pages;
    for (int i = 0; i < Runs; ++i) {
        const Ouverture o = mesurerOuverture(nous, livre);
        if (!o.ok) {
            std::fprintf(stderr, "bench-open: the app did not open the book\n");
            return 1;
        }
        premieres.push_back(o.premiere);
        toutes.push_back(o.toutes);
        picNous = std::max(picNous, o.picMb);
        pages = o.pages;
        if (libreOffice) {
            const Programme::Execution e = Programme::executer(soffice, argsLo);
            if (!e.ok) {
                std::fprintf(stderr, "bench-open: soffice failed\n");
                return 1;
            }
            lo.push_back(e.ms);
            picEux = std::max(picEux, e.maxRssMb);
        }
    }
    const double premiere = Mesure::mediane(premieres);
    std::printf("pages_ours: %d\n", pages);
    std::printf("first_page_offscreen_ms: %.1f\n", premiere);
    std::printf("all_pages_offscreen_ms: %.1f\n", Mesure::mediane(toutes));
    std::printf("peak_rss_mb_open_ours: %.1f\n", picNous);
    std::printf("mb_per_page_open_ours: %.4f\n", picNous / std::max(1, pages));
    if (libreOffice) {
        const double l = Mesure::mediane(lo);
        const int pagesEux = Programme::pagesPdf(d + QStringLiteral("/libreoffice/livre.pdf"));
        std::printf("pages_libreoffice: %d\n", pagesEux);
        std::printf("soffice_pdf_ms: %.1f\n", l);
        std::printf("peak_rss_mb_libreoffice: %.1f\n", picEux);
        if (pagesEux > 0)
            std::printf("mb_per_page_libreoffice: %.4f\n", picEux / pagesEux);
        if (l > 0)
            std::printf("ratio_first_page_offscreen_pdf_libreoffice: %.3f\n", premiere / l);
    }
    Mesure::imprimerCharge("end");
    return 0;
}
