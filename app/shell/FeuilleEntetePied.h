#pragma once
// The header-and-footer sheet of a document window: the header text of every page and the
// numbering of the footer, applied together through the editor (no undo step; the document is
// marked edited). The first page's own header and footer are not touched.
//
// The sheet only replaces what the user changed. A header it shows as plain characters (one
// with formatting, several lines or fields) or a footer of its own (text typed in place, with or
// without fields: shown as the pages show it, as a fourth choice) stays exactly as it is while
// its own control is left alone; "Appliquer" with nothing changed leaves the document as it was.
//
//   auto *f = new FeuilleEntetePied(editeur, fenetre);
//   f->open();
//
// Main thread.

#include "app/sheets/Feuille.h"
#include "app/editor/Editeur.h"

class QLineEdit;

namespace BramwelUI {
class SegmentedRow;
}

class FeuilleEntetePied : public Feuille {
    Q_OBJECT
public:
    static constexpr int Largeur = 440;
    // A footer of its own is shown cut to this width, pixels.
    static constexpr int LargeurPiedPropre = 220;

    FeuilleEntetePied(Editeur &editeur, QWidget *fenetre);

    // ---- what the sheet shows (tests) ------------------------------------------------------------
    QLineEdit *champEntete() const { return m_entete; }
    BramwelUI::SegmentedRow *choixPied() const { return m_pied; }

private:
    void appliquer();

    Editeur &m_editeur;
    QString m_enteteLu;
    Editeur::Pied m_piedLu;
    int m_indexPropre = -1;  // the choice of the footer of its own, when there is one
    QLineEdit *m_entete = nullptr;
    BramwelUI::SegmentedRow *m_pied = nullptr;
};
