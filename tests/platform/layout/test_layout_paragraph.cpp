// Paragraph styles, control characters, exclusions and attachments.
#include "LayoutTestUtil.h"

#include <gtest/gtest.h>
#include <random>

using namespace layouttest;

namespace {

// x extent of one character in its container.
QRectF box(Flow &s, int i)
{
    return s.lm.boundingRectForGlyphRange(Range(i, 1), s.lm.textContainerForGlyphAtIndex(i));
}

// Ranges of the lines of the text, in order.
std::vector<Range> lines(Flow &s)
{
    std::vector<Range> out;
    int i = 0;
    while (i < s.storage.length()) {
        Range r;
        s.lm.lineFragmentRectForGlyphAtIndex(i, &r);
        if (r.length <= 0)
            break;
        out.push_back(r);
        i = r.end();
    }
    return out;
}

// Last character of a line that is not a space or a separator.
int lastInk(Flow &s, Range r)
{
    int i = r.end() - 1;
    while (i > r.location && (s.storage.string().at(i).isSpace() || AttributedString::isParagraphSeparator(s.storage.string().at(i))))
        --i;
    return i;
}

TEST(LayoutParagraph, AlignmentsPlaceTheLinesInTheirWidth)
{
    struct Case {
        TextAlignment alignment;
        const char *name;
    };
    for (const Case c : {Case{TextAlignment::Natural, "natural"}, Case{TextAlignment::Left, "left"},
                         Case{TextAlignment::Right, "right"}, Case{TextAlignment::Center, "center"},
                         Case{TextAlignment::Justified, "justified"}}) {
        ParagraphStyle ps;
        ps.alignment = c.alignment;
        Flow s(AttributedString(words(40) + QStringLiteral("\n"), withStyle(ps)), 1, QSizeF(200, 1000));
        const auto ls = lines(s);
        ASSERT_GE(ls.size(), 3u) << c.name;
        for (size_t k = 0; k < ls.size(); ++k) {
            const double left = box(s, ls[k].location).left();
            const double right = box(s, lastInk(s, ls[k])).right();
            const bool last = k + 1 == ls.size();
            switch (c.alignment) {
            case TextAlignment::Natural:
            case TextAlignment::Left:
                EXPECT_NEAR(left, 0, 0.5) << c.name << k;
                break;
            case TextAlignment::Right:
                EXPECT_NEAR(right, 200, 0.5) << c.name << k;
                break;
            case TextAlignment::Center:
                EXPECT_NEAR(left, 200 - right, 1.0) << c.name << k;
                break;
            case TextAlignment::Justified:
                EXPECT_NEAR(left, 0, 0.5) << c.name << k;
                if (!last)
                    EXPECT_NEAR(right, 200, 0.5) << "justified line " << k << " fills its width";
                else
                    EXPECT_LT(right, 190) << "the last line is not stretched";
                break;
            }
        }
    }
}

TEST(LayoutParagraph, IndentsSetEachLinesExtent)
{
    ParagraphStyle ps;
    ps.firstLineHeadIndent = 30;
    ps.headIndent = 10;
    ps.tailIndent = -20;
    Flow s(AttributedString(words(40), withStyle(ps)), 1, QSizeF(200, 1000));
    const auto ls = lines(s);
    ASSERT_GE(ls.size(), 3u);
    EXPECT_NEAR(box(s, ls[0].location).left(), 30, 0.5);
    for (size_t k = 1; k < ls.size(); ++k)
        EXPECT_NEAR(box(s, ls[k].location).left(), 10, 0.5);
    for (const Range &r : ls)
        EXPECT_LE(box(s, lastInk(s, r)).right(), 180.5);
    // A positive tail indent is measured from the leading margin.
    ps.tailIndent = 120;
    Flow t(AttributedString(words(40), withStyle(ps)), 1, QSizeF(200, 1000));
    for (const Range &r : lines(t))
        EXPECT_LE(box(t, lastInk(t, r)).right(), 120.5);
}

TEST(LayoutParagraph, SpacingBeforeAndAfterBelongToTheLineFragments)
{
    ParagraphStyle ps;
    ps.paragraphSpacingBefore = 20;
    ps.paragraphSpacing = 10;
    const QString text = QStringLiteral("premier\nsecond\n");
    Flow s(AttributedString(text, withStyle(ps)), 1, QSizeF(200, 1000));
    const QRectF r1 = s.lm.lineFragmentRectForGlyphAtIndex(0);
    const QRectF u1 = s.lm.lineFragmentUsedRectForGlyphAtIndex(0);
    const QRectF r2 = s.lm.lineFragmentRectForGlyphAtIndex(8);
    const QRectF u2 = s.lm.lineFragmentUsedRectForGlyphAtIndex(8);
    EXPECT_NEAR(u1.top() - r1.top(), 20, 0.01);
    EXPECT_NEAR(r1.bottom() - u1.bottom(), 10, 0.01);
    EXPECT_NEAR(r2.top(), r1.bottom(), 0.01);
    // Between the two the larger of the space after and the space before: the second one's
    // space before holds what the first one's space after does not give.
    EXPECT_NEAR(u2.top() - u1.bottom(), 20, 0.01);
    EXPECT_NEAR(u2.top(), r2.top() + 10, 0.01);
    EXPECT_NEAR(s.lm.baselineOffsetForGlyphAtIndex(0), 20 + u1.height() - 0.216 * 12, 0.6);
}

TEST(LayoutParagraph, LineHeightMultipleMinimumAndMaximum)
{
    // The heights of the first and second lines, and their baselines.
    struct Mesure {
        double first, second, firstBase, secondBase;
    };
    auto lineHeight = [](const ParagraphStyle &ps) {
        Flow s(AttributedString(words(30), withStyle(ps)), 1, QSizeF(200, 1000));
        const QRectF a = s.lm.lineFragmentRectForGlyphAtIndex(0);
        Range r;
        s.lm.lineFragmentRectForGlyphAtIndex(0, &r);
        const QRectF b = s.lm.lineFragmentRectForGlyphAtIndex(r.end());
        EXPECT_NEAR(b.top(), a.bottom(), 0.01);
        return Mesure{a.height(), b.height(), s.lm.baselineOffsetForGlyphAtIndex(0), s.lm.baselineOffsetForGlyphAtIndex(r.end())};
    };
    const Mesure single = lineHeight(ParagraphStyle());
    EXPECT_NEAR(single.first, 12 * 1.15, 0.5);  // Liberation Serif: ascent + descent + leading
    EXPECT_NEAR(single.second, single.first, 0.01);
    ParagraphStyle ps;
    ps.lineHeightMultiple = 2;
    const Mesure dbl = lineHeight(ps);
    EXPECT_NEAR(dbl.second, 2 * single.first, 0.01);
    // The extra room is above the text, except on the first line of a container, which stands
    // at its top without it.
    EXPECT_NEAR(dbl.secondBase - single.secondBase, single.first, 0.01);
    EXPECT_NEAR(dbl.first, single.first, 0.01);
    EXPECT_NEAR(dbl.firstBase, single.firstBase, 0.01);
    ps = ParagraphStyle();
    ps.minimumLineHeight = 40;
    EXPECT_NEAR(lineHeight(ps).first, 40, 0.01);
    ps = ParagraphStyle();
    ps.maximumLineHeight = 9;
    EXPECT_NEAR(lineHeight(ps).first, 9, 0.01);
    ps.minimumLineHeight = 5;
    EXPECT_NEAR(lineHeight(ps).first, 9, 0.01);
}

TEST(LayoutParagraph, AContainersFirstLineNeedsNoRoomThereForItsProportionalSpacing)
{
    // Double-spaced lines: the first line of a container stands at its top in its own height,
    // so an exclusion across the container just below that height leaves it there; the next
    // line, which has the spacing's room above it, goes below the exclusion.
    ParagraphStyle ps;
    ps.lineHeightMultiple = 2;
    Flow s(AttributedString(words(40), withStyle(ps)), 1, QSizeF(200, 1000));
    const double single = 13.8;  // Liberation Serif 12
    s.c(0)->setExclusionRects({QRectF(0, single + 1, 200, 50)});
    Range premiere;
    const QRectF r = s.lm.lineFragmentRectForGlyphAtIndex(0, &premiere);
    EXPECT_NEAR(r.top(), 0, 0.01);
    EXPECT_NEAR(r.height(), single, 0.01);
    EXPECT_GE(s.lm.lineFragmentUsedRectForGlyphAtIndex(premiere.end()).top(), single + 51 - 0.01);
}

TEST(LayoutParagraph, LinesCountInWholeTwipsOfTheFacesOwnHeight)
{
    // The pitch of a paragraph's lines, below its first: the face's whole height (ascent,
    // descent and line gap of its design) to the nearest twip, a proportional spacing of it
    // with the fraction of a twip left out, whatever the size, half points included.
    struct Cas {
        const char *famille;
        double taille, multiple, pas;
    };
    const Cas cas[] = {
        {"Caladea", 11, 1, 12.65},     {"Caladea", 11, 1.15, 14.50}, {"Caladea", 11, 1.5, 18.95},
        {"Carlito", 11, 1, 13.45},     {"Carlito", 11, 1.15, 15.45}, {"Carlito", 10.5, 1, 12.80},
        {"Liberation Sans", 10, 1, 11.50}, {"Liberation Sans", 12, 1.15, 15.85}, {"Liberation Serif", 12, 2, 27.60},
    };
    for (const Cas &c : cas) {
        ParagraphStyle ps;
        ps.lineHeightMultiple = c.multiple;
        Attributes a{{Attr::Font, FontDescriptor(QString::fromLatin1(c.famille), c.taille)}};
        a.insert(Attr::ParagraphStyle, ps);
        Flow s(AttributedString(words(60), a), 1, QSizeF(200, 1000));
        const std::vector<Range> l = lines(s);
        ASSERT_GE(l.size(), 4u);
        const double deuxieme = s.lm.locationForGlyphAtIndex(l[1].location).y();
        const double quatrieme = s.lm.locationForGlyphAtIndex(l[3].location).y();
        EXPECT_NEAR((quatrieme - deuxieme) / 2, c.pas, 0.005) << c.famille << " " << c.taille << " × " << c.multiple;
    }
}

TEST(LayoutParagraph, TabStopsLeftCentreRightAndDefaultInterval)
{
    ParagraphStyle ps;
    ps.tabStops = {TextTab(TextAlignment::Right, 150), TextTab(TextAlignment::Left, 40), TextTab(TextAlignment::Center, 100)};
    ps.defaultTabInterval = 25;
    const QString text = QStringLiteral("a\tgauche\tmi\tdroite\tplus");
    Flow s(AttributedString(text, withStyle(ps)), 1, QSizeF(400, 100));
    const int g = text.indexOf(QStringLiteral("gauche"));
    const int m = text.indexOf(QStringLiteral("mi"));
    const int d = text.indexOf(QStringLiteral("droite"));
    const int p = text.indexOf(QStringLiteral("plus"));
    EXPECT_NEAR(box(s, g).left(), 40, 0.5);
    const double mid = (box(s, m).left() + box(s, m + 1).right()) / 2;
    EXPECT_NEAR(mid, 100, 0.5);
    EXPECT_NEAR(box(s, d + 5).right(), 150, 0.5);
    // After the last stop: the default interval, on the margin's grid (175 is the next).
    EXPECT_NEAR(box(s, p).left(), 175, 0.5);

    // Stops are measured from the margin, not from a first-line indent.
    ParagraphStyle indented;
    indented.firstLineHeadIndent = 20;
    indented.tabStops = {TextTab(TextAlignment::Left, 60)};
    Flow t(AttributedString(QStringLiteral("x\ty"), withStyle(indented)), 1, QSizeF(400, 100));
    EXPECT_NEAR(box(t, 0).left(), 20, 0.5);
    EXPECT_NEAR(box(t, 2).left(), 60, 0.5);
}

TEST(LayoutParagraph, DecimalStopsAlignOnTheSeparator)
{
    // A stop with column terminators is a decimal stop: the last terminator of the number after
    // the tab goes at the stop; a number without one ends there.
    ParagraphStyle ps;
    ps.tabStops = {TextTab(TextAlignment::Right, 200, QVariantMap{{QStringLiteral("columnTerminators"), QStringLiteral(",.")}})};
    struct Case {
        QString text;
        QChar at;        // the character whose left edge is at the stop
        bool endsThere;  // or, when there is none, the number's last character ends there
    };
    const std::vector<Case> cases{
        {QStringLiteral("Total\t12,50"), QLatin1Char(','), false},
        {QStringLiteral("Total\t1234,5"), QLatin1Char(','), false},
        {QStringLiteral("Total\t3.25"), QLatin1Char('.'), false},
        {QStringLiteral("Total\t1.234,5"), QLatin1Char(','), false},
        {QStringLiteral("Total\t1,234.5"), QLatin1Char('.'), false},
        {QStringLiteral("Total\t7"), QLatin1Char('7'), true},
    };
    for (const Case &c : cases) {
        Flow s(AttributedString(c.text, withStyle(ps)), 1, QSizeF(400, 100));
        const int i = int(c.text.lastIndexOf(c.at));
        if (c.endsThere)
            EXPECT_NEAR(box(s, i).right(), 200, 0.5) << c.text.toStdString();
        else
            EXPECT_NEAR(box(s, i).left(), 200, 0.5) << c.text.toStdString();
        EXPECT_LT(box(s, 6).left(), 200) << c.text.toStdString();
    }
}

TEST(LayoutParagraph, RightAndCentredStopsBeyondTheRightEdgeActAtItOnTheSameLine)
{
    struct Case {
        const char *name;
        TextAlignment alignment;
        double location;
        double tailIndent;
        double edge;  // right edge of the text
    };
    const std::vector<Case> cases{
        {"right stop beyond", TextAlignment::Right, 400, 0, 300},
        {"centred stop beyond", TextAlignment::Center, 450, 0, 300},
        {"right stop beyond a tail indent", TextAlignment::Right, 290, -40, 260},
        {"right stop inside (unchanged)", TextAlignment::Right, 220, 0, 220},
    };
    const QString text = QStringLiteral("Chapitre un\t12");
    for (const Case &c : cases) {
        ParagraphStyle ps;
        ps.tabStops = {TextTab(c.alignment, c.location)};
        ps.tailIndent = c.tailIndent;
        Flow s(AttributedString(text, withStyle(ps)), 1, QSizeF(300, 100));
        EXPECT_EQ(lines(s).size(), 1u) << c.name;
        EXPECT_NEAR(box(s, text.size() - 1).right(), c.edge, 0.5) << c.name;
        EXPECT_NEAR(box(s, 0).left(), 0, 0.5) << c.name;
    }
    // A stop at the edge itself (a table of contents' page number at the right margin) or a
    // hair beyond it holds its text on the line whatever the width: Qt rounds positions.
    int wrapped = 0;
    for (double w = 300; w < 340; w += 0.37) {
        for (const double beyond : {0.0, 0.02}) {
            ParagraphStyle ps;
            ps.tabStops = {TextTab(TextAlignment::Right, w + beyond)};
            const QString toc = QStringLiteral("Introduction générale\t12");
            Flow s(AttributedString(toc, withStyle(ps, 11)), 1, QSizeF(w, 100));
            if (lines(s).size() != 1u) {
                ++wrapped;
                ADD_FAILURE() << "width " << w << ", stop " << w + beyond;
            } else {
                EXPECT_NEAR(box(s, toc.size() - 1).right(), w, 0.5);
            }
        }
    }
    EXPECT_EQ(wrapped, 0);

    // A centred stop inside the edge still centres.
    ParagraphStyle inside;
    inside.tabStops = {TextTab(TextAlignment::Center, 150)};
    Flow s(AttributedString(QStringLiteral("a\tmilieu"), withStyle(inside)), 1, QSizeF(300, 100));
    EXPECT_NEAR((box(s, 2).left() + box(s, 7).right()) / 2, 150, 0.5);
}

struct BreakDelegate : LayoutManagerDelegate {
    bool breaks = true;
    std::vector<int> asked;
    ControlCharacterAction layoutManagerShouldUseAction(LayoutManager *lm, ControlCharacterAction proposed, int i) override
    {
        asked.push_back(i);
        const QChar c = lm->textStorage()->string().at(i);
        if (breaks && (c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x1D)))
            return ControlCharacterAction::ContainerBreak;
        return proposed;
    }
};

TEST(LayoutParagraph, ControlCharactersEndTheirContainerOnlyWhenTheDelegateSaysSo)
{
    for (const QChar c : {QChar(0x0B), QChar(0x0C), QChar(0x1D)}) {
        const QString text = QStringLiteral("avant") + c + QStringLiteral("après\nsuite");
        for (const bool breaks : {true, false}) {
            TextStorage storage{AttributedString(text, bodyAttributes())};
            LayoutManager lm;
            BreakDelegate del;
            del.breaks = breaks;
            lm.setDelegate(&del);
            storage.addLayoutManager(&lm);
            for (int i = 0; i < 3; ++i)
                lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(300, 200)));
            const int after = text.indexOf(QStringLiteral("après"));
            EXPECT_EQ(lm.containerIndexForCharacter(5), 0) << int(c.unicode());
            EXPECT_EQ(lm.containerIndexForCharacter(after), breaks ? 1 : 0) << int(c.unicode()) << breaks;
            EXPECT_FALSE(del.asked.empty());
            if (breaks) {
                EXPECT_EQ(lm.glyphRangeForTextContainer(lm.textContainer(0)), Range(0, 6));
                EXPECT_NEAR(lm.lineFragmentRectForGlyphAtIndex(after).top(), 0, 0.01);
                // The character itself takes no visible room and the line after starts at the margin.
                EXPECT_NEAR(lm.locationForGlyphAtIndex(after).x(), 5, 0.5);
            } else {
                // Without a break the character is an invisible, zero-width glyph.
                EXPECT_NEAR(lm.locationForGlyphAtIndex(6).x(), lm.locationForGlyphAtIndex(5).x(), 0.5);
            }
        }
    }
}

TEST(LayoutParagraph, LinesAvoidAnExclusionRectangle)
{
    const QString text = words(120);
    Flow s(AttributedString(text, bodyAttributes()), 1, QSizeF(300, 2000));
    const QRectF hole(100, 20, 90, 80);
    s.c(0)->setExclusionRects({hole});
    bool leftOfHole = false, rightOfHole = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' '))
            continue;
        const QRectF b = box(s, i);
        EXPECT_FALSE(b.adjusted(0.3, 0.3, -0.3, -0.3).intersects(hole)) << "character " << i << " at " << b.x() << "," << b.y();
        if (b.center().y() > hole.top() && b.center().y() < hole.bottom()) {
            leftOfHole |= b.right() <= hole.left();
            rightOfHole |= b.left() >= hole.right();
        }
    }
    EXPECT_TRUE(leftOfHole);
    EXPECT_TRUE(rightOfHole);
    // Removing it brings the text back.
    const int before = s.lm.glyphRangeForTextContainer(s.c(0)).length;
    s.c(0)->setExclusionRects({});
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(0)).length, before);
    EXPECT_LT(s.lm.usedRectForTextContainer(s.c(0)).height(),
              s.lm.lineFragmentRectForGlyphAtIndex(text.size() - 1).bottom() + 1);
}

TEST(LayoutParagraph, BesideAnExclusionLinesEndBetweenWords)
{
    // Words of up to about 60 pt beside free pieces narrower than some of them: a word that
    // does not fit its piece goes on to the next piece or below, never cut across the hole.
    struct Case {
        const char *name;
        QRectF hole;
    };
    const QString text = words(160);
    for (const Case &c : {Case{"narrow pieces on both sides", QRectF(40, 20, 200, 120)},
                          Case{"hole in the middle", QRectF(100, 20, 90, 80)},
                          Case{"narrow piece on the right", QRectF(0, 20, 255, 120)},
                          Case{"narrow piece on the left", QRectF(30, 20, 270, 120)}}) {
        SCOPED_TRACE(c.name);
        Flow s(AttributedString(text, bodyAttributes()), 1, QSizeF(300, 2000));
        s.c(0)->setExclusionRects({c.hole});
        const auto ls = lines(s);
        ASSERT_FALSE(ls.empty());
        EXPECT_EQ(ls.back().end(), text.size()) << "the whole text is laid out";
        for (const Range &r : ls) {
            if (r.end() >= text.size())
                continue;
            EXPECT_EQ(text.at(r.end() - 1), QLatin1Char(' '))
                << "line " << r.location << " ends inside a word: \"" << text.mid(r.location, r.length).toStdString() << "\"";
        }
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) != QLatin1Char(' '))
                ASSERT_FALSE(box(s, i).adjusted(0.3, 0.3, -0.3, -0.3).intersects(c.hole)) << i;
    }

    // A word longer than the whole line is still cut, beside the hole as elsewhere.
    const QString longWord = QString(90, QLatin1Char('m')) + QStringLiteral(" fin");
    Flow t(AttributedString(longWord, bodyAttributes()), 1, QSizeF(300, 2000));
    const QRectF hole(100, 0, 90, 80);
    t.c(0)->setExclusionRects({hole});
    const auto ls = lines(t);
    ASSERT_GE(ls.size(), 3u);
    EXPECT_EQ(ls.back().end(), longWord.size());
    EXPECT_LT(t.lm.lineFragmentRectForGlyphAtIndex(0).top(), hole.bottom()) << "cut where it stands, not moved below";
    for (int i = 0; i < longWord.size(); ++i)
        if (longWord.at(i) != QLatin1Char(' '))
            ASSERT_FALSE(box(t, i).adjusted(0.3, 0.3, -0.3, -0.3).intersects(hole)) << i;
}

TEST(LayoutParagraph, AFullyBlockedContainerReceivesNoText)
{
    Flow s(AttributedString(words(50), bodyAttributes()), 3, QSizeF(200, 100));
    s.c(0)->setExclusionRects({QRectF(QPointF(0, 0), s.c(0)->size())});
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(0)).length, 0);
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(1)).location, 0);
    EXPECT_EQ(s.lm.containerIndexForCharacter(0), 1);
    // A block on the second one after text flowed: its text moves on to the third.
    s.c(0)->setExclusionRects({});
    const Range r1 = s.lm.glyphRangeForTextContainer(s.c(1));
    ASSERT_GT(r1.length, 0);
    s.c(1)->setExclusionRects({QRectF(0, 0, 200, 100)});
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(1)).length, 0);
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(2)).location, r1.location);
}

TEST(LayoutParagraph, InlineAttachmentsAreBoxesOfTheirSize)
{
    auto att = TextAttachment::create(QByteArray(), QString(), QSizeF(80, 40));
    MutableAttributedString text(QStringLiteral("a"), bodyAttributes());
    text.append(AttributedString(QString(QChar(0xFFFC)), bodyAttributes().with(Attr::Attachment, att)));
    text.append(AttributedString(QStringLiteral("b suite"), bodyAttributes()));
    Flow s(text, 1, QSizeF(300, 300));
    const QRectF a = box(s, 0), img = box(s, 1), b = box(s, 2);
    EXPECT_NEAR(img.width(), 80, 0.5);
    EXPECT_NEAR(b.left(), a.right() + 80, 0.5);
    const QRectF used = s.lm.lineFragmentUsedRectForGlyphAtIndex(1);
    EXPECT_GE(used.height(), 40);
    // The attachment stands on the baseline.
    EXPECT_GE(s.lm.baselineOffsetForGlyphAtIndex(1), 40);
}

TEST(LayoutParagraph, LineSeparatorBreaksTheLineInsideTheParagraph)
{
    ParagraphStyle ps;
    ps.paragraphSpacingBefore = 10;
    Flow s(AttributedString(QStringLiteral("un\u2028deux"), withStyle(ps)), 1, QSizeF(300, 300));
    Range r;
    s.lm.lineFragmentRectForGlyphAtIndex(0, &r);
    EXPECT_EQ(r, Range(0, 3));
    // Same paragraph: no spacing before the second line.
    const QRectF l2 = s.lm.lineFragmentRectForGlyphAtIndex(3);
    EXPECT_NEAR(s.lm.lineFragmentUsedRectForGlyphAtIndex(3).top(), l2.top(), 0.01);
    EXPECT_NEAR(box(s, 3).left(), 0, 0.5);
}

struct HeightHook : LayoutManagerDelegate {
    int calls = 0;
    bool layoutManagerShouldSetLineFragmentRect(LayoutManager *, QRectF &r, QRectF &, double &b, TextContainer *c, Range g) override
    {
        ++calls;
        EXPECT_NE(c, nullptr);
        EXPECT_GT(g.length, 0);
        r.setHeight(r.height() + 10);
        b += 5;
        return true;
    }
};

TEST(LayoutParagraph, TheDelegateHasTheLastWordOnLineFragments)
{
    TextStorage storage{AttributedString(QStringLiteral("un\ndeux\n"), bodyAttributes())};
    LayoutManager lm;
    HeightHook hook;
    lm.setDelegate(&hook);
    storage.addLayoutManager(&lm);
    lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(300, 300)));
    const QRectF a = lm.lineFragmentRectForGlyphAtIndex(0);
    const QRectF b = lm.lineFragmentRectForGlyphAtIndex(3);
    EXPECT_NEAR(b.top(), a.bottom(), 0.01);
    EXPECT_NEAR(a.height(), 12 * 1.15 + 10, 0.5);
    EXPECT_EQ(hook.calls, 2);
}

}  // namespace

namespace {

TEST(LayoutParagraph, RightToLeftTextIsAlignedToTheRightByDefault)
{
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    Flow s(AttributedString(hebrew, bodyAttributes()), 1, QSizeF(300, 100));
    const QRectF used = s.lm.lineFragmentUsedRectForGlyphAtIndex(0);
    EXPECT_NEAR(used.right(), 300, 0.5);
    EXPECT_GT(used.left() + 1, 0);
    // Its first character (read from the right) is at the right end.
    EXPECT_GT(s.lm.boundingRectForGlyphRange(Range(0, 1), s.c(0)).left(), 200);
}

}  // namespace

namespace {

TEST(LayoutParagraph, RaisedAndLoweredTextMakesRoomInItsLine)
{
    auto height = [](double offset) {
        MutableAttributedString t(QStringLiteral("base "), bodyAttributes());
        t.append(QStringLiteral("exposant"), bodyAttributes(8).with(Attr::BaselineOffset, offset));
        Flow s(t, 1, QSizeF(300, 100));
        return std::make_pair(s.lm.lineFragmentRectForGlyphAtIndex(0).height(), s.lm.baselineOffsetForGlyphAtIndex(0));
    };
    const auto [plain, plainBase] = height(0);
    const auto [up, upBase] = height(10);
    const auto [down, downBase] = height(-8);
    // 8 pt text raised by 10 reaches 8 × 0.891 + 10 above the baseline, over 12 × 0.891.
    EXPECT_NEAR(up - plain, 8 * 0.891 + 10 - 12 * 0.891, 0.5);
    EXPECT_GT(upBase, plainBase + 3);  // the baseline moves down to make room above
    EXPECT_GT(down, plain + 3);
    EXPECT_NEAR(downBase, plainBase, 0.01);
}

}  // namespace

namespace {

TEST(LayoutParagraph, KernAddsRoomAfterEachCharacter)
{
    auto width = [](double kern) {
        Flow s(AttributedString(QStringLiteral("espacé"), bodyAttributes().with(Attr::Kern, kern)), 1, QSizeF(400, 100));
        return s.lm.boundingRectForGlyphRange(Range(0, 6), s.c(0)).width();
    };
    const double plain = width(0);
    EXPECT_NEAR(width(3) - plain, 6 * 3, 0.5);
    EXPECT_NEAR(plain - width(-0.5), 6 * 0.5, 0.5);
}

}  // namespace

namespace {

TEST(LayoutParagraph, ALineTallerThanAnyContainerDoesNotSwallowTheRestOfTheText)
{
    auto att = TextAttachment::create(QByteArray(), QString(), QSizeF(100, 500));
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    text.append(AttributedString(QString(QChar(0xFFFC)) + QStringLiteral("\n"), bodyAttributes().with(Attr::Attachment, att)));
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 3, QSizeF(300, 300));
    EXPECT_EQ(s.lm.containerIndexForCharacter(0), 0);
    EXPECT_EQ(s.lm.containerIndexForCharacter(6), 1) << "the tall line starts a container of its own";
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(6).top(), 0, 0.01);
    EXPECT_EQ(s.lm.containerIndexForCharacter(8), 2) << "the text after it goes on";
    // Small containers (column balancing tries them) never take a line too tall for them.
    Flow t(AttributedString(QStringLiteral("un\ndeux\n"), bodyAttributes()), 3, QSizeF(300, 5));
    EXPECT_EQ(t.lm.textContainerForGlyphAtIndex(0), nullptr);
}

}  // namespace

TEST(LayoutParagraph, TabStopsOfLaterLinesAreMeasuredFromTheMarginToo)
{
    // A hanging indent: the first line starts at 0, the others at 30; a stop at 80.
    ParagraphStyle ps;
    ps.headIndent = 30;
    ps.tabStops = {TextTab(TextAlignment::Left, 80)};
    const QString text = QStringLiteral("a\tb") + QChar(0x2028) + QStringLiteral("c\td");
    Flow s(AttributedString(text, withStyle(ps)), 1, QSizeF(400, 100));
    EXPECT_NEAR(box(s, 2).left(), 80, 0.5);
    EXPECT_NEAR(box(s, 4).left(), 30, 0.5);
    EXPECT_NEAR(box(s, 6).left(), 80, 0.5);

    // Beside an exclusion, a line starting right of it keeps the margin's stops.
    ParagraphStyle plain;
    plain.tabStops = {TextTab(TextAlignment::Left, 150)};
    const QString t2 = QStringLiteral("x\ty") + QChar(0x2028) + QStringLiteral("u\tv");
    Flow e(AttributedString(t2, withStyle(plain)), 1, QSizeF(400, 100));
    const double lineH = e.lm.lineFragmentRectForGlyphAtIndex(0).height();
    e.c(0)->setExclusionRects({QRectF(0, lineH + 1, 60, 40)});
    EXPECT_NEAR(box(e, 2).left(), 150, 0.5);
    EXPECT_GE(box(e, 4).left(), 60 - 0.01);
    EXPECT_NEAR(box(e, 6).left(), 150, 0.5);

    // A right or centred stop aligns its own line's text only, not what follows a forced break.
    ParagraphStyle rc;
    rc.tabStops = {TextTab(TextAlignment::Center, 100), TextTab(TextAlignment::Right, 250)};
    const QString t3 = QStringLiteral("a\tmilieu\tdroite") + QChar(0x2028) + QStringLiteral("suite\tfin\tbout\nseconde");
    Flow r(AttributedString(t3, withStyle(rc)), 1, QSizeF(400, 200));
    const int mi = t3.indexOf(QStringLiteral("milieu")), dr = t3.indexOf(QStringLiteral("droite"));
    const int fin = t3.indexOf(QStringLiteral("fin")), bout = t3.indexOf(QStringLiteral("bout"));
    EXPECT_NEAR((box(r, mi).left() + box(r, mi + 5).right()) / 2, 100, 0.5);
    EXPECT_NEAR(box(r, dr + 5).right(), 250, 0.5);
    EXPECT_NEAR(box(r, bout + 3).right(), 250, 0.5);
    EXPECT_GT(box(r, fin).top(), box(r, dr).top());
    // Queries and edits keep working across the pieces of such a paragraph.
    EXPECT_EQ(r.lm.glyphIndexForPoint(box(r, fin + 1).center(), r.c(0)), fin + 1);
    r.storage.replaceCharacters(Range(fin, 0), QStringLiteral("x"));
    EXPECT_NEAR(box(r, bout + 1 + 3).right(), 250, 0.5);
    EXPECT_NEAR(box(r, dr + 5).right(), 250, 0.5);
    r.storage.replaceCharacters(Range(0, 1), QStringLiteral("aaaa"));
    EXPECT_NEAR(box(r, dr + 3 + 5).right(), 250, 0.5);
    EXPECT_NEAR(box(r, bout + 4 + 3).right(), 250, 0.5);

    // Thousands of such lines in one paragraph, with kerning (a format per character).
    QString many;
    for (int i = 0; i < 4000; ++i)
        many += QStringLiteral("n\u00B0%1\tx").arg(i) + QChar(0x2028);
    many += QStringLiteral("fin");
    Attributes kerned = withStyle(rc);
    kerned.insert(Attr::Kern, 0.5);
    Flow m(AttributedString(many, kerned), 1, QSizeF(400, TextContainer::Unlimited));
    const int lastX = many.lastIndexOf(QLatin1Char('x'));
    EXPECT_NE(m.lm.textContainerForGlyphAtIndex(many.size() - 1), nullptr);
    EXPECT_NEAR((box(m, lastX).left() + box(m, lastX).right()) / 2, 100, 1.0);
}

TEST(LayoutParagraph, EditsAroundTabsAndForcedBreaksKeepEveryPositionRight)
{
    std::mt19937 rng(qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") ? qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") : 11);
    ParagraphStyle ps;
    ps.headIndent = 24;
    ps.tabStops = {TextTab(TextAlignment::Left, 60), TextTab(TextAlignment::Center, 140), TextTab(TextAlignment::Right, 230)};
    const Attributes attrs = withStyle(ps);
    QString base;
    for (int p = 0; p < 8; ++p)
        base += QStringLiteral("a\tb%1\tc").arg(p) + QChar(0x2028) + words(6 + p * 3) + QStringLiteral("\td\n");
    Flow s(AttributedString(base, attrs), 12, QSizeF(240, 110));
    s.c(2)->setExclusionRects({QRectF(0, 30, 50, 40)});
    const QStringList inserts{QStringLiteral("\t"), QString(QChar(0x2028)), QStringLiteral("mot "), QStringLiteral("\n"),
                              QStringLiteral("x\ty") + QChar(0x2028) + QStringLiteral("z")};
    for (int round = 0; round < 60; ++round) {
        const int len = s.storage.length();
        const int at = std::uniform_int_distribution<int>(0, len)(rng);
        if (round % 3 == 2 && len > 0)
            s.storage.deleteCharacters(Range(at, std::min(len - at, std::uniform_int_distribution<int>(0, 12)(rng))));
        else
            s.storage.replaceCharacters(Range(at, 0), AttributedString(inserts[round % inserts.size()], attrs));
        if (s.storage.length() > 0)
            s.lm.textContainerForGlyphAtIndex(0);  // lazy layout stops early first
        layouttest::Reference fraiche(s);
        LayoutManager &ref = fraiche.lm;
        for (int i = 0; i < s.storage.length(); ++i) {
            ASSERT_EQ(s.lm.containerIndexForCharacter(i), ref.containerIndexForCharacter(i)) << round << " " << i;
            const QPointF a = s.lm.locationForGlyphAtIndex(i), b = ref.locationForGlyphAtIndex(i);
            ASSERT_NEAR(a.x(), b.x(), 0.01) << "round " << round << " char " << i;
            ASSERT_NEAR(a.y(), b.y(), 0.01) << "round " << round << " char " << i;
        }
    }
}
