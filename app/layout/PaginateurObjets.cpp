// Floating objects in the pagination: frames that follow their paragraph or column, and the
// wrapping of the columns' text around objects.

#include "app/layout/Paginateur.h"

#include "platform/layout/TextContainer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t SautPage = 0x000C;
constexpr char16_t SautSection = 0x001D;
// Rectangles this thin are no obstacle.
constexpr double CoteExclusionMin = 1;

}  // namespace

QRectF Paginateur::cadrePlace(const ObjetFlottant &o)
{
    if (!o.depuisParagraphe && !o.depuisColonne)
        return o.cadre;
    const TextStorage &texte = m_manuscrit.texte();
    const int n = texte.length();
    if (n == 0 || m_layout.numberOfGlyphs() == 0)
        return o.cadre;
    int s = texte.paragraphRange(Range(std::clamp(o.ancre, 0, n - 1), 0)).location;
    // A paragraph that opens with a section break starts on the character after it.
    if (s < n - 1 && texte.characterAt(s) == QChar(SautSection))
        ++s;
    const int k = conteneurAffichant(s);
    if (k < 0 || k >= m_places.size())
        return o.cadre;
    const QPointF colonne = m_places[k].cadre.topLeft();
    // The paragraph's top is where the text before it ends in its column (the column's top when
    // it starts one): its first line may stand lower, below objects it wraps around, this one
    // among them, which must not carry the object further down at each layout.
    double haut = m_layout.lineFragmentRectForGlyphAtIndex(s).top();
    if (s > 0) {
        if (conteneurAffichant(s - 1) == k)
            haut = std::min(haut, m_layout.lineFragmentRectForGlyphAtIndex(s - 1).bottom());
        else
            haut = 0;
    }
    QRectF f = o.cadre;
    if (o.depuisParagraphe) {
        // Aligned in its paragraph: in the height the paragraph takes in this column.
        double decalage = 0;
        if (o.alignementParagraphe > 0 && std::isfinite(o.alignementParagraphe)) {
            const Range paragraphe = texte.paragraphRange(Range(s, 0));
            const int dernier = std::max(s, paragraphe.end() - 1);
            const double bas = conteneurAffichant(dernier) == k ? m_layout.lineFragmentRectForGlyphAtIndex(dernier).bottom()
                                                                : m_places[k].cadre.height();
            decalage = std::min(o.alignementParagraphe, 1.0) * (bas - haut - f.height());
        }
        f.moveTop(*o.depuisParagraphe + colonne.y() + haut + decalage);
    }
    if (o.depuisColonne)
        f.moveLeft(*o.depuisColonne + colonne.x());
    return f;
}

QRectF Paginateur::zoneHabillage(const ObjetFlottant &o)
{
    // An object that follows its paragraph keeps no room above it: it stands below the text
    // before its paragraph, which it must not push down (and itself with it).
    QRectF zone = o.cadre.adjusted(-HabillageX, -HabillageY, HabillageX, HabillageY);
    if (o.depuisParagraphe && *o.depuisParagraphe >= 0)
        zone.setTop(o.cadre.top());
    return zone;
}

int Paginateur::pageObjet(const ObjetFlottant &o)
{
    return std::clamp(feuilleDuCaractere(o.ancre), 0, std::max(int(m_feuilles.size()) - 1, 0));
}

bool Paginateur::appliquerHabillages(const QHash<QUuid, int> *pages)
{
    const int n = colonnesEffectives();
    const int C = m_layout.containerCount();
    const QList<ObjetFlottant> &objets = m_manuscrit.objets();
    // Nothing to wrap around, in one column, and nothing left from before: every container stays
    // as it is, without any (a keystroke's reflow in most documents).
    const auto autour = [](const ObjetFlottant &o) { return o.habillage == ObjetFlottant::Habillage::autour; };
    if (!m_habillagesPoses && n < 2 && std::none_of(objets.cbegin(), objets.cend(), autour))
        return false;
    QList<QList<QRectF>> listes(C);
    auto taille = [this](int i) { return m_layout.textContainer(i)->size(); };

    for (const ObjetFlottant &o : objets) {
        if (!autour(o))
            continue;
        const int p = pages ? pages->value(o.id(), -1) : feuilleDuCaractere(o.ancre);
        if (p < 0)
            continue;
        const QRectF marge = zoneHabillage(o);
        for (int k = 0; k < n; ++k) {
            const int i = p * n + k;
            if (i >= C)
                break;
            QRectF r = marge.translated(-m_manuscrit.cadreColonne(k, p).topLeft())
                           .intersected(QRectF(QPointF(0, 0), taille(i)));
            if (o.hautEtBas && !r.isEmpty())
                r = QRectF(0, r.top(), taille(i).width(), r.height());
            if (!r.isEmpty() && r.width() > CoteExclusionMin && r.height() > CoteExclusionMin)
                listes[i].append(r);
        }
    }

    // Several columns: text after a page break goes on on the next sheet, not in the columns
    // left on this one.
    if (n >= 2) {
        for (const int k : m_manuscrit.sauts().positions(SautPage)) {
            const std::optional<int> j = conteneurDuCaractere(k);
            if (!j || (*j + 1) % n == 0)
                continue;
            const int derniere = std::min((*j / n + 1) * n, C);
            for (int q = *j + 1; q < derniere; ++q)
                listes[q] = {QRectF(QPointF(0, 0), taille(q))};
        }
    }

    bool change = false;
    m_habillagesPoses = false;
    for (int i = 0; i < C; ++i) {
        TextContainer *c = m_layout.textContainer(i);
        if (c->exclusionRects() != listes[i]) {
            c->setExclusionRects(listes[i]);
            change = true;
        }
        m_habillagesPoses = m_habillagesPoses || !listes[i].isEmpty();
    }
    return change;
}

void Paginateur::habillagesEnOrdre()
{
    for (int i = 0; i < m_layout.containerCount(); ++i)
        m_layout.textContainer(i)->setExclusionRects({});
    QList<ObjetFlottant> objets;
    for (const ObjetFlottant &o : m_manuscrit.objets())
        if (o.habillage == ObjetFlottant::Habillage::autour)
            objets.append(o);
    std::stable_sort(objets.begin(), objets.end(), [](const ObjetFlottant &a, const ObjetFlottant &b) { return a.ancre < b.ancre; });
    QHash<QUuid, int> pages;
    for (const ObjetFlottant &o : std::as_const(objets)) {
        // The sheets the text needs with the objects before it in place.
        ajusterPages();
        placerObjets();
        pages.insert(o.id(), feuilleDuCaractere(o.ancre));
        appliquerHabillages(&pages);
    }
}

void Paginateur::placerObjets()
{
    const QList<ObjetFlottant> objets = m_manuscrit.objets();
    for (const ObjetFlottant &o : objets) {
        const QRectF f = cadrePlace(o);
        if (f != o.cadre)
            m_manuscrit.placerObjet(o.id(), f);
    }
}
