#include "app/toolbar/ContenuRevision.h"

#include "app/editor/Editeur.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <functional>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Barre", francais);
}

} // namespace

namespace ContenuRevision {

QAction *remplir(QMenu &menu, Editeur *editeur)
{
    QPointer<Editeur> e(editeur);
    QAction *suivi = menu.addAction(texte("Suivre les modifications"));
    suivi->setCheckable(true);
    QObject::connect(suivi, &QAction::triggered, suivi, [e](bool on) {
        if (e)
            e->setSuiviModifications(on);
    });
    if (e) {
        suivi->setChecked(e->suiviModifications());
        QObject::connect(e, &Editeur::suiviModificationsChanged, suivi, [e, suivi] {
            if (e)
                suivi->setChecked(e->suiviModifications());
        });
    }
    menu.addSeparator();
    const auto commande = [&](const char *titre, std::function<void(Editeur &)> f) {
        QAction *a = menu.addAction(texte(titre));
        QObject::connect(a, &QAction::triggered, a, [e, f] {
            if (e)
                f(*e);
        });
    };
    commande("Accepter la modification ici", [](Editeur &x) { x.accepterOuRefuserAuCurseur(true); });
    commande("Refuser la modification ici", [](Editeur &x) { x.accepterOuRefuserAuCurseur(false); });
    commande("Modification suivante", [](Editeur &x) { x.modificationSuivante(); });
    menu.addSeparator();
    commande("Tout accepter", [](Editeur &x) { x.accepterOuRefuserModifications(true, Range(0, 0), true); });
    commande("Tout refuser", [](Editeur &x) { x.accepterOuRefuserModifications(false, Range(0, 0), true); });
    return suivi;
}

} // namespace ContenuRevision
