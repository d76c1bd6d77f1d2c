#pragma once
// Vector pictures (SVG) that come from documents, drawn by Qt's SVG module once they pass the
// checks below: nothing an SVG names outside itself is ever read (a file, an address: Qt's
// renderer would load a picture named by an absolute path), and nothing in it makes the work
// grow faster than its size (elements nested past SvgDepthMax, uses of elements that use others,
// reference loops, entities). ImageDecoding goes through here for every SVG; a picture refused
// is a picture that does not show, never an error.
//
//   if (SvgDecoding::looksLikeSvg(bytes))
//       if (const auto size = SvgDecoding::defaultSize(bytes))   // none: refused or unreadable
//           image = SvgDecoding::render(bytes);

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace SvgDecoding {

// Bounds on what is drawn: its bytes, the nesting of its elements, the elements drawn (each
// use of an element counting that element's), the longest side of the picture made.
constexpr qsizetype SvgBytesMax = qsizetype(16) * 1024 * 1024;
constexpr int SvgDepthMax = 256;
constexpr qint64 SvgElementsMax = 1'000'000;
constexpr int SvgSideMax = 2048;

// Whether the bytes are XML text that holds an <svg element (the picture's format; whether it
// passes is told by defaultSize and render).
bool looksLikeSvg(const QByteArray &bytes);

// Whether the SVG passes the checks above (bytes, depth, elements drawn, references within
// itself or to pictures it holds in PNG, JPEG or GIF, no entity declared, no style sheet named).
bool isSafe(const QByteArray &bytes);

// The picture's own size in pixels (from its width and height, else its view box), none when it
// does not pass, does not read, or has no size.
std::optional<QSize> defaultSize(const QByteArray &bytes);

// The picture drawn at its own size (at most SvgSideMax on its longest side, its proportions
// kept) on a transparent ground; null when it does not pass or does not read.
QImage render(const QByteArray &bytes);

}  // namespace SvgDecoding
