#pragma once
// The units a .docx file counts in, and the fixed values the reader and the writer share.
// The model itself is in points; each conversion to or from the file goes through these.

namespace UnitesDocx {

// Indents, spacing, widths, margins, tab stops and exact line heights: twips.
inline constexpr double TwipsParPoint = 20.0;
// Font sizes (w:sz, w:szCs): half-points.
inline constexpr double DemiPointsParPoint = 2.0;
// Border widths (w:sz of a border): eighths of a point.
inline constexpr double HuitiemesParPoint = 8.0;
// Drawing sizes and offsets: English Metric Units.
inline constexpr double EmuParPoint = 12700.0;
// A proportional line spacing (w:line with w:lineRule="auto") counts 240 for single spacing.
inline constexpr double InterligneSimple = 240.0;

// The size of Velmora's own documents where neither a style nor the text gives one: 11 pt,
// 22 half-points in the file (the writer's document defaults).
inline constexpr double TaillePoliceDefaut = 11.0;
inline constexpr int TaillePoliceDefautDemiPoints = 22;
// The size of a file's text where neither its document defaults, nor a style, nor the text
// itself gives one: the format's own default, 10 pt.
inline constexpr double TaillePoliceFormat = 10.0;

// The default tab interval: 708 twips in the settings part, read as 35.4 pt.
inline constexpr int IntervalleTabsTwips = 708;
inline constexpr double IntervalleTabs = IntervalleTabsTwips / TwipsParPoint;

// List labels in letters or Roman numerals show the numbers 1 to 3999; any other number
// is shown in decimal digits (a Roman numeral has no zero or negative numbers, and a
// start value of two billion must not build a megabyte of letters).
inline constexpr int NombreEnLettresMax = 3999;

} // namespace UnitesDocx
