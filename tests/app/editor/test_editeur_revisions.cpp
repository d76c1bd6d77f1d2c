// Reviewing tracked changes, comments and links through the editor's commands: exact results,
// undo names, undo and redo, and what reaches the .docx file.
#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/Revision.h"
#include "app/layout/Listes.h"

#include <QRandomGenerator>
#include <QSignalSpy>

namespace {

// Author that new comments and tracked insertions must carry in these tests. Its initials are
// expected to be "AT".
const QString Auteure = QStringLiteral("Anne Testeuse");

// Received changes get a reviewer other than Auteure, so a test can tell a mark that came with the
// document from one the editor has just made.
std::shared_ptr<const Revision> revision(const QString &auteur = QStringLiteral("Bruno Relecteur"))
{
    // A fixed date in UTC keeps the marks identical from run to run, whatever the machine's clock
    // or time zone.
    return Revision::creer(auteur, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
}

// "a", "bc" inserted, "d", "ef" deleted, "g".
MutableAttributedString texteMarque()
{
    // Ranges are a start and a length: (1, 2) covers "bc" and (4, 2) covers "ef". Accepting both
    // changes therefore gives "abcdg", and refusing both gives "adefg".
    MutableAttributedString t(QStringLiteral("abcdefg"), corpsDeTexte());
    t.addAttribute(AttributsVL::insertion(), revision(), Range(1, 2));
    t.addAttribute(AttributsVL::suppression(), revision(), Range(4, 2));
    return t;
}

// Walks the runs of the text and answers false as soon as one carries an insertion or a deletion.
// The stop flag of the callback is left alone, so the walk goes to the end either way.
bool sansMarques(const AttributedString &t)
{
    bool sans = true;
    t.enumerateAttributes(t.fullRange(), 0, [&](const Attributes &a, Range, bool &) {
        if (a.contains(AttributsVL::insertion()) || a.contains(AttributsVL::suppression()))
            sans = false;
    });
    return sans;
}

// The document saved as .docx and read back.
DocumentTexte relu(const Editeur &e)
{
    // Writing and reading both happen on bytes in memory, so no temporary file is involved. What
    // comes back is what the format kept, not the editor's own state.
    return LecteurDocx::lireOctets(EcrivainDocx::ecrire(e.documentTexte()));
}

// The id and the text vary; the author, the initials and the date are fixed. The author is not
// Auteure, so comments made by the editor stand out from those that came with the document.
Commentaire commentaire(int id, const QString &texte)
{
    return Commentaire(id, QStringLiteral("Claire Dumas"), QStringLiteral("CD"),
                       QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC), texte, false);
}

}  // namespace

// Reviews the whole text in both directions, with tracking off and on. With tracking on, the
// characters that go must really leave the text: a reviewed change that came back as a new tracked
// deletion would fail both the text check and the mark check.
TEST_F(EditeurTest, AcceptingAndRefusingChangesIsOneNamedStepUndoneAndRedoneExactly)
{
    struct Cas {
        const char *titre;
        bool accepter;
        bool suivi;  // tracking on while reviewing
        QString attendu;
        const char *nom;
    };
    // Accepting keeps the inserted "bc" and drops the deleted "ef"; refusing does the reverse.
    // Tracking must make no difference, so the last two rows expect the same text and action names
    // as the first two.
    const QList<Cas> cas{
        {"accept all", true, false, QStringLiteral("abcdg"), "Accepter les modifications"},
        {"refuse all", false, false, QStringLiteral("adefg"), "Refuser les modifications"},
        {"accept all while tracking", true, true, QStringLiteral("abcdg"), "Accepter les modifications"},
        {"refuse all while tracking", false, true, QStringLiteral("adefg"), "Refuser les modifications"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre);
        MutableAttributedString corps = texteMarque();
        // Bold covers "cde": it starts in the middle of the insertion and ends in the middle of
        // the deletion. Each change is then split into two runs of different formatting, which
        // must still be reviewed whole.
        corps.addAttribute(Attr::Font, calibri(12, true), Range(2, 3));  // formatting across a change
        auto e = ouvrir(documentDe(corps));
        e->setSuiviModifications(c.suivi);
        TextStorage &t = e->manuscrit()->texte();
        // Copied before the command, attributes included, since undo has to bring back the marks
        // and the bold as well as the letters.
        const AttributedString avant = t.copy();
        // The caret sits between "f" and "g", after both changes, so the review has to move it.
        e->zoneActive()->setSelectedRange(Range(6, 0));
        // With true as the last argument the empty range does not limit anything: both changes are
        // reviewed. The tests that review a part of the text pass their range with false.
        e->accepterOuRefuserModifications(c.accepter, Range(), true);
        EXPECT_EQ(t.string(), c.attendu);
        EXPECT_TRUE(sansMarques(t)) << t.debugString().toStdString();
        // The bold "c" (and "d") keep their formatting.
        EXPECT_TRUE(t.attributes(c.accepter ? 2 : 1).value(Attr::Font).font().bold);
        // The caret ends where the first change began, just after "a", whether "bc" stayed or
        // went.
        EXPECT_EQ(e->zoneActive()->selectedRange(), Range(1, 0));
        EXPECT_EQ(e->nombreRevisions(), 0);
        annuleEtRetablit(annulation, t, avant, QString::fromUtf8(c.nom));
    }
}

// Checks that the renumbering caused by a refusal belongs to the same undo step as the refusal,
// and that undoing does not trigger a renumbering of its own.
TEST_F(EditeurTest, UndoingARefusalThatNumberedAListGivesTheLabelsBackAsTheyWere)
{
    // A received list whose labels the sender left as they were ("1" twice), with another
    // reviewer's insertions in both items: refusing them all numbers that list afresh. Undone,
    // the text, its marks and the sender's labels come back exactly, and stay so: the list was
    // numbered again once undone, as a step of its own, whose undo owed the same numbering
    // again (the document never came back and undo went round in circles).
    MutableAttributedString corps(QStringLiteral("Ax\nBy\nFin\n"), corpsDeTexte());
    // Range(0, 6) spans "Ax\n" and "By\n", so "Fin" stays outside the list. The labels are real
    // characters in the text, written between two tabs.
    appliquerListe(std::make_shared<TextList>(TextList::MarkerDecimal), plagesParagraphes(corps, Range(0, 6)), corps);
    // The added 1 skips the leading tab and lands on the digit. It also turns a failed search, -1,
    // into 0, which the assertion below catches before the position is used.
    const int deux = int(corps.string().indexOf(QStringLiteral("\t2\t"))) + 1;
    ASSERT_GT(deux, 0) << corps.string().toStdString();
    // The new digit takes the attributes of the one it replaces, so the label differs from a
    // computed one by its character alone.
    corps.replaceCharacters(Range(deux, 1), AttributedString(QStringLiteral("1"), corps.attributes(deux)));
    for (const QChar c : {QLatin1Char('x'), QLatin1Char('y')})
        corps.addAttribute(AttributsVL::insertion(), revision(), Range(int(corps.string().indexOf(c)), 1));
    auto e = ouvrir(documentDe(corps));
    TextStorage &t = e->manuscrit()->texte();
    const AttributedString avant = t.copy();
    // Guards the premise: opening the document must leave the repeated "1" as received. If it were
    // renumbered here, the checks after undo would compare against the wrong labels.
    ASSERT_EQ(avant.string(), QStringLiteral("\t1\tAx\n\t1\tBy\nFin\n"));

    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->accepterOuRefuserModifications(false, Range(), true);
    // Pending events are run before looking at the text, so that work the edit put off has
    // happened. A late second numbering would otherwise escape the test.
    traiterEvenements();
    // Refusing removes "x" and "y", and the second label becomes "2" because the list is numbered
    // afresh.
    EXPECT_EQ(t.string(), QStringLiteral("\t1\tA\n\t2\tB\nFin\n"));
    const AttributedString refuse = t.copy();

    ASSERT_TRUE(annulation.canUndo());
    annulation.undo();
    traiterEvenements();
    EXPECT_EQ(t.copy(), avant) << t.string().toStdString();
    // Nothing is left to undo, which shows that the refusal and its numbering were one step and
    // that the undo recorded no further one.
    EXPECT_FALSE(annulation.canUndo());
    ASSERT_TRUE(annulation.canRedo());
    annulation.redo();
    traiterEvenements();
    EXPECT_EQ(t.copy(), refuse) << t.string().toStdString();
    // A second undo after the redo checks that the cycle is stable: the text alternates between
    // the same two states, with no extra step slipping in between.
    annulation.undo();
    traiterEvenements();
    EXPECT_EQ(t.copy(), avant) << t.string().toStdString();
}

// Covers text that is both inserted and deleted, then a review limited to a range.
TEST_F(EditeurTest, ReviewingARangeAndRunsCarryingBothMarks)
{
    // "xy" inserted and then deleted: a deletion, whatever the order of the marks.
    MutableAttributedString corps(QStringLiteral("axyb"), corpsDeTexte());
    corps.addAttribute(AttributsVL::insertion(), revision(), Range(1, 2));
    // The deletion comes from another author, so the two marks on "xy" are separate revisions and
    // not one reviewer's change of mind.
    corps.addAttribute(AttributsVL::suppression(), revision(QStringLiteral("Autre")), Range(1, 2));
    {
        auto e = ouvrir(documentDe(corps));
        // Accepting the deletion takes "xy" away for good, and its insertion mark goes with it.
        e->accepterOuRefuserModifications(true, Range(0, 4), false);
        EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("ab"));
    }
    {
        auto e = ouvrir(documentDe(corps));
        // Refusing settles the deletion alone. "xy" stays in the text and is still a pending
        // insertion, which takes a second review to decide.
        e->accepterOuRefuserModifications(false, Range(0, 4), false);
        const TextStorage &t = e->manuscrit()->texte();
        EXPECT_EQ(t.string(), QStringLiteral("axyb"));
        EXPECT_TRUE(t.attribute(AttributsVL::insertion(), 1).isValid());
        EXPECT_FALSE(t.attribute(AttributsVL::suppression(), 1).isValid());
    }
    // Only the changes inside the range are reviewed; a range without changes does nothing.
    auto e = ouvrir(documentDe(texteMarque()));
    // The range holds "abc", so only the insertion is accepted. Its letters stay, hence the
    // unchanged string; the mark still present at 4 shows that the deletion was not touched.
    e->accepterOuRefuserModifications(true, Range(0, 3), false);
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("abcdefg"));
    EXPECT_TRUE(e->manuscrit()->texte().attribute(AttributsVL::suppression(), 4).isValid());
    // Emptied here so that the count of 0 below speaks for the next call alone.
    annulation.removeAllActions();
    // Range(6, 1) is the plain "g": with no change to review, no empty undo step may be recorded.
    e->accepterOuRefuserModifications(true, Range(6, 1), false);
    EXPECT_EQ(annulation.undoCount(), 0);
}

// The change concerned is the one around the caret or, failing that, the one that ends right at
// it. Plain text on the right of the caret does not hide a change on its left.
TEST_F(EditeurTest, AcceptingOrRefusingAtTheCaret)
{
    struct Cas {
        const char *titre;
        int curseur;
        bool accepter;
        QString attendu;
    };
    // Position 3 is the end of "bc" and position 6 the end of "ef". Accepting an insertion or
    // refusing a deletion leaves the letters as they are, so several rows expect the full text and
    // rely on the revision count to show that something happened.
    const QList<Cas> cas{
        {"inside the insertion", 2, true, QStringLiteral("abcdefg")},
        {"right after the insertion, before plain text", 3, true, QStringLiteral("abcdefg")},
        {"refusing the insertion before the caret", 3, false, QStringLiteral("adefg")},
        {"inside the deletion", 5, true, QStringLiteral("abcdg")},
        {"right after the deletion", 6, false, QStringLiteral("abcdefg")},
        {"on plain text", 0, true, QStringLiteral("abcdefg")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre);
        auto e = ouvrir(documentDe(texteMarque()));
        e->zoneActive()->setSelectedRange(Range(c.curseur, 0));
        const int revisions = e->nombreRevisions();
        e->accepterOuRefuserAuCurseur(c.accepter);
        EXPECT_EQ(e->manuscrit()->texte().string(), c.attendu);
        // Exactly one change is settled, the other staying pending: 2 becomes 1. The caret at 0
        // touches no change, so there the count must not move.
        EXPECT_EQ(e->nombreRevisions(), c.curseur == 0 ? revisions : revisions - 1);
        // The undo manager outlives the editor of each case, so its history is emptied before the
        // next one. The last pass also leaves it at 0 for the empty document below.
        annulation.removeAllActions();
    }
    // An empty text has no character to look up at the caret, a case where reading attributes at
    // position 0 would be out of range.
    auto vide = ouvrir(documentDe(QString()));
    vide->accepterOuRefuserAuCurseur(true);
    EXPECT_EQ(annulation.undoCount(), 0);
}

// Each call selects the whole change, and the search for the next starts from the current
// selection.
TEST_F(EditeurTest, TheNextChangeWrapsToTheFirst)
{
    auto e = ouvrir(documentDe(texteMarque()));
    ZoneTexte *z = e->zoneActive();
    z->setSelectedRange(Range(0, 0));
    e->modificationSuivante();
    EXPECT_EQ(z->selectedRange(), Range(1, 2));
    e->modificationSuivante();
    EXPECT_EQ(z->selectedRange(), Range(4, 2));
    // The selection is on "ef" and only the plain "g" follows, so the search starts again from the
    // top and finds "bc".
    e->modificationSuivante();  // after the last change
    EXPECT_EQ(z->selectedRange(), Range(1, 2));
    // A range past the end of the text shows nothing.
    e->montrerPlage(Range(5, 10));
    // The text has 7 characters and the range would end at 15. The request is dropped rather than
    // trimmed to fit, so the selection is still on "bc".
    EXPECT_EQ(z->selectedRange(), Range(1, 2));
}

// A comment counts when it has both an entry in the document and a passage in the text; either one
// alone is not enough.
TEST_F(EditeurTest, CountersOfChangesAndComments)
{
    MutableAttributedString corps = texteMarque();
    corps.append(QStringLiteral(" un deux trois"), corpsDeTexte());
    // The first seven characters come from the marked text and the eighth is a space, so this
    // passage is "un" and the next one is "deux".
    corps.addAttribute(AttributsVL::commentaire(), 4, Range(8, 2));
    corps.addAttribute(AttributsVL::commentaire(), 9, Range(11, 4));  // no entry
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(4, commentaire(4, QStringLiteral("quatre")));
    // Comment 5 has an entry but no mark in the text. With comment 9 in the opposite situation,
    // comment 4 is the one left to count.
    d.commentaires.insert(5, commentaire(5, QStringLiteral("sans passage")));
    auto e = ouvrir(d);
    EXPECT_EQ(e->nombreRevisions(), 2);
    EXPECT_EQ(e->nombreCommentaires(), 1);

    // Typing while tracking is counted once the edit's follow-up has run.
    e->setSuiviModifications(true);
    ZoneTexte *z = e->zoneActive();
    z->setSelectedRange(Range(0, 0));
    z->insertText(QStringLiteral("Z"));
    // "Z" goes in before the plain "a", which keeps it apart from the inserted "bc": it makes a
    // third run. The counter is refreshed after the edit, hence the wait instead of a direct
    // comparison.
    EXPECT_TRUE(fenetres::attendre([&] { return e->nombreRevisions() == 3; }));
}

// Compares the editor's counters with a count made from scratch after each of 40 random edits, so
// that a counter that drifts is caught at the step where it goes wrong.
TEST_F(EditeurTest, CountersFollowTypingDeletingAndUndoAsAWalkOfTheWholeTextCountsThem)
{
    MutableAttributedString corps = texteMarque();
    corps.append(QStringLiteral(" un deux trois quatre cinq six sept huit neuf dix\n"), corpsDeTexte());
    corps.addAttribute(AttributsVL::commentaire(), 4, Range(8, 2));
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(4, commentaire(4, QStringLiteral("quatre")));
    auto e = ouvrir(d);
    ZoneTexte *z = e->zoneActive();
    // The reference count. A run with either mark counts as one revision, even if it has both.
    // Comment ids go into a set because edits can split a passage into several runs, and 4 is the
    // one id with an entry, so the comment count is 0 or 1.
    const auto compter = [&] {
        int revisions = 0;
        QSet<int> ids;
        const TextStorage &t = e->manuscrit()->texte();
        t.enumerateAttributes(t.fullRange(), 0, [&](const Attributes &a, Range, bool &) {
            if (a.contains(AttributsVL::insertion()) || a.contains(AttributsVL::suppression()))
                ++revisions;
            if (const AttributeValue c = a.value(AttributsVL::commentaire()); c.isInt())
                ids.insert(int(c.toInt()));
        });
        return std::pair(revisions, int(ids.contains(4)));
    };
    // The fixed seed replays the same edits on each run, so a failing step number can be
    // reproduced.
    QRandomGenerator hasard(11);
    for (int pas = 0; pas < 40; ++pas) {
        SCOPED_TRACE(pas);
        // Tracking is off for steps 2, 5, 8 and so on, which mixes real deletions and unmarked
        // typing with tracked edits.
        e->setSuiviModifications(pas % 3 != 2);
        const int n = e->manuscrit()->texte().length();
        // The position goes from 0 to n - 1, so an edit starts at the latest just before the last
        // character, the final line feed. This needs a text that is not empty.
        const int ou = int(hasard.bounded(n));
        // Steps 3, 7, 11 and so on undo. When there is nothing to undo, they fall through to the
        // next branch and delete, since those steps are odd.
        if (pas % 4 == 3 && z->undoManager() && z->undoManager()->canUndo()) {
            z->undoManager()->undo();
        } else if (pas % 2) {
            // The length stops short of the final line feed. With n = 50 and a start of 48, it is
            // min(3, 1) = 1; with a start of 49 it is 0, and the deletion works from a bare caret.
            z->setSelectedRange(Range(ou, std::min(3, n - 1 - ou)));
            z->deleteBackward();
        } else {
            z->setSelectedRange(Range(ou, 0));
            z->insertText(QStringLiteral("xy"));
        }
        // The text is walked again at each poll, so both sides are read at the same moment. The
        // assertion stops the test at the first mismatch, as later steps would only repeat it.
        ASSERT_TRUE(fenetres::attendre([&] {
            const auto [revisions, commentaires] = compter();
            return e->nombreRevisions() == revisions && e->nombreCommentaires() == commentaires;
        }));
    }
}

// Checks the order of the list, the range covering a comment's passage, and how its quote is
// shortened.
TEST_F(EditeurTest, TheCommentListQuotesEachPassageInTextOrder)
{
    // One hundred letters with a line feed at index 30, so the quote has both a line break to
    // replace and a length to cut.
    QString long100;
    for (int i = 0; i < 100; ++i)
        long100 += QChar(i == 30 ? u'\n' : u'a' + i % 26);
    // Exactly 80 characters, the longest quote that is kept whole.
    const QString juste80(80, QLatin1Char('x'));
    // The long text takes 0 to 99, a space 100, the 80 "x" 101 to 180, another space 181, and
    // "fin" 182 to 184.
    MutableAttributedString corps(long100 + QStringLiteral(" ") + juste80 + QStringLiteral(" fin"), corpsDeTexte());
    corps.addAttribute(AttributsVL::commentaire(), 2, Range(0, 100));
    corps.addAttribute(AttributsVL::commentaire(), 1, Range(101, 80));
    // Comment 3 in two runs with comment 1's passage lying between them.
    corps.addAttribute(AttributsVL::commentaire(), 3, Range(100, 1));
    // Comment 3 thus starts at 100, before comment 1 at 101, and ends after it. Its place in the
    // list depends on its first run.
    corps.addAttribute(AttributsVL::commentaire(), 3, Range(182, 3));
    corps.addAttribute(AttributsVL::commentaire(), 8, Range(181, 1));  // no entry: left out
    DocumentTexte d = documentDe(corps);
    for (int id : {1, 2, 3})
        d.commentaires.insert(id, commentaire(id, QStringLiteral("c%1").arg(id)));
    auto e = ouvrir(d);
    const QList<Editeur::EntreeCommentaire> liste = e->listeCommentaires();
    ASSERT_EQ(liste.size(), 3);
    EXPECT_EQ(liste[0].commentaire.id, 2);
    EXPECT_EQ(liste[0].plage, Range(0, 100));
    // The quote keeps the first 80 characters and adds an ellipsis, and the line feed at index 30
    // becomes a space so that it fits on one line.
    QString attendu = long100.left(80) + QStringLiteral("…");
    attendu[30] = QLatin1Char(' ');
    EXPECT_EQ(liste[0].extrait, attendu);
    EXPECT_EQ(liste[1].commentaire.id, 3);
    // The range goes from the first run to the end of the last, 100 to 184, which is 85
    // characters. It includes comment 1's passage lying between them.
    EXPECT_EQ(liste[1].plage, Range(100, 85));
    EXPECT_EQ(liste[2].commentaire.id, 1);
    EXPECT_EQ(liste[2].extrait, juste80);
}

TEST_F(EditeurTest, AClickOnACommentMarkerOpensThePanelOnItsPassage)
{
    MutableAttributedString corps(QStringLiteral("Un passage commenté et la suite.\n"), corpsDeTexte());
    corps.addAttribute(AttributsVL::commentaire(), 4, Range(3, 7));
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(4, commentaire(4, QStringLiteral("à revoir")));
    auto e = ouvrir(d);
    // A marker of a comment the text no longer carries does nothing.
    emit e->feuilles()->surClicPastille(9);
    EXPECT_FALSE(e->panneauCommentaires());

    emit e->feuilles()->surClicPastille(4);
    EXPECT_TRUE(e->panneauCommentaires());
    ASSERT_NE(e->zoneActive(), nullptr);
    // Range(3, 7) is the word "passage": the click selects the commented text as well as opening
    // the panel.
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(3, 7));
}

// The entry and the marks are stored separately, one in the document's map and the other in the
// text, yet they must appear, go and return together in a single undo step.
TEST_F(EditeurTest, AddingACommentIsOneStepWithItsEntryAndMarks)
{
    struct Cas {
        const char *titre;
        Range selection;
        Range commente;
    };
    // With a bare caret at 5, inside "maison", the comment takes the whole word, 3 to 8.
    const QList<Cas> cas{
        {"a selection", Range(0, 2), Range(0, 2)},
        {"the word around the caret", Range(5, 0), Range(3, 6)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre);
        MutableAttributedString corps(QStringLiteral("la maison bleue"), corpsDeTexte());
        // Comments 3 and 7 leave a gap in the ids. The new one is expected at 8, one above the
        // highest, and not in the gap at 4. Their passages, "bl" and "eue", lie outside both
        // commented ranges.
        corps.addAttribute(AttributsVL::commentaire(), 3, Range(10, 2));
        corps.addAttribute(AttributsVL::commentaire(), 7, Range(12, 3));
        DocumentTexte d = documentDe(corps);
        d.commentaires.insert(3, commentaire(3, QStringLiteral("trois")));
        d.commentaires.insert(7, commentaire(7, QStringLiteral("sept")));
        auto e = ouvrir(d);
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        e->zoneActive()->setSelectedRange(c.selection);
        e->ajouterCommentaire(QStringLiteral("À revoir"));
        ASSERT_TRUE(e->manuscrit()->commentaires().contains(8));
        const Commentaire n = e->manuscrit()->commentaires().value(8);
        EXPECT_EQ(n.auteur, Auteure);
        EXPECT_EQ(n.initiales, QStringLiteral("AT"));
        EXPECT_EQ(n.texte, QStringLiteral("À revoir"));
        EXPECT_FALSE(n.resolu);
        Range marque;
        // The lookup is given the full text as its limit, so the range returned is the whole
        // extent of the comment. A mark reaching too far or broken into pieces would fail the
        // comparison that follows.
        EXPECT_EQ(t.attribute(AttributsVL::commentaire(), c.commente.location, &marque, t.fullRange()), AttributeValue(8));
        EXPECT_EQ(marque, c.commente);
        EXPECT_TRUE(e->panneauCommentaires());
        // Read at once, without waiting: adding a comment brings the counter up to date by itself.
        // After the undo further down, the counter follows later and has to be waited for.
        EXPECT_EQ(e->nombreCommentaires(), 3);
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Commentaire"));
        EXPECT_EQ(annulation.undoCount(), 1);
        const AttributedString apres = t.copy();
        annulation.undo();
        EXPECT_EQ(t.copy(), avant);
        EXPECT_FALSE(e->manuscrit()->commentaires().contains(8));
        EXPECT_TRUE(fenetres::attendre([&] { return e->nombreCommentaires() == 2; }));
        annulation.redo();
        EXPECT_EQ(t.copy(), apres);
        // Redo must restore the same entry, with its author and date, and not build a new one with
        // the same text.
        EXPECT_EQ(e->manuscrit()->commentaires().value(8), n);
        annulation.removeAllActions();

        // The comment and its passage reach the file.
        const DocumentTexte r = relu(*e);
        ASSERT_TRUE(r.commentaires.contains(8));
        EXPECT_EQ(r.commentaires.value(8).texte, QStringLiteral("À revoir"));
        EXPECT_EQ(r.corps.attribute(AttributsVL::commentaire(), c.commente.location), AttributeValue(8));
    }
}

TEST_F(EditeurTest, WhatACommentNeeds)
{
    // Initials: the first letter of each word, as written.
    struct Initiales {
        QString auteur;
        QString attendu;
    };
    // Spaces around the name are ignored, the case is kept as typed, and a hyphen does not start a
    // new word: "Jean-Paul de la Tour" gives "JdlT", not "JPdlT".
    for (const Initiales &c : QList<Initiales>{{QStringLiteral("Anne Testeuse"), QStringLiteral("AT")},
                                                {QStringLiteral("  anne  "), QStringLiteral("a")},
                                                {QStringLiteral("Jean-Paul de la Tour"), QStringLiteral("JdlT")}}) {
        // The author is set before the comment is added, as the initials are worked out from it at
        // that point.
        reglages->setAuteur(c.auteur);
        auto e = ouvrir(documentDe(QStringLiteral("maison")));
        e->zoneActive()->setSelectedRange(Range(2, 0));
        e->ajouterCommentaire(QStringLiteral("x"));
        // Ids start at 1 in a document without comments.
        EXPECT_EQ(e->manuscrit()->commentaires().value(1).initiales, c.attendu) << c.auteur;
        EXPECT_EQ(e->manuscrit()->texte().attribute(AttributsVL::commentaire(), 0), AttributeValue(1));
    }
    // No text, an empty comment or no word at the caret: nothing.
    annulation.removeAllActions();
    auto vide = ouvrir(documentDe(QString()));
    vide->ajouterCommentaire(QStringLiteral("x"));
    EXPECT_TRUE(vide->manuscrit()->commentaires().isEmpty());
    auto e = ouvrir(documentDe(QStringLiteral("maison")));
    e->ajouterCommentaire(QString());
    EXPECT_TRUE(e->manuscrit()->commentaires().isEmpty());
    // Neither refusal may leave an empty step in the undo history.
    EXPECT_EQ(annulation.undoCount(), 0);
}

TEST_F(EditeurTest, EditingAndDeletingComments)
{
    MutableAttributedString corps(QStringLiteral("un deux trois"), corpsDeTexte());
    corps.addAttribute(AttributsVL::commentaire(), 1, Range(0, 13));
    // A character holds a single comment id, so this replaces comment 1 over "deux" and the space
    // after it. Comment 1 is left with two runs, 0 to 2 and 7 to 12.
    corps.addAttribute(AttributsVL::commentaire(), 2, Range(3, 4));  // inside comment 1's passage
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(1, commentaire(1, QStringLiteral("un")));
    d.commentaires.insert(2, commentaire(2, QStringLiteral("deux")));
    auto e = ouvrir(d);
    // Counts the notifications of change, to tell an edit that took place from one that was
    // ignored.
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);

    // Changing the text of a comment marks the document as modified but records no undo step.
    e->modifierCommentaire(2, QStringLiteral("deux bis"));
    EXPECT_EQ(e->manuscrit()->commentaires().value(2).texte, QStringLiteral("deux bis"));
    EXPECT_EQ(modifie.count(), 1);
    EXPECT_EQ(annulation.undoCount(), 0);
    // There is no comment 5: no entry is created and no change is announced.
    e->modifierCommentaire(5, QStringLiteral("personne"));
    EXPECT_EQ(modifie.count(), 1);

    TextStorage &t = e->manuscrit()->texte();
    const AttributedString avant = t.copy();
    e->supprimerCommentaire(1);
    // Comment 2 keeps its marks; comment 1 has none left, nor an entry.
    EXPECT_EQ(t.attribute(AttributsVL::commentaire(), 4), AttributeValue(2));
    EXPECT_FALSE(t.attribute(AttributsVL::commentaire(), 0).isValid());
    // Position 10 is in the second run of comment 1, beyond comment 2. Removal must cover the
    // whole text and not stop at the first run.
    EXPECT_FALSE(t.attribute(AttributsVL::commentaire(), 10).isValid());
    EXPECT_FALSE(e->manuscrit()->commentaires().contains(1));
    EXPECT_EQ(e->nombreCommentaires(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Supprimer le commentaire"));
    const AttributedString apres = t.copy();
    annulation.undo();
    EXPECT_EQ(t.copy(), avant);
    EXPECT_EQ(e->manuscrit()->commentaires().value(1).texte, QStringLiteral("un"));
    // Counted again by the follow-up of the edit.
    EXPECT_TRUE(fenetres::attendre([&] { return e->nombreCommentaires() == 2; }));
    annulation.redo();
    EXPECT_EQ(t.copy(), apres);
    EXPECT_FALSE(e->manuscrit()->commentaires().contains(1));

    // A comment without a passage still goes.
    QMap<int, Commentaire> commentaires = e->manuscrit()->commentaires();
    commentaires.insert(6, commentaire(6, QStringLiteral("seul")));
    // The entry is put in directly, with no mark in the text, so the deletion cannot rely on
    // finding a passage first.
    e->manuscrit()->setCommentaires(commentaires);
    e->supprimerCommentaire(6);
    EXPECT_FALSE(e->manuscrit()->commentaires().contains(6));
}

// A removed comment can come back through undo. Had its id been given to another meanwhile, two
// passages would share one entry.
TEST_F(EditeurTest, ACommentIdIsNeverHandedOutTwice)
{
    MutableAttributedString corps(QStringLiteral("un deux trois"), corpsDeTexte());
    corps.addAttribute(AttributsVL::commentaire(), 1, Range(0, 2));
    corps.addAttribute(AttributsVL::commentaire(), 2, Range(3, 4));
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(1, commentaire(1, QStringLiteral("un")));
    d.commentaires.insert(2, commentaire(2, QStringLiteral("deux")));
    auto e = ouvrir(d);
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();

    // The highest comment goes; a new one elsewhere must not take its id.
    e->supprimerCommentaire(2);
    z->setSelectedRange(Range(8, 5));
    e->ajouterCommentaire(QStringLiteral("nouveau"));
    EXPECT_FALSE(e->manuscrit()->commentaires().contains(2));
    // Once comment 2 is gone the highest id left is 1, but the new comment gets 3: what counts is
    // the highest id ever used, not the highest present.
    EXPECT_EQ(e->manuscrit()->commentaires().value(3).texte, QStringLiteral("nouveau"));
    EXPECT_EQ(t.attribute(AttributsVL::commentaire(), 9), AttributeValue(3));

    // Undoing both gives the old passage back to its own comment, and the new one is gone.
    annulation.undo();
    annulation.undo();
    EXPECT_EQ(t.attribute(AttributsVL::commentaire(), 4), AttributeValue(2));
    EXPECT_EQ(e->manuscrit()->commentaires().value(2).texte, QStringLiteral("deux"));
    EXPECT_FALSE(e->manuscrit()->commentaires().contains(3));
    // A comment added now still takes an id never seen: 3 was handed out once.
    z->setSelectedRange(Range(8, 5));
    e->ajouterCommentaire(QStringLiteral("encore"));
    // Undoing the addition of 3 does not release its id, since a redo could have brought it back.
    EXPECT_EQ(e->manuscrit()->commentaires().value(4).texte, QStringLiteral("encore"));
    // Comments 1, 2 and 4 are listed.
    EXPECT_EQ(e->listeCommentaires().size(), 3);
}

// The text given decides what happens: if it is empty or equal to the selection, the selection is
// linked as it stands; otherwise it replaces the selection. With a bare caret and no text, the
// address itself is inserted.
TEST_F(EditeurTest, LinksOverTheSelectionOrInsertedWithTheirText)
{
    struct Cas {
        const char *titre;
        Range selection;
        QString texte;
        QString adresse;
        QString attendu;   // the text afterwards
        Range lie;         // the linked characters
        QString url;       // their link
    };
    const QList<Cas> cas{
        {"same text: the selection is linked", Range(5, 4), QStringLiteral("site"), QStringLiteral("exemple.fr"),
         QStringLiteral("Voir site ici"), Range(5, 4), QStringLiteral("https://exemple.fr")},
        {"no text: the selection is linked", Range(5, 4), QString(), QStringLiteral(" \tanne@exemple.fr\t"),
         QStringLiteral("Voir site ici"), Range(5, 4), QStringLiteral("mailto:anne@exemple.fr")},
        {"another text replaces the selection", Range(5, 4), QStringLiteral("Exemple"),
         QStringLiteral("http://exemple.fr:8080/a"), QStringLiteral("Voir Exemple ici"), Range(5, 7),
         QStringLiteral("http://exemple.fr:8080/a")},
        {"at the caret, the address itself", Range(5, 0), QString(), QStringLiteral("ftp://serveur/f"),
         QStringLiteral("Voir ftp://serveur/fsite ici"), Range(5, 15), QStringLiteral("ftp://serveur/f")},
        {"any scheme is stored", Range(0, 4), QString(), QStringLiteral("javascript:alert(1)"),
         QStringLiteral("Voir site ici"), Range(0, 4), QStringLiteral("javascript:alert(1)")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre);
        auto e = ouvrir(documentDe(QStringLiteral("Voir site ici")));
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        ZoneTexte *z = e->zoneActive();
        z->setSelectedRange(c.selection);
        e->appliquerLien(c.texte, c.adresse);
        EXPECT_EQ(t.string(), c.attendu);
        Range lie;
        const AttributeValue v = t.attribute(Attr::Link, c.lie.location, &lie, t.fullRange());
        EXPECT_EQ(v.toUrl(), QUrl(c.url));
        EXPECT_EQ(lie, c.lie);
        // Text typed after the link must not become part of it.
        EXPECT_FALSE(z->typingAttributes().contains(Attr::Link));
        annuleEtRetablit(annulation, t, avant, QStringLiteral("Lien"));
        // Only web and mail links are ever opened: the others are refused before anything starts.
        const QString schema = v.toUrl().scheme();
        // In this table, the rows concerned are the ftp and javascript ones.
        if (schema != QLatin1String("http") && schema != QLatin1String("https") && schema != QLatin1String("mailto"))
            EXPECT_FALSE(VueFeuilles::ouvrirLien(v, Qt::ControlModifier));
    }
    // An address the URL parser refuses changes nothing.
    auto e = ouvrir(documentDe(QStringLiteral("Voir site ici")));
    e->zoneActive()->setSelectedRange(Range(5, 4));
    // The bracket of the IPv6 host is not closed, which makes the URL invalid.
    e->appliquerLien(QString(), QStringLiteral("http://[::1"));
    EXPECT_FALSE(e->manuscrit()->texte().attribute(Attr::Link, 5).isValid());
    EXPECT_EQ(annulation.undoCount(), 0);
}

TEST_F(EditeurTest, RemovingALinkUnlinksTheWholeRunAndTheLinkReachesTheFile)
{
    MutableAttributedString corps(QStringLiteral("Voir le site ici"), corpsDeTexte());
    corps.addAttribute(Attr::Link, QUrl(QStringLiteral("https://exemple.fr/page")), Range(5, 7));
    auto e = ouvrir(documentDe(corps));
    // Saved before the link is removed, so the file is checked with the link in place.
    const DocumentTexte r = relu(*e);
    Range lie;
    EXPECT_EQ(r.corps.attribute(Attr::Link, 6, &lie, r.corps.fullRange()).toUrl(), QUrl(QStringLiteral("https://exemple.fr/page")));
    EXPECT_EQ(lie, Range(5, 7));

    TextStorage &t = e->manuscrit()->texte();
    const AttributedString avant = t.copy();
    // The caret is in the middle of "le site", with nothing selected. The whole run from 5 to 11
    // must be unlinked, not just the word at the caret.
    e->zoneActive()->setSelectedRange(Range(9, 0));
    e->retirerLien();
    for (int i = 0; i < t.length(); ++i)
        EXPECT_FALSE(t.attribute(Attr::Link, i).isValid()) << i;
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Retirer le lien"));
    annulation.undo();
    EXPECT_EQ(t.copy(), avant);
    // No link at the caret: nothing.
    annulation.removeAllActions();
    // Position 1 is in "Voir", outside the link. With the history just emptied, a count of 0 shows
    // that the command recorded nothing.
    e->zoneActive()->setSelectedRange(Range(1, 0));
    e->retirerLien();
    EXPECT_EQ(annulation.undoCount(), 0);
}

TEST_F(EditeurTest, InsertedContentIsATrackedInsertionWithItsOwnFormatting)
{
    // Whatever puts content in while changes are tracked: the replaced text is struck, the new
    // content keeps its formatting and is marked inserted by the author as a whole.
    struct Cas {
        const char *titre;
        // Runs one way of inserting content on the editor, so that the same checks apply to
        // commands, a paste, a link and a column break.
        std::function<void(Editeur &)> inserer;
        QString insere;
        std::function<void(const Attributes &)> verifier;  // each inserted character
        const char *nom;
    };
    MutableAttributedString gras(QStringLiteral("GRAS"), corpsDeTexte().with(Attr::Font, calibri(12, true)));
    // The first half of the content arrives with another person's insertion mark. It must not
    // survive: the inserted characters have to name Auteure, the one who puts them in here.
    gras.addAttribute(AttributsVL::insertion(), revision(QStringLiteral("Quelqu'un d'autre")), Range(0, 2));
    // The lambdas hold the bold text by reference, so it has to be declared before this list and
    // outlive it.
    const QList<Cas> cas{
        {"a command's text", [&](Editeur &e) { e.insererTexte(gras, QStringLiteral("Bloc")); }, QStringLiteral("GRAS"),
         [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::Font).font().bold); }, "Bloc"},
        {"a paste", [&](Editeur &e) { e.zoneActive()->insertAttributedText(gras, QStringLiteral("Coller")); },
         QStringLiteral("GRAS"), [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::Font).font().bold); }, "Coller"},
        {"a linked text", [](Editeur &e) { e.appliquerLien(QStringLiteral("lien"), QStringLiteral("exemple.fr")); },
         QStringLiteral("lien"), [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::Link).isUrl()); }, "Lien"},
        {"a column break", [](Editeur &e) { e.insererSautDeColonne(); }, QString(QChar(0x000B)),
         [](const Attributes &) {}, "Saut de colonne"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre);
        for (const bool selection : {false, true}) {
            SCOPED_TRACE(selection ? "over a selection" : "at the caret");
            auto e = ouvrir(documentDe(QStringLiteral("un deux trois")));
            e->setSuiviModifications(true);
            TextStorage &t = e->manuscrit()->texte();
            const AttributedString avant = t.copy();
            e->zoneActive()->setSelectedRange(selection ? Range(3, 4) : Range(3, 0));
            c.inserer(*e);
            // Struck text stays in place and the new content goes after it. Over "deux", 3 to 6,
            // the content starts at 7; at the caret it starts at 3.
            const int debut = selection ? 7 : 3;
            EXPECT_EQ(t.string(), QStringLiteral("un ") + (selection ? QStringLiteral("deux") : QString()) + c.insere
                                      + (selection ? QStringLiteral(" trois") : QStringLiteral("deux trois")));
            if (selection)
                for (int i = 3; i < 7; ++i)
                    EXPECT_TRUE(t.attribute(AttributsVL::suppression(), i).isValid()) << i;
            for (int i = debut; i < debut + c.insere.size(); ++i) {
                const Attributes a = t.attributes(i);
                // Gives null when the mark is missing. The assertion ends the test there, before
                // the author is read through the pointer.
                const auto rev = a.value(AttributsVL::insertion()).object<Revision>();
                ASSERT_TRUE(rev) << i;
                EXPECT_EQ(rev->auteur(), Auteure);
                // The deletion mark of the replaced text must not spill onto the content inserted
                // beside it.
                EXPECT_FALSE(a.contains(AttributsVL::suppression()));
                c.verifier(a);
            }
            // The caret ends after the new content, with nothing selected: "GRAS" over the
            // selection gives 7 + 4 = 11.
            EXPECT_EQ(e->zoneActive()->selectedRange(), Range(debut + int(c.insere.size()), 0));
            annuleEtRetablit(annulation, t, avant, QString::fromUtf8(c.nom));
        }
    }
}

// Saves the same document before and after the review: first the marks must survive the round
// trip, then they must be gone along with the deleted text.
TEST_F(EditeurTest, TrackedChangesReachTheFileAndReviewingThemToo)
{
    auto e = ouvrir(documentDe(texteMarque()));
    // The file's last paragraph ends with its own line feed.
    DocumentTexte r = relu(*e);
    EXPECT_EQ(r.corps.string(), QStringLiteral("abcdefg\n"));
    const auto ins = r.corps.attribute(AttributsVL::insertion(), 1).object<Revision>();
    ASSERT_TRUE(ins);
    // The reviewer's name comes back from the file, not that of the person who saves it.
    EXPECT_EQ(ins->auteur(), QStringLiteral("Bruno Relecteur"));
    EXPECT_TRUE(r.corps.attribute(AttributsVL::suppression(), 5).isValid());
    // Accepts both changes in the open editor. The copy read earlier is separate, so the document
    // has to be saved and read again to see the result.
    e->accepterOuRefuserModifications(true, Range(), true);
    r = relu(*e);
    EXPECT_EQ(r.corps.string(), QStringLiteral("abcdg\n"));
    EXPECT_TRUE(sansMarques(r.corps));
}
