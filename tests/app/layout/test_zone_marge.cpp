// The in-place header and footer editor on its own: its settings, the change callback after
// every keystroke, Escape at once and a lost focus one turn later (never after the view is
// gone), its growth with the text and the hint at its bottom right.

#include "PagesFixture.h"

#include "app/layout/ZoneMarge.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace {

// A white "sheet" with a header editor over its top band, on screen.
struct Scene {
    QGraphicsScene scene{QRectF(0, 0, 600, 400)};
    QGraphicsRectItem *feuille = scene.addRect(QRectF(0, 0, 595, 380), QPen(Qt::NoPen), QBrush(Qt::white));
    QPointer<ZoneMarge> marge = new ZoneMarge(QRectF(72, 36, 451, 32), feuille);
    PageScrollView vue{&scene};
    QList<AttributedString> changements;
    int fins = 0;

    Scene()
    {
        marge->surChangement = [this](const AttributedString &t) { changements.append(t); };
        marge->surFin = [this] { ++fins; };
        vue.resize(700, 500);
        vue.show();
        QApplication::setActiveWindow(&vue);
        (void)QTest::qWaitForWindowActive(&vue, 10000);
        vue.setFocus();
        marge->makeFirstResponder();
        traiterEvenements();
        fins = 0;
    }
    QString texte() const { return marge->textStorage()->string(); }
    QPoint ecran(QPointF scene) const { return vue.mapFromScene(scene); }
};

// Pixels of the hint's colour (teal, far greener than red) inside r of an image of the item.
int pixelsIndication(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() - c.red() > 30)
                ++n;
        }
    return n;
}

// The item painted at scale 2 on white: the image and the item's rectangle in it.
QImage peindre(ZoneMarge *marge, QRectF *vueDansImage)
{
    const QRectF cadre = marge->cadre();
    QImage image(int(cadre.width() * 2) + 4, int(cadre.height() * 2) + 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(2, 2);
    p.translate(1, 1 + ZoneMarge::Inset);
    marge->paint(&p, nullptr, nullptr);
    p.end();
    *vueDansImage = QRectF(2, 2, cadre.width() * 2, cadre.height() * 2);
    return image;
}

}  // namespace

TEST(ZoneMarge, ConfiguredAsAHeaderEditor)
{
    Scene s;
    ZoneMarge *m = s.marge;
    EXPECT_TRUE(m->isEditable());
    EXPECT_TRUE(m->allowsUndo());
    EXPECT_NE(m->undoManager(), nullptr);
    EXPECT_TRUE(m->dessineFond());
    EXPECT_EQ(m->couleurFond(), QColor::fromRgbF(0.87f, 0.95f, 0.94f, 0.6f));
    EXPECT_EQ(m->insertionPointColor(), QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f));
    // Its own text system: a container as wide as the frame, without padding, unlimited in height.
    ASSERT_NE(m->textContainer(), nullptr);
    EXPECT_DOUBLE_EQ(m->textContainer()->width(), 451);
    EXPECT_DOUBLE_EQ(m->textContainer()->lineFragmentPadding(), 0);
    EXPECT_TRUE(m->textContainer()->hasUnlimitedHeight());
    // The text starts 2 pt below the frame's top; the view covers the frame.
    EXPECT_EQ(m->pos(), QPointF(72, 38));
    EXPECT_EQ(m->cadre(), QRectF(72, 36, 451, 32));
    EXPECT_TRUE(m->isFirstResponder());
    EXPECT_EQ(ZoneMarge::indication(), QStringLiteral("Échap pour terminer"));
}

TEST(ZoneMarge, RulerSettingComesFromTheUserDefaults)
{
    const QString cle = QStringLiteral("regleVisible");
    struct Cas {
        QVariant stocke;  // invalid: the key is absent
        bool regle;
    };
    const QList<Cas> cas{
        {QVariant(), true},
        {QVariant(false), false},
        {QVariant(true), true},
        {QVariant(QStringLiteral("false")), true},  // not a Boolean counts as shown
        {QVariant(0.0), true},
    };
    for (const Cas &c : cas) {
        UserDefaults::standard().setObject(cle, c.stocke);
        ZoneMarge m(QRectF(0, 0, 200, 30));
        EXPECT_EQ(m.regleVisible(), c.regle) << c.stocke.toString();
    }
    UserDefaults::standard().remove(cle);
}

TEST(ZoneMarge, EveryKeystrokeReportsTheWholeTextWithItsAttributes)
{
    Scene s;
    const Attributes gras{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Sans"), 10, true, false)}};
    s.marge->setTypingAttributes(gras);
    for (char c : QByteArray("Abc"))
        QTest::keyClick(&s.vue, c);
    ASSERT_EQ(s.changements.size(), 3);
    EXPECT_EQ(s.changements[0].string(), QStringLiteral("A"));
    EXPECT_EQ(s.changements[2].string(), QStringLiteral("Abc"));
    EXPECT_EQ(s.changements[2].attribute(Attr::Font, 2).font(), FontDescriptor(QStringLiteral("Liberation Sans"), 10, true, false));
    // A copy: later edits do not reach what was reported.
    QTest::keyClick(&s.vue, Qt::Key_Backspace);
    ASSERT_EQ(s.changements.size(), 4);
    EXPECT_EQ(s.changements[2].string(), QStringLiteral("Abc"));
    EXPECT_EQ(s.changements[3].string(), QStringLiteral("Ab"));
    // Undo is a change too, and reports the text it brought back.
    EXPECT_EQ(s.marge->undoManager()->undoActionName(), TextView::typingActionName());
    QTest::keyClick(&s.vue, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(s.changements.size(), 5);
    EXPECT_EQ(s.changements.last().string(), QString());
    EXPECT_EQ(s.fins, 0);
}

TEST(ZoneMarge, EscapeEndsAtOnceAndLosingTheFocusOneTurnLater)
{
    {
        Scene s;
        QTest::keyClick(&s.vue, 'x');
        QTest::keyClick(&s.vue, Qt::Key_Escape);
        EXPECT_EQ(s.fins, 1);             // before any event loop turn
        EXPECT_EQ(s.texte(), QStringLiteral("x"));   // Escape does nothing else
    }
    {
        // A click on the sheet's background takes the focus away.
        Scene s;
        QTest::mouseClick(s.vue.viewport(), Qt::LeftButton, Qt::NoModifier, s.ecran(QPointF(300, 300)));
        EXPECT_FALSE(s.marge->isFirstResponder());
        EXPECT_EQ(s.fins, 0);
        traiterEvenements();
        EXPECT_EQ(s.fins, 1);
    }
    {
        // Another focusable item takes it.
        Scene s;
        auto *autre = s.scene.addRect(QRectF(0, 200, 100, 100));
        autre->setFlag(QGraphicsItem::ItemIsFocusable);
        autre->setFocus();
        EXPECT_EQ(s.fins, 0);
        traiterEvenements();
        EXPECT_EQ(s.fins, 1);
    }
}

TEST(ZoneMarge, ReleasedBeforeTheDeferredEndNothingRuns)
{
    Scene s;
    int fins = 0;
    s.marge->surFin = [&fins] { ++fins; };
    s.marge->clearFocus();
    delete s.marge.data();
    traiterEvenements();
    EXPECT_EQ(fins, 0);
    EXPECT_TRUE(s.marge.isNull());
}

TEST(ZoneMarge, WithoutCallbacksOnlyTheTextViewBehaviourRemains)
{
    Scene s;
    s.marge->surChangement = nullptr;
    s.marge->surFin = nullptr;
    QTest::keyClick(&s.vue, 'a');
    QTest::keyClick(&s.vue, Qt::Key_Escape);
    s.marge->clearFocus();
    traiterEvenements();
    EXPECT_EQ(s.texte(), QStringLiteral("a"));
    EXPECT_TRUE(s.changements.isEmpty());
    EXPECT_EQ(s.fins, 0);
}

TEST(ZoneMarge, HintAtTheBottomRightOverTheTextWhateverItsLength)
{
    const QList<int> lignes{0, 1, 6};
    for (int n : lignes) {
        Scene s;
        QString t;
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("Ligne %1 d'un en-tête assez long pour tenir la largeur\n").arg(i);
        s.marge->textStorage()->setAttributedString(AttributedString(t, corpsTexte(11)));
        s.marge->didChangeText();
        const QRectF cadre = s.marge->cadre();
        // The view grows with its text, never below its frame.
        EXPECT_GE(cadre.height(), 32);
        if (n == 6)
            EXPECT_GT(cadre.height(), 6 * 11);
        // The hint's top-left corner: 80 pt left of the right edge, 11 pt above the bottom.
        const QPointF h = s.marge->mapToParent(s.marge->pointIndication());
        EXPECT_NEAR(h.x(), cadre.right() - 80, 0.01) << n;
        EXPECT_NEAR(h.y(), cadre.bottom() - 11, 0.01) << n;

        QRectF vue;
        const QImage image = peindre(s.marge, &vue);
        const QRect zoneIndication = QRectF(vue.right() - 160, vue.bottom() - 22, 160, 22).toRect();
        EXPECT_GT(pixelsIndication(image, zoneIndication), 20) << n;
        // Nowhere else: the text is black and the background barely tinted.
        const QRect ailleurs = QRectF(vue.left(), vue.top(), vue.width() - 170, vue.height()).toRect();
        EXPECT_EQ(pixelsIndication(image, ailleurs), 0) << n;
    }
}
