#pragma once
// The blocks sheet: saves the document's selection as a named block, lists every block of the
// library (the built-in ones tagged "fourni", without a trash button), inserts a block at the
// caret and deletes the user's blocks. A window-modal dialog over the document window, shown
// while the editor's editionBlocs is true (PresentationFeuilles); saving and deleting leave it
// open, "Insérer" and "Fermer" (or Return) close it.
//
//   editeur.setEditionBlocs(true);                    // the document window presents it
//
// Main thread.

#include <QDialog>
#include <QPointer>

class Bibliotheque;
class Editeur;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace BramwelUI {
class PillButton;
}

class FeuilleBlocs : public QDialog {
    Q_OBJECT
public:
    // Width of the sheet, padding included (points).
    static constexpr int Largeur = 480;
    // Height beyond which the list of blocks scrolls.
    static constexpr int HauteurListe = 280;

    FeuilleBlocs(Editeur &editeur, Bibliotheque &bibliotheque, QWidget *parent = nullptr);
    // On the shared library.
    FeuilleBlocs(Editeur &editeur, QWidget *fenetre);

    // ---- what the sheet shows (tests) ---------------------------------------------------------
    QLineEdit *champNom() const { return m_nom; }
    BramwelUI::PillButton *boutonEnregistrer() const { return m_enregistrer; }
    BramwelUI::PillButton *boutonFermer() const { return m_fermer; }
    // One row per block, in the library's order; each holds the block's name, its "Insérer"
    // button, and the tag "fourni" or the trash button "Supprimer".
    QList<QWidget *> lignes() const;

private:
    void reconstruireLignes();
    void actualiserEnregistrer();

    Editeur &m_editeur;
    Bibliotheque &m_bibliotheque;
    QLineEdit *m_nom = nullptr;
    BramwelUI::PillButton *m_enregistrer = nullptr;
    BramwelUI::PillButton *m_fermer = nullptr;
    QScrollArea *m_defilement = nullptr;
    QWidget *m_liste = nullptr;
    QVBoxLayout *m_lignes = nullptr;
};
