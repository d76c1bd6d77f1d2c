// The .docx reader's drawings: inline pictures as attachments; anchored pictures, text
// boxes and shapes as floating objects with frames, wrap modes, offsets, crops, fills
// and lines; DrawingML colours; drawings outside the body; unreadable pictures.
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "platform/text/ImageDecoding.h"
#include "tools/docx-dump/JsonDocument.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

using fixtures::document;
using fixtures::paquet;
using fixtures::partie;
using fixtures::relations;

namespace {

using fixtures::Parties;

// Encodes a picture of one flat colour in the asked format and returns its bytes. The same
// arguments are encoded again wherever a test compares bytes, as with image("PNG") in the package
// and in the expectation, so the content must not vary from one call to the next.
QByteArray image(const char *format, int w = 4, int h = 3)
{
    // RGB32 has no alpha channel, so the JPEG and BMP encoders have no transparency to drop.
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(QColor(10, 120, 200));
    QByteArray o;
    QBuffer b(&o);
    b.open(QIODevice::WriteOnly);
    i.save(&b, format);
    return o;
}

// The blank closing the first literal separates the two namespace declarations once the literals
// are joined. They are put on the pic:pic and wps:wsp elements, so that a fragment can be dropped
// into a document that does not itself declare these prefixes.
const char *const EspacesDessin = R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
                                  R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

// A colour scheme with unequal channels in dk1 and dk2, so that a swapped channel or a swapped
// entry shows up. It defines accent1 but no accent6, which DrawingMLColours relies on for a colour
// that cannot be found.
QString theme()
{
    return QStringLiteral(
        R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme name="t">)"
        R"(<a:dk1><a:sysClr val="windowText" lastClr="204060"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>)"
        R"(<a:dk2><a:srgbClr val="102030"/></a:dk2><a:lt2><a:srgbClr val="E0E0E0"/></a:lt2>)"
        R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1></a:clrScheme></a:themeElements></a:theme>)");
}

// The parts shared by most tests. The relationships must stay first in the list, because tests
// replace them through parties[0].second. rAbsent and rBombe point to entries that are not
// supplied here; rInconnu, used by some tests, is not declared at all. The unreadable entry has an
// explicit length of 26 because it holds zero bytes, at which a plain C string would end.
Parties base(const Parties &autres = {})
{
    Parties p{{QStringLiteral("word/_rels/document.xml.rels"),
               relations({{"rPng", "media/a.png"}, {"rJpg", "media/b.jpg"}, {"rBmp", "media/c.bmp"}, {"rEmf", "media/d.emf"},
                          {"rAbsent", "media/absent.png"}, {"rH", "header1.xml"}, {"rBombe", "media/bombe.bmp"}})},
              {QStringLiteral("word/media/a.png"), image("PNG")},
              {QStringLiteral("word/media/b.jpg"), image("JPEG")},
              {QStringLiteral("word/media/c.bmp"), image("BMP", 5, 2)},
              {QStringLiteral("word/media/d.emf"), QByteArray("\x01\x00\x00\x00 pas une image lisible", 26)},
              {QStringLiteral("word/theme/theme1.xml"), theme().toUtf8()}};
    // The extra parts go after the shared ones, so index 0 still holds the document's
    // relationships.
    return p + autres;
}

// Wraps the body markup in a main document part, packs it with the other parts and reads the
// resulting bytes, so that a test goes through the whole path from package to DocumentTexte. A
// test that passes its own parts must start from base() if it still wants the theme and the usual
// pictures.
DocumentTexte lire(const QString &corps, const Parties &autres = base())
{
    Parties p{{QStringLiteral("word/document.xml"), document(corps)}};
    p += autres;
    return LecteurDocx::lireOctets(paquet(p));
}

QString photo(const char *rel, const QString &recadrage = {})
{
    // The three values are given to a single arg() call, which replaces the markers in one pass: a
    // percent sign inside an inserted value is not taken for a marker. The crop goes after a:blip,
    // inside pic:blipFill.
    return QStringLiteral(R"(<a:graphic><a:graphicData uri="pic"><pic:pic %1><pic:blipFill><a:blip r:embed="%2"/>%3</pic:blipFill></pic:pic></a:graphicData></a:graphic>)")
        .arg(QLatin1String(EspacesDessin), QLatin1String(rel), recadrage);
}

// Builds a shape from its properties, with an optional style and an optional text box. An empty
// style gives no wps:style element, so a test can tell a shape without style from one whose style
// asks for no fill.
QString forme(const QString &spPr, const QString &style = {}, const QString &txbx = {})
{
    return QStringLiteral(R"(<a:graphic><a:graphicData uri="wps"><wps:wsp %1><wps:spPr>%2</wps:spPr>%3%4<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>)")
        .arg(QLatin1String(EspacesDessin), spPr, style.isEmpty() ? QString() : QStringLiteral("<wps:style>") + style + QStringLiteral("</wps:style>"), txbx);
}

// The axis, "H" or "V", completes the element name in both the opening and the closing tag. The
// content is either an offset from decalage() or an alignment from alignement().
QString position(const char *axe, const char *relatif, const QString &contenu)
{
    return QStringLiteral(R"(<wp:position%1 relativeFrom="%2">%3</wp:position%1>)").arg(QLatin1String(axe), QLatin1String(relatif), contenu);
}

// Offsets are in EMU, 12700 to the point: 914400 is 72 pt and -254000 is -20 pt.
QString decalage(qint64 emu)
{
    return QStringLiteral("<wp:posOffset>%1</wp:posOffset>").arg(emu);
}

QString alignement(const char *a)
{
    return QStringLiteral("<wp:align>%1</wp:align>").arg(QLatin1String(a));
}

// A run holding an anchored drawing.
QString ancre(const QString &positions, const QString &graphique, const QString &attributs = {},
              const QString &habillage = QStringLiteral("<wp:wrapSquare wrapText=\"bothSides\"/>"), qint64 cx = 1270000, qint64 cy = 635000)
{
    // The first arg() call fills %1 and %2, the numbers take %3 and %4, and the last call fills
    // the rest. Attributes and positions are therefore scanned again by the later calls and must
    // hold no percent marker. distT is already written, so the attributes passed in must not
    // repeat it, or the XML would be malformed. The default extent, 1270000 × 635000 EMU, is 100 ×
    // 50 pt.
    return QStringLiteral(R"(<w:r><w:drawing><wp:anchor distT="0" %1><wp:simplePos x="0" y="0"/>%2<wp:extent cx="%3" cy="%4"/>%5)"
                          R"(<wp:docPr id="1" name="objet"/>%6</wp:anchor></w:drawing></w:r>)")
        .arg(attributs, positions)
        .arg(cx)
        .arg(cy)
        .arg(habillage, graphique);
}

QString enLigne(const QString &graphique, qint64 cx = 254000, qint64 cy = 127000)
{
    // The graphic is inserted last, so its own text is not searched for markers. The default
    // extent is 20 × 10 pt.
    return QStringLiteral(R"(<w:r><w:drawing><wp:inline><wp:extent cx="%1" cy="%2"/><wp:docPr id="2" name="i"/>%3</wp:inline></w:drawing></w:r>)")
        .arg(cx)
        .arg(cy)
        .arg(graphique);
}

QString para(const QString &contenu)
{
    return QStringLiteral("<w:p>") + contenu + QStringLiteral("</w:p>");
}

// These texts are compared with the reader's remarks by equality, so a change of wording on one
// side, even of punctuation, must be made on the other.
const QString RemarqueParagraphe = QStringLiteral("objet placé par rapport à un paragraphe : position verticale approchée");
const QString RemarqueNonRepris = QStringLiteral("objet flottant non repris (graphique, groupe d'objets…)");
const QString RemarqueFormat = QStringLiteral("image flottante d'un format non lu");
const QString RemarqueForme = QStringLiteral("forme non reconnue remplacée par un rectangle");
const QString RemarquePlacee = QStringLiteral("image flottante placée dans le texte");
const QString RemarqueHorsCorps = QStringLiteral("zone de texte ou forme hors du corps du texte non reprise");
const QString RemarqueIllisible = QStringLiteral("image illisible non reprise");

// The comparison is strict and false for NaN, so a coordinate that is not a number fails the test
// instead of slipping through.
bool proche(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) < tolerance;
}

} // namespace

// Checks the two things kept for an anchored picture: a frame on the page, worked out while
// reading, and the raw offsets from its column and paragraph, from which it can be placed again
// later.
TEST(LecteurDessins, AnchoredPictureWithOffsetsFromColumnAndParagraph)
{
    // 914400 EMU is 72 pt and 457200 EMU is 36 pt. With 72 pt margins the frame starts at 72 + 72
    // = 144 and 72 + 36 = 108. The vertical figure counts from the top margin although the
    // paragraph is the second one; the 36 pt kept in depuisParagraphe is the true offset.
    const QString pos = position("H", "column", decalage(914400)) + position("V", "paragraph", decalage(457200));
    // "avant" and its paragraph end take positions 0 to 5, so the second paragraph starts at 6.
    // The drawing comes after "ab", at 8, which tells an anchor on the paragraph from an anchor on
    // the run.
    const DocumentTexte d = lire(para(QStringLiteral("<w:r><w:t>avant</w:t></w:r>")) + para(QStringLiteral("<w:r><w:t>ab</w:t></w:r>") + ancre(pos, photo("rPng"))));
    EXPECT_EQ(d.corps.string(), QStringLiteral("avant\nab\n")); // nothing written in the text
    ASSERT_EQ(d.objets.size(), 1);
    const ObjetFlottant &o = d.objets.first();
    EXPECT_FALSE(o.id().isNull());
    EXPECT_EQ(o.ancre, 6); // start of the anchor's paragraph
    EXPECT_EQ(o.cadre, QRectF(144, 108, 100, 50));
    EXPECT_EQ(o.habillage, ObjetFlottant::Habillage::autour);
    EXPECT_EQ(o.depuisColonne, std::optional<double>(72));
    EXPECT_EQ(o.depuisParagraphe, std::optional<double>(36));
    // Stops the test here if the content is of another kind, since std::get would throw.
    ASSERT_TRUE(std::holds_alternative<ObjetFlottant::ContenuImage>(o.contenu));
    const auto &img = std::get<ObjetFlottant::ContenuImage>(o.contenu);
    EXPECT_EQ(img.donnees, image("PNG"));
    // No a:srcRect was written, so the crop is zero on all four sides.
    EXPECT_EQ(img.recadrage, EdgeInsets());
    EXPECT_TRUE(d.remarques.isEmpty());
}

// Goes through the reference areas and alignments of both axes. The expected origin is that of the
// object's top left corner, in points from the top left corner of the page.
TEST(LecteurDessins, PositionsOnEachAxis)
{
    // Worked figures: centred between the margins is 72 + (595.3 - 144 - 100) / 2 = 247.65. Right
    // in the right margin is 595.3 - 100 = 495.3, and bottom in the bottom margin is 841.9 - 50 =
    // 791.9. Centred in the left margin is (72 - 100) / 2 = -14, as an object wider than the
    // margin sticks out of the page. Right in the column is 595.3 - 72 - 100 = 423.3.
    struct Cas {
        QString positions;
        QString attributs;
        QPointF origine;
        // Set when the vertical place depends on the paragraph or its line, even if the offset is
        // zero: 0.0 and no value are different results. An offset that overflows, such as 1e999,
        // leaves it without a value, and the frame falls back to the top margin at 72.
        std::optional<double> depuisParagraphe;
        // Set for a readable offset from the column, not for one from a character. When the offset
        // cannot be read and an alignment follows it, the alignment decides the frame and no
        // offset is kept.
        std::optional<double> depuisColonne;
        bool remarque;
    };
    // Object 100 × 50 on A4 (595.3 × 841.9) with 72 pt margins.
    const Cas cas[] = {
        // Aligned in its paragraph: placed from it by the pages (at its top here).
        {position("H", "margin", alignement("center")) + position("V", "paragraph", alignement("top")), {}, {247.65, 72}, 0.0, std::nullopt, false},
        // In its line, at another place than its top: approached from the paragraph's first line.
        {position("H", "margin", alignement("center")) + position("V", "line", alignement("bottom")), {}, {247.65, 719.9}, 0.0, std::nullopt, true},
        {position("H", "rightMargin", alignement("right")) + position("V", "bottomMargin", alignement("bottom")), {}, {495.3, 791.9}, std::nullopt, std::nullopt, false},
        {position("H", "page", decalage(127000)) + position("V", "page", decalage(-254000)), {}, {10, -20}, std::nullopt, std::nullopt, false},
        {position("H", "leftMargin", alignement("center")) + position("V", "topMargin", alignement("center")), {}, {-14, 11}, std::nullopt, std::nullopt, false},
        {position("H", "insideMargin", alignement("left")) + position("V", "line", decalage(12700)), {}, {0, 73}, 1.0, std::nullopt, false},
        {position("H", "character", decalage(25400)) + position("V", "margin", alignement("inside")), {}, {74, 72}, std::nullopt, std::nullopt, false},
        {QStringLiteral(R"(<wp:positionH><wp:posOffset> 127000
</wp:posOffset></wp:positionH>)") + position("V", "outsideMargin", alignement("outside")), {}, {10, 791.9}, std::nullopt, std::nullopt, false},
        {position("H", "column", QStringLiteral("<wp:posOffset>x</wp:posOffset>") + alignement("right")) + position("V", "paragraph", QStringLiteral("<wp:posOffset>1e999</wp:posOffset>")), {},
         {423.3, 72}, std::nullopt, std::nullopt, false},
        {QString(), {}, {72, 72}, std::nullopt, std::nullopt, false},
        {position("H", "column", decalage(12700)) + position("V", "paragraph", decalage(12700)),
         QStringLiteral(R"(simplePos="1")"), {0, 0}, std::nullopt, std::nullopt, false},
    };
    // Each position is read in a document of its own, so the remark seen belongs to that case
    // alone. The last entry asks for the simple position, whose child written by ancre() is at 0,
    // 0: the column and paragraph offsets beside it are ignored.
    for (const Cas &c : cas) {
        const DocumentTexte d = lire(para(ancre(c.positions, photo("rPng"), c.attributs)));
        ASSERT_EQ(d.objets.size(), 1) << c.positions.toStdString();
        const ObjetFlottant &o = d.objets.first();
        // The frame is compared with a tolerance because the expected decimals, such as 247.65,
        // come out of floating-point sums. The offsets below are compared exactly: they are whole
        // numbers of points.
        EXPECT_TRUE(proche(o.cadre.x(), c.origine.x())) << c.positions.toStdString() << " x=" << o.cadre.x();
        EXPECT_TRUE(proche(o.cadre.y(), c.origine.y())) << c.positions.toStdString() << " y=" << o.cadre.y();
        EXPECT_EQ(o.depuisParagraphe, c.depuisParagraphe) << c.positions.toStdString();
        EXPECT_EQ(o.depuisColonne, c.depuisColonne) << c.positions.toStdString();
        // The remark is expected for the bottom alignment on a line and not for an alignment at
        // the top of the paragraph, which can be honoured exactly.
        EXPECT_EQ(d.remarques.contains(RemarqueParagraphe), c.remarque) << c.positions.toStdString();
    }

    // simplePos "1" with its child: the frame origin from it, no offsets.
    const DocumentTexte s = lire(para(QStringLiteral(
        R"(<w:r><w:drawing><wp:anchor simplePos="1"><wp:simplePos x="1270000" y="2540000"/>)"
        R"(<wp:positionH relativeFrom="column"><wp:posOffset>12700</wp:posOffset></wp:positionH><wp:extent cx="x"/>)") + photo("rPng")
                                      + QStringLiteral("</wp:anchor></w:drawing></w:r>")));
    ASSERT_EQ(s.objets.size(), 1);
    // 1270000 and 2540000 EMU give 100 and 200 pt. The width "x" is not a number and no height is
    // written, so both come out as 0 rather than making the object disappear.
    EXPECT_EQ(s.objets.first().cadre, QRectF(100, 200, 0, 0));
    EXPECT_FALSE(s.objets.first().depuisColonne);
}

// Checks how the wrap element and the behindDoc attribute combine into a wrap mode and the
// separate top-and-bottom flag.
TEST(LecteurDessins, WrapModes)
{
    struct Cas {
        QString attributs;
        QString habillage;
        ObjetFlottant::Habillage attendu;
        bool hautEtBas;
    };
    // behindDoc matters only together with wrapNone, where it chooses between behind and in front;
    // with wrapSquare the text still goes around. "1" and "true" mean the same. Top-and-bottom
    // wrapping is the around mode with hautEtBas set, and a missing wrap element is read as the
    // around mode.
    const Cas cas[] = {
        {QStringLiteral(R"(behindDoc="1")"), QStringLiteral("<wp:wrapNone/>"), ObjetFlottant::Habillage::derriere, false},
        {QStringLiteral(R"(behindDoc="true")"), QStringLiteral("<wp:wrapNone/>"), ObjetFlottant::Habillage::derriere, false},
        {QStringLiteral(R"(behindDoc="0")"), QStringLiteral("<wp:wrapNone/>"), ObjetFlottant::Habillage::devant, false},
        {QString(), QStringLiteral("<wp:wrapNone/>"), ObjetFlottant::Habillage::devant, false},
        {QStringLiteral(R"(behindDoc="1")"), QStringLiteral("<wp:wrapSquare/>"), ObjetFlottant::Habillage::autour, false},
        {QString(), QStringLiteral("<wp:wrapTopAndBottom/>"), ObjetFlottant::Habillage::autour, true},
        {QString(), QStringLiteral("<wp:wrapTight/>"), ObjetFlottant::Habillage::autour, false},
        {QString(), QString(), ObjetFlottant::Habillage::autour, false},
    };
    for (const Cas &c : cas) {
        // The wrap markup is passed even when it is empty, otherwise the helper's default
        // wrapSquare would hide the case without any wrap element.
        const DocumentTexte d = lire(para(ancre(QString(), photo("rPng"), c.attributs, c.habillage)));
        ASSERT_EQ(d.objets.size(), 1);
        EXPECT_EQ(d.objets.first().habillage, c.attendu) << c.attributs.toStdString() << c.habillage.toStdString();
        EXPECT_EQ(d.objets.first().hautEtBas, c.hautEtBas) << c.habillage.toStdString();
    }
}

TEST(LecteurDessins, RoomAroundTheTextAsWrittenIsKeptWhenSound)
{
    // distT is written by the helper (0); the other three as given. Any missing, negative,
    // fractional or huge value: none kept.
    struct Cas {
        // Only distB, distL and distR may be written here, because ancre() already writes distT.
        const char *attributs;
        // The order is top, bottom, left, right, and the values stay in EMU instead of being
        // turned into points.
        std::optional<std::array<qint64, 4>> attendu;
    };
    // The first case puts 12700 second and 114300 last, which fixes the order of the array. Blanks
    // around a number are accepted, so " 5 " gives 5. One bad value drops the whole set, including
    // the valid distT, since the array has no way to mark a single side as unknown.
    const Cas cas[] = {
        {R"(distB="12700" distL="0" distR="114300")", std::array<qint64, 4>{0, 12700, 0, 114300}},
        {R"(distB=" 5 " distL="6" distR="7")", std::array<qint64, 4>{0, 5, 6, 7}},
        {R"(distB="12700" distL="0")", std::nullopt},
        {R"(distB="-1" distL="0" distR="0")", std::nullopt},
        {R"(distB="1.5" distL="0" distR="0")", std::nullopt},
        {R"(distB="1e300" distL="0" distR="0")", std::nullopt},
        {R"(distB="x" distL="0" distR="0")", std::nullopt},
    };
    for (const Cas &c : cas) {
        const DocumentTexte d = lire(para(ancre(QString(), photo("rPng"), QString::fromUtf8(c.attributs))));
        ASSERT_EQ(d.objets.size(), 1);
        EXPECT_EQ(d.objets.first().ecartsTexte, c.attendu) << c.attributs;
    }
}

// Five anchored drawings in one paragraph, two of them readable. This shows that a picture that
// cannot be used is left out without disturbing its neighbours, and which remark each failure
// gives.
TEST(LecteurDessins, PictureFormatsCropsAndUnreadablePictures)
{
    const DocumentTexte d = lire(para(ancre(QString(), photo("rJpg", QStringLiteral(R"(<a:srcRect l="10000" r="20000" t="x"/>)")))
                                      + ancre(QString(), photo("rBmp"))
                                      + ancre(QString(), photo("rEmf"))
                                      + ancre(QString(), photo("rAbsent"))
                                      + ancre(QString(), photo("rInconnu"))));
    // Only the JPEG and the BMP become objects, and they keep the order of their drawings. The
    // test stops here on another count, before the list is indexed.
    ASSERT_EQ(d.objets.size(), 2);
    const auto &jpeg = std::get<ObjetFlottant::ContenuImage>(d.objets[0].contenu);
    EXPECT_EQ(jpeg.donnees, image("JPEG")); // kept as it is
    // a:srcRect counts in thousandths of a percent: l="10000" is 0.1 and r="20000" is 0.2. The
    // insets are in the order top, left, bottom, right. The unreadable t="x" counts as 0 and does
    // not spoil the other sides.
    EXPECT_EQ(jpeg.recadrage, EdgeInsets(0, 0.1, 0, 0.2));
    const auto &bmp = std::get<ObjetFlottant::ContenuImage>(d.objets[1].contenu);
    EXPECT_EQ(bmp.donnees, image("BMP", 5, 2)); // a format a package holds: kept as it came
    // The entry that is present but not readable gives the format remark. The missing entry and
    // the undeclared relationship both give the other one, which is listed once for the two.
    EXPECT_EQ(d.remarques, (QStringList{RemarqueFormat, RemarqueNonRepris}));

    // A GIF picture keeps its bytes too.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);
    Parties parties = base({{QStringLiteral("word/media/e.gif"), gif}});
    // Replaces the shared relationships as a whole, so rGif is the only identifier this document
    // can use.
    parties[0].second = relations({{"rGif", "media/e.gif"}});
    const DocumentTexte g = lire(para(ancre(QString(), photo("rGif"))), parties);
    ASSERT_EQ(g.objets.size(), 1);
    const QByteArray octets = std::get<ObjetFlottant::ContenuImage>(g.objets[0].contenu).donnees;
    EXPECT_EQ(octets, gif);
    // Decoding the bytes kept by the reader proves that they still form a complete picture, beyond
    // being equal to the input.
    const QImage pixel = QImage::fromData(octets);
    ASSERT_EQ(pixel.size(), QSize(1, 1));
    EXPECT_EQ(pixel.pixelColor(0, 0), QColor(255, 0, 0));
}

// A drawing that holds something the reader cannot take over is reported, while an anchor that
// holds nothing is dropped silently.
TEST(LecteurDessins, ChartsGroupsAndEmptyAnchors)
{
    // rC is not among the relationships of base(), so the chart part cannot be found.
    const QString graphique = QStringLiteral(R"(<a:graphic><a:graphicData uri="chart"><c:chart xmlns:c="c" r:id="rC"/></a:graphicData></a:graphic>)");
    const DocumentTexte d = lire(para(ancre(QString(), QString()) + ancre(QString(), graphique)));
    EXPECT_TRUE(d.objets.isEmpty());
    EXPECT_EQ(d.remarques, QStringList{RemarqueNonRepris});
    // The empty anchor is read again by itself: with no remark here, the single remark above must
    // come from the chart.
    const DocumentTexte vide = lire(para(ancre(QString(), QString())));
    EXPECT_TRUE(vide.remarques.isEmpty());
}

// Eight shapes in one paragraph, read back by their index. They cover the sources a colour or a
// line width can come from, explicit properties first and the style after them, and the way preset
// names map to the known shapes.
TEST(LecteurDessins, TextBoxesAndShapes)
{
    // With a text box inside, the shape is read as ContenuTexte, with a text of its own, instead
    // of ContenuForme.
    const QString txbx = QStringLiteral(R"(<wps:txbx><w:txbxContent><w:p><w:r><w:t>dans la zone</w:t></w:r></w:p></w:txbxContent></wps:txbx>)");
    // The line has a width of 2 pt but also a:noFill: the explicit absence of a line wins, and no
    // border is expected.
    const QString remplie = QStringLiteral(R"(<a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill><a:ln w="25400"><a:noFill/></a:ln>)");
    // Both references name the same accent colour and differ by their index: index 2 gives a line
    // of that colour, while index 0 means no fill whatever the colour says.
    const QString style = QStringLiteral(R"(<a:lnRef idx="2"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="0"><a:schemeClr val="accent1"/></a:fillRef>)");
    const DocumentTexte d = lire(para(ancre(QString(), forme(remplie, QString(), txbx))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="roundRect"/>)"), style))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="ellipse"/><a:noFill/><a:ln w="x"><a:solidFill><a:prstClr val="red"/></a:solidFill></a:ln>)")))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="straightConnector1"/><a:ln w="38100"/>)"),
                                                               QStringLiteral(R"(<a:lnRef idx="1"><a:srgbClr val="00FF00"/></a:lnRef><a:fillRef idx="1"><a:srgbClr val="0000FF"/></a:fillRef>)")))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="rightArrow"/>)")))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="line"/>)")))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:custGeom/>)")))
                                      + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="star5"/>)")))));
    ASSERT_EQ(d.objets.size(), 8);
    // The body holds only its paragraph end: neither the shapes nor the words of the text box leak
    // into it.
    EXPECT_EQ(d.corps.string(), QStringLiteral("\n"));

    const auto &zone = std::get<ObjetFlottant::ContenuTexte>(d.objets[0].contenu);
    EXPECT_EQ(zone.texte.string(), QStringLiteral("dans la zone\n"));
    EXPECT_EQ(zone.fond, std::optional<QColor>(QColor(255, 255, 0)));
    EXPECT_FALSE(zone.bordure);

    const auto &arrondi = std::get<ObjetFlottant::ContenuForme>(d.objets[1].contenu);
    EXPECT_EQ(arrondi.forme, ObjetFlottant::Forme::rectangleArrondi);
    EXPECT_EQ(arrondi.trait, std::optional<QColor>(QColor(0x44, 0x72, 0xC4)));
    EXPECT_FALSE(arrondi.remplissage); // fillRef idx 0
    // This shape has no a:ln, so its line takes its colour from the style and a width of 0.75 pt.
    EXPECT_EQ(arrondi.epaisseur, 0.75);

    const auto &ellipse = std::get<ObjetFlottant::ContenuForme>(d.objets[2].contenu);
    EXPECT_EQ(ellipse.forme, ObjetFlottant::Forme::ellipse);
    EXPECT_FALSE(ellipse.remplissage);
    EXPECT_EQ(ellipse.trait, std::optional<QColor>(QColor(255, 0, 0)));
    // The width "x" is written but is not a number: it counts as 0, unlike a missing a:ln, which
    // gives 0.75.
    EXPECT_EQ(ellipse.epaisseur, 0.0);

    const auto &ligne = std::get<ObjetFlottant::ContenuForme>(d.objets[3].contenu);
    EXPECT_EQ(ligne.forme, ObjetFlottant::Forme::ligne);
    // 38100 EMU is 3 pt. The a:ln gives a width without a colour, so the width comes from it and
    // the green comes from the style's lnRef.
    EXPECT_EQ(ligne.epaisseur, 3.0);
    EXPECT_EQ(ligne.trait, std::optional<QColor>(QColor(0, 255, 0)));
    EXPECT_EQ(ligne.remplissage, std::optional<QColor>(QColor(0, 0, 255)));

    EXPECT_EQ(std::get<ObjetFlottant::ContenuForme>(d.objets[4].contenu).forme, ObjetFlottant::Forme::fleche);
    // With neither style nor explicit colours, both the fill and the line are left without a
    // value; no default colour is made up.
    const auto &sansStyle = std::get<ObjetFlottant::ContenuForme>(d.objets[4].contenu);
    EXPECT_FALSE(sansStyle.remplissage);
    EXPECT_FALSE(sansStyle.trait);
    // "line" maps to the same shape as "straightConnector1" above. The custom geometry and the
    // star both fall back to a rectangle.
    EXPECT_EQ(std::get<ObjetFlottant::ContenuForme>(d.objets[5].contenu).forme, ObjetFlottant::Forme::ligne);
    EXPECT_EQ(std::get<ObjetFlottant::ContenuForme>(d.objets[6].contenu).forme, ObjetFlottant::Forme::rectangle);
    EXPECT_EQ(std::get<ObjetFlottant::ContenuForme>(d.objets[7].contenu).forme, ObjetFlottant::Forme::rectangle);
    // The remark on replaced shapes is given once for the whole document, however many shapes fell
    // back.
    EXPECT_EQ(d.remarques, QStringList{RemarqueForme});
}

TEST(LecteurDessins, DrawingMLColours)
{
    // Each colour fills one rectangle of a document whose theme is theme().
    struct Cas {
        const char *xml;
        // Red, green and blue from 0 to 1. No value means that the colour cannot be worked out, so
        // the rectangle must have no fill.
        std::optional<std::array<double, 3>> attendu;
    };
    // The grey 808080 is 128 / 255, about 0.502. A tint of 50 % goes half the way to white: 0.502
    // + 0.498 × 0.5 is about 0.751.
    const double c808080 = 128 / 255.0;
    // tx1, bg1 and tx2 are looked up as dk1, lt1 and dk2 of the theme, and a system colour gives
    // its lastClr. lumMod and lumOff act on lightness: red at 0.5 becomes 0.5 × 0.5 + 0.5 = 0.75,
    // hence 1, 0.5, 0.5. Alpha, and modifiers whose value is missing or unreadable, change
    // nothing. The last five cases have no colour: an unlisted preset name, an accent absent from
    // the theme, "auto", a colour element that is not read, and nothing at all.
    const Cas cas[] = {
        {R"(<a:srgbClr val="FF8000"/>)", std::array<double, 3>{1, 128 / 255.0, 0}},
        {R"(<a:sysClr val="window" lastClr="00FF00"/>)", std::array<double, 3>{0, 1, 0}},
        {R"(<a:schemeClr val="tx1"><a:lumMod val="75000"/></a:schemeClr>)", std::array<double, 3>{0x20 / 255.0 * 0.75, 0x40 / 255.0 * 0.75, 0x60 / 255.0 * 0.75}},
        {R"(<a:schemeClr val="bg1"/>)", std::array<double, 3>{1, 1, 1}},
        {R"(<a:schemeClr val="tx2"/>)", std::array<double, 3>{0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0}},
        {R"(<a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr>)", std::array<double, 3>{0x44 / 510.0, 0x72 / 510.0, 0xC4 / 510.0}},
        {R"(<a:srgbClr val="808080"><a:tint val="50000"/></a:srgbClr>)", std::array<double, 3>{c808080 + (1 - c808080) * 0.5, c808080 + (1 - c808080) * 0.5, c808080 + (1 - c808080) * 0.5}},
        {R"(<a:srgbClr val="FF0000"><a:lumMod val="50000"/><a:lumOff val="50000"/></a:srgbClr>)", std::array<double, 3>{1, 0.5, 0.5}},
        {R"(<a:srgbClr val="FF0000"><a:alpha val="10000"/><a:satMod val="x"/><a:lumMod/></a:srgbClr>)", std::array<double, 3>{1, 0, 0}},
        {R"(<a:prstClr val="gray"/>)", std::array<double, 3>{0.5, 0.5, 0.5}},
        {R"(<a:prstClr val="yellow"/>)", std::array<double, 3>{1, 1, 0}},
        {R"(<a:prstClr val="orange"/>)", std::nullopt},
        {R"(<a:schemeClr val="accent6"/>)", std::nullopt},
        {R"(<a:srgbClr val="auto"/>)", std::nullopt},
        {R"(<a:hslClr hue="0" sat="0" lum="0"/>)", std::nullopt},
        {"", std::nullopt},
    };
    QString formes;
    // All the rectangles go into a single document, so case i is found again as object i. This
    // works because a rectangle whose colour is unknown still becomes an object.
    for (const Cas &c : cas)
        formes += ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="rect"/><a:solidFill>)") + QString::fromUtf8(c.xml)
                                         + QStringLiteral("</a:solidFill>")));
    const DocumentTexte d = lire(para(formes));
    // Guards the indexing below: one object missing would shift the following cases onto the wrong
    // rectangles.
    ASSERT_EQ(d.objets.size(), qsizetype(std::size(cas)));
    for (size_t i = 0; i < std::size(cas); ++i) {
        const Cas &c = cas[i];
        const std::optional<QColor> couleur = std::get<ObjetFlottant::ContenuForme>(d.objets[qsizetype(i)].contenu).remplissage;
        ASSERT_EQ(couleur.has_value(), c.attendu.has_value()) << c.xml;
        if (!couleur)
            continue;
        // The tolerance is wider than the default because QColor keeps its channels as 16-bit
        // integers, in steps of about 0.000015. It is still narrow enough to tell the preset gray,
        // 0.5, from 808080, 0.502.
        EXPECT_TRUE(proche(couleur->redF(), (*c.attendu)[0], 1e-4)) << c.xml << " " << couleur->redF();
        EXPECT_TRUE(proche(couleur->greenF(), (*c.attendu)[1], 1e-4)) << c.xml << " " << couleur->greenF();
        EXPECT_TRUE(proche(couleur->blueF(), (*c.attendu)[2], 1e-4)) << c.xml << " " << couleur->blueF();
        // Checked for all the colours found, including the one written with an alpha of 10 %,
        // which must stay opaque.
        EXPECT_EQ(couleur->alphaF(), 1.0f);
    }
}

// Follows inline pictures into the text, where each readable one becomes an object replacement
// character carrying an attachment.
TEST(LecteurDessins, InlinePicturesAreAttachments)
{
    // Five inline drawings: two readable, the second inside a tracked insertion, then a missing
    // entry, an unreadable one and an empty drawing.
    const DocumentTexte d = lire(para(QStringLiteral("<w:r><w:t>a</w:t></w:r>") + enLigne(photo("rPng"))
                                      + QStringLiteral(R"(<w:ins w:author="Zoé">)") + enLigne(photo("rJpg")) + QStringLiteral("</w:ins>")
                                      + enLigne(photo("rAbsent")) + enLigne(photo("rEmf")) + enLigne(QString())));
    // The letter is at 0, the PNG at 1 and the JPEG at 2. The three other drawings leave no
    // character behind, so the positions used below depend on this line.
    EXPECT_EQ(d.corps.string(), QStringLiteral("a") + QChar(0xFFFC) + QChar(0xFFFC) + QStringLiteral("\n"));
    const TextAttachmentPtr png = d.corps.attribute(Attr::Attachment, 1).attachment();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->contents, image("PNG"));
    EXPECT_EQ(png->fileType, QStringLiteral("public.png"));
    // The extent of 254000 × 127000 EMU gives 20 × 10 pt, whatever the 4 × 3 pixels of the
    // picture.
    EXPECT_EQ(png->bounds, QSizeF(20, 10));
    // The insertion mark belongs to the run inside w:ins: the PNG just before it must not receive
    // it, while the JPEG at 2 must.
    EXPECT_FALSE(d.corps.attribute(AttributsVL::insertion(), 1).isValid());
    const TextAttachmentPtr jpeg = d.corps.attribute(Attr::Attachment, 2).attachment();
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->fileType, QStringLiteral("public.jpeg"));
    EXPECT_TRUE(d.corps.attribute(AttributsVL::insertion(), 2).isValid());
    EXPECT_TRUE(d.objets.isEmpty());
    // The missing and the unreadable pictures are left out, and said so once.
    EXPECT_EQ(d.remarques, QStringList{RemarqueIllisible});

    // Without an extent the picture's own size.
    const DocumentTexte s = lire(para(QStringLiteral(R"(<w:r><w:drawing><wp:inline>)") + photo("rBmp") + QStringLiteral("</wp:inline></w:drawing></w:r>")));
    const TextAttachmentPtr bmp = s.corps.attribute(Attr::Attachment, 0).attachment();
    ASSERT_TRUE(bmp);
    // The BMP is 5 × 2 pixels, taken as one point for each pixel.
    EXPECT_EQ(bmp->bounds, QSizeF(5, 2));
    EXPECT_TRUE(s.remarques.isEmpty());
}

TEST(LecteurDessins, UnreadableInlinePicturesAreReported)
{
    // A damaged GIF (as a save keeps it when Qt cannot re-encode it), a picture whose
    // entry is missing, one naming no relationship and one linked from outside the
    // package: nothing is written, and the user is told once. A chart that cannot be kept (its
    // part missing) is not left out without a word either.
    const QByteArray abime = QByteArrayLiteral("GIF89a") + QByteArray(12, '\x02');
    Parties parties = base({{QStringLiteral("word/media/abime.gif"), abime}});
    // The identifiers rInconnu, rC and rLien used below are left out on purpose: the cases need
    // relationships that cannot be resolved.
    parties[0].second = relations({{"rAbime", "media/abime.gif"}, {"rAbsent", "media/absent.png"}, {"rPng", "media/a.png"}});
    const QString graphique = QStringLiteral(R"(<a:graphic><a:graphicData uri="chart"><c:chart xmlns:c="c" r:id="rC"/></a:graphicData></a:graphic>)");
    // The picture is named by r:link instead of r:embed, so there are no embedded bytes to fall
    // back on.
    const QString lie = QStringLiteral(R"(<a:graphic><a:graphicData uri="pic"><pic:pic %1><pic:blipFill><a:blip r:link="rLien"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>)")
                            .arg(QLatin1String(EspacesDessin));
    struct Cas {
        const char *nom;
        QString dessin;
        QStringList remarques;
        // "a" and the paragraph end make 2. The readable picture is written twice, which makes 4.
        int longueur; // "a", the pictures written and the paragraph end
    };
    const Cas cas[] = {
        {"GIF abîmé", enLigne(photo("rAbime")), {RemarqueIllisible}, 2},
        {"entrée absente", enLigne(photo("rAbsent")), {RemarqueIllisible}, 2},
        {"relation inconnue", enLigne(photo("rInconnu")), {RemarqueIllisible}, 2},
        {"image liée sans sa relation", enLigne(lie), {RemarqueIllisible}, 2},
        {"graphique", enLigne(graphique), {RemarqueNonRepris}, 2},
        {"lisible", enLigne(photo("rPng")), {}, 4},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The drawing is repeated so that a remark given for each drawing, rather than once for
        // the document, would make the lists differ.
        const DocumentTexte d = lire(para(QStringLiteral("<w:r><w:t>a</w:t></w:r>") + c.dessin + c.dessin), parties);
        EXPECT_EQ(d.remarques, c.remarques);
        EXPECT_EQ(d.corps.length(), c.longueur);
    }

    // The same picture anchored in a header goes into the header text: it is reported
    // both as placed in the text and as unreadable.
    Parties entete = parties;
    // The main part now needs only the link to its header. The header's picture goes through the
    // header's own relationships, so rAbime must be declared in header1.xml.rels and not here.
    entete[0].second = relations({{"rH", "header1.xml"}});
    entete += {{QStringLiteral("word/header1.xml"), partie("hdr", para(ancre(QString(), photo("rAbime"))))},
               {QStringLiteral("word/_rels/header1.xml.rels"), relations({{"rAbime", "media/abime.gif"}})}};
    const DocumentTexte h = lire(para(QString()) + QStringLiteral(R"(<w:sectPr><w:headerReference r:id="rH"/></w:sectPr>)"), entete);
    ASSERT_TRUE(h.entete);
    // Only the paragraph end remains: the damaged picture leaves no replacement character in the
    // header text.
    EXPECT_EQ(h.entete->string(), QStringLiteral("\n"));
    // The order matters: the drawing is first moved into the text and its bytes are found
    // unreadable afterwards.
    EXPECT_EQ(h.remarques, (QStringList{RemarquePlacee, RemarqueIllisible}));
}

// Floating objects belong to the body text. In a header, an anchored picture turns into an
// attachment in the line and a shape becomes a placeholder, and neither reaches the list of
// objects.
TEST(LecteurDessins, AnchoredDrawingsOutsideTheBody)
{
    const QString entete = para(ancre(QString(), photo("rPng")) + ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="rect"/>)"))));
    // base() already links rH to header1.xml but does not supply that part. The header gets its
    // own relationships, with the picture's path repeated.
    const Parties parties = base({{QStringLiteral("word/header1.xml"), partie("hdr", entete)},
                                  {QStringLiteral("word/_rels/header1.xml.rels"), relations({{"rPng", "media/a.png"}})}});
    const DocumentTexte d = lire(para(QStringLiteral("<w:r><w:t>x</w:t></w:r>")) + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)"),
                                 parties);
    // The picture is shown in the line (and kept anchored for the save), the shape kept where
    // it stands.
    ASSERT_TRUE(d.entete);
    // One replacement character for the picture and one for the shape, in the order of their
    // drawings.
    EXPECT_EQ(d.entete->string(), QString(QChar(0xFFFC)) + QChar(0xFFFC) + QStringLiteral("\n"));
    const TextAttachmentPtr a = d.entete->attribute(Attr::Attachment, 0).attachment();
    ASSERT_TRUE(a);
    // The size is that of the anchor's extent, 100 × 50 pt, not the pixel size of the picture.
    EXPECT_EQ(a->bounds, QSizeF(100, 50));
    EXPECT_TRUE(d.entete->attribute(AttributsVL::objetConserve(), 0).isValid());
    // The shape's character carries the kept drawing and no attachment: this is what tells it from
    // the picture before it.
    EXPECT_FALSE(d.entete->attribute(Attr::Attachment, 1).isValid());
    EXPECT_TRUE(d.entete->attribute(AttributsVL::objetConserve(), 1).isValid());
    EXPECT_TRUE(d.objets.isEmpty());
    EXPECT_EQ(d.remarques, (QStringList{RemarquePlacee, QStringLiteral("dessin gardé mais non montré (forme d’en-tête, dessin d’ancien format…)")}));
}

// Checks that a cell's paragraph is an anchor like one of the body, at its position in the whole
// text.
TEST(LecteurDessins, DrawingInATableCellAnchorsAtItsParagraph)
{
    const QString tableau = QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cellule</w:t></w:r>)")
                            + ancre(QString(), photo("rPng")) + QStringLiteral("</w:p></w:tc></w:tr></w:tbl>");
    const DocumentTexte d = lire(para(QStringLiteral("<w:r><w:t>avant</w:t></w:r>")) + tableau);
    ASSERT_EQ(d.objets.size(), 1);
    // "avant" and its paragraph end fill 0 to 5, so the cell's paragraph starts at 6. An anchor
    // taken at the drawing itself would be 13, after "cellule".
    EXPECT_EQ(d.objets.first().ancre, 6);
}

// Of the two versions of one drawing, the mc:Choice is used. The w:pict of the fallback must give
// neither a second object nor a remark.
TEST(LecteurDessins, AlternateContentChoiceIsRead)
{
    const QString alternative = QStringLiteral(R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor>)"
                                               R"(<wp:extent cx="127000" cy="127000"/>)")
                                + forme(QStringLiteral(R"(<a:prstGeom prst="ellipse"/>)"))
                                + QStringLiteral(R"(</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r>)");
    const DocumentTexte d = lire(para(alternative));
    ASSERT_EQ(d.objets.size(), 1);
    // The anchor has no position, so the frame starts at the margins, 72 and 72. 127000 EMU is 10
    // pt.
    EXPECT_EQ(d.objets.first().cadre, QRectF(72, 72, 10, 10));
    EXPECT_TRUE(d.remarques.isEmpty());
}

// Takes extreme numbers through to the frame, then a small file that announces a huge picture.
TEST(LecteurDessins, HostileSizesAndPictures)
{
    // Sizes and offsets stay finite and bounded.
    const DocumentTexte d = lire(para(ancre(position("H", "page", decalage(Q_INT64_C(9000000000000000000))), photo("rPng"), {}, {},
                                            Q_INT64_C(9000000000000000000), -5)));
    ASSERT_EQ(d.objets.size(), 1);
    // 9000000000000000000 EMU still fits in a qint64 but would be about 7 × 10^14 pt, so the width
    // has to be held to the limit checked below. The height of -5 is brought to 0.
    const QRectF c = d.objets.first().cadre;
    EXPECT_TRUE(std::isfinite(c.x()) && std::isfinite(c.width()));
    EXPECT_LE(c.width(), 100000.0);
    EXPECT_EQ(c.height(), 0.0);

    // A picture whose decoding would need gigabytes is refused, not decoded.
    QImage petite(1, 1, QImage::Format_RGB32);
    petite.fill(Qt::white);
    QByteArray bmp;
    {
        // The inner block destroys the buffer before the bytes are changed below, so nothing is
        // still writing to them.
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        petite.save(&b, "BMP");
    }
    // Claim 60000 × 60000 pixels in the BMP header.
    auto ecrire32 = [&](int decalage, qint32 v) {
        // Writes the lowest byte first, the byte order of BMP headers: 60000 is 0xEA60 and is
        // written as 60 EA 00 00.
        for (int i = 0; i < 4; ++i)
            bmp[decalage + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The width is at offset 18 and the height at 22. At four bytes per pixel, 60000 × 60000 would
    // take 14.4 GB, while the file still holds a single pixel.
    ecrire32(18, 60000);
    ecrire32(22, 60000);
    const DocumentTexte bombe = lire(para(ancre(QString(), photo("rBombe")) + enLigne(photo("rBombe"))),
                                     base({{QStringLiteral("word/media/bombe.bmp"), bmp}}));
    EXPECT_TRUE(bombe.objets.isEmpty());
    EXPECT_EQ(bombe.corps.string(), QStringLiteral("\n"));
    // The refusal is reported in two ways: as an unread format for the anchored drawing, and as an
    // unreadable picture for the inline one that follows it.
    EXPECT_EQ(bombe.remarques, (QStringList{RemarqueFormat, RemarqueIllisible}));
}

// Guards the cost of a picture used many times, both in work, through the reader's counters, and
// in memory, by comparing addresses.
TEST(LecteurDessins, APictureShownManyTimesIsWorkedOutOnce)
{
    const QByteArray grande = image("PNG", 1500, 1500);
    QString corps;
    // Each turn adds one inline and one anchored drawing of the same picture, which makes 600 uses
    // spread over both paths of the reader.
    for (int i = 0; i < 300; ++i)
        corps += enLigne(photo("rGrande")) + ancre(QString(), photo("rGrande"));
    Parties parties = base({{QStringLiteral("word/media/grande.png"), grande}});
    parties[0].second = relations({{"rGrande", "media/grande.png"}});
    // Filled in by the read; the counters cover that single call.
    LecteurDocx::Statistiques s;
    const DocumentTexte d = LecteurDocx::lireOctets(paquet(Parties{{QStringLiteral("word/document.xml"), document(para(corps))}} + parties), s);
    // Read from the package and checked once for the 600 drawings; a whole PNG is checked
    // from its header and decoded only when it is drawn.
    EXPECT_EQ(s.imagesLues, 1);
    EXPECT_EQ(s.imagesVerifiees, 1);
    EXPECT_EQ(s.imagesDecodees, 0);
    ASSERT_EQ(d.objets.size(), 300);
    // 300 inline pictures and one paragraph end; the anchored ones add nothing to the text.
    ASSERT_EQ(d.corps.length(), 301);
    // Every attachment and object shares the one copy of the bytes.
    const TextAttachmentPtr premiere = d.corps.attribute(Attr::Attachment, 0).attachment();
    const TextAttachmentPtr derniere = d.corps.attribute(Attr::Attachment, 299).attachment();
    ASSERT_TRUE(premiere && derniere);
    EXPECT_EQ(premiere->contents, grande);
    // Equal addresses mean that the byte arrays share their storage: comparing the contents would
    // not notice 300 separate copies. constData() is used because it does not detach a shared
    // array.
    EXPECT_EQ(premiere->contents.constData(), derniere->contents.constData());
    EXPECT_EQ(std::get<ObjetFlottant::ContenuImage>(d.objets.last().contenu).donnees.constData(),
              premiere->contents.constData());
}

TEST(LecteurDessins, PicturesCheckedFromTheirHeaderShowTheirOwnSizeAndPixels)
{
    // Pictures in several kinds of PNG and a JPEG turned by its EXIF orientation: checked
    // without being decoded, they are shown at the size and with the pixels their decoding
    // gives.
    const auto ecrire = [](const QImage &i, const char *format, QImageIOHandler::Transformations tourner = {}) {
        // Encodes through QImageWriter, which, unlike QImage::save, lets the JPEG be given a
        // transformation. A failed write is reported here, before the bytes are used by a case.
        QByteArray o;
        QBuffer b(&o);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, format);
        w.setTransformation(tourner);
        EXPECT_TRUE(w.write(i));
        return o;
    };
    // The unequal sides, 37 × 11, make a quarter turn visible in the size.
    QImage degrade(37, 11, QImage::Format_ARGB32);
    // The steps keep the channels within 0 to 255: at the last pixel, x = 36 and y = 10, red is
    // 216, green is 200 and alpha is 220.
    for (int y = 0; y < degrade.height(); ++y)
        for (int x = 0; x < degrade.width(); ++x)
            degrade.setPixelColor(x, y, QColor(x * 6, y * 20, 90, 40 + x * 5));
    struct Cas {
        const char *nom;
        QByteArray octets;
        QString type;
    };
    const Cas cas[] = {
        {"PNG avec transparence", ecrire(degrade, "png"), QStringLiteral("public.png")},
        {"PNG à palette", ecrire(degrade.convertToFormat(QImage::Format_Indexed8), "png"), QStringLiteral("public.png")},
        {"PNG en gris sur 16 bits", ecrire(degrade.convertToFormat(QImage::Format_Grayscale16), "png"), QStringLiteral("public.png")},
        {"PNG sur 64 bits", ecrire(degrade.convertToFormat(QImage::Format_RGBA64), "png"), QStringLiteral("public.png")},
        {"JPEG tourné", ecrire(degrade.convertToFormat(QImage::Format_RGB32), "jpeg", QImageIOHandler::TransformationRotate90),
         QStringLiteral("public.jpeg")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The reference is the decoding of the encoded bytes, not the gradient itself, because the
        // palette and JPEG compression change the pixels.
        const QImage attendue = QImage::fromData(c.octets);
        ASSERT_FALSE(attendue.isNull());
        // The entry is named x.img, so its name does not tell the format; the file type expected
        // below does not follow from the extension.
        Parties parties = base({{QStringLiteral("word/media/x.img"), c.octets}});
        parties[0].second = relations({{"rX", "media/x.img"}});
        // The first drawing has no extent and must take the picture's own size; the second uses
        // the same picture at 20 × 10 pt.
        const QString sansEtendue = QStringLiteral(R"(<w:r><w:drawing><wp:inline>)") + photo("rX")
                                    + QStringLiteral("</wp:inline></w:drawing></w:r>");
        LecteurDocx::Statistiques s;
        const DocumentTexte d = fixtures::lire(para(sansEtendue + enLigne(photo("rX"))), parties, s);
        EXPECT_TRUE(d.remarques.isEmpty());
        EXPECT_EQ(s.imagesVerifiees, 1);
        // The size has to be known without a decoding: these counters are compared before image()
        // asks for the pixels further down.
        EXPECT_EQ(s.imagesDecodees, 0);
        ASSERT_EQ(d.corps.string(), QString(2, QChar(0xFFFC)) + QStringLiteral("\n"));
        const TextAttachmentPtr propre = d.corps.attribute(Attr::Attachment, 0).attachment();
        ASSERT_TRUE(propre);
        EXPECT_EQ(propre->fileType, c.type);
        EXPECT_EQ(propre->bounds, QSizeF(attendue.size()));
        EXPECT_EQ(propre->displaySize(), QSizeF(attendue.size()));
        // The whole picture is compared, so an orientation applied to the size but not to the
        // pixels would fail here.
        EXPECT_EQ(propre->image(), attendue);
        const TextAttachmentPtr etendue = d.corps.attribute(Attr::Attachment, 1).attachment();
        ASSERT_TRUE(etendue);
        EXPECT_EQ(etendue->bounds, QSizeF(20, 10));
        EXPECT_EQ(etendue->image(), attendue);
    }
}

TEST(LecteurDessins, DamagedPngIsDecodedToBeChecked)
{
    // A PNG whose chunks are not whole is decoded to settle whether it can be shown: cut
    // short, a byte of its pixel data changed, its end chunk gone, its header chunk changed.
    // None of them decodes, so none is shown, and the user is told.
    const QByteArray entier = image("PNG", 30, 20);
    // The first byte of pixel data, just after the four letters of the chunk type. If IDAT were
    // not found, indexOf would give -1 and the result 3, which the check on 4 below catches.
    const qsizetype donnees = entier.indexOf("IDAT") + 4;
    // A chunk starts with a four-byte length before its type, so going back by 4 cuts the file
    // exactly between two chunks. If IEND were not found the result would be -5, caught by the
    // second check.
    const qsizetype fin = entier.indexOf("IEND") - 4;
    ASSERT_GT(donnees, 4);
    ASSERT_GT(fin, donnees);
    QByteArray change = entier;
    // The exclusive or with a value other than zero is certain to change the byte, so the chunk no
    // longer matches its CRC.
    change[donnees + 5] = char(change[donnees + 5] ^ 0x5A);
    QByteArray entete = entier;
    // The signature takes 8 bytes, the length and type of the header chunk 8 more, so the width is
    // at 16 to 19 with its highest byte first. Adding 1 at 19 turns 30 into 31.
    entete[16 + 3] = char(entete[16 + 3] + 1); // the width, without its CRC
    struct Cas {
        const char *nom;
        QByteArray octets;
    };
    const Cas cas[] = {
        {"coupé", entier.left(donnees + 10)},
        {"donnée changée", change},
        {"sans fin", entier.left(fin)},
        {"en-tête changé", entete},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Makes sure that Qt itself refuses these bytes; otherwise the case would not test a
        // damaged picture.
        ASSERT_TRUE(QImage::fromData(c.octets).isNull());
        Parties parties = base({{QStringLiteral("word/media/x.png"), c.octets}});
        parties[0].second = relations({{"rX", "media/x.png"}});
        LecteurDocx::Statistiques s;
        const DocumentTexte d = fixtures::lire(para(QStringLiteral("<w:r><w:t>a</w:t></w:r>") + enLigne(photo("rX"))),
                                               parties, s);
        EXPECT_EQ(d.corps.string(), QStringLiteral("a\n"));
        EXPECT_EQ(d.remarques, QStringList{RemarqueIllisible});
        EXPECT_EQ(s.imagesVerifiees, 1);
        // One check and one decoding: the check on the chunks fails, and the decoding tried after
        // it settles the matter.
        EXPECT_EQ(s.imagesDecodees, 1);
    }
}

namespace {

// The JSON of a document, with the identifiers of its floating objects (new at each read) masked.
QString enJson(const DocumentTexte &d)
{
    // Static, so the expression is compiled once for all the calls. It includes the quotation
    // marks, so that only a whole JSON string is masked and not an identifier inside a longer
    // text.
    static const QRegularExpression uuid(
        QStringLiteral("\"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\""));
    // With the identifiers replaced, two reads of the same content give the same text and can be
    // compared as a whole.
    return QString::fromUtf8(QJsonDocument(documentEnJson(d)).toJson()).replace(uuid, QStringLiteral("\"UUID\""));
}

// Compares two reads counter by counter, so that a failure names the kind of work that differs.
void memeTravail(const LecteurDocx::Statistiques &a, const LecteurDocx::Statistiques &b)
{
    EXPECT_EQ(a.partiesAnalysees, b.partiesAnalysees);
    EXPECT_EQ(a.relationsAnalysees, b.relationsAnalysees);
    EXPECT_EQ(a.elementsParcourus, b.elementsParcourus);
    EXPECT_EQ(a.imagesLues, b.imagesLues);
    EXPECT_EQ(a.imagesVerifiees, b.imagesVerifiees);
    EXPECT_EQ(a.imagesDecodees, b.imagesDecodees);
}

} // namespace

TEST(LecteurDessins, PicturesReadAheadGiveWhatTheTextShowsWhereItShowsThem)
{
    // The main document's pictures are read ahead of need. Whatever the picture shown (three
    // times, inline and anchored) holds, the document, its remarks in their order and the
    // work counted are those of a read where no picture can be read ahead (relationships of
    // another type), and the pictures the text never shows (damaged, whole or missing) are
    // neither counted, checked, decoded nor remarked upon.
    const QByteArray entier = image("PNG", 30, 20);
    // The first byte of pixel data, as the damaged files below are a cut 10 bytes after it and a
    // change 5 bytes after it.
    const qsizetype donnees = entier.indexOf("IDAT") + 4;
    QByteArray change = entier;
    change[donnees + 5] = char(change[donnees + 5] ^ 0x5A);
    struct Cas {
        const char *nom;
        // A value that is present but empty means an entry of zero bytes, which is a different
        // case from no entry.
        std::optional<QByteArray> octets; // none: no such entry
        QStringList remarques;
    };
    const QStringList propre{RemarqueForme};
    // The unknown shape comes first because it stands in the first paragraph. For the two damaged
    // PNG files, the anchored picture adds no remark beyond that of the inline ones.
    const QStringList illisible{RemarqueForme, RemarqueIllisible};
    // In the last three cases the anchored picture adds its own remark after that of the inline
    // ones: an unread format when there are bytes, an object not taken over when the entry is
    // empty or missing.
    const Cas cas[] = {
        {"PNG entier", entier, propre},
        {"JPEG", image("JPEG"), propre},
        {"BMP (décodé pour être vérifié)", image("BMP", 5, 2), propre},
        {"PNG coupé", entier.left(donnees + 10), illisible},
        {"PNG à la donnée changée", change, illisible},
        {"pas une image", QByteArray("rien de lisible"), {RemarqueForme, RemarqueIllisible, RemarqueFormat}},
        {"entrée vide", QByteArray(), {RemarqueForme, RemarqueIllisible, RemarqueNonRepris}},
        {"entrée absente", std::nullopt, {RemarqueForme, RemarqueIllisible, RemarqueNonRepris}},
    };
    // The shape that draws a remark comes before the pictures, so a remark made while reading
    // ahead would come out in the wrong place. The letters "a" and "b" each stand just before a
    // use of rX, which is how the attachments are found again.
    const QString corps =
        para(ancre(QString(), forme(QStringLiteral(R"(<a:prstGeom prst="cloud"/>)"))))
        + para(QStringLiteral("<w:r><w:t>a</w:t></w:r>") + enLigne(photo("rX")) + QStringLiteral("<w:r><w:t>b</w:t></w:r>")
               + enLigne(photo("rX")) + enLigne(photo("rPng")) + ancre(QString(), photo("rX")))
        + para(ancre(position("V", "paragraph", alignement("top")), photo("rPng")));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The relationships are the second part here, unlike in base(), so they are reached by
        // index 1 below. rInutile, rJpg and rAbsente are declared and not used by the body: one
        // damaged picture, one whole and one without an entry.
        Parties parties{{QStringLiteral("word/document.xml"), document(corps)},
                        {QStringLiteral("word/_rels/document.xml.rels"),
                         relations({{"rInutile", "media/inutile.png"}, {"rX", "media/x.img"}, {"rJpg", "media/b.jpg"},
                                    {"rPng", "media/a.png"}, {"rAbsente", "media/absente.png"}})},
                        {QStringLiteral("word/media/inutile.png"), entier.left(entier.size() - 20)},
                        {QStringLiteral("word/media/b.jpg"), image("JPEG")},
                        {QStringLiteral("word/media/a.png"), image("PNG", 6, 6)}};
        if (c.octets)
            parties.append({QStringLiteral("word/media/x.img"), *c.octets});
        Parties autrement = parties;
        // Gives the image relationships another type while keeping their identifiers and targets,
        // so that the drawings still find their pictures.
        autrement[1].second.replace(fixtures::TypeImage, "t");
        // If the type were not found, the two packages would be the same and comparing their reads
        // would prove nothing.
        ASSERT_NE(autrement[1].second, parties[1].second);

        LecteurDocx::Statistiques s, t;
        // The decoding counter adds up over the whole process, so only differences mean something.
        // If it goes from 10 to 12 in the first read, the second must bring it to 14.
        const quint64 avant = ImageDecoding::decodeCount();
        const DocumentTexte d = LecteurDocx::lireOctets(paquet(parties), s);
        const quint64 decodes = ImageDecoding::decodeCount() - avant;
        const DocumentTexte e = LecteurDocx::lireOctets(paquet(autrement), t);
        EXPECT_EQ(ImageDecoding::decodeCount() - avant - decodes, decodes);

        EXPECT_EQ(d.remarques, c.remarques);
        EXPECT_EQ(e.remarques, c.remarques);
        // (A picture's drawing is kept with the type of its relationship, which the second read
        // changes: as it came, it is kept only in the first.)
        const auto sansDessinsGardes = [](DocumentTexte x) {
            // Works on an editable copy of the body and takes the kept drawings off its full
            // length; the document passed in stays as it was.
            MutableAttributedString c(x.corps);
            c.removeAttribute(AttributsVL::objetConserve(), c.fullRange());
            x.corps = c.copy();
            return x;
        };
        EXPECT_EQ(enJson(sansDessinsGardes(d)), enJson(sansDessinsGardes(e)));
        memeTravail(s, t);
        // Two pictures are shown, rX and rPng. The attempt to read rX counts even when its entry
        // is missing, while the three unused relationships add nothing.
        EXPECT_EQ(s.imagesLues, 2);
        // An empty or missing entry has no bytes to check, which leaves only a.png.
        EXPECT_EQ(s.imagesVerifiees, c.octets && !c.octets->isEmpty() ? 2 : 1);
        // The text starts with the paragraph end of the shape, so "a" is at 1 and the picture at
        // 2. When rX is unreadable, that place is taken by "b", which carries no attachment.
        const TextAttachmentPtr premiere = d.corps.attribute(Attr::Attachment, d.corps.string().indexOf(QStringLiteral("a")) + 1).attachment();
        // Ties the attachment to the remarks: it exists exactly when the shape is the only thing
        // reported.
        EXPECT_EQ(premiere != nullptr, c.remarques == propre);
        if (premiere) {
            EXPECT_EQ(premiere->contents, *c.octets);
            // Shown twice, the picture shares one copy of its bytes.
            const TextAttachmentPtr seconde = d.corps.attribute(Attr::Attachment, d.corps.string().indexOf(QStringLiteral("b")) + 1).attachment();
            ASSERT_TRUE(seconde);
            EXPECT_EQ(seconde->contents.constData(), premiere->contents.constData());
        }
    }
}

TEST(LecteurDessins, PicturesTurnedByTheirTransform)
{
    // a:xfrm rot in 60000ths of a degree clockwise, brought into [0, 360); what does not
    // read as a number gives no turn.
    const struct {
        const char *rot;
        // The turn expected, or -1 when only the range is checked, as for 1e300. 23400000 / 60000
        // is 390, brought to 30, and -5400000 is -90, brought to 270.
        double degres;
    } cas[] = {{"5400000", 90}, {"-5400000", 270}, {"21600000", 0}, {"23400000", 30}, {"2730000", 45.5},
               {"abc", 0}, {"1e300", -1}, {"nan", 0}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.rot);
        const QString spPr = QStringLiteral(R"(<pic:spPr><a:xfrm rot="%1"><a:off x="0" y="0"/><a:ext cx="254000" cy="127000"/></a:xfrm></pic:spPr>)")
                                 .arg(QLatin1String(c.rot));
        QString g = photo("rPng");
        // photo() has no place for shape properties, so they are inserted after the picture's
        // fill, still inside pic:pic.
        g.replace(QStringLiteral("</pic:blipFill>"), QStringLiteral("</pic:blipFill>") + spPr);
        // The same graphic is used inline and anchored, since the turn is stored in two places: in
        // the attachment and in the content of the floating object.
        const DocumentTexte d = lire(para(enLigne(g) + ancre(position("H", "page", decalage(0)) + position("V", "page", decalage(0)), g)));
        const TextAttachmentPtr piece = d.corps.attribute(Attr::Attachment, 0).attachment();
        ASSERT_TRUE(piece);
        ASSERT_EQ(d.objets.size(), 1);
        const double flottante = std::get<ObjetFlottant::ContenuImage>(d.objets.first().contenu).rotation;
        for (double r : {piece->rotation, flottante}) {
            // The range holds for all the inputs, including the numbers too large to give a
            // meaningful angle: 360 itself is excluded, so a full turn must come out as 0.
            EXPECT_GE(r, 0);
            EXPECT_LT(r, 360);
            if (c.degres >= 0)
                EXPECT_NEAR(r, c.degres, 1e-9);
        }
        EXPECT_EQ(piece->bounds, QSizeF(20, 10));  // the unturned size
    }
    // Without a transform, no turn.
    const DocumentTexte d = lire(para(enLigne(photo("rPng"))));
    EXPECT_EQ(d.corps.attribute(Attr::Attachment, 0).attachment()->rotation, 0);
}
