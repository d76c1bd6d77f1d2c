// The .docx reader on documents with lists, tables, comments, footnotes, headers and
// footers and pictures written by other programs: python-docx and LibreOffice (headless,
// private profile). Each test is skipped when its program is missing.
#include "Word/modele/AttributsVL.h"
#include "Word/lecteur/LecteurDocx.h"

#include "CollecteDocx.h"
#include "FixturesDocx.h"
#include "ProgrammesExternes.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using programmes::position;
using programmes::pythonAvecDocx;
using programmes::soffice;

namespace {

// Has two outside programs produce .docx files in a temporary folder, reads each one back through
// the project's reader, and compares the text, attributes, tables, pictures, notes and page
// settings with expected values. Each test finds its program or skips, writes its input, runs the
// program, stops if that produced no result, and then checks a single DocumentTexte. The small
// helpers supply the shared test picture and look up the cell or list at a character index. Most
// checks first locate a known word in the body text, then inspect the attributes at that index, so
// the words in the sources and in the checks must stay in step.
QByteArray png()
{
    return fixtures::pngUni(8, 4, QColor(200, 30, 30));
}

// Takes the last text block because blocks run from the outermost cell to the innermost. The
// result is null outside a table, and also when the last block is not a table cell, so callers
// assert it before dereferencing.
std::shared_ptr<TextTableBlock> cellule(const AttributedString &t, int i)
{
    const ParagraphStyle s = t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
    return s.textBlocks.isEmpty() ? nullptr : std::dynamic_pointer_cast<TextTableBlock>(s.textBlocks.last());
}

// Returns the outermost list, since nested lists follow it in textLists. For an item on the second
// level this is the enclosing list, not the item's own; a check on the inner level has to read
// textLists itself.
TextListPtr liste(const AttributedString &t, int i)
{
    const ParagraphStyle s = t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
    return s.textLists.isEmpty() ? nullptr : s.textLists.first();
}

} // namespace

// Covers numbered and bulleted styles, merged cells, an inline picture and a separate set of
// first-page headers, all built by a Python script run from the command line.
TEST(LecteurProgrammes, PythonDocxListsTableImageAndHeaders)
{
    const QString python = pythonAvecDocx();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the docx module is not available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script opens the picture by path, so it must be on disk before Python starts.
    const QString image = dir.filePath(QStringLiteral("image.png"));
    ASSERT_TRUE(testsupport::writeFile(image, png()));
    const QString chemin = dir.filePath(QStringLiteral("python.docx"));
    // With "-c", sys.argv[0] is "-c" itself, so argv[1] is the document to save and argv[2] the
    // picture. Only the picture's width is given, which leaves its height to follow from the
    // proportions of the image.
    const QString script = QStringLiteral(R"(
import sys, docx
from docx.shared import Pt
d = docx.Document()
d.add_paragraph('Un', style='List Number')
d.add_paragraph('Deux', style='List Number')
d.add_paragraph('Sous', style='List Number 2')
d.add_paragraph('Puce', style='List Bullet')
t = d.add_table(rows=3, cols=3)
t.style = 'Table Grid'
for i, row in enumerate(t.rows):
    for j, cell in enumerate(row.cells):
        cell.text = 'c%d%d' % (i, j)
t.cell(0, 0).merge(t.cell(0, 1))
t.cell(1, 2).merge(t.cell(2, 2))
d.add_paragraph('Image :')
d.add_picture(sys.argv[2], width=Pt(72))
s = d.sections[0]
s.different_first_page_header_footer = True
s.header.paragraphs[0].text = 'Entête courant'
s.footer.paragraphs[0].text = 'Pied courant'
s.first_page_header.paragraphs[0].text = 'Entête première'
s.first_page_footer.paragraphs[0].text = 'Pied première'
d.save(sys.argv[1])
)");
    const auto r = testsupport::run(python, {QStringLiteral("-c"), script, chemin, image}, 60000);
    // Stops here when the script fails and shows Python's error output; otherwise the reader would
    // be checked against a file that was never saved.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    const DocumentTexte d = collecte::lireFichier(chemin);
    // In the expected text, c22 comes before c20 because it was merged into c12, which starts on
    // row 1, and a merged cell's text is written where the cell starts. The picture counts as one
    // U+FFFC character.
    const AttributedString &c = d.corps;
    // Merged cells keep the text of every merged cell, in the first one.
    EXPECT_EQ(c.string(), QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\t1.\tSous\n\t\u2022\tPuce\nc00\nc01\nc02\nc10\nc11\nc12\nc22\nc20\nc21\nImage :\n")
                              + QChar(0xFFFC) + QStringLiteral("\n"));
    EXPECT_TRUE(d.remarques.isEmpty()) << d.remarques.join(QLatin1Char('|')).toStdString();

    // Lists.
    EXPECT_TRUE(c.attribute(AttributsVL::marqueListe(), 0).toBool());
    // Compares the list objects themselves: consecutive items of one list must share a single
    // object, not hold two equal ones.
    EXPECT_EQ(liste(c, 0), liste(c, position(c, "Deux")));
    EXPECT_EQ(liste(c, 0)->markerFormat(), QStringLiteral("{decimal}."));
    // "Sous" uses another list style and belongs to a list of its own, not one nested in the
    // first, which is why its label starts again at 1.
    EXPECT_NE(liste(c, position(c, "Sous")), liste(c, 0));
    EXPECT_EQ(liste(c, position(c, "Puce"))->markerFormat(), TextList::MarkerDisc);
    // The attribute holds the style's identifier, "ListNumber", not the displayed name "List
    // Number" that the script uses.
    EXPECT_EQ(c.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("ListNumber"));

    // Table: 3 columns of 144 pt with the borders of "Table Grid".
    const auto c00 = cellule(c, position(c, "c00"));
    ASSERT_TRUE(c00);
    EXPECT_EQ(c00->table()->numberOfColumns(), 3);
    EXPECT_EQ(c00->columnSpan(), 2);
    EXPECT_EQ(cellule(c, position(c, "c01")), c00);
    // Two merged columns make 2 × 144 = 288 pt, less the left and right cell margins of 5.4 pt
    // each, 10.8 in all.
    EXPECT_NEAR(c00->contentWidth(), 288 - 10.8, 0.01);
    // The script sets no border itself, so this width can only have come through the table style.
    EXPECT_EQ(c00->width(TextBlock::Border, TextBlock::MinY), 0.5);
    const auto c12 = cellule(c, position(c, "c12"));
    ASSERT_TRUE(c12);
    // Rows count from 0: the merged cell starts on row 1 and covers rows 1 and 2, so c21 below
    // still has to report row 2.
    EXPECT_EQ(c12->startingRow(), 1);
    EXPECT_EQ(c12->rowSpan(), 2);
    EXPECT_EQ(cellule(c, position(c, "c22")), c12);
    // A single column: 144 - 10.8 = 133.2 pt.
    EXPECT_NEAR(cellule(c, position(c, "c21"))->contentWidth(), 133.2, 0.01);
    EXPECT_EQ(cellule(c, position(c, "c21"))->startingRow(), 2);
    EXPECT_FALSE(cellule(c, position(c, "Image")));

    // Inline picture 72 pt wide, its own bytes.
    const TextAttachmentPtr a = c.attribute(Attr::Attachment, int(c.string().indexOf(QChar(0xFFFC)))).attachment();
    ASSERT_TRUE(a);
    // The picture must come through byte for byte, without being encoded again.
    EXPECT_EQ(a->contents, png());
    // The image is 8 × 4 pixels, so a width of 72 pt gives a height of 72 × 4 / 8 = 36 pt.
    EXPECT_EQ(a->bounds, QSizeF(72, 36));

    // Headers and footers, first page apart.
    ASSERT_TRUE(d.entete && d.pied && d.entetePremiere && d.piedPremiere);
    EXPECT_TRUE(d.premierePageDifferente);
    EXPECT_EQ(d.entete->string(), QStringLiteral("Entête courant\n"));
    EXPECT_EQ(d.pied->string(), QStringLiteral("Pied courant\n"));
    EXPECT_EQ(d.entetePremiere->string(), QStringLiteral("Entête première\n"));
    EXPECT_EQ(d.piedPremiere->string(), QStringLiteral("Pied première\n"));
    // The side margins of 90 pt leave 612 - 180 = 432 pt of text, which is where the three table
    // columns of 144 pt come from.
    EXPECT_EQ(d.format, FormatPage(QSizeF(612, 792), EdgeInsets(72, 90, 72, 90), 36, 36));
}

// Covers what the Python test leaves out: a comment, a footnote, a floating picture, nested list
// levels and a page number field. The source is a flat OpenDocument file that LibreOffice converts
// to .docx.
TEST(LecteurProgrammes, LibreOfficeCommentsFootnotesListsTableAndPictures)
{
    const QString programme = soffice();
    if (programme.isEmpty())
        GTEST_SKIP() << "LibreOffice is not available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Flat OpenDocument is plain XML, so pictures are embedded in it as base64 text.
    const QByteArray image = png().toBase64();
    QByteArray fodt = QByteArrayLiteral(R"fodt(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <text:list-style style:name="Numeros">
   <text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/>
   <text:list-level-style-number text:level="2" style:num-format="a" style:num-suffix=")"/>
  </text:list-style>
  <text:list-style style:name="Puces"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/></text:list-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Tab1" style:family="table"><style:table-properties style:width="12cm" table:align="center"/></style:style>
  <style:style style:name="Tab1.A" style:family="table-column"><style:table-column-properties style:column-width="4cm"/></style:style>
  <style:style style:name="Tab1.B" style:family="table-column"><style:table-column-properties style:column-width="8cm"/></style:style>
  <style:style style:name="Tab1.C1" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00" fo:border="0.5pt solid #ff0000" fo:padding="0.1cm"/></style:style>
  <style:style style:name="Tab1.C2" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #ff0000" fo:padding="0.1cm"/></style:style>
  <style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="from-top" style:vertical-rel="paragraph"/></style:style>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2.5cm" fo:margin-right="2.5cm"/><style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.5cm"/></style:header-style><style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.5cm"/></style:footer-style></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">
   <style:header><text:p>Entête du document</text:p></style:header>
   <style:footer><text:p>Pied <text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body><office:text>
  <text:list text:style-name="Numeros">
   <text:list-item><text:p>Premier</text:p>
    <text:list><text:list-item><text:p>Sous-point</text:p></text:list-item><text:list-item><text:p>Autre sous-point</text:p></text:list-item></text:list>
   </text:list-item>
   <text:list-item><text:p>Deuxième</text:p></text:list-item>
  </text:list>
  <text:list text:style-name="Puces"><text:list-item><text:p>Puce</text:p></text:list-item></text:list>
  <text:p>Un <office:annotation office:name="c1"><dc:creator>Anne Morel</dc:creator><dc:date>2024-03-05T09:00:00</dc:date><text:p>Vérifier ce passage</text:p></office:annotation>passage commenté<office:annotation-end office:name="c1"/> ici.</text:p>
  <text:p>Avec note<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Texte de la note.</text:p></text:note-body></text:note> et suite.</text:p>
  <table:table table:name="Tab1" table:style-name="Tab1">
   <table:table-column table:style-name="Tab1.A"/><table:table-column table:style-name="Tab1.B"/>
   <table:table-row><table:table-cell table:style-name="Tab1.C1"><text:p>A1</text:p></table:table-cell><table:table-cell table:style-name="Tab1.C2"><text:p>B1</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell table:style-name="Tab1.C2" table:number-columns-spanned="2"><text:p>Fusion</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
  </table:table>
  <text:p>Image <draw:frame draw:name="i1" text:anchor-type="as-char" svg:width="2cm" svg:height="1cm"><draw:image><office:binary-data>IMAGE</office:binary-data></draw:image></draw:frame> en ligne.</text:p>
  <text:p>Flottante<draw:frame draw:style-name="fr1" draw:name="i2" text:anchor-type="paragraph" svg:x="1cm" svg:y="0.5cm" svg:width="4cm" svg:height="2cm"><draw:image><office:binary-data>IMAGE</office:binary-data></draw:image></draw:frame></text:p>
 </office:text></office:body>
</office:document>
)fodt");
    // Fills both picture placeholders at once. The match is case-sensitive, so the word "Image" in
    // the paragraphs and the draw:image tags are left alone; new text in the source must not
    // contain the placeholder in capitals.
    fodt.replace("IMAGE", image);
    const QString source = dir.filePath(QStringLiteral("essai.fodt"));
    ASSERT_TRUE(testsupport::writeFile(source, fodt));
    const auto r = programmes::convertir(dir.path(), {source}, QStringLiteral("docx"), 180000);
    const QString chemin = dir.filePath(QStringLiteral("essai.docx"));
    // Success is judged by the converted file being there, and the program's output is shown when
    // it is not.
    ASSERT_TRUE(QFile::exists(chemin)) << r.out.constData() << r.err.constData();

    const DocumentTexte d = collecte::lireFichier(chemin);
    const AttributedString &c = d.corps;
    // The comment's text stays out of the body, while the footnote call appears as its number,
    // giving "note1". The covered cell adds no line after "Fusion", and the floating picture
    // leaves no character behind, unlike the inline one.
    EXPECT_EQ(c.string(), QStringLiteral("\t1.\tPremier\n\ta)\tSous-point\n\tb)\tAutre sous-point\n\t2.\tDeuxième\n\t\u2022\tPuce\n"
                                         "Un passage commenté ici.\nAvec note1 et suite.\nA1\nB1\nFusion\nImage ")
                              + QChar(0xFFFC) + QStringLiteral(" en ligne.\nFlottante\n"));
    EXPECT_TRUE(d.remarques.isEmpty()) << d.remarques.join(QLatin1Char('|')).toStdString();

    // Lists: the lettered second level is a list inside the first one.
    EXPECT_EQ(liste(c, 0), liste(c, position(c, "Deuxième")));
    // Reads the whole chain of lists, because liste() would give only the outer one.
    const auto sousPoint = c.attribute(Attr::ParagraphStyle, position(c, "Sous-point")).paragraphStyle().textLists;
    ASSERT_EQ(sousPoint.size(), 2);
    EXPECT_EQ(sousPoint.constFirst(), liste(c, 0));
    // The label in the body text keeps the parenthesis of the source, "a)", whereas the marker
    // format of the list object is expected with a period.
    EXPECT_EQ(sousPoint.constLast()->markerFormat(), QStringLiteral("{lower-alpha}."));

    // The comment and its passage.
    ASSERT_EQ(d.commentaires.size(), 1);
    const Commentaire &com = d.commentaires.first();
    EXPECT_EQ(com.auteur, QStringLiteral("Anne Morel"));
    EXPECT_EQ(com.texte, QStringLiteral("Vérifier ce passage"));
    // The source date carries no time zone; the same clock time is expected, taken as UTC.
    EXPECT_EQ(com.date, QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    EXPECT_FALSE(com.resolu);
    const int passage = position(c, "passage commenté");
    Range plage;
    // Also fills plage with the stretch over which the comment's identifier holds, searched across
    // the whole text.
    EXPECT_EQ(c.attribute(AttributsVL::commentaire(), passage, &plage, c.fullRange()).toInt(), com.id);
    // "passage commenté" is 16 characters long: 7, a space and 8. The words before and after it
    // must stay outside the comment.
    EXPECT_EQ(plage, Range(passage, 16));

    // The footnote.
    const int appel = position(c, "1 et suite");
    EXPECT_EQ(c.attribute(AttributsVL::appelNote(), appel).toInt(), 1);
    ASSERT_EQ(d.notes.size(), 1);
    // Notes are looked up by the number that the call carries, here 1.
    EXPECT_TRUE(d.notes[1].string().contains(QStringLiteral("Texte de la note.")));

    // The table: shading, red borders, 0.1 cm margins, spanned row, centred.
    const auto a1 = cellule(c, position(c, "A1"));
    const auto fusion = cellule(c, position(c, "Fusion"));
    ASSERT_TRUE(a1 && fusion);
    EXPECT_EQ(a1->backgroundColor(), QColor(255, 255, 0));
    EXPECT_EQ(a1->borderColor(TextBlock::MinX), QColor(255, 0, 0));
    EXPECT_EQ(a1->width(TextBlock::Border, TextBlock::MinX), 0.5);
    // 0.1 cm is about 2.83 pt; the tolerance leaves room for the rounding of units in the
    // conversion.
    EXPECT_NEAR(a1->width(TextBlock::Padding, TextBlock::MinX), 2.85, 0.05);
    // The first column is 4 cm, or 113.4 pt, less two margins of 2.85 pt, which leaves about
    // 107.7.
    EXPECT_NEAR(a1->contentWidth(), 113.4 - 5.7, 0.2);
    EXPECT_EQ(fusion->startingRow(), 1);
    EXPECT_EQ(fusion->columnSpan(), 2);
    // Centring is expressed as a left margin: the text is 21 - 2 × 2.5 = 16 cm wide (453.6 pt) and
    // the table 12 cm (340.2 pt), so half of the remainder is 56.7 pt.
    EXPECT_NEAR(a1->table()->width(TextBlock::Margin, TextBlock::MinX), (453.6 - 340.2) / 2, 1.0);

    // Inline picture 2 × 1 cm; floating picture 4 × 2 cm, 1 cm and 0.5 cm from its paragraph.
    const TextAttachmentPtr inl = c.attribute(Attr::Attachment, int(c.string().indexOf(QChar(0xFFFC)))).attachment();
    ASSERT_TRUE(inl);
    EXPECT_NEAR(inl->bounds.width(), 56.7, 0.1);
    EXPECT_NEAR(inl->bounds.height(), 28.35, 0.1);
    // Checks that the picture decodes, without comparing its bytes to those put in the source.
    EXPECT_FALSE(QImage::fromData(inl->contents).isNull());
    // Only the floating picture belongs here; the inline one is an attachment in the text.
    ASSERT_EQ(d.objets.size(), 1);
    const ObjetFlottant &o = d.objets.first();
    EXPECT_EQ(o.ancre, position(c, "Flottante"));
    EXPECT_NEAR(o.cadre.width(), 113.4, 0.1);
    EXPECT_NEAR(o.cadre.height(), 56.7, 0.1);
    // Both offsets are optional and are dereferenced just below.
    ASSERT_TRUE(o.depuisColonne && o.depuisParagraphe);
    EXPECT_NEAR(*o.depuisColonne, 28.35, 0.1);
    EXPECT_NEAR(*o.depuisParagraphe, 14.17, 0.1);
    // The frame is the margin plus the offset: across, 70.87 + 28.35 = 99.22 pt. Downwards it
    // counts from the top margin even though the paragraph lies further down, so depuisParagraphe
    // is what ties the picture to its paragraph.
    EXPECT_NEAR(o.cadre.x(), d.format.marges.left + *o.depuisColonne, 1e-6);
    EXPECT_NEAR(o.cadre.y(), d.format.marges.top + *o.depuisParagraphe, 1e-6);
    EXPECT_NEAR(d.format.marges.left, 70.87, 0.1);
    EXPECT_EQ(o.habillage, ObjetFlottant::Habillage::autour);
    // std::get throws if the variant holds another kind of content, so the kind is asserted first.
    ASSERT_TRUE(std::holds_alternative<ObjetFlottant::ContenuImage>(o.contenu));
    EXPECT_FALSE(QImage::fromData(std::get<ObjetFlottant::ContenuImage>(o.contenu).donnees).isNull());

    // Header and footer with its page field.
    ASSERT_TRUE(d.entete && d.pied);
    EXPECT_EQ(d.entete->string(), QStringLiteral("Entête du document\n"));
    EXPECT_EQ(d.pied->string(), QStringLiteral("Pied 1\n"));
    // Index 5 is the digit after "Pied ". The text keeps a page number as ordinary characters, and
    // the attribute marks it as a field.
    EXPECT_EQ(d.pied->attribute(AttributsVL::champ(), 5).toString(), QStringLiteral("PAGE"));
    EXPECT_FALSE(d.premierePageDifferente);
}
