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

#include "Word/zip/ZipEcriture.h"

#include "bench/common/Programme.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QByteArray EspacesNoms = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

QByteArray paragraphe(const QByteArray &texte, const QByteArray &pPr = QByteArray())
{
    return "<w:p>" + (pPr.isEmpty() ? QByteArray() : "<w:pPr>" + pPr + "</w:pPr>") + "<w:r><w:t xml:space=\"preserve\">"
           + texte + "</w:t></w:r></w:p>";
}

// A package: its main document's body, its other parts, and the main document's relationships.
QByteArray paquet(const QByteArray &corps, const QList<QPair<QString, QByteArray>> &autres, const QByteArray &relations)
{
    ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    z.ajouter(QStringLiteral("[Content_Types].xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    z.ajouter(QStringLiteral("_rels/.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"word/document.xml\"/></Relationships>");
    z.ajouter(QStringLiteral("word/document.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
                                                        + EspacesNoms + "><w:body>" + corps + "</w:body></w:document>");
    z.ajouter(QStringLiteral("word/_rels/document.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  + relations + "</Relationships>");
    for (const auto &p : autres)
        z.ajouter(p.first, p.second);
    return z.terminer();
}

QByteArray sections(int n)
{
    QByteArray corps, relations;
    QList<QPair<QString, QByteArray>> autres;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        autres.append({QStringLiteral("word/header%1.xml").arg(i), "<w:hdr " + EspacesNoms + ">" + paragraphe("En-tête " + k) + "</w:hdr>"});
        autres.append({QStringLiteral("word/footer%1.xml").arg(i), "<w:ftr " + EspacesNoms + ">" + paragraphe("Pied " + k) + "</w:ftr>"});
        relations += "<Relationship Id=\"h" + k + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                     "Target=\"header" + k + ".xml\"/><Relationship Id=\"f" + k
                     + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer" + k + ".xml\"/>";
        const QByteArray sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"h" + k
                                + "\"/><w:footerReference w:type=\"default\" r:id=\"f" + k
                                + "\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                                  "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
        corps += i + 1 < n ? paragraphe("Section " + k, sect) : paragraphe("Section " + k) + sect;
    }
    return paquet(corps, autres, relations);
}

QByteArray styles(int n, bool boucle)
{
    QByteArray definitions, corps;
    for (int i = 0; i < n; ++i)
        definitions += "<w:style w:type=\"paragraph\" w:styleId=\"S" + QByteArray::number(i) + "\"><w:basedOn w:val=\"S"
                       + QByteArray::number(boucle ? (i + 1) % n : i + 1) + "\"/><w:rPr><w:sz w:val=\""
                       + QByteArray::number(16 + i % 20) + "\"/></w:rPr></w:style>";
    for (int k = 0; k < 100; ++k)
        corps += paragraphe("Paragraphe", "<w:pStyle w:val=\"S" + QByteArray::number(boucle ? k * (n / 100) : 0) + "\"/>");
    return paquet(corps, {{QStringLiteral("word/styles.xml"), "<w:styles " + EspacesNoms + ">" + definitions + "</w:styles>"}},
                  "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                  "Target=\"styles.xml\"/>");
}

QByteArray runs(int n)
{
    const QByteArray deux = "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">a </w:t></w:r>"
                            "<w:r><w:t xml:space=\"preserve\">b </w:t></w:r>";
    return paquet("<w:p>" + deux.repeated(n / 2) + "</w:p>", {}, QByteArray());
}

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
        ecrire(f, sections(n));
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
    ecrire(chemin(QStringLiteral("chaine.docx")), styles(40000, false));
    etape("styles_chain_40000_read", QStringLiteral("docx-dump"), {QStringLiteral("--no-output"), chemin(QStringLiteral("chaine.docx"))});
    etape("styles_chain_40000_save", QStringLiteral("docx-roundtrip"),
          {chemin(QStringLiteral("chaine.docx")), chemin(QStringLiteral("copie.docx"))});
    ecrire(chemin(QStringLiteral("boucle.docx")), styles(100000, true));
    etape("styles_loop_100000_save", QStringLiteral("docx-roundtrip"),
          {chemin(QStringLiteral("boucle.docx")), chemin(QStringLiteral("copie.docx"))});

    // (3) A million runs: refused as it opens.
    ecrire(chemin(QStringLiteral("runs.docx")), runs(1000000));
    const Programme::Execution e =
        etape("runs_1000000_open", QStringLiteral("docx-dump"), {QStringLiteral("--no-output"), chemin(QStringLiteral("runs.docx"))});
    std::printf("runs_1000000_refused: %d\n", e.ok ? 0 : 1);
    return 0;
}
