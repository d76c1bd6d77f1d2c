// Run properties of the .docx writer: the Texte record of an attribute
// dictionary, and the w:rPr element of what differs from a base.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"

#include <cmath>

namespace EcrivainDocx {

namespace {

QString nomDePolice(const QString &famille)
{
    const auto &inverses = Polices::substitutionsInverses();
    const auto it = inverses.constFind(famille);
    return it != inverses.constEnd() ? it.value() : famille;
}

bool entierNonNul(const AttributeValue &v)
{
    return v.isNumber() && v.toInt() != 0;
}

} // namespace

Texte proprietesTexte(const Attributes &attributs)
{
    Texte t;

    // Vertical position.
    const AttributeValue decalage = attributs.value(Attr::BaselineOffset);
    const double o = decalage.isNumber() ? fini(decalage.toDouble(), 0) : 0.0;
    t.position = o > 0.01 ? 1 : (o < -0.01 ? -1 : 0);
    const AttributeValue exposant = attributs.value(Attr::Superscript);
    if (exposant.isNumber() && exposant.toInt() != 0)
        t.position = exposant.toInt() < 1 ? -1 : 1;

    const AttributeValue police = attributs.value(Attr::Font);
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

    t.couleur = hexa(attributs.value(Attr::ForegroundColor).toColor()).value_or(QStringLiteral("000000"));

    const QColor fond = attributs.value(Attr::BackgroundColor).toColor();
    if (fond.isValid() && fond.alphaF() > 0) {
        if (const auto h = hexa(fond)) {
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

    t.souligne = entierNonNul(attributs.value(Attr::UnderlineStyle));
    t.barre = entierNonNul(attributs.value(Attr::StrikethroughStyle));
    return t;
}

QString differenceTexte(const Texte &texte, const Texte &base, const QString &style, const QString &prefixe)
{
    QString c = prefixe;
    if (!style.isEmpty())
        c += QLatin1String("<w:rStyle w:val=\"") + style + QLatin1String("\"/>");
    if (texte.police && texte.police != base.police) {
        const QString f = echapperXML(*texte.police, true);
        c += QLatin1String("<w:rFonts w:ascii=\"") + f + QLatin1String("\" w:hAnsi=\"") + f
            + QLatin1String("\" w:eastAsia=\"") + f + QLatin1String("\" w:cs=\"") + f + QLatin1String("\"/>");
    }
    if (texte.gras != base.gras)
        c += texte.gras ? QLatin1String("<w:b/><w:bCs/>") : QLatin1String("<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>");
    if (texte.italique != base.italique)
        c += texte.italique ? QLatin1String("<w:i/><w:iCs/>") : QLatin1String("<w:i w:val=\"0\"/><w:iCs w:val=\"0\"/>");
    if (texte.barre != base.barre)
        c += texte.barre ? QLatin1String("<w:strike/>") : QLatin1String("<w:strike w:val=\"0\"/>");
    if (texte.couleur != base.couleur)
        c += QLatin1String("<w:color w:val=\"") + texte.couleur + QLatin1String("\"/>");
    if (texte.sz && texte.sz != base.sz) {
        const QString n = QString::number(*texte.sz);
        c += QLatin1String("<w:sz w:val=\"") + n + QLatin1String("\"/><w:szCs w:val=\"") + n + QLatin1String("\"/>");
    }
    const bool fondDiffere = texte.fond && texte.fond != base.fond;
    if (fondDiffere && texte.fond->startsWith(QLatin1String("h:")))
        c += QLatin1String("<w:highlight w:val=\"") + texte.fond->mid(2) + QLatin1String("\"/>");
    if (texte.souligne != base.souligne)
        c += texte.souligne ? QLatin1String("<w:u w:val=\"single\"/>") : QLatin1String("<w:u w:val=\"none\"/>");
    if (fondDiffere && texte.fond->startsWith(QLatin1String("s:")))
        c += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + texte.fond->mid(2) + QLatin1String("\"/>");
    if (texte.position != base.position) {
        const char *v = texte.position >= 1 ? "superscript" : (texte.position < 0 ? "subscript" : "baseline");
        c += QLatin1String("<w:vertAlign w:val=\"") + QLatin1String(v) + QLatin1String("\"/>");
    }
    if (c.isEmpty())
        return QString();
    return QLatin1String("<w:rPr>") + c + QLatin1String("</w:rPr>");
}

} // namespace EcrivainDocx
