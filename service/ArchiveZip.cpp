/*
 * Reads the directory of a ZIP archive held in memory and finds the bytes of entries stored
 * without compression. repertoireZip locates the end record, follows it to the central directory
 * and lists the entries; contenuStocke then takes one of them with the same archive. The content
 * returned is a view, so the archive bytes must outlive it. Each offset is checked against the
 * size before it is read through, and one bad record refuses the whole directory.
 */
#include "service/ArchiveZip.h"

namespace {

// ZIP numbers are little-endian: the bytes 34 12 give 0x1234. Reading through unsigned char keeps
// bytes above 0x7f from being sign-extended. The caller checks that the bytes exist.
quint16 lire16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 lire32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

constexpr quint32 SignatureFin = 0x06054b50;
constexpr quint32 SignatureRepertoire = 0x02014b50;
constexpr quint32 SignatureLocale = 0x04034b50;
// Sizes of the fixed part of each record, before its variable fields.
constexpr qint64 TailleFin = 22;
constexpr qint64 TailleRepertoire = 46;
constexpr qint64 TailleLocale = 30;

} // namespace

std::optional<std::vector<EntreeZip>> repertoireZip(QByteArrayView archive)
{
    const qint64 n = archive.size();
    const char *d = archive.data();
    if (n < TailleFin)
        return std::nullopt;

    // End of central directory: the last record of the archive, followed only by
    // its comment (at most 65535 bytes).
    qint64 fin = -1;
    const qint64 plusBas = qMax<qint64>(0, n - TailleFin - 0xffff);
    // Searches backwards and accepts a signature only if its comment length ends exactly at the
    // end of the archive: with n = 32, a record at 0 needs a 10-byte comment. This passes over
    // most chance matches inside a comment.
    for (qint64 i = n - TailleFin; i >= plusBas; --i) {
        if (lire32(d + i) == SignatureFin && i + TailleFin + lire16(d + i + 20) == n) {
            fin = i;
            break;
        }
    }
    if (fin < 0)
        return std::nullopt;

    const qint64 nombre = lire16(d + fin + 10);
    const qint64 tailleRep = lire32(d + fin + 12);
    const qint64 debutRep = lire32(d + fin + 16);
    // The directory must lie wholly before the end record. Testing the start first keeps the
    // subtraction from going negative.
    if (debutRep > fin || tailleRep > fin - debutRep)
        return std::nullopt;

    std::vector<EntreeZip> entrees;
    entrees.reserve(size_t(nombre));
    qint64 pos = debutRep;
    const qint64 limite = debutRep + tailleRep;
    for (qint64 k = 0; k < nombre; ++k) {
        if (limite - pos < TailleRepertoire || lire32(d + pos) != SignatureRepertoire)
            return std::nullopt;
        const qint64 tailleNom = lire16(d + pos + 28);
        const qint64 tailleExtra = lire16(d + pos + 30);
        const qint64 tailleCommentaire = lire16(d + pos + 32);
        // The next record follows the three variable fields: a 5-byte name alone gives 46 + 5 =
        // 51.
        const qint64 total = TailleRepertoire + tailleNom + tailleExtra + tailleCommentaire;
        if (limite - pos < total)
            return std::nullopt;
        EntreeZip e;
        e.nom = QByteArrayView(d + pos + TailleRepertoire, tailleNom);
        e.methode = lire16(d + pos + 10);
        e.tailleCompressee = lire32(d + pos + 20);
        e.enteteLocal = lire32(d + pos + 42);
        if (e.enteteLocal > n - TailleLocale || lire32(d + e.enteteLocal) != SignatureLocale)
            return std::nullopt;
        entrees.push_back(e);
        pos += total;
    }
    return entrees;
}

std::optional<QByteArrayView> contenuStocke(QByteArrayView archive, const EntreeZip &entree)
{
    const qint64 n = archive.size();
    // The entry is checked again because nothing ties it to this archive. Only method 0, stored,
    // can be returned as a plain view.
    if (entree.methode != 0 || entree.enteteLocal < 0 || entree.enteteLocal > n - TailleLocale)
        return std::nullopt;
    const char *local = archive.data() + entree.enteteLocal;
    if (lire32(local) != SignatureLocale)
        return std::nullopt;
    // Uses the name and extra lengths of the local header, which may differ from those in the
    // directory.
    const qint64 debut = entree.enteteLocal + TailleLocale + lire16(local + 26) + lire16(local + 28);
    if (debut > n || entree.tailleCompressee > n - debut)
        return std::nullopt;
    return QByteArrayView(archive.data() + debut, entree.tailleCompressee);
}
