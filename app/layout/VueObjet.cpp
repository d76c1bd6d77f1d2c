/*
 * Shows one floating object as a scene item and turns mouse and key input into changes of the
 * manuscript's object list. The view works on its own copy, m_objet: a move or resize drag changes
 * the item's rectangle and m_cadreGeste, and the release writes the result through modifierObjets.
 * Typing in a text box takes another path, from textViewDidChangeText to suivreContenuObjet.
 * configurer builds or removes the editor and the decoded image to suit the content, and
 * m_enGlissement holds it back while a gesture or a text write-back is under way. The Geste value
 * set at the press decides what later moves and the release do.
 */
#include "app/layout/VueObjet.h"
#include "Word/modele/AttributsVL.h"

#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/JpegPassThrough.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/ImageDecoding.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/UndoManager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

// The text box editor's own text system; it outlives the editor (destroyed after it).
struct VueObjet::Systeme {
    // The order of these members matters: groupe is built on the address of mise, so mise must be
    // constructed before it and destroyed after it.
    TextStorage texte;
    LayoutManager mise;
    std::shared_ptr<TextContainer> conteneur;
    TextViewGroup groupe{&mise};

    Systeme()
    {
        texte.addLayoutManager(&mise);
        // The width of 1 holds until placerEditeur sets the real one. The height is unlimited, so
        // text longer than the box is still laid out; Editeur::paint clips it.
        auto c = std::make_shared<TextContainer>(QSizeF(1, TextContainer::Unlimited));
        // Without padding the text starts at the editor's left edge, which leaves RetraitTexte as
        // the inset on the left and right.
        c->setLineFragmentPadding(0);
        conteneur = mise.addTextContainer(c);
        groupe.setAttributesNotContinued(AttributsVL::nonContinues());
    }
    // mise is declared after texte and so destroyed before it; detaching it first keeps texte from
    // holding a pointer to a dead layout manager.
    ~Systeme() { texte.removeLayoutManager(&mise); }
};

// The in-place editor of a text box. Its item sits at the text's origin (the box's rectangle
// inset by the text inset); it is hit only over the box, and only while it is being typed in
// and its object is selected, so that other presses reach the object's view.
class VueObjet::Editeur : public TextView {
public:
    Editeur(VueObjet *vue, Systeme &s) : TextView(&s.groupe, s.conteneur, vue), m_vue(vue)
    {
        setEditable(false);
        setSelectable(true);
        setAllowsUndo(true);
        setInsertionPointColor(QColor::fromRgbF(0.1, 0.1, 0.1, 1));
        // Typing comes back to the object through the delegate: the view supplies the undo manager
        // and copies the changed text in textViewDidChangeText.
        setDelegate(vue);
    }

    // The box's rectangle in the editor's coordinates.
    QRectF cadre() const
    {
        // rectangleObjet is in the view's coordinates, as is the editor's position. For an item of
        // 112 by 62, the box is (6, 6, 100, 50) and the editor sits at (12, 12), so the result is
        // (-6, -6, 100, 50).
        const QRectF r = m_vue->rectangleObjet();
        return r.translated(-pos());
    }
    bool actif() const { return m_vue->selectionne() && isFirstResponder(); }
    // After a change of the box's rectangle.
    void recadrer()
    {
        prepareGeometryChange();
        updateBounds();
    }

    // The box reaches beyond the text by the inset, and Qt expects an item's shape and painting to
    // stay within its bounding rectangle, so the two are united.
    QRectF boundingRect() const override { return TextView::boundingRect().united(cadre()); }
    QPainterPath shape() const override
    {
        QPainterPath p;
        if (actif())
            p.addRect(cadre());
        return p;
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        painter->save();
        // Intersecting keeps a clip that is already set on the painter, while text that overflows
        // the box is cut at its frame.
        painter->setClipRect(cadre(), Qt::IntersectClip);
        TextView::paint(painter, option, widget);
        painter->restore();
    }

private:
    VueObjet *m_vue;
};

namespace {

// Serves both to add the handle margin around a frame and to widen a handle for catching: a square
// of side 8 grown by 4 takes presses over 16 by 16.
QRectF agrandi(const QRectF &r, double d)
{
    return r.adjusted(-d, -d, d, d);
}

bool estImage(const ObjetFlottant &o)
{
    return std::holds_alternative<ObjetFlottant::ContenuImage>(o.contenu);
}

// The object with this id in the list (null when none).
ObjetFlottant *objetDeListe(QList<ObjetFlottant> &liste, const QUuid &id)
{
    // The pointer leads into liste, so it must not be used after the list is resized. Callers pass
    // their own copy; iterating it as non-const detaches it from the manuscript's shared data
    // before anything is written.
    for (ObjetFlottant &o : liste)
        if (o.id() == id)
            return &o;
    return nullptr;
}

}  // namespace

VueObjet::VueObjet(const ObjetFlottant &objet, VueFeuilles *feuilles, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_objet(objet), m_feuilles(feuilles)
{
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setCursor(Qt::ArrowCursor);
    configurer();
}

VueObjet::~VueObjet()
{
    // The base class deletes child items after this class's members are gone, so the editor has to
    // be removed here, while m_systeme still exists.
    retirerEditeur();
}

// ---- names and colours ----------------------------------------------------------------------------

QColor VueObjet::couleurAccentObjet()
{
    static const QColor c = QColor::fromRgbF(0.31f, 0.72f, 0.68f, 1.0f);
    return c;
}

QString VueObjet::actionDeplacer() { return QCoreApplication::translate("Velmora", "Déplacer"); }
QString VueObjet::actionTaille() { return QCoreApplication::translate("Velmora", "Taille"); }
QString VueObjet::actionSupprimer() { return QCoreApplication::translate("Velmora", "Supprimer l'objet"); }
QString VueObjet::actionRogner() { return QCoreApplication::translate("Velmora", "Rogner"); }

QString VueObjet::indicationRecadrage()
{
    return QCoreApplication::translate(
        "Velmora", "Équerres : rogner · Ronds : taille de l'image · Glisser : décaler · Entrée : terminer");
}

// ---- model and configuration --------------------------------------------------------------------

void VueObjet::setObjet(const ObjetFlottant &objet)
{
    // The copy changes at once even during a gesture; just the reconfiguration is held back. A
    // drag is not disturbed, as it is computed from m_cadreDepart.
    m_objet = objet;
    if (!m_enGlissement)
        configurer();
}

void VueObjet::setSelectionne(bool selectionne)
{
    if (selectionne != m_selectionne) {
        m_selectionne = selectionne;
        update();
    }
    if (m_editeur) {
        // Outside the test for a change, so a repeated call with the same value still brings the
        // editor in line.
        m_editeur->setEditable(selectionne);
        m_editeur->update();
    }
    if (!selectionne && m_enRecadrage) {
        // Validated one turn later: the press that took the selection away is still being
        // handled, and the reflow after a validation may take sheets and their columns away.
        QTimer::singleShot(0, this, [this] {
            // Tested again because the selection may have come back in the meantime. With this as
            // the timer's context, the call is dropped if the view is deleted first.
            if (!m_selectionne)
                terminerRecadrage(true);
        });
    }
}

TextView *VueObjet::zoneTexte() const
{
    return m_editeur;
}

void VueObjet::retirerEditeur()
{
    if (!m_editeur)
        return;
    // The editor's typing steps act on a text system that goes now.
    if (VueFeuilles *p = feuilles())
        if (UndoManager *um = p->manuscrit().annulation())
            um->removeAllActions(&m_systeme->mise);
    // The editor uses the group and the container owned by m_systeme, so it must be deleted before
    // the system is reset.
    delete m_editeur;
    m_editeur = nullptr;
    m_systeme.reset();
}

void VueObjet::configurer()
{
    if (const auto *t = std::get_if<ObjetFlottant::ContenuTexte>(&m_objet.contenu)) {
        if (m_editeur) {
            // Text being typed is never overwritten.
            if (!m_editeur->isFirstResponder() && m_systeme->texte.copy() != t->texte) {
                m_systeme->texte.setAttributedString(t->texte);
                m_editeur->updateGroup();
            }
        } else {
            // The system is made once per editor and kept across later calls, so the typing steps
            // that refer to its layout manager stay valid.
            m_systeme = std::make_unique<Systeme>();
            m_systeme->texte.setAttributedString(t->texte);
            m_editeur = new Editeur(this, *m_systeme);
            m_editeur->setEditable(m_selectionne);
        }
        // The object may have changed kind since the last call, so each branch also clears what
        // another kind would have left behind.
        m_image = QImage();
        m_imagePartagee.reset();
        m_donneesImage.clear();
        m_imageLue = false;
    } else if (const auto *i = std::get_if<ObjetFlottant::ContenuImage>(&m_objet.contenu)) {
        // Decoded once per byte content, and shared with every other view of the same picture.
        if (!m_imageLue || m_donneesImage != i->donnees) {
            m_imagePartagee = ImageDecoding::decodeShared(i->donnees);
            m_image = *m_imagePartagee;
            m_donneesImage = i->donnees;
            // Set even when the decoded image is null, so that undecodable bytes are not decoded
            // again at each call.
            m_imageLue = true;
        }
        retirerEditeur();
    } else {
        retirerEditeur();
        m_image = QImage();
        m_imagePartagee.reset();
        m_donneesImage.clear();
        m_imageLue = false;
    }
    // A new editor has neither its position nor its text width yet; this call gives it both.
    placerEditeur();
    update();
}

// ---- geometry -----------------------------------------------------------------------------------

QRectF VueObjet::cadreVue() const
{
    return QRectF(pos(), m_taille);
}

void VueObjet::setCadreVue(const QRectF &cadre)
{
    // boundingRect depends on m_taille, so the scene must be told before the size changes. A mere
    // move needs no such call, as setPos takes care of it.
    if (cadre.size() != m_taille)
        prepareGeometryChange();
    m_taille = cadre.size();
    setPos(cadre.topLeft());
    placerEditeur();
    update();
}

QRectF VueObjet::rectangleObjet() const
{
    return QRectF(QPointF(0, 0), m_taille).adjusted(Marge, Marge, -Marge, -Marge);
}

void VueObjet::placerEditeur()
{
    if (!m_editeur)
        return;
    const QRectF r = rectangleObjet();
    m_editeur->setPos(r.topLeft() + QPointF(RetraitTexte, RetraitTexte));
    // A box 100 wide leaves 88 for the text. A box of 12 or less, or a view not yet placed, would
    // give zero or a negative width, hence the floor of 1.
    const double largeur = std::max(r.width() - 2 * RetraitTexte, 1.0);
    // Moving a box leaves its width alone, so the container is touched just for a real change of
    // width.
    if (m_systeme->conteneur->size().width() != largeur)
        m_systeme->conteneur->setSize(QSizeF(largeur, TextContainer::Unlimited));
    m_editeur->recadrer();
}

QPointF VueObjet::versPage(QPointF pointScene) const
{
    // Gestures measure in the parent's coordinates because the item itself moves under the
    // pointer; distances taken in its own coordinates would shift with it. Without a parent, scene
    // coordinates are the parent coordinates.
    return parentItem() ? parentItem()->mapFromScene(pointScene) : pointScene;
}

double VueObjet::largeurPage() const
{
    return parentItem() ? parentItem()->boundingRect().width() : 0;
}

QList<VueObjet::Poignee> VueObjet::poignees(const QRectF &r)
{
    // The squares are centred on the edge of r, so they stick out by 4, which fits within Marge.
    const double d = TaillePoignee / 2;
    auto carre = [d](double x, double y) { return QRectF(x - d, y - d, TaillePoignee, TaillePoignee); };
    const double x0 = r.left(), x1 = r.center().x(), x2 = r.right();
    const double y0 = r.top(), y1 = r.center().y(), y2 = r.bottom();
    return {
        {carre(x0, y0), 0, 0, Qt::SizeFDiagCursor}, {carre(x1, y0), 1, 0, Qt::SizeVerCursor},
        {carre(x2, y0), 2, 0, Qt::SizeBDiagCursor}, {carre(x0, y1), 0, 1, Qt::SizeHorCursor},
        {carre(x2, y1), 2, 1, Qt::SizeHorCursor},   {carre(x0, y2), 0, 2, Qt::SizeBDiagCursor},
        {carre(x1, y2), 1, 2, Qt::SizeVerCursor},   {carre(x2, y2), 2, 2, Qt::SizeFDiagCursor},
    };
}

QRectF VueObjet::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_taille);
}

QPainterPath VueObjet::shape() const
{
    // An unselected object lets presses in its margin through to what lies beneath.
    QPainterPath p;
    p.addRect(m_selectionne || m_enRecadrage ? boundingRect() : rectangleObjet());
    return p;
}

bool VueObjet::sousUneVueObjet(const QGraphicsScene *scene, QPointF pointScene)
{
    if (!scene)
        return false;
    // Just the topmost item counts. The walk up its parents makes a press on a text box's editor
    // count as one on the object; an empty list gives a null first item and the answer false.
    const QList<QGraphicsItem *> items = scene->items(pointScene, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *i = items.value(0); i; i = i->parentItem())
        if (dynamic_cast<VueObjet *>(i))
            return true;
    return false;
}

Qt::CursorShape VueObjet::curseur(QPointF point) const
{
    // m_garde is in page coordinates, so the item's position is subtracted to compare it with a
    // point in item coordinates.
    const QRectF reference = m_enRecadrage ? m_garde.translated(-pos()) : rectangleObjet();
    if (m_selectionne || m_enRecadrage)
        for (const Poignee &p : poignees(reference))
            if (agrandi(p.carre, PrisePoignee).contains(point))
                return p.curseur;
    if (m_enRecadrage) {
        // Tested after the handles of the kept part, which therefore win where the two overlap.
        const QList<QRectF> r = ronds(m_pleine.translated(-pos()));
        // Same order as ronds returns them: top-left, top-right, bottom-left, bottom-right.
        static const Qt::CursorShape coins[4] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeFDiagCursor};
        for (int i = 0; i < r.size(); ++i)
            if (agrandi(r[i], PriseRond).contains(point))
                return coins[i];
        return Qt::OpenHandCursor;
    }
    // The text cursor shows while the box is being typed in; a box that is merely selected keeps
    // the arrow, since a press there moves it.
    if (m_editeur && m_editeur->isFirstResponder() && m_editeur->mapRectToParent(m_editeur->cadre()).contains(point))
        return Qt::IBeamCursor;
    return Qt::ArrowCursor;
}

void VueObjet::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (sousUneVueObjet(scene(), event->scenePos()))
        setCursor(curseur(event->pos()));
    QGraphicsObject::hoverMoveEvent(event);
}

// ---- drawing ------------------------------------------------------------------------------------

QPainterPath VueObjet::cheminForme(ObjetFlottant::Forme forme, const QRectF &r)
{
    QPainterPath p;
    switch (forme) {
    case ObjetFlottant::Forme::rectangle:
        p.addRect(r);
        break;
    case ObjetFlottant::Forme::rectangleArrondi: {
        // The radius follows the shorter side: a rectangle of 100 by 50 gets corners of 9.
        const double rayon = 0.18 * std::min(r.width(), r.height());
        p.addRoundedRect(r, rayon, rayon);
        break;
    }
    case ObjetFlottant::Forme::ellipse:
        p.addEllipse(r);
        break;
    case ObjetFlottant::Forme::ligne:
        p.moveTo(r.left(), r.center().y());
        p.lineTo(r.right(), r.center().y());
        break;
    case ObjetFlottant::Forme::fleche: {
        p.moveTo(r.left(), r.center().y());
        p.lineTo(r.right(), r.center().y());
        // The head is h long and h high, limited by both sides of the frame. For 100 by 20 it is
        // the smaller of 35 and 18, so the barbs start 18 before the tip, 9 above and below the
        // shaft.
        const double h = std::min(0.35 * r.width(), 0.9 * r.height());
        p.moveTo(r.right() - h, r.center().y() - h / 2);
        p.lineTo(r.right(), r.center().y());
        p.lineTo(r.right() - h, r.center().y() + h / 2);
        break;
    }
    }
    return p;
}

void VueObjet::dessinerContenu(QPainter *painter, const QRectF &r) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (const auto *i = std::get_if<ObjetFlottant::ContenuImage>(&m_objet.contenu)) {
        if (!m_image.isNull()) {
            const double w = m_image.width(), h = m_image.height();
            const EdgeInsets &c = i->recadrage;
            // The crop insets are fractions of the picture. For 400 by 200 pixels with left and
            // right at 0.25, top 0 and bottom 0.5, the source is (100, 0, 200, 100).
            const QRectF source(c.left * w, c.top * h, (1 - c.left - c.right) * w, (1 - c.top - c.bottom) * h);
            const double rotation = TextAttachment::normalizedRotation(i->rotation);
            QRectF cadre = r;
            if (rotation != 0) {
                // Turned about the frame's centre.
                painter->translate(r.center());
                painter->rotate(rotation);
                // The painter's origin is now the frame's centre, so the same frame is written
                // around (0, 0).
                cadre = QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height());
            }
            // The encoded bytes stand for the whole picture, so they are passed along just when
            // nothing is cropped; otherwise the visible part is drawn from the decoded pixels.
            if (source == QRectF(m_image.rect()))
                JpegPassThrough::drawPicture(painter, cadre, m_image, i->donnees);
            else
                painter->drawImage(cadre, m_image, source);
        }
    } else if (const auto *t = std::get_if<ObjetFlottant::ContenuTexte>(&m_objet.contenu)) {
        if (t->fond)
            painter->fillRect(r, *t->fond);
        if (t->bordure) {
            painter->setPen(QPen(*t->bordure, 1));
            painter->setBrush(Qt::NoBrush);
            // A pen 1 wide is centred on its path, so moving the path in by half keeps the border
            // inside r.
            painter->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    } else if (const auto *f = std::get_if<ObjetFlottant::ContenuForme>(&m_objet.contenu)) {
        // Half of the stroke falls outside the path. With a thickness of 4 the path is drawn 2
        // inside the frame, and the stroke ends at the frame's edge.
        const double e = f->epaisseur / 2;
        const QPainterPath chemin = cheminForme(f->forme, r.adjusted(e, e, -e, -e));
        // A line encloses no area. An arrow does get filled: filling closes its open head into a
        // triangle.
        if (f->remplissage && f->forme != ObjetFlottant::Forme::ligne)
            painter->fillPath(chemin, *f->remplissage);
        if (f->trait) {
            painter->setPen(QPen(*f->trait, f->epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(chemin);
        }
    }
    painter->restore();
}

void VueObjet::dessinerSelection(QPainter *painter, const QRectF &r) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen contour(couleurAccentObjet(), 1);
    contour.setDashPattern({4, 3});
    contour.setDashOffset(0);
    painter->setPen(contour);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->setPen(QPen(couleurAccentObjet(), 1.5));
    painter->setBrush(QColor::fromRgbF(1, 1, 1, 1));
    // A handle shows as a disc of diameter 8, but presses are tested against its square grown by
    // PrisePoignee, so it can be caught outside the visible disc.
    for (const Poignee &p : poignees(r))
        painter->drawEllipse(p.carre);
    painter->restore();
}

void VueObjet::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const bool ecran = VuePage::dessinEcran(painter);
    // In crop mode the item covers the crop frame, so rectangleObjet no longer gives the object's
    // frame and the normal drawing must not run.
    if (m_enRecadrage) {
        dessinerRecadrage(painter, ecran);
        return;
    }
    const QRectF r = rectangleObjet();
    dessinerContenu(painter, r);
    if (m_selectionne && ecran)
        dessinerSelection(painter, r);
}

// ---- mouse --------------------------------------------------------------------------------------

void VueObjet::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    presser(event);
}

void VueObjet::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    VueFeuilles *p = feuilles();
    if (!p)
        return;
    if (m_enRecadrage) {
        terminerRecadrage(true);
        return;
    }
    p->selectionnerObjet(m_objet.id());
    setFocus(Qt::MouseFocusReason);
    if (estImage(m_objet)) {
        commencerRecadrage();
        return;
    }
    if (m_editeur) {
        // The caret lands where the box was clicked.
        m_editeur->makeFirstResponder();
        // An empty range is a caret. The scene position is mapped to the editor because its origin
        // lies inside the box, not at the view's corner.
        m_editeur->setSelectedRange(Range(m_editeur->characterIndexForPoint(m_editeur->mapFromScene(event->scenePos())), 0));
        return;
    }
    // Qt delivers the second press of a double click as this event alone, so a shape could not be
    // dragged from it without starting the gesture here.
    presser(event);
}

void VueObjet::presser(QGraphicsSceneMouseEvent *event)
{
    // Cleared before any early return, so that a following move does not carry on an older
    // gesture.
    m_geste = Geste::Aucun;
    VueFeuilles *p = feuilles();
    if (!p)
        return;
    if (m_enRecadrage) {
        glisserRecadrage(event->scenePos(), true);
        return;
    }
    p->selectionnerObjet(m_objet.id());
    setFocus(Qt::MouseFocusReason);

    m_geste = Geste::Deplacement;
    // Read after selectionnerObjet, so it reflects the selection as that call left it.
    if (m_selectionne) {
        for (const Poignee &h : poignees(rectangleObjet()))
            if (agrandi(h.carre, PrisePoignee).contains(event->pos())) {
                m_geste = Geste::Taille;
                // The first match wins. On an object of 12 by 12 the catch areas overlap, and the
                // order of poignees then favours the top-left handle.
                m_poignee = h;
                break;
            }
    }
    // Moves are computed from this starting frame and not from the previous move, so clamping at
    // the sheet's edge or at the minimum size does not add up.
    m_cadreDepart = m_objet.cadre;
    m_cadreGeste = m_objet.cadre;
    m_depart = versPage(event->scenePos());
    m_bouge = false;
    m_enGlissement = true;
}

void VueObjet::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_geste == Geste::Glisser || m_geste == Geste::Coin || m_geste == Geste::Bord) {
        glisserRecadrage(event->scenePos(), false);
        return;
    }
    if (m_geste != Geste::Deplacement && m_geste != Geste::Taille)
        return;
    const QPointF point = versPage(event->scenePos());
    const double dx = point.x() - m_depart.x(), dy = point.y() - m_depart.y();
    const QRectF &F0 = m_cadreDepart;
    QRectF F = F0;
    if (m_geste == Geste::Deplacement) {
        F.translate(dx, dy);
    } else {
        // A handle on the minimum edge moves the origin and takes the same amount off the size,
        // which leaves the opposite edge in place: dx = 10 turns x = 50, w = 100 into x = 60, w =
        // 90.
        double x = F0.x(), w = F0.width(), y = F0.y(), h = F0.height();
        if (m_poignee.roleX == 0) {
            x = F0.x() + dx;
            w = F0.width() - dx;
        } else if (m_poignee.roleX == 2) {
            w = F0.width() + dx;
        }
        if (m_poignee.roleY == 0) {
            y = F0.y() + dy;
            h = F0.height() - dy;
        } else if (m_poignee.roleY == 2) {
            h = F0.height() + dy;
        }
        // The height follows the width: an image of 200 by 100 widened to 300 becomes 150 high.
        // The width test avoids a division by zero.
        if (estImage(m_objet) && (event->modifiers() & Qt::ShiftModifier) && F0.width() > 0)
            h = w * F0.height() / F0.width();
        // An edge dragged past the opposite one gives a negative size. From x = 10, w = 50, the
        // left edge moved by 70 gives x = 80, w = -20, normalised to x = 60, w = 20.
        F = QRectF(x, y, w, h).normalized();
        const auto *forme = std::get_if<ObjetFlottant::ContenuForme>(&m_objet.contenu);
        const bool trait = forme && (forme->forme == ObjetFlottant::Forme::ligne
                                     || forme->forme == ObjetFlottant::Forme::fleche);
        const double hMin = trait ? HauteurMinTrait : HauteurMin;
        if (F.width() <= LargeurMin)
            F.setWidth(LargeurMin);
        if (F.height() <= hMin)
            F.setHeight(hMin);
    }
    // The object's centre stays on the sheet.
    const double W = largeurPage();
    const double H = parentItem() ? parentItem()->boundingRect().height() : 0;
    // On a sheet 600 wide, a frame 100 wide may have x from -50 to 550. The inner maximum keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    F.moveLeft(std::clamp(F.x(), -F.width() / 2, std::max(W - F.width() / 2, -F.width() / 2)));
    F.moveTop(std::clamp(F.y(), -F.height() / 2, std::max(H - F.height() / 2, -F.height() / 2)));
    m_cadreGeste = F;
    // Just the view follows the pointer here; the manuscript is left alone until the release.
    setCadreVue(agrandi(F, Marge));
    // Once set it stays set for the gesture, so a drag that returns to its start still counts as a
    // move. Offsets of 1 and 1 make 2, which is not yet over the threshold.
    if (std::abs(dx) + std::abs(dy) > Seuil)
        m_bouge = true;
}

void VueObjet::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const Geste geste = m_geste;
    m_geste = Geste::Aucun;
    if (geste == Geste::Glisser || geste == Geste::Coin || geste == Geste::Bord) {
        glisserRecadrage(event->scenePos(), false);
        return;
    }
    if (geste != Geste::Deplacement && geste != Geste::Taille)
        return;
    // Lifted before the list is changed, so that a setObjet call during the new layout can
    // configure the view again.
    m_enGlissement = false;
    VueFeuilles *p = feuilles();
    if (!m_bouge || !p) {
        // Nothing changed: the view shows the object where it is.
        remettreCadre();
        return;
    }
    // The list is read afresh at the release and one entry is altered, so the other objects keep
    // their current state. If the object is no longer in it, the list goes on unchanged.
    QList<ObjetFlottant> liste = p->manuscrit().objets();
    if (ObjetFlottant *o = objetDeListe(liste, m_objet.id())) {
        o->cadre = m_cadreGeste;
        // decalerObjet drops the same two values when it shifts the frame; keep both places alike.
        o->depuisParagraphe.reset();
        o->depuisColonne.reset();
    }
    modifierObjets(*p, liste, geste == Geste::Deplacement ? actionDeplacer() : actionTaille());
    garderFocus();
}

void VueObjet::garderFocus()
{
    // A reflow that removed the sheet it stood on put it on another one, without the focus.
    if (m_selectionne && scene() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void VueObjet::remettreCadre()
{
    setCadreVue(agrandi(m_objet.cadre, Marge));
}

// ---- keys ---------------------------------------------------------------------------------------

void VueObjet::keyPressEvent(QKeyEvent *event)
{
    VueFeuilles *p = feuilles();
    // An ignored key event goes on to the parent item, so an unselected view does not swallow
    // keys.
    if (!p || !m_selectionne) {
        event->ignore();
        return;
    }
    const int touche = event->key();
    if (m_enRecadrage) {
        // Only these keys do something while cropping; none goes further.
        event->accept();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter)
            terminerRecadrage(true);
        else if (touche == Qt::Key_Escape)
            terminerRecadrage(false);
        return;
    }
    const double s = event->modifiers() & Qt::ShiftModifier ? PasMaj : Pas;
    switch (touche) {
    case Qt::Key_Left: decalerObjet(-s, 0); break;
    case Qt::Key_Right: decalerObjet(s, 0); break;
    case Qt::Key_Down: decalerObjet(0, s); break;
    case Qt::Key_Up: decalerObjet(0, -s); break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: supprimerObjet(); break;
    case Qt::Key_Escape:
        p->selectionnerObjet(std::nullopt);
        if (!p->zones().isEmpty())
            p->zones().first()->makeFirstResponder();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

// Starts from the frame in the manuscript's list and not from the view's copy. Each call is one
// undo step, so a held arrow key gives a series of them.
void VueObjet::decalerObjet(double dx, double dy)
{
    VueFeuilles *p = feuilles();
    if (!p)
        return;
    QList<ObjetFlottant> liste = p->manuscrit().objets();
    if (ObjetFlottant *o = objetDeListe(liste, m_objet.id())) {
        o->cadre.translate(dx, dy);
        o->depuisParagraphe.reset();
        o->depuisColonne.reset();
    }
    modifierObjets(*p, liste, actionDeplacer());
    garderFocus();
}

void VueObjet::supprimerObjet()
{
    // A guarded local pointer, because the change of the list lays the sheets out again; it is
    // tested once more before being used after that.
    QPointer<VueFeuilles> p = m_feuilles;
    if (!p)
        return;
    p->selectionnerObjet(std::nullopt);
    QList<ObjetFlottant> liste = p->manuscrit().objets();
    liste.removeIf([id = m_objet.id()](const ObjetFlottant &o) { return o.id() == id; });
    // The reflow takes this view off its sheet (it is deleted later).
    modifierObjets(*p, liste, actionSupprimer());
    if (!p)
        return;
    if (!p->zones().isEmpty())
        p->zones().first()->makeFirstResponder();
    else if (QGraphicsScene *s = scene())
        s->setFocusItem(nullptr);
}

// ---- text box editing ---------------------------------------------------------------------------

UndoManager *VueObjet::undoManagerForTextView(TextView *)
{
    // Typing is recorded in the manuscript's own undo manager, so it shares one history with the
    // moves and other object changes.
    VueFeuilles *p = feuilles();
    return p ? p->manuscrit().annulation() : nullptr;
}

void VueObjet::textViewDidChangeText(TextView *)
{
    VueFeuilles *p = feuilles();
    if (!p || !m_systeme)
        return;
    const auto *t = std::get_if<ObjetFlottant::ContenuTexte>(&m_objet.contenu);
    if (!t)
        return;
    // t points into m_objet, which setObjet replaces below, so the fill and border are copied out
    // first and t must not be used afterwards.
    const ObjetFlottant::ContenuTexte contenu{m_systeme->texte.copy(), t->fond, t->bordure};
    ObjetFlottant copie = m_objet;
    copie.contenu = contenu;
    // The editor being typed in is left alone.
    m_enGlissement = true;
    setObjet(copie);
    m_enGlissement = false;
    // Its own typing steps are the undo of this change.
    p->manuscrit().suivreContenuObjet(m_objet.id(), contenu);
}

void VueObjet::modifierObjets(VueFeuilles &feuilles, const QList<ObjetFlottant> &liste, const QString &nom)
{
    Manuscrit &m = feuilles.manuscrit();
    // Declared before either branch and alive until the function returns, so the change falls
    // within the step called nom.
    Manuscrit::Edition etape(m, nom);
    // An unchanged list is not set again; the step is told so explicitly, which keeps it in the
    // undo history as the declaration promises.
    if (liste == m.objets())
        m.etapeSansChangement();
    else
        m.setObjets(liste);
}
