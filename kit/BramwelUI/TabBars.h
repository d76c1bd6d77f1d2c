#pragma once
// Pill tab bars: a row of tabs in a capsule; the selected tab sits on a pill
// that slides to the newly selected tab; resting 0.35 s on a tab opens a hint
// bubble under the bar. The selection belongs to the caller: the bar shows
// what it is given and asks for changes through selectionRequested (it also
// shows the new selection at once).
//
// TabBarCore holds what both bars share; PillTabBar is the kit's (icon-only
// tabs sharing the bar's width), BarreOngletsZephane the theme module's.
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/Motion.h"

#include <QVariant>
#include <QVector>
#include <QWidget>
#include <optional>

namespace BramwelUI {

class TabBarCore : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QRectF pillRect READ pillRect WRITE setPillRect)
public:
    QVariant selection() const { return selection_; }
    void setSelection(const QVariant &id);
    int count() const { return int(ids_.size()); }
    int selectedIndex() const;
    virtual QRectF tabRect(int index) const = 0;
    int tabAt(const QPointF &p) const;

    // View state.
    std::optional<int> hoveredTab() const { return hovered_; }
    bool hintWanted() const { return hintShown_; }
    double measuredWidth() const { return width_; }
    const ScreenAnchor *barAnchor() const { return &anchor_; }
    QRectF pillRect() const { return pill_; }
    void setPillRect(const QRectF &r);
    Animation lastAnimation() const { return lastAnimation_; }
    // Width of the bubble: min(measured width, 240).
    double bubbleWidth() const { return std::min(width_, 240.0); }

    static constexpr int delayMs = 350;

signals:
    void selectionRequested(const QVariant &id);

protected:
    TabBarCore(QVector<QVariant> ids, const QVariant &selection, double initialWidth, QWidget *parent);
    ~TabBarCore() override;

    virtual QString tabName(int index) const = 0;
    virtual std::optional<QString> tabDetail(int index) const = 0;
    // Whether a bubble may open over the selected tab.
    virtual bool hintOverSelected() const = 0;
    virtual Animation flagAnimation(bool set) const;

    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    // Reached with Tab, the bar moves its selection with the arrow keys, Home and End.
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    // The keyboard's place, drawn last by each bar: a ring of the accent colour around the
    // selected tab while the bar has the focus.
    void paintFocusRing(QPainter &p) const;
    void leaveEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void hideEvent(QHideEvent *) override;

    void enterTab(int index);
    void leaveTab(int index);
    void updateHint();

    QVector<QVariant> ids_;

private:
    // Selects the tab at index and asks the caller for it.
    void request(int index);

    QVariant selection_;
    std::optional<int> hovered_;
    bool hintShown_ = false;
    double width_;
    ScreenAnchor anchor_;
    QRectF pill_;
    Animation lastAnimation_;
    bool measured_ = false;
};

struct PillTab {
    QVariant id;
    QString icon;                    // symbol or kit image name (Image::flex)
    QString label;                   // accessibility label and hint title
    std::optional<QString> detail;   // without it no bubble opens
};

class PillTabBar : public TabBarCore {
    Q_OBJECT
public:
    PillTabBar(QVector<PillTab> tabs, const QVariant &selection, QWidget *parent = nullptr);
    QRectF tabRect(int index) const override;
    QSize sizeHint() const override;
    // The selected tab is drawn at 1.08.
    double tabScale(int index) const { return index == selectedIndex() ? 1.08 : 1.0; }

protected:
    QString tabName(int index) const override { return tabs_[index].label; }
    std::optional<QString> tabDetail(int index) const override { return tabs_[index].detail; }
    bool hintOverSelected() const override { return true; }
    Animation flagAnimation(bool set) const override;
    void paintEvent(QPaintEvent *) override;

private:
    QVector<PillTab> tabs_;
};

namespace detail {
QVector<QVariant> idsOf(const QVector<PillTab> &tabs);
}

} // namespace BramwelUI
