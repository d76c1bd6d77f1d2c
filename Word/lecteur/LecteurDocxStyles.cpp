// Theme part (fonts and colours) and styles part (defaults, styles, document styles).
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/UnitesDocx.h"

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

void Lecture::lireStyles()
{
    const Element racine = partie(QStringLiteral("word/styles.xml"));
    if (!racine)
        return;

    const Element defauts = enfant("docDefaults", racine);
    defautsTexte = enfant("rPr", enfant("rPrDefault", defauts));
    defautsPara = enfant("pPr", enfant("pPrDefault", defauts));

    const std::vector<Element> elements = enfantsNommes("style", racine);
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
        styles[*id] = s;
        const auto parDefaut = attribut("default", e);
        if (s.type == u"paragraph" && parDefaut && *parDefaut == u"1")
            styleParDefaut = *id;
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
