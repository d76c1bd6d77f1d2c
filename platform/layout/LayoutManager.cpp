/*
 * Connects one text storage with an ordered list of containers and answers questions about the
 * laid-out text: which container or line holds a character, where it is drawn, which index lies
 * under a point. The state sits in the private object d: paragraphs with their placed lines, the
 * containers, and how far layout has come. Changes to text or containers are passed to d, which
 * invalidates what they affect; queries first ask d to lay out as far as they need, then read the
 * placed lines, so many of them are not const. Line positions count from the start of their
 * paragraph, and startOf turns them into text indices and back.
 */
#include "platform/layout/LayoutManager.h"

#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutPrivate.h"
#include "platform/layout/TextStorage.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace LayoutInternal;

namespace {

// The first UTF-16 index of the cluster holding index (not before lineStart): a combining
// mark, or the second half of a surrogate pair, is drawn with what comes before it and has
// its position. Every index has a position; the indices of one cluster share it.
int clusterStart(const AttributedString &text, int lineStart, int index)
{
    // With no text the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (text.isEmpty())
        return index;
    // An index at the end of the text is taken as the last character.
    int i = std::clamp(index, 0, text.length() - 1);
    // For "e" followed by a combining accent, at indices 0 and 1, index 1 is a mark and steps back
    // to 0, where the letter ends the search. Several marks in a row are walked over one by one,
    // but not past lineStart.
    while (i > lineStart) {
        const char16_t c = text.characterAt(i).unicode();
        // The half pair is stepped over before the mark test, so that test sees the whole code
        // point at the high surrogate; a mark outside the 16-bit range is then recognised too.
        if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(text.characterAt(i - 1).unicode())) {
            --i;
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.length() && QChar::isLowSurrogate(text.characterAt(i + 1).unicode()))
            cp = QChar::surrogateToUcs4(c, text.characterAt(i + 1).unicode());
        if (!QChar::isMark(cp))
            break;
        --i;
    }
    return i;
}

}  // namespace

// =============================================================================================
// Construction, storage, containers
// =============================================================================================

LayoutManager::LayoutManager() : d(std::make_unique<Private>())
{
    d->q = this;
}

LayoutManager::~LayoutManager()
{
    // The storage has to forget this manager before it goes, or it would go on reporting edits to
    // it.
    if (d->storage)
        d->storage->removeLayoutManager(this);
    // Containers are shared and may outlive the manager, so their links back to it are cut.
    for (auto &c : d->containers) {
        c->m_layoutManager = nullptr;
        c->m_index = -1;
    }
}

TextStorage *LayoutManager::textStorage() const { return d->storage; }
void LayoutManager::setDelegate(LayoutManagerDelegate *delegate) { d->delegate = delegate; }
LayoutManagerDelegate *LayoutManager::delegate() const { return d->delegate; }

void LayoutManager::observedTextStorageChanged(TextStorage *storage)
{
    // The pointer is replaced before the paragraphs are rebuilt, and the notice comes last, so
    // whoever reacts to it by asking for layout meets the new text.
    d->storage = storage;
    d->rebuildAll();
    d->notifyInvalidated();
}

const QList<std::shared_ptr<TextContainer>> &LayoutManager::textContainers() const { return d->containers; }
int LayoutManager::containerCount() const { return int(d->containers.size()); }

TextContainer *LayoutManager::textContainer(int index) const
{
    // An index out of range gives null, so callers can pass on the -1 of a line that has no
    // container.
    return index >= 0 && index < d->containers.size() ? d->containers[index].get() : nullptr;
}

int LayoutManager::indexOfTextContainer(const TextContainer *container) const
{
    // Each container knows its place (kept when containers are inserted or removed).
    if (!container || container->m_layoutManager != this)
        return -1;
    const int i = container->m_index;
    // The stored index counts only if that place in the list really holds this container; anything
    // else gives -1, which callers treat as not belonging here.
    return i >= 0 && i < d->containers.size() && d->containers[i].get() == container ? i : -1;
}

std::shared_ptr<TextContainer> LayoutManager::addTextContainer(std::shared_ptr<TextContainer> container)
{
    return insertTextContainer(std::move(container), containerCount());
}

std::shared_ptr<TextContainer> LayoutManager::insertTextContainer(std::shared_ptr<TextContainer> container, int index)
{
    if (!container)
        return container;
    // A container belongs to one manager at a time, so it first leaves its old one, which may be
    // this very manager. The shared pointer held here keeps it alive meanwhile.
    if (LayoutManager *old = container->m_layoutManager) {
        const int i = old->indexOfTextContainer(container.get());
        if (i >= 0)
            old->removeTextContainerAt(i);
    }
    // The clamp comes after the removal, since that may have shortened this list. With A, B, C,
    // adding A again asks for index 3; once A is out, two remain, the index becomes 2, and the
    // order is B, C, A.
    index = std::clamp(index, 0, containerCount());
    d->containers.insert(index, container);
    // The revisions run parallel to the containers, one at the same index, so every insertion or
    // removal must change both lists.
    d->revisions.insert(d->revisions.begin() + index, container->m_layoutRevision);
    ++d->containerChanges;
    // The manager link and the index must both be right before indexOfTextContainer can find the
    // container, which is why they are set ahead of the layout steps.
    container->m_layoutManager = this;
    d->renumberContainers(index);
    d->touchContainer(index);
    d->containersInserted(index);
    // A new container is logged as resized, so that those who follow containersResizedSince hear
    // of it as well.
    containerResized(container.get());
    return container;
}

void LayoutManager::removeTextContainerAt(int index)
{
    if (index < 0 || index >= containerCount())
        return;
    // This copy keeps the container alive after the list lets go of it, as its fields are still
    // written at the end.
    std::shared_ptr<TextContainer> c = d->containers[index];
    // Called while the container is still in the list, so the index still means this container and
    // the others have their old places.
    d->containerWillBeRemoved(index);
    d->containers.removeAt(index);
    d->revisions.erase(d->revisions.begin() + index);
    ++d->containerChanges;
    d->renumberContainers(index);
    c->m_layoutManager = nullptr;
    c->m_index = -1;
}

void LayoutManager::containerChanged(TextContainer *container)
{
    const int index = indexOfTextContainer(container);
    if (index >= 0) {
        ++d->containerChanges;
        d->touchContainer(index);
        d->containerChanged(index);
    }
}

// Unlike containerChanged, a change of height alone does not raise the containerChanges count, and
// the former height is handed on for the layout to compare with.
void LayoutManager::containerHeightChanged(TextContainer *container, double before)
{
    const int index = indexOfTextContainer(container);
    if (index >= 0) {
        d->touchContainer(index);
        d->containerHeightChanged(index, before);
    }
}

void LayoutManager::containerResized(const TextContainer *container)
{
    // The count goes on growing while the log keeps only the latest ResizesKept entries; the
    // difference between the count and an earlier mark tells how many entries at the log's end are
    // new.
    ++d->resizes;
    d->resized.push_back(container);
    if (d->resized.size() > Private::ResizesKept)
        d->resized.pop_front();
}

quint64 LayoutManager::containerResizes() const { return d->resizes; }

quint64 LayoutManager::containerChanges() const { return d->containerChanges; }

std::span<const quint64> LayoutManager::layoutRevisions() const { return d->revisions; }

std::optional<QList<const TextContainer *>> LayoutManager::containersResizedSince(quint64 mark) const
{
    // With a count of 10 and the last 4 entries kept, mark 7 gives the last 3 entries, and mark 10
    // an empty list. Mark 5 would need 5 entries, more than are kept, and a mark above 10 was not
    // taken from this count: both give nullopt, and the caller has to assume that any container
    // changed. A container resized twice is listed twice.
    if (mark > d->resizes || d->resizes - mark > d->resized.size())
        return std::nullopt;
    return QList<const TextContainer *>(d->resized.end() - qsizetype(d->resizes - mark), d->resized.end());
}

// Glyph indices are character indices throughout this class: the glyph count is the text length,
// and the glyphIndex arguments go unconverted to lineForCharacter.
int LayoutManager::numberOfGlyphs() const { return d->textLength(); }

void LayoutManager::textStorageEdited(TextStorage *storage, unsigned mask, Range editedRange, int changeInLength)
{
    // A notice from a storage other than the current one is ignored, since its ranges do not fit
    // these paragraphs.
    if (storage != d->storage)
        return;
    d->storageEdited(mask, editedRange, changeInLength);
}

// =============================================================================================
// Layout control
// =============================================================================================

void LayoutManager::invalidateLayoutForCharacterRange(Range range)
{
    if (d->paras.empty())
        return;
    // The inner max keeps the upper bound at 0 when there are paragraphs but no text.
    const int p = d->paraIndexAt(std::clamp(range.location, 0, std::max(0, d->textLength() - 1)));
    int from = d->invalidationStart(p);
    // The paragraph holding the location is marked even for an empty range: with range 10, length
    // 0 and a paragraph starting at 10, the test 10 < 10 fails and only i == p lets it in.
    for (int i = p; i < int(d->paras.size()) && (i == p || d->startOf(i) < range.end()); ++i) {
        d->paras[i].dirty = true;
        d->dirtyMax = std::max(d->dirtyMax, i);
        if (d->paras[i].table) {
            // Its cells' widths may have changed: the table's columns, all of its rows.
            const int first = d->tableStart(i);
            // The column data hangs on the table's first paragraph, so layout must go back there
            // even if the range starts in a later row. For a table starting at paragraph 4 with
            // tableLength 6, dirtyMax reaches at least 9.
            d->paras[first].tableInfo.reset();
            from = std::min(from, first);
            d->dirtyMax = std::max(d->dirtyMax, first + d->paras[first].tableLength - 1);
        }
    }
    d->dropResume();
    d->invalidateFrom(from);
    d->notifyInvalidated();
}

void LayoutManager::invalidateDisplayForCharacterRange(Range) {}

void LayoutManager::ensureLayoutForTextContainer(TextContainer *container)
{
    const int idx = indexOfTextContainer(container);
    if (idx < 0)
        return;
    // The predicate tells ensure when it may stop. Only when the next line would go to a later
    // container is this one settled; as long as next still points at it, more text may come in.
    d->ensure([&] { return d->next.container > idx; });
}

void LayoutManager::ensureLayoutForCharacterRange(Range range)
{
    const int last = std::min(range.end(), d->textLength()) - 1;
    if (last < 0) {
        // There is no last character to aim for, so the predicate never asks to stop and layout
        // goes on as far as it can.
        d->ensure([] { return false; });
        return;
    }
    const int p = d->paraIndexAt(last);
    // valid is the index of the first paragraph not yet laid out, so paragraph p is done once
    // valid is greater than p.
    d->ensure([&] { return d->valid > p; });
}

void LayoutManager::ensureLayoutUntilEnd() { d->ensure([] { return false; }); }

int LayoutManager::firstUnlaidCharacterIndex() const
{
    if (d->valid >= int(d->paras.size()))
        return d->textLength();
    return d->startOf(d->valid);
}

bool LayoutManager::layoutIsComplete() const { return d->isComplete(); }

int LayoutManager::containersWanted() const { return d->outOfContainers ? d->containersWanted : 0; }

void LayoutManager::setEmptyTextAttributes(const Attributes &attributes)
{
    if (attributes == d->emptyTextAttributes)
        return;
    d->emptyTextAttributes = attributes;
    // These attributes matter to the layout only while the text is empty. If the end was already
    // reached, it is marked as not done so that it is laid out again; otherwise the new values are
    // just stored for later.
    if (d->textLength() == 0 && d->valid >= int(d->paras.size())) {
        d->endDone = false;
        d->notifyInvalidated();
    }
}

Attributes LayoutManager::emptyTextAttributes() const { return d->emptyTextAttributes; }

void LayoutManager::setKeepsGlyphsForDrawing(bool keep, const QStringList &markedKeys)
{
    // The keys are taken before the early return, so a call that changes only them still stores
    // them.
    d->markedKeys = markedKeys;
    if (d->keepGlyphs == keep)
        return;
    d->keepGlyphs = keep;
    for (LayoutInternal::Para &p : d->paras) {
        if (!keep) {
            for (LayoutInternal::ShapedLine &l : p.shaped)
                l.glyphs.reset();
        } else if (p.shapeId != 0 && std::any_of(p.shaped.begin(), p.shaped.end(),
                                                 [](const LayoutInternal::ShapedLine &l) { return !l.glyphs; })) {
            // The lines laid out already keep theirs too: drawing them then reads only what
            // the layout holds, without shaping again (and may run on several threads).
            d->keepLineGlyphs(p);
        }
    }
}

bool LayoutManager::keepsGlyphsForDrawing() const { return d->keepGlyphs; }

// Frees the kept glyphs of paragraphs that lie wholly in containers 0 to containerEnd - 1. With
// containerEnd 3, a paragraph on containers 1 and 2 loses them, while one on 2 and 3 keeps them
// for all its lines. A line not placed yet, with a negative container, also holds its paragraph's
// glyphs.
void LayoutManager::letGoGlyphsForDrawing(int containerEnd)
{
    for (LayoutInternal::Para &p : d->paras) {
        // A paragraph without lines has to be skipped here, because all_of is true for an empty
        // list. Table paragraphs keep their glyphs.
        if (p.table || p.lines.empty())
            continue;
        if (std::all_of(p.lines.begin(), p.lines.end(), [containerEnd](const LayoutInternal::PlacedLine &l) {
                return l.container >= 0 && l.container < containerEnd;
            }))
            for (LayoutInternal::ShapedLine &l : p.shaped)
                l.glyphs.reset();
    }
}

LayoutManager::KeptGlyphs LayoutManager::keptGlyphs() const
{
    KeptGlyphs k;
    for (const LayoutInternal::Para &p : d->paras)
        for (const LayoutInternal::ShapedLine &l : p.shaped) {
            const LayoutInternal::LineGlyphs *g = l.glyphs.get();
            if (!g)
                continue;
            ++k.lines;
            k.glyphs += qsizetype(g->glyphs().size());
            k.bytes += g->bytes();
        }
    return k;
}

LayoutManager::Statistics LayoutManager::statistics() const { return d->stats; }
void LayoutManager::resetStatistics() { d->stats = Statistics(); }

// =============================================================================================
// Queries
// =============================================================================================

TextContainer *LayoutManager::textContainerForGlyphAtIndex(int glyphIndex, Range *effectiveRange)
{
    // Cleared first, so the caller gets an empty range on each path that finds no container.
    if (effectiveRange)
        *effectiveRange = Range();
    const LineRef ref = d->lineForCharacter(glyphIndex, true);
    if (!ref.valid() || ref.line().container < 0)
        return nullptr;
    TextContainer *c = textContainer(ref.line().container);
    if (effectiveRange && c)
        *effectiveRange = d->rangeOfContainer(ref.line().container);
    return c;
}

int LayoutManager::containerIndexForCharacter(int characterIndex)
{
    const LineRef ref = d->lineForCharacter(characterIndex, true);
    return ref.valid() ? ref.line().container : -1;
}

Range LayoutManager::glyphRangeForTextContainer(TextContainer *container)
{
    const int idx = indexOfTextContainer(container);
    if (idx < 0)
        return Range();
    // The range is known only when the container has taken all the text it will hold, hence the
    // layout before the lookup.
    d->ensure([&] { return d->next.container > idx; });
    return d->rangeOfContainer(idx);
}

QRectF LayoutManager::lineFragmentRectForGlyphAtIndex(int glyphIndex, Range *effectiveGlyphRange)
{
    const LineRef ref = d->lineForCharacter(glyphIndex, true);
    if (!ref.valid()) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = Range();
        return QRectF();
    }
    if (effectiveGlyphRange)
        *effectiveGlyphRange = Range(d->startOf(ref.para()) + ref.line().start, ref.line().length);
    return ref.line().rect;
}

QRectF LayoutManager::lineFragmentUsedRectForGlyphAtIndex(int glyphIndex, Range *effectiveGlyphRange)
{
    const LineRef ref = d->lineForCharacter(glyphIndex, true);
    if (!ref.valid()) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = Range();
        return QRectF();
    }
    if (effectiveGlyphRange)
        *effectiveGlyphRange = Range(d->startOf(ref.para()) + ref.line().start, ref.line().length);
    return ref.line().used;
}

double LayoutManager::baselineOffsetForGlyphAtIndex(int glyphIndex)
{
    const LineRef ref = d->lineForCharacter(glyphIndex, true);
    return ref.valid() ? ref.line().baseline : 0;
}

QPointF LayoutManager::locationForGlyphAtIndex(int glyphIndex)
{
    const LineRef ref = d->lineForCharacter(glyphIndex, true);
    if (!ref.valid())
        return QPointF();
    const PlacedLine &l = ref.line();
    // The line view counts from the start of the paragraph, while glyphIndex and clusterStart
    // count from the start of the text. For a paragraph starting at 100 and a cluster at 107, the
    // view is asked for position 7.
    const LineView ql = d->lineOf(ref.para(), l.qline);
    const int first = clusterStart(*d->storage, d->startOf(ref.para()) + l.start, glyphIndex);
    const double x = ql.cursorToX(first - d->startOf(ref.para())) + l.offset.x();
    // The baseline is measured down from the top of the line's rectangle, so the point lies on the
    // baseline, not at the top of the glyph.
    return QPointF(x, l.rect.top() + l.baseline);
}

QRectF LayoutManager::extraLineFragmentRect()
{
    // Whether there is an extra line after the text, and where, is settled only at the end of
    // layout. If the containers run out before that, isComplete stays false and an empty rectangle
    // is returned.
    d->ensure([] { return false; });
    return d->isComplete() && d->extra.container >= 0 ? d->extra.rect : QRectF();
}

QRectF LayoutManager::extraLineFragmentUsedRect()
{
    d->ensure([] { return false; });
    return d->isComplete() && d->extra.container >= 0 ? d->extra.used : QRectF();
}

TextContainer *LayoutManager::extraLineFragmentTextContainer()
{
    d->ensure([] { return false; });
    return d->isComplete() && d->extra.exists ? textContainer(d->extra.container) : nullptr;
}

QRectF LayoutManager::usedRectForTextContainer(TextContainer *container)
{
    const int idx = indexOfTextContainer(container);
    if (idx < 0)
        return QRectF();
    d->ensure([&] { return d->next.container > idx; });
    QRectF r;
    d->forEachLineInContainer(idx, [&](const Para &, const PlacedLine &l) { r = r.isNull() ? l.used : r.united(l.used); });
    // The extra line belongs to no paragraph, so the loop over lines does not meet it and it is
    // added here.
    if (d->isComplete() && d->extra.exists && d->extra.container == idx)
        r = r.isNull() ? d->extra.used : r.united(d->extra.used);
    return r;
}

// Unites the selection rectangles, so their rules hold here too: only the part inside this
// container counts, and a selected paragraph end reaches to the right edge of the line.
QRectF LayoutManager::boundingRectForGlyphRange(Range range, TextContainer *container)
{
    QRectF r;
    for (const QRectF &s : selectionRectsForCharacterRange(range, container))
        r = r.isNull() ? s : r.united(s);
    return r;
}

QList<QRectF> LayoutManager::selectionRectsForCharacterRange(Range range, TextContainer *container)
{
    QList<QRectF> out;
    const int idx = indexOfTextContainer(container);
    if (idx < 0 || range.isEmpty())
        return out;
    d->ensure([&] { return d->next.container > idx; });
    d->forEachLineInContainer(idx, [&](const Para &p, const PlacedLine &l) {
        const int pStart = d->startOf(p);
        const Range lr(pStart + l.start, l.length);
        // Both ranges count from the start of the text; the line's part is turned back into
        // paragraph positions below, where the line view needs them.
        const Range in = lr.intersection(range);
        if (in.isEmpty())
            return;
        const LineView ql = d->lineOf(p, l.qline);
        double x0 = ql.cursorToX(in.location - pStart) + l.offset.x();
        double x1 = ql.cursorToX(in.end() - pStart) + l.offset.x();
        // In right-to-left text the later position lies further left, and without the swap the
        // width would be negative.
        if (x1 < x0)
            std::swap(x0, x1);
        if (in.end() == lr.end() && lr.end() == pStart + p.length && p.endsWithSeparator)
            x1 = std::max(x1, l.rect.right());  // the paragraph end is selected to the line's end
        // At least one point wide, so that selected characters without a width of their own still
        // give a visible rectangle.
        out.append(QRectF(x0, l.used.top(), std::max(x1 - x0, 1.0), l.used.height()));
    });
    return out;
}

int LayoutManager::glyphIndexForPoint(QPointF point, TextContainer *container, double *fraction)
{
    if (fraction)
        *fraction = 0;
    const int idx = indexOfTextContainer(container);
    if (idx < 0)
        return -1;
    d->ensure([&] { return d->next.container > idx; });
    const LineHit hit = d->lineAtPoint(idx, point);
    if (!hit.para)
        return -1;
    const Para &p = *hit.para;
    const PlacedLine &l = *hit.line;
    const LineView ql = d->lineOf(p, l.qline);
    int rel = ql.xToCursor(point.x() - l.offset.x(), QTextLine::CursorOnCharacter);
    // A point beside the text still gives a character of this line: the upper bound is its last
    // one, not the position after it, which belongs to the next line.
    rel = std::clamp(rel, l.start, l.start + l.length - 1);
    if (fraction) {
        // The fraction is how far the point lies between the edges of the character: with edges at
        // 40 and 50, x = 43 gives 0.3. Where both positions coincide, as inside a cluster, it is
        // 0, which also avoids dividing by zero.
        const double a = ql.cursorToX(rel) + l.offset.x();
        const double b = ql.cursorToX(rel + 1) + l.offset.x();
        *fraction = b > a ? std::clamp((point.x() - a) / (b - a), 0.0, 1.0) : 0.0;
    }
    return d->startOf(p) + rel;
}

int LayoutManager::insertionIndexForPoint(QPointF point, TextContainer *container)
{
    const int idx = indexOfTextContainer(container);
    if (idx < 0)
        return -1;
    d->ensure([&] { return d->next.container > idx; });
    // Tested before the lines, so a click on or below the empty last line puts the caret at the
    // end of the text and not in the line above.
    if (d->isComplete() && d->extra.exists && d->extra.container == idx && point.y() >= d->extra.rect.top())
        return d->textLength();
    const LineHit hit = d->lineAtPoint(idx, point);
    if (!hit.para)
        return d->isComplete() && d->extra.exists && d->extra.container == idx ? d->textLength() : -1;
    const Para &p = *hit.para;
    const PlacedLine &l = *hit.line;
    const LineView ql = d->lineOf(p, l.qline);
    // Here the nearest gap between characters is wanted, whereas glyphIndexForPoint asks for the
    // character under the point; so the position after the last character is allowed as well.
    int rel = ql.xToCursor(point.x() - l.offset.x(), QTextLine::CursorBetweenCharacters);
    int maxRel = l.start + l.length;
    // For a line of 6 characters from 0 whose last one is the line break, the furthest caret
    // position is 5; position 6 would already show on the next line.
    if (d->lineEndsWithBreak(p, l))
        maxRel -= 1;  // the caret stays before a paragraph end or a forced break
    // and before a container break that ends its paragraph: what is typed after it would go to
    // the next container.
    if (p.breaksAtEnd && !p.containerBreaks.empty() && l.start + l.length == p.length)
        maxRel = std::min(maxRel, p.containerBreaks.back());
    // The break may lie before this line, which would put maxRel below l.start; the inner max
    // keeps the clamp's bounds in order.
    rel = std::clamp(rel, l.start, std::max(l.start, maxRel));
    return d->startOf(p) + rel;
}

QRectF LayoutManager::insertionPointRect(int characterIndex, TextContainer **container)
{
    if (container)
        *container = nullptr;
    const int len = d->textLength();
    characterIndex = std::clamp(characterIndex, 0, len);
    if (characterIndex == len) {
        // The caret after the last character may stand on the extra line, so the whole text has to
        // be laid out before its place is known. An index inside the text needs no such full
        // layout.
        d->ensure([] { return false; });
        if (!d->isComplete())
            return QRectF();  // the end of the text has no container
        if (d->extra.exists) {
            if (d->extra.container < 0)
                return QRectF();
            if (container)
                *container = textContainer(d->extra.container);
            return QRectF(d->extra.caretX, d->extra.used.top(), 1, d->extra.used.height());
        }
        if (len == 0)
            return QRectF();
    }
    // No line holds the end index itself, so the last character's line is used but x is taken
    // behind it. With 12 characters and a last paragraph starting at 5, the line is that of
    // character 11 and the position asked for is 7.
    const bool atEnd = characterIndex == len;
    const LineRef ref = d->lineForCharacter(atEnd ? len - 1 : characterIndex, true);
    if (!ref.valid() || ref.line().container < 0)
        return QRectF();
    const PlacedLine &l = ref.line();
    const LineView ql = d->lineOf(ref.para(), l.qline);
    const double x = ql.cursorToX(characterIndex - d->startOf(ref.para())) + l.offset.x();
    if (container)
        *container = textContainer(l.container);
    return QRectF(x, l.used.top(), 1, l.used.height());
}

QRectF LayoutManager::boundsRectForTextBlock(const TextBlock *block, Range glyphRange, TextContainer *container)
{
    if (!block || d->paras.empty())
        return QRectF();
    // Without a container, cidx stays -1 and the tests below let every container through; a
    // container that is not in this manager gives an empty result instead.
    const int cidx = container ? indexOfTextContainer(container) : -1;
    if (container && cidx < 0)
        return QRectF();
    ensureLayoutForCharacterRange(glyphRange);
    const int len = d->textLength();
    const int first = d->paraIndexAt(std::clamp(glyphRange.location, 0, std::max(0, len - 1)));
    QRectF r;
    int lastItem = -1;
    for (int i = first; i < int(d->paras.size()) && i < d->placedLimit(); ++i) {
        const Para &p = d->paras[i];
        // The first paragraph counts even if the range is empty, as its start may equal the end of
        // the range.
        if (i > first && d->startOf(p) >= glyphRange.end())
            break;
        if (p.table) {
            // The cell boxes are stored once, on the paragraph where the item starts. The
            // paragraphs after it lead to the same item, and lastItem keeps its boxes from being
            // gone through again for each of them.
            const int item = d->itemStart(i);
            if (item == lastItem)
                continue;
            lastItem = item;
            for (const CellBox &b : d->paras[item].boxes) {
                if (b.block != block || (cidx >= 0 && b.container != cidx))
                    continue;
                r = r.isNull() ? b.rect : r.united(b.rect);
            }
        } else {
            for (const PlacedLine &l : p.lines) {
                if (l.container < 0 || (cidx >= 0 && l.container != cidx))
                    continue;
                r = r.isNull() ? l.rect : r.united(l.rect);
            }
        }
    }
    return r;
}

Range LayoutManager::rangeOfTextBlock(const TextBlock *block, int index)
{
    if (!block || d->paras.empty() || index < 0 || index >= d->textLength())
        return Range(Range::NotFound, 0);
    // The last entry of textBlocks is the innermost block, and only that one is compared. An index
    // inside a nested block therefore does not find the outer block.
    auto innermost = [&](int i) -> const TextBlock * {
        const ParagraphStyle &ps = d->styleOf(d->paras[i]);
        return ps.textBlocks.isEmpty() ? nullptr : ps.textBlocks.last().get();
    };
    const int p = d->paraIndexAt(index);
    if (innermost(p) != block)
        return Range(Range::NotFound, 0);
    // The range grows over neighbouring paragraphs with the same innermost block. If paragraphs 3
    // to 5 have it and the index is in 4, a becomes 3 and b becomes 5; a paragraph of another or a
    // nested block ends the run, even if the same block comes again later.
    int a = p, b = p;
    while (a > 0 && innermost(a - 1) == block)
        --a;
    while (b + 1 < int(d->paras.size()) && innermost(b + 1) == block)
        ++b;
    return Range::fromBounds(d->startOf(a), d->startOf(b) + d->paras[b].length);
}

// =============================================================================================
// Temporary attributes
// =============================================================================================

void LayoutManager::setTemporaryAttributes(const Attributes &attributes, Range range)
{
    // Temporary attributes are written to a text of their own and not to the storage, and nothing
    // is invalidated here, so they do not change the layout.
    d->tempText().setAttributes(attributes, range);
}

void LayoutManager::addTemporaryAttribute(const AttributeKey &key, const AttributeValue &value, Range range)
{
    d->tempText().addAttribute(key, value, range);
}

void LayoutManager::addTemporaryAttributes(const Attributes &attributes, Range range)
{
    d->tempText().addAttributes(attributes, range);
}

void LayoutManager::removeTemporaryAttribute(const AttributeKey &key, Range range)
{
    // While no temporary attributes are in use there is nothing to remove, and the separate text
    // need not be brought in.
    if (d->tempInUse)
        d->temp.removeAttribute(key, range);
}

Attributes LayoutManager::temporaryAttributes(int characterIndex, Range *effectiveRange) const
{
    // Without temporary attributes the whole text is a single run with none, so a caller stepping
    // from run to run is done after one step.
    if (!d->tempInUse) {
        if (effectiveRange)
            *effectiveRange = Range(0, d->textLength());
        return Attributes();
    }
    return d->temp.attributes(characterIndex, effectiveRange);
}
