#pragma once
// Page geometry of a whole document: size, margins and header/footer distances, in points.

#include "Word/modele/EdgeInsets.h"

#include <QSizeF>

struct FormatPage {
    // Page size in points (width, height).
    QSizeF taille{595.3, 841.9};
    // Margins (top, left, bottom, right), measured from the page edges.
    EdgeInsets marges{72, 72, 72, 72};
    // From the top edge of the page to the top of the header.
    double distanceEntete = 36;
    // From the bottom edge of the page to the bottom of the footer.
    double distancePied = 36;

    // The default value is the A4 page: 595.3 × 841.9, margins 72, distances 36.
    FormatPage() = default;
    FormatPage(QSizeF taille_, EdgeInsets marges_, double distanceEntete_, double distancePied_)
        : taille(taille_), marges(marges_), distanceEntete(distanceEntete_), distancePied(distancePied_) {}

    // The shared A4 value (made once, on first use).
    static const FormatPage &a4();

    // Equal when all eight numbers are equal (floating-point equality).
    bool operator==(const FormatPage &o) const
    {
        return taille.width() == o.taille.width() && taille.height() == o.taille.height()
            && marges == o.marges && distanceEntete == o.distanceEntete && distancePied == o.distancePied;
    }
    bool operator!=(const FormatPage &o) const { return !(*this == o); }
};
