// What a received document held in a form the model shows otherwise is written back in that
// form by a save without edit: ruby over its base text, a symbol of a symbol font, line feeds
// inside a run's text, the East Asian layout of a run, an empty border that takes a style's
// away, a comment on a point, the shading and borders a table's style gives its cells. Saved
// twice, it gives the same package.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/modele/AttributsVL.h"

#include <gtest/gtest.h>

using namespace ecrivaintest;

namespace {

QString para(const QString &contenu, const QString &pPr = {})
{
    return s("<w:p>") + (pPr.isEmpty() ? QString() : s("<w:pPr>") + pPr + s("</w:pPr>")) + contenu + s("</w:p>");
}

QString texte(const QString &t)
{
    return s(R"(<w:r><w:t xml:space="preserve">%1</w:t></w:r>)").arg(t);
}

QString document(const DocumentTexte &d)
{
    return Paquet(d).texte(s("word/document.xml"));
}

// The document with the characters of `plage` replaced by `par` (as the user types over them:
// in their formatting, without the marks typing never carries on).
DocumentTexte remplace(const DocumentTexte &d, Range plage, const QString &par)
{
    MutableAttributedString t(d.corps);
    Attributes a = t.attributes(plage.location);
    for (const QString &cle : AttributsVL::nonContinues())
        a = a.without(cle);
    t.replaceCharacters(plage, AttributedString(par, a));
    DocumentTexte r = d;
    r.corps = t.copy();
    return r;
}

// The text of the first element found at that path.
std::string texteDe(const pugi::xml_node &racine, const char *xpath)
{
    return un(racine, xpath).text().get();
}

} // namespace

// ---- Ruby, symbols, line feeds, East Asian layout --------------------------------------------

TEST(EcrivainDocxRecus, RubyGardeeAuDessusDeSaBase)
{
    // The annotation is not shown, its base is; written back as it came, with its run's
    // properties, while the base is the text shown.
    const QString ruby = s(
        R"(<w:r><w:rPr><w:rFonts w:hint="eastAsia"/></w:rPr><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/><w:hps w:val="10"/>)"
        R"(<w:hpsRaise w:val="18"/><w:hpsBaseText w:val="21"/><w:lid w:val="ja-JP"/></w:rubyPr>)"
        R"(<w:rt><w:r><w:rPr><w:sz w:val="10"/></w:rPr><w:t>とうきょう</w:t></w:r></w:rt>)"
        R"(<w:rubyBase><w:r><w:rPr><w:b/></w:rPr><w:t>東</w:t></w:r><w:r><w:t>京</w:t></w:r></w:rubyBase></w:ruby></w:r>)");
    const DocumentTexte lu = fixtures::lire(para(texte(s("À ")) + ruby + texte(s(" demain."))));
    ASSERT_EQ(lu.corps.string(), s("À 東京 demain.\n"));
    EXPECT_EQ(lu.remarques, QStringList{s("annotations ruby gardées mais non affichées")});

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    ASSERT_EQ(tous(d, "//w:ruby").size(), 1u);
    EXPECT_EQ(texteDe(d, "//w:ruby/w:rt//w:t"), "とうきょう");
    EXPECT_EQ(attr(un(d, "//w:ruby/w:rubyPr/w:lid"), "w:val"), "ja-JP");
    EXPECT_TRUE(un(d, "//w:ruby/w:rubyBase/w:r[w:t='東']/w:rPr/w:b"));
    EXPECT_TRUE(un(d, "//w:r[w:ruby]/w:rPr/w:rFonts[@w:hint='eastAsia']"));
    EXPECT_EQ(tous(d, "//w:t[.='東']").size(), 1u) << "the base written once, in the ruby";
    relectureStable(lu);

    // The base changed by the user: text.
    const QString change = document(remplace(lu, Range(3, 1), s("都")));
    EXPECT_FALSE(change.contains(s("<w:ruby>")));
    EXPECT_TRUE(change.contains(s("都")));
}

TEST(EcrivainDocxRecus, SymboleEcritCommeSymbole)
{
    // A w:sym (an arrow of Wingdings) is shown by the character it stands for and written back
    // as the symbol it was, in its run's formatting; a symbol the user typed over is text.
    const QString corps =
        para(texte(s("Voir ")) + s(R"(<w:r><w:rPr><w:b/></w:rPr><w:sym w:font="Wingdings" w:char="F0E0"/></w:r>)")
             + texte(s(" suite")) + s(R"(<w:r><w:sym w:font="Symbol" w:char="F061"/><w:sym w:font="Symbol" w:char="F061"/></w:r>)"));
    const DocumentTexte lu = fixtures::lire(corps);
    const QString montre = lu.corps.string();
    ASSERT_TRUE(montre.startsWith(s("Voir "))) << montre.toStdString();
    const int fleche = int(montre.indexOf(s(" suite"))) - 5;
    ASSERT_GT(fleche, 0) << montre.toStdString();

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto symboles = tous(d, "//w:sym");
    ASSERT_EQ(symboles.size(), 3u);
    EXPECT_EQ(attr(symboles[0], "w:font"), "Wingdings");
    EXPECT_EQ(attr(symboles[0], "w:char"), "F0E0");
    EXPECT_TRUE(symboles[0].parent().child("w:rPr").child("w:b"));
    EXPECT_EQ(attr(symboles[1], "w:char"), "F061");
    EXPECT_EQ(attr(symboles[2], "w:char"), "F061");
    for (const auto &t : tous(d, "//w:t"))
        EXPECT_TRUE(s(t.text().get()).contains(s("Voir")) || s(t.text().get()).contains(s("suite"))) << t.text().get();
    relectureStable(lu);

    const QString change = document(remplace(lu, Range(5, fleche), s("→")));
    EXPECT_FALSE(change.contains(s("F0E0")));
    EXPECT_TRUE(change.contains(s("→")));
}

TEST(EcrivainDocxRecus, FinsDeLigneDansLeTexteGardees)
{
    // A line feed in a run's text (kept by xml:space), and a carriage return given as a
    // character reference: shown as spaces, as other programs show them, written back as they
    // came; the text around them edited, they stay.
    const DocumentTexte lu = fixtures::lire(
        para(s("<w:r><w:t xml:space=\"preserve\">Première ligne\nseconde ligne</w:t></w:r>"))
        + para(s("<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">un&#13;deux</w:t></w:r>")));
    ASSERT_EQ(lu.corps.string(), s("Première ligne seconde ligne\nun deux\n"));

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto textes = tous(d, "//w:t");
    ASSERT_EQ(textes.size(), 2u);
    EXPECT_EQ(std::string(textes[0].text().get()), "Première ligne\nseconde ligne");
    EXPECT_EQ(attr(textes[0], "xml:space"), "preserve");
    EXPECT_EQ(std::string(textes[1].text().get()), "un\rdeux");
    EXPECT_TRUE(p.texte(s("word/document.xml")).contains(s("un&#13;deux")));
    relectureStable(lu);

    const auto ecrit = [](const DocumentTexte &x) {
        Paquet q(x);
        return std::string(un(q.xml(s("word/document.xml")), "//w:t").text().get());
    };
    EXPECT_EQ(ecrit(remplace(lu, Range(0, 8), s("Première"))), "Première ligne\nseconde ligne");
    EXPECT_EQ(ecrit(remplace(lu, Range(14, 1), s(" "))), "Première ligne seconde ligne") << "typed over: a space";
}

TEST(EcrivainDocxRecus, DispositionEstAsiatiqueGardee)
{
    // Two characters set in one (w:eastAsianLayout), beside an emphasis mark: both kept, in the
    // order of the format.
    const DocumentTexte lu = fixtures::lire(para(
        s(R"(<w:r><w:rPr><w:em w:val="dot"/><w:eastAsianLayout w:id="1" w:combine="1" w:combineBrackets="round"/></w:rPr><w:t>二行</w:t></w:r>)")
        + texte(s(" ensuite"))));
    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto rPr = un(d, "//w:r[w:t='二行']/w:rPr");
    ASSERT_TRUE(rPr);
    const auto disposition = rPr.child("w:eastAsianLayout");
    EXPECT_EQ(attr(disposition, "w:combine"), "1");
    EXPECT_EQ(attr(disposition, "w:combineBrackets"), "round");
    EXPECT_EQ(std::string(disposition.previous_sibling().name()), "w:em");
    EXPECT_FALSE(un(d, "//w:r[w:t=' ensuite']/w:rPr/w:eastAsianLayout"));
    relectureStable(lu);
}

// ---- Borders -----------------------------------------------------------------------------------

TEST(EcrivainDocxRecus, BordureVideQuiOteCelleDuStyle)
{
    // A paragraph of a bordered style whose own empty w:pBdr takes the border away: written back
    // so, the second save the same; its neighbour keeps the style's border.
    const QString styles = s(
        R"(<w:style w:type="paragraph" w:styleId="Encadre"><w:name w:val="Encadré"/><w:pPr><w:pBdr>)"
        R"(<w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/><w:bottom w:val="single" w:sz="4" w:space="1" w:color="auto"/>)"
        R"(</w:pBdr></w:pPr></w:style>)");
    const DocumentTexte lu =
        fixtures::lire(para(texte(s("Sans cadre")), s(R"(<w:pStyle w:val="Encadre"/><w:pBdr/>)"))
                           + para(texte(s("Encadré")), s(R"(<w:pStyle w:val="Encadre"/>)")),
                       {{s("word/styles.xml"), fixtures::partie("styles", styles)}});
    const auto boite = [&](int i) {
        for (const TextBlockPtr &b : lu.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks)
            if (b)
                return true;
        return false;
    };
    EXPECT_FALSE(boite(0));
    EXPECT_TRUE(boite(11));

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto paras = tous(d, "/w:document/w:body/w:p");
    ASSERT_EQ(paras.size(), 2u);
    const auto vide = paras[0].child("w:pPr").child("w:pBdr");
    ASSERT_TRUE(vide);
    EXPECT_FALSE(vide.first_child());
    EXPECT_TRUE(paras[1].child("w:pPr").child("w:pBdr").child("w:top"));
    relectureStable(lu);
}

// ---- Comments on a point -------------------------------------------------------------------------

TEST(EcrivainDocxRecus, CommentaireAUnPointResteAUnPoint)
{
    // Comments given by their reference alone (no range), as some programs write them: after a
    // word, at the start of a paragraph (the character before is the previous paragraph's end),
    // two at one place; beside them a comment on a range. Each is written back as it came.
    const QString ref = s(R"(<w:r><w:commentReference w:id="%1"/></w:r>)");
    const QString corps =
        para(texte(s("Avant")) + ref.arg(0) + texte(s(" après")))
        + para(ref.arg(1) + texte(s("Début")))
        + para(texte(s("Deux")) + ref.arg(2) + ref.arg(3) + texte(s(" fin")))
        + para(texte(s("Un ")) + s(R"(<w:commentRangeStart w:id="4"/>)") + texte(s("mot")) + s(R"(<w:commentRangeEnd w:id="4"/>)")
               + ref.arg(4));
    QString commentaires;
    for (int i = 0; i < 5; ++i)
        commentaires += s(R"(<w:comment w:id="%1" w:author="Anne" w:date="2024-03-01T10:00:00Z"><w:p><w:r><w:t>Note %1</w:t></w:r></w:p></w:comment>)")
                            .arg(i);
    const DocumentTexte lu = fixtures::lire(corps, {{s("word/comments.xml"), fixtures::partie("comments", commentaires)}});
    ASSERT_EQ(lu.corps.string(), s("Avant après\nDébut\nDeux fin\nUn mot\n"));
    ASSERT_EQ(lu.commentaires.size(), 5);

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    EXPECT_EQ(tous(d, "//w:commentRangeStart").size(), 1u);
    EXPECT_EQ(attr(un(d, "//w:commentRangeStart"), "w:id"), "4");
    EXPECT_EQ(tous(d, "//w:commentRangeEnd").size(), 1u);
    EXPECT_EQ(tous(d, "//w:commentReference").size(), 5u);
    // Each reference where it stood: the text before it and after it in its paragraph.
    const auto autour = [&](const char *id) {
        const auto r = un(d, (std::string("//w:r[w:commentReference/@w:id='") + id + "']").c_str());
        std::string avant, apres;
        bool vu = false;
        for (const auto &n : r.parent().children()) {
            if (n == r) {
                vu = true;
                continue;
            }
            for (const auto &t : n.select_nodes(".//w:t"))
                (vu ? apres : avant) += t.node().text().get();
        }
        return avant + "|" + apres;
    };
    EXPECT_EQ(autour("0"), "Avant| après");
    EXPECT_EQ(autour("1"), "|Début");
    EXPECT_EQ(autour("2"), "Deux| fin");
    EXPECT_EQ(autour("3"), "Deux| fin");
    relectureStable(lu);

    // A passage made longer by the user: a range.
    MutableAttributedString t(lu.corps);
    t.addAttribute(AttributsVL::commentaire(), 0, Range(0, 5));
    DocumentTexte etendu = lu;
    etendu.corps = t.copy();
    Paquet q(etendu);
    EXPECT_TRUE(un(q.xml(s("word/document.xml")), "//w:commentRangeStart[@w:id='0']"));
}

// ---- Table styles ------------------------------------------------------------------------------

namespace {

// A table style of banded rows under a header row, with its borders.
const char *const StyleBandes =
    R"(<w:style w:type="table" w:styleId="Bandes"><w:name w:val="Bandes"/><w:tblPr><w:tblStyleRowBandSize w:val="1"/>)"
    R"(<w:tblBorders><w:top w:val="single" w:sz="8" w:space="0" w:color="4472C4"/><w:bottom w:val="single" w:sz="8" w:space="0" w:color="4472C4"/>)"
    R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="4472C4"/></w:tblBorders></w:tblPr>)"
    R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/><w:color w:val="FFFFFF"/></w:rPr><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4"/></w:tcPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/></w:tcPr></w:tblStylePr></w:style>)";

} // namespace

TEST(EcrivainDocxRecus, LesCasesPrennentLeurFondDuStyleDuTableau)
{
    // A table in a banded style, one of its cells shaded by a pattern of its own: the cells show
    // the style's bands; written back, the style gives them still (no shading nor borders of
    // their own), and the shaded cell keeps its own as it came.
    QString lignes;
    for (int i = 0; i < 5; ++i) {
        const QString propre = i == 3 ? s(R"(<w:shd w:val="pct10" w:color="auto" w:fill="FFFF00"/>)") : QString();
        lignes += s(R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/>%2</w:tcPr><w:p><w:r><w:t>L%1</w:t></w:r></w:p></w:tc>)"
                    R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>M%1</w:t></w:r></w:p></w:tc></w:tr>)")
                      .arg(i)
                      .arg(propre);
    }
    const QString tableau = s(R"(<w:tbl><w:tblPr><w:tblStyle w:val="Bandes"/><w:tblW w:w="0" w:type="auto"/>)"
                              R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)"
                              R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)")
        + lignes + s("</w:tbl>") + para(texte(s("Fin")));
    const DocumentTexte lu = fixtures::lire(tableau, {{s("word/styles.xml"), fixtures::partie("styles", s(StyleBandes))}});
    const auto fond = [&](const char *t) {
        const int i = int(lu.corps.string().indexOf(s(t)));
        const auto blocs = lu.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks;
        return blocs.isEmpty() ? QColor() : blocs.last()->backgroundColor();
    };
    EXPECT_EQ(fond("L0"), QColor(0x44, 0x72, 0xC4));
    EXPECT_EQ(fond("M1"), QColor(0xD9, 0xE2, 0xF3));
    EXPECT_FALSE(fond("M2").isValid());
    EXPECT_EQ(fond("L3"), QColor(0xFF, 0xFF, 0x00));

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto fonds = tous(d, "//w:tc/w:tcPr/w:shd");
    ASSERT_EQ(fonds.size(), 1u);
    EXPECT_EQ(attr(fonds[0], "w:val"), "pct10");
    EXPECT_EQ(attr(fonds[0], "w:fill"), "FFFF00");
    EXPECT_TRUE(tous(d, "//w:tc/w:tcPr/w:tcBorders").empty());
    relectureStable(lu);
}
