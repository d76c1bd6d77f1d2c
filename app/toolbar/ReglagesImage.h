#pragma once
// The settings column's pane for the selected inline image, and the retouch section it shares
// with the floating-object pane.
//
// ReglagesImage, top to bottom:
//   "Taille"     25 %, 50 %, 75 %, 100 % of the text width (aspect kept), and a note saying so
//   "Retouche"   RubriqueRetouche
//   "Place"      "Déplacer librement sur la page": the image leaves the text as a floating object
//
// RubriqueRetouche: "Améliorer (lumière et couleurs)" and "Enlever le fond", both disabled while
// the editor's retouch runs; meanwhile a row "Retouche en cours…" with a small spinner shows,
// fading in and out.
//
//   auto *image = new ReglagesImage(editeur);
//   auto *retouche = new RubriqueRetouche(editeur);   // in the object pane, for a floating image
//
// Each action calls the editor, which makes the undo step. Main thread.

#include "app/toolbar/Rubrique.h"

#include <QWidget>

class ActionColonne;
class Editeur;
class PiluleLigne;
class QGraphicsOpacityEffect;
class QVBoxLayout;

class RubriqueRetouche : public Rubrique {
    Q_OBJECT
public:
    explicit RubriqueRetouche(Editeur &editeur, QWidget *parent = nullptr);
    ActionColonne *ameliorer() const { return m_ameliorer; }
    ActionColonne *enleverFond() const { return m_enleverFond; }
    // The "Retouche en cours…" row: shown while the retouch runs, until it has faded out.
    QWidget *progression() const { return m_progression; }

private:
    void actualiser(bool animer);

    Editeur &m_editeur;
    ActionColonne *m_ameliorer;
    ActionColonne *m_enleverFond;
    QWidget *m_progression;
    QGraphicsOpacityEffect *m_opacite;
};

class ReglagesImage : public QWidget {
    Q_OBJECT
public:
    explicit ReglagesImage(Editeur &editeur, QWidget *parent = nullptr);

    // The four size pills, smallest first.
    QList<PiluleLigne *> tailles() const { return m_tailles; }
    RubriqueRetouche *retouche() const { return m_retouche; }
    ActionColonne *flottante() const { return m_flottante; }

private:
    Editeur &m_editeur;
    QVBoxLayout *m_pile;
    QList<PiluleLigne *> m_tailles;
    RubriqueRetouche *m_retouche;
    ActionColonne *m_flottante;
};
