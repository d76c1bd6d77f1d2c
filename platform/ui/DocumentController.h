#pragma once
// The document system of the app: makes new documents, opens files (off the main thread, with a
// progress notice that can cancel a long conversion), saves off the main thread, asks about
// unsaved changes before a document closes or the app quits, shows the French open-error and
// save-error alerts, keeps each window's title (file name and edited mark) and the
// recent-documents list.
//
//   DocumentController controleur(delegue);          // the app's kind of document
//   controleur.newDocument();                        // "Sans titre", its window shown
//   controleur.openDocument(QStringLiteral("/home/a/lettre.odt"));   // later: documentAdded
//   controleur.saveDocument(controleur.currentDocument(), [](bool ok) { … });   // once written
//   QObject::connect(&controleur, &DocumentController::quitApproved, qApp, &QCoreApplication::quit);
//
// Every save writes the one writable type: a document read from another type (or never saved)
// is saved through the save panel, under a name that always ends with that type's extension,
// so the file it was read from is never overwritten by a save.
//
// Saving: the document's snapshot is taken on the main thread (Document::snapshotForSaving),
// then its bytes are made and written on the controller's save thread (SaveQueue), one save
// after the other in the order asked, while the user goes on typing. The file is replaced whole
// or left as it was (AtomicFile); the document is clean afterwards only if nothing changed
// since its snapshot. Saves of a document that last more than a moment show a notice in its
// window ("Enregistrement de « … »…", which takes no keystroke from the document) until they
// end. A document is closed, and the app quits, only once its saves are done: a quit waiting
// for them says so in a window of its own, whose "Annuler" gives the app back as it was (the
// saves go on).
// Each document keeps its file's stamp (FileStamp) from its read or its last save: a save over
// a file that someone else wrote since (another program, another Velmora) asks first.
//
// The dialogs (file panels, prompts, alerts) are window-modal and asynchronous (QDialog::open):
// each operation that may ask the user reports its outcome through an optional callback. The
// file panels are Qt's own widgets, the same on every desktop. Names and reasons are shown as
// plain text.
//
// Everything runs on the main thread, except Document::read and the saves' writing.

#include "platform/ui/Document.h"
#include "platform/ui/SaveQueue.h"
#include "platform/ui/UserDefaults.h"

#include <QHash>
#include <QMessageBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


class DocumentController : public QObject {
    Q_OBJECT
public:
    // What the app tells the document system about its documents.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The types the open panel offers, in its order.
        virtual QList<ContentType> readableTypes() const = 0;
        // The type every save writes.
        virtual ContentType writableType() const = 0;
        // A fresh document, neither made untitled nor read yet. Main thread.
        virtual std::unique_ptr<Document> makeDocument() = 0;
        // Gives an alert that no window holds (an open failing at start) the app's look; one
        // held by a window takes that window's.
        virtual void themeDialog(QWidget *dialog) { (void)dialog; }
    };

    // The outcome of an operation that may wait for the user: true when it was done.
    using Done = std::function<void(bool)>;

    // Recent documents kept (most recent first).
    static constexpr int MaxRecentDocuments = 10;
    // Key of the recent list in the user defaults.
    static inline const QString RecentDocumentsKey = QStringLiteral("documentsRecents");

    explicit DocumentController(Delegate &delegate, UserDefaults &defaults = UserDefaults::standard(),
                                QObject *parent = nullptr);
    // Cancels the reads in progress and waits for their threads; closes every document without asking.
    ~DocumentController() override;

    // The first controller made that is still alive (the app's); null when there is none.
    static DocumentController *shared();

    // ---- types -----------------------------------------------------------------------------------
    QList<ContentType> readableTypes() const { return m_delegate.readableTypes(); }
    ContentType writableType() const { return m_delegate.writableType(); }
    // The readable type of a file: by its extension (any case), else, for a file whose contents
    // are text, the readable type whose MIME type is "text/plain"; none otherwise.
    std::optional<ContentType> typeForFile(const QString &path) const;
    // The open panel's filters: every readable type together, then each on its own.
    QStringList openFilters() const;

    // ---- documents -------------------------------------------------------------------------------
    // The open documents, in the order they were added.
    QList<Document *> documents() const;
    // The open document of that file (same file, however named); null when none.
    Document *documentForFile(const QString &path) const;
    // The document of the active window; null when the active window is no document's.
    Document *currentDocument() const;

    // A new untitled document in its own window (shown). Returns it.
    Document *newDocument();
    // Opens a file in its own window: reads it on a thread of its own, then shows it
    // (documentAdded). A file already open brings its window to the front; a file being read is
    // not read twice. A failure shows the open-error alert (and openFailed).
    void openDocument(const QString &path);
    void openDocuments(const QStringList &paths);
    // Reopens a copy of a document (a recovery copy): reads copyPath as copyType like a file, then
    // gives the document originalPath and originalType (untitled when originalPath is empty) and
    // marks it edited, so nothing reaches the original file before the user saves. opened gets the
    // document once shown, or null when the read failed (with its alert) or was cancelled.
    void openCopy(const QString &copyPath, const ContentType &copyType, const QString &originalPath,
                  const ContentType &originalType, std::function<void(Document *)> opened = {});
    // The open panel (readable types, several files); opens what the user chose.
    void showOpenPanel(QWidget *parent = nullptr);
    // Files being read now.
    QStringList readsInProgress() const;
    // Cancels the read of that file (as the notice's "Annuler" does); nothing when none.
    void cancelRead(const QString &path);

    // Saves to the document's file; a document never saved, or read from a type other than the
    // writable one, goes through the save panel instead. When the file changed on disk since
    // the document read or last saved it, asks first ("Remplacer", "Enregistrer sous…",
    // "Annuler"). With saves of it under way, starts once they are written. done(true) once
    // written.
    void saveDocument(Document *document, Done done = {});
    // The save panel, proposing the document's name with the writable extension.
    void saveDocumentAs(Document *document, Done done = {});
    // Writes the document as it is now to path (the writable extension added when missing), on
    // the save thread; then the document belongs to that file, and is clean unless it changed
    // meanwhile (documentSaved). A failure shows the save-error alert, leaves any existing file
    // as it was and the document edited (saveFailed). done(true) once written.
    void writeDocument(Document *document, const QString &path, Done done = {});
    // Saves of that document (of any, for null) asked for and not finished yet.
    bool isSaving(Document *document = nullptr) const;
    // Blocks until every save asked for is written and its outcome handled (tools, benchmarks).
    void waitForSaves();

    // Closes the document and its window, asking first when it has unsaved changes
    // ("Enregistrer", "Ne pas enregistrer", "Annuler"). done(true) once closed. With a save of
    // it under way, waits for it; a save that fails keeps the document open (done(false)).
    void closeDocument(Document *document, Done done = {});
    // Asks about each document with unsaved changes in turn; unless the user cancels, closes every
    // document and emits quitApproved. Reads in progress are cancelled; the saves under way are
    // waited for (with the window that says so: a quit asked again meanwhile brings it forward
    // and is done(false) at once), and one that fails stops the quit. done(true) when approved.
    void requestQuit(Done done = {});
    // From requestQuit until the user cancels it (or for good once approved): the documents
    // that close meanwhile close because the app is ending.
    bool quitRequested() const { return m_quitRequested; }

    // ---- recent documents ------------------------------------------------------------------------
    // Paths, most recent first (also files that no longer exist: the reader of the list decides).
    QStringList recentDocuments() const;
    void noteRecentDocument(const QString &path);
    void clearRecentDocuments();

signals:
    // The document is ready and its window shown.
    void documentAdded(Document *document);
    // The document is closing; it is deleted right after.
    void documentRemoved(Document *document);
    // The document was written to its file.
    void documentSaved(Document *document);
    void openFailed(const QString &path, const QString &reason);
    // The open-error alert of that file was dismissed.
    void openAlertClosed(const QString &path);
    void saveFailed(Document *document, const QString &reason);
    void recentDocumentsChanged();
    // Every document is closed after the quit review: the app may end.
    void quitApproved();
    // The notice of a read that takes long, or of a conversion, is shown.
    void readNoticeShown(const QString &path);
    // The window of a quit that waits for saves under way is shown.
    void quitWaitShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Read;
    enum class Answer { save, discard, cancel };
    enum class Replace { replace, saveAs, cancel };

    void startRead(std::unique_ptr<Read> read);
    void finishRead(Read *read);
    void addDocument(std::unique_ptr<Document> document);
    // Closes the window (which removes the document), or removes a document without window.
    void finishClose(Document *document);
    void removeDocument(Document *document);
    void updateTitle(Document *document);
    // A question about the document, made window-modal in its window brought forward (or
    // application-modal without one); the caller adds the buttons and opens it. answered gets
    // the role of the button clicked. Null when a question about it is open already.
    QMessageBox *question(Document *document, const QString &title, const QString &text, const QString &detail,
                          std::function<void(QMessageBox::ButtonRole clicked)> answered);
    void askToSave(Document *document, std::function<void(Answer)> answer);
    // The question before a save replaces a file written by someone else since.
    void askToReplace(Document *document, std::function<void(Replace)> answer);
    void reviewForQuit(QList<QPointer<Document>> left, Done done);
    void finishSave(Document *document, const QString &path, const Document::ChangeToken &token,
                    const SaveQueue::Outcome &outcome);
    // Runs then once the saves of that document (of every document, for null) are finished.
    void afterSaves(Document *document, std::function<void()> then);
    void runWaiters();
    // The notice of a document's saves: made with its first save (shown after a moment),
    // closed when its last one ends.
    void noteSaving(Document *document, const QString &path);
    void endSavingNotice(Document *document);
    QMessageBox *alert(QWidget *parent, const QString &text, const QString &reason);
    int nextUntitledNumber() const;
    static QString normalPath(const QString &path);

    Delegate &m_delegate;
    UserDefaults &m_defaults;
    std::vector<std::unique_ptr<Document>> m_documents;
    std::vector<std::unique_ptr<Read>> m_reads;
    std::unique_ptr<SaveQueue> m_saves;
    QHash<Document *, int> m_saving;    // saves asked for and not finished, by document
    QHash<Document *, int> m_failures;  // saves that failed, by document
    int m_allFailures = 0;
    struct Waiter {
        QPointer<Document> document;
        bool all = false;  // waits for every save
        std::function<void()> then;
    };
    QList<Waiter> m_waiters;
    QHash<Document *, QPointer<QProgressDialog>> m_saveNotices;
    QPointer<QProgressDialog> m_quitWait;  // the window of a quit waiting for saves
    QList<Document *> m_closing;    // windows allowed to close
    QList<Document *> m_asking;     // a prompt is open for them
    bool m_quitRequested = false;
};
