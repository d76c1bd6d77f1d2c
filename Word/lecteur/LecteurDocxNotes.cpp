// Footnote references (numbers in order of first reference, note texts read once)
// and comment ranges.
#include "Word/lecteur/LecteurDocxLecture.h"

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const char *const RemarqueImbriques = "commentaires imbriqués : un seul gardé par passage";

} // namespace

AttributedString Lecture::appelNote(const QString &id, const PropsTexte &props)
{
    // Number in order of first reference.
    int numero = numeroNote.value(id, 0);
    if (numero == 0) {
        numero = int(numeroNote.size()) + 1;
        numeroNote.insert(id, numero);
    }

    // The note's text, read once. A note met while another note is being read
    // (a note referring to itself or to another note) waits until that one is done,
    // so the reading never recurses.
    if (!notes.contains(numero) && !notesDemandees.contains(numero) && notesXML.contains(id)) {
        notesDemandees.insert(numero);
        notesEnAttente.append(id);
        if (!lectureNotes) {
            lectureNotes = true;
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
                oublierDebutsCommentaires(&texte);
                notes.insert(n, texte.copy());
            }
            liens = sauveLiens;
            liensExternes = sauveExternes;
            lectureNotes = false;
        }
    }

    // The raised number.
    PropsTexte eleve = props;
    eleve.position = 1;
    return AttributedString(QString::number(numero),
                            attributsTexte(eleve).with(AttributsVL::appelNote(), numero));
}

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
    const DebutCommentaire debut = *it;
    debutsCommentaires.erase(it);
    if (debut.texte != &cible)
        return;
    marquerCommentaire(*id, debut.position, cible.length() - debut.position, cible);
}

void Lecture::marquerCommentaire(int id, int debut, int longueur, MutableAttributedString &cible)
{
    if (longueur <= 0 || debut < 0 || debut >= cible.length())
        return;
    const Range plage(debut, std::min(longueur, cible.length() - debut));
    std::vector<Range> libres;
    bool dejaPris = false;
    cible.enumerateAttribute(AttributsVL::commentaire(), plage, 0,
                             [&](const AttributeValue &v, Range r, bool &) {
                                 if (v.isValid())
                                     dejaPris = true;
                                 else
                                     libres.push_back(r);
                             });
    for (const Range &r : libres)
        cible.addAttribute(AttributsVL::commentaire(), id, r);
    if (dejaPris)
        ajouterRemarque(RemarqueImbriques);
    commentairesPoses.insert(id);
}
