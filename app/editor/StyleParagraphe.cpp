#include "app/editor/StyleParagraphe.h"
#include "app/editor/StylesDocument.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/StylesIntegres.h"
#include "Word/modele/UnitesDocx.h"
#include "Word/polices/Polices.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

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
    // Titles, headings and quotations are followed by body text.
    if (m_cas != corps)
        d.suivant = QString::fromLatin1(StylesIntegres::normal);
    return d;
}

QString styleTableDesMatieres(int niveau)
{
    using namespace StylesIntegres;
    const char *ids[] = {tableDesMatieres1, tableDesMatieres2, tableDesMatieres3};
    return QString::fromLatin1(ids[std::clamp(niveau, 1, 3) - 1]);
}

std::optional<StyleDocument> definitionTableDesMatieres(const QString &id)
{
    // The title: a first-level heading's look that no table lists.
    if (id == QLatin1String("TOCHeading")) {
        StyleDocument d = StyleParagraphe(StyleParagraphe::titre1).definition();
        d.id = id;
        d.nom = QCoreApplication::translate("Localizable", "Titre de table des matières");
        return d;
    }
    int niveau = 0;
    for (int k = 1; k <= 3 && niveau == 0; ++k)
        if (id == styleTableDesMatieres(k))
            niveau = k;
    if (niveau == 0)
        return std::nullopt;
    StyleDocument d(id, QCoreApplication::translate("Localizable", "Table des matières %1").arg(niveau));
    d.police = QString::fromLatin1(StylesIntegres::famille);
    d.taille = 12;
    d.gras = niveau == 1;
    d.italique = false;
    d.couleur = encreParDefaut();
    d.alignement = TextAlignment::Left;
    d.avant = 0;
    d.apres = niveau == 1 ? 4 : 2;
    d.interligne = 1.15;
    d.retraitGauche = (niveau - 1) * 18.0;
    d.premiereLigne = 0;
    d.suivant = QString::fromLatin1(StylesIntegres::normal);
    return d;
}

size_t qHash(StyleParagraphe s, size_t seed) noexcept
{
    return qHash(s.rawValue(), seed);
}

namespace {

// The fields a definition sets laid over base (its name when it has one), under the id.
StyleDocument superposer(StyleDocument base, const StyleDocument &def, const QString &id)
{
    base.id = id;
    if (!def.nom.isEmpty())
        base.nom = def.nom;
    pourChaqueMiseEnForme([&](auto champ) {
        if (def.*champ)
            base.*champ = def.*champ;
    });
    base.parent.reset();
    return base;
}

// French names of the standard styles other programs name in English (a built-in style of the
// editor is always shown under its own name).
QString nomFrancais(const QString &nom)
{
    static const QHash<QString, const char *> noms{
        {QStringLiteral("normal"), "Corps de texte"},
        {QStringLiteral("title"), "Titre"},
        {QStringLiteral("subtitle"), "Sous-titre"},
        {QStringLiteral("quote"), "Citation"},
        {QStringLiteral("list paragraph"), "Paragraphe de liste"},
        {QStringLiteral("footnote text"), "Note de bas de page"},
        {QStringLiteral("header"), "En-tête"},
        {QStringLiteral("footer"), "Pied de page"},
        {QStringLiteral("toc heading"), "Titre de table des matières"},
        {QStringLiteral("contents heading"), "Titre de table des matières"},
    };
    const QString cle = nom.trimmed().toLower();
    if (const char *f = noms.value(cle))
        return QCoreApplication::translate("Localizable", f);
    static const QRegularExpression titre(QStringLiteral("^heading ([1-9])$"));
    if (const QRegularExpressionMatch m = titre.match(cle); m.hasMatch())
        return QCoreApplication::translate("Localizable", "Titre %1").arg(m.captured(1));
    static const QRegularExpression table(QStringLiteral("^toc ([1-9])$"));
    if (const QRegularExpressionMatch m = table.match(cle); m.hasMatch())
        return QCoreApplication::translate("Localizable", "Table des matières %1").arg(m.captured(1));
    return nom;
}

// What a file's text has where neither its styles nor its defaults say otherwise.
StyleDocument defautsFichier()
{
    StyleDocument d(QString::fromLatin1(StylesIntegres::normal), StyleParagraphe(StyleParagraphe::corps).nom());
    d.police = QString::fromLatin1(Polices::familleParDefaut);
    d.taille = UnitesDocx::TaillePoliceFormat;
    d.gras = false;
    d.italique = false;
    d.couleur = QColor(Qt::black);
    d.alignement = TextAlignment::Left;
    d.avant = 0;
    d.apres = 0;
    d.interligne = 1;
    d.retraitGauche = 0;
    d.premiereLigne = 0;
    return d;
}

struct Resolution {
    StyleDocument complet;                 // every field set
    std::optional<StyleDocument> document; // what the document's definitions set, if it defines the id
};

Resolution resoudre(const IndexStyles &index, const QString &id)
{
    // The document's own chain, from the requested id up its parents (IndexStyles: it ends at a
    // style without parent, one naming itself or a style already on the chain (a loop), at a
    // parent the document does not define, or after IndexStyles::ChaineMax styles).
    const IndexStyles::Chaine c = index.chaine(id);
    const std::vector<const StyleDocument *> &chaine = c.styles;
    const QString &dernier = c.fin;  // the last id reached
    // What the chain leaves unset comes from the built-in style it ends on: the requested id's
    // own when the document does not define it, else its root's (or the parent it names but
    // does not define), else body text. A chain that ends on the document's own body text (the
    // root of a file's styles, which carries the file's defaults) leaves the rest to the file's
    // defaults, as the text read from the file has it: black, no spacing, single lines.
    const std::optional<StyleParagraphe> integre = StyleParagraphe::fromRawValue(dernier);
    const std::optional<StyleDocument> table = integre ? std::nullopt : definitionTableDesMatieres(dernier);
    StyleDocument base = table ? *table : (integre ? *integre : StyleParagraphe(StyleParagraphe::corps)).definition();
    if (!chaine.empty() && !chaine.back()->parent && chaine.back()->id == QLatin1String(StylesIntegres::normal))
        base = defautsFichier();

    Resolution r{std::move(base), std::nullopt};
    if (!chaine.empty())
        r.document = StyleDocument(id, QString());
    for (qsizetype i = qsizetype(chaine.size()) - 1; i >= 0; --i) {
        r.complet = superposer(std::move(r.complet), *chaine[i], id);
        *r.document = superposer(std::move(*r.document), *chaine[i], id);
    }
    r.complet.id = id;
    r.complet.parent.reset();
    // The next style is the style's own, never inherited: the document's definition says it
    // (none: a new paragraph keeps the style), else the built-in style of that id.
    const StyleDocument *propre = index.definition(id);
    if (propre)
        r.complet.suivant = propre->suivant;
    else if (const auto s = StyleParagraphe::fromRawValue(id))
        r.complet.suivant = s->definition().suivant;
    else if (const auto t = definitionTableDesMatieres(id))
        r.complet.suivant = t->suivant;
    else
        r.complet.suivant.reset();
    if (r.document)
        r.document->suivant = r.complet.suivant;
    // Names: a built-in style's French one; a standard style another program named in English
    // under its French name.
    if (const auto s = StyleParagraphe::fromRawValue(id))
        r.complet.nom = s->nom();
    else
        r.complet.nom = nomFrancais(r.complet.nom);
    return r;
}

} // namespace

StyleDocument resoudreStyle(const IndexStyles &index, const QString &id)
{
    return resoudre(index, id).complet;
}

StyleDocument resoudreStyle(const QList<StyleDocument> &styles, const QString &id)
{
    return resoudreStyle(IndexStyles(styles), id);
}

std::optional<StyleDocument> definitionDuDocument(const IndexStyles &index, const QString &id)
{
    return resoudre(index, id).document;
}

std::optional<StyleDocument> definitionDuDocument(const QList<StyleDocument> &styles, const QString &id)
{
    return definitionDuDocument(IndexStyles(styles), id);
}

std::optional<StyleDocument::Numerotation> numerotationDuStyle(const IndexStyles &index, const QString &id)
{
    const std::optional<StyleDocument::Numerotation> n = index.numerotation(id);
    if (n && !n->liste)
        return std::nullopt;
    return n;
}

std::optional<StyleDocument::Numerotation> numerotationDuStyle(const QList<StyleDocument> &styles, const QString &id)
{
    return numerotationDuStyle(IndexStyles(styles), id);
}
