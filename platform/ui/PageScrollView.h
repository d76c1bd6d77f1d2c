#pragma once
// The zoomable canvas of the pages: a QGraphicsView on the page scene (scene units are points)
// with magnification 0.3 to 4.0 and a horizontal centimetre ruler above the pages.
//
// * Magnification is set by code (setMagnification, optionally about a scene point so that the
//   point stays under the same place of the screen, or animated), with Ctrl+wheel (about the
//   pointer) and with a pinch (native zoom gesture or QPinchGesture). It is always clamped to
//   [MinimumMagnification, MaximumMagnification]. At the end of a pinch, and after each
//   Ctrl+wheel step, liveMagnificationEnded() carries the final value.
// * The ruler counts centimetres from rulerOrigin() (a scene x, e.g. the left edge of the text
//   of the first page); it follows zoom and horizontal scrolling.
// * viewportResized() fires whenever the visible area changes size (the owner re-places the
//   pages then).
//
//   PageScrollView view(&scene);
//   view.setRulerOrigin(28 + 72);                // zero at the left margin of the first sheet
//   view.animateMagnification(2.0, QPointF(300, 400), 250);

#include <QGraphicsView>
#include <QPointer>

class QVariantAnimation;
class PageScrollView;

class CentimetreRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int Thickness = 22;
    static constexpr double PointsPerCentimetre = 72.0 / 2.54;

    explicit CentimetreRuler(PageScrollView *view);
    QSize sizeHint() const override;
    // Ruler x (same as viewport x) of a distance in centimetres from the origin.
    double xForCentimetres(double centimetres) const;
    // Distance in centimetres from the origin under a ruler x.
    double centimetresAtX(double x) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageScrollView *m_view;
};

class PageScrollView : public QGraphicsView {
    Q_OBJECT
    Q_PROPERTY(double magnification READ magnification WRITE setMagnification NOTIFY magnificationChanged)

public:
    static constexpr double MinimumMagnification = 0.3;
    static constexpr double MaximumMagnification = 4.0;

    explicit PageScrollView(QGraphicsScene *scene = nullptr, QWidget *parent = nullptr);
    ~PageScrollView() override;

    static double clampMagnification(double m);

    double magnification() const { return m_magnification; }
    // Keeps the centre of the visible area in place.
    void setMagnification(double magnification);
    // Keeps scenePoint at the same place of the viewport.
    void setMagnification(double magnification, QPointF scenePoint);
    // Animated change about scenePoint (durationMs <= 0: at once). A running animation is
    // replaced by the new one. magnificationAnimationFinished() tells when it is over (at once
    // for durationMs <= 0; never for an animation that another replaced).
    void animateMagnification(double magnification, QPointF scenePoint, int durationMs = 250);
    bool isAnimatingMagnification() const;
    // Centre of the visible part of the scene.
    QPointF visibleSceneCentre() const;
    QRectF visibleSceneRect() const;

    bool isRulerVisible() const { return m_rulerVisible; }
    void setRulerVisible(bool visible);
    CentimetreRuler *ruler() const { return m_ruler; }
    double rulerOrigin() const { return m_rulerOrigin; }
    void setRulerOrigin(double sceneX);

signals:
    void magnificationChanged(double magnification);
    void liveMagnificationEnded(double magnification);
    void magnificationAnimationFinished(double magnification);
    void viewportResized(QSize size);
    void rulerVisibilityChanged(bool visible);

protected:
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyMagnification(double m, QPointF scenePoint, QPointF viewportPoint);
    void layoutRuler();

    double m_magnification = 1.0;
    double m_rulerOrigin = 0;
    bool m_rulerVisible = true;
    bool m_pinching = false;
    CentimetreRuler *m_ruler = nullptr;
    QPointer<QVariantAnimation> m_animation;
};
