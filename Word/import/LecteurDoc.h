#pragma once
// The .doc reader of the simplified reader (see LecteurSimplifie.h): the text of the main
// document of a Word 97–2003 file, with its paragraph ends, from the compound file's
// "WordDocument" stream and the piece table of its table stream. No formatting.
//
// Characters: paragraph ends become U+000A, line breaks U+2028, page and section breaks
// U+000C; a table cell's end becomes a tab and a row's end U+000A; fields keep their result
// and lose their instruction; pictures, drawn objects, note and comment marks are dropped.
// Any structure it cannot follow is an ErreurWord of the domain "Doc".
#include <QByteArray>
#include <QString>

class LecteurDoc final {
public:
    // Errors of the domain "Doc".
    static constexpr int CodePasDoc = 1;    // "pas un document Word 97-2003"
    static constexpr int CodeChiffre = 2;   // "document Word protégé par un mot de passe"
    static constexpr int CodeAncien = 3;    // "document Word antérieur à Word 97"
    static constexpr int CodeIllisible = 4; // "structure du document illisible"

    // Throws ErreurWord.
    static QString lireTexte(const QByteArray &octets);

    // Throws the error of that code with its French description.
    [[noreturn]] static void erreur(int code);
};
