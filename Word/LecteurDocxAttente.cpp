// Interim readers for numbering, comments, page format and columns, headers and
// footers, tables, drawings, footnote references and comment ranges.
//
// They keep every document readable and take over nothing of these features:
// no list labels, no comments, the default page format and one column, no headers
// or footers, table cells read as plain paragraphs, drawings left out, no footnote
// calls. Each function is replaced, one by one, by its full reader; this file goes
// once the last one is written.
#include "Word/LecteurDocx.h"

using namespace docx;

void LecteurDocx::lireTableau(Element tbl, const Parcours &p)
{
    // The cells' paragraphs, in row order, without table blocks.
    if (p.profondeur + 2 >= ProfondeurMax)
        return;
    Parcours cellule = p;
    cellule.profondeur = p.profondeur + 2;
    for (Element tr : enfantsNommes("tr", tbl))
        for (Element tc : enfantsNommes("tc", tr))
            lireBlocs(tc, cellule);
}

void LecteurDocx::lireDessin(Element, MutableAttributedString &, int, const Enveloppe &) {}

