#include "service/Delegue.h"

#include "service/ErreurKestrane.h"
#include "service/trame/Trame.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

bool ecrireTout(int fd, const QByteArray &octets)
{
    qint64 ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t w = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        ecrit += w;
    }
    return true;
}

} // namespace

QByteArray Delegue::trameReponse(const std::optional<QByteArray> &docx,
                                 const std::optional<QString> &erreur)
{
    Trame t;
    if (docx && !docx->isEmpty() && !erreur) {
        t.genre = Trame::Genre::Reponse;
        t.donnees = *docx;
    } else {
        t.genre = Trame::Genre::Erreur;
        QString texte = erreur && !erreur->isEmpty() ? *erreur : ErreurKestrane::echec().description;
        QByteArray utf8 = texte.toUtf8();
        while (utf8.size() > Trame::TailleMaxTexte) {
            texte.chop(1);
            utf8 = texte.toUtf8();
        }
        t.texte = utf8;
    }
    QByteArray octets = t.encoder();
    if (octets.isEmpty()) {
        // A .docx over the frame's cap cannot travel: it is a failure.
        t = Trame{Trame::Genre::Erreur, ErreurKestrane::echec().description.toUtf8(), {}};
        octets = t.encoder();
    }
    return octets;
}

bool Delegue::attendreDepartClient(int sortie)
{
    // Asking for no event still reports the error and hang-up states: a pipe whose
    // last reader is gone is in error, a socket whose peer left is hung up.
    struct pollfd p {sortie, 0, 0};
    for (;;) {
        p.revents = 0;
        const int r = ::poll(&p, 1, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (p.revents & POLLNVAL))
            return false;
        if (p.revents & (POLLERR | POLLHUP))
            return true;
    }
}

Delegue::Fin Delegue::servir(int entree, int sortie, Convertisseur &convertisseur)
{
    // Only the connection's queue thread writes answers, one after another.
    const auto repondre = [sortie](std::optional<QByteArray> docx, std::optional<QString> erreur) {
        ecrireTout(sortie, trameReponse(docx, erreur));
    };

    Fin fin = Fin::Fermee;
    for (;;) {
        convertisseur.attendreAuPlus(MaxEnAttente - 1);
        Trame t;
        const Trame::Lecture lecture = Trame::lire(entree, t);
        if (lecture == Trame::Lecture::Fin)
            break;
        if (lecture != Trame::Lecture::Ok || t.genre != Trame::Genre::Demande) {
            fin = lecture == Trame::Lecture::Erreur ? Fin::Erreur : Fin::Refusee;
            break;
        }
        convertisseur.convertir(std::move(t.donnees), QString::fromUtf8(t.texte), repondre);
    }
    convertisseur.attendreFin();
    return fin;
}
