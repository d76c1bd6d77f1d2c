#pragma once
// Attributed text: a QString plus runs of attribute dictionaries.
//
// Usage summary
// -------------
// * Indices and lengths are UTF-16 code units (QString indices; a surrogate pair counts 2).
// * AttributedString is an immutable value with cheap copies (implicit sharing).
//   MutableAttributedString derives from it and adds the edits; a copy taken before an edit
//   keeps the old contents.
// * Runs cover the whole text; adjacent runs with equal dictionaries are always merged, so the
//   effective range returned by attributes(i, &r) is already the longest one. Values compare
//   with AttributeValue::operator== (text blocks, lists, attachments by identity; AttributeObject
//   by isEqual()).
// * Out-of-range arguments never crash: indices and ranges are clamped to the text; a query
//   at or past the end returns empty attributes with effective range {length, 0}.
//
//   MutableAttributedString t(QStringLiteral("Bonjour\n"), {{Attr::Font, FontDescriptor("Calibri", 11)}});
//   t.addAttribute(Attr::ForegroundColor, QColor(Qt::red), Range(0, 3));
//   Range r;
//   Attributes a = t.attributes(1, &r);               // r == {0, 3}
//   AttributeValue f = t.attribute(Attr::Font, 5, &r); // r == run range {3, 5}
//   t.attribute(Attr::Font, 5, &r, Range(0, t.length()));   // longest effective: {0, 8}
//   t.enumerateAttribute(Attr::ForegroundColor, Range(0, t.length()), 0,
//       [](const AttributeValue &v, Range r, bool &stop) { … });   // v invalid where absent
//   t.replaceCharacters(Range(0, 7), QStringLiteral("Salut"));     // takes the first replaced char's attributes
//   Range p = t.paragraphRange(Range(2, 0));                       // {0, 6} ("Salut\n")
//
// Paragraph separators: \n, \r, \r\n (one separator), U+2029, U+0085. U+2028 is a line break
// inside a paragraph, not a separator.
//
// Related headers: Attributes.h (keys Attr::*, Underline::*, the dictionary), AttributeValue.h,
// ParagraphStyle.h (TextTab, alignment), TextBlock.h (TextTable, TextTableBlock), TextList.h,
// TextAttachment.h, FontDescriptor.h, AttributeObject.h, Range.h, TextArchive.h (storing text).

#include "platform/text/Attributes.h"
#include "platform/text/Range.h"

#include <QByteArrayView>
#include <QSharedDataPointer>
#include <QString>
#include <QStringView>
#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <vector>

class AttributedString {
public:
    // Options of the enumerations (or'ed).
    enum EnumerationOption : unsigned {
        NoEnumerationOptions = 0,
        Reverse = 1u << 1,                             // last range first
        LongestEffectiveRangeNotRequired = 1u << 20,   // do not join adjacent runs with equal value
    };
    using EnumerationOptions = unsigned;
    using AttributeCallback = std::function<void(const AttributeValue &value, Range range, bool &stop)>;
    using AttributesCallback = std::function<void(const Attributes &attributes, Range range, bool &stop)>;

    AttributedString();
    AttributedString(const QString &text);  // no attributes
    AttributedString(const QString &text, const Attributes &attributes);
    AttributedString(const AttributedString &);
    // One U+FFFC carrying the attachment (plus the given attributes).
    static AttributedString withAttachment(const TextAttachmentPtr &attachment, const Attributes &attributes = {});
    AttributedString(AttributedString &&) noexcept;
    AttributedString &operator=(const AttributedString &);
    AttributedString &operator=(AttributedString &&) noexcept;
    virtual ~AttributedString();

    // The whole text as one string. The characters are kept in blocks; the string is put
    // together on the first call after an edit and kept until the next one, so a reference
    // to it shows the text as it was at the last call, not edits made since. Code that runs on
    // every edit reads through characterAt, substring and the paragraph queries instead, which
    // never put the whole text together.
    const QString &string() const;
    int length() const;
    // How many times string() has put a text of several blocks together after an edit, all
    // strings of the program together (a work counter for tests). A short text is one block,
    // given out as it is.
    static quint64 wholeTextBuilds();
    // The character at index (a null QChar out of range).
    QChar characterAt(int index) const;
    // The characters of range (clamped).
    QString substring(Range range) const;
    bool isEmpty() const { return length() == 0; }
    Range fullRange() const { return Range(0, length()); }

    // Attributes of the character at index; effectiveRange receives the run (maximal).
    Attributes attributes(int index, Range *effectiveRange = nullptr) const;
    // Same, with the range limited to rangeLimit (the longest effective range within it).
    Attributes attributes(int index, Range *longestEffectiveRange, Range rangeLimit) const;
    Attributes attributesLongest(int index, Range *longestEffectiveRange, Range rangeLimit) const
    { return attributes(index, longestEffectiveRange, rangeLimit); }

    // Value of key at index (invalid when absent); effectiveRange receives the run's range
    // (the value holds over it, but may hold further).
    AttributeValue attribute(const AttributeKey &key, int index, Range *effectiveRange = nullptr) const;
    // Same, with the longest range within rangeLimit over which the value stays equal.
    AttributeValue attribute(const AttributeKey &key, int index, Range *longestEffectiveRange, Range rangeLimit) const;
    AttributeValue attributeLongest(const AttributeKey &key, int index, Range *longestEffectiveRange, Range rangeLimit) const
    { return attribute(key, index, longestEffectiveRange, rangeLimit); }

    // Calls back for each range of range (clipped to the text) with the value of key there
    // (invalid where absent), in text order or in reverse. Without
    // LongestEffectiveRangeNotRequired, adjacent runs with equal values come as one range.
    // Enumerates a snapshot: the callback may edit a MutableAttributedString being enumerated
    // (ranges keep referring to the text as it was when the enumeration started).
    void enumerateAttribute(const AttributeKey &key, Range range, EnumerationOptions options,
                            const AttributeCallback &callback) const;
    void enumerateAttributes(Range range, EnumerationOptions options, const AttributesCallback &callback) const;

    AttributedString attributedSubstring(Range range) const;

    // Paragraph range of a range of this text (see the separators above): from the start of
    // the paragraph holding range.location to the end (terminator included) of the paragraph
    // holding the last character of range.
    Range paragraphRange(Range range) const;
    static Range paragraphRange(const QString &text, Range range);
    // The same with the end without terminator in *contentsEnd.
    void paragraphBounds(Range range, int *start, int *end, int *contentsEnd) const;
    static void paragraphBounds(const QString &text, Range range, int *start, int *end, int *contentsEnd);
    static bool isParagraphSeparator(QChar c)
    {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085;
    }
    // Calls back for each paragraph that intersects range (an empty range: the paragraph holding
    // its location), in order, with the paragraph's range (terminator included) and its
    // contents range (terminator excluded). An empty text has no paragraph.
    void enumerateParagraphs(Range range, const std::function<void(Range paragraph, Range contents, bool &stop)> &callback) const;

    // Direct access to the runs (ordered, covering the text, never two equal neighbours).
    // References stay valid until the next edit of this string.
    int runCount() const;
    Range runRange(int runIndex) const;
    const Attributes &runAttributes(int runIndex) const;
    // Index of the run holding the character at index (clamped; -1 for an empty text).
    int runIndexAt(int index) const;

    bool operator==(const AttributedString &o) const;
    bool operator!=(const AttributedString &o) const { return !(*this == o); }
    bool isEqual(const AttributedString &o) const { return *this == o; }

    // Multi-line text showing each run and its attributes (tests, debugging).
    QString debugString() const;

protected:
    struct Run {
        int start = 0;
        Attributes attributes;
    };
    // The characters, cut into blocks of a few thousand so that an edit moves only the
    // characters of its own block.
    class Characters {
    public:
        int size() const { return m_size; }
        QChar at(int index) const;  // 0 <= index < size()
        QString mid(int pos, int n) const;  // within the text
        void assign(const QString &text);
        void replace(int pos, int n, QStringView text);  // [pos, pos + n) within the text
        // Both add after the last character, into the last block while it is below the
        // usual size (else into a new one), and return how many characters they added.
        int append(QStringView text);
        // Decodes UTF-8 as QString::fromUtf8 does.
        int appendUtf8(QByteArrayView utf8);
        // Adds other's blocks after the last one as they are (shared, not copied), or the
        // characters of a text of one block as append does; returns how many characters
        // they hold.
        int appendBlocks(const Characters &other);
        void copyTo(QChar *out) const;
        bool operator==(const Characters &o) const;
        // Index of the last character before pos that satisfies the test (-1 if none) and of
        // the first at or after pos (size() if none).
        template<class Test> int findBackward(int pos, Test test) const;
        template<class Test> int findForward(int pos, Test test) const;
        int blockCount() const { return int(m_blocks.size()); }
        // The characters of a text of one block (an empty string for an empty text).
        QString onlyBlock() const { return m_blocks.empty() ? QString() : m_blocks.front(); }

    private:
        int blockAt(int index) const;  // the block holding index (0 <= index < size())
        void setBlocks(int first, int last, const QString &joined);  // blocks [first, last) become joined, cut again
        // Room for room more characters at the end (see append); finishAppend then keeps the
        // first added of them.
        QChar *startAppend(qsizetype room);
        int finishAppend(qsizetype added);
        std::vector<QString> m_blocks;  // none empty
        std::vector<int> m_starts;      // start of each block in the text
        int m_size = 0;
    };
    // The runs in text order. Starts are kept relative to a base per group of runs, so that
    // an edit moves the starts of its own group and the bases after it, not every later run.
    class RunList {
    public:
        size_t size() const { return m_runs.size(); }
        bool empty() const { return m_runs.empty(); }
        int start(size_t i) const { return m_bases[i / Group] + m_runs[i].start; }
        const Attributes &attributes(size_t i) const { return m_runs[i].attributes; }
        // Run i's attributes moved out (it is left with none).
        Attributes takeAttributes(size_t i) { return std::move(m_runs[i].attributes); }
        // First run whose start is > index, >= index.
        size_t upperBound(int index) const;
        size_t lowerBound(int index) const;
        void clear();
        void reserve(size_t n) { m_runs.reserve(n); }
        void push_back(Run run);  // absolute start, after the last run
        // Runs [first, last) become runs (absolute starts); the starts of the runs after them
        // move by delta.
        void replace(size_t first, size_t last, std::vector<Run> runs, int delta);
        // Run to gets the start and attributes of run from (to <= from), which is left empty.
        void moveRun(size_t from, size_t to);
        void erase(size_t first, size_t last) { replace(first, last, {}, 0); }

    private:
        static constexpr size_t Group = 64;
        void setStart(size_t i, int start) { m_runs[i].start = start - m_bases[i / Group]; }
        std::vector<Run> m_runs;   // start relative to m_bases[index / Group]
        std::vector<int> m_bases;  // one per group of Group runs
    };
    struct Data : QSharedData {
        Data() = default;
        Data(const Data &o);
        Characters text;
        RunList runs;  // sorted by start; the first starts at 0 when text is not empty
        // The whole text in one string, valid while flatValid is set (cleared by each edit).
        // Put together under flatLock: copies of a value may be read from several threads.
        mutable QString flat;
        mutable std::atomic<bool> flatValid{true};
        mutable std::mutex flatLock;
        void textChanged() { flatValid.store(false, std::memory_order_relaxed); }
    };
    QSharedDataPointer<Data> d;
    // Another string's data, read only (the edits of MutableAttributedString read their source
    // through it).
    static const Data &dataOf(const AttributedString &s) { return *s.d; }

    // Run index for index in [0, length) (binary search).
    static int runIndexIn(const Data &data, int index);
    static int runEnd(const Data &data, int runIndex);
};

class MutableAttributedString : public AttributedString {
public:
    // Which parts an edit changed.
    enum EditAction : unsigned { EditedAttributes = 1, EditedCharacters = 2 };

    MutableAttributedString() = default;
    MutableAttributedString(const QString &text) : AttributedString(text) {}
    MutableAttributedString(const QString &text, const Attributes &attributes) : AttributedString(text, attributes) {}
    MutableAttributedString(const AttributedString &other) : AttributedString(other) {}
    MutableAttributedString(const MutableAttributedString &) = default;
    MutableAttributedString &operator=(const MutableAttributedString &) = default;
    MutableAttributedString &operator=(const AttributedString &other);
    ~MutableAttributedString() override;

    // An immutable copy (cheap).
    AttributedString copy() const { return AttributedString(*this); }

    // Replaces the characters of range with text. The new characters take the attributes of
    // the first replaced character; when range is empty, of the character before it, else of
    // the character after it (none in an empty text).
    void replaceCharacters(Range range, const QString &text);
    // Replaces the characters of range with text and its attributes.
    void replaceCharacters(Range range, const AttributedString &text);
    void insert(const AttributedString &text, int index) { replaceCharacters(Range(index, 0), text); }
    void append(const AttributedString &text) { replaceCharacters(Range(length(), 0), text); }
    // The same, taking text's characters and runs over when no other copy shares them (text
    // is then left empty; else it is copied and left as it is).
    void append(MutableAttributedString &&text);
    void append(const QString &text, const Attributes &attributes);
    // The same as append(QString::fromUtf8(utf8), attributes), decoded straight into the
    // text's storage (no string made on the way).
    void appendUtf8(QByteArrayView utf8, const Attributes &attributes);
    void deleteCharacters(Range range) { replaceCharacters(range, QString()); }
    void setAttributedString(const AttributedString &text) { replaceCharacters(fullRange(), text); }

    // Replaces every attribute over range.
    void setAttributes(const Attributes &attributes, Range range);
    // Sets key to value over range, keeping the other keys (an invalid value removes the key).
    void addAttribute(const AttributeKey &key, const AttributeValue &value, Range range);
    void addAttributes(const Attributes &attributes, Range range);
    void removeAttribute(const AttributeKey &key, Range range);
    // Gives each paragraph that intersects range the paragraph style of its first character
    // (or none when that character has none) over the whole paragraph.
    void fixParagraphStyleAttributes(Range range);

    // Brackets a group of edits. Nesting is counted; edits are applied at once either way,
    // subclasses (the text storage) use the bracket to process changes once.
    virtual void beginEditing();
    virtual void endEditing();
    int editingDepth() const { return m_editingDepth; }

protected:
    // Called before a change that replaces characters or attributes of range (in the text as
    // it still is; appends at the end are not announced: they replace nothing). Does nothing here.
    virtual void willEdit(Range range);
    // Called after each change with what changed (EditAction mask), the changed range in the
    // NEW text and the change in length. Does nothing here.
    virtual void edited(unsigned editMask, Range newRange, int changeInLength);

private:
    // Replaces the characters of range with text (already clamped) and the runs over it with
    // segments (absolute starts in the new text, covering [range.location, + text length)).
    void splice(Range range, const QString *text, std::vector<Run> segments, unsigned editMask);
    // After added characters were appended at at: their run and the edit's notice.
    void appended(int at, int added, const Attributes &attributes);
    int m_editingDepth = 0;
};

std::ostream &operator<<(std::ostream &out, const AttributedString &s);
QDebug operator<<(QDebug out, const AttributedString &s);
QDebug operator<<(QDebug out, const Attributes &a);
QDebug operator<<(QDebug out, const AttributeValue &v);
