#pragma once
// The kinds of file the app reads and writes. Every save writes a .docx package; the other
// types are only read (.doc, .odt, .pages and .rtf through the conversion service, with the
// simplified reader as fallback; plain text straight through the simplified reader).

#include "platform/ui/Document.h"

#include <QList>

namespace TypesContenu {

ContentType docx();        // "org.openxmlformats.wordprocessingml.document", .docx
ContentType doc();         // "com.microsoft.word.doc", .doc
ContentType odt();         // "org.oasis-open.opendocument.text", .odt
ContentType pages();       // "com.apple.iwork.pages.sec-pages", .pages
ContentType texteRiche();  // "public.rtf", .rtf
ContentType texteBrut();   // "public.plain-text", .txt and any text file

// The readable types, in this order: docx, doc, odt, pages, rich text, plain text.
QList<ContentType> lisibles();

// The extension under which a type goes to the conversion service ("doc", "odt", "pages",
// "rtf"); empty for a type that is not converted (docx, plain text).
QString extensionConversion(const ContentType &type);

} // namespace TypesContenu
