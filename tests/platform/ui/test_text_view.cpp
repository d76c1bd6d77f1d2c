// TextView on real items: typing, keyboard moves across containers and pages, mouse selection,
// deletion, the change protocol with undo, coalescing, veto, clipboard and input methods.
#include "TextViewFixture.h"

#include "platform/ui/TextEdit.h"

#include <QClipboard>
#include <QBuffer>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSignalSpy>
#include <QTextBoundaryFinder>

namespace {

QString lines(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("Ligne %1 du texte\n").arg(i, 2, 10, QLatin1Char('0'));
    return s;
}

bool isBoldAt(const TextStorage &s, int i) { return s.attribute(Attr::Font, i).font().bold; }

}  // namespace

TEST(TextView, TypingInsertsWithTheTypingAttributes)
{
    PageCanvas c;
    c.setText(QString());
    c.views[0]->setTypingAttributes(bodyAttributes(true));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.at(c.views[0], QPointF(5, 5)));
    EXPECT_EQ(c.focused(), c.views[0]);
    c.type("Bonjour");
    EXPECT_EQ(c.storage.string(), "Bonjour");
    EXPECT_EQ(c.selection(), Range(7, 0));
    EXPECT_TRUE(isBoldAt(c.storage, 0));
    EXPECT_TRUE(isBoldAt(c.storage, 6));

    c.key(Qt::Key_Return);
    EXPECT_EQ(c.storage.string(), "Bonjour\n");
    EXPECT_TRUE(isBoldAt(c.storage, 7));  // the line feed carries the typing attributes
    EXPECT_EQ(c.selection(), Range(8, 0));
    c.type("x");
    EXPECT_TRUE(isBoldAt(c.storage, 8));

    c.key(Qt::Key_Tab);
    EXPECT_EQ(c.storage.string(), "Bonjour\nx\t");
}

TEST(TextView, BackspaceAndDeleteRemoveOneCharacterOrTheSelection)
{
    PageCanvas c;
    c.setText(QStringLiteral("abcdef"));
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(Range(3, 0));
    c.key(Qt::Key_Backspace);
    EXPECT_EQ(c.storage.string(), "abdef");
    EXPECT_EQ(c.selection(), Range(2, 0));
    c.key(Qt::Key_Delete);
    EXPECT_EQ(c.storage.string(), "abef");
    c.views[0]->setSelectedRange(Range(1, 2));
    c.key(Qt::Key_Delete);
    EXPECT_EQ(c.storage.string(), "af");
    EXPECT_EQ(c.selection(), Range(1, 0));
    c.views[0]->setSelectedRange(Range(0, 0));
    c.key(Qt::Key_Backspace);  // nothing before the start
    c.views[0]->setSelectedRange(Range(2, 0));
    c.key(Qt::Key_Delete);  // nothing after the end
    EXPECT_EQ(c.storage.string(), "af");

    // A character outside the BMP goes as a whole.
    c.setText(QStringLiteral("a\U0001F600b"));
    c.views[0]->setSelectedRange(Range(3, 0));
    c.key(Qt::Key_Backspace);
    EXPECT_EQ(c.storage.string(), "ab");
    c.views[0]->setSelectedRange(Range(0, 0));
    c.setText(QStringLiteral("\U0001F600b"));
    c.key(Qt::Key_Delete);
    EXPECT_EQ(c.storage.string(), "b");

    // Ctrl+Backspace takes the word back.
    c.setText(QStringLiteral("deux mots"));
    c.views[0]->setSelectedRange(Range(9, 0));
    c.key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "deux ");
}

TEST(TextView, HorizontalMovesWordsAndLines)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("Le petit chat\nboit du lait"));
    c.views[0]->makeFirstResponder();
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const Case cases[] = {
        {0, Qt::Key_Right, Qt::NoModifier, 1},
        {5, Qt::Key_Left, Qt::NoModifier, 4},
        {0, Qt::Key_Left, Qt::NoModifier, 0},
        {26, Qt::Key_Right, Qt::NoModifier, 26},
        // Ctrl+Right goes to the start of the next word, so that what is typed there does not
        // stick to the word left; at the paragraph's last word, to its end, then on to the next.
        {0, Qt::Key_Right, Qt::ControlModifier, 3},   // start of "petit"
        {2, Qt::Key_Right, Qt::ControlModifier, 3},
        {4, Qt::Key_Right, Qt::ControlModifier, 9},   // start of "chat"
        {10, Qt::Key_Right, Qt::ControlModifier, 13}, // end of the paragraph
        {13, Qt::Key_Right, Qt::ControlModifier, 14}, // start of "boit"
        {23, Qt::Key_Right, Qt::ControlModifier, 26}, // end of the text
        {26, Qt::Key_Right, Qt::ControlModifier, 26},
        {10, Qt::Key_Left, Qt::ControlModifier, 9},   // start of "chat"
        {9, Qt::Key_Left, Qt::ControlModifier, 3},    // start of "petit"
        {6, Qt::Key_Home, Qt::NoModifier, 0},
        {6, Qt::Key_End, Qt::NoModifier, 13},         // before the line feed
        {18, Qt::Key_Home, Qt::NoModifier, 14},
        {18, Qt::Key_End, Qt::NoModifier, 26},
        {18, Qt::Key_Home, Qt::ControlModifier, 0},
        {3, Qt::Key_End, Qt::ControlModifier, 26},
    };
    for (const Case &k : cases) {
        c.views[0]->setSelectedRange(Range(k.from, 0));
        c.key(k.key, k.mods);
        EXPECT_EQ(c.selection(), Range(k.expected, 0)) << "from " << k.from << " key " << k.key;
    }
    // Shift extends from the anchor; a plain arrow collapses the selection to its side.
    c.views[0]->setSelectedRange(Range(3, 0));
    c.key(Qt::Key_Right, Qt::ShiftModifier, 3);
    EXPECT_EQ(c.selection(), Range(3, 3));
    c.key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(c.selection(), Range(3, 0));
    c.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(c.selection(), Range(2, 1));
    EXPECT_EQ(c.views[0]->selectionAnchor(), 3);
    c.key(Qt::Key_Right);
    EXPECT_EQ(c.selection(), Range(3, 0));
    c.views[0]->setSelectedRange(Range(3, 5));
    c.key(Qt::Key_Left);
    EXPECT_EQ(c.selection(), Range(3, 0));
    c.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(c.selection(), Range(0, 26));
}

TEST(TextView, MovesAndClicksStopAtTheLastParagraphOfATextThatEndsWithIt)
{
    // A text whose last line feed ends its last paragraph (a document's body): the keys and the
    // mouse stop at the end of that paragraph, never on the empty line after the line feed,
    // which any other text view offers; after a table that ends the text, that line is the place
    // to type after the table, and it stays within reach.
    PageCanvas c(1, QSizeF(400, 200));
    const QString texte = QStringLiteral("Le petit chat\nboit du lait\n");  // the last line feed at 26
    struct Cas {
        const char *quoi;
        int depuis;
        Qt::Key touche;
        Qt::KeyboardModifiers mods;
        Range fin;        // the text ends with its last paragraph
        Range ailleurs;   // any other text view
    };
    const Cas cas[] = {
        {"Ctrl+End", 3, Qt::Key_End, Qt::ControlModifier, Range(26, 0), Range(27, 0)},
        {"Down on the last line", 16, Qt::Key_Down, Qt::NoModifier, Range(26, 0), Range(27, 0)},
        {"Page Down", 16, Qt::Key_PageDown, Qt::NoModifier, Range(26, 0), Range(27, 0)},
        {"Right at the end", 26, Qt::Key_Right, Qt::NoModifier, Range(26, 0), Range(27, 0)},
        {"Ctrl+Shift+End", 3, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, Range(3, 23), Range(3, 24)},
    };
    for (const bool finParagraphe : {true, false}) {
        c.group.setEndsWithLastParagraph(finParagraphe);
        c.setText(texte);
        c.views[0]->makeFirstResponder();
        for (const Cas &k : cas) {
            SCOPED_TRACE(k.quoi);
            c.views[0]->setSelectedRange(Range(k.depuis, 0));
            c.key(k.touche, k.mods);
            EXPECT_EQ(c.selection(), finParagraphe ? k.fin : k.ailleurs) << finParagraphe;
        }
        // A click below the text.
        QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.at(c.views[0], QPointF(30, 150)));
        EXPECT_EQ(c.selection(), Range(finParagraphe ? 26 : 27, 0)) << finParagraphe;
    }

    // An edit may leave the caret on that line (Return at the end of a text without a last line
    // feed); the moves do not go back there.
    c.group.setEndsWithLastParagraph(true);
    c.setText(QStringLiteral("abc"));
    c.views[0]->setSelectedRange(Range(3, 0));
    c.key(Qt::Key_Return);
    EXPECT_EQ(c.storage.string(), QStringLiteral("abc\n"));
    EXPECT_EQ(c.selection(), Range(4, 0));
    c.key(Qt::Key_Left);
    c.key(Qt::Key_Right);
    EXPECT_EQ(c.selection(), Range(3, 0));

    // After a table's last cell.
    MutableAttributedString tableau(QStringLiteral("avant\n"), bodyAttributes());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(1);
    auto cellule = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    cellule->setContentWidth(120);
    ParagraphStyle ps;
    ps.textBlocks = {cellule};
    tableau.append(QStringLiteral("case\n"), bodyAttributes().with(Attr::ParagraphStyle, ps));
    c.storage.setAttributedString(tableau);
    const int longueur = c.storage.length();
    c.views[0]->setSelectedRange(Range(0, 0));
    c.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(c.selection(), Range(longueur, 0));
    c.views[0]->setSelectedRange(Range(0, 0));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.at(c.views[0], QPointF(30, 190)));
    EXPECT_EQ(c.selection(), Range(longueur, 0));
}

TEST(TextView, AClickOnAnInlinePictureSelectsIt)
{
    // As Shift+Right from before it selects it; a click beside it places the caret, Shift+click
    // extends as ever.
    PageCanvas c(1, QSizeF(400, 200));
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    MutableAttributedString texte(QStringLiteral("avant "), bodyAttributes());
    texte.append(QString(QChar(AttachmentCharacter)),
                 bodyAttributes().with(Attr::Attachment, TextAttachment::create(png, QStringLiteral("public.png"), QSizeF(60, 40))));
    texte.append(QStringLiteral(" apres"), bodyAttributes());
    c.storage.setAttributedString(texte);
    c.views[0]->makeFirstResponder();
    const QRectF boite = c.lm.boundingRectForGlyphRange(Range(6, 1), c.lm.textContainer(0));
    ASSERT_GT(boite.width(), 40);
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.at(c.views[0], boite.center()));
    EXPECT_EQ(c.selection(), Range(6, 1));
    c.key(Qt::Key_Right);
    EXPECT_EQ(c.selection(), Range(7, 0));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(2));
    EXPECT_EQ(c.selection(), Range(2, 0));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, Qt::ShiftModifier, c.at(c.views[0], boite.center()));
    EXPECT_EQ(c.selection().location, 2);
    EXPECT_GE(c.selection().length, 4);
}

TEST(TextView, ArrowsCrossFromContainerToContainerAndPageToPage)
{
    PageCanvas c;
    c.setText(lines(10));
    const Range first = c.lm.glyphRangeForTextContainer(c.lm.textContainer(0));
    const Range second = c.lm.glyphRangeForTextContainer(c.lm.textContainer(1));
    ASSERT_GT(first.length, 0);
    ASSERT_GT(second.length, 0);
    ASSERT_EQ(second.location, first.end());

    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(0));
    ASSERT_EQ(c.focused(), c.views[0]);
    int downs = 0;
    while (c.containerOf(c.selection().location) == 0 && downs < 20) {
        c.key(Qt::Key_Down);
        ++downs;
    }
    EXPECT_EQ(c.containerOf(c.selection().location), 1);
    EXPECT_EQ(c.selection().location, second.location);  // first line of the next page, same x
    EXPECT_EQ(c.focused(), c.views[1]);                  // the caret took the focus along
    c.key(Qt::Key_Up);
    EXPECT_EQ(c.containerOf(c.selection().location), 0);
    EXPECT_EQ(c.focused(), c.views[0]);
    EXPECT_EQ(c.views[0]->paragraphRangeAt(c.selection().location).end(), first.end());  // last line

    // Right at the end of the first container's text enters the second.
    c.views[0]->setSelectedRange(Range(first.end() - 1, 0));
    c.key(Qt::Key_Right);
    EXPECT_EQ(c.selection(), Range(first.end(), 0));
    EXPECT_EQ(c.focused(), c.views[1]);
    c.key(Qt::Key_Left);
    EXPECT_EQ(c.focused(), c.views[0]);

    // Typing at the start of the second page goes into the shared text.
    c.views[0]->setSelectedRange(Range(second.location, 0));
    c.key(Qt::Key_Right);
    c.key(Qt::Key_Left);
    EXPECT_EQ(c.focused(), c.views[1]);
    c.type("Z");
    EXPECT_EQ(c.storage.string().at(second.location), QChar('Z'));
}

TEST(TextView, PageDownAndUpMoveByTheVisibleHeight)
{
    PageCanvas c(3);
    c.setText(lines(14));
    // One screen pixel per point: the counts of presses below hold for this visible height.
    c.view.setMagnification(1.0 / c.view.pixelsPerPoint());
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(Range(0, 0));
    c.key(Qt::Key_PageDown);
    const int down = c.selection().location;
    EXPECT_GT(down, c.lm.glyphRangeForTextContainer(c.lm.textContainer(0)).end() - 1);
    c.key(Qt::Key_PageDown, {}, 5);
    EXPECT_EQ(c.selection().location, c.storage.length());
    c.key(Qt::Key_PageUp, {}, 6);
    EXPECT_EQ(c.selection().location, 0);
    c.key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(c.selection(), Range(0, down));
}

TEST(TextView, ShiftSelectsAcrossTwoPages)
{
    PageCanvas c;
    c.setText(lines(10));
    const Range first = c.lm.glyphRangeForTextContainer(c.lm.textContainer(0));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(3));
    c.key(Qt::Key_Down, Qt::ShiftModifier, 6);
    const Range sel = c.selection();
    EXPECT_EQ(sel.location, 3);
    EXPECT_GT(sel.end(), first.end());
    EXPECT_FALSE(c.lm.selectionRectsForCharacterRange(sel, c.lm.textContainer(0)).isEmpty());
    EXPECT_FALSE(c.lm.selectionRectsForCharacterRange(sel, c.lm.textContainer(1)).isEmpty());
    // Both views see the one selection.
    EXPECT_EQ(c.views[1]->selectedRange(), sel);
}

TEST(TextView, MouseDragSelectsAcrossContainers)
{
    PageCanvas c;
    c.setText(lines(10));
    const Range second = c.lm.glyphRangeForTextContainer(c.lm.textContainer(1));
    const int from = 5;
    const int to = second.location + 7;
    const QPoint a = c.atCharacter(from);
    const QPoint b = c.atCharacter(to);
    QTest::mousePress(c.mouse(), Qt::LeftButton, {}, a);
    QTest::mouseMove(c.mouse(), (a + b) / 2);
    QTest::mouseMove(c.mouse(), b);
    QTest::mouseRelease(c.mouse(), Qt::LeftButton, {}, b);
    EXPECT_EQ(c.selection(), Range::fromBounds(from, to));
    EXPECT_EQ(c.focused(), c.views[1]);  // the caret end lies on the second page

    // Dragging backwards keeps the press point as anchor; Shift+click extends.
    QTest::mousePress(c.mouse(), Qt::LeftButton, {}, b);
    QTest::mouseMove(c.mouse(), a);
    QTest::mouseRelease(c.mouse(), Qt::LeftButton, {}, a);
    EXPECT_EQ(c.selection(), Range::fromBounds(from, to));
    EXPECT_EQ(c.views[0]->selectionAnchor(), to);
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(from));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, Qt::ShiftModifier, c.atCharacter(from + 4));
    EXPECT_EQ(c.selection(), Range(from, 4));
}

TEST(TextView, DoubleClickSelectsAWordTripleClickAParagraph)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("Un mot choisi ici\nAutre paragraphe"));
    const QPoint p = c.atCharacter(8);  // inside "choisi"
    QTest::mouseDClick(c.mouse(), Qt::LeftButton, {}, p);
    EXPECT_EQ(c.selection(), Range(7, 6));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, p);
    EXPECT_EQ(c.selection(), Range(0, 18));  // the paragraph with its line feed
}

TEST(TextView, TheWordAtAnyIndexIsTheOneTheWholeTextGives)
{
    // Words are found within their paragraph only; they must be those a boundary search of the
    // whole text gives, at every index, whatever separates the paragraphs.
    const QStringList textes{
        QStringLiteral("Un mot, l\u2019autre ; fin.\nSuite du texte\r\nAprès CRLF\u2029séparateur\n\nvide avant"),
        QStringLiteral("\n\ndébut vide"),
        QStringLiteral("seul"),
        QStringLiteral("123,45 € et 6.7 km\n"),
    };
    for (const QString &texte : textes) {
        SCOPED_TRACE(texte.toStdString());
        PageCanvas c(1, QSizeF(400, 300));
        c.setText(texte);
        for (int i = 0; i < texte.size(); ++i) {
            int index = i;
            if (AttributedString::isParagraphSeparator(texte.at(index)) && index > 0)
                --index;
            QTextBoundaryFinder f(QTextBoundaryFinder::Word, texte);
            f.setPosition(index);
            const int debut = f.isAtBoundary() ? index : int(f.toPreviousBoundary());
            f.setPosition(index);
            const int fin = int(f.toNextBoundary());
            EXPECT_EQ(c.views[0]->wordRangeAt(i), Range::fromBounds(debut, fin < 0 ? int(texte.size()) : fin)) << i;
        }
    }
}

TEST(TextView, DeletingASelectionSpanningContainersAndUndoingIt)
{
    PageCanvas c;
    c.setText(lines(10));
    c.storage.addAttribute(Attr::ForegroundColor, QColor(Qt::red), Range(20, 40));
    const AttributedString before = c.text();
    const Range second = c.lm.glyphRangeForTextContainer(c.lm.textContainer(1));
    const Range sel = Range::fromBounds(10, second.location + 5);
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(sel);
    c.key(Qt::Key_Backspace);
    QString expected = before.string();
    expected.remove(sel.location, sel.length);
    EXPECT_EQ(c.storage.string(), expected);
    EXPECT_EQ(c.selection(), Range(10, 0));
    c.turn();
    c.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.text(), before);
    EXPECT_EQ(c.selection(), sel);  // the restored text is selected
    c.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(c.storage.string(), expected);
}

TEST(TextView, UndoAndRedoRestoreTextAndAttributesWithTheirNames)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("Le chat dort."));
    TextView *v = c.views[0];
    v->makeFirstResponder();
    const AttributedString s0 = c.text();

    // A command in the controller's way: check, change, notify, name.
    const Range chat(3, 4);
    ASSERT_TRUE(v->shouldChangeText(chat, std::nullopt));
    c.storage.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), chat);
    v->didChangeText();
    v->undoManager()->setActionName(QStringLiteral("Gras"));
    c.turn();
    const AttributedString s1 = c.text();
    EXPECT_EQ(c.um.undoActionName(), "Gras");

    v->setSelectedRange(Range(13, 0));
    c.type(" noir");
    const AttributedString s2 = c.text();
    EXPECT_EQ(c.storage.string(), "Le chat dort. noir");
    EXPECT_EQ(c.um.undoActionName(), "Frappe");

    v->setSelectedRange(Range(0, 3));
    c.key(Qt::Key_Backspace);
    c.turn();
    const AttributedString s3 = c.text();
    EXPECT_EQ(c.storage.string(), "chat dort. noir");
    EXPECT_EQ(c.um.undoCount(), 3);

    c.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.text(), s2);
    EXPECT_EQ(c.um.redoActionName(), "Frappe");
    c.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.text(), s1);
    EXPECT_EQ(c.um.undoActionName(), "Gras");
    c.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.text(), s0);
    EXPECT_FALSE(c.um.canUndo());
    EXPECT_EQ(c.um.redoActionName(), "Gras");

    c.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(c.text(), s1);
    EXPECT_TRUE(isBoldAt(c.storage, 3));
    c.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(c.text(), s2);
    c.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(c.text(), s3);
    EXPECT_FALSE(c.um.canRedo());
    EXPECT_EQ(c.um.undoActionName(), "Frappe");
}

TEST(TextView, TypingCoalescesIntoOneStepUntilBroken)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QString());
    TextView *v = c.views[0];
    v->makeFirstResponder();
    c.type("abcd");  // one event-loop turn after every key
    c.key(Qt::Key_Backspace);
    c.turn();
    EXPECT_EQ(c.storage.string(), "abc");
    EXPECT_EQ(c.um.undoCount(), 1);
    c.um.undo();
    EXPECT_EQ(c.storage.string(), "");

    c.type("ab");
    v->breakUndoCoalescing();
    c.type("cd");
    EXPECT_EQ(c.um.undoCount(), 2);
    c.um.undo();
    EXPECT_EQ(c.storage.string(), "ab");
    c.um.redo();
    EXPECT_EQ(c.storage.string(), "abcd");

    // A caret move breaks it too (redo selected the restored "cd").
    c.key(Qt::Key_End);
    c.key(Qt::Key_Left);
    c.type("X");
    c.key(Qt::Key_End);
    c.type("Y");
    EXPECT_EQ(c.storage.string(), "abcXdY");
    EXPECT_EQ(c.um.undoCount(), 4);
    c.um.undo();
    EXPECT_EQ(c.storage.string(), "abcXd");

    // Backspace over text that was there before typing joins the typing step and comes back.
    c.setText(QStringLiteral("mot"));
    v->setSelectedRange(Range(3, 0));
    c.type("s");
    c.key(Qt::Key_Backspace, {}, 3);
    c.type("i");
    EXPECT_EQ(c.storage.string(), "mi");
    c.turn();
    EXPECT_EQ(c.um.undoCount(), 1);
    c.um.undo();
    EXPECT_EQ(c.text(), AttributedString(QStringLiteral("mot"), bodyAttributes()));

    // A step of someone else (a model change) undone from the menu: typing after it is a new
    // step and leaves nothing to redo.
    c.setText(QString());
    c.type("ab");
    QString other = QStringLiteral("avant");
    std::function<void(const QString &)> setOther = [&](const QString &value) {
        c.um.registerUndo([&setOther, old = other] { setOther(old); });
        other = value;
    };
    setOther(QStringLiteral("après"));
    c.turn();
    c.um.undo();
    EXPECT_EQ(other, "avant");
    ASSERT_TRUE(c.um.canRedo());
    c.type("c");
    EXPECT_FALSE(c.um.canRedo());
    c.um.undo();
    EXPECT_EQ(c.storage.string(), "ab");
}

namespace {
struct Veto : TextViewDelegate {
    bool allow = false;
    QList<std::pair<Range, std::optional<QString>>> asked;
    int selectionChanges = 0;
    bool textViewShouldChangeText(TextView *, Range r, const std::optional<QString> &s) override
    {
        asked.append({r, s});
        return allow;
    }
    void textViewDidChangeSelection(TextView *, Range) override { ++selectionChanges; }
};
}  // namespace

TEST(TextView, AVetoingDelegateStopsTheEdit)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("fixe"));
    Veto veto;
    TextView *v = c.views[0];
    v->setDelegate(&veto);
    v->makeFirstResponder();
    v->setSelectedRange(Range(4, 0));
    c.type("ab");
    c.key(Qt::Key_Backspace);
    v->setSelectedRange(Range(0, 2));
    QApplication::clipboard()->setText(QStringLiteral("collé"));
    c.key(Qt::Key_V, Qt::ControlModifier);
    c.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "fixe");
    EXPECT_FALSE(c.um.canUndo());
    ASSERT_GE(veto.asked.size(), 4);
    EXPECT_EQ(veto.asked[0].first, Range(4, 0));
    EXPECT_EQ(veto.asked[0].second, QStringLiteral("a"));
    EXPECT_EQ(veto.asked[2].first, Range(3, 1));  // backspace asks for the character before
    EXPECT_EQ(veto.asked[2].second, QString());
    EXPECT_GT(veto.selectionChanges, 0);

    veto.allow = true;
    c.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "colléxe");  // the refused cut did not take the clipboard
    EXPECT_EQ(c.um.undoActionName(), "Coller");
    v->setEditable(false);
    c.type("z");
    EXPECT_EQ(c.storage.string(), "colléxe");
}

namespace {
// Makes its deletions otherwise, as tracked changes do: the text is struck through and kept.
class StrikingView : public TextView {
public:
    using TextView::TextView;

protected:
    std::optional<int> makeChange(Range range, const QString &text, EditKind kind) override
    {
        if (!text.isEmpty() || range.length == 0)
            return TextView::makeChange(range, text, kind);
        if (!TextView::shouldChangeText(range, std::nullopt))
            return std::nullopt;
        textStorage()->addAttribute(Attr::StrikethroughStyle, 1, range);
        didChangeText();
        return range.end();
    }
};
}  // namespace

TEST(TextView, ACutMadeOtherwiseByASubclassStillFillsTheClipboard)
{
    PageCanvas c(1, QSizeF(400, 200), [](TextViewGroup *g, std::shared_ptr<TextContainer> k, QGraphicsItem *parent) -> TextView * {
        return new StrikingView(g, std::move(k), parent);
    });
    c.setText(QStringLiteral("garder ceci"));
    TextView *v = c.views[0];
    v->makeFirstResponder();
    QApplication::clipboard()->setText(QStringLiteral("ancien"));
    v->setSelectedRange(Range(7, 4));
    c.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "garder ceci");  // kept, struck through
    EXPECT_EQ(c.storage.attribute(Attr::StrikethroughStyle, 8).toInt(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "ceci");
    EXPECT_EQ(c.selection(), Range(11, 0));
    EXPECT_EQ(c.um.undoActionName(), TextView::cutActionName());
    c.um.undo();
    EXPECT_FALSE(c.storage.attribute(Attr::StrikethroughStyle, 8).isValid());
}

TEST(TextView, PasteKeepsBoldInsideTheAppAndGivesPlainTextOutside)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("gras normal"));
    c.storage.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), Range(0, 4));
    TextView *v = c.views[0];
    v->makeFirstResponder();
    v->setSelectedRange(Range(0, 4));
    c.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "gras");  // what other programs get
    EXPECT_TRUE(data->hasFormat(TextView::PrivateMimeType));

    v->setSelectedRange(Range(11, 0));
    c.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "gras normalgras");
    EXPECT_TRUE(isBoldAt(c.storage, 11));
    EXPECT_TRUE(isBoldAt(c.storage, 14));
    EXPECT_EQ(c.selection(), Range(15, 0));

    // Plain text from elsewhere takes the typing attributes at the caret.
    QApplication::clipboard()->setText(QStringLiteral("dehors\r\nici"));
    v->setSelectedRange(Range(8, 0));  // inside "normal"
    c.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "gras nordehors\nicimalgras");
    EXPECT_FALSE(isBoldAt(c.storage, 8));
    EXPECT_FALSE(isBoldAt(c.storage, 16));

    // Cutting removes and names the step.
    v->setSelectedRange(Range(0, 5));
    c.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "nordehors\nicimalgras");
    EXPECT_EQ(c.um.undoActionName(), "Couper");
    EXPECT_EQ(QApplication::clipboard()->text(), "gras ");
    c.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.storage.string(), "gras nordehors\nicimalgras");
    EXPECT_TRUE(isBoldAt(c.storage, 0));

    // A damaged private payload falls back to the plain text.
    auto *bad = new QMimeData;
    bad->setData(TextView::PrivateMimeType, QByteArray("\xff\x00garbage", 9));
    bad->setText(QStringLiteral("sauf"));
    QApplication::clipboard()->setMimeData(bad);
    v->setSelectedRange(Range(0, 0));
    c.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(c.storage.string().startsWith("sauf"));
}

TEST(TextView, InputMethodPreeditAndCommit)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("ab"));
    TextView *v = c.views[0];
    v->makeFirstResponder();
    v->setSelectedRange(Range(2, 0));

    QInputMethodEvent preedit(QStringLiteral("e\u0301"), {});
    QApplication::sendEvent(&c.scene, &preedit);
    EXPECT_EQ(c.storage.string(), "ab");  // composing does not touch the text
    EXPECT_EQ(v->preeditString(), "e\u0301");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("été"));
    QApplication::sendEvent(&c.scene, &commit);
    EXPECT_EQ(c.storage.string(), "abété");
    EXPECT_EQ(v->preeditString(), "");
    EXPECT_EQ(c.selection(), Range(5, 0));
    EXPECT_EQ(c.um.undoActionName(), "Frappe");

    // A commit that replaces the character before the caret.
    QInputMethodEvent replace;
    replace.setCommitString(QStringLiteral("è"), -1, 1);
    QApplication::sendEvent(&c.scene, &replace);
    EXPECT_EQ(c.storage.string(), "abétè");

    EXPECT_EQ(v->inputMethodQuery(Qt::ImSurroundingText).toString(), "abétè");
    EXPECT_EQ(v->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    EXPECT_FALSE(v->inputMethodQuery(Qt::ImCursorRectangle).toRectF().isNull());
}

namespace {
// Records the replacement range of every insertText call (what a subclass sees of typed text).
class InsertRecordingView : public TextView {
public:
    using TextView::TextView;
    QList<Range> ranges;
    void insertText(const QString &text, Range replacementRange) override
    {
        ranges.append(replacementRange);
        TextView::insertText(text, replacementRange);
    }
};
}  // namespace

TEST(TextView, InputMethodCommitsArriveAsTypedText)
{
    PageCanvas c(1, QSizeF(400, 200), [](TextViewGroup *g, std::shared_ptr<TextContainer> k, QGraphicsItem *parent) -> TextView * {
        return new InsertRecordingView(g, std::move(k), parent);
    });
    c.setText(QStringLiteral("abcd"));
    auto *v = static_cast<InsertRecordingView *>(c.views[0]);
    v->makeFirstResponder();
    struct Case {
        Range selection;
        int replaceFrom, replaceLength;
        Range expectedRange;  // what insertText receives
    };
    for (const Case &k : {Case{Range(2, 0), 0, 0, Range(Range::NotFound, 0)}, Case{Range(1, 2), 0, 0, Range(Range::NotFound, 0)},
                          Case{Range(3, 0), -1, 1, Range(2, 1)}}) {
        c.setText(QStringLiteral("abcd"));
        v->setSelectedRange(k.selection);
        v->ranges.clear();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("é"), k.replaceFrom, k.replaceLength);
        QApplication::sendEvent(&c.scene, &commit);
        ASSERT_EQ(v->ranges.size(), 1);
        EXPECT_EQ(v->ranges[0].location, k.expectedRange.location);
        EXPECT_EQ(v->ranges[0].length, k.expectedRange.length);
    }
    // The plain commit over a selection replaced it, like a typed key.
    c.setText(QStringLiteral("abcd"));
    v->setSelectedRange(Range(1, 2));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(&c.scene, &commit);
    EXPECT_EQ(c.storage.string(), "aéd");
    EXPECT_EQ(c.selection(), Range(2, 0));
}

TEST(TextView, SelectionAndTypingAttributesAreSharedAndNotified)
{
    PageCanvas c;
    c.setText(lines(10));
    QSignalSpy any(&c.group, &TextViewGroup::selectionChanged);
    QSignalSpy own(c.views[1], &TextView::selectionChanged);
    c.views[1]->setSelectedRange(Range(40, 3));
    EXPECT_EQ(c.views[0]->selectedRange(), Range(40, 3));
    ASSERT_EQ(any.count(), 1);
    EXPECT_EQ(any.last().at(0).value<TextView *>(), c.views[1]);
    ASSERT_EQ(own.count(), 1);
    EXPECT_EQ(own.last().at(0).value<TextView *>(), c.views[1]);
    c.views[1]->setSelectedRange(Range(40, 3));
    EXPECT_EQ(any.count(), 1);  // unchanged: no notice

    const Attributes italic{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 14, false, true)}};
    c.views[0]->setTypingAttributes(italic);
    EXPECT_EQ(c.views[1]->typingAttributes(), italic);

    // Moving the caret takes the attributes of the text before it.
    c.storage.addAttribute(Attr::ForegroundColor, QColor(Qt::blue), Range(5, 3));
    c.views[0]->setSelectedRange(Range(8, 0));
    EXPECT_EQ(c.views[1]->typingAttributes().value(Attr::ForegroundColor).toColor(), QColor(Qt::blue));
    c.views[0]->setSelectedRange(Range(9, 0));
    EXPECT_FALSE(c.views[1]->typingAttributes().contains(Attr::ForegroundColor));

    // Text-change notice.
    QSignalSpy changed(c.views[0], &TextView::textChanged);
    c.views[0]->makeFirstResponder();
    c.type("q");
    EXPECT_EQ(changed.count(), 1);
}

TEST(TextView, ScrollRangeIntoViewBringsTheCaretOnScreen)
{
    PageCanvas c(3);
    c.setText(lines(11));
    c.view.resize(400, 220);
    c.view.setMagnification(2.0);
    QApplication::processEvents();
    const int end = c.storage.length() - 3;
    c.views[0]->scrollRangeToVisible(Range(end, 0));
    TextView *v = c.views[0]->viewForCharacterIndex(end);
    ASSERT_TRUE(v);
    const QRectF caret = v->mapRectToScene(v->caretRect(end));
    EXPECT_TRUE(c.view.visibleSceneRect().contains(caret.center()));
}

TEST(TextView, ScreenMarksArePaintedOnScreenOnly)
{
    PageCanvas c(1, QSizeF(220, 64));
    c.setText(QStringLiteral("Sélection visible"));
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(Range(0, 9));
    const QRectF area = c.views[0]->sceneBoundingRect();
    auto render = [&](QPaintDevice *device) {
        QPainter p(device);
        c.scene.render(&p, QRectF(), area);
    };
    auto countHighlight = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(0xB3, 0xD7, 0xFF))
                    ++n;
        return n;
    };
    QImage screen(area.size().toSize(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    render(&screen);
    screen.save(QStringLiteral(VELMORA_BINARY_DIR "/textview-selection.png"));
    EXPECT_GT(countHighlight(screen), 50);

    c.views[0]->setDrawsScreenMarks(false);  // what printing and PDF get
    QImage print(area.size().toSize(), QImage::Format_RGB32);
    print.fill(Qt::white);
    render(&print);
    EXPECT_EQ(countHighlight(print), 0);
}

TEST(TextView, TheCaretIsPaintedInTheViewThatHoldsIt)
{
    PageCanvas c;
    c.setText(lines(10));
    const Range second = c.lm.glyphRangeForTextContainer(c.lm.textContainer(1));
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(Range(second.location, 0));
    c.key(Qt::Key_Right);
    c.key(Qt::Key_Left);  // the caret now stands at the start of the second page
    ASSERT_TRUE(c.views[1]->isFirstResponder());
    auto render = [&](TextView *v) {
        const QRectF area = v->sceneBoundingRect();
        QImage img(area.size().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        c.scene.render(&p, QRectF(), area);
        return img;
    };
    auto marks = [&](TextView *v) {  // pixels that only the screen marks paint
        const QImage with = render(v);
        v->setDrawsScreenMarks(false);
        const QImage without = render(v);
        v->setDrawsScreenMarks(true);
        int n = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++n;
        return n;
    };
    EXPECT_GT(marks(c.views[1]), 5);
    EXPECT_EQ(marks(c.views[0]), 0);
}

namespace {
struct Links : TextViewDelegate {
    QList<std::pair<QString, int>> clicks;
    bool handle = true;
    bool textViewClickedOnLink(TextView *, const AttributeValue &link, int index) override
    {
        clicks.append({link.toString(), index});
        return handle;
    }
};
}  // namespace

TEST(TextView, AClickOnALinkGoesToTheDelegate)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("voir le site ici"));
    c.storage.addAttribute(Attr::Link, QStringLiteral("https://exemple.fr"), Range(8, 4));
    Links links;
    c.views[0]->setDelegate(&links);
    c.views[0]->setSelectedRange(Range(0, 0));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(10));
    ASSERT_EQ(links.clicks.size(), 1);
    EXPECT_EQ(links.clicks[0].first, "https://exemple.fr");
    EXPECT_GE(links.clicks[0].second, 8);
    EXPECT_LT(links.clicks[0].second, 12);
    EXPECT_EQ(c.selection(), Range(0, 0));  // handled: the caret stays
    links.handle = false;
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.atCharacter(10));
    EXPECT_EQ(c.selection(), Range(10, 0));  // not handled: an ordinary click
    links.handle = true;
    c.setText(QStringLiteral("lien"));
    c.storage.addAttribute(Attr::Link, QStringLiteral("https://exemple.fr"), Range(0, 4));
    QTest::mouseClick(c.mouse(), Qt::LeftButton, {}, c.at(c.views[0], QPointF(300, 6)));  // far right of the line
    EXPECT_EQ(links.clicks.size(), 2);
    EXPECT_EQ(c.selection(), Range(4, 0));
}

TEST(TextView, SeveralChangesBracketedAreOneUndoStep)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("un deux trois"));
    const AttributedString before = c.text();
    TextView *v = c.views[0];
    UndoManager *um = v->undoManager();
    um->beginUndoGrouping();
    for (const Range r : {Range(8, 5), Range(0, 2)}) {  // from the end, as a tracked deletion does
        ASSERT_TRUE(v->shouldChangeText(r, QString()));
        c.storage.deleteCharacters(r);
        v->didChangeText();
    }
    um->endUndoGrouping();
    um->setActionName(QStringLiteral("Supprimer"));
    EXPECT_EQ(c.storage.string(), " deux ");
    EXPECT_EQ(um->undoCount(), 1);
    um->undo();
    EXPECT_EQ(c.text(), before);
    um->redo();
    EXPECT_EQ(c.storage.string(), " deux ");

    // Without brackets each check/notice pair is a step of its own.
    c.setText(QStringLiteral("abc"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(v->shouldChangeText(Range(0, 1), QString()));
        c.storage.deleteCharacters(Range(0, 1));
        v->didChangeText();
    }
    EXPECT_EQ(um->undoCount(), 2);
}

namespace {
// Records the undo of every change of its storage, as the document's text does: its own inverse,
// joining the typing step it follows.
struct InverseRecorder : TextStorageRecorder {
    UndoManager *um = nullptr;
    TextStorage *storage = nullptr;
    int calls = 0;
    qsizetype replacedLength = 0;  // all the replaced text handed over
    void textStorageDidReplace(TextStorage *, Range newRange, const AttributedString &replaced) override
    {
        ++calls;
        replacedLength += replaced.length();
        TextStorage *ts = storage;
        um->registerUndoJoiningTyping(this, [ts, newRange, replaced] { ts->replaceCharacters(newRange, replaced); });
    }
};
}  // namespace

TEST(TextView, OnAStorageWithARecorderTheViewRecordsNothingAndStillGivesTheSelectionBack)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("Bonjour monde"));
    TextView *v = c.views[0];
    InverseRecorder rec;
    rec.um = &c.um;
    rec.storage = &c.storage;
    c.storage.setRecorder(&rec);
    v->makeFirstResponder();
    struct Step {
        const char *name;
        std::function<void()> run;
        QString text;
        Range selection;
        int actions;                // held by the undo manager: the recorder's alone
        qsizetype replacedLength;   // handed to the recorder so far: each replaced text once
    };
    const QList<Step> steps = {
        {"typing over a selection", [&] { v->setSelectedRange(Range(8, 5)); c.type(QStringLiteral("XY")); },
         QStringLiteral("Bonjour XY"), Range(10, 0), 2, 5},
        {"its undo selects what it replaced", [&] { c.um.undo(); }, QStringLiteral("Bonjour monde"), Range(8, 5), 2, 7},
        {"its redo what it typed", [&] { c.um.redo(); }, QStringLiteral("Bonjour XY"), Range(8, 2), 2, 12},
        {"a command of two changes",
         [&] {
             TextEdit step(*v, QStringLiteral("Gras"));
             for (const Range r : {Range(8, 2), Range(0, 3)})
                 v->changeInPlace(r, [&](TextStorage &t) { t.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), r); });
         },
         QStringLiteral("Bonjour XY"), Range(8, 2), 4, 17},
        {"its undo selects the first change", [&] { c.um.undo(); }, QStringLiteral("Bonjour XY"), Range(8, 2), 4, 22},
        {"its redo the last", [&] { c.um.redo(); }, QStringLiteral("Bonjour XY"), Range(0, 3), 4, 27},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        c.turn();
        EXPECT_EQ(c.storage.string(), s.text);
        EXPECT_EQ(c.selection(), s.selection);
        EXPECT_EQ(c.um.actionCount(), s.actions);
        EXPECT_EQ(rec.replacedLength, s.replacedLength);
    }
    EXPECT_EQ(rec.calls, 12);
    c.storage.setRecorder(nullptr);
}

TEST(TextView, ACommandChecksFirstThenChangesInPlaceInsideItsBracket)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("Le chat dort."));
    TextView *v = c.views[0];
    UndoManager *um = v->undoManager();
    const AttributedString before = c.text();
    const Range chat(3, 4);
    const auto gras = [&](TextStorage &t) {
        // Two runs: "ch" and "at", one step.
        t.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), Range(3, 2));
        t.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), Range(5, 2));
    };

    // The check alone asks the delegate and records nothing; refused, the entry changes nothing.
    Veto veto;
    v->setDelegate(&veto);
    EXPECT_FALSE(v->canChangeText(chat, std::nullopt));
    ASSERT_EQ(veto.asked.size(), 1);
    EXPECT_EQ(veto.asked[0].first, chat);
    EXPECT_EQ(veto.asked[0].second, std::nullopt);
    {
        TextEdit etape(*v, QStringLiteral("Gras"));
        EXPECT_FALSE(v->changeInPlace(chat, gras));
    }
    EXPECT_EQ(c.text(), before);
    EXPECT_FALSE(um->canUndo()) << "an empty bracket leaves no step";
    veto.allow = true;
    EXPECT_TRUE(v->canChangeText(chat, std::nullopt));
    EXPECT_FALSE(um->canUndo());
    v->setDelegate(nullptr);
    v->setEditable(false);
    EXPECT_FALSE(v->canChangeText(chat, std::nullopt));
    v->setEditable(true);

    // Checked, bracketed and named: one step, which undone gives the text and the selection
    // back, and redone the change again.
    v->setSelectedRange(Range(0, 0));
    ASSERT_TRUE(v->canChangeText(chat, std::nullopt));
    {
        TextEdit etape(*v, QStringLiteral("Gras"));
        EXPECT_TRUE(v->changeInPlace(chat, gras));
    }
    const AttributedString after = c.text();
    EXPECT_TRUE(isBoldAt(c.storage, 3));
    EXPECT_TRUE(isBoldAt(c.storage, 6));
    EXPECT_FALSE(isBoldAt(c.storage, 7));
    EXPECT_EQ(um->undoCount(), 1);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Gras"));
    um->undo();
    EXPECT_EQ(c.text(), before);
    EXPECT_EQ(c.selection(), chat);
    um->redo();
    EXPECT_EQ(c.text(), after);

    // Without a bracket the entry is a step of its own, unnamed.
    EXPECT_TRUE(v->changeInPlace(Range(0, 2), [](TextStorage &t) { t.addAttribute(Attr::UnderlineStyle, 1, Range(0, 2)); }));
    EXPECT_EQ(um->undoCount(), 2);
    EXPECT_EQ(um->undoActionName(), QString());
    um->undo();
    EXPECT_EQ(c.text(), after);
}

TEST(TextView, OutOfRangeSelectionsAreClamped)
{
    PageCanvas c(1, QSizeF(400, 200));
    c.setText(QStringLiteral("court"));
    struct Case {
        Range asked, expected;
    };
    for (const Case k : {Case{Range(-4, 2), Range(0, 0)}, Case{Range(-2, 4), Range(0, 2)}, Case{Range(3, 100), Range(3, 2)}, Case{Range(99, 0), Range(5, 0)},
                         Case{Range(2, -3), Range(2, 0)}, Case{Range(Range::NotFound, 0), Range(5, 0)}}) {
        c.views[0]->setSelectedRange(k.asked);
        EXPECT_EQ(c.selection(), k.expected) << k.asked.location << "," << k.asked.length;
    }
    // A change whose range lies past the end is clamped too.
    ASSERT_TRUE(c.views[0]->shouldChangeText(Range(40, 10), QStringLiteral("!")));
    c.storage.replaceCharacters(Range(5, 0), QStringLiteral("!"));
    c.views[0]->didChangeText();
    c.um.undo();
    EXPECT_EQ(c.storage.string(), "court");
}

TEST(TextView, AViewWithoutItsLayoutManagersGroupStaysInert)
{
    // A container never added to a layout manager, one of another layout manager than the
    // group's, and a view made without a group: none shows or edits anything.
    TextStorage storage(AttributedString(QStringLiteral("texte"), bodyAttributes()));
    LayoutManager lm, otherLm;
    storage.addLayoutManager(&lm);
    auto foreign = otherLm.addTextContainer(std::make_shared<TextContainer>(QSizeF(200, 100)));
    auto own = lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(200, 100)));
    TextViewGroup group(&lm);
    QGraphicsScene scene;
    struct Case {
        const char *name;
        TextViewGroup *group;
        std::shared_ptr<TextContainer> container;
    };
    for (const Case &k : {Case{"loose container", &group, std::make_shared<TextContainer>(QSizeF(200, 100))},
                          Case{"another layout manager", &group, foreign}, Case{"no group", nullptr, own}}) {
        SCOPED_TRACE(k.name);
        auto *v = new TextView(k.group, k.container);
        scene.addItem(v);
        EXPECT_EQ(v->group(), nullptr);
        v->setSelectedRange(Range(0, 3));
        EXPECT_EQ(v->selectedRange(), Range());
        EXPECT_FALSE(v->shouldChangeText(Range(0, 0), QStringLiteral("x")));
        v->insertText(QStringLiteral("x"));
        v->deleteBackward();
        v->moveCaret(TextView::Movement::Down);
        v->paste();
        QImage img(100, 100, QImage::Format_RGB32);
        QPainter p(&img);
        scene.render(&p);
        EXPECT_EQ(v->viewForCharacterIndex(0), nullptr);
        EXPECT_TRUE(group.views().isEmpty());
        delete v;
    }
    EXPECT_EQ(storage.string(), "texte");
}

TEST(TextView, EachGroupHasItsOwnSelectionAndTypingAttributes)
{
    // Two text flows side by side in one scene: a selection or typing in one leaves the other.
    PageCanvas c(2);
    c.setText(lines(4));
    TextStorage storage(AttributedString(QStringLiteral("autre flux"), bodyAttributes()));
    LayoutManager lm;
    storage.addLayoutManager(&lm);
    auto k = lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(220, 64)));
    TextViewGroup other(&lm);
    auto *v = new TextView(&other, k);
    v->setUndoManager(&c.um);
    c.scene.addItem(v);
    v->setPos(40, 500);
    EXPECT_EQ(other.views(), QList<TextView *>{v});
    EXPECT_EQ(c.group.views(), c.views);
    EXPECT_EQ(v->groupViews(), QList<TextView *>{v});

    c.views[1]->setSelectedRange(Range(3, 4));
    v->setSelectedRange(Range(1, 2));
    EXPECT_EQ(c.group.selectedRange(), Range(3, 4));
    EXPECT_EQ(other.selectedRange(), Range(1, 2));
    const Attributes bold = bodyAttributes(true);
    v->setTypingAttributes(bold);
    EXPECT_EQ(other.typingAttributes(), bold);
    EXPECT_NE(c.group.typingAttributes(), bold);

    v->makeFirstResponder();
    v->setSelectedRange(Range(0, 0));
    c.type("z");
    EXPECT_EQ(storage.string(), "zautre flux");
    EXPECT_EQ(c.storage.string(), lines(4));
    EXPECT_EQ(other.focusView(), v);
    EXPECT_EQ(c.group.focusView(), nullptr);
    c.um.undo();
    EXPECT_EQ(storage.string(), "autre flux");
    EXPECT_EQ(c.storage.string(), lines(4));
    delete v;
}

TEST(TextView, UndoStepsOutliveTheirGroupHarmlessly)
{
    // The views' owner destroys the group (and a view it forgot): the undo steps the views
    // registered remain in the undo manager and do nothing; a view left behind goes inert.
    TextStorage storage(AttributedString(QStringLiteral("abc"), bodyAttributes()));
    LayoutManager lm;
    storage.addLayoutManager(&lm);
    auto k = lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(220, 64)));
    UndoManager um;
    auto group = std::make_unique<TextViewGroup>(&lm);
    QGraphicsScene scene;
    auto *v = new TextView(group.get(), k);
    scene.addItem(v);
    v->setUndoManager(&um);
    v->setSelectedRange(Range(3, 0));
    v->insertText(QStringLiteral("d"));
    v->breakUndoCoalescing();
    v->setSelectedRange(Range(0, 1));
    v->insertAttributedText(AttributedString(QStringLiteral("X"), bodyAttributes(true)));
    EXPECT_EQ(storage.string(), "Xbcd");
    group.reset();
    EXPECT_EQ(v->group(), nullptr);
    EXPECT_EQ(v->selectedRange(), Range());
    v->insertText(QStringLiteral("q"));
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    scene.render(&p);
    ASSERT_TRUE(um.canUndo());
    um.undo();
    um.undo();
    EXPECT_EQ(storage.string(), "Xbcd");
}

TEST(TextView, RemovingTheContainerOrTheViewsLeavesUndoHarmless)
{
    auto c = std::make_unique<PageCanvas>(2);
    c->setText(lines(10));
    c->views[0]->makeFirstResponder();
    c->views[0]->setSelectedRange(Range(0, 0));
    c->type("abc");
    // The second page goes: its container leaves the layout manager, its view is deleted.
    c->lm.removeTextContainerAt(1);
    delete c->pages.takeLast();
    c->views.removeLast();
    c->key(Qt::Key_End, Qt::ControlModifier);
    c->key(Qt::Key_Down);
    c->um.undo();
    EXPECT_TRUE(c->storage.string().startsWith(QStringLiteral("Ligne 00")));
    // Every view gone: the undo steps that remain do nothing.
    c->type("z");
    UndoManager um;
    c->views[0]->setUndoManager(&um);
    c->type("q");
    c->scene.clear();
    c->views.clear();
    um.undo();
    EXPECT_FALSE(um.canUndo());
}

TEST(TextView, UndoGoesOnAfterEveryViewIsRebuilt)
{
    PageCanvas c(2);
    c.setText(lines(10));
    const AttributedString before = c.text();
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(Range(0, 0));
    c.type("abc");
    c.key(Qt::Key_Left);
    c.key(Qt::Key_Backspace);  // a second step
    c.turn();
    ASSERT_EQ(c.um.undoCount(), 2);
    const AttributedString typed = c.text();

    // Pages rebuilt: every container and every view goes, then new ones come on the same
    // layout manager.
    auto rebuild = [&c] {
        while (c.lm.containerCount() > 0)
            c.lm.removeTextContainerAt(0);
        qDeleteAll(c.pages);
        c.pages.clear();
        c.views.clear();
        for (int i = 0; i < 2; ++i) {
            auto k = c.lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(220, 64)));
            k->setLineFragmentPadding(0);
            auto *page = c.scene.addRect(0, 0, 300, 200);
            page->setPos(20, 20 + i * 230);
            auto *v = new TextView(&c.group, k, page);
            v->setPos(40, 40);
            v->setUndoManager(&c.um);
            c.views.append(v);
            c.pages.append(page);
        }
        c.views[0]->makeFirstResponder();
    };
    rebuild();
    EXPECT_EQ(c.selection(), Range(0, 0));  // new views start afresh
    EXPECT_EQ(c.um.undoActionName(), "Frappe");
    c.um.undo();
    c.um.undo();
    EXPECT_EQ(c.text(), before);
    rebuild();
    c.um.redo();
    c.um.redo();
    EXPECT_EQ(c.text(), typed);
    EXPECT_EQ(c.selection(), Range(1, 0));
    // The new views type and undo as usual.
    c.views[0]->setSelectedRange(Range(0, 0));
    c.type("z");
    c.um.undo();
    EXPECT_EQ(c.text(), typed);

    // Views that come back when the layout manager shows ANOTHER text never receive the undo
    // steps of the old text.
    c.views[0]->setSelectedRange(Range(0, 0));
    c.type("q");
    ASSERT_TRUE(c.um.canUndo());
    TextStorage other(AttributedString(QStringLiteral("autre texte"), bodyAttributes()));
    while (c.lm.containerCount() > 0)
        c.lm.removeTextContainerAt(0);
    qDeleteAll(c.pages);
    c.pages.clear();
    c.views.clear();
    other.addLayoutManager(&c.lm);
    rebuild();
    c.um.undo();
    EXPECT_EQ(other.string(), "autre texte");
    c.storage.addLayoutManager(&c.lm);
}

TEST(TextView, RandomKeystrokesUndoAndRedoExactly)
{
    // Keys of every kind on three small pages (mixed bold and plain text); each step is one
    // event-loop turn. Undoing everything gives the text back exactly, attributes included,
    // and redoing everything gives the edited text again.
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        PageCanvas c(3, QSizeF(160, 48));
        c.setText(lines(6));
        c.storage.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), Range(10, 30));
        c.um.removeAllActions();
        const AttributedString original = c.text();
        c.views[0]->makeFirstResponder();
        unsigned state = seed;
        auto rnd = [&state](int n) {
            state = state * 1103515245u + 12345u;
            return int((state >> 16) % unsigned(n));
        };
        const QList<Qt::Key> moves{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
        TextView *v = c.views[0];
        for (int step = 0; step < 200; ++step) {
            const int what = rnd(14);
            if (what == 10) {
                c.key(rnd(2) ? Qt::Key_X : Qt::Key_V, Qt::ControlModifier);
            } else if (what == 11) {
                c.key(rnd(2) ? Qt::Key_Backspace : Qt::Key_Delete, Qt::ControlModifier);
            } else if (what == 12) {
                // A formatting command: bold over the selection, through the change protocol.
                const Range sel = v->selectedRange();
                if (sel.length > 0 && v->shouldChangeText(sel, std::nullopt)) {
                    c.storage.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true), sel);
                    v->didChangeText();
                    v->undoManager()->setActionName(QStringLiteral("Gras"));
                }
            } else if (what == 13) {
                v->breakUndoCoalescing();
            } else if (what < 4) {
                c.type(QString(QChar('a' + rnd(26))));
            } else if (what < 6) {
                c.key(moves[rnd(moves.size())], rnd(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            } else if (what == 6) {
                c.key(rnd(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            } else if (what == 7) {
                c.key(Qt::Key_Return);
            } else if (what == 8) {
                c.key(Qt::Key_Z, Qt::ControlModifier);
            } else {
                c.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }
            c.turn();
        }
        const AttributedString edited = c.text();
        int undos = 0;
        while (c.um.canUndo() && undos < 1000) {
            c.um.undo();
            ++undos;
        }
        EXPECT_EQ(c.text(), original) << "seed " << seed;
        EXPECT_GT(undos, 10) << "seed " << seed;
        EXPECT_NE(edited, original) << "seed " << seed;
        for (int i = 0; i < undos; ++i)
            c.um.redo();
        EXPECT_EQ(c.text(), edited) << "seed " << seed;
    }
}

namespace {
// Records the area each paint was asked to cover.
class RecordingView : public TextView {
public:
    using TextView::TextView;
    QRectF exposed;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        if (widget)
            exposed = exposed.united(option->exposedRect);
        TextView::paint(painter, option, widget);
    }
};

// Checks that what an action changed on screen lies within what it had repainted: each view
// pictured whole before and after the action, its changed pixels against its exposed area.
struct RepaintCheck {
    PageCanvas &c;

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // What a full paint of a view shows (selection and caret left out).
    QImage picture(TextView *v)
    {
        v->setDrawsScreenMarks(false);
        const QRectF area = v->sceneBoundingRect();
        QImage img(area.size().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        c.scene.render(&p, QRectF(), area);
        p.end();
        v->setDrawsScreenMarks(true);
        return img;
    }
    static QRect changedArea(const QImage &a, const QImage &b)
    {
        QRect r;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    }
    // The action named nom, then what changed on screen is within what was repainted; returns
    // each view's repainted area.
    QList<QRectF> operator()(const QString &nom, const std::function<void()> &action)
    {
        QList<QImage> before;
        for (TextView *v : c.views)
            before.append(picture(v));
        settle();  // taking the pictures repainted the views: start afresh
        for (TextView *v : c.views)
            static_cast<RecordingView *>(v)->exposed = QRectF();
        action();
        settle();
        QList<QRectF> exposed;
        for (TextView *v : c.views)
            exposed.append(static_cast<RecordingView *>(v)->exposed);
        for (int i = 0; i < c.views.size(); ++i) {
            TextView *v = c.views[i];
            const QRect changed = changedArea(before[i], picture(v));
            if (changed.isNull())
                continue;
            // Image pixels start at the view's bounding rect's left edge.
            const QRectF changedLocal = QRectF(changed).translated(v->boundingRect().topLeft()).adjusted(0.5, 0.5, -0.5, -0.5);
            EXPECT_TRUE(exposed[i].contains(changedLocal))
                << nom.toStdString() << " view " << i << " changed " << changedLocal.top() << ".." << changedLocal.bottom()
                << " repainted " << exposed[i].top() << ".." << exposed[i].bottom();
        }
        return exposed;
    }
};
}  // namespace

TEST(TextView, EachKeystrokeAndEachFormattingRepaintsAtLeastWhatChanged)
{
    PageCanvas c(2, QSizeF(220, 64), [](TextViewGroup *g, std::shared_ptr<TextContainer> k, QGraphicsItem *parent) -> TextView * {
        return new RecordingView(g, std::move(k), parent);
    });
    c.setText(lines(10));
    c.view.resize(420, 600);
    QApplication::processEvents();
    c.views[0]->makeFirstResponder();
    c.views[0]->setSelectedRange(Range(9, 0));
    RepaintCheck verifier{c};
    RepaintCheck::settle();
    const QList<Qt::Key> keys{Qt::Key_A, Qt::Key_B, Qt::Key_Return, Qt::Key_C, Qt::Key_Backspace,
                              Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space};
    for (Qt::Key k : keys) {
        const QList<QRectF> exposed = verifier(QStringLiteral("key %1").arg(k), [&] { c.key(k); });
        if (k == Qt::Key_A)  // a letter repaints its paragraph, not the whole page
            EXPECT_LT(exposed[0].height(), 40);
    }
    EXPECT_EQ(c.storage.string().left(18), QStringLiteral("Ligne 00 a u texte"));

    // A paragraph given space before it (as a heading style gives) moves down: the place its
    // first line left is painted again too.
    verifier(QStringLiteral("space before"), [&] {
        TextView *v = c.views[0];
        const Range p = c.storage.paragraphRange(Range(30, 0));
        ParagraphStyle style = c.storage.attribute(Attr::ParagraphStyle, p.location).isParagraphStyle()
                                   ? c.storage.attribute(Attr::ParagraphStyle, p.location).paragraphStyle()
                                   : ParagraphStyle();
        style.paragraphSpacingBefore = 14;
        ASSERT_TRUE(v->shouldChangeText(p, std::nullopt));
        c.storage.addAttribute(Attr::ParagraphStyle, style, p);
        v->didChangeText();
    });
}

TEST(TextView, AReturnInATableCellRepaintsWhatTheRowsGrowthMoved)
{
    // Return at the start of a cell's paragraph: the paragraph after it in the text (the next
    // cell of the row) stays where it was, but the row grows and moves what lies below the
    // table. Only the edited paragraph was repainted, leaving the text after the table drawn
    // where it was and the cell's borders short.
    PageCanvas c(1, QSizeF(220, 160), [](TextViewGroup *g, std::shared_ptr<TextContainer> k, QGraphicsItem *parent) -> TextView * {
        return new RecordingView(g, std::move(k), parent);
    });
    MutableAttributedString text(QStringLiteral("avant\n"), bodyAttributes());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    table->setWidth(-10, TextBlock::Absolute, TextBlock::Margin, TextBlock::MinX);  // hangs before the text
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 2; ++k) {
            auto cell = std::make_shared<TextTableBlock>(table, r, 1, k, 1);
            cell->setContentWidth(90);
            cell->setWidth(4, TextBlock::Absolute, TextBlock::Padding);
            cell->setWidth(1, TextBlock::Absolute, TextBlock::Border);
            cell->setBorderColor(QColor(80, 80, 80));
            ParagraphStyle ps;
            ps.textBlocks = {cell};
            text.append(QStringLiteral("c%1%2\n").arg(r).arg(k), bodyAttributes().with(Attr::ParagraphStyle, ps));
        }
    }
    text.append(QStringLiteral("apres\n"), bodyAttributes());
    c.storage.setAttributedString(text);
    c.um.removeAllActions();
    c.view.resize(420, 400);
    QApplication::processEvents();
    c.views[0]->makeFirstResponder();
    RepaintCheck verifier{c};
    RepaintCheck::settle();
    const int cellule = int(c.storage.string().indexOf(QStringLiteral("c10")));
    c.views[0]->setSelectedRange(Range(cellule, 0));
    RepaintCheck::settle();
    verifier(QStringLiteral("Return at the start of a row's first cell"), [&] { c.key(Qt::Key_Return); });
    ASSERT_EQ(c.storage.string().mid(cellule, 5), QStringLiteral("\nc10\n"));
    verifier(QStringLiteral("a letter on the new line"), [&] { c.key(Qt::Key_A); });

    // The table's left border stands out of the view, on its page: what changed on the page is
    // within what the scene was asked to paint again.
    QGraphicsItem *page = c.pages[0];
    const auto picture = [&] {
        const QRectF area = page->sceneBoundingRect();
        QImage img(area.size().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        c.views[0]->setDrawsScreenMarks(false);
        QPainter p(&img);
        c.scene.render(&p, QRectF(), area);
        p.end();
        c.views[0]->setDrawsScreenMarks(true);
        return img;
    };
    const QImage before = picture();
    RepaintCheck::settle();
    QRectF painted;
    QObject::connect(&c.scene, &QGraphicsScene::changed, &c.scene, [&](const QList<QRectF> &rects) {
        for (const QRectF &r : rects)
            painted = painted.united(r);
    });
    c.key(Qt::Key_Return);
    RepaintCheck::settle();
    const QRect changed = RepaintCheck::changedArea(before, picture());
    ASSERT_FALSE(changed.isNull());
    const QRectF changedInScene = QRectF(changed).translated(page->sceneBoundingRect().topLeft()).adjusted(0.5, 0.5, -0.5, -0.5);
    EXPECT_TRUE(painted.contains(changedInScene)) << "changed " << changedInScene.left() << ".." << changedInScene.right()
                                                   << " painted " << painted.left() << ".." << painted.right();
}

TEST(TextView, AnEditFitsTheBoundsOfTheViewsWhoseContainersWereResizedOnly)
{
    // After an edit a view's bounds follow its container's size. Another layout's containers
    // resized (a measure made aside) fit none of these views again; one of this layout's, its
    // view alone; a view come since, all of them.
    PageCanvas c(6);
    c.setText(QStringLiteral("Un texte court."));
    TextView *v = c.views.first();
    const auto taper = [&](const QString &lettre) {
        const qint64 avant = c.group.boundsFitted();
        v->setSelectedRange(Range(0, 0));
        v->insertText(lettre);
        return c.group.boundsFitted() - avant;
    };
    taper(QStringLiteral("a"));

    LayoutManager ailleurs;
    TextStorage texteAilleurs;
    texteAilleurs.addLayoutManager(&ailleurs);
    auto mesure = ailleurs.addTextContainer(std::make_shared<TextContainer>(QSizeF(100, 50)));
    mesure->setSize(QSizeF(100, 80));
    EXPECT_EQ(taper(QStringLiteral("b")), 0);

    c.lm.textContainer(3)->setSize(QSizeF(220, 90));
    EXPECT_EQ(taper(QStringLiteral("c")), 1);
    EXPECT_DOUBLE_EQ(c.views[3]->boundingRect().height(), 90);
    EXPECT_DOUBLE_EQ(c.views[2]->boundingRect().height(), 64);
    EXPECT_EQ(taper(QStringLiteral("d")), 0);

    // More containers resized than are kept track of: every view is fitted.
    for (int i = 0; i < 100; ++i)
        c.lm.textContainer(i % 6)->setSize(QSizeF(220, 64 + i));
    EXPECT_EQ(taper(QStringLiteral("e")), 6);
    for (TextView *vue : std::as_const(c.views))
        EXPECT_DOUBLE_EQ(vue->boundingRect().height(), vue->textContainer()->height());

    auto ajoutee = c.lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(220, 64)));
    auto *page = c.scene.addRect(0, 0, 300, 200);
    c.views.append(new TextView(&c.group, ajoutee, page));
    EXPECT_EQ(taper(QStringLiteral("f")), 7);
}
