/*
 * Converts wrapping and shape values to their text forms and back. The brut switches hold the only
 * spellings, and the reverse lookups try each value of the lists in turn, so a new enumerator
 * needs both a case and a list entry to survive the round trip.
 */
#include "Word/modele/ObjetFlottant.h"

QString ObjetFlottant::brut(Habillage h)
{
    switch (h) {
    case Habillage::autour: return QStringLiteral("autour");
    case Habillage::devant: return QStringLiteral("devant");
    case Habillage::derriere: return QStringLiteral("derriere");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is then
    // a null string.
    return QString();
}

QString ObjetFlottant::brut(Forme f)
{
    switch (f) {
    case Forme::rectangle: return QStringLiteral("rectangle");
    case Forme::rectangleArrondi: return QStringLiteral("rectangleArrondi");
    case Forme::ellipse: return QStringLiteral("ellipse");
    case Forme::ligne: return QStringLiteral("ligne");
    case Forme::fleche: return QStringLiteral("fleche");
    }
    return QString();
}

const QList<ObjetFlottant::Habillage> &ObjetFlottant::habillages()
{
    static const QList<Habillage> tous{Habillage::autour, Habillage::devant, Habillage::derriere};
    return tous;
}

const QList<ObjetFlottant::Forme> &ObjetFlottant::formes()
{
    static const QList<Forme> tous{Forme::rectangle, Forme::rectangleArrondi, Forme::ellipse,
                                   Forme::ligne, Forme::fleche};
    return tous;
}

std::optional<ObjetFlottant::Habillage> ObjetFlottant::habillageDeBrut(const QString &valeur)
{
    // The match is exact and case-sensitive: "devant" fails on autour, then matches the second
    // entry, while "Devant" gives none.
    for (Habillage h : habillages())
        if (brut(h) == valeur)
            return h;
    return std::nullopt;
}

std::optional<ObjetFlottant::Forme> ObjetFlottant::formeDeBrut(const QString &valeur)
{
    for (Forme f : formes())
        if (brut(f) == valeur)
            return f;
    return std::nullopt;
}
