/*
 * Resolves block measurements to points and compares blocks by their settings instead of their
 * identity. Table and cell comparisons check the runtime type first, then the common box settings,
 * then their own fields.
 */
#include "platform/text/TextBlock.h"

#include <cmath>

double TextBlock::resolvedWidth(Layer layer, Edge edge, double containerWidth) const
{
    const Value &v = m_layers[layer][edge];
    // In a container 400 points wide, 25 percent gives 100, while an absolute value ignores the
    // container. A result that is not finite becomes 0, so it cannot spread into later sums.
    const double w = v.type == Percentage ? containerWidth * v.value / 100.0 : v.value;
    return std::isfinite(w) ? w : 0.0;
}

double TextBlock::resolvedContentWidth(double containerWidth) const
{
    const Value &v = m_dimensions[Width];
    const double w = v.type == Percentage ? containerWidth * v.value / 100.0 : v.value;
    return std::isfinite(w) ? w : 0.0;
}

bool TextBlock::hasSameSettings(const TextBlock &o) const
{
    return m_dimensions == o.m_dimensions && m_layers == o.m_layers && m_borderColors == o.m_borderColors
        && m_background == o.m_background && m_verticalAlignment == o.m_verticalAlignment;
}

bool TextTable::hasSameSettings(const TextBlock &other) const
{
    const auto *o = dynamic_cast<const TextTable *>(&other);
    // Kept properties match when both pointers are the same, both null included, or when both
    // exist and isEqual() agrees.
    return o && TextBlock::hasSameSettings(other) && m_columns == o->m_columns && m_layout == o->m_layout
        && m_collapses == o->m_collapses && m_hidesEmpty == o->m_hidesEmpty && m_headerRows == o->m_headerRows
        && (m_kept == o->m_kept || (m_kept && o->m_kept && m_kept->isEqual(*o->m_kept)));
}

TextTableBlock::TextTableBlock(std::shared_ptr<TextTable> table, int startingRow, int rowSpan, int startingColumn,
                               int columnSpan)
    : m_table(std::move(table)), m_row(startingRow), m_rowSpan(rowSpan), m_column(startingColumn),
      m_columnSpan(columnSpan)
{
}

bool TextTableBlock::hasSameSettings(const TextBlock &other) const
{
    const auto *o = dynamic_cast<const TextTableBlock *>(&other);
    // The table is compared by pointer, so cells of two separate tables differ even when those
    // tables have equal settings.
    return o && TextBlock::hasSameSettings(other) && m_table == o->m_table && m_row == o->m_row
        && m_rowSpan == o->m_rowSpan && m_column == o->m_column && m_columnSpan == o->m_columnSpan
        && (m_kept == o->m_kept || (m_kept && o->m_kept && m_kept->isEqual(*o->m_kept)));
}
