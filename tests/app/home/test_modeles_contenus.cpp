// What the 24 templates hold: page formats and document fields, paragraphs complete in
// themselves, tables as wide as the text, and the particular pieces of several templates (the
// report's notes and footer, the bridge sheets, the blank page's styles, amounts written the
// French way, sample contents that agree with each other).
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "app/home/modeles/Modele.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Builds the real templates and checks rules that hold across the catalogue, then the details of
// single templates. Page format, complete formatting and table widths are tested in loops over all
// the templates, so a new one falls under them at once. The other tests find a piece by its
// visible text and read the attributes at that index, which ties them to the wording of the
// templates. Where sample contents depend on each other, such as a deal's number and its dealer or
// the invoice and its quote, one value is read from the text and the other is derived or looked up
// from it.
QString q(const char *s) { return QString::fromUtf8(s); }

const ParagraphStyle &style(const AttributedString &t, int i)
{
    return t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
}

// The space between the side margins, against which table widths are measured.
double largeurTexte(const FormatPage &f)
{
    return f.taille.width() - f.marges.left - f.marges.right;
}

int indexDe(const AttributedString &t, const char *texte)
{
    // Records a failure when the text is missing but still returns a valid index, 0, so the caller
    // can go on reading attributes. A fatal assertion is not possible in a function that returns a
    // value.
    const int i = int(t.string().indexOf(q(texte)));
    EXPECT_GE(i, 0) << texte;
    return std::max(i, 0);
}

TEST(Modeles, EachTemplateHasItsPageFormatAndPlainDocumentFields)
{
    // Margins are listed top, left, bottom, right, the order in which EdgeInsets takes them.
    const struct {
        Modele::Cas cas;
        double largeur, hauteur, haut, gauche, bas, droite;
    } formats[] = {
        {Modele::lettre, 595.3, 841.9, 50, 64, 50, 64},
        {Modele::resiliation, 595.3, 841.9, 50, 64, 50, 64},
        {Modele::reclamation, 595.3, 841.9, 50, 64, 50, 64},
        {Modele::demission, 595.3, 841.9, 50, 64, 50, 64},
        {Modele::recommandee, 595.3, 841.9, 50, 64, 50, 64},
        {Modele::motivation, 595.3, 841.9, 50, 64, 50, 64},
        {Modele::lettrePersonnelle, 595.3, 841.9, 64, 76, 64, 76},
        {Modele::remerciement, 595.3, 419.5, 40, 48, 40, 48},
        {Modele::cv, 595.3, 841.9, 46, 56, 46, 56},
        {Modele::cvModerne, 595.3, 841.9, 30, 30, 30, 30},
        {Modele::facture, 595.3, 841.9, 42, 46, 42, 46},
        {Modele::devis, 595.3, 841.9, 42, 46, 42, 46},
        {Modele::attestation, 595.3, 841.9, 56, 64, 56, 64},
        {Modele::compteRendu, 595.3, 841.9, 44, 54, 44, 54},
        {Modele::convocation, 595.3, 841.9, 44, 54, 40, 54},
        {Modele::procesVerbal, 595.3, 841.9, 44, 56, 44, 56},
        {Modele::rapport, 595.3, 841.9, 62, 66, 62, 66},
        {Modele::recette, 595.3, 841.9, 46, 52, 46, 52},
        {Modele::invitation, 419.5, 595.3, 28, 28, 28, 28},
        {Modele::affiche, 595.3, 841.9, 36, 40, 30, 40},
        {Modele::liste, 595.3, 841.9, 46, 54, 40, 54},
        {Modele::ficheBridge, 595.3, 841.9, 44, 56, 44, 56},
        {Modele::conventions, 595.3, 841.9, 40, 44, 40, 44},
        {Modele::vierge, 595.3, 841.9, 72, 72, 72, 72},
    };
    // The table must have as many rows as there are templates, so a new template cannot be added
    // without stating its format here.
    ASSERT_EQ(std::size(formats), size_t(Modele::Nombre));
    for (const auto &f : formats) {
        const Modele m(f.cas);
        SCOPED_TRACE(m.rawValue().toStdString());
        const DocumentTexte d = m.contenu();
        EXPECT_EQ(d.format, FormatPage(QSizeF(f.largeur, f.hauteur), EdgeInsets(f.haut, f.gauche, f.bas, f.droite), 36, 36));
        EXPECT_FALSE(d.corps.isEmpty());
        EXPECT_TRUE(d.styles.isEmpty());
        EXPECT_TRUE(d.objets.isEmpty());
        EXPECT_TRUE(d.commentaires.isEmpty());
        EXPECT_TRUE(d.remarques.isEmpty());
        // The report is the one template with a header, a footer, a different first page and a
        // note; the same comparison requires all the others to have none.
        const bool rapport = f.cas == Modele::rapport;
        EXPECT_EQ(d.premierePageDifferente, rapport);
        EXPECT_EQ(d.entete.has_value(), rapport);
        EXPECT_EQ(d.pied.has_value(), rapport);
        EXPECT_EQ(d.notes.size(), rapport ? 1 : 0);
        // These fields describe the last section of the document. The conventions card ends in a
        // two-column section, so they show two columns although the page starts with one.
        const bool conventions = f.cas == Modele::conventions;
        EXPECT_EQ(d.colonnes, conventions ? 2 : 1);
        EXPECT_EQ(d.ecartColonnes, conventions ? 28 : 36);
        EXPECT_EQ(d.separateurColonnes, conventions);
    }
}

// Every character carries its font and paragraph style, and every visible one its colour and
// style identifier, so that no template needs document styles. Line feeds that end a
// composite line or a rule carry the font and paragraph style only; the line feed after a
// section break carries font and colour.
TEST(Modeles, EveryParagraphCarriesItsCompleteFormatting)
{
    for (Modele m : Modele::allCases()) {
        SCOPED_TRACE(m.rawValue().toStdString());
        const AttributedString t = m.contenu().corps;
        EXPECT_TRUE(t.string().endsWith(QLatin1Char('\n')));
        const QString s = t.string();
        for (int i = 0; i < t.length(); ++i) {
            const Attributes a = t.attributes(i);
            ASSERT_TRUE(a.contains(Attr::Font)) << i;
            // The line feed right after a section break is a special case: it need not carry a
            // paragraph style, so it must be recognised before that check.
            const bool apresSection = i > 0 && s[i - 1] == QChar(0x1D);
            if (s[i] == QChar(0x1D) || apresSection) {
                EXPECT_TRUE(a.contains(Attr::ForegroundColor)) << i;
                // The comparison works both ways: the break must carry the section's data and the
                // line feed after it must not.
                EXPECT_EQ(s[i] == QChar(0x1D), a.contains(AttributsVL::finSection())) << i;
                continue;
            }
            ASSERT_TRUE(a.contains(Attr::ParagraphStyle)) << i;
            // For line feeds the font and the paragraph style are enough, so the checks on colour
            // and style identifier are skipped.
            if (s[i] == QLatin1Char('\n'))
                continue;
            EXPECT_TRUE(a.contains(Attr::ForegroundColor)) << i;
            EXPECT_TRUE(a.contains(AttributsVL::styleParagraphe())) << i;
            // The blank page is left out because it uses heading and title styles on purpose.
            if (m != Modele::vierge)
                EXPECT_EQ(a.value(AttributsVL::styleParagraphe()).toString(), q("Normal")) << i;
        }
    }
}

// Width of a cell's column from its content width, side margins and the 0.5 pt (3.5 pt with a
// side border) allowance.
double largeurColonne(const TextTableBlock &c)
{
    // Either side border is enough to make the sum positive. Content of 87.5 with margins of 6
    // gives back 87.5 + 12 + 0.5 = 100, and 84.5 with a side border gives 84.5 + 12 + 3.5 = 100.
    // This does not hold for a column so narrow that its content was raised to the 10 pt minimum.
    const bool cotes = c.width(TextBlock::Border, TextBlock::MinX) + c.width(TextBlock::Border, TextBlock::MaxX) > 0;
    return c.contentWidth() + c.width(TextBlock::Padding, TextBlock::MinX)
           + c.width(TextBlock::Padding, TextBlock::MaxX) + (cotes ? 3.5 : 0.5);
}

TEST(Modeles, EveryTableSpansTheTextWidthOrItsColumn)
{
    for (Modele m : Modele::allCases()) {
        SCOPED_TRACE(m.rawValue().toStdString());
        const DocumentTexte d = m.contenu();
        // The first row of each table, column by column.
        QList<std::shared_ptr<TextTable>> tables;
        // Keyed by the table's address, which stays unique because the list above keeps each table
        // alive. The inner map sorts by column and holds one width per column, however many
        // characters the cell has.
        QHash<TextTable *, QMap<int, double>> colonnes;
        for (int i = 0; i < d.corps.length(); ++i) {
            auto c = style(d.corps, i).lastTableBlock();
            if (!c)
                continue;
            // A table is added when its first character is met. That character lies in row 0, so
            // the line below creates the key at once and the table is not added again for its
            // later rows.
            if (!colonnes.contains(c->table().get()))
                tables.append(c->table());
            if (c->startingRow() == 0)
                colonnes[c->table().get()][c->startingColumn()] = largeurColonne(*c);
        }
        for (const auto &table : tables) {
            const QMap<int, double> &l = colonnes[table.get()];
            // The first row needs a cell for each column, otherwise the sum would not be the width
            // of the table.
            EXPECT_EQ(l.size(), table->numberOfColumns());
            double somme = 0;
            for (double v : l)
                somme += v;
            // The text is 595.3 - 88 = 507.3 wide, so a column is (507.3 - 28) / 2 = 239.65, and a
            // framed title takes 4 pt less, 235.65. The limit of 400 separates these tables from
            // those across the whole page.
            if (m == Modele::conventions && somme < 400)
                EXPECT_NEAR(somme, 235.65, 1e-6) << "a framed title inside a 239.65 pt column";
            else
                EXPECT_NEAR(somme, largeurTexte(d.format), 1e-6);
        }
    }
}

TEST(Modeles, ReportHasItsCoverContentsFootnoteAndPageNumbers)
{
    const DocumentTexte d = Modele(Modele::rapport).contenu();
    // The cover shows neither header nor footer: present but empty first-page texts.
    ASSERT_TRUE(d.entetePremiere && d.piedPremiere);
    EXPECT_TRUE(d.entetePremiere->isEmpty());
    EXPECT_TRUE(d.piedPremiere->isEmpty());
    EXPECT_TRUE(d.entete->string().startsWith(q("Rapport annuel 2026  ·  ")));
    // The footer: "Page " and a page-number field, then a line feed without the field.
    ASSERT_EQ(d.pied->string(), q("Page 1\n"));
    EXPECT_FALSE(d.pied->attribute(AttributsVL::champ(), 0).isValid());
    // "Page " takes positions 0 to 4, so the field covers the figure at 5 alone and the line feed
    // is at 6.
    EXPECT_EQ(d.pied->attribute(AttributsVL::champ(), 5).toString(), q("PAGE"));
    EXPECT_FALSE(d.pied->attribute(AttributsVL::champ(), 6).isValid());
    EXPECT_EQ(d.pied->attribute(Attr::ForegroundColor, 6).toColor(), d.pied->attribute(Attr::ForegroundColor, 0).toColor());
    // Three page breaks: the contents, section 1 and section 3 each start a page.
    EXPECT_EQ(d.corps.string().count(QChar(0x0C)), 3);
    const QString corps = d.corps.string();
    const QStringList pages = corps.split(QChar(0x0C));
    // Three breaks split the text into four parts, with the cover as pages[0].
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[1].contains(q("Sommaire")));
    EXPECT_TRUE(pages[2].contains(q("L’année en bref")) && pages[2].contains(q("Nos activités")));
    EXPECT_TRUE(pages[3].contains(q("Les comptes")) && pages[3].contains(q("Perspectives 2027")));
    // The footnote call: "1" in Calibri 7 raised 3.6, then the full stop in the paragraph's font.
    int appel = -1;
    // The loop keeps the last position that carries the attribute. The text compared from there
    // shows that it is the figure and is followed directly by the full stop.
    for (int i = 0; i < d.corps.length(); ++i)
        if (d.corps.attribute(AttributsVL::appelNote(), i).isValid())
            appel = i;
    ASSERT_GE(appel, 0);
    // The value of the attribute is the key under which the note is found in the document's notes.
    EXPECT_EQ(d.corps.attribute(AttributsVL::appelNote(), appel).toInt(), 1);
    EXPECT_EQ(corps.mid(appel, 3), q("1.\n"));
    EXPECT_EQ(d.corps.attribute(Attr::Font, appel).font().pointSize, 7);
    EXPECT_EQ(d.corps.attribute(Attr::BaselineOffset, appel).toDouble(), 3.6);
    EXPECT_EQ(d.corps.attribute(Attr::Font, appel + 1).font().pointSize, 11);
    // The full stop returns to the 11 pt font without any offset, so the raised formatting must
    // end with the figure.
    EXPECT_FALSE(d.corps.attribute(Attr::BaselineOffset, appel + 1).isValid());
    // The note text starts with its own raised number, has no line feed and no paragraph style.
    const AttributedString &note = d.notes.value(1);
    EXPECT_TRUE(note.string().startsWith(q("1 ")));
    EXPECT_FALSE(note.string().contains(QLatin1Char('\n')));
    EXPECT_EQ(note.attribute(Attr::BaselineOffset, 0).toDouble(), 3.0);
    // Index 2 is the first character after the number and its space, where the text of the note
    // begins.
    EXPECT_FALSE(note.attribute(Attr::ParagraphStyle, 2).isValid());
    // Contents lines align their page numbers on a right tab at the margin.
    const int ligne = indexDe(d.corps, "1   L’année en bref\t3");
    // The tab stands at the text width, 595.3 - 66 - 66 = 463.3, so page numbers of any length end
    // at the right margin.
    EXPECT_EQ(style(d.corps, ligne).tabStops, QList<TextTab>{TextTab(TextAlignment::Right, 463.3)});
    EXPECT_EQ(style(d.corps, ligne).defaultTabInterval, 0);
}

// The board number fixes the dealer and the vulnerability; the sheet's strip agrees with the
// number it shows and with the bidding (the first bid is the dealer's).
TEST(Modeles, BridgeDealNumberDealerAndVulnerabilityAgree)
{
    const AttributedString t = Modele(Modele::ficheBridge).contenu().corps;
    const QString s = t.string();
    const QRegularExpressionMatch numero = QRegularExpression(q("Donne n° (\\d+)")).match(s);
    ASSERT_TRUE(numero.hasMatch());
    // The number is read from the sheet and not fixed here, so the sample deal can be changed as
    // long as its other details follow.
    const int n = numero.captured(1).toInt();
    const QStringList sieges{q("Nord"), q("Est"), q("Sud"), q("Ouest")};
    // The dealer moves one seat clockwise with each board, starting from North: board 1 gives
    // Nord, board 2 Est, board 5 Nord again.
    const QString donneur = sieges[(n - 1) % 4];
    // The standard cycle of sixteen boards.
    const char *vulnerabilites[16] = {"Personne", "Nord-Sud", "Est-Ouest", "Tous", "Nord-Sud", "Est-Ouest", "Tous",
                                      "Personne", "Est-Ouest", "Tous", "Personne", "Nord-Sud", "Tous", "Personne",
                                      "Nord-Sud", "Est-Ouest"};
    EXPECT_TRUE(s.contains(q("DONNEUR\n") + donneur + QLatin1Char('\n'))) << n;
    // The cycle restarts after 16 boards, so board 5 is at index 4, Nord-Sud, and board 17 is back
    // at index 0, Personne.
    EXPECT_TRUE(s.contains(q("VULNÉRABILITÉ\n") + q(vulnerabilites[(n - 1) % 16]) + QLatin1Char('\n'))) << n;
    // The bidding: the first call (after the empty cells) stands in the dealer's column.
    const QStringList entetes{q("OUEST"), q("NORD"), q("EST"), q("SUD")};
    // The four headings in a row occur together in the bidding table, so they mark its start.
    // Dropping them and keeping twelve entries gives three rows of four calls.
    const int enchere = indexDe(t, "OUEST\nNORD\nEST\nSUD\n");
    const QStringList cases = s.mid(enchere).split(QLatin1Char('\n')).mid(4, 12);
    int premiere = 0;
    while (premiere < cases.size() && cases[premiere].isEmpty())
        ++premiere;
    // The bidding starts with West while the seats start with North, so names are compared and not
    // positions. If South deals, three cells are empty, premiere is 3 and the heading there is
    // SUD. Lower case evens out the capitals of the headings.
    EXPECT_EQ(entetes[premiere % 4].toLower(), donneur.toLower());
    // The four hands hold the 52 cards once each.
    QMultiMap<QChar, QString> cartes;
    // The same words head the bidding table, and indexDe() takes the first match, so the hands
    // have to stand before the bidding in the text. The line feeds around each name keep it from
    // matching inside a longer text.
    for (const char *siege : {"\nNORD\n", "\nOUEST\n", "\nEST\n", "\nSUD\n"}) {
        // strlen counts bytes, which equals the number of characters here because these names have
        // no accents.
        const int debut = indexDe(t, siege) + int(strlen(siege));
        const QString main = s.mid(debut, s.indexOf(QLatin1Char('\n'), debut) - debut);
        // A hand is one paragraph with a line for each suit, split by U+2028. On each line the
        // first word is the suit symbol and the others are the ranks, parted by spaces.
        for (const QString &ligne : main.split(QChar(0x2028))) {
            const QStringList mots = ligne.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &rang : mots.mid(1))
                cartes.insert(mots.first()[0], rang);
        }
    }
    // The map keeps repeated cards, so the total counts them too. With 52 cards and 13 different
    // ranks in each of the four suits, no card can be missing or held twice.
    ASSERT_EQ(cartes.size(), 52);
    for (QChar couleur : {QChar(0x2660), QChar(0x2665), QChar(0x2666), QChar(0x2663)}) {
        const QStringList rangs = cartes.values(couleur);
        EXPECT_EQ(QSet<QString>(rangs.begin(), rangs.end()).size(), 13);
    }
}

TEST(Modeles, BridgeSuitSymbolsTakeTheirSuitColourOnly)
{
    const AttributedString t = Modele(Modele::ficheBridge).contenu().corps;
    const int contrat = indexDe(t, "4♥ par Sud");
    EXPECT_EQ(t.attribute(Attr::ForegroundColor, contrat + 1).toColor(), QColor(214, 40, 40));
    // The figure at contrat and the "p" at contrat + 3 lie on either side of the symbol. Equal
    // colours there show that the red covers the symbol alone.
    EXPECT_EQ(t.attribute(Attr::ForegroundColor, contrat).toColor(), t.attribute(Attr::ForegroundColor, contrat + 3).toColor());
    EXPECT_NE(t.attribute(Attr::ForegroundColor, contrat).toColor(), QColor(214, 40, 40));
    const int entame = indexDe(t, "♠R");
    EXPECT_EQ(t.attribute(Attr::ForegroundColor, entame).toColor(), QColor(17, 17, 17));
    const QHash<QChar, QColor> couleurs{{QChar(0x2660), QColor(17, 17, 17)},
                                         {QChar(0x2665), QColor(214, 40, 40)},
                                         {QChar(0x2666), QColor(224, 123, 36)},
                                         {QChar(0x2663), QColor(30, 158, 82)}};
    // Checks each suit symbol in the two bridge templates, wherever it stands, against one set of
    // colours.
    for (Modele m : {Modele(Modele::ficheBridge), Modele(Modele::conventions)}) {
        const AttributedString c = m.contenu().corps;
        for (int i = 0; i < c.length(); ++i)
            if (couleurs.contains(c.string()[i]))
                EXPECT_EQ(c.attribute(Attr::ForegroundColor, i).toColor(), couleurs[c.string()[i]]) << i;
    }
    // The bullet of a conventions line is in the accent, its text in ink.
    const AttributedString c = Modele(Modele::conventions).contenu().corps;
    const int point = indexDe(c, "•\tQuatrième couleur forcing");
    EXPECT_EQ(c.attribute(Attr::ForegroundColor, point).toColor(), QColor(42, 140, 130));
    EXPECT_EQ(c.attribute(Attr::ForegroundColor, point + 2).toColor(), QColor(31, 41, 51));
    EXPECT_EQ(style(c, point).headIndent, 12);
    EXPECT_EQ(style(c, point).paragraphSpacing, 2);
}

TEST(Modeles, ConventionsCardAlternatesOneAndTwoColumnSectionsOnOnePage)
{
    const DocumentTexte d = Modele(Modele::conventions).contenu();
    QList<std::shared_ptr<const FinSection>> fins;
    const QString s = d.corps.string();
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QChar(0x1D))
            continue;
        auto f = d.corps.attribute(AttributsVL::finSection(), i).object<FinSection>();
        // The attribute must hold a section object, since its columns, gap and separator are read
        // just below.
        ASSERT_TRUE(f) << i;
        fins.append(f);
        ASSERT_LT(i + 1, s.size());
        EXPECT_EQ(s[i + 1], QLatin1Char('\n'));
        EXPECT_FALSE(d.corps.attribute(AttributsVL::finSection(), i + 1).isValid());
        EXPECT_FALSE(d.corps.attribute(AttributsVL::styleParagraphe(), i + 1).isValid());
    }
    ASSERT_EQ(fins.size(), 3);
    const int colonnes[] = {1, 2, 1};
    for (int k = 0; k < 3; ++k) {
        // Each break describes the section that it ends, so three breaks cover the first three of
        // four sections and the document's own fields cover the last.
        EXPECT_EQ(fins[k]->colonnes(), colonnes[k]);
        EXPECT_EQ(fins[k]->ecart(), 28);
        EXPECT_EQ(fins[k]->separateur(), colonnes[k] > 1);
        // A continuous break starts the next section on the same page, which is what lets one and
        // two columns alternate on one sheet.
        EXPECT_TRUE(fins[k]->continu());
    }
    // One column break in each two-column section.
    const QStringList sections = s.split(QChar(0x1D));
    ASSERT_EQ(sections.size(), 4);
    // The second and fourth sections are the ones in two columns. The fourth has no break of its
    // own to say so, but it has its column break.
    const int sauts[] = {0, 1, 0, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(sections[k].count(QChar(0x0B)), sauts[k]) << k;
}

TEST(Modeles, BlankPageUsesTheBuiltInStyles)
{
    const DocumentTexte d = Modele(Modele::vierge).contenu();
    // Compares against the predefined A4 format, so the template has to follow that format and not
    // a copy of its numbers.
    EXPECT_EQ(d.format, FormatPage::a4());
    QStringList ids;
    d.corps.enumerateParagraphs(d.corps.fullRange(), [&](Range p, Range, bool &) {
        Range r;
        // The search for the run is limited to the paragraph, so a run equal to the paragraph
        // means that the identifier does not change inside it.
        ids << d.corps.attribute(AttributsVL::styleParagraphe(), p.location, &r, p).toString();
        EXPECT_EQ(r, p) << "one style over the whole paragraph, line feed included";
    });
    EXPECT_EQ(ids, (QStringList{"Title", "Subtitle", "Heading1", "Normal", "Heading2", "Normal"}));
}

// Menu paths that a template tells the user to follow are paths the app's menus have.
TEST(Modeles, TemplateTextsNameOnlyMenuPathsTheAppHas)
{
    const QSet<QString> chemins{q("Format › Style"), q("Format › Styles…"), q("Insérer › Image")};
    // Matches a capitalised word followed by one or more steps after "›". A step may hold spaces,
    // so it also takes in any words that follow it: a path in a template has to be followed by
    // punctuation or the end of the line to match the set above.
    const QRegularExpression chemin(q("[A-ZÉ][\\p{L}]*( › [\\p{L}][\\p{L} ]*…?)+"));
    int trouves = 0;
    for (Modele m : Modele::allCases()) {
        const DocumentTexte d = m.contenu();
        auto it = chemin.globalMatch(d.corps.string());
        while (it.hasNext()) {
            const QString c = it.next().captured(0).trimmed();
            EXPECT_TRUE(chemins.contains(c)) << m.rawValue().toStdString() << ": " << c.toStdString();
            ++trouves;
        }
    }
    // Without this the loop would pass even if the pattern no longer found any path.
    EXPECT_GT(trouves, 0);
}

TEST(Modeles, AmountsAreWrittenTheFrenchWayAndAddUp)
{
    for (Modele m : {Modele(Modele::facture), Modele(Modele::devis), Modele(Modele::rapport)}) {
        const QString s = m.contenu().corps.string();
        EXPECT_FALSE(s.contains(QChar(0x00A0))) << m.rawValue().toStdString();
        // Looks for a hyphen in front of an amount in euros, with or without a space and cents, as
        // in "-12,50 €".
        EXPECT_FALSE(s.contains(QRegularExpression(q("-\\s?\\d[\\d ]*(,\\d\\d)? €"))))
            << "negative amounts use the minus sign";
    }
    const QString facture = Modele(Modele::facture).contenu().corps.string();
    // The figures agree with each other: 20 % of 3 010,00 is 602,00, the sum is 3 612,00, and less
    // 1 083,60 that leaves 2 528,40. They are looked up as fixed texts, so a changed price means
    // working them all out again.
    for (const char *montant : {"2 450,00 €", "3 010,00 €", "602,00 €", "3 612,00 €", "− 1 083,60 €", "2 528,40 €",
                                "TVA 20 %"})
        EXPECT_TRUE(facture.contains(q(montant))) << montant;
    // The invoice refers to the quote by its number.
    const QString devis = Modele(Modele::devis).contenu().corps.string();
    const QRegularExpressionMatch numero = QRegularExpression(q("N° (D-\\d{4}-\\d{3})")).match(devis);
    ASSERT_TRUE(numero.hasMatch());
    // The number is taken from the quote's own text, so the two templates can only be renumbered
    // together.
    EXPECT_TRUE(facture.contains(q("(devis ") + numero.captured(1) + q(" du 2 septembre 2026)")));
    // The minutes' votes add up to the members present or represented.
    const QString pv = Modele(Modele::procesVerbal).contenu().corps.string();
    // The three counts stand on consecutive lines, so the pattern spans line feeds and each match
    // is one resolution.
    const QRegularExpression votes(q("(\\d+) pour\n(\\d+) contre\n(\\d+) abstentions"));
    int resolutions = 0;
    for (auto it = votes.globalMatch(pv); it.hasNext(); ++resolutions) {
        const auto v = it.next();
        EXPECT_EQ(v.captured(1).toInt() + v.captured(2).toInt() + v.captured(3).toInt(), 64);
    }
    // Requires three matches, since the sums above would also pass if the pattern found no vote at
    // all.
    EXPECT_EQ(resolutions, 3);
}

TEST(Modeles, ModernCvIsOneTableWithNothingAroundIt)
{
    const AttributedString t = Modele(Modele::cvModerne).contenu().corps;
    // The check includes the last line feed, so not even an empty paragraph may stand before or
    // after the table.
    for (int i = 0; i < t.length(); ++i)
        ASSERT_TRUE(style(t, i).isInTable()) << i;
    const auto premiere = style(t, 0).lastTableBlock();
    const auto derniere = style(t, t.length() - 1).lastTableBlock();
    EXPECT_EQ(premiere->startingRow(), 0);
    EXPECT_EQ(premiere->startingColumn(), 0);
    // The text ends in the second row and second column, so the table has a head row and a body
    // with at least two columns.
    EXPECT_EQ(derniere->startingRow(), 1);
    EXPECT_EQ(derniere->startingColumn(), 1);
    EXPECT_TRUE(t.string().contains(q("COMPÉTENCES\n")));
}

} // namespace
