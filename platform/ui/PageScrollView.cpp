#include "platform/ui/PageScrollView.h"

#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

// ---- ruler -----------------------------------------------------------------------------------

CentimetreRuler::CentimetreRuler(PageScrollView *view) : QWidget(view), m_view(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CentimetreRuler::sizeHint() const { return QSize(200, Thickness); }

double CentimetreRuler::xForCentimetres(double centimetres) const
{
    const double sceneX = m_view->rulerOrigin() + centimetres * PointsPerCentimetre;
    return m_view->viewportTransform().map(QPointF(sceneX, 0)).x();
}

double CentimetreRuler::centimetresAtX(double x) const
{
    const QPointF scene = m_view->viewportTransform().inverted().map(QPointF(x, 0));
    return (scene.x() - m_view->rulerOrigin()) / PointsPerCentimetre;
}

void CentimetreRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF2));
    p.setPen(QColor(0xC8, 0xC8, 0xC4));
    p.drawLine(0, height() - 1, width(), height() - 1);

    const double pxPerCm = std::abs(xForCentimetres(1) - xForCentimetres(0));
    if (pxPerCm <= 0.01)
        return;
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
    const double first = std::floor(centimetresAtX(0)) - 1;
    const double last = std::ceil(centimetresAtX(width())) + 1;
    const QColor tick(0x6E, 0x6E, 0x6A);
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
        if (cm % labelEvery == 0) {
            const double x = xForCentimetres(cm);
            const QString label = QString::number(std::abs(cm));
            p.setPen(QColor(0x3A, 0x3A, 0x38));
            p.drawText(QRectF(x + 2, 1, 30, 11), Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
}

// ---- view ------------------------------------------------------------------------------------

PageScrollView::PageScrollView(QGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    viewport()->grabGesture(Qt::PinchGesture);
    m_ruler = new CentimetreRuler(this);
    setViewportMargins(0, CentimetreRuler::Thickness, 0, 0);
    layoutRuler();
}

PageScrollView::~PageScrollView()
{
    if (m_animation)
        m_animation->stop();
}

double PageScrollView::clampMagnification(double m)
{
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

void PageScrollView::setMagnification(double magnification, QPointF scenePoint)
{
    const QPointF at = viewportTransform().map(scenePoint);
    applyMagnification(magnification, scenePoint, at);
}

void PageScrollView::applyMagnification(double m, QPointF scenePoint, QPointF viewportPoint)
{
    m = clampMagnification(m);
    const bool changed = !qFuzzyCompare(m, m_magnification);
    m_magnification = m;
    setTransform(QTransform::fromScale(m, m));
    // Scroll so that scenePoint lies under viewportPoint again (as far as the scroll range lets).
    const QPointF now = viewportTransform().map(scenePoint);
    const QPointF delta = now - viewportPoint;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(delta.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(delta.y()));
    m_ruler->update();
    if (changed)
        emit magnificationChanged(m);
}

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
    setViewportMargins(0, visible ? CentimetreRuler::Thickness : 0, 0, 0);
    m_ruler->setVisible(visible);
    layoutRuler();
    emit rulerVisibilityChanged(visible);
}

void PageScrollView::setRulerOrigin(double sceneX)
{
    if (!std::isfinite(sceneX))
        return;
    m_rulerOrigin = sceneX;
    m_ruler->update();
}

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
    if (dx != 0)
        m_ruler->update();
}

void PageScrollView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const QPoint d = event->angleDelta();
        const int steps = d.y() != 0 ? d.y() : d.x();
        if (steps != 0) {
            const QPointF vp = event->position();
            const QPointF scenePoint = viewportTransform().inverted().map(vp);
            applyMagnification(m_magnification * std::pow(1.1, steps / 120.0), scenePoint, vp);
            emit liveMagnificationEnded(m_magnification);
        }
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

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
            applyMagnification(m_magnification * (1.0 + g->value()), scenePoint, vp);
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
                applyMagnification(m_magnification * pinch->scaleFactor(), scenePoint, vp);
            }
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                emit liveMagnificationEnded(m_magnification);
            ge->accept(pinch);
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}
