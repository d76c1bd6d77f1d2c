// The number rows of the sheets: centimetres and points shown with a French decimal comma,
// values typed outside the range stored as the nearest bound, the stepper from the shown value.

#include "FeuillesFixture.h"

#include "app/theme/ChampsMesure.h"

#include <QToolButton>

TEST(ChampsMesure, ShowCentimetresWithACommaAndStoreClampedPoints)
{
    ChampCm gauche(QStringLiteral("À gauche"), 0, 30, 0.1, 130);
    struct Cas {
        double points;
        const char *montre;
    };
    for (const Cas &c : {Cas{28.3465, "1"}, Cas{10, "0,35"}, Cas{0, "0"}, Cas{850.395, "30"}, Cas{42.51975, "1,5"}}) {
        gauche.setPoints(c.points);
        EXPECT_EQ(gauche.champ()->text(), QString::fromUtf8(c.montre)) << c.points;
    }
    struct Frappe {
        const char *tape;
        double points;
    };
    for (const Frappe &f : {Frappe{"45", 850.395}, Frappe{"1,5", 1.5 * PointsParCm}, Frappe{"2.25", 2.25 * PointsParCm},
                            Frappe{"-3", 0}}) {
        gauche.champ()->setFocus();
        gauche.champ()->selectAll();
        QTest::keyClick(gauche.champ(), Qt::Key_Backspace);
        QTest::keyClicks(gauche.champ(), QString::fromUtf8(f.tape));
        EXPECT_NEAR(gauche.points(), f.points, 1e-9) << f.tape;
    }
    // Leaving the field shows what was stored.
    gauche.champ()->setFocus();
    gauche.champ()->selectAll();
    QTest::keyClicks(gauche.champ(), QStringLiteral("45"));
    emit gauche.champ()->editingFinished();
    EXPECT_EQ(gauche.champ()->text(), QStringLiteral("30"));
    // Something that is no number stores nothing.
    const double avant = gauche.points();
    gauche.champ()->selectAll();
    QTest::keyClicks(gauche.champ(), QStringLiteral("abc"));
    EXPECT_EQ(gauche.points(), avant);

    ChampCm premiere(QStringLiteral("Première ligne"), -10, 10, 0.1, 130);
    premiere.champ()->selectAll();
    QTest::keyClicks(premiere.champ(), QStringLiteral("-12"));
    EXPECT_NEAR(premiere.points(), -10 * PointsParCm, 1e-9);
    // The stepper starts from the value as shown and stops at the bounds.
    premiere.setPoints(10);  // shown 0,35
    QTest::mouseClick(premiere.plus(), Qt::LeftButton);
    EXPECT_NEAR(premiere.points(), 0.45 * PointsParCm, 1e-9);
    EXPECT_EQ(premiere.champ()->text(), QStringLiteral("0,45"));
    premiere.setPoints(-10 * PointsParCm);
    QTest::mouseClick(premiere.moins(), Qt::LeftButton);
    EXPECT_NEAR(premiere.points(), -10 * PointsParCm, 1e-9);

    ChampPoints avantP(QStringLiteral("Avant le paragraphe"), 200, 130);
    avantP.setPoints(12.25);
    EXPECT_EQ(avantP.champ()->text(), QStringLiteral("12,3"));
    avantP.champ()->selectAll();
    QTest::keyClicks(avantP.champ(), QStringLiteral("250"));
    EXPECT_EQ(avantP.points(), 200);
    avantP.setPoints(0);
    QTest::mouseClick(avantP.moins(), Qt::LeftButton);
    EXPECT_EQ(avantP.points(), 0);
    QTest::mouseClick(avantP.plus(), Qt::LeftButton);
    EXPECT_EQ(avantP.points(), 1);
}
