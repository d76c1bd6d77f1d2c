// The footnotes sheet: every note listed in numeric order, a note's text changed, a note
// removed with its call by emptying its field, the renumbering, Escape applying nothing, and
// the list read again when the notes change under the open sheet.

#include "FeuillesFixture.h"

#include "app/sheets/ChampTexte.h"
#include "app/sheets/FeuilleNotes.h"

#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// A body with a call for each number, and the notes' texts.
DocumentTexte avecNotes(const QList<int> &numeros)
{
    // For {1, 2} the body is "Phrase 11. Phrase 22. \n". The second digit of each pair is the
    // call, so the calls sit at 8 and 19, positions the tracking test relies on.
    MutableAttributedString corps;
    DocumentTexte d;
    for (int n : numeros) {
        corps.append(QStringLiteral("Phrase %1").arg(n), corpsDeTexte());
        // The number is both the visible text of the call and the value of its attribute, and the
        // note is stored below under the same number; this ties the two together.
        corps.append(QString::number(n), corpsDeTexte().with(AttributsVL::appelNote(), n));
        corps.append(QStringLiteral(". "), corpsDeTexte());
        d.notes.insert(n, Editeur::texteNote(n, AttributedString(QStringLiteral("Note numéro %1").arg(n), corpsDeTexte())));
    }
    corps.append(QStringLiteral("\n"), corpsDeTexte());
    d.corps = corps;
    return d;
}

// Returns the numbers in the order the calls stand in the text, which shows a renumbering as well
// as a removal. Runs without a call have no integer value and are skipped.
QList<int> appels(const TextStorage &t)
{
    QList<int> l;
    t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (v.isInt())
            l.append(v.toInt());
    });
    return l;
}

} // namespace

class FeuilleNotesTest : public FeuillesTest {
protected:
    // The flag has the sheet opened; it reads the notes then, so a test must prepare its document
    // first.
    FeuilleNotes *ouvrirFeuille()
    {
        e->setEditionNotes(true);
        return feuille<FeuilleNotes>();
    }
    // Uses key events so that the field sees an edit by the user. An empty text leaves the field
    // empty, which is how a test asks for a note's removal.
    static void remplacerTexte(ChampTexte *champ, const QString &texte)
    {
        champ->setFocus();
        champ->selectAll();
        QTest::keyClick(champ, Qt::Key_Backspace);
        QTest::keyClicks(champ, texte);
    }
};

TEST_F(FeuilleNotesTest, WithoutNotesSaysHowToAddOneAndSavingStillMarksTheDocumentEdited)
{
    preparer(documentDe(QStringLiteral("Sans note\n")));
    FeuilleNotes *f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->textes().isEmpty());
    // Without notes there is no scrolling list at all, so the pointer is null and must be tested
    // before use.
    EXPECT_EQ(f->liste(), nullptr);
    QStringList textes;
    for (QLabel *l : f->findChildren<QLabel *>())
        textes << l->text();
    EXPECT_TRUE(textes.contains(QStringLiteral("Aucune note. Pour en ajouter une : Insérer ▸ Note de bas de page.")));
    capturer(f, QStringLiteral("feuille-notes-vide"));
    // Listens only from here on, so that the signals of preparing the document are not counted.
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionNotes());
    EXPECT_TRUE(fenetres::attendre([&] { return modifie.count() > 0; }));
}

TEST_F(FeuilleNotesTest, ChangesAndRemovalsReachTheDocumentOnlyOnSave)
{
    preparer(avecNotes({1, 2, 10}));
    // A copy of the text at this point; texte() itself follows the later changes.
    const AttributedString initial = texte();
    FeuilleNotes *f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    // The keys are compared as integers; sorted as text, 10 would come before 2.
    EXPECT_EQ(f->textes().keys(), (QList<int>{1, 2, 10})) << "numeric order";
    ASSERT_NE(f->champ(2), nullptr);
    EXPECT_EQ(f->champ(2)->texte(), QStringLiteral("Note numéro 2"));
    capturer(f, QStringLiteral("feuille-notes"));

    // Escape applies nothing.
    remplacerTexte(f->champ(1), QStringLiteral("Autre"));
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(fermee());
    EXPECT_EQ(AttributedString(texte()), initial);
    EXPECT_FALSE(e->editionNotes());

    f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    // Notes 1 and 2 are edited and Return is pressed in the untouched field of 10, so one save has
    // to gather what stands in the other fields too.
    remplacerTexte(f->champ(1), QStringLiteral("Premiere, revue"));
    remplacerTexte(f->champ(2), QStringLiteral("   "));  // spaces only: removed
    // Return in a field saves.
    QTest::keyClick(f->champ(10), Qt::Key_Return);
    ASSERT_TRUE(fermee());
    traiterEvenements();
    EXPECT_EQ(appels(texte()), (QList<int>{1, 2})) << "the call of 2 is gone, 10 renumbered 2";
    // "Phrase 22" was the sentence with its call. The sentence stays as "Phrase 2" and only the
    // call's digit is removed.
    EXPECT_FALSE(texte().string().contains(QStringLiteral("Phrase 22")));
    QList<QPair<int, QString>> notes = e->listeNotes();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].second, QStringLiteral("Premiere, revue"));
    // The former note 10 now comes second with its own text: renumbering moves the text along with
    // the call.
    EXPECT_EQ(notes[1].second, QStringLiteral("Note numéro 10"));

    // The sheet opened after an undo shows the notes as they are then.
    annulation.undo();
    traiterEvenements();
    f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->textes().keys(), (QList<int>{1, 2, 10}));
    EXPECT_EQ(f->textes().value(2), QStringLiteral("Note numéro 2"));
    cliquer(f->annuler());
    ASSERT_TRUE(fermee());
}

TEST_F(FeuilleNotesTest, ALineBreakIsNotEmptyAndTwentyNotesScrollInsideTheSheet)
{
    QList<int> numeros;
    for (int i = 1; i <= 20; ++i)
        numeros << i;
    preparer(avecNotes(numeros));
    FeuilleNotes *f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->liste(), nullptr);
    // The list's height stops at 360 while its content is taller, which leaves room for the button
    // checked below.
    EXPECT_LE(f->liste()->height(), 360);
    EXPECT_GT(f->liste()->widget()->sizeHint().height(), 360) << "the rows scroll";
    EXPECT_TRUE(f->confirmer()->isVisible());
    capturer(f, QStringLiteral("feuille-notes-vingt"));
    ChampTexte *champ = f->champ(3);
    champ->setFocus();
    champ->selectAll();
    QTest::keyClick(champ, Qt::Key_Backspace);
    // Shift+Return puts a line break in the field, whereas plain Return would save the sheet.
    QTest::keyClick(champ, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f->textes().value(3), QStringLiteral("\n"));
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    // Unlike the field of spaces in the test above, one holding only a line break does not count
    // as empty, so no call is removed.
    EXPECT_EQ(appels(texte()).size(), 20) << "a note of line breaks stays";
}

TEST_F(FeuilleNotesTest, TheOpenSheetFollowsNotesChangedUnderIt)
{
    preparer(avecNotes({1, 2}));
    FeuilleNotes *f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    // Typed but not saved: this text exists only in the sheet when the document changes.
    remplacerTexte(f->champ(1), QStringLiteral("Tapee"));
    // The second note changes in the document while the sheet is open.
    QMap<int, QString> textes{{2, QStringLiteral("Changée ailleurs")}};
    e->appliquerNotes(textes);
    // The sheet reads the notes again after the call returns, hence the wait. It has to merge: the
    // new text for note 2, the user's unsaved text for note 1.
    ASSERT_TRUE(fenetres::attendre([&] { return f->textes().value(2) == QStringLiteral("Changée ailleurs"); }));
    EXPECT_EQ(f->textes().value(1), QStringLiteral("Tapee")) << "what the user typed stays";
    EXPECT_EQ(f->champ(2)->texte(), QStringLiteral("Changée ailleurs"));
    cliquer(f->annuler());
    ASSERT_TRUE(fermee());
}

TEST_F(FeuilleNotesTest, ANoteRemovedWhileTrackingChangesKeepsItsTextForARefusal)
{
    preparer(avecNotes({1, 2}));
    // Turned on before the sheet is saved, so that the removal is recorded as a suggestion and not
    // carried out.
    e->setSuiviModifications(true);
    FeuilleNotes *f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    remplacerTexte(f->champ(1), QString());
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    traiterEvenements();
    // The call stays, struck as a tracked deletion, and its note with it.
    EXPECT_EQ(appels(texte()), (QList<int>{1, 2}));
    bool barre = false;
    texte().enumerateAttribute(AttributsVL::suppression(), texte().fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        // Position 8 is the call of note 1, after the eight characters of "Phrase 1". The run has
        // to cover it, whatever its start and length.
        if (v.isValid() && r.location <= 8 && r.location + r.length > 8)
            barre = true;
    });
    EXPECT_TRUE(barre);
    const QList<QPair<int, QString>> notes = e->listeNotes();
    ASSERT_EQ(notes.size(), 2);
    // The emptied field did not erase the stored text: refusing the deletion has to give back a
    // call with its note.
    EXPECT_EQ(notes[0].second, QStringLiteral("Note numéro 1"));
}

TEST_F(FeuilleNotesTest, EachFieldGrowsWithItsNoteAndTheListShowsItWhole)
{
    // A note of several lines used to show on one clipped line.
    DocumentTexte d = avecNotes({1, 2});
    const QString longue = QStringLiteral("Une note assez longue pour tenir sur plusieurs lignes du champ, "
                                          "avec encore quelques mots de plus pour passer la troisième ligne.");
    // Inserting under an existing key replaces the short text of note 1; note 2 stays short for
    // comparison.
    d.notes.insert(1, Editeur::texteNote(1, AttributedString(longue, corpsDeTexte())));
    preparer(d);
    FeuilleNotes *f = ouvrirFeuille();
    ASSERT_NE(f, nullptr);
    ChampTexte *champ = f->champ(1);
    ASSERT_NE(champ, nullptr);
    const int ligne = champ->fontMetrics().lineSpacing();
    // Counts the lines after wrapping, from the layout of the first text block. That is enough
    // because the note has no line break and so forms a single block.
    auto lignes = [](ChampTexte *c) { return c->document()->firstBlock().layout()->lineCount(); };
    // The field gets its width and height as the sheet is laid out, so the condition is polled. At
    // least two lines are required, or a field of fixed height could pass.
    EXPECT_TRUE(fenetres::attendre([&] { return lignes(champ) >= 2 && champ->height() >= lignes(champ) * ligne; }))
        << champ->height() << " px for " << lignes(champ) << " lines of " << ligne;
    // The visible part has to be as tall as the rows, so a grown field is not cut off by the list
    // around it.
    EXPECT_TRUE(fenetres::attendre([&] { return f->liste()->viewport()->height() >= f->liste()->widget()->height(); }));
    // The bound leaves room for the margins and still fails if the short field grew along with the
    // long one.
    EXPECT_LE(f->champ(2)->height(), 2 * ligne + 20) << "a short note stays short";
    capturer(f, QStringLiteral("feuille-notes-longue"));
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
}
