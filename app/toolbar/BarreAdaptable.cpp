/*
 * Picks an arrangement for the current width, has the subclass place it, then fixes the bar's
 * height to the one returned; resizes and layout requests both lead to placer().
 */
#include "app/toolbar/BarreAdaptable.h"

#include <QEvent>

BarreAdaptable::BarreAdaptable(int nombreArrangements, QWidget *parent) : QWidget(parent), m_nombre(nombreArrangements)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int BarreAdaptable::arrangementPour(int largeur) const
{
    for (int n = 0; n + 1 < m_nombre; ++n)
        if (tailleArrangement(n).width() <= largeur)
            return n;
    return m_nombre - 1;
}

QSize BarreAdaptable::sizeHint() const
{
    return tailleArrangement(0);
}

void BarreAdaptable::placer()
{
    if (m_placement)
        return;
    m_placement = true;
    m_arrangement = arrangementPour(width());
    const int h = agencerArrangement(m_arrangement, width(), true);
    m_placement = false;
    // The guard is already down, so a resize caused here may run placer() again; at an unchanged
    // width the height then matches and it stops.
    if (h != height())
        setFixedHeight(h);
    update();
}

bool BarreAdaptable::event(QEvent *e)
{
    // A control's natural size changed (a longer label, a zoom of 100 %, the look).
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placer();
    }
    return QWidget::event(e);
}

void BarreAdaptable::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placer();
}
