#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutLimits.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>

namespace Fonts {

namespace {
constexpr double TwipsParPoint = 20;
// The size line metrics are measured at before being scaled to the font's own, points.
constexpr double MeasuredSize = 1000;
}  // namespace

namespace {

struct State {
    QMutex mutex;
    Resolver resolver;
    MetricsOverride override;
    bool overrideSet = false;
    QStringList symbolFamilies{QStringLiteral("Symbola"), QStringLiteral("Noto Sans Symbols2"),
                               QStringLiteral("Arial Unicode MS"), QStringLiteral("Apple Symbols")};
    QHash<FontDescriptor, QFont> fonts;
    QHash<FontDescriptor, LineMetrics> metrics;
    QHash<QString, bool> families;
    QString genericFace;  // what fontconfig gives for a family it does not know
    quint64 generation = 1;
};

State &state()
{
    static State s;
    return s;
}

QFont makeFont(const QString &family, const FontDescriptor &d)
{
    QFont f(family);
    f.setPointSizeF(d.pointSize > 0 && d.pointSize < 4000 ? d.pointSize : 12);
    f.setBold(d.bold);
    f.setItalic(d.italic);
    f.setKerning(true);
    return f;
}

std::optional<LineMetrics> defaultOverride(const FontDescriptor &d, const QStringList &families)
{
    if (!families.contains(d.family))
        return std::nullopt;
    const double size = d.pointSize > 0 ? d.pointSize : 12;
    return LineMetrics{0.68 * size, 0.2 * size, 0};
}

}  // namespace

QPaintDevice *device()
{
    static QImage *image = [] {
        auto *i = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dpi: one pixel per point.
        i->setDotsPerMeterX(2835);
        i->setDotsPerMeterY(2835);
        return i;
    }();
    return image;
}

bool familyAvailable(const QString &family)
{
    if (family.isEmpty())
        return false;
    State &s = state();
    {
        QMutexLocker lock(&s.mutex);
        auto it = s.families.constFind(family);
        if (it != s.families.constEnd())
            return *it;
    }
    bool available = QFontDatabase::hasFamily(family);
    if (!available) {
        // fontconfig aliases ("Calibri" → "Carlito") count; the generic face does not.
        QString generic;
        {
            QMutexLocker lock(&s.mutex);
            generic = s.genericFace;
        }
        if (generic.isEmpty()) {
            generic = QFontInfo(QFont(QStringLiteral("velmora-no-such-family-7f3a"))).family();
            QMutexLocker lock(&s.mutex);
            s.genericFace = generic;
        }
        const QString actual = QFontInfo(QFont(family)).family();
        available = !actual.isEmpty() && actual.compare(generic, Qt::CaseInsensitive) != 0;
    }
    QMutexLocker lock(&s.mutex);
    s.families.insert(family, available);
    return available;
}

QFont defaultResolve(const FontDescriptor &d)
{
    if (familyAvailable(d.family))
        return makeFont(d.family, d);
    if (familyAvailable(QStringLiteral("Helvetica Neue")))
        return makeFont(QStringLiteral("Helvetica Neue"), d);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(d.pointSize > 0 && d.pointSize < 4000 ? d.pointSize : 12);
    f.setKerning(true);
    return f;
}

QFont resolve(const FontDescriptor &d)
{
    State &s = state();
    Resolver resolver;
    {
        QMutexLocker lock(&s.mutex);
        auto it = s.fonts.constFind(d);
        if (it != s.fonts.constEnd())
            return *it;
        resolver = s.resolver;
    }
    QFont f = resolver ? resolver(d) : defaultResolve(d);
    QMutexLocker lock(&s.mutex);
    s.fonts.insert(d, f);
    return f;
}

void setResolver(Resolver resolver)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.resolver = std::move(resolver);
    s.fonts.clear();
    s.metrics.clear();
    ++s.generation;
}

LineMetrics lineMetrics(const FontDescriptor &d)
{
    State &s = state();
    MetricsOverride override;
    QStringList families;
    bool overrideSet;
    {
        QMutexLocker lock(&s.mutex);
        auto it = s.metrics.constFind(d);
        if (it != s.metrics.constEnd())
            return *it;
        override = s.override;
        overrideSet = s.overrideSet;
        families = s.symbolFamilies;
    }
    std::optional<LineMetrics> m = overrideSet ? (override ? override(d) : std::nullopt)
                                               : defaultOverride(d, families);
    if (!m) {
        // The face is measured at a large size and scaled down to its own: measured at its
        // size, its metrics come in steps of 1/64 pt and, at sizes between whole points, as
        // those of the next whole size (10.5 pt measured as 11 pt).
        const QFont font = resolve(d);
        double size = font.pointSizeF();
        if (!(size > 0) || !std::isfinite(size))
            size = font.pixelSize() > 0 ? font.pixelSize() : 12;
        QFont reference(font);
        reference.setPointSizeF(MeasuredSize);
        QFontMetricsF fm(reference, device());
        const double k = size / MeasuredSize;
        LineMetrics r{fm.ascent() * k, fm.descent() * k, fm.leading() * k};
        // Faces whose ascent and descent already hold the line gap (Windows metrics) would
        // count it twice: their own leading is left out.
        if (r.ascent + r.descent >= 1.15 * size || r.leading < 0)
            r.leading = 0;
        // Lines are measured in whole twips (1/20 pt) as .docx layout counts them: the line's
        // whole height to the nearest twip (the ascent takes what the rounding gives or takes),
        // the descent and the line gap each to the nearest twip. Without it the pages of a long
        // document drift a line apart from where other readers of the same file break them.
        const double whole = std::round((r.ascent + r.descent + r.leading) * TwipsParPoint);
        r.descent = std::round(r.descent * TwipsParPoint) / TwipsParPoint;
        r.leading = std::round(r.leading * TwipsParPoint) / TwipsParPoint;
        r.ascent = std::max(0.0, whole / TwipsParPoint - r.descent - r.leading);
        m = r;
    }
    QMutexLocker lock(&s.mutex);
    s.metrics.insert(d, *m);
    return *m;
}

void setMetricsOverride(MetricsOverride override)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.override = std::move(override);
    s.overrideSet = true;
    s.metrics.clear();
    ++s.generation;
}

QStringList fallbackSymbolFamilies()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.symbolFamilies;
}

void setFallbackSymbolFamilies(const QStringList &families)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.symbolFamilies = families;
    s.metrics.clear();
    ++s.generation;
}

quint64 generation()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.generation;
}

double baselineShift(const Attributes &attrs, double pointSize)
{
    double shift = attrs.value(Attr::BaselineOffset).toDouble(0);
    if (!std::isfinite(shift))
        shift = 0;
    if (const qint64 sup = attrs.value(Attr::Superscript).toInt(0))
        shift += (sup > 0 ? 0.33 : -0.2) * (pointSize > 0 && pointSize < 4000 ? pointSize : 12);
    return std::clamp(shift, -LayoutInternal::kMaxBaselineShift, LayoutInternal::kMaxBaselineShift);
}

}  // namespace Fonts
