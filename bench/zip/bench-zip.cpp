// Reading a large .docx-like archive: Zip::lire of every entry beside zlib's own
// inflate of the same raw DEFLATE bytes, read from the file in one piece, into a fresh
// buffer of the known size (what uncompress() does, without the zlib header and checksum). The two sides run in turn,
// seven times each; each is reported by its median.
// Prints "name: value" lines.
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"
#include "bench/common/Mesure.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// About `taille` bytes of WordprocessingML-like text with varied words.
QByteArray documentXml(qint64 taille)
{
    static const char *mots[] = {"le", "document", "texte", "paragraphe", "une", "page", "avec", "des",
                                 "styles", "marges", "colonne", "tableau", "image", "note", "été",
                                 "français", "écrire", "Velmora", "lettre", "facture"};
    // The fixed seed gives the same bytes for the same size, so archives are comparable between
    // runs.
    QRandomGenerator g(42);
    QByteArray b = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document><w:body>";
    // The loop stops after the paragraph that crosses the target. That paragraph holds at most 69
    // words of up to 11 bytes with the space, 759 bytes plus markup, so the 4,096 spare bytes
    // cover the overshoot without reallocation.
    b.reserve(taille + 4096);
    while (b.size() < taille) {
        b += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"" + QByteArray::number(g.bounded(400))
             + "\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"" + QByteArray::number(18 + g.bounded(10))
             + "\"/></w:rPr><w:t xml:space=\"preserve\">";
        const int n = 10 + g.bounded(60);
        for (int i = 0; i < n; ++i) {
            b += mots[g.bounded(int(std::size(mots)))];
            b += ' ';
        }
        b += "</w:t></w:r></w:p>";
    }
    return b + "</w:body></w:document>";
}

// Random bytes barely compress, so these entries behave like already compressed pictures. The
// buffer is filled in whole 32-bit words, so n must be a multiple of 4, or the last bytes stay
// uninitialised; 400 * 1024 gives 102,400 words.
QByteArray aleatoire(qint64 n, quint32 graine)
{
    QRandomGenerator g(graine);
    QByteArray b(n, Qt::Uninitialized);
    g.fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

// zlib on the same stored bytes, into a fresh buffer of the recorded size.
qint64 zlibInflate(QByteArrayView stocke, const Zip::Entree &e)
{
    QByteArray sortie(e.tailleOrigine, Qt::Uninitialized);
    // Method 0 means stored without compression: both recorded sizes are then equal, and a plain
    // copy fills the buffer.
    if (e.methode == 0) {
        std::memcpy(sortie.data(), stocke.data(), size_t(stocke.size()));
        return sortie.size();
    }
    z_stream zs{};
    // Negative window bits select raw DEFLATE, the form used inside a zip archive; with a positive
    // value zlib would expect its own header and reject the data.
    inflateInit2(&zs, -MAX_WBITS);
    // The cast only satisfies zlib's non-const field; inflate does not write to its input.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stocke.data()));
    zs.avail_in = uInt(stocke.size());
    zs.next_out = reinterpret_cast<Bytef *>(sortie.data());
    zs.avail_out = uInt(sortie.size());
    // One call is enough because the output buffer already has the full size. A stream that stops
    // early leaves total_out short, which the caller notices when it compares totals.
    inflate(&zs, Z_FINISH);
    const qint64 n = qint64(zs.total_out);
    inflateEnd(&zs);
    return n;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString chemin = dir.filePath("grand.docx");
    {
        // Covers generating the contents as well as compressing and writing them, so write_ms is
        // not the archive writer alone.
        QElapsedTimer t;
        t.start();
        ZipEcriture w(QDateTime::currentDateTime());
        w.ajouterTexte("[Content_Types].xml", QString(2000, 'c'));
        w.ajouterTexte("_rels/.rels", QString(600, 'r'));
        w.ajouter("word/document.xml", documentXml(20 * 1024 * 1024));
        w.ajouter("word/styles.xml", documentXml(120 * 1024));
        w.ajouter("word/numbering.xml", documentXml(30 * 1024));
        w.ajouter("word/footnotes.xml", documentXml(200 * 1024));
        // A different seed per picture keeps the six from being identical; together they add
        // 2,457,600 bytes.
        for (int i = 0; i < 6; ++i)
            w.ajouter("word/media/image" + QString::number(i + 1) + ".jpeg", aleatoire(400 * 1024, quint32(i)));
        w.ajouter("docProps/core.xml", documentXml(1000));
        // Local to this block, so the file is flushed and closed before Zip::ouvrir reads it
        // below.
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(w.terminer()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
            return 1;
        }
        std::printf("write_ms: %.1f\n", double(t.nsecsElapsed()) / 1e6);
        std::printf("archive_bytes: %lld\n", f.size());
    }

    const Zip zip = Zip::ouvrir(chemin);
    const QStringList noms = zip.noms();
    QFile archive(chemin);
    if (!archive.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(chemin));
        return 1;
    }
    // The sum of the recorded original sizes is the reference that both sides must reach in every
    // run.
    qint64 total = 0;
    for (const QString &n : noms)
        total += zip.entrees().value(n).tailleOrigine;
    std::printf("entries: %lld\n", qint64(noms.size()));
    std::printf("uncompressed_bytes: %lld\n", total);

    std::vector<double> tempsLire, tempsZlib;
    for (int run = 0; run < 7; ++run) {
        // Each run on a fresh opening (the running total of bytes handed out is per archive).
        const Zip z = Zip::ouvrir(chemin);
        // Started after the opening, so only the reading of the entries is timed.
        QElapsedTimer t;
        t.start();
        qint64 lu = 0;
        for (const QString &n : noms) {
            const auto octets = z.lire(n);
            // An entry that could not be read counts as zero bytes, so the total falls short and
            // the benchmark stops with an error instead of reporting a time for partial work.
            lu += octets ? octets->size() : 0;
        }
        const double msLire = double(t.nsecsElapsed()) / 1e6;
        if (lu != total) {
            std::fprintf(stderr, "Zip::lire gave %lld bytes, expected %lld\n", lu, total);
            return 1;
        }

        t.restart();
        qint64 inf = 0;
        for (const QString &n : noms) {
            const Zip::Entree e = zip.entrees().value(n);
            // Seeking to the entry's data and reading its stored bytes are part of the zlib
            // timing, as is the allocation of each output buffer.
            archive.seek(e.debut);
            inf += zlibInflate(archive.read(e.taille), e);
        }
        const double msZlib = double(t.nsecsElapsed()) / 1e6;
        if (inf != total) {
            std::fprintf(stderr, "zlib gave %lld bytes, expected %lld\n", inf, total);
            return 1;
        }
        // Times are kept only once both sides have produced the full byte count.
        tempsLire.push_back(msLire);
        tempsZlib.push_back(msZlib);
    }
    const double medianeLire = Mesure::mediane(tempsLire);
    const double medianeZlib = Mesure::mediane(tempsZlib);
    std::printf("zip_lire_ms: %.2f\n", medianeLire);
    std::printf("zlib_uncompress_ms: %.2f\n", medianeZlib);
    // Above 1 means Zip::lire is slower than bare zlib: 60 ms against 50 ms would print 1.200.
    std::printf("ratio_lire_vs_zlib: %.3f\n", medianeLire / medianeZlib);
    return 0;
}
