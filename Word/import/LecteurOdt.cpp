#include "Word/import/LecteurOdt.h"

#include "Word/import/ConstructeurTexte.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/LargeursColonnes.h"
#include "Word/modele/ErreurWord.h"
#include "Word/polices/Polices.h"
#include "Word/zip/Zip.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace docx;

namespace {

// Largest run of spaces one text:s gives.
constexpr int EspacesMax = 1000;
// List levels of a list style.
constexpr int NiveauxListe = 10;
// Padding of a table cell whose style gives none.
constexpr double MargeCellule = 2.85;
// Cells of one table (repeated rows and columns included), and cells whose content one
// document's reading walks (the same cell repeated, and those of tables inside cells,
// included): past it, the reading stops with what it has.
constexpr int CellulesMax = 100000;
// Nesting of row and column groups followed inside one table.
constexpr int GroupesMax = 8;
// A list item's marker text.
constexpr int MarqueurMax = 64;
// Elements and text nodes walked in one document. Repeated rows and columns walk their
// content again, so a small file could ask for endless work: the reading stops there, with
// what it has. A part within the size bound holds far fewer nodes than this.
constexpr qint64 TravailMax = 50'000'000;

// ---- Values --------------------------------------------------------------------------------

// A length with its unit ("12pt", "0.5cm", "1in"…) in points; none without a known unit.
std::optional<double> longueur(const std::optional<QString> &texte)
{
    if (!texte)
        return std::nullopt;
    const QString t = texte->trimmed();
    qsizetype k = t.size();
    while (k > 0 && t.at(k - 1).isLetter())
        --k;
    const QStringView unite = QStringView(t).sliced(k);
    const auto n = nombre(QStringView(t).first(k));
    if (!n)
        return std::nullopt;
    double facteur = 0;
    if (unite == u"pt")
        facteur = 1;
    else if (unite == u"cm")
        facteur = 72 / 2.54;
    else if (unite == u"mm")
        facteur = 72 / 25.4;
    else if (unite == u"in" || unite == u"inch")
        facteur = 72;
    else if (unite == u"pc")
        facteur = 12;
    else if (unite == u"px")
        facteur = 0.75;
    else
        return std::nullopt;
    return borner(*n * facteur, -LongueurMax, LongueurMax);
}

// A percentage ("120%") as a factor.
std::optional<double> pourcentage(const std::optional<QString> &texte)
{
    if (!texte || !texte->endsWith(QLatin1Char('%')))
        return std::nullopt;
    const auto n = nombre(QStringView(*texte).chopped(1).trimmed());
    if (!n)
        return std::nullopt;
    return borner(*n / 100.0, 0.0, 100.0);
}

std::optional<QColor> couleur(const std::optional<QString> &texte)
{
    if (!texte || !texte->startsWith(QLatin1Char('#')))
        return std::nullopt;
    return couleurHex(texte->mid(1));
}

// A family name as written in svg:font-family or fo:font-family: the first of a list,
// without quotes.
QString famille(const QString &texte)
{
    QString f = texte.section(QLatin1Char(','), 0, 0).trimmed();
    if (f.size() >= 2 && (f.startsWith(QLatin1Char('\'')) || f.startsWith(QLatin1Char('"'))) && f.back() == f.front())
        f = f.mid(1, f.size() - 2);
    return f.left(NomMax);
}

// ---- Properties ----------------------------------------------------------------------------

struct PropsTexte {
    std::optional<bool> gras, italique, souligne, barre;
    std::optional<QString> police;
    std::optional<double> taille;
    std::optional<double> tailleRelative; // a factor of the size inherited
    std::optional<QColor> couleur;

    // The properties of `o` on top of these (a relative size scales the size so far).
    void appliquer(const PropsTexte &o)
    {
        if (o.gras) gras = o.gras;
        if (o.italique) italique = o.italique;
        if (o.souligne) souligne = o.souligne;
        if (o.barre) barre = o.barre;
        if (o.police) police = o.police;
        if (o.taille) taille = o.taille;
        if (o.tailleRelative)
            taille = borner(taille.value_or(12.0) * *o.tailleRelative, TailleMin, TailleMax);
        if (o.couleur) couleur = o.couleur;
    }
    bool operator==(const PropsTexte &) const = default;
};

struct PropsPara {
    std::optional<TextAlignment> alignement;
    std::optional<double> gauche, droite, premiere, avant, apres;

    void appliquer(const PropsPara &o)
    {
        if (o.alignement) alignement = o.alignement;
        if (o.gauche) gauche = o.gauche;
        if (o.droite) droite = o.droite;
        if (o.premiere) premiere = o.premiere;
        if (o.avant) avant = o.avant;
        if (o.apres) apres = o.apres;
    }
};

struct Bordure {
    double epaisseur = 0; // 0: none
    QColor couleur;
};

struct PropsCellule {
    std::array<std::optional<double>, 4> marges;    // by TextBlock::Edge
    std::array<std::optional<Bordure>, 4> bordures; // by TextBlock::Edge
    std::optional<QColor> fond;
    std::optional<TextBlock::VerticalAlignment> alignement;
};

std::optional<Bordure> bordure(const std::optional<QString> &texte)
{
    if (!texte)
        return std::nullopt;
    Bordure b;
    const QStringList mots = texte->simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (mots.contains(QStringLiteral("none")) || mots.contains(QStringLiteral("hidden")))
        return b;
    b.epaisseur = 0.5;
    for (const QString &m : mots) {
        if (const auto l = longueur(m))
            b.epaisseur = borner(*l, 0.25, 12.0);
        else if (const auto c = couleur(m))
            b.couleur = *c;
        else if (m == u"thin")
            b.epaisseur = 0.5;
        else if (m == u"medium")
            b.epaisseur = 1.5;
        else if (m == u"thick")
            b.epaisseur = 3;
    }
    if (!b.couleur.isValid())
        b.couleur = QColor(Qt::black);
    return b;
}

PropsTexte lirePropsTexte(Element e, const QHash<QString, QString> &polices)
{
    PropsTexte p;
    if (!e)
        return p;
    if (const auto v = attribut("font-weight", e))
        p.gras = *v == u"bold" || (nombre(*v).value_or(400) >= 600);
    if (const auto v = attribut("font-style", e))
        p.italique = *v == u"italic" || *v == u"oblique";
    if (const auto v = attribut("text-underline-style", e))
        p.souligne = *v != u"none";
    if (const auto v = attribut("text-underline-type", e); v && *v == u"none")
        p.souligne = false;
    if (const auto v = attribut("text-line-through-style", e))
        p.barre = *v != u"none";
    if (const auto v = attribut("text-line-through-type", e); v && *v == u"none")
        p.barre = false;
    if (const auto v = attribut("font-name", e)) {
        const QString f = polices.value(*v, famille(*v));
        if (!f.isEmpty())
            p.police = f;
    } else if (const auto v = attribut("font-family", e)) {
        const QString f = famille(*v);
        if (!f.isEmpty())
            p.police = f;
    }
    const auto taille = attribut("font-size", e);
    if (const auto l = longueur(taille))
        p.taille = borner(*l, TailleMin, TailleMax);
    else if (const auto r = pourcentage(taille))
        p.tailleRelative = *r;
    if (const auto c = couleur(attribut("color", e)))
        p.couleur = *c;
    return p;
}

PropsPara lirePropsPara(Element e)
{
    PropsPara p;
    if (!e)
        return p;
    if (const auto v = attribut("text-align", e)) {
        if (*v == u"left")
            p.alignement = TextAlignment::Left;
        else if (*v == u"right" || *v == u"end")
            p.alignement = TextAlignment::Right;
        else if (*v == u"center")
            p.alignement = TextAlignment::Center;
        else if (*v == u"justify")
            p.alignement = TextAlignment::Justified;
        else if (*v == u"start")
            p.alignement = TextAlignment::Natural;
    }
    if (const auto m = longueur(attribut("margin", e)))
        p.gauche = p.droite = p.avant = p.apres = *m;
    if (const auto v = longueur(attribut("margin-left", e)))
        p.gauche = *v;
    if (const auto v = longueur(attribut("margin-right", e)))
        p.droite = *v;
    if (const auto v = longueur(attribut("text-indent", e)))
        p.premiere = *v;
    if (const auto v = longueur(attribut("margin-top", e)))
        p.avant = std::max(*v, 0.0);
    if (const auto v = longueur(attribut("margin-bottom", e)))
        p.apres = std::max(*v, 0.0);
    return p;
}

PropsCellule lirePropsCellule(Element e)
{
    PropsCellule p;
    if (!e)
        return p;
    const char *cotes[4] = {"left", "top", "right", "bottom"}; // MinX, MinY, MaxX, MaxY
    const auto tous = longueur(attribut("padding", e));
    const auto bordureTous = bordure(attribut("border", e));
    for (int k = 0; k < 4; ++k) {
        const QByteArray nom = QByteArray("padding-") + cotes[k];
        p.marges[size_t(k)] = longueur(attribut(nom.constData(), e));
        if (!p.marges[size_t(k)])
            p.marges[size_t(k)] = tous;
        const QByteArray nomBord = QByteArray("border-") + cotes[k];
        p.bordures[size_t(k)] = bordure(attribut(nomBord.constData(), e));
        if (!p.bordures[size_t(k)])
            p.bordures[size_t(k)] = bordureTous;
    }
    if (const auto c = couleur(attribut("background-color", e)))
        p.fond = *c;
    if (const auto v = attribut("vertical-align", e))
        p.alignement = *v == u"middle" ? TextBlock::Middle : *v == u"bottom" ? TextBlock::Bottom : TextBlock::Top;
    return p;
}

// ---- Styles --------------------------------------------------------------------------------

struct StyleOdt {
    QString parent;
    PropsTexte texte;
    PropsPara para;
    PropsCellule cellule;
    std::optional<double> largeurColonne;
    QString styleListe;
    QString pageMaitresse;
};

struct NiveauListe {
    bool puce = true;
    QString caractere = QStringLiteral("\u2022");
    QString format = QStringLiteral("decimal"); // as w:numFmt names it
    QString prefixe, suffixe;
    int depart = 1;
    int affiches = 1;
    std::optional<double> marge;    // where the text starts
    std::optional<double> retrait;  // where the marker starts, from the margin
    std::optional<double> tabulation;
};

struct StyleListe {
    std::array<NiveauListe, NiveauxListe> niveaux;
};

QString formatNombre(const QString &odf)
{
    if (odf == u"a")
        return QStringLiteral("lowerLetter");
    if (odf == u"A")
        return QStringLiteral("upperLetter");
    if (odf == u"i")
        return QStringLiteral("lowerRoman");
    if (odf == u"I")
        return QStringLiteral("upperRoman");
    if (odf.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("decimal");
}

StyleListe lireStyleListe(Element liste)
{
    StyleListe s;
    for (Element niveau : enfants(liste)) {
        const int n = entier(attribut("level", niveau).value_or(QString())).value_or(0);
        if (n < 1 || n > NiveauxListe)
            continue;
        NiveauListe &l = s.niveaux[size_t(n - 1)];
        if (memeNom(niveau.name(), "list-level-style-number")) {
            l.puce = false;
            l.format = formatNombre(attribut("num-format", niveau).value_or(QString()));
            l.prefixe = attribut("num-prefix", niveau).value_or(QString()).left(NomMax);
            l.suffixe = attribut("num-suffix", niveau).value_or(QString()).left(NomMax);
            l.depart = std::clamp(entier(attribut("start-value", niveau).value_or(QString())).value_or(1), 0, 100000);
            l.affiches = std::clamp(entier(attribut("display-levels", niveau).value_or(QString())).value_or(1), 1, n);
        } else if (memeNom(niveau.name(), "list-level-style-bullet")) {
            const QString c = attribut("bullet-char", niveau).value_or(QString());
            if (!c.isEmpty())
                l.caractere = c.left(c.at(0).isHighSurrogate() ? 2 : 1);
        } else if (!memeNom(niveau.name(), "list-level-style-image")) {
            continue;
        }
        const Element proprietes = enfant("list-level-properties", niveau);
        if (const Element alignement = enfant("list-level-label-alignment", proprietes)) {
            l.marge = longueur(attribut("margin-left", alignement));
            l.retrait = longueur(attribut("text-indent", alignement));
            l.tabulation = longueur(attribut("list-tab-stop-position", alignement));
        } else if (proprietes) {
            const auto avant = longueur(attribut("space-before", proprietes));
            const auto largeur = longueur(attribut("min-label-width", proprietes));
            if (avant || largeur) {
                l.marge = avant.value_or(0) + largeur.value_or(0);
                l.retrait = -largeur.value_or(0);
            }
        }
    }
    return s;
}

// ---- The reading ---------------------------------------------------------------------------

// A list being read: its style, counters and the shared list object of each level.
struct InstanceListe {
    const StyleListe *style = nullptr;
    std::array<int, NiveauxListe> compteurs{};
    std::array<bool, NiveauxListe> commences{};
    std::array<TextListPtr, NiveauxListe> listes;
};

// What a paragraph inside a list item needs.
struct PlaceListe {
    InstanceListe *instance = nullptr;
    int niveau = 0;          // 0-based
    std::optional<QString> marqueur; // only the item's first paragraph shows it
};

struct Contexte {
    QList<TextBlockPtr> blocs; // enclosing cells, outermost first
    int profondeur = 0;
};

// Space handling inside one paragraph: runs of white space count as one space, none at the
// start or the end of the paragraph.
struct Espaces {
    bool debut = true;
    bool enAttente = false;
    Attributes attributs;
};

class Lecture {
public:
    explicit Lecture(Zip zip) : m_zip(std::move(zip)) {}
    TexteAttribueLu lire();

private:
    Element partie(const QString &nom);
    void lireDeclarations(Element racine);
    void lireStyles(Element conteneur, bool automatiques);
    static QString cle(const QString &famille, const QString &nom) { return famille + QLatin1Char('/') + nom; }

    // Resolved properties (cached by style name).
    struct Paragraphe {
        PropsPara para;
        PropsTexte texte;
        QString styleListe;
    };
    const Paragraphe &paragrapheDe(const QString &nom);
    const std::vector<PropsTexte> &chaineTexte(const QString &nom);
    // The chain of a style, itself first, stopped at a repeated or missing name.
    std::vector<const StyleOdt *> chaine(const QString &famille, const QString &nom) const;
    Attributes attributs(const PropsTexte &p);

    // Body.
    // `place`: the list item whose content this is (its marker cleared once shown).
    void blocs(Element conteneur, const Contexte &c, PlaceListe *place = nullptr);
    void paragraphe(Element p, const Contexte &c, const PlaceListe *place);
    void enLigne(Element e, const PropsTexte &props, Espaces &espaces, int profondeur);
    void texte(const QString &t, const Attributes &a, Espaces &espaces);
    static void viderEspace(Espaces &espaces, ConstructeurTexte &sortie);
    void listeRacine(Element l, const Contexte &c);
    void liste(Element l, const Contexte &c, InstanceListe &instance, int niveau);
    QString marqueur(Element item, InstanceListe &instance, int niveau);
    // Rows and their cells (repetitions unrolled, groups opened), within the bounds.
    std::vector<Element> lignesDe(Element t, int profondeur) const;
    std::vector<std::optional<double>> colonnesDe(Element t, int profondeur) const;
    void tableau(Element t, const Contexte &c);
    void aPlat(Element t, const Contexte &c);
    PropsCellule celluleDe(const QString &nom) const;
    void lirePage(Element corps);

    Zip m_zip;
    std::vector<std::unique_ptr<pugi::xml_document>> m_documents;
    QHash<QString, QString> m_polices;
    QHash<QString, StyleOdt> m_styles;
    QHash<QString, StyleOdt> m_defauts; // by family
    QHash<QString, StyleListe> m_listes;
    QHash<QString, Element> m_misesEnPage;
    std::vector<std::pair<QString, QString>> m_pagesMaitresses; // name, page layout
    QHash<QString, Paragraphe> m_paragraphes;
    QHash<QString, std::vector<PropsTexte>> m_chainesTexte;
    std::vector<std::pair<PropsTexte, Attributes>> m_attributs; // the last few made
    QHash<QString, std::shared_ptr<InstanceListe>> m_dernieresListes; // by list style
    std::vector<std::shared_ptr<InstanceListe>> m_instances;
    StyleListe m_listeParDefaut;
    double m_largeurCorps = 595.3 - 144;
    qint64 m_travail = 0;
    qint64 m_cellules = 0;
    // Counts one step of work; false once the reading must stop (what is left is not read).
    bool travailler()
    {
        if (++m_travail <= TravailMax && m_cellules <= CellulesMax && !m_sortie.tronque())
            return true;
        m_coupe = true;
        return false;
    }
    bool m_coupe = false;       // the reading stopped at its bounds before the end
    bool m_tropProfond = false; // content nested past ProfondeurMax was skipped
    AttributsDocument m_attributsDocument;
    ConstructeurTexte m_sortie;
};

Element Lecture::partie(const QString &nom)
{
    const auto it = m_zip.entrees().constFind(nom);
    if (it == m_zip.entrees().constEnd() || it->tailleOrigine > LecteurOdt::TaillePartieMax)
        return Element();
    const std::optional<QByteArray> octets = m_zip.lire(nom);
    if (!octets || octets->size() > LecteurOdt::TaillePartieMax)
        return Element();
    auto doc = std::make_unique<pugi::xml_document>();
    if (!analyser(*doc, *octets))
        return Element();
    const Element racine = doc->document_element();
    m_documents.push_back(std::move(doc));
    return racine;
}

void Lecture::lireDeclarations(Element racine)
{
    for (Element f : enfants(enfant("font-face-decls", racine))) {
        const auto nom = attribut("name", f);
        const auto fam = attribut("font-family", f);
        if (nom && fam && !famille(*fam).isEmpty())
            m_polices.insert(*nom, famille(*fam));
    }
}

void Lecture::lireStyles(Element conteneur, bool automatiques)
{
    for (Element e : enfants(conteneur)) {
        const char *nomElement = e.name();
        if (memeNom(nomElement, "style") || memeNom(nomElement, "default-style")) {
            StyleOdt s;
            s.parent = attribut("parent-style-name", e).value_or(QString());
            s.texte = lirePropsTexte(enfant("text-properties", e), m_polices);
            s.para = lirePropsPara(enfant("paragraph-properties", e));
            s.cellule = lirePropsCellule(enfant("table-cell-properties", e));
            s.largeurColonne = longueur(attribut("column-width", enfant("table-column-properties", e)));
            s.styleListe = attribut("list-style-name", e).value_or(QString());
            s.pageMaitresse = attribut("master-page-name", e).value_or(QString());
            const QString fam = attribut("family", e).value_or(QString());
            if (memeNom(nomElement, "default-style")) {
                if (!automatiques)
                    m_defauts.insert(fam, s);
            } else if (const auto nom = attribut("name", e)) {
                m_styles.insert(cle(fam, *nom), s);
            }
        } else if (memeNom(nomElement, "list-style")) {
            if (const auto nom = attribut("name", e))
                m_listes.insert(*nom, lireStyleListe(e));
        } else if (memeNom(nomElement, "page-layout")) {
            if (const auto nom = attribut("name", e))
                m_misesEnPage.insert(*nom, enfant("page-layout-properties", e));
        }
    }
}

std::vector<const StyleOdt *> Lecture::chaine(const QString &famille, const QString &nom) const
{
    std::vector<const StyleOdt *> r;
    QSet<QString> vus;
    QString courant = nom;
    while (!courant.isEmpty() && int(r.size()) < LecteurOdt::ChaineMax && !vus.contains(courant)) {
        vus.insert(courant);
        const auto it = m_styles.constFind(cle(famille, courant));
        if (it == m_styles.constEnd())
            break;
        r.push_back(&*it);
        courant = it->parent;
    }
    return r;
}

const Lecture::Paragraphe &Lecture::paragrapheDe(const QString &nom)
{
    auto it = m_paragraphes.find(nom);
    if (it != m_paragraphes.end())
        return *it;
    Paragraphe p;
    const auto defaut = m_defauts.constFind(QStringLiteral("paragraph"));
    if (defaut != m_defauts.constEnd()) {
        p.para.appliquer(defaut->para);
        p.texte.appliquer(defaut->texte);
    }
    const std::vector<const StyleOdt *> c = chaine(QStringLiteral("paragraph"), nom);
    for (auto s = c.rbegin(); s != c.rend(); ++s) {
        p.para.appliquer((*s)->para);
        p.texte.appliquer((*s)->texte);
    }
    for (const StyleOdt *s : c)
        if (!s->styleListe.isEmpty()) {
            p.styleListe = s->styleListe;
            break;
        }
    return *m_paragraphes.insert(nom, p);
}

const std::vector<PropsTexte> &Lecture::chaineTexte(const QString &nom)
{
    auto it = m_chainesTexte.find(nom);
    if (it != m_chainesTexte.end())
        return *it;
    std::vector<PropsTexte> r;
    const std::vector<const StyleOdt *> c = chaine(QStringLiteral("text"), nom);
    for (auto s = c.rbegin(); s != c.rend(); ++s)
        r.push_back((*s)->texte);
    return *m_chainesTexte.insert(nom, r);
}

Attributes Lecture::attributs(const PropsTexte &p)
{
    for (const auto &[props, a] : m_attributs)
        if (props == p)
            return a;
    Attributes a;
    a.insert(Attr::Font, Polices::police(p.police, p.taille.value_or(12.0), p.gras.value_or(false),
                                         p.italique.value_or(false)));
    if (p.couleur)
        a.insert(Attr::ForegroundColor, *p.couleur);
    if (p.souligne.value_or(false))
        a.insert(Attr::UnderlineStyle, Underline::Single);
    if (p.barre.value_or(false))
        a.insert(Attr::StrikethroughStyle, Underline::Single);
    if (m_attributs.size() >= 16)
        m_attributs.erase(m_attributs.begin());
    m_attributs.emplace_back(p, a);
    return a;
}

void Lecture::lirePage(Element corps)
{
    // The page of the first paragraph's master page, else "Standard", else the first one.
    QString maitresse;
    Element premier = descendant("p", corps);
    const Element titre = descendant("h", corps);
    if (titre && (!premier || titre.offset_debug() < premier.offset_debug()))
        premier = titre;
    if (const auto style = attribut("style-name", premier))
        for (const StyleOdt *s : chaine(QStringLiteral("paragraph"), *style))
            if (!s->pageMaitresse.isEmpty()) {
                maitresse = s->pageMaitresse;
                break;
            }
    QString miseEnPage;
    for (const auto &[nom, page] : m_pagesMaitresses)
        if (nom == maitresse)
            miseEnPage = page;
    if (miseEnPage.isEmpty())
        for (const auto &[nom, page] : m_pagesMaitresses)
            if (nom == u"Standard")
                miseEnPage = page;
    if (miseEnPage.isEmpty() && !m_pagesMaitresses.empty())
        miseEnPage = m_pagesMaitresses.front().second;
    const Element p = m_misesEnPage.value(miseEnPage);
    if (!p)
        return;
    AttributsDocument &a = m_attributsDocument;
    const auto largeur = longueur(attribut("page-width", p));
    const auto hauteur = longueur(attribut("page-height", p));
    if (largeur && hauteur)
        a.taillePapier = QSizeF(*largeur, *hauteur);
    const auto marge = longueur(attribut("margin", p));
    a.margeHaut = longueur(attribut("margin-top", p));
    a.margeBas = longueur(attribut("margin-bottom", p));
    a.margeGauche = longueur(attribut("margin-left", p));
    a.margeDroite = longueur(attribut("margin-right", p));
    for (std::optional<double> *m : {&a.margeHaut, &a.margeBas, &a.margeGauche, &a.margeDroite})
        if (!*m)
            *m = marge;
    if (a.taillePapier) {
        const double largeurCorps = a.taillePapier->width() - std::max(a.margeGauche.value_or(0), 0.0)
                                    - std::max(a.margeDroite.value_or(0), 0.0);
        if (largeurCorps > 36)
            m_largeurCorps = largeurCorps;
    }
}

TexteAttribueLu Lecture::lire()
{
    const Element styles = partie(QStringLiteral("styles.xml"));
    const Element contenu = partie(QStringLiteral("content.xml"));
    if (!contenu)
        throw ErreurWord(CodeOdt::PasDeContenu, texteWord("pas de contenu de document"));
    if (styles) {
        lireDeclarations(styles);
        lireStyles(enfant("styles", styles), false);
        lireStyles(enfant("automatic-styles", styles), true);
        for (Element m : enfantsNommes("master-page", enfant("master-styles", styles)))
            m_pagesMaitresses.emplace_back(attribut("name", m).value_or(QString()),
                                           attribut("page-layout-name", m).value_or(QString()));
    }
    lireDeclarations(contenu);
    lireStyles(enfant("automatic-styles", contenu), true);

    const Element texteCorps = enfant("text", enfant("body", contenu));
    lirePage(texteCorps);
    blocs(texteCorps, Contexte());
    m_sortie.finTexte(std::nullopt);

    TexteAttribueLu lu;
    lu.texte = m_sortie.resultat();
    lu.attributs = m_attributsDocument;
    if (m_tropProfond)
        lu.remarques << LecteurSimplifie::remarqueTropProfond();
    if (m_coupe || m_sortie.tronque())
        lu.remarques << LecteurSimplifie::remarqueTropLong();
    return lu;
}

void Lecture::blocs(Element conteneur, const Contexte &c, PlaceListe *place)
{
    if (c.profondeur >= ProfondeurMax) {
        m_tropProfond = true;
        return;
    }
    Contexte dedans = c;
    dedans.profondeur = c.profondeur + 1;
    for (Element e : enfants(conteneur)) {
        if (!travailler())
            return;
        const char *nom = e.name();
        if (memeNom(nom, "p") || memeNom(nom, "h")) {
            paragraphe(e, dedans, place);
            if (place)
                place->marqueur.reset(); // the marker goes on the item's first paragraph only
        } else if (memeNom(nom, "list")) {
            if (place && place->instance)
                liste(e, dedans, *place->instance, std::min(place->niveau + 1, NiveauxListe - 1));
            else
                listeRacine(e, dedans);
        } else if (memeNom(nom, "table")) {
            if (c.blocs.isEmpty())
                tableau(e, dedans);
            else
                aPlat(e, dedans);
        } else if (memeNom(nom, "section") || memeNom(nom, "index-body") || memeNom(nom, "numbered-paragraph")) {
            blocs(e, dedans);
        } else if (const Element corpsIndex = enfant("index-body", e)) {
            blocs(corpsIndex, dedans);
        }
    }
}

void Lecture::paragraphe(Element p, const Contexte &c, const PlaceListe *place)
{
    // A copy: later look-ups may grow the cache.
    const Paragraphe pp = paragrapheDe(attribut("style-name", p).value_or(QString()));
    const Attributes base = attributs(pp.texte);

    ParagraphStyle s;
    s.alignment = pp.para.alignement.value_or(TextAlignment::Natural);
    const double g = pp.para.gauche.value_or(0);
    const double f = pp.para.premiere.value_or(0);
    s.headIndent = g;
    s.firstLineHeadIndent = std::max(g + f, 0.0);
    s.tailIndent = -pp.para.droite.value_or(0);
    s.paragraphSpacingBefore = pp.para.avant.value_or(0);
    s.paragraphSpacing = pp.para.apres.value_or(0);
    s.textBlocks = c.blocs;

    if (place && place->instance) {
        const NiveauListe &n = place->instance->style->niveaux[size_t(place->niveau)];
        const double marge = borner(n.marge.value_or(18.0 * (place->niveau + 1)), 0.0, LongueurMax);
        s.headIndent = marge;
        s.firstLineHeadIndent = marge;
        if (place->marqueur) {
            const double debut = std::max(marge + n.retrait.value_or(-18.0), 0.5);
            double texte = n.tabulation && *n.tabulation > debut + 1 ? *n.tabulation : marge;
            if (texte <= debut + 1)
                texte = std::ceil((debut + 6) / 36.0) * 36.0;
            s.firstLineHeadIndent = 0;
            s.tabStops = {TextTab(TextAlignment::Left, debut), TextTab(TextAlignment::Left, texte)};
            TextListPtr &liste = place->instance->listes[size_t(place->niveau)];
            if (!liste)
                liste = n.puce ? std::make_shared<TextList>(TextList::MarkerDisc)
                               : std::make_shared<TextList>(LecteurDocx::formatMarqueur(n.format), TextList::NoOptions,
                                                            n.depart);
            s.textLists = {liste};
            if (!place->marqueur->isEmpty())
                m_sortie.ajouter(QLatin1Char('\t') + *place->marqueur + QLatin1Char('\t'),
                                 base.with(AttributsVL::marqueListe(), true));
        }
    }

    Espaces espaces;
    enLigne(p, pp.texte, espaces, c.profondeur);
    m_sortie.finParagraphe(s, base);
}

void Lecture::viderEspace(Espaces &espaces, ConstructeurTexte &sortie)
{
    if (espaces.enAttente)
        sortie.ajouter(QStringLiteral(" "), espaces.attributs);
    espaces.enAttente = false;
}

void Lecture::texte(const QString &t, const Attributes &a, Espaces &espaces)
{
    QString morceau;
    for (QChar ch : t) {
        if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') {
            if (!morceau.isEmpty()) {
                m_sortie.ajouter(morceau, a);
                morceau.clear();
            }
            if (!espaces.debut && !espaces.enAttente) {
                espaces.enAttente = true;
                espaces.attributs = a;
            }
            continue;
        }
        if (espaces.enAttente)
            viderEspace(espaces, m_sortie);
        espaces.debut = false;
        morceau.append(ch);
    }
    if (!morceau.isEmpty())
        m_sortie.ajouter(morceau, a);
}

void Lecture::enLigne(Element e, const PropsTexte &props, Espaces &espaces, int profondeur)
{
    if (profondeur >= ProfondeurMax) {
        m_tropProfond = true;
        return;
    }
    // Inline content that is not text of the paragraph.
    static const char *const Ignores[] = {
        "note", "annotation", "annotation-end", "frame", "custom-shape", "rect", "line", "ellipse",
        "circle", "polygon", "polyline", "path", "g", "connector", "control", "image", "object",
        "change", "change-start", "change-end", "soft-page-break", "toc-mark", "toc-mark-start",
        "toc-mark-end", "alphabetical-index-mark", "alphabetical-index-mark-start",
        "alphabetical-index-mark-end", "user-index-mark", "user-index-mark-start",
        "user-index-mark-end", "ruby-text", "hidden-text", "bookmark", "bookmark-start",
        "bookmark-end", "reference-mark", "reference-mark-start", "reference-mark-end"};
    for (Element n = e.first_child(); n; n = n.next_sibling()) {
        if (!travailler())
            return;
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            texte(QString::fromUtf8(n.value()), attributs(props), espaces);
            continue;
        }
        if (n.type() != pugi::node_element)
            continue;
        const char *nom = n.name();
        if (memeNom(nom, "span")) {
            PropsTexte p = props;
            for (const PropsTexte &t : chaineTexte(attribut("style-name", n).value_or(QString())))
                p.appliquer(t);
            enLigne(n, p, espaces, profondeur + 1);
        } else if (memeNom(nom, "s")) {
            const int c = std::clamp(entier(attribut("c", n).value_or(QStringLiteral("1"))).value_or(1), 1, EspacesMax);
            viderEspace(espaces, m_sortie);
            m_sortie.ajouter(QString(c, QLatin1Char(' ')), attributs(props));
            espaces.debut = false;
        } else if (memeNom(nom, "tab")) {
            viderEspace(espaces, m_sortie);
            m_sortie.ajouter(QStringLiteral("\t"), attributs(props));
            espaces.debut = false;
        } else if (memeNom(nom, "line-break")) {
            espaces.enAttente = false; // white space before a line break is dropped
            m_sortie.sautDeLigne(attributs(props));
            espaces.debut = false;
        } else if (std::none_of(std::begin(Ignores), std::end(Ignores),
                                [&](const char *ignore) { return memeNom(nom, ignore); })) {
            // Links, fields (their current value), ruby bases, metadata: their text.
            enLigne(n, props, espaces, profondeur + 1);
        }
    }
}

void Lecture::listeRacine(Element l, const Contexte &c)
{
    QString nomStyle = attribut("style-name", l).value_or(QString());
    if (nomStyle.isEmpty()) {
        // A list without a style takes its first paragraph's.
        if (const Element p = descendant("p", l))
            nomStyle = paragrapheDe(attribut("style-name", p).value_or(QString())).styleListe;
    }
    const auto style = m_listes.constFind(nomStyle);
    const StyleListe *s = style != m_listes.constEnd() ? &*style : &m_listeParDefaut;

    std::shared_ptr<InstanceListe> instance;
    const bool suite = attribut("continue-numbering", l).value_or(QString()) == u"true"
                       || attribut("continue-list", l).has_value();
    if (suite)
        instance = m_dernieresListes.value(nomStyle);
    if (!instance || instance->style != s) {
        instance = std::make_shared<InstanceListe>();
        instance->style = s;
        m_instances.push_back(instance);
    }
    m_dernieresListes.insert(nomStyle, instance);
    liste(l, c, *instance, 0);
}

void Lecture::liste(Element l, const Contexte &c, InstanceListe &instance, int niveau)
{
    if (c.profondeur >= ProfondeurMax) {
        m_tropProfond = true;
        return;
    }
    Contexte dedans = c;
    dedans.profondeur = c.profondeur + 1;
    for (Element item : enfants(l)) {
        if (!travailler())
            return;
        const bool entete = memeNom(item.name(), "list-header");
        if (!entete && !memeNom(item.name(), "list-item"))
            continue;
        PlaceListe place;
        place.instance = &instance;
        place.niveau = niveau;
        if (!entete)
            place.marqueur = marqueur(item, instance, niveau);
        blocs(item, dedans, &place);
    }
}

QString Lecture::marqueur(Element item, InstanceListe &instance, int niveau)
{
    const NiveauListe &n = instance.style->niveaux[size_t(niveau)];
    // Counters: this level goes on (or starts, or takes the item's own start), deeper ones
    // start again.
    int &compteur = instance.compteurs[size_t(niveau)];
    if (const auto depart = entier(attribut("start-value", item).value_or(QString())))
        compteur = std::clamp(*depart, 0, 1000000);
    else if (!instance.commences[size_t(niveau)])
        compteur = n.depart;
    else if (compteur < 1000000)
        ++compteur;
    instance.commences[size_t(niveau)] = true;
    for (int k = niveau + 1; k < NiveauxListe; ++k)
        instance.commences[size_t(k)] = false;

    // The number the file gives, else the one worked out here.
    const QString donne = texteDe(enfant("number", item)).trimmed();
    if (!donne.isEmpty())
        return donne.left(MarqueurMax);
    if (n.puce)
        return n.caractere;
    if (n.format == u"none")
        return (n.prefixe + n.suffixe).left(MarqueurMax);
    QStringList niveaux;
    for (int k = niveau - n.affiches + 1; k <= niveau; ++k) {
        const NiveauListe &autre = instance.style->niveaux[size_t(std::max(k, 0))];
        const int valeur = instance.commences[size_t(std::max(k, 0))] ? instance.compteurs[size_t(std::max(k, 0))]
                                                                       : autre.depart;
        niveaux << LecteurDocx::libelleNombre(valeur, autre.puce ? QStringLiteral("decimal") : autre.format);
    }
    return (n.prefixe + niveaux.join(QLatin1Char('.')) + n.suffixe).left(MarqueurMax);
}

std::vector<std::optional<double>> Lecture::colonnesDe(Element t, int profondeur) const
{
    std::vector<std::optional<double>> r;
    if (profondeur > GroupesMax)
        return r;
    for (Element e : enfants(t)) {
        const char *nom = e.name();
        if (memeNom(nom, "table-column")) {
            const int fois = std::clamp(entier(attribut("number-columns-repeated", e).value_or(QString())).value_or(1), 1,
                                        LecteurOdt::ColonnesMax);
            std::optional<double> largeur;
            for (const StyleOdt *s : chaine(QStringLiteral("table-column"), attribut("style-name", e).value_or(QString())))
                if (s->largeurColonne) {
                    largeur = s->largeurColonne;
                    break;
                }
            for (int k = 0; k < fois && int(r.size()) < LecteurOdt::ColonnesMax; ++k)
                r.push_back(largeur && *largeur > 0 ? largeur : std::nullopt);
        } else if (memeNom(nom, "table-columns") || memeNom(nom, "table-header-columns")
                   || memeNom(nom, "table-column-group")) {
            for (const auto &l : colonnesDe(e, profondeur + 1))
                if (int(r.size()) < LecteurOdt::ColonnesMax)
                    r.push_back(l);
        }
    }
    return r;
}

std::vector<Element> Lecture::lignesDe(Element t, int profondeur) const
{
    std::vector<Element> r;
    if (profondeur > GroupesMax)
        return r;
    for (Element e : enfants(t)) {
        const char *nom = e.name();
        if (memeNom(nom, "table-row")) {
            const int fois = std::clamp(entier(attribut("number-rows-repeated", e).value_or(QString())).value_or(1), 1,
                                        LecteurOdt::LignesMax);
            for (int k = 0; k < fois && int(r.size()) < LecteurOdt::LignesMax; ++k)
                r.push_back(e);
        } else if (memeNom(nom, "table-rows") || memeNom(nom, "table-header-rows") || memeNom(nom, "table-row-group")) {
            for (Element l : lignesDe(e, profondeur + 1))
                if (int(r.size()) < LecteurOdt::LignesMax)
                    r.push_back(l);
        }
    }
    return r;
}

PropsCellule Lecture::celluleDe(const QString &nom) const
{
    PropsCellule r;
    const std::vector<const StyleOdt *> c = chaine(QStringLiteral("table-cell"), nom);
    for (auto s = c.rbegin(); s != c.rend(); ++s) {
        const PropsCellule &p = (*s)->cellule;
        for (size_t k = 0; k < 4; ++k) {
            if (p.marges[k])
                r.marges[k] = p.marges[k];
            if (p.bordures[k])
                r.bordures[k] = p.bordures[k];
        }
        if (p.fond)
            r.fond = p.fond;
        if (p.alignement)
            r.alignement = p.alignement;
    }
    return r;
}

void Lecture::tableau(Element t, const Contexte &c)
{
    const std::vector<Element> lignes = lignesDe(t, 0);
    if (lignes.empty())
        return;
    std::vector<std::optional<double>> largeurs = colonnesDe(t, 0);

    // The cells, placed. Each cell and each covered cell (the places a span covers) takes
    // one column of its row; a cell also skips the places that spans above or before it
    // cover, so a file that leaves out its covered cells keeps its grid.
    struct Cellule {
        Element e;
        int ligne = 0, colonne = 0, lignes = 1, colonnes = 1;
        std::vector<Element> deborde; // cells past the last column: their text joins this one
    };
    std::vector<Cellule> cellules;
    std::array<int, LecteurOdt::ColonnesMax> occupee{}; // each column is covered up to that row (excluded)
    int colonnes = int(largeurs.size());
    for (int r = 0; r < int(lignes.size()) && int(cellules.size()) < CellulesMax; ++r) {
        int col = 0;
        std::optional<size_t> derniere; // this row's last cell
        for (Element e : enfants(lignes[size_t(r)])) {
            const bool couverte = memeNom(e.name(), "covered-table-cell");
            if (!couverte && !memeNom(e.name(), "table-cell"))
                continue;
            const int fois = std::clamp(entier(attribut("number-columns-repeated", e).value_or(QString())).value_or(1),
                                        1, LecteurOdt::ColonnesMax);
            for (int k = 0; k < fois; ++k) {
                if (couverte) {
                    ++col;
                    continue;
                }
                while (col < LecteurOdt::ColonnesMax && occupee[size_t(col)] > r)
                    ++col;
                if (col >= LecteurOdt::ColonnesMax) {
                    if (derniere && k == 0)
                        cellules[*derniere].deborde.push_back(e);
                    break;
                }
                if (int(cellules.size()) >= CellulesMax)
                    break;
                Cellule cel;
                cel.e = e;
                cel.ligne = r;
                cel.colonne = col;
                const int etendue = std::clamp(entier(attribut("number-columns-spanned", e).value_or(QString())).value_or(1),
                                               1, LecteurOdt::ColonnesMax - col);
                // A span stops before a place already covered.
                while (cel.colonnes < etendue && occupee[size_t(col + cel.colonnes)] <= r)
                    ++cel.colonnes;
                cel.lignes = std::clamp(entier(attribut("number-rows-spanned", e).value_or(QString())).value_or(1), 1,
                                        int(lignes.size()) - r);
                for (int c = col; c < col + cel.colonnes; ++c)
                    occupee[size_t(c)] = r + cel.lignes;
                colonnes = std::max(colonnes, col + cel.colonnes);
                ++col;
                cellules.push_back(cel);
                derniere = cellules.size() - 1;
            }
        }
    }
    colonnes = std::clamp(colonnes, 1, LecteurOdt::ColonnesMax);
    largeurs.resize(size_t(colonnes));

    // Columns without a width share what the others leave of the text's width.
    partagerLargeurs(largeurs, m_largeurCorps, 36);

    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(colonnes);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);
    table->setHidesEmptyCells(false);

    for (const Cellule &cel : cellules) {
        ++m_cellules;
        if (!travailler())
            return;
        auto bloc = std::make_shared<TextTableBlock>(table, cel.ligne, cel.lignes, cel.colonne, cel.colonnes);
        const PropsCellule p = celluleDe(attribut("style-name", cel.e).value_or(QString()));
        double largeur = 0;
        for (int k = cel.colonne; k < cel.colonne + cel.colonnes; ++k)
            largeur += *largeurs[size_t(k)];
        const auto marge = [&](TextBlock::Edge bord) {
            return borner(p.marges[size_t(bord)].value_or(MargeCellule), 0.0, LongueurMax);
        };
        for (TextBlock::Edge bord : {TextBlock::MinX, TextBlock::MinY, TextBlock::MaxX, TextBlock::MaxY}) {
            bloc->setWidth(marge(bord), TextBlock::Absolute, TextBlock::Padding, bord);
            const std::optional<Bordure> &b = p.bordures[size_t(bord)];
            bloc->setWidth(b ? b->epaisseur : 0.0, TextBlock::Absolute, TextBlock::Border, bord);
            if (b && b->epaisseur > 0)
                bloc->setBorderColor(b->couleur, bord);
        }
        const double bords = (p.bordures[0] ? p.bordures[0]->epaisseur : 0) + (p.bordures[2] ? p.bordures[2]->epaisseur : 0);
        bloc->setContentWidth(std::max(largeur - marge(TextBlock::MinX) - marge(TextBlock::MaxX) - bords, 12.0),
                              TextBlock::Absolute);
        if (p.fond)
            bloc->setBackgroundColor(*p.fond);
        bloc->setVerticalAlignment(p.alignement.value_or(TextBlock::Top));

        Contexte dedans = c;
        dedans.blocs.append(bloc);
        const qsizetype avant = m_sortie.longueur();
        blocs(cel.e, dedans);
        for (Element e : cel.deborde)
            blocs(e, dedans);
        if (m_sortie.longueur() == avant) {
            ParagraphStyle s;
            s.textBlocks = dedans.blocs;
            m_sortie.finParagraphe(s, attributs(paragrapheDe(QString()).texte));
        }
    }
}

void Lecture::aPlat(Element t, const Contexte &c)
{
    for (Element ligne : lignesDe(t, 0))
        for (Element e : enfants(ligne)) {
            if (!travailler())
                return;
            if (memeNom(e.name(), "table-cell")) {
                ++m_cellules;
                blocs(e, c);
            }
        }
}

} // namespace

TexteAttribueLu LecteurOdt::lire(const QByteArray &octets)
{
    Lecture l(Zip::depuisOctets(octets));
    return l.lire();
}
