#pragma once
// The text attributes a document style gives the paragraphs it is applied to.
//
//   const StyleDocument s = resoudreStyle(paginateur->styles, QStringLiteral("Heading1"));
//   texte.setAttributes(attributsDuStyle(s), paragraphe);

#include "Word/modele/StyleDocument.h"
#include "platform/text/Attributes.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/ParagraphStyle.h"

// Its family or "Calibri", its size or 12, bold and italic when set, through the font lookup.
FontDescriptor policeDuStyle(const StyleDocument &style);
// Alignment or left, spacing before or 0 and after or 8, multiple or 1.15, left indent or 0,
// first line = left indent + offset (never below 0), tab interval 35.4 pt, no tab stops.
ParagraphStyle paragrapheDuStyle(const StyleDocument &style);
// Exactly four entries: font, colour (the default ink when none), paragraph style and
// "vl.styleParagraphe" = id.
Attributes attributsDuStyle(const StyleDocument &style);

// Calls f with a pointer to each optional formatting field of a style (police to premiereLigne,
// in declaration order): what a style sets, inherits from its parent or overrides.
template <class F>
void pourChaqueMiseEnForme(F &&f)
{
    f(&StyleDocument::police);
    f(&StyleDocument::taille);
    f(&StyleDocument::gras);
    f(&StyleDocument::italique);
    f(&StyleDocument::couleur);
    f(&StyleDocument::alignement);
    f(&StyleDocument::avant);
    f(&StyleDocument::apres);
    f(&StyleDocument::interligne);
    f(&StyleDocument::retraitGauche);
    f(&StyleDocument::retraitDroit);
    f(&StyleDocument::premiereLigne);
}
