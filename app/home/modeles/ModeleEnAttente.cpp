/*
 * Holds at most one chosen template in a function-local static, which ouvrir() fills for the
 * length of its action and contenuNouveauDocument() empties while building from it.
 */
#include "app/home/modeles/ModeleEnAttente.h"

namespace {

std::optional<Modele> &enAttente()
{
    static std::optional<Modele> modele;
    return modele;
}

// Clears the pending template when it goes out of scope.
struct Effacement {
    ~Effacement() { enAttente().reset(); }
};

} // namespace

namespace ModeleEnAttente {

std::optional<Modele> actuel()
{
    return enAttente();
}

std::optional<Modele> prendre()
{
    std::optional<Modele> modele = enAttente();
    enAttente().reset();
    return modele;
}

void ouvrir(Modele modele, const std::function<void()> &nouveauDocument)
{
    enAttente() = modele;
    // Declared before the call so that its destructor clears the slot on return and during
    // unwinding.
    const Effacement effacement;
    if (nouveauDocument)
        nouveauDocument();
}

DocumentTexte contenuNouveauDocument()
{
    if (const std::optional<Modele> modele = prendre())
        return modele->contenu();
    return DocumentTexte::vide();
}

} // namespace ModeleEnAttente
