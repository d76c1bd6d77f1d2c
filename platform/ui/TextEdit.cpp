/*
 * Opens a transaction on the storage's delegate, then an undo group, and closes them in the
 * opposite order, so the group lies inside the transaction. The delegate is looked up again at the
 * end, since the text may have gone meanwhile.
 */
#include "platform/ui/TextEdit.h"

#include "platform/layout/TextStorage.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"

TextEdit::TextEdit(TextStorage *storage, UndoManager *undoManager, const QString &name, QObject *guard)
    : m_storage(storage), m_undoManager(undoManager), m_guard(guard), m_guarded(guard != nullptr), m_name(name)
{
    if (TextStorageDelegate *d = owner())
        d->textStorageBeginTransaction(m_storage);
    if (m_undoManager)
        m_undoManager->beginUndoGrouping();
}

TextEdit::TextEdit(TextView &view, const QString &name)
    : TextEdit(view.textStorage(), view.allowsUndo() ? view.undoManager() : nullptr, name, view.group())
{
}

TextEdit::~TextEdit()
{
    TextStorageDelegate *d = owner();
    // What the transaction still owes joins its step.
    if (d)
        d->textStorageCompleteTransaction(m_storage);
    if (m_undoManager) {
        if (!m_name.isEmpty())
            m_undoManager->setActionName(m_name);
        m_undoManager->endUndoGrouping();
    }
    if (d)
        d->textStorageEndTransaction(m_storage);
}

TextStorageDelegate *TextEdit::owner() const
{
    // m_guarded tells a guard since destroyed from none given: m_guard is null in both cases.
    if (!m_storage || (m_guarded && !m_guard))
        return nullptr;
    return m_storage->delegate();
}
