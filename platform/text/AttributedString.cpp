#include "platform/text/AttributedString.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <ostream>

namespace {

Range clampRange(Range r, int length)
{
    const qint64 loc = std::clamp<qint64>(r.location, 0, length);
    const qint64 end = std::clamp<qint64>(qint64(r.location) + qint64(std::max(r.length, 0)), loc, length);
    return Range(int(loc), int(end - loc));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AttributedString

AttributedString::AttributedString() : d(new Data) {}

AttributedString::AttributedString(const QString &text) : AttributedString(text, Attributes()) {}

AttributedString::AttributedString(const QString &text, const Attributes &attributes) : d(new Data)
{
    d->text = text;
    if (!text.isEmpty())
        d->runs.push_back(Run{0, attributes});
}

AttributedString::AttributedString(const AttributedString &) = default;

AttributedString AttributedString::withAttachment(const TextAttachmentPtr &attachment, const Attributes &attributes)
{
    return AttributedString(QString(QChar(AttachmentCharacter)), attributes.with(Attr::Attachment, attachment));
}
AttributedString::AttributedString(AttributedString &&o) noexcept : d(o.d) {}
AttributedString &AttributedString::operator=(const AttributedString &) = default;
AttributedString &AttributedString::operator=(AttributedString &&o) noexcept
{
    d = o.d;  // the moved-from value keeps its contents (shared); it stays valid
    return *this;
}
AttributedString::~AttributedString() = default;

const QString &AttributedString::string() const
{
    return d->text;
}

int AttributedString::length() const
{
    return int(d->text.size());
}

int AttributedString::runIndexIn(const Data &data, int index)
{
    auto it = std::upper_bound(data.runs.begin(), data.runs.end(), index,
                               [](int i, const Run &r) { return i < r.start; });
    return int(it - data.runs.begin()) - 1;
}

int AttributedString::runEnd(const Data &data, int runIndex)
{
    return size_t(runIndex + 1) < data.runs.size() ? data.runs[size_t(runIndex) + 1].start : int(data.text.size());
}

int AttributedString::runCount() const
{
    return int(d->runs.size());
}

Range AttributedString::runRange(int runIndex) const
{
    if (runIndex < 0 || size_t(runIndex) >= d->runs.size())
        return Range(length(), 0);
    return Range::fromBounds(d->runs[size_t(runIndex)].start, runEnd(*d, runIndex));
}

const Attributes &AttributedString::runAttributes(int runIndex) const
{
    static const Attributes none;
    if (runIndex < 0 || size_t(runIndex) >= d->runs.size())
        return none;
    return d->runs[size_t(runIndex)].attributes;
}

int AttributedString::runIndexAt(int index) const
{
    if (d->runs.empty())
        return -1;
    return runIndexIn(*d, std::clamp(index, 0, length() - 1));
}

Attributes AttributedString::attributes(int index, Range *effectiveRange) const
{
    const int len = length();
    if (index < 0 || index >= len) {
        if (effectiveRange)
            *effectiveRange = Range(index < 0 ? 0 : len, 0);
        return {};
    }
    const int i = runIndexIn(*d, index);
    if (effectiveRange)
        *effectiveRange = Range::fromBounds(d->runs[size_t(i)].start, runEnd(*d, i));
    return d->runs[size_t(i)].attributes;
}

Attributes AttributedString::attributes(int index, Range *longestEffectiveRange, Range rangeLimit) const
{
    Range run;
    Attributes a = attributes(index, &run);
    if (longestEffectiveRange) {
        // Runs are kept maximal, so the run is the longest effective range.
        const Range limit = clampRange(rangeLimit, length());
        const Range r = run.intersection(limit);
        *longestEffectiveRange = r.isEmpty() ? Range(run.location, 0) : r;
    }
    return a;
}

AttributeValue AttributedString::attribute(const AttributeKey &key, int index, Range *effectiveRange) const
{
    return attributes(index, effectiveRange).value(key);
}

AttributeValue AttributedString::attribute(const AttributeKey &key, int index, Range *longestEffectiveRange,
                                           Range rangeLimit) const
{
    const int len = length();
    if (index < 0 || index >= len) {
        if (longestEffectiveRange)
            *longestEffectiveRange = Range(index < 0 ? 0 : len, 0);
        return {};
    }
    const Data &data = *d;
    const int i = runIndexIn(data, index);
    const AttributeValue value = data.runs[size_t(i)].attributes.value(key);
    if (longestEffectiveRange) {
        const Range limit = clampRange(rangeLimit, len);
        int first = i;
        while (first > 0 && data.runs[size_t(first)].start > limit.location
               && data.runs[size_t(first) - 1].attributes.value(key) == value)
            --first;
        int last = i;
        while (size_t(last) + 1 < data.runs.size() && runEnd(data, last) < limit.end()
               && data.runs[size_t(last) + 1].attributes.value(key) == value)
            ++last;
        const Range r = Range::fromBounds(data.runs[size_t(first)].start, runEnd(data, last)).intersection(limit);
        *longestEffectiveRange = r.isEmpty() ? Range(index, 0) : r;
    }
    return value;
}

void AttributedString::enumerateAttribute(const AttributeKey &key, Range range, EnumerationOptions options,
                                          const AttributeCallback &callback) const
{
    const QSharedDataPointer<Data> snapshot = d;  // edits made by the callback detach from it
    const Data &data = *snapshot;
    const Range r = clampRange(range, int(data.text.size()));
    if (r.isEmpty() || !callback)
        return;
    const int firstRun = runIndexIn(data, r.location);
    const int lastRun = runIndexIn(data, r.end() - 1);
    const bool join = !(options & LongestEffectiveRangeNotRequired);
    auto clip = [&](int i) { return Range::fromBounds(data.runs[size_t(i)].start, runEnd(data, i)).intersection(r); };
    auto value = [&](int i) { return data.runs[size_t(i)].attributes.value(key); };

    if (!(options & Reverse)) {
        int i = firstRun;
        while (i <= lastRun) {
            const AttributeValue v = value(i);
            Range seg = clip(i);
            int j = i + 1;
            while (join && j <= lastRun && value(j) == v) {
                seg = seg.united(clip(j));
                ++j;
            }
            bool stop = false;
            callback(v, seg, stop);
            if (stop)
                return;
            i = j;
        }
    } else {
        int i = lastRun;
        while (i >= firstRun) {
            const AttributeValue v = value(i);
            Range seg = clip(i);
            int j = i - 1;
            while (join && j >= firstRun && value(j) == v) {
                seg = seg.united(clip(j));
                --j;
            }
            bool stop = false;
            callback(v, seg, stop);
            if (stop)
                return;
            i = j;
        }
    }
}

void AttributedString::enumerateAttributes(Range range, EnumerationOptions options,
                                           const AttributesCallback &callback) const
{
    const QSharedDataPointer<Data> snapshot = d;
    const Data &data = *snapshot;
    const Range r = clampRange(range, int(data.text.size()));
    if (r.isEmpty() || !callback)
        return;
    const int firstRun = runIndexIn(data, r.location);
    const int lastRun = runIndexIn(data, r.end() - 1);
    // Runs are maximal already: each run is one range.
    const bool reverse = options & Reverse;
    for (int k = 0; k <= lastRun - firstRun; ++k) {
        const int i = reverse ? lastRun - k : firstRun + k;
        const Range seg = Range::fromBounds(data.runs[size_t(i)].start, runEnd(data, i)).intersection(r);
        bool stop = false;
        callback(data.runs[size_t(i)].attributes, seg, stop);
        if (stop)
            return;
    }
}

AttributedString AttributedString::attributedSubstring(Range range) const
{
    const Range r = clampRange(range, length());
    AttributedString out;
    if (r.isEmpty())
        return out;
    if (r.location == 0 && r.length == length())
        return *this;
    Data &o = *out.d;
    o.text = d->text.mid(r.location, r.length);
    const int firstRun = runIndexIn(*d, r.location);
    const int lastRun = runIndexIn(*d, r.end() - 1);
    o.runs.reserve(size_t(lastRun - firstRun + 1));
    for (int i = firstRun; i <= lastRun; ++i)
        o.runs.push_back(Run{std::max(d->runs[size_t(i)].start, r.location) - r.location, d->runs[size_t(i)].attributes});
    return out;
}

bool AttributedString::isParagraphSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085;
}

void AttributedString::paragraphBounds(const QString &text, Range range, int *startOut, int *endOut,
                                       int *contentsEndOut)
{
    const int len = int(text.size());
    const Range r = clampRange(range, len);
    const QChar *s = text.constData();

    int start = r.location;
    // A position between \r and \n lies inside the \r\n terminator of the paragraph before.
    if (start > 0 && start < len && s[start] == u'\n' && s[start - 1] == u'\r')
        --start;
    while (start > 0 && !isParagraphSeparator(s[start - 1]))
        --start;

    const int last = r.length > 0 ? r.end() - 1 : r.location;
    int end = len;
    int contentsEnd = len;
    if (last < len) {
        if (s[last] == u'\n' && last > 0 && s[last - 1] == u'\r') {
            // the \n of a \r\n terminator
            end = last + 1;
            contentsEnd = last - 1;
        } else {
            int i = last;
            while (i < len && !isParagraphSeparator(s[i]))
                ++i;
            if (i < len) {
                contentsEnd = i;
                end = (s[i] == u'\r' && i + 1 < len && s[i + 1] == u'\n') ? i + 2 : i + 1;
            }
        }
    }
    if (startOut)
        *startOut = start;
    if (endOut)
        *endOut = end;
    if (contentsEndOut)
        *contentsEndOut = contentsEnd;
}

void AttributedString::enumerateParagraphs(Range range,
                                           const std::function<void(Range, Range, bool &)> &callback) const
{
    const QString text = string();  // a snapshot: the callback may edit this string
    const int len = int(text.size());
    if (len == 0 || !callback)
        return;
    const Range r = clampRange(range, len);
    int at = r.location;
    const int stopAt = r.isEmpty() ? r.location + 1 : r.end();
    do {
        int start = 0, end = 0, contentsEnd = 0;
        paragraphBounds(text, Range(at, 0), &start, &end, &contentsEnd);
        if (end <= start && start >= len) {
            // the empty paragraph after a final separator: reported only when asked for by position
            if (!r.isEmpty())
                break;
        }
        bool stop = false;
        callback(Range::fromBounds(start, end), Range::fromBounds(start, contentsEnd), stop);
        if (stop || end <= at)
            break;
        at = end;
    } while (at < stopAt && at < len);
}

Range AttributedString::paragraphRange(const QString &text, Range range)
{
    int start = 0, end = 0;
    paragraphBounds(text, range, &start, &end, nullptr);
    return Range::fromBounds(start, end);
}

bool AttributedString::operator==(const AttributedString &o) const
{
    if (d == o.d)
        return true;
    if (d->text != o.d->text || d->runs.size() != o.d->runs.size())
        return false;
    for (size_t i = 0; i < d->runs.size(); ++i) {
        if (d->runs[i].start != o.d->runs[i].start || d->runs[i].attributes != o.d->runs[i].attributes)
            return false;
    }
    return true;
}

QString AttributedString::debugString() const
{
    QStringList lines;
    for (int i = 0; i < runCount(); ++i) {
        const Range r = runRange(i);
        QString t = d->text.mid(r.location, r.length);
        t.replace(u'\n', QStringLiteral("\\n"));
        lines << QStringLiteral("[%1, %2) \"%3\" %4").arg(r.location).arg(r.end()).arg(t, runAttributes(i).debugString());
    }
    return lines.join(u'\n');
}

std::ostream &operator<<(std::ostream &out, const AttributedString &s)
{
    return out << s.debugString().toStdString();
}

QDebug operator<<(QDebug out, const AttributedString &s)
{
    QDebugStateSaver saver(out);
    out.noquote() << s.debugString();
    return out;
}

QDebug operator<<(QDebug out, const Attributes &a)
{
    QDebugStateSaver saver(out);
    out.noquote() << a.debugString();
    return out;
}

QDebug operator<<(QDebug out, const AttributeValue &v)
{
    QDebugStateSaver saver(out);
    out.noquote() << v.debugString();
    return out;
}

// ---------------------------------------------------------------------------------------------
// MutableAttributedString

MutableAttributedString::~MutableAttributedString() = default;

MutableAttributedString &MutableAttributedString::operator=(const AttributedString &other)
{
    AttributedString::operator=(other);
    return *this;
}

void MutableAttributedString::beginEditing()
{
    ++m_editingDepth;
}

void MutableAttributedString::endEditing()
{
    if (m_editingDepth > 0)
        --m_editingDepth;
}

void MutableAttributedString::edited(unsigned, Range, int) {}

void MutableAttributedString::splice(Range range, const QString *text, std::vector<Run> segments, unsigned editMask)
{
    Data &data = *d;  // detaches
    const int oldLen = int(data.text.size());
    const int loc = range.location;
    const int oldEnd = range.end();
    const int newLen = text ? int(text->size()) : range.length;
    const int delta = newLen - range.length;
    auto &runs = data.runs;

    // Runs before loc stay (the one that straddles loc is cut by the first segment).
    const int keepLeft = int(std::lower_bound(runs.begin(), runs.end(), loc,
                                              [](const Run &r, int i) { return r.start < i; })
                             - runs.begin());
    int eraseEnd = int(runs.size());
    if (oldEnd < oldLen) {
        const int b = runIndexIn(data, oldEnd);
        segments.push_back(Run{oldEnd + delta, runs[size_t(b)].attributes});
        eraseEnd = b + 1;
    }
    // A segment with the attributes of what comes right before it would only be merged away
    // below: leave it out, so that typing inside a run inserts and erases no run.
    size_t gardes = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const Attributes *avant = gardes > 0 ? &segments[gardes - 1].attributes
                                  : keepLeft > 0 ? &runs[size_t(keepLeft - 1)].attributes
                                                 : nullptr;
        if (avant && segments[k].attributes == *avant)
            continue;
        if (gardes != k)
            segments[gardes] = std::move(segments[k]);
        ++gardes;
    }
    segments.resize(gardes);
    const int inserted = int(segments.size());
    // Replace runs [keepLeft, eraseEnd) by the segments.
    const int common = std::min(eraseEnd - keepLeft, inserted);
    for (int k = 0; k < common; ++k)
        runs[size_t(keepLeft + k)] = std::move(segments[size_t(k)]);
    if (inserted > common)
        runs.insert(runs.begin() + keepLeft + common, std::make_move_iterator(segments.begin() + common),
                    std::make_move_iterator(segments.end()));
    else if (eraseEnd - keepLeft > common)
        runs.erase(runs.begin() + keepLeft + common, runs.begin() + eraseEnd);
    if (delta != 0) {
        for (size_t k = size_t(keepLeft + inserted); k < runs.size(); ++k)
            runs[k].start += delta;
    }
    if (text) {
        const QString copy = *text;  // text may be this string's own
        data.text.replace(loc, range.length, copy);
    }

    // Keep runs maximal around and inside the new part.
    const int lo = std::max(keepLeft - 1, 0);
    const int hi = std::min(keepLeft + inserted + 1, int(runs.size()));
    if (hi - lo > 1) {
        int w = lo + 1;
        for (int k = lo + 1; k < hi; ++k) {
            if (runs[size_t(k)].start >= (size_t(k) + 1 < runs.size() ? runs[size_t(k) + 1].start : int(data.text.size())))
                continue;  // empty run
            if (runs[size_t(k)].attributes == runs[size_t(w) - 1].attributes)
                continue;
            if (w != k)
                runs[size_t(w)] = std::move(runs[size_t(k)]);
            ++w;
        }
        runs.erase(runs.begin() + w, runs.begin() + hi);
    }
    if (data.text.isEmpty())
        runs.clear();

    edited(editMask, Range(loc, newLen), delta);
}

void MutableAttributedString::replaceCharacters(Range range, const QString &text)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty() && text.isEmpty())
        return;
    std::vector<Run> segments;
    if (!text.isEmpty()) {
        Attributes a;
        if (r.length > 0)
            a = attributes(r.location);
        else if (r.location > 0)
            a = attributes(r.location - 1);
        else if (length() > 0)
            a = attributes(0);
        segments.push_back(Run{r.location, a});
    }
    splice(r, &text, std::move(segments), EditedCharacters);
}

void MutableAttributedString::append(const QString &text, const Attributes &attributes)
{
    if (text.isEmpty())
        return;
    const QString copy = text;  // text may be this string's own
    Data &data = *d;
    const int at = int(data.text.size());
    data.text.append(copy);
    if (data.runs.empty() || data.runs.back().attributes != attributes)
        data.runs.push_back(Run{at, attributes});
    edited(EditedCharacters | EditedAttributes, Range(at, int(copy.size())), int(copy.size()));
}

void MutableAttributedString::replaceCharacters(Range range, const AttributedString &text)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty() && text.isEmpty())
        return;
    const AttributedString source = text;  // text may be *this
    if (r.isEmpty() && r.location == length()) {
        // Appending: the runs go after the last one (the first merging with it when equal).
        Data &data = *d;
        const int at = int(data.text.size());
        data.text.append(source.string());
        data.runs.reserve(data.runs.size() + size_t(source.runCount()));
        for (int i = 0; i < source.runCount(); ++i) {
            const Attributes &a = source.runAttributes(i);
            if (data.runs.empty() || data.runs.back().attributes != a)
                data.runs.push_back(Run{at + source.runRange(i).location, a});
        }
        edited(EditedCharacters | EditedAttributes, Range(at, source.length()), source.length());
        return;
    }
    std::vector<Run> segments;
    segments.reserve(size_t(source.runCount()));
    for (int i = 0; i < source.runCount(); ++i)
        segments.push_back(Run{r.location + source.runRange(i).location, source.runAttributes(i)});
    splice(r, &source.string(), std::move(segments), EditedCharacters | EditedAttributes);
}

void MutableAttributedString::setAttributes(const Attributes &attributes, Range range)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty())
        return;
    splice(r, nullptr, {Run{r.location, attributes}}, EditedAttributes);
}

void MutableAttributedString::addAttribute(const AttributeKey &key, const AttributeValue &value, Range range)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty())
        return;
    std::vector<Run> segments;
    const int first = runIndexIn(*d, r.location);
    const int last = runIndexIn(*d, r.end() - 1);
    segments.reserve(size_t(last - first + 1));
    // Runs that share a dictionary get the same changed one, worked out once.
    const Attributes *before = nullptr;
    Attributes after;
    for (int i = first; i <= last; ++i) {
        const Attributes &a = d->runs[size_t(i)].attributes;
        const int start = std::max(d->runs[size_t(i)].start, r.location);
        if (!before || !before->isSharedWith(a)) {
            after = value.isValid() ? (a.value(key) == value ? a : a.with(key, value)) : a.without(key);
            before = &a;
        }
        segments.push_back(Run{start, after});
    }
    splice(r, nullptr, std::move(segments), EditedAttributes);
}

void MutableAttributedString::addAttributes(const Attributes &attributes, Range range)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty())
        return;
    std::vector<Run> segments;
    const int first = runIndexIn(*d, r.location);
    const int last = runIndexIn(*d, r.end() - 1);
    segments.reserve(size_t(last - first + 1));
    const Attributes *before = nullptr;
    Attributes after;
    for (int i = first; i <= last; ++i) {
        const Attributes &a = d->runs[size_t(i)].attributes;
        if (!before || !before->isSharedWith(a)) {
            after = a.mergedWith(attributes);
            before = &a;
        }
        segments.push_back(Run{std::max(d->runs[size_t(i)].start, r.location), after});
    }
    splice(r, nullptr, std::move(segments), EditedAttributes);
}

void MutableAttributedString::removeAttribute(const AttributeKey &key, Range range)
{
    addAttribute(key, AttributeValue(), range);
}

void MutableAttributedString::fixParagraphStyleAttributes(Range range)
{
    const int len = length();
    const Range r = clampRange(range, len);
    if (len == 0)
        return;
    int start = paragraphRange(Range(r.location, 0)).location;
    const int stopAt = r.isEmpty() ? start + 1 : r.end();
    while (start < len && start < stopAt) {
        const Range p = paragraphRange(Range(start, 0));
        if (p.isEmpty())
            break;
        Range longest;
        const AttributeValue v = attribute(Attr::ParagraphStyle, p.location, &longest, p);
        if (longest != p)
            addAttribute(Attr::ParagraphStyle, v, p);
        start = p.end();
    }
}
