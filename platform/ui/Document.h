#pragma once
// One document of the document system (DocumentController): its file, its content type, its
// undo manager, whether it has unsaved changes, and the window that shows it. The app derives
// its own document from it and gives it four things: how a new document starts, how a file is
// read, the bytes a save writes, and the window.
//
//   class MonDocument : public Document {
//       void makeUntitled() override;                                   // main thread
//       void read(const QString &path, const ContentType &type,
//                 const std::atomic_bool &cancelled) override;          // reading thread
//       QByteArray dataForSaving() override;                            // main thread
//       SaveData snapshotForSaving() override;      // optional: main thread, then a worker
//       QWidget *makeWindow() override;                                 // main thread, once
//   };
//
// Unsaved changes are counted as the other platform's documents count them: an undo group
// closed outside undo and redo is one change done, an undo one change undone, a redo one
// change redone, a save clears the count; the document is edited while the count is not 0,
// so undoing back to the saved state makes it clean again. A save writes what the document
// was when it began (its snapshot, with the changeToken() of that moment): when it ends, the
// document is clean only if nothing changed meanwhile (markSaved).

#include "platform/file/FileStamp.h"
#include "platform/ui/UndoManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>

// A kind of file the document system reads or writes.
struct ContentType {
    QString identifier;       // "org.openxmlformats.wordprocessingml.document"
    QString description;      // French name in the file dialogs: "Document Word"
    QStringList extensions;   // lower case, no dot; a saved file takes the first
    QString mimeType;         // "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
    bool lengthyRead = false; // reading goes through a conversion: the progress notice shows at once

    bool isValid() const { return !identifier.isEmpty(); }
    // "Document Word (*.docx)"
    QString filter() const;
    bool operator==(const ContentType &o) const { return identifier == o.identifier; }
};

// A failure to read or write a document, with its French explanation for the user.
class DocumentError : public std::exception {
public:
    explicit DocumentError(QString reason) : m_reason(std::move(reason)), m_utf8(m_reason.toUtf8()) {}
    const QString &reason() const { return m_reason; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_reason;
    QByteArray m_utf8;
};

class Document : public QObject {
    Q_OBJECT
public:
    // done, undone, redone: counted as above. doneWithoutUndo: a change that no undo takes back;
    // the document stays edited until saved, whatever is undone. cleared: saved.
    enum class Change { done, undone, redone, doneWithoutUndo, cleared };

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // ---- what the app's document gives -------------------------------------------------------
    // Fills a new, untitled document. Main thread.
    virtual void makeUntitled() = 0;
    // Reads the file at path, of the given type. Runs on a thread of its own before the document
    // is shown: it may touch only this object's own data (no signal, no child object). Throws
    // DocumentError (or any std::exception) on failure. Once `cancelled` turns true the result is
    // dropped, so a long read should stop early.
    virtual void read(const QString &path, const ContentType &type, const std::atomic_bool &cancelled) = 0;
    // The bytes of the file a save writes, in the controller's writable type. Main thread.
    // Throws DocumentError (or any std::exception) on failure.
    virtual QByteArray dataForSaving() = 0;
    // What a save writes, taken now on the main thread: a function that a worker thread calls
    // once to make the bytes of dataForSaving(), touching nothing but what it holds, so that
    // the document can be edited meanwhile. It throws as dataForSaving() does. By default the
    // bytes are made at once and the function gives them (or throws what was thrown).
    using SaveData = std::function<QByteArray()>;
    virtual SaveData snapshotForSaving();
    // The window of the document, made once, on the main thread, when the document is ready.
    // The document owns it (it is deleted with the document).
    virtual QWidget *makeWindow() = 0;

    // ---- file ----------------------------------------------------------------------------------
    // Empty while the document has never been saved or read.
    QString filePath() const { return m_filePath; }
    // The type of the file it was read from or last saved as; invalid while untitled.
    const ContentType &fileType() const { return m_fileType; }
    // The file's name ("lettre.docx"), or "Sans titre", "Sans titre 2", … while untitled.
    QString displayName() const;
    // Set by the controller after a read or a save.
    void setFile(const QString &path, const ContentType &type);
    // The number that tells untitled documents apart (1 shows no number). Set by the controller.
    void setUntitledNumber(int n);
    // The file as this document last saw it on disk: when it was read, or when this document
    // last saved it; invalid while untitled or unknown. A save asks before it replaces a file
    // that differs from it. Set by the controller.
    const FileStamp &fileStamp() const { return m_fileStamp; }
    void setFileStamp(const FileStamp &stamp) { m_fileStamp = stamp; }

    // ---- changes -------------------------------------------------------------------------------
    bool isEdited() const { return m_changeCount != 0 || m_changedWithoutUndo; }
    void updateChangeCount(Change change);
    // The changes at a moment: taken with a save's snapshot.
    struct ChangeToken {
        quint64 serial = 0;  // changes counted so far, of every kind
        int count = 0;       // the change count then
    };
    ChangeToken changeToken() const { return {m_changeSerial, m_changeCount}; }
    // A save of the document as it was at `token` reached its file: the document is clean when
    // nothing changed since; otherwise it stays edited until the next save.
    void markSaved(const ChangeToken &token);
    // The document's undo manager; its groups count as changes (see above).
    UndoManager *undoManager() const { return m_undo; }

    // ---- window --------------------------------------------------------------------------------
    // The window once made (null before, or after it was deleted).
    QWidget *window() const { return m_window; }
    // Makes the window on first call (makeWindow) and returns it.
    QWidget *ensureWindow();

signals:
    void editedChanged(bool edited);
    // Any change of the change count (an edit, an undo, a redo, a save).
    void changed();
    // The file path, its type or the display name changed.
    void fileChanged();

private:
    QString m_filePath;
    ContentType m_fileType;
    FileStamp m_fileStamp;
    int m_untitledNumber = 1;
    int m_changeCount = 0;
    quint64 m_changeSerial = 0;
    bool m_changedWithoutUndo = false;
    UndoManager *m_undo;
    QPointer<QWidget> m_window;
};
