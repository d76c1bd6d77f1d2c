/*
 * Paints titles, icon tiles, a row of pills with a sliding capsule, line buttons, toggles and
 * plain backgrounds. Colours are resolved against the widget at each paint, so a repaint is enough
 * to follow light or dark. Text that wraps is measured and drawn in separate methods with the same
 * font and widths, which have to change together. In the row of pills, the selection is the state,
 * while the capsule is only where the highlight is drawn: setSelection() and resizeEvent() move it
 * towards the selected pill.
 */
#include "app/theme/ControlesTheme.h"

#include "kit/BramwelUI/AccessibleItems.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelZephane/Ciel.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

using BramwelUI::Appearance::isDark;
using BramwelUI::Color;

// ---- TitreCarte -----------------------------------------------------------

TitreCarte::TitreCarte(const QString &texte, double taille, QWidget *parent)
    : QWidget(parent), texte_(texte), taille_(taille)
{
    setAccessibleName(texte);
    setProperty("accessibiliteEntete", true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont TitreCarte::police() const { return sansZephane(taille_, 600); }

QSize TitreCarte::sizeHint() const
{
    QFontMetricsF fm(police());
    // Rounded up, with one pixel to spare, so that a fractional text width does not clip the last
    // letter.
    return QSize(int(std::ceil(fm.horizontalAdvance(texte_))) + 1, int(std::ceil(fm.height())));
}

void TitreCarte::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(police());
    p.setPen(Zephane::encre().resolve(this));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, texte_);
}

// ---- TitreEncadre ---------------------------------------------------------

TitreEncadre::TitreEncadre(const QString &texte, double taille, QWidget *parent)
    : QWidget(parent), texte_(texte), taille_(taille)
{
    setAccessibleName(texte);
    setProperty("accessibiliteEntete", true);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the size policy, layouts do not ask for heightForWidth() and the
    // wrapped title would keep the height of its hint.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QFont TitreEncadre::police() const { return serifZephane(taille_); }

double TitreEncadre::interligne() const
{
    // Lines sit closer than the font asks by 6% of the size: 1.2 less at size 20.
    return QFontMetricsF(police()).lineSpacing() - 0.06 * taille_;
}

// Breaks the text into lines of the given width, stacked at a fixed step. The lines returned still
// refer to the layout, which must outlive them.
static QVector<QTextLine> poser(QTextLayout &layout, double largeur, double interligne)
{
    QVector<QTextLine> lignes;
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine l = layout.createLine();
        if (!l.isValid()) break;
        // The width decides how much text this line takes, so it must be set before the next
        // createLine(), which goes on from there.
        l.setLineWidth(largeur);
        l.setPosition(QPointF(0, y));
        y += interligne;
        lignes << l;
    }
    layout.endLayout();
    return lignes;
}

int TitreEncadre::heightForWidth(int w) const
{
    QTextLayout layout(texte_, police());
    const auto lignes = poser(layout, std::max(1, w), interligne());
    if (lignes.isEmpty()) return 0;
    // The last line needs its full height and the ones before it only the step: three lines with a
    // step of 20 and a height of 24 give 2 × 20 + 24 = 64.
    return int(std::ceil((lignes.size() - 1) * interligne() + QFontMetricsF(police()).height()));
}

QSize TitreEncadre::sizeHint() const
{
    const int w = int(std::ceil(QFontMetricsF(police()).horizontalAdvance(texte_))) + 1;
    // The height is worked out at the very width proposed, so the two halves of the hint agree.
    return QSize(w, heightForWidth(w));
}

void TitreEncadre::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QTextLayout layout(texte_, police());
    poser(layout, width(), interligne());
    p.setPen(Zephane::encre().resolve(this));
    layout.draw(&p, QPointF(0, 0));
}

// ---- PastilleFamille ------------------------------------------------------

PastilleFamille::PastilleFamille(const QString &icone, Color fond, double taille, bool flex, QWidget *parent)
    : QWidget(parent), icone_(icone), fond_(fond), taille_(taille), flex_(flex)
{
    setAccessibleName(QString());   // decorative
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PastilleFamille::sizeHint() const
{
    const int s = int(std::ceil(taille_));
    return QSize(s, s);
}

// Draws from its arguments alone, and leaves the painter as it found it. Corner and icon scale
// with the tile: at a width of 50, the radius is 16 and the icon 25 with flex or 23 without.
void PastilleFamille::peindre(QPainter &p, const QRectF &r, const QString &icone, const QColor &fond,
                              const QColor &encre, bool flex)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double rayon = 0.32 * r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(r, rayon, rayon);
    const double g = flex ? 0.5 * r.width() : 0.46 * r.width();
    const BramwelUI::Image image = flex ? BramwelUI::Image::flex(icone) : BramwelUI::Image::system(icone);
    image.paint(p, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), encre);
    p.restore();
}

void PastilleFamille::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The tile keeps its exact size, centred in a widget rounded up to whole pixels: 28.5 in a
    // widget of 29 leaves 0.25 on each side.
    const QRectF r(QPointF((width() - taille_) / 2, (height() - taille_) / 2), QSizeF(taille_, taille_));
    peindre(p, r, icone_, fond_.resolve(this), Zephane::encre().resolve(this), flex_);
}

// ---- ChoixPilule ----------------------------------------------------------

ChoixPilule::ChoixPilule(QVector<Choix> choix, const QVariant &selection, Color fond, QWidget *parent)
    : QWidget(parent), choix_(std::move(choix)), selection_(selection), fond_(fond)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Only a first place, as the final width is not known yet; resizeEvent() puts the capsule
    // where it belongs once it is.
    capsule_ = rectPilule(indexSelectionne());
    // Each pill for accessibility: its label, selected or not.
    BramwelUI::AccessibleItems items;
    // These functions read the widget's current state when called, so they follow later changes of
    // selection and width.
    items.count = [this] { return int(choix_.size()); };
    items.name = [this](int i) { return choix_[i].second; };
    items.selected = [this](int i) { return i == indexSelectionne(); };
    items.rect = [this](int i) { return rectPilule(i).toAlignedRect(); };
    // Does the same as a click: selection first, then the signal.
    items.press = [this](int i) {
        const QVariant v = choix_[i].first;
        setSelection(v);
        emit selectionDemandee(v);
    };
    BramwelUI::setAccessibleItems(this, std::move(items));
}

int ChoixPilule::indexSelectionne() const
{
    for (int i = 0; i < choix_.size(); ++i)
        if (choix_[i].first == selection_) return i;
    // Also the answer when the selection matches no choice; callers then show no capsule. If two
    // choices hold the same value, the first one counts.
    return -1;
}

QRectF ChoixPilule::rectPilule(int index) const
{
    const int n = int(choix_.size());
    if (index < 0 || index >= n) return QRectF();
    // Takes off 3 on each side and 2 between pills, then shares the rest equally. A width of 310
    // with three pills gives (310 - 6 - 4) / 3 = 100, at 3, 105 and 207; the last one ends at 307,
    // 3 from the edge.
    const double largeur = (width() - 6.0 - 2.0 * (n - 1)) / n;
    return QRectF(3 + index * (largeur + 2), 3, largeur, 30);
}

void ChoixPilule::setCapsule(const QRectF &r)
{
    capsule_ = r;
    update();
}

// Changes the selection without emitting selectionDemandee, so the owner can call it without
// hearing its own change. The click and accessibility paths emit the signal themselves.
void ChoixPilule::setSelection(const QVariant &v)
{
    // Read before selection_ is overwritten: whether a pill was selected until now decides between
    // sliding and appearing.
    const int avant = indexSelectionne();
    selection_ = v;
    const int apres = indexSelectionne();
    derniere_ = BramwelUI::Motion::adapt(BramwelUI::Motion::snappy(), BramwelUI::Motion::reduceMotion());
    if (apres < 0) {
        // A null rectangle means no capsule, and paintEvent() skips it.
        setCapsule(QRectF());
    } else if (avant < 0 || capsule_.isNull()) {
        setCapsule(rectPilule(apres));   // appears under the pill, nothing to slide from
    } else {
        BramwelUI::Motion::animate(this, "capsule", rectPilule(apres), derniere_);
    }
    update();
}

QSize ChoixPilule::minimumSizeHint() const
{
    double plusLarge = 0;
    // Measured at weight 500, that of the selected label, so that a label still fits once
    // selected. The 16 added below is the inset of 8 on each side used when painting: three pills
    // with a widest label of 40 need 6 + 4 + 3 × 56 = 178.
    for (const Choix &c : choix_)
        plusLarge = std::max(plusLarge, QFontMetricsF(BramwelUI::quenzelText(13, 500)).horizontalAdvance(c.second));
    const int n = int(choix_.size());
    return QSize(int(std::ceil(6 + 2 * std::max(0, n - 1) + n * (plusLarge + 16))), 36);
}

QSize ChoixPilule::sizeHint() const
{
    return minimumSizeHint();
}

void ChoixPilule::resizeEvent(QResizeEvent *)
{
    // Also ends a slide still heading for the pill's place at the old width.
    BramwelUI::Motion::animate(this, "capsule", rectPilule(indexSelectionne()), BramwelUI::Animation::linear(0));
}

void ChoixPilule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool nuit = isDark(this);
    BramwelUI::detail::fillCapsule(p, QRectF(rect()), fond_.resolve(nuit));
    // Drawn after the background and before the labels, so the text stays on top while the capsule
    // slides underneath.
    if (!capsule_.isNull()) BramwelUI::detail::fillCapsule(p, capsule_, Zephane::action().resolve(nuit));
    const int sel = indexSelectionne();
    for (int i = 0; i < choix_.size(); ++i) {
        const bool choisi = i == sel;
        p.setFont(BramwelUI::quenzelText(13, choisi ? 500 : 400));
        p.setPen((choisi ? Zephane::surAction() : Zephane::encre()).resolve(nuit));
        p.drawText(rectPilule(i).adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine, choix_[i].second);
    }
}

// Tests the rounded shape of each pill, so the gaps and corners do nothing. Releasing on the pill
// already selected emits the signal again.
void ChoixPilule::mouseReleaseEvent(QMouseEvent *e)
{
    for (int i = 0; i < choix_.size(); ++i) {
        const QRectF r = rectPilule(i);
        const double rad = r.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(r, rad, rad);
        if (capsule.contains(e->position())) {
            const QVariant v = choix_[i].first;
            // The selection is changed before the signal, so a receiver that reads the widget
            // finds the new state.
            setSelection(v);
            emit selectionDemandee(v);
            return;
        }
    }
}

// ---- PiluleLigne ----------------------------------------------------------

PiluleLigne::PiluleLigne(const QString &texte, bool pleineLargeur, QWidget *parent)
    : KitButton(parent), pleineLargeur_(pleineLargeur)
{
    setText(texte);
    QSizePolicy sp(pleineLargeur ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

Color PiluleLigne::couleurFond() const
{
    // A disabled button does not react to the pointer.
    return isHovered() && isEnabled() ? Zephane::nuage() : Zephane::papier();
}

Color PiluleLigne::couleurTexte() const
{
    return isDestructive() ? Color::danger() : Zephane::encre();
}

// An icon of 13 and a gap of 6; paintButton() moves the text by the same 19.
static double largeurIcone(const QString &symbole) { return symbole.isEmpty() ? 0 : 13 + 6; }

int PiluleLigne::lignes(int largeur) const
{
    QTextLayout layout(text(), BramwelUI::quenzelText(13, 400));
    // 28 is the inset of 14 on each side used when painting. At least 1 is kept, as a very narrow
    // button would give a negative line width.
    const double w = std::max(1.0, largeur - 28 - largeurIcone(symbol()));
    int n = 0;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(w);
        ++n;
    }
    layout.endLayout();
    // Empty text still counts as one line, and longer text as two, since paintButton() draws no
    // more than that.
    return std::min(std::max(n, 1), 2);
}

int PiluleLigne::heightForWidth(int w) const
{
    const QFontMetricsF fm(BramwelUI::quenzelText(13, 400));
    const double h = lignes(w) * fm.lineSpacing() + 16;
    // The 16 is 8 above and 8 below. With a line spacing of 17, two lines give 50, while one gives
    // 33 and is raised to 34.
    return std::max(34, int(std::ceil(h)));
}

QSize PiluleLigne::sizeHint() const
{
    const QFontMetricsF fm(BramwelUI::quenzelText(13, 400));
    const int w = int(std::ceil(fm.horizontalAdvance(text()) + largeurIcone(symbol()) + 28)) + 1;
    return QSize(w, heightForWidth(w));
}

void PiluleLigne::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = isDark(this);
    BramwelUI::detail::fillCapsule(p, r, couleurFond().resolve(nuit));
    BramwelUI::detail::strokeCapsuleInside(p, r, Zephane::encre().opacity(0.12).resolve(nuit));
    const QColor encre = couleurTexte().resolve(nuit);
    QRectF zone = r.adjusted(14, 8, -14, -8);
    if (!symbol().isEmpty()) {
        BramwelUI::Image::named(symbol()).paint(p, QRectF(zone.left(), r.center().y() - 6.5, 13, 13), encre);
        zone.setLeft(zone.left() + 19);
    }
    // At most two lines, the second cut with an ellipsis.
    const QFont f = BramwelUI::quenzelText(13, 400);
    QTextLayout layout(text(), f);
    QVector<QTextLine> ls;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid() && ls.size() < 2; l = layout.createLine()) {
        l.setLineWidth(zone.width());
        ls << l;
    }
    layout.endLayout();
    const QFontMetricsF fm(f);
    const double hauteur = ls.size() * fm.lineSpacing();
    // The block of lines is centred as a whole, so a single line sits level with the icon.
    double y = r.center().y() - hauteur / 2;
    p.setFont(f);
    p.setPen(encre);
    for (int i = 0; i < ls.size(); ++i) {
        QString morceau = text().mid(ls[i].textStart(), ls[i].textLength());
        // Only the second line can be cut, and only when text remains after it. Text that ends
        // exactly there is drawn without an ellipsis.
        const bool coupe = i == 1 && ls[i].textStart() + ls[i].textLength() < text().size();
        // Takes everything from the start of the second line, not just its own part, so that
        // elidedText() finds it too long and adds the ellipsis.
        if (coupe) morceau = fm.elidedText(text().mid(ls[i].textStart()), Qt::ElideRight, zone.width());
        p.drawText(QRectF(zone.left(), y, zone.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   morceau.trimmed());
        y += fm.lineSpacing();
    }
}

// ---- BasculeZephane -------------------------------------------------------

BasculeZephane::BasculeZephane(const QString &symbole, const QString &titre, QWidget *parent) : KitButton(parent)
{
    setSymbol(symbole);
    setText(titre);
    setAccessibleName(titre);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Copies the checked state into a property each time it changes, whether by a click or from
    // code.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { setProperty("selected", on); });
}

Color BasculeZephane::couleurFond() const
{
    // Tested first, so a checked toggle keeps its colour under the pointer.
    if (isChecked()) return Zephane::action();
    return isHovered() ? Zephane::nuage() : Zephane::nuage().opacity(0.6);
}

Color BasculeZephane::couleurIcone() const
{
    return isChecked() ? Zephane::surAction() : Zephane::encre();
}

// The same radius of 11 as in paintButton(), so a click in the empty corner outside the drawn
// shape does not count.
QPainterPath BasculeZephane::hitShape(const QRectF &r) const
{
    QPainterPath path;
    path.addRoundedRect(r, 11, 11);
    return path;
}

void BasculeZephane::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = isDark(this);
    p.setPen(Qt::NoPen);
    p.setBrush(couleurFond().resolve(nuit));
    p.drawRoundedRect(r, 11, 11);
    const double g = 16;
    BramwelUI::Image::named(symbol()).paint(p, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g),
                                           couleurIcone().resolve(nuit));
}

// ---- FondUni ---------------------------------------------------------------

FondUni::FondUni(BramwelUI::Color couleur, QWidget *parent) : QWidget(parent), couleur_(couleur) {}

void FondUni::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), couleur_.resolve(this));
}

// ---- carteRubrique --------------------------------------------------------

void carteRubrique(QWidget *w, double marge)
{
    if (!w) return;
    const int m = int(std::lround(marge));
    // Call this once the layout is installed: the margins go to the layout if there is one,
    // otherwise to the widget. Setting both would add them up.
    if (w->layout()) w->layout()->setContentsMargins(m, 14, m, 14);
    else w->setContentsMargins(m, 14, m, 14);
    // Only the horizontal policy changes; the vertical one is the widget's own.
    w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    carteZephane(w, 20);
}
