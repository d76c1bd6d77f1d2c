// The minutes of a board meeting and the notice of the general meeting with its proxy form, under
// the association letterhead. Also the information cell that the formal minutes share.

#include "app/home/modeles/Association.h"
#include "app/home/modeles/Constructeurs.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;
const QString Cambria = QStringLiteral("Cambria");

// Text width of the minutes and the notice: 595.3 − 2 × 54.
constexpr double W = 487.3;

// Appends one agenda item: numbered title, discussion, boxed decision. The value 22 recurs as the
// title's tab stop, the discussion's indent and the width of the table's empty column, so all
// three parts share one left edge. Change it in every place at once.
void ajouterPointOrdreDuJour(int numero, const QString &titre, const QString &discussion, const QString &decision,
                             double largeur, const MiseEnForme &m)
{
    m.texteModifiable().append(MiseEnForme::ligneComposee(
        {{.texte = QString::number(numero) + QLatin1Char('\t'), .police = Cambria, .taille = 15, .gras = true,
          .couleur = MiseEnForme::accent()},
         {.texte = titre, .police = Cambria, .taille = 13.5, .couleur = MiseEnForme::accentFonce()}},
        Para{.avant = 14, .apres = 6, .tabulations = {22}}));
    // The first line has its own indent, so both values are set to 22; with retrait alone, only
    // the following lines would be sure to start under the title.
    m.paragraphe(discussion, {.taille = 10.5, .alignement = TextAlignment::Justified, .apres = 6, .interligne = 1.15,
                              .retrait = 22, .premiereLigne = 22});
    // "Décision : " is added here with its trailing space, so callers pass only the rest of the
    // sentence, starting in lower case.
    const AttributedString texteDecision = MiseEnForme::ligneComposee(
        {{.texte = QStringLiteral("Décision : "), .taille = 10, .gras = true, .couleur = MiseEnForme::accentFonce()},
         {.texte = decision, .taille = 10, .couleur = MiseEnForme::encre()}},
        Para{});
    // caseEncadree() returns an ordinary cell, so its margins can be adjusted on this local one
    // before it goes into the table.
    Case cas = MiseEnForme::caseEncadree(texteDecision);
    cas.marge = 10;
    cas.margeVerticale = 6;
    // A table starts at the left margin, so the indent is made with an empty first column. The
    // widths 22 and 487.3 − 22 = 465.3 fill the text width.
    m.tableau({22, largeur - 22}, {{MiseEnForme::caseVide(4), cas}});
}

// Builds one row of the action table. The flag switches size, weight, colour, ground and bottom
// line together, so a heading row and an ordinary row cannot be mixed.
QList<Case> ligneAction(const QString &action, const QString &responsable, const QString &echeance, bool entete)
{
    const Para texte = entete ? Para{.taille = 9, .gras = true, .couleur = MiseEnForme::blanc()} : Para{.taille = 10};
    // Each cell takes its own copy of the row's paragraph style before setting the alignment, so
    // one column does not affect the next.
    auto cellule = [&](const QString &t, TextAlignment alignement) {
        Para p = texte;
        p.alignement = alignement;
        // The colour is wrapped in std::optional explicitly because a conditional expression
        // cannot find a common type for a QColor and std::nullopt.
        return Case{.contenu = MiseEnForme::construireParagraphe(t, p),
                    .fond = entete ? std::optional<QColor>(MiseEnForme::accentFonce()) : std::nullopt,
                    .traits = {.bas = entete ? 0.0 : 0.5},
                    .marge = 8,
                    .margeVerticale = 5};
    };
    return {cellule(action, TextAlignment::Left), cellule(responsable, TextAlignment::Left),
            cellule(echeance, TextAlignment::Right)};
}

// Puts the value above its legend, both centred, whereas caseInfo() puts a small label above the
// value. The notice uses it for the three facts that a reader looks for first.
Case caseValeur(const QString &valeur, const QString &legende)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, valeur, {.police = Cambria, .taille = 14, .gras = true, .couleur = MiseEnForme::accent(),
                                 .alignement = TextAlignment::Center});
    MiseEnForme::paragraphe(t, legende,
                     {.taille = 8.5, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center, .avant = 1});
    return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 6, .margeVerticale = 9};
}

// Label and names are joined without anything in between, so the label must bring its own colon
// and trailing space, as "Excusés : " does.
AttributedString presence(const QString &legende, const QString &noms)
{
    return MiseEnForme::ligneComposee(
        {{.texte = legende, .taille = 10.5, .gras = true, .couleur = MiseEnForme::accentFonce()},
         {.texte = noms, .taille = 10.5, .couleur = MiseEnForme::encre()}},
        Para{.apres = 4});
}

} // namespace

// Stands outside the unnamed namespace because construireProcesVerbal() calls it too. The label is
// put in capitals here, accents included, so callers write "Président de séance" in normal case.
// The size applies to the value only: 10.5 in the board minutes, 10 in the formal ones, while the
// label stays at 7.5.
Case caseInfo(const QString &libelle, const QString &valeur, double taille)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, libelle.toUpper(), {.taille = 7.5, .gras = true, .couleur = MiseEnForme::accent(), .apres = 2});
    MiseEnForme::paragraphe(t, valeur, {.taille = taille});
    return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 10, .margeVerticale = 7};
}

// Builds the page from top to bottom on one MiseEnForme: letterhead, title, meeting facts,
// attendance, agenda items, action table, next meeting. Each call appends to the end of the text,
// so moving a call moves its block.
DocumentTexte construireCompteRendu()
{
    const MiseEnForme m;
    m.enTeteAssociation(W);
    m.paragraphe(QStringLiteral("COMPTE RENDU"), {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(), .apres = 2});
    m.paragraphe(QStringLiteral("Réunion du conseil d’administration"),
                 {.police = Cambria, .taille = 22, .couleur = MiseEnForme::accentFonce(), .apres = 12, .interligne = 1.0});
    // Three equal cells of about 162.4 points. The longest value, the date with its time, may
    // wrap, in which case it makes the row taller.
    m.tableau({W / 3, W / 3, W / 3},
              {{caseInfo(QStringLiteral("Date"), QStringLiteral("Mardi 6 octobre 2026, 18 h 30"), 10.5),
                caseInfo(QStringLiteral("Lieu"), QStringLiteral("Maison des associations"), 10.5),
                caseInfo(QStringLiteral("Rédigé par"), Association::secretaire + QStringLiteral(", secrétaire"),
                         10.5)}});
    m.espace(12);
    // The names of the officers come from Association, but their roles are typed beside them with
    // their gender, as in "trésorière". After a change of name in Association, check these words
    // and the sentences below that mention people directly.
    m.texteModifiable().append(presence(
        QStringLiteral("Présents : "),
        Association::president + QStringLiteral(" (président), ") + Association::tresoriere
            + QStringLiteral(" (trésorière), ") + Association::secretaire
            + QStringLiteral(", Paul Girard, Nathalie Brun.")));
    m.texteModifiable().append(presence(QStringLiteral("Excusés : "), QStringLiteral("Marc Henry, Sylvie Caron.")));
    // Item numbers are passed by hand, so an item added or moved means renumbering the calls that
    // follow.
    ajouterPointOrdreDuJour(
        1, QStringLiteral("Bilan de la visite du quartier Carriet"),
        QStringLiteral("La visite du 20 septembre a réuni 31 participants, un record. Les retours sont très positifs "
                       "et plusieurs personnes ont adhéré."),
        QStringLiteral("une visite nocturne sera proposée au printemps."), W, m);
    // The figures fit together: 1 900 € of costs against 1 200 € of income is a deficit of 700 €,
    // and the ceiling of 1 600 € brings it down to 400 €.
    ajouterPointOrdreDuJour(
        2, QStringLiteral("Budget de la fête de fin d’année"),
        QStringLiteral("Martine Roux présente un budget prévisionnel de 1 900 € de dépenses pour 1 200 € de "
                       "recettes. Le conseil souhaite limiter le déficit."),
        QStringLiteral("budget approuvé, plafonné à 1 600 € ; recherche d’un partenaire local."), W, m);
    ajouterPointOrdreDuJour(
        3, QStringLiteral("Questions diverses"),
        QStringLiteral("Paul Girard propose de numériser les archives photographiques. Nathalie Brun se renseigne "
                       "sur le matériel."),
        QStringLiteral("devis à présenter lors de la prochaine réunion."), W, m);
    m.titreEncadre(QStringLiteral("Actions à mener"), 18);
    // The widths are 56 %, 24 % and 20 % of W: 272.888 + 116.952 + 97.46 = 487.3. They are
    // literals, so they do not follow a change of W. The first row is the heading and is the only
    // one that passes true.
    m.tableau({272.888, 116.952, 97.46},
              {ligneAction(QStringLiteral("ACTION"), QStringLiteral("RESPONSABLE"), QStringLiteral("ÉCHÉANCE"), true),
               ligneAction(QStringLiteral("Préparer le programme de la visite nocturne"), Association::president,
                           QStringLiteral("15 janvier"), false),
               ligneAction(QStringLiteral("Contacter les commerçants du quartier"), Association::tresoriere,
                           QStringLiteral("30 octobre"), false),
               ligneAction(QStringLiteral("Devis pour la numérisation des archives"), QStringLiteral("Nathalie Brun"),
                           QStringLiteral("3 novembre"), false)});
    m.espace(16);
    // A one-cell table gives the frame its full width. The line is composed from two runs so that
    // only the label is bold.
    m.tableau({W}, {{MiseEnForme::caseEncadree(MiseEnForme::ligneComposee(
                       {{.texte = QStringLiteral("Prochaine réunion : "), .taille = 10.5, .gras = true,
                         .couleur = MiseEnForme::accentFonce()},
                        {.texte = QStringLiteral("mardi 3 novembre 2026, 18 h 30, Maison des associations."),
                         .taille = 10.5, .couleur = MiseEnForme::encre()}},
                       Para{}))}});
    // Both side margins are 54, the value that W subtracts twice.
    return documentModele(m.texte(), formatA4(44, 54, 44, 54));
}

// Builds the notice and, below a dotted cutting line, the proxy form to return. The date, the time
// and the hall are typed here and again in construireProcesVerbal(), so the two documents have to
// be changed together to tell the same story.
DocumentTexte construireConvocation()
{
    const MiseEnForme m;
    m.enTeteAssociation(W);
    m.paragraphe(Association::ville + QStringLiteral(", le 10 octobre 2026"),
                 {.taille = 10.5, .alignement = TextAlignment::Right, .apres = 14});
    m.paragraphe(QStringLiteral("Convocation à l’assemblée générale ordinaire"),
                 {.police = Cambria, .taille = 21, .couleur = MiseEnForme::accentFonce(), .alignement = TextAlignment::Center,
                  .apres = 14, .interligne = 1.0});
    // The address serves as the legend of the third cell, under the name of the hall. It is longer
    // than the other legends, and the tallest cell sets the height of the row.
    m.tableau({W / 3, W / 3, W / 3},
              {{caseValeur(QStringLiteral("Samedi 14 novembre"), QStringLiteral("date")),
                caseValeur(QStringLiteral("14 h 30"), QStringLiteral("heure")),
                caseValeur(QStringLiteral("Salle du Bois-Fleuri"),
                           QStringLiteral("4 allée des Peupliers, Lormont"))}});
    m.espace(14);
    m.paragraphe(QStringLiteral("Chère adhérente, cher adhérent,"), {.apres = 8});
    m.paragraphe(QStringLiteral("Nous avons le plaisir de vous inviter à l’assemblée générale ordinaire de "
                                "l’association. Votre présence est précieuse : elle permet de faire ensemble le "
                                "bilan de l’année et de préparer nos projets."),
                 {.alignement = TextAlignment::Justified, .apres = 10, .interligne = 1.15});
    m.titreEncadre(QStringLiteral("Ordre du jour"), 6);
    const QStringList points = {
        QStringLiteral("Rapport moral du président"),
        QStringLiteral("Rapport financier et approbation des comptes 2025-2026"),
        QStringLiteral("Montant de la cotisation 2027"),
        QStringLiteral("Élection des membres du conseil d’administration"),
        QStringLiteral("Projets de l’année à venir"),
        QStringLiteral("Questions diverses"),
    };
    // The number comes from the position, i + 1, so the list can be reordered freely. Stop and
    // indent are both 18, which keeps wrapped lines under the text of the point.
    for (int i = 0; i < points.size(); ++i)
        m.texteModifiable().append(MiseEnForme::ligneComposee(
            {{.texte = QString::number(i + 1) + QLatin1Char('\t'), .gras = true, .couleur = MiseEnForme::accent()},
             {.texte = points[i], .couleur = MiseEnForme::encre()}},
            Para{.apres = 4, .retrait = 18, .tabulations = {18}}));
    m.espace(8);
    m.paragraphe(QStringLiteral("Si vous ne pouvez pas être présent, vous pouvez vous faire représenter par un autre "
                                "adhérent en lui remettant le pouvoir ci-dessous. Seuls les membres à jour de leur "
                                "cotisation peuvent voter."),
                 {.taille = 10, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Justified, .apres = 10,
                  .interligne = 1.15});
    // Both indents are 270, which moves the signature into the right-hand part of the page and
    // leaves 487.3 − 270 = 217.3 points for it. Setting only one would shift only the first line
    // or only the following ones.
    m.paragraphe(Association::president + QStringLiteral(", président"),
                 {.gras = true, .apres = 20, .retrait = 270, .premiereLigne = 270});
    // The cutting line is made of 67 middle dots joined by single spaces, that is 67 + 66 = 133
    // characters. Joining leaves no space at either end, so the line centres evenly. The count is
    // fixed: a larger font or wider margins could make it wrap onto a second line.
    QStringList pointilles;
    for (int i = 0; i < 67; ++i)
        pointilles.append(QString(QChar(0x00B7)));
    m.paragraphe(pointilles.join(QLatin1Char(' ')),
                 {.taille = 9, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center, .apres = 2});
    m.paragraphe(QStringLiteral("À découper et à remettre à l’adhérent qui vous représente"),
                 {.taille = 8, .italique = true, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center,
                  .apres = 10});
    // A horizontal ellipsis, repeated to draw the dotted blanks to fill in by hand. One character
    // shows three dots, so the 19 for the member's name print as 57 dots.
    const QChar blanc(0x2026);
    // The form is collected apart from the main text because all of it goes into a single framed
    // cell.
    MutableAttributedString pouvoir;
    MiseEnForme::paragraphe(pouvoir, QStringLiteral("POUVOIR"),
                     {.taille = 9, .gras = true, .couleur = MiseEnForme::accent(), .apres = 6});
    // Line spacing of 1.5 leaves room to write on the dotted blanks. Their lengths are counts of
    // characters, so where the lines break depends on the font.
    MiseEnForme::paragraphe(pouvoir,
                     QStringLiteral("Je soussigné(e) ") + QString(19, blanc)
                         + QStringLiteral(", adhérent(e) de l’association, donne pouvoir à ") + QString(20, blanc)
                         + QStringLiteral(" pour me représenter à l’assemblée générale du 14 novembre 2026 et prendre "
                                          "part aux votes en mon nom."),
                     {.taille = 10, .apres = 10, .interligne = 1.5});
    // Eight ordinary spaces separate the date from the signature label on the same line. The 26
    // points after the paragraph stay inside the frame and make room for the signature.
    MiseEnForme::paragraphe(pouvoir,
                     QStringLiteral("Fait à ") + QString(8, blanc) + QStringLiteral(", le ") + QString(8, blanc)
                         + QString(8, QLatin1Char(' '))
                         + QStringLiteral("Signature, précédée de « Bon pour pouvoir » :"),
                     {.taille = 10, .apres = 26});
    // The four border values are given by position, but all are 0.75, so the form is framed evenly
    // on every side.
    m.tableau({W}, {{Case{.contenu = pouvoir.copy(), .traits = {0.75, 0.75, 0.75, 0.75}, .marge = 14,
                          .margeVerticale = 10}}});
    // The third margin is 40 instead of the 44 used for the board minutes, which gives this fuller
    // page 4 more points of height. The sides stay at 54, as W requires.
    return documentModele(m.texte(), formatA4(44, 54, 40, 54));
}
