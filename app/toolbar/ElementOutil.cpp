/*
 * Sizes and paints the toolbar items. EtiquetteOutil works out its ideal size and draws
 * background, icon and title from plain fields; ElementOutil keeps one such label, gives its size
 * to the layout and paints a copy that carries the live hover state. BoutonOutil adds a click
 * action and a scaled drawing, MenuOutil a menu. The sizing and painting methods share the same
 * constants and title font, so a change to one of them has to be matched in the other.
 */
#include "app/toolbar/ElementOutil.h"

#include "app/toolbar/Liaisons.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double HauteurIcone = 20;   // the icon's frame
constexpr double CoteIcone = 17;      // the glyph of a 16-point symbol
constexpr double Espacement = 2;      // between the icon and the title
constexpr double Marge = 6;           // left and right of the content
constexpr double Rayon = 14;

const QString suffixeRond = QStringLiteral(".circle");
const QString suffixeRondPlein = QStringLiteral(".circle.fill");

// A symbol in a circle: the ring, or the disc with the glyph cut out of it ("….circle.fill"),
// so that the two forms read differently whatever glyph the icon set gives them.
void peindreIcone(QPainter &p, const QString &icone, const QRectF &boite, const QColor &encre, const QColor &fond)
{
    const BramwelUI::Image image = BramwelUI::Image::named(icone);
    // A name ending in ".circle.fill" does not end in ".circle", so both suffixes are tested. Any
    // other symbol fills the whole box without a circle.
    const bool plein = icone.endsWith(suffixeRondPlein);
    if (!plein && !icone.endsWith(suffixeRond)) {
        image.paint(p, boite, encre);
        return;
    }
    // The inset is half the 1.2 pen, so the ring's outer edge falls on the edge of the box instead
    // of spilling past it.
    const QRectF rond = boite.adjusted(0.6, 0.6, -0.6, -0.6);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (plein) {
        p.setPen(Qt::NoPen);
        p.setBrush(encre);
    } else {
        p.setPen(QPen(encre, 1.2));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(rond);
    p.restore();
    // The glyph takes 60 % of the box, 10.2 points out of 17. In the filled form nothing is
    // erased: the glyph is painted in fond over the disc.
    const double cote = boite.width() * 0.6;
    image.paint(p, QRectF(boite.center().x() - cote / 2, boite.center().y() - cote / 2, cote, cote), plein ? fond : encre);
}

} // namespace

QFont EtiquetteOutil::policeTitre()
{
    return BramwelUI::textStyle(TailleTitre, 400);
}

QSize EtiquetteOutil::taille() const
{
    // A title 40 points wide gives 40 + 12 = 52, raised to the minimum of 58; one of 60.3 gives
    // 72.3, rounded up to 73 so that the text keeps its full width. Without a title 20 + 12 = 32
    // becomes 34.
    double largeur = HauteurIcone, hauteur = HauteurIcone;
    if (avecTitre) {
        const QFontMetricsF fm(policeTitre());
        largeur = std::max(largeur, fm.horizontalAdvance(titre));
        hauteur += Espacement + fm.height();
    }
    largeur += 2 * Marge;
    const QSizeF minimum = avecTitre ? QSizeF(58, 46) : QSizeF(34, 34);
    return QSize(int(std::ceil(std::max(largeur, minimum.width()))), int(std::ceil(std::max(hauteur, minimum.height()))));
}

void EtiquetteOutil::peindre(QPainter &p, const QRectF &r, bool nuit) const
{
    p.setRenderHint(QPainter::Antialiasing);
    if (actif || survol) {
        p.setPen(Qt::NoPen);
        p.setBrush(Zephane::fondDoux().resolve(nuit));
        p.drawRoundedRect(r, Rayon, Rayon);
    }
    const QFontMetricsF fm(policeTitre());
    const double hauteur = HauteurIcone + (avecTitre ? Espacement + fm.height() : 0);
    // Icon and title are centred as one block. Without a title the block is the 20-point icon
    // frame alone, and the 17-point glyph box sits 1.5 points inside it.
    const double haut = r.center().y() - hauteur / 2;
    const QRectF boite(r.center().x() - CoteIcone / 2, haut + (HauteurIcone - CoteIcone) / 2, CoteIcone, CoteIcone);
    peindreIcone(p, icone, boite, Zephane::encre().resolve(nuit), Zephane::fondCarte().resolve(nuit));
    if (avecTitre) {
        p.setFont(policeTitre());
        p.setPen(Zephane::encreDouce().resolve(nuit));
        const QRectF ligne(r.left(), haut + HauteurIcone + Espacement, r.width(), fm.height());
        p.drawText(ligne, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, titre);
    }
}

ElementOutil::ElementOutil(const QString &icone, const QString &titre, QWidget *parent) : KitButton(parent)
{
    m_etiquette.icone = icone;
    m_etiquette.titre = titre;
    setText(titre);
    setAccessibleName(titre);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ElementOutil::setIcone(const QString &icone)
{
    if (icone == m_etiquette.icone)
        return;
    m_etiquette.icone = icone;
    update();
}

void ElementOutil::setAvecTitre(bool avecTitre)
{
    if (avecTitre == m_etiquette.avecTitre)
        return;
    m_etiquette.avecTitre = avecTitre;
    // The title changes the size hint, so the layout has to be told; a new icon only needs a
    // repaint because the icon's frame is fixed.
    updateGeometry();
    update();
}

EtiquetteOutil ElementOutil::etiquette() const
{
    EtiquetteOutil e = m_etiquette;
    // Hover is filled in on the copy only; the stored label's survol is not kept up to date, so
    // painting has to go through this method.
    e.survol = isHovered();
    return e;
}

void ElementOutil::paintButton(QPainter &p, const QRectF &r)
{
    etiquette().peindre(p, r, BramwelUI::Appearance::isDark(this));
}

QPainterPath ElementOutil::hitShape(const QRectF &r) const
{
    QPainterPath chemin;
    chemin.addRoundedRect(r, Rayon, Rayon);
    return chemin;
}

BoutonOutil::BoutonOutil(const QString &icone, const QString &titre, const QString &detail, const QString &raccourci,
                         std::function<void()> action, QWidget *parent)
    : ElementOutil(icone, titre, parent)
{
    BramwelUI::hint(this, titre, detail, raccourci);
    // The shortcut text goes to the hint alone and no key is bound here. An empty action is
    // accepted and the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void BoutonOutil::setEchelle(double e)
{
    m_echelle = e;
    update();
}

void BoutonOutil::hoveredChanged()
{
    // The string has to stay the name of the Q_PROPERTY declared in the header, whose setter
    // stores the scale and repaints.
    BramwelUI::Motion::animate(this, "echelle", isHovered() ? EchelleSurvol : 1.0,
                               BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion()));
}

void BoutonOutil::paintButton(QPainter &p, const QRectF &r)
{
    if (m_echelle != 1.0) {
        // Moving the origin to the centre and back keeps the centre fixed while scaling; without
        // it the button would grow away from the painter's origin.
        p.translate(r.center());
        p.scale(m_echelle, m_echelle);
        p.translate(-r.center());
    }
    ElementOutil::paintButton(p, r);
}

MenuOutil::MenuOutil(const QString &icone, const QString &titre, const QString &detail,
                     std::function<void(QMenu &)> contenu, QWidget *parent)
    : ElementOutil(icone, titre, parent)
{
    BramwelUI::hint(this, titre, detail);
    m_menu = attacherMenu(this, std::move(contenu));
}
