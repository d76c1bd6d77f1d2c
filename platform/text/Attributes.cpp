#include "platform/text/Attributes.h"
#include "platform/text/AttributesTable.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <array>
#include <mutex>
#include <ostream>

namespace {

// Every distinct dictionary alive, by hash: open addressing over one array, so that a
// lookup reads the hashes side by side and follows a dictionary only when its hash is the
// one sought. A slot whose dictionary died is given to the next new one of the same hash,
// and dropped when the array is made again (when half of it is taken).
struct Table {
    struct Slot {
        size_t hash = 0;
        std::weak_ptr<const void> node;
        bool filled = false;
    };
    QMutex mutex;
    std::vector<Slot> cells = std::vector<Slot>(1024);  // a power of two
    size_t filled = 0;
    qint64 comparisons = 0;  // see Attributes::internComparisons

    size_t first(size_t hash) const { return (hash * 0x9e3779b97f4a7c15ull >> 20) & (cells.size() - 1); }
    // Made again with the living dictionaries only, at a quarter of its size or less.
    void rebuild()
    {
        std::vector<Slot> old = std::move(cells);
        size_t alive = 0;
        for (const Slot &slot : old)
            alive += slot.filled && !slot.node.expired() ? 1 : 0;
        size_t size = 1024;
        while (size < 4 * alive)
            size *= 2;
        cells = std::vector<Slot>(size);
        filled = 0;
        for (Slot &slot : old) {
            if (!slot.filled || slot.node.expired())
                continue;
            size_t i = first(slot.hash);
            while (cells[i].filled)
                i = (i + 1) & (size - 1);
            cells[i] = std::move(slot);
            ++filled;
        }
    }
};

Table &table()
{
    static Table *t = new Table;  // never destroyed: dictionaries may outlive static destruction
    return *t;
}

// Keys are mostly the same few constants: the same characters are often the same storage.
inline bool sameKey(const AttributeKey &a, const AttributeKey &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

inline bool keyLess(const Attributes::Entry &e, const AttributeKey &key)
{
    return e.key < key;
}

size_t hashOf(const Attributes::Entry &e)
{
    return qHashMulti(0, e.key, e.value);
}

size_t hashOf(const std::vector<size_t> &entryHashes)
{
    size_t h = entryHashes.size();
    for (size_t e : entryHashes)
        h ^= e + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

bool sameEntries(const std::vector<Attributes::Entry> &a, const std::vector<Attributes::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameKey(a[i].key, b[i].key) || a[i].value != b[i].value)
            return false;
    return true;
}

const Attributes::Map &emptyMap()
{
    static const Attributes::Map none;
    return none;
}

}  // namespace

// One distinct dictionary, shared by every Attributes equal to it. Never changed once
// made, except for the memory of its last changes (guarded by the table's mutex) and the
// map made on demand.
struct Attributes::Node {
    Node(Entries e, Hashes eh, size_t h) : entries(std::move(e)), entryHashes(std::move(eh)), hash(h) {}
    const Entries entries;  // sorted by key, keys distinct, values valid
    // The hash of each pair: a changed copy takes those of the pairs it keeps (hashing a
    // paragraph style or a font costs far more than reading a number).
    const Hashes entryHashes;
    const size_t hash;
    // The same pairs as a map, for map().
    mutable std::once_flag mapMade;
    mutable Map map;
    // The last with() asked of this dictionary and what it gave: setting one key over a
    // range asks the same change of every run that shares a dictionary.
    mutable AttributeKey lastKey;
    mutable AttributeValue lastValue;
    mutable std::weak_ptr<const Node> lastResult;
    // The last few mergedWith() asked of this dictionary, most recent first: a run
    // dictionary meets the same few paragraph dictionaries again and again.
    struct Merge {
        const Node *other = nullptr;  // compared first; other.lock() tells it is still that one
        std::weak_ptr<const Node> otherNode;
        std::weak_ptr<const Node> result;
    };
    static constexpr size_t MergesKept = 4;
    mutable std::array<Merge, MergesKept> merges;
};

std::shared_ptr<const Attributes::Node> Attributes::intern(Entries entries, Hashes hashes)
{
    if (entries.empty())
        return nullptr;
    if (hashes.size() != entries.size()) {
        hashes.clear();
        hashes.reserve(entries.size());
        for (const Entry &e : entries)
            hashes.push_back(hashOf(e));
    }
    const size_t h = hashOf(hashes);
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    const size_t mask = t.cells.size() - 1;
    size_t i = t.first(h);
    Table::Slot *reusable = nullptr;  // a slot of this hash on the way whose dictionary died
    for (; t.cells[i].filled; i = (i + 1) & mask) {
        Table::Slot &slot = t.cells[i];
        if (slot.hash != h)
            continue;
        auto node = std::static_pointer_cast<const Node>(slot.node.lock());
        if (!node) {
            if (!reusable)
                reusable = &slot;
            continue;
        }
        ++t.comparisons;
        if (sameEntries(node->entries, entries))
            return node;
    }
    // Not make_shared: the table (and other dictionaries' memory of their changes) keep weak
    // references, and a dictionary made with make_shared would keep its whole storage until
    // the last of them went, long after the text that used it was closed.
    std::shared_ptr<const Node> node(new Node(std::move(entries), std::move(hashes), h));
    if (!reusable) {
        reusable = &t.cells[i];
        reusable->filled = true;
        ++t.filled;
    }
    reusable->hash = h;
    reusable->node = node;
    if (2 * t.filled > t.cells.size())
        t.rebuild();
    return node;
}

std::shared_ptr<const Attributes::Node> Attributes::internUnsorted(Entries entries)
{
    // Sorted by key, equal keys in the order given: the last of each run of equal keys wins.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.key < b.key; });
    Entries kept;
    kept.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key)
            continue;
        // Invalid values mean "absent".
        if (entries[i].value.isValid())
            kept.push_back(std::move(entries[i]));
    }
    return intern(std::move(kept));
}

qint64 Attributes::internComparisons()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    return t.comparisons;
}

qsizetype Attributes::internedCount()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    qsizetype n = 0;
    for (const Table::Slot &slot : t.cells)
        n += slot.filled && !slot.node.expired() ? 1 : 0;
    return n;
}

Attributes::Attributes(std::initializer_list<std::pair<AttributeKey, AttributeValue>> list)
{
    Entries entries;
    entries.reserve(list.size());
    for (const auto &[key, value] : list)
        entries.push_back(Entry{key, value});
    m_node = internUnsorted(std::move(entries));
}

Attributes::Attributes(const Map &map)
{
    Entries entries;
    entries.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value().isValid())
            entries.push_back(Entry{it.key(), it.value()});
    m_node = intern(std::move(entries));
}

Attributes::Attributes(std::vector<Entry> entries) : m_node(internUnsorted(std::move(entries))) {}

int Attributes::size() const
{
    return m_node ? int(m_node->entries.size()) : 0;
}

const Attributes::Entry *Attributes::find(const AttributeKey &key) const
{
    if (!m_node)
        return nullptr;
    const Entries &entries = m_node->entries;
    // Dictionaries are small: a scan by equality beats ordered comparisons.
    for (const Entry &e : entries)
        if (sameKey(e.key, key))
            return &e;
    return nullptr;
}

QList<AttributeKey> Attributes::keys() const
{
    QList<AttributeKey> r;
    if (!m_node)
        return r;
    r.reserve(qsizetype(m_node->entries.size()));
    for (const Entry &e : m_node->entries)
        r.append(e.key);
    return r;
}

const Attributes::Map &Attributes::map() const
{
    if (!m_node)
        return emptyMap();
    const Node &node = *m_node;
    std::call_once(node.mapMade, [&node] {
        for (const Entry &e : node.entries)
            node.map.insert(e.key, e.value);
    });
    return node.map;
}

Attributes::const_iterator Attributes::begin() const
{
    return m_node ? const_iterator(m_node->entries.data()) : const_iterator();
}

Attributes::const_iterator Attributes::end() const
{
    return m_node ? const_iterator(m_node->entries.data() + m_node->entries.size()) : const_iterator();
}

size_t Attributes::hash() const
{
    return m_node ? m_node->hash : 0;
}

void Attributes::insert(const AttributeKey &key, const AttributeValue &value)
{
    *this = with(key, value);
}

void Attributes::remove(const AttributeKey &key)
{
    *this = without(key);
}

void Attributes::merge(const Attributes &other)
{
    *this = mergedWith(other);
}

Attributes Attributes::with(const AttributeKey &key, const AttributeValue &value) const
{
    if (!value.isValid())
        return without(key);
    if (!m_node)
        return Attributes(intern(Entries{Entry{key, value}}));
    {
        QMutexLocker lock(&table().mutex);
        if (m_node->lastKey == key && m_node->lastValue == value) {
            if (auto known = m_node->lastResult.lock())
                return Attributes(std::move(known));
        }
    }
    const Entries &old = m_node->entries;
    const Hashes &oldHashes = m_node->entryHashes;
    const size_t at = size_t(std::lower_bound(old.begin(), old.end(), key, keyLess) - old.begin());
    const size_t after = at < old.size() && sameKey(old[at].key, key) ? at + 1 : at;
    Entries entries;
    Hashes hashes;
    entries.reserve(old.size() + 1);
    hashes.reserve(old.size() + 1);
    entries.insert(entries.end(), old.begin(), old.begin() + qsizetype(at));
    hashes.insert(hashes.end(), oldHashes.begin(), oldHashes.begin() + qsizetype(at));
    entries.push_back(Entry{key, value});
    hashes.push_back(hashOf(entries.back()));
    entries.insert(entries.end(), old.begin() + qsizetype(after), old.end());
    hashes.insert(hashes.end(), oldHashes.begin() + qsizetype(after), oldHashes.end());
    Attributes r(intern(std::move(entries), std::move(hashes)));
    QMutexLocker lock(&table().mutex);
    m_node->lastKey = key;
    m_node->lastValue = value;
    m_node->lastResult = r.m_node;
    return r;
}

Attributes Attributes::without(const AttributeKey &key) const
{
    const Entry *gone = find(key);
    if (!gone)
        return *this;
    Entries entries;
    Hashes hashes;
    entries.reserve(m_node->entries.size() - 1);
    hashes.reserve(m_node->entries.size() - 1);
    for (size_t i = 0; i < m_node->entries.size(); ++i) {
        if (&m_node->entries[i] == gone)
            continue;
        entries.push_back(m_node->entries[i]);
        hashes.push_back(m_node->entryHashes[i]);
    }
    return Attributes(intern(std::move(entries), std::move(hashes)));
}

Attributes Attributes::mergedWith(const Attributes &other) const
{
    if (!m_node || m_node == other.m_node)
        return m_node ? *this : other;
    if (!other.m_node)
        return *this;
    if (other.size() == 1)
        return with(other.begin().key(), other.begin().value());
    {
        QMutexLocker lock(&table().mutex);
        auto &merges = m_node->merges;
        for (size_t i = 0; i < merges.size(); ++i) {
            if (merges[i].other != other.m_node.get() || merges[i].otherNode.lock() != other.m_node)
                continue;
            auto known = merges[i].result.lock();
            if (!known)
                break;
            std::rotate(merges.begin(), merges.begin() + qsizetype(i), merges.begin() + qsizetype(i) + 1);
            return Attributes(std::move(known));
        }
    }
    // Both are sorted: one ordered walk, other's value winning on a shared key.
    const Entries &a = m_node->entries;
    const Entries &b = other.m_node->entries;
    const Hashes &ha = m_node->entryHashes;
    const Hashes &hb = other.m_node->entryHashes;
    Entries entries;
    Hashes hashes;
    entries.reserve(a.size() + b.size());
    hashes.reserve(a.size() + b.size());
    size_t i = 0;
    size_t j = 0;
    const auto takeA = [&] { entries.push_back(a[i]); hashes.push_back(ha[i]); ++i; };
    const auto takeB = [&] { entries.push_back(b[j]); hashes.push_back(hb[j]); ++j; };
    while (i < a.size() && j < b.size()) {
        if (sameKey(a[i].key, b[j].key)) {
            takeB();
            ++i;
        } else if (a[i].key < b[j].key) {
            takeA();
        } else {
            takeB();
        }
    }
    while (i < a.size())
        takeA();
    while (j < b.size())
        takeB();
    Attributes r(intern(std::move(entries), std::move(hashes)));
    QMutexLocker lock(&table().mutex);
    auto &merges = m_node->merges;
    std::move_backward(merges.begin(), merges.end() - 1, merges.end());
    merges.front() = Node::Merge{other.m_node.get(), other.m_node, r.m_node};
    return r;
}

bool Attributes::operator==(const Attributes &o) const
{
    if (m_node == o.m_node)
        return true;
    // Equal dictionaries share one storage; two storages are equal only when a value is
    // unequal to itself in one of them (then they are not) or in a hash collision.
    if (!m_node || !o.m_node || m_node->hash != o.m_node->hash)
        return false;
    return sameEntries(m_node->entries, o.m_node->entries);
}

QString Attributes::debugString() const
{
    QStringList parts;
    for (auto it = begin(); it != end(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().debugString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

size_t qHash(const Attributes &a, size_t seed) noexcept
{
    return a.hash() ^ seed;
}

std::ostream &operator<<(std::ostream &out, const Attributes &a)
{
    return out << a.debugString().toStdString();
}

void AttributesTable::releaseUnused()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    t.rebuild();
}
