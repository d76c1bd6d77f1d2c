#pragma once
// The review items of the revision menus, in this order: the toggle "Suivre les modifications"
// (checked while changes are tracked, following the editor while the menu lives), a divider,
// "Accepter la modification ici", "Refuser la modification ici", "Modification suivante", a
// divider, "Tout accepter" and "Tout refuser": the document's Commandes, the review entries
// enabled while the text holds tracked changes.
//
//   QAction *suivi = ContenuRevision::remplir(menu, editeur);
//
// Main thread.

class Editeur;
class QAction;
class QMenu;

namespace ContenuRevision {
// Adds the items to menu; returns the toggle.
QAction *remplir(QMenu &menu, Editeur *editeur);
} // namespace ContenuRevision
