#pragma once
// The menu bar of the app's windows (document windows and the home window): the application's
// own menu (update check, settings, quit), File, Edit, View, Format and Révision. Each window
// carries its own bar; the commands of Format and Révision, export and printing act on the
// editor of the document window they belong to and are disabled in a window without one (the
// settings window, the home window).
// A command whose sheet or editor operation does not exist yet is shown disabled.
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
