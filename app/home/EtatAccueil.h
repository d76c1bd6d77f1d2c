#pragma once
// The state of the home window that the whole process shares: whether the window shows its home
// content or the gallery of templates. The all-templates button and the menu "Galerie de
// modèles…" turn the gallery on; the gallery's back button and the choice of a template turn it
// off.
//
//   EtatAccueil::partage().setGalerie(true);
//   QObject::connect(&EtatAccueil::partage(), &EtatAccueil::galerieChanged, vue, …);
//   ouvrirModele(Modele::facture);   // a new document from the invoice; the gallery off
//
// Main thread.

#include "app/home/modeles/Modele.h"

#include <QObject>

class EtatAccueil : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool galerie READ galerie WRITE setGalerie NOTIFY galerieChanged)
public:
    // The one instance of the process, made on first use and never released.
    static EtatAccueil &partage();

    bool galerie() const { return m_galerie; }
    // Notifies only when the value really changes.
    void setGalerie(bool galerie);

signals:
    void galerieChanged(bool galerie);

private:
    EtatAccueil() = default;
    bool m_galerie = false;
};

// Starts a new document from the template: the template is handed to the next new document
// (ModeleEnAttente), the shared document controller makes that document at once, and the home
// window goes back to its home content. Nothing is left pending when no document could be made.
void ouvrirModele(Modele modele);
