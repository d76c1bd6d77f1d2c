// Commands on whole paragraphs: alignment, indent steps, line spacing, bullet and numbered
// lists with their markers, the paragraph settings; each one undo step, undone and redone
// exactly, and what reaches a .docx read back the same.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "app/layout/Listes.h"
#include "platform/text/TextBlock.h"

namespace {

// A bullet marker is ordinary text in the paragraph, three characters long: tab, bullet, tab.
const QString Puce = QStringLiteral("\t\u2022\t");

// Reads the style in force at character i, which must be a position inside the paragraph of
// interest; the tests pass paragraph starts or a character within one.
ParagraphStyle styleA(const AttributedString &t, int i)
{
    return t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
}

// The paragraphs of a text, without their breaks.
QStringList paragraphes(const AttributedString &t)
{
    // Splitting "un\ndeux\n" gives "un", "deux" and an empty piece after the final break. Only
    // that one piece is dropped, so an empty paragraph earlier in the text still counts, and an
    // empty text gives an empty list.
    QStringList l = t.string().split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.constLast().isEmpty())
        l.removeLast();
    return l;
}

// Replaces only the paragraph style of the body text attributes, so font and the rest stay those
// of ordinary text.
Attributes avecStyle(const ParagraphStyle &p)
{
    return corpsDeTexte().with(Attr::ParagraphStyle, p);
}

}  // namespace

class ParagraphesTest : public EditeurOuvertTest {};

// The rows run on one document, each starting from the state the row before it left. The last row
// depends on this: asking for bullets removes the list only because the text is already bulleted.
TEST_F(ParagraphesTest, ListCommandsCycleThroughBulletsNumbersAndBackWithExactMarkersAndUndo)
{
    e = ouvrir(documentDe(QStringLiteral("un\ndeux\ntrois\n")));
    struct Cas {
        bool numerotee;
        QStringList attendus;
        const char *nom;
        // Three states: true for a numbered list, false for bullets, no value when the caret is
        // outside a list.
        std::optional<bool> liste;
    };
    const QList<Cas> cas{
        {false, {Puce + "un", Puce + "deux", Puce + "trois"}, "Liste à puces", false},
        {true, {"\t1.\tun", "\t2.\tdeux", "\t3.\ttrois"}, "Liste numérotée", true},
        {false, {Puce + "un", Puce + "deux", Puce + "trois"}, "Liste à puces", false},
        {false, {"un", "deux", "trois"}, "Retirer la liste", std::nullopt},
    };
    for (const Cas &c : cas) {
        // The selection is made again for each row because the markers change the length of the
        // text.
        selectionner(Range(0, texte().length()));
        const AttributedString avant = texte();
        e->basculerListe(c.numerotee);
        EXPECT_EQ(paragraphes(texte()), c.attendus) << c.nom;
        EXPECT_EQ(e->listeActive(), c.liste) << c.nom;
        // Walks the start of each paragraph through the text, using the expected strings to know
        // how far to move.
        int debut = 0;
        for (const QString &p : c.attendus) {
            const ParagraphStyle s = styleA(texte(), debut);
            // Tests whether the optional holds a value, not the value itself, so bullet rows,
            // whose value is false, take this branch too.
            if (c.liste) {
                ASSERT_EQ(s.textLists.size(), 1) << c.nom;
                EXPECT_DOUBLE_EQ(s.headIndent, 36);
                EXPECT_DOUBLE_EQ(s.firstLineHeadIndent, 0);
                EXPECT_DOUBLE_EQ(s.paragraphSpacing, 3);
                EXPECT_EQ(s.tabStops, (QList<TextTab>{TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36)}));
                // The search starts at 1 to skip the opening tab and find the closing one. For
                // "\t1.\tun" it is at 3, so marque is 4: characters 0 to 3 must carry the marker
                // flag, and "un" must not.
                const int marque = p.indexOf(QLatin1Char('\t'), 1) + 1;
                for (int i = 0; i < p.size(); ++i)
                    EXPECT_EQ(texte().attribute(AttributsVL::marqueListe(), debut + i).toBool(), i < marque) << c.nom << i;
            } else {
                EXPECT_TRUE(s.textLists.isEmpty());
                EXPECT_DOUBLE_EQ(s.headIndent, 0);
                EXPECT_TRUE(s.tabStops.isEmpty());
            }
            // The extra 1 steps over the paragraph break, which the expected strings leave out:
            // "\t1.\tun" has 6 characters, so the next paragraph starts at 7.
            debut += p.size() + 1;
        }
        // The caret ends just before the break of the last paragraph.
        EXPECT_EQ(zone()->selectedRange(), Range(texte().length() - 1, 0)) << c.nom;
        verifierAnnulation(avant, QString::fromUtf8(c.nom));
    }
}

// Numbers are counted per list object, not per run of numbered paragraphs: two lists that touch
// each keep their own count.
TEST_F(ParagraphesTest, NumberingFollowsEachListObjectAndItsNeighbours)
{
    e = ouvrir(documentDe(QStringLiteral("a\nb\nc\nd\ne\nf\n")));
    // Five characters, "a\nb\nc", are enough to touch the first three paragraphs; a command acts
    // on whole paragraphs even when the selection stops before the break.
    selectionner(Range(0, 5));
    e->basculerListe(true);
    // Paragraphs 4 to 6 make a list of their own.
    const int quatrieme = texte().string().indexOf(QStringLiteral("d\n"));
    // The start is searched for, not written as a number, since the markers just added have
    // shifted everything after them.
    selectionner(Range(quatrieme, texte().length() - quatrieme));
    e->basculerListe(true);
    EXPECT_EQ(paragraphes(texte()),
              (QStringList{"\t1.\ta", "\t2.\tb", "\t3.\tc", "\t1.\td", "\t2.\te", "\t3.\tf"}));

    // Taking the middle item out of the first list renumbers the one after it.
    selectionner(Range(texte().string().indexOf(QLatin1Char('b')), 0));
    const AttributedString avant = texte();
    // With a bare caret in "b", asking for the kind of list it already has takes out that
    // paragraph alone. "c" goes from 3 to 2, while the second list still starts at 1.
    e->basculerListe(true);
    EXPECT_EQ(paragraphes(texte()), (QStringList{"\t1.\ta", "b", "\t2.\tc", "\t1.\td", "\t2.\te", "\t3.\tf"}));
    verifierAnnulation(avant, QStringLiteral("Retirer la liste"));
}

// The flag attribute decides what is a marker, not the shape of the text: "\tab\tcd" opens with
// tab, text, tab just as a marker does.
TEST_F(ParagraphesTest, OnlyFlaggedMarkersAreReplacedNeverTheUsersOwnTabs)
{
    // The user's own "\tab\tcd" stays whole; a flagged marker is replaced.
    MutableAttributedString t(QStringLiteral("\tab\tcd\n"), corpsDeTexte());
    t.append(QStringLiteral("\tx\t"), corpsDeTexte().with(AttributsVL::marqueListe(), true));
    t.append(QStringLiteral("ef\n"), corpsDeTexte());
    e = ouvrir(documentDe(t));
    selectionner(Range(0, texte().length()));
    e->basculerListe(true);
    // The new marker goes in front of the user's own tab, hence the two tabs in a row after "1.";
    // in the second paragraph "\t2.\t" takes the place of the flagged "\tx\t".
    EXPECT_EQ(paragraphes(texte()), (QStringList{"\t1.\t\tab\tcd", "\t2.\tef"}));
    selectionner(Range(0, texte().length()));
    // Removal strips the flagged markers only, so the user's tabs come back as they were, while
    // the old "\tx\t" is gone for good.
    e->basculerListe(true);
    EXPECT_EQ(paragraphes(texte()), (QStringList{"\tab\tcd", "ef"}));
}

TEST_F(ParagraphesTest, RemovingAListWhoseTextIsOnlyItsMarkerLeavesTheCaretInTheText)
{
    ParagraphStyle p;
    p.textLists = {std::make_shared<TextList>(TextList::MarkerDisc)};
    // The text has no final break, so once the marker is removed nothing at all is left.
    e = ouvrir(documentDe(AttributedString(Puce, avecStyle(p).with(AttributsVL::marqueListe(), true))));
    selectionner(Range(0, 0));
    ASSERT_EQ(e->listeActive(), std::optional<bool>(false));
    e->basculerListe(false);
    EXPECT_EQ(texte().string(), QString());
    // The text shrinks from 3 characters to 0, and position 0 is the only one still valid for the
    // caret.
    EXPECT_EQ(zone()->selectedRange(), Range(0, 0));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Retirer la liste"));
    annulation.undo();
    EXPECT_EQ(texte().string(), Puce);
}

TEST_F(ParagraphesTest, NothingHappensOnAnEmptyTextOrTheEmptyLastLine)
{
    e = ouvrir(DocumentTexte());
    e->aligner(TextAlignment::Center);
    e->changerRetrait(1);
    EXPECT_TRUE(texte().string().isEmpty());
    // Neither command may record a step when there is no paragraph to change; an undo that does
    // nothing visible would confuse the user.
    EXPECT_FALSE(annulation.canUndo());
    // A list is the exception: chosen on the empty text, it writes its first marker there.
    e->basculerListe(false);
    EXPECT_EQ(texte().string(), QStringLiteral("\t\u2022\t"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Liste à puces"));
}

// Calls the flagging and paragraph range helpers directly on a text, without an editor.
TEST_F(ParagraphesTest, MarkersTypedOrPastedIntoListParagraphsAreFlaggedAfterTheEdit)
{
    ParagraphStyle p;
    p.textLists = {std::make_shared<TextList>(QStringLiteral("{decimal}."))};
    // The marker reads 4 although this is the first item, and it must still be flagged:
    // recognition does not depend on the number being the right one.
    MutableAttributedString t(QStringLiteral("\t4.\tun\n\tab\tdeux\n"), avecStyle(p));
    t.append(QStringLiteral("\t\u2022\ttrois\n"), corpsDeTexte());
    marquerMarquesListe(t, Range(0, t.length()));
    // The list's own marker is flagged; user text in a list and markers outside one are not.
    EXPECT_TRUE(t.attribute(AttributsVL::marqueListe(), 0).toBool());
    // Offset 3 is the closing tab of "\t4.\t" and offset 4 the "u" of "un", so these two checks
    // fix the exact end of the flagged run. Outside it the attribute must be absent, not merely
    // false.
    EXPECT_TRUE(t.attribute(AttributsVL::marqueListe(), 3).toBool());
    EXPECT_FALSE(t.attribute(AttributsVL::marqueListe(), 4).isValid());
    const int deux = t.string().indexOf(QStringLiteral("\tab"));
    EXPECT_FALSE(t.attribute(AttributsVL::marqueListe(), deux).isValid());
    const int trois = t.string().indexOf(QStringLiteral("\t\u2022"));
    EXPECT_FALSE(t.attribute(AttributsVL::marqueListe(), trois).isValid());

    // Ranges: at least one, the touched paragraphs in order.
    EXPECT_EQ(plagesParagraphes(t, Range(1, 8)), (QList<Range>{Range(0, 7), Range(7, 9)}));
    // An empty text still yields one empty range, so callers can count on a first element.
    EXPECT_EQ(plagesParagraphes(AttributedString(), Range(0, 0)), (QList<Range>{Range(0, 0)}));
}

TEST_F(ParagraphesTest, IndentStepsMoveIndentsAndTabsButNeverBelowZeroNorInTables)
{
    ParagraphStyle p;
    p.headIndent = 35.4;
    p.firstLineHeadIndent = 35.4;
    p.tabStops = {TextTab(TextAlignment::Left, 10)};
    // The cell starts with the same indents and tab as the plain paragraph, so only its table
    // block can explain a different outcome.
    ParagraphStyle cellule = p;
    auto table = std::make_shared<TextTable>();
    cellule.textBlocks = {std::make_shared<TextTableBlock>(table, 0, 1, 0, 1)};
    MutableAttributedString t(QStringLiteral("retrait\n"), avecStyle(p));
    t.append(QStringLiteral("cellule\n"), avecStyle(cellule));
    e = ouvrir(documentDe(t));

    struct Cas {
        int pas;
        double retrait;
        double tab;
        const char *nom;
    };
    // One step is 35.4: the indent goes from 35.4 to 70.8 and the tab from 10 to 45.4, then both
    // come back. The next step down would put the tab at -25.4, so it stops at 0, and a further
    // step leaves both at 0.
    const QList<Cas> cas{
        {1, 70.8, 45.4, "Augmenter le retrait"},
        {-1, 35.4, 10, "Diminuer le retrait"},
        {-1, 0, 0, "Diminuer le retrait"},
        {-1, 0, 0, "Diminuer le retrait"},
    };
    for (const Cas &c : cas) {
        selectionner(Range(0, texte().length()));
        const AttributedString avant = texte();
        e->changerRetrait(c.pas);
        const ParagraphStyle s = styleA(texte(), 0);
        EXPECT_NEAR(s.headIndent, c.retrait, 1e-9) << c.nom;
        EXPECT_NEAR(s.firstLineHeadIndent, c.retrait, 1e-9) << c.nom;
        // A tab pushed down to the margin is kept at 0, not dropped.
        ASSERT_EQ(s.tabStops.size(), 1);
        EXPECT_NEAR(s.tabStops.first().location, c.tab, 1e-9) << c.nom;
        // "retrait\n" has 8 characters, so the cell starts at 8.
        EXPECT_EQ(styleA(texte(), 8), cellule) << "a table cell keeps its indents";
        verifierAnnulation(avant, QString::fromUtf8(c.nom));
    }
}

TEST_F(ParagraphesTest, AlignmentAndLineSpacingAreSetOverTheTouchedParagraphs)
{
    ParagraphStyle exact;
    // Equal minimum and maximum heights pin the line at exactly 14. Choosing a multiple has to
    // clear both, or the pinned height would go on limiting it.
    exact.minimumLineHeight = exact.maximumLineHeight = 14;
    MutableAttributedString t(QStringLiteral("un\n"), avecStyle(exact));
    t.append(QStringLiteral("deux\n"), corpsDeTexte());
    t.append(QStringLiteral("trois\n"), corpsDeTexte());
    e = ouvrir(documentDe(t));

    selectionner(Range(1, 4));  // paragraphs 1 and 2
    AttributedString avant = texte();
    e->changerInterligne(1.5);
    // Starts of the first two paragraphs; "un\n" takes 3 characters and "deux\n" 5, which puts the
    // untouched third one at 8.
    for (int i : {0, 3}) {
        EXPECT_DOUBLE_EQ(styleA(texte(), i).lineHeightMultiple, 1.5);
        EXPECT_DOUBLE_EQ(styleA(texte(), i).minimumLineHeight, 0);
        EXPECT_DOUBLE_EQ(styleA(texte(), i).maximumLineHeight, 0);
    }
    EXPECT_DOUBLE_EQ(styleA(texte(), 8).lineHeightMultiple, 1.15);
    EXPECT_DOUBLE_EQ(e->interligne(), 1.5);
    verifierAnnulation(avant, QStringLiteral("Interligne"));

    avant = texte();
    // The selection is not made again here: it must still cover the same two paragraphs after the
    // undo and redo just checked.
    e->aligner(TextAlignment::Center);
    EXPECT_EQ(styleA(texte(), 0).alignment, TextAlignment::Center);
    EXPECT_EQ(styleA(texte(), 3).alignment, TextAlignment::Center);
    EXPECT_EQ(styleA(texte(), 8).alignment, TextAlignment::Natural);
    EXPECT_EQ(e->alignement(), TextAlignment::Center);
    verifierAnnulation(avant, QStringLiteral("Alignement"));
}

// The record differs from the stored style: natural alignment reads as left, the right indent is
// the opposite of a negative tail indent, and the first line is measured from the left indent
// instead of the margin.
TEST_F(ParagraphesTest, ParagraphSettingsAreReadAndAppliedAsTheSheetShowsThem)
{
    ParagraphStyle p;
    p.alignment = TextAlignment::Natural;
    p.tailIndent = 12;  // positive: from the leading margin, no right indent to show
    p.minimumLineHeight = p.maximumLineHeight = 18;
    p.tabStops = {TextTab(TextAlignment::Right, 200)};
    e = ouvrir(documentDe(AttributedString(QStringLiteral("texte\n"), avecStyle(p))));
    selectionner(Range(2, 0));

    Editeur::ReglagesParagraphe r = e->lireReglagesParagraphe();
    EXPECT_EQ(r.alignement, TextAlignment::Left);
    EXPECT_DOUBLE_EQ(r.droite, 0);
    // An exact height and a multiple are separate fields; with no multiple set in the style, the
    // record shows 1.
    EXPECT_DOUBLE_EQ(r.interligne, 1);
    EXPECT_DOUBLE_EQ(r.interligneExact, 18);

    r.gauche = 10;
    r.premiereLigne = -20;
    r.avant = 6;
    r.apres = 9;
    // Zero switches the exact height off, which lets the multiple of 2 set next take effect.
    r.interligneExact = 0;
    r.interligne = 2;
    const AttributedString avant = texte();
    e->appliquerReglagesParagraphe(r);
    const ParagraphStyle s = styleA(texte(), 0);
    EXPECT_DOUBLE_EQ(s.headIndent, 10);
    // The first line would fall at 10 - 20 = -10, left of the margin, so it is held at 0.
    EXPECT_DOUBLE_EQ(s.firstLineHeadIndent, 0);
    // Applying the record writes the right indent it shows, 0, over the positive tail indent of
    // 12.
    EXPECT_DOUBLE_EQ(s.tailIndent, 0);
    EXPECT_DOUBLE_EQ(s.paragraphSpacingBefore, 6);
    EXPECT_DOUBLE_EQ(s.paragraphSpacing, 9);
    EXPECT_DOUBLE_EQ(s.lineHeightMultiple, 2);
    EXPECT_DOUBLE_EQ(s.minimumLineHeight, 0);
    // Tab stops are not among the settings applied and must come through unchanged.
    EXPECT_EQ(s.tabStops, p.tabStops);
    verifierAnnulation(avant, QStringLiteral("Paragraphe"));

    const Editeur::ReglagesParagraphe relu = e->lireReglagesParagraphe();
    EXPECT_DOUBLE_EQ(relu.gauche, 10);
    // The offset read back comes from the held value, 0 - 10 = -10, not from the -20 that was
    // asked for.
    EXPECT_DOUBLE_EQ(relu.premiereLigne, -10);
    EXPECT_DOUBLE_EQ(relu.apres, 9);
}

TEST_F(ParagraphesTest, OneFieldOverSeveralParagraphsChangesOnlyThatFieldInEach)
{
    // Two paragraphs that differ in every value; the selection touches both.
    ParagraphStyle un;
    un.alignment = TextAlignment::Center;
    un.headIndent = 10;
    un.firstLineHeadIndent = 30;  // first line 20 to the right of the others
    un.tailIndent = -5;
    un.paragraphSpacingBefore = 4;
    un.paragraphSpacing = 6;
    un.lineHeightMultiple = 1.5;
    ParagraphStyle deux;
    deux.alignment = TextAlignment::Right;
    deux.headIndent = 40;
    deux.firstLineHeadIndent = 40;
    deux.tailIndent = -25;
    deux.paragraphSpacingBefore = 18;
    deux.paragraphSpacing = 2;
    deux.minimumLineHeight = deux.maximumLineHeight = 20;
    MutableAttributedString t(QStringLiteral("un\n"), avecStyle(un));
    t.append(QStringLiteral("deux\n"), avecStyle(deux));

    using C = Editeur::ChampParagraphe;
    struct Cas {
        C champ;
        std::function<void(Editeur::ReglagesParagraphe &)> changer;
        std::function<void(ParagraphStyle &)> attendu;  // what the field does to a paragraph
    };
    const QList<Cas> cas{
        {C::gauche, [](auto &r) { r.gauche = 50; },
         [](ParagraphStyle &p) { p.firstLineHeadIndent += 50 - p.headIndent; p.headIndent = 50; }},
        {C::droite, [](auto &r) { r.droite = 12; }, [](ParagraphStyle &p) { p.tailIndent = -12; }},
        {C::premiereLigne, [](auto &r) { r.premiereLigne = -5; },
         [](ParagraphStyle &p) { p.firstLineHeadIndent = p.headIndent - 5; }},
        {C::avant, [](auto &r) { r.avant = 9; }, [](ParagraphStyle &p) { p.paragraphSpacingBefore = 9; }},
        {C::apres, [](auto &r) { r.apres = 11; }, [](ParagraphStyle &p) { p.paragraphSpacing = 11; }},
        {C::alignement, [](auto &r) { r.alignement = TextAlignment::Justified; },
         [](ParagraphStyle &p) { p.alignment = TextAlignment::Justified; }},
        {C::interligne, [](auto &r) { r.interligne = 2; r.interligneExact = 0; },
         [](ParagraphStyle &p) { p.lineHeightMultiple = 2; p.minimumLineHeight = p.maximumLineHeight = 0; }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(int(c.champ));
        // Each field gets a fresh document, so the expected styles can start from the untouched un
        // and deux.
        e = ouvrir(documentDe(t));
        selectionner(Range(1, 5));
        // As the inspector does: the caret paragraph's record with the one value changed.
        Editeur::ReglagesParagraphe r = e->lireReglagesParagraphe();
        c.changer(r);
        const AttributedString avant = texte();
        e->appliquerChampParagraphe(c.champ, r);
        ParagraphStyle attenduUn = un, attenduDeux = deux;
        c.attendu(attenduUn);
        c.attendu(attenduDeux);
        EXPECT_EQ(styleA(texte(), 0), attenduUn);
        EXPECT_EQ(styleA(texte(), 3), attenduDeux) << "the second paragraph keeps its own values";
        EXPECT_EQ(annulation.undoCount(), 1);
        verifierAnnulation(avant, QStringLiteral("Paragraphe"));
        // Emptying the history first means that canUndo below can only be true if the repeated
        // call recorded a step.
        annulation.removeAllActions();
        // The same value again changes nothing and makes no step.
        e->appliquerChampParagraphe(c.champ, r);
        EXPECT_FALSE(annulation.canUndo());
    }
}

// With no paragraph to hold the style, the value goes to the attributes the next typed text will
// take. The left indent of 30 in the same record must not leak in.
TEST_F(ParagraphesTest, OneFieldInAnEmptyDocumentChangesOnlyTheTypingAttributes)
{
    e = ouvrir(DocumentTexte());
    Editeur::ReglagesParagraphe r = e->lireReglagesParagraphe();
    r.avant = 14;
    r.gauche = 30;  // not the field applied
    e->appliquerChampParagraphe(Editeur::ChampParagraphe::avant, r);
    const ParagraphStyle s = zone()->typingAttributes().value(Attr::ParagraphStyle).paragraphStyle();
    EXPECT_DOUBLE_EQ(s.paragraphSpacingBefore, 14);
    EXPECT_DOUBLE_EQ(s.headIndent, 0);
    EXPECT_FALSE(annulation.canUndo());
}

TEST_F(ParagraphesTest, ParagraphSettingsInAnEmptyDocumentChangeOnlyTheTypingAttributes)
{
    e = ouvrir(DocumentTexte());
    Editeur::ReglagesParagraphe r = e->lireReglagesParagraphe();
    EXPECT_DOUBLE_EQ(r.interligne, 1.15);
    r.alignement = TextAlignment::Right;
    r.droite = 20;
    e->appliquerReglagesParagraphe(r);
    const ParagraphStyle s = zone()->typingAttributes().value(Attr::ParagraphStyle).paragraphStyle();
    EXPECT_EQ(s.alignment, TextAlignment::Right);
    EXPECT_DOUBLE_EQ(s.tailIndent, -20);
    EXPECT_FALSE(annulation.canUndo());
    // With no text to read, the alignment reported must follow the typing attributes just changed.
    EXPECT_EQ(e->alignement(), TextAlignment::Right);
}

TEST_F(ParagraphesTest, ListsAndParagraphSettingsSurviveASaveAndARead)
{
    e = ouvrir(documentDe(QStringLiteral("un\ndeux\ntrois\n")));
    // Eight characters are exactly "un\ndeux\n"; the selection ends where "trois" begins and must
    // not draw it into the list.
    selectionner(Range(0, 8));
    e->basculerListe(true);
    // The last character is the break, so length - 2 puts the caret inside "trois".
    selectionner(Range(texte().length() - 2, 0));
    Editeur::ReglagesParagraphe r = e->lireReglagesParagraphe();
    r.alignement = TextAlignment::Center;
    r.gauche = 20;
    r.avant = 12;
    e->appliquerReglagesParagraphe(r);

    // The round trip runs on bytes in memory, through the real writer and then the real reader.
    const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(paragraphes(lu.corps), (QStringList{"\t1.\tun", "\t2.\tdeux", "trois"}));
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::marqueListe(), 0).toBool());
    EXPECT_EQ(styleA(lu.corps, 0).textLists.size(), 1);
    const ParagraphStyle s = styleA(lu.corps, lu.corps.length() - 2);
    EXPECT_EQ(s.alignment, TextAlignment::Center);
    // WordprocessingML stores such lengths in twentieths of a point, so a value may come back
    // slightly rounded.
    EXPECT_NEAR(s.headIndent, 20, 0.1);
    EXPECT_NEAR(s.paragraphSpacingBefore, 12, 0.1);
}
