// List paragraphs and the numbering part of the .docx writer.
//
// Until list groups are written, a list paragraph is written as an ordinary
// paragraph whose label stays in its text, so nothing of it is lost.
#include "Word/EcrivainDocx.h"

namespace EcrivainDocx {

std::optional<std::pair<GroupeListePtr, int>> Redaction::niveauListe(const ParagraphStyle &,
                                                                     const QString &,
                                                                     const std::optional<Attributes> &,
                                                                     const Texte &, const Para &)
{
    return std::nullopt;
}

QString Redaction::numerotationXML() const
{
    QString x = xmlEntete();
    x += QLatin1String("<w:numbering ") + espacesDeNoms() + QLatin1String("></w:numbering>");
    return x;
}

} // namespace EcrivainDocx
