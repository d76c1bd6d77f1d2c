#pragma once
// What a file's bytes show it to be, whatever its name says: to tell a person why a file
// named .docx does not open (a picture, a Word 97-2003 document, a PDF, an OpenDocument
// text, plain text, nothing at all).
//
//   if (natureFichier(octets) == NatureFichier::Image) ...
#include <QByteArray>

enum class NatureFichier {
    Vide,         // no byte at all
    Zip,          // a ZIP archive (a .docx package among others), or the start of one
    OpenDocument, // a ZIP archive whose stored "mimetype" says an OpenDocument text
    Word97,       // a compound file holding a "WordDocument" stream (.doc)
    Composite,    // another compound file (an older Excel or PowerPoint file, …)
    Pdf,
    Rtf,
    Image,        // PNG, JPEG, GIF, BMP, TIFF or WebP
    Texte,        // UTF-8 text without control characters but tab and line ends
    Inconnue,
};

// The nature of the whole file's bytes (a compound file's directory may lie anywhere in
// it; the other natures are told by the first few kilobytes).
NatureFichier natureFichier(const QByteArray &octets);
