#pragma once
// Joins PDF files written by QPdfWriter into one: the pages of the first part, then those of the
// second, and so on. Such a file is plain PDF 1.4 (numbered objects of generation 0, one
// cross-reference table, a trailer naming the catalog and the document information, no object
// streams). Every part's objects are numbered anew, one after the other; each part's page tree
// becomes a child of one new page tree; the first part's catalog points at that tree and its
// document information (title, creator) is the joined file's. The other parts' catalogs and
// information go. Annotations, fonts and images stay as each part wrote them.
//
//   const QByteArray pdf = JonctionPDF::joindre({partie1, partie2});   // empty: not joined

#include <QByteArray>
#include <QList>

namespace JonctionPDF {

// Empty when a part is not such a file (anything unexpected: a reference of another generation,
// an object or a stream that does not end where it should, a missing page tree).
QByteArray joindre(const QList<QByteArray> &parties);

}  // namespace JonctionPDF
