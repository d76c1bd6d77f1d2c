#pragma once
// Helpers of the tests that drive windows: waiting for a condition with a generous limit, the
// visible window of a kind, answering a message box by a click on its button, the pointer over a
// widget, typing text as key presses.
//
//   ASSERT_TRUE(fenetres::attendre([&] { return controleur.documents().size() == 1; }));
//   fenetres::repondre(QStringLiteral("Ne pas enregistrer"));
#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace fenetres {

// Processes events until the condition holds; false when it still does not after the limit.
inline bool attendre(const std::function<bool()> &condition, int limiteMs = 60000)
{
    return QTest::qWaitFor(condition, limiteMs);
}

// The first visible top-level window of that kind; null when none.
template <class T>
T *visible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The visible message box, once there is one; null when none comes.
inline QMessageBox *boite()
{
    QMessageBox *b = nullptr;
    return attendre([&] { return (b = visible<QMessageBox>()) != nullptr; }) ? b : nullptr;
}

// Clicks the button of that text in the box and waits for the box to go.
inline void cliquer(QMessageBox *b, const QString &texte)
{
    ASSERT_NE(b, nullptr) << "no message box for " << texte.toStdString();
    for (QAbstractButton *bouton : b->buttons())
        if (bouton->text() == texte) {
            QPointer<QMessageBox> garde(b);
            QTest::mouseClick(bouton, Qt::LeftButton);
            ASSERT_TRUE(attendre([&] { return !garde || !garde->isVisible(); }));
            return;
        }
    ADD_FAILURE() << "no button " << texte.toStdString();
}

// Answers the message box that shows (or is about to).
inline void repondre(const QString &texte)
{
    cliquer(boite(), texte);
}

// Closes every visible message box without answering.
inline void fermerBoites()
{
    while (QMessageBox *b = visible<QMessageBox>()) {
        b->done(0);
        QCoreApplication::processEvents();
    }
}

// The pointer comes over the widget, and leaves it: the enter and leave events the window
// system gives a widget.
inline void survoler(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

inline void quitterSurvol(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Key presses carrying each character (any letter), as a keyboard gives them.
inline void taper(QWidget *w, const QString &texte)
{
    for (const QChar c : texte) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}

} // namespace fenetres
