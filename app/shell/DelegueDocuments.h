#pragma once
// What the document system knows of the app's documents: the readable types (.docx, .doc,
// .odt, .pages, .rtf, plain text), the one writable type (.docx) and how a document is made.
//
//   DelegueDocuments delegue([](DocumentTexteFichier &d) { return new VueDocument(d); });
//   DocumentController controleur(delegue);

#include "app/shell/DocumentTexteFichier.h"
#include "platform/ui/DocumentController.h"

class DelegueDocuments : public DocumentController::Delegate {
public:
    explicit DelegueDocuments(DocumentTexteFichier::FabriqueFenetre fabrique = {},
                              DocumentTexteFichier::Conversion conversion = {});

    QList<ContentType> readableTypes() const override;
    ContentType writableType() const override;
    std::unique_ptr<Document> makeDocument() override;
    void themeDialog(QWidget *dialog) override;

private:
    DocumentTexteFichier::FabriqueFenetre m_fabrique;
    DocumentTexteFichier::Conversion m_conversion;
};
