#pragma once
// The value of one text attribute: invalid (absent), bool, integer, double, string, colour,
// FontDescriptor, URL, ParagraphStyle, TextAttachment (by identity) or AttributeObject (by its
// own isEqual). Values of different kinds are never equal (an Int 1 is not a Double 1.0 nor
// a Bool true); the accessors convert leniently between numbers.
//
//   AttributeValue v = 3;                       // Int
//   v.isInt(); v.toInt();                       // true, 3
//   AttributeValue c = QColor(Qt::red);         // Color (Qt::red alone also gives a Color)
//   auto rev = v.object<Revision>();            // null unless the value is a Revision

#include "platform/text/AttributeObject.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttachment.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <concepts>
#include <iosfwd>
#include <memory>
#include <type_traits>
#include <variant>

class AttributeValue {
public:
    enum Type { Invalid = 0, Bool, Int, Double, String, Color, Font, Url, Paragraph, Attachment, Object };

    AttributeValue() = default;
    AttributeValue(bool b) : m_v(b) {}
    AttributeValue(int i) : m_v(qint64(i)) {}
    AttributeValue(long i) : m_v(qint64(i)) {}
    AttributeValue(long long i) : m_v(qint64(i)) {}
    AttributeValue(unsigned i) : m_v(qint64(i)) {}
    AttributeValue(unsigned long i) : m_v(qint64(i)) {}
    AttributeValue(unsigned long long i) : m_v(qint64(i)) {}
    AttributeValue(double d) : m_v(d) {}
    AttributeValue(const QString &s) : m_v(s) {}
    AttributeValue(const char *s) : m_v(QString::fromUtf8(s)) {}
    AttributeValue(const char16_t *s) : m_v(QString::fromUtf16(s)) {}
    // Any other pointer would silently become a Bool: refused.
    template <class T>
    AttributeValue(const T *) = delete;
    AttributeValue(const QColor &c) : m_v(c) {}
    AttributeValue(Qt::GlobalColor c) : m_v(QColor(c)) {}
    AttributeValue(const FontDescriptor &f) : m_v(f) {}
    AttributeValue(const QUrl &u) : m_v(u) {}
    AttributeValue(const ParagraphStyle &p);
    AttributeValue(std::shared_ptr<const ParagraphStyle> p);
    template <class T>
        requires std::derived_from<T, TextAttachment>
    AttributeValue(std::shared_ptr<T> a) : m_v(TextAttachmentPtr(std::move(a))) { if (!std::get<TextAttachmentPtr>(m_v)) m_v = std::monostate(); }
    template <class T>
        requires std::derived_from<T, AttributeObject>
    AttributeValue(std::shared_ptr<T> o) : m_v(AttributeObjectPtr(std::move(o))) { if (!std::get<AttributeObjectPtr>(m_v)) m_v = std::monostate(); }

    Type type() const { return Type(m_v.index()); }
    bool isValid() const { return m_v.index() != 0; }
    bool isBool() const { return type() == Bool; }
    bool isInt() const { return type() == Int; }
    bool isDouble() const { return type() == Double; }
    bool isNumber() const { return type() == Bool || type() == Int || type() == Double; }
    bool isString() const { return type() == String; }
    bool isColor() const { return type() == Color; }
    bool isFont() const { return type() == Font; }
    bool isUrl() const { return type() == Url; }
    bool isParagraphStyle() const { return type() == Paragraph; }
    bool isAttachment() const { return type() == Attachment; }
    bool isObject() const { return type() == Object; }

    // Numbers convert among themselves (double → int truncates toward zero, clamped to the
    // qint64 range, NaN → 0); any other kind gives the fallback.
    bool toBool(bool fallback = false) const;
    qint64 toInt(qint64 fallback = 0) const;
    double toDouble(double fallback = 0) const;
    // String value, or the URL's text for a URL; empty otherwise.
    QString toString() const;
    // Colour, or an invalid QColor.
    QColor toColor() const;
    // URL, or a URL parsed from a string value; empty otherwise.
    QUrl toUrl() const;
    // FontDescriptor, or a default one (check isFont()).
    FontDescriptor font() const;
    // ParagraphStyle, or ParagraphStyle::defaultStyle() (check isParagraphStyle()).
    const ParagraphStyle &paragraphStyle() const;
    // The shared paragraph style object (null unless isParagraphStyle()).
    std::shared_ptr<const ParagraphStyle> paragraphStylePtr() const;
    TextAttachmentPtr attachment() const;
    AttributeObjectPtr toObject() const;
    template <class T>
    std::shared_ptr<const T> object() const { return std::dynamic_pointer_cast<const T>(toObject()); }

    bool operator==(const AttributeValue &o) const;
    bool operator!=(const AttributeValue &o) const { return !(*this == o); }
    size_t hash() const;
    // Short text for tests and debugging ("Int(3)", "String(\"abc\")", …).
    QString debugString() const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, QColor, FontDescriptor, QUrl,
                 std::shared_ptr<const ParagraphStyle>, TextAttachmentPtr, AttributeObjectPtr>
        m_v;
};

inline size_t qHash(const AttributeValue &v, size_t seed = 0) noexcept { return v.hash() ^ seed; }
std::ostream &operator<<(std::ostream &out, const AttributeValue &v);
