// The pdf-export tool: a .docx laid out in the Paginateur and written as PDF pages of the
// document's own page size and margins, with text that can be found; its exit codes and that a
// failure leaves no file, or the old one, under the output name.
#include "Word/ProgrammesExternes.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "common/DisquePlein.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// VELMORA_BIN_DIR has to be a string literal set by the build: it is joined to "/pdf-export" at
// compile time.
QString tool() { return QStringLiteral(VELMORA_BIN_DIR "/pdf-export"); }

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// known non-empty bytes also fails when the file has gone.
QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Markdown goes through pandoc to .docx, through the tool to PDF, and through pdftotext back to
// text. The markers are single unbroken words, so line wrapping in the layout does not split them
// at a space.
TEST(PdfExport, WritesADocxAsPdfPagesWhoseTextCanBeFound)
{
    if (!QFile::exists(tool()))
        GTEST_SKIP() << "pdf-export not built";
    if (!testsupport::haveProgram(QStringLiteral("pandoc")) || !testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pandoc or pdftotext missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString md = QStringLiteral("Premier paragraphe DEBUTMARK.\n\n");
    for (int i = 0; i < 30; ++i)
        md += QStringLiteral("Un paragraphe de texte courant qui remplit la page ligne après ligne, numéro %1.\n\n").arg(i);
    // Markdown has no page break of its own; the raw openxml block is passed by pandoc straight
    // into the .docx as a Word page break.
    md += QStringLiteral("```{=openxml}\n<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>\n```\n\n");
    md += QStringLiteral("Après le saut SAUTMARK.\n\n| Colonne A | Colonne B |\n|---|---|\n| CASEA1 | CASEB1 |\n\nFin FINMARK.\n");
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("in.md")), md.toUtf8()));
    // The names are relative, so pandoc has to run inside dir, the last argument; the tool below
    // gets full paths instead.
    auto pandoc = testsupport::run(QStringLiteral("pandoc"), {QStringLiteral("in.md"), QStringLiteral("-o"), QStringLiteral("in.docx")},
                                   60000, dir.path());
    ASSERT_EQ(pandoc.exitCode, 0) << pandoc.err.constData();
    auto r = testsupport::run(tool(), {dir.filePath(QStringLiteral("in.docx")), dir.filePath(QStringLiteral("out.pdf"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    auto all = testsupport::run(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("out.pdf")), QStringLiteral("-")});
    ASSERT_EQ(all.exitCode, 0);
    const QString text = QString::fromUtf8(all.out);
    // "numéro 29" belongs to the last of the 30 filler paragraphs, so finding it shows that the
    // run was carried through to its end.
    for (const char *m : {"DEBUTMARK", "SAUTMARK", "CASEA1", "CASEB1", "FINMARK", "numéro 29"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(m))) << m;
    // The page break: the text after it starts a page of its own.
    const QStringList pages = text.split(QChar(0x0C), Qt::SkipEmptyParts);
    // pdftotext ends each page with a form feed (0x0C). The empty piece after the last one is
    // dropped, so the size of the list is the number of pages that have text.
    ASSERT_GE(pages.size(), 2);
    int sautPage = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(QStringLiteral("SAUTMARK")))
            sautPage = i;
    // This refuses both a marker that was not found (-1) and one on the first page (0), and it
    // makes the index sautPage - 1 below valid.
    ASSERT_GT(sautPage, 0);
    EXPECT_TRUE(pages[sautPage].trimmed().startsWith(QStringLiteral("Après le saut SAUTMARK")));
    EXPECT_FALSE(pages[sautPage - 1].contains(QStringLiteral("SAUTMARK")));
}

// A US Letter page (612 x 792 pt) with margins of 144 left, 108 right, 180 top and 72
// bottom: every page of the PDF has that size, and the words stay inside the margins,
// starting at the left one.
TEST(PdfExport, PagesTakeTheDocumentsSizeAndMargins)
{
    if (!QFile::exists(tool()))
        GTEST_SKIP() << "pdf-export not built";
    const QString python = programmes::pythonAvecDocx();
    if (python.isEmpty() || !testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "python3-docx or pdftotext missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The four margins all differ, so two sides swapped by the tool would show in the word
    // positions. The sentence has no apostrophes because the Python string is itself in single
    // quotes.
    const QString script = QStringLiteral(
        "import sys\n"
        "from docx import Document\n"
        "from docx.shared import Pt\n"
        "d = Document()\n"
        "s = d.sections[0]\n"
        "s.page_width, s.page_height = Pt(612), Pt(792)\n"
        "s.left_margin, s.right_margin, s.top_margin, s.bottom_margin = Pt(144), Pt(108), Pt(180), Pt(72)\n"
        "for i in range(60):\n"
        "    d.add_paragraph('Un paragraphe assez long pour aller d une marge a l autre et revenir a la ligne, "
        "puis remplir encore la ligne suivante, numero %d.' % i)\n"
        "d.save(sys.argv[1])\n");
    auto made = testsupport::run(python, {QStringLiteral("-c"), script, dir.filePath(QStringLiteral("in.docx"))}, 60000);
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    auto r = testsupport::run(tool(), {dir.filePath(QStringLiteral("in.docx")), dir.filePath(QStringLiteral("out.pdf"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // With -bbox, pdftotext writes the size of each page and the box of each word in points, with
    // y counted down from the top of the page, so yMin compares directly with the top margin.
    auto boxes = testsupport::run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), dir.filePath(QStringLiteral("out.pdf")), QStringLiteral("-")});
    ASSERT_EQ(boxes.exitCode, 0);
    const QString html = QString::fromUtf8(boxes.out);

    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    int pages = 0;
    for (auto it = page.globalMatch(html); it.hasNext(); ++pages) {
        const auto m = it.next();
        EXPECT_NEAR(m.captured(1).toDouble(), 612, 0.5);
        EXPECT_NEAR(m.captured(2).toDouble(), 792, 0.5);
    }
    EXPECT_GE(pages, 2);

    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"));
    // Each bound starts beyond any possible position on the opposite side, so the first word
    // replaces it. The extremes are taken over all pages together: one word outside the margins on
    // any page is enough to fail.
    double left = 1e9, right = 0, top = 1e9, bottom = 0;
    int words = 0;
    for (auto it = word.globalMatch(html); it.hasNext(); ++words) {
        const auto m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        right = std::max(right, m.captured(3).toDouble());
        bottom = std::max(bottom, m.captured(4).toDouble());
    }
    // Without words, right and bottom would stay 0 and pass their upper limits, so a minimum count
    // is required first.
    ASSERT_GT(words, 100);
    EXPECT_NEAR(left, 144, 2);
    // The right edge is 612 - 108 = 504: the furthest word may end at 505 at most, and must get
    // past 464.
    EXPECT_LE(right, 612 - 108 + 1);
    EXPECT_GT(right, 612 - 108 - 40); // the lines fill the width between the margins
    // The vertical limits leave 4 points of play, since a word's box need not match its line
    // exactly: from 176 at the top to 792 - 72 + 4 = 724 at the bottom.
    EXPECT_GE(top, 180 - 4);
    EXPECT_LE(bottom, 792 - 72 + 4);
}

// Exit codes and what is left under the output name: a read error (2, "<domain> <code>:
// <description>" on stderr), a write error (3), wrong arguments (64); an existing output file is
// left as it was.
TEST(PdfExport, FailuresGiveTheirExitCodeAndLeaveTheOutputAsItWas)
{
    if (!QFile::exists(tool()))
        GTEST_SKIP() << "pdf-export not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString faux = dir.filePath(QStringLiteral("faux.docx"));
    const QString vide = dir.filePath(QStringLiteral("vide.docx"));
    const QString bon = dir.filePath(QStringLiteral("bon.docx"));
    ASSERT_TRUE(testsupport::writeFile(faux, QByteArray("PK\x03\x04 pas une archive", 22)));
    ASSERT_TRUE(testsupport::writeFile(vide, QByteArray()));
    const QString python = programmes::pythonAvecDocx();
    // Without python3-docx, bon is not created; the loop below then passes over the cases that use
    // it and still runs the others.
    if (!python.isEmpty()) {
        auto made = testsupport::run(python, {QStringLiteral("-c"),
                                              QStringLiteral("import sys\nfrom docx import Document\nd = Document()\n"
                                                             "d.add_paragraph('Bonjour')\nd.save(sys.argv[1])\n"),
                                              bon}, 60000);
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    }
    const QString ancien = dir.filePath(QStringLiteral("ancien.pdf"));
    const QByteArray octetsAnciens("%PDF-1.4 ancien");
    struct Cas {
        const char *nom;
        QStringList arguments;
        int code;
        const char *stderrAttendu;  // a pattern of the first line
        QString sortie;             // must not exist afterwards (or keep octetsAnciens when it is ancien)
    };
    const QString absent = dir.filePath(QStringLiteral("absent.pdf"));
    // Read errors must match the domain and code pattern, while for the write error any text will
    // do. The wrong argument lists are refused with 64 even when bon is a readable document.
    const QList<Cas> cas = {
        {"not a package", {faux, absent}, 2, "^\\S+ \\d+: .+", absent},
        {"empty file", {vide, absent}, 2, "^\\S+ \\d+: .+", absent},
        {"missing file", {dir.filePath(QStringLiteral("rien.docx")), absent}, 2, "^\\S+ \\d+: .+", absent},
        {"read error over an old file", {faux, ancien}, 2, "^\\S+ \\d+: .+", ancien},
        {"folder that does not exist", {bon, dir.filePath(QStringLiteral("nulle/part/sortie.pdf"))}, 3, ".+",
         dir.filePath(QStringLiteral("nulle/part/sortie.pdf"))},
        {"no arguments", {}, 64, "usage", QString()},
        {"one argument", {bon}, 64, "usage", QString()},
        {"three arguments", {bon, absent, absent}, 64, "usage", absent},
        {"an option", {QStringLiteral("--aide"), absent}, 64, "usage", absent},
    };
    for (const Cas &c : cas) {
        if (c.arguments.contains(bon) && python.isEmpty())
            continue;
        // The old file is written again before each case, so that a case which damaged it cannot
        // affect the next one.
        ASSERT_TRUE(testsupport::writeFile(ancien, octetsAnciens));
        auto r = testsupport::run(tool(), c.arguments, 60000);
        EXPECT_EQ(r.exitCode, c.code) << c.nom << ": " << r.err.constData();
        // Only the first line of stderr is matched, so further output after it does not matter.
        const QString premiere = QString::fromUtf8(r.err).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.stderrAttendu)).match(premiere).hasMatch())
            << c.nom << ": " << r.err.constData();
        // Over an old file the bytes must be unchanged; a new name must not exist at all; an empty
        // sortie means the case names no output to check.
        if (c.sortie == ancien)
            EXPECT_EQ(lire(ancien), octetsAnciens) << c.nom;
        else if (!c.sortie.isEmpty())
            EXPECT_FALSE(QFile::exists(c.sortie)) << c.nom;
    }
    // No temporary file is left beside the outputs.
    const QStringList restes = QDir(dir.path()).entryList(QDir::Files);
    for (const QString &f : restes)
        EXPECT_TRUE(f.endsWith(QLatin1String(".docx")) || f == QLatin1String("ancien.pdf")) << f.toStdString();
}

// Two failures on a small disk: one with the disk already full when the export starts, one where
// space runs out during the writing. The PDF from the first successful export has to survive both.
TEST(PdfExport, OnAFullDiskItFailsAndTheOldPdfStays)
{
    if (!QFile::exists(tool()))
        GTEST_SKIP() << "pdf-export not built";
    DisquePlein disque(4 * 1024 * 1024);
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    QTemporaryDir dir;
    DocumentTexte d;
    d.corps = AttributedString(QStringLiteral("Une page de texte.\n"));
    const QString docx = dir.filePath(QStringLiteral("in.docx"));
    EcrivainDocx::ecrireFichier(d, docx);
    const QString pdf = disque.chemin(QStringLiteral("out.pdf"));
    // This export has to come before the disk is filled: it makes the old PDF whose bytes are
    // compared after each failure.
    ASSERT_EQ(testsupport::run(tool(), {docx, pdf}).exitCode, 0);
    const QByteArray avant = lire(pdf);
    disque.remplir();
    const auto r = testsupport::run(tool(), {docx, pdf});
    EXPECT_EQ(r.exitCode, 3) << r.err.constData();
    EXPECT_EQ(lire(pdf), avant);
    // The space is given back so that the second part can fill the disk again to a chosen level;
    // out.pdf stays in place as the old file.
    disque.liberer();

    // The disk filling up in the middle of a longer PDF: the system's reason, not an unknown one.
    QString texte;
    for (int i = 0; i < 1500; ++i)
        texte += QStringLiteral("Un paragraphe de texte courant qui remplit les pages, numéro %1.\n").arg(i);
    d.corps = AttributedString(texte);
    EcrivainDocx::ecrireFichier(d, docx);
    // The long PDF is first written outside the small disk, to measure it without replacing
    // out.pdf.
    const QString ailleurs = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_EQ(testsupport::run(tool(), {docx, ailleurs}).exitCode, 0);
    const qint64 reste = 16 * 1024;
    // The PDF must be larger than 3 x 16384 = 49152 bytes, well over the room left, so that the
    // writing can begin but cannot finish.
    ASSERT_GT(QFileInfo(ailleurs).size(), 3 * reste);
    disque.remplir(reste);
    const auto milieu = testsupport::run(tool(), {docx, pdf});
    EXPECT_EQ(milieu.exitCode, 3);
    // The expected text comes from strerror and not from a fixed string, as its wording depends on
    // the system; both sides are decoded with the local 8-bit encoding.
    EXPECT_TRUE(QString::fromLocal8Bit(milieu.err).contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << milieu.err.constData();
    EXPECT_EQ(lire(pdf), avant);
}

}  // namespace
