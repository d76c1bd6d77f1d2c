/*
 * Builds a ZIP archive in one growing byte array. Each added entry is checksummed, deflated if
 * that helps, then appended as local header, name and bytes, while a record of it goes into a
 * list. Finishing walks that list to append the central directory, whose fields repeat those of
 * the local headers, and then the end record. Limits are checked before anything is appended, so a
 * refused entry leaves both the array and the list as they were.
 */
#include "Word/zip/ZipEcriture.h"

#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"

#include <QtEndian>

#include <zlib.h>

#include <array>

namespace {

constexpr quint32 SignatureLocal = 0x04034B50;
constexpr quint32 SignatureRepertoire = 0x02014B50;
constexpr quint32 SignatureFin = 0x06054B50;
constexpr quint16 Version = 20;
// Bit 11 of the flags tells readers that the name is UTF-8.
constexpr quint16 DrapeauUtf8 = 0x0800;

// Low byte first, as ZIP requires whatever the host's byte order: 0x0800 goes out as 00 08.
void ecrire16(QByteArray &s, quint16 v)
{
    const char o[2] = {char(v & 0xFF), char(v >> 8)};
    s.append(o, 2);
}

void ecrire32(QByteArray &s, quint32 v)
{
    const char o[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    s.append(o, 4);
}

ErreurWord erreurTropGrande()
{
    return ErreurWord(CodeZip::ArchiveTropGrande,
                      texteWord("archive zip trop grande"));
}

// The 256-entry table of the reflected polynomial 0xEDB88320, built once
// (function-local statics are initialised once, even under concurrent first use).
const std::array<quint32, 256> &tableCrc()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            // Eight shifts per entry: for i = 128, seven bring c down to 1 and the eighth gives
            // 0xEDB88320.
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

quint32 ZipEcriture::crc32(QByteArrayView octets)
{
    const auto &t = tableCrc();
    // Starting from all ones makes leading zero bytes count; with no bytes, the final inversion
    // turns it into 0.
    quint32 c = 0xFFFFFFFFu;
    for (const char b : octets)
        c = t[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return ~c;
}

quint16 ZipEcriture::heureDos(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    const QTime t = date.toLocalTime().time();
    // Hours from bit 11, minutes from bit 5, seconds halved to fit five bits: 13:45:31 gives 26624
    // + 1440 + 15 = 28079, which reads back as 13:45:30.
    return quint16(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
}

quint16 ZipEcriture::jourDos(const QDateTime &date)
{
    if (!date.isValid())
        return quint16(1 * 32 + 1); // 1 January 1980
    const QDate j = date.toLocalTime().date();
    // Seven bits of year: 1980 to 2107.
    const int annee = std::clamp(j.year() - 1980, 0, 127);
    // Year from bit 9, month from bit 5, then the day: 15 March 2024 gives 44 * 512 + 3 * 32 + 15
    // = 22639.
    return quint16(annee * 512 + j.month() * 32 + j.day());
}

ZipEcriture::ZipEcriture(const QDateTime &date) : m_heure(heureDos(date)), m_jour(jourDos(date))
{
}

void ZipEcriture::ajouterTexte(const QString &nom, const QString &texte)
{
    ajouter(nom, texte.toUtf8());
}

void ZipEcriture::ajouter(const QString &nom, QByteArrayView octets)
{
    Entree e;
    e.nom = nom.toUtf8();
    // The limit is on UTF-8 bytes, not characters, because the header holds this length in 16
    // bits.
    if (e.nom.size() > NomMax) {
        throw ErreurWord(CodeZip::NomTropLong,
                         texteWord("nom d’entrée zip trop long"));
    }
    if (m_entrees.size() >= EntreesMax || octets.size() > TailleMax)
        throw erreurTropGrande();

    e.crc = crc32(octets);
    e.tailleOrigine = octets.size();

    // Deflate in a single call into a buffer of n + n/2 + 1024 bytes; keep the
    // result only when it is strictly shorter.
    QByteArray comprime;
    const qint64 n = octets.size();
    if (n > 0) {
        comprime.resize(n + n / 2 + 1024);
        z_stream zs{};
        // Negative window bits give a raw deflate stream, without the zlib header and trailer that
        // ZIP entries must not have.
        if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) == Z_OK) {
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(octets.data()));
            zs.avail_in = uInt(n);
            zs.next_out = reinterpret_cast<Bytef *>(comprime.data());
            zs.avail_out = uInt(std::min<qint64>(comprime.size(), 0xFFFFFFFFLL));
            const int r = deflate(&zs, Z_FINISH);
            const qint64 produit = qint64(zs.total_out);
            deflateEnd(&zs);
            // Only Z_STREAM_END means the whole input was compressed; any other result empties the
            // buffer, so the entry is stored instead.
            comprime.resize(r == Z_STREAM_END ? produit : 0);
        } else {
            comprime.clear();
        }
    }
    const bool deflate = !comprime.isEmpty() && comprime.size() < n;
    e.methode = deflate ? 8 : 0;
    const QByteArrayView stocke = deflate ? QByteArrayView(comprime) : octets;
    e.taille = stocke.size();
    e.position = m_sortie.size();

    // The local header must start below 4 GiB, and the central directory after
    // this entry as well.
    const qint64 apres = e.position + 30 + e.nom.size() + e.taille;
    // The fixed part of a local header is 30 bytes: a 5-byte name and 100 stored bytes at position
    // 0 end at 135.
    if (e.position > TailleMax || apres > TailleMax)
        throw erreurTropGrande();

    ecrire32(m_sortie, SignatureLocal);
    ecrire16(m_sortie, Version);
    ecrire16(m_sortie, DrapeauUtf8);
    ecrire16(m_sortie, e.methode);
    ecrire16(m_sortie, m_heure);
    ecrire16(m_sortie, m_jour);
    ecrire32(m_sortie, e.crc);
    ecrire32(m_sortie, quint32(e.taille));
    ecrire32(m_sortie, quint32(e.tailleOrigine));
    ecrire16(m_sortie, quint16(e.nom.size()));
    ecrire16(m_sortie, 0);
    m_sortie.append(e.nom);
    m_sortie.append(stocke);
    m_entrees.append(std::move(e));
}

QByteArray ZipEcriture::terminer()
{
    if (m_termine)
        return m_sortie;
    // Taken before the directory is appended, since the end record must give the offset where it
    // starts.
    const qint64 debut = m_sortie.size();
    qint64 tailleRepertoire = 0;
    for (const Entree &e : std::as_const(m_entrees))
        tailleRepertoire += 46 + e.nom.size();
    // The directory's size and offset, and the archive itself, stay below 4 GiB.
    if (debut > TailleMax || debut + tailleRepertoire + 22 > TailleMax)
        throw erreurTropGrande();

    m_sortie.reserve(debut + tailleRepertoire + 22);
    for (const Entree &e : std::as_const(m_entrees)) {
        ecrire32(m_sortie, SignatureRepertoire);
        ecrire16(m_sortie, Version); // made by: MS-DOS, 2.0
        ecrire16(m_sortie, Version);
        ecrire16(m_sortie, DrapeauUtf8);
        ecrire16(m_sortie, e.methode);
        ecrire16(m_sortie, m_heure);
        ecrire16(m_sortie, m_jour);
        ecrire32(m_sortie, e.crc);
        ecrire32(m_sortie, quint32(e.taille));
        ecrire32(m_sortie, quint32(e.tailleOrigine));
        ecrire16(m_sortie, quint16(e.nom.size()));
        ecrire16(m_sortie, 0); // extra field
        ecrire16(m_sortie, 0); // comment
        ecrire16(m_sortie, 0); // disk number start
        ecrire16(m_sortie, 0); // internal attributes
        ecrire32(m_sortie, 0); // external attributes
        ecrire32(m_sortie, quint32(e.position));
        m_sortie.append(e.nom);
    }
    ecrire32(m_sortie, SignatureFin);
    ecrire16(m_sortie, 0);
    ecrire16(m_sortie, 0);
    // Written twice: entries on this disk, then in the whole archive, the same for a single disk.
    ecrire16(m_sortie, quint16(m_entrees.size()));
    ecrire16(m_sortie, quint16(m_entrees.size()));
    ecrire32(m_sortie, quint32(tailleRepertoire));
    ecrire32(m_sortie, quint32(debut));
    ecrire16(m_sortie, 0);
    m_termine = true;
    return m_sortie;
}
