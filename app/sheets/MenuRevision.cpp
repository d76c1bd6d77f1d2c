/*
 * Draws a button that shows the review state on its face: a red dot while changes are tracked and
 * a badge with the number of comments. Its menu is filled once, in the constructor. Editor signals
 * lead to actualiser(), which asks for a new size and a repaint; sizeHint() and paintButton() then
 * read the state afresh through pointRouge() and pastille(). Those two must add up the same
 * widths, or the row would no longer fit the capsule.
 */
#include "app/sheets/MenuRevision.h"

#include "app/editor/Editeur.h"
#include "app/sheets/Feuille.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/ContenuRevision.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"

#include <QMenu>
#include <QPainter>

using namespace BramwelUI;

namespace {

QString fr(const char *francais)
{
    return Feuille::fr(francais);
}

// The dot's diameter and the gap before the dot and before the badge, used both to measure and to
// paint.
constexpr double Point = 7;
constexpr double Ecart = 4;

// One source for the badge's font, so the number is measured in the font it is drawn in.
QFont policeBadge()
{
    return quenzelText(11, 400);
}

} // namespace

MenuRevision::MenuRevision(Editeur &editeur, QWidget *parent)
    : PillButton(fr("Révision"), PillButtonStyle::ghost(), parent), m_editeur(&editeur)
{
    setObjectName(QStringLiteral("menuRevision"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hint(this, fr("Révision"), fr("Suivi des modifications (ajouts soulignés, suppressions barrées) et commentaires en marge."),
         QString(), Qt::AlignHCenter, HintModifier::Edge::bottom);
    m_menu = new QMenu(this);
    ContenuRevision::remplir(*m_menu, &editeur);
    m_menu->addSeparator();
    Commandes &c = Commandes::de(editeur);
    c.entree(*m_menu, Commande::nouveauCommentaire);
    c.entree(*m_menu, Commande::panneauCommentaires);
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    // The loop compiles only while the three signals have the same signature, because the braced
    // list needs a single type. A signal with other parameters needs its own connect.
    for (auto signal : {&Editeur::suiviModificationsChanged, &Editeur::nombreCommentairesChanged,
                        &Editeur::panneauCommentairesChanged})
        connect(&editeur, signal, this, &MenuRevision::actualiser);
    // The signals report later changes only, so the state at construction is read here.
    actualiser();
}

// Looks at the menu's own entries and does not go into submenus.
QAction *MenuRevision::action(const QString &titre) const
{
    for (QAction *a : m_menu->actions())
        if (a->text() == titre)
            return a;
    return nullptr;
}

bool MenuRevision::pointRouge() const
{
    return m_editeur && m_editeur->suiviModifications();
}

int MenuRevision::pastille() const
{
    // Zero means no badge, and is also the answer once the editor is gone.
    return m_editeur ? m_editeur->nombreCommentaires() : 0;
}

void MenuRevision::actualiser()
{
    if (!m_editeur)
        return;
    setStyle(m_editeur->suiviModifications() ? PillButtonStyle::soft() : PillButtonStyle::ghost());
    // The size policy is Fixed, so the layout gives the button exactly its sizeHint(). It must be
    // told that the hint changed, or a new dot or badge would be squeezed into the old width.
    updateGeometry();
    update();
}

QSize MenuRevision::sizeHint() const
{
    // The dot adds 4 + 7 = 11. A number 6 wide adds 4 + 6 + 10 = 20, so with both the button grows
    // by 31.
    QSize s = PillButton::sizeHint();
    if (pointRouge())
        s.rwidth() += qRound(Ecart + Point);
    if (pastille() > 0)
        s.rwidth() += qRound(Ecart + QFontMetricsF(policeBadge()).horizontalAdvance(QString::number(pastille())) + 10);
    return s;
}

void MenuRevision::paintButton(QPainter &p, const QRectF &r)
{
    const bool dark = Appearance::isDark(this);
    const PillButtonStyle style = pillStyle();
    detail::fillCapsule(p, r, style.fillColor().resolve(dark));
    const QFont police = quenzelText(style.fontSize(), 400);
    const QSizeF etiquette = detail::labelSize(QString(), text(), police, style.fontSize());
    // The row "Révision", dot, badge, centred in the capsule.
    const QString nombre = QString::number(pastille());
    // The 10 is the room around the digits, 5 on each side as the number is centred, and matches
    // the 10 in sizeHint().
    const double largeurBadge = QFontMetricsF(policeBadge()).horizontalAdvance(nombre) + 10;
    double largeur = etiquette.width();
    if (pointRouge())
        largeur += Ecart + Point;
    if (pastille() > 0)
        largeur += Ecart + largeurBadge;
    // With a label 60 wide, the dot and a badge 16 wide, the row is 60 + 11 + 20 = 91. Around a
    // centre at 100 it starts at 54.5; the dot is then at 118.5 and the badge runs from 129.5 to
    // 145.5. From here x moves right past each part drawn, so the order of the blocks is the order
    // on screen.
    double x = r.center().x() - largeur / 2;
    detail::paintLabel(p, QRectF(x, r.top(), etiquette.width(), r.height()), QString(), text(), police,
                       style.labelColor(false).resolve(dark), style.fontSize());
    x += etiquette.width();
    p.setRenderHint(QPainter::Antialiasing);
    if (pointRouge()) {
        x += Ecart;
        p.setPen(Qt::NoPen);
        p.setBrush(Color::danger().resolve(dark));
        p.drawEllipse(QRectF(x, r.center().y() - Point / 2, Point, Point));
        x += Point;
    }
    if (pastille() > 0) {
        x += Ecart;
        const double h = QFontMetricsF(policeBadge()).height() + 2;
        const QRectF badge(x, r.center().y() - h / 2, largeurBadge, h);
        detail::fillCapsule(p, badge, Color::whisper().resolve(dark));
        p.setFont(policeBadge());
        // The dot switched the pen off, so the number sets its own.
        p.setPen(style.labelColor(false).resolve(dark));
        p.drawText(badge, Qt::AlignCenter, nombre);
    }
    // Drawn last, so the fill does not cover it, and only for a style that has an outline.
    if (auto contour = style.outlineColor())
        detail::strokeCapsuleInside(p, r, contour->resolve(dark));
}
