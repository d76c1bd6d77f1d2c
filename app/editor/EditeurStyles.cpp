// Document styles: listing, applying, redefining and creating them.

#include "app/editor/Editeur.h"

#include "app/editor/StylesDocument.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/UndoManager.h"

#include <QCoreApplication>
#include <QSet>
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

// What a run keeps of its own when a style is applied over it.
const QList<QString> &attributsGardes()
{
    static const QList<QString> cles{Attr::Attachment, AttributsVL::appelNote(), AttributsVL::champ(),
                                     AttributsVL::marqueListe(), Attr::Link, AttributsVL::commentaire(),
                                     AttributsVL::insertion(), AttributsVL::suppression(), Attr::BackgroundColor,
                                     Attr::Hidden,
                                     AttributsVL::appelNoteFin(), AttributsVL::champConserve(),
                                     AttributsVL::objetConserve(), AttributsVL::signets(),
                                     AttributsVL::equationConservee()};
    return cles;
}

// The attributes of a run under style s.
Attributes attributsDuRun(const Attributes &run, const StyleDocument &s, const Attributes &base)
{
    Attributes a = base;
    for (const QString &cle : attributsGardes()) {
        if (run.contains(cle))
            a.insert(cle, run.value(cle));
    }
    const AttributeValue police = run.value(Attr::Font);
    if (police.isFont() && !run.contains(AttributsVL::marqueListe())) {
        const FontDescriptor f = police.font();
        const bool gras = s.gras.value_or(false) || f.bold;
        const bool italique = s.italique.value_or(false) || f.italic;
        a.insert(Attr::Font, Polices::police(s.police.value_or(QStringLiteral("Calibri")), s.taille.value_or(12), gras, italique));
    }
    const AttributeValue paragraphe = run.value(Attr::ParagraphStyle);
    if (paragraphe.isParagraphStyle()) {
        const ParagraphStyle &ancien = paragraphe.paragraphStyle();
        if (!ancien.textBlocks.isEmpty() || !ancien.textLists.isEmpty()) {
            ParagraphStyle p = paragrapheDuStyle(s);
            p.textBlocks = ancien.textBlocks;
            p.textLists = ancien.textLists;
            if (!ancien.textLists.isEmpty()) {
                p.headIndent = ancien.headIndent;
                p.firstLineHeadIndent = ancien.firstLineHeadIndent;
                p.tabStops = ancien.tabStops;
            }
            a.insert(Attr::ParagraphStyle, p);
        }
    }
    return a;
}

} // namespace

QList<StyleDocument> Editeur::listeStyles() const
{
    const QList<StyleDocument> &styles = manuscrit()->styles();
    QList<StyleDocument> liste;
    QSet<QString> integres;
    for (const StyleParagraphe s : StyleParagraphe::allCases()) {
        liste.append(resoudreStyle(styles, s.rawValue()));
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
            liste.append(resoudreStyle(styles, s.id));
    }
    return liste;
}

void Editeur::appliquerStyle(const QString &id, Range plage, bool selection, const std::optional<QString> &nom)
{
    const StyleDocument style = resoudreStyle(manuscrit()->styles(), id);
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
    if (z->TextView::shouldChangeText(plage, std::nullopt)) {
        z->breakUndoCoalescing();
        QList<std::pair<Range, Attributes>> runs;
        t.enumerateAttributes(plage, 0, [&](const Attributes &a, Range r, bool &) {
            runs.append({r, attributsDuRun(a, style, attributs)});
        });
        t.beginEditing();
        for (const auto &[r, a] : runs)
            t.setAttributes(a, r);
        t.endEditing();
        z->didChangeText();
        if (UndoManager *um = z->undoManager())
            um->setActionName(action);
        actualiserEtat();
    }
    if (selection) {
        // What is typed next (a Return too) stays in the caret's cell and list.
        Attributes saisie = attributs;
        const int caret = z->selectedRange().location;
        if (caret >= 0 && caret < t.length()) {
            Attributes ici;
            ici.insert(Attr::ParagraphStyle, t.attribute(Attr::ParagraphStyle, caret));
            saisie = attributsDuRun(ici, style, attributs);
        }
        z->setTypingAttributes(saisie);
        actualiserEtat();
    }
}

void Editeur::modifierStyle(const StyleDocument &style)
{
    const QString action = QCoreApplication::translate("Localizable", "Modifier le style");
    QList<StyleDocument> apres = manuscrit()->styles();
    auto existant = std::find_if(apres.begin(), apres.end(), [&](const StyleDocument &s) { return s.id == style.id; });
    if (existant != apres.end())
        *existant = style;
    else
        apres.append(style);
    {
        // One step, also when no paragraph carries the style: undo puts the previous definitions
        // back with the paragraphs.
        Manuscrit::Edition etape(*manuscrit(), action);
        manuscrit()->setStyles(apres);
        QList<Range> paragraphes;
        const TextStorage &t = manuscrit()->texte();
        t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
            const AttributeValue v = p.length > 0 ? t.attribute(AttributsVL::styleParagraphe(), p.location) : AttributeValue();
            if (v.isString() && v.toString() == style.id)
                paragraphes.append(p);
        });
        for (const Range p : paragraphes)
            appliquerStyle(style.id, p, false, action);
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
