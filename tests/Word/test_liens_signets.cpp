// Links to places in the document, the bookmarks they go to and tables of contents as other
// programs write them: read, kept and written back, so that a document saved untouched holds the
// same links and bookmarks, and other programs read and update them in the saved copy.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"
#include "ProgrammesExternes.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace ecrivaintest;

namespace {

// The space attribute keeps blanks at the ends of a text, such as the last one of "Voir aussi ",
// which an XML reader may otherwise drop. The text goes in unescaped, so it must not hold "<" or
// "&".
QString run(const QString &t)
{
    return QStringLiteral(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(t);
}

// A name is what links point to; the number only pairs this start with its end, so each start in
// one document needs a number of its own.
QString debut(int id, const QString &nom)
{
    return QStringLiteral(R"(<w:bookmarkStart w:id="%1" w:name="%2"/>)").arg(id).arg(nom);
}

// An end carries no name, only the number given to debut(). It may stand in another paragraph, or
// even in a note, and still close that bookmark.
QString fin(int id)
{
    return QStringLiteral(R"(<w:bookmarkEnd w:id="%1"/>)").arg(id);
}

// Both values are put in by a single arg() call, so a "%1" that came with the contents would not
// be replaced in its turn. The anchor is the bare bookmark name, without "#".
QString lienInterne(const QString &ancre, const QString &contenu)
{
    return QStringLiteral(R"(<w:hyperlink w:anchor="%1">%2</w:hyperlink>)").arg(ancre, contenu);
}

// The bookmarks of a text: each name with the characters that lie in it (the one character that
// carries an empty one), and whether it is empty.
struct Place {
    // Joined from all the stretches that carry the name, in text order.
    QString texte;
    bool point = false;
    // Lets whole maps of places be compared in one EXPECT_EQ.
    bool operator==(const Place &) const = default;
};
// Enumeration gives stretches over which the list of bookmarks stays the same, so one bookmark
// comes in several pieces where others overlap it. In the LibreOffice text, "A" carries both
// "annexe" and "__RefHeading___Toc3_1" and "nnexes" only the first: the pieces add up to "Annexes"
// for one and "A" for the other.
std::map<QString, Place> signets(const AttributedString &t)
{
    std::map<QString, Place> r;
    t.enumerateAttribute(AttributsVL::signets(), t.fullRange(), 0, [&](const AttributeValue &v, Range plage, bool &) {
        if (const auto liste = v.object<Signets>())
            for (const SignetPtr &s : liste->liste()) {
                // The first stretch of a name creates its entry and later ones append to it. Two
                // bookmarks of one name would share the entry and repeat the characters they have
                // in common, which makes a duplicate show up in the comparison.
                Place &p = r[s->nom];
                p.texte += t.string().mid(plage.location, plage.length);
                p.point = s->point;
            }
    });
    return r;
}

// The places links go to, in text order, one per stretch of a link.
QStringList liens(const AttributedString &t)
{
    // Stretches without a link are passed over. Addresses are compared in encoded form, so a space
    // in a bookmark's name reads as "%20" here.
    QStringList r;
    t.enumerateAttribute(Attr::Link, t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (v.isValid())
            r << QString::fromUtf8(v.toUrl().toEncoded());
    });
    return r;
}

// The text of the characters that carry the table-of-contents flag.
QString tableDe(const AttributedString &t)
{
    // Flagged stretches are joined without a separator: a gap in the table would show only as
    // missing characters, which is why the tests compare the whole text, newlines included.
    QString r;
    t.enumerateAttribute(AttributsVL::tableDesMatieres(), t.fullRange(), 0, [&](const AttributeValue &v, Range p, bool &) {
        if (v.isValid())
            r += t.string().mid(p.location, p.length);
    });
    return r;
}

// A node without the attribute gives an empty string instead of being left out, so the list has
// one item per node found and a missing value breaks the comparison.
std::vector<std::string> valeurs(const pugi::xml_node &racine, const char *xpath, const char *attribut)
{
    std::vector<std::string> r;
    for (const pugi::xml_node &n : tous(racine, xpath))
        r.push_back(n.attribute(attribut).value());
    return r;
}

// A table of contents, internal links and bookmarks as LibreOffice writes them: the table in a
// content control with its title in "Contents Heading", its field begun in the first entry,
// entries that are links to empty bookmarks put where the headings start, a link to a
// bookmark over a heading, one around a passage and an empty one at a paragraph's end.
const char *const StylesLibreOffice =
    R"(<w:style w:type="paragraph" w:styleId="Normal" w:default="1"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="28"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="ContentsHeading"><w:name w:val="Contents Heading"/><w:basedOn w:val="Normal"/>)"
    R"(<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Contents1"><w:name w:val="Contents 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9638"/></w:tabs></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Contents2"><w:name w:val="Contents 2"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9638"/></w:tabs><w:ind w:left="283"/></w:pPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="InternetLink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="000080"/><w:u w:val="single"/></w:rPr></w:style>)";

// Takes the style's id, not its name: "ContentsHeading" here is the style named "Contents
// Heading". The contents are XML already made by the other helpers.
QString paragraphe(const QString &style, const QString &contenu)
{
    return QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="%1"/></w:pPr>%2</w:p>)").arg(style, contenu);
}

// Text, tab and page number share one run, and the number is plain text, not a field. The page is
// put in by a second arg() call, so the entry's text must not itself hold a "%" followed by a
// digit.
QString entreeLibreOffice(const QString &ancre, const QString &texte, int page)
{
    return lienInterne(ancre, QStringLiteral(R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:t>%1</w:t><w:tab/><w:t>%2</w:t></w:r>)")
                                  .arg(texte)
                                  .arg(page));
}

// The body the LibreOffice tests share. LiensLibreOffice, SignetsLibreOffice and the text expected
// after reading follow its order, so a paragraph, link or bookmark changed here has to be changed
// there too.
QString corpsLibreOffice()
{
    // These runs stand before the first entry's link, in its paragraph: the field opens there and
    // its result runs across the paragraphs of the three entries.
    const QString champ = QStringLiteral(
        R"(<w:r><w:fldChar w:fldCharType="begin"></w:fldChar></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:instrText xml:space="preserve"> TOC \f \o &quot;1-3&quot; \h</w:instrText></w:r>)"
        R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:fldChar w:fldCharType="separate"/></w:r>)");
    // Goes after the last entry's link, in the same paragraph, so closing the field adds no empty
    // line to the text.
    const QString finChamp = QStringLiteral(R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:fldChar w:fldCharType="end"/></w:r>)");
    // The content control holds the title as well as the entries, although the field starts only
    // after the title. Further down, a start directly followed by its end makes an empty bookmark;
    // in the last heading, number 4 closes before the words and number 5 after them, so two
    // bookmarks begin at the same place but only "annexe" covers "Annexes".
    return QStringLiteral(R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique w:val="true"/></w:docPartObj></w:sdtPr><w:sdtContent>)")
        + paragraphe(s("ContentsHeading"), run(s("Table des matières")))
        + paragraphe(s("Contents1"), champ + entreeLibreOffice(s("__RefHeading___Toc1_1"), s("Chapitre un"), 1))
        + paragraphe(s("Contents2"), entreeLibreOffice(s("__RefHeading___Toc2_1"), s("Section un point un"), 1))
        + paragraphe(s("Contents1"), entreeLibreOffice(s("__RefHeading___Toc3_1"), s("Annexes"), 2) + finChamp)
        + QStringLiteral("</w:sdtContent></w:sdt>")
        + paragraphe(s("Heading1"), debut(0, s("__RefHeading___Toc1_1")) + fin(0) + run(s("Chapitre un")))
        + paragraphe(s("Normal"), run(s("Voir aussi "))
                                      + lienInterne(s("annexe"), QStringLiteral(R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:t>les annexes</w:t></w:r>)"))
                                      + run(s(" et ")) + debut(1, s("passage")) + run(s("ce passage marqué")) + fin(1)
                                      + run(s(".")) + debut(2, s("point")) + fin(2))
        + paragraphe(s("Heading2"), debut(3, s("__RefHeading___Toc2_1")) + fin(3) + run(s("Section un point un")))
        + paragraphe(s("Normal"), run(s("Retour au ")) + lienInterne(s("__RefHeading___Toc1_1"), run(s("chapitre un"))) + run(s(".")))
        + paragraphe(s("Heading1"), debut(4, s("__RefHeading___Toc3_1")) + debut(5, s("annexe")) + fin(4) + run(s("Annexes")) + fin(5))
        + paragraphe(s("Normal"), run(s("Fin.")));
}

DocumentTexte lireLibreOffice()
{
    return fixtures::lire(corpsLibreOffice(), {{s("word/styles.xml"), fixtures::partie("styles", s(StylesLibreOffice))}});
}

// As the model holds them, with the "#" of an address inside the document. The first three are the
// table's entries, the fourth is the link in the passage, and the last goes back to the first
// chapter, whose place therefore appears twice.
const QStringList LiensLibreOffice{s("#__RefHeading___Toc1_1"), s("#__RefHeading___Toc2_1"), s("#__RefHeading___Toc3_1"),
                                   s("#annexe"), s("#__RefHeading___Toc1_1")};
// (An empty bookmark is written where the next character's bookmarks begin, after them.)
const std::vector<std::string> SignetsLibreOffice{"__RefHeading___Toc1_1", "passage", "point", "__RefHeading___Toc2_1",
                                                  "annexe", "__RefHeading___Toc3_1"};

} // namespace

// The same expected links, places and table text serve for the first reading and for the document
// read again, while the checks in between look at the written XML itself.
TEST(LiensEtSignets, ATableOfContentsAndLinksAsLibreOfficeWritesThemAreReadKeptAndWrittenBack)
{
    const DocumentTexte lu = lireLibreOffice();
    const AttributedString &c = lu.corps;
    // Stops the test if the text differs, since the links and places below are all read from it.
    // Each tab in an entry comes from the w:tab between its words and its page.
    ASSERT_EQ(c.string(), s("Table des matières\nChapitre un\t1\nSection un point un\t1\nAnnexes\t2\nChapitre un\n"
                            "Voir aussi les annexes et ce passage marqué.\nSection un point un\nRetour au chapitre un.\n"
                            "Annexes\nFin.\n"));
    // The entries and the other links go to their places.
    EXPECT_EQ(liens(c), LiensLibreOffice);
    // Empty bookmarks ride on the next character (a paragraph's end for the last one); the
    // others on their passage.
    const std::map<QString, Place> attendus{{s("__RefHeading___Toc1_1"), {s("C"), true}},
                                            {s("passage"), {s("ce passage marqué"), false}},
                                            {s("point"), {s("\n"), true}},
                                            {s("__RefHeading___Toc2_1"), {s("S"), true}},
                                            {s("__RefHeading___Toc3_1"), {s("A"), true}},
                                            {s("annexe"), {s("Annexes"), false}}};
    EXPECT_EQ(signets(c), attendus);
    EXPECT_EQ(signets(c).at(s("__RefHeading___Toc1_1")), (Place{s("C"), true}));
    // The title and the entries, ends of paragraphs included, are the table.
    EXPECT_EQ(tableDe(c), s("Table des matières\nChapitre un\t1\nSection un point un\t1\nAnnexes\t2\n"));

    // Written: the same links and bookmarks, the empty ones empty where they were.
    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    // In the file the anchor is the bare name: the "#" of the model must be gone.
    EXPECT_EQ(valeurs(d, "//w:hyperlink", "w:anchor"),
              (std::vector<std::string>{"__RefHeading___Toc1_1", "__RefHeading___Toc2_1", "__RefHeading___Toc3_1", "annexe",
                                        "__RefHeading___Toc1_1"}));
    // A link with an r:id takes its target from the relationships, as those to outside addresses
    // do. Links to places must have none, and leave no trace in the relationships either.
    EXPECT_TRUE(tous(d, "//w:hyperlink[@r:id]").empty());
    EXPECT_FALSE(p.texte(s("word/_rels/document.xml.rels")).contains(s("__RefHeading")));
    EXPECT_EQ(valeurs(d, "//w:bookmarkStart", "w:name"), SignetsLibreOffice);
    // Counts the ends separately: a start left without its end would not show in the list of
    // names.
    EXPECT_EQ(tous(d, "//w:bookmarkEnd").size(), SignetsLibreOffice.size());
    // In the model this bookmark rides on the "C" of the heading. Written as a range over that
    // letter, it would have a run between start and end; here the end must follow at once.
    const pugi::xml_node chapitre = un(d, "//w:bookmarkStart[@w:name='__RefHeading___Toc1_1']");
    EXPECT_EQ(std::string(chapitre.next_sibling().name()), "w:bookmarkEnd");
    // The number is the only tie between the two marks.
    EXPECT_EQ(attr(chapitre.next_sibling(), "w:id"), attr(chapitre, "w:id"));
    // The heading's words must come whole in the next run: the mark on the "C" must not cut them
    // into "C" and "hapitre un".
    EXPECT_EQ(std::string(chapitre.next_sibling().next_sibling().child("w:t").text().get()), "Chapitre un");
    // The table is still a field around its entries.
    EXPECT_EQ(valeurs(d, "//w:fldChar", "w:fldCharType"), (std::vector<std::string>{"begin", "separate", "end"}));
    EXPECT_TRUE(std::string(un(d, "//w:instrText").text().get()).find("TOC") != std::string::npos);

    const DocumentTexte relu = relectureStable(lu);
    EXPECT_EQ(liens(relu.corps), LiensLibreOffice);
    EXPECT_EQ(signets(relu.corps), attendus);
    EXPECT_EQ(tableDe(relu.corps), tableDe(c));
}

// Unlike the LibreOffice table, this one has no content control, and the page fields are nested in
// the table's field. The title lies outside that field and must still count as part of the table.
TEST(LiensEtSignets, ATableOfContentsFieldWithPageReferencesIsKeptAsTheTable)
{
    // A table as a word processor writes it: its title in "TOC Heading" outside the field, each
    // entry a link holding a page reference, the field ended in a paragraph of its own; the
    // headings' bookmarks over their words.
    const QString debutChamp = QStringLiteral(
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC \o "1-3" \h \z \u </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)");
    // The arg() call applies only to the field's literal, not to the whole sum, so the entry's
    // words and page are never searched for "%1". The field's result is the page, which gives
    // "Introduction\t1" once read.
    const auto entree = [](const QString &signet, const QString &texte, int page) {
        return lienInterne(signet, run(texte) + QStringLiteral(R"(<w:r><w:tab/></w:r>)")
                                       + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                                                        R"(<w:r><w:instrText xml:space="preserve"> PAGEREF %1 \h </w:instrText></w:r>)"
                                                        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)")
                                             .arg(signet)
                                       + run(QString::number(page))
                                       + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)"));
    };
    const QString styles = s(R"(<w:style w:type="paragraph" w:styleId="TOCHeading"><w:name w:val="TOC Heading"/></w:style>)");
    // The table's field opens in the first entry and closes three paragraphs on, while each page
    // field opens and closes inside its own link. The bookmarks now have a run between start and
    // end, hence places that hold the heading's words and are not empty.
    const DocumentTexte lu = fixtures::lire(
        paragraphe(s("TOCHeading"), run(s("Sommaire")))
            + paragraphe(s("TOC1"), debutChamp + entree(s("_Toc101"), s("Introduction"), 1))
            + paragraphe(s("TOC1"), entree(s("_Toc102"), s("Conclusion"), 3))
            + QStringLiteral(R"(<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)")
            + paragraphe(s("Heading1"), debut(7, s("_Toc101")) + run(s("Introduction")) + fin(7))
            + paragraphe(s("Normal"), run(s("Texte.")))
            + paragraphe(s("Heading1"), debut(8, s("_Toc102")) + run(s("Conclusion")) + fin(8)),
        {{s("word/styles.xml"), fixtures::partie("styles", styles)}});
    const AttributedString &c = lu.corps;
    // The empty line after the entries is the paragraph that holds nothing but the field's end. It
    // belongs to the table, as the next check shows.
    ASSERT_EQ(c.string(), s("Sommaire\nIntroduction\t1\nConclusion\t3\n\nIntroduction\nTexte.\nConclusion\n"));
    EXPECT_EQ(tableDe(c), s("Sommaire\nIntroduction\t1\nConclusion\t3\n\n"));
    EXPECT_EQ(liens(c), (QStringList{s("#_Toc101"), s("#_Toc102")}));
    EXPECT_EQ(signets(c).at(s("_Toc102")), (Place{s("Conclusion"), false}));

    // Written back: the field around the entries, each page reference inside its link.
    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto liensEcrits = tous(d, "//w:hyperlink");
    ASSERT_EQ(liensEcrits.size(), 2u);
    for (const pugi::xml_node &l : liensEcrits) {
        // The leading dot keeps the search inside this link; a bare "//" would look through the
        // whole document and find the marks of all the fields.
        EXPECT_EQ(valeurs(l, ".//w:fldChar", "w:fldCharType"), (std::vector<std::string>{"begin", "separate", "end"}));
        // The page reference must name the same bookmark as the link around it.
        EXPECT_TRUE(std::string(un(l, ".//w:instrText").text().get()).find("PAGEREF " + attr(l, "w:anchor")) != std::string::npos);
    }
    // Three marks for the table's field and three for each of the two page fields: 3 + 2 × 3 = 9.
    EXPECT_EQ(tous(d, "//w:fldChar").size(), 9u);
    EXPECT_EQ(valeurs(d, "//w:bookmarkStart", "w:name"), (std::vector<std::string>{"_Toc101", "_Toc102"}));
    const DocumentTexte relu = relectureStable(lu);
    EXPECT_EQ(tableDe(relu.corps), tableDe(c));
    EXPECT_EQ(liens(relu.corps), liens(c));
}

TEST(LiensEtSignets, BookmarksAtTheEdgesOfWhatHoldsThem)
{
    // Holds the end of bookmark 11, which begins in the body of the second case. The other cases
    // get this note too but never call it.
    const QString note = QStringLiteral(R"(<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>)") + run(s(" Voir"))
        + fin(11) + run(s(" ici.")) + QStringLiteral("</w:p></w:footnote>");
    struct Cas {
        const char *quoi;
        QString corps;
        // The keys also say which names the saved copy must hold, once each.
        std::map<QString, Place> attendus;
    };
    // In the third case the end mark comes before its paragraph's end, so the place stops at
    // "deux" without the newline. In the fourth, the cell without a paragraph still gives an empty
    // line, hence "ab\n", "\n" and "c"; were the inner "x" kept, its "b" would be counted twice.
    const Cas cas[] = {
        {"an empty one after the last paragraph rides on the text's last character",
         paragraphe(s("Normal"), run(s("Fin"))) + debut(1, s("_GoBack")) + fin(1), {{s("_GoBack"), {s("\n"), true}}}},
        {"one begun in the body and ended in a note ends at the note's call",
         paragraphe(s("Normal"), run(s("Avant ")) + debut(11, s("renvoi")) + run(s("appel"))
                                     + QStringLiteral(R"(<w:r><w:footnoteReference w:id="1"/></w:r>)") + run(s(" après"))),
         {{s("renvoi"), {s("appel"), false}}}},
        {"one over two paragraphs and a table holds them",
         paragraphe(s("Normal"), debut(2, s("long")) + run(s("un")))
             + QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p>)") + run(s("case"))
             + QStringLiteral("</w:p></w:tc></w:tr></w:tbl>") + paragraphe(s("Normal"), run(s("deux")) + fin(2))
             + paragraphe(s("Normal"), run(s("trois"))),
         {{s("long"), {s("un\ncase\ndeux"), false}}}},
        {"a second bookmark of one name is left out, an empty table cell lies in the one around it",
         debut(3, s("x")) + paragraphe(s("Normal"), run(s("a")) + debut(4, s("x")) + run(s("b")) + fin(4))
             + QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc></w:tc></w:tr></w:tbl>)")
             + paragraphe(s("Normal"), run(s("c")) + fin(3)),
         {{s("x"), {s("ab\n\nc"), false}}}},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.quoi);
        const DocumentTexte lu = fixtures::lire(k.corps, {{s("word/footnotes.xml"), fixtures::partie("footnotes", note)}});
        EXPECT_EQ(signets(lu.corps), k.attendus) << lu.corps.string().toStdString();
        // Each comes back once from the saved copy.
        Paquet p(lu);
        std::vector<std::string> noms;
        for (const auto &[nom, place] : k.attendus)
            noms.push_back(nom.toStdString());
        // The map gives its names sorted, so the written ones are sorted before comparing. They
        // stay in a vector, not a set, so that a bookmark written twice fails.
        auto ecrits = valeurs(p.xml(s("word/document.xml")), "//w:bookmarkStart", "w:name");
        std::sort(ecrits.begin(), ecrits.end());
        EXPECT_EQ(ecrits, noms);
        EXPECT_EQ(signets(relectureStable(lu).corps), k.attendus);
    }
}

TEST(LiensEtSignets, ABookmarkIsMarkedOnceWhateverItEncloses)
{
    // Bookmarks around thousands of runs of changing formatting, nested, and an empty one: the
    // reader's work on them does not grow with the runs they enclose.
    QString corps = debut(1, s("tout")) + debut(2, s("tableau"));
    // Bold and italic alternate, so neighbouring runs never share their formatting. The empty
    // bookmark comes after the words of paragraph 1000 and before its end, which is why it is
    // expected on a newline.
    for (int i = 0; i < 2000; ++i)
        corps += paragraphe(s("Normal"), QStringLiteral(R"(<w:r><w:rPr>%1</w:rPr><w:t>mot%2 </w:t></w:r>)")
                                             .arg(i % 2 ? s("<w:b/>") : s("<w:i/>"))
                                             .arg(i)
                                             + (i == 1000 ? debut(3, s("_GoBack")) + fin(3) : QString()));
    // Both ends lie between or after paragraphs, not inside one, so each place includes the
    // newline of the last paragraph it holds.
    corps += fin(2) + paragraphe(s("Normal"), run(s("hors du tableau"))) + fin(1);
    LecteurDocx::Statistiques stats;
    const DocumentTexte lu = fixtures::lire(corps, {}, stats);
    // The limit is far below the 2000 runs: a count that rose by even one for each enclosed run
    // would pass it.
    EXPECT_LE(stats.travailSignets, 40);
    const std::map<QString, Place> places = signets(lu.corps);
    // Comes before the calls to at(), which throw for a name that is not there.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_TRUE(places.at(s("tableau")).texte.startsWith(s("mot0 \nmot1 ")));
    EXPECT_TRUE(places.at(s("tableau")).texte.endsWith(s("mot1999 \n")));
    EXPECT_TRUE(places.at(s("tout")).texte.endsWith(s("hors du tableau\n")));
    EXPECT_EQ(places.at(s("_GoBack")), (Place{s("\n"), true}));
}

TEST(LiensEtSignets, LinksToPlacesAreWrittenAsAnchorsAndOthersAsRelationships)
{
    // The name "chap 1" has a space on purpose: it must be encoded in the link's address and plain
    // in the anchor. The bookmark itself sits on the last stretch, ".\n", so the link points
    // forward to it.
    MutableAttributedString t;
    t.append(s("Voir "), Attributes());
    t.append(s("le chapitre"), Attributes{{Attr::Link, lienVersSignet(s("chap 1"))}});
    t.append(s(", la page "), Attributes());
    t.append(s("ailleurs"), Attributes{{Attr::Link, QUrl(s("https://exemple.fr/doc#partie"))}});
    t.append(s(".\n"), Attributes{{AttributsVL::signets(), std::make_shared<const Signets>(std::vector<SignetPtr>{
                                                              std::make_shared<const Signet>(Signet{s("chap 1")})})}});
    Paquet p(documentAvec(t.copy()));
    const auto &d = p.xml(s("word/document.xml"));
    const auto l = tous(d, "//w:hyperlink");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(attr(l[0], "w:anchor"), "chap 1");
    EXPECT_TRUE(attr(l[0], "r:id").empty());
    // This address has a fragment too, "#partie", but it belongs to another document: it must stay
    // whole in the relationships and not become an anchor.
    EXPECT_TRUE(attr(l[1], "w:anchor").empty());
    EXPECT_TRUE(p.texte(s("word/_rels/document.xml.rels")).contains(s("https://exemple.fr/doc#partie")));
    const DocumentTexte relu = relectureStable(documentAvec(t.copy()));
    EXPECT_EQ(liens(relu.corps), (QStringList{s("#chap%201"), s("https://exemple.fr/doc#partie")}));
    // Position 6 lies inside "le chapitre", which starts at 5 after "Voir ". The name comes back
    // decoded, with its space.
    EXPECT_EQ(signetDuLien(relu.corps.attribute(Attr::Link, 6)), s("chap 1"));
}

// Each program is used only if it is installed. The Python checks come first, since the skip for a
// missing LibreOffice ends the test there.
TEST(LiensEtSignets, OtherProgramsReadTheSavedLinksAndBookmarks)
{
    const DocumentTexte lu = lireLibreOffice();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(s("copie.docx"));
    collecte::ecrireFichier(lu, chemin);

    if (const QString python = programmes::pythonAvecDocx(); !python.isEmpty()) {
        // With "-c", the first argument after the script is sys.argv[1], here the copy's path. A
        // link without an anchor would give None, which join() refuses, so the script would end
        // with an error and fail the exit code check.
        const QString script = s("import sys, docx\n"
                                 "from docx.oxml.ns import qn\n"
                                 "d = docx.Document(sys.argv[1])\n"
                                 "b = d.element.body\n"
                                 "print('ancres', ' '.join(h.get(qn('w:anchor')) for h in b.iter(qn('w:hyperlink'))))\n"
                                 "print('signets', ' '.join(s.get(qn('w:name')) for s in b.iter(qn('w:bookmarkStart'))))\n");
        const auto r = testsupport::run(python, {s("-c"), script, chemin}, 60000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString sortie = QString::fromUtf8(r.out);
        // The word in front and the newline at the end close the list on both sides: a link too
        // many, at either end, fails as well as one missing.
        EXPECT_TRUE(sortie.contains(s("ancres __RefHeading___Toc1_1 __RefHeading___Toc2_1 __RefHeading___Toc3_1 annexe "
                                      "__RefHeading___Toc1_1\n")))
            << sortie.toStdString();
        EXPECT_TRUE(sortie.contains(s("signets __RefHeading___Toc1_1 passage point __RefHeading___Toc2_1 "
                                      "annexe __RefHeading___Toc3_1\n")))
            << sortie.toStdString();
    }

    if (programmes::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not available";
    // LibreOffice opens the copy and writes it again with the same links and bookmarks.
    const QString sortie = dossier.filePath(s("lo"));
    QDir().mkpath(sortie);
    // The part after the colon names the LibreOffice export filter; the part before it is the
    // extension of the file opened below.
    const auto r = programmes::convertir(sortie, {chemin}, s("docx:MS Word 2007 XML"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(sortie + s("/copie.docx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const DocumentTexte parLibreOffice = LecteurDocx::lireOctets(f.readAll());
    EXPECT_EQ(liens(parLibreOffice.corps), LiensLibreOffice);
    // The links must match exactly, but for bookmarks only the presence of the expected names is
    // asked: their order and any further ones in LibreOffice's file are left open.
    std::set<QString> noms;
    for (const auto &[nom, place] : signets(parLibreOffice.corps))
        noms.insert(nom);
    for (const std::string &n : SignetsLibreOffice)
        EXPECT_TRUE(noms.count(QString::fromStdString(n))) << n;
}
