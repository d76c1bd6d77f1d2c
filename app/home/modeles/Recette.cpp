// The recipe card: key facts, a frame for a photo, ingredients and steps side by side, a tip.

#include "app/home/modeles/Constructeurs.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;
const QString Cambria = QStringLiteral("Cambria");

// Text width: 595.3 − 2 × 52.
constexpr double W = 491.3;

// Value above, legend below, both centred. The value is text rather than a number, since the same
// cell shows "6", "20 min" and "Facile".
Case caseRepere(const QString &valeur, const QString &legende)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, valeur, {.police = Cambria, .taille = 15, .gras = true, .couleur = MiseEnForme::accent(),
                                 .alignement = TextAlignment::Center});
    MiseEnForme::paragraphe(t, legende, {.taille = 8.5, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center});
    return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 4, .margeVerticale = 7};
}

// One numbered step as a single paragraph. The tab stop and the indent are both 20, so the text
// starts at 20 and its wrapped lines align under it, not under the number. Change the two values
// together.
AttributedString etape(int numero, const QString &texte)
{
    return MiseEnForme::ligneComposee(
        {{.texte = QString::number(numero) + QLatin1Char('\t'), .police = Cambria, .taille = 13, .gras = true,
          .couleur = MiseEnForme::accent()},
         {.texte = texte, .taille = 10, .couleur = MiseEnForme::encre()}},
        Para{.apres = 7, .retrait = 20, .tabulations = {20}});
}

} // namespace

DocumentTexte construireRecette()
{
    const MiseEnForme m;
    m.paragraphe(QStringLiteral("DESSERT"), {.taille = 8.5, .gras = true, .couleur = MiseEnForme::accent(), .apres = 2});
    m.paragraphe(QStringLiteral("Tarte fine aux pommes"),
                 {.police = Cambria, .taille = 30, .couleur = MiseEnForme::accentFonce(), .apres = 2, .interligne = 1.0});
    m.paragraphe(QStringLiteral("La recette de Mamie : pâte feuilletée, compote maison et pommes caramélisées"),
                 {.police = Cambria, .taille = 12.5, .italique = true, .couleur = MiseEnForme::gris(), .apres = 14});
    // Four equal cells of 491.3 / 4 = 122.825 points. The durations are typed and should agree
    // with the steps, the last of which bakes for up to 35 minutes.
    m.tableau({W / 4, W / 4, W / 4, W / 4},
              {{caseRepere(QStringLiteral("6"), QStringLiteral("personnes")),
                caseRepere(QStringLiteral("20 min"), QStringLiteral("préparation")),
                caseRepere(QStringLiteral("35 min"), QStringLiteral("cuisson")),
                caseRepere(QStringLiteral("Facile"), QStringLiteral("difficulté"))}});
    m.espace(12);
    // The photo frame is a one-cell table whose height comes mostly from its vertical margin: 70
    // above and 70 below make 140 points around the two lines of text. U+2028 breaks the line
    // without ending the paragraph, so both lines belong to the same centred paragraph.
    m.tableau({W}, {{Case{.contenu = MiseEnForme::construireParagraphe(
                              QStringLiteral("Votre photo ici") + QChar(0x2028)
                                  + QStringLiteral("(Insérer › Image, puis glissez-la dans ce cadre)"),
                              {.taille = 10, .italique = true, .couleur = MiseEnForme::gris(),
                               .alignement = TextAlignment::Center}),
                          .fond = QColor(241, 241, 238),
                          .marge = 12,
                          .margeVerticale = 70,
                          .milieu = true}}});
    m.espace(16);

    // Ingredients and steps are gathered in two separate strings, because each fills one cell of
    // the same table row. Neither reaches the document until the tableau() call further down.
    MutableAttributedString ingredients;
    MiseEnForme::paragraphe(ingredients, QStringLiteral("INGRÉDIENTS"),
                     {.taille = 8.5, .gras = true, .couleur = MiseEnForme::accent(), .apres = 6});
    // The bullet is an ordinary character followed by a tab. Stop and indent are both 12, so a
    // long ingredient wraps under its own text.
    for (const QString &i : {QStringLiteral("1 pâte feuilletée pur beurre"),
                             QStringLiteral("5 pommes (golden ou reinette)"), QStringLiteral("40 g de beurre demi-sel"),
                             QStringLiteral("50 g de sucre roux"), QStringLiteral("1 sachet de sucre vanillé"),
                             QStringLiteral("1 pincée de cannelle"),
                             QStringLiteral("2 c. à soupe de confiture d’abricot")})
        MiseEnForme::paragraphe(ingredients, QStringLiteral("•\t") + i,
                         {.taille = 10, .apres = 4, .retrait = 12, .tabulations = {12}});

    MutableAttributedString preparation;
    MiseEnForme::paragraphe(preparation, QStringLiteral("PRÉPARATION"),
                     {.taille = 8.5, .gras = true, .couleur = MiseEnForme::accent(), .apres = 6});
    // The quantities follow the ingredient list: 2 of the 5 apples go into the compote and 3 on
    // top, and 20 g of the 50 g of sugar go into the compote, leaving 30 g to sprinkle.
    const QStringList etapes = {
        QStringLiteral("Préchauffez le four à 200 °C. Étalez la pâte sur une plaque recouverte de papier cuisson et "
                       "piquez-la à la fourchette."),
        QStringLiteral("Épluchez 2 pommes, coupez-les en dés et faites-les compoter 10 minutes avec 20 g de sucre et "
                       "la cannelle."),
        QStringLiteral("Étalez la compote sur la pâte, en laissant un bord de 2 cm."),
        QStringLiteral("Coupez les autres pommes en fines lamelles et disposez-les en rosace en les faisant se "
                       "chevaucher."),
        QStringLiteral("Parsemez de beurre en copeaux et du reste de sucre, puis enfournez 30 à 35 minutes."),
        QStringLiteral("À la sortie du four, nappez de confiture d’abricot tiédie pour faire briller."),
    };
    // Numbers come from the position in the list, starting at 1, so adding, removing or moving a
    // step renumbers the rest.
    for (int i = 0; i < etapes.size(); ++i)
        preparation.append(etape(i + 1, etapes[i]));

    // The shares 0.36, 0.04 and 0.6 add up to 1: about 176.9, 19.7 and 294.8 points, the narrow
    // one being an empty gutter. Both text cells use the same vertical margin, so their headings
    // start level. The copies are taken here, after both strings are complete.
    m.tableau({W * 0.36, W * 0.04, W * 0.6},
              {{Case{.contenu = ingredients.copy(), .fond = MiseEnForme::teinte(), .marge = 12, .margeVerticale = 10},
                MiseEnForme::caseVide(4), Case{.contenu = preparation.copy(), .margeVerticale = 10}}});
    m.espace(14);

    MutableAttributedString astuce;
    MiseEnForme::paragraphe(astuce, QStringLiteral("L’astuce de Mamie"),
                     {.police = Cambria, .taille = 11.5, .gras = true, .couleur = QColor(138, 90, 0), .apres = 3});
    MiseEnForme::paragraphe(astuce,
                     QStringLiteral("Pour une pâte bien croustillante, faites-la précuire 8 minutes avant de la "
                                    "garnir, couverte de papier cuisson et de légumes secs."),
                     {.taille = 10});
    // The tip passes two colours of its own to caseEncadree(), which the board minutes call with
    // the content alone.
    m.tableau({W}, {{MiseEnForme::caseEncadree(astuce.copy(), QColor(255, 246, 224), QColor(224, 165, 38))}});
    // The side margins of 52 must stay the ones subtracted in W.
    return documentModele(m.texte(), formatA4(46, 52, 46, 52));
}
