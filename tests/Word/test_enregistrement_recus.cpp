// A document received from another program and saved without an edit changes nothing its
// author made: its document defaults (an empty one stays empty), its styles as they came (what
// the model does not hold of them included: theme fonts, capitals, "keep with next"), the parts
// Velmora neither reads nor makes (theme, web settings, custom XML data, the thumbnail…) with
// their relationships and content types; while a style the user changed is written from its new
// values, and a document Velmora made keeps Velmora's own defaults. Saved twice, the same bytes.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ecrivaintest;
using fixtures::partie;

namespace {

const QString Theme = QStringLiteral(
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Bureau">)"
    R"(<a:themeElements><a:clrScheme name="B"><a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>)"
    R"(<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="C0504D"/></a:accent1>)"
    R"(<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>)"
    R"(<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>)"
    R"(<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme><a:fontScheme name="B"><a:majorFont><a:latin typeface="Cambria"/>)"
    R"(<a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Georgia"/><a:ea typeface=""/><a:cs typeface=""/>)"
    R"(</a:minorFont></a:fontScheme><a:fmtScheme name="B"/></a:themeElements></a:theme>)");

const char *const TypeRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A package as another program writes it: the parts given, its document relationships and its
// package relationships, and the content types of each part.
QByteArray paquetRecu(const QString &corps, const QString &styles, const fixtures::Parties &autres,
                      const QList<std::pair<QString, QString>> &relationsDocument,
                      const QList<std::pair<QString, QString>> &relationsPaquet,
                      const QList<std::pair<QString, QString>> &types)
{
    QString ct = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="jpeg" ContentType="image/jpeg"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)");
    for (const auto &[nom, type] : types)
        ct += QStringLiteral(R"(<Override PartName="/%1" ContentType="%2"/>)").arg(nom, type);
    ct += QStringLiteral("</Types>");
    const auto rels = [](const QList<std::pair<QString, QString>> &r) {
        QString x = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                   R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
        int n = 0;
        for (const auto &[type, cible] : r)
            x += QStringLiteral(R"(<Relationship Id="rId%1" Type="%2" Target="%3"/>)").arg(++n).arg(type, cible);
        return (x + QStringLiteral("</Relationships>")).toUtf8();
    };
    QList<std::pair<QString, QString>> paquet{{QString::fromLatin1(TypeRelations) + QStringLiteral("officeDocument"),
                                               QStringLiteral("word/document.xml")}};
    paquet += relationsPaquet;
    QList<std::pair<QString, QString>> document{{QString::fromLatin1(TypeRelations) + QStringLiteral("styles"), QStringLiteral("styles.xml")}};
    document += relationsDocument;
    fixtures::Parties p{{QStringLiteral("[Content_Types].xml"), ct.toUtf8()},
                        {QStringLiteral("_rels/.rels"), rels(paquet)},
                        {QStringLiteral("word/document.xml"), fixtures::document(corps)},
                        {QStringLiteral("word/_rels/document.xml.rels"), rels(document)},
                        {QStringLiteral("word/styles.xml"), partie("styles", styles)}};
    p += autres;
    return fixtures::paquet(p);
}

const QString Corps = QStringLiteral(
    R"(<w:p><w:pPr><w:pStyle w:val="Titre"/></w:pPr><w:r><w:t>Un titre</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>Le texte, dans la police du thème.</w:t></w:r></w:p>)");

// Defaults that declare nothing, a body style in the theme's font and a heading style with
// what the model does not hold (capitals, keep with next, a theme colour).
const QString Styles = QStringLiteral(
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault/></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Titre"><w:name w:val="Titre"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>)"
    R"(<w:pPr><w:keepNext/><w:spacing w:before="240"/></w:pPr><w:rPr><w:caps/><w:color w:val="C0504D" w:themeColor="accent1"/>)"
    R"(<w:sz w:val="32"/></w:rPr></w:style>)");

} // namespace

TEST(EnregistrementRecus, LesDefautsEtLesStylesDuFichierSontRecritsCommeIlsSontVenus)
{
    const QByteArray recu = paquetRecu(Corps, Styles, {{QStringLiteral("word/theme/theme1.xml"), Theme.toUtf8()}},
                                       {{QString::fromLatin1(TypeRelations) + QStringLiteral("theme"), QStringLiteral("theme/theme1.xml")}},
                                       {},
                                       {{QStringLiteral("word/theme/theme1.xml"),
                                         QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml")}});
    const DocumentTexte lu = LecteurDocx::lireOctets(recu);
    // The text in the theme's font, the heading in capitals, as typed.
    EXPECT_EQ(lu.corps.attribute(Attr::Font, int(lu.corps.string().indexOf(QStringLiteral("Le texte")))).font().family,
              QStringLiteral("Georgia"));
    EXPECT_TRUE(lu.corps.attribute(Attr::AllCaps, 0).toBool());
    EXPECT_TRUE(lu.corps.string().startsWith(QStringLiteral("Un titre")));

    Paquet p(lu);
    const pugi::xml_document &styles = p.xml(QStringLiteral("word/styles.xml"));
    EXPECT_EQ(xmlDe(un(styles, "//w:docDefaults")),
              R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"/></w:rPr></w:rPrDefault>)"
              R"(<w:pPrDefault/></w:docDefaults>)");
    EXPECT_EQ(xmlDe(un(styles, "//w:style[@w:styleId='Titre']")),
              R"(<w:style w:type="paragraph" w:styleId="Titre"><w:name w:val="Titre"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>)"
              R"(<w:pPr><w:keepNext/><w:spacing w:before="240"/></w:pPr><w:rPr><w:caps/><w:color w:val="C0504D" w:themeColor="accent1"/>)"
              R"(<w:sz w:val="32"/></w:rPr></w:style>)");
    // The runs and paragraphs say nothing their styles say.
    const pugi::xml_document &document = p.xml(QStringLiteral("word/document.xml"));
    EXPECT_FALSE(un(document, "//w:r/w:rPr"));
    EXPECT_FALSE(un(document, "//w:pPr/w:rPr"));
    EXPECT_FALSE(un(document, "//w:pPr/w:spacing"));
    // The theme the styles name is there, named by the main document.
    EXPECT_EQ(p.brut(QStringLiteral("word/theme/theme1.xml")), Theme.toUtf8());
    EXPECT_TRUE(un(p.xml(QStringLiteral("word/_rels/document.xml.rels")),
                   "//*[@Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme' and @Target='theme/theme1.xml']"));
    EXPECT_TRUE(p.texte(QStringLiteral("[Content_Types].xml"))
                    .contains(QStringLiteral(R"(<Override PartName="/word/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>)")));

    // Read again: the same; saved again: the same bytes.
    const DocumentTexte relu = relectureStable(lu);
    EXPECT_EQ(relu.corps.attribute(Attr::Font, int(relu.corps.string().indexOf(QStringLiteral("Le texte")))).font().family,
              QStringLiteral("Georgia"));
    EXPECT_EQ(relu.corps.attributes(0).without(AttributsVL::styleParagraphe()), lu.corps.attributes(0).without(AttributsVL::styleParagraphe()));
}

TEST(EnregistrementRecus, UnStyleChangeEstEcritDeSesValeursEtUnDocumentDeVelmoraGardeSesDefauts)
{
    DocumentTexte lu = LecteurDocx::lireOctets(paquetRecu(Corps, Styles, {}, {}, {}, {}));
    // The heading style given another size: written from its values (it no longer says
    // capitals; its paragraphs' runs do).
    for (StyleDocument &s : lu.styles)
        if (s.id == u"Titre")
            s.taille = 20;
    Paquet p(lu);
    const pugi::xml_document &styles = p.xml(QStringLiteral("word/styles.xml"));
    EXPECT_EQ(attr(un(styles, "//w:style[@w:styleId='Titre']/w:rPr/w:sz"), "w:val"), "40");
    EXPECT_FALSE(un(styles, "//w:style[@w:styleId='Titre']/w:rPr/w:caps"));
    EXPECT_TRUE(un(p.xml(QStringLiteral("word/document.xml")), "//w:p[1]/w:r/w:rPr/w:caps"));
    EXPECT_TRUE(LecteurDocx::lireOctets(p.octets).corps.attribute(Attr::AllCaps, 0).toBool());
    // The defaults stay the file's.
    EXPECT_EQ(xmlDe(un(styles, "//w:docDefaults/w:rPrDefault")),
              R"(<w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"/></w:rPr></w:rPrDefault>)");

    // A document Velmora made: its own defaults.
    DocumentTexte neuf;
    neuf.corps = AttributedString(QStringLiteral("Bonjour\n"));
    Paquet n(neuf);
    EXPECT_EQ(attr(un(n.xml(QStringLiteral("word/styles.xml")), "//w:docDefaults/w:rPrDefault/w:rPr/w:rFonts"), "w:ascii"), "Calibri");
}

TEST(EnregistrementRecus, LesPartiesQueVelmoraNeFaitPasSontGardeesAvecLeursRelations)
{
    const QString web = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                       R"(<w:webSettings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:optimizeForBrowser/></w:webSettings>)");
    const QString item = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><donnees><client>Dupont</client></donnees>)");
    const QString proprietes = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?><ds:datastoreItem ds:itemID="{6C7A3A2B-1B2C-4D5E-8F90-123456789ABC}" )"
        R"(xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"/>)");
    const QString relsItem = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps" Target="itemProps1.xml"/></Relationships>)");
    const QByteArray vignette("\xFF\xD8\xFF\xE0 une petite image", 20);
    const QByteArray recu = paquetRecu(
        Corps, Styles,
        {{QStringLiteral("word/theme/theme1.xml"), Theme.toUtf8()},
         {QStringLiteral("word/webSettings.xml"), web.toUtf8()},
         {QStringLiteral("customXml/item1.xml"), item.toUtf8()},
         {QStringLiteral("customXml/itemProps1.xml"), proprietes.toUtf8()},
         {QStringLiteral("customXml/_rels/item1.xml.rels"), relsItem.toUtf8()},
         {QStringLiteral("docProps/thumbnail.jpeg"), vignette}},
        {{QString::fromLatin1(TypeRelations) + QStringLiteral("theme"), QStringLiteral("theme/theme1.xml")},
         {QString::fromLatin1(TypeRelations) + QStringLiteral("webSettings"), QStringLiteral("webSettings.xml")},
         {QString::fromLatin1(TypeRelations) + QStringLiteral("customXml"), QStringLiteral("../customXml/item1.xml")}},
        {{QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"),
          QStringLiteral("docProps/thumbnail.jpeg")}},
        {{QStringLiteral("word/theme/theme1.xml"), QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml")},
         {QStringLiteral("word/webSettings.xml"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml")},
         {QStringLiteral("customXml/itemProps1.xml"), QStringLiteral("application/vnd.openxmlformats-officedocument.customXmlProperties+xml")}});
    const DocumentTexte lu = LecteurDocx::lireOctets(recu);
    Paquet p(lu);
    // Each part's bytes, found through the relationships of the part that named it, with its
    // content type.
    const auto cible = [&](const QString &rels, const QString &dossier, const QString &type) -> QString {
        const pugi::xml_node r = un(p.xml(rels), ("//*[@Type='" + type.toStdString() + "']").c_str());
        if (!r)
            return QString();
        return QDir::cleanPath(dossier + QString::fromUtf8(r.attribute("Target").value()));
    };
    const QString types = p.texte(QStringLiteral("[Content_Types].xml"));
    struct Cas {
        QString rels, dossier, type;
        QByteArray octets;
        QString typeContenu;
    };
    const Cas cas[] = {
        {QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/"), QString::fromLatin1(TypeRelations) + QStringLiteral("theme"),
         Theme.toUtf8(), QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml")},
        {QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/"), QString::fromLatin1(TypeRelations) + QStringLiteral("webSettings"),
         web.toUtf8(), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml")},
        {QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/"), QString::fromLatin1(TypeRelations) + QStringLiteral("customXml"),
         item.toUtf8(), QString()},
        {QStringLiteral("_rels/.rels"), QString(), QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"),
         vignette, QString()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.type.toStdString());
        const QString chemin = cible(c.rels, c.dossier, c.type);
        ASSERT_FALSE(chemin.isEmpty());
        EXPECT_EQ(p.brut(chemin), c.octets) << chemin.toStdString();
        if (!c.typeContenu.isEmpty())
            EXPECT_TRUE(types.contains(QStringLiteral(R"(PartName="/%1" ContentType="%2")").arg(chemin, c.typeContenu))) << chemin.toStdString();
    }
    // The custom XML data keeps its properties part, named by its own relationships.
    const QString donnees = cible(QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/"),
                                  QString::fromLatin1(TypeRelations) + QStringLiteral("customXml"));
    const qsizetype barre = donnees.lastIndexOf(QLatin1Char('/'));
    const QString relsDonnees = donnees.left(barre + 1) + QStringLiteral("_rels/") + donnees.mid(barre + 1) + QStringLiteral(".rels");
    const QString props = cible(relsDonnees, donnees.left(barre + 1),
                                QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps"));
    EXPECT_EQ(p.brut(props), proprietes.toUtf8());
    EXPECT_TRUE(types.contains(QStringLiteral(R"(PartName="/%1" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml")").arg(props)));

    relectureStable(lu);
}

namespace {

const QString Bords = QStringLiteral(
    R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
    R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/>)");
const QString SansBord = QStringLiteral(
    R"(<w:tcBorders><w:top w:val="nil"/><w:left w:val="nil"/><w:bottom w:val="nil"/><w:right w:val="nil"/></w:tcBorders>)");

QString caseDe(const QString &texte, const QString &proprietes = QString())
{
    return QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/>%1</w:tcPr><w:p><w:r><w:t>%2</w:t></w:r></w:p></w:tc>)")
        .arg(proprietes, texte);
}

// The cell block of the paragraph that holds `texte`.
TextTableBlock *blocDe(const DocumentTexte &d, const QString &texte)
{
    const int i = int(d.corps.string().indexOf(texte));
    const AttributeValue v = d.corps.attribute(Attr::ParagraphStyle, i);
    if (i < 0 || !v.isParagraphStyle() || v.paragraphStyle().textBlocks.isEmpty())
        return nullptr;
    return dynamic_cast<TextTableBlock *>(v.paragraphStyle().textBlocks.back().get());
}

} // namespace

TEST(EnregistrementRecus, LesBorduresDUnTableauRestentCellesDuTableauEtDeSesCases)
{
    // A table framed by its own single borders, whose header cells say they have none (as a
    // header row stands out of its box).
    const QString corps =
        QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>%1</w:tblBorders></w:tblPr>)"
                       R"(<w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)")
            .arg(Bords)
        + QStringLiteral("<w:tr>") + caseDe(QStringLiteral("Nom"), SansBord) + caseDe(QStringLiteral("Valeur"), SansBord)
        + QStringLiteral("</w:tr><w:tr>") + caseDe(QStringLiteral("alpha")) + caseDe(QStringLiteral("un"))
        + QStringLiteral("</w:tr><w:tr>") + caseDe(QStringLiteral("beta")) + caseDe(QStringLiteral("deux"))
        + QStringLiteral("</w:tr></w:tbl><w:p><w:r><w:t>Fin</w:t></w:r></w:p>");
    const DocumentTexte lu = fixtures::lire(corps);

    {
        // Saved as read: the table's borders and the header cells' as they came, the other
        // cells saying nothing; the same bytes saved again.
        Paquet p(lu);
        const pugi::xml_node tbl = un(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:tbl");
        ASSERT_TRUE(tbl);
        EXPECT_EQ(xmlDe(tbl.child("w:tblPr").child("w:tblBorders")), "<w:tblBorders>" + Bords.toStdString() + "</w:tblBorders>");
        EXPECT_FALSE(tbl.child("w:tblPr").child("w:tblStyle"));
        const auto cases = tous(tbl, "w:tr/w:tc");
        ASSERT_EQ(cases.size(), 6u);
        for (size_t k = 0; k < cases.size(); ++k)
            EXPECT_EQ(xmlDe(cases[k].child("w:tcPr").child("w:tcBorders")), k < 2 ? SansBord.toStdString() : "") << k;
        relectureStable(lu);
    }
    {
        // A cell given another border: it says its own on every edge, the others and the table
        // stay as they came.
        TextTableBlock *b = blocDe(lu, QStringLiteral("alpha"));
        ASSERT_TRUE(b);
        b->setWidth(2.0, TextBlock::Absolute, TextBlock::Border);
        b->setBorderColor(QColor(0xC0, 0x00, 0x00));
        Paquet p(lu);
        const pugi::xml_node tbl = un(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:tbl");
        EXPECT_EQ(xmlDe(tbl.child("w:tblPr").child("w:tblBorders")), "<w:tblBorders>" + Bords.toStdString() + "</w:tblBorders>");
        const auto cases = tous(tbl, "w:tr/w:tc");
        ASSERT_EQ(cases.size(), 6u);
        EXPECT_EQ(xmlDe(cases[0].child("w:tcPr").child("w:tcBorders")), SansBord.toStdString());
        EXPECT_EQ(tous(cases[2], "w:tcPr/w:tcBorders/*[@w:val='single' and @w:sz='16' and @w:color='C00000']").size(), 4u);
        EXPECT_FALSE(cases[3].child("w:tcPr").child("w:tcBorders"));
    }
    {
        // A row added under the table: the cells read that still show the borders they came
        // with say no more than they did (the table's borders give each those of its place now,
        // as a table style would); the one given another border above, and the new cells, made
        // here, say their own on every edge.
        MutableAttributedString corps(lu.corps);
        const int apres = int(corps.string().indexOf(QStringLiteral("deux"))) + 5;
        const ParagraphStyle modele = corps.attribute(Attr::ParagraphStyle, apres - 1).paragraphStyle();
        const auto *derniere = dynamic_cast<const TextTableBlock *>(modele.textBlocks.back().get());
        ASSERT_TRUE(derniere);
        for (int colonne = 1; colonne >= 0; --colonne) {
            auto bloc = std::make_shared<TextTableBlock>(derniere->table(), 3, 1, colonne, 1);
            static_cast<TextBlock &>(*bloc) = *derniere;
            ParagraphStyle ps = modele;
            ps.textBlocks.back() = bloc;
            corps.insert(AttributedString(QStringLiteral("neuf\n"), corps.attributes(apres - 1).with(Attr::ParagraphStyle, ps)), apres);
        }
        DocumentTexte agrandi = lu;
        agrandi.corps = corps.copy();
        Paquet p(agrandi);
        const auto cases = tous(un(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:tbl"), "w:tr/w:tc");
        ASSERT_EQ(cases.size(), 8u);
        for (size_t k : {0, 1, 3, 4, 5})
            EXPECT_EQ(xmlDe(cases[k].child("w:tcPr").child("w:tcBorders")), k < 2 ? SansBord.toStdString() : "") << k;
        EXPECT_EQ(tous(cases[2], "w:tcPr/w:tcBorders/*[@w:val='single' and @w:color='C00000']").size(), 4u);
        for (size_t k = 6; k < cases.size(); ++k)
            EXPECT_EQ(tous(cases[k], "w:tcPr/w:tcBorders/*[@w:val='single']").size(), 4u) << k;
    }
}

TEST(EnregistrementRecus, CeQueDonneLeStyleDuTableauResteAuStyleEtUnArretExpliciteResteArrete)
{
    // A table style whose paragraphs have no space after them (the document's have some) and
    // whose first column is bold and centred. In that column, a paragraph whose mark says bold
    // off and whose run says nothing (bold by the style), and one aligned left whose run says
    // bold off.
    const QString styles = QStringLiteral(
        R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="200"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="table" w:styleId="Grille"><w:name w:val="Grille"/><w:pPr><w:spacing w:after="0"/></w:pPr>)"
        R"(<w:tblPr><w:tblBorders>%1</w:tblBorders></w:tblPr>)"
        R"(<w:tblStylePr w:type="firstCol"><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/><w:bCs/></w:rPr></w:tblStylePr></w:style>)")
                               .arg(Bords);
    const auto cellule = [](const char *cnf, const QString &pPr, const QString &run, const QString &texte) {
        return QStringLiteral(R"(<w:tc><w:tcPr><w:cnfStyle w:val="%1"/><w:tcW w:w="3000" w:type="dxa"/></w:tcPr>)"
                              R"(<w:p><w:pPr>%2</w:pPr><w:r><w:rPr>%3</w:rPr><w:t>%4</w:t></w:r></w:p></w:tc>)")
            .arg(QLatin1String(cnf), pPr, run, texte);
    };
    const QString arret = QStringLiteral(R"(<w:rPr><w:b w:val="0"/></w:rPr>)");
    const QString corps =
        QStringLiteral(R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grille"/><w:tblW w:w="0" w:type="auto"/>)"
                       R"(<w:tblLook w:val="0080" w:firstRow="0" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="1" w:noVBand="1"/>)"
                       R"(</w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr>)")
        + cellule("001000000000", arret, QString(), QStringLiteral("Premier"))
        + cellule("000000000000", QString(), QString(), QStringLiteral("x")) + QStringLiteral("</w:tr><w:tr>")
        + cellule("001000000000", QStringLiteral(R"(<w:jc w:val="left"/>)") + arret,
                  QStringLiteral(R"(<w:b w:val="false"/>)"), QStringLiteral("Second"))
        + cellule("000000000000", QString(), QString(), QStringLiteral("y"))
        + QStringLiteral("</w:tr></w:tbl><w:p><w:r><w:t>Fin</w:t></w:r></w:p>");
    const DocumentTexte lu = fixtures::lire(corps, {{QStringLiteral("word/styles.xml"), partie("styles", styles)}});
    const auto gras = [](const DocumentTexte &d, const QString &texte) {
        return d.corps.attribute(Attr::Font, int(d.corps.string().indexOf(texte))).font().bold;
    };
    const auto marqueGrasse = [](const DocumentTexte &d, const QString &texte) {
        const int i = int(d.corps.string().indexOf(texte));
        return d.corps.attribute(Attr::Font, i + int(texte.size())).font().bold;
    };
    const auto paragraphe = [](const DocumentTexte &d, const QString &texte) {
        return d.corps.attribute(Attr::ParagraphStyle, int(d.corps.string().indexOf(texte))).paragraphStyle();
    };
    struct Cas {
        const char *texte;
        bool gras;         // the run, as its author saw it
        bool marqueGrasse; // its paragraph's mark
        TextAlignment alignement;
    };
    const Cas cas[] = {{"Premier", true, false, TextAlignment::Center},
                       {"x", false, false, TextAlignment::Natural},
                       {"Second", false, false, TextAlignment::Left},
                       {"y", false, false, TextAlignment::Natural}};
    const auto verifier = [&](const DocumentTexte &d) {
        for (const Cas &c : cas) {
            EXPECT_EQ(gras(d, s(c.texte)), c.gras) << c.texte;
            EXPECT_EQ(marqueGrasse(d, s(c.texte)), c.marqueGrasse) << c.texte;
            EXPECT_EQ(int(paragraphe(d, s(c.texte)).alignment), int(c.alignement)) << c.texte;
            EXPECT_EQ(paragraphe(d, s(c.texte)).paragraphSpacing, 0.0) << c.texte;
        }
        EXPECT_EQ(paragraphe(d, QStringLiteral("Fin")).paragraphSpacing, 10.0);
    };
    verifier(lu);

    Paquet p(lu);
    const pugi::xml_document &document = p.xml(QStringLiteral("word/document.xml"));
    const auto ecrit = [&](const char *texte) {
        return un(document, (std::string("//w:p[w:r/w:t='") + texte + "']").c_str());
    };
    // What the table's style gives stays the style's: not written on the paragraphs nor on the runs.
    EXPECT_FALSE(ecrit("Premier").child("w:r").child("w:rPr").child("w:b"));
    for (const char *texte : {"Premier", "x", "Second", "y"}) {
        EXPECT_FALSE(ecrit(texte).child("w:pPr").child("w:spacing")) << texte;
        EXPECT_FALSE(ecrit(texte).child("w:pPr").child("w:jc") && std::string(texte) != "Second") << texte;
    }
    // The marks, the run and the paragraph that turned it off still do.
    for (const char *texte : {"Premier", "Second"})
        EXPECT_EQ(attr(ecrit(texte).child("w:pPr").child("w:rPr").child("w:b"), "w:val"), "0") << texte;
    EXPECT_EQ(attr(ecrit("Second").child("w:r").child("w:rPr").child("w:b"), "w:val"), "0");
    EXPECT_EQ(attr(ecrit("Second").child("w:pPr").child("w:jc"), "w:val"), "left");
    EXPECT_FALSE(un(document, "//w:p[w:r/w:t='x']//w:b"));

    // Read again, as its author saw it; saved again, the same bytes.
    verifier(relectureStable(lu));
}

TEST(EnregistrementRecus, LesReglagesDuFichierSontRecritsCommeIlsSontVenusDansLOrdreDuFormat)
{
    // Settings of another program: some the model holds (even pages' headers), most it does not
    // (its zoom, its tab interval, automatic hyphenation, compatibility mode 15, a colour
    // mapping, a setting of another namespace), and settings that name a part through the
    // settings' own relationships (a template, a transform), which are not kept: the document's
    // relationship of the same id is another part. In mode 15 a table's indent measures to its
    // edge.
    const QString reglages = QStringLiteral(
        R"(<w:zoom w:percent="120"/><w:proofState w:spelling="clean"/><w:attachedTemplate r:id="rId9"/>)"
        R"(<w:saveThroughXslt r:id="rId3"/>)"
        R"(<w:defaultTabStop w:val="709"/><w:autoHyphenation w:val="true"/><w:evenAndOddHeaders/>)"
        R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
        R"(<w:clrSchemeMapping w:bg1="light1" w:t1="dark1"/><w14:docId xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" w14:val="1A2B3C4D"/>)");
    const QString corps = QStringLiteral(
        R"(<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/><w:tblInd w:w="720" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>)"
        R"(<w:tr><w:tc><w:p><w:r><w:t>case</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>fin</w:t></w:r></w:p>)");
    const QByteArray recu = paquetRecu(corps, QString(),
                                       {{QStringLiteral("word/settings.xml"), partie("settings", reglages)},
                                        {QStringLiteral("word/media/image1.png"), fixtures::pngUni(4, 4, Qt::red)}},
                                       {{QString::fromLatin1(TypeRelations) + QStringLiteral("settings"), QStringLiteral("settings.xml")},
                                        {QString::fromLatin1(TypeRelations) + QStringLiteral("image"), QStringLiteral("media/image1.png")}},
                                       {},
                                       {{QStringLiteral("word/settings.xml"),
                                         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml")}});
    const DocumentTexte lu = LecteurDocx::lireOctets(recu);
    Paquet p(lu);
    const pugi::xml_node racine = p.xml(QStringLiteral("word/settings.xml")).document_element();
    std::vector<std::string> noms;
    for (pugi::xml_node e = racine.first_child(); e; e = e.next_sibling())
        noms.emplace_back(e.name());
    EXPECT_EQ(noms, (std::vector<std::string>{"w:zoom", "w:proofState", "w:defaultTabStop", "w:autoHyphenation",
                                              "w:evenAndOddHeaders", "w:compat", "w:clrSchemeMapping", "w14:docId"}));
    EXPECT_STREQ(racine.child("w:zoom").attribute("w:percent").value(), "120");
    EXPECT_STREQ(racine.child("w:defaultTabStop").attribute("w:val").value(), "709");
    EXPECT_STREQ(racine.child("w:compat").child("w:compatSetting").attribute("w:val").value(), "15");
    EXPECT_EQ(attr(un(p.xml(QStringLiteral("word/document.xml")), "//w:tblInd"), "w:w"), "720");

    // Read again: the table where it was, the same bytes saved again.
    relectureStable(lu);

    // A document Velmora made keeps its own settings.
    DocumentTexte neuf;
    neuf.corps = AttributedString(QStringLiteral("Texte\n"));
    Paquet n(neuf);
    EXPECT_TRUE(un(n.xml(QStringLiteral("word/settings.xml")), "//w:characterSpacingControl"));
    EXPECT_EQ(attr(un(n.xml(QStringLiteral("word/settings.xml")), "//w:compatSetting"), "w:val"), "14");
}

TEST(EnregistrementRecus, UnModeDeCompatibiliteQuiNEstPasGardeNeDitPasOuSeMesureLeRetraitDUnTableau)
{
    // In mode 15 a table's indent measures to its edge, before to its first cell's text. When
    // the settings keep the most they can and the compatibility element comes after them, the
    // saved file says no mode: its tables' indents are written for that, and the table stays
    // where it was.
    const QString reglages = QStringLiteral(R"(<w:proofState w:spelling="clean"/>)").repeated(1000)
        + QStringLiteral(R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)");
    const QString corps = QStringLiteral(
        R"(<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/><w:tblInd w:w="720" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>)"
        R"(<w:tr><w:tc><w:p><w:r><w:t>case</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>fin</w:t></w:r></w:p>)");
    const QByteArray recu = paquetRecu(corps, QString(), {{QStringLiteral("word/settings.xml"), partie("settings", reglages)}},
                                       {{QString::fromLatin1(TypeRelations) + QStringLiteral("settings"), QStringLiteral("settings.xml")}},
                                       {},
                                       {{QStringLiteral("word/settings.xml"),
                                         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml")}});
    const DocumentTexte lu = LecteurDocx::lireOctets(recu);
    const TextTableBlock *avant = blocDe(lu, QStringLiteral("case"));
    ASSERT_TRUE(avant);
    EXPECT_NEAR(avant->table()->width(TextBlock::Margin, TextBlock::MinX), 36, 0.01);
    const DocumentTexte relu = relectureStable(lu);
    const TextTableBlock *apres = blocDe(relu, QStringLiteral("case"));
    ASSERT_TRUE(apres);
    EXPECT_NEAR(apres->table()->width(TextBlock::Margin, TextBlock::MinX), 36, 0.01);
}
