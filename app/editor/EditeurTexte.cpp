// The three ways commands put text into the body, as undo steps: in place of the selection or over
// a range (through the active column's change check), and a rewrite with no check (through the
// manuscript's own rewrite entry, as undo's replays and the editor's fix-ups).

#include "app/editor/Editeur.h"

#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"

#include <algorithm>

std::optional<int> Editeur::remplacer(ZoneTexte *z, Range plage, const AttributedString &texte, const QString &nom)
{
    // Every command that puts text into the body follows the zone's one rule for content.
    return z->remplacerContenu(plage, texte, nom);
}

void Editeur::insererTexte(const AttributedString &texte, const QString &nom)
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    if (const std::optional<int> fin = remplacer(z, z->selectedRange(), texte, nom))
        z->setSelectedRange(Range(*fin, 0));  // the selection change refreshes the caret state
}

void Editeur::remplacerPlage(Range plage, const AttributedString &texte, const QString &nom)
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    if (!remplacer(z, plage, texte, nom))
        return;
    z->setSelectedRange(Range(std::min(manuscrit()->texte().length(), std::max(plage.location, 0)), 0));
    actualiserEtat();
}

void Editeur::restaurerPlage(Range plage, const AttributedString &texte)
{
    // A rewrite of the manuscript's text: its inverse is recorded with it.
    manuscrit()->reecrire(plage, texte);
    actualiserEtat();
}
