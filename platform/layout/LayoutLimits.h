#pragma once
// Bounds and tolerances shared by the layout code (not part of the public API). Every length
// read from a document is clamped to them before it is used, so a hostile value can neither
// overflow a computation nor make a loop run for ever.

#include <algorithm>
#include <cmath>

namespace LayoutInternal {

constexpr double kMaxLength = 20000;        // no length from a document goes beyond this (points)
constexpr double kMaxBaselineShift = 1000;  // raised or lowered text moves at most this far (points)
constexpr double kEps = 0.01;               // positions closer than this are the same (points)
// Tabs laid out as tabs between two forced line breaks of a paragraph: Qt's line breaking spends
// more on each tab the more such a stretch holds; past these, a tab takes a space's room.
constexpr int kMaxTabsPerParagraph = 500;
constexpr double kTwipsPerPoint = 20;       // line heights count in whole twips, as .docx layout does

// A length from a document: finite, not negative, at most kMaxLength (0 otherwise).
inline double nonNeg(double v) { return std::isfinite(v) && v > 0 ? std::min(v, kMaxLength) : 0; }

}  // namespace LayoutInternal
