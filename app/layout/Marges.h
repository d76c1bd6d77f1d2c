#pragma once
// The three margin presets of the page-setup sheet and the document inspector, with the
// recognition that tells which preset a page format's margins match.

#include "Word/modele/FormatPage.h"

#include <QString>
#include <array>
#include <optional>

enum class Marges { etroites, normales, larges };

namespace marges {
inline constexpr std::array<Marges, 3> tous{Marges::etroites, Marges::normales, Marges::larges};
// "etroites", "normales", "larges".
QString valeur(Marges m);
std::optional<Marges> depuisValeur(const QString &valeur);
// "Étroites", "Normales", "Larges", through the app's string table.
QString nom(Marges m);
// Each of the four margins, in points.
double marge(Marges m);
// Header and footer distance, in points.
double distance(Marges m);
// The preset of a pair of margins (the callers pass the top and the left margins).
std::optional<Marges> reconnaitre(double marge1, double marge2);
// The preset a format's margins are shown as: only its top and left margins are compared.
std::optional<Marges> reconnaitre(const FormatPage &format);
// Sets the four margins and the header and footer distances of a format.
void appliquer(Marges m, FormatPage &format);
}  // namespace marges
