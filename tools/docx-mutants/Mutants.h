#pragma once
// Hostile .docx packages for the end-to-end pass (docx-mutants): mutants of real-looking
// packages, and a fixed set of packages that are hostile by construction.
//
//   QRandomGenerator g(graine);
//   const Mutants::Mutant m = Mutants::muter(paquet, g);   // m.octets, m.description
//
// The same package and the same generator state always give the same mutant.
#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace Mutants {

// The kinds of mutation, each applied to one part (or the relationships) of the package.
enum class Genre {
    OctetsBascules,       // a few bytes of an XML part flipped
    PartieTronquee,       // an XML part cut short
    ElementsDupliques,    // one element repeated many times in place
    AttributEnorme,       // an attribute given a huge or absurd value
    ImbricationProfonde,  // an element wrapped in thousands of levels of tables, fields, links…
    StylesCycliques,      // styles based on each other in a loop
    NumerotationCyclique, // lists whose definitions refer to each other in a loop
    RelationsCassees,     // relationships leaving the package, missing, repeated or pointing back
    PaquetTronque,        // the whole package cut short
};
constexpr int NombreGenres = 9;

struct Mutant {
    QByteArray octets;
    QString description; // French, e.g. "octets basculés dans word/document.xml (3)"
};

// One mutant of the package `paquet` (a .docx archive): of the given kind, or of a kind
// drawn from `g`. A package that is no archive is mutated as bytes.
Mutant muter(const QByteArray &paquet, QRandomGenerator &g);
Mutant muter(const QByteArray &paquet, Genre genre, QRandomGenerator &g);

// Packages hostile by construction, each with its name: a 150 000-character word, a page of
// height 0, a picture that claims a billion pixels, 100 000 empty paragraphs, tables nested
// 2000 deep, 5000 footnotes, and the like; and the large constructs of real documents (a table
// of 20 000 rows, 30 MiB of paragraphs, a header of five lines), each with its own bounds
// where the common ones would not tell what it must take (0: the common ones).
struct Hostile {
    QString nom;
    QByteArray octets;
    qint64 ouvertureMaxMs = 0;
    qint64 memoireMaxKo = 0;
    qint64 limiteMs = 0;  // the time its child is given at least (0: the run's limit)
    bool grand = false;  // too long for a short pass (left out by --sans-grands)
};
QList<Hostile> hostiles();

// Documents of a chosen size, for the packages above and for the benchmarks that measure how the
// work grows with it.
// `n` sections, each with its own header and footer part.
QByteArray sectionsAvecEnTetes(int n);
// `n` paragraph styles each based on the next (the last on none; with `boucle`, on the first),
// 100 paragraphs in the deepest, or spread over the loop.
QByteArray stylesEnChaine(int n, bool boucle);
// One paragraph of `n` runs, bold and plain in turn.
QByteArray passagesAlternes(int n);

} // namespace Mutants
