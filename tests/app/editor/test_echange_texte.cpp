// Text exchanged with other programs: HTML read into the model (formatting, colours, sizes,
// alignment, links, headings, lists, tables with their shading and borders, data URL pictures)
// and written from it as other programs (LibreOffice among them) read it, plain text with a
// table's cells between tabs, pictures and files taken from the clipboard or a drop, and all of
// it through a real column: paste, copy and drop, each one named undo step. Hostile HTML
// (resources it names, huge spans) is read without touching them.
#include "EditeurFixture.h"

#include "app/editor/EchangeTexte.h"
#include "app/editor/Tableaux.h"
#include "app/layout/Listes.h"
#include "app/layout/Paginateur.h"
#include "platform/layout/TextContainer.h"
#include "platform/text/TextAttachment.h"
#include "common/LibreOffice.h"

#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <functional>

namespace {

// The room given to the reading functions, in points. Its width is the limit that the picture test
// below brings a large picture down to.
const QSizeF colonne(451, 698);

FontDescriptor police(const AttributedString &t, int i) { return t.attribute(Attr::Font, i).font(); }

// Finds the first occurrence, or gives -1 when the word is absent, so a test's words must not
// occur earlier in its text. That is why some searches include the newline that ends a cell.
int indexDe(const AttributedString &t, const QString &mot) { return int(t.string().indexOf(mot)); }

// Takes the last of the paragraph's blocks, and gives null when the paragraph is in no block or
// when that block is not a table's cell. Tests also use the null to show that a paragraph is
// outside any table.
std::shared_ptr<TextTableBlock> caseDe(const AttributedString &t, int i)
{
    const ParagraphStyle &p = t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
    return p.textBlocks.isEmpty() ? nullptr : std::dynamic_pointer_cast<TextTableBlock>(p.textBlocks.constLast());
}

} // namespace

TEST(EchangeTexte, HtmlKeepsBoldItalicUnderlineStrikeAndLinks)
{
    const AttributedString t = EchangeTexte::depuisHtml(
        QStringLiteral("<p><b>gras</b> et <a href=\"https://exemple.fr/page\">lien</a> <i>pench</i> <u>sous</u> "
                       "<s>barre</s> <a href=\"#haut\">ancre</a></p>"),
        corpsDeTexte(), colonne);
    EXPECT_EQ(t.string(), QStringLiteral("gras et lien pench sous barre ancre"));
    EXPECT_TRUE(police(t, indexDe(t, "gras")).bold);
    EXPECT_FALSE(police(t, indexDe(t, "et")).bold);
    // The HTML names no font, so the run takes the one in the attributes passed by the caller,
    // which stand for those at the caret.
    EXPECT_EQ(police(t, indexDe(t, "et")).family, calibri().family) << "the typing attributes' font";
    EXPECT_EQ(t.attribute(Attr::Link, indexDe(t, "lien")).toUrl(), QUrl(QStringLiteral("https://exemple.fr/page")));
    EXPECT_FALSE(t.attribute(Attr::UnderlineStyle, indexDe(t, "lien")).isValid()) << "a link's look is not the text's";
    EXPECT_FALSE(t.attribute(Attr::Link, indexDe(t, " et")).isValid());
    EXPECT_TRUE(police(t, indexDe(t, "pench")).italic);
    EXPECT_EQ(t.attribute(Attr::UnderlineStyle, indexDe(t, "sous")).toInt(), Underline::Single);
    EXPECT_EQ(t.attribute(Attr::StrikethroughStyle, indexDe(t, "barre")).toInt(), Underline::Single);
    EXPECT_FALSE(t.attribute(Attr::Link, indexDe(t, "ancre")).isValid()) << "an address within a page is no link";
}

TEST(EchangeTexte, HtmlHeadingsListsAndTablesBecomeTheModels)
{
    const AttributedString t = EchangeTexte::depuisHtml(
        QStringLiteral("<h1>Titre</h1><p>Corps</p><ul><li>un</li><li>deux</li></ul><ol><li>a</li><li>b</li></ol>"
                       "<table><tr><td>A</td><td>B</td></tr><tr><td colspan=\"2\">C</td></tr></table><p>fin</p>"),
        corpsDeTexte(), colonne);
    EXPECT_EQ(t.attribute(AttributsVL::styleParagraphe(), indexDe(t, "Titre")).toString(), QStringLiteral("Heading1"));
    EXPECT_FALSE(t.attribute(AttributsVL::styleParagraphe(), indexDe(t, "Corps")).toString() == QStringLiteral("Heading1"));
    // Lists as the editor makes them: a marker between tabs, one list object per list.
    EXPECT_TRUE(t.string().contains(QStringLiteral("\t•\tun\n\t•\tdeux\n")));
    EXPECT_TRUE(t.string().contains(QStringLiteral("\t1.\ta\n\t2.\tb\n")));
    // Gives the address of the paragraph's first list, or null outside a list. The comparisons
    // below are of identity: two items belong together when they share the same TextList object,
    // not merely the same kind of marker.
    const auto liste = [&](const char *mot) {
        const ParagraphStyle &p = t.attribute(Attr::ParagraphStyle, indexDe(t, mot)).paragraphStyle();
        return p.textLists.isEmpty() ? nullptr : p.textLists.constFirst().get();
    };
    ASSERT_TRUE(liste("un"));
    EXPECT_EQ(liste("un"), liste("deux"));
    EXPECT_NE(liste("un"), liste("a"));
    EXPECT_FALSE(liste("Corps"));
    // The table: two columns, C spanning both, each cell its own paragraph ending in a break.
    const auto a = caseDe(t, indexDe(t, "A\n")), b = caseDe(t, indexDe(t, "B\n")), c = caseDe(t, indexDe(t, "C\n"));
    // The searches for these cells end in a newline because a bare "C" would first be found in
    // "Corps". All three must exist before their tables are compared.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->table(), c->table());
    EXPECT_EQ(a->table()->numberOfColumns(), 2);
    EXPECT_EQ(b->startingColumn(), 1);
    EXPECT_EQ(c->startingRow(), 1);
    EXPECT_EQ(c->columnSpan(), 2);
    EXPECT_FALSE(caseDe(t, indexDe(t, "fin"))) << "after the table, out of it";
    EXPECT_TRUE(t.string().contains(QStringLiteral("C\nfin"))) << "no empty paragraph after the table";
    EXPECT_TRUE(t.string().endsWith(QStringLiteral("fin"))) << "the last paragraph joins the text after the caret";
}

TEST(EchangeTexte, HostileHtmlIsReadWithoutWhatItNames)
{
    // Style sheets, backgrounds and pictures that name files (an endless one among them) are
    // never read; spans are brought within the model's limits; data URL pictures are taken.
    const QString image = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(20, 10).toBase64());
    // The row span of 99999999999 does not even fit in 32 bits, so this covers the reading of the
    // number as well as its limit. Only the last of the three pictures carries its own bytes.
    const AttributedString t = EchangeTexte::depuisHtml(
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"file:///dev/zero\"></head>"
                       "<body style=\"background-image:url(file:///dev/zero)\"><p>x<img src=\"file:///dev/zero\">"
                       "<img src=\"https://exemple.fr/a.png\"><img src=\"%1\"></p>"
                       "<table><tr><td colspan=\"1000000\" rowspan=\"99999999999\">y</td></tr></table></body></html>")
            .arg(image),
        corpsDeTexte(), colonne);
    // One U+FFFC for three img elements: the two that name a file or a web address leave no
    // character behind, not even a placeholder.
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("x\uFFFC\n")));
    const AttributeValue v = t.attribute(Attr::Attachment, 1);
    ASSERT_TRUE(v.isAttachment());
    EXPECT_EQ(v.attachment()->displaySize(), QSizeF(15, 8));  // 20 × 10 pixels at 96 dpi, in whole points
    const auto y = caseDe(t, indexDe(t, "y"));
    ASSERT_TRUE(y);
    // The table's column count is checked besides the cell's span, since a million columns could
    // otherwise come in through either one.
    EXPECT_LE(y->table()->numberOfColumns(), EchangeTexte::ColonnesMax);
    EXPECT_LE(y->columnSpan(), EchangeTexte::ColonnesMax);
    // Too much HTML is not taken at all.
    EXPECT_TRUE(EchangeTexte::depuisHtml(QString(EchangeTexte::HtmlMax + 1, QLatin1Char('a')), corpsDeTexte(), colonne)
                    .isEmpty());
}

// Builds a text with a heading, inline formatting, characters to escape, a list and a picture,
// checks the HTML written from it, then reads that HTML back and compares it with the start.
TEST(EchangeTexte, HtmlWrittenForOtherProgramsReadsBackTheSame)
{
    MutableAttributedString t;
    t.append(QStringLiteral("Titre\n"), StyleParagraphe(StyleParagraphe::titre1).attributs());
    t.append(QStringLiteral("un "), corpsDeTexte());
    t.append(QStringLiteral("gras"), corpsDeTexte().with(Attr::Font, calibri(12, true)));
    t.append(QStringLiteral(" <&> "), corpsDeTexte());
    t.append(QStringLiteral("lien"), corpsDeTexte().with(Attr::Link, QUrl(QStringLiteral("https://exemple.fr/?a=1&b=2"))));
    t.append(QStringLiteral("\npremier\nsecond\n"), corpsDeTexte());
    const int debutListe = indexDe(t, "premier");
    // The range runs from "premier" through the newline after "second", whose six letters and
    // newline make the 7. Applying the list also puts the marker text into the paragraphs, which
    // is why positions are searched for again afterwards.
    appliquerListe(std::make_shared<TextList>(TextList::MarkerDisc),
                   plagesParagraphes(t, Range(debutListe, indexDe(t, "second") + 7 - debutListe)), t);
    t.append(AttributedString::withAttachment(TextAttachment::create(png(30, 15), QStringLiteral("public.png"), QSizeF(30, 15)),
                                              corpsDeTexte()));
    t.append(QStringLiteral("\n"), corpsDeTexte());

    const QString html = EchangeTexte::versHtml(t);
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(html.contains(QStringLiteral(" &lt;&amp;&gt; ")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://exemple.fr/?a=1&amp;b=2\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<ul style=\"list-style-type:disc\"><li>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("•"))) << "the list draws its own markers";
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"data:image/png;base64,")));

    const AttributedString relu = EchangeTexte::depuisHtml(html, corpsDeTexte(), colonne);
    // The reader leaves out the last newline, hence chopped(1). The markers are absent from the
    // HTML and still compare equal here, because reading an <li> writes them back into the text.
    EXPECT_EQ(relu.string(), t.string().chopped(1));
    EXPECT_EQ(relu.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Heading1"));
    EXPECT_TRUE(police(relu, indexDe(relu, "gras")).bold);
    EXPECT_EQ(relu.attribute(Attr::Link, indexDe(relu, "lien")).toUrl(), QUrl(QStringLiteral("https://exemple.fr/?a=1&b=2")));
    EXPECT_FALSE(relu.attribute(Attr::ParagraphStyle, indexDe(relu, "premier")).paragraphStyle().textLists.isEmpty());
    // With the last newline gone, the picture is the final character.
    EXPECT_TRUE(relu.attribute(Attr::Attachment, relu.length() - 1).isAttachment());
}

TEST(EchangeTexte, CopiedOutNestedListsFontsAndPicturesAsOtherProgramsTakeThem)
{
    // 1, a, b, 2, 3: the letters nested in the first item, not one flat list of five.
    const auto numerote = std::make_shared<TextList>(TextList::MarkerDecimal + QStringLiteral("."));
    const auto lettres = std::make_shared<TextList>(TextList::MarkerLowercaseAlpha + QStringLiteral("."));
    MutableAttributedString t;
    // Sets the paragraph's lists directly, outermost first, and writes no marker text, unlike
    // appliquerListe. The nesting in the HTML can therefore come only from textLists.
    const auto item = [&](const QString &texte, QList<TextListPtr> listes) {
        ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
        p.textLists = listes;
        t.append(texte + QLatin1Char('\n'), corpsDeTexte().with(Attr::ParagraphStyle, p));
    };
    item(QStringLiteral("un"), {numerote});
    // Keeping numerote in front of lettres is what nests these items: the outer list goes on
    // through them, so "deux" continues it instead of starting another.
    item(QStringLiteral("un a"), {numerote, lettres});
    item(QStringLiteral("un b"), {numerote, lettres});
    item(QStringLiteral("deux"), {numerote});
    item(QStringLiteral("trois"), {numerote});
    t.append(QStringLiteral("après\n"), corpsDeTexte());
    QString html = EchangeTexte::versHtml(t);
    // Drops the style attributes and the span tags so that the nesting can be compared as one
    // plain string. The inner <ol> must sit inside the <li> of "un", before that item closes.
    html.remove(QRegularExpression(QStringLiteral(" style=\"[^\"]*\"|<span[^>]*>|</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<ol><li>un<ol><li>un a</li><li>un b</li></ol></li><li>deux</li><li>trois</li></ol><p>après</p>")))
        << html.toStdString();
    // Written afresh, because the styles were just removed from html, and the kind of numbering is
    // said only there.
    EXPECT_TRUE(EchangeTexte::versHtml(t).contains(QStringLiteral("<ol style=\"list-style-type:lower-alpha\">")));

    // Spans name the document's font, not the one standing in for it on this machine.
    const QString police = EchangeTexte::versHtml(AttributedString(QStringLiteral("mot\n"), corpsDeTexte()));
    EXPECT_TRUE(police.contains(QStringLiteral("font-family:'Calibri'"))) << police.toStdString();
    EXPECT_FALSE(police.contains(QStringLiteral("Carlito")));

    // A picture alone is offered as a picture too; a picture among words is not.
    const AttributedString image = AttributedString::withAttachment(
        TextAttachment::create(png(30, 15), QStringLiteral("public.png"), QSizeF(30, 15)), corpsDeTexte());
    MutableAttributedString avecFin(image);
    avecFin.append(QStringLiteral("\n"), corpsDeTexte());
    // A newline after the picture does not stop it from counting as alone. The result is encoded
    // picture data, decoded here to its 30 × 15 pixels; with words around it, the result is empty.
    EXPECT_EQ(QImage::fromData(EchangeTexte::imageSeule(avecFin.copy())).size(), QSize(30, 15));
    MutableAttributedString avecMots(QStringLiteral("vu "), corpsDeTexte());
    avecMots.append(image);
    EXPECT_TRUE(EchangeTexte::imageSeule(avecMots.copy()).isEmpty());
}

TEST(EchangeTexte, PicturesAndFilesFromOtherPrograms)
{
    // A picture larger than the column comes in at the column's width, aspect kept.
    const auto grande = EchangeTexte::image(png(902, 451), corpsDeTexte(), colonne);
    ASSERT_TRUE(grande);
    // 902 pixels are brought down to 451 points, and the height follows at half its 451, 225.5,
    // rounded to 226.
    EXPECT_EQ(grande->attribute(Attr::Attachment, 0).attachment()->displaySize(), QSizeF(451, 226));
    EXPECT_EQ(grande->attribute(Attr::Attachment, 0).attachment()->fileType, QStringLiteral("public.png"));
    EXPECT_FALSE(EchangeTexte::image(QByteArrayLiteral("pas une image"), corpsDeTexte(), colonne));

    // A smaller picture comes in at the size its resolution gives, 96 dpi when it gives none
    // (pixel for pixel on screen at 100 %).
    const auto aLaResolution = [](int l, int h, int parPouce) {
        QImage i(l, h, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        // QImage keeps its resolution in dots per metre and an inch is 0.0254 m, so 96 dpi is
        // stored as 3780, slightly off. The sizes expected below are still whole points.
        i.setDotsPerMeterX(qRound(parPouce / 0.0254));
        i.setDotsPerMeterY(qRound(parPouce / 0.0254));
        QByteArray octets;
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        i.save(&tampon, "PNG");
        return octets;
    };
    QByteArray sansResolution = aLaResolution(120, 80, 300);
    // Qt writes the resolution to a PNG's pHYs chunk, so a file without one has to be made by
    // cutting the chunk out. The search finds the chunk's type, four bytes after its start. Each
    // PNG chunk has its own checksum, so the rest stays readable.
    const qsizetype phys = sansResolution.indexOf("pHYs");
    // A missing chunk gives -1, and the removal below would then start from a negative position.
    ASSERT_GE(phys, 4);
    sansResolution.remove(phys - 4, 4 + 4 + 9 + 4);  // length, type, 9 bytes of data, CRC
    struct Taille { const char *nom; QByteArray octets; QSizeF points; };
    // Points are pixels × 72 / dpi: 120 × 80 gives 90 × 60 at 96 dpi and 120 × 80 at 72, and 300 ×
    // 150 at 300 dpi gives 72 × 36. The last picture was made at 300 dpi; had its resolution
    // survived the cut, it would come out at 28.8 × 19.2 instead of 90 × 60.
    const Taille tailles[] = {
        {"96 dpi", aLaResolution(120, 80, 96), QSizeF(90, 60)},
        {"72 dpi", aLaResolution(120, 80, 72), QSizeF(120, 80)},
        {"300 dpi", aLaResolution(300, 150, 300), QSizeF(72, 36)},
        {"none", sansResolution, QSizeF(90, 60)},
    };
    for (const Taille &t : tailles) {
        const auto i = EchangeTexte::image(t.octets, corpsDeTexte(), colonne);
        ASSERT_TRUE(i) << t.nom;
        EXPECT_EQ(i->attribute(Attr::Attachment, 0).attachment()->displaySize(), t.points) << t.nom;
    }
    QMimeData copiee;
    copiee.setData(QStringLiteral("image/png"), tailles[0].octets);
    // The same bytes offered as clipboard data must give the same size as those passed to image
    // directly.
    EXPECT_EQ(EchangeTexte::depuisDonnees(&copiee, corpsDeTexte(), colonne)->attribute(Attr::Attachment, 0).attachment()->displaySize(),
              QSizeF(90, 60));

    QTemporaryDir dossier;
    // The file is closed when f goes out of scope, so its bytes are on disk before anything reads
    // them. EXPECT is used because an ASSERT returns without a value, which a lambda returning a
    // QUrl does not allow.
    const auto fichier = [&](const QString &nom, const QByteArray &octets) {
        QFile f(dossier.filePath(nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return QUrl::fromLocalFile(f.fileName());
    };
    const QUrl image = fichier(QStringLiteral("photo.png"), png(40, 20));
    // Starts with a UTF-8 byte order mark and has a Windows line end; neither may reach the text,
    // which gets a plain newline.
    const QUrl texte = fichier(QStringLiteral("notes.txt"), QByteArrayLiteral("\xEF\xBB\xBFPremi\xC3\xA8re ligne\r\nSeconde"));
    // A lone E9 byte is not valid UTF-8, so this file tests the fallback to Latin-1, where it is
    // "é".
    const QUrl latin = fichier(QStringLiteral("ancien.txt"), QByteArrayLiteral("caf\xE9"));
    const QUrl autre = fichier(QStringLiteral("archive.zip"), QByteArrayLiteral("PK\x03\x04"));
    EXPECT_EQ(EchangeTexte::fichier(image, corpsDeTexte(), colonne)->string(), QStringLiteral("\uFFFC"));
    EXPECT_EQ(EchangeTexte::fichier(texte, corpsDeTexte(), colonne)->string(), QStringLiteral("Première ligne\nSeconde"));
    EXPECT_EQ(EchangeTexte::fichier(latin, corpsDeTexte(), colonne)->string(), QStringLiteral("café"));
    EXPECT_FALSE(EchangeTexte::fichier(autre, corpsDeTexte(), colonne));
    // Only local files are taken: a web address gives nothing, even when it ends in .png.
    EXPECT_FALSE(EchangeTexte::fichier(QUrl(QStringLiteral("https://exemple.fr/a.png")), corpsDeTexte(), colonne));

    // What the clipboard offers, in order: HTML, unless it is only the picture offered too.
    QMimeData navigateur;
    navigateur.setHtml(QStringLiteral("<img src=\"https://exemple.fr/a.png\">"));
    navigateur.setData(QStringLiteral("image/png"), png(10, 10));
    const auto pris = EchangeTexte::depuisDonnees(&navigateur, corpsDeTexte(), colonne);
    // The HTML by itself would give nothing, since a picture at a web address is not fetched. The
    // bytes offered beside it must therefore be used.
    ASSERT_TRUE(pris);
    EXPECT_TRUE(pris->attribute(Attr::Attachment, 0).isAttachment());
    QMimeData gestionnaire;
    // Several files come in the order given, with a newline between them and none at the end. The
    // archive is passed over without spoiling the other two.
    gestionnaire.setUrls({image, texte, autre});
    EXPECT_EQ(EchangeTexte::depuisDonnees(&gestionnaire, corpsDeTexte(), colonne)->string(),
              QStringLiteral("\uFFFC\nPremière ligne\nSeconde"));
    QMimeData rien;
    // Having nothing to insert is an empty result, not an empty text, so a caller can tell the two
    // apart.
    EXPECT_FALSE(EchangeTexte::depuisDonnees(&rien, corpsDeTexte(), colonne));
}

namespace {

// An invoice's table as the templates make one: a dark header row of white bold words, the
// amounts right-aligned, a rule under each line, no other border; then a layout table of one
// row with no border at all.
AttributedString facture()
{
    const QColor fonce(31, 58, 77), filet(200, 205, 210);
    MutableAttributedString t;
    // Content widths in points for each column, without the padding. The first cell is thus 280 +
    // 2 × 8 = 296 points wide in all.
    const double largeurs[] = {280, 120};
    // Makes a cell of one row by one column with the common width and padding, then lets reglage
    // add its shading or rule. That call comes last, so it can also override what was set before
    // it.
    const auto bloc = [&](const std::shared_ptr<TextTable> &table, int ligne, int colonne,
                          const std::function<void(TextTableBlock &)> &reglage) {
        auto b = std::make_shared<TextTableBlock>(table, ligne, 1, colonne, 1);
        b->setContentWidth(largeurs[colonne], TextBlock::Absolute);
        b->setWidth(8, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinX);
        b->setWidth(8, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxX);
        b->setWidth(6, TextBlock::Absolute, TextBlock::Padding, TextBlock::MinY);
        b->setWidth(6, TextBlock::Absolute, TextBlock::Padding, TextBlock::MaxY);
        reglage(*b);
        return b;
    };
    // The attributes come by value because their paragraph style is replaced with one holding the
    // block and the alignment. Passing the same block twice puts two paragraphs in one cell.
    const auto paragraphe = [&](const std::shared_ptr<TextTableBlock> &b, const QString &mots, Attributes a,
                                TextAlignment alignement) {
        ParagraphStyle p = a.value(Attr::ParagraphStyle).paragraphStyle();
        p.textBlocks = {b};
        p.alignment = alignement;
        a.insert(Attr::ParagraphStyle, p);
        t.append(mots + QLatin1Char('\n'), a);
    };
    const Attributes blanc = corpsDeTexte().with(Attr::Font, calibri(9, true)).with(Attr::ForegroundColor, QColor(Qt::white));
    const auto entete = [&](TextTableBlock &b) { b.setBackgroundColor(fonce); };
    // Sets the bottom edge alone. The tests count on the other three having no border, both in the
    // HTML and after reading it back.
    const auto ligne = [&](TextTableBlock &b) {
        b.setWidth(0.5, TextBlock::Absolute, TextBlock::Border, TextBlock::MaxY);
        b.setBorderColor(filet, TextBlock::MaxY);
    };
    const auto rien = [](TextTableBlock &) {};
    auto articles = std::make_shared<TextTable>();
    articles->setNumberOfColumns(2);
    articles->setCollapsesBorders(true);
    paragraphe(bloc(articles, 0, 0, entete), QStringLiteral("DÉSIGNATION"), blanc, TextAlignment::Left);
    paragraphe(bloc(articles, 0, 1, entete), QStringLiteral("TOTAL HT"), blanc, TextAlignment::Right);
    paragraphe(bloc(articles, 1, 0, ligne), QStringLiteral("Bibliothèque"), corpsDeTexte(), TextAlignment::Left);
    paragraphe(bloc(articles, 1, 1, ligne), QStringLiteral("2 450,00 €"), corpsDeTexte(), TextAlignment::Right);
    t.append(QStringLiteral("Entre les tables\n"), corpsDeTexte());
    auto miseEnPage = std::make_shared<TextTable>();
    miseEnPage->setNumberOfColumns(2);
    // Kept in a variable because "Atelier" and "Saumur" share it: a second call to bloc would make
    // another block for the same place instead of a second paragraph in the cell.
    const auto gauche = bloc(miseEnPage, 0, 0, rien);
    paragraphe(gauche, QStringLiteral("Atelier"), corpsDeTexte(), TextAlignment::Left);
    paragraphe(gauche, QStringLiteral("Saumur"), corpsDeTexte(), TextAlignment::Left);
    paragraphe(bloc(miseEnPage, 0, 1, rien), QStringLiteral("FACTURE"), corpsDeTexte(), TextAlignment::Right);
    t.append(QStringLiteral("Fin\n"), corpsDeTexte());
    return t.copy();
}

// The opening tag of the cell whose text begins with mots.
QString baliseCase(const QString &html, const QString &mots)
{
    // Goes back from the words to the nearest "<td" and takes the tag through its ">". The words
    // must be in the HTML, as their position is where the backward search starts. The result is
    // empty when no cell opens before them.
    const qsizetype i = html.indexOf(mots);
    const qsizetype td = html.lastIndexOf(QStringLiteral("<td"), i);
    return td < 0 ? QString() : html.mid(td, html.indexOf(QLatin1Char('>'), td) - td + 1);
}

} // namespace

TEST(EchangeTexte, ACopiedTableLooksAsItDoesHere)
{
    const AttributedString t = facture();
    const QString html = EchangeTexte::versHtml(t);
    EXPECT_FALSE(html.contains(QStringLiteral("border=\"1\""))) << "the tables say their own borders";
    // The header row: its shading as a style and as the attribute older programs read.
    const QString entete = baliseCase(html, QStringLiteral("DÉSIGNATION"));
    // #1f3a4d is the header's colour (31, 58, 77) in hexadecimal.
    EXPECT_TRUE(entete.contains(QStringLiteral("background-color:#1f3a4d"))) << entete;
    EXPECT_TRUE(entete.contains(QStringLiteral("bgcolor=\"#1f3a4d\""))) << entete;
    EXPECT_FALSE(entete.contains(QStringLiteral("border-"))) << entete;
    // CSS pixels are 4/3 of a point: 6 points above and below give 8px, and 8 at the sides give
    // 10.67px. The order is top, right, bottom, left.
    EXPECT_TRUE(entete.contains(QStringLiteral("padding:8px 10.67px 8px 10.67px"))) << entete;
    // The width attribute includes the padding and is a whole number: 296 points are 394.67
    // pixels, rounded to 395.
    EXPECT_TRUE(entete.contains(QStringLiteral("width=\"395\""))) << entete;  // 280 + 2 × 8 points
    // A line: a rule under it and nothing else; the amount right-aligned.
    const QString ligne = baliseCase(html, QStringLiteral("2 450,00 €"));
    // Half a point is 0.67px, and #c8cdd2 is the rule's colour (200, 205, 210).
    EXPECT_TRUE(ligne.contains(QStringLiteral("border-bottom:0.67px solid #c8cdd2"))) << ligne;
    EXPECT_FALSE(ligne.contains(QStringLiteral("border-top"))) << ligne;
    EXPECT_FALSE(ligne.contains(QStringLiteral("background"))) << ligne;
    const qsizetype montant = html.indexOf(QStringLiteral("2 450,00 €"));
    // Looks at the paragraph tag nearest before the amount. The alignment is given twice, as an
    // attribute and as a style, and margin:0 keeps a reader's default paragraph spacing out of the
    // cells.
    EXPECT_TRUE(QStringView(html).mid(html.lastIndexOf(QStringLiteral("<p "), montant)).startsWith(
        QStringLiteral("<p align=\"right\" style=\"margin:0;text-align:right\">")))
        << html;
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:bold;color:#ffffff\">DÉSIGNATION"))) << html;
    // The layout table shows no border.
    EXPECT_FALSE(baliseCase(html, QStringLiteral("FACTURE")).contains(QStringLiteral("border-")));

    // As plain text: a line per row, a tab between cells, a cell's paragraphs side by side.
    EXPECT_EQ(EchangeTexte::texteBrut(t), QStringLiteral("DÉSIGNATION\tTOTAL HT\nBibliothèque\t2 450,00 €\n"
                                                         "Entre les tables\nAtelier Saumur\tFACTURE\nFin\n"));
    // Twenty characters are "DÉSIGNATION" (11), its newline and "TOTAL HT" (8). The selection
    // stops before the second cell's newline, so the plain text ends without one too.
    EXPECT_EQ(EchangeTexte::texteBrut(t.attributedSubstring(Range(0, 20))), QStringLiteral("DÉSIGNATION\tTOTAL HT"));

    // Read back: the same shading, rule, margins, widths, alignment and colours.
    const AttributedString relu = EchangeTexte::depuisHtml(html, corpsDeTexte(), colonne);
    // Stops the test here if the texts differ, since the checks below look words up in relu and
    // compare their cells with those of facture.
    ASSERT_EQ(relu.string(), t.string().chopped(1));
    const auto a = caseDe(relu, indexDe(relu, "DÉSIGNATION")), b = caseDe(relu, indexDe(relu, "2 450"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->backgroundColor(), QColor(31, 58, 77));
    EXPECT_FALSE(b->backgroundColor().isValid());
    for (const TextBlock::Edge e : {TextBlock::MinX, TextBlock::MinY, TextBlock::MaxX, TextBlock::MaxY})
        EXPECT_EQ(a->width(TextBlock::Border, e), 0) << e;
    EXPECT_EQ(b->width(TextBlock::Border, TextBlock::MinY), 0);
    // The rule does not return at its exact width: 0.67px becomes one whole pixel, which is 0.75
    // point instead of 0.5.
    EXPECT_NEAR(b->width(TextBlock::Border, TextBlock::MaxY), 0.75, 0.01) << "a pixel, as the reader rounds it";
    EXPECT_EQ(b->borderColor(TextBlock::MaxY), QColor(200, 205, 210));
    // (Margins and widths to the whole pixel, as the reader reads them.)
    EXPECT_NEAR(a->width(TextBlock::Padding, TextBlock::MinX), 8, 0.4);
    EXPECT_NEAR(a->width(TextBlock::Padding, TextBlock::MinY), 6, 0.4);
    // The tolerance covers whole pixels: 395 are 296.25 points, and two paddings of 11 pixels take
    // away 16.5, which leaves 279.75 for the 280 set.
    EXPECT_NEAR(a->contentWidth(), 280, 1.2);
    EXPECT_NEAR(b->contentWidth(), 120, 1.2);
    EXPECT_EQ(relu.attribute(Attr::ParagraphStyle, indexDe(relu, "2 450")).paragraphStyle().alignment, TextAlignment::Right);
    EXPECT_EQ(relu.attribute(Attr::ForegroundColor, indexDe(relu, "DÉSIGNATION")).toColor(), QColor(Qt::white));
    EXPECT_FALSE(relu.attribute(Attr::BackgroundColor, indexDe(relu, "DÉSIGNATION")).isValid())
        << "the cell's shading is no highlight of its words";
    EXPECT_TRUE(police(relu, indexDe(relu, "DÉSIGNATION")).bold);
    EXPECT_DOUBLE_EQ(police(relu, indexDe(relu, "DÉSIGNATION")).pointSize, 9);
    const auto f = caseDe(relu, indexDe(relu, "FACTURE"));
    ASSERT_TRUE(f);
    // The layout table must come back without borders: a reader that gave every table a default
    // frame would fail here.
    for (const TextBlock::Edge e : {TextBlock::MinX, TextBlock::MinY, TextBlock::MaxX, TextBlock::MaxY})
        EXPECT_EQ(f->width(TextBlock::Border, e), 0) << e;
}

// Has a real word processor read the HTML, so the result does not depend on this program's own
// reader. It is skipped where LibreOffice is not installed.
TEST(EchangeTexte, LibreOfficeReadsACopiedTableAsItLooksHere)
{
    if (testsupport::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not available";
    QTemporaryDir tmp;
    const QString html = tmp.filePath(QStringLiteral("copie.html")), lu = tmp.filePath(QStringLiteral("copie.fodt"));
    ASSERT_TRUE(testsupport::writeFile(html, EchangeTexte::versHtml(facture()).toUtf8()));
    // The filter is named so that the HTML opens as a Writer text document, not in the web variant
    // of Writer. The output is flat ODF, a single XML file that can be searched as text without
    // unzipping.
    const auto r = testsupport::libreOffice(tmp.path(),
                                            {QStringLiteral("--infilter=HTML (StarWriter)"), QStringLiteral("--convert-to"),
                                             QStringLiteral("fodt"), QStringLiteral("--outdir"), tmp.path(), html},
                                            {lu});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(lu);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString x = QString::fromUtf8(f.readAll());
    // The dark header with its white words, the amounts at the right.
    EXPECT_TRUE(x.contains(QStringLiteral("fo:background-color=\"#1f3a4d\""))) << x.toStdString();
    EXPECT_TRUE(x.contains(QStringLiteral("fo:color=\"#ffffff\"")));
    // ODF says "end" where the HTML says "right".
    EXPECT_TRUE(x.contains(QStringLiteral("fo:text-align=\"end\"")));
    // The rules under the lines and no other border: none on the layout table.
    static const QRegularExpression bord(QStringLiteral("fo:border[-a-z]*=\"[^\"]*solid[^\"]*\""));
    // The pattern takes a solid border in any form, fo:border for all sides or one side's
    // attribute. Each match must be a bottom rule in the expected colour, so a frame drawn by
    // default would fail.
    int regles = 0;
    for (auto it = bord.globalMatch(x); it.hasNext();) {
        const QString b = it.next().captured();
        EXPECT_TRUE(b.startsWith(QStringLiteral("fo:border-bottom=")) && b.contains(QStringLiteral("#c8cdd2"))) << b.toStdString();
        ++regles;
    }
    // Without this count, a file with no border at all would pass, as the loop would have nothing
    // to check. It is a minimum because cells may share a style.
    EXPECT_GE(regles, 1);
}

TEST(EchangeTexte, PastedHtmlKeepsColoursHighlightSizesFontsAndAlignment)
{
    // An empty colour or highlight, and a Natural alignment, mean that the HTML says nothing about
    // it. The loop then expects the caret's text colour and alignment, and no highlight.
    struct Cas {
        const char *nom;
        QString html;
        QString mot;
        std::optional<QColor> couleur, surlignage;
        double taille;       // points
        QString famille;     // as the document keeps it
        TextAlignment alignement;
    };
    const FontDescriptor caret = calibri();
    // Worked values: 20px is 15 points, size="5" on the old font element is 18 points, and 99999pt
    // is cut to 1638. In a family list, generic names such as system-ui are passed over for the
    // first real font.
    const Cas cas[] = {
        {"a styled span", QStringLiteral("<p>un <span style=\"color:#c00000;background-color:yellow;font-size:16pt;"
                                         "font-family:Georgia, serif\">mot</span> ici</p>"),
         QStringLiteral("mot"), QColor(0xc0, 0, 0), QColor(Qt::yellow), 16, QStringLiteral("Georgia"), TextAlignment::Natural},
        {"pixels and a kind of font first", QStringLiteral("<p style=\"text-align:center\"><span style=\"font-size:20px;"
                                                           "font-family:system-ui, 'Liberation Serif'\">mot</span></p>"),
         QStringLiteral("mot"), std::nullopt, std::nullopt, 15, QStringLiteral("Liberation Serif"), TextAlignment::Center},
        {"an old font element", QStringLiteral("<p align=\"right\"><font color=\"green\" size=\"5\" face=\"Calibri\">mot"
                                               "</font></p>"),
         QStringLiteral("mot"), QColor(0, 128, 0), std::nullopt, 18, caret.family, TextAlignment::Right},
        {"nothing said", QStringLiteral("<p align=\"justify\">mot</p>"), QStringLiteral("mot"), std::nullopt,
         std::nullopt, caret.pointSize, caret.family, TextAlignment::Justified},
        {"a huge size", QStringLiteral("<p><span style=\"font-size:99999pt\">mot</span></p>"), QStringLiteral("mot"),
         std::nullopt, std::nullopt, 1638, caret.family, TextAlignment::Natural},
        {"a link keeps the document's look", QStringLiteral("<p><a href=\"https://exemple.fr\">mot</a></p>"),
         QStringLiteral("mot"), std::nullopt, std::nullopt, caret.pointSize, caret.family, TextAlignment::Natural},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const AttributedString t = EchangeTexte::depuisHtml(c.html, corpsDeTexte(), colonne);
        const int i = indexDe(t, c.mot);
        // An absent word gives -1, which is no position to read attributes from, so the case stops
        // here.
        ASSERT_GE(i, 0) << t.string();
        // What the HTML does not say is the caret's.
        const AttributeValue fond = t.attribute(Attr::BackgroundColor, i);
        EXPECT_EQ(t.attribute(Attr::ForegroundColor, i).toColor(),
                  c.couleur.value_or(corpsDeTexte().value(Attr::ForegroundColor).toColor()));
        // An unset attribute is turned into nullopt so that "no highlight" can be compared
        // directly and is not taken for some default colour.
        EXPECT_EQ(fond.isColor() ? std::optional<QColor>(fond.toColor()) : std::nullopt, c.surlignage);
        EXPECT_DOUBLE_EQ(police(t, i).pointSize, c.taille);
        EXPECT_EQ(police(t, i).family, c.famille);
        const ParagraphStyle p = t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
        EXPECT_EQ(p.alignment, c.alignement == TextAlignment::Natural ? corpsDeTexte().value(Attr::ParagraphStyle).paragraphStyle().alignment
                                                                       : c.alignement);
    }
    // A web page's table: its frame on every cell, a cell's own shading and borders.
    const AttributedString t = EchangeTexte::depuisHtml(
        QStringLiteral("<table border=\"1\"><tr><td>cadre</td></tr></table>"
                       "<table><tr><td style=\"background-color:#eeeeee;border-left:2px solid #ff0000\">gauche</td>"
                       "<td style=\"border:solid windowtext 1.0pt\">mot</td><td>nu</td></tr></table>"),
        corpsDeTexte(), colonne);
    const auto cadre = caseDe(t, indexDe(t, "cadre")), gauche = caseDe(t, indexDe(t, "gauche")),
               mot = caseDe(t, indexDe(t, "mot")), nu = caseDe(t, indexDe(t, "nu"));
    // Cells from both tables are looked at together: cadre has its border from the table's border
    // attribute, gauche and mot from their own styles, and nu has none.
    ASSERT_TRUE(cadre && gauche && mot && nu);
    for (const TextBlock::Edge e : {TextBlock::MinX, TextBlock::MinY, TextBlock::MaxX, TextBlock::MaxY}) {
        EXPECT_GT(cadre->width(TextBlock::Border, e), 0) << e;
        EXPECT_EQ(nu->width(TextBlock::Border, e), 0) << e;
        EXPECT_EQ(mot->width(TextBlock::Border, e), Tableaux::Bordure) << "a width in points, read as a hairline";
    }
    EXPECT_EQ(gauche->backgroundColor(), QColor(0xee, 0xee, 0xee));
    // 2px are 1.5 points. Only the left side was given a border, so the right one must stay at 0.
    EXPECT_DOUBLE_EQ(gauche->width(TextBlock::Border, TextBlock::MinX), 1.5);
    EXPECT_EQ(gauche->borderColor(TextBlock::MinX), QColor(Qt::red));
    EXPECT_EQ(gauche->width(TextBlock::Border, TextBlock::MaxX), 0);
}

TEST_F(EditeurOuvertTest, PasteCopyAndDropThroughAColumn)
{
    e = ouvrir(documentDe(QStringLiteral("Avant après.\n")));
    Fenetre fenetre(*e);
    ZoneTexte *z = zone();
    // The width is taken from the laid-out column and not from the constant above, since a paste
    // here is fitted to the real container.
    const double largeur = z->textContainer()->size().width();

    // HTML with bold and a link: one "Coller" step.
    selectionner(Range(6, 0));
    // Kept as a copy, because the document changes with the paste and the undo check needs the
    // text as it was.
    AttributedString avant = texte().copy();
    // Allocated with new because the clipboard takes ownership of the data in setMimeData; the
    // test must not delete it or use it afterwards.
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>gras</b> <a href=\"https://exemple.fr\">lien</a> "));
    html->setText(QStringLiteral("gras lien "));
    QApplication::clipboard()->setMimeData(html);
    z->paste();
    EXPECT_EQ(texte().string(), QStringLiteral("Avant gras lien après.\n"));
    EXPECT_TRUE(police(texte(), 6).bold);
    // Offset 11 is the insertion point, 6, plus the five characters of "gras ". The HTML's closing
    // space is kept too and separates "lien" from "après".
    EXPECT_EQ(texte().attribute(Attr::Link, 11).toUrl(), QUrl(QStringLiteral("https://exemple.fr")));
    // The copy further down selects these same words, so the pasted text has to be in place again
    // once this check is over.
    verifierAnnulation(avant, QStringLiteral("Coller"));

    // A picture wider than the column: fitted to it.
    selectionner(Range(0, 0));
    auto *image = new QMimeData;
    // Offered as a decoded image, not as PNG bytes, so this goes through a different form of
    // clipboard data than the earlier test.
    image->setImageData(QImage::fromData(png(1200, 300)));
    QApplication::clipboard()->setMimeData(image);
    z->paste();
    const AttributeValue piece = texte().attribute(Attr::Attachment, 0);
    ASSERT_TRUE(piece.isAttachment());
    EXPECT_NEAR(piece.attachment()->displaySize().width(), largeur, 1.0);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Coller"));

    // A copy offers HTML and plain text besides the app's own format.
    selectionner(Range(indexDe(texte(), "gras"), 9));
    z->copy();
    const QMimeData *copie = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copie);
    EXPECT_TRUE(copie->hasFormat(TextView::PrivateMimeType));
    // The nine characters selected are exactly "gras lien", without the space on either side.
    EXPECT_EQ(copie->text(), QStringLiteral("gras lien"));
    EXPECT_TRUE(copie->html().contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(copie->html().contains(QStringLiteral("href=\"https://exemple.fr\"")));

    // A text file dropped where the pointer is: inserted there, one "Déposer" step.
    QTemporaryDir dossier;
    QFile f(dossier.filePath(QStringLiteral("ajout.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("déposé ");
    // Closing writes the bytes out; the drop reads the file by its path and could otherwise find
    // it empty.
    f.close();
    // On the stack this time: drag events only point to their data and do not own it, so it has to
    // outlive the three events below.
    QMimeData depot;
    depot.setUrls({QUrl::fromLocalFile(f.fileName())});
    QGraphicsView *vue = fenetre.vue.defilement();
    const int cible = indexDe(texte(), "après");
    const QRectF caret = z->caretRect(cible);
    // Half a pixel right of the caret's edge puts the point on the near side of the "a" of
    // "après", so the drop falls before the word. It goes from the text area to the scene and then
    // to the viewport, whose coordinates the events use.
    const QPoint point = vue->mapFromScene(z->mapToScene(QPointF(caret.left() + 0.5, caret.center().y())));
    // Taken again, since two pastes have changed the text since the first copy.
    avant = texte().copy();
    // Enter, move and drop are sent in the order of a real drag. The view relies on the earlier
    // events to know what is under the pointer, and a drop sent alone would not go through that
    // path.
    QDragEnterEvent entree(point, Qt::CopyAction, &depot, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &entree);
    QDragMoveEvent mouvement(point, Qt::CopyAction, &depot, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &mouvement);
    EXPECT_TRUE(mouvement.isAccepted());
    QDropEvent lacher(point, Qt::CopyAction, &depot, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &lacher);
    EXPECT_TRUE(lacher.isAccepted());
    // "déposé " is seven characters and "après" five, hence 12. The file's text must start exactly
    // where the caret was measured.
    EXPECT_EQ(texte().string().mid(cible, 12), QStringLiteral("déposé après"));
    verifierAnnulation(avant, QStringLiteral("Déposer"));
}

TEST_F(EditeurOuvertTest, TheWholeDocumentCopiedGivesItsTablesAsOtherProgramsShowThem)
{
    e = ouvrir(documentDe(facture()));
    Fenetre fenetre(*e);
    selectionner(Range(0, texte().length()));
    zone()->copy();
    const QMimeData *copie = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copie);
    // The clipboard's plain text must be what texteBrut gives for the whole text, with tabs
    // between cells. The next check compares it with literal words, so that two equally wrong
    // results would not pass.
    EXPECT_EQ(copie->text(), EchangeTexte::texteBrut(texte().copy()));
    EXPECT_TRUE(copie->text().startsWith(QStringLiteral("DÉSIGNATION\tTOTAL HT\n"))) << copie->text();
    EXPECT_TRUE(copie->html().contains(QStringLiteral("background-color:#1f3a4d")));
    EXPECT_TRUE(copie->hasFormat(TextView::PrivateMimeType));
}
