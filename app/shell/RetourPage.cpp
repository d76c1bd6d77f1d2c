#include "app/shell/RetourPage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <utility>

RetourPage::RetourPage(QWidget *fenetre, std::function<QList<QWidget *>()> controles, std::function<void()> rendre)
    : QObject(fenetre), m_fenetre(fenetre), m_controles(std::move(controles)), m_rendre(std::move(rendre))
{
    // The controls' own events (a press on a button inside a button…) reach the application
    // first: one filter sees every control of the window, those made later included.
    qApp->installEventFilter(this);
}

RetourPage::~RetourPage()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool RetourPage::saisie(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    const auto *liste = qobject_cast<const QComboBox *>(widget);
    return liste && liste->isEditable();
}

bool RetourPage::dansLesControles(const QWidget *widget) const
{
    if (!widget || !m_fenetre || widget->window() != m_fenetre)
        return false;
    for (const QWidget *c : m_controles()) {
        if (c && (c == widget || c->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool RetourPage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::KeyPress && type != QEvent::FocusIn)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !dansLesControles(w))
        return false;
    switch (type) {
    case QEvent::MouseButtonRelease:
        // A click on a field leaves the keyboard in it, for typing.
        if (!saisie(w) && !(w->parentWidget() && saisie(w->parentWidget())))
            rendreEnsuite();
        break;
    case QEvent::KeyPress: {
        const int touche = static_cast<QKeyEvent *>(event)->key();
        if ((touche == Qt::Key_Return || touche == Qt::Key_Enter) && saisie(QApplication::focusWidget()))
            rendreEnsuite(true);
        break;
    }
    case QEvent::FocusIn:
        // Back from the menu or the list a control opened: the choice is made (or given up).
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason && !saisie(w))
            rendreEnsuite();
        break;
    default: break;
    }
    return false;
}

void RetourPage::rendreEnsuite(bool depuisSaisie)
{
    m_depuisSaisie = m_depuisSaisie || depuisSaisie;
    if (m_prevu)
        return;
    m_prevu = true;
    QTimer::singleShot(0, this, [this] {
        m_prevu = false;
        const bool valide = std::exchange(m_depuisSaisie, false);
        // Only from the bar or the column: a sheet, a menu or a list still open keeps the
        // keyboard, and so does a field that the click or the key left it in.
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return;
        QWidget *focus = QApplication::focusWidget();
        if (focus && (!dansLesControles(focus) || (saisie(focus) && !valide)))
            return;
        if (!m_fenetre || !m_fenetre->isActiveWindow())
            return;
        m_rendre();
    });
}
