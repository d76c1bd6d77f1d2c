// Columns and the first page through the editor's commands: the column break, the column count
// with the indents it narrows and gives back, the first page's own header and footer, undo and
// what reaches the .docx file, and a sheet in two columns as it is drawn.
#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/Revision.h"
#include "app/editor/Tableaux.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "platform/text/TextBlock.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

// The first sheet as it is drawn on screen, at twice its size, on white.
QImage premiereFeuille(Editeur &e)
{
    const QRectF cadre = e.feuilles()->pages().first()->sceneBoundingRect();
    QImage image(cadre.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter peintre(&image);
    e.feuilles()->render(&peintre, QRectF(QPointF(), image.size()), cadre);
    peintre.end();
    return image;
}

Attributes avecRetraits(double gauche, double premiere, double droite = 0)
{
    Attributes a = corpsDeTexte();
    ParagraphStyle p = a.value(Attr::ParagraphStyle).paragraphStyle();
    p.headIndent = gauche;
    p.firstLineHeadIndent = premiere;
    p.tailIndent = droite;
    a.insert(Attr::ParagraphStyle, p);
    return a;
}

const ParagraphStyle &style(const TextStorage &t, int i)
{
    static ParagraphStyle s;
    s = t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
    return s;
}

// Three paragraphs: 180/200 (too wide for two columns), 100/120 (too wide for three only),
// 10/20 (fits everywhere).
AttributedString troisParagraphes()
{
    MutableAttributedString t;
    t.append(QStringLiteral("Large\n"), avecRetraits(180, 200));
    t.append(QStringLiteral("Moyen\n"), avecRetraits(100, 120));
    t.append(QStringLiteral("Petit"), avecRetraits(10, 20));
    return t.copy();
}

}  // namespace

TEST_F(EditeurTest, MoreColumnsNarrowTheIndentsThatNoLongerFitAndFewerGiveThemBack)
{
    auto e = ouvrir(documentDe(troisParagraphes()));
    const TextStorage &t = e->manuscrit()->texte();
    const AttributedString initial = t.copy();
    // A4, 72 pt margins, 36 pt gap: two columns of 207.65 pt, limit 135.65.
    struct Pas {
        int colonnes;
        double large[2], moyen[2], petit[2];
        std::optional<QPointF> sauveLarge, sauveMoyen;
    };
    const QList<Pas> pas{
        {2, {115.65, 135.65}, {100, 120}, {10, 20}, QPointF(180, 200), std::nullopt},
        // Three columns of 126.43, limit 54.43: the first saved indents stay those of one column.
        {3, {34.43, 54.43}, {34.43, 54.43}, {10, 20}, QPointF(180, 200), QPointF(100, 120)},
        // Back to two: 120 fits again under 135.65, 200 does not and stays saved.
        {2, {34.43, 54.43}, {100, 120}, {10, 20}, QPointF(180, 200), std::nullopt},
        {1, {180, 200}, {100, 120}, {10, 20}, std::nullopt, std::nullopt},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.colonnes);
        e->changerColonnes(p.colonnes);
        EXPECT_EQ(e->manuscrit()->colonnes(), p.colonnes);
        EXPECT_NEAR(style(t, 0).headIndent, p.large[0], 0.01);
        EXPECT_NEAR(style(t, 0).firstLineHeadIndent, p.large[1], 0.01);
        EXPECT_NEAR(style(t, 6).headIndent, p.moyen[0], 0.01);
        EXPECT_NEAR(style(t, 6).firstLineHeadIndent, p.moyen[1], 0.01);
        EXPECT_DOUBLE_EQ(style(t, 12).headIndent, p.petit[0]);
        EXPECT_DOUBLE_EQ(style(t, 12).firstLineHeadIndent, p.petit[1]);
        EXPECT_EQ(e->retraitAvantColonnes(0), p.sauveLarge);
        EXPECT_EQ(e->retraitAvantColonnes(6), p.sauveMoyen);
        EXPECT_FALSE(e->retraitAvantColonnes(12));
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Colonnes"));
    }
    EXPECT_EQ(t.copy(), initial);

    // Every step undone and redone exactly.
    EXPECT_EQ(annulation.undoCount(), 4);
    for (int i = 0; i < 4; ++i)
        annulation.undo();
    EXPECT_EQ(e->manuscrit()->colonnes(), 1);
    EXPECT_EQ(t.copy(), initial);
    annulation.redo();
    EXPECT_EQ(e->manuscrit()->colonnes(), 2);
    EXPECT_NEAR(style(t, 0).headIndent, 115.65, 0.01);
    EXPECT_EQ(e->retraitAvantColonnes(0), QPointF(180, 200));
    annulation.redo();
    EXPECT_EQ(e->manuscrit()->colonnes(), 3);
    EXPECT_EQ(e->retraitAvantColonnes(6), QPointF(100, 120));
    annulation.undo();
    EXPECT_EQ(e->manuscrit()->colonnes(), 2);
    EXPECT_NEAR(style(t, 6).headIndent, 100, 0.01);
    EXPECT_FALSE(e->retraitAvantColonnes(6));
}

TEST_F(EditeurTest, ColumnCountEdges)
{
    // The count in force: nothing at all.
    auto e = ouvrir(documentDe(troisParagraphes()));
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);
    e->changerColonnes(1);
    EXPECT_EQ(annulation.undoCount(), 0);
    EXPECT_EQ(modifie.count(), 0);

    // Only the count changes when no indent is too wide, still one step; out-of-range counts
    // are taken as the nearest offered one.
    auto etroit = ouvrir(documentDe(QStringLiteral("Texte")));
    etroit->changerColonnes(7);
    EXPECT_EQ(etroit->manuscrit()->colonnes(), 3);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Colonnes"));
    annulation.undo();
    EXPECT_EQ(etroit->manuscrit()->colonnes(), 1);
    annulation.removeAllActions();

    // A right inset keeps 48 pt of line after the new left indent.
    auto droite = ouvrir(documentDe(AttributedString(QStringLiteral("Retrait"), avecRetraits(180, 200, -300))));
    droite->changerColonnes(2);
    const TextStorage &t = droite->manuscrit()->texte();
    EXPECT_NEAR(style(t, 0).tailIndent, -(207.65 - 115.65 - 48), 0.01);
    annulation.removeAllActions();

    // A paragraph in a table cell is never narrowed.
    auto tableau = std::make_shared<TextTable>();
    tableau->setNumberOfColumns(1);
    Attributes cellule = avecRetraits(180, 200);
    ParagraphStyle p = cellule.value(Attr::ParagraphStyle).paragraphStyle();
    p.textBlocks = {std::make_shared<TextTableBlock>(tableau, 0, 1, 0, 1)};
    cellule.insert(Attr::ParagraphStyle, p);
    auto avecTableau = ouvrir(documentDe(AttributedString(QStringLiteral("Case\n"), cellule)));
    avecTableau->changerColonnes(3);
    EXPECT_DOUBLE_EQ(style(avecTableau->manuscrit()->texte(), 0).headIndent, 180);
    EXPECT_FALSE(avecTableau->retraitAvantColonnes(0));
}

TEST_F(EditeurTest, AColumnBreakIsInsertedAsText)
{
    for (const bool suivi : {false, true}) {
        SCOPED_TRACE(suivi ? "tracked" : "untracked");
        auto e = ouvrir(documentDe(QStringLiteral("avant après")));
        e->setSuiviModifications(suivi);
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        e->zoneActive()->setSelectedRange(Range(5, 1));
        e->insererSautDeColonne();
        if (suivi) {
            EXPECT_EQ(t.string(), QStringLiteral("avant \u000Baprès"));
            EXPECT_TRUE(t.attribute(AttributsVL::suppression(), 5).isValid());
            EXPECT_TRUE(t.attribute(AttributsVL::insertion(), 6).isValid());
            EXPECT_EQ(e->zoneActive()->selectedRange(), Range(7, 0));
        } else {
            EXPECT_EQ(t.string(), QStringLiteral("avant\u000Baprès"));
            EXPECT_EQ(e->zoneActive()->selectedRange(), Range(6, 0));
        }
        annuleEtRetablit(annulation, t, avant, QStringLiteral("Saut de colonne"));
    }
}

TEST_F(EditeurTest, TheFirstPageTakesItsOwnHeaderAndFooter)
{
    DocumentTexte d = documentDe(QStringLiteral("Texte"));
    d.entete = AttributedString(QStringLiteral("En-tête"));
    d.entetePremiere = AttributedString(QStringLiteral("Couverture"));
    auto e = ouvrir(d);
    QSignalSpy modifie(e.get(), &Editeur::documentModifie);
    Vues p = vuesDe(*e);
    ASSERT_FALSE(p.feuilles.pages().isEmpty());
    e->changerPremierePageDifferente(true);
    EXPECT_TRUE(p.manuscrit.premierePageDifferente());
    ASSERT_TRUE(p.feuilles.pages().first()->entete);
    EXPECT_EQ(p.feuilles.pages().first()->entete->string(), QStringLiteral("Couverture"));
    EXPECT_EQ(modifie.count(), 1);
    EXPECT_EQ(annulation.undoCount(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Mise en page"));
    e->changerPremierePageDifferente(false);
    EXPECT_EQ(p.feuilles.pages().first()->entete->string(), QStringLiteral("En-tête"));
}

TEST_F(EditeurTest, ColumnsAndTheFirstPageReachTheFileButNotTheSavedIndents)
{
    auto e = ouvrir(documentDe(troisParagraphes()));
    e->changerColonnes(2);
    e->changerPremierePageDifferente(true);
    const DocumentTexte r = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(r.colonnes, 2);
    EXPECT_TRUE(r.premierePageDifferente);
    EXPECT_NEAR(r.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle().headIndent, 115.65, 0.05);
    EXPECT_FALSE(r.corps.attribute(Editeur::cleRetraitAvantColonnes(), 0).isValid());
}

TEST_F(EditeurTest, APageWithColumnsChangesCommentsAndALinkAsItShows)
{
    auto e = ouvrir(documentDe(paragraphesDeTexte(20, 30)));
    e->changerColonnes(2);
    ZoneTexte *z = e->zoneActive();
    e->setSuiviModifications(true);
    z->setSelectedRange(Range(0, 0));
    z->insertText(QStringLiteral("Ajouté "));
    z->setSelectedRange(Range(30, 10));
    z->deleteBackward();
    z->setSelectedRange(Range(60, 4));
    e->ajouterCommentaire(QStringLiteral("À vérifier"));
    z->setSelectedRange(Range(90, 0));
    e->appliquerLien(QStringLiteral("un lien"), QStringLiteral("exemple.fr"));
    e->paginateur()->reflow();
    traiterEvenements();
    const QImage image = premiereFeuille(*e);
    // Text in both columns of the sheet.
    const auto encre = [&](int x0, int x1) {
        int n = 0;
        for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 2)
            for (int x = x0; x < x1; x += 2)
                n += qGray(image.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(encre(0, image.width() / 2), 100);
    EXPECT_GT(encre(image.width() / 2, image.width()), 100);
    // Looked at by hand: VELMORA_CAPTURES=<folder> writes the sheet as colonnes.png.
    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty())
        image.save(QString::fromLocal8Bit(dossier) + QStringLiteral("/colonnes.png"));
}

TEST_F(EditeurTest, ATableMadeForThePageIsNarrowedToItsColumnAndKeepsItsWidthsInTheFile)
{
    // A 3 × 3 table of the page's width, then two columns: every cell's text lies in the first
    // column (none of it beyond, none hidden), and the file keeps the table's widths.
    auto e = ouvrir(documentDe(AttributedString(QStringLiteral("avant\n"), corpsDeTexte())));
    e->zoneActive()->setSelectedRange(Range(6, 0));
    e->insererTableau(3, 3);
    TextStorage &t = e->manuscrit()->texte();
    for (int k = 8; k >= 0; --k)
        t.replaceCharacters(Range(6 + k, 0), AttributedString(QStringLiteral("case%1 mot mot").arg(k), t.attributes(6 + k)));
    const double largeurAvant = Tableaux::lire(t, 6)->cases.first().modele->contentWidth();
    e->changerColonnes(2);
    e->paginateur()->terminer();
    LayoutManager &lm = e->paginateur()->layoutManager();
    const double colonne = lm.textContainer(0)->width();
    for (int k = 0; k < 9; ++k) {
        const int i = t.string().indexOf(QStringLiteral("case%1").arg(k));
        ASSERT_GE(i, 0);
        ASSERT_EQ(lm.containerIndexForCharacter(i), 0) << k;
        const QRectF cadre = lm.boundingRectForGlyphRange(Range(i, 13), lm.textContainer(0));
        EXPECT_GE(cadre.left(), -0.01) << k;
        EXPECT_LE(cadre.right(), colonne + 0.01) << k;
        EXPECT_LE(lm.boundsRectForTextBlock(Tableaux::blocCase(t, i).get(), Range(i, 1)).right(), colonne + 0.01) << k;
    }
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(relu.corps, 6);
    ASSERT_TRUE(lu);
    EXPECT_NEAR(lu->cases.first().modele->contentWidth(), largeurAvant, 0.1);
    // Looked at by hand: VELMORA_CAPTURES=<folder> writes the sheet as tableau-colonnes.png.
    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty()) {
        premiereFeuille(*e).save(QString::fromLocal8Bit(dossier) + QStringLiteral("/tableau-colonnes.png"));
    }
}
