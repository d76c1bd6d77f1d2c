// The layout engine: paragraphs, line breaking with QTextLayout, placement into containers,
// tables, incremental re-layout.

#include "platform/layout/LayoutLimits.h"
#include "platform/layout/LayoutPrivate.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"
#include "platform/text/HiddenText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <algorithm>

using namespace LayoutInternal;
using P = LayoutManager::Private;

namespace {

constexpr double kDefaultTabInterval = 36;
constexpr double kMaxDefaultTabPosition = 4000;  // default stops go no further from the margin (points)
// A right, centred or decimal stop this close to the line's right edge, or beyond it, acts
// this far inside it (points; far below what shows, above Qt's rounding).
constexpr double kTabEdgeSlack = 0.05;
constexpr double kMinSlotWidth = 12;  // narrower gaps beside exclusions receive no text
constexpr double kMinOverflowContainer = 100;  // containers below this height never take a line too tall for them
constexpr double kSmallCapsScale = 0.8;  // small capitals: capitals at this share of the font's size

bool isSeparator(QChar c) { return AttributedString::isParagraphSeparator(c); }

Qt::Alignment qtAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justified: return Qt::AlignJustify;
    case TextAlignment::Left:
    case TextAlignment::Natural: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}


// Whether a character needs shaping to be drawn right: letters of joining scripts or of
// scripts with conjuncts and reordering, and combining marks (which the font places on
// their base). Latin, Greek, Cyrillic, the CJK scripts and the common signs do not.
bool needsShaping(char32_t c)
{
    if (c < 0x0300)
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: break;
    }
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo: return false;
    default: return true;
    }
}

bool needsShaping(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x0300)
            continue;
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                continue;  // unpaired: drawn as a replacement character
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        if (needsShaping(c))
            return true;
    }
    return false;
}

// The formats of text [from, to) (absolute indices; ranges relative to base): words that need
// shaping get shaped, the others plain. A stretch changes only after a space, so a word is
// shaped whole (a combining mark stays with its base, joined letters with each other).
void appendFormats(QList<QTextLayout::FormatRange> &formats, const QString &text, int from, int to, int base,
                   const QTextCharFormat &plain, const QTextCharFormat &shaped)
{
    int start = from;
    bool current = false;
    for (int w = from; w < to;) {
        int e = w;
        while (e < to && !text.at(e).isSpace())
            ++e;
        while (e < to && text.at(e).isSpace())
            ++e;
        const bool shape = needsShaping(QStringView(text).mid(w, e - w));
        if (w > start && shape != current) {
            formats.append(QTextLayout::FormatRange{start - base, w - start, current ? shaped : plain});
            start = w;
        }
        current = shape;
        w = e;
    }
    if (to > start)
        formats.append(QTextLayout::FormatRange{start - base, to - start, current ? shaped : plain});
}

// Stretches without a break opportunity shorter than this cost QTextLayout little (see breakLine).
constexpr int kLongStretch = 128;

// Whether a character lets a line break after it as a space does (no-break spaces do not).
bool breakableSpace(QChar c)
{
    return c.isSpace() && c.unicode() != 0x00A0 && c.unicode() != 0x2007 && c.unicode() != 0x202F;
}

// The stretches of a text, at least kLongStretch long, with no line-break opportunity inside:
// [first, second), each second being the next opportunity (or the text's end).
std::vector<std::pair<int, int>> unbreakableStretches(const QString &s)
{
    std::vector<std::pair<int, int>> out;
    // Such a stretch holds no breakable space: most paragraphs are ruled out at once.
    int run = 0;
    bool candidate = false;
    for (QChar c : s) {
        run = breakableSpace(c) ? 0 : run + 1;
        if (run >= kLongStretch) {
            candidate = true;
            break;
        }
    }
    if (!candidate)
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, s);
    int last = 0;
    for (qsizetype b = finder.toNextBoundary(); b >= 0; b = finder.toNextBoundary()) {
        if (b - last >= kLongStretch)
            out.emplace_back(last, int(b));
        last = int(b);
    }
    if (s.size() - last >= kLongStretch)
        out.emplace_back(last, int(s.size()));
    return out;
}

// Sets the width of a line just made, which breaks it. QTextLayout breaking at word boundaries
// reads on to the next break opportunity before it finds that a word is too long and breaks it
// anywhere, and does so again for every line of the word: a word of 100,000 letters would cost
// the square of its length. A line starting inside a long stretch without opportunities is
// broken anywhere first: while the stretch goes on past that line's end, the word could not fit
// and breaking at word boundaries gives the same line; a line reaching the stretch's end is
// broken again the usual way.
void breakLine(const Piece &piece, QTextLine &line, double width)
{
    const auto &stretches = piece.unbreakable;
    const int from = line.textStart();
    auto it = std::upper_bound(stretches.begin(), stretches.end(), from,
                               [](int v, const std::pair<int, int> &st) { return v < st.first; });
    if (it != stretches.begin() && from < std::prev(it)->second) {
        // Only pieces breaking at word boundaries have stretches (makePieces).
        QTextOption option = piece.layout->textOption();
        option.setWrapMode(QTextOption::WrapAnywhere);
        piece.layout->setTextOption(option);
        line.setLineWidth(width);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        piece.layout->setTextOption(option);
        if (line.textStart() + line.textLength() < std::prev(it)->second)
            return;
    }
    line.setLineWidth(width);
}

// The width that the word a line was cut in needs, when the line just broken ends inside a word
// (QTextLayout cuts a word too long for the line's width anywhere): the width from the line's
// start to the word's end on a line of fullWidth. 0 when the line ends at a break opportunity
// or at the piece's end; infinity when the word does not fit fullWidth either. The line is left
// broken at some width: break it again at the one it is to have.
double cutWordWidth(const Piece &piece, QTextLine &line, double fullWidth)
{
    const QString text = piece.layout->text();
    const int from = line.textStart();
    const int end = from + line.textLength();
    if (line.textLength() <= 0 || end >= text.size())
        return 0;
    // Line breaks depend on a few characters around them: a window of the text is enough.
    constexpr int kContext = 256;
    const int windowFrom = std::max(from, end - kContext);
    const int windowTo = int(std::min<qsizetype>(text.size(), end + kContext));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.constData() + windowFrom, windowTo - windowFrom);
    finder.setPosition(end - windowFrom);
    if (finder.isAtBoundary())
        return 0;
    const qsizetype next = finder.toNextBoundary();
    if (next < 0 || (windowFrom + next >= windowTo && windowTo < text.size()))
        return std::numeric_limits<double>::infinity();
    int wordEnd = int(windowFrom + next);
    while (wordEnd > end && breakableSpace(text.at(wordEnd - 1)))
        --wordEnd;
    breakLine(piece, line, fullWidth);
    if (line.textStart() + line.textLength() < wordEnd)
        return std::numeric_limits<double>::infinity();
    return std::abs(line.cursorToX(wordEnd) - line.cursorToX(from));
}

// Starts making a piece's lines anew (its QTextLayout stays open for more lines afterwards).
void restartLines(const Piece &piece)
{
    if (piece.open)
        piece.layout->endLayout();
    piece.layout->beginLayout();
    piece.open = true;
}
}  // namespace

// =============================================================================================
// Text and paragraphs
// =============================================================================================

int P::textLength() const { return storage ? storage->length() : 0; }

const ParagraphStyle &P::styleOf(const Para &p) const
{
    return p.style ? *p.style : ParagraphStyle::defaultStyle();
}

void P::describe(Para &p, int start) const
{
    p.endsWithSeparator = p.length > 0 && isSeparator(storage->characterAt(start + p.length - 1));
    const AttributeValue v = storage->attribute(Attr::ParagraphStyle, start);
    p.style = v.isParagraphStyle() ? v.paragraphStylePtr() : nullptr;
    p.table = nullptr;
    p.cell = nullptr;
    p.cells.clear();
    p.block = nullptr;
    if (p.style) {
        for (const auto &b : p.style->textBlocks)
            if (auto *cell = dynamic_cast<const TextTableBlock *>(b.get()); cell && cell->table())
                p.cells.push_back(cell);
        if (!p.cells.empty()) {
            p.cell = p.cells.front();
            p.table = p.cell->table().get();
        }
        if (!p.table) {
            for (const auto &b : p.style->textBlocks) {
                if (b && !dynamic_cast<const TextTable *>(b.get()) && !dynamic_cast<const TextTableBlock *>(b.get())) {
                    p.block = b.get();
                    break;
                }
            }
        }
    }
}

std::vector<Para> P::scan(int from, int to, std::vector<int> &startsOut) const
{
    std::vector<Para> out;
    int pos = from;
    while (pos < to) {
        int s = 0, e = 0, ce = 0;
        storage->paragraphBounds(Range(pos, 0), &s, &e, &ce);
        if (e <= pos)
            e = pos + 1;
        if (e > to)
            e = to;
        Para p;
        p.length = e - pos;
        describe(p, pos);
        out.push_back(std::move(p));
        startsOut.push_back(pos);
        pos = e;
    }
    return out;
}

MutableAttributedString P::spaces(int length)
{
    // Two blocks of spaces (a text of one block would be copied into the last block instead),
    // then those two blocks added again and again as they are: the characters take two blocks
    // whatever the length, and the flat copy a text made from one string keeps is never made.
    static const AttributedString pair = [] {
        MutableAttributedString p;
        const QString block(2048, QLatin1Char(' '));
        p.append(AttributedString(block));
        p.append(AttributedString(block));
        return p.copy();
    }();
    MutableAttributedString t;
    const int n = std::max(0, length);
    const int step = pair.length();
    int done = 0;
    for (; step > 0 && done + step <= n; done += step)
        t.append(pair);
    if (done < n)
        t.append(AttributedString(QString(n - done, QLatin1Char(' '))));
    return t;
}

void P::rebuildAll()
{
    ++editClock;
    dropResume();
    paras.clear();
    starts.clear();
    clearShapings();
    temp = MutableAttributedString();
    tempInUse = false;
    if (storage)
        paras = scan(0, textLength(), starts);
    // A long text's paragraphs, without the room a growing list leaves at its end (up to half).
    paras.shrink_to_fit();
    starts.shrink_to_fit();
    valid = 0;
    next = Cursor();
    endDone = false;
    outOfContainers = false;
    partialEnd = 0;
    extra = Extra();
    frontierOK = false;
    maxChangedContainer = -1;
    dirtyMax = int(paras.size()) - 1;
    placedMax = -1;
    indexTables(0, int(paras.size()));
    touchContainers(0, int(containers.size()) - 1);
}

int P::paraIndexAt(int pos) const
{
    if (paras.empty())
        return 0;
    const int i = int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
    return std::clamp(i, 0, int(paras.size()) - 1);
}

int P::itemStart(int i) const
{
    return paras[i].table ? std::clamp(i - paras[i].itemBack, 0, i) : i;
}

int P::itemEnd(int i) const
{
    if (!paras[i].table)
        return i + 1;
    const int s = itemStart(i);
    return std::clamp(s + paras[s].itemLength, i + 1, int(paras.size()));
}

std::pair<int, int> P::editedParagraphs(Range r, int delta, int oldLen, int newLen) const
{
    const int oldLoc = std::clamp(r.location, 0, oldLen);
    const int oldEnd = std::clamp(r.location + r.length - delta, oldLoc, oldLen);
    auto text = [this](int i) { return storage->characterAt(i); };
    int a = paraIndexAt(std::min(oldLoc, oldLen - 1));
    if (a > 0 && oldLoc <= startOf(a) && text(startOf(a) - 1) == QLatin1Char('\r'))
        --a;  // the separator before may change (\r followed by a new \n)
    int b = paraIndexAt(std::min(oldEnd, oldLen - 1));
    // An edit that stops right before a paragraph, now preceded by a whole separator (or by
    // nothing), leaves it as it was: whole paragraphs inserted or removed touch only themselves.
    const int newEditEnd = r.location + r.length;
    if (b >= a && oldEnd == startOf(b) && newEditEnd >= 0 && newEditEnd <= newLen
        && (newEditEnd == 0
            || (isSeparator(text(newEditEnd - 1))
                && !(text(newEditEnd - 1) == QLatin1Char('\r') && newEditEnd < newLen
                     && text(newEditEnd) == QLatin1Char('\n')))))
        --b;
    return {a, b};
}

bool P::tableNearEdit(int a, int b, const std::vector<Para> &fresh) const
{
    bool tables = false;
    for (int k = std::max(a - 1, 0); k <= std::min(b + 1, int(paras.size()) - 1) && !tables; ++k)
        tables = paras[k].table;
    for (const Para &f : fresh)
        tables = tables || f.table;
    return tables;
}

bool P::keepTableOffsets(int a, int removed, std::vector<Para> &fresh,
                         std::vector<const TextTableBlock *> &oldCells) const
{
    const int added = int(fresh.size());
    bool sameCells = added == removed;
    for (int k = 0; k < removed; ++k) {
        const Para &o = paras[size_t(a + k)];
        oldCells.push_back(o.cell);
        if (sameCells && k < added && fresh[size_t(k)].cell == o.cell && fresh[size_t(k)].table == o.table) {
            Para &f = fresh[size_t(k)];
            f.tableBack = o.tableBack;
            f.itemBack = o.itemBack;
            f.itemLength = o.itemLength;
            f.tableLength = o.tableLength;
            f.tableInfo = o.tableInfo;
            f.tableHeader = o.tableHeader;
        } else {
            sameCells = false;
        }
    }
    return sameCells;
}

void P::replaceParagraphs(int a, int b, int delta, std::vector<Para> &fresh, const std::vector<int> &freshStarts)
{
    // Paragraphs after the edit keep their layout; only their start moves.
    for (size_t i = size_t(b + 1); i < starts.size(); ++i)
        starts[i] += delta;
    // As many paragraphs as before (a character typed or removed inside one): replaced where
    // they are, without moving all those after them twice.
    const int removed = b - a + 1;
    const int added = int(fresh.size());
    const int common = std::min(removed, added);
    for (int k = 0; k < common; ++k) {
        paras[size_t(a + k)] = std::move(fresh[size_t(k)]);
        starts[size_t(a + k)] = freshStarts[size_t(k)];
    }
    if (added > common) {
        paras.insert(paras.begin() + a + common, std::make_move_iterator(fresh.begin() + common),
                     std::make_move_iterator(fresh.end()));
        starts.insert(starts.begin() + a + common, freshStarts.begin() + common, freshStarts.end());
    } else if (removed > common) {
        paras.erase(paras.begin() + a + common, paras.begin() + b + 1);
        starts.erase(starts.begin() + a + common, starts.begin() + b + 1);
    }
}

int P::reindexTablesAfterEdit(int a, int added, const std::vector<const TextTableBlock *> &oldCells,
                              const std::shared_ptr<TableHeader> &header)
{
    int tableFrom = std::numeric_limits<int>::max();
    const int from = std::clamp(a - 1, 0, int(paras.size()) - 1);
    const int to = std::min(a + added + 1, int(paras.size()));
    indexTables(from, to);
    // Cells brought in or taken away: every cell of the table (and of the one next to it)
    // is one of those before and after, or of the neighbours.
    std::vector<const TextTableBlock *> newCells;
    for (int k = a; k < a + added; ++k)
        newCells.push_back(paras[size_t(k)].cell);
    std::vector<const TextTableBlock *> around;
    if (a > 0)
        around.push_back(paras[size_t(a - 1)].cell);
    if (a + added < int(paras.size()))
        around.push_back(paras[size_t(a + added)].cell);
    const auto among = [&](const TextTableBlock *c, const std::vector<const TextTableBlock *> &v) {
        return !c || std::find(v.begin(), v.end(), c) != v.end() || std::find(around.begin(), around.end(), c) != around.end();
    };
    bool changed = false;
    for (const TextTableBlock *c : oldCells)
        changed = changed || !among(c, newCells);
    for (const TextTableBlock *c : newCells)
        changed = changed || !among(c, oldCells);
    for (int k = from; k < to; ++k) {
        if (!paras[size_t(k)].table)
            continue;
        const int first = tableStart(k);
        Para &head = paras[size_t(first)];
        if (!head.tableHeader && header && header->table == head.table)
            head.tableHeader = header;
        if (changed) {
            tableFrom = std::min(tableFrom, first);
            dirtyMax = std::max(dirtyMax, first + head.tableLength - 1);
        }
    }
    return tableFrom;
}

void P::followEditInLayout(int a, int b, int added, const Cursor &aStart)
{
    const int dp = added - (b - a + 1);
    if (placedMax >= a)
        placedMax = placedMax > b ? placedMax + dp : std::max(placedMax, a + added - 1);
    if (frontierOK && frontierOut) {
        // Where the last layout ran out of containers follows the paragraphs after the edit.
        if (b < frontierValid) {
            frontierValid += dp;
            frontierPartialEnd += dp;
        } else if (a < frontierPartialEnd) {
            frontierOK = false;
        }
    }
    const int V = valid;
    if (outOfContainers) {
        if (a < partialEnd)
            outOfContainers = false;  // the paragraph that did not fit changed: place it again
        else if (partialEnd > b)
            partialEnd += dp;
    }
    if (V > b) {
        valid = V + dp;
    } else if (V > a) {
        valid = a;
        next = aStart;  // (from an earlier paragraph below when a had no start of its own)
        endDone = false;
        outOfContainers = false;
    }
}

void P::storageEdited(unsigned mask, Range r, int delta)
{
    ++editClock;
    dropResume();
    if (!storage)
        return;
    const int newLen = textLength();
    const int oldLen = newLen - delta;
    if (mask & MutableAttributedString::EditedCharacters) {
        const int oldRangeLen = std::max(0, r.length - delta);
        if (tempInUse)
            temp.replaceCharacters(Range(r.location, oldRangeLen), AttributedString(QString(r.length, QLatin1Char(' '))));
    }
    if (paras.empty() || oldLen <= 0) {
        rebuildAll();
        notifyInvalidated();
        return;
    }
    const auto [a, b] = editedParagraphs(r, delta, oldLen, newLen);
    const int oldStop = b >= a ? startOf(b) + paras[b].length : startOf(a);
    const int newStart = startOf(a);
    const int newStop = oldStop + delta;

    const Cursor aStart = paras[a].startCursor;
    const bool aPlaced = paras[a].placed;
    // A paragraph of a table placed inside its band has no start of its own (its cursor is in
    // its cell's coordinates).
    const bool aStarts = !paras[a].table || paras[a].itemHead;
    if (b >= a) {
        // The lines of the paragraphs replaced leave their containers.
        const auto [first, last] = containerSpan(a, b + 1);
        touchContainers(first, last);
    }
    std::vector<int> freshStarts;
    std::vector<Para> fresh = scan(newStart, std::clamp(newStop, newStart, newLen), freshStarts);
    if (!fresh.empty() && paras[a].placed && aStarts) {
        fresh.front().startCursor = paras[a].startCursor;
        fresh.front().placed = true;  // its start is still known; its lines are not
        fresh.front().dirty = true;
        fresh.front().itemHead = paras[a].itemHead;
    }
    const int removed = b - a + 1;
    const int added = int(fresh.size());
    const int dp = added - removed;
    // Tables: paragraphs replaced by as many in the same cells (text typed in a cell) keep
    // their table's offsets and what its rows share. Any other change in or next to a table
    // works its offsets out again; one that brings in or takes away cells lays the whole table
    // out again (its columns may change).
    std::vector<const TextTableBlock *> oldCells;
    bool reindexTables = false;
    if (tableNearEdit(a, b, fresh))
        reindexTables = !keepTableOffsets(a, removed, fresh, oldCells);
    // What the first of the table around the edit knew of its header rows, when it goes.
    std::shared_ptr<TableHeader> header;
    if (reindexTables && a < int(paras.size()) && paras[a].table) {
        header = paras[tableStart(a)].tableHeader;
        if (!header && removed > 0)
            header = paras[a].tableHeader;
    }
    replaceParagraphs(a, b, delta, fresh, freshStarts);

    if (dirtyMax > b)
        dirtyMax += dp;
    dirtyMax = std::max(dirtyMax, a + added - 1);
    int tableFrom = std::numeric_limits<int>::max();  // the table to lay out again, whole
    if (reindexTables && !paras.empty())
        tableFrom = reindexTablesAfterEdit(a, added, oldCells, header);
    const int V = valid;
    followEditInLayout(a, b, added, aStart);
    if (paras.empty()) {
        valid = 0;
        next = Cursor();
        endDone = false;
        outOfContainers = false;
        frontierOK = false;
        notifyInvalidated();
        return;
    }
    // The paragraph after removed ones starts where the first of them did (an edit that comes
    // before the next layout, a removal and an insertion in one step, starts from there); its
    // lines are still where it was: it is placed again, not taken up as it stands.
    if (added == 0 && aPlaced && aStarts && a < int(paras.size()) && (!paras[a].table || paras[a].itemHead)) {
        paras[a].startCursor = aStart;
        paras[a].dirty = true;
    }
    int from = invalidationStart(a);
    if (!aStarts && from >= a)
        from = a > 0 ? restartPoint(itemStart(a - 1)) : 0;
    invalidateFrom(std::min(from, tableFrom));
    if (added == 0 && V > a && valid == a && aStarts)
        next = aStart;
    notifyInvalidated();
}

int P::invalidationStart(int a) const
{
    if (paras.empty())
        return 0;
    int from = itemStart(std::clamp(a, 0, int(paras.size()) - 1));
    if (from > 0 && paras[from - 1].table)
        from = itemStart(from - 1);  // the rows before it may take it in or give it up
    if (from > 0 && paras[from - 1].block && !paras[from - 1].table)
        from -= 1;  // it may stop (or start) being the last of its bordered group
    return restartPoint(from);
}

int P::restartPoint(int p) const
{
    p = std::clamp(p, 0, std::max(0, int(paras.size()) - 1));
    while (p > 0 && p < valid && paras[p].table && !paras[p].itemHead)
        p = itemStart(p - 1);
    return p;
}

void P::invalidateFrom(int p)
{
    p = std::clamp(p, 0, int(paras.size()));
    if (p < valid) {
        valid = p;
        next = paras[p].startCursor;
        endDone = false;
        outOfContainers = false;
    } else if (p == valid) {
        outOfContainers = false;
        if (p >= int(paras.size()))
            endDone = false;
    }
}

// The last container a paragraph reaches; "beyond all" for one that is not completely placed.
// Tables report their item's extent: their rows may be cut over containers, so their lines
// are not in container order; around them everything is.
static int reachKey(const Para &p)
{
    if (p.table)
        return p.itemMaxContainer;
    if (p.lines.empty() || p.lines.back().start + p.lines.back().length < p.length)
        return std::numeric_limits<int>::max();
    return p.lines.back().container;
}

static int startKey(const Para &p)
{
    if (p.table)
        return p.itemMinContainer;
    return p.lines.empty() ? std::numeric_limits<int>::max() : p.lines.front().container;
}

int P::firstParaReaching(int index) const
{
    const int limit = std::min(placedLimit(), int(paras.size()));
    int lo = 0, hi = limit;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (reachKey(paras[mid]) < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < limit ? itemStart(lo) : -1;
}

void P::notifyInvalidated()
{
    if (delegate)
        delegate->layoutManagerDidInvalidateLayout(q);
}

void P::containerChanged(int index)
{
    dropResume(index);
    maxChangedContainer = std::max(maxChangedContainer, index);
    const int p = firstParaReaching(index);
    if (p >= 0)
        invalidateFrom(p);
    else if (isComplete() && (next.container >= index || extra.container >= index || extra.container < 0))
        endDone = false;  // only the end of the text (extra fragment) may move
    notifyInvalidated();
}

void P::containerHeightChanged(int index, double before)
{
    dropResume(index);
    // Lines are placed from the top down, and a container's height only decides whether the
    // next one still fits: a paragraph wholly in this container whose lines needed no room
    // below the lower of the two heights comes out the same. The first one that is not so
    // (or a table, a bordered group, one running on from or into another container) and
    // everything after it are laid out again: the footnote search tries several heights of a
    // sheet's columns, and the lines above its foot need not be placed again for each.
    const TextContainer *c = containers[index].get();
    if (!c->hasUnlimitedHeight() && before < TextContainer::Unlimited && std::isfinite(before)) {
        const double low = std::min(before, c->height());
        const int limit = std::min(placedLimit(), int(paras.size()));
        const auto same = [&](const Para &p) {
            if (!p.placed || p.dirty || p.table || p.block || p.lines.empty() || p.startCursor.container != index
                || p.fitBottom > low)
                return false;
            if (p.lines.back().start + p.lines.back().length < p.length)
                return false;
            for (const PlacedLine &l : p.lines)
                if (l.container != index || l.rect.bottom() > low)
                    return false;
            return true;
        };
        int p = firstParaReaching(index);
        while (p >= 0 && p < limit && same(paras[p]))
            ++p;
        if (p >= 0 && p < limit) {
            maxChangedContainer = std::max(maxChangedContainer, index);
            invalidateFrom(p);
            notifyInvalidated();
            return;
        }
    }
    containerChanged(index);
}

void P::containersInserted(int index)
{
    dropResume(index);
    frontierOK = false;
    maxChangedContainer = std::numeric_limits<int>::max();
    const int p = firstParaReaching(index);
    if (p >= 0) {
        invalidateFrom(p);
    } else {
        outOfContainers = false;  // go on with what did not fit
        if (valid >= int(paras.size()))
            endDone = false;
    }
    notifyInvalidated();
}

void P::containerWillBeRemoved(int index)
{
    dropResume(index);
    frontierOK = false;
    maxChangedContainer = std::numeric_limits<int>::max();
    const int p = firstParaReaching(index);
    if (p >= 0) {
        invalidateFrom(p);
    } else {
        if (valid >= int(paras.size()))
            endDone = false;
        if (next.container > index)
            next = Cursor{index, 0};
        else if (next.container == index)
            next.y = 0;
    }
    notifyInvalidated();
}

void P::renumberContainers(int from)
{
    for (int i = std::max(0, from); i < containers.size(); ++i)
        containers[i]->m_index = i;
}

void P::touchContainer(int index)
{
    if (index >= 0 && index < containers.size()) {
        containers[index]->m_layoutRevision = ++revisionClock;
        revisions[size_t(index)] = revisionClock;
    }
}

void P::touchExtra(const LayoutInternal::Extra &before)
{
    if (before.exists == extra.exists && before.container == extra.container && before.rect == extra.rect
        && before.used == extra.used && before.caretX == extra.caretX)
        return;
    touchContainer(before.container);
    touchContainer(extra.container);
}

void P::touchContainers(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, int(containers.size()) - 1);
    for (int i = first; i <= last; ++i)
        touchContainer(i);
}

std::pair<int, int> P::containerSpan(int a, int b) const
{
    int first = std::numeric_limits<int>::max(), last = -1;
    for (int i = std::max(a, 0); i < std::min(b, int(paras.size())); ++i) {
        const Para &p = paras[i];
        if (!p.table && !p.lines.empty() && p.lines.front().container >= 0) {
            // In the text flow a paragraph's lines go down from container to container.
            first = std::min(first, p.lines.front().container);
            last = std::max(last, p.lines.back().container);
        } else {
            for (const PlacedLine &l : p.lines) {
                if (l.container < 0)
                    continue;
                first = std::min(first, l.container);
                last = std::max(last, l.container);
            }
        }
        for (const LayoutInternal::CellBox &box : p.boxes) {
            if (box.container < 0)
                continue;
            first = std::min(first, box.container);
            last = std::max(last, box.container);
        }
        if (p.table && p.itemMaxContainer != std::numeric_limits<int>::max()) {
            first = std::min(first, p.itemMinContainer);
            last = std::max(last, p.itemMaxContainer);
        }
    }
    return {first, last};
}

// =============================================================================================
// Driving the layout
// =============================================================================================

void P::ensure(const std::function<bool()> &enough)
{
    if (!storage || inLayout)
        return;
    // Nothing to lay out and nothing to tell: nothing is written either, so that queries and
    // painting on a laid-out text only read it.
    if ((isComplete() || outOfContainers) && pendingCallbacks.empty() && !reportOutOfContainers)
        return;
    inLayout = true;
    while (!isComplete() && !outOfContainers && !enough())
        step();
    inLayout = false;
    dispatchCallbacks();
}

bool P::canConverge(int p) const
{
    // Paragraphs placed again since the last complete layout no longer belong to it, whatever
    // stopped that placing (an early end, a container resized and resized back): only from the
    // first paragraph beyond them does the rest still follow from where a paragraph starts.
    if (!frontierOK || p <= 0 || p >= int(paras.size()) || p <= dirtyMax || p <= placedMax)
        return false;
    if (frontierOut && p > frontierValid)
        return false;  // beyond where that layout stopped
    const Para &para = paras[p];
    if (!para.placed || para.dirty || para.lines.empty() || !(para.startCursor == next))
        return false;
    if (maxChangedContainer >= next.container)
        return false;
    if (para.block || paras[p - 1].block)
        return false;  // a bordered group's edges depend on its neighbours
    if (para.table) {
        if (!para.itemHead)
            return false;  // it now starts a band it was inside of (the paragraphs before it left)
        // Rows placed below a copy of the header rows come out otherwise when those did: this
        // band's, and those of the first band after it that starts a further container (the
        // header placed again may have changed its height and not where the rows after it
        // start). The rows down to there share this band's container.
        const LayoutInternal::TableHeader *h = paras[tableStart(p)].tableHeader.get();
        const double now = h && h->container >= 0 ? h->height : -1;
        if (!std::isnan(para.headerUsed) && std::abs(para.headerUsed - now) > kEps)
            return false;
        if (h && std::isnan(para.headerUsed)) {
            for (int q = p + std::max(1, para.itemLength); q < int(paras.size()) && paras[q].table == para.table;
                 q += std::max(1, paras[q].itemLength)) {
                if (!paras[q].placed)
                    break;  // not laid out yet: placed afresh when reached
                if (!paras[q].itemHead || std::isnan(paras[q].headerUsed))
                    continue;
                if (std::abs(paras[q].headerUsed - now) > kEps)
                    return false;
                break;
            }
        }
    }
    return itemStart(p) == p;
}

void P::step()
{
    if (valid >= int(paras.size())) {
        placeExtra();
        return;
    }
    if (canConverge(valid)) {
        next = frontierEnd;
        if (frontierOut) {
            // As far as the containers went: the layout runs out of them again where it did.
            valid = frontierValid;
            outOfContainers = true;
            partialEnd = frontierPartialEnd;
            reportOutOfContainers = true;
        } else {
            valid = int(paras.size());
            const LayoutInternal::Extra before = extra;
            extra = frontierExtra;
            touchExtra(before);
            endDone = true;
        }
        dirtyMax = -1;
        placedMax = -1;
        maxChangedContainer = -1;
        ++stats.convergences;
        return;
    }
    Cursor cur = next;
    const int start = valid;
    Para &para = paras[start];
    // The containers the paragraph (or table) leaves and those it goes to may show something
    // else: all of them from the first to the last.
    const auto [oldFirst, oldLast] = containerSpan(start, itemEnd(start));
    const auto touchPlaced = [&](int end) {
        const auto [newFirst, newLast] = containerSpan(start, end);
        // A paragraph that went on from where it stopped changed nothing before that.
        const int from = continuedFrom >= 0 ? continuedFrom : std::min({oldFirst, newFirst, next.container});
        touchContainers(from, std::max({oldLast, newLast, cur.container}));
    };
    if (moveByOffset(para, cur)) {
        touchPlaced(start + 1);
        placedMax = std::max(placedMax, start);
        valid = start + 1;
        next = cur;
        return;
    }
    para.startCursor = cur;
    para.placed = true;
    continuedFrom = -1;
    bool ok;
    int end = start + 1;
    itemContainersWanted = 0;
    if (para.table) {
        ok = placeTable(start, end, cur);
    } else {
        ok = placeParagraph(start, cur, Frame{true, 0});
    }
    touchPlaced(end);
    placedMax = std::max(placedMax, end - 1);
    if (!ok) {
        outOfContainers = true;
        partialEnd = end;
        containersWanted = itemContainersWanted;
        reportOutOfContainers = true;
        // A later layout that reaches a paragraph starting where it did here stops here too.
        frontierOK = true;
        frontierOut = true;
        frontierValid = start;
        frontierPartialEnd = end;
        frontierEnd = next;
        dirtyMax = -1;
        placedMax = -1;
        maxChangedContainer = -1;
        return;
    }
    valid = end;
    next = cur;
}

bool P::moveByOffset(Para &p, Cursor &cur)
{
    // Only a paragraph placed before as a whole, unchanged, in one container that did not
    // change, without exclusions or container breaks, not starting a page, and not in a table
    // or bordered group.
    if (!p.placed || p.dirty || p.shapeId == 0 || p.table || p.block || p.lines.empty() || !p.containerBreaks.empty())
        return false;
    if (styleOf(p).pageBreakBefore && delegate)
        return false;  // whether it starts a page depends on where it goes
    const int ci = cur.container;
    if (ci < 0 || ci >= containers.size() || p.startCursor.container != ci || maxChangedContainer >= ci)
        return false;
    // Its space before depends on what lies above it and on whether it starts the container.
    if (std::abs(cur.spaceAbove - p.startCursor.spaceAbove) > 1e-6 || cur.broken != p.startCursor.broken
        || (cur.y <= kEps) != (p.startCursor.y <= kEps))
        return false;
    const PlacedLine &lastLine = p.lines.back();
    if (lastLine.start + lastLine.length < p.length)
        return false;
    for (const PlacedLine &l : p.lines)
        if (l.container != ci)
            return false;
    const TextContainer *c = containers[ci].get();
    if (!c->exclusionRects().isEmpty())
        return false;
    // Every line must still find room above the container's bottom.
    const double dy = cur.y - p.startCursor.y;
    if (!c->hasUnlimitedHeight() && p.fitBottom + dy > c->height() + kEps)
        return false;
    double bottom = cur.y;
    for (PlacedLine &l : p.lines) {
        l.rect.translate(0, dy);
        l.used.translate(0, dy);
        l.offset.ry() += dy;
        bottom = std::max(bottom, l.rect.bottom());
    }
    p.fitBottom += dy;
    p.startCursor = cur;
    cur.y = bottom;
    if (!p.hidden) {
        cur.spaceAbove = nonNeg(styleOf(p).paragraphSpacing);
        cur.broken = false;
    }
    ++stats.paragraphsMoved;
    stats.linesMoved += qint64(p.lines.size());
    return true;
}

void P::advanceContainer(Cursor &cur)
{
    if (cur.container >= 0 && cur.container < containers.size()) {
        auto *c = containers[cur.container].get();
        if (pendingCallbacks.empty() || pendingCallbacks.back().first != c)
            pendingCallbacks.emplace_back(c, false);
    }
    cur.container += 1;
    cur.y = 0;
    cur.spaceAbove = 0;
    cur.broken = false;
}

void P::dispatchCallbacks()
{
    if (!delegate) {
        pendingCallbacks.clear();
        reportOutOfContainers = false;
        return;
    }
    auto calls = std::move(pendingCallbacks);
    pendingCallbacks.clear();
    const bool out = reportOutOfContainers;
    reportOutOfContainers = false;
    for (auto &[c, atEnd] : calls)
        if (q->indexOfTextContainer(c) >= 0)
            delegate->layoutManagerDidCompleteLayoutForTextContainer(q, c, atEnd);
    if (out)
        delegate->layoutManagerDidCompleteLayoutForTextContainer(q, nullptr, false);
}

static double tabScale();
static void applyTabs(const Para &p, const Piece &piece, const ParagraphStyle &ps, double shift, double width);

static Qt::Alignment alignmentOf(const ParagraphStyle &ps, bool rtl)
{
    return rtl && ps.alignment == TextAlignment::Natural ? (Qt::AlignRight | Qt::AlignAbsolute) : qtAlignment(ps.alignment);
}

// =============================================================================================
// Shaping
// =============================================================================================

namespace {

FontDescriptor fontOf(const Attributes &attrs)
{
    const AttributeValue fv = attrs.value(Attr::Font);
    return fv.isFont() ? fv.font() : FontDescriptor::defaultFont();
}

// Where a paragraph's text content ends (before its separator, \r\n counting as one).
int contentEndOf(const QString &s, bool endsWithSeparator)
{
    int contentEnd = s.size();
    if (endsWithSeparator) {
        contentEnd -= 1;
        if (contentEnd > 0 && s.at(contentEnd) == QLatin1Char('\n') && s.at(contentEnd - 1) == QLatin1Char('\r'))
            contentEnd -= 1;
    }
    return contentEnd;
}

}  // namespace

void P::analyse(Para &p)
{
    const int pStart = startOf(p);
    ++stats.paragraphsShaped;
    const QString text = storage->substring(Range(pStart, p.length));
    p.containerBreaks.clear();
    p.breaksAtEnd = false;
    p.forcedBreaks.clear();
    p.attachments.clear();
    p.segs.clear();
    p.substitutions.clear();
    p.hasTabs = false;
    p.shaped.clear();
    p.shapeId = nextShapeId++;
    p.shapingHint = -1;

    const int contentEnd = contentEndOf(text, p.endsWithSeparator);
    int tabs = 0;
    for (int i = 0; i < contentEnd; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\t') {
            p.hasTabs = true;
            if (++tabs > kMaxTabsPerParagraph)
                p.substitutions.emplace_back(i, u' ');
        } else if (c == u'\u2028') {
            p.forcedBreaks.push_back(i);
            tabs = 0;  // (the lines after a forced break are shaped apart)
        } else if (c < 0x20 || c == 0x7F) {
            ControlCharacterAction action = ControlCharacterAction::ZeroAdvancement;
            if (delegate)
                action = delegate->layoutManagerShouldUseAction(q, action, pStart + i);
            char16_t as = 0x200B;
            switch (action) {
            case ControlCharacterAction::Whitespace: as = u' '; break;
            case ControlCharacterAction::HorizontalTab: as = u'\t'; p.hasTabs = true; break;
            case ControlCharacterAction::LineBreak:
            case ControlCharacterAction::ParagraphBreak:
                as = 0x2028;
                p.forcedBreaks.push_back(i);
                break;
            case ControlCharacterAction::ContainerBreak:
                p.containerBreaks.push_back(i);
                // A break that ends its paragraph keeps the paragraph's end on its line: what
                // follows starts at the very top of the next container.
                if (i + 1 == contentEnd && p.endsWithSeparator) {
                    p.breaksAtEnd = true;
                } else {
                    as = 0x2028;
                    p.forcedBreaks.push_back(i);
                }
                break;
            case ControlCharacterAction::ZeroAdvancement:
            default: break;
            }
            p.substitutions.emplace_back(i, as);
        }
    }
    // Metrics, run by run; attachments and their sizes. Hidden text takes no room. Runs cut
    // where the metrics stay the same (revision marks, colours) share one entry: a line's
    // metrics are the largest of the entries it meets.
    const auto addSeg = [&p](int start, const Fonts::LineMetrics &m) {
        if (!p.segs.empty()) {
            const Fonts::LineMetrics &b = p.segs.back().m;
            if (b.ascent == m.ascent && b.descent == m.descent && b.leading == m.leading && b.objects == m.objects)
                return;
        }
        p.segs.push_back(MetricSeg{start, m});
    };
    int pos = pStart;
    const int end = pStart + p.length;
    while (pos < end) {
        Range run;
        const Attributes attrs = storage->attributes(pos, &run);
        const int runEnd = std::min(end, std::max(run.end(), pos + 1));
        if (attrs.value(Attr::Hidden).toBool()) {
            addSeg(pos - pStart, Fonts::LineMetrics());
            pos = runEnd;
            continue;
        }
        const FontDescriptor fd = fontOf(attrs);
        Fonts::LineMetrics m = Fonts::lineMetrics(fd);
        // Raised or lowered text needs room above or below the line.
        const double shift = Fonts::baselineShift(attrs, fd.pointSize);
        if (shift > 0)
            m.ascent += shift;
        else if (shift < 0)
            m.descent -= shift;
        addSeg(pos - pStart, m);
        for (int i = pos; i < runEnd; ++i) {
            if (text.at(i - pStart).unicode() != 0xFFFC)
                continue;
            const TextAttachmentPtr att = attrs.value(Attr::Attachment).attachment();
            QSizeF size = att ? att->boundingSize() : QSizeF();  // a turned picture takes its turned box
            if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
                size = QSizeF();
            size = QSizeF(std::clamp(size.width(), 0.0, kMaxLength), std::clamp(size.height(), 0.0, kMaxLength));
            p.attachments.push_back(Attached{i - pStart, att, size});
            Fonts::LineMetrics am = m;
            am.ascent = std::max(m.ascent, size.height());
            am.objects = size.height();
            addSeg(i - pStart, am);
            if (i + 1 < runEnd)
                addSeg(i + 1 - pStart, m);
        }
        pos = runEnd;
    }
    if (p.segs.capacity() > p.segs.size())
        p.segs.shrink_to_fit();
    p.hidden = p.forcedBreaks.empty() && HiddenText::paragraphIsHidden(*storage, pStart, end, pStart + contentEnd);
    // Control characters and separators are neutral: the first strong letter decides.
    const ParagraphStyle &ps = styleOf(p);
    p.rtl = ps.baseWritingDirection == WritingDirection::RightToLeft
        || (ps.baseWritingDirection == WritingDirection::Natural
            && QStringView(text).left(contentEnd).isRightToLeft());
    p.dirty = false;
}

std::vector<Piece> P::makePieces(const Para &p) const
{
    const int pStart = startOf(p);
    const QString text = storage->substring(Range(pStart, p.length));  // the paragraph's characters
    QString s = text;
    const int contentEnd = contentEndOf(s, p.endsWithSeparator);
    for (int i = contentEnd; i < s.size(); ++i)
        s[i] = QChar(0x200B);  // the paragraph end takes no room
    for (int i = 0; i < contentEnd; ++i)
        if (s.at(i).unicode() == 0xFFFC)
            s[i] = QChar(0x00A0);
    for (auto [i, c] : p.substitutions)
        if (i < s.size())
            s[i] = QChar(c);

    // Formats, run by run.
    QList<QTextLayout::FormatRange> formats;
    QFont baseFont;
    bool haveBase = false;
    int pos = pStart;
    const int end = pStart + p.length;
    auto attachment = p.attachments.begin();
    while (pos < end) {
        Range run;
        const Attributes attrs = storage->attributes(pos, &run);
        const int runEnd = std::min(end, std::max(run.end(), pos + 1));
        const FontDescriptor descriptor = fontOf(attrs);
        // Small capitals (QTextLayout ignores a format's capitalization): lower-case letters
        // laid out as capitals of a smaller size, one UTF-16 unit each as before. (Asked for
        // first: a later call may move the formats it gives.)
        std::optional<RunFormats> small;
        const bool capitals = attrs.value(Attr::AllCaps).toBool();
        if (!capitals && attrs.value(Attr::SmallCaps).toBool())
            small = runFormatsFor(descriptor.withPointSize(descriptor.pointSize * kSmallCapsScale));
        const RunFormats &rf = runFormatsFor(descriptor);
        const QFont &font = rf.font;
        const QTextCharFormat &fmt = rf.plain;
        const QTextCharFormat &shapedFmt = rf.shaped;
        if (attrs.value(Attr::Hidden).toBool()) {
            // Hidden text: word joiners, which have no width and do not let a line break
            // where the text around them would not (breaks keep their effect).
            for (int i = pos - pStart; i < runEnd - pStart && i < contentEnd; ++i)
                if (!std::binary_search(p.forcedBreaks.begin(), p.forcedBreaks.end(), i))
                    s[i] = QChar(0x2060);
            formats.append(QTextLayout::FormatRange{pos - pStart, runEnd - pos, fmt});
            while (attachment != p.attachments.end() && pStart + attachment->index < runEnd)
                ++attachment;
            pos = runEnd;
            continue;
        }
        if (!haveBase) {
            baseFont = font;
            haveBase = true;
        }
        double kern = attrs.value(Attr::Kern).toDouble(0);
        kern = std::isfinite(kern) ? std::clamp(kern, -100.0, 100.0) : 0;
        // Text of [from, to) (absolute) in one font. Kern: points added after each character;
        // QTextLayout drops absolute letter spacing on a 72 dpi device but keeps percentages:
        // one format per character, its percentage making its advance grow by the kern.
        auto addRun = [&](int from, int to, const QFont &f, const QTextCharFormat &plain, const QTextCharFormat &shaped) {
            if (kern == 0) {
                appendFormats(formats, text, from - pStart, to - pStart, 0, plain, shaped);
                return;
            }
            QFontMetricsF fm(f, Fonts::device());
            for (int i = from; i < to; ++i) {
                const int k = i - pStart;
                const bool pair = QChar::isHighSurrogate(text.at(k).unicode()) && i + 1 < to
                    && QChar::isLowSurrogate(text.at(k + 1).unicode());
                const int n = pair ? 2 : 1;
                QTextCharFormat kf = needsShaping(QStringView(text).mid(k, n)) ? shaped : plain;
                const double advance = fm.horizontalAdvance(s.mid(k, n));
                if (advance > 0.01) {
                    kf.setFontLetterSpacingType(QFont::PercentageSpacing);
                    kf.setFontLetterSpacing(std::clamp(100.0 * (advance + kern) / advance, 1.0, 10000.0));
                }
                formats.append(QTextLayout::FormatRange{i - pStart, n, kf});
                i += n - 1;
            }
        };
        auto addText = [&](int from, int to) {
            // All capitals: each lower-case letter shaped as its capital (one UTF-16 unit for
            // one, the characters themselves unchanged).
            if (capitals)
                for (int i = from; i < to; ++i)
                    if (const QChar c = text.at(i - pStart); !c.isSurrogate() && c.toUpper() != c)
                        s[i - pStart] = c.toUpper();
            if (!small) {
                addRun(from, to, font, fmt, shapedFmt);
                return;
            }
            // Stretches of lower-case letters and of the rest.
            auto lower = [&](int i) {
                const QChar c = text.at(i - pStart);
                return !c.isSurrogate() && c.toUpper() != c;
            };
            for (int a = from; a < to;) {
                const bool low = lower(a);
                int b = a + 1;
                while (b < to && lower(b) == low)
                    ++b;
                if (low) {
                    for (int i = a; i < b; ++i)
                        s[i - pStart] = text.at(i - pStart).toUpper();
                    addRun(a, b, small->font, small->plain, small->plain);
                } else {
                    addRun(a, b, font, fmt, shapedFmt);
                }
                a = b;
            }
        };
        // Attachments: a no-break space widened to the attachment's width.
        int segStart = pos;
        for (; attachment != p.attachments.end() && pStart + attachment->index < runEnd; ++attachment) {
            const int i = pStart + attachment->index;
            if (i < pos)
                continue;
            if (i > segStart)
                addText(segStart, i);
            QTextCharFormat af = fmt;
            if (rf.nbspAdvance < 0)
                rf.nbspAdvance = QFontMetricsF(font, Fonts::device()).horizontalAdvance(QChar(0x00A0));
            // Letter spacing is ignored by QTextLayout on a 72 dpi device; word spacing is not.
            af.setFontWordSpacing(attachment->size.width() - rf.nbspAdvance);
            formats.append(QTextLayout::FormatRange{i - pStart, 1, af});
            segStart = i + 1;
        }
        if (runEnd > segStart)
            addText(segStart, runEnd);
        pos = runEnd;
    }

    const ParagraphStyle &ps = styleOf(p);
    QTextOption opt;
    opt.setTextDirection(p.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setAlignment(alignmentOf(ps, p.rtl));
    opt.setWrapMode(ps.lineBreakMode == LineBreakMode::CharWrapping ? QTextOption::WrapAnywhere
                                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setTabStopDistance((ps.defaultTabInterval > 0 ? ps.defaultTabInterval : kDefaultTabInterval) * tabScale());
    // One QTextLayout, or one per stretch between forced breaks when there are tabs: Qt would
    // measure a right or centred tab's text on to the next tab, over the line's end.
    std::vector<int> bounds{0};
    if (p.hasTabs)
        for (int f : p.forcedBreaks)
            if (f + 1 < s.size() && f + 1 > bounds.back())
                bounds.push_back(f + 1);
    bounds.push_back(s.size());
    const QFont font = haveBase ? baseFont : Fonts::resolve(FontDescriptor::defaultFont());
    std::vector<Piece> pieces;
    qsizetype nextFormat = 0;  // formats are in text order and do not overlap
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const int a = bounds[i], b = bounds[i + 1];
        Piece piece;
        piece.start = a;
        piece.layout = std::make_unique<QTextLayout>(bounds.size() == 2 ? s : s.mid(a, b - a), font, Fonts::device());
        piece.layout->setCacheEnabled(true);
        if (bounds.size() == 2) {
            piece.layout->setFormats(formats);
        } else {
            QList<QTextLayout::FormatRange> mine;
            for (qsizetype f = nextFormat; f < formats.size() && formats[f].start < b; ++f) {
                const QTextLayout::FormatRange &fr = formats[f];
                const int from = std::max(a, fr.start), to = std::min(b, fr.start + fr.length);
                if (to > from)
                    mine.append(QTextLayout::FormatRange{from - a, to - from, fr.format});
                if (fr.start + fr.length <= b)
                    nextFormat = f + 1;
            }
            piece.layout->setFormats(mine);
        }
        piece.layout->setTextOption(opt);
        if (opt.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere)
            piece.unbreakable = unbreakableStretches(piece.layout->text());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

const RunFormats &P::runFormatsFor(const FontDescriptor &descriptor) const
{
    const quint64 generation = Fonts::generation();
    if (generation != runFormatsGeneration || runFormats.size() >= 512) {
        runFormats.clear();  // fonts resolved otherwise now (or a document of a great many fonts)
        runFormatsGeneration = generation;
    }
    auto it = runFormats.find(descriptor);
    if (it != runFormats.end())
        return *it;
    RunFormats rf;
    QFont font = Fonts::resolve(descriptor);
    // Shapes are laid out at 72 dpi and drawn at any zoom: no hinting for one size.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Words that need shaping (joining scripts, combining marks) are shaped with this one.
    rf.shaped.setFont(font, QTextCharFormat::FontPropertiesAll);
    // No ligatures elsewhere (as in the documents' word processors; PDF text stays
    // searchable); kerning is kept.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    rf.plain.setFont(font, QTextCharFormat::FontPropertiesAll);
    rf.font = font;
    return *runFormats.insert(descriptor, rf);
}

void P::clearShapings()
{
    shapings.clear();
    freeShapings.clear();
    newestShaping = oldestShaping = -1;
    shapingsInUse = 0;
    shapedCharacters = 0;
}

void P::unlinkShaping(int slot) const
{
    Shaping &s = shapings[size_t(slot)];
    if (s.older >= 0)
        shapings[size_t(s.older)].newer = s.newer;
    else
        oldestShaping = s.newer;
    if (s.newer >= 0)
        shapings[size_t(s.newer)].older = s.older;
    else
        newestShaping = s.older;
    s.older = s.newer = -1;
}

void P::useShaping(int slot) const
{
    if (slot == newestShaping)
        return;
    unlinkShaping(slot);
    linkNewestShaping(slot);
}

void P::linkNewestShaping(int slot) const
{
    Shaping &s = shapings[size_t(slot)];
    s.older = newestShaping;
    s.newer = -1;
    if (newestShaping >= 0)
        shapings[size_t(newestShaping)].newer = slot;
    newestShaping = slot;
    if (oldestShaping < 0)
        oldestShaping = slot;
}

void P::releaseShaping(int slot) const
{
    unlinkShaping(slot);
    Shaping &s = shapings[size_t(slot)];
    shapedCharacters -= s.characters;
    --shapingsInUse;
    s = Shaping();
    freeShapings.push_back(slot);
}

std::vector<Piece> &P::piecesOf(const Para &p, int linesUpTo) const
{
    if (p.shapingHint >= 0 && p.shapingHint < int(shapings.size()) && shapings[size_t(p.shapingHint)].id == p.shapeId) {
        useShaping(p.shapingHint);
        return shapings[size_t(p.shapingHint)].pieces;
    }
    // Shaped again: its lines are made again with their known widths (the same breaks).
    if (!p.shaped.empty())
        ++stats.paragraphsReshaped;
    std::vector<Piece> pieces = makePieces(p);
    const ParagraphStyle &ps = styleOf(p);
    linesUpTo = std::min(linesUpTo, int(p.shaped.size()));
    for (int pc = 0; pc < int(pieces.size()); ++pc) {
        for (int j = 0; j < linesUpTo; ++j) {
            const ShapedLine &sl = p.shaped[j];
            if (sl.piece != pc)
                continue;
            if (!pieces[pc].open)
                restartLines(pieces[pc]);
            QTextLine l = pieces[pc].layout->createLine();
            if (!l.isValid())
                break;
            l.setPosition(QPointF(sl.x, 0));
            applyTabs(p, pieces[pc], ps, sl.tabShift, sl.width);
            breakLine(pieces[pc], l, sl.width);
        }
    }
    // Let the least recently used shapings go to make room: never the one being broken, nor
    // the one that ran out of containers (its lines go on from its open QTextLayouts when the
    // next container comes; shaped again, it would be shaped whole again for each).
    for (int victim = oldestShaping; victim >= 0 && shapingsInUse > 0
                                     && (shapedCharacters + p.length > kShapedCharactersKept || shapingsInUse >= kShapingsKept);) {
        const int newer = shapings[size_t(victim)].newer;
        const quint64 id = shapings[size_t(victim)].id;
        if (id != pinnedShape && (resume.para < 0 || id != resume.shapeId))
            releaseShaping(victim);
        victim = newer;
    }
    int slot;
    if (!freeShapings.empty()) {
        slot = freeShapings.back();
        freeShapings.pop_back();
    } else {
        slot = int(shapings.size());
        shapings.emplace_back();
    }
    Shaping &s = shapings[size_t(slot)];
    s.id = p.shapeId;
    s.characters = p.length;
    s.pieces = std::move(pieces);
    ++shapingsInUse;
    shapedCharacters += p.length;
    linkNewestShaping(slot);
    p.shapingHint = slot;
    return s.pieces;
}


// QTextLayout scales tab positions by the device's dpi against its default dpi; measured once.
static double tabScale()
{
    static const double scale = [] {
        QTextLayout probe(QStringLiteral("\tx"), Fonts::resolve(FontDescriptor::defaultFont()), Fonts::device());
        QTextOption o;
        o.setTabs({QTextOption::Tab(100, QTextOption::LeftTab)});
        probe.setTextOption(o);
        probe.beginLayout();
        QTextLine l = probe.createLine();
        l.setLineWidth(1000);
        probe.endLayout();
        const double x = l.cursorToX(1);
        return x > 1 ? 100.0 / x : 1.0;
    }();
    return scale;
}

// The decimal separator a decimal stop aligns on in a stretch of text: in the number after the
// first tab, the last of the stop's column terminators ("1.234,5" aligns on the comma,
// "1,234.5" on the point); null when it has none (the number then ends at the stop).
static QChar decimalSeparatorIn(const QString &text, const QString &terminators)
{
    qsizetype i = text.indexOf(QLatin1Char('\t'));
    if (i < 0 || terminators.isEmpty())
        return QChar();
    ++i;
    while (i < text.size() && text.at(i).isSpace() && text.at(i) != QLatin1Char('\t'))
        ++i;
    QChar found;
    for (; i < text.size() && !text.at(i).isSpace(); ++i)
        if (terminators.contains(text.at(i)))
            found = text.at(i);
    return found;
}

namespace {

// One explicit stop as set on a line: its position from the line's start (points) and kind.
struct StopOnLine {
    QTextOption::Tab tab;
    TabLeader leader = TabLeader::None;
};

}  // namespace

// The explicit stops of a line, in order, one per position. Stops are measured from the
// leading margin; Qt measures them from the line's start, so they are moved by that line's
// offset from the margin (shift). A stop with column terminators is a decimal stop: the
// separator goes at the stop (text: the piece's, to find the separator; null: right tabs).
// A right, centred or decimal stop beyond the line's right edge (width from the line's start)
// acts at that edge, right-aligned, so its text stays on the line. last: the farthest stop's
// location from the margin.
static std::vector<StopOnLine> stopsOnLine(const QString *text, const ParagraphStyle &ps, double shift, double width,
                                           double *last)
{
    std::vector<StopOnLine> out;
    QList<TextTab> stops = ps.tabStops;
    std::sort(stops.begin(), stops.end(), [](const TextTab &a, const TextTab &b) { return a.location < b.location; });
    *last = 0;
    for (const TextTab &t : stops) {
        if (!std::isfinite(t.location) || t.location - shift <= 0)
            continue;
        *last = std::max(*last, t.location);
        double at = t.location - shift;
        QTextOption::Tab tab(0, QTextOption::LeftTab);
        const QString terminators = t.columnTerminators();
        if (!terminators.isEmpty()) {
            const QChar separator = text ? decimalSeparatorIn(*text, terminators) : QChar();
            tab.type = separator.isNull() ? QTextOption::RightTab : QTextOption::DelimiterTab;
            tab.delimiter = separator;
        } else if (t.alignment == TextAlignment::Right) {
            tab.type = QTextOption::RightTab;
        } else if (t.alignment == TextAlignment::Center) {
            tab.type = QTextOption::CenterTab;
        }
        if (tab.type != QTextOption::LeftTab && width > 0 && at > width - kTabEdgeSlack) {
            // Qt rounds the stop and the advances to 1/64 of its unit: a stop put exactly at
            // the edge can end its text a hair beyond it and send it to the next line.
            at = width - kTabEdgeSlack;
            if (tab.type == QTextOption::CenterTab)
                tab.type = QTextOption::RightTab;
        }
        tab.position = at;
        out.push_back(StopOnLine{tab, t.leader()});
    }
    // Stops moved to the edge may now come before later ones: in order, one per position.
    std::stable_sort(out.begin(), out.end(), [](const StopOnLine &a, const StopOnLine &b) { return a.tab.position < b.tab.position; });
    out.erase(std::unique(out.begin(), out.end(), [](const StopOnLine &a, const StopOnLine &b) {
                  return std::abs(a.tab.position - b.tab.position) < kEps;
              }),
              out.end());
    return out;
}

// Sets the tab stops of the line starting shift from the margin, width wide, on its piece.
static void applyTabs(const Para &p, const Piece &piece, const ParagraphStyle &ps, double shift, double width)
{
    if (!p.hasTabs || (shift == piece.tabShift && width == piece.tabWidth))
        return;
    piece.tabShift = shift;
    piece.tabWidth = width;
    QTextOption opt = piece.layout->textOption();
    QList<QTextOption::Tab> tabs;
    double last = 0;
    const QString text = piece.layout->text();
    for (const StopOnLine &s : stopsOnLine(&text, ps, shift, width, &last)) {
        QTextOption::Tab tab = s.tab;
        tab.position *= tabScale();
        tabs.append(tab);
    }
    const double interval = ps.defaultTabInterval > 0 ? ps.defaultTabInterval : kDefaultTabInterval;
    // Default stops after the last explicit one, on the margin's grid.
    double x = (std::floor(last / interval) + 1) * interval;
    for (int n = 0; n < 200 && x < kMaxDefaultTabPosition; ++n, x += interval)
        if (x - shift > 0)
            tabs.append(QTextOption::Tab((x - shift) * tabScale(), QTextOption::LeftTab));
    opt.setTabs(tabs);
    piece.layout->setTextOption(opt);
}

TabLeader P::leaderOfTab(const Para &p, int qline, double x) const
{
    if (qline < 0 || qline >= int(p.shaped.size()))
        return TabLeader::None;
    const ShapedLine &sl = p.shaped[qline];
    double last = 0;
    // Qt takes the first stop beyond where the tab starts (default stops come after all
    // explicit ones and have no leader).
    for (const StopOnLine &s : stopsOnLine(nullptr, styleOf(p), sl.tabShift, sl.width, &last))
        if (s.tab.position > x + 1e-6)
            return s.leader;
    return TabLeader::None;
}

LineView P::lineOf(const Para &p, int qline) const
{
    if (qline < 0 || qline >= int(p.shaped.size()) || p.shapeId == 0)
        return {};
    const ShapedLine &sl = p.shaped[qline];
    const std::vector<Piece> &pieces = piecesOf(p, int(p.shaped.size()));
    if (pieces.empty())
        return {};
    const Piece &piece = pieces[std::clamp(sl.piece, 0, int(pieces.size()) - 1)];
    applyTabs(p, piece, styleOf(p), sl.tabShift, sl.width);
    return LineView{piece.layout->lineAt(sl.pieceLine), piece.start};
}

Fonts::LineMetrics P::metricsFor(const Para &p, int from, int to) const
{
    Fonts::LineMetrics r;
    if (p.segs.empty())
        return Fonts::lineMetrics(FontDescriptor::defaultFont());
    if (to <= from)
        to = from + 1;
    auto it = std::upper_bound(p.segs.begin(), p.segs.end(), from, [](int v, const MetricSeg &s) { return v < s.start; });
    if (it != p.segs.begin())
        --it;
    for (; it != p.segs.end() && it->start < to; ++it) {
        r.ascent = std::max(r.ascent, it->m.ascent);
        r.descent = std::max(r.descent, it->m.descent);
        r.leading = std::max(r.leading, it->m.leading);
        r.objects = std::max(r.objects, it->m.objects);
    }
    return r;
}

// The height of a line of these metrics in a paragraph of this style; without its proportional
// spacing when multiple is false.
static double lineHeightFor(const ParagraphStyle &ps, const Fonts::LineMetrics &m, bool multiple = true)
{
    const double natural = m.ascent + m.descent + m.leading;
    const double mult =
        multiple && ps.lineHeightMultiple > 0 && std::isfinite(ps.lineHeightMultiple) ? ps.lineHeightMultiple : 1;
    double h = natural * mult;
    // A proportional line height counts whole twips, the fraction left out (1.15 × 12.65 pt is
    // 14.5 pt, not 14.5475 pt): over a long document the fractions add up to pages.
    if (mult != 1 && h < kMaxLength)
        h = std::floor(h * kTwipsPerPoint + 1e-6) / kTwipsPerPoint;
    if (ps.minimumLineHeight > 0 && std::isfinite(ps.minimumLineHeight))
        h = std::max(h, ps.minimumLineHeight);
    if (ps.maximumLineHeight > 0 && std::isfinite(ps.maximumLineHeight))
        h = std::min(h, ps.maximumLineHeight);
    // An inline picture is never drawn over the line above: its line holds it whole.
    if (m.objects > 0)
        h = std::max(h, m.objects + m.descent + m.leading);
    return std::min(h, kMaxLength);
}


// =============================================================================================
// Placement
// =============================================================================================

// The space a paragraph leaves above its first line where the cursor stands: what the space
// after the paragraph above does not already give (the larger of the two parts them), all of
// it on the first container and at the top of one that a break sent the text to, none at the
// top of a container the text flowed on to (the page or column before it was full).
static double spaceBeforeAt(const LayoutInternal::Cursor &cur, double spBefore, bool flow)
{
    if (flow && cur.y <= kEps && cur.container > 0 && !cur.broken)
        return 0;
    return std::max(0.0, spBefore - cur.spaceAbove);
}

bool P::findSlot(const Para &, const ParagraphStyle &ps, bool first, double h, double spBefore, Cursor &cur,
                 int &bandNext, double &bandBottom, const Frame &frame, Slot &out, double minWidth, double room)
{
    const double full = h;
    for (int guard = 0; guard < 100000; ++guard) {
        const TextContainer *c = nullptr;
        if (frame.flow) {
            if (cur.container < 0 || cur.container >= containers.size())
                return false;
            c = containers[cur.container].get();
        }
        const double W = frame.flow ? c->width() : frame.width;
        const double H = frame.flow ? c->height() : TextContainer::Unlimited;
        const double pad = frame.flow ? c->lineFragmentPadding() : 0;
        const double marginL = pad + frame.insetLeft, marginR = W - pad - frame.insetRight;
        const double indent = std::min(nonNeg(first ? ps.firstLineHeadIndent : ps.headIndent), kMaxLength);
        const double tail = std::isfinite(ps.tailIndent) ? std::clamp(ps.tailIndent, -kMaxLength, kMaxLength) : 0;
        double textL = std::min(marginL + indent, std::max(marginL, marginR - 1));
        double textR = tail > 0 ? marginL + tail : marginR + tail;
        if (textR < textL + 1)
            textR = textL + 1;
        const double top = cur.y;
        // A line at the top of a container stands without the room its proportional spacing adds.
        h = frame.flow && top <= kEps ? std::max(0.0, full - room) : full;
        const double before = first ? spaceBeforeAt(cur, spBefore, frame.flow) : 0;
        const double contentTop = top + before;
        // A line taller than a whole (real) container still goes at the top of one, overflowing
        // its bottom, rather than sending the rest of the text out of every container.
        const bool overTallAtTop = top <= kEps && h > H && H >= kMinOverflowContainer;
        if (frame.flow && !c->hasUnlimitedHeight() && contentTop + h > H + kEps && !overTallAtTop) {
            advanceContainer(cur);
            bandNext = 0;
            bandBottom = 0;
            continue;
        }
        // Free intervals of [0, W] across the band.
        std::vector<std::pair<double, double>> ivs{{0, W}};
        double lowestBlock = std::numeric_limits<double>::infinity();
        bool blocked = false;
        if (frame.flow) {
            for (const QRectF &e : c->exclusionRects()) {
                if (e.bottom() <= contentTop + kEps || e.top() >= contentTop + h - kEps)
                    continue;
                std::vector<std::pair<double, double>> nv;
                for (auto [l, r] : ivs) {
                    if (e.right() <= l || e.left() >= r) {
                        nv.emplace_back(l, r);
                        continue;
                    }
                    blocked = true;
                    if (e.left() > l)
                        nv.emplace_back(l, e.left());
                    if (e.right() < r)
                        nv.emplace_back(e.right(), r);
                }
                ivs.swap(nv);
                lowestBlock = std::min(lowestBlock, e.bottom());
            }
        }
        for (int i = bandNext; i < int(ivs.size()); ++i) {
            const double l = std::max(textL, ivs[i].first + (ivs[i].first > 0 ? pad : 0));
            const double r = std::min(textR, ivs[i].second - (ivs[i].second < W ? pad : 0));
            if (blocked && r - l < minWidth - kEps)
                continue;  // the first word of the line would not fit beside the exclusion
            if (r - l >= kMinSlotWidth || (!blocked && r - l > 0) || (!blocked && ivs.size() == 1)) {
                out.ivLeft = ivs[i].first;
                out.ivRight = ivs[i].second;
                out.textLeft = l;
                out.textRight = std::max(r, l + 1);
                out.marginLeft = marginL;
                out.top = top;
                out.contentTop = contentTop;
                out.spaceBefore = before;
                out.moreInBand = i + 1 < int(ivs.size());
                out.besideExclusion = blocked;
                out.fullWidth = std::max(textR - textL, 1.0);
                bandNext = i + 1;
                return true;
            }
        }
        if (bandNext > 0) {
            // The band is used up: go below it.
            cur.y = std::max(bandBottom, top + 0.5);
            bandNext = 0;
            continue;
        }
        if (!blocked) {
            // Too narrow without any exclusion: use what there is.
            out.ivLeft = 0;
            out.ivRight = W;
            out.textLeft = textL;
            out.textRight = std::max(textR, textL + 1);
            out.marginLeft = marginL;
            out.top = top;
            out.contentTop = contentTop;
            out.spaceBefore = before;
            out.moreInBand = false;
            out.besideExclusion = false;
            out.fullWidth = out.textRight - out.textLeft;
            bandNext = 1;
            return true;
        }
        // Nothing usable at this height: move below the obstruction.
        double ny = std::isfinite(lowestBlock) ? lowestBlock - before : top + h;
        cur.y = std::max(ny, top + 0.5);
    }
    return false;
}

bool P::lineEndsWithBreak(const Para &p, const PlacedLine &l) const
{
    const int last = l.start + l.length - 1;
    if (last < 0)
        return false;
    if (last == p.length - 1 && p.endsWithSeparator)
        return true;
    return std::binary_search(p.forcedBreaks.begin(), p.forcedBreaks.end(), last);
}

namespace {

// Places one paragraph's lines from a cursor, line by line: each line finds its place (beside
// exclusions, below what is there), is replayed from the paragraph's known lines when the
// same room is offered again, or is broken anew there; then it is set in its container.
class ParagraphPlacer
{
public:
    ParagraphPlacer(P &d, int pi, Cursor &cur, const Frame &frame)
        : d(d), pi(pi), p(d.paras[pi]), cur(cur), frame(frame), fr(frame), ps(d.styleOf(p)), n(p.length),
          spBefore(p.hidden ? 0 : nonNeg(ps.paragraphSpacingBefore)), spAfter(p.hidden ? 0 : nonNeg(ps.paragraphSpacing)),
          lineSpacing(p.hidden ? 0 : nonNeg(ps.lineSpacing))
    {
    }

    bool place()
    {
        p.lines.clear();
        p.startCursor = cur;
        p.fitBottom = cur.y;
        breakBeforeFirstLine();
        entry = cur;
        if (frame.flow && p.block && cur.container >= 0 && cur.container < d.containers.size())
            openBorderedGroup();
        bandBottom = cur.y;
        containerHere = frame.flow ? -1 : std::max(0, cur.container);
        return placeLines();
    }

    // Goes on with a paragraph of the text flow that ran out of containers, from the line that
    // found no room (its lines before it stay as they are).
    bool goOn(const P::Resume &r)
    {
        p.startCursor = r.start;
        entry = r.entry;
        breakBeforeAt = r.breakBeforeAt;
        pos = r.pos;
        k = int(p.lines.size());
        cur = r.save;
        bandNext = r.band;
        bandBottom = r.bandBottom;
        firstPlaced = k;
        ++d.stats.paragraphsContinued;
        return placeLines();
    }

    // Where a paragraph of the text flow that ran out of containers stopped (after place or
    // goOn returned false): what goOn needs to go on from there.
    bool stoppedAt(P::Resume &r) const
    {
        if (ok || !frame.flow || p.block || p.lines.empty() || k != int(p.lines.size()) || pos >= n)
            return false;
        r.para = pi;
        r.shapeId = p.shapeId;
        r.lines = p.lines.size();
        r.pos = pos;
        r.start = p.startCursor;
        r.entry = entry;
        r.save = save;
        r.band = saveBand;
        r.bandBottom = saveBottom;
        r.breakBeforeAt = breakBeforeLeft >= 0 ? breakBeforeLeft : breakBeforeAt;
        r.containers = int(d.containers.size());
        return true;
    }

private:
    bool placeLines()
    {
        cachedCount = int(p.shaped.size());
        cacheUsable = !p.shaped.empty();
        while (pos < n) {
            if (pos == breakBeforeAt && breakBeforeAt > 0) {
                breakBefore();
                bandNext = 0;
                bandBottom = cur.y;
            }
            first = k == 0;
            save = cur;
            saveBand = bandNext;
            saveBottom = bandBottom;
            Slot slot;
            const Tall guess = tallOf(d.metricsFor(p, pos, pos + 1));
            Tall h = guess;
            if (!findFrom(h, slot)) {
                ok = false;
                break;
            }
            bool replayed = false;
            if (!breaking && cacheUsable && k < cachedCount && p.shaped[k].start == pos) {
                replayed = replayKnownLine(slot, h, guess);
                if (!ok)
                    break;
            }
            if (!replayed && !breakNewLine(slot, h))
                break;
            setLine(slot, h);
            followContainerBreak();
        }
        finish();
        return ok;
    }

    // A line's height, and the room in it that a proportional spacing adds above it, which a
    // line at the top of a container does without.
    struct Tall {
        double h = 0, room = 0;
    };

    // A hidden paragraph's lines have no height.
    double heightOf(const Fonts::LineMetrics &m) const { return p.hidden ? 0.0 : lineHeightFor(ps, m); }
    Tall tallOf(const Fonts::LineMetrics &m) const
    {
        const double h = heightOf(m);
        return Tall{h, p.hidden ? 0.0 : std::max(0.0, h - lineHeightFor(ps, m, false))};
    }
    Tall lineHeightOf(const LineView &l) const
    {
        return tallOf(d.metricsFor(p, l.textStart(), l.textStart() + l.textLength()));
    }

    // The piece holding a position of the paragraph (while lines are being broken).
    int pieceAt(int rel) const
    {
        auto it = std::upper_bound(pieces->begin(), pieces->end(), rel, [](int v, const Piece &x) { return v < x.start; });
        return std::max(0, int(it - pieces->begin()) - 1);
    }

    // The text goes on to the next container for as long as the delegate asks.
    void breakBefore()
    {
        while (cur.container >= 0 && cur.container < d.containers.size()
               && d.delegate->layoutManagerShouldBreakBeforeParagraph(d.q, d.startOf(pi) + breakBeforeAt, cur.container, cur.y))
            d.advanceContainer(cur);
        // Out of containers before the delegate let the text stay: it is asked again where the
        // next container comes (goOn).
        breakBeforeLeft = cur.container >= d.containers.size() ? breakBeforeAt : -1;
        breakBeforeAt = -1;
    }

    // A paragraph that starts a page: its text (after the breaks it opens with, if any) goes on
    // to the next container for as long as the delegate asks.
    void breakBeforeFirstLine()
    {
        if (frame.flow && d.delegate && ps.pageBreakBefore) {
            breakBeforeAt = 0;
            while (breakBeforeAt < n && std::binary_search(p.containerBreaks.begin(), p.containerBreaks.end(), breakBeforeAt))
                ++breakBeforeAt;
        }
        if (breakBeforeAt == 0) {
            breakBefore();
            // A paragraph that starts a page keeps its space before there, as after a page break.
            if (cur.y <= kEps)
                cur.broken = true;
        }
    }

    // A group of bordered paragraphs: its sides narrow the lines, its top and bottom add room.
    void openBorderedGroup()
    {
        const TextBlock &b = *p.block;
        const double W = d.containers[cur.container]->width();
        auto inset = [&](TextBlock::Edge e) {
            double v = 0;
            for (auto layer : {TextBlock::Margin, TextBlock::Border, TextBlock::Padding})
                v += nonNeg(b.resolvedWidth(layer, e, W));
            return v;
        };
        fr.insetLeft = inset(TextBlock::MinX);
        fr.insetRight = inset(TextBlock::MaxX);
        // A content width (points or a percentage of the line width) narrows the box.
        const double avail = std::max(0.0, W - 2 * d.containers[cur.container]->lineFragmentPadding());
        const double content = b.resolvedContentWidth(avail);
        if (content > 0 && std::isfinite(content))
            fr.insetRight = std::max(fr.insetRight, avail - fr.insetLeft - content);
        const bool groupFirst = pi == 0 || d.paras[pi - 1].block != p.block;
        groupLast = pi + 1 >= int(d.paras.size()) || d.paras[pi + 1].block != p.block;
        const double insetTop = groupFirst ? inset(TextBlock::MinY) : 0;
        insetBottom = groupLast ? inset(TextBlock::MaxY) : 0;
        // The box holds the text: the space before the group and the space after it lie
        // outside it (above its top edge, below its bottom edge).
        if (groupFirst) {
            // The box's top edge goes with its first line: both to the next container when
            // they do not fit below what is already here.
            const TextContainer &c = *d.containers[cur.container];
            const double firstLine = lineHeightFor(ps, d.metricsFor(p, 0, 1));
            if (cur.y > kEps && !c.hasUnlimitedHeight()
                && cur.y + spaceBeforeAt(cur, spBefore, true) + insetTop + firstLine > c.height() + kEps
                && cur.container + 1 < d.containers.size())
                d.advanceContainer(cur);
            cur.y += spaceBeforeAt(cur, spBefore, true);
            cur.spaceAbove = 0;
            spBefore = 0;
        }
        if (groupLast) {
            spAfterBox = spAfter;
            spAfter = 0;
        }
        p.blockTop = cur.y + nonNeg(b.resolvedWidth(TextBlock::Margin, TextBlock::MinY, W));
        p.blockTopContainer = cur.container;
        cur.y += insetTop;
    }

    // The place of the line being placed for a height, looked for from where its search started.
    bool findFrom(const Tall &height, Slot &out, double minWidth = 0)
    {
        cur = save;
        bandNext = saveBand;
        bandBottom = saveBottom;
        return d.findSlot(p, ps, first, height.h, spBefore, cur, bandNext, bandBottom, fr, out, minWidth, height.room);
    }

    // Breaking again from line upTo (starting at from): the lines before it in its piece are
    // made again with their known widths; earlier pieces keep theirs.
    void beginBreaking(int upTo, int from)
    {
        ++d.stats.paragraphsBroken;
        pieces = &d.piecesOf(p, upTo);
        d.pinnedShape = p.shapeId;
        openPiece = pieceAt(from);
        const Piece &piece = (*pieces)[openPiece];
        // A piece still holding exactly the lines before this one goes on from them (a
        // paragraph that ran out of containers, continued in the next one), with the line
        // that then found no room when it holds one and starts here (breakNewLine breaks it
        // again; not with tabs: a line Qt finds already laid out to its piece's end keeps the
        // tab widths it had); otherwise its lines before this one are made again. (A piece's
        // lines follow one another among the paragraph's, numbered from 0.)
        const int before = upTo > 0 && p.shaped[upTo - 1].piece == openPiece ? p.shaped[upTo - 1].pieceLine + 1 : 0;
        const int count = piece.open ? piece.layout->lineCount() : -1;
        const bool goesOn = count == before
            || (!p.hasTabs && count == before + 1 && piece.start + piece.layout->lineAt(before).textStart() == from);
        if (!goesOn) {
            restartLines(piece);
            for (int j = 0; j < upTo; ++j) {
                if (p.shaped[j].piece != openPiece)
                    continue;
                QTextLine l = piece.layout->createLine();
                l.setPosition(QPointF(p.shaped[j].x, 0));
                applyTabs(p, piece, ps, p.shaped[j].tabShift, p.shaped[j].width);
                breakLine(piece, l, p.shaped[j].width);
                ++d.stats.linesRemade;
            }
        }
        p.shaped.resize(upTo);
        breaking = true;
    }

    // Where a line goes: start from a guessed height, find the place, break the line there; when
    // the line is taller than the height the place was found for, find the place again for
    // that height (never for a smaller one), breaking again when the width changed. A known
    // line is replayed by the same steps, with its known break and height for its width; any
    // difference and the paragraph is broken anew from that line on (false, with the place
    // found again for the guessed height).
    bool replayKnownLine(Slot &slot, Tall &h, const Tall &guess)
    {
        const ShapedLine &c = p.shaped[k];
        bool match = true;
        for (int iter = 0; iter < 8 && match; ++iter) {
            if (slot.textLeft != c.x || slot.textRight - slot.textLeft != c.width
                || (p.hasTabs && slot.textLeft - slot.marginLeft != c.tabShift)) {
                match = false;
                break;
            }
            if (c.height <= h.h + 1e-9)
                break;
            h = Tall{c.height, tallOf(d.metricsFor(p, c.start, c.start + std::max(1, c.length))).room};
            if (!findFrom(h, slot)) {
                ok = false;
                break;
            }
        }
        if (!ok)
            return false;
        if (match)
            return true;
        h = guess;
        if (!findFrom(h, slot))
            ok = false;
        return false;
    }

    void breakInSlot(const Piece &piece, LineView &ql, const Slot &slot)
    {
        ql.setPosition(QPointF(slot.textLeft, 0));
        applyTabs(p, piece, ps, slot.textLeft - slot.marginLeft, slot.textRight - slot.textLeft);
        breakLine(piece, ql.line, slot.textRight - slot.textLeft);
    }

    // Breaks the next line anew in slot, found again as the line asks; it is added to the
    // paragraph's known lines. False when no line was made.
    bool breakNewLine(Slot &slot, Tall &h)
    {
        if (!breaking)
            beginBreaking(k, pos);
        const int pc = pieceAt(pos);
        if (pc != openPiece) {
            openPiece = pc;
            restartLines((*pieces)[pc]);
        }
        const Piece &piece = (*pieces)[pc];
        // A line made before for this place, which found no room then, is broken again.
        const int known = k > 0 && p.shaped[k - 1].piece == pc ? p.shaped[k - 1].pieceLine + 1 : 0;
        LineView ql{piece.layout->lineCount() > known ? piece.layout->lineAt(known) : piece.layout->createLine(), piece.start};
        if (!ql.isValid())
            return false;
        breakInSlot(piece, ql, slot);
        const Tall lh = settleBrokenLine(piece, ql, slot, h);
        if (!ok)
            return false;
        ShapedLine sl;
        // The position and width asked for, not QTextLine's (rounded to 1/64 pt): a line
        // offered the same room again is replayed, not broken again.
        sl.x = slot.textLeft;
        sl.width = slot.textRight - slot.textLeft;
        sl.start = ql.textStart();
        sl.length = ql.textLength();
        sl.height = lh.h;
        sl.natural = ql.naturalTextWidth();
        sl.ascent = ql.ascent();
        sl.tabShift = slot.textLeft - slot.marginLeft;
        sl.piece = openPiece;
        sl.pieceLine = ql.line.lineNumber();
        p.shaped.push_back(sl);
        ++d.stats.linesBroken;
        return true;
    }

    // Beside an exclusion a line ends at a break opportunity: a word cut there goes to the next
    // piece of the band, or below, wide enough for it; only a word longer than the whole line
    // is cut where it stands. A taller line looks for its place again (never for a smaller
    // height), and is broken again when its width changed. Returns the line's height.
    Tall settleBrokenLine(const Piece &piece, LineView &ql, Slot &slot, Tall &h)
    {
        Tall lh = lineHeightOf(ql);
        double wordRoom = 0;
        for (int iter = 0; iter < 16; ++iter) {
            if (slot.besideExclusion) {
                const double need = cutWordWidth(piece, ql.line, slot.fullWidth);
                if (need > 0 && need <= slot.fullWidth + kEps && need > wordRoom + kEps) {
                    wordRoom = need;
                    Slot wider;
                    if (!findFrom(h, wider, wordRoom)) {
                        ok = false;
                        break;
                    }
                    slot = wider;
                    breakInSlot(piece, ql, slot);
                    lh = lineHeightOf(ql);
                    continue;
                }
                if (need > 0)
                    breakInSlot(piece, ql, slot);  // measured at another width: back to this one
            }
            if (lh.h <= h.h + 1e-9)
                break;
            h = lh;
            Slot again;
            if (!findFrom(h, again, wordRoom)) {
                ok = false;
                break;
            }
            const bool sameWidth = again.textLeft == slot.textLeft && again.textRight == slot.textRight;
            slot = again;
            if (!sameWidth) {
                breakInSlot(piece, ql, slot);
                lh = lineHeightOf(ql);
            }
        }
        return lh;
    }

    // Sets known line k in the place found for it, with height h.
    void setLine(const Slot &slot, const Tall &h)
    {
        const ShapedLine &ql = p.shaped[k];
        p.fitBottom = std::max(p.fitBottom, slot.contentTop + (frame.flow && slot.top <= kEps ? h.h - h.room : h.h));
        const int start = ql.start;
        const int len = std::max(1, ql.length);
        const Fonts::LineMetrics m = p.hidden ? Fonts::LineMetrics() : d.metricsFor(p, start, start + len);
        // The room a proportional line spacing adds lies above each line, except at the top of a
        // container: the first line there stands at the top, without it (the lines below it keep
        // their pitch).
        double lh = heightOf(m);
        if (frame.flow && slot.top <= kEps && !p.hidden)
            lh = std::min(lh, lineHeightFor(ps, m, false));
        const bool last = start + len >= n;
        const double spTop = first ? slot.spaceBefore : 0;

        PlacedLine pl;
        pl.container = frame.flow ? cur.container : containerHere;
        pl.start = start;
        pl.length = std::min(len, n - start);
        pl.qline = k;
        pl.descent = m.descent;
        pl.rect = QRectF(slot.ivLeft, slot.top, slot.ivRight - slot.ivLeft, spTop + lh + lineSpacing + (last ? spAfter : 0));
        const double natural = ql.natural;
        double textStartX = ql.x;
        const Qt::Alignment al = alignmentOf(ps, p.rtl);
        if (al & Qt::AlignRight)
            textStartX += ql.width - natural;
        else if (al & Qt::AlignHCenter)
            textStartX += (ql.width - natural) / 2;
        const double padRight = frame.flow ? d.containers[cur.container]->lineFragmentPadding() : 0;
        const double usedRight = std::min(slot.ivRight, std::max(textStartX + natural, ql.x) + padRight);
        pl.used = QRectF(slot.ivLeft, slot.contentTop, std::max(0.0, usedRight - slot.ivLeft), lh);
        pl.baseline = spTop + lh - m.descent - m.leading;
        if (d.delegate && !p.hidden)
            letDelegateSetRect(pl);
        pl.offset = QPointF(0, pl.rect.top() + pl.baseline - ql.ascent);
        p.lines.push_back(pl);
        ++d.stats.linesPlaced;
        bandBottom = std::max(bandBottom, pl.rect.bottom());
        if (!slot.moreInBand) {
            cur.y = bandBottom;
            bandNext = 0;
        }
        pos = start + len;
        ++k;
    }

    // The delegate may move a line and change its height and baseline.
    void letDelegateSetRect(PlacedLine &pl)
    {
        TextContainer *tc = (pl.container >= 0 && pl.container < d.containers.size()) ? d.containers[pl.container].get() : nullptr;
        QRectF r = pl.rect, u = pl.used;
        double b = pl.baseline;
        if (d.delegate->layoutManagerShouldSetLineFragmentRect(d.q, r, u, b, tc, Range(d.startOf(pi) + pl.start, pl.length))) {
            if (r.isValid() && std::isfinite(r.height()) && std::isfinite(b)) {
                pl.rect = r;
                pl.used = u;
                pl.baseline = b;
            }
        }
    }

    // A container break ending the line just set: the text goes on at the top of the next one.
    void followContainerBreak()
    {
        if (frame.flow && !p.containerBreaks.empty()
            && (std::binary_search(p.containerBreaks.begin(), p.containerBreaks.end(), pos - 1)
                || (p.breaksAtEnd && pos >= n))) {
            cur.y = bandBottom;
            bandNext = 0;
            d.advanceContainer(cur);
            cur.broken = true;
            bandBottom = 0;
        }
    }

    // After the last line: what is kept of the lines, and what lies above the next paragraph.
    void finish()
    {
        d.pinnedShape = 0;
        if (d.keepGlyphs && breaking)
            d.keepLineGlyphs(p, firstPlaced);
        // A long document holds its lines for as long as it is open: no room left over from
        // growing them one by one (placed again, a paragraph fills the room it has). Not while
        // it waits for more containers: its lines grow again in the next one (made to fit each
        // time, they would be copied whole for each container).
        if (ok && p.lines.capacity() > p.lines.size())
            p.lines.shrink_to_fit();
        if (ok && p.shaped.capacity() > p.shaped.size())
            p.shaped.shrink_to_fit();
        if (bandNext > 0)
            cur.y = bandBottom;
        // What lies above the next paragraph: this one's space after (it takes no room when hidden:
        // what lay above it still does), or the top of the container a break at its end sent the
        // text to.
        const bool brokeAtEnd = cur.broken && cur.y <= kEps && cur.container != entry.container;
        if (p.hidden && cur.container == entry.container) {
            cur.spaceAbove = entry.spaceAbove;
            cur.broken = entry.broken;
        } else if (!brokeAtEnd) {
            cur.spaceAbove = spAfter;
            cur.broken = false;
        }
        if (groupLast && ok)
            closeBorderedGroup();
    }

    // The bottom of a bordered group's box, and its space after below it.
    void closeBorderedGroup()
    {
        const TextBlock &b = *p.block;
        const double W = cur.container < d.containers.size() ? d.containers[cur.container]->width() : 0;
        cur.y += insetBottom;
        p.blockBottom = cur.y - nonNeg(b.resolvedWidth(TextBlock::Margin, TextBlock::MaxY, W));
        p.blockBottomContainer = cur.container;
        cur.y += spAfterBox;
        cur.spaceAbove = spAfterBox;
        cur.broken = false;
    }

    P &d;
    const int pi;
    Para &p;
    Cursor &cur;
    const Frame &frame;
    Frame fr;  // the frame narrowed by a bordered group's sides
    const ParagraphStyle &ps;
    const int n;
    // A hidden paragraph has no spacing.
    double spBefore, spAfter;
    double spAfterBox = 0;  // a bordered group's space after, below its box
    const double lineSpacing;
    int breakBeforeAt = -1;  // the page break before the paragraph, still to be followed
    int breakBeforeLeft = -1;  // one whose containers ran out before the delegate let the text stay
    Cursor entry;            // the cursor at the paragraph's start, after its page break
    bool groupLast = false;
    double insetBottom = 0;
    // The QTextLayouts, only while lines are being broken.
    std::vector<Piece> *pieces = nullptr;
    int openPiece = -1;  // the piece whose lines are being made (between begin and end layout)
    bool breaking = false;
    int pos = 0, k = 0;  // the next line: where it starts, its number
    int firstPlaced = 0;  // the first line placed here (the lines before it were kept)
    int bandNext = 0;
    double bandBottom = 0;
    int cachedCount = 0;
    bool cacheUsable = false;
    int containerHere = -1;
    bool ok = true;
    // The line being placed: whether it is the first, and where the search for its place starts.
    bool first = false;
    Cursor save;
    int saveBand = 0;
    double saveBottom = 0;
};

}  // namespace

bool P::placeParagraph(int pi, Cursor &cur, const Frame &frame)
{
    Para &p = paras[pi];
    if (p.dirty || p.shapeId == 0)
        analyse(p);
    ParagraphPlacer placer(*this, pi, cur, frame);
    if (!frame.flow)
        return placer.place();
    // Where it stopped for want of containers, when it starts where it did and what it placed
    // stands as it was (any change there dropped what was kept of it).
    const bool goOn = resume.para == pi && resume.shapeId == p.shapeId && resume.lines == p.lines.size()
        && resume.start == cur && !p.table && !p.block && resume.containers <= containers.size()
        && resume.save.container < containers.size();
    continuedFrom = goOn ? resume.save.container : -1;
    const bool ok = goOn ? placer.goOn(resume) : placer.place();
    resume = Resume();
    if (!ok)
        placer.stoppedAt(resume);
    return ok;
}

void P::placeExtra()
{
    const int len = textLength();
    const Extra before = extra;
    extra = Extra();
    const bool needed = len == 0 || isSeparator(storage->characterAt(len - 1));
    endDone = true;
    if (!needed) {
        int lastC = -1;
        for (int i = int(paras.size()) - 1; i >= 0 && lastC < 0; --i)
            if (!paras[i].lines.empty())
                lastC = paras[i].lines.back().container;
        if (lastC >= 0 && lastC < containers.size())
            pendingCallbacks.emplace_back(containers[lastC].get(), true);
        frontierOK = true;
        frontierOut = false;
        frontierEnd = next;
        frontierExtra = extra;
        dirtyMax = -1;
        placedMax = -1;
        maxChangedContainer = -1;
        touchExtra(before);
        return;
    }
    extra.exists = true;
    const Attributes attrs = len > 0 ? storage->attributes(len - 1) : emptyTextAttributes;
    const AttributeValue fv = attrs.value(Attr::Font);
    const FontDescriptor fd = fv.isFont() ? fv.font() : FontDescriptor::defaultFont();
    const AttributeValue sv = attrs.value(Attr::ParagraphStyle);
    const ParagraphStyle &ps = sv.isParagraphStyle() ? sv.paragraphStyle() : ParagraphStyle::defaultStyle();
    const Fonts::LineMetrics m = Fonts::lineMetrics(fd);
    const double lh = lineHeightFor(ps, m);
    const double spBefore = nonNeg(ps.paragraphSpacingBefore);
    Cursor cur = next;
    int bandNext = 0;
    double bandBottom = cur.y;
    Slot slot;
    Para dummy;
    if (findSlot(dummy, ps, true, lh, spBefore, cur, bandNext, bandBottom, Frame{true, 0}, slot)) {
        extra.container = cur.container;
        extra.rect = QRectF(slot.ivLeft, slot.top, slot.ivRight - slot.ivLeft, slot.spaceBefore + lh);
        double x = slot.textLeft;
        if (ps.alignment == TextAlignment::Right)
            x = slot.textRight;
        else if (ps.alignment == TextAlignment::Center)
            x = (slot.textLeft + slot.textRight) / 2;
        extra.caretX = x;
        extra.used = QRectF(slot.ivLeft, slot.contentTop, std::max(1.0, x - slot.ivLeft), lh);
        extra.baseline = slot.spaceBefore + lh - m.descent - m.leading;
        pendingCallbacks.emplace_back(containers[cur.container].get(), true);
        frontierOK = true;
        frontierOut = false;
        frontierEnd = next;
        frontierExtra = extra;
        dirtyMax = -1;
        placedMax = -1;
        maxChangedContainer = -1;
    } else {
        extra.container = -1;
        reportOutOfContainers = true;
        frontierOK = false;
    }
    touchExtra(before);
}

// =============================================================================================
// Queries helpers
// =============================================================================================

// The lines of a paragraph outside tables that lie in container idx. In the text flow its lines
// go down from container to container: a paragraph of a thousand pages is not read whole for
// each of them.
static std::pair<std::vector<PlacedLine>::const_iterator, std::vector<PlacedLine>::const_iterator>
flowLinesIn(const Para &p, int idx)
{
    const auto lo = std::lower_bound(p.lines.begin(), p.lines.end(), idx,
                                     [](const PlacedLine &l, int v) { return l.container < v; });
    const auto hi = std::upper_bound(lo, p.lines.end(), idx, [](int v, const PlacedLine &l) { return v < l.container; });
    return {lo, hi};
}

Range P::rangeOfContainer(int idx) const
{
    const int limit = std::min(placedLimit(), int(paras.size()));
    const int reaching = firstParaReaching(idx);
    int first = -1, last = -1, after = -1;
    int i = reaching >= 0 ? reaching : limit;
    // A table item over several containers: what its lines give, from its walk kept aside.
    // (One the containers ran out under runs to the end: its last container is its lines' last.)
    if (i < limit && paras[i].table
        && (paras[i].itemMaxContainer == std::numeric_limits<int>::max()
            || paras[i].itemMaxContainer - paras[i].itemMinContainer >= 2)) {
        if (const ItemRanges::Part *part = itemRangesPart(i, idx)) {
            first = part->first;
            last = part->last;
            after = part->after;
            i = std::min(itemEnd(i), limit);
        }
    }
    for (; i < limit; ++i) {
        const Para &p = paras[i];
        if (after >= 0 && startKey(p) > idx && itemStart(i) == i)
            break;
        if (!p.table) {
            const auto [lo, hi] = flowLinesIn(p, idx);
            if (lo != hi) {
                if (first < 0)
                    first = startOf(i) + lo->start;
                last = std::max(last, startOf(i) + std::prev(hi)->start + std::prev(hi)->length);
            }
            if (hi != p.lines.end() && after < 0)
                after = startOf(i) + hi->start;
        } else {
            for (const PlacedLine &l : p.lines) {
                if (l.container == idx) {
                    if (first < 0)
                        first = startOf(i) + l.start;
                    last = std::max(last, startOf(i) + l.start + l.length);
                } else if (l.container > idx && after < 0) {
                    after = startOf(i) + l.start;
                }
            }
        }
        if (p.lines.empty() && after < 0)
            after = startOf(i);  // an unplaced part of a table
        if (!p.table && !p.lines.empty() && p.lines.back().start + p.lines.back().length < p.length) {
            if (after < 0)
                after = startOf(i) + p.lines.back().start + p.lines.back().length;  // the rest did not fit
            break;
        }
        if (!p.table && after >= 0)
            break;
    }
    if (first >= 0)
        return Range::fromBounds(first, last);
    if (after < 0)
        after = i < int(paras.size()) ? startOf(i) : textLength();
    return Range(after, 0);
}

const P::ItemRanges::Part *P::itemRangesPart(int item, int idx) const
{
    const Para &head = paras[item];
    const bool unbounded = head.itemMaxContainer == std::numeric_limits<int>::max();
    if (idx < head.itemMinContainer || (!unbounded && idx > head.itemMaxContainer))
        return nullptr;
    const int limit = std::min(placedLimit(), int(paras.size()));
    const int end = std::min(itemEnd(item), limit);
    ItemRanges &r = itemRanges;
    if (r.item != item || r.revision != revisionClock || r.edits != editClock || r.limit != limit) {
        r.item = item;
        r.revision = revisionClock;
        r.edits = editClock;
        r.limit = limit;
        r.minContainer = head.itemMinContainer;
        int maxContainer = head.itemMaxContainer;
        if (unbounded) {
            maxContainer = r.minContainer;
            for (int i = item; i < end; ++i)
                for (const PlacedLine &l : paras[i].lines)
                    maxContainer = std::max(maxContainer, l.container);
        }
        r.parts.assign(size_t(maxContainer - r.minContainer + 1), ItemRanges::Part());
        // A line sets `after` of every container before its own that has none yet: those are
        // the containers from the highest one met so far on.
        int sansSuite = r.minContainer;
        const auto poserSuite = [&](int jusqua, int position) {
            for (; sansSuite < jusqua && sansSuite - r.minContainer < int(r.parts.size()); ++sansSuite)
                r.parts[size_t(sansSuite - r.minContainer)].after = position;
        };
        for (int i = item; i < end; ++i) {
            const Para &p = paras[i];
            for (const PlacedLine &l : p.lines) {
                const int position = startOf(i) + l.start;
                if (l.container >= r.minContainer && l.container - r.minContainer < int(r.parts.size())) {
                    ItemRanges::Part &part = r.parts[size_t(l.container - r.minContainer)];
                    if (part.first < 0)
                        part.first = position;
                    part.last = std::max(part.last, position + l.length);
                }
                poserSuite(l.container, position);
            }
            if (p.lines.empty())
                poserSuite(std::numeric_limits<int>::max(), startOf(i));  // an unplaced part of a table
        }
    }
    if (idx - r.minContainer >= int(r.parts.size()))
        return nullptr;
    return &r.parts[size_t(idx - r.minContainer)];
}

void P::forEachLineInContainer(int idx, const std::function<void(const Para &, const PlacedLine &)> &fn) const
{
    const Range r = rangeOfContainer(idx);
    if (r.isEmpty())
        return;
    const int limit = std::min(placedLimit(), int(paras.size()));
    for (int i = paraIndexAt(r.location); i < limit; ++i) {
        const Para &p = paras[i];
        if (startOf(i) >= r.end())
            break;
        if (!p.table) {
            const auto [lo, hi] = flowLinesIn(p, idx);
            for (auto l = lo; l != hi; ++l)
                fn(p, *l);
            continue;
        }
        for (const PlacedLine &l : p.lines)
            if (l.container == idx)
                fn(p, l);
    }
}

P::LineRefData P::findLine(int charIndex, bool layOut)
{
    const int len = textLength();
    if (charIndex < 0 || charIndex >= len || paras.empty())
        return {};
    const int pi = paraIndexAt(charIndex);
    if (layOut)
        ensure([&] { return valid > pi; });
    if (pi >= placedLimit())
        return {};
    const Para &p = paras[pi];
    if (p.lines.empty())
        return {};
    const int rel = charIndex - startOf(pi);
    // Lines are in text order within a paragraph.
    auto it = std::upper_bound(p.lines.begin(), p.lines.end(), rel, [](int v, const PlacedLine &l) { return v < l.start; });
    if (it == p.lines.begin())
        return {};
    --it;
    if (rel >= it->start + it->length)
        return {};
    return {&p, &*it};
}

P::LineHitData P::lineAtPoint(int container, QPointF pt) const
{
    LineHitData best;
    double bestDist = std::numeric_limits<double>::infinity();
    forEachLineInContainer(container, [&](const Para &p, const PlacedLine &l) {
        double dy = 0;
        if (pt.y() < l.rect.top())
            dy = l.rect.top() - pt.y();
        else if (pt.y() >= l.rect.bottom())
            dy = pt.y() - l.rect.bottom() + 1e-3;
        double dx = 0;
        if (pt.x() < l.rect.left())
            dx = l.rect.left() - pt.x();
        else if (pt.x() > l.rect.right())
            dx = pt.x() - l.rect.right();
        const double dist = dy * 100000 + dx;
        if (dist < bestDist) {
            bestDist = dist;
            best.para = &p;
            best.line = &l;
        }
    });
    return best;
}
