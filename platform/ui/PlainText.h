#pragma once
// Dialogs that show a file name, a document's name or a document's own text show it as it is.
// A QLabel takes a text that looks like HTML for HTML (Qt::AutoText): a file named
// "<a href=file:///etc/passwd>Facture.docx" would show a link that opens, and QMessageBox's
// informative text even opens links outside the app. makeLabelsPlainText turns every label of a
// dialog (its text, its informative text, a progress dialog's label) to plain text, links off.
// Call it once the texts are set (QMessageBox makes its informative label when it is first set).
//
//   auto *boite = new QMessageBox(parent);
//   boite->setText(tr("Le document %1 n’a pas pu être ouvert.").arg(nom));
//   boite->setInformativeText(raison);
//   makeLabelsPlainText(boite);

class QWidget;

void makeLabelsPlainText(QWidget *dialog);
