#pragma once
// Gives the keyboard back to the pages of a document window once a control of its bar or of
// its settings column has done its work: after a click on a button, a tab or a chooser, after a
// choice in a menu or a list that the control opened, after Return in a field (a size, an
// indent). The page's caret and selection are those it had: the scene gets its own focus item
// back. A field clicked into keeps the keyboard while it is typed in; nothing happens while a
// menu, a list or a sheet is open.
//
//   new RetourPage(fenetre, [fenetre] { return QList<QWidget *>{barre, colonne}; },
//                  [fenetre] { pages->setFocus(); });
//
// Main thread.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class RetourPage : public QObject {
    Q_OBJECT
public:
    // fenetre: the document window; controles: the widgets whose controls give the keyboard
    // back (the bar, the settings column: they change with the layout); rendre: gives the
    // pages the keyboard.
    RetourPage(QWidget *fenetre, std::function<QList<QWidget *>()> controles, std::function<void()> rendre);
    ~RetourPage() override;

    // Whether widget takes typed text of its own (a line, a spin box, an editable list, a text
    // area): those keep the keyboard after a click.
    static bool saisie(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The control of the bar or the column that widget is or is inside; null otherwise.
    bool dansLesControles(const QWidget *widget) const;
    // On the next turn of the event loop, once the control has acted; depuisSaisie: Return
    // in a field, which gives the keyboard back from the field too.
    void rendreEnsuite(bool depuisSaisie = false);

    QPointer<QWidget> m_fenetre;
    std::function<QList<QWidget *>()> m_controles;
    std::function<void()> m_rendre;
    bool m_prevu = false;
    bool m_depuisSaisie = false;
};
