/*
 * Reads a bounded list of archive entries on one worker thread and hands each result over once.
 * The constructor settles the list before the thread starts, so names and indices are later read
 * without the lock, while states and results change under verrou. Whichever of travailler() and
 * prendre() first moves an entry out of enAttente decides who reads it.
 */
#include "Word/lecteur/ImagesEnAvance.h"

ImagesEnAvance::ImagesEnAvance(const Zip &zip_, const QStringList &noms) : zip(zip_)
{
    qint64 total = 0;
    for (const QString &nom : noms) {
        if (indices.contains(nom))
            continue;
        // The bytes the entry would give, from what the directory says: an entry the archive
        // would refuse or that lies beyond the bounds is left to the reader.
        const std::optional<qint64> taille = zip.tailleLue(nom);
        // An entry that would overshoot the total is skipped, not the end of the list: of 16, 10,
        // 8 and 6 MiB, the third would make 34 and is left out, the fourth makes 32 and is kept.
        if (!taille || *taille <= 0 || *taille > EntreeMax || total + *taille > TotalMax)
            continue;
        total += *taille;
        indices.insert(nom, entrees.size());
        Entree entree;
        entree.nom = nom;
        entrees.push_back(std::move(entree));
    }
    if (entrees.empty())
        return;
    // Set before the thread exists, or it could overwrite the worker's own true.
    fini = false;
    try {
        fil = std::thread([this] { travailler(); });
    } catch (...) {
        fini = true; // no thread (none left, or no memory): nothing is read ahead
    }
}

ImagesEnAvance::~ImagesEnAvance()
{
    arret = true;
    if (fil.joinable())
        fil.join();
}

void ImagesEnAvance::travailler()
{
    for (Entree &entree : entrees) {
        {
            std::lock_guard<std::mutex> garde(verrou);
            if (arret)
                break;
            if (entree.etat != Etat::enAttente)
                continue;
            // Claimed under the lock but inflated outside it, so prendre() can take other entries
            // meanwhile.
            entree.etat = Etat::enCours;
        }
        std::optional<Resultat> resultat;
        try {
            if (std::optional<QByteArray> octets = zip.lireSansCompter(entree.nom, &arret)) {
                resultat.emplace();
                resultat->octets = std::move(*octets);
                if (!resultat->octets.isEmpty())
                    resultat->entete = ImageDecoding::probe(resultat->octets);
            }
        } catch (...) {
            resultat.reset(); // not read ahead
        }
        {
            std::lock_guard<std::mutex> garde(verrou);
            entree.resultat = std::move(resultat);
            // Set after a failure too, otherwise prendre() would wait on enCours forever.
            entree.etat = Etat::lue;
        }
        finie.notify_all();
    }
    {
        std::lock_guard<std::mutex> garde(verrou);
        fini = true;
    }
    finie.notify_all();
}

std::optional<ImagesEnAvance::Resultat> ImagesEnAvance::prendre(const QString &nom)
{
    const auto it = indices.constFind(nom);
    if (it == indices.constEnd())
        return std::nullopt;
    Entree &entree = entrees[*it];
    std::unique_lock<std::mutex> garde(verrou);
    finie.wait(garde, [&] { return entree.etat != Etat::enCours; });
    const Etat avant = entree.etat;
    // Marks an entry still waiting as well, which makes the worker skip it.
    entree.etat = Etat::prise;
    if (avant != Etat::lue)
        return std::nullopt;
    std::optional<Resultat> resultat = std::move(entree.resultat);
    entree.resultat.reset();
    return resultat;
}

bool ImagesEnAvance::termine() const
{
    std::lock_guard<std::mutex> garde(verrou);
    return fini;
}

QStringList ImagesEnAvance::retenues() const
{
    QStringList noms;
    for (const Entree &e : entrees)
        noms.append(e.nom);
    return noms;
}
