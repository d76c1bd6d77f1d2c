#pragma once
// The entrance of a view: drawn scaled about its centre from a starting scale up to 1 while it
// fades in. progression goes from 0 (scale `depart`, transparent) to 1 (as it is); animate it
// with Motion::animate. At 1 the view is drawn untouched.
//
//   auto *effet = new EffetApparition(0.3, vue);   // the view takes the effect
//   BramwelUI::Motion::animate(effet, "progression", 1.0, BramwelUI::Motion::playful());
//
// Main thread.

#include <QGraphicsEffect>

class EffetApparition : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(double progression READ progression WRITE setProgression)
public:
    // Sets itself on the widget (which owns it), at progression 0.
    EffetApparition(double depart, QWidget *vue);

    double progression() const { return m_progression; }
    void setProgression(double p);
    // The scale and the opacity the view is drawn at now.
    double echelle() const;
    double opacite() const;

protected:
    void draw(QPainter *painter) override;

private:
    double m_depart;
    double m_progression = 0;
};
