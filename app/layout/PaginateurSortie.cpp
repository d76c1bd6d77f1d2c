// The Paginateur's output: every sheet painted on a PDF writer or a printer, with the marks of
// tracked changes, comments and links given as real text attributes for the time of the output.

#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

// The output marks of one attribute run, in the order they are applied.
Attributes marquesDeSortie(const Attributes &a, const QMap<int, Commentaire> &commentaires)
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
        // A comment whose id is not in the map is highlighted too; only one that is found and
        // resolved goes without a background.
        if (it == commentaires.constEnd() || !it->resolu)
            m.insert(Attr::BackgroundColor, CouleursMarques::commentaire());
    }
    // Links and tracked changes write the same colour and underline keys, so a link inside a
    // change keeps the marks of the change.
    if (a.contains(Attr::Link) && !suppression && !insertion) {
        m.insert(Attr::ForegroundColor, CouleursMarques::lien());
        m.insert(Attr::UnderlineStyle, Underline::Single);
    }
    return m;
}

}  // namespace

// Needs a finished layout: glyphs are laid into containers in order, so when the last glyph has no
// container the text did not fit. The test on n keeps an empty text from asking for glyph -1.
bool Paginateur::texteTronque()
{
    const int n = m_mise.numberOfGlyphs();
    return n > 0 && m_mise.textContainerForGlyphAtIndex(n - 1) == nullptr;
}

// Works on the live text: marks are added, the text is laid out again, the sheets are painted,
// then the saved attributes go back. `feuilles` holds zero-based sheet indexes, painted in the
// order given and repeated if listed twice; an empty list means every sheet. `pages` counts the
// sheets really painted.
Paginateur::Sortie Paginateur::peindreSortie(QPagedPaintDevice &device, const QString &titre, const QList<int> &feuilles)
{
    Q_UNUSED(titre);
    Sortie sortie;
    // The marks to add, run by run.
    QList<QPair<Range, Attributes>> marques;
    // Marks are gathered first and applied afterwards, so the text does not change while its runs
    // are being enumerated.
    m_texte.enumerateAttributes(m_texte.fullRange(), 0, [&](const Attributes &a, Range r, bool &) {
        Attributes m = marquesDeSortie(a, commentaires);
        if (!m.isEmpty())
            marques.append({r, std::move(m)});
    });
    // Filled only when there is something to mark; its presence is what triggers the restoration
    // at the end.
    std::optional<AttributedString> copie;
    if (!marques.isEmpty()) {
        copie = m_texte.copy();
        silencieux = true;
        m_texte.beginEditing();
        for (const auto &[r, m] : marques)
            m_texte.addAttributes(m, r);
        m_texte.endEditing();
    }
    // The truncation test and the page list are read after this, so that both describe the marked
    // text.
    reflow();
    sortie.tronque = texteTronque();

    QList<int> ordre = feuilles;
    if (feuilles.isEmpty())
        for (int i = 0; i < m_pages.size(); ++i)
            ordre.append(i);
    // With three sheets, {2, 7, -1} becomes {2}. A list holding only bad indexes paints nothing,
    // since the "every sheet" case was decided on the list as received.
    ordre.removeIf([this](int i) { return i < 0 || i >= m_pages.size(); });
    QPainter painter;
    for (int k = 0; k < ordre.size(); ++k) {
        VuePage *page = m_pages[ordre[k]];
        const QSizeF taille = page->format.taille;
        const QPageLayout::Orientation orientation =
            taille.height() < taille.width() ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The page size is given portrait-wise with its orientation, as printers expect.
        const QSizeF portrait(std::min(taille.width(), taille.height()), std::max(taille.width(), taille.height()));
        const QPageLayout mise(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch), orientation,
                               QMarginsF(0, 0, 0, 0));
        // The layout must be set before the painter begins for the first page, and before
        // newPage() for the later ones, or the page would keep the earlier size. A failure leaves
        // the loop but still reaches the restoration below.
        if (k == 0) {
            device.setPageLayout(mise);
            if (!painter.begin(&device))
                break;
        } else {
            device.setPageLayout(mise);
            if (!device.newPage())
                break;
        }
        // One sheet per device page, at its own size; a page smaller than the sheet gets it
        // scaled down to fit.
        const double echelle = device.logicalDpiX() / 72.0;
        QRectF cible(0, 0, taille.width() * echelle, taille.height() * echelle);
        const QRectF disponible(0, 0, painter.device()->width(), painter.device()->height());
        // The half pixel of tolerance absorbs the rounding of the device size to whole pixels,
        // which would otherwise shrink a sheet that fits.
        if (cible.width() > disponible.width() + 0.5 || cible.height() > disponible.height() + 0.5) {
            // The smaller ratio serves both sides and keeps the proportions: 600 x 800 on a 300 x
            // 600 page gives 0.5, hence 300 x 400, placed at the top left.
            const double r = std::min(disponible.width() / cible.width(), disponible.height() / cible.height());
            cible.setSize(cible.size() * r);
        }
        m_vueFeuilles->render(&painter, cible, page->sceneBoundingRect(), Qt::IgnoreAspectRatio);
        ++sortie.pages;
    }
    if (painter.isActive())
        painter.end();

    if (copie) {
        m_texte.beginEditing();
        copie->enumerateAttributes(copie->fullRange(), 0, [&](const Attributes &a, Range r, bool &) {
            m_texte.setAttributes(a, r);
        });
        m_texte.endEditing();
        silencieux = false;
        reflow();
    }
    return sortie;
}

QByteArray Paginateur::documentPDF(bool *tronque)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    Sortie s;
    {
        // At 72 dpi one device pixel is one point, so sheets are painted at scale 1. The inner
        // scope destroys the writer before the buffer is read.
        QPdfWriter pdf(&tampon);
        pdf.setResolution(72);
        pdf.setCreator(QStringLiteral("Velmora"));
        s = peindreSortie(pdf);
    }
    if (tronque)
        *tronque = s.tronque;
    // An empty array tells the caller that no sheet was painted; `tronque` is set even then.
    return s.pages > 0 ? tampon.data() : QByteArray();
}
