#pragma once
// Lays one TextStorage out, paragraph after paragraph, into an ordered list of TextContainers
// (one per column per page), and answers the geometry questions of the views and the page
// layout. One glyph per UTF-16 unit: a glyph index is a character index.
//
// Layout is lazy and incremental: queries, painting and ensureLayout…() lay out only as far
// as needed; each paragraph keeps its line breaks (its shaped text only while it is among the
// few last used) and is re-broken only when its text, attributes or the widths offered to it
// change; after an edit, later paragraphs are moved or placed again with their breaks, and
// re-layout stops as soon as one starts where it started before.
//
//   TextStorage storage(text);
//   LayoutManager lm;
//   storage.addLayoutManager(&lm);
//   auto c = lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(451, 698)));
//   lm.ensureLayoutForTextContainer(c.get());
//   Range r = lm.glyphRangeForTextContainer(c.get());
//   lm.drawTextContainer(&painter, c.get(), QPointF(72, 72));
//
// Coordinates: points, container coordinates (origin at the container's top-left, y down).

#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorageObserver.h"
#include "platform/text/AttributedString.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class LayoutManager;
class QPainter;
class TextStorage;

// What a control character does in layout.
enum class ControlCharacterAction {
    ZeroAdvancement = 1 << 0,  // takes no room (default for control characters)
    Whitespace = 1 << 1,       // like a space
    HorizontalTab = 1 << 2,
    LineBreak = 1 << 3,        // ends the line
    ParagraphBreak = 1 << 4,   // ends the line (the paragraph goes on in the text)
    ContainerBreak = 1 << 5,   // ends the line and the container: layout goes on in the next one
};

// Called on the thread that uses the layout manager. The first two methods are asked while a
// paragraph is laid out: they must not change the text storage or the containers. The
// completion callback comes after the layout step and may.
class LayoutManagerDelegate {
public:
    virtual ~LayoutManagerDelegate() = default;
    // Action for a control character (U+000B, U+000C, U+001D and the other C0 characters
    // except tab and line feed). Asked when the paragraph holding it is shaped.
    virtual ControlCharacterAction layoutManagerShouldUseAction(LayoutManager *, ControlCharacterAction proposed,
                                                                int /*characterIndex*/)
    { return proposed; }
    // Last word on one line fragment: lineRect (the whole fragment, with paragraph spacing),
    // usedRect (the part the glyphs use) and baselineOffset (from lineRect's top) may be
    // changed; return true when something was. glyphRange: the line's glyphs. The answer must
    // not depend on the line's vertical place in its container: a paragraph moved within a
    // container keeps its lines' answers, moved with them.
    virtual bool layoutManagerShouldSetLineFragmentRect(LayoutManager *, QRectF & /*lineRect*/,
                                                        QRectF & /*usedRect*/, double & /*baselineOffset*/,
                                                        TextContainer *, Range /*glyphRange*/)
    { return false; }
    // A paragraph whose style asks it to start a page (ParagraphStyle::pageBreakBefore) is about
    // to be laid out from y in container containerIndex; characterIndex: its first character
    // after the container breaks it opens with. True sends it on to the next container, where
    // it is asked again. Asked while the paragraph is laid out (same rules as above); without a
    // delegate such a paragraph is laid out where it comes.
    virtual bool layoutManagerShouldBreakBeforeParagraph(LayoutManager *, int /*characterIndex*/,
                                                         int /*containerIndex*/, double /*y*/)
    { return false; }
    // Layout of a container is finished. container null: the text ran out of containers.
    // atEnd: the text ended in it. Called after the layout step, never from inside it.
    virtual void layoutManagerDidCompleteLayoutForTextContainer(LayoutManager *, TextContainer * /*container*/,
                                                                bool /*atEnd*/) {}
    // Some layout was invalidated (text edit, container change).
    virtual void layoutManagerDidInvalidateLayout(LayoutManager *) {}
};

// Hears of its storage's edits as a TextStorageObserver (TextStorage::addLayoutManager).
class LayoutManager : public TextStorageObserver {
public:
    LayoutManager();
    ~LayoutManager() override;
    LayoutManager(const LayoutManager &) = delete;
    LayoutManager &operator=(const LayoutManager &) = delete;

    // ---- text storage, delegate -----------------------------------------------------------
    TextStorage *textStorage() const;
    void setDelegate(LayoutManagerDelegate *delegate);
    LayoutManagerDelegate *delegate() const;

    // ---- containers ------------------------------------------------------------------------
    const QList<std::shared_ptr<TextContainer>> &textContainers() const;
    int containerCount() const;
    TextContainer *textContainer(int index) const;  // null when out of range
    int indexOfTextContainer(const TextContainer *container) const;  // -1 when not here
    std::shared_ptr<TextContainer> addTextContainer(std::shared_ptr<TextContainer> container);
    std::shared_ptr<TextContainer> insertTextContainer(std::shared_ptr<TextContainer> container, int index);
    void removeTextContainerAt(int index);
    // Containers resized or added, for views fitting their bounds to them: a mark is a value
    // of containerResizes(); containersResizedSince(mark) gives those resized or added since (a
    // container may be named more than once, or be gone: compare, never dereference), or
    // nothing when more changed since than the manager keeps track of.
    quint64 containerResizes() const;
    std::optional<QList<const TextContainer *>> containersResizedSince(quint64 mark) const;
    // A number that grows whenever a container is added or taken away, or changed otherwise
    // than in height (its width, padding, overhang or exclusion rectangles): the same number at
    // two times, the same containers with the same exclusions.
    quint64 containerChanges() const;
    // Each container's layout revision (TextContainer::layoutRevision), by index, side by side:
    // for whoever compares many containers' revisions at a time. Valid until a container is
    // added or taken away.
    std::span<const quint64> layoutRevisions() const;

    // ---- glyphs and characters (one glyph per UTF-16 unit) ----------------------------------
    int numberOfGlyphs() const;
    Range glyphRangeForCharacterRange(Range r) const { return r; }
    Range characterRangeForGlyphRange(Range r) const { return r; }

    // ---- layout control ---------------------------------------------------------------------
    void invalidateLayoutForCharacterRange(Range range);
    void invalidateDisplayForCharacterRange(Range range);  // nothing to do: drawing is on demand
    void ensureLayoutForTextContainer(TextContainer *container);
    void ensureLayoutForCharacterRange(Range range);
    void ensureLayoutUntilEnd();
    // First character not laid out yet (the text length when layout reached the end).
    int firstUnlaidCharacterIndex() const;
    // Layout reached the end of the text (extra line fragment included).
    bool layoutIsComplete() const;
    // Where layout last ran out of containers inside an item that knows how far it reaches (a
    // table row cut over containers): the number of containers in all that it takes, so that a
    // caller may add them at once rather than one at a time (each addition lays the item out
    // again from its top). 0 when the layout is not out of containers or knows no such count.
    int containersWanted() const;
    // Font and paragraph style of the line of an empty text (a text view's typing attributes);
    // after a final paragraph separator the last character's attributes are used.
    void setEmptyTextAttributes(const Attributes &attributes);
    Attributes emptyTextAttributes() const;

    // ---- queries (each lays out as far as it needs) ------------------------------------------
    // The container of a glyph; null past the end of the text or beyond the last container.
    // effectiveRange: the container's glyph range.
    TextContainer *textContainerForGlyphAtIndex(int glyphIndex, Range *effectiveRange = nullptr);
    int containerIndexForCharacter(int characterIndex);  // -1 when none
    // Glyphs laid out in a container ({text length, 0} or the next position when it is empty).
    // A table row cut over several containers puts later cells' text back in an earlier
    // container: the range then spans from its first to its last glyph and may hold glyphs of
    // the next container; every other query answers per glyph.
    Range glyphRangeForTextContainer(TextContainer *container);
    Range characterRangeForTextContainer(TextContainer *container) { return glyphRangeForTextContainer(container); }
    // The line fragment holding a glyph: its rect (with paragraph spacing and the whole
    // available width) and used rect (the glyphs' extent); effectiveGlyphRange: the line.
    QRectF lineFragmentRectForGlyphAtIndex(int glyphIndex, Range *effectiveGlyphRange = nullptr);
    QRectF lineFragmentUsedRectForGlyphAtIndex(int glyphIndex, Range *effectiveGlyphRange = nullptr);
    // Baseline offset of the line of a glyph, from its line fragment rect's top.
    double baselineOffsetForGlyphAtIndex(int glyphIndex);
    // Position of a glyph: x in the container, y of the baseline.
    QPointF locationForGlyphAtIndex(int glyphIndex);
    // The empty line after a final paragraph separator (or of an empty text): null container
    // when there is none (or it did not fit).
    QRectF extraLineFragmentRect();
    QRectF extraLineFragmentUsedRect();
    TextContainer *extraLineFragmentTextContainer();
    // Union of the used rects of the lines of a container (and of the extra fragment there).
    QRectF usedRectForTextContainer(TextContainer *container);
    // Union of the glyph boxes of range within container (line height × glyph advances).
    QRectF boundingRectForGlyphRange(Range glyphRange, TextContainer *container);
    // Rects covering range in container, one per line (selection drawing).
    QList<QRectF> selectionRectsForCharacterRange(Range range, TextContainer *container);
    // The glyph under a point of a container (the nearest one). fraction: how far the point is
    // between the glyph's leading and trailing edges (0…1). -1 when the container has no text.
    int glyphIndexForPoint(QPointF point, TextContainer *container, double *fraction = nullptr);
    int characterIndexForPoint(QPointF point, TextContainer *container, double *fraction = nullptr)
    { return glyphIndexForPoint(point, container, fraction); }
    // The caret position nearest to a point (between characters, 0…text length). -1 when the
    // container has nothing laid out in it.
    int insertionIndexForPoint(QPointF point, TextContainer *container);
    // Caret rect (1 pt wide) before characterIndex (0…text length), in its container.
    QRectF insertionPointRect(int characterIndex, TextContainer **container = nullptr);

    // ---- text blocks (table cells) ------------------------------------------------------------
    // Bounds of a block's laid-out box over the glyphs of range that lie in container (all
    // containers when null): for a table cell its border box (inside its margins), for a plain
    // block the union of its lines' rects. Null rect when not laid out.
    QRectF boundsRectForTextBlock(const TextBlock *block, Range glyphRange, TextContainer *container = nullptr);
    // Characters of the paragraphs whose innermost block is block, around index.
    Range rangeOfTextBlock(const TextBlock *block, int index);

    // ---- temporary attributes (screen only: foreground, background, underline, strikethrough)
    void setTemporaryAttributes(const Attributes &attributes, Range range);
    void addTemporaryAttribute(const AttributeKey &key, const AttributeValue &value, Range range);
    void addTemporaryAttributes(const Attributes &attributes, Range range);
    void removeTemporaryAttribute(const AttributeKey &key, Range range);
    Attributes temporaryAttributes(int characterIndex, Range *effectiveRange = nullptr) const;

    // ---- drawing ------------------------------------------------------------------------------
    struct DrawOptions {
        bool screen = true;  // false for PDF and print: temporary attributes are left out
        QRectF clip;         // in container coordinates; empty = everything
        // Off screen only: attributes drawn over a run's own, given the run's own attributes
        // (the colours PDF and print output give links, comments and tracked changes). Drawing
        // only: nothing is laid out again.
        std::function<Attributes(const Attributes &)> printMarks;
    };
    // Lines keep what drawing them off screen needs (their glyphs and places, about 8 bytes a
    // glyph) as they are laid out, so that drawing after the whole text is laid out shapes no
    // paragraph again: for an export, which lays out everything before it draws a page. Off
    // by default; turning it on keeps them for the lines laid out already too (their
    // paragraphs shaped again once), turning it off lets what was kept go. markedKeys: the attributes that
    // DrawOptions::printMarks draws a background or a line for (the x of such a run's ends is
    // kept too; without it, the paragraph is shaped again to draw them).
    void setKeepsGlyphsForDrawing(bool keep, const QStringList &markedKeys = {});
    bool keepsGlyphsForDrawing() const;
    // Lets go of what the lines placed wholly in containers [0, containerEnd) keep for drawing,
    // outside tables (a table's header rows are drawn again further on): an export that has
    // drawn those containers, one after the other, draws them no more. Drawn again, they are
    // drawn from their shaped text. Lines laid out from then on keep theirs as before.
    void letGoGlyphsForDrawing(int containerEnd);
    // What the lines keep for drawing: how many lines keep it, their glyphs, and the bytes
    // it takes (what is allocated for it, headers left out).
    struct KeptGlyphs {
        qsizetype lines = 0, glyphs = 0, bytes = 0;
    };
    KeptGlyphs keptGlyphs() const;
    // Paints what container holds (backgrounds, table cells, glyphs, decorations,
    // attachments) with the container's origin at origin.
    void drawTextContainer(QPainter *painter, TextContainer *container, QPointF origin, const DrawOptions &options);
    void drawTextContainer(QPainter *painter, TextContainer *container, QPointF origin)
    { drawTextContainer(painter, container, origin, DrawOptions()); }

    // ---- statistics (benchmarks, tests) ----------------------------------------------------
    struct Statistics {
        qint64 paragraphsShaped = 0;   // paragraphs whose text was analysed and shaped anew
        qint64 paragraphsReshaped = 0; // shaped again (drawing, queries, new widths) after their
                                       // glyph data was let go
        qint64 paragraphsBroken = 0;   // line-breaking passes
        qint64 paragraphsContinued = 0;  // paragraphs that ran out of containers placed on from
                                         // where they stopped (not from their first line)
        qint64 linesBroken = 0;        // lines made by breaking text
        qint64 linesRemade = 0;        // earlier lines made again (known widths) before breaking
                                       // on from a later one
        qint64 linesPlaced = 0;        // lines placed one by one (known breaks replayed or new)
        qint64 paragraphsMoved = 0;    // paragraphs placed again by moving all their lines
        qint64 linesMoved = 0;
        qint64 convergences = 0;       // re-layouts stopped early
        qint64 tableRowsLaidOut = 0;   // rows of tables in the text flow whose cells were laid
                                       // out and placed into the containers
    };
    Statistics statistics() const;
    void resetStatistics();

    struct Private;

private:
    friend class TextContainer;
    // TextStorageObserver: the storage it follows, its edits.
    void observedTextStorageChanged(TextStorage *storage) override;
    void textStorageEdited(TextStorage *storage, unsigned mask, Range editedRange, int changeInLength) override;
    void containerChanged(TextContainer *container);
    // The container's height changed from before (its width did not).
    void containerHeightChanged(TextContainer *container, double before);
    void containerResized(const TextContainer *container);

    std::unique_ptr<Private> d;
};
