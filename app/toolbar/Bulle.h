#pragma once
// A popover: a small panel shown just below a control, over everything, that closes when the
// user clicks anywhere outside it (a click on the control that opened it closes it without
// opening it again) or when its owner closes it after a choice.
//
//   auto *bulle = new Bulle(bouton);            // owned by the control
//   bulle->ouvrir(new GrilleCouleurs(editeur, [bulle] { bulle->close(); }));
//   connect(bulle, &Bulle::fermee, …);
//
// Main thread.

#include <QFrame>
#include <QPointer>

class Bulle : public QFrame {
    Q_OBJECT
public:
    // ancre: the control it opens below; the panel belongs to it.
    explicit Bulle(QWidget *ancre);

    // Shows contenu (taken; the previous content goes) below the anchor, kept on the screen.
    void ouvrir(QWidget *contenu);
    QWidget *contenu() const { return m_contenu; }
    QWidget *ancre() const { return m_ancre; }

signals:
    void fermee();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QPointer<QWidget> m_ancre;
    QPointer<QWidget> m_contenu;
};
