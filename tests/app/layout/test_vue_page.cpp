// Sheets: page-number fields, header/footer/notes placement, double clicks in the margins and the
// notes area, pastille clicks, and what is drawn on screen only.

#include "PagesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "platform/ui/PageScrollView.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

AttributedString pied()
{
    MutableAttributedString t(QStringLiteral("Page "), corpsTexte());
    t.append(QStringLiteral("#"), corpsTexte().with(AttributsVL::champ(), QStringLiteral("PAGE")));
    t.append(QStringLiteral(" sur "), corpsTexte());
    t.append(QStringLiteral("##"), corpsTexte().with(AttributsVL::champ(), QStringLiteral("NUMPAGES")));
    t.append(QStringLiteral(" / "), corpsTexte());
    t.append(QStringLiteral("?"), corpsTexte().with(AttributsVL::champ(), QStringLiteral("SECTION")));
    t.append(QStringLiteral(" "), corpsTexte());
    t.append(QStringLiteral("x"), corpsTexte().with(AttributsVL::champ(), 4));
    return t.copy();
}

}  // namespace

TEST(VuePage, FieldsShowEachSheetsOwnNumbers)
{
    VuePage page{FormatPage()};
    page.numero = 2;
    page.total = 5;
    const AttributedString stocke = pied();
    const AttributedString vu = page.substituerChamps(stocke);
    // NUMPAGES gives the count, any other string the page number; a non-string value is left.
    EXPECT_EQ(vu.string(), QStringLiteral("Page 2 sur 5 / 2 x"));
    EXPECT_EQ(stocke, pied()) << "the stored text is never changed";
    // The number keeps the run's attributes.
    EXPECT_EQ(vu.attribute(AttributsVL::champ(), 5).toString(), QStringLiteral("PAGE"));
    page.numero = 12;
    page.total = 140;
    EXPECT_EQ(page.substituerChamps(stocke).string(), QStringLiteral("Page 12 sur 140 / 12 x"));
}

TEST(VuePage, NotesBlockHeightIsItsTextPlusTwelve)
{
    VuePage page{FormatPage()};
    EXPECT_EQ(page.hauteurBlocNotes(), 0);
    page.notes = AttributedString(QStringLiteral("1 Une note.\n2 Une autre note."), corpsTexte(10));
    const double h = page.hauteurBlocNotes();
    EXPECT_GT(h, 12 + 2 * 10);
    EXPECT_LT(h, 12 + 2 * 16);
}

TEST(VuePage, DoubleClicksInMarginsAndNotesReachTheirCallbacks)
{
    Composition p;
    DocumentTexte d = documentDe(paragraphes(40));
    d.notes.insert(1, AttributedString(QStringLiteral("Note"), corpsTexte()));
    p.charger(d);
    ASSERT_GE(p.feuilles.pages().size(), 3);
    PageScrollView vue(&p.feuilles);
    vue.resize(900, 700);
    vue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
    QList<QPair<int, bool>> marges;
    int notes = 0;
    QObject::connect(&p.feuilles, &VueFeuilles::surDoubleClicMarge, [&](int page, bool bas) { marges.append({page, bas}); });
    QObject::connect(&p.feuilles, &VueFeuilles::surDoubleClicNotes, [&] { ++notes; });
    VuePage *troisieme = p.feuilles.pages()[2];
    auto point = [&](QPointF dansLaPage) {
        vue.ensureVisible(troisieme->mapRectToScene(QRectF(dansLaPage - QPointF(5, 5), QSizeF(10, 10))));
        return vue.mapFromScene(troisieme->mapToScene(dansLaPage));
    };
    const double H = troisieme->format.taille.height();
    // A single click in the top margin does nothing special.
    QTest::mouseClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, 5)));
    EXPECT_TRUE(marges.isEmpty());
    QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, 5)));
    QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, H - 20)));
    ASSERT_EQ(marges.size(), 2);
    EXPECT_EQ(marges[0], qMakePair(2, false));
    EXPECT_EQ(marges[1], qMakePair(2, true));
    // The notes area: only on a sheet that has notes.
    troisieme->notes = AttributedString(QStringLiteral("1 Note du bas"), corpsTexte());
    const double yNotes = H - troisieme->format.marges.bottom - troisieme->hauteurBlocNotes() + 4;
    QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, yNotes)));
    EXPECT_EQ(notes, 1);
}

TEST(VuePage, PastilleClickReportsItsComment)
{
    Composition p;
    MutableAttributedString t(QStringLiteral("Avant "), corpsTexte());
    t.append(QStringLiteral("commenté"), corpsTexte().with(AttributsVL::commentaire(), 7));
    t.append(QStringLiteral(" après\n"), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    p.charger(d);
    ASSERT_EQ(p.feuilles.pages()[0]->pastilles.size(), 1);
    PageScrollView vue(&p.feuilles);
    vue.resize(900, 700);
    vue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
    QList<int> clics;
    QObject::connect(&p.feuilles, &VueFeuilles::surClicPastille, [&](int id) { clics.append(id); });
    VuePage *page = p.feuilles.pages()[0];
    const QRectF r = page->rectPastille(page->pastilles[0].y);
    vue.ensureVisible(page->mapRectToScene(r));
    QTest::mouseClick(vue.viewport(), Qt::LeftButton, {}, vue.mapFromScene(page->mapToScene(r.center())));
    EXPECT_EQ(clics, QList<int>{7});
}

TEST(VuePage, PastillesAndMarksAreOnScreenOnlyTheRestIsInThePdf)
{
    Composition p;
    MutableAttributedString t(QStringLiteral("Un passage "), corpsTexte());
    t.append(QStringLiteral("commenté par quelqu’un"), corpsTexte().with(AttributsVL::commentaire(), 1));
    t.append(QStringLiteral("\n"), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    d.entete = AttributedString(QStringLiteral("EN-TÊTE DU DOCUMENT"), corpsTexte());
    d.pied = pied();
    p.charger(d);
    p.feuilles.setCommentaireActif(1);
    // On screen: the sheet with its pastille and the active comment's stronger yellow.
    VuePage *page = p.feuilles.pages()[0];
    QImage ecran(page->boundingRect().size().toSize(), QImage::Format_RGB32);
    ecran.fill(Qt::gray);
    {
        QPainter painter(&ecran);
        p.feuilles.render(&painter, QRectF(QPointF(), ecran.size()), page->sceneBoundingRect());
    }
    EXPECT_GT(pixelsDeCouleur(ecran, CouleursMarques::commentaireActif()), 200);
    // In the PDF: no pastille, no active-comment yellow (the comment is pale yellow).
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("f.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Sortie::pdf(p.feuilles));
    }
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, dossier.filePath(QStringLiteral("f"))});
    const QImage imprime(dossier.filePath(QStringLiteral("f.png")));
    ASSERT_FALSE(imprime.isNull());
    EXPECT_EQ(pixelsDeCouleur(imprime, CouleursMarques::commentaireActif(), 6), 0);
    EXPECT_GT(pixelsDeCouleur(imprime, CouleursMarques::commentaire(), 6), 100);
    // Header and footer text are there.
    QProcess pt;
    pt.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    pt.waitForFinished(30000);
    const QString s = QString::fromUtf8(pt.readAllStandardOutput());
    EXPECT_TRUE(s.contains(QStringLiteral("EN-TÊTE DU DOCUMENT"))) << s;
    EXPECT_TRUE(s.contains(QStringLiteral("Page 1 sur 1"))) << s;
}
