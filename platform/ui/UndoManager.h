#pragma once
// Undo and redo with groups, action names and typing coalescing.
//
// Semantics (these differ from QUndoStack):
// * Actions are plain closures registered one by one. Undoing a group runs its actions in
//   reverse order of registration; whatever they register while undoing lands on the REDO
//   stack (in a group carrying the undone group's name), and whatever is registered while
//   redoing lands on the UNDO stack. An action therefore registers its own inverse, and undo
//   and redo alternate through it.
// * Everything registered in one turn of the event loop is one group (groupsByEvent, on by
//   default): the first registration outside any group opens a group that closes at the next
//   turn of the event loop (or when undo()/redo() is called), or sooner, when the owner of the
//   edits ends its outermost transaction (closeEventGroup). beginUndoGrouping() and
//   endUndoGrouping() make groups explicitly; groups nest, and an inner group belongs to the
//   outer one. A group that closes empty is dropped.
// * A new registration (neither undoing nor redoing) empties the redo stack.
// * Each top-level group carries an action name; setActionName() names the group being built,
//   or, when none is open, the last closed one (on the redo stack while undoing).
// * Typing coalescing: a text view marks its typing group with a key
//   (setCoalescingKey); while isCoalescingWith(key) holds, the view extends that group's record
//   instead of registering again. breakCoalescing(), an undo, a redo or any later group ends it.
//
//   UndoManager um;
//   um.registerUndo(this, [=] { setValue(old); });   // setValue registers its own inverse
//   um.setActionName(QStringLiteral("Gras"));
//   um.undo();   // runs the closure; the redo stack now holds "Gras"
//
// All calls happen on the thread that owns the object (the GUI thread).

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class UndoManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(QString undoActionName READ undoActionName NOTIFY undoActionNameChanged)
    Q_PROPERTY(QString redoActionName READ redoActionName NOTIFY redoActionNameChanged)

public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // ---- registration ----------------------------------------------------------------------
    // target identifies the actions for removeAllActions(target); it may be null.
    void registerUndo(const void *target, Action action);
    void registerUndo(Action action) { registerUndo(nullptr, std::move(action)); }
    // As registerUndo, except that with no group open an action that follows a change which
    // typing coalescing put into the last step (the step is still coalescing) joins that step:
    // what the text system does to a typed character belongs to the typing.
    void registerUndoJoiningTyping(const void *target, Action action);
    void setActionName(const QString &name);

    void beginUndoGrouping();
    void endUndoGrouping();
    // Closes the group that the current event opened by itself (the first registration outside
    // any group), unless a group opened explicitly is still open inside it. Whoever owns the
    // edits calls it when the outermost of its transactions ends: the step is then whole at
    // once, not at the next turn of the event loop (which still closes a group nobody closed).
    void closeEventGroup();
    // Open groups (0 when none; 1 inside the automatic group of the current event).
    int groupingLevel() const;
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }

    // Registrations are ignored while disabled (calls nest).
    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration() { if (m_disabled > 0) --m_disabled; }
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    // Top-level groups kept on the undo stack; 0 means no limit. Older groups are dropped.
    int levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(int levels);

    // ---- undo / redo -------------------------------------------------------------------------
    bool canUndo() const;
    bool canRedo() const;
    // Undoes the last top-level group (closing the automatic group of the current event
    // first). Does nothing inside an explicit group or while undoing or redoing.
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    QString undoActionName() const;
    QString redoActionName() const;
    // Menu titles: "Annuler" / "Rétablir", followed by the action name when there is one.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    int undoCount() const { return int(m_undoStack.size()); }
    int redoCount() const { return int(m_redoStack.size()); }

    void removeAllActions();
    // Removes the actions registered with target; groups left empty go.
    void removeAllActions(const void *target);

    // ---- typing coalescing --------------------------------------------------------------------
    // Marks the group that receives registrations now (the open top-level group, else the last
    // closed group of the undo stack) with key.
    void setCoalescingKey(const void *key);
    // True when the top of the undo stack (or the open top-level group) carries key and nothing
    // ended the coalescing since.
    bool isCoalescingWith(const void *key) const;
    void breakCoalescing();

    // ---- what a step carries besides its actions ------------------------------------------------
    // Whoever makes a part of a step can leave a mark on it, one per owner (a text view: the
    // selection that replaying the step gives back). The mark goes on the group that receives
    // registrations now (as setActionName); replaying a step hands its marks to the step that the
    // replay builds on the other stack, and replayedStepMark gives them while didUndo or didRedo
    // is heard.
    void setStepMark(const void *owner, std::shared_ptr<void> mark);
    std::shared_ptr<void> stepMark(const void *owner) const;
    std::shared_ptr<void> replayedStepMark(const void *owner) const;

    // Actions held on both stacks and in the open groups.
    int actionCount() const;

signals:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void undoActionNameChanged(const QString &name);
    void redoActionNameChanged(const QString &name);
    // Any change of the stacks or names.
    void changed();
    void didOpenUndoGroup();
    void didCloseUndoGroup();
    void willUndo();
    void didUndo();
    void willRedo();
    void didRedo();

private:
    struct Group;
    struct Item {
        const void *target = nullptr;
        Action action;                  // a leaf
        std::unique_ptr<Group> group;   // or a nested group
    };
    using Marks = std::vector<std::pair<const void *, std::shared_ptr<void>>>;
    struct Group {
        QString name;
        std::vector<Item> items;
        const void *coalescingKey = nullptr;
        Marks marks;
        int actionCount() const;
        bool isEmpty() const;
        bool removeTarget(const void *target);  // true when something left
    };

    std::vector<std::unique_ptr<Group>> &targetStack() { return m_undoing ? m_redoStack : m_undoStack; }
    Group *topLevelTarget();   // the group receiving setActionName
    const Group *topLevelTarget() const;
    static std::shared_ptr<void> markOf(const Marks &marks, const void *owner);
    void openGroup();
    void closeGroup();
    bool readyToReplay(const char *refusal);
    void scheduleEventGroupEnd();
    void runGroup(Group &group);
    void trim();
    void emitChanges();

    std::vector<std::unique_ptr<Group>> m_undoStack;
    std::vector<std::unique_ptr<Group>> m_redoStack;
    std::vector<std::unique_ptr<Group>> m_open;  // open groups, outermost first
    bool m_openIsAutomatic = false;               // m_open[0] was opened by the event grouping
    bool m_eventEndScheduled = false;
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disabled = 0;
    int m_levels = 0;
    Marks m_replayedMarks;  // of the step being replayed, until the next replay

    // last emitted state
    bool m_lastCanUndo = false;
    bool m_lastCanRedo = false;
    QString m_lastUndoName;
    QString m_lastRedoName;
};
