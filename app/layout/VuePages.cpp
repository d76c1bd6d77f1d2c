#include "app/layout/VuePages.h"

#include "app/layout/BarreRecherche.h"
#include "app/layout/EditeurPages.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/PageScrollView.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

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
    connect(m_defilement, &PageScrollView::viewportResized, this, [this] { placerFeuilles(); },
            Qt::QueuedConnection);
    connect(m_defilement, &PageScrollView::liveMagnificationEnded, this,
            [this] {
                if (EditeurPages *ed = this->editeur())
                    ed->setZoom(m_defilement->magnification());
                placerFeuilles();
            },
            Qt::QueuedConnection);

    if (e)
        e->setDefilement(m_defilement);

    // The ruler follows the caret, the text and the sheets, and hands its drags to the editor.
    if (p) {
        connect(&p->groupe(), &TextViewGroup::selectionChanged, this, &VuePages::suivreCurseur);
        connect(&p->manuscrit(), &Manuscrit::modifie, this, &VuePages::suivreCurseur);
        connect(&p->paginateur(), &Paginateur::apresReflow, this, &VuePages::suivreCurseur);
        // Only a caret that moved with an edit of the text is followed once the pages are laid
        // out: an edit elsewhere (a comment, a header, the page format) leaves the view alone.
        connect(&p->manuscrit(), &Manuscrit::modifie, this, [this] { m_edite = true; });
        connect(&p->groupe(), &TextViewGroup::selectionChanged, this, [this] {
            if (m_edite)
                m_curseurDeplace = true;
        });
        connect(&p->groupe(), &TextViewGroup::selectionChanged, this, &VuePages::noterCurseurAuDela);
        connect(&p->paginateur(), &Paginateur::apresReflow, this, &VuePages::montrerCurseurApresEdition);
        connect(&p->manuscrit(), &Manuscrit::passe, this, &VuePages::apresPasse);
    }
    for (auto signal : {&PageScrollView::magnificationChanged, &PageScrollView::magnificationAnimationFinished})
        connect(m_defilement, signal, this, &VuePages::suivreCurseur, Qt::QueuedConnection);
    connect(m_defilement->ruler(), &CentimetreRuler::markerDragged, this,
            [this](RulerMarker repere, double valeur, int, double avant) {
                EditeurPages *ed = this->editeur();
                if (!ed)
                    return;
                switch (repere) {
                case RulerMarker::FirstLineIndent: ed->deplacerRetrait(RetraitRegle::premiereLigne, valeur); break;
                case RulerMarker::LeftIndent: ed->deplacerRetrait(RetraitRegle::gauche, valeur); break;
                case RulerMarker::RightIndent: ed->deplacerRetrait(RetraitRegle::droite, valeur); break;
                case RulerMarker::TabStop: ed->deplacerTabulation(avant, valeur); break;
                }
                suivreCurseur();
            });

    QTimer::singleShot(0, this, [this] { miseEnPlace(); });
}

VuePages::~VuePages()
{
    relacherSuite();
}

void VuePages::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_montree)
        return;
    m_montree = true;
    VueFeuilles *p = feuilles();
    if (!p || !p->paginateur().enEtapes())
        return;
    // The first step lays out the sheets the view shows (one under the other), and one more.
    const double feuille = p->manuscrit().format().taille.height() + VueFeuilles::EcartPages;
    const double hauteur = m_defilement->viewport()->height() / std::max(m_defilement->scale(), 0.01);
    p->paginateur().setPagesPremiereEtape(int(std::ceil(hauteur / std::max(feuille, 1.0))) + 1);
    // The sheets of the first step are painted before the next one runs: a step of the layout
    // holds the event loop while it runs, and the window's first exposure waits for it.
    m_suiteRetenue = true;
    p->paginateur().retenirSuite(true);
    m_defilement->viewport()->installEventFilter(this);
    QTimer::singleShot(DelaiPremierDessin, this, [this] { relacherSuite(); });
}

void VuePages::hideEvent(QHideEvent *event)
{
    relacherSuite();
    QWidget::hideEvent(event);
}

bool VuePages::eventFilter(QObject *objet, QEvent *evenement)
{
    if (m_suiteRetenue && m_miseEnPlace && evenement->type() == QEvent::Paint && objet == m_defilement->viewport())
        // Once this paint has gone to the window.
        QTimer::singleShot(0, this, [this] { relacherSuite(); });
    return QWidget::eventFilter(objet, evenement);
}

void VuePages::relacherSuite()
{
    if (!m_suiteRetenue)
        return;
    m_suiteRetenue = false;
    m_defilement->viewport()->removeEventFilter(this);
    if (VueFeuilles *p = feuilles())
        p->paginateur().retenirSuite(false);
}

EditeurPages *VuePages::editeur() const { return dynamic_cast<EditeurPages *>(m_editeur.data()); }

VueFeuilles *VuePages::feuilles() const
{
    EditeurPages *e = editeur();
    return e ? e->feuilles() : nullptr;
}

void VuePages::placerFeuilles()
{
    if (VueFeuilles *p = feuilles())
        p->placerFeuilles();
    suivreCurseur();
}

std::optional<RulerParagraph> VuePages::paragrapheRegle() const
{
    VueFeuilles *p = feuilles();
    if (!p || p->zones().isEmpty())
        return std::nullopt;
    const TextStorage &texte = p->manuscrit().texte();
    const int position = std::clamp(p->zones().first()->selectedRange().location, 0, texte.length());
    ZoneTexte *zone = p->zoneDuCaractere(position);
    auto *page = zone ? dynamic_cast<VuePage *>(zone->parentItem()) : nullptr;
    if (!page)
        return std::nullopt;
    RulerParagraph r;
    const QRectF feuille = page->sceneBoundingRect();
    r.pageLeft = feuille.left();
    r.pageRight = feuille.left() + page->format.taille.width();
    r.textLeft = zone->scenePos().x();
    r.textRight = r.textLeft + zone->textContainer()->size().width();
    // The paragraph of the caret: the text's, or what is typed next at the very end.
    AttributeValue v;
    if (position < texte.length())
        v = texte.attribute(Attr::ParagraphStyle, position);
    if (!v.isParagraphStyle())
        v = zone->typingAttributes().value(Attr::ParagraphStyle);
    const ParagraphStyle &style = v.isParagraphStyle() ? v.paragraphStyle() : ParagraphStyle::defaultStyle();
    // A table cell's indents count from the cell, which the ruler does not show.
    r.hasIndents = style.textBlocks.isEmpty();
    if (r.hasIndents) {
        const double largeur = r.textRight - r.textLeft;
        r.firstLineIndent = style.firstLineHeadIndent;
        r.leftIndent = style.headIndent;
        r.rightIndent = style.tailIndent <= 0 ? -style.tailIndent : std::max(0.0, largeur - style.tailIndent);
        for (const TextTab &t : style.tabStops)
            r.tabStops.append(t.location);
    }
    return r;
}

void VuePages::suivreCurseur()
{
    // Once the edit or the move is over, in the manuscript's update pass: what the ruler shows
    // is read, never laid out for it in the middle of an edit.
    m_regleAActualiser = true;
    if (VueFeuilles *p = feuilles())
        p->manuscrit().prevoirPasse();
    else
        apresPasse();
}

void VuePages::noterCurseurAuDela()
{
    // Only while the sheets still come step by step: the caret's column is asked for (as
    // bringing the caret into view does) only then.
    VueFeuilles *p = feuilles();
    m_curseurAuDela = p && p->paginateur().enEtapes() && !p->groupe().viewForCharacterIndex(p->groupe().selectionActive());
}

void VuePages::montrerCurseurApresEdition()
{
    bool montrer = m_curseurDeplace;
    m_edite = m_curseurDeplace = false;
    if (m_curseurAuDela) {
        // Its sheet has come (or the layout is over: whatever has come is all there is).
        VueFeuilles *p = feuilles();
        const bool arrive = p && p->groupe().viewForCharacterIndex(p->groupe().selectionActive());
        if (arrive || !p || !p->paginateur().enEtapes()) {
            m_curseurAuDela = false;
            montrer = montrer || arrive;
        }
    }
    if (!montrer || !m_miseEnPlace)
        return;
    // Once the layout and the sheets' placement are over, never in the middle of them.
    m_curseurAMontrer = true;
    if (VueFeuilles *p = feuilles())
        p->manuscrit().prevoirPasse();
}

void VuePages::apresPasse()
{
    VueFeuilles *p = feuilles();
    if (std::exchange(m_curseurAMontrer, false) && p && !p->zones().isEmpty()) {
        ZoneTexte *z = p->zones().first();
        z->scrollRangeToVisible(Range(p->groupe().selectionActive(), 0));
    }
    if (std::exchange(m_regleAActualiser, false) && !m_defilement->ruler()->isDragging()) {
        ++m_lecturesRegle;
        m_defilement->setRulerParagraph(paragrapheRegle());
    }
}

void VuePages::miseEnPlace()
{
    placerFeuilles();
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
        placerFeuilles();
    }
}
