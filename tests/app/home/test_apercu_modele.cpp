// Pictures of the templates' first pages: drawn from a private layout at the page's size, each
// template drawn once per process and served from the cache afterwards. When the environment
// variable VELMORA_APERCUS names a folder, the pictures are also saved there as PNG files, to
// look at them.
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/home/ApercuModele.h"
#include "platform/layout/Fonts.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Share of pixels that are not white.
double encre(const QImage &image)
{
    const QImage i = image.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < i.height(); y += 2) {
        const QRgb *ligne = reinterpret_cast<const QRgb *>(i.constScanLine(y));
        for (int x = 0; x < i.width(); x += 2)
            if (qGray(ligne[x]) < 200)
                ++n;
    }
    return double(n) / ((i.height() / 2.0) * (i.width() / 2.0));
}

class ApercuModele : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Polices::enregistrer();
        Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
        Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
    }
};

TEST_F(ApercuModele, DrawsEachTemplatesFirstPageOnceAtThePageSize)
{
    const QString dossier = qEnvironmentVariable("VELMORA_APERCUS");
    if (!dossier.isEmpty())
        QDir().mkpath(dossier);
    // Pictures drawn earlier in this process (by the gallery's tests) are not drawn again.
    int dejaLa = 0;
    for (Modele m : Modele::allCases())
        dejaLa += apercuEnCache(m).has_value();
    const int avant = apercusDessines();
    QHash<Modele, QImage> images;
    for (Modele m : Modele::allCases()) {
        SCOPED_TRACE(m.rawValue().toStdString());
        const std::optional<QImage> image = apercuModele(m);
        ASSERT_TRUE(image);
        const QSizeF page = m.contenu().format.taille;
        EXPECT_EQ(image->size(), page.toSize());
        EXPECT_EQ(image->devicePixelRatio(), 1);
        EXPECT_GT(encre(*image), 0.002) << "something is drawn";
        images.insert(m, *image);
        if (!dossier.isEmpty())
            image->save(QDir(dossier).filePath(m.rawValue() + QStringLiteral(".png")));
    }
    EXPECT_EQ(apercusDessines() - avant, Modele::Nombre - dejaLa);
    // Later calls come from the cache: nothing is drawn again and the pictures are the same.
    for (Modele m : Modele::allCases())
        EXPECT_EQ(apercuModele(m), images.value(m));
    EXPECT_EQ(apercusDessines() - avant, Modele::Nombre - dejaLa);
}

TEST_F(ApercuModele, ShowsTheFirstPageOnlyAsLaidOut)
{
    // The report's cover: its dark band is drawn, and no header (the cover has none).
    const std::optional<QImage> couverture = premierePage(Modele(Modele::rapport).contenu(), 1);
    ASSERT_TRUE(couverture);
    EXPECT_EQ(couverture->size(), QSizeF(595.3, 841.9).toSize());
    const QColor bande = couverture->pixelColor(300, 230);
    EXPECT_LT(qGray(bande.rgb()), 80) << "the cover band";
    const QImage haut = couverture->copy(0, 0, couverture->width(), 55);
    EXPECT_EQ(encre(haut), 0) << "no running header on the cover";
    // The same report with the cover taken away starts on its contents page, with its header.
    DocumentTexte d = Modele(Modele::rapport).contenu();
    MutableAttributedString corps(d.corps);
    corps.deleteCharacters(Range(0, int(corps.string().indexOf(QChar(0x0C))) + 2));
    d.corps = corps.copy();
    d.premierePageDifferente = false;
    const std::optional<QImage> sommaire = premierePage(d, 1);
    ASSERT_TRUE(sommaire);
    EXPECT_GT(encre(sommaire->copy(0, 0, sommaire->width(), 55)), 0) << "the running header";
}

} // namespace
