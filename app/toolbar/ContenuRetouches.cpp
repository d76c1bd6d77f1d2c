/*
 * Builds one menu entry per row of a small table of title and retouch kind, each asking the editor
 * for that retouch. The weak pointer makes an entry do nothing once the editor has gone.
 */
#include "app/toolbar/ContenuRetouches.h"

#include "app/editor/Editeur.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Barre", francais);
}

} // namespace

namespace ContenuRetouches {

QList<QAction *> remplir(QMenu &menu, Editeur *editeur)
{
    QList<QAction *> actions;
    QPointer<Editeur> e(editeur);
    for (const auto &[titre, sorte] : {std::pair{"Améliorer (lumière et couleurs)", RetoucheImage::Sorte::ameliorer},
                                       std::pair{"Enlever le fond", RetoucheImage::Sorte::enleverFond}}) {
        QAction *a = menu.addAction(texte(titre));
        const RetoucheImage::Sorte s = sorte;
        QObject::connect(a, &QAction::triggered, a, [e, s] {
            if (e)
                e->retoucherImage(s);
        });
        if (e) {
            a->setEnabled(!e->retoucheEnCours());
            // With the action as context, the connection ends when the action is destroyed, so the
            // captured raw pointer is never used after that.
            QObject::connect(e, &Editeur::retoucheEnCoursChanged, a, [e, a] {
                if (e)
                    a->setEnabled(!e->retoucheEnCours());
            });
        }
        actions.append(a);
    }
    return actions;
}

} // namespace ContenuRetouches
