/*
 * Encodes and decodes the frames exchanged over a pair of descriptors. Reading takes the
 * fixed-size header first, has it checked, and only then sizes the two buffers and fills them;
 * writing builds the whole frame in memory before sending it. Both directions go through one set
 * of length rules, so a frame that encodes here also passes the header check on the other side.
 */
#include "service/trame/Trame.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

quint32 lire32(const char *p)
{
    // Through a plain char, which may be signed, a byte such as 0x80 would sign-extend and spoil
    // the upper bits. Bytes 00 00 01 2C give 256 + 44 = 300.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

void ecrire32(char *p, quint32 v)
{
    p[0] = char((v >> 24) & 0xff);
    p[1] = char((v >> 16) & 0xff);
    p[2] = char((v >> 8) & 0xff);
    p[3] = char(v & 0xff);
}

bool reglesDuGenre(Trame::Genre genre, qint64 tailleTexte, qint64 tailleDonnees)
{
    if (tailleTexte < 0 || tailleDonnees < 0 || tailleTexte > Trame::TailleMaxTexte
        || tailleDonnees > Trame::TailleMaxDonnees)
        return false;
    switch (genre) {
    case Trame::Genre::Demande:
        return true;
    case Trame::Genre::Reponse:
        return tailleTexte == 0 && tailleDonnees > 0;
    case Trame::Genre::Erreur:
        return tailleTexte > 0 && tailleDonnees == 0;
    }
    // Reached only by a value outside the enumeration, which a cast can produce.
    return false;
}

// Reads exactly n bytes. Returns n, or the count read before end of input, or -1.
qint64 lireTout(int fd, char *p, qint64 n)
{
    qint64 lu = 0;
    while (lu < n) {
        const ssize_t r = ::read(fd, p + lu, size_t(n - lu));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // End of input: the short count lets the caller tell a clean end (0) from a cut frame.
        if (r == 0)
            break;
        lu += r;
    }
    return lu;
}

} // namespace

std::optional<Trame::Entete> Trame::decoderEntete(QByteArrayView entete)
{
    if (entete.size() != TailleEntete)
        return std::nullopt;
    const char *p = entete.data();
    if (std::memcmp(p, Magie, 4) != 0 || quint8(p[4]) != Version || p[6] != 0 || p[7] != 0)
        return std::nullopt;
    const quint8 g = quint8(p[5]);
    // Checked before the cast below, so Genre only ever holds a named kind.
    if (g < 1 || g > 3)
        return std::nullopt;
    Entete e{Genre(g), lire32(p + 8), lire32(p + 12)};
    if (!reglesDuGenre(e.genre, e.tailleTexte, e.tailleDonnees))
        return std::nullopt;
    return e;
}

bool Trame::valide() const
{
    return reglesDuGenre(genre, texte.size(), donnees.size());
}

QByteArray Trame::encoder() const
{
    if (!valide())
        return {};
    // The zero fill also sets bytes 6 and 7, which decoderEntete requires to be zero.
    QByteArray out(TailleEntete, '\0');
    char *p = out.data();
    std::memcpy(p, Magie, 4);
    p[4] = char(Version);
    p[5] = char(quint8(genre));
    ecrire32(p + 8, quint32(texte.size()));
    ecrire32(p + 12, quint32(donnees.size()));
    out.append(texte);
    out.append(donnees);
    return out;
}

Trame::Lecture Trame::lire(int fd, Trame &sortie)
{
    char entete[TailleEntete];
    const qint64 n = lireTout(fd, entete, TailleEntete);
    if (n < 0)
        return Lecture::Erreur;
    if (n == 0)
        return Lecture::Fin;
    if (n < TailleEntete)
        return Lecture::Tronquee;
    const auto e = decoderEntete(QByteArrayView(entete, TailleEntete));
    // The header is already consumed but its body is not, so the descriptor no longer stands at a
    // frame boundary.
    if (!e)
        return Lecture::Invalide;
    // The lengths are within the caps here, so these allocations are bounded.
    Trame t;
    t.genre = e->genre;
    t.texte.resize(qsizetype(e->tailleTexte));
    t.donnees.resize(qsizetype(e->tailleDonnees));
    qint64 r = lireTout(fd, t.texte.data(), t.texte.size());
    if (r < 0)
        return Lecture::Erreur;
    if (r < t.texte.size())
        return Lecture::Tronquee;
    r = lireTout(fd, t.donnees.data(), t.donnees.size());
    if (r < 0)
        return Lecture::Erreur;
    if (r < t.donnees.size())
        return Lecture::Tronquee;
    // Assigned only once complete: on every other outcome the caller's frame is left untouched.
    sortie = std::move(t);
    return Lecture::Ok;
}

bool Trame::ecrire(int fd) const
{
    const QByteArray octets = encoder();
    if (octets.isEmpty())
        return false;
    qint64 ecrit = 0;
    // A write may take only part of the bytes, so the loop resumes where it stopped. A failure
    // midway leaves a partial frame already sent.
    while (ecrit < octets.size()) {
        const ssize_t w = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        ecrit += w;
    }
    return true;
}
