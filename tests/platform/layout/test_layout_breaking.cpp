// Line breaking of long words (stretches without a break opportunity) and of paragraphs that
// go on from container to container as the page layout adds them.
#include "LayoutTestUtil.h"

#include "platform/layout/Fonts.h"

#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// A word of n letters (a to z over and over).
QString letters(int n)
{
    QString s(n, QLatin1Char('a'));
    for (int i = 0; i < n; ++i)
        s[i] = QChar(u'a' + i % 26);
    return s;
}

// Where Qt's own QTextLayout starts each line of a text in lines of one width, breaking at
// word boundaries or anywhere when a word is too long (as the layout shapes plain Latin text).
std::vector<int> qtLineStarts(const QString &text, double width)
{
    QFont font = Fonts::resolve(bodyFont());
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    QTextLayout layout(text, font, Fonts::device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        starts.push_back(l.textStart());
    }
    layout.endLayout();
    return starts;
}

// Where the layout starts each line of its text.
std::vector<int> lineStarts(LayoutManager &lm, int length)
{
    std::vector<int> starts;
    for (int i = 0; i < length;) {
        Range line;
        lm.lineFragmentRectForGlyphAtIndex(i, &line);
        if (line.length <= 0)
            break;
        starts.push_back(line.location);
        i = line.end();
    }
    return starts;
}

}  // namespace

// A word longer than a line is cut at the column's edge, line after line, exactly where Qt's
// own breaking cuts it; the words around it break at word boundaries as usual.
TEST(LayoutBreaking, LongWordsBreakWhereQtBreaksThem)
{
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"a word alone", letters(3000)},
        {"a word between words", words(30) + QLatin1Char(' ') + letters(2500) + QLatin1Char(' ') + words(30)},
        {"a word ending in the middle of a line", letters(1000) + QStringLiteral(" dolor sit amet")},
        {"two long words", letters(700) + QLatin1Char(' ') + letters(900)},
        {"a hyphen inside a long word", letters(400) + QLatin1Char('-') + letters(400)},
        {"no-break spaces do not break", letters(300) + QChar(0x00A0) + letters(300)},
        {"a word a little longer than a line", words(8) + QLatin1Char(' ') + letters(140) + QLatin1Char(' ') + words(8)},
    };
    for (double width : {200.0, 451.0}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(int(width)) + " pt");
            Flow f(AttributedString(c.text, bodyAttributes()), 1, QSizeF(width, TextContainer::Unlimited));
            f.lm.ensureLayoutUntilEnd();
            const std::vector<int> ours = lineStarts(f.lm, c.text.size());
            EXPECT_EQ(ours, qtLineStarts(c.text, width));
            // Every line of the word but its last fills the column.
            const double used = f.lm.lineFragmentUsedRectForGlyphAtIndex(0).width();
            EXPECT_LE(used, width + 0.01);
        }
    }
}

// Typing in a word of 20,000 letters breaks it again the same way.
TEST(LayoutBreaking, AnEditInALongWordBreaksItAgainAtTheEdge)
{
    const QString word = letters(20000);
    Flow f(AttributedString(word, bodyAttributes()), 1, QSizeF(300, TextContainer::Unlimited));
    f.lm.ensureLayoutUntilEnd();
    f.storage.replaceCharacters(Range(10000, 0), QStringLiteral("Z"));
    f.storage.replaceCharacters(Range(15, 3), QString());
    f.lm.ensureLayoutUntilEnd();
    const QString now = f.storage.string();
    EXPECT_EQ(lineStarts(f.lm, now.size()), qtLineStarts(now, 300));
}

// The page layout adds a container whenever the text runs out of them: a paragraph going on in
// the new one is broken on from where it stopped, without making its earlier lines again.
TEST(LayoutBreaking, AParagraphGoingOnInANewContainerIsNotBrokenAgain)
{
    for (const QString &text : {words(3000), letters(40000)}) {
        SCOPED_TRACE(text.left(20).toStdString());
        TextStorage storage(AttributedString(text, bodyAttributes()));
        LayoutManager lm;
        storage.addLayoutManager(&lm);
        int added = 0;
        while (added < 500) {
            auto c = std::make_shared<TextContainer>(QSizeF(300, 200));
            c->setLineFragmentPadding(0);
            lm.addTextContainer(c);
            ++added;
            lm.ensureLayoutForTextContainer(c.get());
            if (lm.textContainerForGlyphAtIndex(text.size() - 1))
                break;
        }
        ASSERT_GT(added, 10);
        ASSERT_LT(added, 500);
        const LayoutManager::Statistics s = lm.statistics();
        EXPECT_EQ(s.linesRemade, 0);
        EXPECT_EQ(s.linesBroken, qint64(lineStarts(lm, text.size()).size()));
        // The same lines as a layout into all the containers at once.
        Flow once(AttributedString(text, bodyAttributes()), added, QSizeF(300, 200));
        once.lm.ensureLayoutUntilEnd();
        EXPECT_EQ(lineStarts(lm, text.size()), lineStarts(once.lm, text.size()));
    }
}

// Going on in a new container, a paragraph goes on from the line that found no room: each line
// is placed once, whatever the number of containers (placed again from its first line for each
// one added, a paragraph of a thousand pages cost the square of its length). Its lines come
// out where a layout into all the containers at once puts them: with lines of several heights
// (a taller word now and then: the line that found no room was taller than first thought),
// beside an exclusion at each container's top, and twice as long for twice the work.
TEST(LayoutBreaking, AParagraphGoingOnInANewContainerIsPlacedOnFromWhereItStopped)
{
    const auto mixed = [](int n) {
        MutableAttributedString t;
        const QStringList w = words(n).split(QLatin1Char(' '));
        for (qsizetype i = 0; i < w.size(); ++i)
            t.append(AttributedString(w[i] + QLatin1Char(' '), bodyAttributes(i % 37 == 5 ? 20 : 12)));
        return AttributedString(t);
    };
    struct Case {
        const char *name;
        AttributedString text;
        bool exclusion;
    };
    const Case cases[] = {
        {"plain words", AttributedString(words(4000), bodyAttributes()), false},
        {"plain words, twice as many", AttributedString(words(8000), bodyAttributes()), false},
        {"words of two sizes", mixed(4000), false},
        {"beside an exclusion", AttributedString(words(4000), bodyAttributes()), true},
    };
    const QSizeF size(300, 200);
    const QRectF exclusion(0, 0, 120, 40);
    qint64 placedShort = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.text.length();
        TextStorage storage(c.text);
        LayoutManager lm;
        storage.addLayoutManager(&lm);
        int added = 0;
        while (added < 2000) {
            auto tc = std::make_shared<TextContainer>(size);
            tc->setLineFragmentPadding(0);
            if (c.exclusion)
                tc->setExclusionRects({exclusion});
            lm.addTextContainer(tc);
            ++added;
            lm.ensureLayoutForTextContainer(tc.get());
            if (lm.textContainerForGlyphAtIndex(n - 1))
                break;
        }
        ASSERT_GT(added, 20);
        ASSERT_LT(added, 2000);
        const LayoutManager::Statistics s = lm.statistics();
        const std::vector<int> starts = lineStarts(lm, n);
        EXPECT_EQ(s.linesPlaced, qint64(starts.size()));
        EXPECT_EQ(s.paragraphsContinued, added - 1);
        EXPECT_EQ(s.linesBroken, qint64(starts.size()));
        EXPECT_EQ(s.linesRemade, 0);
        EXPECT_EQ(s.paragraphsShaped, 1);
        if (std::string(c.name) == "plain words")
            placedShort = s.linesPlaced;
        if (std::string(c.name) == "plain words, twice as many")
            EXPECT_LE(s.linesPlaced, 2 * placedShort + 2);
        // The same lines in the same places as a layout into all the containers at once.
        Flow once(c.text, added, size);
        if (c.exclusion)
            for (int i = 0; i < added; ++i)
                once.c(i)->setExclusionRects({exclusion});
        once.lm.ensureLayoutUntilEnd();
        EXPECT_EQ(starts, lineStarts(once.lm, n));
        for (int i : starts) {
            EXPECT_EQ(lm.lineFragmentRectForGlyphAtIndex(i), once.lm.lineFragmentRectForGlyphAtIndex(i)) << i;
            EXPECT_EQ(lm.containerIndexForCharacter(i), once.lm.containerIndexForCharacter(i)) << i;
        }
        for (int i = 0; i < added; ++i)
            EXPECT_EQ(lm.glyphRangeForTextContainer(lm.textContainer(i)), once.lm.glyphRangeForTextContainer(once.c(i))) << i;
    }
}

// What a paragraph going on from container to container placed before stays only while its
// containers stay: an earlier one made shorter or given an exclusion, one taken away and put
// back, and the paragraph comes out as a fresh layout into the containers as they are.
TEST(LayoutBreaking, AParagraphGoingOnInANewContainerFollowsChangesOfTheContainersItReached)
{
    const AttributedString text(words(5000), bodyAttributes());
    const int n = text.length();
    const QSizeF size(300, 200);
    TextStorage storage(text);
    LayoutManager lm;
    storage.addLayoutManager(&lm);
    int added = 0;
    for (int round = 0; round < 2000; ++round) {
        auto tc = std::make_shared<TextContainer>(size);
        tc->setLineFragmentPadding(0);
        lm.addTextContainer(tc);
        ++added;
        lm.ensureLayoutForTextContainer(tc.get());
        if (lm.textContainerForGlyphAtIndex(n - 1))
            break;
        if (added % 7 == 3)
            lm.textContainer(added - 2)->setSize(QSizeF(300, 180));  // one it filled, shorter
        if (added % 7 == 5)
            lm.textContainer(added - 1)->setExclusionRects({QRectF(0, 60, 150, 30)});  // its last one
        if (added % 7 == 6) {
            // An empty one added and taken away again (as a page layout does), then a second
            // one taken away and put back.
            auto extra = std::make_shared<TextContainer>(size);
            lm.addTextContainer(extra);
            lm.removeTextContainerAt(lm.containerCount() - 1);
            auto last = lm.textContainers().back();
            lm.removeTextContainerAt(lm.containerCount() - 1);
            lm.addTextContainer(last);
            lm.ensureLayoutForTextContainer(last.get());
        }
    }
    ASSERT_GT(added, 30);
    ASSERT_TRUE(lm.textContainerForGlyphAtIndex(n - 1));
    EXPECT_GT(lm.statistics().paragraphsContinued, 0);
    Flow once(text, added, size);
    for (int i = 0; i < added; ++i) {
        once.c(i)->setSize(lm.textContainer(i)->size());
        once.c(i)->setExclusionRects(lm.textContainer(i)->exclusionRects());
    }
    once.lm.ensureLayoutUntilEnd();
    const std::vector<int> starts = lineStarts(lm, n);
    EXPECT_EQ(starts, lineStarts(once.lm, n));
    for (int i : starts) {
        EXPECT_EQ(lm.lineFragmentRectForGlyphAtIndex(i), once.lm.lineFragmentRectForGlyphAtIndex(i)) << i;
        EXPECT_EQ(lm.containerIndexForCharacter(i), once.lm.containerIndexForCharacter(i)) << i;
    }
}

TEST(LayoutBreaking, PastTheFirstFiveHundredTabsBetweenTwoForcedBreaksEachTakesASpacesRoom)
{
    // A thousand tabs in one paragraph (a hostile file's: line breaking spent more on each tab
    // the more the paragraph held, for ever on tens of thousands): the first five hundred go to
    // their stops, each on the 36-point grid; the others take a space's room.
    QString t;
    for (int i = 0; i < 1000; ++i)
        t += QStringLiteral("x\t");
    Flow s(AttributedString(t + QStringLiteral("fin"), bodyAttributes()), 1, QSizeF(360, 100000));
    s.lm.ensureLayoutForTextContainer(s.c(0));
    const auto x = [&](int i) { return s.lm.locationForGlyphAtIndex(i).x(); };
    const auto ligne = [&](int i) { return s.lm.lineFragmentRectForGlyphAtIndex(i).top(); };
    // After the 100th tab (index 199): the next character at a stop.
    EXPECT_NEAR(std::fmod(x(200), 36.0), 0, 0.5);
    // Past the 500th: a space's room, the two characters on one line.
    const double espace = Flow(AttributedString(QStringLiteral("x x"), bodyAttributes()), 1, QSizeF(360, 100)).lm.locationForGlyphAtIndex(2).x()
                          - Flow(AttributedString(QStringLiteral("x x"), bodyAttributes()), 1, QSizeF(360, 100)).lm.locationForGlyphAtIndex(1).x();
    EXPECT_EQ(ligne(1400), ligne(1401));
    EXPECT_NEAR(x(1402) - x(1401), espace, 0.5);
    EXPECT_NE(s.lm.textContainerForGlyphAtIndex(int(t.size()) + 2), nullptr);
}
