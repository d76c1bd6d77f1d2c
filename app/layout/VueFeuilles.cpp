#include "app/layout/VueFeuilles.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VerificationOrthographe.h"
#include "app/layout/VueObjet.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/TextContainer.h"
#include "platform/ui/PageScrollView.h"

#include <QDesktopServices>
#include <QFocusEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QSet>
#include <QUrl>
#include <cmath>

namespace {

// Stacking of the object views against the columns (z 0) of their sheet.
constexpr double PlanDerriere = -1;
constexpr double PlanDevant = 1;

bool lienOuvrable(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto"));
}

// What the view shows differs from the object in the list.
bool vueDifferente(const ObjetFlottant &vue, const ObjetFlottant &liste)
{
    return vue.cadre != liste.cadre || vue.habillage != liste.habillage || vue.contenu != liste.contenu;
}

}  // namespace

VueFeuilles::VueFeuilles(Paginateur &paginateur, QObject *parent)
    : QGraphicsScene(parent), m_paginateur(paginateur), m_vues(&paginateur.layoutManager())
{
    // Every paint of the view, every sheet drawn into a PDF or a printer and every mouse event
    // asks the scene for the items in a rectangle: with an index they are found among their
    // neighbours, without one among all the sheets' items (a document of thousands of pages
    // then exports and scrolls in time growing as the square of its length).
    setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    m_vues.setAttributesNotContinued(AttributsVL::nonContinues());
    // The document ends with its last paragraph: no line after it that the file does not hold
    // (a line after a last table excepted, where one types after it).
    m_vues.setEndsWithLastParagraph(true);
    // Views for what the pagination already made, then for whatever it makes.
    for (int i = 0; i < m_paginateur.feuilles().size(); ++i)
        fournirFeuille(i);
    for (int i = 0; i < m_paginateur.placesColonnes().size(); ++i)
        fournirColonne(i);
    m_paginateur.setFournisseur(this);
    connect(&m_paginateur, &Paginateur::apresReflow, this, &VueFeuilles::apresReflow);
    connect(&manuscrit(), &Manuscrit::modifie, this, &VueFeuilles::prendreModification);
    // The spelling of what the edits touched, once they are laid out, in the update pass.
    connect(&manuscrit(), &Manuscrit::passe, this, [this] {
        if (VerificationOrthographe *v = VerificationOrthographe::existante(&m_vues))
            v->apresEdition();
    });
    // The caret on the empty line after the last line feed gives that line a place (a selection
    // that ends with that line feed needs none).
    connect(&m_vues, &TextViewGroup::selectionChanged, this, [this] {
        const Range selection = m_vues.selectedRange();
        m_paginateur.setCurseurEnFin(selection.length == 0 && selection.location >= manuscrit().texte().length());
    });
    placerFeuilles();
    rafraichirMarques(manuscrit().texte().fullRange(), false);
}

VueFeuilles::~VueFeuilles()
{
    if (m_paginateur.fournisseur() == this)
        m_paginateur.setFournisseur(nullptr);
    for (const QPointer<VueObjet> &v : std::as_const(m_vuesObjets))
        delete v.data();
    m_vuesObjets.clear();
    // The sheets take their columns with them.
    qDeleteAll(m_zonesLibres);
    m_zonesLibres.clear();
    m_zones.clear();
    qDeleteAll(m_pages);
    m_pages.clear();
}

Manuscrit &VueFeuilles::manuscrit() const
{
    return m_paginateur.manuscrit();
}

// ---- configuration ------------------------------------------------------------------------------

void VueFeuilles::setDelegueZones(QObject *delegue)
{
    m_delegueZones = delegue;
    for (ZoneTexte *z : std::as_const(m_zones))
        z->setDelegueZone(delegue);
}

void VueFeuilles::setRegleVisible(bool visible)
{
    m_regleVisible = visible;
    for (ZoneTexte *z : std::as_const(m_zones))
        z->setRegleVisible(visible);
}

// ---- sheets -------------------------------------------------------------------------------------

void VueFeuilles::fournirFeuille(int index)
{
    Q_ASSERT(index == m_pages.size());
    auto *page = new VuePage(m_paginateur.feuilles().at(index).format);
    QPointer<VueFeuilles> moi(this);
    page->surDoubleClicMarge = [moi](VuePage *feuille, bool bas) {
        const int i = moi ? int(moi->m_pages.indexOf(feuille)) : -1;
        if (i >= 0)
            emit moi->surDoubleClicMarge(i, bas);
    };
    page->surDoubleClicNotes = [moi](VuePage *) {
        if (moi)
            emit moi->surDoubleClicNotes();
    };
    page->surClicPastille = [moi](int id) {
        if (moi)
            emit moi->surClicPastille(id);
    };
    page->surPressionHorsTexte = [moi](QPointF point, Qt::KeyboardModifiers modificateurs) {
        if (moi)
            moi->presserHorsTexte(point, modificateurs);
    };
    addItem(page);
    m_pages.append(page);
    m_feuillesBienPlacees = std::min(m_feuillesBienPlacees, index);
    actualiserFeuille(index);
    // Under the sheet above it until the sheets are placed again.
    if (index > 0) {
        const VuePage *dessus = m_pages.at(index - 1);
        page->setPos(dessus->x(), dessus->y() + dessus->format.taille.height() + EcartPages);
    } else {
        page->setPos(std::round((std::max(m_largeurScene, page->format.taille.width() + 2 * EcartPages)
                                 - page->format.taille.width()) * 0.5),
                     EcartPages);
    }
}

void VueFeuilles::libererFeuilles(int depuis)
{
    while (m_pages.size() > std::max(depuis, 0)) {
        VuePage *page = m_pages.takeLast();
        detacherVuesObjets(page);
        delete page;
    }
    m_feuillesBienPlacees = std::min(m_feuillesBienPlacees, int(m_pages.size()));
}

void VueFeuilles::actualiserFeuille(int index)
{
    VuePage *page = m_pages.value(index);
    if (!page || index >= m_paginateur.feuilles().size())
        return;
    const FeuillePaginee &f = m_paginateur.feuilles().at(index);
    page->numero = f.numero;
    page->total = f.total;
    page->entete = f.entete;
    page->pied = f.pied;
    page->notes = f.notes;
    page->hautTexte = f.hautTexte;
    page->basTexte = f.basTexte;
    page->separateurs = f.separateurs;
    page->update();
}

void VueFeuilles::placerFeuilles()
{
    placerFeuilles(false);
}

void VueFeuilles::placerFeuilles(bool nouvellesSeules)
{
    const double W = manuscrit().format().taille.width();
    PageScrollView *vue = nullptr;
    for (QGraphicsView *v : views())
        if ((vue = qobject_cast<PageScrollView *>(v)))
            break;
    const double A = vue ? vue->viewport()->width() / std::max(vue->scale(), 0.01) : W;
    const double D = std::max(A, W + 2 * EcartPages);
    m_largeurScene = D;
    // After a reflow, at the width they were placed for, the sheets placed keep their places (a
    // sheet's format never changes): only those made since are placed, under the last one that
    // kept its place.
    int i = nouvellesSeules && D == m_largeurPlacee ? std::min(m_feuillesBienPlacees, int(m_pages.size())) : 0;
    double y = EcartPages;
    if (i > 0) {
        const VuePage *dessus = m_pages.at(i - 1);
        y = dessus->y() + dessus->format.taille.height() + EcartPages;
    }
    for (; i < m_pages.size(); ++i) {
        VuePage *p = m_pages.at(i);
        const QPointF position(std::round((D - p->format.taille.width()) * 0.5), y);
        y += p->format.taille.height() + EcartPages;
        ++m_feuillesPositionnees;
        if (p->pos() != position)
            p->setPos(position);
    }
    m_largeurPlacee = D;
    m_feuillesBienPlacees = int(m_pages.size());
    // From the scene's origin, so that the gaps left of and above the first sheet show (the
    // scene's own guess, the sheets' bounds, would start at the first sheet).
    setSceneRect(QRectF(0, 0, D, y));
    if (vue && vue->isRulerVisible() && !m_pages.isEmpty())
        vue->setRulerOrigin(m_pages.first()->x() + manuscrit().format().marges.left);
}

std::optional<int> VueFeuilles::pageDeVue(const QGraphicsItem *vue) const
{
    if (!vue)
        return std::nullopt;
    for (int i = 0; i < m_pages.size(); ++i)
        if (vue->parentItem() == m_pages[i])
            return i;
    return std::nullopt;
}

// ---- keyboard and presses beside the columns ---------------------------------------------------

void VueFeuilles::focusInEvent(QFocusEvent *event)
{
    QGraphicsScene::focusInEvent(event);
    if (focusItem())
        return;
    // The scene gives the keyboard back to the item that had it, but forgets that item when it
    // loses the keyboard twice in a row (to the popup of a menu opened from the keyboard, then
    // to the menu bar): the keys typed next would go nowhere. What had it takes it again (a
    // column, a header being edited, an object); else the text where the caret is.
    if (m_focusPerdu && m_focusPerdu->scene() == this && m_focusPerdu->isVisible() && m_focusPerdu->isEnabled()
        && (m_focusPerdu->flags() & QGraphicsItem::ItemIsFocusable)) {
        m_focusPerdu->setFocus(event->reason());
        return;
    }
    if (ZoneTexte *z = zoneDuCaractere(m_vues.selectionActive()))
        z->makeFirstResponder();
    else if (!m_zones.isEmpty())
        m_zones.constFirst()->makeFirstResponder();
}

void VueFeuilles::focusOutEvent(QFocusEvent *event)
{
    if (QGraphicsItem *f = focusItem())
        m_focusPerdu = f->toGraphicsObject();
    QGraphicsScene::focusOutEvent(event);
}

// ---- presses beside the columns --------------------------------------------------------------------

void VueFeuilles::presserHorsTexte(QPointF scenePos, Qt::KeyboardModifiers modificateurs)
{
    // As a press in the text: the selected object lets go, the caret goes where the press is
    // nearest to, and typing goes on there.
    selectionnerObjet(std::nullopt);
    m_glissementHorsTexte = m_zones.isEmpty() ? nullptr : m_zones.constFirst()->pressBesideText(scenePos, modificateurs);
}

bool VueFeuilles::pressionAutour(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !items(event->scenePos()).isEmpty())
        return false;
    presserHorsTexte(event->scenePos(), event->modifiers());
    event->accept();
    return true;
}

void VueFeuilles::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The scene would take the keyboard from the text on a press where no view is.
    if (!pressionAutour(event))
        QGraphicsScene::mousePressEvent(event);
}

void VueFeuilles::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!pressionAutour(event))
        QGraphicsScene::mouseDoubleClickEvent(event);
}

void VueFeuilles::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_glissementHorsTexte && (event->buttons() & Qt::LeftButton)) {
        m_glissementHorsTexte->dragBesideText(event->scenePos());
        event->accept();
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void VueFeuilles::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_glissementHorsTexte && event->button() == Qt::LeftButton) {
        const QPointer<TextView> vue = m_glissementHorsTexte;
        m_glissementHorsTexte = nullptr;
        vue->dragBesideText(event->scenePos(), true);
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

// ---- columns ------------------------------------------------------------------------------------

void VueFeuilles::fournirColonne(int i)
{
    const QList<PlaceColonne> &places = m_paginateur.placesColonnes();
    LayoutManager &lm = m_paginateur.layoutManager();
    if (i < 0 || i >= places.size() || i >= lm.containerCount())
        return;
    const PlaceColonne &place = places.at(i);
    VuePage *page = m_pages.value(place.feuille);
    ZoneTexte *zone = m_zones.value(i);
    if (!zone) {
        Q_ASSERT(i == m_zones.size());
        const std::shared_ptr<TextContainer> &conteneur = lm.textContainers().at(i);
        zone = m_zonesLibres.take(conteneur.get());
        if (zone) {
            // A column set aside comes back with its container.
            zone->setParentItem(page);
            zone->setVisible(true);
            m_vues.addView(zone);
        } else {
            zone = new ZoneTexte(&m_vues, conteneur, page);
            zone->setDelegate(this);
            zone->setFeuilles(this);
        }
        zone->setRegleVisible(m_regleVisible);
        zone->setDelegueZone(m_delegueZones.data());
        m_zones.append(zone);
    } else if (zone->parentItem() != page) {
        zone->setParentItem(page);
    }
    if (zone->pos() != place.cadre.topLeft())
        zone->setPos(place.cadre.topLeft());
    zone->updateBounds();
    if (i == 0 && m_selectionARendre) {
        // Columns rebuilt from scratch: the keyboard and the selection go back to the first.
        const Range selection = *m_selectionARendre;
        m_selectionARendre.reset();
        zone->makeFirstResponder();
        if (selection.end() <= manuscrit().texte().length())
            zone->setSelectedRange(selection);
    }
}

void VueFeuilles::libererColonnes(int depuis, bool pourReprise)
{
    depuis = std::max(depuis, 0);
    bool focus = false;
    for (int i = depuis; i < m_zones.size(); ++i)
        focus = focus || m_zones[i]->isFirstResponder();
    if (focus && depuis == 0 && !pourReprise)
        m_selectionARendre = m_vues.selectedRange();
    else if (focus && depuis > 0 && depuis <= m_zones.size())
        m_zones[depuis - 1]->makeFirstResponder();
    while (m_zones.size() > depuis) {
        ZoneTexte *zone = m_zones.takeLast();
        if (!pourReprise) {
            delete zone;
            continue;
        }
        // Out of the scene and of the group until its container comes back.
        m_vues.removeView(zone);
        zone->setVisible(false);
        if (zone->scene())
            zone->scene()->removeItem(zone);
        zone->setParentItem(nullptr);
        m_zonesLibres.insert(zone->textContainer(), zone);
    }
    if (!pourReprise) {
        qDeleteAll(m_zonesLibres);
        m_zonesLibres.clear();
    }
}

ZoneTexte *VueFeuilles::zoneDuCaractere(int index)
{
    const int k = m_paginateur.conteneurAffichant(index);
    return k >= 0 && k < m_zones.size() ? m_zones[k] : nullptr;
}

// ---- what changed ----------------------------------------------------------------------------------

void VueFeuilles::prendreModification(const Manuscrit::Modification &m)
{
    using M = Manuscrit::Modification;
    if (m.contient(M::Tout) || m.contient(M::Commentaires)) {
        rafraichirMarques(manuscrit().texte().fullRange(), true);
        return;
    }
    // After a change of characters the reflow it queued places the pastilles again.
    if (!m.texte.isNotFound())
        rafraichirMarques(m.texte, !m.caracteres);
}

void VueFeuilles::apresReflow()
{
    placerFeuilles(true);
    placerObjets();
    placerPastilles();
    montrerHabillages();
}

void VueFeuilles::montrerHabillages()
{
    // A wrap that changed (an object moved, came or went) moves lines that no edit of the text
    // draws again: the columns from the first one whose wrap changed are drawn anew (the text
    // after it may have moved on to them). What each column showed is kept in place: after a
    // keystroke, when no wrap changed, nothing is allocated or copied for the sheets; with the
    // same containers, none changed otherwise than in height, no column is looked at.
    const quint64 changements = m_paginateur.layoutManager().containerChanges();
    if (changements == m_habillagesMarque && m_zones.size() == m_habillagesZones)
        return;
    m_habillagesMarque = changements;
    m_habillagesZones = m_zones.size();
    bool change = false;
    qsizetype vues = 0;
    for (ZoneTexte *z : std::as_const(m_zones)) {
        const TextContainer *c = z->textContainer();
        if (!c)
            continue;
        ++vues;
        const QList<QRectF> &exclusions = c->exclusionRects();
        const auto avant = m_habillagesVus.find(c);
        const bool nouveau = avant == m_habillagesVus.end();
        const bool autre = nouveau ? !exclusions.isEmpty() : *avant != exclusions;
        if (autre)
            change = true;
        if (change)
            z->update();
        if (nouveau)
            m_habillagesVus.insert(c, exclusions);
        else if (autre)
            *avant = exclusions;
    }
    // Containers gone since: what they showed goes with them.
    if (m_habillagesVus.size() != vues) {
        QHash<const TextContainer *, QList<QRectF>> vus;
        for (ZoneTexte *z : std::as_const(m_zones))
            if (const TextContainer *c = z->textContainer())
                vus.insert(c, c->exclusionRects());
        m_habillagesVus = std::move(vus);
    }
}

// ---- floating objects ------------------------------------------------------------------------------

VueObjet *VueFeuilles::vueObjet(const QUuid &id) const
{
    return m_vuesObjets.value(id).data();
}

void VueFeuilles::detacherVuesObjets(VuePage *feuille)
{
    if (!feuille)
        return;
    const QList<QGraphicsItem *> enfants = feuille->childItems();
    for (QGraphicsItem *i : enfants) {
        auto *v = dynamic_cast<VueObjet *>(i);
        if (!v)
            continue;
        // Off the scene at once; a view may be in the middle of its own event.
        v->setParentItem(nullptr);
        if (v->scene())
            v->scene()->removeItem(v);
    }
}

void VueFeuilles::placerObjets()
{
    const QList<ObjetFlottant> objets = manuscrit().objets();
    QSet<QUuid> ids;
    for (const ObjetFlottant &o : objets)
        ids.insert(o.id());
    for (auto it = m_vuesObjets.begin(); it != m_vuesObjets.end();) {
        VueObjet *v = it.value().data();
        if (v && ids.contains(it.key())) {
            ++it;
            continue;
        }
        if (v) {
            v->setParentItem(nullptr);
            if (v->scene())
                v->scene()->removeItem(v);
            v->deleteLater();
        }
        it = m_vuesObjets.erase(it);
    }
    if (m_objetSelectionne && !ids.contains(*m_objetSelectionne))
        m_objetSelectionne.reset();
    if (m_pages.isEmpty())
        return;

    // By copy: a view that validates its crop here changes the list.
    for (const ObjetFlottant &o : objets) {
        VuePage *page = m_pages.value(m_paginateur.pageObjet(o), m_pages.last());
        VueObjet *v = m_vuesObjets.value(o.id()).data();
        if (!v) {
            v = new VueObjet(o, this);
            m_vuesObjets.insert(o.id(), v);
        }
        const bool ailleurs = v->parentItem() != page;
        if (ailleurs || vueDifferente(v->objet(), o))
            v->setObjet(o);
        v->setSelectionne(m_objetSelectionne == o.id());
        // Behind the text or in front of it; a view moves only when on the wrong sheet or side.
        const double plan = o.habillage == ObjetFlottant::Habillage::derriere ? PlanDerriere : PlanDevant;
        if (ailleurs || v->zValue() != plan) {
            v->setParentItem(nullptr);
            v->setZValue(plan);
            v->setParentItem(page);
        }
        if (!v->enRecadrage() && !v->enGlissement())
            v->setCadreVue(v->objet().cadre.adjusted(-VueObjet::Marge, -VueObjet::Marge, VueObjet::Marge,
                                                     VueObjet::Marge));
        // An object selected before its view stood on a sheet (just inserted) has the keys now.
        if (m_clavierAObjet && m_objetSelectionne == o.id() && v->scene()) {
            v->setFocus(Qt::OtherFocusReason);
            m_clavierAObjet = false;
        }
    }
}

void VueFeuilles::selectionnerObjet(std::optional<QUuid> id)
{
    if (id == m_objetSelectionne)
        return;
    m_objetSelectionne = id;
    m_clavierAObjet = id.has_value();
    // A view that validates its crop here may reflow, which may drop views: a copy is walked.
    const QList<QPointer<VueObjet>> vues = m_vuesObjets.values();
    for (const QPointer<VueObjet> &v : vues)
        if (v)
            v->setSelectionne(id && v->objet().id() == *id);
    if (const QPointer<VueObjet> v = id ? m_vuesObjets.value(*id) : nullptr; v && v->scene()) {
        v->setFocus(Qt::OtherFocusReason);
        m_clavierAObjet = false;
    }
    emit apresSelectionObjet(id);
}

void VueFeuilles::rognerObjetSelectionne()
{
    if (!m_objetSelectionne)
        return;
    if (VueObjet *v = vueObjet(*m_objetSelectionne))
        v->commencerRecadrage();
}

// ---- comment marks ------------------------------------------------------------------------------

void VueFeuilles::setCommentaireActif(std::optional<int> id)
{
    if (id == m_commentaireActif)
        return;
    m_commentaireActif = id;
    rafraichirMarques(manuscrit().texte().fullRange());
}

void VueFeuilles::placerPastilles()
{
    const ReperesAttribut &marques = manuscrit().marquesCommentaire();
    // No comment mark in the text: every sheet is already without pastilles (new sheets start
    // without, and the placing that found none cleared the others).
    if (marques.vide() && !m_marquesCommentaire)
        return;
    const QMap<int, Commentaire> &commentaires = manuscrit().commentaires();
    LayoutManager &lm = m_paginateur.layoutManager();
    QHash<int, QList<VuePage::Pastille>> parPage;
    QSet<qint64> vus;
    // Each comment's pastille is at the first character of its first passage.
    for (const ReperesAttribut::Debut &d : marques.debuts()) {
        if (vus.contains(d.valeur))
            continue;
        if (auto c = commentaires.constFind(int(d.valeur)); c != commentaires.constEnd() && c->resolu)
            continue;
        vus.insert(d.valeur);
        const int k = m_paginateur.conteneurAffichant(d.position);
        if (k < 0 || k >= m_zones.size() || k >= m_paginateur.placesColonnes().size())
            continue;
        const double y = m_zones[k]->pos().y() + lm.lineFragmentRectForGlyphAtIndex(d.position).top() + 2;
        parPage[m_paginateur.placesColonnes().at(k).feuille].append({int(d.valeur), y});
    }
    for (int i = 0; i < m_pages.size(); ++i) {
        const QList<VuePage::Pastille> nouvelles = parPage.value(i);
        VuePage *p = m_pages[i];
        bool pareil = nouvelles.size() == p->pastilles.size();
        for (int k = 0; pareil && k < nouvelles.size(); ++k)
            pareil = nouvelles[k].id == p->pastilles[k].id && nouvelles[k].y == p->pastilles[k].y;
        if (!pareil) {
            p->pastilles = nouvelles;
            p->update();
        }
    }
    m_marquesCommentaire = !marques.vide();
}

void VueFeuilles::rafraichirMarques(Range plage, bool pastilles)
{
    if (pastilles)
        placerPastilles();
    const TextStorage &texte = manuscrit().texte();
    const int n = texte.length();
    if (n == 0)
        return;
    const int debut = std::clamp(plage.location, 0, n - 1);
    const int longueur = std::clamp(plage.length, 0, n - debut);
    const Range r = texte.paragraphRange(Range(debut, longueur));
    LayoutManager &lm = m_paginateur.layoutManager();
    for (const AttributeKey &k : {Attr::ForegroundColor, Attr::UnderlineStyle, Attr::StrikethroughStyle,
                                  Attr::BackgroundColor})
        lm.removeTemporaryAttribute(k, r);
    texte.enumerateAttributes(r, 0, [&](const Attributes &a, Range run, bool &) { marquerPlage(a, run); });
}

void VueFeuilles::marquerPlage(const Attributes &a, Range run)
{
    LayoutManager &lm = m_paginateur.layoutManager();
    if (a.contains(AttributsVL::suppression())) {
        lm.addTemporaryAttributes({{Attr::ForegroundColor, CouleursMarques::suppression()},
                                   {Attr::StrikethroughStyle, Underline::Single}}, run);
    } else if (a.contains(AttributsVL::insertion())) {
        lm.addTemporaryAttributes({{Attr::ForegroundColor, CouleursMarques::insertion()},
                                   {Attr::UnderlineStyle, Underline::Single}}, run);
    }
    // A link shows as one on the pages, as in the file and the PDF; a table of contents' entries
    // (links to their headings) show in their contents styles.
    if (a.contains(Attr::Link) && !a.contains(AttributsVL::suppression()) && !a.contains(AttributsVL::insertion())
        && !a.contains(AttributsVL::tableDesMatieres()))
        lm.addTemporaryAttributes({{Attr::ForegroundColor, CouleursMarques::lien()}, {Attr::UnderlineStyle, Underline::Single}}, run);
    const AttributeValue c = a.value(AttributsVL::commentaire());
    if (c.isInt()) {
        const int id = int(c.toInt());
        const QMap<int, Commentaire> &commentaires = manuscrit().commentaires();
        auto it = commentaires.constFind(id);
        if (it == commentaires.constEnd() || !it->resolu)
            lm.addTemporaryAttribute(Attr::BackgroundColor,
                                     m_commentaireActif == id ? CouleursMarques::commentaireActif()
                                                              : CouleursMarques::commentaire(),
                                     run);
    }
}

// ---- the columns' delegate ------------------------------------------------------------------------

UndoManager *VueFeuilles::undoManagerForTextView(TextView *)
{
    return manuscrit().annulation();
}

bool VueFeuilles::textViewClickedOnLink(TextView *, const AttributeValue &lien, int)
{
    // Ctrl+click follows the link (a link to a place in the document goes there); a plain click
    // is one in the text, which places the caret.
    const Qt::KeyboardModifiers modificateurs = QGuiApplication::keyboardModifiers();
    if (!(modificateurs & Qt::ControlModifier))
        return false;
    if (const auto signet = signetDuLien(lien))
        allerAuSignet(*signet);
    else
        ouvrirLien(lien, modificateurs);
    return true;
}

bool VueFeuilles::allerAuSignet(const QString &nom)
{
    const std::optional<int> position = manuscrit().positionSignet(nom);
    if (!position)
        return false;
    // The place may lie past the sheets laid out so far.
    m_paginateur.terminer();
    ZoneTexte *z = zoneDuCaractere(*position);
    if (!z)
        return false;
    z->setFocus();
    z->setSelectedRange(Range(*position, 0));
    z->scrollRangeToVisible(Range(*position, 0));
    return true;
}

bool VueFeuilles::ouvrirLien(const AttributeValue &lien, Qt::KeyboardModifiers modificateurs)
{
    if (!(modificateurs & Qt::ControlModifier))
        return false;
    const QUrl url = lien.isUrl() ? lien.toUrl() : QUrl(lien.toString().trimmed(), QUrl::StrictMode);
    if (!lienOuvrable(url))
        return false;
    return QDesktopServices::openUrl(url);
}
