#pragma once
// The object that serves one connection: requests are queued and converted one
// after another, in the order of arrival, on the connection's own thread (its serial
// queue); each is answered exactly once, after its conversion has ended.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class Convertisseur {
public:
    // The answer: (the .docx bytes, nothing) on success, (nothing, the error's text)
    // on failure. Never two values, never two nothings.
    using Reponse = std::function<void(std::optional<QByteArray> docx, std::optional<QString> erreur)>;
    // The conversion run (convertirEnDocx with the service's settings in the service).
    using Conversion = std::function<QByteArray(const QByteArray &octets, const QString &nomFichier)>;

    explicit Convertisseur(Conversion conversion);
    // Runs every queued request to its end, then stops the queue.
    ~Convertisseur();
    Convertisseur(const Convertisseur &) = delete;
    Convertisseur &operator=(const Convertisseur &) = delete;

    // Queues one request and returns at once.
    void convertir(QByteArray octets, QString nomFichier, Reponse reponse);

    // Number of requests queued or under way.
    int enCours() const;
    // Blocks while more than `maximum` requests are queued or under way.
    void attendreAuPlus(int maximum);
    // Blocks until every queued request has been answered.
    void attendreFin();
    // Drops the requests not yet started (they get no answer: the connection is
    // going away) and waits for the conversion under way to end; its answer is not
    // sent. An answer already being sent is not waited for: it may be blocked on
    // a client that reads nothing.
    void abandonner();

private:
    struct Demande {
        QByteArray octets;
        QString nomFichier;
        Reponse reponse;
    };
    void boucle();

    Conversion m_conversion;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Demande> m_file;
    int m_enCours = 0;
    bool m_conversionEnCours = false;
    bool m_arret = false;
    bool m_abandon = false;
    std::thread m_fil;
};
