/*
 * Paints a sheet from its public fields and turns presses on it into callbacks. Painting skips the
 * header, footer or notes when the exposed rectangle misses them, which requires their heights;
 * these are measured through a small cache shared with hit testing. The notes block is placed
 * upwards from basTexte, both when drawn and when clicked, so the two must keep the same
 * arithmetic. Single presses and double clicks go through one function that says whether the click
 * was used, and what it leaves over goes to the press callback.
 */
#include "app/layout/VuePage.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "platform/layout/TextDrawing.h"

#include <QGraphicsSceneMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

namespace {
constexpr double HauteurBoiteEntete = 400;   // headers and footers are laid out in a box this high
constexpr double LongueurFiletNotes = 144;
constexpr double LargeurPastille = 18;
constexpr double HauteurPastille = 14;
constexpr double RayonPastille = 5;
constexpr double BordClicPastille = 3;
constexpr double DebordGlyphes = 6;          // how far glyphs may reach out of their text's box
}  // namespace

VuePage::VuePage(const FormatPage &f, QGraphicsItem *parent)
    : QGraphicsObject(parent), format(f), hautTexte(f.marges.top), basTexte(f.taille.height() - f.marges.bottom)
{
    // The exposed rect tells which of the header, footer and notes block need drawing.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
    // Presses of the other buttons are not taken by the sheet and go on to whatever lies beneath
    // it.
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF VuePage::boundingRect() const
{
    return QRectF(QPointF(0, 0), format.taille);
}

bool VuePage::dessinEcran(QPainter *painter)
{
    // Without a painter or a device the answer is the screen.
    if (!painter || !painter->device())
        return true;
    switch (painter->device()->devType()) {
    case QInternal::Widget:
    case QInternal::Image:
    case QInternal::Pixmap:
        return true;
    default:
        return false;
    }
}

AttributedString VuePage::substituerChamps(const AttributedString &texte) const
{
    MutableAttributedString copie(texte);
    // Ranges come from the original text while the copy is being edited. Going from the end
    // backwards keeps the earlier ones valid when a number is longer or shorter than the run it
    // replaces.
    texte.enumerateAttribute(AttributsVL::champ(), texte.fullRange(), AttributedString::Reverse,
                             [&](const AttributeValue &v, Range r, bool &) {
                                 if (!v.isString())
                                     return;
                                 const int n = v.toString() == QLatin1String("NUMPAGES") ? total : numero;
                                 copie.replaceCharacters(r, QString::number(n));
                             });
    return copie.copy();
}

// Measures again only when the text or the width differs from the last call. Callers pass header
// and footer with their fields already replaced, so a new page number that changes the text also
// renews the height.
double VuePage::hauteurGardee(HauteurTexte &gardee, const AttributedString &texte, double largeur,
                              const std::function<double()> &mesurer)
{
    if (gardee.largeur != largeur || !gardee.texte || !(*gardee.texte == texte)) {
        gardee.hauteur = mesurer();
        gardee.texte = texte;
        gardee.largeur = largeur;
    }
    return gardee.hauteur;
}

double VuePage::hauteurBlocNotes() const
{
    if (!notes)
        return 0;
    const double largeur = format.taille.width() - format.marges.left - format.marges.right;
    // The width serves only as the cache's key here; the measuring itself works from the format.
    return hauteurGardee(m_hauteurNotes, *notes, largeur, [&] { return hauteurBlocNotes(*notes, format); });
}

double VuePage::hauteurBlocNotes(const AttributedString &notes, const FormatPage &format)
{
    return FeuillePaginee::hauteurBlocNotes(notes, format);
}

QRectF VuePage::rectPastille(double y) const
{
    // Centred in the right margin: on a sheet 600 wide with a margin of 80, x is 600 - 40 - 9 =
    // 551.
    const double x = boundingRect().width() - format.marges.right / 2 - LargeurPastille / 2;
    return QRectF(x, y, LargeurPastille, HauteurPastille);
}

void VuePage::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const double W = format.taille.width(), H = format.taille.height();
    const double L = format.marges.left;
    const double largeur = W - L - format.marges.right;
    const bool ecran = dessinEcran(painter);
    // What needs painting: a keystroke exposes a few lines of a column, not the header, the
    // footer or the notes. Glyphs may overhang their boxes a little.
    const QRectF expose = option && !option->exposedRect.isEmpty() ? option->exposedRect : boundingRect();
    const auto visible = [&](const QRectF &boite) {
        return expose.intersects(boite.adjusted(-DebordGlyphes, -DebordGlyphes, DebordGlyphes, DebordGlyphes));
    };

    painter->fillRect(boundingRect(), QColor::fromRgbF(1, 1, 1, 1));

    if (!enteteMasque && entete) {
        const AttributedString t = substituerChamps(*entete);
        const double hE = hauteurGardee(m_hauteurEntete, t, largeur, [&] {
            return TextDrawing::boundingRect(t, QSizeF(largeur, HauteurBoiteEntete)).height();
        });
        // The measured height decides whether to draw, but the text is drawn in the same tall box
        // it was measured in.
        if (visible(QRectF(L, format.distanceEntete, largeur, hE)))
            TextDrawing::draw(painter, t, QRectF(L, format.distanceEntete, largeur, HauteurBoiteEntete), ecran);
    }
    if (!piedMasque && pied) {
        const AttributedString t = substituerChamps(*pied);
        const double hF = hauteurGardee(m_hauteurPied, t, largeur, [&] {
            return TextDrawing::boundingRect(t, QSizeF(largeur, HauteurBoiteEntete)).height();
        });
        // The footer is placed from its bottom: with H = 800, a distance of 40 and a text 20 high,
        // it starts at 740. The extra 2 leave slack below the last line.
        const QRectF boite(L, H - format.distancePied - hF, largeur, hF + 2);
        if (visible(boite))
            TextDrawing::draw(painter, t, boite, ecran);
    }
    if (notes) {
        const double hN = hauteurBlocNotes();
        // The block ends where the body text may end; the rule lies 4 below its top and the text
        // starts 10 below.
        const double yN = basTexte - hN;
        if (visible(QRectF(L, yN, largeur, hN + 10))) {
            painter->save();
            painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 1), 0.5));
            painter->drawLine(QPointF(L, yN + 4), QPointF(L + LongueurFiletNotes, yN + 4));
            painter->restore();
            TextDrawing::draw(painter, *notes, QRectF(L, yN + 10, largeur, hN), ecran);
        }
    }
    if (!separateurs.isEmpty()) {
        QPainterPath chemin;
        for (const Separateur &s : separateurs)
            for (double x : s.xs) {
                chemin.moveTo(x, s.y);
                chemin.lineTo(x, s.y + s.hauteur);
            }
        painter->save();
        painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 1), 0.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chemin);
        painter->restore();
    }
    if (ecran && !pastilles.isEmpty()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(CouleursMarques::commentaireActif());
        for (const Pastille &p : pastilles) {
            const QRectF r = rectPastille(p.y);
            painter->drawRoundedRect(r, RayonPastille, RayonPastille);
            // The small tail of the balloon; it starts 1 inside the rectangle so that no gap shows
            // between the two shapes.
            const QPointF queue[3] = {{r.left() + 4, r.bottom() - 1}, {r.left() + 3, r.bottom() + 4},
                                      {r.left() + 9, r.bottom() - 1}};
            painter->drawPolygon(queue, 3);
        }
        painter->restore();
    }
}

// Pastilles come first and answer to any click count; the margins and notes need a double click.
// True means the click fell on one of these areas, even if its callback is not set, so the caller
// does not treat it as a plain press.
bool VuePage::gererClic(QPointF p, int clics)
{
    for (const Pastille &pa : pastilles)
        if (rectPastille(pa.y).adjusted(-BordClicPastille, -BordClicPastille, BordClicPastille, BordClicPastille)
                .contains(p)) {
            if (surClicPastille)
                surClicPastille(pa.id);
            return true;
        }
    if (clics != 2)
        return false;
    // The header's band reaches down to the body text when the header pushes it down, the
    // footer's up to it.
    const double T = std::max(format.marges.top, hautTexte), B = std::max(format.marges.bottom, boundingRect().height() - basTexte);
    // The bands are tested before the notes, so the notes test needs only an upper limit: a point
    // below basTexte has already gone to the footer.
    if (p.y() < T) {
        if (surDoubleClicMarge)
            surDoubleClicMarge(this, false);
        return true;
    }
    if (p.y() > boundingRect().height() - B) {
        if (surDoubleClicMarge)
            surDoubleClicMarge(this, true);
        return true;
    }
    if (notes && p.y() > basTexte - hauteurBlocNotes()) {
        if (surDoubleClicNotes)
            surDoubleClicNotes(this);
        return true;
    }
    return false;
}

void VuePage::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // With a count of 1 only a pastille can use the press, so one in the margins or notes reaches
    // surPressionHorsTexte.
    if (event->button() == Qt::LeftButton && !gererClic(event->pos(), 1) && surPressionHorsTexte)
        surPressionHorsTexte(event->scenePos(), event->modifiers());
    // The sheet keeps the press so that a second press arrives as a double click.
    event->accept();
}

void VuePage::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && gererClic(event->pos(), 2)) {
        event->accept();
        return;
    }
    // Qt's default handler calls mousePressEvent, so a double click that found no use is still
    // reported as an ordinary press.
    QGraphicsObject::mouseDoubleClickEvent(event);
}
