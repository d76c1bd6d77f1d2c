#pragma once
// The settings column's pane for the selected floating object (image, text box or shape),
// top to bottom:
//   "Habillage"   Autour / Devant / Derrière, showing the object's wrapping
//   an image:     "Image" with "Rogner" (the object's edges can then be dragged) and its hint,
//                 then the retouch section (RubriqueRetouche)
//   a text box or a shape: the "Remplissage" and "Contour" swatch grids, showing its colours
//   "Ordre"       "Premier plan" / "Arrière-plan"
//   "Supprimer l'objet"
// The pane follows the selection: another object selected shows its own values and sections.
// Each control calls the editor, which makes the undo step. The column makes it with the
// window's editor.
//
//   auto *objet = new ReglagesObjet(editeur);
//
// Main thread.

#include <QWidget>

class ActionColonne;
class ChoixPilule;
class Editeur;
class GrillePastilles;
class PiluleLigne;
class QVBoxLayout;
class RubriqueRetouche;

class ReglagesObjet : public QWidget {
    Q_OBJECT
public:
    explicit ReglagesObjet(Editeur &editeur, QWidget *parent = nullptr);

    ChoixPilule *habillage() const { return m_habillage; }
    // The image sections (crop, retouch): shown for a floating image.
    QWidget *sectionImage() const { return m_sectionImage; }
    ActionColonne *rogner() const { return m_rogner; }
    RubriqueRetouche *retouche() const { return m_retouche; }
    // The colour grids: shown for a text box or a shape.
    QWidget *sectionCouleurs() const { return m_sectionCouleurs; }
    GrillePastilles *remplissage() const { return m_remplissage; }
    GrillePastilles *contour() const { return m_contour; }
    PiluleLigne *premierPlan() const { return m_premierPlan; }
    PiluleLigne *arrierePlan() const { return m_arrierePlan; }
    PiluleLigne *supprimer() const { return m_supprimer; }

private:
    // Shows the selected object's values and the sections of its kind.
    void actualiser();

    Editeur &m_editeur;
    QVBoxLayout *m_pile;
    ChoixPilule *m_habillage;
    QWidget *m_sectionImage;
    ActionColonne *m_rogner;
    RubriqueRetouche *m_retouche;
    QWidget *m_sectionCouleurs;
    GrillePastilles *m_remplissage;
    GrillePastilles *m_contour;
    PiluleLigne *m_premierPlan;
    PiluleLigne *m_arrierePlan;
    PiluleLigne *m_supprimer;
};
