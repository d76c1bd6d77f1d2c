#pragma once
// The OpenDocument text reader of the simplified reader (see LecteurSimplifie.h), on the
// project's ZIP reader and pugixml.
//
// Takes over from content.xml and styles.xml: paragraphs and headings; spans with bold,
// italic, underline, strike, font family and size, colour; paragraph alignment, indents and
// spacing, from the default, named and automatic styles with their parent chains; line
// breaks, tabs and runs of spaces; lists as paragraphs whose text starts with their marker
// (as the .docx reader writes them: tab, marker, tab); tables as text tables (a table inside
// a cell gives its cells' paragraphs as paragraphs of that cell); sections and indexes as
// their paragraphs; the page layout's size and margins as document attributes. Notes,
// comments, frames and drawings are left out.
//
// Bounds: parts larger than TaillePartieMax count as missing; element nesting is followed
// down to docx::ProfondeurMax; a parent chain stops at a style already met or after
// ChaineMax links; tables keep ColonnesMax columns and LignesMax rows (repeated rows and
// columns included). Content nested deeper, and the end of a document past the reader's
// bounds of work and length, are left out with their remark (TexteAttribueLu::remarques).
#include "Word/import/LecteurSimplifie.h"

#include <QByteArray>

class LecteurOdt final {
public:
    static constexpr qsizetype TaillePartieMax = qsizetype(64) * 1024 * 1024;
    static constexpr int ChaineMax = 64;
    static constexpr int ColonnesMax = 64;
    static constexpr int LignesMax = 10000;

    // Throws ErreurWord: "Zip" 1 when the bytes are not an archive, "Odt" 1 when content.xml
    // is missing, too large or not XML.
    static TexteAttribueLu lire(const QByteArray &octets);
};
