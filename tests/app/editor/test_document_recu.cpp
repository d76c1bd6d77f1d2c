// A received document opened in the editor and saved: what the package held that the pages do
// not show (fields, bookmarks, endnotes, sections, drawings, replies) reaches the saved copy
// through the editor's snapshot, and survives the edits around it.
#include "EditeurFixture.h"

#include "../../Word/FixturesDocx.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/zip/Zip.h"

#include <QTimeZone>

namespace {

// The content goes in as raw markup, so callers can pass runs, bookmarks or comment marks as well
// as text made by texte.
QString para(const QString &contenu)
{
    return QStringLiteral("<w:p>") + contenu + QStringLiteral("</w:p>");
}

// Without xml:space="preserve", the spaces at the ends of pieces such as "Le " and " à Lyon" could
// be dropped on reading, and the offsets used in the tests would shift. The text is not escaped,
// so it must hold no "<" or "&".
QString texte(const QString &t)
{
    return QStringLiteral(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(t);
}

// A package with a kept field, a bookmark, an endnote, a second section of its own page size
// and a comment with a reply on its passage.
DocumentTexte documentRecu()
{
    // A complex field in its five steps: begin, instruction, separator, last result, end. The
    // result is ordinary text to the reader, while the DATE instruction shows nowhere in the
    // pages, so only the saved XML can tell whether it was kept.
    const QString champ = QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>)"
                                         R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)")
        + texte(QStringLiteral("15/01/2020")) + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)");
    // The id must match the w:endnote of the same number in word/endnotes.xml below. It starts at
    // 2, not 1, so a call renumbered on the way through would be noticed.
    const QString appel = QStringLiteral(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:endnoteReference w:id="2"/></w:r>)");
    // A w:sectPr inside a paragraph's properties closes the section with that paragraph. The first
    // three paragraphs therefore share this page of 8391 × 11906 twips (148 × 210 mm), numbered
    // from 3, and only "Fin" falls under the w:sectPr that ends the body.
    const QString section = QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="8391" w:h="11906"/><w:pgNumType w:start="3"/></w:sectPr></w:pPr>)")
        + texte(QStringLiteral("A5")) + QStringLiteral("</w:p>");
    // Both comment ranges open at the same point and cover the same words, " commentée", because a
    // reply is stored as a comment of its own on its parent's passage. The bookmark closes before
    // them, around "Suite" alone.
    const QString corps = para(texte(QStringLiteral("Le ")) + champ + texte(QStringLiteral(" à Lyon")) + appel)
        + para(QStringLiteral(R"(<w:bookmarkStart w:id="0" w:name="suite"/>)") + texte(QStringLiteral("Suite"))
               + QStringLiteral(R"(<w:bookmarkEnd w:id="0"/><w:commentRangeStart w:id="0"/><w:commentRangeStart w:id="1"/>)")
               + texte(QStringLiteral(" commentée"))
               + QStringLiteral(R"(<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>)"
                                R"(<w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/></w:r>)"))
        + section + para(texte(QStringLiteral("Fin")))
        + QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)");
    // The first arg fills every %1, giving both the comment's id and the end of its paraId (0
    // gives 0000A000, 1 gives 0000A001); the second call then fills the author and the words. The
    // ids must stay single digits for the paraId to keep its eight characters.
    const QString commentaire = QStringLiteral(R"(<w:comment w:id="%1" w:author="%2"><w:p w14:paraId="0000A00%1"><w:r><w:t>%3</w:t></w:r></w:p></w:comment>)");
    // The reply is tied to its parent only in commentsExtended.xml, by paragraph id and not by
    // comment id: 0000A001 names 0000A000 as its parent. Changing the paraId pattern above without
    // changing this part would break the thread.
    return fixtures::lire(
        corps,
        {{QStringLiteral("word/endnotes.xml"),
          fixtures::partie("endnotes", QStringLiteral(R"(<w:endnote w:id="2"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t xml:space="preserve"> Note.</w:t></w:r></w:p></w:endnote>)"))},
         {QStringLiteral("word/comments.xml"),
          fixtures::partie("comments", commentaire.arg(0).arg(QStringLiteral("Anne"), QStringLiteral("Ceci ?"))
                                           + commentaire.arg(1).arg(QStringLiteral("Paul"), QStringLiteral("Oui.")))},
         {QStringLiteral("word/commentsExtended.xml"),
          QByteArray(R"(<?xml version="1.0"?><w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">)"
                     R"(<w15:commentEx w15:paraId="0000A001" w15:paraIdParent="0000A000" w15:done="0"/></w15:commentsEx>)")}});
}

// Writes the document and gives back the package's parts by name, so that two packages can be
// compared part by part and a difference is reported under the name of the part that holds it.
QMap<QString, QByteArray> entrees(const DocumentTexte &d)
{
    // The date handed to the writer is fixed and in UTC, so two packages written at different
    // moments, or on machines in different time zones, cannot differ because of it.
    const Zip z = Zip::depuisOctets(EcrivainDocx::ecrire(d, QDateTime(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc())));
    QMap<QString, QByteArray> r;
    // An entry that cannot be read is kept under its name with empty bytes, so it still shows up
    // in the comparison of names.
    for (const QString &n : z.noms())
        r.insert(n, z.lire(n).value_or(QByteArray()));
    return r;
}

} // namespace

// The reference is what the writer makes of the document as read, not the fixture's own bytes.
// Whatever the reader or the writer normalises is thus the same on both sides, and a difference
// can only come from the passage through the editor.
TEST_F(EditeurTest, UnDocumentRecuEnregistreParLEditeurGardeCeQuIlTenait)
{
    const DocumentTexte lu = documentRecu();
    // The field shows as its stored result, the endnote's call as "i", and U+001D stands where the
    // second section begins. The other test's offsets rest on this string: 3 + 10 + 7 characters
    // come before the call, which puts it at 20.
    ASSERT_EQ(lu.corps.string(), QStringLiteral("Le 15/01/2020 à Lyoni\nSuite commentée\nA5\n\u001DFin\n"));
    auto e = ouvrir(lu);
    const auto attendu = entrees(lu);
    const auto enregistre = entrees(e->documentTexte());
    // The loop below walks the expected parts only, so a part the editor added would be caught by
    // this comparison of names alone.
    EXPECT_EQ(enregistre.keys(), attendu.keys());
    for (auto it = attendu.begin(); it != attendu.end(); ++it)
        EXPECT_EQ(enregistre.value(it.key()).toStdString(), it.value().toStdString()) << it.key();
}

TEST_F(EditeurTest, CeQuiEstGardeSurvitAuxModificationsAutour)
{
    auto e = ouvrir(documentRecu());
    ZoneTexte *z = e->zoneActive();
    ASSERT_TRUE(z);
    // Typed after the endnote's call: plain text, not a second call.
    z->setSelectedRange(Range(21, 0));
    // The caret at 21 is between the call at 20 and the paragraph's newline. These nine characters
    // move the second paragraph's start from 22 to 31, so the Range(0, 40) styled next ends inside
    // it and touches both paragraphs.
    z->insertText(QStringLiteral(" et Paris"));
    // A style applied to the paragraphs holding the field and the bookmark keeps them.
    e->appliquerStyle(QStringLiteral("Heading1"), Range(0, 40), false);
    traiterEvenements();

    const DocumentTexte d = e->documentTexte();
    ASSERT_TRUE(d.corps.string().startsWith(QStringLiteral("Le 15/01/2020 à Lyoni et Paris\n")));
    // The attribute holds the endnote's id from the package, 2, and not its displayed number.
    // Offset 22 is the "e" of " et Paris": typing right after the call must not take over its
    // attribute, or the saved file would hold a second reference.
    EXPECT_EQ(d.corps.attribute(AttributsVL::appelNoteFin(), 20).toInt(), 2);
    EXPECT_FALSE(d.corps.attribute(AttributsVL::appelNoteFin(), 22).isValid());
    const auto paquet = entrees(d);
    const QString document = QString::fromUtf8(paquet.value(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(document.contains(QStringLiteral(" et Paris"))) << document;
    // From here on the checks need the written package, since the instruction and the bookmark's
    // name do not appear in the document's string.
    EXPECT_TRUE(document.contains(QStringLiteral("<w:instrText> DATE </w:instrText>")));
    EXPECT_TRUE(document.contains(QStringLiteral(R"(w:name="suite")")));
    EXPECT_TRUE(document.contains(QStringLiteral(R"(<w:endnoteReference w:id="2"/>)")));
    EXPECT_TRUE(paquet.contains(QStringLiteral("word/endnotes.xml")));
}

TEST_F(EditeurTest, DesObjetsAncresRecusEnregistresParLEditeurRestentCommeIlsEtaient)
{
    // A text box of no inner margins that grows with its text, given with its VML form, placed
    // below its paragraph, and a shape of a geometry of its own placed on the page: laid out
    // in the editor and saved, they are written as they came.
    const QString ancre = QStringLiteral(
        R"(<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="%1" behindDoc="0" locked="0")"
        R"( layoutInCell="0" allowOverlap="0"><wp:simplePos x="0" y="0"/>%2<wp:extent cx="1270000" cy="635000"/>)"
        R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="%1" name="objet %1"/>)"
        R"(<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
        R"(<wps:wsp xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">%3</wps:wsp></a:graphicData></a:graphic></wp:anchor>)");
    // The first arg gives the anchor its number in relativeHeight, id and name; the second fills
    // the position and the shape. The size of 1270000 × 635000 EMU is 100 × 50 points at 12700 EMU
    // a point, the same as the VML fallback states. The wps prefix is declared on mc:Choice
    // because Requires names it there.
    const QString boite =
        QStringLiteral(R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps" xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><w:drawing>)")
        + ancre.arg(1).arg(QStringLiteral(R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
                                          R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>114300</wp:posOffset></wp:positionV>)"),
                           QStringLiteral(R"(<wps:cNvSpPr txBox="1"/><wps:spPr><a:prstGeom prst="rect"/><a:noFill/></wps:spPr>)"
                                          R"(<wps:txbx><w:txbxContent><w:p><w:r><w:t>Adresse</w:t></w:r></w:p></w:txbxContent></wps:txbx>)"
                                          R"(<wps:bodyPr lIns="0" tIns="0" rIns="0" bIns="0"><a:spAutoFit/></wps:bodyPr>)"))
        + QStringLiteral(R"(</w:drawing></mc:Choice><mc:Fallback><w:pict xmlns:v="urn:schemas-microsoft-com:vml"><v:shape style="width:100pt;height:50pt">)"
                         R"(<v:textbox inset="0,0,0,0"><w:txbxContent><w:p><w:r><w:t>Adresse</w:t></w:r></w:p></w:txbxContent></v:textbox>)"
                         R"(</v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)");
    // Both offsets count from the page and not from the paragraph: 914400 EMU is one inch from the
    // left, 7315200 eight inches from the top. The path is a single line across a 10 × 10 box,
    // enough to make a geometry that no preset name describes.
    const QString forme =
        QStringLiteral("<w:r><w:drawing>")
        + ancre.arg(2).arg(QStringLiteral(R"(<wp:positionH relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionH>)"
                                          R"(<wp:positionV relativeFrom="page"><wp:posOffset>7315200</wp:posOffset></wp:positionV>)"),
                           QStringLiteral(R"(<wps:cNvSpPr/><wps:spPr><a:custGeom><a:pathLst><a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                                          R"(<a:lnTo><a:pt x="10" y="10"/></a:lnTo></a:path></a:pathLst></a:custGeom></wps:spPr><wps:bodyPr/>)"))
        + QStringLiteral("</w:drawing></w:r>");
    const DocumentTexte lu = fixtures::lire(para(boite + texte(QStringLiteral("Cabinet Morel"))) + para(forme + texte(QStringLiteral("Suite")))
                                            + QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)"));
    // Both anchors must have been read as objects; otherwise the comparison below would say
    // nothing about them.
    ASSERT_EQ(lu.objets.size(), 2);
    auto e = ouvrir(lu);
    const auto attendu = entrees(lu);
    const QString document = QString::fromUtf8(attendu.value(QStringLiteral("word/document.xml")));
    // The reference itself is checked first. If reading or writing lost one of these pieces, it
    // would be missing from both packages, and the equality below would still hold.
    for (const char *x : {"<a:spAutoFit/>", "<mc:Fallback>", "<a:custGeom>", R"(allowOverlap="0")"})
        EXPECT_TRUE(document.contains(QString::fromUtf8(x))) << x;
    const auto enregistre = entrees(e->documentTexte());
    EXPECT_EQ(enregistre.value(QStringLiteral("word/document.xml")).toStdString(),
              attendu.value(QStringLiteral("word/document.xml")).toStdString());
}

TEST_F(EditeurTest, UneImagePlusLargeQueLeTexteGardeSaTailleDansLeFichier)
{
    // A banner 6.3 inches wide on a page whose text is 6 inches wide: the pages show it brought
    // down to the text's width; saved without an edit, the file keeps the size it gave it.
    const QString image = QStringLiteral(
        R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="5760720" cy="1440180"/>)"
        R"(<wp:docPr id="1" name="Picture 1"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr><pic:cNvPr id="0" name="banniere.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="rImage"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
        R"(<a:ext cx="5760720" cy="1440180"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)");
    // The text's width comes from the page: 12240 twips less two margins of 1800 leaves 8640,
    // which is 432 points or 6 inches. The picture's 5760720 EMU is 6.3 inches, or 453.6 points.
    const QString corps = para(image) + para(texte(QStringLiteral("Sous la bannière.")))
        + QStringLiteral(R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800"/></w:sectPr>)");
    // The package is put together part by part because the picture needs a relationship:
    // r:embed="rImage" in the body leads through document.xml.rels to the file in word/media.
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(
        {{QStringLiteral("word/document.xml"), fixtures::document(corps)},
         {QStringLiteral("word/_rels/document.xml.rels"), fixtures::relations({{QStringLiteral("rImage"), QStringLiteral("media/banniere.png")}})},
         {QStringLiteral("word/media/banniere.png"), png(630, 150)}}));
    auto e = ouvrir(lu);
    // The picture is the document's first character, so its attachment is at offset 0 of the
    // manuscript, the text as the editor laid it out.
    const TextAttachmentPtr montree = e->manuscrit()->texte().attribute(Attr::Attachment, 0).attachment();
    ASSERT_TRUE(montree);
    EXPECT_NEAR(montree->bounds.width(), 432, 1) << "shown at the text's width";
    // The snapshot must give the size from the file and not the one on screen: 432 points would be
    // written as cx="5486400". The equality after it covers the rest of the part as well.
    const QString document = QString::fromUtf8(entrees(e->documentTexte()).value(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(document.contains(QStringLiteral(R"(<wp:extent cx="5760720" cy="1440180"/>)"))) << document.toStdString();
    EXPECT_EQ(document, QString::fromUtf8(entrees(lu).value(QStringLiteral("word/document.xml"))));
}

TEST_F(EditeurTest, UneLigneAjouteeAUnTableauRecuPrendLaBandeDeSaPlace)
{
    // A table of banded rows under a header row, from its style: a row added with Tab at its
    // end, and the table saved. No cell gets a shading or borders of its own: the style gives
    // each the band of its place, the new row too.
    const QString style = QStringLiteral(
        R"(<w:style w:type="table" w:styleId="Bandes"><w:name w:val="Bandes"/><w:tblPr><w:tblStyleRowBandSize w:val="1"/>)"
        R"(<w:tblBorders><w:top w:val="single" w:sz="8" w:space="0" w:color="4472C4"/><w:bottom w:val="single" w:sz="8" w:space="0" w:color="4472C4"/>)"
        R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="4472C4"/></w:tblBorders></w:tblPr>)"
        R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/></w:tcPr></w:tblStylePr></w:style>)");
    // Four rows, A0 and B0 to A3 and B3, the first being the header. The cells carry a width and
    // nothing else, so any shading or border found in the saved body was put there by the editor
    // or the writer.
    QString lignes;
    for (int i = 0; i < 4; ++i)
        lignes += QStringLiteral(R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>A%1</w:t></w:r></w:p></w:tc>)"
                                 R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>B%1</w:t></w:r></w:p></w:tc></w:tr>)")
                      .arg(i);
    // w:tblLook turns on the header row and leaves horizontal bands on (noHBand is 0). With bands
    // of one row counted after the header, band1Horz shades rows 1 and 3, and the row to be added,
    // row 4, falls in an unshaded band.
    const QString corps = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblStyle w:val="Bandes"/><w:tblW w:w="0" w:type="auto"/>)"
                                         R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)"
                                         R"(</w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)")
        + lignes + QStringLiteral("</w:tbl>") + para(texte(QStringLiteral("Fin")));
    const DocumentTexte lu = fixtures::lire(corps, {{QStringLiteral("word/styles.xml"), fixtures::partie("styles", style)}});
    auto e = ouvrir(lu);
    Fenetre f(*e);
    // "B3" is two characters long, so the caret goes to the end of the last cell, where Tab has no
    // next cell to go to and adds a row. The "A4" typed afterwards lands where Tab left the caret.
    const int derniere = int(e->manuscrit()->texte().string().indexOf(QStringLiteral("B3")));
    e->zoneActive()->setSelectedRange(Range(derniere + 2, 0));
    ASSERT_TRUE(e->tabulationDansTableau(false));
    e->zoneActive()->insertText(QStringLiteral("A4"));
    traiterEvenements();

    const Zip paquet = Zip::depuisOctets(EcrivainDocx::ecrire(e->documentTexte(), QDateTime(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc())));
    const QString document = QString::fromUtf8(paquet.lire(QStringLiteral("word/document.xml")).value_or(QByteArray()));
    EXPECT_EQ(document.count(QStringLiteral("<w:tr>")), 5) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("A4")));
    // Only word/document.xml is searched. The style's own borders and shadings are in
    // word/styles.xml and do not count here.
    EXPECT_FALSE(document.contains(QStringLiteral("<w:tcBorders>"))) << document.toStdString();
    EXPECT_FALSE(document.contains(QStringLiteral("<w:shd "))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral(R"(<w:tblStyle w:val="Bandes"/>)")));

    // A band's shading taken away by the user: said so.
    const int b1 = int(e->manuscrit()->texte().string().indexOf(QStringLiteral("B1")));
    e->zoneActive()->setSelectedRange(Range(b1, 0));
    e->appliquerFondCases(std::nullopt);
    const Zip apres = Zip::depuisOctets(EcrivainDocx::ecrire(e->documentTexte(), QDateTime(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc())));
    const QString sansFond = QString::fromUtf8(apres.lire(QStringLiteral("word/document.xml")).value_or(QByteArray()));
    // The cell has to state an explicit "auto" fill: with no w:shd at all, the style would shade
    // B1 again, since row 1 is in the first band. The count of 1 shows that a bare caret changes
    // its own cell and no other.
    EXPECT_EQ(sansFond.count(QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="auto"/>)")), 1) << sansFond.toStdString();
}
