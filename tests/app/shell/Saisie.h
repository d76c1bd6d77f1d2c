#pragma once
// What the shell's tests do to a document as a user does: open a file through the document
// system, type at the start of the text, save and wait for the outcome.
#include "app/editor/Editeur.h"
#include "app/layout/ZoneTexte.h"
#include "app/shell/DocumentTexteFichier.h"
#include "common/Fenetres.h"
#include "platform/ui/DocumentController.h"

#include <optional>

namespace saisie {

// The document of that file once the controller has opened it; null when it does not open.
inline DocumentTexteFichier *ouvrir(DocumentController &controleur, const QString &chemin)
{
    controleur.openDocument(chemin);
    if (!fenetres::attendre([&] { return controleur.documentForFile(chemin) != nullptr; }))
        return nullptr;
    return static_cast<DocumentTexteFichier *>(controleur.documentForFile(chemin));
}

// Types at the start of the document's text (its editor made when it has none yet).
inline void taper(DocumentTexteFichier *d, const QString &texte)
{
    Editeur *e = d->creerEditeur();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->zoneActive()->insertText(texte);
    ASSERT_TRUE(fenetres::attendre([&] { return d->isEdited() && d->undoManager()->groupingLevel() == 0; }));
    // The edit's follow-up (counts, list marks) runs on the next turn and marks the document
    // again: it is over before anything is saved.
    QCoreApplication::processEvents();
}

// Saves through the controller and waits for the outcome.
inline bool enregistrer(DocumentController &controleur, Document *d)
{
    std::optional<bool> fait;
    controleur.saveDocument(d, [&](bool ok) { fait = ok; });
    return fenetres::attendre([&] { return fait.has_value(); }) && *fait;
}

} // namespace saisie
