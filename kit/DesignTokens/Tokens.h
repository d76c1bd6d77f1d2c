#pragma once
// Design tokens: the colour, spacing, radius and type constants of the whole
// interface, as plain values. Nothing here knows about widgets; the UI kit
// turns a ThemedColor into a colour that follows the light/dark appearance.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace Tokens {

// An sRGB colour, components 0…1.
struct RGB {
    double r = 0, g = 0, b = 0, a = 1;

    constexpr RGB() = default;
    // From 0xRRGGBB (bits above the low 24 are ignored) and an alpha.
    constexpr RGB(std::uint32_t hex, double alpha)
        : r(double((hex >> 16) & 0xFF) / 255.0),
          g(double((hex >> 8) & 0xFF) / 255.0),
          b(double(hex & 0xFF) / 255.0),
          a(alpha) {}
    static constexpr RGB components(double r, double g, double b, double a)
    {
        RGB c;
        c.r = r; c.g = g; c.b = b; c.a = a;
        return c;
    }
    // A copy with another alpha. The components are requantised to whole
    // 1/255 steps (truncated); the old alpha is replaced, never multiplied.
    RGB with(double alpha) const;

    friend constexpr bool operator==(const RGB &x, const RGB &y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(const RGB &x, const RGB &y) { return !(x == y); }
};

// One colour per appearance.
struct ThemedColor {
    RGB light;
    RGB dark;
    constexpr ThemedColor(RGB l, RGB d) : light(l), dark(d) {}
    constexpr explicit ThemedColor(RGB both) : light(both), dark(both) {}
    friend constexpr bool operator==(const ThemedColor &x, const ThemedColor &y)
    {
        return x.light == y.light && x.dark == y.dark;
    }
    friend constexpr bool operator!=(const ThemedColor &x, const ThemedColor &y) { return !(x == y); }
};

// A brand palette: the tones from which the themed colours derive.
struct BrandPalette {
    QString name;
    RGB deep;
    RGB whisper;
    RGB accent;
    RGB darkPanel;
    RGB darkSurface;
    std::optional<RGB> darkCanvas;     // absent: deep serves
    std::optional<RGB> darkMutedText;  // absent: whisper at alpha 0.72 serves

    BrandPalette(QString name, RGB deep, RGB whisper, RGB accent, RGB darkPanel, RGB darkSurface,
                 std::optional<RGB> darkCanvas, std::optional<RGB> darkMutedText);

    static const BrandPalette &lavande();
    static const BrandPalette &or_();   // "Or" (the word itself is reserved in C++)
    static const BrandPalette &corail();
    static const BrandPalette &sauge();

    friend bool operator==(const BrandPalette &x, const BrandPalette &y);
    friend bool operator!=(const BrandPalette &x, const BrandPalette &y) { return !(x == y); }
};

// The neutral colours that may override the palette-derived ones.
struct Neutres {
    ThemedColor canvas;
    ThemedColor panel;
    ThemedColor surface;
    ThemedColor textPrimary;
    ThemedColor textSecondary;
    ThemedColor separator;
    ThemedColor ctaFill;
    ThemedColor ctaText;
    ThemedColor glow;

    static const Neutres &zephane();
    static const Neutres &standard() { return zephane(); }

    friend bool operator==(const Neutres &x, const Neutres &y);
    friend bool operator!=(const Neutres &x, const Neutres &y) { return !(x == y); }
};

// The two process-wide variables: the active palette (initially lavande) and
// the optional neutral override (initially absent). Written once at start-up
// on the main thread; read and write through these references.
BrandPalette &brand();
std::optional<Neutres> &neutres();

namespace Palette {
inline constexpr RGB creamGlow{0xFFFFC4, 1.0};
inline constexpr RGB blushMist{0xFFDADC, 1.0};
inline constexpr RGB emeraldMint{0x2EC08B, 1.0};
inline constexpr RGB cornflowerPop{0x4A87F2, 1.0};
inline constexpr RGB cloudCanvas{0xFDFCFE, 1.0};
inline constexpr RGB charcoalInk{0x1C1C1C, 1.0};
inline constexpr RGB frostWhite{0xF4F2F4, 1.0};
inline constexpr RGB ashVeil{0xE9E8EA, 1.0};
inline constexpr RGB slateMute{0x86848D, 1.0};
// Another name for the active brand palette.
inline BrandPalette &current() { return brand(); }
} // namespace Palette

// The themed colour tokens. Twelve are computed on every read from brand()
// and neutres(); five are fixed.
namespace Color {
ThemedColor canvas();
ThemedColor panel();
ThemedColor surface();
ThemedColor textPrimary();
ThemedColor textSecondary();
ThemedColor separator();
ThemedColor ctaFill();
ThemedColor ctaText();
ThemedColor glow();
ThemedColor accent();
ThemedColor accentWash();
ThemedColor deep();
ThemedColor creamCard();
ThemedColor blushCard();
ThemedColor success();
ThemedColor attention();
ThemedColor danger();
} // namespace Color

namespace Spacing {
inline constexpr double s4 = 4, s8 = 8, s12 = 12, s16 = 16, s20 = 20, s24 = 24, s32 = 32, s48 = 48,
                        s64 = 64;
}

namespace Radius {
inline constexpr double body = 4, smallElements = 16, cards = 24, largeButtons = 32, pill = 100;
}

namespace Typography {
inline constexpr const char *family = "Inter";
inline constexpr double tracking = -0.025;
inline constexpr double display = 80, headingLarge = 64, heading = 30, headingSmall = 24,
                        subheading = 20, body = 15, caption = 13, small = 11;
inline constexpr double weightLight = 350, weightRegular = 400;
}

// Hashing over all fields, in declaration order.
std::size_t qHash(const RGB &c, std::size_t seed = 0);
std::size_t qHash(const ThemedColor &c, std::size_t seed = 0);
std::size_t qHash(const BrandPalette &p, std::size_t seed = 0);
std::size_t qHash(const Neutres &n, std::size_t seed = 0);

} // namespace Tokens
