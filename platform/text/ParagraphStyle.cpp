/*
 * Implements the lookups, equality and hashing of paragraph styles and tab stops. Blocks and lists
 * count by pointer here, so two styles are equal only when they hold the very same cell and list
 * objects, and the hash follows that rule. Tab leaders are kept as text in a tab's options and
 * translated to and from TabLeader.
 */
#include "platform/text/ParagraphStyle.h"

#include <QHash>

const ParagraphStyle &ParagraphStyle::defaultStyle()
{
    // Built on the first call and then shared, so the reference stays valid until the program's
    // static objects are destroyed.
    static const ParagraphStyle style;
    return style;
}

std::shared_ptr<TextTableBlock> ParagraphStyle::lastTableBlock() const
{
    if (textBlocks.isEmpty())
        return nullptr;
    // The cast gives null when the innermost block is not a cell, even if an outer one is.
    return std::dynamic_pointer_cast<TextTableBlock>(textBlocks.last());
}

std::shared_ptr<TextTable> ParagraphStyle::lastTable() const
{
    const auto block = lastTableBlock();
    return block ? block->table() : nullptr;
}

// Looks at the whole nesting: for a plain block inside a cell this is true while lastTable() is
// null.
bool ParagraphStyle::isInTable() const
{
    for (const auto &b : textBlocks)
        if (std::dynamic_pointer_cast<TextTableBlock>(b))
            return true;
    return false;
}

bool ParagraphStyle::operator==(const ParagraphStyle &o) const
{
    // QList<shared_ptr> == compares the pointers: identity, as wanted. Those lists first:
    // styles that differ mostly differ by their table cell, told apart by a pointer.
    return textBlocks == o.textBlocks && textLists == o.textLists && alignment == o.alignment
        && headIndent == o.headIndent && firstLineHeadIndent == o.firstLineHeadIndent
        && tailIndent == o.tailIndent && paragraphSpacing == o.paragraphSpacing
        && paragraphSpacingBefore == o.paragraphSpacingBefore && lineHeightMultiple == o.lineHeightMultiple
        && minimumLineHeight == o.minimumLineHeight && maximumLineHeight == o.maximumLineHeight
        && lineSpacing == o.lineSpacing && defaultTabInterval == o.defaultTabInterval
        && baseWritingDirection == o.baseWritingDirection && lineBreakMode == o.lineBreakMode
        && hyphenationFactor == o.hyphenationFactor && headerLevel == o.headerLevel && tabStops == o.tabStops;
}

TabLeader TextTab::leader() const
{
    const auto it = options.constFind(Leader);
    if (it == options.constEnd())
        return TabLeader::None;
    const QString name = it->toString();
    // Searches by way of leaderName(), so a new leader needs both a case there and an entry in
    // this list.
    for (TabLeader l : {TabLeader::Dot, TabLeader::Hyphen, TabLeader::Underscore, TabLeader::Heavy, TabLeader::MiddleDot})
        if (name == leaderName(l))
            return l;
    return TabLeader::None;
}

QString TextTab::leaderName(TabLeader leader)
{
    switch (leader) {
    case TabLeader::Dot: return QStringLiteral("dot");
    case TabLeader::Hyphen: return QStringLiteral("hyphen");
    case TabLeader::Underscore: return QStringLiteral("underscore");
    case TabLeader::Heavy: return QStringLiteral("heavy");
    case TabLeader::MiddleDot: return QStringLiteral("middleDot");
    case TabLeader::None: break;
    }
    return QString();
}

TextTab TextTab::withLeader(TabLeader l) const
{
    TextTab t = *this;
    // An empty name left in the options would make this tab unequal to one that never had a
    // leader.
    if (l == TabLeader::None)
        t.options.remove(Leader);
    else
        t.options.insert(Leader, leaderName(l));
    return t;
}

size_t qHash(const TextTab &t, size_t seed) noexcept
{
    // Tabs that differ only in their options share a hash; operator== tells them apart.
    return qHashMulti(seed, int(t.alignment), t.location);
}

size_t qHash(const ParagraphStyle &p, size_t seed) noexcept
{
    // Fields left out, such as headerLevel, only cause collisions. A field added here must also
    // take part in operator==, or equal styles could hash differently.
    size_t h = qHashMulti(seed, int(p.alignment), p.headIndent, p.firstLineHeadIndent, p.tailIndent,
                          p.paragraphSpacing, p.paragraphSpacingBefore, p.lineHeightMultiple, p.minimumLineHeight,
                          p.maximumLineHeight, p.lineSpacing, p.defaultTabInterval);
    h = qHashRange(p.tabStops.begin(), p.tabStops.end(), h);
    // Hashes the address, not the content, to agree with the pointer comparison in operator==.
    for (const auto &b : p.textBlocks)
        h = qHash(quintptr(b.get()), h);
    for (const auto &l : p.textLists)
        h = qHash(quintptr(l.get()), h);
    return h;
}
