/*
 * Checks the colour tokens, functions under Color that give a light and a dark value worked out
 * from a brand palette and an optional set of neutral colours. Both inputs are global state
 * reached through brand() and neutres(), so a test assigns them first and reads the tokens
 * afterwards. Expected values are mostly hex literals, with a few taken from the palette itself
 * where several palettes run in a loop. The fixture puts back lavande and an empty override around
 * each test, so that the tests do not depend on their order.
 */
#include "kit/DesignTokens/Tokens.h"

#include <gtest/gtest.h>

using namespace Tokens;

namespace {

// Every test starts from the initial state and leaves it behind.
struct TokensTest : ::testing::Test {
    // Resetting here covers whatever ran earlier in the process; resetting in TearDown covers a
    // later test that does not use this fixture.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        brand() = BrandPalette::lavande();
        neutres().reset();
    }
};

RGB hex(std::uint32_t h, double a = 1) { return RGB(h, a); }

} // namespace

TEST_F(TokensTest, RgbFromHexIgnoresHighBitsAndKeepsAlpha)
{
    const RGB c(0x3C315B, 1);
    EXPECT_DOUBLE_EQ(c.r, 60.0 / 255);
    EXPECT_DOUBLE_EQ(c.g, 49.0 / 255);
    EXPECT_DOUBLE_EQ(c.b, 91.0 / 255);
    EXPECT_DOUBLE_EQ(c.a, 1);
    // Bits 24 to 31 must not count: a value written as 0xAARRGGBB loses its top byte, and opacity
    // comes from the second argument alone.
    for (std::uint32_t top : {0x01000000u, 0x80000000u, 0xFF000000u})
        EXPECT_EQ(RGB(0x3C315B | top, 1), c) << std::hex << top;
    EXPECT_DOUBLE_EQ(RGB(0xFFFFFF, 0.3).a, 0.3);
}

// Channels are cut down to a multiple of 1/255, not rounded: 0.5 * 255 is 127.5 and gives 127
// (0x7F, where rounding would give 0x80), 0.999 * 255 is 254.745 and gives 254, and 0.0019 * 255
// is about 0.48 and gives 0.
TEST_F(TokensTest, WithAlphaTruncatesToWholeStepsAndReplacesAlpha)
{
    struct Case { RGB in; double alpha; RGB out; } cases[] = {
        {RGB::components(0.5, 0.5, 0.5, 1), 0.4, hex(0x7F7F7F, 0.4)},
        {hex(0xE2DFFE), 0.72, hex(0xE2DFFE, 0.72)},
        {hex(0xAB9FF2, 0.5), 0.28, hex(0xAB9FF2, 0.28)},   // replaced, not multiplied
        {hex(0x123456), 0, hex(0x123456, 0)},
        {RGB::components(0.999, 0.0019, 1, 1), 1, RGB::components(254.0 / 255, 0, 1, 1)},
    };
    for (const Case &c : cases) {
        const RGB r = c.in.with(c.alpha);
        EXPECT_EQ(r, c.out) << r.r << " " << r.g << " " << r.b << " " << r.a;
    }
    // Every whole step survives a round trip.
    for (std::uint32_t k = 0; k < 256; ++k) {
        // Red and blue climb while green falls, so one loop takes the channels through all 256
        // steps; k = 1 gives 0x01FE01. With truncation, a k / 255 * 255 that landed a hair under k
        // would lose a whole step.
        const std::uint32_t h = (k << 16) | ((255 - k) << 8) | k;
        EXPECT_EQ(hex(h).with(0.5), hex(h, 0.5)) << k;
    }
}

TEST_F(TokensTest, InitialStateDerivesFromLavande)
{
    struct Case { const char *name; ThemedColor got; ThemedColor want; } cases[] = {
        {"canvas", Color::canvas(), {hex(0xFDFCFE), hex(0x3C315B)}},
        {"panel", Color::panel(), {hex(0xF4F2F4), hex(0x302749)}},
        {"surface", Color::surface(), {hex(0xFDFCFE), hex(0x483D65)}},
        {"textPrimary", Color::textPrimary(), {hex(0x1C1C1C), hex(0xFDFCFE)}},
        {"textSecondary", Color::textSecondary(), {hex(0x86848D), hex(0xE2DFFE, 0.72)}},
        {"separator", Color::separator(), {hex(0xE9E8EA), hex(0xFDFCFE, 0.12)}},
        {"ctaFill", Color::ctaFill(), {hex(0x3C315B), hex(0xFDFCFE)}},
        {"ctaText", Color::ctaText(), {hex(0xFDFCFE), hex(0x3C315B)}},
        {"glow", Color::glow(), {hex(0xE2DFFE), hex(0xE2DFFE, 0)}},
        {"accent", Color::accent(), ThemedColor(hex(0xAB9FF2))},
        {"accentWash", Color::accentWash(), {hex(0xE2DFFE), hex(0xAB9FF2, 0.28)}},
        {"deep", Color::deep(), ThemedColor(hex(0x3C315B))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(TokensTest, SaugeFillsTheOptionalDarkFields)
{
    // Under lavande the dark canvas is 0x3C315B, the same as deep, and the dark secondary text is
    // 0xE2DFFE at 0.72; sauge has to replace both.
    brand() = BrandPalette::sauge();
    EXPECT_EQ(Color::canvas().dark, hex(0x1C1C1C));
    EXPECT_EQ(Color::textSecondary().dark, hex(0xFDFCFE, 0.6));
    EXPECT_EQ(Color::panel().dark, hex(0x262626));
}

TEST_F(TokensTest, NeutralOverrideWinsForTheNineNeutralTokensOnly)
{
    neutres() = Neutres::zephane();
    for (const BrandPalette *p : {&BrandPalette::lavande(), &BrandPalette::or_(),
                                  &BrandPalette::corail(), &BrandPalette::sauge()}) {
        brand() = *p;
        EXPECT_EQ(Color::textPrimary(), ThemedColor(hex(0x18191B), hex(0xEEF0F6)));
        EXPECT_EQ(Color::canvas(), ThemedColor(hex(0xFAFBFA), hex(0x0D111C)));
        EXPECT_EQ(Color::ctaText(), ThemedColor(hex(0xFFFFFF), hex(0x12141C)));
        EXPECT_EQ(Color::glow(), ThemedColor(hex(0, 0)));
        EXPECT_EQ(Color::accent(), ThemedColor(p->accent));
        EXPECT_EQ(Color::deep(), ThemedColor(p->deep));
        // The wash is not one of the neutral tokens: its light side still follows the palette's
        // whisper while the override is set.
        EXPECT_EQ(Color::accentWash().light, p->whisper);
    }
    // Removing the override brings the palette-derived values back.
    neutres().reset();
    // The loop ends on sauge, so clearing the override is not enough to get lavande's text colours
    // back.
    brand() = BrandPalette::lavande();
    EXPECT_EQ(Color::textPrimary(), ThemedColor(hex(0x1C1C1C), hex(0xFDFCFE)));
}

TEST_F(TokensTest, FixedTokensNeverChange)
{
    // A lambda, so that the second call reads the tokens again after the palette and the neutrals
    // have changed, while before keeps the first values.
    auto fixed = [] {
        return std::vector<ThemedColor>{Color::danger(), Color::attention(), Color::success(),
                                        Color::creamCard(), Color::blushCard()};
    };
    const auto before = fixed();
    EXPECT_EQ(before[0], ThemedColor(hex(0xE5484D), hex(0xFF6369)));
    EXPECT_EQ(before[1], ThemedColor(hex(0x4A87F2), hex(0x8DB4F7)));
    brand() = BrandPalette::corail();
    neutres() = Neutres::standard();
    EXPECT_EQ(fixed(), before);
}

TEST_F(TokensTest, PaletteEqualityAndHashCoverOptionals)
{
    BrandPalette a = BrandPalette::lavande();
    BrandPalette b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.darkCanvas = a.deep;   // present, even with the value that would serve anyway
    EXPECT_NE(a, b);
    EXPECT_NE(BrandPalette::or_(), BrandPalette::corail());
    EXPECT_EQ(BrandPalette::or_().name, QStringLiteral("Or"));
    EXPECT_EQ(Palette::current(), BrandPalette::lavande());
    EXPECT_EQ(qHash(Neutres::zephane()), qHash(Neutres::standard()));
}

TEST_F(TokensTest, ReadingAfterAssignmentSeesTheNewPalette)
{
    const ThemedColor before = Color::accent();
    brand() = BrandPalette::or_();
    EXPECT_NE(Color::accent(), before);
    EXPECT_EQ(Color::accent(), ThemedColor(hex(0xE0B25A)));
    EXPECT_EQ(before, ThemedColor(hex(0xAB9FF2)));   // a value already read does not follow
}
