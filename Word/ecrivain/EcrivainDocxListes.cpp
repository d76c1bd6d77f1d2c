// List paragraphs and the numbering part of the .docx writer.
//
// In the text a list paragraph carries its text lists (outermost first) in its
// paragraph style and shows its label as ordinary characters marked
// "vl.marqueListe". Here list paragraphs are gathered into list groups: each group
// becomes one abstract numbering definition and one instance in
// word/numbering.xml, and each paragraph refers to its group and level.
#include "Word/ecrivain/EcrivainDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/UnitesDocx.h"
#include "Word/polices/Symboles.h"

#include <limits>

namespace EcrivainDocx {

// ---- Number formats and labels ------------------------------------------------------

QString formatNumerotation(const TextList &liste)
{
    const QString &f = liste.markerFormat();
    for (const QString &puce : {TextList::MarkerDisc, TextList::MarkerCircle, TextList::MarkerSquare,
                                TextList::MarkerHyphen, TextList::MarkerDiamond, TextList::MarkerBox,
                                TextList::MarkerCheck}) {
        if (f.contains(puce))
            return QStringLiteral("bullet");
    }
    if (f.contains(TextList::MarkerLowercaseAlpha) || f.contains(TextList::MarkerLowercaseLatin))
        return QStringLiteral("lowerLetter");
    if (f.contains(TextList::MarkerUppercaseAlpha) || f.contains(TextList::MarkerUppercaseLatin))
        return QStringLiteral("upperLetter");
    if (f.contains(TextList::MarkerLowercaseRoman))
        return QStringLiteral("lowerRoman");
    if (f.contains(TextList::MarkerUppercaseRoman))
        return QStringLiteral("upperRoman");
    return QStringLiteral("decimal");
}

std::optional<char32_t> dernierScalaire(const QString &texte)
{
    const QList<uint> scalaires = texte.toUcs4();
    if (scalaires.isEmpty())
        return std::nullopt;
    return char32_t(scalaires.last());
}

std::optional<int> valeurRomaine(const QString &texte)
{
    if (texte.isEmpty())
        return std::nullopt;
    qint64 total = 0;
    int plusGrand = 0;
    for (qsizetype i = texte.size() - 1; i >= 0; --i) {
        int v = 0;
        switch (texte[i].toUpper().unicode()) {
        case u'I': v = 1; break;
        case u'V': v = 5; break;
        case u'X': v = 10; break;
        case u'L': v = 50; break;
        case u'C': v = 100; break;
        case u'D': v = 500; break;
        case u'M': v = 1000; break;
        default: return std::nullopt;
        }
        if (v >= plusGrand) {
            total += v;
            plusGrand = v;
        } else {
            total -= v;
        }
        if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min())
            return std::nullopt;
    }
    return int(total);
}

namespace {

bool dansAlphabet(char32_t c, const QString &format)
{
    if (format == u"lowerLetter")
        return c >= U'a' && c <= U'z';
    if (format == u"upperLetter")
        return c >= U'A' && c <= U'Z';
    if (format == u"lowerRoman")
        return c < 0x80 && QStringView(u"ivxlcdm").contains(QChar(char16_t(c)));
    if (format == u"upperRoman")
        return c < 0x80 && QStringView(u"IVXLCDM").contains(QChar(char16_t(c)));
    return c >= U'0' && c <= U'9';
}

bool pourcentChiffre(const QString &texte)
{
    for (qsizetype i = 0; i + 1 < texte.size(); ++i)
        if (texte[i] == QLatin1Char('%') && texte[i + 1] >= QLatin1Char('0') && texte[i + 1] <= QLatin1Char('9'))
            return true;
    return false;
}

QString depuisScalaires(const QList<uint> &s, qsizetype debut, qsizetype fin)
{
    QString r;
    for (qsizetype i = debut; i < fin; ++i)
        r += QString::fromUcs4(reinterpret_cast<const char32_t *>(&s[i]), 1);
    return r;
}

// A label in letters or Roman numerals shows a number it has no letters for (below 1,
// or above the largest one shown in letters) in decimal digits, a minus sign included:
// the label "-7" in lowerLetter is the number -7. None when the label holds no such number.
std::optional<Etiquette> nombreEnChiffres(const QList<uint> &s, const QString &format)
{
    const bool lettres = format == u"lowerLetter" || format == u"upperLetter";
    if (!lettres && format != u"lowerRoman" && format != u"upperRoman")
        return std::nullopt;
    auto chiffre = [&](qsizetype i) { return s[i] >= '0' && s[i] <= '9'; };
    qsizetype fin = s.size();
    while (fin > 0 && !chiffre(fin - 1))
        --fin;
    if (fin == 0)
        return std::nullopt;
    qsizetype debut = fin - 1;
    while (debut > 0 && chiffre(debut - 1))
        --debut;
    if (debut > 0 && s[debut - 1] == '-')
        --debut;
    bool ok = false;
    const int v = depuisScalaires(s, debut, fin).toInt(&ok, 10);
    if (!ok || (v >= 1 && v <= UnitesDocx::NombreEnLettresMax) || (!lettres && v < 1))
        return std::nullopt;
    return Etiquette{depuisScalaires(s, 0, debut), v, depuisScalaires(s, fin, s.size())};
}

// Whether a label pattern ends with the number of its own level (0-based), only text
// without placeholders after it: its label's last number is then its own.
bool finitParSonNumero(const QString &motif, int niveau)
{
    qsizetype dernier = -1;
    int lequel = 0;
    for (qsizetype i = 0; i + 1 < motif.size(); ++i) {
        const int k = motif[i] == QLatin1Char('%') && motif[i + 1].unicode() < 0x80 ? motif[i + 1].digitValue() : -1;
        if (k >= 1 && k <= 9) {
            dernier = i;
            lequel = k;
            ++i;
        }
    }
    if (dernier < 0 || lequel != niveau + 1)
        return false;
    for (qsizetype i = dernier + 2; i < motif.size(); ++i)
        if (motif[i].isLetterOrNumber())
            return false;
    return true;
}

} // namespace

Etiquette decouperEtiquette(const QString &etiquette, const QString &format)
{
    if (format == u"bullet" || etiquette.isEmpty())
        return Etiquette{etiquette, std::nullopt, QString()};
    const QList<uint> s = etiquette.toUcs4();
    qsizetype fin = s.size();
    while (fin > 0 && !dansAlphabet(char32_t(s[fin - 1]), format))
        --fin;
    if (fin == 0)
        return nombreEnChiffres(s, format).value_or(Etiquette{etiquette, std::nullopt, QString()});
    qsizetype debut = fin - 1;
    while (debut > 0 && dansAlphabet(char32_t(s[debut - 1]), format))
        --debut;

    Etiquette e;
    e.prefixe = depuisScalaires(s, 0, debut);
    e.suffixe = depuisScalaires(s, fin, s.size());
    const QString nombre = depuisScalaires(s, debut, fin);
    if (format == u"lowerLetter" || format == u"upperLetter") {
        // Only the last letter counts: "aa" reads as 1.
        if (const auto c = dernierScalaire(nombre.toLower()))
            e.numero = int(*c) - 96;
    } else if (format == u"lowerRoman" || format == u"upperRoman") {
        e.numero = valeurRomaine(nombre.toUpper());
    } else {
        bool ok = false;
        const int v = nombre.toInt(&ok, 10);
        if (ok)
            e.numero = v;
    }
    return e;
}

GroupeListe::Niveau niveauDefini(const GroupeListe &groupe, int niveau)
{
    // What the outermost list defines for that level (a received document's list of levels).
    if (groupe.racine && niveau < groupe.racine->levels().size())
        return niveauDuDefini(groupe, niveau, groupe.racine->levels().at(niveau));
    return niveauParDefaut(groupe, niveau);
}

GroupeListe::Niveau niveauDuDefini(const GroupeListe &groupe, int niveau, const TextList::Level &defini)
{
    GroupeListe::Niveau n = niveauParDefaut(groupe, niveau);
    if (defini.markerFormat.isEmpty())
        return n;
    const TextList liste(defini.markerFormat);
    n.format = liste.placeholder() == u"none" ? QStringLiteral("none") : formatNumerotation(liste);
    // The level's text as defined, empty as it may be ("none" levels without text).
    n.texte = n.format == u"bullet" && defini.labelPattern.isEmpty() ? liste.marker(1) : defini.labelPattern;
    n.debut = n.format == u"bullet" ? 1 : defini.startingItemNumber;
    return n;
}

GroupeListe::Niveau niveauParDefaut(const GroupeListe &groupe, int niveau)
{
    GroupeListe::Niveau n;
    const auto zero = groupe.niveaux.constFind(0);
    if (zero != groupe.niveaux.constEnd() && zero->format == u"bullet") {
        n.format = QStringLiteral("bullet");
        static const char16_t *const puces[] = {u"\u2022", u"\u25E6", u"\u25AA"};
        n.texte = QString::fromUtf16(puces[niveau % 3]);
    } else {
        n.format = QStringLiteral("decimal");
        n.texte = QLatin1Char('%') + QString::number(niveau + 1) + QLatin1Char('.');
    }
    n.debut = 1;
    n.gauche = qint64(niveau + 1) * 720;
    n.premiere = -360;
    return n;
}

// ---- Group and level of a list paragraph ----------------------------------------------

namespace {

// Whether a group's levels are those of a list defined as a whole: its outermost list's
// levels, formats and patterns alike (where each starts aside).
bool memesNiveaux(const GroupeListe &groupe, const TextList &racine)
{
    if (!groupe.racine || groupe.racine->levels().size() != racine.levels().size())
        return false;
    for (qsizetype i = 0; i < racine.levels().size(); ++i) {
        const TextList::Level &a = groupe.racine->levels().at(i), &b = racine.levels().at(i);
        if (a.markerFormat != b.markerFormat || a.labelPattern != b.labelPattern)
            return false;
    }
    return !racine.levels().isEmpty() || groupe.racine->labelPattern() == racine.labelPattern();
}

} // namespace

GroupeListePtr Redaction::nouveauGroupe(const TextListPtr &racine, const QString &cle)
{
    auto G = std::make_shared<GroupeListe>();
    G->numId = int(groupes.size()) + 1;
    G->racine = racine;
    G->cle = cle;
    groupes.push_back(G);
    indexerGroupes();
    return G;
}

std::optional<StyleDocument::Numerotation> Redaction::numerotationDuStyle(const QString &id)
{
    return m_indexStyles.numerotation(id);
}

void Redaction::grouperStylesNumerotes()
{
    QSet<QString> vus;
    for (const StyleDocument &s : doc.styles) {
        if (vus.contains(s.id))
            continue;
        vus.insert(s.id);
        if (!s.numerotation || !s.numerotation->liste)
            continue;
        indexerGroupes();
        GroupeListePtr G = m_groupesParRacine.value(s.numerotation->liste.get());
        if (!G)
            G = nouveauGroupe(s.numerotation->liste, formatNumerotation(*s.numerotation->liste) + QStringLiteral("||"));
        QMap<int, QString> &niveaux = stylesDesNiveaux[G.get()];
        if (!niveaux.contains(s.numerotation->niveau))
            niveaux.insert(s.numerotation->niveau, s.id);
    }
    // A received list style's list.
    if (doc.conserve)
        for (const StyleConserve &s : doc.conserve->styles) {
            if (!s.liste || styleGarde(s.id) != &s)
                continue;
            if (numerotationListe(s.liste, s.niveau).isEmpty())
                nouveauGroupe(s.liste, formatNumerotation(*s.liste) + QStringLiteral("||"));
        }
}

void Redaction::nouvelleReprise(GroupeListe &G, int niveau, int valeur)
{
    auto R = std::make_shared<GroupeListe>();
    R->numId = int(groupes.size()) + 1;
    R->repris = &G;
    R->niveauRepris = niveau;
    R->valeurReprise = valeur;
    groupes.push_back(R);
    G.courant = R;
}

void Redaction::indexerGroupes()
{
    for (; m_groupesIndexes < groupes.size(); ++m_groupesIndexes) {
        const GroupeListePtr &g = groupes[m_groupesIndexes];
        if (!g || g->repris)
            continue;
        if (g->racine && !m_groupesParRacine.contains(g->racine.get()))
            m_groupesParRacine.insert(g->racine.get(), g);
        if (const auto d = g->derniers.constFind(0); d != g->derniers.constEnd())
            m_groupesParSuite[qMakePair(g->cle, *d)].insert(g->numId, g);
    }
}

std::optional<std::pair<GroupeListePtr, int>> Redaction::niveauListe(const ParagraphStyle &style,
                                                                     const QString &etiquette,
                                                                     const std::optional<Attributes> &attributsEtiquette,
                                                                     const Texte &base, const Para &para,
                                                                     const NumerotationConserveePtr &lue)
{
    const auto &listes = style.textLists;
    if (listes.isEmpty())
        return std::nullopt;
    const int L = int(std::min<qsizetype>(listes.size() - 1, 8));
    const TextListPtr &T = listes[L];
    const TextListPtr &R = listes[0];
    if (!T || !R)
        return std::nullopt; // no list object: the label stays in the text

    // Format, label parts and key.
    const QString format = formatNumerotation(*T);
    // A level whose label pattern shows more than its own number ("%1.%2."): the pattern
    // is its level text, and its own number the one the pattern ends with, if it does.
    const bool motif = format != u"bullet" && !T->labelPattern().isEmpty();
    Etiquette e = decouperEtiquette(etiquette, format);
    if (motif && !finitParSonNumero(T->labelPattern(), L))
        e.numero.reset();
    const QString cle = format + QLatin1Char('|') + e.prefixe + QLatin1Char('|') + e.suffixe;
    // In a level text, "%" followed by a digit always stands for a number, so a
    // label whose own text holds one cannot be given by the numbering: it stays
    // in the text. Any other "%" is written as it is and reads back as itself.
    if (format != u"bullet" && !motif && (pourcentChiffre(e.prefixe) || pourcentChiffre(e.suffixe)))
        return std::nullopt;

    // The group: the one of the same root list; for a single-level paragraph,
    // the previous group with the same key (bullets, labels without number) or
    // the latest group with the same key whose numbers it continues; else a new one.
    // A list of levels defined as a whole (a received document's, its levels' patterns
    // showing the numbers above) is one group whatever its labels show.
    indexerGroupes();
    GroupeListePtr G = m_groupesParRacine.value(R.get());
    const bool definie = motif || !R->levels().isEmpty();
    if (G && !definie && listes.size() == 1 && format != u"bullet" && e.numero) {
        // A single-level paragraph whose label shows a number that does not follow
        // the count of its list's group (a sub-list that started again under the
        // next item of its parent, read from a file as one list per level) would be
        // numbered on from that count in the package: it is placed like a paragraph
        // of a list of its own, so that its number stays the one shown.
        // So is one whose label's text around the number is not the group's: heading
        // "3.3" of a list whose group counts "2.1", "2.2" is no third item of "2.".
        // A group begun by items of a deeper level (a list whose first items were moved down)
        // has no first level yet: its key is theirs, and its first item of the first level,
        // whatever its label, is the group's, whose key is now that item's.
        const auto d = G->derniers.constFind(0);
        const bool premierNiveau = G->niveaux.contains(0);
        if ((premierNiveau && G->cle != cle)
            || (d != G->derniers.constEnd() && (*d == std::numeric_limits<int>::max() || *e.numero != *d + 1)))
            G.reset();
        else if (!premierNiveau)
            G->cle = cle;
    }
    // A received list's group is numbered as its file defined it: an item of another list of the
    // file whose level was defined otherwise does not go on in it (an item made here may).
    const auto memeDefinition = [&](const GroupeListe &g) {
        return !g.lue || !lue || g.lue->niveau(L) == lue->niveau(L);
    };
    if (!G && listes.size() == 1) {
        if (format == u"bullet" || !e.numero) {
            if (groupePrecedent && groupePrecedent->cle == cle && memeDefinition(*groupePrecedent))
                G = groupePrecedent;
        } else if (*e.numero > std::numeric_limits<int>::min()) {
            const auto it = m_groupesParSuite.constFind(qMakePair(cle, *e.numero - 1));
            if (it != m_groupesParSuite.constEnd() && !it->isEmpty()) {
                // The latest such group; a list defined as a whole numbers on only a list whose
                // levels are defined alike (a heading outline that happens to end at the number
                // before its first item would number its sub-items "7.1." where it shows "7.a.").
                // Its deeper items then go where it went.
                for (auto g = it->cend(); g != it->cbegin();) {
                    --g;
                    if ((!definie || memesNiveaux(**g, *R)) && memeDefinition(**g)) {
                        G = *g;
                        break;
                    }
                }
                if (G && definie)
                    m_groupesParRacine.insert(R.get(), G);
            }
        }
    }
    if (!G)
        G = nouveauGroupe(R, cle);
    // The levels of its own list as a received numbering defined them.
    if (lue && !G->lue && G->racine == R)
        G->lue = lue;

    // The level's definition, fixed by the first paragraph that meets it.
    if (!G->niveaux.contains(L)) {
        GroupeListe::Niveau n;
        n.format = format;
        if (format == u"bullet") {
            if (!etiquette.isEmpty()) {
                n.texte = etiquette;
            } else {
                static const char16_t *const puces[] = {u"\u2022", u"\u25E6", u"\u25AA"};
                n.texte = QString::fromUtf16(puces[L % 3]);
            }
        } else if (motif) {
            n.texte = T->labelPattern();
            if (T->placeholder() == u"none")
                n.format = QStringLiteral("none");
        } else if (e.numero) {
            n.texte = e.prefixe + QLatin1Char('%') + QString::number(L + 1) + e.suffixe;
        } else if (!etiquette.isEmpty()) {
            // A label without a number ("Article :", "—") is the level's fixed text.
            n.format = QStringLiteral("none");
            n.texte = etiquette;
        } else {
            n.texte = QLatin1Char('%') + QString::number(L + 1) + QLatin1Char('.');
        }
        n.debut = format == u"bullet" ? 1 : (e.numero ? *e.numero : T->startingItemNumber());
        n.gauche = para.gauche;
        n.premiere = para.premiere;
        if (attributsEtiquette) {
            Texte t = proprietesTexte(*attributsEtiquette);
            // A hidden paragraph's label is hidden by its paragraph mark: the level, which
            // every paragraph of the list shares, is not.
            t.masque = false;
            // A bullet read from a symbol font and shown as it was read: written back in that
            // font with the level text it came with.
            bool garde = false;
            const QString symbole = attributsEtiquette->value(AttributsVL::puceSymbole()).toString();
            const qsizetype deuxPoints = symbole.indexOf(QLatin1Char(':'));
            if (format == u"bullet" && deuxPoints > 0) {
                const QString police = symbole.left(deuxPoints);
                const QString texte = symbole.mid(deuxPoints + 1);
                if (Symboles::table(police) && !texte.isEmpty() && Symboles::convertir(texte, police) == n.texte) {
                    t.police = police;
                    n.texte = texte;
                    garde = true;
                }
            }
            if (!garde && Symboles::table(t.police)) {
                // A label typed in a symbol font: a bullet that the font has a code
                // for is written as that code in the font; anything else loses the
                // font, so no symbol font is written for it.
                std::optional<int> code;
                if (format == u"bullet")
                    code = Symboles::code(n.texte, t.police);
                if (code && *code >= 0 && *code <= 0x10FFFF && !(*code >= 0xD800 && *code <= 0xDFFF)) {
                    const char32_t c = char32_t(*code);
                    n.texte = QString::fromUcs4(&c, 1);
                } else {
                    t.police.reset();
                }
            }
            n.rPr = differenceTexte(t, base);
        }
        G->niveaux.insert(L, n);
        // Defined by a paragraph of the received list whose level it is, as that list defined it.
        if (lue && G->lue && lue->niveau(L) == G->lue->niveau(L) && niveauCommeLu(*G, L, n, true))
            G->commeLus.insert(L);
    }

    // Counters: deeper levels restart. The number the package gives the item: one more than
    // the last at its level, else the level's start. An item whose label shows another (a list
    // numbered again from a number part way, as a received document's may be) numbers the
    // group's list again from its own, which the group's later items go on from.
    int suite = 0;
    if (const auto d = G->derniers.constFind(L); d != G->derniers.constEnd())
        suite = *d < std::numeric_limits<int>::max() ? *d + 1 : *d;
    else
        suite = G->niveaux.value(L).debut;
    const int compteur = e.numero.value_or(suite);
    if (compteur != suite)
        nouvelleReprise(*G, L, compteur);
    if (L == 0) {
        // The group's place in the index of groups by last number at level 0.
        if (const auto d = G->derniers.constFind(0); d != G->derniers.constEnd()) {
            const auto it = m_groupesParSuite.find(qMakePair(G->cle, *d));
            if (it != m_groupesParSuite.end()) {
                it->remove(G->numId);
                if (it->isEmpty())
                    m_groupesParSuite.erase(it);
            }
        }
        m_groupesParSuite[qMakePair(G->cle, compteur)].insert(G->numId, G);
    }
    G->derniers.insert(L, compteur);
    for (auto it = G->derniers.begin(); it != G->derniers.end();) {
        if (it.key() > L)
            it = G->derniers.erase(it);
        else
            ++it;
    }

    groupePrecedent = G;
    return std::make_pair(G->courant ? G->courant : G, L);
}

// ---- word/numbering.xml ------------------------------------------------------------------

bool Redaction::niveauCommeLu(const GroupeListe &groupe, int i, const GroupeListe::Niveau &n, bool retraits)
{
    if (!groupe.lue)
        return false;
    const std::optional<NumerotationConservee::Niveau> &lu = groupe.lue->niveau(i);
    if (!lu || !lu->xml || lu->xml->aDesMarques())
        return false;
    // Numbered as it was read: the same format, and the same label and start (a bullet: the
    // one it showed, or the one its file wrote).
    const GroupeListe::Niveau defini = niveauDuDefini(groupe, i, lu->defini);
    if (n.format != defini.format)
        return false;
    if (n.format == u"bullet" ? n.texte != lu->texte && n.texte != lu->defini.labelPattern
                              : n.texte != defini.texte || n.debut != lu->debut)
        return false;
    if (!retraits)
        return true;
    // Indented as it was read (as the paragraph writer works out a list paragraph's indents).
    const qint64 gauche = twips(lu->gauche);
    const double m = std::max(lu->gauche + lu->premiere, 0.5);
    const qint64 premiere = m <= 0.5 ? -gauche : twips(m, 0) - gauche;
    return n.gauche == gauche && n.premiere == premiere;
}

namespace {

// A received level's w:lvl naming `style` as the paragraph style it numbers (none: naming none).
QString avecStyleDuNiveau(QString xml, const QString &style)
{
    const QString balise = style.isEmpty() ? QString()
                                           : QLatin1String("<w:pStyle w:val=\"") + echapperXML(style, true) + QLatin1String("\"/>");
    const qsizetype debut = xml.indexOf(QLatin1String("<w:pStyle "));
    if (debut >= 0) {
        const qsizetype fin = xml.indexOf(QLatin1String("/>"), debut);
        if (fin > debut)
            xml.replace(debut, fin + 2 - debut, balise);
        return xml;
    }
    if (balise.isEmpty())
        return xml;
    // In its place: after the start, the number format and the level it restarts after.
    qsizetype apres = xml.indexOf(QLatin1Char('>')) + 1;
    for (const char *nom : {"<w:start ", "<w:numFmt ", "<w:lvlRestart "}) {
        const qsizetype d = xml.indexOf(QLatin1String(nom));
        const qsizetype f = d < 0 ? -1 : xml.indexOf(QLatin1String("/>"), d);
        if (f > 0)
            apres = std::max(apres, f + 2);
    }
    xml.insert(apres, balise);
    return xml;
}

} // namespace

QString Redaction::numerotationXML() const
{
    QString x = xmlEntete();
    x += QLatin1String("<w:numbering ") + espacesDeNoms() + QLatin1Char('>');
    for (const auto &g : groupes) {
        if (g->repris)
            continue;
        x += QLatin1String("<w:abstractNum w:abstractNumId=\"") + QString::number(g->numId - 1)
            + QLatin1String("\"><w:multiLevelType w:val=\"hybridMultilevel\"/>");
        const auto styles = stylesDesNiveaux.constFind(g.get());
        for (int i = 0; i <= 8; ++i) {
            const auto it = g->niveaux.constFind(i);
            const GroupeListe::Niveau n = it != g->niveaux.constEnd() ? *it : niveauDefini(*g, i);
            // A received level the group still numbers so: as it came, naming the style that
            // numbers its paragraphs.
            if (it != g->niveaux.constEnd() ? g->commeLus.contains(i) : niveauCommeLu(*g, i, n, false)) {
                x += avecStyleDuNiveau(g->lue->niveau(i)->xml->xmlBrut(),
                                       styles != stylesDesNiveaux.constEnd() ? styles->value(i) : QString());
                continue;
            }
            x += QLatin1String("<w:lvl w:ilvl=\"") + QString::number(i) + QLatin1String("\"><w:start w:val=\"")
                + QString::number(n.debut) + QLatin1String("\"/><w:numFmt w:val=\"") + n.format + QLatin1String("\"/>");
            // The style whose paragraphs this level numbers.
            if (styles != stylesDesNiveaux.constEnd() && styles->contains(i))
                x += QLatin1String("<w:pStyle w:val=\"") + echapperXML(styles->value(i), true) + QLatin1String("\"/>");
            x += QLatin1String("<w:lvlText w:val=\"") + echapperXML(n.texte, true)
                + QLatin1String("\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"") + QString::number(n.gauche)
                + QLatin1String("\" ");
            if (n.premiere < 0)
                x += QLatin1String("w:hanging=\"") + QString::number(-n.premiere);
            else
                x += QLatin1String("w:firstLine=\"") + QString::number(n.premiere);
            x += QLatin1String("\"/></w:pPr>") + n.rPr + QLatin1String("</w:lvl>");
        }
        x += QLatin1String("</w:abstractNum>");
    }
    for (const auto &g : groupes) {
        x += QLatin1String("<w:num w:numId=\"") + QString::number(g->numId) + QLatin1String("\"><w:abstractNumId w:val=\"")
            + QString::number((g->repris ? g->repris->numId : g->numId) - 1) + QLatin1String("\"/>");
        if (g->repris)
            x += QLatin1String("<w:lvlOverride w:ilvl=\"") + QString::number(g->niveauRepris)
                + QLatin1String("\"><w:startOverride w:val=\"") + QString::number(g->valeurReprise)
                + QLatin1String("\"/></w:lvlOverride>");
        x += QLatin1String("</w:num>");
    }
    x += QLatin1String("</w:numbering>");
    return x;
}

} // namespace EcrivainDocx
