/*
 * Builds the value carried by a section break and gives it equality and a hash that agree, so that
 * identical breaks made separately count as one. The factory taking kept properties goes through
 * the constructor, which clamps the columns, then adds those properties and their hash before the
 * object is handed out as const.
 */
#include "Word/modele/FinSection.h"

#include "Word/modele/Conservation.h"

#include <cstdint>

std::shared_ptr<const FinSection> FinSection::creer(int colonnes, double ecart, bool separateur, bool continu,
                                                    std::shared_ptr<const SectionConservee> conservee)
{
    auto f = std::make_shared<FinSection>(colonnes, ecart, separateur, continu);
    f->m_conservee = std::move(conservee);
    if (f->m_conservee)
        f->m_hashConservee = f->m_conservee->hash();
    return f;
}

FinSection::FinSection(int colonnes, double ecart, bool separateur, bool continu)
    : m_colonnes(colonnes < 2 ? 1 : (colonnes > 3 ? 3 : colonnes)), m_ecart(ecart),
      m_separateur(separateur), m_continu(continu)
{
}

bool FinSection::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const FinSection *>(&other);
    return o && o->m_colonnes == m_colonnes && o->m_ecart == m_ecart && o->m_separateur == m_separateur
        && o->m_continu == m_continu && memeValeur(o->m_conservee, m_conservee);
}

size_t FinSection::hash() const
{
    // The gap and m_continu are left out: breaks differing only there share a hash, and isEqual
    // tells them apart. Two columns with a rule give 2 × 31 + 1 = 63.
    const std::uint64_t h = std::uint64_t(std::int64_t(m_colonnes)) * 31u + (m_separateur ? 1u : 0u);
    return m_conservee ? size_t(h) ^ (m_hashConservee * 0x9e3779b97f4a7c15ull) : size_t(h);
}

QString FinSection::description() const
{
    return QStringLiteral("FinSection(%1, %2, %3, %4)")
        .arg(m_colonnes)
        .arg(m_ecart)
        .arg(m_separateur ? QStringLiteral("separateur") : QStringLiteral("sans separateur"),
             m_continu ? QStringLiteral("continu") : QStringLiteral("nouvelle page"));
}
