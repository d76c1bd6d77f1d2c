#pragma once
// The list and zoom controls of the bar, and the contents of its insertion and table menus:
//   BoutonsListes           bulleted and numbered list toggles
//   BoutonsZoom             zoom out, the percentage (back to 100 %), zoom in
//   ContenuInserer          the items of the "Insérer" menu
//   ContenuFormes           the shapes submenu
//   ContenuTableaux         the new-table submenu (2 × 2, 3 × 3, 4 × 3, 5 × 4)
//   ContenuTableauCourant   the commands on the table at the caret
// A menu content fills a QMenu when that menu opens; its items are the document's Commandes
// (under the bar's own wording where it differs), besides the blocks of the library.
//
//   ContenuTableaux::remplir(menu, editeur);
//
// Main thread.

#include "app/editor/Editeur.h"
#include "app/toolbar/Liaisons.h"

#include <QPointer>
#include <QWidget>

class QMenu;

class BoutonsListes : public QWidget {
    Q_OBJECT
public:
    explicit BoutonsListes(Editeur *editeur, QWidget *parent = nullptr);
    QAbstractButton *puces() const { return m_puces; }
    QAbstractButton *numeros() const { return m_numeros; }

private:
    QAbstractButton *m_puces;
    QAbstractButton *m_numeros;
};

class BoutonsZoom : public QWidget {
    Q_OBJECT
public:
    explicit BoutonsZoom(Editeur *editeur, QWidget *parent = nullptr);
    QAbstractButton *reduire() const { return m_reduire; }
    QAbstractButton *reel() const { return m_reel; }
    QAbstractButton *agrandir() const { return m_agrandir; }
    // "100 %": the magnification × 100 to the nearest whole number (halves away from zero).
    static QString pourcentage(double zoom);

private:
    QAbstractButton *m_reduire;
    BoutonTexte *m_reel;
    QAbstractButton *m_agrandir;
};

namespace ContenuInserer {
// choixImage / choixImageFlottante: what opens the container's inline / floating image picker.
void remplir(QMenu &menu, Editeur *editeur, std::function<void()> choixImage, std::function<void()> choixImageFlottante);
} // namespace ContenuInserer

namespace ContenuFormes {
void remplir(QMenu &menu, Editeur *editeur);
} // namespace ContenuFormes

namespace ContenuTableaux {
void remplir(QMenu &menu, Editeur *editeur);
} // namespace ContenuTableaux

namespace ContenuTableauCourant {
void remplir(QMenu &menu, Editeur *editeur);
} // namespace ContenuTableauCourant
