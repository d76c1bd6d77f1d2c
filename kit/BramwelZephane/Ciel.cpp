/*
 * Paints skies and the pieces that go with them: clouds, framed content, cards, capsules and
 * buttons. FondCiel::peindre() is the common path for FondCiel and EncadreZephane: it fills with
 * the day gradient or calls peindreNuit(), then draws each ellipse of geometrieNuages() through a
 * blur. peindreCarteZephane() serves both CarteZephane and the event filter that carteZephane()
 * puts on an existing widget. Light or dark is read at each paint, so a change of appearance needs
 * only a repaint.
 */
#include "kit/BramwelZephane/Ciel.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

using BramwelUI::Color;

Ciel::Ciel(QVector<std::uint32_t> c, std::uint32_t l, std::uint32_t lb, std::uint32_t ap, std::uint32_t apn)
    : clair(std::move(c)), lueur(l), lueurBas(lb), aplat(couleurJourNuit(ap, apn))
{
}

static QColor rgb(std::uint32_t hex, double alpha = 1)
{
    return BramwelUI::toQColor(Tokens::RGB(hex, alpha));
}

QGradientStops stopsCiel(const QVector<QColor> &couleurs)
{
    QGradientStops stops;
    const int n = couleurs.size();
    // At least 1, so a single colour sits at 0 without a division by zero. Four colours fall at 0,
    // 1/3, 2/3 and 1; with three, the middle one is moved from 0.5 to 0.55.
    const double last = std::max(n, 2) - 1;
    for (int i = 0; i < n; ++i) {
        double at = i / last;
        if (n == 3 && i == 1) at = 0.55;
        stops.append({at, couleurs[i]});
    }
    return stops;
}

QGradientStops Ciel::stopsDegrade() const
{
    QVector<QColor> cs;
    for (std::uint32_t c : clair) cs << rgb(c);
    return stopsCiel(cs);
}

QLinearGradient Ciel::degrade(const QRectF &r) const
{
    // The gradient runs between the corners of r in the painter's coordinates, so it must be built
    // again for each rectangle.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setStops(stopsDegrade());
    return g;
}

QPair<double, double> Ciel::rayonsNuit(const QSizeF &t)
{
    // Both radii follow the longer side, so the glows keep their reach in a wide, low banner: 800
    // x 300 gives 496 and 440.
    const double d = std::max(t.width(), t.height());
    return {0.62 * d, 0.55 * d};
}

void Ciel::peindreNuit(QPainter &p, const QRectF &r) const
{
    QLinearGradient fond(r.topLeft(), r.bottomRight());
    fond.setColorAt(0, rgb(0x121A2C));
    fond.setColorAt(0.55, rgb(0x151A30));
    fond.setColorAt(1, rgb(0x19172B));
    p.fillRect(r, fond);
    const auto [r1, r2] = rayonsNuit(r.size());
    auto glow = [&](QPointF centre, double rayon, std::uint32_t couleur, double opacite) {
        // An empty rectangle gives a radius of 0, for which there is nothing to draw.
        if (rayon <= 0) return;
        QRadialGradient g(centre, rayon);
        g.setColorAt(0, rgb(couleur, opacite));
        // The glow ends on its own colour at zero alpha. Past the radius the gradient keeps this
        // last stop, so filling the whole of r changes nothing there.
        g.setColorAt(1, rgb(couleur, 0));
        p.fillRect(r, g);
    };
    glow(QPointF(r.left() + 0.1 * r.width(), r.top()), r1, lueur, 0.42);
    glow(QPointF(r.left() + 0.96 * r.width(), r.bottom()), r2, lueurBas, 0.26);
}

std::size_t qHash(const Ciel &c, std::size_t seed)
{
    seed = qHashMulti(seed, c.clair.size());
    // Each step seeds the next, so the order of the colours counts as well as their values.
    for (std::uint32_t v : c.clair) seed = qHashMulti(seed, v);
    return qHashMulti(seed, c.lueur, c.lueurBas);
}

// ---- FondCiel -------------------------------------------------------------

FondCiel::FondCiel(const Ciel &ciel, bool nuages, QWidget *parent)
    : QWidget(parent), ciel_(ciel), nuages_(nuages)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QVector<FondCiel::Nuage> FondCiel::geometrieNuages(const QSizeF &t)
{
    const double W = t.width(), H = t.height();
    // Widths follow the sky while heights are fixed. At 1000 x 400, the first cloud is 400 x 150
    // from (-60, -40) and the second 340 x 130 from (500, 330), down to 460. Both spill over the
    // edge on purpose of layout, so the caller has to clip.
    const QSizeF a(0.4 * W, 150), b(0.34 * W, 130);
    const QPointF ca(0.2 * W - 60, 35), cb(0.67 * W, H - 5);
    return {
        {QRectF(ca.x() - a.width() / 2, ca.y() - a.height() / 2, a.width(), a.height()), 28, 1.0},
        {QRectF(cb.x() - b.width() / 2, cb.y() - b.height() / 2, b.width(), b.height()), 30, 0.85},
    };
}

// An ellipse blurred by a radius: drawn small, box-blurred three times, scaled up.
static void peindreEllipseFloue(QPainter &p, const QRectF &e, double flou, const QColor &c)
{
    const double scale = 0.25;
    // The blur spreads past the ellipse, so the image needs a transparent margin for the fade;
    // otherwise it would end in a straight edge.
    const QRectF zone = e.adjusted(-2 * flou, -2 * flou, 2 * flou, 2 * flou);
    // At least 2 x 2, so that even a tiny ellipse gets an image that can be painted on and
    // filtered.
    const QSize s((zone.size() * scale).toSize().expandedTo(QSize(2, 2)));
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(c);
        q.scale(scale, scale);
        // Points go through the last transform first: the zone's corner moves to the origin, then
        // everything shrinks to a quarter, so the ellipse can be drawn with its own coordinates.
        q.translate(-zone.topLeft());
        q.drawEllipse(e);
    }
    // The radius is in pixels of the small image. For a blur of 28, 28 x 0.25 / 1.7 is about 4.1,
    // so 4; three passes then spread 12 small pixels, or 48 at full size, within the margin of 56.
    const int radius = std::max(1, int(std::lround(flou * scale / 1.7)));
    const int w = img.width(), h = img.height();
    QVector<quint32> tmp(w * h);
    for (int pass = 0; pass < 3; ++pass) {
        // A box blur splits into rows, then columns, and at() hides the direction from the code
        // below. Repeating the pair three times brings the flat box close to a soft bell shape.
        for (int dir = 0; dir < 2; ++dir) {
            const int len = dir == 0 ? w : h, lines = dir == 0 ? h : w;
            for (int line = 0; line < lines; ++line) {
                auto at = [&](int i) -> quint32 & {
                    return dir == 0 ? reinterpret_cast<quint32 *>(img.scanLine(line))[i]
                                    : reinterpret_cast<quint32 *>(img.scanLine(i))[line];
                };
                int sum[4] = {0, 0, 0, 0};
                // Fills the window around pixel 0. Indexes outside the line are clamped, so the
                // edge pixel counts radius + 1 times.
                for (int i = -radius; i <= radius; ++i) {
                    const quint32 v = at(qBound(0, i, len - 1));
                    for (int k = 0; k < 4; ++k) sum[k] += (v >> (8 * k)) & 0xFF;
                }
                const int n = 2 * radius + 1;
                for (int i = 0; i < len; ++i) {
                    quint32 out = 0;
                    for (int k = 0; k < 4; ++k) out |= quint32(sum[k] / n) << (8 * k);
                    // The result waits in tmp because the sliding sum still needs the line's old
                    // values: the pixel it drops next lies behind i.
                    tmp[i] = out;
                    const quint32 add = at(qBound(0, i + radius + 1, len - 1));
                    const quint32 sub = at(qBound(0, i - radius, len - 1));
                    // Moves the window one pixel on instead of summing it again, so the cost does
                    // not grow with the radius. With a radius of 4, going from i = 0 to 1 adds
                    // pixel 5 and drops pixel -4, clamped to 0. Channels can be averaged
                    // separately because the format is premultiplied.
                    for (int k = 0; k < 4; ++k) sum[k] += int((add >> (8 * k)) & 0xFF) - int((sub >> (8 * k)) & 0xFF);
                }
                for (int i = 0; i < len; ++i) at(i) = tmp[i];
            }
        }
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(zone, img);
    p.restore();
}

void FondCiel::peindre(QPainter &p, const QRectF &r, const Ciel &ciel, bool nuages, bool nuit)
{
    p.save();
    // Intersecting keeps a clip the caller has already set, such as the rounded one of
    // EncadreZephane, while holding the clouds inside r.
    p.setClipRect(r, Qt::IntersectClip);
    if (nuit) ciel.peindreNuit(p, r);
    else p.fillRect(r, ciel.degrade(r));
    if (nuages) {
        const double base = opaciteNuages(nuit);
        for (const Nuage &n : geometrieNuages(r.size())) {
            QColor white(255, 255, 255);
            // Each cloud's own opacity scales the base for day or night, so the second stays at 85
            // % of the first.
            white.setAlphaF(float(base * n.opacite));
            peindreEllipseFloue(p, n.cadre.translated(r.topLeft()), n.flou, white);
        }
    }
    p.restore();
}

void FondCiel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    peindre(p, QRectF(rect()), ciel_, nuages_, BramwelUI::Appearance::isDark(this));
}

// ---- EncadreZephane -------------------------------------------------------

EncadreZephane::EncadreZephane(const Ciel &ciel, QWidget *contenu, double hauteurMin, double rayon, QWidget *parent)
    : QWidget(parent), ciel_(ciel), rayon_(rayon)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The content may be null, which leaves a plain sky of the minimum height.
    if (contenu) l->addWidget(contenu, 1, Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumHeight(int(std::ceil(hauteurMin)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void EncadreZephane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), rayon_, rayon_);
    // Must be set before the sky is painted: peindre() fills plain rectangles, and this clip alone
    // rounds the corners.
    p.setClipPath(clip);
    FondCiel::peindre(p, QRectF(rect()), ciel_, true, BramwelUI::Appearance::isDark(this));
}

// ---- PastilleCiel ---------------------------------------------------------

PastilleCiel::PastilleCiel(QWidget *contenu, QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(11, 5, 11, 5);
    if (contenu) l->addWidget(contenu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PastilleCiel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor white(255, 255, 255);
    white.setAlphaF(float(opaciteFond(BramwelUI::Appearance::isDark(this))));
    BramwelUI::detail::fillCapsule(p, QRectF(rect()), white);
}

// ---- card look ------------------------------------------------------------

void peindreCarteZephane(QPainter &p, const QRectF &r, double rayon, bool nuit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Zephane::papier().resolve(nuit));
    p.drawRoundedRect(r, rayon, rayon);
    QPen pen(Zephane::encre().opacity(0.06).resolve(nuit), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen straddles its path, so the path moves in by half a pixel to keep the border
    // inside r. The radius shrinks as much to stay concentric with the fill, 12 becoming 11.5, and
    // stops at 0 for square cards.
    const QRectF in = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(in, std::max(0.0, rayon - 0.5), std::max(0.0, rayon - 0.5));
    p.restore();
}

CarteZephane::CarteZephane(double rayon, QWidget *parent) : QFrame(parent), rayon_(rayon) {}

void CarteZephane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    peindreCarteZephane(p, QRectF(rect()), rayon_, BramwelUI::Appearance::isDark(this));
}

namespace {
// Paints the card look behind the widget it filters.
class FiltreCarte : public QObject {
public:
    // The filtered widget is the parent, so it owns the filter and deletes it.
    FiltreCarte(QWidget *w, double rayon) : QObject(w), rayon_(rayon) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The filter runs before the widget's own paint event. Its painter must end with this
        // block, as a widget takes one painter at a time; returning false then lets the widget
        // draw its content over the card.
        if (e->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(o);
            QPainter p(w);
            peindreCarteZephane(p, QRectF(w->rect()), rayon_, BramwelUI::Appearance::isDark(w));
        }
        return false;
    }
    double rayon_;
};
} // namespace

void carteZephane(QWidget *w, double rayon)
{
    if (!w) return;
    w->setAttribute(Qt::WA_StyledBackground, false);
    w->setProperty("rayonCarte", rayon);
    w->installEventFilter(new FiltreCarte(w, rayon));
}

// ---- BoutonPilule ---------------------------------------------------------

BoutonPilule::BoutonPilule(const QString &texte, bool plein, double hauteur, QWidget *parent)
    : KitButton(parent), plein_(plein), hauteur_(hauteur)
{
    setText(texte);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Color BoutonPilule::couleurTexte() const
{
    if (plein_) return Zephane::surAction();
    // A destructive button shows it by its text colour only when it is not filled; a filled one
    // keeps the colour meant for its background.
    return isDestructive() ? Color::danger() : Zephane::encre();
}

Color BoutonPilule::couleurFond() const
{
    return plein_ ? Zephane::action() : Zephane::papier();
}

Color BoutonPilule::couleurBord() const
{
    // A filled button gets a fully transparent border, so paintButton() can stroke both kinds the
    // same way.
    return plein_ ? Color(Tokens::RGB(0, 0)) : Zephane::encre().opacity(0.1);
}

QSize BoutonPilule::sizeHint() const
{
    const QSizeF l = BramwelUI::detail::labelSize(symbol(), text(), BramwelUI::quenzelText(15, 500), 15);
    // The width is rounded up so the label is never short of room: a label of 80.3 gives 121.
    return QSize(int(std::ceil(l.width() + 40)), int(std::lround(hauteur_)));
}

void BoutonPilule::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = BramwelUI::Appearance::isDark(this);
    BramwelUI::detail::fillCapsule(p, r, couleurFond().resolve(nuit));
    BramwelUI::detail::paintLabel(p, r, symbol(), text(), BramwelUI::quenzelText(15, 500),
                                  couleurTexte().resolve(nuit), 15);
    // The border comes last, since the fill would cover it.
    BramwelUI::detail::strokeCapsuleInside(p, r, couleurBord().resolve(nuit));
}
