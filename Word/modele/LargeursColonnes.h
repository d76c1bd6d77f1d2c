#pragma once
// The columns of a table whose width no cell or file gives share what the others leave.

#include <algorithm>
#include <optional>
#include <span>

// The width of the text of a table's cell as wide as `largeur`, with those side margins: what
// the margins leave, and never less than 12 pt.
inline double largeurContenuCase(double largeur, double gauche, double droite)
{
    return std::max(largeur - gauche - droite, 12.0);
}

// Each column without a width (empty) takes an equal share of what the columns with one leave
// of `largeur`, and never less than `minimum`; the others keep theirs.
inline void partagerLargeurs(std::span<std::optional<double>> colonnes, double largeur, double minimum)
{
    double connues = 0;
    int inconnues = 0;
    for (const std::optional<double> &l : colonnes) {
        if (l)
            connues += *l;
        else
            ++inconnues;
    }
    if (inconnues == 0)
        return;
    const double part = std::max(minimum, (largeur - connues) / inconnues);
    for (std::optional<double> &l : colonnes)
        if (!l)
            l = part;
}
