// Tables of the .docx writer.
//
// A table is not an object in the text: each paragraph of a cell carries, in its
// paragraph style's text blocks, the TextTableBlock of its cell (grid place, span,
// width, padding, borders, background); a nested table adds a further block after
// the outer one. The walker hands over a run of consecutive paragraphs whose block
// at the current depth belongs to one table; here the grid is rebuilt from the
// blocks, column widths are computed, table or cell borders are chosen and the
// w:tbl element is written, each cell's paragraphs going through the walker one
// level deeper.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/LargeursColonnes.h"
#include "Word/modele/ProprietesTableau.h"
#include "Word/modele/Revision.h"
#include "Word/modele/UnitesDocx.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace EcrivainDocx {

namespace {

// Grid limits: a block asking for more columns or rows than this is treated as
// starting outside the grid (a .docx table holds at most 63 columns anyway).
constexpr int MaxColonnes = 1000;
constexpr int MaxLignes = 100000;
// Tables nested deeper than this are not written as tables: the paragraphs of a
// cell at this depth are written one after the other (their text is kept), so
// that the writer's recursion stays bounded whatever the text holds.
constexpr int ProfondeurMax = 64;

struct Case {
    TextTableBlockPtr bloc;
    std::vector<Paragraphe> paragraphes;
    int ligne() const { return bloc->startingRow(); }
    int colonne() const { return bloc->startingColumn(); }
    int portee() const { return std::max(1, bloc->columnSpan()); }
    int hauteur() const { return std::max(1, bloc->rowSpan()); }
};

enum class Bordures { UniformeAvecBord, UniformeSansBord, ParCase };

double valeur(double v) { return std::isfinite(v) ? v : 0.0; }
double marge(const TextBlock &b, TextBlock::Edge e) { return valeur(b.width(TextBlock::Padding, e)); }
double bord(const TextBlock &b, TextBlock::Edge e) { return valeur(b.width(TextBlock::Border, e)); }

QString mesure(const char *nom, double points)
{
    return QLatin1String("<w:") + QLatin1String(nom) + QLatin1String(" w:w=\"") + QString::number(twips(points, 0))
        + QLatin1String("\" w:type=\"dxa\"/>");
}

QString bordureSimple(const QString &nom, double largeur, const QColor &couleur)
{
    const qint64 sz = std::max<qint64>(2, arrondi(largeur * UnitesDocx::HuitiemesParPoint, 2));
    return QLatin1String("<w:") + nom + QLatin1String(" w:val=\"single\" w:sz=\"") + QString::number(sz)
        + QLatin1String("\" w:space=\"0\" w:color=\"") + hexa(couleur).value_or(QStringLiteral("auto"))
        + QLatin1String("\"/>");
}

constexpr TextBlock::Edge Bords[4] = {TextBlock::MinY, TextBlock::MinX, TextBlock::MaxY, TextBlock::MaxX};
const char *const NomsBords[4] = {"top", "left", "bottom", "right"};


// The cells of one table, in the text order of their first paragraphs: the paragraphs
// [premier, fin) whose block at that depth is one cell's go to that cell.
std::vector<Case> casesDuTableau(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                                 int premier, int fin, int profondeur)
{
    std::vector<Case> cases;
    std::unordered_map<const TextTableBlock *, size_t> indexCases;
    for (int i = premier; i < fin; ++i) {
        const auto blocs = blocsTableau(texte, paragraphes[size_t(i)]);
        if (int(blocs.size()) <= profondeur || !blocs[size_t(profondeur)])
            continue;
        const TextTableBlockPtr &b = blocs[size_t(profondeur)];
        const auto [it, nouvelle] = indexCases.try_emplace(b.get(), cases.size());
        if (nouvelle)
            cases.push_back(Case{b, {}});
        cases[it->second].paragraphes.push_back(paragraphes[size_t(i)]);
    }
    return cases;
}

// The grid a table is written on: its size, and the width of each column in points and in
// twips.
struct Grille {
    int colonnes = 1;
    int lignes = 1;
    std::vector<double> largeurs;
    // Each grid column in twips; a cell's width is the sum of its columns' as written, so that
    // it matches the grid exactly when read again.
    std::vector<qint64> twipsColonnes;

    // The width of the columns [a, b) of the grid, in points, and in twips as written.
    double somme(int a, int b) const
    {
        double t = 0;
        for (int k = std::max(a, 0); k < std::min(b, colonnes); ++k)
            t += largeurs[size_t(k)];
        return t;
    }
    qint64 sommeTwips(int a, int b) const
    {
        qint64 t = 0;
        for (int k = std::max(a, 0); k < std::min(b, colonnes); ++k)
            t += twipsColonnes[size_t(k)];
        return t;
    }
};

// The width of each of the grid's columns: a cell over one column gives its column's; a cell
// over several shares what its columns of known width leave among the others. `marge` is the
// table's left margin.
std::vector<double> largeursColonnes(const std::vector<Case> &cases, int colonnes, double disponible, double marge)
{
    std::vector<std::optional<double>> largeurs(static_cast<size_t>(colonnes));
    for (const Case &c : cases) {
        if (c.portee() == 1 && c.colonne() >= 0 && c.colonne() < colonnes && !largeurs[size_t(c.colonne())])
            largeurs[size_t(c.colonne())] = largeurCase(*c.bloc, disponible);
    }
    for (const Case &c : cases) {
        if (c.portee() < 2 || c.colonne() < 0 || c.colonne() >= colonnes)
            continue;
        const auto total = largeurCase(*c.bloc, disponible);
        if (!total)
            continue;
        const int fin = int(std::min<qint64>(qint64(c.colonne()) + c.portee(), colonnes));
        partagerLargeurs(std::span(largeurs).subspan(size_t(c.colonne()), size_t(fin - c.colonne())), *total, 18);
    }
    // Columns that no cell gives a width (rows shorter than the grid) share what is left of the
    // text width; in a centred table, what its centring leaves, so that the table keeps its
    // width and stays centred when read again.
    partagerLargeurs(largeurs, marge > 0.5 ? disponible - 2 * marge : disponible, 36);
    std::vector<double> r;
    r.reserve(largeurs.size());
    for (const auto &l : largeurs)
        r.push_back(*l);
    return r;
}

// The grid of a table with those cells: as many columns and rows as its cells take within the
// limits (its own columns at least), one of each for a table without cells.
Grille grilleDe(const std::vector<Case> &cases, const TextTablePtr &table, double disponible, double marge)
{
    Grille g;
    if (!cases.empty()) {
        g.colonnes = table ? std::clamp(table->numberOfColumns(), 0, MaxColonnes) : 0;
        g.lignes = 0;
        for (const Case &c : cases) {
            if (c.colonne() >= 0 && c.colonne() < MaxColonnes)
                g.colonnes = std::max(g.colonnes, int(std::min<qint64>(qint64(c.colonne()) + c.portee(), MaxColonnes)));
            if (c.ligne() >= 0 && c.ligne() < MaxLignes)
                g.lignes = std::max(g.lignes, int(std::min<qint64>(qint64(c.ligne()) + c.hauteur(), MaxLignes)));
        }
        g.colonnes = std::max(g.colonnes, 1);
        g.lignes = std::max(g.lignes, 1);
    }
    g.largeurs = largeursColonnes(cases, g.colonnes, disponible, marge);
    g.twipsColonnes.reserve(g.largeurs.size());
    for (const double l : g.largeurs)
        g.twipsColonnes.push_back(twips(l, 0));
    return g;
}

// A table read from a file: each cell as read, and whether it still shows the borders it was
// read with. Such a table's borders are written as its file gave them (its own, its style's
// and those of the cells that still show them where they were read); a cell whose borders
// were changed, that was added or that moved says its own on every edge.
const CaseLue *lue(const Case &c)
{
    const auto *k = dynamic_cast<const ProprietesGardees *>(c.bloc->keptProperties().get());
    return k ? k->caseLue().get() : nullptr;
}

// The cell as read while it stands where it was read (its row and column, in a grid of the
// same size): what its file gave it there still applies (the table style's parts for that
// place).
const CaseLue *lueEnPlace(const Case &c, const Grille &g)
{
    const CaseLue *l = lue(c);
    return l && l->ligne == c.ligne() && l->colonne == c.colonne() && l->lignes == g.lignes && l->colonnes == g.colonnes
        ? l
        : nullptr;
}

// Whether the cell, as read (l), shows the borders it was read with.
bool bordsLus(const Case &c, const CaseLue *l)
{
    if (!l)
        return false;
    for (size_t k = 0; k < 4; ++k) {
        const double w = bord(*c.bloc, Bords[k]);
        if (!(std::fabs(w - l->largeursBords[k]) < 0.01)
            || (w > 0 && c.bloc->borderColor(Bords[k]).rgba() != l->couleursBords[k]))
            return false;
    }
    return true;
}

// Borders otherwise: the same on every edge of every cell (those of the first cell with a
// left border, or none), or per cell.
struct ChoixBordures {
    Bordures decision = Bordures::ParCase;
    const Case *bordee = nullptr;
};

ChoixBordures choisirBordures(const std::vector<Case> &cases)
{
    ChoixBordures choix;
    if (cases.empty()) {
        choix.decision = Bordures::UniformeSansBord;
        return choix;
    }
    const TextBlock &ref = *cases.front().bloc;
    const double w0 = bord(ref, TextBlock::MinX);
    const auto c0 = hexa(ref.borderColor(TextBlock::MinX));
    bool uniforme = true;
    for (const Case &c : cases) {
        for (const auto e : Bords) {
            const double w = bord(*c.bloc, e);
            if (!(std::fabs(w - w0) < 0.01) || (w != 0 && hexa(c.bloc->borderColor(e)) != c0)) {
                uniforme = false;
                break;
            }
        }
        if (!uniforme)
            break;
    }
    if (uniforme) {
        for (const Case &c : cases) {
            if (bord(*c.bloc, TextBlock::MinX) > 0) {
                choix.bordee = &c;
                break;
            }
        }
        choix.decision = choix.bordee ? Bordures::UniformeAvecBord : Bordures::UniformeSansBord;
    }
    return choix;
}

// The table's own borders for that choice (w:tblBorders).
QString bordsTableau(const ChoixBordures &choix)
{
    QString bords;
    for (const char *nom : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        if (choix.decision == Bordures::UniformeAvecBord)
            bords += bordureSimple(QLatin1String(nom), bord(*choix.bordee->bloc, TextBlock::MinX),
                                   choix.bordee->bloc->borderColor(TextBlock::MinX));
        else
            bords += QLatin1String("<w:") + QLatin1String(nom) + QLatin1String(" w:val=\"nil\"/>");
    }
    return QLatin1String("<w:tblBorders>") + bords + QLatin1String("</w:tblBorders>");
}

// How one table is written in a text of the width `disponible`: its grid, its left margin
// (only a centred table read from a file has one), whether it was read from a file, its
// borders, and the side margins of its cells (its first cell's, written as the table's).
struct Disposition {
    double disponible = 0;
    double marge = 0;
    Grille grille;
    bool recu = false;
    ChoixBordures bordures;
    const TextBlock *premiere = nullptr;
    double margeGauche = 0;
    double margeDroite = 0;
};

Disposition disposer(const std::vector<Case> &cases, const TextTablePtr &table, double largeur)
{
    Disposition d;
    d.disponible = valeur(largeur);
    d.marge = table ? valeur(table->width(TextBlock::Margin, TextBlock::MinX)) : 0.0;
    d.grille = grilleDe(cases, table, d.disponible, d.marge);
    d.recu = std::any_of(cases.begin(), cases.end(), [](const Case &c) { return lue(c) != nullptr; });
    d.bordures = choisirBordures(cases);
    d.premiere = cases.empty() ? nullptr : cases.front().bloc.get();
    d.margeGauche = d.premiere ? marge(*d.premiere, TextBlock::MinX) : 0.0;
    d.margeDroite = d.premiere ? marge(*d.premiere, TextBlock::MaxX) : 0.0;
    return d;
}

// The style the table is written in: the one it keeps from its file when the document defines
// it; else the grid style for uniform borders of a table not read from a file; else none.
QString styleDuTableau(const DocumentTexte &doc, const ProprietesTableau *gardees, const Disposition &d)
{
    QString style;
    if (gardees && !gardees->style().isEmpty()) {
        const QString &id = gardees->style();
        bool definie = id == u"TableNormal" || id == u"TableGrid";
        for (const StyleTableauConserve &t : doc.stylesTableau)
            definie = definie || t.id == id;
        if (definie)
            style = id;
    }
    if (style.isEmpty() && d.bordures.decision == Bordures::UniformeAvecBord && !d.recu)
        style = QStringLiteral("TableGrid");
    return style;
}

// Table properties, in the order of the format: those the table keeps from its file as
// they were (its style when the document defines it), the others from the table.
QString proprietesTableau(const DocumentTexte &doc, const Disposition &d, const TextTablePtr &table)
{
    const auto *gardees = table ? dynamic_cast<const ProprietesTableau *>(table->keptProperties().get()) : nullptr;
    const auto gardee = [&](const char *nom) { return gardees ? gardees->element(QLatin1String(nom)) : QString(); };
    const QString style = styleDuTableau(doc, gardees, d);
    QString tblPr;
    if (!style.isEmpty())
        tblPr += QLatin1String("<w:tblStyle w:val=\"") + echapperXML(style, true) + QLatin1String("\"/>");
    for (const char *nom : {"tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize"})
        tblPr += gardee(nom);
    const QString tblW = gardee("tblW");
    tblPr += tblW.isEmpty() ? QStringLiteral("<w:tblW w:w=\"0\" w:type=\"auto\"/>") : tblW;
    const double m = d.marge;
    const double W = d.grille.somme(0, d.grille.colonnes);
    const bool centre = m > 0.5 && std::fabs(m - (d.disponible - W) / 2.0) < 1.5;
    if (centre)
        tblPr += QLatin1String("<w:jc w:val=\"center\"/>");
    tblPr += gardee("tblCellSpacing");
    // The indent measures to the first cell's text (its left margin hangs before it) in the
    // compatibility mode Velmora writes; in the mode 15 or later of a received package's
    // settings, kept as they came, to the table's edge.
    const bool auBord = doc.conserve && !doc.conserve->reglages.empty() && doc.conserve->modeCompatibilite >= 15;
    if (!centre)
        tblPr += mesure("tblInd", auBord ? m : m + d.margeGauche);
    if (d.recu)
        tblPr += gardees ? gardees->bordures() : QString();
    else
        tblPr += bordsTableau(d.bordures);
    tblPr += gardee("shd");
    // A table from a file keeps its layout (a file that names none lets its columns fit their
    // content); others are laid out on their grid.
    tblPr += gardees ? gardee("tblLayout") : QStringLiteral("<w:tblLayout w:type=\"fixed\"/>");
    if (d.premiere)
        tblPr += QLatin1String("<w:tblCellMar>") + mesure("left", d.margeGauche) + mesure("right", d.margeDroite)
            + QLatin1String("</w:tblCellMar>");
    const QString tblLook = gardee("tblLook");
    tblPr += !tblLook.isEmpty() ? tblLook
                                : QStringLiteral("<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" "
                                                 "w:firstColumn=\"1\" w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>");
    tblPr += gardee("tblCaption") + gardee("tblDescription");
    return tblPr;
}

// The grid's columns (w:tblGrid).
QString grilleXML(const Grille &g)
{
    QString x = QLatin1String("<w:tblGrid>");
    for (int k = 0; k < g.colonnes; ++k)
        x += QLatin1String("<w:gridCol w:w=\"") + QString::number(g.twipsColonnes[size_t(k)]) + QLatin1String("\"/>");
    return x + QLatin1String("</w:tblGrid>");
}

enum class Fusion { Aucune, Debut, Suite };

// What a cell kept from its file of the properties of those names, as they came.
QString garde(const Case &c, std::initializer_list<const char *> noms)
{
    QString g;
    if (const auto *k = dynamic_cast<const ProprietesGardees *>(c.bloc->keptProperties().get()))
        for (const char *nom : noms)
            g += k->element(QLatin1String(nom));
    return g;
}

// A cell's borders (w:tcBorders): as read while it shows the borders it was read with (wherever
// it stands now: the table's and its style's borders are those of its place); in a table whose
// cells all have the same ones, none but for a cell without any; otherwise its own on every edge.
QString bordsCase(const Disposition &d, const Case &c)
{
    const TextBlock &b = *c.bloc;
    QString p;
    if (d.recu && bordsLus(c, lue(c))) {
        p += garde(c, {"tcBorders"});
    } else if (d.bordures.decision == Bordures::UniformeAvecBord && !d.recu) {
        if (!(bord(b, TextBlock::MinX) > 0))
            p += QLatin1String("<w:tcBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/>"
                               "<w:bottom w:val=\"nil\"/><w:right w:val=\"nil\"/></w:tcBorders>");
    } else if (d.bordures.decision == Bordures::ParCase || d.recu) {
        p += QLatin1String("<w:tcBorders>");
        for (int k = 0; k < 4; ++k) {
            const QString nom = QLatin1String(NomsBords[k]);
            const double w = bord(b, Bords[k]);
            if (w > 0)
                p += bordureSimple(nom, w, b.borderColor(Bords[k]));
            else
                p += QLatin1String("<w:") + nom + QLatin1String(" w:val=\"nil\"/>");
        }
        p += QLatin1String("</w:tcBorders>");
    }
    return p;
}

// A cell's shading (w:shd): while it shows the one it was read with, none when its table's style
// gave it (the style gives the cell that of its place, as it does a row added as a copy of it),
// else its own as it came; otherwise its colour, or a shading of none where it showed one.
QString fondCase(const Case &c)
{
    const QRgb fond = CaseLue::fondDe(*c.bloc);
    const CaseLue *l = lue(c);
    if (l && fond == l->fond) {
        if (l->fondDuStyle)
            return QString();
        if (const QString propre = garde(c, {"shd"}); !propre.isEmpty())
            return propre;
    }
    if (fond != 0)
        if (const auto h = hexa(c.bloc->backgroundColor()))
            return QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + *h + QLatin1String("\"/>");
    if (l && l->fond != 0)
        return QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>");
    return QString();
}

// A cell's margins (w:tcMar) where they are not the table's: a top one over 1 pt, a bottom one,
// sides other than the table's.
QString margesCase(const Disposition &d, const TextBlock &b)
{
    QString mar;
    if (marge(b, TextBlock::MinY) > 1.01)
        mar += mesure("top", marge(b, TextBlock::MinY));
    if (std::fabs(marge(b, TextBlock::MinX) - d.margeGauche) > 0.01)
        mar += mesure("left", marge(b, TextBlock::MinX));
    if (marge(b, TextBlock::MaxY) > 0.01)
        mar += mesure("bottom", marge(b, TextBlock::MaxY));
    if (std::fabs(marge(b, TextBlock::MaxX) - d.margeDroite) > 0.01)
        mar += mesure("right", marge(b, TextBlock::MaxX));
    if (mar.isEmpty())
        return mar;
    return QLatin1String("<w:tcMar>") + mar + QLatin1String("</w:tcMar>");
}

// A cell's properties over the grid columns [col, col + n), in the order of the format, with
// those it kept from its file in their places (its tracked change last: see
// TableauEcrit::cellule).
QString proprietesCase(const Disposition &d, const Case &c, int col, int n, Fusion fusion)
{
    const TextBlock &b = *c.bloc;
    QString p = garde(c, {"cnfStyle"}) + QLatin1String("<w:tcW w:w=\"") + QString::number(d.grille.sommeTwips(col, col + n))
        + QLatin1String("\" w:type=\"dxa\"/>");
    if (n > 1)
        p += QLatin1String("<w:gridSpan w:val=\"") + QString::number(n) + QLatin1String("\"/>");
    if (fusion == Fusion::Debut)
        p += QLatin1String("<w:vMerge w:val=\"restart\"/>");
    else if (fusion == Fusion::Suite)
        p += QLatin1String("<w:vMerge/>");
    p += bordsCase(d, c);
    p += fondCase(c);
    p += garde(c, {"noWrap"});
    p += margesCase(d, b);
    p += garde(c, {"textDirection", "tcFitText"});
    if (b.verticalAlignment() == TextBlock::Middle)
        p += QLatin1String("<w:vAlign w:val=\"center\"/>");
    else if (b.verticalAlignment() == TextBlock::Bottom)
        p += QLatin1String("<w:vAlign w:val=\"bottom\"/>");
    p += garde(c, {"hideMark"});
    return p;
}

// The content controls around a cell (of that level) and around its row.
std::vector<const ControleConserve *> controlesDe(const Case &c, ControleConserve::Niveau niveau)
{
    const auto *k = dynamic_cast<const ProprietesGardees *>(c.bloc->keptProperties().get());
    const ControleConserve *controle = !k ? nullptr
                                       : niveau == ControleConserve::Niveau::Case ? k->controleCase().get()
                                                                                    : k->controleLigne().get();
    return chaineControles(controle, {niveau});
}

// An empty cell over the grid columns [a, b).
QString remplissage(const Grille &g, int a, int b)
{
    QString f = QLatin1String("<w:tc><w:tcPr><w:tcW w:w=\"") + QString::number(g.sommeTwips(a, b))
        + QLatin1String("\" w:type=\"dxa\"/>");
    if (b - a >= 2)
        f += QLatin1String("<w:gridSpan w:val=\"") + QString::number(b - a) + QLatin1String("\"/>");
    return f + QLatin1String("</w:tcPr><w:p/></w:tc>");
}

// Rows: the entries of each row, cells starting there and continuations of
// cells merged from above.
struct Entree {
    int colonne;
    int portee;
    const Case *cellule;
    bool suite;
};

std::vector<std::vector<Entree>> entreesParLigne(const std::vector<Case> &cases, int lignes)
{
    std::vector<std::vector<Entree>> parLigne(static_cast<size_t>(lignes));
    for (const Case &c : cases) {
        if (c.ligne() < 0 || c.ligne() >= lignes)
            continue;
        const int derniere = int(std::min<qint64>(qint64(c.ligne()) + c.hauteur(), lignes));
        for (int r = c.ligne(); r < derniere; ++r)
            parLigne[size_t(r)].push_back(Entree{c.colonne(), c.portee(), &c, r != c.ligne()});
    }
    return parLigne;
}

// A cell whose whole text (paragraph marks included) carries one tracked mark was added or
// deleted as a whole: the revision of that mark (the first character's), else none.
std::shared_ptr<const Revision> marqueEntiere(const AttributedString &texte, const Case &c, const QString &cle)
{
    if (c.paragraphes.empty())
        return nullptr;
    const int debut = c.paragraphes.front().debut;
    const int fin = std::min(c.paragraphes.back().fin() + 1, texte.length());
    if (debut < 0 || fin <= debut)
        return nullptr;
    bool tout = true;
    texte.enumerateAttribute(cle, Range(debut, fin - debut), 0, [&](const AttributeValue &v, Range, bool &stop) {
        if (!v.isValid()) {
            tout = false;
            stop = true;
        }
    });
    return tout ? texte.attribute(cle, debut).object<Revision>() : nullptr;
}

// A row whose every cell was added (deleted) as a whole is marked so: the revision of that
// row's insertion and deletion, none where not.
struct MarquesLigne {
    std::shared_ptr<const Revision> insertion;
    std::shared_ptr<const Revision> suppression;
};

MarquesLigne marquesLigne(const AttributedString &texte, const std::vector<Entree> &entrees)
{
    MarquesLigne m;
    bool toutesInserees = true, toutesSupprimees = true, uneCase = false;
    for (const Entree &e : entrees) {
        if (e.suite)
            continue;
        uneCase = true;
        const auto ins = marqueEntiere(texte, *e.cellule, AttributsVL::insertion());
        const auto del = marqueEntiere(texte, *e.cellule, AttributsVL::suppression());
        toutesInserees = toutesInserees && ins;
        toutesSupprimees = toutesSupprimees && del;
        if (!m.insertion)
            m.insertion = ins;
        if (!m.suppression)
            m.suppression = del;
    }
    if (!uneCase || !toutesInserees)
        m.insertion = nullptr;
    if (!uneCase || !toutesSupprimees)
        m.suppression = nullptr;
    return m;
}

} // namespace

std::optional<double> largeurCase(const TextBlock &bloc, double disponible)
{
    const double v = bloc.value(TextBlock::Width);
    if (!(v > 0) || !std::isfinite(v))
        return std::nullopt;
    if (bloc.valueType(TextBlock::Width) == TextBlock::Percentage)
        return valeur(disponible) * v / 100.0;
    // The cell's text has its width less its margins: side borders that collapse lie on the
    // grid lines and take no room (as in the layout); others are inside the cell.
    const auto *c = dynamic_cast<const TextTableBlock *>(&bloc);
    const bool fusionnes = c && c->table() && c->table()->collapsesBorders();
    return v + marge(bloc, TextBlock::MinX) + marge(bloc, TextBlock::MaxX)
        + (fusionnes ? 0.0 : bord(bloc, TextBlock::MinX) + bord(bloc, TextBlock::MaxX));
}

// A table being written: what its rows are written from, and its rows one after the other,
// each cell's paragraphs going through the walker one level deeper.
struct Redaction::TableauEcrit {
    Redaction &redaction;
    const AttributedString &texte;
    const TextTablePtr &table;
    int profondeur;
    Partie &partie;
    Disposition disposition;
    std::vector<std::vector<Entree>> parLigne;
    // The content controls around rows open before the table (those of its rows go above).
    size_t plancherLignes = 0;
    // The context of the cells' paragraphs (their width and cell as read set for each cell).
    Contexte contexteCase;

    TableauEcrit(Redaction &r, const AttributedString &t, const TextTablePtr &tab, int p, Partie &part,
                 Disposition d)
        : redaction(r), texte(t), table(tab), profondeur(p), partie(part), disposition(std::move(d))
    {
    }
    // One row (w:tr), with the content controls around it.
    QString ligne(int r);
    // A row's properties: the grid columns it leaves empty, whether it is a header row, what it
    // kept of its file and its tracked change.
    QString proprietesLigne(int r, const Case *premiereCase, int avant, int fin, const MarquesLigne &marques);
    // One entry of a row over n grid columns (w:tc).
    QString cellule(const Entree &e, int n, const MarquesLigne &marques);
    // The block content of a cell that starts at that column, over n grid columns.
    QString contenu(const Case &c, int colonne, int n, const CaseLue *enPlace);
};

QString Redaction::TableauEcrit::ligne(int r)
{
    const Grille &g = disposition.grille;
    auto &entrees = parLigne[size_t(r)];
    std::stable_sort(entrees.begin(), entrees.end(),
                     [](const Entree &a, const Entree &b) { return a.colonne < b.colonne; });
    // A row whose every cell was added (deleted) as a whole is marked so; otherwise each such
    // cell is.
    const MarquesLigne marques = marquesLigne(texte, entrees);
    QString cellules;
    int u = 0;
    const size_t plancherCases = redaction.controlesCases.size();
    const Case *premiereCase = nullptr;
    // A row that starts after the grid's first columns is written from there, the columns
    // before it left empty (w:gridBefore): a filler cell would come back as a cell.
    int avant = 0;
    for (const Entree &e : entrees) {
        if (e.colonne < u || e.colonne >= g.colonnes)
            continue;
        if (!e.suite && !premiereCase)
            premiereCase = e.cellule;
        if (u == 0 && cellules.isEmpty() && e.colonne > 0)
            u = avant = e.colonne;
        if (u < e.colonne) {
            cellules += redaction.allerAuxControles(redaction.controlesCases, plancherCases, {}, partie, nullptr);
            cellules += remplissage(g, u, e.colonne);
        }
        cellules += redaction.allerAuxControles(redaction.controlesCases, plancherCases,
                                                e.suite ? std::vector<const ControleConserve *>()
                                                        : controlesDe(*e.cellule, ControleConserve::Niveau::Case),
                                                partie, nullptr);
        const int n = std::max(1, int(std::min<qint64>(e.portee, g.colonnes - e.colonne)));
        cellules += cellule(e, n, marques);
        u = e.colonne + n;
    }
    cellules += redaction.allerAuxControles(redaction.controlesCases, plancherCases, {}, partie, nullptr);
    QString x = redaction.allerAuxControles(redaction.controlesLignes, plancherLignes,
                                            premiereCase ? controlesDe(*premiereCase, ControleConserve::Niveau::Ligne)
                                                         : std::vector<const ControleConserve *>(),
                                            partie, nullptr);
    x += QLatin1String("<w:tr>");
    // A row without any cell still needs one: a filler over the whole grid.
    if (u == 0)
        cellules = remplissage(g, 0, g.colonnes);
    const QString trPr = proprietesLigne(r, premiereCase, avant, u, marques);
    if (!trPr.isEmpty())
        x += QLatin1String("<w:trPr>") + trPr + QLatin1String("</w:trPr>");
    x += cellules + QLatin1String("</w:tr>");
    return x;
}

QString Redaction::TableauEcrit::proprietesLigne(int r, const Case *premiereCase, int avant, int fin,
                                                 const MarquesLigne &marques)
{
    const int colonnes = disposition.grille.colonnes;
    QString trPr;
    if (avant > 0)
        trPr += QLatin1String("<w:gridBefore w:val=\"") + QString::number(avant) + QLatin1String("\"/>");
    // A row that ends before the grid does is written short, the grid columns after it left
    // empty: a filler cell would come back as a cell of its own.
    if (fin != 0 && fin < colonnes)
        trPr += QLatin1String("<w:gridAfter w:val=\"") + QString::number(colonnes - fin) + QLatin1String("\"/>");
    // Header rows, repeated on every page the table goes on to.
    if (table && r < table->headerRowCount())
        trPr += QLatin1String("<w:tblHeader/>");
    // What the row kept of its file (its height…), its tracked change last.
    if (premiereCase)
        trPr += garde(*premiereCase, {"tr:cnfStyle", "tr:divId", "tr:wBefore", "tr:wAfter", "tr:cantSplit",
                                      "tr:trHeight", "tr:tblCellSpacing", "tr:jc", "tr:hidden"});
    if (marques.suppression)
        trPr += redaction.marqueRevision(QStringLiteral("del"), *marques.suppression);
    else if (marques.insertion)
        trPr += redaction.marqueRevision(QStringLiteral("ins"), *marques.insertion);
    if (premiereCase)
        trPr += garde(*premiereCase, {"tr:trPrChange"});
    return trPr;
}

QString Redaction::TableauEcrit::cellule(const Entree &e, int n, const MarquesLigne &marques)
{
    const CaseLue *enPlace = lueEnPlace(*e.cellule, disposition.grille);
    const QString contenuCase = e.suite ? QStringLiteral("<w:p/>") : contenu(*e.cellule, e.colonne, n, enPlace);
    const Fusion fusion = e.suite ? Fusion::Suite : (e.cellule->hauteur() >= 2 ? Fusion::Debut : Fusion::Aucune);
    QString marqueCase;
    if (!e.suite && !marques.insertion && !marques.suppression) {
        if (const auto r = marqueEntiere(texte, *e.cellule, AttributsVL::suppression()))
            marqueCase = redaction.marqueRevision(QStringLiteral("cellDel"), *r);
        else if (const auto r = marqueEntiere(texte, *e.cellule, AttributsVL::insertion()))
            marqueCase = redaction.marqueRevision(QStringLiteral("cellIns"), *r);
    }
    return QLatin1String("<w:tc><w:tcPr>") + proprietesCase(disposition, *e.cellule, e.colonne, n, fusion) + marqueCase
        + garde(*e.cellule, {"tcPrChange"}) + QLatin1String("</w:tcPr>") + contenuCase + QLatin1String("</w:tc>");
}

QString Redaction::TableauEcrit::contenu(const Case &c, int colonne, int n, const CaseLue *enPlace)
{
    contexteCase.largeur = disposition.grille.somme(colonne, colonne + n);
    contexteCase.caseLue = enPlace;
    const auto &ps = c.paragraphes;
    QString x;
    if (profondeur + 1 < ProfondeurMax) {
        x = redaction.ecrireBlocs(texte, ps, 0, int(ps.size()), profondeur + 1, partie, contexteCase);
    } else {
        for (const Paragraphe &para : ps)
            x += redaction.ecrireParagraphe(texte, para, partie, contexteCase, QString(), false);
    }
    if (!finitParUnParagraphe(x))
        x += QLatin1String("<w:p/>");
    return x;
}

QString Redaction::ecrireTableau(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                                 int premier, int fin, const TextTablePtr &table, int profondeur, Partie &partie,
                                 const Contexte &contexte)
{
    const std::vector<Case> cases = casesDuTableau(texte, paragraphes, premier, fin, profondeur);
    TableauEcrit t(*this, texte, table, profondeur, partie, disposer(cases, table, contexte.largeur));
    QString x = QLatin1String("<w:tbl><w:tblPr>") + proprietesTableau(doc, t.disposition, table) + QLatin1String("</w:tblPr>")
        + grilleXML(t.disposition.grille);
    t.plancherLignes = controlesLignes.size();
    t.parLigne = entreesParLigne(cases, t.disposition.grille.lignes);
    t.contexteCase.styleParDefaut = contexte.styleParDefaut;
    t.contexteCase.corps = contexte.corps;
    for (int r = 0; r < t.disposition.grille.lignes; ++r)
        x += t.ligne(r);
    x += allerAuxControles(controlesLignes, t.plancherLignes, {}, partie, nullptr);
    x += QLatin1String("</w:tbl>");
    return x;
}

} // namespace EcrivainDocx
