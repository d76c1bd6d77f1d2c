// bench-layout: the layout manager on a generated 300-page document (A4, 72 pt margins, one
// container per page). Times (a) the full layout, (b) the re-layout after typing one character
// on page 1 and (c) on the last page, each until the end of the text; then (d) the same
// document laid out page by page as the page layout grows it, and the cost of painting a page.
// Prints "name: value" lines, ratios as ratio_<what>, and the peak resident memory (after (c),
// and at the end with a second layout of the document alive).

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "bench/common/TexteGenere.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSizeF page(595.3 - 144, 841.9 - 144);

    // Find the paragraph count that makes about 300 pages.
    int paragraphs = 2220;
    TextStorage storage(TexteGenere::makeDocument(paragraphs));
    LayoutManager lm;
    storage.addLayoutManager(&lm);
    for (int i = 0; i < 330; ++i)
        TexteGenere::addPage(lm, page);

    QElapsedTimer t;
    t.start();
    lm.ensureLayoutUntilEnd();
    const double full = TexteGenere::msSince(t);
    const int pages = TexteGenere::pagesWithText(lm);
    const LayoutManager::Statistics s0 = lm.statistics();
    std::printf("length: %d\n", storage.length());
    std::printf("paragraphs: %d\n", paragraphs);
    std::printf("pages: %d\n", pages);
    std::printf("lines: %lld\n", static_cast<long long>(s0.linesPlaced));
    std::printf("complete: %d\n", lm.layoutIsComplete() ? 1 : 0);
    std::printf("full_layout_ms: %.2f\n", full);

    // (b) one character typed on page 1, then the layout brought to the end again.
    lm.resetStatistics();
    const int at1 = 200;
    t.restart();
    storage.replaceCharacters(Range(at1, 0), QStringLiteral("x"));
    lm.ensureLayoutUntilEnd();
    const double first = TexteGenere::msSince(t);
    std::printf("relayout_first_page_ms: %.3f\n", first);
    std::printf("relayout_first_page_lines: %lld\n", static_cast<long long>(lm.statistics().linesPlaced));

    // (c) the same on the last page.
    const Range last = lm.glyphRangeForTextContainer(lm.textContainer(pages - 1));
    lm.resetStatistics();
    t.restart();
    storage.replaceCharacters(Range(last.location + last.length / 2, 0), QStringLiteral("x"));
    lm.ensureLayoutUntilEnd();
    const double lastPage = TexteGenere::msSince(t);
    std::printf("relayout_last_page_ms: %.3f\n", lastPage);
    std::printf("relayout_last_page_lines: %lld\n", static_cast<long long>(lm.statistics().linesPlaced));

    // A typed line feed on page 1 moves every following line: the worst case of typing.
    lm.resetStatistics();
    t.restart();
    storage.replaceCharacters(Range(at1, 0), QStringLiteral("\n"));
    lm.ensureLayoutUntilEnd();
    std::printf("relayout_new_paragraph_first_page_ms: %.3f\n", TexteGenere::msSince(t));
    std::printf("relayout_new_paragraph_first_page_lines: %lld\n", static_cast<long long>(lm.statistics().linesPlaced));

    {
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak_memory_mb: %.1f\n", double(ru.ru_maxrss) / 1024.0);
    }

    // (d) the page layout's way: start with one page and add pages while the text overflows,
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

    std::printf("ratio_first_page_edit: %.4f\n", first / full);
    std::printf("ratio_last_page_edit: %.4f\n", lastPage / full);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak_memory_with_second_layout_mb: %.1f\n", double(ru.ru_maxrss) / 1024.0);
    return 0;
}
