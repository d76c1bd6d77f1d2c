// Theme part (fonts and colours) and styles part (defaults, styles, document styles).
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/UnitesDocx.h"
#include "Word/polices/TablePolices.h"

#include <cctype>
#include <cstring>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

void Lecture::lireTheme()
{
    const Element racine = partie(QStringLiteral("word/theme/theme1.xml"));
    if (!racine)
        return;

    if (const Element schema = descendant("fontScheme", racine)) {
        const auto police = [&](const char *nom) -> std::optional<QString> {
            const Element f = enfant(nom, schema);
            if (!f)
                return std::nullopt;
            const Element latin = enfant("latin", f);
            if (!latin)
                return std::nullopt;
            const auto typeface = attribut("typeface", latin);
            if (typeface && typeface->size() > NomMax)
                return std::nullopt;
            return typeface;
        };
        if (const auto majeure = police("majorFont"))
            theme.insert(QStringLiteral("major"), *majeure);
        else
            theme.remove(QStringLiteral("major"));
        if (const auto mineure = police("minorFont"))
            theme.insert(QStringLiteral("minor"), *mineure);
        else
            theme.remove(QStringLiteral("minor"));
    }

    if (const Element couleurs = descendant("clrScheme", racine)) {
        for (Element entree : enfants(couleurs)) {
            std::optional<QString> texte;
            const Element srgb = enfant("srgbClr", entree);
            if (srgb && attribut("val", srgb)) {
                texte = attribut("val", srgb);
            } else if (const Element sys = enfant("sysClr", entree)) {
                texte = attribut("lastClr", sys);
            }
            if (!texte)
                continue;
            if (const auto c = couleurHex(texte)) {
                const char *nom = entree.name();
                const char *deuxPoints = std::strrchr(nom, ':');
                const char *local = deuxPoints && deuxPoints[1] ? deuxPoints + 1 : nom;
                couleursTheme.insert(QString::fromUtf8(local), *c);
            }
        }
    }
}

namespace {

// The value when it is exactly n hexadecimal digits (upper-cased), else empty.
QString hexadecimal(const char *v, int n)
{
    if (!v || int(std::strlen(v)) != n)
        return QString();
    for (int i = 0; i < n; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(v[i])))
            return QString();
    return QString::fromLatin1(v).toUpper();
}

// The value when it is one of the words, else empty.
QString motParmi(const char *v, std::initializer_list<const char *> mots)
{
    for (const char *m : mots)
        if (valeurEst(v, m))
            return QString::fromLatin1(m);
    return QString();
}

// A font name as the writer may write it back: no control characters, not too long.
QString nomDePolice(const std::optional<QString> &nom)
{
    if (!nom || nom->size() > NomMax)
        return QString();
    return sansControles(*nom).remove(QLatin1Char('\t')).trimmed();
}

} // namespace

void Lecture::lireTablePolices()
{
    // Where the main document's relationships put it (some packages name it otherwise), else
    // under its usual name.
    QString chemin = QStringLiteral("word/fontTable.xml");
    for (Element r : enfantsNommes("Relationship", relationsDocument)) {
        const auto type = attribut("Type", r);
        const auto id = attribut("Id", r);
        if (type && id && type->endsWith(u"/relationships/fontTable") && liens.contains(*id)) {
            chemin = liens.value(*id);
            break;
        }
    }
    const Element racine = partie(chemin);
    if (!racine)
        return;
    int n = 0;
    for (Element f : enfantsNommes("font", racine)) {
        if (++n > PolicesTableMax)
            break;
        Polices::DescriptionPolice d;
        d.nom = nomDePolice(attribut("name", f));
        if (d.nom.isEmpty())
            continue;
        d.nomAlternatif = nomDePolice(attribut("val", enfant("altName", f)));
        d.panose = hexadecimal(valeur("val", enfant("panose1", f)), 20);
        d.jeuDeCaracteres = hexadecimal(valeur("val", enfant("charset", f)), 2);
        d.famille = motParmi(valeur("val", enfant("family", f)), {"roman", "swiss", "modern", "script", "decorative", "auto"});
        const Element pasTrueType = enfant("notTrueType", f);
        d.pasTrueType = pasTrueType && estActif(pasTrueType);
        d.pas = motParmi(valeur("val", enfant("pitch", f)), {"fixed", "variable", "default"});
        if (const Element sig = enfant("sig", f)) {
            QStringList s;
            for (const char *nom : {"usb0", "usb1", "usb2", "usb3", "csb0", "csb1"})
                s.append(hexadecimal(valeur(nom, sig), 8));
            if (!s.contains(QString()))
                d.signature = s;
        }
        Polices::decrire(d);
        resultat.polices.append(std::move(d));
    }
}

void Lecture::lireStyles()
{
    const Element racine = partie(QStringLiteral("word/styles.xml"));
    if (!racine)
        return;

    const Element defauts = enfant("docDefaults", racine);
    elementDefauts = defauts;
    defautsTexte = enfant("rPr", enfant("rPrDefault", defauts));
    defautsPara = enfant("pPr", enfant("pPrDefault", defauts));

    const std::vector<Element> elements = enfantsNommes("style", racine);
    QHash<QString, qsizetype> placesConservees; // table style id → its place in stylesTableau
    QHash<QString, qsizetype> placesGardees;    // other style id → its place in stylesGardes
    for (Element e : elements) {
        const auto id = attribut("styleId", e);
        if (!id || id->size() > NomMax)
            continue;
        Style s;
        if (const auto t = attribut("type", e))
            s.type = *t;
        s.nom = attribut("val", enfant("name", e)).value_or(*id);
        s.parent = attribut("val", enfant("basedOn", e));
        s.pPr = enfant("pPr", e);
        s.rPr = enfant("rPr", e);
        s.tblPr = enfant("tblPr", e);
        s.element = e;
        const auto parDefaut = attribut("default", e);
        if (s.type == u"paragraph" && parDefaut && *parDefaut == u"1")
            styleParDefaut = *id;
        if (s.type == u"table") {
            // Kept as written, to be written back (the last definition of an identifier, as for
            // reading): the saved tables still name it. Only "Normal Table" stays a default
            // table style in the saved file: the tables read with the document's default
            // name it.
            if (parDefaut && *parDefaut == u"1")
                styleTableauParDefaut = *id;
            const QString xml = *id == u"TableNormal" ? xmlConserve(e) : xmlConserve(e, {"default"});
            if (const auto deja = placesConservees.constFind(*id); deja != placesConservees.constEnd()) {
                resultat.stylesTableau[*deja].xml = xml;
            } else if (!xml.isEmpty()) {
                placesConservees.insert(*id, resultat.stylesTableau.size());
                resultat.stylesTableau.append(StyleTableauConserve{*id, xml});
            }
        }
        if (s.type != u"paragraph" && s.type != u"table") {
            // A character or list style, kept as written to be written back (the last
            // definition of an identifier at the place of the first).
            StyleConserve garde{*id, s.type, XmlConserve::creer(xmlConserve(e))};
            if (const auto deja = placesGardees.constFind(*id); deja != placesGardees.constEnd()) {
                stylesGardes[size_t(*deja)] = std::move(garde);
            } else if (!garde.xml->xmlBrut().isEmpty()) {
                placesGardees.insert(*id, qsizetype(stylesGardes.size()));
                stylesGardes.push_back(std::move(garde));
            }
        }
        styles[*id] = s;
    }

    // The document defaults, applied once: every root style starts from them.
    PropsTexte texteDefauts;
    PropsPara paraDefauts;
    appliquerTexte(defautsTexte, theme, texteDefauts);
    appliquerPara(defautsPara, paraDefauts);

    for (Element e : elements) {
        const auto type = attribut("type", e);
        if (type && *type != u"paragraph")
            continue;
        const auto id = attribut("styleId", e);
        if (!id || id->size() > NomMax)
            continue;
        const auto parent = attribut("val", enfant("basedOn", e));
        StyleDocument sd(*id, attribut("val", enfant("name", e)).value_or(*id), parent);
        // The style of the paragraph that Return starts after this one.
        if (const auto suivant = attribut("val", enfant("next", e)); suivant && !suivant->isEmpty() && suivant->size() <= NomMax)
            sd.suivant = *suivant;

        PropsTexte t;
        PropsPara p;
        if (!parent) {
            t = texteDefauts;
            p = paraDefauts;
        }
        appliquerTexte(enfant("rPr", e), theme, t);
        appliquerPara(enfant("pPr", e), p);

        sd.police = t.police;
        sd.taille = t.taille;
        sd.gras = t.gras;
        sd.italique = t.italique;
        sd.couleur = t.couleur;
        sd.alignement = p.alignement;
        sd.avant = p.avant;
        sd.apres = p.apres;
        sd.retraitGauche = p.gauche;
        sd.retraitDroit = p.droite;
        sd.premiereLigne = p.premiere;
        if (p.interligne && p.interligne->regle == u"auto")
            sd.interligne = p.interligne->valeur / UnitesDocx::InterligneSimple;
        resultat.styles.append(sd);
    }
}
