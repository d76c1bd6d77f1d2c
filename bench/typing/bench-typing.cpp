// bench-typing: typing 200 characters at the start of page 1 of a generated 300-page document
// (A4, 72 pt margins, one text view per page on the page canvas). Each keystroke is a real key
// event sent to the canvas, followed by the repaint of the visible area, which lays out again
// what is visible. Prints the full layout time of the document, the median and 95th
// percentile time per keystroke and their ratio to the full layout (goal: p95 <= 2 %).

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

    TextStorage storage(TexteGenere::makeDocument(2220));
    LayoutManager lm;
    storage.addLayoutManager(&lm);
    for (int i = 0; i < containers; ++i)
        TexteGenere::addPage(lm, column);
    QElapsedTimer t;
    t.start();
    lm.ensureLayoutUntilEnd();
    const double full = TexteGenere::msSince(t);
    const int pages = TexteGenere::pagesWithText(lm);

    // The canvas: one page item and one text view per container.
    UndoManager undo;
    QGraphicsScene scene;
    PageScrollView view(&scene);
    std::vector<TextView *> views;
    double y = 28;
    for (int i = 0; i < containers; ++i) {
        auto *page = scene.addRect(0, 0, pageSize.width(), pageSize.height(), QPen(Qt::lightGray), QBrush(Qt::white));
        page->setPos(28, y);
        y += pageSize.height() + 28;
        auto *tv = new TextView(lm.textContainers().at(i), page);
        tv->setPos(72, 72);
        tv->setUndoManager(&undo);
        views.push_back(tv);
    }
    scene.setSceneRect(0, 0, pageSize.width() + 56, y);
    view.resize(900, 1000);
    view.show();
    QApplication::processEvents();
    views.front()->makeFirstResponder();
    views.front()->setSelectedRange(Range(0, 0));
    view.viewport()->repaint();

    const QString typed = QStringLiteral("Le renard brun rapide saute par-dessus le chien paresseux, puis revient. ");
    // (a) What typing costs: the key event, then the turn of the event loop that repaints what
    // the edit made dirty (laying out again what is visible there).
    std::vector<double> times;
    for (int k = 0; k < 200; ++k) {
        const QChar ch = typed.at(k % typed.size());
        t.restart();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&view, &press);
        QApplication::processEvents();
        QApplication::processEvents();
        times.push_back(TexteGenere::msSince(t));
    }
    const bool typedAll = storage.string().startsWith(typed + typed.left(20));
    const int undoSteps = undo.undoCount() + (undo.canUndo() && undo.groupingLevel() > 0 ? 1 : 0);

    // (b) The worst case of the same: every keystroke repaints the whole visible area.
    std::vector<double> full_repaint;
    for (int k = 0; k < 200; ++k) {
        const QChar ch = typed.at(k % typed.size());
        t.restart();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&view, &press);
        view.viewport()->repaint();
        full_repaint.push_back(TexteGenere::msSince(t));
        QApplication::processEvents();
    }

    const double median = percentile(times, 0.5);
    const double p95 = percentile(times, 0.95);
    std::printf("pages: %d\n", pages);
    std::printf("length: %d\n", storage.length());
    std::printf("text_views: %d\n", containers);
    std::printf("full_layout_ms: %.2f\n", full);
    std::printf("keystrokes: %d\n", int(times.size()));
    std::printf("typed_ok: %d\n", typedAll ? 1 : 0);
    std::printf("keystroke_median_ms: %.3f\n", median);
    std::printf("keystroke_p95_ms: %.3f\n", p95);
    std::printf("keystroke_max_ms: %.3f\n", *std::max_element(times.begin(), times.end()));
    std::printf("keystroke_full_repaint_median_ms: %.3f\n", percentile(full_repaint, 0.5));
    std::printf("keystroke_full_repaint_p95_ms: %.3f\n", percentile(full_repaint, 0.95));
    std::printf("undo_steps_for_200_keys: %d\n", undoSteps);
    std::printf("ratio_keystroke_median_to_full_layout: %.4f\n", median / full);
    std::printf("ratio_keystroke_p95_to_full_layout: %.4f\n", p95 / full);
    std::printf("ratio_full_repaint_p95_to_full_layout: %.4f\n", percentile(full_repaint, 0.95) / full);
    std::printf("goal_p95_within_2_percent: %d\n", p95 <= 0.02 * full ? 1 : 0);
    return 0;
}
