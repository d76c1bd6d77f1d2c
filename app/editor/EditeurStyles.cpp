// Document styles: listing, applying, redefining and creating them.

#include "app/editor/Editeur.h"

#include "app/editor/StylesDocument.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "Word/modele/StylesIntegres.h"
#include "Word/modele/UnitesDocx.h"
#include "app/layout/Listes.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"
#include "platform/text/TextBlock.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>
#include <map>
#include <algorithm>

FontDescriptor policeDuStyle(const StyleDocument &style)
{
    return Polices::police(style.police.value_or(QStringLiteral("Calibri")), style.taille.value_or(12),
                           style.gras.value_or(false), style.italique.value_or(false));
}

ParagraphStyle paragrapheDuStyle(const StyleDocument &style)
{
    ValeursParagraphe p;
    p.alignement = style.alignement.value_or(TextAlignment::Left);
    p.interligne = style.interligne.value_or(1.15);
    p.avant = style.avant.value_or(0);
    p.apres = style.apres.value_or(8);
    p.gauche = style.retraitGauche.value_or(0);
    p.premiereLigne = std::max(0.0, p.gauche + style.premiereLigne.value_or(0));
    return paragrapheDe(p);
}

Attributes attributsDuStyle(const StyleDocument &style)
{
    Attributes a;
    a.insert(Attr::Font, policeDuStyle(style));
    a.insert(Attr::ForegroundColor, style.couleur.value_or(encreParDefaut()));
    a.insert(Attr::ParagraphStyle, paragrapheDuStyle(style));
    a.insert(AttributsVL::styleParagraphe(), style.id);
    return a;
}

namespace {

// A style command's change of one paragraph: the style it had (complete, and what the
// document's own definitions set of it) and the style it takes. Only what differs between the
// two changes, and only where the text shows the style it had: what the user or the sender put
// on the text themselves (a chosen font, raised note calls, underline, a paragraph's own indent)
// and every attribute that is no style's (section ends, marks, links) stays.
struct Passage {
    StyleDocument ancien;
    std::optional<StyleDocument> ancienDocument;
    StyleDocument nouveau;
};

bool egal(double a, double b) { return std::abs(a - b) < 0.01; }

bool memeCouleur(const QColor &a, const QColor &b) { return a.rgba() == b.rgba(); }

// Whether a value shows the style it had: the style's own, or, where the document's definitions
// leave the property to the file's defaults, the value a reader gives then.
template <class T, class Egal>
bool duStyle(const T &valeur, const T &duStyle, bool laisseAuFichier, const T &defautFichier, Egal egaux)
{
    return egaux(valeur, duStyle) || (laisseAuFichier && egaux(valeur, defautFichier));
}

Attributes attributsApres(const Attributes &run, const Passage &p)
{
    const StyleDocument &a = p.ancien, &n = p.nouveau;
    const std::optional<StyleDocument> &doc = p.ancienDocument;
    Attributes r = run;
    r.insert(AttributsVL::styleParagraphe(), n.id);

    const FontDescriptor nouvelle = policeDuStyle(n);
    const AttributeValue police = run.value(Attr::Font);
    if (!police.isFont()) {
        r.insert(Attr::Font, nouvelle);
    } else {
        const FontDescriptor ancienne = policeDuStyle(a);
        const FontDescriptor defaut = Polices::police(std::nullopt, UnitesDocx::TaillePoliceFormat, false, false);
        const auto egalite = [](auto x, auto y) { return x == y; };
        const auto egaliteTaille = [](double x, double y) { return egal(x, y); };
        FontDescriptor f = police.font();
        if (ancienne.family != nouvelle.family
            && duStyle(f.family, ancienne.family, doc && !doc->police, defaut.family, egalite))
            f.family = nouvelle.family;
        if (!egal(ancienne.pointSize, nouvelle.pointSize)
            && duStyle(f.pointSize, ancienne.pointSize, doc && !doc->taille, defaut.pointSize, egaliteTaille))
            f.pointSize = nouvelle.pointSize;
        if (ancienne.bold != nouvelle.bold && f.bold == ancienne.bold)
            f.bold = nouvelle.bold;
        if (ancienne.italic != nouvelle.italic && f.italic == ancienne.italic)
            f.italic = nouvelle.italic;
        if (f != police.font())
            r.insert(Attr::Font, Polices::police(f.family, f.pointSize, f.bold, f.italic));
    }

    const QColor ancienneCouleur = a.couleur.value_or(encreParDefaut());
    const QColor nouvelleCouleur = n.couleur.value_or(encreParDefaut());
    if (!memeCouleur(ancienneCouleur, nouvelleCouleur)) {
        const AttributeValue couleur = run.value(Attr::ForegroundColor);
        if (!couleur.isColor()
            || duStyle(couleur.toColor(), ancienneCouleur, doc && !doc->couleur, QColor(Qt::black), memeCouleur))
            r.insert(Attr::ForegroundColor, nouvelleCouleur);
    }
    return r;
}

ParagraphStyle paragrapheApres(const AttributeValue &valeur, const Passage &p)
{
    if (!valeur.isParagraphStyle())
        return paragrapheDuStyle(p.nouveau);
    const ParagraphStyle avant = paragrapheDuStyle(p.ancien), apres = paragrapheDuStyle(p.nouveau);
    const std::optional<StyleDocument> &doc = p.ancienDocument;
    const auto egaux = [](double x, double y) { return egal(x, y); };
    ParagraphStyle s = valeur.paragraphStyle();
    // A distance moves with the style where it is the style's.
    const auto distance = [&](double ParagraphStyle::*champ, bool laisse) {
        if (!egal(avant.*champ, apres.*champ) && duStyle(s.*champ, avant.*champ, laisse, 0.0, egaux))
            s.*champ = apres.*champ;
    };
    const auto gauche = [](TextAlignment t) { return t == TextAlignment::Natural ? TextAlignment::Left : t; };
    if (gauche(avant.alignment) != gauche(apres.alignment) && gauche(s.alignment) == gauche(avant.alignment))
        s.alignment = apres.alignment;
    distance(&ParagraphStyle::paragraphSpacingBefore, doc && !doc->avant);
    distance(&ParagraphStyle::paragraphSpacing, doc && !doc->apres);
    // A multiple of 0 is single spacing.
    const auto multiple = [](double m) { return m > 0 ? m : 1.0; };
    if (!egal(avant.lineHeightMultiple, apres.lineHeightMultiple)
        && duStyle(multiple(s.lineHeightMultiple), avant.lineHeightMultiple, doc && !doc->interligne, 1.0, egaux))
        s.lineHeightMultiple = apres.lineHeightMultiple;
    // A list item keeps the indents and tab stops of its list.
    if (s.textLists.isEmpty()) {
        distance(&ParagraphStyle::headIndent, doc && !doc->retraitGauche);
        distance(&ParagraphStyle::firstLineHeadIndent, doc && !doc->retraitGauche && !doc->premiereLigne);
    }
    if (p.ancien.retraitDroit || p.nouveau.retraitDroit) {
        const double t0 = -p.ancien.retraitDroit.value_or(0), t1 = -p.nouveau.retraitDroit.value_or(0);
        if (!egal(t0, t1) && egal(s.tailIndent, t0))
            s.tailIndent = t1;
    }
    return s;
}

// The id of the style a paragraph carries: the first one found over it (a page break or a
// section end that opens it may carry none); "Normal" without one.
QString styleDuParagraphe(const TextStorage &t, Range paragraphe)
{
    QString id;
    t.enumerateAttribute(AttributsVL::styleParagraphe(), paragraphe, 0, [&](const AttributeValue &v, Range, bool &fin) {
        if (v.isString() && !v.toString().isEmpty()) {
            id = v.toString();
            fin = true;
        }
    });
    return id.isEmpty() ? QString::fromLatin1(StylesIntegres::normal) : id;
}

// The new attributes of every run of plage, paragraph by paragraph, each paragraph's change
// given by passage (its current style id → the change).
QList<std::pair<Range, Attributes>> restyler(const TextStorage &t, Range plage,
                                              const std::function<const Passage *(const QString &)> &passage)
{
    QList<std::pair<Range, Attributes>> runs;
    t.enumerateParagraphs(plage, [&](Range paragraphe, Range, bool &) {
        const Range dedans = paragraphe.intersection(plage);
        if (dedans.length == 0)
            return;
        const Passage *p = passage(styleDuParagraphe(t, paragraphe));
        if (!p)
            return;
        t.enumerateAttributes(dedans, 0, [&](const Attributes &a, Range r, bool &) {
            runs.append({r, attributsApres(a, *p).with(Attr::ParagraphStyle, paragrapheApres(a.value(Attr::ParagraphStyle), *p))});
        });
    });
    return runs;
}

} // namespace

QList<StyleDocument> Editeur::listeStyles() const
{
    const QList<StyleDocument> &styles = manuscrit()->styles();
    const IndexStyles &index = manuscrit()->indexStyles();
    QList<StyleDocument> liste;
    QSet<QString> integres;
    for (const StyleParagraphe s : StyleParagraphe::allCases()) {
        liste.append(resoudreStyle(index, s.rawValue()));
        integres.insert(s.rawValue());
    }
    QSet<QString> utilises;
    const TextStorage &t = manuscrit()->texte();
    t.enumerateAttribute(AttributsVL::styleParagraphe(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (v.isString())
            utilises.insert(v.toString());
    });
    QSet<QString> vus;
    for (const StyleDocument &s : styles) {
        if (integres.contains(s.id) || vus.contains(s.id))
            continue;
        vus.insert(s.id);
        if (utilises.contains(s.id) || s.id.startsWith(QLatin1String("Perso")))
            liste.append(resoudreStyle(index, s.id));
    }
    return liste;
}

void Editeur::appliquerStyle(const QString &id, Range plage, bool selection, const std::optional<QString> &nom)
{
    const IndexStyles &styles = manuscrit()->indexStyles();
    const StyleDocument style = resoudreStyle(styles, id);
    const Attributes attributs = attributsDuStyle(style);
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    if (selection)
        plage = paragraphesSelectionnes();
    TextStorage &t = manuscrit()->texte();
    const int debut = std::clamp(plage.location, 0, t.length());
    plage = Range(debut, std::clamp(plage.length, 0, t.length() - debut));
    if (plage.length == 0) {
        z->setTypingAttributes(attributs);
        actualiserEtat();
        return;
    }
    const QString action = nom ? *nom
                               : QCoreApplication::translate("Localizable", "Style « %1 »").arg(style.nom);
    // Each style the paragraphs have now, resolved once.
    std::map<QString, Passage> passages;
    const auto passage = [&](const QString &ancien) -> const Passage * {
        auto it = passages.find(ancien);
        if (it == passages.end())
            it = passages.emplace(ancien, Passage{resoudreStyle(styles, ancien), definitionDuDocument(styles, ancien), style}).first;
        return &it->second;
    };
    // A paragraph takes the numbering of its new style (a heading joins the outline its style
    // numbers), unless numbering was turned off on it (in its old style's list it was not), and
    // leaves the list its old style numbered it in; the items of other lists stay in them.
    const std::optional<StyleDocument::Numerotation> numerotation = numerotationDuStyle(styles, id);
    struct Changement {
        Range paragraphe;
        std::optional<StyleDocument::Numerotation> vers;  // none: out of its list
    };
    QList<Changement> changements;
    t.enumerateParagraphs(plage, [&](Range paragraphe, Range, bool &) {
        if (paragraphe.intersection(plage).length == 0 && paragraphe.location != plage.location)
            return;
        const QString ancien = styleDuParagraphe(t, paragraphe);
        const std::optional<StyleDocument::Numerotation> avant = numerotationDuStyle(styles, ancien);
        const AttributeValue v = paragraphe.location < t.length() ? t.attribute(Attr::ParagraphStyle, paragraphe.location)
                                                                   : AttributeValue();
        const QList<TextListPtr> listes = v.isParagraphStyle() ? v.paragraphStyle().textLists : QList<TextListPtr>();
        const bool commeAvant = avant && !listes.isEmpty() && listes.constFirst() == avant->liste
                                && listes.size() == avant->niveau + 1;
        if (listes.isEmpty() && numerotation && !avant)
            changements.append({paragraphe, numerotation});
        else if (commeAvant && numerotation != avant)
            changements.append({paragraphe, numerotation});
    });
    // The selection stays on the text it was on, whatever markers come or go before it.
    std::function<void(TextStorage &)> numeroter;
    Range selectionApres = z->selectedRange();
    if (!changements.isEmpty())
        numeroter = [&](TextStorage &ts) {
            const bool curseur = selectionApres.length == 0;
            int debut = selectionApres.location, fin = selectionApres.end();
            RacinesListes racines;
            for (qsizetype i = changements.size() - 1; i >= 0; --i) {
                const Changement &c = changements.at(i);
                if (const AttributeValue v = ts.attribute(Attr::ParagraphStyle, c.paragraphe.location); v.isParagraphStyle())
                    if (const QList<TextListPtr> &l = v.paragraphStyle().textLists; !l.isEmpty() && !racines.contains(l.constFirst()))
                        racines.append(l.constFirst());
                const int s = c.paragraphe.location;
                if (c.vers) {
                    if (!racines.contains(c.vers->liste))
                        racines.append(c.vers->liste);
                    const int ajoute = placerDansListe(c.paragraphe, c.vers->liste, c.vers->niveau, ts);
                    if (debut >= s)
                        debut += ajoute;
                    if (fin > s || (curseur && fin >= s))
                        fin += ajoute;
                } else {
                    const int m = sortirDeListe(c.paragraphe, ts, [this](const Attributes &a, const ParagraphStyle &p) {
                        return styleHorsListe(a, p).value_or(sansListe(p));
                    });
                    debut = debut > s ? std::max(s, debut - m) : debut;
                    fin = fin > s ? std::max(s, fin - m) : fin;
                }
            }
            selectionApres = Range::fromBounds(debut, std::max(debut, fin));
            numeroterListes(ts, racines, selectionApres);
        };
    restylerPlage(plage, restyler(t, plage, passage), action, numeroter);
    if (!changements.isEmpty()) {
        const int debut = std::clamp(selectionApres.location, 0, t.length());
        z->setSelectedRange(Range(debut, std::clamp(selectionApres.length, 0, t.length() - debut)));
    }
    if (selection) {
        // What is typed next (a Return too) is in the style, in the caret's cell, list and
        // paragraph settings.
        Attributes saisie = attributs;
        const int caret = z->selectedRange().location;
        if (caret >= 0 && caret < t.length()) {
            const AttributeValue paragraphe = t.attribute(Attr::ParagraphStyle, t.paragraphRange(Range(caret, 0)).location);
            if (paragraphe.isParagraphStyle())
                saisie.insert(Attr::ParagraphStyle, paragraphe);
        }
        z->setTypingAttributes(saisie);
        actualiserEtat();
    }
}

void Editeur::restylerPlage(Range plage, const QList<std::pair<Range, Attributes>> &runs, const QString &action,
                            const std::function<void(TextStorage &)> &ensuite)
{
    ZoneTexte *z = zoneActive();
    if (!z || !z->canChangeText(plage, std::nullopt))
        return;
    z->breakUndoCoalescing();
    {
        Manuscrit::Edition etape(*manuscrit(), action);
        z->changeInPlace(plage, [&](TextStorage &t) {
            for (const auto &[r, a] : runs)
                t.setAttributes(a, r);
            if (ensuite)
                ensuite(t);
        });
    }
    actualiserEtat();
}

namespace {

// Two values of a style's field are the same (lengths and sizes to a hundredth of a point,
// colours as they are written).
template <class T>
bool memeValeur(const T &a, const T &b) { return a == b; }
bool memeValeur(double a, double b) { return egal(a, b); }
bool memeValeur(const QColor &a, const QColor &b) { return memeCouleur(a, b); }

// The definition redefined: only the fields whose value the sheet changed, over what the
// document had (its parent, name and whatever it leaves to its parents stay).
StyleDocument redefinir(StyleDocument def, const StyleDocument &voulu, const StyleDocument &avant)
{
    const auto changer = [](auto &defini, const auto &v, const auto &a) {
        if (v.has_value() != a.has_value() || (v && !memeValeur(*v, *a)))
            defini = v;
    };
    pourChaqueMiseEnForme([&](auto champ) { changer(def.*champ, voulu.*champ, avant.*champ); });
    changer(def.suivant, voulu.suivant, avant.suivant);
    return def;
}

} // namespace

void Editeur::modifierStyle(const StyleDocument &style)
{
    const QString action = QCoreApplication::translate("Localizable", "Modifier le style");
    const QList<StyleDocument> avant = manuscrit()->styles();
    const IndexStyles indexAvant(avant);
    const StyleDocument resoluAvant = resoudreStyle(indexAvant, style.id);
    QList<StyleDocument> apres = avant;
    auto existant = std::find_if(apres.begin(), apres.end(), [&](const StyleDocument &s) { return s.id == style.id; });
    if (existant != apres.end()) {
        const StyleDocument def = redefinir(*existant, style, resoluAvant);
        if (def == *existant) {
            actualiserEtat();
            return;  // nothing changed
        }
        *existant = def;
    } else {
        if (redefinir(resoluAvant, style, resoluAvant) == resoluAvant) {
            actualiserEtat();
            return;
        }
        apres.append(style);
    }

    // Every paragraph whose style looks otherwise now (the style's own, and those based on it)
    // takes the change.
    const TextStorage &t = manuscrit()->texte();
    const IndexStyles indexApres(apres);
    std::map<QString, std::optional<Passage>> passages;
    const auto passage = [&](const QString &id) -> const Passage * {
        auto it = passages.find(id);
        if (it == passages.end()) {
            std::optional<Passage> p;
            const StyleDocument ancien = resoudreStyle(indexAvant, id), nouveau = resoudreStyle(indexApres, id);
            if (ancien != nouveau)
                p = Passage{ancien, definitionDuDocument(indexAvant, id), nouveau};
            it = passages.emplace(id, std::move(p)).first;
        }
        return it->second ? &*it->second : nullptr;
    };
    {
        // One step, also when no paragraph carries the style: undo puts the previous definitions
        // back with the paragraphs.
        Manuscrit::Edition etape(*manuscrit(), action);
        manuscrit()->setStyles(apres);
        const QList<std::pair<Range, Attributes>> runs = restyler(t, t.fullRange(), passage);
        if (!runs.isEmpty()) {
            const Range plage(runs.constFirst().first.location,
                              runs.constLast().first.end() - runs.constFirst().first.location);
            restylerPlage(plage, runs, action);
        }
    }
    actualiserEtat();
}

QString Editeur::creerStyle(const QString &nom)
{
    const TextStorage &t = manuscrit()->texte();
    ZoneTexte *z = zoneActive();
    Attributes modele;
    if (t.length() == 0) {
        if (z)
            modele = z->typingAttributes();
    } else {
        modele = t.attributes(std::min(z ? z->selectedRange().location : 0, t.length() - 1));
    }
    int n = 1;
    auto pris = [this](const QString &id) {
        return std::any_of(manuscrit()->styles().cbegin(), manuscrit()->styles().cend(),
                           [&](const StyleDocument &s) { return s.id == id; });
    };
    while (pris(QStringLiteral("Perso%1").arg(n)))
        ++n;
    const QString id = QStringLiteral("Perso%1").arg(n);
    StyleDocument style(id, nom.isEmpty() ? QCoreApplication::translate("Localizable", "Mon style %1").arg(n) : nom,
                        QStringLiteral("Normal"));
    if (const AttributeValue v = modele.value(Attr::Font); v.isFont()) {
        const FontDescriptor f = v.font();
        style.police = Polices::substitutionsInverses().value(f.family, f.family);
        style.taille = f.pointSize;
        style.gras = f.bold;
        style.italique = f.italic;
    }
    if (const AttributeValue v = modele.value(Attr::ForegroundColor); v.isColor())
        style.couleur = v.toColor();
    if (const AttributeValue v = modele.value(Attr::ParagraphStyle); v.isParagraphStyle()) {
        const ParagraphStyle &p = v.paragraphStyle();
        style.alignement = p.alignment == TextAlignment::Natural ? TextAlignment::Left : p.alignment;
        style.avant = p.paragraphSpacingBefore;
        style.apres = p.paragraphSpacing;
        style.interligne = p.lineHeightMultiple != 0 ? p.lineHeightMultiple : 1;
        style.retraitGauche = p.headIndent;
        style.premiereLigne = p.firstLineHeadIndent - p.headIndent;
    }
    {
        // The new style stays offered when its application is undone.
        Manuscrit::Silence silence(*manuscrit());
        manuscrit()->setStyles(manuscrit()->styles() + QList<StyleDocument>{style});
    }
    appliquerStyle(id, Range(0, 0), true);
    return id;
}

std::optional<Attributes> Editeur::attributsParagrapheSuivant(const Attributes &marque) const
{
    const IndexStyles &styles = manuscrit()->indexStyles();
    const AttributeValue v = marque.value(AttributsVL::styleParagraphe());
    const QString id = v.isString() && !v.toString().isEmpty() ? v.toString() : QString::fromLatin1(StylesIntegres::normal);
    const std::optional<QString> suivant = resoudreStyle(styles, id).suivant;
    if (!suivant || suivant->isEmpty() || *suivant == id)
        return std::nullopt;
    Attributes a = attributsDuStyle(resoudreStyle(styles, *suivant));
    // Still in the table cell of the paragraph ended (not in its border box).
    if (const AttributeValue p = marque.value(Attr::ParagraphStyle); p.isParagraphStyle()) {
        QList<std::shared_ptr<TextBlock>> blocs = p.paragraphStyle().textBlocks;
        while (!blocs.isEmpty() && !std::dynamic_pointer_cast<TextTableBlock>(blocs.constLast()))
            blocs.removeLast();
        if (!blocs.isEmpty()) {
            ParagraphStyle ps = a.value(Attr::ParagraphStyle).paragraphStyle();
            ps.textBlocks = blocs;
            a.insert(Attr::ParagraphStyle, ps);
        }
    }
    return a;
}

bool Editeur::numeroteParSonStyle(const Attributes &attributs) const
{
    const AttributeValue v = attributs.value(AttributsVL::styleParagraphe());
    const QString id = v.isString() && !v.toString().isEmpty() ? v.toString() : QString::fromLatin1(StylesIntegres::normal);
    const std::optional<StyleDocument::Numerotation> n = numerotationDuStyle(manuscrit()->indexStyles(), id);
    const AttributeValue p = attributs.value(Attr::ParagraphStyle);
    if (!n || !p.isParagraphStyle())
        return false;
    const QList<TextListPtr> &listes = p.paragraphStyle().textLists;
    return !listes.isEmpty() && listes.constFirst() == n->liste && listes.size() == n->niveau + 1;
}
