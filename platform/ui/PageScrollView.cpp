/*
 * A graphics view that magnifies its scene about a chosen point, with a centimetre ruler in the
 * margin above its viewport. Zooming by wheel, pinch, animation or call goes through
 * applyMagnification, which clamps the factor, sets the transform and scrolls the chosen point
 * back to its place. The ruler keeps no geometry of its own: it maps through the view's
 * viewportTransform and reads the view's origin and paragraph, so the view repaints it when one of
 * these changes. A marker dragged on the ruler is only a preview until the button is released;
 * markerDragged then reports the new value, and the paragraph itself is left to the receiver.
 */
#include "platform/ui/PageScrollView.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// ---- ruler -----------------------------------------------------------------------------------

CentimetreRuler::CentimetreRuler(PageScrollView *view) : QWidget(view), m_view(view)
{
    // paintEvent fills the whole rectangle first, which this attribute requires: Qt no longer
    // clears the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down, and the cursor could not
    // change over a marker.
    setMouseTracking(true);
}

QSize CentimetreRuler::sizeHint() const { return QSize(200, Thickness); }

double CentimetreRuler::xForCentimetres(double centimetres) const
{
    // The result is a viewport x, usable as a ruler x because layoutRuler gives both the same left
    // edge and width.
    const double sceneX = m_view->rulerOrigin() + centimetres * PointsPerCentimetre;
    return m_view->viewportTransform().map(QPointF(sceneX, 0)).x();
}

double CentimetreRuler::centimetresAtX(double x) const
{
    const QPointF scene = m_view->viewportTransform().inverted().map(QPointF(x, 0));
    return (scene.x() - m_view->rulerOrigin()) / PointsPerCentimetre;
}

namespace {

QColor mixed(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

double CentimetreRuler::xForSceneX(double sceneX) const
{
    return m_view->viewportTransform().map(QPointF(sceneX, 0)).x();
}

double CentimetreRuler::sceneXAtX(double x) const
{
    return m_view->viewportTransform().inverted().map(QPointF(x, 0)).x();
}

// Where a marker is drawn and can be grabbed. While it is dragged, the drag's value replaces the
// paragraph's, so the marker follows the pointer although the paragraph has not changed. A tab
// index out of range counts as 0, the left edge of the column.
double CentimetreRuler::markerX(RulerMarker marker, int tabIndex) const
{
    const std::optional<RulerParagraph> &para = m_view->rulerParagraph();
    if (!para)
        return 0;
    double value = 0;
    if (m_drag && m_drag->marker == marker && (marker != RulerMarker::TabStop || m_drag->tabIndex == tabIndex))
        value = m_drag->value;
    else if (marker == RulerMarker::FirstLineIndent)
        value = para->firstLineIndent;
    else if (marker == RulerMarker::LeftIndent)
        value = para->leftIndent;
    else if (marker == RulerMarker::RightIndent)
        value = para->rightIndent;
    else if (tabIndex >= 0 && tabIndex < para->tabStops.size())
        value = para->tabStops.at(tabIndex);
    // The right indent is counted inwards from the column's right edge, the others from its left
    // edge. With a column from 70 to 520, a right indent of 20 lies at 500 and a left indent of 20
    // at 90.
    return xForSceneX(marker == RulerMarker::RightIndent ? para->textRight - value : para->textLeft + value);
}

// The upper half of the ruler answers only for the first-line indent, the lower half for the rest,
// so the first-line and left indents can be told apart when they share an x. tabIndex is written
// only when a tab stop is hit.
std::optional<RulerMarker> CentimetreRuler::markerAt(QPointF point, int *tabIndex) const
{
    const std::optional<RulerParagraph> &para = m_view->rulerParagraph();
    if (!para || !para->hasIndents)
        return std::nullopt;
    const auto near = [&](double x) { return std::abs(point.x() - x) <= MarkerReach; };
    if (point.y() < height() / 2.0)
        return near(markerX(RulerMarker::FirstLineIndent)) ? std::optional(RulerMarker::FirstLineIndent) : std::nullopt;
    // The order decides between markers that overlap: left indent, right indent, then tab stops by
    // index. A tab stop lying under an indent is reached only after the indent is moved away.
    for (RulerMarker m : {RulerMarker::LeftIndent, RulerMarker::RightIndent})
        if (near(markerX(m)))
            return m;
    for (int i = 0; i < para->tabStops.size(); ++i) {
        if (near(markerX(RulerMarker::TabStop, i))) {
            if (tabIndex)
                *tabIndex = i;
            return RulerMarker::TabStop;
        }
    }
    return std::nullopt;
}

// Turns a pointer position into an indent or tab value, the inverse of markerX. The view must have
// a paragraph: it is dereferenced here without a test, so the caller checks first.
double CentimetreRuler::valueAt(const Drag &drag, double x, bool free) const
{
    const RulerParagraph &para = *m_view->rulerParagraph();
    // Taking off the grab offset keeps the marker from jumping to the pointer: grabbed at 103 when
    // it stands at 100, it goes to 150 when the pointer reaches 153.
    const double sceneX = sceneXAtX(x - drag.grabOffset);
    double value = drag.marker == RulerMarker::RightIndent ? para.textRight - sceneX : sceneX - para.textLeft;
    // Snapping goes to the nearest step, so 2.6 steps become 3. The clamp comes after it, which
    // means the far limit can be a value that is not a whole number of steps.
    if (!free)
        value = std::round(value / DragStep) * DragStep;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, if the column's edges were reversed.
    return std::clamp(value, 0.0, std::max(0.0, para.textRight - para.textLeft));
}

void CentimetreRuler::mousePressEvent(QMouseEvent *event)
{
    int tab = 0;
    const std::optional<RulerMarker> marker =
        event->button() == Qt::LeftButton ? markerAt(event->position(), &tab) : std::nullopt;
    if (!marker) {
        QWidget::mousePressEvent(event);
        return;
    }
    Drag drag;
    drag.marker = *marker;
    drag.tabIndex = tab;
    drag.grabOffset = event->position().x() - markerX(*marker, tab);
    // A marker was found, so markerAt has already seen a paragraph, and tab is a valid index when
    // the marker is a tab stop.
    const RulerParagraph &para = *m_view->rulerParagraph();
    drag.original = *marker == RulerMarker::FirstLineIndent ? para.firstLineIndent
                    : *marker == RulerMarker::LeftIndent    ? para.leftIndent
                    : *marker == RulerMarker::RightIndent   ? para.rightIndent
                                                            : para.tabStops.at(tab);
    // Starting from the original value means that a click without a move changes nothing on
    // release.
    drag.value = drag.original;
    m_drag = drag;
    update();
    event->accept();
}

void CentimetreRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag) {
        // The pointer shows that a marker can be moved.
        setCursor(markerAt(event->position()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The paragraph can be withdrawn during a drag. The drag is then dropped without a signal, as
    // there is no column left to measure against.
    if (!m_view->rulerParagraph()) {
        m_drag.reset();
        update();
        return;
    }
    // Alt held during the move lifts the snapping; it is read at each move, so it can be pressed
    // or released mid-drag.
    m_drag->value = valueAt(*m_drag, event->position().x(), event->modifiers() & Qt::AltModifier);
    update();
}

void CentimetreRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drag) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag is copied and cleared before the signal, so a receiver that sets a new paragraph
    // sees the markers placed from that paragraph and no longer from the drag.
    const Drag drag = *m_drag;
    m_drag.reset();
    update();
    // A marker brought back to its starting value, within 0.01, is not reported as a change.
    if (m_view->rulerParagraph() && std::abs(drag.value - drag.original) > 0.01)
        emit markerDragged(drag.marker, drag.value, drag.tabIndex, drag.original);
}

// Needs a paragraph; paintEvent calls it only for one that has indents. Each triangle has its tip
// on the marker's x, pointing down for the first line and up for the left and right indents, which
// matches the halves tested by markerAt.
void CentimetreRuler::paintMarkers(QPainter &p) const
{
    const RulerParagraph &para = *m_view->rulerParagraph();
    const double h = height();
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor face = palette().color(QPalette::Base);
    const QColor active = palette().color(QPalette::Highlight);
    const auto fillFor = [&](RulerMarker m, int tab) {
        return m_drag && m_drag->marker == m && (m != RulerMarker::TabStop || m_drag->tabIndex == tab) ? active : face;
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(ink, 0.75), 1));
    const auto triangle = [&](double x, bool top, const QColor &fill) {
        QPolygonF t;
        if (top)
            t << QPointF(x - 4.5, 0.5) << QPointF(x + 4.5, 0.5) << QPointF(x, 7);
        else
            t << QPointF(x - 4.5, h - 1.5) << QPointF(x + 4.5, h - 1.5) << QPointF(x, h - 8);
        p.setBrush(fill);
        p.drawPolygon(t);
    };
    triangle(markerX(RulerMarker::FirstLineIndent), true, fillFor(RulerMarker::FirstLineIndent, 0));
    triangle(markerX(RulerMarker::LeftIndent), false, fillFor(RulerMarker::LeftIndent, 0));
    triangle(markerX(RulerMarker::RightIndent), false, fillFor(RulerMarker::RightIndent, 0));
    for (int i = 0; i < para.tabStops.size(); ++i) {
        const double x = markerX(RulerMarker::TabStop, i);
        const QColor c = fillFor(RulerMarker::TabStop, i) == active ? active : withAlpha(ink, 0.85);
        p.setPen(QPen(c, 1.5));
        p.drawLine(QPointF(x, h - 10), QPointF(x, h - 4));
        p.drawLine(QPointF(x, h - 4), QPointF(x + 5, h - 4));
    }
    // Where the dragged marker would land, across the ruler.
    if (m_drag) {
        const double x = markerX(m_drag->marker, m_drag->tabIndex);
        p.setPen(QPen(withAlpha(active, 0.9), 1, Qt::DotLine));
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    }
}

void CentimetreRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor window = palette().color(QPalette::Window);
    const QColor ink = palette().color(QPalette::WindowText);
    // Painted from back to front: ruler background, page, text column, base line, graduations,
    // then markers. Each layer covers part of the one before, so the order matters.
    p.fillRect(rect(), mixed(window, ink, 0.04));
    // The sheet: its margins shaded, the column's text on the paper's colour.
    const std::optional<RulerParagraph> &para = m_view->rulerParagraph();
    if (para) {
        const double l = xForSceneX(para->pageLeft), r = xForSceneX(para->pageRight);
        p.fillRect(QRectF(l, 0, r - l, height()), mixed(window, ink, 0.12));
        const double tl = xForSceneX(para->textLeft), tr = xForSceneX(para->textRight);
        p.fillRect(QRectF(tl, 0, tr - tl, height()), palette().color(QPalette::Base));
    }
    p.setPen(withAlpha(ink, 0.25));
    p.drawLine(0, height() - 1, width(), height() - 1);

    // The size of a centimetre on screen chooses the graduations. At 37.8 pixels, millimetres
    // would be 3.78 apart, under the limit of 4, so halves are drawn and each centimetre is
    // labelled. At 10 pixels halves still fit, but labels need 24 pixels, so the interval doubles
    // from 1 to 4.
    const double pxPerCm = std::abs(xForCentimetres(1) - xForCentimetres(0));
    // This bound also keeps the doubling of labelEvery and the number of centimetres to go through
    // finite when the scale is close to zero.
    if (pxPerCm > 0.01) {
        // Subdivisions that stay readable: millimetres, half centimetres, or whole ones only.
        int subdivisions = 10;
        if (pxPerCm / 10 < 4)
            subdivisions = pxPerCm / 2 >= 4 ? 2 : 1;
        int labelEvery = 1;
        while (pxPerCm * labelEvery < 24)
            labelEvery *= 2;

        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        // One centimetre more on each side: a label is drawn to the right of its tick, so it can
        // still show when the tick itself is just off the left edge.
        const double first = std::floor(centimetresAtX(0)) - 1;
        const double last = std::ceil(centimetresAtX(width())) + 1;
        const QColor tick = withAlpha(ink, 0.6);
        for (int cm = int(first); cm <= int(last); ++cm) {
            for (int s = 0; s < subdivisions; ++s) {
                const double x = xForCentimetres(cm + double(s) / subdivisions);
                if (x < -1 || x > width() + 1)
                    continue;
                int len = 3;
                if (s == 0)
                    len = 8;
                else if (subdivisions == 10 && s == 5)
                    len = 5;
                else if (subdivisions == 2)
                    len = 5;
                p.setPen(tick);
                p.drawLine(QPointF(x, height() - 1), QPointF(x, height() - 1 - len));
            }
            // The remainder is also 0 for negative multiples, so labels keep their interval left
            // of the origin. They are shown without sign: 2, 1, 0, 1, 2.
            if (cm % labelEvery == 0) {
                const double x = xForCentimetres(cm);
                const QString label = QString::number(std::abs(cm));
                p.setPen(withAlpha(ink, 0.85));
                p.drawText(QRectF(x + 2, 1, 30, 11), Qt::AlignLeft | Qt::AlignTop, label);
            }
        }
    }
    if (para && para->hasIndents)
        paintMarkers(p);
}

// ---- view ------------------------------------------------------------------------------------

PageScrollView::PageScrollView(QGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    // Both anchors are off because applyMagnification does its own scrolling; an anchor of Qt's
    // would move the view as well and the chosen point would slip.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // Grabbed on the viewport, so that the pinch arrives in viewportEvent.
    viewport()->grabGesture(Qt::PinchGesture);
    m_ruler = new CentimetreRuler(this);
    setViewportMargins(0, CentimetreRuler::Thickness, 0, 0);
    layoutRuler();
    // The density is stored before the first transform is set, and followScreen later compares
    // against it.
    m_pixelsPerPoint = logicalDpiX() / 72.0;
    setTransform(QTransform::fromScale(scale(), scale()));
}

PageScrollView::~PageScrollView()
{
    // Stopped first, so that no further step calls back into a view being destroyed.
    if (m_animation)
        m_animation->stop();
}

double PageScrollView::clampMagnification(double m)
{
    // std::clamp would let NaN through, and it would then reach the transform. Infinity also gives
    // 1.0 here, not the maximum.
    if (!std::isfinite(m))
        return 1.0;
    return std::clamp(m, MinimumMagnification, MaximumMagnification);
}

QRectF PageScrollView::visibleSceneRect() const
{
    return viewportTransform().inverted().mapRect(QRectF(viewport()->rect()));
}

QPointF PageScrollView::visibleSceneCentre() const { return visibleSceneRect().center(); }

void PageScrollView::setMagnification(double magnification)
{
    const QRectF vp(viewport()->rect());
    applyMagnification(magnification, visibleSceneCentre(), vp.center());
}

// Keeps scenePoint at the place it has on screen now, whereas the overload without a point keeps
// the centre of the viewport.
void PageScrollView::setMagnification(double magnification, QPointF scenePoint)
{
    const QPointF at = viewportTransform().map(scenePoint);
    applyMagnification(magnification, scenePoint, at);
}

// The single place where the magnification changes. scenePoint is in scene coordinates and
// viewportPoint in viewport pixels; the caller must work both out before the call, since the
// transform changes here.
void PageScrollView::applyMagnification(double m, QPointF scenePoint, QPointF viewportPoint)
{
    m = clampMagnification(m);
    const bool changed = !qFuzzyCompare(m, m_magnification);
    m_magnification = m;
    setTransform(QTransform::fromScale(scale(), scale()));
    // Scroll so that scenePoint lies under viewportPoint again (as far as the scroll range lets).
    const QPointF now = viewportTransform().map(scenePoint);
    // If the point now falls at x = 340 and belongs at 300, the scroll bar advances by 40 and the
    // contents move 40 to the left. Scroll bars hold whole pixels, so up to half a pixel of error
    // can remain.
    const QPointF delta = now - viewportPoint;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(delta.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(delta.y()));
    // A change of scale does not always scroll sideways, so the repaint in scrollContentsBy is not
    // enough.
    m_ruler->update();
    // Emitted last: receivers find the transform and the scroll position already settled.
    if (changed)
        emit magnificationChanged(m);
}

// A viewport of 1200 pixels, a width of 600 and 4/3 pixel per point give 1200 / 800 = 1.5. A width
// that is zero, negative or not finite returns the current magnification, so applying the result
// changes nothing.
double PageScrollView::magnificationToFitWidth(double sceneWidth) const
{
    if (!(sceneWidth > 0) || !std::isfinite(sceneWidth))
        return m_magnification;
    return clampMagnification(viewport()->width() / (sceneWidth * m_pixelsPerPoint));
}

// Adapts to the screen's density, for instance from 96 dpi (1.33 pixel per point) to 144 dpi (2),
// keeping the magnification and the scene point at the centre. It returns at once when the density
// is the same, so it can be called freely.
void PageScrollView::followScreen()
{
    const double ppp = logicalDpiX() / 72.0;
    if (!(ppp > 0) || qFuzzyCompare(ppp, m_pixelsPerPoint))
        return;
    const QPointF centre = visibleSceneCentre();
    m_pixelsPerPoint = ppp;
    applyMagnification(m_magnification, centre, QRectF(viewport()->rect()).center());
    // The magnification itself is unchanged, so magnificationChanged stays silent; this signal
    // lets a receiver work out again a fit that depends on the density.
    emit viewportResized(viewport()->size());
}

void PageScrollView::changeEvent(QEvent *event)
{
    QGraphicsView::changeEvent(event);
    // A window moved to a screen of another density, or a new font resolution.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::FontChange)
        followScreen();
}

void PageScrollView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // The density read in the constructor may be that of another screen than the one the window
    // appears on.
    followScreen();
}

// Ends with magnificationAnimationFinished, at once when the duration is zero or less. An
// animation replaced before its end does not emit it, because stop() midway does not raise
// finished.
void PageScrollView::animateMagnification(double magnification, QPointF scenePoint, int durationMs)
{
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
    }
    const double target = clampMagnification(magnification);
    if (durationMs <= 0) {
        setMagnification(target, scenePoint);
        emit magnificationAnimationFinished(m_magnification);
        return;
    }
    // Taken once, at the start: every step brings the scene point back under this same pixel, so
    // rounding does not add up from step to step.
    const QPointF at = viewportTransform().map(scenePoint);
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_magnification);
    animation->setEndValue(target);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, scenePoint, at](const QVariant &v) { applyMagnification(v.toDouble(), scenePoint, at); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target, scenePoint, at] {
        applyMagnification(target, scenePoint, at);
        animation->deleteLater();
        emit magnificationAnimationFinished(m_magnification);
    });
    m_animation = animation;
    animation->start();
}

bool PageScrollView::isAnimatingMagnification() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void PageScrollView::setRulerVisible(bool visible)
{
    if (visible == m_rulerVisible)
        return;
    m_rulerVisible = visible;
    // The margin is what makes room for the ruler; at 0 the viewport takes that height back. The
    // ruler is laid out again afterwards because the viewport has moved.
    setViewportMargins(0, visible ? CentimetreRuler::Thickness : 0, 0, 0);
    m_ruler->setVisible(visible);
    layoutRuler();
    emit rulerVisibilityChanged(visible);
}

void PageScrollView::setRulerOrigin(double sceneX)
{
    // Called after every reflow with the same origin: the ruler is repainted only when it moves.
    if (!std::isfinite(sceneX) || sceneX == m_rulerOrigin)
        return;
    m_rulerOrigin = sceneX;
    m_ruler->update();
}

void PageScrollView::setRulerParagraph(const std::optional<RulerParagraph> &paragraph)
{
    // Compared as a whole, so setting an equal paragraph again costs no repaint. An empty one
    // removes the page shading and the markers but leaves the graduations.
    if (paragraph == m_rulerParagraph)
        return;
    m_rulerParagraph = paragraph;
    m_ruler->update();
}

// Places the ruler in the margin just above the viewport, with the same left edge and width. The
// ruler's conversions rely on this: an x in the viewport is the same x in the ruler.
void PageScrollView::layoutRuler()
{
    const QRect vp = viewport()->geometry();
    m_ruler->setGeometry(vp.left(), vp.top() - CentimetreRuler::Thickness, vp.width(), CentimetreRuler::Thickness);
    m_ruler->update();
}

void PageScrollView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    layoutRuler();
    emit viewportResized(viewport()->size());
}

void PageScrollView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Vertical scrolling leaves the ruler as it is, since it only shows horizontal positions.
    if (dx != 0)
        m_ruler->update();
}

void PageScrollView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const QPoint d = event->angleDelta();
        // The horizontal delta is used when there is no vertical one.
        const int steps = d.y() != 0 ? d.y() : d.x();
        if (steps != 0) {
            const QPointF vp = event->position();
            const QPointF scenePoint = viewportTransform().inverted().map(vp);
            // A delta of 120 multiplies by 1.1, one of 240 by 1.21 and one of 60 by about 1.05.
            // Being a power, a turn back undoes a turn forward, as long as no limit was reached.
            applyMagnification(m_magnification * std::pow(1.1, steps / 120.0), scenePoint, vp);
            // A wheel has no end of gesture, so each event counts as a complete one.
            emit liveMagnificationEnded(m_magnification);
        }
        // Accepted even without a delta, so the view does not scroll while Ctrl is held.
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

// Handles pinches in the two forms Qt delivers: native gestures, bracketed by a begin and an end,
// and the recognised QPinchGesture. In both, liveMagnificationEnded follows once the fingers are
// done. Other events go to the base class.
bool PageScrollView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *g = static_cast<QNativeGestureEvent *>(event);
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinching = true;
            return true;
        case Qt::ZoomNativeGesture: {
            const QPointF vp = g->position();
            const QPointF scenePoint = viewportTransform().inverted().map(vp);
            // The value is an increment relative to the current size: 0.05 multiplies the
            // magnification by 1.05.
            applyMagnification(m_magnification * (1.0 + g->value()), scenePoint, vp);
            // A zoom that comes without a begin will not be closed by the end case below, so it
            // reports its own end.
            if (!m_pinching)
                emit liveMagnificationEnded(m_magnification);
            return true;
        }
        case Qt::EndNativeGesture:
            if (m_pinching) {
                m_pinching = false;
                emit liveMagnificationEnded(m_magnification);
            }
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto *ge = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                const QPointF vp = viewport()->mapFromGlobal(pinch->centerPoint().toPoint());
                const QPointF scenePoint = viewportTransform().inverted().map(vp);
                // scaleFactor is relative to the previous event of the pinch, so the factors are
                // multiplied one after the other.
                applyMagnification(m_magnification * pinch->scaleFactor(), scenePoint, vp);
            }
            // A cancelled pinch keeps the magnification it had reached and is reported like a
            // finished one.
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                emit liveMagnificationEnded(m_magnification);
            ge->accept(pinch);
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}
