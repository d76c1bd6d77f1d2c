#pragma once
// Internal state of LayoutManager (not part of the public API).

#include "platform/layout/LayoutManager.h"
#include "platform/layout/Fonts.h"
#include "platform/text/ParagraphStyle.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <deque>
#include <set>
#include <span>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class TextStorage;

namespace LayoutInternal {

struct Cursor {
    int container = 0;
    double y = 0;
    // The space after the paragraph just above, which the next paragraph's space before takes
    // in (the larger of the two parts them); 0 below anything else.
    double spaceAbove = 0;
    // At the top of a container that a break sent the text to (a break character, a page break
    // before a paragraph): the paragraph there keeps its space before, as on the first one.
    bool broken = false;
    bool operator==(const Cursor &o) const
    {
        return container == o.container && std::abs(y - o.y) < 1e-6 && std::abs(spaceAbove - o.spaceAbove) < 1e-6
               && broken == o.broken;
    }
};

// One font run of a paragraph: its line metrics from the attribute font.
struct MetricSeg {
    int start = 0;  // relative to the paragraph
    Fonts::LineMetrics m;
};

// What drawing a line needs once its paragraph's QTextLayouts are let go, kept only when the
// layout is asked to (LayoutManager::setKeepsGlyphsForDrawing): its glyphs, stretch by stretch
// of uniform text attributes (attachments left out), and the x of each stretch's ends and of
// its attachments and tabs (the ends only of stretches that may draw a background or a
// decoration). Qt places glyphs in 64ths of a point: a glyph is its index and its step from
// the one before in its run, 4 bytes (against some 36 a character for the shaped text); a line
// whose glyphs do not fit (an index past 16 bits, a step of 512 points) keeps nothing.
struct LineGlyphs {
    struct Run {
        QRawFont font;
        QGlyphRun::GlyphRunFlags flags;
        float y = 0;    // every glyph's y
        qint32 x = 0;   // its first glyph's x, in 64ths
        int first = 0;  // in glyphs (up to the next run's first)
    };
    struct Glyph {
        quint16 index = 0;
        qint16 step = 0;  // x from the glyph before (the run's x for the first), in 64ths
    };
    struct Stretch {
        int start = 0, end = 0;  // relative to the paragraph
        int firstRun = 0, runs = 0;
    };
    using CursorX = std::pair<int, double>;  // QTextLine::cursorToX at a position (relative)

    // The parts in one block of their exact size.
    LineGlyphs(const std::vector<Stretch> &stretches, const std::vector<Run> &runs, const std::vector<Glyph> &glyphs,
               const std::vector<CursorX> &cursorX, double x);
    ~LineGlyphs();
    LineGlyphs(const LineGlyphs &) = delete;
    LineGlyphs &operator=(const LineGlyphs &) = delete;

    std::span<const Stretch> stretches() const { return {reinterpret_cast<const Stretch *>(m_data.get() + stretchesAt()), m_stretches}; }
    std::span<const Run> runs() const { return {reinterpret_cast<const Run *>(m_data.get() + runsAt()), m_runs}; }
    std::span<const Glyph> glyphs() const { return {reinterpret_cast<const Glyph *>(m_data.get() + glyphsAt()), m_glyphs}; }
    std::span<const CursorX> cursorX() const { return {reinterpret_cast<const CursorX *>(m_data.get()), m_cursorX}; }  // in order
    double x() const { return m_x; }  // QTextLine::x
    int glyphCount(size_t run) const
    {
        const std::span<const Run> r = runs();
        return (run + 1 < r.size() ? r[run + 1].first : int(m_glyphs)) - r[run].first;
    }
    // What it takes: itself and its block.
    qsizetype bytes() const { return qsizetype(sizeof(*this) + glyphsAt() + m_glyphs * sizeof(Glyph)); }

private:
    // cursorX, runs, stretches, glyphs, one after the other (each aligned as the one before).
    size_t runsAt() const { return m_cursorX * sizeof(CursorX); }
    size_t stretchesAt() const { return runsAt() + m_runs * sizeof(Run); }
    size_t glyphsAt() const { return stretchesAt() + m_stretches * sizeof(Stretch); }
    std::unique_ptr<std::byte[]> m_data;
    double m_x = 0;
    quint32 m_cursorX = 0, m_runs = 0, m_stretches = 0, m_glyphs = 0;
};
static_assert(alignof(LineGlyphs::CursorX) >= alignof(LineGlyphs::Run) && alignof(LineGlyphs::Run) >= alignof(LineGlyphs::Stretch)
              && alignof(LineGlyphs::Stretch) >= alignof(LineGlyphs::Glyph));

// Line-breaking parameters and result kept per line, so the paragraph is re-broken only when
// the widths offered to it change, and placed again without its QTextLayout.
struct ShapedLine {
    double x = 0, width = 0;   // position and width asked of its QTextLine (layout coordinates)
    double height = 0;         // content height found for it
    double natural = 0;        // QTextLine::naturalTextWidth
    double ascent = 0;         // QTextLine::ascent
    int start = 0, length = 0; // relative to the paragraph
    double tabShift = 0;       // its start's offset from the margin (tab stops are moved by it)
    int piece = 0;             // the Piece holding it and its QTextLine there
    int pieceLine = 0;
    std::shared_ptr<const LineGlyphs> glyphs;  // what drawing it needs, when kept
};

// A stretch of a paragraph shaped in one QTextLayout. A paragraph is one piece, or, when it
// has tabs and forced line breaks, one piece per stretch between breaks (Qt measures the text
// of a right or centred tab up to the next tab, across line separators).
struct Piece {
    int start = 0;  // relative to the paragraph
    std::unique_ptr<QTextLayout> layout;
    // Its lines are being made (between beginLayout and endLayout): more can be added to them.
    // A piece's lines always are its ShapedLines, in order (those of a line being placed, or
    // of a line that found no room, may follow).
    mutable bool open = false;
    // Long stretches of its text without a line-break opportunity inside, [first, second)
    // relative to the piece: lines starting in one are broken anywhere (see breakLine).
    std::vector<std::pair<int, int>> unbreakable;
    // Shift of the tab stops now set on layout (Qt measures them from each line's start and
    // reads them again whenever a line is measured or drawn: see Private::lineOf).
    mutable double tabShift = std::numeric_limits<double>::quiet_NaN();
    mutable double tabWidth = std::numeric_limits<double>::quiet_NaN();  // and the line width they were set for
};

// A QTextLine of a piece, with positions relative to its paragraph.
struct LineView {
    QTextLine line;
    int base = 0;
    bool isValid() const { return line.isValid(); }
    int textStart() const { return base + line.textStart(); }
    int textLength() const { return line.textLength(); }
    double x() const { return line.x(); }
    double width() const { return line.width(); }
    double naturalTextWidth() const { return line.naturalTextWidth(); }
    double ascent() const { return line.ascent(); }
    void setPosition(QPointF p) { line.setPosition(p); }
    double cursorToX(int rel) const { return line.cursorToX(rel - base); }
    int xToCursor(double x, QTextLine::CursorPosition cp) const { return base + line.xToCursor(x, cp); }
    QList<QGlyphRun> glyphRuns(int from, int length) const { return line.glyphRuns(from - base, length); }
};

struct PlacedLine {
    int container = -1;
    QRectF rect;          // line fragment rect (container coordinates)
    QRectF used;          // used rect
    double baseline = 0;  // from rect.top()
    int start = 0, length = 0;  // relative to the paragraph
    int qline = 0;        // index of the QTextLine
    QPointF offset;       // QTextLayout coordinates → container coordinates
    double descent = 0;
};

struct CellBox {
    const TextTableBlock *block = nullptr;
    int container = -1;
    QRectF rect;  // border box (inside the margins)
};

// The header rows of a table drawn again at the top of a further container: their lines
// moved down by dy from where they are (they stay in their own container).
struct HeaderRepeat {
    int container = -1;
    double dy = 0;
};

// What the rows of a table in the text flow share, worked out once from all its cells
// (LayoutManager::Private::tableInfoFor): the grid's columns for a width, the table's row
// count and its header rows.
struct TableInfo {
    double avail = -1, left = 0, overhang = 0;  // what the columns were worked out for
    int columns = 1, rows = 1;
    std::vector<double> colX;  // column edges, columns + 1 of them
    // Rows [0, headerEnd) (the header rows with the rows tied to them by row spans) are drawn
    // again at the top of every further container the table goes on in; 0: none.
    int headerEnd = 0;
};

// A table's header rows as placed (they are drawn again above the rows that start a further
// container, when they lie in one container and take at most half of another): where they
// are, the paragraphs they are (the first ones of the table), and the containers they were
// drawn again in (those show something else when the header changes).
struct TableHeader {
    const TextTable *table = nullptr;
    int container = -1;  // -1: not to be drawn again
    double top = 0, height = 0;
    int paragraphs = 0;
    std::set<int> copies;
};

struct Attached {
    int index = 0;  // relative
    TextAttachmentPtr attachment;
    QSizeF size;
};

// A paragraph of the text as laid out. Its first character is kept apart
// (LayoutManager::Private::starts): an edit moves the start of every paragraph after it.
struct Para {
    int length = 0;
    bool dirty = true;
    bool rtl = false;  // laid out right to left
    bool endsWithSeparator = false;
    std::shared_ptr<const ParagraphStyle> style;
    const TextTable *table = nullptr;
    const TextTableBlock *cell = nullptr;
    // Its cells from the outermost table in (cell is the first): a nested table's cell found
    // without going through the style's blocks again at each depth.
    std::vector<const TextTableBlock *> cells;
    const TextBlock *block = nullptr;  // a plain block (bordered paragraphs) outside tables
    double blockTop = 0, blockBottom = 0;  // its box edges when the group starts / ends here
    int blockTopContainer = -1, blockBottomContainer = -1;

    // Its shaped text (QTextLayouts with their glyph data) is kept only for the few paragraphs
    // last broken, drawn or asked about (LayoutManager::Private::piecesOf); what placement
    // needs is kept here, compactly: metrics, breaks, and each line's break and measures.
    quint64 shapeId = 0;  // 0 until its text is analysed; a new one each time it is
    mutable int shapingHint = -1;  // its shaping's slot in the cache (when that slot still holds it)
    std::vector<std::pair<int, char16_t>> substitutions;  // control characters laid out as another
    std::vector<MetricSeg> segs;
    std::vector<Attached> attachments;
    std::vector<int> containerBreaks;  // relative indices
    bool breaksAtEnd = false;          // the last one ends the paragraph's text: its end shares its line
    std::vector<int> forcedBreaks;     // relative indices of characters laid out as U+2028
    bool hasTabs = false;
    // A hidden paragraph (HiddenText::paragraphIsHidden) with no break among its characters:
    // it takes no room.
    bool hidden = false;
    std::vector<ShapedLine> shaped;

    std::vector<PlacedLine> lines;
    double fitBottom = 0;  // lowest point its lines needed room for (container coordinates)
    Cursor startCursor;
    bool placed = false;
    // Tables in the text flow are laid out a band of rows at a time (rows tied by row spans
    // move as one): an item is the consecutive paragraphs of one band's cells. The offsets
    // back to the first paragraph of its table (a run of paragraphs of one table) and of its
    // item; on the first paragraph of an item its length, of a table its length (indexTables).
    int tableBack = 0, itemBack = 0, itemLength = 1, tableLength = 1;
    // On the first paragraph of a table: its columns once worked out, its header rows once placed.
    std::shared_ptr<LayoutInternal::TableInfo> tableInfo;
    std::shared_ptr<LayoutInternal::TableHeader> tableHeader;
    std::vector<CellBox> boxes;  // on the first paragraph of an item
    // On the first paragraph of an item: the table's header rows drawn again above its rows,
    // and the header's height they were placed below (-1: none; NaN: the item is a header).
    std::vector<HeaderRepeat> headerRepeats;
    double headerUsed = -1;
    // Placed as the first paragraph of its item: the others' start cursors are in their cell's
    // coordinates, and say nothing of where an item starting with them would go.
    bool itemHead = false;
    int itemMinContainer = std::numeric_limits<int>::max();  // tables: containers their rows use
    int itemMaxContainer = std::numeric_limits<int>::max();
};

// A paragraph's QTextLayouts, their lines made for its ShapedLines.
struct Shaping {
    quint64 id = 0;  // Para::shapeId (0: a free slot)
    int characters = 0;          // its paragraph's length when shaped
    int older = -1, newer = -1;  // its neighbours in the order of use (slots)
    std::vector<Piece> pieces;
};

// The character formats of one font in a paragraph's QTextLayout.
struct RunFormats {
    QFont font;                    // as laid out: no hinting, no shaping (ligatures)
    QTextCharFormat plain;         // most words
    QTextCharFormat shaped;        // words that need shaping (joining scripts, combining marks)
    mutable double nbspAdvance = -1;  // width of a no-break space (attachments); -1 until asked
};

struct Extra {
    bool exists = false;  // the text is empty or ends with a paragraph separator
    int container = -1;
    QRectF rect, used;
    double baseline = 0;
    double caretX = 0;
};

struct Frame {
    bool flow = true;   // in the containers (heights, exclusions, breaks) or in a table cell
    double width = 0;   // cell frames: the content width
    double insetLeft = 0, insetRight = 0;  // a bordered paragraph group's sides
};

struct Slot {
    double ivLeft = 0, ivRight = 0;   // the free interval (line fragment rect's x extent)
    double textLeft = 0, textRight = 0;
    double marginLeft = 0;
    double top = 0, contentTop = 0;
    double spaceBefore = 0;  // the space left above a first line (contentTop - top)
    bool moreInBand = false;
    // Its band meets an exclusion, whose free pieces are narrower than the line's whole width
    // (fullWidth: the text width the band would give without exclusions).
    bool besideExclusion = false;
    double fullWidth = 0;
};

}  // namespace LayoutInternal

struct LayoutManager::Private {
    using Para = LayoutInternal::Para;
    using PlacedLine = LayoutInternal::PlacedLine;
    using Cursor = LayoutInternal::Cursor;

    LayoutManager *q = nullptr;
    TextStorage *storage = nullptr;
    LayoutManagerDelegate *delegate = nullptr;
    QList<std::shared_ptr<TextContainer>> containers;
    std::vector<Para> paras;
    // Each paragraph's first character, side by side (an edit adds its change of length to every
    // later one: a pass over a few bytes a paragraph, not over their records).
    std::vector<int> starts;
    int startOf(int i) const { return starts[size_t(i)]; }
    // A paragraph of paras (never a copy of one).
    int startOf(const Para &p) const
    {
        Q_ASSERT(&p >= paras.data() && &p < paras.data() + paras.size());
        return starts[size_t(&p - paras.data())];
    }
    // Temporary attributes: a text of spaces as long as the storage's, made only once some
    // are set (typing in a document without any costs nothing). Only its runs and length are
    // read: its blocks share one string of spaces until an edit changes one of them.
    MutableAttributedString temp;
    bool tempInUse = false;
    MutableAttributedString &tempText()
    {
        if (!tempInUse) {
            temp = spaces(textLength());
            tempInUse = true;
        }
        return temp;
    }
    static MutableAttributedString spaces(int length);

    int valid = 0;        // paragraphs [0, valid) are laid out
    Cursor next;          // where paragraph `valid` starts
    bool endDone = false; // end of text handled (extra fragment)
    bool outOfContainers = false;
    int partialEnd = 0;   // when outOfContainers: paragraphs [valid, partialEnd) hold partial lines
    int containersWanted = 0;  // when outOfContainers: the containers the item that did not fit takes (0: unknown)
    int itemContainersWanted = 0;  // set by placeTable when it runs out of containers
    LayoutInternal::Extra extra;

    // Re-layout stops early when a paragraph starts where it started in the last complete layout,
    // or in the last one that ran out of containers (frontierOut: it stopped at paragraph
    // frontierValid, which starts at frontierEnd, [frontierValid, frontierPartialEnd) holding
    // partial lines).
    bool frontierOK = false;
    Cursor frontierEnd;
    LayoutInternal::Extra frontierExtra;
    bool frontierOut = false;
    int frontierValid = 0, frontierPartialEnd = 0;
    int maxChangedContainer = -1;
    int dirtyMax = -1;
    int placedMax = -1;  // highest paragraph placed or moved since the last complete layout

    // Where a paragraph that ran out of containers stopped: the line that found no room (it
    // starts at pos, the paragraph's lines before it are placed), and where the search for its
    // place started. When containers come after the ones it reached (a page layout adds sheet
    // after sheet) and nothing it placed changed, it goes on from that line: placed again from
    // its first line for each container added, a paragraph of many pages would cost the square
    // of its length.
    struct Resume {
        int para = -1;  // -1: none
        quint64 shapeId = 0;
        size_t lines = 0;
        int pos = 0;
        Cursor start;  // where the paragraph started
        Cursor entry;  // its start after a page break before it
        Cursor save;   // where the search for the next line's place starts
        int band = 0;
        double bandBottom = 0;
        int breakBeforeAt = -1;
        int containers = 0;  // the containers there were: its lines lie in those before
    };
    Resume resume;
    int continuedFrom = -1;  // the paragraph being placed went on from a line in this container (-1: not)
    // Something in container index (or in the text) changed: what a paragraph placed there may
    // come out otherwise.
    void dropResume(int index = -1)
    {
        if (index < resume.containers)
            resume = Resume();
    }

    std::vector<std::pair<TextContainer *, bool>> pendingCallbacks;
    bool reportOutOfContainers = false;
    bool inLayout = false;
    mutable LayoutManager::Statistics stats;
    // The shaped paragraphs kept: the least recently used ones are let go beyond a total of
    // kShapedCharactersKept characters (what painting the sheets in view, a few dozen pages
    // at the smallest zoom, needs again at each repaint) or beyond kShapingsKept paragraphs.
    // Slots in a deque: a slot's pieces stay where they are while others are added.
    static constexpr qint64 kShapedCharactersKept = 96 * 1024;
    static constexpr int kShapingsKept = 2048;
    mutable std::deque<LayoutInternal::Shaping> shapings;
    mutable std::vector<int> freeShapings;
    mutable int newestShaping = -1, oldestShaping = -1;
    mutable int shapingsInUse = 0;
    mutable qint64 shapedCharacters = 0;
    mutable quint64 pinnedShape = 0;  // the paragraph being broken: never let go meanwhile
    quint64 nextShapeId = 1;
    void clearShapings();
    void useShaping(int slot) const;    // makes it the most recently used
    void linkNewestShaping(int slot) const;
    void unlinkShaping(int slot) const;
    void releaseShaping(int slot) const;
    // Containers resized or added, the last ResizesKept of them, with their count
    // (LayoutManager::containersResizedSince).
    static constexpr size_t ResizesKept = 64;
    quint64 resizes = 0;
    std::deque<const TextContainer *> resized;
    quint64 containerChanges = 0;  // LayoutManager::containerChanges
    std::vector<quint64> revisions;  // each container's layout revision, by index (LayoutManager::layoutRevisions)
    // Lines keep what drawing them needs (LineGlyphs) as they are broken.
    bool keepGlyphs = false;
    QStringList markedKeys;  // attributes drawn over with marks that need their stretch's ends
    // Keeps the drawing of p's lines that have none (its QTextLayouts being at hand), from
    // line fromLine on.
    void keepLineGlyphs(Para &p, int fromLine = 0) const;
    // The end of what line l of p draws (absolute): without the paragraph's separator.
    int drawnEnd(const Para &p, int start, int length) const;
    // The formats of a font's runs (kept per font while the font resolution stays the same).
    mutable QHash<FontDescriptor, LayoutInternal::RunFormats> runFormats;
    mutable quint64 runFormatsGeneration = 0;
    const LayoutInternal::RunFormats &runFormatsFor(const FontDescriptor &font) const;
    Attributes emptyTextAttributes;  // font and paragraph style of an empty text's line

    // text
    int textLength() const;
    const ParagraphStyle &styleOf(const Para &p) const;
    void rebuildAll();
    // The paragraphs of [from, to), their starts added to starts.
    std::vector<Para> scan(int from, int to, std::vector<int> &starts) const;
    void describe(Para &p, int start) const;
    int paraIndexAt(int pos) const;
    // The item of paragraph i: itself, or the band of table rows it is in.
    int itemStart(int i) const;
    int itemEnd(int i) const;
    int tableStart(int i) const { return paras[i].table ? i - paras[i].tableBack : i; }
    // The offsets of the tables among paragraphs [from, to), each table whole (its item bands
    // worked out again, its columns to be worked out again).
    void indexTables(int from, int to);
    void indexTable(int first, int end);
    // The columns and header rows of the table starting at paragraph first, for a width (and
    // the room past its right edge a table may take).
    const LayoutInternal::TableInfo &tableInfoFor(int first, double avail, double left, double overhang);
    void storageEdited(unsigned mask, Range editedRange, int delta);
    // The steps of storageEdited. The first and last paragraphs an edit replaces, in the text
    // before it (last < first: none, whole paragraphs inserted before the first).
    std::pair<int, int> editedParagraphs(Range editedRange, int delta, int oldLength, int newLength) const;
    // Whether a table is among paragraphs [a, b], next to them or among the fresh ones.
    bool tableNearEdit(int a, int b, const std::vector<Para> &fresh) const;
    // Whether the fresh paragraphs replace paragraphs [a, a + removed) one for one in the same
    // cells (text typed in a cell): they then keep their table's offsets and what its rows
    // share. oldCells gets the cells of the paragraphs replaced.
    bool keepTableOffsets(int a, int removed, std::vector<Para> &fresh, std::vector<const TextTableBlock *> &oldCells) const;
    // Paragraphs [a, b] replaced by the fresh ones (moved out of fresh), starting at
    // freshStarts; the starts of those after them moved by delta.
    void replaceParagraphs(int a, int b, int delta, std::vector<Para> &fresh, const std::vector<int> &freshStarts);
    // The offsets of the tables around the new paragraphs [a, a + added) worked out again, a
    // table's first paragraph given back what it knew of its header rows (header). When cells
    // were brought in or taken away (oldCells: those before), their tables are laid out again
    // whole: returns the first paragraph of the first of them (INT_MAX for none).
    int reindexTablesAfterEdit(int a, int added, const std::vector<const TextTableBlock *> &oldCells,
                               const std::shared_ptr<LayoutInternal::TableHeader> &header);
    // What the layout had reached (the last paragraph placed, where it ran out of containers,
    // the paragraphs laid out) follows the paragraphs after [a, b], now added ones; what lay
    // inside them goes back to a, whose start was aStart.
    void followEditInLayout(int a, int b, int added, const Cursor &aStart);

    // invalidation
    void invalidateFrom(int p);
    // Where re-layout must start when paragraph a changed (its table's rows, its bordered group).
    int invalidationStart(int a) const;
    // Paragraph p, or when layout cannot start again from it (a table's paragraph placed inside
    // its band, whose start is in its cell's coordinates) the start of an item before it.
    int restartPoint(int p) const;
    int firstParaReaching(int containerIndex) const;
    void containerChanged(int index);
    // Only the height of container index changed, from before: layout is invalidated from the
    // first paragraph that may come out otherwise (see containerChanged for any other change).
    void containerHeightChanged(int index, double before);
    void containersInserted(int index);
    void containerWillBeRemoved(int index);
    void notifyInvalidated();
    // Change tracking (TextContainer::layoutRevision): each container's place in the list
    // from index on, and new revisions for the containers that may show something else.
    quint64 revisionClock = 0;
    void renumberContainers(int from);
    void touchContainer(int index);
    void touchContainers(int first, int last);
    // The extra line fragment was before (and is now extra): its containers when it moved.
    void touchExtra(const LayoutInternal::Extra &before);
    // The first and last containers the lines (or the table item) of paragraphs [a, b) are in;
    // first > last when they have none.
    std::pair<int, int> containerSpan(int a, int b) const;

    // layout
    bool isComplete() const { return valid >= int(paras.size()) && endDone; }
    void ensure(const std::function<bool()> &enough);
    void step();
    bool canConverge(int p) const;
    // Analyses a paragraph's text anew: metrics, breaks, attachments, substitutions (its line
    // breaks are forgotten).
    void analyse(Para &p);
    // A paragraph's QTextLayouts, from the cache or shaped again with the lines of its first
    // linesUpTo ShapedLines made again. Valid until the next call for another paragraph.
    std::vector<LayoutInternal::Piece> &piecesOf(const Para &p, int linesUpTo) const;
    std::vector<LayoutInternal::Piece> makePieces(const Para &p) const;
    // Places a paragraph laid out before again, as it was, moved by its start's change in y:
    // when its lines stay in the same container and nothing there changed. False when it must
    // be placed line by line.
    bool moveByOffset(Para &p, Cursor &cur);
    bool placeParagraph(int pi, Cursor &cur, const LayoutInternal::Frame &frame);
    // Places the item (a band of table rows) starting at paragraph first.
    bool placeTable(int first, int &end, Cursor &cur);
    // A cell's paragraphs [p0, p1) laid out from y = 0 in a frame of the given width (tables
    // nested at depth + 1 as grids, their cell boxes appended to boxes); lines and boxes in the
    // frame's coordinates. Returns the content height.
    double layoutCellContent(int p0, int p1, int depth, double width, int container,
                             std::vector<LayoutInternal::CellBox> &boxes);
    // A table nested at depth over paragraphs [p0, p1), laid out from (0, 0) in avail points;
    // returns its height.
    double layoutNestedTable(int p0, int p1, int depth, double avail, int container,
                             std::vector<LayoutInternal::CellBox> &boxes);
    void placeExtra();
    // The next place for a line of height h from cur: a free piece of a band of the container
    // (beside exclusions, only a piece at least minWidth wide for its text). room: the part of
    // h a proportional spacing adds, which a line at the top of a container does without.
    bool findSlot(const Para &p, const ParagraphStyle &ps, bool first, double h, double spBefore, Cursor &cur,
                  int &bandNext, double &bandBottom, const LayoutInternal::Frame &frame, LayoutInternal::Slot &out,
                  double minWidth = 0, double room = 0);
    void advanceContainer(Cursor &cur);
    Fonts::LineMetrics metricsFor(const Para &p, int from, int to) const;
    // A laid-out line of a paragraph, its tab stops set for where it starts.
    LayoutInternal::LineView lineOf(const Para &p, int qline) const;
    // The leader of the stop a tab starting x from the start of line qline goes to.
    TabLeader leaderOfTab(const Para &p, int qline, double x) const;
    void dispatchCallbacks();

    // queries
    int placedLimit() const { return outOfContainers ? partialEnd : valid; }
    Range rangeOfContainer(int idx) const;
    // What the lines of one table item cut over containers give each container it covers, as
    // rangeOfContainer walks it: the item's cells lie side by side, so a query for any of its
    // containers would walk all of it. Worked out in one walk, kept until the layout or the
    // text changes.
    struct ItemRanges {
        int item = -1;
        quint64 revision = 0, edits = 0;
        int limit = -1;
        int minContainer = 0;
        struct Part {
            int first = -1, last = -1, after = -1;
        };
        std::vector<Part> parts;  // from minContainer on
    };
    mutable ItemRanges itemRanges;
    quint64 editClock = 0;  // edits of the text seen
    const ItemRanges::Part *itemRangesPart(int item, int idx) const;
    void forEachLineInContainer(int idx, const std::function<void(const Para &, const PlacedLine &)> &fn) const;
    bool lineEndsWithBreak(const Para &p, const PlacedLine &l) const;

    struct LineRefData {
        const Para *p = nullptr;
        const PlacedLine *l = nullptr;
    };
    LineRefData findLine(int charIndex, bool layOut);
    struct LineHitData {
        const Para *para = nullptr;
        const PlacedLine *line = nullptr;
    };
    LineHitData lineAtPoint(int container, QPointF pt) const;

    // compatibility wrappers used by LayoutManager.cpp
    struct LineRefW {
        const Para *p = nullptr;
        const PlacedLine *l = nullptr;
        bool valid() const { return p && l; }
        const Para &para() const { return *p; }
        const PlacedLine &line() const { return *l; }
    };
    LineRefW lineForCharacter(int charIndex, bool layOut)
    {
        const LineRefData r = findLine(charIndex, layOut);
        return LineRefW{r.p, r.l};
    }
};

namespace LayoutInternal {
using LineRef = LayoutManager::Private::LineRefW;
using LineHit = LayoutManager::Private::LineHitData;
}  // namespace LayoutInternal
