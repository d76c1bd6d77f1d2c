// The simplified reader on OpenDocument text and Word 97 files: what it takes over, and
// damaged or hostile files. The .doc written by LibreOffice is skipped when it is missing.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/import/LecteurDoc.h"
#include "Word/import/LecteurOdt.h"
#include "Word/import/LecteurSimplifie.h"
#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"

#include "FixturesSimplifie.h"
#include "ProgrammesExternes.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

namespace {

// Builds a whole package around a fragment of body XML, so a test writes only the elements it is
// about. The automatic styles go with the content and the named ones in a separate part, as in a
// real file, and the reader has to combine both.
TexteAttribueLu odt(const QString &corps, const QString &automatiques = QString(), const QByteArray &styles = QByteArray())
{
    return lireTexteAttribue(fixtures::odt(corps, automatiques, styles), TypeTexteAttribue::Odt);
}

QString texteDoc(const QByteArray &octets)
{
    return lireTexteAttribue(octets, TypeTexteAttribue::Doc).texte.string();
}

// Finds the first occurrence, so a word must not appear earlier inside another one. A missing word
// is recorded as a failure and gives 0, which keeps the caller's next access in range for a text
// that is not empty.
int indice(const AttributedString &t, const QString &mot)
{
    const int i = int(t.string().indexOf(mot));
    EXPECT_GE(i, 0) << mot.toStdString();
    return std::max(i, 0);
}

ParagraphStyle styleA(const AttributedString &t, const QString &mot)
{
    return t.attribute(Attr::ParagraphStyle, indice(t, mot)).paragraphStyle();
}

// Null means that the paragraph is outside any table or that its innermost block, the last in the
// list, is not a table cell. The block itself is returned, so tests can compare pointers to learn
// whether two paragraphs share a cell.
std::shared_ptr<TextTableBlock> celluleA(const AttributedString &t, const QString &mot)
{
    const ParagraphStyle s = styleA(t, mot);
    return s.textBlocks.isEmpty() ? nullptr : std::dynamic_pointer_cast<TextTableBlock>(s.textBlocks.last());
}

// The error a read throws, as "domain code: description".
template <class F>
QString erreurDe(F lecture)
{
    // Only ErreurWord is caught. Another kind of exception leaves the helper and fails the test,
    // so a stray library error cannot pass for a proper refusal.
    try {
        lecture();
    } catch (const ErreurWord &e) {
        return e.domaine + QLatin1Char(' ') + QString::number(e.code) + QStringLiteral(": ") + e.description;
    }
    // An empty string means that nothing was thrown, and it can never equal one of the expected
    // messages.
    return QString();
}

// Named styles with a parent chain and the default paragraph style, as LibreOffice writes
// them.
const char *const StylesNommes =
    R"(<style:default-style style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.1in"/>)"
    R"(<style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:default-style>)"
    R"(<style:style style:name="Standard" style:family="paragraph"/>)"
    R"(<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard">)"
    R"(<style:paragraph-properties fo:margin-top="12pt" fo:margin-bottom="6pt"/>)"
    R"(<style:text-properties fo:font-family="'Liberation Sans', sans-serif" fo:font-size="14pt"/></style:style>)"
    R"(<style:style style:name="Heading_20_1" style:family="paragraph" style:parent-style-name="Heading">)"
    R"(<style:text-properties fo:font-size="130%" fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="Citation" style:family="paragraph" style:parent-style-name="Standard">)"
    R"(<style:paragraph-properties fo:margin-left="1cm" fo:margin-right="0.5in" fo:text-indent="-18pt" fo:text-align="center"/>)"
    R"(<style:text-properties fo:font-style="italic" fo:color="#336699"/></style:style>)"
    R"(<style:style style:name="Accent" style:family="text"><style:text-properties fo:font-weight="700"/></style:style>)"
    R"(<style:style style:name="Fort" style:family="text" style:parent-style-name="Accent">)"
    R"(<style:text-properties style:text-underline-style="solid"/></style:style>)";

// Styles refer to a font by its declared name, and the declaration gives the real family. "Mono"
// differs from its family on purpose, to show that the lookup takes place. The quotes around a
// family belong to the attribute's value, written plainly or as entities, and must not end up in
// the name.
const char *const PolicesOdt =
    R"(<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>)"
    R"(<style:font-face style:name="Mono" svg:font-family="&apos;DejaVu Sans Mono&apos;"/>)";

} // namespace

// ---- ODT -------------------------------------------------------------------------------------

TEST(LecteurSimplifieOdt, TakesTextFormattingFromStylesAndTheirParents)
{
    // T2 hangs on Fort, which hangs on Accent, so weight and underline arrive from two levels up.
    // Its own "normal" font style must undo the italic that the surrounding paragraph takes from
    // Citation. A value that is set and one that is missing therefore have to be kept apart.
    const QString automatiques = QStringLiteral(
        R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Citation">)"
        R"(<style:text-properties fo:font-size="10pt"/></style:style>)"
        R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name="Mono" )"
        R"(style:text-line-through-style="solid" fo:color="#ff0000"/></style:style>)"
        R"(<style:style style:name="T2" style:family="text" style:parent-style-name="Fort">)"
        R"(<style:text-properties fo:font-size="200%" fo:font-style="normal"/></style:style>)");
    // The span with the style Inconnu refers to a style that is declared nowhere, and the last
    // paragraph names no style. The first must keep the look of its paragraph, the second must
    // fall back on the default paragraph style.
    const QString corps = QStringLiteral(
        R"(<text:h text:style-name="Heading_20_1" text:outline-level="1">Titre</text:h>)"
        R"(<text:p text:style-name="Standard">simple <text:span text:style-name="T1">barré</text:span> )"
        R"(<text:span text:style-name="Fort">fort</text:span> <text:span text:style-name="Inconnu">inconnu</text:span></text:p>)"
        R"(<text:p text:style-name="P1">cite <text:span text:style-name="T2">double</text:span></text:p>)"
        R"(<text:p>defaut</text:p>)");
    // The font declarations are given only to the styles part, while T1, which uses "Mono", sits
    // in the content. A font name has to be resolved across the two.
    const TexteAttribueLu lu = odt(corps, automatiques, fixtures::stylesOdt(QString::fromLatin1(StylesNommes), {}, {},
                                                                            QString::fromLatin1(PolicesOdt)));
    EXPECT_EQ(lu.texte.string(), QStringLiteral("Titre\nsimple barré fort inconnu\ncite double\ndefaut\n"));

    const QColor bleu(0x33, 0x66, 0x99);
    // Percentages apply to the inherited size. The title takes 130% of Heading's 14, which is
    // 18.2, and "double" takes 200% of the 10 points of its paragraph P1, which is 20, not twice
    // the default 12.
    const struct {
        const char *mot;
        QString famille;
        double taille;
        bool gras, italique;
        int souligne, barre;
        QColor couleur;
    } cas[] = {
        {"Titre", QStringLiteral("Liberation Sans"), 14 * 1.3, true, false, 0, 0, {}},
        {"simple", QStringLiteral("Liberation Serif"), 12, false, false, 0, 0, {}},
        {"barré", QStringLiteral("DejaVu Sans Mono"), 12, false, false, 0, Underline::Single, QColor(255, 0, 0)},
        {"fort", QStringLiteral("Liberation Serif"), 12, true, false, Underline::Single, 0, {}},
        {"inconnu", QStringLiteral("Liberation Serif"), 12, false, false, 0, 0, {}},
        {"cite", QStringLiteral("Liberation Serif"), 10, false, true, 0, 0, bleu},
        {"double", QStringLiteral("Liberation Serif"), 20, true, false, Underline::Single, 0, bleu},
        {"defaut", QStringLiteral("Liberation Serif"), 12, false, false, 0, 0, {}},
    };
    for (const auto &c : cas) {
        // The word goes through fromUtf8 because "barré" holds an accented letter; reading it as
        // Latin-1 would search for two wrong characters instead.
        const Attributes a = lu.texte.attributes(indice(lu.texte, QString::fromUtf8(c.mot)));
        const FontDescriptor f = a.value(Attr::Font).font();
        EXPECT_EQ(f.family, c.famille) << c.mot;
        // The title's size is the result of a multiplication, so it is compared with a tolerance
        // for rounding.
        EXPECT_DOUBLE_EQ(f.pointSize, c.taille) << c.mot;
        EXPECT_EQ(f.bold, c.gras) << c.mot;
        EXPECT_EQ(f.italic, c.italique) << c.mot;
        EXPECT_EQ(a.value(Attr::UnderlineStyle).toInt(), c.souligne) << c.mot;
        EXPECT_EQ(a.value(Attr::StrikethroughStyle).toInt(), c.barre) << c.mot;
        // An absent colour is turned into an invalid QColor, which is what an empty {} in the
        // table stands for.
        EXPECT_EQ(a.contains(Attr::ForegroundColor) ? a.value(Attr::ForegroundColor).toColor() : QColor(), c.couleur)
            << c.mot;
    }
}

TEST(LecteurSimplifieOdt, TakesParagraphFormattingFromStylesAndTheirParents)
{
    // P1 overrides the alignment of Citation and adds a space before, while its indents must still
    // come from the parent. P2 uses the short form fo:margin, which has to fill in the left,
    // right, top and bottom values together.
    const QString automatiques = QStringLiteral(
        R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Citation">)"
        R"(<style:paragraph-properties fo:text-align="end" fo:margin-top="0.5cm"/></style:style>)"
        R"(<style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" )"
        R"(fo:margin="10pt" fo:text-indent="5mm"/></style:style>)");
    const QString corps = QStringLiteral(
        R"(<text:h text:style-name="Heading_20_1">Titre</text:h><text:p text:style-name="Citation">citation</text:p>)"
        R"(<text:p text:style-name="P1">droite</text:p><text:p text:style-name="P2">justifie</text:p>)"
        R"(<text:p text:style-name="Standard">normal</text:p>)");
    const TexteAttribueLu lu = odt(corps, automatiques, fixtures::stylesOdt(QString::fromLatin1(StylesNommes)));
    const double cm = 72 / 2.54;
    const struct {
        const char *mot;
        TextAlignment alignement;
        double tete, premiere, queue, avant, apres;
    } cas[] = {
        {"Titre", TextAlignment::Natural, 0, 0, 0, 12, 6},
        {"citation", TextAlignment::Center, cm, cm - 18, -36, 0, 7.2},
        {"droite", TextAlignment::Right, cm, cm - 18, -36, 0.5 * cm, 7.2},
        {"justifie", TextAlignment::Justified, 10, 10 + 5 * 72 / 25.4, -10, 10, 10},
        {"normal", TextAlignment::Natural, 0, 0, 0, 0, 7.2},
    };
    for (const auto &c : cas) {
        const ParagraphStyle s = styleA(lu.texte, QString::fromLatin1(c.mot));
        EXPECT_EQ(s.alignment, c.alignement) << c.mot;
        // Centimetres and millimetres do not convert to exact binary values, hence a tolerance
        // here and below, while the alignment is compared exactly.
        EXPECT_NEAR(s.headIndent, c.tete, 1e-9) << c.mot;
        EXPECT_NEAR(s.firstLineHeadIndent, c.premiere, 1e-9) << c.mot;
        EXPECT_NEAR(s.tailIndent, c.queue, 1e-9) << c.mot;
        EXPECT_NEAR(s.paragraphSpacingBefore, c.avant, 1e-9) << c.mot;
        EXPECT_NEAR(s.paragraphSpacing, c.apres, 1e-9) << c.mot;
    }
}

TEST(LecteurSimplifieOdt, WhiteSpaceTabsAndLineBreaks)
{
    // White space collapses over the whole paragraph, not within one element: in the row with two
    // spans, the space between them and the one that opens the second count once. Spaces at the
    // paragraph's two ends disappear. A text:s element adds real spaces, so "b", a typed space and
    // one text:s give two.
    const struct {
        const char *corps;
        // Each paragraph ends with a line feed, the last and the empty ones included, so two empty
        // paragraphs give two line feeds. The count of 999999999 spaces is cut to 1000 so that a
        // few bytes of XML cannot ask for a huge text. Form feeds are dropped because U+000C
        // stands for a page break in the texts read from RTF and .doc.
        QString attendu;
    } cas[] = {
        {"<text:p>  un   deux \n trois  </text:p>", QStringLiteral("un deux trois\n")},
        {"<text:p>a<text:s text:c=\"3\"/>b <text:s/>c</text:p>", QStringLiteral("a   b  c\n")},
        {"<text:p>a<text:tab/>b<text:line-break/>c</text:p>", QStringLiteral("a\tb\u2028c\n")},
        {"<text:p>a <text:span>b</text:span> <text:span> c</text:span></text:p>", QStringLiteral("a b c\n")},
        {"<text:p><text:s text:c=\"999999999\"/>x</text:p>", QString(1000, QLatin1Char(' ')) + QStringLiteral("x\n")},
        // Notes, comments, frames and index marks are not text of the paragraph; links,
        // fields and bookmarks around text keep it.
        {"<text:p>a<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>note</text:p>"
         "</text:note-body></text:note><office:annotation><text:p>com</text:p></office:annotation>"
         "<draw:frame><draw:text-box><text:p>cadre</text:p></draw:text-box></draw:frame>"
         "<text:a xlink:href=\"x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">lien</text:a>"
         "<text:page-number>7</text:page-number><text:bookmark-start text:name=\"m\"/>b</text:p>",
         QStringLiteral("alien7b\n")},
        {"<text:p/><text:p></text:p>", QStringLiteral("\n\n")},
        {"<text:section><text:p>dans</text:p></text:section><text:table-of-content><text:index-body>"
         "<text:p>index</text:p></text:index-body></text:table-of-content>",
         QStringLiteral("dans\nindex\n")},
        {"<text:p>a&#12;b&#x1d;c</text:p>", QStringLiteral("abc\n")},
    };
    // A missing attribute, such as the count of a single text:s, is part of what these rows check.
    // The bodies are therefore given as XML rather than built by a helper that would fill it in.
    for (const auto &c : cas)
        EXPECT_EQ(odt(QString::fromUtf8(c.corps)).texte.string(), c.attendu) << c.corps;
}

TEST(LecteurSimplifieOdt, ListsBecomeParagraphsWithTheirMarkers)
{
    // Level 1 writes letters between parentheses. Level 2 shows two levels, so its label joins the
    // parent's number and its own as b.1. and takes only its own suffix: the parentheses of level
    // 1 are not repeated. The custom raw string delimiter x is needed because that line contains a
    // parenthesis followed by a quote.
    const QString automatiques = QStringLiteral(
        R"(<text:list-style style:name="L1">)"
        R"x(<text:list-level-style-number text:level="1" style:num-prefix="(" style:num-suffix=")" style:num-format="a">)x"
        R"(<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">)"
        R"(<style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1cm" )"
        R"(fo:text-indent="-0.5cm" fo:margin-left="1cm"/></style:list-level-properties></text:list-level-style-number>)"
        R"(<text:list-level-style-number text:level="2" style:num-suffix="." style:num-format="1" text:display-levels="2"/>)"
        R"(</text:list-style>)"
        R"(<text:list-style style:name="L2"><text:list-level-style-bullet text:level="1" text:bullet-char="–"/></text:list-style>)");
    // The lists are placed so that each rule of numbering is met in turn: a second paragraph in an
    // item, a nested list, a header without a number, a list that continues after ordinary text,
    // one that starts at 5, an item with its own written number, and a list without a style.
    const QString corps = QStringLiteral(
        R"(<text:list text:style-name="L1"><text:list-item><text:p>un</text:p><text:p>suite</text:p></text:list-item>)"
        R"(<text:list-item><text:p>deux</text:p><text:list><text:list-item><text:p>sous</text:p></text:list-item>)"
        R"(<text:list-item><text:p>sous2</text:p></text:list-item></text:list></text:list-item>)"
        R"(<text:list-header><text:p>entete</text:p></text:list-header></text:list>)"
        R"(<text:p>entre</text:p>)"
        R"(<text:list text:style-name="L1" text:continue-numbering="true"><text:list-item><text:p>trois</text:p></text:list-item></text:list>)"
        R"(<text:list text:style-name="L1"><text:list-item text:start-value="5"><text:p>cinq</text:p></text:list-item>)"
        R"(<text:list-item><text:number>VI.</text:number><text:p>six</text:p></text:list-item></text:list>)"
        R"(<text:list text:style-name="L2"><text:list-item><text:p>puce</text:p></text:list-item></text:list>)"
        R"(<text:list><text:list-item><text:p>sansstyle</text:p></text:list-item></text:list>)");
    const TexteAttribueLu lu = odt(corps, automatiques);
    // Item paragraphs that carry a label begin with a tab, the label and another tab. The third
    // list item is (c) because it continues after (b), and the start value 5 gives (e). "VI." is
    // taken as written instead of (f). A list without a style gets a round bullet.
    EXPECT_EQ(lu.texte.string(),
              QStringLiteral("\t(a)\tun\nsuite\n\t(b)\tdeux\n\tb.1.\tsous\n\tb.2.\tsous2\nentete\nentre\n"
                             "\t(c)\ttrois\n\t(e)\tcinq\n\tVI.\tsix\n\t–\tpuce\n\t•\tsansstyle\n"));

    // The marker and its tabs are marked as such; the item's text is not.
    const int marque = indice(lu.texte, QStringLiteral("(a)"));
    // This mark lets later code tell a generated label from typed text, since both are plain
    // characters of the same string.
    EXPECT_TRUE(lu.texte.attribute(AttributsVL::marqueListe(), marque).toBool());
    EXPECT_FALSE(lu.texte.attribute(AttributsVL::marqueListe(), indice(lu.texte, QStringLiteral("un"))).isValid());

    // Paragraphs of one list level share one list object; the marker stands at the
    // label's place and the text at the tab position.
    const ParagraphStyle un = styleA(lu.texte, QStringLiteral("un"));
    // Asserted because the checks below take the first list; without it an empty list would stop
    // the whole test program.
    ASSERT_EQ(un.textLists.size(), 1);
    EXPECT_EQ(styleA(lu.texte, QStringLiteral("deux")).textLists, un.textLists);
    EXPECT_EQ(styleA(lu.texte, QStringLiteral("trois")).textLists, un.textLists);
    // A list that does not continue the previous one needs a new object although its style is the
    // same. Sharing would join the numbering of two separate lists. The nested item also has
    // another object, as it belongs to another level.
    EXPECT_NE(styleA(lu.texte, QStringLiteral("cinq")).textLists, un.textLists);
    EXPECT_NE(styleA(lu.texte, QStringLiteral("sous")).textLists, un.textLists);
    // The list object's format is a letter and a period, while the label in the text keeps the
    // parentheses of the file. The two are separate, and the string alone does not show what the
    // object holds.
    EXPECT_EQ(un.textLists.first()->markerFormat(), QStringLiteral("{lower-alpha}."));
    const double cm = 72 / 2.54;
    EXPECT_NEAR(un.headIndent, cm, 1e-9);
    // The first line starts at 0 because the leading tab does the moving. The label's place is the
    // margin of 1 cm less the indent of 0.5 cm, so the first stop is at 0.5 cm and the second, at
    // 1 cm, aligns the text with the lines below it.
    EXPECT_EQ(un.firstLineHeadIndent, 0);
    ASSERT_EQ(un.tabStops.size(), 2);
    EXPECT_NEAR(un.tabStops[0].location, 0.5 * cm, 1e-9);
    EXPECT_NEAR(un.tabStops[1].location, cm, 1e-9);
    // A second paragraph of an item is indented with it, without a marker or a list.
    const ParagraphStyle suite = styleA(lu.texte, QStringLiteral("suite"));
    EXPECT_NEAR(suite.headIndent, cm, 1e-9);
    EXPECT_NEAR(suite.firstLineHeadIndent, cm, 1e-9);
    EXPECT_TRUE(suite.textLists.isEmpty());
    EXPECT_TRUE(styleA(lu.texte, QStringLiteral("entre")).textLists.isEmpty());
}

TEST(LecteurSimplifieOdt, TablesBecomeTextTables)
{
    // Only two of the three columns have a width. Tab.B1 takes padding, colour and borders from
    // Tab.A1 and removes the left border alone, so sides have to be inherited one by one.
    const QString automatiques = QStringLiteral(
        R"(<style:style style:name="Tab.A" style:family="table-column"><style:table-column-properties style:column-width="2in"/></style:style>)"
        R"(<style:style style:name="Tab.B" style:family="table-column"><style:table-column-properties style:column-width="1in"/></style:style>)"
        R"(<style:style style:name="Tab.A1" style:family="table-cell"><style:table-cell-properties fo:padding="0.1in" )"
        R"(fo:border="0.5pt solid #ff0000" fo:background-color="#eeeeee" style:vertical-align="middle"/></style:style>)"
        R"(<style:style style:name="Tab.B1" style:family="table-cell" style:parent-style-name="Tab.A1">)"
        R"(<style:table-cell-properties fo:border-left="none"/></style:style>)");
    // The second row opens with a cell of two rows by two columns, followed by one covered cell.
    // The third row has two covered cells written as a single repeated element. The reader must
    // count both forms as occupied columns to place what comes after them. The last cell of the
    // second row contains a table of its own.
    const QString corps = QStringLiteral(
        R"(<text:p>avant</text:p><table:table table:name="Tab"><table:table-column table:style-name="Tab.A"/>)"
        R"(<table:table-column table:style-name="Tab.B"/><table:table-column/>)"
        R"(<table:table-header-rows><table:table-row><table:table-cell table:style-name="Tab.A1"><text:p>a1</text:p></table:table-cell>)"
        R"(<table:table-cell table:style-name="Tab.B1"><text:p>b1</text:p><text:p>b1bis</text:p></table:table-cell>)"
        R"(<table:table-cell/></table:table-row></table:table-header-rows>)"
        R"(<table:table-row><table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2"><text:p>fusion</text:p></table:table-cell>)"
        R"(<table:covered-table-cell/><table:table-cell><table:table><table:table-row><table:table-cell><text:p>n1</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>n2</text:p></table:table-cell></table:table-row></table:table></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:covered-table-cell table:number-columns-repeated="2"/><table:table-cell><text:p>c3</text:p></table:table-cell></table:table-row>)"
        R"(</table:table><text:p>apres</text:p>)");
    const TexteAttribueLu lu = odt(corps, automatiques);
    // The cells come row by row, one paragraph after the other. The empty third cell of the header
    // row is the extra line feed after "b1bis". Covered cells add nothing, or there would be more
    // of them around "fusion".
    EXPECT_EQ(lu.texte.string(), QStringLiteral("avant\na1\nb1\nb1bis\n\nfusion\nn1\nn2\nc3\napres\n"));

    EXPECT_EQ(celluleA(lu.texte, QStringLiteral("avant")), nullptr);
    EXPECT_EQ(celluleA(lu.texte, QStringLiteral("apres")), nullptr);
    const auto a1 = celluleA(lu.texte, QStringLiteral("a1"));
    // The assertions stop the test before a null cell or table is used; an EXPECT would carry on
    // and crash.
    ASSERT_TRUE(a1);
    const TextTablePtr table = a1->table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfColumns(), 3);
    // The numbers are the first row, the row span, the first column and the column span. "c3" is
    // in column 2 because the two covered cells before it take columns 0 and 1. "n1" and "n2" both
    // have the place of the outer cell that contains their table.
    const struct {
        const char *mot;
        int ligne, lignes, colonne, colonnes;
    } places[] = {
        {"a1", 0, 1, 0, 1}, {"b1", 0, 1, 1, 1}, {"fusion", 1, 2, 0, 2}, {"n1", 1, 1, 2, 1}, {"n2", 1, 1, 2, 1},
        {"c3", 2, 1, 2, 1},
    };
    for (const auto &p : places) {
        const auto c = celluleA(lu.texte, QString::fromLatin1(p.mot));
        ASSERT_TRUE(c) << p.mot;
        // The same table object is required, not an equal one, since it is what ties the cells
        // together into one table.
        EXPECT_EQ(c->table(), table) << p.mot;
        EXPECT_EQ(c->startingRow(), p.ligne) << p.mot;
        EXPECT_EQ(c->rowSpan(), p.lignes) << p.mot;
        EXPECT_EQ(c->startingColumn(), p.colonne) << p.mot;
        EXPECT_EQ(c->columnSpan(), p.colonnes) << p.mot;
        // A table inside a cell gives plain paragraphs of that cell.
        EXPECT_EQ(styleA(lu.texte, QString::fromLatin1(p.mot)).textBlocks.size(), 1) << p.mot;
    }
    // Two paragraphs are in one cell because they share one block object. Two blocks with equal
    // positions would describe two cells in the same place.
    EXPECT_EQ(celluleA(lu.texte, QStringLiteral("b1")), celluleA(lu.texte, QStringLiteral("b1bis")));
    EXPECT_EQ(celluleA(lu.texte, QStringLiteral("n1")), celluleA(lu.texte, QStringLiteral("n2")));
    // The empty cell has its empty paragraph.
    const int vide = indice(lu.texte, QStringLiteral("b1bis\n")) + 6;
    // The offset of 6 skips "b1bis" and its line feed, and so lands on the lone line feed that
    // makes up the empty cell.
    const ParagraphStyle styleVide = lu.texte.attribute(Attr::ParagraphStyle, vide).paragraphStyle();
    ASSERT_EQ(styleVide.textBlocks.size(), 1);
    const auto cellVide = std::dynamic_pointer_cast<TextTableBlock>(styleVide.textBlocks.last());
    ASSERT_TRUE(cellVide);
    EXPECT_EQ(cellVide->startingColumn(), 2);

    // Widths, padding, borders and background from the cell and column styles.
    const double pouce = 72;
    EXPECT_NEAR(a1->width(TextBlock::Padding, TextBlock::MinX), 0.1 * pouce, 1e-9);
    // The column is 144 points wide. Two paddings of 7.2 and two borders of 0.5 come off it, which
    // leaves 128.6 for the content.
    EXPECT_NEAR(a1->contentWidth(), 2 * pouce - 2 * 0.1 * pouce - 1, 1e-9);
    EXPECT_EQ(a1->width(TextBlock::Border, TextBlock::MinX), 0.5);
    EXPECT_EQ(a1->borderColor(TextBlock::MinX), QColor(255, 0, 0));
    EXPECT_EQ(a1->backgroundColor(), QColor(0xee, 0xee, 0xee));
    EXPECT_EQ(a1->verticalAlignment(), TextBlock::Middle);
    const auto b1 = celluleA(lu.texte, QStringLiteral("b1"));
    EXPECT_EQ(b1->width(TextBlock::Border, TextBlock::MinX), 0);
    // The right border still comes from the parent style; only the left one was removed.
    EXPECT_EQ(b1->width(TextBlock::Border, TextBlock::MaxX), 0.5);
    // The merged cell covers the columns of 2 and 1 inches, 216 points in all. It has no cell
    // style, so a padding of 2.85 a side and no border come off, which gives 210.3.
    EXPECT_NEAR(celluleA(lu.texte, QStringLiteral("fusion"))->contentWidth(), 3 * pouce - 2 * 2.85, 1e-9);

    // A file that leaves out the covered cells keeps its grid.
    const TexteAttribueLu sansCouvertes = odt(QStringLiteral(
        R"(<table:table><table:table-row><table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="2">)"
        R"(<text:p>large</text:p></table:table-cell><table:table-cell><text:p>droite</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell><text:p>dessous</text:p></table:table-cell></table:table-row></table:table>)"));
    // The spanning cell takes columns 0 and 1 in both rows even though no covered cell says so.
    // "droite" follows it in the first row, and "dessous", the only cell written in the second,
    // has to step over the same two columns.
    EXPECT_EQ(celluleA(sansCouvertes.texte, QStringLiteral("droite"))->startingColumn(), 2);
    EXPECT_EQ(celluleA(sansCouvertes.texte, QStringLiteral("dessous"))->startingColumn(), 2);
    EXPECT_EQ(celluleA(sansCouvertes.texte, QStringLiteral("dessous"))->startingRow(), 1);
}

TEST(LecteurSimplifieOdt, PageSizeAndMarginsFromTheFirstParagraphsMasterPage)
{
    // The first layout gives four different margins, so that two sides swapped by mistake would
    // show. The second uses the short form, which must fill in the same four values.
    const QString miseEnPage = QStringLiteral(
        R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" )"
        R"(fo:margin-top="2cm" fo:margin-bottom="1.5cm" fo:margin-left="2.5cm" fo:margin-right="1in"/></style:page-layout>)"
        R"(<style:page-layout style:name="pm2"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" )"
        R"(fo:margin="36pt"/></style:page-layout>)");
    // A paragraph leads to its page in three steps: its style names a master page, the master page
    // names a layout, and the layout holds the sizes.
    const QString maitresses = QStringLiteral(R"(<style:master-page style:name="Standard" style:page-layout-name="pm1"/>)"
                                              R"(<style:master-page style:name="Lettre" style:page-layout-name="pm2"/>)");
    const QByteArray styles = fixtures::stylesOdt(QString(), miseEnPage, maitresses);
    const double cm = 72 / 2.54;

    // This paragraph names no master page. The layout expected is that of Standard, which is also
    // the first one declared.
    const TexteAttribueLu standard = odt(QStringLiteral("<text:p>x</text:p>"), {}, styles);
    const AttributsDocument attendu{QSizeF(21 * cm, 29.7 * cm), 2 * cm, 1.5 * cm, 2.5 * cm, 72.0};
    // The paper size is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(standard.attributs.taillePapier);
    EXPECT_NEAR(standard.attributs.taillePapier->width(), attendu.taillePapier->width(), 1e-9);
    EXPECT_NEAR(standard.attributs.taillePapier->height(), attendu.taillePapier->height(), 1e-9);
    EXPECT_NEAR(*standard.attributs.margeHaut, *attendu.margeHaut, 1e-9);
    EXPECT_NEAR(*standard.attributs.margeBas, *attendu.margeBas, 1e-9);
    EXPECT_NEAR(*standard.attributs.margeGauche, *attendu.margeGauche, 1e-9);
    EXPECT_NEAR(*standard.attributs.margeDroite, *attendu.margeDroite, 1e-9);

    // The master page is named by an automatic style of the content, while the page itself is
    // described in the styles part. A heading counts as a first paragraph too.
    const TexteAttribueLu lettre =
        odt(QStringLiteral(R"(<text:h text:style-name="P1">x</text:h>)"),
            QStringLiteral(R"(<style:style style:name="P1" style:family="paragraph" style:master-page-name="Lettre"/>)"),
            styles);
    // Compared exactly, unlike the page above: 8.5 and 11 inches times 72 are whole numbers, and
    // the margins are already in points.
    EXPECT_EQ(lettre.attributs, (AttributsDocument{QSizeF(612, 792), 36.0, 36.0, 36.0, 36.0}));

    // Without a page layout the attributes stay empty instead of taking a default, so that the
    // document built from them can choose its own page.
    EXPECT_EQ(odt(QStringLiteral("<text:p>x</text:p>")).attributs, AttributsDocument());
}

TEST(LecteurSimplifieOdt, DamagedAndHostilePackages)
{
    // Not an archive, no content, content that is not XML.
    EXPECT_EQ(erreurDe([] { lireTexteAttribue(QByteArray("pas un zip"), TypeTexteAttribue::Odt); }),
              QStringLiteral("Zip 1: pas un fichier zip"));
    // The archive is valid here and only the content is broken, by an element that is never
    // closed. The domain of the error therefore changes from Zip to Odt.
    EXPECT_EQ(erreurDe([] {
                  lireTexteAttribue(fixtures::paquetOdt(QByteArray("<a>"), fixtures::stylesOdt(QString())),
                                    TypeTexteAttribue::Odt);
              }),
              QStringLiteral("Odt 1: pas de contenu de document"));
    // Written by hand, since this archive must lack the content part. With nothing to take text
    // from, it is refused with the same error as unreadable content.
    ZipEcriture sansContenu(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    sansContenu.ajouter(QStringLiteral("styles.xml"), fixtures::stylesOdt(QString()));
    EXPECT_EQ(erreurDe([&] { lireTexteAttribue(sansContenu.terminer(), TypeTexteAttribue::Odt); }),
              QStringLiteral("Odt 1: pas de contenu de document"));
    // Content holding a reference to the null character, which no XML document may hold: the
    // parser would silently end the text there.
    EXPECT_EQ(erreurDe([] {
                  lireTexteAttribue(fixtures::odt(QStringLiteral("<text:p>avant&#0;apres</text:p>"), QString(), QByteArray()),
                                    TypeTexteAttribue::Odt);
              }),
              QStringLiteral("Odt 1: pas de contenu de document"));
    // A styles part that is not XML is only missing.
    EXPECT_EQ(lireTexteAttribue(fixtures::paquetOdt(fixtures::contenuOdt(QStringLiteral("<text:p>ok</text:p>")),
                                                    QByteArray("<<<")),
                                TypeTexteAttribue::Odt)
                  .texte.string(),
              QStringLiteral("ok\n"));

    // Styles whose parents loop: each chain stops where it comes back.
    const QString boucle = QStringLiteral(
        R"(<style:style style:name="A" style:family="paragraph" style:parent-style-name="B">)"
        R"(<style:text-properties fo:font-weight="bold"/></style:style>)"
        R"(<style:style style:name="B" style:family="paragraph" style:parent-style-name="A">)"
        R"(<style:text-properties fo:font-style="italic" fo:font-size="50%"/></style:style>)"
        R"(<style:style style:name="C" style:family="text" style:parent-style-name="C"/>)");
    // A and B name each other as parent, and C names itself. A's style has to give what both A and
    // B set, with each visited once.
    const TexteAttribueLu cycle = odt(
        QStringLiteral(R"(<text:p text:style-name="A">a<text:span text:style-name="C">c</text:span></text:p>)"), boucle);
    const FontDescriptor f = cycle.texte.attribute(Attr::Font, 0).font();
    EXPECT_TRUE(f.bold);
    EXPECT_TRUE(f.italic);
    // B's 50% of the default 12 gives 6. A second turn round the loop would halve it again to 3,
    // so the size shows that the chain was followed only once.
    EXPECT_EQ(f.pointSize, 6);
    EXPECT_EQ(cycle.texte.string(), QStringLiteral("ac\n"));

    // Spans and lists nested far deeper than the reader follows.
    const int profondeur = 5000;
    // Built in a loop because the tags must be properly closed: the XML itself is well formed, and
    // only its depth is out of the ordinary.
    QString spans;
    for (int k = 0; k < profondeur; ++k)
        spans += QStringLiteral("<text:span>");
    spans += QStringLiteral("fond");
    for (int k = 0; k < profondeur; ++k)
        spans += QStringLiteral("</text:span>");
    const TexteAttribueLu spansProfonds = odt(QStringLiteral("<text:p>haut") + spans + QStringLiteral("</text:p>"));
    // The text before the deep part and the end of the paragraph are kept. The word at the bottom
    // is dropped as a whole rather than attached to an outer level.
    EXPECT_EQ(spansProfonds.texte.string(), QStringLiteral("haut\n"));
    EXPECT_EQ(spansProfonds.remarques, QStringList{LecteurSimplifie::remarqueTropProfond()}) << "what is left out is said";
    QString listes;
    for (int k = 0; k < profondeur; ++k)
        listes += QStringLiteral("<text:list><text:list-item>");
    listes += QStringLiteral("<text:p>fond</text:p>");
    for (int k = 0; k < profondeur; ++k)
        listes += QStringLiteral("</text:list-item></text:list>");
    // The paragraph after the lists shows that reading goes on at the right place once the deep
    // part has been passed over.
    const TexteAttribueLu profond = odt(listes + QStringLiteral("<text:p>apres</text:p>"));
    // Only the missing word and the end of the text are checked here, since the lists above the
    // limit may leave paragraphs of their own.
    EXPECT_FALSE(profond.texte.string().contains(QStringLiteral("fond")));
    EXPECT_TRUE(profond.texte.string().endsWith(QStringLiteral("apres\n")));
    EXPECT_EQ(profond.remarques, QStringList{LecteurSimplifie::remarqueTropProfond()});
    // The order counts: the remarks made while reading come first, then the general one that
    // document() adds for this file type.
    EXPECT_EQ(LecteurSimplifie::document(profond, TypeTexteAttribue::Odt).remarques,
              (QStringList{QStringLiteral("contenu imbriqué trop profondément non repris"), LecteurSimplifie::remarque()}));

    // Repeated rows and columns: bounded grids.
    const TexteAttribueLu repete = odt(QStringLiteral(
        R"(<table:table><table:table-column table:number-columns-repeated="2000000000"/>)"
        R"(<table:table-row table:number-rows-repeated="2000000000"><table:table-cell><text:p>x</text:p></table:table-cell>)"
        R"(</table:table-row></table:table>)"));
    // Found through the first "x", so this also shows that the text was placed in a cell in spite
    // of the cut.
    const auto cellule = celluleA(repete.texte, QStringLiteral("x"));
    ASSERT_TRUE(cellule);
    EXPECT_EQ(cellule->table()->numberOfColumns(), LecteurOdt::ColonnesMax);
    // Each row holds "x" and a line feed, two characters, so the length gives the number of rows
    // kept: LignesMax out of the two thousand million asked for.
    EXPECT_EQ(repete.texte.length(), 2 * LecteurOdt::LignesMax);

    // Tables inside repeated cells of repeated rows, each repeating its own: the work is
    // bounded, and the reading ends with part of the text.
    const TexteAttribueLu multiplie = odt(QStringLiteral(
        R"(<table:table><table:table-row table:number-rows-repeated="10000">)"
        R"(<table:table-cell table:number-columns-repeated="64"><table:table><table:table-row table:number-rows-repeated="10000">)"
        R"(<table:table-cell table:number-columns-repeated="64"><text:p>y</text:p></table:table-cell>)"
        R"(</table:table-row></table:table></table:table-cell></table:table-row></table:table>)"));
    EXPECT_GT(multiplie.texte.length(), 0);
    // 2 * 10000 * 64 is the 1280000 characters that a single outer cell would give if its inner
    // table were written out in full, and the file asks for 640000 such cells. A limit on each
    // table alone would not be enough, since the repeats multiply; the total has to be limited.
    EXPECT_LT(multiplie.texte.length(), 2 * 10000 * 64);
    EXPECT_EQ(multiplie.remarques, QStringList{LecteurSimplifie::remarqueTropLong()}) << "the end left out is said";
    EXPECT_EQ(LecteurSimplifie::remarqueTropLong(), QStringLiteral("fin du document non reprise : texte trop long"));
}

// ---- .doc ------------------------------------------------------------------------------------

TEST(LecteurSimplifieDoc, TakesTheMainTextWithItsParagraphEnds)
{
    // Paragraph marks are carriage returns in the file and line feeds in the result. Literals are
    // split after \x07 and \x01 because the letters a to f that follow would be read as more
    // hexadecimal digits. The second row spreads its text over two pieces with different flags,
    // which must be joined in order.
    const struct {
        QList<fixtures::DocWord::Piece> pieces;
        // A cell mark becomes a tab, but the mark of a row's last cell and the row's own mark
        // together give a single line feed. In a field, \x13 opens, \x14 separates instruction
        // from result and \x15 closes. The 2 is dropped although it is a result, because its field
        // lies in the instruction of the IF. The TOC field has no result and leaves nothing.
        QString attendu;
        // Set for one row only, whose text must come out the same as it would without it.
        bool tableMini = false;
    } cas[] = {
        {{{QStringLiteral("Un\rDeux\r"), true}}, QStringLiteral("Un\nDeux\n")},
        {{{QStringLiteral("Caf\u00E9 "), true}, {QStringLiteral("€ 😀\r"), false}}, QStringLiteral("Café € 😀\n")},
        {{{QStringLiteral("ligne\vsuite\x0Cpage\r"), true}}, QStringLiteral("ligne\u2028suite\u000Cpage\n")},
        // Table cells and row ends.
        {{{QStringLiteral("a\x07" "b\x07\x07" "c\x07" "d\x07\x07" "fin\r"), true}}, QStringLiteral("a\tb\nc\td\nfin\n")},
        // Fields: the result, not the instruction, nested ones too.
        {{{QStringLiteral("voir \x13 HYPERLINK \"x\" \x14lien\x15 et \x13 IF \x13 PAGE \x14 2\x15 \x14oui\x15 ; "
                          "\x13 TOC \x15" "fin\r"),
           true}},
         QStringLiteral("voir lien et oui ; fin\n")},
        // Pictures, note marks, drawn objects, optional hyphens dropped; a non-breaking one kept.
        {{{QStringLiteral("a\x01" "b\x02" "c\x08" "d\x1F" "e\x1E" "f\r"), true}}, QStringLiteral("abcde\u2011f\n")},
        {{{QStringLiteral("petit\r"), true}}, QStringLiteral("petit\n"), true},
        {{{QString(), true}}, QString()},
    };
    for (const auto &c : cas) {
        fixtures::DocWord d;
        d.pieces = c.pieces;
        d.tableMini = c.tableMini;
        const TexteAttribueLu lu = lireTexteAttribue(d.fichier(), TypeTexteAttribue::Doc);
        EXPECT_EQ(lu.texte.string(), c.attendu);
        // No page attributes are reported for this format, so the document opened from it uses the
        // default page.
        EXPECT_EQ(lu.attributs, AttributsDocument());
    }

    // Only the main document's characters: the footnotes and headers after them are not.
    fixtures::DocWord notes;
    notes.pieces = {{QStringLiteral("Corps\rNote\r"), true}};
    // "Corps" and its paragraph mark make 6 characters. The pieces hold 11, so the reader must
    // stop at this count and not at the end of the pieces.
    notes.ccpText = 6;
    EXPECT_EQ(texteDoc(notes.fichier()), QStringLiteral("Corps\n"));

    // The text takes the attributes given for text without formatting.
    fixtures::DocWord simple;
    simple.pieces = {{QStringLiteral("x\r"), true}};
    const Attributes corps{{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11)}};
    const TexteAttribueLu lu = lireTexteAttribue(simple.fichier(), TypeTexteAttribue::Doc, corps);
    // The attributes of the caller are all the formatting this text has, as with plain text.
    EXPECT_EQ(lu.texte.runAttributes(0), corps);
}

TEST(LecteurSimplifieDoc, RefusesWhatItCannotFollowWithAFrenchError)
{
    // Returns the error as one string, so a single comparison covers domain, code and description.
    // An empty result would mean that the damaged file was accepted.
    const auto lire = [](const QByteArray &octets) {
        return erreurDe([&] { lireTexteAttribue(octets, TypeTexteAttribue::Doc); });
    };
    // The two messages separate a file that is not a Word document at all from one that is
    // recognised but whose structure cannot be followed.
    const QString pasDoc = QStringLiteral("Doc 1: pas un document Word 97-2003");
    const QString illisible = QStringLiteral("Doc 4: structure du document illisible");

    EXPECT_EQ(lire(QByteArray("{\\rtf1 pas un doc}")), pasDoc);
    EXPECT_EQ(lire(QByteArray()), pasDoc);
    // A compound file without a Word document in it (an embedded one does not count).
    fixtures::Composite autre;
    autre.flux = {{QStringLiteral("Workbook"), QByteArray(5000, 'x'), false}};
    EXPECT_EQ(lire(autre.fichier()), pasDoc);

    fixtures::DocWord chiffre;
    chiffre.pieces = {{QStringLiteral("secret\r"), true}};
    // The password must be noticed before the text is read, or the encrypted bytes would come out
    // as characters.
    chiffre.chiffre = true;
    EXPECT_EQ(lire(chiffre.fichier()), QStringLiteral("Doc 2: document Word protégé par un mot de passe"));

    fixtures::DocWord ancien;
    ancien.pieces = {{QStringLiteral("1995\r"), true}};
    ancien.nFib = 104;
    EXPECT_EQ(lire(ancien.fichier()), QStringLiteral("Doc 3: document Word antérieur à Word 97"));

    // A piece table that is not one.
    fixtures::DocWord d;
    d.pieces = {{QStringLiteral("texte\r"), true}};
    // The positions used below come from d.composite after the file has been built, so this call
    // has to stay ahead of them.
    QByteArray bon = d.fichier();
    // Offset in the file of the second stream, whose first bytes are the modifiers, followed by
    // the piece table. The offsets added below count from here.
    const qsizetype table = fixtures::Composite::position(d.composite.debuts[1]);
    QByteArray mauvais = bon;
    mauvais[table] = '\x07'; // neither modifiers nor a piece table
    EXPECT_EQ(lire(mauvais), illisible);
    // Starts again from the good file, so that each case carries a single kind of damage and the
    // error can be put down to it.
    mauvais = bon;
    // The length is the 32-bit number at offset 6, just ahead of the positions that begin at 10.
    // The value is close to the largest 32 bits can hold, so adding an offset to it in 32 bits
    // would wrap round and seem to fit.
    fixtures::poser32(mauvais, table + 6, 0xFFFFFFF0u); // a piece table longer than its stream
    EXPECT_EQ(lire(mauvais), illisible);
    mauvais = bon;
    // Read as a signed 16-bit number, 0x8000 is -32768. Stepping over the modifiers by that length
    // would move backwards, ahead of the start of the stream.
    fixtures::poser16(mauvais, table + 1, 0x8000); // modifiers of a negative length
    EXPECT_EQ(lire(mauvais), illisible);
    // A header that gives another sector size.
    mauvais = bon;
    // The field holds a power of two, so 30 would mean sectors of a thousand million bytes. It has
    // to be refused before a size or an offset is worked out from it.
    fixtures::poser16(mauvais, 0x1E, 30);
    EXPECT_EQ(lire(mauvais), illisible);
    // Cut in the middle of the header.
    EXPECT_EQ(lire(bon.left(300)), pasDoc);
}

TEST(LecteurSimplifieDoc, BrokenCompoundFileChainsEndInBoundedWork)
{
    fixtures::DocWord d;
    d.pieces = {{QStringLiteral("Bonjour\r"), true}};
    const QByteArray bon = d.fichier();
    // Asserted first: if the undamaged file could not be read, the cases below would accept an
    // error for the wrong reason.
    ASSERT_EQ(texteDoc(bon), QStringLiteral("Bonjour\n"));
    // These are sector numbers, not offsets. Composite::position turns one into a place in the
    // file, and Composite::entreeFat gives the place of its entry in the allocation table, which
    // names the next sector of a chain.
    const quint32 word = d.composite.debuts[0];
    const quint32 repertoire = d.composite.secteurRepertoire;

    // Works on a copy of the good file, so damage from one case does not carry over into the next.
    const auto avec = [&](const std::function<void(QByteArray &)> &abimer) {
        QByteArray o = bon;
        abimer(o);
        return o;
    };
    // For a loop, the sector's entry is made to name the sector itself. A reader that waited for
    // the end mark would never stop, so it has to limit the number of steps or notice the return.
    const QByteArray cas[] = {
        // The WordDocument stream's chain loops back on itself after its first sector.
        avec([&](QByteArray &o) { fixtures::poser32(o, fixtures::Composite::entreeFat(word), word); }),
        // It goes to a sector past the end of the file.
        avec([&](QByteArray &o) { fixtures::poser32(o, fixtures::Composite::entreeFat(word), 0x00FFFFFFu); }),
        // The directory's chain loops.
        avec([&](QByteArray &o) { fixtures::poser32(o, fixtures::Composite::entreeFat(repertoire), repertoire); }),
        // Stream sizes far beyond the file.
        avec([&](QByteArray &o) {
            // Directory entries are 128 bytes long, so adding 128 reaches the second one, and its
            // size field is at 0x78. Memory must not be reserved on the strength of this number
            // alone.
            fixtures::poser32(o, fixtures::Composite::position(repertoire) + 128 + 0x78, 0xFFFFFFF0u);
        }),
        // Sibling links that point back at the root's child.
        avec([&](QByteArray &o) { fixtures::poser32(o, fixtures::Composite::position(repertoire) + 256 + 0x48, 1); }),
        // The DIFAT's chain loops, the FAT's sector list points past the file.
        avec([&](QByteArray &o) {
            // Offset 0x44 gives the first sector of the list's extension and 0x48 the number of
            // such sectors, here a million where the file has only a few.
            fixtures::poser32(o, 0x44, 0);
            fixtures::poser32(o, 0x48, 1000000);
            // Starts at 1 to keep the first of the 109 entries in the header, which leads to the
            // real allocation table. The read then gets as far as the damaged entries instead of
            // failing at once.
            for (int k = 1; k < 109; ++k)
                fixtures::poser32(o, 0x4C + 4 * k, 0x7FFFFFFF);
        }),
        // A text length far beyond the pieces.
        avec([&](QByteArray &o) {
            fixtures::poser32(o, fixtures::Composite::position(word) + 0x4C, 0x7FFFFFFF);
        }),
        // A piece that starts past the end of its stream.
        avec([&](QByteArray &o) {
            const qsizetype table = fixtures::Composite::position(d.composite.debuts[1]);
            // 10 bytes lead to the positions, the two positions take 8 and the piece's first field
            // 2, so its start in the stream is at offset 20.
            fixtures::poser32(o, table + 10 + 8 + 2, 0x3FFFFFF0u); // after the modifiers and the two positions
        }),
        // Cut short.
        bon.left(bon.size() - 1000),
        bon.left(1024),
    };
    for (const QByteArray &o : cas) {
        // Either an error or part of the text: never more than the file holds.
        try {
            const QString t = texteDoc(o);
            // 8 is the length of "Bonjour" with its line feed. A longer text would mean that a
            // loop repeated it or that bytes from elsewhere were read as text.
            EXPECT_LE(t.size(), 8);
            // Only the first seven characters are compared, which leaves the last one free. An
            // empty text is accepted as well, since the damage may hide the whole stream.
            EXPECT_TRUE(QStringLiteral("Bonjour\n").startsWith(t.left(7)) || t.isEmpty()) << t.toStdString();
        } catch (const ErreurWord &e) {
            // Damage to the container must be reported under the same domain as damage to the
            // document, so that callers have one kind of error to handle for this format.
            EXPECT_EQ(e.domaine, QStringLiteral("Doc"));
            EXPECT_FALSE(e.description.isEmpty());
        }
    }
}

TEST(LecteurSimplifieDoc, ReadsADocWrittenByLibreOffice)
{
    // An empty path means that the program was not found. The test is then skipped, not failed,
    // because the converter is not part of what is tested.
    if (programmes::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the .doc it writes cannot be made";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DocumentTexte document;
    // The samples mix accents, typographic signs, Greek and Cyrillic, which no single Windows code
    // page covers, and an empty paragraph, which would be easy to lose on the way.
    const QStringList paragraphes{QStringLiteral("Premier paragraphe"), QStringLiteral("Deuxième — été, « œuvre »"),
                                  QStringLiteral("Ελληνικά и кириллица"), QString(), QStringLiteral("Fin")};
    MutableAttributedString corps;
    for (const QString &p : paragraphes)
        corps.append(p + QLatin1Char('\n'), Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11)}});
    // The body is taken as a copy of the string being built, once the last paragraph has been
    // added.
    document.corps = corps.copy();
    const QString docx = dir.filePath(QStringLiteral("source.docx"));
    ASSERT_TRUE(testsupport::writeFile(docx, EcrivainDocx::ecrire(document)));
    // The part after the colon names the export filter. It asks for the Word 97 binary format, the
    // one this reader accepts.
    const auto r = programmes::convertir(dir.path(), {docx}, QStringLiteral("doc:MS Word 97"));
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray octets = testsupport::readFile(dir.filePath(QStringLiteral("source.doc")));
    // Checked apart from the exit code, and with the converter's output shown, so that a
    // conversion that left no file is not mistaken for a fault in the reader.
    ASSERT_FALSE(octets.isEmpty()) << r.out.constData() << r.err.constData();

    const TexteAttribueLu lu = lireTexteAttribue(octets, TypeTexteAttribue::Doc);
    // Joining puts a line feed between paragraphs, and the last one is added by hand. The empty
    // paragraph shows up as two line feeds in a row before "Fin".
    EXPECT_EQ(lu.texte.string(), paragraphes.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The general remark must be the only one: a complete read has nothing left out to report.
    EXPECT_EQ(LecteurSimplifie::document(lu, TypeTexteAttribue::Doc).remarques,
              QStringList{LecteurSimplifie::remarque()});
}
