/*
 * Converts styled text to and from the forms a clipboard, a drop or a file carries: HTML, plain
 * text, pictures and local files. On the way in, depuisDonnees tries the offered forms in a fixed
 * order and hands them to depuisHtml, image or fichier, which return attributed text fitted to the
 * typing attributes and the column. HTML is first parsed by Qt into a rich text document, which
 * LecteurHtml then walks, turning pixels into points. On the way out, EcrivainHtml and texteBrut
 * go through the paragraphs in order, opening and closing tables, lists and lines as the paragraph
 * styles change.
 */
#include "app/editor/EchangeTexte.h"

#include "app/layout/Listes.h"
#include "app/editor/MarquesDocument.h"
#include "app/editor/StyleParagraphe.h"
#include "app/editor/Tableaux.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "platform/text/ImageDecoding.h"
#include "platform/text/TextAttachment.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace EchangeTexte {

namespace {

// ---- in: common ----------------------------------------------------------------------------------

// An HTML document that never loads anything it names (style sheets, pictures, backgrounds):
// pictures are taken from data URLs only, by the reader below.
class DocumentSansRessources : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// The bytes of a local file of at most max bytes; none otherwise.
std::optional<QByteArray> lireFichierLocal(const QString &chemin, qsizetype max)
{
    const QFileInfo info(chemin);
    // A cheap first test on the size the file system reports, so that a huge file is not read at
    // all; folders and missing files stop here too.
    if (!info.isFile() || info.size() > max)
        return std::nullopt;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than allowed, so that a file that grew since the test above is
    // noticed: with max at 1000, getting 1001 bytes means too long, while exactly 1000 is
    // accepted.
    QByteArray octets = f.read(max + 1);
    if (octets.size() > max)
        return std::nullopt;
    return octets;
}

// Text as it may stand in the document: line ends as paragraph ends, no NUL, no object
// replacement character without its picture, no control character but tab and line feed.
QString texteNettoye(QString texte)
{
    // Pairs go first: were lone carriage returns replaced before them, a\r\nb would give two line
    // ends instead of one.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString propre;
    propre.reserve(texte.size());
    for (QChar c : std::as_const(texte)) {
        const ushort u = c.unicode();
        // U+2028 passes this test, and the HTML reader relies on it: its line breaks inside a
        // paragraph come through here as that character.
        if (u == 0xFFFC || (u < 0x20 && u != '\t' && u != '\n'))
            continue;
        propre.append(c);
    }
    return propre;
}

// Spans of tables written in the HTML itself brought within ColonnesMax, before Qt builds the
// grid they ask for.
QString spansBornes(const QString &html)
{
    // Group 1 is the attribute up to its number, with the quote if there is one, and group 2 the
    // digits alone, so the loop can copy the first untouched and replace the second.
    static const QRegularExpression span(QStringLiteral("((?:col|row)span\\s*=\\s*[\"']?\\s*)(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString sortie;
    qsizetype depuis = 0;
    auto it = span.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        sortie += QStringView(html).mid(depuis, m.capturedStart(2) - depuis);
        bool ok = false;
        // Six digits at most are read, which keeps the conversion in range: 9999999 is read as
        // 999999, then clamped between 1 and ColonnesMax, and 0 becomes 1. Row spans get the same
        // bound as column spans.
        const qlonglong n = m.capturedView(2).left(6).toLongLong(&ok);
        sortie += QString::number(ok ? std::clamp<qlonglong>(n, 1, ColonnesMax) : 1);
        depuis = m.capturedEnd(2);
    }
    // A match holds at least the attribute's name, so depuis leaves 0 at the first one; still 0
    // means that nothing was found and the text can go back as it came.
    if (depuis == 0)
        return html;
    sortie += QStringView(html).mid(depuis);
    return sortie;
}

// ---- in: HTML --------------------------------------------------------------------------------------

// Points in a CSS pixel.
constexpr double PointsParPixel = 0.75;
// The font sizes a run may take from HTML, as a document holds them.
constexpr double TailleMin = 1, TailleMax = 1638;

// The colour of a brush the HTML gave, none when it gave none.
std::optional<QColor> couleurDonnee(const QTextFormat &f, int propriete)
{
    if (!f.hasProperty(propriete))
        return std::nullopt;
    // The property may be there and still say nothing: no brush, an invalid colour or a fully
    // transparent one counts as not given, so that the caller keeps the colour it had.
    const QBrush b = f.brushProperty(propriete);
    if (b.style() == Qt::NoBrush || !b.color().isValid() || b.color().alpha() == 0)
        return std::nullopt;
    return b.color();
}

// The size of a run's text in points, none when the HTML left it to its surroundings: a size in
// points or pixels, or one of the seven sizes of the old font element (small, big…).
std::optional<double> tailleDonnee(const QTextCharFormat &f)
{
    std::optional<double> t;
    // Points win over pixels, and pixels over the relative size. A size of 0 or less is passed
    // over and the next form is tried.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        t = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        t = f.intProperty(QTextFormat::FontPixelSize) * PointsParPixel;
    else if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
        // The adjustment is relative to normal text, which stands at index 2: -1 gives 10 points,
        // 0 gives 12, 1 gives 13.5. Values outside the table take its nearest end, so 6 gives 36.
        static constexpr double tailles[] = {7.5, 10, 12, 13.5, 18, 24, 36};
        t = tailles[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6)];
    }
    if (t)
        t = std::clamp(*t, TailleMin, TailleMax);
    return t;
}

// The first family a run names that is a font, not a kind of font or a system's own alias
// (sans-serif, system-ui, -apple-system…), under the name the document keeps it by.
std::optional<QString> familleDonnee(const QTextCharFormat &f)
{
    // The list of families is asked first; the single family name serves when that list is empty.
    QStringList familles = f.fontFamilies().toStringList();
    if (familles.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
        familles << f.stringProperty(QTextFormat::FontFamily);
    static const QStringList generiques = {QStringLiteral("serif"),     QStringLiteral("sans-serif"),
                                           QStringLiteral("monospace"), QStringLiteral("cursive"),
                                           QStringLiteral("fantasy"),   QStringLiteral("system-ui"),
                                           QStringLiteral("math"),      QStringLiteral("emoji"),
                                           QStringLiteral("fangsong"),  QStringLiteral("blinkmacsystemfont")};
    for (QString nom : std::as_const(familles)) {
        nom = nom.trimmed();
        // Quotes come off between two trims, because spaces may stand outside the quotes as well
        // as inside them.
        nom.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        nom = nom.trimmed();
        // A refused name does not end the search: in "-apple-system, Arial, sans-serif" the first
        // is refused for its hyphen and Arial is returned. If all are refused, the run keeps its
        // paragraph's family.
        if (nom.isEmpty() || nom.size() > 100 || nom.startsWith(QLatin1Char('-'))
            || nom.startsWith(QLatin1String("ui-"), Qt::CaseInsensitive) || generiques.contains(nom.toLower()))
            continue;
        // A name without an entry in the table is kept as it is. runHtml makes the opposite
        // replacement when it writes.
        return Polices::substitutions().value(nom, nom);
    }
    return std::nullopt;
}

// A paragraph's alignment the HTML gave, none when it left it.
std::optional<TextAlignment> alignementDonne(const QTextBlockFormat &f)
{
    if (!f.hasProperty(QTextFormat::BlockAlignment))
        return std::nullopt;
    // The mask also lets through Qt's AlignAbsolute flag, which may accompany left or right; hence
    // the tests below look for one bit rather than compare the whole value.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return TextAlignment::Center;
    if (a & Qt::AlignJustify)
        return TextAlignment::Justified;
    if (a & Qt::AlignRight)
        return TextAlignment::Right;
    if (a & Qt::AlignLeft)
        return TextAlignment::Left;
    return std::nullopt;
}

// Turns the frames and blocks of a parsed document into attributed text. cadre walks them
// recursively, lireTable and paragraphe append to m_texte, and lists are just noted as ranges,
// which lire applies at the end. Those ranges hold because text is appended only at the end until
// then. A reader serves for one call of lire, since neither the text nor the noted lists are
// reset.
class LecteurHtml {
public:
    LecteurHtml(const Attributes &frappe, QSizeF colonne) : m_base(attributsDeBase(frappe)), m_colonne(colonne) {}

    // debutParagraphe tells whether the result will land at the start of a paragraph; it matters
    // to a table that comes first, which otherwise needs a line end before it. Since paragraphe
    // ends each paragraph it appends with a line end, the text has one too many when it is to
    // continue on the caret's line.
    AttributedString lire(QTextDocument &doc, bool debutParagraphe)
    {
        m_debutParagraphe = debutParagraphe;
        cadre(doc.rootFrame(), nullptr);
        // The last paragraph joins the text after the caret, unless it ends a table's cell.
        if (m_texte.length() > 0 && !m_finCase)
            m_texte.deleteCharacters(Range(m_texte.length() - 1, 1));
        // Lists from the last, so that the ranges before them stay where they are.
        for (auto it = m_listes.rbegin(); it != m_listes.rend(); ++it) {
            QList<Range> plages = it->second;
            // The last range may still count the line end removed above: in a text cut from 12 to
            // 11 characters, a range of 6 from position 6 becomes 5. An empty last item becomes a
            // range of length 0.
            for (Range &r : plages)
                r.length = std::min(r.length, m_texte.length() - r.location);
            appliquerListe(std::make_shared<TextList>(it->first ? QStringLiteral("{decimal}.") : TextList::MarkerDisc),
                           plages, m_texte);
        }
        return m_texte.copy();
    }

private:
    // Reads a frame's blocks and child frames in document order. bloc is the cell being filled,
    // null outside tables; once it is set, tables met further down are flattened into that cell
    // instead of being built.
    void cadre(QTextFrame *f, const std::shared_ptr<TextTableBlock> &bloc)
    {
        const bool racine = !f->parentFrame();
        for (auto it = f->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *enfant = it.currentFrame()) {
                auto *table = qobject_cast<QTextTable *>(enfant);
                if (table && !bloc) {
                    lireTable(table);
                    m_apresTable = true;
                } else {
                    cadre(enfant, bloc);  // a table in a cell gives its text to the cell
                }
            } else {
                // The empty paragraphs that the HTML reader always puts after a table, and
                // before one that opens the document, are none of the writer's.
                const bool vide = it.currentBlock().length() <= 1;
                // The look ahead is made on a copy, as the loop's own iterator must stay on the
                // current block.
                auto suivant = it;
                ++suivant;
                const bool avantTable = racine && it == f->begin() && !suivant.atEnd()
                                        && qobject_cast<QTextTable *>(suivant.currentFrame());
                // A block's length includes its separator, so 1 or less means empty. Inside a cell
                // nothing is dropped, and elsewhere an empty block that does not touch a table is
                // kept as a blank line.
                if (!((m_apresTable || avantTable) && vide && !bloc))
                    paragraphe(it.currentBlock(), bloc);
                m_apresTable = false;
            }
        }
    }

    // Builds one TextTable shared by all the cells and appends the cells row by row, each as
    // paragraphs that carry its block. That order is the one the HTML and plain text writers
    // expect when they detect a new row or cell. Columns beyond ColonnesMax are left out.
    void lireTable(QTextTable *source)
    {
        const int colonnes = std::clamp(source->columns(), 1, ColonnesMax);
        // A table on a paragraph of its own.
        if (m_texte.length() == 0 && !m_debutParagraphe)
            m_texte.append(QStringLiteral("\n"), m_base);
        auto table = std::make_shared<TextTable>();
        table->setNumberOfColumns(colonnes);
        table->setLayoutAlgorithm(TextTable::FixedLayout);
        table->setCollapsesBorders(true);
        const QTextTableFormat format = source->format();
        const QList<double> largeurs = largeursColonnes(format, colonnes);
        for (int r = 0; r < source->rows(); ++r) {
            for (int c = 0; c < colonnes; ++c) {
                // For a grid position covered by a span, Qt gives back the spanning cell.
                // Comparing its own row and column with the position makes sure it is read once,
                // at its top left corner.
                const QTextTableCell cellule = source->cellAt(r, c);
                if (!cellule.isValid() || cellule.row() != r || cellule.column() != c)
                    continue;  // covered by a cell that spans it
                // The span is cut at the last column kept: in a table of 5 columns, a cell at
                // column 3 that asks for 4 gets 2. The sum of widths below relies on it to stay
                // inside largeurs.
                const int etendue = std::clamp(cellule.columnSpan(), 1, colonnes - c);
                auto bloc = std::make_shared<TextTableBlock>(table, r, std::max(cellule.rowSpan(), 1), c, etendue);
                const QTextTableCellFormat fc = cellule.format().toTableCellFormat();
                // Borders and margins must be set before the content width is worked out, which
                // takes them off the columns' width.
                bordures(*bloc, fc, format.border() > 0);
                marges(*bloc, fc, format);
                if (const auto fond = couleurDonnee(fc, QTextFormat::BackgroundBrush))
                    bloc->setBackgroundColor(*fond);
                if (fc.hasProperty(QTextFormat::TextVerticalAlignment)) {
                    const auto v = fc.verticalAlignment();
                    bloc->setVerticalAlignment(v == QTextCharFormat::AlignMiddle   ? TextBlock::Middle
                                               : v == QTextCharFormat::AlignBottom ? TextBlock::Bottom
                                                                                   : TextBlock::Top);
                }
                // Column widths include margins and borders, while the block wants its content
                // alone. A cell over two columns of 100 points, with 5 of margin and 1 of border
                // on either side, gets 200 - 12 = 188. The floor of 1 point covers columns
                // narrower than their margins.
                double largeur = 0;
                for (int k = c; k < c + etendue; ++k)
                    largeur += largeurs[k];
                for (const TextBlock::Edge e : {TextBlock::MinX, TextBlock::MaxX})
                    largeur -= bloc->width(TextBlock::Padding, e) + bloc->width(TextBlock::Border, e);
                bloc->setContentWidth(std::max(largeur, 1.0), TextBlock::Absolute);
                const int avant = m_texte.length();
                // Kept while the cell's runs are read, so that attributsRun can tell the cell's
                // shading from a highlight; cleared after the cell.
                m_fondCase = bloc->backgroundColor();
                for (auto it = cellule.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame *enfant = it.currentFrame())
                        cadre(enfant, bloc);
                    else
                        paragraphe(it.currentBlock(), bloc);
                }
                // A cell exists in the text only through paragraphs that carry its block, so one
                // that gave no text gets an empty paragraph; without it the row would lack a cell.
                if (m_texte.length() == avant)
                    paragraphe(QTextBlock(), bloc);
                m_fondCase = QColor();
            }
        }
    }

    // The width of each column with its cells' margins and borders: as the HTML gives them
    // when it gives every one (in pixels or a share of the column), no wider than the column
    // together; else shares of the column.
    QList<double> largeursColonnes(const QTextTableFormat &format, int colonnes) const
    {
        // At least one point for each column, so that the shares and the scaling below stay
        // positive even in a very narrow column.
        const double disponible = std::max(m_colonne.width() - Tableaux::Reserve, 1.0 * colonnes);
        const QList<QTextLength> donnees = format.columnWidthConstraints();
        QList<double> largeurs;
        // Stops at the first column without a usable width; the list then comes out short, which
        // the test after the loop takes as "not all given". 100 pixels count as 75 points, and 50
        // % of 480 available points as 240.
        for (int c = 0; c < colonnes && c < donnees.size(); ++c) {
            const QTextLength &l = donnees[c];
            if (l.type() == QTextLength::FixedLength && l.rawValue() > 0)
                largeurs << l.rawValue() * PointsParPixel;
            else if (l.type() == QTextLength::PercentageLength && l.rawValue() > 0)
                largeurs << disponible * std::min(l.rawValue(), 100.0) / 100;
            else
                break;
        }
        if (largeurs.size() != colonnes)
            return QList<double>(colonnes, disponible / colonnes);
        // Widths that are too large together are reduced in proportion: 300 and 300 in 450
        // available points become 225 and 225. Widths that fit are not stretched.
        const double total = std::accumulate(largeurs.begin(), largeurs.end(), 0.0);
        if (total > disponible)
            for (double &l : largeurs)
                l *= disponible / total;
        return largeurs;
    }

    // A cell's borders: the table's frame drawn around every cell, else each side the cell gives
    // (a side drawn with no width the HTML reader could read, as a width in points, is a hairline).
    static void bordures(TextBlock &bloc, const QTextTableCellFormat &f, bool cadre)
    {
        // The table's own border settles all four sides, so what the cell says about its borders
        // is not looked at.
        if (cadre) {
            bloc.setWidth(Tableaux::Bordure, TextBlock::Absolute, TextBlock::Border);
            bloc.setBorderColor(Tableaux::couleurBordure());
            return;
        }
        struct Cote {
            TextBlock::Edge bord;
            double largeur;
            QTextFrameFormat::BorderStyle style;
            QBrush couleur;
        };
        const Cote cotes[] = {{TextBlock::MinY, f.topBorder(), f.topBorderStyle(), f.topBorderBrush()},
                              {TextBlock::MaxX, f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush()},
                              {TextBlock::MaxY, f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush()},
                              {TextBlock::MinX, f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush()}};
        for (const Cote &c : cotes) {
            if (c.style == QTextFrameFormat::BorderStyle_None)
                continue;
            // A width of 2 pixels becomes 1.5 points; 20 pixels would be 15 and is held to 12.
            const double largeur = c.largeur > 0 ? std::min(c.largeur * PointsParPixel, 12.0) : Tableaux::Bordure;
            bloc.setWidth(largeur, TextBlock::Absolute, TextBlock::Border, c.bord);
            bloc.setBorderColor(c.couleur.style() != Qt::NoBrush && c.couleur.color().isValid() ? c.couleur.color()
                                                                                                : QColor(Qt::black),
                                c.bord);
        }
    }

    // A cell's inner margins: its own, else the table's when it gives some (the reader does not
    // tell a table that gives none from one that gives 0), else the editor's.
    static void marges(TextBlock &bloc, const QTextTableCellFormat &f, const QTextTableFormat &table)
    {
        struct Cote {
            TextBlock::Edge bord;
            int propriete;
        };
        for (const Cote &c : {Cote{TextBlock::MinY, QTextFormat::TableCellTopPadding},
                              Cote{TextBlock::MaxX, QTextFormat::TableCellRightPadding},
                              Cote{TextBlock::MaxY, QTextFormat::TableCellBottomPadding},
                              Cote{TextBlock::MinX, QTextFormat::TableCellLeftPadding}}) {
            // Worked out side by side, so a cell that gives just its left margin still takes the
            // other three from the table or the editor. 8 pixels become 6 points, and the result
            // is held between 0 and 72.
            double marge = Tableaux::Marge;
            if (f.hasProperty(c.propriete))
                marge = f.doubleProperty(c.propriete) * PointsParPixel;
            else if (table.cellPadding() > 0)
                marge = table.cellPadding() * PointsParPixel;
            bloc.setWidth(std::clamp(marge, 0.0, 72.0), TextBlock::Absolute, TextBlock::Padding, c.bord);
        }
    }

    // The attributes of a run of the HTML over those of its paragraph: what the HTML gives
    // (weight, slant, decorations, family, size, colour, highlight, link), the paragraph's
    // for the rest. A heading keeps its style's face and size.
    Attributes attributsRun(const QTextCharFormat &f, const Attributes &paragraphe, bool titre) const
    {
        // Starts from a copy of the paragraph's attributes, so a colour or highlight that the HTML
        // does not mention stays that of the typing attributes. Weight, underline and
        // strikethrough are settled either way instead: when the HTML lacks them, they are taken
        // off.
        Attributes a = paragraphe;
        FontDescriptor police = a.value(Attr::Font).isFont() ? a.value(Attr::Font).font() : FontDescriptor::defaultFont();
        if (!titre) {
            // Assigned, not added: outside headings, a run that is not bold in the HTML comes out
            // plain even when the typing font is bold. A medium weight of 500 stays below the
            // threshold of 600.
            police.bold = f.fontWeight() >= QFont::DemiBold;
            if (const auto famille = familleDonnee(f))
                police.family = *famille;
            if (const auto taille = tailleDonnee(f))
                police.pointSize = *taille;
        }
        // A heading's own slant stays and the HTML can add to it; elsewhere the HTML alone
        // decides.
        police.italic = (titre && police.italic) || f.fontItalic();
        a.insert(Attr::Font, police);
        QUrl lien;
        if (f.isAnchor()) {
            // An address without a scheme, such as page.html or #note, is relative to a page the
            // document does not know, so the run keeps its text and gets no link.
            lien = QUrl(f.anchorHref());
            if (lien.scheme().isEmpty())
                lien = QUrl();
        }
        if (lien.isValid())
            a.insert(Attr::Link, lien);
        // A link's underline and colour are the HTML's own look of links, not the writer's.
        if (f.fontUnderline() && !f.isAnchor())
            a.insert(Attr::UnderlineStyle, Underline::Single);
        else
            a.remove(Attr::UnderlineStyle);
        // The removal matters when the typing attributes are struck through: pasted text would
        // otherwise take that on.
        if (f.fontStrikeOut())
            a.insert(Attr::StrikethroughStyle, Underline::Single);
        else
            a.remove(Attr::StrikethroughStyle);
        // Outside cells m_fondCase is an invalid colour, which differs from any colour
        // couleurDonnee returns, so the test for highlights below lets them all through there.
        if (const auto couleur = couleurDonnee(f, QTextFormat::ForegroundBrush); couleur && !f.isAnchor())
            a.insert(Attr::ForegroundColor, *couleur);
        // (The reader gives the text of a cell the cell's shading: that is no highlight.)
        if (const auto fond = couleurDonnee(f, QTextFormat::BackgroundBrush); fond && *fond != m_fondCase)
            a.insert(Attr::BackgroundColor, *fond);
        return a;
    }

    // Appends one paragraph with its line end, whatever the block holds. An invalid block is
    // accepted and gives an empty paragraph, which lireTable uses for cells without text. bloc,
    // when set, puts the paragraph in that cell.
    void paragraphe(const QTextBlock &b, const std::shared_ptr<TextTableBlock> &bloc)
    {
        const int niveau = b.isValid() ? b.blockFormat().headingLevel() : 0;
        Attributes para = m_base;
        if (niveau > 0) {
            // Levels 3 to 6 of HTML all become the third heading style.
            const StyleParagraphe style = niveau == 1 ? StyleParagraphe::titre1
                                          : niveau == 2 ? StyleParagraphe::titre2
                                                        : StyleParagraphe::titre3;
            para.merge(style.attributs());
        }
        const std::optional<TextAlignment> alignement = b.isValid() ? alignementDonne(b.blockFormat()) : std::nullopt;
        if (bloc || alignement) {
            const AttributeValue v = para.value(Attr::ParagraphStyle);
            ParagraphStyle p = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
            // In a cell the paragraph belongs to this block alone, out of any list or table of the
            // typing attributes, and without spacing below, which would add to the cell's own
            // margins.
            if (bloc) {
                p.textBlocks = {bloc};
                p.textLists.clear();
                p.paragraphSpacing = 0;
            }
            if (alignement)
                p.alignment = *alignement;
            para.insert(Attr::ParagraphStyle, p);
        }
        const int debut = m_texte.length();
        if (b.isValid()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                const QTextCharFormat f = fragment.charFormat();
                if (f.isImageFormat()) {
                    // The picture is given the paragraph's attributes, from which image takes the
                    // layout and the style's id. One that cannot be read is skipped without
                    // leaving a character behind.
                    if (auto i = imageDeDonnees(f.toImageFormat().name(), para))
                        m_texte.append(*i);
                    continue;
                }
                // A paragraph separator inside a fragment would split the paragraph without the
                // second half being noted in its list's range; as a line separator it stays
                // within.
                const QString t = texteNettoye(fragment.text().replace(QChar::ParagraphSeparator, QChar::LineSeparator));
                if (!t.isEmpty())
                    m_texte.append(t, attributsRun(f, para, niveau > 0));
            }
        }
        // The line end takes the paragraph's attributes rather than those of the last run, so a
        // link or highlight does not run on into it.
        m_texte.append(QStringLiteral("\n"), para);
        // Tells lire whether the text ends in a cell; there the last line end has to stay, as it
        // closes the cell's paragraph.
        m_finCase = bool(bloc);
        if (QTextList *liste = b.isValid() && !bloc ? b.textList() : nullptr) {
            const QTextListFormat::Style s = liste->format().style();
            // Other styles, the disc, circle and square among them, are read as bullets. lire
            // gives all numbered lists decimal markers.
            const bool numerotee = s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha
                                   || s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman
                                   || s == QTextListFormat::ListUpperRoman;
            // A new group starts when the list differs from that of the paragraph just before. A
            // paragraph outside lists resets m_listeCourante, so items after it start a group of
            // their own.
            if (m_listes.empty() || m_listeCourante != liste)
                m_listes.push_back({numerotee, {}});
            m_listeCourante = liste;
            m_listes.back().second.append(Range(debut, m_texte.length() - debut));
        } else {
            m_listeCourante = nullptr;
        }
    }

    // A picture given inline as a data URL; none for any other address (nothing is fetched).
    std::optional<AttributedString> imageDeDonnees(const QString &adresse, const Attributes &para) const
    {
        // Base64 takes 4 characters for 3 bytes, so a picture of ImageMax bytes needs about 1.33
        // times as many characters. Twice the limit is a coarse bound that spares decoding a huge
        // address; image then tests the exact number of bytes.
        if (!adresse.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive) || adresse.size() > 2 * ImageMax)
            return std::nullopt;
        const qsizetype virgule = adresse.indexOf(QLatin1Char(','));
        // What precedes the comma names the type and the encoding, as in data:image/png;base64.
        // Data in percent encoding is not read.
        if (virgule < 0 || !adresse.left(virgule).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            return std::nullopt;
        const auto decode = QByteArray::fromBase64Encoding(adresse.mid(virgule + 1).toLatin1());
        if (!decode)
            return std::nullopt;
        return image(*decode, para, m_colonne);
    }

    // Typing attributes without links, attachments and document marks; the paragraphs read are
    // built over them.
    Attributes m_base;
    // Room for the content in points: its width bounds tables, and both its sides bound pictures.
    QSizeF m_colonne;
    bool m_debutParagraphe = true;
    // Whether the last paragraph appended belongs to a cell.
    bool m_finCase = false;
    // Set when a table has just been read and cleared by the next block, whether that block was
    // kept or dropped; so one empty paragraph after a table is left out, and a second one is kept.
    bool m_apresTable = false;
    QColor m_fondCase;  // the shading of the cell being read (none outside cells)
    MutableAttributedString m_texte;
    // The paragraphs of each list met (numbered or not), in text order.
    std::vector<std::pair<bool, QList<Range>>> m_listes;
    // Compared by address with the list of the next paragraph. It points into the document given
    // to lire, which owns the list.
    QTextList *m_listeCourante = nullptr;
};

// ---- out: HTML -----------------------------------------------------------------------------------

QString couleurCss(const QColor &c)
{
    // An opaque colour takes the short form; any other needs rgba, as #rrggbb has no room for
    // transparency. An alpha of 128 out of 255 is written 0.50.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

// Two decimals at most and no trailing zeros, with a point whatever the user's language: 12 gives
// 12, 10.5 gives 10.5 and 7.333 gives 7.33.
QString nombreCss(double x)
{
    return QString::number(std::round(x * 100) / 100, 'f', QLocale::FloatingPointShortest);
}

// One run: its text with the look of its attributes.
QString runHtml(const QString &texte, const Attributes &a)
{
    QString contenu;
    // Goes by UTF-16 units. The two halves of a surrogate pair are appended one after the other by
    // the default case and so form the same character again.
    for (QChar c : texte) {
        switch (c.unicode()) {
        case 0x2028: contenu += QStringLiteral("<br>"); break;
        case 0x000B: case 0x000C: case 0x001D: break;  // breaks of the page layout
        case 0xFFFC: {
            const AttributeValue v = a.value(Attr::Attachment);
            // An attachment character without a readable picture writes nothing.
            if (!v.isAttachment() || !v.attachment())
                break;
            const TextAttachment &piece = *v.attachment();
            const QImage image = piece.image();
            if (image.isNull())
                break;
            QByteArray format;
            // The bytes go out as they are only if they decode now to one of three formats that
            // browsers read; the type written is the one found in the bytes, not the one the
            // attachment states. Anything else is written as PNG from the decoded picture.
            const QImage verifiee = ImageDecoding::decode(piece.contents, &format);
            const bool direct = !verifiee.isNull() && (format == "png" || format == "jpeg" || format == "gif");
            const QByteArray octets = direct ? piece.contents : enPNG(image);
            const QString type = direct ? QString::fromLatin1(format == "jpeg" ? "jpeg" : format) : QStringLiteral("png");
            const QSizeF taille = piece.displaySize();
            // Type and data are filled in together; base64 contains no percent sign, so the calls
            // that follow find just the markers for the sizes. Points become pixels at 96 to the
            // inch: 72 points are written as 96.
            contenu += QStringLiteral("<img src=\"data:image/%1;base64,%2\" width=\"%3\" height=\"%4\">")
                           .arg(type, QString::fromLatin1(octets.toBase64()))
                           .arg(std::lround(taille.width() * 4 / 3.0))
                           .arg(std::lround(taille.height() * 4 / 3.0));
            break;
        }
        default:
            contenu += QString(c).toHtmlEscaped();
        }
    }
    // A run of page breaks or unreadable pictures alone would otherwise leave an empty span.
    if (contenu.isEmpty())
        return contenu;
    QStringList style;
    const AttributeValue police = a.value(Attr::Font);
    if (police.isFont()) {
        const FontDescriptor &f = police.font();
        // The family the document names, not the one standing in for it here ("Calibri", not
        // "Carlito"), as the saved file names it.
        const QString famille = Polices::substitutionsInverses().value(f.family, f.family);
        // The name stands between single quotes inside an attribute in double quotes: the first
        // are removed from it and the second escaped, else either could end the value early.
        if (!famille.isEmpty())
            style << QStringLiteral("font-family:'%1'").arg(QString(famille).remove(QLatin1Char('\'')).toHtmlEscaped());
        style << QStringLiteral("font-size:%1pt").arg(nombreCss(f.pointSize));
        if (f.bold)
            style << QStringLiteral("font-weight:bold");
        if (f.italic)
            style << QStringLiteral("font-style:italic");
    }
    QStringList decoration;
    if (a.value(Attr::UnderlineStyle).toInt() != Underline::None)
        decoration << QStringLiteral("underline");
    if (a.value(Attr::StrikethroughStyle).toInt() != Underline::None)
        decoration << QStringLiteral("line-through");
    // Underline and strikethrough share one property, so they are gathered first; two separate
    // declarations would leave just the last in force.
    if (!decoration.isEmpty())
        style << QStringLiteral("text-decoration:") + decoration.join(QLatin1Char(' '));
    if (const AttributeValue c = a.value(Attr::ForegroundColor); c.isColor())
        style << QStringLiteral("color:") + couleurCss(c.toColor());
    if (const AttributeValue c = a.value(Attr::BackgroundColor); c.isColor())
        style << QStringLiteral("background-color:") + couleurCss(c.toColor());
    // Both parts are given in one call, which replaces the markers at once. In two calls, a "%2"
    // typed in the document's text could be taken for a marker. The link below does the same.
    QString html = style.isEmpty() ? contenu : QStringLiteral("<span style=\"%1\">%2</span>").arg(style.join(QLatin1Char(';')), contenu);
    const AttributeValue lien = a.value(Attr::Link);
    const QString adresse = lien.isValid() ? lien.toUrl().toString(QUrl::FullyEncoded) : QString();
    if (!adresse.isEmpty())
        html = QStringLiteral("<a href=\"%1\">%2</a>").arg(adresse.toHtmlEscaped(), html);
    return html;
}

// The HTML of a range, one piece for each run of equal attributes. An empty or negative length
// gives nothing, as happens for empty paragraphs and for list items that are just a marker.
QString contenuHtml(const AttributedString &texte, Range plage)
{
    QString html;
    if (plage.length <= 0)
        return html;
    texte.enumerateAttributes(plage, 0, [&](const Attributes &a, Range r, bool &) {
        html += runHtml(texte.substring(r), a);
    });
    return html;
}

// Writes the text's paragraphs as HTML in one pass. What is open at a given moment is held in
// m_listes, m_table, m_case and m_ligne; each paragraph closes what it does not share with the one
// before and then opens its own. A table and a list are not open together, since each kind of
// paragraph closes the other. ecrire is meant for one call, as m_html is not emptied, and the text
// must outlive the writer.
class EcrivainHtml {
public:
    explicit EcrivainHtml(const AttributedString &texte) : m_texte(texte) {}

    QString ecrire()
    {
        m_texte.enumerateParagraphs(m_texte.fullRange(), [this](Range paragraphe, Range contenu, bool &) {
            ecrireParagraphe(paragraphe, contenu);
        });
        // The last paragraph has no successor to close what it left open, so that is done here.
        fermerListe();
        fermerTable();
        return m_html;
    }

private:
    // Three cases: a paragraph in a table cell, a list item, or a plain paragraph or heading. The
    // cell comes first, so a list inside a cell is written as ordinary paragraphs with the
    // marker's text kept.
    void ecrireParagraphe(Range paragraphe, Range contenu)
    {
        // A paragraph of length 0, such as an empty last one, has no character to carry attributes
        // and takes the default style.
        const AttributeValue v = paragraphe.length > 0 ? m_texte.attribute(Attr::ParagraphStyle, paragraphe.location)
                                                       : AttributeValue();
        const ParagraphStyle style = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
        // The innermost block decides here, whereas texteBrut takes the first table block it finds
        // from the outside.
        const auto bloc = style.textBlocks.isEmpty()
                              ? nullptr
                              : std::dynamic_pointer_cast<TextTableBlock>(style.textBlocks.constLast());
        const QString texteAligne = style.alignment == TextAlignment::Center  ? QStringLiteral("text-align:center")
                                    : style.alignment == TextAlignment::Right ? QStringLiteral("text-align:right")
                                    : style.alignment == TextAlignment::Justified ? QStringLiteral("text-align:justify")
                                                                                  : QString();
        // (Also as the attribute, which some readers take and not the style: justify.)
        const QString attributAligne = texteAligne.isEmpty() ? QString() : QStringLiteral(" align=\"%1\"").arg(texteAligne.mid(11));
        const QString alignement = texteAligne.isEmpty() ? QString() : attributAligne + QStringLiteral(" style=\"%1\"").arg(texteAligne);
        if (bloc) {
            fermerListe();
            // Two tables in a row are told apart by their table objects, so neighbouring tables
            // are not merged.
            if (bloc->table() != m_table) {
                fermerTable();
                m_table = bloc->table();
                // Its cells say their own borders, shading and margins: a table without borders
                // shows none.
                m_html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse:collapse\">");
            }
            // A further paragraph of the same cell skips this and just adds another p. For a new
            // cell the order matters: the old cell is closed, then its row if the row changes,
            // then the new row and cell are opened. m_ligne is -1 when no row is open, so a
            // table's first cell opens one.
            if (bloc != m_case) {
                if (m_case)
                    m_html += QStringLiteral("</td>");
                if (bloc->startingRow() != m_ligne) {
                    if (m_ligne >= 0)
                        m_html += QStringLiteral("</tr>");
                    m_html += QStringLiteral("<tr>");
                    m_ligne = bloc->startingRow();
                }
                m_html += QStringLiteral("<td");
                if (bloc->columnSpan() > 1)
                    m_html += QStringLiteral(" colspan=\"%1\"").arg(bloc->columnSpan());
                if (bloc->rowSpan() > 1)
                    m_html += QStringLiteral(" rowspan=\"%1\"").arg(bloc->rowSpan());
                m_html += attributsCase(*bloc) + QLatin1Char('>');
                m_case = bloc;
            }
            // Without the zero margin, browsers would add their own space around each paragraph of
            // the cell. A centred one gets margin:0;text-align:center.
            m_html += QStringLiteral("<p%1 style=\"margin:0%2\">").arg(attributAligne, texteAligne.isEmpty() ? QString() : QLatin1Char(';') + texteAligne)
                      + contenuHtml(m_texte, contenu) + QStringLiteral("</p>");
            return;
        }
        fermerTable();
        if (!style.textLists.isEmpty()) {
            // The lists the paragraph is nested in, outermost first: the levels it shares with the
            // previous item stay open, the others are closed, its own are opened inside the
            // enclosing item, so other programs get the same nesting (1, a, b, 2).
            std::size_t communs = 0;
            // Lists are compared by identity, level by level from the outermost, and the count
            // stops at the first difference: deeper levels cannot be shared when an outer one is
            // not.
            while (communs < m_listes.size() && communs < std::size_t(style.textLists.size())
                   && m_listes[communs].liste == style.textLists.at(communs).get())
                ++communs;
            fermerListes(communs);
            // Equal depth means that the paragraph is the next item of a list already open, so the
            // previous item ends. Otherwise that item stays open to hold the deeper list. For 1,
            // a, b, 2: a opens a list inside item 1, b closes a, and 2 closes the inner list, then
            // item 1.
            if (m_listes.size() == std::size_t(style.textLists.size()))
                m_html += QStringLiteral("</li>");
            for (std::size_t n = m_listes.size(); n < std::size_t(style.textLists.size()); ++n) {
                const TextList *liste = style.textLists.at(n).get();
                m_listes.push_back({liste, !liste->isBullet()});
                m_html += ouvertureListe(*liste);
            }
            // The marker is the list's own drawing, not text of the item.
            const int marque = longueurMarque(m_texte, paragraphe);
            // Both bounds keep the range inside the paragraph: content at 10 of length 8 with a
            // marker of 3 gives 13 and 5, while content of length 2 with the same marker gives an
            // empty range at 12.
            const Range item(contenu.location + std::min(marque, contenu.length), std::max(0, contenu.length - marque));
            m_html += QStringLiteral("<li%1>").arg(alignement) + contenuHtml(m_texte, item);
            return;
        }
        fermerListe();
        QString balise = QStringLiteral("p");
        if (paragraphe.length > 0) {
            const QString id = m_texte.attribute(AttributsVL::styleParagraphe(), paragraphe.location).toString();
            // An id that names no known style, or a style without a heading level, leaves the
            // paragraph as p. The title shares h1 with the first heading level, and the subtitle
            // h2 with the second.
            if (const auto s = StyleParagraphe::fromRawValue(id)) {
                if (s->cas() == StyleParagraphe::titre || s->cas() == StyleParagraphe::titre1)
                    balise = QStringLiteral("h1");
                else if (s->cas() == StyleParagraphe::sousTitre || s->cas() == StyleParagraphe::titre2)
                    balise = QStringLiteral("h2");
                else if (s->cas() == StyleParagraphe::titre3)
                    balise = QStringLiteral("h3");
            }
        }
        m_html += QStringLiteral("<%1%2>").arg(balise, alignement) + contenuHtml(m_texte, contenu)
                  + QStringLiteral("</%1>").arg(balise);
    }

    // A cell's width (with its margins and borders), shading, borders, margins and vertical
    // alignment, as attributes and an inline style that other programs read.
    static QString attributsCase(const TextTableBlock &b)
    {
        QString html;
        const auto pixels = [](double points) { return nombreCss(points / PointsParPixel); };
        if (b.contentWidth() > 0) {
            if (b.contentWidthValueType() == TextBlock::Percentage) {
                html += QStringLiteral(" width=\"%1%\"").arg(nombreCss(b.contentWidth()));
            } else {
                // The opposite of what lireTable does when it reads: 188 points of content with 12
                // of margins and borders make 200, written as 267 pixels.
                double boite = b.contentWidth();
                for (const TextBlock::Edge e : {TextBlock::MinX, TextBlock::MaxX})
                    boite += b.width(TextBlock::Padding, e) + b.width(TextBlock::Border, e);
                html += QStringLiteral(" width=\"%1\"").arg(std::lround(boite / PointsParPixel));
            }
        }
        QStringList style;
        const QColor fond = b.backgroundColor();
        if (fond.isValid() && fond.alpha() > 0) {
            // Written twice, as an attribute for programs that ignore the style and in the style,
            // which alone can carry transparency.
            html += QStringLiteral(" bgcolor=\"%1\"").arg(fond.name(QColor::HexRgb));
            style << QStringLiteral("background-color:") + couleurCss(fond);
        }
        struct Cote {
            TextBlock::Edge bord;
            const char *nom;
        };
        // Top, right, bottom, left: the padding below joins its four values in this order, which
        // is how CSS reads them, so the rows must not be moved.
        const Cote cotes[] = {{TextBlock::MinY, "top"}, {TextBlock::MaxX, "right"}, {TextBlock::MaxY, "bottom"},
                              {TextBlock::MinX, "left"}};
        for (const Cote &c : cotes) {
            const double w = b.width(TextBlock::Border, c.bord);
            const QColor couleur = b.borderColor(c.bord);
            // Widths given as a share are not written, nor are sides without a valid colour.
            if (w > 0 && b.widthValueType(TextBlock::Border, c.bord) == TextBlock::Absolute && couleur.isValid())
                style << QStringLiteral("border-%1:%2px solid %3")
                             .arg(QLatin1String(c.nom), pixels(w), couleurCss(couleur));
        }
        QStringList marges;
        for (const Cote &c : cotes)
            marges << pixels(b.widthValueType(TextBlock::Padding, c.bord) == TextBlock::Absolute
                                 ? b.width(TextBlock::Padding, c.bord)
                                 : 0)
                          + QStringLiteral("px");
        style << QStringLiteral("padding:") + marges.join(QLatin1Char(' '));
        // (Other programs put a cell's text in its middle unless told.)
        const QString vertical = b.verticalAlignment() == TextBlock::Middle   ? QStringLiteral("middle")
                                 : b.verticalAlignment() == TextBlock::Bottom ? QStringLiteral("bottom")
                                                                              : QStringLiteral("top");
        style << QStringLiteral("vertical-align:") + vertical;
        return html + QStringLiteral(" valign=\"%1\" style=\"%2\"").arg(vertical, style.join(QLatin1Char(';')));
    }

    static QString ouvertureListe(const TextList &liste)
    {
        static const QStringList typesCss = {QStringLiteral("decimal"), QStringLiteral("lower-alpha"),
                                             QStringLiteral("upper-alpha"), QStringLiteral("lower-roman"),
                                             QStringLiteral("upper-roman"), QStringLiteral("disc"),
                                             QStringLiteral("circle"), QStringLiteral("square")};
        const bool numerotee = !liste.isBullet();
        QString html = numerotee ? QStringLiteral("<ol") : QStringLiteral("<ul");
        // Placeholders that are also CSS names are written out; for another marker the attribute
        // is left off and the reading program uses its default for ol or ul.
        if (typesCss.contains(liste.placeholder()))
            html += QStringLiteral(" style=\"list-style-type:%1\"").arg(liste.placeholder());
        if (numerotee && liste.startingItemNumber() != 1)
            html += QStringLiteral(" start=\"%1\"").arg(liste.startingItemNumber());
        return html + QLatin1Char('>');
    }

    // Closes the open lists deeper than the first garder ones, each with its open item.
    void fermerListes(std::size_t garder)
    {
        // From the innermost outwards, so that the tags nest properly. Keeping 0 closes
        // everything.
        while (m_listes.size() > garder) {
            m_html += m_listes.back().numerotee ? QStringLiteral("</li></ol>") : QStringLiteral("</li></ul>");
            m_listes.pop_back();
        }
    }

    void fermerListe() { fermerListes(0); }

    // Does nothing when no table is open, so it may be called for any paragraph. An open table has
    // a row and a cell open too, as ecrireParagraphe opens the three in the same call; hence the
    // three closing tags. The reset lets the next table start with a new row even if its first row
    // has the same number.
    void fermerTable()
    {
        if (!m_table)
            return;
        m_html += QStringLiteral("</td></tr></table>");
        m_table = nullptr;
        m_case = nullptr;
        m_ligne = -1;
    }

    const AttributedString &m_texte;
    QString m_html;
    // An open level. The pointer serves to recognise the list in the next paragraph; numerotee
    // chooses the closing tag without looking at the list again.
    struct ListeOuverte {
        const TextList *liste;
        bool numerotee;
    };
    std::vector<ListeOuverte> m_listes;  // outermost first; each has an item open
    std::shared_ptr<TextTable> m_table;
    std::shared_ptr<TextTableBlock> m_case;
    int m_ligne = -1;
};

// HTML that shows nothing but pictures (a browser's copy of an image).
bool seulementDesImages(const QString &html)
{
    DocumentSansRessources doc;
    doc.setHtml(html);
    // Pictures stand in the plain text as object replacement characters. With these and the white
    // space gone, any character left is real text; HTML with no content at all passes as well.
    return doc.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty();
}

} // namespace

// An empty result is the sign of failure, for a null picture as for one that could not be written.
QByteArray enPNG(const QImage &image)
{
    QByteArray png;
    QBuffer tampon(&png);
    if (image.isNull() || !tampon.open(QIODevice::WriteOnly) || !image.save(&tampon, "PNG"))
        return QByteArray();
    return png;
}

// The bytes of the picture when the passage is one picture and nothing else but paragraph ends;
// empty otherwise, so a caller can offer it as a plain image.
QByteArray imageSeule(const AttributedString &passage)
{
    const QString &texte = passage.string();
    const qsizetype i = texte.indexOf(QChar(AttachmentCharacter));
    if (i < 0 || texte.count(QChar(AttachmentCharacter)) != 1)
        return QByteArray();
    for (const QChar c : texte)
        if (c != QChar(AttachmentCharacter) && !AttributedString::isParagraphSeparator(c))
            return QByteArray();
    const AttributeValue v = passage.attribute(Attr::Attachment, int(i));
    if (!v.isAttachment() || !v.attachment())
        return QByteArray();
    const TextAttachment &piece = *v.attachment();
    // PNG data is handed over unchanged if it can still be shown; other formats are encoded again.
    // A picture that cannot be read gives empty bytes, through enPNG.
    if (piece.fileType == TextAttachment::typeForFormat("png") && !piece.image().isNull())
        return piece.contents;
    return enPNG(piece.image());
}

// The typing attributes that foreign text may take on. What belongs to one place of the document,
// such as a link, an attachment, a list marker, a field or a section end, is taken out, else the
// pasted text would repeat it.
Attributes attributsDeBase(const Attributes &frappe)
{
    Attributes a = frappe;
    for (const QString &cle : clesMarquesDuDocument())
        a.remove(cle);
    for (const QString &cle : {Attr::Link, Attr::Attachment, AttributsVL::marqueListe(), AttributsVL::champ(),
                               AttributsVL::finSection()})
        a.remove(cle);
    return a;
}

// The two comments around the content mark the part to paste, by the convention of the Windows
// clipboard's HTML format; the tags outside them are just wrapping.
QString versHtml(const AttributedString &texte)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->")
           + EcrivainHtml(texte).ecrire() + QStringLiteral("<!--EndFragment--></body></html>");
}

// Plain text with tabs between cells and one line for each table row. Rows with the cells a and b,
// then a cell holding the two paragraphs c and d, give a, tab, b, line end, c, space, d. table and
// cellule remember the last cell read, and ligneOuverte whether its row still lacks its line end.
QString texteBrut(const AttributedString &texte)
{
    QString brut;
    const QString &chaine = texte.string();
    std::shared_ptr<TextTable> table;
    std::shared_ptr<TextTableBlock> cellule;
    bool ligneOuverte = false;
    bool finie = true;  // the last paragraph read ended with its break
    // Safe to call between ordinary paragraphs, where no row is open: it then adds nothing and
    // just clears what is remembered.
    const auto fermerLigne = [&] {
        if (ligneOuverte)
            brut += QLatin1Char('\n');
        ligneOuverte = false;
        table = nullptr;
        cellule = nullptr;
    };
    texte.enumerateParagraphs(texte.fullRange(), [&](Range paragraphe, Range contenu, bool &) {
        const AttributeValue v = paragraphe.length > 0 ? texte.attribute(Attr::ParagraphStyle, paragraphe.location)
                                                       : AttributeValue();
        std::shared_ptr<TextTableBlock> bloc;
        if (v.isParagraphStyle())
            for (const TextBlockPtr &b : v.paragraphStyle().textBlocks)
                if ((bloc = std::dynamic_pointer_cast<TextTableBlock>(b)))
                    break;  // the outermost table: a table in a cell gives its text to the cell
        // The content is shorter than the paragraph when the paragraph has its terminator.
        finie = contenu.end() < paragraphe.end();
        QString mots = chaine.mid(contenu.location, contenu.length);
        mots.remove(QChar(AttachmentCharacter));
        if (!bloc) {
            // A row left open by the cell before gets its line end ahead of this text.
            fermerLigne();
            mots.replace(QChar(0x2028), QLatin1Char('\n'));
            brut += mots;
            if (finie)
                brut += QLatin1Char('\n');
            return;
        }
        // Tabs and line breaks separate cells and rows in the result, so inside a cell they become
        // spaces; otherwise one cell would read as several.
        for (const char16_t c : {u'\t', u'\u2028', u'\n', u'\v', u'\f'})
            mots.replace(QChar(c), QLatin1Char(' '));
        // Another table or another starting row begins a new line. In the same row, a different
        // block is the next cell and gets a tab, and the same block is a further paragraph of the
        // cell and gets a space.
        if (table != bloc->table() || (cellule && cellule->startingRow() != bloc->startingRow())) {
            fermerLigne();
            table = bloc->table();
        } else if (cellule && cellule != bloc) {
            brut += QLatin1Char('\t');
        } else if (cellule) {
            brut += QLatin1Char(' ');
        }
        cellule = bloc;
        ligneOuverte = true;
        brut += mots;
    });
    // A passage that stops in the middle of a cell's paragraph gets no line end, as the passage
    // itself has none there.
    if (finie)
        fermerLigne();
    return brut;
}

AttributedString depuisHtml(const QString &html, const Attributes &frappe, QSizeF colonne, bool debutParagraphe)
{
    // Text that is too long gives an empty result, which depuisDonnees takes as a reason to try
    // the other forms offered.
    if (html.size() > HtmlMax)
        return AttributedString();
    DocumentSansRessources doc;
    // The spans are bounded before the parsing, since Qt builds the table grid during setHtml.
    doc.setHtml(spansBornes(html));
    return LecteurHtml(frappe, colonne).lire(doc, debutParagraphe);
}

namespace {

// A picture's size in points from its own resolution, else at 96 dots per inch, the screen's: a
// picture that gives none shows pixel for pixel at 100 %. Qt gives a picture without one its
// default, which is taken as none; a resolution no picture has (under 10 or over 10,000) too.
QSizeF taillePoints(const QImage &i)
{
    // Asked of a fresh image rather than written as a constant, since Qt's default may differ
    // between screens.
    const int defaut = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    const auto parPouce = [defaut](int parMetre) {
        const double d = parMetre * 0.0254;
        // 11811 dots per metre are about 300 to the inch, so 1200 pixels make 288 points; 400
        // pixels without a resolution make 300. Width and height are worked out apart, as their
        // resolutions may differ.
        return parMetre == defaut || d < 10 || d > 10000 ? 96.0 : d;
    };
    return {i.width() * 72.0 / parPouce(i.dotsPerMeterX()), i.height() * 72.0 / parPouce(i.dotsPerMeterY())};
}

}  // namespace

std::optional<AttributedString> image(const QByteArray &octets, const Attributes &frappe, QSizeF colonne)
{
    // Tested on the encoded bytes, before any decoding.
    if (octets.size() > ImageMax)
        return std::nullopt;
    QByteArray format;
    const QImage decodee = ImageDecoding::decode(octets, &format);
    if (decodee.isNull())
        return std::nullopt;
    // Bytes of a format the document keeps as they are; any other picture as PNG.
    const bool garde = format == "png" || format == "jpeg" || format == "jpg" || format == "gif";
    QString type = TextAttachment::typeForFormat(garde ? format : QByteArray("png"));
    QByteArray contenu = octets;
    if (!garde) {
        contenu = enPNG(decodee);
        if (contenu.isEmpty())
            return std::nullopt;
    }
    const QSizeF taille = taillePoints(decodee);
    double w = taille.width(), h = taille.height();
    // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging. A picture
    // of 900 by 600 points in a column of 450 by 700 gets the smallest of 1, 0.5 and 665/600, so
    // 450 by 300. Column sides under 40 points count as 40.
    const double echelle = std::min({1.0, std::max(colonne.width(), 40.0) / w, std::max(colonne.height(), 40.0) * 0.95 / h});
    w = std::round(w * echelle);
    h = std::round(h * echelle);
    // The picture takes the paragraph it lands in (its layout and its style's id: a heading that
    // starts with a picture stays a heading), nothing else of the typing attributes.
    Attributes a;
    // Rounding may bring a very thin picture to 0 points on one side, hence the floor of 1.
    a.insert(Attr::Attachment, TextAttachment::create(contenu, type, QSizeF(std::max(w, 1.0), std::max(h, 1.0))));
    for (const QString &cle : {Attr::ParagraphStyle, AttributsVL::styleParagraphe()}) {
        const AttributeValue v = frappe.value(cle);
        if (v.isValid())
            a.insert(cle, v);
    }
    return AttributedString(QString(AttachmentCharacter), a);
}

std::optional<AttributedString> fichier(const QUrl &url, const Attributes &frappe, QSizeF colonne)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString chemin = url.toLocalFile();
    // Pictures are recognised by their MIME type, and anything derived from text/plain, source
    // code for instance, is taken as text. Other files give nothing.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(chemin);
    if (type.name().startsWith(QLatin1String("image/"))) {
        if (const auto octets = lireFichierLocal(chemin, ImageMax))
            return image(*octets, frappe, colonne);
        return std::nullopt;
    }
    if (!type.inherits(QStringLiteral("text/plain")))
        return std::nullopt;
    const auto octets = lireFichierLocal(chemin, TexteMax);
    if (!octets)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file count as an error too, instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8.decode(*octets);
    // Latin-1 gives a character for each byte and so cannot fail. A lone byte E9 before a plain
    // letter is an error in UTF-8 and is read as é here.
    if (utf8.hasError())
        texte = QString::fromLatin1(*octets);
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    return AttributedString(texteNettoye(texte), attributsDeBase(frappe));
}

// Tries HTML, then a picture, then files, then plain text, and returns the first that gives
// something; one that is too long, unreadable or empty lets the next have its turn. The richest
// form comes first because a program often offers the same content in several.
std::optional<AttributedString> depuisDonnees(const QMimeData *donnees, const Attributes &frappe, QSizeF colonne,
                                              bool debutParagraphe)
{
    if (!donnees)
        return std::nullopt;
    // The picture's own bytes when offered in a format the document keeps, else Qt's image.
    const auto imageOfferte = [&]() -> std::optional<AttributedString> {
        // A format that is offered but cannot be decoded does not end the search: the next one is
        // tried, then Qt's own image.
        for (const char *type : {"image/png", "image/jpeg", "image/gif"}) {
            if (donnees->hasFormat(QLatin1String(type)))
                if (auto i = image(donnees->data(QLatin1String(type)), frappe, colonne))
                    return i;
        }
        if (donnees->hasImage()) {
            const QImage i = qvariant_cast<QImage>(donnees->imageData());
            // The limit in MiB is turned into pixels at 4 bytes each; a limit of 256 would allow
            // 67,108,864. The product is made in 64 bits, as large sides could overflow an int.
            if (!i.isNull() && qint64(i.width()) * i.height() <= qint64(ImageDecoding::LimitMiB) * 1024 * 1024 / 4)
                return image(enPNG(i), frappe, colonne);
        }
        return std::nullopt;
    };
    if (donnees->hasHtml()) {
        const QString html = donnees->html();
        if (html.size() <= HtmlMax) {
            // HTML made of pictures alone is passed over when the picture itself is offered, since
            // the HTML usually just names an address, which is not loaded here. With any text in
            // it, the HTML is kept.
            if (!(donnees->hasImage() || donnees->hasFormat(QStringLiteral("image/png"))) || !seulementDesImages(html)) {
                AttributedString t = depuisHtml(html, frappe, colonne, debutParagraphe);
                if (t.length() > 0)
                    return t;
            }
        }
    }
    if (auto i = imageOfferte())
        return i;
    if (donnees->hasUrls()) {
        MutableAttributedString tout;
        for (const QUrl &url : donnees->urls()) {
            if (auto f = fichier(url, frappe, colonne)) {
                // Several files are joined in the order given, on separate lines; no line end is
                // added after a file that already ends with one. Files that cannot be taken are
                // skipped without stopping the others.
                if (tout.length() > 0 && !tout.string().endsWith(QLatin1Char('\n')))
                    tout.append(QStringLiteral("\n"), attributsDeBase(frappe));
                tout.append(*f);
            }
        }
        if (tout.length() > 0)
            return tout.copy();
    }
    if (donnees->hasText()) {
        const QString texte = texteNettoye(donnees->text());
        // Length is measured after the cleaning, in UTF-16 units; text made only of removed
        // characters counts as nothing offered.
        if (!texte.isEmpty() && texte.size() <= TexteMax)
            return AttributedString(texte, attributsDeBase(frappe));
    }
    return std::nullopt;
}

} // namespace EchangeTexte
