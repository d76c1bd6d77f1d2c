#pragma once
// Text blocks carried by paragraph styles (ParagraphStyle::textBlocks): a plain box around
// paragraphs (TextBlock), a table (TextTable) and one cell of a table (TextTableBlock).
// Shared objects held by std::shared_ptr and compared by IDENTITY: a table cell is "the
// paragraphs whose last text block is the same TextTableBlock object"; two cells with equal
// fields are still two cells.
//
//   auto table = std::make_shared<TextTable>();
//   table->setNumberOfColumns(2);
//   auto cell = std::make_shared<TextTableBlock>(table, /*row*/0, /*rowSpan*/1, /*col*/1, /*colSpan*/1);
//   cell->setContentWidth(120);                                   // absolute points
//   cell->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding); // all four edges
//   cell->setBorderColor(QColor(153, 153, 158));
//   style.textBlocks = {cell};

#include "platform/text/AttributeObject.h"

#include <QColor>
#include <array>
#include <memory>

class TextBlock {
public:
    enum ValueType { Absolute = 0, Percentage = 1 };
    enum Dimension { Width = 0, MinimumWidth, MaximumWidth, Height, MinimumHeight, MaximumHeight };
    enum Layer { Padding = 0, Border = 1, Margin = 2 };
    // Edges as rectangle edges in flipped page coordinates: MinX left, MinY top, MaxX right, MaxY bottom.
    enum Edge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };
    enum VerticalAlignment { Top = 0, Middle = 1, Bottom = 2, Baseline = 3 };

    struct Value {
        double value = 0;
        ValueType type = Absolute;
        bool operator==(const Value &o) const { return value == o.value && type == o.type; }
    };

    TextBlock() = default;
    TextBlock(const TextBlock &) = default;             // copies every setting (a NEW block)
    TextBlock &operator=(const TextBlock &) = default;
    virtual ~TextBlock() = default;

    // Width of the content area (= value(Width)).
    double contentWidth() const { return m_dimensions[Width].value; }
    ValueType contentWidthValueType() const { return m_dimensions[Width].type; }
    void setContentWidth(double value, ValueType type = Absolute) { m_dimensions[Width] = {value, type}; }

    double value(Dimension d) const { return m_dimensions[d].value; }
    ValueType valueType(Dimension d) const { return m_dimensions[d].type; }
    void setValue(double value, ValueType type, Dimension d) { m_dimensions[d] = {value, type}; }

    // Widths of the padding (inside the border), border and margin (outside the border).
    double width(Layer layer, Edge edge) const { return m_layers[layer][edge].value; }
    ValueType widthValueType(Layer layer, Edge edge) const { return m_layers[layer][edge].type; }
    void setWidth(double value, ValueType type, Layer layer, Edge edge) { m_layers[layer][edge] = {value, type}; }
    void setWidth(double value, ValueType type, Layer layer)  // all four edges
    { for (auto &v : m_layers[layer]) v = {value, type}; }
    // A layer width in points: percentages are of containerWidth.
    double resolvedWidth(Layer layer, Edge edge, double containerWidth) const;
    // The content width in points (0 when not set): a percentage is of containerWidth.
    double resolvedContentWidth(double containerWidth) const;

    QColor backgroundColor() const { return m_background; }   // invalid = none
    void setBackgroundColor(const QColor &c) { m_background = c; }
    QColor borderColor(Edge edge) const { return m_borderColors[edge]; }  // invalid = none
    void setBorderColor(const QColor &c, Edge edge) { m_borderColors[edge] = c; }
    void setBorderColor(const QColor &c) { m_borderColors.fill(c); }  // all four edges

    VerticalAlignment verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(VerticalAlignment a) { m_verticalAlignment = a; }

    // True when every setting (not the identity) equals other's; subclasses add their own.
    virtual bool hasSameSettings(const TextBlock &other) const;

private:
    std::array<Value, 6> m_dimensions{};
    std::array<std::array<Value, 4>, 3> m_layers{};
    std::array<QColor, 4> m_borderColors{};
    QColor m_background;
    VerticalAlignment m_verticalAlignment = Top;
};

class TextTable : public TextBlock {
public:
    enum LayoutAlgorithm { AutomaticLayout = 0, FixedLayout = 1 };

    TextTable() = default;

    int numberOfColumns() const { return m_columns; }
    void setNumberOfColumns(int n) { m_columns = n; }
    LayoutAlgorithm layoutAlgorithm() const { return m_layout; }
    void setLayoutAlgorithm(LayoutAlgorithm a) { m_layout = a; }
    bool collapsesBorders() const { return m_collapses; }
    void setCollapsesBorders(bool b) { m_collapses = b; }
    bool hidesEmptyCells() const { return m_hidesEmpty; }
    void setHidesEmptyCells(bool b) { m_hidesEmpty = b; }
    // The table's header: its first n rows, repeated at the top of every further container
    // the table goes on in (0: none).
    int headerRowCount() const { return m_headerRows; }
    void setHeaderRowCount(int n) { m_headerRows = n < 0 ? 0 : n; }
    // What a document format keeps of the table without this layer using it (a named table
    // style, the file's own table properties): compared by its own equality, copied with the
    // table; null when none.
    const AttributeObjectPtr &keptProperties() const { return m_kept; }
    void setKeptProperties(AttributeObjectPtr p) { m_kept = std::move(p); }

    bool hasSameSettings(const TextBlock &other) const override;

private:
    int m_columns = 0;
    LayoutAlgorithm m_layout = AutomaticLayout;
    bool m_collapses = false;
    bool m_hidesEmpty = false;
    int m_headerRows = 0;
    AttributeObjectPtr m_kept;
};

class TextTableBlock : public TextBlock {
public:
    TextTableBlock(std::shared_ptr<TextTable> table, int startingRow, int rowSpan, int startingColumn, int columnSpan);

    const std::shared_ptr<TextTable> &table() const { return m_table; }
    int startingRow() const { return m_row; }
    int rowSpan() const { return m_rowSpan; }
    int startingColumn() const { return m_column; }
    int columnSpan() const { return m_columnSpan; }

    // What a document format keeps of the cell without this layer using it (the file's own
    // cell properties), as TextTable::keptProperties(): copied with the cell; null when none.
    const AttributeObjectPtr &keptProperties() const { return m_kept; }
    void setKeptProperties(AttributeObjectPtr p) { m_kept = std::move(p); }

    // Same table object and same grid place, plus the TextBlock settings and kept properties.
    bool hasSameSettings(const TextBlock &other) const override;

private:
    std::shared_ptr<TextTable> m_table;
    int m_row = 0, m_rowSpan = 1, m_column = 0, m_columnSpan = 1;
    AttributeObjectPtr m_kept;
};

using TextBlockPtr = std::shared_ptr<TextBlock>;
using TextTablePtr = std::shared_ptr<TextTable>;
using TextTableBlockPtr = std::shared_ptr<TextTableBlock>;
