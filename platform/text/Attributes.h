#pragma once
// Attribute keys and the attribute dictionary of a run.
//
// Keys are plain strings compared exactly. The platform keys below have neutral names; the Word
// module and the app add their own "vl.*" / "velmora.*" keys. Value kinds per key:
//   Attr::Font                FontDescriptor
//   Attr::ForegroundColor     QColor (absent = black)
//   Attr::BackgroundColor     QColor (absent = none)
//   Attr::UnderlineStyle      Int, Underline:: constants (style | pattern | ByWord)
//   Attr::UnderlineColor      QColor (absent = foreground)
//   Attr::StrikethroughStyle  Int, Underline:: constants
//   Attr::StrikethroughColor  QColor
//   Attr::BaselineOffset      Double, points, positive = up
//   Attr::Superscript         Int, 1 superscript, -1 subscript, 0 none
//   Attr::StrokeWidth         Double, percent of the font size; > 0 outline only, < 0 outline and fill
//   Attr::StrokeColor         QColor
//   Attr::ParagraphStyle      ParagraphStyle (meant to be uniform over a paragraph)
//   Attr::Attachment          TextAttachment (on one U+FFFC)
//   Attr::Link                QUrl or String
//   Attr::Kern                Double, points added after each character
//   Attr::ToolTip             String
//   Attr::Obliqueness         Double (skew)
//   Attr::Expansion           Double (log of horizontal stretch)
//   Attr::Ligature            Int (0 none, 1 default)
//   Attr::SpellingState       Int, SpellingState:: constants; a temporary (screen-only) attribute
//                             of the layout manager, drawn as a wavy line under the text
//
//   Attributes a{{Attr::Font, FontDescriptor("Calibri", 11)}, {Attr::ForegroundColor, QColor(Qt::red)}};
//   a.insert(Attr::UnderlineStyle, Underline::Single);
//   if (a.contains(Attr::Link)) …;   a.value(Attr::Font).font().pointSize;

#include "platform/text/AttributeValue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <utility>

using AttributeKey = QString;

namespace Attr {
inline const QString Font = QStringLiteral("font");
inline const QString ForegroundColor = QStringLiteral("foregroundColor");
inline const QString BackgroundColor = QStringLiteral("backgroundColor");
inline const QString UnderlineStyle = QStringLiteral("underlineStyle");
inline const QString UnderlineColor = QStringLiteral("underlineColor");
inline const QString StrikethroughStyle = QStringLiteral("strikethroughStyle");
inline const QString StrikethroughColor = QStringLiteral("strikethroughColor");
inline const QString BaselineOffset = QStringLiteral("baselineOffset");
inline const QString Superscript = QStringLiteral("superscript");
inline const QString StrokeWidth = QStringLiteral("strokeWidth");
inline const QString StrokeColor = QStringLiteral("strokeColor");
inline const QString ParagraphStyle = QStringLiteral("paragraphStyle");
inline const QString Attachment = QStringLiteral("attachment");
inline const QString Link = QStringLiteral("link");
inline const QString Kern = QStringLiteral("kern");
inline const QString ToolTip = QStringLiteral("toolTip");
inline const QString Obliqueness = QStringLiteral("obliqueness");
inline const QString Expansion = QStringLiteral("expansion");
inline const QString Ligature = QStringLiteral("ligature");
inline const QString SpellingState = QStringLiteral("spellingState");
}  // namespace Attr

// Values of Attr::SpellingState.
namespace SpellingState {
inline constexpr int Spelling = 0x1;  // a misspelt word (red)
inline constexpr int Grammar = 0x2;   // a grammar remark (green)
}  // namespace SpellingState

// Values of Attr::UnderlineStyle and Attr::StrikethroughStyle: one style, optionally or'ed
// with one pattern and ByWord.
namespace Underline {
inline constexpr int None = 0x00;
inline constexpr int Single = 0x01;
inline constexpr int Thick = 0x02;
inline constexpr int Double = 0x09;
inline constexpr int PatternSolid = 0x0000;
inline constexpr int PatternDot = 0x0100;
inline constexpr int PatternDash = 0x0200;
inline constexpr int PatternDashDot = 0x0300;
inline constexpr int PatternDashDotDot = 0x0400;
inline constexpr int ByWord = 0x8000;
inline constexpr int StyleMask = 0x00FF;
inline constexpr int PatternMask = 0x0700;
}  // namespace Underline

// An attribute dictionary: an immutable value with cheap copies. Equal dictionaries share
// one storage wherever they were built (they are interned), so comparing two dictionaries
// is a pointer test and a document holds each distinct dictionary once however many runs
// carry it; changing a copy gives it its own (again shared) storage and leaves the others
// as they were. Runs of text hold Attributes; equal dictionaries of adjacent runs merge.
// Equality: same keys with equal values (AttributeValue::operator==).
class Attributes {
public:
    using Map = QMap<AttributeKey, AttributeValue>;

    Attributes() = default;
    Attributes(std::initializer_list<std::pair<AttributeKey, AttributeValue>> list);
    explicit Attributes(Map map);

    bool isEmpty() const { return !m_node; }
    int size() const { return int(map().size()); }
    bool contains(const AttributeKey &key) const { return m_node && map().contains(key); }
    // The value under key, or an invalid value.
    AttributeValue value(const AttributeKey &key) const { return m_node ? map().value(key) : AttributeValue(); }
    AttributeValue operator[](const AttributeKey &key) const { return value(key); }
    QList<AttributeKey> keys() const { return map().keys(); }
    const Map &map() const;

    // Changes this value only (other copies keep theirs). Inserting an invalid value removes the key.
    void insert(const AttributeKey &key, const AttributeValue &value);
    void remove(const AttributeKey &key);
    // Every key of other replaces or adds to this one's.
    void merge(const Attributes &other);

    // Copies with one change.
    Attributes with(const AttributeKey &key, const AttributeValue &value) const;
    Attributes without(const AttributeKey &key) const;
    Attributes mergedWith(const Attributes &other) const;

    Map::const_iterator begin() const { return map().cbegin(); }
    Map::const_iterator end() const { return map().cend(); }

    bool operator==(const Attributes &o) const;
    bool operator!=(const Attributes &o) const { return !(*this == o); }
    // Cheap test: both share one storage (implies equality; equal dictionaries always do,
    // except ones holding a value unequal to itself, such as a NaN double).
    bool isSharedWith(const Attributes &o) const { return m_node == o.m_node; }
    // Hash of the keys and values, kept with the storage.
    size_t hash() const;

    // How many distinct non-empty dictionaries are alive in the process (diagnostics, tests).
    static qsizetype internedCount();

    QString debugString() const;

private:
    struct Node;
    explicit Attributes(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    // The shared storage of map (null when it is empty).
    static std::shared_ptr<const Node> intern(Map map);

    std::shared_ptr<const Node> m_node;  // null: the empty dictionary
};

size_t qHash(const Attributes &a, size_t seed = 0) noexcept;
std::ostream &operator<<(std::ostream &out, const Attributes &a);
