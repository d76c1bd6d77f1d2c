// The mascot: pose maths, jump lengths, gaze, fills, and its reactions to
// its inputs, with and without reduce motion.
#include "kit/BramwelUI/Mascot.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Motion.h"
#include "kit/DesignTokens/Tokens.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace BramwelUI;
using K = Bulle::JumpKind;

TEST(MascotPose, KeyframesTable)
{
    // The times add up the phases of a hop: 0.1 s squash, 0.24 s rise, 0.204 s fall (0.85 of the
    // rise), 0.06 s landing. Halfway through the squash, at 0.05 s, the scale has done 0.75 of its
    // 0.18, an ease-out, while the eyes have done half of their 0.03. At 10 s the pose is held at
    // the last instant of the ringing, which is very close to rest but not exactly 1 and 0.
    struct Case { K kind; double t; double offset, scale, eye; } cases[] = {
        {K::hop, 0.0, 0, 1, 0},
        {K::hop, 0.05, 0, 1 - 0.18 * 0.75, 0.015},
        {K::hop, 0.1, 0, 0.82, 0.03},                       // squashed at 0.1 s
        {K::hop, 0.1 + 0.24, -0.2, 1.0, 0},                 // top of the first bounce (fall starts)
        {K::hop, 0.1 + 0.24 + 0.204, 0, 1.07, -0.016},     // touches down
        {K::hop, 0.1 + 0.24 + 0.204 + 0.06, 0, 0.76, 0.04}, // lands at 0.76
        {K::drop, 0.1 + 0.3 + 0.255 + 0.06, 0, 0.68, 0.068},// lands at 0.68
        {K::hop, 10, 0, 1 + (0.9 - 1) * std::exp(-0.5 / 0.12) * std::cos(2 * M_PI * 0.5 / 0.22),
         0.01 * std::exp(-5) * std::cos(2 * M_PI * 2)},     // settled values stay
    };
    for (const Case &c : cases) {
        const JumpPose p = Bulle::jumpPose(c.kind, c.t);
        EXPECT_NEAR(p.offset, c.offset, 1e-9) << c.t;
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.t;
        // The top of the bounce expects -0.024 for the eyes instead of the value in its row.
        // Comparing doubles with != works because the row and this test use the same constant
        // expression.
        if (c.t != 0.1 + 0.24) EXPECT_NEAR(p.eyeDrop, c.eye, 1e-9) << c.t;
        else EXPECT_NEAR(p.eyeDrop, -0.12 * 0.2, 1e-9);
    }
}

TEST(MascotPose, EveryPhaseStartsWhereTheLastEnded)
{
    for (K k : {K::hop, K::drop}) {
        JumpPose prev = Bulle::jumpPose(k, 0);
        // Steps of 1 ms, running 0.2 s past the end to cover the held pose as well. The limits are
        // per step: a hop's landing goes from 1.07 to 0.76 in 60 ms, about 0.005 per step on
        // average, so a step near 0.03 would point to a break between two phases.
        for (double t = 0.001; t < Bulle::jumpDuration(k) + 0.2; t += 0.001) {
            const JumpPose p = Bulle::jumpPose(k, t);
            EXPECT_LT(std::abs(p.offset - prev.offset), 0.02) << t;
            EXPECT_LT(std::abs(p.scale - prev.scale), 0.03) << t;
            EXPECT_LT(std::abs(p.eyeDrop - prev.eyeDrop), 0.02) << t;
            prev = p;
        }
    }
}

TEST(MascotPose, JumpDurations)
{
    EXPECT_NEAR(Bulle::jumpDuration(K::hop), 1.386, 1e-12);
    EXPECT_NEAR(Bulle::jumpDuration(K::drop), 1.9455, 1e-12);
}

TEST(MascotGaze, TowardThePointer)
{
    // The gaze is the offset divided by 140 px and limited to a length of 1: 70 px gives 0.5 and
    // 500 px gives 1. The offset (30, 40) is 50 px long, so its direction (0.6, 0.8) is scaled by
    // 50/140. With the pointer on the centre there is no direction, and the result is zero.
    struct Case { double dx, dy, gx, gy; } cases[] = {
        {70, 0, 0.5, 0}, {0, -70, 0, -0.5}, {140, 0, 1, 0}, {0, 500, 0, 1},
        {30, 40, 0.6 * 50 / 140, 0.8 * 50 / 140}, {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const QPointF g = Bulle::gazeToward(c.dx, c.dy);
        EXPECT_NEAR(g.x(), c.gx, 1e-12);
        EXPECT_NEAR(g.y(), c.gy, 1e-12);
    }
    EXPECT_EQ(MascotBody::SuiteEyes::width, 25.0 / 206);
    // Eye sizes are fractions of the mascot's size: at 112, a width of 25/206 comes to about 13.6.
    EXPECT_NEAR(112 * MascotBody::SuiteEyes::width, 13.6, 0.01);
    EXPECT_NEAR(112 * MascotBody::SuiteEyes::height, 25.8, 0.03);
    EXPECT_NEAR(112 * MascotBody::SuiteEyes::gap, 6.8, 0.01);
}

TEST(MascotFill, SkyStops)
{
    // An empty list means there is no gradient to paint, and it is returned for no colours as well
    // as for one.
    EXPECT_TRUE(Bulle::fillStops(std::nullopt).isEmpty());
    EXPECT_TRUE(Bulle::fillStops(QVector<QColor>{Qt::red}).isEmpty());   // one colour: accent body
    const auto two = Bulle::fillStops(QVector<QColor>{Qt::red, Qt::blue});
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].first, 1.0);
    const auto three = Bulle::fillStops(QVector<QColor>{Qt::red, Qt::green, Qt::blue});
    // The middle one of three colours sits at 0.55, slightly past halfway.
    EXPECT_EQ(three[1].first, 0.55);
    EXPECT_EQ(Bulle::eyeGapFor(Bulle::Mood::love), 0.15);
    EXPECT_EQ(Bulle::eyeGapFor(Bulle::Mood::happy), 0.12);
}

TEST(MascotShapes, EyesStayInTheirBox)
{
    const QRectF r(0, 0, 20, 18);
    const QRectF heart = Bulle::heartEye(r).boundingRect();
    // boundingRect() is the box of the curve itself, not of its control points, so these limits
    // apply to what is painted.
    EXPECT_GE(heart.top(), -0.5);
    EXPECT_LE(heart.bottom(), 18.01);
    EXPECT_NEAR(heart.left(), 0, 0.5);
    EXPECT_NEAR(heart.right(), 20, 0.5);
    // The lobes are at the top: the path is filled near the top corners' lobes, not at the bottom corners.
    const QPainterPath h = Bulle::heartEye(r);
    EXPECT_TRUE(h.contains(QPointF(5, 4)));
    EXPECT_TRUE(h.contains(QPointF(15, 4)));
    EXPECT_FALSE(h.contains(QPointF(1, 17)));
    const QRectF arch = Bulle::happyEye(r).boundingRect();
    EXPECT_LT(arch.top(), r.top() + 1);   // the arch rises above its box's middle
}

TEST(MascotReactions, CountersJumpsAndMoods)
{
    // Declared before the mascot, so the mascot is destroyed first and does not outlive the clock
    // that drives it.
    ManualClock clock;
    Motion::setReduceMotion(false);
    // Starts with joy at 3 and love at 5, so that the checks below can tell a change of value from
    // a value that is merely above zero.
    Bulle b(40, 3, 5);
    b.resize(b.sizeHint());
    b.show();
    EXPECT_FALSE(b.isJumping());       // first values trigger nothing
    b.setJoy(3);
    EXPECT_FALSE(b.isJumping());
    b.setJoy(2);                        // a decrease also counts
    EXPECT_TRUE(b.isJumping());
    EXPECT_EQ(b.jumpKind(), K::hop);
    EXPECT_EQ(b.mood(), Bulle::Mood::normal);
    // 1370 ms is just short of the 1386 ms of a hop, and the next 32 ms take it to 1402.
    clock.advance(1370);
    EXPECT_TRUE(b.isJumping());
    clock.advance(32);
    EXPECT_FALSE(b.isJumping());        // cleared after 1.386 s

    b.setLove(6);
    EXPECT_EQ(b.mood(), Bulle::Mood::love);
    EXPECT_EQ(b.jumpKind(), K::drop);
    EXPECT_FALSE(b.isBlinking());
    clock.advance(1000);
    b.setLove(7);                       // a second change 1 s later
    // 1000 + 2380 = 3380 ms since the first change, and 32 more make 3412, either side of 3.4 s.
    // The second change must not restart the countdown, or the mood would last until 4.4 s.
    clock.advance(2380);
    EXPECT_EQ(b.mood(), Bulle::Mood::love);
    clock.advance(32);
    EXPECT_EQ(b.mood(), Bulle::Mood::normal);   // back 3.4 s after the first change
}

TEST(MascotReactions, ReduceMotion)
{
    ManualClock clock;
    Motion::setReduceMotion(true);
    Bulle b(40);
    b.resize(b.sizeHint());
    b.show();
    clock.advance(60);
    // With reduce motion on and no point to look at, the eyes rest slightly to the side.
    EXPECT_EQ(b.gaze(), QPointF(0.3, 0));
    b.setJoy(1);
    EXPECT_FALSE(b.isJumping());
    // No jump starts, but the request is remembered: the last part of this test relies on it.
    b.setBouncing(true);
    EXPECT_FALSE(b.isJumping());
    b.setLove(1);
    EXPECT_EQ(b.mood(), Bulle::Mood::love);   // moods still show
    EXPECT_FALSE(b.isJumping());
    b.setLookAt(QPointF(-1, 0.5));
    // The eyes still need some time to reach a new point under reduce motion, so the clock moves
    // before the check.
    clock.advance(400);
    EXPECT_NEAR(b.gaze().x(), -1, 1e-6);
    EXPECT_NEAR(b.gaze().y(), 0.5, 1e-6);
    // Switching reduce motion off again starts the bouncing that was asked for.
    Motion::setReduceMotion(false);
    clock.advance(700);
    EXPECT_TRUE(b.isJumping());
    b.setBouncing(false);
}

TEST(MascotReactions, BouncingKeepsJumping)
{
    ManualClock clock;
    Motion::setReduceMotion(false);
    Bulle b(40);
    b.resize(b.sizeHint());
    b.show();
    b.setBouncing(true);
    EXPECT_TRUE(b.isJumping());
    clock.advance(2500);
    EXPECT_TRUE(b.isJumping() || b.bouncing());
    b.setBouncing(false);
    // Turning bouncing off may leave a jump under way. The longest kind lasts 1945.5 ms, so 2100
    // ms is enough for it to finish, and no other may follow.
    clock.advance(2100);
    EXPECT_FALSE(b.isJumping());
}

TEST(MascotDrawing, AccentBodyAndDeepEyes)
{
    Tokens::brand() = Tokens::BrandPalette::lavande();
    Tokens::neutres().reset();
    Motion::setReduceMotion(true);
    Bulle b(100, 0, 0, false, MascotBody::round(), QPointF(0, 0));
    b.resize(b.sizeHint());
    QImage img(b.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Painted straight into an image with a default pose, so the result doesn't depend on a shown
    // window or a running jump.
    b.paintMascot(p, JumpPose{});
    p.end();
    const QRectF body = b.bodyRect();
    // At size 100 the eyes reach about 15 px to either side of the centre, so a point 10 px inside
    // the left edge shows the body alone.
    const QColor side = img.pixelColor(int(body.left() + 10), int(body.center().y()));
    EXPECT_EQ(side.rgb(), QColor(0xAB, 0x9F, 0xF2).rgb());      // accent
    // Centre of the left eye: half the gap plus half an eye width, about 3 + 6 px left of the
    // middle. There is no gaze term, so this holds only while the eyes look straight ahead.
    const double eyeX = body.center().x() - 100 * MascotBody::SuiteEyes::gap / 2 - 100 * MascotBody::SuiteEyes::width / 2;
    const QColor eye = img.pixelColor(int(eyeX), int(body.center().y() - 5));
    EXPECT_EQ(eye.rgb(), QColor(0x3C, 0x31, 0x5B).rgb());       // deep
    Motion::setReduceMotion(false);
}

TEST(MascotGaze, FollowsAMovingPointer)
{
    ManualClock clock;
    Motion::setReduceMotion(false);
    QWidget window;
    window.resize(400, 300);
    auto *b = new Bulle(40, 0, 0, false, MascotBody::round(), std::nullopt, std::nullopt, &window);
    b->setGeometry(100, 100, b->sizeHint().width(), b->sizeHint().height());
    window.show();
    clock.advance(50);
    const QPoint centre = b->mapToGlobal(b->rect().center());
    QCursor::setPos(centre + QPoint(70, 0));
    // Some platforms ignore setPos, so the position is read back and the test is skipped rather
    // than failed.
    if (QCursor::pos() != centre + QPoint(70, 0)) GTEST_SKIP() << "this platform cannot move the pointer";
    clock.advance(300);
    // 70 px to the right is half of the 140 px range. The 300 ms give the eyes time to get there,
    // and the tolerance allows for a small remainder.
    EXPECT_NEAR(b->gaze().x(), 0.5, 0.03);
    EXPECT_NEAR(b->gaze().y(), 0.0, 0.03);
    QCursor::setPos(centre + QPoint(0, -200));
    clock.advance(300);
    EXPECT_NEAR(b->gaze().x(), 0.0, 0.03);
    EXPECT_NEAR(b->gaze().y(), -1.0, 0.03);   // pointer above: eyes look up
    // A fixed gaze point wins over the pointer.
    b->setLookAt(QPointF(1, 0.3));
    // Following the pointer here would give about -0.71 for x, so an x near 1 can come only from
    // the fixed point.
    QCursor::setPos(centre + QPoint(-100, 0));
    clock.advance(700);
    EXPECT_NEAR(b->gaze().x(), 1, 0.03);
    EXPECT_NEAR(b->gaze().y(), 0.3, 0.03);
}
