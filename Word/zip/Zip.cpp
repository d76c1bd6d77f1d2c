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
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What an opened archive reads from: an open file, read a piece at a time where it is needed
// (never mapped: a file another program shortens under a mapping kills the process), or bytes.
// Shared by the copies of one Zip, with the running total of the bytes handed out.
struct Zip::Source {
    int fd = -1;        // the file, when read from one
    QByteArray octets;  // otherwise
    qint64 taille = 0;
    // What the file was when it was opened: any read that finds it otherwise (shorter, written
    // since) is a read of a file changing under it.
    qint64 tailleOuverture = 0;
    timespec modification {};
    mutable std::atomic<bool> modifiee{false};
    std::atomic<qint64> totalLu{0};

    ~Source()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Whether the file is still as it was opened; false (and for good) once it is not.
    bool inchangee() const
    {
        if (fd < 0)
            return true;
        if (modifiee.load(std::memory_order_relaxed))
            return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size != tailleOuverture || st.st_mtim.tv_sec != modification.tv_sec
            || st.st_mtim.tv_nsec != modification.tv_nsec) {
            modifiee.store(true);
            return false;
        }
        return true;
    }

    // The bytes [debut, debut + n) into `vers`; false when they are not all there any more.
    // Any thread (positioned reads).
    bool lire(qint64 debut, qint64 n, char *vers) const
    {
        if (debut < 0 || n < 0 || debut + n > taille)
            return false;
        if (fd < 0) {
            std::memcpy(vers, octets.constData() + debut, size_t(n));
            return true;
        }
        while (n > 0) {
            const ssize_t lu = ::pread(fd, vers, size_t(n), off_t(debut));
            if (lu < 0 && errno == EINTR)
                continue;
            if (lu <= 0) {
                modifiee.store(true);
                return false;
            }
            vers += lu;
            debut += lu;
            n -= lu;
        }
        return true;
    }
    std::optional<QByteArray> lire(qint64 debut, qint64 n) const
    {
        QByteArray r(n, Qt::Uninitialized);
        if (!lire(debut, n, r.data()))
            return std::nullopt;
        return r;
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
// The stored bytes of a deflated entry go through the inflater this much at a time.
constexpr qint64 MorceauLu = qint64(256) * 1024;

quint16 lire16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
quint32 lire32(const uchar *p) { return qFromLittleEndian<quint32>(p); }

ErreurWord erreurFichier(QFileDevice::FileError code)
{
    return ErreurWord(code, texteWord("le fichier n’a pas pu être lu"));
}

ErreurWord erreurModifiee()
{
    return ErreurWord(CodeZip::Modifiee, texteWord("archive modifiée pendant sa lecture"));
}

} // namespace

Zip Zip::ouvrir(const QUrl &url)
{
    if (!url.isLocalFile()) {
        throw erreurFichier(QFileDevice::OpenError);
    }
    return ouvrir(url.toLocalFile());
}

Zip Zip::ouvrir(const QString &chemin)
{
    auto source = std::make_shared<Source>();
    source->fd = ouvrirFichierOrdinaire(chemin);
    struct stat st {};
    if (::fstat(source->fd, &st) != 0)
        throw erreurFichier(QFileDevice::ReadError);
    source->taille = source->tailleOuverture = qint64(st.st_size);
    source->modification = st.st_mtim;
    return depuisSource(std::move(source));
}

int Zip::ouvrirFichierOrdinaire(const QString &chemin)
{
    // Without waiting: a FIFO opened for reading would wait for a writer.
    const QByteArray nom = QFile::encodeName(chemin);
    const int fd = nom.isEmpty() ? -1 : ::open(nom.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw erreurFichier(QFileDevice::OpenError);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ErreurWord(QFileDevice::OpenError, texteWord("pas un fichier ordinaire"));
    }
    const int drapeaux = ::fcntl(fd, F_GETFL);
    if (drapeaux >= 0)
        ::fcntl(fd, F_SETFL, drapeaux & ~O_NONBLOCK);
    return fd;
}

Zip Zip::depuisOctets(const QByteArray &octets)
{
    auto source = std::make_shared<Source>();
    source->octets = octets;
    source->taille = source->octets.size();
    return depuisSource(std::move(source));
}

Zip Zip::depuisSource(std::shared_ptr<Source> source)
{
    Zip zip;
    zip.m_source = std::move(source);
    zip.lireRepertoire();
    if (!zip.m_source->inchangee())
        throw erreurModifiee();
    return zip;
}

bool Zip::modifiee() const
{
    return m_source && !m_source->inchangee();
}

QStringList Zip::noms() const
{
    QStringList liste = m_entrees.keys();
    liste.sort();
    return liste;
}

void Zip::lireRepertoire()
{
    const Source &s = *m_source;
    const qint64 n = s.taille;

    // The end record, searched backwards over the last 65557 bytes.
    const qint64 debutQueue = std::max<qint64>(0, n - RechercheFinMax);
    const std::optional<QByteArray> queue = s.lire(debutQueue, n - debutQueue);
    if (!queue)
        throw erreurModifiee();
    const auto *q = reinterpret_cast<const uchar *>(queue->constData());
    qint64 fin = -1;
    for (qint64 i = queue->size() - TailleFin; i >= 0; --i) {
        if (lire32(q + i) == SignatureFin) {
            fin = i;
            break;
        }
    }
    if (fin < 0) {
        // An archive begins with an entry's local header and ends with the end record: the
        // beginning without any end record is an archive cut short (a download or a copy
        // that stopped), not another kind of file.
        uchar debut[4];
        if (n >= 4 && s.lire(0, 4, reinterpret_cast<char *>(debut)) && lire32(debut) == SignatureEnTeteLocal
            && !contientSignatureFin())
            throw ErreurWord(CodeZip::Tronquee, texteWord("archive tronquée"));
        if (!s.inchangee())
            throw erreurModifiee();
        throw ErreurWord(CodeZip::PasUnZip, texteWord("pas un fichier zip"));
    }

    const int total = lire16(q + fin + 10);
    const qint64 p0 = lire32(q + fin + 16);
    // The directory's records, read from where the end record says they start to the end of the
    // archive, wherever that is (a record outside the archive ends the listing).
    QByteArray repertoire;
    if (p0 < n) {
        std::optional<QByteArray> r = s.lire(p0, n - p0);
        if (!r)
            throw erreurModifiee();
        repertoire = std::move(*r);
    }
    const auto *d = reinterpret_cast<const uchar *>(repertoire.constData());
    const qint64 nd = repertoire.size();
    qint64 p = 0;
    m_entrees.reserve(total);
    for (int k = 0; k < total; ++k) {
        // A record that does not lie whole within the archive, or a wrong
        // signature, ends the listing; the entries read so far stand.
        if (p + TailleRepertoire > nd || lire32(d + p) != SignatureRepertoire)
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
        if (p + TailleRepertoire + longueurNom > nd)
            break;
        const QString nom = QString::fromUtf8(reinterpret_cast<const char *>(r + TailleRepertoire),
                                              longueurNom);

        // Data start, from the lengths of the local header itself. An entry whose
        // header or stored bytes reach outside the archive stays listed but reads
        // as absent (debut -1).
        uchar local[TailleEnTeteLocal];
        if (enTete + TailleEnTeteLocal <= n && s.lire(enTete, TailleEnTeteLocal, reinterpret_cast<char *>(local))) {
            const qint64 debut = enTete + TailleEnTeteLocal + lire16(local + 26) + lire16(local + 28);
            if (debut + entree.taille <= n)
                entree.debut = debut;
        }
        m_entrees.insert(nom, entree); // a later record of the same name wins
        p += TailleRepertoire + longueurNom + longueurExtra + longueurCommentaire;
    }
}

bool Zip::contientSignatureFin() const
{
    const Source &s = *m_source;
    const QByteArrayView signature("PK\x05\x06", 4);
    QByteArray morceau;
    for (qint64 debut = 0; debut < s.taille; debut += MorceauLu - 3) {
        const std::optional<QByteArray> m = s.lire(debut, std::min(MorceauLu, s.taille - debut));
        if (!m)
            return true; // not all there: whatever it is, not known to be cut short
        if (QByteArrayView(*m).contains(signature))
            return true;
        if (debut + MorceauLu >= s.taille)
            break;
    }
    return false;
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
    const Source &s = *m_source;

    if (e.methode == 0) {
        std::optional<QByteArray> r = s.lire(e.debut, e.taille);
        if (!r || !s.inchangee()) {
            rendre();
            return std::nullopt;
        }
        return r;
    }

    // Deflated: inflate into a buffer of exactly the recorded size, never more, the stored
    // bytes read a piece at a time. A stream that gives fewer bytes, or more than recorded,
    // reads as absent.
    QByteArray sortie(e.tailleOrigine, Qt::Uninitialized);
    MemoireArbres::grandesPages(sortie.data(), size_t(sortie.size()));
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        rendre();
        return std::nullopt;
    }
    QByteArray morceau(std::min(MorceauLu, std::max<qint64>(e.taille, 1)), Qt::Uninitialized);
    qint64 stockesLus = 0;
    bool lisible = true;
    // The next piece of the stored bytes when the inflater has used the last one.
    const auto alimenter = [&] {
        if (zs.avail_in != 0 || stockesLus >= e.taille)
            return;
        const qint64 n = std::min<qint64>(morceau.size(), e.taille - stockesLus);
        if (!s.lire(e.debut + stockesLus, n, morceau.data())) {
            lisible = false;
            return;
        }
        stockesLus += n;
        zs.next_in = reinterpret_cast<Bytef *>(morceau.data());
        zs.avail_in = uInt(n);
    };
    zs.next_out = reinterpret_cast<Bytef *>(sortie.data());
    zs.avail_out = uInt(e.tailleOrigine);
    int r = Z_OK;
    for (;;) {
        alimenter();
        if (!lisible)
            break;
        r = inflate(&zs, stockesLus == e.taille ? Z_FINISH : Z_NO_FLUSH);
        if (r != Z_OK || zs.avail_out == 0 || (zs.avail_in == 0 && stockesLus == e.taille))
            break;
        // A read nobody waits for any more stops soon.
        if (arret && arret->load(std::memory_order_relaxed))
            break;
    }
    bool bon = lisible && zs.avail_out == 0 && (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR);
    if (bon && r != Z_STREAM_END) {
        // The buffer is full but the stream did not say it ended: one more byte coming out
        // of what is left of the stored bytes means the entry is longer than recorded.
        Bytef encore[1];
        for (;;) {
            alimenter();
            if (!lisible)
                break;
            zs.next_out = encore;
            zs.avail_out = 1;
            r = inflate(&zs, Z_NO_FLUSH);
            if (zs.avail_out == 0) {
                bon = false;
                break;
            }
            if (r != Z_OK || stockesLus == e.taille)
                break;
        }
    }
    inflateEnd(&zs);
    if (!bon || !lisible || (arret && arret->load(std::memory_order_relaxed)) || !s.inchangee()) {
        rendre();
        return std::nullopt;
    }
    return sortie;
}
