#pragma once
// The text colour and highlighter panel: the main palette with "Autres couleurs…" for the text
// colour, then the highlighter row ending with "Sans surlignage". Each choice is applied through
// the editor as one undo step ("Couleur", "Surlignage"), then fermer is called. The marks follow
// the editor's colours at the caret.
//
//   auto *g = new GrilleCouleurs(editeur, [bulle] { bulle->close(); });
//
// Main thread.

#include "app/editor/Editeur.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class GrillePastilles;

class GrilleCouleurs : public QWidget {
    Q_OBJECT
public:
    GrilleCouleurs(Editeur *editeur, std::function<void()> fermer, QWidget *parent = nullptr);
    GrillePastilles *grilleTexte() const { return m_texte; }
    GrillePastilles *grilleSurlignage() const { return m_surlignage; }

private:
    QPointer<Editeur> m_editeur;
    GrillePastilles *m_texte;
    GrillePastilles *m_surlignage;
};

