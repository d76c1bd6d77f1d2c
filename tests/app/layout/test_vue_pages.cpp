// The page scroller: the scroll view it builds on the editor's sheets, the ruler following
// the editor's setting (scroll view and every column), the editor's zoom after a pinch or
// Ctrl+wheel within 0.3 to 4.0, the sheets placed again when the visible area changes size, and
// the caret set at the start of the text one turn after creation.

#include "common/Fenetres.h"
#include "PagesFixture.h"

#include "app/layout/BarreRecherche.h"
#include "app/layout/EditeurPages.h"
#include "app/layout/VuePages.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// The stand-in editor: what the scroller asks of it, with counts of what it was told.
class EditeurPagesFactice : public EditeurFactice, public EditeurPages {
    Q_OBJECT
public:
    Composition pages;
    bool regle = true;
    double valeurZoom = 1;
    int zoomsNotifies = 0;   // observers are told only of actual changes
    int etats = 0;
    QPointer<PageScrollView> vue;

    VueFeuilles *feuilles() const override { return const_cast<VueFeuilles *>(&pages.feuilles); }
    bool regleVisible() const override { return regle; }
    void setRegleVisible(bool r)
    {
        if (r == regle)
            return;
        regle = r;
        emit regleVisibleChanged(r);
    }
    double zoom() const override { return valeurZoom; }
    void setZoom(double z) override
    {
        if (z == valeurZoom)
            return;
        valeurZoom = z;
        ++zoomsNotifies;
    }
    PageScrollView *defilement() const override { return vue.data(); }
    void setDefilement(PageScrollView *v) override { vue = v; }
    void actualiserEtat() override
    {
        ++etats;
        // The caret is in place when the editor reads it.
        etatVu = pages.feuilles.zones().isEmpty() ? Range(-1, 0) : pages.feuilles.zones().first()->selectedRange();
    }
    Range etatVu{-1, 0};

signals:
    void regleVisibleChanged(bool visible);
};

struct Scroller {
    EditeurPagesFactice editeur;
    UndoManager annulation;
    std::unique_ptr<VuePages> vue;

    // Laid out at once, or step by step as a window lays out a document it opens (enEtapes).
    explicit Scroller(bool regle = true, const QString &texte = paragraphes(30), QSize taille = QSize(900, 700),
                      bool enEtapes = false)
    {
        editeur.regle = regle;
        editeur.pages.feuilles.setDelegueZones(&editeur);
        editeur.pages.manuscrit.setAnnulation(&annulation);
        if (enEtapes)
            editeur.pages.manuscrit.charger(documentDe(texte));
        else
            editeur.pages.charger(documentDe(texte));
        editeur.pages.feuilles.setRegleVisible(!regle);   // the scroller sets it
        vue = std::make_unique<VuePages>(&editeur);
        // What the document window does with its editor.
        QObject::connect(&editeur, &EditeurPagesFactice::regleVisibleChanged, vue.get(), &VuePages::actualiser);
        vue->resize(taille);
    }
    // On screen (this turns the event loop).
    void montrer()
    {
        vue->show();
        QApplication::setActiveWindow(vue.get());
        (void)QTest::qWaitForWindowActive(vue.get(), 10000);
    }
    Composition &p() { return editeur.pages; }
    PageScrollView *defilement() const { return vue->defilement(); }
    void pret()
    {
        if (!vue->isVisible())
            montrer();
        EXPECT_TRUE(fenetres::attendre([&] { return vue->miseEnPlaceFaite(); }));
        traiterEvenements();
    }
    double xAttendu()
    {
        const double W = p().manuscrit.format().taille.width();
        const double A = defilement()->viewport()->width() / defilement()->scale();
        return std::round((std::max(A, W + 56) - W) * 0.5);
    }
    void pincer(double facteur)
    {
        QWidget *vp = defilement()->viewport();
        const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
        for (Qt::NativeGestureType t : {Qt::BeginNativeGesture, Qt::ZoomNativeGesture, Qt::EndNativeGesture}) {
            QNativeGestureEvent e(t, QPointingDevice::primaryPointingDevice(), 2, at, at, vp->mapToGlobal(at),
                                  t == Qt::ZoomNativeGesture ? facteur - 1 : 0, QPointF());
            QApplication::sendEvent(vp, &e);
        }
    }
};

}  // namespace

TEST(VuePages, CreationFollowsTheEditorsRulerAndHandsItTheScrollView)
{
    for (bool regle : {true, false}) {
        SCOPED_TRACE(regle);
        Scroller s(regle);
        PageScrollView *d = s.defilement();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->scene(), &s.p().feuilles);
        EXPECT_EQ(s.editeur.defilement(), d);
        EXPECT_EQ(d->isRulerVisible(), regle);
        EXPECT_EQ(s.p().feuilles.regleVisible(), regle);
        for (ZoneTexte *z : s.p().feuilles.zones())
            EXPECT_EQ(z->regleVisible(), regle);
        EXPECT_EQ(d->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(d->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_FALSE(d->viewport()->autoFillBackground());
        ASSERT_NE(s.vue->barreRecherche(), nullptr);
        EXPECT_EQ(s.vue->barreRecherche()->parentWidget(), d);
        // The rest waits for one turn of the event loop.
        EXPECT_FALSE(s.vue->miseEnPlaceFaite());
        EXPECT_EQ(s.editeur.etats, 0);
        s.pret();
        EXPECT_EQ(s.editeur.etats, 1);
        // The scroll view fills the scroller.
        EXPECT_EQ(d->size(), s.vue->size());
    }
    // The editor's scroll view reference is weak: it goes with the scroller.
    Scroller s;
    s.vue.reset();
    EXPECT_EQ(s.editeur.defilement(), nullptr);
}

TEST(VuePages, ANewWindowStartsWithTheCaretAtTheStartOfTheFirstColumn)
{
    Scroller s(true, paragraphes(30));
    ZoneTexte *premiere = s.p().feuilles.zones().first();
    premiere->setSelectedRange(Range(40, 3));
    s.pret();
    EXPECT_TRUE(premiere->isFirstResponder());
    EXPECT_TRUE(s.defilement()->hasFocus());
    EXPECT_EQ(premiere->selectedRange(), Range(0, 0));
    EXPECT_EQ(s.editeur.etats, 1);
    EXPECT_EQ(s.editeur.etatVu, Range(0, 0));
    // Sheets placed: centred on a whole point, 28 pt from the top.
    EXPECT_DOUBLE_EQ(s.p().feuilles.pages().first()->x(), s.xAttendu());
    EXPECT_DOUBLE_EQ(s.p().feuilles.pages().first()->y(), 28);
    // Keys go to the text.
    QTest::keyClick(s.defilement(), 'K');
    EXPECT_TRUE(s.p().manuscrit.texte().string().startsWith(QLatin1Char('K')));
    traiterEvenements();
    EXPECT_EQ(s.editeur.etats, 1);   // once only
}

TEST(VuePages, ACaretMovedPastTheSheetsLaidOutSoFarIsShownOnceItsSheetComes)
{
    // A long document laid out step by step, as a window lays out what it opens: Ctrl+End
    // before the layout had reached the end took the caret there, the status showing the last
    // page, while the view stayed on the first sheet. It follows the caret once its sheet comes
    // (and a move back before that is followed as any move is).
    for (const bool retour : {false, true}) {
        SCOPED_TRACE(retour ? "back to the start before the end is laid out" : "to the end");
        Scroller s(true, paragraphes(3000), QSize(900, 700), true);
        s.pret();
        ASSERT_TRUE(s.p().paginateur.enEtapes());
        ZoneTexte *premiere = s.p().feuilles.zones().first();
        QTest::keyClick(s.defilement(), Qt::Key_End, Qt::ControlModifier);
        const int fin = s.p().manuscrit.texte().length() - 1;
        EXPECT_EQ(premiere->selectedRange(), Range(fin, 0));
        ASSERT_TRUE(s.p().paginateur.enEtapes());
        if (retour)
            QTest::keyClick(s.defilement(), Qt::Key_Home, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.p().paginateur.enEtapes() && !s.p().paginateur.reflowPrevu(); }, 600000));
        traiterEvenements();
        const int curseur = retour ? 0 : fin;
        EXPECT_EQ(premiere->selectedRange(), Range(curseur, 0));
        ZoneTexte *zone = s.p().feuilles.zoneDuCaractere(curseur);
        ASSERT_NE(zone, nullptr);
        const QRectF vu = s.defilement()->mapToScene(s.defilement()->viewport()->rect()).boundingRect();
        const QRectF caret = zone->mapRectToScene(zone->caretRect(curseur));
        EXPECT_TRUE(vu.contains(caret.center())) << caret.center().y() << " " << vu.top() << " " << vu.bottom();
        EXPECT_GT(s.p().feuilles.pages().size(), 4 * Paginateur::PagesParEtape);
    }
}

TEST(VuePages, ResizingPlacesTheSheetsAgain)
{
    Scroller s;
    s.pret();
    struct Cas {
        int largeur;
        bool centree;   // false: the sheet sits at x = 28 (area narrower than page + 56)
    };
    const QList<Cas> cas{{1400, true}, {500, false}, {1000, true}, {651, false}};
    for (const Cas &c : cas) {
        s.vue->resize(c.largeur, 700);
        // The sheets are placed first; the ruler follows them once the placement is over. Both
        // are waited for, since the ruler's zero is what is checked.
        const auto origine = [&] { return s.p().feuilles.pages().first()->x() + s.p().manuscrit.format().marges.left; };
        ASSERT_TRUE(fenetres::attendre([&] {
            return s.p().feuilles.pages().first()->x() == s.xAttendu() && s.defilement()->rulerOrigin() == origine();
        })) << c.largeur << ": sheet at " << s.p().feuilles.pages().first()->x() << ", ruler zero at "
            << s.defilement()->rulerOrigin();
        if (!c.centree)
            EXPECT_DOUBLE_EQ(s.p().feuilles.pages().first()->x(), 28) << c.largeur;
        else
            EXPECT_GT(s.p().feuilles.pages().first()->x(), 28) << c.largeur;
        // The ruler's zero stays at the left edge of the text.
        EXPECT_DOUBLE_EQ(s.defilement()->rulerOrigin(), origine());
        // Scrolled to the top left, the gaps left of and above the sheet show on the screen.
        s.defilement()->horizontalScrollBar()->setValue(s.defilement()->horizontalScrollBar()->minimum());
        s.defilement()->verticalScrollBar()->setValue(s.defilement()->verticalScrollBar()->minimum());
        const QPoint coin = s.defilement()->mapFromScene(s.p().feuilles.pages().first()->pos());
        EXPECT_NEAR(coin.x(), s.p().feuilles.pages().first()->x() * s.defilement()->scale(), 1.5) << c.largeur;
        EXPECT_NEAR(coin.y(), 28 * s.defilement()->scale(), 1.5) << c.largeur;
    }
}

TEST(VuePages, PinchAndWheelStopAtTheLimitsAndTheEditorsZoomFollows)
{
    Scroller s;
    s.pret();
    struct Cas {
        const char *geste;
        double facteur;
        double attendu;
    };
    const QList<Cas> cas{
        {"pinch", 1.5, 1.5}, {"pinch", 10, 4.0}, {"pinch", 0.5, 2.0}, {"pinch", 0.01, 0.3},
        {"wheel", 0, 0.3 * 1.1}, {"pinch", 1000, 4.0}, {"wheel", 0, 4.0},
    };
    int notifies = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.geste) + " " + std::to_string(c.facteur));
        const double avant = s.editeur.zoom();
        if (QByteArray(c.geste) == "pinch") {
            s.pincer(c.facteur);
        } else {
            QWidget *vp = s.defilement()->viewport();
            const QPointF at(100, 100);
            QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
        }
        EXPECT_NEAR(s.defilement()->magnification(), c.attendu, 1e-9);
        // The editor hears of it at the end of the gesture, on the event loop.
        EXPECT_TRUE(fenetres::attendre([&] { return std::abs(s.editeur.zoom() - c.attendu) < 1e-9; }));
        if (std::abs(avant - c.attendu) > 1e-9)
            ++notifies;
        traiterEvenements();
        EXPECT_EQ(s.editeur.zoomsNotifies, notifies);
        // The ruler follows the magnification, and the sheets are placed for it.
        CentimetreRuler *r = s.defilement()->ruler();
        EXPECT_NEAR(r->xForCentimetres(1) - r->xForCentimetres(0),
                    CentimetreRuler::PointsPerCentimetre * c.attendu * s.defilement()->pixelsPerPoint(), 1e-6);
        EXPECT_DOUBLE_EQ(s.p().feuilles.pages().first()->x(), s.xAttendu());
    }
    // The editor's own zoom is never pushed onto the scroll view by the scroller.
    s.editeur.valeurZoom = 1.0;
    s.vue->actualiser();
    EXPECT_NEAR(s.defilement()->magnification(), 4.0, 1e-9);
}

TEST(VuePages, HidingTheRulerInTheEditorHidesItEverywhereAndPlacesTheSheets)
{
    Scroller s(true);
    s.pret();
    PageScrollView *d = s.defilement();
    const int hauteurAvant = d->viewport()->height();
    VuePage *premiere = s.p().feuilles.pages().first();
    premiere->setPos(0, 0);   // out of place: only a new placement puts it back
    s.editeur.setRegleVisible(false);
    EXPECT_FALSE(d->isRulerVisible());
    EXPECT_FALSE(d->ruler()->isVisible());
    EXPECT_FALSE(s.p().feuilles.regleVisible());
    for (ZoneTexte *z : s.p().feuilles.zones())
        EXPECT_FALSE(z->regleVisible());
    EXPECT_EQ(premiere->pos(), QPointF(s.xAttendu(), 28));
    traiterEvenements();
    EXPECT_GT(d->viewport()->height(), hauteurAvant);

    // Columns made later (a longer text) take the setting too; showing it again brings it back.
    s.p().manuscrit.texte().replaceCharacters(Range(s.p().manuscrit.texte().length(), 0), paragraphes(40));
    s.p().paginateur.reflow();
    for (ZoneTexte *z : s.p().feuilles.zones())
        EXPECT_FALSE(z->regleVisible());
    s.editeur.setRegleVisible(true);
    EXPECT_TRUE(d->isRulerVisible());
    for (ZoneTexte *z : s.p().feuilles.zones())
        EXPECT_TRUE(z->regleVisible());

    // An update with nothing to change changes nothing.
    premiere->setPos(0, 0);
    s.vue->actualiser();
    EXPECT_EQ(premiere->pos(), QPointF(0, 0));
}

TEST(VuePages, WithoutAnEditorItShowsNothingAndNeverFails)
{
    QObject pasUnEditeur;
    VuePages vue(&pasUnEditeur);
    vue.resize(400, 300);
    vue.show();
    EXPECT_TRUE(fenetres::attendre([&] { return vue.miseEnPlaceFaite(); }));
    EXPECT_EQ(vue.defilement()->scene(), nullptr);
    EXPECT_EQ(vue.barreRecherche(), nullptr);
    vue.actualiser();
    vue.resize(500, 300);
    traiterEvenements();
    // The editor goes while the scroller stays.
    auto editeur = std::make_unique<EditeurPagesFactice>();
    editeur->pages.charger(documentDe(QStringLiteral("Texte\n")));
    VuePages autre(editeur.get());
    autre.show();
    editeur.reset();
    autre.resize(600, 400);
    autre.actualiser();
    traiterEvenements();
    EXPECT_TRUE(autre.miseEnPlaceFaite());
}

#include "test_vue_pages.moc"
