// Reading tables out of the body text and rebuilding them.

#include "app/editor/Tableaux.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Conservation.h"
#include "Word/polices/Polices.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/TableauTexte.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace Tableaux {

namespace {

// The edges blocSur walks to copy a cell's borders, paddings and border colours side by side. An
// edge left out here would lose its look at each rebuild.
const std::array<TextBlock::Edge, 4> Bords{TextBlock::MinX, TextBlock::MaxX, TextBlock::MinY, TextBlock::MaxY};

// What a text gets when nothing better is at hand: the line break added to a cell that lacks one,
// and the starting point of a new empty cell.
Attributes attributsCorps()
{
    return StyleParagraphe(StyleParagraphe::corps).attributs();
}

// The last block of the paragraph style at index when it is a cell of table.
std::shared_ptr<TextTableBlock> celluleDe(const AttributedString &texte, int index, const TextTable *table)
{
    // The index is clamped to the last character, so callers check their own bounds. Tables are
    // compared by object, which keeps two adjoining tables apart even when they look the same.
    const std::shared_ptr<TextTableBlock> b = blocCase(texte, index);
    return b && b->table().get() == table ? b : nullptr;
}

// A block at (ligne, hauteur, colonne, largeur) of table with what a rebuild keeps of modele:
// width and its type, borders, paddings and border colours, background, vertical alignment,
// and what it kept of its file.
std::shared_ptr<TextTableBlock> blocSur(const std::shared_ptr<TextTable> &table, int ligne, int hauteur, int colonne,
                                        int largeur, const TextBlock &modele, double largeurContenu)
{
    // A new block is made rather than modele changed, because modele may still be shared with the
    // paragraph styles of the text being read. Position and spans come from the arguments; modele
    // gives the look.
    auto b = std::make_shared<TextTableBlock>(table, ligne, hauteur, colonne, largeur);
    b->setContentWidth(largeurContenu, modele.contentWidthValueType());
    for (TextBlock::Edge e : Bords) {
        b->setWidth(modele.width(TextBlock::Border, e), modele.widthValueType(TextBlock::Border, e), TextBlock::Border, e);
        b->setWidth(modele.width(TextBlock::Padding, e), modele.widthValueType(TextBlock::Padding, e), TextBlock::Padding, e);
        b->setBorderColor(modele.borderColor(e), e);
    }
    b->setBackgroundColor(modele.backgroundColor());
    b->setVerticalAlignment(modele.verticalAlignment());
    // Only table cells carry kept properties; a plain block has none to hand on.
    if (const auto *cellule = dynamic_cast<const TextTableBlock *>(&modele))
        b->setKeptProperties(cellule->keptProperties());
    return b;
}

// A copy of t whose paragraph styles drop the blocks of table.
AttributedString sansBlocs(const AttributedString &t, const TextTable *table)
{
    // The new styles are gathered first and applied after the walk, so the attribute runs do not
    // change while they are enumerated.
    MutableAttributedString copie(t);
    QList<std::pair<Range, ParagraphStyle>> nouveaux;
    copie.enumerateAttribute(Attr::ParagraphStyle, copie.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        if (!v.isParagraphStyle())
            return;
        ParagraphStyle p = v.paragraphStyle();
        // Blocks of other tables stay. For a table set inside another, the outer cell's block
        // remains in the list, and reconstruire adds the new inner block after it.
        p.textBlocks.removeIf([table](const std::shared_ptr<TextBlock> &b) {
            const auto *cellule = dynamic_cast<const TextTableBlock *>(b.get());
            return cellule && cellule->table().get() == table;
        });
        nouveaux.append({r, p});
    });
    for (const auto &[r, p] : nouveaux)
        copie.addAttribute(Attr::ParagraphStyle, p, r);
    return copie.copy();
}

// Spans are half-open: a cell at row 1 with hauteur 2 covers rows 1 and 2, not 3.
bool couvre(const Case &c, int ligne, int colonne)
{
    return c.ligne <= ligne && ligne < c.ligne + c.hauteur && c.colonne <= colonne && colonne < c.colonne + c.largeur;
}

// White space and line breaks count for nothing, so a cell holding just its final break is empty.
// fusionner relies on this to leave such cells out of the merged text.
bool estVide(const AttributedString &t)
{
    return t.string().trimmed().isEmpty();
}

// The width of the first single-column cell in column k (list order), if any.
std::optional<double> largeurColonne(const QList<Case> &cases, int k)
{
    // Cells spanning several columns are passed over, because their content width also takes in
    // the paddings and borders between those columns.
    for (const Case &c : cases) {
        if (c.colonne == k && c.largeur == 1)
            return c.modele->contentWidth();
    }
    return std::nullopt;
}

// c with its whole text marked inserted by revision (unchanged without one).
Case marquee(Case c, const std::shared_ptr<const Revision> &revision)
{
    if (!revision)
        return c;
    // The final line break is marked too. toutMarque and insereePar ask for the mark on each
    // character, so a break without it would make the added cell look partly inserted.
    MutableAttributedString contenu(c.contenu);
    contenu.addAttribute(AttributsVL::insertion(), revision, contenu.fullRange());
    c.contenu = contenu.copy();
    return c;
}

// The text range of each cell of a table read at lu, by its block.
QHash<const TextTableBlock *, Range> plagesDesCases(const AttributedString &texte, const Lu &lu)
{
    // Keyed by the address of the block, which stays valid as long as lu or the text holds the
    // blocks. Look-ups must use blocks from the same reading, not from a rebuilt table.
    QHash<const TextTableBlock *, Range> plages;
    texte.enumerateParagraphs(lu.plage, [&](Range p, Range, bool &) {
        const std::shared_ptr<TextTableBlock> b = blocCase(texte, p.location);
        if (!b || b->table() != lu.table)
            return;
        auto it = plages.find(b.get());
        // A cell of several paragraphs gets one range, from the start of its first to the end of
        // its last: paragraphs 10 to 15 and 15 to 22 give 10 to 22.
        if (it == plages.end())
            plages.insert(b.get(), p);
        else
            *it = Range::fromBounds(std::min(it->location, p.location), std::max(it->end(), p.end()));
    });
    return plages;
}

// Every character of r carries cle (an empty range does not).
bool toutMarque(const AttributedString &texte, Range r, const AttributeKey &cle)
{
    if (r.length <= 0)
        return false;
    bool tout = true;
    texte.enumerateAttribute(cle, r, 0, [&](const AttributeValue &v, Range, bool &stop) {
        // A run without the attribute is reported with an invalid value, and one such run settles
        // the answer.
        if (!v.isValid()) {
            tout = false;
            stop = true;
        }
    });
    return tout;
}

// Every character of r was inserted by auteur and is not struck.
bool insereePar(const AttributedString &texte, Range r, const QString &auteur)
{
    if (r.length <= 0)
        return false;
    bool oui = true;
    // All attributes are enumerated because two of them count for each run: the insertion with its
    // author, and the absence of a deletion. A run without insertion gives a null revision and
    // fails.
    texte.enumerateAttributes(r, 0, [&](const Attributes &a, Range, bool &stop) {
        const auto v = a.value(AttributsVL::insertion()).object<Revision>();
        if (!v || v->auteur() != auteur || a.contains(AttributsVL::suppression())) {
            oui = false;
            stop = true;
        }
    });
    return oui;
}

// Which positions of the grid of a table its cells cover.
struct Couverture {
    // lignes and colonnes bound the scans below; cases holds (row, column) pairs, one for each
    // position, so a 2 × 2 cell enters four of them.
    int lignes = 0, colonnes = 0;
    QSet<std::pair<int, int>> cases;
    // A row counts as occupied when any cell covers it, including one that starts higher up and
    // spans down into it.
    bool ligne(int j) const
    {
        for (int k = 0; k < colonnes; ++k)
            if (cases.contains({j, k}))
                return true;
        return false;
    }
    bool colonne(int k) const
    {
        for (int j = 0; j < lignes; ++j)
            if (cases.contains({j, k}))
                return true;
        return false;
    }
};

// The tables of a text, in order.
QList<Lu> tablesDe(const AttributedString &texte)
{
    QList<Lu> tables;
    // Outside a table the walk goes on to the next paragraph, and after a table to the end of its
    // range. The max with i + 1 guarantees progress even if a range is empty.
    for (int i = 0; i < texte.length();) {
        std::optional<Lu> lu = lire(texte, i);
        if (!lu) {
            i = std::max(i + 1, texte.paragraphRange(Range(i, 0)).end());
            continue;
        }
        i = std::max(i + 1, lu->plage.end());
        tables.append(std::move(*lu));
    }
    return tables;
}

// The column count starts from what the table declares and grows if a cell reaches further; the
// row count comes from the cells alone. A cell at row 1 with hauteur 2 makes it at least 3.
Couverture couverture(const Lu &lu)
{
    Couverture c;
    c.colonnes = lu.table->numberOfColumns();
    for (const Case &k : lu.cases) {
        c.lignes = std::max(c.lignes, k.ligne + k.hauteur);
        c.colonnes = std::max(c.colonnes, k.colonne + k.largeur);
        for (int j = k.ligne; j < k.ligne + k.hauteur; ++j)
            for (int i = k.colonne; i < k.colonne + k.largeur; ++i)
                c.cases.insert({j, i});
    }
    return c;
}

} // namespace

QColor couleurBordure()
{
    return QColor::fromRgbF(0.6f, 0.6f, 0.62f, 1.0f);
}

// Each column costs HorsContenu besides its content, and Reserve is taken off once for the table.
// In a width of 400, two columns get (400 - 23.6 - 2) / 2 = 187.2 each. A count below 1 is treated
// as 1, which avoids dividing by zero.
double largeurEgale(double largeurTexte, int colonnes)
{
    const int n = std::max(colonnes, 1);
    return (largeurTexte - HorsContenu * n - Reserve) / n;
}

// Both sides of an insertion share one name, since the undo action does not tell above from below
// or left from right. The French text is the key looked up in the table.
QString nomAction(Operation operation)
{
    switch (operation) {
    case Operation::ligneDessus:
    case Operation::ligneDessous:
        return QCoreApplication::translate("Localizable", "Ajouter une ligne");
    case Operation::colonneGauche:
    case Operation::colonneDroite:
        return QCoreApplication::translate("Localizable", "Ajouter une colonne");
    case Operation::supprimerLigne:
        return QCoreApplication::translate("Localizable", "Supprimer la ligne");
    case Operation::supprimerColonne:
        return QCoreApplication::translate("Localizable", "Supprimer la colonne");
    }
    return QString();
}

// Goes through the layout's own look-up, so that editing and layout agree on which cell a
// character belongs to.
std::shared_ptr<TextTableBlock> blocCase(const AttributedString &texte, int index)
{
    return TableauTexte::blocCase(texte, index);
}

// Starts from the paragraph at index, widens the range both ways while the neighbours belong to
// the same table object, then groups the paragraphs found into cells. The cells keep pointers to
// the blocks in the text, by which the other functions find them again.
std::optional<Lu> lire(const AttributedString &texte, int index)
{
    // An empty text leaves here, so the clamp below has at least one character to work with.
    const std::shared_ptr<TextTableBlock> bloc = blocCase(texte, index);
    if (!bloc || !bloc->table())
        return std::nullopt;
    const TextTable *table = bloc->table().get();
    const int longueur = texte.length();
    const Range p = texte.paragraphRange(Range(std::clamp(index, 0, longueur - 1), 0));
    int debut = p.location, fin = p.location + p.length;
    // debut - 1 is the last character of the paragraph before, so that paragraph joins when its
    // end lies in the table. The forward walk below tests the first character of the next one
    // instead.
    while (debut > 0 && celluleDe(texte, debut - 1, table))
        debut = texte.paragraphRange(Range(debut - 1, 0)).location;
    while (fin < longueur && celluleDe(texte, fin, table)) {
        const Range suivant = texte.paragraphRange(Range(fin, 0));
        fin = suivant.location + suivant.length;
    }
    Lu lu;
    lu.table = bloc->table();
    lu.plage = Range(debut, fin - debut);
    texte.enumerateParagraphs(lu.plage, [&](Range paragraphe, Range, bool &) {
        if (paragraphe.length == 0)
            return;
        // A paragraph is a cell's as soon as one of its characters is (its first ones may lie
        // outside the table after a merge across the table's edge): it is read whole.
        std::shared_ptr<TextTableBlock> b = blocCase(texte, paragraphe.location);
        for (int i = paragraphe.location + 1; !b && i < paragraphe.location + paragraphe.length; ++i)
            b = celluleDe(texte, i, table);
        if (!b)
            return;
        // This table's blocks are taken out because reconstruire adds a new one to each paragraph;
        // with the old one left in, the text would belong to both the old table and the new.
        const AttributedString copie = sansBlocs(texte.attributedSubstring(paragraphe), table);
        // Following paragraphs that share one block object are one cell, and their texts are
        // joined. Two cells with equal positions but separate blocks stay two entries.
        if (!lu.cases.isEmpty() && lu.cases.last().modele == b) {
            MutableAttributedString contenu(lu.cases.last().contenu);
            contenu.append(copie);
            lu.cases.last().contenu = contenu.copy();
        } else {
            lu.cases.append({b->startingRow(), b->startingColumn(), b->rowSpan(), b->columnSpan(), copie, b});
        }
    });
    // The row count comes from the spans, since the cell starting last need not reach lowest: a
    // cell at row 0 with hauteur 3 gives 3 even if the others start at row 1.
    for (const Case &c : lu.cases)
        lu.lignes = std::max(lu.lignes, c.ligne + c.hauteur);
    return lu;
}

// Walks the characters common to the selection and the table and notes the cell of each. The
// result indexes into cases, so it holds as long as that list is not reordered or shortened.
QList<int> casesTouchees(Range plageTable, const QList<Case> &cases, const AttributedString &texte, Range selection)
{
    QList<int> indices;
    auto indiceDe = [&cases](const std::shared_ptr<TextTableBlock> &b) -> int {
        for (int i = 0; i < cases.size(); ++i) {
            if (b && cases.at(i).modele == b)
                return i;
        }
        return -1;
    };
    const int debut = std::max(selection.location, plageTable.location);
    // The end of the selection is exclusive. From 10 with length 5 the last character is 14, so a
    // selection that stops right where the next cell begins does not touch that cell. A caret
    // counts as the character at its place.
    const int dernierSelection = selection.length > 1 ? selection.location + selection.length - 1 : selection.location;
    const int fin = std::min(plageTable.location + plageTable.length - 1, dernierSelection);
    std::shared_ptr<TextTableBlock> precedent;
    for (int i = debut; i <= fin && i < texte.length(); ++i) {
        const std::shared_ptr<TextTableBlock> b = blocCase(texte, i);
        // Characters of the same block follow one another, so the search through the cells is made
        // just once per run.
        if (b == precedent)
            continue;
        precedent = b;
        const int k = indiceDe(b);
        if (k >= 0 && !indices.contains(k))
            indices.append(k);
    }
    // The walk finds nothing for a caret at the very end of the text, past the table's last
    // character. blocCase clamps the index, so the last cell is taken.
    if (indices.isEmpty()) {
        if (const int k = indiceDe(blocCase(texte, selection.location)); k >= 0)
            indices.append(k);
    }
    return indices;
}

// Writes the cells one after another, each paragraph carrying a new block of a new table. The
// cells must already have their final positions and spans; those held by their template blocks are
// ignored.
AttributedString reconstruire(QList<Case> cases, int colonnes, const TextTable &modele, const QMap<int, double> &largeurs)
{
    // Every setting of the old table (its place, header rows, what its file keeps), a new object.
    auto table = std::make_shared<TextTable>(modele);
    // The copied settings still hold the old count, which differs after a column is added or
    // removed.
    table->setNumberOfColumns(colonnes);
    // The operations append new cells at the end of the list, while a table's text runs row by
    // row; the sort puts each cell in its place.
    std::stable_sort(cases.begin(), cases.end(), [](const Case &a, const Case &b) {
        return a.ligne != b.ligne ? a.ligne < b.ligne : a.colonne < b.colonne;
    });
    const ParagraphStyle corps = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    MutableAttributedString resultat;
    for (const Case &c : cases) {
        // With no widths given, the cell keeps its template's. Otherwise a spanning cell adds up
        // its columns and takes in the paddings and borders between them: two columns of 100 give
        // 11.8 + 200 = 211.8.
        double largeur = c.modele->contentWidth();
        if (!largeurs.isEmpty()) {
            largeur = HorsContenu * (c.largeur - 1);
            for (int k = c.colonne; k < c.colonne + c.largeur; ++k)
                largeur += largeurs.value(k, 0);
        }
        // Each cell gets a block of its own, since lire tells cells apart by block object; a
        // shared one would fuse neighbouring cells at the next reading.
        const std::shared_ptr<TextTableBlock> bloc = blocSur(table, c.ligne, c.hauteur, c.colonne, c.largeur, *c.modele, largeur);
        MutableAttributedString contenu(c.contenu);
        // Without a final break, the next cell's first paragraph would run on in this one and a
        // single paragraph would lie in two cells.
        if (contenu.isEmpty() || !contenu.string().endsWith(QLatin1Char('\n')))
            contenu.append(QStringLiteral("\n"), attributsCorps());
        QList<std::pair<Range, ParagraphStyle>> styles;
        contenu.enumerateAttribute(Attr::ParagraphStyle, contenu.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
            // Runs without a paragraph style take the body's, as they need a style to carry the
            // block.
            ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : corps;
            // The block goes last, behind those of any outer table, so that it is the innermost
            // one and blocCase finds it.
            p.textBlocks.append(bloc);
            styles.append({r, p});
        });
        for (const auto &[r, p] : styles)
            contenu.addAttribute(Attr::ParagraphStyle, p, r);
        resultat.append(contenu);
    }
    return resultat.copy();
}

Case caseVide(const AttributedString &reference, const std::shared_ptr<TextTableBlock> &bloc, int ligne, int colonne)
{
    // Built up from the body attributes, with just the named ones taken over from the reference.
    // Anything else its text carries, such as insertion or deletion marks, does not pass to the
    // new cell.
    Attributes a = attributsCorps();
    if (!reference.isEmpty()) {
        const AttributeValue p = reference.attribute(Attr::ParagraphStyle, 0);
        if (p.isParagraphStyle())
            a = a.with(Attr::ParagraphStyle, p);
        // The table's own family, size, colour and style, as the reference cell's paragraph
        // ends with them; never the traits of a bold header row.
        const Attributes marque = reference.attributes(reference.length() - 1);
        if (const AttributeValue police = marque.value(Attr::Font); police.isFont()) {
            const FontDescriptor f = police.font();
            a.insert(Attr::Font, Polices::police(f.family, f.pointSize, false, false));
        }
        for (const QString &cle : {Attr::ForegroundColor, AttributsVL::styleParagraphe()})
            if (marque.contains(cle))
                a.insert(cle, marque.value(cle));
    }
    // A copy of a cell read from a file knows how it was read (its look came from its table's
    // style), and nothing else it kept: none of its properties, nor the controls around it.
    std::shared_ptr<TextTableBlock> modele = bloc;
    // The block is copied before its properties change, because the original is still in use by
    // the cell it came from. A block with no such properties serves as it is.
    if (const auto *k = dynamic_cast<const ProprietesGardees *>(bloc->keptProperties().get())) {
        modele = std::make_shared<TextTableBlock>(*bloc);
        modele->setKeptProperties(k->caseLue() ? std::make_shared<const ProprietesGardees>(QMap<QString, QString>(), nullptr,
                                                                                           nullptr, k->caseLue())
                                               : nullptr);
    }
    // The spans are 1 whatever the template spans, because reconstruire goes by the numbers of the
    // Case and not by those of the block.
    return Case{ligne, colonne, 1, 1, AttributedString(QStringLiteral("\n"), a), modele};
}

// The table is the one at the start of the selection; whatever part of the selection lies beyond
// its range is ignored by casesTouchees.
std::optional<Remplacement> fondCases(const AttributedString &texte, Range selection, const std::optional<QColor> &fond)
{
    std::optional<Lu> lu = lire(texte, selection.location);
    if (!lu || lu->cases.isEmpty())
        return std::nullopt;
    for (int i : casesTouchees(lu->plage, lu->cases, texte, selection)) {
        Case &c = lu->cases[i];
        // A fresh block takes the colour, as the one read still belongs to the text. It hangs on
        // the old table for now; reconstruire moves its look to the new one.
        auto b = blocSur(c.modele->table(), c.ligne, c.hauteur, c.colonne, c.largeur, *c.modele, c.modele->contentWidth());
        b->setBackgroundColor(fond.value_or(QColor()));
        c.modele = b;
    }
    // The empty map leaves the widths as they are.
    return Remplacement{lu->plage, reconstruire(lu->cases, lu->table->numberOfColumns(), *lu->table, {})};
}

// Changes the positions and spans of the cells read, fills the gap an insertion opens with empty
// cells, and has the table rebuilt. Row operations keep the widths; column operations share the
// text width out equally.
std::optional<Remplacement> appliquer(const AttributedString &texte, int index, Operation operation, double largeurTexte,
                                      const std::shared_ptr<const Revision> &insertion)
{
    std::optional<Lu> lu = lire(texte, index);
    const std::shared_ptr<TextTableBlock> C = blocCase(texte, index);
    if (!lu || lu->cases.isEmpty() || !C)
        return std::nullopt;
    QList<Case> &cases = lu->cases;
    const int n = lu->table->numberOfColumns();
    // First row and column of the cell at index. For a merged cell, a deletion therefore acts on
    // its first row or column, not on all those it spans.
    const int R = C->startingRow(), K = C->startingColumn();
    auto egales = [largeurTexte](int colonnes) {
        QMap<int, double> l;
        for (int k = 0; k < colonnes; ++k)
            l.insert(k, largeurEgale(largeurTexte, colonnes));
        return l;
    };

    switch (operation) {
    case Operation::ligneDessus:
    case Operation::ligneDessous: {
        // b is the number the new row will have. For a cell at row 1 spanning 2, above gives 1 and
        // below gives 3, past the whole cell.
        const int b = operation == Operation::ligneDessus ? R : R + C->rowSpan();
        // Cells from b on move down, and cells that run across b grow by one to cover the new row.
        // With b = 2, a cell at row 1 with hauteur 2 becomes 3 high.
        for (Case &c : cases) {
            if (c.ligne >= b)
                ++c.ligne;
            else if (b < c.ligne + c.hauteur)
                ++c.hauteur;
        }
        // Read after the shift: when inserting above, the cell at index has itself moved to R + 1;
        // when inserting below, it is still at R.
        const int reference = operation == Operation::ligneDessus ? R + 1 : R;
        // A copy to search in while cases grows. Appending could invalidate iterators into cases,
        // and the new cells must not serve as models for one another.
        const QList<Case> avant = cases;
        for (int k = 0; k < n;) {
            auto traverse = std::find_if(avant.begin(), avant.end(), [&](const Case &c) {
                return c.ligne < b && b < c.ligne + c.hauteur && c.colonne <= k && k < c.colonne + c.largeur;
            });
            // Columns under a cell stretched across the new row are already covered; a new cell
            // there would overlap it, so the walk jumps past its right edge.
            if (traverse != avant.end()) {
                k = std::max(k + 1, traverse->colonne + traverse->largeur);
                continue;
            }
            // The model is the cell of the reference row that covers this column, so the new cell
            // takes the look of its neighbour. When none starts in that row, the table's first
            // cell stands in.
            auto ref = std::find_if(avant.begin(), avant.end(), [&](const Case &c) {
                return c.ligne == reference && c.colonne <= k && k < c.colonne + c.largeur;
            });
            const Case &modele = ref != avant.end() ? *ref : avant.first();
            cases.append(marquee(caseVide(modele.contenu, modele.modele, b, k), insertion));
            ++k;
        }
        return Remplacement{lu->plage, reconstruire(cases, n, *lu->table, {})};
    }
    case Operation::colonneGauche:
    case Operation::colonneDroite: {
        // f is the number of the new column: for a cell at column 1 spanning 2, left gives 1 and
        // right gives 3.
        const int f = operation == Operation::colonneGauche ? K : K + C->columnSpan();
        // The same shift as for rows: cells lying across f widen, cells from f on move right, and
        // those ending at or before f stay put.
        for (Case &c : cases) {
            if (c.colonne < f && f < c.colonne + c.largeur)
                ++c.largeur;
            else if (c.colonne >= f)
                ++c.colonne;
        }
        const QList<Case> avant = cases;
        for (int j = 0; j < lu->lignes; ++j) {
            // A row already covered at f by a widened cell needs no new one.
            if (std::any_of(avant.begin(), avant.end(), [&](const Case &c) { return couvre(c, j, f); }))
                continue;
            auto ref = std::find_if(avant.begin(), avant.end(), [j](const Case &c) { return c.ligne == j; });
            const Case &modele = ref != avant.end() ? *ref : avant.first();
            cases.append(marquee(caseVide(modele.contenu, modele.modele, j, f), insertion));
        }
        // One more column makes all of them narrower: in a width of 400, going from two to three
        // takes each from 187.2 to about 120.9.
        return Remplacement{lu->plage, reconstruire(cases, n + 1, *lu->table, egales(n + 1))};
    }
    case Operation::supprimerLigne: {
        cases.removeIf([R](const Case &c) { return c.ligne == R && c.hauteur == 1; });
        // Deleting row 1 turns a cell at row 1 with hauteur 3 into one 2 high at the same place,
        // its text kept, while a cell at row 2 moves up to 1.
        for (Case &c : cases) {
            if (c.ligne > R)
                --c.ligne;
            else if (R < c.ligne + c.hauteur)
                --c.hauteur;
        }
        cases.removeIf([](const Case &c) { return c.hauteur < 1; });
        // An empty replacement takes the whole table out of the text.
        if (cases.isEmpty())
            return Remplacement{lu->plage, AttributedString()};
        return Remplacement{lu->plage, reconstruire(cases, n, *lu->table, {})};
    }
    case Operation::supprimerColonne: {
        // Deleting the one column deletes the table; going on would ask for a table of zero
        // columns.
        if (n < 2)
            return Remplacement{lu->plage, AttributedString()};
        cases.removeIf([K](const Case &c) { return c.colonne == K && c.largeur == 1; });
        // As for rows: cells to the right move left, and a cell lying over K loses one column but
        // keeps its text.
        for (Case &c : cases) {
            if (c.colonne > K)
                --c.colonne;
            else if (K < c.colonne + c.largeur)
                --c.largeur;
        }
        cases.removeIf([](const Case &c) { return c.largeur < 1; });
        if (cases.isEmpty())
            return Remplacement{lu->plage, AttributedString()};
        return Remplacement{lu->plage, reconstruire(cases, n - 1, *lu->table, egales(n - 1))};
    }
    }
    return std::nullopt;
}

// Takes the touched cells, widens the choice until it fills a rectangle that cuts through no other
// cell, and replaces them all by one cell over that rectangle.
std::optional<Remplacement> fusionner(const AttributedString &texte, Range selection)
{
    std::optional<Lu> lu = lire(texte, selection.location);
    if (!lu)
        return std::nullopt;
    const QList<int> touchees = casesTouchees(lu->plage, lu->cases, texte, selection);
    if (touchees.size() < 2)
        return std::nullopt;
    // These are indices into lu->cases, which therefore stays unchanged until the cells have been
    // split into elues and autres.
    QSet<int> choisies(touchees.begin(), touchees.end());
    int haut = 0, gauche = 0, bas = 0, droite = 0;
    // Computes the bounds afresh from the chosen cells; bas and droite are exclusive.
    auto rectangle = [&] {
        bool premier = true;
        for (int i : std::as_const(choisies)) {
            const Case &c = lu->cases.at(i);
            haut = premier ? c.ligne : std::min(haut, c.ligne);
            gauche = premier ? c.colonne : std::min(gauche, c.colonne);
            bas = premier ? c.ligne + c.hauteur : std::max(bas, c.ligne + c.hauteur);
            droite = premier ? c.colonne + c.largeur : std::max(droite, c.colonne + c.largeur);
            premier = false;
        }
    };
    rectangle();
    // A cell taken in can push the bounds out and so reach others, hence the repetition until
    // nothing is added. Choosing (0,0) and a cell at (0,1) two rows high gives rows 0 to 2, which
    // brings in (1,0). The set just grows, so the loop ends.
    for (bool ajout = true; ajout;) {
        ajout = false;
        for (int i = 0; i < lu->cases.size(); ++i) {
            const Case &c = lu->cases.at(i);
            if (!choisies.contains(i) && c.ligne < bas && haut < c.ligne + c.hauteur && c.colonne < droite
                && gauche < c.colonne + c.largeur) {
                choisies.insert(i);
                ajout = true;
            }
        }
        rectangle();
    }
    QList<Case> elues, autres;
    for (int i = 0; i < lu->cases.size(); ++i)
        (choisies.contains(i) ? elues : autres).append(lu->cases.at(i));
    // The choice is an unordered set; sorting makes the texts follow in reading order and puts the
    // cell that serves as template first.
    std::stable_sort(elues.begin(), elues.end(), [](const Case &a, const Case &b) {
        return a.ligne != b.ligne ? a.ligne < b.ligne : a.colonne < b.colonne;
    });
    MutableAttributedString contenu;
    // Empty cells add nothing, which spares the merged cell a blank paragraph for each of them. If
    // all are empty, the first one's content is kept with its paragraph style.
    for (const Case &c : elues) {
        if (!estVide(c.contenu))
            contenu.append(c.contenu);
    }
    if (contenu.isEmpty())
        contenu = elues.first().contenu;

    const std::shared_ptr<TextTableBlock> &gabarit = elues.first().modele;
    std::shared_ptr<TextTableBlock> bloc = gabarit;
    // The merged width is the sum of the columns plus the paddings and borders that vanish between
    // them: columns of 100 and 80 give 11.8 + 180 = 191.8.
    double somme = HorsContenu * (droite - gauche - 1);
    bool toutes = true;
    for (int k = gauche; k < droite && toutes; ++k) {
        const std::optional<double> l = largeurColonne(lu->cases, k);
        toutes = l.has_value();
        somme += l.value_or(0);
    }
    // If a column has no single-column cell to measure, the sum would fall short, so the template
    // keeps its own width. The position and spans come from the Case below either way.
    if (toutes)
        bloc = blocSur(gabarit->table(), haut, bas - haut, gauche, droite - gauche, *gabarit, somme);
    autres.append(Case{haut, gauche, bas - haut, droite - gauche, contenu.copy(), bloc});
    return Remplacement{lu->plage, reconstruire(autres, lu->table->numberOfColumns(), *lu->table, {})};
}

std::optional<Remplacement> scinder(const AttributedString &texte, int index)
{
    std::optional<Lu> lu = lire(texte, index);
    const std::shared_ptr<TextTableBlock> bloc = blocCase(texte, index);
    if (!lu || !bloc)
        return std::nullopt;
    // Found by block object, so bloc and lu must come from the same text.
    const auto trouvee = std::find_if(lu->cases.cbegin(), lu->cases.cend(), [&](const Case &c) { return c.modele == bloc; });
    if (trouvee == lu->cases.cend() || (trouvee->hauteur < 2 && trouvee->largeur < 2))
        return std::nullopt;
    // Copies are taken because removing the entry invalidates the iterator. toutes still includes
    // the split cell, which gives its own width to its column when it spans rows alone.
    const Case ancienne = *trouvee;
    const QList<Case> toutes = lu->cases;
    lu->cases.removeAt(trouvee - lu->cases.cbegin());
    const double W = ancienne.modele->contentWidth();
    for (int j = ancienne.ligne; j < ancienne.ligne + ancienne.hauteur; ++j) {
        for (int k = ancienne.colonne; k < ancienne.colonne + ancienne.largeur; ++k) {
            // Each new cell takes the width another cell shows for its column, else an equal share
            // of the old one: 211.8 over two columns gives 105.9.
            const double largeur = largeurColonne(toutes, k).value_or(W / ancienne.largeur);
            auto b = blocSur(ancienne.modele->table(), j, 1, k, 1, *ancienne.modele, largeur);
            Case c = caseVide(ancienne.contenu, b, j, k);
            // (The first is the cell split, with all it kept of its file.)
            if (j == ancienne.ligne && k == ancienne.colonne) {
                // The whole text goes to the top left cell, and the others stay empty. The block
                // is set again because caseVide strips most of its kept properties.
                c.contenu = ancienne.contenu;
                c.modele = b;
            }
            lu->cases.append(c);
        }
    }
    return Remplacement{lu->plage, reconstruire(lu->cases, lu->table->numberOfColumns(), *lu->table, {})};
}

// Without a revision this is a plain appliquer. Additions are made at once with their text marked.
// Deletions leave the table's structure alone and mark the text of the doomed cells, except in the
// two cases below that apply at once.
std::optional<Remplacement> appliquerSuivi(const AttributedString &texte, int index, Operation operation,
                                           double largeurTexte, const std::shared_ptr<const Revision> &revision)
{
    if (!revision)
        return appliquer(texte, index, operation, largeurTexte);
    if (operation != Operation::supprimerLigne && operation != Operation::supprimerColonne)
        return appliquer(texte, index, operation, largeurTexte, revision);
    std::optional<Lu> lu = lire(texte, index);
    const std::shared_ptr<TextTableBlock> C = blocCase(texte, index);
    if (!lu || lu->cases.isEmpty() || !C)
        return std::nullopt;
    // The cells the deletion takes away (a cell spanning more rows or columns only shrinks).
    const bool ligne = operation == Operation::supprimerLigne;
    const int R = C->startingRow(), K = C->startingColumn();
    // Removing the last row or column removes the table, so all its cells are to be marked.
    const bool tout = ligne ? lu->lignes < 2 : lu->table->numberOfColumns() < 2;
    const QHash<const TextTableBlock *, Range> plages = plagesDesCases(texte, *lu);
    QList<Range> otees;
    for (const Case &c : std::as_const(lu->cases)) {
        // The same test appliquer uses to drop cells; the two must stay in step, or the marks
        // would show something other than what a direct deletion removes.
        if (tout || (ligne ? c.ligne == R && c.hauteur == 1 : c.colonne == K && c.largeur == 1))
            otees.append(plages.value(c.modele.get()));
    }
    // Where just spanning cells cross the row or column, no text goes and there is nothing to
    // mark: the spans shrink at once.
    if (otees.isEmpty())
        return appliquer(texte, index, operation, largeurTexte);
    // One cell that is not wholly this author's insertion is enough to have all of them marked
    // instead of removed.
    if (std::all_of(otees.begin(), otees.end(), [&](Range r) { return insereePar(texte, r, revision->auteur()); }))
        return appliquer(texte, index, operation, largeurTexte);
    MutableAttributedString copie(texte.attributedSubstring(lu->plage));
    for (const Range &r : std::as_const(otees)) {
        // The copy begins at the table's start, so ranges are shifted: with the table at 50, a
        // cell at 62 lies at 12.
        const Range local(r.location - lu->plage.location, r.length);
        QList<Range> libres;
        // Runs already struck keep the deletion they carry, with its own revision; the new one
        // goes just to the runs without any. They are collected first so that marking does not
        // disturb the walk.
        copie.enumerateAttribute(AttributsVL::suppression(), local, 0, [&](const AttributeValue &v, Range run, bool &) {
            if (!v.isValid())
                libres.append(run);
        });
        for (const Range &run : std::as_const(libres))
            copie.addAttribute(AttributsVL::suppression(), revision, run);
    }
    return Remplacement{lu->plage, copie.copy()};
}

// A cell counts in a row or column when it starts there; one that merely spans into it is neither
// tested nor returned.
QList<Range> cellesMarquees(const AttributedString &texte, int index, const AttributeKey &cle)
{
    const std::optional<Lu> lu = lire(texte, index);
    const std::shared_ptr<TextTableBlock> C = blocCase(texte, index);
    if (!lu || !C || C->table() != lu->table)
        return {};
    const QHash<const TextTableBlock *, Range> plages = plagesDesCases(texte, *lu);
    if (!toutMarque(texte, plages.value(C.get()), cle))
        return {};
    // The row is tried first, so in a table marked throughout the answer is the row of the cell,
    // not its column.
    for (const bool parLigne : {true, false}) {
        QList<Range> autres;
        bool toutes = true;
        for (const Case &c : lu->cases) {
            if (parLigne ? c.ligne != C->startingRow() : c.colonne != C->startingColumn())
                continue;
            const Range r = plages.value(c.modele.get());
            toutes = toutes && toutMarque(texte, r, cle);
            autres.append(r);
        }
        // The cell at index is itself in each group, so one failed neighbour is what sends the
        // search on to the column, then to the cell alone.
        if (toutes && !autres.isEmpty()) {
            std::sort(autres.begin(), autres.end(), [](Range a, Range b) { return a.location < b.location; });
            return autres;
        }
    }
    return {plages.value(C.get())};
}

// Compares, table by table, the grid positions covered before and after. Tables are matched by
// their TextTable object, so apres must still carry the objects of avant; a rebuilt table would
// not be recognised.
AttributedString recomposer(const AttributedString &avant, const AttributedString &apres, double largeurTexte)
{
    // The grids the tables had before.
    QHash<const TextTable *, Couverture> grilles;
    for (const Lu &lu : tablesDe(avant))
        grilles.insert(lu.table.get(), couverture(lu));
    if (grilles.isEmpty())
        return apres;
    QList<Lu> tables = tablesDe(apres);
    // Tables without a counterpart in avant have no former grid to be compared with and are left
    // as they are.
    tables.removeIf([&](const Lu &lu) { return !grilles.contains(lu.table.get()); });
    MutableAttributedString resultat(apres);
    // From last to first: the ranges were read in apres, and a replacement of another length
    // shifts just what follows it, so those still to come stay valid.
    for (auto t = tables.crbegin(); t != tables.crend(); ++t) {
        const Couverture &ancienne = grilles[t->table.get()];
        const Couverture nouvelle = couverture(*t);
        // With the same places covered, the table keeps its text and its block objects.
        if (nouvelle.cases == ancienne.cases)
            continue;
        // Rows and columns that had cells and have none left go; the others are numbered again.
        QList<int> lignes, colonnes;
        // Maps old row numbers to new ones, -1 for a row that goes. If row 1 of three loses its
        // cells, this gives 0, -1, 1. A row that had no cell before either is kept.
        for (int j = 0, n = 0; j < std::max(ancienne.lignes, nouvelle.lignes); ++j)
            lignes.append(nouvelle.ligne(j) || !ancienne.ligne(j) ? n++ : -1);
        for (int k = 0, n = 0; k < std::max(ancienne.colonnes, nouvelle.colonnes); ++k)
            colonnes.append(nouvelle.colonne(k) || !ancienne.colonne(k) ? n++ : -1);
        const int nColonnes = int(std::count_if(colonnes.begin(), colonnes.end(), [](int k) { return k >= 0; }));
        QList<Case> cases = t->cases;
        if (cases.isEmpty() || nColonnes == 0) {
            resultat.replaceCharacters(t->plage, AttributedString());
            continue;
        }
        // Just the starting positions change. A row or column under a spanning cell is covered and
        // so stays, which means the spans still hold.
        for (Case &c : cases) {
            c.ligne = lignes.value(c.ligne, c.ligne);
            c.colonne = colonnes.value(c.colonne, c.colonne);
        }
        // A place covered before and by nothing now, in a row and a column that stay: an empty cell.
        const QList<Case> restantes = cases;
        // The set comes in no particular order, which is harmless since reconstruire sorts the
        // cells. ancienne and nouvelle use the old numbers, while cases already has the new ones,
        // hence lj and ck.
        for (const auto &[j, k] : ancienne.cases) {
            if (nouvelle.cases.contains({j, k}) || lignes.value(j, -1) < 0 || colonnes.value(k, -1) < 0)
                continue;
            const int lj = lignes[j], ck = colonnes[k];
            if (std::any_of(cases.begin(), cases.end(), [&](const Case &c) { return couvre(c, lj, ck); }))
                continue;
            // The model is sought among the cells that survived, not among those just added: one
            // starting in the same row, else the first of the table.
            auto ref = std::find_if(restantes.begin(), restantes.end(), [lj](const Case &c) { return c.ligne == lj; });
            const Case &modele = ref != restantes.end() ? *ref : restantes.first();
            cases.append(caseVide(modele.contenu, modele.modele, lj, ck));
        }
        // Widths are shared out anew when the column count differs from the declared one;
        // otherwise the map stays empty and each cell keeps its width.
        QMap<int, double> largeurs;
        if (nColonnes != t->table->numberOfColumns())
            for (int k = 0; k < nColonnes; ++k)
                largeurs.insert(k, largeurEgale(largeurTexte, nColonnes));
        resultat.replaceCharacters(t->plage, reconstruire(cases, nColonnes, *t->table, largeurs));
    }
    return resultat.copy();
}

} // namespace Tableaux
