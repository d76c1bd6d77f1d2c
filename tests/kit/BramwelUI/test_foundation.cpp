// Kit colours, fonts, text style, motion presets, icons and resources.
#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelUI/Motion.h"
#include "kit/BramwelUI/Resources.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

using namespace BramwelUI;

namespace {
// Puts the shared brand palette, the neutrals override and the reduce-motion flag back to their
// defaults at both ends of a test. These are process-wide, so a value left behind would change the
// colours and animations later tests see. Declare it first in a test, so that its destructor runs
// last and still runs when an ASSERT returns early.
struct Reset {
    Reset() { clear(); }
    ~Reset() { clear(); }
    static void clear()
    {
        Tokens::brand() = Tokens::BrandPalette::lavande();
        Tokens::neutres().reset();
        Motion::setReduceMotion(false);
    }
};
// Expected colours go through toQColor, so a value such as 0xAB9FF2 at 0.28 gets its channels and
// alpha from one conversion. QColor compares its components exactly, and a hand-rounded alpha
// could miss by one step.
QColor qc(std::uint32_t hex, double a = 1) { return toQColor(Tokens::RGB(hex, a)); }
} // namespace

TEST(KitColor, SidesFollowTheAppearanceOfThePaletteDrawnIn)
{
    Reset r;
    QWidget light, dark;
    light.setPalette(Appearance::lightPalette());
    dark.setPalette(Appearance::darkPalette());
    EXPECT_FALSE(Appearance::isDark(&light));
    EXPECT_TRUE(Appearance::isDark(&dark));
    // One Color carries both sides. The choice is made at resolve time from the palette of the
    // widget passed in, which is why the same object gives two answers below.
    const Color canvas = Color::canvas();
    EXPECT_EQ(canvas.resolve(&light), qc(0xFDFCFE));
    EXPECT_EQ(canvas.resolve(&dark), qc(0x3C315B));
    // A palette that is neither clearly light nor dark resolves by its window lightness.
    QPalette grey;
    // Three channels at 200 give a lightness of 200 out of 255, above the middle, so the light
    // side is expected.
    grey.setColor(QPalette::Window, QColor(200, 200, 200));
    EXPECT_EQ(canvas.resolve(grey), qc(0xFDFCFE));
}

TEST(KitColor, AColourKeepsThePaletteItWasMadeWith)
{
    Reset r;
    // Made before the palette switch and read after it: this object still answers 0xAB9FF2 from
    // lavande, while a Color made after the switch answers 0xF4917B from corail. Code that stores
    // a Color has to make it again to pick up a new brand palette.
    const Color accent = Color::brandAccent();
    Tokens::brand() = Tokens::BrandPalette::corail();
    EXPECT_EQ(accent.light(), qc(0xAB9FF2));
    EXPECT_EQ(Color::brandAccent().light(), qc(0xF4917B));
}

TEST(KitColor, TableOfKitColours)
{
    Reset r;
    // Must come before the table. The Color calls in the initialiser run while it is built, and
    // their expected values are those with the zephane neutrals in place.
    Tokens::neutres() = Tokens::Neutres::zephane();
    // The name column serves the failure messages. Rows with the same value twice (midnight,
    // onPastel, cloud) are colours that ignore the appearance. The dark side of whisper is the
    // light brand accent, 0xAB9FF2, at 0.28 opacity.
    struct Case { const char *name; Color c; QColor light; QColor dark; } cases[] = {
        {"ink", Color::ink(), qc(0x18191B), qc(0xEEF0F6)},
        {"inkMuted", Color::inkMuted(), qc(0x5C5D61), qc(0xA3A9BA)},
        {"textSecondary", Color::textSecondary(), qc(0x5C5D61), qc(0xA3A9BA)},
        {"hairline", Color::hairline(), qc(0xEEF0EE), qc(0x252B3A)},
        {"separator", Color::separator(), qc(0xEEF0EE), qc(0x252B3A)},
        {"surface", Color::surface(), qc(0xFFFFFF), qc(0x161B28)},
        {"midnight", Color::midnight(), qc(0x3C315B), qc(0x3C315B)},
        {"recording", Color::recording(), qc(0xE5484D), qc(0xFF6369)},
        {"onPastel", Color::onPastel(), qc(0x1C1C1C), qc(0x1C1C1C)},
        {"cloud", Color::cloud(), qc(0xFDFCFE), qc(0xFDFCFE)},
        {"whisper", Color::whisper(), qc(0xE2DFFE), qc(0xAB9FF2, 0.28)},
        {"attention", Color::attention(), qc(0x4A87F2), qc(0x8DB4F7)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.c.light(), c.light) << c.name;
        EXPECT_EQ(c.c.dark(), c.dark) << c.name;
    }
}

TEST(KitFont, CacheKeysAndCachedFonts)
{
    // The key joins size and weight, with at least one decimal but no rounding to one: 13 becomes
    // "13.0" while 12.75 stays "12.75". Close sizes therefore keep separate entries instead of
    // sharing a font.
    struct Case { double size, weight; const char *key; } cases[] = {
        {13, 400, "13.0-400.0"}, {15, 600.5, "15.0-600.5"}, {0.1, 350, "0.1-350.0"},
        {64, 350, "64.0-350.0"}, {12.75, 1000, "12.75-1000.0"},
    };
    for (const Case &c : cases) EXPECT_EQ(Font::cacheKey(c.size, c.weight), QString::fromLatin1(c.key));

    const QFont a = Font::quenzel(13, 400);
    // Counted after the first request, so it doesn't matter whether an earlier test had already
    // cached 13/400.
    const int n = Font::cacheSize();
    const QFont b = Font::quenzel(13, 400);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Font::cacheSize(), n);          // served from the cache
    const QFont c = Font::quenzel(13, 350);
    // Holds only if 13/350 has not been requested earlier in the process. A test placed before
    // this one that asks for that pair would leave the count at n.
    EXPECT_EQ(Font::cacheSize(), n + 1);
    EXPECT_NE(a.weight(), c.weight());
    EXPECT_EQ(a.family(), QStringLiteral("Inter"));
    EXPECT_DOUBLE_EQ(Font::interfaceSize(a), 13.0);
}

TEST(KitFont, InterIsInstalledAndWeightsPickFaces)
{
    // QFontInfo reports the font that was matched on the machine, whereas QFont::family() repeats
    // the name that was asked for. This is the check that fails when Inter is not installed.
    const QFontInfo regular(Font::quenzel(15, 400));
    EXPECT_EQ(regular.family(), QStringLiteral("Inter"));
    const QFontInfo light(Font::quenzel(15, 350));
    EXPECT_EQ(light.family(), QStringLiteral("Inter"));
    // With just a regular face to choose from, the match would report 400, so a lower weight shows
    // that 350 reaches a lighter face.
    EXPECT_LT(light.weight(), 400);
}

TEST(KitFont, TextStyleTracking)
{
    // Tracking is -0.025 times the size: 13 gives -0.325 and 64 gives -1.6.
    struct Case { double size, tracking; } cases[] = {{13, -0.325}, {15, -0.375}, {64, -1.6}, {11, -0.275}};
    for (const Case &c : cases) {
        EXPECT_NEAR(trackingFor(c.size), c.tracking, 1e-12);
        const QFont f = quenzelText(c.size, 400);
        EXPECT_EQ(f.letterSpacingType(), QFont::AbsoluteSpacing);
        // For example, -0.325 px is 20.8 of those steps, so the stored value can differ from the
        // computed one by a fraction of a step. A tolerance of 1e-12, as used on trackingFor,
        // would fail here.
        EXPECT_NEAR(f.letterSpacing(), c.tracking, 1.0 / 64);   // Qt keeps 1/64 px steps
    }
    // Tracking narrows the text.
    const QString s = QStringLiteral("Nouveau document");
    // Size and weight are the same on both sides, so the difference is the spacing alone: 16
    // characters at -0.375 px, about 6 px.
    EXPECT_LT(QFontMetricsF(quenzelText(15, 400)).horizontalAdvance(s),
              QFontMetricsF(Font::quenzel(15, 400)).horizontalAdvance(s));
}

TEST(KitFont, PresetsAreMadeThroughTheCache)
{
    // The rows hold references. Should a preset return a temporary, brace-initialising the
    // aggregate keeps it alive as long as the array.
    struct Case { const QFont &f; double size; int weight; } cases[] = {
        {Font::quenzelCaption(), 13, 400}, {Font::quenzelBody(), 15, 400},
        {Font::quenzelSubheading(), 20, 350}, {Font::quenzelHeading(), 30, 350},
        {Font::quenzelHeadingLarge(), 64, 350},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(Font::interfaceSize(c.f), c.size);
        EXPECT_EQ(c.f.weight(), c.weight);
        EXPECT_EQ(c.f, Font::quenzel(c.size, c.weight));
    }
}

TEST(KitMotion, SpringCurves)
{
    // A spring starts at 0, overshoots when under-damped and settles at 1.
    struct Case { const Animation &a; double response, damping; } cases[] = {
        {Motion::snappy(), 0.3, 0.6}, {Motion::bouncy(), 0.45, 0.55}, {Motion::flow(), 0.7, 0.75},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.type, Animation::Type::Spring);
        EXPECT_DOUBLE_EQ(c.a.response, c.response);
        EXPECT_DOUBLE_EQ(c.a.dampingFraction, c.damping);
        EXPECT_DOUBLE_EQ(c.a.valueAt(0), 0);
        // Sampled every 5 ms up to the settle time. For a damping of 0.6 the usual step response
        // overshoots by exp(-pi * 0.6 / 0.8), about 9.5 %, so a peak near 1.095 falls between the
        // two limits.
        double peak = 0;
        for (double t = 0; t < c.a.settleTime(); t += 0.005) peak = std::max(peak, c.a.valueAt(t));
        EXPECT_GT(peak, 1.0);
        EXPECT_LT(peak, 1.3);
        // The value is exactly 1 from the settle time on. One millisecond earlier it must already
        // be within 0.002, so that this last step cannot be seen.
        EXPECT_NEAR(c.a.valueAt(c.a.settleTime() - 0.001), 1.0, 0.002);
        EXPECT_DOUBLE_EQ(c.a.valueAt(c.a.settleTime()), 1.0);
        // The easing curve is the same function over its normalised time.
        const QEasingCurve e = c.a.easingCurve();
        // Progress p stands for p times settleTime() seconds. An animation that uses this curve
        // has to last settleTime(), otherwise the spring is stretched or squeezed.
        for (double p : {0.1, 0.3, 0.5, 0.9})
            EXPECT_NEAR(e.valueForProgress(p), springValue(c.response, c.damping, p * c.a.settleTime()), 1e-9);
    }
    // Natural period: a lightly damped spring crosses 1 first near a quarter period of its damped motion.
    EXPECT_NEAR(springValue(0.3, 0.6, 0.0), 0.0, 1e-12);
    EXPECT_GT(springValue(0.3, 0.6, 0.15), 0.9);
    // Critically damped: no overshoot.
    for (double t = 0; t < 2; t += 0.01) EXPECT_LE(springValue(0.5, 1.0, t), 1.0);
    EXPECT_EQ(Motion::quick(), Motion::snappy());
    EXPECT_EQ(Motion::playful(), Motion::bouncy());
}

TEST(KitMotion, ReduceMotionAdaptsEveryAnimation)
{
    Reset r;
    EXPECT_FALSE(Motion::reduceMotion());
    // Two springs and a plain 2 s ease are tried, to show that the replacement depends on neither
    // the type nor the length of the original: they come back as the same 150 ms ease-out.
    for (const Animation &a : {Motion::snappy(), Motion::bouncy(), Animation::easeIn(2)}) {
        EXPECT_EQ(Motion::adapt(a, false), a);
        const Animation reduced = Motion::adapt(a, true);
        EXPECT_EQ(reduced.type, Animation::Type::EaseOut);
        EXPECT_EQ(reduced.durationMs(), 150);
    }
    Motion::setReduceMotion(true);
    EXPECT_TRUE(Motion::reduceMotion());
}

TEST(KitMotion, ReduceMotionIsAskedOfTheAppsSettingAtEachUse)
{
    Reset r;
    // No file of the kit's own decides it: a setting left somewhere by an older version is not read.
    QSettings().setValue(QStringLiteral("reduceMotion"), true);
    // An empty function means no source. The answer is then false even though a key named
    // reduceMotion is stored as true at this moment.
    Motion::setReduceMotionSource({});
    EXPECT_FALSE(Motion::reduceMotion()) << "off without a source";
    // QSettings writes to the user's real settings, so the key is taken out again for later runs.
    QSettings().remove(QStringLiteral("reduceMotion"));

    bool reglage = false;
    int questions = 0;
    // The function counts how often it is asked. Two reads must give two questions, which rules
    // out a cached answer and lets the change of reglage show without any notification.
    Motion::setReduceMotionSource([&] {
        ++questions;
        return reglage;
    });
    EXPECT_FALSE(Motion::reduceMotion());
    reglage = true;
    EXPECT_TRUE(Motion::reduceMotion()) << "a change of the setting holds at once";
    EXPECT_EQ(questions, 2);
    // The source captures reglage and questions by reference, so it has to be removed before they
    // go out of scope.
    Motion::setReduceMotionSource({});
}

TEST(KitIcons, FlexLookupRules)
{
    // The columns are independent. "made.up.symbol" is treated as a system symbol although there
    // is no icon for it, and "trash" is treated as an image name and not found, although a system
    // symbol of that name exists.
    struct Case { const char *name; bool system; bool found; } cases[] = {
        {"doc.text", true, true}, {"circle", true, true}, {"square", true, true},
        {"rectangle.portrait", true, true}, {"app", true, true}, {"made.up.symbol", true, false},
        {"close-circle", false, true}, {"no-such-image", false, false}, {"trash", false, false},
    };
    for (const Case &c : cases) {
        const Image i = Image::flex(QString::fromLatin1(c.name));
        EXPECT_EQ(i.isSystemSymbol(), c.system) << c.name;
        EXPECT_EQ(!i.isNull(), c.found) << c.name;
    }
    EXPECT_TRUE(Image::flex(QStringLiteral("close-circle")).isFromKit());
    // Labels of controls: the symbol map first, then the kit's lookup.
    EXPECT_TRUE(Image::named(QStringLiteral("trash")).isSystemSymbol());
    // The same name found nothing through flex in the table above, so the symbol map is what finds
    // it here.
    EXPECT_FALSE(Image::named(QStringLiteral("trash")).isNull());
    EXPECT_TRUE(Image::named(QStringLiteral("close-circle")).isFromKit());
    EXPECT_TRUE(Image::named(QStringLiteral("nothing-at-all")).isNull());
    EXPECT_FALSE(Image::system(QStringLiteral("trash")).isNull());
}

TEST(KitIcons, EveryMappedIconExistsAndDrawsAsATemplate)
{
    // Walks the name lists themselves, so a name added to either list without a drawable icon
    // fails here with that name in the message.
    for (const QString &n : Icons::symbolNames()) EXPECT_FALSE(Image::system(n).isNull()) << n.toStdString();
    for (const QString &n : Icons::flexNames()) EXPECT_FALSE(Image::flex(n).isNull()) << n.toStdString();
    // Rendered in pure red to show that the icon acts as a mask: its shape comes from the image
    // and its colour from the argument.
    const QImage img = Image::system(QStringLiteral("trash")).render(QSize(24, 24), QColor(255, 0, 0));
    int painted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Soft edge pixels are left out, because their colour can be slightly off after
            // rounding at low alpha.
            if (c.alpha() > 200) {
                ++painted;
                EXPECT_EQ(c.red(), 255);
                EXPECT_EQ(c.green(), 0);
            }
        }
    // Without this count the loop would also pass on an empty image, since no pixel would reach
    // the colour checks.
    EXPECT_GT(painted, 40);
    // An image that is not found draws nothing.
    const QImage none = Image::flex(QStringLiteral("nothing-here")).render(QSize(8, 8), Qt::black);
    EXPECT_EQ(none.pixelColor(4, 4).alpha(), 0);
}

TEST(KitResources, FlagsStringsAndFonts)
{
    // Both variables are cleared first, because the environment the tests are started from may
    // already have one of them set.
    qunsetenv("XCTestConfigurationFilePath");
    qunsetenv("VELMORA_TESTS");
    EXPECT_FALSE(DevFlags::isRunningTests());
    // An empty value is enough: being set is what counts, not the content. The answer also changes
    // from one call to the next, so it is read from the environment each time.
    qputenv("XCTestConfigurationFilePath", "");
    EXPECT_TRUE(DevFlags::isRunningTests());
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_EQ(kitString("notices.close"), QStringLiteral("Fermer"));
    // An unknown key comes back as itself, so a missing text shows up as its key rather than as a
    // blank.
    EXPECT_EQ(kitString("unknown.key"), QStringLiteral("unknown.key"));
    EXPECT_FALSE(resourceBundlePath().isEmpty());
    // The kit ships no font files of its own (Inter comes from the system):
    // registration finds nothing and registers nothing.
    EXPECT_EQ(BundledFonts::registerFonts(), BundledFonts::fontFiles().size());
}

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"

TEST(KitLabel, ColourFollowsTheWindowAppearance)
{
    Reset r;
    QWidget window;
    // The label exists before quenzelWindow is called, so the checks below show that it follows an
    // appearance set later. The window owns it through the parent argument.
    auto *label = new KitLabel(QStringLiteral("Aide"), 11, 400, Color::inkMuted(), &window);
    quenzelWindow(&window, 13, false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Color::inkMuted().light());
    quenzelWindow(&window, 13, true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Color::inkMuted().dark());
    // The label keeps its own size of 11 through both quenzelWindow calls, which pass 13.
    EXPECT_DOUBLE_EQ(Font::interfaceSize(label->font()), 11);
    label->setColor(Color::danger());
    // A colour set while the window is dark takes its dark side at once, with no further
    // appearance change.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Color::danger().dark());
}
