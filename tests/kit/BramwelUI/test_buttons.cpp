// Button styles: colours by kind, padding, disabled opacity, hover and press
// states driven by synthetic events, and reduce motion.
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Fonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

using namespace BramwelUI;

namespace {
// The brand palette, the neutral override and the reduce motion flag are shared by the whole
// process. Clearing them at both ends gives a test known colours and motion and leaves none of its
// changes to the next.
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

// sendEvent() delivers the event before it returns, so the hover state can be checked on the next
// line without moving a real pointer.
void enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}
// Expected colours go through the kit's own toQColor(), so both sides of a comparison are rounded
// alike. An alpha of 0 gives full transparency.
QColor qc(std::uint32_t hex, double a = 1) { return toQColor(Tokens::RGB(hex, a)); }
} // namespace

// Each row is a style, a role and the light colours they must give. fillColor() takes no role, so
// here a destructive button can differ only in its label: the soft pill's goes from 0x3C315B to
// 0xE5484D over the same 0xE2DFFE.
TEST(PillButtonStyle, ColoursByKindRoleAndGround)
{
    Reset r;
    using K = PillButtonStyle::Kind;
    struct Case { PillButtonStyle s; bool destructive; QColor label, fill; } cases[] = {
        {ButtonStyle::pill(), false, qc(0xFDFCFE), qc(0x3C315B)},
        {ButtonStyle::pill(), true, qc(0xFDFCFE), qc(0x3C315B)},       // primary ignores the role
        {ButtonStyle::pillOnPastel(), false, qc(0xFDFCFE), qc(0x3C315B)},
        {ButtonStyle::pillSoft(), false, qc(0x3C315B), qc(0xE2DFFE)},
        {ButtonStyle::pillSoft(), true, qc(0xE5484D), qc(0xE2DFFE)},
        {ButtonStyle::pillGhost(), true, qc(0xE5484D), qc(0, 0)},
        {ButtonStyle::pillGhostOnPastel(), false, qc(0x3C315B), qc(0, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.s.labelColor(c.destructive).light(), c.label) << int(c.s.kind) << c.destructive;
        EXPECT_EQ(c.s.fillColor().light(), c.fill) << int(c.s.kind);
    }
    EXPECT_FALSE(ButtonStyle::pill().outlineColor());
    EXPECT_FALSE(ButtonStyle::pillSoft().outlineColor());
    // Ghost without the neutral override: transparent, accent outline.
    EXPECT_EQ(ButtonStyle::pillGhost().outlineColor()->light(), qc(0xAB9FF2));
    // With the override: surface fill and a 12 % text-coloured outline.
    Tokens::neutres() = Tokens::Neutres::zephane();
    EXPECT_EQ(ButtonStyle::pillGhost().fillColor().light(), qc(0xFFFFFF));
    EXPECT_EQ(ButtonStyle::pillGhost().fillColor().dark(), qc(0x161B28));
    const QColor outline = ButtonStyle::pillGhost().outlineColor()->light();
    // rgb() leaves out the alpha, which is compared apart, with a tolerance because QColor stores
    // it in rounded steps.
    EXPECT_EQ(outline.rgb(), qc(0x18191B).rgb());
    EXPECT_NEAR(outline.alphaF(), 0.12, 0.002);
    EXPECT_EQ(PillButtonStyle::primaryLarge(), ButtonStyle::pillLarge());
    EXPECT_EQ(PillButtonStyle{K::ghost}, ButtonStyle::pillGhost());
}

// The text is rounded up before the padding is added on both sides. An advance of 250.3 gives 251
// + 2 * 16 = 283 for the normal pill and 251 + 2 * 24 = 299 for the large one.
TEST(PillButton, PaddingAndIdealSize)
{
    Reset r;
    const QString text = QStringLiteral("Enregistrer le document sous un autre nom");
    for (bool large : {false, true}) {
        PillButton b(text, large ? ButtonStyle::pillLarge() : ButtonStyle::pill());
        const double size = large ? 15 : 13;
        const QFontMetricsF fm(quenzelText(size, 400));
        const QSize hint = b.sizeHint();
        EXPECT_EQ(hint.width(), int(std::ceil(std::ceil(fm.horizontalAdvance(text)) + 2 * (large ? 24 : 16))));
        EXPECT_EQ(hint.height(), int(std::ceil(std::ceil(fm.height()) + 2 * (large ? 12 : 6))));
        // Never truncated: the layout cannot make it narrower than its ideal size.
        EXPECT_EQ(b.minimumSizeHint(), hint);
        EXPECT_EQ(b.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
}

// targetScale() is where the animation is heading and changes with the press itself; pressScale()
// is the value reached so far and moves as the manual clock advances. Checking both tells a wrong
// goal from an animation that does not arrive.
TEST(PillButton, PressScalesAndAnimatesUnlessReduceMotion)
{
    ManualClock clock;
    Reset r;
    PillButton b(QStringLiteral("OK"));
    b.resize(b.sizeHint());
    b.show();
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(b.targetScale(), 0.93);
    EXPECT_EQ(b.lastAnimation(), Motion::snappy());
    // The extra 60 ms covers the start of the animation, which waits for a frame, so that the end
    // value is reached.
    clock.advance(Motion::snappy().durationMs() + 60);
    EXPECT_NEAR(b.pressScale(), 0.93, 1e-6);
    QTest::mouseRelease(&b, Qt::LeftButton);
    clock.advance(Motion::snappy().durationMs() + 60);
    EXPECT_NEAR(b.pressScale(), 1.0, 1e-6);

    // A click whose release comes before the press animation moved leaves
    // the button at rest, not drawn pressed.
    QTest::mouseClick(&b, Qt::LeftButton);
    clock.advance(Motion::snappy().durationMs() + 60);
    EXPECT_NEAR(b.pressScale(), 1.0, 1e-6);

    Motion::setReduceMotion(true);
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(b.targetScale(), 1.0);
    EXPECT_EQ(b.lastAnimation().type, Animation::Type::EaseOut);
    EXPECT_EQ(b.lastAnimation().durationMs(), 150);
    // 40 ms falls inside the 150 ms animation, so a button that shrank on its way would show here.
    clock.advance(40);
    EXPECT_DOUBLE_EQ(b.pressScale(), 1.0);
    QTest::mouseRelease(&b, Qt::LeftButton);
}

// Follows one button through rest, hover, press and disabled. The fill colour switches at once
// with the state while hoverLevel() fades on the clock, so colours are read without advancing it.
TEST(IconButton, HoverAndPressFillsAndDisabledState)
{
    ManualClock clock;
    Reset r;
    IconButton b(QStringLiteral("trash"), QStringLiteral("Supprimer"), ButtonStyle::iconDanger());
    b.resize(b.sizeHint());
    b.show();
    EXPECT_EQ(b.sizeHint(), QSize(30, 26));
    EXPECT_EQ(b.accessibleName(), QStringLiteral("Supprimer"));
    EXPECT_EQ(b.backgroundColor().light().alpha(), 0);
    enter(&b);
    EXPECT_TRUE(b.isHovered());
    EXPECT_EQ(b.backgroundColor().light(), qc(0xF4F2F4));   // panel
    // The hover fill fades in over a 0.12 s ease-out, and out again on leaving.
    EXPECT_LT(b.hoverLevel(), 0.5);
    clock.advance(60);
    EXPECT_GT(b.hoverLevel(), 0.0);
    clock.advance(120);
    EXPECT_DOUBLE_EQ(b.hoverLevel(), 1.0);
    leave(&b);
    clock.advance(180);
    EXPECT_DOUBLE_EQ(b.hoverLevel(), 0.0);
    enter(&b);
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.backgroundColor().light(), qc(0xE2DFFE));   // accent wash
    EXPECT_DOUBLE_EQ(b.targetScale(), 0.86);
    QTest::mouseRelease(&b, Qt::LeftButton);
    leave(&b);
    EXPECT_FALSE(b.isHovered());

    b.setEnabled(false);
    EXPECT_DOUBLE_EQ(b.drawOpacity(), 0.35);
    // Entering a disabled button must start no hover, and the 180 ms that follow would reveal a
    // fade begun by mistake.
    enter(&b);
    EXPECT_FALSE(b.isHovered());
    EXPECT_EQ(b.backgroundColor().light().alpha(), 0);
    clock.advance(180);
    EXPECT_DOUBLE_EQ(b.hoverLevel(), 0.0);
    EXPECT_EQ(b.iconStyle().tint, Color::danger());
    EXPECT_EQ(ButtonStyle::iconMuted().tint, Color::inkMuted());
}

// Clicks go to points inside the widget's rectangle, some of them outside the drawn shape. For the
// 200 by 60 tile with radius 16, (1, 1) lies about 21.2 from the corner centre (16, 16) and (197,
// 58) about 19.1 from (184, 44), so both miss; (3, 30) is below the corner curve and hits.
TEST(Buttons, TheCapsuleOrTileIsTheHitArea)
{
    Reset r;
    PillButton pill(QStringLiteral("Enregistrer"));
    pill.resize(pill.sizeHint());
    IconButton icon(QStringLiteral("trash"), QStringLiteral("Supprimer"));
    icon.resize(icon.sizeHint());
    TileButton tile(QStringLiteral("Modèle"));
    tile.resize(200, 60);
    struct Case { KitButton *b; QPoint at; bool clicks; } cases[] = {
        {&pill, QPoint(pill.width() / 2, pill.height() / 2), true},
        {&pill, QPoint(1, pill.height() / 2), true},                 // the rounded end
        {&pill, QPoint(1, 1), false},                                // outside the capsule
        {&pill, QPoint(pill.width() - 2, pill.height() - 2), false},
        {&icon, QPoint(15, 13), true},
        {&icon, QPoint(1, 1), false},
        {&tile, QPoint(3, 30), true},
        {&tile, QPoint(1, 1), false},                                // outside the radius-16 corner
        {&tile, QPoint(197, 58), false},
    };
    for (const Case &c : cases) {
        c.b->show();
        int clicks = 0;
        const auto conn = QObject::connect(c.b, &QAbstractButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(c.b, Qt::LeftButton, {}, c.at);
        // The lambda refers to this pass's counter and the same button returns in later rows, so
        // the connection must go before the counter does.
        QObject::disconnect(conn);
        EXPECT_EQ(clicks == 1, c.clicks) << c.b->metaObject()->className() << " at " << c.at.x() << "," << c.at.y();
    }
}

TEST(Buttons, DisabledOpacities)
{
    Reset r;
    PillButton p(QStringLiteral("A"));
    p.setEnabled(false);
    EXPECT_DOUBLE_EQ(p.drawOpacity(), 0.4);
    p.setEnabled(true);
    EXPECT_DOUBLE_EQ(p.drawOpacity(), 1.0);
}

// No manual clock is needed, since only the target is read and the press sets it. The second
// press, on the same tile, shows that reduce motion is read at press time and not fixed at
// construction.
TEST(TileButton, PressScaleAndFill)
{
    Reset r;
    TileButton t(QStringLiteral("Modèle"));
    t.resize(200, t.sizeHint().height());
    t.show();
    EXPECT_EQ(t.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QTest::mousePress(&t, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(t.targetScale(), 0.94);
    QTest::mouseRelease(&t, Qt::LeftButton);
    Motion::setReduceMotion(true);
    QTest::mousePress(&t, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(t.targetScale(), 1.0);
    QTest::mouseRelease(&t, Qt::LeftButton);
}

// The scale is the product of the checked factor 1.06 and the pressed factor 0.86, so pressing a
// checked toggle aims at 0.9116. Each click flips the state, and the checks depend on that
// sequence: on, off, on, then off and on again under reduce motion.
TEST(ToolToggle, OnStateUsesBouncyAndGrows)
{
    ManualClock clock;
    Reset r;
    ToolToggle t(QStringLiteral("bold"), QStringLiteral("Gras"));
    t.resize(t.sizeHint());
    t.show();
    bool toggledTo = false;
    QObject::connect(&t, &QAbstractButton::toggled, [&](bool on) { toggledTo = on; });
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_TRUE(t.isChecked());
    EXPECT_TRUE(toggledTo);
    EXPECT_TRUE(t.property("selected").toBool());
    EXPECT_EQ(t.lastAnimation(), Motion::bouncy());
    EXPECT_DOUBLE_EQ(t.targetScale(), 1.06);
    clock.advance(Motion::bouncy().durationMs() + 80);
    EXPECT_NEAR(t.pressScale(), 1.06, 1e-6);
    QTest::mousePress(&t, Qt::LeftButton);            // the icon button inside shrinks while pressed
    EXPECT_NEAR(t.targetScale(), 0.86 * 1.06, 1e-12);
    EXPECT_EQ(t.lastAnimation(), Motion::snappy());   // a press springs like the icon button's
    EXPECT_EQ(t.backgroundColor().light(), Color(Tokens::Color::accentWash()).light());
    // This release completes the click begun by the press above, which is why the toggle goes off.
    QTest::mouseRelease(&t, Qt::LeftButton);
    EXPECT_FALSE(t.isChecked());
    EXPECT_EQ(t.lastAnimation(), Motion::bouncy());   // switching off
    clock.advance(Motion::bouncy().durationMs() + 80);
    EXPECT_NEAR(t.pressScale(), 1.0, 1e-6);
    QTest::mouseClick(&t, Qt::LeftButton);            // back on after the extra click
    EXPECT_TRUE(t.isChecked());
    clock.advance(Motion::bouncy().durationMs() + 80);
    EXPECT_NEAR(t.pressScale(), 1.06, 1e-6);
    Motion::setReduceMotion(true);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_FALSE(t.isChecked());
    EXPECT_EQ(t.lastAnimation().durationMs(), 150);
    // Checked again, yet the target stays 1.0: reduce motion drops the growth as well as the
    // press.
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(t.targetScale(), 1.0);
}

TEST(QuenzelWindow, BaseLook)
{
    Reset r;
    QWidget w;
    quenzelWindow(&w, 13);
    EXPECT_EQ(w.palette().color(QPalette::Window), qc(0xFDFCFE));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), qc(0x1C1C1C));
    EXPECT_DOUBLE_EQ(Font::interfaceSize(w.font()), 13);
    EXPECT_TRUE(w.autoFillBackground());
    QWidget d;
    quenzelWindow(&d, 13, true);
    EXPECT_TRUE(Appearance::isDark(&d));
}

// A pill at three times its natural width holds the label in its first third when leading, and
// between about 0.33 and 0.67 when centred. The limits 0.4, 0.3 and 0.7 add a margin to those
// fractions.
TEST(PillButton, ALeadingLabelSitsAtTheLeftOfAWidePillACentredOneInTheMiddle)
{
    // Where the label's ink lies, across the width of a pill three times its natural width.
    const auto encre = [](bool leading) {
        PillButton b(QStringLiteral("Calibri"), PillButtonStyle::ghost());
        b.setLeadingLabel(leading);
        b.resize(b.sizeHint().width() * 3, b.sizeHint().height());
        const QImage image = b.grab().toImage();
        const QColor fond = image.pixelColor(image.width() / 2, 2);
        int gauche = image.width(), droite = -1;
        // Leaving out 20 columns at each end and the top and bottom quarters keeps the ghost
        // pill's outline from counting as ink. At a height of 28, rows 7 to 20 are scanned.
        for (int x = 20; x < image.width() - 20; ++x)
            for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
                if (qAbs(image.pixelColor(x, y).lightness() - fond.lightness()) > 60) {
                    gauche = std::min(gauche, x);
                    droite = std::max(droite, x);
                }
        return std::pair{gauche / double(image.width()), droite / double(image.width())};
    };
    const auto [g, d] = encre(true);
    EXPECT_LT(d, 0.4) << "the label stays in the left part";
    EXPECT_GT(g, 0.0);
    const auto [gc, dc] = encre(false);
    EXPECT_GT(gc, 0.3);
    EXPECT_LT(dc, 0.7);
}
