/*
 * Stores rich text as two parallel structures: characters cut into blocks, and runs of attributes
 * kept as sorted start positions. Both sit in one implicitly shared Data, so copies are cheap and
 * the first edit of a shared string detaches it. Edits that replace or restyle a range go through
 * splice, which rewrites the runs, then the characters, then reports through edited; appends take
 * shorter paths that touch the ends only. Runs are kept maximal, meaning neighbours never have
 * equal attributes, and lookups, enumeration and equality rely on that. The contiguous string is a
 * cache, rebuilt on demand under a lock after the characters change.
 */
#include "platform/text/AttributedString.h"

#include <QDebug>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <ostream>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Fits a caller's range into [0, length], and public methods rely on it to accept any input. The
// end is computed from the unclamped location, so the part that hangs out on the left is cut off
// instead of shifted: Range(-3, 5) over 10 characters becomes Range(0, 2). A negative length
// counts as zero.
Range clampRange(Range r, int length)
{
    // The sum is made in 64 bits because location plus length may exceed an int: Range(8, INT_MAX)
    // over 10 characters must give Range(8, 2), not wrap to a negative end.
    const qint64 loc = std::clamp<qint64>(r.location, 0, length);
    const qint64 end = std::clamp<qint64>(qint64(r.location) + qint64(std::max(r.length, 0)), loc, length);
    return Range(int(loc), int(end - loc));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Characters

namespace {

// Blocks are cut to about BlockSize characters and never grow past MaxBlock: an edit moves
// at most a block's characters, plus one start per block after it.
constexpr int BlockSize = 2048;
// Cutting gives pieces of at most BlockSize, half of this limit, so a block that has just been cut
// can take many insertions before it has to be cut again.
constexpr int MaxBlock = 2 * BlockSize;

// The same queries over one contiguous string.
struct FlatText {
    const QChar *s;
    int n;
    int size() const { return n; }
    QChar at(int i) const { return s[i]; }
    // Looks strictly before pos. The -1 for no match is chosen so that adding one gives the start
    // of the text, as boundsIn does.
    template<class Test> int findBackward(int pos, Test test) const
    {
        for (int i = pos - 1; i >= 0; --i)
            if (test(s[i]))
                return i;
        return -1;
    }
    // Includes pos itself, and returns the size when nothing matches, so callers can tell a
    // missing separator by comparing with the length.
    template<class Test> int findForward(int pos, Test test) const
    {
        for (int i = pos; i < n; ++i)
            if (test(s[i]))
                return i;
        return n;
    }
};

// Works out paragraph limits for a FlatText or for Characters, which offer the same size, at,
// findBackward and findForward. The start comes from the first position of the range and the end
// from its last character. In "ab\r\ncd", position 3 (the \n) gives start 0, contents end 2 and
// end 4. Each output pointer may be null.
template<class Text>
void boundsIn(const Text &text, Range range, int *startOut, int *endOut, int *contentsEndOut)
{
    const int len = text.size();
    const Range r = clampRange(range, len);
    auto separator = [](QChar c) { return AttributedString::isParagraphSeparator(c); };

    int start = r.location;
    // A position between \r and \n lies inside the \r\n terminator of the paragraph before.
    if (start > 0 && start < len && text.at(start) == u'\n' && text.at(start - 1) == u'\r')
        --start;
    // The search is exclusive of start, so a position on a separator belongs to the paragraph that
    // this separator ends, not to the next one.
    start = text.findBackward(start, separator) + 1;

    // The last character covered decides the end, not the position after it: a range that stops
    // right after a separator must not pull in the next paragraph. An empty range uses its own
    // position, which may equal len; end and contentsEnd then both stay at len.
    const int last = r.length > 0 ? r.end() - 1 : r.location;
    int end = len;
    int contentsEnd = len;
    if (last < len) {
        if (text.at(last) == u'\n' && last > 0 && text.at(last - 1) == u'\r') {
            // the \n of a \r\n terminator
            end = last + 1;
            contentsEnd = last - 1;
        } else {
            // The search starts at last itself, so a range whose last character is a separator
            // ends with that separator.
            const int i = text.findForward(last, separator);
            if (i < len) {
                contentsEnd = i;
                // A \r followed by \n counts as one terminator, so both units are taken and the
                // next paragraph starts after the pair.
                end = (text.at(i) == u'\r' && i + 1 < len && text.at(i + 1) == u'\n') ? i + 2 : i + 1;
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

// Decodes UTF-8 made only of well-formed sequences of scalar values into out (room for as
// many units as bytes); returns the end of what it wrote, or null at anything else, which
// QStringDecoder then decodes from the start (so that malformed input comes out exactly as
// QString::fromUtf8 gives it).
char16_t *decodeWellFormed(const uchar *p, const uchar *end, char16_t *out)
{
    while (p < end) {
#if defined(__SSE2__)
        // ASCII, 16 bytes at a time: all 16 are widened (out has room for them, as many
        // units as bytes are left), and those before the first other byte are kept.
        while (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(x, zero));
            // One bit for each byte with its top bit set, lowest bit for the first byte. If bytes
            // 0 to 4 are ASCII and byte 5 is not, the lowest set bit is 5, so p and out advance by
            // 5 and the units written beyond that are overwritten later.
            const int other = _mm_movemask_epi8(x);
            if (other != 0) {
                const int ascii = __builtin_ctz(unsigned(other));
                p += ascii;
                out += ascii;
                break;
            }
            p += 16;
            out += 16;
        }
        // The 16-byte steps can consume the input exactly, and reading *p would then go past the
        // end.
        if (p == end)
            break;
#endif
        const uchar c = *p;
        if (c < 0x80) {
            *out++ = c;
            ++p;
            continue;
        }
        // Checks that byte k exists before reading it, so a sequence cut off by the end of the
        // input fails instead of reading beyond it.
        const auto continuation = [&](int k) { return end - p > k && (p[k] & 0xC0) == 0x80; };
        // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80 in two bytes, which is an
        // overlong form, so the range starts at 0xC2. They fall through to the final null return,
        // as do stray continuation bytes.
        if (c >= 0xC2 && c < 0xE0) {
            if (!continuation(1))
                return nullptr;
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            if (!continuation(1) || !continuation(2))
                return nullptr;
            // Joins 4, 6 and 6 payload bits: E2 82 AC gives 0x2000, 0x80 and 0x2C, which is
            // U+20AC.
            const char16_t u = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            // Values below 0x800 would be overlong in three bytes, and surrogate code points are
            // not scalar values. Both are left to the general decoder.
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return nullptr;
            *out++ = u;
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (!continuation(1) || !continuation(2) || !continuation(3))
                return nullptr;
            // Four bytes become two units, a surrogate pair, which keeps the promise that output
            // never needs more units than there were bytes. Values under 0x10000 are overlong
            // here, and those over 0x10FFFF lie outside Unicode.
            const char32_t u = char32_t(((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
            if (u < 0x10000 || u > 0x10FFFF)
                return nullptr;
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}

}  // namespace

// Binary search for the last block that starts at or before index. With starts 0 and 2048, index
// 2047 gives block 0 and 2048 gives block 1. An index equal to the size gives the last block, and
// a text with no blocks gives -1, so callers must rule that out first.
int AttributedString::Characters::blockAt(int index) const
{
    return int(std::upper_bound(m_starts.begin(), m_starts.end(), index) - m_starts.begin()) - 1;
}

QChar AttributedString::Characters::at(int index) const
{
    const int b = blockAt(index);
    return m_blocks[size_t(b)].at(index - m_starts[size_t(b)]);
}

// Expects pos and n to lie inside the text, since nothing is clamped here. A request for exactly
// one block returns that block's own QString, sharing its buffer; a part of one block is copied
// with mid, and a wider request is gathered block by block.
QString AttributedString::Characters::mid(int pos, int n) const
{
    if (n <= 0)
        return QString();
    int b = blockAt(pos);
    const QString &first = m_blocks[size_t(b)];
    const int offset = pos - m_starts[size_t(b)];
    if (offset + n <= first.size())
        return offset == 0 && n == first.size() ? first : first.mid(offset, n);
    QString out(n, Qt::Uninitialized);
    QChar *o = out.data();
    int done = 0;
    int from = offset;
    while (done < n) {
        const QString &block = m_blocks[size_t(b)];
        const int k = std::min(int(block.size()) - from, n - done);
        std::copy_n(block.constData() + from, k, o + done);
        done += k;
        // Only the first block is entered in the middle; the following ones are read from their
        // beginning.
        from = 0;
        ++b;
    }
    return out;
}

// Writes the blocks one after another without a terminator; out must have room for the whole size.
void AttributedString::Characters::copyTo(QChar *out) const
{
    for (const QString &block : m_blocks)
        out = std::copy_n(block.constData(), block.size(), out);
}

// Equal texts can be cut at different places, depending on how they were edited, so this walks
// both block lists at once and compares the longest stretch that stays inside one block on each
// side. Since the sizes match and no stored block is empty, each step advances and both lists end
// together.
bool AttributedString::Characters::operator==(const Characters &o) const
{
    if (m_size != o.m_size)
        return false;
    size_t a = 0, b = 0;
    int offA = 0, offB = 0;
    while (a < m_blocks.size() && b < o.m_blocks.size()) {
        const QString &x = m_blocks[a];
        const QString &y = o.m_blocks[b];
        const int k = std::min(int(x.size()) - offA, int(y.size()) - offB);
        // Blocks shared by a copy and the string it came from are not read.
        if (x.constData() + offA != y.constData() + offB
            && !std::equal(x.constData() + offA, x.constData() + offA + k, y.constData() + offB))
            return false;
        offA += k;
        offB += k;
        if (offA == x.size()) {
            ++a;
            offA = 0;
        }
        if (offB == y.size()) {
            ++b;
            offB = 0;
        }
    }
    return true;
}

// Same contract as FlatText::findBackward: the search begins at pos - 1 and gives -1 when nothing
// matches. It walks block by block so that the position lookup is paid once, not for each
// character.
template<class Test>
int AttributedString::Characters::findBackward(int pos, Test test) const
{
    if (pos <= 0)
        return -1;
    int b = blockAt(std::min(pos, m_size) - 1);
    int i = std::min(pos, m_size) - 1 - m_starts[size_t(b)];
    for (; b >= 0; --b) {
        const QChar *s = m_blocks[size_t(b)].constData();
        // The inner loop leaves i at -1 when a block holds no match, which tells the next, earlier
        // block to start from its own last character.
        if (i < 0)
            i = int(m_blocks[size_t(b)].size()) - 1;
        for (; i >= 0; --i)
            if (test(s[i]))
                return m_starts[size_t(b)] + i;
    }
    return -1;
}

// Same contract as FlatText::findForward: pos is included and the size means no match. Only the
// first block is entered at an offset; the loop step resets i to 0 for the others.
template<class Test>
int AttributedString::Characters::findForward(int pos, Test test) const
{
    if (pos >= m_size)
        return m_size;
    int b = blockAt(std::max(pos, 0));
    int i = std::max(pos, 0) - m_starts[size_t(b)];
    for (; size_t(b) < m_blocks.size(); ++b, i = 0) {
        const QString &block = m_blocks[size_t(b)];
        const QChar *s = block.constData();
        for (const int n = int(block.size()); i < n; ++i)
            if (test(s[i]))
                return m_starts[size_t(b)] + i;
    }
    return m_size;
}

void AttributedString::Characters::assign(const QString &text)
{
    m_blocks.clear();
    m_starts.clear();
    m_size = 0;
    // setBlocks maintains the blocks and their starts but never m_size, so each caller has to set
    // that itself. A text of at most MaxBlock is stored as the given QString, sharing its buffer.
    setBlocks(0, 0, text);
    m_size = int(text.size());
}

// Puts joined in place of blocks [first, last), cut into pieces if it is longer than MaxBlock, and
// recomputes the starts from first on. An empty joined just removes the blocks, which keeps the
// rule that no stored block is empty.
void AttributedString::Characters::setBlocks(int first, int last, const QString &joined)
{
    std::vector<QString> cut;
    const int n = int(joined.size());
    if (n > 0 && n <= MaxBlock) {
        cut.push_back(joined);
    } else if (n > MaxBlock) {
        // Rounds up, then spreads the characters evenly so that no short piece is left at the end.
        // For n = 5000, count is 3 and the cuts fall at 1666 and 3333, giving pieces of 1666, 1667
        // and 1667.
        const int count = (n + BlockSize - 1) / BlockSize;
        cut.reserve(size_t(count));
        for (int k = 0; k < count; ++k) {
            // The product is made in 64 bits because n times k can exceed an int for a long text.
            const int from = int(qint64(n) * k / count);
            const int to = int(qint64(n) * (k + 1) / count);
            cut.push_back(joined.mid(from, to - from));
        }
    }
    // Slots that exist already are overwritten first; only the difference in number is inserted or
    // erased, so the vector's tail moves only when the block count changes.
    const int common = std::min(last - first, int(cut.size()));
    for (int k = 0; k < common; ++k)
        m_blocks[size_t(first + k)] = std::move(cut[size_t(k)]);
    if (int(cut.size()) > common) {
        m_blocks.insert(m_blocks.begin() + first + common, std::make_move_iterator(cut.begin() + common),
                        std::make_move_iterator(cut.end()));
    } else if (last - first > common) {
        m_blocks.erase(m_blocks.begin() + first + common, m_blocks.begin() + last);
    }
    m_starts.resize(m_blocks.size());
    // The block before first was not touched, so its start and size are still right and give the
    // position to count on from.
    int at = first > 0 ? m_starts[size_t(first) - 1] + int(m_blocks[size_t(first) - 1].size()) : 0;
    for (size_t k = size_t(first); k < m_blocks.size(); ++k) {
        m_starts[k] = at;
        at += int(m_blocks[k].size());
    }
}

// Replaces n characters at pos, which the caller must have clamped. A small change inside one
// block is done in place and later starts move by delta; otherwise the blocks touched are joined
// and cut again through setBlocks. Both ways leave m_size and the starts in agreement.
void AttributedString::Characters::replace(int pos, int n, QStringView text)
{
    const int delta = int(text.size()) - n;
    if (m_blocks.empty()) {
        setBlocks(0, 0, text.toString());
        m_size = int(text.size());
        return;
    }
    // A position at the very end has no character, so the insertion goes to the last block.
    const int b1 = pos < m_size ? blockAt(pos) : int(m_blocks.size()) - 1;
    // Uses the last removed character, not the position after it, so a removal that ends exactly
    // at a block's end leaves the next block alone.
    const int b2 = n > 0 ? blockAt(pos + n - 1) : b1;
    const int offset = pos - m_starts[size_t(b1)];
    QString &block = m_blocks[size_t(b1)];
    // Meaningful only when b1 equals b2, which the condition below tests as well. A block that
    // would become empty is refused there and goes through setBlocks, which removes it.
    const int newSize = int(block.size()) + delta;
    if (b1 == b2 && newSize > 0 && newSize <= MaxBlock
        && (newSize >= BlockSize / 4 || m_blocks.size() == 1)) {
        // Within one block that keeps a fair size: only its characters move.
        block.replace(offset, n, text.constData(), text.size());
        if (delta != 0)
            for (size_t k = size_t(b1) + 1; k < m_starts.size(); ++k)
                m_starts[k] += delta;
        m_size += delta;
        return;
    }
    // Across blocks, or a block that would grow too big or too small: the blocks touched
    // (with a small neighbour) are joined with the new characters and cut again.
    int first = b1, last = b2 + 1;
    const QString &tail = m_blocks[size_t(b2)];
    const int tailFrom = pos + n - m_starts[size_t(b2)];
    QString joined;
    // The extra BlockSize leaves room for a small neighbour that may be joined below.
    joined.reserve(offset + text.size() + tail.size() - tailFrom + BlockSize);
    joined.append(QStringView(block).left(offset));
    joined.append(text);
    joined.append(QStringView(tail).mid(tailFrom));
    // A remainder under 512 characters is joined to a neighbour, the following one first, as long
    // as the sum fits in MaxBlock. Without this, repeated deletions would leave many tiny blocks.
    if (joined.size() < BlockSize / 4) {
        if (size_t(last) < m_blocks.size() && joined.size() + m_blocks[size_t(last)].size() <= MaxBlock) {
            joined.append(m_blocks[size_t(last)]);
            ++last;
        } else if (first > 0 && joined.size() + m_blocks[size_t(first) - 1].size() <= MaxBlock) {
            joined.prepend(m_blocks[size_t(first) - 1]);
            --first;
        }
    }
    setBlocks(first, last, joined);
    m_size += delta;
}

// First half of an append: makes room at the end of the last block, or of a new one, and returns
// where to write. m_size stays as it was until finishAppend, which must come next, before any
// other use of the text. The pointer holds only until the block is changed again.
QChar *AttributedString::Characters::startAppend(qsizetype room)
{
    if (m_blocks.empty() || m_blocks.back().size() >= BlockSize) {
        // A text that already fills a block is a long one being built (a document read
        // paragraph by paragraph): its next block gets its whole room at once instead of
        // growing through a string of reallocations. A short text keeps a small block.
        const bool longue = !m_blocks.empty();
        m_blocks.emplace_back();
        if (longue)
            m_blocks.back().reserve(std::max<qsizetype>(room, BlockSize + BlockSize / 8));
        m_starts.push_back(m_size);
    }
    QString &block = m_blocks.back();
    const qsizetype before = block.size();
    block.resize(before + room);
    return block.data() + before;
}

// Second half of an append: keeps the added units that were really written and drops the rest of
// the room. The length before the append is recovered from m_size, which startAppend left alone.
// Passing 0 undoes the reservation.
int AttributedString::Characters::finishAppend(qsizetype added)
{
    QString &block = m_blocks.back();
    const qsizetype before = m_size - m_starts.back();
    if (block.size() != before + added)
        block.resize(before + added);
    // Happens when startAppend made a new block and nothing was written to it; an empty block must
    // not stay in the list.
    if (block.isEmpty()) {
        m_blocks.pop_back();
        m_starts.pop_back();
        return 0;
    }
    m_size += int(added);
    if (block.size() > MaxBlock) {
        // A long addition: its block is cut to the usual size.
        const int last = int(m_blocks.size()) - 1;
        const QString joined = block;
        setBlocks(last, last + 1, joined);
    }
    return int(added);
}

// The characters must not sit in a buffer that resizing the last block could free, so a caller
// passing this string's own text has to hold a reference to it.
int AttributedString::Characters::append(QStringView text)
{
    if (text.isEmpty())
        return 0;
    std::copy_n(text.data(), text.size(), startAppend(text.size()));
    return finishAppend(text.size());
}

// Decodes straight into the last block and returns the number of UTF-16 units added, which can be
// less than the bytes given and is 0 for a lone byte order mark. The fast decoder is tried first;
// a byte order mark or malformed input goes to QStringDecoder.
int AttributedString::Characters::appendUtf8(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return 0;
    const auto *bytes = reinterpret_cast<const uchar *>(utf8.data());
    const bool bom = utf8.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    if (!bom) {
        // The byte count is enough room, since no UTF-8 sequence gives more units than it has
        // bytes.
        auto *from = reinterpret_cast<char16_t *>(startAppend(utf8.size()));
        char16_t *to = decodeWellFormed(bytes, bytes + utf8.size(), from);
        if (to)
            return finishAppend(to - from);
        // Gives back the room of the failed attempt, partial output included, so that the second
        // decoding starts from the same end of text.
        finishAppend(0);
    }
    // Stateless: an incomplete sequence at the end becomes a replacement character, and a
    // byte order mark at the start is dropped, as QString::fromUtf8 does.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // requiredSpace is an upper limit; finishAppend trims the block to what the decoder wrote.
    QChar *from = startAppend(decoder.requiredSpace(utf8.size()));
    return finishAppend(decoder.appendToBuffer(from, utf8) - from);
}

// Takes over the other text's blocks as shared QStrings, without copying characters. The present
// last block is neither filled up nor cut again, so it may stay short. The other text must be a
// different object, since both lists are in use during the loop.
int AttributedString::Characters::appendBlocks(const Characters &other)
{
    // A short text goes into the last block, as characters appended one by one do.
    if (other.m_blocks.size() <= 1)
        return append(other.onlyBlock());
    m_blocks.reserve(m_blocks.size() + other.m_blocks.size());
    m_starts.reserve(m_starts.size() + other.m_starts.size());
    for (const QString &block : other.m_blocks) {
        m_starts.push_back(m_size);
        m_blocks.push_back(block);
        m_size += int(block.size());
    }
    return other.m_size;
}

// ---------------------------------------------------------------------------------------------
// RunList

size_t AttributedString::RunList::upperBound(int index) const
{
    size_t lo = 0, hi = m_runs.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (start(mid) <= index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Index of the first run that starts at or after index. With starts 0, 5 and 9, index 5 gives 1
// and index 6 gives 2.
size_t AttributedString::RunList::lowerBound(int index) const
{
    size_t lo = 0, hi = m_runs.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (start(mid) < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void AttributedString::RunList::clear()
{
    m_runs.clear();
    m_bases.clear();
}

// Takes an absolute start and stores it relative to its group's base; the first run of each group
// sets that base. Runs must be added in order of position, because the searches depend on sorted
// starts.
void AttributedString::RunList::push_back(Run run)
{
    if (m_runs.size() % Group == 0)
        m_bases.push_back(run.start);
    run.start -= m_bases.back();
    m_runs.push_back(std::move(run));
}

// Moves a run to another slot while keeping its absolute start. The two slots may belong to groups
// with different bases, so the stored number cannot simply be copied. The source slot is left
// without its attributes, to be overwritten or erased.
void AttributedString::RunList::moveRun(size_t from, size_t to)
{
    const int s = start(from);
    if (from != to)
        m_runs[to].attributes = std::move(m_runs[from].attributes);
    setStart(to, s);
}

// Puts runs, whose starts are absolute and already in the new text's positions, in place of
// [first, last), and shifts everything after them by delta. Storing starts relative to a group
// makes the shift cheap when the number of runs stays the same.
void AttributedString::RunList::replace(size_t first, size_t last, std::vector<Run> runs, int delta)
{
    const size_t added = runs.size();
    if (last - first == added) {
        // As many runs as before (typing inside a run, or at its edge): the runs after them
        // move by their group's starts and the later groups' bases.
        for (size_t k = 0; k < added; ++k) {
            setStart(first + k, runs[k].start);
            m_runs[first + k].attributes = std::move(runs[k].attributes);
        }
        if (delta != 0) {
            const size_t i = first + added;
            // Runs in the same group as i are moved one by one, later groups through their base
            // alone. If i is the first run of a group, that whole group is moved run by run and
            // its base stays, which gives the same absolute starts.
            const size_t groupEnd = std::min((i / Group + 1) * Group, m_runs.size());
            for (size_t k = i; k < groupEnd; ++k)
                m_runs[k].start += delta;
            for (size_t g = i / Group + 1; g < m_bases.size(); ++g)
                m_bases[g] += delta;
        }
        return;
    }
    // Runs added or removed: the groups from the first change on are made again.
    const size_t from = first / Group * Group;
    // Back to absolute starts before anything is erased or inserted: afterwards runs sit in other
    // groups, and their old relative numbers would be added to the wrong base.
    for (size_t k = from; k < m_runs.size(); ++k)
        m_runs[k].start = start(k) + (k >= last ? delta : 0);
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last));
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(first), std::make_move_iterator(runs.begin()),
                  std::make_move_iterator(runs.end()));
    m_bases.resize((m_runs.size() + Group - 1) / Group);
    for (size_t g = from / Group; g < m_bases.size(); ++g) {
        const size_t end = std::min((g + 1) * Group, m_runs.size());
        const int base = m_runs[g * Group].start;
        for (size_t k = g * Group; k < end; ++k)
            m_runs[k].start -= base;
        m_bases[g] = base;
    }
}

// ---------------------------------------------------------------------------------------------
// AttributedString

AttributedString::Data::Data(const Data &o)
    : QSharedData(o), text(o.text), runs(o.runs), flatValid(o.flatValid.load(std::memory_order_acquire))
{
    // The cached string is copied only if it was already published. While the flag is false,
    // another thread may be writing it inside string(), so it must not be read here; the copy then
    // builds its own when asked.
    if (flatValid.load(std::memory_order_relaxed))
        flat = o.flat;
}

AttributedString::AttributedString() : d(new Data) {}

AttributedString::AttributedString(const QString &text) : AttributedString(text, Attributes()) {}

// An empty text gets no run at all, so the attributes are dropped. Code that looks up a run
// therefore has to handle the empty string first.
AttributedString::AttributedString(const QString &text, const Attributes &attributes) : d(new Data)
{
    d->text.assign(text);
    d->flat = text;
    if (!text.isEmpty())
        d->runs.push_back(Run{0, attributes});
}

AttributedString::AttributedString(const AttributedString &) = default;

AttributedString AttributedString::withAttachment(const TextAttachmentPtr &attachment, const Attributes &attributes)
{
    return AttributedString(QString(QChar(AttachmentCharacter)), attributes.with(Attr::Attachment, attachment));
}
// Shares the data rather than taking it, so the source never holds a null d, which the methods
// dereference without a test. The price is that the next edit of either one detaches while both
// live.
AttributedString::AttributedString(AttributedString &&o) noexcept : d(o.d) {}
AttributedString &AttributedString::operator=(const AttributedString &) = default;
AttributedString &AttributedString::operator=(AttributedString &&o) noexcept
{
    d = o.d;  // the moved-from value keeps its contents (shared); it stays valid
    return *this;
}
AttributedString::~AttributedString() = default;

namespace {
// Shared by all strings and changed from any thread; it is a plain count that orders nothing else,
// so relaxed operations are enough.
std::atomic<quint64> builds{0};
}

// Counts only the builds that copied several blocks together; a text of one block is handed out
// without copying and does not count.
quint64 AttributedString::wholeTextBuilds()
{
    return builds.load(std::memory_order_relaxed);
}

// Returns the text as one QString, built at most once after each change. The flag is tested first
// without the lock, then again under it, since another thread may have finished in between. The
// reference points into the shared data, so it is only good while that data lives and is not
// edited.
const QString &AttributedString::string() const
{
    const Data &data = *d;
    if (!data.flatValid.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(data.flatLock);
        if (!data.flatValid.load(std::memory_order_relaxed)) {
            const int n = data.text.size();
            if (data.text.blockCount() <= 1)
                data.flat = data.text.onlyBlock();  // shared, not copied
            else if (data.flat.isDetached())
                data.flat.resize(n);  // the same buffer, so references to it see the new text
            else
                data.flat = QString(n, Qt::Uninitialized);
            if (data.text.blockCount() > 1) {
                data.text.copyTo(data.flat.data());
                builds.fetch_add(1, std::memory_order_relaxed);
            }
            // Published last, with release order: a thread that sees true through an acquire load
            // also sees the finished string.
            data.flatValid.store(true, std::memory_order_release);
        }
    }
    return data.flat;
}

int AttributedString::length() const
{
    return d->text.size();
}

// Reads the joined string if it happens to be ready, but never builds it; otherwise the block is
// looked up. Outside the text the result is a null QChar.
QChar AttributedString::characterAt(int index) const
{
    if (index < 0 || index >= d->text.size())
        return QChar();
    if (d->flatValid.load(std::memory_order_acquire))
        return d->flat.at(index);
    return d->text.at(index);
}

QString AttributedString::substring(Range range) const
{
    const Range r = clampRange(range, length());
    if (d->flatValid.load(std::memory_order_acquire))
        return d->flat.mid(r.location, r.length);
    return d->text.mid(r.location, r.length);
}

// Run that holds index. The first run starts at 0, so any index from 0 up in a non-empty text
// gives a valid result; with no runs it gives -1.
int AttributedString::runIndexIn(const Data &data, int index)
{
    return int(data.runs.upperBound(index)) - 1;
}

// Run ends are not stored: a run reaches to the start of the next, and the last one to the end of
// the text. During an edit, runs and characters must therefore both be up to date before this is
// called.
int AttributedString::runEnd(const Data &data, int runIndex)
{
    return size_t(runIndex + 1) < data.runs.size() ? data.runs.start(size_t(runIndex) + 1) : int(data.text.size());
}

int AttributedString::runCount() const
{
    return int(d->runs.size());
}

Range AttributedString::runRange(int runIndex) const
{
    if (runIndex < 0 || size_t(runIndex) >= d->runs.size())
        return Range(length(), 0);
    return Range::fromBounds(d->runs.start(size_t(runIndex)), runEnd(*d, runIndex));
}

// Returns a reference into the run list, so an edit can invalidate it; an index out of range gives
// a reference to a shared empty value instead.
const Attributes &AttributedString::runAttributes(int runIndex) const
{
    static const Attributes none;
    if (runIndex < 0 || size_t(runIndex) >= d->runs.size())
        return none;
    return d->runs.attributes(size_t(runIndex));
}

int AttributedString::runIndexAt(int index) const
{
    if (d->runs.empty())
        return -1;
    // Positions outside are moved to the nearest character. The upper limit is at least 0 here,
    // because runs exist only when the text has characters.
    return runIndexIn(*d, std::clamp(index, 0, length() - 1));
}

// Outside the text the result is empty attributes and an empty range at the nearer end, so a
// caller stepping by the effective range must check for zero length.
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
        *effectiveRange = Range::fromBounds(d->runs.start(size_t(i)), runEnd(*d, i));
    return d->runs.attributes(size_t(i));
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

// Looks at one key only, so the range can span several runs that differ in other attributes. With
// runs [0, 4), [4, 9) and [9, 12), where the first two agree on key, index 6 and limit [2, 12)
// give [2, 9).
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
    const AttributeValue value = data.runs.attributes(size_t(i)).value(key);
    if (longestEffectiveRange) {
        const Range limit = clampRange(rangeLimit, len);
        int first = i;
        // Each loop stops once the limit is reached, so a small limit, such as one paragraph,
        // avoids scanning the whole text.
        while (first > 0 && data.runs.start(size_t(first)) > limit.location
               && data.runs.attributes(size_t(first) - 1).value(key) == value)
            --first;
        int last = i;
        while (size_t(last) + 1 < data.runs.size() && runEnd(data, last) < limit.end()
               && data.runs.attributes(size_t(last) + 1).value(key) == value)
            ++last;
        const Range r = Range::fromBounds(data.runs.start(size_t(first)), runEnd(data, last)).intersection(limit);
        *longestEffectiveRange = r.isEmpty() ? Range(index, 0) : r;
    }
    return value;
}

// Calls back for each stretch of range with one value of key, including stretches where the key is
// absent. Adjacent runs with equal values are joined unless LongestEffectiveRangeNotRequired is
// set. Ranges are clipped to the request and refer to the text as it was at the start, even if the
// callback edits it.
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
    auto clip = [&](int i) { return Range::fromBounds(data.runs.start(size_t(i)), runEnd(data, i)).intersection(r); };
    auto value = [&](int i) { return data.runs.attributes(size_t(i)).value(key); };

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
            // j already points at the first run not reported, so joined runs are neither reported
            // nor examined a second time as a start.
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

// Whole dictionaries are reported here, so no joining is needed. The snapshot keeps the attributes
// passed by reference alive if the callback edits the string.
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
        const Range seg = Range::fromBounds(data.runs.start(size_t(i)), runEnd(data, i)).intersection(r);
        bool stop = false;
        callback(data.runs.attributes(size_t(i)), seg, stop);
        if (stop)
            return;
    }
}

// The whole range returns a copy that shares all data. Otherwise characters are taken out and the
// runs are clipped and moved to start at 0: with runs at 0 and 5, the range [3, 8) gives runs at 0
// and 2. Neighbouring runs already differ, so nothing needs merging.
AttributedString AttributedString::attributedSubstring(Range range) const
{
    const Range r = clampRange(range, length());
    AttributedString out;
    if (r.isEmpty())
        return out;
    if (r.location == 0 && r.length == length())
        return *this;
    Data &o = *out.d;
    o.flat = d->flatValid.load(std::memory_order_acquire) ? d->flat.mid(r.location, r.length)
                                                           : d->text.mid(r.location, r.length);
    // For a short substring the block and the cached string share one buffer.
    o.text.assign(o.flat);
    const int firstRun = runIndexIn(*d, r.location);
    const int lastRun = runIndexIn(*d, r.end() - 1);
    o.runs.reserve(size_t(lastRun - firstRun + 1));
    for (int i = firstRun; i <= lastRun; ++i)
        o.runs.push_back(Run{std::max(d->runs.start(size_t(i)), r.location) - r.location, d->runs.attributes(size_t(i))});
    return out;
}

void AttributedString::paragraphBounds(const QString &text, Range range, int *start, int *end,
                                       int *contentsEnd)
{
    boundsIn(FlatText{text.constData(), int(text.size())}, range, start, end, contentsEnd);
}

void AttributedString::paragraphBounds(Range range, int *start, int *end, int *contentsEnd) const
{
    boundsIn(d->text, range, start, end, contentsEnd);
}

Range AttributedString::paragraphRange(Range range) const
{
    int start = 0, end = 0;
    paragraphBounds(range, &start, &end, nullptr);
    return Range::fromBounds(start, end);
}

// Reports whole paragraphs that touch the range, so the first may begin before it and the last may
// end after it. With \n as the separator, "ab\ncd" and the range [1, 4) give [0, 3) with contents
// [0, 2), then [3, 5). An empty range gives the one paragraph at its position; an empty text gives
// none.
void AttributedString::enumerateParagraphs(Range range,
                                           const std::function<void(Range, Range, bool &)> &callback) const
{
    const QSharedDataPointer<Data> snapshot = d;  // the callback may edit this string
    const Characters &text = snapshot->text;
    const int len = text.size();
    if (len == 0 || !callback)
        return;
    const Range r = clampRange(range, len);
    int at = r.location;
    const int stopAt = r.isEmpty() ? r.location + 1 : r.end();
    do {
        int start = 0, end = 0, contentsEnd = 0;
        boundsIn(text, Range(at, 0), &start, &end, &contentsEnd);
        if (end <= start && start >= len) {
            // the empty paragraph after a final separator: reported only when asked for by position
            if (!r.isEmpty())
                break;
        }
        bool stop = false;
        callback(Range::fromBounds(start, end), Range::fromBounds(start, contentsEnd), stop);
        // The second test ends the loop when a paragraph does not reach beyond at, as at the end
        // of the text, where at could not advance.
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

// Comparing run by run is enough because runs are maximal: equal text with equal attributes can
// only be split in one way. Strings that share data are equal without any reading.
bool AttributedString::operator==(const AttributedString &o) const
{
    if (d == o.d)
        return true;
    if (d->text != o.d->text || d->runs.size() != o.d->runs.size())
        return false;
    for (size_t i = 0; i < d->runs.size(); ++i) {
        if (d->runs.start(i) != o.d->runs.start(i) || d->runs.attributes(i) != o.d->runs.attributes(i))
            return false;
    }
    return true;
}

QString AttributedString::debugString() const
{
    QStringList lines;
    for (int i = 0; i < runCount(); ++i) {
        const Range r = runRange(i);
        // Read from the blocks, so that printing a string does not build its cached copy.
        QString t = d->text.mid(r.location, r.length);
        t.replace(u'\n', QStringLiteral("\\n"));
        // Text and attributes are given to one arg call, which fills %3 and %4 in a single pass; a
        // "%4" inside the text is then not taken for a placeholder.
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
    // Restores the stream's quoting when the function returns, so that noquote does not carry over
    // to what the caller prints next.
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

// Replaces the contents directly: neither willEdit nor edited is called, and the editing depth
// stays as it is.
MutableAttributedString &MutableAttributedString::operator=(const AttributedString &other)
{
    AttributedString::operator=(other);
    return *this;
}

void MutableAttributedString::beginEditing()
{
    ++m_editingDepth;
}

// An end without a matching begin is ignored, so the depth never becomes negative.
void MutableAttributedString::endEditing()
{
    if (m_editingDepth > 0)
        --m_editingDepth;
}

// Does nothing here. splice calls it with the old range before it changes any data, so the text
// can still be read as it was.
void MutableAttributedString::willEdit(Range) {}

// Does nothing here. It is called after a change with the range in the new text and the change in
// length: replacing 2 characters at 4 by 3 gives Range(4, 3) and 1.
void MutableAttributedString::edited(unsigned, Range, int) {}

// Common path for edits of a clamped range; a null text changes attributes only. Segments are the
// new runs for the range, with starts in the new text. With runs A at 0 and B at 10, replacing [4,
// 6) by three characters of attributes C gives A at 0, C at 4, A at 7 and B at 11.
void MutableAttributedString::splice(Range range, const QString *text, std::vector<Run> segments, unsigned editMask)
{
    willEdit(range);
    Data &data = *d;  // detaches
    const int oldLen = data.text.size();
    const int loc = range.location;
    const int oldEnd = range.end();
    const int newLen = text ? int(text->size()) : range.length;
    const int delta = newLen - range.length;
    auto &runs = data.runs;

    // Runs before loc stay (the one that straddles loc is cut by the first segment).
    const int keepLeft = int(runs.lowerBound(loc));
    int eraseEnd = int(runs.size());
    // The run that holds the first character after the range loses its start, so its remaining
    // part is added as a last segment at its shifted position. If the range reaches the end of the
    // text, nothing remains to be kept.
    if (oldEnd < oldLen) {
        const int b = runIndexIn(data, oldEnd);
        segments.push_back(Run{oldEnd + delta, runs.attributes(size_t(b))});
        eraseEnd = b + 1;
    }
    // A segment with the attributes of what comes right before it would only be merged away
    // below: leave it out, so that typing inside a run inserts and erases no run.
    size_t gardes = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        // Compares with the last segment kept, or failing that with the run left of the edit. In
        // the example above, if C equalled A, both the segment at 4 and the rest at 7 would be
        // dropped, and only B would move.
        const Attributes *avant = gardes > 0 ? &segments[gardes - 1].attributes
                                  : keepLeft > 0 ? &runs.attributes(size_t(keepLeft - 1))
                                                 : nullptr;
        if (avant && segments[k].attributes == *avant)
            continue;
        if (gardes != k)
            segments[gardes] = std::move(segments[k]);
        ++gardes;
    }
    segments.resize(gardes);
    const int inserted = int(segments.size());
    // Replace runs [keepLeft, eraseEnd) by the segments; the runs after them move by delta.
    runs.replace(size_t(keepLeft), size_t(eraseEnd), std::move(segments), delta);
    if (text) {
        const QString copy = *text;  // text may be this string's own
        data.text.replace(loc, range.length, copy);
        data.textChanged();
    }

    // Keep runs maximal around and inside the new part.
    const int lo = std::max(keepLeft - 1, 0);
    const int hi = std::min(keepLeft + inserted + 1, int(runs.size()));
    if (hi - lo > 1) {
        // Compacts in place: w is the next slot to fill and w - 1 the last run kept. Slots from w
        // to hi are left over at the end and erased in one go.
        int w = lo + 1;
        for (int k = lo + 1; k < hi; ++k) {
            const int end = size_t(k) + 1 < runs.size() ? runs.start(size_t(k) + 1) : data.text.size();
            if (runs.start(size_t(k)) >= end)
                continue;  // empty run
            if (runs.attributes(size_t(k)) == runs.attributes(size_t(w) - 1))
                continue;
            runs.moveRun(size_t(k), size_t(w));
            ++w;
        }
        if (w < hi)
            runs.erase(size_t(w), size_t(hi));
    }
    // Keeps the rule that an empty text has no runs, as in the constructor.
    if (data.text.size() == 0)
        runs.clear();

    edited(editMask, Range(loc, newLen), delta);
}

// New text takes the attributes of the first character it replaces; for a plain insertion those of
// the character before it, or of the first character when inserting at 0. With a run boundary at
// 5, inserting at 5 therefore extends the run on the left. An empty text just deletes.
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
    // Taken before the append, since it becomes the start of the new run and of the reported
    // range.
    const int at = length();
    appended(at, d->text.append(copy), attributes);
}

void MutableAttributedString::appendUtf8(QByteArrayView utf8, const Attributes &attributes)
{
    if (utf8.isEmpty())
        return;
    const int at = length();
    appended(at, d->text.appendUtf8(utf8), attributes);
}

// Finishes an append whose characters are already stored: drops the cached string, adds a run only
// if the attributes differ from the last one, and reports. A count of 0, as from input holding
// just a byte order mark, changes nothing and reports nothing.
void MutableAttributedString::appended(int at, int added, const Attributes &attributes)
{
    if (added == 0)
        return;
    Data &data = *d;
    data.textChanged();
    if (data.runs.empty() || data.runs.attributes(data.runs.size() - 1) != attributes)
        data.runs.push_back(Run{at, attributes});
    edited(EditedCharacters | EditedAttributes, Range(at, added), added);
}

// Replaces the range and brings along the new text's own attributes, unlike the QString version.
// Insertion at the very end is handled apart, so that blocks are shared and existing runs are not
// rebuilt.
void MutableAttributedString::replaceCharacters(Range range, const AttributedString &text)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty() && text.isEmpty())
        return;
    const AttributedString source = text;  // text may be *this
    if (r.isEmpty() && r.location == length()) {
        // Appending: the runs go after the last one (the first merging with it when equal).
        Data &data = *d;
        // source shares its data with text, so even when text is this string, the access above has
        // detached this one and the two block lists are distinct.
        const int at = data.text.size();
        data.text.appendBlocks(dataOf(source).text);
        data.textChanged();
        data.runs.reserve(data.runs.size() + size_t(source.runCount()));
        for (int i = 0; i < source.runCount(); ++i) {
            const Attributes &a = source.runAttributes(i);
            if (data.runs.empty() || data.runs.attributes(data.runs.size() - 1) != a)
                data.runs.push_back(Run{at + source.runRange(i).location, a});
        }
        edited(EditedCharacters | EditedAttributes, Range(at, source.length()), source.length());
        return;
    }
    std::vector<Run> segments;
    segments.reserve(size_t(source.runCount()));
    for (int i = 0; i < source.runCount(); ++i)
        segments.push_back(Run{r.location + source.runRange(i).location, source.runAttributes(i)});
    // splice takes one contiguous string, so string() joins the source's blocks here if that is
    // not done yet.
    splice(r, &source.string(), std::move(segments), EditedCharacters | EditedAttributes);
}

// Moves the attributes out of text instead of copying them, then leaves text empty. This is
// allowed only if text is another object and the sole owner of its data; otherwise other strings
// would lose their attributes, so the copying version is used and text keeps its contents.
void MutableAttributedString::append(MutableAttributedString &&text)
{
    if (&text == this || text.d.constData()->ref.loadRelaxed() != 1) {
        append(static_cast<const AttributedString &>(text));
        return;
    }
    if (text.isEmpty())
        return;
    Data &data = *d;
    Data &source = *text.d;
    const int at = data.text.size();
    data.text.appendBlocks(source.text);
    data.textChanged();
    data.runs.reserve(data.runs.size() + source.runs.size());
    for (size_t i = 0; i < source.runs.size(); ++i)
        if (data.runs.empty() || data.runs.attributes(data.runs.size() - 1) != source.runs.attributes(i))
            data.runs.push_back(Run{at + source.runs.start(i), source.runs.takeAttributes(i)});
    // Must be read before text.d is replaced, because that releases the data source refers to.
    const int added = source.text.size();
    text.d = QSharedDataPointer<Data>(new Data);
    // The emptied string reports its own loss of characters, so that both objects account for the
    // change.
    text.edited(EditedCharacters | EditedAttributes, Range(0, 0), -added);
    edited(EditedCharacters | EditedAttributes, Range(at, added), added);
}

void MutableAttributedString::setAttributes(const Attributes &attributes, Range range)
{
    const Range r = clampRange(range, length());
    if (r.isEmpty())
        return;
    splice(r, nullptr, {Run{r.location, attributes}}, EditedAttributes);
}

// Changes one key and leaves the other attributes of each run alone: every run touched becomes a
// segment clipped to the range, and splice merges those that end up equal. An invalid value
// removes the key.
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
        const Attributes &a = d->runs.attributes(size_t(i));
        const int start = std::max(d->runs.start(size_t(i)), r.location);
        // before points into the run list, which stays unchanged until splice is called after the
        // loop.
        if (!before || !before->isSharedWith(a)) {
            // If the value is already set, the same dictionary is kept rather than a new equal
            // one, so sharing between runs is preserved.
            after = value.isValid() ? (a.value(key) == value ? a : a.with(key, value)) : a.without(key);
            before = &a;
        }
        segments.push_back(Run{start, after});
    }
    splice(r, nullptr, std::move(segments), EditedAttributes);
}

// Works like addAttribute, but merges a whole dictionary into each run; runs that share a
// dictionary are merged once.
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
        const Attributes &a = d->runs.attributes(size_t(i));
        if (!before || !before->isSharedWith(a)) {
            after = a.mergedWith(attributes);
            before = &a;
        }
        segments.push_back(Run{std::max(d->runs.start(size_t(i)), r.location), after});
    }
    splice(r, nullptr, std::move(segments), EditedAttributes);
}

void MutableAttributedString::removeAttribute(const AttributeKey &key, Range range)
{
    // An invalid value makes addAttribute take its removal branch.
    addAttribute(key, AttributeValue(), range);
}

// Gives each paragraph touched by the range one paragraph style, that of its first character. If a
// paragraph [0, 6) has a style on [0, 3) only, the style is spread to all of it; if the first
// character has none, it is removed from the rest. Only attributes change, so len and the
// paragraph limits hold throughout.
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
        // The lookup is limited to the paragraph, so a result equal to p means the style is
        // already uniform and no edit is made or reported.
        if (longest != p)
            addAttribute(Attr::ParagraphStyle, v, p);
        start = p.end();
    }
}
