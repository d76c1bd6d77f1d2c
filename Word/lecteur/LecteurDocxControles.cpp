// Content controls (w:sdt): around paragraphs and tables, inside a paragraph, around table cells
// and rows. Each is kept as it came (its properties, the properties of its end) around the text it
// holds, to be written back around that text; the text itself is read as any other.
#include "Word/lecteur/LecteurDocxLecture.h"

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

const char *const RemarqueGardes = "contrôles de contenu (listes déroulantes, textes à remplir…) gardés autour de leur texte, mais non montrés";
const char *const RemarquePerdus = "contrôles de contenu non repris (leur texte est gardé)";

} // namespace

ControleConservePtr Lecture::controleDe(Element sdt, ControleConserve::Niveau niveau, const ControleConservePtr &parent)
{
    const Element sdtPr = enfant("sdtPr", sdt);
    ControleConserve::Donnees d;
    d.niveau = niveau;
    d.proprietes = sdtPr ? conserver(sdtPr) : XmlConserve::creer(QStringLiteral("<w:sdtPr/>"));
    if (!d.proprietes) {
        ajouterRemarque(RemarquePerdus);
        return nullptr;
    }
    // While it shows its placeholder: its properties without saying so, for when it is filled in,
    // and the placeholder's text.
    if (enfant("showingPlcHdr", sdtPr)) {
        d.proprietesRemplies = conserver(sdtPr, [](Element c) { return !memeNom(c.name(), "showingPlcHdr"); });
        QString aide;
        texteBrut(enfant("sdtContent", sdt), aide, 0);
        d.aide = ControleConserve::texteComparable(aide);
    }
    if (const Element fin = enfant("sdtEndPr", sdt))
        d.fin = conserver(fin);
    d.parent = parent;
    d.numero = ++controlesConserves;
    ajouterRemarque(RemarqueGardes);
    return ControleConserve::creer(std::move(d));
}

void Lecture::marquerControle(MutableAttributedString &cible, int debut, const ControleConservePtr &controle)
{
    if (!controle || debut >= cible.length())
        return;
    std::vector<Range> libres;
    cible.enumerateAttribute(AttributsVL::controle(), Range(debut, cible.length() - debut), 0,
                             [&](const AttributeValue &v, Range r, bool &) {
                                 if (!v.isValid())
                                     libres.push_back(r);
                             });
    for (const Range &r : libres)
        cible.addAttribute(AttributsVL::controle(), controle, r);
}

std::vector<std::pair<Element, ControleConservePtr>>
Lecture::enfantsSousControles(Element parent, const char *nom, ControleConserve::Niveau niveau,
                              const ControleConservePtr &autour, int profondeur)
{
    std::vector<std::pair<Element, ControleConservePtr>> r;
    if (profondeur >= ProfondeurMax)
        return r;
    for (Element e = parent.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(e.name());
        if (estNom(n, nom)) {
            r.emplace_back(e, autour);
        } else if (estNom(n, "sdt")) {
            const ControleConservePtr c = controleDe(e, niveau, autour);
            auto dedans = enfantsSousControles(enfant("sdtContent", e), nom, niveau, c ? c : autour, profondeur + 1);
            r.insert(r.end(), dedans.begin(), dedans.end());
        } else if (estNom(n, "customXml")) {
            auto dedans = enfantsSousControles(e, nom, niveau, autour, profondeur + 1);
            r.insert(r.end(), dedans.begin(), dedans.end());
        }
    }
    return r;
}
