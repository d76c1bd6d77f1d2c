#pragma once
// The commands of a document, one QAction each: its French title, its shortcuts, the undo name
// the editor gives its step, and its enabled and checked state bound to the editor's observable
// properties. The window's menus, the classic bar, the large-icon toolbar and the settings column
// all offer these same actions, so each command is wired once and every place that shows it
// follows the caret.
//
//   Commandes &c = Commandes::de(*editeur);          // made on first use, kept by the editor
//   menu->addAction(c.action(Commande::gras));       // the menu entry, with Ctrl+B
//   lierAction(bouton, c.action(Commande::gras));    // a bar button triggers it, shows its state
//   c.entree(menu, Commande::tableDesMatieres, tr("Table des matières (ou la mettre à jour)"));
//
// Shortcuts work while an action sits in a menu of the active window (the window's menu bar).
// A set made without an editor (the home window's menus) has every action disabled.
//
// Main thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class Editeur;
class QAbstractButton;
class QAction;
class QMenu;

enum class Commande {
    // Édition
    annuler, retablir, couper, copier, coller, toutSelectionner, rechercher,
    // characters
    gras, italique, souligne, barre,
    // the built-in paragraph styles, in their order
    styleCorps, styleTitre, styleSousTitre, styleTitre1, styleTitre2, styleTitre3, styleCitation,
    // paragraphs
    augmenterRetrait, diminuerRetrait, listePuces, listeNumeros,
    alignerGauche, centrer, alignerDroite, justifier,
    interligne1, interligne115, interligne15, interligne2,
    // insertions and sheets
    sautDePage, sautDeColonne, noteDeBasDePage, tableDesMatieres, modifierNotes, styles, blocs,
    champNumeroPage, champNombrePages, dateDuJour, entetePied, paragraphe, miseEnPage, lien,
    zoneDeTexte, formeRectangle, formeRectangleArrondi, formeEllipse, formeLigne, formeFleche,
    tableau2x2, tableau3x3, tableau4x3, tableau5x4,
    // the table at the caret
    ligneDessus, ligneDessous, colonneGauche, colonneDroite, supprimerLigne, supprimerColonne,
    supprimerTableau, fusionnerCases, scinderCase,
    // the selected floating object
    premierPlan, arrierePlan, supprimerObjet,
    // presentation
    regle, agrandir, reduire, tailleReelle, ajusterLargeur,
    // review
    suiviModifications, accepterIci, refuserIci, modificationSuivante, toutAccepter, toutRefuser,
    nouveauCommentaire, panneauCommentaires,
    // output
    exporterPDF, imprimer,
};

class Commandes : public QObject {
    Q_OBJECT
public:
    // Each step of Agrandir and Réduire multiplies or divides the magnification by this.
    static constexpr double PasZoom = 1.2;

    // The commands of an editor, made the first time they are asked for and kept by the editor.
    static Commandes &de(Editeur &editeur);
    // A set of its own (editeur null: every action disabled, as in a window without document).
    explicit Commandes(Editeur *editeur, QObject *parent = nullptr);
    ~Commandes() override;

    // Every command, in declaration order.
    static QList<Commande> toutes();

    Editeur *editeur() const;
    QAction *action(Commande c) const;
    // The name of the undo step the command makes ("Gras", "Saut de page"); empty for a command
    // that makes none (it opens a sheet, moves the view, or works on the clipboard) or whose
    // name comes from the document (a style's step is named after the document's style).
    QString nomAnnulation(Commande c) const;

    // An entry of menu for the command: the action itself without a title, else an entry of its
    // own under titre (a bar words some commands its own way) that triggers the command and
    // follows its enabled state; a toggle's entry there is checked while the toggle is on (the
    // menu bar's entry says what it will do instead). Returns the entry.
    QAction *entree(QMenu &menu, Commande c, const QString &titre = QString()) const;

    // The shortcut text of a hint: the action's first shortcut in this desktop's names
    // ("Ctrl+B"); empty without one.
    static QString texteRaccourci(const QAction *action);

    // Reads the enabled and checked states and the changing titles again (done in the update
    // pass that follows caret moves, edits and changes of the undo steps; at once when a state
    // the toggles show changes; after every command; and before a menu shows).
    void actualiser();
    // Work done (tests): the times the states were read.
    qint64 actualisations() const { return m_actualisations; }

private:
    struct Definition;
    void definir();
    void executer(Commande c);

    QPointer<Editeur> m_editeur;
    std::vector<Definition> m_definitions;
    qint64 m_actualisations = 0;
    qint64 m_passeLue = -1;  // the manuscript's last update pass the states were read in
};

// b triggers a on each click and shows its enabled state and, for a checkable action, its
// checked state (the editor's state after the command, whatever the click flipped).
void lierAction(QAbstractButton *b, QAction *a);
