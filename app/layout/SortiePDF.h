#pragma once
// PDF export and printing of a document's sheets, as the menus and the toolbar call them.
// Failures are told to the user in French; a PDF is written through a temporary file, so nothing
// half-written is ever left under the chosen name.

#include <QString>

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

// Save panel (window-modal on the window that shows the pages), then the PDF file.
void exporterPDF(VueFeuilles &feuilles);

// Print panel and print job: paper of the page format's size, no print margins, landscape when
// the page is wider than high; pages larger than the printable area are scaled down.
void imprimer(VueFeuilles &feuilles);

// Messages.
QString messageEchecEcriture(const QString &detail);
QString messageTronque();
QString messageEchecImpression();

}  // namespace SortiePDF
