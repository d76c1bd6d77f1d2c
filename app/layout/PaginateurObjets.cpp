// Floating objects on the sheets: frames that follow their paragraph or column, the wrapping of
// the columns' text around objects, the object views on the sheet of their anchor, the selection,
// and the undo steps of changes of the object list.

#include "app/layout/Paginateur.h"

#include "app/layout/VueFeuilles.h"
#include "app/layout/VueObjet.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/TextContainer.h"

#include <QSet>

namespace {

constexpr char16_t SautPage = 0x000C;
constexpr char16_t SautSection = 0x001D;
// Rectangles this thin are no obstacle.
constexpr double CoteExclusionMin = 1;
// Stacking of the object views against the columns (z 0) of their sheet.
constexpr double PlanDerriere = -1;
constexpr double PlanDevant = 1;

// What the view shows differs from the object in the list.
bool vueDifferente(const ObjetFlottant &vue, const ObjetFlottant &liste)
{
    return vue.cadre != liste.cadre || vue.habillage != liste.habillage || vue.contenu != liste.contenu;
}

}  // namespace

VueObjet *Paginateur::vueObjet(const QUuid &id) const
{
    return m_vuesObjets.value(id).data();
}

QRectF Paginateur::cadrePlace(const ObjetFlottant &o)
{
    if (!o.depuisParagraphe && !o.depuisColonne)
        return o.cadre;
    const int n = m_texte.length();
    if (n == 0 || m_mise.numberOfGlyphs() == 0)
        return o.cadre;
    int s = m_texte.paragraphRange(Range(std::clamp(o.ancre, 0, n - 1), 0)).location;
    // A paragraph that opens with a section break starts on the character after it.
    if (s < n - 1 && m_texte.characterAt(s) == QChar(SautSection))
        ++s;
    ZoneTexte *z = zoneDuCaractere(s);
    if (!z)
        return o.cadre;
    const QRectF ligne = m_mise.lineFragmentRectForGlyphAtIndex(s);
    QRectF f = o.cadre;
    if (o.depuisParagraphe)
        f.moveTop(*o.depuisParagraphe + z->pos().y() + ligne.top());
    if (o.depuisColonne)
        f.moveLeft(*o.depuisColonne + z->pos().x());
    return f;
}

bool Paginateur::appliquerHabillages()
{
    const int n = colonnesEffectives();
    const int C = m_mise.containerCount();
    QList<QList<QRectF>> listes(C);
    auto taille = [this](int i) { return m_mise.textContainer(i)->size(); };

    for (const ObjetFlottant &o : std::as_const(objets)) {
        if (o.habillage != ObjetFlottant::Habillage::autour)
            continue;
        const int p = pageDuCaractere(o.ancre);
        const QRectF marge = o.cadre.adjusted(-HabillageX, -HabillageY, HabillageX, HabillageY);
        for (int k = 0; k < n; ++k) {
            const int i = p * n + k;
            if (i >= C)
                break;
            const QRectF r = marge.translated(-cadreColonne(k).topLeft()).intersected(QRectF(QPointF(0, 0), taille(i)));
            if (!r.isEmpty() && r.width() > CoteExclusionMin && r.height() > CoteExclusionMin)
                listes[i].append(r);
        }
    }

    // Several columns: text after a page break goes on on the next sheet, not in the columns
    // left on this one.
    if (n >= 2) {
        for (const int k : m_sauts.positions(SautPage)) {
            const std::optional<int> j = conteneurDuCaractere(k);
            if (!j || (*j + 1) % n == 0)
                continue;
            const int derniere = std::min((*j / n + 1) * n, C);
            for (int q = *j + 1; q < derniere; ++q)
                listes[q] = {QRectF(QPointF(0, 0), taille(q))};
        }
    }

    bool change = false;
    for (int i = 0; i < C; ++i) {
        TextContainer *c = m_mise.textContainer(i);
        if (c->exclusionRects() != listes[i]) {
            c->setExclusionRects(listes[i]);
            change = true;
        }
    }
    return change;
}

void Paginateur::detacherVuesObjets(VuePage *feuille, bool oublier)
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
        if (oublier) {
            m_vuesObjets.remove(v->objet().id());
            v->deleteLater();
        }
    }
}

void Paginateur::placerObjets()
{
    QSet<QUuid> ids;
    for (const ObjetFlottant &o : std::as_const(objets))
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

    for (ObjetFlottant &o : objets) {
        const QRectF f = cadrePlace(o);
        if (f != o.cadre)
            o.cadre = f;
    }
    if (m_pages.isEmpty())
        return;

    // By index and by copy: a view that validates its crop here changes the list.
    for (int i = 0; i < objets.size(); ++i) {
        const ObjetFlottant o = objets[i];
        VuePage *page = m_pages[std::clamp(pageDuCaractere(o.ancre), 0, int(m_pages.size()) - 1)];
        VueObjet *v = m_vuesObjets.value(o.id()).data();
        if (!v) {
            v = new VueObjet(o, this);
            m_vuesObjets.insert(o.id(), v);
        }
        const bool ailleurs = v->parentItem() != page;
        if (ailleurs || vueDifferente(v->objet(), o))
            v->setObjet(o);
        v->setSelectionne(objetSelectionne == o.id());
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
    }
}

void Paginateur::selectionnerObjet(std::optional<QUuid> id)
{
    if (id == objetSelectionne)
        return;
    objetSelectionne = id;
    // A view that validates its crop here may reflow, which may drop views: a copy is walked.
    const QList<QPointer<VueObjet>> vues = m_vuesObjets.values();
    for (const QPointer<VueObjet> &v : vues)
        if (v)
            v->setSelectionne(id && v->objet().id() == *id);
    if (apresSelectionObjet)
        apresSelectionObjet(id);
}

void Paginateur::rognerObjetSelectionne()
{
    if (!objetSelectionne)
        return;
    if (VueObjet *v = vueObjet(*objetSelectionne))
        v->commencerRecadrage();
}

void Paginateur::modifierObjets(const QList<ObjetFlottant> &liste, const QString &nom)
{
    const QList<ObjetFlottant> avant = objets;
    objets = liste;
    enregistrerAnnulationObjets(avant, objets, nom);
    reflow();
    if (apresChangementObjets)
        apresChangementObjets();
}

void Paginateur::enregistrerAnnulationObjets(const QList<ObjetFlottant> &avant, const QList<ObjetFlottant> &apres,
                                             const QString &nom)
{
    UndoManager *um = annulationDocument();
    if (!um)
        return;
    QPointer<Paginateur> moi(this);
    // A group closed at once: what is registered after it in the same turn of the event loop
    // makes a step of its own instead of joining this one under its name.
    um->beginUndoGrouping();
    um->registerUndo(this, [moi, avant, apres, nom] {
        if (moi)
            moi->restaurerObjets(avant, apres, nom);
    });
    um->setActionName(nom);
    um->endUndoGrouping();
}

void Paginateur::restaurerObjets(const QList<ObjetFlottant> &avant, const QList<ObjetFlottant> &apres,
                                 const QString &nom)
{
    objets = avant;
    enregistrerAnnulationObjets(apres, avant, nom);
    reflow();
    if (apresChangementObjets)
        apresChangementObjets();
}
