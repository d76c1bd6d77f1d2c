// The caret state of the editor and the services every command uses to reach the text.

#include "app/editor/Editeur.h"

#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/Listes.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneMarge.h"
#include "app/layout/ZoneTexte.h"

#include <algorithm>

namespace {

// An underline or strikethrough style that draws a line.
bool traitActif(const AttributeValue &v)
{
    return v.isNumber() && v.toInt(0) != 0;
}

std::optional<QColor> couleur(const AttributeValue &v)
{
    return v.isColor() ? std::optional<QColor>(v.toColor()) : std::nullopt;
}

// A list at the paragraph: false for bullets (disc, circle, square), true for numbers.
std::optional<bool> genreDeListe(const ParagraphStyle *p)
{
    if (!p || p->textLists.isEmpty() || !p->textLists.constLast())
        return std::nullopt;
    const QString &format = p->textLists.constLast()->markerFormat();
    for (const char *puce : {"disc", "circle", "square"}) {
        if (format.contains(QLatin1String(puce)))
            return false;
    }
    return true;
}

std::optional<QUrl> lien(const AttributeValue &v)
{
    if (v.isUrl())
        return v.toUrl();
    if (v.isString()) {
        const QUrl url(v.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            return url;
    }
    return std::nullopt;
}

} // namespace

ZoneTexte *Editeur::zoneActive() const
{
    const QList<ZoneTexte *> &zones = feuilles()->zones();
    if (zones.isEmpty())
        return nullptr;
    // At most one item of the sheets has the keyboard focus.
    if (QGraphicsScene *scene = feuilles()) {
        if (QGraphicsItem *focus = scene->focusItem()) {
            auto *zone = qobject_cast<ZoneTexte *>(focus->toGraphicsObject());
            if (zone && zones.contains(zone))
                return zone;
        }
    }
    return zones.first();
}

TextView *Editeur::vueEditee() const
{
    if (ZoneMarge *marge = margeEnCours(); m_dansMarge && marge && marge->textStorage())
        return marge;
    return zoneActive();
}

Range Editeur::paragraphesSelectionnes() const
{
    const TextStorage &t = manuscrit()->texte();
    const int longueur = t.length();
    if (longueur == 0)
        return Range(0, 0);
    const ZoneTexte *z = zoneActive();
    const Range sel = z ? z->selectedRange() : Range(0, 0);
    return t.paragraphRange(Range(std::min(sel.location, longueur), sel.length));
}

void Editeur::actualiserEtat()
{
    m_etatPrevu = false;
    ZoneTexte *z = zoneActive();
    if (!z)
        return;
    TextStorage &t = manuscrit()->texte();
    const int longueur = t.length();
    const Range sel = z->selectedRange();
    const int s = sel.location, n = sel.length;

    // What the selection starts with, or what typing will give (in the header or footer
    // editor while it is open).
    TextView *v = vueEditee();
    const TextStorage &tv = *v->textStorage();
    const Range selv = v->selectedRange();
    // The empty paragraph that ends the text, after a list item's break: it shows no marker,
    // and what is typed there leaves the list (see Manuscrit); its typing attributes say so.
    const bool apresLaFin = v == z && n == 0 && s >= longueur;
    const bool apresUnSaut = apresLaFin && longueur > 0 && AttributedString::isParagraphSeparator(t.characterAt(longueur - 1));
    if (apresUnSaut) {
        if (const std::optional<Attributes> hors = frappeHorsListe(z->typingAttributes(), [this](const Attributes &a, const ParagraphStyle &s) {
                return styleHorsListe(a, s).value_or(sansListe(s));
            }))
            z->setTypingAttributes(*hors);
    }
    // Nor does it lie in the last cell of a table that ends the text: what is typed there, a
    // break as well, is a paragraph after the table (see Manuscrit), not one more paragraph of
    // that cell, nor a cell of its own apart from its row. Nor in a text left empty (a table
    // that was all of it taken away): what is typed there starts a text of its own.
    if (apresUnSaut || (apresLaFin && longueur == 0)) {
        const Attributes frappe = z->typingAttributes();
        if (const AttributeValue p = frappe.value(Attr::ParagraphStyle); p.isParagraphStyle() && p.paragraphStyle().isInTable()) {
            ParagraphStyle hors = p.paragraphStyle();
            hors.textBlocks.removeIf([](const TextBlockPtr &b) { return bool(std::dynamic_pointer_cast<TextTableBlock>(b)); });
            z->setTypingAttributes(frappe.with(Attr::ParagraphStyle, hors));
        }
    }
    const Attributes a = selv.length > 0 && tv.length() > 0 ? tv.attributes(std::min(selv.location, tv.length() - 1))
                                                            : v->typingAttributes();
    const AttributeValue police = a.value(Attr::Font);
    const bool grasSimule = Symboles::grasSimule(a);
    setGras(police.isFont() ? police.font().bold || grasSimule : grasSimule);
    setItalique(police.isFont() && police.font().italic);
    setSouligne(traitActif(a.value(Attr::UnderlineStyle)));
    setBarre(traitActif(a.value(Attr::StrikethroughStyle)));
    setCouleurTexte(couleur(a.value(Attr::ForegroundColor)));
    setSurlignage(couleur(a.value(Attr::BackgroundColor)));
    if (police.isFont()) {
        const FontDescriptor f = police.font();
        const QString nom = f.family.isEmpty() ? QStringLiteral("Calibri") : f.family;
        setFamille(Polices::substitutionsInverses().value(nom, nom));
        setTaille(f.pointSize);
    } else {
        setFamille(QStringLiteral("Calibri"));
        setTaille(12);
    }
    const AttributeValue paragraphe = a.value(Attr::ParagraphStyle);
    const ParagraphStyle *p = paragraphe.isParagraphStyle() ? &paragraphe.paragraphStyle() : nullptr;
    setAlignement(p ? p->alignment : TextAlignment::Natural);
    setInterligne(p && p->lineHeightMultiple > 0 ? p->lineHeightMultiple : 1);
    setListeActive(genreDeListe(p));

    const int dernier = std::clamp(s, 0, std::max(longueur - 1, 0));  // the caret's character
    // On the empty line after the text's last break (after a table that ends the text) the caret
    // is in no cell: what is typed there follows the table.
    const AttributeValue cellule = longueur > 0 && !apresUnSaut ? t.attribute(Attr::ParagraphStyle, dernier) : AttributeValue();
    setDansTableau(cellule.isParagraphStyle() && cellule.paragraphStyle().lastTableBlock() != nullptr);
    setPageCourante(paginateur()->feuilleDuCaractere(s) + 1);

    const AttributeValue commentaire = longueur > 0 ? t.attribute(AttributsVL::commentaire(), dernier) : AttributeValue();
    setCommentaireSousCurseur(commentaire.isInt() ? std::optional<int>(int(commentaire.toInt())) : std::nullopt);
    feuilles()->setCommentaireActif(m_commentaireSousCurseur);
    setLienSousCurseur(longueur > 0 ? lien(t.attribute(Attr::Link, dernier)) : std::nullopt);
    setImageSelectionnee(n == 1 && s >= 0 && s < longueur && t.attribute(Attr::Attachment, s).isAttachment());

    // Without a built-in style (or without a style id), an empty text is body text.
    const AttributeValue id = a.value(AttributsVL::styleParagraphe());
    const bool vide = longueur == 0;
    std::optional<StyleParagraphe> integre = id.isString() ? StyleParagraphe::fromRawValue(id.toString()) : std::nullopt;
    if (!integre && vide)
        integre = StyleParagraphe::corps;
    setStyle(integre);
    if (id.isString())
        setStyleId(id.toString());
    else
        setStyleId(vide ? std::optional<QString>(QStringLiteral("Normal")) : std::nullopt);
    setStyleNom(m_styleId ? std::optional<QString>(resoudreStyle(manuscrit()->indexStyles(), *m_styleId).nom) : std::nullopt);
    emit etatActualise();
}
