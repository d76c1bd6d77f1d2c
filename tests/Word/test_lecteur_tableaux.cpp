// The .docx reader's tables: grid and cell widths, margins from the style chain and the
// table, borders, shading, vertical alignment, horizontal spans, vertical merges,
// centring, nested tables and empty cells, and bounded grids from hostile files.
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/LecteurDocxXml.h"

#include <gtest/gtest.h>


#include <cmath>

using fixtures::document;
using fixtures::lire;
using fixtures::paquet;
using fixtures::Parties;
using fixtures::partie;

namespace {

QString grille(std::initializer_list<int> largeurs)
{
    QString g = QStringLiteral("<w:tblGrid>");
    for (int w : largeurs)
        g += QStringLiteral(R"(<w:gridCol w:w="%1"/>)").arg(w);
    return g + QStringLiteral("</w:tblGrid>");
}

QString cellule(const QString &texte, const QString &tcPr = {})
{
    return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr><w:p><w:r><w:t>%2</w:t></w:r></w:p></w:tc>").arg(tcPr, texte);
}

QString rangee(const QString &cellules)
{
    return QStringLiteral("<w:tr>") + cellules + QStringLiteral("</w:tr>");
}

QString tableau(const QString &tblPr, const QString &grille_, const QString &rangees)
{
    return QStringLiteral("<w:tbl><w:tblPr>") + tblPr + QStringLiteral("</w:tblPr>") + grille_ + rangees + QStringLiteral("</w:tbl>");
}

// The cell block of the paragraph holding character i (the innermost block).
std::shared_ptr<TextTableBlock> bloc(const AttributedString &t, int i)
{
    const ParagraphStyle s = t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
    if (s.textBlocks.isEmpty())
        return nullptr;
    return std::dynamic_pointer_cast<TextTableBlock>(s.textBlocks.last());
}

std::shared_ptr<TextTableBlock> blocDe(const AttributedString &t, const QString &texte)
{
    const int i = int(t.string().indexOf(texte));
    EXPECT_GE(i, 0) << texte.toStdString();
    return i < 0 ? nullptr : bloc(t, i);
}

bool proche(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

TEST(LecteurTableaux, PlainTwoByTwo)
{
    const DocumentTexte d = lire(tableau({}, grille({2880, 2880}),
                                         rangee(cellule("a") + cellule("b")) + rangee(cellule("c") + cellule("d")))
                                 + QStringLiteral("<w:p><w:r><w:t>après</w:t></w:r></w:p>"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("a\nb\nc\nd\naprès\n"));
    const auto a = blocDe(d.corps, "a"), b = blocDe(d.corps, "b"), c = blocDe(d.corps, "c"), dd = blocDe(d.corps, "d");
    ASSERT_TRUE(a && b && c && dd);
    EXPECT_EQ(a->table(), dd->table());
    EXPECT_NE(a, b);
    const TextTable &t = *a->table();
    EXPECT_EQ(t.numberOfColumns(), 2);
    EXPECT_EQ(t.layoutAlgorithm(), TextTable::FixedLayout);
    EXPECT_TRUE(t.collapsesBorders());
    EXPECT_FALSE(t.hidesEmptyCells());
    // Without an indent the first cell's text is at the margin: its left margin hangs before it.
    EXPECT_EQ(t.width(TextBlock::Margin, TextBlock::MinX), -5.4);
    EXPECT_EQ((std::vector<int>{a->startingRow(), a->startingColumn(), b->startingRow(), b->startingColumn(), c->startingRow(),
                                dd->startingColumn(), dd->rowSpan(), dd->columnSpan()}),
              (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(proche(a->contentWidth(), 133.2)); // the cell's width less its margins
    EXPECT_EQ(a->contentWidthValueType(), TextBlock::Absolute);
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MinX), 5.4);
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MaxX), 5.4);
    // No margin above or below the text when the file gives none.
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MinY), 0.0);
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MaxY), 0.0);
    for (TextBlock::Edge e : {TextBlock::MinX, TextBlock::MinY, TextBlock::MaxX, TextBlock::MaxY})
        EXPECT_EQ(a->width(TextBlock::Border, e), 0.0);
    EXPECT_EQ(a->verticalAlignment(), TextBlock::Top);
    EXPECT_FALSE(a->backgroundColor().isValid());
    // The paragraph after the table is outside it.
    EXPECT_FALSE(blocDe(d.corps, "après"));
}

TEST(LecteurTableaux, TableBordersAndCellBorders)
{
    const QString bordures = QStringLiteral(R"(<w:tblBorders><w:top w:val="single" w:sz="4" w:color="FF0000"/><w:left w:val="single" w:color="00FF00"/></w:tblBorders>)");
    const QString tcBorders = QStringLiteral(
        R"(<w:tcBorders><w:top w:val="nil"/><w:left w:val="single" w:sz="16" w:color="0000FF"/><w:bottom w:val="double" w:sz="x"/>)"
        R"(<w:right w:val="single" w:sz="0"/><w:end w:val="single" w:sz="1e9"/></w:tcBorders>)");
    const DocumentTexte d = lire(tableau(bordures, grille({2880, 2880}), rangee(cellule("a") + cellule("b", tcBorders))));
    const auto a = blocDe(d.corps, "a"), b = blocDe(d.corps, "b");
    ASSERT_TRUE(a && b);
    // Borders take no room from the text.
    EXPECT_TRUE(proche(a->contentWidth(), 133.2));
    // Each side of the table its own border: the top and left ones only are given.
    EXPECT_EQ(a->width(TextBlock::Border, TextBlock::MinY), 0.5);
    EXPECT_EQ(a->borderColor(TextBlock::MinY), QColor(255, 0, 0));
    EXPECT_EQ(a->width(TextBlock::Border, TextBlock::MinX), 0.5); // no size: 4 eighths
    EXPECT_EQ(a->borderColor(TextBlock::MinX), QColor(0, 255, 0));
    EXPECT_EQ(a->width(TextBlock::Border, TextBlock::MaxY), 0.0);
    EXPECT_EQ(a->width(TextBlock::Border, TextBlock::MaxX), 0.0); // no line inside the table
    EXPECT_EQ(b->width(TextBlock::Border, TextBlock::MinY), 0.0);   // nil
    EXPECT_EQ(b->width(TextBlock::Border, TextBlock::MinX), 2.0);   // 16 eighths
    EXPECT_EQ(b->borderColor(TextBlock::MinX), QColor(0, 0, 255));
    EXPECT_EQ(b->width(TextBlock::Border, TextBlock::MaxY), 0.5);   // size not a number
    EXPECT_EQ(b->borderColor(TextBlock::MaxY), QColor(Qt::black)); // no colour given
    EXPECT_EQ(b->width(TextBlock::Border, TextBlock::MaxX), 12.0);  // "end" last, bounded

    // No table borders, one visible border on the cell: the text keeps its width.
    const DocumentTexte e = lire(tableau({}, grille({2880}),
                                         rangee(cellule("x", QStringLiteral(R"(<w:tcBorders><w:start w:val="single"/></w:tcBorders>)")))
                                             + rangee(cellule("y", QStringLiteral(R"(<w:tcBorders><w:top w:val="single"/></w:tcBorders>)")))));
    EXPECT_TRUE(proche(blocDe(e.corps, "x")->contentWidth(), 144 - 10.8));
    EXPECT_EQ(blocDe(e.corps, "x")->width(TextBlock::Border, TextBlock::MinX), 0.5);
    EXPECT_TRUE(proche(blocDe(e.corps, "y")->contentWidth(), 144 - 10.8));
    EXPECT_EQ(blocDe(e.corps, "y")->width(TextBlock::Border, TextBlock::MinY), 0.5);
    EXPECT_EQ(blocDe(e.corps, "y")->width(TextBlock::Border, TextBlock::MinX), 0.0);

    // Borders all "none": not visible.
    const DocumentTexte n = lire(tableau(QStringLiteral(R"(<w:tblBorders><w:top w:val="none"/><w:left/></w:tblBorders>)"),
                                         grille({2880}), rangee(cellule("z"))));
    EXPECT_EQ(blocDe(n.corps, "z")->width(TextBlock::Border, TextBlock::MinY), 0.0);

    // A side, a shading or an alignment written twice in a cell: the first one counts, as
    // everywhere else in a part; a side without a size is 4 eighths wide.
    const DocumentTexte deux = lire(tableau(
        {}, grille({2880}),
        rangee(cellule("w", QStringLiteral(R"(<w:tcBorders><w:left w:val="single" w:sz="8" w:color="00FF00"/><w:left w:val="nil"/>)"
                                           R"(<w:top w:val="single"/><w:top w:val="single" w:sz="24"/></w:tcBorders>)"
                                           R"(<w:shd w:fill="FFFF00"/><w:shd w:fill="0000FF"/>)"
                                           R"(<w:vAlign w:val="center"/><w:vAlign w:val="bottom"/>)")))));
    const auto w = blocDe(deux.corps, "w");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->width(TextBlock::Border, TextBlock::MinX), 1.0);
    EXPECT_EQ(w->borderColor(TextBlock::MinX), QColor(0, 255, 0));
    EXPECT_EQ(w->width(TextBlock::Border, TextBlock::MinY), 0.5);
    EXPECT_EQ(w->backgroundColor(), QColor(255, 255, 0));
    EXPECT_EQ(w->verticalAlignment(), TextBlock::Middle);
    EXPECT_TRUE(proche(w->contentWidth(), 144 - 10.8)); // a visible side takes no room
}

TEST(LecteurTableaux, MarginsFromStyleChainTableAndCell)
{
    const QByteArray styles = partie("styles", QStringLiteral(
        R"(<w:style w:type="table" w:styleId="Base"><w:tblPr><w:tblCellMar><w:top w:w="40"/><w:left w:w="0"/><w:right w:w="200"/></w:tblCellMar>)"
        R"(<w:tblBorders><w:top w:val="single"/></w:tblBorders></w:tblPr></w:style>)"
        R"(<w:style w:type="table" w:styleId="Grille"><w:basedOn w:val="Base"/><w:tblPr><w:tblCellMar><w:bottom w:w="60"/></w:tblCellMar></w:tblPr></w:style>)"));
    const QString tblPr = QStringLiteral(R"(<w:tblStyle w:val="Grille"/><w:tblCellMar><w:start w:w="108"/><w:end w:w="x"/></w:tblCellMar>)");
    const QString tcMar = QStringLiteral(R"(<w:tcMar><w:right w:w="400"/><w:top w:w="bad"/></w:tcMar>)");
    const DocumentTexte d = lire(tableau(tblPr, grille({4000}), rangee(cellule("a")) + rangee(cellule("b", tcMar))),
                                 {{QStringLiteral("word/styles.xml"), styles}});
    const auto a = blocDe(d.corps, "a"), b = blocDe(d.corps, "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MinX), 5.4);  // the table's own value last
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MaxX), 10.0); // from the style
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MinY), 2.0);
    EXPECT_EQ(a->width(TextBlock::Padding, TextBlock::MaxY), 3.0);
    EXPECT_TRUE(proche(a->contentWidth(), 200 - 5.4 - 10));
    EXPECT_EQ(b->width(TextBlock::Padding, TextBlock::MaxX), 20.0);
    EXPECT_EQ(b->width(TextBlock::Padding, TextBlock::MinY), 2.0);
    // An undefined table style: the table's own properties only.
    const DocumentTexte e = lire(tableau(QStringLiteral(R"(<w:tblStyle w:val="Absent"/>)"), grille({2880}), rangee(cellule("x"))));
    EXPECT_TRUE(proche(blocDe(e.corps, "x")->contentWidth(), 133.2));
}

TEST(LecteurTableaux, ShadingAndVerticalAlignment)
{
    const DocumentTexte d = lire(tableau({}, grille({1000, 1000, 1000, 1000}),
                                         rangee(cellule("a", QStringLiteral(R"(<w:shd w:val="clear" w:fill="FFFF00"/><w:vAlign w:val="center"/>)"))
                                                + cellule("b", QStringLiteral(R"(<w:shd w:fill="auto"/><w:vAlign w:val="bottom"/>)"))
                                                + cellule("c", QStringLiteral(R"(<w:vAlign w:val="both"/>)")) + cellule("d"))));
    EXPECT_EQ(blocDe(d.corps, "a")->backgroundColor(), QColor(255, 255, 0));
    EXPECT_EQ(blocDe(d.corps, "a")->verticalAlignment(), TextBlock::Middle);
    EXPECT_FALSE(blocDe(d.corps, "b")->backgroundColor().isValid());
    EXPECT_EQ(blocDe(d.corps, "b")->verticalAlignment(), TextBlock::Bottom);
    EXPECT_EQ(blocDe(d.corps, "c")->verticalAlignment(), TextBlock::Top);
}

TEST(LecteurTableaux, SpansAndVerticalMerges)
{
    const QString span2 = QStringLiteral(R"(<w:gridSpan w:val="2"/>)");
    const QString restart = QStringLiteral(R"(<w:vMerge w:val="restart"/>)");
    const QString suite = QStringLiteral("<w:vMerge/>");
    const DocumentTexte d = lire(tableau({}, grille({1000, 2000, 3000}),
                                         rangee(cellule("r0", restart) + cellule("s0", span2))
                                             + rangee(cellule("r1", suite) + cellule("a1") + cellule("b1", span2))
                                             + rangee(cellule("r2", QStringLiteral(R"(<w:vMerge w:val="continue"/>)")) + cellule("s2", span2))
                                             + rangee(cellule("r3", suite) + cellule("x3", restart) + cellule("y3"))));
    // Continuation cells write nothing.
    EXPECT_EQ(d.corps.string(), QStringLiteral("r0\ns0\na1\nb1\ns2\nx3\ny3\n"));
    const auto r0 = blocDe(d.corps, "r0");
    EXPECT_EQ(r0->rowSpan(), 4);
    EXPECT_EQ(r0->columnSpan(), 1);
    const auto s0 = blocDe(d.corps, "s0");
    EXPECT_EQ(s0->startingColumn(), 1);
    EXPECT_EQ(s0->columnSpan(), 2);
    EXPECT_TRUE(proche(s0->contentWidth(), 250 - 10.8));
    // A span of 2 starting at the last column is cut to 1.
    const auto b1 = blocDe(d.corps, "b1");
    EXPECT_EQ(b1->startingColumn(), 2);
    EXPECT_EQ(b1->columnSpan(), 1);
    EXPECT_TRUE(proche(b1->contentWidth(), 150 - 10.8));
    // A restart with no continuation below spans one row.
    EXPECT_EQ(blocDe(d.corps, "x3")->rowSpan(), 1);
    EXPECT_EQ(blocDe(d.corps, "y3")->startingColumn(), 2);
}

TEST(LecteurTableaux, CentredTable)
{
    // Body width 600 - 75 - 75 = 450.
    const QString sect = QStringLiteral(R"(<w:sectPr><w:pgSz w:w="12000" w:h="16000"/><w:pgMar w:left="1500" w:right="1500"/></w:sectPr>)");
    const QString centre = QStringLiteral(R"(<w:jc w:val="center"/>)");
    const DocumentTexte d = lire(tableau(centre, grille({3000, 3000}), rangee(cellule("a") + cellule("b"))) + sect);
    EXPECT_EQ(blocDe(d.corps, "a")->table()->width(TextBlock::Margin, TextBlock::MinX), 75.0);
    const DocumentTexte large = lire(tableau(centre, grille({9000, 9000}), rangee(cellule("a"))) + sect);
    EXPECT_EQ(blocDe(large.corps, "a")->table()->width(TextBlock::Margin, TextBlock::MinX), 0.0);
    // Without a section the body width is 450 as well.
    const DocumentTexte sans = lire(tableau(centre, grille({3000, 3000}), rangee(cellule("a"))));
    EXPECT_EQ(blocDe(sans.corps, "a")->table()->width(TextBlock::Margin, TextBlock::MinX), 75.0);
}

TEST(LecteurTableaux, NestedTablesEmptyCellsAndCellContent)
{
    const QString interieure = tableau({}, grille({1000, 1000}), rangee(cellule("n1") + cellule("n2")) + rangee(cellule("n3") + cellule("n4")));
    const QString externe = QStringLiteral("<w:tc><w:p><w:r><w:t>avant</w:t></w:r></w:p>") + interieure
                            + QStringLiteral(R"(<w:bookmarkStart w:id="0"/><w:sdt><w:sdtContent><w:p><w:r><w:t>sdt</w:t></w:r></w:p></w:sdtContent></w:sdt></w:tc>)");
    const DocumentTexte d = lire(tableau({}, grille({3000, 3000}),
                                         rangee(externe + QStringLiteral("<w:tc><w:tcPr/></w:tc>"))));
    EXPECT_EQ(d.corps.string(), QStringLiteral("avant\nn1\nn2\nn3\nn4\nsdt\n\n"));
    const auto avant = blocDe(d.corps, "avant");
    EXPECT_EQ(blocDe(d.corps, "sdt"), avant);
    // The nested table is a table inside the outer cell: its cells' blocks follow the
    // outer cell's.
    const int n3 = int(d.corps.string().indexOf(QStringLiteral("n3")));
    const auto blocsN3 = d.corps.attribute(Attr::ParagraphStyle, n3).paragraphStyle().textBlocks;
    ASSERT_EQ(blocsN3.size(), 2);
    EXPECT_EQ(blocsN3.first(), avant);
    const auto caseN3 = blocDe(d.corps, "n3");
    EXPECT_NE(caseN3->table(), avant->table());
    EXPECT_EQ(caseN3->table()->numberOfColumns(), 2);
    EXPECT_EQ((std::vector<int>{caseN3->startingRow(), caseN3->startingColumn()}), (std::vector<int>{1, 0}));
    EXPECT_EQ(blocDe(d.corps, "n4")->table(), caseN3->table());
    // The empty cell holds one empty paragraph with its own block.
    const auto vide = bloc(d.corps, d.corps.length() - 1);
    ASSERT_TRUE(vide);
    EXPECT_EQ(vide->startingColumn(), 1);
    EXPECT_TRUE(d.corps.attribute(Attr::Font, d.corps.length() - 1).isValid());

    // A table inside a table cell of a table: blocks of the outer cells come first.
    const ParagraphStyle s = d.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    EXPECT_EQ(s.textBlocks.size(), 1);
}

TEST(LecteurTableaux, PageAndColumnBreaksInCellsAreLineBreaks)
{
    const DocumentTexte d = lire(tableau({}, grille({2000}),
                                         rangee(QStringLiteral(R"(<w:tc><w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>a</w:t><w:br w:type="page"/><w:t>b</w:t></w:r></w:p></w:tc>)"))));
    EXPECT_EQ(d.corps.string(), QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b\n"));
}

TEST(LecteurTableaux, TablesWithoutRowsAreLeftOut)
{
    EXPECT_EQ(lire(tableau({}, grille({1000}), QString())).corps.string(), QString());
    EXPECT_EQ(lire(tableau({}, QString(), QString())).corps.string(), QString());
}

TEST(LecteurTableaux, TablesWithoutAGridTakeItFromTheirRows)
{
    // The widest row spans three columns; the columns share the table's width, else the
    // text width (450 pt without page settings, 451.3 on A4 with 72 pt margins).
    const QString rangees = rangee(cellule("a") + cellule("b", QStringLiteral(R"(<w:gridSpan w:val="2"/>)")))
                            + rangee(cellule("c") + cellule("d") + cellule("e"));
    const QString sansGrille = QStringLiteral("<w:tblGrid/>");
    const QString inutilisable = QStringLiteral(R"(<w:tblGrid><w:gridCol/><w:gridCol w:w="x"/></w:tblGrid>)");
    struct Cas {
        const char *nom;
        QString tblPr;
        QString grille;
        QString apres; // body content after the table
        double colonne; // width of one column
    };
    const QString a4 = QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
                                      R"(<w:pgMar w:top="1440" w:left="1440" w:bottom="1440" w:right="1440"/></w:sectPr>)");
    const Cas cas[] = {
        {"no grid, no width", {}, QString(), {}, 150.0},
        {"empty grid", {}, sansGrille, {}, 150.0},
        {"grid without usable widths", {}, inutilisable, {}, 150.0},
        {"width in twips", QStringLiteral(R"(<w:tblW w:w="6000" w:type="dxa"/>)"), QString(), {}, 100.0},
        {"width without type", QStringLiteral(R"(<w:tblW w:w="6000"/>)"), sansGrille, {}, 100.0},
        {"width in fiftieths of a per cent", QStringLiteral(R"(<w:tblW w:w="2500" w:type="pct"/>)"), QString(), {}, 75.0},
        {"width in per cent", QStringLiteral(R"(<w:tblW w:w="50%" w:type="pct"/>)"), QString(), {}, 75.0},
        {"automatic width", QStringLiteral(R"(<w:tblW w:w="0" w:type="auto"/>)"), QString(), {}, 150.0},
        {"text width of the page", {}, QString(), a4, 451.3 / 3},
    };
    for (const Cas &c : cas) {
        const DocumentTexte d = lire(tableau(c.tblPr, c.grille, rangees) + c.apres);
        EXPECT_EQ(d.corps.string(), QStringLiteral("a\nb\nc\nd\ne\n")) << c.nom;
        const auto a = blocDe(d.corps, "a"), b = blocDe(d.corps, "b"), e = blocDe(d.corps, "e");
        ASSERT_TRUE(a && b && e) << c.nom;
        EXPECT_EQ(a->table()->numberOfColumns(), 3) << c.nom;
        EXPECT_EQ(a->table(), e->table()) << c.nom;
        EXPECT_EQ((std::vector<int>{b->startingColumn(), b->columnSpan(), e->startingRow(), e->startingColumn()}),
                  (std::vector<int>{1, 2, 1, 2}))
            << c.nom;
        EXPECT_NEAR(a->contentWidth(), c.colonne - 10.8, 1e-9) << c.nom;
        EXPECT_NEAR(b->contentWidth(), 2 * c.colonne - 10.8, 1e-9) << c.nom;
    }
}

TEST(LecteurTableaux, AGridTakesTheTablesPreferredWidthEachColumnKeepingItsShare)
{
    // Columns of 1000 and 3000 twips (50 and 150 pt). A preferred width scales them to it, a
    // share of the text's width (450 pt without page settings) or, for a table nested in a
    // cell, of that cell's; a grid of columns 0 wide shares it equally.
    const QString rangees = rangee(cellule("a") + cellule("b"));
    struct Cas {
        const char *nom;
        QString tblW;
        QString grille;
        double a, b; // column widths, points
    };
    const QString grille13 = grille({1000, 3000});
    const Cas cas[] = {
        {"no preferred width", {}, grille13, 50, 150},
        {"automatic", QStringLiteral(R"(<w:tblW w:w="0" w:type="auto"/>)"), grille13, 50, 150},
        {"in twips", QStringLiteral(R"(<w:tblW w:w="8000" w:type="dxa"/>)"), grille13, 100, 300},
        {"all of the text", QStringLiteral(R"(<w:tblW w:w="5000" w:type="pct"/>)"), grille13, 112.5, 337.5},
        {"two fifths of the text, in per cent", QStringLiteral(R"(<w:tblW w:w="40%" w:type="pct"/>)"), grille13, 45, 135},
        {"columns 0 wide", QStringLiteral(R"(<w:tblW w:w="4000" w:type="dxa"/>)"), grille({0, 0}), 100, 100},
    };
    for (const Cas &c : cas) {
        const DocumentTexte d = lire(tableau(c.tblW, c.grille, rangees));
        const auto a = blocDe(d.corps, "a"), b = blocDe(d.corps, "b");
        ASSERT_TRUE(a && b) << c.nom;
        EXPECT_NEAR(a->contentWidth(), c.a - 10.8, 1e-9) << c.nom;
        EXPECT_NEAR(b->contentWidth(), c.b - 10.8, 1e-9) << c.nom;
    }
    // Nested at half of its cell: the outer cell is 200 pt less its margins wide.
    const QString interieur = tableau(QStringLiteral(R"(<w:tblW w:w="2500" w:type="pct"/>)"), grille13, rangees);
    const DocumentTexte d = lire(tableau({}, grille({4000}),
                                         rangee(QStringLiteral("<w:tc>") + interieur + QStringLiteral("<w:p/></w:tc>"))));
    const auto a = blocDe(d.corps, "a"), b = blocDe(d.corps, "b");
    ASSERT_TRUE(a && b);
    const double moitie = (200 - 10.8) / 2;
    EXPECT_NEAR(a->contentWidth(), moitie / 4 - 10.8, 1e-9);
    EXPECT_NEAR(b->contentWidth(), moitie * 3 / 4 - 10.8, 1e-9);
}

TEST(LecteurTableaux, HostileGridsAreBounded)
{
    // A grid of 500 columns keeps 64.
    QString large = QStringLiteral("<w:tblGrid>");
    for (int i = 0; i < 500; ++i)
        large += QStringLiteral(R"(<w:gridCol w:w="100"/>)");
    large += QStringLiteral("</w:tblGrid>");
    const DocumentTexte d = lire(tableau({}, large, rangee(cellule("a", QStringLiteral(R"(<w:gridSpan w:val="2000000000"/>)")))));
    const auto a = blocDe(d.corps, "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->table()->numberOfColumns(), 64);
    EXPECT_EQ(a->columnSpan(), 64);

    // Spans of 0 or less count as 1; cells beyond the grid join the last cell of their
    // row, so no text is lost and no cell starts outside the grid.
    const DocumentTexte e = lire(tableau({}, grille({1000, 1000}),
                                         rangee(cellule("z", QStringLiteral(R"(<w:gridSpan w:val="0"/>)"))
                                                + cellule("m", QStringLiteral(R"(<w:gridSpan w:val="-4"/>)"))
                                                + cellule("trop1") + cellule("trop2"))
                                             + rangee(cellule("h", QStringLiteral(R"(<w:gridSpan w:val="1e3"/>)")))));
    EXPECT_EQ(e.corps.string(), QStringLiteral("z\nm\ntrop1\ntrop2\nh\n"));
    EXPECT_EQ(blocDe(e.corps, "z")->startingColumn(), 0);
    EXPECT_EQ(blocDe(e.corps, "m")->startingColumn(), 1);
    EXPECT_EQ(blocDe(e.corps, "trop1"), blocDe(e.corps, "m"));
    EXPECT_EQ(blocDe(e.corps, "trop2"), blocDe(e.corps, "m"));
    EXPECT_EQ(blocDe(e.corps, "h")->columnSpan(), 1);

    // Huge or negative widths and margins stay finite and in range.
    const DocumentTexte h = lire(tableau(QStringLiteral(R"(<w:tblCellMar><w:left w:w="1e300"/><w:right w:w="-50"/></w:tblCellMar>)"),
                                         grille({1000000000}), rangee(cellule("x"))));
    const auto x = blocDe(h.corps, "x");
    ASSERT_TRUE(x);
    EXPECT_TRUE(std::isfinite(x->contentWidth()));
    EXPECT_GE(x->contentWidth(), 12.0);
    EXPECT_LE(x->width(TextBlock::Padding, TextBlock::MinX), 1584.0);
    EXPECT_EQ(x->width(TextBlock::Padding, TextBlock::MaxX), 0.0);
}

TEST(LecteurTableaux, ACellThatEndsWithANestedTableEndsWithAnEmptyParagraph)
{
    const QString interieure = tableau({}, grille({1000}), rangee(cellule("n")));
    const QString sdt = QStringLiteral("<w:sdt><w:sdtContent>") + interieure + QStringLiteral("</w:sdtContent></w:sdt>");
    struct Cas {
        const char *nom;
        QString cellule; // content of the outer w:tc
        QString texte;
    };
    const Cas cas[] = {
        {"table last", QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p>") + interieure, QStringLiteral("a\nn\n\n")},
        {"table in a content control last", sdt, QStringLiteral("n\n\n")},
        {"paragraph after the table", interieure + QStringLiteral("<w:p><w:r><w:t>b</w:t></w:r></w:p>"), QStringLiteral("n\nb\n")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte d = lire(tableau({}, grille({3000}), rangee(QStringLiteral("<w:tc>") + c.cellule + QStringLiteral("</w:tc>"))));
        ASSERT_EQ(d.corps.string(), c.texte);
        // The last paragraph is the outer cell's own.
        const auto externe = bloc(d.corps, d.corps.length() - 1);
        ASSERT_TRUE(externe);
        EXPECT_EQ(d.corps.attribute(Attr::ParagraphStyle, d.corps.length() - 1).paragraphStyle().textBlocks.size(), 1);
        EXPECT_EQ(blocDe(d.corps, "n")->table()->numberOfColumns(), 1);
        EXPECT_NE(blocDe(d.corps, "n")->table(), externe->table());
    }
}

TEST(LecteurTableaux, DeeplyNestedTablesAreBoundedInWork)
{
    // Tables nested in cells directly and through content controls.
    for (const bool parSdt : {false, true}) {
        QString corps;
        const QString ouvre = parSdt ? QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:sdt><w:sdtContent>")
                                     : QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc>");
        const QString ferme = parSdt ? QStringLiteral("</w:sdtContent></w:sdt></w:tc></w:tr></w:tbl>")
                                     : QStringLiteral("</w:tc></w:tr></w:tbl>");
        for (int i = 0; i < 5000; ++i)
            corps += ouvre;
        corps += QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
        for (int i = 0; i < 5000; ++i)
            corps += ferme;
        corps += QStringLiteral("<w:p><w:r><w:t>fin</w:t></w:r></w:p>");
        LecteurDocx::Statistiques s;
        const DocumentTexte d = lire(corps, {}, s);
        // The walk stops at the depth bound: a few dozen tables and a few hundred
        // elements, not one table or a few elements for each of the 5 000 levels.
        EXPECT_GE(s.tableauxLus, 1) << parSdt;
        EXPECT_LE(s.tableauxLus, docx::ProfondeurMax / 2) << parSdt;
        EXPECT_LE(s.elementsParcourus, 4 * docx::ProfondeurMax) << parSdt;
        EXPECT_TRUE(d.corps.string().endsWith(QStringLiteral("fin\n"))) << parSdt;
        EXPECT_FALSE(blocDe(d.corps, "fin"));
    }
}

TEST(LecteurTableaux, ParagraphsTakeTheirTablesStyleWhateverTheParagraphsAroundThem)
{
    // Paragraphs written alike, with properties or without, inside and outside a table whose
    // style centres and emboldens its text: only those inside take it, in whatever order
    // they come.
    const QByteArray styles = partie("styles", QStringLiteral(
        R"(<w:style w:type="table" w:styleId="Grille"><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>)"));
    const QString avec = QStringLiteral(R"(<w:pPr><w:spacing w:after="0"/></w:pPr>)");
    const auto paragraphe = [](const QString &pPr, const QString &texte) {
        return QStringLiteral("<w:p>") + pPr + QStringLiteral("<w:r><w:t>") + texte + QStringLiteral("</w:t></w:r></w:p>");
    };
    const auto dansTableau = [&](const QString &pPr, const QString &texte) {
        return tableau(QStringLiteral(R"(<w:tblStyle w:val="Grille"/>)"), grille({4000}),
                       rangee(QStringLiteral("<w:tc>") + paragraphe(pPr, texte) + QStringLiteral("</w:tc>")));
    };
    QString corps;
    for (const QString &pPr : {avec, QString()}) {
        const QString n = pPr.isEmpty() ? QStringLiteral("n") : QStringLiteral("a");
        corps += paragraphe(pPr, n + QStringLiteral("hors1")) + dansTableau(pPr, n + QStringLiteral("dans1"))
                 + paragraphe(pPr, n + QStringLiteral("hors2")) + dansTableau(pPr, n + QStringLiteral("dans2"));
    }
    const DocumentTexte d = lire(corps, {{QStringLiteral("word/styles.xml"), styles}});
    const QString texte = d.corps.string();
    for (const char *nom : {"ahors1", "adans1", "ahors2", "adans2", "nhors1", "ndans1", "nhors2", "ndans2"}) {
        const int i = int(texte.indexOf(QLatin1String(nom)));
        ASSERT_GE(i, 0) << nom;
        const bool dans = QByteArray(nom).contains("dans");
        const ParagraphStyle s = d.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle();
        EXPECT_EQ(s.alignment, dans ? TextAlignment::Center : TextAlignment::Natural) << nom;
        EXPECT_EQ(d.corps.attribute(Attr::Font, i).font().bold, dans) << nom;
        EXPECT_EQ(s.textBlocks.isEmpty(), !dans) << nom;
    }

    // In a table without a style, a paragraph written like those around it shares their
    // properties, but only it holds its cell, and those after it hold none.
    const QString simple = paragraphe(avec, QStringLiteral("s1"))
                           + tableau({}, grille({4000}),
                                     rangee(QStringLiteral("<w:tc>") + paragraphe(avec, QStringLiteral("s2"))
                                            + QStringLiteral("</w:tc>")))
                           + paragraphe(avec, QStringLiteral("s3")) + paragraphe(avec, QStringLiteral("s4"));
    const DocumentTexte e = lire(simple);
    const QString texteE = e.corps.string();
    for (const char *nom : {"s1", "s2", "s3", "s4"}) {
        const int i = int(texteE.indexOf(QLatin1String(nom)));
        ASSERT_GE(i, 0) << nom;
        const ParagraphStyle s = e.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle();
        EXPECT_EQ(s.textBlocks.size(), qstrcmp(nom, "s2") == 0 ? 1 : 0) << nom;
        EXPECT_EQ(s.paragraphSpacing, 0.0) << nom;
    }
}

TEST(LecteurTableaux, TableStyleConditionalPartsFollowTheTablesLookAndYieldToTheCell)
{
    // A style with a bold shaded header row, shaded odd bands, a bold last row and first column.
    const QByteArray styles = partie("styles", QStringLiteral(
        R"(<w:style w:type="table" w:styleId="Liste"><w:name w:val="Liste"/><w:tblPr><w:tblStyleRowBandSize w:val="1"/></w:tblPr>)"
        R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/><w:color w:val="FFFFFF"/></w:rPr>)"
        R"(<w:tcPr><w:shd w:val="clear" w:fill="4472C4"/><w:tcBorders><w:bottom w:val="single" w:sz="12" w:color="000000"/></w:tcBorders></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:fill="D9E2F3"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="lastRow"><w:rPr><w:b/></w:rPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="firstCol"><w:rPr><w:i/></w:rPr></w:tblStylePr></w:style>)"));
    struct Cas {
        const char *nom;
        QString look;
        // Rows 0..3 of column 1: bold, shading (invalid for none); row 1 column 0 italic.
        bool gras[4];
        QColor fonds[4];
        bool italique;
    };
    const QColor entete(0x44, 0x72, 0xC4), bande(0xD9, 0xE2, 0xF3), aucun;
    const Cas cas[] = {
        {"every part", QStringLiteral(R"(<w:tblLook w:firstRow="1" w:lastRow="1" w:firstColumn="1" w:noHBand="0"/>)"),
         {true, false, false, true}, {entete, bande, aucun, aucun}, true},
        {"no header, no bands", QStringLiteral(R"(<w:tblLook w:firstRow="0" w:lastRow="1" w:firstColumn="0" w:noHBand="1"/>)"),
         {false, false, false, true}, {aucun, aucun, aucun, aucun}, false},
        // The older hexadecimal form: first row and first column, banded rows, no last row.
        {"bits", QStringLiteral(R"(<w:tblLook w:val="04A0"/>)"), {true, false, false, false}, {entete, bande, aucun, bande}, true},
        // Without w:tblLook, as a new table: first row, first column, banded rows.
        {"no look", QString(), {true, false, false, false}, {entete, bande, aucun, bande}, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QString rangees;
        for (int l = 0; l < 4; ++l)
            rangees += rangee(cellule(QStringLiteral("g%1").arg(l)) + cellule(QStringLiteral("d%1").arg(l)));
        const DocumentTexte d = lire(tableau(QStringLiteral(R"(<w:tblStyle w:val="Liste"/>)") + c.look, grille({2000, 2000}), rangees),
                                     {{QStringLiteral("word/styles.xml"), styles}});
        for (int l = 0; l < 4; ++l) {
            const QString nom = QStringLiteral("d%1").arg(l);
            const int i = int(d.corps.string().indexOf(nom));
            const auto b = blocDe(d.corps, nom);
            ASSERT_TRUE(b);
            EXPECT_EQ(d.corps.attribute(Attr::Font, i).font().bold, c.gras[l]) << l;
            EXPECT_EQ(b->backgroundColor().isValid(), c.fonds[l].isValid()) << l;
            if (c.fonds[l].isValid())
                EXPECT_EQ(b->backgroundColor(), c.fonds[l]) << l;
        }
        const int g1 = int(d.corps.string().indexOf(QStringLiteral("g1")));
        EXPECT_EQ(d.corps.attribute(Attr::Font, g1).font().italic, c.italique);
        if (c.gras[0]) {
            // The header row's own parts: its text colour and its lower border.
            const int d0 = int(d.corps.string().indexOf(QStringLiteral("d0")));
            EXPECT_EQ(d.corps.attribute(Attr::ForegroundColor, d0).toColor(), QColor(Qt::white));
            EXPECT_EQ(blocDe(d.corps, "d0")->width(TextBlock::Border, TextBlock::MaxY), 1.5);
        }
    }

    // The cell's own shading and run properties win over the style's.
    const QString propre = QStringLiteral(R"(<w:shd w:val="clear" w:fill="FFFF00"/>)");
    const QString rangees = rangee(cellule("h0") + QStringLiteral(R"(<w:tc><w:tcPr>%1</w:tcPr><w:p><w:r><w:rPr><w:b w:val="0"/></w:rPr><w:t>h1</w:t></w:r></w:p></w:tc>)").arg(propre))
                            + rangee(cellule("b0") + cellule("b1", propre));
    const DocumentTexte d = lire(tableau(QStringLiteral(R"(<w:tblStyle w:val="Liste"/>)"), grille({2000, 2000}), rangees),
                                 {{QStringLiteral("word/styles.xml"), styles}});
    const int h1 = int(d.corps.string().indexOf(QStringLiteral("h1")));
    EXPECT_FALSE(d.corps.attribute(Attr::Font, h1).font().bold);
    EXPECT_EQ(blocDe(d.corps, "h1")->backgroundColor(), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(blocDe(d.corps, "b1")->backgroundColor(), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(blocDe(d.corps, "b0")->backgroundColor(), bande);
}

TEST(LecteurTableaux, TablesNestedDeeperThanPagesShowAreReadAsTheirTextAndWhatLiesTooDeepIsSaid)
{
    const auto imbriques = [](int n, const QString &dedans) {
        return QStringLiteral("<w:tbl><w:tr><w:tc>").repeated(n) + dedans + QStringLiteral("</w:tc></w:tr></w:tbl>").repeated(n);
    };
    const QString fin = QStringLiteral("<w:p><w:r><w:t>fin</w:t></w:r></w:p>");
    const QString tableauxProfonds = QStringLiteral("tableaux imbriqués trop profondément : leur texte est repris sans leur grille");
    const QString tropProfond = QStringLiteral("contenu imbriqué trop profondément non repris");
    // As deep as the pages show: tables all the way.
    {
        const DocumentTexte d = lire(imbriques(LecteurDocx::TablesImbriquesMax,
                                               QStringLiteral("<w:p><w:r><w:t>fond</w:t></w:r></w:p>")) + fin);
        const int i = int(d.corps.string().indexOf(QStringLiteral("fond")));
        ASSERT_GE(i, 0);
        EXPECT_EQ(d.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks.size(),
                  size_t(LecteurDocx::TablesImbriquesMax));
        EXPECT_TRUE(d.remarques.isEmpty()) << d.remarques.join(QLatin1Char('|')).toStdString();
    }
    // Deeper: the text of the tables past the bound, each cell's paragraphs in the deepest cell
    // kept, row after row; said once.
    {
        const QString lignes = QStringLiteral("<w:tr><w:tc><w:p><w:r><w:t>a1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b1</w:t></w:r></w:p></w:tc></w:tr>"
                                              "<w:tr><w:tc><w:p><w:r><w:t>a2</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b2</w:t></w:r></w:p></w:tc></w:tr>");
        const DocumentTexte d = lire(imbriques(LecteurDocx::TablesImbriquesMax + 5,
                                               QStringLiteral("<w:tbl>") + lignes + QStringLiteral("</w:tbl>")) + fin);
        const QString texte = d.corps.string();
        const int a1 = int(texte.indexOf(QStringLiteral("a1\n"))), b1 = int(texte.indexOf(QStringLiteral("b1\n")));
        const int a2 = int(texte.indexOf(QStringLiteral("a2\n"))), b2 = int(texte.indexOf(QStringLiteral("b2\n")));
        ASSERT_GE(a1, 0);
        EXPECT_LT(a1, b1);
        EXPECT_LT(b1, a2);
        EXPECT_LT(a2, b2);
        for (const int i : {a1, b2})
            EXPECT_EQ(d.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks.size(),
                      size_t(LecteurDocx::TablesImbriquesMax));
        EXPECT_EQ(d.remarques, QStringList{tableauxProfonds});
    }
    // Past the walks' depth: left out, and said.
    {
        const DocumentTexte d = lire(imbriques(120, QStringLiteral("<w:p><w:r><w:t>fond</w:t></w:r></w:p>")) + fin);
        EXPECT_FALSE(d.corps.string().contains(QStringLiteral("fond")));
        EXPECT_TRUE(d.corps.string().endsWith(QStringLiteral("fin\n")));
        EXPECT_TRUE(d.remarques.contains(tropProfond));
    }
}
