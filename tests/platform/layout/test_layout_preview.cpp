// The layout-preview tool: a .docx laid out into A4 pages of a PDF.
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the layout-preview binary as a separate process and judges it by its exit code, its error
// output and the PDF it leaves. The first test turns Markdown into a .docx with pandoc, lays it
// out, then reads the PDF back through pdftotext, so that marker words show which text landed on
// which page. Both tests skip when the binary is absent, and both work in a temporary directory.
QString tool() { return QStringLiteral(VELMORA_BIN_DIR "/layout-preview"); }

TEST(LayoutPreview, LaysADocxOutIntoPdfPagesWhoseTextCanBeFound)
{
    if (!QFile::exists(tool()))
        GTEST_SKIP() << "layout-preview not built";
    if (!testsupport::haveProgram(QStringLiteral("pandoc")) || !testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pandoc or pdftotext missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString md = QStringLiteral("Premier paragraphe DEBUTMARK.\n\n");
    // The paragraphs are numbered 0 to 29, so finding "numéro 29" in the PDF later shows that the
    // last one was laid out too.
    for (int i = 0; i < 30; ++i)
        md += QStringLiteral("Un paragraphe de texte courant qui remplit la page ligne après ligne, numéro %1.\n\n").arg(i);
    // Markdown has no page break, so a raw OpenXML block carries one through pandoc into the
    // .docx.
    md += QStringLiteral("```{=openxml}\n<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>\n```\n\n");
    md += QStringLiteral("Après le saut SAUTMARK.\n\n| Colonne A | Colonne B |\n|---|---|\n| CASEA1 | CASEB1 |\n\nFin FINMARK.\n");
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("in.md")), md.toUtf8()));
    // The file names are relative, so pandoc has to run inside the temporary directory.
    auto pandoc = testsupport::run(QStringLiteral("pandoc"), {QStringLiteral("in.md"), QStringLiteral("-o"), QStringLiteral("in.docx")},
                                   60000, dir.path());
    ASSERT_EQ(pandoc.exitCode, 0) << pandoc.err.constData();
    auto r = testsupport::run(tool(), {dir.filePath(QStringLiteral("in.docx")), dir.filePath(QStringLiteral("out.pdf"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    auto all = testsupport::run(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("out.pdf")), QStringLiteral("-")});
    ASSERT_EQ(all.exitCode, 0);
    const QString text = QString::fromUtf8(all.out);
    for (const char *m : {"DEBUTMARK", "SAUTMARK", "CASEA1", "CASEB1", "FINMARK", "numéro 29"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(m))) << m;
    // The page break: the text after it starts a page of its own.
    const QStringList pages = text.split(QChar(0x0C), Qt::SkipEmptyParts);
    // pdftotext ends each page with a form feed; the empty piece after the last one is skipped and
    // does not count as a page.
    ASSERT_GE(pages.size(), 2);
    int sautPage = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(QStringLiteral("SAUTMARK")))
            sautPage = i;
    // Rejects both -1 (marker not found) and 0 (still on the first page), which also keeps the
    // sautPage - 1 index below valid.
    ASSERT_GT(sautPage, 0);
    EXPECT_TRUE(pages[sautPage].trimmed().startsWith(QStringLiteral("Après le saut SAUTMARK")));
    EXPECT_FALSE(pages[sautPage - 1].contains(QStringLiteral("SAUTMARK")));
}

TEST(LayoutPreview, ANonDocxFileIsAClearErrorAndWritesNothing)
{
    if (!QFile::exists(tool()))
        GTEST_SKIP() << "layout-preview not built";
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("faux.docx")), QByteArray("PK\x03\x04 pas une archive", 22)));
    auto r = testsupport::run(tool(), {dir.filePath(QStringLiteral("faux.docx")), dir.filePath(QStringLiteral("out.pdf"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Lecture impossible"))) << r.err.constData();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
    auto usage = testsupport::run(tool(), {});
    // A call without arguments exits with 2, distinct from the 1 of an unreadable input.
    EXPECT_EQ(usage.exitCode, 2);
}

}  // namespace
