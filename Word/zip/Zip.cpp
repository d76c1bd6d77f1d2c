#include "Word/zip/Zip.h"
#include "Word/lecteur/MemoireArbres.h"

#include "Word/modele/ErreurWord.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

// What an opened archive reads from: a file mapped into memory, or bytes. Shared
// by the copies of one Zip, with the running total of the bytes handed out.
struct Zip::Source {
    std::unique_ptr<QFile> fichier; // kept open while mapped
    QByteArray octets;              // when not mapped
    const uchar *debut = nullptr;
    qint64 taille = 0;
    std::atomic<qint64> totalLu{0};

    ~Source()
    {
        if (fichier && debut)
            fichier->unmap(const_cast<uchar *>(debut));
    }
};

namespace {

constexpr quint32 SignatureFin = 0x06054B50;
constexpr quint32 SignatureRepertoire = 0x02014B50;
constexpr quint32 SignatureEnTeteLocal = 0x04034B50;
constexpr qint64 TailleFin = 22;
constexpr qint64 RechercheFinMax = 65557; // 22 + the largest comment (65535 bytes)
constexpr qint64 TailleRepertoire = 46;
constexpr qint64 TailleEnTeteLocal = 30;

quint16 lire16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
quint32 lire32(const uchar *p) { return qFromLittleEndian<quint32>(p); }

// The pages of a mapped archive that lie wholly inside an entry just read go out of this
// process's memory (they stay in the system's file cache, and come back from the file when read
// again): a long document's archive is not held beside what was read from it.
void rendrePages(const uchar *debut, qint64 taille)
{
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    if (page == 0 || taille <= 0)
        return;
    const auto brut = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t premiere = (brut + page - 1) & ~(page - 1);
    const std::uintptr_t fin = (brut + std::uintptr_t(taille)) & ~(page - 1);
    if (fin > premiere)
        ::madvise(reinterpret_cast<void *>(premiere), fin - premiere, MADV_DONTNEED);
}

ErreurWord erreurFichier(const QFile &fichier)
{
    return ErreurWord(fichier.error(), texteWord("le fichier n’a pas pu être lu"));
}

} // namespace

Zip Zip::ouvrir(const QUrl &url)
{
    if (!url.isLocalFile()) {
        throw ErreurWord(QFileDevice::OpenError, texteWord("le fichier n’a pas pu être lu"));
    }
    return ouvrir(url.toLocalFile());
}

Zip Zip::ouvrir(const QString &chemin)
{
    auto source = std::make_shared<Source>();
    source->fichier = std::make_unique<QFile>(chemin);
    QFile &fichier = *source->fichier;
    if (!fichier.open(QIODevice::ReadOnly))
        throw erreurFichier(fichier);
    const qint64 taille = fichier.size();
    if (taille > 0) {
        if (uchar *m = fichier.map(0, taille)) {
            source->debut = m;
            source->taille = taille;
            return depuisSource(std::move(source));
        }
        // Not mappable: read it, never more than the size the file declares (a
        // device that never ends cannot make us read for ever).
        source->octets = fichier.read(taille);
        if (fichier.error() != QFileDevice::NoError)
            throw erreurFichier(fichier);
    }
    source->fichier.reset();
    source->debut = reinterpret_cast<const uchar *>(source->octets.constData());
    source->taille = source->octets.size();
    return depuisSource(std::move(source));
}

Zip Zip::depuisOctets(const QByteArray &octets)
{
    auto source = std::make_shared<Source>();
    source->octets = octets;
    source->debut = reinterpret_cast<const uchar *>(source->octets.constData());
    source->taille = source->octets.size();
    return depuisSource(std::move(source));
}

Zip Zip::depuisSource(std::shared_ptr<Source> source)
{
    Zip zip;
    zip.m_source = std::move(source);
    zip.lireRepertoire();
    return zip;
}

QByteArrayView Zip::donnees() const
{
    if (!m_source)
        return {};
    return QByteArrayView(m_source->debut, m_source->taille);
}

QStringList Zip::noms() const
{
    QStringList liste = m_entrees.keys();
    liste.sort();
    return liste;
}

void Zip::lireRepertoire()
{
    const uchar *d = m_source->debut;
    const qint64 n = m_source->taille;

    // The end record, searched backwards over the last 65557 bytes.
    qint64 fin = -1;
    for (qint64 i = n - TailleFin, bas = std::max<qint64>(0, n - RechercheFinMax); i >= bas; --i) {
        if (lire32(d + i) == SignatureFin) {
            fin = i;
            break;
        }
    }
    if (fin < 0) {
        // An archive begins with an entry's local header and ends with the end record: the
        // beginning without any end record is an archive cut short (a download or a copy
        // that stopped), not another kind of file.
        const QByteArrayView tout(d, n);
        if (n >= 4 && lire32(d) == SignatureEnTeteLocal && !tout.contains(QByteArrayView("PK\x05\x06", 4)))
            throw ErreurWord(CodeZip::Tronquee, texteWord("archive tronquée"));
        throw ErreurWord(CodeZip::PasUnZip, texteWord("pas un fichier zip"));
    }

    const int total = lire16(d + fin + 10);
    qint64 p = lire32(d + fin + 16);
    m_entrees.reserve(total);
    for (int k = 0; k < total; ++k) {
        // A record that does not lie whole within the archive, or a wrong
        // signature, ends the listing; the entries read so far stand.
        if (p + TailleRepertoire > n || lire32(d + p) != SignatureRepertoire)
            break;
        const uchar *r = d + p;
        Entree entree;
        entree.methode = lire16(r + 10);
        entree.taille = lire32(r + 20);
        entree.tailleOrigine = lire32(r + 24);
        const qint64 longueurNom = lire16(r + 28);
        const qint64 longueurExtra = lire16(r + 30);
        const qint64 longueurCommentaire = lire16(r + 32);
        const qint64 enTete = lire32(r + 42);
        if (p + TailleRepertoire + longueurNom > n)
            break;
        const QString nom = QString::fromUtf8(reinterpret_cast<const char *>(r + TailleRepertoire),
                                              longueurNom);

        // Data start, from the lengths of the local header itself. An entry whose
        // header or stored bytes reach outside the archive stays listed but reads
        // as absent (debut -1).
        if (enTete + TailleEnTeteLocal <= n) {
            const qint64 debut = enTete + TailleEnTeteLocal + lire16(d + enTete + 26)
                                 + lire16(d + enTete + 28);
            if (debut + entree.taille <= n)
                entree.debut = debut;
        }
        m_entrees.insert(nom, entree); // a later record of the same name wins
        p += TailleRepertoire + longueurNom + longueurExtra + longueurCommentaire;
    }
}

std::optional<QByteArray> Zip::lire(const QString &nom) const
{
    return lireEntree(nom, true);
}

std::optional<QByteArray> Zip::lireSansCompter(const QString &nom, const std::atomic<bool> *arret) const
{
    return lireEntree(nom, false, arret);
}

bool Zip::compter(qint64 taille) const
{
    if (taille <= 0)
        return true;
    std::atomic<qint64> &total = m_source->totalLu;
    if (total.fetch_add(taille) + taille > TailleMaxTotale) {
        total.fetch_sub(taille);
        return false;
    }
    return true;
}

std::optional<qint64> Zip::tailleProduite(const Entree &e) const
{
    if (e.debut < 0 || e.taille < 0 || e.debut + e.taille > m_source->taille)
        return std::nullopt;
    if (e.methode != 0 && e.methode != 8)
        return std::nullopt;
    const qint64 octets = e.methode == 0 ? e.taille : e.tailleOrigine;
    if (octets > TailleMaxEntree)
        return std::nullopt;
    return octets;
}

std::optional<qint64> Zip::tailleLue(const QString &nom) const
{
    const auto it = m_entrees.constFind(nom);
    return it == m_entrees.constEnd() ? std::nullopt : tailleProduite(*it);
}

std::optional<QByteArray> Zip::lireEntree(const QString &nom, bool compte, const std::atomic<bool> *arret) const
{
    const auto it = m_entrees.constFind(nom);
    if (it == m_entrees.constEnd())
        return std::nullopt;
    const Entree &e = *it;
    const std::optional<qint64> taille = tailleProduite(e);
    if (!taille)
        return std::nullopt;
    const qint64 produit = *taille;
    if (produit == 0)
        return QByteArray();

    // Reserve the bytes against the archive's total before allocating anything.
    if (compte && !compter(produit))
        return std::nullopt;
    const auto rendre = [&] {
        if (compte)
            m_source->totalLu.fetch_sub(produit);
    };
    const char *stocke = reinterpret_cast<const char *>(m_source->debut + e.debut);
    struct Rendu {
        const Source &source;
        const Entree &entree;
        ~Rendu()
        {
            if (source.fichier)
                rendrePages(source.debut + entree.debut, entree.taille);
        }
    } rendu{*m_source, e};

    if (e.methode == 0)
        return QByteArray(stocke, e.taille);

    // Deflated: inflate into a buffer of exactly the recorded size, never more.
    // A stream that gives fewer bytes, or more than recorded, reads as absent.
    QByteArray sortie(e.tailleOrigine, Qt::Uninitialized);
    MemoireArbres::grandesPages(sortie.data(), size_t(sortie.size()));
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        rendre();
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stocke));
    zs.avail_in = uInt(e.taille);
    zs.next_out = reinterpret_cast<Bytef *>(sortie.data());
    int r;
    if (!arret) {
        zs.avail_out = uInt(e.tailleOrigine);
        r = inflate(&zs, Z_FINISH);
    } else {
        // A quarter of a megabyte at a time, so that a read nobody waits for any more stops
        // soon; the last slice finishes the stream as the single call above does.
        constexpr qint64 Tranche = qint64(256) * 1024;
        qint64 reste = e.tailleOrigine;
        do {
            const uInt place = uInt(std::min(reste, Tranche));
            zs.avail_out = place;
            r = inflate(&zs, reste <= Tranche ? Z_FINISH : Z_NO_FLUSH);
            reste -= place - zs.avail_out;
        } while (r == Z_OK && reste > 0 && !arret->load(std::memory_order_relaxed));
        zs.avail_out = uInt(reste); // what is left of the whole buffer
        if (arret->load(std::memory_order_relaxed)) {
            inflateEnd(&zs);
            rendre();
            return std::nullopt;
        }
    }
    bool bon = zs.avail_out == 0 && (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR);
    if (bon && r != Z_STREAM_END) {
        // The buffer is full but the stream did not say it ended: one more byte
        // coming out means the entry is longer than recorded.
        Bytef encore[1];
        zs.next_out = encore;
        zs.avail_out = 1;
        r = inflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out == 0)
            bon = false;
    }
    inflateEnd(&zs);
    if (!bon) {
        rendre();
        return std::nullopt;
    }
    return sortie;
}
