// The personal letter to a relative and the A5 thank-you card.

#include "app/home/modeles/Constructeurs.h"

namespace {
const QString Cambria = QStringLiteral("Cambria");
}

// Appends the letter to m in reading order: date, greeting, body, closing words, signature. The
// usable width is 595.3 - 2 x 76 = 443.3, which matters for the indents near the end.
DocumentTexte construireLettrePersonnelle()
{
    const MiseEnForme m;
    m.paragraphe(QStringLiteral("Saumur, le 18 octobre 2026"),
                 {.police = Cambria, .taille = 11, .italique = true, .couleur = MiseEnForme::gris(),
                  .alignement = TextAlignment::Right, .apres = 36});
    m.paragraphe(QStringLiteral("Chère Louise,"),
                 {.police = Cambria, .taille = 15, .couleur = MiseEnForme::accentFonce(), .apres = 16});
    // A no-break space before "!" and "?" keeps the sign on the line of its word.
    const QStringList corps = {
        QStringLiteral("Ta dernière lettre m’a fait un plaisir immense, et les photos de la maison au bord de "
                       "l’eau trônent déjà sur le buffet du salon. Comme les enfants ont grandi depuis l’été "
                       "dernier\u00A0!"),
        QStringLiteral("Ici, l’automne s’installe doucement : les feuilles du tilleul couvrent la cour, et le "
                       "jardin nous a offert une belle récolte, des potirons, des poires et assez de noix pour "
                       "tout l’hiver."),
        QStringLiteral("Pourrions-nous venir vous voir pendant les vacances de la Toussaint\u00A0? Dis-moi quelles "
                       "dates vous arrangent, nous nous adapterons volontiers."),
        QStringLiteral("Embrasse bien fort Thomas et les enfants, nous avons hâte de vous retrouver."),
    };
    // The body paragraphs share one style, with just the first line indented by 22, so adding or
    // moving a paragraph is a change to the list alone.
    for (const QString &p : corps)
        m.paragraphe(p, {.police = Cambria, .taille = 11.5, .alignement = TextAlignment::Justified, .apres = 10,
                         .interligne = 1.3, .premiereLigne = 22});
    m.espace(18);
    // Both indents are measured from the margin and are not added together, so the two values of
    // 270 start the first line and wrapped lines at the same place. Setting retrait alone would
    // leave the first line at the left margin. About 173 points remain for the text.
    m.paragraphe(QStringLiteral("Avec toute mon affection,"),
                 {.police = Cambria, .taille = 11.5, .italique = true, .retrait = 270, .premiereLigne = 270});
    m.paragraphe(QStringLiteral("Hélène"), {.police = Cambria, .taille = 18, .couleur = MiseEnForme::accent(), .avant = 6,
                                           .retrait = 270, .premiereLigne = 270});
    return documentModele(m.texte(), formatA4(64, 76, 64, 76));
}

// The card's text is gathered in carte through the static MiseEnForme::paragraphe, while m
// receives nothing but the framed table. Calling m.paragraphe here instead would put the text on
// the page outside the frame.
DocumentTexte construireRemerciement()
{
    const MiseEnForme m;
    const TextAlignment centre = TextAlignment::Center;
    MutableAttributedString carte;
    MiseEnForme::paragraphe(carte, QStringLiteral("— MERCI —"),
                     {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(), .alignement = centre, .apres = 10});
    MiseEnForme::paragraphe(carte, QStringLiteral("Du fond du cœur"),
                     {.police = Cambria, .taille = 28, .couleur = MiseEnForme::accentFonce(), .alignement = centre,
                      .apres = 14, .interligne = 1.0});
    MiseEnForme::paragraphe(carte,
                     QStringLiteral("Merci pour vos messages, vos fleurs et votre présence à notre mariage. Grâce à "
                                    "vous, Camille et Antoine garderont de ce samedi de septembre le souvenir d’une "
                                    "journée inoubliable."),
                     {.police = Cambria, .taille = 11.5, .italique = true, .alignement = centre, .apres = 16,
                      .interligne = 1.3});
    MiseEnForme::paragraphe(carte, QStringLiteral("Camille & Antoine"),
                     {.police = Cambria, .taille = 14, .couleur = MiseEnForme::accent(), .alignement = centre});
    MiseEnForme::paragraphe(carte, QStringLiteral("Saumur, septembre 2026"),
                     {.taille = 9, .couleur = MiseEnForme::gris(), .alignement = centre, .avant = 4});
    // The single cell spans the usable width, 595.3 - 2 x 48 = 499.3. If the side margins of the
    // page change, this number must change too. The four equal rules draw the frame around the
    // text.
    m.tableau({499.3}, {{MiseEnForme::Case{.contenu = carte.copy(),
                                    .traits = {1, 1, 1, 1},
                                    .couleurTrait = MiseEnForme::accent(),
                                    .marge = 40,
                                    .margeVerticale = 30,
                                    .milieu = true}}});
    // The page is A5 turned on its side, as wide as A4 and half as high, so formatA4 does not fit
    // and the size is given directly. The top and bottom margins of 40 leave 339.5 points for the
    // frame and its text.
    return documentModele(m.texte(), FormatPage(QSizeF(595.3, 419.5), EdgeInsets(40, 48, 40, 48), 36, 36));
}
