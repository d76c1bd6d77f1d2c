// Hidden text in a TextView: the caret passes over it as over nothing, a click never puts the
// caret inside it, Backspace and Delete take the shown character beyond it, and typing next to
// it makes shown text with the shown text's attributes.
#include "TextViewFixture.h"

namespace {

// "ab" (b bold), then hidden "XYZ" (red, 20 pt), then "cd\nsuite": the hidden text is [2, 5).
void setUp(PageCanvas &c)
{
    MutableAttributedString t(QStringLiteral("a"), bodyAttributes());
    t.append(QStringLiteral("b"), bodyAttributes(true));
    t.append(QStringLiteral("XYZ"), Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 20)},
                                               {Attr::ForegroundColor, QColor(Qt::red)},
                                               {Attr::Hidden, true}});
    t.append(QStringLiteral("cd\nsuite"), bodyAttributes());
    c.storage.setAttributedString(t.copy());
    c.um.removeAllActions();
    c.views[0]->makeFirstResponder();
}

bool hiddenAt(const TextStorage &s, int i) { return s.attribute(Attr::Hidden, i).toBool(); }

}  // namespace

TEST(HiddenText, ArrowsPassOverItAsOverNothing)
{
    PageCanvas c(1, QSizeF(400, 200));
    setUp(c);
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    } cases[] = {
        {1, Qt::Key_Right, Qt::NoModifier, 2},
        {2, Qt::Key_Right, Qt::NoModifier, 6},  // over the hidden text and the "c" after it
        {3, Qt::Key_Right, Qt::NoModifier, 6},
        {6, Qt::Key_Left, Qt::NoModifier, 5},
        {5, Qt::Key_Left, Qt::NoModifier, 1},   // over the hidden text and the "b" before it
        {4, Qt::Key_Left, Qt::NoModifier, 1},
        {0, Qt::Key_Right, Qt::ControlModifier, 7},
        {7, Qt::Key_Left, Qt::ControlModifier, 0},
    };
    for (const Case &k : cases) {
        c.views[0]->setSelectedRange(Range(k.from, 0));
        c.key(k.key, k.mods);
        EXPECT_EQ(c.selection(), Range(k.expected, 0)) << "from " << k.from << " key " << k.key;
    }
    // Up from below it lands beside it, never inside it.
    for (int from = 8; from <= 11; ++from) {
        c.views[0]->setSelectedRange(Range(from, 0));
        c.key(Qt::Key_Up);
        EXPECT_TRUE(c.selection().location <= 2 || c.selection().location >= 5) << from << " " << c.selection().location;
    }
    // Shift+Right from before it selects it with the next shown character.
    c.views[0]->setSelectedRange(Range(2, 0));
    c.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(c.selection(), Range(2, 4));
}

TEST(HiddenText, AClickLandsBesideIt)
{
    PageCanvas c(1, QSizeF(400, 200));
    setUp(c);
    // The hidden text has no width: a click where it lies puts the caret before it.
    const QPoint p = c.atCharacter(2);
    for (int dx : {-1, 0, 1}) {
        QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, p + QPoint(dx, 0));
        const int at = c.selection().location;
        EXPECT_TRUE(at <= 2 || at >= 5) << at;
        EXPECT_EQ(c.selection().length, 0);
    }
}

TEST(HiddenText, DeletionsTakeTheShownCharacterBeyondIt)
{
    PageCanvas c(1, QSizeF(400, 200));
    setUp(c);
    c.views[0]->setSelectedRange(Range(5, 0));
    c.key(Qt::Key_Backspace);
    EXPECT_EQ(c.storage.string(), QStringLiteral("aXYZcd\nsuite"));
    EXPECT_TRUE(hiddenAt(c.storage, 1) && hiddenAt(c.storage, 3));
    c.views[0]->setSelectedRange(Range(1, 0));
    c.key(Qt::Key_Delete);
    EXPECT_EQ(c.storage.string(), QStringLiteral("aXYZd\nsuite"));
    // Nothing shown before it: Backspace does nothing; one undo brings each character back.
    c.views[0]->setSelectedRange(Range(4, 0));
    c.key(Qt::Key_Backspace);
    EXPECT_EQ(c.storage.string(), QStringLiteral("XYZd\nsuite"));
    c.key(Qt::Key_Backspace);
    EXPECT_EQ(c.storage.string(), QStringLiteral("XYZd\nsuite"));
    EXPECT_TRUE(hiddenAt(c.storage, 0) && hiddenAt(c.storage, 2));
    // A selection over it takes it along.
    c.views[0]->setSelectedRange(Range(0, 4));
    c.key(Qt::Key_Delete);
    EXPECT_EQ(c.storage.string(), QStringLiteral("\nsuite"));
}

TEST(HiddenText, TypingBesideItIsShown)
{
    PageCanvas c(1, QSizeF(400, 200));
    setUp(c);
    // After it: the attributes of the shown "b" before it, not hidden.
    c.views[0]->setSelectedRange(Range(6, 0));
    c.key(Qt::Key_Left);
    ASSERT_EQ(c.selection(), Range(5, 0));
    c.type("z");
    EXPECT_EQ(c.storage.string(), QStringLiteral("abXYZzcd\nsuite"));
    EXPECT_FALSE(hiddenAt(c.storage, 5));
    EXPECT_TRUE(c.storage.attribute(Attr::Font, 5).font().bold);
    EXPECT_FALSE(c.storage.attribute(Attr::ForegroundColor, 5).isValid());
    // Before it: the same.
    c.views[0]->setSelectedRange(Range(2, 0));
    c.type("y");
    EXPECT_EQ(c.storage.string(), QStringLiteral("abyXYZzcd\nsuite"));
    EXPECT_FALSE(hiddenAt(c.storage, 2));
    // The hidden text itself is untouched.
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(hiddenAt(c.storage, i)) << i;
    // Even typing attributes given with it make no hidden text.
    c.views[0]->setTypingAttributes(bodyAttributes().with(Attr::Hidden, true));
    c.type("w");
    EXPECT_FALSE(hiddenAt(c.storage, 3));
}

TEST(HiddenText, AHiddenParagraphIsPassedOverAndTheBreakBeforeItJoinsAcrossIt)
{
    // "Avant\n", a hidden paragraph "Cache\n" (its end hidden, or shown as a file may write
    // it: a paragraph whose words are all hidden is hidden), then "Apres\nFin".
    for (bool endHidden : {true, false}) {
        SCOPED_TRACE(endHidden ? "end hidden" : "end shown");
        PageCanvas c(1, QSizeF(400, 200));
        const Attributes cache = bodyAttributes().with(Attr::Hidden, true);
        MutableAttributedString t(QStringLiteral("Avant\n"), bodyAttributes());
        t.append(QStringLiteral("Cache"), cache);
        t.append(QStringLiteral("\n"), endHidden ? cache : bodyAttributes());
        t.append(QStringLiteral("Apres\nFin"), bodyAttributes());
        const AttributedString depart = t.copy();
        auto reset = [&] {
            c.storage.setAttributedString(depart);
            c.um.removeAllActions();
            c.views[0]->makeFirstResponder();
        };
        reset();
        // Arrows: from the end of "Avant" to the start of "Apres" and back, in one press.
        c.views[0]->setSelectedRange(Range(5, 0));
        c.key(Qt::Key_Right);
        EXPECT_EQ(c.selection(), Range(12, 0));
        c.key(Qt::Key_Left);
        EXPECT_EQ(c.selection(), Range(5, 0));
        // Down and a click never put the caret in it.
        c.views[0]->setSelectedRange(Range(2, 0));
        c.key(Qt::Key_Down);
        EXPECT_GE(c.selection().location, 12);
        QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(12));
        EXPECT_EQ(c.selection(), Range(12, 0));

        // Backspace at the start of "Apres" joins it to "Avant", the hidden words between.
        c.key(Qt::Key_Backspace);
        EXPECT_EQ(c.storage.string(), QStringLiteral("AvantCacheApres\nFin"));
        EXPECT_EQ(c.selection(), Range(5, 0));
        for (int i = 5; i < 10; ++i)
            EXPECT_TRUE(hiddenAt(c.storage, i)) << i;
        EXPECT_FALSE(hiddenAt(c.storage, 10));
        c.um.undo();
        EXPECT_EQ(AttributedString(c.storage), depart);

        // Delete at the end of "Avant": the same.
        reset();
        c.views[0]->setSelectedRange(Range(5, 0));
        c.key(Qt::Key_Delete);
        EXPECT_EQ(c.storage.string(), QStringLiteral("AvantCacheApres\nFin"));
        EXPECT_EQ(c.selection(), Range(5, 0));
    }
}
