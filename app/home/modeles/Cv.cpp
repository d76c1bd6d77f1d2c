// The two CVs: the classic one-column CV (the person of the formal letters) and the modern CV
// built as one two-by-two table with a photo frame and a dark side bar. Also the bullet
// paragraph that the quote and the report use.

#include "app/home/modeles/Constructeurs.h"

namespace {

using Case = MiseEnForme::Case;
// U+2028 starts a new line inside the same paragraph, so the lines it separates keep one alignment
// and one spacing.
const QChar Ligne(0x2028);
const QString Cambria = QStringLiteral("Cambria");

// ---- classic CV ---------------------------------------------------------------------------

QList<Case> ligneExperience(const QString &periode, const QString &poste, const QString &employeur,
                            const QStringList &puces)
{
    // The right cell stacks the post, the employer and the bullets in one string. An empty list of
    // bullets is accepted and leaves the first two paragraphs.
    MutableAttributedString droite;
    MiseEnForme::paragraphe(droite, poste, {.gras = true});
    MiseEnForme::paragraphe(droite, employeur, {.taille = 10, .couleur = MiseEnForme::accent(), .apres = 4});
    for (const QString &p : puces)
        droite.append(ajouterPuce(p, MiseEnForme::encre(), 10, 3));
    // The period is set smaller than the post beside it, and the point of space before it lowers
    // it slightly within its cell.
    const AttributedString gauche =
        MiseEnForme::construireParagraphe(periode, {.taille = 9.5, .couleur = MiseEnForme::gris(), .avant = 1});
    // Exactly two cells, to match the two widths in colonnes. Both have the same vertical margin
    // so that their first lines start level.
    return {Case{.contenu = gauche, .margeVerticale = 5}, Case{.contenu = droite.copy(), .margeVerticale = 5}};
}

QList<Case> ligneDiplome(const QString &annee, const QString &diplome, const QString &detail)
{
    const AttributedString gauche = MiseEnForme::construireParagraphe(annee, {.taille = 9.5, .couleur = MiseEnForme::gris()});
    // The two runs are joined as they stand, so detail must bring its own separator, as in " ·
    // mention bien". ligneDate differs: it adds the separator itself.
    const AttributedString droite = MiseEnForme::ligneComposee(
        {{.texte = diplome, .taille = 10.5, .gras = true, .couleur = MiseEnForme::encre()},
         {.texte = detail, .taille = 10, .couleur = MiseEnForme::gris()}},
        MiseEnForme::Para{});
    return {Case{.contenu = gauche, .margeVerticale = 3}, Case{.contenu = droite, .margeVerticale = 3}};
}

// ---- modern CV ----------------------------------------------------------------------------

QColor titreBarre()
{
    // A light tone for headings on the dark side bar; the headings of the main column, which has
    // no fill, use the accent instead.
    return QColor(127, 209, 199);
}

QColor teinteClaire()
{
    return QColor(215, 233, 230);
}

// Appends to the string it is given, like the other helpers of the modern CV, so a heading must be
// written just before its lines. The twin titreSection serves the main column with another colour
// and slightly wider spacing.
void titreLateral(const QString &titre, MutableAttributedString &dans)
{
    MiseEnForme::paragraphe(dans, titre.toUpper(), {.taille = 9, .gras = true, .couleur = titreBarre(), .avant = 14, .apres = 6});
}

void titreSection(const QString &titre, MutableAttributedString &dans)
{
    MiseEnForme::paragraphe(dans, titre.toUpper(), {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(), .avant = 16, .apres = 8});
}

// The date is passed bare, since the dot and its spaces are added here. Title and date stay in one
// paragraph, and apres sets the distance to the line that follows, 1 point in the calls below.
AttributedString ligneDate(const QString &titre, const QString &date, double apres)
{
    return MiseEnForme::ligneComposee({{.texte = titre, .gras = true, .couleur = MiseEnForme::encre()},
                                {.texte = QStringLiteral("  ·  ") + date, .taille = 9.5, .couleur = MiseEnForme::gris()}},
                               MiseEnForme::Para{.apres = apres});
}

void entreeExperience(const QString &periode, const QString &poste, const QString &employeur,
                      const QStringList &puces, MutableAttributedString &dans)
{
    // The arguments change order here: entreeExperience takes the period first, while ligneDate
    // wants the title first. Both are QStrings, so the compiler would not notice a swap.
    dans.append(ligneDate(poste, periode, 1));
    MiseEnForme::paragraphe(dans, employeur, {.taille = 10, .couleur = MiseEnForme::accent(), .apres = 4});
    for (const QString &p : puces)
        dans.append(ajouterPuce(p, MiseEnForme::encre(), 10, 2));
    // An empty paragraph of size 4 with 6 points after it separates this entry from the next. It
    // is written after the last entry too, where it adds to the space before the heading that
    // follows.
    MiseEnForme::paragraphe(dans, QString(), {.taille = 4, .apres = 6});
}

// Gives each line its own paragraph, so the 4 points after it separate the entries while the line
// spacing of 1.15 applies within an entry that wraps. The white text relies on the dark fill that
// the cell receives later.
void lignesBarre(MutableAttributedString &dans, const QStringList &lignes)
{
    for (const QString &l : lignes)
        MiseEnForme::paragraphe(dans, l, {.taille = 9.5, .couleur = MiseEnForme::blanc(), .apres = 4, .interligne = 1.15});
}

} // namespace

// Stands outside the anonymous namespace because the shared header declares it for other builders.
// The indents come from the fields of Para: with no premiereLigne the bullet starts at the margin,
// and the tab stop and retrait, both 12, must stay equal for wrapped lines to align with the text.
AttributedString ajouterPuce(const QString &texte, const QColor &couleur, double taille, double apres)
{
    return MiseEnForme::ligneComposee({{.texte = QStringLiteral("•\t"), .taille = taille, .couleur = MiseEnForme::accent()},
                                {.texte = texte, .taille = taille, .couleur = couleur}},
                               MiseEnForme::Para{.apres = apres, .retrait = 12, .tabulations = {12}});
}

// Writes straight into m from top to bottom, with framed titles between plain paragraphs and
// tables. The tables are laid out for side margins of 56, a usable width of 483.3.
DocumentTexte construireCv()
{
    const MiseEnForme m;
    m.paragraphe(QStringLiteral("Claire Vasseur"),
                 {.police = Cambria, .taille = 28, .couleur = MiseEnForme::accentFonce(), .interligne = 1.0});
    m.paragraphe(QStringLiteral("Assistante de direction · 12 ans d’expérience"),
                 {.taille = 12, .couleur = MiseEnForme::accent(), .avant = 2, .apres = 6});
    m.paragraphe(QStringLiteral("Angers · 06 12 48 73 59 · claire.vasseur@courriel.fr · linkedin.com/in/claire-vasseur"),
                 {.taille = 9.5, .couleur = MiseEnForme::gris(), .apres = 4});
    m.ligneFilet(1.5, MiseEnForme::accent(), 4, 4);
    m.titreEncadre(QStringLiteral("Profil"), 16);
    m.paragraphe(QStringLiteral("Assistante de direction rigoureuse et discrète, j’organise depuis douze ans le "
                                "quotidien de dirigeants exigeants. J’aime anticiper, simplifier les procédures et "
                                "faire circuler l’information au bon moment."),
                 {.taille = 10.5, .alignement = TextAlignment::Justified, .interligne = 1.15});
    m.titreEncadre(QStringLiteral("Expérience"), 16);
    // The split is one fifth to four fifths: 96.66 + 386.64 = 483.3. The experience and education
    // tables share these widths, so the periods and the years stand in the same column down the
    // page.
    const QList<double> colonnes{96.66, 386.64};
    m.tableau(colonnes,
              {ligneExperience(QStringLiteral("2019 – aujourd’hui"), QStringLiteral("Assistante de direction"),
                               QStringLiteral("Cabinet Berthelot & Associés, Angers"),
                               {QStringLiteral("Gestion de l’agenda et des déplacements de trois associés"),
                                QStringLiteral("Organisation de séminaires (jusqu’à 120 personnes)"),
                                QStringLiteral("Suivi des contrats fournisseurs : 15 % d’économies en 2024")}),
               ligneExperience(QStringLiteral("2014 – 2019"), QStringLiteral("Assistante commerciale"),
                               QStringLiteral("Lefort Équipements, Cholet"),
                               {QStringLiteral("Traitement des commandes et de la facturation"),
                                QStringLiteral("Accueil et suivi d’un portefeuille de 200 clients")})});
    m.titreEncadre(QStringLiteral("Formation"), 16);
    m.tableau(colonnes, {ligneDiplome(QStringLiteral("2014"), QStringLiteral("BTS Support à l’action managériale"),
                                      QStringLiteral(" · Lycée des Tanneries, Angers")),
                         ligneDiplome(QStringLiteral("2012"), QStringLiteral("Baccalauréat STMG"),
                                      QStringLiteral(" · mention bien"))});
    m.titreEncadre(QStringLiteral("Compétences et langues"), 16);
    // Turns a list into one cell of bullets. The order of the texts is kept, and the cell grows
    // with the list.
    auto puces = [](const QStringList &textes) {
        MutableAttributedString t;
        for (const QString &p : textes)
            t.append(ajouterPuce(p, MiseEnForme::encre(), 10, 3));
        return Case{.contenu = t.copy(), .margeVerticale = 4};
    };
    // Two halves of 241.65 fill the 483.3 points. Both lists are cells of a single row, so the
    // longer one decides its height.
    m.tableau({241.65, 241.65},
              {{puces({QStringLiteral("Pack Office avancé, Oriel Bureautique"),
                       QStringLiteral("Logiciels de gestion : Sage, Cegid"),
                       QStringLiteral("Organisation d’événements")}),
                puces({QStringLiteral("Anglais : courant (TOEIC 905)"), QStringLiteral("Espagnol : intermédiaire"),
                       QStringLiteral("Permis B")})}});
    m.titreEncadre(QStringLiteral("Centres d’intérêt"), 16);
    m.paragraphe(QStringLiteral("Randonnée en montagne · Chorale (alto) · Bénévole aux Restos du Cœur"),
                 {.taille = 10.5});
    return documentModele(m.texte(), formatA4(46, 56, 46, 56));
}

// Fills three separate strings, for the side bar, the header and the main column, and places them
// in one table at the end. The order in which they are built does not affect the page; their place
// in the table does.
DocumentTexte construireCvModerne()
{
    MutableAttributedString barre;
    titreLateral(QStringLiteral("Contact"), barre);
    lignesBarre(barre, {QStringLiteral("07 81 22 46 90"), QStringLiteral("lea.fontaine@courriel.fr"),
                        QStringLiteral("Nantes (44)"), QStringLiteral("leafontaine.design")});
    titreLateral(QStringLiteral("Compétences"), barre);
    lignesBarre(barre, {QStringLiteral("Figma, Adobe XD"), QStringLiteral("HTML, CSS, notions de JavaScript"),
                        QStringLiteral("Tests utilisateurs"), QStringLiteral("Design system"),
                        QStringLiteral("Animation d’ateliers")});
    titreLateral(QStringLiteral("Langues"), barre);
    lignesBarre(barre, {QStringLiteral("Anglais : courant"), QStringLiteral("Italien : bonnes bases")});
    titreLateral(QStringLiteral("Loisirs"), barre);
    lignesBarre(barre, {QStringLiteral("Photographie argentique"), QStringLiteral("Surf, vélo")});
    // The newlines lengthen the text of the bar, and with it the dark cell, below the last entry.
    // The number is fixed, so adding lines to the bar makes the cell longer still; take some away
    // here to keep its height.
    MiseEnForme::paragraphe(barre, QString(14, QLatin1Char('\n')), {.taille = 10, .couleur = teinteClaire()});

    MutableAttributedString entete;
    MiseEnForme::paragraphe(entete, QStringLiteral("Léa Fontaine"),
                     {.police = Cambria, .taille = 30, .couleur = MiseEnForme::accentFonce(), .interligne = 1.0});
    MiseEnForme::paragraphe(entete, QStringLiteral("Designer d’interfaces"),
                     {.taille = 13, .couleur = MiseEnForme::accent(), .avant = 2, .apres = 12});
    MiseEnForme::paragraphe(entete,
                     QStringLiteral("Je conçois des interfaces claires et accessibles, de la recherche utilisateur "
                                    "au prototype. J’aime travailler au plus près des développeurs pour livrer "
                                    "vite et bien."),
                     {.taille = 10.5, .alignement = TextAlignment::Justified, .interligne = 1.2});

    MutableAttributedString principal;
    titreSection(QStringLiteral("Expérience"), principal);
    entreeExperience(QStringLiteral("2022 – aujourd’hui"), QStringLiteral("Designer produit senior"),
                     QStringLiteral("Voyelo, Nantes"),
                     {QStringLiteral("Refonte de l’application de réservation : + 18 % de réservations"),
                      QStringLiteral("Création et animation du design system de l’entreprise")},
                     principal);
    entreeExperience(QStringLiteral("2019 – 2022"), QStringLiteral("Designer d’interfaces"),
                     QStringLiteral("Agence Lumen, Rennes"),
                     {QStringLiteral("Une vingtaine de sites et d’applications pour des collectivités"),
                      QStringLiteral("Tests utilisateurs et recommandations d’accessibilité")},
                     principal);
    titreSection(QStringLiteral("Formation"), principal);
    principal.append(ligneDate(QStringLiteral("Master Design numérique"), QStringLiteral("2019"), 1));
    // The 8 points after the school separate the two diplomas. The second school has no such
    // space, as nothing follows it in the cell.
    MiseEnForme::paragraphe(principal, QStringLiteral("École supérieure de design de l’Ouest"),
                     {.taille = 10, .couleur = MiseEnForme::accent(), .apres = 8});
    principal.append(ligneDate(QStringLiteral("Licence Arts appliqués"), QStringLiteral("2017"), 1));
    MiseEnForme::paragraphe(principal, QStringLiteral("Université de Rennes"), {.taille = 10, .couleur = MiseEnForme::accent()});

    // Three line separators before the caption put it on the fourth line, and three more add blank
    // lines below. This gives the photo frame its height, and since they do not end the paragraph
    // the centring applies throughout.
    const QString trois = QString(3, Ligne);
    const AttributedString photo = MiseEnForme::construireParagraphe(
        trois + QStringLiteral("Votre photo") + trois,
        {.taille = 10, .italique = true, .couleur = teinteClaire(), .alignement = TextAlignment::Center});

    const MiseEnForme m;
    // The widths total 535.3, the A4 width less two margins of 30, and the first takes 32 % of it:
    // 0.32 x 535.3 = 171.296. Both rows use the same widths, which places the photo exactly above
    // the side bar and the header above the main column.
    m.tableau({171.296, 364.004},
              {{Case{.contenu = photo, .fond = QColor(45, 93, 94), .marge = 18, .margeVerticale = 10, .milieu = true},
                Case{.contenu = entete.copy(), .marge = 26, .margeVerticale = 22, .milieu = true}},
               {Case{.contenu = barre.copy(), .fond = MiseEnForme::accentFonce(), .marge = 18, .margeVerticale = 8},
                Case{.contenu = principal.copy(), .marge = 26}}});
    // These margins belong with the widths of the table. A wider margin without narrower columns
    // would push the table past the usable width.
    return documentModele(m.texte(), formatA4(30, 30, 30, 30));
}
