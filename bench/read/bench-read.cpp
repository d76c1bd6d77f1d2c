// Reading a generated 300-page .docx (headings, body text, tables, footnotes):
// `docx-dump --no-output` beside `pandoc -f docx -t json` on the same file, best of
// several runs each, plus the reader alone inside this process. Prints "name: value"
// lines; the goal is ratio_read_pandoc <= 0.1.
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

    // The reader alone, in this process.
    double interne = std::numeric_limits<double>::max();
    int caracteres = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const DocumentTexte d = LecteurDocx::lireFichier(fichier);
        interne = std::min(interne, t.nsecsElapsed() / 1e6);
        caracteres = d.corps.length();
    }
    std::printf("body_characters: %d\n", caracteres);
    std::printf("read_in_process_ms: %.1f\n", interne);

    const QString dump = QCoreApplication::applicationDirPath() + QStringLiteral("/docx-dump");
    const double lecture = DocumentGenere::meilleurTemps(dump, {QStringLiteral("--no-output"), fichier}, 5);
    std::printf("docx_dump_ms: %.1f\n", lecture);

    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty()) {
        std::printf("pandoc_ms: unavailable\n");
        return 0;
    }
    const double reference =
        DocumentGenere::meilleurTemps(pandoc, {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"), QStringLiteral("json"), fichier}, 3);
    std::printf("pandoc_ms: %.1f\n", reference);
    if (lecture > 0 && reference > 0)
        std::printf("ratio_read_pandoc: %.3f\n", lecture / reference);
    return 0;
}
