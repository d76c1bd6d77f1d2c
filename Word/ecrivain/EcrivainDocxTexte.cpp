// Run properties of the .docx writer: the Texte record of an attribute
// dictionary, and the w:rPr element of what differs from a base.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"

#include <cmath>

namespace EcrivainDocx {

namespace {

// A family that the inverse substitution table does not hold is written under its own name.
QString nomDePolice(const QString &famille)
{
    const auto &inverses = Polices::substitutionsInverses();
    const auto it = inverses.constFind(famille);
    return it != inverses.constEnd() ? it.value() : famille;
}

// A missing or non-numeric attribute counts as zero here, so it reads as no underline or no
// strike.
bool entierNonNul(const AttributeValue &v)
{
    return v.isNumber() && v.toInt() != 0;
}

// The kept effects' elements when they are what the reader keeps: empty elements of the kept
// names with w: attributes whose values are escaped text; empty otherwise, so that no other
// text (from a pasted block, say) ever reaches the XML.
QString effetsSurs(const QString &effets)
{
    // The view is consumed from the left, one whole element per turn, so the end is reached only
    // when every character has been checked. The string is then returned as it came; a single
    // refusal drops all the effects, not just the faulty one.
    QStringView v(effets);
    while (!v.isEmpty()) {
        if (!v.startsWith(u"<w:"))
            return QString();
        v = v.mid(3);
        bool connu = false;
        for (const char *nom : docx::EffetsGardes) {
            const QLatin1String n(nom);
            // The name must be followed by a space or a slash, so that a kept name does not match
            // the start of a longer one. The size test comes before the indexing, which would
            // otherwise run past the end.
            if (v.startsWith(n) && v.size() > n.size() && (v[n.size()] == u' ' || v[n.size()] == u'/')) {
                v = v.mid(n.size());
                connu = true;
                break;
            }
        }
        if (!connu)
            return QString();
        while (v.startsWith(u" w:")) {
            v = v.mid(3);
            qsizetype i = 0;
            while (i < v.size() && ((v[i] >= u'a' && v[i] <= u'z') || (v[i] >= u'A' && v[i] <= u'Z')))
                ++i;
            // An attribute name is one or more ASCII letters directly followed by an equals sign
            // and a double quote; digits, hyphens and a second prefix are refused.
            if (i == 0 || !v.mid(i).startsWith(u"=\""))
                return QString();
            v = v.mid(i + 2);
            // The value stops at the first double quote, so a quote inside it has to be written as
            // an entity.
            const qsizetype fin = v.indexOf(u'"');
            if (fin < 0)
                return QString();
            const QStringView valeur = v.left(fin);
            for (qsizetype k = 0; k < valeur.size(); ++k) {
                const char16_t c = valeur[k].unicode();
                // Tabs and line breaks are refused with the other controls, and a surrogate half
                // is too, so a character above U+FFFF in a value empties the whole result.
                if (c < 0x20 || c == u'<' || c == u'>' || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                    return QString();
                // An ampersand may only open one of the five predefined XML entities; a numeric
                // reference is refused.
                if (c == u'&') {
                    const QStringView reste = valeur.mid(k);
                    if (!(reste.startsWith(u"&amp;") || reste.startsWith(u"&lt;") || reste.startsWith(u"&gt;")
                          || reste.startsWith(u"&quot;") || reste.startsWith(u"&apos;")))
                        return QString();
                }
            }
            v = v.mid(fin + 1);
        }
        // The element must close itself right after its last attribute: a space before the slash,
        // content or a separate end tag is refused.
        if (!v.startsWith(u"/>"))
            return QString();
        v = v.mid(2);
    }
    return effets;
}

} // namespace

// The vertical position is worked out before the font, because the size written depends on both
// the position and the offset left over.
Texte proprietesTexte(const Attributes &attributs)
{
    Texte t;

    // Vertical position: a raise or lowering by a set distance, and what is left of the
    // offset makes a superscript or subscript.
    const AttributeValue decalage = attributs.value(Attr::BaselineOffset);
    double o = decalage.isNumber() ? fini(decalage.toDouble(), 0) : 0.0;
    const AttributeValue fixe = attributs.value(AttributsVL::decalage());
    // The set distance counts only when there is also a numeric baseline offset to take it from.
    // With an offset of 5 and a set distance of 3, decalage holds 3 points in half-points and the
    // remaining 2 make a superscript.
    if (decalage.isNumber() && fixe.isNumber()) {
        const double d = fini(fixe.toDouble(), 0);
        t.decalage = arrondi(UnitesDocx::DemiPointsParPoint * d);
        o -= d;
    }
    // The small tolerance keeps a rounding residue of the subtraction from passing for a
    // superscript or subscript.
    t.position = o > 0.01 ? 1 : (o < -0.01 ? -1 : 0);
    const AttributeValue exposant = attributs.value(Attr::Superscript);
    // An explicit non-zero value wins over the sign found from the offset; zero leaves that sign
    // in place. The offset itself is not changed, so the size test below still uses it.
    if (exposant.isNumber() && exposant.toInt() != 0)
        t.position = exposant.toInt() < 1 ? -1 : 1;

    const AttributeValue police = attributs.value(Attr::Font);
    // Without a font attribute, police and sz stay unset, and differenceTexte then writes neither
    // a font nor a size.
    if (police.isFont()) {
        const FontDescriptor f = police.font();
        const QString nom = f.family;
        t.secours = Symboles::estPoliceDeSecours(nom);
        if (!nom.startsWith(QLatin1Char('.')) && !t.secours)
            t.police = nomDePolice(nom);
        // A size that is not a finite number takes the document default (11 pt).
        double taille = std::isfinite(f.pointSize) ? f.pointSize : UnitesDocx::TaillePoliceDefaut;
        if (t.position != 0) {
            // A superscript or subscript shrunk to 65 % with the usual offset is
            // written at its full size (the position shrinks it again).
            const double q = taille / 0.65;
            const double k = t.position > 0 ? 0.33 : -0.12;
            if (std::fabs(o - k * q) < 0.3)
                taille = q;
        }
        t.sz = arrondi(UnitesDocx::DemiPointsParPoint * taille, UnitesDocx::TaillePoliceDefautDemiPoints);
        t.gras = f.bold || Symboles::grasSimule(attributs);
        t.italique = f.italic;
    }

    // Text without a usable colour is recorded as black, so it compares equal to a base whose
    // colour is black.
    t.couleur = hexa(attributs.value(Attr::ForegroundColor).toColor()).value_or(QStringLiteral("000000"));

    const QColor fond = attributs.value(Attr::BackgroundColor).toColor();
    if (fond.isValid() && fond.alphaF() > 0) {
        if (const auto h = hexa(fond)) {
            // A background that exactly equals a highlight colour is stored by name after "h:",
            // any other by its hex value after "s:". The prefix tells differenceTexte whether to
            // write w:highlight or w:shd.
            for (const auto &[couleur, nom] : surlignages()) {
                if (couleur == *h) {
                    t.fond = QStringLiteral("h:") + nom;
                    break;
                }
            }
            if (!t.fond)
                t.fond = QStringLiteral("s:") + *h;
        }
    }

    const AttributeValue souligne = attributs.value(Attr::UnderlineStyle);
    t.souligne = entierNonNul(souligne);
    // Style and colour are read only for underlined text, so a leftover underline colour alone
    // does not make two records differ.
    if (t.souligne) {
        t.soulignement = int(souligne.toInt());
        t.couleurSoulignement = hexa(attributs.value(Attr::UnderlineColor).toColor());
    }
    const AttributeValue barre = attributs.value(Attr::StrikethroughStyle);
    if (entierNonNul(barre)) {
        // The mask sets pattern bits aside; a non-zero style that is not double gives a single
        // strike, and the two flags are never both set here.
        t.barreDouble = (barre.toInt() & Underline::StyleMask) == Underline::Double;
        t.barre = !t.barreDouble;
    }
    t.majuscules = attributs.value(Attr::AllCaps).toBool();
    t.petitesCapitales = attributs.value(Attr::SmallCaps).toBool();
    t.masque = attributs.value(Attr::Hidden).toBool();
    const AttributeValue kern = attributs.value(Attr::Kern);
    if (kern.isNumber())
        t.espacement = twips(kern.toDouble());
    // differenceTexte inserts this text into the XML without escaping it, hence the check first.
    t.effets = effetsSurs(attributs.value(AttributsVL::effetsGardes()).toString());
    if (const auto gardees = attributs.value(AttributsVL::proprietesSegment()).object<ProprietesGardees>()) {
        // Three separate fields, because differenceTexte writes the emphasis mark between the
        // first two and the tracked change after everything else.
        t.gardees = gardees->element(QStringLiteral("rtl")) + gardees->element(QStringLiteral("cs"));
        t.gardeesFin = gardees->element(QStringLiteral("eastAsianLayout"));
        t.changement = gardees->element(QStringLiteral("rPrChange"));
    }
    return t;
}

// Both attribute sets of the style go through proprietesTexte, so they are compared in the form
// that gets written. Fields not passed to prendre, such as the kept elements and the tracked
// change, stay those of the base.
Texte avecStyleCaractere(const Texte &base, const StyleCaractere &style)
{
    const StyleCaractere::Donnees &d = style.donnees();
    const Texte avant = proprietesTexte(d.avant), avec = proprietesTexte(d.avec);
    Texte r = base;
    // Each formatting the style sets, or that it changed on the text it was read on.
    const auto prendre = [&](unsigned aspect, auto... champs) {
        // The fields of one aspect move together: if one differs, or the style's flag is set, all
        // are copied. A single strike from the style thus also clears a double strike of the base.
        if ((d.donne & aspect) || ((avant.*champs != avec.*champs) || ...))
            ((r.*champs = avec.*champs), ...);
    };
    prendre(StyleCaractere::Police, &Texte::police, &Texte::secours);
    prendre(StyleCaractere::Taille, &Texte::sz);
    prendre(StyleCaractere::Gras, &Texte::gras);
    prendre(StyleCaractere::Italique, &Texte::italique);
    prendre(StyleCaractere::Soulignement, &Texte::souligne, &Texte::soulignement, &Texte::couleurSoulignement);
    prendre(StyleCaractere::Barre, &Texte::barre, &Texte::barreDouble);
    prendre(StyleCaractere::Couleur, &Texte::couleur);
    prendre(StyleCaractere::Fond, &Texte::fond);
    prendre(StyleCaractere::Position, &Texte::position);
    prendre(StyleCaractere::Majuscules, &Texte::majuscules);
    prendre(StyleCaractere::PetitesCapitales, &Texte::petitesCapitales);
    prendre(StyleCaractere::Espacement, &Texte::espacement);
    prendre(StyleCaractere::Decalage, &Texte::decalage);
    prendre(StyleCaractere::Masque, &Texte::masque);
    prendre(StyleCaractere::Effets, &Texte::effets);
    return r;
}

// By-word underlining is tested first and hides both pattern and thickness. A zero style would
// give "single", so the caller writes "none" itself for text that is not underlined.
QString nomSoulignement(int style)
{
    const int genre = style & Underline::StyleMask;
    if (style & Underline::ByWord)
        return QStringLiteral("words");
    const bool epais = genre == Underline::Thick;
    // Among the patterns only the wave has a double form; a double dotted underline is written as
    // plain "dotted".
    switch (style & Underline::PatternMask) {
    case Underline::PatternDot: return epais ? QStringLiteral("dottedHeavy") : QStringLiteral("dotted");
    case Underline::PatternDash: return epais ? QStringLiteral("dashedHeavy") : QStringLiteral("dash");
    case Underline::PatternLongDash: return epais ? QStringLiteral("dashLongHeavy") : QStringLiteral("dashLong");
    case Underline::PatternDashDot: return epais ? QStringLiteral("dashDotHeavy") : QStringLiteral("dotDash");
    case Underline::PatternDashDotDot: return epais ? QStringLiteral("dashDotDotHeavy") : QStringLiteral("dotDotDash");
    case Underline::PatternWave:
        return epais ? QStringLiteral("wavyHeavy") : genre == Underline::Double ? QStringLiteral("wavyDouble") : QStringLiteral("wave");
    default: break;
    }
    if (epais)
        return QStringLiteral("thick");
    if (genre == Underline::Double)
        return QStringLiteral("double");
    return QStringLiteral("single");
}

// The prefix goes in first and unescaped, so it must already be valid XML for the start of a
// w:rPr. An element is written only where the text departs from the base.
QString differenceTexte(const Texte &texte, const Texte &base, const QString &style, const QString &prefixe)
{
    QString c = prefixe;
    if (!style.isEmpty())
        c += QLatin1String("<w:rStyle w:val=\"") + echapperXML(style, true) + QLatin1String("\"/>");
    if (texte.police && texte.police != base.police) {
        // The same name fills all four slots, so the font does not change with the script of the
        // characters.
        const QString f = echapperXML(*texte.police, true);
        c += QLatin1String("<w:rFonts w:ascii=\"") + f + QLatin1String("\" w:hAnsi=\"") + f
            + QLatin1String("\" w:eastAsia=\"") + f + QLatin1String("\" w:cs=\"") + f + QLatin1String("\"/>");
    }
    // In the order the schema gives the elements of a w:rPr.
    const auto bascule = [&c](bool oui, bool base, QLatin1String nom) {
        // Turning a property off needs an explicit zero value, since leaving the element out would
        // let the inherited one apply.
        if (oui != base)
            c += QLatin1String("<w:") + nom + (oui ? QLatin1String("/>") : QLatin1String(" w:val=\"0\"/>"));
    };
    // The complex-script twin is written along with the main element, so that both kinds of text
    // change weight together.
    if (texte.gras != base.gras)
        c += texte.gras ? QLatin1String("<w:b/><w:bCs/>") : QLatin1String("<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>");
    if (texte.italique != base.italique)
        c += texte.italique ? QLatin1String("<w:i/><w:iCs/>") : QLatin1String("<w:i w:val=\"0\"/><w:iCs w:val=\"0\"/>");
    bascule(texte.majuscules, base.majuscules, QLatin1String("caps"));
    bascule(texte.petitesCapitales, base.petitesCapitales, QLatin1String("smallCaps"));
    bascule(texte.barre, base.barre, QLatin1String("strike"));
    bascule(texte.barreDouble, base.barreDouble, QLatin1String("dstrike"));
    // The effects kept: all but the emphasis mark come before w:vanish, the mark near the end.
    QStringView effets;
    QStringView accent;
    if (texte.effets != base.effets) {
        effets = texte.effets;
        // The name is searched with its following space or slash, so that w:emboss is not taken
        // for the emphasis mark.
        qsizetype i = effets.indexOf(QLatin1String("<w:em "));
        if (i < 0)
            i = effets.indexOf(QLatin1String("<w:em/"));
        if (i >= 0) {
            accent = effets.mid(i);
            effets = effets.left(i);
        }
    }
    c += effets;
    bascule(texte.masque, base.masque, QLatin1String("vanish"));
    if (texte.couleur != base.couleur)
        c += QLatin1String("<w:color w:val=\"") + texte.couleur + QLatin1String("\"/>");
    // A zero is written too when the base has another value, as that is what cancels it.
    if (texte.espacement != base.espacement)
        c += QLatin1String("<w:spacing w:val=\"") + QString::number(texte.espacement) + QLatin1String("\"/>");
    if (texte.decalage != base.decalage)
        c += QLatin1String("<w:position w:val=\"") + QString::number(texte.decalage) + QLatin1String("\"/>");
    if (texte.sz && texte.sz != base.sz) {
        const QString n = QString::number(*texte.sz);
        c += QLatin1String("<w:sz w:val=\"") + n + QLatin1String("\"/><w:szCs w:val=\"") + n + QLatin1String("\"/>");
    }
    const bool fondDiffere = texte.fond && texte.fond != base.fond;
    // Highlight and shading are written apart because the schema places w:highlight before w:u and
    // w:shd after it.
    if (fondDiffere && texte.fond->startsWith(QLatin1String("h:")))
        c += QLatin1String("<w:highlight w:val=\"") + texte.fond->mid(2) + QLatin1String("\"/>");
    // Underline style and colour share one element, so a change in either rewrites both; they are
    // ignored when the text is not underlined.
    if (texte.souligne != base.souligne || (texte.souligne && (texte.soulignement != base.soulignement
                                                               || texte.couleurSoulignement != base.couleurSoulignement))) {
        if (!texte.souligne) {
            c += QLatin1String("<w:u w:val=\"none\"/>");
        } else {
            c += QLatin1String("<w:u w:val=\"") + nomSoulignement(texte.soulignement) + QLatin1Char('"');
            if (texte.couleurSoulignement)
                c += QLatin1String(" w:color=\"") + *texte.couleurSoulignement + QLatin1Char('"');
            c += QLatin1String("/>");
        }
    }
    if (fondDiffere && texte.fond->startsWith(QLatin1String("s:")))
        c += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + texte.fond->mid(2) + QLatin1String("\"/>");
    if (texte.position != base.position) {
        // "baseline" cancels a superscript or subscript of the base.
        const char *v = texte.position >= 1 ? "superscript" : (texte.position < 0 ? "subscript" : "baseline");
        c += QLatin1String("<w:vertAlign w:val=\"") + QLatin1String(v) + QLatin1String("\"/>");
    }
    // Right-to-left text and its script kept as they came, before the emphasis mark, the East
    // Asian layout after it; a tracked change of the formatting last.
    if (texte.gardees != base.gardees)
        c += texte.gardees;
    c += accent;
    if (texte.gardeesFin != base.gardeesFin)
        c += texte.gardeesFin;
    if (texte.changement != base.changement)
        c += texte.changement;
    // With nothing to say, the result is empty rather than a w:rPr without content.
    if (c.isEmpty())
        return QString();
    return QLatin1String("<w:rPr>") + c + QLatin1String("</w:rPr>");
}

} // namespace EcrivainDocx
