#pragma once
// Hover hints: when the pointer rests 0.35 s on a control, a small card shows
// its title, a sentence of explanation and its shortcut. One shared panel
// shows at most one card at a time; only the owner that showed a card may
// hide it.
//
// The panel is an overlay inside the control's window (a top-level tool
// window cannot be placed reliably on every display server): the visible
// rectangle is the window's area.
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;

namespace BramwelUI {

// Where a widget is: its frame in global coordinates (y downward), or none when
// it is gone or not shown in a window.
class ScreenAnchor {
public:
    ScreenAnchor() = default;
    explicit ScreenAnchor(QWidget *view) : view(view) {}
    QPointer<QWidget> view;
    std::optional<QRect> screenFrame() const;
    std::optional<QPoint> center() const;
};

// The card: title, optional shortcut chip, detail text; fixed width.
class HintBubble : public QWidget {
    Q_OBJECT
public:
    HintBubble(const QString &title, const QString &detail, const QString &shortcut = QString(),
               double width = 240, QWidget *parent = nullptr);
    QString title() const { return title_; }
    QString detail() const { return detail_; }
    QString shortcut() const { return shortcut_; }
    bool hasChip() const { return !shortcut_.isEmpty(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double detailHeight() const;
    QString title_, detail_, shortcut_;
    double width_;
};

class HintPanel : public QObject {
    Q_OBJECT
public:
    static HintPanel &shared();

    // Placement of a card of a size next to an anchor inside a visible
    // rectangle, all in coordinates with y UPWARD: below or above the anchor
    // by 8, centred on it, kept 8 inside the visible rectangle, rounded.
    static QRectF frame(const QSizeF &size, const QRectF &anchor, bool preferBelow, const QRectF &visible);
    // The same placement in a window's own coordinates (y downward).
    static QRect frameInWindow(const QSize &size, const QRect &anchor, bool preferBelow, const QRect &visible);

    // Shows a card (the panel takes the widget) next to a rectangle in global
    // coordinates, inside the given window (else the anchor's top-level).
    void show(QWidget *content, const QRect &anchorGlobal, bool preferBelow, const void *owner, QWidget *window);
    // Hides the card only when owner is the one that showed it.
    void hide(const void *owner);

    bool isVisible() const;
    const void *owner() const { return owner_; }
    QWidget *content() const { return content_; }
    QWidget *overlay() const { return overlay_; }
    // The card's frame in its window's coordinates.
    QRect geometry() const;
    double opacity() const;

private:
    HintPanel();
    void ensureOverlay(QWidget *window);

    QPointer<QWidget> overlay_;
    QPointer<QWidget> content_;
    QPointer<QGraphicsOpacityEffect> effect_;
    const void *owner_ = nullptr;
};

// A hint attached to a widget. Owned by the widget.
class HintModifier : public QObject {
    Q_OBJECT
public:
    enum class Edge { top, bottom };
    HintModifier(QWidget *target, const QString &title, const QString &detail, const QString &shortcut,
                 Qt::Alignment alignment, Edge edge);
    ~HintModifier() override;

    bool isHovering() const { return hovering_; }
    const ScreenAnchor *anchor() const { return &anchor_; }
    QString title() const { return title_; }
    QString detail() const { return detail_; }
    QString shortcut() const { return shortcut_; }
    Qt::Alignment alignment() const { return alignment_; }   // kept; placement always centres
    Edge edge() const { return edge_; }

    static constexpr int delayMs = 350;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void showCard();
    ScreenAnchor anchor_;
    QString title_, detail_, shortcut_;
    Qt::Alignment alignment_;
    Edge edge_;
    bool hovering_ = false;
};

// Attaches a hover hint to a widget.
HintModifier *hint(QWidget *target, const QString &title, const QString &detail,
                   const QString &shortcut = QString(), Qt::Alignment alignment = Qt::AlignHCenter,
                   HintModifier::Edge edge = HintModifier::Edge::bottom);

} // namespace BramwelUI
