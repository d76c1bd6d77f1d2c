#pragma once
// The grid of a table (not part of the public API): its cells with their edges, the column
// widths and the row heights. A table at the top of the text (placed row by row into the
// containers, LayoutManager::Private::placeTable) and a table nested in a cell (a grid inside
// the cell's content, LayoutManager::Private::layoutNestedTable) are both measured here.

#include "platform/layout/LayoutPrivate.h"

#include <QRectF>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace LayoutInternal {

constexpr int kMaxTableColumns = 1000;
constexpr int kMaxTableRows = 100000;
constexpr int kMaxTableNesting = 32;    // tables nested deeper are laid out as plain paragraphs
constexpr double kMinColumnWidth = 18;  // a column sharing the leftover width gets at least this
constexpr double kMinRowRoom = 36;      // less room than this: a tall row starts in the next container
constexpr double kMaxTableHang = 72;    // a table hangs at most this far before the text's left edge
constexpr double kOverhangSlack = 0.5;  // a table reaching this little past its room is not narrowed

// One cell: its paragraphs, its edges (margin; inset = margin + border + padding) and its
// place in the grid.
struct CellWork {
    const TextTableBlock *block = nullptr;
    int p0 = 0, p1 = 0;  // paragraphs [p0, p1)
    double contentHeight = 0;
    double outerHeight = 0;  // content plus insets, at least the cell's minimum height
    double insetL = 0, insetR = 0, insetT = 0, insetB = 0;
    double marginL = 0, marginR = 0, marginT = 0, marginB = 0;
    int row = 0, rowSpan = 1, col = 0, colSpan = 1;
    std::vector<CellBox> nested;  // boxes of tables inside it (its content coordinates)
};

// The table block of a paragraph at a nesting depth (0: its outermost table), or null.
const TextTableBlock *tableBlockAt(const Para &para, int depth);

// A cell's edges resolved against the width avail and its place in the grid (clamped).
CellWork cellWork(const TextTableBlock &block, int p0, double avail);

// In a table whose borders collapse, the cells of its first row have their whole top rule above
// their text and those reaching its last row their whole bottom rule below it (tableRows: the
// table's row count); cellWork gives every cell half of each, the rule between two rows lying
// half in each.
void collapseRowRules(CellWork &w, int tableRows, double avail);

// The height a cell is given at least (its minimum or absolute height); 0 when none.
double cellMinimumHeight(const TextTableBlock &block);

// Where a cell's content starts below its top inset when its rows are taller than it needs.
double verticalAlignmentOffset(const CellWork &cell, double rowsHeight);

// The widths a table's cells give its columns (outer widths: content and insets). A cell of one
// column gives it its width (the widest one wins); cells across several columns give a column
// that no cell of its own measures what their width leaves once the others they cross are
// known, or a share of it among the columns still unknown. 0: a column no cell tells.
struct ColumnWidths {
    void add(const CellWork &w, double avail);
    std::vector<double> widths(int columns) const;
    std::map<std::pair<int, int>, double> cells;  // widest outer width by [first, end) columns
};

// The column edges of a table from the widths its cells state (0: none): the
// other columns share what is left, at least kMinColumnWidth each; a table reaching past
// avail by more than overhang (or than it hangs before the left edge) is narrowed to it (its
// indent first, then its columns in proportion). The grid starts at left moved by the table's
// own left margin.
std::vector<double> columnEdges(std::vector<double> colW, const TextTable *table, double avail, double left,
                                double overhang = 0);

// The first row a cell is in and the last one its row span reaches.
int firstRowOf(const TextTableBlock &block);
int lastRowOf(const TextTableBlock &block);

struct TableGrid {
    // The table at nesting depth over paragraphs [p0, p1): its cells (consecutive paragraphs
    // with the same cell block), their edges resolved against the width avail; columns:
    // single-column cells that state a content width give theirs (plus their insets), the
    // rest as columnEdges shares them.
    TableGrid(const std::vector<Para> &paras, int p0, int p1, int depth, double avail, double left);
    // One band of rows of a table in the text flow, paragraphs [p0, p1) of its cells, in the
    // table's columns (info): rows are numbered from the band's first, firstRow.
    TableGrid(const std::vector<Para> &paras, int p0, int p1, const TableInfo &info, double avail);

    std::vector<CellWork> cells;
    int firstRow = 0;
    int columns = 1, rows = 1;
    std::vector<double> colX;  // column edges, columns + 1 of them
    std::vector<double> rowH;  // row heights, once measured

    // The columns [first, end) a cell covers and its width between them.
    int firstColumn(const CellWork &w) const;
    int endColumn(const CellWork &w) const;
    double outerWidth(const CellWork &w) const { return colX[endColumn(w)] - colX[firstColumn(w)]; }
    double contentWidth(const CellWork &w) const;
    int lastRow(const CellWork &w) const;
    // The height of the rows a cell covers.
    double rowsHeight(const CellWork &w) const;

    // Lays every cell's content out (layOut(cell, content width) returns its content height),
    // then the row heights: as tall as their tallest single-row cell; a cell spanning rows
    // makes its last row taller when the rows are not tall enough for it.
    void measure(const std::function<double(CellWork &, double)> &layOut);

    // For each row, the last row tied to it by row spans (rows that move as one).
    std::vector<int> rowBands() const;

    // A cell's border box (inside its margins) over rows starting at top and height tall.
    QRectF borderBox(const CellWork &w, double top, double height) const;
};

// Moves the placed lines of paragraphs [p0, p1) by (dx, dy).
void moveLines(std::vector<Para> &paras, int p0, int p1, double dx, double dy);

}  // namespace LayoutInternal
