#pragma once
// Page geometry of a whole document: size, margins and header/footer distances, in points.

#include "Word/modele/EdgeInsets.h"

#include <QSizeF>
#include <QStringList>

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

    // The smallest side of a page (half an inch), and the room the text keeps at least
    // between two opposite margins: an inch, or half the page on a page under two inches.
    static constexpr double CoteMin = 36.0;
    static double texteMin(double cote);

    // What rendreCoherent changed.
    struct Corrections {
        bool taille = false; // a side under CoteMin (or not a number): the A4 page's size
        bool marges = false; // margins or header/footer distances reduced
        // The French import remarks that tell of them.
        QStringList remarques() const;
    };
    // Makes the page one that text can be laid out on: a side under CoteMin or not a finite
    // number gives the A4 page's size; a negative or non-finite margin or distance becomes 0
    // (not counted as a correction); two opposite margins that leave the text less than texteMin are reduced in proportion
    // until they leave exactly that, and so are the header and footer distances.
    Corrections rendreCoherent();

    // Equal when all eight numbers are equal (floating-point equality).
    bool operator==(const FormatPage &o) const
    {
        return taille.width() == o.taille.width() && taille.height() == o.taille.height()
            && marges == o.marges && distanceEntete == o.distanceEntete && distancePied == o.distancePied;
    }
    bool operator!=(const FormatPage &o) const { return !(*this == o); }
};
