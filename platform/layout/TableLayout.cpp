// Tables: the grid of a table (cells, column widths, row heights), tables nested in a cell
// laid out as grids inside the cell's content, and tables at the top of the text placed row
// by row into the containers (a row that does not fit moves to the next container; a row
// taller than a container is cut over several).

#include "platform/layout/TableLayout.h"

#include "platform/layout/LayoutLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace LayoutInternal;
using P = LayoutManager::Private;

namespace LayoutInternal {

const TextTableBlock *tableBlockAt(const Para &para, int depth)
{
    if (depth < 0 || depth > kMaxTableNesting || depth >= int(para.cells.size()))
        return nullptr;
    return para.cells[size_t(depth)];
}

CellWork cellWork(const TextTableBlock &block, int p0, double avail)
{
    CellWork w;
    w.block = &block;
    w.p0 = p0;
    w.p1 = p0 + 1;
    w.row = std::clamp(block.startingRow(), 0, kMaxTableRows - 1);
    w.rowSpan = std::clamp(block.rowSpan(), 1, kMaxTableRows);
    w.col = std::clamp(block.startingColumn(), 0, kMaxTableColumns - 1);
    w.colSpan = std::clamp(block.columnSpan(), 1, kMaxTableColumns);
    auto lw = [&](TextBlock::Layer layer, TextBlock::Edge e) { return nonNeg(block.resolvedWidth(layer, e, avail)); };
    w.marginL = lw(TextBlock::Margin, TextBlock::MinX);
    w.marginR = lw(TextBlock::Margin, TextBlock::MaxX);
    w.marginT = lw(TextBlock::Margin, TextBlock::MinY);
    w.marginB = lw(TextBlock::Margin, TextBlock::MaxY);
    // In a table whose borders collapse, a cell's side borders lie on the grid lines, over its
    // padding: its text has the cell's width less its margins and padding only. Its top and
    // bottom borders still push the text down, each by half its width: the rule between two
    // rows lies across the line between them, half in each (collapseRowRules gives the table's
    // top and bottom rows their whole outer rule).
    const bool collapse = block.table() && block.table()->collapsesBorders();
    const double sideL = collapse ? 0 : lw(TextBlock::Border, TextBlock::MinX);
    const double sideR = collapse ? 0 : lw(TextBlock::Border, TextBlock::MaxX);
    const double k = collapse ? 0.5 : 1.0;
    w.insetL = w.marginL + sideL + lw(TextBlock::Padding, TextBlock::MinX);
    w.insetR = w.marginR + sideR + lw(TextBlock::Padding, TextBlock::MaxX);
    w.insetT = w.marginT + k * lw(TextBlock::Border, TextBlock::MinY) + lw(TextBlock::Padding, TextBlock::MinY);
    w.insetB = w.marginB + k * lw(TextBlock::Border, TextBlock::MaxY) + lw(TextBlock::Padding, TextBlock::MaxY);
    return w;
}

void collapseRowRules(CellWork &w, int tableRows, double avail)
{
    const TextTableBlock &block = *w.block;
    if (!block.table() || !block.table()->collapsesBorders())
        return;
    if (firstRowOf(block) == 0)
        w.insetT += 0.5 * nonNeg(block.resolvedWidth(TextBlock::Border, TextBlock::MinY, avail));
    if (lastRowOf(block) >= tableRows - 1)
        w.insetB += 0.5 * nonNeg(block.resolvedWidth(TextBlock::Border, TextBlock::MaxY, avail));
}

double cellMinimumHeight(const TextTableBlock &block)
{
    double minH = 0;
    if (block.valueType(TextBlock::MinimumHeight) == TextBlock::Absolute)
        minH = std::max(minH, nonNeg(block.value(TextBlock::MinimumHeight)));
    if (block.valueType(TextBlock::Height) == TextBlock::Absolute)
        minH = std::max(minH, nonNeg(block.value(TextBlock::Height)));
    return minH;
}

double verticalAlignmentOffset(const CellWork &cell, double rowsHeight)
{
    const double spare = std::max(0.0, rowsHeight - cell.outerHeight);
    switch (cell.block->verticalAlignment()) {
    case TextBlock::Middle: return spare / 2;
    case TextBlock::Bottom: return spare;
    default: return 0;
    }
}

void ColumnWidths::add(const CellWork &w, double avail)
{
    const double cw = w.block->resolvedContentWidth(avail);
    if (!(cw > 0) || !std::isfinite(cw))
        return;
    const double outer = std::min(cw, kMaxLength) + w.insetL + w.insetR;
    const int end = std::min(w.col + std::max(w.colSpan, 1), kMaxTableColumns);
    double &v = cells[{w.col, end}];
    v = std::max(v, outer);
}

std::vector<double> ColumnWidths::widths(int columns) const
{
    std::vector<double> colW(size_t(std::max(columns, 1)), 0);
    const int n = int(colW.size());
    // Cells of one column: the widest.
    std::vector<std::tuple<int, int, double>> spans;
    for (const auto &[range, width] : cells) {
        const auto [a, e] = range;
        if (a < 0 || a >= n)
            continue;
        if (e - a == 1)
            colW[size_t(a)] = std::max(colW[size_t(a)], width);
        else
            spans.emplace_back(a, std::min(e, n), width);
    }
    if (spans.empty())
        return colW;
    // Cells across columns (as a grid with hair-thin columns between cells that nearly line up
    // has them): a span with one column still unknown gives it what its width leaves, in
    // passes both ways so that a chain of spans settles from either end; a column left at 0
    // by its span is kept at a hair's width, known.
    constexpr double kHair = 0.001;
    constexpr int kMaxPasses = 16;
    std::vector<double> known(size_t(n) + 1);
    std::vector<int> unknown(size_t(n) + 1);
    bool changed = true;
    for (int pass = 0; pass < kMaxPasses && changed; ++pass) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            known[size_t(i) + 1] = known[size_t(i)] + colW[size_t(i)];
            unknown[size_t(i) + 1] = unknown[size_t(i)] + (colW[size_t(i)] <= 0 ? 1 : 0);
        }
        const auto settle = [&](const std::tuple<int, int, double> &span) {
            const auto [a, e, width] = span;
            if (unknown[size_t(e)] - unknown[size_t(a)] != 1)
                return;
            // The one unknown column: where the count of unknown ones steps up.
            const auto at = std::upper_bound(unknown.begin() + a, unknown.begin() + e + 1, unknown[size_t(a)]);
            const int k = int(at - unknown.begin()) - 1;
            if (k < a || k >= e || colW[size_t(k)] > 0)
                return;  // settled already in this pass: the sums are seen afresh in the next
            colW[size_t(k)] = std::max(width - (known[size_t(e)] - known[size_t(a)]), kHair);
            changed = true;
        };
        if (pass % 2 == 0)
            std::for_each(spans.cbegin(), spans.cend(), settle);
        else
            std::for_each(spans.crbegin(), spans.crend(), settle);
    }
    // Spans over several unknown columns share what their width leaves among them.
    for (const auto &[a, e, width] : spans) {
        double sum = 0;
        int count = 0;
        for (int k = a; k < e; ++k) {
            sum += colW[size_t(k)];
            count += colW[size_t(k)] <= 0 ? 1 : 0;
        }
        if (count == 0 || width - sum <= 0)
            continue;
        for (int k = a; k < e; ++k)
            if (colW[size_t(k)] <= 0)
                colW[size_t(k)] = (width - sum) / count;
    }
    return colW;
}

std::vector<double> columnEdges(std::vector<double> colW, const TextTable *table, double avail, double left, double overhang)
{
    avail = std::max(1.0, avail);
    double known = 0;
    int unknown = 0;
    for (double v : colW) {
        known += v;
        unknown += v <= 0;
    }
    if (unknown > 0) {
        const double share = std::max(kMinColumnWidth, (avail - known) / unknown);
        for (double &v : colW)
            if (v <= 0)
                v = share;
    }
    // The table's own left margin (a centred or indented table) moves the grid. A negative one
    // makes it hang before the text's edge (as far as a cell's margin, so that the first
    // cell's text lines up with the text around), bounded to stay near the page.
    const double asked = table ? table->resolvedWidth(TextBlock::Margin, TextBlock::MinX, avail) : 0;
    double margin = std::isfinite(asked) ? std::clamp(asked, -kMaxTableHang, std::max(avail, 0.0)) : 0;
    // A table wider than the room it is laid out in (a page-wide table in a column) is brought
    // into it: its indent first, then its columns in proportion. It may reach past the right
    // edge as far as it hangs before the left one, or as the room allows (a page's margin).
    double total = 0;
    for (double v : colW)
        total += v;
    const double right = avail + std::max({0.0, -margin, std::isfinite(overhang) ? overhang : 0.0});
    if (margin + total > right + kOverhangSlack) {
        if (margin > 0)
            margin = std::max(0.0, right - total);
        if (margin + total > right + kOverhangSlack && total > 0) {
            const double scale = std::max(right - margin, 1.0) / total;
            for (double &v : colW)
                v *= scale;
        }
    }
    std::vector<double> colX(colW.size() + 1, left + margin);
    for (size_t i = 0; i < colW.size(); ++i)
        colX[i + 1] = colX[i] + colW[i];
    return colX;
}

int firstRowOf(const TextTableBlock &block) { return std::clamp(block.startingRow(), 0, kMaxTableRows - 1); }

int lastRowOf(const TextTableBlock &block)
{
    return std::min(firstRowOf(block) + std::clamp(block.rowSpan(), 1, kMaxTableRows) - 1, kMaxTableRows - 1);
}

TableGrid::TableGrid(const std::vector<Para> &paras, int p0, int p1, int depth, double avail, double left)
{
    avail = std::max(1.0, avail);
    const TextTableBlock *firstBlock = tableBlockAt(paras[p0], depth);
    const TextTable *table = firstBlock ? firstBlock->table().get() : nullptr;
    for (int i = p0; i < p1; ++i) {
        const TextTableBlock *b = tableBlockAt(paras[i], depth);
        if (!b)
            b = firstBlock;  // not expected: the caller gives the paragraphs of one table
        if (cells.empty() || cells.back().block != b)
            cells.push_back(cellWork(*b, i, avail));
        cells.back().p1 = i + 1;
    }
    columns = std::clamp(table ? table->numberOfColumns() : 1, 1, kMaxTableColumns);
    rows = 1;
    for (const CellWork &w : cells) {
        columns = std::max(columns, std::min(w.col + w.colSpan, kMaxTableColumns));
        rows = std::max(rows, std::min(w.row + w.rowSpan, kMaxTableRows));
    }
    for (CellWork &w : cells)
        collapseRowRules(w, rows, avail);
    // Column widths: from the cells that state a width; the rest share what is left.
    ColumnWidths widths;
    for (const CellWork &w : cells)
        widths.add(w, avail);
    colX = columnEdges(widths.widths(columns), table, avail, left);
    rowH.assign(rows, 0);
}

TableGrid::TableGrid(const std::vector<Para> &paras, int p0, int p1, const TableInfo &info, double avail)
{
    avail = std::max(1.0, avail);
    for (int i = p0; i < p1; ++i) {
        const TextTableBlock *b = paras[i].cell;
        if (!b)
            b = paras[p0].cell;  // not expected: the caller gives the paragraphs of one table
        if (cells.empty() || cells.back().block != b)
            cells.push_back(cellWork(*b, i, avail));
        cells.back().p1 = i + 1;
    }
    firstRow = kMaxTableRows;
    for (const CellWork &w : cells)
        firstRow = std::min(firstRow, w.row);
    if (cells.empty())
        firstRow = 0;
    rows = 1;
    for (CellWork &w : cells) {
        collapseRowRules(w, info.rows, avail);
        w.row -= firstRow;
        rows = std::max(rows, std::min(w.row + w.rowSpan, kMaxTableRows));
    }
    columns = std::max(1, int(info.colX.size()) - 1);
    colX = info.colX;
    rowH.assign(rows, 0);
}

int TableGrid::firstColumn(const CellWork &w) const { return std::min(w.col, columns - 1); }

int TableGrid::endColumn(const CellWork &w) const
{
    return std::max(std::min(columns, w.col + w.colSpan), firstColumn(w) + 1);
}

double TableGrid::contentWidth(const CellWork &w) const { return std::max(1.0, outerWidth(w) - w.insetL - w.insetR); }

int TableGrid::lastRow(const CellWork &w) const { return std::min(rows - 1, w.row + w.rowSpan - 1); }

double TableGrid::rowsHeight(const CellWork &w) const
{
    double h = 0;
    for (int r = std::min(w.row, rows - 1); r <= lastRow(w); ++r)
        h += rowH[r];
    return h;
}

void TableGrid::measure(const std::function<double(CellWork &, double)> &layOut)
{
    for (CellWork &w : cells) {
        w.nested.clear();
        w.contentHeight = layOut(w, contentWidth(w));
        w.outerHeight = std::max(w.contentHeight + w.insetT + w.insetB, cellMinimumHeight(*w.block));
    }
    rowH.assign(rows, 0);
    for (const CellWork &w : cells)
        if (w.rowSpan == 1)
            rowH[w.row] = std::max(rowH[w.row], w.outerHeight);
    for (const CellWork &w : cells) {
        if (w.rowSpan <= 1)
            continue;
        const double sum = rowsHeight(w);
        if (sum < w.outerHeight)
            rowH[lastRow(w)] += w.outerHeight - sum;
    }
}

std::vector<int> TableGrid::rowBands() const
{
    std::vector<int> bandEnd(rows);
    for (int r = 0; r < rows; ++r)
        bandEnd[r] = r;
    for (const CellWork &w : cells)
        bandEnd[w.row] = std::max(bandEnd[w.row], lastRow(w));
    return bandEnd;
}

QRectF TableGrid::borderBox(const CellWork &w, double top, double height) const
{
    return QRectF(colX[firstColumn(w)] + w.marginL, top + w.marginT, std::max(0.0, outerWidth(w) - w.marginL - w.marginR),
                  std::max(0.0, height - w.marginT - w.marginB));
}

void moveLines(std::vector<Para> &paras, int p0, int p1, double dx, double dy)
{
    for (int i = p0; i < p1; ++i)
        for (PlacedLine &l : paras[i].lines) {
            l.rect.translate(dx, dy);
            l.used.translate(dx, dy);
            l.offset += QPointF(dx, dy);
        }
}

}  // namespace LayoutInternal

// =============================================================================================
// Tables nested in a cell
// =============================================================================================

double P::layoutCellContent(int p0, int p1, int depth, double width, int container, std::vector<CellBox> &boxes)
{
    Cursor lc{container, 0};
    for (int i = p0; i < p1;) {
        const TextTableBlock *inner = tableBlockAt(paras[i], depth + 1);
        if (!inner) {
            placeParagraph(i, lc, Frame{false, width});
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < p1) {
            const TextTableBlock *b = tableBlockAt(paras[j], depth + 1);
            if (!b || b->table() != inner->table())
                break;
            ++j;
        }
        std::vector<CellBox> inBoxes;
        const double h = layoutNestedTable(i, j, depth + 1, width, container, inBoxes);
        moveLines(paras, i, j, 0, lc.y);
        for (CellBox &b : inBoxes) {
            b.rect.translate(0, lc.y);
            boxes.push_back(b);
        }
        lc.y += h;
        lc.spaceAbove = 0;
        i = j;
    }
    return lc.y;
}

double P::layoutNestedTable(int p0, int p1, int depth, double avail, int container, std::vector<CellBox> &boxes)
{
    TableGrid grid(paras, p0, p1, depth, avail, 0);
    grid.measure([&](CellWork &w, double contentW) { return layoutCellContent(w.p0, w.p1, depth, contentW, container, w.nested); });
    std::vector<double> rowTop(grid.rows + 1, 0);
    for (int r = 0; r < grid.rows; ++r)
        rowTop[r + 1] = rowTop[r] + grid.rowH[r];
    for (CellWork &w : grid.cells) {
        const double h = grid.rowsHeight(w);
        const double dx = grid.colX[grid.firstColumn(w)] + w.insetL;
        const double dy = rowTop[w.row] + w.insetT + verticalAlignmentOffset(w, h);
        moveLines(paras, w.p0, w.p1, dx, dy);
        CellBox box;
        box.block = w.block;
        box.container = container;
        box.rect = grid.borderBox(w, rowTop[w.row], h);
        boxes.push_back(box);
        for (CellBox nb : w.nested) {
            nb.rect.translate(dx, dy);
            boxes.push_back(nb);
        }
    }
    return rowTop[grid.rows];
}

// =============================================================================================
// Tables in the text flow: a band of rows at a time into the containers
// =============================================================================================

void P::indexTables(int from, int to)
{
    const int n = int(paras.size());
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    for (int i = from; i < to;) {
        if (!paras[i].table) {
            ++i;
            continue;
        }
        const TextTable *table = paras[i].table;
        // The paragraphs before the first one asked about keep their offsets.
        int s = i;
        if (i == from && paras[i].tableBack > 0) {
            const int back = std::clamp(i - paras[i].tableBack, 0, i);
            if (paras[back].table == table)
                s = back;
        }
        while (s > 0 && paras[s - 1].table == table)
            --s;
        int e = i + 1;
        while (e < n && paras[e].table == table)
            ++e;
        indexTable(s, e);
        i = e;
    }
}

void P::indexTable(int s, int e)
{
    const TextTable *table = paras[s].table;
    std::shared_ptr<TableHeader> header;
    for (int j = s; j < e; ++j) {
        Para &p = paras[j];
        if (!header && p.tableHeader && p.tableHeader->table == table)
            header = p.tableHeader;
        p.tableHeader.reset();
        p.tableInfo.reset();
        p.tableBack = j - s;
        p.itemLength = 1;
    }
    paras[s].tableHeader = std::move(header);
    paras[s].tableLength = e - s;
    // Bands: a paragraph starts one when its cell starts below every row the band's cells
    // reach. Cells listed against the order of the rows make the table one item.
    bool inOrder = true;
    int head = s, firstRow = 0, lastRow = -1;
    for (int j = s; j < e; ++j) {
        Para &p = paras[j];
        if (j == s || p.cell != paras[j - 1].cell) {
            const int r = firstRowOf(*p.cell);
            if (j == s || r > lastRow) {
                paras[head].itemLength = j - head;
                head = j;
                firstRow = r;
                lastRow = lastRowOf(*p.cell);
            } else if (r < firstRow) {
                inOrder = false;
                break;
            } else {
                lastRow = std::max(lastRow, lastRowOf(*p.cell));
            }
        }
        p.itemBack = j - head;
    }
    if (!inOrder) {
        for (int j = s; j < e; ++j)
            paras[j].itemBack = j - s;
        head = s;
    }
    paras[head].itemLength = e - head;
}

const TableInfo &P::tableInfoFor(int first, double avail, double left, double overhang)
{
    Para &head = paras[first];
    if (head.tableInfo && head.tableInfo->avail == avail && head.tableInfo->left == left && head.tableInfo->overhang == overhang)
        return *head.tableInfo;
    auto info = std::make_shared<TableInfo>();
    info->avail = avail;
    info->left = left;
    info->overhang = overhang;
    const TextTable *table = head.table;
    const int end = std::clamp(first + head.tableLength, first + 1, int(paras.size()));
    int columns = std::clamp(table ? table->numberOfColumns() : 1, 1, kMaxTableColumns);
    int rows = 1;
    // Column widths: from the cells that state a width; the rest share what is left.
    ColumnWidths widths;
    const TextTableBlock *last = nullptr;
    for (int i = first; i < end; ++i) {
        const TextTableBlock *b = paras[i].cell;
        if (!b || b == last)
            continue;
        last = b;
        const CellWork w = cellWork(*b, i, std::max(1.0, avail));
        columns = std::max(columns, std::min(w.col + w.colSpan, kMaxTableColumns));
        rows = std::max(rows, std::min(w.row + w.rowSpan, kMaxTableRows));
        widths.add(w, std::max(1.0, avail));
    }
    info->columns = columns;
    info->rows = rows;
    info->colX = columnEdges(widths.widths(columns), table, avail, left, overhang);
    // The header: the bands holding the first headerRowCount() rows, unless they are all of it.
    const int h = table ? std::min(table->headerRowCount(), rows) : 0;
    if (h > 0) {
        int endRow = 0;
        for (int i = first; i < end; i = itemEnd(i)) {
            int firstRow = kMaxTableRows, lastRow = -1;
            for (int j = i; j < itemEnd(i); ++j) {
                firstRow = std::min(firstRow, firstRowOf(*paras[j].cell));
                lastRow = std::max(lastRow, lastRowOf(*paras[j].cell));
            }
            if (firstRow >= h)
                break;
            endRow = lastRow + 1;
        }
        info->headerEnd = endRow < rows ? endRow : 0;
    }
    head.tableInfo = std::move(info);
    return *head.tableInfo;
}

namespace {

// A row (or rows tied by row spans) cut over containers: continuous coordinates where
// piece k covers [k·H, (k+1)·H), piece 0 starting at the band's top in its first container.
struct SplitRow {
    int container = -1;  // container of piece 0
    double top = 0, pieceHeight = 0, end = 0;  // the row's top and bottom (continuous)
    int pieces = 0;
};

int pieceOf(double v, double H) { return std::max(0, int(std::floor((v + kEps) / H))); }

// Lines of a cell starting at y0 (continuous coordinates) cut into pieces of height H; a line
// that would cross a piece's end starts the next piece below its top inset. Returns the bottom
// of the last line; moves the lines when place is given.
double splitCellLines(std::vector<Para> &paras, const CellWork &w, double y0, double H,
                      const std::function<void(PlacedLine &, int, double)> *place)
{
    const int firstPiece = pieceOf(y0, H);
    auto pieceTop = [&](int k) { return k == firstPiece ? y0 : k * H; };
    double shift = 0, bottom = y0 + w.insetT;
    int piece = firstPiece;
    // Top to bottom (the columns of a nested table are side by side).
    std::vector<PlacedLine *> order;
    for (int i = w.p0; i < w.p1; ++i)
        for (PlacedLine &l : paras[i].lines)
            order.push_back(&l);
    std::stable_sort(order.begin(), order.end(), [](const PlacedLine *a, const PlacedLine *b) { return a->rect.top() < b->rect.top(); });
    for (PlacedLine *lp : order) {
        PlacedLine &l = *lp;
        double top = y0 + w.insetT + l.rect.top() + shift;
        while (top + l.rect.height() > (piece + 1) * H - w.insetB + kEps && top > pieceTop(piece) + w.insetT + kEps) {
            const double target = (piece + 1) * H + w.insetT;
            shift += target - top;
            top = target;
            ++piece;
        }
        bottom = std::max(bottom, top + l.rect.height());
        if (place)
            (*place)(l, piece, top - piece * H);
    }
    return bottom;
}

// The first y at or below y where a band of height h across the table's width [tableL, tableR]
// meets no exclusion of the container (its height when none is left above its bottom).
double belowExclusions(const TextContainer &c, double y, double h, double tableL, double tableR)
{
    const double H = c.height();
    for (int guard = 0; guard < 1000; ++guard) {
        const double bottom = c.hasUnlimitedHeight() ? y + h : std::min(y + h, H);
        double lowest = -1;
        for (const QRectF &ex : c.exclusionRects()) {
            if (ex.right() <= tableL + kEps || ex.left() >= tableR - kEps || ex.bottom() <= y + kEps
                || ex.top() >= std::max(bottom, y + 1) - kEps)
                continue;
            lowest = std::max(lowest, ex.bottom());
        }
        if (lowest <= y)
            return y;
        y = lowest;
        if (!c.hasUnlimitedHeight() && y >= H - kEps)
            return H;
    }
    return y;
}

// Places one band of a table's rows (its cells laid out in their own coordinates) into the
// containers from a cursor: rows go down the container, to the next one when they do not fit,
// cut over containers when they are taller than a container; header rows go again at the top
// of a further container. Then each cell's lines and boxes are moved into their places.
class TablePlacer
{
public:
    TablePlacer(P &d, TableGrid &grid, const TableInfo &info, int first, int end, int tf, Cursor &cur)
        : d(d), paras(d.paras), grid(grid), first(first), end(end), tf(tf), cur(cur), item(d.paras[first]),
          headerEnd(info.headerEnd), nrow(grid.rows), rowH(grid.rowH), bandEnd(grid.rowBands()), rowTop(nrow, 0),
          rowContainer(nrow, -1), split(nrow), y(cur.y), atTop(y <= kEps), tableL(grid.colX.front()),
          tableR(grid.colX.back())
    {
    }

    bool place()
    {
        item.boxes.clear();
        item.headerRepeats.clear();
        item.headerUsed = std::numeric_limits<double>::quiet_NaN();
        takeHeader();
        placeRows();
        if (holdsHeader)
            recordHeader();
        moveCellsIntoPlace();
        noteItemContainers();
        return ok;
    }

    // Where the text goes on below the table.
    double bottom() const { return y; }

private:
    // Header rows: placed in this band (the table's first band sets them out afresh), or drawn
    // again above a row of it that starts a further container.
    void takeHeader()
    {
        if (headerEnd > 0) {
            if (!paras[tf].tableHeader) {
                paras[tf].tableHeader = std::make_shared<TableHeader>();
                paras[tf].tableHeader->table = paras[tf].table;
            }
            header = paras[tf].tableHeader.get();
        }
        holdsHeader = header && grid.firstRow < headerEnd;
        if (holdsHeader && first == tf) {
            for (int c : header->copies)
                d.touchContainer(c);  // they show a copy of what is placed again now
            header->container = -1;
            header->top = header->height = 0;
            header->paragraphs = 0;
        }
    }

    void placeRows()
    {
        for (int r = 0; r < nrow && ok;) {
            int e = bandEnd[r];
            for (int j = r; j <= e; ++j)
                e = std::max(e, bandEnd[j]);
            double bh = 0;
            for (int j = r; j <= e; ++j)
                bh += rowH[j];
            const bool splitHere = findRoomForRows(bh);
            if (!ok)
                break;
            atTop = false;
            if (splitHere) {
                splitRows(r, e);
            } else {
                for (int j = r; j <= e; ++j) {
                    rowTop[j] = y;
                    rowContainer[j] = cur.container;
                    y += rowH[j];
                }
            }
            r = e + 1;
        }
    }

    void nextContainer()
    {
        d.advanceContainer(cur);
        y = 0;
        atTop = true;
    }

    // Moves y (and the cursor to further containers) to where rows bh tall go: below the
    // exclusions across the table, after the header drawn again at the top of a further
    // container. True when they are to be cut over containers from there; ok is false when
    // the containers run out.
    bool findRoomForRows(double bh)
    {
        for (;;) {
            if (cur.container >= d.containers.size()) {
                ok = false;
                return false;
            }
            const TextContainer *c = d.containers[cur.container].get();
            const double H = c->height();
            if (header && !holdsHeader && atTop && !c->hasUnlimitedHeight())
                repeatHeader(*c);
            // Rows keep out of exclusions across the table's width: they go on below them (a
            // container blocked to its bottom receives none).
            y = belowExclusions(*c, y, bh, tableL, tableR);
            if (!c->hasUnlimitedHeight() && y >= H - kEps) {
                nextContainer();
                continue;
            }
            if (c->hasUnlimitedHeight() || y + bh <= H + kEps)
                return false;
            // A row (or rows tied by a row span) taller than the room a container can give is
            // cut where it is, unless too little room is left.
            if (H - y >= kMinRowRoom && (bh > H + kEps || atTop) && H > 1)
                return true;
            if (atTop)
                return false;  // nowhere better: it overflows this container
            nextContainer();
        }
    }

    // A row going on at the top of a further container: the header first, when it leaves at
    // least half the container to the rows.
    void repeatHeader(const TextContainer &c)
    {
        const double H = c.height();
        item.headerUsed = header->container >= 0 ? header->height : -1;
        if (header->container >= 0 && cur.container != header->container && repeatedIn != cur.container
            && header->height <= H / 2) {
            repeatedIn = cur.container;
            const double top = belowExclusions(c, y, header->height, tableL, tableR);
            if (top + header->height <= H + kEps) {
                item.headerRepeats.push_back(HeaderRepeat{cur.container, top - header->top});
                header->copies.insert(cur.container);
                y = top + header->height;
            }
        }
    }

    // Rows [r, e] cut over containers from y: their cells go on at the top of the next
    // containers. Row by row: a row ends below its own height and below every cell ending in it.
    void splitRows(int r, int e)
    {
        const double H = d.containers[cur.container]->height();
        double endY = y;
        for (int j = r; j <= e; ++j) {
            const double top = endY;
            split[j].top = top;
            double bottom = top + rowH[j];
            for (const CellWork &w : grid.cells)
                if (grid.lastRow(w) == j && w.row >= r)
                    bottom = std::max(bottom, splitCellLines(paras, w, split[w.row].top, H, nullptr) + w.insetB);
            split[j].end = bottom;
            endY = bottom;
        }
        int pieces = int(std::floor((endY - kEps) / H)) + 1;
        // More pieces than containers left: placed as far as they go (what lies beyond
        // the last one waits for the next container), so that the containers given are
        // seen holding it and more are added; the band is laid out again from its top then.
        if (cur.container + pieces > d.containers.size()) {
            d.itemContainersWanted = std::max(d.itemContainersWanted, cur.container + pieces);
            pieces = int(d.containers.size()) - cur.container;
            ok = false;
        }
        for (int j = r; j <= e; ++j) {
            split[j].container = cur.container;
            split[j].pieceHeight = H;
            split[j].pieces = pieces;
            const int k = pieceOf(split[j].top, H);
            rowTop[j] = split[j].top - k * H;
            rowContainer[j] = cur.container + k;
        }
        for (int k = 1; k < pieces; ++k)
            d.advanceContainer(cur);
        y = ok ? endY - (pieces - 1) * H : H;
    }

    // The header rows as placed: drawn again only when they lie whole in one container.
    void recordHeader()
    {
        bool whole = ok;
        double height = 0;
        for (int j = 0; j < nrow && whole; ++j) {
            whole = rowContainer[j] == rowContainer[0] && split[j].pieces == 0;
            height += rowH[j];
        }
        if (!whole)
            header->container = -1;
        else if (first == tf)
            *header = TableHeader{header->table, rowContainer[0], rowTop[0], height, 0, std::move(header->copies)};
        else if (header->container == rowContainer[0])
            header->height += height;
        else
            header->container = -1;
        header->paragraphs = end - tf;
    }

    // Each cell's lines moved into place, with its box and its nested tables' boxes.
    void moveCellsIntoPlace()
    {
        for (CellWork &w : grid.cells) {
            const int row = std::min(w.row, nrow - 1);
            if (rowContainer[row] < 0) {
                for (int i = w.p0; i < w.p1; ++i)
                    paras[i].lines.clear();
                continue;
            }
            if (split[row].pieces > 0)
                moveSplitCell(w, split[row]);
            else
                moveCell(w, row);
        }
    }

    void moveCell(const CellWork &w, int row)
    {
        const double h = grid.rowsHeight(w);
        const double x = grid.colX[grid.firstColumn(w)];
        const double dx = x + w.insetL;
        const double dy = rowTop[row] + w.insetT + verticalAlignmentOffset(w, h);
        moveLines(paras, w.p0, w.p1, dx, dy);
        for (int i = w.p0; i < w.p1; ++i)
            for (PlacedLine &l : paras[i].lines)
                l.container = rowContainer[row];
        CellBox box;
        box.block = w.block;
        box.container = rowContainer[row];
        box.rect = grid.borderBox(w, rowTop[row], h);
        item.boxes.push_back(box);
        for (CellBox nb : w.nested) {
            nb.rect.translate(dx, dy);
            nb.container = rowContainer[row];
            item.boxes.push_back(nb);
        }
    }

    // A line of a cut cell as moved: its top in the cell, its piece, how far it went down.
    struct Moved {
        double localTop;
        int piece;
        double dy;
    };

    // A cell of rows cut over containers (sr, the row it starts in): its lines cut into the
    // pieces, its box and its nested tables' boxes one per container they cross.
    void moveSplitCell(const CellWork &w, const SplitRow &sr)
    {
        const double x = grid.colX[grid.firstColumn(w)];
        const double dx = x + w.insetL;
        std::vector<Moved> moved;  // in the order splitCellLines went (top to bottom)
        const std::function<void(PlacedLine &, int, double)> place = [&](PlacedLine &l, int piece, double top) {
            const double dy = top - l.rect.top();
            moved.push_back(Moved{l.rect.top(), piece, dy});
            l.container = sr.container + piece;
            l.rect.translate(dx, dy);
            l.used.translate(dx, dy);
            l.offset += QPointF(dx, dy);
        };
        splitCellLines(paras, w, sr.top, sr.pieceHeight, &place);
        // Lines past the last container wait for the next one (each paragraph's lines go
        // top to bottom: those are the last of it).
        const int nContainers = int(d.containers.size());
        for (int i = w.p0; i < w.p1; ++i)
            std::erase_if(paras[i].lines, [nContainers](const PlacedLine &l) { return l.container >= nContainers; });
        const double H = sr.pieceHeight;
        const int lastRow = grid.lastRow(w);
        const double end = split[lastRow].pieces > 0 ? split[lastRow].end : sr.end;
        const int kA = pieceOf(sr.top, H), kB = std::max(kA, int(std::floor((end - kEps) / H)));
        for (int k = kA; k <= kB; ++k) {
            const double top = k == kA ? sr.top - k * H + w.marginT : 0;
            const double bottom = k < kB ? H : end - k * H - w.marginB;
            CellBox box;
            box.block = w.block;
            box.container = sr.container + k;
            if (box.container >= nContainers)
                break;
            box.rect = QRectF(x + w.marginL, top, std::max(0.0, grid.outerWidth(w) - w.marginL - w.marginR),
                              std::max(0.0, bottom - top));
            item.boxes.push_back(box);
        }
        splitNestedBoxes(w, sr, dx, moved);
    }

    // Nested cells of a cut cell follow their first and last lines (one box per container
    // crossed), after the cell's own boxes. The lines went top to bottom: those of a nested
    // cell are found by halving.
    void splitNestedBoxes(const CellWork &w, const SplitRow &sr, double dx, const std::vector<Moved> &moved)
    {
        const double H = sr.pieceHeight;
        const int nContainers = int(d.containers.size());
        const auto byTop = [](const Moved &m, double top) { return m.localTop < top; };
        for (const CellBox &nb : w.nested) {
            const Moved *a = nullptr, *z = nullptr;
            const auto from = std::lower_bound(moved.cbegin(), moved.cend(), nb.rect.top() - kEps, byTop);
            const auto to = std::lower_bound(from, moved.cend(), nb.rect.bottom() - kEps, byTop);
            if (from != to) {
                a = &*from;
                z = &*(to - 1);
            }
            if (!a && !moved.empty())
                a = z = &moved.back();
            const int kFirst = a ? a->piece : pieceOf(sr.top, H), kLast = z ? std::max(z->piece, kFirst) : kFirst;
            const double dyFirst = a ? a->dy : sr.top + w.insetT - kFirst * H, dyLast = z ? z->dy : dyFirst;
            for (int k = kFirst; k <= kLast; ++k) {
                CellBox part = nb;
                const double top = k == kFirst ? nb.rect.top() + dyFirst : 0;
                const double bottom = k == kLast ? std::min(H, nb.rect.bottom() + dyLast) : H;
                part.rect = QRectF(nb.rect.left() + dx, top, nb.rect.width(), std::max(0.0, bottom - top));
                part.container = sr.container + k;
                if (part.container < nContainers)
                    item.boxes.push_back(part);
            }
        }
    }

    // The containers the item's lines, boxes and header copies are in, on each of its
    // paragraphs.
    void noteItemContainers()
    {
        int minC = std::numeric_limits<int>::max(), maxC = -1;
        for (int i = first; i < end; ++i) {
            paras[i].placed = true;
            for (const PlacedLine &l : paras[i].lines) {
                minC = std::min(minC, l.container);
                maxC = std::max(maxC, l.container);
            }
        }
        for (const CellBox &b : item.boxes) {
            minC = std::min(minC, b.container);
            maxC = std::max(maxC, b.container);
        }
        for (const HeaderRepeat &rep : item.headerRepeats) {
            minC = std::min(minC, rep.container);
            maxC = std::max(maxC, rep.container);
        }
        for (int i = first; i < end; ++i) {
            paras[i].itemMinContainer = minC;
            paras[i].itemMaxContainer = ok && maxC >= 0 ? maxC : std::numeric_limits<int>::max();
            paras[i].itemHead = i == first;
        }
    }

    P &d;
    std::vector<Para> &paras;
    TableGrid &grid;
    const int first, end, tf;
    Cursor &cur;
    Para &item;
    const int headerEnd;
    TableHeader *header = nullptr;
    bool holdsHeader = false;
    int repeatedIn = -1;  // the last container given a copy of the header
    const int nrow;
    const std::vector<double> &rowH;
    // Bands: rows tied together by row spans move as one.
    const std::vector<int> bandEnd;
    std::vector<double> rowTop;
    std::vector<int> rowContainer;
    std::vector<SplitRow> split;
    double y;
    bool ok = true;
    bool atTop;  // nothing above in this container yet
    const double tableL, tableR;
};

}  // namespace

bool P::placeTable(int first, int &end, Cursor &cur)
{
    end = itemEnd(first);
    const Cursor itemStartCursor = cur;
    if (cur.container >= containers.size())
        return false;
    const TextContainer *c0 = containers[std::max(0, cur.container)].get();
    const double pad = c0->lineFragmentPadding();
    const double avail = std::max(1.0, c0->width() - 2 * pad);
    const int tf = tableStart(first);
    const TableInfo &info = tableInfoFor(tf, avail, pad, c0->tableOverhang() + pad);

    TableGrid grid(paras, first, end, info, avail);
    // Every cell's paragraphs laid out in the cell's own coordinates.
    grid.measure([&](CellWork &w, double contentW) { return layoutCellContent(w.p0, w.p1, 0, contentW, cur.container, w.nested); });
    stats.tableRowsLaidOut += grid.rows;
    TablePlacer placer(*this, grid, info, first, end, tf, cur);
    const bool ok = placer.place();
    paras[first].startCursor = itemStartCursor;  // cell layout used the paragraphs' own records
    cur.y = placer.bottom();
    cur.spaceAbove = 0;  // a paragraph below a table keeps all its space before
    cur.broken = false;
    return ok;
}
