/*
 * Keeps a button whose menu is thrown away and rebuilt from the editor's active object each time
 * it is about to show, so its entries and check marks fit the selection of that moment. Entries
 * act on the editor directly or, for fill and outline, open a colour grid in a bubble that is
 * reused from one opening to the next. The editor is held by a QPointer and tested before use,
 * since the button may outlive it.
 */
#include "app/sheets/MenuObjet.h"

#include "app/editor/Editeur.h"
#include "app/layout/VueFeuilles.h"
#include "app/sheets/Feuille.h"
#include "app/toolbar/Bulle.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/ContenuRetouches.h"
#include "app/toolbar/GrillePastilles.h"
#include "kit/BramwelUI/Hints.h"

#include <QActionGroup>
#include <QMenu>

using namespace BramwelUI;

namespace {

// The sheets inherit fr() from Feuille; this class is a PillButton, so a local forward gives it
// the same short call.
QString fr(const char *francais)
{
    return Feuille::fr(francais);
}

} // namespace

MenuObjet::MenuObjet(Editeur &editeur, QWidget *parent)
    : PillButton(fr("Objet"), PillButtonStyle::soft(), parent), m_editeur(&editeur)
{
    setObjectName(QStringLiteral("menuObjet"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hint(this, fr("Objet"),
         fr("Habillage (le texte autour, devant, derrière), couleurs, rognage, ordre, suppression. Glissez l'objet pour le "
            "déplacer."),
         QString(), Qt::AlignHCenter, HintModifier::Edge::bottom);
    m_menu = new QMenu(this);
    connect(m_menu, &QMenu::aboutToShow, this, &MenuObjet::construire);
    // The point (0, height()) is the button's lower left corner, so the menu drops from its bottom
    // edge. popup() emits aboutToShow first, which runs construire() before anything is seen.
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    // Fills the menu once now, so that action() finds entries before the first opening.
    construire();
}

void MenuObjet::construire()
{
    m_menu->clear();
    // With the editor gone, the menu stays empty.
    if (!m_editeur)
        return;
    const std::optional<ObjetFlottant> objet = m_editeur->objetActif();
    // Adds an entry that runs f on the editor. The editor is tested when the entry is triggered,
    // not when it is built, and f is copied into the connection because this helper ends with
    // construire().
    const auto sur = [this](QMenu *menu, const QString &titre, std::function<void(Editeur &)> f) {
        QAction *a = menu->addAction(titre);
        connect(a, &QAction::triggered, this, [this, f] {
            if (m_editeur)
                f(*m_editeur);
        });
        return a;
    };

    QMenu *habillage = m_menu->addMenu(fr("Habillage"));
    auto *groupe = new QActionGroup(habillage);
    // With no active object, "Le texte l'entoure" is the entry checked.
    const ObjetFlottant::Habillage actuel = objet ? objet->habillage : ObjetFlottant::Habillage::autour;
    const QList<std::pair<const char *, ObjetFlottant::Habillage>> choix{
        {"Le texte l'entoure", ObjetFlottant::Habillage::autour},
        {"Devant le texte", ObjetFlottant::Habillage::devant},
        {"Derrière le texte", ObjetFlottant::Habillage::derriere}};
    for (const auto &[titre, h] : choix) {
        QAction *a = sur(habillage, fr(titre), [h](Editeur &e) { e.changerHabillage(fr("Habillage"), h); });
        // An action must be checkable before setChecked has an effect. The command hangs on
        // triggered, which setChecked does not emit, so marking the current wrapping does not
        // apply it again. The group is exclusive: picking one entry unchecks the others.
        a->setCheckable(true);
        a->setChecked(h == actuel);
        groupe->addAction(a);
    }

    // Images get cropping and retouching; other contents, and the case of no object, get fill and
    // outline.
    if (objet && std::holds_alternative<ObjetFlottant::ContenuImage>(objet->contenu)) {
        sur(m_menu, fr("Rogner"), [](Editeur &e) { e.feuilles()->rognerObjetSelectionne(); });
        ContenuRetouches::remplir(*m_menu, m_editeur);
    } else {
        connect(m_menu->addAction(fr("Remplissage…")), &QAction::triggered, this, &MenuObjet::ouvrirRemplissage);
        connect(m_menu->addAction(fr("Contour…")), &QAction::triggered, this, &MenuObjet::ouvrirContour);
    }
    // The order and the deletion: the document's commands.
    Commandes &c = Commandes::de(*m_editeur);
    c.actualiser();
    m_menu->addSeparator();
    c.entree(*m_menu, Commande::premierPlan, fr("Mettre au premier plan"));
    c.entree(*m_menu, Commande::arrierePlan, fr("Mettre à l'arrière-plan"));
    m_menu->addSeparator();
    c.entree(*m_menu, Commande::supprimerObjet, fr("Supprimer"));
}

// Compares the whole text, so "Remplissage…" needs its ellipsis to match. Each entry is tested
// before its own submenu. The pointer should not be kept past the next construire(), whose clear()
// deletes the actions the menu owns.
QAction *MenuObjet::action(const QString &titre) const
{
    for (QAction *a : m_menu->actions()) {
        if (a->text() == titre)
            return a;
        if (a->menu())
            for (QAction *b : a->menu()->actions())
                if (b->text() == titre)
                    return b;
    }
    return nullptr;
}

GrilleFond *MenuObjet::grille() const
{
    // The bubble object may remain after closing, so its visibility is tested too; the cast gives
    // null for any other kind of content.
    return m_bulle && m_bulle->isVisible() ? qobject_cast<GrilleFond *>(m_bulle->contenu()) : nullptr;
}

void MenuObjet::ouvrirRemplissage()
{
    if (m_editeur)
        ouvrirGrille(fr("Remplissage"), fr("Couleur de l'intérieur de l'objet."), m_editeur->remplissageObjetActif(),
                     fr("Sans remplissage"), &Editeur::changerRemplissage);
}

void MenuObjet::ouvrirContour()
{
    if (m_editeur)
        ouvrirGrille(fr("Contour"), fr("Couleur du trait autour de l'objet."), m_editeur->contourObjetActif(),
                     fr("Sans contour"), &Editeur::changerContour);
}

// Shared by fill and outline, which differ in their texts, the current colour and the editor
// method passed as changer. Picking red in the outline grid calls changerContour("Contour", red);
// an empty optional stands for the "none" choice.
void MenuObjet::ouvrirGrille(const QString &titre, const QString &detail, const std::optional<QColor> &actuelle,
                             const QString &aucune, void (Editeur::*changer)(const QString &, const std::optional<QColor> &))
{
    // Made at the first opening and owned by the button. The QPointer turns null if the bubble is
    // destroyed, and a new one is then made.
    if (!m_bulle)
        m_bulle = new Bulle(this);
    QPointer<Editeur> e(m_editeur);
    QPointer<Bulle> bulle(m_bulle);
    // The colour chosen (or none) under the grid's own title as the undo name; then it closes.
    m_bulle->ouvrir(new GrilleFond(titre, detail, actuelle, aucune, [e, bulle, titre, changer](const std::optional<QColor> &c) {
        if (e)
            ((*e).*changer)(titre, c);
        // Tested after the change has run, as the bubble may have been destroyed in the meantime.
        if (bulle)
            bulle->close();
    }));
}
