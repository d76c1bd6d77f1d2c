// Content controls written back around the text they hold: around paragraphs and tables, inside
// a paragraph, around table cells and rows (the reader keeps them so, ControleConserve).
#include "Word/ecrivain/EcrivainDocx.h"

#include "Word/modele/AttributsVL.h"

#include <algorithm>

namespace EcrivainDocx {

std::vector<const ControleConserve *> chaineControles(const ControleConserve *c,
                                                      std::initializer_list<ControleConserve::Niveau> niveaux)
{
    std::vector<const ControleConserve *> r;
    // (No file nests controls this deep: a longer chain is cut, not walked.)
    for (int n = 0; c && n < 256; c = c->parent().get(), ++n)
        if (std::find(niveaux.begin(), niveaux.end(), c->niveau()) != niveaux.end())
            r.push_back(c);
    std::reverse(r.begin(), r.end());
    return r;
}

bool finitParUnParagraphe(QStringView xml)
{
    // (Its last paragraph may lie in content controls around paragraphs.)
    const QLatin1String fin("</w:sdtContent></w:sdt>");
    while (xml.endsWith(fin))
        xml.chop(fin.size());
    return xml.endsWith(QLatin1String("</w:p>")) || xml.endsWith(QLatin1String("<w:p/>"));
}

static bool memeControle(const ControleConserve *a, const ControleConserve *b)
{
    return a == b || (a && b && *a == *b);
}

QString Redaction::texteDuControle(const AttributedString &texte, const ControleConserve &controle)
{
    auto parcouru = textesDesControles.find(&texte);
    if (parcouru == textesDesControles.end()) {
        // The text of every control that showed its placeholder, in one pass over the text (list
        // markers aside: the numbering draws them).
        QHash<const ControleConserve *, QString> textes;
        texte.enumerateAttribute(AttributsVL::controle(), texte.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
            const auto c = v.object<ControleConserve>();
            if (!c)
                return;
            QString morceau;
            texte.enumerateAttribute(AttributsVL::marqueListe(), r, 0, [&](const AttributeValue &m, Range s, bool &) {
                if (!m.isValid())
                    morceau += QStringView(texte.string()).mid(s.location, s.length);
            });
            for (const ControleConserve *k = c.get(); k; k = k->parent().get())
                if (k->donnees().proprietesRemplies)
                    textes[k] += morceau;
        });
        for (QString &t : textes)
            t = ControleConserve::texteComparable(t);
        parcouru = textesDesControles.insert(&texte, textes);
    }
    return parcouru->value(&controle);
}

QString Redaction::allerAuxControles(std::vector<const ControleConserve *> &ouverts, size_t plancher,
                                     const std::vector<const ControleConserve *> &chaine, Partie &partie,
                                     const AttributedString *texte)
{
    plancher = std::min(plancher, ouverts.size());
    // Those open below the floor stay as they are.
    std::vector<const ControleConserve *> voulus;
    for (const ControleConserve *c : chaine)
        if (std::none_of(ouverts.begin(), ouverts.begin() + qsizetype(plancher),
                         [c](const ControleConserve *o) { return memeControle(o, c); }))
            voulus.push_back(c);
    size_t k = plancher, j = 0;
    while (k < ouverts.size() && j < voulus.size() && memeControle(ouverts[k], voulus[j])) {
        ++k;
        ++j;
    }
    QString x;
    while (ouverts.size() > k) {
        x += QLatin1String("</w:sdtContent></w:sdt>");
        ouverts.pop_back();
    }
    for (; j < voulus.size(); ++j) {
        const ControleConserve::Donnees &d = voulus[j]->donnees();
        // A control that showed its placeholder and now holds other text says so no more.
        const XmlConserve *proprietes = d.proprietes.get();
        if (d.proprietesRemplies && texte && texteDuControle(*texte, *voulus[j]) != d.aide)
            proprietes = d.proprietesRemplies.get();
        x += QLatin1String("<w:sdt>") + (proprietes ? xmlConserve(*proprietes, partie) : QStringLiteral("<w:sdtPr/>"));
        if (d.fin)
            x += xmlConserve(*d.fin, partie);
        x += QLatin1String("<w:sdtContent>");
        ouverts.push_back(voulus[j]);
    }
    return x;
}

bool Redaction::controlesOuverts(const std::vector<const ControleConserve *> &ouverts, size_t plancher,
                                 const std::vector<const ControleConserve *> &chaine)
{
    std::vector<const ControleConserve *> tenus(ouverts.begin() + qsizetype(std::min(plancher, ouverts.size())), ouverts.end());
    std::vector<const ControleConserve *> voulus;
    for (const ControleConserve *c : chaine)
        if (std::none_of(ouverts.begin(), ouverts.begin() + qsizetype(std::min(plancher, ouverts.size())),
                         [c](const ControleConserve *o) { return memeControle(o, c); }))
            voulus.push_back(c);
    return std::equal(tenus.begin(), tenus.end(), voulus.begin(), voulus.end(), memeControle);
}

std::vector<const ControleConserve *> Redaction::controlesDuParagraphe(const AttributedString &texte, const Paragraphe &p)
{
    // Those around paragraphs ride on its mark (on its text when it has none).
    int i = p.aTerminateur() ? p.terminateur : p.debut;
    if (p.longueur == 0 && !p.aTerminateur())
        return {};
    if (i >= texte.length())
        return {};
    return chaineControles(texte.attribute(AttributsVL::controle(), i).object<ControleConserve>().get(),
                           {ControleConserve::Niveau::Bloc});
}

} // namespace EcrivainDocx
