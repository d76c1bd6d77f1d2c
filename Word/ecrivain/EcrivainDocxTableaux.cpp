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

QString Redaction::ecrireTableau(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                                 int premier, int fin, const TextTablePtr &table, int profondeur, Partie &partie,
                                 const Contexte &contexte)
{
    // Cells, in the text order of their first paragraphs.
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

    // Grid.
    int colonnes = 1, lignes = 1;
    if (!cases.empty()) {
        colonnes = table ? std::clamp(table->numberOfColumns(), 0, MaxColonnes) : 0;
        lignes = 0;
        for (const Case &c : cases) {
            if (c.colonne() >= 0 && c.colonne() < MaxColonnes)
                colonnes = std::max(colonnes, int(std::min<qint64>(qint64(c.colonne()) + c.portee(), MaxColonnes)));
            if (c.ligne() >= 0 && c.ligne() < MaxLignes)
                lignes = std::max(lignes, int(std::min<qint64>(qint64(c.ligne()) + c.hauteur(), MaxLignes)));
        }
        colonnes = std::max(colonnes, 1);
        lignes = std::max(lignes, 1);
    }

    // Column widths.
    const double disponible = valeur(contexte.largeur);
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
        double connues = 0;
        int inconnues = 0;
        for (int k = c.colonne(); k < fin; ++k) {
            if (largeurs[size_t(k)])
                connues += *largeurs[size_t(k)];
            else
                ++inconnues;
        }
        if (inconnues > 0) {
            const double w = std::max(18.0, (*total - connues) / inconnues);
            for (int k = c.colonne(); k < fin; ++k)
                if (!largeurs[size_t(k)])
                    largeurs[size_t(k)] = w;
        }
    }
    // The table's left margin: only a centred table read from a file has one.
    const double m = table ? valeur(table->width(TextBlock::Margin, TextBlock::MinX)) : 0.0;
    {
        double connues = 0;
        int inconnues = 0;
        for (const auto &l : largeurs) {
            if (l)
                connues += *l;
            else
                ++inconnues;
        }
        if (inconnues > 0) {
            // Columns that no cell gives a width (rows shorter than the grid) share what
            // is left of the text width; in a centred table, what its centring leaves,
            // so that the table keeps its width and stays centred when read again.
            const double largeurTableau = m > 0.5 ? disponible - 2 * m : disponible;
            const double w = std::max(36.0, (largeurTableau - connues) / inconnues);
            for (auto &l : largeurs)
                if (!l)
                    l = w;
        }
    }
    auto somme = [&](int a, int b) {
        double t = 0;
        for (int k = std::max(a, 0); k < std::min(b, colonnes); ++k)
            t += *largeurs[size_t(k)];
        return t;
    };
    // Each grid column in twips; a cell's width is the sum of its columns' as written,
    // so that it matches the grid exactly when read again.
    std::vector<qint64> twipsColonnes;
    twipsColonnes.reserve(largeurs.size());
    for (const auto &l : largeurs)
        twipsColonnes.push_back(twips(*l, 0));
    auto sommeTwips = [&](int a, int b) {
        qint64 t = 0;
        for (int k = std::max(a, 0); k < std::min(b, colonnes); ++k)
            t += twipsColonnes[size_t(k)];
        return t;
    };

    // A table read from a file: each cell as read, and whether it still shows the borders it was
    // read with. Such a table's borders are written as its file gave them (its own, its style's
    // and those of the cells that still show them); a cell whose borders were changed, or that
    // was added, says its own on every edge.
    const auto lue = [](const Case &c) -> const CaseLue * {
        const auto *k = dynamic_cast<const ProprietesGardees *>(c.bloc->keptProperties().get());
        return k ? k->caseLue().get() : nullptr;
    };
    const auto bordsLus = [&](const Case &c) {
        const CaseLue *l = lue(c);
        if (!l)
            return false;
        for (size_t k = 0; k < 4; ++k) {
            const double w = bord(*c.bloc, Bords[k]);
            if (!(std::fabs(w - l->largeursBords[k]) < 0.01)
                || (w > 0 && c.bloc->borderColor(Bords[k]).rgba() != l->couleursBords[k]))
                return false;
        }
        return true;
    };
    const bool recu = std::any_of(cases.begin(), cases.end(), [&](const Case &c) { return lue(c) != nullptr; });

    // Borders otherwise: the same on every edge of every cell, or per cell.
    Bordures decision = Bordures::ParCase;
    const Case *bordee = nullptr;
    if (cases.empty()) {
        decision = Bordures::UniformeSansBord;
    } else {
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
                    bordee = &c;
                    break;
                }
            }
            decision = bordee ? Bordures::UniformeAvecBord : Bordures::UniformeSansBord;
        }
    }
    QString bordsTableau;
    for (const char *nom : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        if (decision == Bordures::UniformeAvecBord)
            bordsTableau += bordureSimple(QLatin1String(nom), bord(*bordee->bloc, TextBlock::MinX),
                                          bordee->bloc->borderColor(TextBlock::MinX));
        else
            bordsTableau += QLatin1String("<w:") + QLatin1String(nom) + QLatin1String(" w:val=\"nil\"/>");
    }

    // Table properties, in the order of the format: those the table keeps from its file as
    // they were (its style when the document defines it), the others from the table.
    const TextBlock *premiere = cases.empty() ? nullptr : cases.front().bloc.get();
    const double margeGauche = premiere ? marge(*premiere, TextBlock::MinX) : 0.0;
    const double margeDroite = premiere ? marge(*premiere, TextBlock::MaxX) : 0.0;
    const auto *gardees = table ? dynamic_cast<const ProprietesTableau *>(table->keptProperties().get()) : nullptr;
    const auto gardee = [&](const char *nom) { return gardees ? gardees->element(QLatin1String(nom)) : QString(); };
    QString style;
    if (gardees && !gardees->style().isEmpty()) {
        const QString &id = gardees->style();
        bool definie = id == u"TableNormal" || id == u"TableGrid";
        for (const StyleTableauConserve &t : doc.stylesTableau)
            definie = definie || t.id == id;
        if (definie)
            style = id;
    }
    if (style.isEmpty() && decision == Bordures::UniformeAvecBord && !recu)
        style = QStringLiteral("TableGrid");
    QString tblPr;
    if (!style.isEmpty())
        tblPr += QLatin1String("<w:tblStyle w:val=\"") + echapperXML(style, true) + QLatin1String("\"/>");
    for (const char *nom : {"tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize"})
        tblPr += gardee(nom);
    const QString tblW = gardee("tblW");
    tblPr += tblW.isEmpty() ? QStringLiteral("<w:tblW w:w=\"0\" w:type=\"auto\"/>") : tblW;
    const double W = somme(0, colonnes);
    const bool centre = m > 0.5 && std::fabs(m - (disponible - W) / 2.0) < 1.5;
    if (centre)
        tblPr += QLatin1String("<w:jc w:val=\"center\"/>");
    tblPr += gardee("tblCellSpacing");
    // The indent measures to the first cell's text (its left margin hangs before it) in the
    // compatibility mode Velmora writes; in the mode 15 or later of a received package's
    // settings, kept as they came, to the table's edge.
    const bool auBord = doc.conserve && !doc.conserve->reglages.empty() && doc.conserve->modeCompatibilite >= 15;
    if (!centre)
        tblPr += mesure("tblInd", auBord ? m : m + margeGauche);
    if (recu)
        tblPr += gardees ? gardees->bordures() : QString();
    else
        tblPr += QLatin1String("<w:tblBorders>") + bordsTableau + QLatin1String("</w:tblBorders>");
    tblPr += gardee("shd");
    // A table from a file keeps its layout (a file that names none lets its columns fit their
    // content); others are laid out on their grid.
    tblPr += gardees ? gardee("tblLayout") : QStringLiteral("<w:tblLayout w:type=\"fixed\"/>");
    if (premiere)
        tblPr += QLatin1String("<w:tblCellMar>") + mesure("left", margeGauche) + mesure("right", margeDroite)
            + QLatin1String("</w:tblCellMar>");
    const QString tblLook = gardee("tblLook");
    tblPr += !tblLook.isEmpty() ? tblLook
                                : QStringLiteral("<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" "
                                                 "w:firstColumn=\"1\" w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>");
    tblPr += gardee("tblCaption") + gardee("tblDescription");

    QString x = QLatin1String("<w:tbl><w:tblPr>") + tblPr + QLatin1String("</w:tblPr><w:tblGrid>");
    for (int k = 0; k < colonnes; ++k)
        x += QLatin1String("<w:gridCol w:w=\"") + QString::number(twipsColonnes[size_t(k)]) + QLatin1String("\"/>");
    x += QLatin1String("</w:tblGrid>");

    // Cell properties.
    enum class Fusion { Aucune, Debut, Suite };
    // A cell's properties, in the order of the format, with those it kept from its file in their
    // places (its tracked change last: see garde).
    auto garde = [](const Case &c, std::initializer_list<const char *> noms) {
        QString g;
        if (const auto *k = dynamic_cast<const ProprietesGardees *>(c.bloc->keptProperties().get()))
            for (const char *nom : noms)
                g += k->element(QLatin1String(nom));
        return g;
    };
    auto proprietesCase = [&](const Case &c, int col, int n, Fusion fusion) {
        const TextBlock &b = *c.bloc;
        QString p = garde(c, {"cnfStyle"}) + QLatin1String("<w:tcW w:w=\"") + QString::number(sommeTwips(col, col + n))
            + QLatin1String("\" w:type=\"dxa\"/>");
        if (n > 1)
            p += QLatin1String("<w:gridSpan w:val=\"") + QString::number(n) + QLatin1String("\"/>");
        if (fusion == Fusion::Debut)
            p += QLatin1String("<w:vMerge w:val=\"restart\"/>");
        else if (fusion == Fusion::Suite)
            p += QLatin1String("<w:vMerge/>");
        if (recu && bordsLus(c)) {
            p += garde(c, {"tcBorders"});
        } else if (decision == Bordures::UniformeAvecBord && !recu) {
            if (!(bord(b, TextBlock::MinX) > 0))
                p += QLatin1String("<w:tcBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/>"
                                   "<w:bottom w:val=\"nil\"/><w:right w:val=\"nil\"/></w:tcBorders>");
        } else if (decision == Bordures::ParCase || recu) {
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
        const QColor fond = b.backgroundColor();
        if (const auto h = hexa(fond); h && fond.alphaF() > 0)
            p += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + *h + QLatin1String("\"/>");
        p += garde(c, {"noWrap"});
        QString mar;
        if (marge(b, TextBlock::MinY) > 1.01)
            mar += mesure("top", marge(b, TextBlock::MinY));
        if (std::fabs(marge(b, TextBlock::MinX) - margeGauche) > 0.01)
            mar += mesure("left", marge(b, TextBlock::MinX));
        if (marge(b, TextBlock::MaxY) > 0.01)
            mar += mesure("bottom", marge(b, TextBlock::MaxY));
        if (std::fabs(marge(b, TextBlock::MaxX) - margeDroite) > 0.01)
            mar += mesure("right", marge(b, TextBlock::MaxX));
        if (!mar.isEmpty())
            p += QLatin1String("<w:tcMar>") + mar + QLatin1String("</w:tcMar>");
        p += garde(c, {"textDirection", "tcFitText"});
        if (b.verticalAlignment() == TextBlock::Middle)
            p += QLatin1String("<w:vAlign w:val=\"center\"/>");
        else if (b.verticalAlignment() == TextBlock::Bottom)
            p += QLatin1String("<w:vAlign w:val=\"bottom\"/>");
        p += garde(c, {"hideMark"});
        return p;
    };
    // The content controls around a cell (of that level) and around its row.
    auto controles = [](const Case &c, ControleConserve::Niveau niveau) {
        const auto *k = dynamic_cast<const ProprietesGardees *>(c.bloc->keptProperties().get());
        const ControleConserve *controle = !k ? nullptr
                                           : niveau == ControleConserve::Niveau::Case ? k->controleCase().get()
                                                                                        : k->controleLigne().get();
        return chaineControles(controle, {niveau});
    };
    const size_t plancherLignes = controlesLignes.size();
    auto remplissage = [&](int a, int b) {
        QString f = QLatin1String("<w:tc><w:tcPr><w:tcW w:w=\"") + QString::number(sommeTwips(a, b))
            + QLatin1String("\" w:type=\"dxa\"/>");
        if (b - a >= 2)
            f += QLatin1String("<w:gridSpan w:val=\"") + QString::number(b - a) + QLatin1String("\"/>");
        return f + QLatin1String("</w:tcPr><w:p/></w:tc>");
    };

    // Rows: the entries of each row, cells starting there and continuations of
    // cells merged from above.
    struct Entree {
        int colonne;
        int portee;
        const Case *cellule;
        bool suite;
    };
    std::vector<std::vector<Entree>> parLigne(static_cast<size_t>(lignes));
    for (const Case &c : cases) {
        if (c.ligne() < 0 || c.ligne() >= lignes)
            continue;
        const int derniere = int(std::min<qint64>(qint64(c.ligne()) + c.hauteur(), lignes));
        for (int r = c.ligne(); r < derniere; ++r)
            parLigne[size_t(r)].push_back(Entree{c.colonne(), c.portee(), &c, r != c.ligne()});
    }

    // A cell whose whole text (paragraph marks included) carries one tracked mark was added or
    // deleted as a whole: the revision of that mark (the first character's), else none.
    auto marqueEntiere = [&](const Case &c, const QString &cle) -> std::shared_ptr<const Revision> {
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
    };

    Contexte contexteCase;
    contexteCase.styleParDefaut = contexte.styleParDefaut;
    contexteCase.corps = contexte.corps;
    for (int r = 0; r < lignes; ++r) {
        auto &entrees = parLigne[size_t(r)];
        std::stable_sort(entrees.begin(), entrees.end(),
                         [](const Entree &a, const Entree &b) { return a.colonne < b.colonne; });
        // A row whose every cell was added (deleted) as a whole is marked so; otherwise each such
        // cell is.
        std::shared_ptr<const Revision> ligneInseree, ligneSupprimee;
        bool toutesInserees = true, toutesSupprimees = true, uneCase = false;
        for (const Entree &e : entrees) {
            if (e.suite)
                continue;
            uneCase = true;
            const auto ins = marqueEntiere(*e.cellule, AttributsVL::insertion());
            const auto del = marqueEntiere(*e.cellule, AttributsVL::suppression());
            toutesInserees = toutesInserees && ins;
            toutesSupprimees = toutesSupprimees && del;
            if (!ligneInseree)
                ligneInseree = ins;
            if (!ligneSupprimee)
                ligneSupprimee = del;
        }
        if (!uneCase || !toutesInserees)
            ligneInseree = nullptr;
        if (!uneCase || !toutesSupprimees)
            ligneSupprimee = nullptr;
        QString cellules;
        int u = 0;
        const size_t plancherCases = controlesCases.size();
        const Case *premiereCase = nullptr;
        // A row that starts after the grid's first columns is written from there, the columns
        // before it left empty (w:gridBefore): a filler cell would come back as a cell.
        int avant = 0;
        for (const Entree &e : entrees) {
            if (e.colonne < u || e.colonne >= colonnes)
                continue;
            if (!e.suite && !premiereCase)
                premiereCase = e.cellule;
            if (u == 0 && cellules.isEmpty() && e.colonne > 0)
                u = avant = e.colonne;
            if (u < e.colonne) {
                cellules += allerAuxControles(controlesCases, plancherCases, {}, partie, nullptr);
                cellules += remplissage(u, e.colonne);
            }
            cellules += allerAuxControles(controlesCases, plancherCases,
                                          e.suite ? std::vector<const ControleConserve *>()
                                                  : controles(*e.cellule, ControleConserve::Niveau::Case),
                                          partie, nullptr);
            const int n = std::max(1, int(std::min<qint64>(e.portee, colonnes - e.colonne)));
            QString contenu;
            if (e.suite) {
                contenu = QStringLiteral("<w:p/>");
            } else {
                contexteCase.largeur = somme(e.colonne, e.colonne + n);
                const CaseLue *l = lue(*e.cellule);
                contexteCase.caseLue = l && l->ligne == e.cellule->ligne() && l->colonne == e.colonne
                                               && l->lignes == lignes && l->colonnes == colonnes
                                           ? l
                                           : nullptr;
                const auto &ps = e.cellule->paragraphes;
                if (profondeur + 1 < ProfondeurMax) {
                    contenu = ecrireBlocs(texte, ps, 0, int(ps.size()), profondeur + 1, partie, contexteCase);
                } else {
                    for (const Paragraphe &para : ps)
                        contenu += ecrireParagraphe(texte, para, partie, contexteCase, QString(), false);
                }
                if (!finitParUnParagraphe(contenu))
                    contenu += QLatin1String("<w:p/>");
            }
            const Fusion fusion = e.suite ? Fusion::Suite
                                          : (e.cellule->hauteur() >= 2 ? Fusion::Debut : Fusion::Aucune);
            QString marqueCase;
            if (!e.suite && !ligneInseree && !ligneSupprimee) {
                if (const auto r = marqueEntiere(*e.cellule, AttributsVL::suppression()))
                    marqueCase = marqueRevision(QStringLiteral("cellDel"), *r);
                else if (const auto r = marqueEntiere(*e.cellule, AttributsVL::insertion()))
                    marqueCase = marqueRevision(QStringLiteral("cellIns"), *r);
            }
            cellules += QLatin1String("<w:tc><w:tcPr>") + proprietesCase(*e.cellule, e.colonne, n, fusion) + marqueCase
                + garde(*e.cellule, {"tcPrChange"}) + QLatin1String("</w:tcPr>") + contenu + QLatin1String("</w:tc>");
            u = e.colonne + n;
        }
        cellules += allerAuxControles(controlesCases, plancherCases, {}, partie, nullptr);
        x += allerAuxControles(controlesLignes, plancherLignes,
                               premiereCase ? controles(*premiereCase, ControleConserve::Niveau::Ligne)
                                            : std::vector<const ControleConserve *>(),
                               partie, nullptr);
        x += QLatin1String("<w:tr>");
        QString trPr;
        if (avant > 0)
            trPr += QLatin1String("<w:gridBefore w:val=\"") + QString::number(avant) + QLatin1String("\"/>");
        if (u == 0) {
            // A row without any cell still needs one: a filler over the whole grid.
            cellules = remplissage(0, colonnes);
        } else if (u < colonnes) {
            // A row that ends before the grid does is written short, the grid columns
            // after it left empty: a filler cell would come back as a cell of its own.
            trPr += QLatin1String("<w:gridAfter w:val=\"") + QString::number(colonnes - u) + QLatin1String("\"/>");
        }
        // Header rows, repeated on every page the table goes on to.
        if (table && r < table->headerRowCount())
            trPr += QLatin1String("<w:tblHeader/>");
        // What the row kept of its file (its height…), its tracked change last.
        if (premiereCase)
            trPr += garde(*premiereCase, {"tr:cnfStyle", "tr:divId", "tr:wBefore", "tr:wAfter", "tr:cantSplit",
                                          "tr:trHeight", "tr:tblCellSpacing", "tr:jc", "tr:hidden"});
        if (ligneSupprimee)
            trPr += marqueRevision(QStringLiteral("del"), *ligneSupprimee);
        else if (ligneInseree)
            trPr += marqueRevision(QStringLiteral("ins"), *ligneInseree);
        if (premiereCase)
            trPr += garde(*premiereCase, {"tr:trPrChange"});
        if (!trPr.isEmpty())
            x += QLatin1String("<w:trPr>") + trPr + QLatin1String("</w:trPr>");
        x += cellules + QLatin1String("</w:tr>");
    }
    x += allerAuxControles(controlesLignes, plancherLignes, {}, partie, nullptr);
    x += QLatin1String("</w:tbl>");
    return x;
}

} // namespace EcrivainDocx
