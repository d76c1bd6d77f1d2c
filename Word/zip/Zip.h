#pragma once
// Reader of ZIP archives as .docx packages use them: stored and deflated entries,
// UTF-8 names, no ZIP64, no encryption, one disk. The central directory is listed
// once when the archive is opened; each entry is read from the file and inflated only when
// asked for. Reading changes nothing but the shared running total (atomic): one archive, or
// its copies, may be read from several threads at once.
//
// A file is read, never mapped: another program may shorten or rewrite it while it is read
// (a sync client, an editor saving it). Each read checks that the file is still what it was
// when opened; one that is not reads as absent, and modifiee() then tells why.
//
// Hostile archives are normal input: every offset and length is checked against
// the archive, entries larger than the caps below read as absent, and no path is
// ever built from an entry name (the reader only hands out bytes by name).
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

class Zip {
public:
    // Largest entry handed out (uncompressed), and largest total of the entries
    // handed out by one archive (and its copies): larger ones read as absent.
    static constexpr qint64 TailleMaxEntree = qint64(256) * 1024 * 1024;
    static constexpr qint64 TailleMaxTotale = qint64(1024) * 1024 * 1024;

    // One entry of the central directory.
    struct Entree {
        qint64 debut = -1;        // offset of the stored bytes in the archive; -1 when the
                                  // local header lies outside the archive
        quint16 methode = 0;      // 0 stored, 8 deflated; others read as absent
        qint64 taille = 0;        // stored (compressed) size
        qint64 tailleOrigine = 0; // uncompressed size
    };

    // Opens the archive file and lists its central directory. Throws ErreurWord: domain
    // "Fichier" when the file cannot be read or is no regular file (a FIFO, a device: refused
    // at once, never waited on), CodeZip::Modifiee when it changed while its directory was
    // read, CodeZip::Tronquee when it starts as a ZIP archive but its end is missing,
    // CodeZip::PasUnZip when it is no ZIP archive at all.
    static Zip ouvrir(const QString &chemin);
    static Zip ouvrir(const QUrl &url);
    // The same from bytes already in memory.
    static Zip depuisOctets(const QByteArray &octets);

    // The uncompressed bytes of the entry of exactly that name (case-sensitive),
    // or absent: no such entry, an unsupported method, a damaged or lying entry,
    // or one over the caps. An entry of uncompressed size 0 gives empty bytes.
    std::optional<QByteArray> lire(const QString &nom) const;

    // Reading ahead of need (another thread may call these on a copy of the archive while
    // lire() runs): lireSansCompter reads as lire() would, but counts nothing against the
    // archive's total; compter then counts bytes so read when they are taken, as lire()
    // would have counted them at that moment. False (and nothing counted) when the total
    // would pass its cap: lire() would then have read the entry as absent. When `arret` is
    // given, lireSansCompter gives up (absent) soon after it is set, even inside a large entry.
    std::optional<QByteArray> lireSansCompter(const QString &nom, const std::atomic<bool> *arret = nullptr) const;
    bool compter(qint64 taille) const;
    // The bytes that reading that entry gives, from what the directory says; none when lire()
    // reads it as absent whatever the running total (missing, outside the archive, of an
    // unknown method, or over the entry cap).
    std::optional<qint64> tailleLue(const QString &nom) const;

    bool contient(const QString &nom) const { return m_entrees.contains(nom); }
    const QHash<QString, Entree> &entrees() const { return m_entrees; }
    QStringList noms() const; // sorted

    // True once a read (by this archive or a copy) found the file other than it was when opened:
    // shorter, or written since. Entries read as absent from then on; whatever a reader made of
    // the archive is to be dropped (CodeZip::Modifiee).
    bool modifiee() const;

    // A file descriptor of a regular file open for reading, opened without waiting (a FIFO
    // would wait for a writer). Throws ErreurWord (domain "Fichier") when the file cannot be
    // opened or is no regular file.
    static int ouvrirFichierOrdinaire(const QString &chemin);

private:
    struct Source;
    Zip() = default;
    static Zip depuisSource(std::shared_ptr<Source> source);
    void lireRepertoire();
    bool contientSignatureFin() const; // "PK\5\6" anywhere in the archive
    std::optional<qint64> tailleProduite(const Entree &e) const; // see tailleLue
    std::optional<QByteArray> lireEntree(const QString &nom, bool compte, const std::atomic<bool> *arret = nullptr) const;

    std::shared_ptr<Source> m_source;
    QHash<QString, Entree> m_entrees;
};
