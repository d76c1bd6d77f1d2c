// The paragraph sheet: opened from its flag on the caret's settings, edited with key presses and clicks,
// applied as one undo step "Paragraphe" or cancelled with nothing applied.

#include "FeuillesFixture.h"

#include "app/theme/ChampsMesure.h"
#include "app/sheets/FeuilleParagraphe.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Pickers.h"

#include <QToolButton>

namespace {

// The paragraph settings in force at one character; the tests pass a position inside the paragraph
// they mean.
ParagraphStyle styleA(const TextStorage &t, int i)
{
    return t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
}

// Body text with its paragraph settings replaced by p, for building documents whose paragraphs
// differ.
AttributedString avecStyle(const QString &s, const ParagraphStyle &p)
{
    return AttributedString(s, corpsDeTexte().with(Attr::ParagraphStyle, p));
}

} // namespace

class FeuilleParagrapheTest : public FeuillesTest {};

TEST_F(FeuilleParagrapheTest, OpensOnTheCaretsSettings)
{
    // The model counts in points from the margin, the sheet in centimetres. The first line is
    // shown relative to the left indent, so 10 + 1 cm against 10 reads as 1, and the right indent
    // is stored negative, so -2 cm reads as 2.
    ParagraphStyle p;
    p.alignment = TextAlignment::Natural;
    p.headIndent = 10;
    p.firstLineHeadIndent = 10 + PointsParCm;
    p.tailIndent = -2 * PointsParCm;
    p.paragraphSpacingBefore = 6;
    p.paragraphSpacing = 4;
    p.minimumLineHeight = 18;
    p.maximumLineHeight = 18;
    // Has the same minimum height as p but no maximum, and a multiple of 1.5: the missing maximum
    // is what makes the sheet choose the other line spacing mode.
    ParagraphStyle q;
    q.alignment = TextAlignment::Center;
    q.minimumLineHeight = 18;
    q.lineHeightMultiple = 1.5;
    MutableAttributedString corps = avecStyle(QStringLiteral("un\n"), p);
    corps.append(avecStyle(QStringLiteral("deux\n"), q));
    preparer(documentDe(corps));

    // "un\n" takes positions 0 to 2 and "deux\n" starts at 3, so a caret at 1 reads p and one at
    // 4, further down, reads q.
    selectionner(Range(1, 0));
    e->setEditionParagraphe(true);
    auto *f = feuille<FeuilleParagraphe>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowModality(), Qt::WindowModal);
    EXPECT_EQ(f->alignement()->currentIndex(), 0) << "natural reads as Gauche";
    // 10 points are about 0.353 cm, shown with two decimals and a decimal comma.
    EXPECT_EQ(f->gauche()->champ()->text(), QStringLiteral("0,35"));
    EXPECT_EQ(f->premiereLigne()->champ()->text(), QStringLiteral("1"));
    EXPECT_EQ(f->droite()->champ()->text(), QStringLiteral("2"));
    EXPECT_EQ(f->avant()->champ()->text(), QStringLiteral("6"));
    EXPECT_EQ(f->apres()->champ()->text(), QStringLiteral("4"));
    EXPECT_EQ(f->choixInterligne()->currentIndex(), 1) << "equal minimum and maximum: exact";
    // Only the field of the chosen mode is shown: a height for exact spacing, a number of lines
    // for a multiple.
    EXPECT_TRUE(f->hauteurLigne()->isVisible());
    EXPECT_FALSE(f->lignes()->isVisible());
    EXPECT_EQ(f->hauteurLigne()->champ()->text(), QStringLiteral("18"));
    capturer(f, QStringLiteral("feuille-paragraphe-exact"));
    cliquer(f->annuler());
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionParagraphe());

    selectionner(Range(4, 0));
    e->setEditionParagraphe(true);
    f = feuille<FeuilleParagraphe>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->alignement()->currentIndex(), 1);
    EXPECT_EQ(f->choixInterligne()->currentIndex(), 0) << "a minimum without maximum is a multiple";
    EXPECT_TRUE(f->lignes()->isVisible());
    EXPECT_EQ(f->lignes()->champ()->text(), QStringLiteral("1,5"));
    capturer(f, QStringLiteral("feuille-paragraphe"));
    // Clearing the flag closes the sheet.
    e->setEditionParagraphe(false);
    ASSERT_TRUE(fermee());
}

TEST_F(FeuilleParagrapheTest, AppliesEveryValueAsOneUndoStepAndCancelAppliesNothing)
{
    preparer(documentDe(QStringLiteral("un\ndeux\ntrois\n")));
    const AttributedString initial = texte();

    // Cancel, by the button and by Escape: nothing changes.
    for (bool echap : {false, true}) {
        selectionner(Range(0, 5));
        e->setEditionParagraphe(true);
        auto *f = feuille<FeuilleParagraphe>();
        ASSERT_NE(f, nullptr);
        // A value is typed first so that cancelling has something to throw away; each way out has
        // to leave the text equal to the copy.
        taper(f->gauche()->champ(), QStringLiteral("2"));
        if (echap)
            QTest::keyClick(f, Qt::Key_Escape);
        else
            cliquer(f->annuler());
        ASSERT_TRUE(fermee());
        EXPECT_FALSE(e->editionParagraphe());
        EXPECT_EQ(AttributedString(texte()), initial);
    }

    // The range ends two characters into "deux", yet the settings go to both paragraphs whole.
    selectionner(Range(0, 5));  // "un" and "deux"
    e->setEditionParagraphe(true);
    auto *f = feuille<FeuilleParagraphe>();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(segment(f->alignement(), QStringLiteral("Droite")), nullptr);
    cliquer(segment(f->alignement(), QStringLiteral("Droite")));
    // The sheet's settings follow the click at once, before anything is applied to the document.
    EXPECT_EQ(f->reglages().alignement, TextAlignment::Right);
    taper(f->gauche()->champ(), QStringLiteral("1"));
    // A negative first line hangs to the left of the indent. Here it reaches beyond the margin, 1
    // cm less 2 cm, and the checks below expect it to stop at 0.
    taper(f->premiereLigne()->champ(), QStringLiteral("-2"));
    taper(f->droite()->champ(), QStringLiteral("0,5"));
    taper(f->avant()->champ(), QStringLiteral("12"));
    taper(f->apres()->champ(), QStringLiteral("3"));
    // Exact spacing is chosen without typing a height, to see the default that goes with it.
    f->choixInterligne()->setCurrentIndex(1);
    EXPECT_TRUE(f->hauteurLigne()->isVisible());
    // Return applies (the field hands the key on).
    QTest::keyClick(f->apres()->champ(), Qt::Key_Return);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionParagraphe());
    traiterEvenements();

    // 0 and 3 are the first characters of the two selected paragraphs; 8, checked after the loop,
    // starts "trois".
    for (int i : {0, 3}) {
        const ParagraphStyle p = styleA(texte(), i);
        EXPECT_EQ(p.alignment, TextAlignment::Right);
        EXPECT_NEAR(p.headIndent, PointsParCm, 1e-9);
        EXPECT_EQ(p.firstLineHeadIndent, 0) << "1 cm − 2 cm is raised to 0";
        EXPECT_NEAR(p.tailIndent, -0.5 * PointsParCm, 1e-9);
        EXPECT_EQ(p.paragraphSpacingBefore, 12);
        EXPECT_EQ(p.paragraphSpacing, 3);
        EXPECT_EQ(p.minimumLineHeight, 14) << "exact without a height gives 14 pt";
        EXPECT_EQ(p.maximumLineHeight, 14);
        EXPECT_EQ(p.lineHeightMultiple, 0);
    }
    EXPECT_EQ(styleA(texte(), 8).headIndent, 0) << "the third paragraph is not selected";
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Paragraphe"));
    annulation.undo();
    EXPECT_EQ(AttributedString(texte()), initial);

    // Back to a multiple: minimum and maximum return to 0, the stepper stops at 4.
    annulation.redo();
    // Back on the first paragraph as the redo left it, with an exact height of 14.
    selectionner(Range(0, 0));
    e->setEditionParagraphe(true);
    f = feuille<FeuilleParagraphe>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hauteurLigne()->champ()->text(), QStringLiteral("14"));
    f->choixInterligne()->setCurrentIndex(0);
    // 6 is over the limit of the field, so its value becomes 4, and a click on plus does not go
    // past it.
    taper(f->lignes()->champ(), QStringLiteral("6"));
    EXPECT_EQ(f->lignes()->points(), 4);
    QTest::mouseClick(f->lignes()->plus(), Qt::LeftButton);
    EXPECT_EQ(f->lignes()->points(), 4);
    f->choixInterligne()->setCurrentIndex(1);
    EXPECT_EQ(f->hauteurLigne()->champ()->text(), QStringLiteral("14")) << "switching keeps both values";
    // The mode chosen when the sheet is confirmed decides what is stored: the 14 still held by the
    // hidden field must not reach the paragraph.
    f->choixInterligne()->setCurrentIndex(0);
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    const ParagraphStyle p = styleA(texte(), 0);
    EXPECT_EQ(p.minimumLineHeight, 0);
    EXPECT_EQ(p.maximumLineHeight, 0);
    EXPECT_EQ(p.lineHeightMultiple, 4);
}
