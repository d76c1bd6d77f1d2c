/*
 * Builds the kit's fonts and keeps them in one table behind a mutex. cached() does the work, and
 * quenzel() and the named fonts reach it with the family from the design tokens. quenzelText()
 * adds the tracking to its own copy, so the font in the table keeps its default spacing.
 */
#include "kit/BramwelUI/Fonts.h"

#include "kit/DesignTokens/Tokens.h"

#include <QHash>
#include <QMutex>
#include <QWidget>
#include <charconv>
#include <cmath>

namespace BramwelUI {
namespace Font {

QString decimalText(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // 13 comes out of to_chars as "13" and gets its ".0" here; exponent forms, infinities and NaN
    // stay as they are.
    if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

QString cacheKey(double size, double weight)
{
    return decimalText(size) + QLatin1Char('-') + decimalText(weight);
}

void setInterfaceSize(QFont &font, double size)
{
    // Qt converts points with 72 dpi per logical inch of 96 px.
    if (size > 0 && std::isfinite(size)) font.setPointSizeF(size * 72.0 / 96.0);
}

double interfaceSize(const QFont &font)
{
    // pixelSize() is -1 for a font sized in points, as setInterfaceSize() does: 15 is stored as
    // 11.25 points and read back as 15.
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() * 96.0 / 72.0;
}

namespace {
QMutex &cacheLock()
{
    static QMutex m;
    return m;
}
QHash<QString, QFont> &cache()
{
    static QHash<QString, QFont> c;
    return c;
}
} // namespace

QFont cached(const QString &family, double size, double weight)
{
    const QString key = family + QLatin1Char('/') + cacheKey(size, weight);
    QMutexLocker lock(&cacheLock());
    auto it = cache().constFind(key);
    if (it != cache().constEnd()) return *it;
    QFont f(family);
    f.setStyleStrategy(QFont::PreferAntialias);
    setInterfaceSize(f, size);
    // lround has no defined result for NaN or infinity, so those become 400 before the clamp to
    // 1…1000.
    const int w = std::isfinite(weight) ? int(std::lround(weight)) : 400;
    f.setWeight(QFont::Weight(qBound(1, w, 1000)));
    cache().insert(key, f);
    return f;
}

QFont quenzel(double size, double weight)
{
    return cached(QString::fromLatin1(Tokens::Typography::family), size, weight);
}

int cacheSize()
{
    QMutexLocker lock(&cacheLock());
    return int(cache().size());
}

// These fonts are built at first use and returned by reference, so later calls take no lock.
const QFont &quenzelCaption() { static const QFont f = quenzel(13, 400); return f; }
const QFont &quenzelBody() { static const QFont f = quenzel(15, 400); return f; }
const QFont &quenzelSubheading() { static const QFont f = quenzel(20, 350); return f; }
const QFont &quenzelHeading() { static const QFont f = quenzel(30, 350); return f; }
const QFont &quenzelHeadingLarge() { static const QFont f = quenzel(64, 350); return f; }

} // namespace Font

double trackingFor(double size)
{
    return size * Tokens::Typography::tracking;
}

QFont quenzelText(double size, double weight)
{
    QFont f = Font::quenzel(size, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, trackingFor(size));
    return f;
}

void applyQuenzelText(QWidget *widget, double size, double weight)
{
    if (widget) widget->setFont(quenzelText(size, weight));
}

} // namespace BramwelUI
