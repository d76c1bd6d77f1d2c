// Complex scripts: joined letters, right-to-left paragraphs, combining marks, one position
// per UTF-16 index.
#include "LayoutTestUtil.h"

#include "platform/layout/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

const QString kSalam = QString::fromUtf8("\u0633\u0644\u0627\u0645");          // four letters, joined
const QString kSentence = QString::fromUtf8("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645");

double widthOf(Flow &s, Range r)
{
    return s.lm.boundingRectForGlyphRange(r, s.lm.textContainerForGlyphAtIndex(r.location)).width();
}

void savePng(Flow &s, const QString &name)
{
    if (!qEnvironmentVariableIsSet("VELMORA_LAYOUT_PNG_DIR"))
        return;
    const QSizeF size = s.c(0)->size();
    QImage img(int(size.width() * 3), int(size.height() * 3), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(3, 3);
    s.lm.drawTextContainer(&p, s.c(0), QPointF(0, 0));
    p.end();
    img.save(qEnvironmentVariable("VELMORA_LAYOUT_PNG_DIR") + QStringLiteral("/scripts-%1.png").arg(name));
}

TEST(LayoutScripts, ArabicLettersJoin)
{
    Flow s(AttributedString(kSalam, bodyAttributes(24)), 1, QSizeF(300, 100));
    savePng(s, QStringLiteral("arabe"));
    const QFont font = Fonts::resolve(bodyFont(24));
    const QFontMetricsF fm(font, Fonts::device());
    double isolated = 0;  // each letter alone takes its isolated form
    for (QChar c : kSalam)
        isolated += fm.horizontalAdvance(QString(c));
    const double joined = fm.horizontalAdvance(kSalam);
    ASSERT_LT(joined, isolated * 0.9);  // the fonts join these letters
    EXPECT_NEAR(widthOf(s, Range(0, kSalam.size())), joined, 0.5);
}

TEST(LayoutScripts, RightToLeftParagraphsRunFromTheRightEdge)
{
    Flow s(AttributedString(kSentence + QStringLiteral("\nabc"), bodyAttributes(18)), 1, QSizeF(300, 100));
    savePng(s, QStringLiteral("droite-a-gauche"));
    // Natural alignment of a right-to-left paragraph: its first letter at the right edge.
    EXPECT_NEAR(s.lm.boundingRectForGlyphRange(Range(0, 1), s.c(0)).right(), 300, 0.5);
    double prev = s.lm.locationForGlyphAtIndex(0).x();
    for (int i = 1; i < kSentence.size(); ++i) {
        const double x = s.lm.locationForGlyphAtIndex(i).x();
        EXPECT_LT(x, prev) << i;
        prev = x;
    }
    // The next paragraph, in Latin letters, runs left to right from the left edge.
    const int abc = kSentence.size() + 1;
    EXPECT_NEAR(s.lm.boundingRectForGlyphRange(Range(abc, 1), s.c(0)).left(), 0, 0.5);
    EXPECT_LT(s.lm.locationForGlyphAtIndex(abc).x(), s.lm.locationForGlyphAtIndex(abc + 1).x());
}

TEST(LayoutScripts, EveryIndexOfAClusterHasItsBasePosition)
{
    // A combining acute accent after its base, a letter outside the basic plane (two UTF-16
    // units), an Arabic letter with a vowel mark.
    const QString text = QStringLiteral("te\u0301te ") + QString::fromUcs4(U"\U0001D400") + QStringLiteral("b ")
        + QString::fromUtf8("\u0628\u064E\u0627");
    Flow s(AttributedString(text, bodyAttributes(20)), 1, QSizeF(400, 100));
    savePng(s, QStringLiteral("grappes"));
    struct Case {
        const char *name;
        int base, other;
    };
    const std::vector<Case> cases{{"combining acute", 1, 2}, {"surrogate pair", 6, 7}, {"Arabic fatha", 10, 11}};
    for (const Case &c : cases) {
        EXPECT_NEAR(s.lm.locationForGlyphAtIndex(c.other).x(), s.lm.locationForGlyphAtIndex(c.base).x(), 0.01) << c.name;
        EXPECT_NEAR(s.lm.locationForGlyphAtIndex(c.other).y(), s.lm.locationForGlyphAtIndex(c.base).y(), 0.01) << c.name;
    }
    // The accent takes no room of its own: "te\u0301" is as wide as "te".
    const QFontMetricsF fm(Fonts::resolve(bodyFont(20)), Fonts::device());
    EXPECT_NEAR(widthOf(s, Range(0, 3)), fm.horizontalAdvance(QStringLiteral("te")), 0.5);
    // Other characters keep their own, increasing positions.
    EXPECT_LT(s.lm.locationForGlyphAtIndex(0).x(), s.lm.locationForGlyphAtIndex(1).x());
    EXPECT_LT(s.lm.locationForGlyphAtIndex(2).x(), s.lm.locationForGlyphAtIndex(3).x());
}

}  // namespace
