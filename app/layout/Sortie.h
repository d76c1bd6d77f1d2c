#pragma once
// PDF and print output of a document's sheets: every sheet painted on a paged device (a PDF
// writer or a printer), one device page each, from the layout as it stands (laid out at most
// once more, when some of it is still pending). What only the screen shows stays out (caret,
// selection, spelling marks, comment pastilles); links, comments and tracked changes are drawn
// in their output colours at paint time (marques), never by changing the text.
//
//   QPdfWriter pdf(&tampon);
//   const Sortie::Resultat r = Sortie::peindre(feuilles, pdf);

#include "platform/text/Attributes.h"

#include <QByteArray>
#include <QList>

class Paginateur;
class QIODevice;
class QPagedPaintDevice;
class VueFeuilles;

namespace Sortie {

struct Resultat {
    int pages = 0;         // device pages painted
    bool tronque = false;  // text lies beyond the last possible sheet and is missing
};

// Paints every sheet on device (its page size and margins are set here: a page of the sheet's
// size, portrait-wise with its orientation, no margin; a smaller printable page gets the sheet
// scaled down). Page count 0 when the device cannot be painted on. ordre: the sheets to paint
// instead, by index from 0, in that order (a sheet may come more than once: copies); indices
// past the last sheet are left out.
Resultat peindre(VueFeuilles &feuilles, QPagedPaintDevice &device, const QList<int> &ordre = {});
// The whole document as PDF bytes (empty when it cannot be made). One writer costs more per
// sheet as its file grows: a long document is written in parts of about FeuillesParPartie
// sheets, one writer after the other, joined into one file (JonctionPDF); parties forces their
// number (0: from the sheet count).
QByteArray pdf(VueFeuilles &feuilles, bool *tronque = nullptr, int parties = 0);
// The same written to destination from where it stands, as it is made (a long document's file is
// never held whole). False when nothing could be made or destination refused a write; what was
// written then is the caller's to discard (QSaveFile::cancelWriting).
bool pdf(VueFeuilles &feuilles, QIODevice &destination, bool *tronque = nullptr, int parties = 0);
inline constexpr int FeuillesParPartie = 90;

// The output colours of a run with these attributes: tracked deletions red and struck,
// insertions blue and underlined, links blue and underlined (outside tracked changes, and outside
// tables of contents, whose entries show in their contents styles). Nothing for a run without
// any of them: comments are marked on screen only, like the caret and the spelling.
Attributes marques(const Attributes &run);
// The attributes marques looks at.
QStringList clesMarques();
// Has the layout keep what painting needs as it lays out (LayoutManager::setKeepsGlyphsForDrawing):
// painting then shapes no paragraph again, at the cost of holding every line's glyphs until its
// sheet is painted (pdf lets each part's go once it is written). Nothing keeps them otherwise.
void garderGlyphes(Paginateur &paginateur, bool garder = true);

}  // namespace Sortie
