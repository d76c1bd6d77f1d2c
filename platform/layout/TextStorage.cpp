/*
 * Collects edits to an attributed text into one pending mask, range and length change, then hands
 * them out once. The base class reports each change through willEdit() and edited(); the latter
 * merges it into the pending state, and processEditing() runs when no editing bracket is open. The
 * delegate may add changes while that state is still open; layout managers and observers then get
 * a fixed copy of it.
 */
#include "platform/layout/TextStorage.h"

#include "platform/layout/LayoutManager.h"

TextStorage::TextStorage() = default;

TextStorage::TextStorage(const AttributedString &text) : MutableAttributedString(text) {}

namespace {
// A layout manager heard as an observer (the storage talks to it through that interface only).
TextStorageObserver *asObserver(LayoutManager *layoutManager) { return layoutManager; }
}  // namespace

TextStorage::~TextStorage()
{
    // The lists are emptied before anyone is told, so a listener that removes itself in response
    // is no longer found and does not get a second notice.
    const QList<LayoutManager *> managers = m_layoutManagers;
    const QList<TextStorageObserver *> observers = m_observers;
    m_layoutManagers.clear();
    m_observers.clear();
    for (LayoutManager *lm : managers)
        asObserver(lm)->observedTextStorageChanged(nullptr);
    for (TextStorageObserver *o : observers)
        o->observedTextStorageChanged(nullptr);
}

void TextStorage::addLayoutManager(LayoutManager *layoutManager)
{
    if (!layoutManager || m_layoutManagers.contains(layoutManager))
        return;
    // Leaving the old storage comes first, so the manager hears null and then this storage; the
    // other way round it would end up with null.
    if (TextStorage *old = layoutManager->textStorage())
        old->removeLayoutManager(layoutManager);
    m_layoutManagers.append(layoutManager);
    asObserver(layoutManager)->observedTextStorageChanged(this);
}

void TextStorage::removeLayoutManager(LayoutManager *layoutManager)
{
    if (m_layoutManagers.removeOne(layoutManager))
        asObserver(layoutManager)->observedTextStorageChanged(nullptr);
}

void TextStorage::addObserver(TextStorageObserver *observer)
{
    if (!observer || m_observers.contains(observer))
        return;
    m_observers.append(observer);
    observer->observedTextStorageChanged(this);
}

void TextStorage::removeObserver(TextStorageObserver *observer)
{
    if (m_observers.removeOne(observer))
        observer->observedTextStorageChanged(nullptr);
}

void TextStorage::beginEditing()
{
    MutableAttributedString::beginEditing();
}

void TextStorage::endEditing()
{
    MutableAttributedString::endEditing();
    // An inner endEditing() leaves the depth above 0 and waits for the outer one. A bracket
    // without edits has mask 0 and notifies nobody, and one closed by the delegate during
    // processing does not start a second round.
    if (editingDepth() == 0 && !m_processing && m_mask != 0)
        processEditing();
}

void TextStorage::willEdit(Range range)
{
    // The old text must be copied now, as it is gone by the time edited() runs.
    if (m_recorder)
        m_replaced = attributedSubstring(range);
}

void TextStorage::edited(unsigned editMask, Range r, int changeInLength)
{
    // r is in the new text, so r.length - changeInLength is the replaced length: 3 characters
    // replaced by 5 give r.length 5, change 2, and 3 replaced.
    if (m_recorder) {
        // An append replaced nothing and was not announced.
        const AttributedString replaced = r.length - changeInLength > 0 ? m_replaced : AttributedString();
        m_replaced = AttributedString();
        m_recorder->textStorageDidReplace(this, r, replaced);
    }
    if (m_editedRange.isNotFound()) {
        m_editedRange = r;
    } else {
        // Map the pending range through this change, then join the two.
        const int oldEnd = r.location + r.length - changeInLength;  // end of the replaced text before
        // Pending 10 to 15, then 3 characters inserted at 4: oldEnd is 4, the bounds move to 13
        // and 18, and the union with 4 to 7 is 4 to 18.
        auto map = [&](int pos) {
            if (pos <= r.location)
                return pos;
            if (pos >= oldEnd)
                return pos + changeInLength;
            return r.location;  // inside the replaced text: the union below covers it
        };
        const int s = map(m_editedRange.location);
        const int e = std::max(s, map(m_editedRange.end()));
        m_editedRange = Range::fromBounds(std::min(s, r.location), std::max(e, r.end()));
    }
    m_mask |= editMask;
    m_delta += changeInLength;
    if (editingDepth() == 0 && !m_processing)
        processEditing();
}

void TextStorage::processEditing()
{
    // While this is set, edits made by the delegate only add to the pending state instead of
    // starting processing again.
    m_processing = true;
    if (m_delegate) {
        m_delegate->textStorageWillProcessEditing(this, m_mask, m_editedRange, m_delta);
        m_delegate->textStorageDidProcessEditing(this, m_mask, m_editedRange, m_delta);
    }
    // Read after the delegate's calls so its fixes are included, and reset before anyone else is
    // told, so an edit made by a listener starts from an empty state.
    const unsigned mask = m_mask;
    Range range = m_editedRange;
    const int delta = m_delta;
    m_mask = 0;
    m_editedRange = Range(Range::NotFound, 0);
    m_delta = 0;
    m_processing = false;
    // Clamp in case a delegate shortened the text in an unexpected way.
    if (range.location > length())
        range.location = length();
    if (range.end() > length())
        range.length = length() - range.location;
    // Layout managers first: the other observers may ask them about the edited text.
    const QList<LayoutManager *> managers = m_layoutManagers;
    // Walks a copy because a listener may change the list; the contains() check skips a manager
    // removed by an earlier one.
    for (LayoutManager *lm : managers)
        if (m_layoutManagers.contains(lm))
            asObserver(lm)->textStorageEdited(this, mask, range, delta);
    const QList<TextStorageObserver *> observers = m_observers;
    for (TextStorageObserver *o : observers)
        if (m_observers.contains(o))
            o->textStorageEdited(this, mask, range, delta);
    if (m_delegate)
        m_delegate->textStorageDidEndEditing(this, mask, range, delta);
}
