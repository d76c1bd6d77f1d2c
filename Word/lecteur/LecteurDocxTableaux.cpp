// Tables: the grid, the table settings from the style chain and the table's own
// properties, and one text table block per cell (spans, vertical merges, widths,
// margins, borders, shading, vertical alignment) holding the cell's paragraphs.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/ProprietesTableau.h"
#include "Word/modele/UnitesDocx.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

// Largest grid taken from a file; further columns are left out and spans are cut
// at the last column.
constexpr int ColonnesMax = 64;
constexpr double MargeCelluleDefaut = 5.4;
const char *const RemarqueFlottant = "tableau flottant placé dans le texte";
// Conditional parts of one kind taken from a table style chain, at most.
constexpr size_t PartiesMax = 16;

// The blocks read in a table cell, in order: its paragraphs, content controls, equations and
// nested tables.
std::vector<Element> blocsDeCellule(Element tc)
{
    std::vector<Element> blocs;
    for (Element e = tc.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        const char *nom = nomLocal(e.name());
        if (estNom(nom, "p") || estNom(nom, "sdt") || estNom(nom, "oMathPara") || estNom(nom, "oMath")
            || estNom(nom, "tbl"))
            blocs.push_back(e);
    }
    return blocs;
}

// Options of a table style that the table turns on (w:tblLook): which of the style's
// conditional parts apply.
struct Apparence {
    bool premiereLigne = true;
    bool derniereLigne = false;
    bool premiereColonne = true;
    bool derniereColonne = false;
    bool bandesLignes = true;
    bool bandesColonnes = false;
};

// Each option from its attribute, else from the bits of the older w:val (hexadecimal), else
// as Word sets a new table (first row, first column, banded rows), as also without w:tblLook.
Apparence apparenceDe(Element look)
{
    Apparence a;
    std::optional<unsigned> bits;
    if (const char *v = valeur("val", look)) {
        bool ok = false;
        const unsigned b = QByteArray(v).toUInt(&ok, 16);
        if (ok)
            bits = b;
    }
    const auto option = [&](const char *nom, unsigned bit, bool inverse, bool &champ) {
        if (const auto v = interrupteur(valeur(nom, look)))
            champ = inverse ? !*v : *v;
        else if (bits)
            champ = inverse ? !(*bits & bit) : bool(*bits & bit);
    };
    option("firstRow", 0x0020, false, a.premiereLigne);
    option("lastRow", 0x0040, false, a.derniereLigne);
    option("firstColumn", 0x0080, false, a.premiereColonne);
    option("lastColumn", 0x0100, false, a.derniereColonne);
    option("noHBand", 0x0200, true, a.bandesLignes);
    option("noVBand", 0x0400, true, a.bandesColonnes);
    return a;
}

// The conditional parts of a table style (w:tblStylePr), in the order they apply: a later
// one wins over an earlier one.
enum Condition {
    ToutLeTableau,
    Bande1Colonnes,
    Bande2Colonnes,
    Bande1Lignes,
    Bande2Lignes,
    PremiereColonne,
    DerniereColonne,
    PremiereLigne,
    DerniereLigne,
    CoinHautDroit,
    CoinHautGauche,
    CoinBasDroit,
    CoinBasGauche,
    NombreConditions
};
constexpr const char *NomsConditions[NombreConditions] = {
    "wholeTable", "band1Vert", "band2Vert", "band1Horz", "band2Horz", "firstCol", "lastCol",
    "firstRow",   "lastRow",   "neCell",    "nwCell",    "seCell",    "swCell"};

// What the sides of a part's w:tcBorders stand for: those of the whole table ("insideH" and
// "insideV" the lines inside it: also for banded rows and columns, whose lines between bands
// are inside lines), of the first or last row, of the first or last column, or of one cell.
enum class Region { Tableau, Ligne, Colonne, Case };
Region regionDe(int condition)
{
    switch (condition) {
    case PremiereLigne:
    case DerniereLigne:
        return Region::Ligne;
    case PremiereColonne:
    case DerniereColonne:
        return Region::Colonne;
    case ToutLeTableau:
    case Bande1Lignes:
    case Bande2Lignes:
    case Bande1Colonnes:
    case Bande2Colonnes:
        return Region::Tableau;
    default:
        return Region::Case;
    }
}

// A side of a w:tblBorders or w:tcBorders: the first child of that name, else of the other
// name ("start" for "left", "end" for "right").
Element cote(Element bordures, const char *nom, const char *autre = nullptr)
{
    if (const Element e = enfant(nom, bordures))
        return e;
    return autre ? enfant(autre, bordures) : Element();
}

// The six sides of a table's borders, each from the last table property element naming it.
struct BordsTableau {
    Element haut, gauche, bas, droite, dedansH, dedansV;
};

struct Reglages {
    BordsTableau bords;
    double gauche = MargeCelluleDefaut;
    double droite = MargeCelluleDefaut;
    double haut = 0;
    double bas = 0;
    bool centre = false;
    std::optional<double> retrait; // w:tblInd, points
    int bandeLignes = 1;           // rows per band (w:tblStyleRowBandSize)
    int bandeColonnes = 1;
};

// The margin of one side from a w:tblCellMar or w:tcMar: the first of the names with
// a numeric w:w.
std::optional<double> marge(Element mar, std::initializer_list<const char *> noms)
{
    for (const char *nom : noms)
        if (const auto v = twips("w", enfant(nom, mar)))
            return borner(*v, 0.0, LongueurMax);
    return std::nullopt;
}

Reglages reglagesDe(const std::vector<Element> &proprietes)
{
    Reglages r;
    for (Element tblPr : proprietes) {
        if (const Element b = enfant("tblBorders", tblPr)) {
            const auto prendre = [](Element &place, Element c) {
                if (c)
                    place = c;
            };
            prendre(r.bords.haut, cote(b, "top"));
            prendre(r.bords.gauche, cote(b, "left", "start"));
            prendre(r.bords.bas, cote(b, "bottom"));
            prendre(r.bords.droite, cote(b, "right", "end"));
            prendre(r.bords.dedansH, cote(b, "insideH"));
            prendre(r.bords.dedansV, cote(b, "insideV"));
        }
        if (const Element mar = enfant("tblCellMar", tblPr)) {
            if (const auto v = marge(mar, {"left", "start"}))
                r.gauche = *v;
            if (const auto v = marge(mar, {"right", "end"}))
                r.droite = *v;
            if (const auto v = marge(mar, {"top"}))
                r.haut = *v;
            if (const auto v = marge(mar, {"bottom"}))
                r.bas = *v;
        }
        if (const Element jc = enfant("jc", tblPr))
            if (const auto v = attribut("val", jc))
                r.centre = *v == u"center";
        if (const Element ind = enfant("tblInd", tblPr)) {
            const char *type = valeur("type", ind);
            if (!type || valeurEst(type, "dxa"))
                if (const auto v = twips("w", ind))
                    r.retrait = borner(*v, -LongueurMax, LongueurMax);
            if (valeurEst(type, "nil"))
                r.retrait = 0.0;
        }
        for (const auto &[nom, place] : {std::pair{"tblStyleRowBandSize", &r.bandeLignes},
                                         std::pair{"tblStyleColBandSize", &r.bandeColonnes}})
            if (const auto v = entier(valeur("val", enfant(nom, tblPr))))
                *place = std::clamp(*v, 1, 1000);
    }
    return r;
}

// The children of a table's w:tblPr that the table keeps as written (the others are read into
// the table and written from it).
constexpr const char *ProprietesTableauGardees[] = {"tblpPr",       "tblOverlap", "bidiVisual", "tblStyleRowBandSize",
                                             "tblStyleColBandSize", "tblW", "tblCellSpacing", "shd",
                                             "tblLayout",    "tblLook",    "tblCaption", "tblDescription"};

// What the layout reads of a cell's w:tcPr and of its w:tcBorders, each walked once: the
// first child of each name, as enfant() finds it (a table holds thousands of cells).
struct ProprietesCellule {
    // The sides of w:tcBorders, in the order they are applied ("start" after "left" and
    // "end" after "right", as the later of two wins), with the edge each one sets.
    enum Bord { Haut, Gauche, Debut, Bas, Droite, Fin };
    struct Cote {
        const char *nom;
        TextBlock::Edge bord;
    };
    static constexpr Cote Cotes[] = {{"top", TextBlock::MinY},    {"left", TextBlock::MinX},
                                     {"start", TextBlock::MinX},  {"bottom", TextBlock::MaxY},
                                     {"right", TextBlock::MaxX},  {"end", TextBlock::MaxX}};
    Element tcMar, tcBorders, shd, vAlign;
    std::array<Element, std::size(Cotes)> bords; // by Bord
    explicit ProprietesCellule(Element tcPr)
    {
        const auto premier = [](Element &place, Element c) {
            if (!place)
                place = c;
        };
        for (Element c = tcPr.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const char *n = nomLocal(c.name());
            if (estNom(n, "tcMar"))
                premier(tcMar, c);
            else if (estNom(n, "tcBorders"))
                premier(tcBorders, c);
            else if (estNom(n, "shd"))
                premier(shd, c);
            else if (estNom(n, "vAlign"))
                premier(vAlign, c);
        }
        for (Element c = tcBorders.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const char *n = nomLocal(c.name());
            for (size_t k = 0; k < bords.size(); ++k)
                if (estNom(n, Cotes[k].nom)) {
                    premier(bords[k], c);
                    break;
                }
        }
    }
};

// The span of a cell as read: w:gridSpan, at least 1 and at most the largest grid.
int etendueDe(Element tc)
{
    if (const auto v = attribut("val", enfant("gridSpan", enfant("tcPr", tc))))
        if (const auto e = entier(*v))
            return std::clamp(*e, 1, ColonnesMax);
    return 1;
}

// The preferred width of the table in points from the last w:tblW that gives one: in
// twips ("dxa", or no type), or as a share of the text width ("pct": fiftieths of a
// per cent, or a number followed by "%"). None for "auto", "nil", zero or unreadable.
std::optional<double> largeurTableau(const std::vector<Element> &proprietes, double largeurTexte)
{
    std::optional<double> r;
    for (Element tblPr : proprietes) {
        const Element tblW = enfant("tblW", tblPr);
        if (!tblW)
            continue;
        const QString type = attribut("type", tblW).value_or(QStringLiteral("dxa"));
        const QString w = attribut("w", tblW).value_or(QString());
        std::optional<double> v;
        if (type == u"dxa") {
            v = twips("w", tblW);
        } else if (type == u"pct") {
            if (w.endsWith(QLatin1Char('%'))) {
                if (const auto p = nombre(w.chopped(1)))
                    v = largeurTexte * *p / 100.0;
            } else if (const auto p = nombre(w)) {
                v = largeurTexte * *p / 5000.0;
            }
        }
        r = v && *v > 0 ? std::optional<double>(borner(*v, 0.0, LongueurMax)) : std::nullopt;
    }
    return r;
}

struct Cellule {
    Element tc;
    int colonne = 0; // starting grid column
    int etendue = 1; // span as read, at least 1
    Element trPr;    // its row's properties (found once per row: a row may hold many cells)
    ControleConservePtr controle;      // the content control around the cell, none outside any
    ControleConservePtr controleLigne; // the one around its row
};

// The children of a cell's w:tcPr that the model does not hold and that are written back as
// they came (a tracked change of the cell's properties among them).
// Its w:tcBorders and w:shd among them, written back while the cell shows the borders and the
// shading read (CaseLue).
const std::vector<const char *> ProprietesCaseGardees{"cnfStyle", "tcBorders", "shd", "noWrap", "textDirection",
                                                      "tcFitText", "hideMark", "tcPrChange"};

// The children of a row's w:trPr that the model does not hold (its height, whether it may break
// across pages…): each cell of the row keeps them, under a "tr:" name, and the row is written
// with its first cell's.
const std::vector<const char *> ProprietesLigneGardees{"cnfStyle", "divId", "wBefore", "wAfter", "cantSplit", "trHeight",
                                                       "tblCellSpacing", "jc", "hidden", "trPrChange"};


// The widths of a table's grid columns as the file gives them (at most ColonnesMax).
std::vector<double> grilleDe(Element tbl)
{
    std::vector<double> grille;
    for (Element g : enfantsNommes("gridCol", enfant("tblGrid", tbl))) {
        if (const auto w = twips("w", g))
            grille.push_back(borner(*w, 0.0, LongueurMax));
        if (int(grille.size()) == ColonnesMax)
            break;
    }
    return grille;
}

// The grid a table is laid out on. The table's preferred width, when it gives one, is the width
// of its grid, each column keeping its share of it (as the file's author saw the table): a grid
// alone gives the table its own width. A table without a usable grid keeps its content: as many
// equal columns as its widest row spans, sharing the table's width, else the width of the text.
void ajusterGrille(std::vector<double> &grille, const std::vector<Element> &proprietes, double largeurTexte,
                   const std::vector<std::vector<Cellule>> &lignes)
{
    if (!grille.empty()) {
        if (const auto voulue = largeurTableau(proprietes, largeurTexte)) {
            double total = 0;
            for (double w : grille)
                total += w;
            if (total > 0) {
                for (double &w : grille)
                    w = borner(w * *voulue / total, 0.0, LongueurMax);
            } else {
                grille.assign(grille.size(), borner(*voulue / double(grille.size()), 0.0, LongueurMax));
            }
        }
    }
    if (grille.empty()) {
        int colonnes = 1;
        for (const std::vector<Cellule> &cellules : lignes) {
            int somme = cellules.empty() ? 0 : cellules.front().colonne;
            for (const Cellule &c : cellules)
                somme = std::min(somme + c.etendue, ColonnesMax);
            colonnes = std::max(colonnes, somme);
        }
        const double total = largeurTableau(proprietes, largeurTexte).value_or(largeurTexte);
        grille.assign(size_t(colonnes), borner(total / colonnes, 0.0, LongueurMax));
    }
}

// Header rows: those marked to repeat, from the first one on.
int lignesEnTete(const std::vector<Element> &rangees)
{
    int entete = 0;
    while (entete < int(rangees.size())) {
        const Element marque = enfant("tblHeader", enfant("trPr", rangees[size_t(entete)]));
        if (!marque || !estActif(marque))
            break;
        ++entete;
    }
    return entete;
}

// The cell of a row that starts at a column (starting columns only grow along a row).
const Cellule *celluleA(const std::vector<Cellule> &ligne, int colonne)
{
    for (const Cellule &c : ligne) {
        if (c.colonne == colonne)
            return &c;
        if (c.colonne > colonne)
            break;
    }
    return nullptr;
}

// Where a cell lies in the table: its first and last rows, its grid columns [colonne, fin), and
// the table's sides it touches.
struct PlaceCase {
    int premiereLigne = 0;
    int derniereLigne = 0;
    int colonne = 0;
    int fin = 0;
    bool haut = false, bas = false, gauche = false, droite = false;
};

// The style's conditional parts that apply to a cell at that place (bits by Condition), in a
// table of `entete` header rows.
unsigned conditionsDe(const Apparence &apparence, const Reglages &reglages, const PlaceCase &place, int entete)
{
    const bool enTete = apparence.premiereLigne && place.premiereLigne < std::max(entete, 1);
    const bool pied = apparence.derniereLigne && place.bas;
    const bool colonne1 = apparence.premiereColonne && place.gauche;
    const bool colonneN = apparence.derniereColonne && place.droite;
    unsigned conditions = 1u << ToutLeTableau;
    if (apparence.bandesColonnes && !colonne1 && !colonneN) {
        const int k = std::max(place.colonne - (apparence.premiereColonne ? 1 : 0), 0) / reglages.bandeColonnes;
        conditions |= 1u << (k % 2 ? Bande2Colonnes : Bande1Colonnes);
    }
    if (apparence.bandesLignes && !enTete && !pied) {
        const int k = std::max(place.premiereLigne - (apparence.premiereLigne ? 1 : 0), 0) / reglages.bandeLignes;
        conditions |= 1u << (k % 2 ? Bande2Lignes : Bande1Lignes);
    }
    const auto si = [&](bool oui, Condition k) {
        if (oui)
            conditions |= 1u << k;
    };
    si(colonne1, PremiereColonne);
    si(colonneN, DerniereColonne);
    si(enTete, PremiereLigne);
    si(pied, DerniereLigne);
    si(enTete && colonneN, CoinHautDroit);
    si(enTete && colonne1, CoinHautGauche);
    si(pied && colonneN, CoinBasDroit);
    si(pied && colonne1, CoinBasGauche);
    return conditions;
}

// A cell's margins (the table's, else its own) and the width of its text: the cell's width less
// its margins.
void poserMarges(TextTableBlock &bloc, const Reglages &reglages, const ProprietesCellule &proprietes, double largeur)
{
    double margeG = reglages.gauche, margeD = reglages.droite;
    double margeH = reglages.haut, margeB = reglages.bas;
    if (const Element mar = proprietes.tcMar) {
        margeG = marge(mar, {"left", "start"}).value_or(margeG);
        margeD = marge(mar, {"right", "end"}).value_or(margeD);
        margeH = marge(mar, {"top"}).value_or(margeH);
        margeB = marge(mar, {"bottom"}).value_or(margeB);
    }
    bloc.setContentWidth(std::max(largeur - margeG - margeD, 12.0), TextBlock::Absolute);
    bloc.setWidth(margeG, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
    bloc.setWidth(margeD, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
    bloc.setWidth(margeH, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY);
    if (margeB > 0)
        bloc.setWidth(margeB, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxY);
}

// What dresses a cell: the border element chosen for each of its sides (top, left, bottom,
// right), its shading and its vertical alignment.
struct Habillage {
    struct Cote {
        TextBlock::Edge bord;
        Element choisi;
    };
    std::array<Cote, 4> cotes;
    Element fond, alignement;
};

// Borders, side by side: the table's (its outer sides or the lines inside it), then the
// style's parts (the sides of their region), then the cell's own. Shading and vertical
// alignment: the cell's own, else the style's.
Habillage habillageDe(const Reglages &reglages, const std::vector<std::pair<Element, Region>> &tcPrStyle,
                      const ProprietesCellule &proprietes, const PlaceCase &place)
{
    const bool haut = place.haut, bas = place.bas, gauche = place.gauche, droite = place.droite;
    Habillage h;
    h.cotes = {{{TextBlock::MinY, haut ? reglages.bords.haut : reglages.bords.dedansH},
                {TextBlock::MinX, gauche ? reglages.bords.gauche : reglages.bords.dedansV},
                {TextBlock::MaxY, bas ? reglages.bords.bas : reglages.bords.dedansH},
                {TextBlock::MaxX, droite ? reglages.bords.droite : reglages.bords.dedansV}}};
    for (const auto &[tcPr, region] : tcPrStyle) {
        if (const Element shd = enfant("shd", tcPr))
            h.fond = shd;
        if (const Element va = enfant("vAlign", tcPr))
            h.alignement = va;
        const Element b = enfant("tcBorders", tcPr);
        if (!b)
            continue;
        const bool lignesDedans = region == Region::Colonne || region == Region::Tableau;
        const bool colonnesDedans = region == Region::Ligne || region == Region::Tableau;
        const Element quatre[4] = {
            lignesDedans && !haut ? cote(b, "insideH") : cote(b, "top"),
            colonnesDedans && !gauche ? cote(b, "insideV") : cote(b, "left", "start"),
            lignesDedans && !bas ? cote(b, "insideH") : cote(b, "bottom"),
            colonnesDedans && !droite ? cote(b, "insideV") : cote(b, "right", "end")};
        for (size_t k = 0; k < 4; ++k)
            if (quatre[k])
                h.cotes[k].choisi = quatre[k];
    }
    for (size_t k = 0; k < proprietes.bords.size(); ++k) {
        if (const Element b = proprietes.bords[k])
            for (Habillage::Cote &cc : h.cotes)
                if (cc.bord == ProprietesCellule::Cotes[k].bord)
                    cc.choisi = b;
    }
    if (proprietes.shd)
        h.fond = proprietes.shd;
    if (proprietes.vAlign)
        h.alignement = proprietes.vAlign;
    return h;
}

// Each side's border as its element draws it (none, black, for one that draws no line).
void poserBordures(TextTableBlock &bloc, const std::array<Habillage::Cote, 4> &cotes)
{
    for (const Habillage::Cote &cc : cotes) {
        const Element b = cc.choisi;
        if (!Lecture::bordureVisible(b)) {
            bloc.setWidth(0.0, TextBlock::Absolute, TextBlock::Border, cc.bord);
            bloc.setBorderColor(QColor(Qt::black), cc.bord);
            continue;
        }
        double epaisseur = 0.5;
        const char *taille = valeur("sz", b);
        if (const auto sz = nombre(taille ? taille : "4"))
            epaisseur = std::max(*sz / UnitesDocx::HuitiemesParPoint, 0.25);
        bloc.setWidth(borner(epaisseur, 0.25, 12.0), TextBlock::Absolute, TextBlock::Border, cc.bord);
        bloc.setBorderColor(couleurHex(valeur("color", b)).value_or(QColor(Qt::black)), cc.bord);
    }
}

// The shading (its fill colour) and the vertical alignment of a cell.
void poserFondEtAlignement(TextTableBlock &bloc, Element fond, Element alignement)
{
    if (const auto couleur = couleurHex(valeur("fill", fond)))
        bloc.setBackgroundColor(*couleur);
    const QString va = attribut("val", alignement).value_or(QString());
    bloc.setVerticalAlignment(va == u"center" ? TextBlock::Middle
                              : va == u"bottom" ? TextBlock::Bottom
                                                : TextBlock::Top);
}

// The cell as read: its borders, its shading (`propre`: its own) and its place in a grid of
// `lignes` rows and `colonnes` columns (what the table's style gives the text of its paragraphs
// is added once they are read).
std::shared_ptr<CaseLue> caseLue(const TextTableBlock &bloc, const std::array<Habillage::Cote, 4> &cotes, bool propre,
                                 int ligne, int colonne, int lignes, int colonnes)
{
    auto lue = std::make_shared<CaseLue>();
    for (size_t k = 0; k < 4; ++k) {
        lue->largeursBords[k] = bloc.width(TextBlock::Border, cotes[k].bord);
        lue->couleursBords[k] = bloc.borderColor(cotes[k].bord).rgba();
    }
    lue->fond = CaseLue::fondDe(bloc);
    lue->fondDuStyle = !propre;
    lue->ligne = ligne;
    lue->colonne = colonne;
    lue->lignes = lignes;
    lue->colonnes = colonnes;
    return lue;
}

} // namespace

std::optional<QString> Lecture::fusionVerticale(Element tc)
{
    const Element v = enfant("vMerge", enfant("tcPr", tc));
    if (!v)
        return std::nullopt;
    return attribut("val", v).value_or(QStringLiteral("continue"));
}

bool Lecture::bordureVisible(Element bordure)
{
    const char *v = valeur("val", bordure);
    return v && std::strcmp(v, "none") != 0 && std::strcmp(v, "nil") != 0;
}

int Lecture::modeCompatibilite()
{
    if (!compatibilite) {
        compatibilite = 0;
        const Element reglages = partie(QStringLiteral("word/settings.xml"));
        for (Element c : enfantsNommes("compatSetting", enfant("compat", reglages)))
            if (valeurEst(valeur("name", c), "compatibilityMode"))
                if (const auto v = entier(valeur("val", c)))
                    compatibilite = std::clamp(*v, 0, 1000);
    }
    return *compatibilite;
}

const Style *Lecture::styleConditionnel(Element tblStylePr)
{
    const auto [it, nouveau] = stylesConditionnels.try_emplace(tblStylePr.internal_object());
    if (nouveau) {
        it->second.type = QStringLiteral("table");
        it->second.pPr = enfant("pPr", tblStylePr);
        it->second.rPr = enfant("rPr", tblStylePr);
    }
    return &it->second;
}

// A table being read: what its style chain and its own properties give it, its cells by row
// and the grid they lie on, and the table made of them, whose cells are then read one by one.
struct Lecture::TableauLu {
    // What a set of conditions gives a cell: the style chain of its paragraphs (the table's,
    // then its parts' pPr and rPr) and its cell properties from the style (the style's own,
    // then its parts', each with the region its borders name). Worked out once per set.
    struct Couches {
        std::vector<const Style *> styles;
        std::vector<std::pair<Element, Region>> tcPr;
    };

    Lecture &lecture;
    const Parcours &p;
    const Element tblPr;
    // Style chain (the table's style, else the document's default table style) and settings.
    std::vector<const Style *> chaine;
    // The style the table keeps: the one it names, else the document's default table style
    // (which no longer is the default in the saved file) unless that is "Normal Table", the
    // saved file's default.
    QString styleGarde;
    std::vector<Element> proprietes; // the chain's w:tblPr, then the table's own
    Reglages reglages;
    Apparence apparence;
    // The style's conditional parts, by condition, from its root ancestor down; and the
    // cell properties of the style itself.
    std::array<std::vector<Element>, NombreConditions> parties;
    std::vector<Element> tcPrStyle;
    std::map<unsigned, Couches> couchesParConditions;
    // Cells of every row, with their starting columns; the widths of the grid's columns.
    std::vector<std::vector<Cellule>> lignes;
    std::vector<double> grille;
    int n = 0;       // grid columns
    int nLignes = 0; // rows
    int entete = 0;  // header rows
    std::shared_ptr<TextTable> table;

    // Reads the style chain and the settings of the table of those properties (w:tblPr).
    TableauLu(Lecture &l, const Parcours &parcours, Element proprietesTableau);
    // Gathers the style's conditional parts and its own cell properties.
    void lireParties();
    // Reads the cells of every row, with their starting columns. A span of 0 or less counts
    // as 1; spans are cut at the last column.
    void lireLignes(const std::vector<std::pair<Element, ControleConservePtr>> &rangees);
    // The width a table's share of the text is a share of: the text's, or in a cell its cell's.
    double largeurTexte() const;
    // The grid the table is laid out on: the one read, as ajusterGrille makes it.
    void poserGrille(std::vector<double> grilleLue);
    // Makes the table on its grid, with its settings.
    void faireTableau();
    // What the table keeps of its file: its style and its own properties that it does not
    // hold otherwise.
    void garderProprietes();
    // What that set of conditions (bits by Condition) gives a cell.
    const Couches &couchesDe(unsigned conditions);
    // Reads the cells, row after row, into blocks of the table.
    void lireCellules();
    // One cell of row `ligne`; `derniere` is the block of the last cell written in its row.
    void lireCellule(size_t ligne, const Cellule &c, const Parcours &cellule, TextTableBlockPtr &derniere);
    // The rows a cell that starts a vertical merge covers (it and those that continue it).
    int lignesCouvertes(size_t ligne, const Cellule &c) const;
    // What the cell keeps of its file: its properties the model does not hold, and its row's.
    QMap<QString, QString> gardeesCellule(Element tcPr, Element trPr) const;
    // The cell's content into its block, with the style's parts for this cell (its paragraph
    // styles' text in the cell noted in `lue`).
    void lireContenu(const Cellule &c, const TextTableBlockPtr &bloc, const Couches &couches, const Parcours &cellule,
                     CaseLue &lue);
};

Lecture::TableauLu::TableauLu(Lecture &l, const Parcours &parcours, Element proprietesTableau)
    : lecture(l), p(parcours), tblPr(proprietesTableau)
{
    const std::optional<QString> styleNomme = attribut("val", enfant("tblStyle", tblPr));
    QString idStyle = styleNomme.value_or(lecture.styleTableauParDefaut);
    if (!idStyle.isEmpty())
        chaine = lecture.chaineStyles(idStyle);
    styleGarde = chaine.empty() || (!styleNomme && idStyle == u"TableNormal") ? QString() : idStyle;
    for (const Style *s : chaine)
        if (s->tblPr)
            proprietes.push_back(s->tblPr);
    if (tblPr)
        proprietes.push_back(tblPr);
    reglages = reglagesDe(proprietes);
    apparence = apparenceDe(enfant("tblLook", tblPr));
    lireParties();
}

void Lecture::TableauLu::lireParties()
{
    for (const Style *s : chaine) {
        const Element style = s->element;
        if (const Element tcPr = enfant("tcPr", style))
            tcPrStyle.push_back(tcPr);
        for (Element e = style.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element || !estNom(nomLocal(e.name()), "tblStylePr"))
                continue;
            const char *type = valeur("type", e);
            for (int c = 0; c < NombreConditions; ++c) {
                if (!valeurEst(type, NomsConditions[c]))
                    continue;
                // The nearest ones only: no real style sheet repeats a part this often.
                std::vector<Element> &liste = parties[size_t(c)];
                liste.push_back(e);
                if (liste.size() > PartiesMax)
                    liste.erase(liste.begin());
            }
        }
    }
}

void Lecture::TableauLu::lireLignes(const std::vector<std::pair<Element, ControleConservePtr>> &rangees)
{
    lignes.reserve(rangees.size());
    const ControleConservePtr &controleOuvert = lecture.controleOuvert;
    for (const auto &[tr, controleLigne] : rangees) {
        std::vector<Cellule> cellules;
        // A row may start after grid columns that it leaves empty (w:gridBefore): they hold no
        // cell.
        int colonne = 0;
        const Element trPr = enfant("trPr", tr);
        if (const auto avant = attribut("val", enfant("gridBefore", trPr)))
            if (const auto e = entier(*avant))
                colonne = std::clamp(*e, 0, ColonnesMax);
        // (A control around cells lies inside the one around their row.)
        for (const auto &[tc, controle] : lecture.enfantsSousControles(tr, "tc", ControleConserve::Niveau::Case,
                                                                       controleLigne ? controleLigne : controleOuvert)) {
            const int etendue = etendueDe(tc);
            cellules.push_back(Cellule{tc, colonne, etendue, trPr,
                                       controle != (controleLigne ? controleLigne : controleOuvert) ? controle : nullptr,
                                       controleLigne != controleOuvert ? controleLigne : nullptr});
            colonne = std::min(colonne + etendue, ColonnesMax + 1);
        }
        lignes.push_back(std::move(cellules));
    }
}

double Lecture::TableauLu::largeurTexte() const
{
    double largeur = lecture.largeurCorps;
    for (auto it = p.blocs.crbegin(); it != p.blocs.crend(); ++it) {
        if (const auto *c = dynamic_cast<const TextTableBlock *>(it->get())) {
            if (c->contentWidthValueType() == TextBlock::Absolute && c->contentWidth() > 0)
                largeur = c->contentWidth();
            break;
        }
    }
    return largeur;
}

void Lecture::TableauLu::poserGrille(std::vector<double> grilleLue)
{
    grille = std::move(grilleLue);
    ajusterGrille(grille, proprietes, largeurTexte(), lignes);
    n = int(grille.size());
}

void Lecture::TableauLu::faireTableau()
{
    table = std::make_shared<TextTable>();
    table->setNumberOfColumns(n);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);
    table->setHidesEmptyCells(false);
    table->setHeaderRowCount(entete);
    if (reglages.centre) {
        double total = 0;
        for (double w : grille)
            total += w;
        table->setWidth(std::max((lecture.largeurCorps - total) * 0.5, 0.0), TextBlock::Absolute, TextBlock::Margin,
                        TextBlock::MinX);
    } else if (reglages.retrait || !lignes.front().empty()) {
        // Where its left edge is: the indent measures to it, or (in the compatibility modes
        // before 15) to the text of the first cell, whose left margin hangs before it.
        double retrait = reglages.retrait.value_or(0.0);
        if (lecture.modeCompatibilite() < 15 && !lignes.front().empty()) {
            const Element mar = enfant("tcMar", enfant("tcPr", lignes.front().front().tc));
            retrait -= marge(mar, {"left", "start"}).value_or(reglages.gauche);
        }
        table->setWidth(retrait, TextBlock::Absolute, TextBlock::Margin, TextBlock::MinX);
    }
}

void Lecture::TableauLu::garderProprietes()
{
    QMap<QString, QString> gardees;
    for (Element c = tblPr.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *nom = nomLocal(c.name());
        for (const char *g : ProprietesTableauGardees) {
            if (!estNom(nom, g) || gardees.contains(QLatin1String(g)))
                continue;
            if (const QString x = xmlConserve(c); !x.isEmpty())
                gardees.insert(QLatin1String(g), x);
        }
    }
    if (gardees.contains(QStringLiteral("tblpPr")))
        lecture.ajouterRemarque(RemarqueFlottant);
    // Its own borders, which its cells show with its style's and their own.
    const QString bordures = xmlConserve(enfant("tblBorders", tblPr));
    if (!styleGarde.isEmpty() || !gardees.isEmpty() || !bordures.isEmpty())
        table->setKeptProperties(std::make_shared<const ProprietesTableau>(styleGarde, std::move(gardees), bordures));
}

const Lecture::TableauLu::Couches &Lecture::TableauLu::couchesDe(unsigned conditions)
{
    const auto [it, nouveau] = couchesParConditions.try_emplace(conditions);
    if (nouveau) {
        Couches &c = it->second;
        c.styles = chaine;
        for (Element tcPr : tcPrStyle)
            c.tcPr.emplace_back(tcPr, Region::Tableau);
        for (int k = 0; k < NombreConditions; ++k) {
            if (!(conditions & (1u << k)))
                continue;
            for (Element partie : parties[size_t(k)]) {
                c.styles.push_back(lecture.styleConditionnel(partie));
                if (const Element tcPr = enfant("tcPr", partie))
                    c.tcPr.emplace_back(tcPr, regionDe(k));
            }
        }
    }
    return it->second;
}

void Lecture::TableauLu::lireCellules()
{
    Parcours cellule = p;
    cellule.profondeur = p.profondeur + 2;
    cellule.stylesTableau = chaine;
    cellule.noteCourante = 0;
    cellule.horsNote = true;

    for (size_t i = 0; i < lignes.size(); ++i) {
        TextTableBlockPtr derniere; // block of the last cell written in this row
        for (const Cellule &c : lignes[i])
            lireCellule(i, c, cellule, derniere);
    }
}

int Lecture::TableauLu::lignesCouvertes(size_t ligne, const Cellule &c) const
{
    int couvertes = 1;
    for (size_t j = ligne + 1; j < lignes.size(); ++j) {
        const Cellule *dessous = celluleA(lignes[j], c.colonne);
        if (!dessous)
            break;
        const auto f = fusionVerticale(dessous->tc);
        if (!f || *f != u"continue")
            break;
        ++couvertes;
    }
    return couvertes;
}

void Lecture::TableauLu::lireCellule(size_t ligne, const Cellule &c, const Parcours &cellule, TextTableBlockPtr &derniere)
{
    const Element tcPr = enfant("tcPr", c.tc);

    // A cell that starts beyond the grid joins the last cell written in its
    // row, so its text is kept.
    if (c.colonne >= n) {
        if (derniere)
            lecture.lireContenuCellule(c.tc, derniere, cellule, p, c.trPr);
        return;
    }

    // Vertical merge.
    const auto fusion = fusionVerticale(c.tc);
    if (fusion && *fusion == u"continue")
        return;
    const int couvertes = fusion && *fusion == u"restart" ? lignesCouvertes(ligne, c) : 1;

    // Place and width.
    const int fin = std::min(c.colonne + c.etendue, n);
    auto bloc = std::make_shared<TextTableBlock>(table, int(ligne), couvertes, c.colonne, fin - c.colonne);
    double largeur = 0;
    for (int k = c.colonne; k < fin; ++k)
        largeur += grille[size_t(k)];
    PlaceCase place;
    place.premiereLigne = int(ligne);
    place.derniereLigne = int(ligne) + couvertes - 1;
    place.colonne = c.colonne;
    place.fin = fin;
    place.haut = place.premiereLigne == 0;
    place.bas = place.derniereLigne == nLignes - 1;
    place.gauche = c.colonne == 0;
    place.droite = fin == n;

    // The style's parts that apply to the cell.
    const Couches &couches = couchesDe(conditionsDe(apparence, reglages, place, entete));

    // Margins and dimensions, borders, shading and vertical alignment.
    const ProprietesCellule proprietesCellule(tcPr);
    poserMarges(*bloc, reglages, proprietesCellule, largeur);
    const Habillage habillage = habillageDe(reglages, couches.tcPr, proprietesCellule, place);
    poserBordures(*bloc, habillage.cotes);
    poserFondEtAlignement(*bloc, habillage.fond, habillage.alignement);

    // What the cell keeps of its file: its properties the model does not hold, the
    // content controls around it and around its row; and the cell as read.
    QMap<QString, QString> gardees = gardeesCellule(tcPr, c.trPr);
    const std::shared_ptr<CaseLue> lue =
        caseLue(*bloc, habillage.cotes, bool(proprietesCellule.shd), int(ligne), c.colonne, nLignes, n);

    lireContenu(c, bloc, couches, cellule, *lue);
    bloc->setKeptProperties(
        std::make_shared<const ProprietesGardees>(std::move(gardees), c.controle, c.controleLigne, lue));
    derniere = bloc;
}

QMap<QString, QString> Lecture::TableauLu::gardeesCellule(Element tcPr, Element trPr) const
{
    QMap<QString, QString> gardees;
    if (const ProprietesGardeesPtr g = lecture.proprietesGardees(tcPr, ProprietesCaseGardees, {"tcPrChange"}))
        gardees = g->elements();
    if (const ProprietesGardeesPtr g = lecture.proprietesGardees(trPr, ProprietesLigneGardees, {"trPrChange"}))
        for (auto it = g->elements().cbegin(); it != g->elements().cend(); ++it)
            gardees.insert(QLatin1String("tr:") + it.key(), it.value());
    return gardees;
}

void Lecture::TableauLu::lireContenu(const Cellule &c, const TextTableBlockPtr &bloc, const Couches &couches,
                                     const Parcours &cellule, CaseLue &lue)
{
    Parcours dansCase = cellule;
    dansCase.stylesTableau = couches.styles;
    const ControleConservePtr exterieur = lecture.controleOuvert;
    if (c.controle || c.controleLigne)
        lecture.controleOuvert = c.controle ? c.controle : c.controleLigne;
    TextesCase textes{bloc.get(), {}};
    {
        // (The enclosing cell's again afterwards, also when the read stops.)
        const auto remise = qScopeGuard([this, avant = lecture.textesCase] { lecture.textesCase = avant; });
        lecture.textesCase = &textes;
        lecture.lireContenuCellule(c.tc, bloc, dansCase, p, c.trPr);
    }
    lecture.controleOuvert = exterieur;
    // What the table's style gives the text of the cell's paragraphs, where it differs from
    // what they have outside tables.
    for (const auto &[styleId, cascade] : textes.styles) {
        const Cascade &hors = lecture.cascadeParagraphe(styleId, {});
        CaseLue::Style s{{attributsTexte(cascade->texte), styleParagraphe(cascade->para, {})},
                         {attributsTexte(hors.texte), styleParagraphe(hors.para, {})}};
        if (!(s.dansLaCase == s.horsTableau))
            lue.styles.insert(styleId, std::move(s));
    }
}

void Lecture::lireTableau(Element tbl, const Parcours &p)
{
    if (p.profondeur + 2 >= ProfondeurMax)
        contenuTropProfond();
    if (p.profondeur + 2 >= ProfondeurMax || !p.cible)
        return;
    ++stats.tableauxLus;

    // Grid and rows.
    std::vector<double> grille = grilleDe(tbl);
    // The rows, those inside content controls around rows included (each with its control).
    const std::vector<std::pair<Element, ControleConservePtr>> rangeesControlees =
        enfantsSousControles(tbl, "tr", ControleConserve::Niveau::Ligne, controleOuvert);
    std::vector<Element> rangees;
    for (const auto &r : rangeesControlees)
        rangees.push_back(r.first);
    if (rangees.empty())
        return;

    // Nested deeper than pages can show: the text of its cells, row after row, in the cell
    // that holds it.
    if (std::count_if(p.blocs.cbegin(), p.blocs.cend(), [](const TextBlockPtr &b) {
            return dynamic_cast<const TextTableBlock *>(b.get()) != nullptr;
        }) >= TablesImbriquesMax) {
        ajouterRemarque("tableaux imbriqués trop profondément : leur texte est repris sans leur grille");
        lireTexteDesCellules(rangees, p);
        return;
    }

    TableauLu tableau(*this, p, enfant("tblPr", tbl));
    tableau.lireLignes(rangeesControlees);
    tableau.poserGrille(std::move(grille));
    tableau.nLignes = int(rangees.size());
    tableau.entete = lignesEnTete(rangees);
    tableau.faireTableau();
    tableau.garderProprietes();
    tableau.lireCellules();
}

void Lecture::lireTexteDesCellules(const std::vector<Element> &rangees, const Parcours &p)
{
    Parcours cellule = p;
    cellule.profondeur = p.profondeur + 2;
    for (Element tr : rangees) {
        for (Element tc = tr.first_child(); tc; tc = tc.next_sibling()) {
            if (tc.type() != pugi::node_element || !estNom(nomLocal(tc.name()), "tc"))
                continue;
            lireBlocs(blocsDeCellule(tc), cellule);
        }
    }
}

void Lecture::lireContenuCellule(Element tc, const TextTableBlockPtr &bloc, const Parcours &cellule,
                                     const Parcours &exterieur, Element trPr)
{
    // The cell's paragraphs, content controls, equations and nested tables (read as tables
    // inside this cell, as the writer writes them), in order.
    const std::vector<Element> contenu = blocsDeCellule(tc);

    Parcours p = cellule;
    p.blocs = exterieur.blocs;
    p.blocs.append(bloc);
    const int avant = p.cible->length();
    lireBlocs(contenu, p);

    // A cell holds at least one paragraph, and ends with one: an empty cell gets an
    // empty paragraph, and so does a cell whose last paragraph is in a nested table
    // (the paragraph that a cell needs after a table, as the writer writes it).
    bool paragrapheFinal = p.cible->length() == avant;
    if (!paragrapheFinal) {
        const AttributeValue dernier = p.cible->attribute(Attr::ParagraphStyle, p.cible->length() - 1);
        paragrapheFinal = dernier.isParagraphStyle() && dernier.paragraphStyle().textBlocks.size() > p.blocs.size();
    }
    if (paragrapheFinal) {
        // The defaults are worked out once, however many cells are empty.
        PropsTexte props;
        appliquerTexteRetenu(defautsTexte, props);
        ParagraphStyle style;
        style.textBlocks = p.blocs;
        ajouter(*p.cible, QStringLiteral("\n"), attributsTexte(props).with(Attr::ParagraphStyle, style));
    }

    // A row or a cell added or deleted as a tracked change: its whole text carries the mark.
    const Element tcPr = enfant("tcPr", tc);
    const int apres = p.cible->length();
    if (apres > avant) {
        const Range tout(avant, apres - avant);
        if (const Element del = enfant("del", trPr) ? enfant("del", trPr) : enfant("cellDel", tcPr))
            p.cible->addAttribute(AttributsVL::suppression(), revisionDe(del), tout);
        else if (const Element ins = enfant("ins", trPr) ? enfant("ins", trPr) : enfant("cellIns", tcPr))
            p.cible->addAttribute(AttributsVL::insertion(), revisionDe(ins), tout);
    }
}
