#pragma once
// The sheet "Paragraphe": alignment, indents (in centimetres), spacing before and after, and the
// line spacing as a multiple or an exact height, of the paragraphs of the selection. It edits a
// copy of the caret paragraph's settings, read when it is made, and hands it to the editor in
// one command on "Appliquer" (one undo step "Paragraphe"); nothing reaches the document before.
//
// Main thread.

#include "app/editor/Editeur.h"
#include "app/sheets/Feuille.h"

namespace BramwelUI {
class SegmentedRow;
}
class ChampNombre;
class QWidget;

class FeuilleParagraphe : public Feuille {
    Q_OBJECT
public:
    FeuilleParagraphe(Editeur &editeur, QWidget *fenetre);

    // The settings being edited and whether the line spacing is an exact height.
    const Editeur::ReglagesParagraphe &reglages() const { return m_r; }
    bool exact() const { return m_exact; }

    BramwelUI::SegmentedRow *alignement() const { return m_alignement; }
    BramwelUI::SegmentedRow *choixInterligne() const { return m_interligne; }
    ChampNombre *gauche() const { return m_gauche; }
    ChampNombre *droite() const { return m_droite; }
    ChampNombre *premiereLigne() const { return m_premiereLigne; }
    ChampNombre *avant() const { return m_avant; }
    ChampNombre *apres() const { return m_apres; }
    ChampNombre *hauteurLigne() const { return m_hauteur; }   // shown while exact
    ChampNombre *lignes() const { return m_lignes; }           // shown while a multiple

    // The four alignments in the pickers' order: Gauche, Centré, Droite, Justifié.
    static const QList<TextAlignment> &alignements();
    static QStringList titresAlignements();

private:
    void appliquer();
    void montrerInterligne();

    Editeur &m_editeur;
    Editeur::ReglagesParagraphe m_r;
    bool m_exact = false;
    BramwelUI::SegmentedRow *m_alignement;
    BramwelUI::SegmentedRow *m_interligne;
    ChampNombre *m_gauche, *m_droite, *m_premiereLigne, *m_avant, *m_apres, *m_hauteur, *m_lignes;
};
