/*
 * Draws a template's tile and fills in its page picture late. The geometry starts from carteDans
 * and zonePage at rest size, and the growth under the pointer is only a painter scale, so layout
 * and hit area stay still during the animation. The constructor takes a picture already in the
 * cache; otherwise the first paint queues chargerApercu, which asks for one and repaints.
 * heightForWidth and paintButton use the same gaps and the same hauteurTextes, so a change to one
 * needs the other.
 */
#include "app/home/VignetteModele.h"

#include "app/home/ApercuModele.h"
#include "app/home/EtatAccueil.h"
#include "app/theme/Theme.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

// Room around the card for its growth under the pointer.
constexpr double Marge = 4;
constexpr double Rembourrage = 10, RayonCarte = 20, RayonPage = 4;

QRectF carteDans(const QRectF &r)
{
    return r.adjusted(Marge, Marge, -Marge, -Marge);
}

// Title line, a gap of 3, then the family line, which is at least as tall as its 8 point dot. The
// two fonts must stay those paintButton sets.
double hauteurTextes()
{
    const QFontMetricsF titre(BramwelUI::textStyle(14, 400)), famille(BramwelUI::textStyle(12, 400));
    return titre.height() + 3 + std::max(8.0, famille.height());
}

// Blurs the alpha of an image in place: three passes of a box blur each way, close to a
// gaussian blur of that radius.
void flouter(QImage &image, int rayon)
{
    // A radius below 1 leaves the image as it was, colours included.
    if (rayon < 1)
        return;
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(size_t(w) * h), tampon(alpha.size());
    for (int y = 0; y < h; ++y) {
        const QRgb *ligne = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(ligne[x]);
    }
    // Each pass reaches a third of the radius, so three reach about all of it: 12 gives r = 4 and
    // a window of 9 pixels, 8 gives r = 2 and a window of 5.
    const int r = std::max(1, rayon / 3);
    const auto passe = [&](bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            const auto at = [&](int i) -> int & {
                return horizontal ? alpha[size_t(j) * w + i] : alpha[size_t(i) * w + j];
            };
            // The window sum starts centred on pixel 0; positions outside the line repeat its end
            // pixel.
            int somme = 0;
            for (int i = -r; i <= r; ++i)
                somme += at(std::clamp(i, 0, n - 1));
            for (int i = 0; i < n; ++i) {
                (horizontal ? tampon[size_t(j) * w + i] : tampon[size_t(i) * w + j]) = somme / (2 * r + 1);
                // Sliding the window adds the pixel entering on the right and drops the one
                // leaving on the left, so the cost per pixel does not depend on the radius.
                somme += at(std::min(i + r + 1, n - 1)) - at(std::max(i - r, 0));
            }
        }
        // Results go to a second buffer because the sum still needs the old values behind it; the
        // swap hands them to the next pass.
        alpha.swap(tampon);
    };
    for (int k = 0; k < 3; ++k) {
        passe(true);
        passe(false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha[size_t(y) * w + x];
            ligne[x] = qPremultiply(qRgba(0, 0, 0, a));
        }
    }
}

// A soft shadow under a rounded rectangle, drawn blurred once per size and kept.
void peindreOmbre(QPainter &p, const QRectF &r, double rayon, double flou, double decalage, double opacite)
{
    static QHash<QString, QImage> ombres;
    // Twice the blur on each side leaves room for the spread. A 142 by 200.85 page with blur 12
    // has a margin of 24 and an image of 190 by 249.
    const int marge = int(std::ceil(flou * 2));
    const QSize taille(int(std::ceil(r.width())) + 2 * marge, int(std::ceil(r.height())) + 2 * marge);
    // Opacity and offset stay out of the key because they are applied when the image is drawn.
    const QString cle = QStringLiteral("%1x%2-%3").arg(taille.width()).arg(taille.height()).arg(flou);
    QImage ombre = ombres.value(cle);
    if (ombre.isNull()) {
        ombre = QImage(taille, QImage::Format_ARGB32_Premultiplied);
        ombre.fill(Qt::transparent);
        QPainter q(&ombre);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(Qt::black);
        q.drawRoundedRect(QRectF(marge, marge, r.width(), r.height()), rayon, rayon);
        // The painter must let go of the image before flouter reads and rewrites its pixels
        // directly.
        q.end();
        flouter(ombre, int(std::lround(flou)));
        // The shadow's colour through the blurred alpha.
        QImage teinte(ombre.size(), QImage::Format_ARGB32_Premultiplied);
        teinte.fill(QColor::fromRgbF(0.17f, 0.20f, 0.31f));
        QPainter t(&teinte);
        // DestinationIn keeps the flat tint only in proportion to the blurred alpha.
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, ombre);
        t.end();
        ombre = teinte;
        ombres.insert(cle, ombre);
    }
    p.save();
    p.setOpacity(p.opacity() * opacite);
    p.drawImage(QPointF(r.left() - marge, r.top() - marge + decalage), ombre);
    p.restore();
}

} // namespace

VignetteModele::VignetteModele(Modele modele, QWidget *parent)
    : KitButton(parent), m_modele(modele), m_apercu(apercuEnCache(modele))
{
    setText(modele.titre());
    setAccessibleName(modele.titre());
    setAccessibleDescription(modele.resume());
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    BramwelUI::hint(this, modele.titre(), modele.resume());
    connect(this, &QAbstractButton::clicked, this, [this] { ouvrirModele(m_modele); });
}

void VignetteModele::setEchelle(double e)
{
    // Called at each step of the animation, which finds this setter through the property name
    // "echelle"; that name must match the string in hoveredChanged.
    m_echelle = e;
    update();
}

int VignetteModele::heightForWidth(int largeur) const
{
    // At 170 wide the page is 170 − 8 − 20 = 142 wide and 142 / 0.707, about 200.9, high.
    const double page = (largeur - 2 * Marge - 2 * Rembourrage) / RapportPage;
    return int(std::ceil(2 * Marge + 2 * Rembourrage + page + 8 + hauteurTextes()));
}

QSize VignetteModele::sizeHint() const
{
    return QSize(LargeurMax, heightForWidth(LargeurMax));
}

QSize VignetteModele::minimumSizeHint() const
{
    return QSize(LargeurMin, heightForWidth(LargeurMin));
}

QRectF VignetteModele::zonePage() const
{
    const QRectF carte = carteDans(QRectF(rect()));
    const double largeur = carte.width() - 2 * Rembourrage;
    return QRectF(carte.left() + Rembourrage, carte.top() + Rembourrage, largeur, largeur / RapportPage);
}

void VignetteModele::hoveredChanged()
{
    const BramwelUI::Animation a =
        BramwelUI::Motion::adapt(BramwelUI::Motion::quick(), BramwelUI::Motion::reduceMotion());
    BramwelUI::Motion::animate(this, "echelle", isHovered() ? 1.02 : 1.0, a);
}

QPainterPath VignetteModele::hitShape(const QRectF &r) const
{
    // Only the rounded card at rest size takes the pointer, not the margin around it.
    QPainterPath p;
    p.addRoundedRect(carteDans(r), RayonCarte, RayonCarte);
    return p;
}

void VignetteModele::paintEvent(QPaintEvent *e)
{
    // The first paint means the tile is in view: its picture is drawn at the next turn of the
    // event loop, so the gallery shows before the pictures come one by one.
    if (!m_demande) {
        // Set before the timer fires, so further paints do not queue a second request. The tile is
        // the timer's context, so nothing runs if it is destroyed first.
        m_demande = true;
        QTimer::singleShot(0, this, &VignetteModele::chargerApercu);
    }
    KitButton::paintEvent(e);
}

void VignetteModele::chargerApercu()
{
    // With no picture returned, m_apercu stays empty, the symbol remains, and m_demande keeps the
    // tile from asking again.
    if (!m_apercu)
        m_apercu = apercuModele(m_modele);
    update();
}

void VignetteModele::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = BramwelUI::Appearance::isDark(this);
    if (m_echelle != 1) {
        // Moving the centre to the origin before scaling makes the tile grow evenly on all sides.
        p.translate(r.center());
        p.scale(m_echelle, m_echelle);
        p.translate(-r.center());
    }
    const QRectF carte = carteDans(r);
    peindreCarteZephane(p, carte.adjusted(0.5, 0.5, -0.5, -0.5), RayonCarte, nuit);
    if (isHovered()) {
        QPainterPath bord;
        bord.addRoundedRect(carte.adjusted(0.5, 0.5, -0.5, -0.5), RayonCarte - 0.5, RayonCarte - 0.5);
        p.setPen(QPen(Zephane::encre().opacity(0.25).resolve(nuit), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bord);
    }

    // The page.
    const QRectF page = zonePage();
    // The shadow changes at once with the pointer while the scale animates. It is painted before
    // the page, which covers its middle.
    if (isHovered())
        peindreOmbre(p, page, RayonPage, 12, 8, 0.30);
    else
        peindreOmbre(p, page, RayonPage, 8, 5, 0.18);
    QPainterPath forme;
    forme.addRoundedRect(page, RayonPage, RayonPage);
    p.fillPath(forme, Qt::white);
    if (m_apercu) {
        // Only the picture's proportions matter here: it is fitted whole and centred. A square one
        // on a 142 by 200.85 page is drawn 142 by 142, with about 29 of white above and below.
        QSizeF taille = m_apercu->deviceIndependentSize();
        taille.scale(page.size(), Qt::KeepAspectRatio);
        const QRectF image(page.center() - QPointF(taille.width(), taille.height()) / 2, taille);
        p.save();
        p.setClipPath(forme);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(image, *m_apercu);
        p.restore();
    } else {
        const double cote = page.width() * 0.32;
        BramwelUI::Image::system(m_modele.symbole())
            .paint(p, QRectF(page.center() - QPointF(cote, cote) / 2, QSizeF(cote, cote)),
                   BramwelUI::Color::textSecondary().resolve(nuit));
    }
    p.setPen(QPen(Zephane::encre().opacity(0.06).resolve(nuit), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(page.adjusted(0.5, 0.5, -0.5, -0.5), RayonPage - 0.5, RayonPage - 0.5);

    // The title, then the family's dot and name.
    const QFont policeTitre = BramwelUI::textStyle(14, 400), policeFamille = BramwelUI::textStyle(12, 400);
    const QFontMetricsF mt(policeTitre), mf(policeFamille);
    // The text starts 4 further in than the page; the gap of 8 above it is the one heightForWidth
    // counts.
    const QRectF textes(carte.left() + Rembourrage + 4, page.bottom() + 8, carte.width() - 2 * Rembourrage - 8,
                        hauteurTextes());
    p.setFont(policeTitre);
    p.setPen(Zephane::encre().resolve(nuit));
    const QRectF ligneTitre(textes.left(), textes.top(), textes.width(), mt.height());
    p.drawText(ligneTitre, Qt::AlignLeft | Qt::AlignVCenter,
               mt.elidedText(m_modele.titre(), Qt::ElideRight, ligneTitre.width()));
    const double y = ligneTitre.bottom() + 3;
    const double h = std::max(8.0, mf.height());
    const QRectF point(textes.left(), y + (h - 8) / 2, 8, 8);
    p.setBrush(couleurFamille(int(m_modele.famille().cas())).resolve(nuit));
    p.setPen(Qt::NoPen);
    p.drawEllipse(point);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Zephane::encre().opacity(0.1).resolve(nuit), 1));
    p.drawEllipse(point.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setFont(policeFamille);
    p.setPen(Zephane::encreDouce().resolve(nuit));
    const QRectF ligneFamille(point.right() + 6, y, textes.right() - point.right() - 6, h);
    p.drawText(ligneFamille, Qt::AlignLeft | Qt::AlignVCenter,
               mf.elidedText(m_modele.famille().titre(), Qt::ElideRight, ligneFamille.width()));
}
