/*
 * Records undo actions as callbacks gathered in nested groups and replays them backwards, one
 * outermost group per step. Registrations land in the innermost open group; closing the outermost
 * one moves it onto the stack that targetStack() gives, where undo() and redo() later pop it from
 * the back. A replay opens a group of its own first, so the inverse actions registered by the
 * running callbacks gather into the step for the opposite direction. Names, coalescing keys and
 * marks belong to the outermost group. Public operations that change this state finish with
 * emitChanges(), which signals differences from the values last announced.
 */
#include "platform/ui/UndoManager.h"

#include <QCoreApplication>
#include <QTimer>

// Looks through nested groups, so a group holding nothing but empty groups counts as empty too.
bool UndoManager::Group::isEmpty() const
{
    for (const Item &item : items) {
        if (item.action || (item.group && !item.group->isEmpty()))
            return false;
    }
    return true;
}

// Prunes nested groups first and drops those left empty. Returns whether an action remains, which
// tells the caller whether to keep this group.
bool UndoManager::Group::removeTarget(const void *target)
{
    std::vector<Item> kept;
    kept.reserve(items.size());
    for (Item &item : items) {
        if (item.group) {
            if (item.group->removeTarget(target))
                kept.push_back(std::move(item));
        } else if (item.target != target) {
            kept.push_back(std::move(item));
        }
    }
    items = std::move(kept);
    return !isEmpty();
}

int UndoManager::Group::actionCount() const
{
    int n = 0;
    for (const Item &item : items)
        n += item.group ? item.group->actionCount() : (item.action ? 1 : 0);
    return n;
}

UndoManager::UndoManager(QObject *parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

int UndoManager::groupingLevel() const { return int(m_open.size()); }

void UndoManager::setLevelsOfUndo(int levels)
{
    // Zero means no limit, and a negative count is treated as zero. Lowering the limit discards
    // steps at once through trim().
    m_levels = qMax(0, levels);
    trim();
    emitChanges();
}

void UndoManager::registerUndo(const void *target, Action action)
{
    if (!action || m_disabled > 0)
        return;
    // A fresh change makes the undone steps obsolete. During a replay the redo stack must survive:
    // redoing one of three steps leaves two that still have to be available.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
    // With event grouping, the first registration opens a group that stays open until the event
    // loop runs again, so three registrations made in one event become one step.
    if (m_open.empty()) {
        if (m_groupsByEvent) {
            openGroup();
            m_openIsAutomatic = true;
            scheduleEventGroupEnd();
        } else {
            // Without event grouping every lone registration is a group of its own.
            auto group = std::make_unique<Group>();
            group->items.push_back(Item{target, std::move(action), nullptr});
            targetStack().push_back(std::move(group));
            trim();
            emitChanges();
            return;
        }
    }
    m_open.back()->items.push_back(Item{target, std::move(action), nullptr});
    emitChanges();
}

void UndoManager::registerUndoJoiningTyping(const void *target, Action action)
{
    if (!action || m_disabled > 0)
        return;
    // Adds to the finished step on top, without opening a group, as long as that step still has a
    // coalescing key, whichever key it is. In other cases this is a plain registration.
    if (m_open.empty() && !m_undoing && !m_redoing && !m_undoStack.empty() && m_undoStack.back()->coalescingKey) {
        m_undoStack.back()->items.push_back(Item{target, std::move(action), nullptr});
        emitChanges();
        return;
    }
    registerUndo(target, std::move(action));
}

void UndoManager::scheduleEventGroupEnd()
{
    // One pending timer is enough, because it examines whatever group is open when it fires.
    // Passing this as context cancels the call if the manager is destroyed first.
    if (m_eventEndScheduled)
        return;
    m_eventEndScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_eventEndScheduled = false;
        // The automatic group may already have been closed, by an undo for instance. closeGroup()
        // has then reset m_openIsAutomatic, so a group the caller opened since is left alone.
        if (m_open.size() == 1 && m_openIsAutomatic) {
            closeGroup();
            emitChanges();
        } else if (m_openIsAutomatic && !m_open.empty()) {
            // An explicit group is still open inside the event's group: try again later.
            scheduleEventGroupEnd();
        }
    });
}

void UndoManager::openGroup()
{
    m_open.push_back(std::make_unique<Group>());
    emit didOpenUndoGroup();
}

void UndoManager::closeGroup()
{
    if (m_open.empty())
        return;
    std::unique_ptr<Group> group = std::move(m_open.back());
    m_open.pop_back();
    // A nested group becomes a single item of its parent, keeping its place in the order. The
    // outermost one becomes a step. Empty groups are dropped either way, so opening and closing
    // without registering leaves no step behind.
    if (!m_open.empty()) {
        if (!group->isEmpty())
            m_open.back()->items.push_back(Item{nullptr, nullptr, std::move(group)});
    } else {
        m_openIsAutomatic = false;
        if (!group->isEmpty()) {
            targetStack().push_back(std::move(group));
            trim();
        }
    }
    emit didCloseUndoGroup();
}

void UndoManager::beginUndoGrouping()
{
    openGroup();
    emitChanges();
}

void UndoManager::closeEventGroup()
{
    // Does nothing when the caller has a group open, whether alone or inside the event's group.
    if (m_open.size() != 1 || !m_openIsAutomatic)
        return;
    closeGroup();
    emitChanges();
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty()) {
        qWarning("UndoManager::endUndoGrouping without an open group");
        return;
    }
    closeGroup();
    emitChanges();
}

void UndoManager::trim()
{
    if (m_levels <= 0)
        return;
    // The oldest steps are at the front and go first: with a limit of 2 and steps A, B, C, A is
    // erased.
    while (int(m_undoStack.size()) > m_levels)
        m_undoStack.erase(m_undoStack.begin());
    while (int(m_redoStack.size()) > m_levels)
        m_redoStack.erase(m_redoStack.begin());
}

// The outermost open group, or else the last finished step. A name, key or mark set just after a
// group closes therefore still reaches that step.
UndoManager::Group *UndoManager::topLevelTarget()
{
    if (!m_open.empty())
        return m_open.front().get();
    auto &stack = targetStack();
    return stack.empty() ? nullptr : stack.back().get();
}

const UndoManager::Group *UndoManager::topLevelTarget() const
{
    return const_cast<UndoManager *>(this)->topLevelTarget();
}

void UndoManager::setActionName(const QString &name)
{
    if (Group *g = topLevelTarget()) {
        g->name = name;
        emitChanges();
    }
}

bool UndoManager::canUndo() const
{
    if (!m_undoStack.empty())
        return true;
    // The open group of the current event is undone by undo().
    return !m_undoing && m_open.size() == 1 && m_openIsAutomatic && !m_open.front()->isEmpty();
}

bool UndoManager::canRedo() const { return !m_redoStack.empty(); }

QString UndoManager::undoActionName() const
{
    if (!m_undoing && m_open.size() == 1 && !m_open.front()->isEmpty())
        return m_open.front()->name;
    return m_undoStack.empty() ? QString() : m_undoStack.back()->name;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back()->name;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString base = QCoreApplication::translate("UndoManager", "Annuler");
    const QString name = undoActionName();
    // A step named "Frappe" gives "Annuler Frappe"; a step without a name gives the bare verb.
    return name.isEmpty() ? base : base + QLatin1Char(' ') + name;
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString base = QCoreApplication::translate("UndoManager", "Rétablir");
    const QString name = redoActionName();
    return name.isEmpty() ? base : base + QLatin1Char(' ') + name;
}

void UndoManager::runGroup(Group &group)
{
    // Last registered runs first, since each action expects the state that its own change left: A,
    // B, C are undone as C, B, A. What the actions register goes to the open groups, not to the
    // one being iterated.
    for (auto it = group.items.rbegin(); it != group.items.rend(); ++it) {
        if (it->group)
            runGroup(*it->group);
        else if (it->action)
            it->action();
    }
}

// Undo and redo close the group that this event-loop turn opened by itself; they
// refuse while undoing or redoing, and inside a group the caller opened.
bool UndoManager::readyToReplay(const char *refusal)
{
    if (m_undoing || m_redoing)
        return false;
    if (!m_open.empty()) {
        if (m_open.size() != 1 || !m_openIsAutomatic) {
            qWarning("%s", refusal);
            return false;
        }
        // Makes the work of the current event a finished step, so that undo() takes it back first.
        closeGroup();
    }
    return true;
}

void UndoManager::undo()
{
    if (!readyToReplay("UndoManager::undo inside an explicit undo group"))
        return;
    if (m_undoStack.empty()) {
        emitChanges();
        return;
    }
    // The step leaves the stack before its actions run and is owned here until they have finished.
    std::unique_ptr<Group> group = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    // An undo ends typing coalescing, also with the group that is on top again.
    if (!m_undoStack.empty())
        m_undoStack.back()->coalescingKey = nullptr;
    emit willUndo();
    m_undoing = true;
    openGroup();
    m_open.front()->name = group->name;
    // The opposite step gets the same name and shares the same mark objects, so both survive
    // repeated undo and redo. m_replayedMarks keeps them readable through replayedStepMark() after
    // the replay, including in slots of didUndo().
    m_open.front()->marks = group->marks;
    m_replayedMarks = std::move(group->marks);
    runGroup(*group);
    while (m_open.size() > 1)  // an action left a group open
        closeGroup();
    // Closed while m_undoing is still set, so the group is filed as the product of an undo. If the
    // actions registered nothing it is empty and dropped, and this step cannot be redone.
    closeGroup();
    m_undoing = false;
    emit didUndo();
    emitChanges();
}

void UndoManager::redo()
{
    if (!readyToReplay("UndoManager::redo inside an explicit undo group"))
        return;
    if (m_redoStack.empty()) {
        emitChanges();
        return;
    }
    std::unique_ptr<Group> group = std::move(m_redoStack.back());
    m_redoStack.pop_back();
    emit willRedo();
    // Set before any action runs: it stops registerUndo() from clearing the redo steps that
    // remain.
    m_redoing = true;
    openGroup();
    m_open.front()->name = group->name;
    m_open.front()->marks = group->marks;
    m_replayedMarks = std::move(group->marks);
    runGroup(*group);
    while (m_open.size() > 1)
        closeGroup();
    closeGroup();
    m_redoing = false;
    emit didRedo();
    emitChanges();
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    // Open groups go as well, without didCloseUndoGroup. An event timer still pending then finds
    // nothing to close.
    m_open.clear();
    m_replayedMarks.clear();
    m_openIsAutomatic = false;
    emitChanges();
}

void UndoManager::removeAllActions(const void *target)
{
    auto prune = [target](std::vector<std::unique_ptr<Group>> &stack) {
        std::vector<std::unique_ptr<Group>> kept;
        for (auto &g : stack) {
            if (g->removeTarget(target))
                kept.push_back(std::move(g));
        }
        stack = std::move(kept);
    };
    prune(m_undoStack);
    prune(m_redoStack);
    // Open groups stay open even when emptied, because their closing call is still to come;
    // closeGroup() discards them if they are still empty then.
    for (auto &g : m_open)
        g->removeTarget(target);
    emitChanges();
}

void UndoManager::setCoalescingKey(const void *key)
{
    if (Group *g = topLevelTarget())
        g->coalescingKey = key;
}

bool UndoManager::isCoalescingWith(const void *key) const
{
    // A null key never matches, since null is how a step is marked as closed to coalescing.
    // Nothing coalesces during a replay.
    if (!key || m_undoing || m_redoing)
        return false;
    const Group *g = nullptr;
    if (!m_open.empty())
        g = m_open.front().get();
    else if (!m_undoStack.empty())
        g = m_undoStack.back().get();
    return g && g->coalescingKey == key;
}

void UndoManager::breakCoalescing()
{
    // Both are cleared: if the open group turns out empty and is dropped, the step below it is on
    // top again and must not be continued either.
    if (!m_open.empty())
        m_open.front()->coalescingKey = nullptr;
    if (!m_undoStack.empty())
        m_undoStack.back()->coalescingKey = nullptr;
}

std::shared_ptr<void> UndoManager::markOf(const Marks &marks, const void *owner)
{
    for (const auto &[o, mark] : marks)
        if (o == owner)
            return mark;
    return nullptr;
}

void UndoManager::setStepMark(const void *owner, std::shared_ptr<void> mark)
{
    Group *g = topLevelTarget();
    if (!g)
        return;
    // Each owner has at most one mark per step, so a second call replaces the first.
    for (auto &[o, m] : g->marks) {
        if (o == owner) {
            m = std::move(mark);
            return;
        }
    }
    g->marks.emplace_back(owner, std::move(mark));
}

std::shared_ptr<void> UndoManager::stepMark(const void *owner) const
{
    const Group *g = topLevelTarget();
    return g ? markOf(g->marks, owner) : nullptr;
}

std::shared_ptr<void> UndoManager::replayedStepMark(const void *owner) const
{
    return markOf(m_replayedMarks, owner);
}

// Counts single actions, not steps, over both stacks and the groups still open.
int UndoManager::actionCount() const
{
    int n = 0;
    for (const auto *stack : {&m_undoStack, &m_redoStack, &m_open})
        for (const auto &g : *stack)
            n += g->actionCount();
    return n;
}

void UndoManager::emitChanges()
{
    const bool cu = canUndo();
    const bool cr = canRedo();
    const QString un = undoActionName();
    const QString rn = redoActionName();
    // Compared before the branches below overwrite the remembered values, so that changed()
    // follows the specific signals and is sent once per call.
    const bool any = cu != m_lastCanUndo || cr != m_lastCanRedo || un != m_lastUndoName || rn != m_lastRedoName;
    if (cu != m_lastCanUndo) {
        m_lastCanUndo = cu;
        emit canUndoChanged(cu);
    }
    if (cr != m_lastCanRedo) {
        m_lastCanRedo = cr;
        emit canRedoChanged(cr);
    }
    if (un != m_lastUndoName) {
        m_lastUndoName = un;
        emit undoActionNameChanged(un);
    }
    if (rn != m_lastRedoName) {
        m_lastRedoName = rn;
        emit redoActionNameChanged(rn);
    }
    if (any)
        emit changed();
}
