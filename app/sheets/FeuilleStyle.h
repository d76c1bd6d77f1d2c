#pragma once
// The sheet "Styles": redefines one paragraph style of the document and re-formats every
// paragraph that carries it ("Appliquer partout", one undo step), or creates a new style from
// the paragraph at the caret ("Créer"). It works on a resolved copy of the chosen style; the
// text is only changed through the editor's style commands.
//
// Main thread.

#include "Word/modele/StyleDocument.h"
#include "app/sheets/Feuille.h"

#include <optional>

namespace BramwelUI {
class SegmentedRow;
}
class BoutonCouleur;
class ChampNombre;
class Editeur;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

class FeuilleStyle : public Feuille {
    Q_OBJECT
public:
    FeuilleStyle(Editeur &editeur, QWidget *fenetre);

    // The id chosen in the picker and the working copy of its style.
    const QString &id() const { return m_id; }
    const StyleDocument &style() const { return m_d; }

    QComboBox *choixStyle() const { return m_choixStyle; }
    QComboBox *choixPolice() const { return m_choixPolice; }
    ChampNombre *taille() const { return m_taille; }
    QCheckBox *gras() const { return m_gras; }
    QCheckBox *italique() const { return m_italique; }
    BoutonCouleur *couleur() const { return m_couleur; }
    BramwelUI::SegmentedRow *alignement() const { return m_alignement; }
    ChampNombre *avant() const { return m_avant; }
    ChampNombre *apres() const { return m_apres; }
    QLineEdit *nouveauNom() const { return m_nom; }
    QAbstractButton *creer() const { return m_creer; }

    // The nine families of the family picker.
    static const QStringList &familles();

private:
    void choisir(const QString &id);
    void montrer();

    Editeur &m_editeur;
    QString m_id = QStringLiteral("Normal");
    StyleDocument m_d{QStringLiteral("Normal"), QString()};
    bool m_montre = false;  // the controls are being filled from m_d
    QComboBox *m_choixStyle;
    QComboBox *m_choixPolice;
    ChampNombre *m_taille;
    QCheckBox *m_gras;
    QCheckBox *m_italique;
    BoutonCouleur *m_couleur;
    BramwelUI::SegmentedRow *m_alignement;
    ChampNombre *m_avant;
    ChampNombre *m_apres;
    QLineEdit *m_nom;
    QAbstractButton *m_creer;
};
