#pragma once
// Properties of a section break: the value of "vl.finSection" on the U+001D that ends a
// section. Immutable, compared by value.

#include "platform/text/AttributeObject.h"

#include <QString>
#include <memory>

class SectionConservee;

class FinSection final : public AttributeObject {
public:
    // colonnes is brought into 1…3: below 2 gives 1, above 3 gives 3.
    FinSection(int colonnes, double ecart, bool separateur, bool continu);

    static std::shared_ptr<const FinSection> creer(int colonnes, double ecart, bool separateur, bool continu)
    { return std::make_shared<const FinSection>(colonnes, ecart, separateur, continu); }
    // The same for a section read from a package, with its properties as they came.
    static std::shared_ptr<const FinSection> creer(int colonnes, double ecart, bool separateur, bool continu,
                                                   std::shared_ptr<const SectionConservee> conservee);

    // Columns of the section that ends at this break (1 to 3).
    int colonnes() const { return m_colonnes; }
    // Gap between that section's columns, points.
    double ecart() const { return m_ecart; }
    // A vertical rule between that section's columns.
    bool separateur() const { return m_separateur; }
    // The next section starts on the same page.
    bool continu() const { return m_continu; }
    // The properties of the section that ends here as a package gave them (headers and
    // footers, page size, numbering…), written back with it; null for a section made here.
    const std::shared_ptr<const SectionConservee> &conservee() const { return m_conservee; }

    // other is a FinSection with the four fields equal (and the same kept properties).
    bool isEqual(const AttributeObject &other) const override;
    // 31 × colonnes + (separateur ? 1 : 0), wrapping 64-bit arithmetic; for a section read
    // from a package, mixed with the hash of its kept properties (SectionConservee::hash), so
    // that the thousands of section ends of a document are not all alike to a hash table.
    size_t hash() const override;
    QString description() const override;

private:
    int m_colonnes;
    double m_ecart;
    bool m_separateur;
    bool m_continu;
    std::shared_ptr<const SectionConservee> m_conservee;
    size_t m_hashConservee = 0;
};
