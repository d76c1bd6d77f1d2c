// A document received from another program and saved without edits keeps what it held: its
// properties, its content controls, notes with their own mark, the formatting the pages do not
// show (paragraph shading, right-to-left paragraphs, vertical cell text, tracked formatting
// changes and moves), the size of a section's empty last paragraph, and measures written with
// units. Saved twice, it gives the same package.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"
#include "ProgrammesExternes.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

using namespace ecrivaintest;

namespace {

QString run(const QString &contenu)
{
    return QStringLiteral("<w:r>") + contenu + QStringLiteral("</w:r>");
}

QString texte(const QString &t)
{
    return run(QStringLiteral(R"(<w:t xml:space="preserve">%1</w:t>)").arg(t));
}

QString para(const QString &contenu)
{
    return QStringLiteral("<w:p>") + contenu + QStringLiteral("</w:p>");
}

// The core properties of a package written now and then (its last modification): the same
// bytes but the date of that modification.
QByteArray sansDateDeModification(QByteArray core)
{
    static const QRegularExpression modifie(QStringLiteral("<dcterms:modified[^>]*>[^<]*</dcterms:modified>"));
    return QString::fromUtf8(core).replace(modifie, QStringLiteral("<dcterms:modified/>")).toUtf8();
}

// Written, read back and written again an hour later: the same package (the date of its last
// modification aside); the text read back is the text written.
DocumentTexte allerRetour(const DocumentTexte &d)
{
    const QByteArray premier = EcrivainDocx::ecrire(d, momentFixe());
    collecte::garder(premier);
    const DocumentTexte relu = LecteurDocx::lireOctets(premier);
    EXPECT_EQ(relu.corps.string().toStdString(), d.corps.string().toStdString());
    const QByteArray second = EcrivainDocx::ecrire(relu, momentFixe().addSecs(3600));
    const Zip a = Zip::depuisOctets(premier), b = Zip::depuisOctets(second);
    EXPECT_EQ(a.noms(), b.noms());
    for (const QString &n : a.noms()) {
        QByteArray x = a.lire(n).value_or(QByteArray()), y = b.lire(n).value_or(QByteArray());
        if (n == u"docProps/core.xml") {
            EXPECT_NE(x, y) << "the date of the last modification";
            x = sansDateDeModification(x);
            y = sansDateDeModification(y);
        }
        EXPECT_EQ(x.toStdString(), y.toStdString()) << n.toStdString();
    }
    return relu;
}

} // namespace

// ---- Measures with units -------------------------------------------------------------------

TEST(LecteurDocxRecus, MesuresAvecUnites)
{
    // The strict format gives sizes with their unit: the page keeps its A4 size (not Letter) and
    // its margins, an indent in millimetres, a font size in points.
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral(R"(<w:p><w:pPr><w:ind w:left="10mm" w:firstLine="0.5in"/><w:spacing w:after="6pt"/>)"
                       R"(<w:tabs><w:tab w:val="left" w:pos="3cm"/></w:tabs></w:pPr>)"
                       R"(<w:r><w:rPr><w:sz w:val="14pt"/></w:rPr><w:t>Texte</w:t></w:r></w:p>)"
                       R"(<w:sectPr><w:pgSz w:w="595.30pt" w:h="841.90pt"/>)"
                       R"(<w:pgMar w:top="2.54cm" w:right="1in" w:bottom="25.4mm" w:left="6pc" w:header="3pi" w:footer="36pt" w:gutter="0pt"/></w:sectPr>)"));
    EXPECT_NEAR(lu.format.taille.width(), 595.3, 1e-9);
    EXPECT_NEAR(lu.format.taille.height(), 841.9, 1e-9);
    EXPECT_NEAR(lu.format.marges.top, 72, 1e-9);
    EXPECT_NEAR(lu.format.marges.right, 72, 1e-9);
    EXPECT_NEAR(lu.format.marges.bottom, 72, 1e-9);
    EXPECT_NEAR(lu.format.marges.left, 72, 1e-9);
    EXPECT_NEAR(lu.format.distanceEntete, 36, 1e-9);
    EXPECT_NEAR(lu.format.distancePied, 36, 1e-9);
    const ParagraphStyle ps = lu.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    EXPECT_NEAR(ps.headIndent, 72 / 2.54, 1e-9);
    EXPECT_NEAR(ps.firstLineHeadIndent, 72 / 2.54 + 36, 1e-9);
    EXPECT_NEAR(ps.paragraphSpacing, 6, 1e-9);
    ASSERT_FALSE(ps.tabStops.isEmpty());
    EXPECT_NEAR(ps.tabStops.first().location, 3 * 72 / 2.54, 1e-9);
    EXPECT_NEAR(lu.corps.attribute(Attr::Font, 0).font().pointSize, 14, 1e-9);

    // Written back as A4.
    Paquet p(lu);
    const auto pgSz = un(p.xml(s("word/document.xml")), "//w:sectPr/w:pgSz");
    EXPECT_EQ(attr(pgSz, "w:w"), "11906");
    EXPECT_EQ(attr(pgSz, "w:h"), "16838");

    // A unit the format does not know, or a unit alone, is no measure.
    const DocumentTexte autre = fixtures::lire(QStringLiteral(
        R"(<w:p><w:pPr><w:ind w:left="10px" w:right="pt"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:pgSz w:w="12ft" w:h="841.90pt"/></w:sectPr>)"));
    EXPECT_EQ(autre.format.taille, FormatPage().taille);
    const ParagraphStyle pa = autre.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    EXPECT_EQ(pa.headIndent, 0);
    EXPECT_EQ(pa.tailIndent, 0);
}

TEST(LecteurDocxRecus, PageDUnDocumentStrict)
{
    // A document in the strict form of the format (its own namespace, measures with units) keeps
    // its A4 page and its margins when saved: the section's properties are written back, in
    // twips, as every reader takes them.
    const QString strict = s("http://purl.oclc.org/ooxml/wordprocessingml/main");
    const QByteArray document =
        (s(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w=")") + strict
         + s(R"(" w:conformance="strict"><w:body><w:p><w:r><w:t>Une page A4.</w:t></w:r></w:p>)"
             R"(<w:sectPr><w:pgSz w:w="595.30pt" w:h="841.90pt"/>)"
             R"(<w:pgMar w:top="2cm" w:right="1in" w:bottom="56.7pt" w:left="25mm" w:header="35.4pt" w:footer="35.4pt" w:gutter="0pt"/>)"
             R"(<w:pgNumType w:start="3"/></w:sectPr></w:body></w:document>)"))
            .toUtf8();
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet({{s("word/document.xml"), document}}));
    EXPECT_NEAR(lu.format.taille.width(), 595.3, 1e-9);
    EXPECT_NEAR(lu.format.marges.top, 72 * 2 / 2.54, 1e-9);

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    EXPECT_EQ(attr(un(d, "//w:body/w:sectPr/w:pgSz"), "w:w"), "11906");
    EXPECT_EQ(attr(un(d, "//w:body/w:sectPr/w:pgSz"), "w:h"), "16838");
    const auto marges = un(d, "//w:body/w:sectPr/w:pgMar");
    const std::pair<const char *, const char *> attendues[] = {{"w:top", "1134"},   {"w:right", "1440"},  {"w:bottom", "1134"},
                                                               {"w:left", "1417"},  {"w:header", "708"},  {"w:footer", "708"},
                                                               {"w:gutter", "0"}};
    for (const auto &[nom, valeur] : attendues)
        EXPECT_EQ(attr(marges, nom), valeur) << nom;
    // What the model does not hold of the section is written back too.
    EXPECT_EQ(attr(un(d, "//w:body/w:sectPr/w:pgNumType"), "w:start"), "3");
    const DocumentTexte relu = allerRetour(lu);
    EXPECT_EQ(relu.format.taille, lu.format.taille);
}

// ---- A section's empty last paragraph ------------------------------------------------------

TEST(LecteurDocxRecus, ParagrapheVideDeFinDeSectionGardeSaTaille)
{
    // An empty heading paragraph that only carries a section's end, between two others and
    // before a table: the paragraph standing for it is at its mark's size (a caret put there
    // types readable text), and so is the section end that opens the paragraph after it.
    const QByteArray feuille = fixtures::partie(
        "styles", s(R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:sz w:val="22"/></w:rPr></w:style>)"
                    R"(<w:style w:type="paragraph" w:styleId="Titre1"><w:basedOn w:val="Normal"/><w:rPr><w:sz w:val="32"/></w:rPr></w:style>)"));
    const QString sect = s(R"(<w:sectPr><w:type w:val="nextPage"/></w:sectPr>)");
    const QString vide = s(R"(<w:p><w:pPr><w:pStyle w:val="Titre1"/>)") + sect + s("</w:pPr></w:p>");
    const QString tableau = s(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p>)") + texte(s("c"))
        + s("</w:p></w:tc></w:tr></w:tbl>");
    const QChar fs(0x1D);
    struct Cas {
        const char *nom;
        QString corps;
        QString texte;
        std::vector<std::pair<int, double>> tailles; // index, size
    };
    const Cas cas[] = {
        {"two empty ones in a row", para(texte(s("a"))) + vide + vide + para(texte(s("b"))),
         s("a\n") + fs + s("\n") + fs + s("b\n"), {{2, 16}, {3, 16}, {4, 11}, {5, 11}}},
        {"before a table", para(texte(s("a"))) + vide + tableau, s("a\n") + fs + s("\nc\n"), {{2, 16}, {3, 16}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu = fixtures::lire(c.corps, {{s("word/styles.xml"), feuille}});
        ASSERT_EQ(lu.corps.string(), c.texte);
        for (const auto &[i, taille] : c.tailles)
            EXPECT_EQ(lu.corps.attribute(Attr::Font, i).font().pointSize, taille) << i;
        allerRetour(lu);
    }
}

namespace {

// The blocks of a body, one word each: "p" and its text for a paragraph, "§" after it when it
// carries a section, "tbl" for a table (the body's own last section left out).
std::vector<std::string> blocsDuCorps(const pugi::xml_document &d)
{
    std::vector<std::string> r;
    for (const auto &b : un(d, "//w:body").children()) {
        const std::string nom = b.name();
        if (nom == "w:tbl") {
            r.push_back("tbl");
        } else if (nom == "w:p") {
            std::string t = "p";
            for (const auto &x : b.select_nodes(".//w:t"))
                t += x.node().text().get();
            if (b.child("w:pPr").child("w:sectPr"))
                t += "§";
            r.push_back(t);
        }
    }
    return r;
}

} // namespace

TEST(EcrivainDocxRecus, ParagrapheVideQuiPorteUneSectionEstReecrit)
{
    // An empty paragraph that only carries a section (as python-docx ends a section, and other
    // programs before a table) is written back as that paragraph, with its properties: not
    // folded into the paragraph before it, nor moved after it into the next section.
    const QString sect = s(R"(<w:sectPr><w:type w:val="nextPage"/><w:pgSz w:w="12240" w:h="15840"/><w:cols w:space="720"/></w:sectPr>)");
    const QString vide = s(R"(<w:p><w:pPr><w:pStyle w:val="Titre1"/><w:rPr><w:sz w:val="32"/></w:rPr>)") + sect + s("</w:pPr></w:p>");
    const QString tableau = s(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p>)") + texte(s("c"))
        + s("</w:p></w:tc></w:tr></w:tbl>");
    const QByteArray feuille = fixtures::partie(
        "styles", s(R"(<w:style w:type="paragraph" w:styleId="Titre1"><w:name w:val="Titre 1"/><w:rPr><w:sz w:val="28"/></w:rPr></w:style>)"));
    struct Cas {
        const char *nom;
        QString corps;
        std::vector<std::string> blocs;
    };
    const Cas cas[] = {
        {"between two paragraphs", para(texte(s("a"))) + vide + para(texte(s("b"))), {"pa", "p§", "pb"}},
        {"two in a row", para(texte(s("a"))) + vide + vide + para(texte(s("b"))), {"pa", "p§", "p§", "pb"}},
        {"before a table", para(texte(s("a"))) + vide + tableau, {"pa", "p§", "tbl"}},
        {"before an empty paragraph", para(texte(s("a"))) + vide + s("<w:p/>") + para(texte(s("b"))), {"pa", "p§", "p", "pb"}},
        {"after a table", tableau + vide + para(texte(s("b"))), {"tbl", "p§", "pb"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu = fixtures::lire(c.corps, {{s("word/styles.xml"), feuille}});
        Paquet p(lu);
        const auto &d = p.xml(s("word/document.xml"));
        EXPECT_EQ(blocsDuCorps(d), c.blocs);
        // Each such paragraph as it came: its style and its mark's size, then the section.
        for (const auto &x : d.select_nodes("//w:body/w:p[w:pPr/w:sectPr]")) {
            const auto pPr = x.node().child("w:pPr");
            EXPECT_EQ(attr(pPr.child("w:pStyle"), "w:val"), "Titre1");
            EXPECT_EQ(attr(pPr.child("w:rPr").child("w:sz"), "w:val"), "32");
            EXPECT_EQ(attr(pPr.child("w:sectPr").child("w:pgSz"), "w:w"), "12240");
            EXPECT_FALSE(x.node().child("w:r"));
        }
        const DocumentTexte relu = allerRetour(lu);
        Paquet q(relu);
        EXPECT_EQ(blocsDuCorps(q.xml(s("word/document.xml"))), c.blocs);
    }
}

// ---- Document properties -------------------------------------------------------------------

namespace {

const char *const Principales =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    R"(<dc:title>Rapport annuel</dc:title><dc:subject>Bilan 2023</dc:subject><dc:creator>Anne Martin</dc:creator>)"
    R"(<cp:keywords>bilan, comptes</cp:keywords><dc:description>Version envoyée au conseil</dc:description>)"
    R"(<cp:lastModifiedBy>Paul Durand</cp:lastModifiedBy><cp:revision>7</cp:revision><dc:language>fr-FR</dc:language>)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">2019-04-02T08:15:00Z</dcterms:created>)"
    R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2024-01-10T17:00:00Z</dcterms:modified>)"
    R"(<cp:category>Finances</cp:category></cp:coreProperties>)";

const char *const Application =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
    R"(<Template>Rapport.dotx</Template><TotalTime>42</TotalTime><Pages>3</Pages><Words>812</Words>)"
    R"(<Application>AutreLogiciel</Application><Manager>Claire Petit</Manager><Company>Société &amp; fils</Company>)"
    R"(<AppVersion>16.0000</AppVersion></Properties>)";

const char *const Personnalisees =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>Dupont SA</vt:lpwstr></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="3" name="Dossier"><vt:i4>1204</vt:i4></property>)"
    R"(</Properties>)";

const char *const RelationsPaquet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/>)"
    R"(</Relationships>)";

fixtures::Parties partiesProprietes()
{
    return {{s("_rels/.rels"), QByteArray(RelationsPaquet)},
            {s("docProps/core.xml"), QByteArray(Principales)},
            {s("docProps/app.xml"), QByteArray(Application)},
            {s("docProps/custom.xml"), QByteArray(Personnalisees)}};
}

// The text of each child of a properties part, by its name as written.
std::map<std::string, std::string> enfants(const pugi::xml_document &d)
{
    std::map<std::string, std::string> r;
    for (const auto &c : d.document_element().children())
        r[c.name()] = xmlDe(c.first_child());
    return r;
}

} // namespace

TEST(EcrivainDocxRecus, ProprietesDuDocumentGardees)
{
    const DocumentTexte lu = fixtures::lire(para(texte(s("Bonjour"))), partiesProprietes());
    Paquet p(lu);

    // The core properties as they came, but the date of the last modification: the save's.
    const auto principales = enfants(p.xml(s("docProps/core.xml")));
    const std::map<std::string, std::string> attendues{
        {"dc:title", "Rapport annuel"}, {"dc:subject", "Bilan 2023"}, {"dc:creator", "Anne Martin"},
        {"cp:keywords", "bilan, comptes"}, {"dc:description", "Version envoyée au conseil"},
        {"cp:lastModifiedBy", "Paul Durand"}, {"cp:revision", "7"}, {"dc:language", "fr-FR"},
        {"dcterms:created", "2019-04-02T08:15:00Z"}, {"dcterms:modified", "2025-03-14T09:26:53Z"},
        {"cp:category", "Finances"}};
    EXPECT_EQ(principales, attendues);
    EXPECT_EQ(attr(un(p.xml(s("docProps/core.xml")), "//dcterms:created"), "xsi:type"), "dcterms:W3CDTF");

    // The extended ones a person set; this program's name, not the counts of the text it had.
    const auto application = enfants(p.xml(s("docProps/app.xml")));
    const std::map<std::string, std::string> gardees{
        {"Application", "Velmora"}, {"Template", "Rapport.dotx"}, {"Manager", "Claire Petit"},
        {"Company", "Société &amp; fils"}};
    EXPECT_EQ(application, gardees);

    // The custom ones, whole, with their relationship and content type.
    ASSERT_TRUE(p.contient(s("docProps/custom.xml")));
    const auto &perso = p.xml(s("docProps/custom.xml"));
    EXPECT_EQ(attr(un(perso, "//property[@name='Client']"), "pid"), "2");
    EXPECT_EQ(std::string(un(perso, "//property[@name='Client']/vt:lpwstr").text().get()), "Dupont SA");
    EXPECT_EQ(std::string(un(perso, "//property[@name='Dossier']/vt:i4").text().get()), "1204");
    EXPECT_TRUE(un(p.xml(s("_rels/.rels")),
                   "//Relationship[@Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties']"
                   "[@Target='docProps/custom.xml']"));
    EXPECT_TRUE(un(p.xml(s("[Content_Types].xml")), "//Override[@PartName='/docProps/custom.xml']"));
    allerRetour(lu);

    // Found where the package's relationships put them.
    fixtures::Parties ailleurs = partiesProprietes();
    ailleurs[0].second.replace("docProps/core.xml", "meta/principales.xml");
    ailleurs[1].first = s("meta/principales.xml");
    const DocumentTexte deplace = fixtures::lire(para(texte(s("Bonjour"))), ailleurs);
    Paquet q(deplace);
    EXPECT_EQ(enfants(q.xml(s("docProps/core.xml"))).at("dc:title"), "Rapport annuel");

    // A document made here, or one without properties: created and modified now, nothing else.
    for (const DocumentTexte &d : {documentAvec(AttributedString(s("Bonjour\n"))), fixtures::lire(para(texte(s("x"))))}) {
        Paquet n(d);
        const std::map<std::string, std::string> neuves{{"dcterms:created", "2025-03-14T09:26:53Z"},
                                                        {"dcterms:modified", "2025-03-14T09:26:53Z"}};
        EXPECT_EQ(enfants(n.xml(s("docProps/core.xml"))), neuves);
        EXPECT_FALSE(n.contient(s("docProps/custom.xml")));
        EXPECT_EQ(enfants(n.xml(s("docProps/app.xml"))), (std::map<std::string, std::string>{{"Application", "Velmora"}}));
    }
}

// ---- Notes with a mark of their own --------------------------------------------------------

namespace {

QByteArray notePart(const QString &notes)
{
    return fixtures::partie("footnotes", s(R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                                           R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)")
                                             + notes);
}

QString noteNumerotee(int id, const char *texte)
{
    return s(R"(<w:footnote w:id="%1"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteRef/></w:r>)"
             R"(<w:r><w:t xml:space="preserve"> %2</w:t></w:r></w:p></w:footnote>)")
        .arg(id)
        .arg(s(texte));
}

QString appelNumerote(int id)
{
    return s(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="%1"/></w:r>)").arg(id);
}

} // namespace

TEST(EcrivainDocxRecus, NoteAvecSaPropreMarque)
{
    // A note called by "*" between two numbered ones: it takes no number, the later note keeps
    // number 2, and each is written back as it came.
    const QString corps = para(texte(s("Texte")) + appelNumerote(1) + texte(s(" suite"))
                               + s(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>*</w:t></w:r>)")
                               + texte(s(" fin")) + appelNumerote(3));
    const QString notes = noteNumerotee(1, "Première.")
        + s(R"(<w:footnote w:id="2"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:t>*</w:t></w:r>)"
            R"(<w:r><w:t xml:space="preserve"> Propre.</w:t></w:r></w:p></w:footnote>)")
        + noteNumerotee(3, "Troisième.");
    const DocumentTexte lu = fixtures::lire(corps, {{s("word/footnotes.xml"), notePart(notes)}});
    ASSERT_EQ(lu.corps.string(), s("Texte1 suite* fin2\n"));
    EXPECT_EQ(lu.notes.keys(), (QList<int>{-1, 1, 2}));
    EXPECT_EQ(lu.corps.attribute(AttributsVL::appelNote(), 12), AttributeValue(-1));
    EXPECT_EQ(lu.corps.attribute(AttributsVL::appelNote(), 17), AttributeValue(2));
    EXPECT_EQ(lu.notes.value(-1).string(), s("* Propre.\n"));
    EXPECT_EQ(lu.notes.value(2).string(), s("2 Troisième.\n"));

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto refs = tous(d, "//w:footnoteReference");
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(attr(refs[0], "w:id"), "1");
    EXPECT_EQ(attr(refs[1], "w:customMarkFollows"), "1");
    EXPECT_EQ(std::string(refs[1].next_sibling("w:t").text().get()), "*");
    // Ids rise in the order of the calls, the note with its own mark among them, and the part
    // holds the notes in that order: LibreOffice pairs notes with their calls so.
    EXPECT_EQ(attr(refs[1], "w:id"), "2");
    EXPECT_EQ(attr(refs[2], "w:id"), "3");
    EXPECT_EQ(attr(refs[2], "w:customMarkFollows"), "");
    // Its text opens with its mark, not with a number.
    const auto &n = p.xml(s("word/footnotes.xml"));
    const std::string id = attr(refs[1], "w:id");
    const auto propre = un(n, ("//w:footnote[@w:id='" + id + "']").c_str());
    ASSERT_TRUE(propre);
    EXPECT_FALSE(propre.select_node(".//w:footnoteRef"));
    EXPECT_EQ(std::string(un(propre, ".//w:t").text().get()), "*");
    EXPECT_TRUE(un(n, "//w:footnote[@w:id='3']").select_node(".//w:footnoteRef"));
    const auto ecrites = tous(n, "//w:footnote[not(@w:type)]");
    ASSERT_EQ(ecrites.size(), 3u);
    for (size_t i = 0; i < ecrites.size(); ++i)
        EXPECT_EQ(attr(ecrites[i], "w:id"), attr(refs[i], "w:id"));
    allerRetour(lu);

    // A reference that says its mark follows but has none is numbered as any other.
    const DocumentTexte sansMarque = fixtures::lire(
        para(texte(s("a")) + s(R"(<w:r><w:footnoteReference w:customMarkFollows="1" w:id="1"/></w:r>)")),
        {{s("word/footnotes.xml"), notePart(noteNumerotee(1, "x"))}});
    EXPECT_EQ(sansMarque.corps.string(), s("a1\n"));
    EXPECT_EQ(sansMarque.notes.keys(), QList<int>{1});
}

TEST(EcrivainDocxRecus, LaMarquePropreDUneNoteOuvreSonTexteCommeUnNumero)
{
    // The mark a note is called by opens its text, as a number opens a numbered note: raised
    // (so the mark comes back raised, not as a plain "*" before the text), however the file set
    // it, and in the character style it named (LibreOffice puts it in one of its own that the
    // package leaves empty), else in the note reference style.
    const QString styles = s(R"(<w:style w:type="character" w:styleId="FootnoteCharacters"><w:name w:val="Footnote Characters"/><w:rPr></w:rPr></w:style>)");
    const QString appel = s(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>%1</w:t></w:r>)");
    struct Cas {
        const char *nom;
        QString marque;
        QString debutNote; // the runs that open the note's text
        bool eleve;        // its mark opens it
        const char *style = "FootnoteReference"; // the mark's written
    };
    const Cas cas[] = {
        {"in an empty character style, then a tab", s("*"),
         s(R"(<w:r><w:rPr><w:rStyle w:val="FootnoteCharacters"/></w:rPr><w:t>*</w:t></w:r><w:r><w:tab/><w:t>Propre.</w:t></w:r>)"), true,
         "FootnoteCharacters"},
        {"raised by the run, in the run of the text", s("*"),
         s(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:t>*</w:t></w:r><w:r><w:t xml:space="preserve"> Propre.</w:t></w:r>)"), true},
        {"plain, one run with the text", s("†"), s(R"(<w:r><w:t xml:space="preserve">† Propre.</w:t></w:r>)"), true},
        {"a text that does not open with it", s("*"), s(R"(<w:r><w:t>Propre.</w:t></w:r>)"), false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString corps = para(texte(s("Texte")) + appel.arg(c.marque) + texte(s(" fin")));
        const QString notes = s(R"(<w:footnote w:id="2"><w:p>)") + c.debutNote + s("</w:p></w:footnote>");
        const DocumentTexte lu = fixtures::lire(
            corps, {{s("word/footnotes.xml"), notePart(notes)}, {s("word/styles.xml"), fixtures::partie("styles", styles)}});
        ASSERT_EQ(lu.notes.keys(), QList<int>{-1});
        const AttributedString &note = lu.notes.value(-1);
        ASSERT_TRUE(note.string().startsWith(c.eleve ? c.marque : s("Propre.")));
        // Raised (its baseline lifted) where it opens the note, and nothing else.
        const auto eleve = [&](int i) { return note.attribute(Attr::BaselineOffset, i).toDouble() > 0; };
        EXPECT_EQ(eleve(0), c.eleve);
        EXPECT_FALSE(eleve(int(note.string().indexOf(s("Propre.")))));

        Paquet p(lu);
        const auto &n = p.xml(s("word/footnotes.xml"));
        const auto premier = un(n, "//w:footnote[not(@w:type)]/w:p/w:r");
        ASSERT_TRUE(premier);
        if (c.eleve) {
            EXPECT_EQ(attr(premier.child("w:rPr").child("w:rStyle"), "w:val"), c.style);
            EXPECT_EQ(attr(premier.child("w:rPr").child("w:vertAlign"), "w:val"), "superscript");
            EXPECT_EQ(s(premier.child("w:t").text().get()), c.marque);
            EXPECT_FALSE(premier.child("w:tab")); // the rest of the text in the runs after it
        } else {
            EXPECT_FALSE(premier.child("w:rPr").child("w:rStyle"));
        }
        EXPECT_FALSE(un(n, "//w:footnoteRef"));
        allerRetour(lu);
    }
}

// ---- Properties the model does not hold ----------------------------------------------------

namespace {

// The names of the children of an element, in order.
std::vector<std::string> nomsEnfants(const pugi::xml_node &n)
{
    std::vector<std::string> r;
    for (const auto &c : n.children())
        r.push_back(c.name());
    return r;
}

// Whether the names come in the order of `ordre` (each name at most where the format puts it).
bool dansLOrdre(const std::vector<std::string> &noms, const std::vector<std::string> &ordre)
{
    size_t k = 0;
    for (const std::string &n : noms) {
        while (k < ordre.size() && ordre[k] != n)
            ++k;
        if (k == ordre.size())
            return false;
        ++k;
    }
    return true;
}

const std::vector<std::string> OrdrePPr{
    "w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl", "w:numPr",
    "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap",
    "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
    "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc",
    "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
    "w:sectPr", "w:pPrChange"};
const std::vector<std::string> OrdreRPr{
    "w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps",
    "w:smallCaps", "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof",
    "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz",
    "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs",
    "w:em", "w:lang", "w:eastAsianLayout", "w:specVanish", "w:oMath", "w:rPrChange"};
const std::vector<std::string> OrdreTcPr{
    "w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd", "w:noWrap", "w:tcMar",
    "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark", "w:headers", "w:cellIns", "w:cellDel",
    "w:cellMerge", "w:tcPrChange"};

const char *const Changement = R"(w:author="Ana" w:date="2024-02-01T10:00:00Z")";

} // namespace

TEST(EcrivainDocxRecus, ProprietesNonLuesRecrites)
{
    const QString ch = s(Changement);
    const QString corps =
        // A shaded right-to-left paragraph kept with the next, whose alignment and run's bold are
        // tracked changes.
        s(R"(<w:p><w:pPr><w:keepNext/><w:widowControl w:val="0"/><w:shd w:val="clear" w:color="auto" w:fill="E7E6E6"/><w:bidi/><w:jc w:val="right"/>)"
          R"(<w:pPrChange w:id="10" %1><w:pPr><w:jc w:val="left"/></w:pPr></w:pPrChange></w:pPr>)"
          R"(<w:r><w:rPr><w:b/><w:rtl/><w:rPrChange w:id="11" %1><w:rPr/></w:rPrChange></w:rPr><w:t>نص</w:t></w:r></w:p>)")
            .arg(ch)
        // A move: away from here…
        + s(R"(<w:p><w:moveFromRangeStart w:id="20" %1 w:name="move1"/><w:moveFrom w:id="21" %1><w:r><w:t>déplacé</w:t></w:r></w:moveFrom>)"
            R"(<w:moveFromRangeEnd w:id="20"/><w:r><w:t xml:space="preserve"> reste</w:t></w:r></w:p>)")
              .arg(ch)
        // …to here.
        + s(R"(<w:p><w:r><w:t xml:space="preserve">ici </w:t></w:r><w:moveToRangeStart w:id="22" %1 w:name="move1"/>)"
            R"(<w:moveTo w:id="23" %1><w:r><w:t>déplacé</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="22"/></w:p>)")
              .arg(ch)
        // A cell whose text runs upwards.
        + s(R"(<w:tbl><w:tblGrid><w:gridCol w:w="1500"/><w:gridCol w:w="4000"/></w:tblGrid>)"
            R"(<w:tr><w:trPr><w:cantSplit/><w:trHeight w:val="1701" w:hRule="atLeast"/></w:trPr>)"
            R"(<w:tc><w:tcPr><w:tcW w:w="1500" w:type="dxa"/><w:noWrap/><w:textDirection w:val="btLr"/></w:tcPr><w:p><w:r><w:t>Vertical</w:t></w:r></w:p></w:tc>)"
            R"(<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Droit</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)")
        + para(texte(s("Fin")));
    const DocumentTexte lu = fixtures::lire(corps);
    ASSERT_EQ(lu.corps.string(), s("نص\ndéplacé reste\nici déplacé\nVertical\nDroit\nFin\n"));
    EXPECT_TRUE(lu.remarques.contains(s("modifications de mise en forme suivies gardées mais non montrées")));
    EXPECT_FALSE(lu.remarques.contains(s("modifications de mise en forme suivies non reprises (mise en forme actuelle gardée)")));
    // The moved text is shown as a tracked deletion and insertion.
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::suppression(), 3).isValid());
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::insertion(), 22).isValid());

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto paras = tous(d, "/w:document/w:body/w:p");
    ASSERT_GE(paras.size(), 3u);

    const auto pPr = paras[0].child("w:pPr");
    EXPECT_EQ(attr(pPr.child("w:shd"), "w:fill"), "E7E6E6");
    EXPECT_TRUE(pPr.child("w:bidi"));
    EXPECT_TRUE(pPr.child("w:keepNext"));
    EXPECT_EQ(attr(pPr.child("w:widowControl"), "w:val"), "0");
    EXPECT_EQ(attr(pPr.child("w:pPrChange"), "w:author"), "Ana");
    EXPECT_EQ(attr(pPr.child("w:pPrChange").child("w:pPr").child("w:jc"), "w:val"), "left");
    EXPECT_TRUE(dansLOrdre(nomsEnfants(pPr), OrdrePPr)) << xmlDe(pPr);
    const auto rPr = paras[0].child("w:r").child("w:rPr");
    EXPECT_TRUE(rPr.child("w:rtl"));
    EXPECT_EQ(attr(rPr.child("w:rPrChange"), "w:author"), "Ana");
    EXPECT_TRUE(dansLOrdre(nomsEnfants(rPr), OrdreRPr)) << xmlDe(rPr);

    // Moves, with their ranges named alike at both ends.
    const auto depuis = un(d, "//w:moveFrom");
    ASSERT_TRUE(depuis);
    EXPECT_EQ(std::string(depuis.select_node(".//w:delText").node().text().get()), "déplacé");
    const auto debutDepuis = un(d, "//w:moveFromRangeStart");
    EXPECT_EQ(attr(debutDepuis, "w:name"), "move1");
    EXPECT_EQ(attr(un(d, "//w:moveFromRangeEnd"), "w:id"), attr(debutDepuis, "w:id"));
    const auto vers = un(d, "//w:moveTo");
    ASSERT_TRUE(vers);
    EXPECT_EQ(std::string(vers.select_node(".//w:t").node().text().get()), "déplacé");
    const auto debutVers = un(d, "//w:moveToRangeStart");
    EXPECT_EQ(attr(debutVers, "w:name"), "move1");
    EXPECT_EQ(attr(un(d, "//w:moveToRangeEnd"), "w:id"), attr(debutVers, "w:id"));
    EXPECT_FALSE(un(d, "//w:ins"));
    EXPECT_FALSE(un(d, "//w:del"));

    // The cell's direction.
    const auto tcPr = un(d, "//w:tc/w:tcPr");
    EXPECT_EQ(attr(tcPr.child("w:textDirection"), "w:val"), "btLr");
    EXPECT_TRUE(tcPr.child("w:noWrap"));
    EXPECT_TRUE(dansLOrdre(nomsEnfants(tcPr), OrdreTcPr)) << xmlDe(tcPr);
    EXPECT_FALSE(un(d, "(//w:tc)[2]/w:tcPr/w:textDirection"));
    // The row keeps its height and its staying on one page.
    const auto trPr = un(d, "//w:tr/w:trPr");
    EXPECT_EQ(attr(trPr.child("w:trHeight"), "w:val"), "1701");
    EXPECT_EQ(attr(trPr.child("w:trHeight"), "w:hRule"), "atLeast");
    EXPECT_TRUE(trPr.child("w:cantSplit"));

    // Every tracked change has an id of its own.
    std::set<std::string> ids;
    size_t changements = 0;
    for (const char *chemin : {"//w:ins", "//w:del", "//w:moveFrom", "//w:moveTo", "//w:pPrChange", "//w:rPrChange"})
        for (const auto &n : tous(d, chemin)) {
            ids.insert(attr(n, "w:id"));
            ++changements;
        }
    EXPECT_EQ(ids.size(), changements);
    EXPECT_EQ(changements, 4u);
    allerRetour(lu);

    // A paragraph split in two: both halves keep them, each change with its own id.
    MutableAttributedString t(lu.corps);
    t.insert(AttributedString(s("\n"), t.attributes(1)), 1);
    DocumentTexte coupe = lu;
    coupe.corps = t.copy();
    Paquet q(coupe);
    const auto &e = q.xml(s("word/document.xml"));
    EXPECT_EQ(tous(e, "//w:pPr/w:shd").size(), 2u);
    const auto changes = tous(e, "//w:pPrChange");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NE(attr(changes[0], "w:id"), attr(changes[1], "w:id"));
}

// ---- Content controls ----------------------------------------------------------------------

namespace {

const char *const Aide = "Cliquez ici pour entrer du texte.";

QString corpsAvecControles()
{
    const QString cellule = s(R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>)");
    return s(R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique/></w:docPartObj></w:sdtPr>)"
             R"(<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr><w:sdtContent>)")
        + para(texte(s("Sommaire"))) + para(texte(s("Chapitre 1"))) + s("</w:sdtContent></w:sdt>")
        + s(R"(<w:p><w:r><w:t xml:space="preserve">Couleur : </w:t></w:r>)"
            R"(<w:sdt><w:sdtPr><w:alias w:val="Couleur"/><w:tag w:val="couleur"/><w:id w:val="1234"/><w:dropDownList>)"
            R"(<w:listItem w:displayText="Rouge" w:value="Rouge"/><w:listItem w:displayText="Vert" w:value="Vert"/></w:dropDownList></w:sdtPr>)"
            R"(<w:sdtContent><w:r><w:t>Vert</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t xml:space="preserve"> et </w:t></w:r>)"
            R"(<w:sdt><w:sdtPr><w:id w:val="99"/><w:placeholder><w:docPart w:val="DefaultPlaceholder_1"/></w:placeholder><w:showingPlcHdr/></w:sdtPr>)"
            R"(<w:sdtContent><w:r><w:t>%1</w:t></w:r></w:sdtContent></w:sdt></w:p>)")
              .arg(s(Aide))
        + s(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid><w:tr>)")
        + s(R"(<w:sdt><w:sdtPr><w:tag w:val="case"/></w:sdtPr><w:sdtContent>)") + cellule.arg(s("A"))
        + s("</w:sdtContent></w:sdt>") + cellule.arg(s("B")) + s("</w:tr>")
        + s(R"(<w:sdt><w:sdtPr><w:tag w:val="ligne"/></w:sdtPr><w:sdtContent><w:tr>)") + cellule.arg(s("C"))
        + cellule.arg(s("D")) + s("</w:tr></w:sdtContent></w:sdt></w:tbl>") + para(texte(s("Fin")));
}

} // namespace

TEST(EcrivainDocxRecus, ControlesDeContenuGardes)
{
    const DocumentTexte lu = fixtures::lire(corpsAvecControles());
    const QString attendu = s("Sommaire\nChapitre 1\nCouleur : Vert et ") + s(Aide) + s("\nA\nB\nC\nD\nFin\n");
    ASSERT_EQ(lu.corps.string(), attendu);
    EXPECT_TRUE(lu.remarques.contains(
        s("contrôles de contenu (listes déroulantes, textes à remplir…) gardés autour de leur texte, mais non montrés")));
    // Around the two first paragraphs, marks included; around "Vert" only.
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::controle(), 8).isValid());
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::controle(), 19).isValid());
    EXPECT_FALSE(lu.corps.attribute(AttributsVL::controle(), 20).isValid());
    const int vert = int(attendu.indexOf(s("Vert")));
    EXPECT_TRUE(lu.corps.attribute(AttributsVL::controle(), vert).isValid());
    EXPECT_FALSE(lu.corps.attribute(AttributsVL::controle(), vert + 4).isValid());

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto corps = d.child("w:document").child("w:body");
    // Around paragraphs, with the properties of its end.
    const auto sommaire = corps.first_child();
    ASSERT_EQ(std::string(sommaire.name()), "w:sdt");
    EXPECT_EQ(attr(sommaire.select_node(".//w:docPartGallery").node(), "w:val"), "Table of Contents");
    EXPECT_TRUE(sommaire.child("w:sdtEndPr").child("w:rPr").child("w:b"));
    EXPECT_EQ(tous(sommaire, "w:sdtContent/w:p").size(), 2u);
    // Inside a paragraph: the drop-down with its choices, the placeholder still showing.
    const auto liste = un(d, "//w:p/w:sdt[w:sdtPr/w:tag/@w:val='couleur']");
    ASSERT_TRUE(liste);
    EXPECT_EQ(tous(liste, ".//w:listItem").size(), 2u);
    EXPECT_EQ(std::string(liste.select_node("w:sdtContent/w:r/w:t").node().text().get()), "Vert");
    const auto aide = un(d, "//w:p/w:sdt[w:sdtPr/w:id/@w:val='99']");
    ASSERT_TRUE(aide);
    EXPECT_TRUE(aide.child("w:sdtPr").child("w:showingPlcHdr"));
    // Around a cell and around a row.
    const auto lignes = tous(d, "//w:tbl/*[self::w:tr or self::w:sdt]");
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(std::string(lignes[0].name()), "w:tr");
    EXPECT_EQ(attr(lignes[0].select_node("w:sdt/w:sdtPr/w:tag").node(), "w:val"), "case");
    EXPECT_EQ(std::string(lignes[0].select_node("w:sdt/w:sdtContent/w:tc//w:t").node().text().get()), "A");
    EXPECT_EQ(std::string(lignes[1].name()), "w:sdt");
    EXPECT_EQ(attr(lignes[1].select_node("w:sdtPr/w:tag").node(), "w:val"), "ligne");
    EXPECT_EQ(tous(lignes[1], "w:sdtContent/w:tr/w:tc").size(), 2u);
    allerRetour(lu);

    // The placeholder replaced by the user's words: written filled in. The drop-down's text
    // deleted: the control goes with it.
    MutableAttributedString t(lu.corps);
    const int debutAide = int(attendu.indexOf(s(Aide)));
    t.replaceCharacters(Range(debutAide, int(s(Aide).size())), AttributedString(s("Durand"), t.attributes(debutAide)));
    t.deleteCharacters(Range(vert, 4));
    DocumentTexte edite = lu;
    edite.corps = t.copy();
    Paquet q(edite);
    const auto &e = q.xml(s("word/document.xml"));
    const auto rempli = un(e, "//w:p/w:sdt[w:sdtPr/w:id/@w:val='99']");
    ASSERT_TRUE(rempli);
    EXPECT_FALSE(rempli.child("w:sdtPr").child("w:showingPlcHdr"));
    EXPECT_TRUE(rempli.child("w:sdtPr").child("w:placeholder"));
    EXPECT_EQ(std::string(rempli.select_node("w:sdtContent/w:r/w:t").node().text().get()), "Durand");
    EXPECT_FALSE(un(e, "//w:sdt[w:sdtPr/w:tag/@w:val='couleur']"));
}

TEST(EcrivainDocxRecus, ControleAvantUneFinDeSection)
{
    // The last paragraph of a section inside a control: the section's properties stand after
    // the control (one inside a control ends no section), and the document reads back the same.
    const QString corps =
        s(R"(<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent>)") + para(texte(s("A"))) + s("</w:sdtContent></w:sdt>")
        + s(R"(<w:p><w:pPr><w:sectPr><w:cols w:num="2" w:space="720"/></w:sectPr></w:pPr></w:p>)") + para(texte(s("B")))
        + s(R"(<w:sectPr><w:cols w:space="720"/></w:sectPr>)");
    const DocumentTexte lu = fixtures::lire(corps);
    ASSERT_EQ(lu.corps.string(), s("A\n") + QChar(0x1D) + s("B\n"));
    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    EXPECT_EQ(tous(d, "//w:sectPr").size(), 2u);
    EXPECT_FALSE(un(d, "//w:sdt//w:sectPr"));
    EXPECT_EQ(attr(un(d, "/w:document/w:body/w:p/w:pPr/w:sectPr/w:cols"), "w:num"), "2");
    const DocumentTexte relu = allerRetour(lu);
    EXPECT_EQ(relu.corps.attribute(AttributsVL::finSection(), 2).object<FinSection>()->colonnes(), 2);
}

TEST(EcrivainDocxRecus, ChaqueFinDeSectionGardeeAvecSesEntetesCommeLibreOfficeLesEcrit)
{
    // Sections as LibreOffice ends them around a table of contents and tables: the title page's
    // in the last paragraph of its table of contents (inside the content control), with its own
    // default and first-page headers; the next one in an empty paragraph that holds an empty run,
    // its properties before its style, right before a table; the next in an empty paragraph right
    // after a table; the body's last. Each section is written back with its header references,
    // each header part with its text, and the copy saved again is the same.
    const QString reference = s(R"(<w:headerReference w:type="%1" r:id="%2"/>)");
    const QString page = s(R"(<w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/>)"
                           R"(<w:pgMar w:left="1134" w:right="1134" w:gutter="0" w:header="1134" w:top="1580" w:footer="0" w:bottom="1134"/>)"
                           R"(<w:pgNumType w:fmt="decimal"/><w:formProt w:val="false"/><w:textDirection w:val="lrTb"/>)");
    const auto section = [&](const QString &references, const QString &titre = QString()) {
        return s("<w:sectPr>") + references + page + titre + s("</w:sectPr>");
    };
    const QString tableau = s(R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblLayout w:type="fixed"/></w:tblPr>)"
                              R"(<w:tblGrid><w:gridCol w:w="4818"/><w:gridCol w:w="4820"/></w:tblGrid><w:tr>)"
                              R"(<w:tc><w:tcPr><w:tcW w:w="4818" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>A0</w:t></w:r></w:p></w:tc>)"
                              R"(<w:tc><w:tcPr><w:tcW w:w="4820" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>B0</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)");
    const QString corps =
        para(texte(s("Manuel")))
        + s(R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique w:val="true"/></w:docPartObj></w:sdtPr>)"
            R"(<w:sdtContent><w:p><w:pPr><w:pStyle w:val="Titre1"/></w:pPr><w:r><w:t>Sommaire</w:t></w:r></w:p>)")
        + s("<w:p><w:pPr>") + section(reference.arg(s("default"), s("rH1")) + reference.arg(s("first"), s("rH0")), s("<w:titlePg/>"))
        + s("</w:pPr></w:p></w:sdtContent></w:sdt>") + para(texte(s("Chapitre un")))
        + s("<w:p><w:pPr>") + section(reference.arg(s("default"), s("rH2")))
        + s(R"(<w:pStyle w:val="Titre1"/><w:rPr></w:rPr></w:pPr><w:r><w:rPr></w:rPr></w:r></w:p>)") + tableau
        + s("<w:p><w:pPr>") + section(reference.arg(s("default"), s("rH3"))) + s("</w:pPr></w:p>") + para(texte(s("Annexe")))
        + section(reference.arg(s("default"), s("rH4")));
    const auto entete = [](const char *t) { return fixtures::partie("hdr", para(texte(s(t)))); };
    const fixtures::Parties parties{
        {s("word/_rels/document.xml.rels"),
         fixtures::relations({{s("rH0"), s("header0.xml")}, {s("rH1"), s("header1.xml")}, {s("rH2"), s("header2.xml")},
                              {s("rH3"), s("header3.xml")}, {s("rH4"), s("header4.xml")}})},
        {s("word/header0.xml"), entete("Couverture")},
        {s("word/header1.xml"), entete("Sommaire")},
        {s("word/header2.xml"), entete("Corps")},
        {s("word/header3.xml"), entete("Tableaux")},
        {s("word/header4.xml"), entete("Annexe")},
        {s("word/styles.xml"), fixtures::partie("styles", s(R"(<w:style w:type="paragraph" w:styleId="Titre1"><w:name w:val="Titre 1"/>)"
                                                             R"(<w:rPr><w:sz w:val="32"/></w:rPr></w:style>)"))}};
    const DocumentTexte lu = fixtures::lire(corps, parties);
    EXPECT_EQ(lu.corps.string().count(QChar(0x1D)), 3);

    // The header texts of each section's references, by type.
    const auto entetes = [](Paquet &p) {
        std::vector<std::string> r;
        for (const auto &sect : tous(p.xml(s("word/document.xml")), "//w:sectPr")) {
            std::string x;
            for (const auto &ref : tous(sect, "w:headerReference")) {
                std::string cible;
                for (const auto &rel : tous(p.xml(s("word/_rels/document.xml.rels")), "//Relationship"))
                    if (attr(rel, "Id") == attr(ref, "r:id"))
                        cible = attr(rel, "Target");
                x += attr(ref, "w:type") + "=" + un(p.xml(s("word/") + QString::fromStdString(cible)), "//w:t").text().get() + " ";
            }
            r.push_back(x);
        }
        return r;
    };
    const std::vector<std::string> attendues{"default=Sommaire first=Couverture ", "default=Corps ", "default=Tableaux ",
                                             "default=Annexe "};
    Paquet p(lu);
    EXPECT_EQ(entetes(p), attendues);
    const auto &d = p.xml(s("word/document.xml"));
    EXPECT_TRUE(un(d, "//w:sectPr[w:headerReference/@w:type='first']/w:titlePg"));
    // The empty paragraphs as they came: one before the table (its run of nothing aside), one after.
    const auto tbl = un(d, "//w:body/w:tbl");
    ASSERT_TRUE(tbl);
    EXPECT_TRUE(tbl.previous_sibling().child("w:pPr").child("w:sectPr"));
    EXPECT_EQ(attr(tbl.previous_sibling().child("w:pPr").child("w:pStyle"), "w:val"), "Titre1");
    EXPECT_TRUE(tbl.next_sibling().child("w:pPr").child("w:sectPr"));
    EXPECT_EQ(tous(d, "//w:body/w:p[not(.//w:t)][not(w:pPr/w:sectPr)]").size(), 0u) << "no paragraph added";
    const DocumentTexte relu = allerRetour(lu);
    Paquet q(relu);
    EXPECT_EQ(entetes(q), attendues);
}

// ---- As other programs read the saved copy ---------------------------------------------------

TEST(EcrivainDocxRecus, CopieLueParPythonDocxEtLibreOffice)
{
    // One received document holding properties with the title in a field, content controls, a
    // note with its own mark between numbered ones and a shaded paragraph: python-docx reads the
    // copy's properties and controls, LibreOffice shows the title, the controls' text and the
    // notes with their marks.
    const QString corps = corpsAvecControles()
        + para(texte(s("Titre : "))
               + s(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TITLE </w:instrText></w:r>)"
                   R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)")
               + texte(s("Rapport annuel")) + s(R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)"))
        + para(texte(s("Le rapport")) + appelNumerote(1)
               + s(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>*</w:t></w:r>)")
               + texte(s(" et l’enquête")) + appelNumerote(3))
        + s(R"(<w:p><w:pPr><w:shd w:val="clear" w:color="auto" w:fill="E7E6E6"/></w:pPr>)") + texte(s("Code ombré")) + s("</w:p>");
    const QString notes = noteNumerotee(1, "Publiée en janvier.")
        + s(R"(<w:footnote w:id="2"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:t>*</w:t></w:r>)"
            R"(<w:r><w:t xml:space="preserve"> Note à son propre signe.</w:t></w:r></w:p></w:footnote>)")
        + noteNumerotee(3, "Menée auprès de 300 adhérents.");
    fixtures::Parties parties = partiesProprietes();
    parties.append({s("word/footnotes.xml"), notePart(notes)});
    const DocumentTexte lu = fixtures::lire(corps, parties);

    QTemporaryDir dir;
    const QString copie = dir.filePath(s("copie.docx"));
    collecte::ecrireFichier(lu, copie);

    const QString script = s("import sys, docx\n"
                             "d = docx.Document(sys.argv[1])\n"
                             "c = d.core_properties\n"
                             "print(c.title, '|', c.subject, '|', c.author, '|', c.keywords, '|', c.created.isoformat())\n"
                             "b = d.element.body\n"
                             "print(len(b.xpath('.//w:sdt')), len(b.xpath('.//w:dropDownList/w:listItem')), len(b.xpath('.//w:tbl//w:tr')))\n"
                             "print(len(b.xpath('.//w:footnoteReference[@w:customMarkFollows]')), len(b.xpath('.//w:pPr/w:shd')))\n");
    if (const auto lignes = programmes::lignesPythonDocx(script, copie)) {
        ASSERT_GE(lignes->size(), 3);
        EXPECT_EQ(lignes->at(0), s("Rapport annuel | Bilan 2023 | Anne Martin | bilan, comptes | 2019-04-02T08:15:00"));
        EXPECT_EQ(lignes->at(1), s("5 2 2"));
        EXPECT_EQ(lignes->at(2), s("1 1"));
    }

    if (programmes::soffice().isEmpty() || !testsupport::haveProgram(s("pdftotext")))
        GTEST_SKIP() << "LibreOffice or poppler's tools are not available";
    const QString pdf = dir.filePath(s("copie.pdf"));
    const auto r = programmes::convertir(dir.path(), {copie}, s("pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << r.err.toStdString();
    const QString t = QString::fromUtf8(testsupport::run(s("pdftotext"), {pdf, s("-")}, 60000).out);
    // The note with its own mark took no number: the next one is note 2.
    for (const char *m : {"Sommaire", "Couleur : Vert", "Cliquez ici", "Titre : Rapport annuel", "Le rapport1* et l’enquête2\n",
                          "Note à son propre signe.", "Menée auprès de 300 adhérents.", "Code ombré"})
        EXPECT_TRUE(t.contains(s(m))) << m << "\n" << t.toStdString();
}
