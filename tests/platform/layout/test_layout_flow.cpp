// Plain paragraphs flowing through several containers, and the geometry queries.
#include "LayoutTestUtil.h"

#include <gtest/gtest.h>
#include <random>

using namespace layouttest;

namespace {

// Keeps one entry per completion callback, in the order they come, so a test can look at the last
// report as well as search the earlier ones.
struct CompletionLog : LayoutManagerDelegate {
    std::vector<std::pair<int, bool>> calls;  // container index (-1 none), atEnd
    LayoutManager *lm = nullptr;
    void layoutManagerDidCompleteLayoutForTextContainer(LayoutManager *m, TextContainer *c, bool atEnd) override
    {
        // A null container is stored as -1, which cannot be mistaken for the first container's
        // index 0. The index is looked up during the call, so containers added or removed later do
        // not change what was logged.
        calls.emplace_back(c ? m->indexOfTextContainer(c) : -1, atEnd);
    }
};

// Every character belongs to exactly one container, in order, and the ranges tile the text.
void expectRangesTile(LayoutManager &lm, int length)
{
    // The end of the last non-empty range so far. Each non-empty range has to start exactly here:
    // ranges (0, 50) and (50, 30) leave 80, while a second range starting at 49 or 51 fails as an
    // overlap or a gap.
    int pos = 0;
    for (int i = 0; i < lm.containerCount(); ++i) {
        const Range r = lm.glyphRangeForTextContainer(lm.textContainer(i));
        // Containers past the end of the text hold nothing, and the location of their empty range
        // is not checked.
        if (r.length == 0)
            continue;
        EXPECT_EQ(r.location, pos) << "container " << i;
        pos = r.end();
    }
    // Text left over after the last container fails here, so a caller whose text may overflow
    // passes the end of the last range instead of the text's length.
    EXPECT_EQ(pos, length);
}

TEST(LayoutFlow, AParagraphLongerThanAContainerContinuesInTheNext)
{
    const QString text = words(200);
    Flow s(AttributedString(text, bodyAttributes()), 10);
    const Range r0 = s.lm.glyphRangeForTextContainer(s.c(0));
    const Range r1 = s.lm.glyphRangeForTextContainer(s.c(1));
    EXPECT_EQ(r0.location, 0);
    // A minimum well above zero, so that a container that took only a word or two does not pass as
    // filled.
    EXPECT_GT(r0.length, 20);
    EXPECT_EQ(r1.location, r0.end());
    EXPECT_GT(r1.length, 0);
    expectRangesTile(s.lm, text.size());
    // No line of the first container passes its bottom; the next starts at its top.
    for (int i = r0.location; i < r0.end(); i += 7)
        EXPECT_LE(s.lm.lineFragmentUsedRectForGlyphAtIndex(i).bottom(), 100.01);
    // Line rects are measured from the top of their own container, so the first line of the second
    // one is at 0 and not below the 100 pt of the first.
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(r1.location).top(), 0, 0.01);
    // Lines of a 200 pt container never pass its right edge.
    for (int i = 0; i < text.size(); i += 11)
        EXPECT_LE(s.lm.boundingRectForGlyphRange(Range(i, 1), s.lm.textContainerForGlyphAtIndex(i)).right(), 200.5);
}

TEST(LayoutFlow, ContainerOfCharacterAndCharacterAtPointInvertEachOther)
{
    const QString text = words(120) + QStringLiteral("\n") + words(40) + QStringLiteral("\n\nfin");
    Flow s(AttributedString(text, bodyAttributes()), 5);
    for (int i = 0; i < text.size(); ++i) {
        // The round trip is asked only of characters other than spaces and separators; nothing is
        // claimed here about a point on a space or on a line feed.
        if (AttributedString::isParagraphSeparator(text.at(i)) || text.at(i) == QLatin1Char(' '))
            continue;
        TextContainer *c = s.lm.textContainerForGlyphAtIndex(i);
        // Fatal on purpose, as the container is used by the queries below. It also shows that the
        // five containers hold the whole text.
        ASSERT_NE(c, nullptr) << i;
        const QRectF box = s.lm.boundingRectForGlyphRange(Range(i, 1), c);
        // The centre of the box is the point furthest from both neighbours, so rounding at a
        // glyph's edge cannot give the character beside it.
        const int back = s.lm.glyphIndexForPoint(box.center(), c);
        EXPECT_EQ(back, i) << "character " << i;
        const Range cr = s.lm.glyphRangeForTextContainer(c);
        EXPECT_TRUE(cr.contains(i));
    }
}

TEST(LayoutFlow, TextBeyondTheLastContainerHasNoContainerAndTheDelegateHearsIt)
{
    const QString text = words(400);
    Flow s(AttributedString(text, bodyAttributes()), 2);
    CompletionLog log;
    // Set before the first query, because layout is lazy: the query below makes it run, and the
    // callbacks come during that run.
    s.lm.setDelegate(&log);
    EXPECT_EQ(s.lm.textContainerForGlyphAtIndex(text.size() - 1), nullptr);
    EXPECT_EQ(s.lm.containerIndexForCharacter(text.size() - 1), -1);
    EXPECT_EQ(s.lm.textContainerForGlyphAtIndex(text.size()), nullptr);  // past the end
    ASSERT_FALSE(log.calls.empty());
    // No container and not at the end: the last report says that the containers ran out before the
    // text did.
    EXPECT_EQ(log.calls.back(), std::make_pair(-1, false));
    // Before that, container 1 was reported as filled with text still to come, hence false.
    EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), std::make_pair(1, false)), log.calls.end());
    // A third container takes more of the text.
    const int before = s.lm.glyphRangeForTextContainer(s.c(1)).end();
    auto c = std::make_shared<TextContainer>(QSizeF(200, 100));
    c->setLineFragmentPadding(0);
    // Added after the layout had already run out of containers, so the layout has to take up again
    // where container 1 stopped, without skipping or repeating a character.
    s.lm.addTextContainer(c);
    const Range r2 = s.lm.glyphRangeForTextContainer(c.get());
    EXPECT_EQ(r2.location, before);
    EXPECT_GT(r2.length, 0);
}

TEST(LayoutFlow, TextEndingInAContainerReportsAtEnd)
{
    Flow s(AttributedString(words(10), bodyAttributes()), 3);
    CompletionLog log;
    s.lm.setDelegate(&log);
    s.lm.ensureLayoutUntilEnd();
    ASSERT_FALSE(log.calls.empty());
    // Ten words fit in the first container, so the last report names index 0 with the end reached.
    // The two containers left empty do not keep the layout from being complete.
    EXPECT_EQ(log.calls.back(), std::make_pair(0, true));
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(2)).length, 0);
    EXPECT_TRUE(s.lm.layoutIsComplete());
}

TEST(LayoutFlow, ExtraLineFragmentAfterAFinalLineFeedAndForAnEmptyText)
{
    {
        Flow s(AttributedString(QString(), bodyAttributes()), 1);
        EXPECT_EQ(s.lm.extraLineFragmentTextContainer(), s.c(0));
        // The extra fragment is the only line of an empty text; its height has to be that of a
        // real line, since the caret is placed in it.
        EXPECT_GT(s.lm.extraLineFragmentRect().height(), 10);
        TextContainer *c = nullptr;
        const QRectF caret = s.lm.insertionPointRect(0, &c);
        EXPECT_EQ(c, s.c(0));
        EXPECT_NEAR(caret.top(), 0, 0.01);
    }
    {
        Flow s(AttributedString(QStringLiteral("un\ndeux\n"), bodyAttributes()), 1);
        EXPECT_EQ(s.lm.extraLineFragmentTextContainer(), s.c(0));
        // Index 4 is the "e" of "deux" (u0 n1, line feed 2, d3 e4), so this is the last line that
        // holds characters; the extra one has to start at its bottom.
        const QRectF last = s.lm.lineFragmentRectForGlyphAtIndex(4);
        EXPECT_NEAR(s.lm.extraLineFragmentRect().top(), last.bottom(), 0.01);
        TextContainer *c = nullptr;
        // The text has 8 characters, so 8 is the place after the final line feed and belongs to
        // the extra line.
        const QRectF caret = s.lm.insertionPointRect(8, &c);
        EXPECT_EQ(c, s.c(0));
        EXPECT_NEAR(caret.top(), last.bottom(), 0.01);
    }
    {
        Flow s(AttributedString(QStringLiteral("sans fin"), bodyAttributes()), 1);
        EXPECT_EQ(s.lm.extraLineFragmentTextContainer(), nullptr);
        EXPECT_TRUE(s.lm.extraLineFragmentRect().isNull());
    }
    {
        // A full container leaves the extra fragment without a container.
        Flow s(AttributedString(words(60) + QStringLiteral("\n"), bodyAttributes()), 1, QSizeF(200, 60));
        s.lm.ensureLayoutUntilEnd();
        if (s.lm.containerIndexForCharacter(words(60).size()) == 0) {
            // the text fits; make it not fit
        }
        EXPECT_EQ(s.lm.extraLineFragmentTextContainer(), nullptr);
    }
}

TEST(LayoutFlow, InsertionPointAndInsertionIndexAgree)
{
    const QString text = words(80) + QStringLiteral("\nsecond paragraph\n");
    Flow s(AttributedString(text, bodyAttributes()), 3);
    // The end is included: a text of n characters has n + 1 caret places, and the last one here is
    // on the extra line after the final line feed.
    for (int i = 0; i <= text.size(); ++i) {
        TextContainer *c = nullptr;
        const QRectF r = s.lm.insertionPointRect(i, &c);
        ASSERT_NE(c, nullptr) << i;
        const int back = s.lm.insertionIndexForPoint(r.center(), c);
        // At a wrap the caret before the first character of a line is also after the last
        // space of the previous one.
        if (back != i) {
            // Has to stay fatal and come first, as the next line reads the character at i - 1. It
            // also says that place 0 has no second reading and must come back unchanged.
            ASSERT_GT(i, 0);
            EXPECT_EQ(text.at(i - 1), QLatin1Char(' ')) << i;
        }
    }
    // A click right of a paragraph's end puts the caret before its line feed.
    const int nl = text.indexOf(QLatin1Char('\n'));
    TextContainer *c = s.lm.textContainerForGlyphAtIndex(nl);
    const QRectF line = s.lm.lineFragmentRectForGlyphAtIndex(nl);
    // One point inside the right edge keeps the click on the line. The answer has to be nl and not
    // nl + 1, which would be the start of the next paragraph.
    EXPECT_EQ(s.lm.insertionIndexForPoint(QPointF(line.right() - 1, line.center().y()), c), nl);
}

TEST(LayoutFlow, UsedRectOfAContainerHoldsItsLines)
{
    Flow s(AttributedString(words(30) + QStringLiteral("\nfin"), bodyAttributes()), 1, QSizeF(300, 500));
    const QRectF used = s.lm.usedRectForTextContainer(s.c(0));
    EXPECT_NEAR(used.top(), 0, 0.01);
    const QRectF lastLine = s.lm.lineFragmentUsedRectForGlyphAtIndex(s.storage.length() - 1);
    EXPECT_NEAR(used.bottom(), lastLine.bottom(), 0.01);
    EXPECT_LE(used.right(), 300.01);
    // The text wraps in a 300 pt container, so a used rect of less than 200 would mean that it
    // does not cover the long lines.
    EXPECT_GT(used.width(), 200);
}

// The layout after any sequence of edits equals a layout made from scratch.
TEST(LayoutFlow, EditsKeepEveryQueryRight)
{
    // The variable replays another sequence of edits. Unset, not a number or 0 all read as 0 and
    // give seed 7, so an ordinary run repeats the same edits.
    std::mt19937 rng(qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") ? qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") : 7);
    QString base;
    for (int p = 0; p < 12; ++p)
        base += words(10 + (p * 7) % 40) + QStringLiteral("\n");
    Flow s(AttributedString(base, bodyAttributes()), 16, QSizeF(180, 120));
    // Everything is laid out first, so that the edits meet a finished layout they can reuse rather
    // than an empty one.
    s.lm.ensureLayoutUntilEnd();
    const QStringList inserts{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral(" mot "),
                              QStringLiteral("long insertion of several words here\n and more"), QStringLiteral("\r\n")};
    // These two lists mirror the size and exclusions of each container. The reference layout is
    // built from them, so a change made to a container without recording it here would make the
    // comparison fail.
    std::vector<QSizeF> sizes(s.lm.containerCount(), QSizeF(180, 120));
    std::vector<QList<QRectF>> holes(s.lm.containerCount());
    for (int round = 0; round < 90; ++round) {
        const int len = s.storage.length();
        const int at = std::uniform_int_distribution<int>(0, len)(rng);
        const int kind = round % 5;
        // True in rounds 28, 57 and 86. It is tested before the kinds, so those rounds cut the
        // text's tail instead of doing their usual edit.
        if (round % 29 == 28) {
            s.storage.deleteCharacters(Range(at, len - at));  // everything after a point
        } else if (kind == 0 || kind == 4) {
            s.storage.replaceCharacters(Range(at, 0), inserts[round % inserts.size()]);
        } else if (kind == 1 && len > 0) {
            // Clipped to the text left after the point; with the point at the very end this is 0
            // and the deletion is empty.
            const int n = std::min(len - at, std::uniform_int_distribution<int>(0, 30)(rng));
            s.storage.deleteCharacters(Range(at, n));
        } else if (kind == 2) {
            const int n = std::min(len - at, 20);
            // Changes line heights without changing a character: 16 pt in odd rounds, 12 pt in
            // even ones.
            s.storage.addAttribute(Attr::Font, bodyFont(round % 2 ? 16 : 12), Range(at, n));
        } else {
            // A container changes: size or exclusion.
            const int c = std::uniform_int_distribution<int>(0, s.lm.containerCount() - 1)(rng);
            if (round % 2) {
                // Only odd rounds come here, so widths are 170 or 210 and heights 90, 120 or 150.
                // Round 13 gives 150 + 1 * 20 = 170 by 90 + 1 * 30 = 120.
                sizes[c] = QSizeF(150 + (round % 4) * 20, 90 + (round % 3) * 30);
                s.c(c)->setSize(sizes[c]);
            } else {
                // Only even rounds come here: round 18 leaves 2 modulo 4 and sets a hole, round 8
                // leaves 0 and clears it.
                holes[c] = round % 4 ? QList<QRectF>{QRectF(40, 20, 60, 40)} : QList<QRectF>{};
                s.c(c)->setExclusionRects(holes[c]);
            }
        }
        // Deletions can use up nearly all the text; the refill leaves later rounds something to
        // break into lines.
        if (s.storage.length() < 200)
            s.storage.replaceCharacters(Range(s.storage.length(), 0), base);
        // Query something early first (lazy layout stops there), then compare everything.
        if (s.storage.length() > 0)
            s.lm.textContainerForGlyphAtIndex(0);
        TextStorage fresh(s.storage.copy());
        // A layout manager with no past: it has seen none of the edits, so it has nothing stale to
        // agree with.
        LayoutManager ref;
        fresh.addLayoutManager(&ref);
        for (int i = 0; i < s.lm.containerCount(); ++i) {
            auto c = std::make_shared<TextContainer>(sizes[i]);
            c->setLineFragmentPadding(0);
            c->setExclusionRects(holes[i]);
            ref.addTextContainer(c);
        }
        for (int i = 0; i < s.lm.containerCount(); ++i)
            ASSERT_EQ(s.lm.glyphRangeForTextContainer(s.c(i)), ref.glyphRangeForTextContainer(ref.textContainer(i)))
                << "round " << round << " container " << i;
        for (int i = 0; i < s.storage.length(); i += 5) {
            ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), ref.lineFragmentRectForGlyphAtIndex(i))
                << "round " << round << " char " << i;
            ASSERT_EQ(s.lm.containerIndexForCharacter(i), ref.containerIndexForCharacter(i));
        }
        ASSERT_EQ(s.lm.extraLineFragmentRect(), ref.extraLineFragmentRect()) << round;
        // The text may outgrow the 16 containers, so the two layouts need only agree on being
        // complete, not both be complete.
        ASSERT_EQ(s.lm.layoutIsComplete(), ref.layoutIsComplete()) << round;
        // Every line lies within its container.
        for (int i = 0; i < s.storage.length(); ++i) {
            // -1 stands for text beyond the last container, which has no height to compare with
            // and must not be used as an index into sizes.
            const int c = s.lm.containerIndexForCharacter(i);
            if (c >= 0)
                ASSERT_LE(s.lm.lineFragmentUsedRectForGlyphAtIndex(i).bottom(), sizes[c].height() + 0.01) << round << " " << i;
        }
    }
    // The comparisons would also pass if each edit laid the whole text out again; this requires
    // that the counted shortcut was taken at least once.
    EXPECT_GT(s.lm.statistics().convergences, 0);
}

TEST(LayoutFlow, ContainerChangesMoveTheText)
{
    const QString text = words(150);
    Flow s(AttributedString(text, bodyAttributes()), 4);
    // Asking now makes the layout run, so the resize below has to undo a result that already
    // exists.
    const Range before = s.lm.glyphRangeForTextContainer(s.c(1));
    s.c(0)->setSize(QSizeF(200, 50));  // shorter first container: text moves on
    const Range after = s.lm.glyphRangeForTextContainer(s.c(1));
    EXPECT_LT(after.location, before.location);
    // Removing the first container: the second now starts the text.
    s.lm.removeTextContainerAt(0);
    // Indices shift after the removal: container 0 is now the one that was container 1.
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(0)).location, 0);
    // Inserting one in front: it takes the start.
    auto c = std::make_shared<TextContainer>(QSizeF(200, 30));
    c->setLineFragmentPadding(0);
    s.lm.insertTextContainer(c, 0);
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(c.get()).location, 0);
    EXPECT_GT(s.lm.glyphRangeForTextContainer(s.c(1)).location, 0);
    // The text may run past the last container here, so the tiling is checked only up to where
    // that one ends.
    expectRangesTile(s.lm, s.lm.glyphRangeForTextContainer(s.c(s.lm.containerCount() - 1)).end());
}

TEST(LayoutFlow, LineFragmentPaddingInsetsTheText)
{
    Flow s(AttributedString(words(40), bodyAttributes()), 1, QSizeF(200, 400));
    s.c(0)->setLineFragmentPadding(10);
    for (int i = 0; i < s.storage.length(); i += 3) {
        const QRectF box = s.lm.boundingRectForGlyphRange(Range(i, 1), s.c(0));
        // Boxes are in container coordinates with the padding included: 10 pt on each side of 200
        // leaves the text 10 to 190, with 0.01 for rounding.
        EXPECT_GE(box.left(), 9.99);
        // Only the right edge exempts spaces, so a space at the end of a wrapped line may reach
        // into the padding.
        if (s.storage.string().at(i) != QLatin1Char(' '))
            EXPECT_LE(box.right(), 190.01);
    }
}

}  // namespace

namespace {

TEST(LayoutFlow, DeletingTextAtTheEndOrAllOfItKeepsTheLayoutSound)
{
    const QString text = QStringLiteral("un\ndeux\ntrois\n") + words(100);
    Flow s(AttributedString(text, bodyAttributes()), 4);
    s.lm.ensureLayoutUntilEnd();
    // The last paragraphs go.
    s.storage.deleteCharacters(Range(8, s.storage.length() - 8));
    // "un", "deux" and their two line feeds make 8 characters. The line feed at index 7 stays,
    // which is why the extra line is expected next.
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(0)), Range(0, 8));
    EXPECT_EQ(s.lm.extraLineFragmentTextContainer(), s.c(0));
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(1)).length, 0);
    // Everything goes.
    s.storage.deleteCharacters(Range(0, s.storage.length()));
    EXPECT_EQ(s.lm.numberOfGlyphs(), 0);
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(0)), Range(0, 0));
    EXPECT_EQ(s.lm.extraLineFragmentTextContainer(), s.c(0));
    // With no characters, index 0 belongs to no container, although the extra line and the caret
    // still have one.
    EXPECT_EQ(s.lm.textContainerForGlyphAtIndex(0), nullptr);
    TextContainer *c = nullptr;
    EXPECT_FALSE(s.lm.insertionPointRect(0, &c).isNull());
    EXPECT_EQ(c, s.c(0));
    // And text comes back.
    s.storage.replaceCharacters(Range(0, 0), QStringLiteral("retour"));
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(0)), Range(0, 6));
}

TEST(LayoutFlow, ASymbolDrawnWithAFallbackFaceDoesNotMakeItsLineTaller)
{
    // U+2713 is not in Liberation Serif: Qt draws it with another face of larger ascent; the
    // line keeps the height of its attribute font.
    Flow plain(AttributedString(QStringLiteral("case cochée x"), bodyAttributes()), 1, QSizeF(300, 100));
    // The two strings differ only in their last character, so a difference in height or baseline
    // can only come from the symbol.
    Flow symbol(AttributedString(QStringLiteral("case cochée \u2713"), bodyAttributes()), 1, QSizeF(300, 100));
    EXPECT_NEAR(symbol.lm.lineFragmentRectForGlyphAtIndex(0).height(), plain.lm.lineFragmentRectForGlyphAtIndex(0).height(), 0.01);
    EXPECT_NEAR(symbol.lm.baselineOffsetForGlyphAtIndex(0), plain.lm.baselineOffsetForGlyphAtIndex(0), 0.01);
}

}  // namespace

namespace {

TEST(LayoutFlow, AnEmptyTextsLineTakesTheGivenAttributes)
{
    Flow s(AttributedString(), 1, QSizeF(300, 300));
    // Measured before the attributes are given, so the extra line is already laid out and has to
    // be made again when they change.
    const double plain = s.lm.extraLineFragmentRect().height();
    ParagraphStyle ps;
    ps.firstLineHeadIndent = 40;
    s.lm.setEmptyTextAttributes(bodyAttributes(30).with(Attr::ParagraphStyle, ps));
    EXPECT_GT(s.lm.extraLineFragmentRect().height(), 2 * plain);
    EXPECT_NEAR(s.lm.insertionPointRect(0).left(), 40, 0.01);
}

}  // namespace

// A column made taller, laid out as far as itself, then given back its height (as a page whose
// notes area grows and shrinks again): the paragraphs beyond it are taken from the last complete
// layout again instead of being placed anew, and every query still equals a fresh layout.
TEST(LayoutFlow, AContainerResizedAndResizedBackLeavesTheRestWhereItWas)
{
    QString text;
    for (int p = 0; p < 60; ++p)
        text += words(12 + (p * 5) % 30) + QStringLiteral("\n");
    Flow s(AttributedString(text, bodyAttributes()), 120, QSizeF(180, 120));
    s.lm.ensureLayoutUntilEnd();
    ASSERT_TRUE(s.lm.layoutIsComplete());
    const int lastUsed = s.lm.containerIndexForCharacter(s.storage.length() - 1);
    // The resized column is number 2, so a good stretch of text has to lie beyond it for its reuse
    // to mean something.
    ASSERT_GT(lastUsed, 10);
    ASSERT_LT(lastUsed, s.lm.containerCount() - 1);  // room left for the end of the text

    // Leaves the first full layout out of the counts, so that they cover only the resizes and what
    // follows them.
    s.lm.resetStatistics();
    for (int round = 0; round < 3; ++round) {
        s.c(2)->setSize(QSizeF(180, 150));
        s.lm.ensureLayoutForTextContainer(s.c(2));  // only as far as the resized column
        // The old height comes back before anything beyond this column is asked for, so the places
        // known for the rest of the text are right again.
        s.c(2)->setSize(QSizeF(180, 120));
        s.lm.ensureLayoutForTextContainer(s.c(2));
    }
    s.lm.ensureLayoutUntilEnd();
    // A copy taken before the comparisons below, so the queries they make cannot add to these
    // counts.
    const auto work = s.lm.statistics();
    // The text beyond the column ends up where it was, so no paragraph should be counted as moved.
    EXPECT_EQ(work.paragraphsMoved, 0);
    EXPECT_GE(work.convergences, 1);

    TextStorage fresh(s.storage.copy());
    LayoutManager ref;
    fresh.addLayoutManager(&ref);
    for (int i = 0; i < s.lm.containerCount(); ++i) {
        auto c = std::make_shared<TextContainer>(QSizeF(180, 120));
        c->setLineFragmentPadding(0);
        ref.addTextContainer(c);
    }
    // Layout is lazy, so the reference has to reach the end before its count of placed lines can
    // stand for a whole layout.
    ref.ensureLayoutUntilEnd();
    // Lines were placed again only around the resized column, never for the whole text.
    EXPECT_LT(work.linesPlaced, ref.statistics().linesPlaced / 2);
    for (int i = 0; i < s.lm.containerCount(); ++i)
        EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(i)), ref.glyphRangeForTextContainer(ref.textContainer(i))) << i;
    for (int i = 0; i < s.storage.length(); i += 7)
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), ref.lineFragmentRectForGlyphAtIndex(i)) << i;
    EXPECT_EQ(s.lm.extraLineFragmentRect(), ref.extraLineFragmentRect());
}
