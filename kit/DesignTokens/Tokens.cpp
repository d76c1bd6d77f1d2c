/*
 * Turns the active palette and the optional neutral set into themed colours. The palettes and the
 * neutral set are constants built on first use, while brand() and neutres() hold the process-wide
 * choice. Nine colour functions look at neutres() first and fall back on a default, mostly drawn
 * from brand(); the accent, accentWash and deep functions read brand() alone. Nothing derived is
 * stored, so a change to either variable shows at the next read, but a ThemedColor already
 * obtained keeps its old values.
 */
#include "kit/DesignTokens/Tokens.h"

#include <QHash>
#include <QHashFunctions>
#include <cmath>

namespace Tokens {

RGB RGB::with(double alpha) const
{
    // Components outside 0…1 are clamped before quantising.
    auto q = [](double v) -> std::uint32_t {
        // Written as a negation so that NaN also gives 0; converting NaN to an integer would be
        // undefined.
        if (!(v > 0)) return 0;
        if (v >= 1) return 255;
        // Truncates: 0.5 gives 127.5, then 127, and comes back as about 0.498.
        return std::uint32_t(v * 255.0);
    };
    const std::uint32_t hex = (q(r) << 16) | (q(g) << 8) | q(b);
    return RGB(hex, alpha);
}

BrandPalette::BrandPalette(QString n, RGB dp, RGB wh, RGB ac, RGB dpn, RGB dsf,
                           std::optional<RGB> dcv, std::optional<RGB> dmt)
    : name(std::move(n)), deep(dp), whisper(wh), accent(ac), darkPanel(dpn), darkSurface(dsf),
      darkCanvas(dcv), darkMutedText(dmt)
{
}

bool operator==(const BrandPalette &x, const BrandPalette &y)
{
    // Optionals compare by presence as well as value: a palette without darkCanvas differs from
    // one whose darkCanvas equals its deep, though both give the same canvas.
    return x.name == y.name && x.deep == y.deep && x.whisper == y.whisper && x.accent == y.accent
        && x.darkPanel == y.darkPanel && x.darkSurface == y.darkSurface
        && x.darkCanvas == y.darkCanvas && x.darkMutedText == y.darkMutedText;
}

bool operator==(const Neutres &x, const Neutres &y)
{
    return x.canvas == y.canvas && x.panel == y.panel && x.surface == y.surface
        && x.textPrimary == y.textPrimary && x.textSecondary == y.textSecondary
        && x.separator == y.separator && x.ctaFill == y.ctaFill && x.ctaText == y.ctaText
        && x.glow == y.glow;
}

const BrandPalette &BrandPalette::lavande()
{
    static const BrandPalette p(QStringLiteral("Lavande"), RGB(0x3C315B, 1), RGB(0xE2DFFE, 1),
                                RGB(0xAB9FF2, 1), RGB(0x302749, 1), RGB(0x483D65, 1),
                                std::nullopt, std::nullopt);
    return p;
}

const BrandPalette &BrandPalette::or_()
{
    static const BrandPalette p(QStringLiteral("Or"), RGB(0x3A2A12, 1), RGB(0xFBEFD5, 1),
                                RGB(0xE0B25A, 1), RGB(0x2E210D, 1), RGB(0x4A3820, 1),
                                std::nullopt, std::nullopt);
    return p;
}

const BrandPalette &BrandPalette::corail()
{
    static const BrandPalette p(QStringLiteral("Corail"), RGB(0x4A2530, 1), RGB(0xFFE1DA, 1),
                                RGB(0xF4917B, 1), RGB(0x3B1C26, 1), RGB(0x5C3440, 1),
                                std::nullopt, std::nullopt);
    return p;
}

const BrandPalette &BrandPalette::sauge()
{
    // Sets both optional tones, so its dark canvas is 0x1C1C1C instead of deep, and its muted text
    // carries its own alpha of 0.6 instead of whisper at 0.72.
    static const BrandPalette p(QStringLiteral("Sauge"), RGB(0x233A2E, 1), RGB(0xE2F0E4, 1),
                                RGB(0x8DBF98, 1), RGB(0x262626, 1), RGB(0x313131, 1),
                                RGB(0x1C1C1C, 1), RGB(0xFDFCFE, 0.6));
    return p;
}

const Neutres &Neutres::zephane()
{
    // Filled by position, in the order the struct declares its fields. All nine have the same
    // type, so two swapped lines would still compile. The values repeat the pairs in the Zephane
    // namespace (canvas is neige, panel and surface are papier), so a change there has to be made
    // here too. The last entry, glow, has alpha 0 in both appearances and paints nothing.
    static const Neutres n{
        ThemedColor(RGB(0xFAFBFA, 1), RGB(0x0D111C, 1)),
        ThemedColor(RGB(0xFFFFFF, 1), RGB(0x161B28, 1)),
        ThemedColor(RGB(0xFFFFFF, 1), RGB(0x161B28, 1)),
        ThemedColor(RGB(0x18191B, 1), RGB(0xEEF0F6, 1)),
        ThemedColor(RGB(0x5C5D61, 1), RGB(0xA3A9BA, 1)),
        ThemedColor(RGB(0xEEF0EE, 1), RGB(0x252B3A, 1)),
        ThemedColor(RGB(0x18191B, 1), RGB(0xEEF0F6, 1)),
        ThemedColor(RGB(0xFFFFFF, 1), RGB(0x12141C, 1)),
        ThemedColor(RGB(0x000000, 0), RGB(0x000000, 0)),
    };
    return n;
}

BrandPalette &brand()
{
    // A copy, so assigning to brand() leaves the lavande() constant untouched.
    static BrandPalette b = BrandPalette::lavande();
    return b;
}

std::optional<Neutres> &neutres()
{
    // Starts empty, which means the palette decides; assigning a set overrides nine colours at
    // once, and reset() gives them back to the palette.
    static std::optional<Neutres> n;
    return n;
}

namespace Color {

ThemedColor canvas()
{
    if (const auto &n = neutres()) return n->canvas;
    const BrandPalette &b = brand();
    // With lavande, which has no darkCanvas, the dark value is deep, 0x3C315B.
    return ThemedColor(Palette::cloudCanvas, b.darkCanvas.value_or(b.deep));
}
ThemedColor panel()
{
    if (const auto &n = neutres()) return n->panel;
    return ThemedColor(Palette::frostWhite, brand().darkPanel);
}
ThemedColor surface()
{
    if (const auto &n = neutres()) return n->surface;
    return ThemedColor(Palette::cloudCanvas, brand().darkSurface);
}
ThemedColor textPrimary()
{
    if (const auto &n = neutres()) return n->textPrimary;
    return ThemedColor(Palette::charcoalInk, Palette::cloudCanvas);
}
ThemedColor textSecondary()
{
    if (const auto &n = neutres()) return n->textSecondary;
    const BrandPalette &b = brand();
    // The fallback goes through with(), which replaces the alpha of whisper by 0.72 and keeps its
    // tone.
    return ThemedColor(Palette::slateMute, b.darkMutedText.value_or(b.whisper.with(0.72)));
}
ThemedColor separator()
{
    if (const auto &n = neutres()) return n->separator;
    // The default reads nothing from the palette: the dark line is a near-white at alpha 0.12, so
    // it takes its tint from whatever lies beneath.
    return ThemedColor(Palette::ashVeil, RGB(0xFDFCFE, 0.12));
}
ThemedColor ctaFill()
{
    if (const auto &n = neutres()) return n->ctaFill;
    // Mirror image of ctaText(): fill and text swap the same two colours between appearances, so a
    // change to one side needs the same change in the other to keep the label readable.
    return ThemedColor(brand().deep, Palette::cloudCanvas);
}
ThemedColor ctaText()
{
    if (const auto &n = neutres()) return n->ctaText;
    return ThemedColor(Palette::cloudCanvas, brand().deep);
}
ThemedColor glow()
{
    if (const auto &n = neutres()) return n->glow;
    const BrandPalette &b = brand();
    // Alpha 0 makes the glow vanish in the dark appearance while keeping the same hue at both
    // ends.
    return ThemedColor(b.whisper, b.whisper.with(0));
}
// Does not consult neutres(), so the brand accent stays in place even when the neutral set is
// active.
ThemedColor accent() { return ThemedColor(brand().accent); }
ThemedColor accentWash()
{
    const BrandPalette &b = brand();
    return ThemedColor(b.whisper, b.accent.with(0.28));
}
ThemedColor deep() { return ThemedColor(brand().deep); }
ThemedColor creamCard() { return ThemedColor(Palette::creamGlow); }
ThemedColor blushCard() { return ThemedColor(Palette::blushMist); }
ThemedColor success() { return ThemedColor(Palette::emeraldMint); }
ThemedColor attention() { return ThemedColor(Palette::cornflowerPop, RGB(0x8DB4F7, 1)); }
ThemedColor danger() { return ThemedColor(RGB(0xE5484D, 1), RGB(0xFF6369, 1)); }

} // namespace Color

std::size_t qHash(const RGB &c, std::size_t seed)
{
    return qHashMulti(seed, c.r, c.g, c.b, c.a);
}

std::size_t qHash(const ThemedColor &c, std::size_t seed)
{
    return qHashMulti(seed, c.light, c.dark);
}

std::size_t qHash(const BrandPalette &p, std::size_t seed)
{
    seed = qHashMulti(seed, p.name, p.deep, p.whisper, p.accent, p.darkPanel, p.darkSurface);
    // Presence is hashed apart from the value because an absent tone is replaced by RGB(), opaque
    // black; without the flag it would hash like a palette that really sets black.
    seed = qHashMulti(seed, p.darkCanvas.has_value(), p.darkCanvas.value_or(RGB()));
    return qHashMulti(seed, p.darkMutedText.has_value(), p.darkMutedText.value_or(RGB()));
}

std::size_t qHash(const Neutres &n, std::size_t seed)
{
    // Covers the same nine fields as operator==, so equal sets hash alike; a field added to one
    // must be added to the other.
    return qHashMulti(seed, n.canvas, n.panel, n.surface, n.textPrimary, n.textSecondary,
                      n.separator, n.ctaFill, n.ctaText, n.glow);
}

} // namespace Tokens
