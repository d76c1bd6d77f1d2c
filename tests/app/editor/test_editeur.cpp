// The editor of one document: its state after construction, what the sheets report to it, the
// selection observer, the word and character counts (kept per paragraph, always equal to a full
// count), the zoom limits, the ruler setting in the user defaults, the snapshot for saving, the
// caret state read from the text, and the ways commands put text into the body.

#include "EditeurFixture.h"

#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneMarge.h"
#include "kit/BramwelUI/Motion.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/PageScrollView.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

}  // namespace

// Checks most of the starting state by property name and the rest through typed getters. The empty
// document still has at least one column, and its typing attributes already hold the body style,
// so the first keystroke has a format to take although there is no character to copy one from.
TEST_F(EditeurTest, ANewDocumentStartsInBodyTextWithTheInitialState)
{
    auto e = ouvrir(DocumentTexte());
    Vues p = vuesDe(*e);
    ASSERT_FALSE(p.feuilles.zones().isEmpty());
    EXPECT_EQ(e->zoneActive(), p.feuilles.zones().first());
    // What the first character typed will be.
    const Attributes frappe = e->zoneActive()->typingAttributes();
    EXPECT_EQ(frappe, corpsDeTexte());
    // The text itself carries Carlito while the famille property below reports Calibri. The stored
    // font and the name shown differ on purpose, and the caret state test further down checks the
    // same pairing at size 14.
    EXPECT_EQ(frappe.value(Attr::Font).font(), FontDescriptor(QStringLiteral("Carlito"), 12));
    EXPECT_DOUBLE_EQ(frappe.value(Attr::ParagraphStyle).paragraphStyle().lineHeightMultiple, 1.15);

    struct Cas {
        const char *propriete;
        QVariant attendu;
    };
    const QList<Cas> cas{
        {"famille", QStringLiteral("Calibri")},
        {"taille", 12.0},
        {"interligne", 1.15},
        {"gras", false},
        {"italique", false},
        {"souligne", false},
        {"barre", false},
        {"dansTableau", false},
        {"imageSelectionnee", false},
        {"mots", 0},
        {"caracteres", 0},
        {"nombrePages", 1},
        {"pageCourante", 1},
        {"zoom", 1.0},
        {"retoucheEnCours", false},
        {"creationImage", false},
        {"ideeImage", QString()},
        {"editionEntetePied", false},
        {"editionMiseEnPage", false},
        {"editionParagraphe", false},
        {"editionNotes", false},
        {"editionStyles", false},
        {"editionLien", false},
        {"editionBlocs", false},
        {"nouveauCommentaire", false},
        {"panneauCommentaires", false},
        {"suiviModifications", false},
        {"nombreCommentaires", 0},
        {"nombreRevisions", 0},
        {"regleVisible", true},
    };
    for (const Cas &c : cas) {
        const QVariant v = e->property(c.propriete);
        // QObject::property gives an invalid QVariant for a name that is not a property, so a
        // misspelt or removed property stops the test here under its own name instead of failing
        // as a wrong value.
        ASSERT_TRUE(v.isValid()) << c.propriete;
        EXPECT_EQ(v, c.attendu) << c.propriete << " = " << v.toString();
    }
    // Optionals, enumerations and pointers are read through their getters. For the optionals,
    // std::nullopt means that nothing applies at the caret, which differs from a default value:
    // listeActive, for instance, uses false for bullets and true for numbers.
    EXPECT_EQ(e->style(), StyleParagraphe(StyleParagraphe::corps));
    EXPECT_EQ(e->styleId(), QStringLiteral("Normal"));
    EXPECT_EQ(e->styleNom(), QStringLiteral("Corps de texte"));
    EXPECT_EQ(e->couleurTexte(), encreParDefaut());
    EXPECT_EQ(e->surlignage(), std::nullopt);
    EXPECT_EQ(e->alignement(), TextAlignment::Natural);
    EXPECT_EQ(e->listeActive(), std::nullopt);
    EXPECT_EQ(e->inspecteur(), Editeur::OngletInspecteur::format);
    EXPECT_EQ(e->ongletTexte(), Editeur::OngletTexte::style);
    EXPECT_EQ(e->commentaireSousCurseur(), std::nullopt);
    EXPECT_EQ(e->lienSousCurseur(), std::nullopt);
    EXPECT_EQ(e->objetSelectionne(), std::nullopt);
    EXPECT_EQ(e->noteEnCours(), std::nullopt);
    EXPECT_EQ(e->avisImage(), std::nullopt);
    EXPECT_TRUE(e->remarques().isEmpty());
    EXPECT_EQ(e->margeEnCours(), nullptr);
    // No view shows this editor yet, so it has no scroll view. The zoom test that builds a Fenetre
    // shows the pointer being filled in, and code that uses it has to cope with null until then.
    EXPECT_EQ(e->defilement(), nullptr);
    // Loading is not undoable.
    EXPECT_FALSE(annulation.canUndo());
}

// Covers what loading hands to the editor besides the text: the remarks, the counts and the number
// of pages, all of them readable without processing any event first.
TEST_F(EditeurTest, AnOpenedDocumentShowsItsRemarksAndItsPages)
{
    DocumentTexte d = documentDe(QStringLiteral("Texte\n"));
    d.remarques = QStringList{QStringLiteral("Une remarque"), QStringLiteral("Une autre")};
    auto e = ouvrir(d);
    EXPECT_EQ(e->remarques(), d.remarques);
    // The remarks stay with the editor and are left out of the snapshot, so the snapshot of a
    // document opened with remarks is not equal to the document it was opened from.
    EXPECT_TRUE(e->documentTexte().remarques.isEmpty());
    EXPECT_EQ(e->mots(), 1);
    // "Texte" gives 5 characters; the line feed that ends the paragraph does not count as one.
    EXPECT_EQ(e->caracteres(), 5);
    // The pages laid out while loading are counted at once, not at the next reflow.
    auto longue = ouvrir(documentDe(paragraphesDeTexte(60)));
    // Makes sure sixty paragraphs really fill several pages. With a single page, the equality
    // below would also hold for a count that had never been updated.
    EXPECT_GT(longue->feuilles()->pages().size(), 2);
    EXPECT_EQ(longue->nombrePages(), longue->feuilles()->pages().size());
}

// One table drives two counts, the one the editor keeps and the full count of a plain string, so a
// change to the segmentation rules has to reach both.
TEST_F(EditeurTest, WordsAndCharactersFollowTheSegmentationRules)
{
    struct Cas {
        const char *nom;
        QString texte;
        int mots;
        int caracteres;
    };
    // Characters are user-perceived ones, counted as if the line separators were taken out: in "a,
    // line feed, combining accent, b" the accent joins the a, which leaves 2, and the two halves
    // of the flag make 1. Words are still cut at separators. The section break literal is split in
    // two because a hexadecimal escape would otherwise swallow the d and e of "deux".
    const QList<Cas> cas{
        {"deux lignes", QStringLiteral("Bonjour le monde\nSalut"), 4, 21},
        {"CR LF", QStringLiteral("a\r\nb"), 2, 2},
        {"page break not counted", QStringLiteral("un\fdeux"), 2, 6},
        {"column break not counted", QStringLiteral("un\vdeux"), 2, 6},
        {"section break counted", QStringLiteral("un\x1d") + QStringLiteral("deux"), 2, 7},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c\u0085d"), 4, 4},
        {"spaces and tabs counted", QStringLiteral("un\tdeux  trois"), 3, 14},
        {"attachment character counted", QStringLiteral("x\uFFFCy"), 2, 3},
        {"punctuation is no word", QStringLiteral("l'été, c'est 3,5 km"), 4, 19},
        {"combining mark after a separator", QStringLiteral("a\n\u0301b"), 2, 2},
        {"flag cut by a line feed", QString::fromUtf16(u"\U0001F1EB\n\U0001F1F7"), 0, 1},
        {"empty lines", QStringLiteral("\n\n\n"), 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(c.texte));
        EXPECT_EQ(e->mots(), c.mots);
        EXPECT_EQ(e->caracteres(), c.caracteres);
        EXPECT_EQ(ComptageTexte::compter(c.texte), (ComptageTexte::Comptes{c.mots, c.caracteres}));
    }
}

// Compares the counts the editor maintains with a full count, and uses two work counters to prove
// that the maintained ones were not obtained by reading everything again.
TEST_F(EditeurTest, CountsAfterAnEditComeFromTheEditedParagraphsOnly)
{
    auto e = ouvrir(documentDe(paragraphesDeTexte(200)));
    Vues p = vuesDe(*e);
    const ComptageTexte::Comptes avant = ComptageTexte::compter(p.manuscrit.texte().string());
    EXPECT_EQ(e->mots(), avant.mots);
    EXPECT_EQ(e->caracteres(), avant.caracteres);

    QSignalSpy mots(e.get(), &Editeur::motsChanged);
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);
    ZoneTexte *z = e->zoneActive();
    // The edit goes into the middle of the text, so a method that recounts from the edit to the
    // end, or from the start to the edit, would exceed the limit checked below.
    const int milieu = int(p.manuscrit.texte().string().indexOf(QStringLiteral("Paragraphe 100")));
    z->setSelectedRange(Range(milieu, 0));
    // This counter grows over the life of the editor and already includes the paragraphs counted
    // on opening, so only its difference across the edit means anything.
    const qint64 travail = e->comptage().paragraphesComptes();
    // Must be read after the calls to string() above, which may themselves put the whole text
    // together, and compared before the next such call. Adding a string() between the two readings
    // could make the test fail for its own doing.
    const quint64 assemblages = AttributedString::wholeTextBuilds();
    z->insertText(QStringLiteral("Nouveau "));
    // Counted as soon as the edit is made, once.
    EXPECT_EQ(e->mots(), avant.mots + 1);
    traiterEvenements();
    // "Nouveau " is one word and 8 characters, its trailing space included.
    EXPECT_EQ(e->caracteres(), avant.caracteres + 8);
    // One insertion announces the word count once, even though follow-up work ran in the event
    // loop after the first reading of the count.
    EXPECT_EQ(mots.count(), 1);
    EXPECT_GE(modifie.count(), 1);
    // One paragraph segmented again, not the two hundred, and the text never put together whole.
    EXPECT_LE(e->comptage().paragraphesComptes() - travail, 2);
    EXPECT_EQ(AttributedString::wholeTextBuilds(), assemblages);

    // A paragraph break typed and taken back.
    z->insertNewline();
    traiterEvenements();
    // The break falls after the space of "Nouveau ", so it splits no word and the count stays the
    // same. It does turn one paragraph into two, which the per-paragraph counts have to follow,
    // and back into one with the Backspace below.
    EXPECT_EQ(e->mots(), avant.mots + 1);
    z->deleteBackward();
    traiterEvenements();
    EXPECT_EQ((ComptageTexte::Comptes{e->mots(), e->caracteres()}), ComptageTexte::compter(p.manuscrit.texte().string()));
}

TEST_F(EditeurTest, DeletingKeysInALongTextNeverPutTheWholeTextTogether)
{
    // Backspace, Delete (by character or by word) and typing over a selection read the
    // characters around what goes (graphemes, words, the table cells it touches), never the
    // whole text of a long document.
    struct Cas {
        const char *nom;
        int selection;  // characters selected from the place before the key
        std::function<void(ZoneTexte *)> touche;
        // Number of characters the key takes away. It is -1 for the two word deletions, whose
        // extent depends on word boundaries; for them the test merely asks for a shorter text.
        int retires;
        QString ajoute;
    };
    const std::vector<Cas> cas{
        {"Backspace", 0, [](ZoneTexte *z) { z->deleteBackward(); }, 1, {}},
        {"Delete", 0, [](ZoneTexte *z) { z->deleteForward(); }, 1, {}},
        {"Ctrl+Backspace", 0, [](ZoneTexte *z) { z->deleteWordBackward(); }, -1, {}},
        {"Ctrl+Delete", 0, [](ZoneTexte *z) { z->deleteWordForward(); }, -1, {}},
        {"a selection deleted", 5, [](ZoneTexte *z) { z->deleteBackward(); }, 5, {}},
        {"a selection typed over", 5, [](ZoneTexte *z) { z->insertText(QStringLiteral("x")); }, 5, QStringLiteral("x")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A new editor for each key, so that the place, the length and the state of the text do
        // not depend on the case before.
        auto e = ouvrir(documentDe(paragraphesDeTexte(200)));
        Vues p = vuesDe(*e);
        ZoneTexte *z = e->zoneActive();
        ASSERT_NE(z, nullptr);
        // In the middle of a word of the hundredth paragraph, after an edit (the text is kept
        // in blocks, and the whole string put together before it is out of date).
        const int place = int(p.manuscrit.texte().string().indexOf(QStringLiteral("Paragraphe 100"))) + 5;
        z->setSelectedRange(Range(place, 0));
        z->insertText(QStringLiteral("ab"));
        traiterEvenements();
        const int longueur = p.manuscrit.texte().length();
        // Starts just after the "ab" that was typed. With 0 this is a caret; with 5 it selects
        // "raphe".
        z->setSelectedRange(Range(place + 2, c.selection));
        // Taken after the last string() and after the pending follow-ups, so that what is measured
        // is the key alone.
        const quint64 assemblages = AttributedString::wholeTextBuilds();
        c.touche(z);
        // Compared before the events are processed and before the text is read again, so neither
        // can add to the counter.
        EXPECT_EQ(AttributedString::wholeTextBuilds(), assemblages);
        traiterEvenements();
        if (c.retires >= 0)
            EXPECT_EQ(p.manuscrit.texte().length(), longueur - c.retires + c.ajoute.size());
        else
            EXPECT_LT(p.manuscrit.texte().length(), longueur);
    }
}

TEST_F(EditeurTest, CaretMovesInALongTextNeverPutTheWholeTextTogether)
{
    // Every caret move reads the characters around the caret (the grapheme, the word, the line
    // and the break before a paragraph's end), never the whole text of a long document, and
    // lands where it did when it read the whole text.
    using M = TextView::Movement;
    struct Cas {
        const char *nom;
        M mouvement;
        bool etendre;
    };
    const QList<Cas> cas{
        {"Left", M::Left, false},           {"Right", M::Right, false},         {"Shift+Left", M::Left, true},
        {"Ctrl+Left", M::WordLeft, false},  {"Ctrl+Right", M::WordRight, false}, {"Up", M::Up, false},
        {"Down", M::Down, false},           {"Home", M::LineStart, false},      {"End", M::LineEnd, false},
        {"Ctrl+Home", M::DocumentStart, false}, {"Ctrl+End", M::DocumentEnd, false},
    };
    auto e = ouvrir(documentDe(paragraphesDeTexte(200)));
    Vues p = vuesDe(*e);
    ZoneTexte *z = e->zoneActive();
    ASSERT_NE(z, nullptr);
    // The same place serves all the moves because the two letters typed in each turn are removed
    // at its end, which puts the text back as it was.
    const int place = int(p.manuscrit.texte().string().indexOf(QStringLiteral("Paragraphe 100"))) + 5;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // After an edit, so that the whole string the text would put together is out of date.
        z->setSelectedRange(Range(place, 0));
        z->insertText(QStringLiteral("ab"));
        traiterEvenements();
        // Where the move lands, worked out on the whole text.
        const QString s = p.manuscrit.texte().string();
        // Between the "a" and the "b", so Left must land on place and Right on place + 2, both
        // known without looking at the layout.
        z->setSelectedRange(Range(place + 1, 0));
        // The expected string was taken just above, before this reading. Asking for it after the
        // move would hide whether the move itself had put the text together.
        const quint64 assemblages = AttributedString::wholeTextBuilds();
        z->moveCaret(c.mouvement, c.etendre);
        EXPECT_EQ(AttributedString::wholeTextBuilds(), assemblages);
        // For an extended move the location is the start of the selection. Shift+Left from place +
        // 1 gives Range(place, 1), so the Left case of the switch holds with and without the
        // extension.
        const Range arrivee = z->selectedRange();
        const int i = arrivee.location;
        switch (c.mouvement) {
        case M::Left:
            EXPECT_EQ(i, place);
            break;
        case M::Right:
            EXPECT_EQ(i, place + 2);
            break;
        case M::WordLeft:
            EXPECT_EQ(i, place - 5);  // the start of "Paragabraphe"
            break;
        case M::WordRight:
            // The first space after the caret is the one that ends "Paragabraphe"; one character
            // further is the start of the next word, here the number.
            EXPECT_EQ(i, s.indexOf(QLatin1Char(' '), place) + 1);  // the start of the next word
            break;
        case M::LineStart:
            EXPECT_LE(i, place + 1);
            // Where the lines wrap depends on the layout, so no exact position is expected: a line
            // starts at the beginning of the text or right after a space or a break.
            EXPECT_TRUE(i == 0 || s.at(i - 1).isSpace()) << i;
            break;
        case M::LineEnd:
            // After the line's last word and the space that follows it.
            EXPECT_GT(i, place + 1);
            EXPECT_TRUE(i == s.size() || s.at(i).isSpace() || s.at(i - 1).isSpace()) << i;
            break;
        case M::DocumentStart:
            EXPECT_EQ(i, 0);
            break;
        case M::DocumentEnd:
            // The end of the last paragraph, before the line feed that ends the text.
            EXPECT_EQ(i, s.size() - 1);
            EXPECT_EQ(s.at(i), QLatin1Char('\n'));
            break;
        // Up and Down depend on line widths, so it is enough that the caret has left its place.
        default:
            EXPECT_NE(i, place + 1);
            break;
        }
        if (c.etendre)
            EXPECT_EQ(arrivee, Range(place, 1));
        // The two letters taken back.
        z->setSelectedRange(Range(place, 2));
        z->deleteBackward();
        traiterEvenements();
    }
}

TEST_F(EditeurTest, AKeystrokeInALongTextFitsNoColumnsBoundsAgain)
{
    // The columns keep their sizes while a letter is typed: their views' bounds are not fitted
    // again, one by one, after every keystroke. A change of format resizes them: they follow.
    auto e = ouvrir(documentDe(paragraphesDeTexte(300)));
    Vues p = vuesDe(*e);
    // With few columns, refitting all of them would hardly show. This keeps the text long enough
    // for the check to matter if the page format or the sample paragraphs change.
    ASSERT_GT(p.feuilles.zones().size(), 20);
    ZoneTexte *z = e->zoneActive();
    const int place = int(p.manuscrit.texte().string().indexOf(QStringLiteral("Paragraphe 150"))) + 5;
    z->setSelectedRange(Range(place, 0));
    // A first letter is typed before anything is measured, so that work done once after opening or
    // after moving the caret is not charged to an ordinary keystroke.
    z->insertText(QStringLiteral("a"));
    traiterEvenements();
    for (const QString &lettre : {QStringLiteral("b"), QStringLiteral("c")}) {
        // Read again for each letter, so the second one is measured by itself and a refit that
        // happens every other keystroke would still show.
        const qint64 avant = p.feuilles.groupe().boundsFitted();
        z->insertText(lettre);
        traiterEvenements();
        EXPECT_EQ(p.feuilles.groupe().boundsFitted(), avant);
    }
    FormatPage format = p.manuscrit.format();
    // A wider left margin narrows the columns, the opposite case to typing: here their bounds have
    // to be fitted again.
    format.marges.left += 36;
    e->changerFormat(format);
    traiterEvenements();
    // The active column is asked for again after the change of format instead of relying on the
    // pointer obtained before it.
    z = e->zoneActive();
    z->setSelectedRange(Range(place, 0));
    z->insertText(QStringLiteral("d"));
    traiterEvenements();
    // Looks at all the columns, not just the one typed into, since skipping the refit wrongly
    // would leave stale bounds on columns far from the caret.
    for (ZoneTexte *colonne : p.feuilles.zones())
        EXPECT_DOUBLE_EQ(colonne->boundingRect().width(), colonne->textContainer()->width() + 4);
}

// Applies 400 random turns of edits through the different ways into the text and compares the
// maintained counts with a full count. It looks for joins and cuts across paragraph limits that a
// hand-written table would miss.
TEST_F(EditeurTest, RandomEditsLeaveTheCountsOfAFullCount)
{
    // Letters, spaces, punctuation, every separator, breaks, combining marks, flags, joined
    // emoji and surrogate pairs: what decides words and user-perceived characters.
    const QStringList pieces{
        QStringLiteral("mot"), QStringLiteral("été"), QStringLiteral(" "), QStringLiteral("  "),
        QStringLiteral(", "), QStringLiteral("l'"), QStringLiteral("3,5"), QStringLiteral("\n"),
        QStringLiteral("\r"), QStringLiteral("\r\n"), QStringLiteral("\u2029"), QStringLiteral("\u0085"),
        QStringLiteral("\u2028"), QStringLiteral("\f"), QStringLiteral("\v"), QStringLiteral("\x1d"),
        QStringLiteral("\t"), QStringLiteral("\u0301"), QStringLiteral("e\u0301"), QString::fromUtf16(u"\U0001F1EB"),
        QString::fromUtf16(u"\U0001F1F7"), QString::fromUtf16(u"\U0001F469\u200D"), QString::fromUtf16(u"\U0001F467"),
        QStringLiteral("\u200D"), QStringLiteral("\uFFFC"), QString::fromUtf16(u"\u1100\u1161"), QStringLiteral("\u1161"),
    };
    // A fixed seed makes the sequence the same on each run, so the turn number printed by a
    // failure is enough to find the edit that caused it. Adding a piece or another draw changes
    // everything that follows.
    QRandomGenerator g(20240611);
    auto morceau = [&] {
        QString s;
        // From one to six pieces; bounded(6) gives 0 to 5.
        const int n = 1 + int(g.bounded(6));
        for (int i = 0; i < n; ++i)
            s += pieces.at(int(g.bounded(qsizetype(pieces.size()))));
        return s;
    };
    QString depart;
    for (int i = 0; i < 40; ++i)
        depart += morceau();
    auto e = ouvrir(documentDe(depart));
    Vues p = vuesDe(*e);
    ZoneTexte *z = e->zoneActive();
    const QString nom = QStringLiteral("Essai");
    for (int tour = 0; tour < 400; ++tour) {
        const int longueur = p.manuscrit.texte().length();
        // The upper bound is exclusive, hence the + 1: the end of the text is a valid place to
        // insert.
        const int debut = longueur ? int(g.bounded(longueur + 1)) : 0;
        // At most 12 characters and never past the end. With a length of 100 and a start of 95,
        // min(5, 12) + 1 is 6, so the extent is 0 to 5. Positions are UTF-16 offsets, so an edit
        // may cut a surrogate pair or a joined emoji in two, which the counts must survive.
        const int etendue = int(g.bounded(std::min(longueur - debut, 12) + 1));
        switch (g.bounded(5)) {
        case 0:
            // Replaces a range without going through the selection, whereas the next two cases go
            // through the caret or the selection of the active column.
            e->remplacerPlage(Range(debut, etendue), AttributedString(morceau(), corpsDeTexte()), nom);
            break;
        case 1:
            z->setSelectedRange(Range(debut, 0));
            e->insererTexte(AttributedString(morceau(), corpsDeTexte()), nom);
            break;
        case 2:
            z->setSelectedRange(Range(debut, etendue));
            z->insertText(morceau());
            break;
        case 3:
            z->setSelectedRange(Range(debut, 0));
            // With debut at 0 there is nothing before the caret to delete; the counts must then
            // simply stay right.
            z->deleteBackward();
            break;
        default:
            // Several edits before the follow-ups run.
            e->remplacerPlage(Range(debut, etendue), AttributedString(), nom);
            // The second edit is at the very start, generally far from the first, so the positions
            // remembered for the first one shift before they are used.
            e->remplacerPlage(Range(0, 0), AttributedString(morceau(), corpsDeTexte()), nom);
            break;
        }
        if (g.bounded(3) == 0)
            continue;   // the counts of several turns' edits at once
        traiterEvenements();
        // The full count reads the whole string and serves as the reference; the editor's own
        // numbers come from its paragraphs.
        const ComptageTexte::Comptes attendu = ComptageTexte::compter(p.manuscrit.texte().string());
        // ASSERT rather than EXPECT: once the counts are wrong, the later turns would most likely
        // fail too and bury the first bad edit.
        ASSERT_EQ(e->mots(), attendu.mots) << "tour " << tour;
        ASSERT_EQ(e->caracteres(), attendu.caracteres) << "tour " << tour;
    }
    // Undoing everything brings the first counts back.
    while (annulation.canUndo())
        annulation.undo();
    traiterEvenements();
    // Opening a document is not undoable, so emptying the undo stack must stop exactly at the text
    // that was opened. A difference here would point at an edit whose inverse is incomplete, not
    // at the counting.
    EXPECT_EQ(p.manuscrit.texte().string(), depart);
    EXPECT_EQ((ComptageTexte::Comptes{e->mots(), e->caracteres()}), ComptageTexte::compter(depart));
}

TEST_F(EditeurTest, HiddenTextIsNotCounted)
{
    // Hidden text is counted as if it were not there: a word cut by it is one word.
    MutableAttributedString corps(QStringLiteral("Visible"), corpsDeTexte());
    // The hidden run has its own leading space and the next shown run starts with another one, so
    // exactly one space is left between "Visible" and "et" once the run is skipped.
    corps.append(QStringLiteral(" MAIS CACHÉ"), corpsDeTexte().with(Attr::Hidden, true));
    corps.append(QStringLiteral(" et suite\nmot"), corpsDeTexte());
    // Hidden in the middle of a word: "mot" and "ici" become neighbours and count as the single
    // word "motici".
    corps.append(QStringLiteral("coupé en deux"), corpsDeTexte().with(Attr::Hidden, true));
    corps.append(QStringLiteral("ici\n"), corpsDeTexte());
    corps.append(QStringLiteral("Paragraphe entier masqué\n"), corpsDeTexte().with(Attr::Hidden, true));
    auto e = ouvrir(documentDe(corps.copy()));
    EXPECT_EQ(e->mots(), 4);  // Visible, et, suite, motici
    // The expected text is what remains when hidden runs and line feeds are removed: 7 + 1 + 2 + 1
    // + 5 + 6 = 22.
    EXPECT_EQ(e->caracteres(), int(QStringLiteral("Visible et suitemotici").size()));
    // Counting an AttributedString takes the Hidden attribute into account. A plain string has no
    // attributes, so the other overload used in this file would count the hidden words as well.
    EXPECT_EQ(ComptageTexte::compter(AttributedString(e->manuscrit()->texte())), (ComptageTexte::Comptes{4, 22}));

    // Edits of the text and of what is hidden keep the counts of a full count of the shown text.
    Manuscrit &m = *e->manuscrit();
    ZoneTexte *z = e->zoneActive();
    const QString nom = QStringLiteral("Essai");
    // Lets the follow-ups run, then compares the kept counts with a full count of the shown text.
    // The reference is worked out anew at each step, so the steps can be changed without new
    // numbers.
    auto verifier = [&](const char *etape) {
        traiterEvenements();
        const ComptageTexte::Comptes attendu = ComptageTexte::compter(AttributedString(m.texte()));
        EXPECT_EQ((ComptageTexte::Comptes{e->mots(), e->caracteres()}), attendu) << etape;
    };
    z->setSelectedRange(Range(0, 0));
    e->insererTexte(AttributedString(QStringLiteral("Caché "), corpsDeTexte().with(Attr::Hidden, true)), nom);
    verifier("hidden text inserted");
    // The insertion adds characters to the text but none that are shown, so the number of words
    // must not move.
    EXPECT_EQ(e->mots(), 4);
    // Here the attribute changes and not one character does. The kept counts must therefore react
    // to attribute changes as well as to edits of the text; hiding "suite" brings 4 words down to
    // 3.
    m.texte().addAttribute(Attr::Hidden, true, Range(int(m.texte().string().indexOf(QStringLiteral("suite"))), 5));
    verifier("shown text hidden");
    EXPECT_EQ(e->mots(), 3);
    m.texte().removeAttribute(Attr::Hidden, Range(0, m.texte().length()));
    verifier("everything shown");
    // With nothing hidden any more the plain string overload is a fair reference, and both ways of
    // counting must agree.
    EXPECT_EQ(e->mots(), ComptageTexte::compter(m.texte().string()).mots);
}

TEST_F(EditeurTest, ZoomStaysWithinItsLimits)
{
    auto e = ouvrir(documentDe(paragraphesDeTexte(10)));
    QSignalSpy zooms(e.get(), &Editeur::zoomChanged);
    struct Cas {
        double demande;
        double attendu;
    };
    // The order matters for the six notifications expected below. From 1.0 the zoom goes to 4,
    // 0.3, 2, 4, 0.3 and 1, so each request changes the value. Two neighbours clamped to the same
    // limit, such as 5 then 4, would notify once.
    const QList<Cas> cas{{5, 4.0}, {0.1, 0.3}, {2, 2}, {4, 4}, {0.3, 0.3}, {1, 1}};
    for (const Cas &c : cas) {
        // Without a scroll view only the property changes.
        e->changerZoom(c.demande);
        EXPECT_DOUBLE_EQ(e->zoom(), c.attendu) << c.demande;
    }
    EXPECT_EQ(zooms.count(), 6);
    e->changerZoom(1);
    // Asking for the current value is not a change, so the spy still holds six signals.
    EXPECT_EQ(zooms.count(), 6);
}

TEST_F(EditeurTest, ZoomMovesThePagesViewAboutTheCentreOfWhatItShows)
{
    auto e = ouvrir(documentDe(paragraphesDeTexte(40)));
    Fenetre f(*e);
    PageScrollView *d = f.vue.defilement();
    ASSERT_EQ(e->defilement(), d);

    // Animated: the magnification gets there at the end.
    BramwelUI::Motion::setReduceMotion(false);
    e->changerZoom(2);
    // The property takes its final value at once while the view is still on its way. Code that
    // needs the scale on screen must read the magnification, not the zoom.
    EXPECT_DOUBLE_EQ(e->zoom(), 2);
    EXPECT_TRUE(d->isAnimatingMagnification());
    EXPECT_TRUE(fenetres::attendre([&] { return !d->isAnimatingMagnification(); }));
    EXPECT_DOUBLE_EQ(d->magnification(), 2);
    // The sheets are placed for the new magnification: centred on a whole point.
    const double A = d->viewport()->width() / d->magnification();
    const double W = e->manuscrit()->format().taille.width();
    // The sheet is centred in the visible width, or in its own width plus 56 if that is larger.
    // For a sheet 600 wide and 500 visible, the position is (656 - 600) / 2 = 28; with 900 visible
    // it is 150.
    EXPECT_DOUBLE_EQ(e->feuilles()->pages().first()->x(), std::round((std::max(A, W + 56) - W) * 0.5));

    // With reduced motion it changes at once, within the limits.
    BramwelUI::Motion::setReduceMotion(true);
    e->changerZoom(9);
    EXPECT_DOUBLE_EQ(e->zoom(), 4.0);
    EXPECT_DOUBLE_EQ(d->magnification(), 4.0);
    EXPECT_FALSE(d->isAnimatingMagnification());
    // The same value notifies nobody; the view still goes there.
    QSignalSpy zooms(e.get(), &Editeur::zoomChanged);
    // Moves the view behind the editor's back: the view is at 1 while the zoom property stays at
    // 4. The request below equals the property yet must not be dropped before the view has been
    // brought back.
    d->setMagnification(1);
    e->changerZoom(4);
    EXPECT_EQ(zooms.count(), 0);
    EXPECT_DOUBLE_EQ(d->magnification(), 4.0);
    // Puts the static setting back so that it does not leak into the tests that follow.
    BramwelUI::Motion::setReduceMotion(false);
}

TEST_F(EditeurTest, TheRulerSettingLivesInTheUserDefaults)
{
    struct Cas {
        const char *nom;
        QVariant stocke;
        bool attendu;
    };
    // Only a stored Boolean is believed and anything else reads as visible. The string "false" is
    // the telling case: QVariant::toBool would turn it into false, so the type has to be checked
    // before the value.
    const QList<Cas> cas{
        {"nothing stored", QVariant(), true},
        {"false", QVariant(false), false},
        {"true", QVariant(true), true},
        {"a string", QVariant(QStringLiteral("false")), true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Written before the editor is opened, since the expectation is on what a new editor reads
        // at construction.
        defaults->setObject(QStringLiteral("regleVisible"), c.stocke);
        auto e = ouvrir(DocumentTexte());
        EXPECT_EQ(e->regleVisible(), c.attendu);
        // Reading writes nothing.
        EXPECT_EQ(defaults->object(QStringLiteral("regleVisible")), c.stocke);
        // Every assignment writes a Boolean, changed or not; observers hear only changes.
        QSignalSpy regles(e.get(), &Editeur::regleVisibleChanged);
        e->setRegleVisible(c.attendu);
        EXPECT_EQ(regles.count(), 0);
        // In the string case this assignment is what replaces the odd stored value with a proper
        // Boolean, even though the editor's own value did not change and nobody was notified.
        EXPECT_EQ(defaults->object(QStringLiteral("regleVisible")).metaType().id(), QMetaType::Bool);
        e->setRegleVisible(!c.attendu);
        EXPECT_EQ(regles.count(), 1);
    }
    // The setting survives a restart: new defaults on the same file, a new editor.
    {
        auto e = ouvrir(DocumentTexte());
        e->setRegleVisible(false);
    }
    // A second UserDefaults object on the same file, with its own settings and an editor built by
    // hand. The value has to come from the file and not from the defaults object that the first
    // editor wrote to.
    UserDefaults relus(defaults->fileName());
    Reglages reglagesRelus(relus, environnement());
    Editeur apres(DocumentTexte(), reglagesRelus, relus);
    EXPECT_FALSE(apres.regleVisible());
}

// The settings are changed after the document is opened, which shows that a column asks its
// delegate at the moment of need and does not work from values taken when it was created.
TEST_F(EditeurTest, TheZonesAskTheEditorAndTheSharedSettings)
{
    auto e = ouvrir(DocumentTexte());
    ZoneTexte *z = e->zoneActive();
    // The cast compares pointers of the same type. With several base classes, the address of the
    // delegate part need not be that of the editor, and the conversion makes the adjustment.
    ASSERT_EQ(z->delegueZone(), static_cast<ZoneTexteDelegue *>(e.get()));
    reglages->setTypographieFrancaise(false);
    reglages->setAuteur(QStringLiteral("Jeanne Martin"));
    // Empties the shortcuts first, so the list compared below holds nothing but the set added
    // next.
    reglages->setRaccourcis({});
    reglages->ajouterLot(LotRaccourcis::fleches);
    EXPECT_FALSE(z->delegueZone()->typographieFrancaise());
    EXPECT_EQ(z->delegueZone()->auteur(), QStringLiteral("Jeanne Martin"));
    EXPECT_EQ(z->delegueZone()->raccourcis(), reglages->raccourcis());
    // Change tracking is set on the editor, unlike the typography, the author and the shortcuts,
    // which come from the shared settings; the column reaches both kinds through the same
    // delegate.
    EXPECT_FALSE(z->delegueZone()->suiviModifications());
    e->setSuiviModifications(true);
    reglages->setTypographieFrancaise(true);
    EXPECT_TRUE(z->delegueZone()->suiviModifications());
    EXPECT_TRUE(z->delegueZone()->typographieFrancaise());
}

// Goes through what the layout and the sheets tell the editor, in turn: pages, floating objects,
// the footnote area and the margins. The signals of the sheets are emitted directly, which avoids
// depending on where things lie on screen.
TEST_F(EditeurTest, WhatThePaginateurReportsReachesTheState)
{
    DocumentTexte d = documentDe(paragraphesDeTexte(3));
    const QUuid id = QUuid::createUuid();
    d.objets.append(ObjetFlottant(id, 5, QRectF(100, 100, 80, 60), ObjetFlottant::Habillage::devant,
                                  ObjetFlottant::ContenuForme{ObjetFlottant::Forme::ellipse, QColor(Qt::red), {}, 1}));
    auto e = ouvrir(d);
    Vues p = vuesDe(*e);
    EXPECT_EQ(e->nombrePages(), 1);

    // Pages: counted after each reflow.
    QSignalSpy pages(e.get(), &Editeur::nombrePagesChanged);
    // Writes straight into the storage, past the columns and their commands. Two page breaks added
    // to a single page make three.
    p.manuscrit.texte().replaceCharacters(Range(p.manuscrit.texte().length(), 0), QStringLiteral("\fdeux\ftrois"));
    // Laid out at once instead of waiting for the event queue, so the page count can be checked on
    // the next line.
    p.paginateur.reflow();
    EXPECT_EQ(e->nombrePages(), 3);
    EXPECT_EQ(e->nombrePages(), p.feuilles.pages().size());
    // Going from one page to three is announced once, with the final number, and not page by page.
    EXPECT_EQ(pages.count(), 1);

    // Floating objects: the selection, and a change that marks the document edited.
    p.feuilles.selectionnerObjet(id);
    EXPECT_EQ(e->objetSelectionne(), id);
    p.feuilles.selectionnerObjet(std::nullopt);
    EXPECT_EQ(e->objetSelectionne(), std::nullopt);
    // Created after the edit of the text above, so the count of exactly one concerns the object
    // alone.
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);
    QList<ObjetFlottant> objets = p.manuscrit.objets();
    objets[0].cadre.translate(5, 0);
    // Takes the complete new list of objects, not a single change, which is why a copy of the
    // current list is altered and handed back.
    VueObjet::modifierObjets(p.feuilles, objets, QStringLiteral("Déplacer"));
    EXPECT_EQ(modifie.count(), 1);

    // Footnote area: the notes sheet opens; again, nobody is told.
    QSignalSpy notes(e.get(), &Editeur::editionNotesChanged);
    emit p.feuilles.surDoubleClicNotes();
    EXPECT_TRUE(e->editionNotes());
    emit p.feuilles.surDoubleClicNotes();
    EXPECT_EQ(notes.count(), 1);

    // A margin: the in-place editor of that sheet's footer.
    emit p.feuilles.surDoubleClicMarge(1, true);
    // An assertion that stops the test, because the pointer is used just below.
    ASSERT_NE(e->margeEnCours(), nullptr);
    EXPECT_TRUE(p.feuilles.pages().at(1)->piedMasque);
    e->margeEnCours()->insertText(QStringLiteral("Pied"));
    // The document had no footer. What is typed in the margin editor reaches the manuscript at
    // once, without closing that editor.
    EXPECT_EQ(p.manuscrit.pied() ? p.manuscrit.pied()->string() : QString(), QStringLiteral("Pied"));
    // One signal came from moving the object and at least one more from the footer, so editing a
    // margin marks the document as edited too.
    EXPECT_GE(modifie.count(), 2);
}

TEST_F(EditeurTest, OnlyTheSelectionOfItsOwnColumnsRefreshesTheCaretState)
{
    MutableAttributedString corps(QStringLiteral("gras et maigre\n"), corpsDeTexte());
    // Makes "gras", characters 0 to 3, bold and leaves the rest plain, so gras() tells from which
    // place the state was read.
    corps.addAttribute(Attr::Font, Polices::police(QStringLiteral("Calibri"), 12, true, false), Range(0, 4));
    auto e = ouvrir(documentDe(corps));
    auto autre = ouvrir(documentDe(corps));
    ZoneTexte *z = e->zoneActive();
    // "ai" in "maigre", which is plain: the starting point against which the other selections are
    // judged.
    z->setSelectedRange(Range(9, 2));
    EXPECT_FALSE(e->gras());

    // Another document's column and the in-place footer editor leave it alone.
    autre->zoneActive()->setSelectedRange(Range(0, 3));
    EXPECT_TRUE(autre->gras());
    EXPECT_FALSE(e->gras());
    emit e->feuilles()->surDoubleClicMarge(0, false);
    ASSERT_NE(e->margeEnCours(), nullptr);
    e->margeEnCours()->insertText(QStringLiteral("En-tête"));
    e->margeEnCours()->setSelectedRange(Range(0, 2));
    EXPECT_FALSE(e->gras());

    // The editor's own column still refreshes the state after the footer and the other document
    // have had their turn; this selects "ra", inside the bold word.
    z->setSelectedRange(Range(1, 2));
    EXPECT_TRUE(e->gras());
    // After the editor is gone, the observer does nothing.
    e.reset();
    autre->zoneActive()->setSelectedRange(Range(10, 0));
    EXPECT_FALSE(autre->gras());
}

TEST_F(EditeurTest, AFollowUpQueuedBeforeTheEditorWentDoesNothing)
{
    // An edit's follow-up that waits in the event queue (the layout again, then the page count
    // the editor shows): with the editor alive it runs once the edit is over.
    const QString pages = QStringLiteral("Une ligne parmi beaucoup d\u2019autres.\n").repeated(200);
    auto vivant = ouvrir(documentDe(QStringLiteral("Un texte\n")));
    ASSERT_EQ(vivant->nombrePages(), 1);
    vivant->zoneActive()->insertText(pages);
    // The whole test rests on the follow-up being in the queue at this point. If the layout ever
    // ran inside the edit, the second half would pass without testing anything, hence the
    // assertion.
    ASSERT_TRUE(vivant->paginateur()->reflowPrevu()) << "the follow-up did not wait in the queue";
    EXPECT_EQ(vivant->nombrePages(), 1);
    traiterEvenements();
    EXPECT_GT(vivant->nombrePages(), 1) << "the queued follow-up did not run";

    // The same edit, the editor gone before its follow-up runs: the follow-up finds no
    // editor and touches nothing (under the sanitizers, no read of freed memory either).
    QObject temoin;
    int entendus = 0;
    auto e = ouvrir(documentDe(QStringLiteral("Un texte\n")));
    QObject::connect(e.get(), &Editeur::nombrePagesChanged, &temoin, [&] { ++entendus; });
    e->zoneActive()->insertText(pages);
    ASSERT_TRUE(e->paginateur()->reflowPrevu());
    // The order is the point: edit, destroy, then process the events, so that the queued work is
    // delivered after the editor has gone.
    e.reset();
    traiterEvenements();
    EXPECT_EQ(entendus, 0);
    // The pages were inserted ahead of the original line, so that line must still end the text.
    // This catches a follow-up that landed in the surviving editor.
    EXPECT_TRUE(vivant->zoneActive()->textStorage()->string().endsWith(QStringLiteral("Un texte\n")))
        << "the other editor's text was reached";
}

// Fills nearly every part of a document with something other than its default, so that a field
// forgotten by the snapshot shows up as an inequality.
TEST_F(EditeurTest, TheSnapshotIsACopyThatLaterEditsDoNotReach)
{
    DocumentTexte d = documentDe(QStringLiteral("Premier paragraphe.\nSecond paragraphe.\n"));
    d.entete = AttributedString(QStringLiteral("En-tête"), corpsDeTexte());
    d.pied = AttributedString(QStringLiteral("Pied"), corpsDeTexte());
    d.premierePageDifferente = true;
    d.entetePremiere = AttributedString(QStringLiteral("Première"), corpsDeTexte());
    d.notes.insert(1, AttributedString(QStringLiteral("Une note."), corpsDeTexte()));
    d.commentaires.insert(4, Commentaire(4, QStringLiteral("Anne"), QStringLiteral("A"),
                                         QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC),
                                         QStringLiteral("À revoir"), false));
    d.objets.append(ObjetFlottant(QUuid::createUuid(), 3, QRectF(80, 80, 120, 50), ObjetFlottant::Habillage::autour,
                                  ObjetFlottant::ContenuTexte{AttributedString(QStringLiteral("Encadré")), {}, {}}));
    StyleDocument perso(QStringLiteral("Perso1"), QStringLiteral("Perso"), QStringLiteral("Heading2"));
    perso.couleur = QColor(Qt::red);
    d.styles.append(perso);
    d.colonnes = 2;
    d.ecartColonnes = 24;
    d.separateurColonnes = true;
    d.remarques = {QStringLiteral("Remarque")};
    auto e = ouvrir(d);
    Vues p = vuesDe(*e);

    const DocumentTexte instantane = e->documentTexte();
    DocumentTexte attendu = d;
    // The remarks are the one part the snapshot leaves out, so the expected value drops them
    // before the comparison.
    attendu.remarques.clear();
    EXPECT_EQ(instantane, attendu);
    // Storage of its own: nothing another thread reads is what the editor goes on changing.
    EXPECT_NE(instantane.corps.string().constData(), p.manuscrit.texte().string().constData());
    EXPECT_NE(instantane.entete->string().constData(), p.manuscrit.entete()->string().constData());
    EXPECT_NE(instantane.notes.value(1).string().constData(), p.manuscrit.notes().value(1).string().constData());
    EXPECT_NE(instantane.commentaires.value(4).texte.constData(), p.manuscrit.commentaires().value(4).texte.constData());

    // Edits of everything after the snapshot.
    const DocumentTexte copie = instantane;
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->zoneActive()->insertText(QStringLiteral("Ajout "));
    p.manuscrit.setEntete(AttributedString(QStringLiteral("Autre en-tête")));
    p.manuscrit.setPied(std::nullopt);
    QMap<int, AttributedString> notes = p.manuscrit.notes();
    notes[1] = AttributedString(QStringLiteral("Note changée"));
    notes.insert(2, AttributedString(QStringLiteral("Nouvelle note")));
    p.manuscrit.setNotes(notes);
    p.manuscrit.setCommentaires({});
    p.manuscrit.setStyles({});
    p.manuscrit.setObjets({});
    traiterEvenements();
    EXPECT_EQ(instantane, copie);
    EXPECT_EQ(instantane.corps.string(), QStringLiteral("Premier paragraphe.\nSecond paragraphe.\n"));
    // The next snapshot has the edits.
    const DocumentTexte suivant = e->documentTexte();
    EXPECT_TRUE(suivant.corps.string().startsWith(QStringLiteral("Ajout ")));
    // Note 1 was replaced under the same number and note 2 was added, which makes two.
    EXPECT_EQ(suivant.notes.size(), 2);
    EXPECT_TRUE(suivant.commentaires.isEmpty());
}

// A is based on B and B on A, so a walk up the parents never meets a style without one. Reading
// the state must still end, with the name taken from A itself and no built-in style found.
TEST_F(EditeurTest, AStyleWhoseParentsLoopIsNamedAfterItsOwnDefinition)
{
    StyleDocument a(QStringLiteral("A"), QStringLiteral("Style A"), QStringLiteral("B"));
    StyleDocument b(QStringLiteral("B"), QStringLiteral("Style B"), QStringLiteral("A"));
    b.taille = 20;
    DocumentTexte d = documentDe(AttributedString(QStringLiteral("Texte\n"),
                                                  corpsDeTexte().with(AttributsVL::styleParagraphe(), QStringLiteral("A"))));
    d.styles = {a, b};
    auto e = ouvrir(d);
    e->zoneActive()->setSelectedRange(Range(0, 3));
    EXPECT_EQ(e->styleId(), QStringLiteral("A"));
    EXPECT_EQ(e->styleNom(), QStringLiteral("Style A"));
    EXPECT_EQ(e->style(), std::nullopt);
}

TEST_F(EditeurTest, TheCaretStateIsReadFromTheTextAtTheSelection)
{
    auto lien = [](const AttributeValue &v) { return corpsDeTexte().with(Attr::Link, v); };
    // Starts from the body paragraph style and changes one thing, so a case differs from plain
    // text by nothing but the property it is about.
    auto paragraphe = [](const std::function<void(ParagraphStyle &)> &f) {
        ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
        f(p);
        return corpsDeTexte().with(Attr::ParagraphStyle, p);
    };
    auto liste = [&](const QString &format) {
        return paragraphe([&](ParagraphStyle &p) { p.textLists = {std::make_shared<TextList>(format)}; });
    };
    struct Cas {
        const char *nom;
        Attributes attributs;  // over "abc" of "abc def\n"
        Range selection;
        std::function<void(const Editeur &)> verifier;
    };
    // Over a selection the first character decides: Range(2, 4) takes the bold "c" and the plain "
    // de", and reads as bold. At a caret the typing attributes decide: at 3, right after the bold
    // "c", the state is bold, and at 5, inside "def", it is not. The link cases use a caret at 1,
    // inside "abc".
    const QList<Cas> cas{
        {"bold first character", corpsDeTexte().with(Attr::Font, calibri(12, true)), Range(2, 4),
         [](const Editeur &e) { EXPECT_TRUE(e.gras()); EXPECT_FALSE(e.italique()); }},
        {"caret after bold text takes the typing attributes", corpsDeTexte().with(Attr::Font, calibri(12, true)),
         Range(3, 0), [](const Editeur &e) { EXPECT_TRUE(e.gras()); }},
        {"caret after plain text", corpsDeTexte(), Range(5, 0), [](const Editeur &e) { EXPECT_FALSE(e.gras()); }},
        {"Carlito shows as Calibri", corpsDeTexte().with(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 14, false, true)),
         Range(0, 2), [](const Editeur &e) {
             EXPECT_EQ(e.famille(), QStringLiteral("Calibri"));
             EXPECT_DOUBLE_EQ(e.taille(), 14);
             EXPECT_TRUE(e.italique());
         }},
        {"Caladea shows as Cambria", corpsDeTexte().with(Attr::Font, FontDescriptor(QStringLiteral("Caladea"), 11)),
         Range(0, 2), [](const Editeur &e) { EXPECT_EQ(e.famille(), QStringLiteral("Cambria")); }},
        {"other families unchanged", corpsDeTexte().with(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 10)),
         Range(0, 2), [](const Editeur &e) { EXPECT_EQ(e.famille(), QStringLiteral("Liberation Serif")); }},
        {"no font", corpsDeTexte().without(Attr::Font), Range(0, 2), [](const Editeur &e) {
             // With no font in the text the editor reports the body text's family and size instead
             // of an empty name or a zero.
             EXPECT_EQ(e.famille(), QStringLiteral("Calibri"));
             EXPECT_DOUBLE_EQ(e.taille(), 12);
             EXPECT_FALSE(e.gras());
         }},
        {"underline 0 is no underline", corpsDeTexte().with(Attr::UnderlineStyle, 0), Range(0, 2),
         [](const Editeur &e) { EXPECT_FALSE(e.souligne()); }},
        {"underline and strikethrough", corpsDeTexte().with(Attr::UnderlineStyle, 1).with(Attr::StrikethroughStyle, 9),
         Range(0, 2), [](const Editeur &e) { EXPECT_TRUE(e.souligne()); EXPECT_TRUE(e.barre()); }},
        {"colours", corpsDeTexte().with(Attr::ForegroundColor, QColor(Qt::red)).with(Attr::BackgroundColor, QColor(Qt::yellow)),
         Range(0, 2), [](const Editeur &e) {
             EXPECT_EQ(e.couleurTexte(), QColor(Qt::red));
             EXPECT_EQ(e.surlignage(), QColor(Qt::yellow));
         }},
        {"no colour", corpsDeTexte().without(Attr::ForegroundColor), Range(0, 2),
         [](const Editeur &e) { EXPECT_EQ(e.couleurTexte(), std::nullopt); EXPECT_EQ(e.surlignage(), std::nullopt); }},
        {"circle bullets", liste(QStringLiteral("{circle}")), Range(0, 2),
         [](const Editeur &e) { EXPECT_EQ(e.listeActive(), false); }},
        {"disc bullets", liste(QStringLiteral("{disc}")), Range(0, 2), [](const Editeur &e) { EXPECT_EQ(e.listeActive(), false); }},
        {"numbers", liste(QStringLiteral("{decimal}.")), Range(0, 2), [](const Editeur &e) { EXPECT_EQ(e.listeActive(), true); }},
        {"no list", corpsDeTexte(), Range(0, 2), [](const Editeur &e) { EXPECT_EQ(e.listeActive(), std::nullopt); }},
        {"line multiple 0 reads as 1", paragraphe([](ParagraphStyle &p) { p.lineHeightMultiple = 0; }), Range(0, 2),
         [](const Editeur &e) { EXPECT_DOUBLE_EQ(e.interligne(), 1); }},
        {"alignment", paragraphe([](ParagraphStyle &p) { p.alignment = TextAlignment::Center; p.lineHeightMultiple = 2; }),
         Range(0, 2), [](const Editeur &e) {
             EXPECT_EQ(e.alignement(), TextAlignment::Center);
             EXPECT_DOUBLE_EQ(e.interligne(), 2);
         }},
        {"link as URL", lien(QUrl(QStringLiteral("https://exemple.fr/a"))), Range(1, 0),
         [](const Editeur &e) { EXPECT_EQ(e.lienSousCurseur(), QUrl(QStringLiteral("https://exemple.fr/a"))); }},
        {"link as a string", lien(QStringLiteral("https://exemple.fr/b")), Range(1, 0),
         [](const Editeur &e) { EXPECT_EQ(e.lienSousCurseur(), QUrl(QStringLiteral("https://exemple.fr/b"))); }},
        {"link that is no URL", lien(QStringLiteral("pas une adresse")), Range(1, 0),
         [](const Editeur &e) { EXPECT_EQ(e.lienSousCurseur(), std::nullopt); }},
        {"built-in style", corpsDeTexte().with(AttributsVL::styleParagraphe(), QStringLiteral("Heading2")), Range(0, 2),
         [](const Editeur &e) {
             EXPECT_EQ(e.style(), StyleParagraphe(StyleParagraphe::titre2));
             EXPECT_EQ(e.styleId(), QStringLiteral("Heading2"));
             EXPECT_EQ(e.styleNom(), QStringLiteral("Titre 2"));
         }},
        {"document's own style", corpsDeTexte().with(AttributsVL::styleParagraphe(), QStringLiteral("Perso1")), Range(0, 2),
         [](const Editeur &e) {
             // style() knows just the built-in styles, so a style of the document's own gives
             // nothing there, while its identifier and the name from its definition are still
             // reported.
             EXPECT_EQ(e.style(), std::nullopt);
             EXPECT_EQ(e.styleId(), QStringLiteral("Perso1"));
             EXPECT_EQ(e.styleNom(), QStringLiteral("Mon style"));
         }},
        {"no style", corpsDeTexte().without(AttributsVL::styleParagraphe()), Range(0, 2), [](const Editeur &e) {
             EXPECT_EQ(e.style(), std::nullopt);
             EXPECT_EQ(e.styleId(), std::nullopt);
             EXPECT_EQ(e.styleNom(), std::nullopt);
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        MutableAttributedString corps(QStringLiteral("abc def\n"), corpsDeTexte());
        // setAttributes replaces the whole set instead of adding to it. The cases built with
        // without() depend on this: addAttribute would leave the body font or colour in place.
        corps.setAttributes(c.attributs, Range(0, 3));
        DocumentTexte d = documentDe(corps);
        // Defined in all the cases, although one alone refers to it, so its mere presence must not
        // change what the others report.
        d.styles = {StyleDocument(QStringLiteral("Perso1"), QStringLiteral("Mon style"), QStringLiteral("Heading1"))};
        auto e = ouvrir(d);
        e->zoneActive()->setSelectedRange(c.selection);
        c.verifier(*e);
        EXPECT_EQ(e->pageCourante(), 1);
    }
}

TEST_F(EditeurTest, CaretStateAtThePlacesThatNeedTheTextItself)
{
    // A comment that ends the text, a picture, a table cell, the second page.
    auto piece = std::make_shared<TextAttachment>();
    piece->bounds = QSizeF(20, 20);
    MutableAttributedString corps(QStringLiteral("Avant\n"), corpsDeTexte());
    corps.append(AttributedString::withAttachment(piece, corpsDeTexte()));
    corps.append(QStringLiteral("\n\fPage deux "), corpsDeTexte());
    // The attribute holds the number under which the comment is stored in the document, 7 here;
    // the two must match for the caret to find it. No line feed follows, so the comment really
    // does end the text.
    corps.append(QStringLiteral("commenté"), corpsDeTexte().with(AttributsVL::commentaire(), 7));
    // "Avant" and its line feed take positions 0 to 5, so the picture's character is at 6.
    const int image = 6;
    DocumentTexte d = documentDe(corps);
    d.commentaires.insert(7, Commentaire(7, QStringLiteral("A"), QStringLiteral("A"), QDateTime(), QStringLiteral("c"), false));
    auto e = ouvrir(d);
    Vues p = vuesDe(*e);
    ZoneTexte *z = e->zoneActive();
    const int fin = p.manuscrit.texte().length();

    // A picture counts as selected when the selection is exactly its one character. Two
    // characters, which add the line feed, or a caret in front of it do not qualify.
    z->setSelectedRange(Range(image, 1));
    EXPECT_TRUE(e->imageSelectionnee());
    z->setSelectedRange(Range(image, 2));
    EXPECT_FALSE(e->imageSelectionnee());
    z->setSelectedRange(Range(image, 0));
    EXPECT_FALSE(e->imageSelectionnee());
    EXPECT_EQ(e->commentaireSousCurseur(), std::nullopt);
    EXPECT_EQ(p.feuilles.commentaireActif(), std::nullopt);
    EXPECT_EQ(e->pageCourante(), 1);

    // The caret after the last character of a comment that ends the text still shows it.
    z->setSelectedRange(Range(fin, 0));
    EXPECT_EQ(e->commentaireSousCurseur(), 7);
    // The editor also passes the active comment on to the sheets, and must clear it when the caret
    // moves away, as checked after the move to 0.
    EXPECT_EQ(p.feuilles.commentaireActif(), 7);
    EXPECT_EQ(e->pageCourante(), 2);
    EXPECT_EQ(e->nombrePages(), 2);
    z->setSelectedRange(Range(0, 0));
    EXPECT_EQ(p.feuilles.commentaireActif(), std::nullopt);

    // A table cell.
    auto table = std::make_shared<TextTable>();
    ParagraphStyle cellule;
    // Being in a table is a matter of paragraph style: a paragraph belongs to a cell when its
    // style lists a table block.
    cellule.textBlocks = {std::make_shared<TextTableBlock>(table, 0, 1, 0, 1)};
    auto t = ouvrir(documentDe(AttributedString(QStringLiteral("cellule\n"), corpsDeTexte().with(Attr::ParagraphStyle, cellule))));
    t->zoneActive()->setSelectedRange(Range(3, 0));
    EXPECT_TRUE(t->dansTableau());
    // An empty document has no character to read a paragraph style from; the answer must be false,
    // without any access to the text.
    auto vide = ouvrir(DocumentTexte());
    EXPECT_FALSE(vide->dansTableau());
}

// Three ways for a command to change the body, which differ in where the caret ends and in who
// names the undo step.
TEST_F(EditeurTest, InsertingReplacingAndRestoringText)
{
    auto e = ouvrir(documentDe(QStringLiteral("Un deux trois\n")));
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();

    // Inserting: in place of the selection, caret after, one named step.
    z->setSelectedRange(Range(3, 4));
    e->insererTexte(texteDe(QStringLiteral("DEUX"), corpsDeTexte().with(Attr::ForegroundColor, QColor(Qt::red))),
                    QStringLiteral("Saut de page"));
    EXPECT_EQ(t.string(), QStringLiteral("Un DEUX trois\n"));
    // The insertion starts at 3 and is 4 characters long, so the caret is at 7.
    EXPECT_EQ(z->selectedRange(), Range(7, 0));
    EXPECT_EQ(t.attributes(4).value(Attr::ForegroundColor).toColor(), QColor(Qt::red));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Saut de page"));

    // Replacing: the caret goes to the start of the range.
    e->remplacerPlage(Range(8, 5), texteDe(QStringLiteral("3")), QStringLiteral("Tableau"));
    EXPECT_EQ(t.string(), QStringLiteral("Un DEUX 3\n"));
    EXPECT_EQ(z->selectedRange(), Range(8, 0));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Tableau"));
    annulation.undo();
    EXPECT_EQ(t.string(), QStringLiteral("Un DEUX trois\n"));
    annulation.undo();
    EXPECT_EQ(t.string(), QStringLiteral("Un deux trois\n"));
    // Clears the redo side too, so the undo and redo names checked below can come from nowhere but
    // the restoration.
    annulation.removeAllActions();

    // Restoring registers its own inverse: undo and redo alternate through it, the step keeping
    // the name of the command that opened it.
    annulation.beginUndoGrouping();
    e->restaurerPlage(Range(0, 2), texteDe(QStringLiteral("Trois")));
    annulation.setActionName(QStringLiteral("Liste"));
    annulation.endUndoGrouping();
    EXPECT_EQ(t.string(), QStringLiteral("Trois deux trois\n"));
    annulation.undo();
    EXPECT_EQ(t.string(), QStringLiteral("Un deux trois\n"));
    EXPECT_EQ(annulation.redoActionName(), QStringLiteral("Liste"));
    annulation.redo();
    EXPECT_EQ(t.string(), QStringLiteral("Trois deux trois\n"));
    // A second undo after the redo: the inverse registered while redoing must be as good as the
    // first one.
    annulation.undo();
    EXPECT_EQ(t.string(), QStringLiteral("Un deux trois\n"));
}

// A selection is widened to whole paragraphs, their final line feeds included. The text has its
// paragraphs at 0 to 2, 3 to 7 and 8 to 13, for a length of 14.
TEST_F(EditeurTest, TheParagraphsOfTheSelection)
{
    auto e = ouvrir(documentDe(QStringLiteral("Un\nDeux\nTrois\n")));
    ZoneTexte *z = e->zoneActive();
    struct Cas {
        Range selection;
        Range attendu;
    };
    // Range(1, 4) runs from "n" to the "e" of "Deux" and so touches two paragraphs: from 0 to the
    // end of the second, 3 + 5 = 8 characters.
    const QList<Cas> cas{
        {Range(0, 0), Range(0, 3)},
        {Range(4, 0), Range(3, 5)},
        {Range(1, 4), Range(0, 8)},
        {Range(14, 0), Range(14, 0)},   // the empty line after the final break
    };
    for (const Cas &c : cas) {
        z->setSelectedRange(c.selection);
        EXPECT_EQ(e->paragraphesSelectionnes(), c.attendu) << c.selection.location;
    }
    auto vide = ouvrir(DocumentTexte());
    // Nothing to widen and no character to look at: the result is an empty range at 0, not a
    // failure.
    EXPECT_EQ(vide->paragraphesSelectionnes(), Range(0, 0));
}

// With change tracking on, inserted text must carry the mark of an insertion without losing the
// attributes the command gave it, such as a link.
TEST_F(EditeurTest, InsertedTextIsATrackedChangeKeepingItsAttributes)
{
    reglages->setAuteur(QStringLiteral("Anne Testeuse"));
    auto e = ouvrir(documentDe(QStringLiteral("Le texte existant.\n")));
    e->setSuiviModifications(true);
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();

    // At a caret: a tracked insertion, with the inserted text's own attributes.
    z->setSelectedRange(Range(0, 0));
    const Attributes lien = corpsDeTexte().with(Attr::Link, QUrl(QStringLiteral("https://exemple.fr")));
    e->insererTexte(texteDe(QStringLiteral("Voir "), lien), QStringLiteral("Lien"));
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("Voir Le texte")));
    EXPECT_EQ(z->selectedRange(), Range(5, 0));
    EXPECT_TRUE(t.attributes(0).contains(AttributsVL::insertion()));
    EXPECT_EQ(t.attributes(0).value(Attr::Link), AttributeValue(QUrl(QStringLiteral("https://exemple.fr"))));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Lien"));
    // Empties the stack so that the count of undo steps below measures the replacement alone.
    annulation.removeAllActions();

    // Over a selection: the old text stays, struck; the new one follows it, keeping its
    // attributes, marked inserted; one undo step takes both back.
    const AttributedString avant = t.copy();
    const int debut = int(t.string().indexOf(QStringLiteral("existant")));
    z->setSelectedRange(Range(debut, 8));
    e->insererTexte(texteDe(QStringLiteral("nouveau"), lien), QStringLiteral("Bloc"));
    // "existant" is 8 characters and "nouveau" 7, so the two together take 15 and the new text
    // starts at debut + 8.
    EXPECT_EQ(t.string().mid(debut, 15), QStringLiteral("existantnouveau"));
    EXPECT_TRUE(t.attributes(debut).contains(AttributsVL::suppression()));
    EXPECT_TRUE(t.attributes(debut + 8).contains(AttributsVL::insertion()));
    // The new text sits right after struck text and must not inherit its deletion mark; otherwise
    // accepting the changes would concern both words alike.
    EXPECT_FALSE(t.attributes(debut + 8).contains(AttributsVL::suppression()));
    EXPECT_TRUE(t.attributes(debut + 8).contains(Attr::Link));
    // After the new text, counting the struck word that is still there: 8 + 7 characters past the
    // start.
    EXPECT_EQ(z->selectedRange(), Range(debut + 15, 0));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Bloc"));
    EXPECT_EQ(annulation.undoCount(), 1);
    annulation.undo();
    // Compares attributes as well as characters, so a deletion mark left on "existant" after the
    // undo would show.
    EXPECT_EQ(t.copy(), avant);
}
