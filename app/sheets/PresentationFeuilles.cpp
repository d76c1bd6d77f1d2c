#include "app/sheets/PresentationFeuilles.h"

#include "app/sheets/FeuilleNotes.h"

namespace PresentationFeuilles {

void installer(QWidget *fenetre, Editeur &e)
{
    presenter<FeuilleNotes>(fenetre, e, &Editeur::editionNotes, &Editeur::setEditionNotes, &Editeur::editionNotesChanged);
}

} // namespace PresentationFeuilles
