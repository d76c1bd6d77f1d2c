#pragma once
// The two retouch items of the selected picture, as the image menus place them between two
// dividers: "Améliorer (lumière et couleurs)" and "Enlever le fond". Each calls the editor's
// retouch; both are disabled while a retouch runs and follow the editor while the menu is open.
// They do not check that a picture is selected: the menu that holds them decides when it is
// offered, and the editor's retouch does nothing without a picture.
//
//   menu.addSeparator();
//   ContenuRetouches::remplir(menu, editeur);
//   menu.addSeparator();
//
// Main thread.

#include <QList>

class Editeur;
class QAction;
class QMenu;

namespace ContenuRetouches {
// Adds the two items to menu, in this order; returns them.
QList<QAction *> remplir(QMenu &menu, Editeur *editeur);
} // namespace ContenuRetouches
