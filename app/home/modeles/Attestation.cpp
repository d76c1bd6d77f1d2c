// The statement on one's honour that a private person signs for an administrative file.

#include "app/home/modeles/Constructeurs.h"

namespace {

// Text width: 595.3 − 2 × 64.
constexpr double W = 467.3;

// One row of the identity table: a grey label, then the value in bold. Both cells take the same
// lower rule and vertical margin, so the line runs level across the row. A table using it needs
// exactly two column widths.
QList<MiseEnForme::Case> ligneChamp(const QString &libelle, const QString &valeur)
{
    return {MiseEnForme::Case{.contenu = MiseEnForme::construireParagraphe(libelle, {.taille = 10.5, .couleur = MiseEnForme::gris()}),
                       .traits = {.bas = 0.5},
                       .margeVerticale = 7},
            MiseEnForme::Case{.contenu = MiseEnForme::construireParagraphe(valeur, {.taille = 11, .gras = true}),
                       .traits = {.bas = 0.5},
                       .marge = 4,
                       .margeVerticale = 7}};
}

} // namespace

// Builds the page from top to bottom: the order of the calls on m is the order on paper, and
// m.texte() is read once everything has been added.
DocumentTexte construireAttestation()
{
    const MiseEnForme m;
    m.paragraphe(QStringLiteral("ATTESTATION SUR L’HONNEUR"),
                 {.police = QStringLiteral("Cambria"), .taille = 20, .couleur = MiseEnForme::accentFonce(),
                  .alignement = TextAlignment::Center, .apres = 4});
    m.ligneFilet(1.5, MiseEnForme::accent(), 6, 28);
    // The shares 0.28 and 0.72 add up to 1, so the table fills the text width: about 130.8 for the
    // labels and 336.5 for the values.
    m.tableau({W * 0.28, W * 0.72},
              {ligneChamp(QStringLiteral("Je soussignée"), QStringLiteral("Nadia Benali")),
               ligneChamp(QStringLiteral("Née le"), QStringLiteral("3 mars 1978 à Tours (37)")),
               ligneChamp(QStringLiteral("Demeurant"), QStringLiteral("27 rue Lamartine, 37000 Tours"))});
    m.espace(22);
    m.paragraphe(QStringLiteral("atteste sur l’honneur :"), {.gras = true, .apres = 12});
    // A table of one row and one cell, as wide as the text, serves as the frame around the
    // statement.
    m.tableau({W}, {{MiseEnForme::caseEncadree(MiseEnForme::construireParagraphe(
                       QStringLiteral("héberger à mon domicile, à titre gratuit, Mme Inès Garnier, née le 12 juin "
                                      "2001 à Blois (41), depuis le 1er septembre 2026."),
                       {.taille = 11.5, .interligne = 1.2}))}});
    m.espace(18);
    m.paragraphe(QStringLiteral("Je suis informée que l’établissement d’une fausse attestation est passible des "
                                "sanctions prévues par l’article 441-7 du code pénal."),
                 {.taille = 9.5, .italique = true, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Justified,
                  .apres = 30});
    // The date and the signature label take the same 270 in both indents so that they line up;
    // change them together.
    m.paragraphe(QStringLiteral("Fait à Tours, le 10 octobre 2026"), {.apres = 6, .retrait = 270, .premiereLigne = 270});
    // The 60 after the label is the blank space for signing by hand, above the closing rule.
    m.paragraphe(QStringLiteral("Signature"), {.taille = 9, .italique = true, .couleur = MiseEnForme::gris(), .apres = 60,
                                               .retrait = 270, .premiereLigne = 270});
    m.ligneFilet(0.5, MiseEnForme::filet(), 0, 6);
    m.paragraphe(QStringLiteral("Pièce jointe : copie d’une pièce d’identité de la personne qui atteste"),
                 {.taille = 9, .couleur = MiseEnForme::gris()});
    // The 64s are the side margins that W subtracts from the page width; if they change, W must
    // follow or the tables no longer match the text.
    return documentModele(m.texte(), formatA4(56, 64, 56, 64));
}
