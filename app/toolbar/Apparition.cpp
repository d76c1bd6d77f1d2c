#include "app/toolbar/Apparition.h"

#include "kit/BramwelUI/Motion.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace {

BramwelUI::Animation mouvement()
{
    return BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion());
}

// Draws its widget scaled about its centre and faded by the same progress.
class EffetEntree : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(double progres READ progres WRITE setProgres)
public:
    using QGraphicsEffect::QGraphicsEffect;
    double progres() const { return m_progres; }
    void setProgres(double p)
    {
        m_progres = p;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        // The offset places the pixmap relative to the widget. The size is taken in logical units,
        // so a 68×60 pixel image at ratio 2 is centred as 34×30.
        QPoint decalage;
        const QPixmap image = sourcePixmap(Qt::LogicalCoordinates, &decalage);
        // The floor keeps the scale above zero, where the transform could not be inverted. There
        // is no upper limit: a progress of 1.05 draws slightly enlarged, while the opacity below
        // stops at 1.
        const double e = std::max(Apparition::EchelleMin, m_progres);
        const QPointF centre = QRectF(decalage, image.deviceIndependentSize()).center();
        painter->save();
        painter->setOpacity(std::clamp(m_progres, 0.0, 1.0));
        painter->translate(centre);
        painter->scale(e, e);
        painter->translate(-centre);
        painter->drawPixmap(decalage, image);
        painter->restore();
    }

private:
    // Starts at the smallest scale, so a paint before the first animation step does not flash the
    // item at full size.
    double m_progres = Apparition::EchelleMin;
};

// The picture of an item that has just left, shrinking and fading where it stood.
class Fantome : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progres READ progres WRITE setProgres)
public:
    Fantome(const QPixmap &image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        // Clicks pass through to whatever now lies under the picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("fantomeApparition"));
    }
    double progres() const { return m_progres; }
    void setProgres(double p)
    {
        m_progres = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const double e = std::max(Apparition::EchelleMin, m_progres);
        const QPointF centre = QRectF(rect()).center();
        p.setOpacity(std::clamp(m_progres, 0.0, 1.0));
        p.translate(centre);
        p.scale(e, e);
        p.translate(-centre);
        p.drawPixmap(0, 0, m_image);
    }

private:
    QPixmap m_image;
    double m_progres = 1;
};

} // namespace

namespace Apparition {

void basculer(QWidget *w, bool visible)
{
    // Compares the explicit hidden flag, which is meaningful even before the window is shown.
    // Asking again for the current state returns here and does not restart the motion.
    if (!w || w->isHidden() == !visible)
        return;
    QWidget *parent = w->parentWidget();
    const bool anime = parent && parent->isVisible() && mouvement().durationMs() > 0;
    if (visible) {
        w->setVisible(true);
        if (!anime)
            return;
        auto *effet = new EffetEntree(w);
        w->setGraphicsEffect(effet);
        QVariantAnimation *a = BramwelUI::Motion::animate(effet, "progres", 1.0, mouvement());
        const QPointer<QWidget> cible(w);
        const auto finir = [cible, effet] {
            // Only the address is compared: an exit during the entrance may already have deleted
            // this effect, and a later entrance may have installed another, which must stay.
            if (cible && cible->graphicsEffect() == effet)
                cible->setGraphicsEffect(nullptr);
        };
        if (a)
            QObject::connect(a, &QAbstractAnimation::finished, w, finir);
        else
            finir();
        return;
    }
    if (anime && !w->size().isEmpty()) {
        // A running entrance effect would be drawn into the grab, giving a small, faded picture,
        // so it goes first.
        if (w->graphicsEffect())
            w->setGraphicsEffect(nullptr);
        auto *fantome = new Fantome(w->grab(), parent);
        fantome->setGeometry(w->geometry());
        fantome->show();
        fantome->raise();
        QVariantAnimation *a = BramwelUI::Motion::animate(fantome, "progres", EchelleMin, mouvement());
        if (a)
            QObject::connect(a, &QAbstractAnimation::finished, fantome, &QObject::deleteLater);
        else
            fantome->deleteLater();
    }
    w->setVisible(false);
}

} // namespace Apparition

#include "Apparition.moc"
