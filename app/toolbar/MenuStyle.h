#pragma once
// The style, font and size menus: each label follows the editor's state at the caret
// (style name or "Style", font family, size as "12 pt"), each item calls one editor command.
// No item is marked as the current one. The font menu shows each family in the face the text
// will be drawn in on this machine (its stand-in when the machine lacks the family).
//
//   auto *style = new MenuStyle(editeur, false);
//   auto *police = new MenuPolice(editeur, false);
//   auto *taille = new MenuTaille(editeur);
//
// Main thread.

#include "app/editor/Editeur.h"
#include "app/toolbar/Liaisons.h"

#include <QPointer>
#include <QStringList>

class QFontDialog;

class MenuStyle : public BoutonMenu {
    Q_OBJECT
public:
    // pleineLargeur: the control stretches to the width offered (else its natural width).
    MenuStyle(Editeur *editeur, bool pleineLargeur, QWidget *parent = nullptr);

private:
    QPointer<Editeur> m_editeur;
};

class MenuPolice : public BoutonMenu {
    Q_OBJECT
public:
    MenuPolice(Editeur *editeur, bool pleineLargeur, QWidget *parent = nullptr);
    // The families offered, in menu order.
    static const QStringList &familles();

private:
    QPointer<Editeur> m_editeur;
};

class MenuTaille : public BoutonMenu {
    Q_OBJECT
public:
    explicit MenuTaille(Editeur *editeur, QWidget *parent = nullptr);
    // The sizes offered, in points, in menu order.
    static const QList<int> &tailles();
    // "12 pt": the size rounded to a whole number (halves away from zero).
    static QString libelle(double taille);

private:
    QPointer<Editeur> m_editeur;
};

// The one font dialog of the process ("Autres polices…"): what the user picks goes to the
// editor that opened it last, while that editor lives, as the font menus would apply it.
namespace PanneauPolices {
void ouvrir(Editeur *editeur);
QFontDialog *panneau();
} // namespace PanneauPolices
