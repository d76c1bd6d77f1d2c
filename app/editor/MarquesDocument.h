#pragma once
// The marks of a text that only mean something inside the document they were made in: comment
// ranges (their ids index the document's comment table), footnote calls (their numbers index its
// notes), a generated table of contents, tracked changes (insertions and deletions), and what a
// received document kept of its own (endnote calls, fields, drawings, bookmarks). A block
// carried from one document to another leaves them behind, so it never points at another
// document's comment or note.
//
//   AttributedString propre = sansMarquesDuDocument(texte);

#include "platform/text/AttributedString.h"

#include <QStringList>

// The keys of those marks.
const QStringList &clesMarquesDuDocument();

// A copy of texte without them and without the text of tracked deletions; the other
// characters and every other attribute stay.
AttributedString sansMarquesDuDocument(const AttributedString &texte);
