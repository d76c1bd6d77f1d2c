// Section mode: sections read from their breaks, stacked on the sheets, balanced when they end on
// a sheet, page breaks, column rules, footnote areas and wrapped objects per sheet, the way in and
// out of section mode, limits, and the incremental reflow against a fresh one.

#include "SectionsFixture.h"

#include <random>

namespace {

// A4 with 72 pt margins: text area from 72 down to 769.9.
constexpr double HautTexte = 72;
// The text area is 697.9 pt high, so 34 lines of exactly 20 pt fit on a sheet and leave 17.9 pt.
// Several expected places below come from this.
constexpr double BasTexte = 841.9 - 72;

// Gives the first occurrence, so a word that also begins a longer one must come before it in the
// text, as "alpha 1" does before "alpha 10". A missing word fails the test without stopping it and
// returns -1.
int indexDe(Composition &p, const QString &mot)
{
    const int i = int(p.manuscrit.texte().string().indexOf(mot));
    EXPECT_GE(i, 0) << mot;
    return i;
}

// Lines "tag i", the last one without its line feed (the section break follows it).
QString lignesSansFin(const QString &tag, int n)
{
    return lignes(tag, n).chopped(1);
}

}  // namespace

TEST(Sections, ReadFromTheBreaksAndTheDocument)
{
    Composition p;
    // One letter and one break per section put the breaks at 1, 3 and 5 and end the text at 7.
    // These are the values expected in fin: the index of the break, or the length of the text.
    DocumentTexte d = documentEnSections({{QStringLiteral("a"), fin(3, false, true, 20)},
                                          {QStringLiteral("b"), nullptr},
                                          {QStringLiteral("c"), fin(2, true)},
                                          {QStringLiteral("d"), nullptr}},
                                         2);
    d.ecartColonnes = 30;
    d.separateurColonnes = true;
    // A value of another type under the section key counts as none.
    MutableAttributedString corps(d.corps);
    // Index 3 is the break that closes "b", which had no properties; it must read the same with
    // the string as without.
    corps.addAttribute(AttributsVL::finSection(), QStringLiteral("3 colonnes"), Range(3, 1));
    d.corps = corps.copy();
    p.charger(d);
    const QList<Paginateur::Section> s = p.paginateur.analyserSections();
    ASSERT_EQ(s.size(), 4);
    struct Attendu { int fin, colonnes; double ecart; bool separateur, continu; };
    // The gap 36 goes with properties that were given none, so such a section does not take the
    // document's 30; here only the one without properties and the last one do.
    const Attendu attendus[] = {
        {1, 3, 20, true, false},
        {3, 1, 30, false, true},  // without properties: one continuous column, the document's gap
        {5, 2, 36, false, true},
        {7, 2, 30, true, true},   // the last section: the document's columns
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].fin, attendus[i].fin);
        EXPECT_EQ(s[i].colonnes, attendus[i].colonnes);
        EXPECT_EQ(s[i].ecart, attendus[i].ecart);
        EXPECT_EQ(s[i].separateur, attendus[i].separateur);
        EXPECT_EQ(s[i].continu, attendus[i].continu);
    }
    EXPECT_TRUE(p.paginateur.modeSections());
    EXPECT_FALSE(p.paginateur.enConstruction());
}

TEST(Sections, TextLandsOnItsSheetAndColumn)
{
    // Both count from 0. Containers are numbered through the whole document, not per sheet, and a
    // section takes one per column on each sheet it covers.
    struct Ou { const char *mot; int feuille, conteneur; };
    struct Cas {
        const char *nom;
        QList<Morceau> morceaux;
        int colonnes;
        QList<Ou> attendus;
        int feuilles;
    };
    // The flag of a break says whether the section after it may start on the same sheet, while
    // colonnes is the column count of the last section. In the fourth case 34 lines per sheet put
    // "alpha 34" on sheet 1 and "alpha 102" on sheet 3, where 18 lines leave room for beta.
    const Cas cas[] = {
        {"two balanced columns, then one on the same sheet",
         {{lignesSansFin("alpha", 10), fin(2, true)}, {lignes("beta", 3), nullptr}}, 1,
         {{"alpha 0", 0, 0}, {"alpha 4", 0, 0}, {"alpha 5", 0, 1}, {"alpha 9", 0, 1}, {"beta 0", 0, 2}, {"beta 2", 0, 2}}, 1},
        {"two columns not continuous: the next section on the next sheet",
         {{lignesSansFin("alpha", 10), fin(2, false)}, {lignes("beta", 3), nullptr}}, 1,
         {{"alpha 5", 0, 1}, {"beta 0", 1, 2}}, 2},
        {"three balanced columns, then two that fill the sheet from the first",
         {{lignesSansFin("alpha", 9), fin(3, true)}, {lignes("beta", 4), nullptr}}, 2,
         {{"alpha 0", 0, 0}, {"alpha 3", 0, 1}, {"alpha 8", 0, 2}, {"beta 0", 0, 3}, {"beta 3", 0, 3}}, 1},
        {"one column over four sheets, then three columns below it",
         {{lignesSansFin("alpha", 120), fin(1, true)}, {lignes("beta", 5), nullptr}}, 3,
         {{"alpha 0", 0, 0}, {"alpha 34", 1, 1}, {"alpha 102", 3, 3}, {"alpha 119", 3, 3}, {"beta 0", 3, 4}}, 4},
        {"one, two and three columns in turn",
         {{lignesSansFin("alpha", 2), fin(1, true)}, {lignesSansFin("beta", 4), fin(2, true)},
          {lignesSansFin("gamma", 6), fin(3, false)}, {lignes("delta", 2), nullptr}}, 1,
         {{"alpha 1", 0, 0}, {"beta 0", 0, 1}, {"beta 3", 0, 2}, {"gamma 0", 0, 3}, {"gamma 5", 0, 5}, {"delta 0", 1, 6}}, 2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Composition p;
        p.charger(documentEnSections(c.morceaux, c.colonnes, lignesExactes(20)));
        EXPECT_TRUE(p.paginateur.modeSections());
        for (const Ou &o : c.attendus) {
            const int i = indexDe(p, QString::fromUtf8(o.mot));
            EXPECT_EQ(p.paginateur.feuilleDuCaractere(i), o.feuille) << o.mot;
            EXPECT_EQ(p.paginateur.conteneurDuCaractere(i), o.conteneur) << o.mot;
        }
        EXPECT_EQ(p.feuilles.pages().size(), c.feuilles);
        // Every character has a column, in order; zone i shows container i.
        const QList<int> k = conteneurs(p);
        for (int i = 0; i < k.size(); ++i) {
            ASSERT_GE(k[i], 0) << i;
            if (i > 0)
                ASSERT_GE(k[i], k[i - 1]) << i;
        }
        ASSERT_EQ(p.feuilles.zones().size(), p.paginateur.layoutManager().containerCount());
        for (int i = 0; i < p.feuilles.zones().size(); ++i)
            EXPECT_EQ(p.feuilles.zones()[i]->textContainer(), p.paginateur.layoutManager().textContainer(i)) << i;
    }
}

TEST(Sections, BalancedColumnsAreTheSmallestThatHoldTheSection)
{
    for (int n : {2, 3}) {
        for (int lignesSection : {7, 12, 30}) {
            SCOPED_TRACE(std::to_string(n) + " columns, " + std::to_string(lignesSection) + " lines");
            Composition p;
            p.charger(documentEnSections({{lignesSansFin("alpha", lignesSection), fin(n, true)},
                                          {lignes("beta", 2), nullptr}},
                                         1, lignesExactes(20)));
            ASSERT_EQ(p.feuilles.pages().size(), 1);
            const double h = p.paginateur.layoutManager().textContainer(0)->height();
            double plusBas = 0;
            int avant = -1;
            for (int k = 0; k < n; ++k) {
                TextContainer *c = p.paginateur.layoutManager().textContainer(k);
                EXPECT_NEAR(c->height(), h, 1e-9) << k;
                EXPECT_NEAR(p.feuilles.zones()[k]->pos().y(), HautTexte, 1e-9);
                EXPECT_NEAR(p.feuilles.zones()[k]->boundingRect().height(), h, 1e-9);
                const Range r = p.paginateur.layoutManager().glyphRangeForTextContainer(c);
                EXPECT_GT(r.length, 0) << "column " << k << " is empty";
                plusBas = std::max(plusBas, p.paginateur.layoutManager().usedRectForTextContainer(c).bottom());
                if (avant >= 0)
                    EXPECT_GE(r.location, avant);
                avant = r.location;
            }
            // Found by bisection to within 1.5 pt, plus 1 pt.
            EXPECT_GE(h, plusBas);
            EXPECT_LE(h, plusBas + 2.5 + 1e-6);
            // The two checks above would pass with 6 lines beside 1, at 120 pt. This one compares
            // with an even share plus one line: for 7 lines in two columns the limit is 92.5 pt,
            // and 4 lines beside 3 take 80.
            EXPECT_LT(h, 20.0 * lignesSection / n + 20 + 2.5);
            // The one-column section starts right below.
            EXPECT_NEAR(p.feuilles.zones()[n]->pos().y(), HautTexte + h, 1e-9);
            EXPECT_EQ(p.paginateur.conteneurDuCaractere(indexDe(p, QStringLiteral("beta 0"))), n);
        }
    }
}

TEST(Sections, AOneColumnSectionEndsBelowItsBreakAndTheNextNeedsRoomToFollow)
{
    // ySuite is where the next section begins on its sheet: 72 + 60 = 132 after 3 lines and 72 +
    // 660 = 732 after 33. After 34 the room left is too small, and it begins at 72 on sheet 1.
    struct Cas { int lignes; int feuilleSuite; double ySuite; };
    // Exact 20 pt lines: 33 lines leave 37.9 pt above the limit, 34 lines only 17.9 pt.
    for (const Cas c : {Cas{3, 0, HautTexte + 60}, Cas{33, 0, HautTexte + 660}, Cas{34, 1, HautTexte}}) {
        SCOPED_TRACE(c.lignes);
        Composition p;
        p.charger(documentEnSections({{lignesSansFin("alpha", c.lignes), fin(1, true)}, {lignes("beta", 2), nullptr}},
                                     1, lignesExactes(20)));
        const int i = indexDe(p, QStringLiteral("beta 0"));
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(i), c.feuilleSuite);
        ZoneTexte *z = p.feuilles.zoneDuCaractere(i);
        ASSERT_TRUE(z);
        EXPECT_NEAR(z->pos().y(), c.ySuite, 1e-6);
        // When the next section follows on the same sheet, the container is cut to its lines. With
        // 34 lines nothing follows there, and the height is not checked.
        if (c.feuilleSuite == 0)
            EXPECT_NEAR(p.paginateur.layoutManager().textContainer(0)->height(), 20.0 * c.lignes, 1e-6);
    }
}

TEST(Sections, PageBreakInsideASectionLeavesTheOtherColumnsOfItsSheetEmpty)
{
    // The page break opens the second paragraph, so "un" and its line feed stay on sheet 0 and
    // "deux" is the first text of the next sheet.
    const QString avecSaut = QStringLiteral("un\n") + QChar(0x000C) + QStringLiteral("deux\ntrois");
    struct Cas { const char *nom; QList<Morceau> morceaux; int colonnes; };
    const Cas cas[] = {
        {"in a balanced section", {{avecSaut, fin(2, true)}, {QStringLiteral("quatre\n"), nullptr}}, 1},
        {"in the last section", {{QStringLiteral("zero"), fin(1, true)}, {avecSaut, nullptr}}, 2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Composition p;
        p.charger(documentEnSections(c.morceaux, c.colonnes));
        const int un = indexDe(p, QStringLiteral("un")), deux = indexDe(p, QStringLiteral("deux"));
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(un), 0);
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(deux), 1);
        // k is the section's first column: 0 in the first case, 1 in the second, where "zero"
        // takes container 0.
        const int k = *p.paginateur.conteneurDuCaractere(un);
        // The column after the break on the first sheet holds nothing.
        EXPECT_EQ(p.paginateur.layoutManager().glyphRangeForTextContainer(p.paginateur.layoutManager().textContainer(k + 1)).length, 0);
        // Each sheet gets both columns of the section, even an unused one: with k at 0, sheet 0
        // has containers 0 and 1, so "deux" lands in 2.
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(deux), k + 2);
    }
}

TEST(Sections, ColumnRulesFollowTheSectionsThatAskForThem)
{
    // A two-column balanced section with rules, then two columns with rules over two sheets.
    DocumentTexte d = documentEnSections({{lignesSansFin("alpha", 6), fin(2, true, true)},
                                          {lignes("beta", 110), nullptr}},
                                         2, lignesExactes(20));
    d.separateurColonnes = true;
    Composition p;
    p.charger(d);
    ASSERT_EQ(p.feuilles.pages().size(), 2);
    // A column is 207.65 pt wide. The rule stands in the middle of the 36 pt gap, at 72 + 207.65 +
    // 18 = 297.65, which is also the middle of the sheet.
    const double w = (595.3 - 144 - 36) / 2;
    const double x = 72 + w + 36 - 18;
    const QList<VuePage::Separateur> &premiere = p.feuilles.pages()[0]->separateurs;
    ASSERT_EQ(premiere.size(), 2);
    const double h = p.paginateur.layoutManager().textContainer(0)->height();
    EXPECT_NEAR(premiere[0].y, HautTexte, 1e-9);
    EXPECT_NEAR(premiere[0].hauteur, h, 1e-9);
    ASSERT_EQ(premiere[0].xs.size(), 1);
    EXPECT_NEAR(premiere[0].xs[0], x, 1e-9);
    // The last section goes on: its rule runs to the limit of the sheet.
    EXPECT_NEAR(premiere[1].y, HautTexte + h, 1e-9);
    EXPECT_NEAR(premiere[1].hauteur, BasTexte - HautTexte - h, 1e-9);
    // On its last sheet the rule stops 4 pt below the lowest line.
    const QList<VuePage::Separateur> &derniere = p.feuilles.pages()[1]->separateurs;
    ASSERT_EQ(derniere.size(), 1);
    double plusBas = 0;
    // The last two containers are the columns of the last sheet. The last section is not balanced
    // there: it fills the first column with 34 lines before using the other, so the lowest line
    // ends at 680 pt and the rule at 684, short of the 697.9 of the text area.
    for (int i = p.paginateur.layoutManager().containerCount() - 2; i < p.paginateur.layoutManager().containerCount(); ++i)
        plusBas = std::max(plusBas, p.paginateur.layoutManager().usedRectForTextContainer(p.paginateur.layoutManager().textContainer(i)).bottom());
    EXPECT_NEAR(derniere[0].hauteur, plusBas + 4, 1e-9);
    EXPECT_LT(derniere[0].hauteur, BasTexte - HautTexte);

    // Without rules asked, or with one column, no rule.
    for (const auto &f : {fin(2, true, false), fin(1, true, true)}) {
        Composition q;
        q.charger(documentEnSections({{lignesSansFin("alpha", 6), f}, {lignes("beta", 3), nullptr}}, 1));
        for (VuePage *page : q.feuilles.pages())
            EXPECT_TRUE(page->separateurs.isEmpty());
    }
}

TEST(Sections, ASectionBreakSwitchesToSectionModeAndItsRemovalBack)
{
    DocumentTexte d = documentDe(paragraphes(40), 2);
    d.separateurColonnes = true;
    Composition p;
    p.charger(d);
    EXPECT_FALSE(p.paginateur.modeSections());
    const int feuillesSimples = p.feuilles.pages().size();
    // Kept to compare after the break is removed: the return to simple mode must give each
    // character its old container.
    const QList<int> avant = conteneurs(p);

    // A non-continuous one-column section break after the first paragraph.
    const int at = int(p.manuscrit.texte().string().indexOf(QLatin1Char('\n'))) + 1;
    Attributes a = corpsTexte();
    a.insert(AttributsVL::finSection(), AttributeValue(fin(1, false)));
    p.manuscrit.texte().replaceCharacters(Range(at, 0), AttributedString(QString(QChar(0x001D)), a));
    // The edit only schedules the reflow; the checks need the events to be processed first.
    traiterEvenements();
    EXPECT_TRUE(p.paginateur.modeSections());
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(at + 1), 1) << "the two-column section starts on the next sheet";
    EXPECT_FALSE(p.feuilles.pages()[1]->separateurs.isEmpty());

    p.manuscrit.texte().deleteCharacters(Range(at, 1));
    traiterEvenements();
    EXPECT_FALSE(p.paginateur.modeSections());
    EXPECT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_EQ(p.feuilles.pages().size(), feuillesSimples);
    // Without sections, each sheet has just the document's two columns: a container left over from
    // section mode would show here.
    EXPECT_EQ(p.paginateur.layoutManager().containerCount(), 2 * p.feuilles.pages().size());
    EXPECT_EQ(conteneurs(p), avant);
    for (VuePage *page : p.feuilles.pages())
        EXPECT_TRUE(page->separateurs.isEmpty());
}

TEST(Sections, ASectionIsCutAfterItsSheetLimit)
{
    // One sheet per page break: the one-column section would need more sheets than a section
    // may have. Its rest flows on in the next section's two columns from the top of the sheet
    // after the last one it had.
    QString t;
    // The page breaks put each label on its own sheet, so p0 is on sheet 0, p1 on sheet 1 and so
    // on up to the limit. The + 2 makes the section overrun it with two labels left.
    for (int i = 0; i < Paginateur::SectionFeuillesMax + 2; ++i)
        t += QStringLiteral("p%1").arg(i) + QChar(0x000C);
    Composition p;
    p.charger(documentEnSections({{t, fin(1, true)}, {QStringLiteral("Fin\n"), nullptr}}, 2));
    // Counts the zones parented to a sheet, which tells the column count of the section there: 1
    // before the cut, 2 after it.
    auto zonesDe = [&](int feuille) {
        int n = 0;
        for (ZoneTexte *z : p.feuilles.zones())
            n += z->parentItem() == p.feuilles.pages()[feuille];
        return n;
    };
    const int dernier = Paginateur::SectionFeuillesMax - 1;
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(indexDe(p, QStringLiteral("p%1\f").arg(dernier))), dernier);
    EXPECT_EQ(zonesDe(dernier), 1);
    const int coupe = indexDe(p, QStringLiteral("p%1\f").arg(dernier + 1));
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(coupe), dernier + 1);
    EXPECT_EQ(zonesDe(dernier + 1), 2);
    // 207.65 pt is the width of one of the document's two columns; the cut section's own single
    // column would be 451.3 pt wide.
    EXPECT_NEAR(p.feuilles.zoneDuCaractere(coupe)->textContainer()->width(), (595.3 - 144 - 36) / 2, 1e-9);
    for (int i = 0; i < p.manuscrit.texte().length(); ++i)
        ASSERT_TRUE(p.paginateur.conteneurDuCaractere(i).has_value()) << i;
}

TEST(Sections, MarginsThatLeaveNoRoomGiveAMinimumTextArea)
{
    DocumentTexte d = documentEnSections({{lignesSansFin("alpha", 6), fin(2, true)}, {lignes("beta", 20), nullptr}});
    // The top and bottom margins add up to 1000 pt on a sheet of 841.9, so the height left for
    // text would be negative.
    d.format.marges = EdgeInsets(500, 72, 500, 72);
    Composition p;
    p.charger(d);
    EXPECT_EQ(p.manuscrit.format().marges.top, 500) << "the format itself is kept";
    // The document has 26 lines: this bound catches an area so low that nearly each line would
    // take a sheet of its own.
    EXPECT_LT(p.feuilles.pages().size(), 15);
    for (int i = 0; i < p.manuscrit.texte().length(); ++i)
        ASSERT_TRUE(p.paginateur.conteneurDuCaractere(i).has_value()) << i;
    for (ZoneTexte *z : p.feuilles.zones()) {
        EXPECT_GE(z->pos().y(), 0);
        EXPECT_LE(z->pos().y() + z->textContainer()->height(), d.format.taille.height() + 1e-9);
    }
}

TEST(Sections, WrappedObjectsPushTextAsideOnlyOnTheSheetOfTheirAnchor)
{
    DocumentTexte d = documentEnSections({{lignesSansFin("alpha", 5), fin(1, false)}, {lignes("beta", 5), nullptr}});
    // The break before this section is not continuous, so its first character, used as the anchor,
    // is at the top of sheet 1.
    const int beta = int(d.corps.string().indexOf(QStringLiteral("beta 0")));
    // The object is as wide as the text area, 595.3 - 144 = 451.3, and 100 pt high from its top,
    // so no line fits beside it and the first line of beta goes below 100.
    ObjetFlottant o(QUuid::createUuid(), beta, QRectF(72, 72, 451.3, 100), ObjetFlottant::Habillage::autour,
                    ObjetFlottant::Contenu());
    d.objets = {o};
    Composition p;
    p.charger(d);
    ASSERT_EQ(p.feuilles.pages().size(), 2);
    // The default -1 is no sheet number, so an object that is absent fails the check; further
    // down, a default of 0 would pass for the first sheet.
    EXPECT_EQ(p.paginateur.pagesObjets().value(o.id(), -1), 1);
    EXPECT_TRUE(p.paginateur.layoutManager().textContainer(0)->exclusionRects().isEmpty()) << "nothing pushed aside on the first sheet";
    EXPECT_FALSE(p.paginateur.layoutManager().textContainer(1)->exclusionRects().isEmpty());
    EXPECT_GT(p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(beta).top(), 100);

    // The anchor moves to the first sheet: the next reflow finds its sheet and lays out again.
    QList<ObjetFlottant> liste = p.manuscrit.objets();
    liste[0].ancre = 0;
    // No events are processed after this call: the checks expect the new layout as soon as it
    // returns.
    p.manuscrit.setObjets(liste);
    EXPECT_EQ(p.paginateur.pagesObjets().value(o.id(), -1), 0);
    EXPECT_FALSE(p.paginateur.layoutManager().textContainer(0)->exclusionRects().isEmpty());
    EXPECT_TRUE(p.paginateur.layoutManager().textContainer(1)->exclusionRects().isEmpty());
    EXPECT_LT(p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(beta).top(), 1);
}

TEST(Sections, FootnoteCallsReserveTheirAreaOnTheirSheet)
{
    MutableAttributedString corps(corpsEnSections({{lignesSansFin("alpha", 3), fin(2, false)},
                                                   {QStringLiteral("beta appel"), nullptr}}));
    const int ici = int(corps.string().indexOf(QStringLiteral("appel"))) + 5;
    corps.insert(appel(1), ici);
    corps.append(paragraphes(10), corpsTexte());
    DocumentTexte d;
    d.corps = corps.copy();
    d.notes.insert(1, AttributedString(QStringLiteral("1 Une note assez longue pour tenir sur une ligne au moins.\n"), corpsTexte(10)));
    Composition p;
    p.charger(d);
    ASSERT_EQ(p.feuilles.pages().size(), 2);
    const double hN = p.paginateur.hauteurNotes(d.notes.value(1));
    ASSERT_GT(hN, 12);
    EXPECT_EQ(p.paginateur.hauteursNotes().keys(), QList<int>{1});
    EXPECT_NEAR(p.paginateur.hauteursNotes().value(1), hN, 1e-9);
    EXPECT_FALSE(p.feuilles.pages()[0]->notes.has_value());
    ASSERT_TRUE(p.feuilles.pages()[1]->notes.has_value());
    EXPECT_EQ(p.feuilles.pages()[1]->notes->string(), d.notes.value(1).string());
    EXPECT_NEAR(p.paginateur.limiteBas(1), BasTexte - hN, 1e-9);
    // The last section's column on that sheet stops above the notes.
    TextContainer *c = p.paginateur.layoutManager().textContainer(*p.paginateur.conteneurDuCaractere(ici));
    EXPECT_NEAR(c->height(), BasTexte - HautTexte - hN, 1e-9);

    // Settled: another reflow changes nothing and runs one pass.
    const QList<int> avant = conteneurs(p);
    // Notes and text depend on each other: the area shortens the columns, which can move a call,
    // which changes the area. A settled layout must come out of another pass as it went in.
    p.paginateur.reflow();
    EXPECT_EQ(conteneurs(p), avant);
    EXPECT_FALSE(p.paginateur.reflowPrevu());

    // The call removed: the area goes at the next reflow.
    p.manuscrit.texte().deleteCharacters(Range(ici, 1));
    traiterEvenements();
    EXPECT_TRUE(p.paginateur.hauteursNotes().isEmpty());
    EXPECT_FALSE(p.feuilles.pages()[1]->notes.has_value());
}

// Random edits (typing, deletions, section and page breaks, footnote calls), each followed by the
// queued reflow, compared with a fresh Paginateur loaded with the same document.
void editionsAuHasard(int graine)
{
    // The engine gives the same raw numbers everywhere, but the standard leaves it to the library
    // how uniform_int_distribution maps them, so a seed is only sure to replay its edits with the
    // same library.
    std::mt19937 rng(graine);
    // Both bounds are included, unlike bounded in QRandomGenerator, so a position drawn up to n
    // can be the end of the text.
    auto hasard = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };

    DocumentTexte d = documentEnSections({{paragraphes(4, 30), fin(2, true, true)}, {paragraphes(12, 30), nullptr}}, 2);
    d.notes.insert(1, AttributedString(QStringLiteral("1 Première note.\n"), corpsTexte(10)));
    d.notes.insert(2, AttributedString(paragraphes(3, 25), corpsTexte(10)));
    d.notes.insert(3, AttributedString(QStringLiteral("3 Troisième note, sur une ligne.\n"), corpsTexte(10)));
    Composition p;
    p.charger(d);

    // 48 rounds run through the eight cases six times in a fixed order; places, sizes and section
    // properties are random.
    for (int tour = 0; tour < 48; ++tour) {
        const int n = p.manuscrit.texte().length();
        const int at = hasard(0, n);
        switch (tour % 8) {
        case 0:
        case 1:  // a few words typed
            p.manuscrit.texte().replaceCharacters(Range(at, 0), AttributedString(QStringLiteral(" encore un mot"), corpsTexte()));
            break;
        case 2: {  // a deletion
            // The length is cut to what follows at, and is 0 when at is the end. The deletion is
            // skipped then, and also when it would leave 20 characters or fewer.
            const int longueur = std::min(hasard(1, 200), n - at);
            if (longueur > 0 && n - longueur > 20)
                p.manuscrit.texte().deleteCharacters(Range(at, longueur));
            break;
        }
        case 3: {  // a section break
            Attributes a = corpsTexte();
            a.insert(AttributsVL::finSection(), AttributeValue(fin(hasard(1, 3), hasard(0, 1) == 1, hasard(0, 1) == 1)));
            p.manuscrit.texte().replaceCharacters(Range(at, 0), AttributedString(QString(QChar(0x001D)), a));
            break;
        }
        case 4:  // a footnote call (note 4 has no text)
            p.manuscrit.texte().replaceCharacters(Range(at, 0), appel(hasard(1, 4)));
            break;
        case 5:  // whole paragraphs
            p.manuscrit.texte().replaceCharacters(Range(at, 0), AttributedString(paragraphes(hasard(1, 6), 30), corpsTexte()));
            break;
        case 6: {  // a section break removed, sometimes the last one
            // Takes the first break from at on, else the last one in the text. With none left, j
            // is -1 and the round edits nothing. Once the last break is gone, the layout leaves
            // section mode.
            const int i = int(p.manuscrit.texte().string().indexOf(QChar(0x001D), at));
            const int j = i >= 0 ? i : int(p.manuscrit.texte().string().lastIndexOf(QChar(0x001D)));
            if (j >= 0)
                p.manuscrit.texte().deleteCharacters(Range(j, 1));
            break;
        }
        default:  // a page break
            p.manuscrit.texte().replaceCharacters(Range(at, 0), AttributedString(QString(QChar(0x000C)), corpsTexte()));
            break;
        }
        traiterEvenements();
        ASSERT_FALSE(p.paginateur.reflowPrevu()) << "round " << tour;
        // This one lays out the same document without the history of edits, so a difference points
        // to something the incremental reflow kept or failed to update.
        Composition frais;
        frais.charger(documentDuPaginateur(p));
        SCOPED_TRACE("round " + std::to_string(tour) + ", seed " + std::to_string(graine));
        ASSERT_EQ(p.paginateur.modeSections(), frais.paginateur.modeSections());
        // Equal sheet counts are needed before the loop below, which indexes both lists with s.
        ASSERT_EQ(p.feuilles.pages().size(), frais.feuilles.pages().size());
        ASSERT_EQ(conteneurs(p), conteneurs(frais));
        for (int s = 0; s < p.feuilles.pages().size(); ++s) {
            const auto &a = p.feuilles.pages()[s]->notes, &b = frais.feuilles.pages()[s]->notes;
            ASSERT_EQ(a.has_value(), b.has_value()) << "sheet " << s;
            if (a)
                ASSERT_EQ(a->string(), b->string()) << "sheet " << s;
        }
    }
}

TEST(Sections, IncrementalReflowEqualsAFreshOneAfterRandomEdits)
{
    // Seeds 7 and 57 once found calls whose notes sent them back and forth between two sheets.
    QList<int> graines{5, 7, 57};
    // An unset variable, a value that is not a number and 0 all give 0, which keeps the list;
    // another integer replaces it by that single seed.
    if (const int g = qEnvironmentVariableIntValue("VELMORA_LAYOUT_SEED"))
        graines = {g};
    for (const int graine : graines) {
        SCOPED_TRACE(graine);
        // An ASSERT inside the helper returns only from the helper, so this macro is what stops
        // the test at the first seed that fails. The helper has to return void for ASSERT to
        // compile in it.
        ASSERT_NO_FATAL_FAILURE(editionsAuHasard(graine));
    }
}
