#pragma once
// Paragraph settings, the value of Attr::ParagraphStyle. A plain value compared field by
// field, EXCEPT textBlocks and textLists which compare element by element by pointer
// identity (shared objects: a table cell or a list is one object).
//
// Defaults (a default-constructed ParagraphStyle == ParagraphStyle::defaultStyle()): natural
// alignment, every number 0, no tab stops, no blocks, no lists, natural writing direction.
// Meaning of 0: lineHeightMultiple 0 = single (1.0); maximumLineHeight 0 = no maximum;
// defaultTabInterval 0 = the layout's own fallback interval (36 pt) for tabs past the last stop.
// tailIndent > 0 is measured from the leading margin, <= 0 from the trailing margin (0 = margin).

#include "platform/text/TextBlock.h"
#include "platform/text/TextList.h"

#include <QList>
#include <QVariantMap>
#include <QHashFunctions>
#include <memory>

enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };
enum class WritingDirection { Natural = -1, LeftToRight = 0, RightToLeft = 1 };
enum class LineBreakMode { WordWrapping = 0, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

// What fills the space a tab leaves before its stop's text (a table of contents' dots).
enum class TabLeader { None = 0, Dot, Hyphen, Underscore, Heavy, MiddleDot };

// One tab stop.
struct TextTab {
    TextAlignment alignment = TextAlignment::Left;  // Left, Right, Center (Natural = Left for left-to-right)
    double location = 0;                             // points from the leading margin
    QVariantMap options;                             // e.g. "columnTerminators"; empty = none

    // Option naming the characters a decimal stop aligns on (a string such as ",."): a stop
    // with any is a decimal stop.
    static inline const QString ColumnTerminators = QStringLiteral("columnTerminators");
    // Option naming the leader of the stop: "dot", "hyphen", "underscore", "heavy" or
    // "middleDot" (absent or any other value: none).
    static inline const QString Leader = QStringLiteral("leader");

    TextTab() = default;
    TextTab(TextAlignment a, double loc, QVariantMap opts = {}) : alignment(a), location(loc), options(std::move(opts)) {}

    QString columnTerminators() const { return options.value(ColumnTerminators).toString(); }
    bool isDecimal() const { return !columnTerminators().isEmpty(); }
    TabLeader leader() const;
    // The option's value for a leader (empty for None).
    static QString leaderName(TabLeader leader);
    // This stop with the given leader (the option removed for None).
    TextTab withLeader(TabLeader leader) const;

    bool operator==(const TextTab &o) const
    { return alignment == o.alignment && location == o.location && options == o.options; }
    bool operator!=(const TextTab &o) const { return !(*this == o); }
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double headIndent = 0;              // leading indent of every line but the first
    double firstLineHeadIndent = 0;     // leading indent of the first line
    double tailIndent = 0;              // see above
    double paragraphSpacing = 0;        // space after the paragraph
    double paragraphSpacingBefore = 0;  // space before the paragraph
    double lineHeightMultiple = 0;      // 0 = 1.0
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;       // 0 = unlimited
    double lineSpacing = 0;             // extra space between lines
    QList<TextTab> tabStops;            // in the order set; the layout sorts by location
    double defaultTabInterval = 0;      // 0 = layout fallback (36 pt)
    QList<std::shared_ptr<TextBlock>> textBlocks;  // outermost first; the last one is the innermost
    QList<std::shared_ptr<TextList>> textLists;    // outermost first
    WritingDirection baseWritingDirection = WritingDirection::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double hyphenationFactor = 0;
    int headerLevel = 0;

    // The shared default value (equal to ParagraphStyle()).
    static const ParagraphStyle &defaultStyle();

    // The last text block when it is a table cell, else null.
    std::shared_ptr<TextTableBlock> lastTableBlock() const;
    // The table of lastTableBlock(), else null.
    std::shared_ptr<TextTable> lastTable() const;
    // Some text block is a table cell.
    bool isInTable() const;

    bool operator==(const ParagraphStyle &o) const;
    bool operator!=(const ParagraphStyle &o) const { return !(*this == o); }
};

size_t qHash(const TextTab &t, size_t seed = 0) noexcept;
size_t qHash(const ParagraphStyle &p, size_t seed = 0) noexcept;
