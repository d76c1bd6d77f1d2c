// The writer's lists: number formats, labels cut into prefix, number and suffix,
// list groups (continuation, restart, shared list objects), levels and their
// defaults, and the text of word/numbering.xml.
#include "EcrivainConstructionTest.h"
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include "Word/polices/Symboles.h"

using namespace ecrivaintest;
using namespace construction;
using namespace EcrivainDocx;

namespace {

// Each call creates a new list object. The writer tells a shared object from a merely similar one,
// so tests that need the same list must call this once and reuse the pointer.
TextListPtr liste(const QString &format, int debut = 1)
{
    return std::make_shared<TextList>(format, TextList::NoOptions, debut);
}

// The numbering references of the body's paragraphs: (numId, ilvl) or (0, -1) for
// a paragraph without one.
std::vector<std::pair<int, int>> references(Paquet &p)
{
    // Looks at direct children of the body, so paragraphs in table cells do not appear. The level
    // -1 sets "no numbering reference" apart from a reference to numId 0, which would give level
    // 0.
    std::vector<std::pair<int, int>> r;
    for (const auto &para : tous(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:p")) {
        const auto numPr = para.child("w:pPr").child("w:numPr");
        if (numPr)
            r.emplace_back(numPr.child("w:numId").attribute("w:val").as_int(),
                           numPr.child("w:ilvl").attribute("w:val").as_int());
        else
            r.emplace_back(0, -1);
    }
    return r;
}

// Finds the level by its written numbers, not by its position in the file. `abstrait` is an
// abstractNumId, counted from 0, whereas the numId returned by references() is counted from 1.
pugi::xml_node niveau(Paquet &p, int abstrait, int ilvl)
{
    const std::string x = "//w:abstractNum[@w:abstractNumId='" + std::to_string(abstrait) + "']/w:lvl[@w:ilvl='"
        + std::to_string(ilvl) + "']";
    return un(p.xml(QStringLiteral("word/numbering.xml")), x.c_str());
}

// A missing child or attribute gives an empty string in pugixml, so a missing element shows as a
// failed comparison and not as a crash. It also serves for w:numPr, whose children carry w:val in
// the same way.
std::string val(const pugi::xml_node &lvl, const char *enfant)
{
    return lvl.child(enfant).attribute("w:val").value();
}

} // namespace

TEST(EcrivainListes, FormatDeNumerotation)
{
    // Text around the braces does not count: "Article {decimal}" is still decimal. Octal,
    // hexadecimal and an empty marker also fall back to "decimal", so that such a list keeps a
    // number.
    const std::vector<std::pair<QString, const char *>> cas{
        {QStringLiteral("{disc}"), "bullet"},
        {QStringLiteral("{circle}"), "bullet"},
        {QStringLiteral("{square}"), "bullet"},
        {QStringLiteral("{hyphen}"), "bullet"},
        {QStringLiteral("{diamond}"), "bullet"},
        {QStringLiteral("{box}"), "bullet"},
        {QStringLiteral("{check}"), "bullet"},
        {QStringLiteral("({lower-alpha})"), "lowerLetter"},
        {QStringLiteral("{lower-latin}."), "lowerLetter"},
        {QStringLiteral("{upper-alpha}"), "upperLetter"},
        {QStringLiteral("{upper-latin}"), "upperLetter"},
        {QStringLiteral("{lower-roman}."), "lowerRoman"},
        {QStringLiteral("{upper-roman}"), "upperRoman"},
        {QStringLiteral("{decimal}."), "decimal"},
        {QStringLiteral("{octal}"), "decimal"},
        {QStringLiteral("{lower-hexadecimal}"), "decimal"},
        {QStringLiteral("Article {decimal}"), "decimal"},
        {QString(), "decimal"},
    };
    for (const auto &[marqueur, attendu] : cas)
        EXPECT_EQ(formatNumerotation(TextList(marqueur)), QString::fromLatin1(attendu)) << marqueur.toStdString();
}

TEST(EcrivainListes, DecoupageDesEtiquettes)
{
    // Expected results are prefix, number and suffix. A missing number with the whole label in the
    // prefix means that the label is fixed text.
    struct Cas {
        QString etiquette;
        const char *format;
        Etiquette attendu;
    };
    // Letters are valued by the last one in the run, so "AB." gives 2 and "aa" gives 1. The match
    // is case-sensitive: "x)" holds no upper-case letter and stays whole under upperLetter. In
    // "(iv)." the numeral ends at the first ")", which leaves ")." as the suffix.
    const std::vector<Cas> cas{
        {QStringLiteral("(iv)."), "lowerRoman", {QStringLiteral("("), 4, QStringLiteral(").")}},
        {QStringLiteral("12."), "decimal", {QString(), 12, QStringLiteral(".")}},
        {QStringLiteral("Article 3 :"), "decimal", {QStringLiteral("Article "), 3, QStringLiteral(" :")}},
        {QStringLiteral("b)"), "lowerLetter", {QString(), 2, QStringLiteral(")")}},
        {QStringLiteral("AB."), "upperLetter", {QString(), 2, QStringLiteral(".")}},
        {QStringLiteral("aa"), "lowerLetter", {QString(), 1, QString()}},
        {QStringLiteral("IIII"), "upperRoman", {QString(), 4, QString()}},
        {QStringLiteral("IC."), "upperRoman", {QString(), 99, QStringLiteral(".")}},
        {QStringLiteral("(a)"), "lowerLetter", {QStringLiteral("("), 1, QStringLiteral(")")}},
        // Bullets and empty labels are kept whole.
        {QStringLiteral("•"), "bullet", {QStringLiteral("•"), std::nullopt, QString()}},
        {QStringLiteral("1."), "bullet", {QStringLiteral("1."), std::nullopt, QString()}},
        {QString(), "decimal", {QString(), std::nullopt, QString()}},
        // No character of the format's alphabet.
        {QStringLiteral("—"), "decimal", {QStringLiteral("—"), std::nullopt, QString()}},
        {QStringLiteral("x)"), "upperLetter", {QStringLiteral("x)"), std::nullopt, QString()}},
        // Numbers that letters or Roman numerals cannot show are shown in digits.
        {QStringLiteral("-7"), "lowerLetter", {QString(), -7, QString()}},
        {QStringLiteral("(0)"), "upperLetter", {QStringLiteral("("), 0, QStringLiteral(")")}},
        {QStringLiteral("4000."), "upperRoman", {QString(), 4000, QStringLiteral(".")}},
        // Digits that the format shows in letters, or a Roman numeral below 1: fixed text.
        {QStringLiteral("7."), "lowerLetter", {QStringLiteral("7."), std::nullopt, QString()}},
        {QStringLiteral("-7"), "upperRoman", {QStringLiteral("-7"), std::nullopt, QString()}},
        // A number too large for an integer has no value.
        {QStringLiteral("99999999999999999999."), "decimal", {QString(), std::nullopt, QStringLiteral(".")}},
        // Characters outside the basic plane stay whole.
        {QString::fromUtf8("\xF0\x9F\x98\x80 7 \xF0\x9F\x98\x80"), "decimal",
         {QString::fromUtf8("\xF0\x9F\x98\x80 "), 7, QString::fromUtf8(" \xF0\x9F\x98\x80")}},
    };
    for (const Cas &c : cas) {
        const Etiquette e = decouperEtiquette(c.etiquette, QString::fromLatin1(c.format));
        EXPECT_EQ(e.prefixe, c.attendu.prefixe) << c.etiquette.toStdString();
        // Both sides are optionals, so a missing number is distinct from the number 0, as the
        // "(0)" case requires.
        EXPECT_EQ(e.numero, c.attendu.numero) << c.etiquette.toStdString();
        EXPECT_EQ(e.suffixe, c.attendu.suffixe) << c.etiquette.toStdString();
    }
}

TEST(EcrivainListes, ChiffresRomainsEtDernierScalaire)
{
    EXPECT_EQ(valeurRomaine(QStringLiteral("XIV")), 14);
    EXPECT_EQ(valeurRomaine(QStringLiteral("MCMXC")), 1990);
    EXPECT_EQ(valeurRomaine(QStringLiteral("IIII")), 4);
    // A smaller figure before a larger one is subtracted whatever the pair: 100 - 1 = 99. Together
    // with "IIII" = 4, this accepts numerals that strict Roman notation would refuse.
    EXPECT_EQ(valeurRomaine(QStringLiteral("IC")), 99);
    EXPECT_EQ(valeurRomaine(QStringLiteral("xiv")), 14);
    // One character outside the Roman figures voids the whole numeral; the valid "XI" at its start
    // is not used.
    EXPECT_EQ(valeurRomaine(QStringLiteral("XIA")), std::nullopt);
    EXPECT_EQ(valeurRomaine(QString()), std::nullopt);
    // 5000000 x 1000 is 5000000000, above the 2147483647 that a 32-bit int can hold, so the result
    // is no value and not a wrapped number.
    EXPECT_EQ(valeurRomaine(QString(5000000, QLatin1Char('M'))), std::nullopt); // beyond an integer

    EXPECT_EQ(dernierScalaire(QString()), std::nullopt);
    EXPECT_EQ(dernierScalaire(QStringLiteral("ab")), U'b');
    // The emoji takes two UTF-16 units, 0xD83D and 0xDE00. The result has to join them, since the
    // last unit alone is not a character.
    EXPECT_EQ(dernierScalaire(QString::fromUtf8("a\xF0\x9F\x98\x80")), U'\U0001F600');
}

TEST(EcrivainListes, PucesSurUnNiveauEtNiveauxParDefaut)
{
    MutableAttributedString t;
    const auto l = liste(TextList::MarkerDisc);
    // Both items share this style, hence one list object and one group.
    const ParagraphStyle ps = styleListe({l});
    ajouterListe(t, ps, QStringLiteral("•"), QStringLiteral("Un"));
    ajouterListe(t, ps, QStringLiteral("•"), QStringLiteral("Deux"));
    Paquet p(documentAvec(t));

    ASSERT_TRUE(p.contient(QStringLiteral("word/numbering.xml")));
    EXPECT_TRUE(p.texte(QStringLiteral("[Content_Types].xml"))
                    .contains(QStringLiteral("<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
                                             "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>")));
    EXPECT_TRUE(p.texte(QStringLiteral("word/_rels/document.xml.rels")).contains(QStringLiteral("Target=\"numbering.xml\"")));

    const auto &num = p.xml(QStringLiteral("word/numbering.xml"));
    EXPECT_EQ(tous(num, "//w:abstractNum").size(), 1u);
    // Nine levels, 0 to 8, are defined although the text uses level 0 alone. The unused ones get
    // defaults, checked in the loop below.
    EXPECT_EQ(tous(num, "//w:abstractNum/w:lvl").size(), 9u);
    EXPECT_EQ(attr(un(num, "//w:abstractNum/w:multiLevelType"), "w:val"), "hybridMultilevel");
    const auto n0 = niveau(p, 0, 0);
    EXPECT_EQ(val(n0, "w:numFmt"), "bullet");
    EXPECT_EQ(val(n0, "w:lvlText"), "•");
    EXPECT_EQ(val(n0, "w:start"), "1");
    // Indents are in twentieths of a point: 720 is 36 pt, and a hanging indent of 360 is 18 pt.
    EXPECT_EQ(attr(n0.child("w:pPr").child("w:ind"), "w:left"), "720");
    EXPECT_EQ(attr(n0.child("w:pPr").child("w:ind"), "w:hanging"), "360");
    // The default bullets repeat every three levels, starting with "◦" at level 1, so the table is
    // read at i - 1. The left indent grows by 720 per level, reaching 6480 at level 8.
    const char *const puces[] = {"◦", "▪", "•", "◦", "▪", "•", "◦", "▪"};
    for (int i = 1; i <= 8; ++i) {
        const auto n = niveau(p, 0, i);
        EXPECT_EQ(val(n, "w:numFmt"), "bullet") << i;
        EXPECT_EQ(val(n, "w:lvlText"), puces[i - 1]) << i;
        EXPECT_EQ(attr(n.child("w:pPr").child("w:ind"), "w:left"), std::to_string((i + 1) * 720)) << i;
        EXPECT_EQ(attr(n.child("w:pPr").child("w:ind"), "w:hanging"), "360") << i;
        EXPECT_FALSE(n.child("w:rPr")) << i;
    }
    // Instances are counted from 1 and definitions from 0. A numId of 0 has a meaning of its own
    // in WordprocessingML: it switches numbering off.
    EXPECT_EQ(attr(un(num, "//w:num"), "w:numId"), "1");
    EXPECT_EQ(attr(un(num, "//w:num/w:abstractNumId"), "w:val"), "0");

    // Paragraphs: the reference, the indents always written, the label not as text,
    // the label's tab stop and the one at the head indent left out.
    EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
    const auto para = un(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:p");
    // Compared as exact text, which also fixes the order of the children: w:numPr, w:spacing,
    // w:ind. The schema defines that order, so moving an element would break more than this test.
    EXPECT_EQ(xmlDe(para.child("w:pPr")),
              "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
              "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
              "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>");
    EXPECT_EQ(xmlDe(para.child("w:r").child("w:t")), "<w:t>Un</w:t>");
}

TEST(EcrivainListes, NumerosDecimauxEtNiveauxParDefaut)
{
    MutableAttributedString t;
    const ParagraphStyle ps = styleListe({liste(TextList::MarkerDecimal + QStringLiteral("."))});
    // The list object itself starts at 1, but its first label reads "4.". The label wins, which is
    // why w:start is expected to be 4 below.
    ajouterListe(t, ps, QStringLiteral("4."), QStringLiteral("Quatre"));
    ajouterListe(t, ps, QStringLiteral("5."), QStringLiteral("Cinq"));
    Paquet p(documentAvec(t));
    const auto n0 = niveau(p, 0, 0);
    EXPECT_EQ(val(n0, "w:numFmt"), "decimal");
    // The placeholder counts levels from 1, so level 0 is %1. The "." comes from cutting the label
    // "4." into an empty prefix, the number 4 and a suffix.
    EXPECT_EQ(val(n0, "w:lvlText"), "%1.");
    EXPECT_EQ(val(n0, "w:start"), "4");
    // The levels not used take the number format of level 0 and show just their own number: level
    // 8 gives "%9.". They start at 1, not at the 4 of level 0.
    for (int i = 1; i <= 8; ++i) {
        const auto n = niveau(p, 0, i);
        EXPECT_EQ(val(n, "w:numFmt"), "decimal");
        EXPECT_EQ(val(n, "w:lvlText"), "%" + std::to_string(i + 1) + ".");
        EXPECT_EQ(val(n, "w:start"), "1");
    }
}

TEST(EcrivainListes, RetraitDePremiereLigneNulOuNegatif)
{
    // First tab at 36 = head indent: the first line is not hanging (firstLine 0).
    MutableAttributedString t;
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}, 36, 36), QStringLiteral("1"), QStringLiteral("A"));
    ajouterParagraphe(t, QStringLiteral("coupure"));
    // Here the tab at 18 lies 18 pt before the head indent at 36, so the first line hangs by 18 x
    // 20 = 360.
    ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}, 36, 18), QStringLiteral("•"), QStringLiteral("B"));
    Paquet p(documentAvec(t));
    const std::string num = p.texte(QStringLiteral("word/numbering.xml")).toStdString();
    EXPECT_NE(num.find("<w:ind w:left=\"720\" w:firstLine=\"0\"/>"), std::string::npos);
    EXPECT_NE(num.find("<w:ind w:left=\"720\" w:hanging=\"360\"/>"), std::string::npos);
}

TEST(EcrivainListes, TexteDeNiveauEchappe)
{
    MutableAttributedString t;
    // The characters around the number need escaping in an XML attribute. They go through the
    // label, are cut into a prefix and a suffix, and end up in w:lvlText.
    ajouterListe(t, styleListe({liste(QStringLiteral("\"&{decimal}>"))}), QStringLiteral("\"&1>"), QStringLiteral("x"));
    Paquet p(documentAvec(t));
    EXPECT_TRUE(p.texte(QStringLiteral("word/numbering.xml"))
                    .contains(QStringLiteral("<w:lvlText w:val=\"&quot;&amp;%1&gt;\"/>")));
    // The same value after parsing: the escapes are undone exactly once, so nothing was escaped
    // twice.
    EXPECT_EQ(val(niveau(p, 0, 0), "w:lvlText"), "\"&%1>");
}

TEST(EcrivainListes, TroisGroupesNumerotes)
{
    MutableAttributedString t;
    // Each liste() call below gives a separate object, and a plain paragraph stands between the
    // lists. The two bullet lists thus get distinct groups although their labels are identical.
    ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("a"));
    ajouterParagraphe(t, QStringLiteral("x"));
    ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("b"));
    ajouterParagraphe(t, QStringLiteral("y"));
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("1."), QStringLiteral("c"));
    Paquet p(documentAvec(t));
    const std::string num = p.texte(QStringLiteral("word/numbering.xml")).toStdString();
    const auto &x = p.xml(QStringLiteral("word/numbering.xml"));
    const auto abstraits = tous(x, "//w:abstractNum");
    const auto instances = tous(x, "//w:num");
    ASSERT_EQ(abstraits.size(), 3u);
    ASSERT_EQ(instances.size(), 3u);
    // Definition i is used by instance i + 1, one instance per group, in the order in which the
    // groups appear in the text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(abstraits[size_t(i)].attribute("w:abstractNumId").as_int(), i);
        EXPECT_EQ(instances[size_t(i)].attribute("w:numId").as_int(), i + 1);
        EXPECT_EQ(instances[size_t(i)].child("w:abstractNumId").attribute("w:val").as_int(), i);
    }
    // All definitions must come before the first instance, as the schema requires. The space that
    // ends each search string keeps w:abstractNumId and w:numFmt from matching.
    EXPECT_LT(num.rfind("<w:abstractNum "), num.find("<w:num "));
    EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 0}, {0, -1}, {2, 0}, {0, -1}, {3, 0}}));
}

TEST(EcrivainListes, PucesInterrompuesOuMemeListe)
{
    // Separate list objects: a paragraph between breaks the group.
    {
        MutableAttributedString t;
        ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("1"));
        // A different object with the same label, directly after the first item: with nothing in
        // between, it joins the same group.
        ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("2"));
        ajouterParagraphe(t, QStringLiteral("entre"));
        ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("3"));
        Paquet p(documentAvec(t));
        EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {0, -1}, {2, 0}}));
    }
    // One shared list object always joins its group.
    {
        MutableAttributedString t;
        const ParagraphStyle ps = styleListe({liste(TextList::MarkerDisc)});
        ajouterListe(t, ps, QStringLiteral("•"), QStringLiteral("1"));
        ajouterListe(t, ps, QStringLiteral("•"), QStringLiteral("2"));
        ajouterParagraphe(t, QStringLiteral("entre"));
        // The same paragraph style, hence the same list object, so the item returns to group 1 in
        // spite of the paragraph in between. With a new object, as in the block above, it would
        // get group 2.
        ajouterListe(t, ps, QStringLiteral("•"), QStringLiteral("3"));
        Paquet p(documentAvec(t));
        EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {0, -1}, {1, 0}}));
    }
    // Another bullet character is another key.
    {
        MutableAttributedString t;
        ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("1"));
        // Both lists have the format "bullet", and no paragraph separates them. The bullet
        // character is part of the group's key, which alone is enough to split them.
        ajouterListe(t, styleListe({liste(TextList::MarkerHyphen)}), QStringLiteral("–"), QStringLiteral("2"));
        Paquet p(documentAvec(t));
        EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
        EXPECT_EQ(val(niveau(p, 1, 0), "w:lvlText"), "–");
    }
}

TEST(EcrivainListes, NumerotationContinueeApresUnTitreEtRedemarrage)
{
    MutableAttributedString t;
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("1."), QStringLiteral("un"));
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("2."), QStringLiteral("deux"));
    Attributes titre = police();
    titre.insert(AttributsVL::styleParagraphe(), QStringLiteral("Heading1"));
    ajouterParagraphe(t, QStringLiteral("Titre"), titre);
    // A new list object after a heading, yet "3." is one more than the last number of group 1, 2,
    // and has the same format and suffix. It therefore continues that group.
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("3."), QStringLiteral("trois"));
    // Another list starting at 1 starts a group; a following label without number
    // and with the same key continues it.
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("1"), QStringLiteral("autre"));
    // An empty label has no prefix, number or suffix, so its key is that of the bare "1" before
    // it. It counts as the next number, which takes the group's last number to 2.
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QString(), QStringLiteral("suite"));
    // A label without number whose key differs starts a group.
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("x"), QStringLiteral("autre clé"));
    // Redaction gives access to the groups behind the XML. They are filled by generer(), so
    // nothing can be read from them before that call.
    Redaction r{documentAvec(t)};
    r.generer(momentFixe());
    ASSERT_EQ(r.groupes.size(), 3u);
    EXPECT_EQ(r.groupes[0]->derniers, (QMap<int, int>{{0, 3}}));
    // The key is format, prefix and suffix joined by "|". "1" has neither prefix nor suffix and
    // gives "decimal||", which differs from the "decimal||." of "1.". That is why it starts a
    // group.
    EXPECT_EQ(r.groupes[1]->cle, QStringLiteral("decimal||"));
    EXPECT_EQ(r.groupes[1]->derniers, (QMap<int, int>{{0, 2}}));
    // "x" contains no digit, so the whole label becomes the prefix, and the key has "x" in the
    // middle.
    EXPECT_EQ(r.groupes[2]->cle, QStringLiteral("decimal|x|"));
    Paquet p(documentAvec(t));
    EXPECT_EQ(references(p),
              (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {0, -1}, {1, 0}, {2, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(val(niveau(p, 0, 0), "w:start"), "1");
    // A label without number is the level's fixed text, so that it reads back as "x".
    EXPECT_EQ(val(niveau(p, 2, 0), "w:lvlText"), "x");
    // With the format "none", Word shows the level's fixed text without a number.
    EXPECT_EQ(val(niveau(p, 2, 0), "w:numFmt"), "none");
}

TEST(EcrivainListes, DeuxNiveauxEtCompteursRedemarres)
{
    // Outer numbered, inner bulleted, one shared outer list object.
    const auto exterieure = liste(TextList::MarkerDecimal + QStringLiteral("."));
    const auto interieure = liste(TextList::MarkerLowercaseAlpha + QStringLiteral(")"), 1);
    const ParagraphStyle p0 = styleListe({exterieure}, 36, 18);
    // A paragraph's level is given by the number of lists in its style, less one: p0 is at level
    // 0, p1 at level 1, p2 at level 2. Sharing `exterieure` as the outermost list keeps them in
    // one group.
    const ParagraphStyle p1 = styleListe({exterieure, interieure}, 72, 54);
    const ParagraphStyle p2 = styleListe({exterieure, interieure, liste(TextList::MarkerDisc)}, 108, 90);
    MutableAttributedString t;
    ajouterListe(t, p0, QStringLiteral("1."), QStringLiteral("un"));
    ajouterListe(t, p1, QStringLiteral("a)"), QStringLiteral("un a"));
    ajouterListe(t, p1, QStringLiteral("b)"), QStringLiteral("un b"));
    ajouterListe(t, p2, QStringLiteral("◦"), QStringLiteral("puce"));
    ajouterListe(t, p0, QStringLiteral("2."), QStringLiteral("deux"));
    // Without a label, this item is numbered from the counter of level 1, which the "2." just
    // before it had cleared. It therefore starts over and does not follow "b)".
    ajouterListe(t, p1, QString(), QStringLiteral("sans étiquette"));
    ajouterListe(t, p0, QStringLiteral("3."), QStringLiteral("trois"));

    Redaction r{documentAvec(t)};
    const QByteArray octets = r.generer(momentFixe());
    ASSERT_EQ(r.groupes.size(), 1u);
    const GroupeListe &g = *r.groupes.front();
    // The key describes level 0 alone; the deeper levels are kept in `niveaux` and do not split
    // the group.
    EXPECT_EQ(g.cle, QStringLiteral("decimal||."));
    ASSERT_EQ(g.niveaux.size(), 3);
    EXPECT_EQ(g.niveaux[1].format, QStringLiteral("lowerLetter"));
    EXPECT_EQ(g.niveaux[1].texte, QStringLiteral("%2)"));
    // From the head indent of 72 and the tab at 54: 72 x 20 = 1440, and (54 - 72) x 20 = -360, the
    // negative sign standing for a hanging first line.
    EXPECT_EQ(g.niveaux[1].gauche, 1440);
    EXPECT_EQ(g.niveaux[1].premiere, -360);
    EXPECT_EQ(g.niveaux[2].format, QStringLiteral("bullet"));
    // Taken from the label as it stands in the text, "◦", not from the marker of the list object.
    EXPECT_EQ(g.niveaux[2].texte, QStringLiteral("◦"));
    // Level 0 written again last: the counter of level 1 was removed.
    EXPECT_EQ(g.derniers, (QMap<int, int>{{0, 3}}));

    Paquet p(documentAvec(t));
    EXPECT_EQ(references(p),
              (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 1}, {1, 2}, {1, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(val(niveau(p, 0, 1), "w:lvlText"), "%2)");
    EXPECT_EQ(val(niveau(p, 0, 3), "w:numFmt"), "decimal"); // defaults follow level 0's format
}

TEST(EcrivainListes, ListePartageeDontLaNumerotationRedemarre)
{
    // One list object per level, as a read file gives them: the sub-lists a), b)
    // under 1., under 2. and under 3. share one list. A label whose number does
    // not follow its list's count starts a group of its own (written as it shows),
    // which the next labels of that sub-list continue.
    const auto numeros = liste(TextList::MarkerDecimal + QStringLiteral("."));
    const auto lettres = liste(TextList::MarkerLowercaseAlpha + QStringLiteral(")"));
    const ParagraphStyle p0 = styleListe({numeros}, 36, 18);
    // p1 holds a single list, so its items are at level 0 of their own group in spite of their
    // deeper indent. The numbered list is not above them in the model.
    const ParagraphStyle p1 = styleListe({lettres}, 72, 54);
    MutableAttributedString t;
    ajouterListe(t, p0, QStringLiteral("1."), QStringLiteral("un"));
    ajouterListe(t, p1, QStringLiteral("a)"), QStringLiteral("un a"));
    ajouterListe(t, p1, QStringLiteral("b)"), QStringLiteral("un b"));
    ajouterListe(t, p0, QStringLiteral("2."), QStringLiteral("deux"));
    // `lettres` last counted 2, so it expects "c)". "a)" has the value 1 and does not follow,
    // which opens a new group; the "b)" after it follows and joins that group.
    ajouterListe(t, p1, QStringLiteral("a)"), QStringLiteral("deux a"));
    ajouterListe(t, p1, QStringLiteral("b)"), QStringLiteral("deux b"));
    ajouterListe(t, p0, QStringLiteral("3."), QStringLiteral("trois"));
    ajouterListe(t, p1, QStringLiteral("a)"), QStringLiteral("trois a"));
    Redaction r{documentAvec(t)};
    r.generer(momentFixe());
    ASSERT_EQ(r.groupes.size(), 4u);
    // Compares the pointers: a group remembers the list object it was opened for. Groups 1 to 3
    // all have `lettres` here, so the object alone does not identify a group.
    EXPECT_EQ(r.groupes[0]->racine, numeros);
    EXPECT_EQ(r.groupes[0]->derniers, (QMap<int, int>{{0, 3}}));
    for (size_t g = 1; g < 4; ++g) {
        EXPECT_EQ(r.groupes[g]->racine, lettres) << g;
        EXPECT_EQ(r.groupes[g]->niveaux[0].debut, 1) << g;
        EXPECT_EQ(r.groupes[g]->niveaux[0].texte, QStringLiteral("%1)")) << g;
    }
    EXPECT_EQ(r.groupes[1]->derniers, (QMap<int, int>{{0, 2}}));
    EXPECT_EQ(r.groupes[2]->derniers, (QMap<int, int>{{0, 2}}));
    // The third sub-list has a single item, so its counter stops at 1.
    EXPECT_EQ(r.groupes[3]->derniers, (QMap<int, int>{{0, 1}}));
    Paquet p(documentAvec(t));
    // The numbered items keep numId 1 throughout, while each restart of the letters gets a fresh
    // numId: 2, 3, then 4.
    EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{
                                 {1, 0}, {2, 0}, {2, 0}, {1, 0}, {3, 0}, {3, 0}, {1, 0}, {4, 0}}));

    // Labels without number keep to the list's group, and so do bullets.
    MutableAttributedString u;
    ajouterListe(u, p1, QStringLiteral("a)"), QStringLiteral("x"));
    ajouterListe(u, p1, QString(), QStringLiteral("y"));
    // One style for both bullets, and so one list object. Bullets have no number that could fail
    // to follow, so "w" goes back to group 2 after the interrupting paragraph.
    const ParagraphStyle puces = styleListe({liste(TextList::MarkerDisc)});
    ajouterListe(u, puces, QStringLiteral("•"), QStringLiteral("z"));
    ajouterParagraphe(u, QStringLiteral("coupure"));
    ajouterListe(u, puces, QStringLiteral("•"), QStringLiteral("w"));
    Paquet q(documentAvec(u));
    EXPECT_EQ(references(q), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {2, 0}, {0, -1}, {2, 0}}));
}

TEST(EcrivainListes, CompteurDUnNiveauSansNumero)
{
    // Counters: a label without number takes the last number plus one, or the
    // level's start when the level has no counter (after a restart).
    const auto exterieure = liste(TextList::MarkerDecimal);
    const auto interieure = liste(TextList::MarkerDecimal, 5);
    const ParagraphStyle p0 = styleListe({exterieure}, 36, 18);
    const ParagraphStyle p1 = styleListe({exterieure, interieure}, 72, 54);
    MutableAttributedString t;
    ajouterListe(t, p0, QStringLiteral("1"), QStringLiteral("a"));
    // The first item of level 1 has no label and no counter yet. It takes the list's own start, 5,
    // and not 5 + 1, as the last check shows.
    ajouterListe(t, p1, QString(), QStringLiteral("b"));
    Redaction r{documentAvec(t)};
    r.generer(momentFixe());
    ASSERT_EQ(r.groupes.size(), 1u);
    EXPECT_EQ(r.groupes[0]->niveaux[1].debut, 5); // the list's starting number
    // With no label to copy, the level gets the usual text, its placeholder followed by a full
    // stop.
    EXPECT_EQ(r.groupes[0]->niveaux[1].texte, QStringLiteral("%2."));
    EXPECT_EQ(r.groupes[0]->derniers, (QMap<int, int>{{0, 1}, {1, 5}}));
}

TEST(EcrivainListes, EtiquetteEntreParentheses)
{
    MutableAttributedString t;
    ajouterListe(t, styleListe({liste(QStringLiteral("({lower-alpha})"))}), QStringLiteral("(a)"), QStringLiteral("x"));
    Redaction r{documentAvec(t)};
    r.generer(momentFixe());
    ASSERT_EQ(r.groupes.size(), 1u);
    // "(a)" is cut into "(", 1 and ")"; the placeholder takes the place of the letter, and both
    // brackets go into the key as well.
    EXPECT_EQ(r.groupes[0]->niveaux[0].texte, QStringLiteral("(%1)"));
    EXPECT_EQ(r.groupes[0]->niveaux[0].debut, 1);
    EXPECT_EQ(r.groupes[0]->derniers[0], 1);
    EXPECT_EQ(r.groupes[0]->cle, QStringLiteral("lowerLetter|(|)"));
}

TEST(EcrivainListes, EtiquetteVideDansUneListeDecimale)
{
    MutableAttributedString t;
    // With an empty label, the start can come from nothing but the list object, here 7. The bullet
    // list below falls back to "•" in the same way.
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal, 7)}), QString(), QStringLiteral("x"));
    ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QString(), QStringLiteral("y"));
    Paquet p(documentAvec(t));
    EXPECT_EQ(val(niveau(p, 0, 0), "w:lvlText"), "%1.");
    EXPECT_EQ(val(niveau(p, 0, 0), "w:start"), "7");
    EXPECT_EQ(val(niveau(p, 1, 0), "w:lvlText"), "•");
}

TEST(EcrivainListes, EtiquettesEnPoliceSymbole)
{
    const auto code = Symboles::code(QStringLiteral("•"), QStringLiteral("Symbol"));
    // The expected value is taken from the symbol table itself, so the test fails here first if
    // the table has no code for the bullet.
    ASSERT_TRUE(code.has_value());
    MutableAttributedString t;
    ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("•"), QStringLiteral("puce"),
                 police(QStringLiteral("Symbol")));
    ajouterParagraphe(t, QStringLiteral("coupure"));
    ajouterListe(t, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("1."), QStringLiteral("numéro"),
                 police(QStringLiteral("Symbol"), 14));
    ajouterParagraphe(t, QStringLiteral("coupure"));
    // A character without a code in the symbol table of the font. The character is kept as it is
    // and the font is dropped, for the font would show something else in its place.
    ajouterListe(t, styleListe({liste(TextList::MarkerDisc)}), QStringLiteral("€"), QStringLiteral("sans code"),
                 police(QStringLiteral("Wingdings")));
    Redaction r{documentAvec(t)};
    r.generer(momentFixe());
    ASSERT_EQ(r.groupes.size(), 3u);
    const auto &puce = r.groupes[0]->niveaux[0];
    // A bullet that has a code in the font is written as that code, together with the font's name.
    // The two belong together: without the font, a private-use code has no defined appearance.
    EXPECT_EQ(puce.texte, QString(QChar(char16_t(*code))));
    EXPECT_GE(*code, 0xF000);
    EXPECT_TRUE(puce.rPr.contains(QStringLiteral("w:ascii=\"Symbol\""))) << puce.rPr.toStdString();
    const auto &numero = r.groupes[1]->niveaux[0];
    EXPECT_EQ(numero.texte, QStringLiteral("%1."));
    // A number drops the symbol font, since its digits would not be readable as digits there. The
    // rest of the label's formatting stays: 14 pt is written as 28, because w:sz counts
    // half-points.
    EXPECT_FALSE(numero.rPr.contains(QStringLiteral("Symbol"))) << numero.rPr.toStdString();
    EXPECT_TRUE(numero.rPr.contains(QStringLiteral("<w:sz w:val=\"28\"/>"))) << numero.rPr.toStdString();
    const auto &sansCode = r.groupes[2]->niveaux[0];
    EXPECT_EQ(sansCode.texte, QStringLiteral("€"));
    EXPECT_FALSE(sansCode.rPr.contains(QStringLiteral("Wingdings"))) << sansCode.rPr.toStdString();
}

TEST(EcrivainListes, DixListesImbriqueesAuNiveauHuit)
{
    QList<TextListPtr> listes;
    // Ten nested lists would mean level 9, but the format ends at level 8, so the depth is capped
    // there. The indents stay those of the paragraph: 300 x 20 = 6000.
    for (int i = 0; i < 10; ++i)
        listes << liste(TextList::MarkerDisc);
    MutableAttributedString t;
    ajouterListe(t, styleListe(listes, 300, 280), QStringLiteral("•"), QStringLiteral("profond"));
    Paquet p(documentAvec(t));
    EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 8}}));
    EXPECT_EQ(val(niveau(p, 0, 8), "w:lvlText"), "•");
    EXPECT_EQ(attr(niveau(p, 0, 8).child("w:pPr").child("w:ind"), "w:left"), "6000");
}

TEST(EcrivainListes, SansListePasDeNumerotation)
{
    MutableAttributedString t;
    ajouterParagraphe(t, QStringLiteral("rien"));
    Paquet p(documentAvec(t));
    // Neither the part nor its content type may be there: a declared type for a part that does not
    // exist would leave the package inconsistent.
    EXPECT_FALSE(p.contient(QStringLiteral("word/numbering.xml")));
    EXPECT_FALSE(p.texte(QStringLiteral("[Content_Types].xml")).contains(QStringLiteral("numbering")));
}

TEST(EcrivainListes, ListesDansEnTeteEtNotesPartagentLesGroupes)
{
    // Groups are shared by headers, body and footnotes, headers first.
    MutableAttributedString entete;
    ajouterListe(entete, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("1."), QStringLiteral("en-tête"));
    MutableAttributedString corps;
    // "2." can continue "1." only if the header was numbered before the body. The lists are
    // separate objects, so the count is the only thing that links them.
    ajouterListe(corps, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("2."), QStringLiteral("corps"));
    Attributes appel = police();
    appel.insert(AttributsVL::appelNote(), 1);
    appel.insert(Attr::Superscript, 1);
    corps.append(QStringLiteral("1"), appel);
    ajouterParagraphe(corps, QStringLiteral("fin"));
    MutableAttributedString note;
    ajouterListe(note, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("3."), QStringLiteral("note"));
    // "1." does not follow the "3." before it and so opens the second group, which gives the note
    // the numIds 1 and 2.
    ajouterListe(note, styleListe({liste(TextList::MarkerDecimal)}), QStringLiteral("1."), QStringLiteral("autre"));
    DocumentTexte d = documentAvec(corps);
    d.entete = entete;
    d.notes.insert(1, note);
    Paquet p(d);
    EXPECT_EQ(references(p), (std::vector<std::pair<int, int>>{{1, 0}, {0, -1}}));
    const auto &h = p.xml(QStringLiteral("word/header1.xml"));
    EXPECT_EQ(attr(un(h, "//w:numPr/w:numId"), "w:val"), "1");
    std::vector<std::string> notes;
    for (const auto &n : tous(p.xml(QStringLiteral("word/footnotes.xml")), "//w:numPr/w:numId"))
        notes.push_back(attr(n, "w:val"));
    EXPECT_EQ(notes, (std::vector<std::string>{"1", "2"}));
    // One numbering part serves the whole package. Three text parts refer to it, and two instances
    // are enough.
    EXPECT_EQ(tous(p.xml(QStringLiteral("word/numbering.xml")), "//w:num").size(), 2u);
}

namespace {

// The labels of a text's list paragraphs in order, "-" for the others.
QStringList etiquettes(const AttributedString &t)
{
    QStringList r;
    // Empty paragraphs are skipped and give no entry at all, not even "-".
    t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
        if (p.length == 0)
            return;
        const QString para = t.substring(p);
        // Two conditions tell a label from typed text: a tab at the start of the paragraph and the
        // list mark on that tab. For "\t1.1.\tUn un", the piece between the first two tabs is
        // "1.1.".
        r << (para.startsWith(QLatin1Char('\t')) && t.attribute(AttributsVL::marqueListe(), p.location).isValid()
                  ? para.section(QLatin1Char('\t'), 1, 1)
                  : QStringLiteral("-"));
    });
    return r;
}

} // namespace

TEST(EcrivainListes, UnPlanNumeroteEstUneListeDeNiveauxGardeeSurSesStyles)
{
    // Headings numbered as the outline of their styles (LibreOffice's own), or by a w:numPr of
    // each heading: written as one list of levels whose texts show the numbers above, kept on
    // the styles that carried it, the headings saying nothing of it themselves.
    const QString corpsTitres = fixtures::titreNumerote(1, s("Un")) + s("<w:p><w:r><w:t>texte</w:t></w:r></w:p>")
                                + fixtures::titreNumerote(2, s("Un un")) + fixtures::titreNumerote(1, s("Deux"))
                                + fixtures::titreNumerote(2, s("Deux un")) + fixtures::titreNumerote(3, s("Deux un un"))
                                + fixtures::titreNumerote(2, s("Deux deux"));
    const QStringList attendues{"1.", "-", "1.1.", "2.", "2.1.", "2.1.1.", "2.2."};
    // The same headings and the same expected labels with the numbering in two places. What
    // differs is where the writer has to put it back.
    for (const bool parStyles : {true, false}) {
        SCOPED_TRACE(parStyles ? "numbering on the styles" : "numbering on the paragraphs");
        QString corps = corpsTitres;
        // Inserts a reference right after the style of each heading, with level n - 1 for Heading
        // n: Heading3 goes to level 2, whose label shows three numbers.
        if (!parStyles)
            for (int n = 1; n <= 3; ++n)
                corps.replace(QStringLiteral(R"(<w:pStyle w:val="Heading%1"/>)").arg(n),
                              QStringLiteral(R"(<w:pStyle w:val="Heading%1"/><w:numPr><w:ilvl w:val="%2"/>)"
                                             R"(<w:numId w:val="1"/></w:numPr>)")
                                  .arg(n)
                                  .arg(n - 1));
        const DocumentTexte lu = fixtures::lire(corps, fixtures::planNumerote(parStyles));
        // Checks the reading first, so that a later mismatch can be put down to the writing.
        ASSERT_EQ(etiquettes(lu.corps), attendues);

        Paquet p(lu);
        const auto &numerotation = p.xml(QStringLiteral("word/numbering.xml"));
        ASSERT_EQ(tous(numerotation, "//w:abstractNum").size(), 1u);
        ASSERT_EQ(tous(numerotation, "//w:num").size(), 1u);
        // The ids are read from the package and not assumed, so the checks below hold whatever
        // numbers the writer gives out.
        const std::string abstrait = attr(un(numerotation, "//w:abstractNum"), "w:abstractNumId");
        EXPECT_EQ(val(niveau(p, std::stoi(abstrait), 0), "w:lvlText"), "%1.");
        // A label of this level shows the number above it too. Written as plain "%2.", the heading
        // "2.1." would read back as "1.".
        EXPECT_EQ(val(niveau(p, std::stoi(abstrait), 1), "w:lvlText"), "%1.%2.");
        EXPECT_EQ(val(niveau(p, std::stoi(abstrait), 2), "w:lvlText"), "%1.%2.%3.");
        // The levels no heading used are written as the file defined them.
        EXPECT_EQ(val(niveau(p, std::stoi(abstrait), 5), "w:numFmt"), "none");
        EXPECT_EQ(val(niveau(p, std::stoi(abstrait), 5), "w:lvlText"), "");

        const auto &styles = p.xml(QStringLiteral("word/styles.xml"));
        const auto &document = p.xml(QStringLiteral("word/document.xml"));
        const std::string numId = attr(un(numerotation, "//w:num"), "w:numId");
        if (parStyles) {
            // The link goes both ways and both halves are checked: the style's w:numPr names the
            // list and level, and the level's w:pStyle names the style. Word needs the two to
            // agree.
            for (int n = 1; n <= 3; ++n) {
                const std::string chemin = "//w:style[@w:styleId='Heading" + std::to_string(n) + "']/w:pPr/w:numPr";
                const pugi::xml_node numPr = un(styles, chemin.c_str());
                ASSERT_TRUE(numPr) << n;
                EXPECT_EQ(val(numPr, "w:numId"), numId);
                EXPECT_EQ(val(numPr, "w:ilvl"), std::to_string(n - 1));
                EXPECT_EQ(val(niveau(p, std::stoi(abstrait), n - 1), "w:pStyle"), "Heading" + std::to_string(n));
            }
            // A reference repeated on a heading would override the style, and a later change to
            // the style's numbering would no longer reach that heading.
            EXPECT_TRUE(tous(document, "//w:numPr").empty());
        } else {
            EXPECT_TRUE(tous(styles, "//w:numPr").empty());
            // Six headings, that is the seven expected labels less the plain paragraph, and the
            // styles stay free of numbering.
            EXPECT_EQ(tous(document, "//w:numPr").size(), 6u);
        }

        // Read back: the same labels, the same lists; written again, the same package.
        const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
        EXPECT_EQ(etiquettes(relu.corps), attendues);
        const auto premier = entreesSansProprietes(p.octets);
        const auto second = entreesSansProprietes(EcrivainDocx::ecrire(relu, momentFixe()));
        // Entries are matched by name. One missing from the second package comes back as empty
        // text and fails the comparison.
        for (auto it = premier.begin(); it != premier.end(); ++it)
            EXPECT_EQ(it.value().toStdString(), second.value(it.key()).toStdString()) << it.key().toStdString();
    }
}

TEST(EcrivainListes, UnParagrapheDUnStyleNumeroteHorsDeSaListeLeDit)
{
    // A heading of a numbered heading style that shows no number (taken out of the list) is
    // written with the numbering switched off, so that no other program numbers it.
    const DocumentTexte lu = fixtures::lire(fixtures::titreNumerote(1, s("Un")) + fixtures::titreNumerote(1, s("Deux")),
                                            fixtures::planNumerote(true));
    MutableAttributedString t(lu.corps);
    const int deux = int(t.string().indexOf(QStringLiteral("\t2.\t")));
    // indexOf() gives -1 when the label is not found, and the edits below would then act on a
    // wrong range.
    ASSERT_GT(deux, 0);
    ParagraphStyle sans = t.attribute(Attr::ParagraphStyle, deux).paragraphStyle();
    // Takes both steps that remove a paragraph from a list: the lists go from its style here, and
    // the four characters of the label, "\t2.\t", go from the text below.
    sans.textLists.clear();
    t.deleteCharacters(Range(deux, 4));
    // Applied after the deletion, so `deux` is now the start of the heading's own text and the
    // range runs to the new, shorter end.
    t.addAttribute(Attr::ParagraphStyle, sans, Range(deux, t.length() - deux));
    // Copied from the document as read, so the styles and their numbering are kept; a fresh
    // document would have no numbered heading style to switch off.
    DocumentTexte d = lu;
    d.corps = t.copy();
    Paquet p(d);
    const auto paragraphes = tous(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:p");
    ASSERT_EQ(paragraphes.size(), 2u);
    // The heading still in the list needs no reference of its own, as its style gives it the
    // number.
    EXPECT_FALSE(paragraphes[0].child("w:pPr").child("w:numPr"));
    // numId 0 is WordprocessingML's way to cancel numbering inherited from a style. With no
    // w:numPr at all, the paragraph would be numbered "2." again.
    EXPECT_EQ(val(paragraphes[1].child("w:pPr").child("w:numPr"), "w:numId"), "0");
    EXPECT_EQ(etiquettes(LecteurDocx::lireOctets(p.octets).corps), (QStringList{"1.", "-"}));
}

TEST(EcrivainListes, UneListeDefinieQuiSuitParHasardUneAutreGardeSesSousNiveaux)
{
    // Two lists defined as a whole, their second level unlike ("%1.%2." in figures and in
    // letters), the second starting where the first stopped: the second does not number on
    // the first, or its item of the second level, written in a list of its own, would read back
    // with the number of the item after it ("4.a." for "3.a.").
    const auto deuxNiveaux = [](const char *id, const char *format) {
        return QLatin1String(R"(<w:abstractNum w:abstractNumId=")") + QLatin1String(id)
               + QLatin1String(R"("><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
                               R"(<w:lvlText w:val="%1."/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val=")")
               + QLatin1String(format) + QLatin1String(R"("/><w:lvlText w:val="%1.%2."/></w:lvl></w:abstractNum>)");
    };
    // The start override makes list 2 begin at 3, just where list 1 stopped after "1." and "2.".
    // By the count alone, "3." would look like a continuation.
    const QString numerotation = deuxNiveaux("1", "decimal") + deuxNiveaux("2", "lowerLetter")
                                 + QStringLiteral(R"(<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)"
                                                  R"(<w:num w:numId="2"><w:abstractNumId w:val="2"/>)"
                                                  R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:num>)");
    const auto para = [](int numId, int ilvl, const char *texte) {
        return QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr></w:pPr>)"
                              R"(<w:r><w:t>%3</w:t></w:r></w:p>)")
            .arg(ilvl)
            .arg(numId)
            .arg(QLatin1String(texte));
    };
    const DocumentTexte lu = fixtures::lire(para(1, 0, "Un") + para(1, 0, "Deux") + para(2, 0, "Trois")
                                                + para(2, 1, "Sous trois") + para(2, 0, "Quatre"),
                                            {{QStringLiteral("word/numbering.xml"), fixtures::partie("numbering", numerotation)}});
    // "3.a." shows both levels, so it can come back right only if it stays in the same list as its
    // "3.".
    const QStringList attendues{"1.", "2.", "3.", "3.a.", "4."};
    ASSERT_EQ(etiquettes(lu.corps), attendues);
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(lu, momentFixe()));
    EXPECT_EQ(etiquettes(relu.corps), attendues);
}

TEST(EcrivainListes, UneListeNumeroteeDeNouveauEnCoursDeRouteGardeSesNumeros)
{
    // Received lists numbered again part way by a w:num's start override, continued by items of
    // another w:num of the same definition, at the first level or a deeper one: saved, they read
    // back with the numbers they showed, and a second save writes the same package.
    const auto niveauXml = [](int ilvl, const char *format, const char *texte) {
        return QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/><w:numFmt w:val="%2"/><w:lvlText w:val=")")
                   .arg(ilvl)
                   .arg(QLatin1String(format))
               + QLatin1String(texte)
               + QStringLiteral(R"("/><w:pPr><w:ind w:left="%1" w:hanging="360"/></w:pPr></w:lvl>)").arg(720 * (ilvl + 1));
    };
    // An instance of definition 0 that restarts one level at `valeur`.
    const auto reprise = [](int numId, int ilvl, int valeur) {
        return QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="%2">)"
                              R"(<w:startOverride w:val="%3"/></w:lvlOverride></w:num>)")
            .arg(numId)
            .arg(ilvl)
            .arg(valeur);
    };
    // All instances share definition 0 and therefore its counters. Nums 1 and 3 are plain, num 2
    // restarts level 0 at 10, num 4 restarts it at 1, and num 7 restarts level 1 at 4, shown as
    // "d.".
    const QString numerotation = QStringLiteral(R"(<w:abstractNum w:abstractNumId="0">)") + niveauXml(0, "decimal", "%1.")
                                 + niveauXml(1, "lowerLetter", "%2.") + QStringLiteral("</w:abstractNum>")
                                 + QStringLiteral(R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)")
                                 + reprise(2, 0, 10) + QStringLiteral(R"(<w:num w:numId="3"><w:abstractNumId w:val="0"/></w:num>)")
                                 + reprise(4, 0, 1) + reprise(7, 1, 4);
    const auto para = [](int numId, int ilvl) {
        return QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr></w:pPr>)"
                              R"(<w:r><w:t>x</w:t></w:r></w:p>)")
            .arg(ilvl)
            .arg(numId);
    };
    struct Cas {
        const char *nom;
        std::vector<std::pair<int, int>> items; // (numId, level)
        QStringList attendues;
    };
    // An override acts the first time its num is used at the overridden level, and once only. With
    // num 7, {7, 0} gives "2." and leaves the override waiting, so the later {7, 1} shows "d.".
    // Once used, it does not return: after a new item at level 0, {7, 1} shows "a.", the level's
    // own start. Plain nums go on from the shared counter, so num 1 after "10." gives "11.".
    const Cas cas[] = {
        {"restarted at 10, continued by another num", {{2, 0}, {3, 0}, {3, 0}}, {"10.", "11.", "12."}},
        {"after items of another num", {{1, 0}, {1, 0}, {2, 0}, {1, 0}}, {"1.", "2.", "10.", "11."}},
        {"restarted at 1", {{1, 0}, {1, 0}, {4, 0}, {1, 0}, {3, 0}}, {"1.", "2.", "1.", "2.", "3."}},
        {"a deeper level", {{1, 0}, {1, 1}, {1, 1}, {7, 1}, {7, 1}, {1, 1}, {1, 0}, {7, 1}},
         {"1.", "a.", "b.", "d.", "e.", "f.", "2.", "a."}},
        {"a deeper level met first at the top", {{1, 0}, {1, 1}, {7, 0}, {1, 1}, {7, 1}}, {"1.", "a.", "2.", "a.", "d."}},
        {"a deeper level's override taken once", {{7, 0}, {7, 1}, {7, 1}, {7, 0}, {7, 1}}, {"1.", "d.", "e.", "2.", "a."}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QString corps;
        for (const auto &[id, niv] : c.items)
            corps += para(id, niv);
        const DocumentTexte lu =
            fixtures::lire(corps, {{QStringLiteral("word/numbering.xml"), fixtures::partie("numbering", numerotation)}});
        // The labels as read must already be right; otherwise the comparison after writing would
        // measure the wrong thing.
        ASSERT_EQ(etiquettes(lu.corps), c.attendues);
        const QByteArray premier = EcrivainDocx::ecrire(lu, momentFixe());
        const DocumentTexte relu = LecteurDocx::lireOctets(premier);
        EXPECT_EQ(etiquettes(relu.corps), c.attendues);
        // Compares the whole packages byte for byte. This works because both are written with the
        // same fixed moment, so no time stamp can differ.
        EXPECT_EQ(EcrivainDocx::ecrire(relu, momentFixe()), premier);
    }
}
