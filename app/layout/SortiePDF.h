#pragma once
// PDF export and printing of a document's sheets, as the menus and the toolbar call them.
// Failures are told to the user in French; a PDF is written through a temporary file, so nothing
// half-written is ever left under the chosen name.

#include <QList>
#include <QString>
#include <utility>

class QPrinter;
class VueFeuilles;
class QWidget;

namespace SortiePDF {

// The document's name for the PDF file and the print job: the display name of the document of
// the window that shows the pages, without its extension; "Document" when there is none.
QString nomDocument(VueFeuilles &feuilles);

// Writes the PDF of the document to path. False with a French message in *erreur on failure
// (the file at path is then left as it was). *tronque: the document has more sheets than can
// be made and the PDF stops at the last one.
bool enregistrer(VueFeuilles &feuilles, const QString &chemin, QString *erreur, bool *tronque = nullptr);

// Save panel (window-modal on the window that shows the pages), open in the document's folder
// (the user's documents for a document never saved) on the document's name, then the PDF file.
void exporterPDF(VueFeuilles &feuilles);

// Print panel and print job: paper of the page format's size, no print margins, landscape when
// the page is wider than high; pages larger than the printable area are scaled down. The
// panel's page range, page order, copies and collation are honoured (feuillesImprimees).
void imprimer(VueFeuilles &feuilles);

// The sheets a print job paints, by index from 0, in the order they go out: every one of the
// document's feuilles or those of the ranges chosen (numbered from 1; empty: all), last first
// when asked; then, when the printer does not make the copies itself, each copy in turn
// (assemblees) or each sheet as many times in a row.
QList<int> feuillesImprimees(int feuilles, const QList<std::pair<int, int>> &plages, bool dernierePremiere, int copies,
                             bool assemblees, bool copiesParImprimante);
// The same from what the print panel left on the printer.
QList<int> feuillesImprimees(const QPrinter &imprimante, int feuilles);

// Messages.
QString messageEchecEcriture(const QString &detail);
QString messageTronque();
QString messageEchecImpression();

}  // namespace SortiePDF
