// The .docx reader's comments part (with the resolved state of commentsExtended),
// sections (page format, columns, section ends) and header and footer parts.
#include "FixturesDocx.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/Conservation.h"
#include "Word/modele/FinSection.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/LecteurDocxXml.h"

#include <gtest/gtest.h>

using fixtures::document;
using fixtures::lire;
using fixtures::paquet;
using fixtures::Parties;
using fixtures::partie;
using fixtures::relations;

namespace {

// The text goes into the XML as it stands, so it must hold no character that XML would need
// escaped, such as < or &. The fragment is a single paragraph with no root of its own: it serves
// in the body as well as in a header or footer part.
QString p(const QString &texte)
{
    return QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(texte);
}

// The expected remark is compared whole with what the reader lists, so a change of wording there
// must be made here too. It is a narrow string with accents, hence the fromUtf8 where it is used.
const char *const RemarqueResolu = "état « résolu » de certains commentaires non repris";
// U+001D is the character that stands for the end of a section in the body's string. It is kept as
// a QString so that it can be concatenated and counted.
const QString FS = QString(QChar(0x1D));

} // namespace

// ---- Comments ------------------------------------------------------------------------

TEST(LecteurMarges, CommentsAndTheirFields)
{
    // Five comment elements leave three comments. The one without w:id is dropped, the empty one
    // is kept, and "+3" is read as the number 3, which the following element then uses again.
    const QByteArray commentaires = partie("comments", QStringLiteral(
        R"(<w:comment w:id="1" w:author="Anne Morel" w:initials="AM" w:date="2024-03-05T09:00:00Z">)"
        R"(<w:p w14:paraId="A1"><w:r><w:t>un</w:t><w:tab/><w:t>a</w:t></w:r></w:p>)"
        R"(<w:sdt><w:sdtContent><w:p w14:paraId="A2"><w:r><w:t>deux</w:t><w:br/><w:t>b</w:t></w:r></w:p></w:sdtContent></w:sdt></w:comment>)"
        R"(<w:comment w:id="2"/>)"
        R"(<w:comment w:author="sans id"><w:p><w:r><w:t>x</w:t></w:r></w:p></w:comment>)"
        R"(<w:comment w:id="+3" w:date="2024-03-05"><w:p><w:r><w:t>trois</w:t></w:r></w:p></w:comment>)"
        R"(<w:comment w:id="3" w:author="B"><w:p><w:r><w:t>remplace</w:t></w:r></w:p></w:comment>)"));
    const DocumentTexte d = lire(p("corps"), {{QStringLiteral("word/comments.xml"), commentaires}});
    ASSERT_EQ(d.commentaires.keys(), (QList<int>{1, 2, 3}));
    const Commentaire &c1 = d.commentaires[1];
    EXPECT_EQ(c1.id, 1);
    EXPECT_EQ(c1.auteur, QStringLiteral("Anne Morel"));
    EXPECT_EQ(c1.initiales, QStringLiteral("AM"));
    EXPECT_EQ(c1.date, QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    // Each kind of break has its own character: w:tab gives a tab, w:br gives U+2028, and a line
    // feed stands between two paragraphs but not after the last. The second paragraph counts
    // although it lies inside a w:sdt.
    EXPECT_EQ(c1.texte, QStringLiteral("un\ta\ndeux") + QChar(0x2028) + QStringLiteral("b"));
    EXPECT_FALSE(c1.resolu);
    const Commentaire &c2 = d.commentaires[2];
    EXPECT_EQ(c2.texte, QString());
    EXPECT_EQ(c2.auteur, QString());
    EXPECT_EQ(c2.initiales, QString());
    // A comment without a date gets this fixed value rather than an invalid QDateTime.
    EXPECT_EQ(c2.date, docx::passeLointain());
    // With two comments under one id the later one wins: "trois" was stored under 3 first, then
    // replaced.
    EXPECT_EQ(d.commentaires[3].texte, QStringLiteral("remplace"));
    // Neither the dropped comment nor the replaced one is reported.
    EXPECT_TRUE(d.remarques.isEmpty());
}

TEST(LecteurMarges, ResolvedStateThroughTheLastParagraph)
{
    // Comment 1 has two paragraphs, so that its first (P1) and its last (P2) can be told apart
    // below. The others have a single empty paragraph each, which is therefore also their last.
    const QByteArray commentaires = partie("comments", QStringLiteral(
        R"(<w:comment w:id="1"><w:p w14:paraId="P1"><w:r><w:t>a</w:t></w:r></w:p><w:p w14:paraId="P2"><w:r><w:t>b</w:t></w:r></w:p></w:comment>)"
        R"(<w:comment w:id="2"><w:p w14:paraId="Q1"/></w:comment>)"
        R"(<w:comment w:id="3"><w:p w14:paraId="R1"/></w:comment>)"
        R"(<w:comment w:id="4"><w:p w14:paraId="S1"/></w:comment>)"));
    // Builds a one-entry list of parts, which can be appended with + to the list that holds the
    // comments, or passed alone to leave them out.
    const auto etendu = [](const QString &contenu) {
        return Parties{{QStringLiteral("word/commentsExtended.xml"), partie("commentsEx", contenu)}};
    };
    const QByteArray part = commentaires;
    {
        // The w15 prefix is bound to an arbitrary namespace here and the next block writes the
        // same names under w, so the reader must not depend on one particular namespace for them.
        const DocumentTexte d = lire(p("x"), Parties{{QStringLiteral("word/comments.xml"), part}}
                                                 + etendu(QStringLiteral(
                                                     R"(<w15:commentEx xmlns:w15="u" w15:paraId="P2" w15:done="1"/>)"
                                                     R"(<w15:commentEx xmlns:w15="u" w15:paraId="Q1" w15:done="true"/>)"
                                                     R"(<w15:commentEx xmlns:w15="u" w15:paraId="R1" w15:done="yes"/>)"
                                                     R"(<w15:commentEx xmlns:w15="u" w15:paraId="S1" w15:done="0"/>)")));
        EXPECT_TRUE(d.commentaires[1].resolu);
        // "1" and "true" both mean resolved. "yes" and "0" do not, and an unrecognised value such
        // as "yes" brings no remark.
        EXPECT_TRUE(d.commentaires[2].resolu);
        EXPECT_FALSE(d.commentaires[3].resolu);
        EXPECT_FALSE(d.commentaires[4].resolu);
        EXPECT_TRUE(d.remarques.isEmpty());
    }
    {
        // Through the first of two paragraphs, or an unknown paragraph: not resolved, one remark.
        const DocumentTexte d = lire(p("x"), Parties{{QStringLiteral("word/comments.xml"), part}}
                                                 + etendu(QStringLiteral(
                                                     R"(<w:commentEx w:paraId="P1" w:done="1"/><w:commentEx w:paraId="ZZ" w:done="1"/>)"
                                                     R"(<w:commentEx w:done="1"/>)")));
        EXPECT_FALSE(d.commentaires[1].resolu);
        // Several entries fail to name the last paragraph of a comment, yet the list holds the
        // remark a single time.
        EXPECT_EQ(d.remarques, QStringList{QString::fromUtf8(RemarqueResolu)});
    }
    {
        // Without a comments part the extended part is not read.
        const DocumentTexte d = lire(p("x"), etendu(QStringLiteral(R"(<w:commentEx w:paraId="P1" w:done="1"/>)")));
        EXPECT_TRUE(d.commentaires.isEmpty());
        EXPECT_TRUE(d.remarques.isEmpty());
    }
}

// ---- Sections ------------------------------------------------------------------------

TEST(LecteurMarges, PageFormatFromTheFirstSection)
{
    const DocumentTexte d = lire(p("a") + QStringLiteral(
        R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840" w:orient="portrait"/>)"
        R"(<w:pgMar w:top="1000" w:left="1800" w:bottom="-1440" w:right="1200" w:header="500" w:footer="x" w:gutter="0"/></w:sectPr>)"));
    // The file gives twentieths of a point: 12240 / 20 = 612 and 15840 / 20 = 792.
    EXPECT_EQ(d.format.taille, QSizeF(612, 792));
    // The order is top, left, bottom, right: 1000, 1800 and 1200 become 50, 90 and 60. The
    // negative bottom margin counts by its size, so -1440 gives 72.
    EXPECT_EQ(d.format.marges, EdgeInsets(50, 90, 72, 60));
    EXPECT_EQ(d.format.distanceEntete, 25.0);
    // "x" is not a number, so the footer distance falls back to 36, while the header's 500 gives
    // 25.
    EXPECT_EQ(d.format.distancePied, 36.0);

    // Width without height: A4; only a top margin: the rest by default.
    const DocumentTexte e = lire(p("a") + QStringLiteral(R"(<w:sectPr><w:pgSz w:w="12240"/><w:pgMar w:top="720"/></w:sectPr>)"));
    // The width that was given is not kept: a size with one side missing is replaced as a whole,
    // so the page is not 612 wide.
    EXPECT_EQ(e.format.taille, QSizeF(595.3, 841.9));
    EXPECT_EQ(e.format.marges, EdgeInsets(36, 72, 72, 72));
    EXPECT_EQ(e.format.distanceEntete, 36.0);

    // This looks at the first document: its negative margin and its unreadable footer distance
    // were settled without a remark.
    EXPECT_TRUE(d.remarques.isEmpty());

    // No section at all: the defaults.
    EXPECT_EQ(lire(p("a")).format, FormatPage::a4());
}

TEST(LecteurMarges, AnImpossiblePageIsMadeOneTheTextFitsOn)
{
    // A page without height, margins wider than the page, header and footer further from
    // the edges than the page is high: each is made consistent with the rest, said in a
    // remark, and written back so.
    const QString taille = QStringLiteral("taille de page impossible : page au format A4");
    const QString marges = QStringLiteral("marges plus grandes que la page : marges réduites");
    const QSizeF a4(595.3, 841.9);
    // One row holds the page properties put inside w:sectPr and the whole result expected, in
    // points. The remarks are compared as a list, so their order matters too.
    struct Cas {
        const char *nom;
        const char *sectPr;
        QSizeF taille;
        EdgeInsets marges;
        double entete, pied;
        QStringList remarques;
    };
    // Used by the row with huge numbers. The page becomes A4, the left margin is capped at 1584
    // and the right one is the default 72. The text keeps 72 points, which leaves 523.3 for both
    // margins: k is about 0.316, giving some 500.5 on the left and 22.8 on the right.
    const double k = (595.3 - 72) / (1584 + 72); // both side margins reduced in proportion
    // The limits show in the numbers. A width of 700 is 35 points, just under the 36 of half an
    // inch, so A4 replaces both sides. On the 144-point page the side margins ask for 200 + 72 =
    // 272 where 72 may be used, so they become about 52.9 and 19.1, and top and bottom go from 72
    // to 36 each. Header and footer distances of 1000 points come down to 360 each, which together
    // leave 72 of the 792.
    const Cas cas[] = {
        {"no height", R"(<w:pgSz w:w="12240" w:h="0"/><w:pgMar w:top="1440" w:left="1440" w:bottom="1440" w:right="1440"/>)",
         a4, EdgeInsets(72, 72, 72, 72), 36, 36, {taille}},
        {"a side under half an inch", R"(<w:pgSz w:w="700" w:h="15840"/>)", a4, EdgeInsets(72, 72, 72, 72), 36, 36, {taille}},
        {"margins wider than the page", R"(<w:pgSz w:w="2880" w:h="2880"/><w:pgMar w:top="1440" w:left="4000" w:bottom="1440" w:right="1440" w:header="0" w:footer="0"/>)",
         QSizeF(144, 144), EdgeInsets(36, 72 * 4000.0 / 5440, 36, 72 * 1440.0 / 5440), 0, 0, {marges}},
        {"hostile numbers", R"(<w:pgSz w:w="1e300" w:h="-5"/><w:pgMar w:left="1e200"/>)",
         a4, EdgeInsets(72, 1584 * k, 72, 72 * k), 36, 36, {taille, marges}},
        {"header and footer past the page", R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:header="20000" w:footer="20000"/>)",
         QSizeF(612, 792), EdgeInsets(72, 72, 72, 72), 360, 360, {marges}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte d = lire(p("a") + QStringLiteral("<w:sectPr>") + QString::fromUtf8(c.sectPr) + QStringLiteral("</w:sectPr>"));
        EXPECT_EQ(d.format.taille, c.taille);
        // Reduced margins come out of a division, so they are compared within a tiny tolerance,
        // whereas the page size is compared exactly.
        EXPECT_NEAR(d.format.marges.top, c.marges.top, 1e-9);
        EXPECT_NEAR(d.format.marges.left, c.marges.left, 1e-9);
        EXPECT_NEAR(d.format.marges.bottom, c.marges.bottom, 1e-9);
        EXPECT_NEAR(d.format.marges.right, c.marges.right, 1e-9);
        EXPECT_NEAR(d.format.distanceEntete, c.entete, 1e-9);
        EXPECT_NEAR(d.format.distancePied, c.pied, 1e-9);
        EXPECT_EQ(d.remarques, c.remarques);
        // The rule behind all the rows: whatever the file asked for, the width left between the
        // margins is at least texteMin of the page, and the same holds for the height below.
        EXPECT_GE(d.format.taille.width() - d.format.marges.left - d.format.marges.right,
                  FormatPage::texteMin(d.format.taille.width()) - 1e-9);
        EXPECT_GE(d.format.taille.height() - d.format.marges.top - d.format.marges.bottom,
                  FormatPage::texteMin(d.format.taille.height()) - 1e-9);

        // Written back, the page is the possible one: read again, nothing to correct.
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(d));
        // The joined remarks are printed on failure, since they say what the reader still found to
        // correct in the written file.
        EXPECT_TRUE(relu.remarques.isEmpty()) << relu.remarques.join(QLatin1Char('|')).toStdString();
        // 0.05 point is one twentieth of a point, the unit of the file: a margin such as 52.94 is
        // 1058.8 units and cannot come back exactly.
        EXPECT_NEAR(relu.format.taille.width(), d.format.taille.width(), 0.05);
        EXPECT_NEAR(relu.format.taille.height(), d.format.taille.height(), 0.05);
        EXPECT_NEAR(relu.format.marges.left, d.format.marges.left, 0.05);
        EXPECT_NEAR(relu.format.marges.right, d.format.marges.right, 0.05);
    }
}

TEST(LecteurMarges, SectionEndsAndTheDocumentColumns)
{
    const QString corps = QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:cols w:num="2" w:space="360" w:sep="1"/></w:sectPr></w:pPr><w:r><w:t>un</w:t></w:r></w:p>)")
                          + p("deux")
                          + QStringLiteral(R"(<w:sectPr><w:type w:val="continuous"/><w:cols w:num="3"/></w:sectPr>)");
    const DocumentTexte d = lire(corps);
    // The section character comes after the line feed of the paragraph that carried the w:sectPr.
    // "un" and its line feed take positions 0 to 2, so the character is at 3, where the attribute
    // is looked up next.
    EXPECT_EQ(d.corps.string(), QStringLiteral("un\n") + FS + QStringLiteral("deux\n"));
    const auto fin = d.corps.attribute(AttributsVL::finSection(), 3).object<FinSection>();
    ASSERT_TRUE(fin);
    EXPECT_EQ(fin->colonnes(), 2);
    // 360 twentieths of a point are 18 points.
    EXPECT_EQ(fin->ecart(), 18.0);
    EXPECT_TRUE(fin->separateur());
    // The "continuous" type is written in the last w:sectPr, not in the one that gave this end its
    // columns. A section's type says how that section starts, so it is kept on the end of the
    // section before it.
    EXPECT_TRUE(fin->continu());
    // The final w:sectPr, a direct child of the body, gives the document's own columns. It has no
    // w:space, hence the default gap of 36, and its lack of w:sep is not filled in from the first
    // section.
    EXPECT_EQ(d.colonnes, 3);
    EXPECT_EQ(d.ecartColonnes, 36.0);
    EXPECT_FALSE(d.separateurColonnes);

    // Only the final section: no section character.
    const DocumentTexte seule = lire(p("a") + QStringLiteral(R"(<w:sectPr><w:cols w:num="2"/></w:sectPr>)"));
    EXPECT_EQ(seule.corps.string(), QStringLiteral("a\n"));
    EXPECT_EQ(seule.colonnes, 2);
}

TEST(LecteurMarges, ColumnsAndTheirRemarks)
{
    struct Cas {
        const char *cols;
        int colonnes;
        double ecart;
        bool separateur;
        QStringList remarques;
    };
    const QString plus = QStringLiteral("plus de trois colonnes : texte sur trois colonnes");
    const QString inegales = QStringLiteral("colonnes de largeurs différentes : rendues égales");
    // The count is held between 1 and 3: 4 gives 3 with a remark, while 0 and -7 give 1 without
    // one. Without w:num, unequal columns are counted from their w:col children, and the gap is
    // that of the first, 500 / 20 = 25. A negative gap becomes 0, an unreadable one the default
    // 36. A single column is never reported as unequal.
    const Cas cas[] = {
        {"", 1, 36, false, {}},
        {R"(<w:cols/>)", 1, 36, false, {}},
        {R"(<w:cols w:num="4"/>)", 3, 36, false, {plus}},
        {R"(<w:cols w:num="2" w:equalWidth="0"/>)", 2, 36, false, {inegales}},
        {R"(<w:cols w:num="2" w:equalWidth="false"/>)", 2, 36, false, {}},
        {R"(<w:cols w:num="1" w:equalWidth="0"/>)", 1, 36, false, {}},
        {R"(<w:cols w:equalWidth="0"><w:col w:w="3000" w:space="500"/><w:col w:w="2000" w:space="100"/><w:col w:w="1000"/></w:cols>)", 3, 25, false, {inegales}},
        {R"(<w:cols w:num="" w:space="x"><w:col w:w="1"/></w:cols>)", 1, 36, false, {}},
        {R"(<w:cols w:num="0"/>)", 1, 36, false, {}},
        {R"(<w:cols w:num="-7" w:space="-100"/>)", 1, 0, false, {}},
        {R"(<w:cols w:num="2" w:sep="1"/>)", 2, 36, true, {}},
        {R"(<w:cols w:num="2" w:sep="0"/>)", 2, 36, false, {}},
        {R"(<w:cols w:num="2" w:sep="off"/>)", 2, 36, false, {}},
        {R"(<w:cols w:num="2" w:sep="on"/>)", 2, 36, true, {}},
    };
    for (const Cas &c : cas) {
        const DocumentTexte d = lire(p("a") + QStringLiteral("<w:sectPr>") + QString::fromUtf8(c.cols) + QStringLiteral("</w:sectPr>"));
        // The row's XML is printed with each failure, as it is the only thing that tells the rows
        // apart.
        EXPECT_EQ(d.colonnes, c.colonnes) << c.cols;
        EXPECT_EQ(d.ecartColonnes, c.ecart) << c.cols;
        EXPECT_EQ(d.separateurColonnes, c.separateur) << c.cols;
        EXPECT_EQ(d.remarques, c.remarques) << c.cols;
    }
    // The same remark from two sections is listed once.
    const DocumentTexte deux = lire(QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:cols w:num="5"/></w:sectPr></w:pPr></w:p>)") + p("b")
                                    + QStringLiteral(R"(<w:sectPr><w:cols w:num="9"/></w:sectPr>)"));
    EXPECT_EQ(deux.remarques, QStringList{plus});
}

// ---- Headers and footers -------------------------------------------------------------

namespace {

QByteArray marge(const char *racine, const QString &contenu)
{
    return partie(racine, contenu);
}

// The document's relationships and the parts they lead to, shared by the header and footer tests.
// Each test picks among them through the ids in its own w:sectPr.
Parties relationsMarges()
{
    // rF2 has a target that starts from the root of the package, the other parts are relative to
    // word/. rVide leads to a part without a paragraph, rPara to one with a single empty
    // paragraph, rCasse to truncated XML, and rLien is external.
    return {{QStringLiteral("word/_rels/document.xml.rels"),
             relations({{"rH1", "header1.xml"}, {"rH2", "header2.xml"}, {"rF1", "footer1.xml"}, {"rF2", "/word/footer2.xml"},
                        {"rVide", "header3.xml"}, {"rPara", "header4.xml"}, {"rCasse", "header5.xml"},
                        {"rLien", "https://corps.example/", true}})},
            {QStringLiteral("word/header1.xml"), marge("hdr", p("entête"))},
            {QStringLiteral("word/header2.xml"), marge("hdr", p("première"))},
            {QStringLiteral("word/footer1.xml"), marge("ftr", p("pied"))},
            {QStringLiteral("word/footer2.xml"), marge("ftr", p("pied premier"))},
            {QStringLiteral("word/header3.xml"), marge("hdr", QString())},
            {QStringLiteral("word/header4.xml"), marge("hdr", QStringLiteral("<w:p/>"))},
            {QStringLiteral("word/header5.xml"), "<w:hdr"}};
}

// The three values are filled in by one call to arg, so a % in one of them is not taken for a
// place to fill. quoi becomes the start of the element's name.
QString reference(const char *quoi, const char *type, const char *id)
{
    return QStringLiteral(R"(<w:%1Reference w:type="%2" r:id="%3"/>)").arg(QLatin1String(quoi), QLatin1String(type), QLatin1String(id));
}

} // namespace

TEST(LecteurMarges, DefaultAndFirstPageHeadersAndFooters)
{
    const QString sect = QStringLiteral("<w:sectPr>") + reference("header", "default", "rH1") + reference("header", "first", "rH2")
                         + reference("footer", "default", "rF1") + reference("footer", "first", "rF2")
                         + QStringLiteral("<w:titlePg/></w:sectPr>");
    const DocumentTexte d = lire(p("corps") + sect, relationsMarges());
    // All four are checked before use, because the lines below dereference them.
    ASSERT_TRUE(d.entete && d.pied && d.entetePremiere && d.piedPremiere);
    EXPECT_EQ(d.entete->string(), QStringLiteral("entête\n"));
    EXPECT_EQ(d.pied->string(), QStringLiteral("pied\n"));
    EXPECT_TRUE(d.premierePageDifferente);
    EXPECT_EQ(d.entetePremiere->string(), QStringLiteral("première\n"));
    EXPECT_EQ(d.piedPremiere->string(), QStringLiteral("pied premier\n"));

    // titlePg off: first-page parts are not read.
    QString sansTitre = sect;
    // The replacement works only while the tag is spelled exactly as in sect. Otherwise the flag
    // would stay on and the checks below would fail.
    sansTitre.replace(QStringLiteral("<w:titlePg/>"), QStringLiteral(R"(<w:titlePg w:val="0"/>)"));
    const DocumentTexte e = lire(p("corps") + sansTitre, relationsMarges());
    EXPECT_FALSE(e.premierePageDifferente);
    EXPECT_FALSE(e.entetePremiere);
    EXPECT_FALSE(e.piedPremiere);
    // Turning the flag off drops the first-page parts alone; the default header is still read.
    EXPECT_TRUE(e.entete);
}

TEST(LecteurMarges, ChoiceOfTheSectionAndOfTheReference)
{
    // The first section has no header: the second's header and title flag are used.
    const QString corps = QStringLiteral("<w:p><w:pPr><w:sectPr>") + reference("footer", "default", "rF1")
                          + QStringLiteral("</w:sectPr></w:pPr></w:p>") + p("b") + QStringLiteral("<w:sectPr>")
                          + reference("header", "even", "rH1") + reference("header", "first", "rH2")
                          + QStringLiteral("<w:titlePg/></w:sectPr>");
    const DocumentTexte d = lire(corps, relationsMarges());
    ASSERT_TRUE(d.entete);
    EXPECT_EQ(d.entete->string(), QStringLiteral("entête\n")); // the even header stands in
    EXPECT_FALSE(d.pied);                                     // from the chosen section only
    EXPECT_TRUE(d.premierePageDifferente);
    ASSERT_TRUE(d.entetePremiere);
    EXPECT_EQ(d.entetePremiere->string(), QStringLiteral("première\n"));

    struct Cas {
        QString refs;
        // No value means that there is no header at all, which differs from a header whose one
        // paragraph is empty and whose string is a line feed.
        std::optional<QString> entete;
    };
    // The last row holds two rules: a reference without w:type counts as a default one, and of two
    // default references the first is kept, so rH2 wins over rH1.
    const Cas cas[] = {
        {reference("header", "default", "rVide"), std::nullopt},          // no paragraph
        {reference("header", "default", "rPara"), QStringLiteral("\n")}, // one empty paragraph
        {reference("header", "default", "rCasse"), std::nullopt},         // not XML
        {reference("header", "default", "rInconnu"), std::nullopt},       // no relationship
        {reference("header", "default", "rLien"), std::nullopt},          // external target
        {QStringLiteral(R"(<w:headerReference w:type="default"/>)"), std::nullopt},
        {reference("header", "first", "rH2"), std::nullopt},              // only first, no titlePg
        {QStringLiteral(R"(<w:headerReference r:id="rH2"/>)") + reference("header", "default", "rH1"), QStringLiteral("première\n")},
    };
    for (const Cas &c : cas) {
        const DocumentTexte e = lire(p("x") + QStringLiteral("<w:sectPr>") + c.refs + QStringLiteral("</w:sectPr>"), relationsMarges());
        EXPECT_EQ(e.entete ? std::optional<QString>(e.entete->string()) : std::nullopt, c.entete) << c.refs.toStdString();
    }
}

TEST(LecteurMarges, HeaderPartsUseTheirOwnRelationships)
{
    // The id rId1 is in both relationship files with different targets. The header lies in a
    // subfolder, so its relationships are in the _rels folder beside it, not in the document's.
    const Parties parties{
        {QStringLiteral("word/_rels/document.xml.rels"),
         relations({{"rH", "entetes/h.xml"}, {"rId1", "https://corps.example/", true}})},
        {QStringLiteral("word/entetes/h.xml"),
         partie("hdr", QStringLiteral(R"(<w:p><w:hyperlink r:id="rId1"><w:r><w:t>lien</w:t></w:r></w:hyperlink></w:p>)"))},
        {QStringLiteral("word/entetes/_rels/h.xml.rels"), relations({{"rId1", "https://entete.example/", true}})}};
    const QString corps = QStringLiteral(R"(<w:p><w:hyperlink r:id="rId1"><w:r><w:t>corps</w:t></w:r></w:hyperlink></w:p>)")
                          + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)");
    const DocumentTexte d = lire(corps, parties);
    ASSERT_TRUE(d.entete);
    // Looking the id up in the document's relationships would give the body's address here.
    EXPECT_EQ(d.entete->attribute(Attr::Link, 0).toUrl(), QUrl(QStringLiteral("https://entete.example/")));
    EXPECT_EQ(d.corps.attribute(Attr::Link, 0).toUrl(), QUrl(QStringLiteral("https://corps.example/")));
}

TEST(LecteurMarges, HeaderListParagraphsCountBeforeTheBody)
{
    // No arg is called on this string, so the %1 of w:lvlText reaches the reader as the place of
    // the level's number.
    const QByteArray numerotation = partie("numbering", QStringLiteral(
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum>)"
        R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"));
    const QString liste = QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>l</w:t></w:r></w:p>)");
    const Parties parties{{QStringLiteral("word/numbering.xml"), numerotation},
                          {QStringLiteral("word/_rels/document.xml.rels"), relations({{"rH", "header1.xml"}})},
                          {QStringLiteral("word/header1.xml"), partie("hdr", liste)}};
    const DocumentTexte d = lire(liste + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)"), parties);
    ASSERT_TRUE(d.entete);
    // Header and body use the same list, and its counter runs on from one to the other: the header
    // is numbered first and takes 1, the body then takes 2. The label stands in the string between
    // two tabs.
    EXPECT_EQ(d.entete->string(), QStringLiteral("\t1.\tl\n"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("\t2.\tl\n"));
}

TEST(LecteurMarges, ThousandsOfSectionsEachWithItsHeaderAndFooterAreReadInLinearWork)
{
    // Each section's end carries what its file said of it (its headers and footers among them):
    // the ends of two thousand sections are told apart by their hash, not each compared with
    // every one made before it.
    const int n = 2000;
    QString corps;
    QList<fixtures::Relation> rels;
    Parties parties;
    for (int i = 0; i < n; ++i) {
        const QString h = QStringLiteral("h%1").arg(i), f = QStringLiteral("f%1").arg(i);
        rels.append({h, h + QStringLiteral(".xml")});
        rels.append({f, f + QStringLiteral(".xml")});
        parties.append({QStringLiteral("word/") + h + QStringLiteral(".xml"), partie("hdr", p(QStringLiteral("en-tête %1").arg(i)))});
        parties.append({QStringLiteral("word/") + f + QStringLiteral(".xml"), partie("ftr", p(QStringLiteral("pied %1").arg(i)))});
        // The pointer from qPrintable lives until the end of the whole statement, and reference
        // has copied the text into its result by then.
        const QString sect = QStringLiteral("<w:sectPr>") + reference("header", "default", qPrintable(h))
                             + reference("footer", "default", qPrintable(f)) + QStringLiteral("</w:sectPr>");
        // Every section but the last ends inside a paragraph's properties. The last w:sectPr is a
        // direct child of the body and makes no section character, hence n - 1 of them below.
        corps += i + 1 < n ? QStringLiteral("<w:p><w:pPr>%1</w:pPr><w:r><w:t>section %2</w:t></w:r></w:p>").arg(sect).arg(i)
                           : p(QStringLiteral("section %1").arg(i)) + sect;
    }
    // Added once the loop has filled rels, since the part must list all 4000 relationships.
    parties.prepend({QStringLiteral("word/_rels/document.xml.rels"), relations(rels)});
    // The counter runs for the whole process, so only the difference over this read means
    // anything.
    const qint64 avant = Attributes::internComparisons();
    const DocumentTexte d = lire(corps, parties);
    const qint64 comparaisons = Attributes::internComparisons() - avant;
    EXPECT_EQ(d.corps.string().count(FS), n - 1);
    ASSERT_TRUE(d.entete);
    EXPECT_EQ(d.entete->string(), QStringLiteral("en-tête 0\n"));
    // The bound is 20 comparisons a section, 40000 in all. Comparing each of the 1999 ends with
    // every earlier one would take 1999 * 1998 / 2, close to two million.
    EXPECT_LE(comparaisons, qint64(20) * n) << comparaisons;
    // Two ends of sections whose kept properties differ hash apart; equal ones alike.
    const int premiere = int(d.corps.string().indexOf(FS)), deuxieme = int(d.corps.string().indexOf(FS, premiere + 1));
    const auto a = d.corps.attribute(AttributsVL::finSection(), premiere).object<FinSection>();
    const auto b = d.corps.attribute(AttributsVL::finSection(), deuxieme).object<FinSection>();
    ASSERT_TRUE(a && b && a->conservee() && b->conservee());
    // Both sections have the same columns, gap, separator and type, so only the kept properties,
    // with their different header and footer references, can set the hashes apart.
    EXPECT_NE(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*b));
    // The kept properties are copied into a new object, so equality and hash must come from their
    // content and not from a shared pointer.
    const auto copie = FinSection::creer(a->colonnes(), a->ecart(), a->separateur(), a->continu(),
                                         std::make_shared<SectionConservee>(*a->conservee()));
    EXPECT_TRUE(copie->isEqual(*a));
    EXPECT_EQ(copie->hash(), a->hash());
}
