// Incremental layout on longer texts: new and removed paragraphs re-break only themselves, the
// paragraphs after them move, and the result always equals a fresh layout; shaped text let go
// is shaped again with the same line breaks.
#include "LayoutTestUtil.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <random>

using namespace layouttest;

namespace {

// A line-height rule that does not depend on where the line is (as the page layout's).
struct TallerLines : LayoutManagerDelegate {
    bool layoutManagerShouldSetLineFragmentRect(LayoutManager *, QRectF &r, QRectF &u, double &b, TextContainer *,
                                                Range) override
    {
        r.setHeight(r.height() + 2);
        u.setHeight(u.height() + 2);
        b += 1;
        return true;
    }
};

// Paragraphs of varied length, some with a larger font run, a forced line break or a tab.
AttributedString longText(int paragraphs)
{
    MutableAttributedString t;
    ParagraphStyle spaced;
    spaced.paragraphSpacing = 4;
    spaced.alignment = TextAlignment::Justified;
    for (int p = 0; p < paragraphs; ++p) {
        const Attributes a = withStyle(spaced);
        QString s = words(5 + (p * 37) % 70);
        if (p % 7 == 3)
            s.insert(s.indexOf(QLatin1Char(' ')) + 1, QChar(0x2028));
        if (p % 11 == 5)
            s.insert(0, QLatin1Char('\t'));
        t.append(s.left(s.size() / 2), a);
        t.append(s.mid(s.size() / 2, 6), a.with(Attr::Font, bodyFont(p % 3 ? 12 : 15)));
        t.append(s.mid(s.size() / 2 + 6) + QStringLiteral("\n"), a);
    }
    return t.copy();
}

struct Pages {
    TextStorage storage;
    LayoutManager lm;
    std::vector<QSizeF> sizes;
    std::vector<QList<QRectF>> holes;
    Pages(const AttributedString &text, int containers, QSizeF size, LayoutManagerDelegate *delegate = nullptr)
        : storage(text), sizes(containers, size), holes(containers)
    {
        lm.setDelegate(delegate);
        storage.addLayoutManager(&lm);
        for (int i = 0; i < containers; ++i) {
            auto c = std::make_shared<TextContainer>(size);
            c->setLineFragmentPadding(0);
            lm.addTextContainer(c);
        }
    }
};

// The incremental layout answers every query as a fresh layout of the same text does.
void expectSameAsFresh(Pages &s, LayoutManagerDelegate *delegate, const std::string &where)
{
    TextStorage fresh(s.storage.copy());
    LayoutManager ref;
    ref.setDelegate(delegate);
    fresh.addLayoutManager(&ref);
    for (int i = 0; i < s.lm.containerCount(); ++i) {
        auto c = std::make_shared<TextContainer>(s.sizes[i]);
        c->setLineFragmentPadding(0);
        c->setExclusionRects(s.holes[i]);
        ref.addTextContainer(c);
    }
    for (int i = 0; i < s.lm.containerCount(); ++i)
        ASSERT_EQ(s.lm.glyphRangeForTextContainer(s.lm.textContainer(i)), ref.glyphRangeForTextContainer(ref.textContainer(i)))
            << where << " container " << i;
    for (int i = 0; i < s.storage.length(); i += 3) {
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), ref.lineFragmentRectForGlyphAtIndex(i)) << where << " char " << i;
        ASSERT_EQ(s.lm.lineFragmentUsedRectForGlyphAtIndex(i), ref.lineFragmentUsedRectForGlyphAtIndex(i)) << where << " char " << i;
        ASSERT_EQ(s.lm.baselineOffsetForGlyphAtIndex(i), ref.baselineOffsetForGlyphAtIndex(i)) << where << " char " << i;
    }
    for (int i = 0; i < s.storage.length(); i += 41) {
        TextContainer *a = nullptr, *b = nullptr;
        ASSERT_EQ(s.lm.insertionPointRect(i, &a), ref.insertionPointRect(i, &b)) << where << " caret " << i;
        ASSERT_EQ(s.lm.indexOfTextContainer(a), ref.indexOfTextContainer(b)) << where << " caret " << i;
    }
    ASSERT_EQ(s.lm.extraLineFragmentRect(), ref.extraLineFragmentRect()) << where;
    ASSERT_EQ(s.lm.layoutIsComplete(), ref.layoutIsComplete()) << where;
}

// The start of the paragraph holding index.
int paragraphStartAt(const QString &text, int index)
{
    int i = std::clamp(index, 0, int(text.size()));
    while (i > 0 && text.at(i - 1) != QLatin1Char('\n'))
        --i;
    return i;
}

TEST(LayoutIncremental, ANewOrRemovedParagraphReBreaksOnlyItselfAndMovesTheOthers)
{
    // A width that QTextLine rounds (to 1/64 pt): the lines after the edit still keep their breaks.
    Pages s(longText(300), 60, QSizeF(300.3, 420.7));
    s.lm.ensureLayoutUntilEnd();
    ASSERT_TRUE(s.lm.layoutIsComplete());
    const int lastPage = s.lm.containerIndexForCharacter(s.storage.length() - 1);
    ASSERT_GT(lastPage, 20);

    // A line feed typed in the middle of the second paragraph: that paragraph becomes two.
    const QString text = s.storage.string();
    const int second = text.indexOf(QLatin1Char('\n')) + 1;
    const int at = text.indexOf(QLatin1Char(' '), second + 20) + 1;
    ASSERT_GT(at, second);
    s.lm.resetStatistics();
    s.storage.replaceCharacters(Range(at, 0), QStringLiteral("\n"));
    s.lm.ensureLayoutUntilEnd();
    LayoutManager::Statistics st = s.lm.statistics();
    EXPECT_EQ(st.paragraphsShaped, 2);
    EXPECT_EQ(st.paragraphsBroken, 2);
    EXPECT_LE(st.linesBroken, 8);  // the two halves of a paragraph of a few lines
    EXPECT_GT(st.paragraphsMoved, 10);
    EXPECT_LT(st.linesPlaced, st.linesMoved);
    ASSERT_NO_FATAL_FAILURE(expectSameAsFresh(s, nullptr, "inserted"));

    // The same line feed removed: the two halves are one paragraph again.
    s.lm.resetStatistics();
    s.storage.deleteCharacters(Range(at, 1));
    s.lm.ensureLayoutUntilEnd();
    st = s.lm.statistics();
    EXPECT_EQ(st.paragraphsShaped, 1);
    EXPECT_EQ(st.paragraphsBroken, 1);
    EXPECT_LE(st.linesBroken, 8);
    EXPECT_GT(st.paragraphsMoved, 10);
    ASSERT_NO_FATAL_FAILURE(expectSameAsFresh(s, nullptr, "removed"));

    // A whole paragraph removed early on.
    const QString now = s.storage.string();
    const int third = now.indexOf(QLatin1Char('\n'), second) + 1;
    s.lm.resetStatistics();
    s.storage.deleteCharacters(Range::fromBounds(second, third));
    s.lm.ensureLayoutUntilEnd();
    st = s.lm.statistics();
    EXPECT_LE(st.paragraphsBroken, 1);
    EXPECT_GT(st.paragraphsMoved, 10);
    ASSERT_NO_FATAL_FAILURE(expectSameAsFresh(s, nullptr, "paragraph removed"));
}

TEST(LayoutIncremental, WholeParagraphsRemovedThenTextPutThereBeforeTheNextLayout)
{
    // One step that takes whole paragraphs out and puts text in their place (an undo replays
    // a replacement as its removal and its insertion), with no layout between the two: the
    // text put in starts where the removed paragraphs did, not where the one after them was.
    struct Case {
        const char *name;
        int paragraph;  // the first paragraph removed
        int removed;    // how many
        int inserted;   // paragraphs put in from the pool (0: a few words, -1: nothing)
    };
    for (const Case &c : {Case{"at the start, as many put back", 0, 3, 3}, Case{"at the start, fewer", 0, 4, 1},
                          Case{"at the start, words", 0, 2, 0}, Case{"on a later page", 25, 3, 3},
                          Case{"on a later page, more", 25, 1, 4}, Case{"at the start, nothing put back", 0, 2, -1},
                          Case{"on a later page, nothing put back", 25, 3, -1}}) {
        SCOPED_TRACE(c.name);
        Pages s(longText(60), 30, QSizeF(240.5, 300.2));
        s.lm.ensureLayoutUntilEnd();
        const QString text = s.storage.string();
        int start = 0;
        for (int k = 0; k < c.paragraph; ++k)
            start = text.indexOf(QLatin1Char('\n'), start) + 1;
        int end = start;
        for (int k = 0; k < c.removed; ++k)
            end = text.indexOf(QLatin1Char('\n'), end) + 1;
        ASSERT_NE(std::pair(s.lm.containerIndexForCharacter(end), s.lm.lineFragmentRectForGlyphAtIndex(end).top()),
                  std::pair(s.lm.containerIndexForCharacter(start), s.lm.lineFragmentRectForGlyphAtIndex(start).top()));
        s.storage.deleteCharacters(Range::fromBounds(start, end));
        const AttributedString pool = longText(8);
        int to = 0;
        for (int k = 0; k < c.inserted; ++k)
            to = pool.string().indexOf(QLatin1Char('\n'), to) + 1;
        if (c.inserted > 0)
            s.storage.replaceCharacters(Range(start, 0), pool.attributedSubstring(Range(0, to)));
        else if (c.inserted == 0)
            s.storage.replaceCharacters(Range(start, 0), AttributedString(QStringLiteral("mot de plus "), bodyAttributes()));
        ASSERT_NO_FATAL_FAILURE(expectSameAsFresh(s, nullptr, c.name));
    }
}

TEST(LayoutIncremental, ParagraphInsertionsAndRemovalsKeepEveryQueryRight)
{
    for (const bool withDelegate : {false, true}) {
        SCOPED_TRACE(withDelegate ? "with a line-height rule" : "plain");
        std::mt19937 rng(qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") ? qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") : 11);
        TallerLines rule;
        LayoutManagerDelegate *delegate = withDelegate ? &rule : nullptr;
        Pages s(longText(40), 24, QSizeF(240.5, 300.2), delegate);
        s.lm.ensureLayoutUntilEnd();
        const AttributedString pool = longText(12);
        for (int round = 0; round < 70; ++round) {
            const QString text = s.storage.string();
            const int len = s.storage.length();
            const int at = std::uniform_int_distribution<int>(0, len)(rng);
            const int start = paragraphStartAt(text, at);
            int end = text.indexOf(QLatin1Char('\n'), start);
            end = end < 0 ? len : end + 1;
            switch (round % 7) {
            case 0: {  // whole paragraphs inserted before a paragraph
                const int from = paragraphStartAt(pool.string(), std::uniform_int_distribution<int>(0, pool.length() - 1)(rng));
                int to = pool.string().indexOf(QLatin1Char('\n'), from) + 1;
                if (round % 2)
                    to = pool.string().indexOf(QLatin1Char('\n'), to) + 1;  // two of them
                s.storage.replaceCharacters(Range(start, 0), pool.attributedSubstring(Range::fromBounds(from, to)));
                break;
            }
            case 1:  // a paragraph removed
                s.storage.deleteCharacters(Range::fromBounds(start, end));
                break;
            case 2:  // a paragraph split
                s.storage.replaceCharacters(Range(at, 0), QStringLiteral("\n"));
                break;
            case 3:  // two paragraphs joined
                if (end > start && end < len)
                    s.storage.deleteCharacters(Range(end - 1, 1));
                break;
            case 4:  // an empty paragraph
                s.storage.replaceCharacters(Range(start, 0), AttributedString(QStringLiteral("\n"), bodyAttributes(round % 2 ? 20 : 12)));
                break;
            case 5: {  // a container changes: size or exclusion
                const int c = std::uniform_int_distribution<int>(0, s.lm.containerCount() - 1)(rng);
                if (round % 2) {
                    s.sizes[c] = QSizeF(200.5 + (round % 3) * 20, 260.2 + (round % 4) * 30);
                    s.lm.textContainer(c)->setSize(s.sizes[c]);
                } else {
                    s.holes[c] = round % 4 ? QList<QRectF>{QRectF(40, 60, 80, 50)} : QList<QRectF>{};
                    s.lm.textContainer(c)->setExclusionRects(s.holes[c]);
                }
                break;
            }
            default:  // a few words typed
                s.storage.replaceCharacters(Range(at, 0), QStringLiteral(" mot de plus "));
                break;
            }
            if (s.storage.length() < 2000)
                s.storage.replaceCharacters(Range(s.storage.length(), 0), pool);
            // Query something early first (lazy layout stops there), then compare everything.
            if (s.storage.length() > 0)
                s.lm.textContainerForGlyphAtIndex(0);
            ASSERT_NO_FATAL_FAILURE(expectSameAsFresh(s, delegate, "round " + std::to_string(round)));
        }
        EXPECT_GT(s.lm.statistics().paragraphsMoved, 0);
    }
}

TEST(LayoutIncremental, AChangedSpaceAfterPartsTwoParagraphsByTheLargerOfTheTwoAsAFreshLayoutDoes)
{
    // Paragraphs with spaces before and after them over several containers. Changing one's
    // space after puts the next one at the larger of that space and its own space before (on
    // the same container), as a fresh layout of the edited text does, whatever the incremental
    // layout kept (paragraphs moved whole, a layout stopped early).
    MutableAttributedString t;
    for (int p = 0; p < 60; ++p) {
        ParagraphStyle ps;
        ps.paragraphSpacingBefore = (p % 3) * 6;
        ps.paragraphSpacing = (p % 4) * 4;
        t.append(words(5 + (p * 13) % 30) + QStringLiteral("\n"), withStyle(ps));
    }
    Pages s(t.copy(), 16, QSizeF(240.5, 300.2));
    s.lm.ensureLayoutUntilEnd();
    std::mt19937 rng(7);
    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        const QString text = s.storage.string();
        const int at = std::uniform_int_distribution<int>(0, s.storage.length() - 2)(rng);
        const int start = paragraphStartAt(text, at);
        const int end = int(text.indexOf(QLatin1Char('\n'), start)) + 1;
        if (end >= s.storage.length())
            continue;
        ParagraphStyle ps = s.storage.attribute(Attr::ParagraphStyle, start).paragraphStyle();
        ps.paragraphSpacing = std::array{0.0, 3.0, 9.0, 20.0}[size_t(round % 4)];
        s.storage.addAttribute(Attr::ParagraphStyle, ps, Range::fromBounds(start, end));
        const double before = s.storage.attribute(Attr::ParagraphStyle, end).paragraphStyle().paragraphSpacingBefore;
        if (s.lm.containerIndexForCharacter(end - 1) == s.lm.containerIndexForCharacter(end)) {
            const double gap = s.lm.lineFragmentUsedRectForGlyphAtIndex(end).top() - s.lm.lineFragmentUsedRectForGlyphAtIndex(end - 1).bottom();
            EXPECT_NEAR(gap, std::max(ps.paragraphSpacing, before), 0.01) << "round " << round;
            ++checked;
        }
        ASSERT_NO_FATAL_FAILURE(expectSameAsFresh(s, nullptr, "round " + std::to_string(round)));
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(s.lm.statistics().paragraphsMoved, 0);
}

QImage draw(LayoutManager &lm, int container)
{
    const QSizeF size = lm.textContainer(container)->size();
    QImage img(int(size.width() * 2), int(size.height() * 2), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(2, 2);
    lm.drawTextContainer(&p, lm.textContainer(container), QPointF(0, 0));
    p.end();
    return img;
}

TEST(LayoutIncremental, ShapedTextLetGoIsShapedAgainWithTheSameLines)
{
    // A text longer than the shaped text the layout keeps (a few dozen pages).
    Pages s(longText(1000), 250, QSizeF(300.3, 420.7));
    ASSERT_GT(s.storage.length(), 200000);
    TextContainer *first = s.lm.textContainer(0);
    const Range r = s.lm.glyphRangeForTextContainer(first);
    ASSERT_GT(r.length, 100);
    // Every caret place and selection of the first page while its paragraphs are freshly shaped.
    std::vector<QRectF> carets;
    std::vector<QPointF> places;
    for (int i = r.location; i < r.end(); ++i) {
        carets.push_back(s.lm.insertionPointRect(i));
        places.push_back(s.lm.locationForGlyphAtIndex(i));
    }
    const QList<QRectF> selection = s.lm.selectionRectsForCharacterRange(Range(r.location + 7, r.length / 2), first);
    const QImage before = draw(s.lm, 0);

    // The whole text laid out: the first page's shaped paragraphs are let go.
    s.lm.ensureLayoutUntilEnd();
    ASSERT_TRUE(s.lm.layoutIsComplete());
    s.lm.resetStatistics();
    for (int i = r.location; i < r.end(); ++i) {
        ASSERT_EQ(s.lm.insertionPointRect(i), carets[size_t(i - r.location)]) << i;
        ASSERT_EQ(s.lm.locationForGlyphAtIndex(i), places[size_t(i - r.location)]) << i;
    }
    EXPECT_EQ(s.lm.selectionRectsForCharacterRange(Range(r.location + 7, r.length / 2), first), selection);
    EXPECT_EQ(draw(s.lm, 0), before);
    const LayoutManager::Statistics st = s.lm.statistics();
    EXPECT_GE(st.paragraphsReshaped, 1);
    EXPECT_EQ(st.linesBroken, 0);
    EXPECT_EQ(st.paragraphsShaped, 0);

    // Asked again: the page's paragraphs are still shaped, nothing is shaped twice.
    for (int i = r.location; i < r.end(); ++i)
        s.lm.insertionPointRect(i);
    draw(s.lm, 0);
    EXPECT_EQ(s.lm.statistics().paragraphsReshaped, st.paragraphsReshaped);
}

// The sheets in view at the smallest zoom (a dozen pages of text) are painted again and again as
// the view scrolls and the text is typed in: their paragraphs stay shaped between two paints.
TEST(LayoutIncremental, RepaintingTheContainersInViewShapesNothingAgain)
{
    Pages s(longText(1000), 250, QSizeF(451, 698));
    s.lm.ensureLayoutUntilEnd();
    ASSERT_TRUE(s.lm.layoutIsComplete());
    const int first = 60, last = 72;
    ASSERT_GT(s.lm.glyphRangeForTextContainer(s.lm.textContainer(last)).length, 1000);
    std::vector<QImage> before;
    for (int c = first; c <= last; ++c)
        before.push_back(draw(s.lm, c));
    s.lm.resetStatistics();
    for (int c = first; c <= last; ++c)
        EXPECT_EQ(draw(s.lm, c), before[size_t(c - first)]) << c;
    EXPECT_EQ(s.lm.statistics().paragraphsReshaped, 0);
}

// Paragraphs of every kind of run that drawing treats apart: colours, background, underlines
// (by word too), strikethrough, a link, raised, outlined, small capitals, kerned and hidden
// text, a picture, a tab to a stop with a leader, Arabic words.
AttributedString variedText(int paragraphs)
{
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(QColor(250, 0, 250));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "PNG");
    }
    ParagraphStyle ps;
    ps.paragraphSpacing = 3;
    ps.tabStops = {TextTab(TextAlignment::Right, 200).withLeader(TabLeader::Dot)};
    MutableAttributedString t;
    for (int p = 0; p < paragraphs; ++p) {
        const Attributes a = withStyle(ps, p % 5 ? 12 : 14);
        auto att = TextAttachment::create(png, QStringLiteral("public.png"), QSizeF(16 + p % 9, 8));
        t.append(words(3 + p % 4) + QStringLiteral("\t"), a);
        t.append(QStringLiteral("12 "), a);
        t.append(words(4), a.with(Attr::ForegroundColor, QColor(200, 0, 0)));
        t.append(QStringLiteral(" fond "), a.with(Attr::BackgroundColor, QColor(0, 190, 0)));
        t.append(words(2 + p % 3), a.with(Attr::UnderlineStyle, p % 10 ? Underline::Single : Underline::Single | Underline::ByWord));
        t.append(QStringLiteral(" barré "), a.with(Attr::StrikethroughStyle, Underline::Double));
        t.append(QStringLiteral("lien"), a.with(Attr::Link, QStringLiteral("https://example.org/")));
        t.append(QStringLiteral(" haut "), a.with(Attr::BaselineOffset, 4.0));
        t.append(QStringLiteral("Contour "), a.with(Attr::StrokeWidth, 3.0));
        t.append(QStringLiteral("Petites Capitales "), a.with(Attr::SmallCaps, true));
        t.append(QStringLiteral("espacé "), a.with(Attr::Kern, 1.5));
        t.append(QStringLiteral("caché "), a.with(Attr::Hidden, true));
        t.append(AttributedString(QString(QChar(0xFFFC)), a.with(Attr::Attachment, att)));
        t.append(QStringLiteral(" مرحبا بالعالم ") + words(10 + (p * 13) % 40) + QStringLiteral("\n"), a);
    }
    return t.copy();
}

// A container drawn off screen, as PDF and print draw it: links marked in their output colours.
QImage drawOffScreen(LayoutManager &lm, int container)
{
    const QSizeF size = lm.textContainer(container)->size();
    QImage img(int(size.width() * 2), int(size.height() * 2), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(2, 2);
    LayoutManager::DrawOptions o;
    o.screen = false;
    o.printMarks = [](const Attributes &a) {
        Attributes m;
        if (a.contains(Attr::Link))
            m = Attributes{{Attr::ForegroundColor, QColor(0, 0, 230)}, {Attr::UnderlineStyle, Underline::Single},
                           {Attr::BackgroundColor, QColor(255, 240, 150)}};
        return m;
    };
    lm.drawTextContainer(&p, lm.textContainer(container), QPointF(0, 0), o);
    p.end();
    return img;
}

// An export lays the whole text out before it draws: lines that keep their glyphs draw, off
// screen, exactly what their shaped text draws, without shaping any paragraph again (whether
// they were asked to keep them before or after the layout); after an edit, what was laid out
// again is drawn anew.
TEST(LayoutIncremental, KeptGlyphsDrawOffScreenWhatTheShapedTextDraws)
{
    const AttributedString text = variedText(600);
    ASSERT_GT(text.length(), 120000);  // more than the shaped text the layout keeps
    const int containers = 500;
    const QSizeF size(280.3, 400.7);
    Pages kept(text, containers, size), shaped(text, containers, size);
    kept.lm.setKeepsGlyphsForDrawing(true, {Attr::Link});  // links are marked when drawn
    EXPECT_TRUE(kept.lm.keepsGlyphsForDrawing());
    EXPECT_FALSE(shaped.lm.keepsGlyphsForDrawing());
    auto compare = [&](const std::string &when) {
        kept.lm.ensureLayoutUntilEnd();
        shaped.lm.ensureLayoutUntilEnd();
        ASSERT_TRUE(kept.lm.layoutIsComplete()) << when;
        ASSERT_NE(kept.lm.textContainerForGlyphAtIndex(kept.storage.length() - 1), nullptr) << when;  // all of it
        kept.lm.resetStatistics();
        shaped.lm.resetStatistics();
        for (int c = 0; c < containers; ++c) {
            if (kept.lm.glyphRangeForTextContainer(kept.lm.textContainer(c)).length == 0)
                break;
            ASSERT_EQ(drawOffScreen(kept.lm, c), drawOffScreen(shaped.lm, c)) << when << ", container " << c;
        }
        // Only the lines underlined word by word measure their words again.
        EXPECT_LT(kept.lm.statistics().paragraphsReshaped, shaped.lm.statistics().paragraphsReshaped / 4) << when;
        EXPECT_GT(shaped.lm.statistics().paragraphsReshaped, 100) << when;
    };
    compare("laid out");
    {
        // Turned on once the text is laid out: the lines laid out already keep theirs too.
        Pages late(text, containers, size);
        late.lm.ensureLayoutUntilEnd();
        late.lm.setKeepsGlyphsForDrawing(true, {Attr::Link});
        late.lm.resetStatistics();
        shaped.lm.resetStatistics();
        for (int c = 0; c < containers; c += 3) {
            if (late.lm.glyphRangeForTextContainer(late.lm.textContainer(c)).length == 0)
                break;
            ASSERT_EQ(drawOffScreen(late.lm, c), drawOffScreen(shaped.lm, c)) << "container " << c;
        }
        EXPECT_LT(late.lm.statistics().paragraphsReshaped, shaped.lm.statistics().paragraphsReshaped / 4);
        EXPECT_GT(shaped.lm.statistics().paragraphsReshaped, 30);
    }
    // Edits in the middle: text, attributes and a whole new paragraph.
    for (Pages *s : {&kept, &shaped}) {
        const int at = s->storage.string().indexOf(QStringLiteral("lien"), 60000);
        s->storage.replaceCharacters(Range(at, 4), AttributedString(QStringLiteral("un autre lien, plus long"),
                                                                    bodyAttributes(12).with(Attr::Link, QStringLiteral("https://example.org/"))));
        s->storage.addAttribute(Attr::ForegroundColor, QColor(0, 120, 0), Range(at + 30, 40));
        s->storage.replaceCharacters(Range(at + 200, 0), variedText(1));
    }
    compare("edited");
    kept.lm.setKeepsGlyphsForDrawing(false);
    EXPECT_FALSE(kept.lm.keepsGlyphsForDrawing());
    EXPECT_EQ(drawOffScreen(kept.lm, 5), drawOffScreen(shaped.lm, 5));
}

// What the lines keep is about 4 bytes a glyph (its index and its step from the one before),
// and an export lets go of the lines of the containers it has drawn: they are drawn again
// exactly as before, from their shaped text, while the lines further on keep theirs.
TEST(LayoutIncremental, KeptGlyphsAreSmallAndLetGoOnceTheirContainersAreDrawn)
{
    const AttributedString text = variedText(150);
    const int containers = 200;
    const QSizeF size(280.3, 400.7);
    Pages kept(text, containers, size), shaped(text, containers, size);
    kept.lm.setKeepsGlyphsForDrawing(true, {Attr::Link});
    kept.lm.ensureLayoutUntilEnd();
    shaped.lm.ensureLayoutUntilEnd();
    ASSERT_TRUE(kept.lm.layoutIsComplete());
    int used = 0;
    while (used < containers && kept.lm.glyphRangeForTextContainer(kept.lm.textContainer(used)).length > 0)
        ++used;
    ASSERT_GT(used, 12);
    const LayoutManager::KeptGlyphs all = kept.lm.keptGlyphs();
    EXPECT_GT(all.glyphs, text.length() / 2);
    {
        // Plain text, about 80 glyphs a line.
        MutableAttributedString plain;
        for (int p = 0; p < 60; ++p)
            plain.append(words(40 + p % 30) + QStringLiteral("\n"), bodyAttributes(12));
        Pages s(plain.copy(), 40, QSizeF(450, 700));
        s.lm.setKeepsGlyphsForDrawing(true);
        s.lm.ensureLayoutUntilEnd();
        const LayoutManager::KeptGlyphs k = s.lm.keptGlyphs();
        EXPECT_GT(k.glyphs, plain.length() * 9 / 10);
        EXPECT_GT(k.glyphs, k.lines * 60);
        EXPECT_LT(k.bytes, k.glyphs * 6) << k.lines << " lines, " << k.glyphs << " glyphs, " << k.bytes << " bytes";
    }

    // The first half drawn: what its lines kept goes; only a paragraph reaching the second
    // half keeps its lines' glyphs.
    const int half = used / 2;
    kept.lm.letGoGlyphsForDrawing(half);
    const LayoutManager::KeptGlyphs rest = kept.lm.keptGlyphs();
    EXPECT_LT(rest.lines, all.lines * 2 / 3);
    EXPECT_GT(rest.lines, all.lines / 3);
    kept.lm.letGoGlyphsForDrawing(half);  // nothing more
    EXPECT_EQ(kept.lm.keptGlyphs().lines, rest.lines);
    for (int c = 0; c < used; c += (c < half - 2 || c > half + 2) ? 3 : 1)
        ASSERT_EQ(drawOffScreen(kept.lm, c), drawOffScreen(shaped.lm, c)) << "container " << c;
    // Drawn from what they keep: the lines further on shape nothing again.
    kept.lm.resetStatistics();
    for (int c = half + 2; c < used; ++c)
        drawOffScreen(kept.lm, c);
    EXPECT_EQ(kept.lm.statistics().paragraphsReshaped, 0);
    kept.lm.letGoGlyphsForDrawing(containers);
    EXPECT_EQ(kept.lm.keptGlyphs().lines, 0);
    EXPECT_EQ(kept.lm.keptGlyphs().bytes, 0);
}

}  // namespace

// What a container shows, as the queries tell it: each line's rects and length, its start from
// the container's first character, and the end of the text's extra line when it is there.
struct Shown {
    QList<QRectF> rects;
    QList<int> lines;
    QRectF extra;
    bool operator==(const Shown &) const = default;
};

Shown shown(LayoutManager &lm, int container)
{
    Shown s;
    TextContainer *c = lm.textContainer(container);
    const Range r = lm.glyphRangeForTextContainer(c);
    for (int i = r.location; i < r.end();) {
        Range line;
        s.rects.append(lm.lineFragmentRectForGlyphAtIndex(i, &line));
        s.rects.append(lm.lineFragmentUsedRectForGlyphAtIndex(i));
        s.lines.append(line.location - r.location);
        s.lines.append(line.length);
        i = std::max(i + 1, line.end());
    }
    if (lm.extraLineFragmentTextContainer() == c)
        s.extra = lm.extraLineFragmentRect();
    return s;
}

TEST(LayoutIncremental, AContainerKeepsItsRevisionOnlyWhileItShowsTheSameLines)
{
    // Random edits and container changes: a container whose revision did not change shows the
    // same lines at the same places; typing in the first container leaves the far ones alone.
    std::mt19937 rng(7);
    Pages s(longText(40), 24, QSizeF(240.5, 300.2));
    s.lm.ensureLayoutUntilEnd();
    const int n = s.lm.containerCount();
    QList<quint64> before(n);
    QList<Shown> seen(n);
    const auto remember = [&] {
        s.lm.ensureLayoutUntilEnd();
        for (int i = 0; i < n; ++i) {
            before[i] = s.lm.textContainer(i)->layoutRevision();
            seen[i] = shown(s.lm, i);
        }
    };
    remember();
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int len = s.storage.length();
        const int at = std::uniform_int_distribution<int>(0, len - 1)(rng);
        switch (round % 5) {
        case 0:
            s.storage.replaceCharacters(Range(at, 0), QStringLiteral("\n"));
            break;
        case 1:
            s.storage.deleteCharacters(Range(at, std::min(len - at, 300)));
            break;
        case 2: {
            const int c = std::uniform_int_distribution<int>(0, n - 1)(rng);
            s.lm.textContainer(c)->setSize(QSizeF(240.5, 260.2 + (round % 3) * 20));
            break;
        }
        default:
            s.storage.replaceCharacters(Range(at, 0), QStringLiteral("e"));
            break;
        }
        if (s.storage.length() < 4000)
            s.storage.replaceCharacters(Range(s.storage.length(), 0), longText(10));
        s.lm.ensureLayoutUntilEnd();
        for (int i = 0; i < n; ++i)
            if (s.lm.textContainer(i)->layoutRevision() == before[i])
                ASSERT_EQ(shown(s.lm, i), seen[i]) << "container " << i;
        remember();
    }

    // A letter typed in the first container, inside a word: only the first container changed.
    const int at = s.storage.string().indexOf(QStringLiteral("ipsum")) + 2;
    ASSERT_LT(at, s.lm.glyphRangeForTextContainer(s.lm.textContainer(0)).end());
    s.storage.replaceCharacters(Range(at, 0), QStringLiteral("e"));
    s.lm.ensureLayoutUntilEnd();
    EXPECT_NE(s.lm.textContainer(0)->layoutRevision(), before[0]);
    for (int i = 2; i < n; ++i)
        EXPECT_EQ(s.lm.textContainer(i)->layoutRevision(), before[i]) << "container " << i;
}

TEST(LayoutIncremental, ContainersKnowTheirPlaceAfterInsertionsAndRemovals)
{
    Flow f(AttributedString(words(400), bodyAttributes()), 6);
    QList<std::shared_ptr<TextContainer>> kept = f.lm.textContainers();
    f.lm.insertTextContainer(std::make_shared<TextContainer>(QSizeF(200, 100)), 2);
    f.lm.removeTextContainerAt(4);
    f.lm.insertTextContainer(std::make_shared<TextContainer>(QSizeF(200, 100)), 0);
    for (int i = 0; i < f.lm.containerCount(); ++i)
        EXPECT_EQ(f.lm.indexOfTextContainer(f.lm.textContainer(i)), i);
    EXPECT_EQ(f.lm.indexOfTextContainer(kept[3].get()), -1) << "removed";
    EXPECT_EQ(f.lm.indexOfTextContainer(nullptr), -1);

    // A container taken by another layout manager belongs there only.
    LayoutManager other;
    other.addTextContainer(kept[0]);
    EXPECT_EQ(f.lm.indexOfTextContainer(kept[0].get()), -1);
    EXPECT_EQ(other.indexOfTextContainer(kept[0].get()), 0);
    for (int i = 0; i < f.lm.containerCount(); ++i)
        EXPECT_EQ(f.lm.indexOfTextContainer(f.lm.textContainer(i)), i);
    f.lm.ensureLayoutUntilEnd();
    EXPECT_GT(f.lm.glyphRangeForTextContainer(f.lm.textContainer(f.lm.containerCount() - 1)).location, 0);
    // The revisions side by side are the containers' own, in their order.
    f.lm.textContainer(1)->setSize(QSizeF(180, 100));
    f.lm.ensureLayoutUntilEnd();
    ASSERT_EQ(f.lm.layoutRevisions().size(), size_t(f.lm.containerCount()));
    for (int i = 0; i < f.lm.containerCount(); ++i)
        EXPECT_EQ(f.lm.layoutRevisions()[size_t(i)], f.lm.textContainer(i)->layoutRevision()) << i;
}

TEST(LayoutIncremental, ContainerChangesCountWhatMayChangeTheirExclusionsNotTheirLinesOrHeights)
{
    Flow f(AttributedString(words(400), bodyAttributes()), 4);
    f.lm.ensureLayoutUntilEnd();
    TextContainer *c = f.lm.textContainer(1);
    const QSizeF taille = c->size();
    struct Cas {
        const char *nom;
        std::function<void()> faire;
        bool compte;
    };
    const Cas cas[] = {
        {"text typed", [&] { f.storage.replaceCharacters(Range(5, 0), QStringLiteral("e")); }, false},
        {"a column made shorter", [&] { c->setSize(QSizeF(taille.width(), taille.height() - 40)); }, false},
        {"an area kept out of", [&] { c->setExclusionRects({QRectF(10, 10, 50, 50)}); }, true},
        {"the same area again", [&] { c->setExclusionRects({QRectF(10, 10, 50, 50)}); }, false},
        {"the area taken away", [&] { c->setExclusionRects({}); }, true},
        {"a column made narrower", [&] { c->setSize(QSizeF(taille.width() - 20, taille.height())); }, true},
        {"another padding", [&] { c->setLineFragmentPadding(3); }, true},
        {"a container added", [&] { f.lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(200, 100))); }, true},
        {"a container taken away", [&] { f.lm.removeTextContainerAt(f.lm.containerCount() - 1); }, true},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        const quint64 avant = f.lm.containerChanges();
        k.faire();
        f.lm.ensureLayoutUntilEnd();
        if (k.compte)
            EXPECT_GT(f.lm.containerChanges(), avant);
        else
            EXPECT_EQ(f.lm.containerChanges(), avant);
    }
}

TEST(LayoutIncremental, TypingReadsTheEditedParagraphNotTheWholeText)
{
    // A keystroke and its layout read the paragraphs around the edit: the text storage never
    // has to put all its characters together in one string for them.
    Pages s(longText(200), 80, QSizeF(240.5, 300.2));
    s.lm.ensureLayoutUntilEnd();
    const int at = s.storage.string().indexOf(QStringLiteral("ipsum"), s.storage.length() / 2) + 2;
    ASSERT_GT(at, 2);
    const quint64 before = AttributedString::wholeTextBuilds();
    for (int k = 0; k < 5; ++k) {
        s.storage.replaceCharacters(Range(at, 0), QStringLiteral("e"));
        s.lm.ensureLayoutUntilEnd();
        TextContainer *c = nullptr;
        EXPECT_FALSE(s.lm.insertionPointRect(at + 1, &c).isNull());
        s.storage.deleteCharacters(Range(at, 1));
        s.lm.ensureLayoutUntilEnd();
    }
    EXPECT_EQ(AttributedString::wholeTextBuilds(), before);
    expectSameAsFresh(s, nullptr, "after typing");
}
