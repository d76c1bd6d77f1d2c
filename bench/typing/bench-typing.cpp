// bench-typing: typing on a generated 300-page document (A4, 72 pt margins, one text view per
// page on the page canvas) at three places: the start of page 1, the middle page and the last
// page. The places take turns, keystroke after keystroke (the caret is moved and the view
// scrolled there between keystrokes, outside the timing), so that all three are measured
// under the same conditions. Each keystroke is a real key event sent to the canvas, followed
// by the repaint of the visible area, which lays out again what is visible. Prints the warm
// full layout time of the document (median of fresh layouts), the median and 95th percentile
// time per keystroke at each place and their ratio to the full layout (goal: p95 <= 2 %).

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"
#include "bench/common/TexteGenere.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QSizeF pageSize(595.3, 841.9);
    const QSizeF column(595.3 - 144, 841.9 - 144);
    const int containers = 330;

    const AttributedString text = TexteGenere::makeDocument(2220);
    TextStorage storage(text);
    LayoutManager lm;
    storage.addLayoutManager(&lm);
    for (int i = 0; i < containers; ++i)
        TexteGenere::addPage(lm, column);
    QElapsedTimer t;
    t.start();
    lm.ensureLayoutUntilEnd();
    const double cold = TexteGenere::msSince(t);
    const int pages = TexteGenere::pagesWithText(lm);
    // Warm full layouts of the same text on fresh layout managers.
    std::vector<double> fullRuns;
    for (int run = 0; run < 5; ++run) {
        TextStorage s2(text);
        LayoutManager lm2;
        s2.addLayoutManager(&lm2);
        for (int i = 0; i < containers; ++i)
            TexteGenere::addPage(lm2, column);
        t.restart();
        lm2.ensureLayoutUntilEnd();
        fullRuns.push_back(TexteGenere::msSince(t));
    }
    const double full = percentile(fullRuns, 0.5);

    // The canvas: one page item and one text view per container.
    UndoManager undo;
    TextViewGroup group(&lm);
    QGraphicsScene scene;
    PageScrollView view(&scene);
    std::vector<TextView *> views;
    double y = 28;
    for (int i = 0; i < containers; ++i) {
        auto *page = scene.addRect(0, 0, pageSize.width(), pageSize.height(), QPen(Qt::lightGray), QBrush(Qt::white));
        page->setPos(28, y);
        y += pageSize.height() + 28;
        auto *tv = new TextView(&group, lm.textContainers().at(i), page);
        tv->setPos(72, 72);
        tv->setUndoManager(&undo);
        views.push_back(tv);
    }
    scene.setSceneRect(0, 0, pageSize.width() + 56, y);
    view.resize(900, 1000);
    view.show();
    QApplication::processEvents();

    // The three places: start of page 1, middle of the middle page, middle of the last page.
    const char *const names[] = {"start", "middle", "end"};
    const int middlePage = pages / 2;
    const Range mid = lm.glyphRangeForTextContainer(lm.textContainer(middlePage));
    const Range last = lm.glyphRangeForTextContainer(lm.textContainer(pages - 1));
    int at[3] = {0, mid.location + mid.length / 2, last.location + last.length / 2};
    const int pageOf[3] = {0, middlePage, pages - 1};
    auto goTo = [&](int place) {
        TextView *tv = views[pageOf[place]];
        tv->makeFirstResponder();
        tv->setSelectedRange(Range(at[place], 0));
        tv->scrollRangeToVisible(Range(at[place], 0));
        QApplication::processEvents();
        view.viewport()->repaint();
    };

    const QString typed = QStringLiteral("Le renard brun rapide saute par-dessus le chien paresseux, puis revient. ");
    // (a) What typing costs: the key event, then the turn of the event loop that repaints what
    // the edit made dirty (laying out again what is visible there).
    const int perPlace = 100;
    std::vector<double> times[3];
    for (int k = 0; k < perPlace; ++k) {
        const QChar ch = typed.at(k % typed.size());
        for (int place = 0; place < 3; ++place) {
            goTo(place);
            t.restart();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&view, &press);
            QApplication::processEvents();
            QApplication::processEvents();
            times[place].push_back(TexteGenere::msSince(t));
            for (int o = 0; o < 3; ++o)
                if (at[o] > at[place] || o == place)
                    at[o] += 1;
        }
    }
    const QString expected = typed.repeated(2).left(perPlace);
    bool typedAll = storage.string().startsWith(expected);
    for (int place = 1; place < 3; ++place)
        typedAll = typedAll && storage.string().mid(at[place] - perPlace, perPlace) == expected;
    const int undoSteps = undo.undoCount() + (undo.canUndo() && undo.groupingLevel() > 0 ? 1 : 0);

    // (b) The worst case at the start: every keystroke repaints the whole visible area.
    goTo(0);
    std::vector<double> full_repaint;
    for (int k = 0; k < perPlace; ++k) {
        const QChar ch = typed.at(k % typed.size());
        t.restart();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&view, &press);
        view.viewport()->repaint();
        full_repaint.push_back(TexteGenere::msSince(t));
        QApplication::processEvents();
    }

    std::vector<double> all;
    for (auto &v : times)
        all.insert(all.end(), v.begin(), v.end());
    const double median = percentile(all, 0.5);
    const double p95 = percentile(all, 0.95);
    std::printf("pages: %d\n", pages);
    std::printf("length: %d\n", storage.length());
    std::printf("text_views: %d\n", containers);
    std::printf("full_layout_cold_ms: %.2f\n", cold);
    std::printf("full_layout_ms: %.2f\n", full);
    std::printf("keystrokes: %d\n", int(all.size()));
    std::printf("typed_ok: %d\n", typedAll ? 1 : 0);
    bool goal = true;
    for (int place = 0; place < 3; ++place) {
        const double m = percentile(times[place], 0.5), p = percentile(times[place], 0.95);
        std::printf("keystroke_%s_median_ms: %.3f\n", names[place], m);
        std::printf("keystroke_%s_p95_ms: %.3f\n", names[place], p);
        std::printf("ratio_keystroke_%s_p95_to_full_layout: %.4f\n", names[place], p / full);
        goal = goal && p <= 0.02 * full;
    }
    std::printf("keystroke_median_ms: %.3f\n", median);
    std::printf("keystroke_p95_ms: %.3f\n", p95);
    std::printf("keystroke_max_ms: %.3f\n", *std::max_element(all.begin(), all.end()));
    std::printf("keystroke_full_repaint_median_ms: %.3f\n", percentile(full_repaint, 0.5));
    std::printf("keystroke_full_repaint_p95_ms: %.3f\n", percentile(full_repaint, 0.95));
    std::printf("undo_steps_for_typing: %d\n", undoSteps);
    std::printf("ratio_keystroke_median_to_full_layout: %.4f\n", median / full);
    std::printf("ratio_keystroke_p95_to_full_layout: %.4f\n", p95 / full);
    std::printf("ratio_full_repaint_p95_to_full_layout: %.4f\n", percentile(full_repaint, 0.95) / full);
    std::printf("goal_p95_within_2_percent: %d\n", goal ? 1 : 0);
    return 0;
}
