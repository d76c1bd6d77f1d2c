// The .docx reader on small packages whose list level run properties or document
// defaults are huge and used thousands of times (bulleted paragraphs, empty table
// cells): each is worked out once and reused, with the same result as applying it
// every time.
#include "FixturesDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/lecteur/LecteurDocx.h"

#include <gtest/gtest.h>

using fixtures::document;
using fixtures::paquet;
using fixtures::partie;

namespace {

using Parties = QList<QPair<QString, QByteArray>>;

// A w:rPr of `taille` half-points repeated n times, between `avant` and `apres`.
QString rPrEnorme(int n, const QString &avant, const QString &apres)
{
    return QStringLiteral("<w:rPr>") + avant + QStringLiteral(R"(<w:sz w:val="30"/>)").repeated(n) + apres
           + QStringLiteral("</w:rPr>");
}

QString niveau(int ilvl, const QString &motif, const QString &rPr)
{
    return QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="%2"/>)"
                          R"(<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr>%3</w:lvl>)")
        .arg(ilvl)
        .arg(motif, rPr);
}

QString para(int numId, int ilvl)
{
    return QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr></w:pPr>)"
                          R"(<w:r><w:t>x</w:t></w:r></w:p>)")
        .arg(ilvl)
        .arg(numId);
}

FontDescriptor police(const AttributedString &t, int i)
{
    return t.attribute(Attr::Font, i).font();
}

} // namespace

TEST(LecteurListes, HugeLevelRunPropertiesAreWorkedOutOncePerLevel)
{
    // Three bulleted levels, two of them with 100 000 children in their w:rPr, used by
    // 3 000 paragraphs of two list instances: the label and its font come out as if
    // each level's w:rPr were applied to every paragraph.
    const int n = 100000;
    const QString symbol = QStringLiteral(R"(<w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/>)");
    const QString wingdings = QStringLiteral(R"(<w:rFonts w:ascii="Wingdings" w:hAnsi="Wingdings"/>)");
    const QString arial = QStringLiteral(R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>)");
    const QString numerotation =
        QStringLiteral(R"(<w:abstractNum w:abstractNumId="0">)")
        // Symbol last: F0B7 is the bullet.
        + niveau(0, QString(QChar(0xF0B7)), rPrEnorme(n, {}, symbol))
        // Wingdings first, Arial last: the later font wins, F0FC is no check mark.
        + niveau(1, QString(QChar(0xF0FC)), rPrEnorme(n, wingdings, arial))
        // The same pattern in a short Wingdings w:rPr is the check mark.
        + niveau(2, QString(QChar(0xF0FC)), QStringLiteral("<w:rPr>") + wingdings + QStringLiteral("</w:rPr>"))
        + QStringLiteral(R"(</w:abstractNum>)")
        + QStringLiteral(R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
                         R"(<w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>)");
    QString corps;
    for (int i = 0; i < 1000; ++i)
        corps += para(1, 0) + para(2, 1) + para(1, 2);
    LecteurDocx::Statistiques s;
    const DocumentTexte d = LecteurDocx::lireOctets(
        paquet(Parties{{QStringLiteral("word/document.xml"), document(corps)},
                       {QStringLiteral("word/numbering.xml"), partie("numbering", numerotation)}}),
        s);
    // Each level's w:rPr applied once for its 1 000 paragraphs (labels and text).
    EXPECT_EQ(s.textesAppliques, 3);
    const AttributedString &c = d.corps;
    // Each paragraph is "\t" label "\t" "x" "\n".
    ASSERT_EQ(c.length(), 3000 * 5);
    ASSERT_EQ(c.string().left(15), QStringLiteral("\t\u2022\tx\n\t\u2022\tx\n\t\u2713\tx\n"));
    EXPECT_EQ(c.string().right(15), c.string().left(15));
    const QString symbolFamille = police(c, 1).family;
    for (int i : {0, 3 * 5 * 999}) {
        // The label takes the level's size; a symbol font is not drawn.
        EXPECT_TRUE(c.attribute(AttributsVL::marqueListe(), i + 1).isValid());
        EXPECT_EQ(police(c, i + 1).pointSize, 15.0);
        EXPECT_NE(police(c, i + 1).family, QStringLiteral("Symbol"));
        EXPECT_EQ(police(c, i + 1).family, symbolFamille);
        EXPECT_EQ(police(c, i + 6).pointSize, 15.0);
        EXPECT_EQ(police(c, i + 6).family, police(c, 6).family);
        EXPECT_NE(police(c, i + 6).family, symbolFamille);
        // The paragraph text keeps the document's size (the format's default, 10 pt).
        EXPECT_EQ(police(c, i + 3).pointSize, 10.0);
        EXPECT_EQ(police(c, i + 13).pointSize, 10.0);
    }
}

TEST(LecteurTableaux, HugeDefaultsAreWorkedOutOnceForEmptyCells)
{
    // Document defaults with 100 000 children, and a table of 3 000 empty cells: each
    // empty cell still holds one empty paragraph in its own block, with the defaults'
    // run properties.
    const QString defauts = QStringLiteral("<w:docDefaults><w:rPrDefault>")
                            + rPrEnorme(100000, QStringLiteral("<w:i/>"), QStringLiteral(R"(<w:sz w:val="26"/><w:b/>)"))
                            + QStringLiteral("</w:rPrDefault></w:docDefaults>");
    const int colonnes = 30, rangees = 100;
    QString tableau = QStringLiteral("<w:tbl><w:tblGrid>")
                      + QStringLiteral(R"(<w:gridCol w:w="300"/>)").repeated(colonnes) + QStringLiteral("</w:tblGrid>");
    for (int r = 0; r < rangees; ++r) {
        tableau += QStringLiteral("<w:tr>");
        for (int k = 0; k < colonnes; ++k)
            tableau += k % 2 ? QStringLiteral("<w:tc/>") : QStringLiteral("<w:tc><w:tcPr/></w:tc>");
        tableau += QStringLiteral("</w:tr>");
    }
    tableau += QStringLiteral("</w:tbl><w:p><w:r><w:t>après</w:t></w:r></w:p>");
    LecteurDocx::Statistiques s;
    const DocumentTexte d = LecteurDocx::lireOctets(
        paquet(Parties{{QStringLiteral("word/document.xml"), document(tableau)},
                       {QStringLiteral("word/styles.xml"), partie("styles", defauts)}}),
        s);
    // The defaults applied once for the 3 000 empty cells.
    EXPECT_EQ(s.textesAppliques, 1);
    const AttributedString &c = d.corps;
    const int cellules = colonnes * rangees;
    ASSERT_EQ(c.string(), QString(cellules, QLatin1Char('\n')) + QStringLiteral("après\n"));

    const auto bloc = [&](int i) {
        const ParagraphStyle s = c.attribute(Attr::ParagraphStyle, i).paragraphStyle();
        return s.textBlocks.isEmpty() ? nullptr : std::dynamic_pointer_cast<TextTableBlock>(s.textBlocks.last());
    };
    for (int i : {0, 1, cellules / 2 + 7, cellules - 1}) {
        EXPECT_EQ(police(c, i).pointSize, 13.0) << i;
        EXPECT_TRUE(police(c, i).bold) << i;
        EXPECT_TRUE(police(c, i).italic) << i;
        const auto b = bloc(i);
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->startingRow(), i / colonnes);
        EXPECT_EQ(b->startingColumn(), i % colonnes);
        EXPECT_EQ(b->table(), bloc(0)->table());
    }
    EXPECT_NE(bloc(0), bloc(1));
    // The paragraph after the table takes the same defaults, outside any block.
    EXPECT_EQ(police(c, cellules).pointSize, 13.0);
    EXPECT_TRUE(police(c, cellules).bold);
    EXPECT_FALSE(bloc(cellules));
}
