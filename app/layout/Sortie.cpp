#include "app/layout/Sortie.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/SortieJonction.h"
#include "app/layout/VuePage.h"
#include "platform/ui/TextView.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStyleOptionGraphicsItem>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace Sortie {

Attributes marques(const Attributes &a)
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
    if (a.contains(Attr::Link) && !suppression && !insertion) {
        m.insert(Attr::ForegroundColor, CouleursMarques::lien());
        m.insert(Attr::UnderlineStyle, Underline::Single);
    }
    return m;
}

QStringList clesMarques()
{
    return {AttributsVL::suppression(), AttributsVL::insertion(), Attr::Link};
}

void garderGlyphes(Paginateur &paginateur, bool garder)
{
    paginateur.layoutManager().setKeepsGlyphsForDrawing(garder, clesMarques());
}

namespace {

// What painting one sheet takes, read from the scene on the main thread: the sheet's size and
// the items to paint (the sheet, its columns, its objects), in the scene's stacking order, each
// with its place on the sheet. Painting from it touches no scene state, so sheets can be painted
// on several threads at once.
struct Releve {
    QSizeF taille;
    QRectF source;  // the sheet's own rect, in its coordinates
    struct Element {
        QGraphicsItem *item = nullptr;
        QTransform place;  // item to sheet
        QRectF rect;       // its bounding rect
        double opacite = 1;
    };
    std::vector<Element> elements;
};

void relever(QGraphicsItem *item, const QTransform &versFeuille, std::vector<Releve::Element> &elements)
{
    if (!item->isVisible())
        return;
    // Children that stack behind their parent come first in the sorted list.
    const QList<QGraphicsItem *> enfants = item->childItems();
    qsizetype i = 0;
    for (; i < enfants.size() && (enfants[i]->flags() & QGraphicsItem::ItemStacksBehindParent); ++i)
        relever(enfants[i], versFeuille, elements);
    if (!(item->flags() & QGraphicsItem::ItemHasNoContents) && item->effectiveOpacity() > 0) {
        // A text view's layout (a text box has one of its own) is finished here, on the main
        // thread, so that painting it only reads it.
        if (auto *vue = dynamic_cast<TextView *>(item))
            if (LayoutManager *lm = vue->layoutManager())
                lm->ensureLayoutForTextContainer(vue->textContainer());
        elements.push_back({item, item->sceneTransform() * versFeuille, item->boundingRect(), item->effectiveOpacity()});
    }
    for (; i < enfants.size(); ++i)
        relever(enfants[i], versFeuille, elements);
}

Releve relever(VuePage *page)
{
    Releve r;
    r.taille = page->format.taille;
    r.source = page->boundingRect();
    relever(page, page->sceneTransform().inverted(), r.elements);
    return r;
}

// Finishing a PDF writer subsets and embeds its fonts, reading font files through the font
// engines the layout's glyphs come from, which all parts share: one part at a time.
std::mutex finEcrivain;

// Paints sheets [de, a) of releves on device, one device page each (the first begins painter).
// Any thread. The number of pages painted.
int peindreSuite(const std::vector<Releve> &releves, size_t de, size_t a, QPagedPaintDevice &device)
{
    QPainter painter;
    int pages = 0;
    for (size_t k = de; k < a; ++k) {
        const Releve &feuille = releves[k];
        const QSizeF taille = feuille.taille;
        const QPageLayout::Orientation orientation =
            taille.height() < taille.width() ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The page size is given portrait-wise with its orientation, as printers expect.
        const QSizeF portrait(std::min(taille.width(), taille.height()), std::max(taille.width(), taille.height()));
        const QPageLayout mise(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch), orientation,
                               QMarginsF(0, 0, 0, 0));
        device.setPageLayout(mise);
        if (k == de ? !painter.begin(&device) : !device.newPage())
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
        const QRectF &source = feuille.source;
        if (source.width() > 0 && source.height() > 0) {
            painter.save();
            painter.setClipRect(cible, Qt::IntersectClip);
            const QTransform base = QTransform::fromTranslate(cible.left(), cible.top())
                                        .scale(cible.width() / source.width(), cible.height() / source.height())
                                        .translate(-source.left(), -source.top());
            for (const Releve::Element &e : feuille.elements) {
                painter.save();
                painter.setWorldTransform(e.place * base);
                painter.setOpacity(e.opacite);
                QStyleOptionGraphicsItem option;
                option.exposedRect = e.rect;
                option.rect = e.rect.toAlignedRect();
                e.item->paint(&painter, &option, nullptr);
                painter.restore();
            }
            painter.restore();
        }
        ++pages;
    }
    if (painter.isActive()) {
        const std::lock_guard<std::mutex> verrou(finEcrivain);
        painter.end();
    }
    return pages;
}

// Lays out what is pending (keeping glyphs for the painting) and reads the sheets of ordre
// (all when empty) from the scene.
std::vector<Releve> preparer(VueFeuilles &feuilles, const QList<int> &ordre, Resultat &sortie)
{
    Paginateur &paginateur = feuilles.paginateur();
    paginateur.terminer();
    sortie.tronque = paginateur.texteTronque();
    const QList<VuePage *> &pages = feuilles.pages();
    std::vector<Releve> releves;
    if (ordre.isEmpty()) {
        for (VuePage *page : pages)
            releves.push_back(relever(page));
    } else {
        for (int i : ordre)
            if (i >= 0 && i < pages.size())
                releves.push_back(relever(pages[i]));
    }
    return releves;
}

QByteArray ecrirePdf(const std::vector<Releve> &releves, size_t de, size_t a, int *pages)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setResolution(72);
        ecrivain.setCreator(QStringLiteral("Velmora"));
        *pages = peindreSuite(releves, de, a, ecrivain);
    }
    return tampon.data();
}

// The number of parts a document of that many sheets is painted in.
int parties(int feuilles)
{
    const int fils = std::clamp(QThread::idealThreadCount(), 1, PartiesMax);
    return std::clamp(feuilles / FeuillesParPartieMin, 1, fils);
}

}  // namespace

Resultat peindre(VueFeuilles &feuilles, QPagedPaintDevice &device, const QList<int> &ordre)
{
    Resultat sortie;
    Paginateur &paginateur = feuilles.paginateur();
    // What is still to be laid out keeps its glyphs for the painting that follows.
    const bool gardait = paginateur.layoutManager().keepsGlyphsForDrawing();
    garderGlyphes(paginateur);
    const std::vector<Releve> releves = preparer(feuilles, ordre, sortie);
    sortie.pages = peindreSuite(releves, 0, releves.size(), device);
    garderGlyphes(paginateur, gardait);
    return sortie;
}

QByteArray pdf(VueFeuilles &feuilles, bool *tronque, int nombreParties)
{
    Paginateur &paginateur = feuilles.paginateur();
    const bool gardait = paginateur.layoutManager().keepsGlyphsForDrawing();
    garderGlyphes(paginateur);
    Resultat r;
    const std::vector<Releve> releves = preparer(feuilles, {}, r);
    const size_t n = releves.size();
    const size_t k = size_t(std::clamp(nombreParties > 0 ? nombreParties : parties(int(n)), 1, std::max(1, int(n))));
    // Consecutive runs of sheets, one PDF each, painted at the same time (the first here), then
    // joined into one file.
    std::vector<QByteArray> morceaux(k);
    std::vector<int> peintes(k, 0);
    const auto debut = [&](size_t i) { return n * i / k; };
    {
        std::vector<std::thread> fils;
        for (size_t i = 1; i < k; ++i)
            fils.emplace_back([&, i] { morceaux[i] = ecrirePdf(releves, debut(i), debut(i + 1), &peintes[i]); });
        morceaux[0] = ecrirePdf(releves, debut(0), debut(1), &peintes[0]);
        for (std::thread &f : fils)
            f.join();
    }
    if (tronque)
        *tronque = r.tronque;
    QByteArray sortie;
    if (k == 1) {
        if (peintes[0] > 0)
            sortie = morceaux[0];
    } else {
        int total = 0;
        for (int p : peintes)
            total += p;
        if (size_t(total) == n)
            sortie = JonctionPDF::joindre(QList<QByteArray>(morceaux.begin(), morceaux.end()));
        if (sortie.isEmpty()) {
            // Parts that could not be made or joined: the whole document on one writer.
            int pages = 0;
            sortie = ecrirePdf(releves, 0, n, &pages);
            if (pages == 0)
                sortie.clear();
        }
    }
    garderGlyphes(paginateur, gardait);
    return sortie;
}

}  // namespace Sortie
