// UndoManager: groups by event and explicit, inverses registered while undoing go to redo,
// action names, observable state, removal, limits and typing coalescing.
#include "platform/ui/UndoManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Runs what was queued for the end of the turn, including the close of the event group that the
// tests count on. The second pass lets events posted late in the first one run too, so the caller
// sees the settled state.
void turnEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A value whose setter registers its own inverse, the way views and models do.
struct Model {
    // Borrowed, not owned. set needs it, so each test builds its model with the address of its
    // manager.
    UndoManager *um = nullptr;
    QString value;
    int sets = 0;

    // Replaying an inverse calls set again, which registers the inverse of the inverse; redo is
    // filled that way with no code of its own here. From "b", set("c") registers set("b"), and
    // undoing that registers set("c"). The closure holds the raw this, so a Model must stay in
    // place as long as its actions can run.
    void set(const QString &v)
    {
        // Copied before value is overwritten, as the closure needs the text to go back to.
        const QString old = value;
        um->registerUndo(this, [this, old] { set(old); });
        value = v;
        ++sets;
    }
};

}  // namespace

TEST(UndoManager, EverythingInOneEventTurnIsOneGroup)
{
    UndoManager um;
    Model m{&um};
    m.set("a");
    m.set("b");
    m.set("c");
    EXPECT_EQ(um.groupingLevel(), 1);  // the event's own group is open
    EXPECT_TRUE(um.canUndo());
    turnEventLoop();
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(um.undoCount(), 1);

    m.set("d");
    turnEventLoop();
    EXPECT_EQ(um.undoCount(), 2);

    um.undo();
    EXPECT_EQ(m.value, "c");
    // This group holds set(""), set("a") and set("b"), run from the last to the first: the value
    // goes from "c" to "b", "a" and then empty.
    um.undo();
    EXPECT_EQ(m.value, "");  // the three sets of the first turn go at once
    EXPECT_FALSE(um.canUndo());
    EXPECT_EQ(um.redoCount(), 2);
}

TEST(UndoManager, UndoClosesTheOpenEventGroupFirst)
{
    UndoManager um;
    Model m{&um};
    m.set("x");
    m.set("y");
    um.undo();  // same turn: the open group is closed and undone
    EXPECT_EQ(m.value, "");
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_TRUE(um.canRedo());
    // The undo ran set("x") and then set(""), which registered set("y") and then set("x"). Redo
    // runs these in reverse as well, so the value passes through "x" and ends at "y".
    um.redo();
    EXPECT_EQ(m.value, "y");
}

TEST(UndoManager, TheOwnerOfTheEditsClosesTheEventGroupWhenItsTransactionEnds)
{
    UndoManager um;
    Model m{&um};
    QSignalSpy changes(&um, &UndoManager::changed);
    // Two transactions of the same turn: each closes its own step at once.
    m.set("a");
    m.set("b");
    um.closeEventGroup();
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(um.undoCount(), 1);
    m.set("c");
    um.closeEventGroup();
    EXPECT_EQ(um.undoCount(), 2);
    // Taken after both explicit closes, so that the comparison below sees just the signals sent
    // during the event loop turn.
    const qsizetype changesBefore = changes.count();
    turnEventLoop();  // the queued close finds nothing left to close
    EXPECT_EQ(um.undoCount(), 2);
    EXPECT_EQ(changes.count(), changesBefore);
    um.undo();
    EXPECT_EQ(m.value, "b");
    um.undo();
    EXPECT_EQ(m.value, "");

    // An explicit group still open inside the event's group keeps it open: the turn closes it.
    UndoManager um2;
    Model n{&um2};
    n.set("x");
    um2.beginUndoGrouping();
    n.set("y");
    um2.closeEventGroup();
    // Level 1 is the event's group opened by set("x"), level 2 the explicit one inside it. Closing
    // the outer one here would leave beginUndoGrouping without its matching end.
    EXPECT_EQ(um2.groupingLevel(), 2);
    um2.endUndoGrouping();
    turnEventLoop();
    EXPECT_EQ(um2.groupingLevel(), 0);
    EXPECT_EQ(um2.undoCount(), 1);
    // An explicit group alone is not the event's: it stays for its owner to end.
    um2.beginUndoGrouping();
    // With a group already open, this registration joins it and opens no event group, so the level
    // stays at 1 and closeEventGroup has nothing of its own to close.
    n.set("z");
    um2.closeEventGroup();
    EXPECT_EQ(um2.groupingLevel(), 1);
    um2.endUndoGrouping();
    EXPECT_EQ(um2.undoCount(), 2);
}

TEST(UndoManager, InversesRegisteredWhileUndoingGoToRedoAndBack)
{
    UndoManager um;
    Model m{&um};
    m.set("one");
    turnEventLoop();
    m.set("two");
    turnEventLoop();

    um.undo();
    EXPECT_EQ(m.value, "one");
    EXPECT_EQ(um.undoCount(), 1);
    EXPECT_EQ(um.redoCount(), 1);
    um.redo();
    EXPECT_EQ(m.value, "two");
    EXPECT_EQ(um.undoCount(), 2);
    EXPECT_EQ(um.redoCount(), 0);
    // Alternating many times keeps the stacks balanced.
    for (int i = 0; i < 5; ++i) {
        // Each round goes from "two" through "one" to empty and back. A replay that registered its
        // inverse on the wrong side would show up as drifting counts after the loop.
        um.undo();
        um.undo();
        EXPECT_EQ(m.value, "");
        um.redo();
        um.redo();
        EXPECT_EQ(m.value, "two");
    }
    EXPECT_EQ(um.undoCount(), 2);
    EXPECT_EQ(um.redoCount(), 0);
}

TEST(UndoManager, NewRegistrationEmptiesRedoButRedoDoesNot)
{
    UndoManager um;
    Model m{&um};
    m.set("a");
    turnEventLoop();
    m.set("b");
    turnEventLoop();
    um.undo();
    um.undo();
    EXPECT_EQ(um.redoCount(), 2);
    // The replay reaches registerUndo through the same Model::set as a fresh edit, so the manager
    // has to tell the two apart by its own state, not by the caller.
    um.redo();  // registers on the undo side while redoing: the other redo stays
    EXPECT_EQ(um.redoCount(), 1);
    m.set("z");  // a fresh edit
    EXPECT_FALSE(um.canRedo());
    EXPECT_EQ(um.redoCount(), 0);
}

TEST(UndoManager, GroupsRunActionsInReverseOrder)
{
    UndoManager um;
    QStringList log;
    um.beginUndoGrouping();
    um.registerUndo([&] { log << "1"; });
    um.registerUndo([&] { log << "2"; });
    // The nested group takes one place in its parent, between "2" and "4". It is replayed whole at
    // that place and adds no step of its own, hence the undo count of 1.
    um.beginUndoGrouping();
    um.registerUndo([&] { log << "3"; });
    um.endUndoGrouping();
    um.registerUndo([&] { log << "4"; });
    um.endUndoGrouping();
    EXPECT_EQ(um.undoCount(), 1);
    um.undo();
    EXPECT_EQ(log, (QStringList{"4", "3", "2", "1"}));
}

TEST(UndoManager, ExplicitGroupsAreSeparateStepsWithinOneTurn)
{
    UndoManager um;
    Model m{&um};
    um.beginUndoGrouping();
    m.set("a");
    um.endUndoGrouping();
    // The group is already closed here, so the name goes to the step just finished. That also
    // holds for "Second" below, which must leave "Premier" on the first step.
    um.setActionName("Premier");
    um.beginUndoGrouping();
    m.set("b");
    um.endUndoGrouping();
    um.setActionName("Second");
    EXPECT_EQ(um.undoCount(), 2);
    EXPECT_EQ(um.undoActionName(), "Second");
    um.undo();
    EXPECT_EQ(m.value, "a");
    EXPECT_EQ(um.undoActionName(), "Premier");
    EXPECT_EQ(um.redoActionName(), "Second");
}

TEST(UndoManager, UndoInsideAnExplicitGroupIsRefused)
{
    UndoManager um;
    Model m{&um};
    m.set("a");
    // Puts "a" in a step of its own. Without this turn the explicit group would nest in the
    // event's group, and the last undo would go back to empty instead of "a".
    turnEventLoop();
    um.beginUndoGrouping();
    m.set("b");
    // The call is ignored while the explicit group is open: it neither reverts "b" nor closes the
    // group, so endUndoGrouping still has its match.
    um.undo();
    EXPECT_EQ(m.value, "b");
    um.endUndoGrouping();
    um.undo();
    EXPECT_EQ(m.value, "a");
}

TEST(UndoManager, EmptyGroupsAreDropped)
{
    UndoManager um;
    um.beginUndoGrouping();
    um.beginUndoGrouping();
    // The inner group is dropped as empty, which leaves the outer one empty too, so it is dropped
    // in its turn.
    um.endUndoGrouping();
    um.endUndoGrouping();
    EXPECT_EQ(um.undoCount(), 0);
    EXPECT_FALSE(um.canUndo());
}

TEST(UndoManager, ActionNamesFollowTheGroupAcrossUndoAndRedo)
{
    UndoManager um;
    Model m{&um};
    m.set("gras");
    // Called while the event's group is still open, the name goes to that group and stays with it
    // once the turn closes it.
    um.setActionName("Gras");
    turnEventLoop();
    m.set("souligne");
    um.setActionName("Souligné");
    turnEventLoop();

    EXPECT_EQ(um.undoActionName(), "Souligné");
    EXPECT_EQ(um.undoMenuItemTitle(), "Annuler Souligné");
    // With nothing to redo, the title is the bare verb, without a name or a trailing space.
    EXPECT_EQ(um.redoMenuItemTitle(), "Rétablir");
    um.undo();
    EXPECT_EQ(um.undoActionName(), "Gras");
    EXPECT_EQ(um.redoActionName(), "Souligné");
    EXPECT_EQ(um.redoMenuItemTitle(), "Rétablir Souligné");
    um.redo();
    EXPECT_EQ(um.undoActionName(), "Souligné");
    EXPECT_EQ(um.redoActionName(), "");
}

TEST(UndoManager, AStepsMarksGoWithItAcrossUndoAndRedoOnePerOwner)
{
    UndoManager um;
    Model m{&um};
    // Just the addresses serve, as keys for the marks; the values are never read.
    int ownerA = 0, ownerB = 0;
    std::vector<std::pair<const char *, QString>> heard;  // replay, mark of owner A
    // Runs inside didUndo and didRedo, so the mark of the step being replayed must already be
    // available when these signals are sent. "-" stands for no mark.
    const auto hear = [&](const char *replay) {
        // Marks come back without their type, so the cast must name the type that was stored, here
        // QString.
        const auto mark = std::static_pointer_cast<QString>(um.replayedStepMark(&ownerA));
        heard.emplace_back(replay, mark ? *mark : QStringLiteral("-"));
    };
    QObject::connect(&um, &UndoManager::didUndo, [&] { hear("undo"); });
    QObject::connect(&um, &UndoManager::didRedo, [&] { hear("redo"); });

    um.setStepMark(&ownerA, std::make_shared<QString>("rien"));  // no step yet: nowhere to go
    m.set("a");
    um.setStepMark(&ownerA, std::make_shared<QString>("a1"));
    um.setStepMark(&ownerB, std::make_shared<QString>("b"));
    um.setStepMark(&ownerA, std::make_shared<QString>("a2"));  // replaces the owner's own
    turnEventLoop();
    m.set("b");  // a step without marks
    turnEventLoop();
    // stepMark looks at the step on top, which is now "b", and does not reach down to the marks of
    // "a".
    EXPECT_EQ(um.stepMark(&ownerA), nullptr);

    um.undo();
    um.undo();
    um.redo();
    um.undo();
    // The replays are undo of "b", then undo, redo and undo of "a". "a1" never appears, since "a2"
    // took its place for the same owner.
    const std::vector<std::pair<const char *, QString>> expected = {
        {"undo", "-"}, {"undo", "a2"}, {"redo", "a2"}, {"undo", "a2"}};
    // Stops the test on a size mismatch, because the loop indexes heard with the bounds of
    // expected.
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(heard[i].first, expected[i].first);
        EXPECT_EQ(heard[i].second, expected[i].second) << i;
    }
    // The last replay was the undo of "a", and its marks can still be read after the signal has
    // returned.
    const auto b = std::static_pointer_cast<QString>(um.replayedStepMark(&ownerB));
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, "b");
    EXPECT_EQ(um.actionCount(), 2);  // a step's marks are not actions
}

TEST(UndoManager, SetActionNameWhileUndoingNamesTheRedoGroup)
{
    UndoManager um;
    int v = 0;
    // A std::function, so that the lambda can name itself in the action it registers. The action
    // holds set, v and um by reference, so they must outlive the replay.
    std::function<void(int)> set = [&](int x) {
        const int old = v;
        um.registerUndo([&, old] { set(old); });
        // set(1) names the undo step "Mettre". Undoing it calls set(0), whose call to
        // setActionName runs during the replay and so must name the redo group "Ôter".
        um.setActionName(x ? "Mettre" : "Ôter");
        v = x;
    };
    set(1);
    turnEventLoop();
    EXPECT_EQ(um.undoActionName(), "Mettre");
    um.undo();
    EXPECT_EQ(v, 0);
    EXPECT_EQ(um.redoActionName(), "Ôter");
}

TEST(UndoManager, SetActionNameWithNothingRegisteredDoesNothing)
{
    UndoManager um;
    um.setActionName("Rien");
    EXPECT_EQ(um.undoActionName(), "");
    EXPECT_FALSE(um.canUndo());
}

TEST(UndoManager, StateIsObservable)
{
    UndoManager um;
    Model m{&um};
    QSignalSpy canUndo(&um, &UndoManager::canUndoChanged);
    QSignalSpy canRedo(&um, &UndoManager::canRedoChanged);
    QSignalSpy undoName(&um, &UndoManager::undoActionNameChanged);
    QSignalSpy redoName(&um, &UndoManager::redoActionNameChanged);

    m.set("a");
    // An assertion, not an expectation: last() needs a list that is not empty.
    ASSERT_EQ(canUndo.count(), 1);
    EXPECT_TRUE(canUndo.last().at(0).toBool());
    um.setActionName("Frappe");
    ASSERT_EQ(undoName.count(), 1);
    EXPECT_EQ(undoName.last().at(0).toString(), "Frappe");
    turnEventLoop();
    EXPECT_EQ(canUndo.count(), 1);  // closing the group changes nothing visible

    um.undo();
    EXPECT_EQ(canUndo.count(), 2);
    EXPECT_FALSE(canUndo.last().at(0).toBool());
    ASSERT_EQ(canRedo.count(), 1);
    EXPECT_TRUE(canRedo.last().at(0).toBool());
    EXPECT_EQ(redoName.last().at(0).toString(), "Frappe");

    um.removeAllActions();
    EXPECT_FALSE(um.canRedo());
    EXPECT_FALSE(canRedo.last().at(0).toBool());
    EXPECT_EQ(redoName.last().at(0).toString(), "");
}

TEST(UndoManager, RemoveAllActionsForOneTarget)
{
    UndoManager um;
    Model a{&um}, b{&um};
    a.set("a1");
    b.set("b1");
    turnEventLoop();
    b.set("b2");
    turnEventLoop();
    // Matches the target pointer that Model::set passes as this. The first group loses b's action
    // but keeps a's; the second is left empty and goes, so the count falls from 2 to 1.
    um.removeAllActions(&b);
    EXPECT_EQ(um.undoCount(), 1);  // the group holding only b's action went
    um.undo();
    EXPECT_EQ(a.value, "");
    EXPECT_EQ(b.value, "b2");  // b's changes are no longer undoable
    EXPECT_FALSE(um.canUndo());
}

TEST(UndoManager, DisabledRegistrationIsIgnored)
{
    UndoManager um;
    Model m{&um};
    um.disableUndoRegistration();
    um.disableUndoRegistration();
    m.set("a");
    // Disabling nests: after two disables, one enable still leaves registration off, so "b" is set
    // without an inverse.
    um.enableUndoRegistration();
    m.set("b");
    EXPECT_FALSE(um.canUndo());
    um.enableUndoRegistration();
    m.set("c");
    EXPECT_TRUE(um.canUndo());
}

TEST(UndoManager, LevelsOfUndoDropTheOldestGroups)
{
    UndoManager um;
    um.setLevelsOfUndo(3);
    Model m{&um};
    for (const char *v : {"1", "2", "3", "4", "5"}) {
        m.set(v);
        turnEventLoop();
    }
    EXPECT_EQ(um.undoCount(), 3);
    // Steps 3, 4 and 5 remain, with the inverses "2", "3" and "4". Three undos therefore stop at
    // "2"; the way back to "1" was dropped.
    um.undo();
    um.undo();
    um.undo();
    EXPECT_EQ(m.value, "2");
    EXPECT_FALSE(um.canUndo());
}

TEST(UndoManager, WithoutEventGroupingEachRegistrationIsAGroup)
{
    UndoManager um;
    um.setGroupsByEvent(false);
    Model m{&um};
    m.set("a");
    m.set("b");
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(um.undoCount(), 2);
    um.undo();
    EXPECT_EQ(m.value, "a");
}

TEST(UndoManager, CoalescingHoldsUntilBrokenOrSuperseded)
{
    UndoManager um;
    Model m{&um};
    int key = 0;
    const void *k = &key;

    um.beginUndoGrouping();
    m.set("t");
    um.endUndoGrouping();
    // Set after the group has ended, so the key goes to the finished step on top. Keys are
    // compared as addresses.
    um.setCoalescingKey(k);
    EXPECT_TRUE(um.isCoalescingWith(k));
    EXPECT_FALSE(um.isCoalescingWith(&um));
    turnEventLoop();
    EXPECT_TRUE(um.isCoalescingWith(k));  // survives the event loop

    um.breakCoalescing();
    EXPECT_FALSE(um.isCoalescingWith(k));

    um.beginUndoGrouping();
    m.set("u");
    um.endUndoGrouping();
    um.setCoalescingKey(k);
    m.set("v");  // another step on top ends it
    EXPECT_FALSE(um.isCoalescingWith(k));
    // Closes the event's group opened by "v", so that the next explicit group is a step of its
    // own.
    turnEventLoop();

    um.beginUndoGrouping();
    m.set("w");
    um.endUndoGrouping();
    um.setCoalescingKey(k);
    um.undo();
    EXPECT_FALSE(um.isCoalescingWith(k));
    um.redo();  // the redone group is a new one, not a typing group any more
    EXPECT_FALSE(um.isCoalescingWith(k));

    // Undoing a later step brings the typing group back on top: the undo ended its coalescing.
    um.beginUndoGrouping();
    m.set("x");
    um.endUndoGrouping();
    um.setCoalescingKey(k);
    m.set("y");
    turnEventLoop();
    EXPECT_FALSE(um.isCoalescingWith(k));
    um.undo();
    EXPECT_EQ(m.value, "x");
    EXPECT_FALSE(um.isCoalescingWith(k));
}

TEST(UndoManager, RedoAfterAnExplicitGroupAndEventGroupMix)
{
    UndoManager um;
    Model m{&um};
    m.set("a");  // automatic group
    // Here the event's group is already open, so the explicit group joins it and both edits make
    // one step. Opened with no group around it, it would have been a separate step.
    um.beginUndoGrouping();  // nested inside the event's group
    m.set("b");
    um.endUndoGrouping();
    turnEventLoop();
    EXPECT_EQ(um.undoCount(), 1);
    um.undo();
    EXPECT_EQ(m.value, "");
    um.redo();
    EXPECT_EQ(m.value, "b");
}
