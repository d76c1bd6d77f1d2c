// Commands on whole paragraphs: alignment, indents, line spacing, lists and the paragraph
// settings of the sheet and the inspector.

#include "app/editor/Editeur.h"
#include "app/editor/StylesDocument.h"
#include "Word/modele/AttributsVL.h"

#include "app/layout/Listes.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QString nomAction(const char *texte)
{
    return QCoreApplication::translate("Localizable", texte);
}

// Changes the paragraph style of every run over the touched paragraphs as one undo step named
// nom; changer answers whether it changed the style it was given.
// The paragraphs that the selection of the text view v touches ((0, 0) in an empty text).
Range paragraphesDe(const TextView *v)
{
    const TextStorage *t = v ? v->textStorage() : nullptr;
    if (!t || t->length() == 0)
        return Range(0, 0);
    const Range sel = v->selectedRange();
    return t->paragraphRange(Range(std::min(sel.location, t->length()), sel.length));
}

void changerStyles(Editeur &e, const char *nom, const std::function<bool(ParagraphStyle &)> &changer)
{
    TextView *z = e.vueEditee();
    const Range r = paragraphesDe(z);
    if (r.length == 0)
        return;
    const QString action = nomAction(nom);
    if (!z || !z->canChangeText(r, std::nullopt))
        return;
    z->breakUndoCoalescing();
    {
        TextEdit etape(*z, action);
        z->changeInPlace(r, [&](TextStorage &t) {
            QList<std::pair<Range, ParagraphStyle>> nouveaux;
            t.enumerateAttribute(Attr::ParagraphStyle, r, 0, [&](const AttributeValue &v, Range run, bool &) {
                ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
                if (changer(p))
                    nouveaux.append({run, p});
            });
            for (const auto &[run, p] : nouveaux)
                t.addAttribute(Attr::ParagraphStyle, p, run);
        });
    }
    // At a caret, what is typed next belongs to the changed paragraph, and the caret state
    // (read from the typing attributes) shows the change.
    if (z->selectedRange().length == 0) {
        const Attributes frappe = z->typingAttributes();
        const AttributeValue v = frappe.value(Attr::ParagraphStyle);
        ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
        if (changer(p))
            z->setTypingAttributes(frappe.with(Attr::ParagraphStyle, p));
    }
    e.actualiserEtat();
}

// Without any paragraph to change (an empty text): what is typed next gets changer's paragraph
// style, with no undo step. False when there are paragraphs (or no zone).
bool changerFrappeSeule(Editeur &e, const std::function<void(ParagraphStyle &)> &changer)
{
    TextView *z = e.vueEditee();
    if (paragraphesDe(z).length != 0)
        return false;
    if (!z)
        return true;
    const Attributes frappe = z->typingAttributes();
    const AttributeValue v = frappe.value(Attr::ParagraphStyle);
    ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
    changer(p);
    z->setTypingAttributes(frappe.with(Attr::ParagraphStyle, p));
    e.actualiserEtat();
    return true;
}

// One value of the record into a paragraph style, the others as the style has them.
void poserChamp(ParagraphStyle &p, Editeur::ChampParagraphe champ, const Editeur::ReglagesParagraphe &r)
{
    using C = Editeur::ChampParagraphe;
    switch (champ) {
    case C::alignement: p.alignment = r.alignement; break;
    case C::gauche: {
        const double premiere = p.firstLineHeadIndent - p.headIndent;
        p.headIndent = r.gauche;
        p.firstLineHeadIndent = std::max(0.0, r.gauche + premiere);
        break;
    }
    case C::droite: p.tailIndent = -r.droite; break;
    case C::premiereLigne: p.firstLineHeadIndent = std::max(0.0, p.headIndent + r.premiereLigne); break;
    case C::avant: p.paragraphSpacingBefore = r.avant; break;
    case C::apres: p.paragraphSpacing = r.apres; break;
    case C::interligne:
        if (r.interligneExact > 0) {
            p.lineHeightMultiple = 0;
            p.minimumLineHeight = p.maximumLineHeight = r.interligneExact;
        } else {
            p.lineHeightMultiple = r.interligne;
            p.minimumLineHeight = p.maximumLineHeight = 0;
        }
        break;
    }
}

} // namespace

ParagraphStyle Editeur::ReglagesParagraphe::paragraphe(const std::optional<ParagraphStyle> &depuis) const
{
    ParagraphStyle p = depuis ? *depuis : ParagraphStyle::defaultStyle();
    p.alignment = alignement;
    p.headIndent = gauche;
    p.firstLineHeadIndent = std::max(0.0, gauche + premiereLigne);
    p.tailIndent = -droite;
    p.paragraphSpacingBefore = avant;
    p.paragraphSpacing = apres;
    if (interligneExact > 0) {
        p.lineHeightMultiple = 0;
        p.minimumLineHeight = p.maximumLineHeight = interligneExact;
    } else {
        p.lineHeightMultiple = interligne;
        p.minimumLineHeight = p.maximumLineHeight = 0;
    }
    return p;
}

void Editeur::aligner(TextAlignment alignement)
{
    changerStyles(*this, "Alignement", [alignement](ParagraphStyle &p) {
        p.alignment = alignement;
        return true;
    });
}

void Editeur::changerRetrait(int pas)
{
    const double d = pas * intervalleTabulations();
    changerStyles(*this, pas > 0 ? "Augmenter le retrait" : "Diminuer le retrait", [d](ParagraphStyle &p) {
        if (!p.textBlocks.isEmpty())
            return false;  // table cells keep their indents
        p.headIndent = std::max(0.0, p.headIndent + d);
        p.firstLineHeadIndent = std::max(0.0, p.firstLineHeadIndent + d);
        for (TextTab &tab : p.tabStops)
            tab.location = std::max(0.0, tab.location + d);
        return true;
    });
}

void Editeur::changerInterligne(double multiple)
{
    changerStyles(*this, "Interligne", [multiple](ParagraphStyle &p) {
        p.lineHeightMultiple = multiple;
        p.minimumLineHeight = 0;
        p.maximumLineHeight = 0;
        return true;
    });
}

void Editeur::basculerListe(bool numerotee)
{
    ZoneTexte *z = zoneActive();
    const Range r = paragraphesSelectionnes();
    const bool appliquer = !m_listeActive || *m_listeActive != numerotee;
    TextStorage &t = manuscrit()->texte();
    // The empty paragraph that ends the text (a new document, the line after a last Return)
    // has no character: a list chosen there writes its first marker in typing's attributes.
    const bool finVide = r.length == 0 && r.location == t.length();
    if (!z || (r.length == 0 && !(finVide && appliquer)))
        return;
    const QList<Range> paragraphes = plagesParagraphes(t, r);
    const int longueurAvant = t.length();
    const QString nom = !appliquer ? nomAction("Retirer la liste")
                        : numerotee ? nomAction("Liste numérotée")
                                    : nomAction("Liste à puces");
    if (!z->canChangeText(r, std::nullopt))
        return;
    z->breakUndoCoalescing();
    {
        // The markers and the numbering may change any list paragraph, before the touched ones
        // too: every change of the text records its own inverse.
        Manuscrit::Edition etape(*manuscrit(), nom);
        std::shared_ptr<TextList> liste;
        if (appliquer)
            liste = std::make_shared<TextList>(numerotee ? QStringLiteral("{decimal}.") : TextList::MarkerDisc);
        z->changeInPlace(r, [&](TextStorage &ts) {
            appliquerListe(liste, paragraphes, ts, z->typingAttributes(), [this](const Attributes &a, const ParagraphStyle &s) {
                return styleHorsListe(a, s).value_or(sansListe(s));
            });
        });
    }
    // At the end of the last edited paragraph: before its break, or at the end of the text.
    const int fin = std::min(t.length(), r.location + r.length + (t.length() - longueurAvant));
    const bool saut = fin > r.location && AttributedString::isParagraphSeparator(t.characterAt(fin - 1));
    z->setSelectedRange(Range(std::max(r.location, saut ? fin - 1 : fin), 0));
    actualiserEtat();
}

Editeur::ReglagesParagraphe Editeur::lireReglagesParagraphe() const
{
    const TextView *z = vueEditee();
    const TextStorage &t = z && z->textStorage() ? *z->textStorage() : manuscrit()->texte();
    const int debut = z ? z->selectedRange().location : 0;
    AttributeValue v;
    // The empty paragraph that ends the text has no character of its own: what typing gives
    // there is its paragraph, not the one before the break.
    const bool dernierVide = debut >= t.length() && t.length() > 0
                             && AttributedString::isParagraphSeparator(t.characterAt(t.length() - 1));
    if (t.length() > 0 && !dernierVide)
        v = t.attribute(Attr::ParagraphStyle, std::clamp(debut, 0, t.length() - 1));
    if (!v.isParagraphStyle() && z)
        v = z->typingAttributes().value(Attr::ParagraphStyle);
    const ParagraphStyle &p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();

    ReglagesParagraphe r;
    r.alignement = p.alignment == TextAlignment::Natural ? TextAlignment::Left : p.alignment;
    r.gauche = p.headIndent;
    r.droite = p.tailIndent < 0 ? -p.tailIndent : 0;
    r.premiereLigne = p.firstLineHeadIndent - p.headIndent;
    r.avant = p.paragraphSpacingBefore;
    r.apres = p.paragraphSpacing;
    r.interligne = p.lineHeightMultiple > 0 ? p.lineHeightMultiple : 1;
    r.interligneExact = p.minimumLineHeight > 0 && p.minimumLineHeight == p.maximumLineHeight ? p.minimumLineHeight : 0;
    return r;
}

void Editeur::appliquerReglagesParagraphe(const ReglagesParagraphe &reglages)
{
    if (changerFrappeSeule(*this, [&reglages](ParagraphStyle &p) { p = reglages.paragraphe(p); }))
        return;
    changerStyles(*this, "Paragraphe", [&reglages](ParagraphStyle &p) {
        p = reglages.paragraphe(p);
        return true;
    });
}

void Editeur::appliquerChampParagraphe(ChampParagraphe champ, const ReglagesParagraphe &reglages)
{
    if (changerFrappeSeule(*this, [&](ParagraphStyle &p) { poserChamp(p, champ, reglages); }))
        return;
    // A value every touched paragraph already has (a field typed back to what it showed)
    // makes no step.
    bool change = false;
    TextView *vue = vueEditee();
    if (!vue || !vue->textStorage())
        return;
    vue->textStorage()->enumerateAttribute(Attr::ParagraphStyle, paragraphesDe(vue), 0,
                                           [&](const AttributeValue &v, Range, bool &fin) {
        const ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
        ParagraphStyle q = p;
        poserChamp(q, champ, reglages);
        change = fin = !(q == p);
    });
    if (!change)
        return;
    changerStyles(*this, "Paragraphe", [&](ParagraphStyle &p) {
        poserChamp(p, champ, reglages);
        return true;
    });
}

void Editeur::deplacerRetrait(RetraitRegle retrait, double valeur)
{
    if (!std::isfinite(valeur))
        return;
    valeur = std::max(0.0, valeur);
    const auto poser = [retrait, valeur](ParagraphStyle &p) {
        if (!p.textBlocks.isEmpty())
            return false;  // table cells keep their indents
        switch (retrait) {
        case RetraitRegle::premiereLigne: p.firstLineHeadIndent = valeur; break;
        case RetraitRegle::gauche: p.headIndent = valeur; break;
        case RetraitRegle::droite: p.tailIndent = -valeur; break;
        }
        return true;
    };
    if (changerFrappeSeule(*this, [&poser](ParagraphStyle &p) { poser(p); }))
        return;
    changerStyles(*this,
                  retrait == RetraitRegle::premiereLigne ? "Retrait de première ligne"
                  : retrait == RetraitRegle::gauche      ? "Retrait à gauche"
                                                         : "Retrait à droite",
                  poser);
}

void Editeur::deplacerTabulation(double depuis, double vers)
{
    if (!std::isfinite(depuis) || !std::isfinite(vers))
        return;
    vers = std::max(0.0, vers);
    const auto deplacer = [depuis, vers](ParagraphStyle &p) {
        auto it = std::find_if(p.tabStops.begin(), p.tabStops.end(),
                               [depuis](const TextTab &t) { return std::abs(t.location - depuis) < 0.5; });
        if (it == p.tabStops.end())
            return false;
        it->location = vers;
        std::stable_sort(p.tabStops.begin(), p.tabStops.end(),
                         [](const TextTab &a, const TextTab &b) { return a.location < b.location; });
        return true;
    };
    if (changerFrappeSeule(*this, [&deplacer](ParagraphStyle &p) { deplacer(p); }))
        return;
    changerStyles(*this, "Taquet de tabulation", deplacer);
}

std::optional<ParagraphStyle> Editeur::styleHorsListe(const Attributes &attributs, const ParagraphStyle &style) const
{
    const QString id = attributs.value(AttributsVL::styleParagraphe()).toString();
    const ParagraphStyle propre =
        paragrapheDuStyle(resoudreStyle(manuscrit()->indexStyles(), id.isEmpty() ? QStringLiteral("Normal") : id));
    ParagraphStyle r = sansListe(style);
    r.paragraphSpacingBefore = propre.paragraphSpacingBefore;
    r.paragraphSpacing = propre.paragraphSpacing;
    r.lineHeightMultiple = propre.lineHeightMultiple;
    r.minimumLineHeight = propre.minimumLineHeight;
    r.maximumLineHeight = propre.maximumLineHeight;
    return r;
}
