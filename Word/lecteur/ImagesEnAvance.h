#pragma once
// Pictures of a package read ahead of need on a worker thread while the reader builds the
// text: each entry is inflated (without counting it against the archive's total, see
// Zip::lireSansCompter) and its header probed. The reader takes a picture when it needs it,
// waiting only while the worker is on that very picture; one the worker has not started is
// left to the reader (the worker then passes it over), so the reader never waits for a
// picture it does not need.
//
//   ImagesEnAvance avance(zip, {QStringLiteral("word/media/image1.png")}); // no thread for none
//   if (auto lue = avance.prendre(QStringLiteral("word/media/image1.png"))) …  // else read it as usual
//   // the destructor stops the worker, even inside an entry, and joins it
//
// The worker touches nothing but its own copy of the archive and what prendre() hands out:
// a failure there (an unreadable entry, no memory, no thread) is just "not read ahead".
#include "Word/zip/Zip.h"
#include "platform/text/ImageDecoding.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ImagesEnAvance final {
public:
    // Bounds on what is read ahead: an entry larger than EntreeMax (uncompressed) is left to
    // the reader, and the entries read ahead add up to TotalMax at most, in the order given.
    static constexpr qint64 EntreeMax = qint64(16) * 1024 * 1024;
    static constexpr qint64 TotalMax = qint64(32) * 1024 * 1024;

    struct Resultat {
        QByteArray octets;                          // the entry's bytes (not counted yet)
        std::optional<ImageDecoding::Probe> entete; // ImageDecoding::probe of them (none when empty)
    };

    // Starts reading the entries of that list that lie within the bounds (repeats, missing
    // entries and ones the archive would refuse are left out); no thread when none is left.
    ImagesEnAvance(const Zip &zip, const QStringList &entrees);
    // Stops the worker (inside the entry it is inflating) and joins it.
    ~ImagesEnAvance();
    ImagesEnAvance(const ImagesEnAvance &) = delete;
    ImagesEnAvance &operator=(const ImagesEnAvance &) = delete;

    // The entry as read ahead, handed out once: waits while the worker is on it. None when it
    // is not among the entries read ahead, the worker has not started it (it then never will),
    // its reading failed, or it was taken already.
    std::optional<Resultat> prendre(const QString &entree);
    // Whether the worker is done: every entry read ahead, passed over or failed (true when
    // there is no worker).
    bool termine() const;
    // The entries the worker reads ahead, in order (within the bounds).
    QStringList retenues() const;

private:
    enum class Etat { enAttente, enCours, lue, prise };
    struct Entree {
        QString nom;
        Etat etat = Etat::enAttente;
        std::optional<Resultat> resultat; // none: failed or not read
    };
    void travailler();

    Zip zip;
    std::vector<Entree> entrees;   // fixed once the worker starts (only their states change)
    QHash<QString, size_t> indices; // by name
    mutable std::mutex verrou;      // guards the states, results and fini
    std::condition_variable finie;  // an entry, or the worker, finished
    std::atomic<bool> arret{false}; // set once, by the destructor
    bool fini = true;
    std::thread fil;
};
