/*
 * Shows and edits one container's share of a text whose selection, typing state and goal column
 * live in the shared TextViewGroup. Edits go through replaceText() or changeInPlace():
 * shouldChangeText() asks and announces, the storage changes, didChangeText() reports; a refusal
 * leaves the text as it was. Caret keys go through moveCaret(), which gets a target from
 * movedIndex(), limits it and hands it to setSelection(). Positions are indexes into the whole
 * text, so an edit or a move may end in another view, and followCaret() then passes the focus on.
 */
#include "platform/ui/TextView.h"
#include "platform/ui/TextEdit.h"

#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/HiddenText.h"
#include "platform/text/TextArchive.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QPaintDevice>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

// =============================================================================================
// Names
// =============================================================================================

const QString TextView::PrivateMimeType = QStringLiteral("application/x-velmora-texte-attribue");

// Looked up at each call rather than kept in a constant, so the name follows the translator
// installed at that moment.
QString TextView::typingActionName() { return QCoreApplication::translate("TextView", "Frappe"); }
QString TextView::cutActionName() { return QCoreApplication::translate("TextView", "Couper"); }
QString TextView::pasteActionName() { return QCoreApplication::translate("TextView", "Coller"); }

// =============================================================================================
// Construction
// =============================================================================================

TextView::TextView(TextViewGroup *group, std::shared_ptr<TextContainer> container, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_container(std::move(container))
{
    setFlag(ItemIsFocusable);
    setFlag(ItemAcceptsInputMethod);
    // Without this flag Qt gives the whole bounding rectangle as exposedRect, and the clip that
    // paint() hands to the layout manager would never be narrower than the view.
    setFlag(ItemUsesExtendedStyleOption);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::IBeamCursor);
    LayoutManager *lm = m_container ? m_container->layoutManager() : nullptr;
    // A view joins the group only when its container is laid out by the group's own layout
    // manager. Otherwise m_group stays null: the selection reads as empty and the editing methods
    // return at once.
    if (group && lm && lm == group->layoutManager()) {
        m_group = group;
        m_group->addView(this);
    }
    updateBounds();
}

TextView::~TextView()
{
    if (m_group)
        m_group->removeView(this);
}

LayoutManager *TextView::layoutManager() const
{
    // Compared at each call, not once at construction: a container that has since left the group's
    // layout manager gives null here, and through it a null textStorage(), which the editing
    // methods test first.
    LayoutManager *lm = m_container ? m_container->layoutManager() : nullptr;
    return m_group && lm == m_group->layoutManager() ? lm : nullptr;
}

TextStorage *TextView::textStorage() const
{
    LayoutManager *lm = layoutManager();
    return lm ? lm->textStorage() : nullptr;
}

QList<TextView *> TextView::groupViews() const
{
    if (!m_group)
        return {const_cast<TextView *>(this)};
    return m_group->views();
}

TextView *TextView::viewForCharacterIndex(int index) const
{
    return m_group && layoutManager() ? m_group->viewForCharacterIndex(index) : nullptr;
}

UndoManager *TextView::undoManager() const
{
    // The delegate's answer comes first; m_undoManager serves when there is no delegate or it
    // returns null, so the result can still be null and callers test it.
    if (m_delegate) {
        if (UndoManager *um = m_delegate->undoManagerForTextView(const_cast<TextView *>(this)))
            return um;
    }
    return m_undoManager.data();
}

// =============================================================================================
// Selection and typing attributes
// =============================================================================================

Range TextView::selectedRange() const { return m_group ? m_group->selectedRange() : Range(); }

int TextView::selectionAnchor() const { return m_group ? m_group->selectionAnchor() : 0; }

void TextView::setSelectedRange(Range range)
{
    if (!m_group)
        return;
    // The start is clamped first and then serves as the lower bound of the end, so the end can't
    // fall before it. In a text of 10 characters, location 8 with length 5 selects 8 to 10, and
    // location 12 with length 3 gives a caret at 10.
    const int len = m_group->textLength();
    const int start = std::clamp(range.location, 0, len);
    const int end = std::clamp(range.location + std::max(range.length, 0), start, len);
    m_group->forgetGoalX();
    setSelection(start, end, true);
}

void TextView::selectAll()
{
    if (m_group)
        setSelection(0, m_group->textLength(), true);
}

Attributes TextView::typingAttributes() const { return m_group ? m_group->typingAttributes() : Attributes(); }

void TextView::setTypingAttributes(const Attributes &attributes)
{
    if (m_group)
        m_group->setTypingAttributes(attributes);
}

// The anchor is the end that stays and active the end that moves. userMove closes the running
// typing step, so that what is typed at the new place is undone apart; edits pass false for the
// caret they leave behind, or each key would become a step of its own. The signals and the
// delegate's call go out only when the selected range is no longer the old one.
void TextView::setSelection(int anchor, int active, bool userMove)
{
    if (!m_group)
        return;
    if (userMove)
        breakUndoCoalescing();
    const Range old = m_group->moveSelection(anchor, active);
    if (old != m_group->selectedRange()) {
        emit selectionChanged(this);
        emit m_group->selectionChanged(this);
        if (m_delegate)
            m_delegate->textViewDidChangeSelection(this, old);
    }
}

// =============================================================================================
// Change protocol
// =============================================================================================

namespace {
// The part of range that lies in a text of length len.
Range inText(Range range, int len)
{
    // A negative length counts as 0. With len 10, location 8 and length 5 become 8 and 2; location
    // 12 and length 3 become 10 and 0.
    const int start = std::clamp(range.location, 0, len);
    return Range(start, std::clamp(range.length, 0, len - start));
}
} // namespace

// Asks without announcing anything to the group, so it can be called merely to learn whether a
// change would be accepted. The range is cut to the text first, and the delegate gets the cut one;
// with no delegate, an editable view accepts.
bool TextView::canChangeText(Range range, const std::optional<QString> &replacement)
{
    TextStorage *ts = textStorage();
    if (!m_editable || !ts || !m_group)
        return false;
    range = inText(range, ts->length());
    return !m_delegate || m_delegate->textViewShouldChangeText(this, range, replacement);
}

// Once the change is accepted, tells the group what is about to happen while the storage still
// holds the old text. A null replacement means that only attributes change, so the new length is
// that of the range. A caller that gets true makes the change and then calls didChangeText().
bool TextView::shouldChangeText(Range range, const std::optional<QString> &replacement)
{
    if (!canChangeText(range, replacement))
        return false;
    range = inText(range, textStorage()->length());
    const int newLength = replacement ? int(replacement->size()) : range.length;
    m_group->willChange(m_allowsUndo ? undoManager() : nullptr, range, newLength);
    return true;
}

void TextView::didChangeText()
{
    // The group hears of the change first, so that the signal's receivers and the delegate find it
    // already told.
    if (m_group)
        m_group->didChange();
    else
        update();
    emit textChanged(this);
    if (m_delegate)
        m_delegate->textViewDidChangeText(this);
}

void TextView::breakUndoCoalescing()
{
    if (m_group)
        m_group->breakTypingCoalescing(undoManager());
}

// Gives the index just after the new content, or nothing when the change was refused: 4 characters
// put in place of the 2 at index 3 give 7, and a deletion gives the start of the range.
std::optional<int> TextView::replaceText(Range range, const AttributedString &content, bool typing)
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return std::nullopt;
    range = inText(range, ts->length());
    bool ok;
    if (typing) {
        // The typing flag is up only around shouldChangeText(), where the group's willChange() is
        // called. The earlier value is put back instead of false, since a caller may already have
        // set it.
        const bool before = m_group->isTyping();
        m_group->setTyping(true);
        ok = shouldChangeText(range, content.string());
        m_group->setTyping(before);
    } else {
        ok = shouldChangeText(range, content.string());
    }
    if (!ok)
        return std::nullopt;
    if (content.isEmpty())
        ts->deleteCharacters(range);
    else
        ts->replaceCharacters(range, content);
    didChangeText();
    return range.location + content.length();
}

// For changes that keep the length, such as attributes: the delegate gets no replacement string
// and the group is told that the length stays the same. The function passed in must therefore
// neither insert nor delete. Its calls are bracketed by beginEditing() and endEditing(), so
// several of them form one edit of the storage.
bool TextView::changeInPlace(Range range, const std::function<void(TextStorage &)> &change)
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group || !shouldChangeText(range, std::nullopt))
        return false;
    ts->beginEditing();
    change(*ts);
    ts->endEditing();
    didChangeText();
    return true;
}

std::optional<int> TextView::makeChange(Range range, const QString &text, EditKind kind)
{
    if (!textStorage() || !m_group)
        return std::nullopt;
    // Typing and deletions coalesce into one undo step; a cut is a step of its own.
    return replaceText(range, typedText(text), kind != EditKind::Cut);
}

// Places the caret as part of the typing itself: userMove is false and the group's typing flag is
// up during the move, so the next key can join the same undo step. The goal column is dropped, and
// a later Up or Down starts from the new caret.
void TextView::caretAfterTyping(int end)
{
    if (!m_group)
        return;
    m_group->setTyping(true);
    setSelection(end, end, false);
    m_group->setTyping(false);
    m_group->forgetGoalX();
    scrollRangeToVisible(Range(m_group->selectionActive(), 0));
    followCaret();
}

void TextView::insertText(const QString &text, Range replacementRange)
{
    if (!m_group || !textStorage())
        return;
    // A range marked not found means that the caller names none: the text then replaces the
    // selection, or goes in at the caret when nothing is selected.
    const Range r = replacementRange.isNotFound() ? m_group->selectedRange() : replacementRange;
    if (const std::optional<int> end = makeChange(r, text, EditKind::Typing))
        caretAfterTyping(*end);
}

void TextView::insertAttributedText(const AttributedString &text, const QString &actionName)
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    // Closes the typing before it, so that undoing the insertion does not take the words typed
    // just before along with it.
    breakUndoCoalescing();
    const std::optional<int> end = replaceText(m_group->selectedRange(), text);
    if (!end)
        return;
    setSelection(*end, *end, false);
    // Named after the change: the name is meant for the step that the insertion has just made, and
    // a refused insertion has already returned above and renames nothing.
    if (!actionName.isEmpty()) {
        if (UndoManager *um = undoManager(); um && m_allowsUndo)
            um->setActionName(actionName);
    }
    scrollRangeToVisible(Range(m_group->selectionActive(), 0));
    followCaret();
}

// An empty range returns before anyone is asked, so callers may pass what they computed without
// testing it, such as a word deletion at the start of the text. The caret lands where the range
// began.
void TextView::deleteRange(Range range, EditKind kind)
{
    if (!textStorage() || !m_group || range.length <= 0)
        return;
    const std::optional<int> caret = makeChange(range, QString(), kind);
    if (!caret)
        return;
    setSelection(*caret, *caret, false);
    m_group->forgetGoalX();
    scrollRangeToVisible(Range(*caret, 0));
    followCaret();
}

// =============================================================================================
// Commands
// =============================================================================================

void TextView::insertNewline() { insertText(QStringLiteral("\n")); }
void TextView::insertTab() { insertText(QStringLiteral("\t")); }

// Steps back by grapheme, so that the caret doesn't stop between a letter and its combining
// accent: from index 2 of an e followed by a combining acute, it goes to 0. If the finder sees no
// boundary, one code unit is taken.
static int previousCharacter(const QString &s, int i)
{
    if (i <= 0)
        return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    f.setPosition(i);
    const int p = f.toPreviousBoundary();
    return p < 0 ? i - 1 : p;
}

static int nextCharacter(const QString &s, int i)
{
    if (i >= s.size())
        return int(s.size());
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    f.setPosition(i);
    const int p = f.toNextBoundary();
    return p < 0 ? i + 1 : p;
}

// The same on a storage, reading the paragraph of the character alone: a grapheme never runs
// over a paragraph break (a CR LF pair is one paragraph's end), so the whole text of a long
// document is never put together for one key.
static int previousCharacter(const TextStorage &ts, int i)
{
    if (i <= 0)
        return 0;
    // Looks up the paragraph of the character before i, not the one at i. In "ab\ncd" with i = 3,
    // character 2 is the break of the first paragraph, so that paragraph is read and the result is
    // 2; the paragraph at 3 has nothing before the caret.
    const Range p = ts.paragraphRange(Range(std::min(i, ts.length()) - 1, 0));
    return p.location + previousCharacter(ts.substring(p), i - p.location);
}

static int nextCharacter(const TextStorage &ts, int i)
{
    if (i >= ts.length())
        return ts.length();
    const Range p = ts.paragraphRange(Range(std::max(i, 0), 0));
    return p.location + nextCharacter(ts.substring(p), i - p.location);
}

// Hidden text (Attr::Hidden, see HiddenText.h) is not shown, and the caret treats it as if it
// were not there: it rests only where something is shown, a move by one character goes over
// hidden text and hidden paragraphs to the next shown character, and Backspace and Delete take
// the shown character or paragraph break next to the caret, leaving the hidden text in place.

// The bounds of the paragraph holding character k.
struct ParagraphAt {
    // contentsEnd lies before the paragraph's break and end after it; the two are equal in a last
    // paragraph that has no break, which is how the walks below know that there is no break to
    // collect.
    int start = 0, end = 0, contentsEnd = 0;
    ParagraphAt(const TextStorage *ts, int k) { ts->paragraphBounds(Range(k, 0), &start, &end, &contentsEnd); }
    bool hidden(const TextStorage *ts) const { return HiddenText::paragraphIsHidden(*ts, start, end, contentsEnd); }
};

// Where the hidden characters around character k begin (backward) or end, within its paragraph's contents.
static int hiddenStretchEdge(const TextStorage *ts, const ParagraphAt &p, int k, bool forward)
{
    // The search is bounded by the paragraph's contents, so the stretch stops short of the break.
    // Whether a break is passed over depends on the whole paragraph being hidden, which the
    // callers test first.
    Range r;
    ts->attribute(Attr::Hidden, k, &r, Range(p.start, p.contentsEnd - p.start));
    return forward ? r.end() : r.location;
}

// The position after which the shown character before i comes (i itself walked back over
// hidden characters and hidden paragraphs); 0 when there is none. hiddenEnds: the ends of the
// hidden paragraphs walked over, last first.
static int shownBefore(const TextStorage *ts, int i, QList<Range> *hiddenEnds = nullptr)
{
    // Each turn looks at the character before j and jumps over a whole hidden paragraph or a
    // hidden stretch. With "ab" shown, "cd" hidden and i = 4, character 3 is hidden, j becomes 2,
    // character 1 is shown, and the result is 2. The break of a paragraph that is not hidden as a
    // whole counts as shown and stops the walk.
    int j = i;
    while (j > 0) {
        const ParagraphAt p(ts, j - 1);
        if (p.hidden(ts)) {
            if (hiddenEnds && p.end > p.contentsEnd)
                hiddenEnds->append(Range::fromBounds(p.contentsEnd, p.end));
            j = p.start;
        } else if (j - 1 < p.contentsEnd && HiddenText::isHidden(*ts, j - 1)) {
            j = hiddenStretchEdge(ts, p, j - 1, false);
        } else {
            break;
        }
    }
    return j;
}

// The position where the shown character after i begins, walked forward the same way; the
// text's length when there is none.
static int shownAfter(const TextStorage *ts, int i, QList<Range> *hiddenEnds = nullptr)
{
    // Here the ends of hidden paragraphs are collected in text order, the nearest to i first. Each
    // jump goes to the end of a paragraph or stretch that holds character j, so j grows at each
    // turn.
    const int len = ts->length();
    int j = i;
    while (j < len) {
        const ParagraphAt p(ts, j);
        if (p.hidden(ts)) {
            if (hiddenEnds && p.end > p.contentsEnd)
                hiddenEnds->append(Range::fromBounds(p.contentsEnd, p.end));
            j = p.end;
        } else if (j < p.contentsEnd && HiddenText::isHidden(*ts, j)) {
            j = hiddenStretchEdge(ts, p, j, true);
        } else {
            break;
        }
    }
    return j;
}

static int previousShownCharacter(const TextStorage *ts, int i)
{
    // Hidden text is crossed first and only then is one shown grapheme taken. When nothing shown
    // lies before i, the answer is looked for forward from 0, so the caret doesn't come to rest in
    // hidden text that opens the document.
    const int j = shownBefore(ts, i);
    if (j == 0)
        return HiddenText::shownPosition(*ts, 0, true);
    return HiddenText::shownPosition(*ts, previousCharacter(*ts, j), false);
}

static int nextShownCharacter(const TextStorage *ts, int i)
{
    // The mirror of the step back: when nothing shown follows i, the answer is looked for backward
    // from the text's end.
    const int j = shownAfter(ts, i);
    if (j >= ts->length())
        return HiddenText::shownPosition(*ts, ts->length(), false);
    return HiddenText::shownPosition(*ts, nextCharacter(*ts, j), true);
}

// Just after a page, column or section break that ends its paragraph (before the paragraph's
// end, on the break's line): no place for the caret, since what is typed there goes to the
// next container while the caret shows before it.
static bool afterEndingBreak(const TextStorage &ts, int i)
{
    // Both neighbours must match. In "a\f\n", index 2 qualifies, with the form feed before it and
    // the paragraph's end at it; index 1 does not, and neither does the text's end, where no
    // character follows.
    if (i <= 0 || i >= ts.length() || !AttributedString::isParagraphSeparator(ts.characterAt(i)))
        return false;
    const char16_t c = ts.characterAt(i - 1).unicode();
    return c == 0x0B || c == 0x0C || c == 0x1D;
}

// Word starts and ends, paragraph by paragraph: word boundaries never look past a paragraph
// break, so only the paragraphs crossed are read, never the whole text.
static int previousWordStart(const TextStorage &ts, int i)
{
    // From a paragraph's start, or when no word begins before the caret in it, the search goes on
    // in the paragraph before. In "ab cd\nef" from 6, the first paragraph is read and the start of
    // "cd", 3, is found.
    int fin = std::clamp(i, 0, ts.length());
    while (fin > 0) {
        const Range p = ts.paragraphRange(Range(fin - 1, 0));
        const QString s = ts.substring(p);
        QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
        f.setPosition(fin - p.location);
        while (f.toPreviousBoundary() != -1) {
            if (f.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                return p.location + f.position();
        }
        fin = p.location;
    }
    return 0;
}

// The start of the next word in the caret's paragraph, else the end of the paragraph's text;
// from there, the start of the next paragraph (as Ctrl+Right goes in this desktop's text fields
// and word processors: what is typed there starts a word of its own).
static int nextWordStart(const TextStorage &ts, int i)
{
    const int n = ts.length();
    i = std::clamp(i, 0, n);
    if (i >= n)
        return n;
    const Range p = ts.paragraphRange(Range(i, 0));
    // Drops the paragraph's break, of one or two characters, so that the end of the visible text
    // is a stop of its own. In "ab cd\nef" the stops from 0 are 3, 5 and 6: the second word, the
    // end of the text, the next paragraph.
    int fin = p.end();
    while (fin > p.location && AttributedString::isParagraphSeparator(ts.characterAt(fin - 1)))
        --fin;
    if (i >= fin)
        return p.end();
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, ts.substring(Range::fromBounds(p.location, fin)));
    f.setPosition(i - p.location);
    while (f.toNextBoundary() != -1)
        if (f.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            return p.location + f.position();
    return fin;
}

static int nextWordEnd(const TextStorage &ts, int i)
{
    const int n = ts.length();
    // Finds where a word ends, not where the next one starts: from 2 in "ab cd" the result is 5,
    // so a forward word deletion takes the space and "cd" together. Paragraphs with no word end
    // after the caret are passed over.
    int debut = std::clamp(i, 0, n);
    while (debut < n) {
        const Range p = ts.paragraphRange(Range(debut, 0));
        const QString s = ts.substring(p);
        QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
        f.setPosition(debut - p.location);
        while (f.toNextBoundary() != -1) {
            if (f.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
                return p.location + f.position();
        }
        // A paragraph that doesn't end beyond debut would leave it where it is, and the loop would
        // not finish.
        if (p.end() <= debut)
            break;
        debut = p.end();
    }
    return n;
}

void TextView::deleteBackward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selectedRange();
    if (sel.length > 0) {
        deleteRange(sel, EditKind::DeleteBackward);
        return;
    }
    if (sel.location == 0)
        return;
    // The shown character before the caret goes, hidden text before it stays; when it is a
    // paragraph's end, so do the ends of the hidden paragraphs between it and the caret, so that
    // the paragraphs around them join.
    QList<Range> hiddenEnds;
    // The returned position may lie well before the caret: what is between the two is hidden and
    // stays in the text, apart from the paragraph ends gathered in hiddenEnds.
    const int to = shownBefore(ts, sel.location, &hiddenEnds);
    if (to == 0)
        return;
    // Backspace takes one code point back (an accent typed after its letter goes alone).
    int from = to - 1;
    // Characters are UTF-16 units. A code point above U+FFFF takes two, and a CR LF pair makes one
    // break, so in both cases the deletion starts one unit earlier; half of either must not stay
    // behind.
    const QChar c = ts->characterAt(from);
    const QChar before = ts->characterAt(from - 1);
    if (from > 0 && c.isLowSurrogate() && before.isHighSurrogate())
        --from;
    else if (c == QLatin1Char('\n') && from > 0 && before == QLatin1Char('\r'))
        --from;
    if (!AttributedString::isParagraphSeparator(c))
        hiddenEnds.clear();
    // Take "a\nb\nc" with the paragraph "b" hidden and the caret at 4. The walk gathers the break
    // at 3 and stops at 2, the character to delete is the break at 1, and removing both leaves
    // "abc" as one paragraph, its "b" still there and still hidden.
    hiddenEnds.prepend(Range::fromBounds(from, to));
    deleteRanges(hiddenEnds, EditKind::DeleteBackward);
}

void TextView::deleteRanges(const QList<Range> &ranges, EditKind kind)
{
    // The last first, so that the earlier ones keep their place; one undo step for all.
    {
        // Opened only for several ranges. A single one goes through as a plain deletion, free to
        // coalesce with the deletions before it. The bracket ends before the caret is corrected
        // below.
        std::optional<TextEdit> step;
        if (ranges.size() > 1)
            step.emplace(*this);
        std::vector<Range> order(ranges.begin(), ranges.end());
        std::sort(order.begin(), order.end(), [](Range a, Range b) { return a.location > b.location; });
        for (const Range &r : order)
            deleteRange(r, kind);
    }
    // The caret left where nothing is shown goes back to where something is.
    const int at = m_group->selectionActive();
    if (m_group->selectedRange().length == 0 && textStorage()) {
        const int shown = HiddenText::shownPosition(*textStorage(), at, false);
        if (shown != at)
            setSelection(shown, shown, false);
    }
}

void TextView::deleteForward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selectedRange();
    if (sel.length > 0) {
        deleteRange(sel, EditKind::DeleteForward);
        return;
    }
    // The shown character after the caret goes, hidden text before it stays; when it is a
    // paragraph's end, so do the ends of the hidden paragraphs right after it.
    const int from = shownAfter(ts, sel.location);
    if (from >= ts->length())
        return;
    // Delete takes the whole grapheme, where Backspace takes one code point: an e with a combining
    // accent goes at once.
    const int to = nextCharacter(*ts, from);
    QList<Range> ranges;
    // shownAfter() is called here for the list it fills, and its result is dropped. It starts
    // after the break being deleted, so only the hidden paragraphs that directly follow give up
    // their ends.
    if (AttributedString::isParagraphSeparator(ts->characterAt(from)))
        shownAfter(ts, to, &ranges);
    ranges.prepend(Range::fromBounds(from, to));
    deleteRanges(ranges, EditKind::DeleteForward);
}

void TextView::deleteWordBackward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selectedRange();
    if (sel.length > 0)
        return deleteRange(sel, EditKind::DeleteBackward);
    // The caret is the end of the range. At the start of the text previousWordStart() gives 0, the
    // range is empty and deleteRange() does nothing.
    deleteRange(Range::fromBounds(previousWordStart(*ts, sel.location), sel.location), EditKind::DeleteBackward);
}

void TextView::deleteWordForward()
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return;
    const Range sel = m_group->selectedRange();
    if (sel.length > 0)
        return deleteRange(sel, EditKind::DeleteForward);
    deleteRange(Range::fromBounds(sel.location, nextWordEnd(*ts, sel.location)), EditKind::DeleteForward);
}

// The caller owns the result, which is an empty object, not null, when the view has no text. It
// carries the range twice: as plain text for other programs, and as an archive that keeps the
// attributes for a paste into a view like this one.
QMimeData *TextView::mimeDataForRange(Range range) const
{
    TextStorage *ts = textStorage();
    auto *data = new QMimeData;
    if (!ts)
        return data;
    const AttributedString part = ts->attributedSubstring(range);
    QString plain = part.string();
    // Other programs expect newlines, so Unicode's paragraph and line separators become one each.
    // U+FFFC, the object replacement character, stands for something that plain text can't carry,
    // and is taken out.
    plain.replace(QChar(0x2029), QLatin1Char('\n'));
    plain.replace(QChar(0x2028), QLatin1Char('\n'));
    plain.remove(QChar(0xFFFC));
    data->setText(plain);
    if (auto bytes = TextArchive::encode(part))
        data->setData(PrivateMimeType, *bytes);
    return data;
}

std::optional<AttributedString> TextView::attributedTextFromMimeData(const QMimeData *data) const
{
    if (!data)
        return std::nullopt;
    // The archive is tried first because it keeps the attributes. One that can't be decoded is no
    // failure: the plain text beside it is used instead.
    if (data->hasFormat(PrivateMimeType)) {
        if (auto text = TextArchive::decode(data->data(PrivateMimeType)))
            return text;
    }
    if (data->hasText()) {
        QString plain = data->text();
        // Pairs go first: if a lone CR were replaced before them, each CR LF would turn into two
        // newlines and so into an extra empty paragraph.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        plain.remove(QChar(0xFFFC));
        plain.remove(QChar(0));
        return AttributedString(plain, typingAttributes());
    }
    return std::nullopt;
}

void TextView::copy()
{
    const Range sel = selectedRange();
    // With nothing selected the clipboard keeps what it held.
    if (sel.length <= 0)
        return;
    QApplication::clipboard()->setMimeData(mimeDataForRange(sel));
}

void TextView::cut()
{
    TextStorage *ts = textStorage();
    const Range sel = selectedRange();
    if (!ts || sel.length <= 0 || !m_editable)
        return;
    breakUndoCoalescing();
    // What is cut goes to the clipboard once the change was made; a refused cut leaves it alone.
    std::unique_ptr<QMimeData> data(mimeDataForRange(sel));
    // The data was made just above, while the text was still there; the unique_ptr frees it if the
    // change is refused.
    const std::optional<int> caret = makeChange(sel, QString(), EditKind::Cut);
    if (!caret)
        return;
    // release(), because the clipboard takes ownership of the object; freeing it here as well
    // would destroy it twice.
    QApplication::clipboard()->setMimeData(data.release());
    setSelection(*caret, *caret, false);
    if (UndoManager *um = undoManager(); um && m_allowsUndo)
        um->setActionName(cutActionName());
    followCaret();
}

void TextView::paste()
{
    if (!m_editable)
        return;
    if (auto text = attributedTextFromMimeData(QApplication::clipboard()->mimeData()))
        insertAttributedText(*text, pasteActionName());
}

void TextView::undo()
{
    // Closes the typing step first, so that text typed after the undo starts a step of its own.
    breakUndoCoalescing();
    if (UndoManager *um = undoManager())
        um->undo();
}

void TextView::redo()
{
    breakUndoCoalescing();
    if (UndoManager *um = undoManager())
        um->redo();
}

Range TextView::wordRangeAt(int index) const
{
    TextStorage *ts = textStorage();
    if (!ts || ts->length() == 0)
        return Range();
    // The end of the text is taken as its last character, and a paragraph's break as the character
    // before it, so that a double click past the end of a line still finds the last word.
    index = std::clamp(index, 0, ts->length() - 1);
    if (AttributedString::isParagraphSeparator(ts->characterAt(index)) && index > 0)
        --index;
    // A word never crosses a paragraph's end: only the paragraph is read, whatever the length of
    // the whole text.
    int debut = 0, fin = 0, contenu = 0;
    ts->paragraphBounds(Range(index, 0), &debut, &fin, &contenu);
    const QString s = ts->substring(Range::fromBounds(debut, fin));
    const int i = std::clamp(index - debut, 0, std::max(int(s.size()) - 1, 0));
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
    f.setPosition(i);
    // In "ab cd", index 4 lies inside "cd": the boundary before it is 3, the one after it 5, and
    // the result is location 3 with length 2. Index 2, the space, is itself a boundary, so the
    // start stays there and the space alone is returned.
    int start = i;
    if (!f.isAtBoundary())
        start = f.toPreviousBoundary();
    // Back to the index before looking forward: the search for the start may have moved the
    // finder, and the next boundary from there could fall too early.
    f.setPosition(i);
    int end = f.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(s.size());
    return Range::fromBounds(debut + start, debut + end);
}

Range TextView::paragraphRangeAt(int index) const
{
    TextStorage *ts = textStorage();
    if (!ts)
        return Range();
    return ts->paragraphRange(Range(std::clamp(index, 0, ts->length()), 0));
}

// =============================================================================================
// Movement
// =============================================================================================

static QRectF lineRectFor(LayoutManager *lm, int index, TextContainer *c, const QRectF &caret)
{
    // Past the last character the line is the empty one after a final break, if this container
    // holds it, else the line of the last character. The caret's own rectangle stands in when the
    // character belongs to another container.
    const int len = lm->numberOfGlyphs();
    if (index >= len) {
        if (lm->extraLineFragmentTextContainer() == c)
            return lm->extraLineFragmentRect();
        if (len == 0)
            return caret;
        index = len - 1;
    }
    Range cr;
    if (lm->textContainerForGlyphAtIndex(index, &cr) != c)
        return caret;
    return lm->lineFragmentRectForGlyphAtIndex(index);
}

int TextView::verticalMove(int from, int direction)
{
    LayoutManager *lm = layoutManager();
    const int len = m_group->textLength();
    TextContainer *c = nullptr;
    const QRectF caret = lm->insertionPointRect(from, &c);
    if (!c)
        return direction < 0 ? 0 : len;
    // NaN means that no goal column is set. The first vertical move takes it from the caret and
    // later ones keep it, so that going down through a short line and on to a long one returns to
    // the first column.
    if (std::isnan(m_group->goalX()))
        m_group->setGoalX(caret.left());
    const double x = m_group->goalX();
    const QRectF line = lineRectFor(lm, from, c, caret);
    const QRectF used = lm->usedRectForTextContainer(c);
    const int ci = lm->indexOfTextContainer(c);
    // Empty containers are passed over when a move leaves this one, but a container that holds
    // only the empty last line counts: the caret can stand there.
    auto hasText = [lm](TextContainer *k) {
        return lm->glyphRangeForTextContainer(k).length > 0 || lm->extraLineFragmentTextContainer() == k;
    };
    double y;
    if (direction > 0) {
        // Aims half a unit below the line, to fall inside the next one. With the used area ending
        // at 100, a line whose bottom is 80 gives 80.5 and stays here; the last line gives 100.5,
        // beyond 99.99, so the search goes on half a unit below the top of the next container's
        // text. With none left, the caret goes to the text's end.
        y = line.bottom() + 0.5;
        if (y >= used.bottom() - 0.01) {
            TextContainer *next = nullptr;
            for (int k = ci + 1; k < lm->containerCount() && !next; ++k)
                if (hasText(lm->textContainer(k)))
                    next = lm->textContainer(k);
            if (!next)
                return len;
            c = next;
            y = lm->usedRectForTextContainer(next).top() + 0.5;
        }
    } else {
        y = line.top() - 0.5;
        if (y <= used.top() + 0.01) {
            TextContainer *prev = nullptr;
            for (int k = ci - 1; k >= 0 && !prev; --k)
                if (hasText(lm->textContainer(k)))
                    prev = lm->textContainer(k);
            if (!prev)
                return 0;
            c = prev;
            y = lm->usedRectForTextContainer(prev).bottom() - 0.5;
        }
    }
    const int idx = lm->insertionIndexForPoint(QPointF(x, y), c);
    // A negative index means that no position was found at the point; the caret then stays where
    // it is.
    return idx < 0 ? from : idx;
}

int TextView::pageMove(int from, int direction)
{
    // Works in scene coordinates from the view that holds the caret, since the target may lie in
    // another view of the group.
    TextView *v = viewForCharacterIndex(from);
    if (!v)
        v = this;
    const QRectF caret = v->caretRect(from);
    const QPointF p = v->mapToScene(caret.isNull() ? QPointF() : caret.center());
    double h = m_container ? std::min(m_container->height(), 800.0) : 600;
    QGraphicsView *gv = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    if (gv) {
        // Nine tenths of the visible height, so that a strip of what was read stays in sight: 500
        // units visible make a step of 450. The height limits set above serve only when no
        // graphics view shows the scene.
        h = gv->mapToScene(gv->viewport()->rect()).boundingRect().height() * 0.9;
        gv->ensureVisible(QRectF(p + QPointF(0, direction * h), QSizeF(1, 1)), 0, 0);
    }
    const QPointF target = p + QPointF(0, direction * h);
    const int idx = characterIndexForScenePoint(target);
    // The same index again means that there is nothing farther that way, so the caret goes to the
    // very start or end of the text instead of staying stuck.
    if (idx == from)
        return direction < 0 ? 0 : m_group->textLength();
    return idx;
}

int TextView::movedIndex(Movement movement, int from, bool extending)
{
    Q_UNUSED(extending);
    // Both pointers are used untested from here on; moveCaret() checks them before it calls.
    TextStorage *ts = textStorage();
    LayoutManager *lm = layoutManager();
    // The characters around the caret are read where they are: a move never puts the whole
    // text of a long document together.
    const int len = ts->length();
    switch (movement) {
    case Movement::Left: {
        const int i = previousShownCharacter(ts, from);
        // The place just after an ending break is no resting place: a move left goes on to before
        // the break, and a move right goes past the paragraph's end. Sending both the same way
        // would trap the caret on one side.
        return afterEndingBreak(*ts, i) ? i - 1 : i;
    }
    case Movement::Right: {
        const int i = nextShownCharacter(ts, from);
        return afterEndingBreak(*ts, i) ? ts->paragraphRange(Range(i, 0)).end() : i;
    }
    case Movement::WordLeft:
        // The last argument follows the direction of the move, false going back and true going
        // forward, so that a target in hidden text is not settled against the way the caret
        // travels.
        return HiddenText::shownPosition(*ts, previousWordStart(*ts, from), false);
    case Movement::WordRight:
        return HiddenText::shownPosition(*ts, nextWordStart(*ts, from), true);
    case Movement::Up:
        return HiddenText::shownPosition(*ts, verticalMove(from, -1), false);
    case Movement::Down:
        return HiddenText::shownPosition(*ts, verticalMove(from, +1), true);
    case Movement::PageUp:
        return HiddenText::shownPosition(*ts, pageMove(from, -1), false);
    case Movement::PageDown:
        return HiddenText::shownPosition(*ts, pageMove(from, +1), true);
    case Movement::DocumentStart:
        return 0;
    case Movement::DocumentEnd:
        return len;
    case Movement::LineStart:
    case Movement::LineEnd: {
        if (len == 0)
            return 0;
        if (from >= len && (lm->extraLineFragmentTextContainer() != nullptr))
            return len;  // the empty last line
        Range line;
        lm->lineFragmentRectForGlyphAtIndex(std::min(from, len - 1), &line);
        if (line.length <= 0)
            return from;
        if (movement == Movement::LineStart)
            return line.location;
        // The end of a line lies before whatever breaks it. For "ab\r\n" the line ends at 4, the
        // newline brings it to 3 and the CR to 2. For "a\f\n" it goes from 3 to 2, and the test
        // for an ending break then brings it to 1.
        int end = line.end();
        const QChar last = ts->characterAt(end - 1);
        if (AttributedString::isParagraphSeparator(last) || last == QChar(0x2028) || last == QChar(0x0B)
            || last == QChar(0x0C) || last == QChar(0x1D))
            --end;
        if (end > line.location && ts->characterAt(end - 1) == QLatin1Char('\r') && last == QLatin1Char('\n'))
            --end;
        if (end > line.location && afterEndingBreak(*ts, end))
            --end;
        return end;
    }
    }
    return from;
}

void TextView::moveCaret(Movement movement, bool extendSelection)
{
    if (!m_group || !textStorage() || !layoutManager())
        return;
    const bool vertical = movement == Movement::Up || movement == Movement::Down || movement == Movement::PageUp
                          || movement == Movement::PageDown;
    if (!vertical)
        m_group->forgetGoalX();
    const Range sel = m_group->selectedRange();
    // A move takes the caret no farther than the group lets moves go, unless it starts beyond.
    const int end = m_group->reachableEnd();
    // With end at 50, a move from 40 to 60 stops at 50, while one from 55 to 60 is let through: a
    // caret that is already beyond must not be pulled back by a move forward.
    const auto limited = [end](int from, int to) { return to > end && from <= end ? end : to; };
    // Left and Right on a selection collapse it to that side and go no farther; the other moves
    // start from one of its ends, chosen below.
    if (!extendSelection && sel.length > 0) {
        if (movement == Movement::Left || movement == Movement::Right) {
            const int to = movement == Movement::Left ? sel.location : limited(sel.location, sel.end());
            setSelection(to, to, true);
            scrollRangeToVisible(Range(to, 0));
            followCaret();
            return;
        }
    }
    // An extension moves the active end. Otherwise the move starts from the side of the selection
    // that it heads for: Up from its start, Down from its end.
    int from;
    if (extendSelection)
        from = m_group->selectionActive();
    else if (movement == Movement::Up || movement == Movement::PageUp || movement == Movement::LineStart
             || movement == Movement::WordLeft)
        from = sel.location;
    else
        from = sel.end();
    const double goal = m_group->goalX();
    const int to = limited(from, movedIndex(movement, from, extendSelection));
    if (extendSelection)
        setSelection(m_group->selectionAnchor(), to, true);
    else
        setSelection(to, to, true);
    // Written back after setSelection(), so that a run of vertical moves keeps its column whatever
    // the change of selection did to it. On the first one goal is still NaN, and the column that
    // verticalMove() has just set is kept.
    if (vertical)
        m_group->setGoalX(std::isnan(goal) ? m_group->goalX() : goal);
    // At the start of the text, what it stands on shows from its top (a sheet's edge and
    // margin above the first line), as far as the caret stays in view.
    if (movement == Movement::DocumentStart && scene())
        for (QGraphicsView *gv : scene()->views())
            gv->verticalScrollBar()->setValue(gv->verticalScrollBar()->minimum());
    scrollRangeToVisible(Range(to, 0));
    followCaret();
}

void TextView::followCaret()
{
    // Focus passes only between views of a group that already has it, so an edit made by code
    // while the user is elsewhere does not take the keyboard.
    if (!m_group || !m_group->hasFocus())
        return;
    TextView *v = viewForCharacterIndex(m_group->selectionActive());
    if (v && !v->isFirstResponder())
        v->makeFirstResponder();
}

// =============================================================================================
// Focus, geometry, scrolling
// =============================================================================================

bool TextView::isFirstResponder() const
{
    return hasFocus() || (scene() && scene()->focusItem() == this);
}

void TextView::makeFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
    if (m_group)
        m_group->restartBlink();
}

QRectF TextView::caretRect(int index) const
{
    LayoutManager *lm = layoutManager();
    if (!lm || !m_group)
        return QRectF();
    TextContainer *c = nullptr;
    const QRectF r = lm->insertionPointRect(std::clamp(index, 0, m_group->textLength()), &c);
    // A null rectangle says that this index belongs to another container. Callers test isNull()
    // before they draw or scroll, so that the caret shows in one view only.
    if (c != m_container.get())
        return QRectF();
    return r;
}

int TextView::characterIndexForPoint(QPointF point) const
{
    LayoutManager *lm = layoutManager();
    if (!lm)
        return 0;
    // No farther than the group lets a click take the caret.
    const int end = m_group ? m_group->reachableEnd() : 0;
    // Below the last line of the text: its end.
    if (m_group && lm->glyphRangeForTextContainer(m_container.get()).end() >= end) {
        const QRectF last = caretRect(end);
        if (!last.isNull() && point.y() >= last.bottom())
            return textStorage() ? HiddenText::shownPosition(*textStorage(), end, false) : end;
    }
    const int idx = lm->insertionIndexForPoint(point, m_container.get());
    if (idx >= 0) {
        const int at = m_group ? std::min(idx, end) : idx;
        return textStorage() ? HiddenText::shownPosition(*textStorage(), at, false) : at;
    }
    // No position at the point: the start of this container's text, kept within reach.
    const Range r = lm->glyphRangeForTextContainer(m_container.get());
    return std::clamp(r.location, 0, end);
}

int TextView::characterIndexForScenePoint(QPointF scenePoint) const
{
    TextView *best = nullptr;
    double bestDistance = 0;
    for (TextView *v : groupViews()) {
        if (v->scene() != scene() || !v->isVisible())
            continue;
        // The bounding rectangle is 2 wider than the text on either side, hence the cut at the
        // container's size. In a container of unlimited size the bounds set the limit instead, as
        // updateBounds() makes them from the space used.
        const QRectF r = v->mapRectToScene(QRectF(QPointF(0, 0), v->m_container->size()).intersected(v->boundingRect().adjusted(1, 0, -1, 0)));
        const double dx = scenePoint.x() < r.left() ? r.left() - scenePoint.x()
                          : scenePoint.x() > r.right() ? scenePoint.x() - r.right() : 0;
        const double dy = scenePoint.y() < r.top() ? r.top() - scenePoint.y()
                          : scenePoint.y() > r.bottom() ? scenePoint.y() - r.bottom() : 0;
        // The squared distance to the rectangle, enough for a comparison: 3 to the left and 4
        // below give 25. Inside it is 0, and the search stops there.
        const double d = dx * dx + dy * dy;
        if (!best || d < bestDistance) {
            best = v;
            bestDistance = d;
        }
        if (d == 0)
            break;
    }
    if (!best)
        return selectedRange().location;
    QPointF local = best->mapFromScene(scenePoint);
    const QSizeF size = best->m_container->size();
    // The point is brought into the chosen view, so that a click in a margin or between two pages
    // lands on the nearest line or edge.
    local.setX(std::clamp(local.x(), 0.0, std::max(0.0, size.width())));
    local.setY(std::clamp(local.y(), 0.0, std::max(0.0, std::min(size.height(), best->boundingRect().bottom()))));
    return best->characterIndexForPoint(local);
}

void TextView::scrollRangeToVisible(Range range)
{
    TextView *v = viewForCharacterIndex(range.location);
    if (!v || !v->scene())
        return;
    // Only the start of the range is brought into view, whatever its length; callers pass an empty
    // range at the caret.
    const QRectF caret = v->caretRect(range.location);
    if (caret.isNull())
        return;
    // Widened by 2 on either side, so that a caret of no width still makes a rectangle with an
    // area to bring into view.
    const QRectF sceneRect = v->mapRectToScene(caret.adjusted(-2, 0, 2, 0));
    for (QGraphicsView *gv : v->scene()->views())
        gv->ensureVisible(sceneRect, 16, 16);
}

void TextView::updateGroup()
{
    if (m_group)
        m_group->updateViews();
    else
        update();
}

QString TextView::preeditString() const { return m_group ? m_group->preeditString() : QString(); }

void TextView::updateBounds()
{
    QSizeF size = m_container ? m_container->size() : QSizeF();
    LayoutManager *lm = layoutManager();
    // A fixed container gives its own size. An unlimited direction would give the scene a huge
    // item, so the space used takes its place, at least 20: text used down to 100 makes a height
    // of 104, and down to 10 makes 20.
    if (m_container && lm && (size.width() >= TextContainer::Unlimited || m_container->hasUnlimitedHeight())) {
        const QRectF used = lm->usedRectForTextContainer(m_container.get());
        if (size.width() >= TextContainer::Unlimited)
            size.setWidth(std::max(used.right(), 20.0));
        if (m_container->hasUnlimitedHeight())
            size.setHeight(std::max(used.bottom() + 4, 20.0));
    }
    const QRectF b(-2, 0, size.width() + 4, size.height());
    if (b != m_bounds) {
        // Has to come before m_bounds changes: the scene still needs the old rectangle to repaint
        // it and to update its index of items.
        prepareGeometryChange();
        m_bounds = b;
    }
}

QRectF TextView::boundingRect() const { return m_bounds; }

bool TextView::onScreen(QPainter *painter, QWidget *widget) const
{
    if (!m_screenMarks)
        return false;
    // A widget is passed when a graphics view paints. When the scene is rendered straight to a
    // painter there is none, and the device decides: an image, a pixmap or a widget counts as a
    // screen, so a printer gets neither selection nor caret.
    if (widget)
        return true;
    const int type = painter && painter->device() ? painter->device()->devType() : 0;
    return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

QFont TextView::typingFont() const
{
    const AttributeValue f = typingAttributes().value(Attr::Font);
    return Fonts::resolve(f.isFont() ? f.font() : FontDescriptor::defaultFont());
}

void TextView::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    LayoutManager *lm = layoutManager();
    if (!lm || !m_group || !lm->textStorage())
        return;
    const bool screen = onScreen(painter, widget);
    const Range sel = m_group->selectedRange();
    // Asking the group for its focus walks every view: only on screen, where it shows.
    const bool focused = screen && m_group->hasFocus();
    // Filled before the text is drawn, so that the letters stay on top of the colour; it turns
    // grey when no view of the group has the focus.
    if (screen && sel.length > 0) {
        const QColor highlight = focused ? QColor(0xB3, 0xD7, 0xFF) : QColor(0xDC, 0xDC, 0xDC);
        for (const QRectF &r : lm->selectionRectsForCharacterRange(sel, m_container.get()))
            painter->fillRect(r, highlight);
    }
    LayoutManager::DrawOptions options;
    options.screen = screen;
    if (option)
        options.clip = option->exposedRect;
    configureDrawing(options);
    lm->drawTextContainer(painter, m_container.get(), QPointF(0, 0), options);

    if (!screen || sel.length > 0)
        return;
    const QRectF caret = caretRect(sel.location);
    if (caret.isNull())
        return;
    const QString preedit = m_group->preeditString();
    if (!preedit.isEmpty()) {
        const QFont f = typingFont();
        QFontMetricsF fm(f, Fonts::device());
        // Text being composed by the input method is not in the storage, so the layout leaves no
        // room for it. It is drawn over what follows the caret, on a nearly opaque white box.
        const QRectF box(caret.left(), caret.top(), fm.horizontalAdvance(preedit) + 2, caret.height());
        painter->save();
        painter->fillRect(box, QColor(255, 255, 255, 230));
        painter->setFont(f);
        painter->setPen(QColor(0x20, 0x20, 0x20));
        // Centres the font's height in the caret's. With the caret's top at 100 and height 20,
        // ascent 12 and descent 4, the baseline is 114 and the text spans 102 to 118.
        const double baseline = caret.top() + (caret.height() + fm.ascent() - fm.descent()) / 2;
        painter->drawText(QPointF(caret.left() + 1, baseline), preedit);
        painter->drawLine(QPointF(box.left(), baseline + 2), QPointF(box.right(), baseline + 2));
        if (focused) {
            // The caret inside the composed text stands after the part before the input method's
            // cursor, and does not blink; the return below keeps the ordinary caret from being
            // drawn as well.
            const double cx = caret.left() + 1
                              + fm.horizontalAdvance(preedit.left(m_group->preeditCursor()));
            painter->fillRect(QRectF(cx, caret.top(), 1, caret.height()), m_caretColor);
        }
        painter->restore();
        return;
    }
    // At least 1 wide, since the insertion rectangle may have no width and would then paint
    // nothing.
    if (focused && m_group->caretPhaseOn())
        painter->fillRect(QRectF(caret.left(), caret.top(), std::max(1.0, caret.width()), caret.height()), m_caretColor);
}
