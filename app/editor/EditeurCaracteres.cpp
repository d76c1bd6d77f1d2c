// Character formatting: on the selection as one named undo step, or on the typing attributes.

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"

#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/TextEdit.h"

#include <algorithm>

// Applies character formatting by running a small change function over attribute sets.
// formaterCaracteres holds the shared path: with an empty selection the change goes to the typing
// attributes, otherwise to each attribute run of the selection, inside one TextEdit. The methods
// after it only supply the change, so the undo step, the list marker rule and the state refresh
// stay in one place.
void Editeur::formaterCaracteres(const QString &nom, const std::function<void(Attributes &)> &changement)
{
    TextView *z = vueEditee();
    if (!z || !z->textStorage())
        return;
    const Range sel = z->selectedRange();
    if (sel.length == 0) {
        // Only what is typed next.
        Attributes a = z->typingAttributes();
        changement(a);
        z->setTypingAttributes(a);
        actualiserEtat();
        return;
    }
    // The text view's own check and entry: a change of formatting is never a tracked change.
    if (!z->canChangeText(sel, std::nullopt))
        return;
    z->breakUndoCoalescing();
    {
        TextEdit etape(*z, nom);
        z->changeInPlace(sel, [&](TextStorage &t) {
            // Runs are collected before any is rewritten, so the enumeration does not walk
            // attributes that are changing under it.
            QList<std::pair<Range, Attributes>> runs;
            t.enumerateAttributes(sel, 0, [&](const Attributes &a, Range run, bool &) { runs.append({run, a}); });
            for (const auto &[run, avant] : std::as_const(runs)) {
                Attributes apres = avant;
                // Called once per run, so other differences survive: making a 10 point and a 14
                // point run bold leaves both sizes as they were.
                changement(apres);
                // A list marker keeps its font (it takes colours and lines).
                if (avant.value(AttributsVL::marqueListe()).toBool()) {
                    // Puts back the old font or its absence; without the else branch,
                    // appliquerPolice would leave a 12 point font on a marker that had none.
                    if (avant.contains(Attr::Font))
                        apres.insert(Attr::Font, avant.value(Attr::Font));
                    else
                        apres.remove(Attr::Font);
                }
                if (apres != avant)
                    t.setAttributes(apres, run);
            }
        });
    }
    actualiserEtat();
}

void Editeur::appliquerPolice(const QString &nom, const QString &famille)
{
    formaterCaracteres(nom, [&](Attributes &a) {
        const AttributeValue v = a.value(Attr::Font);
        if (v.isFont()) {
            const FontDescriptor f = v.font();
            a.insert(Attr::Font, Polices::police(famille, f.pointSize, f.bold, f.italic));
        } else {
            a.insert(Attr::Font, Polices::police(famille, 12, false, false));
        }
    });
}

void Editeur::appliquerTaille(const QString &nom, double taille)
{
    formaterCaracteres(nom, [&](Attributes &a) {
        const AttributeValue v = a.value(Attr::Font);
        // A run without a font is left alone here, whereas appliquerPolice gives it one at 12
        // points.
        if (v.isFont())
            a.insert(Attr::Font, v.font().withPointSize(taille));
    });
}

// The caller picks the direction through retirer, so a selection mixing bold and plain runs ends
// up uniform instead of each run flipping.
void Editeur::basculerTrait(const QString &nom, Trait trait, bool retirer)
{
    formaterCaracteres(nom, [&](Attributes &a) {
        const AttributeValue v = a.value(Attr::Font);
        if (!v.isFont())
            return;
        const FontDescriptor f = v.font();
        // Tested first, so italic goes through the font even for a fallback font; only bold turns
        // into a stroke there.
        if (trait == Trait::italique)
            a.insert(Attr::Font, f.withItalic(!retirer));
        else if (Symboles::estPoliceDeSecours(f))
            // No bold face: the glyphs are filled and stroked.
            a.insert(Attr::StrokeWidth, retirer ? AttributeValue(0) : AttributeValue(Symboles::epaisseurGras));
        else
            a.insert(Attr::Font, f.withBold(!retirer));
    });
}

void Editeur::basculerSouligne(const QString &nom, bool retirer)
{
    // A single line, or none.
    formaterCaracteres(nom, [&](Attributes &a) {
        a.insert(Attr::UnderlineStyle, retirer ? AttributeValue() : Underline::Single);
    });
}

void Editeur::basculerBarre(const QString &nom, bool retirer)
{
    formaterCaracteres(nom, [&](Attributes &a) {
        a.insert(Attr::StrikethroughStyle, retirer ? AttributeValue() : Underline::Single);
    });
}

void Editeur::appliquerCouleurTexte(const QString &nom, const QColor &couleur)
{
    formaterCaracteres(nom, [&](Attributes &a) { a.insert(Attr::ForegroundColor, couleur); });
}

void Editeur::appliquerSurlignage(const QString &nom, const std::optional<QColor> &couleur)
{
    formaterCaracteres(nom, [&](Attributes &a) {
        a.insert(Attr::BackgroundColor, couleur ? AttributeValue(*couleur) : AttributeValue());
    });
}
