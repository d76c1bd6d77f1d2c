#include "app/layout/ZoneTexte.h"

#include "app/layout/Paginateur.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Sortie.h"
#include "app/layout/TableauTexte.h"
#include "Word/modele/AttributsVL.h"
#include "app/layout/VerificationOrthographe.h"
#include "app/layout/VueFeuilles.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>

ZoneTexte::ZoneTexte(TextViewGroup *group, std::shared_ptr<TextContainer> container, QGraphicsItem *parent)
    : TextView(group, std::move(container), parent)
{
    setEditable(true);
    setSelectable(true);
    setAllowsUndo(true);
    setInsertionPointColor(QColor::fromRgbF(0.1, 0.1, 0.1, 1));
    // The resize cursor over table column borders.
    setAcceptHoverEvents(true);
    // Files, pictures and text dropped from other programs.
    setAcceptDrops(true);
}

ZoneTexte::~ZoneTexte()
{
    if (m_redimension)
        QGuiApplication::restoreOverrideCursor();
}

ZoneTexteDelegue *ZoneTexte::delegueZone() const
{
    return dynamic_cast<ZoneTexteDelegue *>(m_delegue.data());
}

void ZoneTexte::setDelegueZone(QObject *delegue)
{
    m_delegue = delegue;
}

VueFeuilles *ZoneTexte::feuilles() const
{
    return m_feuilles.data();
}

void ZoneTexte::setFeuilles(VueFeuilles *feuilles)
{
    m_feuilles = feuilles;
}

Manuscrit *ZoneTexte::manuscrit() const
{
    return m_feuilles ? &m_feuilles->manuscrit() : nullptr;
}

bool ZoneTexte::isAutomaticQuoteSubstitutionEnabled() const
{
    if (ZoneTexteDelegue *d = delegueZone(); d && d->typographieFrancaise())
        return false;
    return m_guillemetsAuto;
}

bool ZoneTexte::pressionPrise(QGraphicsSceneMouseEvent *event)
{
    if (VueFeuilles *f = feuilles())
        f->selectionnerObjet(std::nullopt);
    // A press on a table column border drags it instead of placing the caret.
    if (event->button() == Qt::LeftButton && commencerRedimension(event->pos())) {
        event->accept();
        return true;
    }
    return false;
}

void ZoneTexte::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!pressionPrise(event))
        TextView::mousePressEvent(event);
}

void ZoneTexte::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The second press of a double click is a press too.
    if (!pressionPrise(event))
        TextView::mouseDoubleClickEvent(event);
}

void ZoneTexte::setContinuousSpellCheckingEnabled(bool enabled)
{
    if (enabled == m_orthographe)
        return;
    m_orthographe = enabled;
    if (LayoutManager *lm = layoutManager())
        if (auto *v = VerificationOrthographe::pour(group())) {
            if (!enabled)
                v->oublierVue(this);
            v->effacer(lm->glyphRangeForTextContainer(textContainer()), true);
        }
    update();
}

void ZoneTexte::peindreCasesMarquees(QPainter *painter)
{
    const ZoneTexteDelegue *d = delegueZone();
    LayoutManager *lm = layoutManager();
    TextStorage *ts = textStorage();
    if (!d || !d->aDesRevisions() || !lm || !ts)
        return;
    const Range ici = lm->glyphRangeForTextContainer(textContainer());
    // Each cell shown here, with whether all of its text here carries each mark.
    struct Etat {
        int debut;
        bool insere = true, supprime = true;
    };
    QList<std::pair<const TextTableBlock *, Etat>> cases;
    ts->enumerateParagraphs(ici, [&](Range p, Range, bool &) {
        const std::shared_ptr<TextTableBlock> b = TableauTexte::blocCase(*ts, p.location);
        if (!b || p.length <= 0)
            return;
        if (cases.isEmpty() || cases.last().first != b.get())
            cases.append({b.get(), Etat{p.location}});
        Etat &e = cases.last().second;
        ts->enumerateAttributes(p, 0, [&](const Attributes &a, Range, bool &stop) {
            e.insere = e.insere && a.contains(AttributsVL::insertion()) && !a.contains(AttributsVL::suppression());
            e.supprime = e.supprime && a.contains(AttributsVL::suppression());
            stop = !e.insere && !e.supprime;
        });
    });
    for (const auto &[bloc, e] : std::as_const(cases)) {
        if (!e.insere && !e.supprime)
            continue;
        QColor teinte = e.supprime ? CouleursMarques::suppression() : CouleursMarques::insertion();
        teinte.setAlphaF(0.12f);
        painter->fillRect(lm->boundsRectForTextBlock(bloc, Range(e.debut, 1), textContainer()), teinte);
    }
}

void ZoneTexte::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // A table row, column or cell added or deleted as a tracked change is tinted as a whole.
    peindreCasesMarquees(painter);
    TextView::paint(painter, option, widget);
    // Painted in a view on screen: what it shows gets checked where it was not yet (text loaded
    // or scrolled into view; an edit's paragraphs are checked by the update pass after it).
    if (widget && m_orthographe && drawsScreenMarks())
        if (auto *v = VerificationOrthographe::pour(group()))
            v->vueDessinee(this);
}

void ZoneTexte::configureDrawing(LayoutManager::DrawOptions &options) const
{
    if (options.screen)
        return;
    options.printMarks = [](const Attributes &a) { return Sortie::marques(a); };
}
