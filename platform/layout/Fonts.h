#pragma once
// Font resolution and line metrics for the text system.
//
// A FontDescriptor names a font as the document does; the layout turns it into a QFont only
// here. The resolver is replaceable (the Word module installs its own, with its family
// substitutions); the default one keeps the family when the machine has it or fontconfig
// aliases it to a real face, then tries "Helvetica Neue", then the system font.
//
// All layout happens in points: fonts are resolved for a 72 dpi device (Fonts::device()), so
// one layout unit is one point whatever the screen.
//
//   QFont f = Fonts::resolve(FontDescriptor("Calibri", 11));
//   Fonts::LineMetrics m = Fonts::lineMetrics(FontDescriptor("Calibri", 11));  // points
//   Fonts::setResolver([](const FontDescriptor &d) { return myFont(d); });

#include "platform/text/Attributes.h"
#include "platform/text/FontDescriptor.h"

#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>

class QPaintDevice;

namespace Fonts {

struct LineMetrics {
    double ascent = 0;   // above the baseline, points
    double descent = 0;  // below the baseline, positive
    double leading = 0;  // extra line gap
    // The tallest inline object (a picture) standing on the baseline, points: a line is never
    // made lower than it, whatever its line-height rule.
    double objects = 0;
    double height() const { return ascent + descent + leading; }
};

using Resolver = std::function<QFont(const FontDescriptor &)>;
// Metrics to use in place of a font's own (e.g. symbol fallback faces); nullopt = the font's.
using MetricsOverride = std::function<std::optional<LineMetrics>(const FontDescriptor &)>;

// The QFont of a descriptor (cached per descriptor). Its size is in points.
QFont resolve(const FontDescriptor &descriptor);
// The default resolution: family (or its fontconfig alias) → "Helvetica Neue" → system font.
QFont defaultResolve(const FontDescriptor &descriptor);
// True when the family exists on this machine or fontconfig maps it to a face of its own
// (not to the generic fallback face).
bool familyAvailable(const QString &family);
// Replaces the resolver (an empty function restores the default); clears the caches.
void setResolver(Resolver resolver);

// Line metrics of the descriptor's font, in points, from the font itself (never from the
// faces Qt substitutes for missing glyphs). Cached.
LineMetrics lineMetrics(const FontDescriptor &descriptor);
// The metrics override; the default one gives the families of fallbackSymbolFamilies()
// ascent 0.68 × size, descent 0.2 × size and no leading. An empty function = no override.
// The default families: "Symbola", "Noto Sans Symbols2", "Arial Unicode MS", "Apple Symbols".
void setMetricsOverride(MetricsOverride override);
// The fallback symbol families the default override knows; replaceable.
QStringList fallbackSymbolFamilies();
void setFallbackSymbolFamilies(const QStringList &families);

// How far text with these attributes sits above (positive) or below its line's baseline, in
// points: its own raising or lowering and that of superscripts and subscripts, whose font is
// pointSize. Bounded, so that a hostile value cannot push text far off its line.
double baselineShift(const Attributes &attrs, double pointSize);

// The 72 dpi device every layout and measurement uses.
QPaintDevice *device();

// A number that changes whenever what resolve() or lineMetrics() answer may change (a new
// resolver, metrics override or fallback families): work kept from their answers is stale.
quint64 generation();

}  // namespace Fonts
