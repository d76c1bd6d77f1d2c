#pragma once
// The "Objet" drop-down of the classic bar, for the selected floating object: how the text
// wraps around it, its fill and outline (a text box or a shape) or cropping and retouching (an
// image), its stacking order, its deletion. The fill and outline grids open below the button.
//
//   auto *objet = new MenuObjet(editeur);   // shown by the bar while an object is selected
//
// Main thread.

#include "kit/BramwelUI/ButtonStyles.h"

#include <QColor>
#include <QPointer>
#include <optional>

class Bulle;
class Editeur;
class GrilleFond;
class QMenu;

class MenuObjet : public BramwelUI::PillButton {
    Q_OBJECT
public:
    explicit MenuObjet(Editeur &editeur, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    // Fills the menu for the object selected now (done each time it opens).
    void construire();
    // The action of an item by its title, in the menu or its "Habillage" submenu; null when none.
    QAction *action(const QString &titre) const;
    // The fill or outline grid while it is shown; null otherwise.
    GrilleFond *grille() const;

    void ouvrirRemplissage();
    void ouvrirContour();

private:
    void ouvrirGrille(const QString &titre, const QString &detail, const std::optional<QColor> &actuelle,
                      const QString &aucune, void (Editeur::*changer)(const QString &, const std::optional<QColor> &));

    QPointer<Editeur> m_editeur;
    QMenu *m_menu;
    QPointer<Bulle> m_bulle;
};
