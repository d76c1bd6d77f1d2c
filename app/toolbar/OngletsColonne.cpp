/*
 * Draws and drives a pair of tabs that mirrors which pane the editor shows. A click arrives
 * through selectionRequested, presser() changes the editor, and actualiser() copies the editor's
 * state back into the base class's selection, also when the editor signals a change made
 * elsewhere. tabRect() and tailleAvec() both rely on largeurOnglet(), so the tabs' places and the
 * total size agree. Hints run apart from this: survoler() remembers the hovered tab in m_survol
 * and opens its hint after a delay.
 */
#include "app/toolbar/OngletsColonne.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("OngletsColonne", francais);
}

struct Onglet {
    const char *icone;
    const char *titre;
    const char *detail;
};

// The order must match the ids given to TabBarCore in the constructor and the mapping in valeur().
// The macro only marks the strings for extraction; texte() translates them at each call.
const Onglet onglets[2] = {
    {"paintbrush", QT_TRANSLATE_NOOP("OngletsColonne", "Format"),
     QT_TRANSLATE_NOOP("OngletsColonne", "Mise en forme de ce qui est sélectionné : texte, tableau, image, forme.")},
    {"doc.text", QT_TRANSLATE_NOOP("OngletsColonne", "Document"),
     QT_TRANSLATE_NOOP("OngletsColonne", "Papier, orientation, marges, colonnes, en-tête et pied de page.")},
};

constexpr double Marge = 3;          // around the pair
constexpr double Espacement = 2;     // between the tabs
constexpr double Hauteur = 30;       // of a tab
constexpr double CoteIcone = 15;     // a 13-point symbol
constexpr double Intervalle = 7;     // between the icon and the title

QFont policeTitre(bool choisi)
{
    // The selected title is heavier (500 against 400), which is why largeurOnglet() measures with
    // the heavier one.
    return BramwelUI::textStyle(13, choisi ? 500 : 400);
}

QVariant idDe(const std::optional<Editeur::OngletInspecteur> &o)
{
    // A null QVariant stands for "no tab selected"; otherwise the id is the enum's integer value,
    // as in the list given to the base class.
    return o ? QVariant(int(*o)) : QVariant();
}

} // namespace

OngletsColonne::OngletsColonne(Editeur *editeur, QWidget *parent)
    : TabBarCore({int(Editeur::OngletInspecteur::format), int(Editeur::OngletInspecteur::document)},
                 idDe(editeur->panneauCommentaires() ? std::nullopt : editeur->inspecteur()), 0, parent),
      m_editeur(editeur)
{
    setObjectName(QStringLiteral("ongletsColonne"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    // The pill is placed directly on the initial tab. This has to happen here, since a virtual
    // call from the base constructor would not reach this class's tabRect(). With no tab selected
    // the null rectangle keeps paintEvent() from drawing a pill.
    setPillRect(selectedIndex() >= 0 ? tabRect(selectedIndex()) : QRectF());
    // A click (or the accessibility press) asks for a tab; the editor decides what is shown.
    connect(this, &TabBarCore::selectionRequested, this, [this](const QVariant &id) { presser(ids_.indexOf(id)); });
    connect(editeur, &Editeur::inspecteurChanged, this, &OngletsColonne::actualiser);
    connect(editeur, &Editeur::panneauCommentairesChanged, this, &OngletsColonne::actualiser);
}

Editeur::OngletInspecteur OngletsColonne::valeur(int index)
{
    // Any index other than 1 yields format, so presser() checks the range before calling.
    return index == 1 ? Editeur::OngletInspecteur::document : Editeur::OngletInspecteur::format;
}

void OngletsColonne::presser(int index)
{
    if (!isEnabled())
        return;
    if (!m_editeur || index < 0 || index >= count())
        return;
    const Editeur::OngletInspecteur v = valeur(index);
    // The comments panel stands in the column's place: a tab brings the column back in its
    // place, on that tab.
    if (m_editeur->panneauCommentaires()) {
        // No toggling in this case: even if the inspector was already on v before the panel
        // covered it, the press shows that tab instead of hiding the column.
        m_editeur->setPanneauCommentaires(false);
        m_editeur->setInspecteur(v);
        actualiser();
        return;
    }
    // Pressing the tab already shown asks for none, which hides the column; another tab replaces
    // it.
    const std::optional<Editeur::OngletInspecteur> nouveau =
        m_editeur->inspecteur() == v ? std::nullopt : std::optional<Editeur::OngletInspecteur>(v);
    if (nouveau != m_editeur->inspecteur())
        m_editeur->setInspecteur(nouveau);
    // Reads the editor's answer back, so the tabs show what it holds rather than what was asked
    // for.
    actualiser();
}

void OngletsColonne::actualiser()
{
    if (!m_editeur)
        return;
    // While the comments panel stands in the column's place, no tab is chosen.
    const QVariant id = idDe(m_editeur->panneauCommentaires() ? std::nullopt : m_editeur->inspecteur());
    if (id != selection())
        setSelection(id);
}

void OngletsColonne::setAvecTitre(bool avecTitre)
{
    if (avecTitre == m_avecTitre)
        return;
    m_avecTitre = avecTitre;
    // sizeHint() depends on this flag, so the layout has to ask for it again.
    updateGeometry();
    update();
}

OngletsColonne::~OngletsColonne()
{
    BramwelUI::HintPanel::shared().hide(this);
}

double OngletsColonne::largeurOnglet(int index, bool avecTitre) const
{
    // Icon alone: 9 + 15 + 9 = 33. With a title measuring 60 the tab is 10 + 15 + 7 + 60 + 13 =
    // 105 wide.
    if (!avecTitre)
        return 9 + CoteIcone + 9;
    // Measured in the selected weight, so that a tab keeps its width as the selection moves.
    const QFontMetricsF fm(policeTitre(true));
    return 10 + CoteIcone + Intervalle + std::ceil(fm.horizontalAdvance(tabName(index))) + 13;
}

QRectF OngletsColonne::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return QRectF();
    // Skips the tabs before this one with their gaps: without titles, tab 1 starts at 3 + 33 + 2 =
    // 38.
    double x = Marge;
    for (int i = 0; i < index; ++i)
        x += largeurOnglet(i, m_avecTitre) + Espacement;
    return QRectF(x, Marge, largeurOnglet(index, m_avecTitre), Hauteur);
}

QSize OngletsColonne::tailleAvec(bool avecTitre) const
{
    // Without titles: 2 × 3 + 2 + 33 + 33 = 74 wide and 30 + 6 = 36 high.
    double largeur = 2 * Marge + (count() - 1) * Espacement;
    for (int i = 0; i < count(); ++i)
        largeur += largeurOnglet(i, avecTitre);
    return QSize(int(std::ceil(largeur)), int(Hauteur + 2 * Marge));
}

QString OngletsColonne::tabName(int index) const
{
    return texte(onglets[index].titre);
}

std::optional<QString> OngletsColonne::tabDetail(int index) const
{
    return texte(onglets[index].detail);
}

void OngletsColonne::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const bool nuit = BramwelUI::Appearance::isDark(this);
    const QRectF r(rect());
    BramwelUI::detail::fillCapsule(p, r, Zephane::fondCarte().resolve(nuit));
    BramwelUI::detail::strokeCapsuleInside(p, r, Zephane::encre().opacity(0.07).resolve(nuit));
    // Drawn after the card and before the icons and titles, so it lies between them. pillRect() is
    // used rather than the selected tab's rectangle because the pill may be part-way between tabs
    // while it slides.
    if (!pillRect().isNull())
        BramwelUI::detail::fillCapsule(p, pillRect(), Zephane::fondPilule().resolve(nuit));
    const int choisi = selectedIndex();
    for (int i = 0; i < count(); ++i) {
        const QRectF t = tabRect(i);
        const QColor c = (i == choisi ? Zephane::textePilule() : Zephane::encreDouce()).resolve(nuit);
        // These left paddings are the ones largeurOnglet() counts; change both together or the
        // content shifts within its tab.
        const double gauche = t.left() + (m_avecTitre ? 10 : 9);
        BramwelUI::Image::named(QString::fromLatin1(onglets[i].icone))
            .paint(p, QRectF(gauche, t.center().y() - CoteIcone / 2, CoteIcone, CoteIcone), c);
        if (m_avecTitre) {
            p.setFont(policeTitre(i == choisi));
            p.setPen(c);
            const double x = gauche + CoteIcone + Intervalle;
            p.drawText(QRectF(x, t.top(), t.right() - x, t.height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, tabName(i));
        }
    }
    paintFocusRing(p);
}

void OngletsColonne::survoler(int index)
{
    if (index == m_survol)
        return;
    // Recorded before the delay starts: a pending hint compares its own index with this value and
    // gives up if the pointer has moved on. -1 means no tab.
    m_survol = index;
    BramwelUI::HintPanel::shared().hide(this);
    if (index < 0)
        return;
    BramwelUI::Clock::after(BramwelUI::HintModifier::delayMs, this, [this, index] {
        if (m_survol != index || !isVisible())
            return;
        // The rectangle is read when the delay ends, so the hint follows the tab's current place,
        // and is rounded outwards to whole pixels.
        const QRect t = tabRect(index).toAlignedRect();
        BramwelUI::HintPanel::shared().show(new BramwelUI::HintBubble(tabName(index), *tabDetail(index), QString(), 240),
                                            QRect(mapToGlobal(t.topLeft()), t.size()), true, this, window());
    });
}

void OngletsColonne::mouseMoveEvent(QMouseEvent *e)
{
    survoler(tabAt(e->position()));
}

void OngletsColonne::leaveEvent(QEvent *)
{
    survoler(-1);
}

void OngletsColonne::hideEvent(QHideEvent *e)
{
    // A hidden widget must not keep its hint: this closes an open one and makes a pending one give
    // up.
    survoler(-1);
    TabBarCore::hideEvent(e);
}
