// Notices queue, the toast's flow (key window, order, timing, close, reveal,
// mascot love) and the commit field's commit rules.
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Mascot.h"
#include "kit/BramwelUI/Notices.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace BramwelUI;

namespace {
// A window with a toast on the kit clock that the test moves on.
struct Host {
    // Declared first and so destroyed last, after the window and the toast that run on it.
    ManualClock clock;
    QWidget window;
    Notices queue;
    // Owned by the window through its parent argument, so it is not deleted here.
    NoticeToast *toast;
    Host()
    {
        Motion::setReduceMotion(false);
        window.resize(700, 400);
        toast = new NoticeToast(&window, &queue);
        window.show();
        // The toast waits for an active window. Activation comes from the window system in real
        // time, so it has to be waited for, and moving the kit clock could not bring it about.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window, 30000);
        clock.advance(32);
    }
};
} // namespace

TEST(Notices, QueueIsFirstInFirstOutAndNotifiesOnChange)
{
    // No toast is attached to this queue, so notices leave it only through the takeNext() calls
    // below.
    Notices q;
    QSignalSpy spy(&q, &Notices::pendingChanged);
    q.success(QStringLiteral("Enregistré"), QStringLiteral("document.docx"), QUrl::fromLocalFile(QStringLiteral("/tmp/a.docx")));
    q.error(QStringLiteral("Échec"), std::runtime_error("Disque plein"));
    q.info(QStringLiteral("Info"));
    EXPECT_EQ(spy.count(), 3);
    const QList<Notice> list = q.pending();
    // The detail of an error made from an exception is the exception's what() text.
    EXPECT_EQ(list[1].detail, QStringLiteral("Disque plein"));
    EXPECT_FALSE(list[1].reveal.has_value());
    // The comparison goes by id, so handing back the same list is no change and sends no signal.
    q.setPending(list);                 // same ids, same order: nobody notified
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(q.takeNext()->title, QStringLiteral("Enregistré"));
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(q.takeNext()->kind, Notice::Kind::error);
    EXPECT_EQ(q.takeNext()->kind, Notice::Kind::info);
    EXPECT_FALSE(q.takeNext().has_value());
    // Three notices added and three taken make six signals. The fourth takeNext() finds the queue
    // empty, returns nothing and sends none.
    EXPECT_EQ(spy.count(), 6);
    // Equality is by id only.
    Notice a(Notice::Kind::info, QStringLiteral("A"));
    // A copy keeps its id and stays equal after its detail changes, whereas a new notice with the
    // same kind and title is different. To check the content, compare fields, as the other tests
    // do with the title.
    Notice b = a;
    b.detail = QStringLiteral("autre");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Notice(Notice::Kind::info, QStringLiteral("A")));
}

TEST(NoticeToast, ShowsInOrderAndCloseBringsTheNext)
{
    Host h;
    h.queue.info(QStringLiteral("Un"));
    h.queue.info(QStringLiteral("Deux"));
    h.queue.error(QStringLiteral("Trois"), QStringLiteral("Détail"));
    // The toast doesn't react inside the call that queues a notice, so the clock has to move
    // before anything shows.
    h.clock.advance(20);
    ASSERT_TRUE(h.toast->isShown());
    EXPECT_EQ(h.toast->current()->title, QStringLiteral("Un"));
    EXPECT_EQ(h.toast->lastAnimation(), Motion::bouncy());
    // A notice leaves the queue when it is shown, not when it is closed, so two are left while the
    // first is on screen.
    EXPECT_EQ(h.queue.pending().size(), 2);
    QTest::mouseClick(h.toast->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(h.toast->isShown());
    EXPECT_EQ(h.toast->current()->title, QStringLiteral("Un"));   // content kept while leaving
    // isShown() turns false at the click, but the next notice waits for the first to leave. It
    // comes between 320 and 352 ms after closing.
    h.clock.advance(320);
    EXPECT_FALSE(h.toast->isShown());
    h.clock.advance(32);
    ASSERT_TRUE(h.toast->isShown());
    EXPECT_EQ(h.toast->current()->title, QStringLiteral("Deux"));
    // Hiding from code takes the same path as the close button, so the next notice follows here
    // too. The 420 ms comfortably cover the gap measured above.
    h.toast->hide();
    EXPECT_FALSE(h.toast->isShown());
    h.clock.advance(420);
    EXPECT_TRUE(h.toast->isShown()) << h.window.isActiveWindow() << " " << h.queue.pending().size();
    EXPECT_EQ(h.toast->current()->title, QStringLiteral("Trois"));
    EXPECT_DOUBLE_EQ(NoticeToast::displaySeconds(Notice::Kind::error), 9);
    EXPECT_DOUBLE_EQ(NoticeToast::displaySeconds(Notice::Kind::success), 5);
    EXPECT_DOUBLE_EQ(NoticeToast::displaySeconds(Notice::Kind::info), 5);
    // The argument is how far the toast is in: 1 is its shown place, 24 up, and 0 its hidden
    // place, 140 down.
    EXPECT_DOUBLE_EQ(NoticeToast::offsetFor(1), -24);
    EXPECT_DOUBLE_EQ(NoticeToast::offsetFor(0), 140);
}

TEST(NoticeToast, InformationStaysFiveSeconds)
{
    Host h;
    h.queue.info(QStringLiteral("Patience"));
    h.clock.advance(16);
    ASSERT_TRUE(h.toast->isShown());
    // The notice appeared within the first 16 ms. 16 + 4960 = 4976 ms is just under 5 s, and 48
    // more make 5024.
    h.clock.advance(4960);
    EXPECT_TRUE(h.toast->isShown());
    h.clock.advance(48);
    EXPECT_FALSE(h.toast->isShown());
}

TEST(NoticeToast, WaitsForTheKeyWindow)
{
    ManualClock clock;
    Notices q;
    QWidget window;
    window.resize(600, 300);
    auto *toast = new NoticeToast(&window, &q);
    // A second window takes the activation, so the toast's own window is visible but not active.
    QWidget other;
    other.resize(100, 100);
    window.show();
    other.show();
    other.activateWindow();
    (void)QTest::qWaitForWindowActive(&other, 30000);
    q.info(QStringLiteral("Plus tard"));
    clock.advance(30);
    EXPECT_FALSE(toast->isShown());
    // The notice stays in the queue while it waits, so nothing is lost and it appears once its
    // window becomes active.
    EXPECT_EQ(q.pending().size(), 1);
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window, 30000);
    clock.advance(30);
    EXPECT_TRUE(toast->isShown());
}

TEST(NoticeToast, SuccessRaisesLoveAndRevealKeepsItUp)
{
    Host h;
    QUrl opened;
    // The handler records the URL, so the click can be checked without opening a file.
    h.toast->setRevealHandler([&](const QUrl &u) { opened = u; });
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/lettre.docx"));
    h.queue.success(QStringLiteral("Exporté"), std::nullopt, file);
    h.clock.advance(20);
    ASSERT_TRUE(h.toast->isShown());
    // isVisibleTo() asks whether the button would be visible with the toast shown, so the answer
    // doesn't depend on the state of the windows above it.
    EXPECT_TRUE(h.toast->revealButton()->isVisibleTo(h.toast));
    EXPECT_EQ(h.toast->love(), 0);
    // Love is still 0 at 220 ms and is 1 at 284 ms: the mascot reacts a moment after the toast
    // begins to appear, not together with it.
    h.clock.advance(200);
    EXPECT_EQ(h.toast->love(), 0);
    h.clock.advance(64);
    EXPECT_EQ(h.toast->love(), 1);
    EXPECT_EQ(h.toast->mascot()->love(), 1);
    EXPECT_EQ(h.toast->mascot()->mood(), Bulle::Mood::love);
    QTest::mouseClick(h.toast->revealButton(), Qt::LeftButton);
    EXPECT_EQ(opened, file);
    // Revealing the file does not dismiss the notice, unlike the close button.
    EXPECT_TRUE(h.toast->isShown());
    // The next notice is not a success: the mascot's love input drops to 0.
    h.queue.info(QStringLiteral("Suite"));
    h.toast->hide();
    h.clock.advance(420);
    EXPECT_EQ(h.toast->current()->title, QStringLiteral("Suite"));
    EXPECT_FALSE(h.toast->revealButton()->isVisibleTo(h.toast));
    EXPECT_EQ(h.toast->mascot()->love(), 0);
}

TEST(NoticeToast, ReduceMotionUsesTheEaseOut)
{
    Host h;
    // Set after Host is built, because its constructor turns reduce motion off.
    Motion::setReduceMotion(true);
    h.queue.info(QStringLiteral("Calme"));
    h.clock.advance(20);
    EXPECT_EQ(h.toast->lastAnimation().durationMs(), 150);
    h.toast->hide();
    // hide() starts an animation of its own, so the way out is checked as well as the way in.
    EXPECT_EQ(h.toast->lastAnimation().durationMs(), 150);
    Motion::setReduceMotion(false);
}

namespace {
// Holds a commit field and a plain line edit that gives the focus somewhere to go. Commits and
// ends of an edit are recorded separately, because the two modes differ in which of them they
// report.
struct FieldHost {
    QWidget window;
    QLineEdit *other;
    CommitField *field;
    QStringList commits;
    int ends = 0;
    explicit FieldHost(bool live, const QString &value = QStringLiteral("Titre"))
    {
        other = new QLineEdit(&window);
        other->move(0, 60);
        // Both callbacks capture this, so a FieldHost has to stay where it was built and must not
        // be copied or moved.
        field = new CommitField(QStringLiteral("Nom"), value, std::nullopt, Qt::Horizontal, live,
                                [this] { ++ends; }, [this](const QString &s) { commits << s; }, &window);
        field->resize(300, 40);
        window.resize(400, 120);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window, 30000);
    }
    // static_cast checks nothing. It relies on this host asking for a horizontal field, whose
    // editor is a QLineEdit.
    QLineEdit *edit() { return static_cast<QLineEdit *>(field->editor()); }
};
} // namespace

TEST(CommitField, NotLiveCommitsWhenTheEditEnds)
{
    FieldHost h(false);
    EXPECT_EQ(h.field->text(), QStringLiteral("Titre"));      // takes the value on appearance
    h.edit()->setFocus();
    EXPECT_TRUE(h.field->chrome()->isFocused());
    EXPECT_DOUBLE_EQ(h.field->chrome()->borderWidth(), 1.5);
    QTest::keyClicks(h.edit(), QStringLiteral(" deux"));
    EXPECT_TRUE(h.commits.isEmpty());                          // typing changes nothing outside
    QTest::keyClick(h.edit(), Qt::Key_Return);
    EXPECT_EQ(h.commits, QStringList{QStringLiteral("Titre deux")});
    // The callback only reports the text, so the test hands it back as the owner of the value
    // would. Text and value then agree when the focus leaves, and no second commit is made.
    h.field->setValue(QStringLiteral("Titre deux"));
    h.other->setFocus();                                       // loss of focus, nothing left to commit
    EXPECT_EQ(h.commits.size(), 1);
    EXPECT_DOUBLE_EQ(h.field->chrome()->borderWidth(), 1.0);
    EXPECT_EQ(h.ends, 0);                                      // never in non-live mode
    // A value arriving while focused does not replace the typing; focus loss commits over it.
    h.edit()->setFocus();
    QTest::keyClicks(h.edit(), QStringLiteral("!"));
    // The field now holds two texts: "Titre deux!" as typed and the new value from outside. The
    // typed one stays visible and is the one committed when the focus leaves.
    h.field->setValue(QStringLiteral("Venu d'ailleurs"));
    EXPECT_EQ(h.field->text(), QStringLiteral("Titre deux!"));
    h.other->setFocus();
    EXPECT_EQ(h.commits.last(), QStringLiteral("Titre deux!"));
    // Disappearance commits too.
    h.field->setText(QStringLiteral("Dernier"));
    // Hiding is the only event between the new text and the check, so the commit must come from
    // it.
    h.field->hide();
    EXPECT_EQ(h.commits.last(), QStringLiteral("Dernier"));
}

TEST(CommitField, LiveCommitsEveryKeystrokeAndEndsTheEdit)
{
    FieldHost h(true, QStringLiteral("a"));
    // setFocus() without a Tab reason does not select the text, so the keys are added after "a"
    // instead of replacing it.
    h.edit()->setFocus();
    QTest::keyClicks(h.edit(), QStringLiteral("bc"));
    EXPECT_EQ(h.commits, (QStringList{QStringLiteral("ab"), QStringLiteral("abc")}));
    h.field->setValue(QStringLiteral("abc"));
    QTest::keyClick(h.edit(), Qt::Key_Return);
    // Live mode has already reported each key, so Return adds no commit and just signals the end
    // of the edit.
    EXPECT_EQ(h.commits.size(), 2);   // nothing left to commit
    EXPECT_EQ(h.ends, 1);             // but the edit ends
    // A value arriving from outside while unfocused is shown.
    h.other->setFocus();
    h.field->setValue(QStringLiteral("xyz"));
    EXPECT_EQ(h.field->text(), QStringLiteral("xyz"));
}

TEST(CommitField, VerticalFieldGrowsWithItsLines)
{
    ManualClock clock;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Made without a parent: the layout gives it to the window below. The end callback may be null
    // here, since a field that is not live does not call it.
    auto *field = new CommitField(QStringLiteral("Note"), QStringLiteral("une ligne"), std::nullopt, Qt::Vertical,
                                  false, nullptr, [](const QString &) {});
    layout->addWidget(field);
    layout->addStretch(1);
    window.resize(400, 300);
    window.show();
    // The height is settled on the kit clock, so the clock moves before each measurement.
    clock.advance(20);
    const int one = field->editor()->height();
    field->setText(QStringLiteral("un\ndeux\ntrois"));
    clock.advance(20);
    const int three = field->editor()->height();
    EXPECT_GT(three, one + field->editor()->fontMetrics().lineSpacing());   // grew by about two lines
    field->setText(QStringLiteral("un"));
    clock.advance(20);
    // The field shrinks back to exactly its first height, so growing leaves nothing behind.
    EXPECT_EQ(field->editor()->height(), one);
}

TEST(QuenzelField, EditorTextFollowsTheWindowAppearance)
{
    QWidget window;
    auto *field = new QuenzelField(new QLineEdit(QStringLiteral("Auteur")), &window);
    // The appearance is set after the field is made, and then switched, so the editor has to
    // follow each change rather than keep the colours it started with.
    quenzelWindow(&window, 13, true);
    auto *edit = static_cast<QLineEdit *>(field->editor());
    EXPECT_EQ(edit->palette().color(QPalette::Text), Color::ink().dark());
    // The editor's own background is fully transparent, which lets the field around it show
    // through.
    EXPECT_EQ(edit->palette().color(QPalette::Base).alpha(), 0);
    quenzelWindow(&window, 13, false);
    EXPECT_EQ(edit->palette().color(QPalette::Text), Color::ink().light());
}

TEST(QuenzelField, FocusBorderChangesWithAShortEaseOut)
{
    ManualClock clock;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QuenzelField(new QLineEdit(QStringLiteral("Auteur")));
    auto *other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    // Keyboard focus needs an active window. Setting it through QApplication spares this test the
    // wait for the window system.
    QApplication::setActiveWindow(&window);
    field->editor()->setFocus();
    EXPECT_TRUE(field->isFocused());
    // borderWidth() gives the final width at once, while focusLevel() is the part that moves with
    // the clock. Directly after the focus change the first is already 1.5 and the second still
    // below 0.5.
    EXPECT_DOUBLE_EQ(field->borderWidth(), 1.5);
    EXPECT_LT(field->focusLevel(), 0.5);   // 1 pt hairline going to the 1.5 pt accent border
    clock.advance(180);
    // Exactly 1 is expected after 180 ms, so the ease-out must have ended by then, and the way
    // back is held to the same limit.
    EXPECT_DOUBLE_EQ(field->focusLevel(), 1.0);
    other->setFocus();
    EXPECT_FALSE(field->isFocused());
    EXPECT_DOUBLE_EQ(field->borderWidth(), 1.0);
    clock.advance(180);
    EXPECT_DOUBLE_EQ(field->focusLevel(), 0.0);
}
