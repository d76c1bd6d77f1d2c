// Numbering part and list labels: abstract definitions, list instances with their
// start and level overrides, counters per instance and level, and the label text of one list
// paragraph.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/polices/Symboles.h"

#include <climits>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

// Numbers above this bound are written in decimal digits whatever the format, so a
// start value of two billion cannot build a megabyte of Roman numerals.
constexpr int BorneLettres = UnitesDocx::NombreEnLettresMax;
// Longest label pattern taken from a file, and longest label built from it (a label
// is repeated on every list paragraph).
constexpr int LongueurLibelleMax = 512;
// The deepest list level (levels are 0 to 8).
constexpr int NiveauMax = 8;

std::optional<int> entierDe(const std::optional<QString> &texte)
{
    if (!texte)
        return std::nullopt;
    return entier(*texte);
}

QString lettre(int n, char16_t a)
{
    if (n < 1 || n > BorneLettres)
        return QString::number(n);
    return QString(QChar(char16_t(a + (n - 1) % 26)));
}

// A w:lvl read on top of `base`: each value the element gives replaces base's.
Niveau niveauDe(Element lvl, Niveau base)
{
    if (const Element debut = enfant("start", lvl))
        base.debut = entierDe(attribut("val", debut)).value_or(1);
    if (const auto f = attribut("val", enfant("numFmt", lvl)))
        base.format = *f;
    if (const auto t = attribut("val", enfant("lvlText", lvl)))
        base.texte = t->left(LongueurLibelleMax);
    if (const Element pPr = enfant("pPr", lvl))
        base.pPr = pPr;
    if (const Element rPr = enfant("rPr", lvl))
        base.rPr = rPr;
    base.element = lvl;
    return base;
}

} // namespace

const Niveau *Lecture::definitionNiveau(int numId, int niveau) const
{
    const auto liste = listes.constFind(numId);
    if (liste == listes.constEnd())
        return nullptr;
    const auto definition = abstraits.constFind(liste->abstrait);
    if (definition == abstraits.constEnd())
        return nullptr;
    const auto propre = liste->niveaux.constFind(niveau);
    if (propre != liste->niveaux.constEnd())
        return &*propre;
    const auto n = definition->constFind(niveau);
    return n == definition->constEnd() ? nullptr : &*n;
}

void Lecture::lireNumerotation()
{
    const Element racine = partie(QStringLiteral("word/numbering.xml"));
    if (!racine)
        return;

    for (Element abstrait : enfantsNommes("abstractNum", racine)) {
        const auto id = attribut("abstractNumId", abstrait);
        if (!id)
            continue;
        QMap<int, Niveau> niveaux;
        for (Element lvl : enfantsNommes("lvl", abstrait)) {
            const auto ilvl = entierDe(attribut("ilvl", lvl));
            if (!ilvl || *ilvl < 0 || *ilvl > NiveauMax)
                continue;
            niveaux.insert(*ilvl, niveauDe(lvl, Niveau()));
        }
        abstraits.insert(*id, niveaux);
    }

    for (Element num : enfantsNommes("num", racine)) {
        const auto numId = entierDe(attribut("numId", num));
        if (!numId)
            continue;
        const auto abstrait = attribut("val", enfant("abstractNumId", num));
        if (!abstrait)
            continue;
        Liste liste;
        liste.abstrait = *abstrait;
        const auto definition = abstraits.constFind(*abstrait);
        for (Element o : enfantsNommes("lvlOverride", num)) {
            const auto ilvl = entierDe(attribut("ilvl", o));
            if (!ilvl || *ilvl < 0 || *ilvl > NiveauMax)
                continue;
            if (const Element depart = enfant("startOverride", o))
                if (const auto v = entierDe(attribut("val", depart)))
                    liste.departs.insert(*ilvl, *v);
            // A level redefined for this instance only: what it sets replaces the
            // abstract level's values, what it leaves out is kept (an override that
            // only gives a new start keeps a bulleted level a bullet).
            if (const Element lvl = enfant("lvl", o)) {
                Niveau base;
                if (definition != abstraits.constEnd() && definition->contains(*ilvl))
                    base = definition->value(*ilvl);
                liste.niveaux.insert(*ilvl, niveauDe(lvl, base));
            }
        }
        listes.insert(*numId, liste);
    }
}

QString Lecture::libelleListe(int numId, int niveau, const Niveau &n)
{
    const auto liste = listes.constFind(numId);
    if (liste == listes.constEnd())
        return QString();
    const auto definition = abstraits.constFind(liste->abstrait);
    if (definition == abstraits.constEnd())
        return QString();

    // Counters: this level advances, deeper levels restart, shallower ones stay (changed
    // where they are kept, not in a copy). The w:num of one abstract definition count on
    // together (unless one redefines levels of its own): a w:num's start override numbers its
    // first item of that level again from there, and the items that follow, of whichever of
    // those w:num, count on from it. A level restarted so starts new text lists.
    const QString instance = instanceListe(numId);
    QMap<int, int> &c = compteurs[instance];
    int valeur;
    if (liste->departs.contains(niveau) && !departsPris.value(numId).contains(niveau)) {
        departsPris[numId].insert(niveau);
        valeur = liste->departs.value(niveau);
        QList<TextListPtr> &ouvertes = listesTexte[instance];
        ouvertes.resize(std::min<qsizetype>(ouvertes.size(), niveau));
    } else if (c.contains(niveau)) {
        valeur = c.value(niveau) == INT_MAX ? INT_MAX : c.value(niveau) + 1;
    } else {
        valeur = n.debut;
    }
    c.insert(niveau, valeur);
    for (auto it = c.begin(); it != c.end();) {
        if (it.key() > niveau)
            it = c.erase(it);
        else
            ++it;
    }

    if (n.format == u"bullet")
        return puce(n);
    // Every other format, "none" included: the placeholders give the numbers of their
    // levels, each in its level's format (a level numbered "none" gives empty text).
    // They are replaced in one pass over the pattern: what a placeholder gives is
    // never read again, so a "%" written before a placeholder ("%%1." for the label
    // "%3.") stays a plain "%".
    const QString &motif = n.texte;
    QString texte;
    for (qsizetype i = 0; i < motif.size(); ++i) {
        const QChar ch = motif[i];
        const int j = (ch == QLatin1Char('%') && i + 1 < motif.size()) ? motif[i + 1].digitValue() : -1;
        if (j < 1 || j > 9 || motif[i + 1].unicode() > 0x7F) {
            texte += ch;
            continue;
        }
        ++i;
        const int niv = j - 1;
        const Niveau *defini = niv == niveau ? &n : definitionNiveau(numId, niv);
        int v = 1;
        if (c.contains(niv))
            v = c.value(niv);
        else if (liste->departs.contains(niv) && !departsPris.value(numId).contains(niv))
            v = liste->departs.value(niv);
        else if (defini)
            v = defini->debut;
        const QString format = defini ? defini->format : QStringLiteral("decimal");
        texte += libelleNombre(v, format);
        if (texte.size() > LongueurLibelleMax)
            break;
    }
    if (texte.size() > LongueurLibelleMax)
        texte.truncate(LongueurLibelleMax);
    return texte;
}

QString Lecture::puce(const Niveau &n)
{
    // Worked out once per level: a huge level rPr is not applied again for every
    // bulleted paragraph.
    PropsTexte props;
    appliquerTexteRetenu(n.rPr, props);
    QString texte = n.texte;
    if (Symboles::table(props.police))
        texte = Symboles::convertir(texte, props.police);
    if (texte.isEmpty())
        return QStringLiteral("\u2022");
    const uint premier = texte.toUcs4().value(0);
    if (premier >= 0xF000 && premier <= 0xF0FF)
        return QStringLiteral("\u2022");
    if (texte == u"o")
        return QStringLiteral("\u25E6");
    return texte;
}

QString Lecture::instanceListe(int numId) const
{
    const auto liste = listes.constFind(numId);
    if (liste == listes.constEnd())
        return QString();
    if (!liste->niveaux.isEmpty())
        return QStringLiteral("num:") + QString::number(numId);
    return QStringLiteral("abstrait:") + liste->abstrait;
}

TextListPtr Lecture::nouvelleListe(int numId, int niveau, const Niveau *defini)
{
    TextListPtr liste;
    if (!defini || defini->format == u"bullet") {
        // The bullets the editor gives its deeper levels are read as those levels'.
        const QString p = defini ? puce(*defini) : QStringLiteral("\u2022");
        const QString &forme = p.trimmed() == u"\u25E6" ? TextList::MarkerCircle
                               : p.trimmed() == u"\u25AA" ? TextList::MarkerSquare
                                                          : TextList::MarkerDisc;
        liste = std::make_shared<TextList>(forme, TextList::NoOptions);
        if (defini)
            liste->setLabelPattern(sansControles(p));
    } else {
        const auto l = listes.constFind(numId);
        const int depart = l != listes.constEnd() && l->departs.contains(niveau) ? l->departs.value(niveau) : defini->debut;
        liste = std::make_shared<TextList>(defini->format == u"none" ? QStringLiteral("{none}") : formatMarqueur(defini->format),
                                           TextList::NoOptions, depart);
        // The label as the level's pattern makes it, whatever the numbers around it.
        liste->setLabelPattern(sansControles(defini->texte));
    }
    if (niveau == 0) {
        // What the numbering defines for every level, for the lists made one level down.
        QList<TextList::Level> niveaux;
        for (int k = 0; k <= NiveauMax; ++k) {
            const Niveau *d = definitionNiveau(numId, k);
            if (!d) {
                niveaux.append(TextList::Level{QString(), QString(), 1});
                continue;
            }
            const TextListPtr l = k == 0 ? nullptr : nouvelleListe(numId, k, d);
            if (l)
                niveaux.append(TextList::Level{l->markerFormat(), l->labelPattern(), l->startingItemNumber()});
            else
                niveaux.append(TextList::Level{liste->markerFormat(), liste->labelPattern(), liste->startingItemNumber()});
        }
        while (!niveaux.isEmpty() && niveaux.constLast().markerFormat.isEmpty())
            niveaux.removeLast();
        liste->setLevels(std::move(niveaux));
    }
    return liste;
}

QList<TextListPtr> Lecture::chaineListe(int numId, int niveau, const Niveau &defini)
{
    // A paragraph at level n has the lists of levels 0 to n, the deeper ones start again.
    QList<TextListPtr> &ouvertes = listesTexte[instanceListe(numId)];
    const int n = std::clamp(niveau, 0, NiveauMax);
    ouvertes.resize(std::min<qsizetype>(ouvertes.size(), n + 1));
    for (int k = int(ouvertes.size()); k <= n; ++k)
        ouvertes.append(nouvelleListe(numId, k, k == niveau ? &defini : definitionNiveau(numId, k)));
    return ouvertes;
}

TextListPtr Lecture::racineListe(int numId)
{
    QList<TextListPtr> &ouvertes = listesTexte[instanceListe(numId)];
    if (ouvertes.isEmpty())
        ouvertes.append(nouvelleListe(numId, 0, definitionNiveau(numId, 0)));
    return ouvertes.constFirst();
}

void Lecture::lierStylesNumerotes()
{
    for (StyleDocument &sd : resultat.styles) {
        const auto style = styles.find(sd.id);
        if (style == styles.end() || !style->second.pPr)
            continue;
        const Element numPr = enfant("numPr", style->second.pPr);
        const auto numId = entier(valeur("val", enfant("numId", numPr)));
        if (!numId)
            continue;
        if (*numId == 0) {
            sd.numerotation = StyleDocument::Numerotation{};
            continue;
        }
        const auto liste = listes.constFind(*numId);
        if (liste == listes.constEnd() || !abstraits.contains(liste->abstrait))
            continue;
        const int niveau = std::clamp(entier(valeur("val", enfant("ilvl", numPr))).value_or(0), 0, NiveauMax);
        sd.numerotation = StyleDocument::Numerotation{racineListe(*numId), niveau};
    }
    // A list style's list, numbered as the package that is written numbers it.
    for (StyleConserve &garde : stylesGardes) {
        const auto style = styles.find(garde.id);
        if (garde.type != u"numbering" || style == styles.end() || !style->second.pPr)
            continue;
        const Element numPr = enfant("numPr", style->second.pPr);
        const auto numId = entier(valeur("val", enfant("numId", numPr)));
        if (!numId || *numId == 0)
            continue;
        const auto liste = listes.constFind(*numId);
        if (liste == listes.constEnd() || !abstraits.contains(liste->abstrait))
            continue;
        garde.liste = racineListe(*numId);
        garde.niveau = std::clamp(entier(valeur("val", enfant("ilvl", numPr))).value_or(0), 0, NiveauMax);
    }
}

NumerotationConserveePtr Lecture::numerotationConservee(int numId, const TextListPtr &racine)
{
    if (const auto connue = numerotationsConservees.constFind(numId); connue != numerotationsConservees.constEnd())
        return *connue;
    const auto liste = listes.constFind(numId);
    const auto definition = liste == listes.constEnd() ? abstraits.constEnd() : abstraits.constFind(liste->abstrait);
    NumerotationConserveePtr r;
    if (definition != abstraits.constEnd() && racine) {
        // The levels of the abstract definition (not those an instance redefines), each with
        // what the text's lists make of it (its outermost list's level definitions).
        std::array<std::optional<NumerotationConservee::Niveau>, NumerotationConservee::Niveaux> niveaux;
        bool un = false;
        for (auto it = definition->constBegin(); it != definition->constEnd(); ++it) {
            const int k = it.key();
            if (k < 0 || k >= NumerotationConservee::Niveaux || liste->niveaux.contains(k) || !it->element
                || k >= racine->levels().size())
                continue;
            NumerotationConservee::Niveau n;
            // Each w:lvl kept once, however many w:num share its definition.
            XmlConservePtr &xml = niveauxConserves[it->element.internal_object()];
            if (!xml)
                xml = XmlConserve::creer(xmlConserve(it->element));
            if (xml->xmlBrut().isEmpty())
                continue;
            n.xml = xml;
            n.defini = racine->levels().at(k);
            n.debut = it->debut;
            n.texte = it->texte;
            PropsPara p;
            appliquerPara(it->pPr, p);
            n.gauche = p.gauche.value_or(0.0);
            n.premiere = p.premiere.value_or(0.0);
            if (p.tabs)
                n.tabs = QList<TextTab>(p.tabs->begin(), p.tabs->end());
            niveaux[size_t(k)] = std::move(n);
            un = true;
        }
        if (un)
            r = std::make_shared<const NumerotationConservee>(std::move(niveaux));
    }
    numerotationsConservees.insert(numId, r);
    return r;
}

void Lecture::garderOriginesStyles()
{
    // What each paragraph style gives, worked out once for each style from what its parent
    // gives (the chain walked in a loop, not by recursion; a parent that is missing, of
    // another kind or in a cycle counts as none: the document defaults).
    Cascade defauts;
    appliquerPara(defautsPara, defauts.para);
    appliquerTexte(defautsTexte, theme, defauts.texte);
    QHash<QString, Cascade> donnes;
    for (StyleDocument &sd : resultat.styles) {
        const auto style = styles.find(sd.id);
        if (style == styles.end() || style->second.type != u"paragraph" || !style->second.element)
            continue;
        if (!donnes.contains(sd.id)) {
            std::vector<std::pair<QString, const Style *>> chaine;
            Cascade c = defauts;
            QSet<QString> vus;
            for (QString id = sd.id;;) {
                if (const auto connu = donnes.constFind(id); connu != donnes.constEnd()) {
                    c = *connu;
                    break;
                }
                const auto s = styles.find(id);
                if (s == styles.end() || s->second.type != u"paragraph" || vus.contains(id))
                    break;
                vus.insert(id);
                chaine.emplace_back(id, &s->second);
                if (!s->second.parent)
                    break;
                id = *s->second.parent;
            }
            for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) {
                appliquerPara(it->second->pPr, c.para);
                appliquerTexte(it->second->rPr, theme, c.texte);
                donnes.insert(it->first, c);
            }
        }
        const Cascade &c = donnes[sd.id];
        auto origine = std::make_shared<StyleDocument::Origine>();
        origine->xml = XmlConserve::creer(xmlConserve(style->second.element));
        origine->parDefaut = interrupteur(valeur("default", style->second.element)).value_or(false);
        origine->texte = attributsTexte(c.texte);
        origine->paragraphe = styleParagraphe(c.para, {});
        sd.origine.reset();
        origine->lu = std::make_shared<const StyleDocument>(sd);
        sd.origine = std::move(origine);
    }
}

QString LecteurDocx::libelleNombre(int n, const QString &format)
{
    if (format == u"lowerLetter")
        return lettre(n, u'a');
    if (format == u"upperLetter")
        return lettre(n, u'A');
    if (format == u"lowerRoman")
        return romain(n).toLower();
    if (format == u"upperRoman")
        return romain(n);
    if (format == u"decimalZero")
        return QString::asprintf("%02d", n);
    if (format == u"none")
        return QString();
    return QString::number(n);
}

QString LecteurDocx::romain(int n)
{
    if (n > BorneLettres)
        return QString::number(n);
    static const struct {
        int valeur;
        const char *lettres;
    } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString r;
    for (const auto &e : table)
        while (n >= e.valeur) {
            r += QLatin1String(e.lettres);
            n -= e.valeur;
        }
    return r;
}

QString LecteurDocx::formatMarqueur(const QString &format)
{
    if (format == u"lowerLetter")
        return QStringLiteral("{lower-alpha}.");
    if (format == u"upperLetter")
        return QStringLiteral("{upper-alpha}.");
    if (format == u"lowerRoman")
        return QStringLiteral("{lower-roman}.");
    if (format == u"upperRoman")
        return QStringLiteral("{upper-roman}.");
    return QStringLiteral("{decimal}.");
}
