/*
 * Shows one panel at a time in a side column whose width slides between the old panel's and the
 * new one's. montrer swaps the panels and starts the move, setProgres turns progress into width
 * and opacity, and terminer settles the final state. The leaving panel is only a fading picture
 * during the move, so one live panel is ever laid out.
 */
#include "app/shell/ColonneLaterale.h"

#include "kit/BramwelUI/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

ColonneLaterale::ColonneLaterale(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colonneLaterale"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(0);
}

ColonneLaterale::~ColonneLaterale() = default;

// A panel of fixed width counts at exactly that width, whatever its size hint says; the others get
// the larger of their two hints.
int ColonneLaterale::largeurDe(QWidget *panneau) const
{
    if (!panneau)
        return 0;
    if (panneau->minimumWidth() == panneau->maximumWidth())
        return panneau->minimumWidth();
    return std::max(panneau->sizeHint().width(), panneau->minimumSizeHint().width());
}

QSize ColonneLaterale::sizeHint() const
{
    return QSize(width(), m_panneau ? m_panneau->sizeHint().height() : 0);
}

bool ColonneLaterale::enMouvement() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

// Takes ownership: the panel becomes a child and is deleted when another replaces it, so a caller
// must not show it again. Null closes the column.
void ColonneLaterale::montrer(QWidget *panneau)
{
    if (panneau == m_panneau)
        return;
    const bool anime = window() && window()->isVisible() && isVisible();
    // The panel that leaves: its picture moves out, the panel itself goes now.
    if (QWidget *ancien = m_panneau) {
        m_sortant = anime && ancien->isVisible() ? ancien->grab() : QPixmap();
        ancien->hide();
        ancien->deleteLater();
    } else {
        m_sortant = QPixmap();
    }
    m_panneau = panneau;
    // Starting from the present width lets a move that interrupts another go on without a jump.
    m_largeurDepart = width();
    m_largeurCible = largeurDe(panneau);
    if (panneau) {
        panneau->setParent(this);
        panneau->setGeometry(0, 0, m_largeurCible, height());
        if (anime) {
            auto *effet = new QGraphicsOpacityEffect(panneau);
            effet->setOpacity(0);
            panneau->setGraphicsEffect(effet);
        }
        panneau->show();
    }
    if (!anime) {
        if (m_animation)
            m_animation->stop();
        setProgres(1);
        terminer();
        return;
    }
    setProgres(0);
    const BramwelUI::Animation mouvement =
        BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion());
    m_animation = BramwelUI::Motion::animate(this, "progres", 1.0, mouvement);
    if (m_animation)
        connect(m_animation, &QAbstractAnimation::finished, this, &ColonneLaterale::terminer);
    else
        terminer();
}

// Opening from 0 to 280, progress 0.5 gives 140 and an overshoot of 1.05 stays at 280. Each change
// of width reaches placer through resizeEvent.
void ColonneLaterale::setProgres(double progres)
{
    m_progres = progres;
    // The width moves between its two ends only (a spring's overshoot would open a gap).
    const double t = std::clamp(progres, 0.0, 1.0);
    setFixedWidth(int(std::lround(m_largeurDepart + (m_largeurCible - m_largeurDepart) * t)));
    if (m_panneau)
        if (auto *effet = qobject_cast<QGraphicsOpacityEffect *>(m_panneau->graphicsEffect()))
            effet->setOpacity(t);
    update();
}

// Also reached without animation, so mouvementTermine follows every change of panel. The opacity
// effect is removed because it would keep the panel drawn through an offscreen picture.
void ColonneLaterale::terminer()
{
    m_sortant = QPixmap();
    setFixedWidth(m_largeurCible);
    if (m_panneau && qobject_cast<QGraphicsOpacityEffect *>(m_panneau->graphicsEffect()))
        m_panneau->setGraphicsEffect(nullptr);
    update();
    emit mouvementTermine();
}

void ColonneLaterale::placer()
{
    // Pinned to the column's leading edge at its own width: as the column opens, the panel
    // comes in from the trailing edge.
    if (m_panneau)
        m_panneau->setGeometry(0, 0, largeurDe(m_panneau), height());
}

void ColonneLaterale::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placer();
}

void ColonneLaterale::paintEvent(QPaintEvent *)
{
    if (m_sortant.isNull())
        return;
    QPainter p(this);
    p.setOpacity(1 - std::clamp(m_progres, 0.0, 1.0));
    p.drawPixmap(QPointF(0, 0), m_sortant);
}
