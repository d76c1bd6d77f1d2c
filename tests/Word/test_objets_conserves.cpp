// Pictures, drawings and objects of received documents survive a save: a picture linked to a
// file outside the package keeps its link, a chart keeps its part and the workbook embedded in
// it, an equation comes back as an equation, a header's text box keeps its logo, a picture shown
// several times is stored once, and anchored objects are written back where the file placed
// them while the user leaves them there.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include <gtest/gtest.h>

using namespace ecrivaintest;

namespace {

const char *const Relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char *const TypeGraphique = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
const char *const TypeClasseur = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

const QString EspacesDessins = QStringLiteral(
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )");

QByteArray avecDessins(const QByteArray &partie)
{
    QByteArray r = partie;
    r.insert(r.indexOf("xmlns:w="), EspacesDessins.toUtf8());
    return r;
}

// A relationships part: (Id, type (last word of an officeDocument type, or whole), Target,
// external?).
struct Rel {
    const char *id;
    const char *type;
    QString cible;
    bool externe = false;
};
QByteArray rels(const QList<Rel> &liste)
{
    QString x = s(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
    for (const Rel &r : liste) {
        const QString type = QString::fromUtf8(r.type).startsWith(u"http") ? s(r.type) : s(Relations) + s(r.type);
        x += s(R"(<Relationship Id="%1" Type="%2" Target="%3"%4/>)")
                 .arg(s(r.id), type, r.cible.toHtmlEscaped(), r.externe ? s(R"( TargetMode="External")") : QString());
    }
    return (x + s("</Relationships>")).toUtf8();
}

// [Content_Types].xml with those overrides (part name, content type) and defaults.
QByteArray typesContenu(const QList<QPair<QString, QString>> &overrides)
{
    QString x = s(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                  R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                  R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
                  R"(<Default Extension="xlsx" ContentType="%1"/>)")
                    .arg(s(TypeClasseur));
    for (const auto &[nom, type] : overrides)
        x += s(R"(<Override PartName="%1" ContentType="%2"/>)").arg(nom, type);
    return (x + s("</Types>")).toUtf8();
}

QString para(const QString &contenu)
{
    return s("<w:p>") + contenu + s("</w:p>");
}

QString texte(const QString &t)
{
    return s(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(t);
}

QString enLigne(const QString &graphique, int id)
{
    return s(R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="1270000" cy="635000"/>)"
             R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="%1" name="objet %1"/><wp:cNvGraphicFramePr/>%2</wp:inline></w:drawing></w:r>)")
        .arg(id)
        .arg(graphique);
}

QString ancre(const QString &positions, const QString &graphique, int id,
              const QString &habillage = s(R"(<wp:wrapSquare wrapText="bothSides"/>)"))
{
    return s(R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="%1" )"
             R"(behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>%2)"
             R"(<wp:extent cx="1270000" cy="635000"/><wp:effectExtent l="0" t="0" r="0" b="0"/>%3<wp:docPr id="%1" name="objet %1"/>)"
             R"(<wp:cNvGraphicFramePr/>%4</wp:anchor></w:drawing></w:r>)")
        .arg(id)
        .arg(positions, habillage, graphique);
}

QString photo(const char *attribut, const char *rel)
{
    return s(R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
             R"(<pic:nvPicPr><pic:cNvPr id="0" name="p"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:%1="%2"/>)"
             R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic>)")
        .arg(s(attribut), s(rel));
}

QString graphique(const char *rel)
{
    return s(R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="%1"/></a:graphicData></a:graphic>)")
        .arg(s(rel));
}

// The target of the relationship `id` of a part's relationships.
std::string cibleDe(Paquet &p, const QString &rels, const std::string &id, std::string *type = nullptr,
                    std::string *mode = nullptr)
{
    for (const auto &r : tous(p.xml(rels), "//Relationship"))
        if (attr(r, "Id") == id) {
            if (type)
                *type = attr(r, "Type");
            if (mode)
                *mode = attr(r, "TargetMode");
            return attr(r, "Target");
        }
    return {};
}

// Each SVG blip of the body (two) and of the header (one) names, by a relationship of its part,
// the very SVG read, under the picture `png` it came with (none: the blip has no picture of its
// own).
void blipsSvg(Paquet &p, const QByteArray &svg, const std::optional<QByteArray> &png)
{
    EXPECT_TRUE(p.texte(s("[Content_Types].xml")).contains(s(R"(<Default Extension="svg" ContentType="image/svg+xml"/>)")));
    for (const char *partie : {"word/document.xml", "word/header1.xml"}) {
        SCOPED_TRACE(partie);
        const QString nom = s(partie);
        const QString relsPartie = s("word/_rels/") + nom.mid(5) + s(".rels");
        const auto blips = tous(p.xml(nom), "//*[local-name()='svgBlip']");
        ASSERT_EQ(blips.size(), nom.contains(u"header") ? 1u : 2u);
        for (const auto &b : blips) {
            const std::string cible = cibleDe(p, relsPartie, attr(b, "r:embed"));
            ASSERT_FALSE(cible.empty());
            EXPECT_EQ(p.brut(s("word/") + s(cible.c_str())), svg) << cible;
            const std::string embed = attr(b.parent().parent().parent(), "r:embed");
            if (png)
                EXPECT_EQ(p.brut(s("word/") + s(cibleDe(p, relsPartie, embed).c_str())), *png) << embed;
            else
                EXPECT_EQ(embed, "");
        }
    }
}

// The document with the picture at index i of its body made 200 × 100 pt (a new attachment in its
// place, as the user resizes it).
DocumentTexte agrandie(const DocumentTexte &d, int i)
{
    MutableAttributedString t(d.corps);
    const TextAttachmentPtr avant = t.attribute(Attr::Attachment, i).attachment();
    EXPECT_TRUE(avant);
    if (!avant)
        return d;
    auto apres = std::make_shared<TextAttachment>(*avant);
    apres->bounds = QSizeF(200, 100);
    t.addAttribute(Attr::Attachment, TextAttachmentPtr(apres), Range(i, 1));
    DocumentTexte r = d;
    r.corps = t.copy();
    return r;
}

const QString RemarqueIllisible = s("image illisible non reprise");
const QString RemarqueLiee = s("images liées à un fichier extérieur gardées avec leur lien, non montrées");
const QString RemarqueGraphique = s("graphiques gardés mais non montrés");
const QString RemarqueNonRepris = s("objet flottant non repris (graphique, groupe d'objets…)");
const QString RemarqueEquations = s("équations gardées telles quelles, montrées en texte simple");

} // namespace

TEST(ObjetsConserves, ImageLieeGardeeAvecSonLienSansEtreCherchee)
{
    // Inline and anchored, a picture linked to a file outside the package: nothing to read, no
    // "unreadable" remark, both written back with their link (one external relationship each
    // part needs) where they stood.
    const QString lien = s("file:///srv/partage/logo%20société.png");
    const fixtures::Parties parties{
        {s("word/document.xml"),
         avecDessins(fixtures::document(
             para(texte(s("Logo : ")) + enLigne(photo("link", "rLien"), 1) + texte(s(" fin.")))
             + para(texte(s("Ancré")) + ancre(s(R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
                                                R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"),
                                              photo("link", "rLien"), 2))))},
        {s("word/_rels/document.xml.rels"), rels({{"rLien", "image", lien, true}})}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    EXPECT_EQ(lu.corps.string(), q(u"Logo : \uFFFC fin.\nAncré\uFFFC\n"));
    EXPECT_TRUE(lu.objets.isEmpty());
    EXPECT_EQ(lu.remarques, QStringList{RemarqueLiee});
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::objetConserve(), 7).isValid());

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto blips = tous(d, "//a:blip");
    ASSERT_EQ(blips.size(), 2u);
    for (const auto &b : blips) {
        EXPECT_TRUE(attr(b, "r:embed").empty());
        std::string type, mode;
        EXPECT_EQ(cibleDe(p, s("word/_rels/document.xml.rels"), attr(b, "r:link"), &type, &mode), lien.toStdString());
        EXPECT_EQ(type, (s(Relations) + s("image")).toStdString());
        EXPECT_EQ(mode, "External");
    }
    EXPECT_TRUE(un(d, "//wp:inline"));
    EXPECT_TRUE(un(d, "//wp:anchor"));
    EXPECT_FALSE(p.texte(s("[Content_Types].xml")).contains(s("image/")));
    relectureStable(lu);

    // A link whose relationship is missing is reported as an unreadable picture.
    const fixtures::Parties casse{
        {s("word/document.xml"), avecDessins(fixtures::document(para(enLigne(photo("link", "rAutre"), 1))))},
        {s("word/_rels/document.xml.rels"), rels({{"rLien", "image", lien, true}})}};
    EXPECT_EQ(LecteurDocx::lireOctets(fixtures::paquet(casse)).remarques, QStringList{RemarqueIllisible});
}

TEST(ObjetsConserves, GraphiqueGardeAvecSaPartieEtSonClasseurIncorpore)
{
    // A chart inline and one anchored, both on the same chart part, which names its embedded
    // workbook and a colour part: all come back with the same bytes, content types and
    // relationships.
    const QByteArray partieGraphique =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart><c:plotArea/></c:chart>"
        "<c:externalData r:id=\"rId2\"><c:autoUpdate val=\"0\"/></c:externalData></c:chartSpace>";
    const QByteArray classeur("PK\x03\x04 un classeur incorporé", 27);
    const QByteArray couleurs = "<cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\"/>";
    const QString ancrage = s(R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
                              R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)");
    const fixtures::Parties parties{
        {s("[Content_Types].xml"), typesContenu({{s("/word/charts/chart1.xml"), s(TypeGraphique)},
                                                 {s("/word/charts/colors1.xml"), s("application/vnd.ms-office.chartcolorstyle+xml")}})},
        {s("word/document.xml"),
         avecDessins(fixtures::document(para(texte(s("Ventes :"))) + para(enLigne(graphique("rG"), 1))
                                        + para(texte(s("Ancré")) + ancre(ancrage, graphique("rG"), 2))))},
        {s("word/_rels/document.xml.rels"), rels({{"rG", "chart", s("charts/chart1.xml")}})},
        {s("word/charts/chart1.xml"), partieGraphique},
        {s("word/charts/_rels/chart1.xml.rels"),
         rels({{"rId1", "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle", s("colors1.xml")},
               {"rId2", "package", s("../embeddings/Microsoft_Excel_Worksheet.xlsx")}})},
        {s("word/charts/colors1.xml"), couleurs},
        {s("word/embeddings/Microsoft_Excel_Worksheet.xlsx"), classeur}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    EXPECT_EQ(lu.corps.string(), q(u"Ventes :\n\uFFFC\nAncré\uFFFC\n"));
    EXPECT_EQ(lu.remarques, QStringList{RemarqueGraphique});

    Paquet p(lu);
    const auto charts = tous(p.xml(s("word/document.xml")), "//c:chart");
    ASSERT_EQ(charts.size(), 2u);
    std::string type;
    for (const auto &c : charts) {
        EXPECT_EQ(cibleDe(p, s("word/_rels/document.xml.rels"), attr(c, "r:id"), &type), "charts/chart1.xml");
        EXPECT_EQ(type, (s(Relations) + s("chart")).toStdString());
    }
    EXPECT_EQ(p.brut(s("word/charts/chart1.xml")), partieGraphique);
    EXPECT_EQ(p.brut(s("word/charts/colors1.xml")), couleurs);
    EXPECT_EQ(p.brut(s("word/embeddings/Microsoft_Excel_Worksheet.xlsx")), classeur);
    EXPECT_EQ(cibleDe(p, s("word/charts/_rels/chart1.xml.rels"), "rId2", &type), "../embeddings/Microsoft_Excel_Worksheet.xlsx");
    EXPECT_EQ(type, (s(Relations) + s("package")).toStdString());
    EXPECT_EQ(cibleDe(p, s("word/charts/_rels/chart1.xml.rels"), "rId1"), "colors1.xml");
    const auto &types = p.xml(s("[Content_Types].xml"));
    EXPECT_EQ(attr(un(types, "//Override[@PartName='/word/charts/chart1.xml']"), "ContentType"), TypeGraphique);
    EXPECT_EQ(attr(un(types, "//Override[@PartName='/word/embeddings/Microsoft_Excel_Worksheet.xlsx']"), "ContentType"),
              TypeClasseur);
    relectureStable(lu);

    // The paragraphs that held them deleted: the chart and its parts go.
    Paquet q(sans(lu, Range(9, lu.corps.length() - 9)));
    EXPECT_FALSE(q.contient(s("word/charts/chart1.xml")));
    EXPECT_FALSE(q.contient(s("word/embeddings/Microsoft_Excel_Worksheet.xlsx")));
}

TEST(ObjetsConserves, UnGraphiqueQuiNePeutEtreGardeLeDit)
{
    // Its part missing, of no content type, or naming the document's own parts: the chart is not
    // kept, and the remarks say so (an inline one was once dropped without a word).
    struct Cas {
        const char *nom;
        fixtures::Parties autres;
    };
    const QByteArray partieGraphique = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>";
    const Cas cas[] = {
        {"partie absente", {{s("[Content_Types].xml"), typesContenu({{s("/word/charts/chart1.xml"), s(TypeGraphique)}})}}},
        {"sans type de contenu",
         {{s("[Content_Types].xml"), typesContenu({})},
          {s("word/charts/chart1.xml"), partieGraphique},
          {s("word/charts/_rels/chart1.xml.rels"), rels({{"rId1", "package", s("../embeddings/donnees.bin")}})},
          {s("word/embeddings/donnees.bin"), QByteArray("données")}}},
        {"nommant les styles du document",
         {{s("[Content_Types].xml"), typesContenu({{s("/word/charts/chart1.xml"), s(TypeGraphique)}})},
          {s("word/charts/chart1.xml"), partieGraphique},
          {s("word/charts/_rels/chart1.xml.rels"), rels({{"rId1", "styles", s("../styles.xml")}})}}},
        {"qui se nomme lui-même",
         {{s("[Content_Types].xml"), typesContenu({{s("/word/charts/chart1.xml"), s(TypeGraphique)}})},
          {s("word/charts/chart1.xml"), partieGraphique},
          {s("word/charts/_rels/chart1.xml.rels"), rels({{"rId1", "chart", s("chart1.xml")}})}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        fixtures::Parties parties{
            {s("word/document.xml"), avecDessins(fixtures::document(para(texte(s("a")) + enLigne(graphique("rG"), 1))))},
            {s("word/_rels/document.xml.rels"), rels({{"rG", "chart", s("charts/chart1.xml")}})}};
        parties += c.autres;
        const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
        EXPECT_EQ(lu.corps.string(), s("a\n"));
        EXPECT_EQ(lu.remarques, QStringList{RemarqueNonRepris});
        Paquet p(lu);
        EXPECT_FALSE(un(p.xml(s("word/document.xml")), "//c:chart"));
    }
}

TEST(ObjetsConserves, EquationsGardeesEtMontreesParLeurTexte)
{
    // An equation in a sentence and one on its own line: shown by their text, written back as
    // the equations they were; one whose text the user changed is text.
    const QString m = s(R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")");
    const auto mr = [](const char *t) { return s("<m:r><m:t>%1</m:t></m:r>").arg(s(t)); };
    const QString formule = s("<m:oMath>") + mr("E=m") + s("<m:sSup><m:e>") + mr("c") + s("</m:e><m:sup>") + mr("2")
        + s("</m:sup></m:sSup></m:oMath>");
    const QString fraction = s("<m:oMathPara><m:oMath>") + mr("x=") + s("<m:f><m:num>") + mr("−b") + s("</m:num><m:den>")
        + mr("2a") + s("</m:den></m:f></m:oMath></m:oMathPara>");
    const DocumentTexte lu = fixtures::lire(para(texte(s("La formule ")) + formule + texte(s(" est connue."))) + para(fraction)
                                            + para(s("<m:oMath/>")));
    Q_UNUSED(m);
    EXPECT_EQ(lu.corps.string(), q(u"La formule E=mc2 est connue.\nx=−b2a\n\uFFFC\n"));
    EXPECT_EQ(lu.remarques, QStringList{RemarqueEquations});

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto maths = tous(d, "//m:oMath");
    ASSERT_EQ(maths.size(), 3u);
    EXPECT_EQ(xmlDe(maths[0]), "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><m:r><m:t>E=m</m:t></m:r><m:sSup><m:e><m:r><m:t>c</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath>");
    EXPECT_TRUE(un(d, "//m:oMathPara/m:oMath/m:f"));
    EXPECT_TRUE(p.texte(s("word/document.xml")).contains(m));
    // Their text is not written beside them.
    std::string mots;
    for (const auto &t : tous(d, "//w:t"))
        mots += t.text().get();
    EXPECT_EQ(mots, "La formule  est connue.");
    relectureStable(lu);

    // The user types inside the first equation: its characters are text now, the others stay.
    MutableAttributedString t(lu.corps);
    t.replaceCharacters(Range(12, 0), s("·"));
    DocumentTexte change = lu;
    change.corps = t.copy();
    Paquet r(change);
    const auto &e = r.xml(s("word/document.xml"));
    EXPECT_EQ(tous(e, "//m:oMath").size(), 2u);
    mots.clear();
    for (const auto &w : tous(e, "//w:t"))
        mots += w.text().get();
    EXPECT_EQ(QString::fromStdString(mots), q(u"La formule E·=mc2 est connue."));
}

TEST(ObjetsConserves, ZoneDeTexteDEnTeteAvecSonLogoEtSonFilet)
{
    // A letterhead: a text box holding the logo (a picture) and a name, and a rule below it,
    // both anchored in the header. Kept where they stand, the logo's bytes stored again.
    const QByteArray logo = fixtures::pngUni(6, 4, QColor(42, 96, 153));
    const QString boite = s(
        R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" )"
        R"(relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
        R"(<wp:positionH relativeFrom="margin"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV relativeFrom="page"><wp:posOffset>540000</wp:posOffset></wp:positionV>)"
        R"(<wp:extent cx="3240000" cy="720000"/><wp:wrapNone/><wp:docPr id="1" name="Zone"/><a:graphic>)"
        R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>)"
        R"(<wps:spPr><a:prstGeom prst="rect"/></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:drawing><wp:inline><wp:extent cx="900000" cy="562500"/>)"
        R"(<wp:docPr id="2" name="Logo"/>)")
        + photo("embed", "rLogo")
        + s(R"(</wp:inline></w:drawing></w:r><w:r><w:t> Cabinet Morel</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>)"
            R"(</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice></mc:AlternateContent></w:r>)");
    const QString filet = s(
        R"(<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="2" behindDoc="0" locked="0" layoutInCell="1" )"
        R"(allowOverlap="1"><wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
        R"(<wp:positionV relativeFrom="page"><wp:posOffset>1332000</wp:posOffset></wp:positionV><wp:extent cx="5486400" cy="0"/><wp:wrapNone/>)"
        R"(<wp:docPr id="3" name="Filet"/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
        R"(<wps:wsp><wps:cNvCnPr/><wps:spPr><a:prstGeom prst="line"/><a:ln w="19050"><a:solidFill><a:srgbClr val="2A6099"/></a:solidFill></a:ln>)"
        R"(</wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)");
    const fixtures::Parties parties{
        {s("word/document.xml"), fixtures::document(para(texte(s("Madame,")))
                                                    + s(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)"))},
        {s("word/_rels/document.xml.rels"), rels({{"rH", "header", s("header1.xml")}})},
        {s("word/header1.xml"), avecDessins(fixtures::partie("hdr", para(boite + filet)))},
        {s("word/_rels/header1.xml.rels"), rels({{"rLogo", "image", s("media/logo.png")}})},
        {s("word/media/logo.png"), logo}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    ASSERT_TRUE(lu.entete);
    EXPECT_EQ(lu.entete->string(), q(u"\uFFFC\uFFFC\n"));
    EXPECT_FALSE(lu.remarques.contains(s("zone de texte ou forme hors du corps du texte non reprise")));

    Paquet p(lu);
    const auto &h = p.xml(s("word/header1.xml"));
    const auto blip = un(h, "//wps:txbx//a:blip");
    ASSERT_TRUE(blip);
    EXPECT_EQ(p.brut(s("word/") + QString::fromStdString(cibleDe(p, s("word/_rels/header1.xml.rels"), attr(blip, "r:embed")))), logo);
    EXPECT_EQ(std::string(un(h, "//wps:txbx//w:t").text().get()), " Cabinet Morel");
    EXPECT_EQ(attr(un(h, "//a:prstGeom[@prst='line']/../a:ln"), "w"), "19050");
    EXPECT_EQ(tous(h, "//wp:anchor").size(), 2u);
    relectureStable(lu);
}

TEST(ObjetsConserves, UneImageUnePartie)
{
    // One picture shown three times in the text, once anchored and once in the header: stored
    // once; each part that shows it has one relationship to it.
    const QByteArray png = fixtures::pngUni(5, 5, Qt::darkGreen);
    const QByteArray autre = fixtures::pngUni(5, 5, Qt::darkRed);
    const QString ancrage = s(R"(<wp:positionH relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionH>)"
                              R"(<wp:positionV relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionV>)");
    const fixtures::Parties parties{
        {s("word/document.xml"),
         avecDessins(fixtures::document(para(enLigne(photo("embed", "r1"), 1) + texte(s(" et ")) + enLigne(photo("embed", "r2"), 2))
                                        + para(enLigne(photo("embed", "r3"), 3) + enLigne(photo("embed", "rAutre"), 4))
                                        + para(texte(s("ancré")) + ancre(ancrage, photo("embed", "r1"), 5))
                                        + s(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)")))},
        {s("word/_rels/document.xml.rels"),
         rels({{"r1", "image", s("media/image1.png")}, {"r2", "image", s("media/image1.png")}, {"r3", "image", s("media/copie.png")},
               {"rAutre", "image", s("media/autre.png")}, {"rH", "header", s("header1.xml")}})},
        {s("word/header1.xml"), avecDessins(fixtures::partie("hdr", para(enLigne(photo("embed", "rLogo"), 6))))},
        {s("word/_rels/header1.xml.rels"), rels({{"rLogo", "image", s("media/image1.png")}})},
        {s("word/media/image1.png"), png},
        {s("word/media/copie.png"), png},
        {s("word/media/autre.png"), autre}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    ASSERT_EQ(lu.objets.size(), 1);

    Paquet p(lu);
    QStringList medias;
    for (const QString &n : p.zip.noms())
        if (n.startsWith(u"word/media/"))
            medias << n;
    ASSERT_EQ(medias.size(), 2) << medias.join(u' ').toStdString();
    const auto blips = tous(p.xml(s("word/document.xml")), "//a:blip");
    ASSERT_EQ(blips.size(), 5u);
    std::set<std::string> ids;
    for (const auto &b : blips)
        ids.insert(attr(b, "r:embed"));
    EXPECT_EQ(ids.size(), 2u);
    for (const auto &b : blips) {
        const std::string cible = cibleDe(p, s("word/_rels/document.xml.rels"), attr(b, "r:embed"));
        EXPECT_EQ(p.brut(s("word/") + QString::fromStdString(cible)), &b == &blips[3] ? autre : png);
    }
    const auto blipEntete = un(p.xml(s("word/header1.xml")), "//a:blip");
    EXPECT_EQ(p.brut(s("word/") + QString::fromStdString(cibleDe(p, s("word/_rels/header1.xml.rels"), attr(blipEntete, "r:embed")))),
              png);
    EXPECT_EQ(p.texte(s("[Content_Types].xml")).count(s("Extension=\"png\"")), 1);
    relectureStable(lu);
}

TEST(ObjetsConserves, ObjetsAncresReecritsOuLeFichierLesPlacait)
{
    // A text box placed from the margin and below its paragraph, a frame aligned right in its
    // column and at the bottom of its paragraph, a picture placed from the page: each axis is
    // written back as the file gave it. Moved, an object is written where it now stands.
    const QString boite = s(
        R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>)"
        R"(<wps:spPr><a:prstGeom prst="rect"/></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t>Encadré</w:t></w:r></w:p></w:txbxContent></wps:txbx>)"
        R"(<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>)");
    const QString h1 = s(R"(<wp:positionH relativeFrom="margin"><wp:posOffset>3060000</wp:posOffset></wp:positionH>)");
    const QString v1 = s(R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>540000</wp:posOffset></wp:positionV>)");
    const QString h2 = s(R"(<wp:positionH relativeFrom="column"><wp:align>right</wp:align></wp:positionH>)");
    const QString v2 = s(R"(<wp:positionV relativeFrom="paragraph"><wp:align>bottom</wp:align></wp:positionV>)");
    const QString h3 = s(R"(<wp:positionH relativeFrom="rightMargin"><wp:posOffset>12700</wp:posOffset></wp:positionH>)");
    const QString v3 = s(R"(<wp:positionV relativeFrom="topMargin"><wp:align>center</wp:align></wp:positionV>)");
    const fixtures::Parties parties{
        {s("word/document.xml"),
         avecDessins(fixtures::document(para(texte(s("Premier")) + ancre(h1 + v1, boite, 1)) + para(texte(s("Deuxième")) + ancre(h2 + v2, boite, 2))
                                        + para(texte(s("Troisième")) + ancre(h3 + v3, photo("embed", "rP"), 3))))},
        {s("word/_rels/document.xml.rels"), rels({{"rP", "image", s("media/p.png")}})},
        {s("word/media/p.png"), fixtures::pngUni(4, 4, Qt::blue)}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    ASSERT_EQ(lu.objets.size(), 3);
    // Aligned at the bottom of its paragraph: placed from it by the pages, not at the page's top.
    EXPECT_EQ(lu.objets[1].depuisParagraphe, std::optional<double>(0));
    EXPECT_EQ(lu.objets[1].alignementParagraphe, 1.0);
    EXPECT_FALSE(lu.remarques.contains(s("objet placé par rapport à un paragraphe : position verticale approchée")));

    const auto positions = [](Paquet &p) {
        std::vector<std::string> r;
        for (const auto &a : tous(p.xml(s("word/document.xml")), "//wp:anchor"))
            r.push_back(xmlDe(a.child("wp:positionH")) + xmlDe(a.child("wp:positionV")));
        return r;
    };
    Paquet p(lu);
    const std::vector<std::string> attendues{(h1 + v1).toStdString(), (h2 + v2).toStdString(), (h3 + v3).toStdString()};
    EXPECT_EQ(positions(p), attendues);
    relectureStable(lu);

    // The pages placed them (paragraph-relative frames move with their paragraph): still as read.
    DocumentTexte place = lu;
    place.objets[0].cadre.moveTop(400);
    place.objets[1].cadre.moveTop(500);
    Paquet q(place);
    EXPECT_EQ(positions(q), attendues);

    // The user moved the first one (its offsets cleared) and nudged the third: written where
    // they stand, from the page; the second is as read.
    DocumentTexte deplace = lu;
    deplace.objets[0].cadre.moveTo(100, 200);
    deplace.objets[0].depuisParagraphe.reset();
    deplace.objets[0].depuisColonne.reset();
    deplace.objets[2].cadre.translate(0, 10);
    Paquet r(deplace);
    const std::vector<std::string> ecrites = positions(r);
    ASSERT_EQ(ecrites.size(), 3u);
    EXPECT_EQ(ecrites[0], "<wp:positionH relativeFrom=\"page\"><wp:posOffset>1270000</wp:posOffset></wp:positionH>"
                          "<wp:positionV relativeFrom=\"page\"><wp:posOffset>2540000</wp:posOffset></wp:positionV>");
    EXPECT_EQ(ecrites[1], attendues[1]);
    // The frame aligned in its paragraph given another offset (a crop shifts it): written where
    // the pages placed it, from the page, not from the paragraph's top.
    DocumentTexte rogne = lu;
    rogne.objets[1].depuisParagraphe = 4.0;
    rogne.objets[1].cadre.moveTop(300);
    Paquet t(rogne);
    EXPECT_EQ(positions(t)[1], h2.toStdString() + "<wp:positionV relativeFrom=\"page\"><wp:posOffset>3810000</wp:posOffset></wp:positionV>");
    EXPECT_EQ(ecrites[2].substr(0, h3.size()), h3.toStdString());
    EXPECT_NE(ecrites[2], attendues[2]);
    EXPECT_NE(ecrites[2].find("<wp:positionV relativeFrom=\"page\">"), std::string::npos);
}

TEST(ObjetsConserves, ObjetsAncresReecritsTelsQuIlsSontVenus)
{
    // What the model does not say of an anchored object is written back as it came while the
    // object stays as read: a text box's insets and its growing to fit its text, with the VML
    // form of the markup-compatibility block, a shape of a geometry of its own with its arrow
    // and its z-order, a picture's border. The box's text is the model's, in both its forms.
    const QString vml = s(R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )");
    const QString positions = s(R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
                                R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>114300</wp:posOffset></wp:positionV>)");
    const auto choix = [&](const QString &dessin, const QString &repli) {
        return s(R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps">)") + dessin.mid(5, dessin.size() - 11)
            + s("</mc:Choice><mc:Fallback>") + repli + s("</mc:Fallback></mc:AlternateContent></w:r>");
    };
    const QString boite = choix(
        ancre(positions,
              s(R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>)"
                R"(<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1270000" cy="635000"/></a:xfrm><a:prstGeom prst="rect"/><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>)"
                R"(<wps:txbx><w:txbxContent><w:p><w:r><w:t>Monsieur Paul Girard</w:t></w:r></w:p></w:txbxContent></wps:txbx>)"
                R"(<wps:bodyPr lIns="0" tIns="0" rIns="0" bIns="0"><a:spAutoFit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic>)"),
              1),
        s(R"(<w:pict><v:shape id="Adresse" o:spid="_x0000_s1025" style="position:absolute;width:100pt;height:50pt" stroked="f">)"
          R"(<v:textbox inset="0,0,0,0" style="mso-fit-shape-to-text:t"><w:txbxContent><w:p><w:r><w:t>Monsieur Paul Girard</w:t></w:r></w:p>)"
          R"(</w:txbxContent></v:textbox></v:shape></w:pict>)"));
    const QString fleche = choix(
        ancre(positions,
              s(R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr/>)"
                R"(<wps:spPr><a:xfrm flipV="1"><a:off x="0" y="0"/><a:ext cx="1270000" cy="635000"/></a:xfrm><a:custGeom><a:pathLst>)"
                R"(<a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="10" y="10"/></a:lnTo></a:path></a:pathLst></a:custGeom>)"
                R"(<a:ln w="19050"><a:solidFill><a:srgbClr val="1F3864"/></a:solidFill><a:tailEnd type="triangle"/></a:ln></wps:spPr>)"
                R"(<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>)"),
              2, s("<wp:wrapNone/>"))
            .replace(s(R"(relativeHeight="2")"), s(R"(relativeHeight="251661312")")),
        s(R"(<w:pict><v:line id="Trait" o:spid="_x0000_s1026" from="0,0" to="100pt,50pt" strokecolor="#1f3864" strokeweight="1.5pt"/></w:pict>)"));
    QString image = ancre(positions, photo("embed", "rP"), 3);
    image.replace(s(R"(<a:prstGeom prst="rect"/></pic:spPr>)"),
                  s(R"(<a:prstGeom prst="rect"/><a:ln w="12700"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:ln></pic:spPr>)"));
    QByteArray document = avecDessins(fixtures::document(para(boite + texte(s("Un"))) + para(fleche + texte(s("Deux")))
                                                         + para(image + texte(s("Trois")))));
    document.insert(document.indexOf("xmlns:w="), vml.toUtf8());
    const fixtures::Parties parties{{s("word/document.xml"), document},
                                    {s("word/_rels/document.xml.rels"), rels({{"rP", "image", s("media/p.png")}})},
                                    {s("word/media/p.png"), fixtures::pngUni(4, 4, Qt::blue)}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    ASSERT_EQ(lu.objets.size(), 3);
    ASSERT_TRUE(std::holds_alternative<ObjetFlottant::ContenuTexte>(lu.objets[0].contenu));

    const std::vector<const char *> commeVenus{"<a:spAutoFit/>", R"(lIns="0")", "<mc:Fallback><w:pict><v:shape",
                                               R"(<v:textbox inset="0,0,0,0")", "<a:custGeom>", R"(<a:xfrm flipV="1">)",
                                               R"(<a:tailEnd type="triangle"/>)", R"(relativeHeight="251661312")", "<v:line",
                                               R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="C00000"/>)"};
    const auto corps = [](const DocumentTexte &d) { return Paquet(d).texte(s("word/document.xml")); };
    const QString ecrit = corps(lu);
    for (const char *x : commeVenus)
        EXPECT_TRUE(ecrit.contains(s(x))) << x;
    // The box's text, in its drawing and its VML form, once each.
    EXPECT_EQ(ecrit.count(s("Monsieur Paul Girard")), 2);
    const DocumentTexte relu = relectureStable(lu);
    ASSERT_EQ(relu.objets.size(), 3);
    EXPECT_EQ(relu.objets[0].cadre, lu.objets[0].cadre);

    // Its text changed, the box is still the one that came, with the new text in both forms.
    DocumentTexte tape = lu;
    auto &contenu = std::get<ObjetFlottant::ContenuTexte>(tape.objets[0].contenu);
    MutableAttributedString t(contenu.texte);
    t.replaceCharacters(Range(0, 8), s("Madame"));
    contenu.texte = t.copy();
    const QString apres = corps(tape);
    EXPECT_TRUE(apres.contains(s("<a:spAutoFit/>")));
    EXPECT_EQ(apres.count(s("Madame Paul Girard")), 2);
    EXPECT_FALSE(apres.contains(s("Monsieur")));

    // Moved, resized, wrapped otherwise or drawn otherwise, an object is written as the model
    // now says (the others as they came).
    const std::vector<std::pair<const char *, std::function<void(ObjetFlottant &)>>> changements{
        {"moved", [](ObjetFlottant &o) { o.depuisColonne = 20.0; }},
        {"resized", [](ObjetFlottant &o) { o.cadre.setWidth(o.cadre.width() + 10); }},
        {"rewrapped", [](ObjetFlottant &o) { o.habillage = ObjetFlottant::Habillage::derriere; }},
        {"recoloured", [](ObjetFlottant &o) {
             if (auto *f = std::get_if<ObjetFlottant::ContenuForme>(&o.contenu))
                 f->trait = QColor(Qt::red);
         }},
    };
    for (const auto &[nom, changer] : changements) {
        SCOPED_TRACE(nom);
        DocumentTexte change = lu;
        changer(change.objets[1]);
        const QString x = corps(change);
        EXPECT_FALSE(x.contains(s("<a:custGeom>")));
        EXPECT_FALSE(x.contains(s("<v:line")));
        EXPECT_TRUE(x.contains(s("<a:spAutoFit/>")));
        EXPECT_TRUE(x.contains(s(R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="C00000"/>)")));
    }
}

TEST(ObjetsConserves, ImagesEnLigneReecritesTellesQuEllesSontVenues)
{
    // A picture in the line as pandoc writes it (no distances from the text, an unfilled line
    // around it, its description) and one with a border: written back as they came while the
    // text shows the pictures read; resized, a picture is written as the model now says.
    const QString sansDistances = s(
        R"(<w:r><w:drawing><wp:inline><wp:extent cx="1270000" cy="635000"/><wp:effectExtent b="0" l="0" r="0" t="0"/>)"
        R"(<wp:docPr descr="Le schéma" id="21" name="Picture"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:pic><pic:nvPicPr><pic:cNvPr descr="image.png" id="22" name="Picture"/><pic:cNvPicPr><a:picLocks noChangeArrowheads="1" noChangeAspect="1"/></pic:cNvPicPr></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="rP"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode="auto"><a:xfrm><a:off x="0" y="0"/>)"
        R"(<a:ext cx="1270000" cy="635000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln w="9525"><a:noFill/><a:headEnd/><a:tailEnd/></a:ln>)"
        R"(</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)");
    QString bordee = enLigne(photo("embed", "rP"), 5);
    bordee.replace(s(R"(<wp:effectExtent l="0" t="0" r="0" b="0"/>)"), s(R"(<wp:effectExtent l="19050" t="19050" r="19050" b="19050"/>)"));
    bordee.replace(s(R"(<a:prstGeom prst="rect"/></pic:spPr>)"),
                   s(R"(<a:prstGeom prst="rect"/><a:ln w="38100"><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></a:ln></pic:spPr>)"));
    const fixtures::Parties parties{
        {s("word/document.xml"), avecDessins(fixtures::document(para(texte(s("Voici ")) + sansDistances + texte(s(" et ")) + bordee)))},
        {s("word/_rels/document.xml.rels"), rels({{"rP", "image", s("media/p.png")}})},
        {s("word/media/p.png"), fixtures::pngUni(4, 4, Qt::blue)}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    const auto corps = [](const DocumentTexte &d) { return Paquet(d).texte(s("word/document.xml")); };
    const QString ecrit = corps(lu);
    for (const char *x : {"<wp:inline><wp:extent", R"(descr="Le schéma")", R"(<a:ln w="9525"><a:noFill/>)",
                          R"(<wp:effectExtent l="19050" t="19050" r="19050" b="19050"/>)", R"(<a:ln w="38100">)"})
        EXPECT_TRUE(ecrit.contains(s(x))) << x;
    relectureStable(lu);

    // The second picture made bigger.
    const DocumentTexte agrandi = agrandie(lu, int(lu.corps.string().lastIndexOf(QChar(AttachmentCharacter))));
    const QString x = corps(agrandi);
    EXPECT_TRUE(x.contains(s(R"(descr="Le schéma")")));
    EXPECT_FALSE(x.contains(s(R"(<a:ln w="38100">)")));
    EXPECT_TRUE(x.contains(s(R"(<wp:extent cx="2540000" cy="1270000"/>)")));
}

TEST(ObjetsConserves, ImagesAvecSaFormeVectorielleEtGifGardentLeursParties)
{
    // A picture given both as PNG and as SVG (the SVG in the blip's extension list, with its own
    // part), in the line of the body, anchored in the body and in the line of a header: shown
    // from its PNG without a remark, and saved with its SVG part and the extension as they came.
    // A GIF keeps its bytes, also once the user has resized it.
    const QString svgBlip = s(R"(<a:extLst><a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}">)"
                              R"(<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="rS"/>)"
                              R"(</a:ext></a:extLst></a:blip>)");
    QString vectorielle = photo("embed", "rP");
    vectorielle.replace(s(R"(<a:blip r:embed="rP"/>)"), s(R"(<a:blip r:embed="rP">)") + svgBlip);
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" fill=\"red\"/></svg>");
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    const fixtures::Parties parties{
        {s("word/document.xml"),
         avecDessins(fixtures::document(para(texte(s("Voici ")) + enLigne(vectorielle, 1) + texte(s(" et ")) + enLigne(photo("embed", "rG"), 2))
                                        + para(ancre(s(R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
                                                       R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"),
                                                     vectorielle, 3)
                                               + texte(s("ancrée")))
                                        + s(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)")))},
        {s("word/_rels/document.xml.rels"),
         rels({{"rP", "image", s("media/p.png")}, {"rS", "image", s("media/p.svg")}, {"rG", "image", s("media/g.gif")}, {"rH", "header", s("header1.xml")}})},
        {s("word/header1.xml"), avecDessins(fixtures::partie("hdr", para(texte(s("En-tête ")) + enLigne(vectorielle, 4))))},
        {s("word/_rels/header1.xml.rels"), rels({{"rP", "image", s("media/p.png")}, {"rS", "image", s("media/p.svg")}})},
        {s("word/media/p.png"), fixtures::pngUni(4, 2, Qt::red)},
        {s("word/media/p.svg"), svg},
        {s("word/media/g.gif"), gif}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    EXPECT_TRUE(lu.remarques.isEmpty()) << lu.remarques.join(s("; ")).toStdString();
    ASSERT_EQ(lu.objets.size(), 1);
    ASSERT_TRUE(lu.entete);

    Paquet p(lu);
    EXPECT_TRUE(p.texte(s("[Content_Types].xml")).contains(s(R"(<Default Extension="gif" ContentType="image/gif"/>)")));
    // Under the PNG it came with.
    blipsSvg(p, svg, fixtures::pngUni(4, 2, Qt::red));
    relectureStable(lu);

    // The GIF made bigger: written from the model, with its own bytes.
    const int i = int(lu.corps.string().indexOf(QChar(AttachmentCharacter), lu.corps.string().indexOf(s(" et "))));
    ASSERT_EQ(lu.corps.attribute(Attr::Attachment, i).attachment()->contents, gif);
    Paquet q(agrandie(lu, i));
    const auto embeds = tous(q.xml(s("word/document.xml")), "//wp:inline[wp:extent/@cx='2540000']//a:blip");
    ASSERT_EQ(embeds.size(), 1u);
    const std::string cible = cibleDe(q, s("word/_rels/document.xml.rels"), attr(embeds[0], "r:embed"));
    EXPECT_EQ(q.brut(s("word/") + s(cible.c_str())), gif) << cible;
}

TEST(ObjetsConserves, ImageDonneeSeulementEnSvgMontreeEtGardee)
{
    // A picture given only as SVG (no r:embed of its own, its SVG in the blip's extension list,
    // as pandoc writes a vector picture with no bitmap copy), in the line of the body, anchored
    // in the body and in the line of a header: shown, no remark, and saved with its SVG part and
    // its drawing as they came (no bitmap copy added). Resized, it is written with a PNG copy and
    // its SVG in the extension; one that names a file outside the package is kept, not shown.
    const auto seulementSvg = [](const char *rel) {
        QString p = photo("embed", rel);
        p.replace(s(R"(<a:blip r:embed="%1"/>)").arg(s(rel)),
                  s(R"(<a:blip><a:extLst><a:ext uri="{28A0092B-C50C-407E-A947-70E740481C1C}">)"
                    R"(<a14:useLocalDpi xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main" val="0"/></a:ext>)"
                    R"(<a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}">)"
                    R"(<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="%1"/>)"
                    R"(</a:ext></a:extLst></a:blip>)")
                      .arg(s(rel)));
        return p;
    };
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" fill=\"red\"/></svg>");
    const QByteArray hostile("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"20\">"
                             "<image width=\"40\" height=\"20\" xlink:href=\"/etc/velmora/secret.png\"/></svg>");
    const auto paquet = [&](const QByteArray &image) {
        return fixtures::Parties{
            {s("word/document.xml"),
             avecDessins(fixtures::document(para(texte(s("Voici ")) + enLigne(seulementSvg("rS"), 1) + texte(s(" fin")))
                                            + para(ancre(s(R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
                                                           R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"),
                                                         seulementSvg("rS"), 2)
                                                   + texte(s("ancrée")))
                                            + s(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)")))},
            {s("word/_rels/document.xml.rels"), rels({{"rS", "image", s("media/rId20.svg")}, {"rH", "header", s("header1.xml")}})},
            {s("word/header1.xml"), avecDessins(fixtures::partie("hdr", para(texte(s("En-tête ")) + enLigne(seulementSvg("rT"), 3))))},
            {s("word/_rels/header1.xml.rels"), rels({{"rT", "image", s("media/rId20.svg")}})},
            {s("word/media/rId20.svg"), image}};
    };
    // The SVG with no picture of its own, and no other picture stored.
    const auto svgGarde = [](Paquet &p, const QByteArray &octets) {
        blipsSvg(p, octets, std::nullopt);
        for (const QString &n : Zip::depuisOctets(p.octets).noms())
            EXPECT_FALSE(n.startsWith(u"word/media/") && !n.endsWith(u".svg")) << n.toStdString();
    };

    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(paquet(svg)));
    EXPECT_TRUE(lu.remarques.isEmpty()) << lu.remarques.join(s("; ")).toStdString();
    const int i = int(lu.corps.string().indexOf(QChar(AttachmentCharacter)));
    ASSERT_GE(i, 0);
    const TextAttachmentPtr piece = lu.corps.attribute(Attr::Attachment, i).attachment();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->contents, svg);
    EXPECT_EQ(piece->displaySize(), QSizeF(100, 50));
    EXPECT_EQ(QColor(piece->image().pixel(20, 10)), QColor(Qt::red)) << "drawn";
    ASSERT_EQ(lu.objets.size(), 1);
    const auto *flottante = std::get_if<ObjetFlottant::ContenuImage>(&lu.objets[0].contenu);
    ASSERT_TRUE(flottante);
    EXPECT_EQ(flottante->donnees, svg);
    ASSERT_TRUE(lu.entete);
    EXPECT_TRUE(lu.entete->attribute(Attr::Attachment, int(lu.entete->string().indexOf(QChar(AttachmentCharacter)))).attachment());
    {
        Paquet p(lu);
        svgGarde(p, svg);
    }
    relectureStable(lu);

    // Made bigger: a PNG copy of it, and the SVG itself in the blip's extension.
    const DocumentTexte agrandi = agrandie(lu, i);
    Paquet q(agrandi);
    const auto blips = tous(q.xml(s("word/document.xml")), "//wp:inline[wp:extent/@cx='2540000']//a:blip");
    ASSERT_EQ(blips.size(), 1u);
    const QString rels = s("word/_rels/document.xml.rels");
    const std::string png = cibleDe(q, rels, attr(blips[0], "r:embed"));
    EXPECT_EQ(QImage::fromData(q.brut(s("word/") + s(png.c_str())), "PNG").size(), QSize(40, 20)) << png;
    const auto vecteur = tous(blips[0], ".//*[local-name()='svgBlip']");
    ASSERT_EQ(vecteur.size(), 1u);
    EXPECT_EQ(q.brut(s("word/") + s(cibleDe(q, rels, attr(vecteur[0], "r:embed")).c_str())), svg);
    relectureStable(agrandi);

    // One that cannot be drawn safely: kept where it stood (the anchored one too), not shown, and
    // said so once; saved as it came.
    const DocumentTexte refuse = LecteurDocx::lireOctets(fixtures::paquet(paquet(hostile)));
    EXPECT_EQ(refuse.remarques, QStringList{s("images vectorielles (SVG) gardées mais non montrées")});
    EXPECT_TRUE(refuse.objets.isEmpty());
    const QString corps = refuse.corps.string();
    EXPECT_EQ(corps.count(QChar(AttachmentCharacter)), 2);
    for (int k = 0; k < corps.size(); ++k) {
        if (corps[k] != QChar(AttachmentCharacter))
            continue;
        EXPECT_FALSE(refuse.corps.attribute(Attr::Attachment, k).isValid());
        EXPECT_TRUE(refuse.corps.attribute(AttributsVL::objetConserve(), k).isValid());
    }
    ASSERT_TRUE(refuse.entete);
    EXPECT_TRUE(refuse.entete->attribute(AttributsVL::objetConserve(), int(refuse.entete->string().indexOf(QChar(AttachmentCharacter)))).isValid());
    {
        Paquet p(refuse);
        svgGarde(p, hostile);
        EXPECT_EQ(tous(p.xml(s("word/document.xml")), "//wp:anchor").size(), 1u);
    }
    relectureStable(refuse);
}
