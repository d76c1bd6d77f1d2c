#pragma once
// The sheet "Notes de bas de page": every footnote with its number and its text in a field;
// emptying a field removes the note and its call. Nothing changes before "Enregistrer", which
// hands every text to the editor at once. While the sheet is open it follows the document's
// notes (an undo, a note removed elsewhere): a note the user has not touched shows its text
// as it is now, one that has gone is dropped; what the user typed is kept.
//
// Main thread.

#include "app/sheets/Feuille.h"

#include <QMap>

class ChampTexte;
class Editeur;
class QScrollArea;

class FeuilleNotes : public Feuille {
    Q_OBJECT
public:
    FeuilleNotes(Editeur &editeur, QWidget *fenetre);

    // The working copy: note number → text.
    const QMap<int, QString> &textes() const { return m_textes; }
    // The field of a note; null when the note is not listed.
    ChampTexte *champ(int numero) const { return m_champs.value(numero); }
    QScrollArea *liste() const { return m_liste; }

private:
    void relire();
    void construire();

    Editeur &m_editeur;
    QMap<int, QString> m_lus;      // the notes as last read from the document
    QMap<int, QString> m_textes;   // the working copy
    QMap<int, ChampTexte *> m_champs;
    QWidget *m_contenu = nullptr;
    QScrollArea *m_liste = nullptr;
};
