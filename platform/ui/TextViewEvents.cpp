// Widget event handling of TextView: keys, input methods, mouse and focus. Each event is
// turned into the view's commands and selection moves (TextView.cpp), which carry the editing.
#include "platform/ui/TextView.h"

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

// =============================================================================================
// Events
// =============================================================================================

void TextView::keyPressEvent(QKeyEvent *event)
{
    // A view without a group or storage has nothing to edit, so the key is left ignored for
    // whoever else may handle it. Past this point the commands and caret moves may count on both.
    if (!m_group || !textStorage()) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event->key();

    // matches() covers the platform's own bindings, and the explicit Ctrl tests add fixed ones
    // beside them. The !shift here matters, since Ctrl+Shift+Z would otherwise undo and never get
    // to the redo branch.
    if (event->matches(QKeySequence::Undo) || (ctrl && !shift && key == Qt::Key_Z)) {
        undo();
    } else if (event->matches(QKeySequence::Redo) || (ctrl && shift && key == Qt::Key_Z) || (ctrl && key == Qt::Key_Y)) {
        redo();
    } else if (event->matches(QKeySequence::Copy) || (ctrl && key == Qt::Key_C)) {
        copy();
    } else if (event->matches(QKeySequence::Cut) || (ctrl && key == Qt::Key_X)) {
        cut();
    } else if (event->matches(QKeySequence::Paste) || (ctrl && key == Qt::Key_V)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll) || (ctrl && key == Qt::Key_A)) {
        selectAll();
    } else {
        switch (key) {
        case Qt::Key_Left:
            moveCaret(ctrl ? Movement::WordLeft : Movement::Left, shift);
            break;
        case Qt::Key_Right:
            moveCaret(ctrl ? Movement::WordRight : Movement::Right, shift);
            break;
        case Qt::Key_Up:
            moveCaret(Movement::Up, shift);
            break;
        case Qt::Key_Down:
            moveCaret(Movement::Down, shift);
            break;
        case Qt::Key_Home:
            moveCaret(ctrl ? Movement::DocumentStart : Movement::LineStart, shift);
            break;
        case Qt::Key_End:
            moveCaret(ctrl ? Movement::DocumentEnd : Movement::LineEnd, shift);
            break;
        case Qt::Key_PageUp:
            moveCaret(Movement::PageUp, shift);
            break;
        case Qt::Key_PageDown:
            moveCaret(Movement::PageDown, shift);
            break;
        // In a read-only view this key, like Delete, Return, Tab and printable text below, does
        // nothing but still breaks to the accept() at the end, so it is not passed on.
        case Qt::Key_Backspace:
            if (m_editable)
                ctrl ? deleteWordBackward() : deleteBackward();
            break;
        case Qt::Key_Delete:
            if (m_editable)
                ctrl ? deleteWordForward() : deleteForward();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // U+2028 is Unicode's line separator, a character distinct from the paragraph
            // separator U+2029, so Shift+Return goes in as plain text instead of through
            // insertNewline().
            if (m_editable)
                shift ? insertText(QString(QChar(0x2028))) : insertNewline();
            break;
        case Qt::Key_Tab:
            if (m_editable && !ctrl)
                insertTab();
            break;
        case Qt::Key_Escape:
        case Qt::Key_Backtab:
            // Returning here, rather than breaking, skips the accept() at the end, which would
            // undo the ignore().
            event->ignore();
            return;
        default: {
            const QString text = event->text();
            bool printable = !text.isEmpty() && !ctrl && !(mods & Qt::MetaModifier);
            // One control character rejects the whole text. The two comparisons catch 0x00 to 0x1F
            // and 0x7F, and the category also catches 0x80 to 0x9F.
            for (QChar ch : text)
                if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.category() == QChar::Other_Control))
                    printable = false;
            if (!printable) {
                event->ignore();
                return;
            }
            if (m_editable)
                insertText(text);
        }
        }
    }
    event->accept();
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_group || !m_editable || !textStorage()) {
        event->ignore();
        return;
    }
    // One event can carry both finished text and a new composition. The finished part is put into
    // the storage first, and the new preedit is set after it. An empty commit with a replacement
    // length is a plain deletion.
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        // A plain commit replaces the selection as typed text does (NotFound), so that what
        // subclasses do to typed characters applies to input-method text too.
        Range r(Range::NotFound, 0);
        // The replacement start counts from the start of the selection and may be negative. With
        // the selection at 10, a start of -3 and a length of 3, r becomes location 7, length 3. A
        // start that would fall before the text is held at 0.
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const int start = m_group->selectedRange().location + event->replacementStart();
            r = Range(std::max(0, start), std::max(0, event->replacementLength()));
        }
        // The old composition is dropped before the text changes, because the group's caret
        // repainting during the edit looks at whether a preedit is present.
        m_group->setPreedit(QString(), 0);
        if (!commit.isEmpty())
            insertText(commit, r);
        else
            deleteRange(r, EditKind::DeleteForward);
    }
    // Without a Cursor attribute the caret stands after the composed text; with several, the last
    // one counts. setPreedit() clamps the value to the text's length.
    int cursor = int(event->preeditString().size());
    for (const QInputMethodEvent::Attribute &a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            cursor = a.start;
    // The composed text lives in the group and not in the storage, so no edit notification
    // repaints it. setPreedit() merely stores it, hence the explicit update of the views. An empty
    // preedit string ends the composition here.
    m_group->setPreedit(event->preeditString(), cursor);
    m_group->updateViews();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    TextStorage *ts = textStorage();
    if (!ts || !m_group)
        return QGraphicsObject::inputMethodQuery(query);
    const Range sel = m_group->selectedRange();
    // The input method is shown one paragraph as its surrounding text, the one where the selection
    // starts. Cursor and anchor are given relative to its start: with a paragraph at 100 and the
    // caret at 112, the position is 12.
    const Range para = ts->paragraphRange(Range(sel.location, 0));
    int contentsEnd = para.end();
    // The paragraph's range includes its separators, which are left out of the surrounding text.
    // The lower bound stops an empty paragraph at its own start.
    while (contentsEnd > para.location && AttributedString::isParagraphSeparator(ts->characterAt(contentsEnd - 1)))
        --contentsEnd;
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle: {
        QRectF r = caretRect(m_group->selectionActive());
        return r.isNull() ? QRectF(0, 0, 1, 12) : r;
    }
    case Qt::ImFont:
        return typingFont();
    case Qt::ImCursorPosition:
        return m_group->selectionActive() - para.location;
    case Qt::ImAnchorPosition:
        return m_group->selectionAnchor() - para.location;
    case Qt::ImSurroundingText:
        return ts->substring(Range::fromBounds(para.location, contentsEnd));
    case Qt::ImCurrentSelection:
        return ts->substring(sel);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QGraphicsObject::inputMethodQuery(query);
    }
}

static qint64 nowMs()
{
    // One clock serves all text views, so times taken by different events compare directly. It
    // starts at the first call and can read 0 then, which is why -1, and not 0, marks the absence
    // of a double click.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void TextView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selectable || !m_group || !textStorage()) {
        event->ignore();
        return;
    }
    makeFirstResponder();
    const int idx = characterIndexForPoint(event->pos());
    // The remembered x belongs to the caret's old place and must not steer vertical moves from the
    // new one.
    m_group->forgetGoalX();
    // A third click soon after a double click selects the paragraph.
    if (m_lastDoubleClickMs >= 0 && nowMs() - m_lastDoubleClickMs <= QApplication::doubleClickInterval()
        && (event->pos() - m_lastDoubleClickPos).manhattanLength() < 6) {
        // Clearing the time makes a fourth quick press an ordinary click. The distance test adds
        // both axes: 3 across and 2 down gives 5 and counts as the same spot, 3 and 3 gives 6 and
        // does not.
        m_lastDoubleClickMs = -1;
        m_granularity = Granularity::Paragraph;
        m_dragOriginRange = paragraphRangeAt(idx);
        m_dragging = true;
        setSelection(m_dragOriginRange.location, m_dragOriginRange.end(), true);
        event->accept();
        return;
    }
    m_lastDoubleClickMs = -1;
    if (m_delegate) {
        LayoutManager *lm = layoutManager();
        double fraction = 0;
        const int glyph = lm->glyphIndexForPoint(event->pos(), m_container.get(), &fraction);
        // Only a press on the link's own glyph counts, not one beside the end of its line.
        if (glyph >= 0 && glyph < textStorage()->length()
            && lm->boundingRectForGlyphRange(Range(glyph, 1), m_container.get()).adjusted(-1, -1, 1, 1).contains(event->pos())) {
            // The glyph index serves as the character index here. When the delegate takes the
            // click, the press ends before selection and drag state are touched; when it declines,
            // the press goes on as an ordinary one.
            const AttributeValue link = textStorage()->attribute(Attr::Link, glyph);
            if (link.isValid() && m_delegate->textViewClickedOnLink(this, link, glyph)) {
                event->accept();
                return;
            }
        }
    }
    m_granularity = Granularity::Character;
    // A press on an inline attachment's own box (a picture in the line) selects it, as Shift+Right
    // from before it does; a drag from there selects on from it.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        LayoutManager *lm = layoutManager();
        TextStorage *ts = textStorage();
        const int glyph = lm->glyphIndexForPoint(event->pos(), m_container.get());
        if (glyph >= 0 && glyph < ts->length() && ts->characterAt(glyph) == QChar(AttachmentCharacter)
            && ts->attribute(Attr::Attachment, glyph).isAttachment()
            && lm->boundingRectForGlyphRange(Range(glyph, 1), m_container.get()).contains(event->pos())) {
            // The drag starts before the attachment, so moving on to the right keeps it selected:
            // pressed at 5 and dragged to 9, the selection is 5 to 9.
            m_dragOrigin = glyph;
            m_dragging = true;
            setSelection(glyph, glyph + 1, true);
            event->accept();
            return;
        }
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Keeping the anchor as the drag origin lets a later drag move the other end alone. With
        // the anchor at 4, a Shift press at 9 selects 4 to 9, and dragging on to 12 selects 4 to
        // 12.
        m_dragOrigin = selectionAnchor();
        setSelection(m_dragOrigin, idx, true);
    } else {
        m_dragOrigin = idx;
        setSelection(idx, idx, true);
    }
    m_dragging = true;
    event->accept();
}

void TextView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selectable || !m_group || !textStorage()) {
        event->ignore();
        return;
    }
    const int idx = characterIndexForPoint(event->pos());
    m_granularity = Granularity::Word;
    // Qt sends this event in place of the second press, so the drag state is set here as
    // mousePressEvent() would. The whole word is kept, not just an index, because dragTo() extends
    // from either of its ends.
    m_dragOriginRange = wordRangeAt(idx);
    m_dragging = true;
    // Time and place are left for mousePressEvent(), which takes a press soon after and close by
    // as the third click.
    m_lastDoubleClickMs = nowMs();
    m_lastDoubleClickPos = event->pos();
    setSelection(m_dragOriginRange.location, m_dragOriginRange.end(), true);
    event->accept();
}

void TextView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // A move event has no button of its own, so the held buttons are tested. m_dragging rules out
    // moves whose press this view did not take, such as one handled by a link.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || !m_group) {
        event->ignore();
        return;
    }
    // Scene coordinates are used because dragBesideText() shares dragTo() and has no point in this
    // view's own coordinates.
    dragTo(event->scenePos());
    event->accept();
}

void TextView::dragTo(QPointF scenePoint)
{
    const int idx = characterIndexForScenePoint(scenePoint);
    switch (m_granularity) {
    case Granularity::Character:
        setSelection(m_dragOrigin, idx, true);
        break;
    case Granularity::Word:
    case Granularity::Paragraph: {
        // The unit first selected stays selected whichever way the drag goes. From a word at 10 to
        // 15, dragging into a word at 20 to 25 selects 10 to 25; dragging back into one at 2 to 6
        // puts the anchor at 15 and the active end at 2. The maximum keeps the end from dropping
        // below 15.
        const Range unit = m_granularity == Granularity::Word ? wordRangeAt(idx) : paragraphRangeAt(idx);
        if (idx < m_dragOriginRange.location)
            setSelection(m_dragOriginRange.end(), unit.location, true);
        else
            setSelection(m_dragOriginRange.location, std::max(unit.end(), m_dragOriginRange.end()), true);
        break;
    }
    }
    // Scrolling follows the pointer, not the caret, with a margin of 8 around a one-unit
    // rectangle.
    if (scene()) {
        for (QGraphicsView *gv : scene()->views())
            gv->ensureVisible(QRectF(scenePoint, QSizeF(1, 1)), 8, 8);
    }
}

TextView *TextView::pressBesideText(QPointF scenePoint, Qt::KeyboardModifiers modifiers)
{
    if (!m_selectable || !m_group || !textStorage())
        return nullptr;
    const int idx = characterIndexForScenePoint(scenePoint);
    // The press goes to the view that shows the character found, which can be another view of the
    // group. Where there is none, or it is not selectable, this view stands in.
    TextView *v = viewForCharacterIndex(idx);
    if (!v || !v->m_selectable)
        v = this;
    v->makeFirstResponder();
    m_group->forgetGoalX();
    v->m_lastDoubleClickMs = -1;
    v->m_granularity = Granularity::Character;
    // Drag state is set on v and not on this view, so the caller has to send the following
    // dragBesideText() calls to the returned view. A null result means that nothing was changed.
    v->m_dragOrigin = (modifiers & Qt::ShiftModifier) ? selectionAnchor() : idx;
    v->setSelection(v->m_dragOrigin, idx, true);
    v->m_dragging = true;
    return v;
}

void TextView::dragBesideText(QPointF scenePoint, bool released)
{
    if (!m_dragging || !m_group)
        return;
    // The release point is applied before the drag ends, so the selection reaches the last
    // position even without a move event there.
    dragTo(scenePoint);
    if (released) {
        m_dragging = false;
        followCaret();
    }
}

void TextView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Releasing another button leaves a drag with the left button running.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = false;
    followCaret();
    event->accept();
}

bool TextView::sceneEvent(QEvent *event)
{
    // Items give Tab to the focus chain; an editable text view takes it as a character.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Calling keyPressEvent() directly keeps the base class from moving the focus. Tab with
        // one of these modifiers, or in a read-only view, still goes to the base class.
        if (k->key() == Qt::Key_Tab && m_editable
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QGraphicsObject::sceneEvent(event);
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QGraphicsObject::focusInEvent(event);
    // restartBlink() shows the caret at once and runs the timer if the group has the focus. The
    // whole group is repainted, since its views share one selection.
    if (m_group) {
        m_group->restartBlink();
        m_group->updateViews();
    }
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QGraphicsObject::focusOutEvent(event);
    // The base class has handled the loss by now. restartBlink() asks the group for its focus
    // again and stops the timer when it has none.
    if (m_group) {
        m_group->restartBlink();
        m_group->updateViews();
    }
}
