#pragma once
// What the pagination makes of a document's pages, and what it asks of whoever shows them.
//
// The Paginateur decides how many sheets there are, which text container (column) lies on which
// sheet at which frame, and what each sheet shows besides its columns (number, header, footer,
// notes, column rules). It asks its provider for a sheet when it needs one and for the view of a
// column when it places one, and tells it what goes; it never makes a view itself. Without a
// provider the pagination runs alone (nothing is shown).

#include "Word/modele/FormatPage.h"
#include "platform/text/AttributedString.h"

#include <QList>
#include <QRectF>
#include <optional>
#include <utility>

// The rules between the columns of one block of a sheet: their top, height and x.
struct SeparateurColonnes {
    double y = 0;
    double hauteur = 0;
    QList<double> xs;
    bool operator==(const SeparateurColonnes &) const = default;
};

// One sheet as the pagination made it.
struct FeuillePaginee {
    int numero = 1;  // page number, from 1
    int total = 1;   // page count of the document
    FormatPage format;
    std::optional<AttributedString> entete;  // with their fields as stored (a view shows the numbers)
    std::optional<AttributedString> pied;
    std::optional<AttributedString> notes;   // footnote texts of the calls laid out on it
    QList<SeparateurColonnes> separateurs;   // column rules (section mode)
    // Where its body text goes, top and bottom (see limitesTexte); its notes end at the bottom.
    double hautTexte = 0, basTexte = 0;

    // Height of the footnote block of a notes text on a sheet of that format: the notes laid
    // out in the text width, and the room of the rule above them.
    static double hauteurBlocNotes(const AttributedString &notes, const FormatPage &format);
    // Height of a header or footer: laid out in the text width, in a box of HauteurBoiteMarge.
    static constexpr double HauteurBoiteMarge = 400;
    static double hauteurMarge(const AttributedString &texte, const FormatPage &format);
    // Top and bottom of a sheet's body text (sheet coordinates): between the margins, or below
    // a header and above a footer that reach past them (each laid out from its distance to the
    // sheet's edge), as tall as hauteurMin at least (margins or a header that leave less room
    // give that much, the header's push given up first).
    static std::pair<double, double> limitesTexte(const FormatPage &format, const std::optional<AttributedString> &entete,
                                                  const std::optional<AttributedString> &pied, double hauteurMin);
};

// Where one column (one text container of the layout manager, by index) lies.
struct PlaceColonne {
    int feuille = 0;  // sheet index
    QRectF cadre;     // its frame in the sheet's coordinates (the container's size)
};

class FournisseurFeuilles {
public:
    virtual ~FournisseurFeuilles() = default;
    // Sheet index (the last one) was added: a view for it.
    virtual void fournirFeuille(int index) = 0;
    // The sheets from index depuis on are gone.
    virtual void libererFeuilles(int depuis) = 0;
    // What sheet index shows changed (number, total, header, footer, notes, rules).
    virtual void actualiserFeuille(int index) = 0;
    // Container conteneur now lies at its place (new, moved, resized or on another sheet): the
    // view of that column.
    virtual void fournirColonne(int conteneur) = 0;
    // The containers from depuis on left the layout. With pourReprise, they are kept aside and
    // may come back at any index (their views may wait with them); otherwise they are gone.
    virtual void libererColonnes(int depuis, bool pourReprise) = 0;
};
