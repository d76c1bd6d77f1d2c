// The record of one bridge deal (hands around the table, bidding, commentary) and a partnership's
// conventions card in one- and two-column sections. Every suit symbol gets its suit's colour.

#include "app/home/modeles/Constructeurs.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "Word/polices/Polices.h"

namespace {

using Case = MiseEnForme::Case;
using Para = MiseEnForme::Para;
const QString Cambria = QStringLiteral("Cambria");
const TextAlignment Centre = TextAlignment::Center;

// Colours the filled suit symbols of the text; outline suits and every other character keep theirs.
void colorerEnseignes(MutableAttributedString &s)
{
    // The loop reads this snapshot while s gets its attributes. Adding a colour changes no
    // characters, so index i means the same place in both strings.
    const QString texte = s.string();
    for (int i = 0; i < texte.size(); ++i) {
        QColor couleur;
        // The four filled suits each fit in one UTF-16 unit, so a single QChar is enough to
        // recognise them and a range of length 1 covers the symbol. Outline forms such as 0x2661
        // fall to the default.
        switch (texte[i].unicode()) {
        case 0x2660: couleur = QColor(17, 17, 17); break;
        case 0x2665: couleur = QColor(214, 40, 40); break;
        case 0x2666: couleur = QColor(224, 123, 36); break;
        case 0x2663: couleur = QColor(30, 158, 82); break;
        // Inside the switch, continue applies to the for loop. It skips addAttribute, which would
        // otherwise put the still invalid default QColor on an ordinary character.
        default: continue;
        }
        s.addAttribute(Attr::ForegroundColor, couleur, Range(i, 1));
    }
}

// Works on a mutable copy, so the argument keeps its own colours. It has to run after
// construireParagraphe, because the suit colours replace the paragraph's colour on single
// characters: in "4♥ par Sud" just the heart turns red.
AttributedString colore(const AttributedString &texte)
{
    MutableAttributedString s(texte);
    colorerEnseignes(s);
    return s.copy();
}

// ---- the deal ------------------------------------------------------------------------------

Case caseDonne(const QString &legende, const QString &valeur)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, legende.toUpper(),
                     {.taille = 7.5, .gras = true, .couleur = MiseEnForme::accent(), .alignement = Centre, .apres = 2});
    // The value is built apart from t so that colore can treat it before it is appended. The label
    // above it goes straight into t and gets no suit colours.
    t.append(colore(MiseEnForme::construireParagraphe(valeur, {.taille = 11.5, .gras = true, .alignement = Centre,
                                                        .interligne = 1.15})));
    return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 6, .margeVerticale = 7};
}

// Builds one player's hand: the seat in capitals, then one paragraph for the cards. The caller
// wraps the result in a cell, since the compass table decides the margins.
AttributedString blocMain(const QString &siege, const QStringList &cartes)
{
    MutableAttributedString t;
    MiseEnForme::paragraphe(t, siege.toUpper(), {.taille = 8, .gras = true, .couleur = MiseEnForme::accent(), .apres = 3});
    // U+2028 breaks the line without ending the paragraph, so the four suits share one paragraph
    // style and the 1.25 line spacing sets the distance between them. Joining with a newline would
    // make four paragraphs instead.
    t.append(colore(MiseEnForme::construireParagraphe(cartes.join(QChar(0x2028)), {.taille = 11.5, .interligne = 1.25})));
    return t.copy();
}

// Makes one cell of the bidding table. A header cell has white bold text on the dark accent and no
// rule below; a bid has no fill and a rule of 0.5 below. An empty text still gives a full cell
// with its rule, which the bidding rows use for turns that did not take place.
Case caseEnchere(const QString &texte, bool enTete)
{
    const Para p = enTete ? Para{.taille = 9, .gras = true, .couleur = MiseEnForme::blanc(), .alignement = Centre,
                                 .interligne = 1.15}
                          : Para{.taille = 11, .alignement = Centre, .interligne = 1.15};
    // The explicit std::optional<QColor> is needed because a plain QColor and std::nullopt have no
    // common type for the conditional operator.
    return Case{.contenu = colore(MiseEnForme::construireParagraphe(texte, p)),
                .fond = enTete ? std::optional<QColor>(MiseEnForme::accentFonce()) : std::nullopt,
                .traits = {.bas = enTete ? 0.0 : 0.5},
                .marge = 6,
                .margeVerticale = 5};
}

// ---- the conventions card ------------------------------------------------------------------

void cadreTitre(const MiseEnForme &m, const QString &texte, double largeur, double taille)
{
    // The title becomes a table of one cell, which gives it a fill and a border on four sides. The
    // table does not measure its surroundings: largeur must suit the column it stands in, 507.3
    // across the page or 235.65 inside one of two columns.
    const AttributedString titre = colore(MiseEnForme::construireParagraphe(
        texte, {.taille = taille, .gras = true, .couleur = MiseEnForme::accentFonce(), .alignement = Centre,
                .interligne = 1.15}));
    m.tableau({largeur}, {{Case{.contenu = titre,
                                .fond = MiseEnForme::teinte(),
                                .traits = {0.75, 0.75, 0.75, 0.75},
                                .couleurTrait = MiseEnForme::accent(),
                                .marge = 6,
                                .margeVerticale = 4}}});
}

// Closes the section that precedes the call; the column count describes the text already written,
// not the text to come. In the conventions card a title followed by a mark with 1 stays across the
// page, and the headings followed by a mark with 2 are set in two columns.
void ajouterFinSection(const MiseEnForme &m, int colonnes, double ecart)
{
    const FontDescriptor police = Polices::police(QStringLiteral("Calibri"), 1, false, false);
    MutableAttributedString &t = m.texteModifiable();
    // The section settings travel as an attribute on the single character U+001D. The third
    // argument of creer follows from the count: false for 1 column, true for 2. An edit that drops
    // this character also drops the section's settings.
    t.append(QString(QChar(0x1D)),
             Attributes{{Attr::Font, police},
                        {Attr::ForegroundColor, MiseEnForme::encre()},
                        {AttributsVL::finSection(), FinSection::creer(colonnes, ecart, colonnes > 1, true)}});
    // The newline ends the mark's paragraph, so the next title starts in a paragraph of its own.
    // It repeats the mark's font and colour but not the section attribute, which must occur once
    // per section end.
    t.append(QStringLiteral("\n"), Attributes{{Attr::Font, police}, {Attr::ForegroundColor, MiseEnForme::encre()}});
}

// Builds the bullet and text as one string, then restyles it. This differs from ajouterPuce, which
// gives the whole text one colour: here the suits inside the text need colours of their own.
void ajouterPoint(const MiseEnForme &m, const QString &texte)
{
    MutableAttributedString p(MiseEnForme::construireParagraphe(QStringLiteral("•\t") + texte,
                                                         {.taille = 10, .interligne = 1.15}));
    colorerEnseignes(p);
    // Starting from the style already on the paragraph keeps what construireParagraphe set, such
    // as the 1.15 line spacing. A fresh ParagraphStyle would lose it.
    ParagraphStyle style = p.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    // The head indent and the tab stop must stay equal. The bullet starts at 0, the tab carries
    // the text to 12, and wrapped lines also begin at 12, under the text and not under the bullet.
    style.headIndent = 12;
    style.firstLineHeadIndent = 0;
    style.tabStops = {TextTab(TextAlignment::Left, 12)};
    style.paragraphSpacing = 2;
    p.addAttribute(Attr::ParagraphStyle, style, p.fullRange());
    // Position 0 is the bullet put in front of the text above, so this range leaves the text and
    // its suit colours alone. If the prefix changes, the range must follow.
    p.addAttribute(Attr::ForegroundColor, MiseEnForme::accent(), Range(0, 1));
    // The helpers take m as const, yet texteModifiable gives them its text to extend. The order of
    // the calls is therefore the order on the page.
    m.texteModifiable().append(p.copy());
}

void ajouterLigne(const MiseEnForme &m, const QString &texte)
{
    m.texteModifiable().append(colore(MiseEnForme::construireParagraphe(texte, {.taille = 10, .interligne = 1.15})));
}

// The break character U+000B stands alone in its paragraph. It belongs between two headings of a
// two-column section: what is written before it stays in the left column and what follows starts
// the right one.
void sautDeColonne(const MiseEnForme &m)
{
    m.paragraphe(QString(QChar(0x0B)), {.taille = 10});
}

// A small framed title over its bullet lines, inside a column of a two-column section.
void rubrique(const MiseEnForme &m, const QString &titre, const QStringList &lignes)
{
    // With side margins of 44 and a gap of 28, a column is (507.3 - 28) / 2 = 239.65 wide, so a
    // frame of 235.65 fits with 4 points to spare. Changing the gap or the margins means checking
    // this width again.
    cadreTitre(m, titre, 235.65, 11);
    m.espace(3);
    for (const QString &l : lignes)
        ajouterPoint(m, l);
}

} // namespace

// Writes the sheet from top to bottom into m, then hands the finished text to documentModele. The
// facts of the deal are repeated in the summary cells, the hands, the bidding and the commentary,
// and nothing checks them against each other, so a change to one must be carried to the others.
DocumentTexte construireFicheBridge()
{
    const MiseEnForme m;
    m.paragraphe(QStringLiteral("BRIDGE CLUB DE L’ESTUAIRE · TOURNOI D’AUTOMNE"),
                 {.taille = 8.5, .gras = true, .couleur = MiseEnForme::accent(), .apres = 2});
    // Deal 11 is dealt by South with nobody vulnerable, as the bidding (South opens) shows.
    m.paragraphe(QStringLiteral("Donne n° 11"),
                 {.police = Cambria, .taille = 28, .couleur = MiseEnForme::accentFonce(), .apres = 12, .interligne = 1.0});
    // Four columns of 120.825 make 483.3, the A4 width of 595.3 less two side margins of 56. The
    // summary and the bidding share these widths, so their columns line up.
    const QList<double> quatre(4, 120.825);
    m.tableau(quatre, {{caseDonne(QStringLiteral("Donneur"), QStringLiteral("Sud")),
                        caseDonne(QStringLiteral("Vulnérabilité"), QStringLiteral("Personne")),
                        caseDonne(QStringLiteral("Contrat"), QStringLiteral("4♥ par Sud")),
                        caseDonne(QStringLiteral("Entame"), QStringLiteral("♠R"))}});
    m.espace(16);

    auto main = [](const QString &siege, const QStringList &cartes) {
        return Case{.contenu = blocMain(siege, cartes), .marge = 16, .margeVerticale = 6};
    };
    MutableAttributedString boussole;
    const Para cardinal{.police = Cambria, .taille = 13, .gras = true, .couleur = MiseEnForme::accentFonce(),
                        .alignement = Centre};
    MiseEnForme::paragraphe(boussole, QStringLiteral("N"), cardinal);
    // The middle line copies the style of N and S and changes only the spacing, so the four
    // letters keep the same font, size and colour.
    Para milieu = cardinal;
    milieu.avant = 6;
    milieu.apres = 6;
    // Fifteen spaces push O and E apart on a centred line, so the gap depends on the font and size
    // of cardinal. No tab stop is involved.
    MiseEnForme::paragraphe(boussole, QStringLiteral("O") + QString(15, QLatin1Char(' ')) + QStringLiteral("E"), milieu);
    MiseEnForme::paragraphe(boussole, QStringLiteral("S"), cardinal);
    const Case centre{.contenu = boussole.copy(),
                      .fond = MiseEnForme::teinte(),
                      .traits = {0.75, 0.75, 0.75, 0.75},
                      .couleurTrait = MiseEnForme::accent(),
                      .marge = 10,
                      .margeVerticale = 16,
                      .milieu = true};
    const Case coin = MiseEnForme::caseVide(4);
    // Three columns of 161.1 again make 483.3. The grid copies the table seen from above: North in
    // the top row, West and East on either side of the compass, South below, with the same empty
    // cell in the four corners. The hands must stay a full deck: 13 cards per player and per suit,
    // as with the spades, 3 + 5 + 4 + 1.
    m.tableau({161.1, 161.1, 161.1},
              {{coin,
                main(QStringLiteral("Nord"), {QStringLiteral("♠ A 7 3"), QStringLiteral("♥ R 10 8 4"),
                                              QStringLiteral("♦ A 6"), QStringLiteral("♣ R D 9 2")}),
                coin},
               {main(QStringLiteral("Ouest"), {QStringLiteral("♠ R D V 10 5"), QStringLiteral("♥ 6"),
                                               QStringLiteral("♦ D 10 9 4"), QStringLiteral("♣ 8 7 3")}),
                centre,
                main(QStringLiteral("Est"), {QStringLiteral("♠ 9 8 6 2"), QStringLiteral("♥ 9 7"),
                                             QStringLiteral("♦ V 8 7 3"), QStringLiteral("♣ V 10 5")})},
               {coin,
                main(QStringLiteral("Sud"), {QStringLiteral("♠ 4"), QStringLiteral("♥ A D V 5 3 2"),
                                             QStringLiteral("♦ R 5 2"), QStringLiteral("♣ A 6 4")}),
                coin}});
    m.titreEncadre(QStringLiteral("Enchères"), 18);
    // Makes one cell per text, so each list must hold four entries to match the four widths. A
    // turn without a bid is passed as an empty QString and not left out, or the later bids would
    // slide under the wrong player.
    auto rangee = [](const QStringList &textes, bool enTete) {
        QList<Case> r;
        for (const QString &t : textes)
            r.append(caseEnchere(t, enTete));
        return r;
    };
    // The columns begin with West while South opens, so the first row has three empty cells before
    // 1♥. The bidding then runs 1♠, 2♠, passe, 4♥, and three passes end it, which leaves South's
    // last cell empty.
    m.tableau(quatre, {rangee({QStringLiteral("OUEST"), QStringLiteral("NORD"), QStringLiteral("EST"),
                               QStringLiteral("SUD")},
                              true),
                       rangee({QString(), QString(), QString(), QStringLiteral("1♥")}, false),
                       rangee({QStringLiteral("1♠"), QStringLiteral("2♠"), QStringLiteral("passe"),
                               QStringLiteral("4♥")},
                              false),
                       rangee({QStringLiteral("passe"), QStringLiteral("passe"), QStringLiteral("passe"), QString()},
                              false)});
    m.espace(14);
    MutableAttributedString commentaire;
    MiseEnForme::paragraphe(commentaire, QStringLiteral("Commentaire"),
                     {.police = Cambria, .taille = 12, .gras = true, .couleur = MiseEnForme::accentFonce(), .apres = 4});
    // The text agrees with the hands above: East holds two hearts and West one, so two rounds draw
    // the trumps, and the clubs lie 3-3. The thirteen tricks are the ace of spades, six hearts,
    // two top diamonds and four clubs.
    commentaire.append(colore(MiseEnForme::construireParagraphe(
        QStringLiteral("Sud prend l’entame de l’as de ♠ du mort, purge les atouts en deux tours et réalise treize "
                       "levées grâce au partage 3-3 des ♣. Le cue-bid 2♠ de Nord promettait un soutien à ♥ et au "
                       "moins 11 points."),
        {.taille = 10.5, .interligne = 1.15})));
    m.tableau({483.3}, {{MiseEnForme::caseEncadree(commentaire.copy())}});
    return documentModele(m.texte(), formatA4(44, 56, 44, 56));
}

// Alternates full-width titles with two-column groups of headings. Each group but the last is
// closed by a section mark; the last one takes its columns from the fields set on the document at
// the end.
DocumentTexte construireConventions()
{
    const MiseEnForme m;
    // The A4 width of 595.3 less two side margins of 44. The players' table uses the same total, 2
    // x 253.65.
    constexpr double Pleine = 507.3;
    m.paragraphe(QStringLiteral("Feuille de conventions"),
                 {.police = Cambria, .taille = 26, .couleur = MiseEnForme::accentFonce(), .alignement = Centre,
                  .interligne = 1.0});
    m.paragraphe(QStringLiteral("Système : Standard Français, majeure cinquième, SA fort"),
                 {.taille = 10.5, .couleur = MiseEnForme::gris(), .alignement = Centre, .avant = 3, .apres = 10});
    auto joueur = [](const QString &legende, const QString &nom) {
        // The label and the name are two runs of one centred paragraph, which lets them differ in
        // weight and colour. No separator is added between them, so the label has to end with its
        // own space.
        MutableAttributedString t(MiseEnForme::ligneComposee(
            {{.texte = legende, .couleur = MiseEnForme::gris()}, {.texte = nom, .gras = true, .couleur = MiseEnForme::encre()}},
            Para{.alignement = Centre}));
        return Case{.contenu = t.copy(), .fond = MiseEnForme::teinte(), .marge = 6, .margeVerticale = 6};
    };
    m.tableau({253.65, 253.65}, {{joueur(QStringLiteral("Joueur 1 : "), QStringLiteral("Anne Dubreuil")),
                                  joueur(QStringLiteral("Joueur 2 : "), QStringLiteral("Michel Perrot"))}});
    m.espace(10);
    cadreTitre(m, QStringLiteral("Ouvertures de 1♣ et 1♦"), Pleine, 14);
    // This first mark also covers the heading, the system line and the players' table, as no
    // earlier mark precedes them. Without it they would run into the two-column section that
    // follows.
    ajouterFinSection(m, 1, 28);

    rubrique(m, QStringLiteral("Réponses sur 1♣"),
             {QStringLiteral("2♣ : soutien, 6-10 H"), QStringLiteral("2♦ : 5♦ 4♣, 8-10 H"),
              QStringLiteral("2♥ / 2♠ : bicolore faible"), QStringLiteral("3♣ : soutien limite"),
              QStringLiteral("2SA : 11-12 H, régulier")});
    m.espace(6);
    rubrique(m, QStringLiteral("Réponses sur 1♦"),
             {QStringLiteral("2♦ : soutien, 6-10 H"), QStringLiteral("2♥ / 2♠ : bicolore faible"),
              QStringLiteral("3♦ : soutien limite"), QStringLiteral("2SA : 11-12 H")});
    sautDeColonne(m);
    rubrique(m, QStringLiteral("Redemandes de l’ouvreur"),
             {QStringLiteral("1♣ – 1♥ – 1♠ : 4 cartes, 12-17 H"), QStringLiteral("1♣ – 1♥ – 2♥ : 4 cartes, 12-14 H"),
              QStringLiteral("1♣ – 1♥ – 3♥ : 4 cartes, 15-17 H"),
              QStringLiteral("1♣ – 1♥ – 2SA : 18-19 H, régulier")});
    m.espace(6);
    rubrique(m, QStringLiteral("Divers"),
             {QStringLiteral("Quatrième couleur forcing"), QStringLiteral("Fit de la majeure du répondant : cue-bid"),
              QStringLiteral("Splinters après soutien")});
    // Closes the two-column part before the next title is written. If the title came first, it
    // would be caught in the columns.
    ajouterFinSection(m, 2, 28);

    cadreTitre(m, QStringLiteral("Ouvertures de 1♥ et 1♠"), Pleine, 14);
    ajouterFinSection(m, 1, 28);

    rubrique(m, QStringLiteral("Soutiens"),
             {QStringLiteral("2♥ / 2♠ : 6-10 H, 3 atouts"), QStringLiteral("3♥ / 3♠ : limite, 11-12 H"),
              QStringLiteral("2SA : Truscott, 13 H et plus, 4 atouts"), QStringLiteral("4♥ / 4♠ : barrage")});
    sautDeColonne(m);
    rubrique(m, QStringLiteral("Défense"),
             {QStringLiteral("Entames : tête de séquence"), QStringLiteral("Signalisation : pair encourageant"),
              QStringLiteral("Contre d’appel jusqu’à 3♠")});
    ajouterLigne(m, QString());

    DocumentTexte d = documentModele(m.texte(), formatA4(40, 44, 40, 44));
    // No mark follows the last headings, so their layout is given here. The values repeat those of
    // ajouterFinSection(m, 2, 28), with the separator on, and must change together with them for
    // the two groups to look alike.
    d.colonnes = 2;
    d.ecartColonnes = 28;
    d.separateurColonnes = true;
    return d;
}
