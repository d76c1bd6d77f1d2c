#pragma once
// One-off measuring and drawing of a short attributed text in a box (headers, footers,
// footnote blocks, labels), with the same layout as the body text.
//
//   QRectF r = TextDrawing::boundingRect(notes, QSizeF(451, 10000));   // r.height(): the notes' height
//   TextDrawing::draw(&painter, footer, QRectF(72, 800, 451, 30), false);  // for PDF: no screen marks

#include "platform/text/AttributedString.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace TextDrawing {

// The rectangle the laid-out text uses in a box of the given size (origin at the box's top
// left; lines start at the box's left edge, no padding). An empty text gives an empty rect of
// the height of one line of the default font when withEmptyLine, else a null rect.
QRectF boundingRect(const AttributedString &text, QSizeF box, bool withEmptyLine = false);

// Draws the text laid out in rect (clipped to it). screen: false for PDF and print.
void draw(QPainter *painter, const AttributedString &text, const QRectF &rect, bool screen = true);

}  // namespace TextDrawing
