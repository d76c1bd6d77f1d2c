// Image retouching on pictures the tests draw themselves: the enhancement changes a dull picture
// and leaves a balanced one alone; the background removal keeps a disc and clears its plain
// background, keeps a subject whole however tightly it is framed, finds nothing on a uniform or
// a busy picture; unreadable bytes fail; photos are turned
// upright. Through the editor: the work runs off the main thread, comes back as one undo step
// (floating or inline picture) or as one of the three messages.

#include "EditeurFixture.h"

#include "app/editor/RetoucheImage.h"
#include "platform/text/ImageDecoding.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <cmath>

namespace {

// Saves through a QBuffer that writes straight into the returned array, so no test touches the
// disk. A quality of -1 leaves the choice to Qt. PNG hands the drawn pixels over unchanged, while
// JPEG alters them slightly, which is why the JPEG callers give a high quality and check colours
// with some margin.
QByteArray encoder(const QImage &image, const char *format, int qualite = -1)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, format, qualite);
    return octets;
}

// A dull picture: low contrast, grey-blue tones between 100 and 150.
QImage terne()
{
    QImage image(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Integer division climbs from 100 at x = 0 to 149 at x = 119 (100 + 5950 / 120).
            // Green adds at most 6 and blue 10, so no channel goes past 159 and the range stays
            // narrow.
            const int v = 100 + (x * 50) / image.width();
            image.setPixel(x, y, qRgb(v, v + (y % 7), v + 10));
        }
    return image;
}

// A balanced picture: neutral greys over the whole range on the left, vivid colours of every
// hue on the right.
QImage equilibree()
{
    QImage image(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (x < 64) {
                // Row 0 gives 0, row 64 gives 128 and row 127 gives exactly 255, so the grey half
                // reaches both ends of the range and leaves nothing to stretch.
                const int v = (y * 255) / 127;
                image.setPixel(x, y, qRgb(v, v, v));
            } else {
                // The hue runs from 0 at x = 64 to 359 at x = 127, the last value fromHsv accepts.
                // The brightness goes from 90 to 217 down the picture.
                image.setPixel(x, y, QColor::fromHsv(((x - 64) * 359) / 63, 230, 90 + y).rgb());
            }
        }
    return image;
}

// A dark-red disc on a plain light background.
QImage disque()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(235, 232, 225));
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(QColor(150, 30, 40));
    // The disc spans x from 45 to 115 and y from 25 to 95. The sample points of the background
    // removal test depend on these figures, so moving or resizing the disc means choosing them
    // again.
    peintre.drawEllipse(QPointF(80, 60), 35, 35);
    return image;
}

// Measures contrast as the standard deviation of the grey levels: the square root of the mean of
// the squares minus the square of the mean. Half the pixels at 100 and half at 150 give 16250 -
// 125 * 125 = 625, hence 25. The picture needs at least one pixel, since the sums are divided by
// the pixel count.
double ecartTypeLuminance(const QImage &image)
{
    double somme = 0, carres = 0;
    const int n = image.width() * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double l = qGray(image.pixel(x, y));
            somme += l;
            carres += l * l;
        }
    const double moyenne = somme / n;
    return std::sqrt(carres / n - moyenne * moyenne);
}

// Turns the thrown failure into a value that EXPECT_EQ can compare. An empty optional means the
// retouch succeeded, and its result is dropped. An exception of another type is not caught here
// and goes on to the test.
std::optional<RetoucheImage::Echec> echecDe(RetoucheImage::Sorte sorte, const QByteArray &octets)
{
    try {
        RetoucheImage::retoucher(sorte, octets);
    } catch (RetoucheImage::Echec e) {
        return e;
    }
    return std::nullopt;
}

// A JPEG with an EXIF block giving the orientation (6: to be turned a quarter clockwise).
QByteArray jpegOriente(const QImage &image, quint16 orientation)
{
    const QByteArray jpeg = encoder(image, "JPEG", 95);
    // The length is given because the block contains zero bytes: built from the bare literal, the
    // array would end at the first one.
    QByteArray tiff("II*\0\x08\0\0\0", 8);          // little-endian header, first IFD at 8
    tiff += QByteArray("\x01\0", 2);                // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);  // Orientation, SHORT, count 1
    // The header announced little-endian, so the low byte goes first. For orientation 6 the two
    // bytes are 06 00.
    tiff += char(orientation & 0xff);
    tiff += char(orientation >> 8);
    // An entry's value field is four bytes wide and a SHORT fills the first two, so two zero bytes
    // complete it.
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');                    // no next IFD
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker. Here the TIFF part is 26
    // bytes and the Exif prefix 6, so the length is 34.
    const int longueur = exif.size() + 2;
    QByteArray app1("\xFF\xE1", 2);
    // JPEG lengths are big-endian, unlike the TIFF data inside the segment: 34 is written as 00 22
    // in hexadecimal, high byte first.
    app1 += char(longueur >> 8);
    app1 += char(longueur & 0xff);
    app1 += exif;
    // The first two bytes are the start-of-image marker, which must stay in front. The EXIF
    // segment goes right after it, and the rest of the encoded file follows unchanged.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

}  // namespace

TEST(RetoucheImage, EnhancementCorrectsOnlyWhatIsOutOfRange)
{
    const QImage source = terne();
    const RetoucheImage::Mesures m = RetoucheImage::mesurer(source);
    EXPECT_TRUE(m.etirer);
    EXPECT_FALSE(m.rienAFaire());
    const QByteArray resultat = RetoucheImage::retoucher(RetoucheImage::Sorte::ameliorer, encoder(source, "PNG"));
    ASSERT_TRUE(resultat.startsWith("\x89PNG"));
    const QImage ameliore = ImageDecoding::decode(resultat);
    ASSERT_EQ(ameliore.size(), source.size());
    // The source is a ramp about 50 levels wide, with a deviation of roughly 14. Asking for more
    // than double proves a real stretch and not a rounding difference.
    EXPECT_GT(ecartTypeLuminance(ameliore), ecartTypeLuminance(source) * 2);

    // A JPEG stays a JPEG.
    const QByteArray jpeg = RetoucheImage::retoucher(RetoucheImage::Sorte::ameliorer, encoder(source, "JPEG", 95));
    // FF D8 is the marker that opens a JPEG file. The enhancement answers in the format it was
    // given, whereas the background removal answers in PNG even for a JPEG.
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));

    // Nothing out of range: nothing to correct.
    EXPECT_TRUE(RetoucheImage::mesurer(equilibree()).rienAFaire());
    // A picture with nothing to correct is reported as a failure and not returned unchanged, which
    // lets the editor show a message and record no undo step.
    EXPECT_EQ(echecDe(RetoucheImage::Sorte::ameliorer, encoder(equilibree(), "PNG")), RetoucheImage::Echec::rienAChanger);

    // Each correction on its own picture.
    struct Cas {
        const char *nom;
        QImage image;
        // A pointer to a member of Mesures lets one loop read a different flag for each picture.
        bool RetoucheImage::Mesures::*mesure;
    };
    QImage sombre(100, 100, QImage::Format_RGB32);
    QImage dominante(100, 100, QImage::Format_RGB32);
    QImage fade(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int v = (x * 255) / 99;
            // Mostly shadows, a few highlights: full range, dark median.
            const int s = x < 80 ? (x * 50) / 79 : 60 + ((x - 80) * 195) / 19;
            // Columns 0 to 79 climb from 0 to 50 and columns 80 to 99 from 60 to 255. The median
            // is therefore near 31, although the range is already full, so the picture calls for
            // brightening and not for stretching.
            sombre.setPixel(x, y, qRgb(s, s, s));
            // Greys with a warm cast of 8 %.
            const int g = 40 + (x * 180) / 99;
            // Grey goes from 40 to 220. At 220 red is 237 and blue 202, so no channel saturates
            // and the cast keeps the same proportion from shadows to highlights.
            dominante.setPixel(x, y, qRgb(std::min(255, int(g * 1.08)), g, int(g * 0.92)));
            // Every hue, washed out.
            fade.setPixel(x, y, QColor::fromHsv((y * 360) / 100, 60, std::max(40, v)).rgb());
        }
    const QList<Cas> cas{
        {"ombres", sombre, &RetoucheImage::Mesures::eclaircir},
        {"dominante", dominante, &RetoucheImage::Mesures::equilibrer},
        {"couleurs ternes", fade, &RetoucheImage::Mesures::aviver},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_TRUE(RetoucheImage::mesurer(c.image).*c.mesure);
        const QImage apres = ImageDecoding::decode(RetoucheImage::retoucher(RetoucheImage::Sorte::ameliorer, encoder(c.image, "PNG")));
        ASSERT_FALSE(apres.isNull());
        // Measuring the result again shows that the correction went far enough: the flag that
        // asked for it must be down. PNG is used so that compression does not disturb this second
        // measure.
        EXPECT_FALSE(RetoucheImage::mesurer(apres).*c.mesure);
    }
}

TEST(RetoucheImage, BackgroundRemovalKeepsTheSubjectWithTransparencyAround)
{
    // The input is a JPEG, which cannot hold transparency, so the result has to change format to
    // carry the cleared background.
    const QByteArray resultat = RetoucheImage::retoucher(RetoucheImage::Sorte::enleverFond, encoder(disque(), "JPEG", 95));
    ASSERT_TRUE(resultat.startsWith("\x89PNG"));
    const QImage masque = ImageDecoding::decode(resultat).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(masque.size(), QSize(160, 120));
    EXPECT_TRUE(masque.hasAlphaChannel());
    // Inside the disc, opaque with its colour; the background, transparent.
    for (const QPoint p : {QPoint(80, 60), QPoint(65, 50), QPoint(95, 72), QPoint(80, 30), QPoint(80, 90)})
        EXPECT_EQ(qAlpha(masque.pixel(p)), 255) << p.x() << "," << p.y();
    // The disc was drawn with red at 150. The lower bound leaves room for JPEG loss while still
    // catching a subject that was kept but darkened or blanked.
    EXPECT_GT(qRed(masque.pixel(80, 60)), 120);
    // Four points lie near the corners and two at 60 pixels from the centre, well outside the
    // radius of 35. Being far from the soft edge, they must be fully transparent and not merely
    // faint.
    for (const QPoint p : {QPoint(2, 2), QPoint(157, 2), QPoint(2, 117), QPoint(157, 117), QPoint(20, 60), QPoint(140, 60)})
        EXPECT_EQ(qAlpha(masque.pixel(p)), 0) << p.x() << "," << p.y();

    // A uniform picture has no subject.
    QImage uni(100, 80, QImage::Format_RGB32);
    uni.fill(QColor(90, 140, 200));
    EXPECT_EQ(echecDe(RetoucheImage::Sorte::enleverFond, encoder(uni, "PNG")), RetoucheImage::Echec::aucunSujet);
}

namespace {

// A shaded disc (a photographed ball) whose diameter is a share of the picture's height, centred
// on a light background that fades from warm to cool grey.
QImage balle(double diametre, QSize taille = QSize(240, 180))
{
    QImage image(taille, QImage::Format_RGB32);
    QPainter peintre(&image);
    QLinearGradient fond(0, 0, taille.width(), taille.height());
    fond.setColorAt(0, QColor(232, 229, 221));
    fond.setColorAt(1, QColor(218, 222, 229));
    peintre.fillRect(image.rect(), fond);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    const QPointF centre(taille.width() / 2.0, taille.height() / 2.0);
    // The share applies to the height, so on 240 x 180 a share of 0.60 gives a radius of 54 and
    // 1.0 gives 90. At 1.5 the radius is 135, which crosses all four sides and leaves background
    // in the corners alone.
    const double rayon = diametre * taille.height() / 2;
    // The light spot sits up and to the left of the centre. The far side of the disc is about 1.47
    // radii from it, slightly past the gradient's 1.4, and there the last colour simply continues.
    QRadialGradient ombre(centre - QPointF(rayon / 3, rayon / 3), rayon * 1.4);
    ombre.setColorAt(0, QColor(215, 70, 55));
    ombre.setColorAt(1, QColor(110, 20, 30));
    peintre.setBrush(ombre);
    peintre.drawEllipse(centre, rayon, rayon);
    return image;
}

// Shares of the disc kept (opaque) and of the background cleared (transparent) in a result,
// a few pixels from the disc's outline either way.
struct Partage {
    double sujetGarde = 0;
    double fondEnleve = 0;
};
Partage partage(const QImage &resultat, double diametre)
{
    const QImage r = resultat.convertToFormat(QImage::Format_ARGB32);
    const QPointF centre(r.width() / 2.0, r.height() / 2.0);
    // Centre and radius are recomputed with the same formulas as in balle, from the result's own
    // size. A change to the drawing there must be repeated here, or the shares would be counted
    // against the wrong outline.
    const double rayon = diametre * r.height() / 2;
    int sujet = 0, garde = 0, fond = 0, enleve = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            // Half a pixel is added to measure from the middle of each pixel, as the painter's
            // coordinates place pixel 0 between 0 and 1.
            const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            const int alpha = qAlpha(r.pixel(x, y));
            // The band within 4 pixels of the outline counts for neither side, because smoothing
            // and JPEG compression make its alpha a matter of degree. With a radius of 54, the
            // subject ends at 50 and the background begins at 58.
            if (d < rayon - 4) {
                ++sujet;
                // The comparison adds 1 or 0. An alpha of exactly 128 counts neither as kept here
                // nor as cleared below.
                garde += alpha > 128;
            } else if (d > rayon + 4) {
                ++fond;
                enleve += alpha < 128;
            }
        }
    // A region without pixels yields 1, which avoids dividing by zero and lets a check on an
    // absent region pass.
    return {sujet ? double(garde) / sujet : 1, fond ? double(enleve) / fond : 1};
}

} // namespace

TEST(RetoucheImage, BackgroundRemovalKeepsTheWholeSubjectHoweverItIsFramed)
{
    struct Cas {
        const char *nom;
        // At 1.0 the ball touches the top and bottom edges, but 30 pixels of background remain on
        // its left and right.
        double diametre;  // share of the picture's height
    } cas[] = {
        {"subject at 60 % of the frame", 0.60},
        {"at 85 %", 0.85},
        {"framed tightly, touching the edges", 1.0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QByteArray resultat =
            RetoucheImage::retoucher(RetoucheImage::Sorte::enleverFond, encoder(balle(c.diametre), "JPEG", 92));
        const Partage p = partage(ImageDecoding::decode(resultat), c.diametre);
        EXPECT_GE(p.sujetGarde, 0.97) << "the subject is kept";
        EXPECT_GE(p.fondEnleve, 0.95) << "the background is cleared";
    }

    // A subject running past the edges leaves no background to read: it is said, not cut.
    const std::optional<RetoucheImage::Echec> deborde = [&]() -> std::optional<RetoucheImage::Echec> {
        // Two outcomes are accepted: a result that keeps the subject, or a refusal. The lambda
        // carries the refusal out, so that its reason can be checked afterwards.
        try {
            const QByteArray r = RetoucheImage::retoucher(RetoucheImage::Sorte::enleverFond, encoder(balle(1.5), "JPEG", 92));
            EXPECT_GE(partage(ImageDecoding::decode(r), 1.5).sujetGarde, 0.97) << "kept whole if kept";
        } catch (RetoucheImage::Echec e) {
            return e;
        }
        return std::nullopt;
    }();
    if (deborde)
        EXPECT_EQ(*deborde, RetoucheImage::Echec::aucunSujet);
}

TEST(RetoucheImage, ABusyPictureWithoutASubjectHasNone)
{
    // The fixed seed repeats the same tiles from one run to the next. Both passes draw from this
    // one generator, so changing their order or number of draws changes the pictures.
    QRandomGenerator hasard(42);
    const QList<QColor> trois = {QColor(40, 90, 160), QColor(220, 190, 60), QColor(60, 150, 80)};
    for (const bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "tiles of three colours" : "tiles of any colour");
        QImage image(240, 180, QImage::Format_RGB32);
        QPainter peintre(&image);
        // Tiles of 12 pixels fit exactly, 20 across and 15 down, so the unfilled memory of the new
        // image is fully covered.
        for (int y = 0; y < image.height(); y += 12)
            for (int x = 0; x < image.width(); x += 12) {
                const QColor couleur = palette ? trois[int(hasard.bounded(3))]
                                               : QColor(int(hasard.bounded(256)), int(hasard.bounded(256)),
                                                        int(hasard.bounded(256)));
                peintre.fillRect(QRect(x, y, 12, 12), couleur);
            }
        // Drawing is ended before the image is encoded, so the painter no longer holds it while it
        // is being read.
        peintre.end();
        EXPECT_EQ(echecDe(RetoucheImage::Sorte::enleverFond, encoder(image, "JPEG", 92)), RetoucheImage::Echec::aucunSujet);
    }
}

TEST(RetoucheImage, UnreadableBytesAndOrientation)
{
    for (const QByteArray &mauvais : {QByteArray(), QByteArray("pas une image"), QByteArray("\x89PNG\r\n\x1a\n", 8)}) {
        // Empty bytes, plain text and a bare PNG signature must be told apart from a readable
        // picture with nothing to do, so both kinds of retouch have to give this reason and not
        // their own.
        EXPECT_EQ(echecDe(RetoucheImage::Sorte::ameliorer, mauvais), RetoucheImage::Echec::illisible);
        EXPECT_EQ(echecDe(RetoucheImage::Sorte::enleverFond, mauvais), RetoucheImage::Echec::illisible);
    }
    // Stored on its side with orientation 6: retouched upright, stored upright.
    const QByteArray photo = jpegOriente(terne(), 6);
    // Plain decoding ignores the orientation and gives the stored size. This confirms that the
    // test photo really lies on its side before the retouch.
    ASSERT_EQ(ImageDecoding::decode(photo).size(), QSize(120, 80));
    const QByteArray resultat = RetoucheImage::retoucher(RetoucheImage::Sorte::ameliorer, photo);
    // The swapped size without reading the orientation shows that the pixels themselves were
    // turned. The next check, which does apply the orientation, must agree: a leftover tag would
    // turn the picture a second time and give 120 x 80 again.
    EXPECT_EQ(ImageDecoding::decode(resultat).size(), QSize(80, 120));
    EXPECT_EQ(ImageDecoding::decode(resultat, nullptr, ImageDecoding::Orientation::Upright).size(), QSize(80, 120));
}

TEST_F(EditeurTest, RetouchOfAFloatingPictureIsOneStepKeepingCropAndFrame)
{
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    Vues p = vuesDe(*e);
    const QByteArray octets = encoder(terne(), "PNG");
    const ObjetFlottant objet(QUuid::createUuid(), 0, QRectF(100, 120, 120, 80), ObjetFlottant::Habillage::autour,
                              ObjetFlottant::ContenuImage{octets, EdgeInsets(0.1, 0.05, 0, 0.2)});
    {
        // While this object lives, placing the picture leaves no undo step, as if it had been in
        // the document on opening. The inner block ends it before the retouch, whose own step must
        // be recorded.
        Manuscrit::Silence commeOuvert(p.manuscrit);
        p.manuscrit.setObjets({objet});
    }
    p.paginateur.reflow();
    p.feuilles.selectionnerObjet(objet.id());
    QSignalSpy enCours(e.get(), &Editeur::retoucheEnCoursChanged);

    e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    EXPECT_TRUE(e->retoucheEnCours());
    // A second click while it runs does nothing.
    e->retoucherImage(RetoucheImage::Sorte::enleverFond);
    ASSERT_TRUE(fenetres::attendre([&] { return !e->retoucheEnCours(); }));
    // One change when the work starts and one when it ends. A second run let through by the other
    // click would add to this count.
    EXPECT_EQ(enCours.count(), 2);
    EXPECT_EQ(e->avisImage(), std::nullopt);
    ASSERT_EQ(p.manuscrit.objets().size(), 1);
    const auto &image = std::get<ObjetFlottant::ContenuImage>(p.manuscrit.objets().first().contenu);
    EXPECT_NE(image.donnees, octets);
    // The crop was given four values that are not all zero, so a retouch that rebuilt the content
    // with default insets would be caught here.
    EXPECT_EQ(image.recadrage, EdgeInsets(0.1, 0.05, 0, 0.2));
    EXPECT_EQ(p.manuscrit.objets().first().cadre, objet.cadre);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Améliorer l'image"));
    EXPECT_EQ(annulation.undoCount(), 1);
    // Kept so that redo can be compared with the very result of the retouch, after undo has been
    // checked against the original object.
    const QList<ObjetFlottant> apres = p.manuscrit.objets();
    annulation.undo();
    EXPECT_EQ(p.manuscrit.objets(), QList<ObjetFlottant>{objet});
    annulation.redo();
    EXPECT_EQ(p.manuscrit.objets(), apres);
}

TEST_F(EditeurTest, RetouchOfAnInlinePictureReplacesItsAttachment)
{
    MutableAttributedString corps(QStringLiteral("Voici \uFFFC.\n"), corpsDeTexte());
    const TextAttachmentPtr piece = TextAttachment::create(encoder(disque(), "PNG"), QStringLiteral("public.png"), QSizeF(80, 60));
    // "Voici " takes six characters, so the attachment character is at index 6 with length 1. The
    // later ranges and attribute reads rely on that position.
    corps.addAttribute(Attr::Attachment, piece, Range(6, 1));
    auto e = ouvrir(documentDe(corps));
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    const AttributedString avant = t.copy();
    z->setSelectedRange(Range(6, 1));
    ASSERT_TRUE(e->imageSelectionnee());

    e->retoucherImage(RetoucheImage::Sorte::enleverFond);
    ASSERT_TRUE(fenetres::attendre([&] { return !e->retoucheEnCours(); }));
    EXPECT_EQ(e->avisImage(), std::nullopt);
    const TextAttachmentPtr nouvelle = t.attribute(Attr::Attachment, 6).attachment();
    ASSERT_TRUE(nouvelle);
    EXPECT_NE(nouvelle, piece);
    EXPECT_EQ(nouvelle->fileType, QStringLiteral("public.png"));
    // The display size of 80 x 60 differs from the 160 x 120 pixels of the picture, so this would
    // fail if the new attachment took its size from the pixels.
    EXPECT_EQ(nouvelle->bounds, QSizeF(80, 60));
    EXPECT_TRUE(nouvelle->image().hasAlphaChannel());
    // The attachment is left out on both sides, since it is meant to differ. The remaining
    // attributes of the character must come through the replacement unchanged.
    EXPECT_EQ(t.attributes(6).without(Attr::Attachment), avant.attributes(6).without(Attr::Attachment));
    EXPECT_EQ(z->selectedRange(), Range(6, 1));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Enlever le fond"));
    annulation.undo();
    // Undo has to bring back the original attachment, and redo the one already produced, without
    // running the retouch again.
    EXPECT_EQ(t.attribute(Attr::Attachment, 6).attachment(), piece);
    annulation.redo();
    EXPECT_EQ(t.attribute(Attr::Attachment, 6).attachment(), nouvelle);
}

TEST_F(EditeurTest, FailedRetouchesLeaveTheDocumentAndSayWhy)
{
    QImage uni(60, 40, QImage::Format_RGB32);
    uni.fill(QColor(90, 140, 200));
    struct Cas {
        RetoucheImage::Sorte sorte;
        QByteArray octets;
        QString message;
    };
    const QList<Cas> cas{
        {RetoucheImage::Sorte::ameliorer, encoder(equilibree(), "PNG"),
         QStringLiteral("Cette image est déjà bien réglée : il n'y a rien à corriger.")},
        {RetoucheImage::Sorte::enleverFond, encoder(uni, "PNG"),
         QStringLiteral("Aucun sujet n'a été trouvé sur cette image : le fond ne peut pas être enlevé.")},
        {RetoucheImage::Sorte::ameliorer, QByteArray("pas une image"), QStringLiteral("Cette image n'a pas pu être retouchée.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.message.toStdString());
        auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
        Vues p = vuesDe(*e);
        const ObjetFlottant objet(QUuid::createUuid(), 0, QRectF(100, 120, 60, 40), ObjetFlottant::Habillage::autour,
                                  ObjetFlottant::ContenuImage{c.octets, EdgeInsets()});
        {
            // The setup is silenced here as well, otherwise the final check for zero undo steps
            // would count the placing of the picture.
            Manuscrit::Silence commeOuvert(p.manuscrit);
            p.manuscrit.setObjets({objet});
        }
        p.feuilles.selectionnerObjet(objet.id());
        e->retoucherImage(c.sorte);
        ASSERT_TRUE(fenetres::attendre([&] { return !e->retoucheEnCours(); }));
        EXPECT_EQ(e->avisImage(), std::optional<QString>(c.message));
        // A failure must leave the object exactly as placed, unreadable bytes included, and
        // explain itself through the message alone.
        EXPECT_EQ(p.manuscrit.objets(), QList<ObjetFlottant>{objet});
        EXPECT_EQ(annulation.undoCount(), 0);
    }

    // Nothing selected that is a picture: nothing runs, no message.
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    EXPECT_FALSE(e->retoucheEnCours());
    e->insererZoneDeTexte();
    e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    EXPECT_FALSE(e->retoucheEnCours());
    EXPECT_EQ(e->avisImage(), std::nullopt);
}

TEST_F(EditeurTest, AnInlinePictureDeletedDuringTheRetouchIsLeftAlone)
{
    MutableAttributedString corps(QStringLiteral("Voici \uFFFC.\n"), corpsDeTexte());
    corps.addAttribute(Attr::Attachment, TextAttachment::create(encoder(terne(), "PNG"), QStringLiteral("public.png")),
                       Range(6, 1));
    auto e = ouvrir(documentDe(corps));
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(6, 1));
    e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    // The deletion must happen while the work is pending. If it had already ended, the test would
    // go on without covering that case.
    ASSERT_TRUE(e->retoucheEnCours());
    // Deleted before the result comes back (the hand-back is queued on this thread).
    t.deleteCharacters(Range(6, 1));
    const AttributedString sans = t.copy();
    // The deletion leaves its own undo action. Clearing it here means that a count of zero at the
    // end speaks for the late result alone.
    annulation.removeAllActions();
    ASSERT_TRUE(fenetres::attendre([&] { return !e->retoucheEnCours(); }));
    EXPECT_EQ(t.copy(), sans);
    // A result whose picture has gone is dropped silently: it is not one of the failures that show
    // a message.
    EXPECT_EQ(e->avisImage(), std::nullopt);
    EXPECT_EQ(annulation.undoCount(), 0);
}

TEST_F(EditeurTest, ARetouchedInlinePictureStaysOneCharacterWhileChangesAreTracked)
{
    reglages->setAuteur(QStringLiteral("Anne Testeuse"));
    MutableAttributedString corps(QStringLiteral("Voici \uFFFC.\n"), corpsDeTexte());
    const TextAttachmentPtr piece = TextAttachment::create(encoder(terne(), "JPEG", 95), QStringLiteral("public.jpeg"));
    corps.addAttribute(Attr::Attachment, piece, Range(6, 1));
    auto e = ouvrir(documentDe(corps));
    // Tracking is switched on after opening and before the retouch, so the replacement is made in
    // the mode where ordinary edits leave marks.
    e->setSuiviModifications(true);
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(6, 1));
    e->retoucherImage(RetoucheImage::Sorte::ameliorer);
    ASSERT_TRUE(fenetres::attendre([&] { return !e->retoucheEnCours(); }));
    // The picture changed in place: no struck copy, no bare attachment character, no mark.
    EXPECT_EQ(t.string(), QStringLiteral("Voici \uFFFC.\n"));
    const TextAttachmentPtr nouvelle = t.attribute(Attr::Attachment, 6).attachment();
    ASSERT_TRUE(nouvelle);
    EXPECT_NE(nouvelle, piece);
    EXPECT_EQ(nouvelle->fileType, QStringLiteral("public.jpeg"));
    // The declared type and the bytes must agree: a JPEG attachment stays one in both, even though
    // the picture was encoded anew.
    EXPECT_TRUE(nouvelle->contents.startsWith("\xFF\xD8"));
    EXPECT_FALSE(t.attributes(6).contains(AttributsVL::suppression()));
    EXPECT_FALSE(t.attributes(6).contains(AttributsVL::insertion()));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Améliorer l'image"));
    // One undo is enough to restore the original attachment, so tracking adds no separate step on
    // top of the replacement.
    annulation.undo();
    EXPECT_EQ(t.attribute(Attr::Attachment, 6).attachment(), piece);
}
