/*
 * Lays out and draws a tab bar in which each tab is as wide as its icon and name need.
 * largeurOnglet() is the one source of widths: tabRect() adds them up to place a tab and
 * sizeHint() to size the bar, so pill, text and mouse hits agree. TabBarCore handles selection,
 * hover and keys, and calls back here for places and texts.
 */
#include "kit/BramwelZephane/BarreOngletsZephane.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QFontMetricsF>
#include <QPainter>

static QVector<QVariant> identifiants(const QVector<Onglet> &o)
{
    QVector<QVariant> ids;
    for (const Onglet &x : o) ids << x.id;
    return ids;
}

BarreOngletsZephane::BarreOngletsZephane(QVector<Onglet> onglets, const QVariant &selection, QWidget *parent)
    : TabBarCore(identifiants(onglets), selection, 400, parent), onglets_(std::move(onglets))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int s = selectedIndex();
    if (s >= 0) setPillRect(tabRect(s));
}

double BarreOngletsZephane::largeurOnglet(int i) const
{
    // The widest of the two weights, so that selecting does not move the tabs.
    const QString &nom = onglets_[i].nom;
    const double texte = std::max(QFontMetricsF(BramwelUI::quenzelText(13, 500)).horizontalAdvance(nom),
                                  QFontMetricsF(BramwelUI::quenzelText(13, 400)).horizontalAdvance(nom));
    return std::ceil(16 + 7 + texte + 24);
}

QRectF BarreOngletsZephane::tabRect(int index) const
{
    if (index < 0 || index >= count()) return QRectF();
    double x = 3;
    // Each earlier tab takes its width and a gap of 2. With widths of 80 and 100 before it, tab 2
    // starts at 3 + 82 + 102 = 187.
    for (int i = 0; i < index; ++i) x += largeurOnglet(i) + 2;
    return QRectF(x, 3, largeurOnglet(index), 28);
}

QSize BarreOngletsZephane::sizeHint() const
{
    double w = 6;
    // The first tab has no gap before it: widths of 80 and 100 give 6 + 80 + 102 = 188, which
    // leaves 3 pixels after the last tab.
    for (int i = 0; i < count(); ++i) w += largeurOnglet(i) + (i ? 2 : 0);
    return QSize(int(std::ceil(w)), 34);
}

void BarreOngletsZephane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool nuit = BramwelUI::Appearance::isDark(this);
    const QRectF r(rect());
    BramwelUI::detail::fillCapsule(p, r, Zephane::papier().resolve(nuit));
    BramwelUI::detail::strokeCapsuleInside(p, r, Zephane::encre().opacity(0.07).resolve(nuit));
    if (!pillRect().isNull()) BramwelUI::detail::fillCapsule(p, pillRect(), Zephane::action().resolve(nuit));
    const int sel = selectedIndex();
    for (int i = 0; i < count(); ++i) {
        const bool choisi = i == sel;
        const QRectF t = tabRect(i).adjusted(12, 0, -12, 0);
        const QColor c = (choisi ? Zephane::surAction() : Zephane::ardoise()).resolve(nuit);
        const QString icone = choisi && !onglets_[i].iconeChoisi.isEmpty() ? onglets_[i].iconeChoisi : onglets_[i].icone;
        BramwelUI::Image::named(icone).paint(p, QRectF(t.left(), t.center().y() - 8, 16, 16), c);
        p.setFont(BramwelUI::quenzelText(13, choisi ? 500 : 400));
        p.setPen(c);
        // The name starts after the 16-pixel icon and a gap of 7. It gets 2 pixels more than its
        // share, as drawText() clips to its rectangle.
        p.drawText(QRectF(t.left() + 23, t.top(), t.width() - 23 + 2, t.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, onglets_[i].nom);
    }
    paintFocusRing(p);
}
