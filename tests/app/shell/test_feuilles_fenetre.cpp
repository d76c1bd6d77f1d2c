// The sheets of the document window opened from the menus: each one shows on the window,
// window-modal, applies through the window's editor as one named undo step, and its menu
// flag returns to false when it closes.
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/Menus.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "app/sheets/ChampTexte.h"
#include "app/sheets/FeuilleCommentaire.h"
#include "app/sheets/FeuilleLien.h"
#include "app/sheets/FeuilleNotes.h"
#include "app/sheets/FeuilleParagraphe.h"
#include "app/sheets/FeuilleStyle.h"
#include "app/sheets/PanneauCommentaires.h"
#include "Word/modele/Commentaire.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Pickers.h"
#include "platform/ui/UndoManager.h"

#include "Captures.h"
#include "common/Fenetres.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/AttributsVL.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;

// Fixture with one titled document in a shown window, made anew for each test. A test finds a menu
// item with action(), triggers it, gets the sheet from feuille() and waits with fermee() once it
// has confirmed or cancelled. The text starts with nine characters of title, so the body begins at
// index 9; the positions used in the tests rest on that.
class FeuillesFenetre : public ::testing::Test {
protected:
    void SetUp() override
    {
        DocumentTexte d;
        // A title, then a sentence with the calls of notes 1 and 2.
        const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs();
        // "Un titre" and its line end fill indices 0 to 8. The body follows: "Du texte" from 9,
        // the first call at 17 and the second at 28.
        MutableAttributedString texte(QStringLiteral("Un titre\n"), StyleParagraphe(StyleParagraphe::titre1).attributs());
        texte.append(QStringLiteral("Du texte"), corps);
        // A call is a visible digit that also carries the note's number as an attribute; the two
        // have to agree with the key of the note inserted below.
        texte.append(QStringLiteral("1"), corps.with(AttributsVL::appelNote(), 1));
        texte.append(QStringLiteral(" et encore"), corps);
        texte.append(QStringLiteral("2"), corps.with(AttributsVL::appelNote(), 2));
        texte.append(QStringLiteral(".\n"), corps);
        d.corps = texte;
        d.notes.insert(1, Editeur::texteNote(1, AttributedString(QStringLiteral("Première note"), corps)));
        d.notes.insert(2, Editeur::texteNote(2, AttributedString(QStringLiteral("Seconde note"), corps)));
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("d.docx"));
        // Written and read again so that the window works on a document as it comes from a file.
        // The folder goes when SetUp returns.
        EcrivainDocx::ecrireFichier(d, chemin);
        document = std::make_unique<DocumentTexteFichier>();
        std::atomic_bool non{false};
        document->read(chemin, ContentType{QStringLiteral("org.openxmlformats.wordprocessingml.document"), {}, {}, {}, false},
                       non);
        fenetre = std::make_unique<VueDocument>(*document);
        fenetre->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    }
    void TearDown() override
    {
        // The window was built on the document, so it is destroyed first.
        fenetre.reset();
        document.reset();
    }
    Editeur &editeur() { return *fenetre->editeur(); }
    // Looks the item up by its present titles. Some of these change with the state, so a test may
    // have to ask again until the new wording is there.
    QAction *action(const QStringList &chemin) { return Menus::action(fenetre.get(), chemin); }
    template <class F>
    F *feuille()
    {
        // A sheet closed just before may still be there, hidden, until it is deleted.
        F *f = nullptr;
        // The result of the wait is not used: when it runs out, f is still null and the caller's
        // assertion reports it. If several sheets of the type are visible, the last one found is
        // returned.
        attendre([&] {
            for (F *g : fenetre->findChildren<F *>())
                if (g->isVisible())
                    f = g;
            return f != nullptr;
        });
        return f;
    }
    // Waits until no sheet of the window is visible. Hidden ones awaiting deletion count as
    // closed, and so does an empty list, for which none_of is true.
    bool fermee()
    {
        return attendre([&] {
            const auto l = fenetre->findChildren<Feuille *>();
            return std::none_of(l.cbegin(), l.cend(), [](Feuille *f) { return f->isVisible(); });
        });
    }

    // Declared before the window, so it would also outlive it in the reverse order of destruction.
    std::unique_ptr<DocumentTexteFichier> document;
    std::unique_ptr<VueDocument> fenetre;
};

} // namespace

TEST_F(FeuillesFenetre, NotesFromTheFormatMenu)
{
    QAction *a = action({QStringLiteral("Format"), QStringLiteral("Modifier les notes…")});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_TRUE(editeur().editionNotes());
    auto *f = feuille<FeuilleNotes>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), fenetre.get());
    EXPECT_EQ(f->windowModality(), Qt::WindowModal);
    ASSERT_EQ(f->textes().keys(), (QList<int>{1, 2}));
    EXPECT_EQ(f->textes().value(1), QStringLiteral("Première note"));
    capturer(fenetre.get(), QStringLiteral("fenetre-feuille-notes"));
    // The first note emptied: its call goes and the second becomes note 1.
    ChampTexte *champ = f->champ(1);
    champ->setFocus();
    champ->selectAll();
    // Emptying the field is how a note is deleted from this sheet; there is no separate command in
    // this test.
    QTest::keyClick(champ, Qt::Key_Backspace);
    QTest::mouseClick(f->confirmer(), Qt::LeftButton);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().editionNotes());
    const QList<QPair<int, QString>> notes = editeur().listeNotes();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0], (QPair<int, QString>(1, QStringLiteral("Seconde note"))));
    // The call at 17 is gone and the remaining one, formerly "2", now reads "1", so both the text
    // and the list are renumbered.
    EXPECT_EQ(editeur().manuscrit()->texte().string(), QStringLiteral("Un titre\nDu texte et encore1.\n"));
    // The name may be set a little later, so it is waited for; the check that follows reports a
    // failure with the actual name.
    attendre([&] { return !document->undoManager()->undoActionName().isEmpty(); });
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Supprimer la note"));
    // Undone from the Edit menu (its entry named after the step once the commands have read
    // it), then the sheet shows both notes again.
    QAction *annuler = nullptr;
    ASSERT_TRUE(attendre([&] {
        // The title is asked for again at each attempt, because it includes the step's name and
        // the menu may not have caught up yet.
        return (annuler = action({QStringLiteral("Édition"), document->undoManager()->undoMenuItemTitle()})) != nullptr;
    }));
    annuler->trigger();
    // A single undo brings back the note, its call and the old numbering together.
    ASSERT_EQ(editeur().listeNotes().size(), 2);
    a->trigger();
    f = feuille<FeuilleNotes>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->textes().keys(), (QList<int>{1, 2}));
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().editionNotes());
}

TEST_F(FeuillesFenetre, LinkCommentAndPanelFromTheRevisionMenu)
{
    // "Lien…" on a selected word.
    editeur().zoneActive()->setSelectedRange(Range(9, 2));
    // The selection was set from code, so the editor's state is brought up to date before the menu
    // is used.
    editeur().actualiserEtat();
    QAction *lien = action({QStringLiteral("Révision"), QStringLiteral("Lien…")});
    ASSERT_NE(lien, nullptr);
    lien->trigger();
    auto *f = feuille<FeuilleLien>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->texte()->text(), QStringLiteral("Du"));
    QTest::keyClicks(f->adresse(), QStringLiteral("exemple.fr"));
    QTest::keyClick(f->adresse(), Qt::Key_Return);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().editionLien());
    EXPECT_EQ(editeur().manuscrit()->texte().attribute(Attr::Link, 9).toUrl(), QUrl(QStringLiteral("https://exemple.fr")));

    // "Nouveau commentaire…" adds a comment on the selection and shows the panel.
    QAction *nouveau = action({QStringLiteral("Révision"), QStringLiteral("Nouveau commentaire…")});
    ASSERT_NE(nouveau, nullptr);
    nouveau->trigger();
    auto *c = feuille<FeuilleCommentaire>();
    ASSERT_NE(c, nullptr);
    QTest::keyClicks(c->texte(), QStringLiteral("A relire"));
    QTest::mouseClick(c->confirmer(), Qt::LeftButton);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().nouveauCommentaire());
    ASSERT_EQ(editeur().manuscrit()->commentaires().size(), 1);
    // The panel was not asked for: adding a comment opens it.
    EXPECT_TRUE(editeur().panneauCommentaires());
    PanneauCommentaires *p = nullptr;
    // The panel can appear before its rows do, so the wait asks for both. The first test also
    // keeps a null panel from being dereferenced.
    ASSERT_TRUE(attendre([&] { return (p = PanneauCommentaires::de(fenetre.get())) && p->lignes().size() == 1; }));
    capturer(fenetre.get(), QStringLiteral("fenetre-panneau-commentaires"));

    // The menu item (worded so once the commands have read the panel shown) hides it again.
    QAction *masquer = nullptr;
    ASSERT_TRUE(attendre([&] {
        // The item gets this wording only while the panel is shown, so finding it also proves that
        // the menu has followed the state.
        return (masquer = action({QStringLiteral("Révision"), QStringLiteral("Masquer les commentaires")})) != nullptr;
    }));
    masquer->trigger();
    EXPECT_FALSE(editeur().panneauCommentaires());
    ASSERT_TRUE(attendre([&] { return PanneauCommentaires::de(fenetre.get()) == nullptr; }));
}

TEST_F(FeuillesFenetre, ParagraphFromTheFormatMenu)
{
    // A caret without a selection, one character into the body. The setting has to apply to the
    // whole paragraph around it.
    editeur().zoneActive()->setSelectedRange(Range(10, 0));
    editeur().actualiserEtat();
    QAction *a = action({QStringLiteral("Format"), QStringLiteral("Paragraphe…")});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_TRUE(editeur().editionParagraphe());
    auto *f = feuille<FeuilleParagraphe>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), fenetre.get());
    EXPECT_EQ(f->windowModality(), Qt::WindowModal);
    capturer(fenetre.get(), QStringLiteral("fenetre-feuille-paragraphe"));
    f->alignement()->setCurrentIndex(1);  // Centré
    QTest::mouseClick(f->confirmer(), Qt::LeftButton);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().editionParagraphe());
    // A reference to the live text and not a copy, so the same variable shows the state after the
    // undo as well.
    const TextStorage &t = editeur().manuscrit()->texte();
    EXPECT_EQ(t.attribute(Attr::ParagraphStyle, 10).paragraphStyle().alignment, TextAlignment::Center);
    // Index 0 is in the title, which shows that the neighbouring paragraph was left alone.
    EXPECT_NE(t.attribute(Attr::ParagraphStyle, 0).paragraphStyle().alignment, TextAlignment::Center);
    attendre([&] { return document->undoManager()->undoActionName() == QStringLiteral("Paragraphe"); });
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Paragraphe"));
    // Undone from the Edit menu (its entry named after the step once the commands have read it).
    QAction *annuler = nullptr;
    ASSERT_TRUE(attendre([&] {
        return (annuler = action({QStringLiteral("Édition"), document->undoManager()->undoMenuItemTitle()})) != nullptr;
    }));
    annuler->trigger();
    EXPECT_NE(t.attribute(Attr::ParagraphStyle, 10).paragraphStyle().alignment, TextAlignment::Center);
}

TEST_F(FeuillesFenetre, StylesFromTheFormatMenu)
{
    // The caret is in the title, so the sheet has to open on that paragraph's style, Heading1, and
    // not on a default.
    editeur().zoneActive()->setSelectedRange(Range(2, 0));
    editeur().actualiserEtat();
    QAction *a = action({QStringLiteral("Format"), QStringLiteral("Styles…")});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    auto *f = feuille<FeuilleStyle>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), QStringLiteral("Heading1"));
    capturer(fenetre.get(), QStringLiteral("fenetre-feuille-style"));
    QTest::mouseClick(f->italique(), Qt::LeftButton);
    QTest::mouseClick(f->confirmer(), Qt::LeftButton);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().editionStyles());
    const TextStorage &t = editeur().manuscrit()->texte();
    // The style is changed and not the selection: with a bare caret at 2, the title's text from
    // index 0 turns italic while the body at 10 keeps its font.
    EXPECT_TRUE(t.attribute(Attr::Font, 0).font().italic);
    EXPECT_FALSE(t.attribute(Attr::Font, 10).font().italic);
    attendre([&] { return !document->undoManager()->undoActionName().isEmpty(); });
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Modifier le style"));

    // Escape closes the sheet and applies nothing.
    a->trigger();
    f = feuille<FeuilleStyle>();
    ASSERT_NE(f, nullptr);
    // Toggles bold in the sheet and then leaves with Escape. The last check can tell the
    // difference because the title is not bold to begin with.
    QTest::mouseClick(f->gras(), Qt::LeftButton);
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(editeur().editionStyles());
    EXPECT_FALSE(t.attribute(Attr::Font, 0).font().bold);
}
