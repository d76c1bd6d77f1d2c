// The shopping list (checkbox lines by aisle, over two columns) and the page whose paragraphs
// already use the built-in paragraph styles.

#include "app/home/modeles/Constructeurs.h"
#include "app/editor/StyleParagraphe.h"

namespace {

using Case = MiseEnForme::Case;

// Builds one aisle as a heading, one checkbox line per article and a closing spacer, and returns a
// snapshot that tableau() can place in a cell. The heading is put in capitals before paragraphe()
// localises it, so its key in the string table is the capitalised French text.
AttributedString rayonListe(const QString &rayon, const QStringList &articles)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, rayon.toUpper(), {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(), .apres = 6});
    // The first line starts at 0 while the tab stop and the indent of the following lines are both
    // 20, so the article text begins 20 pt in and a long article wraps under its own text, not
    // under the box.
    for (const QString &a : articles)
        t.append(MiseEnForme::ligneComposee({{.texte = QStringLiteral("□\t"), .taille = 14, .couleur = MiseEnForme::gris()},
                                      {.texte = a, .taille = 11, .couleur = MiseEnForme::encre()}},
                                     MiseEnForme::Para{.apres = 5, .retrait = 20, .tabulations = {20}}));
    // Leaves a gap before the next aisle in the same column; the last aisle of a column gets it
    // too.
    MiseEnForme::paragraphe(t, QString(), {.taille = 6, .apres = 6});
    return t.copy();
}

} // namespace

DocumentTexte construireListe()
{
    // A const kit can still be filled: its methods append to a text held through a shared pointer,
    // which they do not replace.
    const MiseEnForme m;
    m.paragraphe(QStringLiteral("Liste de courses"),
                 {.police = QStringLiteral("Cambria"), .taille = 28, .couleur = MiseEnForme::accentFonce(), .interligne = 1.0});
    m.paragraphe(QStringLiteral("Semaine du 12 octobre · repas de famille du dimanche"),
                 {.couleur = MiseEnForme::gris(), .avant = 3, .apres = 6});
    m.ligneFilet(1.5, MiseEnForme::accent(), 0, 16);

    // Each column is gathered as one string and becomes a single cell, so the aisles on the left
    // and right run on independently and need not line up row by row.
    MutableAttributedString gauche;
    gauche.append(rayonListe(QStringLiteral("Fruits et légumes"),
                             {QStringLiteral("Pommes (1 kg)"), QStringLiteral("Clémentines"),
                              QStringLiteral("Salade verte"), QStringLiteral("Carottes"),
                              QStringLiteral("Pommes de terre (2 kg)"), QStringLiteral("Citrons")}));
    gauche.append(rayonListe(QStringLiteral("Crémerie"),
                             {QStringLiteral("Lait demi-écrémé (6 L)"), QStringLiteral("Beurre doux"),
                              QStringLiteral("Comté (300 g)"), QStringLiteral("Yaourts nature"),
                              QStringLiteral("Crème fraîche")}));
    gauche.append(rayonListe(QStringLiteral("Boulangerie"), {QStringLiteral("2 baguettes"), QStringLiteral("Pain de mie")}));
    MutableAttributedString droite;
    droite.append(rayonListe(QStringLiteral("Épicerie"),
                             {QStringLiteral("Pâtes"), QStringLiteral("Riz basmati"), QStringLiteral("Huile d’olive"),
                              QStringLiteral("Café en grains"), QStringLiteral("Chocolat noir"),
                              QStringLiteral("Farine")}));
    droite.append(rayonListe(QStringLiteral("Boucherie"),
                             {QStringLiteral("Rôti de bœuf (1,2 kg)"), QStringLiteral("Jambon (4 tranches)")}));
    droite.append(rayonListe(QStringLiteral("Maison"), {QStringLiteral("Liquide vaisselle"),
                                                       QStringLiteral("Papier essuie-tout"), QStringLiteral("Éponges")}));
    // Both columns together take 487.3 pt, the page width of 595.3 less the two side margins of
    // 54. The left cell has 243.15 pt for its text; the right one loses twice 12 for its margin
    // and keeps 219.15.
    m.tableau({243.65, 243.65}, {{Case{.contenu = gauche.copy()}, Case{.contenu = droite.copy(), .marge = 12}}});
    m.espace(6);

    MutableAttributedString rappel;
    MiseEnForme::paragraphe(rappel, QStringLiteral("À ne pas oublier"),
                     {.taille = 10.5, .gras = true, .couleur = MiseEnForme::accentFonce(), .apres = 3});
    MiseEnForme::paragraphe(rappel,
                     QStringLiteral("Bougies d’anniversaire pour Jules · Sacs réutilisables · Bons de réduction"),
                     {.taille = 10.5});
    // The box spans the same 487.3 pt as the columns above, so changing the side margins below
    // means changing both tables.
    m.tableau({487.3}, {{MiseEnForme::caseEncadree(rappel.copy())}});
    return documentModele(m.texte(), formatA4(46, 54, 40, 54));
}

// Takes its attributes from StyleParagraphe instead of the kit's recipes, because the sample
// paragraphs have to carry the real styles the user will go on applying or editing.
DocumentTexte construireVierge()
{
    const struct {
        const char *texte;
        StyleParagraphe::Cas style;
    } paragraphes[] = {
        {"Titre du document", StyleParagraphe::titre},
        {"Sous-titre ou date", StyleParagraphe::sousTitre},
        {"Première partie", StyleParagraphe::titre1},
        {"Écrivez ici. Les styles « Titre », « Titre 1 », « Titre 2 » et « Corps de texte » sont déjà réglés : "
         "choisissez-les dans la colonne de droite (Format › Style), ils donnent au document une allure soignée et "
         "nourrissent la table des matières.",
         StyleParagraphe::corps},
        {"Un sous-titre", StyleParagraphe::titre2},
        // The styles sheet is reached from the menu bar in either window layout.
        {"Pour changer l’allure de tout le document d’un coup, modifiez un style plutôt que chaque paragraphe : "
         "menu Format › Styles…",
         StyleParagraphe::corps},
    };
    MutableAttributedString texte;
    // The line feed is added after the lookup, so the translation keys hold none, and it receives
    // the same style attributes as the text it closes.
    for (const auto &p : paragraphes)
        texte.append(localiserModele(QString::fromUtf8(p.texte)) + QLatin1Char('\n'),
                     StyleParagraphe(p.style).attributs());
    return documentModele(texte.copy(), FormatPage::a4());
}
