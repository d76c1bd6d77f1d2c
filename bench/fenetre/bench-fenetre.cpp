// bench-fenetre: typing in the document window as a person does, painting included, in a long
// document against a one-page one.
//
// The app is started as the executable starts it (VelmoraApp, its settings and recovery folder
// in a temporary folder, under the offscreen platform) and opens two generated documents of
// the same making (bench/common/DocumentGenere.h): a one-page one and one of 33 chapters
// (about 400 pages). In each window in turn, a block of 48 characters of a French sentence is
// typed as key presses in the middle of the first page's column, each key press followed by the
// event loop's turn (the reflow, the editor's follow-up, the repaint of what changed), then the
// event loop runs 400 ms more for what the keystrokes left for later (the spelling pass). The
// processor time of the whole process over the block, divided by the characters, is the block's
// figure; the characters are taken back (Backspace) outside the timing. One warm-up block in
// each window, then 8 each, alternating; medians.
//
// - typing_cpu_ms_per_char_long, typing_cpu_ms_per_char_short;
//   ratio_typing_cpu_long_short = long / short. Goal: <= 1.3.
// Both windows are given the same size and no settings column before the typing.
// - open_mb_per_page: the growth of the resident size when the long document opens after the
//   short one, per page added (what an open document costs a page).
// Prints "name: value" lines. `--only long` or `--only short` types in that window alone (for a
// profiler; no ratio then). Under callgrind with --instr-atstart=no, only the timed typing is
// counted.
#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "bench/common/PlaceSurPage.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>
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

struct Fenetre {
    VueDocument *vue = nullptr;
    int place = -1;  // where the blocks are typed
    std::vector<double> parCaractere;
};

// The window in front, its column holding the caret at the place.
void preparer(Fenetre &f)
{
    f.vue->activateWindow();
    (void)QTest::qWaitForWindowActive(f.vue, 10000);
    ZoneTexte *z = f.vue->editeur()->feuilles()->zoneDuCaractere(f.place);
    z->makeFirstResponder();
    z->setSelectedRange(Range(f.place, 0));
    f.vue->pages()->defilement()->setFocus();
    QTest::qWait(Attente);
}

void taper(QWidget *cible, QChar c)
{
    QTest::keyClick(cible, c.toLatin1());
    QCoreApplication::processEvents();
}

// One block: the processor time per character typed.
double bloc(Fenetre &f)
{
    preparer(f);
    QWidget *cible = f.vue->pages()->defilement();
    const AttributedString &texte = f.vue->editeur()->manuscrit()->texte();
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

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    Mesure::isolerApp(QDir(dossier.path()));
    QApplication app(argc, argv);
    // -1: both windows; 0: the long one alone; 1: the one-page one alone.
    int seule = -1;
    const QStringList arguments = app.arguments();
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    if (only >= 0 && only + 1 < arguments.size())
        seule = arguments.at(only + 1) == QLatin1String("long") ? 0 : 1;
    VelmoraApp::initialiser();
    UserDefaults defaults(dossier.filePath(QStringLiteral("reglages.json")));
    VelmoraApp velmora(VelmoraApp::Options{dossier.filePath(QStringLiteral("secours")), {}, &defaults});

    const QString longue = dossier.filePath(QStringLiteral("long.docx"));
    const QString courte = dossier.filePath(QStringLiteral("court.docx"));
    if (!DocumentGenere::ecrireFichier(longue, 33) || !DocumentGenere::ecrireFichier(courte, 1, 1, 4))
        return 1;

    Fenetre f[2];  // 0: the long document, 1: the one-page one
    velmora.lancer({courte});
    if (!QTest::qWaitFor([&] { return (f[1].vue = fenetre(false)) != nullptr; }, 120000)) {
        std::fprintf(stderr, "bench-fenetre: the one-page document did not open\n");
        return 1;
    }
    QTest::qWait(Attente);
    const double avantLongue = Mesure::residentMb();
    velmora.documents().openDocuments({longue});
    if (!QTest::qWaitFor([&] { return (f[0].vue = fenetre(true)) != nullptr; }, 120000)) {
        std::fprintf(stderr, "bench-fenetre: the long document did not open\n");
        return 1;
    }
    // Every page laid out (a long document is laid out step by step after its first pages show).
    for (Fenetre &w : f)
        if (!QTest::qWaitFor([&] { return !w.vue->editeur()->paginateur()->reflowPrevu(); }, 120000)) {
            std::fprintf(stderr, "bench-fenetre: the layout did not settle\n");
            return 1;
        }
    QTest::qWait(Attente);
    const int pages[2] = {int(f[0].vue->editeur()->feuilles()->pages().size()),
                          int(f[1].vue->editeur()->feuilles()->pages().size())};
    std::printf("pages_long: %d\n", pages[0]);
    std::printf("pages_short: %d\n", pages[1]);
    std::printf("open_mb_per_page: %.4f\n", (Mesure::residentMb() - avantLongue) / std::max(1, pages[0] - pages[1]));
    // Both windows the same size, without the settings column, so that a repaint covers as much
    // of the screen in each (the first window opened may show the column, the second not).
    const QSize taille = f[0].vue->size().expandedTo(f[1].vue->size());
    for (Fenetre &w : f) {
        w.vue->editeur()->setInspecteur(std::nullopt);
        w.vue->resize(taille);
    }
    QTest::qWait(Attente);
    std::printf("window_size: %dx%d\n", taille.width(), taille.height());
    for (Fenetre &w : f) {
        w.place = PlaceSurPage::milieu(*w.vue->editeur()->paginateur(), 0);
        if (w.place < 0) {
            std::fprintf(stderr, "bench-fenetre: no place to type\n");
            return 1;
        }
    }

    const int longueurAvant[2] = {f[0].vue->editeur()->manuscrit()->texte().length(),
                                  f[1].vue->editeur()->manuscrit()->texte().length()};
    for (int i = -1; i < Blocs; ++i) {
        for (int k = 0; k < 2; ++k) {
            Fenetre &w = f[k];
            if (seule >= 0 && k != seule)
                continue;
            const double ms = bloc(w);
            if (ms < 0) {
                std::fprintf(stderr, "bench-fenetre: the key presses did not reach the text\n");
                return 1;
            }
            if (i >= 0)  // the first block of each is a warm-up
                w.parCaractere.push_back(ms);
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (f[k].vue->editeur()->manuscrit()->texte().length() != longueurAvant[k]) {
            std::fprintf(stderr, "bench-fenetre: the typing did not leave the document as it was\n");
            return 1;
        }
    }
    const double longMs = f[0].parCaractere.empty() ? 0 : Mesure::mediane(f[0].parCaractere);
    const double courtMs = f[1].parCaractere.empty() ? 0 : Mesure::mediane(f[1].parCaractere);
    if (longMs > 0)
        std::printf("typing_cpu_ms_per_char_long: %.3f\n", longMs);
    if (courtMs > 0)
        std::printf("typing_cpu_ms_per_char_short: %.3f\n", courtMs);
    if (courtMs > 0 && longMs > 0)
        std::printf("ratio_typing_cpu_long_short: %.3f\n", longMs / courtMs);
    std::fflush(stdout);
    // The windows go without asking to save.
    for (Fenetre &w : f)
        w.vue->hide();
    return 0;
}
