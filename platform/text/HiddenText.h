#pragma once
// Hidden text (Attr::Hidden): what of a text is shown, for the layout (a hidden paragraph
// takes no room) and for the caret (which never rests where nothing is shown).
//
// A paragraph is hidden when every character of it is hidden text — its end counts only
// when it has no other character (a paragraph whose words are all hidden is hidden whatever
// its end) — and it holds no break (U+2028, column, page or section break), which keeps its
// effect. A caret position is shown unless it lies inside hidden text (between two hidden
// characters) or in a hidden paragraph.
//
//   if (HiddenText::paragraphIsHidden(text, start, end, contentsEnd)) …   // takes no line
//   caret = HiddenText::shownPosition(text, caret, /*forward*/ false);

#include "platform/text/AttributedString.h"

namespace HiddenText {

// Whether character i (0 <= i < length) is hidden text; false outside the text.
bool isHidden(const AttributedString &text, int i);
// Whether the paragraph [start, end), whose end begins at contentsEnd, is hidden.
bool paragraphIsHidden(const AttributedString &text, int start, int end, int contentsEnd);
// Whether the paragraph holding position i (a position at a paragraph's start is in it) is.
bool inHiddenParagraph(const AttributedString &text, int i);
// Whether a caret at position i (0…length) stands where something is shown.
bool isShownPosition(const AttributedString &text, int i);
// The nearest shown position from i, looked for forward first (backward when there is none
// that way) or backward first; i itself when it is shown, or when nothing is.
int shownPosition(const AttributedString &text, int i, bool forward);

}  // namespace HiddenText
