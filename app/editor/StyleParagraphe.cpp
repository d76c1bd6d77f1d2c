#include "app/editor/StyleParagraphe.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/StylesIntegres.h"
#include "Word/modele/UnitesDocx.h"
#include "Word/polices/Polices.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

// One row of the table of values; a distance of 0 is not set.
struct Valeurs {
    const char *id;
    const char *nom;
    double taille;
    bool gras;
    bool italique;
    const QColor &(*couleur)();
    double interligne;
    double avant;
    double apres;
    double retraitGauche;
    double premiereLigne;
    double retraitFin;
};

const Valeurs &valeurs(StyleParagraphe::Cas cas)
{
    using namespace StylesIntegres;
    static const Valeurs table[] = {
        {normal, "Corps de texte", 12, false, false, encreParDefaut, 1.15, 0, 8, 0, 0, 0},
        {titre, "Titre", 28, false, false, encreTitres, 1.0, 0, 12, 0, 0, 0},
        {sousTitre, "Sous-titre", 15, false, false, encreGrise, 1.15, 0, 16, 0, 0, 0},
        {titre1, "Titre 1", 18, false, false, encreTitres, 1.15, 18, 6, 0, 0, 0},
        {titre2, "Titre 2", 14, false, false, encreTitres, 1.15, 14, 4, 0, 0, 0},
        {titre3, "Titre 3", 12, true, false, encreTitres, 1.15, 10, 4, 0, 0, 0},
        {citation, "Citation", 12, false, true, encreGrise, 1.15, 0, 8, 24, 24, -24},
    };
    return table[cas];
}

QColor srgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

} // namespace

const QColor &encreParDefaut()
{
    static const QColor c = srgb(0.11, 0.11, 0.11);
    return c;
}

const QColor &encreTitres()
{
    static const QColor c = srgb(0.12, 0.2, 0.29);
    return c;
}

const QColor &encreGrise()
{
    static const QColor c = srgb(0.4, 0.4, 0.43);
    return c;
}

double intervalleTabulations()
{
    return UnitesDocx::IntervalleTabs;
}

namespace AttributsEditeur {
const QString &tableDesMatieres()
{
    return AttributsVL::tableDesMatieres();
}
}  // namespace AttributsEditeur

QList<StyleParagraphe> StyleParagraphe::allCases()
{
    return {corps, titre, sousTitre, titre1, titre2, titre3, citation};
}

std::optional<StyleParagraphe> StyleParagraphe::fromRawValue(const QString &id)
{
    for (StyleParagraphe s : allCases()) {
        if (id == QLatin1String(valeurs(s.m_cas).id))
            return s;
    }
    return std::nullopt;
}

QString StyleParagraphe::rawValue() const
{
    return QString::fromLatin1(valeurs(m_cas).id);
}

QString StyleParagraphe::nom() const
{
    return QCoreApplication::translate("Localizable", valeurs(m_cas).nom);
}

const QColor &StyleParagraphe::couleur() const
{
    return valeurs(m_cas).couleur();
}

FontDescriptor StyleParagraphe::police() const
{
    const Valeurs &v = valeurs(m_cas);
    return Polices::police(QString::fromLatin1(StylesIntegres::famille), v.taille, v.gras, v.italique);
}

ParagraphStyle paragrapheDe(const ValeursParagraphe &v)
{
    ParagraphStyle p;
    if (v.alignement)
        p.alignment = *v.alignement;
    p.lineHeightMultiple = v.interligne;
    p.paragraphSpacingBefore = v.avant;
    p.paragraphSpacing = v.apres;
    p.headIndent = v.gauche;
    p.firstLineHeadIndent = v.premiereLigne;
    p.tailIndent = v.fin;
    p.tabStops.clear();
    for (double t : v.tabulations)
        p.tabStops.append(TextTab(TextAlignment::Left, t));
    if (v.intervalle)
        p.defaultTabInterval = intervalleTabulations();
    return p;
}

ParagraphStyle StyleParagraphe::paragraphe() const
{
    const Valeurs &v = valeurs(m_cas);
    ValeursParagraphe p;
    p.interligne = v.interligne;
    p.avant = v.avant;
    p.apres = v.apres;
    p.gauche = v.retraitGauche;
    p.premiereLigne = v.premiereLigne;
    p.fin = v.retraitFin;
    return paragrapheDe(p);
}

Attributes StyleParagraphe::attributs() const
{
    return Attributes{{Attr::Font, police()},
                      {Attr::ForegroundColor, couleur()},
                      {Attr::ParagraphStyle, paragraphe()},
                      {AttributsVL::styleParagraphe(), rawValue()}};
}

StyleDocument StyleParagraphe::definition() const
{
    const Valeurs &v = valeurs(m_cas);
    const ParagraphStyle p = paragraphe();
    StyleDocument d(rawValue(), nom());
    d.police = QString::fromLatin1(StylesIntegres::famille);
    d.taille = v.taille;
    d.gras = v.gras;
    d.italique = v.italique;
    d.couleur = couleur();
    d.alignement = TextAlignment::Left;
    d.avant = p.paragraphSpacingBefore;
    d.apres = p.paragraphSpacing;
    d.interligne = p.lineHeightMultiple;
    d.retraitGauche = p.headIndent;
    d.premiereLigne = p.firstLineHeadIndent - p.headIndent;
    return d;
}

size_t qHash(StyleParagraphe s, size_t seed) noexcept
{
    return qHash(s.rawValue(), seed);
}

namespace {

template <class T>
void reprendre(std::optional<T> &champ, const std::optional<T> &defini)
{
    if (defini)
        champ = defini;
}

// The base overlaid with a document's definition, under the requested id.
StyleDocument superposer(StyleDocument base, const StyleDocument &def, const QString &id)
{
    base.id = id;
    if (!def.nom.isEmpty())
        base.nom = def.nom;
    reprendre(base.police, def.police);
    reprendre(base.taille, def.taille);
    reprendre(base.gras, def.gras);
    reprendre(base.italique, def.italique);
    reprendre(base.couleur, def.couleur);
    reprendre(base.alignement, def.alignement);
    reprendre(base.avant, def.avant);
    reprendre(base.apres, def.apres);
    reprendre(base.interligne, def.interligne);
    reprendre(base.retraitGauche, def.retraitGauche);
    reprendre(base.retraitDroit, def.retraitDroit);
    reprendre(base.premiereLigne, def.premiereLigne);
    base.parent.reset();
    return base;
}

} // namespace

StyleDocument resoudreStyle(const QList<StyleDocument> &styles, const QString &id)
{
    // The first definition of each id counts.
    QHash<QString, const StyleDocument *> definitions;
    definitions.reserve(styles.size());
    for (const StyleDocument &s : styles) {
        if (!definitions.contains(s.id))
            definitions.insert(s.id, &s);
    }

    // The chain of ids from the requested one up to the one that gives the base, walked
    // without recursion so that a long chain from a damaged file cannot exhaust the stack.
    QList<QString> chaine{id};
    QSet<QString> vus{id};
    StyleDocument base = StyleParagraphe(StyleParagraphe::corps).definition();
    for (;;) {
        const QString &courant = chaine.constLast();
        if (const auto integre = StyleParagraphe::fromRawValue(courant)) {
            base = integre->definition();
            break;
        }
        const StyleDocument *def = definitions.value(courant);
        if (!def || !def->parent || *def->parent == courant || vus.contains(*def->parent))
            break;  // body text: no definition, no parent, a style naming itself, or a loop
        vus.insert(*def->parent);
        chaine.append(*def->parent);
    }

    // From the base down to the requested id, each definition laid over what is above it.
    StyleDocument resultat = std::move(base);
    for (qsizetype i = chaine.size() - 1; i >= 0; --i) {
        if (const StyleDocument *def = definitions.value(chaine[i]))
            resultat = superposer(std::move(resultat), *def, chaine[i]);
        else
            resultat.id = chaine[i];
    }
    resultat.parent.reset();
    return resultat;
}
