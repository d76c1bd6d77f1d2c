// Saving paragraphs of the body as a block of the library.

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"

#include "app/editor/MarquesDocument.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Keeps one library callback for all editors and passes it the selected paragraphs, once they have
// gone through sansMarquesDuDocument. installerDepotBlocs has to run first, since enregistrerBloc
// returns silently while the callback is empty.
Editeur::DepotBlocs &depot()
{
    static Editeur::DepotBlocs d;
    return d;
}

}  // namespace

void Editeur::installerDepotBlocs(DepotBlocs d)
{
    depot() = std::move(d);
}

void Editeur::enregistrerBloc(const QString &nom)
{
    const ZoneTexte *z = zoneActive();
    if (!z || !depot())
        return;
    const TextStorage &t = manuscrit()->texte();
    const Range s = z->selectedRange();
    const int debut = std::clamp(s.location, 0, t.length());
    // In a text of 10 characters, a selection of 5 at 8 shrinks to 2, so paragraphRange gets no
    // range past the end.
    const Range selection(debut, std::clamp(s.length, 0, t.length() - debut));
    if (selection.length == 0)
        return;
    const Range paragraphes = t.paragraphRange(selection);
    const QString n = nom.isEmpty() ? QCoreApplication::translate("Localizable", "Mon bloc") : nom;
    depot()(n, sansMarquesDuDocument(t.attributedSubstring(paragraphes)));
}
