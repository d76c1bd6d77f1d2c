/*
 * Keeps one process-wide registry of font descriptions and deduces a family's kind from them.
 * decrire() fills it under lower-cased names and description() copies an entry out; each access to
 * the hash holds the mutex. genre() works on that copy, after the lock is released.
 */
#include "Word/polices/TablePolices.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Polices {

namespace {

struct Registre {
    QMutex verrou;
    QHash<QString, DescriptionPolice> descriptions;  // by lower-cased name
};

Registre &registre()
{
    static Registre r;
    return r;
}

// The byte at position i (0…9) of a panose, -1 when there is none.
int octetPanose(const QString &panose, int i)
{
    // Ten bytes of two digits each; any other length, including an empty panose, yields -1 and
    // ends as inconnu.
    if (panose.size() != 20)
        return -1;
    bool ok = false;
    const int v = QStringView(panose).mid(2 * i, 2).toInt(&ok, 16);
    return ok ? v : -1;
}

}  // namespace

Genre DescriptionPolice::genre() const
{
    if (pas == u"fixed")
        return Genre::chasseFixe;
    if (famille == u"roman")
        return Genre::serif;
    if (famille == u"swiss")
        return Genre::sansSerif;
    if (famille == u"modern")
        return Genre::chasseFixe;
    if (famille == u"script")
        return Genre::script;
    if (famille == u"decorative")
        return Genre::fantaisie;
    switch (octetPanose(panose, 0)) {
    case 2: {
        // Tested before the serifs: a panose starting 020B0609 is fixed pitch, though its second
        // byte (11) alone would say sansSerif.
        if (octetPanose(panose, 3) == 9)
            return Genre::chasseFixe;
        const int empattements = octetPanose(panose, 1);
        if (empattements >= 2 && empattements <= 10)
            return Genre::serif;
        if (empattements >= 11 && empattements <= 15)
            return Genre::sansSerif;
        return Genre::inconnu;
    }
    case 3: return Genre::script;
    case 4: return Genre::fantaisie;
    default: return Genre::inconnu;
    }
}

void decrire(const DescriptionPolice &d)
{
    if (d.nom.isEmpty())
        return;
    Registre &r = registre();
    QMutexLocker verrou(&r.verrou);
    const QString cle = d.nom.toLower();
    // The test and the insertion share one lock, so of two threads describing a family the first
    // one wins.
    if (!r.descriptions.contains(cle))
        r.descriptions.insert(cle, d);
}

void oublierDescriptions()
{
    Registre &r = registre();
    QMutexLocker verrou(&r.verrou);
    r.descriptions.clear();
}

std::optional<DescriptionPolice> description(const QString &famille)
{
    if (famille.isEmpty())
        return std::nullopt;
    Registre &r = registre();
    QMutexLocker verrou(&r.verrou);
    const auto it = r.descriptions.constFind(famille.toLower());
    if (it == r.descriptions.constEnd())
        return std::nullopt;
    // Copied while the lock is still held, so a later oublierDescriptions() cannot affect the
    // caller's value.
    return *it;
}

Genre genre(const QString &famille)
{
    const auto d = description(famille);
    return d ? d->genre() : Genre::inconnu;
}

}  // namespace Polices
