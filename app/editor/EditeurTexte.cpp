// The three ways commands put text into the body, as undo steps.

#include "app/editor/Editeur.h"

#include "app/layout/ZoneTexte.h"
#include "platform/ui/UndoManager.h"

#include <algorithm>

std::optional<int> Editeur::remplacer(ZoneTexte *z, Range plage, const AttributedString &texte, const QString &nom)
{
    TextStorage &t = m_paginateur.texte();
    const int debut = std::clamp(plage.location, 0, t.length());
    const Range r(debut, std::clamp(plage.length, 0, t.length() - debut));
    UndoManager *um = z->undoManager();

    if (r.length > 0 && z->delegueZone() && z->delegueZone()->suiviModifications()) {
        // Tracked: the zone strikes the old text itself (its own check makes the change and
        // refuses the caller's), then the new text goes after what stays of it, with all its
        // attributes, as a tracked insertion. One undo step.
        if (um)
            um->beginUndoGrouping();
        z->breakUndoCoalescing();
        const int avant = t.length();
        if (z->shouldChangeText(r, QString())) {
            t.deleteCharacters(r);
            z->didChangeText();
        }
        int fin = r.end() - (avant - t.length());
        if (!texte.isEmpty() && z->shouldChangeText(Range(fin, 0), texte.string())) {
            t.replaceCharacters(Range(fin, 0), texte);
            z->didChangeText();
            fin += texte.length();
        }
        if (um) {
            um->setActionName(nom);
            um->endUndoGrouping();
        }
        return fin;
    }

    if (!z->shouldChangeText(r, texte.string()))
        return std::nullopt;
    z->breakUndoCoalescing();
    t.replaceCharacters(r, texte);
    z->didChangeText();
    if (um)
        um->setActionName(nom);
    return r.location + texte.length();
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
    z->setSelectedRange(Range(std::min(m_paginateur.texte().length(), std::max(plage.location, 0)), 0));
    actualiserEtat();
}

void Editeur::restaurerPlage(Range plage, const AttributedString &texte)
{
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    TextStorage &t = m_paginateur.texte();
    const int debut = std::clamp(plage.location, 0, t.length());
    const Range r(debut, std::clamp(plage.length, 0, t.length() - debut));
    const AttributedString ancien = t.attributedSubstring(r);
    if (UndoManager *um = z->undoManager()) {
        QPointer<Editeur> moi(this);
        const Range inverse(r.location, texte.length());
        um->registerUndo(this, [moi, inverse, ancien] {
            if (moi)
                moi->restaurerPlage(inverse, ancien);
        });
    }
    t.replaceCharacters(r, texte);
    z->didChangeText();
    actualiserEtat();
}
