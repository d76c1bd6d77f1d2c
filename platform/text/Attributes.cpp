#include "platform/text/Attributes.h"

#include <QHash>
#include <QStringList>
#include <ostream>

Attributes::Attributes(std::initializer_list<std::pair<AttributeKey, AttributeValue>> list)
{
    for (const auto &[key, value] : list)
        insert(key, value);
}

Attributes::Attributes(Map map) : m_map(std::move(map))
{
    // Invalid values mean "absent".
    for (auto it = m_map.begin(); it != m_map.end();) {
        if (!it.value().isValid())
            it = m_map.erase(it);
        else
            ++it;
    }
}

void Attributes::insert(const AttributeKey &key, const AttributeValue &value)
{
    if (!value.isValid()) {
        m_map.remove(key);
        return;
    }
    m_map.insert(key, value);
}

void Attributes::merge(const Attributes &other)
{
    if (m_map.isEmpty()) {
        m_map = other.m_map;
        return;
    }
    for (auto it = other.m_map.cbegin(); it != other.m_map.cend(); ++it)
        m_map.insert(it.key(), it.value());
}

Attributes Attributes::with(const AttributeKey &key, const AttributeValue &value) const
{
    Attributes a = *this;
    a.insert(key, value);
    return a;
}

Attributes Attributes::without(const AttributeKey &key) const
{
    if (!m_map.contains(key))
        return *this;
    Attributes a = *this;
    a.remove(key);
    return a;
}

Attributes Attributes::mergedWith(const Attributes &other) const
{
    Attributes a = *this;
    a.merge(other);
    return a;
}

bool Attributes::operator==(const Attributes &o) const
{
    return m_map == o.m_map;
}

bool Attributes::isSharedWith(const Attributes &o) const
{
    return m_map.isSharedWith(o.m_map);
}

QString Attributes::debugString() const
{
    QStringList parts;
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().debugString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

size_t qHash(const Attributes &a, size_t seed) noexcept
{
    size_t h = seed;
    for (auto it = a.begin(); it != a.end(); ++it)
        h = qHashMulti(h, it.key(), it.value());
    return h;
}

std::ostream &operator<<(std::ostream &out, const Attributes &a)
{
    return out << a.debugString().toStdString();
}
