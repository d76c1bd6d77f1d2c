// Tables: the grid, the table settings from the style chain and the table's own
// properties, and one text table block per cell (spans, vertical merges, widths,
// margins, borders, shading, vertical alignment) holding the cell's paragraphs.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/UnitesDocx.h"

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

// Whether an element of a table cell is one of the blocks read in it (paragraph, content
// control, equation, nested table).
bool blocDeCellule(Element e)
{
    if (e.type() != pugi::node_element)
        return false;
    const char *nom = nomLocal(e.name());
    return estNom(nom, "p") || estNom(nom, "sdt") || estNom(nom, "oMathPara") || estNom(nom, "oMath")
           || estNom(nom, "tbl");
}

struct Reglages {
    bool bordures = false;
    QColor couleurBordure = QColor(Qt::black);
    double gauche = MargeCelluleDefaut;
    double droite = MargeCelluleDefaut;
    double haut = 0;
    double bas = 0;
    bool centre = false;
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
            r.bordures = false;
            for (Element c : enfants(b))
                if (Lecture::bordureVisible(c))
                    r.bordures = true;
            r.couleurBordure = QColor(Qt::black);
            const std::vector<Element> cotes = enfants(b);
            if (!cotes.empty())
                if (const auto c = couleurHex(attribut("color", cotes.front())))
                    r.couleurBordure = *c;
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
    }
    return r;
}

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
};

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

void Lecture::lireTableau(Element tbl, const Parcours &p)
{
    if (p.profondeur + 2 >= ProfondeurMax || !p.cible)
        return;
    ++stats.tableauxLus;

    // Grid and rows.
    std::vector<double> grille;
    for (Element g : enfantsNommes("gridCol", enfant("tblGrid", tbl))) {
        if (const auto w = twips("w", g))
            grille.push_back(borner(*w, 0.0, LongueurMax));
        if (int(grille.size()) == ColonnesMax)
            break;
    }
    const std::vector<Element> rangees = enfantsNommes("tr", tbl);
    if (rangees.empty())
        return;

    // Style chain and settings.
    const Element tblPr = enfant("tblPr", tbl);
    std::vector<const Style *> chaine;
    if (const auto id = attribut("val", enfant("tblStyle", tblPr)))
        chaine = chaineStyles(*id);
    std::vector<Element> proprietes;
    for (const Style *s : chaine)
        if (s->tblPr)
            proprietes.push_back(s->tblPr);
    if (tblPr)
        proprietes.push_back(tblPr);
    const Reglages reglages = reglagesDe(proprietes);

    // A table without a usable grid keeps its content: as many equal columns as its
    // widest row spans, sharing the table's width, else the width of the text.
    if (grille.empty()) {
        int colonnes = 1;
        for (Element tr : rangees) {
            int somme = 0;
            for (Element tc : enfantsNommes("tc", tr))
                somme = std::min(somme + etendueDe(tc), ColonnesMax);
            colonnes = std::max(colonnes, somme);
        }
        const double total = largeurTableau(proprietes, largeurCorps).value_or(largeurCorps);
        grille.assign(size_t(colonnes), borner(total / colonnes, 0.0, LongueurMax));
    }
    const int n = int(grille.size());

    // The table.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(n);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);
    table->setHidesEmptyCells(false);
    if (reglages.centre) {
        double total = 0;
        for (double w : grille)
            total += w;
        table->setWidth(std::max((largeurCorps - total) * 0.5, 0.0), TextBlock::Absolute, TextBlock::Margin,
                        TextBlock::MinX);
    }

    // Cells of every row, with their starting columns. A span of 0 or less counts
    // as 1; spans are cut at the last column.
    std::vector<std::vector<Cellule>> lignes;
    lignes.reserve(rangees.size());
    for (Element tr : rangees) {
        std::vector<Cellule> cellules;
        int colonne = 0;
        for (Element tc : enfantsNommes("tc", tr)) {
            const int etendue = etendueDe(tc);
            cellules.push_back(Cellule{tc, colonne, etendue});
            colonne = std::min(colonne + etendue, ColonnesMax + 1);
        }
        lignes.push_back(std::move(cellules));
    }
    // Cell of a row that starts at a column (starting columns only grow along a row).
    const auto celluleA = [&](size_t ligne, int colonne) -> const Cellule * {
        for (const Cellule &c : lignes[ligne]) {
            if (c.colonne == colonne)
                return &c;
            if (c.colonne > colonne)
                break;
        }
        return nullptr;
    };

    Parcours cellule = p;
    cellule.profondeur = p.profondeur + 2;
    cellule.stylesTableau = chaine;
    cellule.noteCourante = 0;
    cellule.horsNote = true;

    for (size_t i = 0; i < lignes.size(); ++i) {
        TextTableBlockPtr derniere; // block of the last cell written in this row
        for (const Cellule &c : lignes[i]) {
            const Element tcPr = enfant("tcPr", c.tc);

            // A cell that starts beyond the grid joins the last cell written in its
            // row, so its text is kept.
            if (c.colonne >= n) {
                if (derniere)
                    lireContenuCellule(c.tc, derniere, cellule, p);
                continue;
            }

            // Vertical merge.
            const auto fusion = fusionVerticale(c.tc);
            if (fusion && *fusion == u"continue")
                continue;
            int lignesCouvertes = 1;
            if (fusion && *fusion == u"restart") {
                for (size_t j = i + 1; j < lignes.size(); ++j) {
                    const Cellule *dessous = celluleA(j, c.colonne);
                    if (!dessous)
                        break;
                    const auto f = fusionVerticale(dessous->tc);
                    if (!f || *f != u"continue")
                        break;
                    ++lignesCouvertes;
                }
            }

            // Place and width.
            const int fin = std::min(c.colonne + c.etendue, n);
            auto bloc = std::make_shared<TextTableBlock>(table, int(i), lignesCouvertes, c.colonne, fin - c.colonne);
            double largeur = 0;
            for (int k = c.colonne; k < fin; ++k)
                largeur += grille[size_t(k)];

            // Margins.
            double gauche = reglages.gauche, droite = reglages.droite;
            double haut = reglages.haut, bas = reglages.bas;
            const ProprietesCellule proprietes(tcPr);
            if (const Element mar = proprietes.tcMar) {
                gauche = marge(mar, {"left", "start"}).value_or(gauche);
                droite = marge(mar, {"right", "end"}).value_or(droite);
                haut = marge(mar, {"top"}).value_or(haut);
                bas = marge(mar, {"bottom"}).value_or(bas);
            }

            // Dimensions.
            const Element tcBorders = proprietes.tcBorders;
            using P = ProprietesCellule;
            const bool lateral = bordureVisible(proprietes.bords[P::Gauche]) || bordureVisible(proprietes.bords[P::Debut])
                                 || bordureVisible(proprietes.bords[P::Droite])
                                 || bordureVisible(proprietes.bords[P::Fin]);
            const double ajustement = reglages.bordures || lateral ? -3.5 : -0.5;
            bloc->setContentWidth(std::max(largeur - gauche - droite + ajustement, 12.0), TextBlock::Absolute);
            bloc->setWidth(gauche, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
            bloc->setWidth(droite, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
            bloc->setWidth(std::max(haut, 1.0), TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY);
            if (bas > 0)
                bloc->setWidth(bas, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxY);

            // Borders.
            bloc->setWidth(reglages.bordures ? 0.5 : 0.0, TextBlock::Absolute, TextBlock::Border);
            bloc->setBorderColor(reglages.couleurBordure);
            if (tcBorders) {
                for (size_t k = 0; k < proprietes.bords.size(); ++k) {
                    const Element b = proprietes.bords[k];
                    const TextBlock::Edge bord = ProprietesCellule::Cotes[k].bord;
                    if (!b)
                        continue;
                    if (!bordureVisible(b)) {
                        bloc->setWidth(0.0, TextBlock::Absolute, TextBlock::Border, bord);
                        continue;
                    }
                    double epaisseur = 0.5;
                    const char *taille = valeur("sz", b);
                    if (const auto sz = nombre(taille ? taille : "4"))
                        epaisseur = std::max(*sz / UnitesDocx::HuitiemesParPoint, 0.25);
                    bloc->setWidth(borner(epaisseur, 0.25, 12.0), TextBlock::Absolute, TextBlock::Border, bord);
                    if (const auto couleur = couleurHex(valeur("color", b)))
                        bloc->setBorderColor(*couleur, bord);
                }
            }

            // Shading.
            if (const auto fond = couleurHex(valeur("fill", proprietes.shd)))
                bloc->setBackgroundColor(*fond);

            // Vertical alignment.
            const QString va = attribut("val", proprietes.vAlign).value_or(QString());
            bloc->setVerticalAlignment(va == u"center" ? TextBlock::Middle
                                       : va == u"bottom" ? TextBlock::Bottom
                                                         : TextBlock::Top);

            // Content.
            lireContenuCellule(c.tc, bloc, cellule, p);
            derniere = bloc;
        }
    }
}

void Lecture::lireContenuCellule(Element tc, const TextTableBlockPtr &bloc, const Parcours &cellule,
                                     const Parcours &exterieur)
{
    // The cell's paragraphs, content controls, equations and nested tables (read as tables
    // inside this cell, as the writer writes them), in order.
    std::vector<Element> contenu;
    for (Element e = tc.first_child(); e; e = e.next_sibling()) {
        if (blocDeCellule(e))
            contenu.push_back(e);
    }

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
        p.cible->append(QStringLiteral("\n"), attributsTexte(props).with(Attr::ParagraphStyle, style));
    }
}
