/*
 * Measures or draws a text by building a temporary storage, layout manager and single container,
 * laying everything out, then asking the layout manager for the result. Nothing is kept between
 * calls, so drawing after measuring lays the text out again; give both the same box size to get
 * the same lines.
 */
#include "platform/layout/TextDrawing.h"

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"

#include <QPainter>

namespace TextDrawing {

namespace {

struct OneBox {
    TextStorage storage;
    LayoutManager lm;
    std::shared_ptr<TextContainer> container;
    OneBox(const AttributedString &text, QSizeF box) : storage(text)
    {
        storage.addLayoutManager(&lm);
        // Sides below 1 are raised to 1: a rect 0.5 wide is laid out 1 wide, though draw() still
        // clips to 0.5.
        container = std::make_shared<TextContainer>(QSizeF(std::max(1.0, box.width()), std::max(1.0, box.height())));
        container->setLineFragmentPadding(0);
        lm.addTextContainer(container);
        lm.ensureLayoutUntilEnd();
    }
};

}  // namespace

QRectF boundingRect(const AttributedString &text, QSizeF box, bool withEmptyLine)
{
    if (text.isEmpty() && !withEmptyLine)
        return QRectF();
    OneBox b(text, box);
    QRectF r;
    const Range range = b.lm.glyphRangeForTextContainer(b.container.get());
    // Steps by line, not by glyph: with lines of 10 and 7 glyphs, i goes 0, 10, 17. An empty line
    // range would leave i where it is, hence the break.
    for (int i = range.location; i < range.end();) {
        Range line;
        const QRectF used = b.lm.lineFragmentUsedRectForGlyphAtIndex(i, &line);
        r = r.isNull() ? used : r.united(used);
        if (line.length <= 0)
            break;
        i = line.end();
    }
    if (withEmptyLine || text.isEmpty()) {
        const QRectF extra = b.lm.extraLineFragmentUsedRect();
        if (!extra.isNull())
            r = r.isNull() ? extra : r.united(extra);
    }
    return r;
}

void draw(QPainter *painter, const AttributedString &text, const QRectF &rect, bool screen)
{
    if (!painter || text.isEmpty() || rect.isEmpty())
        return;
    OneBox b(text, rect.size());
    painter->save();
    // Intersecting respects a clip the caller has already set, and restore() brings that one back.
    painter->setClipRect(rect, Qt::IntersectClip);
    LayoutManager::DrawOptions o;
    o.screen = screen;
    b.lm.drawTextContainer(painter, b.container.get(), rect.topLeft(), o);
    painter->restore();
}

}  // namespace TextDrawing
