/*
 * Keeps the state common to documents: file, change count and window. The undo manager's signals
 * feed updateChangeCount(), which moves the count up or down and tells listeners when the edited
 * state flips. A save takes a snapshot and a change token at the same moment, and markSaved()
 * later compares that token with the present state to decide whether the document is clean.
 */
#include "platform/ui/Document.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ContentType::filter() const
{
    QStringList motifs;
    for (const QString &e : extensions)
        motifs << QStringLiteral("*.") + e;
    return description + QStringLiteral(" (") + motifs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

Document::Document(QObject *parent) : QObject(parent), m_undo(new UndoManager(this))
{
    // An undo group closed outside undo and redo is one change; only the outermost group counts.
    connect(m_undo, &UndoManager::didCloseUndoGroup, this, [this] {
        if (m_undo->groupingLevel() == 0 && !m_undo->isUndoing() && !m_undo->isRedoing())
            updateChangeCount(Change::done);
    });
    connect(m_undo, &UndoManager::didUndo, this, [this] { updateChangeCount(Change::undone); });
    connect(m_undo, &UndoManager::didRedo, this, [this] { updateChangeCount(Change::redone); });
}

Document::~Document()
{
    // The window may have been deleted already, by a parent for instance; the QPointer is then
    // null and the delete does nothing.
    delete m_window.data();
}

QString Document::displayName() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    const QString base = QCoreApplication::translate("DocumentController", "Sans titre");
    return m_untitledNumber <= 1 ? base : base + QLatin1Char(' ') + QString::number(m_untitledNumber);
}

void Document::setFile(const QString &path, const ContentType &type)
{
    if (path == m_filePath && type.identifier == m_fileType.identifier)
        return;
    m_filePath = path;
    m_fileType = type;
    emit fileChanged();
}

void Document::setUntitledNumber(int n)
{
    if (n == m_untitledNumber)
        return;
    m_untitledNumber = n;
    // The number shows in the name only while there is no file.
    if (m_filePath.isEmpty())
        emit fileChanged();
}

Document::SaveData Document::snapshotForSaving()
{
    try {
        QByteArray bytes = dataForSaving();
        return [bytes] { return bytes; };
    } catch (...) {
        // A failure here is not thrown to the caller: it travels in the function and comes out
        // when the save calls it, so that it arrives where the bytes were expected.
        return [e = std::current_exception()]() -> QByteArray { std::rethrow_exception(e); };
    }
}

void Document::markSaved(const ChangeToken &token)
{
    const bool before = isEdited();
    // The serial is compared, not the count: with 3 changes saved, an undo and a new edit
    // meanwhile bring the count back to 3 though the contents differ, but the serial has moved on
    // by 2.
    if (m_changeSerial == token.serial) {
        m_changeCount = 0;
        m_changedWithoutUndo = false;
    } else {
        // Changed since the snapshot: what is on disk is not what is shown. The count goes on
        // from the saved state, and no undo makes the document clean before the next save.
        m_changeCount -= token.count;
        m_changedWithoutUndo = true;
    }
    emit changed();
    if (isEdited() != before)
        emit editedChanged(isEdited());
}

void Document::updateChangeCount(Change change)
{
    const bool before = isEdited();
    if (change != Change::cleared)
        ++m_changeSerial;
    switch (change) {
    case Change::done:
    case Change::redone:
        ++m_changeCount;
        break;
    case Change::undone:
        --m_changeCount;
        break;
    case Change::doneWithoutUndo:
        m_changedWithoutUndo = true;
        break;
    case Change::cleared:
        m_changeCount = 0;
        m_changedWithoutUndo = false;
        break;
    }
    emit changed();
    if (isEdited() != before)
        emit editedChanged(isEdited());
}

QWidget *Document::ensureWindow()
{
    if (!m_window)
        m_window = makeWindow();
    return m_window;
}
