#include "Word/modele/FormatPage.h"

#include "Word/modele/ErreurWord.h"

#include <algorithm>
#include <cmath>

const FormatPage &FormatPage::a4()
{
    static const FormatPage page;
    return page;
}

double FormatPage::texteMin(double cote)
{
    return std::min(72.0, cote / 2);
}

namespace {

// A distance read from elsewhere: a negative or non-finite one counts as none.
void positif(double &v)
{
    if (!(std::isfinite(v) && v >= 0))
        v = 0;
}

// Two distances measured inward from opposite edges of a side `cote` long, reduced together
// in proportion when they leave less than `reste` between them. What a file's rounding to
// twips adds (a twentieth of a point each) is let through: a page made consistent here and
// written stays consistent when read again.
bool reduire(double &a, double &b, double cote, double reste)
{
    constexpr double Arrondis = 0.1;
    const double place = cote - reste;
    if (a + b <= place + Arrondis)
        return false;
    const double k = place / (a + b);
    a *= k;
    b *= k;
    return true;
}

} // namespace

FormatPage::Corrections FormatPage::rendreCoherent()
{
    Corrections c;
    const auto coteValide = [](double v) { return std::isfinite(v) && v >= CoteMin; };
    if (!coteValide(taille.width()) || !coteValide(taille.height())) {
        taille = a4().taille;
        c.taille = true;
    }
    for (double *v : {&marges.top, &marges.left, &marges.bottom, &marges.right, &distanceEntete, &distancePied})
        positif(*v);
    const double W = taille.width(), H = taille.height();
    c.marges |= reduire(marges.left, marges.right, W, texteMin(W));
    c.marges |= reduire(marges.top, marges.bottom, H, texteMin(H));
    c.marges |= reduire(distanceEntete, distancePied, H, texteMin(H));
    return c;
}

QStringList FormatPage::Corrections::remarques() const
{
    QStringList r;
    if (taille)
        r << texteWord("taille de page impossible : page au format A4");
    if (marges)
        r << texteWord("marges plus grandes que la page : marges réduites");
    return r;
}
