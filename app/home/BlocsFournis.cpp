// The four built-in blocks: a framed note, a signature, and for bridge players a deal diagram
// and an auction table. They have no file and are made anew at each reload.

#include "app/home/Bibliotheque.h"

#include "app/editor/StyleParagraphe.h"

#include <QCoreApplication>
#include <functional>
#include <optional>

namespace {

// The French text is itself the translation key and is what shows when no translation is found, so
// changing a string here also means changing its key.
QString fr(const char *texte) { return QCoreApplication::translate("Localizable", texte); }

// The Unicode line separator starts a new line without ending the paragraph, so several lines
// share one paragraph style and one table cell.
const QChar Ligne(0x2028);

const QColor &rougeCartes()
{
    static const QColor c = QColor::fromRgbF(0.84f, 0.16f, 0.16f);
    return c;
}

// The string with the attributes over its whole length; hearts and diamonds in red (spades and
// clubs keep the text colour).
AttributedString texteCartes(const QString &texte, const Attributes &attributs)
{
    MutableAttributedString s(texte, attributs);
    // Works on one UTF-16 unit at a time, which is enough because both red suits are single units.
    // The colour is laid over the attributes given for the whole string.
    for (int i = 0; i < texte.size(); ++i)
        if (texte[i] == QChar(0x2665) || texte[i] == QChar(0x2666))
            s.addAttribute(Attr::ForegroundColor, rougeCartes(), Range(i, 1));
    return s.copy();
}

// A new paragraph style: default tab interval 35.4 pt, no tab stops.
ParagraphStyle paragrapheNeuf()
{
    ParagraphStyle p;
    p.defaultTabInterval = intervalleTabulations();
    p.tabStops.clear();
    return p;
}

// The attributes of a built-in style with its paragraph style replaced.
Attributes avecParagraphe(StyleParagraphe style, const ParagraphStyle &p)
{
    return style.attributs().with(Attr::ParagraphStyle, p);
}

// The final newline is part of the styled string, so the paragraph's end carries the same style as
// its text. apres is the space below, in points.
AttributedString paragraphe(StyleParagraphe style, const QString &texte, double apres)
{
    ParagraphStyle p = paragrapheNeuf();
    p.lineHeightMultiple = 1.15;
    p.paragraphSpacing = apres;
    return texteCartes(texte + QLatin1Char('\n'), avecParagraphe(style, p));
}

// What tells the three grids apart.
struct Grille {
    // Border width of a cell, in points; 0 for a cell without a visible frame.
    std::function<double(int ligne, int colonne)> trait;
    // Background of a whole row; none leaves its cells unfilled.
    std::function<std::optional<QColor>(int ligne)> fond;
    std::function<TextAlignment(int ligne, int colonne)> alignement;
    // Whether a whole row is set in bold.
    std::function<bool(int ligne)> gras;
};

// One table: fixed layout, collapsed borders, one cell per string, each cell's text a body
// paragraph of its own that carries the cell as its only text block.
AttributedString grille(const QList<QStringList> &lignes, const QList<double> &largeurs, const Grille &g)
{
    // One table object shared by all the cells: holding the same pointer is what makes them cells
    // of one table.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(int(largeurs.size()));
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);
    MutableAttributedString texte;
    for (int r = 0; r < lignes.size(); ++r) {
        // A row may be shorter than largeurs, which leaves it with fewer cells; strings beyond the
        // last width are dropped.
        for (int c = 0; c < lignes[r].size() && c < largeurs.size(); ++c) {
            auto cellule = std::make_shared<TextTableBlock>(table, r, 1, c, 1);
            cellule->setContentWidth(largeurs[c], TextBlock::Absolute);
            cellule->setWidth(g.trait(r, c), TextBlock::Absolute, TextBlock::Border);
            cellule->setBorderColor(QColor::fromRgbF(0.6f, 0.6f, 0.62f));
            cellule->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
            cellule->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
            cellule->setWidth(3, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY);
            cellule->setWidth(3, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxY);
            cellule->setVerticalAlignment(TextBlock::Middle);
            if (const std::optional<QColor> fond = g.fond(r))
                cellule->setBackgroundColor(*fond);

            ParagraphStyle p = paragrapheNeuf();
            // No paragraph spacing, so the distance between text and border comes from the cell's
            // padding alone.
            p.paragraphSpacing = 0;
            p.lineHeightMultiple = 1.0;
            p.alignment = g.alignement(r, c);
            p.textBlocks = {cellule};
            Attributes a = avecParagraphe(StyleParagraphe::corps, p);
            if (g.gras(r)) {
                // Bold is set on a copy of the body font, so family and size stay those of the
                // body style.
                FontDescriptor police = StyleParagraphe(StyleParagraphe::corps).police();
                police.bold = true;
                a = a.with(Attr::Font, police);
            }
            // The newline is added even to an empty string: an empty cell still needs one
            // paragraph to carry its block, or it would be missing from the grid.
            texte.append(texteCartes(lignes[r][c] + QLatin1Char('\n'), a));
        }
    }
    return texte.copy();
}

AttributedString encadre()
{
    MutableAttributedString t(grille({{fr("Texte encadré : un point important, une remarque, un rappel.")}}, {430},
                                     {.trait = [](int, int) { return 0.5; },
                                      .fond = [](int) { return std::optional(QColor::fromRgbF(0.87f, 0.95f, 0.94f)); },
                                      .alignement = [](int, int) { return TextAlignment::Left; },
                                      .gras = [](int) { return false; }}));
    ParagraphStyle p = paragrapheNeuf();
    p.lineHeightMultiple = 1.15;
    p.paragraphSpacing = 8;
    // An ordinary paragraph after the frame, without a text block, so the inserted block ends
    // outside the table and what is typed there is not framed.
    t.append(AttributedString(QStringLiteral("\n"), avecParagraphe(StyleParagraphe::corps, p)));
    return t.copy();
}

AttributedString signature()
{
    MutableAttributedString t;
    t.append(paragraphe(StyleParagraphe::corps, fr("Bien cordialement,"), 24));
    t.append(paragraphe(StyleParagraphe::corps, fr("[Prénom Nom]"), 8));
    t.append(paragraphe(StyleParagraphe::sousTitre, fr("[Fonction] · [téléphone] · [courriel]"), 16));
    return t.copy();
}

AttributedString diagrammeDonne()
{
    // One sample hand of four lines, repeated at the four seats. Only the ♥ and ♦ signs turn red,
    // in texteCartes; the card values keep the text colour.
    const QString main = fr("♠ [A R 5]\u2028♥ [D 10 4]\u2028♦ [V 9 8]\u2028♣ [7 6 3 2]");
    // Seat name and hand form a single five-line paragraph, as grille expects one string for each
    // cell.
    auto siege = [&](const char *nom) { return fr(nom) + Ligne + main; };
    const QString rose = QStringList{QStringLiteral("N"), QStringLiteral("O       E"), QStringLiteral("S")}.join(Ligne);
    // The middle of the 3 × 3 grid, row 1 and column 1 counted from 0, which holds the compass. It
    // alone has a border and centred text.
    auto centre = [](int r, int c) { return r == 1 && c == 1; };
    // The four corners are empty strings and still become cells, which keeps North and South over
    // the middle column. The lambdas may capture centre by reference because grille calls them
    // only before it returns.
    return grille({{QString(), siege("Nord"), QString()},
                   {siege("Ouest"), rose, siege("Est")},
                   {QString(), siege("Sud"), QString()}},
                  {130, 130, 130},
                  {.trait = [&](int r, int c) { return centre(r, c) ? 0.5 : 0.0; },
                   .fond = [](int) { return std::optional<QColor>(); },
                   .alignement = [&](int r, int c) { return centre(r, c) ? TextAlignment::Center : TextAlignment::Left; },
                   .gras = [](int) { return false; }});
}

AttributedString tableauEncheres()
{
    const QString passe = fr("[passe]");
    // Columns run West, North, East, South, and the bidding reads left to right, row by row. South
    // opens 1♥, so the three cells before it stay empty. Then come pass, 2♣, pass, 2♥, pass, 4♥,
    // and the passes of East, South and West, which end the auction. A changed bid has to keep
    // that order.
    return grille({{fr("Ouest"), fr("Nord"), fr("Est"), fr("Sud")},
                   {QString(), QString(), QString(), QStringLiteral("[1♥]")},
                   {passe, QStringLiteral("[2♣]"), passe, QStringLiteral("[2♥]")},
                   {passe, QStringLiteral("[4♥]"), passe, passe},
                   {passe, QString(), QString(), QString()}},
                  {95, 95, 95, 95},
                  {.trait = [](int, int) { return 0.5; },
                   .fond = [](int r) {
                       return r == 0 ? std::optional(QColor::fromRgbF(0.92f, 0.95f, 0.95f)) : std::nullopt;
                   },
                   .alignement = [](int, int) { return TextAlignment::Center; },
                   .gras = [](int r) { return r == 0; }});
}

}  // namespace

QList<Bloc> Bibliotheque::blocsFournis()
{
    // charger puts these ahead of the user's blocks in this order. The names are translated but
    // the identifiers are not, and the final true is what makes supprimer refuse them.
    return {
        {QStringLiteral("fourni-encadre"), fr("Encadré"), encadre(), true},
        {QStringLiteral("fourni-signature"), fr("Signature"), signature(), true},
        {QStringLiteral("fourni-donne"), fr("Diagramme de donne (bridge)"), diagrammeDonne(), true},
        {QStringLiteral("fourni-encheres"), fr("Tableau d'enchères (bridge)"), tableauEncheres(), true},
    };
}
