/*
 * Keeps one table of the editor's commands and a QAction for each row, so that menus, buttons and
 * shortcuts share one title, one enabled state and one way to run. A trigger goes through
 * executer, which tests the row's condition, runs its function on the editor and then refreshes
 * the actions with actualiser. The same refresh follows the manuscript's update passes and the
 * editor's property signals. Rows are reached by the numeric value of their Commande, so the table
 * built in definir must keep the enum's order. The set is a child of its editor and is obtained
 * through Commandes::de.
 */
#include "app/toolbar/Commandes.h"

#include "app/editor/Editeur.h"
#include "app/editor/StyleParagraphe.h"
#include "app/editor/Tableaux.h"
#include "app/layout/BarreRecherche.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/SortiePDF.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneMarge.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace {

// Looks the French text up in the "Menus" context; with no translation installed, Qt returns the
// French text itself.
QString texte(const char *francais)
{
    return QCoreApplication::translate("Menus", francais);
}

// The name that de() gives the set and searches for; both uses must agree, or a second set would
// be made for the same editor.
constexpr const char *NomObjet = "commandes";

// The text view that has the keyboard in the pages (a column, or a header or footer being edited
// in place), else the editor's active column.
TextView *vueTexteActive(const Editeur &e)
{
    // toGraphicsObject gives null for an item that is not a QGraphicsObject, and the cast gives
    // null for one that is not a text view; both cases fall through to the active column.
    if (QGraphicsScene *scene = e.feuilles())
        if (QGraphicsItem *item = scene->focusItem())
            if (auto *vue = dynamic_cast<TextView *>(item->toGraphicsObject()))
                return vue;
    // Callers test the result for null before they use it.
    return e.zoneActive();
}

// The find bar over the pages of the editor, when they are shown.
BarreRecherche *barreRecherche(const Editeur &e)
{
    PageScrollView *vue = e.defilement();
    // Searched by type through all the view's descendants, on each call, so no pointer to the bar
    // is kept here.
    return vue ? vue->findChild<BarreRecherche *>() : nullptr;
}

// The style commands must stay consecutive in the enum and in the order of
// StyleParagraphe::allCases(), because the style is found by its distance from styleCorps.
StyleParagraphe styleDe(Commande c)
{
    // For styleTitre1, three places after styleCorps, this gives index 3, the same digit as its
    // Ctrl+Alt+3 shortcut.
    return StyleParagraphe::allCases().at(int(c) - int(Commande::styleCorps));
}

} // namespace

// What a command is: its title and shortcuts, the undo name the editor gives it, what it does,
// where it applies, and, for a toggle, the state it shows.
struct Commandes::Definition {
    // Must equal the row's position in the table; the constructor asserts it.
    Commande commande;
    // Also the title that a row with titreVariable falls back to when there is no editor.
    QString titre;
    QList<QKeySequence> raccourcis;
    // Empty for the rows that give no undo name here, such as undo, copy or the panels that only
    // open.
    QString annulation;
    // Called by executer alone, with a live editor and after applicable has agreed.
    std::function<void(Editeur &)> faire;
    // Null: wherever there is an editor.
    std::function<bool(const Editeur &)> applicable = {};
    // Null: no state. A toggle whose title says what it will do shows no check mark.
    std::function<bool(const Editeur &)> etat = {};
    // True makes the bar's action checkable and lets actualiser set its check from etat. A row may
    // have etat and leave this false: its check then appears only in entries that entree makes
    // under their own title.
    bool cochable = false;
    // Null: the title stays.
    std::function<QString(const Editeur &)> titreVariable = {};
    // Null until the constructor creates it; the action belongs to the Commandes object, and the
    // table only points to it.
    QAction *action = nullptr;
};

// Returns the editor's single set of commands, making it on the first call. Later calls find it by
// name among the direct children, so all callers share the same actions.
Commandes &Commandes::de(Editeur &editeur)
{
    if (auto *c = editeur.findChild<Commandes *>(QLatin1String(NomObjet), Qt::FindDirectChildrenOnly))
        return *c;
    // The editor is both the target of the commands and the parent that deletes the set.
    auto *c = new Commandes(&editeur, &editeur);
    c->setObjectName(QLatin1String(NomObjet));
    // The columns' context menu cuts, copies and pastes through these commands.
    editeur.feuilles()->setCommandesEdition([c = QPointer<Commandes>(c)](QMenu &menu) {
        // The scene keeps this callback, so it holds a guarded pointer and adds nothing once the
        // set is gone.
        if (!c)
            return;
        // States are otherwise read at update passes; reading them now makes the menu match the
        // selection at the moment it opens.
        c->actualiser();
        // Passing a title gives the menu entries of its own, which show no shortcut, instead of
        // the shared actions.
        c->entree(menu, Commande::couper, texte("Couper"));
        c->entree(menu, Commande::copier, texte("Copier"));
        c->entree(menu, Commande::coller, texte("Coller"));
    });
    return *c;
}

// Builds the table, then the actions from it, then connects the refreshes, and ends with a first
// refresh. Without an editor the actions still exist with their titles and shortcuts, but they are
// all disabled.
Commandes::Commandes(Editeur *editeur, QObject *parent) : QObject(parent), m_editeur(editeur)
{
    definir();
    for (Definition &d : m_definitions) {
        // Every lookup by command indexes the table directly, so a row added out of the enum's
        // order would make commands run their neighbours. The reference's distance from the start
        // of the table is its index.
        Q_ASSERT(int(d.commande) == int(&d - m_definitions.data()));
        auto *a = new QAction(d.titre, this);
        a->setShortcuts(d.raccourcis);
        // The shortcut reaches the whole window, but Qt only matches it once the action has been
        // added to a widget of that window.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setCheckable(d.cochable);
        // The lambda keeps the command's value rather than a reference to the row, and executer
        // looks the row up again.
        const Commande c = d.commande;
        connect(a, &QAction::triggered, this, [this, c] { executer(c); });
        d.action = a;
    }
    if (editeur) {
        // The states are read in the manuscript's update pass, once however many edits, caret
        // moves and changes of the undo steps (the pass follows these by itself) came since the
        // last one; a property the toggles show that changes (the caret moved into bold text, a
        // setting turned on) is shown at once. What the editor says in the views' turn of a pass
        // (its caret state read again after an undo) is heard in that same turn: these slots
        // come after the editor's.
        Manuscrit *manuscrit = editeur->manuscrit();
        connect(manuscrit, &Manuscrit::passe, this, [this, manuscrit] {
            // Noted before the refresh, so that a state signal raised later in this same pass is
            // known to come after the reading and asks for another pass.
            m_passeLue = manuscrit->passes();
            actualiser();
        });
        connect(editeur, &Editeur::etatActualise, this, [this, manuscrit = QPointer<Manuscrit>(manuscrit)] {
            // During the views' turn of a pass not yet read here, the slot above is still to run
            // and will pick the change up. With m_passeLue at 7 and passes() at 8, nothing is
            // requested; once both are 8, a new signal does request a pass.
            if (!manuscrit || (manuscrit->tourDesVues() && m_passeLue != manuscrit->passes()))
                return;
            manuscrit->prevoirPasse();
        });
        // The braces must deduce a single pointer-to-member type, so a signal with other
        // parameters cannot join this list and needs its own connect.
        for (auto signal : {&Editeur::grasChanged, &Editeur::italiqueChanged, &Editeur::souligneChanged,
                            &Editeur::barreChanged, &Editeur::alignementChanged, &Editeur::listeActiveChanged,
                            &Editeur::dansTableauChanged, &Editeur::zoomChanged, &Editeur::suiviModificationsChanged,
                            &Editeur::panneauCommentairesChanged, &Editeur::nombreRevisionsChanged,
                            &Editeur::objetSelectionneChanged})
            connect(editeur, signal, this, &Commandes::actualiser);
        connect(editeur, &Editeur::regleVisibleChanged, this, &Commandes::actualiser);
        // The in-place header or footer editor takes the keyboard as it opens and gives it back
        // as it closes: the fields apply while it has it. The scene also speaks while the
        // editor is being taken down: heard on the next turn, when this set has gone with it.
        if (QGraphicsScene *scene = editeur->feuilles())
            connect(scene, &QGraphicsScene::focusItemChanged, this, [this] {
                // Tested when the queued call runs, not when the focus moved, since the editor may
                // have gone in between.
                if (Editeur *e = m_editeur)
                    e->manuscrit()->prevoirPasse();
            }, Qt::QueuedConnection);
    }
    // Sets the enabled states, checks and variable titles before anything is shown; no signal has
    // done so yet.
    actualiser();
}

// Defined here because destroying the table needs the full Definition, which the header only
// declares.
Commandes::~Commandes() = default;

// Lists the commands in table order by counting from 0 to imprimer. A new command must therefore
// come before imprimer in the enum, or this bound must move with it.
QList<Commande> Commandes::toutes()
{
    QList<Commande> l;
    for (int i = 0; i <= int(Commande::imprimer); ++i)
        l.append(Commande(i));
    return l;
}

// Null once the editor has been destroyed, or when the set was built without one.
Editeur *Commandes::editeur() const
{
    return m_editeur.data();
}

// The shared action, owned by this set: a change made to it shows wherever the command appears.
QAction *Commandes::action(Commande c) const
{
    return m_definitions.at(size_t(c)).action;
}

// Empty when the row gives no undo name, as for the paragraph styles.
QString Commandes::nomAnnulation(Commande c) const
{
    return m_definitions.at(size_t(c)).annulation;
}

// Shows only the first shortcut, as QAction::shortcut does: zooming in, which has two, reads as
// Ctrl and plus. A null action or one without a shortcut gives an empty string.
QString Commandes::texteRaccourci(const QAction *action)
{
    return action && !action->shortcut().isEmpty() ? action->shortcut().toString(QKeySequence::NativeText) : QString();
}

// Where the actions' triggers arrive. The condition is tested again here because an action's
// enabled state dates from the last refresh and the caret or selection may have moved since; a
// command that no longer applies does nothing.
void Commandes::executer(Commande c)
{
    const Definition &d = m_definitions.at(size_t(c));
    Editeur *e = m_editeur;
    if (e && (!d.applicable || d.applicable(*e)))
        d.faire(*e);
    // What the command changed shows at once, also where no observable property changed (a
    // checkable action flipped by the click is set back to the editor's state).
    actualiser();
}

// Copies the editor's present state into the actions. setChecked emits toggled and changed but not
// triggered, so refreshing a check never runs the command again.
void Commandes::actualiser()
{
    // Counts refreshes, including those that change nothing.
    ++m_actualisations;
    Editeur *e = m_editeur;
    for (const Definition &d : m_definitions) {
        QAction *a = d.action;
        if (!a)
            continue;
        // With no editor everything is disabled, even the rows without a condition.
        a->setEnabled(e && (!d.applicable || d.applicable(*e)));
        // Only checkable rows are set here; the ruler, change tracking and comments panel toggles
        // tell their state through the title below.
        if (d.cochable)
            a->setChecked(e && d.etat && d.etat(*e));
        if (d.titreVariable)
            a->setText(e ? d.titreVariable(*e) : d.titre);
    }
}

// Adds a command to a menu in one of two ways. Without a title, the shared action itself goes in,
// with its shortcut and changing title. With one, the menu gets its own action, which follows the
// shared one and triggers it.
QAction *Commandes::entree(QMenu &menu, Commande c, const QString &titre) const
{
    QAction *source = action(c);
    if (titre.isEmpty()) {
        menu.addAction(source);
        return source;
    }
    // An entry of the menu's own, under the bar's wording; a toggle shows its state as a check.
    const Definition &d = m_definitions.at(size_t(c));
    QAction *a = menu.addAction(titre);
    // Wider than the bar's rule: under a fixed title, a toggle such as the ruler needs a check to
    // show its state, although its shared action is not checkable.
    a->setCheckable(d.cochable || bool(d.etat));
    QPointer<Editeur> e(m_editeur);
    // The check is read from the editor and not from the source, since a source that is not
    // checkable has no state to copy. The state function is copied, so the entry does not refer to
    // the table's row.
    const auto suivre = [a, source, e, etat = d.etat] {
        a->setEnabled(source->isEnabled());
        if (a->isCheckable())
            a->setChecked(e && etat && etat(*e));
    };
    suivre();
    // The entry is the context of these connections, so they end when the menu deletes it.
    connect(source, &QAction::changed, a, suivre);
    if (e) {
        // With the ruler signal below, these cover the three toggles that have a state but no
        // check on their shared action.
        for (auto signal : {&Editeur::suiviModificationsChanged, &Editeur::panneauCommentairesChanged})
            connect(e, signal, a, suivre);
        connect(e, &Editeur::regleVisibleChanged, a, suivre);
    }
    // Qt has already flipped the entry's check when this runs. Triggering the source runs the
    // command, and suivre then restores the check to what the editor says, even if the command had
    // no effect.
    connect(a, &QAction::triggered, source, [source, suivre] {
        source->trigger();
        suivre();
    });
    return a;
}

// Makes a button stand for an action: it mirrors the enabled and checked states, and its click
// triggers the action. The connections end when either object is destroyed.
void lierAction(QAbstractButton *b, QAction *a)
{
    // Must come before the first montrer, which copies the check only to a checkable button.
    b->setCheckable(a->isCheckable());
    const auto montrer = [b, a] {
        b->setEnabled(a->isEnabled());
        if (b->isCheckable())
            b->setChecked(a->isChecked());
    };
    montrer();
    // setChecked on the button emits toggled and not clicked, so mirroring the action cannot
    // trigger it in return.
    QObject::connect(a, &QAction::changed, b, montrer);
    QObject::connect(a, &QAction::toggled, b, montrer);
    // The click has already flipped the button; the command's state decides what it shows.
    QObject::connect(b, &QAbstractButton::clicked, a, [a, montrer] {
        // For bold, the click checks the button, trigger flips the action and runs the command,
        // and actualiser sets the action from the editor. If the text is still not bold, montrer
        // unchecks the button.
        a->trigger();
        montrer();
    });
}

// Fills the table. The helpers below return closures that run long after this method has ended, so
// they capture their arguments by value and receive the editor at each call.
void Commandes::definir()
{
    using C = Commande;
    using E = const Editeur &;
    const auto seq = [](QKeyCombination cle) { return QList<QKeySequence>{QKeySequence(cle)}; };
    // Gives all the bindings the platform has for the key, which may be several, whereas seq gives
    // exactly one.
    const auto standard = [](QKeySequence::StandardKey cle) { return QKeySequence::keyBindings(cle); };
    // Finds the target view when the command runs, so undo, cut or paste go to a header being
    // edited in place if it has the keyboard, and otherwise to the active column. With no view,
    // nothing happens.
    const auto surTexte = [](void (TextView::*f)()) {
        return [f](Editeur &e) {
            if (TextView *t = vueTexteActive(e))
                (t->*f)();
        };
    };
    const auto dansTableau = [](E e) { return e.dansTableau(); };
    const auto objet = [](E e) { return e.objetSelectionne().has_value(); };
    // The header or footer editor that has just opened holds the keyboard before the editor
    // records it as open.
    const auto enMarge = [](E e) {
        return e.margeEnCours() != nullptr || dynamic_cast<ZoneMarge *>(vueTexteActive(e)) != nullptr;
    };
    const auto revisions = [](E e) { return e.nombreRevisions() > 0; };
    // A bare caret has length 0, so cut and copy are disabled until some text is selected.
    const auto selection = [](E e) {
        const TextView *t = vueTexteActive(e);
        return t && t->selectedRange().length > 0;
    };
    const auto operation = [](Tableaux::Operation op) { return [op](Editeur &e) { e.modifierTableau(op); }; };
    const auto aligner = [](TextAlignment a) { return [a](Editeur &e) { e.aligner(a); }; };
    // Natural counts as Left: a paragraph with natural alignment checks the left command and none
    // of the other three.
    const auto alignement = [](TextAlignment a) {
        return [a](E e) {
            const TextAlignment actuel = e.alignement() == TextAlignment::Natural ? TextAlignment::Left : e.alignement();
            return actuel == a;
        };
    };
    const auto interligne = [](double m) { return [m](Editeur &e) { e.changerInterligne(m); }; };
    const auto forme = [](ObjetFlottant::Forme f) { return [f](Editeur &e) { e.insererForme(f); }; };
    const auto tableau = [](int lignes, int colonnes) {
        return [lignes, colonnes](Editeur &e) { e.insererTableau(lignes, colonnes); };
    };
    const auto style = [](Commande c) {
        return [c](Editeur &e) { e.appliquerStyle(styleDe(c).rawValue(), Range(), true); };
    };
    // A panel that opens once the command has returned (a menu that triggered it has closed).
    const auto ensuite = [](void (*f)(VueFeuilles &)) {
        // The function runs on a later turn of the event loop, after executer has finished its
        // refresh. The editor is the timer's context, so the call is dropped if it is destroyed
        // first.
        return [f](Editeur &e) {
            QPointer<Editeur> p(&e);
            QTimer::singleShot(0, &e, [p, f] {
                if (p)
                    f(*p->feuilles());
            });
        };
    };
    // Shared by the title, the undo name and the call to the editor, so the three stay the same
    // text.
    const QString gras = texte("Gras"), italique = texte("Italique"), souligne = texte("Souligné"),
                  barre = texte("Barré");
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    // A row gives command, title, shortcuts, undo name, function, condition, state, checkable and
    // variable title, in that order. Fields left out at the end keep their defaults, and an empty
    // pair of braces skips one in the middle, as the bold row does for its condition. The action
    // is never given here.
    m_definitions = {
        // ---- Édition
        {C::annuler, texte("Annuler"), seq(Qt::CTRL | Qt::Key_Z), {}, surTexte(&TextView::undo),
         [](E e) { return e.manuscrit()->annulation() && e.manuscrit()->annulation()->canUndo(); },
         {}, false,
         [](E e) {
             // The undo manager words the title, so it can name the step to be undone; without a
             // manager the plain title is used and the condition above disables the command.
             const UndoManager *u = e.manuscrit()->annulation();
             return u ? u->undoMenuItemTitle() : texte("Annuler");
         }},
        {C::retablir, texte("Rétablir"), seq(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), {}, surTexte(&TextView::redo),
         [](E e) { return e.manuscrit()->annulation() && e.manuscrit()->annulation()->canRedo(); },
         {}, false,
         [](E e) {
             const UndoManager *u = e.manuscrit()->annulation();
             return u ? u->redoMenuItemTitle() : texte("Rétablir");
         }},
        {C::couper, texte("Couper"), standard(QKeySequence::Cut), {}, surTexte(&TextView::cut), selection},
        {C::copier, texte("Copier"), standard(QKeySequence::Copy), {}, surTexte(&TextView::copy), selection},
        {C::coller, texte("Coller"), standard(QKeySequence::Paste), {}, surTexte(&TextView::paste)},
        {C::toutSelectionner, texte("Tout sélectionner"), standard(QKeySequence::SelectAll), {},
         surTexte(&TextView::selectAll)},
        {C::rechercher, texte("Rechercher…"), seq(Qt::CTRL | Qt::Key_F), {},
         [](Editeur &e) {
             // Looked up again rather than kept from the condition, so the bar used is the one
             // present when the command runs.
             if (BarreRecherche *b = barreRecherche(e))
                 b->ouvrir();
         },
         [](E e) { return barreRecherche(e) != nullptr; }},

        // ---- characters
        {C::gras, gras, seq(Qt::CTRL | Qt::Key_B), gras,
         [gras](Editeur &e) { e.basculerTrait(gras, Editeur::Trait::gras, e.gras()); }, {},
         [](E e) { return e.gras(); }, true},
        {C::italique, italique, seq(Qt::CTRL | Qt::Key_I), italique,
         [italique](Editeur &e) { e.basculerTrait(italique, Editeur::Trait::italique, e.italique()); }, {},
         [](E e) { return e.italique(); }, true},
        {C::souligne, souligne, seq(Qt::CTRL | Qt::Key_U), souligne,
         [souligne](Editeur &e) { e.basculerSouligne(souligne, e.souligne()); }, {},
         [](E e) { return e.souligne(); }, true},
        {C::barre, barre, {}, barre, [barre](Editeur &e) { e.basculerBarre(barre, e.barre()); }, {},
         [](E e) { return e.barre(); }, true},

        // ---- styles: Ctrl+Alt and the position, counted from 0
        {C::styleCorps, styleDe(C::styleCorps).nom(), seq(ctrlAlt | Qt::Key_0), {}, style(C::styleCorps)},
        {C::styleTitre, styleDe(C::styleTitre).nom(), seq(ctrlAlt | Qt::Key_1), {}, style(C::styleTitre)},
        {C::styleSousTitre, styleDe(C::styleSousTitre).nom(), seq(ctrlAlt | Qt::Key_2), {}, style(C::styleSousTitre)},
        {C::styleTitre1, styleDe(C::styleTitre1).nom(), seq(ctrlAlt | Qt::Key_3), {}, style(C::styleTitre1)},
        {C::styleTitre2, styleDe(C::styleTitre2).nom(), seq(ctrlAlt | Qt::Key_4), {}, style(C::styleTitre2)},
        {C::styleTitre3, styleDe(C::styleTitre3).nom(), seq(ctrlAlt | Qt::Key_5), {}, style(C::styleTitre3)},
        {C::styleCitation, styleDe(C::styleCitation).nom(), seq(ctrlAlt | Qt::Key_6), {}, style(C::styleCitation)},

        // ---- paragraphs
        {C::augmenterRetrait, texte("Augmenter le retrait"), seq(Qt::CTRL | Qt::Key_BracketRight),
         texte("Augmenter le retrait"), [](Editeur &e) { e.changerRetrait(+1); }},
        {C::diminuerRetrait, texte("Diminuer le retrait"), seq(Qt::CTRL | Qt::Key_BracketLeft),
         texte("Diminuer le retrait"), [](Editeur &e) { e.changerRetrait(-1); }},
        {C::listePuces, texte("Liste à puces"), seq(Qt::CTRL | Qt::SHIFT | Qt::Key_L), texte("Liste à puces"),
         [](Editeur &e) { e.basculerListe(false); }, {}, [](E e) { return e.listeActive() == false; }, true},
        {C::listeNumeros, texte("Liste numérotée"), seq(ctrlAlt | Qt::Key_N), texte("Liste numérotée"),
         [](Editeur &e) { e.basculerListe(true); }, {}, [](E e) { return e.listeActive() == true; }, true},
        {C::alignerGauche, texte("Aligner à gauche"), {}, texte("Alignement"), aligner(TextAlignment::Left), {},
         alignement(TextAlignment::Left), true},
        {C::centrer, texte("Centrer"), {}, texte("Alignement"), aligner(TextAlignment::Center), {},
         alignement(TextAlignment::Center), true},
        {C::alignerDroite, texte("Aligner à droite"), {}, texte("Alignement"), aligner(TextAlignment::Right), {},
         alignement(TextAlignment::Right), true},
        {C::justifier, texte("Justifier"), {}, texte("Alignement"), aligner(TextAlignment::Justified), {},
         alignement(TextAlignment::Justified), true},
        {C::interligne1, QStringLiteral("1"), {}, texte("Interligne"), interligne(1.0)},
        {C::interligne115, texte("1,15"), {}, texte("Interligne"), interligne(1.15)},
        {C::interligne15, texte("1,5"), {}, texte("Interligne"), interligne(1.5)},
        {C::interligne2, QStringLiteral("2"), {}, texte("Interligne"), interligne(2.0)},

        // ---- insertions and sheets
        {C::sautDePage, texte("Saut de page"), seq(Qt::CTRL | Qt::Key_Return), texte("Saut de page"),
         [](Editeur &e) { e.insererSautDePage(); }},
        {C::sautDeColonne, texte("Saut de colonne"), {}, texte("Saut de colonne"),
         [](Editeur &e) { e.insererSautDeColonne(); }, [](E e) { return e.manuscrit()->colonnes() >= 2; }},
        {C::noteDeBasDePage, texte("Note de bas de page…"), seq(ctrlAlt | Qt::Key_F), {},
         [](Editeur &e) {
             // Starts a note only if none is in progress, so pressing the shortcut again does not
             // replace the current one.
             if (!e.noteEnCours())
                 e.setNoteEnCours(QString());
         }},
        {C::tableDesMatieres, texte("Table des matières"), {}, texte("Table des matières"),
         [](Editeur &e) { e.insererTableDesMatieres(); }},
        {C::modifierNotes, texte("Modifier les notes…"), {}, {}, [](Editeur &e) { e.setEditionNotes(true); }},
        {C::styles, texte("Styles…"), {}, {}, [](Editeur &e) { e.setEditionStyles(true); }},
        {C::blocs, texte("Blocs…"), {}, {}, [](Editeur &e) { e.setEditionBlocs(true); }},
        {C::champNumeroPage, texte("Numéro de page"), {}, {}, [](Editeur &e) { e.insererChamp(false); }, enMarge},
        {C::champNombrePages, texte("Nombre de pages"), {}, {}, [](Editeur &e) { e.insererChamp(true); }, enMarge},
        {C::dateDuJour, texte("Date du jour"), {}, texte("Date du jour"), [](Editeur &e) { e.insererDate(); }},
        {C::entetePied, texte("En-tête et pied de page…"), {}, {}, [](Editeur &e) { e.setEditionEntetePied(true); }},
        {C::paragraphe, texte("Paragraphe…"), seq(ctrlAlt | Qt::Key_T), {},
         [](Editeur &e) { e.setEditionParagraphe(true); }},
        {C::miseEnPage, texte("Mise en page…"), seq(Qt::CTRL | Qt::SHIFT | Qt::Key_P), {},
         [](Editeur &e) { e.setEditionMiseEnPage(true); }},
        {C::lien, texte("Lien…"), seq(Qt::CTRL | Qt::Key_K), {}, [](Editeur &e) { e.setEditionLien(true); }},
        {C::zoneDeTexte, texte("Zone de texte"), {}, texte("Zone de texte"), [](Editeur &e) { e.insererZoneDeTexte(); }},
        {C::formeRectangle, texte("Rectangle"), {}, texte("Forme"), forme(ObjetFlottant::Forme::rectangle)},
        {C::formeRectangleArrondi, texte("Rectangle arrondi"), {}, texte("Forme"),
         forme(ObjetFlottant::Forme::rectangleArrondi)},
        {C::formeEllipse, texte("Ellipse"), {}, texte("Forme"), forme(ObjetFlottant::Forme::ellipse)},
        {C::formeLigne, texte("Ligne"), {}, texte("Forme"), forme(ObjetFlottant::Forme::ligne)},
        {C::formeFleche, texte("Flèche"), {}, texte("Forme"), forme(ObjetFlottant::Forme::fleche)},
        {C::tableau2x2, QStringLiteral("2 × 2"), {}, texte("Tableau"), tableau(2, 2)},
        {C::tableau3x3, QStringLiteral("3 × 3"), {}, texte("Tableau"), tableau(3, 3)},
        {C::tableau4x3, texte("4 lignes × 3 colonnes"), {}, texte("Tableau"), tableau(4, 3)},
        {C::tableau5x4, texte("5 lignes × 4 colonnes"), {}, texte("Tableau"), tableau(5, 4)},

        // ---- the table at the caret
        {C::ligneDessus, texte("Ajouter une ligne au-dessus"), {}, Tableaux::nomAction(Tableaux::Operation::ligneDessus), operation(Tableaux::Operation::ligneDessus),
         dansTableau},
        {C::ligneDessous, texte("Ajouter une ligne en dessous"), {}, Tableaux::nomAction(Tableaux::Operation::ligneDessous), operation(Tableaux::Operation::ligneDessous),
         dansTableau},
        {C::colonneGauche, texte("Ajouter une colonne à gauche"), {}, Tableaux::nomAction(Tableaux::Operation::colonneGauche), operation(Tableaux::Operation::colonneGauche),
         dansTableau},
        {C::colonneDroite, texte("Ajouter une colonne à droite"), {}, Tableaux::nomAction(Tableaux::Operation::colonneDroite), operation(Tableaux::Operation::colonneDroite),
         dansTableau},
        {C::supprimerLigne, texte("Supprimer la ligne"), {}, Tableaux::nomAction(Tableaux::Operation::supprimerLigne), operation(Tableaux::Operation::supprimerLigne),
         dansTableau},
        {C::supprimerColonne, texte("Supprimer la colonne"), {}, Tableaux::nomAction(Tableaux::Operation::supprimerColonne), operation(Tableaux::Operation::supprimerColonne),
         dansTableau},
        {C::supprimerTableau, texte("Supprimer le tableau"), {}, texte("Supprimer le tableau"),
         [](Editeur &e) { e.supprimerTableau(); }, dansTableau},
        {C::fusionnerCases, texte("Fusionner les cases sélectionnées"), {}, texte("Fusionner les cases"),
         [](Editeur &e) { e.fusionnerCases(); }, dansTableau},
        {C::scinderCase, texte("Scinder la case"), {}, texte("Scinder la case"), [](Editeur &e) { e.scinderCase(); },
         dansTableau},

        // ---- the selected floating object
        {C::premierPlan, texte("Mettre au premier plan"), {}, texte("Ordre"), [](Editeur &e) { e.changerOrdre(true); },
         objet},
        {C::arrierePlan, texte("Mettre à l'arrière-plan"), {}, texte("Ordre"), [](Editeur &e) { e.changerOrdre(false); },
         objet},
        {C::supprimerObjet, texte("Supprimer l'objet"), {}, texte("Supprimer l'objet"),
         [](Editeur &e) { e.supprimerObjet(); }, objet},

        // ---- presentation
        {C::regle, texte("Masquer la règle"), seq(Qt::CTRL | Qt::Key_R), {},
         [](Editeur &e) { e.setRegleVisible(!e.regleVisible()); }, {}, [](E e) { return e.regleVisible(); }, false,
         [](E e) { return e.regleVisible() ? texte("Masquer la règle") : texte("Afficher la règle"); }},
        // Ctrl++ and Ctrl+= (the same key without Shift), the keypad's + and − too.
        {C::agrandir, texte("Agrandir"),
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, {},
         [](Editeur &e) { e.changerZoom(e.zoom() * PasZoom); }, [](E e) { return e.zoom() < Editeur::ZoomMax - 1e-9; }},
        {C::reduire, texte("Réduire"), seq(Qt::CTRL | Qt::Key_Minus), {},
         [](Editeur &e) { e.changerZoom(e.zoom() / PasZoom); }, [](E e) { return e.zoom() > Editeur::ZoomMin + 1e-9; }},
        {C::tailleReelle, texte("Taille réelle"), seq(Qt::CTRL | Qt::Key_0), {}, [](Editeur &e) { e.changerZoom(1.0); }},
        {C::ajusterLargeur, texte("Ajuster à la largeur"), {}, {},
         [](Editeur &e) { e.ajusterZoomLargeur(); }, [](E e) { return e.defilement() != nullptr; }},

        // ---- review
        {C::suiviModifications, texte("Suivre les modifications"), seq(ctrlAlt | Qt::Key_R), {},
         [](Editeur &e) { e.setSuiviModifications(!e.suiviModifications()); }, {},
         [](E e) { return e.suiviModifications(); }, false,
         [](E e) {
             // Names what the next trigger will do, not the present state: while tracking is on,
             // the title offers to stop it.
             return e.suiviModifications() ? texte("Arrêter le suivi des modifications")
                                           : texte("Suivre les modifications");
         }},
        {C::accepterIci, texte("Accepter la modification ici"), {}, texte("Accepter les modifications"),
         [](Editeur &e) { e.accepterOuRefuserAuCurseur(true); }, revisions},
        {C::refuserIci, texte("Refuser la modification ici"), {}, texte("Refuser les modifications"),
         [](Editeur &e) { e.accepterOuRefuserAuCurseur(false); }, revisions},
        {C::modificationSuivante, texte("Modification suivante"), seq(ctrlAlt | Qt::Key_Apostrophe), {},
         [](Editeur &e) { e.modificationSuivante(); }, revisions},
        {C::toutAccepter, texte("Tout accepter"), {}, texte("Accepter les modifications"),
         [](Editeur &e) { e.accepterOuRefuserModifications(true, Range(), true); }, revisions},
        {C::toutRefuser, texte("Tout refuser"), {}, texte("Refuser les modifications"),
         [](Editeur &e) { e.accepterOuRefuserModifications(false, Range(), true); }, revisions},
        {C::nouveauCommentaire, texte("Nouveau commentaire…"), seq(ctrlAlt | Qt::Key_M), {},
         [](Editeur &e) { e.setNouveauCommentaire(true); }},
        {C::panneauCommentaires, texte("Afficher les commentaires"), {}, {},
         [](Editeur &e) { e.setPanneauCommentaires(!e.panneauCommentaires()); }, {},
         [](E e) { return e.panneauCommentaires(); }, false,
         [](E e) { return e.panneauCommentaires() ? texte("Masquer les commentaires") : texte("Afficher les commentaires"); }},

        // ---- output
        {C::exporterPDF, texte("Exporter en PDF…"), seq(Qt::CTRL | Qt::SHIFT | Qt::Key_E), {},
         ensuite(&SortiePDF::exporterPDF)},
        {C::imprimer, texte("Imprimer…"), seq(Qt::CTRL | Qt::Key_P), {}, ensuite(&SortiePDF::imprimer)},
    };
}
