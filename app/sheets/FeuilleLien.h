#pragma once
// The sheet "Lien": the text to show and the address, filled from the selection and from the
// link at the caret; "Appliquer" links the selection or inserts a linked text, "Retirer le
// lien" (while the caret is on a link) unlinks the whole linked run. The editor completes the
// address and does the work.
//
// Main thread.

#include "app/sheets/Feuille.h"

class Editeur;
class QLineEdit;

namespace BramwelUI {
class PillButton;
}

class FeuilleLien : public Feuille {
    Q_OBJECT
public:
    FeuilleLien(Editeur &editeur, QWidget *fenetre);

    QLineEdit *texte() const { return m_texte; }
    QLineEdit *adresse() const { return m_adresse; }
    BramwelUI::PillButton *retirer() const { return m_retirer; }

private:
    Editeur &m_editeur;
    QLineEdit *m_texte;
    QLineEdit *m_adresse;
    BramwelUI::PillButton *m_retirer;
};
