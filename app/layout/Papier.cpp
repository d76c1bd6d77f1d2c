/*
 * Converts the preset papers to stored words and to sizes in points, and back by trying each entry
 * of `tous`, so a new preset needs that entry as well as its switch cases.
 */
#include "app/layout/Papier.h"

#include <cmath>

namespace papier {

QString valeur(Papier p)
{
    switch (p) {
    case Papier::a4: return QStringLiteral("a4");
    case Papier::lettre: return QStringLiteral("lettre");
    case Papier::a5: return QStringLiteral("a5");
    }
    return {};
}

std::optional<Papier> depuisValeur(const QString &v)
{
    for (Papier p : tous)
        if (valeur(p) == v)
            return p;
    return std::nullopt;
}

QSizeF taille(Papier p)
{
    switch (p) {
    case Papier::a4: return FormatPage::a4().taille;
    case Papier::lettre: return {612, 792};
    case Papier::a5: return {419.5, 595.3};
    }
    return FormatPage::a4().taille;
}

QSizeF taille(Papier p, bool enPaysage)
{
    const QSizeF t = taille(p);
    return enPaysage ? t.transposed() : t;
}

bool paysage(const QSizeF &t)
{
    return t.height() < t.width();
}

std::optional<Papier> reconnaitre(double largeur, double hauteur)
{
    const double s = std::min(largeur, hauteur), l = std::max(largeur, hauteur);
    for (Papier p : tous) {
        const QSizeF t = taille(p);
        // Either orientation matches, within less than 2 points a side: 791 x 613 is sorted to 613
        // x 791 and gives lettre, while 614 x 792 gives none.
        if (std::abs(t.width() - s) < 2 && std::abs(t.height() - l) < 2)
            return p;
    }
    return std::nullopt;
}

Papier montre(const QSizeF &t)
{
    return reconnaitre(t.width(), t.height()).value_or(Papier::a4);
}

void appliquer(Papier p, FormatPage &format)
{
    // The orientation is read from the old size before it is overwritten: 792 x 612 set to a5
    // becomes 595.3 x 419.5.
    format.taille = taille(p, paysage(format.taille));
}

}  // namespace papier
