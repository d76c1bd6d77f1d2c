#include "app/layout/Sortie.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/SortieJonction.h"
#include "app/layout/VuePage.h"
#include "platform/layout/JpegPassThrough.h"
#include "platform/layout/LayoutManager.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/TextView.h"

#include <QBuffer>
#include <QFileDevice>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <optional>
#include <utility>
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
    // A table of contents' entries show in their contents styles, not as links.
    if (a.contains(Attr::Link) && !suppression && !insertion && !a.contains(AttributsVL::tableDesMatieres())) {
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

// Paints item and its children, in the scene's stacking order, each at its place on the sheet
// (versFeuille: scene to sheet; base: sheet to device).
void peindreElement(QPainter &painter, QGraphicsItem *item, const QTransform &versFeuille, const QTransform &base)
{
    if (!item->isVisible())
        return;
    // Children that stack behind their parent come first in the sorted list.
    const QList<QGraphicsItem *> enfants = item->childItems();
    qsizetype i = 0;
    for (; i < enfants.size() && (enfants[i]->flags() & QGraphicsItem::ItemStacksBehindParent); ++i)
        peindreElement(painter, enfants[i], versFeuille, base);
    if (!(item->flags() & QGraphicsItem::ItemHasNoContents) && item->effectiveOpacity() > 0) {
        painter.save();
        painter.setWorldTransform(item->sceneTransform() * versFeuille * base);
        painter.setOpacity(item->effectiveOpacity());
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        option.rect = option.exposedRect.toAlignedRect();
        item->paint(&painter, &option, nullptr);
        painter.restore();
    }
    for (; i < enfants.size(); ++i)
        peindreElement(painter, enfants[i], versFeuille, base);
}

// Paints sheets [de, a) of feuilles on device, one device page each (the first begins the
// painter). The number of pages painted.
int peindreSuite(const std::vector<VuePage *> &feuilles, size_t de, size_t a, QPagedPaintDevice &device)
{
    QPainter painter;
    int pages = 0;
    for (size_t k = de; k < a; ++k) {
        VuePage *feuille = feuilles[k];
        const QSizeF taille = feuille->format.taille;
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
        // Only the sheet and what hangs on it (its columns, its objects): nothing else the
        // scene shows around it.
        const QRectF source = feuille->boundingRect();
        if (source.width() > 0 && source.height() > 0) {
            painter.save();
            painter.setClipRect(cible, Qt::IntersectClip);
            const QTransform base = QTransform::fromTranslate(cible.left(), cible.top())
                                        .scale(cible.width() / source.width(), cible.height() / source.height())
                                        .translate(-source.left(), -source.top());
            peindreElement(painter, feuille, feuille->sceneTransform().inverted(), base);
            painter.restore();
        }
        ++pages;
    }
    if (painter.isActive())
        painter.end();
    return pages;
}

// Lays out what is pending and gives the sheets of ordre (all when empty).
std::vector<VuePage *> preparer(VueFeuilles &feuilles, const QList<int> &ordre, Resultat &sortie)
{
    Paginateur &paginateur = feuilles.paginateur();
    paginateur.terminer();
    sortie.tronque = paginateur.texteTronque();
    const QList<VuePage *> &pages = feuilles.pages();
    std::vector<VuePage *> suite;
    if (ordre.isEmpty()) {
        suite.assign(pages.begin(), pages.end());
    } else {
        for (int i : ordre)
            if (i >= 0 && i < pages.size())
                suite.push_back(pages[i]);
    }
    return suite;
}

// A part of the file: sheets [de, a) on one writer. JPEG pictures are drawn as stand-ins to be
// given their own bytes when the file is put together (jpeg), or decoded and drawn.
struct Morceau {
    QByteArray pdf;
    QList<QByteArray> jpeg;  // by stand-in index
    int pages = 0;
};

Morceau ecrirePdf(const std::vector<VuePage *> &feuilles, size_t de, size_t a, bool jpeg)
{
    Morceau m;
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setResolution(72);
        ecrivain.setCreator(QStringLiteral("Velmora"));
        std::optional<JpegPassThrough::Session> session;
        if (jpeg)
            session.emplace(&ecrivain);
        // The pictures this part decodes go once it is painted: a long export holds one part's.
        const TextAttachment::ForgetScope oubli;
        m.pages = peindreSuite(feuilles, de, a, ecrivain);
        if (session)
            m.jpeg = session->pictures();
    }
    m.pdf = std::move(tampon.buffer());
    m.pdf.squeeze();
    return m;
}

// The first of layout's containers that sheets [de, end) show (containerCount() when they show
// none): what comes before it is on the sheets before de.
int premierConteneur(const std::vector<VuePage *> &feuilles, size_t de, LayoutManager &layout)
{
    int premier = layout.containerCount();
    for (size_t k = de; k < feuilles.size(); ++k)
        for (QGraphicsItem *enfant : feuilles[k]->childItems())
            if (const auto *vue = qobject_cast<const TextView *>(enfant->toGraphicsObject()); vue && vue->textContainer()) {
                const int i = layout.indexOfTextContainer(vue->textContainer());
                if (i >= 0)
                    premier = std::min(premier, i);
            }
    return premier;
}

// Takes destination back to depart, where the file began, leaving out what was written after it
// (a joining given up part way). False when it cannot be (a device that already failed).
bool recommencer(QIODevice &destination, qint64 depart)
{
    if (auto *tampon = qobject_cast<QBuffer *>(&destination)) {
        tampon->buffer().truncate(depart);
        return tampon->seek(depart);
    }
    if (auto *fichier = qobject_cast<QFileDevice *>(&destination))
        return fichier->error() == QFileDevice::NoError && fichier->resize(depart) && fichier->seek(depart);
    return destination.pos() == depart;
}

// The number of parts a document of that many sheets is written in.
int parties(int feuilles)
{
    return std::max(1, (feuilles + FeuillesParPartie / 2) / FeuillesParPartie);
}

}  // namespace

Resultat peindre(VueFeuilles &feuilles, QPagedPaintDevice &device, const QList<int> &ordre)
{
    Resultat sortie;
    const std::vector<VuePage *> suite = preparer(feuilles, ordre, sortie);
    sortie.pages = peindreSuite(suite, 0, suite.size(), device);
    return sortie;
}

bool pdf(VueFeuilles &feuilles, QIODevice &destination, bool *tronque, int nombreParties)
{
    // Each line is drawn from its paragraph shaped again when its sheet is painted, unless the
    // layout was asked to keep its glyphs (garderGlyphes): shaping them all again before the
    // first sheet would hold a long document's glyphs at once, for no time saved on one thread.
    Paginateur &paginateur = feuilles.paginateur();
    Resultat r;
    const std::vector<VuePage *> suite = preparer(feuilles, {}, r);
    const size_t n = suite.size();
    const size_t k = size_t(std::clamp(nombreParties > 0 ? nombreParties : parties(int(n)), 1, std::max(1, int(n))));
    // Consecutive runs of sheets, one writer each, one after the other, then put together into
    // one file: the parts' fonts tagged, the JPEG pictures given their own bytes.
    std::vector<Morceau> morceaux;
    int total = 0;
    const auto debut = [&](size_t i) { return n * i / k; };
    for (size_t i = 0; i < k; ++i) {
        morceaux.push_back(ecrirePdf(suite, debut(i), debut(i + 1), true));
        total += morceaux.back().pages;
        if (size_t(morceaux.back().pages) != debut(i + 1) - debut(i))
            break;
        // The lines of the sheets written are drawn no more: what they kept for it, if anything,
        // goes, and the parts still to come find its room.
        if (i + 1 < k && paginateur.layoutManager().keepsGlyphsForDrawing())
            paginateur.layoutManager().letGoGlyphsForDrawing(premierConteneur(suite, debut(i + 1), paginateur.layoutManager()));
    }
    if (tronque)
        *tronque = r.tronque;
    const qint64 depart = destination.pos();
    bool ecrit = false;
    // One part keeps the sheets it could paint.
    if (size_t(total) == n || (k == 1 && total > 0)) {
        QList<QByteArray> pdfs;
        for (Morceau &m : morceaux)
            pdfs.append(std::exchange(m.pdf, QByteArray()));
        const auto jpeg = [&morceaux](qsizetype partie, const QByteArray &dictionnaire,
                                      QByteArrayView flux) -> std::optional<QByteArray> {
            const std::optional<int> i = JpegPassThrough::standIn(dictionnaire, flux);
            const QList<QByteArray> &images = morceaux[size_t(partie)].jpeg;
            if (!i || *i >= images.size())
                return std::nullopt;
            QByteArray objet = JpegPassThrough::imageObject(images[*i]);
            if (objet.isEmpty())
                return std::nullopt;
            return objet;
        };
        ecrit = JonctionPDF::joindre(std::move(pdfs), destination, jpeg);
    }
    morceaux.clear();
    if (!ecrit && (k > 1 || total > 0) && recommencer(destination, depart)) {
        // Parts that could not be made or put together: the whole document on one writer,
        // pictures drawn by it, in place of what the joining wrote.
        Morceau un = ecrirePdf(suite, 0, n, false);
        if (un.pages > 0)
            ecrit = destination.write(un.pdf) == un.pdf.size();
    }
    return ecrit;
}

QByteArray pdf(VueFeuilles &feuilles, bool *tronque, int parties)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    if (!pdf(feuilles, tampon, tronque, parties))
        return {};
    return std::move(tampon.buffer());
}

}  // namespace Sortie
