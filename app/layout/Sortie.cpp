#include "app/layout/Sortie.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace Sortie {

Attributes marques(const Attributes &a, const QMap<int, Commentaire> &commentaires)
{
    Attributes m;
    const bool suppression = a.contains(AttributsVL::suppression());
    const bool insertion = a.contains(AttributsVL::insertion());
    if (suppression) {
        m.insert(Attr::ForegroundColor, CouleursMarques::suppression());
        m.insert(Attr::StrikethroughStyle, Underline::Single);
    } else if (insertion) {
        m.insert(Attr::ForegroundColor, CouleursMarques::insertion());
        m.insert(Attr::UnderlineStyle, Underline::Single);
    }
    const AttributeValue c = a.value(AttributsVL::commentaire());
    if (c.isInt()) {
        auto it = commentaires.constFind(int(c.toInt()));
        if (it == commentaires.constEnd() || !it->resolu)
            m.insert(Attr::BackgroundColor, CouleursMarques::commentaire());
    }
    if (a.contains(Attr::Link) && !suppression && !insertion) {
        m.insert(Attr::ForegroundColor, CouleursMarques::lien());
        m.insert(Attr::UnderlineStyle, Underline::Single);
    }
    return m;
}

QStringList clesMarques()
{
    return {AttributsVL::suppression(), AttributsVL::insertion(), AttributsVL::commentaire(), Attr::Link};
}

void garderGlyphes(Paginateur &paginateur, bool garder)
{
    paginateur.layoutManager().setKeepsGlyphsForDrawing(garder, clesMarques());
}

Resultat peindre(VueFeuilles &feuilles, QPagedPaintDevice &device, const QList<int> &ordre)
{
    Resultat sortie;
    Paginateur &paginateur = feuilles.paginateur();
    // What is still to be laid out keeps its glyphs for the painting that follows.
    const bool gardait = paginateur.layoutManager().keepsGlyphsForDrawing();
    garderGlyphes(paginateur);
    paginateur.terminer();
    sortie.tronque = paginateur.texteTronque();

    const QList<VuePage *> &pages = feuilles.pages();
    QList<int> suite = ordre;
    if (suite.isEmpty())
        for (int i = 0; i < pages.size(); ++i)
            suite.append(i);
    suite.removeIf([&pages](int i) { return i < 0 || i >= pages.size(); });
    QPainter painter;
    for (int k = 0; k < suite.size(); ++k) {
        VuePage *page = pages[suite[k]];
        const QSizeF taille = page->format.taille;
        const QPageLayout::Orientation orientation =
            taille.height() < taille.width() ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The page size is given portrait-wise with its orientation, as printers expect.
        const QSizeF portrait(std::min(taille.width(), taille.height()), std::max(taille.width(), taille.height()));
        const QPageLayout mise(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch), orientation,
                               QMarginsF(0, 0, 0, 0));
        device.setPageLayout(mise);
        if (k == 0 ? !painter.begin(&device) : !device.newPage())
            break;
        // One sheet per device page, at its own size; a page smaller than the sheet gets it
        // scaled down to fit.
        const double echelle = device.logicalDpiX() / 72.0;
        QRectF cible(0, 0, taille.width() * echelle, taille.height() * echelle);
        const QRectF disponible(0, 0, painter.device()->width(), painter.device()->height());
        if (cible.width() > disponible.width() + 0.5 || cible.height() > disponible.height() + 0.5) {
            const double r = std::min(disponible.width() / cible.width(), disponible.height() / cible.height());
            cible.setSize(cible.size() * r);
        }
        feuilles.render(&painter, cible, page->sceneBoundingRect(), Qt::IgnoreAspectRatio);
        ++sortie.pages;
    }
    if (painter.isActive())
        painter.end();
    garderGlyphes(paginateur, gardait);
    return sortie;
}

QByteArray pdf(VueFeuilles &feuilles, bool *tronque)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    Resultat r;
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setResolution(72);
        ecrivain.setCreator(QStringLiteral("Velmora"));
        r = peindre(feuilles, ecrivain);
    }
    if (tronque)
        *tronque = r.tronque;
    return r.pages > 0 ? tampon.data() : QByteArray();
}

}  // namespace Sortie
