#include "Word/import/FichierComposite.h"

#include "Word/import/Codages.h"
#include "Word/import/LecteurDoc.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 FinDeChaine = 0xFFFFFFFE;
constexpr quint32 SecteurMax = 0xFFFFFFFA; // larger numbers are markers, not sectors
constexpr quint32 AucuneEntree = 0xFFFFFFFF;
// Directory entries read (a real document has a few dozen).
constexpr qsizetype EntreesMax = 65536;
constexpr int TailleEntree = 128;

} // namespace

FichierComposite::FichierComposite(const QByteArray &octets) : m_octets(octets)
{
    static const unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (octets.size() < 512 || std::memcmp(octets.constData(), Signature, 8) != 0)
        LecteurDoc::erreur(CodeDoc::PasDoc);
    const quint16 decalage = qFromLittleEndian<quint16>(octets.constData() + 0x1E);
    const quint16 decalageMini = qFromLittleEndian<quint16>(octets.constData() + 0x20);
    if ((decalage != 9 && decalage != 12) || decalageMini != 6)
        LecteurDoc::erreur(CodeDoc::Illisible);
    m_tailleSecteur = 1 << decalage;
    m_tailleMini = 1 << decalageMini;
    m_seuilMini = mot32(0x38);
    // Sectors after the header (a last sector cut short still counts: it is read as far
    // as the file goes).
    m_secteurs = quint32(std::min<qint64>((octets.size() - 1) / m_tailleSecteur, SecteurMax));

    // The FAT's sectors: 109 in the header, then the DIFAT chain.
    std::vector<quint32> secteursFat;
    for (int k = 0; k < 109; ++k) {
        const quint32 s = mot32(0x4C + 4 * k);
        if (s < m_secteurs)
            secteursFat.push_back(s);
    }
    quint32 difat = mot32(0x44);
    QSet<quint32> vus;
    const int parSecteur = m_tailleSecteur / 4;
    // A FAT never needs more sectors than it takes to number every sector of the file.
    const size_t fatMax = size_t(m_secteurs) / size_t(parSecteur) + 1;
    while (difat < m_secteurs && !vus.contains(difat) && secteursFat.size() < fatMax) {
        vus.insert(difat);
        const QByteArray s = secteur(difat);
        for (int k = 0; k < parSecteur - 1; ++k) {
            const quint32 v = qFromLittleEndian<quint32>(s.constData() + 4 * k);
            if (v < m_secteurs)
                secteursFat.push_back(v);
        }
        difat = qFromLittleEndian<quint32>(s.constData() + 4 * (parSecteur - 1));
    }
    if (secteursFat.size() > fatMax)
        secteursFat.resize(fatMax);
    m_fat.reserve(secteursFat.size() * size_t(parSecteur));
    for (quint32 numero : secteursFat) {
        const QByteArray s = secteur(numero);
        for (int k = 0; k < parSecteur; ++k)
            m_fat.push_back(qFromLittleEndian<quint32>(s.constData() + 4 * k));
    }
    if (m_fat.empty())
        LecteurDoc::erreur(CodeDoc::Illisible);

    // The directory.
    const QByteArray repertoire = chaine(mot32(0x30), quint64(EntreesMax) * TailleEntree, false);
    for (qsizetype p = 0; p + TailleEntree <= repertoire.size(); p += TailleEntree) {
        const char *e = repertoire.constData() + p;
        Entree entree;
        const int longueurNom = std::clamp<int>(qFromLittleEndian<quint16>(e + 0x40), 0, 64);
        const int unites = std::max(0, longueurNom / 2 - 1); // without the final zero
        entree.nom = codages::depuisUtf16Le(QByteArrayView(e, 2 * unites));
        entree.type = static_cast<unsigned char>(e[0x42]);
        entree.gauche = qFromLittleEndian<quint32>(e + 0x44);
        entree.droite = qFromLittleEndian<quint32>(e + 0x48);
        entree.enfant = qFromLittleEndian<quint32>(e + 0x4C);
        entree.debut = qFromLittleEndian<quint32>(e + 0x74);
        entree.taille = qFromLittleEndian<quint64>(e + 0x78);
        if (decalage == 9)
            entree.taille &= 0xFFFFFFFFu; // the high half is undefined in version 3 files
        m_entrees.push_back(entree);
    }
    if (m_entrees.empty() || m_entrees.front().type != 5)
        LecteurDoc::erreur(CodeDoc::Illisible);

    // The mini stream (the root entry's stream) and its FAT.
    const Entree &racine = m_entrees.front();
    m_fluxMini = chaine(racine.debut, racine.taille, false);
    const QByteArray miniFat = chaine(mot32(0x3C), quint64(mot32(0x40)) * quint64(m_tailleSecteur), false);
    m_miniFat.reserve(size_t(miniFat.size() / 4));
    for (qsizetype p = 0; p + 4 <= miniFat.size(); p += 4)
        m_miniFat.push_back(qFromLittleEndian<quint32>(miniFat.constData() + p));
}

quint32 FichierComposite::mot32(qsizetype position) const
{
    if (position < 0 || position + 4 > m_octets.size())
        return AucuneEntree;
    return qFromLittleEndian<quint32>(m_octets.constData() + position);
}

QByteArray FichierComposite::secteur(quint32 numero) const
{
    // Sector n starts after the header sector.
    const qint64 debut = (qint64(numero) + 1) * m_tailleSecteur;
    QByteArray s(m_tailleSecteur, '\0');
    if (debut < m_octets.size()) {
        const qint64 n = std::min<qint64>(m_tailleSecteur, m_octets.size() - debut);
        std::memcpy(s.data(), m_octets.constData() + debut, size_t(n));
    }
    return s;
}

QByteArray FichierComposite::chaine(quint32 debut, quint64 taille, bool mini) const
{
    const std::vector<quint32> &table = mini ? m_miniFat : m_fat;
    const int unite = mini ? m_tailleMini : m_tailleSecteur;
    // No stream is larger than the file holding it.
    taille = std::min<quint64>(taille, quint64(mini ? m_fluxMini.size() : m_octets.size()));
    QByteArray r;
    r.reserve(qsizetype(std::min<quint64>(taille, quint64(64) * 1024 * 1024)));
    quint32 s = debut;
    // A chain that comes back to a sector it went through loops: it ends there.
    std::vector<bool> vus(table.size(), false);
    while (quint64(r.size()) < taille && s != FinDeChaine && s < table.size() && !vus[s]) {
        vus[s] = true;
        if (mini) {
            const qint64 p = qint64(s) * unite;
            if (p >= m_fluxMini.size())
                break;
            r.append(m_fluxMini.constData() + p, qsizetype(std::min<qint64>(unite, m_fluxMini.size() - p)));
        } else {
            if (s >= m_secteurs)
                break;
            r.append(secteur(s));
        }
        s = table[s];
    }
    if (quint64(r.size()) > taille)
        r.truncate(qsizetype(taille));
    return r;
}

std::optional<QByteArray> FichierComposite::flux(const QString &nom) const
{
    // The root storage's children form a tree through their left and right siblings.
    std::vector<quint32> aVoir{m_entrees.front().enfant};
    QSet<quint32> vus;
    while (!aVoir.empty()) {
        const quint32 k = aVoir.back();
        aVoir.pop_back();
        if (k >= m_entrees.size() || vus.contains(k))
            continue;
        vus.insert(k);
        const Entree &e = m_entrees[k];
        if (e.type == 2 && e.nom.compare(nom, Qt::CaseInsensitive) == 0)
            return chaine(e.debut, e.taille, e.taille < m_seuilMini);
        aVoir.push_back(e.gauche);
        aVoir.push_back(e.droite);
    }
    return std::nullopt;
}
