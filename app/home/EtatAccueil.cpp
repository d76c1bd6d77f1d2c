/*
 * Holds the gallery switch and opens templates.
 */
#include "app/home/EtatAccueil.h"

#include "app/home/modeles/ModeleEnAttente.h"
#include "platform/ui/DocumentController.h"

EtatAccueil &EtatAccueil::partage()
{
    static EtatAccueil *etat = new EtatAccueil;
    return *etat;
}

void EtatAccueil::setGalerie(bool galerie)
{
    // Without this test, setting the same value again would notify listeners for nothing.
    if (galerie == m_galerie)
        return;
    m_galerie = galerie;
    emit galerieChanged(galerie);
}

void ouvrirModele(Modele modele)
{
    ModeleEnAttente::ouvrir(modele, [] {
        // With no controller, no document is made.
        if (DocumentController *controleur = DocumentController::shared())
            controleur->newDocument();
    });
    EtatAccueil::partage().setGalerie(false);
}
