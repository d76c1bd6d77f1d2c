#pragma once
// The comments panel beside the pages: every comment in the order of its passage, with its
// author, date, passage and text; a click on a row selects the passage; each row marks its
// comment resolved or reopens it, edits its text in place, or deletes it. The list is read
// afresh from the editor whenever the comments, the document or the caret's comment change.
//
//   PanneauCommentaires::installer(fenetre, editeur);   // shown while panneauCommentaires
//
// Main thread.

#include "Word/modele/Commentaire.h"
#include "platform/text/Range.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class ChampTexte;
class Editeur;
class QMainWindow;
class QAbstractButton;
class QVBoxLayout;

namespace BramwelUI {
class IconButton;
}

class PanneauCommentaires : public QWidget {
    Q_OBJECT
public:
    static constexpr int Largeur = 280;

    PanneauCommentaires(Editeur &editeur, QWidget *parent = nullptr);

    // Puts the panel at the right of the window's pages while the editor's flag is set; a panel
    // shown again starts with no row in edition.
    static void installer(QMainWindow *fenetre, Editeur &editeur);
    // The panel shown in the window (by installer or placed by the window itself); null when none.
    static PanneauCommentaires *de(QMainWindow *fenetre);

    // The id of the comment in edition, and its draft.
    std::optional<int> enEdition() const { return m_enEdition; }
    QString brouillon() const { return m_brouillon; }

    BramwelUI::IconButton *nouveau() const { return m_nouveau; }
    BramwelUI::IconButton *fermer() const { return m_fermer; }
    // The rows, in list order; each carries its comment's id in the property "commentaire".
    QList<QWidget *> lignes() const;
    QWidget *ligne(int id) const;
    // The buttons of a row: "resolu", "modifier", "supprimer", "annuler", "enregistrer".
    QAbstractButton *bouton(int id, const QString &nom) const;
    // The edit field of the row in edition; null when none.
    ChampTexte *champ() const { return m_champ; }

    // Reads the list again now (it is otherwise read on the next turn of the event loop).
    void actualiser();

private:
    void planifier();
    struct Element {
        Commentaire commentaire;
        Range plage;
        QString extrait;
    };
    QWidget *construireLigne(const Element &el, bool sousCurseur);
    void basculerResolu(int id, bool resolu);
    void modifier(int id, const QString &texte);
    void enregistrer(int id);

    Editeur &m_editeur;
    std::optional<int> m_enEdition;
    QString m_brouillon;
    BramwelUI::IconButton *m_nouveau;
    BramwelUI::IconButton *m_fermer;
    QWidget *m_contenu;
    QVBoxLayout *m_pile;
    ChampTexte *m_champ = nullptr;  // the edit field of the row in edition
    QString m_empreinte;  // what the rows show, to rebuild them only on a change
    bool m_planifie = false;
};
