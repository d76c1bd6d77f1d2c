#pragma once
// The column-count pills of the settings column ("1", "2", "3" on the soft fill), as the document
// pane and the text pane both show them: the pill of the document's column count is selected, and
// a choice goes to the editor's column command (one undo step "Colonnes" when the count changes).
// It follows the document: an undone column change shows again at once.
//
//   rubrique->contenu()->addWidget(new ChoixColonnes(editeur));
//
// Main thread.

#include "app/theme/ControlesTheme.h"

class Editeur;

class ChoixColonnes : public ChoixPilule {
    Q_OBJECT
public:
    explicit ChoixColonnes(Editeur &editeur, QWidget *parent = nullptr);

private:
    void relire();

    Editeur &m_editeur;
};
