#pragma once
// The "Révision" drop-down of the classic bar: change tracking (on and off, accept or refuse
// here, next change, accept or refuse all) and comments (a new one, the panel shown or
// hidden). Its button reads "Révision", with a red dot while changes are tracked and the number
// of comments in a badge; soft while tracking, ghost otherwise.
//
//   auto *revision = new MenuRevision(editeur);   // in the bar
//
// Main thread.

#include "kit/BramwelUI/ButtonStyles.h"

#include <QPointer>

class Editeur;
class QMenu;

class MenuRevision : public BramwelUI::PillButton {
    Q_OBJECT
public:
    explicit MenuRevision(Editeur &editeur, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    // The action of an item by its title (the comments item under either title); null when none.
    QAction *action(const QString &titre) const;
    // What the label shows beside "Révision".
    bool pointRouge() const;
    int pastille() const;

    QSize sizeHint() const override;

protected:
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    void actualiser();
    QPointer<Editeur> m_editeur;
    QMenu *m_menu;
};
