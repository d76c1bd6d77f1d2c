/*
 * Builds the pane for the table at the caret: a pill with the menu of table commands, and a grid
 * of cell backgrounds. The menu is filled from the current table by a callback. A colour choice
 * goes to the editor, and the marked swatch is then read back from the document by fondCase(),
 * never taken from the click. The same reading runs when the editor refreshes its state and when
 * the caret enters or leaves a table.
 */
#include "app/toolbar/ReglagesTableau.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/editor/Tableaux.h"
#include "app/layout/ZoneTexte.h"
#include "app/toolbar/BoutonsListes.h"
#include "app/toolbar/GrillePastilles.h"
#include "app/toolbar/Liaisons.h"
#include "app/toolbar/Rubrique.h"

#include "kit/BramwelUI/KitLabel.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Barre", francais);
}

} // namespace

ReglagesTableau::ReglagesTableau(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesTableau"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);

    QPointer<Editeur> e(&editeur);
    auto *lignes = new Rubrique(texte("Lignes et colonnes"), this);
    m_lignesColonnes = new PiluleLigne(texte("Ajouter, supprimer, fusionner…"), true, lignes);
    m_lignesColonnes->setObjectName(QStringLiteral("lignesColonnes"));
    m_lignesColonnes->setAccessibleName(m_lignesColonnes->text());
    // The callback fills whatever menu it is handed, so the entries are not fixed here; without an
    // editor it adds none.
    m_menu = attacherMenu(m_lignesColonnes, [e](QMenu &menu) {
        if (e)
            ContenuTableauCourant::remplir(menu, e);
    });
    lignes->contenu()->addWidget(m_lignesColonnes);
    auto *aide = new BramwelUI::KitLabel(texte("Glissez le bord d'une case pour changer la largeur d'une colonne."), 11,
                                         400, BramwelUI::Color::textSecondary(), lignes);
    aide->setWordWrap(true);
    lignes->contenu()->addWidget(aide);
    m_pile->addWidget(lignes);

    // The mark starts from fondCase(editeur), which is why the constructor needs no closing call
    // to actualiser().
    m_fond = new GrillePastilles(texte("Fond des cases"), Nuancier::fonds(), texte("Couleur du fond des cases sélectionnées."),
                                 fondCase(editeur), texte("Aucun fond"), true, true,
                                 [e, moi = QPointer<ReglagesTableau>(this)](const std::optional<QColor> &c) {
                                     // The edit comes first, because the reading that follows
                                     // takes the colour from the document. The second guard covers
                                     // a pane that disappears while the edit is being applied.
                                     if (e)
                                         e->appliquerFondCases(c);
                                     // Marked at once (the editor reports the edit a moment later).
                                     if (moi)
                                         moi->actualiser();
                                 },
                                 this);
    m_fond->setObjectName(QStringLiteral("fondCases"));
    m_fond->setGarde(&editeur);
    m_pile->addWidget(m_fond);

    // The cell colour follows the caret and every edit (a choice, an undo), as the editor's
    // state is read again (after a caret move or a command, else in the update pass after an
    // edit).
    connect(&editeur, &Editeur::etatActualise, this, [this, e] {
        if (e)
            actualiser();
    });
    connect(&editeur, &Editeur::dansTableauChanged, this, &ReglagesTableau::actualiser);
}

// Finds the colour to mark. With a selection across several cells, only the cell at its start
// counts, so cells of different colours still give one answer.
std::optional<QColor> ReglagesTableau::fondCase(const Editeur &editeur)
{
    const ZoneTexte *zone = editeur.zoneActive();
    const int lieu = zone ? zone->selectedRange().location : 0;
    // An absent block means the position is in no cell. A cell whose colour is invalid has no
    // background of its own; both cases end in nullopt, which the grid receives as its choice.
    if (const auto bloc = Tableaux::blocCase(editeur.manuscrit()->texte(), lieu))
        if (bloc->backgroundColor().isValid())
            return bloc->backgroundColor();
    return std::nullopt;
}

// Moves the mark only; it does not touch the document, so it can run inside the grid's own
// callback.
void ReglagesTableau::actualiser()
{
    m_fond->setChoisie(fondCase(m_editeur));
}
