#pragma once
// The hand-over of a chosen template to the next new document. Whoever offers templates (the
// gallery, the home window, the menu "Nouveau à partir d'un modèle") calls ouvrir() with the
// template and the action that makes a new document; the new document's initialiser calls
// contenuNouveauDocument(), which takes the pending template (or none) and builds its content.
//
//   ModeleEnAttente::ouvrir(Modele::facture, [] { controleur.nouveauDocument(); });
//   // …inside the new document:
//   DocumentTexte initial = ModeleEnAttente::contenuNouveauDocument();
//
// A template is consumed by exactly one new document: taking it clears it, and ouvrir() clears
// it again after the action in every case, so a new document that failed to be made (or that
// never asked) leaves nothing behind for the next blank one. Main thread.

#include "app/home/modeles/Modele.h"

#include <functional>
#include <optional>

namespace ModeleEnAttente {

// The template that the next new document is to be built from, or none.
std::optional<Modele> actuel();
// Takes the pending template (none when there is none) and leaves none pending.
std::optional<Modele> prendre();
// Stores the template, runs nouveauDocument (which is meant to make one new document at once),
// then leaves none pending, also when nouveauDocument throws (the exception goes on).
void ouvrir(Modele modele, const std::function<void()> &nouveauDocument);
// The initial content of a new document: the pending template's document, taken and built,
// or the blank document when none is pending.
DocumentTexte contenuNouveauDocument();

} // namespace ModeleEnAttente
