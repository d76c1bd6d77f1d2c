// The craftsman's invoice and quote: the same issuer, client and four items of work, the quote
// as the offer and the invoice as the bill that refers to it. Every figure is a fixed text.

#include "app/home/modeles/Constructeurs.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;

// U+2028 is Unicode's line separator, which starts a new line without ending the paragraph. Text
// joined with it takes one Para for all its lines, so the spacing before and after applies once to
// the whole block.
const QChar Ligne(0x2028);
const QString Cambria = QStringLiteral("Cambria");

// Text width: 595.3 − 2 × 46.
constexpr double W = 503.3;

// The issuer's name heads both documents and opens their legal line; the invoice also puts it in
// the issuer block. These constants are what keeps the two documents in agreement.
const QString RaisonSociale = QStringLiteral("Atelier Morvan");
const QString Adresse = QStringLiteral("7 chemin du Moulin, 49400 Saumur");
// The first nine digits recur in Tva and in the RM entry of mentionsLegales, each written out
// separately, so a new number has to be entered in all three places.
const QString Siret = QStringLiteral("512 348 796 00027");
const QString Tva = QStringLiteral("FR41 512348796");
const QString Client = QStringLiteral("SARL Les Thés de Léonie");
const QString AdresseClient = QStringLiteral("3 rue Saint-Nicolas, 49400 Saumur");
// This is the number in the quote's header and also the one cited in the invoice's subject line.
// The quote's date is not shared: it is typed again in the invoice's subject and in its deposit
// row.
const QString NumeroDevis = QStringLiteral("D-2026-042");

QColor zebre()
{
    return QColor(244, 248, 247);
}

// Mind the argument order: details comes before nom, yet the name is printed above the details.
// Both are plain strings, so the compiler accepts a swap and the wrong one ends up bold.
AttributedString blocCoordonnees(const QString &legende, const QString &details, const QString &nom)
{
    MutableAttributedString t;
    // C++20 designated initialisers must follow the order in which the fields are declared, so a
    // new setting has to go in its proper place in the braces.
    MiseEnForme::paragraphe(t, legende, {.taille = 7.5, .gras = true, .couleur = MiseEnForme::accent(), .apres = 3});
    MiseEnForme::paragraphe(t, nom, {.taille = 10.5, .gras = true});
    MiseEnForme::paragraphe(t, details, {.taille = 9.5, .couleur = MiseEnForme::gris(), .avant = 1});
    return t.copy();
}

// The caller gives the alignment so that each heading lines up with its column in ligneArticle.
// The margins, 8 and 6, are also the same as in the rows beneath.
Case caseEnTete(const QString &texte, TextAlignment alignement)
{
    return Case{.contenu = MiseEnForme::construireParagraphe(
                    texte, {.taille = 9, .gras = true, .couleur = MiseEnForme::blanc(), .alignement = alignement}),
                .fond = MiseEnForme::accentFonce(),
                .marge = 8,
                .margeVerticale = 6};
}

// Builds one row of four cells, matching the four column widths in articles. The flag is spelt
// zebre_ because a parameter called zebre would hide the function of that name, which the body
// calls.
QList<Case> ligneArticle(const QString &designation, const std::optional<QString> &detail, const QString &quantite,
                         const QString &prixUnitaire, const QString &total, bool zebre_)
{
    MutableAttributedString premiere(MiseEnForme::construireParagraphe(designation, {.taille = 10}));
    // Without a detail the first cell keeps its single paragraph, as in the oil-finish row; no
    // blank line is added for it.
    if (detail)
        MiseEnForme::paragraphe(premiere, *detail, {.taille = 8.5, .couleur = MiseEnForme::gris(), .avant = 1});
    // The explicit optional is needed because a QColor and nullopt have no common type for the
    // conditional operator.
    const std::optional<QColor> fond = zebre_ ? std::optional<QColor>(zebre()) : std::nullopt;
    // All four cells go through this lambda, so the stripe runs unbroken across the row. Only the
    // bottom edge is drawn, which leaves one thin line between neighbouring rows.
    auto cellule = [&](const AttributedString &contenu) {
        return Case{.contenu = contenu, .fond = fond, .traits = {.bas = 0.5}, .marge = 8, .margeVerticale = 6};
    };
    return {cellule(premiere.copy()),
            cellule(MiseEnForme::construireParagraphe(quantite, {.taille = 10, .alignement = TextAlignment::Center})),
            cellule(MiseEnForme::construireParagraphe(prixUnitaire, {.taille = 10, .alignement = TextAlignment::Right})),
            cellule(MiseEnForme::construireParagraphe(total, {.taille = 10, .alignement = TextAlignment::Right}))};
}

// Builds a row of three cells for the widths of largeursTotaux. The first is empty and pushes the
// label and amount to the right; as it gets no background, the dark band of a strong row starts at
// the label.
QList<Case> ligneTotal(const QString &libelle, const QString &montant, bool fort)
{
    const std::optional<QColor> fond = fort ? std::optional<QColor>(MiseEnForme::accentFonce()) : std::nullopt;
    const Para texteLibelle = fort ? Para{.taille = 11, .gras = true, .couleur = MiseEnForme::blanc()}
                                   : Para{.taille = 10, .couleur = MiseEnForme::gris()};
    // Left non-const so that right alignment can be set once below, for the strong and the plain
    // variant alike.
    Para texteMontant = fort ? Para{.taille = 12, .gras = true, .couleur = MiseEnForme::blanc()} : Para{.taille = 10};
    texteMontant.alignement = TextAlignment::Right;
    // The label and the amount share this vertical margin, so they stay level while the strong row
    // stands taller, with 7 against 3.
    const double mv = fort ? 7 : 3;
    return {MiseEnForme::caseVide(4),
            Case{.contenu = MiseEnForme::construireParagraphe(libelle, texteLibelle), .fond = fond, .marge = 8,
                 .margeVerticale = mv},
            Case{.contenu = MiseEnForme::construireParagraphe(montant, texteMontant), .fond = fond, .marge = 8,
                 .margeVerticale = mv}};
}

// Header table (issuer on the left, document kind, number and dates on the right) and its rule.
void enTete(const MiseEnForme &m, const QString &nature, const QString &numero, const QString &dates)
{
    MutableAttributedString gauche;
    MiseEnForme::paragraphe(gauche, RaisonSociale,
                     {.police = Cambria, .taille = 22, .gras = true, .couleur = MiseEnForme::accentFonce()});
    MiseEnForme::paragraphe(gauche, QStringLiteral("Menuiserie et agencement sur mesure"),
                     {.taille = 10, .couleur = MiseEnForme::accent(), .avant = 1, .apres = 6});
    // Address and contact details form one paragraph of two lines, so they share one size and
    // colour with no paragraph gap between them.
    MiseEnForme::paragraphe(gauche, Adresse + Ligne + QStringLiteral("02 41 67 38 15 · contact@atelier-morvan.fr"),
                     {.taille = 9, .couleur = MiseEnForme::gris()});
    const TextAlignment droite = TextAlignment::Right;
    MutableAttributedString d;
    MiseEnForme::paragraphe(d, nature, {.police = Cambria, .taille = 26, .couleur = MiseEnForme::accent(), .alignement = droite});
    // paragraphe applies one Para to its whole text, so a line mixing a grey prefix with a bold
    // number has to be composed from separate runs.
    d.append(MiseEnForme::ligneComposee({{.texte = QStringLiteral("N° "), .couleur = MiseEnForme::gris()},
                                  {.texte = numero, .gras = true, .couleur = MiseEnForme::encre()}},
                                 Para{.alignement = droite, .avant = 2, .apres = 6}));
    MiseEnForme::paragraphe(d, dates, {.taille = 9, .couleur = MiseEnForme::gris(), .alignement = droite});
    // The shares add up to 1, so the table fills the text width: 0.6 × 503.3 = 302.0 and 0.4 ×
    // 503.3 = 201.3.
    m.tableau({W * 0.6, W * 0.4}, {{Case{.contenu = gauche.copy(), .margeVerticale = 4},
                                    Case{.contenu = d.copy(), .margeVerticale = 4}}});
    m.ligneFilet(2, MiseEnForme::accent(), 8, 16);
}

// Sets two tinted blocks side by side. The empty middle cell has no tint and acts as the gutter,
// 0.04 × 503.3 = 20.1 wide; the three shares add up to 1.
void parties(const MiseEnForme &m, const AttributedString &gauche, const AttributedString &droite)
{
    auto bloc = [](const AttributedString &contenu) {
        return Case{.contenu = contenu, .fond = MiseEnForme::teinte(), .marge = 10, .margeVerticale = 8};
    };
    m.tableau({W * 0.48, W * 0.04, W * 0.48}, {{bloc(gauche), MiseEnForme::caseVide(4), bloc(droite)}});
}

// Both documents call this, so the quoted and the billed items cannot drift apart. The line
// totals, 2 450 + 260 + 120 + 180, make the 3 010,00 € typed in each totals table; a changed price
// means correcting those tables by hand. The last argument alternates to give the stripes.
void articles(const MiseEnForme &m)
{
    // The shares 0.52 + 0.10 + 0.19 + 0.19 add up to 1. The last one is repeated in
    // largeursTotaux, so a change here has to be carried over there.
    m.tableau({W * 0.52, W * 0.10, W * 0.19, W * 0.19},
              {{caseEnTete(QStringLiteral("DÉSIGNATION"), TextAlignment::Left),
                caseEnTete(QStringLiteral("QTÉ"), TextAlignment::Center),
                caseEnTete(QStringLiteral("PRIX UNIT. HT"), TextAlignment::Right),
                caseEnTete(QStringLiteral("TOTAL HT"), TextAlignment::Right)},
               ligneArticle(QStringLiteral("Bibliothèque en chêne massif, 240 × 220 cm"),
                            QStringLiteral("Fabrication en atelier, 6 modules"), QStringLiteral("1"),
                            QStringLiteral("2 450,00 €"), QStringLiteral("2 450,00 €"), false),
               ligneArticle(QStringLiteral("Étagères supplémentaires"), QStringLiteral("Chêne massif, 80 cm"),
                            QStringLiteral("4"), QStringLiteral("65,00 €"), QStringLiteral("260,00 €"), true),
               ligneArticle(QStringLiteral("Finition à l’huile naturelle"), std::nullopt, QStringLiteral("1"),
                            QStringLiteral("120,00 €"), QStringLiteral("120,00 €"), false),
               ligneArticle(QStringLiteral("Livraison et pose"), QStringLiteral("Saumur et alentours"),
                            QStringLiteral("1"), QStringLiteral("180,00 €"), QStringLiteral("180,00 €"), true)});
}

// The first two shares make 0.81, the same as the first three columns of articles (0.52 + 0.10 +
// 0.19). The amounts therefore fall exactly under the TOTAL HT column.
const QList<double> &largeursTotaux()
{
    // A static local is built on the first call and lives until the program ends, which makes it
    // valid to return by reference.
    static const QList<double> l{W * 0.42, W * 0.39, W * 0.19};
    return l;
}

// Ordinary text at the end of the flow, not a page footer: it lands wherever the content stops, so
// callers add it last.
void mentionsLegales(const MiseEnForme &m)
{
    m.ligneFilet(0.5, MiseEnForme::filet(), 0, 5);
    m.paragraphe(QStringList{RaisonSociale, QStringLiteral("Entreprise individuelle"),
                             QStringLiteral("SIRET ") + Siret, QStringLiteral("RM 512 348 796"),
                             QStringLiteral("TVA intracommunautaire ") + Tva}
                     .join(QStringLiteral(" · ")),
                 {.taille = 7.5, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center});
}

} // namespace

// Each call adds to the text held by m, so the order of the calls is the order on the page. The
// helpers take m as const and still write to it.
DocumentTexte construireFacture()
{
    const MiseEnForme m;
    // The due date is thirty days after the invoice date, from 10 October to 9 November. It is
    // typed again in the payment paragraph, and the two must agree.
    enTete(m, QStringLiteral("FACTURE"), QStringLiteral("F-2026-0087"),
           QStringLiteral("Date : 10 octobre 2026") + Ligne + QStringLiteral("Échéance : 9 novembre 2026"));
    parties(m,
            blocCoordonnees(QStringLiteral("ÉMETTEUR"),
                            Adresse + Ligne + QStringLiteral("SIRET ") + Siret + Ligne + QStringLiteral("TVA ") + Tva,
                            RaisonSociale + QStringLiteral(" — Yann Morvan")),
            blocCoordonnees(QStringLiteral("FACTURÉ À"),
                            AdresseClient + Ligne + QStringLiteral("SIRET 843 219 560 00014"), Client));
    m.espace(14);
    // The subject mixes bold and regular runs, so it is composed and appended straight to the
    // document's text instead of going through paragraphe.
    m.texteModifiable().append(MiseEnForme::ligneComposee(
        {{.texte = QStringLiteral("Objet : "), .taille = 10.5, .gras = true, .couleur = MiseEnForme::accentFonce()},
         {.texte = QStringLiteral("fabrication et pose d’une bibliothèque sur mesure (devis ") + NumeroDevis
                   + QStringLiteral(" du 2 septembre 2026)"),
          .taille = 10.5,
          .couleur = MiseEnForme::encre()}},
        Para{.apres = 10}));
    articles(m);
    m.espace(8);
    // The figures follow from one another: 20 % of 3 010,00 is 602,00, together 3 612,00; the
    // deposit is 30 % of that, 1 083,60, which leaves 2 528,40. None is computed, so a change to
    // one has to be worked through the rest.
    m.tableau(largeursTotaux(),
              {ligneTotal(QStringLiteral("Total HT"), QStringLiteral("3 010,00 €"), false),
               ligneTotal(QStringLiteral("TVA 20 %"), QStringLiteral("602,00 €"), false),
               ligneTotal(QStringLiteral("Total TTC"), QStringLiteral("3 612,00 €"), false),
               ligneTotal(QStringLiteral("Acompte versé le 2 septembre 2026"), QStringLiteral("− 1 083,60 €"), false),
               ligneTotal(QStringLiteral("Net à payer"), QStringLiteral("2 528,40 €"), true)});
    m.espace(18);
    MutableAttributedString reglement;
    MiseEnForme::paragraphe(reglement, QStringLiteral("Règlement"),
                     {.taille = 10.5, .gras = true, .couleur = MiseEnForme::accentFonce(), .apres = 3});
    MiseEnForme::paragraphe(reglement,
                     QStringLiteral("Par virement avant le 9 novembre 2026, en indiquant le numéro de la facture."),
                     {.taille = 9.5, .apres = 3});
    MiseEnForme::paragraphe(reglement, QStringLiteral("IBAN FR76 1470 7000 4512 3456 7890 123   ·   BIC BQOUFRPPANG"),
                     {.taille = 9.5, .couleur = MiseEnForme::gris()});
    // A single column of width W makes the framed payment box as wide as the tables above it.
    m.tableau({W}, {{MiseEnForme::caseEncadree(reglement.copy())}});
    m.espace(14);
    m.paragraphe(QStringLiteral("En cas de retard de paiement, des pénalités calculées au taux de la Banque "
                                "centrale européenne majoré de 10 points sont exigibles, ainsi qu’une indemnité "
                                "forfaitaire de 40 € pour frais de recouvrement (articles L. 441-10 et D. 441-5 du "
                                "code de commerce). Aucun escompte n’est accordé pour paiement anticipé."),
                 {.taille = 8, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Justified, .apres = 24});
    mentionsLegales(m);
    // The second and fourth margins, 46 each, are the ones subtracted in W. Changing them without
    // W would leave the tables narrower or wider than the text area.
    return documentModele(m.texte(), formatA4(42, 46, 42, 46));
}

DocumentTexte construireDevis()
{
    const MiseEnForme m;
    enTete(m, QStringLiteral("DEVIS"), NumeroDevis,
           QStringLiteral("Date : 2 septembre 2026") + Ligne + QStringLiteral("Valable jusqu’au : 2 octobre 2026"));
    // The second block describes the work site: its title goes in the name slot and is set in bold
    // above the dates.
    parties(m, blocCoordonnees(QStringLiteral("CLIENT"), AdresseClient, Client),
            blocCoordonnees(QStringLiteral("CHANTIER"),
                            QStringLiteral("Début des travaux : semaine du 28 septembre") + Ligne
                                + QStringLiteral("Durée estimée : 3 jours sur place"),
                            QStringLiteral("Bibliothèque du salon de thé")));
    m.espace(16);
    articles(m);
    m.espace(8);
    // With no deposit to deduct, the total including tax is the last row here and takes the strong
    // style. The figures must equal those of the invoice.
    m.tableau(largeursTotaux(), {ligneTotal(QStringLiteral("Total HT"), QStringLiteral("3 010,00 €"), false),
                                 ligneTotal(QStringLiteral("TVA 20 %"), QStringLiteral("602,00 €"), false),
                                 ligneTotal(QStringLiteral("Total TTC"), QStringLiteral("3 612,00 €"), true)});
    m.espace(16);
    MutableAttributedString conditions;
    MiseEnForme::paragraphe(conditions, QStringLiteral("Conditions"),
                     {.taille = 10.5, .gras = true, .couleur = MiseEnForme::accentFonce(), .apres = 3});
    // The bullets are gathered in the same text as the heading, so that a single frame encloses
    // them all.
    for (const QString &c : {QStringLiteral("Acompte de 30 % à la signature du devis, solde à la fin des travaux."),
                             QStringLiteral("Devis valable un mois. Prix fermes pendant cette durée."),
                             QStringLiteral("Assurance décennale : Mutuelle des Artisans de l’Ouest, contrat n° "
                                            "58 407 2216, couverture France.")})
        conditions.append(ajouterPuce(c, MiseEnForme::encre(), 9.5, 2));
    m.tableau({W}, {{MiseEnForme::caseEncadree(conditions.copy())}});
    m.espace(16);
    // The space of 40 after the legend keeps the box open below it, leaving room to write by hand.
    auto boite = [](const QString &legende) {
        return Case{.contenu = MiseEnForme::construireParagraphe(legende, {.taille = 9, .couleur = MiseEnForme::gris(), .apres = 40}),
                    .traits = {0.75, 0.75, 0.75, 0.75},
                    .marge = 10,
                    .margeVerticale = 8};
    };
    m.tableau({W * 0.30, W * 0.04, W * 0.66},
              {{boite(QStringLiteral("Date")), MiseEnForme::caseVide(4),
                boite(QStringLiteral("Signature du client, précédée de la mention « Bon pour accord »"))}});
    m.espace(18);
    mentionsLegales(m);
    return documentModele(m.texte(), formatA4(42, 46, 42, 46));
}
