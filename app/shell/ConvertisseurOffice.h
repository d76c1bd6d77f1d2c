#pragma once
// The app's side of the conversion service: hands the bytes of a .doc, .odt, .pages
// or .rtf file to `kestrane` and waits for the bytes of the equivalent .docx package.
//
// One call is one connection: the service executable found beside the app's own
// executable (never through PATH) is started with no arguments and no shell, gets
// one framed request on its standard input and gives one framed answer on its
// standard output, in the frame format of service/trame/Trame.h (service/README.md).
// Any failure is silent: the result is empty, and the caller decides what to do next.
//
// Conversions of the whole process queue: at most conversionsSimultanees() services run at
// once, each with a LibreOffice that may take up to 1.5 GiB; the others wait their turn in
// the order they were asked for (a cancelled one leaves the queue).
#include "service/trame/Trame.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

class ConvertisseurOffice {
public:
    ConvertisseurOffice() = delete;

    // Longest wait for the answer, counted from the moment the request is sent.
    static constexpr std::chrono::milliseconds DelaiParDefaut{130000};
    // Largest document sent and largest .docx accepted back.
    static constexpr qint64 TailleMax = Trame::TailleMaxDonnees;

    struct Options {
        // Absolute path of the service executable; empty: cheminService().
        QString service;
        std::chrono::milliseconds delai = DelaiParDefaut;
        // When set, the call gives up (nothing) soon after it turns true: the service and its
        // conversion are ended at once.
        const std::atomic_bool *annulation = nullptr;
    };

    // The .docx bytes converted from `octets`, whose format is `extension` ("doc",
    // "odt", "pages" or "rtf", lower case, as the import passes it), or nothing on any
    // failure. Never throws; blocks the calling thread while the call waits its turn, then at
    // most the time limit after the request is sent (plus a few seconds to end a service
    // that stays silent).
    static std::optional<QByteArray> enWord(const QByteArray &octets, const QString &extension);
    static std::optional<QByteArray> enWord(const QByteArray &octets, const QString &extension,
                                            const Options &options);

    // "kestrane" beside the app's executable.
    static QString cheminService();

    // How many services run at once, by the machine's memory: two from 8 GiB up, else one.
    static int conversionsSimultanees();
    static int conversionsSimultanees(qint64 memoireMachine);
    // How many calls are waiting their turn now.
    static int enAttente();
};
