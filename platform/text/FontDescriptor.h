#pragma once
// A font as the document names it. Resolved to a real QFont only by the layout code, so a
// family the machine lacks is kept (and written back) under its own name.

#include <QString>
#include <QHashFunctions>
#include <iosfwd>

struct FontDescriptor {
    QString family;          // as the document names it ("Calibri", "Cambria", …)
    double pointSize = 12;   // points
    bool bold = false;
    bool italic = false;

    FontDescriptor() = default;
    FontDescriptor(QString family_, double pointSize_, bool bold_ = false, bool italic_ = false)
        : family(std::move(family_)), pointSize(pointSize_), bold(bold_), italic(italic_) {}

    // Font of text that carries no font attribute: "Helvetica" 12.
    static FontDescriptor defaultFont();

    FontDescriptor withFamily(const QString &f) const { FontDescriptor d = *this; d.family = f; return d; }
    FontDescriptor withPointSize(double s) const { FontDescriptor d = *this; d.pointSize = s; return d; }
    FontDescriptor withBold(bool b) const { FontDescriptor d = *this; d.bold = b; return d; }
    FontDescriptor withItalic(bool i) const { FontDescriptor d = *this; d.italic = i; return d; }

    bool operator==(const FontDescriptor &o) const
    { return pointSize == o.pointSize && bold == o.bold && italic == o.italic && family == o.family; }
    bool operator!=(const FontDescriptor &o) const { return !(*this == o); }
};

size_t qHash(const FontDescriptor &f, size_t seed = 0) noexcept;
std::ostream &operator<<(std::ostream &out, const FontDescriptor &f);
