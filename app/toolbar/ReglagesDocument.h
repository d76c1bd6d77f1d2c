#pragma once
// The settings column's pane for the document's page: paper, orientation, margins, columns,
// header and footer, in four section cards whose controls act on the window's editor.
//
// Paper, orientation and margins are set directly on the page format (no undo step; the document
// is marked edited). A choice that leaves the format exactly as it is changes nothing and marks
// nothing: a click on the paper, the orientation or the set of margins already in force. Every
// click on a paper or orientation pill is a choice, so a size that only comes close to a preset
// (or matches none, shown as A4) gets the preset's exact size; the margin picker only reports
// another item, so margins that only come close to a preset stay as they are until another set
// is chosen. The columns go through the editor's command (one undo step "Colonnes"); the
// first-page option is no undo step either.
//
// The pane keeps no state: it shows the document again after every change of its pages,
// whoever made it.
//
//   auto *pane = new ReglagesDocument(editeur);
//
// Main thread.

#include <QWidget>

#include <array>

class ChampCm;
class ChoixColonnes;
class ChoixPilule;
class Editeur;
class QCheckBox;
class QVBoxLayout;
struct FormatPage;

namespace BramwelUI {
class KitLabel;
class SegmentedRow;
}

class ActionColonne;
class Rubrique;

class ReglagesDocument : public QWidget {
    Q_OBJECT
public:
    // The four margin fields, in the order shown.
    enum Cote { haut, bas, gauche, droite };

    explicit ReglagesDocument(Editeur &editeur, QWidget *parent = nullptr);

    // ---- what the pane shows (tests) -------------------------------------------------------------
    QList<Rubrique *> rubriques() const;
    ChoixPilule *choixPapier() const { return m_papier; }
    ChoixPilule *choixOrientation() const { return m_orientation; }
    BramwelUI::SegmentedRow *choixMarges() const { return m_marges; }
    ChampCm *champ(Cote c) const { return m_champs[c]; }
    ChoixColonnes *choixColonnes() const { return m_colonnes; }
    QCheckBox *premiereDifferente() const { return m_premiere; }
    ActionColonne *actionEntetePied() const { return m_entetePied; }
    BramwelUI::KitLabel *astuce() const { return m_astuce; }

private:
    void relire();
    void choisirPapier(int indice);
    void choisirOrientation(bool paysage);
    void choisirMarges(int indice);
    void changerMarge(Cote c, double points);
    // Stores a new page format and marks the document edited, unless it is the format in force.
    void appliquer(const FormatPage &format);

    Editeur &m_editeur;
    QVBoxLayout *m_pile;
    ChoixPilule *m_papier = nullptr;
    ChoixPilule *m_orientation = nullptr;
    BramwelUI::SegmentedRow *m_marges = nullptr;
    std::array<ChampCm *, 4> m_champs{};
    ChoixColonnes *m_colonnes = nullptr;
    QCheckBox *m_premiere = nullptr;
    ActionColonne *m_entetePied = nullptr;
    BramwelUI::KitLabel *m_astuce = nullptr;
};
