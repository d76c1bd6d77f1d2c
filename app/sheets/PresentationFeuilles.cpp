/*
 * Ties each editing flag of the editor to the sheet shown while it is true, and adds the comments
 * panel when the window is a QMainWindow and the caller wants it.
 */
#include "app/sheets/PresentationFeuilles.h"

#include "app/sheets/FeuilleBlocs.h"
#include "app/sheets/FeuilleCommentaire.h"
#include "app/sheets/FeuilleLien.h"
#include "app/sheets/FeuilleNotes.h"
#include "app/sheets/FeuilleParagraphe.h"
#include "app/sheets/FeuilleStyle.h"
#include "app/sheets/PanneauCommentaires.h"

#include <QMainWindow>

namespace PresentationFeuilles {

// Call it once per window: a second call would connect a second set of followers, and each flag
// would then open two sheets.
void installer(QWidget *fenetre, Editeur &e, bool avecPanneau)
{
    // The reader, writer and signal must belong to the same flag; their signatures are alike, so a
    // mixed set would still compile.
    presenter<FeuilleBlocs>(fenetre, e, &Editeur::editionBlocs, &Editeur::setEditionBlocs, &Editeur::editionBlocsChanged);
    presenter<FeuilleParagraphe>(fenetre, e, &Editeur::editionParagraphe, &Editeur::setEditionParagraphe,
                                 &Editeur::editionParagrapheChanged);
    presenter<FeuilleStyle>(fenetre, e, &Editeur::editionStyles, &Editeur::setEditionStyles,
                            &Editeur::editionStylesChanged);
    presenter<FeuilleNotes>(fenetre, e, &Editeur::editionNotes, &Editeur::setEditionNotes, &Editeur::editionNotesChanged);
    presenter<FeuilleLien>(fenetre, e, &Editeur::editionLien, &Editeur::setEditionLien, &Editeur::editionLienChanged);
    presenter<FeuilleCommentaire>(fenetre, e, &Editeur::nouveauCommentaire, &Editeur::setNouveauCommentaire,
                                  &Editeur::nouveauCommentaireChanged);
    // The comments panel, in a column at the right of a main window.
    if (auto *principale = qobject_cast<QMainWindow *>(fenetre); principale && avecPanneau)
        PanneauCommentaires::installer(principale, e);
}

} // namespace PresentationFeuilles
