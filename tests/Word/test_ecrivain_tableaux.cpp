// The writer's tables: grid and column widths, table or cell borders, spans and
// vertical merges, filler cells, shading, margins, alignment, nested tables and
// section breaks after a table.
#include "EcrivainConstructionTest.h"
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/FinSection.h"

using namespace ecrivaintest;
using namespace construction;
using namespace EcrivainDocx;

namespace {

// Creates an empty table with its column count set. Cells point back to their table, so the cells
// of one table must share the returned pointer; a second call, even with the same count, starts a
// separate table.
TextTablePtr tableau(int colonnes)
{
    auto t = std::make_shared<TextTable>();
    t->setNumberOfColumns(colonnes);
    return t;
}

// A cell with an absolute width, padding and border of one colour.
TextTableBlockPtr celluleBordee(const TextTablePtr &t, int ligne, int colonne, double largeur = 100, double marge = 5,
                                double bord = 0.5, QColor couleur = QColor(0x33, 0x66, 0x99))
{
    // Padding and border are set here for all four sides at once. A test that wants one side to
    // differ must set that side after this call, or these lines would overwrite it.
    auto c = cellule(t, ligne, colonne);
    // A width of 0 or less leaves the content width unset, which is not the same as a width of
    // zero: the column then gets its size from the space left over.
    if (largeur > 0)
        c->setContentWidth(largeur);
    c->setWidth(marge, TextBlock::Absolute, TextBlock::Padding);
    c->setWidth(bord, TextBlock::Absolute, TextBlock::Border);
    c->setBorderColor(couleur);
    return c;
}

// The path takes direct children of the body only, so a nested table is not matched. The node is a
// handle into the document held by the package, so p must outlive it.
pugi::xml_node premierTableau(Paquet &p)
{
    return un(p.xml(QStringLiteral("word/document.xml")), "//w:body/w:tbl");
}

// Gives the grid as written, in twips (twentieths of a point) and in column order. The values stay
// strings, so a comparison also catches a number written in another form, such as with decimals.
std::vector<std::string> largeursGrille(const pugi::xml_node &tbl)
{
    std::vector<std::string> r;
    for (const auto &g : tbl.child("w:tblGrid").children("w:gridCol"))
        r.push_back(g.attribute("w:w").value());
    return r;
}

// The text of each cell of each row ("" for a filler or continuation cell).
std::vector<std::vector<std::string>> grille(const pugi::xml_node &tbl)
{
    // Rows and cells are taken as direct children, so a nested table adds no rows of its own. The
    // text search does go down to any depth: a cell's paragraphs are joined without separator, and
    // the text of a table nested in it would be included.
    std::vector<std::vector<std::string>> r;
    for (const auto &tr : tbl.children("w:tr")) {
        r.emplace_back();
        for (const auto &tc : tr.children("w:tc")) {
            std::string s;
            for (const auto &t : tc.select_nodes(".//w:t"))
                s += t.node().text().get();
            r.back().push_back(s);
        }
    }
    return r;
}

} // namespace

// When the borders of the cells agree, they are written once on the table, inner lines included,
// and the cells carry none. Left and right padding likewise move up to the table, while top and
// bottom padding stay with each cell.
TEST(EcrivainTableaux, DeuxSurDeuxBordureUniforme)
{
    // The four cells share this one pointer, which makes them one table. The paragraph added last
    // names no cell and so ends the table.
    const auto t = tableau(2);
    MutableAttributedString s;
    ajouterDansCellules(s, {celluleBordee(t, 0, 0)}, QStringLiteral("A1"));
    ajouterDansCellules(s, {celluleBordee(t, 0, 1)}, QStringLiteral("B1"));
    ajouterDansCellules(s, {celluleBordee(t, 1, 0)}, QStringLiteral("A2"));
    ajouterDansCellules(s, {celluleBordee(t, 1, 1)}, QStringLiteral("B2"));
    ajouterParagraphe(s, QStringLiteral("après"));
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    ASSERT_TRUE(tbl);
    // 100 pt of text, 5 pt of padding and 0.5 pt of border on each side.
    EXPECT_EQ(largeursGrille(tbl), (std::vector<std::string>{"2220", "2220"}));
    // Measures use two units here. Border sizes are in eighths of a point, so 0.5 pt gives 4; the
    // others are in twips, so 5 pt of padding gives 100. The indent is 100 although the table has
    // no margin, because it includes the left padding, which keeps the cell's text at the text
    // margin.
    EXPECT_EQ(xmlDe(tbl.child("w:tblPr")),
              "<w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
              "<w:tblInd w:w=\"100\" w:type=\"dxa\"/><w:tblBorders>"
              "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"336699\"/>"
              "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"336699\"/>"
              "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"336699\"/>"
              "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"336699\"/>"
              "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"336699\"/>"
              "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"336699\"/>"
              "</w:tblBorders><w:tblLayout w:type=\"fixed\"/>"
              "<w:tblCellMar><w:left w:w=\"100\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/></w:tblCellMar>"
              "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" "
              "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr>");
    EXPECT_EQ(grille(tbl), (std::vector<std::vector<std::string>>{{"A1", "B1"}, {"A2", "B2"}}));
    // Cell properties: width only (padding 5 pt at the bottom is written, the
    // top's 5 pt as well).
    const auto tc = un(tbl, "w:tr/w:tc");
    EXPECT_EQ(xmlDe(tc.child("w:tcPr")),
              "<w:tcPr><w:tcW w:w=\"2220\" w:type=\"dxa\"/><w:tcMar><w:top w:w=\"100\" w:type=\"dxa\"/>"
              "<w:bottom w:w=\"100\" w:type=\"dxa\"/></w:tcMar></w:tcPr>");
    // The paragraph after the table is an ordinary paragraph.
    const auto corps = un(p.xml(QStringLiteral("word/document.xml")), "//w:body");
    EXPECT_STREQ(tbl.next_sibling().name(), "w:p");
    EXPECT_EQ(tous(corps, "w:p").size(), 1u);
}

TEST(EcrivainTableaux, ColonnesSansLargeurEgales)
{
    const auto t = tableau(3);
    MutableAttributedString s;
    for (int c = 0; c < 3; ++c)
        ajouterDansCellules(s, {cellule(t, 0, c)}, QStringLiteral("x"));
    Paquet p(documentAvec(s)); // text width 451.3 pt
    EXPECT_EQ(largeursGrille(premierTableau(p)), (std::vector<std::string>{"3009", "3009", "3009"}));
    // Without borders: nil table borders, no TableGrid style, no cell borders.
    const auto tblPr = premierTableau(p).child("w:tblPr");
    EXPECT_FALSE(tblPr.child("w:tblStyle"));
    EXPECT_EQ(attr(tblPr.child("w:tblBorders").child("w:insideV"), "w:val"), "nil");
    EXPECT_FALSE(un(premierTableau(p), "//w:tcBorders"));

    // Many columns: never below 36 pt.
    const auto u = tableau(20);
    MutableAttributedString s2;
    for (int c = 0; c < 20; ++c)
        ajouterDansCellules(s2, {cellule(u, 0, c)}, QStringLiteral("y"));
    Paquet p2(documentAvec(s2));
    const auto l = largeursGrille(premierTableau(p2));
    ASSERT_EQ(l.size(), 20u);
    EXPECT_EQ(l.front(), "720");
}

// A spanning cell's width is spread over those of its columns that have none yet, after taking off
// the known ones. The result is the same on both sides of the known column.
TEST(EcrivainTableaux, LargeursDUneCelluleSurPlusieursColonnes)
{
    struct Cas {
        double total;
        const char *attendu;
    };
    // For 400 pt, the known 100 pt leave 300 for two columns: 150 pt each, 3000 twips. For 120 pt,
    // only 10 pt each would remain, so the columns are raised to 18 pt, 360 twips, and the grid
    // ends up wider than the cell asked for.
    for (const Cas c : {Cas{400, "3000"}, Cas{120, "360"}}) {
        // Row 0: one cell over three columns with a width of `total` (padding 0,
        // no border); row 1: column 1 has a known width of 100.
        const auto t = tableau(3);
        auto large = cellule(t, 0, 0, 1, 3);
        large->setContentWidth(c.total);
        // The width sits in row 1 although the spanning cell comes first in the text, so the grid
        // can only be settled once the cells of all rows have been seen.
        auto connue = cellule(t, 1, 1);
        connue->setContentWidth(100);
        MutableAttributedString s;
        ajouterDansCellules(s, {large}, QStringLiteral("large"));
        ajouterDansCellules(s, {connue}, QStringLiteral("connue"));
        Paquet p(documentAvec(s));
        const auto tbl = premierTableau(p);
        EXPECT_EQ(largeursGrille(tbl), (std::vector<std::string>{c.attendu, "2000", c.attendu})) << c.total;
        // The spanning cell, then row 1: it starts at the known cell, one grid column in, and
        // ends with it, one grid column short (no filler cell, which would read back as a cell).
        const auto lignes = tous(tbl, "w:tr");
        ASSERT_EQ(lignes.size(), 2u);
        EXPECT_EQ(attr(un(lignes[0], "w:tc/w:tcPr/w:gridSpan"), "w:val"), "3");
        EXPECT_FALSE(lignes[0].child("w:trPr"));
        const auto cases = tous(lignes[1], "w:tc");
        ASSERT_EQ(cases.size(), 1u);
        EXPECT_EQ(attr(un(cases[0], "w:tcPr/w:tcW"), "w:w"), "2000");
        // The missing columns are declared on the row, one before and one after. Both counts are
        // needed: without the first, the known cell would slide into column 0 and take the wrong
        // grid width.
        EXPECT_EQ(xmlDe(lignes[1].first_child()), "<w:trPr><w:gridBefore w:val=\"1\"/><w:gridAfter w:val=\"1\"/></w:trPr>");
    }
}

// A cell over two rows becomes two cells in the file: the first restarts a vertical merge, the
// second continues it and is empty. The row below therefore needs an entry for the merged column,
// or its own cells would shift left.
TEST(EcrivainTableaux, FusionVerticaleEtCellulesDeRemplissage)
{
    const auto t = tableau(3);
    // The last two arguments are the row span and the column span: here two rows and one column.
    auto haute = cellule(t, 0, 0, 2, 1);
    haute->setContentWidth(80);
    MutableAttributedString s;
    ajouterDansCellules(s, {haute}, QStringLiteral("haute"));
    ajouterDansCellules(s, {cellule(t, 0, 1, 1, 2)}, QStringLiteral("B1"));
    ajouterDansCellules(s, {cellule(t, 1, 2)}, QStringLiteral("C2"));
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    EXPECT_EQ(grille(tbl), (std::vector<std::vector<std::string>>{{"haute", "B1"}, {"", "", "C2"}}));
    const auto lignes = tous(tbl, "w:tr");
    ASSERT_EQ(lignes.size(), 2u);
    const auto debut = un(lignes[0], "w:tc");
    EXPECT_EQ(xmlDe(debut.child("w:tcPr")),
              "<w:tcPr><w:tcW w:w=\"1600\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/></w:tcPr>");
    const auto suite = tous(lignes[1], "w:tc");
    ASSERT_EQ(suite.size(), 3u);
    // The continuation repeats the width of the cell it extends, 80 pt or 1600 twips, and holds an
    // empty paragraph, since a cell in this format must contain at least one.
    EXPECT_EQ(xmlDe(suite[0]), "<w:tc><w:tcPr><w:tcW w:w=\"1600\" w:type=\"dxa\"/><w:vMerge/></w:tcPr><w:p/></w:tc>");
    // Column 1 is covered by nothing in row 1: a filler cell.
    EXPECT_EQ(xmlDe(suite[1]), "<w:tc><w:tcPr><w:tcW w:w=\"3713\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>");
    EXPECT_EQ(attr(un(lignes[0], "w:tc[2]/w:tcPr/w:gridSpan"), "w:val"), "2");
}

// Covers places with no cell at the start of a row, in a whole row and at the end of a row, as
// well as two cells claiming one place. Gaps at either end become counts on the row; a row without
// cells still has to be written, so that A4 stays in the fourth row.
TEST(EcrivainTableaux, LigneSansCelluleEnColonneZero)
{
    const auto t = tableau(2);
    MutableAttributedString s;
    ajouterDansCellules(s, {cellule(t, 0, 0)}, QStringLiteral("A1"));
    ajouterDansCellules(s, {cellule(t, 0, 1)}, QStringLiteral("B1"));
    ajouterDansCellules(s, {cellule(t, 1, 1)}, QStringLiteral("B2"));
    // A third, empty row (a cell further down) and a cell overlapping B1 (not written).
    ajouterDansCellules(s, {cellule(t, 3, 0)}, QStringLiteral("A4"));
    // This is a new cell object at the place of B1, not B1 again, so its text does not join B1's.
    // The cell that comes first in the text keeps the place, and the later one is dropped with its
    // text.
    ajouterDansCellules(s, {cellule(t, 0, 1)}, QStringLiteral("doublon"));
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    EXPECT_EQ(grille(tbl), (std::vector<std::vector<std::string>>{{"A1", "B1"}, {"B2"}, {""}, {"A4"}}));
    // The second row starts at B2, one grid column in; the empty row is one filler over the
    // grid; the last row ends after A4.
    EXPECT_EQ(xmlDe(tous(tbl, "w:tr")[1].child("w:trPr")), "<w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>");
    const auto vide = tous(tbl, "w:tr")[2];
    EXPECT_EQ(attr(un(vide, "w:tc/w:tcPr/w:gridSpan"), "w:val"), "2");
    EXPECT_FALSE(vide.child("w:trPr"));
    EXPECT_EQ(xmlDe(tous(tbl, "w:tr")[3].child("w:trPr")), "<w:trPr><w:gridAfter w:val=\"1\"/></w:trPr>");
    EXPECT_FALSE(p.texte(QStringLiteral("word/document.xml")).contains(QStringLiteral("doublon")));
}

// As soon as the borders differ between cells, the table's own are written as nil and each cell
// states its four sides. Here the colours differ, and the second cell also lacks its right side.
TEST(EcrivainTableaux, BorduresParCelluleEtFond)
{
    const auto t = tableau(2);
    auto a = celluleBordee(t, 0, 0, 100, 5, 1, QColor(Qt::red));
    auto b = celluleBordee(t, 0, 1, 100, 5, 1, QColor(Qt::blue));
    // Takes away the right border only, after the helper has set all four. The side must come out
    // as an explicit nil.
    b->setWidth(0, TextBlock::Absolute, TextBlock::Border, TextBlock::MaxX);
    b->setBackgroundColor(QColor(0xEE, 0xDD, 0xCC));
    b->setVerticalAlignment(TextBlock::Middle);
    a->setVerticalAlignment(TextBlock::Bottom);
    a->setBackgroundColor(QColor(0, 0, 0, 0)); // transparent: no shading
    MutableAttributedString s;
    ajouterDansCellules(s, {a}, QStringLiteral("rouge"));
    ajouterDansCellules(s, {b}, QStringLiteral("bleu"));
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    EXPECT_FALSE(tbl.child("w:tblPr").child("w:tblStyle"));
    for (const char *n : {"top", "left", "bottom", "right", "insideH", "insideV"})
        EXPECT_EQ(attr(tbl.child("w:tblPr").child("w:tblBorders").child((std::string("w:") + n).c_str()), "w:val"), "nil");
    const auto cases = tous(tbl, "w:tr/w:tc");
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(xmlDe(cases[0].child("w:tcPr").child("w:tcBorders")),
              "<w:tcBorders><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"FF0000\"/>"
              "<w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"FF0000\"/>"
              "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"FF0000\"/>"
              "<w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"FF0000\"/></w:tcBorders>");
    EXPECT_EQ(attr(cases[1].child("w:tcPr").child("w:tcBorders").child("w:right"), "w:val"), "nil");
    EXPECT_FALSE(cases[0].child("w:tcPr").child("w:shd"));
    EXPECT_EQ(xmlDe(cases[1].child("w:tcPr").child("w:shd")), "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEDDCC\"/>");
    EXPECT_EQ(attr(cases[0].child("w:tcPr").child("w:vAlign"), "w:val"), "bottom");
    EXPECT_EQ(attr(cases[1].child("w:tcPr").child("w:vAlign"), "w:val"), "center");
    // Order of the cell properties.
    std::string ordre;
    // The file format fixes the order of these elements, and a strict reader may refuse a cell
    // that has them in another one. A property added to the writer has to go in its proper place,
    // not at the end.
    for (const auto &e : cases[1].child("w:tcPr").children())
        ordre += std::string(e.name()) + " ";
    EXPECT_EQ(ordre, "w:tcW w:tcBorders w:shd w:tcMar w:vAlign ");
}

// Tells a place without a cell from a cell without a border. The first table has two columns but
// one cell, and the empty column does not stop the borders from counting as uniform; in the
// second, a cell whose border is 0 does.
TEST(EcrivainTableaux, CelluleSansBordDansUnTableauBorde)
{
    const auto t = tableau(2);
    MutableAttributedString s;
    ajouterDansCellules(s, {celluleBordee(t, 0, 0, 100, 5, 0.5)}, QStringLiteral("bord"));
    Paquet p(documentAvec(s));
    EXPECT_TRUE(premierTableau(p).child("w:tblPr").child("w:tblStyle"));

    // First cell without border, second bordered: uniform fails (widths differ),
    // per cell: nil on the first.
    const auto u = tableau(2);
    MutableAttributedString s2;
    ajouterDansCellules(s2, {celluleBordee(u, 0, 0, 100, 5, 0)}, QStringLiteral("sans"));
    ajouterDansCellules(s2, {celluleBordee(u, 0, 1, 100, 5, 0.5)}, QStringLiteral("avec"));
    Paquet p2(documentAvec(s2));
    const auto c = tous(premierTableau(p2), "w:tr/w:tc");
    EXPECT_EQ(xmlDe(c[0].child("w:tcPr").child("w:tcBorders")),
              "<w:tcBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/>"
              "<w:right w:val=\"nil\"/></w:tcBorders>");
    // A very thin border is written with the smallest size.
    const auto v = tableau(1);
    MutableAttributedString s3;
    ajouterDansCellules(s3, {celluleBordee(v, 0, 0, 100, 5, 0.1)}, QStringLiteral("fin"));
    Paquet p3(documentAvec(s3));
    // 0.1 pt is 0.8 eighths of a point. The size is raised to 2, a quarter of a point, so that the
    // line does not vanish or fall below the smallest width.
    EXPECT_EQ(attr(premierTableau(p3).child("w:tblPr").child("w:tblBorders").child("w:top"), "w:sz"), "2");
}

// Cell widths are added up from the rounded columns, so that a row's cells and the grid agree
// exactly.
TEST(EcrivainTableaux, LargeurDUneCaseSelonSesColonnesEcrites)
{
    // Three columns of 150.4333 pt (3008.67 twips, written 3009): a cell over two of
    // them is as wide as those two as written, 6018 twips, not 300.8667 pt rounded.
    const auto t = tableau(3);
    MutableAttributedString s;
    ajouterDansCellules(s, {cellule(t, 0, 0)}, QStringLiteral("a"));
    ajouterDansCellules(s, {cellule(t, 0, 1, 1, 2)}, QStringLiteral("b"));
    for (int k = 0; k < 3; ++k) {
        auto c = cellule(t, 1, k);
        // Only row 1 gives widths. The cells of row 0, including the one over two columns, take
        // theirs from the columns settled here.
        c->setContentWidth(451.3 / 3);
        ajouterDansCellules(s, {c}, QStringLiteral("x"));
    }
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    EXPECT_EQ(largeursGrille(tbl), (std::vector<std::string>{"3009", "3009", "3009"}));
    // Rounding the sum instead would give 300.8667 x 20 = 6017.33, so 6017, one twip short of the
    // 3009 + 3009 in the grid.
    EXPECT_EQ(attr(un(tbl, "w:tr[1]/w:tc[2]/w:tcPr/w:tcW"), "w:w"), "6018");
    EXPECT_EQ(attr(un(tbl, "w:tr[2]/w:tc[3]/w:tcPr/w:tcW"), "w:w"), "3009");
}

// A table has no centring of its own in the text: it is recognised by a left margin close to half
// the free width, and is then written as centred, without indent. Other margins become an indent.
TEST(EcrivainTableaux, CentreOuDecale)
{
    struct Cas {
        double marge;
        bool centre;
        const char *indent;
    };
    // Two columns of 100 + 5 + 5 pt: W = 220, free width 451.3 - 220 = 231.3, half 115.65.
    for (const Cas c : {Cas{115.65, true, ""}, Cas{114.5, true, ""}, Cas{113, false, "2360"}, Cas{0, false, "100"},
                        Cas{0.4, false, "108"}}) {
        const auto t = tableau(2);
        t->setWidth(c.marge, TextBlock::Absolute, TextBlock::Margin, TextBlock::MinX);
        MutableAttributedString s;
        // The border is 0 here so that each column is exactly 110 pt wide; a border would widen
        // the table and move the half that the margins are compared with.
        ajouterDansCellules(s, {celluleBordee(t, 0, 0, 100, 5, 0)}, QStringLiteral("a"));
        ajouterDansCellules(s, {celluleBordee(t, 0, 1, 100, 5, 0)}, QStringLiteral("b"));
        Paquet p(documentAvec(s));
        const auto tblPr = premierTableau(p).child("w:tblPr");
        if (c.centre) {
            EXPECT_EQ(attr(tblPr.child("w:jc"), "w:val"), "center") << c.marge;
            EXPECT_FALSE(tblPr.child("w:tblInd")) << c.marge;
        } else {
            EXPECT_FALSE(tblPr.child("w:jc")) << c.marge;
            EXPECT_EQ(attr(tblPr.child("w:tblInd"), "w:w"), c.indent) << c.marge;
        }
    }
}

// The left and right padding of the first cell serve as the table's default, and a cell writes its
// own only where it departs from them. Top padding has no such default and is left out when it is
// as small as 1 pt.
TEST(EcrivainTableaux, MargesDesCellules)
{
    const auto t = tableau(4);
    auto c0 = cellule(t, 0, 0);
    c0->setWidth(5, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
    c0->setWidth(5, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
    c0->setWidth(1, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY); // 1 pt at the top: not written
    auto c1 = cellule(t, 0, 1);
    c1->setWidth(5, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
    c1->setWidth(5, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
    c1->setWidth(2, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY); // 2 pt: written
    auto c2 = cellule(t, 0, 2);
    c2->setWidth(8, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX); // differs from the first cell
    MutableAttributedString s;
    ajouterDansCellules(s, {c0}, QStringLiteral("a"));
    ajouterDansCellules(s, {c1}, QStringLiteral("b"));
    ajouterDansCellules(s, {c2}, QStringLiteral("c"));
    Paquet p(documentAvec(s));
    const auto cases = tous(premierTableau(p), "w:tr/w:tc");
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_FALSE(cases[0].child("w:tcPr").child("w:tcMar"));
    EXPECT_EQ(xmlDe(cases[1].child("w:tcPr").child("w:tcMar")), "<w:tcMar><w:top w:w=\"40\" w:type=\"dxa\"/></w:tcMar>");
    // The right padding was never set on this cell, so it is 0 and differs from the default of 5
    // pt. It has to be written as an explicit 0, or the cell would inherit the 100 twips of the
    // table.
    EXPECT_EQ(xmlDe(cases[2].child("w:tcPr").child("w:tcMar")),
              "<w:tcMar><w:left w:w=\"160\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tcMar>");
    // Column 3 has no cell: the row ends one grid column short.
    EXPECT_EQ(attr(un(premierTableau(p), "w:tr/w:trPr/w:gridAfter"), "w:val"), "1");
}

// A paragraph's list of cells runs from the outermost to the innermost, and consecutive paragraphs
// with the same outer cell stay together in it. The nested table is thus built from paragraphs
// whose list has two entries.
TEST(EcrivainTableaux, TableauImbrique)
{
    const auto exterieur = tableau(2);
    const auto interieur = tableau(2);
    auto e0 = cellule(exterieur, 0, 0);
    auto e1 = cellule(exterieur, 0, 1);
    MutableAttributedString s;
    ajouterDansCellules(s, {e0}, QStringLiteral("avant"));
    ajouterDansCellules(s, {e0, cellule(interieur, 0, 0)}, QStringLiteral("i1"));
    // Kept in a variable because two paragraphs go into it. Calling the helper twice would make
    // two cells at one place, and the second would be dropped.
    const auto i2 = cellule(interieur, 0, 1);
    ajouterDansCellules(s, {e0, i2}, QStringLiteral("i2"));
    ajouterDansCellules(s, {e0, i2}, QStringLiteral("i2 bis"));
    ajouterDansCellules(s, {e1}, QStringLiteral("droite"));
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    const auto cases = tous(tbl, "w:tr/w:tc");
    ASSERT_EQ(cases.size(), 2u);
    // First cell: a paragraph, the nested table, then an empty paragraph.
    std::string ordre;
    for (const auto &e : cases[0].children())
        ordre += std::string(e.name()) + " ";
    // The closing paragraph is not in the text: the format wants a cell to end with a paragraph,
    // so one is added after a nested table that comes last.
    EXPECT_EQ(ordre, "w:tcPr w:p w:tbl w:p ");
    EXPECT_EQ(xmlDe(cases[0].last_child()), "<w:p/>");
    const auto imbrique = cases[0].child("w:tbl");
    EXPECT_EQ(grille(imbrique), (std::vector<std::vector<std::string>>{{"i1", "i2i2 bis"}}));
    EXPECT_EQ(tous(imbrique, "w:tr/w:tc[2]/w:p").size(), 2u);
    // The nested table shares the outer cell's width.
    const auto lo = largeursGrille(tbl);
    const auto li = largeursGrille(imbrique);
    ASSERT_EQ(li.size(), 2u);
    // The outer column is 225.65 pt, 4513 twips, and half of it is 2256.5, which has to be
    // rounded. Twice the inner column can therefore miss the outer one by a twip or so, hence the
    // tolerance of 2.
    EXPECT_LE(std::abs(2 * std::stoi(li[0]) - std::stoi(lo[0])), 2);
}

// Section properties are carried by the last paragraph of the section, and a table cannot carry
// them. When the section ends with a table, a paragraph without text is written right after it for
// that purpose.
TEST(EcrivainTableaux, SautDeSectionApresUnTableau)
{
    const auto t = tableau(1);
    MutableAttributedString s;
    ajouterParagraphe(s, QStringLiteral("début"));
    ajouterDansCellules(s, {cellule(t, 0, 0)}, QStringLiteral("cellule"));
    Attributes saut = police();
    // The attribute has to lie on the separator character itself. The first argument, 2, is the
    // number of columns and comes back below as w:num.
    saut.insert(AttributsVL::finSection(), std::make_shared<FinSection>(2, 18, false, true));
    s.append(QString(QChar(0x1D)) + QStringLiteral("\n"), saut);
    ajouterParagraphe(s, QStringLiteral("suite"));
    Paquet p(documentAvec(s));
    const auto corps = un(p.xml(QStringLiteral("word/document.xml")), "//w:body");
    std::string ordre;
    for (const auto &e : corps.children())
        ordre += std::string(e.name()) + " ";
    // The sectPr at the end belongs to the body and describes the last section; the one for the
    // section ended by the break is inside the first paragraph after the table.
    EXPECT_EQ(ordre, "w:p w:tbl w:p w:p w:p w:sectPr ");
    const auto porteur = corps.child("w:tbl").next_sibling();
    ASSERT_TRUE(porteur.child("w:pPr").child("w:sectPr"));
    EXPECT_EQ(attr(porteur.child("w:pPr").child("w:sectPr").child("w:cols"), "w:num"), "2");
    EXPECT_FALSE(porteur.child("w:r"));
}

TEST(EcrivainTableaux, CelluleAvecListeEtImage)
{
    // A cell's paragraphs go through the paragraph writer: lists and pictures work there too.
    const auto t = tableau(1);
    auto c = cellule(t, 0, 0);
    ParagraphStyle ps = styleListe({std::make_shared<TextList>(TextList::MarkerDecimal)});
    // Both paragraph styles name the same cell object, which puts the list item and the picture in
    // one cell. The cell is set after the list style is made, so the paragraph has both.
    ps.textBlocks = {c};
    MutableAttributedString s;
    ajouterListe(s, ps, QStringLiteral("1."), QStringLiteral("élément"));
    Attributes a = police();
    ParagraphStyle ps2;
    ps2.textBlocks = {c};
    a.insert(Attr::ParagraphStyle, ps2);
    a.insert(Attr::Attachment, TextAttachment::create(image(4, 4), QString(), QSizeF(20, 20)));
    // The picture is attached to the object replacement character, which stands for it in the
    // text; the attachment attribute needs a character to lie on.
    s.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), a);
    Paquet p(documentAvec(s));
    const auto tc = un(premierTableau(p), "w:tr/w:tc");
    EXPECT_TRUE(un(tc, "w:p/w:pPr/w:numPr"));
    EXPECT_TRUE(un(tc, "w:p/w:r/w:drawing/wp:inline"));
    EXPECT_TRUE(p.contient(QStringLiteral("word/media/image1.png")));
}

// Places and spans come from the text and may be any integer. Adding 2000000000 to itself already
// exceeds a 32-bit int, so the bounds must be checked without first computing the end of the cell
// in that type.
TEST(EcrivainTableaux, GrilleDeraisonnableBornee)
{
    // A cell asking for an absurd place is outside the grid; the rest is written.
    const auto t = tableau(1);
    MutableAttributedString s;
    ajouterDansCellules(s, {cellule(t, 0, 0)}, QStringLiteral("normale"));
    ajouterDansCellules(s, {cellule(t, 2000000000, 2000000000, 2000000000, 2000000000)}, QStringLiteral("loin"));
    // A span of 0 is treated as 1, so the cell is kept. It also lies in column 1 of a table
    // declared with a single column: the grid grows to hold a cell at a reasonable place.
    ajouterDansCellules(s, {cellule(t, 0, 1, 0, 0)}, QStringLiteral("portée nulle"));
    Paquet p(documentAvec(s));
    const auto tbl = premierTableau(p);
    EXPECT_EQ(grille(tbl), (std::vector<std::vector<std::string>>{{"normale", "portée nulle"}}));
}

TEST(EcrivainTableaux, ImbricationTresProfondeBornee)
{
    // Twenty thousand nested tables (a hostile text): written down to 64 levels,
    // the text kept in the deepest cell, without exhausting the stack.
    QList<TextBlockPtr> blocs;
    // Each level has a table of its own. With one shared table, the 20000 cells would all claim
    // its first place instead of nesting.
    for (int i = 0; i < 20000; ++i)
        blocs << cellule(tableau(1), 0, 0);
    MutableAttributedString s;
    ajouterDansCellules(s, blocs, QStringLiteral("tout au fond"));
    ajouterParagraphe(s, QStringLiteral("après"));
    Paquet p(documentAvec(s));
    const std::string doc = p.texte(QStringLiteral("word/document.xml")).toStdString();
    size_t tableaux = 0;
    // The closing bracket is part of the search, so that w:tblPr, w:tblGrid and the like are not
    // counted. Searching the raw text avoids walking the nested nodes.
    for (size_t i = doc.find("<w:tbl>"); i != std::string::npos; i = doc.find("<w:tbl>", i + 1))
        ++tableaux;
    EXPECT_EQ(tableaux, 64u);
    EXPECT_NE(doc.find("tout au fond"), std::string::npos);
    EXPECT_NE(doc.find("après"), std::string::npos);
    EXPECT_TRUE(p.xml(QStringLiteral("word/document.xml")).child("w:document"));
}

// Unlike the tables built above, this one comes from the reader, and what the file said about it
// must win over what the writer would choose: its style instead of TableGrid, its look, and no
// fixed layout.
TEST(EcrivainTableaux, UnTableauLuGardeSaPlaceSesLargeursSonStyleEtSaLigneDEnTete)
{
    // A table as a generator without indent writes it: grid of 2 × 3 in, its style and look,
    // a header row; the style defined in the document.
    const QByteArray styles = fixtures::partie("styles", QStringLiteral(
        R"(<w:style w:type="table" w:styleId="Quadrille"><w:name w:val="Quadrille"/>)"
        R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val="clear" w:fill="4472C4"/></w:tcPr></w:tblStylePr></w:style>)"));
    QString rangees;
    // The first arg fills %1 with the header mark, for row 0 only; the second replaces both
    // occurrences of %2 with the row number. The order matters, as arg always fills the lowest
    // marker left.
    for (int l = 0; l < 3; ++l)
        rangees += QStringLiteral("<w:tr>%1<w:tc><w:tcPr><w:tcW w:w=\"4320\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>a%2</w:t></w:r></w:p></w:tc>"
                                  "<w:tc><w:tcPr><w:tcW w:w=\"4320\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>b%2</w:t></w:r></w:p></w:tc></w:tr>")
                       .arg(l == 0 ? QStringLiteral("<w:trPr><w:tblHeader/></w:trPr>") : QString())
                       .arg(l);
    const QString look = QStringLiteral(R"(<w:tblLook w:val="0420" w:firstRow="1" w:lastRow="0" w:firstColumn="0" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)");
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral(R"(<w:tbl><w:tblPr><w:tblStyle w:val="Quadrille"/><w:tblW w:w="0" w:type="auto"/>)") + look
            + QStringLiteral(R"(</w:tblPr><w:tblGrid><w:gridCol w:w="4320"/><w:gridCol w:w="4320"/></w:tblGrid>)") + rangees
            + QStringLiteral("</w:tbl><w:p/>"),
        {{QStringLiteral("word/styles.xml"), styles}});

    Paquet p(lu);
    const auto tbl = premierTableau(p);
    ASSERT_TRUE(tbl);
    EXPECT_EQ(largeursGrille(tbl), (std::vector<std::string>{"4320", "4320"}));
    for (const auto &tc : tous(tbl, "w:tr/w:tc"))
        EXPECT_EQ(attr(tc.child("w:tcPr").child("w:tcW"), "w:w"), "4320");
    // Not moved: its first cell's text stays at the margin.
    const auto ind = tbl.child("w:tblPr").child("w:tblInd");
    // Either form leaves the table in place, so both are accepted: no indent at all, or one of 0.
    EXPECT_TRUE(!ind || attr(ind, "w:w") == "0") << xmlDe(ind);
    EXPECT_EQ(attr(tbl.child("w:tblPr").child("w:tblStyle"), "w:val"), "Quadrille");
    EXPECT_EQ(xmlDe(tbl.child("w:tblPr").child("w:tblLook")), look.toStdString());
    // Its columns still fit their content, as the file named no fixed layout.
    EXPECT_FALSE(tbl.child("w:tblPr").child("w:tblLayout"));
    const auto lignes = tous(tbl, "w:tr");
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_TRUE(lignes[0].child("w:trPr").child("w:tblHeader"));
    EXPECT_FALSE(lignes[1].child("w:trPr").child("w:tblHeader"));
    // The style's definition in the saved styles, written as it was.
    const auto style = un(p.xml(QStringLiteral("word/styles.xml")), "//w:style[@w:styleId='Quadrille']");
    ASSERT_TRUE(style);
    EXPECT_EQ(attr(un(style, "w:tblStylePr[@w:type='firstRow']/w:tcPr/w:shd"), "w:fill"), "4472C4");

    // Read again and written again: the same package (apart from its dates).
    const DocumentTexte relu = LecteurDocx::lireOctets(p.octets);
    // The comparison is on the text of the parts, so it also catches a change in the order of
    // elements or a value that drifts a little with each save, such as a width rounded again.
    Paquet q(relu);
    EXPECT_EQ(q.texte(QStringLiteral("word/document.xml")), p.texte(QStringLiteral("word/document.xml")));
    EXPECT_EQ(q.texte(QStringLiteral("word/styles.xml")), p.texte(QStringLiteral("word/styles.xml")));
}
