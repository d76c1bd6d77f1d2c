// Crop mode of a floating image: the whole image shown dimmed around the kept part, whose frame
// is dragged by its handles; round handles at the image's corners resize the whole image, and a
// press anywhere else slides the image under the frame. Nothing reaches the model until the crop
// is validated, as one undo step.

#include "app/layout/VueObjet.h"

#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

namespace {

constexpr double OpaciteHorsGarde = 0.3;
// Shared by dessinerRecadrage for both strokes of the brackets, so the arms keep the same length
// under the white and the dark pen.
constexpr double BrasEquerre = 14;      // arms of the corner brackets
constexpr double DemiTrait = 7;         // half length of the edge ticks
constexpr double TailleIndication = 11;
constexpr double EcartIndication = 24;  // from the bottom of the image to the hint's capsule
constexpr double MargeIndicationX = 10;
constexpr double MargeIndicationY = 4;
// In points, taken off each side of the frame before the containment test, so that rounding at the
// image's edges does not refuse a valid crop.
constexpr double ToleranceContenu = 0.01;
// Compared with the sum of the four differences between old and new fractions, so it is a share of
// the image and not a length.
constexpr double ToleranceFractions = 0.0001;

QRectF agrandi(const QRectF &r, double d)
{
    return r.adjusted(-d, -d, d, d);
}

QColor gris(double blanc, double alpha = 1)
{
    return QColor::fromRgbF(float(blanc), float(blanc), float(blanc), float(alpha));
}

}  // namespace

// The view's rectangle has to hold all that dessinerRecadrage paints and all that glisserRecadrage
// can hit, so it joins the widened image and the widened frame, which may stick out of one
// another. Room for the hint is added at the bottom only. A rectangle narrower than the minimum
// grows equally on both sides, 20 on each when it is 40 short, which keeps the image centred.
QRectF VueObjet::cadreRecadrage(const QRectF &pleine, const QRectF &garde)
{
    QRectF u = agrandi(pleine, MargeImageRecadrage).united(agrandi(garde, MargeGardeRecadrage));
    u.setHeight(u.height() + PlaceIndication);
    if (u.width() < LargeurRecadrageMin) {
        const double d = (LargeurRecadrageMin - u.width()) / 2;
        u.adjust(-d, 0, d, 0);
    }
    return u;
}

// The order is part of the contract: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
// glisserRecadrage stores the index and works out from it which sides move. The result is in the
// coordinates of the rectangle given, page or item.
QList<QRectF> VueObjet::ronds(const QRectF &pleine)
{
    const QRectF r = agrandi(pleine, EcartRonds);
    const double d = TailleRond / 2;
    QList<QRectF> liste;
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        liste.append(QRectF(c.x() - d, c.y() - d, TailleRond, TailleRond));
    return liste;
}

void VueObjet::commencerRecadrage()
{
    const auto *contenu = std::get_if<ObjetFlottant::ContenuImage>(&m_objet.contenu);
    if (m_enRecadrage || m_image.isNull() || !contenu)
        return;
    const EdgeInsets &c = contenu->recadrage;
    const double vw = 1 - c.left - c.right, vh = 1 - c.top - c.bottom;
    // Written as negations so that a NaN is refused along with zero and negative shares, before
    // the divisions below.
    if (!(vw > 0) || !(vh > 0))
        return;
    const QRectF &k = m_objet.cadre;
    // Rebuilds the whole image from the kept part and the cropped fractions. With a frame at x =
    // 100, 200 wide, and 0.25 cropped left and right, vw is 0.5: the image is 400 wide and starts
    // at 100 - 0.25 * 200 / 0.5 = 0.
    m_pleine = QRectF(k.x() - c.left * k.width() / vw, k.y() - c.top * k.height() / vh, k.width() / vw,
                      k.height() / vh);
    m_garde = k;
    m_enRecadrage = true;
    setFocus(Qt::OtherFocusReason);
    setCadreVue(cadreRecadrage(m_pleine, m_garde));
}

// Both ways out of crop mode come here. The new crop is computed from m_garde and m_pleine, and
// the model is touched only when the frame lies in the image and something really changed.
void VueObjet::terminerRecadrage(bool valider)
{
    if (!m_enRecadrage)
        return;
    // Cleared before the model is edited, so a second call arriving meanwhile returns at once.
    m_enRecadrage = false;
    m_geste = Geste::Aucun;
    VueFeuilles *p = feuilles();
    const auto *contenu = std::get_if<ObjetFlottant::ContenuImage>(&m_objet.contenu);
    if (valider && p && contenu) {
        // Dragging does not hold the frame inside the image, so the overhang is cut off here. When
        // too little would remain, the frame is left as it is, and if it sticks out the
        // containment test below turns it down.
        const QRectF kept = m_garde.intersected(m_pleine);
        if (!kept.isEmpty() && kept.width() >= CoteGardeValide && kept.height() >= CoteGardeValide)
            m_garde = kept;
        const QRectF &P = m_pleine, &G = m_garde;
        const bool dedans =
            P.contains(G.adjusted(ToleranceContenu, ToleranceContenu, -ToleranceContenu, -ToleranceContenu));
        if (P.width() > 0 && P.height() > 0 && G.width() >= CoteGardeValide && dedans) {
            // The reverse of the computation in commencerRecadrage, in the order top, left,
            // bottom, right. An image from 0 to 400 with a frame from 100 to 300 gives 0.25 on the
            // left and 0.25 on the right.
            const EdgeInsets fractions((G.top() - P.top()) / P.height(), (G.left() - P.left()) / P.width(),
                                       (P.bottom() - G.bottom()) / P.height(), (P.right() - G.right()) / P.width());
            const EdgeInsets &avant = contenu->recadrage;
            const double ecart = std::abs(fractions.top - avant.top) + std::abs(fractions.left - avant.left)
                                 + std::abs(fractions.bottom - avant.bottom) + std::abs(fractions.right - avant.right);
            const QRectF ancien = m_objet.cadre;
            // Both tests are needed: sliding or resizing the image under a still frame changes the
            // fractions alone.
            if (G != ancien || ecart > ToleranceFractions) {
                QList<ObjetFlottant> liste = p->manuscrit().objets();
                for (ObjetFlottant &o : liste) {
                    if (o.id() != m_objet.id())
                        continue;
                    o.cadre = G;
                    o.contenu = ObjetFlottant::ContenuImage{contenu->donnees, fractions, contenu->rotation};
                    // The object keeps its relation to its paragraph and column.
                    if (o.depuisColonne)
                        *o.depuisColonne += G.left() - ancien.left();
                    if (o.depuisParagraphe)
                        *o.depuisParagraphe += G.top() - ancien.top();
                }
                modifierObjets(*p, liste, actionRogner());
            }
        }
    }
    // Reached as well when the crop is cancelled, refused or unchanged.
    remettreCadre();
}

// The first call, with debut true, only picks the gesture and records the starting rectangles.
// Later calls apply the total movement since then to those rectangles rather than to the current
// ones, so a drag that went past a limit comes back without drift.
void VueObjet::glisserRecadrage(QPointF pointScene, bool debut)
{
    const QPointF point = versPage(pointScene);
    if (debut) {
        // Hit tests work in item coordinates, while m_garde, m_pleine and the recorded start stay
        // in page coordinates.
        const QPointF local = point - pos();
        const QRectF G = m_garde.translated(-pos());
        // Sliding is the fallback. The frame's handles are tried first and the round ones only if
        // none was hit, so a frame handle wins where the two overlap.
        m_geste = Geste::Glisser;
        for (const Poignee &h : poignees(G))
            if (agrandi(h.carre, PrisePoigneeRecadrage).contains(local)) {
                m_geste = Geste::Bord;
                m_poignee = h;
                break;
            }
        if (m_geste == Geste::Glisser) {
            const QList<QRectF> r = ronds(m_pleine.translated(-pos()));
            for (int i = 0; i < r.size(); ++i)
                if (agrandi(r[i], PriseRond).contains(local)) {
                    m_geste = Geste::Coin;
                    m_coin = i;
                    break;
                }
        }
        m_depart = point;
        m_cadreDepart = m_garde;
        m_pleineDepart = m_pleine;
        return;
    }
    const double dx = point.x() - m_depart.x(), dy = point.y() - m_depart.y();
    const QRectF &G0 = m_cadreDepart, &P0 = m_pleineDepart;
    switch (m_geste) {
    case Geste::Glisser:
        m_pleine.moveTopLeft(P0.topLeft() + QPointF(dx, dy));
        break;
    case Geste::Coin: {
        const bool gauche = m_coin == 0 || m_coin == 2, haut = m_coin == 0 || m_coin == 1;
        const double pw = P0.width() <= 1 ? 1 : P0.width();
        // Only the horizontal movement counts; the height follows from the starting proportions
        // and the opposite corner stays put. From a 400 by 200 image at the origin, pulling a left
        // corner 100 to the right gives W = 300 and H = 150, with the left side at 400 - 300 =
        // 100.
        const double W = std::max(gauche ? P0.width() - dx : P0.width() + dx, LargeurImageMin);
        const double H = P0.height() / pw * W;
        m_pleine = QRectF(gauche ? P0.right() - W : P0.left(), haut ? P0.bottom() - H : P0.top(), W, H);
        break;
    }
    case Geste::Bord: {
        // Role 0 moves the left or top side, 2 the right or bottom one, and another value leaves
        // that axis alone. A side stops CoteGardeMin short of the opposite one, so the frame
        // cannot turn inside out.
        double minX = G0.left(), maxX = G0.right(), minY = G0.top(), maxY = G0.bottom();
        if (m_poignee.roleX == 2)
            maxX = std::max(G0.right() + dx, G0.left() + CoteGardeMin);
        else if (m_poignee.roleX == 0)
            minX = std::min(G0.left() + dx, G0.right() - CoteGardeMin);
        if (m_poignee.roleY == 2)
            maxY = std::max(G0.bottom() + dy, G0.top() + CoteGardeMin);
        else if (m_poignee.roleY == 0)
            minY = std::min(G0.top() + dy, G0.bottom() - CoteGardeMin);
        m_garde = QRectF(minX, minY, maxX - minX, maxY - minY);
        break;
    }
    default:
        return;
    }
    setCadreVue(cadreRecadrage(m_pleine, m_garde));
}

void VueObjet::dessinerRecadrage(QPainter *painter, bool ecran) const
{
    if (!ecran) {
        // Printed and exported pages show the object as it stands in the model.
        dessinerContenu(painter, m_objet.cadre.translated(-pos()));
        return;
    }
    const QRectF P = m_pleine.translated(-pos()), G = m_garde.translated(-pos());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // The image is painted twice: dimmed in full, then opaque through a clip on the frame. The
        // inner save and restore confine that clip to the second pass.
        painter->setOpacity(OpaciteHorsGarde);
        painter->drawImage(P, m_image);
        painter->setOpacity(1);
        painter->save();
        painter->setClipRect(G, Qt::IntersectClip);
        painter->drawImage(P, m_image);
        painter->restore();
    }
    QPen tirets(gris(0.5, 0.8), 1);
    tirets.setDashPattern({3, 3});
    painter->setPen(tirets);
    painter->setBrush(Qt::NoBrush);
    // Half a unit inwards, so that the one-unit pen stays within the image.
    painter->drawRect(P.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->setPen(QPen(couleurAccentObjet(), 1.5));
    painter->drawRect(G);

    QPainterPath equerres;
    const double x0 = G.left(), x1 = G.center().x(), x2 = G.right();
    const double y0 = G.top(), y1 = G.center().y(), y2 = G.bottom();
    auto coude = [&](QPointF a, QPointF b, QPointF c) {
        equerres.moveTo(a);
        equerres.lineTo(b);
        equerres.lineTo(c);
    };
    auto trait = [&](QPointF a, QPointF b) {
        equerres.moveTo(a);
        equerres.lineTo(b);
    };
    coude({x0 + BrasEquerre, y0}, {x0, y0}, {x0, y0 + BrasEquerre});
    coude({x2 - BrasEquerre, y0}, {x2, y0}, {x2, y0 + BrasEquerre});
    trait({x1 - DemiTrait, y0}, {x1 + DemiTrait, y0});
    trait({x0, y1 - DemiTrait}, {x0, y1 + DemiTrait});
    trait({x2, y1 - DemiTrait}, {x2, y1 + DemiTrait});
    coude({x0 + BrasEquerre, y2}, {x0, y2}, {x0, y2 - BrasEquerre});
    coude({x2 - BrasEquerre, y2}, {x2, y2}, {x2, y2 - BrasEquerre});
    trait({x1 - DemiTrait, y2}, {x1 + DemiTrait, y2});
    // The same path is stroked in white, then in a dark pen 2 narrower, which leaves a white edge
    // of 1 on each side that stands out on dark images.
    painter->setPen(QPen(gris(1), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawPath(equerres);
    painter->setPen(QPen(gris(0.12), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawPath(equerres);

    painter->setPen(QPen(gris(0.35), 1.2));
    painter->setBrush(gris(1));
    for (const QRectF &r : ronds(P))
        painter->drawEllipse(r);

    QFont police(QGuiApplication::font().family());
    police.setPixelSize(int(TailleIndication));
    police.setWeight(QFont::Medium);
    const QString texte = indicationRecadrage();
    const QFontMetricsF fm(police);
    const double tw = fm.horizontalAdvance(texte), th = fm.height();
    const QRectF U = P.united(G);
    // Centred under the image and frame taken together, but never left of the item's own edge:
    // with a centre at 80 and a text 200 wide, 80 - 100 - 10 = -30 becomes 0.
    const QRectF capsule(std::max(U.center().x() - tw / 2 - MargeIndicationX, 0.0), U.bottom() + EcartIndication,
                         tw + 2 * MargeIndicationX, th + 2 * MargeIndicationY);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gris(0.15, 0.85));
    painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter->setFont(police);
    painter->setPen(gris(1));
    // One more unit than the measured width, so that rounding does not cut the last letter.
    painter->drawText(QRectF(capsule.left() + MargeIndicationX, capsule.top() + MargeIndicationY, tw + 1, th),
                      Qt::AlignLeft | Qt::AlignTop, texte);
    painter->restore();
}
