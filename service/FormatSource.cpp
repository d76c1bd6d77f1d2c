/*
 * Tests a document's bytes against its extension and names the import filter only when the two
 * agree. The extension picks the single test that applies, so an .rtf renamed to .doc gets no
 * filter rather than the Rich Text one. The comparison is case-sensitive: "DOC" matches nothing.
 */
#include "service/FormatSource.h"

#include "service/ArchiveZip.h"

namespace {

// An OLE2 compound file starts with this signature and a 512-byte header.
constexpr char SignatureOle2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype TailleEnteteOle2 = 512;

bool estOle2(QByteArrayView octets)
{
    // The length 8 leaves out the literal's terminating zero. A file of 511 bytes is refused even
    // with the right signature.
    return octets.size() >= TailleEnteteOle2 && octets.startsWith(QByteArrayView(SignatureOle2, 8));
}

bool estTexteOpenDocument(QByteArrayView octets)
{
    const auto entrees = repertoireZip(octets);
    if (!entrees)
        return false;
    for (const EntreeZip &e : *entrees) {
        if (e.nom != QByteArrayView("mimetype"))
            continue;
        const std::optional<QByteArrayView> type = contenuStocke(octets, e);
        // The first entry of that name decides, and its whole content must match: a trailing
        // newline is enough to refuse the file.
        return type && *type == QByteArrayView("application/vnd.oasis.opendocument.text");
    }
    return false;
}

bool estArchiveNonVide(QByteArrayView octets)
{
    const auto entrees = repertoireZip(octets);
    return entrees && !entrees->empty();
}

} // namespace

std::optional<QByteArray> filtreImport(QByteArrayView octets, const QString &extension)
{
    if (extension == QLatin1String("doc") && estOle2(octets))
        return QByteArrayLiteral("MS Word 97");
    if (extension == QLatin1String("odt") && estTexteOpenDocument(octets))
        return QByteArrayLiteral("writer8");
    if (extension == QLatin1String("rtf") && octets.startsWith(QByteArrayView("{\\rtf")))
        return QByteArrayLiteral("Rich Text Format");
    if (extension == QLatin1String("pages") && estArchiveNonVide(octets))
        return QByteArrayLiteral("Apple Pages");
    return std::nullopt;
}
