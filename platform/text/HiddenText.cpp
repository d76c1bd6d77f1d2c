/*
 * Decides from the Hidden attribute and the paragraph bounds which characters, paragraphs and
 * caret positions are shown. The caret search builds on the other tests: it hops over one hidden
 * run or hidden paragraph at a time until a position passes. Nothing is stored, so each answer
 * reflects the text as passed in.
 */
#include "platform/text/HiddenText.h"

#include "platform/text/Attributes.h"

#include <algorithm>

namespace HiddenText {

bool isHidden(const AttributedString &text, int i)
{
    return i >= 0 && i < text.length() && text.attribute(Attr::Hidden, i).toBool();
}

namespace {

bool isBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x2028 || u == 0x0B || u == 0x0C || u == 0x1D;
}

// Where the hidden text around position i begins (backward) or ends.
int hiddenRunEdge(const AttributedString &text, int i, bool forward)
{
    // A caret sits between characters: forward looks at the one after it, backward at the one
    // before. Returning i unchanged tells the caller there is no hidden run that way.
    const int at = forward ? i : i - 1;
    Range r;
    if (!isHidden(text, at) || !text.attribute(Attr::Hidden, at, &r, text.fullRange()).toBool())
        return i;
    return forward ? r.end() : r.location;
}

}  // namespace

bool paragraphIsHidden(const AttributedString &text, int start, int end, int contentsEnd)
{
    // The paragraph's end is tested only when there are no contents; an empty last paragraph has
    // neither, so it counts as shown.
    const int last = contentsEnd > start ? contentsEnd : end;
    if (last <= start || !isHidden(text, start))
        return false;
    Range r;
    if (!text.attribute(Attr::Hidden, start, &r, Range(start, last - start)).toBool() || r.end() < last)
        return false;
    const QStringView s = QStringView(text.string()).mid(start, contentsEnd - start);
    return std::none_of(s.begin(), s.end(), isBreak);
}

bool inHiddenParagraph(const AttributedString &text, int i)
{
    const int len = text.length();
    if (len == 0)
        return false;
    int start = 0, end = 0, contentsEnd = 0;
    text.paragraphBounds(Range(std::clamp(i, 0, len), 0), &start, &end, &contentsEnd);
    return paragraphIsHidden(text, start, end, contentsEnd);
}

bool isShownPosition(const AttributedString &text, int i)
{
    // With characters 3 to 5 hidden in a partly shown paragraph, carets 3 and 6 are shown, 4 and 5
    // are not.
    return !(isHidden(text, i - 1) && isHidden(text, i)) && !inHiddenParagraph(text, i);
}

int shownPosition(const AttributedString &text, int i, bool forward)
{
    const int len = text.length();
    i = std::clamp(i, 0, len);
    if (isShownPosition(text, i))
        return i;
    for (bool ahead : {forward, !forward}) {
        int j = i;
        // Each step leaves a stretch of hidden text or a hidden paragraph.
        for (int guard = 0; guard <= len + 1; ++guard) {
            if (isShownPosition(text, j))
                return j;
            int start = 0, end = 0, contentsEnd = 0;
            text.paragraphBounds(Range(j, 0), &start, &end, &contentsEnd);
            int next;
            // Backward from a paragraph starting at 10 goes to 9, before the previous paragraph's
            // end; from the first paragraph, -1 stops the search.
            if (paragraphIsHidden(text, start, end, contentsEnd))
                next = ahead ? end : (start > 0 ? start - 1 : -1);
            else
                next = hiddenRunEdge(text, j, ahead);
            // Before a paragraph's end: the end of its contents (its \r\n counts as one).
            if (!ahead && next > 0 && text.characterAt(next) == QLatin1Char('\n') && text.characterAt(next - 1) == QLatin1Char('\r'))
                --next;
            if (next < 0 || next > len || next == j)
                break;
            j = next;
        }
    }
    return i;
}

}  // namespace HiddenText
