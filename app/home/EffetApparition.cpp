/*
 * Draws a widget through a pixmap that is scaled and faded according to one number. setProgression
 * stores it and asks for a repaint; draw then derives scale and opacity from it. With a start of
 * 0.3, progression 0.5 gives scale 0.65 and opacity 0.5.
 */
#include "app/home/EffetApparition.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

EffetApparition::EffetApparition(double depart, QWidget *vue) : QGraphicsEffect(vue), m_depart(depart)
{
    vue->setGraphicsEffect(this);
}

void EffetApparition::setProgression(double p)
{
    m_progression = p;
    update();
}

double EffetApparition::echelle() const
{
    // A spring may overshoot 1 a little: the view then grows slightly past its size.
    return m_depart + (1 - m_depart) * m_progression;
}

double EffetApparition::opacite() const
{
    // Clamped, unlike the scale, because an overshoot has no meaning for opacity.
    return std::clamp(m_progression, 0.0, 1.0);
}

void EffetApparition::draw(QPainter *painter)
{
    if (m_progression == 1) {
        drawSource(painter);
        return;
    }
    if (opacite() <= 0)
        return;
    QPoint decalage;
    const QPixmap image = sourcePixmap(Qt::LogicalCoordinates, &decalage, QGraphicsEffect::NoPad);
    if (image.isNull())
        return;
    const QRectF cadre(decalage, image.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * opacite());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin before scaling keeps it in place.
    painter->translate(cadre.center());
    painter->scale(echelle(), echelle());
    painter->translate(-cadre.center());
    painter->drawPixmap(cadre.topLeft(), image);
    painter->restore();
}
