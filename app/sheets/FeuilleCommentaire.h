#pragma once
// The sheet "Nouveau commentaire": a text attached to the selection (or the word at the caret)
// on "Ajouter", enabled once the text holds more than white space.
//
// Main thread.

#include "app/sheets/Feuille.h"

class ChampTexte;
class Editeur;

class FeuilleCommentaire : public Feuille {
    Q_OBJECT
public:
    FeuilleCommentaire(Editeur &editeur, QWidget *fenetre);
    ChampTexte *texte() const { return m_texte; }

private:
    Editeur &m_editeur;
    ChampTexte *m_texte;
};
