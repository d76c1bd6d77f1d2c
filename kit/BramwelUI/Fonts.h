#pragma once
// The kit's fonts: "Inter" at any size and weight, cached per (size, weight),
// and the text style (font plus tracking of size × −0.025).
//
// Sizes are the interface's points, which are device-independent pixels here
// (a 13-point label is 13 px tall at 1×). Weights are on the 1…1000 scale;
// the nearest installed face draws them.
#include <QFont>
#include <QString>

class QWidget;

namespace BramwelUI {

namespace Font {
// Shortest round-trip decimal text of a number, with at least one decimal
// digit ("13.0", "600.5").
QString decimalText(double v);
// The cache key: size, hyphen, weight ("13.0-400.0").
QString cacheKey(double size, double weight);
// A family at a size and weight, from the one font cache of the kit and the theme: the same
// (family, size, weight) gives the same cached font. Thread-safe.
QFont cached(const QString &family, double size, double weight);
// The kit's font (family Tokens::Typography::family). Same (size, weight): the
// same cached font. Thread-safe.
QFont quenzel(double size, double weight);
inline QFont inter(double size, double weight) { return quenzel(size, weight); }
// Fonts in the cache (every family).
int cacheSize();

const QFont &quenzelCaption();        // 13 / 400
const QFont &quenzelBody();           // 15 / 400
const QFont &quenzelSubheading();     // 20 / 350
const QFont &quenzelHeading();        // 30 / 350
const QFont &quenzelHeadingLarge();   // 64 / 350

// Sets a font's size in interface points (device-independent pixels).
void setInterfaceSize(QFont &font, double size);
// Size of a font in interface points.
double interfaceSize(const QFont &font);
} // namespace Font

// Letter tracking of the text style at a size: size × −0.025 points.
double trackingFor(double size);
// The text style: the kit font with its tracking.
QFont quenzelText(double size, double weight);
inline QFont textStyle(double size, double weight) { return quenzelText(size, weight); }
// Gives a widget the text style.
void applyQuenzelText(QWidget *widget, double size, double weight);

} // namespace BramwelUI
