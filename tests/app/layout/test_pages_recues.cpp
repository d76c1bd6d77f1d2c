// Received documents laid out as long as their authors lay them out, measured in points on small
// generated documents: the space between two paragraphs, and above a paragraph that a page starts
// with.

#include "PagesFixture.h"

#include "../../Word/FixturesDocx.h"

namespace {

// US Letter with one-inch margins: a text area 468 pt wide and 648 pt high.
const char *const SectionLettre =
    R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>)"
    R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)";

// A paragraph of that text with those paragraph properties (w:pPr content).
QString para(const QString &texte, const QString &pPr = {})
{
    return QStringLiteral(R"(<w:p><w:pPr>%1</w:pPr><w:r><w:t xml:space="preserve">%2</w:t></w:r></w:p>)").arg(pPr, texte);
}

QString espacement(int avant, int apres)
{
    return QStringLiteral(R"(<w:spacing w:before="%1" w:after="%2"/>)").arg(avant * 20).arg(apres * 20);
}

// A received document: that body on US Letter, its text in Liberation Serif at the size the
// run properties of the document defaults give (none: the format's own default), and these
// other styles.
DocumentTexte recu(const QString &corps, const QString &taille = QStringLiteral(R"(<w:sz w:val="22"/>)"),
                   const QString &styles = {})
{
    const QString defauts = QStringLiteral(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" )"
                                           R"(w:hAnsi="Liberation Serif"/>%1</w:rPr></w:rPrDefault></w:docDefaults>)"
                                           R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)")
                                .arg(taille);
    return fixtures::lire(corps + QLatin1String(SectionLettre),
                          {{QStringLiteral("word/styles.xml"), fixtures::partie("styles", defauts + styles)}});
}

// A received document laid out whole, and where its words are.
struct Recu {
    Composition c;
    explicit Recu(const DocumentTexte &d) { c.charger(d); }
    LayoutManager &lm() { return c.paginateur.layoutManager(); }
    int index(const QString &mot)
    {
        const int i = int(c.manuscrit.texte().string().indexOf(mot));
        EXPECT_GE(i, 0) << mot;
        return std::max(i, 0);
    }
    // The baseline of the word's line, in its container.
    double ligneDeBase(const QString &mot) { return lm().locationForGlyphAtIndex(index(mot)).y(); }
    int conteneur(const QString &mot) { return c.paginateur.conteneurDuCaractere(index(mot)).value_or(-1); }
};

// Liberation Serif 11 pt: 253 twips from line to line.
constexpr double Ligne11 = 12.65;

}  // namespace

TEST(PagesRecues, TwoParagraphsArePartedByTheLargerOfTheSpaceAfterAndTheSpaceBefore)
{
    struct Cas {
        int apres, avant;  // points
        double ecart;      // between the two lines, beyond a line's height
    };
    const Cas cas[] = {{12, 12, 12}, {6, 18, 18}, {18, 6, 18}, {0, 10, 10}, {10, 0, 10}, {0, 0, 0}};
    for (const Cas &k : cas) {
        SCOPED_TRACE(testing::Message() << k.apres << " after, " << k.avant << " before");
        Recu r(recu(para(QStringLiteral("Premier"), espacement(0, k.apres))
                    + para(QStringLiteral("Second"), espacement(k.avant, 0))));
        EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Second")) - r.ligneDeBase(QStringLiteral("Premier")), Ligne11 + k.ecart,
                    0.01);
    }
}

TEST(PagesRecues, AParagraphAPageStartsWithByItselfHasNoSpaceBeforeThere)
{
    // Paragraphs of one line with 24 pt before them fill the first page; the first one that did
    // not fit stands at the very top of the second, as a paragraph without space before does.
    // The first page's first paragraph, the one after a page break and one that starts a page
    // keep their space before.
    QString corps = para(QStringLiteral("Ouverture"), espacement(24, 0));
    for (int i = 0; i < 40; ++i)
        corps += para(QStringLiteral("Suite%1").arg(i), espacement(24, 0));
    corps += QStringLiteral(R"(<w:p><w:r><w:t>Avant le saut</w:t></w:r><w:r><w:br w:type="page"/></w:r></w:p>)")
             + para(QStringLiteral("Apres le saut"), espacement(24, 0))
             + para(QStringLiteral("Chapitre"), espacement(24, 0) + QStringLiteral("<w:pageBreakBefore/>"));
    Recu r(recu(corps + para(QStringLiteral("Fin"))));
    Recu sans(recu(para(QStringLiteral("Seul"))));
    const double haut = sans.ligneDeBase(QStringLiteral("Seul"));

    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Ouverture")), haut + 24, 0.01);
    int premiere = -1;
    for (int i = 0; i < 40 && premiere < 0; ++i)
        if (r.conteneur(QStringLiteral("Suite%1").arg(i)) == 1)
            premiere = i;
    ASSERT_GT(premiere, 0);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Suite%1").arg(premiere)), haut, 0.01);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Suite%1").arg(premiere + 1)) - r.ligneDeBase(QStringLiteral("Suite%1").arg(premiere)),
                Ligne11 + 24, 0.01);
    const int apres = r.conteneur(QStringLiteral("Apres le saut"));
    EXPECT_EQ(apres, r.conteneur(QStringLiteral("Avant le saut")) + 1);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Apres le saut")), haut + 24, 0.01);
    EXPECT_EQ(r.conteneur(QStringLiteral("Chapitre")), apres + 1);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Chapitre")), haut + 24, 0.01);
}

namespace {

// A table of one column 3 inches wide, one row of text per entry, with these table properties
// (w:tblPr content) and w:tblGrid.
QString tableau(const QStringList &lignes, const QString &tblPr, const QString &grille = QStringLiteral(R"(<w:gridCol w:w="4320"/>)"))
{
    QString x = QStringLiteral("<w:tbl><w:tblPr>%1</w:tblPr><w:tblGrid>%2</w:tblGrid>").arg(tblPr, grille);
    for (const QString &l : lignes)
        x += QStringLiteral("<w:tr><w:tc>") + para(l) + QStringLiteral("</w:tc></w:tr>");
    return x + QStringLiteral("</w:tbl>");
}

// Single rules of w:sz on every side and inside.
QString bordures(int sz)
{
    QString x;
    for (const char *cote : {"top", "left", "bottom", "right", "insideH", "insideV"})
        x += QStringLiteral(R"(<w:%1 w:val="single" w:sz="%2" w:space="0" w:color="000000"/>)").arg(QLatin1String(cote)).arg(sz);
    return QStringLiteral("<w:tblBorders>%1</w:tblBorders>").arg(x);
}

}  // namespace

TEST(PagesRecues, ATableRowOfOneLineIsAsTallAsTheLineAndOneRule)
{
    // Rows of one line under cell margins of 0 above and below (the file's own, as "Table Grid"
    // gives them): from row to row a line and the one rule between them, and the margin above
    // the text that the file gives, none when it gives 0.
    struct Cas {
        const char *nom;
        int sz;     // eighths of a point, 0: no rules
        int haut;   // twips
        double pas; // from row to row, points
    };
    const Cas cas[] = {{"no rules", 0, 0, Ligne11},
                       {"0.5 pt rules", 4, 0, Ligne11 + 0.5},
                       {"1.5 pt rules", 12, 0, Ligne11 + 1.5},
                       {"0.5 pt rules, 2 pt above the text", 4, 40, Ligne11 + 0.5 + 2}};
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        const QString marges = QStringLiteral(R"(<w:tblCellMar><w:top w:w="%1" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
                                              R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar>)")
                                   .arg(k.haut);
        Recu r(recu(para(QStringLiteral("Avant"))
                    + tableau({QStringLiteral("rang0"), QStringLiteral("rang1"), QStringLiteral("rang2"), QStringLiteral("rang3")},
                              (k.sz ? bordures(k.sz) : QString()) + marges)
                    + para(QStringLiteral("Apres"))));
        for (int i = 1; i < 3; ++i)
            EXPECT_NEAR(r.ligneDeBase(QStringLiteral("rang%1").arg(i + 1)) - r.ligneDeBase(QStringLiteral("rang%1").arg(i)), k.pas, 0.01)
                << i;
    }
}

TEST(PagesRecues, ATableTakesTheWidthItsFileAsksFor)
{
    // Eight grid columns of 990 twips (396 pt together) under a preferred width: the table is as
    // wide as that width asks, its columns keeping their shares of it; a grid alone gives its
    // own width. The text area is 468 pt wide.
    QString grille;
    for (int i = 0; i < 8; ++i)
        grille += QStringLiteral(R"(<w:gridCol w:w="990"/>)");
    struct Cas {
        const char *nom;
        QString tblW;
        double largeur;
    };
    const Cas cas[] = {{"100 % of the text", QStringLiteral(R"(<w:tblW w:w="5000" w:type="pct"/>)"), 468},
                       {"50 % of the text", QStringLiteral(R"(<w:tblW w:w="2500" w:type="pct"/>)"), 234},
                       {"a share written as a percentage", QStringLiteral(R"(<w:tblW w:w="75%" w:type="pct"/>)"), 351},
                       {"in twips", QStringLiteral(R"(<w:tblW w:w="9000" w:type="dxa"/>)"), 450},
                       {"automatic", QStringLiteral(R"(<w:tblW w:w="0" w:type="auto"/>)"), 396},
                       {"none", QString(), 396}};
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        QString rangee = QStringLiteral("<w:tr>");
        for (int i = 0; i < 8; ++i)
            rangee += QStringLiteral("<w:tc>") + para(QStringLiteral("case%1").arg(i)) + QStringLiteral("</w:tc>");
        rangee += QStringLiteral("</w:tr>");
        const QString tbl = QStringLiteral("<w:tbl><w:tblPr>%1<w:tblInd w:w=\"0\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>%2</w:tblGrid>%3</w:tbl>")
                                .arg(k.tblW, grille, rangee);
        const DocumentTexte d = recu(tbl + para(QStringLiteral("Apres")));
        Recu r(d);
        const auto cellule = [&](int i) {
            const int at = r.index(QStringLiteral("case%1").arg(i));
            const AttributeValue v = r.c.manuscrit.texte().attribute(Attr::ParagraphStyle, at);
            return r.lm().boundsRectForTextBlock(v.paragraphStyle().textBlocks.last().get(), Range(at, 1));
        };
        const QRectF premiere = cellule(0), derniere = cellule(7);
        EXPECT_NEAR(derniere.right() - premiere.left(), k.largeur, 0.05);
        EXPECT_NEAR(premiere.width(), k.largeur / 8, 0.05);
    }
}

TEST(PagesRecues, TextWhoseSizeNothingGivesIsAtTheFormatsDefaultOfTenPoints)
{
    // Lines of Liberation Serif from line to line: 10 pt (230 twips) where neither the document
    // defaults nor the paragraph's style give a size, else the size they give.
    struct Cas {
        const char *nom;
        QString defauts;  // run properties of the document defaults, the family aside
        QString styles;
        double pas;
    };
    const Cas cas[] = {
        {"no size anywhere", QString(), QString(), 11.50},
        {"11 pt in the document defaults", QStringLiteral(R"(<w:sz w:val="22"/>)"), QString(), Ligne11},
        {"12 pt in the paragraph's style", QString(),
         QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Corps"><w:name w:val="Corps"/><w:rPr><w:sz w:val="24"/></w:rPr></w:style>)"),
         13.80},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        const QString style = k.styles.isEmpty() ? QString() : QStringLiteral(R"(<w:pStyle w:val="Corps"/>)");
        Recu r(recu(para(QStringLiteral("Premier"), style) + para(QStringLiteral("Second"), style), k.defauts, k.styles));
        EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Second")) - r.ligneDeBase(QStringLiteral("Premier")), k.pas, 0.01);
    }
}

TEST(PagesRecues, AGridWithHairThinColumnsStarvesNoColumn)
{
    // A table converted from another format, whose rows' cell edges stood 1 twip apart: its grid
    // has 1-twip columns between the others, and cells span two grid columns, the header's
    // and the rows' in turn. Each cell is as wide as the grid columns it spans.
    const QString grille = QStringLiteral(R"(<w:gridCol w:w="1547"/><w:gridCol w:w="1"/><w:gridCol w:w="2878"/>)"
                                          R"(<w:gridCol w:w="1"/><w:gridCol w:w="4680"/>)");
    const auto cellule = [](const QString &texte, int etendue) {
        return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>")
            .arg(etendue > 1 ? QStringLiteral(R"(<w:gridSpan w:val="%1"/>)").arg(etendue) : QString(), para(texte));
    };
    const QString tbl = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="9107" w:type="dxa"/><w:tblInd w:w="-107" w:type="dxa"/>)"
                                       R"(<w:tblLayout w:type="fixed"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>)"
                                       R"(<w:start w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/>)"
                                       R"(<w:end w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid>)")
                        + grille + QStringLiteral("</w:tblGrid><w:tr>") + cellule(QStringLiteral("Code"), 2)
                        + cellule(QStringLiteral("Description"), 2) + cellule(QStringLiteral("Remarques"), 1)
                        + QStringLiteral("</w:tr><w:tr>") + cellule(QStringLiteral("A1"), 1)
                        + cellule(QStringLiteral("Premier article de la liste"), 2) + cellule(QStringLiteral("Rien"), 2)
                        + QStringLiteral("</w:tr></w:tbl>");
    Recu r(recu(tbl + para(QStringLiteral("Fin"))));
    const auto largeur = [&](const QString &mot) {
        const int at = r.index(mot);
        const AttributeValue v = r.c.manuscrit.texte().attribute(Attr::ParagraphStyle, at);
        return r.lm().boundsRectForTextBlock(v.paragraphStyle().textBlocks.last().get(), Range(at, 1)).width();
    };
    struct Cas {
        const char *mot;
        double largeur;  // points: the grid columns the cell spans
    };
    const Cas cas[] = {{"Code", 77.40}, {"Description", 143.95}, {"Remarques", 234.00},
                       {"A1", 77.35},   {"Premier", 143.95},     {"Rien", 234.05}};
    for (const Cas &k : cas)
        EXPECT_NEAR(largeur(QString::fromLatin1(k.mot)), k.largeur, 0.05) << k.mot;
    // The cell's text on one line, as its author saw it.
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("liste")), r.ligneDeBase(QStringLiteral("Premier")), 0.01);
}

TEST(PagesRecues, TheRoomOfAProportionalSpacingIsNotAboveThePagesFirstLine)
{
    // Caladea 11 pt at 1.15 (14.50 pt from line to line): every page's first line stands where a
    // single-spaced first line does, the room the spacing adds going below it.
    const QString espace = QStringLiteral(R"(<w:spacing w:after="0" w:line="276" w:lineRule="auto"/>)");
    const QString caladea = QStringLiteral(R"(<w:rFonts w:ascii="Caladea" w:hAnsi="Caladea"/><w:sz w:val="22"/>)");
    QString corps;
    for (int i = 0; i < 60; ++i)
        corps += para(QStringLiteral("Ligne%1").arg(i), espace);
    const auto document = [&](const QString &c) {
        return fixtures::lire(c + QLatin1String(SectionLettre),
                              {{QStringLiteral("word/styles.xml"),
                                fixtures::partie("styles", QStringLiteral("<w:docDefaults><w:rPrDefault><w:rPr>%1</w:rPr>"
                                                                          "</w:rPrDefault></w:docDefaults>")
                                                               .arg(caladea))}});
    };
    Recu r(document(corps));
    Recu simple(document(para(QStringLiteral("Seule"))));
    const double haut = simple.ligneDeBase(QStringLiteral("Seule"));
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Ligne0")), haut, 0.01);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Ligne2")) - r.ligneDeBase(QStringLiteral("Ligne1")), 14.50, 0.01);
    int premiere = -1;
    for (int i = 1; i < 60 && premiere < 0; ++i)
        if (r.conteneur(QStringLiteral("Ligne%1").arg(i)) == 1)
            premiere = i;
    ASSERT_GT(premiere, 0);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Ligne%1").arg(premiere)), haut, 0.01);
    EXPECT_NEAR(r.ligneDeBase(QStringLiteral("Ligne%1").arg(premiere + 1)) - r.ligneDeBase(QStringLiteral("Ligne%1").arg(premiere)),
                14.50, 0.01);
}
