// The .docx reader on documents written by other programs: python-docx and LibreOffice
// (headless, private profile). Each test is skipped when its program is missing.
#include "Word/modele/AttributsVL.h"
#include "Word/lecteur/LecteurDocx.h"

#include "CollecteDocx.h"
#include "ProgrammesExternes.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using programmes::position;
using programmes::pythonAvecDocx;
using programmes::soffice;

// A script run by the external Python writes the file, then the reader is called in this process
// and its model is checked against the values set in the script.
TEST(LecteurExterieur, PythonDocxDocument)
{
    const QString python = pythonAvecDocx();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the docx module is not available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chemin = dir.filePath(QStringLiteral("python.docx"));
    // Passed with -c, so the output path that follows it arrives as sys.argv[1]. The Python lines
    // start at the margin because indentation is part of the language. Changing a text or a
    // measure here means changing the checks below too.
    const QString script = QStringLiteral(R"(
import sys, docx
from docx.shared import Pt
from docx.enum.text import WD_ALIGN_PARAGRAPH
d = docx.Document()
d.add_heading('Rapport annuel', 0)
d.add_heading('Premier chapitre', 1)
p = d.add_paragraph('Un texte ')
p.add_run('gras').bold = True
p.add_run(' puis ')
p.add_run('italique').italic = True
p.add_run(' et ')
r = p.add_run('souligné')
r.underline = True
q = d.add_paragraph('Centré')
q.alignment = WD_ALIGN_PARAGRAPH.CENTER
q.paragraph_format.left_indent = Pt(36)
q.paragraph_format.space_before = Pt(12)
d.add_heading('Second chapitre', 2)
d.add_paragraph('Élément', style='List Bullet')
d.add_page_break()
g = d.add_paragraph().add_run('Grand')
g.font.size = Pt(20)
g.font.name = 'Arial'
s = d.sections[0]
s.page_width = Pt(420)
s.page_height = Pt(595)
s.top_margin = Pt(50)
s.left_margin = Pt(40)
s.bottom_margin = Pt(60)
s.right_margin = Pt(30)
s.header_distance = Pt(20)
s.footer_distance = Pt(25)
d.save(sys.argv[1])
)");
    const auto r = testsupport::run(python, {QStringLiteral("-c"), script, chemin}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    const DocumentTexte d = collecte::lireFichier(chemin);
    const AttributedString &c = d.corps;
    // Only the beginning is compared; the list item and what follows the page break are left out
    // of this check.
    EXPECT_TRUE(c.string().startsWith(QStringLiteral("Rapport annuel\nPremier chapitre\nUn texte gras puis italique et souligné\nCentré\nSecond chapitre\n")))
        << c.string().toStdString();
    // The page break made by add_page_break() is expected as a form feed character in the text.
    EXPECT_TRUE(c.string().contains(QChar(0x0C)));
    EXPECT_TRUE(d.remarques.isEmpty());
    // The insets are in the order top, left, bottom, right: 50, 40, 60, 30 as set in the script,
    // followed by the header and footer distances, 20 and 25.
    EXPECT_EQ(d.format, FormatPage(QSizeF(420, 595), EdgeInsets(50, 40, 60, 30), 20, 25));
    EXPECT_EQ(d.colonnes, 1);

    // Styles of the python-docx template.
    QStringList ids;
    for (const StyleDocument &s : d.styles)
        ids << s.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("Normal")));
    EXPECT_TRUE(ids.contains(QStringLiteral("Heading1")));
    EXPECT_TRUE(ids.contains(QStringLiteral("Title")));
    // The id and the displayed name differ, "Heading1" against "heading 1"; text and parent links
    // use the id.
    for (const StyleDocument &s : d.styles)
        if (s.id == u"Heading1") {
            EXPECT_EQ(s.nom, QStringLiteral("heading 1"));
            EXPECT_EQ(s.parent, QStringLiteral("Normal"));
            EXPECT_EQ(s.gras, true);
            EXPECT_EQ(s.taille, 14.0);
        }

    // add_heading with level 0 gives the Title style, and level 1 gives Heading1.
    EXPECT_EQ(c.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Title"));
    const int chapitre = position(c, "Premier chapitre");
    EXPECT_EQ(c.attribute(AttributsVL::styleParagraphe(), chapitre).toString(), QStringLiteral("Heading1"));
    // The script sets no font on this heading, so bold and 14 points can only come from the style,
    // whose definition was checked above.
    EXPECT_TRUE(c.attribute(Attr::Font, chapitre).font().bold);
    EXPECT_EQ(c.attribute(Attr::Font, chapitre).font().pointSize, 14.0);

    const int gras = position(c, "gras");
    EXPECT_TRUE(c.attribute(Attr::Font, gras).font().bold);
    // Two characters back is the final "e" of "texte", past the space, so the bold must not spread
    // to the run before.
    EXPECT_FALSE(c.attribute(Attr::Font, gras - 2).font().bold);
    EXPECT_TRUE(c.attribute(Attr::Font, position(c, "italique")).font().italic);
    EXPECT_TRUE(c.attribute(Attr::UnderlineStyle, position(c, "souligné")).isValid());
    // Bold set on a run must leave the paragraph's style alone.
    EXPECT_EQ(c.attribute(AttributsVL::styleParagraphe(), gras).toString(), QStringLiteral("Normal"));

    // Alignment, indent and spacing are set directly on this paragraph, in points, so 36 and 12
    // must come back unchanged.
    const ParagraphStyle centre = c.attribute(Attr::ParagraphStyle, position(c, "Centré")).paragraphStyle();
    EXPECT_EQ(centre.alignment, TextAlignment::Center);
    EXPECT_EQ(centre.headIndent, 36.0);
    EXPECT_EQ(centre.paragraphSpacingBefore, 12.0);

    // Size and family are set on the run itself and must win over what the style gives.
    const int grand = position(c, "Grand");
    EXPECT_EQ(c.attribute(Attr::Font, grand).font().pointSize, 20.0);
    EXPECT_EQ(c.attribute(Attr::Font, grand).font().family, QStringLiteral("Arial"));
}

// The source is a flat OpenDocument text that LibreOffice converts to .docx, so the reader meets
// the markup of a second real producer.
TEST(LecteurExterieur, LibreOfficeDocument)
{
    const QString programme = soffice();
    if (programme.isEmpty())
        GTEST_SKIP() << "LibreOffice is not available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("essai.fodt"));
    // T1, T2 and P1 carry the bold, italic and centring checked below. The two fields hold "1" as
    // their stored text, and the link covers "le site" without the full stop.
    ASSERT_TRUE(testsupport::writeFile(source, QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Titre du rapport</text:h>
  <text:p>Texte <text:span text:style-name="T1">gras</text:span> et <text:span text:style-name="T2">italique</text:span>.</text:p>
  <text:p text:style-name="P1">Page <text:page-number text:select-page="current">1</text:page-number> sur <text:page-count>1</text:page-count></text:p>
  <text:p>Voir <text:a xlink:type="simple" xlink:href="https://exemple.fr/doc">le site</text:a>.</text:p>
 </office:text></office:body>
</office:document>
)")));
    const auto r = programmes::convertir(dir.path(), {source}, QStringLiteral("docx"), 180000);
    // The converted file is expected beside the source, under the same base name.
    const QString chemin = dir.filePath(QStringLiteral("essai.docx"));
    // Success is judged by the file being there, not by the exit code; both output streams go into
    // the failure message.
    ASSERT_TRUE(QFile::exists(chemin)) << r.out.constData() << r.err.constData();

    const DocumentTexte d = collecte::lireFichier(chemin);
    const AttributedString &c = d.corps;
    // The whole text is compared, so the indentation between the XML elements must not leak in,
    // and each field must appear as its result.
    EXPECT_EQ(c.string(), QStringLiteral("Titre du rapport\nTexte gras et italique.\nPage 1 sur 1\nVoir le site.\n"));
    EXPECT_TRUE(d.remarques.isEmpty());
    EXPECT_EQ(c.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Heading1"));
    // The source asks for no bold on the heading, so it has to come from the heading style of the
    // converted file.
    EXPECT_TRUE(c.attribute(Attr::Font, 0).font().bold);
    const int gras = position(c, "gras");
    EXPECT_TRUE(c.attribute(Attr::Font, gras).font().bold);
    EXPECT_FALSE(c.attribute(Attr::Font, gras - 1).font().bold);
    EXPECT_TRUE(c.attribute(Attr::Font, position(c, "italique")).font().italic);

    // "Page " is five characters, so this is the digit itself; the space before it must lie
    // outside the field.
    const int page = position(c, "Page 1") + 5;
    EXPECT_EQ(c.attribute(AttributsVL::champ(), page).toString(), QStringLiteral("PAGE"));
    EXPECT_FALSE(c.attribute(AttributsVL::champ(), page - 1).isValid());
    // Both fields show "1", so the search includes "sur " and skips its four characters to land on
    // the page count.
    EXPECT_EQ(c.attribute(AttributsVL::champ(), position(c, "sur 1") + 4).toString(), QStringLiteral("NUMPAGES"));
    // Read on the field's own character, to show that a field result keeps its paragraph's
    // formatting.
    EXPECT_EQ(c.attribute(Attr::ParagraphStyle, page).paragraphStyle().alignment, TextAlignment::Center);

    const int lien = position(c, "le site");
    EXPECT_EQ(c.attribute(Attr::Link, lien).toUrl(), QUrl(QStringLiteral("https://exemple.fr/doc")));
    // The space after "Voir" is just before the link and must not carry it.
    EXPECT_FALSE(c.attribute(Attr::Link, lien - 1).isValid());

    QStringList ids;
    for (const StyleDocument &s : d.styles)
        ids << s.id;
    // The source defines no style under these ids; they come from the conversion.
    EXPECT_TRUE(ids.contains(QStringLiteral("Normal")));
    EXPECT_TRUE(ids.contains(QStringLiteral("Heading1")));
}
