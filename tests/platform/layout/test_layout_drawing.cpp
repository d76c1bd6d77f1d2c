// Painting a container: colours, decorations, attachments, table cells, temporary attributes.
#include "LayoutTestUtil.h"

#include "common/TestSupport.h"
#include "platform/layout/Fonts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>

using namespace layouttest;

namespace {

QImage renderNamed(Flow &s, int container, bool screen, double scale, int n);

QImage render(Flow &s, int container, bool screen, double scale = 2)
{
    static int counter = 0;
    return renderNamed(s, container, screen, scale, ++counter);
}

QImage renderNamed(Flow &s, int container, bool screen, double scale, int n)
{
    const QSizeF size = s.c(container)->size();
    QImage img(int(size.width() * scale), int(size.height() * scale), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    LayoutManager::DrawOptions o;
    o.screen = screen;
    s.lm.drawTextContainer(&p, s.c(container), QPointF(0, 0), o);
    p.end();
    if (qEnvironmentVariableIsSet("VELMORA_LAYOUT_PNG_DIR"))
        img.save(qEnvironmentVariable("VELMORA_LAYOUT_PNG_DIR") + QStringLiteral("/drawing-%1-%2.png").arg(n).arg(screen ? "ecran" : "pdf"));
    return img;
}

// The container drawn into a PDF (as PDF export does), and what poppler reads from it: the
// text in reading order (pdftotext) and the fonts (pdffonts). Empty when poppler's
// tools are missing.
struct PdfRead {
    QString text;
    QString fonts;
};

PdfRead pdfOf(Flow &s, int container)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftotext")) || !testsupport::haveProgram(QStringLiteral("pdffonts")))
        return {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(s.c(container)->size() + QSizeF(20, 20), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.scale(1200.0 / 72, 1200.0 / 72);
        LayoutManager::DrawOptions o;
        o.screen = false;
        s.lm.drawTextContainer(&p, s.c(container), QPointF(10, 10), o);
    }
    PdfRead r;
    r.text = QString::fromUtf8(testsupport::run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out);
    r.fonts = QString::fromUtf8(testsupport::run(QStringLiteral("pdffonts"), {path}).out);
    return r;
}

QByteArray pngBytes(QColor c)
{
    return testsupport::pngUni(20, 10, c);
}

TEST(LayoutDrawing, ColoursDecorationsAndAttachmentsAreDrawn)
{
    MutableAttributedString text(QStringLiteral("Texte en rouge"), bodyAttributes(16).with(Attr::ForegroundColor, QColor(220, 0, 0)));
    text.append(QStringLiteral(" fond vert "), bodyAttributes(16).with(Attr::BackgroundColor, QColor(0, 200, 0)));
    text.append(QStringLiteral("souligné"), bodyAttributes(16).with(Attr::UnderlineStyle, Underline::Single).with(Attr::UnderlineColor, QColor(0, 0, 230)));
    text.append(QStringLiteral(" image "), bodyAttributes(16));
    auto att = TextAttachment::create(pngBytes(QColor(250, 0, 250)), QStringLiteral("public.png"), QSizeF(40, 20));
    text.append(AttributedString(QString(QChar(0xFFFC)), bodyAttributes(16).with(Attr::Attachment, att)));
    text.append(QStringLiteral(" barré\n"), bodyAttributes(16).with(Attr::StrikethroughStyle, Underline::Double));
    text.append(QStringLiteral("Contour"), bodyAttributes(28).with(Attr::StrokeWidth, 3.0).with(Attr::ForegroundColor, QColor(0, 150, 150)));
    text.append(QStringLiteral(" haut"), bodyAttributes(16).with(Attr::BaselineOffset, 6.0));
    Flow s(text, 1, QSizeF(300, 200));
    const QImage img = render(s, 0, true);
    EXPECT_GT(countNear(img, QColor(220, 0, 0)), 50);
    EXPECT_GT(countNear(img, QColor(0, 200, 0)), 500);
    EXPECT_GT(countNear(img, QColor(0, 0, 230), 60), 40);
    EXPECT_GT(countNear(img, QColor(250, 0, 250), 10), 40 * 20 * 4 * 8 / 10);  // the image fills its box
    // The picture sits on the baseline, in the attachment's box.
    const QRectF box = s.lm.boundingRectForGlyphRange(Range(text.string().indexOf(QChar(0xFFFC)), 1), s.c(0));
    const QPointF base = s.lm.locationForGlyphAtIndex(text.string().indexOf(QChar(0xFFFC)));
    const QRect pic(int(box.left() * 2) + 2, int((base.y() - 20) * 2) + 2, 80 - 4, 40 - 4);
    EXPECT_GT(countNear(img, QColor(250, 0, 250), 10, pic), pic.width() * pic.height() * 9 / 10);
    // An outline-only run (positive stroke width) leaves the inside of its letters white:
    // far fewer coloured pixels than a filled run of the same text.
    const int outlined = countNear(img, QColor(0, 150, 150), 60);
    MutableAttributedString filled(QStringLiteral("Contour"), bodyAttributes(28).with(Attr::ForegroundColor, QColor(0, 150, 150)));
    Flow f(filled, 1, QSizeF(300, 200));
    const int full = countNear(render(f, 0, true), QColor(0, 150, 150), 60);
    EXPECT_GT(outlined, 30);
    EXPECT_LT(outlined, full);
}

TEST(LayoutDrawing, TemporaryAttributesAreDrawnOnScreenOnly)
{
    Flow s(AttributedString(words(30), bodyAttributes(14)), 1, QSizeF(300, 200));
    s.lm.addTemporaryAttribute(Attr::BackgroundColor, QColor(255, 220, 0), Range(0, 40));
    s.lm.addTemporaryAttributes(Attributes{{Attr::ForegroundColor, QColor(30, 110, 190)}, {Attr::UnderlineStyle, Underline::Single}},
                                Range(50, 30));
    EXPECT_EQ(s.lm.temporaryAttributes(10).value(Attr::BackgroundColor).toColor(), QColor(255, 220, 0));
    const QImage screen = render(s, 0, true);
    const QImage print = render(s, 0, false);
    EXPECT_GT(countNear(screen, QColor(255, 220, 0), 20), 1000);
    EXPECT_EQ(countNear(print, QColor(255, 220, 0), 20), 0);
    EXPECT_GT(countNear(screen, QColor(30, 110, 190), 40), 100);
    EXPECT_EQ(countNear(print, QColor(30, 110, 190), 40), 0);
    // Temporary attributes follow edits; removed, they are gone.
    s.storage.replaceCharacters(Range(0, 0), QStringLiteral("Début "));
    Range r;
    EXPECT_EQ(s.lm.temporaryAttributes(20, &r).value(Attr::BackgroundColor).toColor(), QColor(255, 220, 0));
    EXPECT_EQ(r, Range(6, 40));
    EXPECT_FALSE(s.lm.temporaryAttributes(2).contains(Attr::BackgroundColor));
    s.lm.removeTemporaryAttribute(Attr::BackgroundColor, Range(0, s.storage.length()));
    EXPECT_EQ(countNear(render(s, 0, true), QColor(255, 220, 0), 20), 0);
}

TEST(LayoutDrawing, TemporaryAttributesOfALongTextTakeNoRoomPerCharacter)
{
    // A long document with one spelling mark: the temporary attributes keep runs, not a second
    // copy of the text (before, a text of spaces as long as the storage's, twice over).
    QString texte;
    const QString phrase = QStringLiteral("Le comité s’est réuni pour examiner les comptes.\n");
    while (texte.size() < 2'000'000)
        texte += phrase;
    Flow s(AttributedString(texte, bodyAttributes(12)), 1, QSizeF(300, 200));
    const auto enUsage = [] { return mallinfo2().uordblks; };
    const size_t avant = enUsage();
    s.lm.addTemporaryAttribute(Attr::UnderlineColor, QColor(220, 0, 0), Range(1'000'000, 5));
    const size_t apres = enUsage();
    EXPECT_LT(apres > avant ? apres - avant : 0, size_t(256 * 1024)) << "the text is " << texte.size() * 2 << " bytes";
    Range r;
    EXPECT_EQ(s.lm.temporaryAttributes(1'000'002, &r).value(Attr::UnderlineColor).toColor(), QColor(220, 0, 0));
    EXPECT_EQ(r, Range(1'000'000, 5));

    // Edits anywhere move the marks with their text, to the last character.
    s.storage.replaceCharacters(Range(500'000, 0), QStringLiteral("ajouté "));
    s.storage.replaceCharacters(Range(1'500'000, 20), QStringLiteral("x"));
    s.storage.replaceCharacters(Range(0, 0), QStringLiteral("Début "));
    EXPECT_EQ(s.lm.temporaryAttributes(1'000'015, &r).value(Attr::UnderlineColor).toColor(), QColor(220, 0, 0));
    EXPECT_EQ(r, Range(1'000'013, 5));
    s.lm.temporaryAttributes(s.storage.length() - 1, &r);
    EXPECT_EQ(r.end(), s.storage.length());
    EXPECT_FALSE(s.lm.temporaryAttributes(s.storage.length() - 1).contains(Attr::UnderlineColor));
}

TEST(LayoutDrawing, TableCellsPaintTheirBackgroundAndBorders)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    MutableAttributedString text;
    for (int c = 0; c < 2; ++c) {
        auto cell = std::make_shared<TextTableBlock>(table, 0, 1, c, 1);
        cell->setContentWidth(100);
        cell->setWidth(5, TextBlock::Absolute, TextBlock::Padding);
        cell->setWidth(2, TextBlock::Absolute, TextBlock::Border);
        cell->setBorderColor(QColor(0, 0, 160));
        if (c == 1)
            cell->setBackgroundColor(QColor(200, 230, 255));
        ParagraphStyle ps;
        ps.textBlocks = {cell};
        text.append(AttributedString(QStringLiteral("case %1\n").arg(c), withStyle(ps, 14)));
    }
    Flow s(text, 1, QSizeF(300, 100));
    const QImage img = render(s, 0, false);
    EXPECT_GT(countNear(img, QColor(200, 230, 255), 10), 2000);
    EXPECT_GT(countNear(img, QColor(0, 0, 160), 30), 400);
}

}  // namespace

namespace {

TEST(LayoutDrawing, BorderedParagraphsShareOneBoxAndKeepTheirTextInside)
{
    auto border = std::make_shared<TextBlock>();
    border->setWidth(2, TextBlock::Absolute, TextBlock::Border);
    border->setWidth(6, TextBlock::Absolute, TextBlock::Padding);
    border->setBorderColor(QColor(0, 120, 0));
    border->setBackgroundColor(QColor(255, 240, 200));
    ParagraphStyle boxed;
    boxed.textBlocks = {border};
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    text.append(AttributedString(QStringLiteral("encadré un ") + words(20) + QStringLiteral("\nencadré deux\n"), withStyle(boxed)));
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 1, QSizeF(300, 300));
    const QString str = s.storage.string();
    const int un = str.indexOf(QStringLiteral("encadré un"));
    const int deux = str.indexOf(QStringLiteral("encadré deux"));
    const int apres = str.indexOf(QStringLiteral("après"));
    // Text inside the box: 8 pt in from each side.
    EXPECT_NEAR(s.lm.boundingRectForGlyphRange(Range(un, 1), s.c(0)).left(), 8, 0.5);
    EXPECT_NEAR(s.lm.boundingRectForGlyphRange(Range(deux, 1), s.c(0)).left(), 8, 0.5);
    const double avantBottom = s.lm.lineFragmentRectForGlyphAtIndex(0).bottom();
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(un).top(), avantBottom + 8, 0.01);
    // No room added between the two boxed paragraphs; 8 pt after the last.
    Range lastOfUn;
    s.lm.lineFragmentRectForGlyphAtIndex(deux - 1, &lastOfUn);
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(deux).top(), s.lm.lineFragmentRectForGlyphAtIndex(deux - 1).bottom(), 0.01);
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(apres).top(), s.lm.lineFragmentRectForGlyphAtIndex(deux).bottom() + 8, 0.01);
    for (int i = un; i < apres - 1; i += 3)
        EXPECT_LE(s.lm.boundingRectForGlyphRange(Range(i, 1), s.c(0)).right(), 292.5);
    // One box: background between the paragraphs too, border around.
    const QImage img = render(s, 0, false, 1);
    const int between = int(s.lm.lineFragmentRectForGlyphAtIndex(deux).top());
    EXPECT_GT(countNear(img, QColor(255, 240, 200), 10, QRect(150, between - 2, 100, 4)), 100);
    EXPECT_GT(countNear(img, QColor(0, 120, 0), 40, QRect(0, int(avantBottom) + 1, 3, 10)), 10);  // left border
    EXPECT_EQ(countNear(img, QColor(0, 120, 0), 40, QRect(0, between - 3, 300, 6)) > 250, false);  // no rule between

    // A content width (here 80 % of the line width) narrows the lines and the box.
    auto narrow = std::make_shared<TextBlock>(*border);
    narrow->setContentWidth(80, TextBlock::Percentage);
    ParagraphStyle narrowed;
    narrowed.textBlocks = {narrow};
    MutableAttributedString t2(QStringLiteral("avant\n"), bodyAttributes());
    t2.append(AttributedString(words(40) + QStringLiteral("\n"), withStyle(narrowed)));
    Flow n(t2, 1, QSizeF(300, 400));
    const int first = 6, end = n.storage.length() - 1;
    double right = 0;
    for (int i = first; i < end; ++i)
        right = std::max(right, n.lm.boundingRectForGlyphRange(Range(i, 1), n.c(0)).right());
    EXPECT_LE(right, 8 + 240 + 0.5);
    EXPECT_GT(right, 8 + 240 - 40);
    const QImage img2 = render(n, 0, false, 1);
    const int mid = int(n.lm.lineFragmentRectForGlyphAtIndex(first + 20).center().y());
    EXPECT_GT(countNear(img2, QColor(0, 120, 0), 40, QRect(253, mid - 3, 4, 6)), 3);   // right border at 8 + 240 + 8
    EXPECT_EQ(countNear(img2, QColor(255, 240, 200), 10, QRect(262, mid - 3, 36, 6)), 0);  // nothing painted beyond
}


// Columns of the image holding a colour along a horizontal band.
std::vector<int> columnsWith(const QImage &img, QColor c, int y0, int y1)
{
    std::vector<int> out;
    for (int x = 0; x < img.width(); ++x)
        if (countNear(img, c, 40, QRect(x, y0, 1, std::max(1, y1 - y0))) > 0)
            out.push_back(x);
    return out;
}

TEST(LayoutDrawing, AParagraphBorderSurroundsItsTextInsideItsIndentsAndSpacing)
{
    // A quote indented by 40 pt with a 3 pt left rule, 4 pt of padding, 12 pt before and 18 after.
    auto rule = std::make_shared<TextBlock>();
    rule->setWidth(3, TextBlock::Absolute, TextBlock::Border, TextBlock::MinX);
    rule->setWidth(4, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
    rule->setBorderColor(QColor(0, 120, 0), TextBlock::MinX);
    ParagraphStyle quote;
    quote.headIndent = quote.firstLineHeadIndent = 40;
    quote.tailIndent = -30;
    quote.paragraphSpacingBefore = 12;
    quote.paragraphSpacing = 18;
    quote.textBlocks = {rule};
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    text.append(AttributedString(QStringLiteral("citation ") + words(30) + QStringLiteral("\n"), withStyle(quote)));
    text.append(AttributedString(QStringLiteral("après\n"), bodyAttributes()));
    Flow s(text, 1, QSizeF(300, 400));
    const QString str = s.storage.string();
    const int q = str.indexOf(QStringLiteral("citation")), apres = str.indexOf(QStringLiteral("après"));
    // The text sits at the indent plus the rule and the padding; the tail indent holds.
    EXPECT_NEAR(s.lm.boundingRectForGlyphRange(Range(q, 1), s.c(0)).left(), 47, 0.5);
    for (int i = q; i < apres - 1; i += 5)
        EXPECT_LE(s.lm.boundingRectForGlyphRange(Range(i, 1), s.c(0)).right(), 270.5);
    // The spacing stays where it was: 12 pt above the first line's text, 18 pt below the last.
    const double avantBottom = s.lm.lineFragmentRectForGlyphAtIndex(0).bottom();
    const QRectF firstUsed = s.lm.lineFragmentUsedRectForGlyphAtIndex(q);
    const QRectF lastUsed = s.lm.lineFragmentUsedRectForGlyphAtIndex(apres - 2);
    EXPECT_NEAR(firstUsed.top(), avantBottom + 12, 0.01);
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(apres).top(), lastUsed.bottom() + 18, 0.01);

    const QImage img = render(s, 0, false, 2);
    const QColor green(0, 120, 0);
    // The rule at the indent (40…43 pt), nowhere else across the text.
    const std::vector<int> cols = columnsWith(img, green, int(firstUsed.center().y() * 2), int(lastUsed.center().y() * 2));
    ASSERT_FALSE(cols.empty());
    EXPECT_GE(cols.front(), 79);
    EXPECT_LE(cols.back(), 87);
    // It runs along the text, not along the spacing before or after.
    const QRect ruleColumn(80, 0, 6, img.height());
    EXPECT_GT(countNear(img, green, 40, QRect(80, int(firstUsed.top() * 2) + 1, 6, 4)), 10);
    EXPECT_GT(countNear(img, green, 40, QRect(80, int(lastUsed.bottom() * 2) - 5, 6, 4)), 10);
    EXPECT_EQ(countNear(img, green, 40, QRect(80, int(avantBottom * 2) + 2, 6, 20)), 0);          // space before
    EXPECT_EQ(countNear(img, green, 40, QRect(80, int(lastUsed.bottom() * 2) + 2, 6, 32)), 0);     // space after
    EXPECT_EQ(countNear(img, green, 40, ruleColumn) , countNear(img, green, 40));
}

TEST(LayoutDrawing, ABorderedGroupThatMovesToTheNextContainerTakesItsTopEdgeAlong)
{
    auto border = std::make_shared<TextBlock>();
    border->setWidth(2, TextBlock::Absolute, TextBlock::Border);
    border->setWidth(6, TextBlock::Absolute, TextBlock::Padding);
    border->setBorderColor(QColor(0, 120, 0));
    ParagraphStyle boxed;
    boxed.textBlocks = {border};
    MutableAttributedString text(QStringLiteral("un\ndeux\ntrois\n"), bodyAttributes());
    text.append(AttributedString(QStringLiteral("encadré\n"), withStyle(boxed)));
    Flow s(text, 2, QSizeF(300, 60));
    const int boxedAt = s.storage.string().indexOf(QStringLiteral("encadré"));
    const QRectF third = s.lm.lineFragmentRectForGlyphAtIndex(boxedAt - 2);
    ASSERT_EQ(s.lm.containerIndexForCharacter(boxedAt - 2), 0);
    // Its first line would fit below the third line, with the top border and padding it does not.
    ASSERT_LE(third.bottom() + third.height(), 60);
    ASSERT_GT(third.bottom() + 8 + third.height(), 60);
    EXPECT_EQ(s.lm.containerIndexForCharacter(boxedAt), 1);
    EXPECT_NEAR(s.lm.lineFragmentRectForGlyphAtIndex(boxedAt).top(), 8, 0.01);
    // The top edge is drawn there, nothing of the box in the first container.
    EXPECT_GT(countNear(render(s, 1, false, 1), QColor(0, 120, 0), 40, QRect(20, 0, 200, 2)), 150);
    EXPECT_EQ(countNear(render(s, 0, false, 1), QColor(0, 120, 0), 40), 0);
}
}  // namespace

namespace {

TEST(LayoutDrawing, NothingIsPaintedInsideAnExclusion)
{
    Flow s(AttributedString(words(150), bodyAttributes(11)), 1, QSizeF(300, 300));
    const QRectF hole(90, 40, 110, 90);
    s.c(0)->setExclusionRects({hole});
    const QImage img = render(s, 0, false, 2);
    const QRect inside = QRectF(hole.topLeft() * 2, hole.size() * 2).toRect().adjusted(2, 2, -2, -2);
    int dark = 0, around = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 140)
                (inside.contains(x, y) ? dark : around) += 1;
    EXPECT_EQ(dark, 0);
    EXPECT_GT(around, 2000);
}


TEST(LayoutDrawing, HeaderRowsAreDrawnAgainAtTheTopOfEachFurtherContainer)
{
    // A header row (blue, red text) over ten rows, in containers that each hold a few rows;
    // the same table without its header mark goes on with its rows at the top.
    for (const int headerRows : {1, 0}) {
        SCOPED_TRACE(headerRows);
        auto table = std::make_shared<TextTable>();
        table->setNumberOfColumns(2);
        table->setHeaderRowCount(headerRows);
        std::vector<std::shared_ptr<TextTableBlock>> firstCells;
        MutableAttributedString text;
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 2; ++c) {
                auto cell = std::make_shared<TextTableBlock>(table, r, 1, c, 1);
                cell->setContentWidth(100);
                cell->setWidth(4, TextBlock::Absolute, TextBlock::Padding);
                cell->setWidth(1, TextBlock::Absolute, TextBlock::Border);
                cell->setBorderColor(QColor(80, 80, 80));
                if (r == 0)
                    cell->setBackgroundColor(QColor(150, 190, 255));
                ParagraphStyle ps;
                ps.textBlocks = {cell};
                Attributes a = withStyle(ps, 14);
                if (r == 0)
                    a = a.with(Attr::ForegroundColor, QColor(220, 0, 0));
                text.append(AttributedString(QStringLiteral("ligne %1\n").arg(r), a));
                if (c == 0)
                    firstCells.push_back(cell);
            }
        Flow s(text, 4, QSizeF(260, 110));
        const double headerH = s.lm.boundsRectForTextBlock(firstCells[0].get(), Range(0, 1)).height();
        int containersAfterTheFirst = 0;
        for (int k = 1; k < 4; ++k) {
            const Range range = s.lm.glyphRangeForTextContainer(s.c(k));
            if (range.length == 0)
                continue;
            ++containersAfterTheFirst;
            // The first row placed in this container starts below the repeated header.
            const auto rowStart = [&](int r) { return int(s.storage.string().indexOf(QStringLiteral("ligne %1\n").arg(r))); };
            int r = 0;
            while (r < 11 && s.lm.containerIndexForCharacter(rowStart(r)) != k)
                ++r;
            ASSERT_LT(r, 11);
            const QRectF cell = s.lm.boundsRectForTextBlock(firstCells[size_t(r)].get(), Range(rowStart(r), 1));
            EXPECT_NEAR(cell.top(), headerRows ? headerH : 0, 0.01) << k;
            // What is seen: the header's shading and its red text at the top, or none of it.
            const QImage img = renderNamed(s, k, false, 2, 40 + 10 * headerRows + k);
            const QRect top(0, 0, img.width(), int(headerH * 2));
            if (headerRows) {
                EXPECT_GT(countNear(img, QColor(150, 190, 255), 20, top), 2000) << k;
                EXPECT_GT(countNear(img, QColor(220, 0, 0), 60, top), 20) << k;
            } else {
                EXPECT_EQ(countNear(img, QColor(150, 190, 255), 20), 0) << k;
                EXPECT_EQ(countNear(img, QColor(220, 0, 0), 60), 0) << k;
            }
        }
        EXPECT_GE(containersAfterTheFirst, 2);
        // The header row's own text stays in the first container only.
        EXPECT_EQ(s.lm.containerIndexForCharacter(0), 0);
    }
}

}  // namespace

TEST(LayoutDrawing, TabLeadersFillTheTabsSpaceWithTheirCharacterOnScreenAndInPdf)
{
    // Right stops at the right edge, as a table of contents has them: the leader goes from the
    // end of the text before the tab to the page number, in the tab's font and colour.
    struct Case {
        TabLeader leader;
        QChar character;  // null: drawn as a rule
    };
    const std::vector<Case> cases{
        {TabLeader::Dot, QLatin1Char('.')},     {TabLeader::Hyphen, QLatin1Char('-')},
        {TabLeader::Underscore, QLatin1Char('_')}, {TabLeader::MiddleDot, QChar(0x00B7)},
        {TabLeader::Heavy, QChar()},             {TabLeader::None, QChar()},
    };
    const QColor ink(0, 0, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(TextTab::leaderName(c.leader).toStdString());
        ParagraphStyle ps;
        ps.tabStops = {TextTab(TextAlignment::Right, 300).withLeader(c.leader)};
        const QString text = QStringLiteral("Chapitre\t12\nSignature\t");
        Flow s(AttributedString(text, withStyle(ps).with(Attr::ForegroundColor, ink)), 1, QSizeF(300, 100));
        const QRectF before = s.lm.boundingRectForGlyphRange(Range(7, 1), s.c(0));  // the "e" of Chapitre
        const QRectF number = s.lm.boundingRectForGlyphRange(Range(9, 1), s.c(0));  // the "1"
        ASSERT_NEAR(number.left() + s.lm.boundingRectForGlyphRange(Range(9, 2), s.c(0)).width(), 300, 0.5);
        // On screen: ink between the text and the number only when there is a leader.
        const double scale = 2;
        const QImage img = render(s, 0, true, scale);
        const QRect gap(int((before.right() + 2) * scale), int(before.top() * scale), int((number.left() - before.right() - 4) * scale),
                        int(before.height() * scale));
        const int inked = countNear(img, ink, 120, gap);
        if (c.leader == TabLeader::None)
            EXPECT_EQ(inked, 0);
        else
            EXPECT_GT(inked, gap.width() / 10);
        // In the PDF: the leader's characters follow the text, as many as the space holds (to
        // the nearest whole).
        if (c.character.isNull())
            continue;
        const PdfRead pdf = pdfOf(s, 0);
        if (pdf.text.isEmpty())
            GTEST_SKIP() << "poppler's tools missing";
        const QStringList lines = pdf.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        const QString run = QString(c.character).repeated(20);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Chapitre") + run)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral("12"))) << lines[0].toStdString();
        // A tab with nothing after it: the leader runs on to the stop.
        const QRectF signature = s.lm.boundingRectForGlyphRange(Range(text.indexOf(QStringLiteral("Signature")), 9), s.c(0));
        const double advance = QFontMetricsF(Fonts::resolve(bodyFont()), Fonts::device()).horizontalAdvance(c.character);
        const int expected = int(std::round((300 - signature.right()) / advance));
        EXPECT_EQ(lines[1].trimmed().toStdString(), (QStringLiteral("Signature") + QString(c.character).repeated(expected)).toStdString());
    }

    // An indented line: its stops are still measured from the margin, and each tab takes the
    // leader of the stop it goes to.
    ParagraphStyle indented;
    indented.firstLineHeadIndent = 40;
    indented.tabStops = {TextTab(TextAlignment::Left, 150).withLeader(TabLeader::Dot), TextTab(TextAlignment::Right, 300)};
    const QString text = QStringLiteral("Chapitre deuxième\tsuite\t9");
    Flow s(AttributedString(text, withStyle(indented).with(Attr::ForegroundColor, ink)), 1, QSizeF(300, 100));
    const int tab = int(text.indexOf(QLatin1Char('\t')));
    const QRectF end = s.lm.boundingRectForGlyphRange(Range(tab - 1, 1), s.c(0));
    const QRectF suite = s.lm.boundingRectForGlyphRange(Range(tab + 1, 1), s.c(0));
    const QRectF beforeNine = s.lm.boundingRectForGlyphRange(Range(text.size() - 3, 1), s.c(0));
    const QRectF nine = s.lm.boundingRectForGlyphRange(Range(text.size() - 1, 1), s.c(0));
    ASSERT_GT(end.right(), 110);  // past where the stop would be if measured from the indent
    ASSERT_NEAR(suite.left(), 150, 0.5);
    const QImage img = render(s, 0, true, 2);
    EXPECT_GT(countNear(img, ink, 120, QRect(int(end.right() * 2 + 4), int(end.top() * 2), int((150 - end.right()) * 2 - 8), int(end.height() * 2))), 4);
    EXPECT_EQ(countNear(img, ink, 120, QRect(int(beforeNine.right() * 2 + 4), int(end.top() * 2), int((nine.left() - beforeNine.right()) * 2 - 8), int(end.height() * 2))), 0);
}

TEST(LayoutDrawing, AnInlinePictureDrawsNothingButThePicture)
{
    // The picture's character carries another font than the text around it (a reader gives it
    // the default one): the PDF holds the picture and the text's font, no glyph of that font.
    MutableAttributedString text(QStringLiteral("avant "), bodyAttributes());
    auto att = TextAttachment::create(pngBytes(QColor(250, 0, 250)), QStringLiteral("public.png"), QSizeF(40, 20));
    text.append(AttributedString(QString(QChar(0xFFFC)), Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Mono"), 12)},
                                                                    {Attr::Attachment, att}}));
    text.append(QStringLiteral(" après"), bodyAttributes());
    Flow s(text, 1, QSizeF(300, 100));
    EXPECT_GT(countNear(render(s, 0, false), QColor(250, 0, 250), 10), 40 * 20 * 4 * 8 / 10);
    const PdfRead pdf = pdfOf(s, 0);
    if (pdf.text.isEmpty())
        GTEST_SKIP() << "poppler's tools missing";
    EXPECT_TRUE(pdf.fonts.contains(QStringLiteral("LiberationSerif"))) << pdf.fonts.toStdString();
    EXPECT_FALSE(pdf.fonts.contains(QStringLiteral("LiberationMono"))) << pdf.fonts.toStdString();
    EXPECT_EQ(pdf.text.simplified(), QStringLiteral("avant après"));
}

TEST(LayoutDrawing, ATurnedPictureTakesItsTurnedBoxAndIsDrawnTurned)
{
    // A 40 × 10 picture, red on its left half and blue on its right, turned a quarter
    // clockwise: a 10 × 40 box in its line, red above and blue below.
    QImage source(40, 10, QImage::Format_RGB32);
    source.fill(QColor(0, 0, 250));
    {
        QPainter p(&source);
        p.fillRect(0, 0, 20, 10, QColor(250, 0, 0));
    }
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    source.save(&b, "PNG");
    auto att = std::make_shared<TextAttachment>(png, QStringLiteral("public.png"), QSizeF(40, 10));
    att->rotation = 90;
    MutableAttributedString text(QStringLiteral("a "), bodyAttributes());
    text.append(AttributedString(QString(QChar(0xFFFC)), bodyAttributes().with(Attr::Attachment, TextAttachmentPtr(att))));
    text.append(QStringLiteral(" b"), bodyAttributes());
    Flow s(text, 1, QSizeF(300, 100));
    const QRectF box = s.lm.boundingRectForGlyphRange(Range(2, 1), s.c(0));
    EXPECT_NEAR(box.width(), 10, 0.5);
    EXPECT_GE(box.height(), 40 - 0.5);
    const QPointF base = s.lm.locationForGlyphAtIndex(2);
    for (bool screen : {true, false}) {
        SCOPED_TRACE(screen);
        const QImage img = render(s, 0, screen);
        const QRect top(int(box.left() * 2) + 3, int((base.y() - 40) * 2) + 3, 14, 34);
        const QRect bottom(int(box.left() * 2) + 3, int((base.y() - 20) * 2) + 3, 14, 34);
        EXPECT_GT(countNear(img, QColor(250, 0, 0), 20, top), 14 * 34 * 9 / 10);
        EXPECT_GT(countNear(img, QColor(0, 0, 250), 20, bottom), 14 * 34 * 9 / 10);
        EXPECT_EQ(countNear(img, QColor(250, 0, 0), 20, bottom), 0);
    }
}
