/*
 * Supplies the fallback font, the hash and the printed form of a font; the hash mixes the same
 * four fields equality compares, so equal fonts hash alike.
 */
#include "platform/text/FontDescriptor.h"

#include <QHash>
#include <ostream>

FontDescriptor FontDescriptor::defaultFont()
{
    return FontDescriptor(QStringLiteral("Helvetica"), 12);
}

size_t qHash(const FontDescriptor &f, size_t seed) noexcept
{
    return qHashMulti(seed, f.family, f.pointSize, f.bold, f.italic);
}

std::ostream &operator<<(std::ostream &out, const FontDescriptor &f)
{
    out << f.family.toStdString() << ' ' << f.pointSize;
    if (f.bold)
        out << " bold";
    if (f.italic)
        out << " italic";
    return out;
}
