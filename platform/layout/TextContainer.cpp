/*
 * Holds the geometry of one text area and tells its layout manager when it changes. Each setter
 * first cleans its input, returns early when the result equals what is stored, then stores it and
 * reports, so setting the same value again causes no relayout. Without a layout manager the new
 * values are just stored.
 */
#include "platform/layout/TextContainer.h"

#include "platform/layout/LayoutManager.h"

#include <algorithm>
#include <cmath>

namespace {
// NaN and both infinities give the fallback, so an infinite width becomes 0; a caller wanting no
// limit passes Unlimited.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
}

TextContainer::TextContainer(QSizeF size)
    : m_size(std::max(0.0, finiteOr(size.width(), 0)), std::max(0.0, finiteOr(size.height(), 0)))
{
}

TextContainer::~TextContainer() = default;

void TextContainer::setSize(QSizeF size)
{
    const QSizeF s(std::max(0.0, finiteOr(size.width(), 0)), std::max(0.0, finiteOr(size.height(), 0)));
    if (s == m_size)
        return;
    const QSizeF before = m_size;
    // Stored before the calls below, so the layout manager finds the new size and needs the old
    // height as an argument: 451 x 698 to 451 x 600 passes 698.
    m_size = s;
    if (m_layoutManager)
        m_layoutManager->containerResized(this);
    // Only taller or shorter: the lines that fit either way stay as they are.
    if (m_layoutManager && before.width() == s.width())
        m_layoutManager->containerHeightChanged(this, before.height());
    else
        changed();
}

void TextContainer::setLineFragmentPadding(double padding)
{
    padding = std::max(0.0, finiteOr(padding, 0));
    if (padding == m_padding)
        return;
    m_padding = padding;
    changed();
}

void TextContainer::setTableOverhang(double points)
{
    points = std::clamp(finiteOr(points, 0), 0.0, 10000.0);
    if (points == m_tableOverhang)
        return;
    m_tableOverhang = points;
    changed();
}

void TextContainer::setExclusionRects(const QList<QRectF> &rects)
{
    QList<QRectF> clean;
    for (const QRectF &r : rects) {
        // A rect with negative sides is turned round, so x 100 with width -20 becomes x 80 with
        // width 20.
        const QRectF n = r.normalized();
        if (std::isfinite(n.x()) && std::isfinite(n.y()) && std::isfinite(n.width()) && std::isfinite(n.height())
            && n.width() > 0 && n.height() > 0)
            clean.append(n);
    }
    if (clean == m_exclusions)
        return;
    m_exclusions = clean;
    changed();
}

void TextContainer::changed()
{
    if (m_layoutManager)
        m_layoutManager->containerChanged(this);
}
