/*
 * Normalises a tracked change's date on construction and compares changes with a tolerance on
 * time, which the hash has to respect.
 */
#include "Word/modele/Revision.h"

#include <QHash>
#include <cstdlib>

Revision::Revision(QString auteur, QDateTime date, std::optional<QString> deplacement)
    : m_auteur(std::move(auteur)), m_date(date.isValid() ? std::move(date) : passeLointain()),
      m_deplacement(std::move(deplacement))
{
}

const QDateTime &Revision::passeLointain()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

bool Revision::isEqual(const AttributeObject &other) const
{
    const auto *o = dynamic_cast<const Revision *>(&other);
    if (!o || o->m_auteur != m_auteur || o->m_deplacement != m_deplacement)
        return false;
    // Strict bound: 999 ms apart is equal, 1000 ms is not, in either direction.
    const qint64 ecart = m_date.toMSecsSinceEpoch() - o->m_date.toMSecsSinceEpoch();
    return std::llabs(ecart) < 1000;
}

size_t Revision::hash() const
{
    // Equal revisions may differ in date by some milliseconds, so hashing the date would give
    // equal objects different hashes.
    return qHash(m_auteur);
}

QString Revision::description() const
{
    return QStringLiteral("Revision(%1, %2%3)")
        .arg(m_auteur, m_date.toString(Qt::ISODateWithMs),
             m_deplacement ? QStringLiteral(", déplacement ") + *m_deplacement : QString());
}
