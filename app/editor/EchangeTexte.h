#pragma once
// Text exchanged with other programs through the clipboard and drag and drop.
//
// Out: the HTML of a copied passage (paragraphs with their alignment, headings 1 to 3 as h1 to
// h3, bullet and numbered lists as ul and ol with their items, tables with their cells, spans,
// widths, shading, borders and margins, font family, size, bold, italic, underline,
// strikethrough, colour, highlight, links, pictures as data URLs), written with attributes and
// inline styles that other programs read, and its plain text, beside the app's own format that
// the text view gives.
//
// In: what another program offers, turned into text to insert at the caret: HTML (bold, italic,
// underline, strikethrough, font family and size, colour, highlight, alignment, links, headings,
// lists, tables with their widths, shading, borders and margins as far as the model holds them,
// data URL pictures), a picture (PNG, JPEG… as bytes or as an image), or local files (a picture,
// or a text file read as UTF-8). What the HTML does not say is taken from the formatting typed
// at the caret; a picture is fitted to the column. Nothing is ever fetched from a network or read
// from a file that HTML names.
//
//   QMimeData *d = …;  d->setHtml(EchangeTexte::versHtml(passage));
//   if (auto t = EchangeTexte::depuisDonnees(mime, zone->typingAttributes(), colonne, debutParagraphe)) …
//
// Hostile input is ordinary input: HTML, pictures and files are read only up to the limits
// below; beyond them nothing is taken (the next format offered is tried).

#include "platform/text/AttributedString.h"

#include <QSizeF>
#include <QString>
#include <optional>

class QImage;
class QMimeData;
class QUrl;

namespace EchangeTexte {

// The largest HTML (UTF-16 units), picture file and text file taken.
constexpr qsizetype HtmlMax = 4 * 1024 * 1024;
constexpr qsizetype ImageMax = 64 * 1024 * 1024;
constexpr qsizetype TexteMax = 16 * 1024 * 1024;
// The most columns, and the most rows or columns a cell spans, of a table taken from HTML.
constexpr int ColonnesMax = 63;

// A whole HTML document holding the passage (UTF-8 declared), its fragment marked.
QString versHtml(const AttributedString &texte);

// The passage as plain text: a line per paragraph, and a table as spreadsheets and editors
// take one, a line per row and a tab between its cells (a cell's paragraphs joined by spaces).
// Pictures and objects are left out.
QString texteBrut(const AttributedString &texte);

// The text of an HTML document or fragment. frappe: the typing attributes at the caret, which
// plain runs take (the document's own marks and links left out); colonne: the column's size,
// which a table's widths and a picture's size follow; debutParagraphe: the caret stands at the
// start of a paragraph (else a table is put on a paragraph of its own).
AttributedString depuisHtml(const QString &html, const Attributes &frappe, QSizeF colonne, bool debutParagraphe = true);

// One inline picture from image bytes at the size its resolution gives (96 dpi when it gives
// none), no larger than the column (aspect kept), with the paragraph style of frappe; none when
// the bytes are no picture that can be decoded.
std::optional<AttributedString> image(const QByteArray &octets, const Attributes &frappe, QSizeF colonne);

// The contents of a local file to insert: a picture, or a text file's text (UTF-8, or Latin-1
// when it is not valid UTF-8); none for any other file, a file too large, or one that cannot be
// read.
std::optional<AttributedString> fichier(const QUrl &url, const Attributes &frappe, QSizeF colonne);

// What other programs offer, in order of preference: HTML (unless it shows nothing but a
// picture that is offered as well), a picture, local files (each one that can be read, in
// order), plain text. None when nothing there can be taken.
std::optional<AttributedString> depuisDonnees(const QMimeData *donnees, const Attributes &frappe, QSizeF colonne,
                                              bool debutParagraphe = true);

// A picture as PNG bytes (empty when it cannot be encoded).
QByteArray enPNG(const QImage &image);

// The PNG bytes of the one picture a copied passage holds (its paragraph ends aside), for the
// programs that take a picture but no HTML; empty when the passage is not a picture alone.
QByteArray imageSeule(const AttributedString &passage);

// The typing attributes without what only belongs where they were read: links, pictures, list
// markers, note calls, fields, comments, tracked changes, section ends and tables of contents.
Attributes attributsDeBase(const Attributes &frappe);

}  // namespace EchangeTexte
