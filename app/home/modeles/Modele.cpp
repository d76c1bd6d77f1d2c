/*
 * Serves as the catalogue of ready-made documents: it maps each template to its identifier,
 * display texts, symbol, family and builder function. A Modele or Famille value is only a case
 * number, and its accessors use that number as an index into constant tables. Titles and summaries
 * are translated when asked for, while identifiers stay untranslated and lead back to a value
 * through fromRawValue(). No document is built until contenu() calls the builder in the template's
 * row.
 */
#include "app/home/modeles/Modele.h"

#include "app/home/modeles/Constructeurs.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// The French titre and resume double as translation keys, so rewording one here also changes the
// key its translations are filed under.
struct Fiche {
    const char *id;
    const char *titre;
    const char *symbole;
    const char *resume;
    // A plain pointer to a builder without parameters; storing it costs nothing until contenu()
    // calls it.
    DocumentTexte (*construire)();
};

// One row per template, in case order.
const Fiche &fiche(Modele::Cas cas)
{
    // Rows are found by position alone, so their order has to follow Modele::Cas, and Familles
    // below has to be kept in the same order. The explicit size rejects a surplus row at compile
    // time, but a forgotten one compiles and leaves null pointers at the end.
    static const Fiche table[Modele::Nombre] = {
        {"lettre", "Lettre", "envelope",
         "Lettre formelle : expéditeur, destinataire, objet encadré, pièces jointes.", construireLettre},
        {"resiliation", "Résiliation", "envelope.badge",
         "Lettre de résiliation d’un abonnement, en recommandé : références, demande de confirmation.",
         construireResiliation},
        {"reclamation", "Réclamation", "exclamationmark.bubble",
         "Réclamation à un vendeur ou un service : faits, demande, délai de réponse.", construireReclamation},
        {"demission", "Démission", "door.left.hand.open",
         "Lettre de démission : préavis, documents de fin de contrat.", construireDemission},
        {"recommandee", "Recommandé", "envelope.badge.shield.half.filled",
         "Lettre recommandée avec accusé de réception, ici une mise en demeure.", construireRecommandee},
        {"lettrePersonnelle", "Lettre perso", "heart.text.square",
         "Lettre à un proche, chaleureuse et soignée.", construireLettrePersonnelle},
        {"remerciement", "Remerciements", "gift",
         "Carte de remerciement à imprimer (format A5).", construireRemerciement},
        {"cv", "CV", "person.text.rectangle",
         "Curriculum vitæ sobre : profil, expérience, formation, compétences.", construireCv},
        {"cvModerne", "CV moderne", "person.crop.rectangle",
         "CV en deux colonnes, avec photo et bandeau de couleur.", construireCvModerne},
        {"motivation", "Motivation", "envelope.open", "Lettre de motivation assortie au CV.", construireMotivation},
        {"facture", "Facture", "eurosign.circle",
         "Facture d’artisan avec toutes les mentions obligatoires : lignes, TVA, acompte, règlement.",
         construireFacture},
        {"devis", "Devis", "doc.text.magnifyingglass",
         "Devis d’artisan : lignes, totaux, conditions, « Bon pour accord ».", construireDevis},
        {"attestation", "Attestation", "checkmark.seal", "Attestation sur l’honneur, avec la mention légale.",
         construireAttestation},
        {"compteRendu", "Compte rendu", "list.clipboard",
         "Réunion, assemblée : présents, ordre du jour, décisions, prochaine date.", construireCompteRendu},
        {"convocation", "Convocation", "calendar.badge.clock",
         "Convocation à une assemblée générale, ordre du jour et pouvoir à découper.", construireConvocation},
        {"procesVerbal", "Procès-verbal", "checkmark.rectangle.stack",
         "Procès-verbal d’assemblée générale : quorum, résolutions et votes, signatures.", construireProcesVerbal},
        {"rapport", "Rapport", "doc.richtext",
         "Rapport de plusieurs pages : page de titre, sommaire, chapitres, chiffres clés, tableau, note.",
         construireRapport},
        {"recette", "Recette", "fork.knife",
         "Recette de cuisine : repères, photo, ingrédients et étapes côte à côte, astuce.", construireRecette},
        {"invitation", "Invitation", "party.popper",
         "Invitation à une fête (format A5) : date, lieu, réponse souhaitée.", construireInvitation},
        {"affiche", "Affiche", "megaphone", "Affiche d’événement avec coupons à découper.", construireAffiche},
        {"liste", "Liste", "checklist", "Liste à cocher, rangée par rayons sur deux colonnes.", construireListe},
        {"ficheBridge", "Donne de bridge", "suit.spade",
         "Une donne : les quatre mains autour de la table, les enchères et un commentaire.",
         construireFicheBridge},
        {"conventions", "Conventions", "suit.club",
         "Feuille de conventions de bridge : sections à une et deux colonnes, titres encadrés.",
         construireConventions},
        {"vierge", "Page soignée", "doc", "Page vierge aux styles déjà réglés, pour partir de zéro.",
         construireVierge},
    };
    // The index is not checked; cas has to be below Nombre.
    return table[cas];
}

// Family of each template, by case number.
constexpr unsigned char Familles[Modele::Nombre] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1,
                                                    1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5};

// Position in the table below is the family's number, the same number that Familles stores for
// each template.
struct FicheFamille {
    const char *id;
    const char *titre;
};

const FicheFamille &ficheFamille(Modele::Famille::Cas cas)
{
    static const FicheFamille table[] = {
        {"courrier", "Courrier"},
        {"travail", "Travail et administratif"},
        {"reunions", "Réunions et associations"},
        {"quotidien", "Vie quotidienne"},
        {"loisirs", "Loisirs et jeux"},
        {"ecrire", "Écrire"},
    };
    return table[cas];
}

// Looks up catalogue texts in the context "Localizable", whereas the text inside the documents
// uses "Modeles"; a translation filed under the other context is not found.
QString localiser(const char *francais)
{
    return QCoreApplication::translate("Localizable", francais);
}

} // namespace

// This list sets the order in which families are offered, and fromRawValue() searches it too, so a
// family left out here could not be found by its identifier.
QList<Modele::Famille> Modele::Famille::allCases()
{
    return {courrier, travail, reunions, quotidien, loisirs, ecrire};
}

// Compares identifiers exactly, including case: "loisirs" is found, while "Loisirs" or an empty
// name gives nullopt.
std::optional<Modele::Famille> Modele::Famille::fromRawValue(const QString &nom)
{
    for (Famille f : allCases()) {
        if (nom == QLatin1String(ficheFamille(f.m_cas).id))
            return f;
    }
    return std::nullopt;
}

QString Modele::Famille::rawValue() const
{
    return QString::fromLatin1(ficheFamille(m_cas).id);
}

QString Modele::Famille::titre() const
{
    return localiser(ficheFamille(m_cas).titre);
}

// Filters the full list on each call, so templates keep their case order within a family and
// membership is decided by Familles alone.
QList<Modele> Modele::Famille::modeles() const
{
    QList<Modele> liste;
    for (Modele m : Modele::allCases()) {
        if (m.famille() == *this)
            liste.append(m);
    }
    return liste;
}

QList<Modele> Modele::allCases()
{
    QList<Modele> liste;
    liste.reserve(Nombre);
    // Converts every number from 0 to Nombre − 1 into a case, which requires the enumeration to be
    // contiguous and to start at 0.
    for (int i = 0; i < Nombre; ++i)
        liste.append(Modele(Cas(i)));
    return liste;
}

// A linear search that returns the first match, so identifiers have to be unique. An unknown name
// gives nullopt, which callers must handle.
std::optional<Modele> Modele::fromRawValue(const QString &nom)
{
    for (Modele m : allCases()) {
        if (nom == QLatin1String(fiche(m.m_cas).id))
            return m;
    }
    return std::nullopt;
}

// Does not depend on the interface language, which makes it fit for saving and for fromRawValue().
// Renaming an identifier in the table makes values saved under the old one unreadable.
QString Modele::rawValue() const
{
    return QString::fromLatin1(fiche(m_cas).id);
}

// Translated anew at each call, so the result follows the translators installed at that moment.
QString Modele::titre() const
{
    return localiser(fiche(m_cas).titre);
}

QString Modele::resume() const
{
    return localiser(fiche(m_cas).resume);
}

QString Modele::symbole() const
{
    return QString::fromLatin1(fiche(m_cas).symbole);
}

// Two steps: "liste" is row 20, Familles[20] is 3, and row 3 of the family table is "quotidien". A
// template inserted in the middle shifts every later entry, so both tables must change together.
Modele::Famille Modele::famille() const
{
    return Famille(Famille::Cas(Familles[m_cas]));
}

// Runs the builder on every call and caches nothing, so callers should keep the result if they
// need it more than once.
DocumentTexte Modele::contenu() const
{
    return fiche(m_cas).construire();
}

QString Modele::texteBadge(int n)
{
    // The number is inserted after translation, so the key keeps its %1 and a translation may
    // place it elsewhere in the sentence; 24 gives "24 modèles · en français" when no translation
    // applies.
    return localiser("%1 modèles · en français").arg(n);
}

// Hashes the identifier, so equal values hash alike and the result does not depend on the case
// number. Each call builds a temporary string.
size_t qHash(Modele m, size_t seed) noexcept
{
    return qHash(m.rawValue(), seed);
}

size_t qHash(Modele::Famille f, size_t seed) noexcept
{
    return qHash(f.rawValue(), seed);
}
