// The body the writer produces: paragraphs and their properties, runs, fields,
// hyperlinks, tracked changes, comments and footnotes.
#include "EcrivainTestSupport.h"
#include "common/TestSupport.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/Revision.h"

using namespace ecrivaintest;

namespace {

// Builds small attributed texts, has the writer turn them into a .docx package, and compares the
// XML of the resulting parts with exact strings or node counts. Data runs from an AttributedString
// through documentAvec into a DocumentTexte, to which a test adds comments, notes, a header or a
// footer before a Paquet is made from it. Some tests then hand the package's bytes to LecteurDocx
// to check that text and comments survive the round trip. The helpers below supply the common
// starting attributes, chosen so that plain text gives no w:pPr and no w:rPr, which lets expected
// strings show just what a test changed.
const FontDescriptor calibri11(QStringLiteral("Carlito"), 11);

// The paragraph style that matches the built-in "Normal" (6 pt after, 1.15 lines).
ParagraphStyle styleNormal()
{
    ParagraphStyle p;
    // These two values must stay equal to those of the written "Normal" style. The writer records
    // differences from the style, so another value here would put a w:spacing element into the
    // exact strings expected throughout the tests.
    p.paragraphSpacing = 6;
    p.lineHeightMultiple = 1.15;
    return p;
}

// Gives the attributes that the tests extend through with(), which yields a changed set, so one
// run's link or comment does not spill into the next. The default argument is evaluated at each
// call, so a caller never sees a style altered by another.
Attributes base(const ParagraphStyle &ps = styleNormal())
{
    return Attributes{{Attr::Font, calibri11}, {Attr::ParagraphStyle, ps}};
}

// Returns a pugixml handle, which does not own the tree it points into. The Paquet must therefore
// stay alive as long as the node, or anything reached from it, is in use.
pugi::xml_node corps(Paquet &p)
{
    return un(p.xml(s("word/document.xml")), "/w:document/w:body");
}

std::vector<std::string> paragraphesXml(Paquet &p)
{
    std::vector<std::string> r;
    // Takes the direct children of the body alone: paragraphs inside a w:tbl are not in the list,
    // so an index here counts top-level paragraphs.
    for (auto n : corps(p).children("w:p"))
        r.push_back(xmlDe(n));
    return r;
}

std::string premierParagraphe(Paquet &p)
{
    return xmlDe(corps(p).child("w:p"));
}

// Writes a one-paragraph document in the given style and returns its w:pPr as text. When the style
// equals Normal there is no such element, pugixml gives a null node and the result is the empty
// string, which several cases expect. Text is returned, not a node, because the Paquet dies with
// the call.
std::string pPr(const ParagraphStyle &ps, double largeurPage = 595.3)
{
    DocumentTexte d = documentAvec(AttributedString(s("x\n"), base(ps)));
    // The page width matters to a positive tail indent, which is measured from the leading side
    // and has to be turned into a distance from the right margin.
    d.format.taille.setWidth(largeurPage);
    Paquet p(d);
    return xmlDe(corps(p).child("w:p").child("w:pPr"));
}

} // namespace

TEST(EcrivainCorps, ParagrapheAuxProprietesDuStyle)
{
    // The closing newline is the paragraph's mark, not content: it ends the single w:p and leaves
    // no text or extra paragraph behind.
    Paquet p(documentAvec(AttributedString(s("Bonjour\n"), base())));
    EXPECT_EQ(premierParagraphe(p), "<w:p><w:r><w:t>Bonjour</w:t></w:r></w:p>");
}

TEST(EcrivainCorps, ProprietesDeParagraphe)
{
    // A row changes a style that starts out as Normal, so its expected string holds just the
    // properties that the change makes different. Lengths come out in twentieths of a point: 14 pt
    // gives 280 and 36 pt gives 720. A w:line with the "auto" rule counts in 240ths of a line
    // instead, so 240 is single spacing. For "retraits", the first line at 18 against a left
    // indent of 36 hangs by 18 pt, hence 360.
    struct Cas {
        const char *nom;
        std::function<void(ParagraphStyle &)> regler;
        // With a 595.3 pt page, a tail indent of 400 gives w:right 1026, or 51.3 pt: the remaining
        // 144 pt of the width are the two margins together. A tail indent of 900 lies beyond the
        // text's right edge and writes nothing, while -36 is already a distance from that edge and
        // gives 720 whatever the width.
        double largeurPage;
        std::string attendu;
    } cas[] = {
        {"droite", [](ParagraphStyle &p) { p.alignment = TextAlignment::Right; }, 595.3,
         "<w:pPr><w:jc w:val=\"right\"/></w:pPr>"},
        {"naturel compte comme gauche", [](ParagraphStyle &p) { p.alignment = TextAlignment::Natural; }, 595.3, ""},
        {"justifié", [](ParagraphStyle &p) { p.alignment = TextAlignment::Justified; }, 595.3,
         "<w:pPr><w:jc w:val=\"both\"/></w:pPr>"},
        {"hauteur exacte", [](ParagraphStyle &p) { p.minimumLineHeight = p.maximumLineHeight = 14; }, 595.3,
         "<w:pPr><w:spacing w:line=\"280\" w:lineRule=\"exact\"/></w:pPr>"},
        {"hauteur minimale", [](ParagraphStyle &p) { p.minimumLineHeight = 14; }, 595.3,
         "<w:pPr><w:spacing w:line=\"280\" w:lineRule=\"atLeast\"/></w:pPr>"},
        {"sans interligne", [](ParagraphStyle &p) { p.lineHeightMultiple = 0; }, 595.3,
         "<w:pPr><w:spacing w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"},
        {"retrait de fin négatif", [](ParagraphStyle &p) { p.tailIndent = -36; }, 595.3,
         "<w:pPr><w:ind w:right=\"720\"/></w:pPr>"},
        {"retrait de fin depuis le début", [](ParagraphStyle &p) { p.tailIndent = 400; }, 595.3,
         "<w:pPr><w:ind w:right=\"1026\"/></w:pPr>"},
        {"retrait de fin trop grand", [](ParagraphStyle &p) { p.tailIndent = 900; }, 595.3, ""},
        {"retraits", [](ParagraphStyle &p) { p.headIndent = 36; p.firstLineHeadIndent = 18; p.paragraphSpacingBefore = 12; },
         595.3, "<w:pPr><w:spacing w:before=\"240\"/><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"},
        {"tabulations triées", [](ParagraphStyle &p) {
             // The stops are given from right to left on purpose: the output must be in rising
             // position, 50, 100, 300 pt as 1000, 2000, 6000. A natural alignment is written as
             // "left".
             p.tabStops = {TextTab(TextAlignment::Right, 300), TextTab(TextAlignment::Center, 100),
                           TextTab(TextAlignment::Natural, 50)};
         }, 595.3,
         "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/><w:tab w:val=\"center\" w:pos=\"2000\"/>"
         "<w:tab w:val=\"right\" w:pos=\"6000\"/></w:tabs></w:pPr>"},
        {"tabulation décimale", [](ParagraphStyle &p) {
             // There is no decimal alignment in the model used here: a right-aligned stop that
             // carries column terminators stands for one, and that pair is what turns "right" into
             // "decimal".
             p.tabStops = {TextTab(TextAlignment::Right, 200, QVariantMap{{TextTab::ColumnTerminators, QStringLiteral(",.")}})};
         }, 595.3, "<w:pPr><w:tabs><w:tab w:val=\"decimal\" w:pos=\"4000\"/></w:tabs></w:pPr>"},
        {"points de conduite", [](ParagraphStyle &p) {
             // The leader has to follow its own stop through the sort: the middle dot stays with
             // the stop at 100 and the dot with the one at 450, although they were given in the
             // other order.
             p.tabStops = {TextTab(TextAlignment::Right, 450).withLeader(TabLeader::Dot),
                           TextTab(TextAlignment::Left, 100).withLeader(TabLeader::MiddleDot)};
         }, 595.3,
         "<w:pPr><w:tabs><w:tab w:val=\"left\" w:leader=\"middleDot\" w:pos=\"2000\"/>"
         "<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9000\"/></w:tabs></w:pPr>"},
        {"mesures non finies", [](ParagraphStyle &p) {
             // NaN and infinity must not reach the XML as numbers. The indents fall back to
             // nothing written, the infinite spacing to 0 and the line multiple to single spacing;
             // the last two appear because 0 and 240 differ from Normal's values.
             p.headIndent = std::nan("");
             p.paragraphSpacing = INFINITY;
             p.lineHeightMultiple = std::nan("");
             p.tailIndent = std::nan("");
         }, 595.3, "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"},
    };
    for (const auto &c : cas) {
        // A fresh style for each case, so that a setting made by one does not carry over into the
        // following ones.
        ParagraphStyle ps = styleNormal();
        c.regler(ps);
        const std::string r = pPr(ps, c.largeurPage);
        EXPECT_EQ(r, c.attendu) << c.nom;
    }
}

TEST(EcrivainCorps, Bordures)
{
    ParagraphStyle ps = styleNormal();
    auto bloc = std::make_shared<TextBlock>();
    // MinY is the top edge and MaxY the bottom one. Border widths are written in eighths of a
    // point, so 1 pt gives w:sz 8 and 0.25 pt gives 2, whereas padding goes to w:space in whole
    // points, so 4 stays 4. The top edge has no colour set and comes out as "auto".
    bloc->setWidth(1, TextBlock::Absolute, TextBlock::Border, TextBlock::MinY);
    bloc->setWidth(0.25, TextBlock::Absolute, TextBlock::Border, TextBlock::MaxY);
    bloc->setWidth(4, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxY);
    bloc->setBorderColor(QColor(255, 0, 0), TextBlock::MaxY);
    ps.textBlocks = {bloc};
    EXPECT_EQ(pPr(ps), "<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"auto\"/>"
                       "<w:bottom w:val=\"single\" w:sz=\"2\" w:space=\"4\" w:color=\"FF0000\"/></w:pBdr></w:pPr>");
}

TEST(EcrivainCorps, ParagrapheVidePrendLesAttributsDeSaMarque)
{
    // The first newline ends the paragraph "a"; the second one is a paragraph of its own with no
    // characters before it, so its properties can come from nowhere but the attributes of that
    // newline.
    MutableAttributedString t(s("a\n"), base());
    Attributes titre = base();
    titre.insert(AttributsVL::styleParagraphe(), s("Heading1"));
    titre.insert(Attr::Font, FontDescriptor(s("Carlito"), 16, true));
    t.append(s("\n"), titre);
    Paquet p(documentAvec(t));
    const auto ps = paragraphesXml(p);
    ASSERT_EQ(ps.size(), 2u);
    // Checked ahead of the full comparison so that a wrong or absent style reference shows up
    // separately from a difference in the spacing.
    EXPECT_EQ(ps[1].rfind("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/>", 0), 0u) << ps[1];
    // Heading1 takes the mark's font from the harvest, so the mark writes nothing;
    // the paragraph style's spacing differs from Heading1's
    EXPECT_EQ(ps[1], "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:spacing w:before=\"0\"/></w:pPr></w:p>");
}

TEST(EcrivainCorps, ChampsPageEtNombreDePages)
{
    MutableAttributedString t(s("Page "), base());
    // The character under the field attribute is the result last shown. It becomes the text inside
    // w:fldSimple, and the attribute's value becomes the instruction, with a space added on both
    // sides.
    t.append(s("1"), base().with(AttributsVL::champ(), s("PAGE")));
    t.append(s(" sur "), base());
    t.append(s("3"), base().with(AttributsVL::champ(), s("NUMPAGES")));
    DocumentTexte d = documentAvec(AttributedString(s("x")));
    // The field text goes into the footer, so it is looked for in footer1.xml, and the body needs
    // no more than some text of its own.
    d.pied = t;
    Paquet p(d);
    const auto &ftr = p.xml(s("word/footer1.xml"));
    const auto champs = tous(ftr, "//w:fldSimple");
    ASSERT_EQ(champs.size(), 2u);
    EXPECT_EQ(xmlDe(champs[0]),
              "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>");
    EXPECT_EQ(attr(champs[1], "w:instr"), " NUMPAGES ");
}

TEST(EcrivainCorps, LiensHypertexte)
{
    MutableAttributedString t(s("Voir "), base());
    const QUrl url(s("https://exemple.fr/a?b=1&c=2"));
    // Two runs with the same target but different fonts stand side by side. They must end up as
    // two w:r inside one w:hyperlink, since a change of font does not end the link.
    t.append(s("ce"), base().with(Attr::Link, url));
    t.append(s(" site"), base().with(Attr::Link, url).with(Attr::Font, FontDescriptor(s("Carlito"), 11, true)));
    t.append(s(", puis "), base());
    // This link's value is a string and not a QUrl; both kinds have to be accepted and become an
    // external relationship.
    t.append(s("ici"), base().with(Attr::Link, s("mailto:a@b.fr")));
    t.append(s(" et "), base());
    // The target is the first one again, but the text between them separates the two, so this is a
    // third w:hyperlink element and not a longer first one.
    t.append(s("là"), base().with(Attr::Link, url));
    Paquet p(documentAvec(t));
    const auto liens = tous(corps(p), "//w:hyperlink");
    ASSERT_EQ(liens.size(), 3u);
    EXPECT_EQ(attr(liens[0], "r:id"), "rId1");
    EXPECT_EQ(attr(liens[0], "w:history"), "1");
    EXPECT_EQ(tous(liens[0], "w:r").size(), 2u);
    // In w:rPr the character style has to come first, before direct formatting such as the bold of
    // " site", because the schema fixes the order of the children.
    for (auto r : tous(corps(p), "//w:hyperlink/w:r"))
        EXPECT_EQ(xmlDe(r.child("w:rPr").first_child()), "<w:rStyle w:val=\"Hyperlink\"/>");
    const auto rels = p.xml(s("word/_rels/document.xml.rels")).child("Relationships");
    std::vector<std::string> r;
    for (auto e : rels.children("Relationship"))
        r.push_back(attr(e, "Id") + " " + attr(e, "Target") + " " + attr(e, "TargetMode"));
    // The third link goes to the first one's target again: it shares its relationship.
    EXPECT_EQ(attr(liens[2], "r:id"), "rId1");
    // Identifiers follow the order in which targets are first met in the text, and the fixed parts
    // are numbered after them. With two distinct targets the links take rId1 and rId2, so the
    // styles get rId3 and the settings rId4. Internal parts have no TargetMode, which leaves the
    // trailing space in their strings.
    EXPECT_EQ(r, (std::vector<std::string>{"rId1 https://exemple.fr/a?b=1&c=2 External",
                                           "rId2 mailto:a@b.fr External", "rId3 styles.xml ", "rId4 settings.xml "}));
    EXPECT_EQ(attr(rels.find_child_by_attribute("Id", "rId1"), "Type"),
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink");
}

TEST(EcrivainCorps, UnLienLongRepeteNeFaitQuUneRelation)
{
    // A thousand links to one target of 100 000 characters, each between plain words:
    // the relationships part holds the target once, and the package reads back with
    // every link (a relationship per link would make a 100 MB part, past what a
    // reader takes in). While it writes, the writer holds the target once too, not once
    // per run (200 MB here).
    const QUrl url(s("https://exemple.fr/") + QString(100000, QLatin1Char('a')));
    MutableAttributedString t;
    for (int i = 0; i < 1000; ++i) {
        t.append(s("l"), base().with(Attr::Link, url));
        t.append(s(" "), base());
    }
    // A peak never goes down again, so the reading has to be taken once the text is built and just
    // before writing. The difference then shows how far writing alone pushed the peak up, with 48
    // MiB allowed.
    const qint64 avant = testsupport::peakMemoryKiB();
    // This result is dropped, and the package is written a second time below for inspection.
    // Making the Paquet inside the measured stretch would add its own memory to the figure.
    EcrivainDocx::ecrire(documentAvec(t));
    EXPECT_LT(testsupport::peakMemoryKiB() - avant, 48 * 1024);
    Paquet p(documentAvec(t));
    EXPECT_EQ(tous(corps(p), "//w:hyperlink").size(), 1000u);
    // The target has 19 characters before the run of 100 000, so one copy takes 100 019 bytes. The
    // limit leaves under a thousand for the markup and the other relationships, and a second copy
    // could not fit.
    EXPECT_LT(p.brut(s("word/_rels/document.xml.rels")).size(), 101000);
    const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
    EXPECT_EQ(relu.corps.attribute(Attr::Link, 0).toUrl(), url);
    // Each turn of the loop added two characters, the link and then a space, so link number n sits
    // at 2n and the last one at 1998.
    EXPECT_EQ(relu.corps.attribute(Attr::Link, 2 * 999).toUrl(), url);
}

TEST(EcrivainCorps, RevisionsInsertionsEtSuppressions)
{
    const QDateTime quand(QDate(2024, 6, 1), QTime(8, 30), QTimeZone::utc());
    auto ins = Revision::creer(s("Ann \"A\""), quand);
    // The distant-past value stands for "no date": the w:del elements made from it carry an author
    // but no w:date. The quotes in the other author's name check the escaping inside an attribute.
    auto del = Revision::creer(s("Bob"), Revision::passeLointain());
    MutableAttributedString t(s("garde "), base());
    t.append(s("ajout"), base().with(AttributsVL::insertion(), ins));
    t.append(s("retrait"), base().with(AttributsVL::suppression(), del));
    // Text both inserted and deleted comes out as a w:del placed directly in the paragraph with
    // its run directly inside, so the deletion is what the file records for it.
    t.append(s("les deux"), base().with(AttributsVL::insertion(), ins).with(AttributsVL::suppression(), del));
    // The mark of the paragraph is inserted too. It has no run to wrap, so its w:ins goes into the
    // w:rPr of the paragraph's properties.
    t.append(s("\n"), base().with(AttributsVL::insertion(), ins));
    DocumentTexte d = documentAvec(t);
    // Comments and revisions draw on one sequence of identifiers. With a comment numbered 7 the
    // first revision gets 8, even though no text carries that comment.
    d.commentaires.insert(7, Commentaire(7, s("C"), s("c"), quand, s("note"), false));
    Paquet p(d);
    const auto par = corps(p).child("w:p");
    // the paragraph mark's insertion takes the first identifier, after the comments'
    EXPECT_EQ(xmlDe(par.child("w:pPr")),
              "<w:pPr><w:rPr><w:ins w:id=\"8\" w:author=\"Ann &quot;A&quot;\" w:date=\"2024-06-01T08:30:00Z\"/>"
              "</w:rPr></w:pPr>");
    // The union lists direct children in document order and so leaves out the w:ins held in w:pPr.
    // Those properties are written ahead of the runs, which is why the mark has 8 and the runs go
    // on with 9 and 10.
    const auto marques = tous(par, "w:ins|w:del");
    ASSERT_EQ(marques.size(), 3u);
    EXPECT_EQ(xmlDe(marques[0]),
              "<w:ins w:id=\"9\" w:author=\"Ann &quot;A&quot;\" w:date=\"2024-06-01T08:30:00Z\"><w:r><w:t>"
              "ajout</w:t></w:r></w:ins>");
    // Deleted text must be in w:delText: a w:t inside w:del would not be valid as deleted content.
    EXPECT_EQ(xmlDe(marques[1]),
              "<w:del w:id=\"10\" w:author=\"Bob\"><w:r><w:delText>retrait</w:delText></w:r></w:del>");
    EXPECT_STREQ(marques[2].name(), "w:del");
    EXPECT_STREQ(marques[2].child("w:r").child("w:delText").child_value(), "les deux");
}

TEST(EcrivainCorps, Commentaires)
{
    const QDateTime quand(QDate(2024, 6, 1), QTime(8, 30), QTimeZone::utc());
    MutableAttributedString t(s("a"), base());
    t.append(s("b"), base().with(AttributsVL::commentaire(), 3));
    t.append(s("\n"), base());
    // comment 5 over the whole second paragraph and its mark, and the start of the third
    t.append(s("cd\n"), base().with(AttributsVL::commentaire(), 5));
    t.append(s("e"), base().with(AttributsVL::commentaire(), 5));
    t.append(s("f\n"), base());
    // a comment without a Commentaire is ignored
    t.append(s("g"), base().with(AttributsVL::commentaire(), 99));
    DocumentTexte d = documentAvec(t);
    // The line break in the text splits this comment into two w:p, and the extended part refers to
    // a comment by the w14:paraId of its last paragraph. That is why the identifier sits on "ligne
    // 2" and not on "ligne 1".
    d.commentaires.insert(3, Commentaire(3, s("Ann"), QString(), quand, s("ligne 1\nligne 2"), false));
    // The last argument marks the comment as resolved and becomes w15:done="1". The distant-past
    // date leaves w:date out, and the ampersand in the initials must survive escaping.
    d.commentaires.insert(5, Commentaire(5, s("Bob"), s("B&"), Revision::passeLointain(), QString(), true));
    // No character of the text carries 6, so this comment must stay out of comments.xml; the
    // counts of two further down depend on it.
    d.commentaires.insert(6, Commentaire(6, s("Non écrit"), QString(), quand, s("x"), false));
    Paquet p(d);
    const auto ps = paragraphesXml(p);
    ASSERT_EQ(ps.size(), 4u);
    // The range closes before the reference, and the reference has a run of its own after the
    // commented text. The run "a" before it has to stay outside the range.
    EXPECT_EQ(ps[0],
              "<w:p><w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id=\"3\"/><w:r><w:t>"
              "b</w:t></w:r><w:commentRangeEnd w:id=\"3\"/><w:r><w:commentReference "
              "w:id=\"3\"/></w:r></w:p>");
    // The comment goes on past this paragraph's mark, so the range is left open here and closed in
    // the next paragraph. A start and its end may lie in different w:p elements.
    EXPECT_EQ(ps[1], "<w:p><w:commentRangeStart w:id=\"5\"/><w:r><w:t>cd</w:t></w:r></w:p>");
    EXPECT_EQ(ps[2], "<w:p><w:r><w:t>e</w:t></w:r><w:commentRangeEnd w:id=\"5\"/><w:r>"
                     "<w:commentReference w:id=\"5\"/></w:r><w:r><w:t>f</w:t></w:r></w:p>");
    EXPECT_EQ(ps[3], "<w:p><w:r><w:t>g</w:t></w:r></w:p>");

    const auto comments = p.xml(s("word/comments.xml")).child("w:comments");
    const auto c = tous(comments, "w:comment");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(xmlDe(c[0]),
              "<w:comment w:id=\"3\" w:author=\"Ann\" w:date=\"2024-06-01T08:30:00Z\"><w:p><w:r><w:annotationRef/>"
              "</w:r><w:r><w:t>ligne 1</w:t></w:r></w:p><w:p w14:paraId=\"10000003\" "
              "w14:textId=\"77777777\"><w:r><w:t>ligne 2</w:t></w:r></w:p></w:comment>");
    EXPECT_EQ(attr(c[1], "w:initials"), "B&");
    EXPECT_FALSE(c[1].attribute("w:date"));
    const auto ex = tous(p.xml(s("word/commentsExtended.xml")).child("w15:commentsEx"), "w15:commentEx");
    ASSERT_EQ(ex.size(), 2u);
    // The paragraph identifier is built from the comment's number, 3 giving 10000003 and 5 giving
    // 10000005. It must equal the w14:paraId in comments.xml, because that is the sole link
    // between the two parts.
    EXPECT_EQ(xmlDe(ex[0]), "<w15:commentEx w15:paraId=\"10000003\" w15:done=\"0\"/>");
    EXPECT_EQ(xmlDe(ex[1]), "<w15:commentEx w15:paraId=\"10000005\" w15:done=\"1\"/>");

    const QString types = p.texte(s("[Content_Types].xml"));
    EXPECT_TRUE(types.contains(s("wordprocessingml.comments+xml")));
    EXPECT_TRUE(types.contains(s("wordprocessingml.commentsExtended+xml")));
    const QString rels = p.texte(s("word/_rels/document.xml.rels"));
    EXPECT_TRUE(rels.contains(s("Type=\"http://schemas.microsoft.com/office/2011/relationships/commentsExtended\" "
                                "Target=\"commentsExtended.xml\"")));
    // The two comment parts are expected side by side, as the fifth and sixth entries of the
    // package.
    EXPECT_EQ(p.ordre().mid(4, 2), (QStringList{s("word/comments.xml"), s("word/commentsExtended.xml")}));
}

TEST(EcrivainCorps, CommentaireFermeDansLeDernierParagraphe)
{
    // The comment covers the final mark as well, and no paragraph follows in which to close it.
    // The range must therefore end inside the last w:p, after its text, while the first paragraph
    // leaves it open.
    MutableAttributedString t(s("a\n"), base().with(AttributsVL::commentaire(), 1));
    t.append(s("b\n"), base().with(AttributsVL::commentaire(), 1));
    DocumentTexte d = documentAvec(t);
    d.commentaires.insert(1, Commentaire(1, s("A"), QString(), QDateTime(), s("x"), false));
    Paquet p(d);
    const auto ps = paragraphesXml(p);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].find("commentRangeEnd"), std::string::npos);
    EXPECT_NE(ps[1].find("<w:commentRangeEnd w:id=\"1\"/><w:r><w:commentReference w:id=\"1\"/></w:r></w:p>"),
              std::string::npos);
    // a comment in a header is not marked
    d.entete = AttributedString(s("h"), base().with(AttributsVL::commentaire(), 1));
    // The package is written from the document as it stood when the Paquet was made, so the header
    // added since then needs a second one.
    Paquet p2(d);
    EXPECT_FALSE(p2.texte(s("word/header1.xml")).contains(s("comment")));
}

// A comment on a paragraph mark alone, or on an empty paragraph, is written around the mark and
// read back on it; one on the last paragraph's mark still reads back.
TEST(EcrivainCorps, CommentaireSurUneMarqueDeParagraphe)
{
    // The commented mark is put between the two texts. In the last two rows nothing follows it, so
    // it ends the document; there the comment has to come back once with its text, but its exact
    // range is not compared.
    struct Cas {
        const char *nom;
        const char *avant, *apres;  // the text around the commented mark
        bool memePlage;             // read back on the mark itself
    };
    const std::vector<Cas> cas = {
        {"marque seule", "site", "suite\n", true},
        {"paragraphe vide", "avant\n", "après\n", true},
        {"premier paragraphe vide", "", "après\n", true},
        {"dernière marque", "avant\nfin", "", false},
        {"dernier paragraphe vide", "avant\n", "", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        MutableAttributedString t(QString::fromUtf8(c.avant), base());
        // Taken before the mark is appended, when the length equals the position the mark is about
        // to get: 4 after "site", 0 for an empty first paragraph.
        const Range marque(t.length(), 1);
        t.append(s("\n"), base().with(AttributsVL::commentaire(), 4));
        t.append(QString::fromUtf8(c.apres), base());
        DocumentTexte d = documentAvec(t);
        d.commentaires.insert(4, Commentaire(4, s("Ann"), QString(), QDateTime(), s("avis"), false));
        Paquet p(d);
        const QString xml = p.texte(s("word/document.xml"));
        // The trailing space in the pattern makes it match an opening tag with attributes. Start
        // and reference must be there once each, or a reader would find a comment without its
        // place or the same one twice.
        EXPECT_EQ(xml.count(s("<w:commentRangeStart ")), 1);
        EXPECT_EQ(xml.count(s("<w:commentReference ")), 1);
        const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
        ASSERT_EQ(relu.commentaires.size(), 1);
        EXPECT_EQ(relu.commentaires.first().texte, s("avis"));
        EXPECT_EQ(relu.corps.string(), t.string());
        std::vector<Range> marques;
        relu.corps.enumerateAttribute(AttributsVL::commentaire(), relu.corps.fullRange(), 0,
                                      [&](const AttributeValue &v, Range r, bool &) {
                                          // The enumeration also reports stretches where the
                                          // attribute is not set, with an invalid value; those are
                                          // skipped so that just the commented ranges are counted.
                                          if (v.isValid())
                                              marques.push_back(r);
                                      });
        ASSERT_EQ(marques.size(), 1u);
        if (c.memePlage)
            EXPECT_EQ(marques.front(), marque);
    }
}

TEST(EcrivainCorps, NotesDeBasDePage)
{
    MutableAttributedString t(s("Texte"), base());
    // The attribute names the note and the digit is what the text shows. In the file the digit
    // disappears, replaced by a w:footnoteReference with the note's number, from which the mark is
    // drawn.
    t.append(s("2"), base().with(AttributsVL::appelNote(), 2).with(Attr::Superscript, 1));
    t.append(s(" et "), base());
    t.append(s("5"), base().with(AttributsVL::appelNote(), 5).with(Attr::Superscript, 1));
    t.append(s(" puis 9"), base().with(AttributsVL::appelNote(), 9)); // no such note: plain text
    DocumentTexte d = documentAvec(t);
    ParagraphStyle pn;
    Attributes note{{Attr::Font, FontDescriptor(s("Carlito"), 10)}, {Attr::ParagraphStyle, pn}};
    // The note's text begins with its own number in superscript. That character must turn into
    // w:footnoteRef, otherwise the number would appear twice, once drawn and once as text.
    MutableAttributedString n2(s("2"), note.with(Attr::Superscript, 1));
    n2.append(s(" Une note."), note);
    d.notes.insert(2, n2);
    d.notes.insert(5, AttributedString(s("Sans marque"), note));
    Paquet p(d);

    const auto refs = tous(corps(p), "//w:footnoteReference");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(xmlDe(refs[0].parent()),
              "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"
              "<w:footnoteReference w:id=\"2\"/></w:r>");
    EXPECT_NE(xmlDe(corps(p)).find(" puis 9</w:t>"), std::string::npos);

    const auto fn = p.xml(s("word/footnotes.xml")).child("w:footnotes");
    std::vector<std::string> ids;
    for (auto f : fn.children("w:footnote"))
        ids.push_back(attr(f, "w:id") + "/" + attr(f, "w:type"));
    // The separators take -1 and 0, which leaves the positive numbers to real notes, so 2 and 5
    // keep theirs without being renumbered. These two entries must also be declared in the
    // settings, as checked further down.
    EXPECT_EQ(ids, (std::vector<std::string>{"-1/separator", "0/continuationSeparator", "2/", "5/"}));
    EXPECT_TRUE(un(fn, "w:footnote[@w:id='-1']/w:p/w:r/w:separator"));
    EXPECT_TRUE(un(fn, "w:footnote[@w:id='0']/w:p/w:r/w:continuationSeparator"));
    // note 2 begins with its own mark in place of the superscript 2
    const auto p2 = un(fn, "w:footnote[@w:id='2']/w:p");
    EXPECT_EQ(xmlDe(p2.child("w:r")),
              "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"
              "<w:footnoteRef/></w:r>");
    // Counts the marks in the whole paragraph: replacing the superscript must not add a second one
    // next to it.
    EXPECT_EQ(tous(p2, ".//w:footnoteRef").size(), 1u);
    // note 5 gets the fixed mark and a space
    const auto p5 = un(fn, "w:footnote[@w:id='5']/w:p");
    EXPECT_EQ(xmlDe(p5.child("w:r")),
              "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r>");
    EXPECT_EQ(xmlDe(p5.child("w:r").next_sibling()), "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>");
    EXPECT_EQ(attr(p5.child("w:pPr").child("w:pStyle"), "w:val"), "FootnoteText");

    const auto st = p.xml(s("word/settings.xml")).child("w:settings");
    EXPECT_EQ(xmlDe(st.child("w:footnotePr")),
              "<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>");
    EXPECT_TRUE(p.texte(s("word/_rels/document.xml.rels")).contains(s("Target=\"footnotes.xml\"")));
    EXPECT_TRUE(p.texte(s("[Content_Types].xml")).contains(s("/word/footnotes.xml")));
}

TEST(EcrivainCorps, NoteVide)
{
    DocumentTexte d = documentAvec(AttributedString(s("x")));
    // Nothing in the body calls this note, yet it is written, unlike a comment that no text
    // carries. As w:footnote needs at least one block inside, an empty note gets an empty w:p,
    // without a mark.
    d.notes.insert(1, AttributedString());
    Paquet p(d);
    const auto f = un(p.xml(s("word/footnotes.xml")), "//w:footnote[@w:id='1']");
    EXPECT_EQ(xmlDe(f), "<w:footnote w:id=\"1\"><w:p/></w:footnote>");
}

TEST(EcrivainCorps, CaracteresInterditsEtSubstitutsIsoles)
{
    // The escape takes exactly four hexadecimal digits, so the letters after each one are ordinary
    // text. U+0001, U+0008 and U+FFFE are not allowed in XML 1.0, even as character references,
    // and must be dropped, leaving "abcd".
    QString texte = q(u"a\u0001b\u0008c\uFFFEd");
    // Appended as a QChar because C++ does not accept a surrogate as a universal character name.
    // With "e" after it, it has no second half, cannot be encoded in UTF-8 and is replaced by
    // U+FFFD.
    texte += QChar(0xD800);
    texte += s("e\n");
    DocumentTexte d = documentAvec(AttributedString(texte, base()));
    d.entete = AttributedString(q(u"h\u0002"), base());
    d.commentaires.insert(1, Commentaire(1, q(u"A\u0003"), QString(), QDateTime(), q(u"t\u0004"), false));
    Paquet p(d);
    for (const QString &nom : p.ordre()) {
        if (nom.endsWith(s(".xml")) || nom.endsWith(s(".rels")))
            p.xml(nom); // parses
    }
    // EF BF BD is U+FFFD in UTF-8. The literal is cut before the "e" because a hexadecimal escape
    // takes in as many hex digits as follow, and "e" is one of them.
    EXPECT_EQ(xmlDe(corps(p).child("w:p").child("w:r")),
              std::string("<w:r><w:t>abcd\xEF\xBF\xBD" "e</w:t></w:r>"));
}

TEST(EcrivainCorps, ListesEtTableauxDansLeCorps)
{
    // A list paragraph refers to its numbering; its label is not written as text.
    ParagraphStyle liste = styleNormal();
    liste.textLists = {std::make_shared<TextList>(TextList::MarkerDecimal)};
    liste.headIndent = 36;
    liste.tabStops = {TextTab(TextAlignment::Left, 36)};
    // The marker is present in the text as ordinary characters, and the attribute is what tells
    // the writer to leave them to the numbering.
    MutableAttributedString t(s("\t1.\t"), base(liste).with(AttributsVL::marqueListe(), true));
    t.append(s("Premier\n"), base(liste));
    // Two cells of one table form one w:tbl between the paragraphs.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    for (int c = 0; c < 2; ++c) {
        ParagraphStyle ps = styleNormal();
        // Both blocks share one table object, and it is this shared identity that joins the two
        // paragraphs into a single table. The arguments place the cell at row 0 and column c, with
        // a span of 1 each way.
        ps.textBlocks = {std::make_shared<TextTableBlock>(table, 0, 1, c, 1)};
        t.append(s("Case %1\n").arg(c), base(ps));
    }
    t.append(s("Fin"), base());
    Paquet p(documentAvec(t));
    const auto enfants = tous(corps(p), "*");
    // List item, table, closing paragraph and the section properties that end the body. "Fin" has
    // no newline, yet still forms a paragraph.
    ASSERT_EQ(enfants.size(), 4u);
    EXPECT_STREQ(enfants[0].name(), "w:p");
    EXPECT_TRUE(enfants[0].child("w:pPr").child("w:numPr"));
    EXPECT_EQ(xmlDe(enfants[0]).find("1."), std::string::npos) << xmlDe(enfants[0]);
    EXPECT_STREQ(enfants[1].name(), "w:tbl");
    EXPECT_EQ(tous(enfants[1], ".//w:tc").size(), 2u);
    EXPECT_STREQ(enfants[2].name(), "w:p");
    EXPECT_STREQ(enfants[3].name(), "w:sectPr");
    EXPECT_TRUE(p.contient(s("word/numbering.xml")));
}

TEST(EcrivainCorps, ParagrapheDeListe)
{
    // Head indent 36 and first tab stop at 18: first line at -360 from the left
    // indent, written even though the list style has the same values; the first
    // stop and the one at 36 are not tabs; another stop stays.
    ParagraphStyle liste = styleNormal();
    liste.textLists = {std::make_shared<TextList>(TextList::MarkerDisc)};
    liste.headIndent = 36;
    // The stop at 18 gives the place of the marker, so the hanging part is 36 - 18 = 18 pt,
    // written as 360. The stop at 36 is the text's own indent. Just the one at 200 is a real tab,
    // written as 4000.
    liste.tabStops = {TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36),
                      TextTab(TextAlignment::Right, 200)};
    Attributes a = base(liste).with(AttributsVL::styleParagraphe(), s("ListParagraph"));
    MutableAttributedString t(QString::fromUtf8("\u2022\t"), a.with(AttributsVL::marqueListe(), true));
    t.append(s("Élément\n"), a);
    Paquet p(documentAvec(t));
    const auto pr = corps(p).child("w:p").child("w:pPr");
    EXPECT_EQ(xmlDe(pr.child("w:ind")), "<w:ind w:left=\"720\" w:hanging=\"360\"/>");
    EXPECT_EQ(xmlDe(pr.child("w:tabs")), "<w:tabs><w:tab w:val=\"right\" w:pos=\"4000\"/></w:tabs>");
    EXPECT_TRUE(pr.child("w:numPr"));
    // The schema wants w:pStyle ahead of the other paragraph properties, including w:numPr.
    EXPECT_EQ(std::string(pr.first_child().name()), "w:pStyle");
}

// The last paragraph's mark commented right after another comment's passage: both read back,
// each on its own characters.
TEST(EcrivainCorps, CommentaireSurLaDerniereMarqueApresUnAutre)
{
    for (const QString avant : {s(""), s("début\n")}) {
        SCOPED_TRACE(avant.toStdString());
        MutableAttributedString t(avant, base());
        // Start of the commented word: 0 in the first round and 6 in the second. The word's six
        // characters run up to debut + 5 and the mark is at debut + 6.
        const int debut = t.length();
        t.append(s("uneune"), base().with(AttributsVL::commentaire(), 2));
        t.append(s("\n"), base().with(AttributsVL::commentaire(), 4));
        DocumentTexte d = documentAvec(t);
        d.commentaires.insert(2, Commentaire(2, s("Ann"), QString(), QDateTime(), s("premier"), false));
        d.commentaires.insert(4, Commentaire(4, s("Ann"), QString(), QDateTime(), s("second"), false));
        const DocumentTexte relu = LecteurDocx::lireOctets(Paquet(d).octets);
        // Stops the test if the text differs, since the positions used below would then point at
        // other characters.
        ASSERT_EQ(relu.corps.string(), t.string());
        EXPECT_EQ(relu.corps.attribute(AttributsVL::commentaire(), debut), AttributeValue(2));
        // The last letter and the mark right after it are the boundary between the two comments,
        // so checking both shows that neither has spread over the other.
        EXPECT_EQ(relu.corps.attribute(AttributsVL::commentaire(), debut + 5), AttributeValue(2));
        EXPECT_EQ(relu.corps.attribute(AttributsVL::commentaire(), debut + 6), AttributeValue(4));
    }
}

namespace {

// The attributes of a list item's paragraph ("ListParagraph", markers of this format).
Attributes attributsElement(const QString &marques)
{
    ParagraphStyle liste = styleNormal();
    liste.textLists = {std::make_shared<TextList>(marques)};
    liste.headIndent = 36;
    // A stop at 18 for the marker and one at 36 for the text. The marker attribute is not part of
    // the set: callers add it to the marker's characters alone, or the item's text would be taken
    // for a marker too.
    liste.tabStops = {TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36)};
    return base(liste).with(AttributsVL::styleParagraphe(), s("ListParagraph"));
}

}  // namespace

// A comment on a list marker's characters alone (the numbering draws them, no run holds them)
// is kept at the start of the item.
TEST(EcrivainCorps, CommentaireSurUneMarqueDeListe)
{
    const Attributes a = attributsElement(TextList::MarkerDisc);
    struct Cas {
        const char *nom;
        const char *avant, *element;
    };
    const std::vector<Cas> cas = {
        {"élément en tête", "", "Élément\n"},
        {"élément après un paragraphe", "avant\n", "Élément\n"},
        {"élément vide", "avant\n", "\n"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        MutableAttributedString t(QString::fromUtf8(c.avant), base());
        // The comment lies on the bullet and not on the tab after it. Both are marker characters
        // that give no run, so the writer has no commented run around which to put the range.
        t.append(QString::fromUtf8("\u2022"), a.with(AttributsVL::marqueListe(), true).with(AttributsVL::commentaire(), 2));
        t.append(s("\t"), a.with(AttributsVL::marqueListe(), true));
        t.append(QString::fromUtf8(c.element), a);
        t.append(s("après\n"), base());
        DocumentTexte d = documentAvec(t);
        d.commentaires.insert(2, Commentaire(2, s("Ann"), QString(), QDateTime(), s("avis"), false));
        Paquet p(d);
        EXPECT_EQ(p.texte(s("word/document.xml")).count(s("<w:commentReference ")), 1);
        const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
        ASSERT_EQ(relu.commentaires.size(), 1);
        EXPECT_EQ(relu.commentaires.first().texte, s("avis"));
        // Any commented stretch will do: the check is that the comment is still attached to some
        // text after reading, not that it came back on the bullet.
        bool marque = false;
        relu.corps.enumerateAttribute(AttributsVL::commentaire(), relu.corps.fullRange(), 0,
                                      [&](const AttributeValue &v, Range, bool &) { marque = marque || v.isValid(); });
        EXPECT_TRUE(marque);
    }
}

// A comment put on one character of a list marker inside another comment that runs from the
// marker into the text (a comment holds each character alone: the second takes that character
// from the first) is written too, at the start of the item, beside the one that goes on: it
// was left out of the file, and lost.
TEST(EcrivainCorps, CommentaireSurUnCaractereDUneMarqueDansUnAutre)
{
    const Attributes a = attributsElement(TextList::MarkerDecimal);
    const Attributes marque = a.with(AttributsVL::marqueListe(), true);
    MutableAttributedString t(s("avant\n"), base());
    // Comment 1 is cut in two by comment 3 on the digit and resumes at the full stop. It must
    // still count as one comment, so the file holds two references and not three.
    t.append(s("\t"), marque.with(AttributsVL::commentaire(), 1));
    t.append(s("1"), marque.with(AttributsVL::commentaire(), 3));
    t.append(s(".\t"), marque.with(AttributsVL::commentaire(), 1));
    t.append(s("Rouges"), a.with(AttributsVL::commentaire(), 1));
    t.append(s("\n"), a);
    t.append(s("après\n"), base());
    DocumentTexte d = documentAvec(t);
    d.commentaires.insert(1, Commentaire(1, s("Ann"), QString(), QDateTime(), s("premier"), false));
    d.commentaires.insert(3, Commentaire(3, s("Ann"), QString(), QDateTime(), s("sur la marque"), false));
    Paquet p(d);
    EXPECT_EQ(p.texte(s("word/document.xml")).count(s("<w:commentReference ")), 2);
    const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
    QStringList textes;
    for (const Commentaire &c : relu.commentaires)
        textes.append(c.texte);
    // Sorted because the order in which the reader stores the comments is not what is being
    // checked.
    textes.sort();
    EXPECT_EQ(textes, QStringList({s("premier"), s("sur la marque")}));
    // The position is searched for in the text that was read, so the check does not depend on how
    // many characters the marker takes up there.
    const int rouges = int(relu.corps.string().indexOf(s("Rouges")));
    ASSERT_GE(rouges, 0);
    const AttributeValue surRouges = relu.corps.attribute(AttributsVL::commentaire(), rouges);
    ASSERT_TRUE(surRouges.isInt());
    // Goes from the number found on the word to the comment's text, so the test holds even if
    // reading gives the comments other numbers than 1 and 3.
    EXPECT_EQ(relu.commentaires.value(int(surRouges.toInt())).texte, s("premier"));
}

TEST(EcrivainCorps, SautDeSectionApresUnTableau)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(1);
    ParagraphStyle cellule = styleNormal();
    cellule.textBlocks = {std::make_shared<TextTableBlock>(table, 0, 1, 0, 1)};
    MutableAttributedString t(s("Case\n"), base(cellule));
    // Position of the U+001D character, just after the cell's mark. The section attribute is set
    // on this one character and not on the newline that follows.
    const int i = t.length();
    t.append(QString(QChar(0x1D)) + s("\n"), base());
    t.addAttribute(AttributsVL::finSection(), FinSection::creer(2, 36, false, false), Range(i, 1));
    t.append(s("Suite"), base());
    Paquet p(documentAvec(t));
    const auto enfants = tous(corps(p), "*");
    // Table, paragraph closing the section, paragraph of the U+001D, "Suite", and the final
    // w:sectPr of the body.
    ASSERT_EQ(enfants.size(), 5u);
    EXPECT_STREQ(enfants[0].name(), "w:tbl");
    // the empty paragraph that closes the section, right after the table
    EXPECT_EQ(xmlDe(enfants[1]).rfind("<w:p><w:pPr><w:sectPr>", 0), 0u) << xmlDe(enfants[1]);
    EXPECT_FALSE(enfants[1].child("w:r"));
    // The two columns and the 36 pt gap given to FinSection::creer, the gap in twentieths of a
    // point: 36 x 20 = 720.
    EXPECT_EQ(xmlDe(enfants[1].child("w:pPr").child("w:sectPr").child("w:cols")), "<w:cols w:num=\"2\" w:space=\"720\"/>");
    // the U+001D paragraph itself writes no run
    EXPECT_STREQ(enfants[2].name(), "w:p");
    EXPECT_FALSE(enfants[2].child("w:r"));
    EXPECT_STREQ(enfants[4].name(), "w:sectPr");
}
