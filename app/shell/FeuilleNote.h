#pragma once
// The sheet in which the user types a new footnote. "Ajouter la note" (enabled once the text
// holds more than white space) closes the sheet and inserts the note at the caret through the
// editor, the text exactly as typed, as one undo step "Note de bas de page". The field grows
// from three to six lines and scrolls beyond.
//
//   FeuilleNote::presenter(fenetre, editeur);   // shown while editeur.noteEnCours() holds
//
// Main thread.

#include "app/sheets/Feuille.h"

class Editeur;
class QPlainTextEdit;

class FeuilleNote : public Feuille {
    Q_OBJECT
public:
    static constexpr int Largeur = 420;
    static constexpr int LignesMin = 3;
    static constexpr int LignesMax = 6;

    FeuilleNote(Editeur &editeur, QWidget *fenetre);

    // Shows the sheet on the window while the editor holds a note being started
    // (Editeur::noteEnCours, whatever its text); however the sheet closes, that value is
    // cleared, and clearing it from elsewhere closes the sheet.
    static void presenter(QWidget *fenetre, Editeur &editeur);

    // ---- what the sheet shows (tests) ------------------------------------------------------------
    QPlainTextEdit *champ() const { return m_texte; }

private:
    void ajuster();
    void ajouter();

    Editeur &m_editeur;
    QPlainTextEdit *m_texte = nullptr;
};
