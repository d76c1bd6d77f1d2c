/*
 * Indexes styles by id, then climbs from parent to parent. The numbering lookup walks that chain
 * and caches its answer in a mutable member, so even const calls write to the index.
 */
#include "Word/modele/IndexStyles.h"

#include <QSet>

IndexStyles::IndexStyles(const QList<StyleDocument> &styles) : m_styles(styles)
{
    m_parId.reserve(m_styles.size());
    // The map's pointers aim into m_styles itself; as_const keeps the loop from detaching the
    // list.
    for (const StyleDocument &s : std::as_const(m_styles))
        if (!m_parId.contains(s.id))
            m_parId.insert(s.id, &s);
}

IndexStyles::Chaine IndexStyles::chaine(const QString &id) const
{
    Chaine c;
    c.fin = id;
    QSet<QString> vus;
    for (const StyleDocument *def = definition(id); def && int(c.styles.size()) < ChaineMax;) {
        ++m_pas;
        vus.insert(def->id);
        c.styles.push_back(def);
        c.fin = def->id;
        // On a loop, fin stays on the last style: A based on B based on A gives A, B and fin B.
        if (!def->parent || vus.contains(*def->parent))
            break;
        def = definition(*def->parent);
        if (!def)
            c.fin = *c.styles.back()->parent;
    }
    return c;
}

std::optional<StyleDocument::Numerotation> IndexStyles::numerotation(const QString &id) const
{
    if (const auto connue = m_numerotations.constFind(id); connue != m_numerotations.constEnd())
        return *connue;
    std::optional<StyleDocument::Numerotation> trouvee;
    for (const StyleDocument *s : chaine(id).styles)
        if (s->numerotation) {
            trouvee = s->numerotation;
            break;
        }
    // An empty answer is stored too, so a style without numbering is not climbed again.
    m_numerotations.insert(id, trouvee);
    return trouvee;
}
