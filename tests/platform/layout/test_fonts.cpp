// Font resolution and line metrics of the text system.
#include "platform/layout/Fonts.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// Puts the global font settings back when a test ends, even if it leaves early. The metrics
// override is not among them, so a test that sets one has to clear it itself.
struct RestoreFonts {
    ~RestoreFonts()
    {
        Fonts::setResolver({});
        Fonts::setFallbackSymbolFamilies({QStringLiteral("Symbola"), QStringLiteral("Noto Sans Symbols2"),
                                          QStringLiteral("Arial Unicode MS"), QStringLiteral("Apple Symbols")});
    }
};

TEST(Fonts, DefaultResolutionKeepsFamiliesTheMachineHasOrAliases)
{
    RestoreFonts restore;
    const QFont serif = Fonts::resolve(FontDescriptor(QStringLiteral("Liberation Serif"), 13, true, true));
    // QFontInfo tells which font was really matched, while QFont::family() only repeats the name
    // asked for. That is why the unknown family below is checked on the QFont: resolve() must
    // itself have put in another name.
    EXPECT_EQ(QFontInfo(serif).family(), QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(serif.pointSizeF(), 13);
    EXPECT_TRUE(serif.bold());
    EXPECT_TRUE(serif.italic());
    // fontconfig maps Calibri to its metric twin on this machine: that is kept.
    if (Fonts::familyAvailable(QStringLiteral("Carlito"))) {
        EXPECT_TRUE(Fonts::familyAvailable(QStringLiteral("Calibri")));
        EXPECT_EQ(QFontInfo(Fonts::resolve(FontDescriptor(QStringLiteral("Calibri"), 11))).family(), QStringLiteral("Carlito"));
    }
    // A family nobody knows falls back (Helvetica Neue, else the system font) at the same size.
    const FontDescriptor missing(QStringLiteral("Famille Introuvable 42"), 17, true);
    EXPECT_FALSE(Fonts::familyAvailable(missing.family));
    const QFont f = Fonts::resolve(missing);
    EXPECT_NE(f.family(), missing.family);
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 17);
    // Absurd sizes from a document do not reach the font system.
    EXPECT_LT(Fonts::resolve(FontDescriptor(QStringLiteral("Liberation Serif"), 1e12)).pointSizeF(), 4000);
    EXPECT_GT(Fonts::resolve(FontDescriptor(QStringLiteral("Liberation Serif"), -3)).pointSizeF(), 0);
}

TEST(Fonts, LineMetricsAreInPointsAndTheSymbolFallbackHasItsOwn)
{
    RestoreFonts restore;
    const Fonts::LineMetrics m = Fonts::lineMetrics(FontDescriptor(QStringLiteral("Liberation Serif"), 20));
    // The figures are fractions of the 20-point size: 17.82 up and 4.32 down make 22.14, so the 23
    // expected of height() leaves about 0.86 for leading. Pixels at 96 dpi would give an ascent
    // near 23.8 instead.
    EXPECT_NEAR(m.ascent, 0.891 * 20, 0.3);
    EXPECT_NEAR(m.descent, 0.216 * 20, 0.3);
    EXPECT_NEAR(m.height(), 1.15 * 20, 0.4);
    const Fonts::LineMetrics s = Fonts::lineMetrics(FontDescriptor(QStringLiteral("Apple Symbols"), 10));
    // Symbol families get fixed proportions of the size, 0.68 up and 0.2 down, hence the exact
    // comparisons: 6.8 at 10 points, 13.6 at 20.
    EXPECT_DOUBLE_EQ(s.ascent, 6.8);
    EXPECT_DOUBLE_EQ(s.descent, 2.0);
    EXPECT_DOUBLE_EQ(s.leading, 0);
    EXPECT_DOUBLE_EQ(Fonts::lineMetrics(FontDescriptor(QStringLiteral("Symbola"), 20)).ascent, 13.6);
    Fonts::setFallbackSymbolFamilies({QStringLiteral("Symbola")});
    EXPECT_DOUBLE_EQ(Fonts::lineMetrics(FontDescriptor(QStringLiteral("Symbola"), 20)).ascent, 13.6);
    // The same descriptor gave 6.8 above; once its family is off the list it must be measured like
    // any other, with no earlier answer kept.
    EXPECT_NE(Fonts::lineMetrics(FontDescriptor(QStringLiteral("Apple Symbols"), 10)).ascent, 6.8);
    // A replaced override wins.
    Fonts::setMetricsOverride([](const FontDescriptor &d) -> std::optional<Fonts::LineMetrics> {
        if (d.family == QStringLiteral("Liberation Sans"))
            return Fonts::LineMetrics{1, 2, 3};
        // An empty optional means the override has no opinion, and the usual metrics apply.
        return std::nullopt;
    });
    EXPECT_DOUBLE_EQ(Fonts::lineMetrics(FontDescriptor(QStringLiteral("Liberation Sans"), 12)).leading, 3);
    Fonts::setMetricsOverride(nullptr);
    EXPECT_GT(Fonts::lineMetrics(FontDescriptor(QStringLiteral("Liberation Sans"), 12)).ascent, 5);
}

TEST(Fonts, AReplacedResolverIsUsedAndTheCacheIsCleared)
{
    RestoreFonts restore;
    const FontDescriptor d(QStringLiteral("Liberation Serif"), 12);
    // Resolving once before the swap matters: an answer left in the cache would make the
    // Liberation Mono check below fail.
    EXPECT_EQ(QFontInfo(Fonts::resolve(d)).family(), QStringLiteral("Liberation Serif"));
    int calls = 0;
    Fonts::setResolver([&](const FontDescriptor &x) {
        ++calls;
        QFont f(QStringLiteral("Liberation Mono"));
        f.setPointSizeF(x.pointSize);
        return f;
    });
    EXPECT_EQ(QFontInfo(Fonts::resolve(d)).family(), QStringLiteral("Liberation Mono"));
    Fonts::resolve(d);
    EXPECT_EQ(calls, 1);  // cached per descriptor
    // Removing the resolver must clear the cache as well, or the Mono answer would remain. It also
    // drops the lambda, which refers to the local calls.
    Fonts::setResolver({});
    EXPECT_EQ(QFontInfo(Fonts::resolve(d)).family(), QStringLiteral("Liberation Serif"));
}

}  // namespace
