// The writer's drawings: anchored pictures with wrap, crop and position, text
// boxes and shapes with fill and line, inline pictures, media numbered across the
// package, and pictures that cannot be stored.
#include "EcrivainConstructionTest.h"
#include "EcrivainTestSupport.h"

#include "Word/lecteur/LecteurDocx.h"
#include "platform/text/ImageDecoding.h"

using namespace ecrivaintest;
using namespace construction;
using namespace EcrivainDocx;

namespace {

using O = ObjetFlottant;

O objet(O::Contenu contenu, QRectF cadre = QRectF(100, 200, 200, 90), O::Habillage h = O::Habillage::autour,
        int ancre = 0, std::optional<double> depuisParagraphe = std::nullopt,
        std::optional<double> depuisColonne = std::nullopt)
{
    // The content is taken by value and moved in, so picture bytes and box texts pass through
    // without an extra copy here.
    return O(QUuid::createUuid(), ancre, cadre, h, std::move(contenu), depuisParagraphe, depuisColonne);
}

// Wraps raw picture bytes and an optional crop, leaving the rotation at its default; the rotation
// test builds its ContenuImage directly for that reason. Crop values are fractions of the picture,
// given in the order top, left, bottom, right.
O::ContenuImage contenuImage(QByteArray octets, EdgeInsets recadrage = {})
{
    return O::ContenuImage{std::move(octets), recadrage};
}

// Makes a document whose body is one paragraph of texte plus the given objects. An empty texte
// adds no paragraph, which leaves the body really empty; ObjetsSansParagraphe depends on that.
DocumentTexte avecObjets(const QList<O> &objets, const QString &texte = QStringLiteral("Texte"))
{
    MutableAttributedString t;
    if (!texte.isEmpty())
        ajouterParagraphe(t, texte);
    DocumentTexte d = documentAvec(t);
    d.objets = objets;
    return d;
}

// Collects the anchors of the main document part; the tests index the result in the order the
// objects are written. pugi nodes are handles that do not own their XML, so the Paquet has to stay
// alive for as long as they are used.
std::vector<pugi::xml_node> ancres(Paquet &p)
{
    return tous(p.xml(QStringLiteral("word/document.xml")), "//wp:anchor");
}

} // namespace

// Checks the numbering shared by two shapes anchored in the same paragraph: the id counts from 1,
// the name is the kind followed by that id, and the stacking height grows with each object.
TEST(EcrivainObjets, IdentifiantsEtHauteursRelatives)
{
    Paquet p(avecObjets({objet(O::ContenuForme{O::Forme::rectangle, QColor(Qt::red), QColor(Qt::black), 1}),
                         objet(O::ContenuForme{O::Forme::ellipse, std::nullopt, std::nullopt, 0})}));
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 2u);
    // The first height is a fixed base and the next one is 1024 higher: 251659264 + 1024 =
    // 251660288, the value expected for the second shape below. A later object is therefore
    // stacked above an earlier one.
    EXPECT_EQ(attr(a[0], "relativeHeight"), "251659264");
    EXPECT_EQ(attr(a[0].child("wp:docPr"), "id"), "1");
    EXPECT_EQ(attr(a[0].child("wp:docPr"), "name"), "Forme 1");
    EXPECT_EQ(attr(a[1], "relativeHeight"), "251660288");
    EXPECT_EQ(attr(a[1].child("wp:docPr"), "id"), "2");
    // Both in runs of the first paragraph, before its text.
    const auto para = un(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:p");
    // Turns the paragraph's runs into a readable sequence, one word per run, so a misplaced run
    // shows up directly in the failure message. A shape is recognised by its mc:AlternateContent
    // wrapper.
    std::string ordre;
    for (const auto &r : para.children("w:r"))
        ordre += r.child("mc:AlternateContent") ? "forme " : "texte ";
    EXPECT_EQ(ordre, "forme forme texte ");
}

// One picture is placed with each of the three wrappings. Wrapping around gives wp:wrapSquare;
// behind and in front both give wp:wrapNone and differ just in behindDoc.
TEST(EcrivainObjets, EtenduEtHabillage)
{
    const auto png = image(8, 4);
    Paquet p(avecObjets({objet(contenuImage(png), QRectF(10, 20, 200, 90), O::Habillage::autour),
                         objet(contenuImage(png), QRectF(10, 20, 200, 90), O::Habillage::derriere),
                         objet(contenuImage(png), QRectF(10, 20, -5, 90), O::Habillage::devant)}));
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 3u);
    // Sizes are written in EMU, 12700 to the point: 200 pt x 12700 = 2540000 and 90 pt x 12700 =
    // 1143000.
    EXPECT_EQ(xmlDe(a[0].child("wp:extent")), "<wp:extent cx=\"2540000\" cy=\"1143000\"/>");
    EXPECT_TRUE(a[0].child("wp:wrapSquare"));
    EXPECT_EQ(attr(a[0].child("wp:wrapSquare"), "wrapText"), "bothSides");
    EXPECT_EQ(attr(a[0], "behindDoc"), "0");
    EXPECT_EQ(attr(a[1], "behindDoc"), "1");
    EXPECT_TRUE(a[1].child("wp:wrapNone"));
    EXPECT_EQ(attr(a[2], "behindDoc"), "0");
    EXPECT_TRUE(a[2].child("wp:wrapNone"));
    EXPECT_EQ(attr(a[2].child("wp:extent"), "cx"), "0"); // a negative width is 0
    // The head of the anchor, as written.
    const std::string doc = p.texte(QStringLiteral("word/document.xml")).toStdString();
    // Matches one unbroken string, so the order of attributes and child elements is checked as
    // well, which the lookups above cannot see. With no paragraph or column offset the position is
    // relative to the page: x = 10 pt gives 127000 and y = 20 pt gives 254000.
    EXPECT_NE(doc.find("<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" "
                       "simplePos=\"0\" relativeHeight=\"251659264\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
                       "allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
                       "<wp:posOffset>127000</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\">"
                       "<wp:posOffset>254000</wp:posOffset></wp:positionV><wp:extent cx=\"2540000\" cy=\"1143000\"/>"
                       "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
                       "<wp:docPr id=\"1\" name=\"Image 1\"/>"),
              std::string::npos);
}

TEST(EcrivainObjets, HabillageHautEtBas)
{
    // Text above and below only: written so, and read back so; without wrapping the flag
    // writes nothing of its own.
    const auto png = image(8, 4);
    O dessusDessous = objet(contenuImage(png), QRectF(10, 20, 200, 90), O::Habillage::autour);
    // hautEtBas is a separate flag on top of the wrapping, set after construction because objet()
    // has no parameter for it.
    dessusDessous.hautEtBas = true;
    O devant = objet(contenuImage(png), QRectF(10, 20, 200, 90), O::Habillage::devant);
    devant.hautEtBas = true;
    const DocumentTexte d = avecObjets({dessusDessous, devant});
    Paquet p(d);
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(a[0].child("wp:wrapTopAndBottom"));
    EXPECT_FALSE(a[0].child("wp:wrapSquare"));
    EXPECT_TRUE(a[1].child("wp:wrapNone"));
    EXPECT_FALSE(a[1].child("wp:wrapTopAndBottom"));
    // Reads the bytes just written, so the writer and the reader are checked against each other.
    const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
    ASSERT_EQ(relu.objets.size(), 2);
    EXPECT_TRUE(relu.objets[0].hautEtBas);
    // wp:wrapTopAndBottom comes back as the plain "autour" wrapping plus the flag, not as a
    // wrapping of its own.
    EXPECT_EQ(relu.objets[0].habillage, O::Habillage::autour);
    // The flag is lost on the object in front: wp:wrapNone leaves no trace of it in the file, so
    // the reader has nothing to restore.
    EXPECT_FALSE(relu.objets[1].hautEtBas);
}

TEST(EcrivainObjets, EcartsDuTexteRendusCommeLus)
{
    // As read from the file, else the writer's own (9 pt beside the frame).
    const auto png = image(8, 4);
    O lu = objet(contenuImage(png), QRectF(10, 20, 200, 90), O::Habillage::autour);
    // The four distances are kept as the file's own integers in the order top, bottom, left,
    // right, and go out without any conversion from points. Four different values make a swap of
    // two sides visible.
    lu.ecartsTexte = std::array<qint64, 4>{1, 2, 3, 4};
    const DocumentTexte d = avecObjets({lu, objet(contenuImage(png), QRectF(10, 20, 200, 90), O::Habillage::autour)});
    Paquet p(d);
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 2u);
    const char *noms[] = {"distT", "distB", "distL", "distR"};
    // The first row is the object with distances of its own, the second the one without: 0 above
    // and below, and 9 pt x 12700 = 114300 on the left and right.
    const char *attendus[2][4] = {{"1", "2", "3", "4"}, {"0", "0", "114300", "114300"}};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(attr(a[k], noms[j]), attendus[k][j]) << k << noms[j];
    const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
    ASSERT_EQ(relu.objets.size(), 2);
    EXPECT_EQ(relu.objets[0].ecartsTexte, lu.ecartsTexte);
}

// With an offset given, the writer positions by it and ignores the frame's origin (300, 400). The
// vertical offset comes first in objet(): 12.0 from the paragraph and 0.0 from the column.
TEST(EcrivainObjets, PositionsRelatives)
{
    Paquet p(avecObjets({objet(O::ContenuForme{O::Forme::rectangle, std::nullopt, std::nullopt, 0},
                               QRectF(300, 400, 50, 50), O::Habillage::autour, 0, 12.0, 0.0)}));
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 1u);
    // A column offset of zero still has to select "column". Testing the value instead of its
    // presence would fall back to the page here.
    EXPECT_EQ(xmlDe(a[0].child("wp:positionH")),
              "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>");
    // 12 pt x 12700 = 152400.
    EXPECT_EQ(xmlDe(a[0].child("wp:positionV")),
              "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>152400</wp:posOffset></wp:positionV>");
}

// Two boxes cover opposite cases: one with text, no fill and an opaque border, the other with no
// text, a fill and a fully transparent border.
TEST(EcrivainObjets, ZoneDeTexte)
{
    MutableAttributedString texte;
    ajouterParagraphe(texte, QStringLiteral("Dans la zone"));
    ajouterParagraphe(texte, QStringLiteral("Deuxième ligne"));
    Paquet p(avecObjets({objet(O::ContenuTexte{texte, std::nullopt, QColor(0x11, 0x22, 0x33)}),
                         objet(O::ContenuTexte{AttributedString(), QColor(Qt::yellow), QColor(0, 0, 0, 0)})}));
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(attr(a[0].child("wp:docPr"), "name"), "Zone de texte 1");
    const auto wsp = un(a[0], "a:graphic/a:graphicData/wps:wsp");
    ASSERT_TRUE(wsp);
    EXPECT_EQ(attr(un(a[0], "a:graphic/a:graphicData"), "uri"),
              "http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
    EXPECT_EQ(attr(wsp.child("wps:cNvSpPr"), "txBox"), "1");
    // The border of a text box carries no width in its content, so the writer uses its own: 9525
    // EMU, that is 0.75 pt. The shape's extent repeats the size of the frame.
    EXPECT_EQ(xmlDe(wsp.child("wps:spPr")),
              "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"1143000\"/></a:xfrm>"
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/>"
              "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill></a:ln></wps:spPr>");
    const auto paras = tous(wsp, "wps:txbx/w:txbxContent/w:p");
    // The line feed that ends the second paragraph does not open a third, empty one.
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(std::string(un(paras[1], ".//w:t").text().get()), "Deuxième ligne");
    // The insets are fixed: 91440 EMU is 7.2 pt at the sides and 45720 is 3.6 pt above and below.
    // Plain shapes are written without insets and with centred text, as FormesRemplissageEtTrait
    // checks.
    EXPECT_EQ(xmlDe(wsp.child("wps:bodyPr")),
              "<wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" "
              "bIns=\"45720\" anchor=\"t\" anchorCtr=\"0\"><a:noAutofit/></wps:bodyPr>");
    // Wrapped in a markup-compatibility choice, without fallback.
    const auto run = a[0].parent().parent().parent().parent();
    // Four steps up from the anchor: w:drawing, mc:Choice, mc:AlternateContent, then the run. A
    // picture has no wrapper, so its run is two steps up.
    EXPECT_STREQ(run.name(), "w:r");
    EXPECT_STREQ(a[0].parent().parent().name(), "mc:Choice");
    EXPECT_EQ(attr(a[0].parent().parent(), "Requires"), "wps");
    EXPECT_FALSE(un(run, "mc:AlternateContent/mc:Fallback"));

    // Empty box: one empty paragraph; yellow fill; a transparent border is no line.
    const auto vide = un(a[1], "a:graphic/a:graphicData/wps:wsp");
    // The paragraph is needed even without text, because WordprocessingML requires a text box's
    // content to hold at least one block.
    EXPECT_EQ(xmlDe(vide.child("wps:txbx").child("w:txbxContent")), "<w:txbxContent><w:p/></w:txbxContent>");
    EXPECT_EQ(xmlDe(vide.child("wps:spPr").child("a:solidFill")), "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>");
    EXPECT_EQ(xmlDe(vide.child("wps:spPr").child("a:ln")), "<a:ln><a:noFill/></a:ln>");
}

TEST(EcrivainObjets, ZoneDeTexteAvecTableauEtImage)
{
    // The box's text goes through the block writer: tables and pictures included;
    // its picture's relationship belongs to the part that holds the box.
    const auto t = std::make_shared<TextTable>();
    t->setNumberOfColumns(1);
    MutableAttributedString texte;
    // The cell's text comes first and the picture after it, outside the table, so the box must
    // produce a w:tbl followed by a w:p of its own.
    ajouterDansCellules(texte, {cellule(t, 0, 0)}, QStringLiteral("case"));
    Attributes a = police();
    a.insert(Attr::Attachment, TextAttachment::create(image(2, 2), QString(), QSizeF(10, 10)));
    // U+FFFC, the object replacement character, stands for the picture in the text; the attachment
    // itself travels in the attributes of that character.
    texte.append(QString(QChar(0xFFFC)), a);
    // The frame is 20 pt wide on purpose, narrower than the smallest column the writer makes.
    Paquet p(avecObjets({objet(O::ContenuTexte{texte, std::nullopt, std::nullopt}, QRectF(0, 0, 20, 20))}));
    const auto contenu = un(p.xml(QStringLiteral("word/document.xml")), "//w:txbxContent");
    EXPECT_TRUE(contenu.child("w:tbl"));
    // 720 twentieths of a point are 36 pt, so the column ends up wider than the 20 pt box that
    // holds it.
    EXPECT_TRUE(un(contenu, "w:p/w:r/w:drawing/wp:inline"));
    // A narrow box still gives its content 18 pt: the table's single column.
    EXPECT_EQ(attr(un(contenu, "w:tbl/w:tblGrid/w:gridCol"), "w:w"), "720"); // never below 36 pt
    // The box lives inside document.xml, and an r:embed id is looked up in the relationships of
    // its own part, so the entry has to be in document.xml.rels.
    EXPECT_TRUE(p.texte(QStringLiteral("word/_rels/document.xml.rels")).contains(QStringLiteral("media/image1.png")));
}

// Runs the five kinds of shape through the same fill and border, so whatever differs in the output
// comes from the kind alone.
TEST(EcrivainObjets, FormesRemplissageEtTrait)
{
    struct Cas {
        O::Forme forme;
        const char *prst;
    };
    const std::vector<Cas> cas{{O::Forme::rectangle, "rect"},
                               {O::Forme::rectangleArrondi, "roundRect"},
                               {O::Forme::ellipse, "ellipse"},
                               {O::Forme::ligne, "line"},
                               {O::Forme::fleche, "rightArrow"}};
    QList<O> objets;
    for (const Cas &c : cas)
        objets << objet(O::ContenuForme{c.forme, QColor(0x80, 0x40, 0x20), QColor(Qt::blue), 0.1});
    Paquet p(avecObjets(objets));
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), cas.size());
    for (size_t i = 0; i < cas.size(); ++i) {
        const auto spPr = un(a[i], "a:graphic/a:graphicData/wps:wsp/wps:spPr");
        EXPECT_EQ(attr(spPr.child("a:prstGeom"), "prst"), cas[i].prst);
        // A border of 0.1 pt would be 1270 EMU; it is raised to the minimum of 3175, which is 0.25
        // pt.
        EXPECT_EQ(xmlDe(spPr.child("a:ln")), "<a:ln w=\"3175\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>");
        if (cas[i].forme == O::Forme::ligne) {
            EXPECT_TRUE(spPr.child("a:noFill")) << i; // a line never has a fill
            EXPECT_FALSE(spPr.child("a:solidFill")) << i;
        } else {
            EXPECT_EQ(xmlDe(spPr.child("a:solidFill")), "<a:solidFill><a:srgbClr val=\"804020\"/></a:solidFill>") << i;
        }
        // The txBox attribute is what tells a text box from a plain shape, so it must be missing
        // here, not merely set to 0.
        EXPECT_FALSE(un(a[i], "a:graphic/a:graphicData/wps:wsp/wps:cNvSpPr").attribute("txBox")) << i;
        EXPECT_EQ(xmlDe(un(a[i], "a:graphic/a:graphicData/wps:wsp/wps:bodyPr")),
                  "<wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/>"
                  "</wps:bodyPr>");
    }
}

// Calls the two XML helpers and the unit conversion directly, to reach the colours and widths that
// are awkward to check through a whole package.
TEST(EcrivainObjets, RemplissageEtTraitDesCouleurs)
{
    EXPECT_EQ(remplissageXML(std::nullopt), QStringLiteral("<a:noFill/>"));
    // A default-constructed QColor is invalid; it counts as no colour instead of being written as
    // black.
    EXPECT_EQ(remplissageXML(QColor()), QStringLiteral("<a:noFill/>"));
    EXPECT_EQ(remplissageXML(QColor(10, 20, 30, 0)), QStringLiteral("<a:noFill/>"));
    // Opacity is either nothing or everything: alpha 0 removes the fill, while alpha 128 is
    // written as the full colour with no alpha. 10, 20, 30 become 0A, 14, 1E.
    EXPECT_EQ(remplissageXML(QColor(10, 20, 30, 128)), QStringLiteral("<a:solidFill><a:srgbClr val=\"0A141E\"/></a:solidFill>"));
    // A colour kept as HSV has to be converted to RGB before its components are written; hue 0 at
    // full saturation and value is pure red.
    EXPECT_EQ(remplissageXML(QColor::fromHsvF(0, 1, 1)), QStringLiteral("<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"));
    // Without a colour the width of 3 is dropped: no line is drawn, so no w attribute is written.
    EXPECT_EQ(traitXML(std::nullopt, 3), QStringLiteral("<a:ln><a:noFill/></a:ln>"));
    EXPECT_EQ(traitXML(QColor(Qt::black), 2),
              QStringLiteral("<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"));
    // NaN and negative widths still draw a line, at the 3175 EMU minimum. The colour alone decides
    // whether there is a line at all.
    EXPECT_EQ(traitXML(QColor(Qt::black), std::nan("")),
              QStringLiteral("<a:ln w=\"3175\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"));
    EXPECT_EQ(traitXML(QColor(Qt::black), -4),
              QStringLiteral("<a:ln w=\"3175\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"));
    EXPECT_EQ(emu(1.5), 19050);
    // A value that is not finite becomes 0, since converting an infinity to an integer is
    // undefined in C++.
    EXPECT_EQ(emu(std::numeric_limits<double>::infinity()), 0);
}

TEST(EcrivainObjets, ImageAncreeRecadrageEtFormats)
{
    const QByteArray png = image(8, 4);
    const QByteArray jpeg = image(8, 4, "JPEG");
    const QByteArray bmp = image(8, 4, "BMP");
    // The crop order is top, left, bottom, right, so the 0.1 of the first picture is its left
    // side. In the second, 0.25 is the top and 0.125 the bottom.
    Paquet p(avecObjets({objet(contenuImage(png, EdgeInsets(0, 0.1, 0, 0))),
                         objet(contenuImage(jpeg, EdgeInsets(0.25, 0, 0.125, 0.000001))),
                         objet(contenuImage(gif())), objet(contenuImage(bmp))}));
    const auto a = ancres(p);
    ASSERT_EQ(a.size(), 4u);
    const auto blip0 = un(a[0], "a:graphic/a:graphicData/pic:pic/pic:blipFill");
    // The fractions are scaled by 100000: 0.1 gives 10000. A side that is not cropped is written
    // as 0 once another one is.
    EXPECT_EQ(xmlDe(blip0.child("a:srcRect")), "<a:srcRect l=\"10000\" t=\"0\" r=\"0\" b=\"0\"/>");
    // The right crop of 0.000001 scales to 0.1 and rounds to 0, so it vanishes while the top and
    // bottom stay.
    EXPECT_EQ(xmlDe(un(a[1], "a:graphic/a:graphicData/pic:pic/pic:blipFill/a:srcRect")),
              "<a:srcRect l=\"0\" t=\"25000\" r=\"0\" b=\"12500\"/>");
    // A picture without any crop gets no a:srcRect at all, not one filled with zeros.
    EXPECT_FALSE(un(a[2], "a:graphic/a:graphicData/pic:pic/pic:blipFill/a:srcRect"));
    EXPECT_EQ(attr(un(a[0], "a:graphic/a:graphicData"), "uri"), "http://schemas.openxmlformats.org/drawingml/2006/picture");
    EXPECT_EQ(attr(un(a[0], "a:graphic/a:graphicData/pic:pic/pic:nvPicPr/pic:cNvPr"), "name"), "image1.png");
    EXPECT_EQ(attr(un(a[0], "wp:cNvGraphicFramePr/a:graphicFrameLocks"), "noChangeAspect"), "1");
    EXPECT_EQ(attr(blip0.child("a:blip"), "r:embed"), "rId1");

    // Each in its own format, with its very bytes (a GIF or a BMP is not made a PNG, though the
    // BMP holds the first picture's pixels).
    EXPECT_EQ(p.brut(QStringLiteral("word/media/image1.png")), png);
    EXPECT_EQ(p.brut(QStringLiteral("word/media/image2.jpeg")), jpeg);
    EXPECT_EQ(p.brut(QStringLiteral("word/media/image3.gif")), gif());
    EXPECT_EQ(p.brut(QStringLiteral("word/media/image4.bmp")), bmp);
    // The four files are stored separately, so the fourth picture has the fourth relationship of
    // the document part.
    EXPECT_EQ(attr(un(a[3], "a:graphic/a:graphicData/pic:pic/pic:blipFill/a:blip"), "r:embed"), "rId4");
    const QString types = p.texte(QStringLiteral("[Content_Types].xml"));
    // The extensions are declared in alphabetical order, not in the order of the pictures, where
    // the PNG comes first.
    EXPECT_TRUE(types.contains(QStringLiteral("<Default Extension=\"bmp\" ContentType=\"image/bmp\"/>"
                                              "<Default Extension=\"gif\" ContentType=\"image/gif\"/>"
                                              "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                                              "<Default Extension=\"png\" ContentType=\"image/png\"/>")));
    // No markup-compatibility wrapper around a picture.
    EXPECT_STREQ(a[0].parent().parent().name(), "w:r");
}

TEST(EcrivainObjets, ImageEnLigne)
{
    MutableAttributedString t;
    t.append(QStringLiteral("avant "), police());
    Attributes a = police();
    // Bounds zero: the image's own size (64 x 32 pixels taken as points).
    a.insert(Attr::Attachment, TextAttachment::create(image(64, 32)));
    t.append(QString(QChar(0xFFFC)), a);
    Attributes b = police();
    b.insert(Attr::Attachment, TextAttachment::create(image(4, 4, "JPEG"), QString(), QSizeF(30, 15)));
    t.append(QString(QChar(0xFFFC)), b);
    t.append(QStringLiteral(" après\n"), police());
    Paquet p(documentAvec(t));
    const auto inl = tous(p.xml(QStringLiteral("word/document.xml")), "//wp:inline");
    ASSERT_EQ(inl.size(), 2u);
    // 64 x 12700 = 812800 and 32 x 12700 = 406400.
    EXPECT_EQ(xmlDe(inl[0].child("wp:extent")), "<wp:extent cx=\"812800\" cy=\"406400\"/>");
    // Given bounds win over the pixels: the 4 x 4 picture is written at 30 x 15 pt, that is 381000
    // by 190500 EMU.
    EXPECT_EQ(xmlDe(inl[1].child("wp:extent")), "<wp:extent cx=\"381000\" cy=\"190500\"/>");
    EXPECT_EQ(attr(inl[0], "distL"), "0");
    EXPECT_EQ(attr(inl[0].child("wp:docPr"), "id"), "1");
    EXPECT_EQ(attr(inl[1].child("wp:docPr"), "id"), "2");
    EXPECT_EQ(attr(inl[1].child("wp:docPr"), "name"), "Image 2");
    // The inner name is that of the media file, with its extension, whereas wp:docPr carries a
    // label and the drawing's id.
    EXPECT_EQ(attr(un(inl[1], "a:graphic/a:graphicData/pic:pic/pic:nvPicPr/pic:cNvPr"), "name"), "image2.jpeg");
    EXPECT_EQ(xmlDe(un(inl[0], "a:graphic/a:graphicData/pic:pic/pic:spPr/a:xfrm")),
              "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"812800\" cy=\"406400\"/></a:xfrm>");
    EXPECT_STREQ(inl[0].parent().parent().name(), "w:r");
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image1.png")));
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image2.jpeg")));
    // The attachment character itself is not written as text.
    EXPECT_FALSE(p.texte(QStringLiteral("word/document.xml")).contains(QChar(0xFFFC)));
}

// Covers two edge cases in one paragraph: a run of attributes that spans several attachment
// characters, and an attachment that has no bytes.
TEST(EcrivainObjets, ImageEnLigneRepeteeEtSansDonnees)
{
    MutableAttributedString t;
    Attributes a = police();
    const auto piece = TextAttachment::create(image(2, 2), QString(), QSizeF(5, 5));
    a.insert(Attr::Attachment, piece);
    t.append(QString(2, QChar(0xFFFC)), a); // one segment, two characters: two drawings in one run
    Attributes vide = police();
    vide.insert(Attr::Attachment, TextAttachment::create(QByteArray()));
    t.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), vide);
    Paquet p(documentAvec(t));
    const auto runs = tous(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:p/w:r");
    // The attachment without data leaves no run behind, not even an empty one, so the single run
    // left is that of the two drawings.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(tous(runs[0], "w:drawing").size(), 2u);
    // One media entry for the segment, none for the attachment without data.
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image1.png")));
    EXPECT_FALSE(p.contient(QStringLiteral("word/media/image2.png")));
}

TEST(EcrivainObjets, MediasNumerotesDansToutLePaquet)
{
    // Header first, then the body (anchored objects of a paragraph before its
    // inline pictures), then footnotes; relationships go to the part that holds
    // the picture, numbered from rId1 in each part.
    MutableAttributedString entete;
    Attributes a = police();
    a.insert(Attr::Attachment, TextAttachment::create(image(2, 2), QString(), QSizeF(5, 5)));
    entete.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), a);

    MutableAttributedString corps;
    Attributes appel = police();
    // The value 1 is the key of the note: it has to match the d.notes.insert(1, note) below for
    // the footnote to be found.
    appel.insert(AttributsVL::appelNote(), 1);
    appel.insert(Attr::Superscript, 1);
    corps.append(QStringLiteral("x"), police());
    corps.append(QStringLiteral("1"), appel);
    Attributes b = police();
    b.insert(Attr::Attachment, TextAttachment::create(image(3, 3, "JPEG"), QString(), QSizeF(5, 5)));
    corps.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), b);

    MutableAttributedString note;
    Attributes c = police();
    c.insert(Attr::Attachment, TextAttachment::create(image(4, 4), QString(), QSizeF(5, 5)));
    note.append(QStringLiteral("note "), police());
    note.append(QString(QChar(0xFFFC)), c);

    DocumentTexte d = documentAvec(corps);
    d.entete = entete;
    d.notes.insert(1, note);
    // The object is anchored at character 0, in the same paragraph as the JPEG. It takes number 2
    // ahead of that picture although the picture is part of the text.
    d.objets = {objet(contenuImage(image(6, 6)))};
    Paquet p(d);

    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image1.png")));  // header
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image2.png")));  // anchored object
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image3.jpeg"))); // inline in the body
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image4.png")));  // footnote
    // The pictures have different sizes, so decoding them proves which one got which number; the
    // file names alone would not show two PNGs being swapped.
    EXPECT_EQ(QImage::fromData(p.brut(QStringLiteral("word/media/image1.png"))).size(), QSize(2, 2));
    EXPECT_EQ(QImage::fromData(p.brut(QStringLiteral("word/media/image2.png"))).size(), QSize(6, 6));
    EXPECT_EQ(QImage::fromData(p.brut(QStringLiteral("word/media/image4.png"))).size(), QSize(4, 4));

    const QString relsEntete = p.texte(QStringLiteral("word/_rels/header1.xml.rels"));
    EXPECT_TRUE(relsEntete.contains(QStringLiteral("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                                   "2006/relationships/image\" Target=\"media/image1.png\"")));
    const QString relsNotes = p.texte(QStringLiteral("word/_rels/footnotes.xml.rels"));
    // The footnote's picture is the fourth of the package but belongs to footnotes.xml, so its
    // relationship is filed there.
    EXPECT_TRUE(relsNotes.contains(QStringLiteral("Target=\"media/image4.png\""))) << relsNotes.toStdString();
    const QString relsDoc = p.texte(QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_TRUE(relsDoc.contains(QStringLiteral("Target=\"media/image2.png\"")));
    EXPECT_TRUE(relsDoc.contains(QStringLiteral("Target=\"media/image3.jpeg\"")));
    // The header's picture must not also be declared by the body, which does not show it.
    EXPECT_FALSE(relsDoc.contains(QStringLiteral("image1.png")));
    // Media entries in order, after the parts and before the properties.
    const QStringList ordre = p.ordre();
    const qsizetype i1 = ordre.indexOf(QStringLiteral("word/media/image1.png"));
    // Five entries taken from the first picture on: the four media have to be contiguous and
    // docProps/core.xml has to follow at once.
    EXPECT_EQ(ordre.mid(i1, 5), (QStringList{QStringLiteral("word/media/image1.png"), QStringLiteral("word/media/image2.png"),
                                             QStringLiteral("word/media/image3.jpeg"), QStringLiteral("word/media/image4.png"),
                                             QStringLiteral("docProps/core.xml")}));
    // Drawing identifiers: header 1, anchored 2, body inline 3, footnote 4.
    EXPECT_EQ(attr(un(p.xml(QStringLiteral("word/header1.xml")), "//wp:docPr"), "id"), "1");
    // The drawing ids run on from one part to the next instead of restarting as the relationship
    // ids do.
    EXPECT_EQ(attr(un(p.xml(QStringLiteral("word/document.xml")), "//wp:anchor/wp:docPr"), "id"), "2");
    EXPECT_EQ(attr(un(p.xml(QStringLiteral("word/document.xml")), "//wp:inline/wp:docPr"), "id"), "3");
    EXPECT_EQ(attr(un(p.xml(QStringLiteral("word/footnotes.xml")), "//wp:docPr"), "id"), "4");
}

// Anchors need a paragraph to live in, so the writer has to supply one when the body has none.
TEST(EcrivainObjets, ObjetsSansParagraphe)
{
    // An empty body: one paragraph holding the anchors.
    Paquet p(avecObjets({objet(O::ContenuForme{O::Forme::ellipse, QColor(Qt::green), std::nullopt, 0}),
                         objet(contenuImage(image(2, 2)))},
                        QString()));
    const auto corps = un(p.xml(QStringLiteral("word/document.xml")), "//w:body");
    const auto paras = tous(corps, "w:p");
    ASSERT_EQ(paras.size(), 1u);
    // One run for the shape and one for the picture; there is no text run, since the paragraph
    // exists just to carry them.
    EXPECT_EQ(tous(paras[0], "w:r").size(), 2u);
}

// The objects are listed out of text order on purpose, to show that the anchor decides the
// paragraph and the numbering, not the position in the list.
TEST(EcrivainObjets, ObjetAncreDansLeBonParagraphe)
{
    MutableAttributedString t;
    ajouterParagraphe(t, QStringLiteral("un"));
    ajouterParagraphe(t, QStringLiteral("deux"));
    ajouterParagraphe(t, QStringLiteral("trois"));
    DocumentTexte d = documentAvec(t);
    // Anchor 5 ("e" of "deux"), anchor 2 (the line feed ending "un"), anchor beyond the text.
    d.objets = {objet(O::ContenuForme{O::Forme::rectangle, std::nullopt, std::nullopt, 0}, QRectF(0, 0, 1, 1),
                      O::Habillage::autour, 5),
                objet(O::ContenuForme{O::Forme::rectangle, std::nullopt, std::nullopt, 0}, QRectF(0, 0, 1, 1),
                      O::Habillage::autour, 2),
                objet(O::ContenuForme{O::Forme::rectangle, std::nullopt, std::nullopt, 0}, QRectF(0, 0, 1, 1),
                      O::Habillage::autour, 999)};
    Paquet p(d);
    const auto paras = tous(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:p");
    ASSERT_EQ(paras.size(), 3u);
    EXPECT_EQ(tous(paras[0], ".//wp:anchor").size(), 1u);
    EXPECT_EQ(tous(paras[1], ".//wp:anchor").size(), 1u);
    // Anchor 999 lies past the end of the text; the object goes to the last paragraph instead of
    // being lost.
    EXPECT_EQ(tous(paras[2], ".//wp:anchor").size(), 1u);
    // Objects take their ids in paragraph order.
    EXPECT_EQ(attr(un(paras[0], ".//wp:docPr"), "id"), "1");
    // This object comes first in the list but second in the text, hence id 2.
    EXPECT_EQ(attr(un(paras[1], ".//wp:docPr"), "id"), "2");
}

TEST(EcrivainObjets, ImagesAReEncoderPassentParLeDecodeurCommun)
{
    // A picture in a format a package does not hold is decoded under the one allocation limit
    // of document pictures before it is stored as PNG.
    const quint64 avant = ImageDecoding::decodeCount();
    Paquet p(avecObjets({objet(contenuImage(image(8, 4, "PPM")))}));
    // The counter is compared with its earlier value because other decodings in the same process
    // may already have raised it. Exactly one more means the picture was decoded once, and through
    // the common decoder.
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 1);
    // These are the first four bytes of the PNG signature. The P is not a hexadecimal digit, so
    // the \x89 escape ends before it.
    EXPECT_TRUE(p.brut(QStringLiteral("word/media/image1.png")).startsWith("\x89PNG"));
}

TEST(EcrivainObjets, ImageNonEnregistrableSignalee)
{
    const QByteArray illisible = QByteArrayLiteral("ceci n'est pas une image");
    // Anchored picture: the save fails with a clear error.
    try {
        // A try block is used instead of EXPECT_THROW because the domain, code and description of
        // the error are checked too. Reaching the next line means no error was raised.
        EcrivainDocx::ecrire(avecObjets({objet(contenuImage(illisible))}), momentFixe());
        ADD_FAILURE() << "an undecodable picture was dropped without a word";
    } catch (const ErreurWord &e) {
        EXPECT_EQ(e.domaine, QStringLiteral("Docx"));
        EXPECT_TRUE(e.est(CodeDocx::ImageNonEnregistrable)) << e.what();
        EXPECT_EQ(e.description, QStringLiteral("une image du document ne peut pas être enregistrée : son format "
                                                "n’est pas reconnu"));
    }
    // Inline picture: the same.
    MutableAttributedString t;
    Attributes a = police();
    a.insert(Attr::Attachment, TextAttachment::create(illisible));
    t.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), a);
    EXPECT_THROW(EcrivainDocx::ecrire(documentAvec(t), momentFixe()), ErreurWord);
    // Nothing is written to the file when the save fails.
    QTemporaryDir dir;
    const QString chemin = dir.filePath(QStringLiteral("x.docx"));
    // The path is in a new temporary directory, so a file found there afterwards could come from
    // this call alone.
    EXPECT_THROW(EcrivainDocx::ecrireFichier(documentAvec(t), chemin), ErreurWord);
    EXPECT_FALSE(QFile::exists(chemin));
    // An anchored picture without any bytes has nothing to lose: skipped.
    Paquet vide(avecObjets({objet(contenuImage(QByteArray())), objet(O::ContenuForme{})}));
    EXPECT_EQ(ancres(vide).size(), 1u);
    // The skipped picture still uses up id 1, so the shape after it gets 2. Ids stay unique but
    // may have gaps.
    EXPECT_EQ(attr(un(vide.xml(QStringLiteral("word/document.xml")), "//wp:docPr"), "id"), "2");
}

// The GIF format is recognised from the leading bytes alone, so no decoding is needed to store it;
// compare ImageNonEnregistrableSignalee, where unrecognised bytes make the save fail.
TEST(EcrivainObjets, GifIndecodableGardeSesOctets)
{
    // A GIF that Qt cannot decode keeps its own bytes (a format the package may hold).
    QByteArray abime = QByteArrayLiteral("GIF89a") + QByteArray(20, '\x01');
    // Checks the premise: if Qt could decode these bytes, the rest of the test would say nothing
    // about damaged pictures.
    ASSERT_TRUE(QImage::fromData(abime).isNull());
    MutableAttributedString t;
    ajouterParagraphe(t, QStringLiteral("x"));
    Attributes a = police();
    a.insert(Attr::Attachment, TextAttachment::create(abime));
    t.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), a);
    DocumentTexte d = documentAvec(t);
    // The same bytes are used inline and in an anchored object, to check that they share one media
    // file.
    d.objets = {objet(contenuImage(abime))};
    Paquet p(d);
    // Shown twice, stored once.
    EXPECT_EQ(p.brut(QStringLiteral("word/media/image1.gif")), abime);
    EXPECT_FALSE(p.contient(QStringLiteral("word/media/image2.gif")));
    EXPECT_TRUE(p.texte(QStringLiteral("[Content_Types].xml"))
                    .contains(QStringLiteral("<Default Extension=\"gif\" ContentType=\"image/gif\"/>")));
    // No image size known: 100 x 100 pt.
    EXPECT_EQ(xmlDe(un(p.xml(QStringLiteral("word/document.xml")), "//wp:inline/wp:extent")),
              "<wp:extent cx=\"1270000\" cy=\"1270000\"/>");
    // So is a decodable one.
    Paquet q(avecObjets({objet(contenuImage(gif()))}));
    EXPECT_EQ(q.brut(QStringLiteral("word/media/image1.gif")), gif());
}

TEST(EcrivainObjets, RotationDesImagesEcriteEtRelue)
{
    // Degrees kept on the picture → the a:xfrm rot written (none for 0) → degrees read back.
    struct Cas {
        double degres;
        const char *rot;  // nullptr: no rot attribute
        double relu;
    };
    // rot is in 60000ths of a degree: 45.5 x 60000 = 2730000. 359.9999999 gives 21599999.994,
    // which rounds to the full turn of 21600000, the same as no rotation; that is why relu is
    // listed apart from degres.
    const Cas cas[] = {{0, nullptr, 0},          {90, "5400000", 90},     {45.5, "2730000", 45.5},
                       {359.9999999, nullptr, 0}, {270, "16200000", 270}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.degres);
        MutableAttributedString t;
        Attributes a = police();
        // Built with make_shared so that rotation can be set on the object before it is handed
        // over as a TextAttachmentPtr.
        auto piece = std::make_shared<TextAttachment>(image(8, 4), QString(), QSizeF(40, 20));
        piece->rotation = c.degres;
        a.insert(Attr::Attachment, TextAttachmentPtr(piece));
        t.append(QString(QChar(0xFFFC)), a);
        t.append(QStringLiteral(" texte\n"), police());
        DocumentTexte d = documentAvec(t);
        // The anchored picture gets the same angle plus a crop, so the two are also checked
        // together on the way back.
        d.objets = {objet(O::ContenuImage{image(8, 4), EdgeInsets(0.1, 0, 0, 0), c.degres})};
        Paquet p(d);
        // The inline and the anchored picture must write the same rot, so both paths go through
        // the same checks.
        for (const char *chemin : {"//wp:inline//pic:spPr/a:xfrm", "//wp:anchor//pic:spPr/a:xfrm"}) {
            const auto xfrm = un(p.xml(QStringLiteral("word/document.xml")), chemin);
            if (c.rot)
                EXPECT_EQ(attr(xfrm, "rot"), c.rot) << chemin;
            else
                EXPECT_FALSE(xfrm.attribute("rot")) << chemin;
            // The extent stays the unturned size.
            EXPECT_TRUE(xfrm.child("a:ext")) << chemin;
        }
        const DocumentTexte lu = LecteurDocx::lireOctets(p.octets);
        // The picture is the first character of the body, so its attachment is read at position 0.
        // The ASSERT that follows keeps a missing one from being dereferenced.
        const TextAttachmentPtr relue = lu.corps.attribute(Attr::Attachment, 0).attachment();
        ASSERT_TRUE(relue);
        EXPECT_NEAR(relue->rotation, c.relu, 1e-6);
        // The bounds are those given before the rotation: even at 90 degrees width and height are
        // not swapped.
        EXPECT_EQ(relue->bounds, QSizeF(40, 20));
        ASSERT_EQ(lu.objets.size(), 1);
        const auto &img = std::get<O::ContenuImage>(lu.objets.first().contenu);
        EXPECT_NEAR(img.rotation, c.relu, 1e-6);
        EXPECT_NEAR(img.recadrage.top, 0.1, 1e-6);
    }
}
