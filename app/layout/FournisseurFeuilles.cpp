/*
 * Measures header, footer and footnote texts in the width between the side margins. The body
 * limits start from the top and bottom margins, are pushed inward by the measured header and
 * footer, then widened again if too little is left. Nothing is kept between calls.
 */
#include "app/layout/FournisseurFeuilles.h"

#include "platform/layout/TextDrawing.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double HauteurBoiteNotes = 10000;
constexpr double MargeBlocNotes = 12;  // room of the rule above the notes
}  // namespace

double FeuillePaginee::hauteurBlocNotes(const AttributedString &notes, const FormatPage &format)
{
    const double largeur = format.taille.width() - format.marges.left - format.marges.right;
    return TextDrawing::boundingRect(notes, QSizeF(largeur, HauteurBoiteNotes)).height() + MargeBlocNotes;
}

double FeuillePaginee::hauteurMarge(const AttributedString &texte, const FormatPage &format)
{
    const double largeur = format.taille.width() - format.marges.left - format.marges.right;
    return TextDrawing::boundingRect(texte, QSizeF(largeur, HauteurBoiteMarge)).height();
}

std::pair<double, double> FeuillePaginee::limitesTexte(const FormatPage &format, const std::optional<AttributedString> &entete,
                                                       const std::optional<AttributedString> &pied, double hauteurMin)
{
    const double H = format.taille.height();
    const auto &m = format.marges;
    // Margins that leave no room still give a text area of the minimum height on the sheet.
    const double hauteur = std::max(H - m.top - m.bottom, hauteurMin);
    // The inner max keeps the clamp's bounds in order when hauteurMin exceeds the sheet; the text
    // then starts at 0 and runs past the bottom.
    const double haut0 = std::clamp(m.top, 0.0, std::max(H - hauteur, 0.0));
    const double bas0 = haut0 + hauteur;
    double haut = haut0, bas = bas0;
    if (entete && entete->length() > 0) {
        const double fin = format.distanceEntete + hauteurMarge(*entete, format);
        if (std::isfinite(fin))
            haut = std::max(haut, fin);
    }
    if (pied && pied->length() > 0) {
        const double debut = H - format.distancePied - hauteurMarge(*pied, format);
        if (std::isfinite(debut))
            bas = std::min(bas, debut);
    }
    // With H 800, margins of 50, hauteurMin 100 and a header ending at 700, haut goes back to 650
    // and bas stays 750. bas moves down only when haut0 stops that retreat.
    if (bas - haut < hauteurMin) {
        haut = std::max(haut0, bas - hauteurMin);
        bas = std::max(bas, haut + hauteurMin);
    }
    return {haut, bas};
}
