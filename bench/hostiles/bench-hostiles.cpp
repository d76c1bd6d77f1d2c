// bench-hostiles: how the work on large generated documents grows with their size, each step run
// in a process of its own (its wall time and peak resident size), as docx-dump --no-output
// (the read), docx-roundtrip (read and save) and pdf-export (read, layout and export) run them.
//
// (1) Sections, each with its own header and footer part: 1,000, 3,000 and 10,000 of them;
//     sections_<n>_<step>_ms and _mb, and ratio_<step>_per_section_<n>_1000: the time per
//     section at n over that at 1,000 (linear work: near 1).
// (2) Paragraph styles based on each other: a chain of 40,000 under 100 paragraphs in the
//     deepest, and a loop of 100,000 with 100 paragraphs each in one of them, read and saved
//     (styles_chain_40000_save_ms, styles_loop_100000_save_ms).
// (3) One paragraph of 1,000,000 runs, bold and plain in turn: refused as it opens, as the
//     writer would refuse to save it (runs_1000000_refused: 1, runs_1000000_open_ms).
// Prints "name: value" lines. `bench-hostiles --sections-seules` runs (1) alone.

#include "bench/common/Programme.h"
#include "tools/docx-mutants/Mutants.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool sectionsSeules = app.arguments().contains(QStringLiteral("--sections-seules"));
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir dossier;
    const auto chemin = [&](const QString &nom) { return dossier.filePath(nom); };
    const auto etape = [&](const char *nom, const QString &programme, const QStringList &arguments) {
        const Programme::Execution e = Programme::executer(bin + QLatin1Char('/') + programme, arguments);
        std::printf("%s_ms: %.0f\n%s_mb: %.0f\n", nom, e.ms, nom, e.maxRssMb);
        std::fflush(stdout);
        return e;
    };

    // (1) Sections.
    const int tailles[] = {1000, 3000, 10000};
    double parSection[3][3] = {};
    for (int t = 0; t < 3; ++t) {
        const int n = tailles[t];
        const QString f = chemin(QStringLiteral("sections-%1.docx").arg(n));
        ecrire(f, Mutants::sectionsAvecEnTetes(n));
        const QByteArray base = "sections_" + QByteArray::number(n);
        const double lu = etape(base + "_read", QStringLiteral("docx-dump"), {QStringLiteral("--no-output"), f}).ms;
        const double enregistre =
            etape(base + "_save", QStringLiteral("docx-roundtrip"), {f, chemin(QStringLiteral("copie.docx"))}).ms;
        const double exporte = etape(base + "_pdf", QStringLiteral("pdf-export"), {f, chemin(QStringLiteral("sortie.pdf"))}).ms;
        std::printf("%s_pages: %d\n", base.constData(), Programme::pagesPdf(chemin(QStringLiteral("sortie.pdf"))));
        parSection[t][0] = lu / n;
        parSection[t][1] = enregistre / n;
        parSection[t][2] = exporte / n;
    }
    const char *etapes[] = {"read", "save", "pdf"};
    for (int t = 1; t < 3; ++t)
        for (int e = 0; e < 3; ++e)
            std::printf("ratio_%s_per_section_%d_1000: %.2f\n", etapes[e], tailles[t],
                        parSection[0][e] > 0 ? parSection[t][e] / parSection[0][e] : 0.0);
    if (sectionsSeules)
        return 0;

    // (2) Styles based on each other.
    ecrire(chemin(QStringLiteral("chaine.docx")), Mutants::stylesEnChaine(40000, false));
    etape("styles_chain_40000_read", QStringLiteral("docx-dump"), {QStringLiteral("--no-output"), chemin(QStringLiteral("chaine.docx"))});
    etape("styles_chain_40000_save", QStringLiteral("docx-roundtrip"),
          {chemin(QStringLiteral("chaine.docx")), chemin(QStringLiteral("copie.docx"))});
    ecrire(chemin(QStringLiteral("boucle.docx")), Mutants::stylesEnChaine(100000, true));
    etape("styles_loop_100000_save", QStringLiteral("docx-roundtrip"),
          {chemin(QStringLiteral("boucle.docx")), chemin(QStringLiteral("copie.docx"))});

    // (3) A million runs: refused as it opens.
    ecrire(chemin(QStringLiteral("runs.docx")), Mutants::passagesAlternes(1000000));
    const Programme::Execution e =
        etape("runs_1000000_open", QStringLiteral("docx-dump"), {QStringLiteral("--no-output"), chemin(QStringLiteral("runs.docx"))});
    std::printf("runs_1000000_refused: %d\n", e.ok ? 0 : 1);
    return 0;
}
