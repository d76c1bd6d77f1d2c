#pragma once
// One whole document as a value: body text, page format, headers and footers, notes,
// comments, columns, floating objects, styles and import remarks. Made by the .docx reader,
// the templates and the editor's snapshot; consumed by the .docx writer and the editor.
// Plain data: copy it freely and hand it to another thread.
//
// Sections: each section but the last ends with a U+001D carrying AttributsVL::finSection()
// (a FinSection); the last section takes its columns from colonnes, ecartColonnes and
// separateurColonnes. Control characters in corps: U+000C page break, U+000B column break,
// U+001D section break (followed by the paragraph's line feed); U+2028 is a line break
// inside a paragraph.

#include "Word/modele/Commentaire.h"
#include "Word/modele/Conservation.h"
#include "Word/modele/FormatPage.h"
#include "Word/modele/ObjetFlottant.h"
#include "Word/modele/ProprietesTableau.h"
#include "Word/modele/StyleDocument.h"
#include "Word/polices/TablePolices.h"
#include "platform/text/AttributedString.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <optional>

struct DocumentTexte {
    AttributedString corps;                        // body; paragraphs end with U+000A
    FormatPage format;                             // page geometry of the whole document
    std::optional<AttributedString> entete;        // header of every page (or of all but the first)
    std::optional<AttributedString> pied;          // footer, same rule
    bool premierePageDifferente = false;           // first page uses entetePremiere/piedPremiere
    std::optional<AttributedString> entetePremiere;
    std::optional<AttributedString> piedPremiere;
    QMap<int, AttributedString> notes;             // note number ("vl.appelNote") → note text (a key below
                                                   // zero: a note with its own mark, no number)
    QMap<int, Commentaire> commentaires;           // comment id ("vl.commentaire") → comment
    int colonnes = 1;                              // columns of the body (or of its last section), 1…3 by convention
    double ecartColonnes = 36;                     // gap between columns, points
    bool separateurColonnes = false;               // vertical rule between columns
    QList<ObjetFlottant> objets;                   // floating objects of the body
    QList<StyleDocument> styles;                   // the document's own paragraph styles
    QList<StyleTableauConserve> stylesTableau;     // its table styles as its file defines them
    QStringList remarques;                         // French import remarks; never written to a file
    QList<Polices::DescriptionPolice> polices;     // its font table's entries, as read, written back
    // What a received package held that the model does not show (its last section's
    // properties, endnotes, a few settings): written back as it came. Null for a document
    // made here.
    ConservationDocumentPtr conserve;

    // The empty document: empty body, A4, no header/footer, no notes or comments, one column,
    // gap 36, no rule, no objects, styles, remarks or font table.
    DocumentTexte() = default;
    static DocumentTexte vide() { return DocumentTexte(); }

    DocumentTexte(AttributedString corps_, FormatPage format_, std::optional<AttributedString> entete_,
                  std::optional<AttributedString> pied_, bool premierePageDifferente_,
                  std::optional<AttributedString> entetePremiere_, std::optional<AttributedString> piedPremiere_,
                  QMap<int, AttributedString> notes_, QMap<int, Commentaire> commentaires_, int colonnes_,
                  double ecartColonnes_, bool separateurColonnes_, QList<ObjetFlottant> objets_,
                  QList<StyleDocument> styles_, QStringList remarques_)
        : corps(std::move(corps_)), format(format_), entete(std::move(entete_)), pied(std::move(pied_)),
          premierePageDifferente(premierePageDifferente_), entetePremiere(std::move(entetePremiere_)),
          piedPremiere(std::move(piedPremiere_)), notes(std::move(notes_)), commentaires(std::move(commentaires_)),
          colonnes(colonnes_), ecartColonnes(ecartColonnes_), separateurColonnes(separateurColonnes_),
          objets(std::move(objets_)), styles(std::move(styles_)), remarques(std::move(remarques_))
    {
    }

    // Field by field (texts with AttributedString equality).
    bool operator==(const DocumentTexte &o) const = default;
};
