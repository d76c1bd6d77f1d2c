// Painting the text of one container.

#include "platform/layout/JpegPassThrough.h"
#include "platform/layout/LayoutLimits.h"
#include "platform/layout/LayoutPrivate.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <memory>
#include <optional>

using namespace LayoutInternal;

namespace {

QPen decorationPen(const QColor &color, double width, int style)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    switch (style & Underline::PatternMask) {
    case Underline::PatternDot: pen.setStyle(Qt::DotLine); break;
    case Underline::PatternDash: pen.setStyle(Qt::DashLine); break;
    case Underline::PatternLongDash: pen.setDashPattern({8, 3}); break;
    case Underline::PatternDashDot: pen.setStyle(Qt::DashDotLine); break;
    case Underline::PatternDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    return pen;
}

// A wavy line along y from x0 to x1, drawn 0.8 × w wide: one wave every 5 × w, 2 × w high.
void drawWave(QPainter *painter, double x0, double x1, double y, double w, const QColor &color)
{
    const double h = w;
    const double step = 2.5 * w;
    QPainterPath path(QPointF(x0, y));
    bool up = true;
    for (double x = x0; x < x1; x += step) {
        const double xe = std::min(x + step, x1);
        path.quadTo(QPointF((x + xe) / 2, up ? y - 2 * h : y + 2 * h), QPointF(xe, y));  // peaks at ± h
        up = !up;
    }
    painter->save();
    painter->setPen(QPen(color, 0.8 * w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

void drawDecoration(QPainter *painter, double x0, double x1, double y, double thickness, const QColor &color, int style)
{
    const int kind = style & Underline::StyleMask;
    if (kind == Underline::None || x1 <= x0)
        return;
    double w = thickness;
    if (kind == Underline::Thick)
        w *= 2;
    if ((style & Underline::PatternMask) == Underline::PatternWave) {
        if (kind == Underline::Double) {
            drawWave(painter, x0, x1, y, w, color);
            drawWave(painter, x0, x1, y + 2.5 * w, w, color);
        } else {
            drawWave(painter, x0, x1, y + w, w, color);
        }
        return;
    }
    painter->setPen(decorationPen(color, w, style));
    if (kind == Underline::Double) {
        // Two lines with a line's width and a half between them.
        painter->drawLine(QPointF(x0, y - 1.25 * w), QPointF(x1, y - 1.25 * w));
        painter->drawLine(QPointF(x0, y + 1.25 * w), QPointF(x1, y + 1.25 * w));
    } else {
        painter->drawLine(QPointF(x0, y), QPointF(x1, y));
    }
}

// The screen-only wavy line of a spelling or grammar mark, one wave every 4 × thickness.
// One wavelength of a spelling mark's wave, drawn for a device scale: trough at x = 0 and at
// the end, crest in the middle, the wave's middle at half the height.
QImage spellingWaveTile(const QColor &color, double h, double pen, double scale)
{
    const double step = 2 * h;
    const int width = std::max(2, int(std::lround(2 * step * scale)));
    const int height = std::max(2, int(std::ceil(2 * (h + pen) * scale)));
    QImage tile(width, height, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, pen * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double w = width / 2.0, mid = height / 2.0, a = h * scale;
    // Beyond both ends, so that the tiles meet without a seam.
    const QPointF points[] = {{-w, mid - a}, {0, mid + a}, {w, mid - a}, {2 * w, mid + a}, {3 * w, mid - a}};
    p.drawPolyline(points, 5);
    return tile;
}

void drawSpellingMark(QPainter *painter, double x0, double x1, double y, double thickness, int state)
{
    if (x1 <= x0 || !(state & (SpellingState::Spelling | SpellingState::Grammar)))
        return;
    const QColor color = (state & SpellingState::Spelling) ? QColor(220, 30, 30) : QColor(30, 150, 60);
    const double h = std::max(0.75, thickness);
    const double step = 2 * h;
    const double pen = std::max(0.6, h * 0.8);
    const QTransform device = painter->deviceTransform();
    const double scale = device.m11();
    if (device.type() <= QTransform::TxScale && scale > 0 && std::abs(device.m22() - scale) <= 1e-9 * scale) {
        // Every repaint of a line draws its marks again: one wavelength is drawn once per colour,
        // size and scale, and a mark is that tile repeated from its start.
        thread_local QHash<QString, QImage> tiles;
        const QString key = QStringLiteral("%1/%2/%3/%4").arg(color.rgba()).arg(h).arg(pen).arg(scale);
        auto it = tiles.constFind(key);
        if (it == tiles.constEnd()) {
            if (tiles.size() >= 64)
                tiles.clear();
            it = tiles.insert(key, spellingWaveTile(color, h, pen, scale));
        }
        const double half = it->height() / scale / 2;
        QBrush brush(*it);
        brush.setTransform(QTransform::fromTranslate(x0, y - half).scale(1 / scale, 1 / scale));
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->fillRect(QRectF(x0, y - half, x1 - x0, 2 * half), brush);
        painter->restore();
        return;
    }
    QPainterPath path(QPointF(x0, y));
    bool up = true;
    for (double x = x0; x < x1; x += step) {
        const double xe = std::min(x + step, x1);
        path.lineTo(xe, up ? y - h : y + h);
        up = !up;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

// The character a leader repeats; null for a drawn rule (heavy) or none.
QChar leaderCharacter(TabLeader leader)
{
    switch (leader) {
    case TabLeader::Dot: return QLatin1Char('.');
    case TabLeader::Hyphen: return QLatin1Char('-');
    case TabLeader::Underscore: return QLatin1Char('_');
    case TabLeader::MiddleDot: return QChar(0x00B7);
    case TabLeader::Heavy:
    case TabLeader::None: break;
    }
    return QChar();
}

// Fills a tab's space [x0, x1) on the baseline y with its leader, in the tab's font and colour:
// the leader's character as many times as the space holds to the nearest whole, spaced to fill
// it exactly (so they follow the text before the tab and reach the text after it), or a thick
// rule for the heavy leader.
void drawTabLeader(QPainter *painter, TabLeader leader, const QFont &font, const QColor &color, double x0, double x1, double y)
{
    if (leader == TabLeader::None || !(x1 > x0))
        return;
    QFontMetricsF fm(font, Fonts::device());
    if (leader == TabLeader::Heavy) {
        const double th = 2 * std::max(0.5, fm.lineWidth());
        QPen pen(color, th);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        const double ly = y + fm.underlinePos() + th / 2;
        painter->drawLine(QPointF(x0, ly), QPointF(x1, ly));
        return;
    }
    const QChar c = leaderCharacter(leader);
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return;
    raw.setPixelSize(font.pointSizeF() > 0 ? font.pointSizeF() : 12);
    const QList<quint32> glyph = raw.glyphIndexesForString(QString(c));
    const double advance = fm.horizontalAdvance(c);
    if (glyph.isEmpty() || glyph.first() == 0 || !(advance > 0.1))
        return;
    const qsizetype n = qsizetype(std::min(std::round((x1 - x0) / advance), 2000.0));
    if (n <= 0)
        return;
    const double step = (x1 - x0) / double(n);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(QList<quint32>(n, glyph.first()));
    QList<QPointF> positions;
    positions.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        positions.append(QPointF(x0 + k * step, y));
    run.setPositions(positions);
    painter->setPen(color);
    painter->drawGlyphRun(QPointF(0, 0), run);
}

double baselineShift(const Attributes &a, const QFont &font) { return Fonts::baselineShift(a, font.pointSizeF()); }

// Whether drawing a stretch with these attributes may need the x of its ends: a background or
// a decoration of its own, or one of the keys the output draws marks for. (Without them the x
// is found when drawing, by shaping the paragraph again.)
bool mayNeedEnds(const Attributes &a, const QStringList &marked)
{
    if (a.contains(Attr::BackgroundColor) || a.contains(Attr::UnderlineStyle) || a.contains(Attr::StrikethroughStyle))
        return true;
    return std::any_of(marked.begin(), marked.end(), [&a](const QString &key) { return a.contains(key); });
}

QGlyphRun glyphRunOf(const LineGlyphs &line, size_t r)
{
    const LineGlyphs::Run &kept = line.runs()[r];
    const int count = line.glyphCount(r);
    const std::span<const LineGlyphs::Glyph> kg = line.glyphs().subspan(size_t(kept.first), size_t(count));
    QList<quint32> glyphs(count);
    QList<QPointF> positions(count);
    qint32 x = kept.x;
    for (int i = 0; i < count; ++i) {
        x += kg[size_t(i)].step;
        glyphs[i] = kg[size_t(i)].index;
        positions[i] = QPointF(x / 64.0, kept.y);
    }
    QGlyphRun run;
    run.setRawFont(kept.font);
    run.setFlags(kept.flags);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

}  // namespace

LineGlyphs::LineGlyphs(const std::vector<Stretch> &stretches, const std::vector<Run> &runs,
                       const std::vector<Glyph> &glyphs, const std::vector<CursorX> &cursorX, double x)
    : m_x(x), m_cursorX(quint32(cursorX.size())), m_runs(quint32(runs.size())), m_stretches(quint32(stretches.size())),
      m_glyphs(quint32(glyphs.size()))
{
    m_data.reset(new std::byte[glyphsAt() + m_glyphs * sizeof(Glyph)]);
    std::byte *at = m_data.get();
    std::uninitialized_copy(cursorX.begin(), cursorX.end(), reinterpret_cast<CursorX *>(at));
    std::uninitialized_copy(runs.begin(), runs.end(), reinterpret_cast<Run *>(at + runsAt()));
    std::uninitialized_copy(stretches.begin(), stretches.end(), reinterpret_cast<Stretch *>(at + stretchesAt()));
    std::uninitialized_copy(glyphs.begin(), glyphs.end(), reinterpret_cast<Glyph *>(at + glyphsAt()));
}

LineGlyphs::~LineGlyphs()
{
    std::destroy_n(reinterpret_cast<Run *>(m_data.get() + runsAt()), m_runs);
}

int LayoutManager::Private::drawnEnd(const Para &p, int lineStart, int length) const
{
    const int lineEnd = lineStart + length;
    if (!p.endsWithSeparator || lineStart - startOf(p) + length < p.length)
        return lineEnd;
    const bool crlf = p.length >= 2 && storage->characterAt(startOf(p) + p.length - 1) == QLatin1Char('\n')
        && storage->characterAt(startOf(p) + p.length - 2) == QLatin1Char('\r');
    return std::max(lineStart, startOf(p) + p.length - (crlf ? 2 : 1));
}

void LayoutManager::Private::keepLineGlyphs(Para &p, int fromLine) const
{
    const TextStorage &text = *storage;
    const int pStart = startOf(p);
    // A line's parts are gathered here, then kept at their exact sizes.
    std::vector<LineGlyphs::Stretch> stretches;
    std::vector<LineGlyphs::Run> runs;
    std::vector<LineGlyphs::Glyph> glyphs;
    std::vector<LineGlyphs::CursorX> cursorX;
    for (int k = std::max(0, fromLine); k < int(p.shaped.size()); ++k) {
        ShapedLine &sl = p.shaped[size_t(k)];
        if (sl.glyphs)
            continue;
        const LineView ql = lineOf(p, k);
        if (!ql.isValid())
            continue;
        stretches.clear();
        runs.clear();
        glyphs.clear();
        cursorX.clear();
        const int lineStart = pStart + sl.start;
        const int lineEnd = drawnEnd(p, lineStart, std::min(std::max(1, sl.length), p.length - sl.start));
        bool ok = true;
        auto keepX = [&](int rel) { cursorX.emplace_back(rel, ql.cursorToX(rel)); };
        // As drawTextContainer draws them: glyph runs by stretch of uniform text attributes,
        // without the no-break spaces laid out in the attachments' places.
        for (int pos = lineStart; pos < lineEnd && ok;) {
            Range r;
            const Attributes attrs = text.attributes(pos, &r);
            const int end = std::min(lineEnd, std::max(r.end(), pos + 1));
            LineGlyphs::Stretch st{pos - pStart, end - pStart, int(runs.size()), 0};
            if (mayNeedEnds(attrs, markedKeys)) {
                keepX(pos - pStart);
                keepX(end - pStart);
            }
            auto add = [&](int from, int to) {
                for (const QGlyphRun &run : ql.glyphRuns(from - pStart, to - from)) {
                    const QList<quint32> indexes = run.glyphIndexes();
                    const QList<QPointF> positions = run.positions();
                    if (indexes.size() != positions.size()) {
                        ok = false;
                        return;
                    }
                    LineGlyphs::Run kr{run.rawFont(), run.flags(), positions.isEmpty() ? 0.0f : float(positions[0].y()),
                                       0, int(glyphs.size())};
                    // Only what is given back exactly: whole 64ths (as Qt places glyphs) a
                    // float holds, the same y for every glyph, 16-bit indexes and steps.
                    qint64 before = 0;
                    for (qsizetype i = 0; i < indexes.size(); ++i) {
                        const double x64 = positions[i].x() * 64;
                        if (double(float(positions[i].y())) != positions[i].y() || float(positions[i].y()) != kr.y
                            || !(std::abs(x64) < (1 << 24)) || x64 != std::floor(x64) || indexes[i] > 0xFFFF) {
                            ok = false;
                            return;
                        }
                        const qint64 at = qint64(x64);
                        if (i == 0) {
                            kr.x = qint32(at);
                            before = at;
                        }
                        const qint64 step = at - before;
                        if (step < std::numeric_limits<qint16>::min() || step > std::numeric_limits<qint16>::max()) {
                            ok = false;
                            return;
                        }
                        glyphs.push_back(LineGlyphs::Glyph{quint16(indexes[i]), qint16(step)});
                        before = at;
                    }
                    runs.push_back(kr);
                    ++st.runs;
                }
            };
            int from = pos;
            for (const Attached &att : p.attachments) {
                const int at = pStart + att.index;
                if (at < from || at >= end)
                    continue;
                if (at > from)
                    add(from, at);
                keepX(att.index);
                from = at + 1;
            }
            if (end > from && ok)
                add(from, end);
            stretches.push_back(st);
            pos = end;
        }
        if (!ok)
            continue;
        // The tabs' ends, for their leaders.
        const QList<TextTab> &stops = styleOf(p).tabStops;
        if (p.hasTabs && std::any_of(stops.begin(), stops.end(), [](const TextTab &t) { return t.leader() != TabLeader::None; }))
            for (int i = lineStart; i < lineEnd; ++i)
                if (text.characterAt(i) == QLatin1Char('\t')) {
                    keepX(i - pStart);
                    keepX(i + 1 - pStart);
                }
        std::sort(cursorX.begin(), cursorX.end());
        cursorX.erase(std::unique(cursorX.begin(), cursorX.end(),
                                  [](const auto &a, const auto &b) { return a.first == b.first; }),
                      cursorX.end());
        auto kept = std::make_shared<const LineGlyphs>(stretches, runs, glyphs, cursorX, ql.x());
        sl.glyphs = std::move(kept);
    }
}

namespace {

using Private = LayoutManager::Private;
using DrawOptions = LayoutManager::DrawOptions;

// One edge of a cell's or a paragraph group's border, drawn from a to c when it has a width
// and a colour.
void drawBorderEdge(QPainter *painter, const TextBlock &blk, TextBlock::Edge e, double width, QPointF a, QPointF c,
                    Qt::PenCapStyle cap)
{
    const QColor col = blk.borderColor(e);
    if (width <= 0 || !col.isValid())
        return;
    QPen pen(col, width);
    pen.setCapStyle(cap);
    painter->setPen(pen);
    painter->drawLine(a, c);
}

// A table cell's background and borders around its border box rr, in a container avail wide.
void drawCellBox(QPainter *painter, const CellBox &b, const QRectF &rr, double avail)
{
    const TextBlock &blk = *b.block;
    const double bl = blk.resolvedWidth(TextBlock::Border, TextBlock::MinX, avail);
    const double bt = blk.resolvedWidth(TextBlock::Border, TextBlock::MinY, avail);
    const double br = blk.resolvedWidth(TextBlock::Border, TextBlock::MaxX, avail);
    const double bb = blk.resolvedWidth(TextBlock::Border, TextBlock::MaxY, avail);
    // Collapsed borders are centred on the cell's edges, so neighbours draw one line.
    const bool collapse = b.block->table() && b.block->table()->collapsesBorders();
    const double k = collapse ? 0.5 : 1.0;
    if (blk.backgroundColor().isValid())
        painter->fillRect(rr.adjusted(bl * k, bt * k, -br * k, -bb * k), blk.backgroundColor());
    const double c = collapse ? 0.0 : 0.5;
    const auto edge = [&](TextBlock::Edge e, double w, QPointF from, QPointF to) {
        drawBorderEdge(painter, blk, e, w, from, to, Qt::SquareCap);
    };
    edge(TextBlock::MinX, bl, QPointF(rr.left() + bl * c, rr.top()), QPointF(rr.left() + bl * c, rr.bottom()));
    edge(TextBlock::MaxX, br, QPointF(rr.right() - br * c, rr.top()), QPointF(rr.right() - br * c, rr.bottom()));
    edge(TextBlock::MinY, bt, QPointF(rr.left(), rr.top() + bt * c), QPointF(rr.right(), rr.top() + bt * c));
    edge(TextBlock::MaxY, bb, QPointF(rr.left(), rr.bottom() - bb * c), QPointF(rr.right(), rr.bottom() - bb * c));
}

// The table cells of container idx, backgrounds then borders, with the cells of the header
// rows drawn again there; those header rows are added to repeatedHeaders as (first paragraph
// of the table, shift).
void drawTableCells(QPainter *painter, const Private &d, const TextContainer &container, int idx,
                    std::vector<std::pair<int, double>> &repeatedHeaders)
{
    const Range r = d.rangeOfContainer(idx);
    if (r.isEmpty())
        return;
    const double avail = container.width();
    int lastItem = -1;
    const int limit = std::min(d.placedLimit(), int(d.paras.size()));
    for (int i = d.paraIndexAt(r.location); i < limit; ++i) {
        const Para &p = d.paras[i];
        if (d.startOf(p) >= r.end())
            break;
        if (!p.table)
            continue;
        const int item = d.itemStart(i);
        if (item == lastItem)
            continue;
        lastItem = item;
        for (const HeaderRepeat &rep : d.paras[item].headerRepeats) {
            const int tf = d.tableStart(item);
            const LayoutInternal::TableHeader *header = d.paras[tf].tableHeader.get();
            if (rep.container != idx || !header || header->container < 0)
                continue;
            repeatedHeaders.emplace_back(tf, rep.dy);
            for (int j = tf; j < std::min(tf + header->paragraphs, limit); j = d.itemEnd(j))
                for (const CellBox &b : d.paras[j].boxes)
                    if (b.container == header->container)
                        drawCellBox(painter, b, b.rect.translated(0, rep.dy), avail);
        }
        for (const CellBox &b : d.paras[item].boxes)
            if (b.container == idx)
                drawCellBox(painter, b, b.rect, avail);
    }
}

// The box of a group of bordered paragraphs in one container.
struct GroupBox {
    const TextBlock *block = nullptr;
    double top = 0, bottom = 0;
    bool topEdge = false, bottomEdge = false;
    const Para *last = nullptr;
    // The box's sides: at its paragraphs' indents (the widest of them).
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
};

// A width of a paragraph group's block, in a container W wide: finite, at most 100 points.
double groupEdgeWidth(const TextBlock &blk, TextBlock::Layer layer, TextBlock::Edge e, double W)
{
    const double v = blk.resolvedWidth(layer, e, W);
    return std::isfinite(v) && v > 0 ? std::min(v, 100.0) : 0.0;
}

// A paragraph's box sides (outer edges inside the block's margins) in a container W wide with
// line fragment padding pad: its text's sides as the layout found them (indents, tail indent,
// content width) plus padding and border.
std::pair<double, double> groupBoxSides(const TextBlock &blk, const ParagraphStyle &ps, double W, double pad)
{
    auto inset = [&](TextBlock::Edge e) {
        return groupEdgeWidth(blk, TextBlock::Border, e, W) + groupEdgeWidth(blk, TextBlock::Padding, e, W);
    };
    const double marginL = pad + groupEdgeWidth(blk, TextBlock::Margin, TextBlock::MinX, W) + inset(TextBlock::MinX);
    double insetR = groupEdgeWidth(blk, TextBlock::Margin, TextBlock::MaxX, W) + inset(TextBlock::MaxX);
    const double avail = std::max(0.0, W - 2 * pad);
    const double content = blk.resolvedContentWidth(avail);
    if (content > 0 && std::isfinite(content))
        insetR = std::max(insetR, avail - (marginL - pad) - content);
    const double marginR = W - pad - insetR;
    const double indent = std::min(nonNeg(ps.firstLineHeadIndent), nonNeg(ps.headIndent));
    const double tail = std::isfinite(ps.tailIndent) ? std::clamp(ps.tailIndent, -kMaxLength, kMaxLength) : 0;
    const double textL = std::min(marginL + indent, std::max(marginL, marginR - 1));
    const double textR = std::max(tail > 0 ? marginL + tail : marginR + tail, textL + 1);
    return {textL - inset(TextBlock::MinX), textR + inset(TextBlock::MaxX)};
}

// The boxes of the bordered paragraph groups in container idx: one per group.
std::vector<GroupBox> groupBoxesIn(const Private &d, const TextContainer &container, int idx)
{
    std::vector<GroupBox> boxes;
    const double W = container.width();
    const double pad = container.lineFragmentPadding();
    const Para *prevSeen = nullptr;
    bool startNew = false;
    d.forEachLineInContainer(idx, [&](const Para &p, const PlacedLine &l) {
        if (prevSeen != &p) {
            startNew = !(prevSeen && prevSeen->block == p.block);
            prevSeen = &p;
        }
        if (!p.block)
            return;
        if (startNew) {
            boxes.push_back(GroupBox{p.block, l.rect.top(), l.rect.bottom(), false, false, &p});
            startNew = false;
        }
        GroupBox &b = boxes.back();
        if (b.last != &p || std::isinf(b.left)) {
            const auto [left, right] = groupBoxSides(*p.block, d.styleOf(p), W, pad);
            b.left = std::min(b.left, left);
            b.right = std::max(b.right, right);
        }
        b.top = std::min(b.top, l.rect.top());
        b.bottom = std::max(b.bottom, l.rect.bottom());
        const bool groupFirst = &p == &d.paras.front() || (&p)[-1].block != p.block;
        const bool groupLast = &p == &d.paras.back() || (&p)[1].block != p.block;
        if (groupFirst && &l == &p.lines.front() && p.blockTopContainer == idx) {
            b.top = std::min(b.top, p.blockTop);
            b.topEdge = true;
        }
        if (groupLast && &l == &p.lines.back() && p.blockBottomContainer == idx) {
            b.bottom = std::max(b.bottom, p.blockBottom);
            b.bottomEdge = true;
        }
        b.last = &p;
    });
    return boxes;
}

// A paragraph group's background and borders, in a container W wide.
void drawGroupBox(QPainter *painter, const GroupBox &bx, double W)
{
    const TextBlock &blk = *bx.block;
    auto w = [&](TextBlock::Layer layer, TextBlock::Edge e) { return groupEdgeWidth(blk, layer, e, W); };
    const QRectF r(bx.left, bx.top, std::max(0.0, bx.right - bx.left), bx.bottom - bx.top);
    const double bl = w(TextBlock::Border, TextBlock::MinX), br = w(TextBlock::Border, TextBlock::MaxX);
    const double bt = bx.topEdge ? w(TextBlock::Border, TextBlock::MinY) : 0;
    const double bb = bx.bottomEdge ? w(TextBlock::Border, TextBlock::MaxY) : 0;
    if (blk.backgroundColor().isValid())
        painter->fillRect(r.adjusted(bl, bt, -br, -bb), blk.backgroundColor());
    const auto edge = [&](TextBlock::Edge e, double width, QPointF a, QPointF c) {
        drawBorderEdge(painter, blk, e, width, a, c, Qt::FlatCap);
    };
    edge(TextBlock::MinX, bl, QPointF(r.left() + bl / 2, r.top()), QPointF(r.left() + bl / 2, r.bottom()));
    edge(TextBlock::MaxX, br, QPointF(r.right() - br / 2, r.top()), QPointF(r.right() - br / 2, r.bottom()));
    edge(TextBlock::MinY, bt, QPointF(r.left(), r.top() + bt / 2), QPointF(r.right(), r.top() + bt / 2));
    edge(TextBlock::MaxY, bb, QPointF(r.left(), r.bottom() - bb / 2), QPointF(r.right(), r.bottom() - bb / 2));
}

// Draws one placed line of a paragraph: its stretches' backgrounds, glyphs, decorations and
// (on screen) spelling marks, then its tabs' leaders and its pictures. Off screen, a line that
// kept its glyphs is drawn from them; otherwise (and for what they do not hold) from its
// QTextLine, its paragraph shaped again if it was let go.
class LineDrawer
{
public:
    LineDrawer(QPainter *painter, const Private &d, const DrawOptions &options, const Para &p, const PlacedLine &l)
        : painter(painter), d(d), text(*d.storage), options(options), screen(options.screen), p(p), l(l),
          pStart(d.startOf(p)), lineStart(pStart + l.start), lineEnd(d.drawnEnd(p, lineStart, l.length)),
          baseY(l.rect.top() + l.baseline)
    {
    }

    void draw()
    {
        if (!screen && l.qline >= 0 && l.qline < int(p.shaped.size()))
            kept = p.shaped[size_t(l.qline)].glyphs.get();
        gatherPieces();
        matchKeptGlyphs();
        // Hidden text is not drawn, nor anything of it.
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [](const Piece &pc) { return pc.attrs.value(Attr::Hidden).toBool(); }),
                     pieces.end());
        drawBackgrounds();
        for (const Piece &pc : pieces)
            drawPiece(pc);
        drawTabLeaders();
        drawAttachments();
    }

private:
    // A stretch of the line with uniform attributes (text and, on screen, temporary ones; off
    // screen, the output's marks).
    struct Piece {
        int a, b;
        Attributes attrs;
        int kept = -1;  // its stretch among the kept glyphs
    };

    void gatherPieces()
    {
        for (int pos = lineStart; pos < lineEnd;) {
            Range r1;
            Attributes a = text.attributes(pos, &r1);
            int end = std::min(lineEnd, std::max(r1.end(), pos + 1));
            if (screen && d.tempInUse) {
                Range r2;
                const Attributes t = d.temp.attributes(pos, &r2);
                end = std::min(end, std::max(r2.end(), pos + 1));
                if (!t.isEmpty())
                    a = a.mergedWith(t);
            } else if (!screen && options.printMarks) {
                const Attributes m = options.printMarks(a);
                if (!m.isEmpty())
                    a = a.mergedWith(m);
            }
            pieces.push_back(Piece{pos, end, a});
            pos = end;
        }
    }

    // The kept glyphs serve when their stretches are the pieces.
    void matchKeptGlyphs()
    {
        if (kept && kept->stretches().size() == pieces.size()) {
            for (size_t i = 0; i < pieces.size() && kept; ++i) {
                const LineGlyphs::Stretch &st = kept->stretches()[i];
                if (st.start != pieces[i].a - pStart || st.end != pieces[i].b - pStart)
                    kept = nullptr;
                else
                    pieces[i].kept = int(i);
            }
        } else {
            kept = nullptr;
        }
    }

    // The line's QTextLine, its paragraph shaped again when it was let go.
    const LineView &liveLine()
    {
        if (!live)
            live = d.lineOf(p, l.qline);
        return *live;
    }

    double cursorX(int rel)
    {
        if (kept) {
            const std::span<const LineGlyphs::CursorX> xs = kept->cursorX();
            auto it = std::lower_bound(xs.begin(), xs.end(), rel,
                                       [](const LineGlyphs::CursorX &e, int v) { return e.first < v; });
            if (it != xs.end() && it->first == rel)
                return it->second;
        }
        return liveLine().cursorToX(rel);
    }

    double xAt(int abs) { return cursorX(abs - pStart) + l.offset.x(); }

    // The x of a stretch's ends, left to right.
    std::pair<double, double> xSpan(int a, int b)
    {
        double x0 = xAt(a), x1 = xAt(b);
        if (x1 < x0)
            std::swap(x0, x1);
        return {x0, x1};
    }

    void drawBackgrounds()
    {
        for (const Piece &pc : pieces) {
            const QColor bg = pc.attrs.value(Attr::BackgroundColor).toColor();
            if (!bg.isValid() || bg.alpha() == 0)
                continue;
            const auto [x0, x1] = xSpan(pc.a, pc.b);
            painter->fillRect(QRectF(x0, l.used.top(), x1 - x0, l.used.height()), bg);
        }
    }

    void drawPiece(const Piece &pc)
    {
        const AttributeValue fv = pc.attrs.value(Attr::Font);
        const FontDescriptor fd = fv.isFont() ? fv.font() : FontDescriptor::defaultFont();
        const QFont font = Fonts::resolve(fd);
        QColor fg = pc.attrs.value(Attr::ForegroundColor).toColor();
        if (!fg.isValid())
            fg = Qt::black;
        const double shift = baselineShift(pc.attrs, font);
        drawGlyphs(pc, fg, l.offset + QPointF(0, -shift));
        drawDecorations(pc, font, fg, shift);
        // Spelling and grammar marks exist only among the temporary attributes (screen).
        if (screen)
            drawSpellingMarks(pc, font, shift);
    }

    // The glyph runs of a piece. The no-break spaces laid out in the pictures' places are not
    // drawn: only the pictures are (a PDF would otherwise hold a glyph of their font there).
    QList<QGlyphRun> glyphRunsOf(const Piece &pc)
    {
        QList<QGlyphRun> runs;
        if (kept && pc.kept >= 0) {
            const LineGlyphs::Stretch &st = kept->stretches()[size_t(pc.kept)];
            for (int r = st.firstRun; r < st.firstRun + st.runs; ++r)
                runs.append(glyphRunOf(*kept, size_t(r)));
            return runs;
        }
        int from = pc.a;
        for (const Attached &att : p.attachments) {
            const int at = pStart + att.index;
            if (at < from || at >= pc.b)
                continue;
            if (at > from)
                runs += liveLine().glyphRuns(from - pStart, at - from);
            from = at + 1;
        }
        if (pc.b > from)
            runs += liveLine().glyphRuns(from - pStart, pc.b - from);
        return runs;
    }

    // A piece's glyphs in fg at off, filled or outlined as its stroke asks.
    void drawGlyphs(const Piece &pc, const QColor &fg, QPointF off)
    {
        const double stroke = pc.attrs.value(Attr::StrokeWidth).toDouble(0);
        QColor strokeColor = pc.attrs.value(Attr::StrokeColor).toColor();
        if (!strokeColor.isValid())
            strokeColor = fg;
        const QList<QGlyphRun> runs = glyphRunsOf(pc);
        for (const QGlyphRun &run : runs) {
            if (stroke != 0 && std::isfinite(stroke)) {
                const QRawFont raw = run.rawFont();
                QPainterPath path;
                const auto glyphs = run.glyphIndexes();
                const auto pos = run.positions();
                for (int g = 0; g < glyphs.size() && g < pos.size(); ++g)
                    path.addPath(raw.pathForGlyph(glyphs[g]).translated(pos[g] + off));
                const double w = std::min(std::abs(stroke) / 100.0 * raw.pixelSize(), 50.0);
                if (stroke < 0)
                    painter->fillPath(path, fg);
                painter->strokePath(path, QPen(strokeColor, w));
            } else {
                painter->setPen(fg);
                painter->drawGlyphRun(off, run);
            }
        }
    }

    // A piece's underline and strikethrough.
    void drawDecorations(const Piece &pc, const QFont &font, const QColor &fg, double shift)
    {
        const int ul = int(pc.attrs.value(Attr::UnderlineStyle).toInt(0));
        const int st = int(pc.attrs.value(Attr::StrikethroughStyle).toInt(0));
        if (!ul && !st)
            return;
        QFontMetricsF fm(font, Fonts::device());
        const auto [x0, x1] = xSpan(pc.a, pc.b);
        const double th = std::max(0.5, fm.lineWidth());
        if (ul) {
            QColor c = pc.attrs.value(Attr::UnderlineColor).toColor();
            const double y = baseY - shift + fm.underlinePos() + th / 2;
            if (ul & Underline::ByWord) {
                // Words only: not the spaces between them.
                for (int a = pc.a; a < pc.b;) {
                    while (a < pc.b && text.characterAt(a).isSpace())
                        ++a;
                    int b = a;
                    while (b < pc.b && !text.characterAt(b).isSpace())
                        ++b;
                    if (b > a) {
                        const auto [wx0, wx1] = xSpan(a, b);
                        drawDecoration(painter, wx0, wx1, y, th, c.isValid() ? c : fg, ul);
                    }
                    a = b;
                }
            } else {
                drawDecoration(painter, x0, x1, y, th, c.isValid() ? c : fg, ul);
            }
        }
        if (st) {
            QColor c = pc.attrs.value(Attr::StrikethroughColor).toColor();
            drawDecoration(painter, x0, x1, baseY - shift - fm.strikeOutPos(), th, c.isValid() ? c : fg, st);
        }
    }

    void drawSpellingMarks(const Piece &pc, const QFont &font, double shift)
    {
        const int spelling = int(pc.attrs.value(Attr::SpellingState).toInt(0));
        if (!spelling)
            return;
        QFontMetricsF fm(font, Fonts::device());
        const auto [x0, x1] = xSpan(pc.a, pc.b);
        const double th = std::max(0.5, fm.lineWidth());
        drawSpellingMark(painter, x0, x1, baseY - shift + fm.underlinePos() + 1.5 * th, th, spelling);
    }

    // Finding a tab's stop measures the line up to it: only where a stop has a leader (a line
    // of many tabs would otherwise cost the square of their count).
    void drawTabLeaders()
    {
        const QList<TextTab> &stops = d.styleOf(p).tabStops;
        if (!p.hasTabs || std::none_of(stops.begin(), stops.end(), [](const TextTab &t) { return t.leader() != TabLeader::None; }))
            return;
        for (const Piece &pc : pieces) {
            for (int i = pc.a; i < pc.b; ++i) {
                if (text.characterAt(i) != QLatin1Char('\t'))
                    continue;
                const double x = cursorX(i - pStart) - (kept ? kept->x() : liveLine().x());
                const TabLeader leader = d.leaderOfTab(p, l.qline, x);
                if (leader == TabLeader::None)
                    continue;
                const auto [x0, x1] = xSpan(i, i + 1);
                const AttributeValue fv = pc.attrs.value(Attr::Font);
                QColor fg = pc.attrs.value(Attr::ForegroundColor).toColor();
                drawTabLeader(painter, leader, Fonts::resolve(fv.isFont() ? fv.font() : FontDescriptor::defaultFont()),
                              fg.isValid() ? fg : QColor(Qt::black), x0, x1, baseY);
            }
        }
    }

    // The line's pictures, standing on its baseline.
    void drawAttachments()
    {
        for (const Attached &att : p.attachments) {
            if (att.index < l.start || att.index >= l.start + l.length || !att.attachment)
                continue;
            const double x = xAt(pStart + att.index);
            const QRectF box(x, baseY - att.size.height(), att.size.width(), att.size.height());
            const QImage img = att.attachment->image();
            if (img.isNull() || box.width() <= 0 || box.height() <= 0)
                continue;
            const double rotation = TextAttachment::normalizedRotation(att.attachment->rotation);
            if (rotation == 0) {
                JpegPassThrough::drawPicture(painter, box, img, att.attachment->contents);
                continue;
            }
            // Turned about its centre, inside the turned box the line gave it.
            const QSizeF size = att.attachment->displaySize();
            painter->save();
            painter->translate(box.center());
            painter->rotate(rotation);
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            JpegPassThrough::drawPicture(painter, QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                                         img, att.attachment->contents);
            painter->restore();
        }
    }

    QPainter *const painter;
    const Private &d;
    const TextStorage &text;
    const DrawOptions &options;
    const bool screen;
    const Para &p;
    const PlacedLine &l;
    const int pStart, lineStart, lineEnd;
    const double baseY;
    const LineGlyphs *kept = nullptr;
    std::optional<LineView> live;
    std::vector<Piece> pieces;
};

}  // namespace

void LayoutManager::drawTextContainer(QPainter *painter, TextContainer *container, QPointF origin,
                                      const DrawOptions &options)
{
    const int idx = indexOfTextContainer(container);
    if (!painter || idx < 0 || !d->storage)
        return;
    d->ensure([&] { return d->next.container > idx; });

    painter->save();
    painter->translate(origin);
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Header rows drawn again in this container: (first paragraph of the table, shift).
    std::vector<std::pair<int, double>> repeatedHeaders;
    drawTableCells(painter, *d, *container, idx, repeatedHeaders);

    // Bordered paragraph groups: one box per group and container.
    for (const GroupBox &box : groupBoxesIn(*d, *container, idx))
        drawGroupBox(painter, box, container->width());

    const auto drawLine = [&](const Para &p, const PlacedLine &l) {
        if (options.clip.isEmpty() || options.clip.intersects(l.rect))
            LineDrawer(painter, *d, options, p, l).draw();
    };
    d->forEachLineInContainer(idx, drawLine);
    // The lines of repeated header rows, moved from where they are.
    for (const auto &[tf, dy] : repeatedHeaders) {
        const LayoutInternal::TableHeader &header = *d->paras[tf].tableHeader;
        for (int i = tf; i < tf + header.paragraphs && i < d->placedLimit(); ++i) {
            const Para &p = d->paras[i];
            for (const PlacedLine &l : p.lines) {
                if (l.container != header.container)
                    continue;
                PlacedLine moved = l;
                moved.rect.translate(0, dy);
                moved.used.translate(0, dy);
                moved.offset += QPointF(0, dy);
                drawLine(p, moved);
            }
        }
    }
    painter->restore();
}
