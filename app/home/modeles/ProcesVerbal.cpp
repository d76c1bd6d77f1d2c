// The formal minutes of the association's ordinary general meeting: opening, quorum, three
// resolutions with their votes, closing and two signature blocks.

#include "app/home/modeles/Association.h"
#include "app/home/modeles/Constructeurs.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;
const QString Cambria = QStringLiteral("Cambria");

// Text width: 595.3 − 2 × 56.
constexpr double W = 483.3;

// Number and legend are two runs of one centred line, so they share a baseline. The space between
// them is added to the number here; callers pass both strings without it.
Case caseVote(const QString &nombre, const QString &legende)
{
    return Case{.contenu = MiseEnForme::ligneComposee(
                    {{.texte = nombre + QLatin1Char(' '), .gras = true, .couleur = MiseEnForme::accentFonce()},
                     {.texte = legende, .taille = 9.5, .couleur = MiseEnForme::gris()}},
                    Para{.alignement = TextAlignment::Center}),
                .fond = MiseEnForme::teinte(),
                .marge = 6,
                .margeVerticale = 5};
}

// Both paragraphs go into a string of their own, because a cell takes finished content. The 24
// points after the name become blank height inside the cell, where the signature is written by
// hand.
Case caseSignature(const QString &role, const QString &nom)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, role, {.taille = 9, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center});
    MiseEnForme::paragraphe(t, nom,
                     {.taille = 10.5, .gras = true, .alignement = TextAlignment::Center, .avant = 2, .apres = 24});
    return Case{.contenu = t.copy(), .traits = {.haut = 0.75}, .marge = 10, .margeVerticale = 8};
}

// Appends one resolution at the current end of the text: heading, wording, vote table, result. The
// counts are strings that are only displayed, never added up or compared, and the closing sentence
// is fixed, so the function suits adopted resolutions only.
void ajouterResolution(const MiseEnForme &m, const QString &titre, const QString &objet, const QString &texte,
                       const QString &pour, const QString &contre, const QString &abstentions, double largeur)
{
    // The heading mixes bold and plain runs on one line, which a single Para cannot describe, so
    // it is composed from runs and appended directly.
    m.texteModifiable().append(MiseEnForme::ligneComposee(
        {{.texte = titre + QStringLiteral(" — "), .police = Cambria, .taille = 12.5, .gras = true,
          .couleur = MiseEnForme::accent()},
         {.texte = objet, .police = Cambria, .taille = 12.5, .couleur = MiseEnForme::accentFonce()}},
        Para{.avant = 12, .apres = 4}));
    m.paragraphe(texte, {.taille = 10.5, .alignement = TextAlignment::Justified, .apres = 6, .interligne = 1.15});
    // Three equal columns that fill the width received: 483.3 / 3 = 161.1 each.
    m.tableau({largeur / 3, largeur / 3, largeur / 3},
              {{caseVote(pour, QStringLiteral("pour")), caseVote(contre, QStringLiteral("contre")),
                caseVote(abstentions, QStringLiteral("abstentions"))}});
    m.paragraphe(QStringLiteral("Cette résolution est adoptée."),
                 {.taille = 9.5, .italique = true, .couleur = MiseEnForme::gris(), .avant = 4});
}

} // namespace

// Everything is appended to the one text held by m, so the order of the calls is the order on the
// page. The information cells come from caseInfo(), which is defined in Reunions.cpp.
DocumentTexte construireProcesVerbal()
{
    const MiseEnForme m;
    // Shared base for the body paragraphs. Each use copies it and changes only the space after, so
    // size, justification and line spacing stay the same throughout.
    const Para enonce{.taille = 10.5, .alignement = TextAlignment::Justified, .interligne = 1.15};
    m.enTeteAssociation(W);
    m.paragraphe(QStringLiteral("PROCÈS-VERBAL"), {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(),
                                                    .alignement = TextAlignment::Center, .apres = 2});
    m.paragraphe(QStringLiteral("Assemblée générale ordinaire du 14 novembre 2026"),
                 {.police = Cambria, .taille = 19, .couleur = MiseEnForme::accentFonce(), .alignement = TextAlignment::Center,
                  .apres = 14, .interligne = 1.0});
    Para ouverture = enonce;
    ouverture.apres = 10;
    m.paragraphe(QStringLiteral("Le 14 novembre 2026 à 14 h 30, les membres de l’association ") + Association::nom
                     + QStringLiteral(" se sont réunis en assemblée générale ordinaire à la salle du Bois-Fleuri, "
                                      "4 allée des Peupliers à Lormont, sur convocation du président adressée le "
                                      "10 octobre 2026."),
                 ouverture);
    // Three times 161.1 makes 483.3, the whole of W; these literals must follow if the side
    // margins change. The 64 votes stated as the quorum are what each resolution below has to add
    // up to.
    m.tableau({161.1, 161.1, 161.1},
              {{caseInfo(QStringLiteral("Président de séance"), Association::president, 10),
                caseInfo(QStringLiteral("Secrétaire de séance"), Association::secretaire, 10),
                caseInfo(QStringLiteral("Quorum"), QStringLiteral("64 présents ou représentés sur 96"), 10)}});
    m.espace(8);
    Para quorum = enonce;
    quorum.apres = 6;
    m.paragraphe(QStringLiteral("Le quorum étant atteint, l’assemblée peut valablement délibérer. Le président ouvre "
                                "la séance et rappelle l’ordre du jour."),
                 quorum);
    // The counts of each resolution total the 64 members present or represented: 62 + 0 + 2, then
    // 60 + 1 + 3, then 58 + 4 + 2. Nothing checks this, so change them together with the quorum
    // cell.
    ajouterResolution(m, QStringLiteral("Première résolution"), QStringLiteral("Approbation du rapport moral"),
                      QStringLiteral("Après lecture du rapport moral par le président, l’assemblée approuve le rapport "
                                     "moral de l’exercice 2025-2026."),
                      QStringLiteral("62"), QStringLiteral("0"), QStringLiteral("2"), W);
    ajouterResolution(m, QStringLiteral("Deuxième résolution"), QStringLiteral("Approbation des comptes"),
                      QStringLiteral("Après le rapport financier de la trésorière, l’assemblée approuve les comptes de "
                                     "l’exercice, qui se soldent par un excédent de 1 240 €, et donne quitus à la "
                                     "trésorière pour sa gestion."),
                      QStringLiteral("60"), QStringLiteral("1"), QStringLiteral("3"), W);
    ajouterResolution(m, QStringLiteral("Troisième résolution"), QStringLiteral("Cotisation 2027"),
                      QStringLiteral("L’assemblée fixe la cotisation annuelle à 25 €, et à 12 € pour les étudiants et "
                                     "les demandeurs d’emploi."),
                      QStringLiteral("58"), QStringLiteral("4"), QStringLiteral("2"), W);
    m.espace(10);
    Para cloture = enonce;
    cloture.apres = 18;
    m.paragraphe(QStringLiteral("L’ordre du jour étant épuisé, le président lève la séance à 17 h 15. Le présent "
                                "procès-verbal a été rédigé et est signé par le président et la secrétaire de "
                                "séance."),
                 cloture);
    // The empty middle column keeps the top lines of the two signature cells apart. The shares
    // 0.45, 0.10 and 0.45 add up to 1, giving about 217.5, 48.3 and 217.5 points.
    m.tableau({W * 0.45, W * 0.10, W * 0.45},
              {{caseSignature(QStringLiteral("Le président de séance"), Association::president), MiseEnForme::caseVide(4),
                caseSignature(QStringLiteral("La secrétaire de séance"), Association::secretaire)}});
    // The second and fourth margins are the side ones, and W is computed from them. Changing 56
    // here without changing W would leave the tables narrower or wider than the text.
    return documentModele(m.texte(), formatA4(44, 56, 44, 56));
}
