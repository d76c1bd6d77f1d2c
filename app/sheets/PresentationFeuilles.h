#pragma once
// How the document window presents its sheets: each one while an observable flag of the
// editor is true, as a window-modal dialog on the window. Clearing the flag closes the sheet;
// closing the sheet, by its buttons or by the window system, clears the flag.
//
//   PresentationFeuilles::installer(fenetre, *editeur);   // every sheet of this folder
//   PresentationFeuilles::presenter<FeuilleX>(fenetre, editeur, &Editeur::editionX,
//                                             &Editeur::setEditionX, &Editeur::editionXChanged);
//
// Main thread.

#include "app/editor/Editeur.h"

#include <QDialog>
#include <QPointer>

namespace PresentationFeuilles {

// Presents a sheet of type F (made from the editor and the window) while the flag is true.
template <class F>
void presenter(QWidget *fenetre, Editeur &editeur, bool (Editeur::*lire)() const, void (Editeur::*ecrire)(bool),
               void (Editeur::*signal)())
{
    auto ouverte = std::make_shared<QPointer<QDialog>>();
    QPointer<Editeur> e(&editeur);
    const auto suivre = [fenetre, e, lire, ecrire, ouverte] {
        if (!e)
            return;
        if (((*e).*lire)() && !*ouverte) {
            auto *f = new F(*e, fenetre);
            f->setAttribute(Qt::WA_DeleteOnClose);
            *ouverte = f;
            QObject::connect(f, &QDialog::finished, fenetre, [e, ecrire, ouverte] {
                *ouverte = nullptr;  // deleted later; the next presentation makes a new sheet
                if (e)
                    ((*e).*ecrire)(false);
            });
            f->open();
        } else if (!((*e).*lire)() && *ouverte) {
            (*ouverte)->reject();
        }
    };
    QObject::connect(&editeur, signal, fenetre, suivre);
    suivre();
}

// Every sheet of the window and, in a main window, the comments panel (unless the window
// places it itself: avecPanneau false).
void installer(QWidget *fenetre, Editeur &editeur, bool avecPanneau = true);

} // namespace PresentationFeuilles
