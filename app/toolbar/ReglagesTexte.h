#pragma once
// The text pane of the settings column: three groups of section cards, one per sub-tab of the
// editor (Editeur::ongletTexte), shown one at a time.
//   style        the paragraph style, the font with its size and traits, the colours, the
//                alignment and indent steps (the classic bar's own controls);
//   disposition  line spacing with the multiple in force, spacing before and after, the three
//                indents, the list kind, the column count and the breaks;
//   plus         links and notes, insertions, styles, and French typography while typing.
// Every control shows the editor's state and calls one editor command (or sets one of its sheet
// flags); the pane keeps no document state. A group is built the first time its sub-tab shows
// and then kept; the fields follow the caret's paragraph.
//
//   auto *texte = new ReglagesTexte(editeur);   // made by the column only
//
// Main thread.

#include "app/editor/Editeur.h"

#include <QWidget>
#include <array>

class ActionColonne;
class ChampNombre;
class ChoixPilule;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class Rubrique;

class ReglagesTexte : public QWidget {
    Q_OBJECT
public:
    // The list kinds of the "Puces et listes" chooser.
    enum class Liste { aucune, puces, numeros };
    Q_ENUM(Liste)

    explicit ReglagesTexte(Editeur &editeur, QWidget *parent = nullptr);

    // The list kind an editor state shows: none, bullets (false), numbers (true).
    static Liste listeDe(const std::optional<bool> &listeActive);
    // The basculerListe argument that takes the caret from actuelle to choisie (none: no call).
    static std::optional<bool> appelListe(Liste choisie, const std::optional<bool> &actuelle);
    // "1,15": a line-height multiple with two decimals and a decimal comma.
    static QString texteInterligne(double multiple);

    // The section cards of the sub-tab shown, top to bottom.
    QList<Rubrique *> rubriques() const;
    // The sub-tab whose group is shown.
    Editeur::OngletTexte onglet() const { return m_onglet; }

    // The "disposition" group's controls (built on first use of that sub-tab).
    ChampNombre *champ(Editeur::ChampParagraphe champ) const;
    QLabel *valeurInterligne() const { return m_valeurInterligne; }
    ChoixPilule *choixListe() const { return m_choixListe; }
    ChoixPilule *choixColonnes() const { return m_choixColonnes; }
    ActionColonne *sautDeColonne() const { return m_sautColonne; }
    // The "plus" group's toggle.
    QCheckBox *typographie() const { return m_typographie; }

private:
    QWidget *construire(Editeur::OngletTexte onglet);
    QWidget *groupeStyle();
    QWidget *groupeDisposition();
    QWidget *groupePlus();
    void suivreOnglet();
    // The fields and the line-spacing value from the caret's paragraph.
    void lireParagraphe();
    void lireColonnes();
    void surChamp(Editeur::ChampParagraphe champ, double points);

    Editeur &m_editeur;
    QVBoxLayout *m_pile;
    Editeur::OngletTexte m_onglet = Editeur::OngletTexte::style;
    std::array<QWidget *, 3> m_groupes{};

    // The controls of the groups, null until their group is built (then kept with it).
    std::array<ChampNombre *, 7> m_champs{};
    QLabel *m_valeurInterligne = nullptr;
    ChoixPilule *m_choixListe = nullptr;
    ChoixPilule *m_choixColonnes = nullptr;
    ActionColonne *m_sautColonne = nullptr;
    QCheckBox *m_typographie = nullptr;
};
