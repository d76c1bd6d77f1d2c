// Paper and margin presets: recognition tables and applying a preset to a page format.

#include "app/layout/Marges.h"
#include "app/layout/Papier.h"

#include <gtest/gtest.h>

TEST(Papier, RecognisesPresetsInBothOrientationsWithinTwoPoints)
{
    struct Cas { double w, h; std::optional<Papier> attendu; };
    // 597 x 843 is off A4 by 1.7 and 1.1 points and is accepted. 597.4 is off by 2.1, so one side
    // out of range refuses the size even when the other is exact.
    const Cas cas[] = {
        {595.3, 841.9, Papier::a4}, {841.9, 595.3, Papier::a4}, {597, 843, Papier::a4},
        {597.4, 841.9, std::nullopt}, {612, 792, Papier::lettre}, {792, 612, Papier::lettre},
        {419.5, 595.3, Papier::a5}, {500, 700, std::nullopt},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(papier::reconnaitre(c.w, c.h), c.attendu) << c.w << " x " << c.h;
}

TEST(Papier, ApplyingKeepsTheOrientationAndValuesRoundTrip)
{
    FormatPage f;
    f.taille = QSizeF(841.9, 595.3);  // landscape A4
    // The orientation is taken from the size f already holds, so f.taille has to be set before the
    // call: 841.9 x 595.3 is wider than high, and letter comes out as 792 x 612.
    papier::appliquer(Papier::lettre, f);
    EXPECT_EQ(f.taille, QSizeF(792, 612));
    f.taille = QSizeF(595.3, 841.9);
    papier::appliquer(Papier::a5, f);
    EXPECT_EQ(f.taille, QSizeF(419.5, 595.3));
    for (Papier p : papier::tous)
        EXPECT_EQ(papier::depuisValeur(papier::valeur(p)), p);
    EXPECT_EQ(papier::valeur(Papier::lettre), QStringLiteral("lettre"));
}

TEST(Papier, ShownPresetOrientationAndSizeInAnOrientation)
{
    struct Cas { QSizeF taille; Papier montre; bool paysage; };
    // 500 x 700 matches no preset, yet montre still answers a4 where reconnaitre gives nullopt. A
    // square counts as portrait: 500 x 500 gives paysage false.
    const Cas cas[] = {
        {{595, 842}, Papier::a4, false}, {{842, 595}, Papier::a4, true}, {{500, 700}, Papier::a4, false},
        {{700, 500}, Papier::a4, true}, {{500, 500}, Papier::a4, false}, {{792, 612}, Papier::lettre, true},
        {{419.5, 595.3}, Papier::a5, false},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(papier::montre(c.taille), c.montre) << c.taille.width() << " x " << c.taille.height();
        EXPECT_EQ(papier::paysage(c.taille), c.paysage) << c.taille.width() << " x " << c.taille.height();
    }
    EXPECT_EQ(papier::taille(Papier::lettre, false), QSizeF(612, 792));
    EXPECT_EQ(papier::taille(Papier::lettre, true), QSizeF(792, 612));
    EXPECT_EQ(papier::taille(Papier::a4, true), QSizeF(841.9, 595.3));
}

TEST(Marges, RecognisesTopAndLeftWithinThreePoints)
{
    struct Cas { double m1, m2; std::optional<Marges> attendu; };
    // 38.9 is 2.9 from 36 and passes, 39 is exactly 3 away and fails, so the limit itself is
    // excluded. 36 with 72 fails because both margins must fit the same preset.
    const Cas cas[] = {
        {38.9, 38.9, Marges::etroites}, {39, 39, std::nullopt}, {36, 72, std::nullopt},
        {70.9, 72, Marges::normales}, {99.2, 97, Marges::larges}, {72, 72, Marges::normales},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(marges::reconnaitre(c.m1, c.m2), c.attendu) << c.m1 << ", " << c.m2;
    // A format: its top and left margins only.
    FormatPage f;
    // 36 and 37 decide here, whatever 50 and 90 say; below, a 50 in first place is enough to
    // refuse the three 36 that follow.
    f.marges = EdgeInsets(36, 37, 50, 90);
    EXPECT_EQ(marges::reconnaitre(f), Marges::etroites);
    f.marges = EdgeInsets(50, 36, 36, 36);
    EXPECT_EQ(marges::reconnaitre(f), std::nullopt);
}

TEST(Marges, ApplyingSetsFourMarginsAndBothDistances)
{
    FormatPage f;
    marges::appliquer(Marges::larges, f);
    EXPECT_EQ(f.marges, EdgeInsets(99.2, 99.2, 99.2, 99.2));
    // Both distances follow the margin at half its value: 99.2 / 2 = 49.6.
    EXPECT_DOUBLE_EQ(f.distanceEntete, 49.6);
    EXPECT_DOUBLE_EQ(f.distancePied, 49.6);
    EXPECT_EQ(marges::nom(Marges::etroites), QStringLiteral("Étroites"));
    EXPECT_EQ(marges::nom(Marges::normales), QStringLiteral("Normales"));
    EXPECT_EQ(marges::valeur(Marges::etroites), QStringLiteral("etroites"));
}
