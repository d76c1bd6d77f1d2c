// bench-layout: the layout manager on generated documents (A4, 72 pt margins, one container per
// page).
//
// (1) Memory: a 3,000-page document laid out to its end; the growth of the resident memory
//     over the layout, per page (layout_mb_per_page).
// (2) Time, on a 300-page document: a full layout on a fresh layout manager (warm: fonts and
//     glyph caches already loaded; the first, cold one is printed apart) alternating, run after
//     run, with the edits on one long-lived layout manager, each followed by the layout of the
//     whole text again: one character typed on page 1, one on the last page, a new paragraph
//     on page 1 (a typed line feed) and its removal. Every figure is the median over the runs;
//     every edit ratio divides by the median warm full layout.
// (3) The same document laid out page by page as the page layout grows it, and the cost of
//     painting a page.
// (4) Paragraphs of one word (letters without a space) of 10,000 and of 80,000 letters laid
//     out in A4 columns, in turn (median of 5): time per thousand letters, and its ratio from
//     the short word to the long one (a long word costs time linear in its length: near 1).
// (5) One paragraph of words of 1 MB and of 4 MB laid out page by page as the page layout grows
//     it (a container added whenever the text runs out of them), in turn (median of 3): time
//     per megabyte, and its ratio from the short paragraph to the long one (a paragraph going
//     on from page to page costs time linear in its length: near 1).
// Prints "name: value" lines, ratios as ratio_<what>.

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "bench/common/TexteGenere.h"
#include "bench/common/Mesure.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Laid {
    std::unique_ptr<TextStorage> storage;
    std::unique_ptr<LayoutManager> lm;
};

Laid makeLayout(const AttributedString &text, int containers, QSizeF page)
{
    Laid l;
    l.storage = std::make_unique<TextStorage>(text);
    l.lm = std::make_unique<LayoutManager>();
    l.storage->addLayoutManager(l.lm.get());
    for (int i = 0; i < containers; ++i)
        TexteGenere::addPage(*l.lm, page);
    return l;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSizeF page(595.3 - 144, 841.9 - 144);
    QElapsedTimer t;

    // (1) Memory per page on 3,000 pages (first, so that nothing freed before is reused).
    {
        Laid big = makeLayout(TexteGenere::makeDocument(22200), 3300, page);
        const double before = Mesure::residentMb();
        t.start();
        big.lm->ensureLayoutUntilEnd();
        const double ms = TexteGenere::msSince(t);
        const double after = Mesure::residentMb();
        const int pages = TexteGenere::pagesWithText(*big.lm);
        std::printf("big_pages: %d\n", pages);
        std::printf("big_complete: %d\n", big.lm->layoutIsComplete() ? 1 : 0);
        std::printf("big_full_layout_ms: %.1f\n", ms);
        std::printf("big_layout_memory_mb: %.1f\n", after - before);
        std::printf("layout_mb_per_page: %.4f\n", (after - before) / std::max(1, pages));
    }

    // (2) Edits against full layouts, on 300 pages.
    const int paragraphs = 2220;
    const int containers = 330;
    const AttributedString text = TexteGenere::makeDocument(paragraphs);
    Laid doc = makeLayout(text, containers, page);
    TextStorage &storage = *doc.storage;
    LayoutManager &lm = *doc.lm;

    t.restart();
    lm.ensureLayoutUntilEnd();
    const double cold = TexteGenere::msSince(t);
    const int pages = TexteGenere::pagesWithText(lm);
    const LayoutManager::Statistics s0 = lm.statistics();
    std::printf("length: %d\n", storage.length());
    std::printf("paragraphs: %d\n", paragraphs);
    std::printf("pages: %d\n", pages);
    std::printf("lines: %lld\n", static_cast<long long>(s0.linesPlaced));
    std::printf("complete: %d\n", lm.layoutIsComplete() ? 1 : 0);
    std::printf("full_layout_cold_ms: %.2f\n", cold);

    const int runs = 7;
    const int at1 = 200;
    std::vector<double> full, first, lastPage, newPara, removedPara;
    LayoutManager::Statistics sFirst, sLast, sNew, sRemoved;
    auto timed = [&](std::vector<double> &into, LayoutManager::Statistics &stats, auto &&edit) {
        lm.resetStatistics();
        t.restart();
        edit();
        lm.ensureLayoutUntilEnd();
        into.push_back(TexteGenere::msSince(t));
        stats = lm.statistics();
    };
    for (int run = 0; run < runs; ++run) {
        {
            Laid fresh = makeLayout(text, containers, page);
            t.restart();
            fresh.lm->ensureLayoutUntilEnd();
            full.push_back(TexteGenere::msSince(t));
        }
        timed(first, sFirst, [&] { storage.replaceCharacters(Range(at1, 0), QStringLiteral("x")); });
        const Range last = lm.glyphRangeForTextContainer(lm.textContainer(pages - 1));
        timed(lastPage, sLast,
              [&] { storage.replaceCharacters(Range(last.location + last.length / 2, 0), QStringLiteral("x")); });
        // A typed line feed on page 1 moves every following line; then the same paragraphs
        // joined again.
        timed(newPara, sNew, [&] { storage.replaceCharacters(Range(at1, 0), QStringLiteral("\n")); });
        timed(removedPara, sRemoved, [&] { storage.deleteCharacters(Range(at1, 1)); });
    }
    const double warm = median(full);
    auto lines = [](const char *name, const LayoutManager::Statistics &s) {
        std::printf("%s_lines: %lld\n", name, static_cast<long long>(s.linesPlaced));
        std::printf("%s_paragraphs_broken: %lld\n", name, static_cast<long long>(s.paragraphsBroken));
    };
    std::printf("runs: %d\n", runs);
    std::printf("full_layout_ms: %.2f\n", warm);
    std::printf("relayout_first_page_ms: %.3f\n", median(first));
    lines("relayout_first_page", sFirst);
    std::printf("relayout_last_page_ms: %.3f\n", median(lastPage));
    lines("relayout_last_page", sLast);
    std::printf("relayout_new_paragraph_first_page_ms: %.3f\n", median(newPara));
    lines("relayout_new_paragraph_first_page", sNew);
    std::printf("relayout_removed_paragraph_first_page_ms: %.3f\n", median(removedPara));
    lines("relayout_removed_paragraph_first_page", sRemoved);
    {
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak_memory_mb: %.1f\n", double(ru.ru_maxrss) / 1024.0);
    }

    // (3) The page layout's way: start with one page and add pages while the text overflows,
    // asking after each one whether the last character has a container.
    {
        TextStorage grown(storage.copy());
        LayoutManager glm;
        grown.addLayoutManager(&glm);
        t.restart();
        int added = 0;
        for (;;) {
            TextContainer *c = TexteGenere::addPage(glm, page);
            ++added;
            glm.ensureLayoutForTextContainer(c);
            if (glm.textContainerForGlyphAtIndex(grown.length() - 1) || added > 2000)
                break;
        }
        std::printf("grow_pages_one_by_one_ms: %.2f\n", TexteGenere::msSince(t));
        std::printf("grow_pages: %d\n", added);
    }
    // Painting every page once into an image (what scrolling through the document costs).
    {
        QImage img(int(page.width()), int(page.height()), QImage::Format_ARGB32_Premultiplied);
        t.restart();
        for (int i = 0; i < pages; ++i) {
            img.fill(Qt::white);
            QPainter p(&img);
            lm.drawTextContainer(&p, lm.textContainer(i), QPointF(0, 0));
        }
        std::printf("draw_page_ms: %.3f\n", TexteGenere::msSince(t) / std::max(1, pages));
    }

    // (4) and (5): two texts laid out in turn, each on a fresh layout manager (lay times the
    // layout), runs times: the median time per unit of characters of each.
    const Attributes corps{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12)}};
    const auto enAlternance = [&](const AttributedString &court, const AttributedString &longTexte, int runs,
                                  double unite, int containers, const std::function<void(Laid &, int)> &lay) {
        std::vector<double> parUniteCourt, parUniteLong;
        for (int run = 0; run < runs; ++run) {
            for (const AttributedString *texte : {&court, &longTexte}) {
                Laid l = makeLayout(*texte, containers, page);
                t.restart();
                lay(l, texte->length());
                (texte == &court ? parUniteCourt : parUniteLong).push_back(TexteGenere::msSince(t) / (texte->length() / unite));
            }
        }
        return std::pair{median(parUniteCourt), median(parUniteLong)};
    };

    // (4) Words longer than a line.
    {
        auto motDe = [&](int n) {
            QString s(n, QLatin1Char('a'));
            for (int i = 0; i < n; ++i)
                s[i] = QChar(u'a' + i % 26);
            return AttributedString(s, corps);
        };
        const auto [court, longMot] = enAlternance(motDe(10000), motDe(80000), 5, 1000, 40,
                                                   [](Laid &l, int) { l.lm->ensureLayoutUntilEnd(); });
        std::printf("long_word_10k_ms_per_kchar: %.4f\n", court);
        std::printf("long_word_80k_ms_per_kchar: %.4f\n", longMot);
        std::printf("ratio_long_word_80k_10k_per_char: %.2f\n", longMot / court);
    }

    // (5) One long paragraph, page by page.
    {
        auto paragrapheDe = [&](int octets) {
            // The generated text's words, its paragraph ends made spaces.
            QString mots = TexteGenere::makeDocument(240).string();
            mots.replace(QLatin1Char('\n'), QLatin1Char(' '));
            QString s;
            s.reserve(octets + mots.size());
            while (s.size() < octets)
                s += mots + QLatin1Char(' ');
            s.truncate(octets);
            return AttributedString(s, corps);
        };
        const auto [court, longPara] = enAlternance(paragrapheDe(1000000), paragrapheDe(4000000), 3, 1e6, 0, [&](Laid &l, int n) {
            for (int added = 0; added < 20000; ++added) {
                TextContainer *c = TexteGenere::addPage(*l.lm, page);
                l.lm->ensureLayoutForTextContainer(c);
                if (l.lm->textContainerForGlyphAtIndex(n - 1))
                    break;
            }
        });
        std::printf("long_paragraph_1mb_ms_per_mb: %.1f\n", court);
        std::printf("long_paragraph_4mb_ms_per_mb: %.1f\n", longPara);
        std::printf("ratio_long_paragraph_4mb_1mb_per_mb: %.2f\n", longPara / court);
    }

    std::printf("ratio_first_page_edit: %.4f\n", median(first) / warm);
    std::printf("ratio_last_page_edit: %.4f\n", median(lastPage) / warm);
    std::printf("ratio_new_paragraph_edit: %.4f\n", median(newPara) / warm);
    std::printf("ratio_removed_paragraph_edit: %.4f\n", median(removedPara) / warm);
    std::printf("goal_new_paragraph_within_2_percent: %d\n", median(newPara) <= 0.02 * warm ? 1 : 0);
    return 0;
}
