// The table commands: a new table, rows and columns, merged and split cells, shading, deletion.
// Each rebuilds the whole table over its old range as one undo step.

#include "app/editor/Editeur.h"

#include "Word/polices/Polices.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/ZoneTexte.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

QString nomAction(const char *texte)
{
    return QCoreApplication::translate("Localizable", texte);
}

int debutSelection(const Editeur &e)
{
    const ZoneTexte *z = e.zoneActive();
    return z ? z->selectedRange().location : 0;
}

Range selection(const Editeur &e)
{
    const ZoneTexte *z = e.zoneActive();
    return z ? z->selectedRange() : Range(0, 0);
}

double largeurTexte(const Manuscrit &m)
{
    const FormatPage &f = m.format();
    return f.taille.width() - f.marges.left - f.marges.right;
}

} // namespace

void Editeur::insererTableau(int lignes, int colonnes)
{
    lignes = std::max(lignes, 1);
    colonnes = std::max(colonnes, 1);
    // A table in a cell would split the table around it: refused. With changes tracked the
    // selection stays, struck, and the table goes after it: where the selection ends.
    const auto ici = [this](const ZoneTexte &z) {
        const Range s = z.selectedRange();
        return suiviModifications() ? s.end() : s.location;
    };
    if (const ZoneTexte *z = zoneActive(); z && manuscrit()->texte().length() > 0
        && Tableaux::blocCase(manuscrit()->texte(), std::min(ici(*z), manuscrit()->texte().length() - 1))) {
        emit refus(QCoreApplication::translate("Localizable", "Un tableau ne peut pas être inséré dans une case."));
        return;
    }
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(colonnes);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);
    // Its bold first row is its header: drawn again at the top of each sheet it goes on to,
    // and saved as such.
    if (lignes > 1)
        table->setHeaderRowCount(1);

    const Attributes corps = StyleParagraphe(StyleParagraphe::corps).attributs();
    const TextStorage &t = manuscrit()->texte();
    MutableAttributedString texte;
    // The table starts its own paragraph: in place of the selection, a break before it when the
    // text there does not end one. With changes tracked the column puts the break in once the
    // selection is struck (what the author had typed goes, its break with it).
    // The empty last line of the text (the caret after the last break, or in an empty text)
    // stays after the table as the paragraph that follows it: no other one is added (not over
    // a tracked selection, whose own text may take that line's break with it).
    bool ligneFinale = false;
    if (const ZoneTexte *z = zoneActive()) {
        const Range selection = z->selectedRange();
        const int debut = ici(*z);
        if (!suiviModifications() && debut > 0 && debut <= t.length() && t.characterAt(debut - 1) != QLatin1Char('\n'))
            texte.append(QStringLiteral("\n"), corps);
        ligneFinale = debut >= t.length() && selection.end() >= t.length() && (selection.length == 0 || !suiviModifications())
                      && (t.length() == 0 || t.characterAt(t.length() - 1) == QLatin1Char('\n'));
    }
    ParagraphStyle cellule = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    cellule.paragraphSpacing = 0;
    const double largeur = Tableaux::largeurEgale(largeurTexte(*manuscrit()), colonnes);
    for (int r = 0; r < lignes; ++r) {
        for (int c = 0; c < colonnes; ++c) {
            auto bloc = std::make_shared<TextTableBlock>(table, r, 1, c, 1);
            bloc->setContentWidth(largeur, TextBlock::Absolute);
            bloc->setWidth(Tableaux::Bordure, TextBlock::Absolute, TextBlock::Border);
            bloc->setBorderColor(Tableaux::couleurBordure());
            bloc->setWidth(Tableaux::Marge, TextBlock::Absolute, TextBlock::Padding);
            ParagraphStyle p = cellule;
            p.textBlocks = {bloc};
            Attributes a = corps.with(Attr::ParagraphStyle, p);
            if (r == 0)
                a = a.with(Attr::Font, Polices::police(QStringLiteral("Calibri"), 12, true, false));
            texte.append(QStringLiteral("\n"), a);
        }
    }
    if (!ligneFinale)
        texte.append(QStringLiteral("\n"), corps);
    insererTexte(texte.copy(), nomAction("Tableau"));
    // The caret in the first cell, ready for its text (the cells, and the paragraph after them
    // unless the last line is that paragraph, end where the insertion ends).
    if (ZoneTexte *z = zoneActive()) {
        const int fin = z->selectedRange().location;
        const int premiere = fin - lignes * colonnes - (ligneFinale ? 0 : 1);
        if (premiere >= 0 && premiere < t.length() && Tableaux::blocCase(t, premiere)) {
            z->setSelectedRange(Range(premiere, 0));
            actualiserEtat();
        }
    }
}

bool Editeur::tabulationDansTableau(bool arriere)
{
    ZoneTexte *z = zoneActive();
    const TextStorage &t = manuscrit()->texte();
    if (!z || z->selectedRange().location > t.length())
        return false;
    const int caret = std::min(z->selectedRange().location, std::max(0, t.length() - 1));
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(t, caret);
    const std::shared_ptr<TextTableBlock> bloc = Tableaux::blocCase(t, caret);
    if (!lu || !bloc || lu->cases.isEmpty())
        return false;
    // The cells in text order with where each starts.
    QList<int> debuts;
    std::shared_ptr<TextTableBlock> precedent;
    int ici = -1;
    t.enumerateParagraphs(lu->plage, [&](Range p, Range, bool &) {
        const std::shared_ptr<TextTableBlock> b = Tableaux::blocCase(t, p.location);
        if (!b || b == precedent || b->table() != lu->table)
            return;
        precedent = b;
        if (b == bloc)
            ici = int(debuts.size());
        debuts.append(p.location);
    });
    if (ici < 0)
        return false;
    if (arriere) {
        if (ici > 0)
            z->setSelectedRange(Range(debuts.at(ici - 1), 0));
        actualiserEtat();
        return true;
    }
    if (ici + 1 < debuts.size()) {
        z->setSelectedRange(Range(debuts.at(ici + 1), 0));
        actualiserEtat();
        return true;
    }
    // The last cell: a new row below, the caret in its first cell.
    const int ligne = bloc->startingRow() + bloc->rowSpan();
    modifierTableau(Tableaux::Operation::ligneDessous);
    // The table rebuilt, the view is asked for again (a layout may have taken that one away).
    z = zoneActive();
    if (!z)
        return true;
    const int debut = std::min(z->selectedRange().location, std::max(0, t.length() - 1));
    if (const std::optional<Tableaux::Lu> nouveau = Tableaux::lire(t, debut)) {
        int premiere = -1;
        t.enumerateParagraphs(nouveau->plage, [&](Range p, Range, bool &fin) {
            const std::shared_ptr<TextTableBlock> b = Tableaux::blocCase(t, p.location);
            if (b && b->startingRow() == ligne && b->startingColumn() == 0) {
                premiere = p.location;
                fin = true;
            }
        });
        if (premiere >= 0)
            z->setSelectedRange(Range(premiere, 0));
    }
    actualiserEtat();
    return true;
}

bool Editeur::remplacerSansSuivi(ZoneTexte &z, Range plage, const AttributedString &texte, const QString &nom)
{
    const TextStorage &t = manuscrit()->texte();
    if (!z.canChangeText(plage, texte.string()))
        return false;
    z.breakUndoCoalescing();
    {
        Manuscrit::Edition etape(*manuscrit(), nom);
        z.replaceText(plage, texte);
    }
    z.setSelectedRange(Range(std::min(plage.location, t.length()), 0));
    return true;
}

void Editeur::modifierTableau(Tableaux::Operation operation)
{
    const TextStorage &t = manuscrit()->texte();
    const int debut = debutSelection(*this);
    const std::shared_ptr<TextTableBlock> bloc = Tableaux::blocCase(t, debut);
    if (!bloc)
        return;
    ZoneTexte *zone = zoneActive();
    // Tracked: the table stays one table, its new cells marked inserted and the cells taken
    // away marked deleted; the table itself is replaced untracked (its old copy is not struck).
    const bool suivi = suiviModifications() && zone;
    const std::optional<Tableaux::Remplacement> r =
        suivi ? Tableaux::appliquerSuivi(t, debut, operation, largeurTexte(*manuscrit()), zone->revisionCourante())
              : Tableaux::appliquer(t, debut, operation, largeurTexte(*manuscrit()));
    if (!r)
        return;
    int ligne = bloc->startingRow(), colonne = bloc->startingColumn();
    const bool reste = suivi && r->texte.length() == r->plage.length && !r->texte.isEmpty();  // struck, not gone
    switch (operation) {
    case Tableaux::Operation::ligneDessus: ++ligne; break;
    case Tableaux::Operation::colonneGauche: ++colonne; break;
    case Tableaux::Operation::supprimerLigne: ligne = reste ? ligne : std::max(0, ligne - 1); break;
    case Tableaux::Operation::supprimerColonne: colonne = reste ? colonne : std::max(0, colonne - 1); break;
    default: break;
    }
    const int avant = t.length();
    if (suivi) {
        if (!remplacerSansSuivi(*zone, r->plage, r->texte, Tableaux::nomAction(operation)))
            return;
    } else {
        remplacerPlage(r->plage, r->texte, Tableaux::nomAction(operation));
    }
    if (t.length() == avant - r->plage.length + r->texte.length() && !r->texte.isEmpty()) {
        // Back into the cell that holds the target row and column.
        int caret = r->plage.location;
        r->texte.enumerateParagraphs(r->texte.fullRange(), [&](Range p, Range, bool &stop) {
            const std::shared_ptr<TextTableBlock> b = Tableaux::blocCase(r->texte, p.location);
            if (b && b->startingRow() <= ligne && ligne < b->startingRow() + b->rowSpan() && b->startingColumn() <= colonne
                && colonne < b->startingColumn() + b->columnSpan()) {
                caret = r->plage.location + p.location;
                stop = true;
            }
        });
        if (ZoneTexte *z = zoneActive())
            z->setSelectedRange(Range(std::min(caret, t.length()), 0));
    }
    actualiserEtat();
}

void Editeur::supprimerTableau()
{
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(manuscrit()->texte(), debutSelection(*this));
    if (lu)
        remplacerPlage(lu->plage, AttributedString(), nomAction("Supprimer le tableau"));
}

void Editeur::appliquerFondCases(const std::optional<QColor> &fond)
{
    const Range sel = selection(*this);
    if (const auto r = Tableaux::fondCases(manuscrit()->texte(), sel, fond)) {
        remplacerTableau(*r, nomAction("Fond des cases"));
        if (ZoneTexte *z = zoneActive())
            z->setSelectedRange(Range(std::min(sel.location, manuscrit()->texte().length()), 0));
        actualiserEtat();
    }
}

void Editeur::remplacerTableau(const Tableaux::Remplacement &r, const QString &nom)
{
    // Merged and split cells are not tracked changes (as in the usual word processors): the
    // table is rebuilt in place, its text keeping its marks, never struck beside a new copy.
    if (ZoneTexte *z = zoneActive(); z && suiviModifications())
        remplacerSansSuivi(*z, r.plage, r.texte, nom);
    else
        remplacerPlage(r.plage, r.texte, nom);
}

void Editeur::fusionnerCases()
{
    if (const auto r = Tableaux::fusionner(manuscrit()->texte(), selection(*this)))
        remplacerTableau(*r, nomAction("Fusionner les cases"));  // caret at the table's start
}

void Editeur::scinderCase()
{
    const int debut = debutSelection(*this);
    if (const auto r = Tableaux::scinder(manuscrit()->texte(), debut)) {
        remplacerTableau(*r, nomAction("Scinder la case"));
        if (ZoneTexte *z = zoneActive())
            z->setSelectedRange(Range(std::min(debut, manuscrit()->texte().length()), 0));
        actualiserEtat();
    }
}
