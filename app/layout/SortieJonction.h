#pragma once
// Joins PDF files written by QPdfWriter into one: the pages of the first part, then those of the
// second, and so on. Such a file is plain PDF 1.4 (numbered objects of generation 0, one
// cross-reference table, a trailer naming the catalog and the document information, no object
// streams). Every part's objects are numbered anew, one after the other; each part's page tree
// becomes a child of one new page tree; the first part's catalog points at that tree and its
// document information (title, creator) is the joined file's. The other parts' catalogs and
// information go. Annotations and images stay as each part wrote them, unless remplacer gives
// an image another body.
//
// Each part embeds subsets of its fonts of its own: every embedded font gets a subset tag of
// its own in the joined file ("/BaseFont /ABCDEF+Carlito", the same on its descendant font and
// its descriptor), so that no reader takes two different subsets for one font.
//
//   const QByteArray pdf = JonctionPDF::joindre({partie1, partie2});   // empty: not joined
//   if (!JonctionPDF::joindre({partie1, partie2}, fichier)) …          // written as it is made

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>
#include <optional>

class QIODevice;

namespace JonctionPDF {

// An image of a part (its index, its dictionary's text and its stream's bytes as stored) to
// the image object's new body ("<< … >>\nstream\n…\nendstream\n", holding no reference), or
// nothing to keep it.
using Remplacement = std::function<std::optional<QByteArray>(qsizetype partie, const QByteArray &dictionnaire,
                                                             QByteArrayView flux)>;

// Empty when a part is not such a file (anything unexpected: a reference of another generation,
// an object or a stream that does not end where it should, a missing page tree). One part is
// written anew too (its fonts tagged, its images replaced). Each part is let go once copied.
QByteArray joindre(QList<QByteArray> parties, const Remplacement &remplacer = {});
// The same written to destination from where it stands, an object at a time (the joined file
// is never held whole). False when the parts are not such files, or when destination refuses
// a write: nothing is written when the parts' page trees or cross-reference tables are not as
// expected, but an object found wrong further on leaves what was written before it.
bool joindre(QList<QByteArray> parties, QIODevice &destination, const Remplacement &remplacer = {});

}  // namespace JonctionPDF
