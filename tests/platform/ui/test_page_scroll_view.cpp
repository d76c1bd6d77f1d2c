// PageScrollView: magnification limits, zoom about a point, Ctrl+wheel, pinch, animation and
// the centimetre ruler following zoom and scrolling.
#include "platform/ui/PageScrollView.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPointingDevice>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Tests of a zoomable, scrolling page view that also carries a ruler, run on a real widget with a
// small four-page scene. Each test builds its own Canvas, drives the view by direct calls or by
// synthetic wheel and gesture events sent to its viewport, then compares magnification, signals
// and screen positions. Positions go through the view's viewport transform, which includes both
// zoom and scrolling. The animation test also replaces Qt's animation clock, so its progress
// depends on explicit time steps and not on the machine's speed.
struct Canvas {
    QGraphicsScene scene;
    // Declared after the scene it points to, so it is destroyed first.
    PageScrollView view{&scene};
    Canvas()
    {
        // Four pages of 842 start 870 apart, leaving gaps of 28; the last ends at 28 + 3 * 870 +
        // 842 = 3480. The rest of the 4000 leaves room to scroll.
        scene.setSceneRect(0, 0, 1300, 4000);
        for (int i = 0; i < 4; ++i)
            scene.addRect(28, 28 + i * 870, 595, 842, QPen(Qt::gray), QBrush(Qt::white));
        view.resize(800, 600);
        view.show();
        // Lets the show and resize events through, so that the viewport has its final geometry
        // before a test measures it.
        QApplication::processEvents();
    }
    QPointF onScreen(QPointF scenePoint) const { return view.viewportTransform().map(scenePoint); }
};

// Qt's animations on a time that only the test moves (installed for its lifetime).
class ManualAnimationTime : public QAnimationDriver {
public:
    ManualAnimationTime() { install(); }
    ~ManualAnimationTime() override { uninstall(); }
    // Counted from the latest start, not from construction: a second animation begun after the
    // first has ended must start again at zero.
    qint64 elapsed() const override { return m_now - m_startedAt; }
    // Moves time on in frames of 16 ms, stepping the running animations at each.
    void advanceBy(int ms)
    {
        // The last frame is shorter when ms is no multiple of 16: 100 gives six frames of 16 and
        // one of 4.
        while (ms > 0) {
            const int step = std::min(ms, 16);
            ms -= step;
            m_now += step;
            // Time passes even when nothing is animating; only the stepping is skipped.
            if (isRunning())
                advance();
            QCoreApplication::processEvents();
        }
    }

protected:
    void start() override
    {
        // Set before the base class marks the driver as running, so elapsed() is already zero for
        // the new run.
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

void sendWheel(QWidget *viewport, QPointF at, int delta, Qt::KeyboardModifiers mods)
{
    // The pixel delta is left empty, so only the angle delta carries the movement; 120 is one
    // notch of an ordinary wheel.
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so callers can check the result on the next line.
    QApplication::sendEvent(viewport, &e);
}

void sendGesture(QWidget *viewport, Qt::NativeGestureType type, QPointF at, double value)
{
    // For a zoom gesture the value is the change since the previous event, not the total scale.
    QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, viewport->mapToGlobal(at), value,
                          QPointF());
    QApplication::sendEvent(viewport, &e);
}

}  // namespace

TEST(PageScrollView, MagnificationIsClamped)
{
    Canvas c;
    struct Case {
        double asked, expected;
    };
    for (const Case k : {Case{5, 4.0}, Case{0.1, 0.3}, Case{2.0, 2.0}, Case{0.3, 0.3}, Case{4.0, 4.0},
                         Case{-1, 0.3}, Case{1e9, 4.0}}) {
        c.view.setMagnification(k.asked);
        EXPECT_DOUBLE_EQ(c.view.magnification(), k.expected) << k.asked;
        EXPECT_DOUBLE_EQ(c.view.transform().m11(), k.expected * c.view.pixelsPerPoint());
    }
    // NaN compares false with both limits, so an ordinary clamp would let it through. The case
    // before left 4.0, which shows that NaN gives 1.0 and does not keep the old value.
    c.view.setMagnification(std::nan(""));
    EXPECT_DOUBLE_EQ(c.view.magnification(), 1.0);
}

TEST(PageScrollView, ZoomAboutAPointKeepsItInPlace)
{
    Canvas c;
    const QPointF p(400, 900);
    c.view.centerOn(p);
    QApplication::processEvents();
    const QPointF before = c.onScreen(p);
    QSignalSpy changed(&c.view, &PageScrollView::magnificationChanged);
    c.view.setMagnification(2.5, p);
    EXPECT_EQ(changed.count(), 1);
    // Scroll bars hold whole pixels, so the point can land up to about a pixel away.
    EXPECT_NEAR(c.onScreen(p).x(), before.x(), 1.0);
    EXPECT_NEAR(c.onScreen(p).y(), before.y(), 1.0);
    c.view.setMagnification(2.5, p);
    EXPECT_EQ(changed.count(), 1);  // no change, no signal

    // Without a point, the centre of the visible area stays.
    const QPointF centre = c.view.visibleSceneCentre();
    c.view.setMagnification(1.5);
    EXPECT_NEAR(c.view.visibleSceneCentre().x(), centre.x(), 1.5);
    EXPECT_NEAR(c.view.visibleSceneCentre().y(), centre.y(), 1.5);
}

TEST(PageScrollView, CtrlWheelZoomsAboutThePointerAndClamps)
{
    Canvas c;
    c.view.centerOn(600, 1500);
    QApplication::processEvents();
    QSignalSpy ended(&c.view, &PageScrollView::liveMagnificationEnded);
    const QPointF at(300, 200);
    // Taken before the zoom: this scene point must still be under the pointer afterwards. The
    // pointer is away from the viewport's centre, so zooming about the centre would not pass.
    const QPointF sceneAt = c.view.viewportTransform().inverted().map(at);
    sendWheel(c.view.viewport(), at, 120, Qt::ControlModifier);
    EXPECT_NEAR(c.view.magnification(), 1.1, 1e-9);
    EXPECT_NEAR(c.onScreen(sceneAt).x(), at.x(), 1.0);
    EXPECT_NEAR(c.onScreen(sceneAt).y(), at.y(), 1.0);
    // A wheel has no closing event, so a single notch already reports an end.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_NEAR(ended.last().at(0).toDouble(), 1.1, 1e-9);

    // Enough notches to pass the limit whether a step multiplies or adds: 1.1 to the power 41 is
    // about 50, and 1.1 + 40 * 0.1 is 5.1.
    for (int i = 0; i < 40; ++i)
        sendWheel(c.view.viewport(), at, 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(c.view.magnification(), 4.0);
    for (int i = 0; i < 80; ++i)
        sendWheel(c.view.viewport(), at, -120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(c.view.magnification(), 0.3);

    // A plain wheel scrolls and leaves the zoom alone.
    c.view.setMagnification(1.0);
    const int v = c.view.verticalScrollBar()->value();
    sendWheel(c.view.viewport(), at, -120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(c.view.magnification(), 1.0);
    EXPECT_GT(c.view.verticalScrollBar()->value(), v);
}

TEST(PageScrollView, PinchZoomsAndReportsTheEnd)
{
    Canvas c;
    QSignalSpy ended(&c.view, &PageScrollView::liveMagnificationEnded);
    const QPointF at(400, 300);
    sendGesture(c.view.viewport(), Qt::BeginNativeGesture, at, 0);
    sendGesture(c.view.viewport(), Qt::ZoomNativeGesture, at, 0.5);
    // One change of 0.5 from 1.0 gives 1.5.
    EXPECT_NEAR(c.view.magnification(), 1.5, 1e-9);
    EXPECT_EQ(ended.count(), 0);  // still pinching
    for (int i = 0; i < 10; ++i)
        sendGesture(c.view.viewport(), Qt::ZoomNativeGesture, at, 0.5);
    EXPECT_DOUBLE_EQ(c.view.magnification(), 4.0);
    sendGesture(c.view.viewport(), Qt::EndNativeGesture, at, 0);
    // Twelve events after the beginning, yet one report: it comes with the end of the gesture and
    // carries the clamped value.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_DOUBLE_EQ(ended.last().at(0).toDouble(), 4.0);

    sendGesture(c.view.viewport(), Qt::BeginNativeGesture, at, 0);
    for (int i = 0; i < 20; ++i)
        sendGesture(c.view.viewport(), Qt::ZoomNativeGesture, at, -0.5);
    sendGesture(c.view.viewport(), Qt::EndNativeGesture, at, 0);
    EXPECT_DOUBLE_EQ(c.view.magnification(), 0.3);
    EXPECT_DOUBLE_EQ(ended.last().at(0).toDouble(), 0.3);
}

TEST(PageScrollView, AnimatedZoomReachesItsTargetAboutThePoint)
{
    // Declared before the canvas, so the driver is in place before any animation starts and
    // outlives the view.
    ManualAnimationTime time;
    Canvas c;
    const QPointF p(320, 700);
    c.view.centerOn(p);
    QApplication::processEvents();
    const QPointF before = c.onScreen(p);
    QSignalSpy changed(&c.view, &PageScrollView::magnificationChanged);
    QSignalSpy finished(&c.view, &PageScrollView::magnificationAnimationFinished);
    c.view.animateMagnification(9.0, p, 120);
    EXPECT_TRUE(c.view.isAnimatingMagnification());
    EXPECT_EQ(finished.count(), 0);
    // Four frames, about half of the 120 ms, so the zoom must lie strictly between start and
    // target.
    time.advanceBy(64);
    EXPECT_TRUE(c.view.isAnimatingMagnification());
    EXPECT_GT(c.view.magnification(), 1.0);
    EXPECT_LT(c.view.magnification(), 4.0);
    time.advanceBy(96);  // the animation's first frame comes one frame after its start
    EXPECT_FALSE(c.view.isAnimatingMagnification());
    EXPECT_DOUBLE_EQ(c.view.magnification(), 4.0);  // clamped target
    ASSERT_EQ(finished.count(), 1);  // the owner places the pages again then
    EXPECT_DOUBLE_EQ(finished.last().at(0).toDouble(), 4.0);
    EXPECT_GT(changed.count(), 1);                  // went through steps
    EXPECT_NEAR(c.onScreen(p).x(), before.x(), 1.0);
    EXPECT_NEAR(c.onScreen(p).y(), before.y(), 1.0);

    c.view.animateMagnification(0.5, p, 0);  // no duration: at once
    EXPECT_FALSE(c.view.isAnimatingMagnification());
    EXPECT_DOUBLE_EQ(c.view.magnification(), 0.5);
    // A zoom without duration still reports its end, so owners need no separate path for it.
    EXPECT_EQ(finished.count(), 2);

    // Replaced before its end: only the last animation reports, also once the first one's
    // time is over.
    c.view.animateMagnification(2.0, p, 200);
    c.view.animateMagnification(1.0, p, 60);
    // Six frames cover the 60 ms of the second animation but not the 200 ms of the first. The
    // count rises from 2 to 3, for the second alone.
    time.advanceBy(96);
    EXPECT_FALSE(c.view.isAnimatingMagnification());
    EXPECT_EQ(finished.count(), 3);
    // Now 352 ms after the start, well past the first animation's 200 ms: it must neither report
    // nor pull the zoom towards 2.0.
    time.advanceBy(256);
    EXPECT_EQ(finished.count(), 3);
    EXPECT_DOUBLE_EQ(c.view.magnification(), 1.0);
}

TEST(PageScrollView, RulerFollowsZoomAndScrolling)
{
    Canvas c;
    // In scene coordinates: check() expects the ruler's zero where scene x = 100 appears on
    // screen.
    c.view.setRulerOrigin(100);
    CentimetreRuler *r = c.view.ruler();
    ASSERT_TRUE(r->isVisible());
    EXPECT_EQ(r->height(), CentimetreRuler::Thickness);
    EXPECT_EQ(r->width(), c.view.viewport()->width());

    // Run again after each zoom or scroll. At 96 dots per inch a centimetre is about 37.8 pixels
    // at 100 % and 75.6 at magnification 2.0.
    auto check = [&] {
        const double m = c.view.magnification();
        // A centimetre on the ruler is a real one: the logical dots per inch over 2.54 at 100 %.
        EXPECT_NEAR(r->xForCentimetres(1) - r->xForCentimetres(0), c.view.logicalDpiX() / 2.54 * m, 1e-6);
        EXPECT_NEAR(r->xForCentimetres(0), c.onScreen(QPointF(100, 0)).x(), 1e-6);
        EXPECT_NEAR(r->centimetresAtX(r->xForCentimetres(3.5)), 3.5, 1e-9);
    };
    check();
    c.view.setMagnification(2.0);
    check();
    const double x0 = r->xForCentimetres(0);
    // Scrolling right by 50 pixels moves the content, and the ruler's zero with it, 50 pixels
    // left.
    c.view.horizontalScrollBar()->setValue(c.view.horizontalScrollBar()->value() + 50);
    EXPECT_NEAR(r->xForCentimetres(0), x0 - 50, 1e-6);
    check();

    QImage img(r->size(), QImage::Format_ARGB32);
    r->render(&img);
    // Kept for looking at; no expectation compares the picture.
    img.save(QStringLiteral(VELMORA_BINARY_DIR "/ruler.png"));

    c.view.setRulerVisible(false);
    EXPECT_FALSE(r->isVisible());
    // The ruler takes its height from the viewport's top: hidden, the viewport starts right below
    // the frame; shown, one Thickness lower.
    EXPECT_EQ(c.view.viewport()->geometry().top(), c.view.frameWidth());
    c.view.setRulerVisible(true);
    EXPECT_EQ(c.view.viewport()->geometry().top(), c.view.frameWidth() + CentimetreRuler::Thickness);
}

TEST(PageScrollView, ResizingReportsTheNewVisibleSize)
{
    Canvas c;
    QSignalSpy resized(&c.view, &PageScrollView::viewportResized);
    c.view.resize(500, 400);
    QApplication::processEvents();
    // One resize may be reported several times, so only the last report has to match the final
    // size.
    ASSERT_GE(resized.count(), 1);
    EXPECT_EQ(resized.last().at(0).toSize(), c.view.viewport()->size());

    // Hiding or showing the ruler changes the visible area too (the pages are placed again).
    for (bool visible : {false, true}) {
        // Drops the reports of the previous round, so that this change must produce its own.
        resized.clear();
        const int before = c.view.viewport()->height();
        c.view.setRulerVisible(visible);
        QApplication::processEvents();
        EXPECT_EQ(c.view.viewport()->height(), before + (visible ? -1 : 1) * CentimetreRuler::Thickness);
        ASSERT_GE(resized.count(), 1) << visible;
        EXPECT_EQ(resized.last().at(0).toSize(), c.view.viewport()->size());
    }
}
