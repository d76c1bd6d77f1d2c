/*
 * Lays out one shared text across containers on separate scene pages and drives it through real
 * key presses and viewport positions. The storage feeds the layout manager, which fills the
 * containers in the order the constructor adds them; the text views share one group and one undo
 * manager, so questions about selection and caret can go to the first view. A test builds the
 * canvas, calls setText, then sends input and reads text, selection or focus back. Construction
 * needs a running QApplication, as it shows a window and waits for it to become active.
 */
#pragma once
// A small page canvas for text view tests: one text storage and layout manager, a few
// containers each shown by a TextView on its own "page" item in a PageScrollView.

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

// Sits in the global namespace, where QString itself lives, so that argument-dependent lookup
// finds it and gtest prints readable text in failure messages.
inline std::ostream &operator<<(std::ostream &out, const QString &s) { return out << s.toStdString(); }

inline Attributes bodyAttributes(bool bold = false)
{
    return Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, bold)}};
}

struct PageCanvas {
    TextStorage storage;
    LayoutManager lm;
    UndoManager um;
    TextViewGroup group{&lm};  // outlives the views, which the scene deletes
    QGraphicsScene scene;
    PageScrollView view{&scene};
    QList<TextView *> views;
    QList<QGraphicsRectItem *> pages;

    // Each page is 300 × 200 at y = i × 230; its container of size sits at (40, 40).
    using Factory = std::function<TextView *(TextViewGroup *, std::shared_ptr<TextContainer>, QGraphicsItem *)>;

    explicit PageCanvas(int count = 2, QSizeF size = QSizeF(220, 64), Factory make = {})
    {
        if (!make)
            make = [](TextViewGroup *g, std::shared_ptr<TextContainer> c, QGraphicsItem *parent) {
                return new TextView(g, std::move(c), parent);
            };
        storage.addLayoutManager(&lm);
        // Two pages give a scene of 340 × 490: page 1 starts at y = 20 + 230 = 250 and ends at
        // 450, with its container's top at 290.
        scene.setSceneRect(0, 0, 340, count * 230 + 30);
        for (int i = 0; i < count; ++i) {
            auto c = lm.addTextContainer(std::make_shared<TextContainer>(size));
            c->setLineFragmentPadding(0);
            auto *page = scene.addRect(0, 0, 300, 200, QPen(Qt::lightGray), QBrush(Qt::white));
            page->setPos(20, 20 + i * 230);
            TextView *v = make(&group, c, page);
            v->setPos(40, 40);
            v->setUndoManager(&um);
            views.append(v);
            pages.append(page);
        }
        view.resize(500, 700);
        view.show();
        QApplication::setActiveWindow(&view);
        (void)QTest::qWaitForWindowActive(&view, 10000);
        views.first()->setTypingAttributes(bodyAttributes());
    }
    ~PageCanvas()
    {
        // Deletes the pages and the views parented to them while the group, undo manager and
        // layout manager still exist; the pointers in views dangle from here on.
        scene.clear();
        views.clear();
    }

    void setText(const QString &text, const Attributes &attrs = bodyAttributes())
    {
        storage.setAttributedString(AttributedString(text, attrs));
        // Cleared after the text is replaced, so a test's first undo can't reach back past the
        // text it set.
        um.removeAllActions();
        views.first()->setSelectedRange(Range(0, 0));
        views.first()->updateGroup();
    }
    AttributedString text() const { return AttributedString(storage); }
    Range selection() const { return views.first()->selectedRange(); }
    QWidget *keys() { return &view; }
    QWidget *mouse() { return view.viewport(); }
    // Viewport position of a point given in a view's own (container) coordinates.
    QPoint at(TextView *v, QPointF local) const { return view.mapFromScene(v->mapToScene(local)); }
    // Viewport position of the middle of the caret rect of a character position.
    QPoint atCharacter(int index)
    {
        TextView *v = views.first()->viewForCharacterIndex(index);
        const QRectF r = v->caretRect(index);
        return at(v, QPointF(r.left() + 0.5, r.center().y()));
    }
    int containerOf(int index)
    {
        TextView *v = views.first()->viewForCharacterIndex(index);
        // -1 when the view for that index isn't one of the canvas's own.
        return views.indexOf(v);
    }
    TextView *focused() const { return dynamic_cast<TextView *>(scene.focusItem()); }
    void type(const QString &s, bool turnEachKey = true)
    {
        for (QChar ch : s) {
            // toLatin1 gives 0 for a character outside Latin-1, so the text to type must keep to
            // that set.
            QTest::keyClick(keys(), ch.toLatin1());
            if (turnEachKey)
                QCoreApplication::processEvents();
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(keys(), k, m);
    }
    void turn() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
};
