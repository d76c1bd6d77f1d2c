// Paragraph ranges and paragraph-style fixing.
#include "platform/text/AttributedString.h"

#include "Printers.h"

#include <gtest/gtest.h>

TEST(Paragraphs, Ranges)
{
    struct Case {
        const char16_t *text;
        Range in;
        Range expected;
        int contentsEnd;
    };
    const Case cases[] = {
        {u"", {0, 0}, {0, 0}, 0},
        {u"abc", {1, 0}, {0, 3}, 3},
        {u"abc", {3, 0}, {0, 3}, 3},
        {u"ab\ncd", {0, 0}, {0, 3}, 2},
        {u"ab\ncd", {2, 0}, {0, 3}, 2},   // on the separator
        {u"ab\ncd", {3, 0}, {3, 2}, 5},
        {u"ab\ncd", {5, 0}, {3, 2}, 5},   // end of text without a final separator
        {u"ab\n", {3, 0}, {3, 0}, 3},     // end of text after a final separator: empty paragraph
        {u"ab\ncd", {1, 3}, {0, 5}, 5},   // spans two paragraphs
        {u"ab\ncd", {0, 3}, {0, 3}, 2},   // ends right after the separator: one paragraph
        {u"ab\r\ncd", {0, 0}, {0, 4}, 2}, // \r\n is one separator
        {u"ab\r\ncd", {3, 0}, {0, 4}, 2}, // inside the \r\n pair
        {u"ab\r\ncd", {2, 1}, {0, 4}, 2}, // range ends on the \r
        {u"ab\r\ncd", {4, 0}, {4, 2}, 6},
        {u"ab\r\rcd", {3, 0}, {3, 1}, 3}, // \r\r is two separators: an empty paragraph between
        {u"ab\u2028cd\nef", {4, 0}, {0, 6}, 5},  // U+2028 is a line break inside the paragraph
        {u"ab\u2029cd", {4, 0}, {3, 2}, 5},
        {u"ab\u0085cd", {0, 0}, {0, 3}, 2},
        {u"ab\rcd", {4, 0}, {3, 2}, 5},
        {u"ab\u000ccd", {4, 0}, {0, 5}, 5},  // a page break does not end the paragraph
        {u"abc", {-2, 50}, {0, 3}, 3},       // clamped
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString() + " at " + std::to_string(c.in.location) + "+" + std::to_string(c.in.length));
        EXPECT_EQ(AttributedString::paragraphRange(text, c.in), c.expected);
        int start = -1, end = -1, contentsEnd = -1;
        AttributedString::paragraphBounds(text, c.in, &start, &end, &contentsEnd);
        EXPECT_EQ(start, c.expected.location);
        EXPECT_EQ(end, c.expected.end());
        EXPECT_EQ(contentsEnd, c.contentsEnd);
        EXPECT_EQ(AttributedString(text).paragraphRange(c.in), c.expected);
    }
    EXPECT_FALSE(AttributedString::isParagraphSeparator(QChar(0x2028)));
    EXPECT_TRUE(AttributedString::isParagraphSeparator(QChar(0x2029)));
}

TEST(Paragraphs, FixParagraphStyleAttributes)
{
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    ParagraphStyle right;
    right.alignment = TextAlignment::Right;

    // After joining two paragraphs, the joined paragraph takes its first character's style.
    MutableAttributedString s;
    s.append(QStringLiteral("one\n"), Attributes{{Attr::ParagraphStyle, centred}});
    s.append(QStringLiteral("two\n"), Attributes{{Attr::ParagraphStyle, right}});
    s.append(QStringLiteral("three"), Attributes{{Attr::ParagraphStyle, right}});
    s.deleteCharacters(Range(3, 1));  // "onetwo\nthree"
    s.fixParagraphStyleAttributes(Range(2, 0));
    Range r;
    EXPECT_EQ(s.attribute(Attr::ParagraphStyle, 0, &r, s.fullRange()).paragraphStyle().alignment, TextAlignment::Center);
    EXPECT_EQ(r, Range(0, 7));
    EXPECT_EQ(s.attribute(Attr::ParagraphStyle, 8).paragraphStyle().alignment, TextAlignment::Right);

    // A first character without a paragraph style removes it from the paragraph.
    s.removeAttribute(Attr::ParagraphStyle, Range(7, 1));
    s.fixParagraphStyleAttributes(s.fullRange());
    EXPECT_FALSE(s.attribute(Attr::ParagraphStyle, 10, &r, s.fullRange()).isValid());
    EXPECT_EQ(r, Range(7, 5));
    EXPECT_TRUE(s.attribute(Attr::ParagraphStyle, 6).isValid());

    MutableAttributedString empty;
    empty.fixParagraphStyleAttributes(Range(0, 0));
    EXPECT_EQ(empty.length(), 0);
}

TEST(Paragraphs, Enumerate)
{
    const AttributedString s(QStringLiteral("un\r\ndeux\u2028suite\n\ntrois"));
    auto collect = [&](Range r, int stopAfter = -1) {
        std::vector<std::pair<Range, Range>> out;
        s.enumerateParagraphs(r, [&](Range p, Range c, bool &stop) {
            out.emplace_back(p, c);
            if (int(out.size()) == stopAfter)
                stop = true;
        });
        return out;
    };
    auto all = collect(s.fullRange());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], std::make_pair(Range(0, 4), Range(0, 2)));
    EXPECT_EQ(all[1], std::make_pair(Range(4, 11), Range(4, 10)));  // U+2028 stays inside
    EXPECT_EQ(all[2], std::make_pair(Range(15, 1), Range(15, 0)));  // the empty paragraph
    EXPECT_EQ(all[3], std::make_pair(Range(16, 5), Range(16, 5)));
    EXPECT_EQ(collect(s.fullRange(), 2).size(), 2u);
    EXPECT_EQ(collect(Range(5, 0)), (std::vector<std::pair<Range, Range>>{{Range(4, 11), Range(4, 10)}}));
    EXPECT_EQ(collect(Range(3, 2)).size(), 2u);  // from inside \r\n into the next paragraph
    EXPECT_TRUE(collect(Range(3, 2))[0].first == Range(0, 4));

    const AttributedString endsWithNewline(QStringLiteral("a\n"));
    std::vector<Range> seen;
    endsWithNewline.enumerateParagraphs(endsWithNewline.fullRange(), [&](Range p, Range, bool &) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<Range>{Range(0, 2)}));
    seen.clear();
    endsWithNewline.enumerateParagraphs(Range(2, 0), [&](Range p, Range, bool &) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<Range>{Range(2, 0)}));
    AttributedString().enumerateParagraphs(Range(0, 0), [&](Range, Range, bool &) { ADD_FAILURE(); });
}
