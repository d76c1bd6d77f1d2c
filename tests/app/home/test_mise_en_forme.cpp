// The construction kit of the templates: the paragraph recipe, spacers, rules, composite lines,
// tables and their cells, the framed heading, the association letterhead and the formal letter.
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "app/home/modeles/Constructeurs.h"
#include "app/home/modeles/MiseEnForme.h"

#include <gtest/gtest.h>

namespace {

// Builds small texts with the kit and reads the result back attribute by attribute, so spacing,
// fonts, borders and cell widths are checked as numbers, not by drawing. A kit object gathers
// paragraphs, rules and tables over several calls and gives them up with texte(), while the static
// builders return or extend a text directly. The helpers below turn a position in the string into
// its paragraph style, its table cell or its paragraph. Most tests therefore search for a word
// first and then inspect the attributes at that index. The letter tests start from one fully
// filled letter and remove parts of it to see what disappears.
QString q(const char *s) { return QString::fromUtf8(s); }

const ParagraphStyle &style(const AttributedString &t, int i)
{
    return t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
}

// Null when the paragraph at i is in no table, which cellules() relies on to skip ordinary text.
std::shared_ptr<TextTableBlock> cellule(const AttributedString &t, int i)
{
    return style(t, i).lastTableBlock();
}

// The distinct cells of a text, in text order.
QList<std::shared_ptr<TextTableBlock>> cellules(const AttributedString &t)
{
    QList<std::shared_ptr<TextTableBlock>> liste;
    for (int i = 0; i < t.length(); ++i) {
        auto c = cellule(t, i);
        // Comparing with the last entry alone is enough because the characters of one cell follow
        // each other. The comparison is by pointer: two characters in cell A and two in cell B
        // give the list A, B, and two cells with equal settings still count as two.
        if (c && (liste.isEmpty() || liste.last() != c))
            liste.append(c);
    }
    return liste;
}

// Paragraphs of a text: (start, text without its line feed).
QList<QPair<int, QString>> paragraphes(const AttributedString &t)
{
    QList<QPair<int, QString>> liste;
    // The start is taken from the whole paragraph and the text from its content range, so an empty
    // paragraph still gives an entry, with an empty string.
    t.enumerateParagraphs(t.fullRange(), [&](Range p, Range contenu, bool &) {
        liste.append({p.location, t.string().mid(contenu.location, contenu.length)});
    });
    return liste;
}

// Gives the start of the first paragraph that begins with the given text, or -1. The letter tests
// use a negative result to prove that a part was left out, so a match in the middle of a paragraph
// must not count.
int indexParagraphe(const AttributedString &t, const QString &debut)
{
    for (const auto &[i, texte] : paragraphes(t))
        if (texte.startsWith(debut))
            return i;
    return -1;
}

TEST(MiseEnForme, LocalisesNothingForAnEmptyTextAndGivesEveryKitParagraphItsFourAttributes)
{
    EXPECT_EQ(localiserModele(QString()), QString());
    // No translator is installed in this test, so a text without a translation has to come back as
    // it was given.
    EXPECT_EQ(localiserModele(q("Objet")), q("Objet"));

    const MiseEnForme m;
    m.paragraphe(QString(), {.taille = 10});
    // One call with a line feed inside makes two paragraphs from the same recipe. The fields set
    // here are given distinct values, so that one landing in the wrong attribute shows up below.
    m.paragraphe(q("Deux\nparagraphes · même réglage"),
                 {.police = q("Cambria"), .taille = 14, .gras = true, .couleur = MiseEnForme::accent(),
                  .alignement = TextAlignment::Right, .avant = 3, .apres = 5, .interligne = 1.3, .retrait = 7,
                  .premiereLigne = 9, .tabulations = {20, 40}});
    const AttributedString t = m.texte();
    ASSERT_EQ(t.string(), q("\nDeux\nparagraphes · même réglage\n"));
    // The empty paragraph: one line feed carrying the four attributes.
    const Attributes vide = t.attributes(0);
    // The four are the style identifier, the font, the colour and the paragraph style.
    EXPECT_EQ(vide.size(), 4);
    EXPECT_EQ(vide.value(AttributsVL::styleParagraphe()).toString(), q("Normal"));
    EXPECT_EQ(vide.value(Attr::Font).font(), Polices::police(q("Calibri"), 10, false, false));
    EXPECT_EQ(vide.value(Attr::ForegroundColor).toColor(), MiseEnForme::encre());
    // One run of exactly four attributes over the first paragraph of the second text; the
    // second paragraph has the same but for its space before, which holds the first one's
    // space after too (the pages take the larger of the two).
    Range r;
    const Attributes a = t.attributes(1, &r);
    const int second = int(t.string().indexOf(q("paragraphes")));
    // The string starts with the empty paragraph's line feed at 0, "Deux" is at 1 to 4 and its
    // line feed at 5, so the second paragraph starts at 6 and the first run is Range(1, 5), line
    // feed included.
    EXPECT_EQ(r, Range(1, second - 1));
    Range r2;
    const Attributes b = t.attributes(second, &r2);
    EXPECT_EQ(r2, Range(second, t.length() - second));
    ParagraphStyle cumule = a.value(Attr::ParagraphStyle).paragraphStyle();
    // The space before is 3 and the first paragraph's space after is 5, so the second paragraph
    // must carry 8.
    cumule.paragraphSpacingBefore = 3 + 5;
    EXPECT_EQ(b.value(Attr::ParagraphStyle).paragraphStyle(), cumule);
    // Giving both sets the same paragraph style leaves the other three attributes as the only
    // possible difference.
    EXPECT_EQ(b.with(Attr::ParagraphStyle, cumule), a.with(Attr::ParagraphStyle, cumule));
    EXPECT_EQ(a.size(), 4);
    EXPECT_EQ(a.value(Attr::Font).font(), Polices::police(q("Cambria"), 14, true, false));
    // The family stored is the substitute for Cambria, so code reading a font back must not expect
    // the name that was asked for.
    EXPECT_EQ(a.value(Attr::Font).font().family, q("Caladea"));
    EXPECT_EQ(a.value(Attr::ForegroundColor).toColor(), QColor(42, 140, 130));
    const ParagraphStyle &p = a.value(Attr::ParagraphStyle).paragraphStyle();
    EXPECT_EQ(p.alignment, TextAlignment::Right);
    EXPECT_EQ(p.paragraphSpacingBefore, 3);
    EXPECT_EQ(p.paragraphSpacing, 5);
    EXPECT_EQ(p.lineHeightMultiple, 1.3);
    EXPECT_EQ(p.headIndent, 7);
    EXPECT_EQ(p.firstLineHeadIndent, 9);
    // Tab positions are given as bare numbers and become left-aligned tab stops.
    EXPECT_EQ(p.tabStops, (QList<TextTab>{TextTab(TextAlignment::Left, 20), TextTab(TextAlignment::Left, 40)}));
    EXPECT_EQ(p.defaultTabInterval, 35.4);
    EXPECT_TRUE(p.textBlocks.isEmpty());
}

TEST(MiseEnForme, ASpaceBeforeUnderASpaceAfterHoldsBothWhereThePagesTakeTheLarger)
{
    // The kit's spaces add up, the pages part two paragraphs by the larger of the two: in the
    // text handed over, a paragraph below one with a space after has both as its space before,
    // where the two are in one column or one cell, and keeps its own elsewhere.
    const MiseEnForme m;
    m.paragraphe(q("Haut"), {.apres = 6});
    m.paragraphe(q("Titre"), {.avant = 14, .apres = 4});
    m.paragraphe(q("Corps"), {});
    m.paragraphe(q("Suite"), {.avant = 5, .apres = 3});
    // A cell's content is built apart with the static overload, which appends to the text passed
    // in, and is then handed to the table as a copy.
    MutableAttributedString cellule;
    MiseEnForme::paragraphe(cellule, q("Case1"), {.avant = 4, .apres = 2});
    MiseEnForme::paragraphe(cellule, q("Case2"), {.avant = 7, .apres = 5});
    m.tableau({200}, {{MiseEnForme::Case{.contenu = cellule.copy()}}});
    m.paragraphe(q("Dessous"), {.avant = 10});
    const AttributedString t = m.texte();
    // "Titre" gets 6 + 14 = 20 and "Case2" gets 2 + 7 = 9. "Corps" stays at 0 although "Titre" has
    // 4 after it: with nothing of its own to add, the larger of 4 and 0 is already the sum.
    // "Case1" and "Dessous" keep 4 and 10 because the paragraph above each of them lies on the
    // other side of the table's edge.
    const struct {
        const char *mot;
        double avant;
    } cas[] = {{"Haut", 0},  {"Titre", 6 + 14}, {"Corps", 0},     {"Suite", 5},
               {"Case1", 4}, {"Case2", 2 + 7},  {"Dessous", 10}};
    for (const auto &c : cas) {
        const int i = int(t.string().indexOf(q(c.mot)));
        ASSERT_GE(i, 0) << c.mot;
        EXPECT_EQ(t.attributes(i).value(Attr::ParagraphStyle).paragraphStyle().paragraphSpacingBefore, c.avant) << c.mot;
    }
}

TEST(MiseEnForme, SpacersAreTwoPointLinesWithTheRestAsSpaceAfter)
{
    // The line itself counts for 2.5 pt, so the space after is the height less 2.5 and never below
    // zero: 12 gives 9.5, 90 gives 87.5, and 2.5, 2 and 0 all give 0. A spacer therefore cannot be
    // made lower than its own line.
    const struct {
        double hauteur, apres;
    } cas[] = {{12, 9.5}, {2.5, 0}, {2, 0}, {0, 0}, {90, 87.5}};
    for (const auto &c : cas) {
        const MiseEnForme m;
        m.espace(c.hauteur);
        const AttributedString t = m.texte();
        ASSERT_EQ(t.string(), q("\n"));
        EXPECT_EQ(t.attribute(Attr::Font, 0).font().pointSize, 2);
        EXPECT_EQ(style(t, 0).paragraphSpacing, c.apres) << c.hauteur;
        // A multiple of exactly 1 keeps the line at its natural height, on which the 2.5 pt
        // deduction depends.
        EXPECT_EQ(style(t, 0).lineHeightMultiple, 1.0);
        EXPECT_EQ(t.attributes(0).size(), 4);
    }
}

TEST(MiseEnForme, CompositeLinesAndRulesCarryOnlyFontAndParagraphStyleOnTheirLineFeed)
{
    // The two pieces differ in weight, family, size and colour, so that the checks below can tell
    // which of them the line feed takes its font from.
    const AttributedString l = MiseEnForme::ligneComposee(
        {{.texte = q("Objet : "), .gras = true, .couleur = MiseEnForme::accentFonce()},
         {.texte = q("démission"), .police = q("Cambria"), .taille = 13, .couleur = MiseEnForme::encre()}},
        MiseEnForme::Para{.alignement = TextAlignment::Center, .apres = 4, .tabulations = {18}});
    ASSERT_EQ(l.string(), q("Objet : démission\n"));
    EXPECT_EQ(l.attribute(Attr::ForegroundColor, 0).toColor(), MiseEnForme::accentFonce());
    // "Objet : " has eight characters, so index 9 lies inside the second piece.
    EXPECT_EQ(l.attribute(Attr::ForegroundColor, 9).toColor(), MiseEnForme::encre());
    EXPECT_EQ(l.attribute(AttributsVL::styleParagraphe(), 9).toString(), q("Normal"));
    const Attributes saut = l.attributes(l.length() - 1);
    EXPECT_EQ(saut.size(), 2);
    // The line feed takes the font of the last piece, not of the first, which is bold and not in
    // Cambria.
    EXPECT_EQ(saut.value(Attr::Font).font(), Polices::police(q("Cambria"), 13, false, false));
    // The paragraph style must be the same from the first character to the line feed, since it
    // belongs to the paragraph and not to a piece.
    EXPECT_EQ(style(l, 0), style(l, l.length() - 1));
    EXPECT_EQ(style(l, 0).alignment, TextAlignment::Center);
    EXPECT_EQ(style(l, 0).defaultTabInterval, 0) << "a composite line keeps the platform's interval";
    EXPECT_EQ(style(l, 0).tabStops, QList<TextTab>{TextTab(TextAlignment::Left, 18)});

    const MiseEnForme m;
    // The arguments are the thickness, the colour, the space before and the space after, as the
    // checks on 1.5, 6 and 26 show.
    m.ligneFilet(1.5, MiseEnForme::accent(), 6, 26);
    const AttributedString f = m.texte();
    ASSERT_EQ(f.string(), q("\n"));
    EXPECT_EQ(f.attributes(0).size(), 2);
    EXPECT_EQ(f.attribute(Attr::Font, 0).font().pointSize, 2);
    const ParagraphStyle &p = style(f, 0);
    EXPECT_EQ(p.paragraphSpacingBefore, 6);
    EXPECT_EQ(p.paragraphSpacing, 26);
    EXPECT_EQ(p.lineHeightMultiple, 1.0);
    ASSERT_EQ(p.textBlocks.size(), 1);
    const TextBlock &b = *p.textBlocks.first();
    // The rule is the border of a plain text block, not of a table cell, so code that looks for
    // tables must pass over it.
    EXPECT_FALSE(p.isInTable());
    // A width in percent lets the rule follow whatever holds it, so the caller passes no width.
    EXPECT_EQ(b.contentWidth(), 100);
    EXPECT_EQ(b.contentWidthValueType(), TextBlock::Percentage);
    EXPECT_EQ(b.width(TextBlock::Border, TextBlock::MaxY), 1.5);
    EXPECT_EQ(b.borderColor(TextBlock::MaxY), MiseEnForme::accent());
    // The other three edges need both zero width and no colour, otherwise the rule would become a
    // box.
    for (auto bord : {TextBlock::MinX, TextBlock::MinY, TextBlock::MaxX}) {
        EXPECT_EQ(b.width(TextBlock::Border, bord), 0);
        EXPECT_FALSE(b.borderColor(bord).isValid());
    }
}

TEST(MiseEnForme, TableCellsGetTheirWidthMarginsBordersAndFill)
{
    // The content width is the column less both margins and an allowance of 0.5 pt, or 3.5 pt when
    // there is a left or right border: 100 - 12 - 0.5 = 87.5 and 100 - 12 - 3.5 = 84.5. The
    // border's thickness makes no difference, as 0.5 and 2 give the same result, and borders above
    // and below do not count. A 20 pt column would leave 7.5, so the floor of 10 applies.
    const struct {
        double colonne, marge;
        MiseEnForme::Traits traits;
        double largeur;
    } cas[] = {
        {100, 6, {}, 87.5},
        {100, 6, {.gauche = 0.5}, 84.5},
        {100, 6, {.droite = 2}, 84.5},
        {100, 6, {.haut = 1, .bas = 1}, 87.5},
        {20, 6, {}, 10},
    };
    for (const auto &c : cas) {
        const MiseEnForme m;
        m.tableau({c.colonne}, {{MiseEnForme::Case{.contenu = MiseEnForme::construireParagraphe(q("x"), {}), .traits = c.traits,
                                            .marge = c.marge}}});
        EXPECT_DOUBLE_EQ(cellule(m.texte(), 0)->contentWidth(), c.largeur) << c.colonne << " " << c.marge;
    }

    const MiseEnForme m;
    // The second row has one cell for three columns, and the second cell of the first row is left
    // at its defaults, which covers the short row and the empty cell in one table.
    m.tableau({100, 200, 50},
              {{MiseEnForme::Case{.contenu = MiseEnForme::construireParagraphe(q("a"), {}),
                           .fond = MiseEnForme::teinte(),
                           .traits = {0.5, 0, 0.5, 0},
                           .couleurTrait = MiseEnForme::accent(),
                           .marge = 8,
                           .margeVerticale = 3,
                           .milieu = true},
                MiseEnForme::Case{}},
               {MiseEnForme::Case{.contenu = AttributedString(q("sans style\n"))}}});
    const AttributedString t = m.texte();
    const auto cs = cellules(t);
    ASSERT_EQ(cs.size(), 3) << "a row with fewer cells than columns makes only the cells given";
    const TextTableBlock &a = *cs[0];
    EXPECT_EQ(a.table()->numberOfColumns(), 3);
    EXPECT_EQ(a.table()->layoutAlgorithm(), TextTable::FixedLayout);
    EXPECT_TRUE(a.table()->collapsesBorders());
    // All the cells must point to one table object, because that shared pointer is what makes them
    // parts of the same table.
    EXPECT_EQ(cs[1]->table(), a.table());
    EXPECT_EQ(cs[2]->table(), a.table());
    EXPECT_EQ(cs[1]->startingColumn(), 1);
    EXPECT_EQ(cs[2]->startingRow(), 1);
    EXPECT_EQ(a.backgroundColor(), MiseEnForme::teinte());
    EXPECT_EQ(a.verticalAlignment(), TextBlock::Middle);
    EXPECT_EQ(a.width(TextBlock::Padding, TextBlock::MinX), 8);
    EXPECT_EQ(a.width(TextBlock::Padding, TextBlock::MaxX), 8);
    EXPECT_EQ(a.width(TextBlock::Padding, TextBlock::MinY), 3);
    EXPECT_EQ(a.width(TextBlock::Padding, TextBlock::MaxY), 3);
    for (auto bord : {TextBlock::MinY, TextBlock::MaxY}) {
        EXPECT_EQ(a.width(TextBlock::Border, bord), 0.5);
        EXPECT_EQ(a.borderColor(bord), MiseEnForme::accent());
    }
    // An edge without a border has no colour either, even though the cell was given a border
    // colour.
    for (auto bord : {TextBlock::MinX, TextBlock::MaxX}) {
        EXPECT_EQ(a.width(TextBlock::Border, bord), 0);
        EXPECT_FALSE(a.borderColor(bord).isValid());
    }
    EXPECT_FALSE(cs[1]->backgroundColor().isValid());
    EXPECT_EQ(cs[1]->verticalAlignment(), TextBlock::Top);
    // The empty cell holds the 4 pt filler; a text without paragraph style gets the default one
    // with the cell as its block.
    const int vide = int(t.string().indexOf(QLatin1Char('\n'))) + 1;
    // The text is "a", a line feed, the filler's line feed, then "sans style", so the filler
    // stands at index 2, just after the first line feed.
    EXPECT_EQ(cellule(t, vide), cs[1]);
    EXPECT_EQ(t.string().mid(vide, 1), q("\n"));
    EXPECT_EQ(t.attribute(Attr::Font, vide).font().pointSize, 4);
    const int sans = int(t.string().indexOf(q("sans style")));
    ParagraphStyle attendu = ParagraphStyle::defaultStyle();
    // The content was made without any attributes, so the whole expected style is the default one
    // plus this cell; comparing entire styles shows that nothing else was added.
    attendu.textBlocks = {cs[2]};
    EXPECT_EQ(style(t, sans), attendu);
}

TEST(MiseEnForme, FramedHeadingsAndTheLetterheadAreBuiltFromKitParts)
{
    const MiseEnForme m;
    // The second argument becomes the space before the heading, and the capitals keep their
    // accents.
    m.titreEncadre(q("compétences et états"), 16);
    const AttributedString t = m.texte();
    ASSERT_TRUE(t.string().startsWith(q("COMPÉTENCES ET ÉTATS\n")));
    EXPECT_EQ(style(t, 0).paragraphSpacingBefore, 16);
    EXPECT_TRUE(t.attribute(Attr::Font, 0).font().bold);
    // The rule is a paragraph made of a single line feed, so the last character of the text is the
    // whole rule.
    const int filet = t.length() - 1;
    EXPECT_EQ(style(t, filet).textBlocks.first()->width(TextBlock::Border, TextBlock::MaxY), 0.5);
    EXPECT_EQ(style(t, filet).paragraphSpacing, 8);

    // These are the text widths of A4 pages with side margins of 54 and 56 pt: 595.3 - 108 = 487.3
    // and 595.3 - 112 = 483.3.
    for (double largeur : {487.3, 483.3}) {
        const MiseEnForme e;
        e.enTeteAssociation(largeur);
        const AttributedString tete = e.texte();
        const auto cs = cellules(tete);
        ASSERT_EQ(cs.size(), 2);
        // Column widths given back from the content width, the inner margins and the 0.5 pt allowance.
        EXPECT_NEAR(cs[0]->contentWidth() + 2 * 4 + 0.5, 62, 1e-9);
        // The first column is fixed at 62 pt and the second takes the rest. For 487.3 that is
        // 425.3, which leaves 425.3 - 28 - 0.5 = 396.8 for the content.
        EXPECT_NEAR(cs[1]->contentWidth() + 2 * 14 + 0.5, largeur - 62, 1e-9);
        EXPECT_EQ(cs[0]->backgroundColor(), MiseEnForme::accent());
        EXPECT_EQ(cs[0]->verticalAlignment(), TextBlock::Middle);
        EXPECT_EQ(tete.attribute(Attr::ForegroundColor, 0).toColor(), MiseEnForme::blanc());
        EXPECT_EQ(style(tete, tete.length() - 1).textBlocks.first()->width(TextBlock::Border, TextBlock::MaxY), 1.5);
    }
}

// A letter with each of its optional parts filled in. Tests take a fresh copy and reset single
// fields, so a part added here must be accounted for in the cell counts and paragraph searches
// below.
MiseEnForme::Lettre lettreComplete()
{
    MiseEnForme::Lettre l;
    l.nom = q("Claire Test");
    // U+2028 breaks the line without ending the paragraph, so an address of several lines remains
    // one paragraph with one set of spaces.
    l.adresse = q("1 rue A") + QChar(0x2028) + q("75001 Paris");
    l.contact = q("01 02 03 04 05") + QChar(0x2028) + q("a@b.fr");
    l.destinataire = {q("Société X"), q("Service Y"), q("2 rue B"), q("75002 Paris")};
    l.envoi = q("lettre recommandée");
    l.lieuDate = q("Paris, le 1er octobre 2026");
    l.objet = q("demande");
    l.references = q("Réf. 12");
    l.paragraphes = {q("Madame,"), q("Premier paragraphe."), q("Second paragraphe.")};
    l.signature = q("Claire Test");
    l.piecesJointes = q("Pièce jointe : copie");
    return l;
}

TEST(MiseEnForme, FormalLetterPlacesEachPartAndLeavesOutWhatIsNotGiven)
{
    const DocumentTexte d = MiseEnForme::lettre(lettreComplete());
    EXPECT_EQ(d.format, FormatPage(QSizeF(595.3, 841.9), EdgeInsets(50, 64, 50, 64), 36, 36));
    EXPECT_EQ(d.colonnes, 1);
    EXPECT_FALSE(d.entete || d.pied);
    EXPECT_TRUE(d.styles.isEmpty());
    const AttributedString &t = d.corps;
    // The recipient: the name alone, the other lines one paragraph at 270 pt.
    const int nom = indexParagraphe(t, q("Société X"));
    ASSERT_GE(nom, 0);
    // The 270 pt indent is what puts the recipient on the right-hand side, and the last test on
    // recipients looks for it again.
    EXPECT_EQ(style(t, nom).firstLineHeadIndent, 270);
    EXPECT_EQ(style(t, nom).paragraphSpacing, 0);
    const int suite = indexParagraphe(t, q("Service Y"));
    EXPECT_TRUE(t.string().mid(suite).startsWith(q("Service Y\u20282 rue B\u202875002 Paris\n")));
    EXPECT_EQ(style(t, suite).paragraphSpacing, 14);
    // The sending mode in capitals; the subject box with its references; the enclosures.
    EXPECT_GE(indexParagraphe(t, q("LETTRE RECOMMANDÉE")), 0);
    const int objet = indexParagraphe(t, q("Objet : demande"));
    ASSERT_GE(objet, 0);
    EXPECT_TRUE(style(t, objet).isInTable());
    EXPECT_EQ(cellule(t, objet)->width(TextBlock::Border, TextBlock::MinX), 2.5);
    // Subject and references share one cell, compared by pointer, so the border at the side runs
    // along both.
    EXPECT_EQ(cellule(t, indexParagraphe(t, q("Réf. 12"))), cellule(t, objet));
    EXPECT_GE(indexParagraphe(t, q("Signature")), 0);
    EXPECT_GE(indexParagraphe(t, q("Pièce jointe : copie")), 0);
    // The subject box accounts for exactly one of the three: the letter without a subject has two.
    EXPECT_EQ(cellules(t).size(), 3);

    // Without subject, sending mode, signature and enclosures; a single-line recipient.
    MiseEnForme::Lettre l = lettreComplete();
    l.objet.reset();
    l.envoi.reset();
    l.signature.reset();
    l.piecesJointes.reset();
    // With a single line there is no second recipient paragraph, so nothing carries the 14 or 22
    // pt that would otherwise part the recipient from the date.
    l.destinataire = {q("Société X")};
    const AttributedString s = MiseEnForme::lettre(l).corps;
    EXPECT_EQ(cellules(s).size(), 2) << "no subject box";
    EXPECT_LT(indexParagraphe(s, q("Réf. 12")), 0) << "references need a subject";
    EXPECT_LT(indexParagraphe(s, q("Signature")), 0);
    EXPECT_LT(indexParagraphe(s, q("Pièce")), 0);
    const int seul = indexParagraphe(s, q("Société X"));
    EXPECT_EQ(style(s, seul).paragraphSpacing, 0);
    EXPECT_TRUE(s.string().mid(seul).startsWith(q("Société X\nParis, le")));
    // The body runs to the end: no rule, no spacer after the last paragraph.
    EXPECT_TRUE(s.string().endsWith(q("Second paragraphe.\n")));

    // Without sending mode, the last recipient paragraph keeps 22 pt after it.
    l = lettreComplete();
    // The space after the recipient depends on what follows: 14 pt when a sending mode comes next,
    // 22 pt when the date does.
    l.envoi.reset();
    const AttributedString sansEnvoi = MiseEnForme::lettre(l).corps;
    EXPECT_EQ(style(sansEnvoi, indexParagraphe(sansEnvoi, q("Service Y"))).paragraphSpacing, 22);

    // No recipient at all: nothing at 270 pt before the place and date.
    l.destinataire.clear();
    const AttributedString sansDestinataire = MiseEnForme::lettre(l).corps;
    const int lieu = indexParagraphe(sansDestinataire, q("Paris, le"));
    for (const auto &[i, texte] : paragraphes(sansDestinataire))
        if (i < lieu)
            EXPECT_EQ(style(sansDestinataire, i).firstLineHeadIndent, 0) << texte.toStdString();
}

TEST(MiseEnForme, ASalutationUnderFortyCharactersStaysLeftAligned)
{
    const struct {
        // The limit lies between 39 and 40. Each letter is two code units here, so 39 letters make
        // a QString of length 78, and counting with length() would justify it.
        int longueur;
        TextAlignment alignement;
    } cas[] = {{39, TextAlignment::Left}, {40, TextAlignment::Justified}, {12, TextAlignment::Left}};
    for (const auto &c : cas) {
        MiseEnForme::Lettre l = lettreComplete();
        // Accented letters written as a letter and a combining accent count once.
        QString salutation;
        for (int i = 0; i < c.longueur; ++i)
            salutation += q("e\u0301");
        // The second paragraph has only five characters and must still be justified, which shows
        // that the exception is for the first paragraph alone.
        l.paragraphes = {salutation, q("court")};
        const AttributedString t = MiseEnForme::lettre(l).corps;
        EXPECT_EQ(style(t, indexParagraphe(t, salutation)).alignment, c.alignement) << c.longueur;
        EXPECT_EQ(style(t, indexParagraphe(t, q("court"))).alignment, TextAlignment::Justified);
    }
}

TEST(MiseEnForme, BulletsHangTheirTextAtTwelvePoints)
{
    // With no text the string is the bullet, the tab and the line feed, so index 2 is the line
    // feed, which must carry neither colour nor style identifier.
    const AttributedString p = ajouterPuce(QString(), MiseEnForme::gris(), 10, 3);
    ASSERT_EQ(p.string(), q("•\t\n"));
    EXPECT_EQ(p.attribute(Attr::ForegroundColor, 0).toColor(), MiseEnForme::accent());
    EXPECT_FALSE(p.attribute(Attr::ForegroundColor, 2).isValid());
    EXPECT_FALSE(p.attribute(AttributsVL::styleParagraphe(), 2).isValid());
    const ParagraphStyle &s = style(p, 0);
    // The hanging indent equals the tab stop, so wrapped lines start exactly under the text that
    // follows the tab.
    EXPECT_EQ(s.headIndent, 12);
    EXPECT_EQ(s.firstLineHeadIndent, 0);
    EXPECT_EQ(s.tabStops, QList<TextTab>{TextTab(TextAlignment::Left, 12)});
    EXPECT_EQ(s.defaultTabInterval, 0);
    EXPECT_EQ(s.paragraphSpacing, 3);
    const AttributedString texte = ajouterPuce(q("Permis B"), MiseEnForme::gris(), 10, 3);
    // With a text given, index 2 is its first letter, which takes the colour passed in while the
    // bullet keeps the accent.
    EXPECT_EQ(texte.attribute(Attr::ForegroundColor, 2).toColor(), MiseEnForme::gris());
    EXPECT_EQ(texte.attribute(AttributsVL::styleParagraphe(), 2).toString(), q("Normal"));
}

} // namespace
