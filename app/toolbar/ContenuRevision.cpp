#include "app/toolbar/ContenuRevision.h"

#include "app/editor/Editeur.h"
#include "app/toolbar/Commandes.h"

#include <QCoreApplication>
#include <QMenu>

namespace ContenuRevision {

QAction *remplir(QMenu &menu, Editeur *editeur)
{
    if (!editeur)
        return nullptr;
    using C = Commande;
    Commandes &c = Commandes::de(*editeur);
    // A toggle under a fixed title here, where the menu bar's entry says what it will do.
    QAction *suivi = c.entree(menu, C::suiviModifications, QCoreApplication::translate("Barre", "Suivre les modifications"));
    menu.addSeparator();
    for (C x : {C::accepterIci, C::refuserIci, C::modificationSuivante})
        c.entree(menu, x);
    menu.addSeparator();
    for (C x : {C::toutAccepter, C::toutRefuser})
        c.entree(menu, x);
    return suivi;
}

} // namespace ContenuRevision
