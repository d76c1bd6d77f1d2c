#include "app/layout/FournisseurFeuilles.h"

#include "platform/layout/TextDrawing.h"

namespace {
constexpr double HauteurBoiteNotes = 10000;
constexpr double MargeBlocNotes = 12;  // room of the rule above the notes
}  // namespace

double FeuillePaginee::hauteurBlocNotes(const AttributedString &notes, const FormatPage &format)
{
    const double largeur = format.taille.width() - format.marges.left - format.marges.right;
    return TextDrawing::boundingRect(notes, QSizeF(largeur, HauteurBoiteNotes)).height() + MargeBlocNotes;
}
