#include "app/layout/ZoneMarge.h"
#include "Word/modele/AttributsVL.h"

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextDrawing.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/UserDefaults.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QGraphicsScene>
#include <QTimer>

namespace {
constexpr double DecalageIndicationX = 80;   // the hint's left edge, from the right edge
constexpr double DecalageIndicationY = 11;   // the hint's top, from the bottom edge
constexpr double TailleIndication = 8;
}  // namespace

// The view's own text system; it outlives the view's use of it (destroyed after the view's
// callbacks and undo steps are gone).
struct ZoneMarge::Systeme {
    TextStorage texte;
    LayoutManager mise;
    std::shared_ptr<TextContainer> conteneur;
    TextViewGroup groupe{&mise};

    explicit Systeme(double largeur)
    {
        texte.addLayoutManager(&mise);
        auto c = std::make_shared<TextContainer>(QSizeF(std::max(largeur, 1.0), TextContainer::Unlimited));
        c->setLineFragmentPadding(0);
        conteneur = mise.addTextContainer(c);
        groupe.setAttributesNotContinued(AttributsVL::nonContinues());
    }
};

ZoneMarge::ZoneMarge(const QRectF &frame, QGraphicsItem *parent)
    : ZoneMarge(frame, std::make_unique<Systeme>(frame.width()), parent)
{
}

ZoneMarge::ZoneMarge(const QRectF &frame, std::unique_ptr<Systeme> systeme, QGraphicsItem *parent)
    : TextView(&systeme->groupe, systeme->conteneur, parent), m_systeme(std::move(systeme)),
      m_taille(frame.size())
{
    setPos(frame.left(), frame.top() + Inset);
    setEditable(true);
    setAllowsUndo(true);
    m_annulationPropre = std::make_unique<UndoManager>();
    setUndoManager(m_annulationPropre.get());
    const QVariant regle = UserDefaults::standard().object(QStringLiteral("regleVisible"));
    m_regleVisible = regle.typeId() == QMetaType::Bool ? regle.toBool() : true;
    m_fond = true;
    m_couleurFond = couleurFondParDefaut();
    setInsertionPointColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f));
    // Above the sheet's columns and objects.
    setZValue(10);
    updateBounds();
}

ZoneMarge::ZoneMarge(const QRectF &frame, TextViewGroup *group, std::shared_ptr<TextContainer> container,
                     QGraphicsItem *parent)
    : TextView(group, std::move(container), parent), m_taille(frame.size())
{
    setPos(frame.left(), frame.top() + Inset);
}

ZoneMarge::~ZoneMarge()
{
    surChangement = nullptr;
    surFin = nullptr;
    // The undo steps of this text go with it.
    if (UndoManager *um = undoManager(); um && m_systeme)
        um->removeAllActions(&m_systeme->mise);
}

QString ZoneMarge::indication()
{
    return QCoreApplication::translate("Velmora", "Échap pour terminer");
}

QColor ZoneMarge::couleurIndication() { return QColor::fromRgbF(0.31f, 0.6f, 0.57f, 1.0f); }

QColor ZoneMarge::couleurFondParDefaut() { return QColor::fromRgbF(0.87f, 0.95f, 0.94f, 0.6f); }

double ZoneMarge::hauteurVue() const
{
    double texte = 0;
    if (LayoutManager *lm = layoutManager()) {
        lm->ensureLayoutForTextContainer(textContainer());
        texte = lm->usedRectForTextContainer(textContainer()).bottom();
    }
    return std::max(m_taille.height(), texte + 2 * Inset);
}

QRectF ZoneMarge::cadre() const
{
    return QRectF(pos().x(), pos().y() - Inset, m_taille.width(), hauteurVue());
}

QPointF ZoneMarge::pointIndication() const
{
    return QPointF(m_taille.width() - DecalageIndicationX, -Inset + hauteurVue() - DecalageIndicationY);
}

QRectF ZoneMarge::boundingRect() const
{
    return TextView::boundingRect().united(QRectF(0, -Inset, m_taille.width(), hauteurVue()));
}

void ZoneMarge::didChangeText()
{
    // The view's rectangle follows the text's height.
    prepareGeometryChange();
    TextView::didChangeText();
    if (!surChangement)
        return;
    TextStorage *ts = textStorage();
    surChangement(ts ? ts->attributedSubstring(Range(0, ts->length())) : AttributedString());
}

void ZoneMarge::cancelOperation()
{
    if (surFin)
        surFin();
}

void ZoneMarge::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancelOperation();
        return;
    }
    TextView::keyPressEvent(event);
}

void ZoneMarge::focusOutEvent(QFocusEvent *event)
{
    TextView::focusOutEvent(event);
    // Queued with the view as context: nothing runs once the view is gone. The editing ends
    // when something else of the page takes the keyboard (a click on the text or beside it);
    // while the keyboard is away from the pages (the bar, a menu, another window) it stays
    // open, and the page gives it the keyboard back.
    QTimer::singleShot(0, this, [this] {
        QGraphicsScene *s = scene();
        if (s && !s->hasFocus() && s->views().size() > 0)
            return;
        if (s && s->focusItem() == this)
            return;
        if (surFin)
            surFin();
    });
}

void ZoneMarge::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const QRectF vue(0, -Inset, m_taille.width(), hauteurVue());
    if (m_fond)
        painter->fillRect(vue, m_couleurFond);
    TextView::paint(painter, option, widget);
    const AttributedString hint(indication(),
                                Attributes{{Attr::Font, FontDescriptor(QGuiApplication::font().family(), TailleIndication)},
                                           {Attr::ForegroundColor, couleurIndication()}});
    const QPointF p = pointIndication();
    TextDrawing::draw(painter, hint, QRectF(p.x(), p.y(), DecalageIndicationX, 20));
}
