// Paragraphs that start a page (ParagraphStyle::pageBreakBefore): moved to the next sheet when
// something stands above them on theirs, left where they are at the top of a sheet, however they
// came there (the document's start, a full sheet, a section starting a sheet), in one or several
// columns, in section mode, and after edits.

#include "SectionsFixture.h"

#include <QRegularExpression>

namespace {

// The paragraphs holding one of these words start a page.
AttributedString avecSautAvant(AttributedString texte, const QStringList &mots)
{
    MutableAttributedString m(texte);
    for (const QString &mot : mots) {
        const int i = int(m.string().indexOf(mot));
        EXPECT_GE(i, 0) << mot;
        const Range r = m.paragraphRange(Range(i, 0));
        const AttributeValue v = m.attribute(Attr::ParagraphStyle, i);
        ParagraphStyle ps = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle();
        ps.pageBreakBefore = true;
        m.addAttribute(Attr::ParagraphStyle, ps, r);
    }
    return m.copy();
}

int indexDe(Composition &p, const QString &mot)
{
    const int i = int(p.manuscrit.texte().string().indexOf(mot));
    EXPECT_GE(i, 0) << mot;
    return i;
}

// The line "ligne i\n" (each its own paragraph) that container k starts with.
QString premiereLigne(Composition &p, int k)
{
    LayoutManager &lm = p.paginateur.layoutManager();
    const Range r = lm.glyphRangeForTextContainer(lm.textContainer(k));
    const QString &s = p.manuscrit.texte().string();
    return r.length > 0 ? s.mid(r.location, s.indexOf(QLatin1Char('\n'), r.location) + 1 - r.location) : QString();
}

}  // namespace

TEST(SautAvant, AParagraphStartsAPageOnlyWhenItIsNotAtTheTopOfOne)
{
    // "Titre" starts a page. Where it lands, and how many sheets there are.
    struct Cas {
        const char *nom;
        QString texte;
        int colonnes;
        int conteneur;
        int feuilles;
    };
    const QString titre = QStringLiteral("Titre du chapitre\n");
    const Cas cas[] = {
        {"at the start of the document", titre + paragraphes(2), 1, 0, 1},
        {"below a paragraph", QStringLiteral("Avant\n") + titre + paragraphes(2), 1, 1, 2},
        {"after a page break inside the paragraph before", QStringLiteral("Avant\fsuite\n") + titre, 1, 2, 3},
        {"after a paragraph that only holds a page break", QStringLiteral("Avant\n\f\n") + titre, 1, 1, 2},
        {"after a page break that ends the paragraph before", QStringLiteral("Avant\f\n") + titre, 1, 1, 2},
        {"below a paragraph, two columns", QStringLiteral("Avant\n") + titre, 2, 2, 2},
        {"at the top of the third column", QStringLiteral("Un\vdeux\vtrois\n") + titre, 3, 3, 2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Composition p;
        DocumentTexte d = documentDe(c.texte, c.colonnes);
        d.corps = avecSautAvant(d.corps, {QStringLiteral("Titre")});
        p.charger(d);
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(indexDe(p, QStringLiteral("Titre"))), c.conteneur);
        EXPECT_EQ(p.feuilles.pages().size(), c.feuilles);
    }
}

TEST(SautAvant, AParagraphThatDidNotFitOnThePreviousSheetAddsNoBlankOne)
{
    // One-line paragraphs over three sheets. The first one of sheet 2 starts a page: it stays
    // there and no sheet is added. One that a column starts with, or that stands lower on a
    // sheet, goes to the top of the next sheet's first column.
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n);
        const QString texte = lignes(QStringLiteral("ligne"), 120 * n);
        Composition libre;
        libre.charger(documentDe(texte, n));
        const int feuilles = libre.feuilles.pages().size();
        ASSERT_GE(feuilles, 3);
        const QString premiere = premiereLigne(libre, n);
        const QString deplacee = n == 2 ? premiereLigne(libre, 1) : QStringLiteral("ligne %1\n").arg(premiere.mid(6).toInt() + 3);
        ASSERT_FALSE(premiere.isEmpty());
        ASSERT_FALSE(deplacee.isEmpty());

        Composition p;
        DocumentTexte d = documentDe(texte, n);
        d.corps = avecSautAvant(d.corps, {premiere});
        p.charger(d);
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(indexDe(p, premiere)), n);
        EXPECT_EQ(p.feuilles.pages().size(), feuilles);

        Composition q;
        DocumentTexte e = documentDe(texte, n);
        e.corps = avecSautAvant(e.corps, {deplacee});
        q.charger(e);
        const int i = indexDe(q, deplacee);
        const std::optional<int> k = q.paginateur.conteneurDuCaractere(i);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*k, 2) << "the next sheet's first column";
        EXPECT_NEAR(q.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(i).top(), 0, 0.01);
        EXPECT_EQ(premiereLigne(q, *k), deplacee);
    }
}

TEST(SautAvant, ABreakThatEndsItsParagraphLeavesNoEmptyLineOnTheNextSheetOrColumn)
{
    // The paragraph's end stays on the break's line: the next paragraph is the first thing on
    // the next sheet or column. A break with text after it in its paragraph sends that text.
    struct Cas {
        const char *nom;
        QString texte;
        int colonnes;
        const char *premier;
        int conteneur;
    };
    const Cas cas[] = {
        {"page break alone in its paragraph", QStringLiteral("Avant\n\f\nApres\n"), 1, "Apres", 1},
        {"page break at a paragraph's end", QStringLiteral("Avant\f\nApres\n"), 1, "Apres", 1},
        {"column break at a paragraph's end", QStringLiteral("Avant\v\nApres\n"), 2, "Apres", 1},
        {"page break before text", QStringLiteral("Avant\fsuite\nApres\n"), 1, "suite", 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Composition p;
        p.charger(documentDe(c.texte, c.colonnes));
        const int i = indexDe(p, QLatin1String(c.premier));
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(i), c.conteneur);
        EXPECT_NEAR(p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(i).top(), 0, 0.01);
        // The break and its paragraph's end are in the container before.
        const int saut = int(p.manuscrit.texte().string().indexOf(QRegularExpression(QStringLiteral("[\f\v]"))));
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(saut), 0);
    }
}

TEST(SautAvant, EditsAboveTheParagraphMoveItOnAndBack)
{
    Composition p;
    DocumentTexte d = documentDe(QStringLiteral("Avant\nTitre\n") + paragraphes(3));
    d.corps = avecSautAvant(d.corps, {QStringLiteral("Titre")});
    p.charger(d);
    ASSERT_EQ(p.feuilles.pages().size(), 2);
    // The paragraph above goes: the title is at the document's start.
    p.manuscrit.texte().deleteCharacters(Range(0, 6));
    traiterEvenements();
    EXPECT_EQ(p.feuilles.pages().size(), 1);
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(indexDe(p, QStringLiteral("Titre"))), 0);
    // Text typed before it: a page again.
    p.manuscrit.texte().replaceCharacters(Range(0, 0), AttributedString(QStringLiteral("Nouveau\n"), corpsTexte()));
    traiterEvenements();
    EXPECT_EQ(p.feuilles.pages().size(), 2);
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(indexDe(p, QStringLiteral("Titre"))), 1);
    // Text typed inside the paragraph before it leaves it at the top of sheet 2.
    p.manuscrit.texte().replaceCharacters(Range(3, 0), AttributedString(QStringLiteral("xyz"), corpsTexte()));
    traiterEvenements();
    EXPECT_EQ(p.feuilles.pages().size(), 2);
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(indexDe(p, QStringLiteral("Titre"))), 1);
}

TEST(SautAvant, AfterASectionBreakThatStartsASheetOnlyOneSheetIsAdded)
{
    // A section that starts a new sheet, whose first paragraph starts a page: on sheet 2. A
    // continuous section lets it start on the same sheet: it still goes to the next one.
    struct Cas {
        const char *nom;
        bool continu;
        int colonnes;
    };
    const Cas cas[] = {{"new sheet", false, 1}, {"continuous", true, 1}, {"continuous, two columns", true, 2}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Composition p;
        DocumentTexte d = documentEnSections({{lignes(QStringLiteral("avant"), 3), fin(c.colonnes, c.continu)},
                                              {QStringLiteral("Titre\n") + lignes(QStringLiteral("apres"), 3), nullptr}});
        d.corps = avecSautAvant(d.corps, {QStringLiteral("Titre")});
        p.charger(d);
        ASSERT_TRUE(p.paginateur.modeSections());
        EXPECT_EQ(p.feuilles.pages().size(), 2);
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(indexDe(p, QStringLiteral("avant 0"))), 0);
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(indexDe(p, QStringLiteral("Titre"))), 1);
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(indexDe(p, QStringLiteral("apres 2"))), 1);
    }
}
