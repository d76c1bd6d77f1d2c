// Tables of the .docx writer.
//
// Until tables are written as w:tbl, the paragraphs of a table's cells are
// written one after the other as ordinary paragraphs (nested tables likewise).
#include "Word/EcrivainDocx.h"

namespace EcrivainDocx {

QString Redaction::ecrireTableau(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                                 int premier, int fin, const TextTablePtr &, int profondeur, Partie &partie,
                                 const Contexte &contexte)
{
    return ecrireBlocs(texte, paragraphes, premier, fin, profondeur + 1, partie, contexte);
}

} // namespace EcrivainDocx
