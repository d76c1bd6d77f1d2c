#pragma once
// The settings column's pane for the table at the caret, shown above the text pane:
//   "Lignes et colonnes"  a pill that opens the commands on the current table (rows, columns,
//                         merging, deletion), and the hint on dragging a cell's edge
//   "Fond des cases"      the background swatches with "Aucun fond" and "Autres couleurs…";
//                         the swatch of the caret's cell is marked and follows the caret
// Each choice calls the editor, which makes the undo step. The column makes it with the
// window's editor.
//
//   auto *tableau = new ReglagesTableau(editeur);
//
// Main thread.

#include <QColor>
#include <QWidget>
#include <optional>

class Editeur;
class GrillePastilles;
class PiluleLigne;
class QMenu;
class QVBoxLayout;

class ReglagesTableau : public QWidget {
    Q_OBJECT
public:
    explicit ReglagesTableau(Editeur &editeur, QWidget *parent = nullptr);

    PiluleLigne *boutonLignesColonnes() const { return m_lignesColonnes; }
    QMenu *menuLignesColonnes() const { return m_menu; }
    GrillePastilles *grilleFond() const { return m_fond; }

    // The background of the innermost table cell at the start of the active zone's selection
    // (character 0 without a zone); none outside a table or for a cell without background.
    static std::optional<QColor> fondCase(const Editeur &editeur);

private:
    void actualiser();

    Editeur &m_editeur;
    QVBoxLayout *m_pile;
    PiluleLigne *m_lignesColonnes;
    QMenu *m_menu;
    GrillePastilles *m_fond;
};
