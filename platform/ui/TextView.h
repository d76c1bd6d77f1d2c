#pragma once
// An editable view of one text container of a layout manager, as an item of the page scene.
//
// The TextViews of one LayoutManager are made on one TextViewGroup, owned by whoever owns the
// views, that holds ONE selection, one set of typing attributes, the input-method preedit and
// the typing-coalescing state: the caret, the arrow keys and mouse selection cross from
// container to container (column to column, page to page) while the text stays a single flow.
// Item coordinates are the container's (points, origin at its top-left corner); place the item
// where the container's text should appear.
//
// The change protocol (what subclasses override, and what the view's entries, replaceText and
// changeInPlace, call around each change of the text storage): shouldChangeText(range,
// replacement) checks the change (the delegate may veto) and records the undo of the change it
// was told of; it never makes the change. A replacement of std::nullopt means "attributes
// only". didChangeText() then notices it (the repaint of what moved). A controller's command
// checks first, then opens the one bracket of edits, TextEdit (TextEdit.h), naming its step,
// and changes the text through an entry:
//   if (!view->canChangeText(range, std::nullopt))     // the check alone: records nothing
//       return;
//   view->breakUndoCoalescing();
//   TextEdit etape(*view, name);                       // one step, one transaction of the owner
//   view->changeInPlace(range, [&](TextStorage &t) { t.addAttribute(…, range); });
// An entry used with no bracket open is one unnamed step of its own. Several changes that make
// one step (a tracked deletion run by run, a command editing several places) are bracketed
// alike. Typing (insertText from keys and
// input methods, Backspace/Delete) coalesces into one undo step named "Frappe" until
// breakUndoCoalescing(), a caret move or any other step.
// A text storage with a recorder (the document's) records the undo of its text there: the
// views then record only the step (group, name, typing coalescing) and the selection that an
// undo or a redo gives back. The views' undo actions are registered with the layout manager as
// target and outlive the views: when every view is replaced by new ones made on the same group (pages rebuilt), undo
// and redo go on in the new views; once the group is gone they do nothing. Whoever destroys a
// layout manager while its undo manager lives on calls undoManager->removeAllActions(layoutManager)
// first.
//
// Keyboard: characters, Return (line feed with the typing attributes), Tab, Backspace/Delete
// (Ctrl: by word), arrows, Home/End (Ctrl: document; Ctrl+Home shows the top of what the text
// stands on), Page Up/Down, Ctrl+Left to the start of the word, Ctrl+Right to the start of the
// next one; Shift extends; Ctrl+A/C/X/V/Z, Ctrl+Shift+Z and Ctrl+Y. Mouse: click (on an inline
// attachment: selects it; below the last line: the end of the text), Shift+click, drag across
// containers, double click (word), triple click (paragraph), a press beside the views
// (pressBesideText). Clipboard: plain text plus, inside the application, the attributed text
// under PrivateMimeType.
//
// The view's own editing (typed text, Backspace and Delete, cut) is decided in one place,
// makeChange, which a subclass that makes such changes otherwise (tracked changes) overrides;
// every change a view makes to its text goes through one entry, replaceText.
//
// The caret (blinking) and the selection are painted only on screen (a view's widget, or a
// QImage/QPixmap); PDF and print devices get the text alone, with whatever drawing options a
// subclass adds for them (configureDrawing).

#include "platform/layout/LayoutManager.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/TextViewGroup.h"
#include "platform/ui/UndoManager.h"

#include <QGraphicsObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class TextContainer;
class TextStorage;
class TextView;
class QMimeData;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Veto of a change (replacement nullopt: attributes only).
    virtual bool textViewShouldChangeText(TextView *, Range /*range*/, const std::optional<QString> & /*replacement*/)
    { return true; }
    // The undo manager the view registers on (null: the view's own, see setUndoManager).
    virtual UndoManager *undoManagerForTextView(TextView *) { return nullptr; }
    // A click on a link; true when handled (the view then does nothing more with the click).
    virtual bool textViewClickedOnLink(TextView *, const AttributeValue & /*link*/, int /*index*/) { return false; }
    virtual void textViewDidChangeSelection(TextView *, Range /*oldRange*/) {}
    virtual void textViewDidChangeText(TextView *) {}
};

class TextView : public QGraphicsObject {
    Q_OBJECT
public:
    // Clipboard type of attributed text copied inside the application (TextArchive bytes).
    static const QString PrivateMimeType;
    // Undo action names of the view's own edits.
    static QString typingActionName();   // "Frappe"
    static QString cutActionName();      // "Couper"
    static QString pasteActionName();    // "Coller"

    enum class Movement {
        Left, Right, Up, Down, WordLeft, WordRight, LineStart, LineEnd,
        DocumentStart, DocumentEnd, PageUp, PageDown,
    };
    // The view's own edits, as makeChange is asked for them.
    enum class EditKind { Typing, DeleteBackward, DeleteForward, Cut };

    // The view joins group; container must belong to the group's layout manager, whose text
    // storage is set (else the view stays inert: it shows and edits nothing).
    TextView(TextViewGroup *group, std::shared_ptr<TextContainer> container, QGraphicsItem *parent = nullptr);
    ~TextView() override;

    TextContainer *textContainer() const { return m_container.get(); }
    // The group the view belongs to (null: none, or it is gone).
    TextViewGroup *group() const { return m_group; }
    LayoutManager *layoutManager() const;
    TextStorage *textStorage() const;
    // Every view of the group, in container order (this one included).
    QList<TextView *> groupViews() const;
    // The view of the group showing the container that holds a caret position.
    TextView *viewForCharacterIndex(int index) const;

    // ---- configuration ---------------------------------------------------------------------
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }
    TextViewDelegate *delegate() const { return m_delegate; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool allowsUndo() const { return m_allowsUndo; }
    void setAllowsUndo(bool allows) { m_allowsUndo = allows; }
    // The delegate's undo manager when it gives one, else this one (not owned).
    UndoManager *undoManager() const;
    void setUndoManager(UndoManager *undoManager) { m_undoManager = undoManager; }
    QColor insertionPointColor() const { return m_caretColor; }
    void setInsertionPointColor(const QColor &c) { m_caretColor = c; }
    bool drawsScreenMarks() const { return m_screenMarks; }
    void setDrawsScreenMarks(bool on) { m_screenMarks = on; update(); }

    // ---- selection and typing attributes (shared by the group) ------------------------------
    Range selectedRange() const;
    // Selects range (clamped to the text); the typing attributes follow the text there.
    void setSelectedRange(Range range);
    // The fixed end of the selection when it is extended (Shift).
    int selectionAnchor() const;
    Attributes typingAttributes() const;
    void setTypingAttributes(const Attributes &attributes);
    void selectAll();

    // ---- change protocol ---------------------------------------------------------------------
    virtual bool shouldChangeText(Range range, const std::optional<QString> &replacement);
    virtual void didChangeText();
    // The check alone of shouldChangeText: the view is editable and shows a text, and its
    // delegate does not veto the change. Records and notes nothing (a command asks it before
    // it opens its bracket).
    bool canChangeText(Range range, const std::optional<QString> &replacement);
    // Inserts (replaces replacementRange, or the selection when its location is NotFound) with
    // the typing attributes, as typing.
    virtual void insertText(const QString &text, Range replacementRange = Range(Range::NotFound, 0));
    // Inserts attributed text in place of the selection (paste, controllers).
    virtual void insertAttributedText(const AttributedString &text, const QString &actionName = QString());
    void breakUndoCoalescing();
    // The one entry of a view's text changes: range (clamped) replaced by content (empty: a
    // deletion), checked first (shouldChangeText; as typing when typing is set, which coalesces
    // into the typing step), then notified (didChangeText). Returns the end of the new text, or
    // none when the check refused. makeChange, insertAttributedText and a subclass's own edits
    // (tracked changes, rich content) decide what to replace and change the text through it.
    std::optional<int> replaceText(Range range, const AttributedString &content, bool typing = false);
    // The entry of a change a controller makes with its own calls on the text storage
    // (attributes run by run, list markers rewritten): range, what it touches, is checked and
    // recorded as an attributes-only change (shouldChangeText with no replacement: the view's
    // own check, never a tracked change), change runs as one batch of the storage's edits, then
    // the change is noticed (didChangeText). Returns false, having changed nothing, when the
    // check refused.
    bool changeInPlace(Range range, const std::function<void(TextStorage &)> &change);

    // ---- commands ---------------------------------------------------------------------------
    void insertNewline();
    void insertTab();
    void deleteBackward();
    void deleteForward();
    void deleteWordBackward();
    void deleteWordForward();
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    void moveCaret(Movement movement, bool extendSelection = false);
    // Word and paragraph around a character (double and triple click).
    Range wordRangeAt(int index) const;
    Range paragraphRangeAt(int index) const;

    // ---- focus, geometry, scrolling -----------------------------------------------------------
    bool isFirstResponder() const;
    void makeFirstResponder();
    // Caret rect of a position in this view's coordinates (null when another container holds it).
    QRectF caretRect(int index) const;
    // The caret position nearest to a point in this view's coordinates (no farther than the
    // group's reachableEnd).
    int characterIndexForPoint(QPointF point) const;
    // The caret position nearest to a scene point, looking at every view of the group.
    int characterIndexForScenePoint(QPointF scenePoint) const;
    // A press beside the text, at a scene point that no view of the group covers (a page's
    // margin, the space around the pages): the caret goes to the nearest place in the text
    // (characterIndexForScenePoint; Shift extends the selection) and the view showing it takes
    // the keyboard, as a press in that view would. Returns that view, which selects on from
    // there as dragBesideText follows the pointer, up to the release; null when the group
    // shows no text.
    TextView *pressBesideText(QPointF scenePoint, Qt::KeyboardModifiers modifiers);
    void dragBesideText(QPointF scenePoint, bool released = false);
    // Scrolls the scene's views so that the start of range is visible.
    void scrollRangeToVisible(Range range);
    // Repaints every view of the group (after edits made without the change protocol).
    void updateGroup();
    // Fits the item to its container (to its text where the container is unlimited).
    void updateBounds();

    // Input-method text being composed (empty when none).
    QString preeditString() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void selectionChanged(TextView *view);
    void textChanged(TextView *view);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool sceneEvent(QEvent *event) override;

    // The one step where the view's own editing changes the text: range replaced by text (typed
    // text, with the typing attributes; empty for a deletion or a cut), checked first, recorded
    // for undo (typing and deletions coalesce) and notified (didChangeText). Returns where the
    // caret goes (after the new text), or none when the check refused.
    virtual std::optional<int> makeChange(Range range, const QString &text, EditKind kind);
    // After typed text went in (makeChange, as typing): the caret at end, the typing attributes
    // kept as they were (a line feed must not take the next paragraph's), the caret shown.
    void caretAfterTyping(int end);
    // Typed text as it goes in: with the typing attributes (none for a deletion).
    AttributedString typedText(const QString &text) const
    {
        return text.isEmpty() ? AttributedString() : AttributedString(text, typingAttributes());
    }
    // The options the view's container is drawn with (screen or not, exposed rect); a subclass
    // may add to them, as the marks PDF and print output draw.
    virtual void configureDrawing(LayoutManager::DrawOptions &options) const { Q_UNUSED(options); }
    // Copies of the selection for the clipboard; subclasses may add formats.
    virtual QMimeData *mimeDataForRange(Range range) const;
    // Text to insert for clipboard data (invalid: nothing usable).
    virtual std::optional<AttributedString> attributedTextFromMimeData(const QMimeData *data) const;

private:
    void setSelection(int anchor, int active, bool userMove);
    // Deletes ranges of the text (apart from one another, in any order) as one step; a caret
    // left inside hidden text goes back to where something is shown.
    void deleteRanges(const QList<Range> &ranges, EditKind kind);
    void deleteRange(Range range, EditKind kind);
    int movedIndex(Movement movement, int from, bool extending);
    int verticalMove(int from, int direction);
    // The selection follows a drag to a scene point (after a press in a view or beside them).
    void dragTo(QPointF scenePoint);
    int pageMove(int from, int direction);
    void followCaret();
    bool onScreen(QPainter *painter, QWidget *widget) const;
    QFont typingFont() const;

    std::shared_ptr<TextContainer> m_container;
    QPointer<TextViewGroup> m_group;
    TextViewDelegate *m_delegate = nullptr;
    QPointer<UndoManager> m_undoManager;
    QColor m_caretColor = QColor::fromRgbF(0.1, 0.1, 0.1);
    bool m_editable = true;
    bool m_selectable = true;
    bool m_allowsUndo = true;
    bool m_screenMarks = true;
    QRectF m_bounds;
    // mouse
    enum class Granularity { Character, Word, Paragraph };
    Granularity m_granularity = Granularity::Character;
    int m_dragOrigin = -1;
    Range m_dragOriginRange;
    bool m_dragging = false;
    qint64 m_lastDoubleClickMs = -1;
    QPointF m_lastDoubleClickPos;
};
