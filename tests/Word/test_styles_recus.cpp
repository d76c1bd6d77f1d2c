// A received document keeps its styles of every kind as they came, used or not: its character
// styles (the runs that name them go on naming them, with no formatting of the style written
// again on them), its link and note reference styles, its list styles; and its lists' levels
// keep their indents, tab stops and suffix. What the user formats anew is the run's own.
// Saved twice, it gives the same package.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include <QRegularExpression>

using namespace ecrivaintest;

namespace {

// The styles of a received package: paragraph styles, the character styles a pandoc or a
// python-docx document has (a link's without underline, a code style, the note reference's),
// one that nothing uses, a table style and a list style.
const char *const StylesRecus =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Code"><w:name w:val="Source Code"/><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="22"/><w:qFormat/><w:rPr><w:b/><w:bCs/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Emphasis"><w:name w:val="Emphasis"/><w:basedOn w:val="DefaultParagraphFont"/><w:uiPriority w:val="20"/><w:qFormat/><w:rPr><w:i/><w:iCs/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:customStyle="1" w:styleId="VerbatimChar"><w:name w:val="Verbatim Char"/><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/><w:sz w:val="20"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:color w:val="4F81BD"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="Footnote Reference"/><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="EndnoteAnchor"><w:name w:val="Endnote Anchor"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:customStyle="1" w:styleId="Inutile"><w:name w:val="Inutile"/><w:rPr><w:color w:val="C00000"/></w:rPr></w:style>)"
    R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/></w:tblPr></w:style>)"
    R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(<w:style w:type="numbering" w:styleId="ListeArticles"><w:name w:val="Liste articles"/><w:pPr><w:numPr><w:numId w:val="7"/></w:numPr></w:pPr></w:style>)";

QString run(const char *style, const char *texte, const char *propres = "")
{
    const QString rStyle = *style ? s(R"(<w:rStyle w:val="%1"/>)").arg(s(style)) : QString();
    return s(R"(<w:r><w:rPr>%1%2</w:rPr><w:t xml:space="preserve">%3</w:t></w:r>)").arg(rStyle, s(propres), s(texte));
}

// A body naming those styles: a strong and an emphasised word, code in a paragraph of text
// and in a code paragraph (whose font the code style gives again), a link, a footnote's call
// and an endnote's, and a paragraph of the list style's list.
DocumentTexte recu()
{
    const QString corps =
        s("<w:p>") + run("", "Du texte ") + run("Strong", "fort") + run("", " et ") + run("Emphasis", "accentué")
        + run("", " avec ") + run("VerbatimChar", "code()") + run("", " et un ")
        + s(R"(<w:hyperlink r:id="rIdLien">)") + run("Hyperlink", "lien") + s("</w:hyperlink>")
        + run("", " et une note")
        + s(R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>)")
        + run("", " puis une autre")
        + s(R"(<w:r><w:rPr><w:rStyle w:val="EndnoteAnchor"/></w:rPr><w:endnoteReference w:id="2"/></w:r>)") + s("</w:p>")
        + s(R"(<w:p><w:pPr><w:pStyle w:val="Code"/></w:pPr>)") + run("VerbatimChar", "x = 1") + s("</w:p>")
        + s(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="7"/></w:numPr></w:pPr>)") + run("", "Article")
        + s("</w:p>");
    const QString note = s(R"(<w:footnote w:id="1"><w:p><w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr>)"
                           R"(<w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> La note.</w:t></w:r></w:p></w:footnote>)");
    const QString noteFin = s(R"(<w:endnote w:id="2"><w:p><w:r><w:rPr><w:rStyle w:val="EndnoteAnchor"/></w:rPr>)"
                              R"(<w:endnoteRef/></w:r><w:r><w:t xml:space="preserve"> La note de fin.</w:t></w:r></w:p></w:endnote>)");
    const QString numerotation =
        s(R"(<w:abstractNum w:abstractNumId="3"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
          R"(<w:lvlText w:val="Art. %1"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="720"/></w:pPr></w:lvl>)"
          R"(</w:abstractNum><w:num w:numId="7"><w:abstractNumId w:val="3"/></w:num>)");
    const QByteArray relations = fixtures::relations({{s("rIdLien"), s("https://exemple.fr/"), true}});
    return fixtures::lire(corps, {{s("word/styles.xml"), fixtures::partie("styles", s(StylesRecus))},
                                  {s("word/numbering.xml"), fixtures::partie("numbering", numerotation)},
                                  {s("word/footnotes.xml"), fixtures::partie("footnotes", note)},
                                  {s("word/endnotes.xml"), fixtures::partie("endnotes", noteFin)},
                                  {s("word/_rels/document.xml.rels"), relations}});
}

// The w:style elements of a styles part, by identifier, as their XML text.
std::map<std::string, std::string> stylesParId(const QByteArray &xml)
{
    pugi::xml_document d;
    d.load_buffer(xml.constData(), size_t(xml.size()));
    std::map<std::string, std::string> r;
    for (auto st : d.child("w:styles").children("w:style"))
        r.emplace(attr(st, "w:styleId"), xmlDe(st));
    return r;
}

// The runs of a part whose text (or note reference) is `texte`, with their properties.
pugi::xml_node runDe(const pugi::xml_node &racine, const char *texte)
{
    for (auto r : tous(racine, "//w:r"))
        if (std::string(r.child("w:t").text().get()) == texte)
            return r;
    return {};
}

// The names of the run properties set on a run, rStyle aside.
std::vector<std::string> proprietes(const pugi::xml_node &r)
{
    std::vector<std::string> noms;
    for (auto c : r.child("w:rPr").children())
        if (std::string(c.name()) != "w:rStyle")
            noms.push_back(c.name());
    return noms;
}

} // namespace

TEST(StylesRecus, GardesCommeIlsSontVenusEtNommesParLeursRuns)
{
    const DocumentTexte d = recu();
    Paquet p(d);

    // Every style of the package, used or not, as it came (the list style's list under the
    // number the saved package gives it).
    const auto ecrits = stylesParId(p.brut(s("word/styles.xml")));
    const auto lus = stylesParId(fixtures::partie("styles", s(StylesRecus)));
    for (const auto &[id, xml] : lus) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(ecrits.count(id));
        if (id != "ListeArticles")
            EXPECT_EQ(ecrits.at(id), xml);
    }
    for (const char *id : {"DefaultParagraphFont", "Hyperlink", "FootnoteReference", "NoList", "TableNormal"})
        EXPECT_EQ(std::count_if(ecrits.begin(), ecrits.end(), [&](const auto &e) { return e.first == id; }), 1) << id;
    // Its list: one the numbering part defines, numbered as the paragraph of that list is.
    const pugi::xml_document &styles = p.xml(s("word/styles.xml"));
    const std::string numIdStyle =
        attr(un(styles, "//w:style[@w:styleId='ListeArticles']/w:pPr/w:numPr/w:numId"), "w:val");
    const pugi::xml_document &document = p.xml(s("word/document.xml"));
    EXPECT_EQ(numIdStyle, attr(un(document, "//w:body/w:p[3]/w:pPr/w:numPr/w:numId"), "w:val"));
    EXPECT_TRUE(un(p.xml(s("word/numbering.xml")),
                   (std::string("//w:num[@w:numId='") + numIdStyle + "']").c_str()));

    // The runs name their styles, with nothing of what the styles give written on them.
    struct Cas {
        const char *texte;
        const char *style;
    };
    for (const Cas &c : {Cas{"fort", "Strong"}, Cas{"accentué", "Emphasis"}, Cas{"code()", "VerbatimChar"},
                         Cas{"lien", "Hyperlink"}, Cas{"x = 1", "VerbatimChar"}, Cas{"Du texte ", ""}}) {
        SCOPED_TRACE(c.texte);
        const pugi::xml_node r = runDe(document, c.texte);
        ASSERT_TRUE(r);
        EXPECT_EQ(attr(r.child("w:rPr").child("w:rStyle"), "w:val"), c.style);
        EXPECT_TRUE(proprietes(r).empty()) << xmlDe(r);
    }
    // The notes' calls and marks name theirs too (saying again that they are raised, as the
    // writer says it of every call).
    for (const auto &[partie, chemin, style] :
         {std::tuple{"word/document.xml", "//w:r[w:footnoteReference]", "FootnoteReference"},
          std::tuple{"word/document.xml", "//w:r[w:endnoteReference]", "EndnoteAnchor"},
          std::tuple{"word/footnotes.xml", "//w:r[w:footnoteRef]", "FootnoteReference"},
          std::tuple{"word/endnotes.xml", "//w:r[w:endnoteRef]", "EndnoteAnchor"}}) {
        SCOPED_TRACE(chemin);
        const pugi::xml_node r = un(p.xml(s(partie)), chemin);
        ASSERT_TRUE(r);
        EXPECT_EQ(attr(r.child("w:rPr").child("w:rStyle"), "w:val"), style);
        EXPECT_EQ(proprietes(r), std::vector<std::string>{"w:vertAlign"}) << xmlDe(r);
    }

    // Read back, the text looks as it did; saved again, the same package.
    const DocumentTexte relu = relectureStable(d);
    const QString t = d.corps.string();
    for (const char *mot : {"Du", "fort", "accentué", "code()", "lien", "x = 1", "Article"}) {
        const int i = int(t.indexOf(s(mot)));
        SCOPED_TRACE(mot);
        for (const QString &cle : {Attr::Font, Attr::ForegroundColor, Attr::BaselineOffset, AttributsVL::styleCaractere()})
            EXPECT_EQ(relu.corps.attribute(cle, i), d.corps.attribute(cle, i)) << cle.toStdString();
    }
}

TEST(StylesRecus, CeQueLUtilisateurMetEnFormeResteLeSien)
{
    // A word of a run in a character style made bold, the emphasis taken off another: the runs
    // still name their styles, and say only what the user changed.
    const DocumentTexte d = recu();
    MutableAttributedString corps(d.corps);
    const QString t = corps.string();
    const Range code(int(t.indexOf(s("code()"))), 4);
    const FontDescriptor f = corps.attribute(Attr::Font, code.location).font();
    corps.addAttribute(Attr::Font, FontDescriptor(f.family, f.pointSize, true, f.italic), code);
    const Range accent(int(t.indexOf(s("accentué"))), 8);
    const FontDescriptor g = corps.attribute(Attr::Font, accent.location).font();
    corps.addAttribute(Attr::Font, FontDescriptor(g.family, g.pointSize, g.bold, false), accent);
    DocumentTexte modifie = d;
    modifie.corps = corps.copy();

    Paquet p(modifie);
    const pugi::xml_document &document = p.xml(s("word/document.xml"));
    const pugi::xml_node gras = runDe(document, "code");
    ASSERT_TRUE(gras);
    EXPECT_EQ(attr(gras.child("w:rPr").child("w:rStyle"), "w:val"), "VerbatimChar");
    EXPECT_EQ(proprietes(gras), (std::vector<std::string>{"w:b", "w:bCs"}));
    const pugi::xml_node reste = runDe(document, "()");
    ASSERT_TRUE(reste);
    EXPECT_EQ(attr(reste.child("w:rPr").child("w:rStyle"), "w:val"), "VerbatimChar");
    EXPECT_TRUE(proprietes(reste).empty());
    const pugi::xml_node droit = runDe(document, "accentué");
    ASSERT_TRUE(droit);
    EXPECT_EQ(attr(droit.child("w:rPr").child("w:rStyle"), "w:val"), "Emphasis");
    EXPECT_EQ(proprietes(droit), (std::vector<std::string>{"w:i", "w:iCs"}));
    EXPECT_EQ(attr(droit.child("w:rPr").child("w:i"), "w:val"), "0");

    // Read back: what the user did shows.
    const DocumentTexte relu = relectureStable(modifie);
    EXPECT_TRUE(relu.corps.attribute(Attr::Font, code.location).font().bold);
    EXPECT_FALSE(relu.corps.attribute(Attr::Font, code.location + 4).font().bold);
    EXPECT_FALSE(relu.corps.attribute(Attr::Font, accent.location).font().italic);
}

TEST(StylesRecus, UnLienQuiNEnEstPlusUnPerdSonStyle)
{
    // The link style gives the text nothing the views show (links are shown their own way):
    // once the text is no longer a link, it names no link style.
    const DocumentTexte d = recu();
    MutableAttributedString corps(d.corps);
    const Range lien(int(corps.string().indexOf(s("lien"))), 4);
    corps.removeAttribute(Attr::Link, lien);
    DocumentTexte modifie = d;
    modifie.corps = corps.copy();
    Paquet p(modifie);
    const pugi::xml_node r = runDe(p.xml(s("word/document.xml")), "lien");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r.child("w:rPr").child("w:rStyle")) << xmlDe(r);
}

TEST(StylesRecus, UnStyleQueLePaquetNeGardePasNEstPasNomme)
{
    // Text that names a character style the document does not keep (pasted from another one)
    // is written with its own formatting and no style.
    const DocumentTexte d = recu();
    DocumentTexte autre = documentAvec(d.corps);
    Paquet p(autre);
    const pugi::xml_node r = runDe(p.xml(s("word/document.xml")), "fort");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r.child("w:rPr").child("w:rStyle")) << xmlDe(r);
    EXPECT_TRUE(r.child("w:rPr").child("w:b"));
}

TEST(StylesRecus, LesDocumentsDeVelmoraGardentLeursStyles)
{
    // A document made here is written with the writer's own character and list styles; read
    // back and saved again, it gives the same package.
    MutableAttributedString corps;
    corps.append(s("Un "), Attributes{{Attr::Font, FontDescriptor(s("Carlito"), 11, false, false)}});
    corps.append(s("lien"), Attributes{{Attr::Font, FontDescriptor(s("Carlito"), 11, false, false)},
                                      {Attr::Link, QUrl(s("https://exemple.fr/"))}});
    corps.append(s(".\n"), Attributes{{Attr::Font, FontDescriptor(s("Carlito"), 11, false, false)}});
    const DocumentTexte d = documentAvec(corps.copy());
    Paquet p(d);
    const auto ecrits = stylesParId(p.brut(s("word/styles.xml")));
    EXPECT_NE(ecrits.at("Hyperlink").find("0563C1"), std::string::npos);
    EXPECT_EQ(attr(un(p.xml(s("word/document.xml")), "//w:hyperlink/w:r/w:rPr/w:rStyle"), "w:val"), "Hyperlink");
    relectureStable(d);
}

// ---- A list level's indent -------------------------------------------------------------

namespace {

// A list of two levels whose labels are followed by a space, each level with a number tab at
// 0 and its own indent (the second level's text at 907 twips, its label 454 before it).
const char *const NiveauxRecus =
    R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>)"
    R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="upperLetter"/><w:suff w:val="space"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:tabs><w:tab w:val="num" w:pos="0"/></w:tabs><w:ind w:left="454" w:hanging="454"/></w:pPr></w:lvl>)"
    R"(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:suff w:val="space"/><w:lvlText w:val="%1.%2."/><w:lvlJc w:val="left"/><w:pPr><w:tabs><w:tab w:val="num" w:pos="0"/></w:tabs><w:ind w:left="907" w:hanging="454"/></w:pPr></w:lvl>)"
    R"x(<w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%3)"/><w:lvlJc w:val="right"/><w:pPr><w:ind w:left="1361" w:hanging="227"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>)x"
    R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";

QString item(int niveau, const char *texte)
{
    return s(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>%2</w:t></w:r></w:p>)")
        .arg(niveau)
        .arg(s(texte));
}

DocumentTexte listeRecue()
{
    return fixtures::lire(item(0, "Premier") + item(1, "Un") + item(1, "Deux") + item(0, "Second") + item(1, "Trois"),
                          {{s("word/numbering.xml"), fixtures::partie("numbering", s(NiveauxRecus))}});
}

// The w:lvl elements of an abstract numbering definition, by level, as their XML text.
std::map<std::string, std::string> niveaux(const QByteArray &xml)
{
    pugi::xml_document d;
    d.load_buffer(xml.constData(), size_t(xml.size()));
    std::map<std::string, std::string> r;
    for (auto l : d.child("w:numbering").child("w:abstractNum").children("w:lvl"))
        r.emplace(attr(l, "w:ilvl"), xmlDe(l));
    return r;
}

} // namespace

TEST(NiveauxRecus, RetraitsTabulationsEtSuffixeCommeIlsSontVenus)
{
    const DocumentTexte d = listeRecue();
    Paquet p(d);
    // Each level as it came, the one no paragraph uses too.
    const auto lus = niveaux(fixtures::partie("numbering", s(NiveauxRecus)));
    const auto ecrits = niveaux(p.brut(s("word/numbering.xml")));
    for (const char *i : {"0", "1", "2"}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ecrits.count(i));
        EXPECT_EQ(ecrits.at(i), lus.at(i));
    }
    // Its paragraphs say the level's indent and no tab stop of their own.
    const pugi::xml_document &document = p.xml(s("word/document.xml"));
    for (const auto &[n, gauche, retrait] : {std::tuple{1, "454", "454"}, std::tuple{2, "907", "454"}}) {
        const std::string chemin = "//w:body/w:p[" + std::to_string(n) + "]/w:pPr";
        const pugi::xml_node pPr = un(document, chemin.c_str());
        SCOPED_TRACE(xmlDe(pPr));
        EXPECT_EQ(attr(pPr.child("w:ind"), "w:left"), gauche);
        EXPECT_EQ(attr(pPr.child("w:ind"), "w:hanging"), retrait);
        EXPECT_FALSE(pPr.child("w:tabs"));
    }
    relectureStable(d);
}

TEST(NiveauxRecus, UnNiveauReditParLUtilisateurEstLeSien)
{
    // The items of the second level moved 18 pt right: that level is written with its new
    // indents; the first one stays as it came.
    const DocumentTexte d = listeRecue();
    MutableAttributedString corps(d.corps);
    const QString t = corps.string();
    for (const char *texte : {"Un", "Deux", "Trois"}) {
        const qsizetype debut = t.lastIndexOf(QLatin1Char('\n'), t.indexOf(s(texte))) + 1;
        const Range paragraphe(int(debut), int(t.indexOf(QLatin1Char('\n'), debut) - debut + 1));
        ParagraphStyle ps = corps.attribute(Attr::ParagraphStyle, paragraphe.location).paragraphStyle();
        ps.headIndent += 18;
        for (TextTab &tab : ps.tabStops)
            if (tab.location > 1)
                tab.location += 18;
        corps.addAttribute(Attr::ParagraphStyle, ps, paragraphe);
    }
    DocumentTexte modifie = d;
    modifie.corps = corps.copy();
    Paquet p(modifie);
    const auto lus = niveaux(fixtures::partie("numbering", s(NiveauxRecus)));
    const auto ecrits = niveaux(p.brut(s("word/numbering.xml")));
    EXPECT_EQ(ecrits.at("0"), lus.at("0"));
    EXPECT_NE(ecrits.at("1"), lus.at("1"));
    const pugi::xml_node pPr = un(p.xml(s("word/document.xml")), "//w:body/w:p[2]/w:pPr");
    EXPECT_EQ(attr(pPr.child("w:ind"), "w:left"), "1267");
    EXPECT_EQ(attr(pPr.child("w:ind"), "w:hanging"), "454");
    relectureStable(modifie);
}
