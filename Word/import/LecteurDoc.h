#pragma once
// The .doc reader of the simplified reader (see LecteurSimplifie.h): the text of the main
// document of a Word 97–2003 file, with its paragraph ends, from the compound file's
// "WordDocument" stream and the piece table of its table stream. No formatting.
//
// Characters: paragraph ends become U+000A, line breaks U+2028, page and section breaks
// U+000C; a table cell's end becomes a tab and a row's end U+000A; fields keep their result
// and lose their instruction; pictures, drawn objects, note and comment marks are dropped.
// Any structure it cannot follow is an ErreurWord of the domain "Doc".
#include "Word/modele/ErreurWord.h"

#include <QByteArray>
#include <QString>

class LecteurDoc final {
public:
    // Throws ErreurWord of the domain "Doc" (CodeDoc).
    static QString lireTexte(const QByteArray &octets);

    // Throws the error of that code with its French description.
    [[noreturn]] static void erreur(CodeDoc code);
};
