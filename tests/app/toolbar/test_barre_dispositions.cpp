// The bar's three arrangements: the first whose natural width fits is shown, the last when none
// does; controls never overlap and never leave the bar, whatever the width and whatever
// contextual menus are shown. Pictures of the bar at several widths, light and dark.

#include "BarreFixture.h"

#include "kit/BramwelUI/Clock.h"

#include "app/shell/Captures.h"
#include "app/toolbar/BoutonsGISB.h"
#include "app/toolbar/BoutonsListes.h"
#include "app/toolbar/MenuStyle.h"

#include "kit/BramwelUI/ButtonStyles.h"

namespace {

// The bar's visible controls (direct children).
QList<QWidget *> controles(Barre &b)
{
    QList<QWidget *> l;
    // isVisible is false for a child whose parent is not shown, so the bar must be on screen
    // first; otherwise the list is empty and the checks built on it have nothing to examine.
    for (QWidget *w : b.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            l.append(w);
    return l;
}

// Every control inside the bar's margins, no two overlapping.
void verifierPlacement(Barre &b)
{
    // QRect::contains accepts a shared edge, so a control that touches the margin still counts as
    // inside.
    const QRect dedans = b.rect().adjusted(Barre::MargeX, Barre::MargeY, -Barre::MargeX, -Barre::MargeY);
    const QList<QWidget *> l = controles(b);
    for (QWidget *w : l) {
        EXPECT_TRUE(dedans.contains(w->geometry())) << w->objectName() << " at " << w->geometry().x() << ","
                                                    << w->geometry().y() << " in a bar " << b.width() << " wide";
        // A lower bound, not an equality: a row may stretch a control, but squeezing one below its
        // size hint would cut its text or icons.
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName();
    }
    // Starting j at i + 1 compares each pair once and never a control with itself. Rectangles that
    // merely stand side by side share no pixel and do not intersect.
    for (int i = 0; i < l.size(); ++i)
        for (int j = i + 1; j < l.size(); ++j)
            EXPECT_FALSE(l[i]->geometry().intersects(l[j]->geometry()))
                << l[i]->objectName() << " overlaps " << l[j]->objectName();
}

} // namespace

TEST_F(BarreTest, TheFirstArrangementThatFitsIsShown)
{
    montrer(QStringLiteral("texte\n"));
    // The thresholds are read from the bar instead of being written as numbers, so the test holds
    // whatever font sizes the machine gives.
    const int une = barre->tailleNaturelle(Barre::Disposition::uneRangee).width();
    const int deux = barre->tailleNaturelle(Barre::Disposition::deuxRangees).width();
    const int quatre = barre->tailleNaturelle(Barre::Disposition::quatreRangees).width();
    // The strict order is needed by the cases below: une - 1 can expect two rows only if it is
    // still at least deux, and deux - 1 four rows only if it is still at least quatre.
    ASSERT_GT(une, deux);
    ASSERT_GT(deux, quatre);
    EXPECT_EQ(barre->minimumSizeHint().width(), quatre);
    struct Cas {
        int largeur;
        Barre::Disposition attendue;
        int rangees;
    };
    // Each threshold is tried at its exact width and one pixel below. If une were 1200 and deux
    // 800, then 1200 gives one row, 1199 and 800 give two, and 799 gives four.
    for (Cas c : {Cas{une + 200, Barre::Disposition::uneRangee, 1}, Cas{une, Barre::Disposition::uneRangee, 1},
                         Cas{une - 1, Barre::Disposition::deuxRangees, 2}, Cas{deux, Barre::Disposition::deuxRangees, 2},
                         Cas{deux - 1, Barre::Disposition::quatreRangees, 4},
                         Cas{quatre, Barre::Disposition::quatreRangees, 4},
                         Cas{quatre - 100, Barre::Disposition::quatreRangees, 4}}) {
        SCOPED_TRACE(c.largeur);
        // Only the width is the test's choice. The height passed is the one left by the previous
        // case, and the bar has to correct it by itself while the events are processed.
        barre->resize(c.largeur, barre->height());
        traiterEvenements();
        EXPECT_EQ(barre->disposition(), c.attendue);
        if (c.largeur >= quatre) {
            EXPECT_EQ(barre->height(), barre->tailleNaturelle(c.attendue).height());
        } else {
            // Narrower than even four rows: the paragraph row wraps rather than cut a control.
            EXPECT_GT(barre->height(), barre->tailleNaturelle(c.attendue).height());
            // c is a copy of the case, so this changes the expected row count for this turn alone:
            // four rows become five at quatre - 100.
            c.rangees = 5;
        }
        verifierPlacement(*barre);
        // Rows as described: zoom at the right end of the first row, the style menu first.
        QSet<int> lignes;
        // Controls of different heights on one row share a centre line but not a top edge, so the
        // distinct centres give the number of rows.
        for (QWidget *w : controles(*barre))
            lignes.insert(w->geometry().center().y());
        EXPECT_EQ(lignes.size(), c.rangees) << "distinct rows";
        // QRect::right() is left + width - 1, hence the extra 1. With a bar 800 wide and a margin
        // of 10, the last pixel of the zoom buttons is at 789.
        EXPECT_EQ(barre->boutonsZoom()->geometry().right(), barre->width() - Barre::MargeX - 1);
        EXPECT_EQ(barre->menuStyle()->geometry().left(), Barre::MargeX);
        EXPECT_EQ(barre->boutonsZoom()->geometry().center().y(), barre->menuStyle()->geometry().center().y());
        if (c.attendue == Barre::Disposition::deuxRangees) {
            EXPECT_EQ(barre->menuTaille()->geometry().center().y(), barre->menuStyle()->geometry().center().y());
            EXPECT_GT(barre->boutonsGISB()->geometry().top(), barre->menuStyle()->geometry().bottom());
        }
        if (c.attendue == Barre::Disposition::quatreRangees) {
            EXPECT_GT(barre->menuPolice()->geometry().top(), barre->menuStyle()->geometry().bottom());
            EXPECT_GT(barre->boutonsGISB()->geometry().top(), barre->menuPolice()->geometry().bottom());
            EXPECT_GT(barre->boutonsAlignement()->geometry().top(), barre->boutonsGISB()->geometry().bottom());
        }
    }
}

TEST_F(BarreTest, ContextualMenusComeInOrderAndTheArrangementIsChosenAgain)
{
    montrer(QStringLiteral("texte\n"));
    const int sans = barre->tailleNaturelle(Barre::Disposition::uneRangee).width();
    // The bar gets exactly the width one row needs without contextual menus, so whatever width
    // they add must push it to the next arrangement.
    barre->resize(sans, barre->height());
    traiterEvenements();
    ASSERT_EQ(barre->disposition(), Barre::Disposition::uneRangee);
    e->setDansTableau(true);
    e->setImageSelectionnee(true);
    traiterEvenements();
    EXPECT_FALSE(barre->menuTableau()->isHidden());
    EXPECT_FALSE(barre->menuImage()->isHidden());
    // The natural width has to count the menus that have just appeared, since the choice of
    // arrangement rests on it.
    EXPECT_GT(barre->tailleNaturelle(Barre::Disposition::uneRangee).width(), sans);
    EXPECT_EQ(barre->disposition(), Barre::Disposition::deuxRangees) << "the wider row no longer fits";
    // "Tableau" before "Image", both before the page-setup button.
    EXPECT_LT(barre->menuTableau()->geometry().right(), barre->menuImage()->geometry().left());
    EXPECT_LT(barre->menuImage()->geometry().right(), barre->boutonMiseEnPage()->geometry().left());
    verifierPlacement(*barre);
    // At the smallest width the bar takes, nothing is cut off either: four rows, wrapped where
    // even they are too wide for the narrowest window.
    EXPECT_LE(barre->minimumSizeHint().width(), Barre::LargeurMinimale);
    // The minimum is read again here, with both menus shown, and the bar must still place them
    // without overlap at that width.
    barre->resize(barre->minimumSizeHint().width(), barre->height());
    traiterEvenements();
    EXPECT_EQ(barre->disposition(), Barre::Disposition::quatreRangees);
    verifierPlacement(*barre);
    // The menus carry a graphics effect while they come in. Waiting for it to go keeps a
    // half-drawn menu out of the picture.
    ASSERT_TRUE(fenetres::attendre([&] {
        return !barre->menuTableau()->graphicsEffect() && !barre->menuImage()->graphicsEffect();
    })) << "still coming in";
    capturer(barre.get(), QStringLiteral("barre-etroite-contextuels"));
    e->setDansTableau(false);
    e->setImageSelectionnee(false);
    traiterEvenements();
    EXPECT_TRUE(barre->menuTableau()->isHidden());
    EXPECT_TRUE(barre->menuImage()->isHidden());
}

TEST_F(BarreTest, PicturesOfTheBarLightAndDark)
{
    montrer(QStringLiteral("texte\n"));
    selectionner(Range(0, 0));
    e->setDansTableau(true);
    // The effect must be gone before the first capture, or the table menu would be drawn partly
    // grown.
    ASSERT_TRUE(fenetres::attendre([&] { return barre->menuTableau()->graphicsEffect() == nullptr; })) << "still coming in";
    for (bool nuit : {false, true}) {
        BramwelUI::themedRoot(barre.get(), 13, nuit);
        traiterEvenements();   // the new look may change natural sizes
        for (Barre::Disposition d :
             {Barre::Disposition::uneRangee, Barre::Disposition::deuxRangees, Barre::Disposition::quatreRangees}) {
            // The natural width is asked for again in each look, because a width measured in the
            // light look might select another arrangement in the dark one.
            barre->resize(barre->tailleNaturelle(d).width(), barre->height());
            traiterEvenements();
            // The message gives the width obtained, the one wanted and that of the single row,
            // which tells a bar that was not resized from one that chose a different arrangement.
            ASSERT_EQ(barre->disposition(), d) << barre->width() << " " << barre->tailleNaturelle(d).width() << " "
                                               << barre->tailleNaturelle(Barre::Disposition::uneRangee).width();
            verifierPlacement(*barre);
            capturer(barre.get(), QStringLiteral("barre-%1-%2").arg(int(d)).arg(nuit ? QStringLiteral("nuit")
                                                                                    : QStringLiteral("jour")));
        }
    }
}

TEST_F(BarreTest, ContextualMenusGrowAndFadeInAndOutWhileTheirStateChangesAtOnce)
{
    // The motions follow this clock, so the effect can be checked as present just after a change
    // and as finished after advance(2000), with no real waiting.
    BramwelUI::ManualClock horloge;
    montrer(QStringLiteral("texte\n"));
    QWidget *tableau = barre->menuTableau();
    // Counts the fading pictures by object name, searching the bar's whole subtree and not just
    // its direct children.
    const auto fantomes = [&] { return barre->findChildren<QWidget *>(QStringLiteral("fantomeApparition")).size(); };

    e->setDansTableau(true);
    // No event is processed between the call and this check: the menu's state must change inside
    // setDansTableau itself. isHidden reads the menu's own flag, whatever its parents do.
    EXPECT_FALSE(tableau->isHidden()) << "shown at once, for the layout and for clicks";
    EXPECT_NE(tableau->graphicsEffect(), nullptr) << "drawn growing from its centre";
    horloge.advance(2000);
    EXPECT_EQ(tableau->graphicsEffect(), nullptr) << "drawn plainly once it has come in";

    e->setDansTableau(false);
    EXPECT_TRUE(tableau->isHidden());
    EXPECT_EQ(fantomes(), 1) << "its picture shrinks and fades where it stood";
    horloge.advance(2000);
    traiterEvenements();
    // A widget given to deleteLater stays a child of the bar until its DeferredDelete event is
    // delivered. Processing events from a test body does not ensure that, so the delivery is
    // forced before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fantomes(), 0);

    // In and out again before the motion ends: one state, no picture left behind.
    e->setDansTableau(true);
    // The clock stands still through these three calls, so each change interrupts the motion
    // started by the one before it.
    e->setDansTableau(false);
    e->setDansTableau(true);
    horloge.advance(2000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tableau->isHidden());
    EXPECT_EQ(tableau->graphicsEffect(), nullptr);
    EXPECT_EQ(fantomes(), 0);
}
