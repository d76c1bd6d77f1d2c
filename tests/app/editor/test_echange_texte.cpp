// Text exchanged with other programs: HTML read into the model (formatting, links, headings,
// lists, tables, data URL pictures) and written from it, pictures and files taken from the
// clipboard or a drop, and all of it through a real column: paste, copy and drop, each one
// named undo step. Hostile HTML (resources it names, huge spans) is read without touching them.
#include "EditeurFixture.h"

#include "app/editor/EchangeTexte.h"
#include "app/layout/Listes.h"
#include "app/layout/Paginateur.h"
#include "platform/layout/TextContainer.h"
#include "platform/text/TextAttachment.h"

#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>

namespace {

const QSizeF colonne(451, 698);

FontDescriptor police(const AttributedString &t, int i) { return t.attribute(Attr::Font, i).font(); }

int indexDe(const AttributedString &t, const QString &mot) { return int(t.string().indexOf(mot)); }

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
    const AttributedString t = EchangeTexte::depuisHtml(
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"file:///dev/zero\"></head>"
                       "<body style=\"background-image:url(file:///dev/zero)\"><p>x<img src=\"file:///dev/zero\">"
                       "<img src=\"https://exemple.fr/a.png\"><img src=\"%1\"></p>"
                       "<table><tr><td colspan=\"1000000\" rowspan=\"99999999999\">y</td></tr></table></body></html>")
            .arg(image),
        corpsDeTexte(), colonne);
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("x\uFFFC\n")));
    const AttributeValue v = t.attribute(Attr::Attachment, 1);
    ASSERT_TRUE(v.isAttachment());
    EXPECT_EQ(v.attachment()->displaySize(), QSizeF(15, 8));  // 20 × 10 pixels at 96 dpi, in whole points
    const auto y = caseDe(t, indexDe(t, "y"));
    ASSERT_TRUE(y);
    EXPECT_LE(y->table()->numberOfColumns(), EchangeTexte::ColonnesMax);
    EXPECT_LE(y->columnSpan(), EchangeTexte::ColonnesMax);
    // Too much HTML is not taken at all.
    EXPECT_TRUE(EchangeTexte::depuisHtml(QString(EchangeTexte::HtmlMax + 1, QLatin1Char('a')), corpsDeTexte(), colonne)
                    .isEmpty());
}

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
    EXPECT_EQ(relu.string(), t.string().chopped(1));
    EXPECT_EQ(relu.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Heading1"));
    EXPECT_TRUE(police(relu, indexDe(relu, "gras")).bold);
    EXPECT_EQ(relu.attribute(Attr::Link, indexDe(relu, "lien")).toUrl(), QUrl(QStringLiteral("https://exemple.fr/?a=1&b=2")));
    EXPECT_FALSE(relu.attribute(Attr::ParagraphStyle, indexDe(relu, "premier")).paragraphStyle().textLists.isEmpty());
    EXPECT_TRUE(relu.attribute(Attr::Attachment, relu.length() - 1).isAttachment());
}

TEST(EchangeTexte, CopiedOutNestedListsFontsAndPicturesAsOtherProgramsTakeThem)
{
    // 1, a, b, 2, 3: the letters nested in the first item, not one flat list of five.
    const auto numerote = std::make_shared<TextList>(TextList::MarkerDecimal + QStringLiteral("."));
    const auto lettres = std::make_shared<TextList>(TextList::MarkerLowercaseAlpha + QStringLiteral("."));
    MutableAttributedString t;
    const auto item = [&](const QString &texte, QList<TextListPtr> listes) {
        ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
        p.textLists = listes;
        t.append(texte + QLatin1Char('\n'), corpsDeTexte().with(Attr::ParagraphStyle, p));
    };
    item(QStringLiteral("un"), {numerote});
    item(QStringLiteral("un a"), {numerote, lettres});
    item(QStringLiteral("un b"), {numerote, lettres});
    item(QStringLiteral("deux"), {numerote});
    item(QStringLiteral("trois"), {numerote});
    t.append(QStringLiteral("après\n"), corpsDeTexte());
    QString html = EchangeTexte::versHtml(t);
    html.remove(QRegularExpression(QStringLiteral(" style=\"[^\"]*\"|<span[^>]*>|</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<ol><li>un<ol><li>un a</li><li>un b</li></ol></li><li>deux</li><li>trois</li></ol><p>après</p>")))
        << html.toStdString();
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
    EXPECT_EQ(grande->attribute(Attr::Attachment, 0).attachment()->displaySize(), QSizeF(451, 226));
    EXPECT_EQ(grande->attribute(Attr::Attachment, 0).attachment()->fileType, QStringLiteral("public.png"));
    EXPECT_FALSE(EchangeTexte::image(QByteArrayLiteral("pas une image"), corpsDeTexte(), colonne));

    // A smaller picture comes in at the size its resolution gives, 96 dpi when it gives none
    // (pixel for pixel on screen at 100 %).
    const auto aLaResolution = [](int l, int h, int parPouce) {
        QImage i(l, h, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        i.setDotsPerMeterX(qRound(parPouce / 0.0254));
        i.setDotsPerMeterY(qRound(parPouce / 0.0254));
        QByteArray octets;
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        i.save(&tampon, "PNG");
        return octets;
    };
    QByteArray sansResolution = aLaResolution(120, 80, 300);
    const qsizetype phys = sansResolution.indexOf("pHYs");
    ASSERT_GE(phys, 4);
    sansResolution.remove(phys - 4, 4 + 4 + 9 + 4);  // length, type, 9 bytes of data, CRC
    struct Taille { const char *nom; QByteArray octets; QSizeF points; };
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
    EXPECT_EQ(EchangeTexte::depuisDonnees(&copiee, corpsDeTexte(), colonne)->attribute(Attr::Attachment, 0).attachment()->displaySize(),
              QSizeF(90, 60));

    QTemporaryDir dossier;
    const auto fichier = [&](const QString &nom, const QByteArray &octets) {
        QFile f(dossier.filePath(nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return QUrl::fromLocalFile(f.fileName());
    };
    const QUrl image = fichier(QStringLiteral("photo.png"), png(40, 20));
    const QUrl texte = fichier(QStringLiteral("notes.txt"), QByteArrayLiteral("\xEF\xBB\xBFPremi\xC3\xA8re ligne\r\nSeconde"));
    const QUrl latin = fichier(QStringLiteral("ancien.txt"), QByteArrayLiteral("caf\xE9"));
    const QUrl autre = fichier(QStringLiteral("archive.zip"), QByteArrayLiteral("PK\x03\x04"));
    EXPECT_EQ(EchangeTexte::fichier(image, corpsDeTexte(), colonne)->string(), QStringLiteral("\uFFFC"));
    EXPECT_EQ(EchangeTexte::fichier(texte, corpsDeTexte(), colonne)->string(), QStringLiteral("Première ligne\nSeconde"));
    EXPECT_EQ(EchangeTexte::fichier(latin, corpsDeTexte(), colonne)->string(), QStringLiteral("café"));
    EXPECT_FALSE(EchangeTexte::fichier(autre, corpsDeTexte(), colonne));
    EXPECT_FALSE(EchangeTexte::fichier(QUrl(QStringLiteral("https://exemple.fr/a.png")), corpsDeTexte(), colonne));

    // What the clipboard offers, in order: HTML, unless it is only the picture offered too.
    QMimeData navigateur;
    navigateur.setHtml(QStringLiteral("<img src=\"https://exemple.fr/a.png\">"));
    navigateur.setData(QStringLiteral("image/png"), png(10, 10));
    const auto pris = EchangeTexte::depuisDonnees(&navigateur, corpsDeTexte(), colonne);
    ASSERT_TRUE(pris);
    EXPECT_TRUE(pris->attribute(Attr::Attachment, 0).isAttachment());
    QMimeData gestionnaire;
    gestionnaire.setUrls({image, texte, autre});
    EXPECT_EQ(EchangeTexte::depuisDonnees(&gestionnaire, corpsDeTexte(), colonne)->string(),
              QStringLiteral("\uFFFC\nPremière ligne\nSeconde"));
    QMimeData rien;
    EXPECT_FALSE(EchangeTexte::depuisDonnees(&rien, corpsDeTexte(), colonne));
}

TEST_F(EditeurOuvertTest, PasteCopyAndDropThroughAColumn)
{
    e = ouvrir(documentDe(QStringLiteral("Avant après.\n")));
    Fenetre fenetre(*e);
    ZoneTexte *z = zone();
    const double largeur = z->textContainer()->size().width();

    // HTML with bold and a link: one "Coller" step.
    selectionner(Range(6, 0));
    AttributedString avant = texte().copy();
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>gras</b> <a href=\"https://exemple.fr\">lien</a> "));
    html->setText(QStringLiteral("gras lien "));
    QApplication::clipboard()->setMimeData(html);
    z->paste();
    EXPECT_EQ(texte().string(), QStringLiteral("Avant gras lien après.\n"));
    EXPECT_TRUE(police(texte(), 6).bold);
    EXPECT_EQ(texte().attribute(Attr::Link, 11).toUrl(), QUrl(QStringLiteral("https://exemple.fr")));
    verifierAnnulation(avant, QStringLiteral("Coller"));

    // A picture wider than the column: fitted to it.
    selectionner(Range(0, 0));
    auto *image = new QMimeData;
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
    EXPECT_EQ(copie->text(), QStringLiteral("gras lien"));
    EXPECT_TRUE(copie->html().contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(copie->html().contains(QStringLiteral("href=\"https://exemple.fr\"")));

    // A text file dropped where the pointer is: inserted there, one "Déposer" step.
    QTemporaryDir dossier;
    QFile f(dossier.filePath(QStringLiteral("ajout.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("déposé ");
    f.close();
    QMimeData depot;
    depot.setUrls({QUrl::fromLocalFile(f.fileName())});
    QGraphicsView *vue = fenetre.vue.defilement();
    const int cible = indexDe(texte(), "après");
    const QRectF caret = z->caretRect(cible);
    const QPoint point = vue->mapFromScene(z->mapToScene(QPointF(caret.left() + 0.5, caret.center().y())));
    avant = texte().copy();
    QDragEnterEvent entree(point, Qt::CopyAction, &depot, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &entree);
    QDragMoveEvent mouvement(point, Qt::CopyAction, &depot, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &mouvement);
    EXPECT_TRUE(mouvement.isAccepted());
    QDropEvent lacher(point, Qt::CopyAction, &depot, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &lacher);
    EXPECT_TRUE(lacher.isAccepted());
    EXPECT_EQ(texte().string().mid(cible, 12), QStringLiteral("déposé après"));
    verifierAnnulation(avant, QStringLiteral("Déposer"));
}
