// The Paginateur: sheets added and removed as the text grows and shrinks, columns, breaks, format
// changes, reflow coalescing and the update pass, placement of the sheets, queries, and the edit
// follow-up.

#include "SectionsFixture.h"

#include "Word/modele/AttributsVL.h"
#include "platform/ui/PageScrollView.h"

#include <QDesktopServices>
#include <QRandomGenerator>
#include <functional>
#include <QTest>

#include <utility>

namespace {

// Loads a document and lays it out to its end, at once as an export does, or step by step as a
// window does (false when the steps did not end).
bool chargerJusquAuBout(Composition &p, const DocumentTexte &d, bool enEtapes)
{
    if (!enEtapes) {
        p.charger(d);
        return true;
    }
    p.manuscrit.charger(d);
    return QTest::qWaitFor([&] { return !p.paginateur.enEtapes() && !p.paginateur.reflowPrevu(); }, 600000);
}

}  // namespace

TEST(Paginateur, EmptyDocumentHasOneSheetWithItsColumns)
{
    for (int n : {1, 2, 3}) {
        Composition p;
        p.charger(documentDe(QString(), n));
        EXPECT_EQ(p.feuilles.pages().size(), 1) << n;
        EXPECT_EQ(p.feuilles.zones().size(), n);
        EXPECT_EQ(p.paginateur.layoutManager().containerCount(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(p.feuilles.zones()[k]->textContainer(), p.paginateur.layoutManager().textContainer(k));
    }
}

TEST(Paginateur, ColumnsFromTheDocumentAreLimitedToOneToThree)
{
    struct Cas { int donne, attendu; };
    for (const Cas c : {Cas{0, 1}, Cas{-4, 1}, Cas{1, 1}, Cas{2, 2}, Cas{3, 3}, Cas{5, 3}}) {
        Composition p;
        p.charger(documentDe(QStringLiteral("Texte\n"), c.donne));
        EXPECT_EQ(p.manuscrit.colonnes(), c.attendu) << c.donne;
        EXPECT_EQ(p.feuilles.zones().size(), c.attendu);
    }
}

TEST(Paginateur, LongTextGrowsSheetsAndEveryCharacterHasAColumnInOrder)
{
    for (int n : {1, 2, 3}) {
        Composition p;
        p.charger(documentDe(paragraphes(60), n));
        ASSERT_GT(p.feuilles.pages().size(), 2) << n;
        EXPECT_EQ(p.paginateur.layoutManager().containerCount(), n * p.feuilles.pages().size());
        const QList<int> c = conteneurs(p);
        for (int i = 1; i < c.size(); ++i) {
            ASSERT_GE(c[i], 0) << "character " << i << " has no column";
            ASSERT_GE(c[i], c[i - 1]) << "character " << i;
        }
        // The last sheet holds text; no trailing empty sheet.
        EXPECT_GE(c.last(), n * (p.feuilles.pages().size() - 1));
        // Each column of a full sheet holds text.
        for (int k = 0; k < n * (p.feuilles.pages().size() - 1); ++k)
            EXPECT_GT(p.paginateur.layoutManager().glyphRangeForTextContainer(p.paginateur.layoutManager().textContainer(k)).length, 0) << k;
    }
}

TEST(Paginateur, AHeldStepByStepLayoutGoesOnOnlyOnceReleased)
{
    // A window holds the steps after the first until it has painted: nothing more is laid out
    // meanwhile but what an edit needs, and once released the layout goes on to the end, with
    // the edit, as a layout at once gives it.
    const DocumentTexte d = documentDe(paragraphes(1800));
    Composition p;
    p.manuscrit.charger(d);
    p.paginateur.setPagesPremiereEtape(2);
    p.paginateur.retenirSuite(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(p.feuilles.pages().size(), 3);
    ASSERT_TRUE(p.paginateur.enEtapes());
    for (int tour = 0; tour < 20; ++tour)
        QCoreApplication::processEvents();
    EXPECT_EQ(p.feuilles.pages().size(), 3) << "no step while held";
    EXPECT_EQ(p.paginateur.travail().reflows, 1);

    p.manuscrit.texte().replaceCharacters(Range(0, 0), AttributedString(QStringLiteral("Début. "), corpsTexte()));
    for (int tour = 0; tour < 20; ++tour)
        QCoreApplication::processEvents();
    EXPECT_LE(p.feuilles.pages().size(), 3 + Paginateur::PagesParEtape);
    EXPECT_TRUE(p.paginateur.enEtapes());

    p.paginateur.retenirSuite(false);
    for (int tour = 0; tour < 200 && p.paginateur.reflowPrevu(); ++tour)
        QCoreApplication::processEvents();
    EXPECT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_FALSE(p.paginateur.enEtapes());
    Composition entier;
    entier.charger(d);
    entier.manuscrit.texte().replaceCharacters(Range(0, 0), AttributedString(QStringLiteral("Début. "), corpsTexte()));
    entier.paginateur.terminer();
    ASSERT_GT(entier.feuilles.pages().size(), 3 * Paginateur::PagesParEtape);
    EXPECT_EQ(p.feuilles.pages().size(), entier.feuilles.pages().size());
    EXPECT_TRUE(p.manuscrit.texte().string().startsWith(QStringLiteral("Début. ")));
}

TEST(Paginateur, ALoadedDocumentIsLaidOutStepByStepFromItsFirstSheet)
{
    // Loaded as a window loads it: the sheets come a step per turn of the event loop, the first
    // ones first, each step numbered with the count so far; the end is what a layout at once
    // gives. Whatever needs every sheet finishes the layout at once.
    const DocumentTexte d = documentDe(paragraphes(1800));
    const auto plages = [](Composition &c) {
        QList<Range> r;
        LayoutManager &lm = c.paginateur.layoutManager();
        for (int i = 0; i < lm.containerCount(); ++i)
            r.append(lm.characterRangeForTextContainer(lm.textContainer(i)));
        return r;
    };
    Composition entier;
    entier.charger(d);
    const int total = int(entier.feuilles.pages().size());
    ASSERT_GT(total, 3 * Paginateur::PagesParEtape);

    Composition p;
    p.manuscrit.charger(d);
    QCoreApplication::processEvents();
    QList<int> parTour{int(p.feuilles.pages().size())};
    EXPECT_LE(parTour.last(), Paginateur::PagesParEtape + 1);
    EXPECT_TRUE(p.paginateur.reflowPrevu());
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(0), 0);
    for (int tour = 0; tour < 100 && p.paginateur.reflowPrevu(); ++tour) {
        for (int i = 0; i < p.feuilles.pages().size(); ++i) {
            ASSERT_EQ(p.feuilles.pages()[i]->numero, i + 1);
            ASSERT_EQ(p.feuilles.pages()[i]->total, p.feuilles.pages().size());
        }
        QCoreApplication::processEvents();
        parTour.append(int(p.feuilles.pages().size()));
        ASSERT_GE(parTour.last(), parTour[parTour.size() - 2]);
    }
    EXPECT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_GT(parTour.size(), 3);
    EXPECT_EQ(plages(p), plages(entier));

    // Text typed on the first sheet while the rest is laid out.
    Composition q;
    q.manuscrit.charger(d);
    QCoreApplication::processEvents();
    q.manuscrit.texte().replaceCharacters(Range(0, 0), AttributedString(QStringLiteral("Début. "), corpsTexte()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(q.paginateur.reflowPrevu());
    ASSERT_LT(q.feuilles.pages().size(), total);
    // And a layout asked for at once (output, printing) finishes it.
    q.paginateur.terminer();
    EXPECT_FALSE(q.paginateur.reflowPrevu());
    entier.manuscrit.texte().replaceCharacters(Range(0, 0), AttributedString(QStringLiteral("Début. "), corpsTexte()));
    entier.paginateur.terminer();
    EXPECT_EQ(q.feuilles.pages().size(), entier.feuilles.pages().size());
    EXPECT_EQ(plages(q), plages(entier));
}

TEST(Paginateur, DeletingTextRemovesSheetsAtTheNextReflow)
{
    Composition p;
    p.charger(documentDe(paragraphes(60)));
    const int avant = p.feuilles.pages().size();
    ASSERT_GT(avant, 3);
    // Delete the second half: fewer sheets after the queued reflow.
    p.manuscrit.texte().deleteCharacters(Range(p.manuscrit.texte().length() / 2, p.manuscrit.texte().length() / 2));
    EXPECT_TRUE(p.paginateur.reflowPrevu());
    traiterEvenements();
    EXPECT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_LT(p.feuilles.pages().size(), avant);
    EXPECT_GT(p.feuilles.pages().size(), 1);
    // Delete everything: one sheet.
    p.manuscrit.texte().deleteCharacters(p.manuscrit.texte().fullRange());
    traiterEvenements();
    EXPECT_EQ(p.feuilles.pages().size(), 1);
}

TEST(Paginateur, BreaksEndTheirColumnOrSheet)
{
    const QString a = QStringLiteral("Avant\n"), b = QStringLiteral("Après\n");
    struct Cas { const char *nom; int colonnes; QChar saut; int conteneurApres; int pages; };
    const Cas cas[] = {
        {"column break, first of two columns", 2, QChar(0x000B), 1, 1},
        {"column break, only column", 1, QChar(0x000B), 1, 2},
        {"column break, last of three reached twice", 3, QChar(0x000B), 1, 1},
        {"page break, one column", 1, QChar(0x000C), 1, 2},
        // Without its properties a section break ends a continuous one-column section.
        {"section break without properties, one column", 1, QChar(0x001D), 1, 1},
    };
    for (const Cas &c : cas) {
        Composition p;
        p.charger(documentDe(a + c.saut + QLatin1Char('\n') + b, c.colonnes));
        const int i = p.manuscrit.texte().string().indexOf(QStringLiteral("Après"));
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(0), 0) << c.nom;
        EXPECT_EQ(p.paginateur.conteneurDuCaractere(i), c.conteneurApres) << c.nom;
        EXPECT_EQ(p.feuilles.pages().size(), c.pages) << c.nom;
    }
}

TEST(Paginateur, ColumnBreakInTheLastColumnGoesOnTheNextSheet)
{
    Composition p;
    const QString t = QStringLiteral("Un\n") + QChar(0x000B) + QStringLiteral("\nDeux\n") + QChar(0x000B)
                      + QStringLiteral("\nTrois\n");
    p.charger(documentDe(t, 2));
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(t.indexOf(QStringLiteral("Deux"))), 0);
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(t.indexOf(QStringLiteral("Deux"))), 1);
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(t.indexOf(QStringLiteral("Trois"))), 1);
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(t.indexOf(QStringLiteral("Trois"))), 2);
}

TEST(Paginateur, FormatChangesRebuildOnlyWhenANumberDiffers)
{
    Composition p;
    p.charger(documentDe(paragraphes(5)));
    QPointer<ZoneTexte> premiere = p.feuilles.zones().first();
    p.manuscrit.setFormat(p.manuscrit.format());
    EXPECT_EQ(p.feuilles.zones().first(), premiere.data()) << "an equal format must not rebuild";
    FormatPage f = p.manuscrit.format();
    f.distancePied += 1;
    int reflows = 0;
    QObject::connect(&p.paginateur, &Paginateur::apresReflow, [&] { ++reflows; });
    p.manuscrit.setFormat(f);
    EXPECT_EQ(reflows, 1) << "changing only the footer distance rebuilds";
    EXPECT_TRUE(premiere.isNull()) << "the old zones are gone";
}

TEST(Paginateur, ColumnGeometryFollowsTheFormat)
{
    Composition p;
    FormatPage f;  // A4, margins 72
    p.manuscrit.setFormat(f);
    p.manuscrit.setEcartColonnes(36);
    p.manuscrit.setColonnes(2);
    const double w = (595.3 - 144 - 36) / 2;
    ASSERT_EQ(p.feuilles.zones().size(), 2);
    EXPECT_NEAR(p.feuilles.zones()[0]->pos().x(), 72, 1e-9);
    EXPECT_NEAR(p.feuilles.zones()[1]->pos().x(), 72 + w + 36, 1e-9);
    EXPECT_NEAR(p.feuilles.zones()[1]->pos().y(), 72, 1e-9);
    EXPECT_NEAR(p.paginateur.layoutManager().textContainer(1)->size().width(), w, 1e-9);
    EXPECT_NEAR(p.paginateur.layoutManager().textContainer(1)->size().height(), 841.9 - 144, 1e-9);
    // Three columns in a narrow page never go below 40 pt.
    f.marges = EdgeInsets(72, 250, 72, 250);
    p.manuscrit.setFormat(f);
    p.manuscrit.setColonnes(3);
    EXPECT_NEAR(p.manuscrit.tailleColonne().width(), 40, 1e-9);
}

TEST(Paginateur, MarginsThatLeaveNoRoomGiveAMinimumTextAreaNotThousandsOfSheets)
{
    Composition p;
    DocumentTexte d = documentDe(paragraphes(3));
    d.format.marges = EdgeInsets(500, 72, 500, 72);  // top + bottom beyond the page height
    p.charger(d);
    EXPECT_EQ(p.manuscrit.format().marges.top, 500) << "the format itself is kept for saving";
    EXPECT_GE(p.manuscrit.tailleColonne().height(), Paginateur::HauteurColonneMin);
    EXPECT_LT(p.feuilles.pages().size(), 40);
    for (int i = 0; i < p.manuscrit.texte().length(); ++i)
        ASSERT_TRUE(p.paginateur.conteneurDuCaractere(i).has_value()) << i;
    const QRectF cadre = p.manuscrit.cadreColonne(0);
    EXPECT_GE(cadre.top(), 0);
    EXPECT_LE(cadre.bottom(), d.format.taille.height() + 1e-9);
}

TEST(Paginateur, TenEditsInOneTurnGiveOneReflow)
{
    Composition p;
    p.charger(documentDe(paragraphes(3)));
    int reflows = 0;
    QObject::connect(&p.paginateur, &Paginateur::apresReflow, [&] { ++reflows; });
    for (int i = 0; i < 10; ++i)
        p.manuscrit.texte().replaceCharacters(Range(0, 0), QStringLiteral("x"));
    EXPECT_EQ(reflows, 0);
    traiterEvenements();
    EXPECT_EQ(reflows, 1);
}

TEST(Paginateur, TheEditsOfATurnGiveOneUpdatePassLaidOutBeforeTheViewsAreTold)
{
    Composition p;
    p.charger(documentDe(paragraphes(3)));
    traiterEvenements();
    Manuscrit &m = p.manuscrit;
    // What the pass's turns find (the reflow done before the views hear), and what is asked
    // during a turn of the first pass.
    QStringList tours;
    bool demanderPendantMiseEnPage = false, reflowPendantMiseEnPage = false, demanderPendantVues = false;
    QObject ecoute;
    QObject::connect(&m, &Manuscrit::passeMiseEnPage, &ecoute, [&] {
        tours << QStringLiteral("mise en page");
        if (std::exchange(demanderPendantMiseEnPage, false))
            m.prevoirPasse();
        if (std::exchange(reflowPendantMiseEnPage, false))
            p.paginateur.planifierReflow();
    });
    QObject::connect(&m, &Manuscrit::passe, &ecoute, [&] {
        tours << (p.paginateur.reflowPrevu() ? QStringLiteral("vues, reflow en attente") : QStringLiteral("vues"));
        if (std::exchange(demanderPendantVues, false))
            m.prevoirPasse();
    });
    struct Cas {
        const char *nom;
        bool miseEnPage, reflow, vues;
        qint64 passes;
    };
    // A view asking during the layout's turn is told in that same pass; more layout asked in
    // that turn, or anything asked in the views' turn, is another pass.
    for (const Cas c : {Cas{"edits alone", false, false, false, 1}, Cas{"a view asks as the layout runs", true, false, false, 1},
                        Cas{"the layout asks for more", false, true, false, 2},
                        Cas{"a view asks as the views are told", false, false, true, 2}}) {
        SCOPED_TRACE(c.nom);
        tours.clear();
        const qint64 avant = m.passes();
        const qint64 reflows = p.paginateur.travail().reflows;
        for (int i = 0; i < 10; ++i) {
            m.texte().replaceCharacters(Range(0, 0), QStringLiteral("x"));
            m.prevoirPasse();
        }
        EXPECT_TRUE(m.passePrevue());
        EXPECT_EQ(m.passes(), avant) << "nothing before the event loop turns";
        demanderPendantMiseEnPage = c.miseEnPage;
        reflowPendantMiseEnPage = c.reflow;
        demanderPendantVues = c.vues;
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.passes() - avant >= c.passes && !m.passePrevue(); }));
        traiterEvenements();
        EXPECT_EQ(m.passes() - avant, c.passes);
        EXPECT_EQ(p.paginateur.travail().reflows - reflows, c.reflow ? 2 : 1);
        ASSERT_GE(tours.size(), 2);
        // The reflow asked for in the layout's turn waits for the next pass.
        EXPECT_EQ(tours.mid(0, 2), (QStringList{QStringLiteral("mise en page"),
                                                c.reflow ? QStringLiteral("vues, reflow en attente") : QStringLiteral("vues")}));
    }
}

TEST(Paginateur, SheetsAreStackedAndCentredInTheVisibleWidth)
{
    Composition p;
    p.charger(documentDe(paragraphes(40)));
    ASSERT_GE(p.feuilles.pages().size(), 2);
    // Without a scroll view the visible width is the page width.
    EXPECT_DOUBLE_EQ(p.feuilles.pages()[0]->x(), 28);
    EXPECT_DOUBLE_EQ(p.feuilles.pages()[0]->y(), 28);
    EXPECT_DOUBLE_EQ(p.feuilles.pages()[1]->y(), 28 + 841.9 + 28);
    EXPECT_DOUBLE_EQ(p.feuilles.sceneRect().width(), 595.3 + 56);
    EXPECT_NEAR(p.feuilles.sceneRect().height(), 28 + p.feuilles.pages().size() * (841.9 + 28), 1e-6);
    for (int i = 0; i < p.feuilles.pages().size(); ++i) {
        EXPECT_EQ(p.feuilles.pages()[i]->numero, i + 1);
        EXPECT_EQ(p.feuilles.pages()[i]->total, p.feuilles.pages().size());
    }
    // In a wide view the sheets are centred on a whole point.
    PageScrollView vue(&p.feuilles);
    vue.resize(1200, 800);
    vue.show();
    p.feuilles.placerFeuilles();
    // The visible width in points, at real size.
    const double A = vue.viewport()->width() / vue.scale();
    EXPECT_DOUBLE_EQ(p.feuilles.sceneRect().width(), std::max(A, 595.3 + 56));
    EXPECT_DOUBLE_EQ(p.feuilles.pages()[0]->x(), std::round((std::max(A, 595.3 + 56) - 595.3) * 0.5));
    EXPECT_DOUBLE_EQ(vue.rulerOrigin(), p.feuilles.pages()[0]->x() + 72);
}

TEST(Paginateur, SheetsArePlacedAgainOnlyWhenWhatPlacesThemChanged)
{
    Composition p;
    p.charger(documentDe(paragraphes(80)));
    traiterEvenements();
    const int feuilles = int(p.feuilles.pages().size());
    ASSERT_GE(feuilles, 4);
    struct Cas {
        const char *nom;
        std::function<void()> changer;
        int places;  // sheets numbered and given their headers and footers again (-1: every one)
        bool placees;  // sheets' views placed in the scene (sheets made again, or asked for)
    };
    const Cas cas[] = {
        {"a letter typed", [&] { p.manuscrit.texte().replaceCharacters(Range(3, 0), QStringLiteral("e")); }, 0, false},
        {"a letter taken back", [&] { p.manuscrit.texte().deleteCharacters(Range(3, 1)); }, 0, false},
        {"a sheet more", [&] { p.manuscrit.texte().replaceCharacters(Range(0, 0), paragraphes(12)); }, -1, true},
        {"a footer", [&] { p.manuscrit.setPied(AttributedString(QStringLiteral("pied"), corpsTexte())); }, -1, false},
        {"another footer as tall", [&] { p.manuscrit.setPied(AttributedString(QStringLiteral("autre pied"), corpsTexte())); }, -1, false},
        {"the same footer again", [&] { p.manuscrit.setPied(AttributedString(QStringLiteral("autre pied"), corpsTexte())); }, 0, false},
        {"a first page of its own", [&] { p.manuscrit.setPremierePageDifferente(true); }, 1, false},
        {"placed again as it is", [&] { p.paginateur.numeroterFeuilles(); p.feuilles.placerFeuilles(); }, 0, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        p.paginateur.remettreTravail();
        const qint64 positions = p.feuilles.feuillesPositionnees();
        c.changer();
        traiterEvenements();
        EXPECT_EQ(p.paginateur.travail().feuillesPlacees, c.places < 0 ? p.feuilles.pages().size() : c.places);
        // After a reflow, the sheets' views that kept their places are not placed again.
        if (c.placees)
            EXPECT_GT(p.feuilles.feuillesPositionnees(), positions);
        else
            EXPECT_EQ(p.feuilles.feuillesPositionnees(), positions);
        for (int i = 0; i < p.feuilles.pages().size(); ++i) {
            EXPECT_EQ(p.feuilles.pages()[i]->numero, i + 1);
            EXPECT_EQ(p.feuilles.pages()[i]->total, p.feuilles.pages().size());
            EXPECT_DOUBLE_EQ(p.feuilles.pages()[i]->y(), 28 + i * (841.9 + 28));
        }
    }
    EXPECT_FALSE(p.feuilles.pages()[0]->pied.has_value()) << "the first page has its own footer, none";
    EXPECT_EQ(p.feuilles.pages()[1]->pied->string(), QStringLiteral("autre pied"));
}

TEST(Paginateur, QueriesAnswerAtTheEdgesOfTheText)
{
    Composition p;
    p.charger(documentDe(QString()));
    EXPECT_EQ(p.feuilles.zoneDuCaractere(5), p.feuilles.zones().first());
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(5), 0);
    EXPECT_FALSE(p.paginateur.conteneurDuCaractere(0).has_value());
    p.charger(documentDe(paragraphes(40)));
    const int n = p.manuscrit.texte().length();
    EXPECT_EQ(p.feuilles.zoneDuCaractere(n + 100), p.feuilles.zoneDuCaractere(n - 1));
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(n + 100), p.feuilles.pages().size() - 1);
    EXPECT_FALSE(p.paginateur.conteneurDuCaractere(n).has_value());
    EXPECT_EQ(p.feuilles.pageDeVue(p.feuilles.zones().last()), p.feuilles.pages().size() - 1);
}

TEST(Paginateur, HeadersFootersAndFirstPageTextsGoToTheirSheets)
{
    Composition p;
    DocumentTexte d = documentDe(paragraphes(40));
    d.entete = AttributedString(QStringLiteral("En-tête"), corpsTexte());
    d.pied = AttributedString(QStringLiteral("Pied"), corpsTexte());
    d.premierePageDifferente = true;
    d.piedPremiere = AttributedString(QStringLiteral("Premier pied"), corpsTexte());
    p.charger(d);
    ASSERT_GE(p.feuilles.pages().size(), 2);
    EXPECT_FALSE(p.feuilles.pages()[0]->entete.has_value());
    EXPECT_EQ(p.feuilles.pages()[0]->pied->string(), QStringLiteral("Premier pied"));
    EXPECT_EQ(p.feuilles.pages()[1]->entete->string(), QStringLiteral("En-tête"));
    EXPECT_EQ(p.feuilles.pages()[1]->pied->string(), QStringLiteral("Pied"));
}

TEST(Paginateur, RebuildPutsTheCaretBackOnlyInsideTheText)
{
    Composition p;
    PageScrollView vue(&p.feuilles);
    vue.show();
    p.charger(documentDe(paragraphes(3)));
    p.feuilles.zones().first()->makeFirstResponder();
    p.feuilles.zones().first()->setSelectedRange(Range(10, 4));
    p.manuscrit.setColonnes(2);
    EXPECT_EQ(p.feuilles.zones().first()->selectedRange(), Range(10, 4));
    EXPECT_TRUE(p.feuilles.zones().first()->isFirstResponder());
}

TEST(Paginateur, EditsShiftObjectAnchorsAndAreEachOneNotification)
{
    Composition p;
    p.charger(documentDe(QStringLiteral("0123456789\n")));
    auto objet = [](int ancre) {
        return ObjetFlottant(QUuid::createUuid(), ancre, QRectF(0, 0, 50, 50), ObjetFlottant::Habillage::devant,
                             ObjetFlottant::ContenuForme{}, false, false);
    };
    p.manuscrit.setObjets({objet(5), objet(2), objet(8)});
    QList<Manuscrit::Modification> rapports;
    QObject::connect(&p.manuscrit, &Manuscrit::modifie, [&](const Manuscrit::Modification &m) { rapports.append(m); });
    p.manuscrit.texte().replaceCharacters(Range(3, 0), QStringLiteral("x"));  // before 5 and 8, after 2
    EXPECT_EQ(p.manuscrit.objets()[0].ancre, 6);
    EXPECT_EQ(p.manuscrit.objets()[1].ancre, 2);
    EXPECT_EQ(p.manuscrit.objets()[2].ancre, 9);
    p.manuscrit.texte().deleteCharacters(Range(4, 4));  // holds 6: goes to 4; 9 → 5
    EXPECT_EQ(p.manuscrit.objets()[0].ancre, 4);
    EXPECT_EQ(p.manuscrit.objets()[2].ancre, 5);
    ASSERT_EQ(rapports.size(), 2);
    EXPECT_EQ(rapports[0].texte, Range(3, 1));
    EXPECT_TRUE(rapports[0].caracteres);
    EXPECT_EQ(rapports[1].texte, Range(4, 0));
    EXPECT_TRUE(p.paginateur.reflowPrevu());
    // Several edits in one transaction: one notification, over all of them.
    {
        Manuscrit::Edition edition(p.manuscrit);
        p.manuscrit.texte().replaceCharacters(Range(0, 0), QStringLiteral("y"));
        p.manuscrit.texte().addAttribute(Attr::ForegroundColor, QColor(Qt::red), Range(5, 2));
        EXPECT_EQ(rapports.size(), 2);
    }
    ASSERT_EQ(rapports.size(), 3);
    EXPECT_EQ(rapports[2].texte, Range(0, 7));
    EXPECT_EQ(p.manuscrit.objets()[1].ancre, 3);
}

// The comment pastilles follow marks brought in and taken out by edits, also once a scan of the
// text has found none: a mark set on attributes, a mark carried in by inserted text, a resolved
// comment (no pastille), the mark removed again.
TEST(Paginateur, CommentPastillesFollowMarksBroughtInByEdits)
{
    Composition p;
    p.charger(documentDe(paragraphes(40)));
    traiterEvenements();
    ASSERT_GE(p.feuilles.pages().size(), 2);
    auto pastilles = [&] {
        QList<QPair<int, int>> r;  // (sheet, comment id)
        for (int i = 0; i < p.feuilles.pages().size(); ++i)
            for (const VuePage::Pastille &x : p.feuilles.pages()[i]->pastilles)
                r.append({i, x.id});
        return r;
    };
    EXPECT_TRUE(pastilles().isEmpty());
    // Typing without marks keeps it so.
    p.manuscrit.texte().replaceCharacters(Range(3, 0), QStringLiteral("a"));
    traiterEvenements();
    EXPECT_TRUE(pastilles().isEmpty());

    const int surPage2 = p.paginateur.layoutManager().glyphRangeForTextContainer(p.paginateur.layoutManager().textContainer(1)).location + 5;
    p.manuscrit.texte().addAttribute(AttributsVL::commentaire(), 7, Range(surPage2, 4));
    traiterEvenements();
    EXPECT_EQ(pastilles(), (QList<QPair<int, int>>{{1, 7}}));

    MutableAttributedString note(AttributedString(QStringLiteral("remarque "), corpsTexte()));
    note.addAttribute(AttributsVL::commentaire(), 8, note.fullRange());
    {
        QMap<int, Commentaire> commentaires = p.manuscrit.commentaires();
        commentaires[8].resolu = true;
        p.manuscrit.setCommentaires(commentaires);
    }
    p.manuscrit.texte().replaceCharacters(Range(10, 0), note);
    note.addAttribute(AttributsVL::commentaire(), 9, note.fullRange());
    p.manuscrit.texte().replaceCharacters(Range(2, 0), note);
    traiterEvenements();
    EXPECT_EQ(pastilles(), (QList<QPair<int, int>>{{0, 9}, {1, 7}})) << "the resolved comment 8 has none";

    p.manuscrit.texte().removeAttribute(AttributsVL::commentaire(), p.manuscrit.texte().fullRange());
    traiterEvenements();
    EXPECT_TRUE(pastilles().isEmpty());
    p.manuscrit.texte().addAttribute(AttributsVL::commentaire(), 9, Range(0, 3));
    traiterEvenements();
    EXPECT_EQ(pastilles(), (QList<QPair<int, int>>{{0, 9}})) << "a mark set after a scan that found none";
}

TEST(Paginateur, PicturesLargerThanAColumnAreBroughtDownToIt)
{
    Composition p;
    p.charger(documentDe(QStringLiteral("Image :\n"), 2));
    struct Cas { QSizeF taille; QSizeF attendu; };
    const double cw = (595.3 - 144 - 36) / 2;  // 207.65
    const Cas cas[] = {
        {{2000, 1000}, {208, 104}},
        {{cw + 0.5, 20}, {cw + 0.5, 20}},  // within half a point: kept
        {{100, 100}, {100, 100}},
    };
    for (const Cas &c : cas) {
        auto piece = TextAttachment::create(QByteArray("x"), QString(), c.taille);
        p.manuscrit.texte().insert(AttributedString::withAttachment(piece, corpsTexte()), 7);
        const TextAttachmentPtr vue = p.manuscrit.texte().attribute(Attr::Attachment, 7).attachment();
        ASSERT_TRUE(vue);
        EXPECT_NEAR(vue->bounds.width(), c.attendu.width(), 1e-9) << c.taille.width();
        EXPECT_NEAR(vue->bounds.height(), c.attendu.height(), 1e-9);
        p.manuscrit.texte().deleteCharacters(Range(7, 1));
    }
}

class Recepteur : public QObject {
    Q_OBJECT
public:
    QList<QUrl> ouverts;
public slots:
    void ouvrir(const QUrl &u) { ouverts.append(u); }
};

TEST(Paginateur, LinksOpenOnCtrlClickOnlyForWebAndMail)
{
    Recepteur r;
    const QStringList schemas{"http", "https", "mailto", "file", "javascript", "ftp", "smb"};
    for (const QString &s : schemas)
        QDesktopServices::setUrlHandler(s, &r, "ouvrir");
    struct Cas { QString lien; Qt::KeyboardModifiers mod; bool ouvert; };
    const Cas cas[] = {
        {"https://exemple.fr/a?b=c", Qt::ControlModifier, true},
        {"http://exemple.fr:8080/chemin", Qt::ControlModifier, true},
        {"mailto:anne@exemple.fr", Qt::ControlModifier, true},
        {"https://exemple.fr", Qt::NoModifier, false},
        {"file:///etc/passwd", Qt::ControlModifier, false},
        {"javascript:alert(1)", Qt::ControlModifier, false},
        {"smb://serveur/partage", Qt::ControlModifier, false},
        {"pas une adresse", Qt::ControlModifier, false},
    };
    for (const Cas &c : cas) {
        r.ouverts.clear();
        VueFeuilles::ouvrirLien(AttributeValue(c.lien), c.mod);
        EXPECT_EQ(r.ouverts.size(), c.ouvert ? 1 : 0) << c.lien;
    }
    // A URL value works like its text.
    r.ouverts.clear();
    VueFeuilles::ouvrirLien(AttributeValue(QUrl("https://exemple.fr")), Qt::ControlModifier);
    EXPECT_EQ(r.ouverts.size(), 1);
    for (const QString &s : schemas)
        QDesktopServices::unsetUrlHandler(s);
    // A plain click is left to the view, which places the caret in the link's text (it was
    // always taken, and the caret could not be put there with the mouse); only Ctrl+click
    // follows a link.
    Composition p;
    p.charger(documentDe(QStringLiteral("lien\n")));
    // No key held, whatever the events before left (a Ctrl+click leaves Ctrl down for the
    // application until a key says otherwise).
    QWidget clavier;
    clavier.show();
    QTest::mouseClick(&clavier, Qt::LeftButton, Qt::ControlModifier);
    QTest::keyClick(&clavier, Qt::Key_A);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_FALSE(p.feuilles.textViewClickedOnLink(p.feuilles.zones().first(), AttributeValue(QStringLiteral("http://exemple.fr")), 0));
}

#include "test_paginateur.moc"

TEST(Paginateur, IncrementalReflowEqualsAFreshOneAfterRandomEdits)
{
    for (int colonnes : {1, 2, 3}) {
        QRandomGenerator hasard(4242 + colonnes);
        Composition p;
        p.charger(documentDe(paragraphes(30), colonnes));
        const QStringList morceaux{QStringLiteral("mot "), QStringLiteral("\n"), QString(QChar(0x000B)) + QLatin1Char('\n'),
                                   QString(QChar(0x000C)) + QLatin1Char('\n'), paragraphes(3)};
        for (int pas = 0; pas < 40; ++pas) {
            const int n = p.manuscrit.texte().length();
            const int ou = n ? int(hasard.bounded(n)) : 0;
            if (hasard.bounded(3) == 0 && n > 0) {
                const int longueur = std::min(n - ou, int(hasard.bounded(400)));
                p.manuscrit.texte().deleteCharacters(Range(ou, longueur));
            } else {
                p.manuscrit.texte().replaceCharacters(Range(ou, 0), morceaux[int(hasard.bounded(morceaux.size()))]);
            }
            if (hasard.bounded(4) == 0)
                traiterEvenements();  // some edits pile up before their reflow
            if (pas % 5 != 4)
                continue;
            traiterEvenements();
            Composition neuf;
            DocumentTexte d = documentDe(QString(), colonnes);
            d.corps = p.manuscrit.texte().copy();
            neuf.charger(d);
            ASSERT_EQ(p.feuilles.pages().size(), neuf.feuilles.pages().size()) << "columns " << colonnes << ", step " << pas;
            ASSERT_EQ(conteneurs(p), conteneurs(neuf)) << "columns " << colonnes << ", step " << pas;
        }
    }
}

TEST(Paginateur, RaisedOrLoweredTextMakesItsLineTallerAndHiddenTextDoesNot)
{
    // Lines spaced at 1.15: a word raised or lowered by 4 pt gives its line that much more room
    // above or below (times the spacing), as a large hidden word gives none. (The page's first
    // line, which has no room of the spacing above it, is not one of those measured.)
    ParagraphStyle style;
    style.lineHeightMultiple = 1.15;
    const Attributes corps = corpsTexte().with(Attr::ParagraphStyle, style);
    MutableAttributedString texte(QStringLiteral("Premiere\nLigne simple\nLigne "), corps);
    texte.append(QStringLiteral("haute"), corps.with(Attr::BaselineOffset, 4.0));
    texte.append(QStringLiteral("\nLigne "), corps);
    texte.append(QStringLiteral("basse"), corps.with(Attr::BaselineOffset, -4.0));
    texte.append(QStringLiteral("\nLigne "), corps);
    texte.append(QStringLiteral("masquee"), corps.with(Attr::Hidden, true).with(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 40)));
    texte.append(QStringLiteral("\n"), corps);
    DocumentTexte d;
    d.corps = texte.copy();
    Composition p;
    p.charger(d);
    traiterEvenements();
    LayoutManager &lm = p.paginateur.layoutManager();
    auto hauteur = [&](const char *mot) {
        return lm.lineFragmentRectForGlyphAtIndex(int(d.corps.string().indexOf(QLatin1String(mot)))).height();
    };
    const double simple = hauteur("simple");
    ASSERT_GT(simple, 12);
    EXPECT_NEAR(hauteur("haute"), simple + 4 * 1.15, 0.5);
    EXPECT_NEAR(hauteur("basse"), simple + 4 * 1.15, 0.5);
    const int derniere = int(d.corps.string().lastIndexOf(QStringLiteral("Ligne")));
    EXPECT_NEAR(lm.lineFragmentRectForGlyphAtIndex(derniere).height(), simple, 0.5);
}

TEST(Paginateur, AnInlinePictureIsNeverDrawnOverTheLineAbove)
{
    // Lines of an exact height, or closer than single: the line of a picture taller than them
    // holds it whole (it stands on its baseline below the line above), the other lines keep
    // their height.
    ParagraphStyle exact;
    exact.minimumLineHeight = exact.maximumLineHeight = 14;
    ParagraphStyle serre;
    serre.lineHeightMultiple = 0.8;
    for (const ParagraphStyle &style : {exact, serre}) {
        SCOPED_TRACE(style.maximumLineHeight > 0 ? "exact" : "0.8");
        const Attributes corps = corpsTexte().with(Attr::ParagraphStyle, style);
        auto piece = TextAttachment::create(QByteArray("x"), QString(), QSizeF(60, 40));
        MutableAttributedString texte(QStringLiteral("Première ligne\nAvant "), corps);
        texte.append(AttributedString::withAttachment(piece, corps));
        texte.append(QStringLiteral(" après\nDernière ligne\n"), corps);
        const DocumentTexte d = documentDe(texte.copy());
        Composition p;
        p.charger(d);
        traiterEvenements();
        LayoutManager &lm = p.paginateur.layoutManager();
        const int image = int(d.corps.string().indexOf(QChar(0xFFFC)));
        const QRectF dessus = lm.lineFragmentRectForGlyphAtIndex(0);
        const QRectF ligne = lm.lineFragmentRectForGlyphAtIndex(image);
        const QRectF dessous = lm.lineFragmentRectForGlyphAtIndex(int(d.corps.string().indexOf(QStringLiteral("Dernière"))));
        EXPECT_GE(ligne.height(), 40);
        EXPECT_GE(ligne.top(), dessus.bottom() - 0.01);
        EXPECT_GE(dessous.top(), ligne.bottom() - 0.01);
        EXPECT_LT(dessus.height(), 16);
        EXPECT_NEAR(dessous.height(), dessus.height(), 0.01);
    }
}

TEST(Paginateur, ADocumentWhoseLastPageIsFullEndsThere)
{
    // A received document ends with its last paragraph's line feed: the empty line after it is
    // only where the caret may stand. When the text fills its last page to the bottom, no blank
    // page follows for that line: the keys and the mouse never take the caret there, and a
    // selection that ends with the last line feed needs no line after it. Only a caret put on it
    // (as an edit may put it) gets it a sheet (typing there needs the line).
    const auto texteDe = [](int n) {
        QString t;
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("Ligne %1\n").arg(i);
        return t;
    };
    // The lines the first page holds.
    int lignes = 0;
    {
        Composition essai;
        essai.charger(documentDe(texteDe(200)));
        essai.paginateur.terminer();
        const QString &t = essai.manuscrit.texte().string();
        for (int i = 0; i < t.size() && essai.paginateur.conteneurDuCaractere(i).value_or(-1) == 0; ++i)
            lignes += t[i] == QLatin1Char('\n');
    }
    ASSERT_GT(lignes, 10);
    ASSERT_LT(lignes, 200);
    Composition p;
    p.charger(documentDe(texteDe(lignes)));
    traiterEvenements();
    p.paginateur.terminer();
    const int fin = p.manuscrit.texte().length();
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(fin - 1), std::optional<int>(0));
    EXPECT_EQ(p.feuilles.pages().size(), 1);

    ZoneTexte *zone = p.feuilles.zones().first();
    struct Geste {
        const char *quoi;
        int depuis;
        std::function<void()> faire;
        Range selection;
    };
    const Geste gestes[] = {
        {"Ctrl+End", 3, [&] { zone->moveCaret(TextView::Movement::DocumentEnd); }, Range(fin - 1, 0)},
        {"Down on the last line", fin - 3, [&] { zone->moveCaret(TextView::Movement::Down); }, Range(fin - 1, 0)},
        {"Select all", 3, [&] { zone->selectAll(); }, Range(0, fin)},
    };
    for (const Geste &g : gestes) {
        SCOPED_TRACE(g.quoi);
        zone->setSelectedRange(Range(g.depuis, 0));
        g.faire();
        EXPECT_EQ(zone->selectedRange(), g.selection);
        traiterEvenements();
        p.paginateur.terminer();
        traiterEvenements();
        EXPECT_EQ(p.feuilles.pages().size(), 1);
    }

    zone->setSelectedRange(Range(fin, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.feuilles.pages().size() == 2; }));
    EXPECT_EQ(p.paginateur.layoutManager().extraLineFragmentTextContainer(), p.paginateur.layoutManager().textContainer(1));

    p.feuilles.zones().first()->setSelectedRange(Range(3, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.feuilles.pages().size() == 1; }));
}

TEST(Paginateur, TextShortenedByItsAttributesAloneLeavesNoSheetForTheEmptyLineAfterIt)
{
    // Lines exactly 20 pt tall, one more than the first sheet's columns hold, the caret
    // elsewhere: the last line is alone on the second sheet. The first line made 10 pt tall
    // (a style or a font: attributes alone, no character changed) brings the last line back
    // to the first sheet, and the empty line after its line feed onto the second, where the
    // caret is not: that sheet goes, as a fresh layout of the same text has none.
    for (int colonnes : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(colonnes) + " columns");
        Composition p;
        const int parColonne = int(p.manuscrit.hauteurTexte(0) / 20);
        QString texte;
        for (int i = 0; i < parColonne * colonnes + 1; ++i)
            texte += QStringLiteral("Ligne %1\n").arg(i);
        DocumentTexte d = documentDe(texte, colonnes);
        d.corps = AttributedString(texte, lignesExactes(20));
        p.charger(d);
        traiterEvenements();
        ASSERT_EQ(p.feuilles.pages().size(), 2);
        const int fin = p.manuscrit.texte().length();
        ASSERT_EQ(p.paginateur.feuilleDuCaractere(fin - 1), 1);

        p.manuscrit.texte().setAttributes(lignesExactes(10), Range(0, 8));
        // Laid out again by whoever asks first: here the last sheet's view, painting.
        LayoutManager &lm = p.paginateur.layoutManager();
        lm.ensureLayoutForTextContainer(lm.textContainer(lm.containerCount() - 1));
        EXPECT_EQ(p.paginateur.feuilleDuCaractere(fin - 1), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.feuilles.pages().size() == 1; }));
        EXPECT_EQ(p.paginateur.layoutManager().containerCount(), colonnes);

        Composition frais;
        d.corps = p.manuscrit.texte().copy();
        frais.charger(d);
        EXPECT_EQ(frais.feuilles.pages().size(), 1);
    }
}

TEST(Paginateur, ALongTableLoadedStepByStepLaysEachRowOutOnceAndAKeyInItsFirstCellOnlyItsRow)
{
    // 3,000 rows of two cells on low sheets, loaded as a window loads it (a step of sheets per
    // turn of the event loop): each row is laid out about once in all, whatever the sheets
    // added; a character typed in the first cell while the rest is still to come, and once it
    // is all laid out, lays out the first row again, not the table.
    constexpr int Lignes = 3000;
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    table->setHeaderRowCount(1);
    MutableAttributedString corps;
    for (int r = 0; r < Lignes; ++r)
        for (int c = 0; c < 2; ++c) {
            auto bloc = std::make_shared<TextTableBlock>(table, r, 1, c, 1);
            bloc->setContentWidth(200);
            bloc->setWidth(0.5, TextBlock::Absolute, TextBlock::Border);
            bloc->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
            ParagraphStyle ps;
            ps.textBlocks = {bloc};
            corps.append(AttributedString(QStringLiteral("ligne %1 case %2\n").arg(r).arg(c), corpsTexte().with(Attr::ParagraphStyle, ps)));
        }
    corps.append(AttributedString(QStringLiteral("fin\n"), corpsTexte()));
    DocumentTexte d;
    d.corps = corps.copy();
    d.format.taille.setHeight(400);
    Composition p;
    LayoutManager &lm = p.paginateur.layoutManager();
    lm.resetStatistics();
    p.manuscrit.charger(d);
    for (int tour = 0; tour < 3; ++tour)
        QCoreApplication::processEvents();
    ASSERT_TRUE(p.paginateur.reflowPrevu());
    const qint64 chargement = lm.statistics().tableRowsLaidOut;
    const auto frappe = [&](const QString &c) {
        lm.resetStatistics();
        p.manuscrit.texte().replaceCharacters(Range(3, 0), AttributedString(c, corpsTexte()));
        lm.ensureLayoutForTextContainer(lm.textContainer(lm.containerCount() - 1));
        return lm.statistics().tableRowsLaidOut;
    };
    EXPECT_LE(frappe(QStringLiteral("x")), 2);
    lm.resetStatistics();
    for (int tour = 0; tour < 1000 && p.paginateur.reflowPrevu(); ++tour)
        QCoreApplication::processEvents();
    ASSERT_FALSE(p.paginateur.reflowPrevu());
    const int sheets = int(p.feuilles.pages().size());
    ASSERT_GT(sheets, 4 * Paginateur::PagesParEtape);
    EXPECT_LE(chargement + lm.statistics().tableRowsLaidOut, Lignes + 4 * sheets);
    EXPECT_LE(frappe(QStringLiteral("y")), 2);
    EXPECT_NE(p.paginateur.conteneurDuCaractere(p.manuscrit.texte().length() - 2), std::nullopt);
}

TEST(Paginateur, ARowTallerThanManySheetsGetsThemAllAtOnceAndIsLaidOutAFewTimesOnly)
{
    // One row whose one cell holds fifteen hundred lines: adding its sheets one at a time (or a
    // step's worth at a time) laid the whole row out again for each, a long wait that grew as
    // the square of its length.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(1);
    auto cellule = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    cellule->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
    ParagraphStyle ps;
    ps.textBlocks = {cellule};
    MutableAttributedString corps;
    for (int i = 0; i < 1500; ++i)
        corps.append(AttributedString(QStringLiteral("ligne %1 de la cellule\n").arg(i), corpsTexte().with(Attr::ParagraphStyle, ps)));
    corps.append(AttributedString(QStringLiteral("fin\n"), corpsTexte()));
    DocumentTexte d;
    d.corps = corps.copy();
    for (const bool enEtapes : {false, true}) {
        SCOPED_TRACE(enEtapes ? "step by step, as a window" : "at once, as an export");
        Composition p;
        LayoutManager &lm = p.paginateur.layoutManager();
        lm.resetStatistics();
        ASSERT_TRUE(chargerJusquAuBout(p, d, enEtapes));
        EXPECT_GT(p.feuilles.pages().size(), 30);
        EXPECT_NE(p.paginateur.conteneurDuCaractere(p.manuscrit.texte().length() - 2), std::nullopt);
        EXPECT_LE(lm.statistics().tableRowsLaidOut, 4);
    }
}

TEST(Paginateur, OneParagraphOfManySheetsIsLaidOutInTimeLinearInItsLength)
{
    // One paragraph of plain text over a hundred sheets and over twice as many: each sheet added
    // went on with it from its first line again, a wait that grew as the square of its length
    // (minutes for a paragraph of a few megabytes). Each line is placed once, as it is broken,
    // whether the sheets come at once (an export) or step by step (a window).
    const auto paragraphe = [](int mots) {
        QString s;
        s.reserve(mots * 8);
        for (int i = 0; i < mots; ++i)
            s += QStringLiteral("mot%1 ").arg(i % 97);
        return s + QLatin1Char('\n');
    };
    for (const bool enEtapes : {false, true}) {
        SCOPED_TRACE(enEtapes ? "step by step, as a window" : "at once, as an export");
        qint64 placees[2] = {0, 0};
        int feuilles[2] = {0, 0};
        for (int taille = 0; taille < 2; ++taille) {
            const DocumentTexte d = documentDe(paragraphe(40000 * (taille + 1)));
            Composition p;
            LayoutManager &lm = p.paginateur.layoutManager();
            lm.resetStatistics();
            ASSERT_TRUE(chargerJusquAuBout(p, d, enEtapes));
            feuilles[taille] = int(p.feuilles.pages().size());
            ASSERT_GT(feuilles[taille], 40 * (taille + 1));
            EXPECT_NE(p.paginateur.conteneurDuCaractere(d.corps.length() - 2), std::nullopt);
            const LayoutManager::Statistics s = lm.statistics();
            EXPECT_EQ(s.linesRemade, 0);
            EXPECT_LE(s.paragraphsShaped, 2);
            // Each line once, and at most one line a sheet again (the text's end, where a reflow
            // starts).
            EXPECT_LE(s.linesPlaced, s.linesBroken + feuilles[taille]);
            EXPECT_LE(s.linesBroken, 60 * feuilles[taille]);
            placees[taille] = s.linesPlaced;
        }
        EXPECT_GE(feuilles[1], 2 * feuilles[0] - 2);
        EXPECT_LE(placees[1], 2 * placees[0] + 2 * feuilles[1]);
    }
}

TEST(Paginateur, OneParagraphGoingOnFromSheetToSheetStepByStepComesOutAsLaidOutAtOnce)
{
    // One paragraph over a hundred sheets, its lines of several heights: larger words now and
    // then, and pictures taller than the text (without a font of their own, as read from a
    // file), some of them on a sheet's last line or first. Laid out step by step as a window
    // does, each step going on with the paragraph where the last one stopped, it comes out as
    // laid out at once (an export): each character on the same sheet, on the same line, and
    // each picture's line as tall as the picture.
    MutableAttributedString t;
    QList<std::pair<int, double>> images;
    for (int i = 0; i < 60000; ++i) {
        if (i % 89 == 40) {
            const double h = 18 + i % 31;
            images.append({t.length(), h});
            t.append(AttributedString(QString(QChar(0xFFFC)),
                                      Attributes{{Attr::Attachment, TextAttachment::create(QByteArray("x"), QString(), QSizeF(30, h))}}));
        }
        t.append(QStringLiteral("mot%1 ").arg(i % 13), corpsTexte(i % 41 == 7 ? 20 : 12));
    }
    t.append(QStringLiteral("\n"), corpsTexte());
    const DocumentTexte d = documentDe(t.copy());
    Composition entier;
    ASSERT_TRUE(chargerJusquAuBout(entier, d, false));
    Composition etapes;
    ASSERT_TRUE(chargerJusquAuBout(etapes, d, true));
    ASSERT_GT(entier.feuilles.pages().size(), 3 * Paginateur::PagesParEtape);
    EXPECT_EQ(etapes.feuilles.pages().size(), entier.feuilles.pages().size());
    EXPECT_GT(etapes.paginateur.layoutManager().statistics().paragraphsContinued, 0);
    EXPECT_EQ(conteneurs(etapes), conteneurs(entier));
    LayoutManager &a = entier.paginateur.layoutManager(), &b = etapes.paginateur.layoutManager();
    int differentes = 0;
    for (int i = 0; i < d.corps.length() - 1; ++i)
        differentes += a.lineFragmentRectForGlyphAtIndex(i) != b.lineFragmentRectForGlyphAtIndex(i)
            || a.baselineOffsetForGlyphAtIndex(i) != b.baselineOffsetForGlyphAtIndex(i);
    EXPECT_EQ(differentes, 0);
    int tropBasses = 0, enHaut = 0;
    for (const auto &[i, h] : images) {
        tropBasses += b.lineFragmentRectForGlyphAtIndex(i).height() < h || b.baselineOffsetForGlyphAtIndex(i) < h;
        enHaut += b.lineFragmentRectForGlyphAtIndex(i).top() < 1;
    }
    EXPECT_EQ(tropBasses, 0);
    EXPECT_GT(enHaut, 0);
}
