// bench-fenetre: typing in the document window as a person does, painting included, at the start,
// the middle and the end of a long document, beside LibreOffice in its window, then against a
// one-page document offscreen.
//
// In real windows, on a private X server with openbox (bench/common/Fenetres.h): `velmora FILE`
// and LibreOffice's windowed build (`soffice FILE`, a private profile set up as a returning
// user's) each open their own copy of a generated 400-page document (33 chapters of
// bench/common/DocumentGenere.h) and are left until every page is laid out (their processes
// quiet). Then, in turn, each program gets the caret put at a place by keys (start: Ctrl+Home;
// middle: Ctrl+F "Chapitre 17", Enter, Escape, two lines down, End; end: Ctrl+End) and 48
// characters of a French sentence typed by xdotool, one every 100 ms; the figure is the processor
// time of the program's whole process group from the first key until it has gone quiet again (the
// spelling and the layout that typing leaves for later included), divided by the characters; the
// characters are taken back (BackSpace) outside the timing. One warm-up block at each place, then
// 8 each, in turns, medians:
// - typing_cpu_ms_per_char_window_<start|middle|end>, typing_cpu_ms_per_char_window_libreoffice_<…>,
//   ratio_typing_cpu_window_libreoffice_<…> = ours / LibreOffice's.
// `--fenetres-seules` runs this part alone, `--hors-ecran-seul` the offscreen part alone.
//
// Offscreen (this program started again with --hors-ecran-seul): the app is started as the executable starts it (VelmoraApp, its settings and recovery folder
// in a temporary folder, under the offscreen platform) and opens two generated documents of
// the same making (bench/common/DocumentGenere.h): a one-page one and one of 33 chapters
// (about 400 pages). Both windows are given the same size and no settings column, and the typing
// starts once every page is laid out. A block of 48 characters of a French sentence is typed as
// key presses, each key press followed by the event loop's turn (the reflow, the editor's
// follow-up, the repaint of what changed), then the event loop runs 400 ms more for what the
// keystrokes left for later (the spelling pass). The processor time of the whole process over
// the block, divided by the characters, is the block's figure; the characters are taken back
// (Backspace) outside the timing. The places typed at, the caret put there as a person does it
// before each block (outside the timing):
// - short: a click in the middle of the one-page document's column;
// - start: a click in the middle of the long document's first page's column;
// - middle: the view scrolled to the long document's middle page, a click in the middle of its
//   column;
// - end: Ctrl+End in the long document (the view follows the caret to the last page).
// One warm-up block at each place, then 8 each, in turns (short, start, middle, end, …); medians.
//
// - typing_cpu_ms_per_char_short, typing_cpu_ms_per_char_<start|middle|end>;
//   ratio_typing_cpu_<start|middle|end>_short = that place / short. Goal: <= 1.3 at each.
//   typing_cpu_ms_per_char_long and ratio_typing_cpu_long_short are the start's figures under
//   their earlier names.
// - open_mb_per_page: the growth of the resident size when the long document opens after the
//   short one, per page added (what an open document costs a page).
// Prints "name: value" lines. `--only short|start|middle|end` (`long` is `start`) types at that
// place alone (for a profiler; no ratio then). Under callgrind with --instr-atstart=no, only the
// timed typing is counted.
#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Fenetres.h"
#include "bench/common/Mesure.h"
#include "bench/common/PlaceSurPage.h"
#include "bench/common/ProfilLibreOffice.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

constexpr int Blocs = 8;
constexpr int Attente = 400;  // ms of event loop after a block (what the keystrokes left for later)
const QString Phrase = QStringLiteral("le texte suit son cours sans fin jusqu'au bout ");

// Processor time of the process (every thread), in milliseconds.
double processeurMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The visible document window whose pages number more (or fewer) than a limit; null when none.
VueDocument *fenetre(bool longue)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *f = qobject_cast<VueDocument *>(w);
        if (!f || !f->isVisible() || !f->editeur() || !f->pages() || !f->pages()->miseEnPlaceFaite())
            continue;
        const int pages = int(f->editeur()->feuilles()->pages().size());
        if (longue ? pages > 10 : pages <= 10)
            return f;
    }
    return nullptr;
}

// One place typed at: a window and how the caret goes there.
enum class Acces { Clic, FinDocument };

struct Place {
    const char *nom = "";
    VueDocument *vue = nullptr;
    Acces acces = Acces::Clic;
    int page = 0;    // the sheet clicked on (Clic)
    int index = -1;  // the character clicked at (Clic), found once every page is laid out
    std::vector<double> parCaractere;
};

// The caret put at the place as a person does it, the window in front and what is typed on
// screen: the view scrolled to the sheet, a click at the character; or Ctrl+End.
bool preparer(Place &p)
{
    p.vue->activateWindow();
    (void)QTest::qWaitForWindowActive(p.vue, 10000);
    PageScrollView *d = p.vue->pages()->defilement();
    d->setFocus();
    Editeur *e = p.vue->editeur();
    if (p.acces == Acces::FinDocument) {
        QTest::keyClick(d, Qt::Key_End, Qt::ControlModifier);
    } else {
        ZoneTexte *z = e->feuilles()->zoneDuCaractere(p.index);
        if (!z)
            return false;
        const QPointF scene = z->mapToScene(z->caretRect(p.index).center());
        d->centerOn(scene);
        QTest::qWait(Attente);  // the sheets scrolled into view are drawn
        QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->mapFromScene(scene));
    }
    QTest::qWait(Attente);
    const int longueur = e->manuscrit()->texte().length();
    ZoneTexte *z = e->feuilles()->zoneDuCaractere(std::min(p.index, longueur));
    const int curseur = z ? z->selectedRange().location : -1;
    if (p.acces == Acces::FinDocument)
        return curseur == longueur;
    // A click lands on the nearest caret position: the sheet clicked on is what counts.
    return curseur >= 0 && e->paginateur()->conteneurAffichant(curseur) == e->paginateur()->conteneurAffichant(p.index)
           && d->visibleSceneRect().intersects(z->mapToScene(z->caretRect(curseur)).boundingRect());
}

void taper(QWidget *cible, QChar c)
{
    QTest::keyClick(cible, c.toLatin1());
    QCoreApplication::processEvents();
}

// One block: the processor time per character typed (-1: the caret or the keys went astray).
double bloc(Place &p)
{
    if (!preparer(p))
        return -1;
    QWidget *cible = p.vue->pages()->defilement();
    const AttributedString &texte = p.vue->editeur()->manuscrit()->texte();
    const int longueur = texte.length();
    const double avant = processeurMs();
    CALLGRIND_START_INSTRUMENTATION;
    for (QChar c : Phrase)
        taper(cible, c);
    QTest::qWait(Attente);
    CALLGRIND_STOP_INSTRUMENTATION;
    const double ms = (processeurMs() - avant) / Phrase.size();
    if (texte.length() != longueur + Phrase.size())
        return -1;
    for (int i = 0; i < Phrase.size(); ++i) {
        QTest::keyClick(cible, Qt::Key_Backspace);
        QCoreApplication::processEvents();
    }
    QTest::qWait(Attente);
    return ms;
}


// ---- in real windows, beside LibreOffice's --------------------------------------------------------

// The processor time a program's group has used so far, in milliseconds.
double processeurGroupeMs(pid_t groupe)
{
    return double(Fenetres::tempsGroupe(groupe)) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A program showing the long document in its window on the private screen.
struct Programme {
    Programme(const char *n, const QString &t) : nom(n), titre(t) {}
    const char *nom;        // in the figures' names: "" (ours) or "libreoffice_"
    QString titre;          // its window's name holds this (the file's name)
    Fenetres::Processus processus;
    unsigned long fenetre = 0;
    std::vector<double> parCaractere[3];
};

// The caret put at a place of the long document as a person does it, by keys: the start
// (Ctrl+Home), the middle (the middle chapter's heading found with Ctrl+F, then two lines down
// to the end of the line: the first line of its first paragraph), the end (Ctrl+End).
bool allerA(const QString &display, Programme &p, int place)
{
    if (place == 0)
        return Fenetres::touches(display, p.fenetre, {QStringLiteral("ctrl+Home")});
    if (place == 2)
        return Fenetres::touches(display, p.fenetre, {QStringLiteral("ctrl+End")});
    if (!Fenetres::touches(display, p.fenetre, {QStringLiteral("ctrl+Home"), QStringLiteral("ctrl+f")}))
        return false;
    usleep(500000);  // the find bar is open and has the focus
    if (!Fenetres::taper(display, p.fenetre, QStringLiteral("Chapitre 17"), 20))
        return false;
    if (!Fenetres::touches(display, p.fenetre, {QStringLiteral("Return")}))
        return false;
    usleep(500000);
    return Fenetres::touches(display, p.fenetre,
                             {QStringLiteral("Escape"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("End")});
}

// One block typed at the place: the group's processor time per character, from the first key
// to the program gone quiet after the last; the characters taken back afterwards. -1 on failure.
double blocEnFenetre(const QString &display, Programme &p, int place)
{
    if (!allerA(display, p, place) || !Fenetres::attendreRepos(p.processus.pid()))
        return -1;
    const double avant = processeurGroupeMs(p.processus.pid());
    if (!Fenetres::taper(display, p.fenetre, Phrase, 100) || !Fenetres::attendreRepos(p.processus.pid()))
        return -1;
    const double ms = (processeurGroupeMs(p.processus.pid()) - avant) / Phrase.size();
    QStringList retours;
    for (int i = 0; i < Phrase.size(); ++i)
        retours << QStringLiteral("BackSpace");
    if (!Fenetres::touches(display, p.fenetre, retours) || !Fenetres::attendreRepos(p.processus.pid()))
        return -1;
    return ms;
}

// Both programs open the same 400-page document (each its own copy) in windows of a private X
// server; the blocks take turns (ours at the start, LibreOffice at the start, ours in the middle, …)
// after one warm-up block each, Blocs each, medians.
int enFenetres()
{
    Mesure::imprimerCharge("start");
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    const QString d = dossier.path();
    const QString velmora = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    Fenetres::Ecran ecran;
    if (!QFileInfo(velmora).isExecutable() || !ecran.demarrer()) {
        std::printf("typing_cpu_ms_per_char_window_start: unavailable (no velmora beside the bench, or no Xvfb, openbox, "
                    "xprop, xdotool or xwd)\n");
        return 0;
    }
    const bool lo = !soffice.isEmpty() && Fenetres::libreOfficeAvecFenetres(soffice);
    const QString profilLo = lo ? ProfilLibreOffice::fenetre(d + QStringLiteral("/profil-fenetre"), soffice) : QString();
    const QString nous = d + QStringLiteral("/long-velmora.docx");
    const QString eux = d + QStringLiteral("/long-libreoffice.docx");
    if (!DocumentGenere::ecrireFichier(nous, 33) || !QFile::copy(nous, eux))
        return 1;

    std::vector<std::unique_ptr<Programme>> programmes;
    programmes.push_back(std::make_unique<Programme>("", QStringLiteral("long-velmora")));
    QStringList variables{ecran.variable(), QStringLiteral("QT_QPA_PLATFORM=xcb")};
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        variables << QStringLiteral("%1=%2/reglages/%1").arg(QString::fromLatin1(v), d);
    if (!programmes[0]->processus.demarrer(velmora, {nous}, variables)) {
        std::fprintf(stderr, "bench-fenetre: velmora did not start\n");
        return 1;
    }
    if (!profilLo.isEmpty()) {
        programmes.push_back(std::make_unique<Programme>("libreoffice_", QStringLiteral("long-libreoffice")));
        if (!programmes[1]->processus.demarrer(
                soffice, {QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), profilLo, eux},
                {ecran.variable(), QStringLiteral("SAL_USE_VCLPLUGIN=gen")}))
            programmes.pop_back();
    } else if (!soffice.isEmpty()) {
        std::printf("typing_cpu_ms_per_char_window_libreoffice_start: %s\n", Fenetres::SansFenetresLibreOffice);
    }
    // Each window shows its document's text, and each program has gone quiet (every page laid out).
    QElapsedTimer t;
    t.start();
    for (auto &p : programmes) {
        QImage vue;
        if (Fenetres::attendreTexte(ecran.display(), p->processus, t, p->titre, 60000, 180000, &vue) < 0
            || !(p->fenetre = Fenetres::chercherFenetre(ecran.display(), p->titre))
            || !Fenetres::attendreRepos(p->processus.pid())) {
            std::fprintf(stderr, "bench-fenetre: %s did not show the document\n", qPrintable(p->titre));
            return 1;
        }
    }
    const char *lieux[3] = {"start", "middle", "end"};
    for (int bloc = -1; bloc < Blocs; ++bloc) {
        for (int lieu = 0; lieu < 3; ++lieu) {
            for (auto &p : programmes) {
                const double ms = blocEnFenetre(ecran.display(), *p, lieu);
                if (ms < 0) {
                    std::fprintf(stderr, "bench-fenetre: the keys did not reach %s (%s)\n", qPrintable(p->titre), lieux[lieu]);
                    return 1;
                }
                if (bloc >= 0)  // the first block at each place is a warm-up
                    p->parCaractere[lieu].push_back(ms);
            }
        }
    }
    for (int lieu = 0; lieu < 3; ++lieu) {
        double m[2] = {0, 0};
        for (size_t k = 0; k < programmes.size(); ++k) {
            m[k] = Mesure::mediane(programmes[k]->parCaractere[lieu]);
            std::printf("typing_cpu_ms_per_char_window_%s%s: %.3f\n", programmes[k]->nom, lieux[lieu], m[k]);
        }
        if (programmes.size() > 1 && m[1] > 0)
            std::printf("ratio_typing_cpu_window_libreoffice_%s: %.3f\n", lieux[lieu], m[0] / m[1]);
    }
    Mesure::imprimerCharge("end");
    std::fflush(stdout);
    return 0;
}

// ---- offscreen, in this process --------------------------------------------------------------------

int horsEcran(int argc, char **argv)
{
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    Mesure::isolerApp(QDir(dossier.path()));
    QApplication app(argc, argv);
    // The places, in the order of the turns; --only keeps one.
    Place places[4];
    places[0].nom = "short";
    places[1].nom = "start";
    places[2].nom = "middle";
    places[3].nom = "end";
    places[3].acces = Acces::FinDocument;
    QString seule;
    const QStringList arguments = app.arguments();
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    if (only >= 0 && only + 1 < arguments.size())
        seule = arguments.at(only + 1) == QLatin1String("long") ? QStringLiteral("start") : arguments.at(only + 1);
    VelmoraApp::initialiser();
    UserDefaults defaults(dossier.filePath(QStringLiteral("reglages.json")));
    VelmoraApp velmora(VelmoraApp::Options{dossier.filePath(QStringLiteral("secours")), {}, &defaults});

    const QString longue = dossier.filePath(QStringLiteral("long.docx"));
    const QString courte = dossier.filePath(QStringLiteral("court.docx"));
    if (!DocumentGenere::ecrireFichier(longue, 33) || !DocumentGenere::ecrireFichier(courte, 1, 1, 4))
        return 1;

    VueDocument *vues[2] = {nullptr, nullptr};  // 0: the long document, 1: the one-page one
    velmora.lancer({courte});
    if (!QTest::qWaitFor([&] { return (vues[1] = fenetre(false)) != nullptr; }, 120000)) {
        std::fprintf(stderr, "bench-fenetre: the one-page document did not open\n");
        return 1;
    }
    QTest::qWait(Attente);
    const double avantLongue = Mesure::residentMb();
    velmora.documents().openDocuments({longue});
    if (!QTest::qWaitFor([&] { return (vues[0] = fenetre(true)) != nullptr; }, 120000)) {
        std::fprintf(stderr, "bench-fenetre: the long document did not open\n");
        return 1;
    }
    // Every page laid out (a long document is laid out step by step after its first pages show).
    for (VueDocument *v : vues)
        if (!QTest::qWaitFor([&] { return !v->editeur()->paginateur()->reflowPrevu(); }, 120000)) {
            std::fprintf(stderr, "bench-fenetre: the layout did not settle\n");
            return 1;
        }
    QTest::qWait(Attente);
    const int pages[2] = {int(vues[0]->editeur()->feuilles()->pages().size()),
                          int(vues[1]->editeur()->feuilles()->pages().size())};
    std::printf("pages_long: %d\n", pages[0]);
    std::printf("pages_short: %d\n", pages[1]);
    std::printf("open_mb_per_page: %.4f\n", (Mesure::residentMb() - avantLongue) / std::max(1, pages[0] - pages[1]));
    // Both windows the same size, without the settings column, so that a repaint covers as much
    // of the screen in each (the first window opened may show the column, the second not).
    const QSize taille = vues[0]->size().expandedTo(vues[1]->size());
    for (VueDocument *v : vues) {
        v->editeur()->setInspecteur(std::nullopt);
        v->resize(taille);
    }
    QTest::qWait(Attente);
    std::printf("window_size: %dx%d\n", taille.width(), taille.height());
    places[0].vue = vues[1];
    places[1].vue = places[2].vue = places[3].vue = vues[0];
    places[2].page = pages[0] / 2;
    for (Place &p : places) {
        if (p.acces != Acces::Clic)
            continue;
        p.index = PlaceSurPage::milieu(*p.vue->editeur()->paginateur(), p.page);
        if (p.index < 0) {
            std::fprintf(stderr, "bench-fenetre: no place to type on sheet %d\n", p.page + 1);
            return 1;
        }
    }

    const int longueurAvant[2] = {vues[0]->editeur()->manuscrit()->texte().length(),
                                  vues[1]->editeur()->manuscrit()->texte().length()};
    for (int i = -1; i < Blocs; ++i) {
        for (Place &p : places) {
            if (!seule.isEmpty() && seule != QLatin1String(p.nom))
                continue;
            const double ms = bloc(p);
            if (ms < 0) {
                std::fprintf(stderr, "bench-fenetre: the caret or the key presses did not reach the text (%s)\n", p.nom);
                return 1;
            }
            if (i >= 0)  // the first block at each place is a warm-up
                p.parCaractere.push_back(ms);
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (vues[k]->editeur()->manuscrit()->texte().length() != longueurAvant[k]) {
            std::fprintf(stderr, "bench-fenetre: the typing did not leave the document as it was\n");
            return 1;
        }
    }
    double ms[4];
    for (int k = 0; k < 4; ++k) {
        ms[k] = places[k].parCaractere.empty() ? 0 : Mesure::mediane(places[k].parCaractere);
        if (ms[k] > 0)
            std::printf("typing_cpu_ms_per_char_%s: %.3f\n", places[k].nom, ms[k]);
    }
    if (ms[1] > 0)
        std::printf("typing_cpu_ms_per_char_long: %.3f\n", ms[1]);
    if (ms[0] > 0)
        for (int k = 1; k < 4; ++k)
            if (ms[k] > 0)
                std::printf("ratio_typing_cpu_%s_short: %.3f\n", places[k].nom, ms[k] / ms[0]);
    if (ms[0] > 0 && ms[1] > 0)
        std::printf("ratio_typing_cpu_long_short: %.3f\n", ms[1] / ms[0]);
    std::fflush(stdout);
    // The windows go without asking to save.
    for (VueDocument *v : vues)
        v->hide();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    bool horsEcranSeul = false, fenetresSeules = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        horsEcranSeul = horsEcranSeul || a == "--hors-ecran-seul" || a == "--only";
        fenetresSeules = fenetresSeules || a == "--fenetres-seules";
    }
    if (horsEcranSeul)
        return horsEcran(argc, argv);
    QCoreApplication app(argc, argv);
    if (const int issue = enFenetres(); issue != 0 || fenetresSeules)
        return issue;
    // The offscreen figures, from a process of their own (this program started again).
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hors-ecran-seul")});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return 1;
    return p.exitCode();
}
