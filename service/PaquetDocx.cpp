/*
 * An unreadable directory and one without that exact, case-sensitive name both give false; the
 * first match ends the search.
 */
#include "service/PaquetDocx.h"

#include "service/ArchiveZip.h"

bool estPaquetDocx(QByteArrayView octets)
{
    const std::optional<std::vector<EntreeZip>> entrees = repertoireZip(octets);
    if (!entrees)
        return false;
    for (const EntreeZip &e : *entrees) {
        if (e.nom == QByteArrayView("word/document.xml"))
            return true;
    }
    return false;
}
