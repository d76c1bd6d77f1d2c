#pragma once
// Received documents whose headings are numbered 1 / 1.1 / 2.1 / 2.1.1, as other programs write
// them: the outline numbering carried by the heading styles (w:numPr in the style, the levels
// naming their style), the same numbering given to each heading paragraph, and beside the
// headings a list of two levels ("1.", "1.a.") numbered on across two w:num of one abstract
// list, and one numbered again from a start of its own (w:lvlOverride/w:startOverride).
//
//   const DocumentTexte d = LecteurDocx::lireOctets(DocumentsNumerotes::paquet(DocumentsNumerotes::StylesDeTitres));
//
// The random editing sessions start from them as well as from their own texts; the tests read
// them to check what list commands leave of their numbers.

#include <QByteArray>
#include <QStringList>

namespace DocumentsNumerotes {

enum Forme {
    StylesDeTitres,      // numbering on the heading styles, the paragraphs naming only their style
    ParagraphesNumerotes, // each heading paragraph with its own w:numPr, the styles without
    Formes
};

// The .docx bytes of a document of that form.
QByteArray paquet(Forme forme);

// The labels its paragraphs show, in order ("-" for a paragraph outside any list), and their
// texts without labels.
QStringList libelles();
QStringList textes();

}  // namespace DocumentsNumerotes
