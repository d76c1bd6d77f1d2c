#include "Word/import/LecteurDoc.h"

#include "Word/import/Codages.h"
#include "Word/import/ConstructeurTexte.h"
#include "Word/import/FichierComposite.h"
#include "Word/modele/ErreurWord.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

constexpr quint16 IdentWord = 0xA5EC;
// Word 97 writes 193 in the FIB; Word 6 and Word 95 wrote 101 to 105.
constexpr quint16 FibWord97 = 0x00C0;
constexpr quint16 FlagChiffre = 0x0100;
constexpr quint16 FlagTable1 = 0x0200;
// Index of the fcClx/lcbClx pair in the FIB's table of offsets and lengths.
constexpr int PaireClx = 33;

// Little-endian numbers of a stream, each read checked against its end.
struct Lecture {
    explicit Lecture(const QByteArray &flux) : octets(flux.begin(), flux.end()) {}
    std::vector<unsigned char> octets;

    qint64 taille() const { return qint64(octets.size()); }
    bool dedans(qint64 position, qint64 longueur) const
    {
        return position >= 0 && longueur >= 0 && position <= taille() && longueur <= taille() - position;
    }
    unsigned char octet(qint64 p) const
    {
        if (!dedans(p, 1))
            LecteurDoc::erreur(CodeDoc::Illisible);
        return octets[size_t(p)];
    }
    quint16 mot16(qint64 p) const
    {
        if (!dedans(p, 2))
            LecteurDoc::erreur(CodeDoc::Illisible);
        return quint16(octets[size_t(p)] | (octets[size_t(p) + 1] << 8));
    }
    quint32 mot32(qint64 p) const
    {
        if (!dedans(p, 4))
            LecteurDoc::erreur(CodeDoc::Illisible);
        const size_t k = size_t(p);
        return quint32(octets[k]) | (quint32(octets[k + 1]) << 8) | (quint32(octets[k + 2]) << 16)
               | (quint32(octets[k + 3]) << 24);
    }
};

// The characters of the main document turned into the model's: see LecteurDoc.h.
class Texte {
public:
    void ajouter(const QString &morceau)
    {
        for (QChar c : morceau)
            caractere(c.unicode());
    }
    QString resultat() const
    {
        QString r = m_texte;
        codages::remplacerSurrogatsSeuls(r);
        return r;
    }

private:
    void caractere(char16_t u)
    {
        switch (u) {
        case 0x13: // field start: its instruction follows
            m_champs.push_back(false);
            ++m_instructions;
            return;
        case 0x14: // field separator: its result follows
            if (!m_champs.empty() && !m_champs.back()) {
                m_champs.back() = true;
                --m_instructions;
            }
            return;
        case 0x15: // field end
            if (!m_champs.empty()) {
                if (!m_champs.back())
                    --m_instructions;
                m_champs.pop_back();
            }
            return;
        default:
            break;
        }
        if (m_instructions > 0)
            return; // inside a field's instruction
        switch (u) {
        case 0x0D:
            emettre(u'\n');
            return;
        case 0x0B:
            emettre(0x2028);
            return;
        case 0x0C:
            emettre(0x000C);
            return;
        case 0x07:
            // A cell's end; a second one right after it is the row's end.
            if (m_finCellule == m_texte.size() && m_finCellule > 0) {
                m_texte[m_finCellule - 1] = QLatin1Char('\n');
                m_finCellule = -1;
            } else {
                emettre(u'\t');
                m_finCellule = m_texte.size();
            }
            return;
        case 0x09:
            emettre(u'\t');
            return;
        case 0x1E: // non-breaking hyphen
            emettre(0x2011);
            return;
        default:
            break;
        }
        // Pictures (1), note and comment marks (2, 5), drawn objects (8), optional hyphens
        // (0x1F) and other controls are dropped.
        if (u < 0x20 || u == 0x85 || u == 0x2029)
            return;
        emettre(u);
    }
    void emettre(char16_t u)
    {
        if (m_texte.size() < ConstructeurTexte::LongueurMax)
            m_texte.append(QChar(u));
    }

    QString m_texte;
    std::vector<bool> m_champs; // open fields, innermost last: true once in the result
    qsizetype m_instructions = 0; // open fields still in their instruction
    qsizetype m_finCellule = -1;
};

} // namespace

void LecteurDoc::erreur(CodeDoc code)
{
    const char *description = "structure du document illisible";
    switch (code) {
    case CodeDoc::PasDoc: description = "pas un document Word 97-2003"; break;
    case CodeDoc::Chiffre: description = "document Word protégé par un mot de passe"; break;
    case CodeDoc::Ancien: description = "document Word antérieur à Word 97"; break;
    case CodeDoc::Illisible: break;
    }
    throw ErreurWord(code, texteWord(description));
}

QString LecteurDoc::lireTexte(const QByteArray &octets)
{
    const FichierComposite fichier(octets);
    const std::optional<QByteArray> principal = fichier.flux(QStringLiteral("WordDocument"));
    if (!principal)
        erreur(CodeDoc::PasDoc);
    const Lecture doc(*principal);

    // The FIB.
    if (!doc.dedans(0, 32))
        erreur(CodeDoc::Illisible);
    const quint16 ident = doc.mot16(0);
    const quint16 nFib = doc.mot16(2);
    if (ident != IdentWord)
        erreur(nFib != 0 && nFib < FibWord97 ? CodeDoc::Ancien : CodeDoc::PasDoc);
    if (nFib < FibWord97)
        erreur(CodeDoc::Ancien);
    const quint16 drapeaux = doc.mot16(0x0A);
    if (drapeaux & FlagChiffre)
        erreur(CodeDoc::Chiffre);
    qint64 p = 32;
    const quint16 csw = doc.mot16(p);
    p += 2 + qint64(csw) * 2;
    const quint16 cslw = doc.mot16(p);
    p += 2;
    const qint64 debutLw = p;
    if (cslw < 4)
        erreur(CodeDoc::Illisible);
    const quint32 ccpText = doc.mot32(debutLw + 3 * 4);
    p += qint64(cslw) * 4;
    const quint16 paires = doc.mot16(p);
    p += 2;
    if (paires <= PaireClx)
        erreur(CodeDoc::Illisible);
    const quint32 fcClx = doc.mot32(p + PaireClx * 8);
    const quint32 lcbClx = doc.mot32(p + PaireClx * 8 + 4);

    // The piece table, in the table stream.
    const std::optional<QByteArray> octetsTable =
        fichier.flux((drapeaux & FlagTable1) ? QStringLiteral("1Table") : QStringLiteral("0Table"));
    if (!octetsTable)
        erreur(CodeDoc::Illisible);
    const Lecture table(*octetsTable);
    if (lcbClx == 0 || !table.dedans(fcClx, lcbClx))
        erreur(CodeDoc::Illisible);
    qint64 q = fcClx;
    const qint64 finClx = qint64(fcClx) + lcbClx;
    qint64 debutPlc = -1;
    qint64 longueurPlc = 0;
    while (q < finClx) {
        const unsigned char clxt = table.octet(q);
        if (clxt == 0x01) { // property modifiers: skipped
            const qint16 cb = qint16(table.mot16(q + 1));
            if (cb < 0)
                erreur(CodeDoc::Illisible);
            q += 3 + cb;
        } else if (clxt == 0x02) {
            longueurPlc = table.mot32(q + 1);
            debutPlc = q + 5;
            break;
        } else {
            erreur(CodeDoc::Illisible);
        }
    }
    if (debutPlc < 0 || longueurPlc < 16 || (longueurPlc - 4) % 12 != 0 || debutPlc + longueurPlc > finClx)
        erreur(CodeDoc::Illisible);
    const qint64 pieces = (longueurPlc - 4) / 12;

    // The main document's characters, piece by piece.
    const qint64 fin = std::min<qint64>(ccpText, ConstructeurTexte::LongueurMax);
    Texte texte;
    qint64 lus = 0;
    for (qint64 k = 0; k < pieces && lus < fin; ++k) {
        const qint64 cpDebut = table.mot32(debutPlc + 4 * k);
        const qint64 cpFin = table.mot32(debutPlc + 4 * (k + 1));
        if (cpFin < cpDebut || cpDebut != lus)
            break; // pieces out of order: what was read so far
        const qint64 n = std::min(cpFin, fin) - cpDebut;
        const qint64 pcd = debutPlc + 4 * (pieces + 1) + 8 * k;
        const quint32 fc = table.mot32(pcd + 2);
        const bool compresse = fc & 0x40000000u;
        const qint64 position = compresse ? qint64(fc & 0x3FFFFFFFu) / 2 : qint64(fc & 0x3FFFFFFFu);
        const qint64 octetsPiece = compresse ? n : 2 * n;
        if (!doc.dedans(position, octetsPiece))
            break; // a piece outside the stream: what was read so far
        const QByteArrayView brut(principal->constData() + position, octetsPiece);
        if (compresse) {
            texte.ajouter(codages::depuisWindows1252(brut));
        } else {
            texte.ajouter(codages::depuisUtf16Le(brut));
        }
        lus += n;
    }
    if (lus == 0 && fin > 0)
        erreur(CodeDoc::Illisible);
    return texte.resultat();
}
