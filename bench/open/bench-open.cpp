// bench-open: opening a long document in the app, from the start of the process to the first
// page drawn and editable, beside LibreOffice's headless conversion of the same file to PDF.
//
// The book is generated (bench/common/DocumentGenere.h, 33 chapters, about 400 pages: headings,
// bulleted and numbered lists, a table and a picture a chapter, footnotes). Each run of our side
// is a fresh process: this program started again with `--ouvrir FILE`, which starts the app as
// its executable does (VelmoraApp; settings, data and recovery copies in a temporary folder;
// offscreen) and opens the file. It writes one line when the window's pages have been painted
// with the caret placed in the first column (the first page drawn and editable), one when every
// page is laid out, and then its page count and peak resident size. The times are taken here,
// from the moment the process is started to each line's arrival. LibreOffice converts the file
// with `soffice --headless --convert-to pdf` on a private profile warmed by one untimed
// conversion. One unmeasured run of each side, then the sides in turn; medians.
//
// - first_page_ms, all_pages_ms: our side; soffice_pdf_ms: LibreOffice's.
// - ratio_first_page_libreoffice = first_page_ms / soffice_pdf_ms. Goal: <= 0.15.
// - mb_per_page_open_ours: our process's peak resident size over its page count (the largest
//   peak over the runs); mb_per_page_libreoffice: the same for LibreOffice's conversion
//   (goal: ours <= LibreOffice's).
// Prints "name: value" lines.
#include "app/editor/Editeur.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "bench/common/Programme.h"
#include "platform/layout/LayoutManager.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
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

// ---- the child: the app opening the file ------------------------------------------------------

// Notices the first paint of a document window's pages once they are set up (the caret in the
// first column), and says so once that paint is over.
class Guetteur : public QObject {
public:
    VueDocument *fenetre = nullptr;
    bool dessinee = false;
    bool dite = false;

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (dessinee || evenement->type() != QEvent::Paint)
            return false;
        auto *w = qobject_cast<QWidget *>(objet);
        VueDocument *v = w ? VueDocument::de(w) : nullptr;
        if (!v || !v->pages() || !v->pages()->miseEnPlaceFaite() || !v->pages()->isAncestorOf(w))
            return false;
        dessinee = true;
        fenetre = v;
        QTimer::singleShot(0, this, [this] {
            std::printf("premiere_page\n");
            std::fflush(stdout);
            dite = true;
        });
        return false;
    }
};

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
    Guetteur guetteur;
    app.installEventFilter(&guetteur);
    velmora.lancer({fichier});

    // Every page laid out: the layout complete and no reflow left to run.
    QTimer attente;
    QObject::connect(&attente, &QTimer::timeout, [&] {
        if (!guetteur.dite || !guetteur.fenetre->editeur())
            return;
        Paginateur *p = guetteur.fenetre->editeur()->paginateur();
        if (!p->layoutManager().layoutIsComplete() || p->reflowPrevu())
            return;
        attente.stop();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("toutes_pages\n");
        std::printf("pages %d\n", int(guetteur.fenetre->editeur()->feuilles()->pages().size()));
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

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--ouvrir")
        return ouvrir(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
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
    const QString profil = QUrl::fromLocalFile(d + QStringLiteral("/profil/")).toString();
    const QStringList argsLo = {QStringLiteral("-env:UserInstallation=") + profil, QStringLiteral("--headless"),
                                QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                d + QStringLiteral("/libreoffice"), livre};

    // One unmeasured run of each side (LibreOffice makes its profile then).
    const Ouverture essai = mesurerOuverture(nous, livre);
    if (!essai.ok) {
        std::fprintf(stderr, "bench-open: the app did not open the book\n");
        return 1;
    }
    const bool libreOffice = !soffice.isEmpty() && Programme::executer(soffice, argsLo).ok;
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
    std::printf("first_page_ms: %.1f\n", premiere);
    std::printf("all_pages_ms: %.1f\n", Mesure::mediane(toutes));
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
            std::printf("ratio_first_page_libreoffice: %.3f\n", premiere / l);
    }
    return 0;
}
