/*
 * Paints a round colour swatch as a button and, on a click, shows a grid of swatches in a Bulle
 * anchored to it. The panel is created on first use and then kept, while its content is built anew
 * at each opening from the colour, rows and callback held at that moment. A later setCouleur
 * therefore repaints the disc only, and a later setChoix counts from the next opening.
 */
#include "app/toolbar/BoutonCouleur.h"

#include "app/toolbar/Bulle.h"
#include "app/toolbar/GrillePastilles.h"

#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitButton.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QPainter>
#include <QVBoxLayout>

BoutonCouleur::BoutonCouleur(const std::optional<QColor> &couleur, const QString &titre, const QString &detail,
                             const QList<Nuancier::Rangee> &rangees, Choix choisir, QWidget *parent)
    : QAbstractButton(parent), m_couleur(couleur), m_titre(titre), m_detail(detail), m_rangees(rangees),
      m_choisir(std::move(choisir))
{
    setAccessibleName(titre);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so a mouse press does not bring up the ring drawn in
    // paintEvent.
    setFocusPolicy(Qt::TabFocus);
    BramwelUI::hint(this, titre, detail, QString(), Qt::AlignHCenter, BramwelUI::HintModifier::Edge::top);
    connect(this, &QAbstractButton::clicked, this, &BoutonCouleur::basculer);
}

void BoutonCouleur::setCouleur(const std::optional<QColor> &couleur)
{
    m_couleur = couleur;
    update();
}

GrillePastilles *BoutonCouleur::grille() const
{
    // The grid is a child of the padded frame that basculer hands to the panel, hence the search
    // below contenu().
    return m_bulle && m_bulle->isVisible() ? m_bulle->contenu()->findChild<GrillePastilles *>() : nullptr;
}

bool BoutonCouleur::ouvert() const
{
    return m_bulle && m_bulle->isVisible();
}

void BoutonCouleur::basculer()
{
    if (ouvert()) {
        m_bulle->close();
        return;
    }
    if (!m_bulle)
        m_bulle = new Bulle(this);
    QPointer<BoutonCouleur> moi(this);
    QPointer<Bulle> bulle(m_bulle);
    // Copied, so the open grid keeps the callback it was opened with. The QPointer to the panel
    // covers a callback that destroys this button, and the panel with it.
    Choix choisir = m_choisir;
    auto *cadre = new QWidget;
    auto *pile = new QVBoxLayout(cadre);
    pile->setContentsMargins(16, 16, 16, 16);
    auto *g = new GrillePastilles(m_titre, m_rangees, m_detail, m_couleur, std::nullopt, true, false,
                                  [choisir, bulle](const std::optional<QColor> &c) {
                                      // Without a colour the callback is skipped, yet the panel
                                      // still closes.
                                      if (c && choisir)
                                          choisir(*c);
                                      if (bulle)
                                          bulle->close();
                                  },
                                  cadre);
    g->setGarde(this);
    pile->addWidget(g);
    m_bulle->ouvrir(cadre);
}

bool BoutonCouleur::hitButton(const QPoint &pos) const
{
    // Only a circle of radius 13 takes clicks: in a 26 × 26 button the corner (0, 0) gives 169 +
    // 169 = 338, above 169, and misses.
    const QPointF c = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - c;
    return d.x() * d.x() + d.y() * d.y() <= 13.0 * 13.0;
}

void BoutonCouleur::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool nuit = BramwelUI::Appearance::isDark(this);
    const QRectF disque(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(m_couleur ? *m_couleur : Zephane::encre().resolve(nuit));
    p.drawEllipse(disque);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(BramwelUI::Color::separator().resolve(nuit), 1));
    // Half a pixel inwards, so the 1-point outline stays within the disc.
    p.drawEllipse(disque.adjusted(0.5, 0.5, -0.5, -0.5));
    // Reached with the keyboard: ringed as the kit's buttons are.
    if (hasFocus()) {
        p.setPen(QPen(BramwelUI::Color::brandAccent().resolve(nuit), BramwelUI::KitButton::FocusRingWidth));
        const double d = BramwelUI::KitButton::FocusRingWidth / 2;
        p.drawEllipse(QRectF(rect()).adjusted(d, d, -d, -d));
    }
}
