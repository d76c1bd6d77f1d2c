#include "app/layout/VuePages.h"

#include "app/layout/BarreRecherche.h"
#include "app/layout/EditeurPages.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"

#include <QMetaMethod>
#include <QTimer>
#include <QVBoxLayout>

VuePages::VuePages(QObject *editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    EditeurPages *e = this->editeur();
    VueFeuilles *p = e ? e->feuilles() : nullptr;

    // The scroll view: scroll bars when needed, magnification 0.3 to 4.0 (the view's own limits),
    // no background of its own, the centimetre ruler as the editor says.
    m_defilement = new PageScrollView(p, this);
    m_defilement->setObjectName(QStringLiteral("defilementPages"));
    m_defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_defilement->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_defilement->setFrameShape(QFrame::NoFrame);
    m_defilement->setBackgroundBrush(Qt::NoBrush);
    m_defilement->viewport()->setAutoFillBackground(false);
    disposition->addWidget(m_defilement);

    const bool regle = e ? e->regleVisible() : true;
    m_defilement->setRulerVisible(regle);
    if (p)
        p->setRegleVisible(regle);

    // The find bar sits above the content.
    if (p)
        m_barre = new BarreRecherche(p, m_defilement);

    // Size changes of the visible area and the end of a live magnification, on the event loop.
    connect(m_defilement, &PageScrollView::viewportResized, this, [this] { placerPages(); },
            Qt::QueuedConnection);
    connect(m_defilement, &PageScrollView::liveMagnificationEnded, this,
            [this] {
                if (EditeurPages *ed = this->editeur())
                    ed->setZoom(m_defilement->magnification());
                placerPages();
            },
            Qt::QueuedConnection);

    if (e)
        e->setDefilement(m_defilement);

    // Follows the editor's ruler setting when the editor signals its changes.
    if (editeur) {
        const QMetaObject *meta = editeur->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() == QMetaMethod::Signal && m.name() == "regleVisibleChanged") {
                connect(editeur, m, this, metaObject()->method(metaObject()->indexOfSlot("actualiser()")));
                break;
            }
        }
    }

    QTimer::singleShot(0, this, [this] { miseEnPlace(); });
}

VuePages::~VuePages() = default;

EditeurPages *VuePages::editeur() const { return dynamic_cast<EditeurPages *>(m_editeur.data()); }

VueFeuilles *VuePages::feuilles() const
{
    EditeurPages *e = editeur();
    return e ? e->feuilles() : nullptr;
}

void VuePages::placerPages()
{
    if (VueFeuilles *p = feuilles())
        p->placerFeuilles();
}

void VuePages::miseEnPlace()
{
    placerPages();
    VueFeuilles *p = feuilles();
    ZoneTexte *premiere = p && !p->zones().isEmpty() ? p->zones().first() : nullptr;
    // The keyboard goes to the pages; inside them, to the first column (the window alone when
    // there is none).
    m_defilement->setFocus(Qt::OtherFocusReason);
    if (premiere) {
        premiere->makeFirstResponder();
        premiere->setSelectedRange(Range(0, 0));
    }
    m_miseEnPlace = true;
    if (EditeurPages *e = editeur())
        e->actualiserEtat();
}

void VuePages::actualiser()
{
    EditeurPages *e = editeur();
    if (!e)
        return;
    const bool regle = e->regleVisible();
    VueFeuilles *p = e->feuilles();
    if (p && p->regleVisible() != regle)
        p->setRegleVisible(regle);
    if (m_defilement->isRulerVisible() != regle) {
        m_defilement->setRulerVisible(regle);
        placerPages();
    }
}
