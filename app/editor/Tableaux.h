#pragma once
// The tables of the body text as the editor changes them. A table is read out of the text into
// a list of cells, the list is changed, and a whole new table (new TextTable, new cell blocks)
// is written in place of the old one: nothing here changes the text itself; each operation
// gives the range of the old table and the text that replaces it, which the Editeur's table
// commands put in as one undo step.
//
//   if (auto r = Tableaux::appliquer(texte, caret, Tableaux::Operation::ligneDessous, largeur))
//       editeur.remplacerPlage(r->plage, r->texte, Tableaux::nomAction(op));
//
// Every operation answers none when the index lies in no table (an empty text included).

#include "Word/modele/Revision.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextBlock.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace Tableaux {

// One cell as read from the text.
struct Case {
    int ligne = 0;      // first row
    int colonne = 0;    // first column
    int hauteur = 1;    // rows spanned
    int largeur = 1;    // columns spanned
    // Its paragraphs with their breaks, without this table's blocks in their styles.
    AttributedString contenu;
    // Its block as read: the template of the block it gets when the table is rebuilt.
    std::shared_ptr<TextTableBlock> modele;
};

enum class Operation { ligneDessus, ligneDessous, colonneGauche, colonneDroite, supprimerLigne, supprimerColonne };

// A table read out of the text.
struct Lu {
    std::shared_ptr<TextTable> table;
    Range plage;         // its paragraphs
    QList<Case> cases;   // in text order
    int lignes = 0;      // largest ligne + hauteur
};

// What replaces a table: its old range and the new text (empty: the table goes).
struct Remplacement {
    Range plage;
    AttributedString texte;
};

// Geometry of the tables the editor makes, points.
constexpr double Bordure = 0.5;
constexpr double Marge = 5.4;
constexpr double HorsContenu = 11.8;  // two paddings and two borders
constexpr double Reserve = 2;
// Grey of the borders (0.6, 0.6, 0.62).
QColor couleurBordure();

// The content width of each of n equal columns in a text width.
double largeurEgale(double largeurTexte, int colonnes);
// The undo action name of an operation, through the app's string table.
QString nomAction(Operation operation);

// The innermost cell block at index (clamped to the last character); null outside a table.
std::shared_ptr<TextTableBlock> blocCase(const AttributedString &texte, int index);
// The table around index; none outside a table.
std::optional<Lu> lire(const AttributedString &texte, int index);
// The indices of the cells a selection touches, in order of first appearance.
QList<int> casesTouchees(Range plageTable, const QList<Case> &cases, const AttributedString &texte, Range selection);
// The text of a new table made of cells (sorted by row, then column) with colonnes columns
// and every other setting of modele (its margins, header rows, kept properties); largeurs
// gives content widths by column (empty: each cell keeps its template's width).
AttributedString reconstruire(QList<Case> cases, int colonnes, const TextTable &modele, const QMap<int, double> &largeurs);
// A new empty 1 × 1 cell at (ligne, colonne) with bloc as template (of what bloc kept of its
// file, only how it was read), in the paragraph style of the reference content's first
// character when it has one.
Case caseVide(const AttributedString &reference, const std::shared_ptr<TextTableBlock> &bloc, int ligne, int colonne);

// The touched cells get the background (none removes it).
std::optional<Remplacement> fondCases(const AttributedString &texte, Range selection, const std::optional<QColor> &fond);
// A row or column added or deleted at the cell of index; largeurTexte shares the columns out.
// With insertion, the added cells' text is marked inserted by that revision.
std::optional<Remplacement> appliquer(const AttributedString &texte, int index, Operation operation, double largeurTexte,
                                      const std::shared_ptr<const Revision> &insertion = nullptr);
// The same change while changes are tracked: the table stays one table. Added cells are marked
// inserted by revision; the cells a deletion takes away stay, their whole text marked deleted
// (they go when the deletion is accepted), unless all of it was inserted by revision's author,
// which goes at once as typing would take it back.
std::optional<Remplacement> appliquerSuivi(const AttributedString &texte, int index, Operation operation,
                                           double largeurTexte, const std::shared_ptr<const Revision> &revision);
// The text ranges of the cells whose change the cell at index is part of: when all of its text
// carries cle, its whole row when every cell of it does, else its whole column when every
// cell of it does, else that cell alone; none when the cell is not wholly marked.
QList<Range> cellesMarquees(const AttributedString &texte, int index, const AttributeKey &cle);
// apres is avant with tracked changes accepted or refused: a table of avant that lost whole
// cells is made whole again (rows and columns left without any cell go, with the columns
// sharing largeurTexte; other holes get empty cells). The text with those tables rebuilt.
AttributedString recomposer(const AttributedString &avant, const AttributedString &apres, double largeurTexte);
// The touched cells and every cell overlapping them made one; none under two cells.
std::optional<Remplacement> fusionner(const AttributedString &texte, Range selection);
// The merged cell at index split into single cells; none for a single cell.
std::optional<Remplacement> scinder(const AttributedString &texte, int index);

} // namespace Tableaux
