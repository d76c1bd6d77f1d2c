#pragma once
// How the bar's controls meet the editor. A toggle shows what the editor says and, on each click,
// calls its command exactly once whatever it showed; then it shows the editor's state again. A
// menu button fills its menu afresh each time it opens, so what the items offer is read when the
// menu is shown.
//
//   lierBascule(bouton, editeur, {&Editeur::grasChanged}, [e] { return e->gras(); },
//               [e] { e->basculerTrait(…); });
//   BoutonMenu *m = new BoutonMenu(tr("Style"), [](QMenu &menu) { menu.addAction(…); });
//
// Main thread.

#include "kit/BramwelUI/ButtonStyles.h"

#include <QPointer>
#include <functional>
#include <initializer_list>

class Editeur;
class QMenu;

using SignalEditeur = void (Editeur::*)();

// b shows lire() now and after each of the editor's signaux; a click calls commande once.
void lierBascule(QAbstractButton *b, Editeur *editeur, std::initializer_list<SignalEditeur> signaux,
                 std::function<bool()> lire, std::function<void()> commande);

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

