// Character properties and hidden text through the reader and the writer: what each run
// property becomes in the text (direct, from a character style, from a paragraph style), the
// import remarks of what is kept but not shown, and the properties written back in the
// schema's order, read again alike.
#include "EcrivainConstructionTest.h"
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using fixtures::lire;
using fixtures::partie;

namespace {

const QString RemarqueEffets =
    QStringLiteral("effets de caractères (accentuation, contour, ombre, relief, gravure) gardés mais non affichés");
const QString RemarqueMasque = QStringLiteral("texte masqué gardé mais non affiché");

// A paragraph "avant <mot> après" whose middle run has those properties.
QString paragraphe(const QString &mot, const QString &rPr)
{
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">avant </w:t></w:r><w:r><w:rPr>") + rPr
        + QStringLiteral("</w:rPr><w:t>") + mot + QStringLiteral("</w:t></w:r><w:r><w:t xml:space=\"preserve\"> après</w:t></w:r></w:p>");
}

Attributes attributsDe(const AttributedString &t, const QString &mot)
{
    const int i = int(t.string().indexOf(mot));
    EXPECT_GE(i, 0) << mot.toStdString();
    return i < 0 ? Attributes() : t.attributes(i);
}

// What the run properties of the fixture become, and each back in a written package.
struct Propriete {
    const char *mot;   // the run's text, unique in the document
    const char *rPr;   // its properties as a file writes them
    std::function<void(const Attributes &)> attendu;
    const char *ecrit; // what the writer puts in that run's w:rPr (inside it, the font aside)
};

const std::vector<Propriete> &proprietes()
{
    static const std::vector<Propriete> liste = {
        {"petites", "<w:smallCaps/>", [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::SmallCaps).toBool()); },
         "<w:smallCaps/>"},
        // All capitals: a format, the letters as typed (the word is found in lower case).
        {"capitales", "<w:caps/>", [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::AllCaps).toBool()); }, "<w:caps/>"},
        {"doublebarre", "<w:dstrike/>",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::StrikethroughStyle).toInt(), Underline::Double); }, "<w:dstrike/>"},
        {"eleve", R"(<w:position w:val="7"/>)",
         [](const Attributes &a) {
             EXPECT_DOUBLE_EQ(a.value(Attr::BaselineOffset).toDouble(), 3.5);
             EXPECT_DOUBLE_EQ(a.value(AttributsVL::decalage()).toDouble(), 3.5);
             EXPECT_DOUBLE_EQ(a.value(Attr::Font).font().pointSize, 10);  // its own size, the format's default
         },
         R"(<w:position w:val="7"/>)"},
        // LibreOffice writes a lowering other than the usual subscript so: a position and a size.
        {"abaisse", R"(<w:position w:val="-8"/><w:sz w:val="14"/>)",
         [](const Attributes &a) {
             EXPECT_DOUBLE_EQ(a.value(Attr::BaselineOffset).toDouble(), -4);
             EXPECT_DOUBLE_EQ(a.value(Attr::Font).font().pointSize, 7);
         },
         R"(<w:position w:val="-8"/><w:sz w:val="14"/><w:szCs w:val="14"/>)"},
        {"espace", R"(<w:spacing w:val="68"/>)", [](const Attributes &a) { EXPECT_DOUBLE_EQ(a.value(Attr::Kern).toDouble(), 3.4); },
         R"(<w:spacing w:val="68"/>)"},
        {"serre", R"(<w:spacing w:val="-17"/>)", [](const Attributes &a) { EXPECT_DOUBLE_EQ(a.value(Attr::Kern).toDouble(), -0.85); },
         R"(<w:spacing w:val="-17"/>)"},
        {"soulignedouble", R"(<w:u w:val="double"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Double); }, R"(<w:u w:val="double"/>)"},
        {"soulignepoints", R"(<w:u w:val="dotted" w:color="00FF00"/>)",
         [](const Attributes &a) {
             EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Single | Underline::PatternDot);
             EXPECT_EQ(a.value(Attr::UnderlineColor).toColor(), QColor(0, 255, 0));
         },
         R"(<w:u w:val="dotted" w:color="00FF00"/>)"},
        {"soulignetirets", R"(<w:u w:val="dash"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Single | Underline::PatternDash); },
         R"(<w:u w:val="dash"/>)"},
        {"soulignelongs", R"(<w:u w:val="dashLongHeavy"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Thick | Underline::PatternLongDash); },
         R"(<w:u w:val="dashLongHeavy"/>)"},
        {"soulignevague", R"(<w:u w:val="wave"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Single | Underline::PatternWave); },
         R"(<w:u w:val="wave"/>)"},
        {"soulignevagues", R"(<w:u w:val="wavyDouble"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Double | Underline::PatternWave); },
         R"(<w:u w:val="wavyDouble"/>)"},
        {"souligneepais", R"(<w:u w:val="thick"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Thick); }, R"(<w:u w:val="thick"/>)"},
        {"soulignemots", R"(<w:u w:val="words"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), Underline::Single | Underline::ByWord); },
         R"(<w:u w:val="words"/>)"},
        {"jaune", R"(<w:highlight w:val="yellow"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::BackgroundColor).toColor(), QColor(255, 255, 0)); },
         R"(<w:highlight w:val="yellow"/>)"},
        {"grisclair", R"(<w:highlight w:val="lightGray"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::BackgroundColor).toColor(), QColor(0xC0, 0xC0, 0xC0)); },
         R"(<w:highlight w:val="lightGray"/>)"},
        {"bleufonce", R"(<w:highlight w:val="darkBlue"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::BackgroundColor).toColor(), QColor(0, 0, 0x80)); },
         R"(<w:highlight w:val="darkBlue"/>)"},
        {"masque", "<w:vanish/>", [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::Hidden).toBool()); }, "<w:vanish/>"},
        // Effects not shown: kept as written (with the w: prefix whatever the file's).
        {"accent", R"(<w:em w:val="dot"/>)",
         [](const Attributes &a) { EXPECT_EQ(a.value(AttributsVL::effetsGardes()).toString(), QStringLiteral(R"(<w:em w:val="dot"/>)")); },
         R"(<w:em w:val="dot"/>)"},
        {"contour", "<w:outline/><w:shadow/>",
         [](const Attributes &a) { EXPECT_EQ(a.value(AttributsVL::effetsGardes()).toString(), QStringLiteral("<w:outline/><w:shadow/>")); },
         "<w:outline/><w:shadow/>"},
        {"relief", "<w:imprint/><w:emboss w:val=\"1\"/>",
         [](const Attributes &a) {
             EXPECT_EQ(a.value(AttributsVL::effetsGardes()).toString(), QStringLiteral("<w:emboss w:val=\"1\"/><w:imprint/>"));
         },
         "<w:emboss w:val=\"1\"/><w:imprint/>"},
        // Several at once, in the schema's order when written.
        {"ensemble", R"(<w:em w:val="comma"/><w:u w:val="double"/><w:vanish/><w:smallCaps/><w:outline/><w:position w:val="-4"/>)",
         [](const Attributes &a) {
             EXPECT_TRUE(a.value(Attr::SmallCaps).toBool());
             EXPECT_TRUE(a.value(Attr::Hidden).toBool());
             EXPECT_DOUBLE_EQ(a.value(Attr::BaselineOffset).toDouble(), -2);
         },
         R"(<w:smallCaps/><w:outline/><w:vanish/><w:position w:val="-4"/><w:u w:val="double"/><w:em w:val="comma"/>)"},
    };
    return liste;
}

QString corpsDesProprietes()
{
    QString corps;
    for (const Propriete &p : proprietes())
        corps += paragraphe(QString::fromLatin1(p.mot), QString::fromUtf8(p.rPr));
    return corps;
}

// The w:rPr of the run holding that text in a written document.xml, without the w:rPr tags
// and the font's elements.
std::string rPrEcrit(const pugi::xml_document &doc, const char *mot)
{
    for (const pugi::xpath_node &n : doc.select_nodes("//w:r")) {
        const pugi::xml_node r = n.node();
        if (std::string(r.child("w:t").text().get()) != mot)
            continue;
        std::string x;
        for (pugi::xml_node c : r.child("w:rPr").children()) {
            const std::string nom = c.name();
            if (nom != "w:rFonts")
                x += ecrivaintest::xmlDe(c);
        }
        return x;
    }
    ADD_FAILURE() << "no run " << mot;
    return std::string();
}

} // namespace

TEST(Caracteres, ChaqueProprieteDevientUnAttribut)
{
    const DocumentTexte d = lire(corpsDesProprietes());
    for (const Propriete &p : proprietes()) {
        SCOPED_TRACE(p.mot);
        const Attributes a = attributsDe(d.corps, QString::fromLatin1(p.mot));
        p.attendu(a);
        // The words around keep none of it.
        const Attributes avant = d.corps.attributes(int(d.corps.string().indexOf(QString::fromLatin1(p.mot))) - 2);
        for (const QString &cle : {Attr::AllCaps, Attr::SmallCaps, Attr::Hidden, Attr::Kern, Attr::BaselineOffset, Attr::UnderlineStyle,
                                   Attr::StrikethroughStyle, Attr::BackgroundColor, AttributsVL::effetsGardes()})
            EXPECT_FALSE(avant.contains(cle)) << cle.toStdString();
    }
}

TEST(Caracteres, ProprietesReecritesDansLOrdreDuSchemaEtRelues)
{
    const DocumentTexte d = lire(corpsDesProprietes());
    ecrivaintest::Paquet paquet(d);
    const pugi::xml_document &xml = paquet.xml(QStringLiteral("word/document.xml"));
    for (const Propriete &p : proprietes())
        EXPECT_EQ(rPrEcrit(xml, p.mot), p.ecrit) << p.mot;
    // Read again: the same text with the same attributes.
    const DocumentTexte relu = LecteurDocx::lireOctets(paquet.octets);
    ASSERT_EQ(relu.corps.string(), d.corps.string());
    for (const Propriete &p : proprietes()) {
        const QString mot = QString::fromLatin1(p.mot);
        Attributes a = attributsDe(relu.corps, mot), b = attributsDe(d.corps, mot);
        // The paragraph's style name is the writer's own.
        a.remove(AttributsVL::styleParagraphe());
        b.remove(AttributsVL::styleParagraphe());
        a.remove(Attr::ParagraphStyle);
        b.remove(Attr::ParagraphStyle);
        EXPECT_EQ(a, b) << p.mot;
    }
}

TEST(Caracteres, DesStylesDeCaractereEtDeParagraphe)
{
    // A character style and a paragraph style give what direct properties give; a run's own
    // property turns off what its style turned on.
    const QByteArray feuille = partie("styles", QStringLiteral(
        R"(<w:style w:type="character" w:styleId="Petit"><w:name w:val="Petit"/><w:rPr><w:smallCaps/><w:position w:val="6"/>)"
        R"(<w:u w:val="dash"/><w:em w:val="dot"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Cache"><w:name w:val="Cache"/><w:rPr><w:vanish/><w:spacing w:val="40"/>)"
        R"(<w:dstrike/></w:rPr></w:style>)"));
    const DocumentTexte d = lire(
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:rStyle w:val="Petit"/></w:rPr><w:t>styleCar</w:t></w:r>)"
                       R"(<w:r><w:rPr><w:rStyle w:val="Petit"/><w:smallCaps w:val="0"/><w:u w:val="none"/></w:rPr><w:t>sansPetites</w:t></w:r></w:p>)"
                       R"(<w:p><w:pPr><w:pStyle w:val="Cache"/></w:pPr><w:r><w:t>stylePara</w:t></w:r>)"
                       R"(<w:r><w:rPr><w:vanish w:val="false"/></w:rPr><w:t>montre</w:t></w:r></w:p>)"),
        {{QStringLiteral("word/styles.xml"), feuille}});
    const Attributes car = attributsDe(d.corps, QStringLiteral("styleCar"));
    EXPECT_TRUE(car.value(Attr::SmallCaps).toBool());
    EXPECT_DOUBLE_EQ(car.value(Attr::BaselineOffset).toDouble(), 3);
    EXPECT_EQ(car.value(Attr::UnderlineStyle).toInt(), Underline::Single | Underline::PatternDash);
    EXPECT_EQ(car.value(AttributsVL::effetsGardes()).toString(), QStringLiteral(R"(<w:em w:val="dot"/>)"));
    const Attributes sans = attributsDe(d.corps, QStringLiteral("sansPetites"));
    EXPECT_FALSE(sans.contains(Attr::SmallCaps));
    EXPECT_FALSE(sans.contains(Attr::UnderlineStyle));
    EXPECT_DOUBLE_EQ(sans.value(Attr::BaselineOffset).toDouble(), 3);
    const Attributes para = attributsDe(d.corps, QStringLiteral("stylePara"));
    EXPECT_TRUE(para.value(Attr::Hidden).toBool());
    EXPECT_DOUBLE_EQ(para.value(Attr::Kern).toDouble(), 2);
    EXPECT_EQ(para.value(Attr::StrikethroughStyle).toInt(), Underline::Double);
    // The paragraph's end takes its style's properties too: the hidden paragraph's mark is hidden.
    EXPECT_TRUE(d.corps.attributes(int(d.corps.string().indexOf(QStringLiteral("montre"))) + 6).value(Attr::Hidden).toBool());
    EXPECT_FALSE(attributsDe(d.corps, QStringLiteral("montre")).contains(Attr::Hidden));

    // The character style's runs go on naming it, with nothing of it written again on them but
    // what a run turned off; the paragraph style written back as it came, its paragraphs' runs
    // and marks with nothing of their own; read again alike.
    ecrivaintest::Paquet paquet(d);
    const pugi::xml_document &xml = paquet.xml(QStringLiteral("word/document.xml"));
    EXPECT_EQ(rPrEcrit(xml, "styleCar"), R"(<w:rStyle w:val="Petit"/>)");
    EXPECT_EQ(rPrEcrit(xml, "sansPetites"), R"(<w:rStyle w:val="Petit"/><w:smallCaps w:val="0"/><w:u w:val="none"/>)");
    EXPECT_EQ(rPrEcrit(xml, "stylePara"), "");
    EXPECT_FALSE(ecrivaintest::un(xml, "//w:p[2]/w:pPr/w:rPr/w:vanish"));
    EXPECT_EQ(ecrivaintest::xmlDe(ecrivaintest::un(paquet.xml(QStringLiteral("word/styles.xml")),
                                                   "//w:style[@w:styleId='Cache']/w:rPr")),
              R"(<w:rPr><w:vanish/><w:spacing w:val="40"/><w:dstrike/></w:rPr>)");
    const DocumentTexte relu = LecteurDocx::lireOctets(paquet.octets);
    for (const char *mot : {"styleCar", "sansPetites", "stylePara", "montre"})
        EXPECT_EQ(attributsDe(relu.corps, QString::fromLatin1(mot)).without(AttributsVL::styleParagraphe()).without(Attr::ParagraphStyle),
                  attributsDe(d.corps, QString::fromLatin1(mot)).without(AttributsVL::styleParagraphe()).without(Attr::ParagraphStyle))
            << mot;
    EXPECT_TRUE(relu.corps.attributes(int(relu.corps.string().indexOf(QStringLiteral("montre"))) + 6).value(Attr::Hidden).toBool());
}

TEST(Caracteres, RemarquesDeCeQuiEstGardeSansEtreMontre)
{
    struct Cas {
        const char *rPr;
        QStringList remarques;
    } cas[] = {
        {"<w:smallCaps/><w:dstrike/><w:u w:val=\"wave\"/>", {}},
        {"<w:em w:val=\"dot\"/>", {RemarqueEffets}},
        {"<w:outline/><w:shadow/><w:emboss/><w:imprint/>", {RemarqueEffets}},
        // Turned off: kept as written, nothing to say.
        {"<w:outline w:val=\"0\"/><w:em w:val=\"none\"/>", {}},
        {"<w:vanish/>", {RemarqueMasque}},
        {"<w:vanish w:val=\"off\"/>", {}},
        {"<w:vanish/><w:shadow/>", {RemarqueEffets, RemarqueMasque}},
    };
    for (const Cas &c : cas) {
        const DocumentTexte d = lire(paragraphe(QStringLiteral("mot"), QString::fromUtf8(c.rPr)));
        EXPECT_EQ(d.remarques, c.remarques) << c.rPr;
    }
}

TEST(Caracteres, TexteMasqueEtEffetsPartentAvecLeurParagraphe)
{
    // The kept properties live on the characters: a paragraph deleted takes them along, and
    // the package stays valid and opens in the other programs.
    const DocumentTexte d = lire(paragraphe(QStringLiteral("gardé"), QStringLiteral("<w:em w:val=\"dot\"/><w:vanish/>"))
                                 + QStringLiteral("<w:p><w:r><w:t>Reste</w:t></w:r></w:p>"));
    DocumentTexte edite = d;
    MutableAttributedString corps(d.corps);
    corps.deleteCharacters(Range(0, int(corps.string().indexOf(QStringLiteral("Reste")))));
    edite.corps = corps.copy();
    ecrivaintest::Paquet paquet(edite);
    const QString xml = paquet.texte(QStringLiteral("word/document.xml"));
    EXPECT_FALSE(xml.contains(QStringLiteral("w:em"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("w:vanish"))) << xml.toStdString();
    EXPECT_EQ(LecteurDocx::lireOctets(paquet.octets).corps.string(), QStringLiteral("Reste\n"));
}

TEST(Caracteres, UnParagrapheDeListeMasqueNeMasquePasSaListe)
{
    const QByteArray numerotation = partie("numbering", QStringLiteral(
        R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)"));
    const QString numPr = QStringLiteral(R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)");
    const DocumentTexte d = lire(
        QStringLiteral("<w:p><w:pPr>") + numPr + QStringLiteral("<w:rPr><w:vanish/></w:rPr></w:pPr><w:r><w:rPr><w:vanish/></w:rPr><w:t>cache</w:t></w:r></w:p>")
            + QStringLiteral("<w:p><w:pPr>") + numPr + QStringLiteral("</w:pPr><w:r><w:t>visible</w:t></w:r></w:p>"),
        {{QStringLiteral("word/numbering.xml"), numerotation}});
    // The hidden paragraph's label is hidden with it; the next one's is shown.
    EXPECT_TRUE(d.corps.attributes(0).value(Attr::Hidden).toBool());
    const int visible = int(d.corps.string().indexOf(QStringLiteral("visible")));
    EXPECT_FALSE(d.corps.attributes(visible - 2).value(Attr::Hidden).toBool());

    ecrivaintest::Paquet paquet(d);
    EXPECT_FALSE(paquet.texte(QStringLiteral("word/numbering.xml")).contains(QStringLiteral("vanish")));
    const pugi::xml_document &xml = paquet.xml(QStringLiteral("word/document.xml"));
    EXPECT_TRUE(ecrivaintest::un(xml, "//w:p[1]/w:pPr/w:rPr/w:vanish"));
    EXPECT_FALSE(ecrivaintest::un(xml, "//w:p[2]/w:pPr/w:rPr/w:vanish"));
    const DocumentTexte relu = LecteurDocx::lireOctets(paquet.octets);
    EXPECT_EQ(relu.corps.string(), d.corps.string());
    EXPECT_FALSE(relu.corps.attributes(visible - 2).value(Attr::Hidden).toBool());
}

TEST(Caracteres, CopiesOuvertesAilleurs)
{
    // A copy holding every property opens in LibreOffice and python-docx, with its shown text.
    const QString python = programmes::pythonAvecDocx();
    const QString lo = programmes::soffice();
    if (python.isEmpty() && lo.isEmpty())
        GTEST_SKIP() << "neither LibreOffice nor python3 with the docx module is available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString f = dir.filePath(QStringLiteral("caracteres.docx"));
    collecte::ecrireFichier(lire(corpsDesProprietes()), f);
    if (!lo.isEmpty()) {
        const QString texte = construction::texteSelonLibreOffice({f}).value(QStringLiteral("caracteres"));
        for (const char *mot : {"petites", "doublebarre", "soulignevagues", "accent", "relief"})
            EXPECT_TRUE(texte.contains(QString::fromLatin1(mot), Qt::CaseInsensitive)) << mot << ": " << texte.toStdString();
    }
    if (!python.isEmpty()) {
        const QString resume = construction::resumeSelonPythonDocx(python, {f}).value(QStringLiteral("caracteres"));
        EXPECT_TRUE(resume.contains(QStringLiteral("soulignevagues"))) << resume.toStdString();
    }
}
