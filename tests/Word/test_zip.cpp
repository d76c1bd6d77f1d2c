// ZIP reader (Zip) and writer (ZipEcriture): round trips, the records written,
// damaged and hostile archives, and archives checked by other programs.
#include "Word/lecteur/ImagesEnAvance.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"

#include "common/TestSupport.h"
#include "EcrivainConstructionTest.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <functional>
#include <map>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testsupport::ProcessResult;

// Written as MS-DOS time 0x70E4 (14 * 2048 + 7 * 32 + 9 / 2 = 28900) and date 0x5865 ((2024 -
// 1980) * 512 + 3 * 32 + 5 = 22629). The record tests compare against those two numbers, so
// changing this moment means working them out again.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);

// Neither reader checks bounds: the caller must know that two or four bytes lie at `at`. The value
// is picked up bytewise, so `at` need not be aligned, which matters in ZIP records that follow
// names of any length.
quint16 u16(const QByteArray &b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray &b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
// Overwrites bytes in place without changing the length. data() detaches first, so another
// QByteArray sharing the same buffer keeps its old content.
void put16(QByteArray &b, qint64 at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray &b, qint64 at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
// Low byte first, as ZIP stores its numbers: app32 of 0x04034B50 gives 50 4B 03 04, that is "PK"
// followed by 3 and 4.
void app16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void app32(QByteArray &b, quint32 v) { app16(b, quint16(v & 0xFFFF)); app16(b, quint16(v >> 16)); }

// The same length and seed give the same bytes, so a test can call this again to get the expected
// content instead of keeping a copy. Such bytes do not shrink under DEFLATE, which is how the
// tests obtain entries that stay stored.
QByteArray octetsAleatoires(qint64 n, quint32 graine)
{
    QRandomGenerator g(graine);
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

// Compressible text of exactly `n` bytes. The counter makes each paragraph differ, and the final
// cut may fall in the middle of a tag. It is pure ASCII, so passing it through QString and back to
// UTF-8 changes nothing.
QByteArray texteRepete(qint64 n)
{
    QByteArray b;
    b.reserve(n);
    int i = 0;
    while (b.size() < n)
        b.append("<w:p><w:r><w:t>Paragraphe " + QByteArray::number(i++) + " du texte</w:t></w:r></w:p>\n");
    b.truncate(n);
    return b;
}

// Raw DEFLATE of some bytes, with zlib directly.
QByteArray deflateBrut(const QByteArray &in)
{
    z_stream zs{};
    // The negative window size asks zlib for a bare DEFLATE stream with no zlib header or
    // checksum, which is what a ZIP entry of method 8 holds.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound must come after deflateInit2, since it depends on the chosen settings. With
    // that much room a single call with Z_FINISH completes the stream, so no loop is needed.
    QByteArray out(deflateBound(&zs, uLong(in.size())), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(qint64(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A raw DEFLATE stream of `mio` MiB of zero bytes, made without ever holding them:
// one self-contained, byte-aligned block (after a full flush) repeated.
QByteArray deflateZeros(int mio)
{
    // One MiB is the unit that gets repeated; the compressed result grows by one small block for
    // each MiB asked for.
    const QByteArray zeros(1024 * 1024, '\0');
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Each call goes on with the same z_stream, so the calls below must keep their order. 64 KiB
    // of output is ample, because a MiB of zeros deflates to about a thousandth of its size.
    auto passe = [&](const QByteArray &in, int flush) {
        QByteArray out(64 * 1024, Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        zs.avail_in = uInt(in.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, flush);
        // Counts what this call produced. total_out would not do here, as it adds up over all the
        // calls made on the stream.
        out.truncate(out.size() - zs.avail_out);
        return out;
    };
    const QByteArray premier = passe(zeros, Z_FULL_FLUSH);
    // Compressed after a full flush, so it refers to nothing before it and starts on a byte
    // boundary. That is what allows the same bytes to be appended many times and still inflate.
    const QByteArray bloc = passe(zeros, Z_FULL_FLUSH);
    // With no input left, this writes just the closing block; without it the repeated stream would
    // have no end mark.
    const QByteArray fin = passe(QByteArray(), Z_FINISH);
    deflateEnd(&zs);
    QByteArray flux = premier;
    // Starts at 1 because `premier` already stands for the first MiB: deflateZeros(200) is
    // `premier`, 199 times `bloc`, then `fin`.
    for (int i = 1; i < mio; ++i)
        flux += bloc;
    return flux + fin;
}

// Lower-case hexadecimal, the same form as Python's hexdigest(), so the two can be compared as
// text.
QByteArray sha(const QByteArray &b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// An archive built field by field, to make damaged and lying archives.
struct EntreeBrute {
    QByteArray nom;
    QByteArray stocke;            // the bytes after the local header
    quint16 methode = 0;
    // These two sizes also go into the local header, or into the data descriptor when
    // tailleLocaleZero is set, so a false size is the same in each place it is written.
    qint64 taille = -1;           // in the central record; -1: stocke.size()
    qint64 tailleOrigine = -1;    // in the central record; -1: stocke.size()
    // Null and empty differ here: an empty but non-null name writes a local header whose name has
    // length 0.
    QByteArray nomLocal;          // null: the same as nom
    QByteArray extraLocal;
    QByteArray extraCentral;
    QByteArray commentaire;
    bool tailleLocaleZero = false; // sizes deferred to a data descriptor
    // When 0 or more, replaces the offset of the local header in the central record; the header
    // itself stays where it was laid out.
    qint64 positionForcee = -1;
    // Signature of the central record. Another value makes the directory look broken at this
    // entry, while the local header is unaffected.
    quint32 signature = 0x02014B50;
};

// `entrees` must stay the first member: the tests build archives as ArchiveBrute{{entry, entry}}
// and set the other fields afterwards.
struct ArchiveBrute {
    QList<EntreeBrute> entrees;
    QByteArray avant;              // bytes before the first local header
    // Overrides the entry count in the end record, and `offsetForce` the start of the directory.
    // In both, -1 keeps the true value, so that 0 can be forced as well.
    qint64 totalForce = -1;
    qint64 offsetForce = -1;
    QByteArray commentaire;

    // Writes the local headers with their data, then the central directory, then the end record.
    // Positions are noted while the first part is written, because the directory has to point back
    // at them. Nothing is stored in the object, so a test may call it, change a field using the
    // result, and call it again.
    QByteArray octets() const
    {
        QByteArray b = avant;
        QList<qint64> positions;
        for (const EntreeBrute &e : entrees) {
            // Taken after `avant`, so offsets count from the first byte of the whole array and
            // remain right when something precedes the archive.
            positions.append(b.size());
            const QByteArray nomLocal = e.nomLocal.isNull() ? e.nom : e.nomLocal;
            const qint64 taille = e.taille < 0 ? e.stocke.size() : e.taille;
            const qint64 origine = e.tailleOrigine < 0 ? e.stocke.size() : e.tailleOrigine;
            app32(b, 0x04034B50);
            app16(b, 20);
            // Bit 11 (0x0800) marks the name as UTF-8. Bit 3 (0x0008) announces that the sizes
            // follow the data in a descriptor.
            app16(b, e.tailleLocaleZero ? 0x0808 : 0x0800);
            app16(b, e.methode);
            app16(b, 0);
            // Date 0x21 is 1 * 32 + 1 with year 0, that is 1 January 1980, the earliest date the
            // format can hold.
            app16(b, 0x21);
            // The CRC-32 stays 0 whatever the content, here and in the directory. Tests that
            // expect such content back therefore depend on a reader that does not refuse an entry
            // for its CRC.
            app32(b, 0);
            app32(b, e.tailleLocaleZero ? 0 : quint32(taille));
            app32(b, e.tailleLocaleZero ? 0 : quint32(origine));
            app16(b, quint16(nomLocal.size()));
            app16(b, quint16(e.extraLocal.size()));
            b += nomLocal + e.extraLocal + e.stocke;
            // The descriptor repeats the sizes that the local header left at 0. A reader meeting
            // such an entry has to rely on the central record to know how many bytes to take.
            if (e.tailleLocaleZero) {
                app32(b, 0x08074B50);
                app32(b, 0);
                app32(b, quint32(taille));
                app32(b, quint32(origine));
            }
        }
        // End of the entries and start of the directory; both its offset and its size in the end
        // record derive from this position.
        const qint64 debut = b.size();
        for (int i = 0; i < entrees.size(); ++i) {
            const EntreeBrute &e = entrees[i];
            app32(b, e.signature);
            app16(b, 20);
            app16(b, 20);
            app16(b, 0x0800);
            app16(b, e.methode);
            app16(b, 0);
            app16(b, 0x21);
            app32(b, 0);
            app32(b, quint32(e.taille < 0 ? e.stocke.size() : e.taille));
            app32(b, quint32(e.tailleOrigine < 0 ? e.stocke.size() : e.tailleOrigine));
            app16(b, quint16(e.nom.size()));
            app16(b, quint16(e.extraCentral.size()));
            app16(b, quint16(e.commentaire.size()));
            app16(b, 0);
            app16(b, 0);
            app32(b, 0);
            app32(b, quint32(e.positionForcee >= 0 ? e.positionForcee : positions[i]));
            b += e.nom + e.extraCentral + e.commentaire;
        }
        const qint64 taille = b.size() - debut;
        app32(b, 0x06054B50);
        app16(b, 0);
        app16(b, 0);
        // Cut to 16 bits and written twice, as the count on this disk and the count overall, so a
        // forced total is the same in both fields.
        const quint16 n = quint16(totalForce >= 0 ? totalForce : entrees.size());
        app16(b, n);
        app16(b, n);
        app32(b, quint32(taille));
        app32(b, quint32(offsetForce >= 0 ? offsetForce : debut));
        app16(b, quint16(commentaire.size()));
        return b + commentaire;
    }
};

// The two sizes are left at -1, so octets() takes both from the stored bytes, which is right for
// method 0.
EntreeBrute stockee(const QByteArray &nom, const QByteArray &contenu)
{
    EntreeBrute e;
    e.nom = nom;
    e.stocke = contenu;
    return e;
}

// The original size has to be given here, since octets() would otherwise announce the compressed
// length for it. The compressed size stays at -1 and follows from the stream.
EntreeBrute deflatee(const QByteArray &nom, const QByteArray &contenu)
{
    EntreeBrute e;
    e.nom = nom;
    e.methode = 8;
    e.stocke = deflateBrut(contenu);
    e.tailleOrigine = contenu.size();
    return e;
}

// Opens the bytes; when they open, reads every listed entry. Never expected to
// crash or to read outside the bytes; returns whether the archive opened.
bool ouvrirEtToutLire(const QByteArray &octets, int *lues = nullptr)
{
    // Damaged bytes may end in two ways: the archive opens and some entries are absent, or opening
    // throws one of the two codes below. Any other ErreurWord code is recorded as a test failure,
    // and an exception of another type leaves this function.
    try {
        const Zip zip = Zip::depuisOctets(octets);
        int n = 0;
        for (const QString &nom : zip.noms()) {
            if (zip.lire(nom))
                ++n;
        }
        // Set only when the archive opened; after a refusal the caller's value is untouched, so
        // callers can start from -1.
        if (lues)
            *lues = n;
        return true;
    } catch (const ErreurWord &e) {
        EXPECT_TRUE(e.est(CodeZip::PasUnZip) || e.est(CodeZip::Tronquee)) << e.what();
        return false;
    }
}

// A small archive like a .docx package: deflated text, a stored picture, an empty part.
QByteArray petitPaquet()
{
    // Fixed moment and fixed seed make each call return the same bytes. Tests check the names,
    // texteRepete(3000) and octetsAleatoires(300, 7) again on their own, so a change here has to
    // be repeated there.
    ZipEcriture w(kMoment);
    w.ajouterTexte("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>");
    w.ajouterTexte("word/document.xml", QString::fromUtf8(texteRepete(3000)));
    w.ajouter("word/media/image1.png", octetsAleatoires(300, 7));
    w.ajouter("word/vide.xml", QByteArray());
    w.ajouterTexte(QString::fromUtf8("word/é.xml"), QString::fromUtf8("çà et là"));
    return w.terminer();
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"), or -1.
qint64 etatMemoireKio(const QByteArray &champ)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &ligne : f.readAll().split('\n')) {
        // The colon is part of the match, so a field whose name merely begins the same way is not
        // taken. A line such as "VmRSS:   5120 kB" becomes "5120 kB" once cut and trimmed, and
        // yields 5120.
        if (ligne.startsWith(champ + ':'))
            return ligne.mid(champ.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The growth of this process's peak resident size from the moment it is made: the peak is
// set back to the present size first, so what earlier tests of the process used (a higher
// peak that would hide this one) does not count.
class PicMemoire {
public:
    PicMemoire()
    {
        // On Linux, writing 5 to this file sets the peak resident size back to the present one.
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        m_remisAZero = f.open(QIODevice::WriteOnly) && f.write("5") == 1;
        // QFile buffers the write, so closing is what sends it to the kernel; the starting size
        // must be read after that.
        f.close();
        m_depart = etatMemoireKio("VmRSS");
    }
    // To be checked before croissanceKio(): etatMemoireKio() answers -1 when a field cannot be
    // read, and the difference would then mean nothing.
    bool disponible() const { return m_remisAZero && m_depart >= 0 && etatMemoireKio("VmHWM") >= 0; }
    // Peak so far minus the size at construction, in KiB. Memory that was taken and already given
    // back since then still counts, which is the point of using the peak.
    qint64 croissanceKio() const { return etatMemoireKio("VmHWM") - m_depart; }

private:
    bool m_remisAZero = false;
    qint64 m_depart = -1;
};

} // namespace

// ---------------------------------------------------------------------------
// Round trips

TEST(Zip, AllerRetourGardeNomsEtOctets)
{
    struct Cas {
        QString nom;
        QByteArray contenu;
        int methodeAttendue; // -1: either
    };
    // The expected method follows from the content: 1000 equal letters shrink and get method 8,
    // whereas random bytes, one-byte texts and the empty entry do not and stay stored. Short texts
    // that might go either way carry -1.
    const std::vector<Cas> cas = {
        {"vide", QByteArray(), 0},
        {"mille.txt", QByteArray(1000, 'a'), 8},
        {"hasard.bin", octetsAleatoires(10, 1), 0},
        {"gros-hasard.bin", octetsAleatoires(200000, 2), 0},
        {"word/document.xml", texteRepete(1 << 20), 8},
        {QString::fromUtf8("dossier/Résumé — été.xml"), "<a>é</a>", -1},
        {QString::fromUtf8("日本語/ファイル.xml"), texteRepete(5000), 8},
        {QString::fromUtf8("emoji 😀.txt"), "x", 0},
        {"../evil", "juste un nom", -1},
        {"/absolu/chemin", "encore un nom", -1},
        {"un octet", "z", 0},
    };
    ZipEcriture w(kMoment);
    for (const Cas &c : cas)
        w.ajouter(c.nom, c.contenu);
    const QByteArray archive = w.terminer();

    // entrees() of the writer is expected in the order of the calls to ajouter(), which lets the
    // loop below pair both lists by index.
    ASSERT_EQ(w.entrees().size(), qsizetype(cas.size()));
    for (size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(cas[i].nom.toStdString());
        const ZipEcriture::Entree &e = w.entrees()[qsizetype(i)];
        EXPECT_EQ(e.nom, cas[i].nom.toUtf8());
        if (cas[i].methodeAttendue >= 0) {
            EXPECT_EQ(e.methode, cas[i].methodeAttendue);
        }
        EXPECT_EQ(e.tailleOrigine, cas[i].contenu.size());
        // Compression has to pay: an entry marked as deflated must be strictly smaller than its
        // content, otherwise it is stored and both sizes are equal.
        if (e.methode == 8) {
            EXPECT_LT(e.taille, e.tailleOrigine);
        } else {
            EXPECT_EQ(e.taille, e.tailleOrigine);
        }
    }

    const Zip zip = Zip::depuisOctets(archive);
    EXPECT_EQ(zip.entrees().size(), qsizetype(cas.size()));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom.toStdString());
        const auto lu = zip.lire(c.nom);
        ASSERT_TRUE(lu.has_value());
        EXPECT_EQ(*lu, c.contenu);
    }
    // Names are matched exactly.
    EXPECT_FALSE(zip.lire("VIDE").has_value());
    // "../evil" exists but "evil" does not: the reader must not tidy a path before looking it up.
    EXPECT_FALSE(zip.lire("evil").has_value());
    EXPECT_FALSE(zip.lire("word/document.xml ").has_value());
}

TEST(Zip, OuvrirUnFichierParCheminEtParUrl)
{
    QTemporaryDir dir;
    const QString chemin = dir.filePath("paquet.docx");
    const QByteArray archive = petitPaquet();
    ASSERT_TRUE(testsupport::writeFile(chemin, archive));

    // The local path and its file URL must lead to the same archive, so both go through the same
    // checks.
    for (const Zip &zip : {Zip::ouvrir(chemin), Zip::ouvrir(QUrl::fromLocalFile(chemin))}) {
        EXPECT_EQ(zip.noms(), QStringList({"[Content_Types].xml", "word/document.xml", "word/media/image1.png",
                                           "word/vide.xml", QString::fromUtf8("word/é.xml")}));
        EXPECT_EQ(zip.lire("word/document.xml").value(), texteRepete(3000));
        EXPECT_EQ(zip.lire("word/vide.xml").value(), QByteArray());
    }
    // The file may go away once opened: the archive stays readable.
    const Zip zip = Zip::ouvrir(chemin);
    ASSERT_TRUE(QFile::remove(chemin));
    EXPECT_EQ(zip.lire(QString::fromUtf8("word/é.xml")).value(), QString::fromUtf8("çà et là").toUtf8());
    // Copies share the archive.
    const Zip copie = zip;
    EXPECT_EQ(copie.lire("word/media/image1.png").value(), octetsAleatoires(300, 7));
}

TEST(Zip, EntreesDUnFichierReluesALIdentique)
{
    // Entries of many pages, stored and deflated (the stored bytes read in many pieces): read
    // again, from the archive and its copies, they are what was written, the file gone or not.
    QTemporaryDir dir;
    const QString chemin = dir.filePath("paquet.docx");
    const QByteArray texte = texteRepete(2'000'000);
    const QByteArray aleatoire = octetsAleatoires(300'000, 11);
    ZipEcriture w(kMoment);
    w.ajouter("word/document.xml", texte);
    w.ajouter("word/media/image1.png", aleatoire);
    const QByteArray archive = w.terminer();
    ASSERT_TRUE(testsupport::writeFile(chemin, archive));
    const Zip zip = Zip::ouvrir(chemin);
    // The first two turns read with the file in place, the third after it was deleted. A fresh
    // copy is made in each turn, so copies of an already used archive are covered too.
    for (int tour = 0; tour < 3; ++tour) {
        SCOPED_TRACE(tour);
        if (tour == 2)
            ASSERT_TRUE(QFile::remove(chemin));
        const Zip copie = zip;
        EXPECT_EQ(zip.lire("word/document.xml").value(), texte);
        EXPECT_EQ(copie.lire("word/media/image1.png").value(), aleatoire);
        // Deleting the file does not change its content, so modifiee() must remain false on the
        // third turn as well.
        EXPECT_FALSE(zip.modifiee());
    }
}

TEST(Zip, FichierIlliblesDonneUneErreurFichier)
{
    QTemporaryDir dir;
    // Wrapped as functions so that each opening happens inside the try below, not while the list
    // is being built.
    const std::vector<std::function<Zip()>> cas = {
        [&] { return Zip::ouvrir(dir.filePath("absent.docx")); },
        [&] { return Zip::ouvrir(QUrl::fromLocalFile(dir.filePath("absent.docx"))); },
        [&] { return Zip::ouvrir(QUrl("https://example.invalid/a.docx")); },
        [&] { return Zip::ouvrir(dir.path()); }, // a folder
        [&] { return Zip::ouvrir(QStringLiteral("/dev/zero")); }, // a device that never ends
        [&] { // a FIFO no program writes to: refused at once, not waited on
            const QString tube = dir.filePath("tube.docx");
            if (::mkfifo(QFile::encodeName(tube).constData(), 0600) != 0)
                throw ErreurWord(QFileDevice::OpenError, QStringLiteral("mkfifo"));
            return Zip::ouvrir(tube);
        },
    };
    for (size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            cas[i]();
            ADD_FAILURE() << "no error";
        } catch (const ErreurWord &e) {
            // Trouble with the file itself has the domain "Fichier", and trouble with the bytes in
            // it the domain "Zip"; callers can tell the two apart by this.
            EXPECT_EQ(e.domaine, "Fichier");
            EXPECT_FALSE(e.description.isEmpty());
        }
    }
}

TEST(Zip, UnFichierQuiChangePendantSaLectureEstUneErreurEtJamaisUnArret)
{
    // Opened, then changed by another program before its entries are read: shortened to half,
    // emptied, or written over with as many other bytes (at another time).
    QTemporaryDir dir;
    const QString chemin = dir.filePath("paquet.docx");
    ZipEcriture w(kMoment);
    w.ajouter("word/document.xml", texteRepete(3'000'000));
    w.ajouter("word/media/image1.png", octetsAleatoires(600'000, 3));
    const QByteArray archive = w.terminer();
    struct Cas {
        const char *nom;
        std::function<void()> changer;
    };
    // ReadWrite without truncation replaces the bytes inside the same file. The length stays that
    // of the archive, so size alone cannot reveal the change.
    const auto ecrire = [&](const QByteArray &octets) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(octets), octets.size());
        f.close();
        // Leaves the access time alone and sets the modification time to a fixed one in 2033.
        // Without it, a write landing in the same clock tick as the opening could leave the time
        // unchanged and make the test depend on luck.
        const timespec plusTard[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
        // An ASSERT in this lambda leaves the lambda, not the test, so the checks after the call
        // still run.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), plusTard, 0), 0);
    };
    const Cas cas[] = {
        {"shortened", [&] { ASSERT_TRUE(QFile::resize(chemin, archive.size() / 2)); }},
        {"emptied", [&] { ASSERT_TRUE(QFile::resize(chemin, 0)); }},
        {"written over", [&] { ecrire(octetsAleatoires(archive.size(), 9)); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts from the whole archive again, since the one before left the file
        // changed.
        ASSERT_TRUE(testsupport::writeFile(chemin, archive));
        const Zip zip = Zip::ouvrir(chemin);
        EXPECT_FALSE(zip.modifiee());
        c.changer();
        EXPECT_FALSE(zip.lire("word/document.xml").has_value());
        EXPECT_FALSE(zip.lire("word/media/image1.png").has_value());
        // Asked after the reads, which are what had to notice the change.
        EXPECT_TRUE(zip.modifiee());
        // A file changed and back is still one that changed.
        ASSERT_TRUE(testsupport::writeFile(chemin, archive));
        // Once noticed, the change sticks to this Zip even though the right bytes are back. A
        // reader that merely compared the file again would answer here.
        EXPECT_FALSE(zip.lire("word/media/image1.png").has_value());
    }

    // Another program shortening and rewriting the file over and over while it is opened and
    // read: each read gives the document or an error, never a stop of this process.
    ASSERT_TRUE(testsupport::writeFile(chemin, archive));
    // The two variables shared between the threads, hence atomic: `fin` tells the other thread to
    // stop, and `changements` tells this one that the file really moved under it.
    std::atomic<bool> fin{false};
    std::atomic<int> changements{0};
    std::thread autre([&] {
        for (int i = 0; !fin.load(); ++i) {
            // Odd turns cut the file to a part that varies, a third for i = 1, a fifth for i = 3,
            // half for i = 5; even turns write it whole again.
            if (i % 2)
                QFile::resize(chemin, archive.size() / (2 + i % 5));
            else
                testsupport::writeFile(chemin, archive);
            ++changements;
        }
    });
    int lus = 0, erreurs = 0;
    // At least 200 attempts, and more until 50 changes were made, so a slow start of the other
    // thread cannot let the loop finish against a quiet file.
    for (int i = 0; i < 200 || changements.load() < 50; ++i) {
        try {
            const Zip zip = Zip::ouvrir(chemin);
            const auto doc = zip.lire("word/document.xml");
            const auto image = zip.lire("word/media/image1.png");
            // Content is compared only if both reads succeeded and modifiee() still says false
            // afterwards; an attempt overtaken by a change counts neither as read nor as error.
            if (doc && image && !zip.modifiee()) {
                // EXPECT and not ASSERT: returning from here would destroy a thread that is still
                // joinable, and that ends the process.
                EXPECT_EQ(*doc, texteRepete(3'000'000));
                ++lus;
            }
        } catch (const ErreurWord &) {
            ++erreurs;
        }
    }
    // Must come before join(), as the other thread loops until it sees this.
    fin = true;
    autre.join();
    // How many attempts succeed depends on timing, so one result of either kind is enough. The
    // main thing shown is that the process got this far.
    EXPECT_GT(lus + erreurs, 0);
}

// ---------------------------------------------------------------------------
// The records written

TEST(ZipEcriture, EnregistrementsEcrits)
{
    // One entry for each form: deflated with a two-byte character in its name, stored, and empty.
    // The bytes are then walked with `p`, each record's own lengths giving the start of the next.
    ZipEcriture w(kMoment);
    w.ajouter(QString::fromUtf8("é.txt"), QByteArray(1000, 'a'));
    w.ajouter("b", "0123456789");
    w.ajouter("vide", QByteArray());
    const QByteArray a = w.terminer();

    struct Attendu {
        QByteArray nom;
        quint16 methode;
        QByteArray contenu;
    };
    const std::vector<Attendu> attendus = {
        {"\xC3\xA9.txt", 8, QByteArray(1000, 'a')}, {"b", 0, "0123456789"}, {"vide", 0, QByteArray()}};

    // Local headers, one after the other.
    qint64 p = 0;
    QList<qint64> positions;
    for (const Attendu &t : attendus) {
        SCOPED_TRACE(t.nom.toStdString());
        positions.append(p);
        EXPECT_EQ(u32(a, p), 0x04034B50u);
        EXPECT_EQ(u16(a, p + 4), 20);
        EXPECT_EQ(u16(a, p + 6), 0x0800);
        EXPECT_EQ(u16(a, p + 8), t.methode);
        // Time and date of kMoment, seconds halved: 9 becomes 4, so 14:07:08 is what a reader gets
        // back.
        EXPECT_EQ(u16(a, p + 10), 0x70E4);
        EXPECT_EQ(u16(a, p + 12), 0x5865);
        // The CRC covers the original content, not the stored bytes, also when the entry is
        // deflated. zlib's own function serves as the independent reference.
        EXPECT_EQ(u32(a, p + 14), quint32(::crc32(0, reinterpret_cast<const Bytef *>(t.contenu.constData()),
                                                 uInt(t.contenu.size()))));
        EXPECT_EQ(u32(a, p + 22), quint32(t.contenu.size()));
        EXPECT_EQ(u16(a, p + 26), t.nom.size());
        EXPECT_EQ(u16(a, p + 28), 0);
        EXPECT_EQ(a.mid(p + 30, t.nom.size()), t.nom);
        // Compressed size, at 18; the original size sits at 22. They differ for the first entry
        // and are equal for the other two.
        const qint64 stocke = u32(a, p + 18);
        if (t.methode == 0)
            EXPECT_EQ(a.mid(p + 30 + t.nom.size(), stocke), t.contenu);
        else
            EXPECT_LT(stocke, 1000 / 4);
        // The next record must start right behind the data, so no descriptor is allowed between
        // them. The entry "b" takes 30 + 1 + 10 = 41 bytes.
        p += 30 + t.nom.size() + stocke;
    }
    // Empty entry: method 0, sizes 0, CRC 0.
    EXPECT_EQ(u32(a, positions[2] + 14), 0u);
    EXPECT_EQ(u32(a, positions[2] + 18), 0u);

    // Central directory, in the order the entries were added.
    const qint64 debutRepertoire = p;
    for (size_t i = 0; i < attendus.size(); ++i) {
        const Attendu &t = attendus[i];
        SCOPED_TRACE(t.nom.toStdString());
        const qint64 lh = positions[qsizetype(i)];
        EXPECT_EQ(u32(a, p), 0x02014B50u);
        EXPECT_EQ(u16(a, p + 4), 20);
        EXPECT_EQ(u16(a, p + 6), 20);
        EXPECT_EQ(u16(a, p + 8), 0x0800);
        EXPECT_EQ(u16(a, p + 10), t.methode);
        EXPECT_EQ(u16(a, p + 12), 0x70E4);
        EXPECT_EQ(u16(a, p + 14), 0x5865);
        // The directory must repeat the CRC and both sizes of the local header, so the two are
        // compared with each other here after the local ones were checked above.
        EXPECT_EQ(u32(a, p + 16), u32(a, lh + 14));
        EXPECT_EQ(u32(a, p + 20), u32(a, lh + 18));
        EXPECT_EQ(u32(a, p + 24), u32(a, lh + 22));
        EXPECT_EQ(u16(a, p + 28), t.nom.size());
        // Extra field length, comment length, disk number and internal attributes: the writer
        // leaves all four at 0, so a central record is 46 bytes plus its name.
        for (int off : {30, 32, 34, 36})
            EXPECT_EQ(u16(a, p + off), 0) << off;
        EXPECT_EQ(u32(a, p + 38), 0u);
        EXPECT_EQ(u32(a, p + 42), quint32(lh));
        EXPECT_EQ(a.mid(p + 46, t.nom.size()), t.nom);
        p += 46 + t.nom.size();
    }
    // End record.
    ASSERT_EQ(a.size(), p + 22);
    EXPECT_EQ(u32(a, p), 0x06054B50u);
    EXPECT_EQ(u16(a, p + 4), 0);
    EXPECT_EQ(u16(a, p + 6), 0);
    EXPECT_EQ(u16(a, p + 8), 3);
    EXPECT_EQ(u16(a, p + 10), 3);
    EXPECT_EQ(u32(a, p + 12), quint32(p - debutRepertoire));
    EXPECT_EQ(u32(a, p + 16), quint32(debutRepertoire));
    EXPECT_EQ(u16(a, p + 20), 0);

    // Finishing again gives the same bytes.
    EXPECT_EQ(w.terminer(), a);
}

TEST(ZipEcriture, ArchiveVide)
{
    // With no entry added, the end record alone makes up the archive. The reader must take these
    // 22 bytes as a valid archive with nothing in it, not as a file of another kind.
    ZipEcriture w(kMoment);
    const QByteArray a = w.terminer();
    ASSERT_EQ(a.size(), 22);
    EXPECT_EQ(u32(a, 0), 0x06054B50u);
    EXPECT_EQ(u16(a, 10), 0);
    EXPECT_TRUE(Zip::depuisOctets(a).entrees().isEmpty());
}

TEST(ZipEcriture, Crc32)
{
    EXPECT_EQ(ZipEcriture::crc32(QByteArray()), 0u);
    // 0xCBF43926 is the customary check value of CRC-32 for these nine digits.
    EXPECT_EQ(ZipEcriture::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(ZipEcriture::crc32("a"), 0xE8B7BE43u);
    // Odd and even lengths, below and above a page, so that an implementation working on several
    // bytes at once is also checked on its leftovers. The length serves as seed too.
    for (qint64 n : {1, 7, 255, 4096, 100003}) {
        const QByteArray b = octetsAleatoires(n, quint32(n));
        EXPECT_EQ(ZipEcriture::crc32(b),
                  quint32(::crc32(0, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size()))))
            << n;
    }
}

TEST(ZipEcriture, HeureEtJourMsDos)
{
    struct Cas {
        QDateTime moment;
        quint16 heure;
        quint16 jour;
    };
    // The year alone is held within 1980 to 2107; month, day and time are kept. The last moment of
    // 1979 thus becomes 31 December 1980 with 59 / 2 = 29 for the seconds, and 2150 is written as
    // year 127. An odd second is rounded down.
    const std::vector<Cas> cas = {
        {kMoment, 0x70E4, 0x5865},
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime), 0, 0x0021},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59), Qt::LocalTime), 23 * 2048 + 59 * 32 + 29,
         12 * 32 + 31},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 1), Qt::LocalTime), 0, 0x0021},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58), Qt::LocalTime), 23 * 2048 + 59 * 32 + 29,
         127 * 512 + 12 * 32 + 31},
        // Past the format's last year: written as 2107, never wrapping round.
        {QDateTime(QDate(2150, 6, 15), QTime(12, 0), Qt::LocalTime), 12 * 2048, 127 * 512 + 6 * 32 + 15},
        // No moment: 1 January 1980, 00:00:00.
        {QDateTime(), 0, 0x0021},
        // A UTC moment is stamped in local time (the tests run in UTC).
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC), 0x70E4, 0x5865},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.moment.toString(Qt::ISODate).toStdString());
        // Both values are fixed at construction, so no entry is needed to read them.
        const ZipEcriture w(c.moment);
        EXPECT_EQ(w.heure(), c.heure);
        EXPECT_EQ(w.jour(), c.jour);
    }
}

TEST(ZipEcriture, LimitesDuFormatDonnentUneErreur)
{
    // A name of 65535 bytes is the longest one; one byte more is refused.
    {
        ZipEcriture w(kMoment);
        w.ajouter(QString(65535, 'n'), "x");
        // A refused ajouter() must leave no partial record behind; the output is compared with
        // this copy after both refusals.
        const QByteArray avant = w.sortie();
        try {
            w.ajouter(QString(65536, 'n'), "x");
            ADD_FAILURE() << "no error";
        } catch (const ErreurWord &e) {
            EXPECT_EQ(e.domaine, "Zip");
            EXPECT_TRUE(e.est(CodeZip::NomTropLong));
            EXPECT_FALSE(e.description.isEmpty());
            // Fixes the form of what(): the domain, the number of the code, a colon and the
            // description, in UTF-8. It also pins NomTropLong to the number 3.
            EXPECT_STREQ(e.what(), ("Zip 3: " + e.description).toUtf8().constData());
        }
        // Two-byte characters count as two bytes.
        EXPECT_THROW(w.ajouter(QString(40000, QChar(0xE9)), "x"), ErreurWord);
        EXPECT_EQ(w.sortie(), avant);
        EXPECT_EQ(w.entrees().size(), 1);
        const Zip zip = Zip::depuisOctets(w.terminer());
        EXPECT_EQ(zip.lire(QString(65535, 'n')).value(), "x");
    }
    // 65535 entries is the most; the next one is refused and the archive stays sound.
    {
        // The entry count of the end record has 16 bits, so 65535 is its largest value. Empty
        // entries keep the test quick.
        ZipEcriture w(kMoment);
        for (int i = 0; i < 65535; ++i)
            w.ajouter(QString::number(i), QByteArray());
        try {
            w.ajouter("un de trop", "x");
            ADD_FAILURE() << "no error";
        } catch (const ErreurWord &e) {
            EXPECT_EQ(e.domaine, "Zip");
            EXPECT_TRUE(e.est(CodeZip::ArchiveTropGrande));
        }
        // The writer stays usable after the refusal: terminer() still gives an archive with the
        // 65535 entries accepted before, and the refused name is not in it.
        const Zip zip = Zip::depuisOctets(w.terminer());
        EXPECT_EQ(zip.entrees().size(), 65535);
        EXPECT_EQ(zip.lire("65534").value(), QByteArray());
        EXPECT_FALSE(zip.contient("un de trop"));
    }
}

// ---------------------------------------------------------------------------
// The end record and the central directory

TEST(Zip, PasUnFichierZip)
{
    // The longest comment has 65535 bytes, so an end record of 22 bytes starts at most 65557 bytes
    // from the end. One more byte puts it out of reach of the search.
    QByteArray finLointaine = ArchiveBrute{{stockee("a", "b")}}.octets();
    finLointaine += QByteArray(65536, 'c'); // end record now 65558 bytes from the end

    // The 21-byte case with a signature shows that finding the signature is not enough: the whole
    // end record has to fit. The last case begins with a sound local header and must still give
    // PasUnZip, not Tronquee.
    const std::vector<std::pair<const char *, QByteArray>> cas = {
        {"vide", QByteArray()},
        {"21 octets", QByteArray(21, '\0')},
        {"21 octets avec signature", QByteArray("PK\x05\x06", 4) + QByteArray(17, '\0')},
        {"texte", "Ceci n'est pas une archive, seulement du texte un peu long."},
        {"hasard", octetsAleatoires(5000, 3)},
        {"signature trop loin", finLointaine},
    };
    for (const auto &[nom, octets] : cas) {
        SCOPED_TRACE(nom);
        try {
            Zip::depuisOctets(octets);
            ADD_FAILURE() << "no error";
        } catch (const ErreurWord &e) {
            EXPECT_TRUE(e.est(CodeZip::PasUnZip)) << e.what();
            EXPECT_EQ(e.description, "pas un fichier zip");
        }
    }
    // The same from a file, including an empty one.
    QTemporaryDir dir;
    // The list holds copies of an empty case and a text case; their labels double as file names.
    for (const auto &[nom, octets] : {cas[0], cas[3]}) {
        SCOPED_TRACE(nom);
        const QString chemin = dir.filePath(nom);
        ASSERT_TRUE(testsupport::writeFile(chemin, octets));
        try {
            Zip::ouvrir(chemin);
            ADD_FAILURE() << "no error";
        } catch (const ErreurWord &e) {
            EXPECT_TRUE(e.est(CodeZip::PasUnZip)) << e.what();
        }
    }
}

TEST(Zip, ArchiveTronquee)
{
    // The start of an archive without its end: a copy or a download that stopped. Cut
    // anywhere before its end record, it is said to be cut short, not to be another file.
    const QByteArray entiere = ArchiveBrute{{stockee("a", QByteArray(300, 'a')), deflatee("b", QByteArray(3000, 'b'))}}.octets();
    // From the bare signature of the first local header up to one byte short of the directory's
    // end. Removing 23 bytes takes the end record and the last byte of the directory.
    for (const qsizetype garde : {qsizetype(4), qsizetype(40), entiere.size() / 2, entiere.size() - 23}) {
        SCOPED_TRACE(garde);
        try {
            Zip::depuisOctets(entiere.left(garde));
            ADD_FAILURE() << "no error";
        } catch (const ErreurWord &e) {
            EXPECT_TRUE(e.est(CodeZip::Tronquee)) << e.what();
            EXPECT_EQ(e.description, "archive tronquée");
        }
    }
}

TEST(Zip, CommentaireLePlusLong)
{
    ArchiveBrute brute{{stockee("a.txt", "contenu"), deflatee("b.xml", texteRepete(2000))}};
    brute.commentaire = QByteArray(65535, 'k');
    const QByteArray a = brute.octets();
    // Checks the archive just built and not the reader: 65535 + 22 = 65557, the farthest place at
    // which an end record can be.
    ASSERT_EQ(u32(a, a.size() - 65557), 0x06054B50u);

    const Zip zip = Zip::depuisOctets(a);
    EXPECT_EQ(zip.noms(), QStringList({"a.txt", "b.xml"}));
    EXPECT_EQ(zip.lire("b.xml").value(), texteRepete(2000));
}

TEST(Zip, RepertoireInhabituel)
{
    struct Cas {
        const char *nom;
        ArchiveBrute archive;
        std::map<QString, std::optional<QByteArray>> attendu; // name → content or absent
        int nombre;                                            // entries listed
    };
    EntreeBrute troisiemeFausse = stockee("c", "3");
    // One off the true signature. Listing must stop there, so the sound entry "d" after it is not
    // seen either.
    troisiemeFausse.signature = 0x02014B51;
    EntreeBrute localDifferent = stockee("central", "donnees");
    // The data starts after the local lengths, 30 + 27 + 9 = 66. Using the central ones would give
    // 30 + 7 + 5 = 42 and return part of the name. The lookup itself goes by the central name.
    localDifferent.nomLocal = "un nom local bien plus long";
    localDifferent.extraLocal = QByteArray(9, 'x');
    localDifferent.extraCentral = QByteArray(5, 'y');
    localDifferent.commentaire = "un commentaire";
    EntreeBrute descripteur = deflatee("decrit.xml", texteRepete(4000));
    // The local header then says 0 for both sizes, so the content can be read only if the sizes
    // come from the central record.
    descripteur.tailleLocaleZero = true;
    // The literal is split because "b" is a hexadecimal digit and would otherwise be taken into
    // the \xFE escape. The length is given explicitly as 4. Each of the two invalid bytes is
    // expected as one U+FFFD in the name.
    EntreeBrute nomInvalide = stockee(QByteArray("a\xFF\xFE" "b", 4), "x");
    // A sound deflate stream under another method number is still not read.
    EntreeBrute methodeInconnue = deflatee("bzip2", texteRepete(500));
    methodeInconnue.methode = 12;
    EntreeBrute chiffree = stockee("aes", "0123456789");
    chiffree.methode = 99;

    ArchiveBrute zero{{stockee("a", "1")}};
    zero.totalForce = 0;
    ArchiveBrute plusQuAnnonce{{stockee("a", "1"), stockee("b", "2"), stockee("c", "3")}};
    // The announced count is an upper limit for the listing: the third record is there but is not
    // read.
    plusQuAnnonce.totalForce = 2;
    ArchiveBrute moinsQuAnnonce{{stockee("a", "1")}};
    // The other way round, the listing has to stop where the records end, however many were
    // announced.
    moinsQuAnnonce.totalForce = 500;
    ArchiveBrute prefixe{{stockee("a", "1")}};
    prefixe.avant = "#!/bin/sh\nexit 0\n"; // offsets stay those of the archive as written

    // Of two entries with the same name the later one wins and the name is listed once. Entries
    // with an unsupported method are listed, hence a count of 3, yet read as absent.
    const std::vector<Cas> cas = {
        {"zero entree annoncee", zero, {{"a", std::nullopt}}, 0},
        {"meme nom deux fois", ArchiveBrute{{stockee("x", "premier"), stockee("x", "second")}},
         {{"x", QByteArray("second")}}, 1},
        {"troisieme signature fausse", ArchiveBrute{{stockee("a", "1"), stockee("b", "2"), troisiemeFausse,
                                                     stockee("d", "4")}},
         {{"a", QByteArray("1")}, {"b", QByteArray("2")}, {"c", std::nullopt}, {"d", std::nullopt}}, 2},
        {"nom et extra locaux differents", ArchiveBrute{{localDifferent, stockee("apres", "suite")}},
         {{"central", QByteArray("donnees")}, {"apres", QByteArray("suite")}}, 2},
        {"tailles dans un descripteur", ArchiveBrute{{descripteur, stockee("z", "fin")}},
         {{"decrit.xml", texteRepete(4000)}, {"z", QByteArray("fin")}}, 2},
        {"nom UTF-8 invalide", ArchiveBrute{{nomInvalide}},
         {{QString::fromUtf8("a") + QChar(0xFFFD) + QChar(0xFFFD) + "b", QByteArray("x")}}, 1},
        {"methodes non prises en charge", ArchiveBrute{{methodeInconnue, chiffree, stockee("ok", "1")}},
         {{"bzip2", std::nullopt}, {"aes", std::nullopt}, {"ok", QByteArray("1")}}, 3},
        {"plus de records qu'annonce", plusQuAnnonce, {{"b", QByteArray("2")}, {"c", std::nullopt}}, 2},
        {"moins de records qu'annonce", moinsQuAnnonce, {{"a", QByteArray("1")}}, 1},
        {"octets avant l'archive", prefixe, {{"a", QByteArray("1")}}, 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const Zip zip = Zip::depuisOctets(c.archive.octets());
        EXPECT_EQ(zip.entrees().size(), c.nombre);
        for (const auto &[nom, contenu] : c.attendu) {
            SCOPED_TRACE(nom.toStdString());
            // Compares optionals, so an entry that is absent and one that is present but empty are
            // different results.
            EXPECT_EQ(zip.lire(nom), contenu);
        }
    }
}

// ---------------------------------------------------------------------------
// Damaged, lying and hostile archives

TEST(Zip, TaillesMensongeres)
{
    const QByteArray texte = texteRepete(10000);
    auto avecOrigine = [&](qint64 origine) {
        EntreeBrute e = deflatee("e", texte);
        e.tailleOrigine = origine;
        return e;
    };
    auto avecTaille = [&](EntreeBrute e, qint64 taille) {
        e.taille = taille;
        return e;
    };
    struct Cas {
        const char *nom;
        EntreeBrute entree;
        std::optional<QByteArray> attendu;
    };
    // An entry is returned only if the stream gives exactly the announced number of bytes; one too
    // many or too few makes it absent. An announced size of 0 gives empty content, even with a
    // stream behind it.
    const std::vector<Cas> cas = {
        {"taille exacte", avecOrigine(texte.size()), texte},
        {"un octet de plus annonce", avecOrigine(texte.size() + 1), std::nullopt},
        {"un octet de moins annonce", avecOrigine(texte.size() - 1), std::nullopt},
        {"beaucoup moins annonce", avecOrigine(10), std::nullopt},
        {"taille d'origine nulle", avecOrigine(0), QByteArray()},
        {"flux compresse coupe", avecTaille(deflatee("e", texte), deflateBrut(texte).size() / 2), std::nullopt},
        {"taille stockee au-dela de la fin", avecTaille(stockee("e", "abc"), 1000), std::nullopt},
        {"taille stockee enorme", avecTaille(stockee("e", "abc"), 0xFFFFFFFF), std::nullopt},
        {"flux deflate invalide", [] {
             // In a stream of 0xFF the first block already has the reserved type 3, so inflating
             // fails at once.
             EntreeBrute e = stockee("e", QByteArray(64, '\xFF'));
             e.methode = 8;
             e.tailleOrigine = 1000;
             return e;
         }(), std::nullopt},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The sound neighbour checks that one lying entry does not spoil the rest of the archive.
        const Zip zip = Zip::depuisOctets(ArchiveBrute{{c.entree, stockee("voisin", "v")}}.octets());
        EXPECT_EQ(zip.lire("e"), c.attendu);
        EXPECT_EQ(zip.lire("voisin").value(), "v");
    }
}

TEST(Zip, DecalagesHorsDeLArchive)
{
    auto modifiee = [](std::function<void(EntreeBrute &)> f) {
        EntreeBrute e = stockee("e", "contenu");
        f(e);
        return e;
    };
    struct Cas {
        const char *nom;
        ArchiveBrute archive;
        int nombre;
        bool absente; // the entry "e" must read as absent
    };
    ArchiveBrute repertoireLoin{{stockee("e", "contenu")}};
    repertoireLoin.offsetForce = 0xFFFFFFF0;
    ArchiveBrute repertoireJusteAvantFin{{stockee("e", "contenu")}};
    repertoireJusteAvantFin.offsetForce = -1;
    const QByteArray base = repertoireJusteAvantFin.octets();
    // The archive has 107 bytes: 38 for the entry, 47 for its central record, 22 for the end
    // record. The forced offset is 75, and a record of at least 46 bytes starting there would
    // reach 121.
    repertoireJusteAvantFin.offsetForce = base.size() - 22 - 10; // a record would cross the end record
    ArchiveBrute commentaireMenteur{{stockee("e", "contenu")}};

    // With the same 107 bytes, a local header at 80 would end at 110 and cannot be read, whereas
    // one at 40 fits and falls inside the directory, which starts at 38. Only in that last case is
    // the outcome left open.
    const std::vector<Cas> cas = {
        {"repertoire au-dela de la fin", repertoireLoin, 0, true},
        {"repertoire qui deborde", repertoireJusteAvantFin, 0, true},
        {"en-tete local au-dela de la fin",
         ArchiveBrute{{modifiee([](EntreeBrute &e) { e.positionForcee = 0xFFFFFF00; })}}, 1, true},
        {"en-tete local juste avant la fin",
         ArchiveBrute{{modifiee([](EntreeBrute &e) { e.positionForcee = 80; })}}, 1, true},
        // Whatever lies there is taken as a header: no crash, whatever it reads.
        {"en-tete local dans le repertoire",
         ArchiveBrute{{modifiee([](EntreeBrute &e) { e.positionForcee = 40; })}}, 1, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        int lues = -1;
        ASSERT_TRUE(ouvrirEtToutLire(c.archive.octets(), &lues));
        const Zip zip = Zip::depuisOctets(c.archive.octets());
        EXPECT_EQ(zip.entrees().size(), c.nombre);
        if (c.absente)
            EXPECT_FALSE(zip.lire("e").has_value());
    }

    // Lengths in the local header that point past the end of the archive.
    ArchiveBrute a{{stockee("e", "contenu")}};
    QByteArray octets = a.octets();
    // Offsets 26 and 28 hold the name and extra lengths of the first local header. With both at
    // 65535 the data would start at 131100, far past the end.
    put16(octets, 26, 0xFFFF);
    put16(octets, 28, 0xFFFF);
    EXPECT_FALSE(Zip::depuisOctets(octets).lire("e").has_value());
    // A name length in the central directory past the end stops the listing.
    octets = a.octets();
    // The directory offset is at 16 in the 22-byte end record, hence 6 bytes before the end when
    // there is no comment.
    const qint64 repertoire = u32(octets, octets.size() - 6);
    put16(octets, repertoire + 28, 0xFFFF);
    EXPECT_TRUE(Zip::depuisOctets(octets).entrees().isEmpty());
}

TEST(Zip, ArchivesCoupeesEtAbimees)
{
    const QByteArray archive = petitPaquet();
    const Zip intacte = Zip::depuisOctets(archive);

    // Cut at every length: never a crash; an entry read is always the right one.
    for (qint64 n = 0; n < archive.size(); ++n) {
        const QByteArray coupe = archive.left(n);
        try {
            const Zip zip = Zip::depuisOctets(coupe);
            for (const QString &nom : zip.noms()) {
                const auto lu = zip.lire(nom);
                // A cut archive might list a name the whole one lacks, and there would then be
                // nothing to compare with.
                if (lu && intacte.contient(nom))
                    EXPECT_EQ(*lu, intacte.lire(nom).value()) << n << nom.toStdString();
            }
        } catch (const ErreurWord &e) {
            EXPECT_EQ(e.domaine, "Zip");
        }
    }
    // A piece taken out of the middle, the end kept: offsets point past the end.
    for (qint64 debut : {qint64(0), qint64(10), archive.size() / 3, archive.size() / 2}) {
        for (qint64 longueur : {1, 30, 200, 1000}) {
            QByteArray abimee = archive;
            abimee.remove(debut, longueur);
            // Content is not compared here: with bytes missing, an offset may land on other data.
            // What counts is that opening and reading end in one of the accepted ways.
            EXPECT_NO_FATAL_FAILURE(ouvrirEtToutLire(abimee));
        }
    }
    // Every byte overwritten in turn with a few values.
    for (qint64 i = 0; i < archive.size(); ++i) {
        for (char v : {'\0', '\xFF', '\x80', '\x7F'}) {
            // A fresh copy each time, so the damage is one byte at a time and does not pile up.
            QByteArray abimee = archive;
            abimee[i] = v;
            ouvrirEtToutLire(abimee);
        }
    }
    // Random bytes over the central directory and the local headers.
    QRandomGenerator g(11);
    for (int essai = 0; essai < 3000; ++essai) {
        QByteArray abimee = archive;
        for (int k = 0; k < 4; ++k)
            abimee[g.bounded(int(abimee.size()))] = char(g.bounded(256));
        ouvrirEtToutLire(abimee);
    }
}

TEST(Zip, BombeLueCommeAbsente)
{
    // 1 GiB of zeros in about 1 MB, announced as 1000 bytes.
    const QByteArray flux = deflateZeros(1024);
    EntreeBrute bombe;
    bombe.nom = "word/document.xml";
    bombe.methode = 8;
    bombe.stocke = flux;
    // The gap between this and the real 1 GiB is the point: a reader that inflates until the
    // stream ends would show up in the memory measured below.
    bombe.tailleOrigine = 1000;
    const QByteArray archive = ArchiveBrute{{bombe, stockee("sain", "ok")}}.octets();

    // Something large held and let go before, as an earlier test may leave behind: it must
    // not hide what the read below uses.
    {
        QByteArray avant(256 << 20, '\0');
        // Touches one byte in each 4096 so that the pages are really resident and raise the peak.
        for (qsizetype i = 0; i < avant.size(); i += 4096)
            avant[i] = char(i);
    }
    // Made after the archive was built, so the memory holding its bytes is part of the starting
    // size and not of the growth.
    const PicMemoire pic;
    if (!pic.disponible())
        GTEST_SKIP() << "this system cannot reset the peak resident size (/proc/self/clear_refs)";
    const Zip zip = Zip::depuisOctets(archive);
    EXPECT_FALSE(zip.lire("word/document.xml").has_value());
    EXPECT_EQ(zip.lire("sain").value(), "ok");
    // 64 MiB leaves room for the allocator and small buffers, yet is a sixteenth of what the
    // stream would inflate to.
    EXPECT_LT(pic.croissanceKio(), 64 * 1024) << "the reader allocated far more than announced";
}

TEST(Zip, PlafondsDeTaille)
{
    // Announced sizes over the cap of one entry read as absent, before inflating.
    {
        EntreeBrute grande = deflatee("grande", QByteArray(10, 'a'));
        // The stream holds ten bytes, so the announced size is what has to cause the refusal.
        grande.tailleOrigine = Zip::TailleMaxEntree + 1;
        EntreeBrute stockeeGrande = stockee("stockee", "abc");
        stockeeGrande.taille = Zip::TailleMaxEntree + 1;
        const Zip zip = Zip::depuisOctets(ArchiveBrute{{grande, stockeeGrande}}.octets());
        EXPECT_FALSE(zip.lire("grande").has_value());
        EXPECT_FALSE(zip.lire("stockee").has_value());
    }
    // Six honest entries of 200 MiB each: the first five fit in the archive's total,
    // the sixth would pass it and reads as absent, from any copy of the archive.
    {
        const QByteArray flux = deflateZeros(200);
        ArchiveBrute brute;
        for (int i = 0; i < 6; ++i) {
            EntreeBrute e;
            e.nom = "z" + QByteArray::number(i);
            e.methode = 8;
            e.stocke = flux;
            e.tailleOrigine = qint64(200) * 1024 * 1024;
            brute.entrees.append(e);
        }
        const Zip zip = Zip::depuisOctets(brute.octets());
        const Zip copie = zip;
        for (int i = 0; i < 5; ++i) {
            // Even turns read through `zip` and odd ones through `copie`, so five reads fit only
            // into a total that both share. The bytes of each turn are released before the next,
            // and yet they go on counting.
            const auto lu = (i % 2 ? copie : zip).lire("z" + QString::number(i));
            ASSERT_TRUE(lu.has_value()) << i;
            EXPECT_EQ(lu->size(), qint64(200) * 1024 * 1024);
        }
        // Five entries make 1000 MiB and a sixth would make 1200, so the test holds for a total
        // cap from 1000 up to just under 1200 MiB.
        EXPECT_FALSE(copie.lire("z5").has_value());
        // A fresh opening of the same bytes starts a new total.
        EXPECT_TRUE(Zip::depuisOctets(brute.octets()).lire("z5").has_value());
    }
}

TEST(Zip, UnNomEnChemin)
{
    // Names that look like paths are only names: reading creates no file anywhere.
    QTemporaryDir dir;
    // The archive lies one folder down, so that a file written to "../evil" would appear in the
    // temporary folder listed at the end.
    const QString dossier = dir.filePath("dedans");
    QDir().mkpath(dossier);
    ZipEcriture w(kMoment);
    const QStringList noms = {"../evil", "../../evil2", "/tmp/evil3", "a/../../evil4", "C:\\evil5"};
    for (const QString &nom : noms)
        w.ajouterTexte(nom, "mal");
    const QString chemin = dossier + "/a.zip";
    ASSERT_TRUE(testsupport::writeFile(chemin, w.terminer()));
    const Zip zip = Zip::ouvrir(chemin);
    for (const QString &nom : noms)
        EXPECT_EQ(zip.lire(nom).value(), "mal");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"dedans"}));
    EXPECT_EQ(QDir(dossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"a.zip"}));
    EXPECT_FALSE(QFile::exists("/tmp/evil3"));
}

TEST(Zip, LectureEnAvanceCompteeQuandElleEstPrise)
{
    // Read without counting, an entry gives what lire() gives; its bytes count against the
    // archive's total only when compter() takes them, shared by the copies of the archive.
    EntreeBrute abimee = stockee("abimee", QByteArray(64, '\xFF'));
    abimee.methode = 8;
    abimee.tailleOrigine = 1000;
    const QByteArray archive = ArchiveBrute{{deflatee("texte", texteRepete(10000)), stockee("stockee", "xyz"),
                                             stockee("vide", QByteArray()), abimee}}
                                   .octets();
    const QStringList noms = {"texte", "stockee", "vide", "abimee", "absente"};
    for (const QString &nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        // Two separate openings, so the bytes that lire() counts cannot influence the uncounted
        // read. Failures are compared too: a damaged or missing entry must be absent both ways.
        EXPECT_EQ(Zip::depuisOctets(archive).lireSansCompter(nom), Zip::depuisOctets(archive).lire(nom));
    }

    const Zip zip = Zip::depuisOctets(archive);
    const Zip copie = zip;
    // Leaves exactly three bytes of the total, the size of "xyz". The read through the copy uses
    // them up, and after that even one byte more is refused.
    EXPECT_TRUE(zip.compter(Zip::TailleMaxTotale - 3));
    EXPECT_EQ(copie.lire("stockee").value(), "xyz"); // exactly at the cap
    EXPECT_FALSE(zip.lire("texte").has_value());
    EXPECT_FALSE(copie.compter(1));
    // Zero bytes still fit when the total is used up, which is why the empty entry on the next
    // line can be read.
    EXPECT_TRUE(copie.compter(0));
    EXPECT_EQ(zip.lire("vide").value(), QByteArray());
    EXPECT_EQ(copie.lireSansCompter("texte").value(), texteRepete(10000));
    // The same entry was read above and is refused now: each counted read takes its bytes again,
    // also for an entry already read.
    EXPECT_FALSE(zip.lire("stockee").has_value());
}

TEST(Zip, LectureEnAvanceParTranchesCommeEnUneFois)
{
    // A read that can be stopped inflates a slice at a time: whole, lying or damaged, an
    // entry of several megabytes gives what the single inflation of lire() gives; once stopped,
    // nothing.
    const QByteArray texte = texteRepete(3 * 1024 * 1024 + 123);
    const QByteArray flux = deflateBrut(texte);
    auto avec = [&](qint64 origine, QByteArray stocke) {
        EntreeBrute e;
        e.nom = "e";
        e.methode = 8;
        e.stocke = stocke;
        e.tailleOrigine = origine;
        return e;
    };
    // Changing `abime` detaches it from `flux`, which the other cases still need intact. XOR with
    // a non-zero value makes sure that each of the 64 bytes really changes.
    QByteArray abime = flux;
    for (qsizetype i = flux.size() / 2; i < flux.size() / 2 + 64; ++i)
        abime[i] = char(abime[i] ^ 0xA5);
    struct Cas {
        const char *nom;
        EntreeBrute entree;
    };
    const Cas cas[] = {
        {"taille exacte", avec(texte.size(), flux)},
        {"un octet de plus annonce", avec(texte.size() + 1, flux)},
        {"un octet de moins annonce", avec(texte.size() - 1, flux)},
        {"un megaoctet de moins annonce", avec(texte.size() - (1 << 20), flux)},
        {"flux coupe", avec(texte.size(), flux.left(flux.size() / 2))},
        {"flux abime", avec(texte.size(), abime)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const Zip zip = Zip::depuisOctets(ArchiveBrute{{c.entree}}.octets());
        std::atomic<bool> arret{false};
        const auto attendu = zip.lire("e");
        // lire() is the reference for the sliced read, so for a damaged stream the test needs no
        // opinion on the result, just that both agree.
        EXPECT_EQ(zip.lireSansCompter("e", &arret), attendu);
        // The content is pinned for the sound case, otherwise two reads that both fail would
        // satisfy the comparison. string_view compares the text and not the pointers.
        if (std::string_view(c.nom) == "taille exacte")
            EXPECT_EQ(attendu, texte);
        arret = true;
        // The flag is set before the call, so this shows that a stop already asked for gives
        // nothing, even for a sound entry.
        EXPECT_FALSE(zip.lireSansCompter("e", &arret).has_value());
    }
}

TEST(ImagesEnAvance, EntreesLuesEnAvanceCommeLArchiveLesDonne)
{
    const QByteArray png = construction::image(7, 5);
    const QByteArray coupe = png.left(png.size() / 2);
    EntreeBrute annoncee = deflatee("grande", "abc");
    annoncee.tailleOrigine = ImagesEnAvance::EntreeMax + 1;
    EntreeBrute abimee = stockee("abimee", QByteArray(64, '\xFF'));
    abimee.methode = 8;
    abimee.tailleOrigine = 1000;
    EntreeBrute methode = stockee("methode", "abc");
    methode.methode = 12;
    const Zip zip = Zip::depuisOctets(ArchiveBrute{{deflatee("a.png", png), stockee("coupe.png", coupe),
                                                    stockee("vide.png", QByteArray()), annoncee, abimee, methode,
                                                    stockee("texte", "pas une image")}}
                                          .octets());
    ImagesEnAvance avance(zip, {"a.png", "coupe.png", "a.png", "absente.png", "vide.png", "grande", "abimee",
                                "methode", "texte"});
    // Repeats, missing and empty entries, and those the archive refuses or that are too large
    // are left to the reader.
    EXPECT_EQ(avance.retenues(), QStringList({"a.png", "coupe.png", "abimee", "texte"}));
    // The worker runs on its own, so its end is waited for, up to a minute. The check after it
    // turns a timeout into a clear failure.
    QTest::qWaitFor([&] { return avance.termine(); }, 60000);
    ASSERT_TRUE(avance.termine());

    struct Cas {
        const char *nom;
        std::optional<QByteArray> octets; // none: not read ahead
        QSize taille;                     // from the probe; invalid: no probe result
    };
    // Order matters: the last line asks again for "a.png", which the first has already taken. For
    // a cut picture or plain text the bytes are handed over but without a header result.
    const Cas cas[] = {
        {"a.png", png, QSize(7, 5)},
        {"coupe.png", coupe, QSize()},
        {"texte", QByteArray("pas une image"), QSize()},
        {"abimee", std::nullopt, QSize()},
        {"grande", std::nullopt, QSize()},
        {"vide.png", std::nullopt, QSize()},
        {"absente.png", std::nullopt, QSize()},
        {"a.png", std::nullopt, QSize()}, // handed out once
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const auto lue = avance.prendre(QString::fromLatin1(c.nom));
        ASSERT_EQ(lue.has_value(), c.octets.has_value());
        if (!lue)
            continue;
        EXPECT_EQ(lue->octets, *c.octets);
        EXPECT_EQ(lue->entete.has_value(), c.taille.isValid());
        if (lue->entete) {
            EXPECT_EQ(lue->entete->format, QByteArray("png"));
            EXPECT_EQ(lue->entete->size, c.taille);
        }
    }
    // Nothing read ahead was counted against the archive's total.
    EXPECT_TRUE(zip.compter(Zip::TailleMaxTotale));

    // The entries read ahead stay within the total bound, in the order given; the worker
    // is stopped and joined however far it went.
    ArchiveBrute grandes;
    QStringList noms;
    for (int i = 0; i < 5; ++i) {
        EntreeBrute e = deflatee("g" + QByteArray::number(i), "abc");
        // The entries hold three bytes each; the announced size is what is weighed against the
        // bound when choosing what to keep.
        e.tailleOrigine = ImagesEnAvance::EntreeMax;
        grandes.entrees.append(e);
        noms.append("g" + QString::number(i));
    }
    grandes.entrees.append(stockee("petite", "abc"));
    noms.append("petite");
    // Whole entries of the largest size that fit in the total. The assertion makes sure that at
    // least one of the five does not, as the test would otherwise not reach the bound.
    const qint64 tenues = ImagesEnAvance::TotalMax / ImagesEnAvance::EntreeMax;
    ASSERT_LT(tenues, 5);
    ImagesEnAvance bornee(Zip::depuisOctets(grandes.octets()), noms);
    // The kept names are a prefix of the list: once an entry does not fit, "petite" after it is
    // not taken either.
    EXPECT_EQ(bornee.retenues(), noms.mid(0, tenues));

    // No worker at all for nothing to read.
    const ImagesEnAvance rien(zip, {"absente.png", "vide.png"});
    EXPECT_TRUE(rien.retenues().isEmpty());
    EXPECT_TRUE(rien.termine());
}

// ---------------------------------------------------------------------------
// Other programs

namespace {

// A python3 that can import the module, or empty.
QString pythonAvec(const QString &module)
{
    // The system interpreter is tried first, then the one on the PATH. Each is really run with the
    // import, since an interpreter may exist without the module, and the first to succeed is
    // returned.
    for (const QString &p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        if (!p.startsWith('/') && !testsupport::haveProgram(p))
            continue;
        if (p.startsWith('/') && !QFile::exists(p))
            continue;
        const ProcessResult r = testsupport::run(p, {"-c", "import " + module}, 30000);
        if (r.exitCode == 0)
            return p;
    }
    return {};
}

// Python's view of an archive: name → SHA-256 of the content, after testzip().
const char *kListePython = R"(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    out = {"bad": bad, "entries": {i.filename: hashlib.sha256(z.read(i)).hexdigest() for i in z.infolist()}}
print(json.dumps(out))
)";

// Returns nothing because ASSERT needs a void function; a fatal failure in here ends this
// comparison and not the calling test.
void comparerAPython(const QString &python, const QString &chemin)
{
    const ProcessResult r = testsupport::run(python, {"-c", kListePython, chemin}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // testzip() gives None when each CRC matches, which becomes null in the JSON. A missing key is
    // undefined and not null, so output of another shape fails as well.
    EXPECT_TRUE(o.value("bad").isNull()) << r.out.toStdString();
    const QJsonObject entrees = o.value("entries").toObject();

    const Zip zip = Zip::ouvrir(chemin);
    ASSERT_FALSE(entrees.isEmpty());
    QStringList nomsPython = entrees.keys();
    // noms() is expected in the sort order of QString, not in the order of the archive, so
    // Python's names are sorted the same way.
    nomsPython.sort();
    EXPECT_EQ(nomsPython, zip.noms());
    for (auto it = entrees.begin(); it != entrees.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto lu = zip.lire(it.key());
        ASSERT_TRUE(lu.has_value());
        EXPECT_EQ(QString::fromLatin1(sha(*lu)), it.value().toString());
    }
}

} // namespace

TEST(ZipExterne, UnzipEtPythonAcceptentNosArchives)
{
    QTemporaryDir dir;
    // Mixes deflated, stored and empty entries with names outside ASCII, so the other programs
    // have to agree on methods, CRCs and the UTF-8 flag.
    ZipEcriture w(kMoment);
    w.ajouterTexte("[Content_Types].xml", "<Types/>");
    w.ajouterTexte("word/document.xml", QString::fromUtf8(texteRepete(200000)));
    w.ajouter("word/media/image1.png", octetsAleatoires(5000, 5));
    w.ajouter("docProps/vide.xml", QByteArray());
    w.ajouterTexte(QString::fromUtf8("word/Résumé été.xml"), QString::fromUtf8("<t>çà</t>"));
    w.ajouterTexte(QString::fromUtf8("日本/文書.xml"), QString::fromUtf8(texteRepete(3000)));
    const QString chemin = dir.filePath("nous.zip");
    ASSERT_TRUE(testsupport::writeFile(chemin, w.terminer()));

    // Run before Python is looked for, because the skip below would otherwise leave it out. A
    // missing unzip is a failure here, a missing Python just a skip.
    if (testsupport::haveProgram("unzip")) {
        const ProcessResult r = testsupport::run("unzip", {"-t", chemin});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("No errors detected")) << r.out.toStdString();
    } else {
        ADD_FAILURE() << "unzip is missing (scripts/setup installs it)";
    }
    const QString python = pythonAvec("zipfile");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    comparerAPython(python, chemin);
}

TEST(ZipExterne, PaquetEcritParPythonDocx)
{
    const QString python = pythonAvec("docx");
    if (python.isEmpty())
        GTEST_SKIP() << "python3-docx missing";
    QTemporaryDir dir;
    const QString chemin = dir.filePath("python.docx");
    const char *script = R"(
import sys, docx
d = docx.Document()
d.add_heading("Titre été", 0)
for i in range(200):
    d.add_paragraph("Paragraphe %d, avec des accents : é à ç ü." % i)
t = d.add_table(rows=3, cols=3)
t.cell(0, 0).text = "case"
d.save(sys.argv[1])
)";
    const ProcessResult r = testsupport::run(python, {"-c", script, chemin});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    comparerAPython(python, chemin);
    const Zip zip = Zip::ouvrir(chemin);
    // The script numbers its paragraphs from 0 to 199, so finding the last one shows that the part
    // was read to its end.
    EXPECT_TRUE(zip.lire("word/document.xml").value().contains("Paragraphe 199"));
}

TEST(ZipExterne, PaquetEcritParLibreOffice)
{
    if (!testsupport::haveProgram("soffice"))
        GTEST_SKIP() << "soffice missing";
    // Looked up here but tested for at the very end, so the checks on the converted document run
    // even without Python.
    const QString python = pythonAvec("zipfile");
    QTemporaryDir dir;
    const QString source = dir.filePath("lettre.txt");
    QByteArray texte;
    for (int i = 0; i < 100; ++i)
        texte += "Ligne " + QByteArray::number(i) + " d'une lettre écrite en français.\n";
    ASSERT_TRUE(testsupport::writeFile(source, texte));
    const ProcessResult r = testsupport::convertirAvecLibreOffice(dir.path(), {source}, "docx", 180000, "soffice");
    const QString chemin = dir.filePath("lettre.docx");
    // Success is judged by the file that should have been made; the converter's output is shown
    // when it is not there.
    ASSERT_TRUE(QFile::exists(chemin)) << r.out.toStdString() << r.err.toStdString();
    const Zip zip = Zip::ouvrir(chemin);
    EXPECT_TRUE(zip.lire("word/document.xml").value().contains("Ligne 99"));
    EXPECT_TRUE(zip.lire("[Content_Types].xml").has_value());
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    comparerAPython(python, chemin);
}
