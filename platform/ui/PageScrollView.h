#pragma once
// The zoomable canvas of the pages: a QGraphicsView on the page scene (scene units are points)
// with magnification 0.3 to 4.0 and a horizontal centimetre ruler above the pages.
//
// * Magnification 1 is real size: a point is 1/72 inch on the screen, at the screen's logical
//   dots per inch (96 on most desktops, so an A4 sheet of 595.3 pt is 794 pixels wide). The
//   view's transform scales by magnification × pixelsPerPoint(); code that turns viewport
//   pixels into points uses scale() or the view's transform, never the magnification alone.
// * Magnification is set by code (setMagnification, optionally about a scene point so that the
//   point stays under the same place of the screen, or animated), with Ctrl+wheel (about the
//   pointer) and with a pinch (native zoom gesture or QPinchGesture). It is always clamped to
//   [MinimumMagnification, MaximumMagnification]. At the end of a pinch, and after each
//   Ctrl+wheel step, liveMagnificationEnded() carries the final value.
// * The ruler counts centimetres from rulerOrigin() (a scene x, e.g. the left edge of the text
//   of the first page); it follows zoom and horizontal scrolling. Given the paragraph at the
//   caret (setRulerParagraph), it counts from that paragraph's column instead, shades the
//   sheet's margins, and shows the paragraph's indents (first line at the top, left and right
//   at the bottom) and tab stops; each can be dragged (markerDragged at the release).
// * viewportResized() fires whenever the visible area changes size (the owner re-places the
//   pages then).
//
//   PageScrollView view(&scene);
//   view.setRulerOrigin(28 + 72);                // zero at the left margin of the first sheet
//   view.animateMagnification(2.0, QPointF(300, 400), 250);

#include <QGraphicsView>
#include <QPointer>
#include <optional>

class QVariantAnimation;
class PageScrollView;

// What the ruler shows of the paragraph at the caret. Every x is a scene x (points); indents and
// tab stops are distances in points.
struct RulerParagraph {
    double pageLeft = 0, pageRight = 0;  // the sheet's edges
    double textLeft = 0, textRight = 0;  // the edges of the column's text (the margins' inner sides)
    bool hasIndents = false;             // the indents and tab stops below are shown
    double firstLineIndent = 0;          // from textLeft
    double leftIndent = 0;               // from textLeft (every line but the first)
    double rightIndent = 0;              // from textRight, inward
    QList<double> tabStops;              // from textLeft
    bool operator==(const RulerParagraph &) const = default;
};

// A marker of the ruler that can be dragged.
enum class RulerMarker { FirstLineIndent, LeftIndent, RightIndent, TabStop };

class CentimetreRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int Thickness = 22;
    static constexpr double PointsPerCentimetre = 72.0 / 2.54;
    // A drag lands on multiples of this (points) unless Alt is held.
    static constexpr double DragStep = PointsPerCentimetre / 4;
    // Half the width, in pixels, of the area around a marker that a press takes.
    static constexpr int MarkerReach = 5;

    explicit CentimetreRuler(PageScrollView *view);
    QSize sizeHint() const override;
    // Ruler x (same as viewport x) of a distance in centimetres from the origin.
    double xForCentimetres(double centimetres) const;
    // Distance in centimetres from the origin under a ruler x.
    double centimetresAtX(double x) const;
    // Ruler x of a scene x, and back.
    double xForSceneX(double sceneX) const;
    double sceneXAtX(double x) const;

    // The marker a press at this point would take (tab: its index in tabIndex); none outside.
    std::optional<RulerMarker> markerAt(QPointF point, int *tabIndex = nullptr) const;
    // Ruler x of a marker as the paragraph has it (the drag under way shows where it goes).
    double markerX(RulerMarker marker, int tabIndex = 0) const;
    bool isDragging() const { return m_drag.has_value(); }

signals:
    // A marker was dragged and let go: its new distance (points; for the right indent from the
    // text's right edge inward, for the others from its left edge), and for a tab stop its
    // index and its distance before.
    void markerDragged(RulerMarker marker, double value, int tabIndex, double previousValue);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Drag {
        RulerMarker marker;
        int tabIndex = 0;
        double value = 0;      // where it would land now
        double original = 0;   // where it started
        double grabOffset = 0; // press x minus the marker's x
    };
    double valueAt(const Drag &drag, double x, bool free) const;
    void paintMarkers(QPainter &p) const;

    PageScrollView *m_view;
    std::optional<Drag> m_drag;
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
    // Screen pixels per point at magnification 1: the logical dots per inch over 72.
    double pixelsPerPoint() const { return m_pixelsPerPoint; }
    // Screen pixels per point now (magnification × pixelsPerPoint).
    double scale() const { return m_magnification * m_pixelsPerPoint; }
    // The magnification at which a scene width (points) fills the viewport's width exactly,
    // clamped to the limits.
    double magnificationToFitWidth(double sceneWidth) const;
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
    // The scene x the ruler counts from: the paragraph's text edge when one is given, else the
    // origin set.
    double rulerOrigin() const { return m_rulerParagraph ? m_rulerParagraph->textLeft : m_rulerOrigin; }
    void setRulerOrigin(double sceneX);
    // The paragraph at the caret as the ruler shows it (none: the bare centimetre scale).
    const std::optional<RulerParagraph> &rulerParagraph() const { return m_rulerParagraph; }
    void setRulerParagraph(const std::optional<RulerParagraph> &paragraph);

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
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Reads the screen's logical dots per inch again and keeps the magnification.
    void followScreen();
    void applyMagnification(double m, QPointF scenePoint, QPointF viewportPoint);
    void layoutRuler();

    double m_magnification = 1.0;
    double m_pixelsPerPoint = 1.0;
    double m_rulerOrigin = 0;
    std::optional<RulerParagraph> m_rulerParagraph;
    bool m_rulerVisible = true;
    bool m_pinching = false;
    CentimetreRuler *m_ruler = nullptr;
    QPointer<QVariantAnimation> m_animation;
};
