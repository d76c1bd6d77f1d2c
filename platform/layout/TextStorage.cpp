#include "platform/layout/TextStorage.h"

#include "platform/layout/LayoutManager.h"

TextStorage::TextStorage() = default;

TextStorage::TextStorage(const AttributedString &text) : MutableAttributedString(text) {}

TextStorage::~TextStorage()
{
    for (LayoutManager *lm : std::as_const(m_layoutManagers))
        lm->setTextStorage(nullptr);
}

void TextStorage::addLayoutManager(LayoutManager *layoutManager)
{
    if (!layoutManager || m_layoutManagers.contains(layoutManager))
        return;
    if (TextStorage *old = layoutManager->textStorage())
        old->removeLayoutManager(layoutManager);
    m_layoutManagers.append(layoutManager);
    layoutManager->setTextStorage(this);
}

void TextStorage::removeLayoutManager(LayoutManager *layoutManager)
{
    if (m_layoutManagers.removeOne(layoutManager))
        layoutManager->setTextStorage(nullptr);
}

void TextStorage::beginEditing()
{
    MutableAttributedString::beginEditing();
}

void TextStorage::endEditing()
{
    MutableAttributedString::endEditing();
    if (editingDepth() == 0 && !m_processing && m_mask != 0)
        processEditing();
}

void TextStorage::edited(unsigned editMask, Range r, int changeInLength)
{
    if (m_editedRange.isNotFound()) {
        m_editedRange = r;
    } else {
        // Map the pending range through this change, then join the two.
        const int oldEnd = r.location + r.length - changeInLength;  // end of the replaced text before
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
    m_processing = true;
    if (m_delegate) {
        m_delegate->textStorageWillProcessEditing(this, m_mask, m_editedRange, m_delta);
        m_delegate->textStorageDidProcessEditing(this, m_mask, m_editedRange, m_delta);
    }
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
    const QList<LayoutManager *> managers = m_layoutManagers;
    for (LayoutManager *lm : managers)
        lm->textStorageEdited(mask, range, delta);
}
