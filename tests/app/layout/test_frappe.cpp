// What a page column does to text on its way in: tracked changes (Backspace, Delete, typing
// over a selection, the author's own insertions taken back, one undo step each), typing
// shortcuts (colour, bold, card suits, the no-break space before a mark) and French
// typography. Real key presses on the page view under the offscreen platform.

#include "FeuillesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Revision.h"
#include "Word/polices/Symboles.h"
#include "app/layout/TypographieFrancaise.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// These spaces are named by code point because in a literal they would look just like a plain
// space. Fine (U+202F) is expected before "!", "?" and ";", Insecable (U+00A0) before ":" and
// inside guillemets.
const QString Fine(QChar(0x202F));
const QString Insecable(QChar(0x00A0));
const QString AutreAuteur = QStringLiteral("Bruno Relecteur");

// Types text as key presses carrying each character (any code point).
void frapper(Feuilles &f, const QString &s)
{
    // Going by code point rather than by QChar keeps a surrogate pair together, so a character
    // beyond U+FFFF arrives as one key press and not as two halves.
    for (const char32_t c : s.toUcs4()) {
        const QString t = QString::fromUcs4(&c, 1);
        // The key code is 0, so only the event's text says what was typed. Characters with no
        // Qt::Key of their own, such as "§" or "»", can then be sent like the others.
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(f.clavier(), &appui);
        QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, t);
        QApplication::sendEvent(f.clavier(), &relache);
        // Whatever the press has queued runs before the next character, so each one meets the
        // state the previous one left, as in real typing.
        QCoreApplication::processEvents();
    }
}

// For keys that act rather than write: deletions and control shortcuts. Each of the `fois` presses
// is a full click followed by event processing, so three Backspaces are three separate edits and
// not one.
void touche(Feuilles &f, Qt::Key k, int fois = 1, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    for (int i = 0; i < fois; ++i) {
        QTest::keyClick(f.clavier(), k, m);
        QCoreApplication::processEvents();
    }
}

// Undo and redo go through the keyboard here, so the tests also cover the way the page view
// handles Ctrl+Z and Ctrl+Shift+Z, not only the undo manager.
void annuler(Feuilles &f) { touche(f, Qt::Key_Z, 1, Qt::ControlModifier); }
void retablir(Feuilles &f) { touche(f, Qt::Key_Z, 1, Qt::ControlModifier | Qt::ShiftModifier); }

// Reads the revision stored under `cle` at character i. The pointer is null when the character has
// no such mark, so tests can use it as a yes or no. It is the shared object itself, which lets a
// test check identity and not just equal author and date.
std::shared_ptr<const Revision> marque(Feuilles &f, const QString &cle, int i)
{
    return f.p.manuscrit.texte().attributes(i).value(cle).object<Revision>();
}
std::shared_ptr<const Revision> insertion(Feuilles &f, int i) { return marque(f, AttributsVL::insertion(), i); }
std::shared_ptr<const Revision> suppression(Feuilles &f, int i) { return marque(f, AttributsVL::suppression(), i); }

// One letter per character of the text: 'i' inserted, 's' struck, 'b' both, '.' neither.
QString marques(Feuilles &f)
{
    // The final line feed counts as a character too: "Début\n" gives six signs, and after typing
    // "abc" at its end the result is ".....iii.", the last dot being the line feed.
    QString r;
    for (int i = 0; i < f.p.manuscrit.texte().length(); ++i) {
        const bool ins = f.p.manuscrit.texte().attributes(i).contains(AttributsVL::insertion());
        const bool sup = f.p.manuscrit.texte().attributes(i).contains(AttributsVL::suppression());
        r += ins && sup ? u'b' : ins ? u'i' : sup ? u's' : u'.';
    }
    return r;
}

// Pages with the stand-in editor tracking changes.
struct Suivi : Feuilles {
    // Tracking goes on only once the base has set the text, and tests may switch `editeur.suivi`
    // off and on again to mix tracked and untracked typing in one text.
    explicit Suivi(const QString &texte) : Feuilles(texte) { editeur.suivi = true; }
    // Marks a passage as inserted by another author (as a file read in would).
    void insereParAutre(Range r)
    {
        // The mark is written straight into the storage, not typed, so it can carry an author
        // other than the editor's current one.
        p.manuscrit.texte().addAttribute(AttributsVL::insertion(), Revision::creer(AutreAuteur, QDateTime::currentDateTimeUtc()), r);
        // Emptying the undo stack makes the steps counted later those of the test's own key
        // presses.
        annulation.removeAllActions();
    }
    void selectionner(Range r) { zone()->setSelectedRange(r); }
    // This is the start of the selection, so it equals the caret only when the selection is empty,
    // as it is after typing or deleting.
    int curseur() const { return zone()->selectedRange().location; }
};

// The clock of revisions, moved by hand.
struct Horloge {
    // A fixed start time makes revision dates exact and lets a test cross the age limit without
    // waiting.
    QDateTime maintenant = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    // The clock is set on the class, not on one zone, so it applies to zones of every page and
    // fixture. The function reads `maintenant` through `this` at each call: changing the field is
    // enough to move the time.
    Horloge() { ZoneTexte::setHorlogeRevisions([this] { return maintenant; }); }
    // The hook outlives this object unless it is removed. Left in place, it would read a destroyed
    // Horloge in the next test that asks for a revision.
    ~Horloge() { ZoneTexte::setHorlogeRevisions(nullptr); }
};

}  // namespace

// ---- tracked changes ----------------------------------------------------------------------------

TEST(FrappeSuivie, OwnTypingTakenBackWithBackspaceIsGoneForGood)
{
    // An author's own tracked insertion is the one kind of text that deletion really removes under
    // tracking: striking it would leave a trace of something nobody else has seen.
    Suivi f(QStringLiteral("Début\n"));
    f.selectionner(Range(5, 0));
    frapper(f, QStringLiteral("abc"));
    EXPECT_EQ(f.texte(), QStringLiteral("Débutabc\n"));
    EXPECT_EQ(marques(f), QStringLiteral(".....iii."));
    ASSERT_TRUE(insertion(f, 5));
    EXPECT_EQ(insertion(f, 5)->auteur(), f.editeur.nom);
    // Three presses take back exactly the three inserted letters. The text, its marks and the
    // caret at 5 must be as before the typing, with no 's' left behind.
    touche(f, Qt::Key_Backspace, 3);
    EXPECT_EQ(f.texte(), QStringLiteral("Début\n"));
    EXPECT_EQ(marques(f), QStringLiteral("......"));
    EXPECT_EQ(f.curseur(), 5);
}

// What decides between striking and removing is the insertion mark and its author. Text typed by
// the same person with tracking off has no mark, so it is struck like any older text.
TEST(FrappeSuivie, BackspaceAndDeleteStrikeOtherTextThrough)
{
    struct Cas {
        const char *nom;
        Qt::Key touche;
        bool autreAuteur;      // the text was inserted by someone else under tracking
        bool tapeSansSuivi;    // the text was typed by the same author with tracking off
        int curseurAttendu;
    };
    const Cas cas[] = {
        {"Backspace over plain text", Qt::Key_Backspace, false, false, 4},
        {"Backspace over another author's insertion", Qt::Key_Backspace, true, false, 4},
        {"Backspace over own text typed untracked", Qt::Key_Backspace, false, true, 4},
        {"Delete over plain text", Qt::Key_Delete, false, false, 7},
        {"Delete over another author's insertion", Qt::Key_Delete, true, false, 7},
    };
    // Each case gets new pages, so marks, caret and undo steps of one cannot leak into the next.
    for (const Cas &c : cas) {
        Suivi f(QStringLiteral("Un mot\n"));
        if (c.tapeSansSuivi) {
            // With tracking off, "abc" goes in without an insertion mark although the author is
            // the current one. Tracking must be back on before the deletion under test.
            f.editeur.suivi = false;
            f.selectionner(Range(4, 0));
            frapper(f, QStringLiteral("abc"));
            f.editeur.suivi = true;
        } else {
            // Writing to the storage directly goes round the zone's change check, so "abc" arrives
            // unmarked even though tracking is on.
            f.p.manuscrit.texte().replaceCharacters(Range(4, 0), QStringLiteral("abc"));
            if (c.autreAuteur)
                f.insereParAutre(Range(4, 3));
        }
        ASSERT_EQ(f.texte(), QStringLiteral("Un mabcot\n")) << c.nom;
        // "abc" takes up 4 to 6 in "Un mabcot". Backspace starts after it at 7 and Delete before
        // it at 4, so three presses of either cover the same three characters.
        f.selectionner(Range(c.touche == Qt::Key_Backspace ? 7 : 4, 0));
        // Nothing leaves the text, so the caret has to move by itself over what was struck: 7 to 4
        // with Backspace, 4 to 7 with Delete. If it stayed put, the later presses would meet the
        // same character again.
        touche(f, c.touche, 3);
        EXPECT_EQ(f.texte(), QStringLiteral("Un mabcot\n")) << c.nom;
        for (int i = 4; i < 7; ++i) {
            ASSERT_TRUE(suppression(f, i)) << c.nom;
            EXPECT_EQ(suppression(f, i)->auteur(), f.editeur.nom) << c.nom;
        }
        // The neighbours "m" at 3 and "o" at 7 must stay unmarked, which catches a range that is
        // one character too wide on either side.
        EXPECT_FALSE(suppression(f, 3)) << c.nom;
        EXPECT_FALSE(suppression(f, 7)) << c.nom;
        EXPECT_EQ(f.curseur(), c.curseurAttendu) << c.nom;
        // Struck text typed again over: Backspace goes on before it, Delete after it.
        touche(f, c.touche);
        EXPECT_EQ(f.texte(), QStringLiteral("Un mabcot\n")) << c.nom;
    }
}

// The selection 3 to 6 keeps its characters and is struck, so the new letter goes in at 7, after
// it, and the caret ends at 8. Inserting at 3 instead would put the new text before the old.
TEST(FrappeSuivie, TypingOverASelectionStrikesItAndInsertsAfter)
{
    Suivi f(QStringLiteral("Le chat dort\n"));
    f.selectionner(Range(3, 4));  // "chat"
    frapper(f, QStringLiteral("x"));
    EXPECT_EQ(f.texte(), QStringLiteral("Le chatx dort\n"));
    EXPECT_EQ(marques(f), QStringLiteral("...ssssi......"));
    EXPECT_EQ(f.curseur(), 8);
    // Striking and inserting together still count as typing for the undo menu, not as a separate
    // deletion.
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::typingActionName());
    // The next letters follow the inserted one, marked too.
    frapper(f, QStringLiteral("yz"));
    EXPECT_EQ(f.texte(), QStringLiteral("Le chatxyz dort\n"));
    EXPECT_EQ(marques(f), QStringLiteral("...ssssiii......"));
}

TEST(FrappeSuivie, AMixedRangeIsHandledRunByRunAsOneUndoStep)
{
    // "AAA" plain, "BBB" own insertion, "CCC" already struck by someone else, "DDD" own insertion.
    Suivi f(QStringLiteral("xAAABBBCCCDDDy\n"));
    // The zone's own current revision is used so that "BBB" and "DDD" count as the author's
    // insertions, which are removed rather than struck.
    const auto moi = f.zone()->revisionCourante();
    const auto autre = Revision::creer(AutreAuteur, QDateTime::currentDateTimeUtc());
    f.p.manuscrit.texte().addAttribute(AttributsVL::insertion(), moi, Range(4, 3));
    f.p.manuscrit.texte().addAttribute(AttributsVL::suppression(), autre, Range(7, 3));
    f.p.manuscrit.texte().addAttribute(AttributsVL::insertion(), moi, Range(10, 3));
    f.annulation.removeAllActions();
    // This copy holds attributes as well as characters, so the comparison after undo also proves
    // that each revision mark came back on its run.
    const AttributedString avant = f.p.manuscrit.texte().attributedSubstring(Range(0, f.p.manuscrit.texte().length()));

    // Range(1, 12) runs from the first "A" to the last "D" and leaves out "x" and "y". It holds
    // four runs with three outcomes: struck, removed, left alone, removed.
    f.selectionner(Range(1, 12));
    touche(f, Qt::Key_Delete);
    EXPECT_EQ(f.texte(), QStringLiteral("xAAACCCy\n"));
    // Removing the two own runs takes six characters out, so "AAA" and "CCC" now lie side by side
    // at 1 to 6, and the end of the range moves from 13 to 7.
    EXPECT_EQ(marques(f), QStringLiteral(".ssssss.."));
    EXPECT_EQ(suppression(f, 1)->auteur(), f.editeur.nom);
    EXPECT_EQ(suppression(f, 4)->auteur(), AutreAuteur);  // left as it was
    EXPECT_EQ(f.curseur(), 7);  // after the range (Delete)

    // One undo step, named as typing, brings every run back as it was.
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::typingActionName());
    annuler(f);
    EXPECT_EQ(f.texte(), QStringLiteral("xAAABBBCCCDDDy\n"));
    EXPECT_EQ(f.p.manuscrit.texte().attributedSubstring(Range(0, f.p.manuscrit.texte().length())), avant);
    // With nothing left to undo after one Ctrl+Z, the strikes and removals of all the runs are
    // shown to have been a single step.
    EXPECT_FALSE(f.annulation.canUndo());
    retablir(f);
    EXPECT_EQ(f.texte(), QStringLiteral("xAAACCCy\n"));
    EXPECT_EQ(marques(f), QStringLiteral(".ssssss.."));
}

TEST(FrappeSuivie, ADeletionAcrossParagraphsKeepsTheParagraphs)
{
    // The line feed of "Premier" is at 7, inside the range 5 to 9. Removing it would merge the two
    // paragraphs at once, so it only receives the deletion mark like the letters around it.
    Suivi f(QStringLiteral("Premier\nSecond\n"));
    f.selectionner(Range(5, 5));  // "er\nSe"
    touche(f, Qt::Key_Backspace);
    EXPECT_EQ(f.texte(), QStringLiteral("Premier\nSecond\n"));
    EXPECT_EQ(marques(f), QStringLiteral(".....sssss.....")) << "the line feed is struck, not removed";
    // A selection is not a Backspace at its end: the caret goes after it.
    EXPECT_EQ(f.curseur(), 10);
    annuler(f);
    EXPECT_EQ(marques(f), QStringLiteral("..............."));
    EXPECT_FALSE(f.annulation.canUndo());
}

TEST(FrappeSuivie, TrackingOffDropsTheMarksFromTheNextCharacter)
{
    // A new character normally takes over the attributes of the one before it. With tracking off,
    // "c" follows the marked "ab" and must not inherit their insertion mark, hence "ii..".
    Suivi f(QStringLiteral("\n"));
    frapper(f, QStringLiteral("ab"));
    EXPECT_EQ(marques(f), QStringLiteral("ii."));
    f.editeur.suivi = false;
    frapper(f, QStringLiteral("c"));
    EXPECT_EQ(f.texte(), QStringLiteral("abc\n"));
    EXPECT_EQ(marques(f), QStringLiteral("ii.."));
    // Without any delegate neither: no marks, plain deletion.
    f.editeur.suivi = true;
    // The editor still says that tracking is on, but with no delegate the zones can't ask it. "d"
    // is then typed unmarked, and the two Backspaces really remove "d" and "c", leaving "ab" with
    // the marks it had.
    for (ZoneTexte *z : f.p.feuilles.zones())
        z->setDelegueZone(nullptr);
    frapper(f, QStringLiteral("d"));
    touche(f, Qt::Key_Backspace);
    touche(f, Qt::Key_Backspace);
    EXPECT_EQ(f.texte(), QStringLiteral("ab\n"));
    EXPECT_EQ(marques(f), QStringLiteral("ii."));
}

TEST(FrappeSuivie, TypingAfterStruckTextIsNotStruck)
{
    // The mirror of the tracking-off case: here the inherited mark to drop is the deletion.
    // Without that, the new "s" would show as 'b', inserted and struck at once.
    Suivi f(QStringLiteral("mot\n"));
    f.selectionner(Range(3, 0));
    touche(f, Qt::Key_Backspace);  // "t" struck, caret before it
    f.selectionner(Range(3, 0));   // after the struck "t": the typing attributes take its marks
    frapper(f, QStringLiteral("s"));
    EXPECT_EQ(f.texte(), QStringLiteral("mots\n"));
    EXPECT_EQ(marques(f), QStringLiteral("..si."));
}

TEST(FrappeSuivie, RevisionsAreSharedForFiveMinutesByOneAuthor)
{
    // Declared before the fixtures, so the fixed clock is in place before any zone asks for a
    // revision and is removed only after they are gone.
    Horloge h;
    Suivi f(QStringLiteral("\n"));
    // Revisions are shared between zones, even those of another fixture, so a name used by other
    // tests could bring back one of theirs, with another date.
    f.editeur.nom = QStringLiteral("Chloé Horloge");  // no revision of this author exists yet
    ZoneTexte *z = f.zone();
    const auto premiere = z->revisionCourante();
    EXPECT_EQ(premiere->auteur(), f.editeur.nom);
    EXPECT_EQ(premiere->date(), h.maintenant);
    // The limit is exclusive: at 299 s the same object is still handed out, at 300 s a new one is
    // made. The checks compare pointers because two revisions could agree in author and date and
    // still be distinct.
    h.maintenant = h.maintenant.addSecs(299);
    EXPECT_EQ(z->revisionCourante().get(), premiere.get());
    // Another zone (of another page) shares it too.
    Suivi g(QStringLiteral("\n"));
    g.editeur.nom = f.editeur.nom;
    EXPECT_EQ(g.zone()->revisionCourante().get(), premiere.get());
    // 300 s after its creation (using it did not extend it): a new one.
    h.maintenant = premiere->date().addSecs(300);
    // The time is counted from the creation date, not from the last use. The revision was asked
    // for again at 299 s, and if that had restarted the count it would still be current here.
    const auto seconde = z->revisionCourante();
    EXPECT_NE(seconde.get(), premiere.get());
    EXPECT_EQ(seconde->date(), h.maintenant);
    // A change of author makes a new one at once.
    f.editeur.nom = AutreAuteur;
    // The clock has not moved since `seconde` was made, so only the change of author can explain a
    // new revision.
    const auto troisieme = z->revisionCourante();
    EXPECT_NE(troisieme.get(), seconde.get());
    EXPECT_EQ(troisieme->auteur(), AutreAuteur);
    // Typed text carries the current one.
    frapper(f, QStringLiteral("a"));
    EXPECT_EQ(insertion(f, 0).get(), troisieme.get());
}

TEST(FrappeSuivie, PastingIsTrackedButNotRetyped)
{
    // Both typing aids are on, so typed by hand "mot!p" would become "mot♠". Pasted text keeps its
    // five characters as they are, yet each one gets the insertion mark, since tracking covers
    // every way in and not just keys.
    Suivi f(QStringLiteral("Texte\n"));
    f.editeur.typo = true;
    f.editeur.liste = {Raccourci(QStringLiteral("!p"), QStringLiteral("♠"))};
    QApplication::clipboard()->setText(QStringLiteral("mot!p"));
    f.selectionner(Range(5, 0));
    touche(f, Qt::Key_V, 1, Qt::ControlModifier);
    EXPECT_EQ(f.texte(), QStringLiteral("Textemot!p\n"));
    EXPECT_EQ(marques(f), QStringLiteral(".....iiiii."));
}

// ---- typing shortcuts ---------------------------------------------------------------------------

TEST(Raccourcis, TypedShortcutsReplaceTheirTrigger)
{
    // `attendu` leaves out the closing line feed, which the check adds. Its length therefore also
    // gives the expected caret, right after the last character.
    struct Cas {
        const char *nom;
        QList<Raccourci> liste;
        bool typo;
        QString tape;
        QString attendu;
    };
    const Raccourci pique(QStringLiteral("!p"), QStringLiteral("♠"));
    // With typography on, "!" after "mot" first brings a narrow no-break space. When "p" completes
    // the trigger, that space goes as well, giving "mot♠", but after "(" a plain space takes its
    // place. For "->" and ">", both match on the last key and list order decides. An empty trigger
    // has to be ruled out expressly, since it would match at any position.
    const Cas cas[] = {
        {"a word then the trigger, French typography on", {pique}, true, QStringLiteral("mot!p"), QStringLiteral("mot♠")},
        {"after a parenthesis, a space takes the no-break space's place", {pique}, true, QStringLiteral("(!p"), QStringLiteral("( ♠")},
        {"without typography", {pique}, false, QStringLiteral("mot!p"), QStringLiteral("mot♠")},
        {"one-character trigger", {Raccourci(QStringLiteral("§"), QStringLiteral("paragraphe"))}, false,
         QStringLiteral("un §"), QStringLiteral("un paragraphe")},
        {"the earlier of two matching shortcuts wins",
         {Raccourci(QStringLiteral("->"), QStringLiteral("→")), Raccourci(QStringLiteral(">"), QStringLiteral("≥"))}, false,
         QStringLiteral("a->b"), QStringLiteral("a→b")},
        {"an empty trigger never fires", {Raccourci(QString(), QStringLiteral("X"))}, false, QStringLiteral("ab"),
         QStringLiteral("ab")},
    };
    for (const Cas &c : cas) {
        Feuilles f(QStringLiteral("\n"));
        f.editeur.liste = c.liste;
        f.editeur.typo = c.typo;
        frapper(f, c.tape);
        EXPECT_EQ(f.texte(), c.attendu + u'\n') << c.nom;
        EXPECT_EQ(f.zone()->selectedRange(), Range(int(c.attendu.size()), 0)) << c.nom;
    }
}

TEST(Raccourcis, ColourAndBoldGoOnTheReplacementOnly)
{
    // In "( ♥ cœur" the replacement is 2 to 7, with "(" at 0 and the leftover space at 1. Colour
    // and bold must stop at both ends: not on the space before it, nor on the "s" typed at 8.
    Feuilles f(QStringLiteral("\n"));
    f.editeur.typo = true;
    f.editeur.liste = {Raccourci(QStringLiteral("!c"), QStringLiteral("♥ cœur"), QStringLiteral("CC0000"), true)};
    frapper(f, QStringLiteral("(!c"));
    ASSERT_EQ(f.texte(), QStringLiteral("( ♥ cœur\n"));
    TextStorage &t = f.p.manuscrit.texte();
    // The space that took the no-break space's place is plain.
    EXPECT_FALSE(t.attributes(1).contains(Attr::ForegroundColor));
    EXPECT_FALSE(t.attributes(1).value(Attr::Font).font().bold);
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(t.attributes(i).value(Attr::ForegroundColor).toColor(), QColor(0xCC, 0, 0)) << i;
    }
    EXPECT_TRUE(t.attributes(5).value(Attr::Font).font().bold);
    // The next typed character is plain again.
    frapper(f, QStringLiteral("s"));
    EXPECT_FALSE(t.attributes(8).contains(Attr::ForegroundColor));
    EXPECT_FALSE(t.attributes(8).value(Attr::Font).font().bold);
}

// "a-" is one typing step and the replacement another. The first undo gives "a-", since the ">"
// that completed the trigger was part of the replacement step, and the second empties the page.
// Two redos are then needed to return to "a→".
TEST(Raccourcis, AShortcutIsOneUndoStepThatBringsTheTriggerBack)
{
    Feuilles f(QStringLiteral("\n"));
    f.editeur.liste = {Raccourci(QStringLiteral("->"), QStringLiteral("→"))};
    frapper(f, QStringLiteral("a->"));
    EXPECT_EQ(f.texte(), QStringLiteral("a→\n"));
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::typingActionName());
    annuler(f);
    EXPECT_EQ(f.texte(), QStringLiteral("a-\n"));
    annuler(f);
    EXPECT_EQ(f.texte(), QStringLiteral("\n"));
    retablir(f);
    retablir(f);
    EXPECT_EQ(f.texte(), QStringLiteral("a→\n"));
}

TEST(Raccourcis, UnderTrackingTheTriggerIsStruckAndTheTextInserted)
{
    Suivi f(QStringLiteral("Voir \n"));
    f.editeur.liste = {Raccourci(QStringLiteral("->"), QStringLiteral("→"), QStringLiteral("0000FF"))};
    f.selectionner(Range(5, 0));
    // The "-" is typed untracked on purpose. With its own insertion mark it would be removed when
    // the shortcut fires, and this test is about a trigger that has to be struck.
    f.editeur.suivi = false;
    frapper(f, QStringLiteral("-"));
    f.editeur.suivi = true;
    frapper(f, QStringLiteral(">"));
    EXPECT_EQ(f.texte(), QStringLiteral("Voir -→\n"));
    // The "-" at 5 is struck and the arrow goes in at 6. The ">" never shows up, because the key
    // press that completes the trigger is replaced before it becomes text.
    EXPECT_EQ(marques(f), QStringLiteral(".....si."));
    EXPECT_EQ(f.curseur(), 7);
    annuler(f);
    EXPECT_EQ(f.texte(), QStringLiteral("Voir -\n"));
    EXPECT_EQ(marques(f), QStringLiteral("......."));
}

// ---- French typography --------------------------------------------------------------------------

TEST(Typographie, RulesOfTheTypedCharacter)
{
    // `avant` is the text before the caret and `tape` what is typed. No value means that the
    // character goes in unchanged. Otherwise `texte` is inserted in its place, after removing
    // `nombre` characters before the caret.
    struct Cas {
        QString avant;
        QString tape;
        std::optional<CorrectionTypographique> attendu;
    };
    using C = CorrectionTypographique;
    const QString nbsp = Insecable, fine = Fine;
    // A mark gets no space at the start of the text, after another mark, or after a no-break
    // space, tab or line feed. A colon is also left alone after a digit (10:30) and after a link
    // scheme, in lower case only. A straight quote opens at the start, after a space, "(" or an
    // apostrophe, and closes elsewhere. The last row shows why clusters matter: "!" with a
    // combining accent is not a bare "!", so a space is added.
    const Cas cas[] = {
        {QStringLiteral("mot"), QStringLiteral("!"), C{fine + u'!', 0}},
        {QStringLiteral("mot"), QStringLiteral("?"), C{fine + u'?', 0}},
        {QStringLiteral("mot"), QStringLiteral(";"), C{fine + u';', 0}},
        {QStringLiteral("mot "), QStringLiteral("!"), C{fine + u'!', 1}},
        {QStringLiteral(""), QStringLiteral("!"), std::nullopt},
        {QStringLiteral("quoi?"), QStringLiteral("!"), std::nullopt},
        {QStringLiteral("a:"), QStringLiteral(";"), std::nullopt},
        {QStringLiteral("mot") + nbsp, QStringLiteral("?"), std::nullopt},
        {QStringLiteral("mot\t"), QStringLiteral("?"), std::nullopt},
        {QStringLiteral("mot\n"), QStringLiteral("?"), std::nullopt},
        {QStringLiteral("mot"), QStringLiteral(":"), C{nbsp + u':', 0}},
        {QStringLiteral("mot "), QStringLiteral(":"), C{nbsp + u':', 1}},
        {QStringLiteral("10"), QStringLiteral(":"), std::nullopt},
        {QStringLiteral("x²"), QStringLiteral(":"), std::nullopt},
        {QStringLiteral("voir http"), QStringLiteral(":"), std::nullopt},
        {QStringLiteral("https"), QStringLiteral(":"), std::nullopt},
        {QStringLiteral("mailto"), QStringLiteral(":"), std::nullopt},
        {QStringLiteral("HTTP"), QStringLiteral(":"), C{nbsp + u':', 0}},
        {QStringLiteral(""), QStringLiteral("\""), C{QStringLiteral("«") + nbsp, 0}},
        {QStringLiteral("dit "), QStringLiteral("\""), C{QStringLiteral("«") + nbsp, 0}},
        {QStringLiteral("("), QStringLiteral("\""), C{QStringLiteral("«") + nbsp, 0}},
        {QStringLiteral("l’"), QStringLiteral("\""), C{QStringLiteral("«") + nbsp, 0}},
        {QStringLiteral("mot"), QStringLiteral("\""), C{nbsp + QStringLiteral("»"), 0}},
        {QStringLiteral("mot."), QStringLiteral("\""), C{nbsp + QStringLiteral("»"), 0}},
        {QStringLiteral("mot"), QStringLiteral("»"), C{nbsp + QStringLiteral("»"), 0}},
        {QStringLiteral("mot "), QStringLiteral("»"), C{nbsp + QStringLiteral("»"), 1}},
        {QStringLiteral("mot") + nbsp, QStringLiteral("»"), std::nullopt},
        {QStringLiteral(""), QStringLiteral("»"), std::nullopt},
        {QStringLiteral("«"), QStringLiteral(" "), C{nbsp, 0}},
        {QStringLiteral("mot"), QStringLiteral(" "), std::nullopt},
        {QStringLiteral("mot"), QStringLiteral("a"), std::nullopt},
        // The last character is a whole cluster: an accented "e" typed as two code points.
        {QStringLiteral("cafe\u0301"), QStringLiteral("!"), C{fine + u'!', 0}},
        {QStringLiteral("!\u0301"), QStringLiteral("!"), C{fine + u'!', 0}},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(corrigerTypographie(c.avant, c.tape), c.attendu) << c.avant << " + " << c.tape;
        // Only a plain space before the caret is ever replaced, and the typed character is always kept.
        if (c.attendu) {
            EXPECT_TRUE(c.attendu->nombre == 0 || c.avant.endsWith(u' ')) << c.avant;
            // A straight quote is left out because it turns into a guillemet, and a plain space is
            // allowed because after "«" it turns into a no-break one.
            if (c.tape != u"\"")
                EXPECT_TRUE(c.attendu->texte.endsWith(c.tape) || c.tape == u" ") << c.avant;
        }
    }
}

TEST(Typographie, TypingInsertsNoBreakSpacesAndGuillemets)
{
    struct Cas {
        QString tape;
        QString attendu;
    };
    const QString nbsp = Insecable, fine = Fine;
    // Here the rules act one after the other on live text. "Oui!" and "Oui !" end up alike because
    // the typed space is swapped for the narrow one, and in "Quoi?!" only the first mark gets a
    // space. In "« b »" both typed spaces become no-break ones, by two different rules.
    const Cas cas[] = {
        {QStringLiteral("Oui!"), QStringLiteral("Oui") + fine + u'!'},
        {QStringLiteral("Oui !"), QStringLiteral("Oui") + fine + u'!'},
        {QStringLiteral("Quoi?!"), QStringLiteral("Quoi") + fine + QStringLiteral("?!")},
        {QStringLiteral("Note: voir"), QStringLiteral("Note") + nbsp + QStringLiteral(": voir")},
        {QStringLiteral("à 10:30"), QStringLiteral("à 10:30")},
        {QStringLiteral("https://x"), QStringLiteral("https://x")},
        {QStringLiteral("!"), QStringLiteral("!")},
        {QStringLiteral("\"oui\""), QStringLiteral("«") + nbsp + QStringLiteral("oui") + nbsp + QStringLiteral("»")},
        {QStringLiteral("(\"a"), QStringLiteral("(«") + nbsp + QStringLiteral("a")},
        {QStringLiteral("« b »"), QStringLiteral("«") + nbsp + QStringLiteral("b") + nbsp + QStringLiteral("»")},
        {QStringLiteral("l'\"x"), QStringLiteral("l'«") + nbsp + QStringLiteral("x")},
        {QStringLiteral("a;b"), QStringLiteral("a") + fine + QStringLiteral(";b")},
    };
    // Spaces of the three kinds may be added or swapped by the rules, so they are taken out of
    // both sides before comparing.
    auto sansEspaces = [](QString s) {
        return s.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    };
    for (const Cas &c : cas) {
        Feuilles f(QStringLiteral("\n"));
        f.editeur.typo = true;
        frapper(f, c.tape);
        EXPECT_EQ(f.texte(), c.attendu + u'\n') << c.tape;
        EXPECT_EQ(f.zone()->selectedRange(), Range(int(c.attendu.size()), 0)) << c.tape;
        // No typed character is lost: apart from spaces, what was typed is there, a straight
        // quote as a guillemet.
        QString tape = c.tape;
        // Quotes are taken in turn as opening and closing, which suits the inputs above: "\"oui\""
        // becomes "«oui»", and the single quote in "(\"a" is an opening one.
        for (int i = 0, ouvert = 0; i < tape.size(); ++i)
            if (tape[i] == u'"')
                tape[i] = (ouvert++ % 2 == 0) ? QChar(0x00AB) : QChar(0x00BB);
        EXPECT_EQ(sansEspaces(f.texte()), sansEspaces(tape + u'\n')) << c.tape;
    }
    // Off: everything stays as typed.
    Feuilles f(QStringLiteral("\n"));
    frapper(f, QStringLiteral("Oui ! \"a\""));
    EXPECT_EQ(f.texte(), QStringLiteral("Oui ! \"a\"\n"));
}

TEST(Typographie, UnderTrackingTheReplacedSpaceIsStruckNotLost)
{
    // The plain space at 3 was there before tracking, so it is struck and stays in the text. The
    // narrow space and "!" go in after it at 4 and 5, which gives "...sii." and the caret at 6.
    Suivi f(QStringLiteral("Oui \n"));
    f.editeur.typo = true;
    f.selectionner(Range(4, 0));
    frapper(f, QStringLiteral("!"));
    EXPECT_EQ(f.texte(), QStringLiteral("Oui ") + Fine + QStringLiteral("!\n"));
    EXPECT_EQ(marques(f), QStringLiteral("...sii."));
    EXPECT_EQ(f.curseur(), 6);
    // The space struck and the mark inserted are one step.
    EXPECT_EQ(f.annulation.undoCount(), 1);
    annuler(f);
    EXPECT_EQ(f.texte(), QStringLiteral("Oui \n"));
    EXPECT_EQ(marques(f), QStringLiteral("....."));
    EXPECT_FALSE(f.annulation.canUndo());
}

TEST(Typographie, TypingIsOneUndoStepWithItsSpaces)
{
    // The narrow space put in before "!" joins the typing step under way. If it opened a step of
    // its own, one undo would stop at "Oui" instead of emptying the page.
    Feuilles f(QStringLiteral("\n"));
    f.editeur.typo = true;
    frapper(f, QStringLiteral("Oui!"));
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::typingActionName());
    annuler(f);
    EXPECT_EQ(f.texte(), QStringLiteral("\n"));
    retablir(f);
    EXPECT_EQ(f.texte(), QStringLiteral("Oui") + Fine + QStringLiteral("!\n"));
}

TEST(Typographie, OnlyTheEndOfTheTextBeforeTheCaretIsRead)
{
    // A long first paragraph, typed into at its end: every keystroke reads a few units only.
    Feuilles f(paragraphes(600, 20));
    f.editeur.typo = true;
    f.editeur.liste = {Raccourci(QStringLiteral("->"), QStringLiteral("→")), Raccourci(QStringLiteral("!p"), QStringLiteral("♠"))};
    // The caret goes just before the last line feed, so everything typed has more than 50000
    // characters before it. That makes reading the whole text at each key show up clearly in the
    // count.
    const int fin = f.p.manuscrit.texte().length() - 1;
    ASSERT_GT(fin, 50000);
    f.zone()->setSelectedRange(Range(fin, 0));
    // The counter belongs to the class and keeps adding up, so only the difference across the
    // typing means anything.
    const quint64 avant = ZoneTexte::unitesExaminees();
    const QString tape = QStringLiteral("Fin: \"oui\" -> !p ?");
    frapper(f, tape);
    const quint64 lus = ZoneTexte::unitesExaminees() - avant;
    // This lower bound keeps the next check honest: a counter that was never increased would pass
    // any upper limit. The limit is 20 units a key, so 18 characters may read at most 360.
    EXPECT_GT(lus, 0u);
    EXPECT_LE(lus, quint64(tape.size()) * 20u);
    EXPECT_TRUE(f.texte().endsWith(QStringLiteral("♠") + Fine + QStringLiteral("?\n")));
}

TEST(Raccourcis, CardSuitsGetTheSymbolLookupsAttributes)
{
    // A lone column on its own text (no pages around it), so what shows is the zone's doing.
    TextStorage texte(AttributedString(QStringLiteral("\n"), corpsTexte()));
    LayoutManager mise;
    texte.addLayoutManager(&mise);
    auto conteneur = mise.addTextContainer(std::make_shared<TextContainer>(QSizeF(400, 600)));
    TextViewGroup groupe(&mise);
    ZoneTexte zone(&groupe, conteneur);
    EditeurFactice editeur;
    editeur.liste = {Raccourci(QStringLiteral("!t"), QStringLiteral("♣♤ x"), QStringLiteral("008000"), true)};
    zone.setDelegueZone(&editeur);
    zone.setSelectedRange(Range(0, 0));
    // The typing attributes are set to the body text so that the last check can tell whether the
    // shortcut gave them back after inserting bold, green text.
    zone.setTypingAttributes(corpsTexte());
    for (const QString &c : {QStringLiteral("a"), QStringLiteral("!"), QStringLiteral("t")})
        zone.insertText(c);
    ASSERT_EQ(texte.string(), QStringLiteral("a♣♤ x\n"));
    const FontDescriptor gras = corpsTexte().value(Attr::Font).font().withBold(true);
    // The two suits are at 1 and 2 in "a♣♤ x". Each is looked up on its own with the bold font,
    // and the result is merged onto the shortcut's bold and colour.
    for (int i : {1, 2}) {
        Attributes attendu = Attributes{{Attr::Font, gras}, {Attr::ForegroundColor, QColor(0, 0x80, 0)}};
        attendu.merge(Symboles::attributs(texte.string().mid(i, 1), gras));
        EXPECT_EQ(texte.attributes(i), attendu) << i;
    }
    // The "x" at 4 belongs to the same replacement but is no suit, so it has the shortcut's font
    // and colour and nothing from the symbol lookup.
    EXPECT_EQ(texte.attributes(4), (Attributes{{Attr::Font, gras}, {Attr::ForegroundColor, QColor(0, 0x80, 0)}}));
    EXPECT_EQ(zone.typingAttributes(), corpsTexte());
    // The Unicode card suits run from U+2660 to U+2667. "♧" is the last of them, and the two
    // refused characters, U+2668 and U+265F, lie just outside each end.
    EXPECT_TRUE(contientCouleurDeCarte(u"x♧"));
    EXPECT_FALSE(contientCouleurDeCarte(u"x\u2668"));
    EXPECT_FALSE(contientCouleurDeCarte(u"\u265F"));
}
