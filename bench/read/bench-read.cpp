// Reading a .docx: the generated 300-page document (bench/common/DocumentGenere.h), or the
// file named on the command line.
//
// In this process, in turn: the reader (LecteurDocx::lireFichier) and the floor, which
// opens the same archive, inflates every XML part with zlib and parses it with pugixml
// (the reader's own parse options), and does nothing else.
// As programs, in turn: `docx-dump --no-output FILE` (reads, writes nothing),
// `docx-dump FILE` (reads and writes its JSON dump) and `pandoc -f docx -t json FILE`
// (reads and writes its document tree as JSON).
// Every figure is the median of runs taken in turn. Prints "name: value" lines; the
// goals are ratio_read_pandoc <= 0.05 and ratio_read_floor <= 2.5.
// Memory freed in this process stays with it (glibc's trim and mmap thresholds are set high),
// so that neither side's runs take fresh pages from the system because of where the other
// side's last run left the heap: on some virtual machines a page fault costs microseconds.
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/Zip.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The stored bytes of one entry inflated by zlib into a buffer of the recorded size.
QByteArray inflater(QByteArrayView stocke, const Zip::Entree &e)
{
    QByteArray sortie(e.tailleOrigine, Qt::Uninitialized);
    if (e.methode == 0) {
        std::memcpy(sortie.data(), stocke.data(), size_t(stocke.size()));
        return sortie;
    }
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stocke.data()));
    zs.avail_in = uInt(stocke.size());
    zs.next_out = reinterpret_cast<Bytef *>(sortie.data());
    zs.avail_out = uInt(sortie.size());
    const int r = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return r == Z_STREAM_END ? sortie : QByteArray();
}

// The floor: every XML part of the archive inflated and parsed; the number of parts parsed.
int plancher(const QString &fichier)
{
    const Zip zip = Zip::ouvrir(fichier);
    const QByteArrayView donnees = zip.donnees();
    int parties = 0;
    for (auto it = zip.entrees().cbegin(); it != zip.entrees().cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".xml")) && !it.key().endsWith(QLatin1String(".rels")))
            continue;
        const Zip::Entree &e = it.value();
        if (e.debut < 0)
            continue;
        const QByteArray xml = inflater(donnees.sliced(e.debut, e.taille), e);
        pugi::xml_document doc;
        if (doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata,
                            pugi::encoding_auto))
            ++parties;
    }
    return parties;
}

void afficher(const char *nom, double ms)
{
    if (ms < 0)
        std::printf("%s: failed\n", nom);
    else
        std::printf("%s: %.1f\n", nom, ms);
}

void ratio(const char *nom, double a, double b)
{
    if (a > 0 && b > 0)
        std::printf("%s: %.3f\n", nom, a / b);
}

} // namespace

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString fichier;
    if (argc == 3 && std::strcmp(argv[1], "--write-document") == 0)
        return DocumentGenere::ecrireFichier(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc > 1) {
        fichier = QString::fromLocal8Bit(argv[1]);
    } else {
        fichier = dir.filePath(QStringLiteral("long.docx"));
        if (!DocumentGenere::ecrireFichier(fichier))
            return 1;
    }
    std::printf("file_bytes: %lld\n", static_cast<long long>(QFile(fichier).size()));

    int caracteres = 0;
    int parties = 0;
    const std::vector<double> interne = Mesure::medianesAlternees(
        {[&] { return Mesure::duree([&] {
              caracteres = LecteurDocx::lireFichier(fichier).corps.length();
              return true;
          }); },
         [&] { return Mesure::duree([&] {
              parties = plancher(fichier);
              return parties > 0;
          }); }},
        9);
    std::printf("body_characters: %d\n", caracteres);
    std::printf("xml_parts: %d\n", parties);
    afficher("read_in_process_ms", interne[0]);
    afficher("floor_zlib_pugixml_ms", interne[1]);
    ratio("ratio_read_floor", interne[0], interne[1]);

    const QString dump = QCoreApplication::applicationDirPath() + QStringLiteral("/docx-dump");
    std::vector<std::function<double()>> programmes = {
        [&] { return Mesure::dureeProgramme(dump, {QStringLiteral("--no-output"), fichier}); },
        [&] { return Mesure::dureeProgramme(dump, {fichier}); }};
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (!pandoc.isEmpty())
        programmes.push_back([&] {
            return Mesure::dureeProgramme(pandoc, {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                                   QStringLiteral("json"), fichier});
        });
    const std::vector<double> externe = Mesure::medianesAlternees(programmes, 5);
    afficher("docx_dump_ms", externe[0]);
    afficher("docx_dump_json_ms", externe[1]);
    if (pandoc.isEmpty()) {
        std::printf("pandoc_ms: unavailable\n");
        return 0;
    }
    afficher("pandoc_ms", externe[2]);
    ratio("ratio_read_pandoc", externe[0], externe[2]);
    ratio("ratio_read_json_pandoc", externe[1], externe[2]);
    return 0;
}
