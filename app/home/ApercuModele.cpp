/*
 * Renders a document's first page to an image and caches one such preview per template.
 * apercuModele looks in the cache first and draws on a miss; apercuEnCache never draws.
 */
#include "app/home/ApercuModele.h"

#include "app/layout/Composition.h"
#include "app/layout/VuePage.h"

#include <QHash>
#include <QPainter>

namespace {

QHash<Modele, QImage> &apercus()
{
    static QHash<Modele, QImage> cache;
    return cache;
}

int &dessines()
{
    static int n = 0;
    return n;
}

} // namespace

std::optional<QImage> premierePage(const DocumentTexte &document, double pixelsParPoint)
{
    Composition composition;
    composition.charger(document);
    if (composition.feuilles.pages().isEmpty())
        return std::nullopt;
    VuePage *page = composition.feuilles.pages().first();
    const QSizeF taille = page->format.taille;
    QImage image((taille * pixelsParPoint).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Covers an empty size as well as a failed allocation.
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The target is the whole image in pixels, so rounding the size leaves no uncovered strip.
    composition.feuilles.render(&painter, QRectF(QPointF(0, 0), image.size()), page->sceneBoundingRect(),
                                Qt::IgnoreAspectRatio);
    painter.end();
    // Set after painting, which worked in raw pixels. At 2, a page 600 wide gives 1200 pixels that
    // display as 600.
    image.setDevicePixelRatio(pixelsParPoint);
    return image;
}

std::optional<QImage> apercuModele(Modele modele)
{
    if (std::optional<QImage> image = apercuEnCache(modele))
        return image;
    std::optional<QImage> image = premierePage(modele.contenu(), 1);
    // A failure is neither counted nor cached, so the next call tries again.
    if (!image)
        return std::nullopt;
    ++dessines();
    apercus().insert(modele, *image);
    return image;
}

std::optional<QImage> apercuEnCache(Modele modele)
{
    const auto trouve = apercus().constFind(modele);
    if (trouve == apercus().constEnd())
        return std::nullopt;
    return *trouve;
}

int apercusDessines()
{
    return dessines();
}
