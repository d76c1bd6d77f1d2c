/*
 * Two widgets that change shape to suit their width. The picker builds both of its forms up front,
 * an exclusive group of checkable buttons and a combo box, and keeps them on one index, current_.
 * A click or a menu choice goes through setCurrentIndex, which updates both forms and emits the
 * signal, while setChoices updates them silently. A resize leads to choose, which shows one form
 * and hides the other. The button row has a single layout, whose direction arrange flips.
 */
#include "kit/BramwelUI/Pickers.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace BramwelUI {

SegmentedRow::SegmentedRow(const QString &title, const QStringList &choices, int current, QWidget *parent)
    : QWidget(parent), current_(current)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->setSizeConstraint(QLayout::SetNoConstraint);   // the row picks its form, it never forces a width
    title_ = new QLabel(QCoreApplication::translate("Localizable", title.toUtf8().constData()), this);
    v->addWidget(title_, 0, Qt::AlignLeft);
    setAccessibleName(title_->text());

    segments_ = new QWidget(this);
    styleSegments();
    auto *h = new QHBoxLayout(segments_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int i = 0; i < choices.size(); ++i)
        addSegment(choices[i], i);
    segments_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu_ = new QComboBox(this);
    menu_->setAccessibleName(title_->text());
    menu_->addItems(choices);
    menu_->setCurrentIndex(current);
    menu_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    v->addWidget(segments_, 0, Qt::AlignLeft);
    v->addWidget(menu_);
    menu_->hide();
    // Connected last because filling an empty combo box selects entry 0: with current = 2 that
    // would pass through setCurrentIndex(0) and move current_ off 2 during construction.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { setCurrentIndex(id); });
    connect(menu_, &QComboBox::currentIndexChanged, this, [this](int i) { setCurrentIndex(i); });
}

void SegmentedRow::setCurrentIndex(int i)
{
    // current_ is set before the menu is touched, so the menu's own change signal comes back here
    // with i == current_ and stops: one change gives one emission. Checking a button from code
    // raises no idClicked.
    if (i == current_) return;
    current_ = i;
    if (auto *b = group_->button(i)) b->setChecked(true);
    menu_->setCurrentIndex(i);
    emit currentIndexChanged(i);
}

void SegmentedRow::addSegment(const QString &choice, int i)
{
    auto *b = new QPushButton(choice, segments_);
    b->setCheckable(true);
    b->setChecked(i == current_);
    group_->addButton(b, i);
    segments_->layout()->addWidget(b);
    b->show();   // at once, so that the row's size and form count it now
    // Each addition reworks the earlier places too: the second button turns "only" into "first",
    // the third turns "last" into "middle".
    placeSegments();
}

void SegmentedRow::styleSegments()
{
    // One capsule split in segments, the chosen one filled with the accent (the palette's
    // highlight), in the colours of the row's palette.
    const QPalette &p = palette();
    const auto c = [&p](QPalette::ColorRole r) { return p.color(r).name(QColor::HexArgb); };
    segments_->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 0; padding: 4px 14px; margin: 0;"
                       " background: %2; color: %3; }"
                       "QPushButton:hover:!checked { background: %4; }"
                       "QPushButton:checked { background: %5; color: %6; border-color: %5; }"
                       "QPushButton:focus { border: 2px solid %5; }"
                       "QPushButton[segment=\"first\"] { border-top-left-radius: 12px; border-bottom-left-radius: 12px; }"
                       "QPushButton[segment=\"last\"] { border-top-right-radius: 12px; border-bottom-right-radius: 12px; }"
                       "QPushButton[segment=\"only\"] { border-radius: 12px; }"
                       "QPushButton[segment=\"middle\"], QPushButton[segment=\"last\"] { border-left-width: 0; }")
            .arg(c(QPalette::Mid), c(QPalette::Base), c(QPalette::ButtonText), c(QPalette::AlternateBase),
                 c(QPalette::Highlight), c(QPalette::HighlightedText)));
}

void SegmentedRow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        styleSegments();
}

void SegmentedRow::placeSegments()
{
    // Each segment knows its place in the row, for the rounded ends of the capsule.
    const QList<QAbstractButton *> segments = group_->buttons();
    for (QAbstractButton *b : segments) {
        const int i = group_->id(b);
        const char *place = segments.size() == 1 ? "only" : i == 0 ? "first" : i == segments.size() - 1 ? "last" : "middle";
        b->setProperty("segment", QString::fromLatin1(place));
        // A style sheet does not re-evaluate its [segment=...] selectors when a property changes,
        // so the button is unpolished and polished again to take its new corners.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

QStringList SegmentedRow::choices() const
{
    QStringList l;
    for (int i = 0; i < menu_->count(); ++i)
        l << menu_->itemText(i);
    return l;
}

void SegmentedRow::setChoices(const QStringList &choices, int current)
{
    const bool memes = choices == this->choices();
    if (memes && current == current_)
        return;
    current_ = current;
    if (!memes) {
        // Later: the choice may be made from the click of one of these segments.
        for (QAbstractButton *b : group_->buttons()) {
            // The old button leaves the group now, though it is deleted later, so that
            // placeSegments counts just the new ones and the ids restart at 0.
            group_->removeButton(b);
            b->hide();
            segments_->layout()->removeWidget(b);
            b->deleteLater();
        }
        for (int i = 0; i < choices.size(); ++i)
            addSegment(choices[i], i);
        // clear and addItems both move the menu's index; unblocked, they would reach
        // setCurrentIndex, overwrite current_ and emit.
        const QSignalBlocker calme(menu_);
        menu_->clear();
        menu_->addItems(choices);
        segments_->adjustSize();
        updateGeometry();
    }
    if (auto *b = group_->button(current))
        b->setChecked(true);
    const QSignalBlocker calme(menu_);
    menu_->setCurrentIndex(current);
    // New labels can alter the segments' ideal width without any resize of the row, so the form is
    // chosen again.
    choose();
}

void SegmentedRow::setTitleVisible(bool visible)
{
    title_->setVisible(visible);
}

// The width comes from the menu alone, so a parent layout may squeeze the row below the segments'
// width; otherwise the menu form would not be reached.
QSize SegmentedRow::minimumSizeHint() const
{
    return QSize(menu_->minimumSizeHint().width(), QWidget::minimumSizeHint().height());
}

void SegmentedRow::choose()
{
    // The first form that fits the width: segmented at its ideal size, else the menu.
    const bool fits = segments_->sizeHint().width() <= width();
    // With an ideal width of 240, a row of 240 keeps the segments and one of 239 takes the menu.
    // isVisible is false while a parent is hidden, so a row that fits then sets the visibility
    // again even if segmented_ already matches.
    if (fits == segmented_ && segments_->isVisible() == fits) return;
    segmented_ = fits;
    segments_->setVisible(fits);
    menu_->setVisible(!fits);
}

void SegmentedRow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    choose();
}

ButtonRow::ButtonRow(const QList<QWidget *> &content, QWidget *parent) : QWidget(parent), content_(content)
{
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    for (QWidget *w : content_) layout_->addWidget(w, 0, Qt::AlignVCenter);
    layout_->addStretch(1);
}

int ButtonRow::horizontalWidth() const
{
    int w = 0;
    for (QWidget *c : content_) w += c->sizeHint().width();
    // Widths of 60, 80 and 70 need 210 + 2 * 8 = 226, and no content needs 0. The 8 must match the
    // layout spacing set in the constructor.
    return w + 8 * std::max(0, int(content_.size()) - 1);
}

QSize ButtonRow::minimumSizeHint() const
{
    int w = 0;
    for (QWidget *c : content_) w = std::max(w, c->minimumSizeHint().width());
    return QSize(w, QWidget::minimumSizeHint().height());
}

void ButtonRow::arrange(int width)
{
    const bool fits = horizontalWidth() <= width;
    if (fits == horizontal_) return;
    horizontal_ = fits;
    layout_->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The alignment has to follow the direction: in a column, AlignLeft keeps each widget at its
    // own width instead of stretching it across the row.
    for (QWidget *w : content_)
        layout_->setAlignment(w, fits ? Qt::AlignVCenter : Qt::AlignLeft);
}

void ButtonRow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    arrange(width());
}

} // namespace BramwelUI
