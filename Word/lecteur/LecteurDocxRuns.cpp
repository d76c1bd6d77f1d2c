// Inline content of a paragraph: runs, wrappers (links, tracked changes, fields),
// complex fields, breaks, symbols and references.
#include "Word/lecteur/LecteurDocxLecture.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

// Several of these remarks come in pairs, one for content that is lost and one for content kept
// but not shown. The readers below choose between them by whether the XML could be kept.
const char *const RemarqueMiseEnForme =
    "modifications de mise en forme suivies non reprises (mise en forme actuelle gardée)";
const char *const RemarqueMiseEnFormeGardee = "modifications de mise en forme suivies gardées mais non montrées";
const char *const RemarqueAncienDessin = "objet dessiné (ancien format) non repris";
const char *const RemarqueEquations = "équations reprises en texte simple";
const char *const RemarqueEquationsGardees = "équations gardées telles quelles, montrées en texte simple";
const char *const RemarqueRuby = "annotations ruby non reprises";
const char *const RemarqueRubyGardee = "annotations ruby gardées mais non affichées";
const char *const RemarqueEffets =
    "effets de caractères (accentuation, contour, ombre, relief, gravure) gardés mais non affichés";
const char *const RemarqueMasque = "texte masqué gardé mais non affiché";
const char *const RemarqueChamps = "champs conservés avec leur dernier résultat, qui n’est pas mis à jour";

std::optional<QUrl> urlValide(const QString &texte)
{
    // Empty text is refused before parsing, and strict mode refuses malformed addresses instead of
    // repairing them. Callers treat nullopt as "no link" and keep the text.
    if (texte.isEmpty())
        return std::nullopt;
    const QUrl url(texte, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

// A note's call with the character style of the run it stands in.
AttributedString avecStyleDuRun(const AttributedString &appel, const StyleCaracterePtr &style)
{
    if (!style)
        return appel;
    // The style is laid on a copy, so the call that was passed in stays as it was.
    MutableAttributedString m(appel);
    m.addAttribute(AttributsVL::styleCaractere(), style, m.fullRange());
    return m.copy();
}

} // namespace

std::shared_ptr<const Revision> Lecture::revisionDe(Element e) const
{
    // A move, under the name of the move range open for its end (none when the file gave none).
    std::optional<QString> deplacement;
    const char *n = nomLocal(e.name());
    if (estNom(n, "moveFrom") || estNom(n, "moveTo")) {
        // Index 0 holds the ranges of moved-away text and 1 those of its new place; the last one
        // opened is the one that applies. With none open the name is empty but still present,
        // which tells a move from a plain insertion or deletion, where it is absent.
        const auto &ouverts = deplacementsOuverts[estNom(n, "moveTo") ? 1 : 0];
        deplacement = ouverts.empty() ? QString() : ouverts.back().second;
    }
    // A missing author becomes an empty name, and a date that is missing or unreadable becomes
    // passeLointain, so a revision is made even from an incomplete element.
    return Revision::creer(attribut("author", e).value_or(QString()),
                           lireDate(attribut("date", e)).value_or(Revision::passeLointain()), std::move(deplacement));
}

// Keeps deplacementsOuverts up to date for revisionDe, so the bounds must be read in document
// order with the moves they enclose.
void Lecture::lireBorneDeplacement(Element borne)
{
    const char *n = nomLocal(borne.name());
    // The start and the end of a range must reach the same list, hence the test on both names.
    auto &ouverts = deplacementsOuverts[estNom(n, "moveToRangeStart") || estNom(n, "moveToRangeEnd") ? 1 : 0];
    const QString id = attribut("id", borne).value_or(QString());
    if (estNom(n, "moveFromRangeStart") || estNom(n, "moveToRangeStart")) {
        // (A file cannot make the reader keep more of them open than it can walk.)
        if (ouverts.size() < size_t(ProfondeurMax))
            ouverts.emplace_back(id, attribut("name", borne).value_or(QString()));
        return;
    }
    // The end is matched by id and not by position, because ranges may overlap: with A then B
    // open, the end of A removes A and leaves B to name the next move. An end whose id is not
    // open, such as that of a start refused above, changes nothing.
    for (auto it = ouverts.begin(); it != ouverts.end(); ++it)
        if (it->first == id) {
            // Erasing invalidates the iterator, so the loop has to stop here.
            ouverts.erase(it);
            break;
        }
}

// Returns props with the whole chain of the character style applied on top. The result is
// remembered by style id and starting properties, so runs sharing both resolve the chain once.
PropsTexte Lecture::avecStyleCaractere(const QString &id, const PropsTexte &props)
{
    CleTexte cle{nullptr, id, props};
    const auto connu = textesRetenus.find(cle);
    if (connu != textesRetenus.end())
        return connu->second;
    ++stats.stylesCaractereAppliques;
    PropsTexte r = props;
    // The first time, what the style sets on nothing too (StyleCaractere::Donnees::donne).
    const bool aspects = !aspectsStyles.contains(id);
    // Starts empty and receives only the properties of the styles, so that aspectsDonnes sees what
    // the style sets itself and not what came from the paragraph.
    PropsTexte seul;
    // Each style of the chain overrides those before it, so the order given by chaineStyles
    // decides the outcome.
    for (const Style *s : chaineStyles(id)) {
        appliquerTexte(s->rPr, theme, r);
        if (aspects)
            appliquerTexte(s->rPr, theme, seul);
    }
    if (aspects)
        aspectsStyles.insert(id, aspectsDonnes(seul));
    // The key is moved into the cache and must not be used after this; r is copied because it is
    // also returned.
    textesRetenus.emplace(std::move(cle), r);
    return r;
}

// Records the look before and after the style. For a style that is not a link, avecStyleCaractere
// must have run first with the same id, since it fills aspectsStyles; without it, donne would be
// 0.
StyleCaracterePtr Lecture::styleCaractere(const QString &id, const PropsTexte &avant, const PropsTexte &avec, bool lien)
{
    StyleCaractere::Donnees d;
    d.id = id;
    d.avant = attributsTexte(avant);
    d.avec = attributsTexte(avec);
    d.lien = lien;
    // formatSegment does not resolve the style of a link, so there may be no aspects on record for
    // it.
    if (!lien)
        d.donne = aspectsStyles.value(id);
    return StyleCaractere::creer(std::move(d));
}

// Turns the fields that are set into a mask of aspects. Presence counts, not value: a style that
// says "not bold" does set Gras. Related fields share one bit, so a style giving only a size and
// an underline colour yields Taille | Soulignement.
unsigned Lecture::aspectsDonnes(const PropsTexte &seul)
{
    unsigned donne = 0;
    const std::pair<bool, unsigned> aspects[] = {
        {seul.police.has_value(), StyleCaractere::Police},
        {seul.taille.has_value(), StyleCaractere::Taille},
        {seul.gras.has_value(), StyleCaractere::Gras},
        {seul.italique.has_value(), StyleCaractere::Italique},
        {seul.souligne || seul.soulignement || seul.couleurSoulignement, StyleCaractere::Soulignement},
        {seul.barre || seul.barreDouble, StyleCaractere::Barre},
        {seul.couleur.has_value(), StyleCaractere::Couleur},
        {seul.fond.has_value(), StyleCaractere::Fond},
        {seul.position.has_value(), StyleCaractere::Position},
        {seul.majuscules.has_value(), StyleCaractere::Majuscules},
        {seul.petitesCapitales.has_value(), StyleCaractere::PetitesCapitales},
        {seul.espacement.has_value(), StyleCaractere::Espacement},
        {seul.decalage.has_value(), StyleCaractere::Decalage},
        {seul.masque.has_value(), StyleCaractere::Masque},
        {std::any_of(seul.effets.begin(), seul.effets.end(), [](const QString &e) { return !e.isEmpty(); }),
         StyleCaractere::Effets},
    };
    for (const auto &[pose, aspect] : aspects)
        if (pose)
            donne |= aspect;
    return donne;
}

// Reads a field instruction word by word. With HYPERLINK \l "Intro", the first word is the switch
// \l, its argument Intro becomes ancre, and with no address the result is a link to that bookmark.
// Instructions that do not begin with HYPERLINK, in whatever case, give nullopt.
std::optional<QUrl> LecteurDocx::lienDeChamp(const QString &instruction)
{
    const QString t = instruction.trimmed();
    if (!t.toUpper().startsWith(QLatin1String("HYPERLINK")))
        return std::nullopt;
    // Its arguments: the address (quoted or not) and the switches, \l naming a place.
    std::optional<QString> adresse;
    std::optional<QString> ancre;
    // Starts just after HYPERLINK, which has nine letters.
    qsizetype i = 9;
    bool entreGuillemets = false;
    // Takes the next word and moves i past it, or returns nullopt at the end, which stops the loop
    // below. It also leaves in entreGuillemets whether that word was quoted, so the flag must be
    // read before the next call.
    const auto mot = [&]() -> std::optional<QString> {
        while (i < t.size() && t[i].isSpace())
            ++i;
        if (i >= t.size())
            return std::nullopt;
        QString m;
        entreGuillemets = t[i] == u'"';
        if (entreGuillemets) {
            // A quoted word may contain spaces. When the closing quote is missing, the word runs
            // to the end of the instruction and i is set there, so the loop still ends.
            const qsizetype fin = t.indexOf(QLatin1Char('"'), i + 1);
            m = t.mid(i + 1, fin < 0 ? -1 : fin - i - 1);
            i = fin < 0 ? t.size() : fin + 1;
        } else {
            const qsizetype debut = i;
            while (i < t.size() && !t[i].isSpace())
                ++i;
            m = t.mid(debut, i - debut);
        }
        return m;
    };
    while (const auto m = mot()) {
        if (m->size() == 2 && m->at(0) == u'\\') {
            const QChar s = m->at(1).toLower();
            // Switches that take an argument: the place (\l), the frame (\t), the tooltip (\o).
            if (s == u'l' || s == u't' || s == u'o') {
                // The argument is consumed for all three switches, even though only that of \l is
                // used: otherwise the text of a tooltip could be taken for the address.
                const auto argument = mot();
                if (s == u'l' && argument)
                    ancre = *argument;
            }
        } else if (!adresse && entreGuillemets) {
            adresse = *m;
        }
    }
    if (ancre && ancre->isEmpty())
        ancre.reset();
    // With neither address nor place the result is nullopt, which lets analyserChamp treat the
    // field as something other than a link.
    if (!adresse || adresse->isEmpty())
        return ancre ? std::optional<QUrl>(lienVersSignet(*ancre)) : std::nullopt;
    std::optional<QUrl> url = urlValide(*adresse);
    // DecodedMode takes the place name literally, so a percent sign in it is encoded and not read
    // as the start of an escape.
    if (url && ancre)
        url->setFragment(*ancre, QUrl::DecodedMode);
    return url;
}

// Two kept fields can surround a run: a complex one open in etat and a simple one in env. This
// returns the inner one, or the one that exists, or null.
ChampConservePtr Lecture::champInterieur(const EtatChamp &etat, const Enveloppe &env)
{
    ChampConservePtr ouvert = etat.conserve();
    if (!ouvert)
        return env.conserve;
    if (!env.conserve)
        return ouvert;
    // If the open complex field is found among the parents of the simple one, the simple one lies
    // inside it and wins. If not, the complex field was begun within the simple one and is the
    // inner of the two.
    for (const ChampConserve *c = env.conserve->parent().get(); c; c = c->parent().get())
        if (c == ouvert.get())
            return env.conserve;
    return ouvert;
}

// Runs once the code of a field is complete: at its separator (separe true) or, when it has none,
// at its end (separe false). It decides whether the field is known by type, is a link, or has to
// be kept as it came.
void Lecture::analyserChamp(ChampOuvert &champ, bool separe)
{
    ++stats.instructionsAnalysees;
    champ.type = typeChamp(champ.instruction);
    champ.lien = lienDeChamp(champ.instruction);
    // Set before the return below, so that every field leaves its code here, whether or not it is
    // kept.
    champ.enResultat = true;
    // (A field without instruction is nothing to keep.)
    if (champ.type || champ.lien || !champ.codeEntier || !champ.debut || champ.instruction.trimmed().isEmpty())
        return;
    // Only a field with no known type and no link gets this far, and only with its begin mark and
    // its whole code in hand: a code with a missing piece could not be written back.
    ChampConserve::Donnees d;
    d.instruction = champ.instruction;
    d.debut = champ.debut;
    d.code = champ.code;
    d.separe = separe;
    d.parent = champ.parent;
    // Gives each kept field a number of its own, so two fields with the same instruction stay
    // distinct.
    d.numero = ++champsConserves;
    champ.conserve = ChampConserve::creer(std::move(d));
    remarqueChamp(*champ.conserve);
}

void Lecture::remarqueChamp(const ChampConserve &champ)
{
    // A table of contents of the headings (this program's own among them) is made again by the
    // table-of-contents command, with the page references in it: nothing of it stays frozen.
    if (!champ.dansTableDesTitres())
        ajouterRemarque(RemarqueChamps);
}

void Lecture::resultatVide(const std::optional<QString> &type, const ChampConservePtr &conserve,
                           const Attributes &attributs, const PropsTexte &props, const PropsTexte &base,
                           MutableAttributedString &cible)
{
    // An attribute needs a character to sit on, so a field without result text is given one: "1"
    // for a known type, an attachment character for a kept field. A field that is neither adds
    // nothing.
    if (type)
        ajouterTexte(cible, QStringLiteral("1"), props, base, attributs.with(AttributsVL::champ(), *type));
    else if (conserve)
        ajouter(cible, QString(QChar(AttachmentCharacter)), attributs.with(AttributsVL::champConserve(), conserve));
}

bool Lecture::dansTableDesMatieres(const ChampConservePtr &champ)
{
    // Remembers the answer for the last field asked about, since successive runs of a long table
    // mostly pass the same one. A null field gives false.
    if (champ == dernierChampTable)
        return dernierChampDansTable;
    dernierChampTable = champ;
    dernierChampDansTable = champ && champ->dansTableDesMatieres();
    return dernierChampDansTable;
}

// Called when the separator of a table of contents is met, after part of the paragraph may have
// been written. It marks that part afterwards, flags the open paragraph, then looks at the
// paragraph just before for the table's title.
void Lecture::marquerDebutTable(MutableAttributedString &cible, int debutParagraphe)
{
    if (debutParagraphe < cible.length())
        cible.addAttribute(AttributsVL::tableDesMatieres(), true,
                           Range(debutParagraphe, cible.length() - debutParagraphe));
    paragrapheOuvert.tableDesMatieres = true;
    // Without a paragraph before this one there is no title to look for, and the index below would
    // fall outside the text.
    if (debutParagraphe <= 0 || debutParagraphe > cible.length())
        return;
    // The position before debutParagraphe belongs to the previous paragraph, so the range found is
    // that whole paragraph.
    const Range titre = cible.paragraphRange(Range(debutParagraphe - 1, 0));
    const QString id = cible.attribute(AttributsVL::styleParagraphe(), titre.location).toString();
    // The id stands in when the style is unknown or has no name.
    QString nom = id;
    if (const auto s = styles.find(id); s != styles.end() && !s->second.nom.isEmpty())
        nom = s->second.nom;
    // Lower case without spaces lets "TOC Heading" and "toc heading" both match "tocheading".
    nom = nom.toLower().remove(QLatin1Char(' '));
    if (nom == u"tocheading" || nom == u"contentsheading" || id == u"TOCHeading" || id == u"ContentsHeading")
        cible.addAttribute(AttributsVL::tableDesMatieres(), true, Range(titre.location, debutParagraphe - titre.location));
}

void Lecture::conserverDessin(Element e, const Attributes &attributs, MutableAttributedString &cible)
{
    // Only a drawing that holds something (an empty w:pict is nothing to keep).
    bool dessin = false;
    for (const char *nom : {"pict", "object"}) {
        // The element may be the w:pict or w:object itself, or a wrapper such as AlternateContent
        // with one deeper inside.
        const Element d = memeNom(e.name(), nom) ? e : descendant(nom, e);
        dessin = dessin || (d && d.find_child([](Element c) { return c.type() == pugi::node_element; }));
    }
    // The attachment character carries the kept XML. When nothing is worth keeping or conserver
    // gives nothing, only the remark is left.
    if (XmlConservePtr x = dessin ? conserver(e) : nullptr) {
        ajouter(cible, QString(QChar(AttachmentCharacter)), attributs.with(AttributsVL::objetConserve(), x));
        ajouterRemarque("dessin gardé mais non montré (forme d’en-tête, dessin d’ancien format…)");
    } else {
        ajouterRemarque(RemarqueAncienDessin);
    }
}

void Lecture::ajouterAppel(const AttributedString &appel, const Enveloppe &env,
                               MutableAttributedString &cible)
{
    // The call of a note is built without the attributes of what wraps the run, so an insertion or
    // deletion is added here. It goes on a copy, and only when there is one.
    if (env.revision) {
        MutableAttributedString copie(appel);
        copie.addAttribute(env.revision->first, env.revision->second, copie.fullRange());
        ajouter(cible, copie);
    } else {
        ajouter(cible, appel);
    }
}

// Walks the children in document order and adds their text to p.cible. The envelope is copied for
// each wrapper, so a link or revision ends with its element, whereas etat is shared by reference,
// because a complex field may begin in one run and end in another, across wrappers.
void Lecture::lireEnLigne(Element conteneur, const Enveloppe &env, const PropsTexte &propsPara,
                              EtatChamp &etat, int debutParagraphe, const Parcours &p)
{
    // Bounds the recursion on deeply nested files. Content that is cut off is reported; an empty
    // container loses nothing and is not.
    if (p.profondeur >= ProfondeurMax) {
        if (conteneur.first_child())
            contenuTropProfond();
        return;
    }
    // Wrappers are read one level deeper, while runs receive p unchanged.
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;

    for (Element e = conteneur.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        ++stats.elementsParcourus;
        const char *n = nomLocal(e.name());
        if (estNom(n, "r")) {
            lireSegment(e, env, propsPara, etat, debutParagraphe, p);
        } else if (estNom(n, "smartTag") || estNom(n, "customXml")) {
            lireEnLigne(e, env, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "hyperlink")) {
            Enveloppe copie = env;
            // A place in the document (w:anchor): alone, a link to it; with an address, the
            // place in that address.
            const auto ancre = attribut("anchor", e);
            const bool place = ancre && !ancre->isEmpty();
            bool externe = false;
            if (const auto id = attribut("id", e)) {
                const auto cibleLien = liensExternes.constFind(*id);
                if (cibleLien != liensExternes.constEnd()) {
                    // Made again only when the id now names another target text (the
                    // kept copy holds the text alive, so the same data is the same text).
                    LienExterne &l = liensValides[*id];
                    if (l.cible.constData() != cibleLien->constData() || l.cible.size() != cibleLien->size()) {
                        ++stats.liensFaits;
                        l.cible = *cibleLien;
                        l.url = urlValide(*cibleLien);
                    }
                    if (l.url) {
                        // The address is copied before the fragment is set, so the place goes on
                        // this link alone. Set on l.url, it would reach every later hyperlink with
                        // the same id.
                        copie.lien = l.url;
                        externe = true;
                        if (place)
                            copie.lien->setFragment(*ancre, QUrl::DecodedMode);
                    }
                }
            }
            // Also reached when the id leads to no valid address: the place is then taken as one
            // in this document.
            if (place && !externe)
                copie.lien = lienVersSignet(*ancre);
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "ins") || estNom(n, "moveTo")) {
            Enveloppe copie = env;
            copie.revision = std::make_pair(AttributsVL::insertion(), revisionDe(e));
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "del") || estNom(n, "moveFrom")) {
            Enveloppe copie = env;
            copie.revision = std::make_pair(AttributsVL::suppression(), revisionDe(e));
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
        } else if (estNom(n, "moveFromRangeStart") || estNom(n, "moveFromRangeEnd") || estNom(n, "moveToRangeStart")
                   || estNom(n, "moveToRangeEnd")) {
            // The bounds stand beside the moves, not around them, so they are read in passing and
            // change the state that revisionDe consults for the elements that follow.
            lireBorneDeplacement(e);
        } else if (estNom(n, "fldSimple")) {
            Enveloppe copie = env;
            const QString instruction = attribut("instr", e).value_or(QString());
            ++stats.instructionsAnalysees;
            copie.champ = typeChamp(instruction);
            const auto url = lienDeChamp(instruction);
            if (url)
                copie.lien = url;
            // The kept field outside, if there is one, is not lost: it becomes the parent of the
            // new field below.
            copie.conserve.reset();
            if (!copie.champ && !url && !instruction.trimmed().isEmpty()) {
                // Any other field is kept around its result.
                if (XmlConservePtr debut = conserver(e, [](Element) { return false; })) {
                    // The filter above accepts no child, so what is kept is the element with its
                    // attributes; the result is read separately as ordinary text.
                    ChampConserve::Donnees d;
                    d.instruction = instruction;
                    d.simple = true;
                    d.debut = std::move(debut);
                    // Uses env and not copie, whose kept field has just been cleared: the parent
                    // is whatever surrounds this field.
                    d.parent = champInterieur(etat, env);
                    d.numero = ++champsConserves;
                    copie.conserve = ChampConserve::creer(std::move(d));
                    remarqueChamp(*copie.conserve);
                }
            }
            // The length before and after reading shows whether the field had a result; if not,
            // resultatVide gives it a character to stand on.
            const int avant = p.cible->length();
            lireEnLigne(e, copie, propsPara, etat, debutParagraphe, interieur);
            if (p.cible->length() == avant)
                resultatVide(copie.champ, copie.conserve, attributsTexte(propsPara), propsPara, propsPara, *p.cible);
        } else if (estNom(n, "sdt")) {
            // A content control inside the paragraph (a drop-down list, a text to fill in…):
            // kept around its text.
            if (const Element contenu = enfant("sdtContent", e)) {
                // controleOuvert is saved here and put back after the content, so controls can
                // nest and text after this one does not fall inside it. If no control could be
                // made, the outer one stays in force.
                const ControleConservePtr exterieur = controleOuvert;
                const ControleConservePtr c = controleDe(e, ControleConserve::Niveau::EnLigne, exterieur);
                const int debut = p.cible->length();
                controleOuvert = c ? c : exterieur;
                lireEnLigne(contenu, env, propsPara, etat, debutParagraphe, interieur);
                controleOuvert = exterieur;
                marquerControle(*p.cible, debut, c);
            }
        } else if (estNom(n, "commentRangeStart") || estNom(n, "commentRangeEnd")) {
            lireBorneCommentaire(e, *p.cible);
        } else if (estNom(n, "bookmarkStart") || estNom(n, "bookmarkEnd")) {
            lireBorneSignet(e, *p.cible);
        } else if (estNom(n, "oMathPara") || estNom(n, "oMath")) {
            // Shown by its text, kept as it came (written back while its text stays as shown).
            const int debut = p.cible->length();
            // Inside the code of a field nothing is shown, and lireEquation writes nothing there
            // either, so there would be no text to hang the XML on.
            XmlConservePtr x = etat.dansInstruction() ? nullptr : conserver(e);
            lireEquation(e, env, propsPara, etat, interieur);
            if (!x) {
                ajouterRemarque(RemarqueEquations);
                continue;
            }
            // An equation without readable text still needs one character, or the range below
            // would be empty and the kept XML would have no place in the text.
            if (p.cible->length() == debut)
                ajouter(*p.cible, QString(QChar(AttachmentCharacter)), attributsTexte(propsPara));
            const Range plage(debut, p.cible->length() - debut);
            // The passage records the text shown for it, so a later change to that text can be
            // noticed, and takes a number of its own.
            p.cible->addAttribute(AttributsVL::passageConserve(),
                                  PassageConserve::creer(std::move(x), p.cible->string().mid(debut, plage.length),
                                                         ++passagesConserves),
                                  plage);
            ajouterRemarque(RemarqueEquationsGardees);
        }
    }
}

void Lecture::lireEquation(Element conteneur, const Enveloppe &env, const PropsTexte &propsPara,
                               const EtatChamp &etat, const Parcours &p)
{
    // Stops quietly at the depth limit, and writes nothing while the instruction of a field is
    // being read.
    if (p.profondeur >= ProfondeurMax || etat.dansInstruction())
        return;
    Parcours interieur = p;
    interieur.profondeur = p.profondeur + 1;

    for (Element e = conteneur.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        if (!memeNom(e.name(), "r")) {
            // Fractions, scripts, radicals, delimiters…: their text in document order.
            lireEquation(e, env, propsPara, etat, interieur);
            continue;
        }
        // A math run: its character properties (w:rPr; the math properties beside
        // them set nothing that is read here) and its text.
        PropsTexte props = propsPara;
        // Math and word properties share the local name rPr, so a run may hold two such elements;
        // both are applied in turn.
        for (Element rPr : enfantsNommes("rPr", e))
            appliquerTexte(rPr, theme, props);
        QString texte;
        for (Element t : enfantsNommes("t", e))
            texte += sansControles(texteDe(t));
        if (texte.isEmpty())
            continue;
        Attributes attributs = attributsTexte(props);
        // A math run does not pass through lireSegment, so the field type, link and revision of
        // the envelope are added here.
        if (env.champ)
            attributs.insert(AttributsVL::champ(), *env.champ);
        if (env.lien)
            attributs.insert(Attr::Link, *env.lien);
        if (env.revision)
            attributs.insert(env.revision->first, env.revision->second);
        ajouterTexte(*p.cible, texte, props, propsPara, attributs);
    }
}

// Gives the content of an element as a cache key, or nullopt when it is not to be cached. The view
// points into cleTampon, which the next call overwrites: use it before then.
std::optional<QByteArrayView> Lecture::cleContenu(Element e)
{
    // Longer ones are rare and cost more to compare than to read.
    constexpr size_t LongueurMax = 1024;
    if (!e)
        return std::nullopt;
    const Element racine = e.root();
    // Only elements from the documents listed in racinesParContenu are compared by content.
    if (std::find(racinesParContenu.begin(), racinesParContenu.end(), racine) == racinesParContenu.end())
        return std::nullopt;
    cleTampon.clear();
    if (!contenuElement(e, cleTampon, LongueurMax))
        return std::nullopt;
    return QByteArrayView(cleTampon.data(), qsizetype(cleTampon.size()));
}

// Works out once the full format of a run, from the properties of its paragraph and its own w:rPr,
// and shares it among the runs that have the same pair. The order is paragraph, character style,
// then direct properties.
std::shared_ptr<const Lecture::FormatSegment> Lecture::formatSegment(Element rPr, const PropsTexte &propsPara)
{
    // This view is used again by retenir at the end, so nothing called in between may refill
    // cleTampon.
    const std::optional<QByteArrayView> texte = cleContenu(rPr);
    size_t hachage = 0;
    // Without a key the format is computed and returned, but not remembered.
    if (texte) {
        hachage = hachageCourt(*texte);
        if (const std::shared_ptr<const FormatSegment> *connu = formatsRetenus.trouver(hachage, *texte, propsPara))
            return *connu;
    }

    auto nouveau = std::make_shared<FormatSegment>();
    FormatSegment &format = *nouveau;
    format.props = propsPara;
    PropsTexte &props = format.props;
    // Its character style and tracked formatting change, found in one pass.
    Element rStyle;
    // The style has to be known before the direct properties are applied, wherever w:rStyle stands
    // among the children, hence this separate pass. The first w:rStyle counts.
    for (Element c = rPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        if (!rStyle && estNom(n, "rStyle"))
            rStyle = c;
        else if (estNom(n, "rPrChange"))
            format.changement = true;
    }
    if (const char *val = valeur("val", rStyle)) {
        const QString styleCar = QString::fromUtf8(val);
        const auto it = styles.find(styleCar);
        // Recognised by its id or by its name in any case. "hyperlink" has nine letters, so the
        // size test avoids lowering longer names for nothing.
        const bool lienStyle = styleCar == u"Hyperlink"
                               || (it != styles.end() && it->second.nom.size() <= 9
                                   && it->second.nom.toLower() == u"hyperlink");
        // The look of a link style is left out of the properties; the style itself is still
        // recorded below, marked as a link.
        if (!lienStyle)
            props = avecStyleCaractere(styleCar, props);
        // A character style of the package: the run goes on naming it.
        if (it != styles.end() && it->second.type == u"character")
            format.style = styleCaractere(styleCar, propsPara, props, lienStyle);
    }
    // Must come after the style, so that what the run says itself wins.
    appliquerTexte(rPr, theme, props);
    format.attributs = attributsTexte(props);
    if (format.style)
        format.attributs.insert(AttributsVL::styleCaractere(), format.style);
    // Holds the property elements that are kept as XML to be written back, the tracked change
    // among them when it could be kept.
    format.gardees = proprietesGardees(rPr, ProprietesSegmentGardees, {"rPrChange"});
    if (format.gardees)
        format.attributs.insert(AttributsVL::proprietesSegment(), format.gardees);
    format.effets = effetActif(props);
    format.masque = props.masque.value_or(false);

    // From here the record is shared by later runs with the same key, so it must not be changed
    // after it is stored.
    if (texte)
        formatsRetenus.retenir(hachage, *texte, propsPara, nouveau);
    return nouveau;
}

// A run being read: what it is read in, its format, the attributes of the text written from
// it, and the children of its that belong to the code of the field being begun.
struct Lecture::SegmentLu {
    SegmentLu(Element run, const Enveloppe &enveloppe, const PropsTexte &proprietesPara, EtatChamp &champs,
              int debut, const Parcours &parcours, std::shared_ptr<const FormatSegment> formatLu)
        : r(run), env(enveloppe), propsPara(proprietesPara), etat(champs), debutParagraphe(debut), p(parcours),
          cible(*parcours.cible), format(std::move(formatLu)), props(format->props)
    {
    }
    // The references below belong to the caller, so a SegmentLu must not outlive the call of
    // lireSegment that made it.
    Element r;
    const Enveloppe &env;
    const PropsTexte &propsPara;
    EtatChamp &etat;
    int debutParagraphe;
    const Parcours &p;
    MutableAttributedString &cible;
    // Properties: paragraph's, then the character style chain, then the run's own.
    std::shared_ptr<const FormatSegment> format;
    // Refers into *format. Members are initialised in the order they are declared, so format has
    // to stay above it; holding the shared pointer keeps the properties alive.
    const PropsTexte &props;
    // The run's attributes with those of what wraps it, and those of the text written from
    // here (attributsCourants).
    Attributes attributs;
    Attributes courants;
    // After the reference of a note with its own mark: the text is that mark (its key).
    std::optional<int> appelPropre;
    // The children that belong to the code of the field being begun, and their run kept
    // with them when that code is complete or the run ends.
    std::vector<Element> enCode;
};

// Called for each run and not from formatSegment, so a format taken from the cache raises its
// remarks as well.
void Lecture::remarquesDuFormat(const FormatSegment &format)
{
    // A tracked formatting change.
    if (format.changement)
        ajouterRemarque(format.gardees && format.gardees->elements().contains(QStringLiteral("rPrChange"))
                            ? RemarqueMiseEnFormeGardee
                            : RemarqueMiseEnForme);
    if (format.effets)
        ajouterRemarque(RemarqueEffets);
    if (format.masque)
        ajouterRemarque(RemarqueMasque);
}

// Adds what surrounds the run to its own format. The envelope comes first for both the field type
// and the link; the complex field whose result is being read fills in only what the envelope
// leaves open.
Attributes Lecture::attributsSegment(const FormatSegment &format, const Enveloppe &env, const EtatChamp &etat)
{
    Attributes attributs = format.attributs;
    const ChampOuvert *ouvert = etat.resultat();
    std::optional<QString> champ = env.champ;
    if (!champ && ouvert)
        champ = ouvert->type;
    if (champ)
        attributs.insert(AttributsVL::champ(), *champ);
    std::optional<QUrl> lien = env.lien;
    if (!lien && ouvert)
        lien = ouvert->lien;
    if (lien)
        attributs.insert(Attr::Link, *lien);
    if (env.revision)
        attributs.insert(env.revision->first, env.revision->second);
    return attributs;
}

// Starts again from s.attributs each time, so the mark of a field that has ended does not linger.
// It also flags the open paragraph when the text lies in a table of contents.
Attributes Lecture::attributsCourants(const SegmentLu &s)
{
    const ChampConservePtr c = champInterieur(s.etat, s.env);
    if (!c)
        return s.attributs;
    if (!dansTableDesMatieres(c))
        return s.attributs.with(AttributsVL::champConserve(), c);
    paragrapheOuvert.tableDesMatieres = true;
    return s.attributs.with(AttributsVL::champConserve(), c).with(AttributsVL::tableDesMatieres(), true);
}

// Moves the collected children into the code of the open field as one kept run. It does nothing
// once the field has left its code, so it must be called before analyserChamp.
void Lecture::verserCode(SegmentLu &s)
{
    if (s.enCode.empty() || !s.etat.dansInstruction())
        return;
    ChampOuvert &o = s.etat.pile.back();
    if (o.codeEntier) {
        // Keeps the properties of the run with the chosen children only: a run may also hold text
        // from before the field or after its separator.
        XmlConservePtr x = conserver(s.r, [&](Element c) {
            return estNom(nomLocal(c.name()), "rPr") || std::find(s.enCode.begin(), s.enCode.end(), c) != s.enCode.end();
        });
        // One missing piece makes the code incomplete, and analyserChamp then gives up keeping the
        // field.
        if (x)
            o.code.push_back(std::move(x));
        else
            o.codeEntier = false;
    }
    // Emptied even when nothing was kept, so these children cannot go into the code of a later
    // field.
    s.enCode.clear();
}

// Settles the format and attributes first, then reads the children in order. A field can begin,
// change or end in the middle of the run, which is why s.courants is separate from s.attributs.
void Lecture::lireSegment(Element r, const Enveloppe &env, const PropsTexte &propsPara,
                              EtatChamp &etat, int debutParagraphe, const Parcours &p)
{
    SegmentLu s(r, env, propsPara, etat, debutParagraphe, p, formatSegment(enfant("rPr", r), propsPara));
    remarquesDuFormat(*s.format);
    s.attributs = attributsSegment(*s.format, env, etat);
    // Those of the text written from here: with the kept field around it, which a field
    // beginning or ending inside the run changes.
    s.courants = attributsCourants(s);

    // Children.
    for (Element e = r.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(e.name());
        if (estNom(n, "rPr"))
            continue; // read above
        // Field marks and instruction text are let through because they change the state of the
        // field; they add themselves to enCode where needed.
        if (etat.dansInstruction() && !estNom(n, "fldChar") && !estNom(n, "instrText") && !estNom(n, "delInstrText")) {
            // Part of a field's code (its instruction, or a field nested in it): kept as it came,
            // nothing of it shown.
            s.enCode.push_back(e);
            continue;
        }
        lireDansSegment(e, n, s);
    }
    // A code may go on in the next run, but enCode holds children of this one, so they are handed
    // over before s disappears.
    verserCode(s);
}

void Lecture::lireDansSegment(Element e, const char *n, SegmentLu &s)
{
    MutableAttributedString &cible = s.cible;
    // A note's call or mark with the character style of its run.
    const auto avecStyle = [&](Attributes a) {
        if (s.format->style)
            a.insert(AttributsVL::styleCaractere(), s.format->style);
        return a;
    };
    const auto ecrire = [&](const QString &texte) {
        if (!texte.isEmpty())
            ajouterTexte(cible, texte, s.props, s.propsPara, s.courants);
    };
    if (estNom(n, "t") || estNom(n, "delText")) {
        // True for the first text of a note that has a mark of its own, while nothing has been
        // written since debutMarqueNote: that text may begin with the mark.
        if (s.p.noteCourante < 0 && cible.length() == debutMarqueNote)
            lireMarqueNote(e, s);
        else
            ajouterTexteDe(cible, e, s.props, s.propsPara, s.courants);
    } else if (estNom(n, "tab")) {
        ecrire(QStringLiteral("\t"));
    } else if (estNom(n, "br")) {
        const auto type = attribut("type", e);
        // A break is a line separator by default. Page and column breaks become form feed and
        // vertical tab only when s.p.blocs is empty; elsewhere they too end as line separators.
        QChar c(0x2028);
        if (type && *type == u"page" && s.p.blocs.isEmpty())
            c = QChar(0x0C);
        else if (type && *type == u"column" && s.p.blocs.isEmpty())
            c = QChar(0x0B);
        ecrire(QString(c));
    } else if (estNom(n, "cr")) {
        ecrire(QString(QChar(0x2028)));
    } else if (estNom(n, "noBreakHyphen")) {
        ecrire(QString(QChar(0x2011)));
    } else if (estNom(n, "softHyphen")) {
        ecrire(QString(QChar(0x00AD)));
    } else if (estNom(n, "sym")) {
        // Shown by the character it stands for, written back as it came.
        const int debut = cible.length();
        symbole(e, s.props, s.propsPara, s.etat, s.courants, cible);
        if (cible.length() > debut)
            if (XmlConservePtr x = conserver(e))
                cible.addAttribute(AttributsVL::passageConserve(),
                                   PassageConserve::creer(std::move(x), cible.string().mid(debut),
                                                          ++passagesConserves, PassageConserve::Place::Segment),
                                   Range(debut, cible.length() - debut));
    } else if (estNom(n, "fldChar")) {
        lireCaractereChamp(e, s);
    } else if (estNom(n, "instrText") || estNom(n, "delInstrText")) {
        if (s.etat.dansInstruction()) {
            // Only the text at the field's own level goes into the instruction. That of a nested
            // field is kept in the code, but would garble the words read by typeChamp and
            // lienDeChamp.
            ChampOuvert &o = s.etat.pile.back();
            if (o.imbrication == 0)
                o.instruction.append(texteDe(e));
            s.enCode.push_back(e);
        }
    } else if (estNom(n, "drawing")) {
        lireDessin(e, cible, s.debutParagraphe, s.env, s.courants);
    } else if (estNom(n, "AlternateContent")) {
        // The drawing of a Choice is read as a picture when there is one; otherwise the whole
        // element goes to conserverDessin.
        const Element choix = choixAvecDessin(enfantsNommes("Choice", e));
        if (choix)
            lireDessin(descendant("drawing", choix), cible, s.debutParagraphe, s.env, s.courants, e);
        else
            conserverDessin(e, s.courants, cible);
    } else if (estNom(n, "pict") || estNom(n, "object")) {
        conserverDessin(e, s.courants, cible);
    } else if (estNom(n, "commentReference")) {
        lireReferenceCommentaire(e, cible);
    } else if (estNom(n, "footnoteReference")) {
        lireAppelNote(e, s);
    } else if (estNom(n, "endnoteReference")) {
        // (A call of an endnote the package does not hold shows nothing.)
        if (const auto id = entier(valeur("id", e)); id && *id > 0 && notesFinXML.contains(QString::number(*id)))
            ajouterAppel(avecStyleDuRun(appelNoteFin(*id, s.props), s.format->style), s.env, cible);
    } else if (estNom(n, "endnoteRef")) {
        // The mark is written only while an endnote is being read, raised whatever the run itself
        // says.
        if (s.p.noteFin > 0) {
            PropsTexte eleve = s.props;
            eleve.position = 1;
            ajouter(cible, libelleNoteFin(s.p.noteFin),
                    avecStyle(attributsTexte(eleve).with(AttributsVL::appelNoteFin(), s.p.noteFin)));
        }
    } else if (estNom(n, "ruby")) {
        // The base text stays in the line; the annotation above it is not shown. Its run (its
        // properties and the ruby) is kept as it came over the base text.
        QString annotation;
        // The annotation is gathered only to know whether there is one to mention in the remarks.
        texteBrut(enfant("rt", e), annotation, s.p.profondeur);
        const int debut = cible.length();
        XmlConservePtr x = conserver(s.r, [e](Element c) { return c == e || estNom(nomLocal(c.name()), "rPr"); });
        if (!annotation.isEmpty())
            ajouterRemarque(x ? RemarqueRubyGardee : RemarqueRuby);
        if (const Element base = enfant("rubyBase", e)) {
            // The base holds runs of its own, read one level deeper with the properties of this
            // run in the place of the paragraph's, so they inherit its size or colour.
            Parcours interieur = s.p;
            interieur.profondeur = s.p.profondeur + 1;
            lireEnLigne(base, s.env, s.props, s.etat, s.debutParagraphe, interieur);
        }
        if (x) {
            // An empty base gets an attachment character, so that the kept ruby has something to
            // cover.
            if (cible.length() == debut)
                ajouter(cible, QString(QChar(AttachmentCharacter)), s.courants);
            cible.addAttribute(AttributsVL::passageConserve(),
                               PassageConserve::creer(std::move(x), cible.string().mid(debut), ++passagesConserves),
                               Range(debut, cible.length() - debut));
        }
    } else if (estNom(n, "footnoteRef")) {
        if (!s.p.horsNote && s.p.noteCourante > 0) {
            // The number stands at the very start of the note, which marqueNoteLue records.
            if (cible.length() == debutMarqueNote)
                marqueNoteLue = true;
            PropsTexte eleve = s.props;
            eleve.position = 1;
            ajouter(cible, QString::number(s.p.noteCourante), avecStyle(attributsTexte(eleve)));
        }
    }
}

// Splits the first text of a note into its mark and the rest. With the mark "*" and the text "*
// See", "*" is written raised and " See" in the format of the run. A text that does not begin with
// the mark is written whole as it is.
void Lecture::lireMarqueNote(Element t, SegmentLu &s)
{
    const QString texte = sansControles(texteDe(t));
    const QString marque = marquesNotes.value(s.p.noteCourante);
    // The test for an empty mark is needed because every text starts with an empty string; n is
    // then 0 and nothing is raised.
    const qsizetype n = !marque.isEmpty() && texte.startsWith(marque) ? marque.size() : 0;
    if (n > 0) {
        PropsTexte eleve = s.props;
        eleve.position = 1;
        ajouterTexte(s.cible, marque, eleve, s.propsPara, s.courants.mergedWith(attributsTexte(eleve)));
    }
    if (n < texte.size())
        ajouterTexte(s.cible, texte.mid(n), s.props, s.propsPara, s.courants);
    // Cleared so that only the first text of the note is compared with its mark.
    debutMarqueNote = -1;
}

// Follows a complex field through begin, separate and end. Fields nested in a result are pushed on
// the pile; those nested in a code are only counted in imbrication. For a begin, a nested begin, a
// nested end, then a separate, the count goes 0, 1, 0, and the separate belongs to the outer
// field.
void Lecture::lireCaractereChamp(Element fldChar, SegmentLu &s)
{
    EtatChamp &etat = s.etat;
    MutableAttributedString &cible = s.cible;
    const char *type = valeur("fldCharType", fldChar);
    if (valeurEst(type, "begin")) {
        if (etat.dansInstruction()) {
            ++etat.pile.back().imbrication;
            s.enCode.push_back(fldChar);
        } else {
            ChampOuvert o;
            // Taken before the field is pushed, or the field would be found as its own parent.
            o.parent = champInterieur(etat, s.env);
            o.debut = conserver(fldChar);
            // Without its begin mark the field could not be written back whole, so its code counts
            // as incomplete from the start.
            o.codeEntier = o.debut != nullptr;
            // Fields nested deeper than any document has are left as text.
            if (etat.pile.size() < size_t(ProfondeurMax))
                etat.pile.push_back(std::move(o));
        }
    } else if (valeurEst(type, "separate")) {
        if (etat.dansInstruction()) {
            ChampOuvert &o = etat.pile.back();
            if (o.imbrication > 0) {
                s.enCode.push_back(fldChar);
            } else {
                // The order matters: the last children must join the code before analyserChamp
                // copies it and takes the field out of its instruction.
                verserCode(s);
                analyserChamp(o, true);
                // Compared with the length at the end mark to see whether any result was written.
                o.debutResultat = cible.length();
                // Only a field without a kept field around it opens the table; one inside it must
                // not mark a title again.
                if (o.conserve && !o.parent && dansTableDesMatieres(o.conserve))
                    marquerDebutTable(cible, s.debutParagraphe);
            }
        }
    } else if (valeurEst(type, "end")) {
        // This end closes a field nested in the code, so it is kept as part of that code and the
        // outer field stays open.
        if (etat.dansInstruction() && etat.pile.back().imbrication > 0) {
            --etat.pile.back().imbrication;
            s.enCode.push_back(fldChar);
        } else if (!etat.pile.empty()) {
            verserCode(s);
            // Taken off the pile first, so that attributsCourants below describes what surrounds
            // the field and not the field itself.
            ChampOuvert o = std::move(etat.pile.back());
            etat.pile.pop_back();
            // A field without separator has not been analysed yet, and resultatVide needs its type
            // or its kept form.
            if (!o.enResultat)
                analyserChamp(o, false);
            // A field with nothing for its result.
            if (o.debutResultat < 0 || o.debutResultat == cible.length())
                resultatVide(o.type, o.conserve, attributsCourants(s), s.props, s.propsPara, cible);
        }
    } else {
        // A w:fldChar of no known type ends every field.
        s.enCode.clear();
        etat.pile.clear();
    }
    // The innermost field may have changed. Recomputing drops the call of a note with its own
    // mark, so that attribute is put back after.
    s.courants = attributsCourants(s);
    if (s.appelPropre)
        s.courants = s.courants.with(AttributsVL::appelNote(), *s.appelPropre);
}

void Lecture::lireReferenceCommentaire(Element reference, MutableAttributedString &cible)
{
    const auto texteId = attribut("id", reference);
    const auto id = texteId ? entier(*texteId) : std::nullopt;
    // A reference to a comment that was not read, or without a numeric id, is ignored.
    if (!id || !resultat.commentaires.contains(*id))
        return;
    // A comment that already has a range, placed or still open, gets nothing more from its
    // reference. The others are comments on a point; one that has to wait stores the address of
    // cible, which must stay valid until it is placed.
    if (!commentairesPoses.contains(*id) && !debutsCommentaires.contains(*id)) {
        // A comment on a point marks the character before it, or the next one when that
        // one is another comment's.
        if (!cible.isEmpty() && !cible.attribute(AttributsVL::commentaire(), cible.length() - 1).isValid())
            marquerAuPoint(*id, cible.length() - 1, Commentaire::Point::ApresSonCaractere, cible);
        else
            commentairesAuPoint.push_back(CommentaireAuPoint{*id, &cible, cible.length()});
    }
}

// Reads a footnote call, either numbered or with a mark of its own. In the second case nothing is
// written here: the mark is ordinary text further on in the run, and it becomes the call through
// the attribute set on s.courants.
void Lecture::lireAppelNote(Element reference, SegmentLu &s)
{
    const auto id = attribut("id", reference);
    if (!id)
        return;
    // A note called by a mark of its own: the text that follows in the run, before another
    // call, is its mark (a run that holds none calls it by a number, as any note).
    bool marque = false;
    QString texteMarque;
    // A switch value that cannot be read counts as on; an absent attribute means a numbered call.
    if (const char *propre = valeur("customMarkFollows", reference); propre && interrupteur(propre).value_or(true)) {
        // Skips to the first text that is not empty, then joins the texts that follow without a
        // break. After the reference, "*", "a", a tab and "b" give the mark "*a". Another footnote
        // reference ends the search even before a text is found.
        for (Element suite = reference.next_sibling(); suite; suite = suite.next_sibling()) {
            if (memeNom(suite.name(), "t") && *suite.text().get()) {
                marque = true;
                texteMarque += sansControles(texteDe(suite));
            } else if (marque || memeNom(suite.name(), "footnoteReference")) {
                break;
            }
        }
    }
    if (marque) {
        s.appelPropre = noteAppelee(*id, true, texteMarque);
        // Read by the rest of the run: the text elements that follow are written with this
        // attribute, and lireCaractereChamp restores it when a field changes the attributes.
        s.courants = s.courants.with(AttributsVL::appelNote(), *s.appelPropre);
    } else {
        ajouterAppel(avecStyleDuRun(appelNote(*id, s.props), s.format->style), s.env, s.cible);
    }
}
