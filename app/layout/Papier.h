#pragma once
// The page set-ups the page-setup sheet and the document inspector offer: three paper sizes,
// with the recognition that tells which preset a page size matches (margins: Marges.h).

#include "Word/modele/FormatPage.h"

#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

enum class Papier { a4, lettre, a5 };

namespace papier {
inline constexpr std::array<Papier, 3> tous{Papier::a4, Papier::lettre, Papier::a5};
// "a4", "lettre", "a5".
QString valeur(Papier p);
std::optional<Papier> depuisValeur(const QString &valeur);
// Portrait size in points.
QSizeF taille(Papier p);
// Size in points in an orientation: width and height exchanged in landscape.
QSizeF taille(Papier p, bool paysage);
// A page is in landscape when its height is smaller than its width (a square page is portrait).
bool paysage(const QSizeF &taille);
// The preset of a page size, whatever its orientation; none for a custom size.
std::optional<Papier> reconnaitre(double largeur, double hauteur);
// The preset a page size is shown as: the one it matches, A4 when it matches none.
Papier montre(const QSizeF &taille);
// Sets the paper size of a format, exchanged when the format is in landscape (height < width).
void appliquer(Papier p, FormatPage &format);
}  // namespace papier
