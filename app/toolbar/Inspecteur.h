#pragma once
// The settings column at the right of the pages in the column layout: 340 points wide, it
// scrolls vertically and holds a header on a sky, then the panes for what is selected.
//
// The header gives a title and a short description (the badge): "Texte" with "Calibri · 12 pt",
// "Tableau", "Image", "Zone de texte", "Forme", or "Document" with "A4 · portrait". The title and
// the badge share one line when they fit, else the badge goes under the title. Under them, the
// text's sub-tab chooser (Style, Disposition, Plus) while text is being formatted.
//
// The panes follow the first rule that holds: the Document tab shows the document pane; a
// selected floating object its object pane; a selected inline image the image pane; a caret in
// a table the table pane with the text pane under it; otherwise the text pane. A pane is made
// when its rule starts to hold and kept while it holds (moving the caret through text keeps the
// same text pane); its controls follow the editor themselves.
//
//   auto *colonne = new Inspecteur(editeur);   // the window's editor; the column keeps nothing else
//
// Main thread.

#include "app/editor/Editeur.h"

#include <QPointer>
#include <QScrollArea>
#include <optional>

class ChoixPilule;
class EncadreZephane;
class LigneTitreInspecteur;
class QVBoxLayout;
class ReglagesTexte;

class Inspecteur : public QScrollArea {
    Q_OBJECT
public:
    // The column's width, and the room left of and right of what it holds.
    static constexpr int Largeur = 340;
    static constexpr int Marge = 16;

    // The panes the rules choose.
    enum class Panneau { document, objet, image, tableau, texte };
    Q_ENUM(Panneau)

    explicit Inspecteur(Editeur &editeur, QWidget *parent = nullptr);
    ~Inspecteur() override;

    // What an editor's state gives: the panes, the header's title and its badge (none: no badge),
    // and whether the sub-tab chooser shows.
    static Panneau panneauPour(const Editeur &editeur);
    static QString titrePour(const Editeur &editeur);
    static std::optional<QString> sousTitrePour(const Editeur &editeur);
    static bool avecOnglets(const Editeur &editeur);
    // "A4 · portrait", "Lettre US · paysage", "Sur mesure · portrait" for a page size.
    static QString textePapier(const QSizeF &taille);

    // What the header shows now.
    QString titre() const;
    std::optional<QString> sousTitre() const;
    // True while the badge stands under the title rather than beside it.
    bool badgeSousLeTitre() const;
    // The sub-tab chooser (hidden when it does not apply) and the header box.
    ChoixPilule *choixOnglet() const { return m_onglets; }
    QWidget *entete() const;
    // The panes shown, top to bottom (after the queued choice has run).
    QList<QWidget *> panneaux() const;
    // The text pane, while it is shown; null otherwise.
    ReglagesTexte *reglagesTexte() const;

private:
    void actualiserEntete();
    // Chooses the panes once the editor's state has settled (queued, so that a selection
    // change reported property by property builds only the panes it ends with).
    void planifierPanneaux();
    void actualiserPanneaux();

    Editeur &m_editeur;
    QVBoxLayout *m_pile;
    QWidget *m_contenuEntete;
    EncadreZephane *m_cadre = nullptr;
    bool m_cielDocument = false;
    LigneTitreInspecteur *m_ligneTitre;
    ChoixPilule *m_onglets;
    bool m_panneauxPrevus = false;
    // The panes shown, with the rule that made each and, for an object, its id.
    struct Place {
        Panneau panneau;
        std::optional<QUuid> objet;
        QPointer<QWidget> widget;
    };
    QList<Place> m_panneaux;
};
