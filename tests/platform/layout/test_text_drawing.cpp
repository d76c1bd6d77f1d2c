// Measuring and drawing a short text in a box.
#include "LayoutTestUtil.h"
#include "platform/layout/TextDrawing.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

TEST(TextDrawing, BoundingRectGrowsWithTheTextAndTheBoxWidth)
{
    const AttributedString one(QStringLiteral("Une note."), bodyAttributes());
    const QRectF r1 = TextDrawing::boundingRect(one, QSizeF(400, 10000));
    EXPECT_NEAR(r1.top(), 0, 0.01);
    // One line of text is expected to take 1.15 times the size of 12, about 13.8 units.
    EXPECT_NEAR(r1.height(), 12 * 1.15, 0.5);
    EXPECT_LT(r1.width(), 100);
    const AttributedString two(QStringLiteral("Première note.\nSeconde note.\n"), bodyAttributes());
    // Both paragraphs end in a newline, yet only two lines count, 27.6 units. Passing true adds
    // the empty line after the last newline, giving 41.4.
    EXPECT_NEAR(TextDrawing::boundingRect(two, QSizeF(400, 10000)).height(), 2 * 12 * 1.15, 0.5);
    EXPECT_NEAR(TextDrawing::boundingRect(two, QSizeF(400, 10000), true).height(), 3 * 12 * 1.15, 0.5);
    const AttributedString longText(words(80), bodyAttributes());
    // A box three times narrower needs roughly three times the lines. Asking for just over twice
    // the height leaves room for uneven breaks.
    EXPECT_GT(TextDrawing::boundingRect(longText, QSizeF(150, 10000)).height(),
              2 * TextDrawing::boundingRect(longText, QSizeF(450, 10000)).height());
    EXPECT_TRUE(TextDrawing::boundingRect(AttributedString(), QSizeF(100, 100)).isNull());
    // With the flag set, even an empty string is given the height of a line, where otherwise its
    // rectangle is null.
    EXPECT_GT(TextDrawing::boundingRect(AttributedString(), QSizeF(100, 100), true).height(), 10);
}

TEST(TextDrawing, DrawsInsideItsRectOnly)
{
    QImage img(300, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TextDrawing::draw(&p, AttributedString(words(200), bodyAttributes().with(Attr::ForegroundColor, QColor(0, 0, 0))),
                      QRectF(50, 40, 150, 60), false);
    p.end();
    // Mid-grey is the cut, so faint antialiased edges are not counted on either side.
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                (QRect(50, 40, 150, 60).contains(x, y) ? inside : outside) += 1;
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
}

}  // namespace
