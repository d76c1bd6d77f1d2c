/*
 * Maps each margin preset to its key, its translated name and its page distances in points, and
 * goes back from a key or from measured margins by trying every preset in turn.
 */
#include "app/layout/Marges.h"

#include <QCoreApplication>
#include <cmath>

namespace marges {

QString valeur(Marges m)
{
    switch (m) {
    case Marges::etroites: return QStringLiteral("etroites");
    case Marges::normales: return QStringLiteral("normales");
    case Marges::larges: return QStringLiteral("larges");
    }
    return {};
}

std::optional<Marges> depuisValeur(const QString &v)
{
    for (Marges m : tous)
        if (valeur(m) == v)
            return m;
    return std::nullopt;
}

QString nom(Marges m)
{
    switch (m) {
    case Marges::etroites: return QCoreApplication::translate("Localizable", "Étroites");
    case Marges::normales: return QCoreApplication::translate("Localizable", "Normales");
    case Marges::larges: return QCoreApplication::translate("Localizable", "Larges");
    }
    return {};
}

double marge(Marges m)
{
    switch (m) {
    case Marges::etroites: return 36;
    case Marges::normales: return 70.9;
    case Marges::larges: return 99.2;
    }
    return 70.9;
}

// Half of marge() for the same preset, so the two tables have to change together: 70.9 gives
// 35.45.
double distance(Marges m)
{
    switch (m) {
    case Marges::etroites: return 18;
    case Marges::normales: return 35.45;
    case Marges::larges: return 49.6;
    }
    return 35.45;
}

std::optional<Marges> reconnaitre(double marge1, double marge2)
{
    // The strict 3-point tolerance lets rounded margins match, and since the presets lie over 28
    // points apart, at most one can fit: 72 and 70 give normales, 72 and 36 nothing.
    for (Marges m : tous)
        if (std::abs(marge(m) - marge2) < 3 && std::abs(marge(m) - marge1) < 3)
            return m;
    return std::nullopt;
}

std::optional<Marges> reconnaitre(const FormatPage &format)
{
    return reconnaitre(format.marges.top, format.marges.left);
}

void appliquer(Marges m, FormatPage &format)
{
    const double v = marge(m);
    format.marges = EdgeInsets{v, v, v, v};
    format.distanceEntete = distance(m);
    format.distancePied = distance(m);
}

}  // namespace marges
