// Floating objects and pictures of the .docx writer.
//
// Until drawings are written, a floating object and an inline picture write
// nothing (each anchored object still takes its drawing identifier).
#include "Word/EcrivainDocx.h"

namespace EcrivainDocx {

std::optional<QString> Redaction::ecrireObjet(const ObjetFlottant &, Partie &)
{
    ++idDessin;
    return std::nullopt;
}

std::optional<QString> Redaction::ecrireImage(const TextAttachment &, Partie &)
{
    return std::nullopt;
}

} // namespace EcrivainDocx
