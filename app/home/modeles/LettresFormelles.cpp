// The formal letters: one layout in the French business manner (MiseEnForme::lettre) and the six
// letters built on it. The sender is the same person in all six, and the person of the CVs.

#include "app/home/modeles/Constructeurs.h"

#include <QTextBoundaryFinder>

namespace {

// Separates lines within one paragraph, so an address of several lines keeps a single set of
// indents and spacing.
const QChar Ligne(0x2028);

// The text width of a letter: 595.3 − 2 × 64.
constexpr double Largeur = 467.3;

// Turns a list into one paragraph of several lines. The separator goes only between items, so a
// single item comes back unchanged.
QString lignes(const QStringList &l)
{
    return l.join(Ligne);
}

// User-perceived characters of a text.
int graphemes(const QString &texte)
{
    // QString::size() counts UTF-16 units, which can exceed what a reader sees: an e followed by a
    // combining acute accent is two units but one grapheme.
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texte);
    int n = 0;
    // toNextBoundary() returns −1 once the end is passed, which stops the loop. For "ab" it gives
    // 1, 2, then −1, so n is 2; an empty text gives 0.
    while (f.toNextBoundary() > 0)
        ++n;
    return n;
}

// Sender of the six letters.
MiseEnForme::Lettre expeditrice()
{
    // Returned by value, so each builder fills in or overrides its own copy without affecting the
    // other letters.
    MiseEnForme::Lettre l;
    l.nom = QStringLiteral("Claire Vasseur");
    l.adresse = lignes({QStringLiteral("14 rue des Glycines"), QStringLiteral("49100 Angers")});
    l.contact = lignes({QStringLiteral("06 12 48 73 59"), QStringLiteral("claire.vasseur@courriel.fr")});
    // The printed signature follows the name in the letterhead; changing l.nom after this point
    // would not update it.
    l.signature = l.nom;
    return l;
}

} // namespace

// Lays a letter out from top to bottom in the order of the calls below. The optional parts
// (delivery notice, subject, signature, enclosures) are skipped together with their spacing when
// unset, so a builder leaves out what it doesn't need.
DocumentTexte MiseEnForme::lettre(const Lettre &lettre)
{
    const MiseEnForme m;
    // Holds only the colour common to the body; the alignment and spacing are added for each
    // paragraph in the loop.
    const Para corps{.couleur = encre()};

    // Letterhead: name and address on the left, contact on the right.
    MutableAttributedString gauche;
    paragraphe(gauche, lettre.nom, {.police = QStringLiteral("Cambria"), .taille = 20, .couleur = accentFonce()});
    paragraphe(gauche, lettre.adresse, {.taille = 9.5, .couleur = gris(), .avant = 2});
    const AttributedString droite = construireParagraphe(
        lettre.contact, {.taille = 9.5, .couleur = gris(), .alignement = TextAlignment::Right, .avant = 8});
    // The two shares add up to 1: 0.6 × 467.3 = 280.4 for the name and address, and 186.9 for the
    // contact lines, which are aligned right.
    m.tableau({Largeur * 0.6, Largeur * 0.4},
              {{Case{.contenu = gauche.copy(), .margeVerticale = 4}, Case{.contenu = droite, .margeVerticale = 4}}});
    m.ligneFilet(1.5, accent(), 6, 26);

    // Recipient.
    if (!lettre.destinataire.isEmpty()) {
        // first() requires a non-empty list, hence the test around it. The first entry is the bold
        // one, so the order of the list matters. Both indents are 270, so a name that wraps keeps
        // the same left edge.
        m.paragraphe(lettre.destinataire.first(), {.gras = true, .retrait = 270, .premiereLigne = 270});
        // The remaining lines become one paragraph. For a recipient of one line, mid(1) would be
        // empty and an empty paragraph would be added. The space after it is 14 when a delivery
        // notice follows and 22 otherwise, as that notice brings its own 22 before the date.
        if (lettre.destinataire.size() > 1)
            m.paragraphe(lettre.destinataire.mid(1).join(Ligne),
                         {.apres = lettre.envoi ? 14.0 : 22.0, .retrait = 270, .premiereLigne = 270});
    }
    // The capitals are made here, so builders write the notice in normal case; toUpper() keeps the
    // accents, turning "accusé" into "ACCUSÉ".
    if (lettre.envoi)
        m.paragraphe(lettre.envoi->toUpper(), {.taille = 8, .gras = true, .couleur = accent(), .apres = 22,
                                               .retrait = 270, .premiereLigne = 270});
    m.paragraphe(lettre.lieuDate, {.alignement = TextAlignment::Right, .apres = 18});

    // Subject box.
    if (lettre.objet) {
        // The label and the subject are both bold but differ in colour, so the line is composed of
        // two runs. It starts a mutable text because the references may be added under it.
        MutableAttributedString objet(ligneComposee(
            {{.texte = QStringLiteral("Objet : "), .gras = true, .couleur = accentFonce()},
             {.texte = *lettre.objet, .gras = true, .couleur = encre()}},
            Para{}));
        // The references are printed inside the subject box and nowhere else, so they appear only
        // in a letter that also has a subject.
        if (lettre.references)
            paragraphe(objet, *lettre.references, {.taille = 9.5, .couleur = gris(), .avant = 3});
        m.tableau({Largeur}, {{caseEncadree(objet.copy())}});
        m.espace(18);
    }

    // Body: the salutation (under 40 characters) aligned left, the rest justified.
    for (int i = 0; i < lettre.paragraphes.size(); ++i) {
        const QString &p = lettre.paragraphes[i];
        // Both conditions count. "Madame, Monsieur," is 17 characters and goes left; a first
        // paragraph of 40 or more is treated as body text, and a short paragraph further down
        // stays justified.
        const bool salutation = i == 0 && graphemes(p) < 40;
        // corps is const, so every paragraph starts from a fresh copy and no alignment carries
        // over from the previous one.
        Para reglages = corps;
        reglages.alignement = salutation ? TextAlignment::Left : TextAlignment::Justified;
        reglages.apres = 9;
        reglages.interligne = 1.15;
        m.paragraphe(p, reglages);
    }

    // expeditrice() sets the signature, so all six letters print this block. It uses the same 270
    // indent as the recipient, which puts the two in line.
    if (lettre.signature) {
        m.espace(14);
        m.paragraphe(*lettre.signature, {.gras = true, .retrait = 270, .premiereLigne = 270});
        // The space of 46 after this caption separates it from the enclosures line, when there is
        // one.
        m.paragraphe(QStringLiteral("Signature"), {.taille = 9, .italique = true, .couleur = gris(), .apres = 46,
                                                   .retrait = 270, .premiereLigne = 270});
    }
    // The thin rule belongs to the enclosures: a letter without them ends at the signature block
    // with no stray line.
    if (lettre.piecesJointes) {
        m.ligneFilet(0.5, filet(), 0, 6);
        m.paragraphe(*lettre.piecesJointes, {.taille = 9, .couleur = gris()});
    }

    // The second and fourth margins are the 64 counted twice in Largeur. If they change, Largeur
    // must follow, or the letterhead and the subject box no longer match the text width.
    return documentModele(m.texte(), formatA4(50, 64, 50, 64));
}

// Starts from the shared sender and sets only what is particular to this letter. No delivery
// notice is given, so lettre() puts 22 between the recipient and the date.
DocumentTexte construireLettre()
{
    MiseEnForme::Lettre l = expeditrice();
    l.destinataire = {QStringLiteral("Mairie d’Angers"), QStringLiteral("Service de l’urbanisme"),
                      QStringLiteral("1 place du Ralliement"), QStringLiteral("49100 Angers")};
    l.lieuDate = QStringLiteral("Angers, le 5 octobre 2026");
    l.objet = QStringLiteral("demande de déclaration préalable de travaux");
    l.references = QStringLiteral("Parcelle cadastrée section BK n° 214 · 14 rue des Glycines, 49100 Angers");
    // The salutation has to be the first entry, since lettre() looks for it only there.
    l.paragraphes = {
        QStringLiteral("Madame, Monsieur,"),
        QStringLiteral("Je vous prie de trouver ci-joint ma déclaration préalable de travaux pour le remplacement "
                       "de la clôture de mon jardin, le long de la rue des Glycines."),
        QStringLiteral("La nouvelle clôture, en lames de bois naturel d’une hauteur de 1,50 m, reprendra "
                       "exactement l’emplacement de l’ancienne. Elle respecte les règles du plan local "
                       "d’urbanisme, et je reste à votre disposition pour tout complément."),
        QStringLiteral("Je vous remercie par avance de l’attention portée à ma demande et vous prie d’agréer, "
                       "Madame, Monsieur, mes salutations distinguées."),
    };
    l.piecesJointes = QStringLiteral("Pièces jointes : formulaire Cerfa n° 13703*09, plan de situation, "
                                     "plan de masse, photographies");
    return MiseEnForme::lettre(l);
}

DocumentTexte construireResiliation()
{
    MiseEnForme::Lettre l = expeditrice();
    l.destinataire = {QStringLiteral("Fibrélia Télécom"), QStringLiteral("Service résiliation"),
                      QStringLiteral("TSA 40217"), QStringLiteral("92894 Nanterre Cedex 9")};
    // Setting this adds the line in capitals under the recipient and narrows the gap above it from
    // 22 to 14.
    l.envoi = QStringLiteral("Lettre recommandée avec accusé de réception");
    l.lieuDate = QStringLiteral("Angers, le 8 octobre 2026");
    l.objet = QStringLiteral("résiliation de mon abonnement internet et téléphone");
    l.references = QStringLiteral("N° client : 4827 1936 05   ·   N° de contrat : FBX-2291-7740");
    l.paragraphes = {
        QStringLiteral("Madame, Monsieur,"),
        QStringLiteral("Par la présente, je vous informe de ma décision de résilier le contrat internet et "
                       "téléphone que je détiens depuis le 3 mars 2021."),
        QStringLiteral("Je vous demande de mettre fin à ce contrat dès réception de ce courrier, ou au terme du "
                       "préavis prévu par les conditions générales, et de cesser tout prélèvement à compter de "
                       "cette date."),
        QStringLiteral("Je vous remercie de m’adresser une confirmation écrite de la résiliation, accompagnée de "
                       "la facture de clôture et des instructions pour la restitution du matériel."),
        QStringLiteral("Je vous prie d’agréer, Madame, Monsieur, mes salutations distinguées."),
    };
    l.piecesJointes = QStringLiteral("Pièce jointe : copie de la dernière facture");
    return MiseEnForme::lettre(l);
}

// The order date, delivery date and amount appear both in the references and in the body as
// separate literals, so a change to one must be made in both.
DocumentTexte construireReclamation()
{
    MiseEnForme::Lettre l = expeditrice();
    l.destinataire = {QStringLiteral("Maison Duroc Électroménager"), QStringLiteral("Service clients"),
                      QStringLiteral("27 avenue des Tilleuls"), QStringLiteral("69007 Lyon")};
    l.envoi = QStringLiteral("Lettre recommandée avec accusé de réception");
    l.lieuDate = QStringLiteral("Angers, le 2 octobre 2026");
    l.objet = QStringLiteral("réclamation concernant ma commande n° CMD-58214");
    l.references = QStringLiteral("Commande du 12 septembre 2026 · Livrée le 20 septembre 2026 · Montant : 649,00 €");
    l.paragraphes = {
        QStringLiteral("Madame, Monsieur,"),
        QStringLiteral("Le 12 septembre 2026, j’ai commandé sur votre site un lave-linge d’un montant de "
                       "649,00 €, qui m’a été livré le 20 septembre. Dès la première utilisation, l’appareil "
                       "s’est arrêté en cours de cycle en affichant un code d’erreur, et il ne fonctionne plus "
                       "depuis."),
        QStringLiteral("J’ai appelé votre service clients les 22 et 25 septembre, sans obtenir la moindre "
                       "réponse."),
        QStringLiteral("Au titre de la garantie légale de conformité prévue par le code de la consommation, je "
                       "vous demande de remplacer l’appareil ou, à défaut, de me rembourser intégralement, dans "
                       "un délai de quinze jours à compter de la réception de cette lettre."),
        QStringLiteral("Dans l’attente de votre réponse, je vous prie d’agréer, Madame, Monsieur, mes "
                       "salutations distinguées."),
    };
    l.piecesJointes = QStringLiteral("Pièces jointes : facture, bon de livraison annoté, photographies du défaut");
    return MiseEnForme::lettre(l);
}

// The only one of the six letters without enclosures, so it closes on the signature. It has no
// references either, which leaves the subject box with a single line.
DocumentTexte construireDemission()
{
    MiseEnForme::Lettre l = expeditrice();
    l.destinataire = {QStringLiteral("Cabinet Berthelot & Associés"),
                      QStringLiteral("À l’attention de M. Laurent Berthelot, directeur"),
                      QStringLiteral("8 boulevard Foch"), QStringLiteral("49100 Angers")};
    l.envoi = QStringLiteral("Lettre remise en main propre contre décharge");
    l.lieuDate = QStringLiteral("Angers, le 12 octobre 2026");
    l.objet = QStringLiteral("démission");
    // The salutation, "Monsieur le Directeur,", is 22 characters, well under the limit of 40, so
    // it is aligned left. The notice period runs one month from the letter's date, 12 October to
    // 12 November; moving one date means moving the other.
    l.paragraphes = {
        QStringLiteral("Monsieur le Directeur,"),
        QStringLiteral("Je vous informe par la présente de ma décision de démissionner du poste d’assistante "
                       "de direction que j’occupe au sein du cabinet depuis le 2 septembre 2019."),
        QStringLiteral("J’effectuerai un préavis d’un mois, qui prendra fin le 12 novembre 2026. D’ici là, je "
                       "veillerai à transmettre l’ensemble des dossiers en cours et à faciliter l’arrivée de la "
                       "personne qui me succédera."),
        QStringLiteral("Je vous remercie de bien vouloir me remettre, à l’issue du préavis, mon certificat de "
                       "travail, mon solde de tout compte et l’attestation employeur."),
        QStringLiteral("Je tiens à vous remercier pour la confiance que vous m’avez accordée durant ces sept "
                       "années, et vous prie d’agréer, Monsieur le Directeur, mes salutations respectueuses."),
    };
    return MiseEnForme::lettre(l);
}

DocumentTexte construireRecommandee()
{
    MiseEnForme::Lettre l = expeditrice();
    // Three entries are as valid as four: lettre() sets the first in bold and joins however many
    // follow.
    l.destinataire = {QStringLiteral("Monsieur Julien Marchal"), QStringLiteral("5 impasse des Lilas"),
                      QStringLiteral("49000 Angers")};
    l.envoi = QStringLiteral("Recommandé avec AR n° 1A 185 274 3961 2");
    l.lieuDate = QStringLiteral("Angers, le 9 octobre 2026");
    // The amount claimed is repeated twice in the body, and the date of the loan comes back in the
    // enclosures line. Each is typed out where it is used.
    l.objet = QStringLiteral("mise en demeure de rembourser la somme de 1 200 €");
    l.paragraphes = {
        QStringLiteral("Monsieur,"),
        QStringLiteral("Le 15 avril 2026, je vous ai prêté la somme de 1 200 €, que vous vous étiez engagé à me "
                       "rembourser au plus tard le 31 juillet 2026, comme l’atteste la reconnaissance de dette "
                       "que vous avez signée."),
        QStringLiteral("Malgré mes relances amiables des 5 août et 2 septembre, cette somme ne m’a toujours pas "
                       "été remboursée."),
        QStringLiteral("Par la présente, je vous mets en demeure de me verser la somme de 1 200 € sous quinze "
                       "jours à compter de la réception de ce courrier. À défaut, je me verrai contrainte "
                       "d’engager une procédure de recouvrement."),
        QStringLiteral("Je vous prie d’agréer, Monsieur, mes salutations distinguées."),
    };
    l.piecesJointes = QStringLiteral("Pièce jointe : copie de la reconnaissance de dette du 15 avril 2026");
    return MiseEnForme::lettre(l);
}

DocumentTexte construireMotivation()
{
    MiseEnForme::Lettre l = expeditrice();
    // Replaces the street address from expeditrice() with a job title and a town. The name,
    // contact lines and signature stay as they were, so this must come after that call.
    l.adresse = lignes({QStringLiteral("Assistante de direction"), QStringLiteral("Angers")});
    l.destinataire = {QStringLiteral("Groupe Arvelle Santé"), QStringLiteral("Direction des ressources humaines"),
                      QStringLiteral("À l’attention de Mme Sophie Renaud"),
                      QStringLiteral("22 quai de la Fosse, 44000 Nantes")};
    // With no delivery notice, the date follows the recipient directly. It falls after the
    // publication date given in the references, 6 October against 2 October, an order to keep if
    // either one changes.
    l.lieuDate = QStringLiteral("Angers, le 6 octobre 2026");
    l.objet = QStringLiteral("candidature au poste d’assistante de direction");
    l.references = QStringLiteral("Offre n° RH-2026-148, publiée le 2 octobre 2026");
    l.paragraphes = {
        QStringLiteral("Madame,"),
        QStringLiteral("Votre offre d’assistante de direction a retenu toute mon attention : l’organisation des "
                       "agendas, la préparation des réunions et le suivi administratif que vous décrivez "
                       "correspondent précisément aux douze années d’expérience que j’ai acquises en cabinet et "
                       "en entreprise."),
        QStringLiteral("Assistante de direction depuis 2019 dans un cabinet de conseil, je gère l’agenda et les "
                       "déplacements de trois associés, j’organise des séminaires réunissant jusqu’à "
                       "120 personnes et je suis les contrats fournisseurs, sur lesquels j’ai obtenu 15 % "
                       "d’économies en 2024."),
        QStringLiteral("Rejoindre un groupe de votre dimension me permettrait d’élargir mon champ d’action et de "
                       "mettre mon sens de l’organisation au service d’équipes plus nombreuses."),
        QStringLiteral("Je serais heureuse de vous exposer ma motivation lors d’un entretien. Je vous prie "
                       "d’agréer, Madame, mes salutations distinguées."),
    };
    l.piecesJointes = QStringLiteral("Pièce jointe : curriculum vitæ");
    return MiseEnForme::lettre(l);
}
