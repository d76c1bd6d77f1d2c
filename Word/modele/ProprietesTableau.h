#pragma once
// What a table read from a .docx keeps of its file that the text table does not hold: the
// name of its table style and those of its own table properties that the writer does not
// make from the table itself (the style's options w:tblLook, the preferred width, a floating
// position, a caption…), each kept as its XML text to be written back unchanged. Carried by
// the table (TextTable::keptProperties); immutable, compared by value.
//
// The table style's effect (header row, first column, banded rows: bold, shading, borders)
// is read into the cells and their text; the definitions themselves are kept in the
// document (DocumentTexte::stylesTableau) so that the saved file still names them.

#include "platform/text/AttributeObject.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class ProprietesTableau final : public AttributeObject {
public:
    // The table's grid as its file gave it: written back as it came (and its cells' widths with
    // it) while every cell of the table is as wide as the grid read makes it.
    struct Grille {
        QString xml;                  // its w:tblGrid, with the writer's prefixes
        std::vector<qint64> twips;    // each column's w:w as it came
        std::vector<double> colonnes; // each column's width as the table is laid out, in points
        bool operator==(const Grille &) const = default;
    };

    ProprietesTableau(QString style, QMap<QString, QString> elements, QString bordures = QString(),
                      std::shared_ptr<const Grille> grille = nullptr)
        : m_style(std::move(style)), m_elements(std::move(elements)), m_bordures(std::move(bordures)),
          m_grille(std::move(grille)) {}

    // The table style's identifier (w:tblStyle), empty for none.
    const QString &style() const { return m_style; }
    // Kept children of w:tblPr by local name ("tblLook", "tblW"…): each one's XML text with
    // the writer's namespace prefixes.
    const QMap<QString, QString> &elements() const { return m_elements; }
    QString element(const QString &nom) const { return m_elements.value(nom); }
    // The table's own w:tblBorders as it came (empty when its properties had none): written back
    // while its cells show the borders they were read with (CaseLue).
    const QString &bordures() const { return m_bordures; }
    // Its grid as it came, none when the writer makes it from the cells.
    const Grille *grille() const { return m_grille.get(); }

    bool isEqual(const AttributeObject &other) const override;
    size_t hash() const override;
    QString description() const override;

private:
    QString m_style;
    QMap<QString, QString> m_elements;
    QString m_bordures;
    std::shared_ptr<const Grille> m_grille;
};

// A table style of a document as its file defines it (the w:style element, as XML text with
// the writer's namespace prefixes).
struct StyleTableauConserve {
    QString id;
    QString xml;
    bool operator==(const StyleTableauConserve &) const = default;
};
