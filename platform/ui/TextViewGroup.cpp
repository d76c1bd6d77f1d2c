#include "platform/ui/TextViewGroup.h"

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"

#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <optional>
#include <algorithm>
#include <climits>
#include <cmath>

// One change the group made: the text as it is now and what undo puts back there. On a storage
// without a recorder it is the undo record itself, and keeps what the change replaced; the
// text storage it was made on is kept to recognise it: a record never reaches another text
// that the layout manager shows later. A storage whose recorder records the undo of every
// change (the document's) keeps what was replaced in its own records: the change is then known
// by its lengths alone, and its step carries it to give the selection back (ReplaySelection).
struct TextViewGroup::UndoRecord {
    Range range;
    AttributedString replaced;
    const TextStorage *storage = nullptr;
    int replacedLength = -1;  // -1: replaced's
    int lengthReplaced() const { return replacedLength >= 0 ? replacedLength : int(replaced.length()); }
};

// What a step of a storage with a recorder shows once replayed, left on the step as its mark:
// an undo selects what the group's first change of the step replaced, a redo what its last
// change put in (typing extends one change keystroke after keystroke).
struct TextViewGroup::ReplaySelection {
    QPointer<const TextViewGroup> group;
    const TextStorage *storage = nullptr;
    std::shared_ptr<const UndoRecord> first;
    std::shared_ptr<const UndoRecord> last;
};

namespace {
constexpr int CaretBlinkMs = 530;

// Container index of every container of a layout manager (one pass over its list).
QHash<const TextContainer *, int> containerIndices(const LayoutManager *lm)
{
    QHash<const TextContainer *, int> h;
    const auto &list = lm->textContainers();
    for (int i = 0; i < list.size(); ++i)
        h.insert(list.at(i).get(), i);
    return h;
}

// Whether a character carries one of the keys that typing never continues.
bool carriesAny(const Attributes &a, const QStringList &keys)
{
    for (const QString &k : keys) {
        if (a.contains(k))
            return true;
    }
    return false;
}

// The attributes typing takes at a selection: those of the character before the caret in its
// paragraph, else of the one after it (of the first selected character for a selection).
// Hidden text is passed over (the shown character beyond it gives them), and typing never
// makes hidden text. A character that carries one of the keys never continued (a mark that
// makes it an object of its own: a note call, a field, a list marker) lends nothing: the
// nearest character of the paragraph without them does, before the caret first; without any,
// its attributes less those keys and the raised baseline that such a mark carries.
Attributes attributesForTyping(const TextStorage *ts, Range sel, const Attributes &current, const QStringList &notContinued)
{
    const int len = ts->length();
    if (len == 0)
        return current;
    // The start or end of the hidden text at i within its paragraph (whose end counts as
    // shown), -1 when i is not hidden.
    auto hiddenRun = [ts](int i, bool forward) {
        Range r;
        if (AttributedString::isParagraphSeparator(ts->characterAt(i)) || !ts->attribute(Attr::Hidden, i, &r).toBool())
            return -1;
        int k = i;
        if (forward)
            while (k < r.end() && !AttributedString::isParagraphSeparator(ts->characterAt(k)))
                ++k;
        else
            while (k > r.location && !AttributedString::isParagraphSeparator(ts->characterAt(k - 1)))
                --k;
        return k;
    };
    int i;
    if (sel.length > 0) {
        i = sel.location;
    } else {
        int c = std::min(sel.location, len);
        for (int k; c > 0 && (k = hiddenRun(c - 1, false)) >= 0;)
            c = k;
        int after = std::min(sel.location, len);
        for (int k; after < len && (k = hiddenRun(after, true)) >= 0;)
            after = k;
        if (c > 0 && !AttributedString::isParagraphSeparator(ts->characterAt(c - 1)))
            i = c - 1;
        else if (after < len)
            i = after;
        else
            i = std::min(sel.location, len) - 1;
    }
    i = std::clamp(i, 0, len - 1);
    Attributes a = ts->attributes(i);
    // The attributes of the first character from `from` towards `to` (not included) that carries
    // none of the marks typing does not continue; at a paragraph's end when stopAtParagraph.
    const auto firstWithout = [&](int from, int to, int step, bool stopAtParagraph) -> std::optional<Attributes> {
        for (int k = from; step > 0 ? k < to : k > to; k += step) {
            if (stopAtParagraph && AttributedString::isParagraphSeparator(ts->characterAt(k)))
                break;
            const Attributes b = ts->attributes(k);
            if (!carriesAny(b, notContinued))
                return b;
        }
        return std::nullopt;
    };
    if (!notContinued.isEmpty() && sel.length > 0 && carriesAny(a, notContinued)) {
        // Over a selection: the first selected character without them, else those keys less.
        if (const std::optional<Attributes> found = firstWithout(i + 1, std::min(sel.location + sel.length, len), 1, false)) {
            a = *found;
        } else {
            for (const QString &k : notContinued)
                a = a.without(k);
        }
    } else if (!notContinued.isEmpty() && carriesAny(a, notContinued)) {
        const Range paragraph = ts->paragraphRange(Range(i, 0));
        std::optional<Attributes> found = firstWithout(i - 1, paragraph.location - 1, -1, false);
        if (!found)
            found = firstWithout(i + 1, paragraph.end(), 1, true);
        if (found) {
            a = *found;
        } else {
            for (const QString &k : notContinued)
                a = a.without(k);
            a = a.without(Attr::BaselineOffset).without(Attr::Superscript);
        }
    }
    return a.without(Attr::Attachment).without(Attr::Hidden);
}
}  // namespace

// =============================================================================================
// The group and its views
// =============================================================================================

TextViewGroup::TextViewGroup(LayoutManager *layoutManager, QObject *parent)
    : QObject(parent), m_layoutManager(layoutManager), m_goalX(std::nan(""))
{
    m_blink.setInterval(CaretBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        updateCaretAt(selectedRange().location);
    });
}

TextViewGroup::~TextViewGroup()
{
    // The views left go inert (they hold the group weakly).
    closeOpenedUndoGroup();
    updateViews();
}

TextStorage *TextViewGroup::textStorage() const
{
    return m_layoutManager ? m_layoutManager->textStorage() : nullptr;
}

int TextViewGroup::textLength() const
{
    TextStorage *s = textStorage();
    return s ? s->length() : 0;
}

int TextViewGroup::reachableEnd() const
{
    TextStorage *s = textStorage();
    const int len = s ? s->length() : 0;
    if (!m_endsWithLastParagraph || len == 0 || !AttributedString::isParagraphSeparator(s->characterAt(len - 1)))
        return len;
    // After a table's last cell, the empty line is the one place to type after the table.
    const AttributeValue style = s->attribute(Attr::ParagraphStyle, len - 1);
    if (style.isParagraphStyle() && style.paragraphStyle().isInTable())
        return len;
    const bool crlf = len >= 2 && s->characterAt(len - 1) == QLatin1Char('\n') && s->characterAt(len - 2) == QLatin1Char('\r');
    return crlf ? len - 2 : len - 1;
}

void TextViewGroup::addView(TextView *view)
{
    if (view && !m_views.contains(view)) {
        m_views.append(view);
        m_viewsOfContainer.insert(view->textContainer(), view);
        m_boundsStale = true;
    }
}

void TextViewGroup::removeView(TextView *view)
{
    if (!m_views.removeAll(view))
        return;
    m_viewsOfContainer.remove(view->textContainer(), view);
    m_boundsFromText.removeAll(view);
    m_boundsStale = true;
    if (!m_views.isEmpty())
        return;
    resetForNewViews();
}

void TextViewGroup::resetForNewViews()
{
    // Views that come later start afresh (selection, typing attributes); only the undo
    // steps go on.
    closeOpenedUndoGroup();
    m_anchor = m_active = 0;
    m_typing = Attributes();
    m_goalX = std::nan("");
    m_typingRecord.reset();
    m_preedit.clear();
    m_pendingEdit = -1;
    m_blink.stop();
}

QList<TextView *> TextViewGroup::views() const
{
    QList<TextView *> views = m_views;
    if (!m_layoutManager)
        return views;
    const auto idx = containerIndices(m_layoutManager);
    std::stable_sort(views.begin(), views.end(), [&idx](TextView *a, TextView *b) {
        return idx.value(a->textContainer(), INT_MAX) < idx.value(b->textContainer(), INT_MAX);
    });
    return views;
}

TextView *TextViewGroup::viewForCharacterIndex(int index) const
{
    if (!m_layoutManager)
        return nullptr;
    TextContainer *c = nullptr;
    m_layoutManager->insertionPointRect(std::clamp(index, 0, textLength()), &c);
    if (!c)
        return nullptr;
    const auto [first, end] = m_viewsOfContainer.equal_range(c);
    if (first == end)
        return nullptr;
    if (std::next(first) == end)
        return *first;
    for (TextView *v : m_views)  // several views of one container: the first added
        if (v->textContainer() == c)
            return v;
    return nullptr;
}

TextView *TextViewGroup::focusView() const
{
    // The scene's focus item first: a group of thousands of columns is not walked at each
    // caret move.
    if (!m_views.isEmpty()) {
        if (QGraphicsScene *scene = m_views.first()->scene()) {
            auto *v = dynamic_cast<TextView *>(scene->focusItem());
            if (v && v->group() == this && v->isFirstResponder() && m_views.contains(v))
                return v;
        }
    }
    for (TextView *v : m_views)
        if (v->isFirstResponder())
            return v;
    return nullptr;
}

TextView *TextViewGroup::primaryView() const
{
    if (TextView *v = focusView())
        return v;
    return m_views.isEmpty() ? nullptr : m_views.first();
}

// =============================================================================================
// Selection, typing attributes, caret
// =============================================================================================

Range TextViewGroup::selectedRange() const
{
    const int len = textLength();
    const int a = std::clamp(m_anchor, 0, len);
    const int b = std::clamp(m_active, 0, len);
    return Range::fromBounds(std::min(a, b), std::max(a, b));
}

int TextViewGroup::selectionAnchor() const { return std::clamp(m_anchor, 0, textLength()); }

int TextViewGroup::selectionActive() const { return std::clamp(m_active, 0, textLength()); }

void TextViewGroup::setTypingAttributes(const Attributes &attributes)
{
    m_typing = attributes.without(Attr::Attachment).without(Attr::Hidden);
}

void TextViewGroup::forgetGoalX() { m_goalX = std::nan(""); }

Range TextViewGroup::moveSelection(int anchor, int active)
{
    const int len = textLength();
    const Range old = selectedRange();
    m_anchor = std::clamp(anchor, 0, len);
    m_active = std::clamp(active, 0, len);
    const Range now = selectedRange();
    if (TextStorage *ts = textStorage(); ts && !m_typingChange)
        m_typing = attributesForTyping(ts, now, m_typing, m_notContinued);
    restartBlink();
    if (old.length == 0 && now.length == 0 && m_preedit.isEmpty()) {
        updateCaretAt(old.location);
        updateCaretAt(now.location);
    } else if (old != now) {
        updateRange(old);
        updateRange(now);
    }
    return old;
}

void TextViewGroup::setPreedit(const QString &text, int cursor)
{
    m_preedit = text;
    m_preeditCursor = std::clamp(cursor, 0, int(text.size()));
}

void TextViewGroup::restartBlink()
{
    m_caretOn = true;
    if (hasFocus())
        m_blink.start();
    else
        m_blink.stop();
}

// =============================================================================================
// Repainting
// =============================================================================================

void TextViewGroup::updateViews()
{
    for (TextView *v : m_views)
        v->update();
}

void TextViewGroup::updateCaretAt(int index)
{
    TextView *c = viewForCharacterIndex(index);
    if (!c)
        return;
    if (!m_preedit.isEmpty()) {
        c->update();
        return;
    }
    // Only the caret's own rect needs painting.
    const QRectF r = c->caretRect(index);
    if (!r.isNull())
        c->update(r.adjusted(-2, -2, 2, 2));
}

// Repaints the views that show any character of range (whole views).
void TextViewGroup::updateRange(Range range)
{
    LayoutManager *lm = m_layoutManager;
    if (!lm || m_views.isEmpty())
        return;
    TextContainer *first = nullptr;
    TextContainer *last = nullptr;
    lm->insertionPointRect(range.location, &first);
    lm->insertionPointRect(range.end(), &last);
    if (!first || !last) {
        updateViews();
        return;
    }
    const auto idx = containerIndices(lm);
    const int a = idx.value(first, -1);
    const int b = idx.value(last, -1);
    for (TextView *view : m_views) {
        const int i = idx.value(view->textContainer(), -1);
        if (i >= a && i <= b)
            view->update();
    }
}

// After an edit at location: the view holding it from the top of its paragraph down, and
// every later view (the text below may have moved).
void TextViewGroup::updateAfterEdit(int location)
{
    LayoutManager *lm = m_layoutManager;
    TextStorage *ts = textStorage();
    if (!lm || !ts || location < 0) {
        updateViews();
        return;
    }
    location = std::clamp(location, 0, ts->length());
    const int paragraphStart = ts->paragraphRange(Range(location, 0)).location;
    TextContainer *c = nullptr;
    const QRectF caret = lm->insertionPointRect(location, &c);
    if (!c) {
        updateViews();
        return;
    }
    double top = caret.top();
    TextContainer *pc = nullptr;
    const QRectF pr = lm->insertionPointRect(paragraphStart, &pc);
    top = pc == c ? std::min(top, pr.top()) : 0;
    if (m_paragraphContainerBefore == c)
        top = std::min(top, m_paragraphRectBefore.top());
    else if (m_paragraphContainerBefore && m_paragraphContainerBefore != c)
        for (TextView *view : m_viewsOfContainer.values(m_paragraphContainerBefore))
            view->update();
    // When the next paragraph did not move, only the edited paragraph changed on screen. Not in
    // a table: the next paragraph of the text may stand beside the edited one (the next cell of
    // its row) and stay put while the row grows or shrinks and moves what lies below it.
    const auto inTable = [ts](int i) {
        if (ts->length() == 0)
            return false;
        const AttributeValue v = ts->attribute(Attr::ParagraphStyle, std::clamp(i, 0, ts->length() - 1));
        return v.isParagraphStyle() && v.paragraphStyle().isInTable();
    };
    const int nextParagraph = m_nextParagraphBefore + ts->length() - m_lengthBefore;
    if (!m_pendingComplex && m_nextParagraphContainer == c && !inTable(paragraphStart) && !inTable(nextParagraph)) {
        TextContainer *after = nullptr;
        const QRectF r = lm->insertionPointRect(std::clamp(nextParagraph, 0, ts->length()), &after);
        if (after == c && std::abs(r.top() - m_nextParagraphRect.top()) < 0.01
            && std::abs(r.bottom() - m_nextParagraphRect.bottom()) < 0.01) {
            for (TextView *view : m_viewsOfContainer.values(c)) {
                const QRectF b = view->boundingRect();
                view->update(QRectF(b.left(), top - 8, b.width(), r.bottom() - top + 10));
            }
            return;
        }
    }
    // A table's borders stand out of the text column (a table hangs before the text's edge as
    // far as its cells' margin): what moved is painted again across the whole item the view
    // stands on (its page).
    const auto repaint = [](TextView *view, const QRectF &band) {
        QGraphicsItem *under = view->parentItem();
        if (!under || !view->scene()) {
            view->update(band);
            return;
        }
        QRectF r = view->mapRectToScene(band);
        const QRectF across = under->sceneBoundingRect();
        r.setLeft(std::min(r.left(), across.left()));
        r.setRight(std::max(r.right(), across.right()));
        view->scene()->update(r);
    };
    const auto idx = containerIndices(lm);
    const int ci = idx.value(c, -1);
    for (TextView *view : m_views) {
        const int i = idx.value(view->textContainer(), -1);
        const QRectF b = view->boundingRect();
        if (i == ci)
            repaint(view, QRectF(b.left(), top - 8, b.width(), b.bottom() - top + 8));
        else if (i > ci || i < 0)
            repaint(view, b);
    }
}

void TextViewGroup::noteEdit(Range range)
{
    TextStorage *ts = textStorage();
    if (m_pendingEdit >= 0 || !ts || !m_layoutManager) {
        m_pendingComplex = m_pendingEdit >= 0;
        m_pendingEdit = m_pendingEdit < 0 ? range.location : std::min(m_pendingEdit, range.location);
        return;
    }
    m_pendingEdit = range.location;
    m_pendingComplex = false;
    m_lengthBefore = ts->length();
    m_nextParagraphBefore = ts->paragraphRange(range).end();
    m_nextParagraphContainer = nullptr;
    m_nextParagraphRect = m_layoutManager->insertionPointRect(m_nextParagraphBefore, &m_nextParagraphContainer);
    // Where the edited paragraph began on screen: a paragraph that moves down (more space
    // before it, a larger first line) leaves that place to be painted again.
    m_paragraphContainerBefore = nullptr;
    m_paragraphRectBefore = m_layoutManager->insertionPointRect(ts->paragraphRange(Range(range.location, 0)).location,
                                                                &m_paragraphContainerBefore);
}

// =============================================================================================
// Undo
// =============================================================================================

void TextViewGroup::closeOpenedUndoGroup()
{
    if (UndoManager *um = m_openedGroupOn) {
        m_openedGroupOn = nullptr;
        um->endUndoGrouping();
    }
}

void TextViewGroup::registerUndo(UndoManager *undoManager, const std::shared_ptr<UndoRecord> &record)
{
    QPointer<TextViewGroup> group(this);
    QPointer<UndoManager> um(undoManager);
    undoManager->registerUndo(m_layoutManager, [group, um, record] {
        if (group)
            group->applyUndo(um, record);
    });
}

void TextViewGroup::markStep(UndoManager *undoManager, const std::shared_ptr<UndoRecord> &record)
{
    if (m_replayWatched != undoManager) {
        if (m_replayWatched)
            disconnect(m_replayWatched, nullptr, this, nullptr);
        m_replayWatched = undoManager;
        connect(undoManager, &UndoManager::didUndo, this, [this] { showReplayedChange(true); });
        connect(undoManager, &UndoManager::didRedo, this, [this] { showReplayedChange(false); });
    }
    auto mark = std::static_pointer_cast<ReplaySelection>(undoManager->stepMark(this));
    if (!mark || mark->group != this || mark->storage != record->storage) {
        mark = std::make_shared<ReplaySelection>(ReplaySelection{this, record->storage, record, record});
        undoManager->setStepMark(this, mark);
    }
    mark->last = record;
}

void TextViewGroup::willChange(UndoManager *um, Range range, int newLength)
{
    noteEdit(range);
    TextStorage *ts = textStorage();
    if (!um || !ts || !um->isUndoRegistrationEnabled())
        return;

    // Typing extends the step it began while nothing else happened in between.
    if (m_typingChange && m_typingRecord && um->isCoalescingWith(m_typingRecord.get())) {
        UndoRecord &rec = *m_typingRecord;
        if (range.length == 0 && range.location == rec.range.end()) {
            rec.range.length += newLength;
            return;
        }
        if (newLength == 0 && range.length > 0) {
            if (range.end() == rec.range.end() && range.location >= rec.range.location) {
                rec.range.length -= range.length;  // typed characters taken back
                return;
            }
            if (rec.range.length == 0 && range.end() == rec.range.location) {
                if (rec.replacedLength >= 0) {
                    rec.replacedLength += range.length;
                } else {
                    MutableAttributedString m(ts->attributedSubstring(range));
                    m.append(rec.replaced);
                    rec.replaced = m.copy();
                }
                rec.range.location = range.location;
                return;
            }
            if (range.location == rec.range.end()) {
                if (rec.replacedLength >= 0) {
                    rec.replacedLength += range.length;
                } else {
                    MutableAttributedString m(rec.replaced);
                    m.append(ts->attributedSubstring(range));
                    rec.replaced = m.copy();
                }
                return;
            }
        }
    }

    closeOpenedUndoGroup();  // a change that was never finished
    if (um->groupingLevel() == 0) {
        um->beginUndoGrouping();
        m_openedGroupOn = um;
    }
    // A storage with a recorder keeps what the change replaced in its own records: the group
    // records nothing then, and leaves on the step the selection it gives back.
    std::shared_ptr<UndoRecord> rec;
    if (ts->recorder()) {
        rec = std::make_shared<UndoRecord>(UndoRecord{Range(range.location, newLength), AttributedString(), ts, range.length});
        markStep(um, rec);
    } else {
        rec = std::make_shared<UndoRecord>(UndoRecord{Range(range.location, newLength), ts->attributedSubstring(range), ts});
        registerUndo(um, rec);
    }
    if (m_typingChange) {
        m_typingRecord = rec;
        um->setCoalescingKey(rec.get());
        um->setActionName(TextView::typingActionName());
    } else {
        m_typingRecord.reset();
    }
}

void TextViewGroup::didChange()
{
    closeOpenedUndoGroup();
    fitBounds();
    // Without a known location (an edit made around the protocol) everything is repainted.
    if (m_pendingEdit >= 0)
        updateAfterEdit(m_pendingEdit);
    else
        updateViews();
    m_pendingEdit = -1;
    m_pendingComplex = false;
}

void TextViewGroup::fitBounds()
{
    // A view's bounds are its container's size, or follow its text when the container has no
    // limit: while no view came or went, only the views of the containers resized since (the
    // footnotes' search tries heights of the sheet typed on) and the latter are fitted again
    // (an edit in a long document touches none of its other columns' sizes).
    const quint64 resizes = m_layoutManager ? m_layoutManager->containerResizes() : 0;
    std::optional<QList<const TextContainer *>> resized;
    if (!m_boundsStale && m_layoutManager)
        resized = m_layoutManager->containersResizedSince(m_boundsFittedAt);
    if (resized) {
        // A container that gained or lost its limit moves the view between the two kinds.
        for (const TextContainer *c : std::as_const(*resized)) {
            for (TextView *v : m_viewsOfContainer.values(c)) {
                if (m_boundsFromText.contains(v) || c->width() >= TextContainer::Unlimited || c->hasUnlimitedHeight()) {
                    resized.reset();
                    break;
                }
            }
            if (!resized)
                break;
        }
    }
    if (!resized) {
        m_boundsFromText.clear();
        for (TextView *v : std::as_const(m_views)) {
            v->updateBounds();
            ++m_boundsFitted;
            const TextContainer *c = v->textContainer();
            if (c && (c->width() >= TextContainer::Unlimited || c->hasUnlimitedHeight()))
                m_boundsFromText.append(v);
        }
        m_boundsFittedAt = resizes;
        m_boundsStale = false;
        return;
    }
    m_boundsFittedAt = resizes;
    QSet<TextView *> fitted;
    for (const TextContainer *c : std::as_const(*resized)) {
        for (TextView *v : m_viewsOfContainer.values(c)) {
            if (!fitted.contains(v)) {
                fitted.insert(v);
                v->updateBounds();
                ++m_boundsFitted;
            }
        }
    }
    for (TextView *v : std::as_const(m_boundsFromText)) {
        v->updateBounds();
        ++m_boundsFitted;
    }
}

void TextViewGroup::breakTypingCoalescing(UndoManager *um)
{
    if (m_typingRecord && um && um->isCoalescingWith(m_typingRecord.get()))
        um->breakCoalescing();
    m_typingRecord.reset();
}

void TextViewGroup::applyUndo(const QPointer<UndoManager> &um, const std::shared_ptr<UndoRecord> &rec)
{
    // Without views there is nothing to show the change in (and the layout manager may be gone).
    TextView *v = primaryView();
    TextStorage *ts = v ? textStorage() : nullptr;
    if (!ts || ts != rec->storage)
        return;
    const int len = ts->length();
    const int start = std::clamp(rec->range.location, 0, len);
    const Range r(start, std::clamp(rec->range.length, 0, len - start));
    auto inverse = std::make_shared<UndoRecord>(UndoRecord{Range(r.location, rec->replaced.length()),
                                                           ts->attributedSubstring(r), ts});
    if (um)
        registerUndo(um, inverse);
    m_typingRecord.reset();
    noteEdit(r);
    ts->replaceCharacters(r, rec->replaced);
    v->setSelectedRange(Range(r.location, rec->replaced.length()));
    v->didChangeText();
    v->scrollRangeToVisible(Range(r.location, 0));
}

void TextViewGroup::showReplayedChange(bool undone)
{
    // The recorder's records of the step gave the text back; what the group's changes of the
    // step put back is selected.
    const auto mark = std::static_pointer_cast<const ReplaySelection>(m_replayWatched->replayedStepMark(this));
    if (!mark || mark->group != this || mark->storage != textStorage())
        return;
    m_typingRecord.reset();
    const Range r = undone ? Range(mark->first->range.location, mark->first->lengthReplaced()) : mark->last->range;
    TextView *v = primaryView();
    if (!v)
        return;
    // Where the text changed is known after the change only: what follows it is painted again.
    m_pendingEdit = std::clamp(r.location, 0, textLength());
    m_pendingComplex = true;
    m_paragraphContainerBefore = nullptr;
    v->setSelectedRange(r);
    v->didChangeText();
    v->scrollRangeToVisible(Range(r.location, 0));
}
