// The menus of a document window, walked entry by entry: each is enabled where it applies (the
// Tableau submenu in a table, the fields in a header being edited, the review entries with
// tracked changes, copying with a selection…) and acts on the window's editor; the menus follow
// the caret. Every shortcut of the window has one owner, in both layouts; the keyboard reaches
// the menus (Alt, F10, mnemonics), Ctrl+F opens the find bar, zoom answers Ctrl+=, Ctrl++ and
// the keypad; the bars' hints name the shortcuts in this desktop's words.
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/Menus.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/editor/Tableaux.h"
#include "app/home/FenetreAccueil.h"
#include "app/layout/BarreRecherche.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "app/toolbar/Barre.h"
#include "app/toolbar/ChoixImage.h"
#include "app/toolbar/Commandes.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/Revision.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitButton.h"
#include "kit/BramwelUI/KitColor.h"

#include "DocumentLu.h"
#include "platform/ui/UserDefaults.h"
#include "platform/ui/DocumentController.h"
#include "Saisie.h"
#include "app/shell/DelegueDocuments.h"
#include "common/Fenetres.h"
#include "app/layout/Listes.h"
#include "tools/edition-aleatoire/DocumentsNumerotes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using fenetres::attendre;

// A document window shown and active, its text at hand.
struct FenetreMenus : ::testing::Test {
    // Declared before the window that is built on it: members go in reverse order, so even without
    // TearDown the window would be destroyed before its document.
    std::unique_ptr<DocumentTexteFichier> d;
    std::unique_ptr<VueDocument> f;
    // Borrowed from the window, so it is good from montrer() until the window is reset, and is
    // fetched again for the next window.
    Editeur *e = nullptr;
    // Read when the fixture is built, before the test's body can change the layout, so that
    // TearDown can put the same one back for the tests that follow.
    DispositionInterface dispositionAvant = Reglages::partages().disposition();

    void ouvrir(const QString &texte) { montrer(documentLu(texte)); }
    // Being a void function with ASSERTs, it stops itself on a failure but not its caller: a test
    // that cannot go on without the window checks HasFatalFailure() afterwards.
    void montrer(std::unique_ptr<DocumentTexteFichier> document)
    {
        // Replaces the document held before, so a test that opens a second one first resets the
        // window and then the document; otherwise the old window would be left on a destroyed
        // document.
        d = std::move(document);
        f = std::make_unique<VueDocument>(*d);
        e = f->editeur();
        f->show();
        f->activateWindow();
        // Shortcuts and focus work in the active window, so the keys the tests send would go
        // astray if sent earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        // The tests read positions, focus and state from the pages, so they start once the first
        // layout is done.
        ASSERT_TRUE(attendre([&] { return f->pages()->miseEnPlaceFaite(); }));
    }
    void TearDown() override
    {
        // Done while the window and its document still exist, before the two resets below.
        fenetres::fermerBoites();
        f.reset();
        d.reset();
        // The layout is a shared setting of the process, not of this window, so it would otherwise
        // leak into the next test.
        Reglages::partages().setDisposition(dispositionAvant);
    }
    TextStorage &texte() { return e->manuscrit()->texte(); }
    UndoManager *annulation() { return d->undoManager(); }
    void selectionner(Range r)
    {
        // The selection is set directly on the text zone, so the editor is told to refresh its
        // state at once; the commands' enabled state can then be checked without waiting.
        e->zoneActive()->setSelectedRange(r);
        e->actualiserEtat();
    }
    // Where the keys go: the pages, the caret in the text.
    QWidget *clavier()
    {
        // The text zone takes the focus last, after the view, so the caret is where typing goes.
        // The viewport is returned because it is the widget the tests send their key events to.
        PageScrollView *vue = f->pages()->defilement();
        vue->setFocus();
        e->zoneActive()->setFocus();
        return vue->viewport();
    }
    // The path is made of titles without their mnemonic mark. It may stop at a submenu, whose
    // action then gives the menu through menu(), as the tests do with "Format" and "Tableau".
    QAction *entree(const QStringList &chemin) { return Menus::action(f.get(), chemin); }
};

// Every action of a menu and of its submenus, with its path of titles.
void parcourir(QMenu *menu, const QStringList &chemin, std::vector<std::pair<QStringList, QAction *>> &sortie)
{
    // Goes depth first and puts out the leaves alone: a submenu adds its title to the path of its
    // entries but is not an entry itself. Separators and untitled actions are passed over.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        QString titre = a->text();
        // The mnemonic mark goes, so that the path can be given back to entree(): a title written
        // "&Fichier" becomes "Fichier".
        titre.remove(QLatin1Char('&'));
        if (a->menu())
            parcourir(a->menu(), chemin + QStringList{titre}, sortie);
        else
            sortie.push_back({chemin + QStringList{titre}, a});
    }
}

// Every owner of a key sequence in the window: actions of its widgets and menus, shortcuts,
// buttons.
std::map<QString, std::set<const QObject *>> proprietaires(QWidget *fenetre)
{
    // Keyed by the portable text of the sequence, so the same keys set in two places meet under
    // one entry. The values are sets of pointers: one owner reached by several ways counts once.
    std::map<QString, std::set<const QObject *>> r;
    // The same action may sit in a menu and on a widget; gathering the actions in a set first
    // keeps it a single owner.
    std::set<QAction *> actions;
    // A std::function rather than a plain lambda, because it calls itself by name to go down into
    // the submenus.
    std::function<void(QMenu *)> menu = [&](QMenu *m) {
        for (QAction *a : m->actions()) {
            actions.insert(a);
            if (a->menu())
                menu(a->menu());
        }
    };
    QList<QWidget *> widgets = fenetre->findChildren<QWidget *>();
    // findChildren() leaves out the widget it is called on, and the window may carry actions of
    // its own.
    widgets.prepend(fenetre);
    for (QWidget *w : widgets) {
        for (QAction *a : w->actions()) {
            actions.insert(a);
            if (a->menu())
                menu(a->menu());
        }
        // A button's own shortcut is separate from that of any action, so a button that repeats
        // the keys of a command shows up as a second owner.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->shortcut().isEmpty())
            r[b->shortcut().toString()].insert(b);
    }
    // Disabled actions count as well, so two entries that are never enabled together still may not
    // share keys. An action with several shortcuts is entered under each of them.
    for (QAction *a : actions)
        if (a->isEnabled() || true)
            for (const QKeySequence &k : a->shortcuts())
                r[k.toString()].insert(a);
    for (QShortcut *s : fenetre->findChildren<QShortcut *>())
        for (const QKeySequence &k : s->keys())
            r[k.toString()].insert(s);
    return r;
}

} // namespace

TEST_F(FenetreMenus, AltAndF10TakeTheKeyboardToTheMenusWhoseTitlesHaveMnemonics)
{
    VelmoraApp::initialiser();
    ouvrir(QStringLiteral("Texte\n"));
    QMenuBar *barre = f->menuBar();
    // Each title of the bar has its own mnemonic letter.
    std::set<QChar> lettres;
    for (QAction *a : barre->actions()) {
        // The letter after the mark is the mnemonic, so the mark must exist and must not be the
        // last character. insert() gives false for a letter already taken; lowering the case makes
        // "F" and "f" the same key.
        const qsizetype i = a->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(i, 0) << a->text().toStdString();
        ASSERT_LT(i + 1, a->text().size());
        EXPECT_TRUE(lettres.insert(a->text().at(i + 1).toLower()).second) << a->text().toStdString();
    }

    // F10 opens the first menu; Escape closes it.
    QTest::keyClick(clavier(), Qt::Key_F10);
    ASSERT_TRUE(attendre([&] { return barre->activeAction() && barre->activeAction()->menu()->isVisible(); }));
    EXPECT_EQ(barre->activeAction(), barre->actions().constFirst());
    // Two steps: the popup is closed, then Escape takes the bar out of its keyboard mode. The wait
    // below makes sure that the next keys do not land in a popup still open.
    barre->activeAction()->menu()->close();
    QTest::keyClick(barre, Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return QApplication::activePopupWidget() == nullptr; }));

    // Alt alone takes the keyboard to the bar; Alt+F opens "Fichier".
    QWidget *w = clavier();
    // Press and release are sent apart with no other key between them, which is what tells Alt
    // alone from Alt used with a letter.
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt);
    EXPECT_TRUE(attendre([&] { return barre->activeAction() != nullptr; }));
    // Leaves the bar again, so that Alt+F is tried from the page and not from a bar that already
    // has the keyboard.
    QTest::keyClick(barre, Qt::Key_Escape);
    QTest::keyClick(clavier(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(attendre([&] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), entree({QStringLiteral("Fichier")})->menu());
    QApplication::activePopupWidget()->close();
}

TEST_F(FenetreMenus, EscapeInAMenuOpenedFromTheKeyboardGivesTheKeysBackToThePage)
{
    // Alt+O opens "Format"; Escape closes it, and what is typed next goes into the text, not to
    // the bar (where it would be lost until a click or Tab). A submenu's Escape closes only it.
    VelmoraApp::initialiser();
    ouvrir(QStringLiteral("Texte\n"));
    QMenuBar *barre = f->menuBar();
    QMenu *format = entree({QStringLiteral("Format")})->menu();
    for (bool sousMenu : {false, true}) {
        SCOPED_TRACE(sousMenu ? "after a submenu" : "the menu alone");
        // The window is active (as the window system makes it again once a popup is gone).
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        // The caret at the very start, so that the letters typed at the end of the pass can be
        // looked for at the head of the text.
        selectionner(Range(0, 0));
        QTest::keyClick(clavier(), Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(attendre([&] { return QApplication::activePopupWidget() == format; }));
        if (sousMenu) {
            QAction *style = entree({QStringLiteral("Format"), QStringLiteral("Style")});
            ASSERT_NE(style, nullptr);
            // Lights the entry without opening it; the Right key then opens its submenu as it
            // would for a person.
            format->setActiveAction(style);
            QTest::keyClick(format, Qt::Key_Right);
            ASSERT_TRUE(attendre([&] { return QApplication::activePopupWidget() == style->menu(); }));
            QTest::keyClick(style->menu(), Qt::Key_Escape);
            ASSERT_TRUE(attendre([&] { return QApplication::activePopupWidget() == format; }));
            // Lets whatever the submenu's closing has queued run before the parent menu is looked
            // at; a parent closed a moment later would otherwise go unseen.
            QCoreApplication::processEvents();
            EXPECT_TRUE(format->isVisible()) << "Escape in a submenu closes only the submenu";
        }
        QTest::keyClick(format, Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return QApplication::activePopupWidget() == nullptr; }));
        // Several rounds, since handling one event may post another: the focus may be given back a
        // turn or two after the popup has gone.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(barre->activeAction(), nullptr) << "the bar's title stays lit";
        // Where the window sends the keys (once it is active again, as the window system
        // makes it when the popup is gone).
        QWidget *clavierApres = f->focusWidget();
        ASSERT_NE(clavierApres, nullptr);
        EXPECT_NE(clavierApres, barre) << "the bar kept the keyboard";
        QTest::keyClicks(clavierApres, QStringLiteral("xy"));
        EXPECT_TRUE(texte().string().startsWith(QStringLiteral("xy"))) << texte().string().toStdString();
        // Takes the two letters out again by selecting them and deleting the selection, so the
        // second pass starts from the same text; the ASSERT stops the test if it would not.
        e->zoneActive()->setSelectedRange(Range(0, 2));
        e->zoneActive()->deleteBackward();
        ASSERT_EQ(texte().string(), QStringLiteral("Texte\n"));
    }
}

TEST_F(FenetreMenus, EveryEntryIsEnabledWhereItAppliesAndActsOnTheWindowsEditor)
{
    // The first paragraph takes positions 0 to 14 with its line end, the second 15 to 31, for a
    // length of 32. The fixed positions used below are counted on this text.
    ouvrir(QStringLiteral("Un deux trois.\nQuatre cinq six.\n"));
    Commandes &c = Commandes::de(*e);
    using C = Commande;

    // What each case leaves to look at afterwards.
    double avant = 0;
    // The size of the table as dansUnTableau last read it, just before the entry is triggered; the
    // checks expect one row or column more or fewer than this.
    int lignes = 0, colonnes = 0;
    const auto paragraphe = [&] { return e->lireReglagesParagraphe(); };
    // The caret in the second paragraph, nothing selected.
    const auto auCurseur = [&] { selectionner(Range(17, 0)); };
    // A 2 × 2 table at the end of the text, the caret in its first cell.
    const auto dansUnTableau = [&] {
        if (!e->dansTableau()) {
            selectionner(Range(texte().length() - 1, 0));
            e->insererTableau(2, 2);
        }
        // Just past the second paragraph: in the text as opened "six." and its line end start at
        // 27, which gives 32, the first position of the table. Searching for the words keeps this
        // right after earlier cases have lengthened or shortened the text before it.
        const int debut = int(texte().string().indexOf(QStringLiteral("six.\n"))) + 5;
        selectionner(Range(debut, 0));
        // The size is read back from the text, not taken to be 2 × 2, since the cases run one
        // after another on the same document and may have added or removed rows and columns.
        const auto lu = Tableaux::lire(texte(), debut);
        ASSERT_TRUE(lu.has_value());
        lignes = lu->lignes;
        colonnes = 0;
        // The count of columns is the furthest right edge of a cell: one that starts at column 1
        // with a width of 1 gives 2, and so does one at column 0 with a width of 2.
        for (const Tableaux::Case &k : lu->cases)
            colonnes = std::max(colonnes, k.colonne + k.largeur);
    };
    // Reads the table afresh at the position dansUnTableau uses, and gives nothing when no table
    // is there any more, which is how its deletion is recognised.
    const auto tableauLu = [&]() -> std::optional<Tableaux::Lu> {
        return Tableaux::lire(texte(), int(texte().string().indexOf(QStringLiteral("six.\n"))) + 5);
    };
    // The same count as in dansUnTableau, taken after the entry has acted; 0 when there is no
    // table.
    const auto nombreColonnes = [&] {
        int n = 0;
        if (const auto lu = tableauLu())
            for (const Tableaux::Case &k : lu->cases)
                n = std::max(n, k.colonne + k.largeur);
        return n;
    };
    // Outside any table.
    const auto horsTableau = [&] { selectionner(Range(0, 0)); };
    // A tracked insertion (a word of its own each time) before the caret.
    QString insere;
    const auto avecModification = [&] {
        // Tracking is on for this one insertion and off right after, so that the edits of the
        // following cases do not become tracked changes too.
        e->setSuiviModifications(true);
        selectionner(Range(3, 0));
        // The length of the text makes the word differ from those that earlier accepted insertions
        // left behind: with 32 characters it is "ajout32 ". A refusal can then be judged by the
        // absence of this very word.
        insere = QStringLiteral("ajout%1 ").arg(texte().length());
        e->zoneActive()->insertText(insere);
        e->setSuiviModifications(false);
        QCoreApplication::processEvents();   // the editor counts the changes
        // The insertion starts at 3 and is longer than two characters, so 5 lies inside it: the
        // entries that act on the change at the caret find it there.
        selectionner(Range(5, 0));
    };
    // Settles the changes earlier cases have left, so that the review entries have nothing to act
    // on.
    const auto sansModification = [&] {
        if (e->nombreRevisions() > 0)
            e->accepterOuRefuserModifications(true, Range(), true);
        QCoreApplication::processEvents();
    };
    // Tells whether any character still carries the attribute. Accepting keeps the word and takes
    // its mark away, while refusing takes the word itself away, so the two are checked
    // differently.
    const auto marque = [&](const QString &cle) {
        for (int i = 0; i < texte().length(); ++i)
            if (texte().attributes(i).contains(cle))
                return true;
        return false;
    };
    // Turns a yes-or-no getter of the editor into a check to run later. The getter is captured by
    // value because the parameter is gone by then.
    const auto feuille = [&](bool (Editeur::*lire)() const) { return [this, lire] { return (e->*lire)(); }; };
    // Besides the getter, looks at the font of the character at 4, which lies inside the selection
    // made by selectionMot (3 to 6).
    const auto trait = [&](bool (Editeur::*lire)() const) {
        return [this, lire] { return (e->*lire)() && texte().attributes(4).value(Attr::Font).isValid(); };
    };
    const auto style = [&](const char *id) {
        return [this, id] { return e->styleId() == std::optional<QString>(QString::fromLatin1(id)); };
    };
    // The expected value is captured by value, as the parameter does not outlive this call,
    // whereas paragraphe is a local of the test and may be captured by reference. Doubles are
    // compared with a small tolerance.
    const auto interligne = [&](double m) { return [&, m] { return std::abs(paragraphe().interligne - m) < 1e-6; }; };
    const auto zoom = [&](double z) { return [this, z] { return std::abs(e->zoom() - z) < 1e-6; }; };
    // Four characters from position 3: "deux" in the text as opened. Cases are not undone, so once
    // that word has been cut the same range holds " tro"; copying is therefore also accepted on a
    // length of 4.
    const auto selectionMot = [&] { selectionner(Range(3, 4)); };
    const auto rienDeSelectionne = [&] { selectionner(Range(3, 0)); };
    // A panel that opens: it shows, then goes.
    const auto panneau = [&](const char *classe) {
        // The class is looked for by name among the visible top-level windows, subclasses
        // included. The panel is closed here, within the check, so that it is not left over the
        // next case; the result is false if it did not show in time.
        return [classe] {
            QWidget *p = nullptr;
            const bool vu = attendre([&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->inherits(classe))
                        p = w;
                return p != nullptr;
            });
            if (p)
                p->close();
            return vu;
        };
    };

    struct Cas {
        std::function<void()> preparer;   // brings the caret where the entry applies
        std::function<bool()> agit;       // what the entry did
        std::function<void()> ailleurs;   // where it does not apply (null: it applies everywhere)
    };
    // The cases run in the order of the menus, not of this list, and share one document, so each
    // prepares what it needs. Undo and redo are made inapplicable by emptying the undo stack;
    // zooming in and out, by starting from the limit: 1.0 goes to 1.2 where there is room, while
    // at ZoomMax the entry is disabled.
    std::map<Commande, Cas> cas{
        // Édition
        {C::annuler, {[&] { auCurseur(); e->insererSautDePage(); }, [&] { return !texte().string().contains(QChar(0x0C)); },
                      [&] { annulation()->removeAllActions(); }}},
        {C::retablir, {[&] { auCurseur(); e->insererSautDePage(); annulation()->undo(); },
                       [&] { return texte().string().contains(QChar(0x0C)); },
                       [&] { annulation()->removeAllActions(); }}},
        {C::couper, {selectionMot, [&] { return !texte().string().startsWith(QStringLiteral("Un deux")); }, rienDeSelectionne}},
        {C::copier, {selectionMot, [&] { return QApplication::clipboard()->text().contains(QStringLiteral("trois")) ||
                                                QApplication::clipboard()->text().size() == 4; },
                     rienDeSelectionne}},
        {C::coller, {[&] { QApplication::clipboard()->setText(QStringLiteral("collé")); auCurseur(); },
                     [&] { return texte().string().contains(QStringLiteral("collé")); }}},
        {C::toutSelectionner, {auCurseur, [&] { return e->zoneActive()->selectedRange().length >= texte().length() - 1; }}},
        {C::rechercher, {auCurseur, [&] { return f->pages()->barreRecherche()->estOuverte(); }}},
        // Format
        {C::gras, {selectionMot, trait(&Editeur::gras)}},
        {C::italique, {selectionMot, trait(&Editeur::italique)}},
        {C::souligne, {selectionMot, trait(&Editeur::souligne)}},
        {C::styleCorps, {auCurseur, style("Normal")}},
        {C::styleTitre, {auCurseur, style("Title")}},
        {C::styleSousTitre, {auCurseur, style("Subtitle")}},
        {C::styleTitre1, {auCurseur, style("Heading1")}},
        {C::styleTitre2, {auCurseur, style("Heading2")}},
        {C::styleTitre3, {auCurseur, style("Heading3")}},
        {C::styleCitation, {auCurseur, style("Quote")}},
        {C::augmenterRetrait, {[&] { auCurseur(); avant = paragraphe().gauche; }, [&] { return paragraphe().gauche > avant; }}},
        {C::diminuerRetrait, {[&] { auCurseur(); e->changerRetrait(+1); avant = paragraphe().gauche; },
                              [&] { return paragraphe().gauche < avant; }}},
        {C::listePuces, {auCurseur, [&] { return e->listeActive() == false && c.action(C::listePuces)->isChecked(); }}},
        {C::listeNumeros, {auCurseur, [&] { return e->listeActive() == true && c.action(C::listeNumeros)->isChecked(); }}},
        {C::sautDePage, {auCurseur, [&] { return texte().string().contains(QChar(0x0C)); }}},
        {C::noteDeBasDePage, {auCurseur, [&] { return e->noteEnCours() == std::optional<QString>(QString()); }}},
        {C::tableDesMatieres, {[&] { selectionner(Range(0, 0)); },
                               [&] { return texte().string().startsWith(QStringLiteral("Table des matières")); }}},
        {C::modifierNotes, {auCurseur, feuille(&Editeur::editionNotes)}},
        {C::styles, {auCurseur, feuille(&Editeur::editionStyles)}},
        {C::blocs, {auCurseur, feuille(&Editeur::editionBlocs)}},
        {C::champNumeroPage, {[&] { e->editerMarge(0, true); }, [&] { return e->lirePied() != Editeur::Pied::aucun; },
                              [&] { e->fermerMarge(); }}},
        {C::champNombrePages, {[&] { e->editerMarge(0, true); }, [&] { return e->lirePied() != Editeur::Pied::aucun; },
                               [&] { e->fermerMarge(); }}},
        {C::dateDuJour, {[&] { auCurseur(); avant = texte().length(); }, [&] { return texte().length() > avant; }}},
        {C::entetePied, {auCurseur, feuille(&Editeur::editionEntetePied)}},
        {C::paragraphe, {auCurseur, feuille(&Editeur::editionParagraphe)}},
        {C::miseEnPage, {auCurseur, feuille(&Editeur::editionMiseEnPage)}},
        {C::regle, {[&] { avant = e->regleVisible(); }, [&] { return e->regleVisible() != bool(avant); }}},
        {C::ligneDessus, {dansUnTableau, [&] { const auto lu = tableauLu(); return lu && lu->lignes == lignes + 1; }, horsTableau}},
        {C::ligneDessous, {dansUnTableau, [&] { const auto lu = tableauLu(); return lu && lu->lignes == lignes + 1; }, horsTableau}},
        {C::colonneGauche, {dansUnTableau, [&] { return nombreColonnes() == colonnes + 1; }, horsTableau}},
        {C::colonneDroite, {dansUnTableau, [&] { return nombreColonnes() == colonnes + 1; }, horsTableau}},
        {C::supprimerLigne, {dansUnTableau, [&] { const auto lu = tableauLu(); return lu && lu->lignes == lignes - 1; }, horsTableau}},
        {C::supprimerColonne, {dansUnTableau, [&] { return nombreColonnes() == colonnes - 1; }, horsTableau}},
        {C::supprimerTableau, {dansUnTableau, [&] { return !tableauLu().has_value(); }, horsTableau}},
        {C::interligne1, {auCurseur, interligne(1.0)}},
        {C::interligne115, {auCurseur, interligne(1.15)}},
        {C::interligne15, {auCurseur, interligne(1.5)}},
        {C::interligne2, {auCurseur, interligne(2.0)}},
        {C::agrandir, {[&] { e->changerZoom(1.0); }, zoom(1.2), [&] { e->changerZoom(Editeur::ZoomMax); }}},
        {C::reduire, {[&] { e->changerZoom(1.2); }, zoom(1.0), [&] { e->changerZoom(Editeur::ZoomMin); }}},
        {C::tailleReelle, {[&] { e->changerZoom(2.0); }, zoom(1.0)}},
        // Révision
        {C::suiviModifications, {[&] { e->setSuiviModifications(false); }, [&] { return e->suiviModifications(); }}},
        {C::accepterIci, {avecModification, [&] { return !marque(AttributsVL::insertion()); }, sansModification}},
        {C::refuserIci, {avecModification, [&] { return !texte().string().contains(insere); }, sansModification}},
        {C::modificationSuivante, {[&] { avecModification(); selectionner(Range(0, 0)); },
                                   [&] { return e->zoneActive()->selectedRange() == Range(3, insere.size()); },
                                   sansModification}},
        {C::toutAccepter, {avecModification, [&] { return !marque(AttributsVL::insertion()); }, sansModification}},
        {C::toutRefuser, {avecModification, [&] { return !texte().string().contains(insere); }, sansModification}},
        {C::nouveauCommentaire, {auCurseur, feuille(&Editeur::nouveauCommentaire)}},
        {C::panneauCommentaires, {[&] { e->setPanneauCommentaires(false); }, feuille(&Editeur::panneauCommentaires)}},
        {C::lien, {auCurseur, feuille(&Editeur::editionLien)}},
        // Fichier
        {C::exporterPDF, {auCurseur, panneau("QFileDialog")}},
        {C::imprimer, {auCurseur, panneau("QPrintDialog")}},
    };

    // Each sheet, panel and bar the cases open goes again before the next case.
    const auto ranger = [&] {
        // The setters share one signature, so a list of member pointers closes them in a single
        // loop; a sheet opened by a new case has to be added here.
        for (auto set : {&Editeur::setEditionNotes, &Editeur::setEditionStyles, &Editeur::setEditionBlocs,
                         &Editeur::setEditionEntetePied, &Editeur::setEditionParagraphe, &Editeur::setEditionMiseEnPage,
                         &Editeur::setNouveauCommentaire, &Editeur::setPanneauCommentaires, &Editeur::setEditionLien})
            (e->*set)(false);
        // No value means that no note is being written. An empty string would not do: it is what
        // the footnote case reads as a new note under way.
        e->setNoteEnCours(std::nullopt);
        e->fermerMarge();
        f->pages()->barreRecherche()->fermer();
        QCoreApplication::processEvents();
    };

    // The walk: every entry of the menus that act on the document is a command with its case.
    std::vector<std::pair<QStringList, QAction *>> entrees;
    // The entries are gathered before any is triggered, so the walk does not depend on what
    // triggering does to the menus; the actions' pointers are kept through the whole walk.
    for (QAction *m : f->menuBar()->actions()) {
        QString titre = m->text();
        titre.remove(QLatin1Char('&'));
        parcourir(m->menu(), {titre}, entrees);
    }
    // Matched by the action itself, not by its title: a menu entry counts as a command when it is
    // the very action that Commandes holds.
    const auto commandeDe = [&](QAction *a) -> std::optional<Commande> {
        for (Commande x : Commandes::toutes())
            if (c.action(x) == a)
                return x;
        return std::nullopt;
    };
    // Opens the menus of the path, as a person does, which reads the editor's state again.
    const auto ouvrirChemin = [&](const QStringList &chemin) {
        // Goes from the outermost menu inwards and stops before the entry itself: for Format >
        // Tableau > an entry, it announces Format, then Tableau. The signal is enough to refresh
        // the state; nothing is shown on screen.
        for (int i = 1; i < chemin.size(); ++i)
            if (QAction *m = entree(chemin.mid(0, i)); m && m->menu())
                emit m->menu()->aboutToShow();
    };
    for (const auto &[chemin, a] : entrees) {
        const std::string nom = chemin.join(QStringLiteral(" > ")).toStdString();
        SCOPED_TRACE(nom);
        const std::optional<Commande> x = commandeDe(a);
        // In these three menus an entry that is no command is a failure. Elsewhere, as in
        // "Fichier", it is passed over, and the commands found there are still tried.
        const bool duDocument = chemin.first() == QStringLiteral("Édition") || chemin.first() == QStringLiteral("Format")
                                || chemin.first() == QStringLiteral("Révision");
        if (!x) {
            EXPECT_FALSE(duDocument) << "an entry on the document that is not one of its commands";
            continue;
        }
        const auto it = cas.find(*x);
        if (it == cas.end()) {
            ADD_FAILURE() << "no case for this entry";
            continue;
        }
        const Cas &k = it->second;
        // The disabled state is checked first, then the caret is brought where the entry applies
        // and the menus are announced again, so the entry is seen to change state and not merely
        // to be enabled.
        if (k.ailleurs) {
            k.ailleurs();
            ouvrirChemin(chemin);
            EXPECT_FALSE(a->isEnabled()) << "where it does not apply";
            if (chemin.size() > 2 && chemin[1] == QStringLiteral("Tableau"))
                EXPECT_FALSE(entree(chemin.mid(0, 2))->menu()->isEnabled()) << "the Tableau submenu outside a table";
        }
        k.preparer();
        ouvrirChemin(chemin);
        // Fatal, because trigger() does nothing on a disabled action and the checks after it would
        // mean nothing.
        ASSERT_TRUE(a->isEnabled()) << "where it applies";
        if (chemin.size() > 2 && chemin[1] == QStringLiteral("Tableau"))
            EXPECT_TRUE(entree(chemin.mid(0, 2))->menu()->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(k.agit()) << "what it does";
        // Commands with no undo name are not checked. For the others the last step on the undo
        // stack must bear their name, which has to be read before ranger() and the next case touch
        // the editor.
        if (!c.nomAnnulation(*x).isEmpty())
            EXPECT_EQ(annulation()->undoActionName(), c.nomAnnulation(*x));
        ranger();
        // Last, since k refers to this element. An entry met a second time would find no case and
        // fail, so a command may appear once in the menus.
        cas.erase(it);
    }
    // What remains was never met in the walk: a command that has lost its menu entry is reported
    // here.
    for (const auto &[x, k] : cas)
        ADD_FAILURE() << "a case without its entry: " << c.action(x)->text().toStdString();
}

TEST_F(FenetreMenus, EveryShortcutHasOneOwnerInBothLayoutsAndTheHomeWindow)
{
    ouvrir(QStringLiteral("Texte\n"));
    const auto verifier = [](QWidget *fenetre) {
        // An action hung on several widgets is one owner; two different objects with the same keys
        // are two, and Qt would then treat the keys as ambiguous.
        for (const auto &[touches, qui] : proprietaires(fenetre)) {
            EXPECT_EQ(qui.size(), 1u) << touches.toStdString() << " has " << qui.size() << " owners";
            // Named as this desktop names keys, never with another platform's glyphs.
            EXPECT_FALSE(touches.contains(QRegularExpression(QStringLiteral("[⌘⌥⇧⌃]")))) << touches.toStdString();
        }
    };
    // The layout is changed under the open window, and the events are run so that its bars are in
    // place before the owners are counted.
    for (DispositionInterface d : {DispositionInterface::colonne, DispositionInterface::classique}) {
        SCOPED_TRACE(DispositionsInterface::valeurBrute(d).toStdString());
        Reglages::partages().setDisposition(d);
        QCoreApplication::processEvents();
        verifier(f.get());
    }
    FenetreAccueil *accueil = VelmoraApp::montrerAccueil();
    ASSERT_NE(accueil, nullptr);
    verifier(accueil);
    // The fixture takes down the document window alone, so the home window is closed here.
    accueil->close();
}

TEST_F(FenetreMenus, CtrlEndThenCtrlAltNOnAReceivedDocumentLeavesItsNumbers)
{
    // A received document whose headings are numbered 1 / 1.1 / 2.1 / 2.1.1 by their styles,
    // beside other lists: the numbered list made on its last paragraph with the keys (Ctrl+End
    // goes to its end, no longer to an empty line after it) numbers that paragraph alone; every
    // other label stays as the file gave it.
    montrer(documentLuDe(DocumentsNumerotes::paquet(DocumentsNumerotes::StylesDeTitres)));
    // An ASSERT that fails in montrer() ends that function alone; without this the test would go
    // on with no usable window.
    if (HasFatalFailure())
        return;
    // One string per paragraph that is not empty, "-" for one without a list mark. The return
    // inside the callback passes over one paragraph and does not end the enumeration.
    const auto libelles = [&] {
        QStringList r;
        texte().enumerateParagraphs(texte().fullRange(), [&](Range p, Range, bool &) {
            if (p.length == 0)
                return;
            const int m = longueurMarque(texte(), p);
            // The first and last characters of the mark are left out: a mark of 4 characters gives
            // the 2 between them, such as "1.".
            r << (m > 0 ? texte().substring(Range(p.location + 1, m - 2)) : QStringLiteral("-"));
        });
        return r;
    };
    // The labels as read from the file, checked before any key: a difference found later then
    // comes from the keys and not from the reading.
    ASSERT_EQ(libelles(), DocumentsNumerotes::libelles());
    QTest::keyClick(clavier(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(clavier(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    // The last paragraph has no label at first, so a label appearing there shows that the list has
    // been made.
    ASSERT_TRUE(attendre([&] { return libelles().constLast() != QStringLiteral("-"); }));
    // The file's own labels with the last one replaced: a renumbered heading anywhere else makes
    // the comparison fail.
    QStringList attendus = DocumentsNumerotes::libelles();
    attendus.last() = QStringLiteral("1.");
    EXPECT_EQ(libelles(), attendus);
}

TEST_F(FenetreMenus, CtrlFOpensTheFindBarAndZoomAnswersEveryPlusKey)
{
    ouvrir(QStringLiteral("Le chat et le chien.\n"));
    BarreRecherche *recherche = f->pages()->barreRecherche();
    ASSERT_FALSE(recherche->estOuverte());
    QTest::keyClick(clavier(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(recherche->estOuverte());
    EXPECT_TRUE(recherche->findChild<QLineEdit *>()->hasFocus());
    // Sent to the widget that has the focus, which is the bar's field after the check above, as a
    // real key would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(recherche->estOuverte());

    struct Cas {
        const char *nom;
        Qt::Key touche;
        Qt::KeyboardModifiers modificateurs;
        double depart, attendu;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // The keypad's keys carry a modifier of their own, so they are tried apart from those of the
    // main keyboard. Ctrl+0 starts from 2.0, so that the return to 1.0 is a visible change.
    for (const Cas &c : {Cas{"Ctrl+=", Qt::Key_Equal, ctrl, 1.0, 1.2}, Cas{"Ctrl++", Qt::Key_Plus, ctrl, 1.0, 1.2},
                         Cas{"Ctrl et + du pavé", Qt::Key_Plus, ctrl | Qt::KeypadModifier, 1.0, 1.2},
                         Cas{"Ctrl+-", Qt::Key_Minus, ctrl, 1.2, 1.0},
                         Cas{"Ctrl et − du pavé", Qt::Key_Minus, ctrl | Qt::KeypadModifier, 1.2, 1.0},
                         Cas{"Ctrl+0", Qt::Key_0, ctrl, 2.0, 1.0}}) {
        SCOPED_TRACE(c.nom);
        // Each case sets its own starting zoom, so a failure in one does not shift the next.
        e->changerZoom(c.depart);
        QTest::keyClick(clavier(), c.touche, c.modificateurs);
        EXPECT_NEAR(e->zoom(), c.attendu, 1e-9);
    }
}

TEST_F(FenetreMenus, TheBarsHintsNameTheCommandsShortcutsAsThisDesktopDoes)
{
    ouvrir(QStringLiteral("Texte\n"));
    Commandes &c = Commandes::de(*e);
    // The native text is what a person reads in a hint; it is compared below with what the bars
    // show for the same command.
    const QString gras = c.action(Commande::gras)->shortcut().toString(QKeySequence::NativeText);
    EXPECT_EQ(gras, QStringLiteral("Ctrl+B"));
    for (DispositionInterface d : {DispositionInterface::classique, DispositionInterface::colonne}) {
        SCOPED_TRACE(DispositionsInterface::valeurBrute(d).toStdString());
        Reglages::partages().setDisposition(d);
        QCoreApplication::processEvents();
        if (d == DispositionInterface::colonne)
            e->setOngletTexte(Editeur::OngletTexte::style);   // the column's text pane, bold included
        QCoreApplication::processEvents();
        // The loop below would pass with no hint at all, so the bold button's hint must have been
        // met at least once in each layout.
        bool grasVu = false;
        for (BramwelUI::HintModifier *h : f->findChildren<BramwelUI::HintModifier *>()) {
            const std::string trace = (h->title() + QStringLiteral(" / ") + h->shortcut()).toStdString();
            EXPECT_FALSE(h->shortcut().contains(QRegularExpression(QStringLiteral("[⌘⌥⇧⌃]")))) << trace;
            // No text names another platform's application.
            EXPECT_FALSE(h->detail().contains(QStringLiteral("comme dans"))) << trace;
            if (h->title() == QStringLiteral("Gras")) {
                EXPECT_EQ(h->shortcut(), gras);
                grasVu = true;
            }
        }
        EXPECT_TRUE(grasVu);
    }
}

TEST_F(FenetreMenus, ThePictureDialogSpeaksFrenchOpensOnEveryImageAndLeavesNoListBehind)
{
    VelmoraApp::initialiser();   // Qt's French translations among the rest
    Reglages::partages().setDisposition(DispositionInterface::classique);
    ouvrir(QStringLiteral("Texte\n"));
    QTemporaryDir dossier;
    // The names start with "c" so that the single letter typed further down has files to complete.
    for (const char *nom : {"carre.png", "cercle.png", "croquis.jpg"}) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(dossier.filePath(QString::fromLatin1(nom))));
    }
    Barre *barre = f->barre();
    ASSERT_NE(barre, nullptr);
    barre->ouvrirChoixImage(true);
    // The dialog is fetched after the call that opened it, which returns while it is still open;
    // once it is closed the same call gives null, as the end of the test checks.
    QFileDialog *d = barre->choixImage(true);
    ASSERT_NE(d, nullptr);
    // All the images first, then each format this machine reads, named in French.
    const QStringList filtres = d->nameFilters();
    ASSERT_FALSE(filtres.isEmpty());
    // Only the start is compared, since the rest of the list depends on the image formats this
    // machine's Qt can read.
    EXPECT_TRUE(filtres.first().startsWith(QStringLiteral("Toutes les images (*.png *.jpg *.jpeg *.gif *.bmp")))
        << filtres.first().toStdString();
    EXPECT_EQ(d->selectedNameFilter(), filtres.first());
    for (const char *motif : {"PNG (*.png)", "JPEG (*.jpg *.jpeg)", "GIF (*.gif)", "BMP (*.bmp)"})
        EXPECT_TRUE(filtres.contains(QString::fromLatin1(motif))) << motif;
    // Qt's own labels, in French whatever the system's language.
    QStringList libelles;
    for (QLabel *l : d->findChildren<QLabel *>())
        libelles << l->text();
    EXPECT_TRUE(libelles.join(QLatin1Char('|')).contains(QStringLiteral("Nom de fichier"))) << libelles.join(QLatin1Char('|')).toStdString();

    // Typing the start of a name shows the completion list; the dialog closing takes it away.
    d->setDirectory(dossier.path());
    // The name Qt gives the field in its own dialog; a dialog of the desktop would have no such
    // child.
    auto *nom = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nom, nullptr);
    nom->setFocus();
    QCompleter *completion = nom->completer();
    ASSERT_NE(completion, nullptr);
    const bool montree = attendre([&] {
        // Typed anew at each try: the dialog lists its folder in the background, and a letter
        // typed before the files are known completes nothing.
        nom->clear();
        QTest::keyClicks(nom, QStringLiteral("c"));
        return completion->popup()->isVisible();
    }, 10000);
    ASSERT_TRUE(montree);
    d->reject();
    EXPECT_FALSE(completion->popup()->isVisible()) << "no list left over the page";
    EXPECT_EQ(barre->choixImage(true), nullptr);
}

TEST(ChoixImage, ThePickerOpensInTheFolderOfTheLastPictureElseInTheDocuments)
{
    // A document opened from a folder: the picker opens there. A picture picked in another folder
    // goes in, and the next picker opens in that folder, also in a later session.
    Reglages::partages().setDisposition(DispositionInterface::classique);
    QTemporaryDir documents, images;
    const QString fichier = documents.filePath(QStringLiteral("lettre.docx"));
    DocumentTexte contenu;
    contenu.corps = AttributedString(QStringLiteral("Texte\n"));
    EcrivainDocx::ecrireFichier(contenu, fichier);
    // In a different folder from the document's, so the two places the picker may open in cannot
    // be confused.
    const QString image = images.filePath(QStringLiteral("logo.png"));
    {
        QImage carre(20, 20, QImage::Format_RGB32);
        carre.fill(Qt::blue);
        ASSERT_TRUE(carre.save(image));
    }
    // The delegate is given the function that makes a document's window, so that opening the file
    // through the controller yields a VueDocument with its bar.
    DelegueDocuments delegue([](DocumentTexteFichier &doc) -> QWidget * { return new VueDocument(doc); });
    QTemporaryDir reglages;
    UserDefaults defaults{reglages.filePath(QStringLiteral("d.json"))};
    DocumentController controleur{delegue, defaults};
    DocumentTexteFichier *d = saisie::ouvrir(controleur, fichier);
    ASSERT_NE(d, nullptr);
    auto *fenetre = qobject_cast<VueDocument *>(d->window());
    ASSERT_NE(fenetre, nullptr);
    ASSERT_TRUE(attendre([&] { return fenetre->barre() != nullptr; }));
    // Canonical paths, because the temporary folder may be reached through a link. They are empty
    // for a path that does not exist, so both folders must exist for the comparison to mean
    // anything.
    const auto memeDossier = [](const QString &a, const QString &b) {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    };
    fenetre->barre()->ouvrirChoixImage(false);
    QFileDialog *choix = fenetre->barre()->choixImage(false);
    ASSERT_NE(choix, nullptr);
    EXPECT_TRUE(memeDossier(choix->directory().absolutePath(), documents.path())) << choix->directory().absolutePath().toStdString();
    choix->selectFile(image);
    // QFileDialog makes its accept() protected; through QDialog it can be called, and being
    // virtual it still runs the file dialog's version.
    static_cast<QDialog *>(choix)->accept();  // as its Open button does
    // A picture stands in the text as the object replacement character, so its arrival is seen
    // there.
    EXPECT_TRUE(attendre([&] { return d->editeur()->manuscrit()->texte().string().contains(QChar(0xFFFC)); }))
        << "the picture went in";
    EXPECT_TRUE(memeDossier(UserDefaults::standard().object(ChoixImage::CleDossier).toString(), images.path()));
    // As a later session finds it: the folder kept in the settings, not the one this process saw last.
    QTemporaryDir autre;
    // Written behind the picker's back with a third folder: a picker relying on the folder it
    // remembered would open in that of the logo, and the check would fail.
    UserDefaults::standard().setString(ChoixImage::CleDossier, autre.path());
    fenetre->barre()->ouvrirChoixImage(true);
    QFileDialog *flottante = fenetre->barre()->choixImage(true);
    ASSERT_NE(flottante, nullptr);
    EXPECT_TRUE(memeDossier(flottante->directory().absolutePath(), autre.path())) << flottante->directory().absolutePath().toStdString();
    flottante->reject();
    // The picture has changed the document, so closing it asks whether to save; the answer given
    // next lets it go without writing the file.
    controleur.closeDocument(d);
    fenetres::repondre(QStringLiteral("Ne pas enregistrer"));
}

TEST_F(FenetreMenus, CtrlTabTakesTheKeyboardToTheBarsWhoseFocusedButtonIsRinged)
{
    for (DispositionInterface d : {DispositionInterface::classique, DispositionInterface::colonne}) {
        SCOPED_TRACE(DispositionsInterface::valeurBrute(d).toStdString());
        Reglages::partages().setDisposition(d);
        ouvrir(QStringLiteral("Texte\n"));
        QWidget *page = clavier();
        // Goes to the widget that has the focus, as a real key does, or to the page when none has
        // it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab,
                        Qt::ControlModifier);
        auto *bouton = qobject_cast<BramwelUI::KitButton *>(QApplication::focusWidget());
        ASSERT_NE(bouton, nullptr) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The button must belong to the window's content, not to the menu bar or another window.
        EXPECT_TRUE(f->centralWidget()->isAncestorOf(bouton));
        // The ring: the accent along the button's edge.
        const QImage image = bouton->grab().toImage();
        const QColor accent = BramwelUI::Color::brandAccent().resolve(bouton);
        int anneau = 0;
        // Samples three rows across the button: near the top edge, the middle and near the bottom
        // edge. A pixel counts when each channel is less than 30 from the accent: for a red of
        // 200, from 171 to 229. The margin allows for smoothed edges.
        for (int x = 0; x < image.width(); ++x)
            for (int y : {1, image.height() / 2, image.height() - 2})
                if (std::abs(image.pixelColor(x, y).red() - accent.red()) < 30
                    && std::abs(image.pixelColor(x, y).green() - accent.green()) < 30
                    && std::abs(image.pixelColor(x, y).blue() - accent.blue()) < 30)
                    ++anneau;
        EXPECT_GT(anneau, 4) << "a visible ring";
        // Tab goes on from button to button; Ctrl+Shift+Tab comes back.
        QTest::keyClick(bouton, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), bouton);
        // Qt reports Shift+Tab as the Backtab key, so that is the key sent, with Shift still among
        // the modifiers.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), bouton);
        // The window goes before its document, and both before the next pass opens new ones.
        f.reset();
        // Written with this-> because the loop's layout variable hides the member of the same
        // name.
        this->d.reset();
    }
}
