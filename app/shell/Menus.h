#pragma once
// The menu bar of the app's windows (document windows and the home window): the application's
// own menu (update check, settings, quit), File, Edit, View, Format and Révision. Each window
// carries its own bar; the commands of Format and Révision, export and printing act on the
// editor of the document window they belong to and are disabled in a window without one (the
// settings window, the home window). The entries that act on the document are its Commandes
// (app/toolbar/Commandes.h), the same actions the bars show: each is enabled where it applies
// and follows the caret. The bar's titles carry mnemonics (Alt+F opens "Fichier"); F10 opens
// the first menu; Escape in a menu closes it and gives the keyboard back to the page; Ctrl+Tab and Ctrl+Shift+Tab take the keyboard from the page (where Tab is a
// character) to the window's next or previous control.
//
//   Menus::installer(fenetre);   // a VueDocument: its editor; any other QMainWindow: none
//
// Main thread.

#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace Menus {

// Builds the menu bar of the window.
void installer(QMainWindow *fenetre);

// The action of a menu of the window whose path of titles is given (for instance
// {"Format", "Gras"}); null when none.
QAction *action(QMainWindow *fenetre, const QStringList &chemin);

} // namespace Menus
