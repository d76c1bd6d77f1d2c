#pragma once
// The service's side of one connection: the requests arrive as frames on one file
// descriptor (the service's standard input), each is handed to the connection's
// Convertisseur, and each answer leaves as one frame on another (its standard
// output), in the order of the requests.
#include "service/Convertisseur.h"

class Delegue {
public:
    // How the connection ended.
    enum class Fin {
        Fermee,    // end of input between two frames: every request was answered
        Refusee,   // a frame was truncated or refused: the requests before it were answered
        Erreur,    // the input could not be read
    };

    // Most requests kept waiting at once; reading pauses while that many are queued.
    static constexpr int MaxEnAttente = 2;

    // Reads requests until the input ends, then waits until all are answered.
    static Fin servir(int entree, int sortie, Convertisseur &convertisseur);

    // Blocks until nobody reads `sortie` any more (the client closed its end or died, even
    // killed outright), then returns true; false at once when that cannot be watched. A
    // pipe's writer learns it from the pipe itself: nothing is written to find out.
    static bool attendreDepartClient(int sortie);

    // The frame that answers one request.
    static QByteArray trameReponse(const std::optional<QByteArray> &docx,
                                   const std::optional<QString> &erreur);
};
