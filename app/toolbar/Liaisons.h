#pragma once
// How the bar's menus are built: a menu button fills its menu afresh each time it opens, so what
// the items offer is read when the menu is shown. (A toggle of the bar is bound to one of the
// document's Commandes: lierAction in Commandes.h.)
//
//   BoutonMenu *m = new BoutonMenu(tr("Style"), [](QMenu &menu) { menu.addAction(…); });
//
// Main thread.

#include "kit/BramwelUI/ButtonStyles.h"

#include <QPointer>
#include <functional>
#include <initializer_list>

class Editeur;
class QMenu;

// The menu that opens below b on each click, filled by remplir just before.
QMenu *attacherMenu(QAbstractButton *b, std::function<void(QMenu &)> remplir);

// The label button of a bar menu (a ghost pill) with its menu.
class BoutonMenu : public BramwelUI::PillButton {
    Q_OBJECT
public:
    BoutonMenu(const QString &texte, std::function<void(QMenu &)> remplir,
               BramwelUI::PillButtonStyle style = BramwelUI::PillButtonStyle::ghost(), QWidget *parent = nullptr);
    QMenu *menu() const { return m_menu; }

private:
    QMenu *m_menu;
};

// A text button drawn as the icon buttons are (no capsule until hovered): the zoom percentage.
class BoutonTexte : public BramwelUI::IconButton {
    Q_OBJECT
public:
    explicit BoutonTexte(const QString &texte, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintButton(QPainter &p, const QRectF &r) override;
};

