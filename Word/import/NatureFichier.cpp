/*
 * Tells what kind of file some bytes are from their content alone, without a file name.
 * natureFichier tries fixed signatures first and the text test last. That order matters: an RTF
 * file is usually plain ASCII and would otherwise be reported as text.
 */
#include "Word/import/NatureFichier.h"

#include "Word/import/FichierComposite.h"
#include "Word/modele/ErreurWord.h"
#include "Word/modele/FormatsImages.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool commencePar(const QByteArray &octets, QByteArrayView debut, qsizetype position = 0)
{
    // The size test comes first because sliced requires a range inside the array.
    return octets.size() >= position + debut.size() && QByteArrayView(octets).sliced(position, debut.size()) == debut;
}

bool image(const QByteArray &o)
{
    // RIFF also wraps other formats such as WAV, so the form name at byte 8, after the four size
    // bytes, must match too.
    return FormatsImages::telleQuelle(o) || (commencePar(o, "RIFF") && commencePar(o, "WEBP", 8));
}

bool utf8(QByteArrayView octets)
{
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texte = decodeur.decode(octets);
    return !decodeur.hasError() && !texte.contains(QChar::ReplacementCharacter);
}

// Valid UTF-8 in the first 4 KiB (a character cut at the end of that window is let
// through), without control characters but tab, line feed, carriage return and form feed.
bool texte(const QByteArray &o)
{
    const QByteArrayView debut = QByteArrayView(o).first(std::min<qsizetype>(o.size(), 4096));
    for (const char c : debut) {
        const uchar u = uchar(c);
        // A zero byte fails here, so UTF-16 text holding ASCII characters is not taken for text.
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') || u == 0x7F)
            return false;
    }
    // A UTF-8 character has at most 4 bytes, so the window can end with up to 3 bytes of a cut
    // one. If it ends after two bytes of "€" (E2 82 AC), n = 2 succeeds. A file read whole gets no
    // such tolerance.
    const qsizetype coupe = debut.size() < o.size() ? 3 : 0;
    for (qsizetype n = 0; n <= coupe; ++n)
        if (utf8(debut.chopped(n)))
            return true;
    return false;
}

} // namespace

NatureFichier natureFichier(const QByteArray &octets)
{
    if (octets.isEmpty())
        return NatureFichier::Vide;
    // A ZIP local header has 30 fixed bytes, then the entry name; "mimetype" takes 8, so its
    // content starts at 38 when no extra field intervenes.
    if (commencePar(octets, "PK\x03\x04") || commencePar(octets, "PK\x05\x06")) {
        // The OpenDocument's first entry: "mimetype", stored, holding its media type.
        if (commencePar(octets, "mimetype", 30) && commencePar(octets, "application/vnd.oasis.opendocument.text", 38))
            return NatureFichier::OpenDocument;
        return NatureFichier::Zip;
    }
    if (commencePar(octets, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // A compound file that cannot be read still has its signature, so the error is dropped and
        // the answer is Composite.
        try {
            const FichierComposite fichier(octets);
            if (fichier.flux(QStringLiteral("WordDocument")))
                return NatureFichier::Word97;
        } catch (const ErreurWord &) {
        }
        return NatureFichier::Composite;
    }
    if (commencePar(octets, "%PDF-"))
        return NatureFichier::Pdf;
    if (commencePar(octets, "{\\rtf"))
        return NatureFichier::Rtf;
    if (image(octets))
        return NatureFichier::Image;
    if (texte(octets))
        return NatureFichier::Texte;
    return NatureFichier::Inconnue;
}
