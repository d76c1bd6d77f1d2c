// bench-edit: the generated 300-page .docx loaded in a Composition (offscreen), and keystrokes
// against the full load.
//
// - Full load: a fresh Composition loads the document read once beforehand (the reflow that
//   makes all its sheets included); the first load is cold (full_load_cold_ms), the figure is
//   the median of the warm ones (full_load_ms).
// - Keystrokes: on one long-lived Composition, a character is inserted through the text storage
//   and the Paginateur reflowed at once, with the event-loop turn that runs what the edit
//   queued (comment marks). Page 1 and the middle page take turns, 200 keystrokes in all; each
//   inserted character is deleted again, with its reflow, outside the timing. The 95th
//   percentile over all keystrokes (keystroke_p95_ms) is divided by the full load
//   (ratio_keystroke_p95_full, goal <= 0.02).
// - The same keystrokes on a 30-page document of the same making, one keystroke on each
//   document in turn: a keystroke must not cost more on a longer document
//   (ratio_keystroke_300_30, near 1).
// The _lines and _paragraphs lines are the layout manager's work for the last keystroke.
// Prints "name: value" lines.
#include "Word/lecteur/LecteurDocx.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/Composition.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "bench/common/PlaceSurPage.h"
#include "platform/layout/Fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Keystrokes = 200;
constexpr int FullLoads = 5;

double quantile(std::vector<double> v, double q) { return Mesure::quantile(std::move(v), q); }

double mediane(std::vector<double> v) { return Mesure::quantile(std::move(v), 0.5); }

void finirEvenements()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Frappes {
    std::vector<double> toutes, premiere, milieu;
    LayoutManager::Statistics travail;
};

// One document loaded for typing: its two places (page 1 and the middle page).
struct Banc {
    explicit Banc(const DocumentTexte &document)
    {
        p.charger(document);
        finirEvenements();
        pages = int(p.feuilles.pages().size());
        places[0] = PlaceSurPage::milieu(p.paginateur, 0);
        places[1] = PlaceSurPage::milieu(p.paginateur, pages / 2 - 1);
    }
    bool pret() const { return places[0] >= 0 && places[1] >= 0; }

    // One keystroke at place k % 2, timed with its reflow; then removed again, untimed.
    void frappe(int k)
    {
        const int i = places[k % 2];
        p.paginateur.layoutManager().resetStatistics();
        QElapsedTimer t;
        t.start();
        p.manuscrit.texte().replaceCharacters(Range(i, 0), QStringLiteral("e"));
        p.paginateur.reflow();
        finirEvenements();
        const double ms = t.nsecsElapsed() / 1e6;
        f.travail = p.paginateur.layoutManager().statistics();
        f.toutes.push_back(ms);
        (k % 2 ? f.milieu : f.premiere).push_back(ms);
        p.manuscrit.texte().replaceCharacters(Range(i, 1), QString());
        p.paginateur.reflow();
        finirEvenements();
    }

    Composition p;
    int pages = 0;
    int places[2] = {-1, -1};
    Frappes f;
};

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    const QString long300 = dossier.filePath(QStringLiteral("long.docx"));
    const QString court30 = dossier.filePath(QStringLiteral("court.docx"));
    if (!DocumentGenere::ecrireFichier(long300, 30) || !DocumentGenere::ecrireFichier(court30, 3))
        return 1;
    DocumentTexte grand, petit;
    try {
        grand = LecteurDocx::lireFichier(long300);
        petit = LecteurDocx::lireFichier(court30);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-edit: %s\n", e.what());
        return 1;
    }

    // Full loads, each on a fresh Composition.
    std::vector<double> chargements;
    int pages = 0;
    for (int i = 0; i <= FullLoads; ++i) {
        auto p = std::make_unique<Composition>();
        QElapsedTimer t;
        t.start();
        p->charger(grand);
        finirEvenements();
        const double ms = t.nsecsElapsed() / 1e6;
        pages = int(p->feuilles.pages().size());
        if (i == 0)
            std::printf("full_load_cold_ms: %.1f\n", ms);
        else
            chargements.push_back(ms);
    }
    const double complet = mediane(chargements);
    std::printf("pages: %d\n", pages);
    std::printf("full_load_ms: %.1f\n", complet);

    // Keystrokes on the long and on the short document take turns.
    Banc bancLong(grand), bancCourt(petit);
    if (!bancLong.pret() || !bancCourt.pret()) {
        std::fprintf(stderr, "bench-edit: no place to type\n");
        return 1;
    }
    for (int k = 0; k < Keystrokes; ++k) {
        bancLong.frappe(k);
        bancCourt.frappe(k);
    }
    if (int(bancLong.p.feuilles.pages().size()) != bancLong.pages || int(bancCourt.p.feuilles.pages().size()) != bancCourt.pages) {
        std::fprintf(stderr, "bench-edit: the keystrokes did not leave the document as it was\n");
        return 1;
    }
    const Frappes &g = bancLong.f, &c = bancCourt.f;
    const int pagesPetit = bancCourt.pages;
    const double p95 = quantile(g.toutes, 0.95);
    std::printf("keystroke_page1_median_ms: %.3f\n", mediane(g.premiere));
    std::printf("keystroke_page1_p95_ms: %.3f\n", quantile(g.premiere, 0.95));
    std::printf("keystroke_middle_page_median_ms: %.3f\n", mediane(g.milieu));
    std::printf("keystroke_middle_page_p95_ms: %.3f\n", quantile(g.milieu, 0.95));
    std::printf("keystroke_p95_ms: %.3f\n", p95);
    std::printf("keystroke_lines_placed: %lld\n", static_cast<long long>(g.travail.linesPlaced));
    std::printf("keystroke_paragraphs_broken: %lld\n", static_cast<long long>(g.travail.paragraphsBroken));
    std::printf("keystroke_paragraphs_moved: %lld\n", static_cast<long long>(g.travail.paragraphsMoved));
    std::printf("keystroke_convergences: %lld\n", static_cast<long long>(g.travail.convergences));
    if (complet > 0)
        std::printf("ratio_keystroke_p95_full: %.4f\n", p95 / complet);

    const double p95Petit = quantile(c.toutes, 0.95);
    std::printf("pages_short: %d\n", pagesPetit);
    std::printf("keystroke_short_p95_ms: %.3f\n", p95Petit);
    std::printf("keystroke_short_paragraphs_moved: %lld\n", static_cast<long long>(c.travail.paragraphsMoved));
    if (p95Petit > 0)
        std::printf("ratio_keystroke_300_30: %.2f\n", p95 / p95Petit);
    return 0;
}
