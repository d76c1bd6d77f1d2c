/*
 * Shows one content widget in a popup panel anchored to a control, placed on the control's screen.
 * ouvrir replaces the content, lets the layout settle the size, then computes the position from
 * it, so that order must be kept. The panel closes on an outside press and emits fermee whenever
 * it is hidden; closing keeps the content until the next ouvrir.
 */
#include "app/toolbar/Bulle.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

Bulle::Bulle(QWidget *ancre) : QFrame(ancre, Qt::Popup), m_ancre(ancre)
{
    setObjectName(QStringLiteral("bulle"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    auto *pile = new QVBoxLayout(this);
    // One point on each side is left for the border drawn in paintEvent.
    pile->setContentsMargins(1, 1, 1, 1);
    pile->setSizeConstraint(QLayout::SetFixedSize);
}

void Bulle::ouvrir(QWidget *contenu)
{
    // The look of the window it opens from (light or dark).
    if (m_ancre)
        BramwelUI::themedRoot(this, 13, BramwelUI::Appearance::isDark(m_ancre->window()));
    // The panel owns its content, so callers must pass a new widget each time: the current one
    // would be deleted here before being used.
    if (m_contenu)
        delete m_contenu;
    m_contenu = contenu;
    contenu->setParent(this);
    layout()->addWidget(contenu);
    // Forces the layout now, as width() and height() are needed below, before the panel is shown.
    layout()->activate();
    adjustSize();

    QPoint pos(0, 0);
    if (m_ancre) {
        const QPoint bas = m_ancre->mapToGlobal(QPoint(m_ancre->width() / 2, m_ancre->height()));
        // Centred 4 points under the control: for one 30 wide whose bottom is at 80, from x = 100,
        // a 200-wide panel lands at (15, 84).
        pos = QPoint(bas.x() - width() / 2, bas.y() + 4);
        if (const QScreen *ecran = m_ancre->screen()) {
            const QRect zone = ecran->availableGeometry().adjusted(8, 8, -8, -8);
            if (pos.y() + height() > zone.bottom()) {   // no room below: above the control
                const QPoint haut = m_ancre->mapToGlobal(QPoint(0, 0));
                pos.setY(haut.y() - height() - 4);
            }
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires; a panel wider than the zone aligns to its left.
            pos.setX(std::clamp(pos.x(), zone.left(), std::max(zone.left(), zone.right() - width())));
            // Done last, so a panel too tall for either side keeps its top on screen.
            pos.setY(std::max(pos.y(), zone.top()));
        }
    }
    move(pos);
    show();
}

void Bulle::mousePressEvent(QMouseEvent *e)
{
    // A popup also receives presses made outside it. Replaying one on the anchor would click it,
    // and its handler, finding the panel closed, would open it again.
    if (!rect().contains(e->position().toPoint())) {
        // A click on the control that opened the panel only closes it; anywhere else the
        // click goes on to what is under it.
        if (m_ancre && m_ancre->isVisible()
            && QRect(m_ancre->mapToGlobal(QPoint(0, 0)), m_ancre->size()).contains(e->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        close();
        return;
    }
    QFrame::mousePressEvent(e);
}

void Bulle::hideEvent(QHideEvent *e)
{
    QFrame::hideEvent(e);
    emit fermee();
}

void Bulle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool nuit = BramwelUI::Appearance::isDark(this);
    p.fillRect(rect(), Zephane::fondCarte().resolve(nuit));
    p.setPen(BramwelUI::Color::separator().resolve(nuit));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
