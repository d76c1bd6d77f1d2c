// Writing a generated 300-page .docx (headings, body text, tables, footnotes):
// `docx-roundtrip IN OUT` (read, then write through QSaveFile) beside
// `pandoc -f docx -t docx` on the same file, best of several runs each, plus the
// writer alone inside this process. Prints "name: value" lines; the goal is
// ratio_write_pandoc <= 0.1.
//
// The document is the same as bench-read's (bench/common/DocumentGenere.h).
#include "Word/modele/AttributsVL.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "bench/common/DocumentGenere.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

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
    double interne = std::numeric_limits<double>::max();
    qsizetype octets = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray b = EcrivainDocx::ecrire(d);
        interne = std::min(interne, t.nsecsElapsed() / 1e6);
        octets = b.size();
    }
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
        auto temps = [](const AttributedString &corps) {
            DocumentTexte doc;
            doc.corps = corps;
            double meilleur = std::numeric_limits<double>::max();
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer t;
                t.start();
                EcrivainDocx::ecrire(doc);
                meilleur = std::min(meilleur, t.nsecsElapsed() / 1e6);
            }
            return meilleur;
        };
        const double un = temps(unSeul.copy());
        const double tous = temps(distincts.copy());
        std::printf("write_one_style_50000_paragraphs_ms: %.1f\n", un);
        std::printf("write_distinct_styles_50000_paragraphs_ms: %.1f\n", tous);
        if (un > 0)
            std::printf("ratio_distinct_styles_one_style: %.2f\n", tous / un);
    }

    const QString sortie = dir.filePath(QStringLiteral("sortie.docx"));
    const QString roundtrip = QCoreApplication::applicationDirPath() + QStringLiteral("/docx-roundtrip");
    const double ecriture = DocumentGenere::meilleurTemps(roundtrip, {fichier, sortie}, 5);
    std::printf("docx_roundtrip_ms: %.1f\n", ecriture);

    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty()) {
        std::printf("pandoc_ms: unavailable\n");
        return 0;
    }
    const QString sortiePandoc = dir.filePath(QStringLiteral("pandoc.docx"));
    const double reference = DocumentGenere::meilleurTemps(pandoc,
                                           {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                            QStringLiteral("docx"), QStringLiteral("-o"), sortiePandoc, fichier},
                                           3);
    std::printf("pandoc_ms: %.1f\n", reference);
    if (ecriture > 0 && reference > 0)
        std::printf("ratio_write_pandoc: %.3f\n", ecriture / reference);
    return 0;
}
