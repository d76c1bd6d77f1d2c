// The comments panel and the new-comment sheet: comments listed in text order with their
// passage, a click selecting the passage, the row under the caret highlighted, resolve and
// reopen, editing in place (an empty draft keeps the old text), deletion with its undo, the
// sheet adding a comment on the selection; and the track-changes menu of the bar.

#include "FeuillesFixture.h"

#include "app/sheets/ChampTexte.h"
#include "app/sheets/FeuilleCommentaire.h"
#include "app/sheets/MenuRevision.h"
#include "app/sheets/PanneauCommentaires.h"
#include "kit/BramwelUI/KitColor.h"
#include "platform/text/TextAttachment.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>

namespace {

// Author and initials are the same for all comments made here, and they start unresolved, so tests
// vary just the id, the text and the date.
Commentaire commentaire(int id, const QString &texte, const QDateTime &date)
{
    return Commentaire(id, QStringLiteral("Anne Testeuse"), QStringLiteral("AT"), date, texte, false);
}

// "premier passage commenté" carries comment 7, "second" comment 3, in that order.
DocumentTexte avecCommentaires()
{
    // The offsets below count characters: "Début " takes 0 to 5, the first passage 6 to 29, " puis
    // " 30 to 35, and "second" 36 to 41.
    const QString s = QStringLiteral("Début premier passage commenté puis second ici.\n");
    MutableAttributedString corps(s, corpsDeTexte());
    corps.addAttribute(AttributsVL::commentaire(), 7, Range(6, 24));
    corps.addAttribute(AttributsVL::commentaire(), 3, Range(36, 6));
    DocumentTexte d = documentDe(corps);
    const QDateTime date(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);
    // Comment 7 has both the higher id and the later date, yet its passage comes first. Sorting by
    // id or by date would give 3, 7, so the expected 7, 3 can come from the text order.
    d.commentaires.insert(7, commentaire(7, QStringLiteral("À revoir"), date.addDays(2)));
    d.commentaires.insert(3, commentaire(3, QStringLiteral("D'accord"), date));
    return d;
}

// Finds a label of the row by its object name. A null row or a missing label gives an empty
// string, so the comparison in the test fails instead of crashing.
QString texteDe(QWidget *ligne, const char *nom)
{
    auto *l = ligne ? ligne->findChild<QLabel *>(QString::fromLatin1(nom)) : nullptr;
    return l ? l->text() : QString();
}

} // namespace

// Adds a real main window to the base fixture, because the panel is looked up from the window that
// presents the editor.
class PanneauTest : public FeuillesTest {
protected:
    std::unique_ptr<QMainWindow> principale;

    void TearDown() override
    {
        // The window goes before the base class tears down, since its sheets and panel work on the
        // editor held by that base.
        principale.reset();
        FeuillesTest::TearDown();
    }
    // The editor in a main window that presents its sheets and the panel, as the document window.
    PanneauCommentaires *ouvrirPanneau(const DocumentTexte &d)
    {
        e = ouvrir(d);
        principale = std::make_unique<QMainWindow>();
        principale->resize(900, 700);
        principale->setCentralWidget(new QWidget);
        PresentationFeuilles::installer(principale.get(), *e);  // the sheets and the panel's column
        principale->show();
        // EXPECT and not ASSERT: a fatal GoogleTest assertion returns without a value, which does
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(principale.get()));
        e->setPanneauCommentaires(true);
        PanneauCommentaires *p = nullptr;
        // The condition also assigns p. If the panel does not appear in time p stays null, which
        // is why callers check the result before using it.
        fenetres::attendre([&] { return (p = PanneauCommentaires::de(principale.get())) != nullptr; });
        return p;
    }
    // Refreshes the panel before reading its rows, so callers see the current comments without
    // waiting for an update. The id is read from a property on the row widget.
    QList<int> ids(PanneauCommentaires *p)
    {
        p->actualiser();
        QList<int> l;
        for (QWidget *w : p->lignes())
            l << w->property("commentaire").toInt();
        return l;
    }
};

TEST_F(PanneauTest, ListsCommentsInTextOrderAndJumpsToTheirPassage)
{
    PanneauCommentaires *p = ouvrirPanneau(avecCommentaires());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width(), PanneauCommentaires::Largeur);
    EXPECT_EQ(ids(p), (QList<int>{7, 3})) << "by the start of the passage, not by id or date";
    EXPECT_EQ(texteDe(p->ligne(7), "passage"), QStringLiteral("« premier passage commenté »"));
    EXPECT_EQ(texteDe(p->ligne(7), "texte"), QStringLiteral("À revoir"));
    capturer(principale.get(), QStringLiteral("panneau-commentaires"));

    // A click on the row selects the whole passage; the row under the caret is highlighted.
    QWidget *ligne = p->ligne(3);
    // The click lands on the row itself, 6 pixels in from its right edge and 6 down from its top.
    QTest::mouseClick(ligne, Qt::LeftButton, {}, QPoint(ligne->width() - 6, 6));
    EXPECT_EQ(zone()->selectedRange(), Range(36, 6));
    // A bare caret at 10 lies inside the first passage, 6 to 29, so comment 7 becomes the current
    // one although the click had selected comment 3.
    selectionner(Range(10, 0));
    ASSERT_TRUE(fenetres::attendre([&] { return e->commentaireSousCurseur() == 7; }));
    // The row is looked up again at each attempt and tested for null, so no pointer is kept to a
    // row that a refresh may have replaced.
    ASSERT_TRUE(fenetres::attendre([&] { return p->ligne(7) && p->ligne(7)->property("sousCurseur").toBool(); }));
}

TEST_F(PanneauTest, WhatTheDocumentWroteIsShownAsWrittenNeverAsMarkup)
{
    // A comment whose author, passage and text look like HTML, as a hostile document may write.
    const QString lien = QStringLiteral("<a href=file:///etc/passwd>Anne</a>");
    const QString image = QStringLiteral("<img src=file:///etc/hosts>");
    MutableAttributedString corps(image + QStringLiteral(" et la suite.\n"), corpsDeTexte());
    // The mark covers just the tag-like text, so the quoted passage must stop before " et la
    // suite.".
    corps.addAttribute(AttributsVL::commentaire(), 1, Range(0, image.size()));
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(1, Commentaire(1, lien, QStringLiteral("AT"), QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC),
                                         QStringLiteral("<b>gras</b>"), false));
    PanneauCommentaires *p = ouvrirPanneau(d);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ids(p), QList<int>{1});
    QWidget *ligne = p->ligne(1);
    EXPECT_EQ(texteDe(ligne, "auteur"), lien);
    EXPECT_EQ(texteDe(ligne, "passage"), QStringLiteral("« ") + image + QStringLiteral(" »"));
    // The comparisons above are not enough: QLabel::text() returns the string it was given even
    // when the label renders it as rich text. The default format guesses from the content, so each
    // label must be set to plain text explicitly.
    for (const char *nom : {"auteur", "passage", "texte"}) {
        auto *l = ligne->findChild<QLabel *>(QString::fromLatin1(nom));
        ASSERT_NE(l, nullptr) << nom;
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << nom;
    }
}

TEST_F(PanneauTest, ThePassageIsQuotedByItsWordsWithoutNoteCallsOrPictures)
{
    // "ici" followed by its note's call and a picture, all under comment 5; "là" with an
    // endnote's call and a line break inside, under comment 6.
    MutableAttributedString corps(QStringLiteral("Voir ici"), corpsDeTexte());
    corps.append(QStringLiteral("1"), corpsDeTexte().with(Attr::BaselineOffset, 4.0).with(AttributsVL::appelNote(), 1));
    corps.append(QString(QChar(AttachmentCharacter)),
                 corpsDeTexte().with(Attr::Attachment, TextAttachment::create(png(8, 8), QStringLiteral("public.png"),
                                                                                 QSizeF(6, 6))));
    corps.append(QStringLiteral(" puis là"), corpsDeTexte());
    corps.append(QStringLiteral("i"), corpsDeTexte().with(Attr::BaselineOffset, 4.0).with(AttributsVL::appelNoteFin(), 1));
    corps.append(QStringLiteral("\u2028encore.\n"), corpsDeTexte());
    // Marks are added once the whole text is assembled, as offsets count all the pieces. Here 5 to
    // 7 is "ici", 8 the note call and 9 the picture, which leaves "ici" in the quote.
    corps.addAttribute(AttributsVL::commentaire(), 5, Range(5, 5));
    // Covers "là" at 16 and 17, the endnote call at 18, the line separator at 19 and "encore" from
    // 20 to 25. The call is dropped and the separator is quoted as a space, giving "là encore".
    corps.addAttribute(AttributsVL::commentaire(), 6, Range(16, 10));
    DocumentTexte d = documentDe(corps.copy());
    d.notes.insert(1, Editeur::texteNote(1, AttributedString(QStringLiteral("La note"))));
    for (int id : {5, 6})
        d.commentaires.insert(id, commentaire(id, QStringLiteral("c%1").arg(id), QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC)));
    PanneauCommentaires *p = ouvrirPanneau(d);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ids(p), (QList<int>{5, 6}));
    EXPECT_EQ(texteDe(p->ligne(5), "passage"), QStringLiteral("« ici »"));
    EXPECT_EQ(texteDe(p->ligne(6), "passage"), QStringLiteral("« là encore »"));
    // The passage itself is still the whole marked range: a click selects it all.
    EXPECT_EQ(e->listeCommentaires().first().plage, Range(5, 5));
}

TEST_F(PanneauTest, ResolvesReopensEditsAndDeletes)
{
    PanneauCommentaires *p = ouvrirPanneau(avecCommentaires());
    ASSERT_NE(p, nullptr);
    // Called for its refresh alone; the returned list is not needed.
    ids(p);
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);

    // Resolve then reopen: no undo step, the document edited.
    cliquer(p->bouton(7, QStringLiteral("resolu")));
    EXPECT_TRUE(e->manuscrit()->commentaires().value(7).resolu);
    // Resolving changes the document and emits documentModifie, but it stays out of the undo
    // stack, unlike deleting a comment further down.
    EXPECT_FALSE(annulation.canUndo());
    EXPECT_GT(modifie.count(), 0);
    // One button serves both directions, and its label names the next action. The label is polled
    // because the panel may update after the click.
    ASSERT_TRUE(fenetres::attendre([&] { return p->bouton(7, QStringLiteral("resolu"))->text() == QStringLiteral("Rouvrir"); }));
    auto *barre = p->ligne(7)->findChild<QLabel *>(QStringLiteral("texte"));
    ASSERT_NE(barre, nullptr);
    EXPECT_TRUE(barre->font().strikeOut());
    capturer(p, QStringLiteral("panneau-resolu"));
    cliquer(p->bouton(7, QStringLiteral("resolu")));
    EXPECT_FALSE(e->manuscrit()->commentaires().value(7).resolu);
    ASSERT_TRUE(fenetres::attendre([&] { return p->bouton(7, QStringLiteral("resolu"))->text() == QStringLiteral("Résolu"); }));

    // Edit A, then B: B in edition with its own text, A unchanged.
    cliquer(p->bouton(7, QStringLiteral("modifier")));
    // The field puts the caret after the comment's text once it is shown.
    ASSERT_TRUE(fenetres::attendre([&] { return p->champ() != nullptr && p->champ()->textCursor().atEnd(); }));
    // This draft is left unsaved. Opening comment 3 for editing discards it, so comment 7 still
    // reads "À revoir" below.
    QTest::keyClicks(p->champ(), QStringLiteral(" encore"));
    cliquer(p->bouton(3, QStringLiteral("modifier")));
    // Waiting for the caret to reach the end matters: the keys typed next must follow "D'accord"
    // to give "D'accord, merci".
    ASSERT_TRUE(fenetres::attendre([&] { return p->enEdition() == 3 && p->champ() && p->champ()->textCursor().atEnd(); }));
    EXPECT_EQ(p->champ()->texte(), QStringLiteral("D'accord"));
    EXPECT_EQ(e->manuscrit()->commentaires().value(7).texte, QStringLiteral("À revoir"));
    capturer(p, QStringLiteral("panneau-edition"));
    // Return saves.
    QTest::keyClicks(p->champ(), QStringLiteral(", merci"));
    QTest::keyClick(p->champ(), Qt::Key_Return);
    ASSERT_TRUE(fenetres::attendre([&] { return !p->enEdition(); }));
    EXPECT_EQ(e->manuscrit()->commentaires().value(3).texte, QStringLiteral("D'accord, merci"));
    EXPECT_FALSE(annulation.canUndo()) << "a comment's text registers no undo step";

    // An empty draft keeps the old text.
    cliquer(p->bouton(3, QStringLiteral("modifier")));
    ASSERT_TRUE(fenetres::attendre([&] { return p->champ() != nullptr; }));
    p->champ()->selectAll();
    QTest::keyClick(p->champ(), Qt::Key_Backspace);
    // Two spaces replace the erased text, which shows that a draft made of blanks counts as empty,
    // even when saved with the button.
    QTest::keyClicks(p->champ(), QStringLiteral("  "));
    cliquer(p->bouton(3, QStringLiteral("enregistrer")));
    ASSERT_TRUE(fenetres::attendre([&] { return !p->enEdition(); }));
    EXPECT_EQ(e->manuscrit()->commentaires().value(3).texte, QStringLiteral("D'accord, merci"));

    // Delete, then undo.
    cliquer(p->bouton(7, QStringLiteral("supprimer")));
    // The id list is refreshed at each attempt. Deletion removes the comment and its row but
    // leaves the 24 characters of the passage in place.
    ASSERT_TRUE(fenetres::attendre([&] { return ids(p) == QList<int>{3}; }));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Supprimer le commentaire"));
    EXPECT_EQ(texte().string().mid(6, 24), QStringLiteral("premier passage commenté")) << "the text stays";
    annulation.undo();
    // Undo restores the mark as well as the comment, so 7 returns to its place ahead of 3.
    ASSERT_TRUE(fenetres::attendre([&] { return ids(p) == (QList<int>{7, 3}); }));
}

TEST_F(PanneauTest, TheSheetAddsACommentOnTheSelection)
{
    PanneauCommentaires *p = ouvrirPanneau(documentDe(QStringLiteral("Un texte sans commentaire\n")));
    ASSERT_NE(p, nullptr);
    // With no comments the panel shows a dedicated label and has no rows.
    ASSERT_TRUE(fenetres::attendre([&] { return p->findChild<QLabel *>(QStringLiteral("aucunCommentaire")) != nullptr; }));
    EXPECT_TRUE(p->lignes().isEmpty());
    capturer(p, QStringLiteral("panneau-vide"));

    // Selects "texte", characters 3 to 7, as the passage for the new comment.
    selectionner(Range(3, 5));
    cliquer(p->nouveau());
    auto *f = principale->findChild<FeuilleCommentaire *>();
    // The window may hold more than one sheet of this type, or a hidden one, so the loop settles
    // on a visible one. The value found just before is a mere starting point and may be null.
    ASSERT_TRUE(fenetres::attendre([&] {
        for (FeuilleCommentaire *g : principale->findChildren<FeuilleCommentaire *>())
            if (g->isVisible())
                f = g;
        return f && f->isVisible();
    }));
    EXPECT_FALSE(f->confirmer()->isEnabled());
    f->texte()->setFocus();
    QTest::keyClicks(f->texte(), QStringLiteral("  "));
    // Shift+Return adds a line break to the field, whereas Return alone, used below, confirms the
    // sheet.
    QTest::keyClick(f->texte(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(f->confirmer()->isEnabled()) << "spaces and line breaks only";
    QTest::keyClicks(f->texte(), QStringLiteral("mot "));
    EXPECT_TRUE(f->confirmer()->isEnabled());
    capturer(f, QStringLiteral("feuille-commentaire"));
    QTest::keyClick(f->texte(), Qt::Key_Return);
    ASSERT_TRUE(fenetres::attendre([&] { return !f->isVisible(); }));
    EXPECT_FALSE(e->nouveauCommentaire());
    ASSERT_EQ(e->manuscrit()->commentaires().size(), 1);
    // Blanks count when deciding whether the sheet can be confirmed, but they are not trimmed from
    // the result: two spaces, the line break, then "mot" with its trailing space.
    EXPECT_EQ(e->manuscrit()->commentaires().first().texte, QStringLiteral("  \nmot ")) << "stored as typed";
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Commentaire"));
    ASSERT_TRUE(fenetres::attendre([&] { return ids(p).size() == 1; }));

    // Escape closes the sheet without adding.
    e->setNouveauCommentaire(true);
    // The search is repeated because reopening may show another sheet object than the one that was
    // just closed.
    ASSERT_TRUE(fenetres::attendre([&] {
        for (FeuilleCommentaire *g : principale->findChildren<FeuilleCommentaire *>())
            if (g->isVisible())
                f = g;
        return f && f->isVisible();
    }));
    QTest::keyClicks(f->texte(), QStringLiteral("non"));
    // Escape is sent to the sheet and not to its field. The draft "non" is dropped, so the count
    // stays at 1.
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(fenetres::attendre([&] { return !e->nouveauCommentaire(); }));
    EXPECT_EQ(e->manuscrit()->commentaires().size(), 1);

    // Closing the panel.
    cliquer(p->fermer());
    // The editor's flag changes at once, while the removal of the panel from the window is waited
    // for.
    EXPECT_FALSE(e->panneauCommentaires());
    ASSERT_TRUE(fenetres::attendre([&] { return PanneauCommentaires::de(principale.get()) == nullptr; }));
}
