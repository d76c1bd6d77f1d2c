// The A5 party invitation (one framed card) and the A4 flea-market poster with tear-off coupons.

#include "app/home/modeles/Constructeurs.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;
// This line separator does two jobs here: it breaks lines inside a paragraph and, placed at the
// start or end of a text, adds a blank line in that paragraph's own size.
const QChar Ligne(0x2028);
const QString Cambria = QStringLiteral("Cambria");
const TextAlignment Centre = TextAlignment::Center;

// Shared by the contact line and the tear-off coupons, so the poster cannot show two different
// numbers.
const QString TelephoneAffiche = QStringLiteral("05 56 34 21 87");

// Every paragraph of both documents is centred.
void centre(MutableAttributedString &dans, const QString &texte, Para p)
{
    // p is received by value, so the change stays local. Any alignment set by the caller is
    // overwritten.
    p.alignement = Centre;
    MiseEnForme::paragraphe(dans, texte, p);
}

// One of three equal tinted cells on the poster: a bold heading with a grey line under it.
Case caseAtout(const QString &titre, const QString &detail)
{
    MutableAttributedString t;
    centre(t, titre, {.police = Cambria, .taille = 14, .gras = true, .couleur = MiseEnForme::accentFonce()});
    centre(t, detail, {.taille = 10.5, .couleur = MiseEnForme::gris(), .avant = 3});
    return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 8, .margeVerticale = 12};
}

} // namespace

// The whole card is first composed in carte, then placed as the single cell of a table, because
// the frame and background belong to the cell and must enclose all the paragraphs.
DocumentTexte construireInvitation()
{
    MutableAttributedString carte;
    // The leading separator leaves an empty line above the heading; the last paragraph of the card
    // ends with one to match.
    centre(carte, Ligne + QStringLiteral("VOUS ÊTES INVITÉS"),
           {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(), .apres = 14});
    // The sentence is split over two paragraphs because each half has its own size, 20 and then
    // 40. Both use a line spacing of 1.0, which keeps them close together.
    centre(carte, QStringLiteral("Sophie fête"),
           {.police = Cambria, .taille = 20, .italique = true, .couleur = MiseEnForme::gris(), .interligne = 1.0});
    centre(carte, QStringLiteral("ses 40 ans"),
           {.police = Cambria, .taille = 40, .couleur = MiseEnForme::accentFonce(), .apres = 18, .interligne = 1.0});
    centre(carte, QStringLiteral("— · —"), {.taille = 12, .couleur = MiseEnForme::accent(), .apres = 18});
    centre(carte, QStringLiteral("Samedi 21 novembre 2026"), {.police = Cambria, .taille = 15, .gras = true});
    centre(carte, QStringLiteral("à partir de 19 h 30"), {.police = Cambria, .taille = 13, .apres = 14});
    centre(carte, QStringLiteral("La Guinguette du Port") + Ligne + QStringLiteral("18 quai des Chartrons, Bordeaux (Chartrons)"),
           {.taille = 11, .couleur = MiseEnForme::gris(), .apres = 18, .interligne = 1.2});
    centre(carte, QStringLiteral("Dîner, musique et bonne humeur.") + Ligne + QStringLiteral("Venez comme vous êtes !"),
           {.police = Cambria, .taille = 12, .italique = true, .apres = 22, .interligne = 1.25});
    centre(carte, QStringLiteral("Merci de répondre avant le 7 novembre"),
           {.taille = 9, .gras = true, .couleur = MiseEnForme::accent()});
    centre(carte, QStringLiteral("06 45 12 78 33 · sophie.lemaire@courriel.fr") + Ligne,
           {.taille = 9.5, .couleur = MiseEnForme::gris(), .avant = 3});

    const MiseEnForme m;
    // 363.5 is the page width less both side margins, 419.5 − 2 × 28, so the frame spans the whole
    // text area. A new page size or margin means recalculating it.
    m.tableau({363.5}, {{Case{.contenu = carte.copy(),
                              .fond = QColor(245, 250, 249),
                              .traits = {1.5, 1.5, 1.5, 1.5},
                              .couleurTrait = MiseEnForme::accent(),
                              .marge = 24,
                              .margeVerticale = 24}}});
    // An A5 page in points, 419.5 × 595.3. There is no helper for it here like formatA4, so the
    // size and margins are given in full.
    return documentModele(m.texte(), FormatPage(QSizeF(419.5, 595.3), EdgeInsets(28, 28, 28, 28), 36, 36));
}

DocumentTexte construireAffiche()
{
    const MiseEnForme m;
    // The same 40 appears as the second and fourth margins passed to formatA4 at the end; the two
    // must change together.
    constexpr double W = 515.3;  // 595.3 − 2 × 40

    // The banner text starts and ends with a separator, which adds an empty line inside the
    // coloured area at top and bottom.
    MutableAttributedString banniere;
    centre(banniere, Ligne + QStringLiteral("GRAND"), {.taille = 14, .gras = true, .couleur = QColor(191, 232, 226)});
    centre(banniere, QStringLiteral("VIDE-GRENIER"),
           {.police = Cambria, .taille = 54, .gras = true, .couleur = MiseEnForme::blanc(), .interligne = 1.0});
    centre(banniere, QStringLiteral("du quartier de la Bastide") + Ligne,
           {.police = Cambria, .taille = 18, .italique = true, .couleur = QColor(215, 233, 230), .avant = 4});
    m.tableau({W}, {{Case{.contenu = banniere.copy(), .fond = MiseEnForme::accent(), .marge = 20, .margeVerticale = 18}}});
    m.espace(22);

    // t refers to the text that m itself fills. Paragraphs centred into t and tables added through
    // m therefore land in one flow, in the order of the calls; a copy would lose the paragraphs.
    MutableAttributedString &t = m.texteModifiable();
    centre(t, QStringLiteral("Dimanche 15 novembre"),
           {.police = Cambria, .taille = 34, .gras = true, .couleur = MiseEnForme::accentFonce(), .interligne = 1.0});
    centre(t, QStringLiteral("de 8 h à 17 h"),
           {.police = Cambria, .taille = 22, .couleur = MiseEnForme::accent(), .avant = 4, .apres = 16});
    centre(t, QStringLiteral("Place des Tilleuls · Bordeaux, la Bastide"), {.taille = 16, .apres = 24});
    // Three equal columns of 515.3 / 3 = 171.8, one for each cell in the row.
    m.tableau({W / 3, W / 3, W / 3},
              {{caseAtout(QStringLiteral("120 exposants"), QStringLiteral("particuliers du quartier")),
                caseAtout(QStringLiteral("Buvette"), QStringLiteral("crêpes et boissons chaudes")),
                caseAtout(QStringLiteral("Entrée libre"), QStringLiteral("venez en famille"))}});
    m.espace(22);
    centre(t,
           QStringLiteral("Vous souhaitez exposer ? Emplacement de 3 m : 10 €.") + Ligne
               + QStringLiteral("Inscriptions avant le 8 novembre auprès de l’association Bastide en Fête."),
           {.taille = 12.5, .apres = 8, .interligne = 1.3});
    // The space of 34 sets the coupon strip apart from the poster proper.
    centre(t, TelephoneAffiche + QStringLiteral(" · videgrenier@bastide-en-fete.fr"),
           {.taille = 13, .gras = true, .couleur = MiseEnForme::accent(), .apres = 34});
    centre(t, QStringLiteral("Découpez un coupon"), {.taille = 8, .italique = true, .couleur = MiseEnForme::gris(), .apres = 4});

    MutableAttributedString texteCoupon;
    centre(texteCoupon,
           QStringLiteral("Vide-grenier") + Ligne + QStringLiteral("15 novembre") + Ligne + TelephoneAffiche,
           {.taille = 8.5, .interligne = 1.15});
    // One coupon is built and then repeated. It is framed on all four sides, so that each copy has
    // its own cutting lines.
    const Case coupon{.contenu = texteCoupon.copy(),
                      .traits = {0.5, 0.5, 0.5, 0.5},
                      .couleurTrait = MiseEnForme::gris(),
                      .marge = 3,
                      .margeVerticale = 8};
    // Parentheses matter here: QList<double>(7, W / 7) is seven widths of 73.6, while braces would
    // give a list of the two values 7 and 73.6. The number of widths and of cells must stay equal.
    m.tableau(QList<double>(7, W / 7), {QList<Case>(7, coupon)});
    return documentModele(m.texte(), formatA4(36, 40, 30, 40));
}
