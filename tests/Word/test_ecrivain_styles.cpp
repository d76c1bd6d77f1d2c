// word/styles.xml and the style definitions the body is written against.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/IndexStyles.h"

using namespace ecrivaintest;

namespace {

pugi::xml_node styles(Paquet &p)
{
    return p.xml(s("word/styles.xml")).child("w:styles");
}

pugi::xml_node style(Paquet &p, const char *id)
{
    for (auto st : styles(p).children("w:style"))
        if (attr(st, "w:styleId") == id)
            return st;
    return {};
}

std::vector<std::string> idsParagraphes(Paquet &p)
{
    std::vector<std::string> ids;
    for (auto st : styles(p).children("w:style"))
        if (attr(st, "w:type") == "paragraph")
            ids.push_back(attr(st, "w:styleId"));
    return ids;
}

// A body of n paragraphs ending in the given font, each with a line feed.
AttributedString paragraphes(int n, const FontDescriptor &f, const QString &style = QString())
{
    MutableAttributedString t;
    Attributes a{{Attr::Font, f}};
    if (!style.isEmpty())
        a.insert(AttributsVL::styleParagraphe(), style);
    for (int i = 0; i < n; ++i)
        t.append(s("Texte\n"), a);
    return t;
}

StyleDocument styleDoc(const char *id, const char *nom, std::optional<QString> parent = std::nullopt)
{
    return StyleDocument(s(id), s(nom), std::move(parent));
}

} // namespace

TEST(EcrivainStyles, ValeursParDefautEtStylesFixes)
{
    Paquet p(documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11))));
    const auto defauts = styles(p).child("w:docDefaults");
    EXPECT_EQ(xmlDe(defauts),
              "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" "
              "w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang "
              "w:val=\"fr-FR\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
              "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    // The 11 built-in styles in table order, then the fixed ones.
    EXPECT_EQ(idsParagraphes(p), (std::vector<std::string>{"Normal", "Title", "Subtitle", "Heading1", "Heading2",
                                                           "Heading3", "Quote", "ListParagraph", "FootnoteText",
                                                           "Header", "Footer"}));
    std::vector<std::string> autres;
    for (auto st : styles(p).children("w:style"))
        if (attr(st, "w:type") != "paragraph")
            autres.push_back(attr(st, "w:styleId"));
    EXPECT_EQ(autres, (std::vector<std::string>{"DefaultParagraphFont", "Hyperlink", "FootnoteReference", "TableNormal",
                                                "TableGrid", "NoList"}));
    EXPECT_EQ(tous(style(p, "TableGrid"), "w:tblPr/w:tblBorders/*").size(), 6u);

    // "Normal" is the default and differs from the document defaults by its spacing.
    EXPECT_EQ(xmlDe(style(p, "Normal")),
              "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
              "<w:qFormat/><w:pPr><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:style>");
    // Heading1: keep with next, outline level, its own differences from Normal.
    EXPECT_EQ(xmlDe(style(p, "Heading1")),
              "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn "
              "w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:spacing "
              "w:before=\"360\"/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:color w:val=\"1F3864\"/>"
              "<w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/></w:rPr></w:style>");
    EXPECT_EQ(xmlDe(style(p, "Quote").child("w:pPr")),
              "<w:pPr><w:spacing w:before=\"120\"/><w:ind w:left=\"720\" w:right=\"720\"/></w:pPr>");
}

TEST(EcrivainStyles, RecolteDeNormal)
{
    // Most paragraphs end in black Calibri 12 pt: Normal takes that size.
    MutableAttributedString t;
    t.append(paragraphes(3, FontDescriptor(s("Carlito"), 12)));
    t.append(paragraphes(1, FontDescriptor(s("Carlito"), 14, true)));
    Paquet p(documentAvec(t));
    EXPECT_EQ(xmlDe(style(p, "Normal").child("w:rPr")), "<w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>");
    // Styles based on Normal are written against the harvested Normal.
    EXPECT_EQ(xmlDe(style(p, "Quote").child("w:rPr")),
              "<w:rPr><w:i/><w:iCs/><w:color w:val=\"404040\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr>");
    // The 12 pt paragraphs carry no run properties of their own; without a
    // paragraph style their spacing is the system's, which differs from Normal's.
    const auto corps = un(p.xml(s("word/document.xml")), "/w:document/w:body");
    EXPECT_EQ(xmlDe(corps.first_child()),
              "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:t>"
              "Texte</w:t></w:r></w:p>");
}

TEST(EcrivainStyles, StylesDuDocument)
{
    DocumentTexte d = documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11)));
    StyleDocument titre = styleDoc("Heading1", "Titre 1");
    titre.taille = 20;
    StyleDocument corps = styleDoc("Corps", "Corps", s("Normal"));
    corps.police = s("Carlito");
    corps.taille = 10.5;
    corps.premiereLigne = -18;
    corps.avant = 6;
    corps.interligne = 1.15;
    corps.alignement = TextAlignment::Justified;
    corps.gras = false;
    corps.couleur = QColor(0x11, 0x22, 0x33);
    StyleDocument doublon = styleDoc("Corps", "Autre");
    d.styles = {titre, corps, doublon};
    Paquet p(d);
    // A built-in style keeps the standard name other programs know it by.
    EXPECT_EQ(xmlDe(style(p, "Heading1")),
              "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:next "
              "w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:outlineLvl w:val=\"0\"/></w:pPr>"
              "<w:rPr><w:sz w:val=\"40\"/><w:szCs w:val=\"40\"/></w:rPr></w:style>");
    EXPECT_EQ(xmlDe(style(p, "Corps")),
              "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Corps\"><w:name w:val=\"Corps\"/>"
              "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:before=\"120\" w:line=\"276\" "
              "w:lineRule=\"auto\"/><w:ind w:hanging=\"360\"/><w:jc w:val=\"both\"/></w:pPr><w:rPr><w:rFonts "
              "w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/><w:b w:val=\"0\"/>"
              "<w:bCs w:val=\"0\"/><w:color w:val=\"112233\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/></w:rPr></w:style>");
    // One element per identifier; the document's styles come first.
    EXPECT_EQ(idsParagraphes(p), (std::vector<std::string>{"Heading1", "Corps", "Normal", "Title", "Subtitle",
                                                           "Heading2", "Heading3", "Quote", "ListParagraph",
                                                           "FootnoteText", "Header", "Footer"}));
}

TEST(EcrivainStyles, StyleDocumentDeCasseDifferente)
{
    DocumentTexte d = documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11)));
    d.styles = {styleDoc("heading1", "Titre")};
    Paquet p(d);
    const auto ids = idsParagraphes(p);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "Heading1"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "heading1"), 1);

    // ... unless a paragraph uses the built-in one.
    MutableAttributedString t(paragraphes(1, FontDescriptor(s("Carlito"), 11), s("Heading1")));
    d.corps = t;
    Paquet p2(d);
    const auto ids2 = idsParagraphes(p2);
    EXPECT_EQ(std::count(ids2.begin(), ids2.end(), "Heading1"), 1);
    EXPECT_EQ(std::count(ids2.begin(), ids2.end(), "heading1"), 1);
}

TEST(EcrivainStyles, StyleUtiliseNonDefini)
{
    Paquet p(documentAvec(paragraphes(2, FontDescriptor(s("Carlito"), 13), s("Heading4"))));
    const auto st = style(p, "Heading4");
    ASSERT_TRUE(st);
    EXPECT_EQ(attr(st, "w:customStyle"), "1");
    EXPECT_EQ(attr(st.child("w:name"), "w:val"), "Heading4");
    EXPECT_EQ(attr(st.child("w:basedOn"), "w:val"), "Normal");
    EXPECT_EQ(xmlDe(st.child("w:rPr")), "<w:rPr><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/></w:rPr>");
    EXPECT_EQ(idsParagraphes(p).back(), "Heading4");
    // its paragraphs refer to it and carry no run properties
    const auto p0 = un(p.xml(s("word/document.xml")), "/w:document/w:body/w:p");
    EXPECT_EQ(xmlDe(p0.child("w:pPr").first_child()), "<w:pStyle w:val=\"Heading4\"/>");
    EXPECT_EQ(xmlDe(p0.child("w:r")), "<w:r><w:t>Texte</w:t></w:r>");
}

TEST(EcrivainStyles, ParentsEnCycle)
{
    DocumentTexte d = documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11)));
    StyleDocument a = styleDoc("A", "A", s("B"));
    a.taille = 9;
    StyleDocument b = styleDoc("B", "B", s("A"));
    b.gras = true;
    StyleDocument c = styleDoc("C", "C", s("C"));
    c.italique = true;
    d.styles = {a, b, c};
    Paquet p(d);
    ASSERT_TRUE(style(p, "A"));
    ASSERT_TRUE(style(p, "B"));
    ASSERT_TRUE(style(p, "C"));
    // The loop is cut at the first repeated style: walking from A, B leads back to
    // A, so B is written without parent, with its own values; a style based on
    // itself likewise.
    EXPECT_EQ(attr(style(p, "A").child("w:basedOn"), "w:val"), "B");
    EXPECT_FALSE(style(p, "B").child("w:basedOn"));
    EXPECT_EQ(xmlDe(style(p, "B").child("w:rPr")), "<w:rPr><w:b/><w:bCs/></w:rPr>");
    EXPECT_FALSE(style(p, "C").child("w:basedOn"));
    EXPECT_EQ(xmlDe(style(p, "C").child("w:rPr")), "<w:rPr><w:i/><w:iCs/></w:rPr>");
    // Read back, the chain ends.
    const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
    for (const StyleDocument &st : relu.styles)
        if (st.id == u"B" || st.id == u"C")
            EXPECT_FALSE(st.parent.has_value()) << st.id.toStdString();
}

TEST(EcrivainStyles, ParentInconnuEtValeursNonFinies)
{
    DocumentTexte d = documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11), s("X")));
    StyleDocument x = styleDoc("X", "X", s("Inconnu"));
    x.taille = std::nan("");
    x.avant = INFINITY;
    x.retraitGauche = 36;
    d.styles = {x};
    Paquet p(d);
    const auto st = style(p, "X");
    EXPECT_FALSE(st.child("w:basedOn"));
    EXPECT_EQ(xmlDe(st.child("w:pPr")), "<w:pPr><w:ind w:left=\"720\"/></w:pPr>");
    EXPECT_FALSE(st.child("w:rPr"));
    EXPECT_FALSE(p.texte(s("word/styles.xml")).contains(s("nan")));
    // The paragraph, without indent of its own, is written against the style's 36 pt.
    const auto p0 = un(p.xml(s("word/document.xml")), "/w:document/w:body/w:p");
    EXPECT_EQ(attr(p0.child("w:pPr").child("w:pStyle"), "w:val"), "X");
    EXPECT_EQ(xmlDe(p0.child("w:pPr").child("w:ind")), "<w:ind w:left=\"0\"/>");
}

TEST(EcrivainStyles, LongueChaineDeParents)
{
    // A hostile file can chain styles very deeply: the conversion walks the chain without
    // recursion, and writes no chain longer than a reader takes one (IndexStyles::ChaineMax
    // styles): every ChaineMax styles down from the root, a style starts a chain of its own.
    DocumentTexte d = documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11), s("S49999")));
    const int n = 50000;
    d.styles.reserve(n);
    for (int i = 0; i < n; ++i) {
        StyleDocument st(s("S%1").arg(i), s("S%1").arg(i), i > 0 ? std::optional<QString>(s("S%1").arg(i - 1)) : std::nullopt);
        if (i == 0)
            st.taille = 9;
        d.styles.append(st);
    }
    EcrivainDocx::Statistiques stats;
    const QByteArray octets = EcrivainDocx::ecrire(d, momentFixe(), stats);
    EXPECT_LE(stats.stylesParcourus, IndexStyles::ChaineMax);
    Paquet p(d);
    const auto st = style(p, "S49999");
    ASSERT_TRUE(st);
    EXPECT_EQ(attr(st.child("w:basedOn"), "w:val"), "S49998");
    const int max = IndexStyles::ChaineMax;
    for (const int i : {max - 1, max + 1, 2 * max - 1, 2 * max + 1})
        EXPECT_EQ(attr(style(p, qPrintable(s("S%1").arg(i))).child("w:basedOn"), "w:val"), qPrintable(s("S%1").arg(i - 1)));
    for (const int i : {max, 2 * max, 195 * max})
        EXPECT_FALSE(style(p, qPrintable(s("S%1").arg(i))).child("w:basedOn")) << i;
    // The paragraph's style is as a reader takes it: without the root's 9 pt, far up its chain;
    // its run, in the style's size, says nothing of it.
    const auto r = un(p.xml(s("word/document.xml")), "/w:document/w:body/w:p/w:r");
    EXPECT_FALSE(r.child("w:rPr").child("w:sz"));
}

TEST(EcrivainStyles, LesStylesDUneLongueBoucleSontCherchesUneFoisChacun)
{
    // 100 000 styles based on each other in a loop, 100 paragraphs each in one of them: each
    // paragraph's style is looked up its chain once (at most IndexStyles::ChaineMax styles
    // climbed, each found by its id), not along the whole loop with a search of the list at
    // every step.
    const int n = 100000, paragraphes = 100;
    MutableAttributedString corps;
    for (int k = 0; k < paragraphes; ++k)
        corps.append(s("Texte\n"), Attributes{{Attr::Font, FontDescriptor(s("Carlito"), 11)},
                                              {AttributsVL::styleParagraphe(), s("S%1").arg(k * (n / paragraphes))}});
    DocumentTexte d = documentAvec(corps.copy());
    d.styles.reserve(n);
    for (int i = 0; i < n; ++i) {
        StyleDocument st(s("S%1").arg(i), s("S%1").arg(i), s("S%1").arg((i + 1) % n));
        if (i % 1000 == 500)
            st.gras = true;
        d.styles.append(st);
    }
    EcrivainDocx::Statistiques stats;
    const Zip zip = Zip::depuisOctets(EcrivainDocx::ecrire(d, momentFixe(), stats));
    EXPECT_LE(stats.stylesParcourus, qint64(paragraphes) * IndexStyles::ChaineMax);
    EXPECT_GT(stats.stylesParcourus, 0);
    // Every style is written, each paragraph in its own.
    const QByteArray document = zip.lire(s("word/document.xml")).value_or(QByteArray());
    EXPECT_EQ(document.count("<w:pStyle "), paragraphes);
    EXPECT_GE(zip.lire(s("word/styles.xml")).value_or(QByteArray()).count("<w:style w:type=\"paragraph\""), qsizetype(n));
}

TEST(EcrivainStyles, StylesDuDocumentDuNomDUnStyleIntegre)
{
    // The document's own note text and header styles, under identifiers other than the
    // writer's ("Footnote", named "Footnote Text"; "Kopf", named "header"): paragraphs of notes
    // and headers that name no style are written in them, and no second style of the same
    // name stands beside them (a reader would take one for the other).
    DocumentTexte d = documentAvec(paragraphes(1, FontDescriptor(s("Carlito"), 11)));
    StyleDocument note = styleDoc("Footnote", "Footnote Text", s("Normal"));
    note.police = s("Liberation Sans");
    d.styles = {styleDoc("Normal", "Normal"), note, styleDoc("Kopf", "header", s("Normal"))};
    d.notes.insert(1, paragraphes(1, FontDescriptor(s("Liberation Sans"), 10)));
    d.entete = paragraphes(1, FontDescriptor(s("Carlito"), 11));
    Paquet p(d);

    std::map<std::string, int> noms;
    for (auto st : styles(p).children("w:style"))
        ++noms[QString::fromUtf8(attr(st.child("w:name"), "w:val").c_str()).toLower().toStdString()];
    for (const auto &[nom, nombre] : noms)
        EXPECT_EQ(nombre, 1) << nom;
    EXPECT_FALSE(style(p, "FootnoteText"));
    EXPECT_FALSE(style(p, "Header"));
    EXPECT_TRUE(style(p, "Footer")); // no style of the document bears its name

    EXPECT_EQ(attr(un(p.xml(s("word/footnotes.xml")), "//w:footnote[@w:id='1']/w:p/w:pPr/w:pStyle"), "w:val"), "Footnote");
    EXPECT_EQ(attr(un(p.xml(s("word/header1.xml")), "//w:p/w:pPr/w:pStyle"), "w:val"), "Kopf");
    // The note's own font is its style's: written without a run font of its own.
    EXPECT_FALSE(un(p.xml(s("word/footnotes.xml")), "//w:footnote[@w:id='1']//w:rFonts"));
}

TEST(EcrivainStyles, UnNormalRecuQuiNeSeDitPasParDefautResteNommeParSesParagraphes)
{
    // A received "Normal" is written back as it came. When it does not say it is the default
    // paragraph style (as some programs write it), a paragraph naming no style would be in no
    // style for a reader: its paragraphs keep naming it. Said default, they name none.
    struct Cas {
        const char *ouverture;
        const char *defaut; // as the style says it, and says it again once written
        bool nomme;
    };
    const Cas cas[] = {
        {R"(<w:style w:type="paragraph" w:styleId="Normal">)", "", true},
        {R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal">)", "1", false},
        {R"(<w:style w:type="paragraph" w:default="true" w:styleId="Normal">)", "true", false},
        {R"(<w:style w:type="paragraph" w:default="0" w:styleId="Normal">)", "0", true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.ouverture);
        const QString styles = QString::fromLatin1(c.ouverture)
            + s(R"(<w:name w:val="Normal"/><w:pPr><w:widowControl w:val="false"/></w:pPr>)"
                R"(<w:rPr><w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="24"/></w:rPr></w:style>)"
                R"(<w:style w:type="paragraph" w:styleId="Corps"><w:name w:val="Corps"/><w:basedOn w:val="Normal"/></w:style>)");
        const DocumentTexte d = fixtures::lire(
            s(R"(<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:t>Un</w:t></w:r></w:p>)"
              R"(<w:p><w:pPr><w:pStyle w:val="Corps"/></w:pPr><w:r><w:t>Deux</w:t></w:r></w:p>)"),
            {{s("word/styles.xml"), fixtures::partie("styles", styles)}});
        Paquet p(d);
        const pugi::xml_document &x = p.xml(s("word/document.xml"));
        EXPECT_EQ(attr(un(x, "//w:body/w:p[1]/w:pPr/w:pStyle"), "w:val"), c.nomme ? "Normal" : "");
        EXPECT_EQ(attr(un(x, "//w:body/w:p[2]/w:pPr/w:pStyle"), "w:val"), "Corps");
        // The style itself as it came.
        EXPECT_EQ(attr(style(p, "Normal"), "w:default"), c.defaut);
    }
}
