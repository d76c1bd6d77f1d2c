#include "platform/text/Attributes.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <array>
#include <ostream>
#include <unordered_map>

// One distinct dictionary, shared by every Attributes equal to it. Never changed once
// made, except for the memory of its last change (guarded by the table's mutex).
struct Attributes::Node {
    Node(Map m, size_t h) : map(std::move(m)), hash(h) {}
    const Map map;
    const size_t hash;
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

namespace {

// Every distinct dictionary alive, by hash. Entries whose dictionary died are dropped when
// met and in a sweep each time the table doubles.
struct Table {
    QMutex mutex;
    std::unordered_multimap<size_t, std::weak_ptr<const void>> nodes;
    size_t sweepAt = 1024;
};

Table &table()
{
    static Table *t = new Table;  // never destroyed: dictionaries may outlive static destruction
    return *t;
}

size_t hashOf(const Attributes::Map &map)
{
    size_t h = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        h = qHashMulti(h, it.key(), it.value());
    return h;
}

const Attributes::Map &emptyMap()
{
    static const Attributes::Map none;
    return none;
}

}  // namespace

std::shared_ptr<const Attributes::Node> Attributes::intern(Map map)
{
    // Invalid values mean "absent".
    for (auto it = map.begin(); it != map.end();) {
        if (!it.value().isValid())
            it = map.erase(it);
        else
            ++it;
    }
    if (map.isEmpty())
        return nullptr;
    const size_t h = hashOf(map);
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    auto [it, end] = t.nodes.equal_range(h);
    while (it != end) {
        auto node = std::static_pointer_cast<const Node>(it->second.lock());
        if (!node) {
            it = t.nodes.erase(it);
            continue;
        }
        if (node->map == map)
            return node;
        ++it;
    }
    auto node = std::make_shared<const Node>(std::move(map), h);
    t.nodes.emplace(h, std::weak_ptr<const void>(node));
    if (t.nodes.size() >= t.sweepAt) {
        for (auto i = t.nodes.begin(); i != t.nodes.end();)
            i = i->second.expired() ? t.nodes.erase(i) : std::next(i);
        t.sweepAt = std::max<size_t>(1024, 2 * t.nodes.size());
    }
    return node;
}

qsizetype Attributes::internedCount()
{
    Table &t = table();
    QMutexLocker lock(&t.mutex);
    qsizetype n = 0;
    for (const auto &e : t.nodes)
        n += e.second.expired() ? 0 : 1;
    return n;
}

Attributes::Attributes(std::initializer_list<std::pair<AttributeKey, AttributeValue>> list)
{
    Map map;
    for (const auto &[key, value] : list)
        map.insert(key, value);
    m_node = intern(std::move(map));
}

Attributes::Attributes(Map map) : m_node(intern(std::move(map))) {}

const Attributes::Map &Attributes::map() const
{
    return m_node ? m_node->map : emptyMap();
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
    if (m_node) {
        QMutexLocker lock(&table().mutex);
        if (m_node->lastKey == key && m_node->lastValue == value) {
            if (auto known = m_node->lastResult.lock())
                return Attributes(std::move(known));
        }
    }
    Map m = map();
    m.insert(key, value);
    Attributes r(intern(std::move(m)));
    if (m_node) {
        QMutexLocker lock(&table().mutex);
        m_node->lastKey = key;
        m_node->lastValue = value;
        m_node->lastResult = r.m_node;
    }
    return r;
}

Attributes Attributes::without(const AttributeKey &key) const
{
    if (!contains(key))
        return *this;
    Map m = map();
    m.remove(key);
    return Attributes(intern(std::move(m)));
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
    Map m = map();
    for (auto it = other.begin(); it != other.end(); ++it)
        m.insert(it.key(), it.value());
    Attributes r(intern(std::move(m)));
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
    return m_node->map == o.m_node->map;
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
