// Writing a generated 300-page .docx (headings, body text, lists, links, pictures, tables,
// footnotes): `docx-roundtrip IN OUT` (reads, then writes through QSaveFile) beside
// `pandoc -f docx -t docx -o OUT IN` (reads, then writes) on the same file, run in turn
// and reported by medians, plus the writer alone inside this process. Prints
// "name: value" lines; the goal is ratio_write_pandoc <= 0.1.
//
// The document is the same as bench-read's (bench/common/DocumentGenere.h).
#include "Word/modele/AttributsVL.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString fichier = dir.filePath(QStringLiteral("long.docx"));
    if (!DocumentGenere::ecrireFichier(fichier))
        return 1;
    std::printf("file_bytes: %lld\n", static_cast<long long>(QFile(fichier).size()));

    // The writer alone, in this process.
    const DocumentTexte d = LecteurDocx::lireFichier(fichier);
    qsizetype octets = 0;
    const double interne = Mesure::medianesAlternees({[&] {
                                                         return Mesure::duree([&] {
                                                             octets = EcrivainDocx::ecrire(d).size();
                                                             return true;
                                                         });
                                                     }},
                                                     5)[0];
    std::printf("body_characters: %d\n", d.corps.length());
    std::printf("written_bytes: %lld\n", static_cast<long long>(octets));
    std::printf("write_in_process_ms: %.1f\n", interne);

    // A body of 50 000 short paragraphs, first all in one style, then each in a
    // style of its own (a file can name as many styles as it has paragraphs): the
    // second must cost about as much per paragraph as the first.
    {
        const int n = 50000;
        QString texte;
        texte.reserve(2 * n);
        for (int i = 0; i < n; ++i)
            texte += QStringLiteral("p\n");
        const Attributes police{{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11)}};
        MutableAttributedString unSeul(texte, police.with(AttributsVL::styleParagraphe(), QStringLiteral("Corps")));
        MutableAttributedString distincts(texte, police);
        for (int i = 0; i < n; ++i)
            distincts.addAttribute(AttributsVL::styleParagraphe(), QStringLiteral("Style%1").arg(i), Range(2 * i, 2));
        DocumentTexte docUn, docTous;
        docUn.corps = unSeul.copy();
        docTous.corps = distincts.copy();
        const auto ecrire = [](const DocumentTexte &doc) {
            return Mesure::duree([&] { return !EcrivainDocx::ecrire(doc).isEmpty(); });
        };
        const std::vector<double> m =
            Mesure::medianesAlternees({[&] { return ecrire(docUn); }, [&] { return ecrire(docTous); }}, 3);
        const double un = m[0];
        const double tous = m[1];
        std::printf("write_one_style_50000_paragraphs_ms: %.1f\n", un);
        std::printf("write_distinct_styles_50000_paragraphs_ms: %.1f\n", tous);
        if (un > 0)
            std::printf("ratio_distinct_styles_one_style: %.2f\n", tous / un);
    }

    const QString sortie = dir.filePath(QStringLiteral("sortie.docx"));
    const QString sortiePandoc = dir.filePath(QStringLiteral("pandoc.docx"));
    const QString roundtrip = QCoreApplication::applicationDirPath() + QStringLiteral("/docx-roundtrip");
    std::vector<std::function<double()>> programmes = {
        [&] { return Mesure::dureeProgramme(roundtrip, {fichier, sortie}); }};
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (!pandoc.isEmpty())
        programmes.push_back([&] {
            return Mesure::dureeProgramme(pandoc, {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                                   QStringLiteral("docx"), QStringLiteral("-o"), sortiePandoc, fichier});
        });
    const std::vector<double> m = Mesure::medianesAlternees(programmes, 5);
    std::printf("docx_roundtrip_ms: %.1f\n", m[0]);
    if (pandoc.isEmpty()) {
        std::printf("pandoc_ms: unavailable\n");
        return 0;
    }
    std::printf("pandoc_ms: %.1f\n", m[1]);
    if (m[0] > 0 && m[1] > 0)
        std::printf("ratio_write_pandoc: %.3f\n", m[0] / m[1]);
    return 0;
}
