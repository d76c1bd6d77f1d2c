// Formatting, numbering and flagging list paragraphs.

#include "app/layout/Listes.h"

#include "Word/modele/AttributsVL.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

const QChar Tab(u'\t');
// The farthest the closing TAB of a marker lies after its opening TAB.
constexpr int EcartMarqueMax = 8;

// The offset of the closing TAB of a marker-shaped run at the start of paragraphe (TAB, at
// most seven characters, TAB); 0 when the paragraph does not start so.
int tabulationFermante(const AttributedString &texte, Range paragraphe)
{
    if (paragraphe.length < 2 || texte.characterAt(paragraphe.location) != Tab)
        return 0;
    const int dernier = std::min(EcartMarqueMax, paragraphe.length - 1);
    for (int k = 1; k <= dernier; ++k) {
        if (texte.characterAt(paragraphe.location + k) == Tab)
            return k;
    }
    return 0;
}

// The last text list of the paragraph style at index, or null.
std::shared_ptr<TextList> listeDe(const AttributedString &texte, int index)
{
    if (index < 0 || index >= texte.length())
        return nullptr;
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, index);
    if (!v.isParagraphStyle() || v.paragraphStyle().textLists.isEmpty())
        return nullptr;
    return v.paragraphStyle().textLists.constLast();
}

// Whether texte is what a pattern shows for some numbers: its own characters as they stand,
// each placeholder as some digits, letters or Roman numerals.
bool suitLeMotif(const QString &motif, const QString &texte)
{
    QString expression = QStringLiteral("^");
    for (qsizetype i = 0; i < motif.size(); ++i) {
        const QChar c = motif.at(i);
        const int k = c == u'%' && i + 1 < motif.size() && motif.at(i + 1).unicode() < 0x80 ? motif.at(i + 1).digitValue() : -1;
        if (k >= 1 && k <= 9) {
            expression += QStringLiteral("[0-9A-Za-z]*");
            ++i;
        } else {
            expression += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(expression + QLatin1Char('$')).match(texte).hasMatch();
}

// Whether texte is what liste shows for some item: its bullet, or its marker for the number
// the text holds.
bool estMarqueDe(const TextList &liste, const QString &texte)
{
    if (texte.isEmpty())
        return false;
    if (!liste.labelPattern().isEmpty())
        return liste.isBullet() ? texte == liste.labelPattern() : suitLeMotif(liste.labelPattern(), texte);
    if (liste.isBullet())
        return texte == liste.marker(1);
    QString chiffres;
    for (QChar c : texte) {
        if (c.isDigit())
            chiffres += c;
    }
    bool ok = false;
    const int n = chiffres.toInt(&ok);
    if (ok)
        return texte == liste.marker(n);
    // Letters or roman numerals (the deeper levels): the marker of one of the first items.
    if (texte.size() > 8)
        return false;
    for (int k = 1; k <= 1000; ++k)
        if (liste.marker(k) == texte)
            return true;
    return false;
}

// The attributes of a marker written at the start of a paragraph whose first character has a:
// its font and paragraph, none of the marks that belong to that character alone (a picture, a
// note call, a field, a link, a comment).
Attributes attributsMarque(const Attributes &a)
{
    Attributes m = a.without(Attr::Attachment).without(Attr::Link).without(AttributsVL::commentaire());
    for (const QString &cle : AttributsVL::nonContinues())
        m = m.without(cle);
    return m.with(AttributsVL::marqueListe(), true);
}

} // namespace

QList<Range> plagesParagraphes(const AttributedString &texte, Range range)
{
    const int longueur = texte.length();
    int position = std::clamp(range.location, 0, longueur);
    const int fin = std::clamp(range.location + std::max(range.length, 0), position, longueur);
    QList<Range> plages;
    for (;;) {
        const Range p = texte.paragraphRange(Range(position, 0));
        plages.append(p);
        const int suite = p.location + p.length;
        if (suite >= fin || suite >= longueur || suite <= position)
            break;
        position = suite;
    }
    return plages;
}

int longueurMarque(const AttributedString &texte, Range paragraphe)
{
    if (paragraphe.location < 0 || paragraphe.location + paragraphe.length > texte.length())
        return 0;
    const int k = tabulationFermante(texte, paragraphe);
    if (k == 0)
        return 0;
    // Every character of the run carries the flag: a user's own TAB … TAB is never a marker.
    Range r;
    const AttributeValue v = texte.attribute(AttributsVL::marqueListe(), paragraphe.location, &r,
                                             Range(paragraphe.location, k + 1));
    if (!v.toBool() || r.location + r.length < paragraphe.location + k + 1)
        return 0;
    return k + 1;
}

void appliquerListe(const std::shared_ptr<TextList> &liste, const QList<Range> &paragraphes,
                    MutableAttributedString &texte, const Attributes &aLaFin, const StyleHorsListe &horsListe)
{
    // The lists touched: the new one and those the paragraphs leave.
    RacinesListes racines;
    if (liste)
        racines.append(liste);
    for (qsizetype i = paragraphes.size() - 1; i >= 0; --i) {
        const int s = paragraphes.at(i).location, n = paragraphes.at(i).length;
        if (s < 0 || s > texte.length())
            continue;
        const int m = longueurMarque(texte, paragraphes.at(i));
        const AttributeValue v = s < texte.length() ? texte.attribute(Attr::ParagraphStyle, s) : AttributeValue();
        ParagraphStyle style = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle();
        if (!style.textLists.isEmpty() && style.textLists.constFirst() && !racines.contains(style.textLists.constFirst()))
            racines.append(style.textLists.constFirst());
        if (m > 0)
            texte.deleteCharacters(Range(s, m));
        if (liste) {
            style.textLists = {liste};
            style.paragraphSpacing = 3;
            style.firstLineHeadIndent = 0;
            style.headIndent = 36;
            style.tabStops = {TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36)};
            Attributes a = s < texte.length() ? texte.attributes(s) : aLaFin;
            a = attributsMarque(a).with(Attr::ParagraphStyle, style);
            texte.replaceCharacters(Range(s, 0), AttributedString(QStringLiteral("\t\u2022\t"), a));
            const int etendue = std::min(texte.length() - s, n - m + 3);
            if (etendue > 0)
                texte.addAttribute(Attr::ParagraphStyle, style, Range(s, etendue));
        } else {
            style = horsListe && s < texte.length() ? horsListe(texte.attributes(s), style) : sansListe(style);
            if (n - m >= 1)
                texte.addAttribute(Attr::ParagraphStyle, style, Range(s, n - m));
        }
    }
    numeroterListes(texte, racines);
}

namespace {

std::optional<ParagraphStyle> styleDe(const AttributedString &texte, int index)
{
    if (index < 0 || index >= texte.length())
        return std::nullopt;
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, index);
    return v.isParagraphStyle() ? std::optional<ParagraphStyle>(v.paragraphStyle()) : std::nullopt;
}

// A new list of level (1-based) of a list whose root is racine: as the root defines that level,
// else with the level's marker format. A level defined without number nor text (the outline
// levels no heading is numbered at) would give the item no marker: an item always shows one.
std::shared_ptr<TextList> listeDuNiveau(const TextList &racine, int niveau)
{
    const auto sansMarque = [](const TextList::Level &l) {
        return l.markerFormat.isEmpty() || (l.labelPattern.isEmpty() && TextList(l.markerFormat).marker(1).isEmpty());
    };
    if (niveau - 1 < racine.levels().size() && !sansMarque(racine.levels().at(niveau - 1))) {
        const TextList::Level &defini = racine.levels().at(niveau - 1);
        auto liste = std::make_shared<TextList>(defini.markerFormat, TextList::NoOptions, defini.startingItemNumber);
        liste->setLabelPattern(defini.labelPattern);
        return liste;
    }
    const int k = (niveau - 1) % 3;
    if (racine.isBullet())
        return std::make_shared<TextList>(k == 0 ? TextList::MarkerDisc : k == 1 ? TextList::MarkerCircle : TextList::MarkerSquare);
    return std::make_shared<TextList>(k == 0 ? QStringLiteral("{decimal}.") : k == 1 ? QStringLiteral("{lower-alpha}.")
                                                                                    : QStringLiteral("{lower-roman}."));
}

// The sub-list that a paragraph at debut, whose lists are listes, joins one level down: the
// one of the nearest item of its list before it with the same lists above, unless an item of its
// list at its own level or above comes first. Paragraphs of other lists or of none between them
// do not start the level again, as a file numbers them (headings with text between them).
std::shared_ptr<TextList> sousListeAvant(const AttributedString &texte, int debut,
                                         const QList<std::shared_ptr<TextList>> &listes)
{
    int position = debut;
    while (position > 0) {
        const Range q = texte.paragraphRange(Range(position - 1, 0));
        position = q.location;
        const std::optional<ParagraphStyle> s = styleDe(texte, q.location);
        if (!s || s->textLists.isEmpty() || s->textLists.constFirst() != listes.constFirst())
            continue;
        if (s->textLists.size() <= listes.size())
            return nullptr;
        if (s->textLists.mid(0, listes.size()) != listes)
            return nullptr;
        return s->textLists.at(listes.size());
    }
    return nullptr;
}

// The items right after fin one level below parents, of another sub-list than sous, join sous
// (with the items under them): the items of one level side by side are one sub-list, numbered on
// as a file numbers them.
void rattacherSousListeApres(MutableAttributedString &texte, int fin, const QList<std::shared_ptr<TextList>> &parents,
                             const std::shared_ptr<TextList> &sous)
{
    const qsizetype niveau = parents.size();
    std::shared_ptr<TextList> autre;
    for (int position = fin; position < texte.length();) {
        const Range q = texte.paragraphRange(Range(position, 0));
        std::optional<ParagraphStyle> s = styleDe(texte, q.location);
        if (!s || s->textLists.size() <= niveau || s->textLists.mid(0, niveau) != parents)
            return;
        const std::shared_ptr<TextList> ici = s->textLists.at(niveau);
        if (ici == sous || (autre && ici != autre))
            return;
        autre = ici;
        s->textLists[niveau] = sous;
        texte.addAttribute(Attr::ParagraphStyle, *s, q);
        position = q.location + q.length;
    }
}

} // namespace

int placerDansListe(Range paragraphe, const std::shared_ptr<TextList> &racine, int niveau, MutableAttributedString &texte,
                    const Attributes &aLaFin)
{
    const int s = paragraphe.location;
    if (!racine || s < 0 || s > texte.length())
        return 0;
    niveau = std::clamp(niveau, 0, NiveauxListeMax - 1);
    const bool fin = s >= texte.length();
    ParagraphStyle style;
    if (const std::optional<ParagraphStyle> propre = styleDe(texte, s))
        style = *propre;
    else if (const AttributeValue v = aLaFin.value(Attr::ParagraphStyle); v.isParagraphStyle())
        style = v.paragraphStyle();

    QList<std::shared_ptr<TextList>> listes{racine};
    for (int k = 1; k <= niveau; ++k) {
        std::shared_ptr<TextList> sous = sousListeAvant(texte, s, listes);
        listes.append(sous ? sous : listeDuNiveau(*racine, k + 1));
    }

    // The indents of the nearest item of that level, before it first.
    const auto memeNiveau = [&](int position) -> std::optional<ParagraphStyle> {
        const std::optional<ParagraphStyle> q = styleDe(texte, position);
        if (q && q->textLists.size() == listes.size() && q->textLists.constFirst() == racine)
            return q;
        return std::nullopt;
    };
    std::optional<ParagraphStyle> modele;
    for (int position = s; !modele && position > 0;) {
        position = texte.paragraphRange(Range(position - 1, 0)).location;
        modele = memeNiveau(position);
    }
    for (int position = fin ? s : texte.paragraphRange(Range(s, 0)).end(); !modele && position < texte.length();) {
        modele = memeNiveau(position);
        const int suite = texte.paragraphRange(Range(position, 0)).end();
        if (suite <= position)
            break;
        position = suite;
    }
    if (modele) {
        style.headIndent = modele->headIndent;
        style.firstLineHeadIndent = modele->firstLineHeadIndent;
        style.tabStops = modele->tabStops;
    } else {
        const double decalage = PasNiveauListe * niveau;
        style.firstLineHeadIndent = 0;
        style.headIndent = decalage + 36;
        style.tabStops = {TextTab(TextAlignment::Left, decalage + 18), TextTab(TextAlignment::Left, decalage + 36)};
    }
    style.textLists = listes;

    int ajoute = 0;
    if (longueurMarque(texte, paragraphe) == 0) {
        const Attributes a = attributsMarque(fin ? aLaFin : texte.attributes(s)).with(Attr::ParagraphStyle, style);
        texte.replaceCharacters(Range(s, 0), AttributedString(QStringLiteral("\t\u2022\t"), a));
        ajoute = 3;
    }
    const int etendue = std::min(texte.length() - s, paragraphe.length + ajoute);
    if (etendue > 0)
        texte.addAttribute(Attr::ParagraphStyle, style, Range(s, etendue));
    return ajoute;
}

int sortirDeListe(Range paragraphe, MutableAttributedString &texte, const StyleHorsListe &horsListe)
{
    const int s = paragraphe.location;
    if (s < 0 || s >= texte.length())
        return 0;
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, s);
    const ParagraphStyle style = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle();
    const int m = longueurMarque(texte, paragraphe);
    if (m > 0)
        texte.deleteCharacters(Range(s, m));
    const ParagraphStyle hors = horsListe && s < texte.length() ? horsListe(texte.attributes(s), style) : sansListe(style);
    if (paragraphe.length - m >= 1)
        texte.addAttribute(Attr::ParagraphStyle, hors, Range(s, paragraphe.length - m));
    return m;
}

ParagraphStyle sansListe(ParagraphStyle style)
{
    style.textLists.clear();
    style.headIndent = 0;
    style.firstLineHeadIndent = 0;
    style.tabStops.clear();
    return style;
}

std::optional<Attributes> frappeHorsListe(const Attributes &frappe, const StyleHorsListe &horsListe)
{
    const AttributeValue v = frappe.value(Attr::ParagraphStyle);
    if (!v.isParagraphStyle() || v.paragraphStyle().textLists.isEmpty())
        return std::nullopt;
    const Attributes a = frappe.without(AttributsVL::marqueListe());
    return a.with(Attr::ParagraphStyle, horsListe ? horsListe(a, v.paragraphStyle()) : sansListe(v.paragraphStyle()));
}

int niveauListe(const AttributedString &texte, int index)
{
    const std::optional<ParagraphStyle> s = styleDe(texte, index);
    return s ? int(s->textLists.size()) : 0;
}

bool changerNiveauListe(const QList<Range> &paragraphes, int sens, MutableAttributedString &texte)
{
    bool change = false;
    RacinesListes racines;
    for (const Range &p : paragraphes) {
        std::optional<ParagraphStyle> style = styleDe(texte, p.location);
        if (!style || style->textLists.isEmpty() || !style->textLists.constFirst() || p.length <= 0
            || p.location + p.length > texte.length())
            continue;
        if (!racines.contains(style->textLists.constFirst()))
            racines.append(style->textLists.constFirst());
        QList<std::shared_ptr<TextList>> listes = style->textLists;
        if (sens < 0) {
            if (listes.size() <= 1)
                continue;
            listes.removeLast();
        } else {
            if (listes.size() >= NiveauxListeMax)
                continue;
            std::shared_ptr<TextList> sous = sousListeAvant(texte, p.location, listes);
            if (!sous)
                sous = listeDuNiveau(*listes.constFirst(), int(listes.size()) + 1);
            rattacherSousListeApres(texte, p.location + p.length, listes, sous);
            listes.append(sous);
        }
        const double decalage = PasNiveauListe * double(listes.size() - 1);
        style->textLists = listes;
        style->firstLineHeadIndent = 0;
        style->headIndent = decalage + 36;
        style->tabStops = {TextTab(TextAlignment::Left, decalage + 18), TextTab(TextAlignment::Left, decalage + 36)};
        texte.addAttribute(Attr::ParagraphStyle, *style, p);
        change = true;
    }
    if (change)
        numeroterListes(texte, racines);
    return change;
}

namespace {

// The numbers of a list's levels as its items come in text order, as a file numbers them: an
// item takes the next number of its level (its own list's start after an item of a level above
// or at first), and the levels below it start again.
class Compteurs {
public:
    // Counts the item whose lists are listes; the numbers each of them shows (the last one given
    // in each list above, its start before any).
    const QList<int> &compter(const QList<std::shared_ptr<TextList>> &listes)
    {
        QList<std::optional<int>> &c = m_niveaux[listes.constFirst().get()];
        const qsizetype n = listes.size();
        c.resize(n);
        std::optional<int> &propre = c[n - 1];
        const int debut = listes.constLast()->startingItemNumber();
        propre = propre ? (*propre < std::numeric_limits<int>::max() ? *propre + 1 : *propre) : debut;
        return numeros(listes, c);
    }
    // The numbers a next item of the same lists would show, nothing counted.
    QList<int> suivant(const QList<std::shared_ptr<TextList>> &listes)
    {
        QList<std::optional<int>> c = m_niveaux.value(listes.constFirst().get());
        const qsizetype n = listes.size();
        c.resize(n);
        std::optional<int> &propre = c[n - 1];
        propre = propre ? *propre + 1 : listes.constLast()->startingItemNumber();
        return numeros(listes, c);
    }

private:
    const QList<int> &numeros(const QList<std::shared_ptr<TextList>> &listes, const QList<std::optional<int>> &c)
    {
        m_numeros.clear();
        for (qsizetype k = 0; k < listes.size(); ++k)
            m_numeros.append(c.value(k).value_or(listes.at(k) ? listes.at(k)->startingItemNumber() : 1));
        return m_numeros;
    }
    QHash<const TextList *, QList<std::optional<int>>> m_niveaux; // by outermost list
    QList<int> m_numeros;
};

// The lists of the list paragraph at index, none when any of them is missing.
const QList<std::shared_ptr<TextList>> *listesDe(const AttributeValue &v)
{
    if (!v.isParagraphStyle() || v.paragraphStyle().textLists.isEmpty())
        return nullptr;
    const QList<std::shared_ptr<TextList>> &listes = v.paragraphStyle().textLists;
    for (const std::shared_ptr<TextList> &l : listes)
        if (!l)
            return nullptr;
    return &listes;
}

// Rewrites the markers of the list paragraphs whose outermost list racines holds (every one
// when racines is null).
bool numeroter(MutableAttributedString &texte, const RacinesListes *racines, const QList<int *> &positions)
{
    struct Remplacement {
        Range plage;
        QString marque;
        Attributes attributs;
    };
    QList<Remplacement> remplacements;
    Compteurs compteurs;
    const QString &s = texte.string();
    texte.enumerateParagraphs(Range(0, texte.length()), [&](Range p, Range, bool &) {
        if (p.length == 0)
            return;
        const AttributeValue v = texte.attribute(Attr::ParagraphStyle, p.location);
        const QList<std::shared_ptr<TextList>> *listes = listesDe(v);
        if (!listes || (racines && !racines->contains(listes->constFirst())))
            return;
        const QString marque = Tab + TextList::label(*listes, compteurs.compter(*listes)) + Tab;
        const int e = longueurMarque(texte, p);
        if (e > 0 && QStringView(s).mid(p.location, e) == marque)
            return;
        remplacements.append({Range(p.location, e), marque,
                              attributsMarque(texte.attributes(p.location))});
    });
    if (remplacements.isEmpty())
        return false;
    texte.beginEditing();
    for (qsizetype i = remplacements.size() - 1; i >= 0; --i) {
        const Remplacement &r = remplacements.at(i);
        texte.replaceCharacters(r.plage, AttributedString(r.marque, r.attributs));
        for (int *position : positions) {
            if (*position >= r.plage.location + r.plage.length)
                *position += int(r.marque.size()) - r.plage.length;
            else if (*position > r.plage.location)
                *position = r.plage.location + int(r.marque.size());
        }
    }
    texte.endEditing();
    return true;
}

} // namespace

bool numeroterListes(MutableAttributedString &texte)
{
    return numeroter(texte, nullptr, {});
}

bool numeroterListes(MutableAttributedString &texte, const RacinesListes &racines, int *position)
{
    if (racines.isEmpty())
        return false;
    return numeroter(texte, &racines, position ? QList<int *>{position} : QList<int *>());
}

bool numeroterListes(MutableAttributedString &texte, const RacinesListes &racines, Range &plage)
{
    if (racines.isEmpty())
        return false;
    int debut = plage.location, fin = plage.end();
    const bool change = numeroter(texte, &racines, {&debut, &fin});
    plage = Range::fromBounds(debut, std::max(debut, fin));
    return change;
}

QString libelleSuivant(const AttributedString &texte, int debut)
{
    if (debut < 0 || debut >= texte.length())
        return {};
    const AttributeValue v = texte.attribute(Attr::ParagraphStyle, debut);
    const QList<std::shared_ptr<TextList>> *listes = listesDe(v);
    if (!listes)
        return {};
    // The items of its list up to it counted, the next one's numbers.
    Compteurs compteurs;
    const Range item = texte.paragraphRange(Range(debut, 0));
    texte.enumerateParagraphs(Range(0, item.end()), [&](Range p, Range, bool &) {
        if (p.length == 0)
            return;
        const AttributeValue w = texte.attribute(Attr::ParagraphStyle, p.location);
        const QList<std::shared_ptr<TextList>> *l = listesDe(w);
        if (l && l->constFirst() == listes->constFirst())
            compteurs.compter(*l);
    });
    return TextList::label(*listes, compteurs.suivant(*listes));
}

std::shared_ptr<TextList> racineListe(const AttributedString &texte, int index)
{
    const std::optional<ParagraphStyle> s = styleDe(texte, index);
    return s && !s->textLists.isEmpty() ? s->textLists.constFirst() : nullptr;
}

namespace {

// The outermost lists of the numbered items whose markers texte holds (the first one only
// when seule).
RacinesListes marquesNumerotees(const AttributedString &texte, Range plage, bool seule)
{
    RacinesListes racines;
    texte.enumerateAttribute(AttributsVL::marqueListe(), plage, 0, [&](const AttributeValue &v, Range run, bool &fin) {
        if (!v.isValid())
            return;
        const AttributeValue style = texte.attribute(Attr::ParagraphStyle, run.location);
        if (!style.isParagraphStyle() || style.paragraphStyle().textLists.isEmpty())
            return;
        const QList<std::shared_ptr<TextList>> &listes = style.paragraphStyle().textLists;
        if (!listes.constLast() || listes.constLast()->isBullet() || !listes.constFirst())
            return;
        if (!racines.contains(listes.constFirst()))
            racines.append(listes.constFirst());
        fin = seule;
    });
    return racines;
}

} // namespace

bool tientUneMarqueNumerotee(const AttributedString &texte)
{
    return !marquesNumerotees(texte, texte.fullRange(), true).isEmpty();
}

RacinesListes racinesMarquesNumerotees(const AttributedString &texte)
{
    return marquesNumerotees(texte, texte.fullRange(), false);
}

RacinesListes racinesMarquesNumerotees(const AttributedString &texte, Range plage)
{
    return marquesNumerotees(texte, plage, false);
}

QList<Range> marquesNonMarquees(const AttributedString &texte, Range modifiee)
{
    QList<Range> marques;
    const int longueur = texte.length();
    if (longueur == 0)
        return marques;
    const int debut = std::clamp(modifiee.location, 0, longueur - 1);
    // The paragraph the edit ends before too: a break put in front of a marker that an earlier
    // step of the same edit had carried into the sentence before (and so unflagged).
    const int etendue = std::clamp(modifiee.length + 1, 0, longueur - debut);
    for (const Range p : plagesParagraphes(texte, texte.paragraphRange(Range(debut, etendue)))) {
        const std::shared_ptr<TextList> liste = listeDe(texte, p.location);
        if (!liste || longueurMarque(texte, p) > 0)
            continue;
        const int k = tabulationFermante(texte, p);
        if (k > 0 && estMarqueDe(*liste, texte.substring(Range(p.location + 1, k - 1))))
            marques.append(Range(p.location, k + 1));
    }
    return marques;
}

void marquerMarquesListe(MutableAttributedString &texte, Range modifiee)
{
    for (const Range &m : marquesNonMarquees(texte, modifiee))
        texte.addAttribute(AttributsVL::marqueListe(), true, m);
}
