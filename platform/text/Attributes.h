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
//   Attr::SmallCaps           Bool, lower-case letters drawn as small capitals
//   Attr::AllCaps             Bool, lower-case letters drawn as capitals (the characters stay
//                             as typed)
//   Attr::Hidden              Bool, hidden text: laid out with no width, never drawn; a paragraph
//                             whose every character is hidden takes no line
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
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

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
inline const QString SmallCaps = QStringLiteral("smallCaps");
inline const QString AllCaps = QStringLiteral("allCaps");
inline const QString Hidden = QStringLiteral("hidden");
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
inline constexpr int PatternLongDash = 0x0500;
inline constexpr int PatternWave = 0x0600;  // a wavy line (Double: two of them)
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
// The storage is one block of key/value pairs sorted by key, with its hash: iterating walks
// the keys in QString order, as a QMap would.
class Attributes {
public:
    using Map = QMap<AttributeKey, AttributeValue>;
    struct Entry {
        AttributeKey key;
        AttributeValue value;
    };
    // Walks the pairs in key order: it.key(), it.value(); *it is the value, as with a map.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = AttributeValue;
        using difference_type = std::ptrdiff_t;
        using pointer = const AttributeValue *;
        using reference = const AttributeValue &;

        const_iterator() = default;
        explicit const_iterator(const Entry *entry) : m_entry(entry) {}
        const AttributeKey &key() const { return m_entry->key; }
        const AttributeValue &value() const { return m_entry->value; }
        const AttributeValue &operator*() const { return m_entry->value; }
        const AttributeValue *operator->() const { return &m_entry->value; }
        const_iterator &operator++() { ++m_entry; return *this; }
        const_iterator operator++(int) { const_iterator r = *this; ++m_entry; return r; }
        const_iterator &operator--() { --m_entry; return *this; }
        const_iterator operator--(int) { const_iterator r = *this; --m_entry; return r; }
        bool operator==(const const_iterator &o) const { return m_entry == o.m_entry; }
        bool operator!=(const const_iterator &o) const { return m_entry != o.m_entry; }

    private:
        const Entry *m_entry = nullptr;
    };
    using iterator = const_iterator;

    Attributes() = default;
    Attributes(std::initializer_list<std::pair<AttributeKey, AttributeValue>> list);
    explicit Attributes(const Map &map);
    // Pairs in any order; a later value for a key replaces an earlier one.
    explicit Attributes(std::vector<Entry> entries);

    bool isEmpty() const { return !m_node; }
    int size() const;
    bool contains(const AttributeKey &key) const { return find(key) != nullptr; }
    // The value under key, or an invalid value.
    AttributeValue value(const AttributeKey &key) const
    {
        const Entry *e = find(key);
        return e ? e->value : AttributeValue();
    }
    AttributeValue operator[](const AttributeKey &key) const { return value(key); }
    QList<AttributeKey> keys() const;
    // The same pairs as a map (made on the first call and kept with the storage).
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

    const_iterator begin() const;
    const_iterator end() const;
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    bool operator==(const Attributes &o) const;
    bool operator!=(const Attributes &o) const { return !(*this == o); }
    // Cheap test: both share one storage (implies equality; equal dictionaries always do,
    // except ones holding a value unequal to itself, such as a NaN double).
    bool isSharedWith(const Attributes &o) const { return m_node == o.m_node; }
    // Hash of the keys and values, kept with the storage.
    size_t hash() const;

    // How many distinct non-empty dictionaries are alive in the process (diagnostics, tests).
    static qsizetype internedCount();
    // How many times a new dictionary was compared, entry by entry, with one of the same hash
    // already alive, since the process started (a bound on work shows in it: values whose hashes
    // are all alike make each new dictionary be compared with every one before it).
    static qint64 internComparisons();

    QString debugString() const;

private:
    struct Node;
    using Entries = std::vector<Entry>;
    using Hashes = std::vector<size_t>;  // one per pair, kept with the storage
    explicit Attributes(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    // The pair under key, or null.
    const Entry *find(const AttributeKey &key) const;
    // The shared storage of entries (sorted by key, keys distinct, values valid; null when
    // there are none). hashes holds the hash of each pair, or is empty to have them worked out.
    static std::shared_ptr<const Node> intern(Entries entries, Hashes hashes = {});
    // The same from pairs in any order, later ones replacing earlier ones, invalid values dropped.
    static std::shared_ptr<const Node> internUnsorted(Entries entries);

    std::shared_ptr<const Node> m_node;  // null: the empty dictionary
};

size_t qHash(const Attributes &a, size_t seed = 0) noexcept;
std::ostream &operator<<(std::ostream &out, const Attributes &a);
