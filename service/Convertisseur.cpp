/*
 * Runs conversions one at a time on a thread of its own, fed by a queue under one mutex. boucle
 * takes a request, then converts and answers it with the mutex released, so that callers can
 * queue, count or abandon meanwhile. One condition variable serves both that thread and the
 * waiting callers, hence notify_all rather than notify_one.
 */
#include "service/Convertisseur.h"

#include "service/ErreurKestrane.h"

// m_fil is declared last, so the queue, the flags, the mutex and the condition variable exist
// before boucle starts using them.
Convertisseur::Convertisseur(Conversion conversion)
    : m_conversion(std::move(conversion)), m_fil([this] { boucle(); })
{
}

Convertisseur::~Convertisseur()
{
    {
        std::lock_guard verrou(m_mutex);
        // The flag alone does not end boucle, which returns only once the queue is empty too.
        m_arret = true;
    }
    m_cond.notify_all();
    if (m_fil.joinable())
        m_fil.join();
}

void Convertisseur::convertir(QByteArray octets, QString nomFichier, Reponse reponse)
{
    {
        std::lock_guard verrou(m_mutex);
        if (m_abandon)
            return;
        m_file.push_back({std::move(octets), std::move(nomFichier), std::move(reponse)});
        ++m_enCours;
    }
    m_cond.notify_all();
}

int Convertisseur::enCours() const
{
    std::lock_guard verrou(m_mutex);
    return m_enCours;
}

void Convertisseur::attendreAuPlus(int maximum)
{
    std::unique_lock verrou(m_mutex);
    m_cond.wait(verrou, [&] { return m_enCours <= maximum; });
}

void Convertisseur::attendreFin()
{
    attendreAuPlus(0);
}

void Convertisseur::abandonner()
{
    {
        std::lock_guard verrou(m_mutex);
        m_abandon = true;
        // The request under way stays counted until boucle has finished with it: with one running
        // and two queued, 3 becomes 1.
        m_enCours -= int(m_file.size());
        m_file.clear();
    }
    m_cond.notify_all();
    std::unique_lock verrou(m_mutex);
    m_cond.wait(verrou, [&] { return !m_conversionEnCours; });
}

void Convertisseur::boucle()
{
    for (;;) {
        Demande d;
        {
            std::unique_lock verrou(m_mutex);
            m_cond.wait(verrou, [&] { return !m_file.empty() || m_arret; });
            if (m_file.empty())
                return;
            d = std::move(m_file.front());
            m_file.pop_front();
            m_conversionEnCours = true;
        }

        std::optional<QByteArray> docx;
        std::optional<QString> erreur;
        try {
            docx = m_conversion(d.octets, d.nomFichier);
        } catch (const ErreurKestrane &e) {
            erreur = e.description;
        } catch (const std::exception &e) {
            erreur = QString::fromUtf8(e.what());
        } catch (...) {
            erreur = ErreurKestrane::echec().description;
        }
        if (!erreur && (!docx || docx->isEmpty()))
            erreur = ErreurKestrane::echec().description;
        if (erreur) {
            docx.reset();
            if (erreur->isEmpty())
                erreur = ErreurKestrane::echec().description;
        }
        d.octets.clear();

        bool abandon;
        {
            std::lock_guard verrou(m_mutex);
            // Read under the same lock that clears m_conversionEnCours: abandonner either set the
            // flag in time to stop this answer, or comes later and does not wait for it.
            abandon = m_abandon;
            m_conversionEnCours = false;
        }
        m_cond.notify_all();
        if (!abandon && d.reponse)
            d.reponse(std::move(docx), std::move(erreur));

        {
            std::lock_guard verrou(m_mutex);
            // Counted down only after the answer, so attendreFin cannot return while one is still
            // being sent.
            --m_enCours;
        }
        m_cond.notify_all();
    }
}
