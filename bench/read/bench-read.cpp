// Reading a .docx as a user meets it: a fresh process and its first read, beside pandoc reading
// the same file in the same run.
//
// The documents: the generated 300-page book (bench/common/DocumentGenere.h: headings, lists,
// tables, pictures, footnotes, links) and a short one of the same making (one chapter, about
// ten pages), or the .docx named on the command line alone.
// Every side is a process started afresh for every run; the sides of one document run in turn
// (first, second, third, first, …) after one unmeasured run of each, and each is reported by the
// median of its runs:
//   first_read_ms           this program started again (`bench-read --first-read FILE`),
//                           timing its first LecteurDocx::lireFichier alone: what opening the
//                           file costs in the app, the process start left out;
//   docx_dump_no_output_ms  `docx-dump --no-output FILE`: the process starts and reads the file;
//   docx_dump_ms            `docx-dump FILE`: the process starts, reads the file and writes the
//                           whole document (text, every run with all its attributes, notes,
//                           styles…) as indented JSON;
//   pandoc_ms               `pandoc -f docx -t json FILE`: the process starts, reads the file and
//                           writes its whole document tree (AST) as compact JSON.
// The programs write to /dev/null; json_bytes and json_bytes_pandoc say how much each writes.
// Then first_read_ms_long_bookmarks: the book with a bookmark from each chapter's heading to the
// next one's and one around the whole text, in turn with the plain book;
// ratio_read_long_bookmarks_plain divides the first by the second.
// ratio_read_pandoc = docx_dump_ms / pandoc_ms compares two programs doing the same kind of work
// (a start, a read of the whole package, the document model written out as JSON);
// ratio_read_alone_pandoc = docx_dump_no_output_ms / pandoc_ms sets our start and read alone
// beside the same.
//
//   bench-read                         the generated documents
//   bench-read FILE                    that file
//   bench-read --write-document FILE [CHAPTERS [SHAPE]]   writes the generated 300-page document
//                                      (or one of that many chapters, of that shape: text,
//                                      headings_tables, pictures, notes) and exits
//   bench-read --first-read FILE       (the child) prints "first_read_ms: …" for one read
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int Fois = 9;

// One run of `bench-read --first-read FILE`: the time it reports, or -1 when it fails.
double premiereLecture(const QString &fichier)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-read"), fichier});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    const QByteArray sortie = p.readAllStandardOutput().trimmed();
    const QByteArray prefixe = "first_read_ms: ";
    if (!sortie.startsWith(prefixe))
        return -1;
    bool ok = false;
    const double ms = sortie.mid(prefixe.size()).toDouble(&ok);
    return ok ? ms : -1;
}

// How many bytes a run of the program writes on stdout (-1 when it fails).
qint64 octetsEcrits(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programme, arguments);
    qint64 n = 0;
    while (p.waitForReadyRead(600000))
        n += p.readAllStandardOutput().size();
    p.waitForFinished(600000);
    n += p.readAllStandardOutput().size();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? n : -1;
}

void afficher(const char *nom, const char *suffixe, double ms)
{
    if (ms < 0)
        std::printf("%s%s: failed\n", nom, suffixe);
    else
        std::printf("%s%s: %.1f\n", nom, suffixe, ms);
}

// The three sides on one file; `suffixe` ends each line's name ("" or "_short").
void mesurer(const QString &fichier, const char *suffixe)
{
    std::printf("file_bytes%s: %lld\n", suffixe, static_cast<long long>(QFile(fichier).size()));
    const QString dump = QCoreApplication::applicationDirPath() + QStringLiteral("/docx-dump");
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    const QStringList argumentsPandoc{QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                      QStringLiteral("json"), fichier};
    std::vector<std::function<double()>> cotes = {
        [&] { return premiereLecture(fichier); },
        [&] { return Mesure::dureeProgramme(dump, {QStringLiteral("--no-output"), fichier}); },
        [&] { return Mesure::dureeProgramme(dump, {fichier}); }};
    if (!pandoc.isEmpty())
        cotes.push_back([&] { return Mesure::dureeProgramme(pandoc, argumentsPandoc); });
    const std::vector<double> m = Mesure::medianesAlternees(cotes, Fois);
    afficher("first_read_ms", suffixe, m[0]);
    afficher("docx_dump_no_output_ms", suffixe, m[1]);
    afficher("docx_dump_ms", suffixe, m[2]);
    std::printf("json_bytes%s: %lld\n", suffixe, static_cast<long long>(octetsEcrits(dump, {fichier})));
    if (pandoc.isEmpty()) {
        std::printf("pandoc_ms%s: unavailable\n", suffixe);
        return;
    }
    afficher("pandoc_ms", suffixe, m[3]);
    std::printf("json_bytes_pandoc%s: %lld\n", suffixe, static_cast<long long>(octetsEcrits(pandoc, argumentsPandoc)));
    if (m[2] > 0 && m[3] > 0)
        std::printf("ratio_read_pandoc%s: %.3f\n", suffixe, m[2] / m[3]);
    if (m[1] > 0 && m[3] > 0)
        std::printf("ratio_read_alone_pandoc%s: %.3f\n", suffixe, m[1] / m[3]);
}

// The book with bookmarks that enclose long passages, as long reports and books have them (a
// cross-reference target around each chapter, one around the whole text): the same package
// with a bookmark from each chapter's heading to the next one's and one around the body.
QByteArray avecSignetsLongs(const QByteArray &paquet)
{
    const Zip source = Zip::depuisOctets(paquet);
    ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    for (const QString &nom : source.noms()) {
        QByteArray octets = source.lire(nom).value_or(QByteArray());
        if (nom == u"word/document.xml") {
            const QByteArray titre = R"(<w:pPr><w:pStyle w:val="Heading1"/>)";
            QByteArray d;
            qsizetype depuis = 0;
            int chapitre = 0;
            for (qsizetype i = octets.indexOf(titre); i >= 0; i = octets.indexOf(titre, i + 1)) {
                const qsizetype p = octets.lastIndexOf("<w:p ", i);
                d += octets.mid(depuis, p - depuis);
                if (chapitre > 0)
                    d += R"(<w:bookmarkEnd w:id=")" + QByteArray::number(900000 + chapitre - 1) + R"("/>)";
                d += R"(<w:bookmarkStart w:id=")" + QByteArray::number(900000 + chapitre) + R"(" w:name="_Ref_chapitre)"
                     + QByteArray::number(chapitre) + R"("/>)";
                ++chapitre;
                depuis = p;
            }
            const qsizetype fin = octets.lastIndexOf("<w:sectPr");
            d += octets.mid(depuis, fin - depuis);
            if (chapitre > 0)
                d += R"(<w:bookmarkEnd w:id=")" + QByteArray::number(900000 + chapitre - 1) + R"("/>)";
            d += R"(<w:bookmarkEnd w:id="899999"/>)" + octets.mid(fin);
            const qsizetype corps = d.indexOf("<w:body>") + 8;
            octets = d.left(corps) + R"(<w:bookmarkStart w:id="899999" w:name="_Ref_tout"/>)" + d.mid(corps);
        }
        z.ajouter(nom, octets);
    }
    return z.terminer();
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc >= 3 && argc <= 5) && std::strcmp(argv[1], "--write-document") == 0) {
        QCoreApplication app(argc, argv);
        if (argc >= 4) {
            const int chapitres = std::atoi(argv[3]);
            if (chapitres < 1 || chapitres > 1000)
                return 64;
            DocumentGenere::Forme forme = DocumentGenere::Forme::Melange;
            if (argc == 5) {
                const QByteArray f(argv[4]);
                if (f == "text")
                    forme = DocumentGenere::Forme::Texte;
                else if (f == "headings_tables")
                    forme = DocumentGenere::Forme::TitresTableaux;
                else if (f == "pictures")
                    forme = DocumentGenere::Forme::Images;
                else if (f == "notes")
                    forme = DocumentGenere::Forme::Notes;
                else
                    return 64;
            }
            return DocumentGenere::ecrireFichier(QString::fromLocal8Bit(argv[2]), chapitres, 6, 12, forme) ? 0 : 1;
        }
        return DocumentGenere::ecrireFichier(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--first-read") == 0) {
        // As the app reads a file it opens: in a process already started, the first read.
        QCoreApplication app(argc, argv);
        QElapsedTimer t;
        t.start();
        try {
            LecteurDocx::lireFichier(QString::fromLocal8Bit(argv[2]));
        } catch (const ErreurWord &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        std::printf("first_read_ms: %.2f\n", double(t.nsecsElapsed()) / 1e6);
        return 0;
    }
    QCoreApplication app(argc, argv);
    if (argc > 1) {
        mesurer(QString::fromLocal8Bit(argv[1]), "");
        return 0;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString livre = dir.filePath(QStringLiteral("livre.docx"));
    const QString court = dir.filePath(QStringLiteral("court.docx"));
    if (!DocumentGenere::ecrireFichier(livre) || !DocumentGenere::ecrireFichier(court, 1))
        return 1;
    mesurer(livre, "");
    mesurer(court, "_short");

    // Bookmarks around long passages: each is marked once, whatever it encloses, so the book
    // reads in about the time it takes without them.
    const QString signets = dir.filePath(QStringLiteral("livre-signets.docx"));
    QFile f(signets);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(avecSignetsLongs(DocumentGenere::paquet()));
    f.close();
    const std::vector<double> m = Mesure::medianesAlternees(
        {[&] { return premiereLecture(livre); }, [&] { return premiereLecture(signets); }}, Fois);
    afficher("first_read_ms_long_bookmarks", "", m[1]);
    if (m[0] > 0 && m[1] > 0)
        std::printf("ratio_read_long_bookmarks_plain: %.3f\n", m[1] / m[0]);
    return 0;
}
