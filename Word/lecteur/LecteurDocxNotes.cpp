// Footnote references (numbers in order of first reference, note texts read once)
// and comment ranges.
#include "Word/lecteur/LecteurDocxLecture.h"

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const char *const RemarqueImbriques = "commentaires imbriqués : un seul gardé par passage";

} // namespace

// Resolves the number first, through noteAppelee, which may read the whole note text on the way,
// then returns only the mark to show. The attribute carries the same number as the text, and it is
// the key under which the note's text stands in notes.
AttributedString Lecture::appelNote(const QString &id, const PropsTexte &props)
{
    const int numero = noteAppelee(id, false);
    // The raised number.
    PropsTexte eleve = props;
    eleve.position = 1;
    return AttributedString(QString::number(numero),
                            attributsTexte(eleve).with(AttributsVL::appelNote(), numero));
}

// Returns the key of the note, the same one at each reference to an id. With both counters at 0,
// an ordinary note gets 1, a note with its own mark then gets -1, and the next ordinary one gets
// 2, so marked notes leave no gap in the numbers shown.
int Lecture::noteAppelee(const QString &id, bool marquePropre, const QString &marque)
{
    // Number in order of first reference; a note with its own mark takes none, but a key of
    // its own below zero.
    int numero = numeroNote.value(id, 0);
    // Zero can mean "not met yet" because both counters are incremented before use. On a later
    // reference the first number stands, whatever marquePropre and marque say then.
    if (numero == 0) {
        numero = marquePropre ? -++notesMarquees : ++notesNumerotees;
        numeroNote.insert(id, numero);
        if (marquePropre && !marque.isEmpty())
            marquesNotes.insert(numero, marque);
    }

    // The note's text, read once. A note met while another note is being read
    // (a note referring to itself or to another note) waits until that one is done,
    // so the reading never recurses.
    if (!notes.contains(numero) && !notesDemandees.contains(numero) && notesXML.contains(id)) {
        // Entered before the reading starts, so that a reference to this note inside its own text
        // does not queue it again.
        notesDemandees.insert(numero);
        notesEnAttente.append(id);
        // Only the outermost call empties the queue. Calls that come from lireBlocs below add
        // their id and return their number at once, before the text is read.
        if (!lectureNotes) {
            lectureNotes = true;
            // Relationship ids belong to one part of the package: the same id may name another
            // target in the footnotes than in the body. The caller's tables are put back once the
            // queue is empty.
            const auto sauveLiens = liens;
            const auto sauveExternes = liensExternes;
            lireRelations(QStringLiteral("word/_rels/footnotes.xml.rels"));
            while (!notesEnAttente.isEmpty()) {
                const QString suivante = notesEnAttente.takeFirst();
                const int n = numeroNote.value(suivante);
                ++stats.notesLues;
                MutableAttributedString texte;
                Parcours p;
                p.cible = &texte;
                p.noteCourante = n;
                p.horsNote = false;
                lireBlocs(notesXML.value(suivante), p);
                // A comment start keeps the address of its text, and this text ends with this turn
                // of the loop. A start left behind would point to nothing, or seem to match a
                // later text at the same address.
                oublierDebutsCommentaires(&texte);
                notes.insert(n, texte.copy());
            }
            liens = sauveLiens;
            liensExternes = sauveExternes;
            lectureNotes = false;
        }
    }
    return numero;
}

QString Lecture::libelleNoteFin(int id) const
{
    // Endnotes are numbered in lower-case Roman numerals unless the settings say otherwise.
    const QString format = formatNotesFin.isEmpty() ? QStringLiteral("lowerRoman") : formatNotesFin;
    return LecteurDocx::libelleNombre(numeroNoteFin.value(id, 1), format);
}

AttributedString Lecture::appelNoteFin(int id, const PropsTexte &props)
{
    // The size is read before the insertion, so the first endnote called gets 1 and the second 2.
    // The numbers stay distinct as long as nothing is taken out of the map.
    if (!numeroNoteFin.contains(id))
        numeroNoteFin.insert(id, int(numeroNoteFin.size()) + 1);

    // Its text, read once; one called from an endnote being read waits for it (see appelNote).
    const QString cle = QString::number(id);
    if (!notesFin.contains(id) && !notesFinEnAttente.contains(id) && notesFinXML.contains(cle)) {
        notesFinEnAttente.append(id);
        if (!lectureNotesFin) {
            lectureNotesFin = true;
            ajouterRemarque("notes de fin gardées : seuls leurs appels sont montrés");
            const auto sauveLiens = liens;
            const auto sauveExternes = liensExternes;
            lireRelations(QStringLiteral("word/_rels/endnotes.xml.rels"));
            // Walked by index, with the size read again each turn, because lireBlocs may append to
            // the list. Ids stay in it until the end: that is how an endnote calling itself is
            // found to be already asked for.
            for (qsizetype i = 0; i < notesFinEnAttente.size(); ++i) {
                const int suivante = notesFinEnAttente[i];
                ++stats.notesLues;
                MutableAttributedString texte;
                Parcours p;
                p.cible = &texte;
                p.noteFin = suivante;
                lireBlocs(notesFinXML.value(QString::number(suivante)), p);
                oublierDebutsCommentaires(&texte);
                notesFin.insert(suivante, texte.copy());
            }
            notesFinEnAttente.clear();
            liens = sauveLiens;
            liensExternes = sauveExternes;
            lectureNotesFin = false;
        }
    }

    PropsTexte eleve = props;
    eleve.position = 1;
    // The attribute holds the endnote's id, the key of notesFin, while the text shows its label:
    // the fourth one called reads "iv" by default.
    return AttributedString(libelleNoteFin(id), attributsTexte(eleve).with(AttributsVL::appelNoteFin(), id));
}

// A start only records the text and its length so far; the end turns that into a range. A start at
// length 5 and an end at length 12 mark 7 characters from position 5. A start met twice keeps its
// later position.
void Lecture::lireBorneCommentaire(Element borne, MutableAttributedString &cible)
{
    const auto texteId = attribut("id", borne);
    const auto id = texteId ? entier(*texteId) : std::nullopt;
    if (!id || !resultat.commentaires.contains(*id))
        return;
    if (memeNom(borne.name(), "commentRangeStart")) {
        debutsCommentaires.insert(*id, DebutCommentaire{&cible, cible.length()});
        return;
    }
    if (!memeNom(borne.name(), "commentRangeEnd"))
        return;
    const auto it = debutsCommentaires.find(*id);
    if (it == debutsCommentaires.end())
        return;
    // Copied because the erase invalidates the iterator. The start is used up even when the end
    // lies in another text, where its position would mean nothing.
    const DebutCommentaire debut = *it;
    debutsCommentaires.erase(it);
    if (debut.texte != &cible)
        return;
    marquerCommentaire(*id, debut.position, cible.length() - debut.position, cible);
}

// A character holds one comment id, and the first one laid keeps it. For a comment over 10 to 20
// where 12 to 15 is taken, only 10 to 12 and 15 to 20 get the new id, and a remark is added.
void Lecture::marquerCommentaire(int id, int debut, int longueur, MutableAttributedString &cible)
{
    if (longueur <= 0 || debut < 0 || debut >= cible.length())
        return;
    const Range plage(debut, std::min(longueur, cible.length() - debut));
    std::vector<Range> libres;
    QSet<int> presents;
    cible.enumerateAttribute(AttributsVL::commentaire(), plage, 0,
                             [&](const AttributeValue &v, Range r, bool &) {
                                 if (v.isInt())
                                     presents.insert(int(v.toInt()));
                                 else if (v.isValid())
                                     presents.insert(-1);
                                 else
                                     libres.push_back(r);
                             });
    // A comment on exactly another's passage (a reply, or a second comment on it) shares it.
    if (libres.empty() && presents.size() == 1 && *presents.begin() != id) {
        const int autre = *presents.begin();
        Range passage;
        // The enumeration above was cut to plage, so the other comment's real extent is asked for
        // over the whole text. A comment on 5 to 10 inside one on 0 to 20 fails the comparison and
        // does not become its child.
        cible.attribute(AttributsVL::commentaire(), plage.location, &passage, cible.fullRange());
        if (passage == plage && resultat.commentaires.contains(id) && resultat.commentaires.contains(autre)) {
            Commentaire &c = resultat.commentaires[id];
            // The reply flag survives only if the parent already recorded is the comment found on
            // this passage.
            if (c.parent != autre)
                c.reponse = false;
            c.parent = autre;
            commentairesPoses.insert(id);
            return;
        }
    }
    for (const Range &r : libres)
        cible.addAttribute(AttributsVL::commentaire(), id, r);
    if (!presents.isEmpty())
        ajouterRemarque(RemarqueImbriques);
    commentairesPoses.insert(id);
}

void Lecture::marquerAuPoint(int id, int position, Commentaire::Point point, MutableAttributedString &cible)
{
    marquerCommentaire(id, position, 1, cible);
    const AttributeValue marque = cible.attribute(AttributsVL::commentaire(), position);
    // The character may already belong to another comment, in which case marquerCommentaire did
    // not put this id on it and the point is not recorded.
    if (marque.isInt() && marque.toInt() == id)
        resultat.commentaires[id].point = point;
}

// Bookmarks are matched by id but kept apart by text: textesSignets tells which text an open id
// belongs to, and that text's entry in signetsTextes holds its open bookmarks and its waiting
// places. An end whose start was refused finds no id and is ignored.
void Lecture::lireBorneSignet(Element borne, MutableAttributedString &cible)
{
    const auto id = attribut("id", borne);
    if (!id)
        return;
    if (memeNom(borne.name(), "bookmarkStart")) {
        const auto nom = attribut("name", borne);
        // Bookmarks of table columns (w:colFirst) are not kept, nor a second one of a name, nor
        // one more inside as many as a character may lie in.
        if (!nom || nom->isEmpty() || attribut("colFirst", borne) || signetsParNom.contains(*nom)
            || textesSignets.contains(*id) || stats.travailSignets >= TravailSignetsMax)
            return;
        SignetsTexte *s = signetsDe(cible);
        if (!s) {
            SignetsTexte nouveau;
            nouveau.texte = &cible;
            signetsTextes.push_back(std::move(nouveau));
            s = &signetsTextes.back();
        }
        if (s->ouverts.size() >= SignetsImbriquesMax)
            return;
        // The name is taken only once the bookmark is accepted, so one refused for its depth
        // leaves the name free for a later one.
        signetsParNom.insert(*nom);
        textesSignets.insert(*id, &cible);
        s->ouverts.push_back(SignetsTexte::Ouvert{*id, std::make_shared<const Signet>(Signet{*nom}), cible.length()});
        recalculerSignets(*s);
        return;
    }
    const auto texte = textesSignets.constFind(*id);
    if (texte == textesSignets.constEnd())
        return;
    SignetsTexte *s = nullptr;
    for (SignetsTexte &t : signetsTextes)
        if (t.texte == *texte)
            s = &t;
    textesSignets.erase(texte);
    if (!s)
        return;
    const auto ouvert = std::find_if(s->ouverts.begin(), s->ouverts.end(),
                                     [&](const SignetsTexte::Ouvert &o) { return o.id == *id; });
    if (ouvert == s->ouverts.end())
        return;
    // Nothing was appended to its text since it began: a place.
    if (s->texte->length() == ouvert->position)
        s->points.push_back(std::make_shared<const Signet>(Signet{ouvert->signet->nom, true}));
    s->ouverts.erase(ouvert);
    recalculerSignets(*s);
}

// The pointer returned leads into signetsTextes and holds only until an entry is added or removed
// there.
Lecture::SignetsTexte *Lecture::signetsDe(const MutableAttributedString &texte)
{
    for (SignetsTexte &s : signetsTextes)
        if (s.texte == &texte)
            return &s;
    return nullptr;
}

// To be called after each change to ouverts, since valeur and seul are built from it. The work
// counted grows with the depth: opening three bookmarks inside each other costs 2 + 3 + 4 = 9.
// Once the total reaches TravailSignetsMax, lireBorneSignet opens no more, but still closes those
// open.
void Lecture::recalculerSignets(SignetsTexte &s)
{
    stats.travailSignets += qint64(s.ouverts.size()) + 1;
    if (s.ouverts.empty()) {
        s.valeur.reset();
        s.seul = Attributes();
    } else {
        std::vector<SignetPtr> liste;
        liste.reserve(s.ouverts.size());
        for (const SignetsTexte::Ouvert &o : s.ouverts)
            liste.push_back(o.signet);
        s.valeur = std::make_shared<const Signets>(std::move(liste));
        s.seul = Attributes{{AttributsVL::signets(), s.valeur}};
    }
    s.paragraphe = Attributes();
    s.paragrapheAvec = Attributes();
}

// Uses up the waiting places: they are moved into the list after the open bookmarks and then
// cleared, so they land on one set of attributes only. Those beyond SignetsImbriquesMax are
// dropped.
Attributes Lecture::avecPoints(SignetsTexte &s, const Attributes &attributs)
{
    std::vector<SignetPtr> liste = s.valeur ? s.valeur->liste() : std::vector<SignetPtr>();
    for (SignetPtr &p : s.points)
        if (liste.size() < SignetsImbriquesMax)
            liste.push_back(std::move(p));
    s.points.clear();
    stats.travailSignets += qint64(liste.size());
    return attributs.with(AttributsVL::signets(), std::make_shared<const Signets>(std::move(liste)));
}

// Places still waiting have no character after them to sit on, so they go on the last one: index
// 11 in a text of 12. In an empty text they are dropped.
void Lecture::finirSignets(MutableAttributedString &texte)
{
    SignetsTexte *s = signetsDe(texte);
    if (!s)
        return;
    // Those still open end with the text.
    for (const SignetsTexte::Ouvert &o : s->ouverts)
        textesSignets.remove(o.id);
    if (!s->points.empty() && !texte.isEmpty()) {
        const int dernier = texte.length() - 1;
        std::vector<SignetPtr> liste;
        // addAttribute replaces the value, so the bookmarks already on that character are taken
        // over first.
        if (const auto deja = texte.attribute(AttributsVL::signets(), dernier).object<Signets>())
            liste = deja->liste();
        for (SignetPtr &p : s->points)
            if (liste.size() < SignetsImbriquesMax)
                liste.push_back(std::move(p));
        stats.travailSignets += qint64(liste.size());
        texte.addAttribute(AttributsVL::signets(), std::make_shared<const Signets>(std::move(liste)), Range(dernier, 1));
    }
    // Comes last, as s points into the vector and is no longer valid after the erase.
    signetsTextes.erase(signetsTextes.begin() + (s - signetsTextes.data()));
}
