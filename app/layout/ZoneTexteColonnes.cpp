// Table column widths in a page column: the resize cursor over a cell's right border, the drag
// of that border and its edit transaction.
#include "app/layout/ZoneTexte.h"

#include "app/layout/Manuscrit.h"
#include "app/layout/TableauTexte.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"

#include <QKeyEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <cmath>

namespace {

constexpr double ToleranceBord = 4;
constexpr double ToleranceHaut = 2;

TextBlock::Value largeurStockee(const TextTableBlock &c)
{
    return TextBlock::Value{c.contentWidth(), c.contentWidthValueType()};
}

ZoneTexte::LargeursCases largeursActuelles(const QList<TableauTexte::Case> &cases)
{
    ZoneTexte::LargeursCases r;
    r.reserve(cases.size());
    for (const TableauTexte::Case &c : cases)
        r.append({c.bloc, largeurStockee(*c.bloc)});
    return r;
}

}  // namespace

QString ZoneTexte::actionLargeurColonnes()
{
    return QCoreApplication::translate("ZoneTexte", "Largeur des colonnes");
}

// ---- border test ---------------------------------------------------------------------------------

std::optional<ZoneTexte::Bordure> ZoneTexte::bordureColonne(QPointF point) const
{
    LayoutManager *lm = layoutManager();
    TextContainer *conteneur = textContainer();
    TextStorage *ts = textStorage();
    if (!lm || !conteneur || !ts || ts->length() == 0)
        return std::nullopt;
    const int glyphe = lm->glyphIndexForPoint(point, conteneur);
    if (glyphe < 0 || !TableauTexte::blocCase(*ts, glyphe))
        return std::nullopt;
    for (const std::shared_ptr<TextTable> &table : TableauTexte::tablesA(*ts, glyphe)) {
        const std::optional<TableauTexte> t = TableauTexte::lire(*ts, glyphe, table);
        if (!t)
            continue;
        for (const TableauTexte::Case &c : t->cases) {
            const QRectF r = lm->boundsRectForTextBlock(c.bloc.get(), c.premierePlage, conteneur);
            if (r.isNull())
                continue;
            if (std::abs(point.x() - r.right()) < ToleranceBord && point.y() >= r.top() - ToleranceHaut
                && point.y() <= r.bottom() + ToleranceHaut)
                return Bordure{c.bloc, t->plage};
        }
    }
    return std::nullopt;
}

// ---- the drag ------------------------------------------------------------------------------------

bool ZoneTexte::commencerRedimension(QPointF point)
{
    TextStorage *ts = textStorage();
    LayoutManager *lm = layoutManager();
    if (!ts || !lm || m_redimension)
        return false;
    const std::optional<Bordure> bord = bordureColonne(point);
    if (!bord)
        return false;
    const std::optional<TableauTexte> t = TableauTexte::lire(*ts, bord->tableau.location, bord->bloc->table());
    if (!t)
        return false;
    const qint64 k = qint64(bord->bloc->startingColumn()) + bord->bloc->columnSpan() - 1;
    auto r = std::make_unique<Redimension>();
    r->x0 = r->dernierX = point.x();
    r->tableau = t->plage;
    r->avant = largeursActuelles(t->cases);
    const double largeurConteneur = textContainer()->size().width();
    for (const TableauTexte::Case &c : t->cases) {
        const TextTableBlock &b = *c.bloc;
        const bool gauche = qint64(b.startingColumn()) + b.columnSpan() - 1 == k;
        const bool droite = !gauche && qint64(b.startingColumn()) == k + 1;
        if (!gauche && !droite)
            continue;
        // A width stored in points is moved from; one that is unset or a percentage is moved
        // from the width the cell shows, so the column does not jump at the first move.
        double depart = b.contentWidth();
        if (b.contentWidthValueType() != TextBlock::Absolute || !(depart > 0) || !std::isfinite(depart)) {
            const QRectF boite = lm->boundsRectForTextBlock(c.bloc.get(), c.premierePlage);
            double bords = 0;
            for (TextBlock::Layer couche : {TextBlock::Border, TextBlock::Padding})
                for (TextBlock::Edge e : {TextBlock::MinX, TextBlock::MaxX})
                    bords += std::max(0.0, b.resolvedWidth(couche, e, largeurConteneur));
            depart = boite.isNull() ? 0 : std::max(0.0, boite.width() - bords);
        }
        (gauche ? r->gauche : r->droite).append({c.bloc, depart});
    }
    m_redimension = std::move(r);
    QGuiApplication::setOverrideCursor(QCursor(Qt::SplitHCursor));
    return true;
}

void ZoneTexte::suivreRedimension(double x)
{
    Redimension &r = *m_redimension;
    r.dernierX = x;
    const double d = x - r.x0;
    for (const auto &[bloc, w] : std::as_const(r.gauche))
        bloc->setContentWidth(std::max(w + d, LargeurCaseMin), TextBlock::Absolute);
    for (const auto &[bloc, w] : std::as_const(r.droite))
        bloc->setContentWidth(std::max(w - d, LargeurCaseMin), TextBlock::Absolute);
    if (LayoutManager *lm = layoutManager(); lm && textStorage() && r.tableau.end() <= textStorage()->length()) {
        lm->invalidateLayoutForCharacterRange(r.tableau);
        lm->invalidateDisplayForCharacterRange(r.tableau);
    }
    updateGroup();
}

void ZoneTexte::terminerRedimension(double x)
{
    suivreRedimension(x);
    const std::unique_ptr<Redimension> r = std::move(m_redimension);
    LargeursCases apres;
    apres.reserve(r->avant.size());
    for (const auto &[bloc, v] : std::as_const(r->avant)) {
        apres.append({bloc, largeurStockee(*bloc)});
        // The widths the drag showed live come back to those of the press: the step goes
        // from them to where the drag ended.
        bloc->setValue(v.value, v.type, TextBlock::Width);
    }
    QGuiApplication::restoreOverrideCursor();
    appliquerLargeurs(apres, r->tableau);
}

void ZoneTexte::appliquerLargeurs(const LargeursCases &largeurs, Range tableau)
{
    if (Manuscrit *m = manuscrit()) {
        Manuscrit::Edition etape(*m, actionLargeurColonnes());
        m->setLargeursCases(largeurs, tableau);
    } else {
        // A column shown outside any sheets: the widths alone.
        for (const auto &[bloc, v] : largeurs)
            bloc->setValue(v.value, v.type, TextBlock::Width);
        TextStorage *ts = textStorage();
        if (LayoutManager *lm = layoutManager(); lm && ts && tableau.location >= 0 && tableau.end() <= ts->length())
            lm->invalidateLayoutForCharacterRange(tableau);
    }
    updateGroup();
}

// ---- mouse ---------------------------------------------------------------------------------------

void ZoneTexte::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_redimension) {
        suivreRedimension(event->pos().x());
        event->accept();
        return;
    }
    TextView::mouseMoveEvent(event);
}

void ZoneTexte::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_redimension && event->button() == Qt::LeftButton) {
        terminerRedimension(event->pos().x());
        event->accept();
        return;
    }
    TextView::mouseReleaseEvent(event);
}

bool ZoneTexte::sceneEvent(QEvent *event)
{
    // The grab ended without a release (the item left the scene, a popup took the mouse): the
    // drag ends where it was, with its undo step.
    if (event->type() == QEvent::UngrabMouse && m_redimension)
        terminerRedimension(m_redimension->dernierX);
    // Shift+Tab is a key of the page (a table's previous cell, a list item's level), never a
    // focus move: elsewhere in the text it does nothing, as Tab types a tab. Sent on to the bar
    // or the column, the keyboard would leave the page unseen and the next words be lost.
    if (event->type() == QEvent::KeyPress && isEditable()) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool arriere = k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
        if (arriere && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            k->setAccepted(false);
            keyPressEvent(k);
            k->accept();
            return true;
        }
    }
    return TextView::sceneEvent(event);
}

void ZoneTexte::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const bool bord = !m_redimension && bordureColonne(event->pos());
    const Qt::CursorShape voulu = bord ? Qt::SplitHCursor : Qt::IBeamCursor;
    if (cursor().shape() != voulu)
        setCursor(voulu);
    TextView::hoverMoveEvent(event);
}
