// What of a text with hidden characters is shown: hidden paragraphs and the positions a caret
// may rest at.
#include "platform/text/AttributedString.h"
#include "platform/text/Attributes.h"
#include "platform/text/HiddenText.h"

#include <gtest/gtest.h>

namespace {

// A text written with brackets around its hidden characters: "a[bc]d" hides "bc".
AttributedString text(const QString &marked)
{
    MutableAttributedString t;
    bool hidden = false;
    for (QChar c : marked) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']')) {
            hidden = c == QLatin1Char('[');
            continue;
        }
        t.append(QString(c), hidden ? Attributes{{Attr::Hidden, true}} : Attributes());
    }
    return t.copy();
}

}  // namespace

TEST(ShownText, HiddenParagraphs)
{
    struct Case {
        const char *marked;
        int index;    // a character of the paragraph asked about
        bool hidden;
    } cases[] = {
        {"[abc\n]def", 1, true},
        {"[abc]\ndef", 1, true},    // its words hidden, its end shown: hidden
        {"[abc]\ndef", 3, true},    // asked at its end
        {"a[bc\n]def", 1, false},   // a shown character
        {"[\n]def", 0, true},       // empty, its end hidden
        {"\ndef", 0, false},        // empty, its end shown
        {"x\n[ab\u2028c\n]", 3, false},  // a break keeps its effect
        {"x\n[ab\fc\n]", 3, false},
        {"x\n[ab\tc\n]", 3, true},  // a tab is no break
        {"x\n[abc]", 3, true},      // the last paragraph, without an end
    };
    for (const Case &c : cases) {
        const AttributedString t = text(QString::fromUtf8(c.marked));
        EXPECT_EQ(HiddenText::inHiddenParagraph(t, c.index), c.hidden) << c.marked << " at " << c.index;
    }
}

TEST(ShownText, ShownPositions)
{
    struct Case {
        const char *marked;
        int from;
        bool forward;
        int expected;
    } cases[] = {
        {"ab[cde]fg", 2, true, 2},   // before hidden text: shown
        {"ab[cde]fg", 5, false, 5},  // after it: shown
        {"ab[cde]fg", 3, true, 5},   // inside it: to its end
        {"ab[cde]fg", 4, false, 2},  // or its start
        {"ab\n[cd\n]ef", 4, true, 6},   // in a hidden paragraph: after it
        {"ab\n[cd\n]ef", 3, false, 2},  // or before the end of the one before it
        {"ab\r\n[cd\n]ef", 5, false, 2},  // a \r\n end is passed as one
        {"[ab\n]cd", 1, false, 3},  // nothing before: after it
        {"cd\n[ab]", 4, true, 2},   // nothing after: before it
        {"[abc]", 1, true, 1},      // nothing shown at all: where it was
        {"ab[c\n]de", 3, false, 2}, // a shown paragraph's hidden end: inside the hidden text
        {"ab[c\n]de", 3, true, 4},
    };
    for (const Case &c : cases) {
        const AttributedString t = text(QString::fromUtf8(c.marked));
        EXPECT_EQ(HiddenText::shownPosition(t, c.from, c.forward), c.expected)
            << c.marked << " from " << c.from << (c.forward ? " forward" : " backward");
    }
}
