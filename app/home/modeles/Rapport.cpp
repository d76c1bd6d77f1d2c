// The association's annual report: cover page without header or footer, contents page, four
// numbered sections over two more pages, a footnote, key figures, a pull quote, the accounts
// table and a bullet list, with a running header and a page-number footer.

#include "app/home/modeles/Association.h"
#include "app/home/modeles/Constructeurs.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;
const QString Cambria = QStringLiteral("Cambria");

// Text width: 595.3 − 2 × 66.
constexpr double W = 463.3;

// Writes a form feed alone in its own paragraph, so the break carries no formatting of the text
// around it. construireRapport() uses three of them to get its four pages.
void sautDePage(const MiseEnForme &m)
{
    m.paragraphe(QString(QChar(0x0C)), {});
}

// The two spaces that separate number and title belong to the number's run, so callers pass the
// number alone. The number must agree with the hand-written contents list in construireRapport().
void titreNumerote(const QString &numero, const QString &titre, const MiseEnForme &m)
{
    m.texteModifiable().append(MiseEnForme::ligneComposee(
        {{.texte = numero + QStringLiteral("  "), .police = Cambria, .taille = 22, .gras = true,
          .couleur = MiseEnForme::accent()},
         {.texte = titre, .police = Cambria, .taille = 22, .couleur = MiseEnForme::accentFonce()}},
        Para{.avant = 6, .apres = 12}));
}

// Figure and legend are two centred paragraphs built in a separate string; copy() then hands the
// finished text to the cell. The figure is text, so it can carry a unit, as in "1 240 €".
Case caseChiffre(const QString &chiffre, const QString &legende)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, chiffre, {.police = Cambria, .taille = 24, .gras = true, .couleur = MiseEnForme::accent(),
                                  .alignement = TextAlignment::Center});
    MiseEnForme::paragraphe(t, legende,
                     {.taille = 9, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center, .avant = 2});
    return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 6, .margeVerticale = 12};
}

// One definition of the body style for both paragrapheCorps() and paragrapheAvecAppel(), so that
// the paragraph with the note call looks like the others. It sets no size and so keeps Para's
// default.
Para corps()
{
    return Para{.alignement = TextAlignment::Justified, .apres = 9, .interligne = 1.2};
}

void paragrapheCorps(const QString &texte, const MiseEnForme &m)
{
    m.paragraphe(texte, corps());
}

// Builds the three cells of one row of the accounts table. The heading row is white on a dark
// ground, the total row bold on a tint, and an ordinary row has no ground but a thin line below.
// If both flags were set, entete would win, since it is tested first.
QList<Case> ligneComptes(const QString &libelle, const QString &a, const QString &b, bool entete, bool total)
{
    std::optional<QColor> fond;
    QColor couleur = MiseEnForme::encre();
    bool gras = false;
    double bas = 0;
    if (entete) {
        fond = MiseEnForme::accentFonce();
        couleur = MiseEnForme::blanc();
        gras = true;
    } else if (total) {
        fond = MiseEnForme::teinte();
        gras = true;
    } else {
        bas = 0.5;
    }
    // Carries the row's look into each cell and leaves only text and alignment to vary. Amounts
    // are aligned right so that their digits line up down the column, while labels stay left.
    auto cellule = [&](const QString &texte, TextAlignment alignement) {
        return Case{.contenu = MiseEnForme::construireParagraphe(
                        texte, {.taille = 10, .gras = gras, .couleur = couleur, .alignement = alignement}),
                    .fond = fond,
                    .traits = {.bas = bas},
                    .marge = 8,
                    .margeVerticale = 5};
    };
    return {cellule(libelle, TextAlignment::Left), cellule(a, TextAlignment::Right),
            cellule(b, TextAlignment::Right)};
}

// The first section's paragraph, ending with the call of note 1 and then the full stop.
AttributedString paragrapheAvecAppel(const QString &phrase)
{
    // The phrase must come without its final full stop, because the stop is added after the note
    // call. The built paragraph ends with a newline, which the positions below take into account.
    MutableAttributedString p(MiseEnForme::construireParagraphe(phrase, corps()));
    // Length before any insertion, newline included. For the phrase "abc" the text is "abc" plus
    // newline and n is 4.
    const int n = p.length();
    // Read before the insertions, so these are the plain body attributes, paragraph style
    // included. The full stop reuses them as they are and does not inherit the small raised font
    // of the call.
    const Attributes propres = p.attributes(0);
    // Starts from the body attributes so that the paragraph style is kept, then replaces the font
    // and raises the baseline. The value 1 ties the call to the entry that construireRapport()
    // inserts in d.notes under the same number.
    const Attributes appel = propres.with(Attr::Font, Polices::police(QStringLiteral("Calibri"), 7, false, false))
                                 .with(Attr::BaselineOffset, 3.6)
                                 .with(AttributsVL::appelNote(), 1);
    // Position n - 1 is just before the newline: with "abc" the 1 goes in at index 3 and the
    // newline moves to index 4.
    p.insert(AttributedString(QStringLiteral("1"), appel), n - 1);
    // The newline now sits at n, so inserting there puts the stop after the call and still inside
    // the paragraph. Swapping the two insertions without changing the positions would misplace the
    // characters.
    p.insert(AttributedString(QStringLiteral("."), propres), n);
    return p.copy();
}

// Builds the text shown for note 1. The number is typed here as ordinary raised characters, so it
// has to be kept equal to the call in the paragraph. The space that follows it is part of the
// sentence's string.
AttributedString note()
{
    MutableAttributedString t;
    t.append(QStringLiteral("1"), Attributes{{Attr::Font, Polices::police(QStringLiteral("Calibri"), 6, false, false)},
                                             {Attr::ForegroundColor, MiseEnForme::gris()},
                                             {Attr::BaselineOffset, 3.0}});
    t.append(localiserModele(QStringLiteral(" 212 élèves de six écoles du quartier ont été accueillis gratuitement.")),
             Attributes{{Attr::Font, Polices::police(QStringLiteral("Calibri"), 8.5, false, false)},
                        {Attr::ForegroundColor, MiseEnForme::gris()}});
    return t.copy();
}

// Builds the footer in three pieces, because only the page number may carry the field attribute.
// The composed line supplies the centred grey style that the other two pieces reuse.
AttributedString pied()
{
    MutableAttributedString p(MiseEnForme::ligneComposee({{.texte = QStringLiteral("Page "), .taille = 8.5,
                                                    .couleur = MiseEnForme::gris()}},
                                                  Para{.alignement = TextAlignment::Center}));
    // Removes the newline that ends the composed line. Otherwise the page number would start a
    // second paragraph below the word "Page".
    p.deleteCharacters(Range(p.length() - 1, 1));
    const Attributes propres = p.attributes(0);
    // The character 1 carries the PAGE field mark; the newline appended after it goes back to the
    // plain attributes, so the field covers the number alone.
    p.append(QStringLiteral("1"), propres.with(AttributsVL::champ(), QStringLiteral("PAGE")));
    p.append(QStringLiteral("\n"), propres);
    return p.copy();
}

} // namespace

// Lays out the pages in reading order, with a forced break after the cover, after the contents and
// after section 2. The header, footer and note are not part of that text: they are set on the
// finished document at the end.
DocumentTexte construireRapport()
{
    const QColor surtitre(159, 220, 211);
    const QColor teinteClaire(215, 233, 230);
    const MiseEnForme m;

    // Cover.
    m.espace(90);
    // The cover block is a table of one cell, so its three paragraphs are first gathered in a
    // string of their own and share one coloured ground.
    MutableAttributedString couverture;
    MiseEnForme::paragraphe(couverture, QStringLiteral("RAPPORT ANNUEL 2026"),
                     {.taille = 10, .gras = true, .couleur = surtitre, .apres = 10});
    MiseEnForme::paragraphe(couverture, Association::nom,
                     {.police = Cambria, .taille = 34, .couleur = MiseEnForme::blanc(), .apres = 8, .interligne = 1.0});
    MiseEnForme::paragraphe(couverture, QStringLiteral("Faire connaître et aimer le patrimoine de la ville"),
                     {.police = Cambria, .taille = 14, .italique = true, .couleur = teinteClaire});
    m.tableau({W}, {{Case{.contenu = couverture.copy(), .fond = MiseEnForme::accentFonce(), .marge = 30,
                          .margeVerticale = 34}}});
    // The cover is placed by fixed spaces, 90 above the block and 300 below it. A longer name or
    // subtitle makes the block taller and pushes the closing lines down, possibly onto another
    // page, which would shift the page numbers in the contents.
    m.espace(300);
    m.ligneFilet(1.5, MiseEnForme::accent(), 0, 8);
    m.paragraphe(QStringLiteral("Présenté à l’assemblée générale du 14 novembre 2026"),
                 {.taille = 10.5, .couleur = MiseEnForme::gris()});
    m.paragraphe(QStringLiteral("Rédaction : ") + Association::secretaire + QStringLiteral(", secrétaire"),
                 {.taille = 10.5, .couleur = MiseEnForme::gris(), .avant = 2});
    sautDePage(m);

    // Contents: fixed page numbers on a right tab at the margin.
    m.paragraphe(QStringLiteral("Sommaire"),
                 {.police = Cambria, .taille = 24, .couleur = MiseEnForme::accentFonce(), .apres = 18});
    // A ParagraphStyle is built here instead of passing a Para, so that a right-aligned tab stop
    // can be set on it. The stop lies at W, so the page numbers end exactly at the right margin.
    ParagraphStyle ligneSommaire = MiseEnForme::style(Para{.apres = 10}, false);
    ligneSommaire.tabStops = {TextTab(TextAlignment::Right, W)};
    // Typed by hand and not derived from the headings. Sections 1 and 2 follow the second page
    // break, hence page 3; sections 3 and 4 follow the third, hence page 4. Moving a section or a
    // break means correcting this list.
    const struct {
        const char *numero, *titre, *page;
    } sommaire[] = {{"1", "L’année en bref", "3"},
                    {"2", "Nos activités", "3"},
                    {"3", "Les comptes", "4"},
                    {"4", "Perspectives 2027", "4"}};
    // The entries are plain char pointers, so each goes through fromUtf8() to keep accents and the
    // curly apostrophe. The tab in front of the page number is what carries it to the right-hand
    // stop.
    for (const auto &e : sommaire) {
        m.texteModifiable().append(MiseEnForme::ligneComposee(
            {{.texte = QString::fromUtf8(e.numero) + QStringLiteral("   "), .police = Cambria, .taille = 13,
              .gras = true, .couleur = MiseEnForme::accent()},
             {.texte = QString::fromUtf8(e.titre), .taille = 12, .couleur = MiseEnForme::encre()},
             {.texte = QStringLiteral("\t") + QString::fromUtf8(e.page), .taille = 12, .couleur = MiseEnForme::gris()}},
            ligneSommaire));
        m.ligneFilet(0.5, MiseEnForme::filet(), 0, 10);
    }
    sautDePage(m);

    titreNumerote(QStringLiteral("1"), QStringLiteral("L’année en bref"), m);
    // The sentence ends without a full stop on purpose: paragrapheAvecAppel() adds the note call
    // and then the stop.
    m.texteModifiable().append(paragrapheAvecAppel(
        QStringLiteral("L’association compte 96 adhérents cette année, 18 % de plus qu’en 2025, et ses visites "
                       "guidées se sont ouvertes pour la première fois aux classes des écoles du quartier")));
    // The membership, its growth and the surplus are repeated from the prose and the accounts
    // table, as separate literals. A change to one has to be carried to the others.
    m.tableau({W / 3, W / 3, W / 3}, {{caseChiffre(QStringLiteral("96"), QStringLiteral("adhérents (+ 18 %)")),
                                       caseChiffre(QStringLiteral("14"), QStringLiteral("visites guidées")),
                                       caseChiffre(QStringLiteral("1 240 €"), QStringLiteral("d’excédent"))}});
    m.espace(12);
    paragrapheCorps(QStringLiteral("Rien de tout cela ne serait possible sans nos bénévoles, qui ont donné plus de "
                                   "900 heures cette année, ni sans le soutien fidèle de la mairie et de la "
                                   "librairie La Passerelle, nos deux partenaires."),
                    m);
    titreNumerote(QStringLiteral("2"), QStringLiteral("Nos activités"), m);
    paragrapheCorps(QStringLiteral("Les visites du dimanche ont réuni en moyenne 23 personnes, un record depuis la "
                                   "création de l’association. La visite nocturne de juillet, complète en deux "
                                   "jours, sera renouvelée."),
                    m);
    // The quotation is a single cell with lines above and below only. Its side margin of 30
    // narrows the text to 463.3 − 60 = 403.3 points, which sets it apart from the body.
    m.tableau({W}, {{Case{.contenu = MiseEnForme::construireParagraphe(
                              QStringLiteral("« Je découvre ma ville avec d’autres yeux : chaque visite est une leçon "
                                             "d’histoire vivante. »"),
                              {.police = Cambria, .taille = 13, .italique = true, .couleur = MiseEnForme::accentFonce(),
                               .alignement = TextAlignment::Center, .interligne = 1.2}),
                          .traits = {.haut = 0.75, .bas = 0.75},
                          .couleurTrait = MiseEnForme::accent(),
                          .marge = 30,
                          .margeVerticale = 12}}});
    m.paragraphe(QStringLiteral("Une adhérente, après la visite de juin"),
                 {.taille = 9, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Center, .avant = 4, .apres = 14});
    sautDePage(m);

    titreNumerote(QStringLiteral("3"), QStringLiteral("Les comptes"), m);
    paragrapheCorps(QStringLiteral("L’exercice se termine sur un excédent de 1 240 €, grâce à la hausse des "
                                   "adhésions et au succès des visites guidées payantes."),
                    m);
    // The widths are 56 %, 22 % and 22 % of W: 259.448 + 101.926 + 101.926 = 463.3. The results
    // are typed, not computed: 1 950 + 1 380 − 2 210 − 560 = 560 for the first year and 2 400 + 1
    // 720 − 2 330 − 550 = 1 240 for the second.
    m.tableau({259.448, 101.926, 101.926},
              {ligneComptes(QStringLiteral("POSTE"), QStringLiteral("2025"), QStringLiteral("2026"), true, false),
               ligneComptes(QStringLiteral("Cotisations"), QStringLiteral("1 950 €"), QStringLiteral("2 400 €"), false,
                            false),
               ligneComptes(QStringLiteral("Visites guidées"), QStringLiteral("1 380 €"), QStringLiteral("1 720 €"),
                            false, false),
               ligneComptes(QStringLiteral("Frais d’organisation"), QStringLiteral("− 2 210 €"),
                            QStringLiteral("− 2 330 €"), false, false),
               ligneComptes(QStringLiteral("Assurance et divers"), QStringLiteral("− 560 €"), QStringLiteral("− 550 €"),
                            false, false),
               ligneComptes(QStringLiteral("Résultat"), QStringLiteral("560 €"), QStringLiteral("1 240 €"), false,
                            true)});
    m.espace(14);
    titreNumerote(QStringLiteral("4"), QStringLiteral("Perspectives 2027"), m);
    // ajouterPuce() does not write into the document itself: it returns the bullet paragraph,
    // which must be appended here.
    for (const QString &p : {QStringLiteral("Lancer une visite nocturne de printemps."),
                             QStringLiteral("Numériser nos archives photographiques."),
                             QStringLiteral("Accueillir deux classes du quartier par trimestre.")})
        m.texteModifiable().append(ajouterPuce(p, MiseEnForme::encre(), 11, 5));

    // The side margins of 66 are the ones W subtracts, so the tables and the contents tab depend
    // on them.
    DocumentTexte d = documentModele(m.texte(), formatA4(62, 66, 62, 66));
    d.entete = MiseEnForme::construireParagraphe(QStringLiteral("Rapport annuel 2026  ·  ") + Association::nom,
                                          {.taille = 8.5, .couleur = MiseEnForme::gris(), .alignement = TextAlignment::Right});
    d.pied = pied();
    // With a different first page, the cover uses the two first-page strings below. They are set
    // empty, so the running header and footer begin on the contents page.
    d.premierePageDifferente = true;
    d.entetePremiere = AttributedString();
    d.piedPremiere = AttributedString();
    // The key must equal the value given to the appelNote() attribute in paragrapheAvecAppel(); it
    // is how the call finds its text.
    d.notes.insert(1, note());
    return d;
}
