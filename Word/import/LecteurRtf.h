#pragma once
// The RTF reader of the simplified reader (see LecteurSimplifie.h).
//
// Takes over: text and paragraphs (\par, \line, \tab, \page; table cells as tabs, rows as
// paragraphs), bold, italic, underline, strike, the font table's families, font sizes, the
// colour table's colours, alignment, left, right and first-line indents, space before and
// after, \uN with its fallback skip (\ucN), \'hh and 8-bit text in the document's code page
// (\ansicpgN, or the font's \fcharsetN; 1252 by default), and \paperw, \paperh, \margl,
// \margr, \margt, \margb as document attributes. Groups it does not know to be text (\*
// destinations, pictures, headers, footers, notes, the style sheet, fields' instructions)
// are skipped with their content; fields' results are kept.
//
// Bounds: groups nested deeper than ProfondeurMax are skipped whole, and a text past
// ConstructeurTexte's length is cut, each with its remark (TexteAttribueLu::remarques); the font and colour
// tables keep their first entries; numbers are clamped; \binN never skips past the end. A
// file cut short gives the text read so far.
#include "Word/import/LecteurSimplifie.h"

#include <QByteArray>

class LecteurRtf final {
public:
    static constexpr int ProfondeurMax = 256;
    static constexpr int PolicesMax = 4096;
    static constexpr int CouleursMax = 4096;

    // Throws ErreurWord "Rtf" 1 when the bytes do not start with "{\rtf" (after white space).
    static TexteAttribueLu lire(const QByteArray &octets);
};
