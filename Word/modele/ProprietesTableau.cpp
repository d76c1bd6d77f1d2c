/*
 * Value equality, hash and a short debug text for a table's kept properties, so that separately
 * built but identical objects count as equal.
 */
#include "Word/modele/ProprietesTableau.h"

#include <QHash>

bool ProprietesTableau::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const ProprietesTableau *>(&other);
    // Grids match when they are the same object, both null included, or equal in content.
    return o && m_style == o->m_style && m_elements == o->m_elements && m_bordures == o->m_bordures
        && (m_grille == o->m_grille || (m_grille && o->m_grille && *m_grille == *o->m_grille));
}

size_t ProprietesTableau::hash() const
{
    size_t h = qHash(m_style);
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        h = qHashMulti(h, it.key(), it.value());
    return qHashMulti(h, m_bordures, m_grille ? m_grille->xml : QString());
}

QString ProprietesTableau::description() const
{
    return QStringLiteral("ProprietesTableau(%1, %2 éléments)").arg(m_style).arg(m_elements.size());
}
