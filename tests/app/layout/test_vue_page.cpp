// Sheets: page-number fields, header/footer/notes placement, double clicks in the margins and the
// notes area, pastille clicks, and what is drawn on screen only.

#include "PagesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "platform/ui/PageScrollView.h"

#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

AttributedString pied()
{
    MutableAttributedString t(QStringLiteral("Page "), corpsTexte());
    t.append(QStringLiteral("#"), corpsTexte().with(AttributsVL::champ(), QStringLiteral("PAGE")));
    t.append(QStringLiteral(" sur "), corpsTexte());
    t.append(QStringLiteral("##"), corpsTexte().with(AttributsVL::champ(), QStringLiteral("NUMPAGES")));
    t.append(QStringLiteral(" / "), corpsTexte());
    t.append(QStringLiteral("?"), corpsTexte().with(AttributsVL::champ(), QStringLiteral("SECTION")));
    t.append(QStringLiteral(" "), corpsTexte());
    t.append(QStringLiteral("x"), corpsTexte().with(AttributsVL::champ(), 4));
    return t.copy();
}

// Sheet feuille (from 0) as the screen shows it, on fond, one pixel a point.
QImage feuilleAEcran(Composition &p, int feuille, QColor fond = Qt::white)
{
    VuePage *page = p.feuilles.pages()[feuille];
    QImage ecran(page->boundingRect().size().toSize(), QImage::Format_RGB32);
    ecran.fill(fond);
    QPainter painter(&ecran);
    p.feuilles.render(&painter, QRectF(QPointF(), ecran.size()), page->sceneBoundingRect());
    return ecran;
}

// The document's PDF, written in dossier (empty when it could not be).
QString pdfDans(Composition &p, const QTemporaryDir &dossier)
{
    const QString pdf = dossier.filePath(QStringLiteral("f.pdf"));
    QFile f(pdf);
    if (!f.open(QIODevice::WriteOnly) || f.write(Sortie::pdf(p.feuilles)) <= 0)
        return {};
    return pdf;
}

// Sheet feuille (from 0) of a PDF as pdftoppm draws it, one pixel a point (null when none).
QImage feuilleImprimee(const QString &pdf, int feuille, const QTemporaryDir &dossier)
{
    const QString base = dossier.filePath(QStringLiteral("p%1").arg(feuille));
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                   QStringLiteral("-f"), QString::number(feuille + 1), QStringLiteral("-l"),
                                                   QString::number(feuille + 1), QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

}  // namespace

TEST(VuePage, FieldsShowEachSheetsOwnNumbers)
{
    VuePage page{FormatPage()};
    page.numero = 2;
    page.total = 5;
    const AttributedString stocke = pied();
    const AttributedString vu = page.substituerChamps(stocke);
    // NUMPAGES gives the count, any other string the page number; a non-string value is left.
    EXPECT_EQ(vu.string(), QStringLiteral("Page 2 sur 5 / 2 x"));
    EXPECT_EQ(stocke, pied()) << "the stored text is never changed";
    // The number keeps the run's attributes.
    EXPECT_EQ(vu.attribute(AttributsVL::champ(), 5).toString(), QStringLiteral("PAGE"));
    page.numero = 12;
    page.total = 140;
    EXPECT_EQ(page.substituerChamps(stocke).string(), QStringLiteral("Page 12 sur 140 / 12 x"));
}

TEST(VuePage, NotesBlockHeightIsItsTextPlusTwelve)
{
    VuePage page{FormatPage()};
    EXPECT_EQ(page.hauteurBlocNotes(), 0);
    page.notes = AttributedString(QStringLiteral("1 Une note.\n2 Une autre note."), corpsTexte(10));
    const double h = page.hauteurBlocNotes();
    EXPECT_GT(h, 12 + 2 * 10);
    EXPECT_LT(h, 12 + 2 * 16);
    // The height kept between paints follows the notes and the text width.
    page.notes = AttributedString(QStringLiteral("1 Une note.\n2 Une autre note.\n3 Une troisième.\n4 Et une quatrième."),
                                  corpsTexte(10));
    const double quatre = page.hauteurBlocNotes();
    EXPECT_GT(quatre, h + 2 * 10);
    page.notes = AttributedString(QStringLiteral("1 ") + QStringLiteral("Une note assez longue pour passer à la ligne. ").repeated(4),
                                  corpsTexte(10));
    const double large = page.hauteurBlocNotes();
    page.format.marges.right += 250;
    EXPECT_GT(page.hauteurBlocNotes(), large + 10) << "a narrower text area wraps the note on more lines";
    page.notes.reset();
    EXPECT_EQ(page.hauteurBlocNotes(), 0);
}

TEST(VuePage, DoubleClicksInMarginsAndNotesReachTheirCallbacks)
{
    Composition p;
    DocumentTexte d = documentDe(paragraphes(40));
    d.notes.insert(1, AttributedString(QStringLiteral("Note"), corpsTexte()));
    p.charger(d);
    ASSERT_GE(p.feuilles.pages().size(), 3);
    PageScrollView vue(&p.feuilles);
    vue.resize(900, 700);
    vue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
    QList<QPair<int, bool>> marges;
    int notes = 0;
    QObject::connect(&p.feuilles, &VueFeuilles::surDoubleClicMarge, [&](int page, bool bas) { marges.append({page, bas}); });
    QObject::connect(&p.feuilles, &VueFeuilles::surDoubleClicNotes, [&] { ++notes; });
    VuePage *troisieme = p.feuilles.pages()[2];
    auto point = [&](QPointF dansLaPage) {
        vue.ensureVisible(troisieme->mapRectToScene(QRectF(dansLaPage - QPointF(5, 5), QSizeF(10, 10))));
        return vue.mapFromScene(troisieme->mapToScene(dansLaPage));
    };
    const double H = troisieme->format.taille.height();
    // A single click in the top margin does nothing special.
    QTest::mouseClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, 5)));
    EXPECT_TRUE(marges.isEmpty());
    QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, 5)));
    QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, H - 20)));
    ASSERT_EQ(marges.size(), 2);
    EXPECT_EQ(marges[0], qMakePair(2, false));
    EXPECT_EQ(marges[1], qMakePair(2, true));
    // The notes area: only on a sheet that has notes.
    troisieme->notes = AttributedString(QStringLiteral("1 Note du bas"), corpsTexte());
    const double yNotes = H - troisieme->format.marges.bottom - troisieme->hauteurBlocNotes() + 4;
    QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, point(QPointF(200, yNotes)));
    EXPECT_EQ(notes, 1);
}

TEST(VuePage, PastilleClickReportsItsComment)
{
    Composition p;
    MutableAttributedString t(QStringLiteral("Avant "), corpsTexte());
    t.append(QStringLiteral("commenté"), corpsTexte().with(AttributsVL::commentaire(), 7));
    t.append(QStringLiteral(" après\n"), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    p.charger(d);
    ASSERT_EQ(p.feuilles.pages()[0]->pastilles.size(), 1);
    PageScrollView vue(&p.feuilles);
    vue.resize(900, 700);
    vue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vue));
    QList<int> clics;
    QObject::connect(&p.feuilles, &VueFeuilles::surClicPastille, [&](int id) { clics.append(id); });
    VuePage *page = p.feuilles.pages()[0];
    const QRectF r = page->rectPastille(page->pastilles[0].y);
    vue.ensureVisible(page->mapRectToScene(r));
    QTest::mouseClick(vue.viewport(), Qt::LeftButton, {}, vue.mapFromScene(page->mapToScene(r.center())));
    EXPECT_EQ(clics, QList<int>{7});
}

TEST(VuePage, PastillesAndMarksAreOnScreenOnlyTheRestIsInThePdf)
{
    Composition p;
    MutableAttributedString t(QStringLiteral("Un passage "), corpsTexte());
    t.append(QStringLiteral("commenté par quelqu’un"), corpsTexte().with(AttributsVL::commentaire(), 1));
    t.append(QStringLiteral("\n"), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    d.entete = AttributedString(QStringLiteral("EN-TÊTE DU DOCUMENT"), corpsTexte());
    d.pied = pied();
    p.charger(d);
    p.feuilles.setCommentaireActif(1);
    // On screen: the sheet with its pastille and the active comment's stronger yellow.
    const QImage ecran = feuilleAEcran(p, 0, Qt::gray);
    EXPECT_GT(pixelsDeCouleur(ecran, CouleursMarques::commentaireActif()), 200);
    // In the PDF: no pastille, no comment yellow at all.
    QTemporaryDir dossier;
    const QString pdf = pdfDans(p, dossier);
    ASSERT_FALSE(pdf.isEmpty());
    const QImage imprime = feuilleImprimee(pdf, 0, dossier);
    ASSERT_FALSE(imprime.isNull());
    EXPECT_EQ(pixelsDeCouleur(imprime, CouleursMarques::commentaireActif(), 6), 0);
    EXPECT_EQ(pixelsDeCouleur(imprime, CouleursMarques::commentaire(), 6), 0);
    // Header and footer text are there.
    QProcess pt;
    pt.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    pt.waitForFinished(30000);
    const QString s = QString::fromUtf8(pt.readAllStandardOutput());
    EXPECT_TRUE(s.contains(QStringLiteral("EN-TÊTE DU DOCUMENT"))) << s;
    EXPECT_TRUE(s.contains(QStringLiteral("Page 1 sur 1"))) << s;
}

TEST(VuePage, ASheetPaintedBandByBandIsTheSheetPaintedWhole)
{
    // A repaint exposes part of a sheet: what each part shows of the header, the body, the notes
    // and the footer is what the whole sheet shows there (the sheet leaves out only what lies
    // outside the part). Bands cut through the header, the notes block and the footer.
    Composition p;
    MutableAttributedString t(QStringLiteral("Un paragraphe avec un appel"), corpsTexte());
    t.append(QStringLiteral("1"), corpsTexte().with(AttributsVL::appelNote(), 1));
    t.append(QStringLiteral(" et la suite.\n"), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    d.entete = AttributedString(QStringLiteral("EN-TÊTE DU DOCUMENT"), corpsTexte());
    d.pied = pied();
    d.notes.insert(1, AttributedString(QStringLiteral("1 ") + QStringLiteral("Le texte de la note, sur plusieurs lignes. ").repeated(6),
                                       corpsTexte(10)));
    p.charger(d);
    traiterEvenements();
    VuePage *page = p.feuilles.pages()[0];
    ASSERT_TRUE(page->notes.has_value());
    const QRectF feuille = page->sceneBoundingRect();
    const QSize taille = feuille.size().toSize();
    // Through a view, as the screen paints: each band is an exposed region of the viewport.
    QGraphicsView vue(&p.feuilles);
    vue.setFrameShape(QFrame::NoFrame);
    vue.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vue.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vue.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    vue.setSceneRect(feuille);
    vue.resize(taille);
    auto rendre = [&](const QList<double> &coupes) {
        QImage img(taille, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter painter(&img);
        for (int i = 0; i + 1 < coupes.size(); ++i) {
            const QRect bande(0, int(coupes[i]), taille.width(), int(coupes[i + 1]) - int(coupes[i]));
            vue.viewport()->render(&painter, bande.topLeft(), QRegion(bande));
        }
        return img;
    };
    const double H = taille.height();
    const double notes = H - page->format.marges.bottom - page->hauteurBlocNotes() / 2;
    const QImage entiere = rendre({0, H});
    const QImage bandes = rendre({0, page->format.distanceEntete + 6, 300, notes, H - 50, H});
    int differents = 0;
    for (int y = 0; y < taille.height(); ++y)
        for (int x = 0; x < taille.width(); ++x)
            differents += entiere.pixel(x, y) != bandes.pixel(x, y);
    EXPECT_EQ(differents, 0);
    // Header, notes and footer are there at all.
    const auto encre = [&](double de, double a) {
        return pixelsDeCouleur(entiere.copy(QRect(0, int(de), taille.width(), int(a - de))), Qt::black, 100);
    };
    EXPECT_GT(encre(0, page->format.marges.top), 20);
    EXPECT_GT(encre(notes - 20, H - page->format.marges.bottom), 20);
    EXPECT_GT(encre(H - page->format.marges.bottom, H), 20);
}

namespace {

// Rows of pixels holding a colour: the first and the last (-1, -1 when none).
std::pair<int, int> lignesDeCouleur(const QImage &img, QColor c, int tolerance = 60)
{
    int premiere = -1, derniere = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < tolerance && std::abs(p.green() - c.green()) < tolerance
                && std::abs(p.blue() - c.blue()) < tolerance) {
                if (premiere < 0)
                    premiere = y;
                derniere = y;
                break;
            }
        }
    return {premiere, derniere};
}

}  // namespace

TEST(VuePage, AHeaderOrFooterTallerThanItsMarginPushesTheBodyTextAwayOnScreenAndInThePdf)
{
    // Five lines of header (red) from 36 pt with a 72 pt top margin, five of footer (green),
    // a body (blue) that fills sheets: the body starts below the header and ends above the
    // footer on every sheet; the first sheet's own one-line header (and no footer) leaves it
    // between the margins.
    const QColor rouge(220, 0, 0), vert(0, 150, 0), bleu(0, 0, 220);
    const auto lignes = [](const QString &mot, QColor c) {
        return AttributedString(QStringLiteral("%1 1\n%1 2\n%1 3\n%1 4\n%1 5").arg(mot), corpsTexte().with(Attr::ForegroundColor, c));
    };
    DocumentTexte d = documentDe(paragraphes(60));
    d.corps = AttributedString(d.corps.string(), corpsTexte().with(Attr::ForegroundColor, bleu));
    d.entete = lignes(QStringLiteral("En-tête"), rouge);
    d.pied = lignes(QStringLiteral("Pied"), vert);
    d.premierePageDifferente = true;
    d.entetePremiere = AttributedString(QStringLiteral("Première"), corpsTexte().with(Attr::ForegroundColor, rouge));
    Composition p;
    p.charger(d);
    p.paginateur.terminer();
    ASSERT_GE(p.feuilles.pages().size(), 3);
    const FormatPage &f = p.manuscrit.format();
    const double hauteurEntete = FeuillePaginee::hauteurMarge(*d.entete, f);
    ASSERT_GT(f.distanceEntete + hauteurEntete, f.marges.top + 20);
    EXPECT_NEAR(p.manuscrit.hautTexte(1), f.distanceEntete + hauteurEntete, 0.01);
    EXPECT_NEAR(p.manuscrit.hautTexte(1) + p.manuscrit.hauteurTexte(1),
                f.taille.height() - f.distancePied - FeuillePaginee::hauteurMarge(*d.pied, f), 0.01);
    EXPECT_NEAR(p.manuscrit.hautTexte(0), f.marges.top, 0.01);
    EXPECT_NEAR(p.manuscrit.cadreColonne(0, 2).top(), p.manuscrit.hautTexte(1), 0.01);

    // What is seen, on screen and in the PDF: on each sheet, no body line among the header's or
    // the footer's.
    QTemporaryDir dossier;
    const QString pdf = pdfDans(p, dossier);
    ASSERT_FALSE(pdf.isEmpty());
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const QImage ecran = feuilleAEcran(p, s);
        const QImage imprime = feuilleImprimee(pdf, s, dossier);
        ASSERT_FALSE(imprime.isNull());
        if (!qEnvironmentVariableIsEmpty("VELMORA_PAGES_PNG_DIR")) {
            ecran.save(qEnvironmentVariable("VELMORA_PAGES_PNG_DIR") + QStringLiteral("/entete-haut-ecran-%1.png").arg(s));
            imprime.save(qEnvironmentVariable("VELMORA_PAGES_PNG_DIR") + QStringLiteral("/entete-haut-pdf-%1.png").arg(s));
        }
        for (const QImage &img : {ecran, imprime}) {
            const auto entete = lignesDeCouleur(img, rouge), corps = lignesDeCouleur(img, bleu), bas = lignesDeCouleur(img, vert);
            ASSERT_GE(entete.first, 0);
            ASSERT_GE(corps.first, 0);
            EXPECT_LT(entete.second, corps.first);
            if (s == 0) {
                // Its own header, no footer: the body between the margins.
                EXPECT_GE(corps.first, int(f.marges.top) - 2);
                EXPECT_EQ(bas.first, -1);
            } else {
                ASSERT_GE(bas.first, 0);
                EXPECT_LT(corps.second, bas.first);
            }
        }
    }
}

namespace {

// A picture of one colour, as the .docx reader gives it: its character has no font of its own.
AttributedString imageUnie(QColor couleur, QSizeF taille)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(couleur);
    return AttributedString(QString(QChar(0xFFFC)),
                            Attributes{{Attr::Attachment, TextAttachment::create(octetsPng(image), QStringLiteral("public.png"), taille)}});
}

// The pixels of a colour in an image: their bounding box (null when none).
QRect boiteDeCouleur(const QImage &img, QColor c, int tolerance = 40)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < tolerance && std::abs(p.green() - c.green()) < tolerance
                && std::abs(p.blue() - c.blue()) < tolerance)
                r = r.united(QRect(x, y, 1, 1));
        }
    return r;
}

// The dark pixels (text) in a zone of an image.
int encreDans(const QImage &img, const QRect &zone)
{
    int n = 0;
    const QRect z = zone.intersected(img.rect());
    for (int y = z.top(); y <= z.bottom(); ++y)
        for (int x = z.left(); x <= z.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += p.red() < 110 && p.green() < 110 && p.blue() < 110;
        }
    return n;
}

}  // namespace

TEST(VuePage, InlinePicturesOfSeveralHeightsStandInTheirPlaceInTheirOwnLines)
{
    // A caption, then a paragraph with three pictures in its text, a little taller than the
    // text each, the last one going on to the next line. Each is drawn where it stands, on its
    // own line's baseline, and each line holds its tallest picture: none reaches over the line
    // above (pictures as read from a file, without a font, were left out of the line's height,
    // which the page then brought back to the text's: the picture at the start of the second
    // line lay over the start of the first, the first line's over the caption).
    const QColor rouge(230, 0, 0), vert(0, 170, 0), bleu(0, 0, 230);
    MutableAttributedString t(QStringLiteral("Figure 1 : une légende juste au-dessus des images.\nUne image "), corpsTexte());
    t.append(imageUnie(rouge, QSizeF(34, 45)));
    t.append(QStringLiteral(" au milieu d'une ligne, près d'un JPEG "), corpsTexte());
    t.append(imageUnie(vert, QSizeF(60, 25)));
    t.append(QStringLiteral(" et d'un GIF "), corpsTexte());
    t.append(imageUnie(bleu, QSizeF(200, 37)));
    t.append(QStringLiteral(" qui passe à la ligne suivante.\nUn paragraphe après les images.\n"), corpsTexte());
    const AttributedString corps = t.copy();
    const QString texte = corps.string();
    Composition p;
    p.charger(documentDe(corps));
    LayoutManager &lm = p.paginateur.layoutManager();
    const int logo = int(texte.indexOf(QChar(0xFFFC)));
    const int photo = int(texte.indexOf(QChar(0xFFFC), logo + 1));
    const int gif = int(texte.indexOf(QChar(0xFFFC), photo + 1));
    const int apres = gif + 2;  // the text after the last picture
    // As wanted: the first two pictures on the paragraph's first line, the third one on its second.
    ASSERT_EQ(lm.lineFragmentRectForGlyphAtIndex(logo), lm.lineFragmentRectForGlyphAtIndex(photo));
    ASSERT_GT(lm.lineFragmentRectForGlyphAtIndex(gif).top(), lm.lineFragmentRectForGlyphAtIndex(photo).top());
    // Where the layout puts them, on the sheet (points).
    const QPointF colonne = p.manuscrit.cadreColonne(0, 0).topLeft();
    const auto x = [&](int i) { return colonne.x() + lm.locationForGlyphAtIndex(i).x(); };
    const auto ligneBasse = [&](int i) { return colonne.y() + lm.lineFragmentUsedRectForGlyphAtIndex(i).bottom(); };
    const auto baseline = [&](int i) {
        return colonne.y() + lm.lineFragmentRectForGlyphAtIndex(i).top() + lm.baselineOffsetForGlyphAtIndex(i);
    };

    QTemporaryDir dossier;
    const QString pdf = pdfDans(p, dossier);
    ASSERT_FALSE(pdf.isEmpty());
    const QImage imprime = feuilleImprimee(pdf, 0, dossier);
    ASSERT_FALSE(imprime.isNull());
    const QImage ecran = feuilleAEcran(p, 0);
    VuePage *page = p.feuilles.pages()[0];
    for (const auto &[nom, img] : {std::pair{"screen", ecran}, std::pair{"pdf", imprime}}) {
        SCOPED_TRACE(nom);
        ASSERT_EQ(img.width(), qRound(page->boundingRect().width()));
        const QRect r = boiteDeCouleur(img, rouge), v = boiteDeCouleur(img, vert), b = boiteDeCouleur(img, bleu);
        ASSERT_FALSE(r.isNull());
        ASSERT_FALSE(v.isNull());
        ASSERT_FALSE(b.isNull());
        // Each in its place: where its character is, standing on its line's baseline, its size.
        for (const auto &[boite, i, taille] :
             {std::tuple{r, logo, QSizeF(34, 45)}, std::tuple{v, photo, QSizeF(60, 25)}, std::tuple{b, gif, QSizeF(200, 37)}}) {
            EXPECT_NEAR(boite.left(), x(i), 1.5) << i;
            EXPECT_NEAR(boite.bottom() + 1, baseline(i), 1.5) << i;
            EXPECT_NEAR(boite.width(), taille.width(), 2) << i;
            EXPECT_NEAR(boite.height(), taille.height(), 2) << i;
        }
        // Each line holds its pictures: the first one's below the caption, the second one's
        // below the first one's pictures, its text on the picture's baseline.
        EXPECT_GE(r.top() + 1.5, ligneBasse(0));
        EXPECT_GE(b.top(), std::max(r.bottom(), v.bottom()));
        EXPECT_NEAR(baseline(apres), b.bottom() + 1, 1.5);
        EXPECT_GE(lm.lineFragmentRectForGlyphAtIndex(logo).height(), 45);
        EXPECT_GE(lm.lineFragmentRectForGlyphAtIndex(gif).height(), 37);
        // The paragraph after them below the last picture.
        EXPECT_GT(baseline(int(texte.indexOf(QStringLiteral("Un paragraphe")))), b.bottom() + 10);
        // Seen on the sheet alone: the logo and the photo each between the words around it, on
        // their baseline; the GIF at the start of the next line, nothing before it there, the
        // words after it on its baseline.
        for (const QRect &boite : {r, v}) {
            EXPECT_GT(encreDans(img, QRect(QPoint(boite.left() - 8, boite.bottom() - 8), QPoint(boite.left() - 1, boite.bottom()))), 0)
                << boite.left();
            EXPECT_GT(encreDans(img, QRect(QPoint(boite.right() + 1, boite.bottom() - 8), QPoint(boite.right() + 8, boite.bottom()))), 0)
                << boite.left();
        }
        EXPECT_GT(r.left(), colonne.x() + 40);
        EXPECT_GT(v.left(), r.right() + 100);
        EXPECT_NEAR(b.left(), colonne.x(), 1.5);
        EXPECT_EQ(encreDans(img, QRect(QPoint(0, b.top()), QPoint(b.left() - 1, b.bottom()))), 0);
        EXPECT_GT(encreDans(img, QRect(QPoint(b.right() + 1, b.bottom() - 8), QPoint(b.right() + 8, b.bottom()))), 0);
        // Each line as tall as its tallest picture: beside it, above its own words, no text at
        // all (neither the caption nor the line above).
        for (const QRect &boite : {r, b})
            EXPECT_EQ(encreDans(img, QRect(QPoint(0, boite.top()), QPoint(img.width() - 1, boite.bottom() - 14))), 0)
                << boite.top();
    }
}
