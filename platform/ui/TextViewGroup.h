#pragma once
// What the text views of one layout manager share: one selection, one set of typing
// attributes, the input-method preedit, the caret's blink and the typing-coalescing state.
// The caret, the arrow keys and mouse selection cross from view to view (column to column,
// page to page) because every view of the flow reads and moves this one state.
//
// The group is owned by whoever owns the views (a page canvas, the set of columns of a page
// flow) and outlives them: views come and go (pages rebuilt) and the new ones, made on the
// same group, go on with its undo steps. Undo actions registered by the views refer to the
// group weakly: once it is destroyed they do nothing. Destroying the group before its views
// leaves those views inert (they show and edit nothing more).
//
//   TextViewGroup group(&layoutManager);
//   auto *view = new TextView(&group, container, pageItem);
//
// Besides what owners use (selection, typing attributes, the views in container order), the
// group keeps the editing state of its views: undo records with their coalescing, the pending
// repaint of an edit, the goal column of vertical moves. TextView calls those parts; other
// code should go through TextView's change protocol.

#include "platform/text/AttributedString.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <memory>
#include <optional>

class LayoutManager;
class TextContainer;
class TextStorage;
class TextView;
class UndoManager;

class TextViewGroup : public QObject {
    Q_OBJECT
public:
    // layoutManager must outlive the group's views (the undo steps of a layout manager that
    // goes are removed from its undo manager first, see TextView).
    explicit TextViewGroup(LayoutManager *layoutManager, QObject *parent = nullptr);
    ~TextViewGroup() override;

    LayoutManager *layoutManager() const { return m_layoutManager; }
    TextStorage *textStorage() const;
    int textLength() const;

    // ---- what owners use --------------------------------------------------------------------
    // The group's views in container order.
    QList<TextView *> views() const;
    // The view showing the container that holds a caret position (null: none shows it).
    TextView *viewForCharacterIndex(int index) const;
    // The view holding keyboard focus (null: none).
    TextView *focusView() const;
    bool hasFocus() const { return focusView() != nullptr; }
    Range selectedRange() const;
    int selectionAnchor() const;
    // The moving end of the selection (where the caret is when it extends).
    int selectionActive() const;
    Attributes typingAttributes() const { return m_typing; }
    void setTypingAttributes(const Attributes &attributes);
    // The text ends with its last paragraph: the empty line after its last line feed, where the
    // text system lets a caret stand, is no place that moves and clicks take the caret to (an
    // edit may leave it there, as Return at the very end of a text without a last line feed
    // does), unless that line feed ends a table's cell: the line is then the place to type after
    // the table. Off by default.
    void setEndsWithLastParagraph(bool on) { m_endsWithLastParagraph = on; }
    bool endsWithLastParagraph() const { return m_endsWithLastParagraph; }
    // The farthest caret position that moves and clicks reach: the text's length, or the end of
    // the last paragraph before its line feed when the text ends with it (above).
    int reachableEnd() const;
    // Keys whose characters typing never continues (a caret after such a character types with
    // its neighbours' attributes instead); none by default.
    void setAttributesNotContinued(const QStringList &keys) { m_notContinued = keys; }
    QString preeditString() const { return m_preedit; }
    int preeditCursor() const { return m_preeditCursor; }
    // Whether the blinking caret is in its visible phase.
    bool caretPhaseOn() const { return m_caretOn; }
    // Repaints every view.
    void updateViews();

    // ---- what the views use -----------------------------------------------------------------
    void addView(TextView *view);
    void removeView(TextView *view);
    // Moves the selection (clamped); the typing attributes follow the text there unless a typed
    // change is under way. Repaints what changed and restarts the blink. Returns the old range.
    Range moveSelection(int anchor, int active);
    // The x a run of vertical moves keeps to (NaN: none yet).
    double goalX() const { return m_goalX; }
    void setGoalX(double x) { m_goalX = x; }
    void forgetGoalX();
    // A typed change (keys, input methods) is under way: it coalesces into one undo step and
    // keeps the typing attributes.
    bool isTyping() const { return m_typingChange; }
    void setTyping(bool typing) { m_typingChange = typing; }
    void setPreedit(const QString &text, int cursor);
    void restartBlink();

    // Records the undo of replacing range by newLength characters, before the text changes:
    // extends the typing step it continues, else opens an undo group (when none is open) and
    // registers the undo. A storage with a recorder (TextStorageRecorder) records the undo of
    // its text itself: the group then records only the selection that undo gives back, and
    // still makes the step (its group, its name "Frappe", typing coalescing). Also notes where
    // the edit is for the repaint that follows.
    void willChange(UndoManager *undoManager, Range range, int newLength);
    // Notes where an edit is about to happen, for the repaint that follows (no undo).
    void noteEdit(Range range);
    // After the text changed: closes the undo group willChange opened, resizes the views and
    // repaints what the edit moved.
    void didChange();
    // Views whose bounds were fitted again after edits, since the group was made.
    qint64 boundsFitted() const { return m_boundsFitted; }
    // Ends the coalescing of typing into the current undo step.
    void breakTypingCoalescing(UndoManager *undoManager);

signals:
    // The selection of the group moved (view: the view that moved it).
    void selectionChanged(TextView *view);

private:
    struct UndoRecord;
    struct ReplaySelection;
    void applyUndo(const QPointer<UndoManager> &undoManager, const std::shared_ptr<UndoRecord> &record);
    void registerUndo(UndoManager *undoManager, const std::shared_ptr<UndoRecord> &record);
    void markStep(UndoManager *undoManager, const std::shared_ptr<UndoRecord> &record);
    TextView *primaryView() const;
    void updateCaretAt(int index);
    void updateRange(Range range);
    void updateAfterEdit(int location);
    void closeOpenedUndoGroup();
    // After an undo or a redo whose text the storage's recorder gave back: selects what the
    // changes the group made in the step put back (see ReplaySelection).
    void showReplayedChange(bool undone);
    void resetForNewViews();
    // Fits the views' bounds to their containers after an edit.
    void fitBounds();

    LayoutManager *m_layoutManager = nullptr;
    QList<TextView *> m_views;
    QMultiHash<const TextContainer *, TextView *> m_viewsOfContainer;  // a view's container is its own for life
    // The views whose bounds follow their text (containers without a limit), the container
    // resizes the views were last all fitted after, and whether a view came or went since.
    QList<TextView *> m_boundsFromText;
    quint64 m_boundsFittedAt = 0;
    bool m_boundsStale = true;
    qint64 m_boundsFitted = 0;
    int m_anchor = 0;
    int m_active = 0;
    Attributes m_typing;
    QStringList m_notContinued;
    bool m_endsWithLastParagraph = false;
    double m_goalX;
    bool m_typingChange = false;
    std::shared_ptr<UndoRecord> m_typingRecord;
    QPointer<UndoManager> m_openedGroupOn;
    // The undo manager whose replays the group follows (the steps it marked with the selection
    // to give back).
    QPointer<UndoManager> m_replayWatched;
    QString m_preedit;
    int m_preeditCursor = 0;
    QTimer m_blink;
    bool m_caretOn = true;
    // The edit being made: lowest location changed since the last change notice, and where
    // the next paragraph was on screen before it (to see whether the text below moved).
    int m_pendingEdit = -1;
    bool m_pendingComplex = false;
    int m_lengthBefore = 0;
    int m_nextParagraphBefore = 0;
    QRectF m_nextParagraphRect;
    TextContainer *m_nextParagraphContainer = nullptr;
    QRectF m_paragraphRectBefore;
    TextContainer *m_paragraphContainerBefore = nullptr;
};
