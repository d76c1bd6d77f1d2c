// kestrane: the conversion service. Started by the app, one process per connection,
// with no arguments; requests arrive as frames on standard input and answers leave
// as frames on standard output (service/README.md). It exits when its input ends,
// once every request has been answered, or at once on SIGTERM, SIGINT or SIGHUP, or
// when nobody reads its answers any more (the app closed its end or died), ending
// any LibreOffice still running. At start it removes the work folders that
// services which died left behind.
#include "service/ConversionLibreOffice.h"
#include "service/Convertisseur.h"
#include "service/Delegue.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Takes the protocol's descriptors away from 0 and 1, so that nothing written to
// standard output by accident can break a frame: 0 reads nothing, 1 goes to 2.
bool reserverCanaux(int &entree, int &sortie)
{
    entree = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    sortie = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (entree < 0 || sortie < 0)
        return false;
    // A pipe nobody writes to: reading it ends at once, even where /dev/null is a plain file.
    int vide[2];
    if (::pipe2(vide, O_CLOEXEC) == 0) {
        ::dup2(vide[0], 0);
        ::close(vide[0]);
        ::close(vide[1]);
    }
    if (::dup2(2, 1) < 0) {
        const int nulle = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nulle < 0 || ::dup2(nulle, 1) < 0)
            return false;
        ::close(nulle);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Answers to a client that is gone are simply lost.
    ::signal(SIGPIPE, SIG_IGN);

    // The end signals are taken by one thread of their own (below); every other
    // thread, started after this, keeps them blocked.
    sigset_t fin;
    sigemptyset(&fin);
    sigaddset(&fin, SIGTERM);
    sigaddset(&fin, SIGINT);
    sigaddset(&fin, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &fin, nullptr);

    int entree = -1, sortie = -1;
    if (!reserverCanaux(entree, sortie))
        return 2;

    QCoreApplication app(argc, argv);
    static std::atomic<bool> abandon{false};
    ReglagesConversion reglages = ReglagesConversion::duService();
    reglages.abandon = &abandon;
    supprimerDossiersAbandonnes(reglages.dossierTemporaire);

    Convertisseur convertisseur([reglages](const QByteArray &octets, const QString &nom) {
        return convertirEnDocx(octets, nom, reglages);
    });

    // Ends the service at once: the conversion under way is stopped with its
    // LibreOffice's whole group and its work folder removed; requests not yet
    // answered get no answer.
    const auto finir = [&convertisseur](int statut) {
        abandon = true;
        convertisseur.abandonner();
        ::_exit(statut);
    };
    std::thread([finir, fin] {
        int signal = 0;
        while (::sigwait(&fin, &signal) != 0) {
        }
        finir(128 + signal);
    }).detach();
    // A client that is gone (killed, or crashed) reads no answer: its conversions are
    // not carried on for nobody. Ends as if by SIGPIPE.
    std::thread([finir, sortie] {
        if (Delegue::attendreDepartClient(sortie))
            finir(128 + SIGPIPE);
    }).detach();

    const Delegue::Fin resultat = Delegue::servir(entree, sortie, convertisseur);
    // An end asked for meanwhile (a signal, or the client gone) stops the conversion, which lets
    // the requests run out: the thread that asked ends the service with its own status.
    if (abandon)
        for (;;)
            ::pause();
    ::_exit(resultat == Delegue::Fin::Fermee ? 0 : 2);
}
