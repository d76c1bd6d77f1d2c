// Character effects in layout and drawing: hidden text (no width, no line, no ink), small
// capitals, and the kinds of underline and strikethrough.
#include "LayoutTestUtil.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

QImage render(Flow &s, double scale, const char *name)
{
    const QSizeF size = s.c(0)->size();
    QImage img(int(size.width() * scale), int(size.height() * scale), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    LayoutManager::DrawOptions o;
    o.screen = false;
    s.lm.drawTextContainer(&p, s.c(0), QPointF(0, 0), o);
    p.end();
    if (qEnvironmentVariableIsSet("VELMORA_LAYOUT_PNG_DIR"))
        img.save(qEnvironmentVariable("VELMORA_LAYOUT_PNG_DIR") + QStringLiteral("/effects-%1.png").arg(QLatin1String(name)));
    return img;
}

bool dark(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// The dark stretches met going down one column of pixels between y0 and y1.
int darkRunsDown(const QImage &img, int x, int y0, int y1)
{
    int runs = 0;
    bool in = false;
    for (int y = y0; y <= y1; ++y) {
        const bool d = dark(img, x, y);
        if (d && !in)
            ++runs;
        in = d;
    }
    return runs;
}

Attributes hidden(double size = 12)
{
    return bodyAttributes(size).with(Attr::Hidden, true).with(Attr::ForegroundColor, QColor(230, 0, 0));
}

}  // namespace

TEST(LayoutEffects, HiddenTextTakesNoWidthAndLeavesNoInk)
{
    MutableAttributedString text(QStringLiteral("avant"), bodyAttributes());
    text.append(QStringLiteral(" TEXTE CACHÉ\tICI "), hidden(30).with(Attr::BackgroundColor, QColor(0, 0, 230))
                                                           .with(Attr::UnderlineStyle, Underline::Single));
    text.append(QStringLiteral(" après"), bodyAttributes());
    const int debut = 5, fin = int(text.string().indexOf(QStringLiteral(" après")));
    Flow s(text, 1, QSizeF(300, 100));
    // Every hidden character stands where the shown text stops, and the next one follows it.
    const double x = s.lm.locationForGlyphAtIndex(debut).x();
    for (int i = debut; i <= fin; ++i)
        EXPECT_NEAR(s.lm.locationForGlyphAtIndex(i).x(), x, 0.01) << i;
    Flow shown(AttributedString(QStringLiteral("avant après"), bodyAttributes()), 1, QSizeF(300, 100));
    EXPECT_NEAR(s.lm.usedRectForTextContainer(s.c(0)).width(), shown.lm.usedRectForTextContainer(shown.c(0)).width(), 0.01);
    // Its 30 pt font makes the line no taller.
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(0).height(), shown.lm.lineFragmentRectForGlyphAtIndex(0).height(), 0.01);
    // Nothing of it is drawn: neither its letters nor its background nor its underline.
    const QImage img = render(s, 3, "cache");
    EXPECT_EQ(countNear(img, QColor(230, 0, 0), 60), 0);
    EXPECT_EQ(countNear(img, QColor(0, 0, 230), 60), 0);
    EXPECT_GT(countNear(img, Qt::black, 90), 100);
}

TEST(LayoutEffects, AHiddenParagraphTakesNoLineNorSpacing)
{
    ParagraphStyle ps;
    ps.paragraphSpacingBefore = 10;
    ps.paragraphSpacing = 8;
    ps.minimumLineHeight = 20;
    const Attributes a = withStyle(ps);
    struct Case {
        const char *name;
        bool endHidden;   // its end hidden too
        QString content;  // hidden
    } cases[] = {
        {"whole", true, QStringLiteral("Paragraphe masqué")},
        {"its text only", false, QStringLiteral("Paragraphe masqué")},
        {"empty with a hidden end", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MutableAttributedString text(QStringLiteral("Premier\n"), a);
        text.append(c.content, a.with(Attr::Hidden, true));
        text.append(QStringLiteral("\n"), c.endHidden ? a.with(Attr::Hidden, true) : a);
        text.append(QStringLiteral("Dernier\n"), a);
        Flow s(text, 1, QSizeF(300, 400));
        Flow without(AttributedString(QStringLiteral("Premier\nDernier\n"), a), 1, QSizeF(300, 400));
        const int last = int(text.string().indexOf(QStringLiteral("Dernier")));
        EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(last).top(), without.lm.lineFragmentRectForGlyphAtIndex(8).top(), 0.01);
        EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(8).height(), 0, 0.01);
        EXPECT_NEAR(s.lm.usedRectForTextContainer(s.c(0)).height(), without.lm.usedRectForTextContainer(without.c(0)).height(), 0.01);
    }
    // A shown end with nothing before it is an empty paragraph, which keeps its line.
    MutableAttributedString text(QStringLiteral("Premier\n\nDernier\n"), a);
    Flow s(text, 1, QSizeF(300, 400));
    EXPECT_GT(s.lm.lineFragmentRectForGlyphAtIndex(8).height(), 19);
}

TEST(LayoutEffects, SmallCapitalsAreSmallerCapitals)
{
    // Lower-case letters are drawn as capitals at 80 % of the size; capitals and digits keep it.
    auto width = [](const QString &t, const Attributes &a) {
        Flow s(AttributedString(t, a), 1, QSizeF(400, 100));
        return s.lm.usedRectForTextContainer(s.c(0)).width();
    };
    const Attributes small = bodyAttributes(20).with(Attr::SmallCaps, true);
    EXPECT_NEAR(width(QStringLiteral("abcxyz"), small), width(QStringLiteral("ABCXYZ"), bodyAttributes(16)), 0.05);
    EXPECT_NEAR(width(QStringLiteral("ABC12"), small), width(QStringLiteral("ABC12"), bodyAttributes(20)), 0.05);
    EXPECT_NEAR(width(QStringLiteral("Hn"), small),
                width(QStringLiteral("H"), bodyAttributes(20)) + width(QStringLiteral("N"), bodyAttributes(16)), 0.05);
    // With letter spacing the kern still follows each character.
    EXPECT_NEAR(width(QStringLiteral("abc"), small.with(Attr::Kern, 2.0)), width(QStringLiteral("ABC"), bodyAttributes(16)) + 6, 0.1);

    // All capitals: every lower-case letter as its capital at the run's size (small capitals
    // with it changing nothing), the characters as typed.
    const Attributes capitals = bodyAttributes(20).with(Attr::AllCaps, true);
    EXPECT_NEAR(width(QStringLiteral("abc xyz éà"), capitals), width(QStringLiteral("ABC XYZ ÉÀ"), bodyAttributes(20)), 0.05);
    EXPECT_NEAR(width(QStringLiteral("abc"), capitals.with(Attr::SmallCaps, true)), width(QStringLiteral("ABC"), bodyAttributes(20)), 0.05);
    Flow s(AttributedString(QStringLiteral("minuscules"), capitals), 1, QSizeF(400, 100));
    EXPECT_EQ(s.storage.string(), QStringLiteral("minuscules"));
}

TEST(LayoutEffects, UnderlineAndStrikethroughKindsAreDrawn)
{
    // One word per line, 40 pt, drawn at 4 px per point; a column through the middle of each
    // word is looked at below the baseline (underlines) or across the letters' middle (strikes).
    struct Case {
        const char *name;
        QString key;
        int style;
        int runsBelow;  // dark stretches between the baseline and the line's bottom
    } cases[] = {
        {"single", Attr::UnderlineStyle, Underline::Single, 1},
        {"double", Attr::UnderlineStyle, Underline::Double, 2},
        {"wave", Attr::UnderlineStyle, Underline::Single | Underline::PatternWave, 1},
        {"double wave", Attr::UnderlineStyle, Underline::Double | Underline::PatternWave, 2},
        {"thick", Attr::UnderlineStyle, Underline::Thick, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Flow s(AttributedString(QStringLiteral("mmmmmm"), bodyAttributes(40).with(c.key, c.style)), 1, QSizeF(300, 80));
        const QImage img = render(s, 4, c.name);
        const double base = s.lm.locationForGlyphAtIndex(0).y();
        const QRectF line = s.lm.lineFragmentRectForGlyphAtIndex(0);
        const int x = int(s.lm.usedRectForTextContainer(s.c(0)).center().x() * 4);
        EXPECT_EQ(darkRunsDown(img, x, int(base * 4) + 2, int(line.bottom() * 4) - 1), c.runsBelow);
    }
    // A wave rises and falls: its ink spans more rows than a straight line of its width.
    Flow straight(AttributedString(QStringLiteral("mmmmmm"), bodyAttributes(40).with(Attr::UnderlineStyle, Underline::Single)), 1,
                  QSizeF(300, 80));
    Flow wave(AttributedString(QStringLiteral("mmmmmm"), bodyAttributes(40).with(Attr::UnderlineStyle, Underline::Single | Underline::PatternWave)),
              1, QSizeF(300, 80));
    auto rowsWithInk = [](const QImage &img, int y0) {
        int rows = 0;
        for (int y = y0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (dark(img, x, y)) {
                    ++rows;
                    break;
                }
        return rows;
    };
    const int y0 = int(straight.lm.locationForGlyphAtIndex(0).y() * 4) + 2;
    EXPECT_GT(rowsWithInk(render(wave, 4, "vague"), y0), rowsWithInk(render(straight, 4, "droit"), y0) + 4);

    // A double strike: two lines across the letters where a single one has one.
    for (int style : {Underline::Single, Underline::Double}) {
        Flow st(AttributedString(QStringLiteral("____"), bodyAttributes(40).with(Attr::StrikethroughStyle, style)), 1, QSizeF(300, 80));
        const QImage img = render(st, 4, style == Underline::Double ? "barre-double" : "barre");
        const QRectF line = st.lm.lineFragmentRectForGlyphAtIndex(0);
        const double base = st.lm.locationForGlyphAtIndex(0).y();
        const int x = int(st.lm.usedRectForTextContainer(st.c(0)).center().x() * 4);
        EXPECT_EQ(darkRunsDown(img, x, int(line.top() * 4), int(base * 4) - 2), style == Underline::Double ? 2 : 1);
    }

    // Words only: no ink under the spaces between the words.
    Flow words(AttributedString(QStringLiteral("mm    mm"), bodyAttributes(40).with(Attr::UnderlineStyle, Underline::Single | Underline::ByWord)),
               1, QSizeF(400, 80));
    const QImage img = render(words, 4, "mots");
    const double base = words.lm.locationForGlyphAtIndex(0).y();
    const int gap = int((words.lm.locationForGlyphAtIndex(3).x() + words.lm.locationForGlyphAtIndex(5).x()) * 2);
    const int underWord = int((words.lm.locationForGlyphAtIndex(0).x() + words.lm.locationForGlyphAtIndex(1).x()) * 2);
    const QRectF line = words.lm.lineFragmentRectForGlyphAtIndex(0);
    EXPECT_EQ(darkRunsDown(img, gap, int(base * 4) + 2, int(line.bottom() * 4) - 1), 0);
    EXPECT_EQ(darkRunsDown(img, underWord, int(base * 4) + 2, int(line.bottom() * 4) - 1), 1);
}
