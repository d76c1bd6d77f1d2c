// Text tables laid out as grids of cell blocks.
#include "LayoutTestUtil.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace layouttest;

namespace {

struct Table {
    std::shared_ptr<TextTable> table = std::make_shared<TextTable>();
    std::vector<std::vector<std::shared_ptr<TextTableBlock>>> cells;
};

// rows × cols table; texts[r][c] is the cell's text (one paragraph each).
Table appendTable(MutableAttributedString &text, const std::vector<std::vector<QString>> &texts, double contentWidth)
{
    Table t;
    const int cols = int(texts[0].size());
    t.table->setNumberOfColumns(cols);
    for (int r = 0; r < int(texts.size()); ++r) {
        t.cells.emplace_back();
        for (int c = 0; c < cols; ++c) {
            auto cell = std::make_shared<TextTableBlock>(t.table, r, 1, c, 1);
            if (contentWidth > 0)
                cell->setContentWidth(contentWidth);
            cell->setWidth(4, TextBlock::Absolute, TextBlock::Padding);
            cell->setWidth(1, TextBlock::Absolute, TextBlock::Border);
            cell->setBorderColor(QColor(80, 80, 80));
            ParagraphStyle ps;
            ps.textBlocks = {cell};
            text.append(AttributedString(texts[r][c] + QStringLiteral("\n"), withStyle(ps)));
            t.cells.back().push_back(cell);
        }
    }
    return t;
}

int indexOf(Flow &s, const QString &needle) { return s.storage.string().indexOf(needle); }

TEST(LayoutTables, EachCellsTextIsInItsColumnAndRowsGrowWithTheirContent)
{
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    const Table t = appendTable(text, {{QStringLiteral("a0"), QStringLiteral("b0"), QStringLiteral("c0")},
                                       {QStringLiteral("a1"), QStringLiteral("b1 ") + words(30), QStringLiteral("c1")},
                                       {QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")}},
                                100);
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 2, QSizeF(400, 800));
    const double colW = 100 + 2 * 4 + 2 * 1;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QString name = QString(QChar('a' + c)) + QString::number(r);
            const int i = indexOf(s, name);
            ASSERT_GE(i, 0);
            const QRectF b = s.lm.boundingRectForGlyphRange(Range(i, 2), s.c(0));
            EXPECT_GE(b.left(), c * colW + 5 - 0.01) << name.toStdString();
            EXPECT_LE(b.right(), (c + 1) * colW - 5 + 0.01) << name.toStdString();
            const QRectF cell = s.lm.boundsRectForTextBlock(t.cells[r][c].get(), Range(i, 1));
            EXPECT_NEAR(cell.left(), c * colW, 0.01) << name.toStdString();
            EXPECT_NEAR(cell.width(), colW, 0.01);
            EXPECT_TRUE(cell.contains(b)) << name.toStdString();
        }
    }
    auto cellRect = [&](int r, int c) {
        const int i = indexOf(s, QString(QChar('a' + c)) + QString::number(r));
        return s.lm.boundsRectForTextBlock(t.cells[r][c].get(), Range(i, 1));
    };
    // Every cell of a row is as tall as the tallest; the long cell makes row 1 taller.
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 3; ++c)
            EXPECT_NEAR(cellRect(r, c).height(), cellRect(r, 0).height(), 0.01);
    EXPECT_GT(cellRect(1, 0).height(), 3 * cellRect(0, 0).height());
    EXPECT_NEAR(cellRect(1, 0).top(), cellRect(0, 0).bottom(), 0.01);
    EXPECT_NEAR(cellRect(2, 0).top(), cellRect(1, 0).bottom(), 0.01);
    // The text around the table: above and below it.
    EXPECT_LE(s.lm.lineFragmentRectForGlyphAtIndex(0).bottom(), cellRect(0, 0).top() + 0.01);
    EXPECT_GE(s.lm.lineFragmentRectForGlyphAtIndex(indexOf(s, QStringLiteral("après"))).top(), cellRect(2, 0).bottom() - 0.01);
    // The cell range is its paragraphs.
    const int b1 = indexOf(s, QStringLiteral("b1"));
    const Range cr = s.lm.rangeOfTextBlock(t.cells[1][1].get(), b1 + 4);
    EXPECT_EQ(cr.location, b1);
    EXPECT_EQ(s.storage.string().at(cr.end() - 1), QLatin1Char('\n'));
    // Character at point inside a cell.
    const QRectF bb = s.lm.boundingRectForGlyphRange(Range(b1, 1), s.c(0));
    EXPECT_EQ(s.lm.glyphIndexForPoint(bb.center(), s.c(0)), b1);
}

TEST(LayoutTables, ARowThatDoesNotFitMovesToTheNextContainer)
{
    MutableAttributedString text;
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back({QStringLiteral("r%1 ").arg(r) + words(8), QStringLiteral("x%1").arg(r)});
    const Table t = appendTable(text, rows, 120);
    Flow s(text, 3, QSizeF(300, 120));
    int lastContainer = 0;
    double lastBottom = 0;
    for (int r = 0; r < 6; ++r) {
        const int i = indexOf(s, QStringLiteral("r%1 ").arg(r));
        const int x = indexOf(s, QStringLiteral("x%1").arg(r));
        const int c = s.lm.containerIndexForCharacter(i);
        ASSERT_GE(c, 0) << r;
        EXPECT_EQ(s.lm.containerIndexForCharacter(x), c) << "a row stays together";
        EXPECT_GE(c, lastContainer);
        const QRectF cell = s.lm.boundsRectForTextBlock(t.cells[r][0].get(), Range(i, 1));
        EXPECT_LE(cell.bottom(), 120.01) << "row " << r << " fits its container";
        if (c > lastContainer)
            EXPECT_NEAR(cell.top(), 0, 0.01) << "a moved row starts at the top";
        else if (r > 0)
            EXPECT_NEAR(cell.top(), lastBottom, 0.01);
        lastContainer = c;
        lastBottom = cell.bottom();
    }
    EXPECT_GE(lastContainer, 1);
    // Container ranges still tile the text.
    int pos = 0;
    for (int c = 0; c < 3; ++c) {
        const Range r = s.lm.glyphRangeForTextContainer(s.c(c));
        if (r.length)
            EXPECT_EQ(r.location, pos);
        pos = std::max(pos, r.end());
    }
    EXPECT_EQ(pos, s.storage.length());
}

TEST(LayoutTables, ColumnsWithoutAWidthShareTheRoomAndEditsInACellRelayTheTable)
{
    MutableAttributedString text;
    const Table t = appendTable(text, {{QStringLiteral("un"), QStringLiteral("deux")}}, 0);
    Flow s(text, 1, QSizeF(300, 400));
    const QRectF a = s.lm.boundsRectForTextBlock(t.cells[0][0].get(), Range(0, 1));
    const QRectF b = s.lm.boundsRectForTextBlock(t.cells[0][1].get(), Range(3, 1));
    EXPECT_NEAR(a.width(), 150, 0.01);
    EXPECT_NEAR(b.left(), 150, 0.01);
    const double h = a.height();
    s.storage.replaceCharacters(Range(2, 0), QStringLiteral("\u2028encore\u2028et encore"));
    const QRectF a2 = s.lm.boundsRectForTextBlock(t.cells[0][0].get(), Range(0, 1));
    EXPECT_NEAR(a2.height() - h, 2 * (h - 10), 0.5);  // two more lines of the same height
    const int d = s.storage.string().indexOf(QStringLiteral("deux"));
    EXPECT_NEAR(s.lm.boundsRectForTextBlock(t.cells[0][1].get(), Range(d, 1)).height(), a2.height(), 0.01);
}

}  // namespace

namespace {

TEST(LayoutTables, VerticalAlignmentPlacesTheTextInATallerRow)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(4);
    MutableAttributedString text;
    const TextBlock::VerticalAlignment aligns[] = {TextBlock::Top, TextBlock::Middle, TextBlock::Bottom, TextBlock::Top};
    std::vector<std::shared_ptr<TextTableBlock>> cells;
    for (int c = 0; c < 4; ++c) {
        auto cell = std::make_shared<TextTableBlock>(table, 0, 1, c, 1);
        cell->setContentWidth(80);
        cell->setVerticalAlignment(aligns[c]);
        ParagraphStyle ps;
        ps.textBlocks = {cell};
        const QString t = c == 3 ? QStringLiteral("haut\u2028haut\u2028haut\u2028haut\n") : QStringLiteral("x%1\n").arg(c);
        text.append(AttributedString(t, layouttest::withStyle(ps)));
        cells.push_back(cell);
    }
    layouttest::Flow s(text, 1, QSizeF(400, 400));
    const QRectF row = s.lm.boundsRectForTextBlock(cells[3].get(), Range(13, 1));
    auto lineOf = [&](int c) { return s.lm.lineFragmentUsedRectForGlyphAtIndex(s.storage.string().indexOf(QStringLiteral("x%1").arg(c))); };
    EXPECT_NEAR(lineOf(0).top(), row.top(), 0.01);
    EXPECT_NEAR(lineOf(1).center().y(), row.center().y(), 0.5);
    EXPECT_NEAR(lineOf(2).bottom(), row.bottom(), 0.01);
}

TEST(LayoutTables, HostileCellNumbersStayBounded)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2000000000);
    MutableAttributedString text;
    auto cell = std::make_shared<TextTableBlock>(table, 2000000000, 2000000000, 2000000000, 2000000000);
    cell->setContentWidth(1e300);
    cell->setWidth(std::numeric_limits<double>::quiet_NaN(), TextBlock::Absolute, TextBlock::Padding);
    ParagraphStyle ps;
    ps.textBlocks = {cell};
    ps.firstLineHeadIndent = 1e308;
    ps.tailIndent = -std::numeric_limits<double>::infinity();
    ps.paragraphSpacingBefore = std::numeric_limits<double>::infinity();
    text.append(AttributedString(QStringLiteral("cellule\n"), layouttest::withStyle(ps)));
    ParagraphStyle odd;
    odd.headIndent = 1e200;
    odd.firstLineHeadIndent = -50;
    odd.minimumLineHeight = 1e9;
    odd.tabStops = {TextTab(TextAlignment::Left, std::numeric_limits<double>::quiet_NaN())};
    text.append(AttributedString(QStringLiteral("a\tb suite du texte\n"), layouttest::withStyle(odd)));
    layouttest::Flow s(text, 2, QSizeF(300, 300));
    s.lm.ensureLayoutUntilEnd();
    for (int i = 0; i < s.storage.length(); ++i) {
        const QRectF r = s.lm.lineFragmentRectForGlyphAtIndex(i);
        EXPECT_TRUE(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height())) << i;
    }
}

}  // namespace

namespace {

// "avant", then a table of one row whose first cell holds lines "ligne 0" … (one paragraph,
// lines broken by line separators) and whose second holds "court", then "après".
MutableAttributedString tallRow(int lines, std::vector<std::shared_ptr<TextTableBlock>> *cells = nullptr)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    MutableAttributedString text(QStringLiteral("avant\n"), layouttest::bodyAttributes());
    QString longCell;
    for (int i = 0; i < lines; ++i)
        longCell += QStringLiteral("ligne %1").arg(i) + (i < lines - 1 ? QStringLiteral("\u2028") : QStringLiteral("\n"));
    for (int c = 0; c < 2; ++c) {
        auto cell = std::make_shared<TextTableBlock>(table, 0, 1, c, 1);
        cell->setContentWidth(100);
        cell->setWidth(3, TextBlock::Absolute, TextBlock::Padding);
        ParagraphStyle ps;
        ps.textBlocks = {cell};
        text.append(AttributedString(c == 0 ? longCell : QStringLiteral("court\n"), layouttest::withStyle(ps)));
        if (cells)
            cells->push_back(cell);
    }
    text.append(AttributedString(QStringLiteral("après\n"), layouttest::bodyAttributes()));
    return text;
}

TEST(LayoutTables, ARowTallerThanAContainerGoesOnInTheNextOnes)
{
    std::vector<std::shared_ptr<TextTableBlock>> cells;
    layouttest::Flow s(tallRow(25, &cells), 4, QSizeF(300, 150));
    const QString str = s.storage.string();
    int lastContainer = -1;
    for (int i = 0; i < 25; ++i) {
        const int at = str.indexOf(QStringLiteral("ligne %1").arg(i) + (i < 24 ? QChar(0x2028) : QChar('\n')));
        const int c = s.lm.containerIndexForCharacter(at);
        ASSERT_GE(c, 0) << i;
        EXPECT_GE(c, lastContainer);
        lastContainer = c;
        const QRectF r = s.lm.lineFragmentRectForGlyphAtIndex(at);
        EXPECT_GE(r.top(), -0.01) << i;
        EXPECT_LE(r.bottom(), 150.01) << "line " << i << " stays inside its container";
    }
    EXPECT_GE(lastContainer, 2);
    // The row is cut where it stands (after the paragraph before it), not moved first.
    const int court = str.indexOf(QStringLiteral("court"));
    EXPECT_EQ(s.lm.containerIndexForCharacter(court), 0);
    EXPECT_EQ(s.lm.containerIndexForCharacter(str.indexOf(QStringLiteral("ligne 0"))), 0);
    // The short cell comes after the long one in the text but is drawn and found in the first container.
    EXPECT_TRUE(s.lm.glyphRangeForTextContainer(s.c(0)).contains(court));
    EXPECT_FALSE(s.lm.boundingRectForGlyphRange(Range(court, 5), s.c(0)).isNull());
    EXPECT_TRUE(s.lm.boundingRectForGlyphRange(Range(court, 5), s.c(1)).isNull());
    const QRectF cb = s.lm.boundingRectForGlyphRange(Range(court + 1, 1), s.c(0));
    EXPECT_EQ(s.lm.glyphIndexForPoint(cb.center(), s.c(0)), court + 1);
    // The cell has a box in each container it crosses; the text after the table follows it.
    for (int c = 0; c <= lastContainer; ++c)
        EXPECT_FALSE(s.lm.boundsRectForTextBlock(cells[1].get(), Range(str.indexOf(QStringLiteral("court")), 1), s.c(c)).isNull()) << c;
    const int apres = str.indexOf(QStringLiteral("après"));
    EXPECT_EQ(s.lm.containerIndexForCharacter(apres), lastContainer);
    const QRectF lastBox = s.lm.boundsRectForTextBlock(cells[0].get(), Range(10, 1), s.c(lastContainer));
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(apres).top(), lastBox.bottom(), 0.01);
}

TEST(LayoutTables, ARowTallerThanTheContainersLeftFillsThemAsTheyCome)
{
    // A row cut over more containers than are left is placed as far as they go: each container
    // given holds a piece of it (a pager adds one more while the last one holds text), and the
    // rest goes on in the containers added, where a fresh layout puts it.
    layouttest::Flow s(tallRow(60), 1, QSizeF(300, 150));
    const int n = s.lm.numberOfGlyphs();
    for (int guard = 0; guard < 50; ++guard) {
        TextContainer *dernier = s.c(s.lm.containerCount() - 1);
        s.lm.ensureLayoutForTextContainer(dernier);
        if (s.lm.textContainerForGlyphAtIndex(n - 1))
            break;
        ASSERT_GT(s.lm.glyphRangeForTextContainer(dernier).length, 0) << "container " << s.lm.containerCount() - 1;
        auto c = std::make_shared<TextContainer>(QSizeF(300, 150));
        c->setLineFragmentPadding(0);
        s.lm.addTextContainer(c);
    }
    ASSERT_NE(s.lm.textContainerForGlyphAtIndex(n - 1), nullptr);
    EXPECT_GE(s.lm.containerCount(), 5);
    EXPECT_EQ(s.lm.containerIndexForCharacter(s.storage.string().indexOf(QStringLiteral("court"))), 0);
    layouttest::Reference fraiche(s);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(s.lm.containerIndexForCharacter(i), fraiche.lm.containerIndexForCharacter(i)) << i;
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), fraiche.lm.lineFragmentRectForGlyphAtIndex(i)) << i;
    }
}

}  // namespace

namespace {

// A document with tables, edited and with containers added and removed, lays out as a fresh one.
TEST(LayoutTables, EditsAroundAndInsideTablesKeepEveryQueryRight)
{
    std::mt19937 rng(qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") ? qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") : 11);
    MutableAttributedString text(layouttest::words(40) + QStringLiteral("\n"), layouttest::bodyAttributes());
    appendTable(text, {{QStringLiteral("a ") + layouttest::words(20), QStringLiteral("b")},
                       {QStringLiteral("c"), QStringLiteral("d ") + layouttest::words(50)}}, 60);
    text.append(AttributedString(layouttest::words(60) + QStringLiteral("\n"), layouttest::bodyAttributes()));
    appendTable(text, {{QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")}}, 0);
    text.append(AttributedString(layouttest::words(30) + QStringLiteral("\n"), layouttest::bodyAttributes()));
    auto border = std::make_shared<TextBlock>();
    border->setWidth(1, TextBlock::Absolute, TextBlock::Border);
    border->setWidth(4, TextBlock::Absolute, TextBlock::Padding);
    ParagraphStyle boxed;
    boxed.textBlocks = {border};
    text.append(AttributedString(layouttest::words(25) + QStringLiteral("\n") + layouttest::words(5) + QStringLiteral("\n"),
                                 layouttest::withStyle(boxed)));
    text.append(AttributedString(layouttest::words(20) + QStringLiteral("\n"), layouttest::bodyAttributes()));
    layouttest::Flow s(text, 10, QSizeF(260, 130));
    s.lm.ensureLayoutUntilEnd();
    for (int round = 0; round < 120; ++round) {
        const int len = s.storage.length();
        const int at = std::uniform_int_distribution<int>(0, std::max(0, len - 1))(rng);
        switch (round % 4) {
        case 0: s.storage.replaceCharacters(Range(at, 0), round % 8 ? QStringLiteral("mot ") : QStringLiteral("\u2028")); break;
        case 1: s.storage.deleteCharacters(Range(at, std::min(3, len - at))); break;
        case 2:
            if (round % 6 == 2 && !s.storage.attribute(Attr::ParagraphStyle, at).paragraphStyle().isInTable()) {
                // A paragraph joins or leaves the bordered group.
                const Range para = s.storage.paragraphRange(Range(at, 0));
                if (s.storage.attribute(Attr::ParagraphStyle, at).paragraphStyle().textBlocks.isEmpty())
                    s.storage.addAttribute(Attr::ParagraphStyle, boxed, para);
                else
                    s.storage.removeAttribute(Attr::ParagraphStyle, para);
            } else {
                s.storage.addAttribute(Attr::Font, layouttest::bodyFont(round % 3 ? 14 : 10), Range(at, std::min(15, len - at)));
            }
            break;
        case 3:
            if (round % 8 == 3) {
            {
                const int victim = std::uniform_int_distribution<int>(0, s.lm.containerCount() - 1)(rng);
                s.lm.removeTextContainerAt(victim);
            }
            } else {
                auto c = std::make_shared<TextContainer>(QSizeF(260, 130));
                c->setLineFragmentPadding(0);
                s.lm.insertTextContainer(c, std::uniform_int_distribution<int>(0, s.lm.containerCount())(rng));
            }
            break;
        }
        s.lm.textContainerForGlyphAtIndex(std::min(at, s.storage.length() - 1));
        layouttest::Reference fraiche(s);
        LayoutManager &ref = fraiche.lm;
        for (int i = 0; i < s.lm.containerCount(); ++i)
            ASSERT_EQ(s.lm.glyphRangeForTextContainer(s.c(i)), ref.glyphRangeForTextContainer(ref.textContainer(i)))
                << "round " << round << " container " << i;
        for (int i = 0; i < s.storage.length(); i += 3) {
            ASSERT_EQ(s.lm.lineFragmentUsedRectForGlyphAtIndex(i), ref.lineFragmentUsedRectForGlyphAtIndex(i))
                << "round " << round << " char " << i;
            ASSERT_EQ(s.lm.containerIndexForCharacter(i), ref.containerIndexForCharacter(i)) << round << " " << i;
        }
        ASSERT_EQ(s.lm.extraLineFragmentRect(), ref.extraLineFragmentRect()) << round;
    }
}

}  // namespace

namespace {

TEST(LayoutTables, ChangingACellWidthAndInvalidatingItsRangeRelaysTheTable)
{
    MutableAttributedString text(QStringLiteral("avant\n"), layouttest::bodyAttributes());
    const Table t = appendTable(text, {{QStringLiteral("un ") + layouttest::words(12), QStringLiteral("deux")},
                                       {QStringLiteral("trois"), QStringLiteral("quatre ") + layouttest::words(12)}}, 80);
    text.append(AttributedString(QStringLiteral("après\n"), layouttest::bodyAttributes()));
    layouttest::Flow s(text, 2, QSizeF(400, 400));
    s.lm.ensureLayoutUntilEnd();
    const QString str = s.storage.string();
    const int quatre = str.indexOf(QStringLiteral("quatre"));
    const double before = s.lm.boundsRectForTextBlock(t.cells[1][1].get(), Range(quatre, 1)).left();
    // Widen the first column (as the column-border drag does) and invalidate the cell's text.
    for (int r = 0; r < 2; ++r)
        t.cells[r][0]->setContentWidth(140);
    const Range cell = s.lm.rangeOfTextBlock(t.cells[1][1].get(), quatre);
    s.lm.invalidateLayoutForCharacterRange(cell);
    EXPECT_NEAR(s.lm.boundsRectForTextBlock(t.cells[1][1].get(), Range(quatre, 1)).left(), before + 60, 0.01);
    // Same as a fresh layout.
    layouttest::Reference fraiche(s);
    LayoutManager &ref = fraiche.lm;
    for (int i = 0; i < s.storage.length(); ++i)
        ASSERT_EQ(s.lm.lineFragmentUsedRectForGlyphAtIndex(i), ref.lineFragmentUsedRectForGlyphAtIndex(i)) << i;
}

}  // namespace

TEST(LayoutTables, TableRowsKeepOutOfExclusionsAndBlockedContainers)
{
    // A page break in the first of two columns blocks the second one: the table after the
    // break must not land in it.
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    appendTable(text, {{QStringLiteral("a0"), QStringLiteral("b0")}, {QStringLiteral("a1"), QStringLiteral("b1")}}, 0);
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 3, QSizeF(300, 200));
    s.c(0)->setExclusionRects({QRectF(0, 30, 300, 170)});  // only the first line fits in container 0
    s.c(1)->setExclusionRects({QRectF(QPointF(0, 0), s.c(1)->size())});
    const int a0 = indexOf(s, QStringLiteral("a0"));
    const int a1 = indexOf(s, QStringLiteral("a1"));
    EXPECT_EQ(s.lm.containerIndexForCharacter(0), 0);
    EXPECT_EQ(s.lm.containerIndexForCharacter(a0), 2);
    EXPECT_EQ(s.lm.containerIndexForCharacter(a1), 2);
    EXPECT_EQ(s.lm.glyphRangeForTextContainer(s.c(1)).length, 0);
    EXPECT_EQ(s.lm.containerIndexForCharacter(indexOf(s, QStringLiteral("après"))), 2);

    // An exclusion across the table's place pushes its rows below it.
    Flow t(text, 1, QSizeF(300, 400));
    const QRectF hole(100, 10, 80, 60);
    t.c(0)->setExclusionRects({hole});
    for (const QString &name : {QStringLiteral("a0"), QStringLiteral("b0"), QStringLiteral("a1"), QStringLiteral("b1")}) {
        const int i = indexOf(t, name);
        const QRectF b = t.lm.boundingRectForGlyphRange(Range(i, 2), t.c(0));
        EXPECT_GE(b.top(), hole.bottom() - 0.01) << name.toStdString();
    }
}

TEST(LayoutTables, RowsJoinedByARowSpanTallerThanAContainerAreCut)
{
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    std::vector<std::shared_ptr<TextTableBlock>> blocks;
    auto addCell = [&](int row, int rowSpan, int col, const QString &s) {
        auto cell = std::make_shared<TextTableBlock>(table, row, rowSpan, col, 1);
        cell->setWidth(2, TextBlock::Absolute, TextBlock::Padding);
        cell->setWidth(1, TextBlock::Absolute, TextBlock::Border);
        cell->setBorderColor(QColor(80, 80, 80));
        ParagraphStyle ps;
        ps.textBlocks = {cell};
        text.append(AttributedString(s + QStringLiteral("\n"), withStyle(ps)));
        blocks.push_back(cell);
    };
    addCell(0, 2, 0, QStringLiteral("haut ") + words(200));
    addCell(0, 1, 1, QStringLiteral("b0"));
    addCell(1, 1, 1, QStringLiteral("b1"));
    addCell(2, 1, 0, QStringLiteral("a2"));
    addCell(2, 1, 1, QStringLiteral("b2"));
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 30, QSizeF(200, 150));
    s.lm.ensureLayoutUntilEnd();
    // Every line of the tall cell lies inside its container, over several containers.
    const int start = indexOf(s, QStringLiteral("haut"));
    const int b0 = indexOf(s, QStringLiteral("b0"));
    int containers = 0, last = -1;
    for (int i = start; i < b0; ++i) {
        TextContainer *c = s.lm.textContainerForGlyphAtIndex(i);
        ASSERT_NE(c, nullptr) << i;
        const QRectF r = s.lm.lineFragmentRectForGlyphAtIndex(i);
        EXPECT_LE(r.bottom(), c->height() + 0.01) << i;
        EXPECT_GE(r.top(), -0.01) << i;
        const int ci = s.lm.indexOfTextContainer(c);
        EXPECT_GE(ci, last) << i;
        if (ci != last)
            ++containers;
        last = ci;
    }
    EXPECT_GE(containers, 3);
    // The spanning cell's box runs to the bottom of every container it crosses but the last.
    const QRectF first = s.lm.boundsRectForTextBlock(blocks[0].get(), Range(start, 1), s.lm.textContainerForGlyphAtIndex(start));
    EXPECT_NEAR(first.bottom(), 150, 0.5);
    // The rows after it follow it: the next row starts below the span, "après" after the table.
    const int a2 = indexOf(s, QStringLiteral("a2"));
    EXPECT_GE(s.lm.containerIndexForCharacter(a2), last);
    const QRectF spanLast = s.lm.boundsRectForTextBlock(blocks[0].get(), Range(b0 - 1, 1), s.lm.textContainer(last));
    if (s.lm.containerIndexForCharacter(a2) == last)
        EXPECT_GE(s.lm.lineFragmentRectForGlyphAtIndex(a2).top(), spanLast.bottom() - 0.01);
    EXPECT_GE(s.lm.containerIndexForCharacter(indexOf(s, QStringLiteral("après"))), s.lm.containerIndexForCharacter(a2));
    // b0 and b1 sit in the span's first container, side by side with its top.
    EXPECT_EQ(s.lm.containerIndexForCharacter(b0), s.lm.containerIndexForCharacter(start));
}

TEST(LayoutTables, TheRuleBetweenTwoRowsOfACollapsedTableIsCountedOnce)
{
    // Three rows of one line with 2 pt rules on every side and no padding, borders collapsed:
    // the rule between two rows lies across the line between them (half in each), the first
    // row has its whole top rule above its text and the last its whole bottom rule below it.
    // So from line to line one rule, and the table is three lines and four rules tall; in the
    // text flow and nested in a cell alike.
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested in a cell" : "in the text flow");
        auto outer = std::make_shared<TextTable>();
        outer->setNumberOfColumns(1);
        outer->setCollapsesBorders(true);
        auto table = std::make_shared<TextTable>();
        table->setNumberOfColumns(1);
        table->setCollapsesBorders(true);
        auto cellOuter = std::make_shared<TextTableBlock>(outer, 0, 1, 0, 1);
        cellOuter->setContentWidth(200);
        MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
        std::vector<std::shared_ptr<TextTableBlock>> rows;
        for (int r = 0; r < 3; ++r) {
            auto cell = std::make_shared<TextTableBlock>(table, r, 1, 0, 1);
            cell->setContentWidth(150);
            cell->setWidth(2, TextBlock::Absolute, TextBlock::Border);
            ParagraphStyle ps;
            ps.textBlocks = nested ? QList<std::shared_ptr<TextBlock>>{cellOuter, cell} : QList<std::shared_ptr<TextBlock>>{cell};
            text.append(AttributedString(QStringLiteral("ligne%1\n").arg(r), withStyle(ps)));
            rows.push_back(cell);
        }
        text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
        Flow s(text, 1, QSizeF(400, 600));
        const double line = s.lm.lineFragmentRectForGlyphAtIndex(0).height();
        std::vector<QRectF> box;
        std::vector<double> base;
        for (int r = 0; r < 3; ++r) {
            const int i = indexOf(s, QStringLiteral("ligne%1").arg(r));
            box.push_back(s.lm.boundsRectForTextBlock(rows[size_t(r)].get(), Range(i, 1)));
            base.push_back(s.lm.locationForGlyphAtIndex(i).y());
        }
        EXPECT_NEAR(base[1] - base[0], line + 2, 0.01);
        EXPECT_NEAR(base[2] - base[1], line + 2, 0.01);
        EXPECT_NEAR(box[0].height(), line + 2 + 1, 0.01);
        EXPECT_NEAR(box[1].height(), line + 1 + 1, 0.01);
        EXPECT_NEAR(box[2].height(), line + 1 + 2, 0.01);
        EXPECT_NEAR(box[2].bottom() - box[0].top(), 3 * line + 4 * 2, 0.01);
    }
}

TEST(LayoutTables, CellsAcrossColumnsGiveTheColumnsNoCellOfTheirOwnMeasures)
{
    // Columns known only through cells that span them take what those cells' widths leave, a
    // chain of them settling from whichever end is known: a grid of 60, 0.05, 140, 0.05 and
    // 200 pt whose two rows cross it with spans, in either order. Two columns crossed by one
    // cell alone share its width.
    struct Cellule {
        int col, span;
        double largeur;
    };
    struct Cas {
        const char *nom;
        std::vector<std::vector<Cellule>> lignes;
        std::vector<double> colonnes;
    };
    const Cas cas[] = {
        {"known on the left",
         {{{0, 2, 60.05}, {2, 2, 140.05}, {4, 1, 200}}, {{0, 1, 60}, {1, 2, 140.05}, {3, 2, 200.05}}},
         {60, 0.05, 140, 0.05, 200}},
        {"known on the right",
         {{{0, 1, 200}, {1, 2, 140.05}, {3, 2, 60.05}}, {{0, 2, 200.05}, {2, 2, 140.05}, {4, 1, 60}}},
         {200, 0.05, 140, 0.05, 60}},
        {"one cell across two columns", {{{0, 2, 100}, {2, 1, 50}}}, {50, 50, 50}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto table = std::make_shared<TextTable>();
        table->setNumberOfColumns(int(c.colonnes.size()));
        MutableAttributedString text;
        std::vector<std::pair<std::shared_ptr<TextTableBlock>, Cellule>> cells;
        for (size_t r = 0; r < c.lignes.size(); ++r) {
            for (const Cellule &k : c.lignes[r]) {
                auto cell = std::make_shared<TextTableBlock>(table, int(r), 1, k.col, k.span);
                cell->setContentWidth(k.largeur);
                ParagraphStyle ps;
                ps.textBlocks = {cell};
                text.append(AttributedString(QStringLiteral("x\n"), withStyle(ps)));
                cells.emplace_back(cell, k);
            }
        }
        Flow s(text, 1, QSizeF(500, 600));
        std::vector<double> edges{0};
        for (double w : c.colonnes)
            edges.push_back(edges.back() + w);
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto &[cell, k] = cells[i];
            const QRectF box = s.lm.boundsRectForTextBlock(cell.get(), Range(int(2 * i), 1));
            EXPECT_NEAR(box.left(), edges[size_t(k.col)], 0.001) << i;
            EXPECT_NEAR(box.right(), edges[size_t(k.col + k.span)], 0.001) << i;
        }
    }
}

TEST(LayoutTables, ATableNestedInACellIsAGridInsideIt)
{
    auto outer = std::make_shared<TextTable>();
    outer->setNumberOfColumns(2);
    auto inner = std::make_shared<TextTable>();
    inner->setNumberOfColumns(2);
    auto block = [](const std::shared_ptr<TextTable> &t, int r, int c) {
        auto b = std::make_shared<TextTableBlock>(t, r, 1, c, 1);
        b->setWidth(3, TextBlock::Absolute, TextBlock::Padding);
        b->setWidth(1, TextBlock::Absolute, TextBlock::Border);
        b->setBorderColor(QColor(0, 0, 200));
        return b;
    };
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    auto add = [&](const QString &s, QList<std::shared_ptr<TextBlock>> blocks) {
        ParagraphStyle ps;
        ps.textBlocks = blocks;
        text.append(AttributedString(s + QStringLiteral("\n"), withStyle(ps)));
    };
    auto o00 = block(outer, 0, 0), o01 = block(outer, 0, 1), o10 = block(outer, 1, 0), o11 = block(outer, 1, 1);
    auto i00 = block(inner, 0, 0), i01 = block(inner, 0, 1), i10 = block(inner, 1, 0), i11 = block(inner, 1, 1);
    add(QStringLiteral("A"), {o00});
    add(QStringLiteral("B"), {o01});
    add(QStringLiteral("dessus"), {o10});
    add(QStringLiteral("in00"), {o10, i00});
    add(QStringLiteral("in01"), {o10, i01});
    add(QStringLiteral("in10 ") + words(12), {o10, i10});
    add(QStringLiteral("in11"), {o10, i11});
    add(QStringLiteral("dessous"), {o10});
    add(QStringLiteral("D"), {o11});
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 2, QSizeF(400, 600));
    auto at = [&](const QString &n) {
        const int i = indexOf(s, n);
        return s.lm.boundingRectForGlyphRange(Range(i, 2), s.c(0));
    };
    const QRectF cell = s.lm.boundsRectForTextBlock(o10.get(), Range(indexOf(s, QStringLiteral("dessus")), 1));
    const QRectF c00 = s.lm.boundsRectForTextBlock(i00.get(), Range(indexOf(s, QStringLiteral("in00")), 1));
    const QRectF c01 = s.lm.boundsRectForTextBlock(i01.get(), Range(indexOf(s, QStringLiteral("in01")), 1));
    const QRectF c10 = s.lm.boundsRectForTextBlock(i10.get(), Range(indexOf(s, QStringLiteral("in10")), 1));
    ASSERT_FALSE(c00.isNull());
    ASSERT_FALSE(c01.isNull());
    // The nested cells: a grid inside the outer cell, between the paragraphs around them.
    EXPECT_NEAR(c01.left(), c00.right(), 0.01);
    EXPECT_NEAR(c01.top(), c00.top(), 0.01);
    EXPECT_NEAR(c10.top(), c00.bottom(), 0.01);
    EXPECT_NEAR(c00.height(), c01.height(), 0.01);
    EXPECT_TRUE(cell.contains(c00.united(c01).united(c10)));
    EXPECT_TRUE(c00.contains(at(QStringLiteral("in00"))));
    EXPECT_TRUE(c01.contains(at(QStringLiteral("in01"))));
    EXPECT_GE(c00.top(), at(QStringLiteral("dessus")).bottom() - 0.01);
    EXPECT_GE(at(QStringLiteral("dessous")).top(), c10.bottom() - 0.01);
    EXPECT_GE(at(QStringLiteral("après")).top(), cell.bottom() - 0.01);
    EXPECT_NEAR(at(QStringLiteral("D")).top(), cell.top() + 4, 0.5);
    // The nested grid is drawn: its middle border runs down between in00 and in01.
    QImage img(400, 300, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        LayoutManager::DrawOptions o;
        o.screen = false;
        s.lm.drawTextContainer(&painter, s.c(0), QPointF(0, 0), o);
    }
    if (qEnvironmentVariableIsSet("VELMORA_LAYOUT_PNG_DIR"))
        img.save(qEnvironmentVariable("VELMORA_LAYOUT_PNG_DIR") + QStringLiteral("/tables-nested.png"));
    int blue = 0;
    for (int y = int(c00.top()) + 2; y < int(c00.bottom()) - 2; ++y) {
        const QColor px = img.pixelColor(int(c00.right()), y);
        blue += px.blue() > 150 && px.red() < 120;
    }
    EXPECT_GT(blue, int(c00.height()) / 2);
    // Typing in a nested cell lays the whole table out again.
    const int in01 = indexOf(s, QStringLiteral("in01"));
    s.storage.replaceCharacters(Range(in01 + 2, 0), QStringLiteral(" ") + words(30) + QStringLiteral(" "));
    const QRectF c01b = s.lm.boundsRectForTextBlock(i01.get(), Range(in01, 1));
    EXPECT_GT(c01b.height(), 3 * c01.height());
    EXPECT_NEAR(s.lm.boundsRectForTextBlock(i00.get(), Range(indexOf(s, QStringLiteral("in00")), 1)).height(), c01b.height(), 0.01);
    EXPECT_GE(at(QStringLiteral("dessous")).top(), c01b.bottom() - 0.01);

    // Cut over short containers, every line of the nested grid stays inside its container.
    Flow cut(s.storage.copy(), 8, QSizeF(400, 110));
    cut.lm.ensureLayoutUntilEnd();
    const int from = indexOf(cut, QStringLiteral("dessus")), to = indexOf(cut, QStringLiteral("dessous"));
    std::set<int> used;
    for (int i = from; i < to; ++i) {
        TextContainer *c = cut.lm.textContainerForGlyphAtIndex(i);
        ASSERT_NE(c, nullptr) << i;
        used.insert(cut.lm.indexOfTextContainer(c));
        const QRectF r = cut.lm.lineFragmentRectForGlyphAtIndex(i);
        EXPECT_LE(r.bottom(), 110 + 0.01) << i;
        EXPECT_GE(r.top(), -0.01) << i;
    }
    EXPECT_GE(used.size(), 2u);
    EXPECT_FALSE(cut.lm.boundsRectForTextBlock(i01.get(), Range(in01, 1)).isNull());
    if (qEnvironmentVariableIsSet("VELMORA_LAYOUT_PNG_DIR")) {
        QImage pages(400, 4 * 115, QImage::Format_ARGB32);
        pages.fill(Qt::lightGray);
        QPainter painter(&pages);
        for (int k = 0; k < 4; ++k) {
            painter.fillRect(QRectF(0, k * 115, 400, 110), Qt::white);
            cut.lm.drawTextContainer(&painter, cut.c(k), QPointF(0, k * 115));
        }
        painter.end();
        pages.save(qEnvironmentVariable("VELMORA_LAYOUT_PNG_DIR") + QStringLiteral("/tables-nested-cut.png"));
    }
}

TEST(LayoutTables, ATableWithANegativeLeftMarginHangsBeforeTheTextsEdgeWithinABound)
{
    struct Case {
        double margin;
        double left;  // where the first cell's box starts
    };
    for (const Case c : {Case{-5.4, -5.4}, Case{0, 0}, Case{30, 30}, Case{-1e9, -72}, Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.margin);
        MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
        const Table t = appendTable(text, {{QStringLiteral("a0"), QStringLiteral("b0")}}, 100);
        t.table->setWidth(c.margin, TextBlock::Absolute, TextBlock::Margin, TextBlock::MinX);
        Flow s(text, 1, QSizeF(400, 300));
        const int i = indexOf(s, QStringLiteral("a0"));
        const QRectF cell = s.lm.boundsRectForTextBlock(t.cells[0][0].get(), Range(i, 1));
        EXPECT_NEAR(cell.left(), c.left, 0.01);
        // The text in the cell, inside its padding and border.
        const QRectF b = s.lm.boundingRectForGlyphRange(Range(i, 2), s.c(0));
        EXPECT_GE(b.left(), c.left + 5 - 0.01);
        EXPECT_TRUE(cell.contains(b));
    }
}

namespace {

// The paragraph before a table joined to the first paragraph of a cell of several (a selection
// from one into the other replaced by what is typed), both as tall: the table now starts with
// a paragraph that was inside its cell, and is placed again as a fresh layout places it.
TEST(LayoutTables, AParagraphJoiningTheFirstOfACellsParagraphsIsLaidOutAsAFreshLayoutDoes)
{
    ParagraphStyle titre;
    titre.paragraphSpacingBefore = 20;
    const Attributes grand = layouttest::withStyle(titre).with(Attr::Font, layouttest::bodyFont(24));
    MutableAttributedString text(QStringLiteral("mot \n"), grand);
    Table t = appendTable(text, {{QStringLiteral("ici")}, {QStringLiteral("fin")}}, 0);
    ParagraphStyle cellule = titre;
    cellule.textBlocks = {t.cells[0][0]};
    text.replaceCharacters(Range(5, 0), AttributedString(QStringLiteral("Lait \n"), layouttest::withStyle(cellule).with(Attr::Font, layouttest::bodyFont(24))));
    text.replaceCharacters(Range(15, 0), AttributedString(QStringLiteral("et\n"), text.attributes(11)));
    text.append(AttributedString(QStringLiteral("après\n"), layouttest::bodyAttributes()));
    layouttest::Flow s(text, 2, QSizeF(260, 400));
    s.lm.ensureLayoutUntilEnd();
    s.storage.replaceCharacters(Range(3, 5), AttributedString(QStringLiteral("p"), grand));
    s.lm.ensureLayoutUntilEnd();
    layouttest::Reference fraiche(s);
    LayoutManager &ref = fraiche.lm;
    for (int i = 0; i < s.storage.length(); ++i)
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), ref.lineFragmentRectForGlyphAtIndex(i)) << "char " << i;
}

}  // namespace

namespace {

// A long table given one more container each time it overflows, as sheets are added while the
// text runs on: each row is laid out about once in all, not once for every container added;
// an edit in a cell lays out its row again and stops where the rows after it start as before.
TEST(LayoutTables, ALongTableIsLaidOutRowByRowAsContainersComeAndAnEditInACellLaysOutItsRow)
{
    constexpr int Rows = 400;
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r < Rows; ++r)
        rows.push_back({QStringLiteral("r%1").arg(r), QStringLiteral("x")});
    appendTable(text, rows, 80);
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 1, QSizeF(300, 200));
    // While the table runs past the containers, an edit in a cell lays out its band and
    // stops where the next starts as before, as when the table has all its containers.
    s.lm.ensureLayoutForTextContainer(s.c(0));
    ASSERT_EQ(s.lm.textContainerForGlyphAtIndex(s.lm.numberOfGlyphs() - 1), nullptr);
    s.lm.resetStatistics();
    s.storage.replaceCharacters(Range(indexOf(s, QStringLiteral("r2\n")) + 2, 0), QStringLiteral("z"));
    s.lm.ensureLayoutForTextContainer(s.c(0));
    EXPECT_LE(s.lm.statistics().tableRowsLaidOut, 3);
    s.lm.resetStatistics();
    for (int guard = 0; guard < 1000; ++guard) {
        s.lm.ensureLayoutForTextContainer(s.c(s.lm.containerCount() - 1));
        if (s.lm.textContainerForGlyphAtIndex(s.lm.numberOfGlyphs() - 1))
            break;
        auto c = std::make_shared<TextContainer>(QSizeF(300, 200));
        c->setLineFragmentPadding(0);
        s.lm.addTextContainer(c);
    }
    const int containers = s.lm.containerCount();
    ASSERT_GT(containers, 20);
    ASSERT_NE(s.lm.textContainerForGlyphAtIndex(s.lm.numberOfGlyphs() - 1), nullptr);
    EXPECT_LE(s.lm.statistics().tableRowsLaidOut, Rows + 2 * containers);
    {
        Reference fraiche(s);
        for (int i = 0; i < containers; ++i)
            ASSERT_EQ(s.lm.glyphRangeForTextContainer(s.c(i)), fraiche.lm.glyphRangeForTextContainer(fraiche.lm.textContainer(i))) << i;
    }

    s.lm.resetStatistics();
    const int at = indexOf(s, QStringLiteral("r200\n"));
    s.storage.replaceCharacters(Range(at + 4, 0), QStringLiteral(" et encore"));
    s.lm.ensureLayoutUntilEnd();
    EXPECT_LE(s.lm.statistics().tableRowsLaidOut, 3);
    Reference fraiche(s);
    for (int i = 0; i < s.storage.length(); i += 7)
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), fraiche.lm.lineFragmentRectForGlyphAtIndex(i)) << "char " << i;
}

}  // namespace

namespace {

QImage painted(LayoutManager &lm, int container)
{
    TextContainer *c = lm.textContainer(container);
    QImage img(int(c->width()), int(c->height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    lm.drawTextContainer(&painter, c, QPointF(0, 0), [] { LayoutManager::DrawOptions o; o.screen = false; return o; }());
    return img;
}

// A long table with a header row and rows tied by row spans, edited in and around its cells
// (text typed, cells' paragraphs split and joined, rows taken away) while containers come and
// go: its rows are where a fresh layout puts them, and its header is drawn again above the
// rows that start a further container as a fresh layout draws it.
TEST(LayoutTables, EditsInALongTableWithAHeaderRowKeepEveryQueryAndCopyRight)
{
    std::mt19937 rng(qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") ? qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED") : 5);
    MutableAttributedString text(words(12) + QStringLiteral("\n"), bodyAttributes());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    table->setHeaderRowCount(1);
    for (int r = 0; r < 60; ++r) {
        for (int c = 0; c < 2; ++c) {
            if (c == 1 && r % 7 == 2)
                continue;  // covered by the cell above, which spans two rows
            const int span = c == 1 && r % 7 == 1 ? 2 : 1;
            auto cell = std::make_shared<TextTableBlock>(table, r, span, c, 1);
            cell->setContentWidth(90);
            cell->setWidth(3, TextBlock::Absolute, TextBlock::Padding);
            cell->setWidth(1, TextBlock::Absolute, TextBlock::Border);
            cell->setBorderColor(QColor(80, 80, 80));
            if (r == 0)
                cell->setBackgroundColor(QColor(150, 190, 255));
            ParagraphStyle ps;
            ps.textBlocks = {cell};
            const QString t = r == 0 ? QStringLiteral("titre %1").arg(c) : QStringLiteral("l%1c%2 ").arg(r).arg(c) + words(r % 5 * 3);
            text.append(AttributedString(t + QStringLiteral("\n"), withStyle(ps)));
        }
    }
    text.append(AttributedString(words(30) + QStringLiteral("\n"), bodyAttributes()));
    Flow s(text, 14, QSizeF(240, 160));
    s.lm.ensureLayoutUntilEnd();
    const auto tableChar = [&] {
        // A character of the table (or just after it).
        for (int guard = 0; guard < 1000; ++guard) {
            const int at = std::uniform_int_distribution<int>(0, s.storage.length() - 1)(rng);
            if (s.storage.attribute(Attr::ParagraphStyle, at).paragraphStyle().isInTable())
                return at;
        }
        return 0;
    };
    for (int round = 0; round < 90; ++round) {
        const int at = tableChar();
        switch (round % 6) {
        case 0:
        case 1: s.storage.replaceCharacters(Range(at, 0), round % 4 ? QStringLiteral("mot ") : QStringLiteral("longue suite de mots ")); break;
        case 2: s.storage.replaceCharacters(Range(at, 0), QStringLiteral("\n")); break;  // a cell's paragraph split
        case 3: s.storage.deleteCharacters(Range(at, std::min(2, s.storage.length() - 1 - at))); break;
        case 4:
            if (round % 12 == 4) {
                s.lm.removeTextContainerAt(std::uniform_int_distribution<int>(0, s.lm.containerCount() - 1)(rng));
            } else {
                auto c = std::make_shared<TextContainer>(QSizeF(240, round % 5 ? 160 : 100));
                c->setLineFragmentPadding(0);
                s.lm.insertTextContainer(c, std::uniform_int_distribution<int>(0, s.lm.containerCount())(rng));
            }
            break;
        case 5: {
            // A whole paragraph of a cell taken away (its cell goes when it was its only one).
            const Range para = s.storage.paragraphRange(Range(at, 0));
            if (para.length < s.storage.length())
                s.storage.deleteCharacters(para);
            break;
        }
        }
        s.lm.textContainerForGlyphAtIndex(std::min(at, s.storage.length() - 1));
        Reference fraiche(s);
        LayoutManager &ref = fraiche.lm;
        for (int i = 0; i < s.lm.containerCount(); ++i)
            ASSERT_EQ(s.lm.glyphRangeForTextContainer(s.c(i)), ref.glyphRangeForTextContainer(ref.textContainer(i)))
                << "round " << round << " container " << i;
        for (int i = 0; i < s.storage.length(); i += 5) {
            ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), ref.lineFragmentRectForGlyphAtIndex(i)) << "round " << round << " char " << i;
            ASSERT_EQ(s.lm.containerIndexForCharacter(i), ref.containerIndexForCharacter(i)) << round << " " << i;
        }
        if (round % 9 == 8)
            for (int i = 0; i < s.lm.containerCount(); ++i)
                ASSERT_EQ(painted(s.lm, i), painted(ref, i)) << "round " << round << " container " << i;
    }
}

// A line taken from before a table with a header row and put into the header's first cell, in
// one step: the header grows as much as the text before it shrank, so the rows after it start
// where they did. The rows that start a further container below a copy of the header go down
// with its new height (they were kept below a copy of the old one).
TEST(LayoutTables, AHeaderRowThatGrowsWhereTheRowsAfterItStayMovesTheRowsBelowItsCopies)
{
    MutableAttributedString text(QStringLiteral("court\n"), bodyAttributes());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    table->setHeaderRowCount(1);
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto cell = std::make_shared<TextTableBlock>(table, r, 1, c, 1);
            cell->setContentWidth(90);
            cell->setWidth(3, TextBlock::Absolute, TextBlock::Padding);
            ParagraphStyle ps;
            ps.textBlocks = {cell};
            const QString t = r == 0 ? QStringLiteral("titre %1").arg(c) : QStringLiteral("l%1c%2").arg(r).arg(c);
            text.append(AttributedString(t + QStringLiteral("\n"), withStyle(ps)));
        }
    }
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 12, QSizeF(240, 160));
    s.lm.ensureLayoutUntilEnd();
    ASSERT_GT(s.lm.containerIndexForCharacter(s.storage.length() - 1), 2);
    const int titre = indexOf(s, QStringLiteral("titre 0"));
    const int ligne = indexOf(s, QStringLiteral("l1c0"));
    const QRectF avant = s.lm.lineFragmentRectForGlyphAtIndex(ligne);
    const AttributedString dansLaCase(QStringLiteral("court\n"), s.storage.attributes(titre));
    s.storage.deleteCharacters(Range(0, 6));
    s.storage.replaceCharacters(Range(titre - 6, 0), dansLaCase);
    s.lm.ensureLayoutUntilEnd();
    ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(ligne), avant) << "the rows after the header start where they did";
    Reference fraiche(s);
    for (int i = 0; i < s.lm.containerCount(); ++i)
        ASSERT_EQ(s.lm.glyphRangeForTextContainer(s.c(i)), fraiche.lm.glyphRangeForTextContainer(fraiche.lm.textContainer(i))) << i;
    for (int i = 0; i < s.storage.length(); i += 3)
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), fraiche.lm.lineFragmentRectForGlyphAtIndex(i)) << "char " << i;
}

}  // namespace

namespace {

// A table made for a page, laid out in a narrower column: brought into the column, its columns
// in proportion, its text inside its cells (none of it drawn beyond the column); a table only
// as wide as the column and the edge it hangs over on each side keeps its widths, and so does
// one that reaches no further than the room the container allows past its edge (a margin).
TEST(LayoutTables, ATableWiderThanItsContainerIsNarrowedToIt)
{
    struct Case {
        double contentWidth;  // of each of three cells (each adds 4 + 4 of padding, 1 + 1 of border)
        double margin;
        double left, right;   // where the grid is
        double overhang = 0;
    };
    const double W = 200;
    for (const Case c : {Case{140, 0, 0, W}, Case{140, 30, 0, W}, Case{20, 30, 30, 30 + 90},
                         Case{W / 3 - 10 + 3.6, -5.4, -5.4, W + 5.4}, Case{75, 0, 0, 255, 72}, Case{140, 0, 0, W + 72, 72}}) {
        SCOPED_TRACE(c.contentWidth);
        MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
        const Table t = appendTable(text, {{QStringLiteral("a0 ") + words(6), QStringLiteral("b0"), QStringLiteral("c0 ") + words(8)}},
                                    c.contentWidth);
        t.table->setWidth(c.margin, TextBlock::Absolute, TextBlock::Margin, TextBlock::MinX);
        Flow s(text, 1, QSizeF(W, 600));
        s.c(0)->setTableOverhang(c.overhang);
        const auto box = [&](int col) {
            const int i = indexOf(s, QString(QChar('a' + col)) + QStringLiteral("0"));
            return s.lm.boundsRectForTextBlock(t.cells[0][size_t(col)].get(), Range(i, 1));
        };
        EXPECT_NEAR(box(0).left(), c.left, 0.01);
        EXPECT_NEAR(box(2).right(), c.right, 0.01);
        EXPECT_NEAR(box(0).width(), box(2).width(), 0.01);
        for (int col = 0; col < 3; ++col) {
            const int i = indexOf(s, QString(QChar('a' + col)) + QStringLiteral("0"));
            const Range cell = s.lm.rangeOfTextBlock(t.cells[0][size_t(col)].get(), i);
            for (int k = cell.location; k < cell.end() - 1; ++k)
                EXPECT_TRUE(box(col).contains(s.lm.boundingRectForGlyphRange(Range(k, 1), s.c(0)))) << col << " " << k;
        }
    }
}

}  // namespace

namespace {

// A table of one row whose one cell holds many lines (some in tables nested in it), laid out in
// containers given as the text asks for them: the row says how many it takes, and given them
// at once it is laid out once, as a fresh layout lays it out; each container's characters are
// those whose lines it holds.
TEST(LayoutTables, ARowTallerThanManyContainersSaysHowManyItTakesAndIsLaidOutOnceGivenThem)
{
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(1);
    auto cell = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    cell->setWidth(4, TextBlock::Absolute, TextBlock::Padding);
    for (int i = 0; i < 600; ++i) {
        ParagraphStyle ps;
        ps.textBlocks = {cell};
        if (i % 10 == 5) {
            // A nested table of one row and two cells.
            auto inner = std::make_shared<TextTable>();
            inner->setNumberOfColumns(2);
            for (int c = 0; c < 2; ++c) {
                ParagraphStyle nps;
                nps.textBlocks = {cell, std::make_shared<TextTableBlock>(inner, 0, 1, c, 1)};
                text.append(AttributedString(QStringLiteral("imbriquée %1.%2\n").arg(i).arg(c), withStyle(nps)));
            }
            continue;
        }
        text.append(AttributedString(QStringLiteral("ligne %1\n").arg(i), withStyle(ps)));
    }
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 1, QSizeF(300, 200));
    s.lm.ensureLayoutForTextContainer(s.c(0));
    ASSERT_EQ(s.lm.textContainerForGlyphAtIndex(s.lm.numberOfGlyphs() - 1), nullptr);
    const int voulus = s.lm.containersWanted();
    ASSERT_GT(voulus, 20);

    s.lm.resetStatistics();
    while (s.lm.containerCount() < voulus + 1) {
        auto c = std::make_shared<TextContainer>(QSizeF(300, 200));
        c->setLineFragmentPadding(0);
        s.lm.addTextContainer(c);
    }
    s.lm.ensureLayoutForTextContainer(s.c(s.lm.containerCount() - 1));
    ASSERT_NE(s.lm.textContainerForGlyphAtIndex(s.lm.numberOfGlyphs() - 1), nullptr);
    EXPECT_EQ(s.lm.containersWanted(), 0);
    EXPECT_LE(s.lm.statistics().tableRowsLaidOut, 2);

    Reference fraiche(s);
    for (int i = 0; i < s.storage.length(); i += 3)
        ASSERT_EQ(s.lm.lineFragmentRectForGlyphAtIndex(i), fraiche.lm.lineFragmentRectForGlyphAtIndex(i)) << "char " << i;
    for (int i = 0; i < s.storage.length(); ++i) {
        TextContainer *c = s.lm.textContainerForGlyphAtIndex(i);
        ASSERT_NE(c, nullptr) << i;
        const Range r = s.lm.glyphRangeForTextContainer(c);
        ASSERT_TRUE(i >= r.location && i < r.end()) << "char " << i << " outside its container's range";
    }
}

}  // namespace
