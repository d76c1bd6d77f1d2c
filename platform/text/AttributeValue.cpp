/*
 * Reads, compares, hashes and prints a value held in a variant. The kind is the variant's index
 * cast to Type, so the enum and the variant's alternatives must stay in the same order. Each
 * accessor checks the kind before std::get, which would throw on a mismatch, and falls back to a
 * default otherwise. Equality and hash() must change together, since equal values need equal
 * hashes.
 */
#include "platform/text/AttributeValue.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <ostream>

// The style is copied once into a shared const object, which copies of this value then share.
AttributeValue::AttributeValue(const ParagraphStyle &p) : m_v(std::make_shared<const ParagraphStyle>(p)) {}

AttributeValue::AttributeValue(std::shared_ptr<const ParagraphStyle> p)
{
    // A null pointer leaves the value Invalid, so a Paragraph value can be dereferenced without a
    // check.
    if (p)
        m_v = std::move(p);
}

bool AttributeValue::toBool(bool fallback) const
{
    // Only numeric kinds convert: the string "false" is not parsed and gives the fallback.
    switch (type()) {
    case Bool: return std::get<bool>(m_v);
    case Int: return std::get<qint64>(m_v) != 0;
    case Double: return std::get<double>(m_v) != 0;  // NaN counts as true, as a non-zero number
    default: return fallback;
    }
}

qint64 AttributeValue::toInt(qint64 fallback) const
{
    switch (type()) {
    case Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Int: return std::get<qint64>(m_v);
    case Double: {
        const double d = std::get<double>(m_v);
        if (std::isnan(d))
            return 0;
        // Casting a double outside the qint64 range is undefined, so large values are caught
        // first. The bounds sit a little inside the real limits of about 9.223e18: 1e19 gives the
        // maximum, while -2.7 passes through and truncates to -2.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default: return fallback;
    }
}

double AttributeValue::toDouble(double fallback) const
{
    switch (type()) {
    case Bool: return std::get<bool>(m_v) ? 1.0 : 0.0;
    // Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly.
    case Int: return double(std::get<qint64>(m_v));
    case Double: return std::get<double>(m_v);
    default: return fallback;
    }
}

QString AttributeValue::toString() const
{
    if (type() == String)
        return std::get<QString>(m_v);
    if (type() == Url)
        return std::get<QUrl>(m_v).toString();
    // Numbers are not formatted: an Int 3 gives an empty string here and "Int(3)" only from
    // debugString().
    return {};
}

QColor AttributeValue::toColor() const
{
    return type() == Color ? std::get<QColor>(m_v) : QColor();
}

QUrl AttributeValue::toUrl() const
{
    if (type() == Url)
        return std::get<QUrl>(m_v);
    if (type() == String)
        return QUrl(std::get<QString>(m_v));
    return {};
}

FontDescriptor AttributeValue::font() const
{
    return type() == Font ? std::get<FontDescriptor>(m_v) : FontDescriptor();
}

// Returns a reference, not a copy: for a Paragraph value it points into the shared style, so a
// caller that may outlive this value should hold paragraphStylePtr() instead.
const ParagraphStyle &AttributeValue::paragraphStyle() const
{
    if (type() == Paragraph)
        return *std::get<std::shared_ptr<const ParagraphStyle>>(m_v);
    return ParagraphStyle::defaultStyle();
}

std::shared_ptr<const ParagraphStyle> AttributeValue::paragraphStylePtr() const
{
    // Unlike paragraphStyle(), a missing style shows up as null rather than as the default style.
    return type() == Paragraph ? std::get<std::shared_ptr<const ParagraphStyle>>(m_v) : nullptr;
}

TextAttachmentPtr AttributeValue::attachment() const
{
    return type() == Attachment ? std::get<TextAttachmentPtr>(m_v) : nullptr;
}

AttributeObjectPtr AttributeValue::toObject() const
{
    return type() == Object ? std::get<AttributeObjectPtr>(m_v) : nullptr;
}

bool AttributeValue::operator==(const AttributeValue &o) const
{
    // Once the kinds match, each std::get on the other value below is valid too. It also keeps Int
    // 1, Double 1.0 and Bool true apart.
    if (m_v.index() != o.m_v.index())
        return false;
    switch (type()) {
    case Invalid: return true;
    case Bool: return std::get<bool>(m_v) == std::get<bool>(o.m_v);
    case Int: return std::get<qint64>(m_v) == std::get<qint64>(o.m_v);
    case Double: return std::get<double>(m_v) == std::get<double>(o.m_v);
    case String: return std::get<QString>(m_v) == std::get<QString>(o.m_v);
    case Color: return std::get<QColor>(m_v) == std::get<QColor>(o.m_v);
    case Font: return std::get<FontDescriptor>(m_v) == std::get<FontDescriptor>(o.m_v);
    case Url: return std::get<QUrl>(m_v) == std::get<QUrl>(o.m_v);
    case Paragraph: {
        const auto &a = std::get<std::shared_ptr<const ParagraphStyle>>(m_v);
        const auto &b = std::get<std::shared_ptr<const ParagraphStyle>>(o.m_v);
        // Values copied from one another share the style, so the pointer test often spares the
        // field by field comparison.
        return a == b || *a == *b;
    }
    // Compared by pointer: two attachments with the same bytes are different values.
    case Attachment: return std::get<TextAttachmentPtr>(m_v) == std::get<TextAttachmentPtr>(o.m_v);
    case Object: {
        const auto &a = std::get<AttributeObjectPtr>(m_v);
        const auto &b = std::get<AttributeObjectPtr>(o.m_v);
        return a == b || a->isEqual(*b);
    }
    }
    return false;
}

size_t AttributeValue::hash() const
{
    // The kind goes into the seed, so Bool true (index 1) and Int 1 (index 2) start from different
    // seeds, in line with their being unequal.
    const size_t seed = m_v.index() * 0x9E3779B9u;
    switch (type()) {
    case Invalid: return 0;
    case Bool: return qHash(std::get<bool>(m_v), seed);
    case Int: return qHash(std::get<qint64>(m_v), seed);
    case Double: return qHash(std::get<double>(m_v), seed);
    case String: return qHash(std::get<QString>(m_v), seed);
    // Reduced to 8 bits per channel, so colours that differ only in finer steps share a hash and
    // are told apart by operator==.
    case Color: return qHash(std::get<QColor>(m_v).rgba64().toArgb32(), seed);
    case Font: return qHash(std::get<FontDescriptor>(m_v), seed);
    case Url: return qHash(std::get<QUrl>(m_v), seed);
    // Hashes the style itself and not its address, because two separate but equal styles compare
    // equal.
    case Paragraph: return qHash(*std::get<std::shared_ptr<const ParagraphStyle>>(m_v), seed);
    // The address is enough here, matching the comparison by pointer.
    case Attachment: return qHash(quintptr(std::get<TextAttachmentPtr>(m_v).get()), seed);
    case Object: return std::get<AttributeObjectPtr>(m_v)->hash() ^ seed;
    }
    return 0;
}

QString AttributeValue::debugString() const
{
    switch (type()) {
    case Invalid: return QStringLiteral("Invalid");
    case Bool: return std::get<bool>(m_v) ? QStringLiteral("Bool(true)") : QStringLiteral("Bool(false)");
    case Int: return QStringLiteral("Int(%1)").arg(std::get<qint64>(m_v));
    case Double: return QStringLiteral("Double(%1)").arg(std::get<double>(m_v));
    case String: return QStringLiteral("String(\"%1\")").arg(std::get<QString>(m_v));
    case Color: return QStringLiteral("Color(%1)").arg(std::get<QColor>(m_v).name(QColor::HexArgb));
    case Font: {
        const auto &f = std::get<FontDescriptor>(m_v);
        // The bold and italic parts bring their own leading space, so a plain font leaves no gap:
        // Calibri at 11 in bold prints as "Font(Calibri 11 bold)".
        return QStringLiteral("Font(%1 %2%3%4)")
            .arg(f.family)
            .arg(f.pointSize)
            .arg(f.bold ? QStringLiteral(" bold") : QString())
            .arg(f.italic ? QStringLiteral(" italic") : QString());
    }
    case Url: return QStringLiteral("Url(%1)").arg(std::get<QUrl>(m_v).toString());
    case Paragraph: {
        const auto &p = *std::get<std::shared_ptr<const ParagraphStyle>>(m_v);
        // Tabs, blocks and lists appear as counts only, so two unequal styles can print the same
        // text; compare with operator== and not by this string.
        return QStringLiteral("ParagraphStyle(align %1, head %2, first %3, tail %4, before %5, after %6, multiple %7, "
                              "tabs %8, blocks %9, lists %10)")
            .arg(int(p.alignment))
            .arg(p.headIndent)
            .arg(p.firstLineHeadIndent)
            .arg(p.tailIndent)
            .arg(p.paragraphSpacingBefore)
            .arg(p.paragraphSpacing)
            .arg(p.lineHeightMultiple)
            .arg(p.tabStops.size())
            .arg(p.textBlocks.size())
            .arg(p.textLists.size());
    }
    case Attachment:
        return QStringLiteral("Attachment(%1 bytes)").arg(std::get<TextAttachmentPtr>(m_v)->contents.size());
    case Object: return QStringLiteral("Object(%1)").arg(std::get<AttributeObjectPtr>(m_v)->description());
    }
    return {};
}

std::ostream &operator<<(std::ostream &out, const AttributeValue &v)
{
    // toStdString() converts to UTF-8, so text outside ASCII reaches the stream in that encoding.
    return out << v.debugString().toStdString();
}
