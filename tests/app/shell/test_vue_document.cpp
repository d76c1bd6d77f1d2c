// The document window: one editor per document whatever the window, the status row (page
// indicator; the import warning and its list of remarks), the image-retouching alert, the one
// update pass after a keystroke, and the menus' commands on the window's editor (zoom steps and
// limits, the ruler, disabled items, the review commands and the comment and link flags).
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/Menus.h"
#include "app/shell/VueDocument.h"
#include "app/shell/ColonneLaterale.h"
#include "app/sheets/PanneauCommentaires.h"
#include "app/sheets/FeuilleBlocs.h"
#include "kit/BramwelUI/ButtonStyles.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/editor/Reglages.h"
#include "app/toolbar/Barre.h"
#include "app/toolbar/BarreOutils.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/Inspecteur.h"
#include "app/toolbar/OngletsColonne.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"
#include "Word/modele/AttributsVL.h"
#include "kit/BramwelZephane/Ciel.h"

#include "Captures.h"
#include "DocumentLu.h"
#include "common/Fenetres.h"
#include "Word/ecrivain/EcrivainDocx.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include <memory>

namespace {

using fenetres::attendre;

} // namespace

// The window holds no text of its own: it shows the editor that belongs to the document. Building
// and destroying a second window must therefore leave the first one on the same editor and undo
// manager.
TEST(VueDocument, OneEditorPerDocumentAndTheStatusRow)
{
    auto d = documentLu(QStringLiteral("Trois petits mots\n"));
    VueDocument f(*d);
    EXPECT_EQ(f.editeur(), d->editeur());
    EXPECT_EQ(f.editeur()->manuscrit()->annulation(), d->undoManager());
    {
        VueDocument encore(*d);  // a window built again for the same document
        EXPECT_EQ(encore.editeur(), f.editeur());
    }
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The whole window, frame included, on the screen.
    EXPECT_TRUE(f.screen()->availableGeometry().contains(f.frameGeometry()))
        << f.frameGeometry().width() << "×" << f.frameGeometry().height();
    EXPECT_EQ(f.minimumSize(), QSize(VueDocument::LargeurMin, VueDocument::HauteurMin));
    // The final newline is not counted: 5 + 6 + 4 letters and two spaces give 17 characters for
    // "Trois petits mots".
    EXPECT_EQ(f.indicateur()->text(), QStringLiteral("Page 1 sur 1 · 3 mots · 17 caractères"));
    EXPECT_FALSE(f.avertissement()->isVisible()) << "no remark, no warning";

    // The numbers are put on the editor by hand, without any layout, to show that the status row
    // follows the editor's values. The page is given before the count, so a page beyond the count
    // known so far must be kept as it is.
    f.editeur()->setPageCourante(2);
    f.editeur()->setNombrePages(5);
    EXPECT_EQ(f.indicateur()->text(), QStringLiteral("Page 2 sur 5 · 3 mots · 17 caractères"));
}

// A keystroke edits the text, moves the caret and makes an undo step, and each of these asks for
// the views to be told: the update pass that follows tells them once. Each letter typed in the
// window gives one transaction, one pass, one reflow, one reading of the ruler and one of the
// commands' states.
TEST(VueDocument, EachKeystrokeIsFollowedByOneUpdatePass)
{
    auto d = documentLu(QStringLiteral("Un paragraphe de texte\nEt un autre\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    Manuscrit *m = e->manuscrit();
    VuePages *pages = f.pages();
    Commandes &c = Commandes::de(*e);
    // At rest means four things at once: the pages are laid out, no update pass is waiting, no
    // reflow is waiting, and no undo group is still open. The counters can only be compared
    // between two such moments, otherwise work left by an earlier step would be charged to the
    // next letter.
    const auto calme = [&] {
        return pages->miseEnPlaceFaite() && !m->passePrevue() && !e->paginateur()->reflowPrevu()
               && d->undoManager()->groupingLevel() == 0;
    };
    ASSERT_TRUE(attendre(calme));
    PageScrollView *vue = pages->defilement();
    vue->setFocus();
    // Moving the caret also asks for an update, so the test waits for rest again before it takes
    // its first count.
    e->zoneActive()->setSelectedRange(Range(5, 0));
    ASSERT_TRUE(attendre(calme));
    QCoreApplication::processEvents();

    // These are running totals since the objects were made. Only the difference between two
    // readings means something, here the cost of one letter.
    struct Compte {
        qint64 notifications, passes, reflows, regle, commandes;
    };
    const auto compter = [&] {
        return Compte{m->notifications(), m->passes(), e->paginateur()->travail().reflows, pages->lecturesRegle(),
                      c.actualisations()};
    };
    // Two letters are typed so that the second, which continues the typing of the first, is held
    // to the same cost of exactly one of each.
    for (const QChar lettre : QStringLiteral("ab")) {
        SCOPED_TRACE(QString(lettre).toStdString());
        const Compte avant = compter();
        const int longueur = m->texte().length();
        QTest::keyClick(vue->viewport(), lettre.toLatin1());
        // The text is checked without any waiting: the edit itself is immediate, and only the
        // telling of the views is put off to the pass.
        ASSERT_EQ(m->texte().length(), longueur + 1) << "the key reached the text";
        // Rest alone is not enough as a condition, since it could be met before the pass has run.
        // Asking for a higher pass count first makes sure that the letter's own pass is behind us.
        ASSERT_TRUE(attendre([&] { return m->passes() > avant.passes && calme(); }));
        // A second, superfluous pass would be queued after the first. Running the events and
        // waiting for rest again lets it happen before the count, so that it shows up as 2 instead
        // of slipping into the next letter.
        QCoreApplication::processEvents();
        ASSERT_TRUE(attendre(calme));
        const Compte apres = compter();
        EXPECT_EQ(apres.notifications - avant.notifications, 1);
        EXPECT_EQ(apres.passes - avant.passes, 1);
        EXPECT_EQ(apres.reflows - avant.reflows, 1);
        EXPECT_EQ(apres.regle - avant.regle, 1);
        EXPECT_EQ(apres.commandes - avant.commandes, 1);
    }
    // The caret stood at 5, after "Un pa", so the two letters land between "Un pa" and "ragraphe":
    // the first nine characters read "Un paabra".
    EXPECT_EQ(m->texte().string().left(9), QStringLiteral("Un paabra"));
}

// The columns' context menu of a window cuts, copies and pastes through the document's commands:
// its entries follow their states and trigger them.
TEST(VueDocument, TheColumnsContextMenuCutsCopiesAndPastesThroughTheDocumentsCommands)
{
    auto d = documentLu(QStringLiteral("Texte à couper\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    ASSERT_TRUE(attendre([&] { return f.pages()->miseEnPlaceFaite(); }));
    Commandes &c = Commandes::de(*e);
    // Counts how often each of the document's own actions fires. The context menu's entries are
    // separate objects found by title, so these counts prove that an entry goes through the shared
    // command and does not edit the text by itself.
    QMap<Commande, int> declenchees;
    for (Commande x : {Commande::couper, Commande::copier, Commande::coller})
        QObject::connect(c.action(x), &QAction::triggered, &f, [&declenchees, x] { ++declenchees[x]; });
    // Finds an entry by its exact title and gives null when there is none, which is why the first
    // use of each title checks the pointer.
    const auto entree = [](QMenu &m, const QString &titre) -> QAction * {
        for (QAction *a : m.actions())
            if (a->text() == titre)
                return a;
        return nullptr;
    };
    ZoneTexte *z = e->zoneActive();
    // Each call builds a new menu, which the caller owns and destroys at the end of its block. The
    // selection has to be set before the call for the entries to be compared with it.
    const auto menu = [&] { return std::unique_ptr<QMenu>(z->menuContextuel(2)); };

    // Six characters, "Texte" and the space after it, so that the cut leaves "à couper" with no
    // leading space and the later paste restores the sentence exactly.
    z->setSelectedRange(Range(0, 6));
    {
        const std::unique_ptr<QMenu> m = menu();
        for (const char *titre : {"Couper", "Copier", "Coller"}) {
            QAction *a = entree(*m, QString::fromUtf8(titre));
            ASSERT_NE(a, nullptr) << titre;
            EXPECT_TRUE(a->isEnabled()) << titre;
        }
        entree(*m, QStringLiteral("Couper"))->trigger();
    }
    EXPECT_EQ(declenchees.value(Commande::couper), 1);
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("à couper\n"));
    // An empty range is a bare caret: there is nothing to cut or copy, but pasting stays possible
    // because the cut above has filled the clipboard.
    z->setSelectedRange(Range(0, 0));
    {
        const std::unique_ptr<QMenu> m = menu();
        EXPECT_FALSE(entree(*m, QStringLiteral("Couper"))->isEnabled()) << "nothing selected";
        EXPECT_FALSE(entree(*m, QStringLiteral("Copier"))->isEnabled()) << "nothing selected";
        // Triggering a disabled action does nothing, so the state is asserted first; otherwise the
        // failure would only appear further down, as a missing paste.
        ASSERT_TRUE(entree(*m, QStringLiteral("Coller"))->isEnabled());
        entree(*m, QStringLiteral("Coller"))->trigger();
    }
    EXPECT_EQ(declenchees.value(Commande::coller), 1);
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("Texte à couper\n"));
}

// The remarks live on the editor. Setting them there is enough to bring up the warning, and a
// click on the warning builds the list from them.
TEST(VueDocument, TheImportWarningListsEveryRemark)
{
    const QStringList remarques{QStringLiteral("Les zones de texte liées ont été reprises à part."),
                                QStringLiteral("Une équation a été gardée comme image.")};
    auto d = documentLu(QStringLiteral("Rapport\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_FALSE(f.avertissement()->isVisible());
    f.editeur()->setRemarques(remarques);  // as the import gives them
    ASSERT_TRUE(f.avertissement()->isVisible());
    EXPECT_EQ(f.avertissement()->text(), QStringLiteral("Repris en partie"));
    QTest::mouseClick(f.avertissement(), Qt::LeftButton);
    ASSERT_NE(f.listeRemarques(), nullptr);
    // Every label of the list is gathered, at any depth, so the comparison also fails on a label
    // too many. The introduction is expected first, then one bulleted line per remark in the order
    // given.
    QStringList lignes;
    for (QLabel *l : f.listeRemarques()->findChildren<QLabel *>())
        lignes << l->text();
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("Ce document utilise des éléments que l’app ne sait pas encore reprendre :"),
                                   QStringLiteral("• ") + remarques[0], QStringLiteral("• ") + remarques[1]}));
    // Both captures are taken while the list is open, since closing it makes it unavailable.
    capturer(&f, QStringLiteral("document-remarques"));
    capturer(f.listeRemarques(), QStringLiteral("liste-remarques"));
    f.listeRemarques()->close();
    // The window forgets the list some time after the close, not necessarily during it, hence the
    // wait for null.
    ASSERT_TRUE(attendre([&] { return f.listeRemarques() == nullptr; }));
}

// The editor carries at most one notice, as an optional text. Setting it opens the alert, and
// dismissing the alert empties it again.
TEST(VueDocument, TheRetouchAlertShowsEachFailureAndClearsIt)
{
    auto d = documentLu(QStringLiteral("Photo\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Two different messages in a row check that the first alert leaves nothing behind: the second
    // must open anew, with its own text.
    for (const QString &message : {QStringLiteral("L’image n’a pas pu être améliorée."),
                                   QStringLiteral("Le fond n’a pas pu être enlevé.")}) {
        f.editeur()->setAvisImage(message);
        QMessageBox *b = fenetres::boite();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->windowTitle(), QStringLiteral("Retouche de l’image"));
        EXPECT_EQ(b->text(), message);
        ASSERT_EQ(b->buttons().size(), 1);
        EXPECT_EQ(b->buttons()[0]->text(), QStringLiteral("OK"));
        QTest::mouseClick(b->buttons()[0], Qt::LeftButton);
        // The notice must be gone before the next round sets another one, so the loop waits for it
        // rather than going straight on.
        ASSERT_TRUE(attendre([&] { return !f.editeur()->avisImage().has_value(); }));
    }
}

// The window is never shown here: the menus find and run their actions on its editor all the same,
// and the results are read from the editor.
TEST(VueDocument, MenuCommandsActOnTheWindowsEditor)
{
    auto d = documentLu(QStringLiteral("Texte\n"));
    VueDocument f(*d);
    Editeur *e = f.editeur();
    // The entry is looked up by its titles at each call, because some entries change title with
    // the state. A missing one is reported with its path and then skipped, so the following checks
    // still run.
    const auto declencher = [&](const QStringList &chemin) {
        QAction *a = Menus::action(&f, chemin);
        EXPECT_NE(a, nullptr) << chemin.join(QLatin1Char('>')).toStdString();
        if (a)
            a->trigger();
    };
    const QStringList agrandir{QStringLiteral("Format"), QStringLiteral("Agrandir")};
    const QStringList reduire{QStringLiteral("Format"), QStringLiteral("Réduire")};
    // Each step multiplies or divides the zoom by 1.2: 1.0 becomes 1.2, then 1.44. After the
    // return to 1.0, one step down gives about 0.833, compared with a tolerance because of
    // rounding.
    declencher(agrandir);
    EXPECT_DOUBLE_EQ(e->zoom(), 1.2);
    declencher(agrandir);
    EXPECT_DOUBLE_EQ(e->zoom(), 1.44);
    declencher({QStringLiteral("Format"), QStringLiteral("Taille réelle")});
    EXPECT_DOUBLE_EQ(e->zoom(), 1.0);
    declencher(reduire);
    EXPECT_NEAR(e->zoom(), 1.0 / 1.2, 1e-9);
    // Far more steps than needed: without a limit, twenty steps up from 0.833 would reach about
    // 32. The zoom has to stop exactly on the maximum, and the thirty steps down below, a factor
    // of about 237, exactly on the minimum.
    for (int i = 0; i < 20; ++i)
        declencher(agrandir);
    EXPECT_DOUBLE_EQ(e->zoom(), Editeur::ZoomMax);
    for (int i = 0; i < 30; ++i)
        declencher(reduire);
    EXPECT_DOUBLE_EQ(e->zoom(), Editeur::ZoomMin);

    // The ruler item says what it will do.
    const bool regle = e->regleVisible();
    QAction *a = Menus::action(&f, {QStringLiteral("Format"),
                                    regle ? QStringLiteral("Masquer la règle") : QStringLiteral("Afficher la règle")});
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(e->regleVisible(), !regle);
    // The same action object is read again: its title is changed in place, and it now offers the
    // opposite of what was just done.
    EXPECT_EQ(a->text(), regle ? QStringLiteral("Afficher la règle") : QStringLiteral("Masquer la règle"));
    // A second trigger puts the ruler back as the test found it.
    a->trigger();

    // Track changes toggles and its item follows.
    declencher({QStringLiteral("Révision"), QStringLiteral("Suivre les modifications")});
    EXPECT_TRUE(e->suiviModifications());
    // With tracking on, the entry is found under its other title, which shows that the title has
    // followed the state.
    EXPECT_NE(Menus::action(&f, {QStringLiteral("Révision"), QStringLiteral("Arrêter le suivi des modifications")}),
              nullptr);

    EXPECT_TRUE(Menus::action(&f, {QStringLiteral("Format"), QStringLiteral("Gras")})->isEnabled());
    EXPECT_EQ(Menus::action(&f, {QStringLiteral("Format"), QStringLiteral("Gras")})->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_B));
    // The caret stands in plain text and the document has no table, so the table entry is there
    // but disabled.
    EXPECT_FALSE(Menus::action(&f, {QStringLiteral("Format"), QStringLiteral("Tableau")})->isEnabled());
}

// Runs the insertion entries one after the other on the same text, so each expected string
// includes what the earlier steps inserted. The undo manager's action name tells which command
// made the last change.
TEST(VueDocument, FormatMenuInsertsBreaksTablesDatesAndFields)
{
    auto d = documentLu(QStringLiteral("Texte\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    TextStorage &t = e->manuscrit()->texte();
    UndoManager *um = d->undoManager();
    // As a person does: each menu of the path opens (and reads the editor's state), then the entry.
    const auto declencher = [&](const QStringList &chemin) {
        // Goes through every menu above the entry but not the entry itself: for a path of three
        // titles it opens the first, then the second inside it. The signal is emitted by hand so
        // that the menus refresh their entries without popping up on screen.
        for (int i = 1; i < chemin.size(); ++i)
            if (QAction *m = Menus::action(&f, chemin.mid(0, i)); m && m->menu())
                emit m->menu()->aboutToShow();
        QAction *a = Menus::action(&f, chemin);
        // A failed assertion leaves only this lambda, not the test, which then goes on to its next
        // check.
        ASSERT_NE(a, nullptr) << chemin.join(QLatin1Char('>')).toStdString();
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
    };
    const QString format = QStringLiteral("Format");

    // The caret is at the end of "Texte". The break and its own newline go in there, and the
    // newline that ended the line is left as an empty paragraph.
    e->zoneActive()->setSelectedRange(Range(5, 0));
    declencher({format, QStringLiteral("Saut de page")});
    // The break ends its paragraph: what follows it is a paragraph of its own.
    EXPECT_EQ(t.string(), QStringLiteral("Texte\f\n\n"));
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Saut de page"));
    EXPECT_EQ(Menus::action(&f, {format, QStringLiteral("Saut de page")})->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Return));
    // The same from the keyboard, in the text on the page.
    auto *vue = f.findChild<PageScrollView *>();
    ASSERT_NE(vue, nullptr);
    vue->setFocus();
    // Both the scroll view and the text zone take the focus: the key is sent to the view's
    // viewport and has to reach the caret of the zone.
    e->zoneActive()->setFocus();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    QTest::keyClick(vue->viewport(), Qt::Key_Return, Qt::ControlModifier);
    // At position 0 the same break puts a form feed and a newline before everything else, and the
    // first break stays untouched further on.
    EXPECT_EQ(t.string(), QStringLiteral("\f\nTexte\f\n\n"));
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Saut de page"));

    // The text has no heading, so the inserted table holds its title and the line saying that
    // there is none.
    e->zoneActive()->setSelectedRange(Range(0, 0));
    declencher({format, QStringLiteral("Table des matières")});
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("Table des matières\nAucun titre")));
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Table des matières"));

    const int avant = t.length();
    declencher({format, QStringLiteral("Date du jour")});
    // The inserted date changes with the day, so only the growth of the text and the name of the
    // undo step are checked.
    EXPECT_GT(t.length(), avant);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Date du jour"));

    // The footnote entry opens the sheet for a new note.
    declencher({format, QStringLiteral("Note de bas de page…")});
    ASSERT_TRUE(e->noteEnCours().has_value());
    // An empty note is not the same as no note: the optional holds an empty text for a new note,
    // and nothing at all once the sheet is closed, which is what the next line sets.
    EXPECT_TRUE(e->noteEnCours()->isEmpty());
    e->setNoteEnCours(std::nullopt);

    // Fields go into the footer edited in place.
    e->editerMarge(0, true);
    // The field entries act on the margin being edited, so the footer has to be open before they
    // are used.
    ASSERT_NE(e->margeEnCours(), nullptr);
    declencher({format, QStringLiteral("En-tête ou pied de page : champ"), QStringLiteral("Numéro de page")});
    declencher({format, QStringLiteral("En-tête ou pied de page : champ"), QStringLiteral("Nombre de pages")});
    // The two fields are inserted separately, page number then page count, and the editor reads
    // the result back as its one "number over total" footer.
    EXPECT_EQ(e->lirePied(), Editeur::Pied::numeroSurTotal);
}

// Checks each review command on its own tracked insertion. Every step settles its change before
// the next begins, so there is one pending change at a time and the expected strings can be
// followed by hand.
TEST(VueDocument, TheRevisionMenuReviewsChangesAndOpensTheCommentAndLinkSheets)
{
    auto d = documentLu(QStringLiteral("Texte simple\n"));
    VueDocument f(*d);
    Editeur *e = f.editeur();
    const auto declencher = [&](const QString &titre) {
        QAction *a = Menus::action(&f, {QStringLiteral("Révision"), titre});
        ASSERT_NE(a, nullptr) << titre.toStdString();
        EXPECT_TRUE(a->isEnabled()) << titre.toStdString();
        a->trigger();
    };
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    // Tracking must be on before anything is typed: only then do insertions carry the attribute
    // that the review commands look for.
    e->setSuiviModifications(true);
    // Typing, then what follows it (the count of changes that enables the review entries).
    const auto taper = [&](int ou, const QString &s) {
        z->setSelectedRange(Range(ou, 0));
        z->insertText(s);
        // The review entries are enabled by a count of changes that is brought up to date after
        // the typing. Without this turn of the event loop the entry could still be disabled when
        // it is triggered.
        QCoreApplication::processEvents();
    };

    taper(0, QStringLiteral("Un "));
    // Refusing an insertion removes its text, so "Un " disappears and the first sentence is back.
    declencher(QStringLiteral("Tout refuser"));
    EXPECT_EQ(t.string(), QStringLiteral("Texte simple\n"));
    taper(5, QStringLiteral("s"));
    // Accepting keeps the "s" at index 5 and only takes off its insertion mark, which the
    // attribute check confirms.
    declencher(QStringLiteral("Tout accepter"));
    EXPECT_EQ(t.string(), QStringLiteral("Textes simple\n"));
    EXPECT_FALSE(t.attribute(AttributsVL::insertion(), 5).isValid());

    // At the caret, right after the change.
    taper(0, QStringLiteral("A"));
    // The caret at 1 touches the change without being inside it, since the inserted letter
    // occupies index 0. The commands that act "here" must still find it.
    z->setSelectedRange(Range(1, 0));
    declencher(QStringLiteral("Refuser la modification ici"));
    EXPECT_EQ(t.string(), QStringLiteral("Textes simple\n"));
    taper(0, QStringLiteral("B"));
    z->setSelectedRange(Range(1, 0));
    declencher(QStringLiteral("Accepter la modification ici"));
    EXPECT_EQ(t.string(), QStringLiteral("BTextes simple\n"));
    EXPECT_FALSE(t.attribute(AttributsVL::insertion(), 0).isValid());

    taper(7, QStringLiteral("x"));
    // The only pending change is the "x" at 7, behind the caret at 12. The search for the next
    // change therefore has to go past the end and start again from the top, and it selects that
    // one letter.
    z->setSelectedRange(Range(12, 0));
    declencher(QStringLiteral("Modification suivante"));
    EXPECT_EQ(z->selectedRange(), Range(7, 1));

    // The sheets' flags, and the panel's item that says what it will do.
    declencher(QStringLiteral("Nouveau commentaire…"));
    // Opening a sheet comes down to a flag on the editor, so the flags can be checked without
    // showing the window.
    EXPECT_TRUE(e->nouveauCommentaire());
    declencher(QStringLiteral("Lien…"));
    EXPECT_TRUE(e->editionLien());
    declencher(QStringLiteral("Afficher les commentaires"));
    EXPECT_TRUE(e->panneauCommentaires());
    declencher(QStringLiteral("Masquer les commentaires"));
    EXPECT_FALSE(e->panneauCommentaires());
}

// The layout belongs to settings shared by all windows, not to one window: a change made in one
// place adds or removes the bar in each open window and decides what a new one opens with.
TEST(VueDocument, TheClassicBarFollowsTheSharedLayoutInEveryWindow)
{
    Reglages &r = Reglages::partages();
    // Set before the windows are built, so that they open with the classic bar.
    r.setDisposition(DispositionInterface::classique);
    auto d1 = documentLu(QStringLiteral("Un\n"));
    auto d2 = documentLu(QStringLiteral("Deux\n"));
    VueDocument f1(*d1), f2(*d2);
    f1.show();
    f2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
    ASSERT_TRUE(f1.barre());
    ASSERT_TRUE(f2.barre());
    EXPECT_EQ(f1.barre()->editeur(), f1.editeur());
    EXPECT_EQ(f1.barre()->geometry().top(), 0) << "above the pages";
    // The bar may end where the pages begin but must not overlap them.
    EXPECT_LE(f1.barre()->geometry().bottom(), f1.pages()->geometry().top());

    // Narrowed to its minimum, the window still shows every control of the bar whole.
    f1.resize(VueDocument::LargeurMin, VueDocument::HauteurMin);
    // The new layout may come a little after the resize. The result of the wait is not checked
    // here, because the expectations that follow fail by themselves if it never came.
    attendre([&] { return f1.barre()->width() <= VueDocument::LargeurMin; });
    EXPECT_EQ(f1.width(), VueDocument::LargeurMin) << "the bar does not widen the smallest window";
    EXPECT_EQ(f1.barre()->disposition(), Barre::Disposition::quatreRangees);
    // Only direct children are looked at, because a widget's geometry is expressed in its parent's
    // coordinates: for them alone can it be compared with the bar's own rectangle.
    for (QWidget *w : f1.barre()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            EXPECT_TRUE(f1.barre()->rect().contains(w->geometry())) << w->objectName().toStdString();
    capturer(&f1, QStringLiteral("document-classique-etroit"));
    f1.resize(1400, 900);
    attendre([&] { return f1.barre()->disposition() == Barre::Disposition::uneRangee; });
    capturer(&f1, QStringLiteral("document-classique-large"));

    // "Colonne de réglages" takes the bar away from every window at once.
    QTest::mouseClick(f1.barre()->boutonColonne(), Qt::LeftButton);
    EXPECT_EQ(r.disposition(), DispositionInterface::colonne);
    // Both bars are gone as soon as the click returns, including that of the window that was not
    // clicked.
    EXPECT_FALSE(f1.barre());
    EXPECT_FALSE(f2.barre());
    auto d3 = documentLu(QStringLiteral("Trois\n"));
    VueDocument f3(*d3);
    EXPECT_FALSE(f3.barre()) << "a new window opens in the column layout";
    r.setDisposition(DispositionInterface::classique);
    EXPECT_TRUE(f1.barre());
    // The settings outlive this test, so they are left on the column layout.
    r.setDisposition(DispositionInterface::colonne);
}

// The menu entry, the editor's flag and the sheet work in a chain: the entry raises the flag, the
// window shows the sheet as its child, and closing the sheet lowers the flag.
TEST(VueDocument, TheBlocksMenuItemOpensTheBlocksSheetOnTheWindow)
{
    auto d = documentLu(QStringLiteral("Texte\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    QAction *a = Menus::action(&f, {QStringLiteral("Format"), QStringLiteral("Blocs…")});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    FeuilleBlocs *feuille = nullptr;
    // The sheet is searched for again at each try, since it may be created only after the trigger
    // and is of use only once visible.
    ASSERT_TRUE(attendre([&] {
        feuille = f.findChild<FeuilleBlocs *>();
        return feuille && feuille->isVisible();
    }));
    EXPECT_TRUE(e->editionBlocs());
    // Window-modal: the sheet blocks its own window and leaves other documents usable.
    EXPECT_EQ(feuille->windowModality(), Qt::WindowModal);
    QTest::mouseClick(feuille->boutonFermer(), Qt::LeftButton, {}, feuille->boutonFermer()->rect().center());
    EXPECT_TRUE(attendre([&] { return !e->editionBlocs(); }));
}

// The window has one bar at a time, the classic bar or the large-icon toolbar, according to the
// shared layout. Each swap may bring a new object, so the bar is asked of the window again after
// every change.
TEST(VueDocument, TheLargeIconToolbarTakesTheBarsPlaceInTheColumnLayout)
{
    Reglages &r = Reglages::partages();
    r.setDisposition(DispositionInterface::colonne);
    auto d = documentLu(QStringLiteral("Un\n"));
    VueDocument f(*d);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_TRUE(f.barreOutils());
    EXPECT_FALSE(f.barre());
    EXPECT_EQ(f.barreOutils()->editeur(), f.editeur());
    EXPECT_EQ(f.barreOutils()->geometry().top(), 0) << "above the pages";
    EXPECT_LE(f.barreOutils()->geometry().bottom(), f.pages()->geometry().top());

    // Narrowed to its minimum, the window shows the toolbar on two lines, nothing cut off.
    f.resize(VueDocument::LargeurMin, VueDocument::HauteurMin);
    attendre([&] { return f.barreOutils()->width() <= VueDocument::LargeurMin; });
    EXPECT_EQ(f.width(), VueDocument::LargeurMin) << "the toolbar does not widen the smallest window";
    // At the smallest width the toolbar goes to two lines instead of pushing the window wider. At
    // 1400 it goes to a single row with titles.
    EXPECT_EQ(f.barreOutils()->disposition(), BarreOutils::Disposition::deuxLignes);
    for (QWidget *w : f.barreOutils()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            EXPECT_TRUE(f.barreOutils()->rect().contains(w->geometry())) << w->objectName().toStdString();
    capturer(&f, QStringLiteral("document-colonne-etroit"));
    f.resize(1400, 900);
    attendre([&] { return f.barreOutils()->disposition() == BarreOutils::Disposition::rangeeTitree; });
    capturer(&f, QStringLiteral("document-colonne-large"));

    // The layout setting swaps the bars of the open window, both ways.
    r.setDisposition(DispositionInterface::classique);
    EXPECT_TRUE(f.barre());
    EXPECT_FALSE(f.barreOutils());
    r.setDisposition(DispositionInterface::colonne);
    EXPECT_FALSE(f.barre());
    // Asserted, not merely expected, because the toolbar is dereferenced straight afterwards.
    ASSERT_TRUE(f.barreOutils());
    EXPECT_EQ(f.barreOutils()->geometry().top(), 0);

    // So does the toolbar's own switch, once its menu has closed.
    QMenu *menu = f.barreOutils()->menuPresentation()->menu();
    QTest::mouseClick(f.barreOutils()->menuPresentation(), Qt::LeftButton);
    attendre([&] { return menu->isVisible(); });
    QAction *classique = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Passer à la barre classique"))
            classique = a;
    ASSERT_TRUE(classique);
    classique->trigger();
    // The entry would remove the very toolbar whose menu is open, so the swap comes after the menu
    // has closed. The test closes it explicitly, then waits for the classic bar.
    menu->close();
    attendre([&] { return f.barre() != nullptr; });
    EXPECT_EQ(r.disposition(), DispositionInterface::classique);
    EXPECT_FALSE(f.barreOutils());
    r.setDisposition(DispositionInterface::colonne);
}

// Follows the settings column through its three situations: beside the pages in a wide window,
// folded away in a narrow one, and opened over the pages while folded. The editor's tab says which
// pane is wanted; the layout, the comments panel and the width decide whether it is shown.
TEST(VueDocument, TheSettingsColumnStandsRightOfThePagesInTheColumnLayout)
{
    Reglages &r = Reglages::partages();
    r.setDisposition(DispositionInterface::colonne);
    auto d = documentLu(QStringLiteral("Un paragraphe\n"));
    VueDocument f(*d);
    // Wide enough for the pages and the column side by side; a narrower window would open with the
    // column folded.
    f.resize(1200, 800);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    Editeur *e = f.editeur();
    ASSERT_EQ(e->inspecteur(), Editeur::OngletInspecteur::format) << "a new window opens with the column";
    ASSERT_TRUE(f.inspecteur());
    attendre([&] { return f.inspecteur()->isVisible(); });
    EXPECT_EQ(f.inspecteur()->width(), Inspecteur::Largeur);
    // Both rectangles are brought into the window's coordinates, as the two widgets need not share
    // a parent. The right edge of a QRect is its last pixel, hence the width minus one below.
    const QRect pages(f.pages()->mapTo(&f, QPoint(0, 0)), f.pages()->size());
    const QRect colonne(f.inspecteur()->mapTo(&f, QPoint(0, 0)), f.inspecteur()->size());
    EXPECT_GE(colonne.left(), pages.right()) << "at the right of the pages";
    EXPECT_EQ(colonne.right(), f.width() - 1);
    EXPECT_EQ(f.inspecteur()->titre(), QStringLiteral("Texte"));
    capturer(&f, QStringLiteral("document-inspecteur-large"));

    // One combination of settings, and whether the column must then be present.
    struct Cas {
        DispositionInterface disposition;
        std::optional<Editeur::OngletInspecteur> onglet;
        bool commentaires;
        bool colonne;
    };
    using O = Editeur::OngletInspecteur;
    const DispositionInterface col = DispositionInterface::colonne, cla = DispositionInterface::classique;
    // The column is expected only with the column layout, a chosen tab and the comments closed.
    // The cases run in the same window, so they also test the passages: the comments hide the
    // column and closing them brings it back, as does the return from the classic layout.
    for (const Cas &c : {Cas{col, O::document, false, true}, Cas{col, std::nullopt, false, false},
                         Cas{col, O::format, true, false}, Cas{col, O::format, false, true},
                         Cas{cla, O::format, false, false}, Cas{cla, O::document, false, false},
                         Cas{col, O::document, false, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(int(c.disposition))
                         .arg(c.onglet ? int(*c.onglet) : -1)
                         .arg(c.commentaires)
                         .toStdString());
        r.setDisposition(c.disposition);
        e->setInspecteur(c.onglet);
        e->setPanneauCommentaires(c.commentaires);
        // Whether the column exists is settled at once, while its visibility may take a moment and
        // is waited for.
        EXPECT_EQ(f.inspecteur() != nullptr, c.colonne);
        if (c.colonne) {
            attendre([&] { return f.inspecteur()->isVisible(); });
            EXPECT_TRUE(f.inspecteur()->isVisible());
            EXPECT_EQ(f.inspecteur()->titre(), *c.onglet == O::document ? QStringLiteral("Document") : QStringLiteral("Texte"));
        }
        EXPECT_EQ(e->inspecteur(), c.onglet) << "the layout leaves the editor's tab as it is";
        // The comments panel stands in the column's place, never beside it.
        PanneauCommentaires *panneau = PanneauCommentaires::de(&f);
        EXPECT_EQ(panneau != nullptr, c.commentaires);
        if (panneau) {
            EXPECT_EQ(panneau->parentWidget(), f.colonneLaterale());
            EXPECT_FALSE(f.inspecteur());
        }
    }
    // Under the toolbar, nothing over it; the column scrolls.
    e->setInspecteur(O::format);
    f.resize(900, VueDocument::HauteurMin);
    attendre([&] { return f.inspecteur() && f.inspecteur()->width() == Inspecteur::Largeur; });
    // The column slides into place. Its position is only measured once the movement is over, or
    // the rectangles would be those of a halfway state.
    attendre([&] { return !f.colonneLaterale()->enMouvement(); });
    const QRect barre(f.barreOutils()->mapTo(&f, QPoint(0, 0)), f.barreOutils()->size());
    EXPECT_GE(f.inspecteur()->mapTo(&f, QPoint(0, 0)).y(), barre.bottom());
    EXPECT_EQ(f.inspecteur()->mapTo(&f, QPoint(0, 0)).x() + Inspecteur::Largeur, f.width()) << "whole, at the right";
    EXPECT_LE(f.inspecteur()->mapTo(&f, QPoint(0, f.inspecteur()->height())).y(), f.height());
    EXPECT_TRUE(f.inspecteur()->verticalScrollBar()->isVisible()) << "the column scrolls";
    // At the smallest width the column folds away rather than squeeze the pages; wider, it is back.
    f.resize(VueDocument::LargeurMin, VueDocument::HauteurMin);
    attendre([&] { return f.width() == VueDocument::LargeurMin && !f.colonneLaterale()->enMouvement(); });
    EXPECT_TRUE(f.colonneRepliee());
    EXPECT_FALSE(f.inspecteur());
    EXPECT_FALSE(f.colonneSurPages());
    // The pages get the whole width of the window, give or take two pixels.
    EXPECT_GE(f.pages()->width(), VueDocument::LargeurMin - 2);
    capturer(&f, QStringLiteral("document-inspecteur-etroit"));
    // Folded, every setting stays within reach: a tab opens its pane over the pages, which keep
    // their width; the same tab, or Escape in the column, closes it.
    OngletsColonne *onglets = f.barreOutils()->onglets();
    EXPECT_TRUE(onglets->isEnabled());
    EXPECT_EQ(onglets->selectedIndex(), -1) << "no pane is open";
    // A way to close the pane, with its name for the failure messages. Both ways go through the
    // same checks in the loop below.
    struct Fermeture {
        const char *nom;
        std::function<void()> fermer;
    };
    const Fermeture fermetures[] = {
        {"the same tab", [&] { QTest::mouseClick(onglets, Qt::LeftButton, {}, onglets->tabRect(1).center().toPoint()); }},
        {"Escape", [&] {
             // In the column, as after a click in one of its fields.
             f.activateWindow();
             // Takes the first visible widget of the column that accepts the focus by a click, so
             // the test does not depend on a particular field.
             QWidget *champ = nullptr;
             for (QWidget *w : f.inspecteur()->findChildren<QWidget *>())
                 if (!champ && w->isVisible() && (w->focusPolicy() & Qt::ClickFocus))
                     champ = w;
             ASSERT_NE(champ, nullptr);
             champ->setFocus(Qt::MouseFocusReason);
             // The focus arrives only once the window is active, which can take time. Escape sent
             // earlier would not be the key of a focused field.
             ASSERT_TRUE(attendre([&] { return QApplication::focusWidget() == champ; }));
             QTest::keyClick(champ, Qt::Key_Escape);
         }},
    };
    for (const Fermeture &c : fermetures) {
        SCOPED_TRACE(c.nom);
        QTest::mouseClick(onglets, Qt::LeftButton, {}, onglets->tabRect(1).center().toPoint());
        // The click changes the editor's tab at once; the pane itself then slides in, which the
        // next line waits for.
        EXPECT_EQ(e->inspecteur(), O::document);
        ASSERT_TRUE(attendre([&] { return f.inspecteur() && f.inspecteur()->isVisible() && !f.colonneLaterale()->enMouvement(); }));
        EXPECT_TRUE(f.colonneSurPages());
        EXPECT_EQ(f.inspecteur()->titre(), QStringLiteral("Document"));
        EXPECT_EQ(onglets->selectedIndex(), 1);
        EXPECT_GE(f.pages()->width(), VueDocument::LargeurMin - 2) << "the pages keep their width";
        const QRect colonne(f.inspecteur()->mapTo(&f, QPoint(0, 0)), f.inspecteur()->size());
        const QRect pages(f.pages()->mapTo(&f, QPoint(0, 0)), f.pages()->size());
        EXPECT_EQ(colonne.right(), f.width() - 1) << "at the window's right";
        // Overlapping is what is wanted here, unlike in the wide window, where the column has to
        // start at the right of the pages.
        EXPECT_TRUE(pages.intersects(colonne)) << "over the pages";
        EXPECT_GE(colonne.top(), QRect(f.barreOutils()->mapTo(&f, QPoint(0, 0)), f.barreOutils()->size()).bottom());
        EXPECT_LE(colonne.bottom(), f.height() - 1);
        if (std::string(c.nom) == "Escape")
            capturer(&f, QStringLiteral("document-inspecteur-etroit-ouvert"));
        c.fermer();
        // While folded, closing the pane also clears the editor's tab. This is why the earlier tab
        // has to be remembered apart until the window is wide again.
        EXPECT_EQ(e->inspecteur(), std::nullopt);
        EXPECT_TRUE(attendre([&] { return !f.inspecteur() && !f.colonneLaterale()->enMouvement(); }));
        EXPECT_FALSE(f.colonneSurPages());
    }
    // The Format tab too: the text settings, over the pages.
    onglets->presser(0);
    EXPECT_TRUE(attendre([&] { return f.inspecteur() && f.inspecteur()->isVisible(); }));
    EXPECT_TRUE(f.colonneSurPages());
    // Pressing the same tab again closes the pane, so the window is widened with nothing open.
    onglets->presser(0);
    // Wide again, the column stands beside the pages on the tab it showed before it folded.
    f.resize(VueDocument::LargeurPagesMin + Inspecteur::Largeur + 10, VueDocument::HauteurMin);
    attendre([&] { return f.inspecteur() != nullptr; });
    EXPECT_FALSE(f.colonneRepliee());
    EXPECT_FALSE(f.colonneSurPages());
    // Document was opened and closed twice during the fold, and Format once. None of it counts:
    // the tab that returns is the one shown before the fold.
    EXPECT_EQ(e->inspecteur(), O::format) << "the tab of before the fold";
    EXPECT_TRUE(onglets->isEnabled());
    onglets->presser(1);
    EXPECT_EQ(e->inspecteur(), O::document) << "unfolded, the tabs switch the pane shown";
    EXPECT_TRUE(attendre([&] { return f.inspecteur() && f.inspecteur()->isVisible(); }));
    r.setDisposition(DispositionInterface::colonne);
}
