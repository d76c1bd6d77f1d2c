/*
 * Gives the document system its view of the app's documents by passing each question on to
 * TypesContenu, DocumentTexteFichier or the BramwelUI theme.
 */
#include "app/shell/DelegueDocuments.h"

#include "app/shell/TypesContenu.h"
#include "kit/BramwelUI/ButtonStyles.h"

DelegueDocuments::DelegueDocuments(DocumentTexteFichier::FabriqueFenetre fabrique,
                                   DocumentTexteFichier::Conversion conversion)
    : m_fabrique(std::move(fabrique)), m_conversion(std::move(conversion))
{
}

QList<ContentType> DelegueDocuments::readableTypes() const
{
    return TypesContenu::lisibles();
}

ContentType DelegueDocuments::writableType() const
{
    return TypesContenu::docx();
}

std::unique_ptr<Document> DelegueDocuments::makeDocument()
{
    // Both functions are copied, not moved, so the delegate still has them for the next document.
    return std::make_unique<DocumentTexteFichier>(m_fabrique, m_conversion);
}

void DelegueDocuments::themeDialog(QWidget *dialog)
{
    BramwelUI::themedRoot(dialog);
}
