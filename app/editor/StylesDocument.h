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
