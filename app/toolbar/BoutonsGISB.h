#pragma once
// The character and paragraph controls of the bars:
//   BoutonsGISB         bold, italic, underline and strikethrough toggles (letters G, I, S, B)
//   BoutonCouleurTexte  the palette button with the text colour under it; opens GrilleCouleurs
//   BoutonsAlignement   four alignment toggles, exactly one on
//   BoutonsRetrait      decrease and increase the indent
//   MenuInterligne      line-spacing presets 1, 1,15, 1,5, 2 and "Espacement, retraits…"
// Each button is bound to one of the document's Commandes: it shows the command's state at the
// caret and triggers it once per click; the hints name the commands' shortcuts.
//
// Main thread.

#include "app/editor/Editeur.h"
#include "app/toolbar/Liaisons.h"

#include "app/theme/ControlesTheme.h"

#include <QPointer>
#include <QWidget>

class Bulle;
class GrilleCouleurs;

class BoutonsGISB : public QWidget {
    Q_OBJECT
public:
    explicit BoutonsGISB(Editeur *editeur, QWidget *parent = nullptr);
    QAbstractButton *gras() const { return m_boutons[0]; }
    QAbstractButton *italique() const { return m_boutons[1]; }
    QAbstractButton *souligne() const { return m_boutons[2]; }
    QAbstractButton *barre() const { return m_boutons[3]; }

private:
    QAbstractButton *m_boutons[4];
};

class BoutonCouleurTexte : public BramwelUI::IconButton {
    Q_OBJECT
public:
    explicit BoutonCouleurTexte(Editeur *editeur, QWidget *parent = nullptr);
    // The colour of the capsule under the palette (the theme's text colour when none).
    QColor couleurCapsule() const;
    // The colour panel, while it is shown.
    GrilleCouleurs *grille() const;
    bool ouvert() const;
    QSize sizeHint() const override { return QSize(30, 30); }

protected:
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    void basculer();
    QPointer<Editeur> m_editeur;
    QPointer<Bulle> m_bulle;
};

class BoutonsAlignement : public QWidget {
    Q_OBJECT
public:
    explicit BoutonsAlignement(Editeur *editeur, QWidget *parent = nullptr);
    // Left, centre, right, justified.
    QList<QAbstractButton *> boutons() const { return m_boutons; }

private:
    QList<QAbstractButton *> m_boutons;
};

class BoutonsRetrait : public QWidget {
    Q_OBJECT
public:
    explicit BoutonsRetrait(Editeur *editeur, QWidget *parent = nullptr);
    QAbstractButton *diminuer() const { return m_diminuer; }
    QAbstractButton *augmenter() const { return m_augmenter; }

private:
    QAbstractButton *m_diminuer;
    QAbstractButton *m_augmenter;
};

class MenuInterligne : public BramwelUI::IconButton {
    Q_OBJECT
public:
    explicit MenuInterligne(Editeur *editeur, QWidget *parent = nullptr);
    QMenu *menu() const { return m_menu; }

private:
    QMenu *m_menu;
};
