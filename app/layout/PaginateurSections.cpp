// Section mode: the body holds section breaks (U+001D), each carrying the columns of the section
// it ends. Sections are stacked on the sheets one under the other; a block is the columns of one
// section on one sheet. Containers and zones are placed block by block, reused by index from one
// layout to the next; a section that ends on a sheet gets balanced columns.

#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/TextContainer.h"

#include <QGraphicsScene>
#include <cmath>

namespace {

constexpr char16_t SautPage = 0x000C;
constexpr char16_t SautSection = 0x001D;
// A block is never shorter than this, even below the sheet's limit.
constexpr double HauteurBlocMin = 24;
// A continuous section lets the next one start on its sheet only with this much room left.
constexpr double PlaceSuiteMin = 18;
// Balancing: bisection bounds and steps.
constexpr double EquilibreBas = 2;
constexpr int EquilibreEtapes = 12;
constexpr double EquilibrePrecision = 1.5;
// Rules of the last section stop this far below its lowest line.
constexpr double DepassementRegle = 4;
constexpr double Tolerance = 0.5;

bool memesSeparateurs(const QList<VuePage::Separateur> &a, const QList<VuePage::Separateur> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].y != b[i].y || a[i].hauteur != b[i].hauteur || a[i].xs != b[i].xs)
            return false;
    return true;
}

}  // namespace

QList<Paginateur::Section> Paginateur::analyserSections() const
{
    QList<Section> sections;
    for (const int i : m_sauts.positions(SautSection)) {
        const auto fin = m_texte.attribute(AttributsVL::finSection(), i).object<FinSection>();
        if (fin)
            sections.append({i, fin->colonnes(), fin->ecart(), fin->separateur(), fin->continu()});
        else
            sections.append({i, 1, m_ecartColonnes, false, true});
    }
    sections.append({m_texte.length(), colonnesEffectives(), m_ecartColonnes, m_separateurColonnes, true});
    return sections;
}

double Paginateur::limiteBas(int s) const
{
    return hautTexte() + hauteurTexte() - m_hauteursNotes.value(s, 0);
}

QList<double> Paginateur::positionsSeparateurs(int n, double w, double g) const
{
    QList<double> xs;
    for (int q = 1; q < n; ++q)
        xs.append(m_format.marges.left + q * (w + g) - g / 2);
    return xs;
}

VuePage *Paginateur::ajouterFeuille()
{
    VuePage *page = nouvelleFeuille();
    m_vueFeuilles->addItem(page);
    m_pages.append(page);
    return page;
}

TextContainer *Paginateur::placerColonne(int i, VuePage *feuille, const QRectF &cadre)
{
    if (TextContainer *c = m_mise.textContainer(i)) {
        if (c->size() != cadre.size())
            c->setSize(cadre.size());
        if (!c->exclusionRects().isEmpty())
            c->setExclusionRects({});
        ZoneTexte *zone = m_zones.value(i);
        if (zone) {
            if (zone->parentItem() != feuille)
                zone->setParentItem(feuille);
            if (zone->pos() != cadre.topLeft())
                zone->setPos(cadre.topLeft());
            zone->updateBounds();
        }
        return c;
    }
    std::shared_ptr<TextContainer> conteneur;
    ZoneTexte *zone = nullptr;
    if (!m_zonesLibres.isEmpty()) {
        // A zone set aside by an earlier block comes back with its container.
        std::tie(conteneur, zone) = m_zonesLibres.takeLast();
        conteneur->setSize(cadre.size());
        conteneur->setExclusionRects({});
        m_mise.addTextContainer(conteneur);
        zone->setParentItem(feuille);
        zone->setPos(cadre.topLeft());
        zone->setRegleVisible(m_regleVisible);
        zone->setDelegueZone(m_delegueZones.data());
        zone->setVisible(true);
        m_vues.addView(zone);
        zone->updateBounds();
        m_zones.append(zone);
    } else {
        conteneur = nouveauConteneur();
        conteneur->setSize(cadre.size());
        nouvelleZone(m_mise.addTextContainer(conteneur), feuille, cadre.topLeft());
    }
    return conteneur.get();
}

void Paginateur::retirerConteneursDepuis(int debut, int repli)
{
    for (int i = m_mise.containerCount() - 1; i >= debut; --i) {
        ZoneTexte *zone = i < m_zones.size() ? m_zones[i] : nullptr;
        if (zone && zone->isFirstResponder() && repli >= 0 && repli < m_zones.size() && repli < i)
            m_zones[repli]->makeFirstResponder();
        std::shared_ptr<TextContainer> conteneur = m_mise.textContainers().at(i);
        m_mise.removeTextContainerAt(i);
        if (!zone)
            continue;
        m_zones.removeAt(i);
        // Out of the scene and of the group until a later block takes it again.
        m_vues.removeView(zone);
        zone->setVisible(false);
        if (zone->scene())
            zone->scene()->removeItem(zone);
        zone->setParentItem(nullptr);
        m_zonesLibres.append({conteneur, zone});
    }
}

bool Paginateur::tientDansSection(int fin, int premier, int suivant)
{
    if (fin < m_texte.length()) {
        const std::optional<int> j = conteneurDuCaractere(fin);
        return j && *j >= premier && *j < suivant;
    }
    const int n = m_mise.numberOfGlyphs();
    return n == 0 || m_mise.textContainerForGlyphAtIndex(n - 1) != nullptr;
}

void Paginateur::mettreEnPageSections()
{
    if (m_enConstruction)
        return;
    m_enConstruction = true;
    m_modeSections = true;
    const QList<Section> sections = analyserSections();
    const double W = m_format.taille.width();
    const double L = m_format.marges.left, R = m_format.marges.right;
    const double haut = hautTexte();
    const int longueur = m_texte.length();
    const QString &texte = m_texte.string();

    if (m_pages.isEmpty())
        ajouterFeuille();
    int s = 0;
    double y = haut;
    double limite = limiteBas(0);
    int c = 0;
    QList<QList<VuePage::Separateur>> regles(m_pages.size());
    bool arret = false;  // no sheet may be added any more
    // Goes on to the next sheet (an existing one or a new one); false when the sheet count
    // has reached its limit.
    auto feuilleSuivante = [&]() {
        if (s + 1 >= m_pages.size()) {
            if (m_pages.size() > PagesMax)
                return false;
            ajouterFeuille();
        }
        ++s;
        if (regles.size() < m_pages.size())
            regles.resize(m_pages.size());
        y = haut;
        limite = limiteBas(s);
        return true;
    };
    auto bloquer = [&](int de, int a) {
        for (int i = de; i < a; ++i) {
            TextContainer *tc = m_mise.textContainer(i);
            tc->setExclusionRects({QRectF(QPointF(0, 0), tc->size())});
        }
    };

    for (int si = 0; si < sections.size() && !arret; ++si) {
        const Section &section = sections[si];
        const bool derniere = si == sections.size() - 1;
        const int n = std::max(section.colonnes, 1);
        const double g = section.ecart;
        const double w = std::max((W - L - R - (n - 1) * g) / n, LargeurColonneMin);
        const double pas = w + g;
        const bool avecRegles = n >= 2 && section.separateur;
        int k = 0;
        // Height of the section on the sheet where it ends; negative when it was given up.
        double h = -1;
        bool abandonEnHaut = false;
        for (;;) {
            const double a = std::max(limite - y, HauteurBlocMin);
            const int v = c;
            for (int q = 0; q < n; ++q) {
                const QRectF cadre(L + q * pas, y, w, a);
                TextContainer *tc = placerColonne(c, m_pages[s], cadre);
                QList<QRectF> trous;
                for (const ObjetFlottant &o : std::as_const(objets)) {
                    if (o.habillage != ObjetFlottant::Habillage::autour || m_pagesObjets.value(o.id(), 0) != s)
                        continue;
                    const QRectF r = o.cadre.adjusted(-HabillageX, -HabillageY, HabillageX, HabillageY)
                                         .translated(-cadre.topLeft())
                                         .intersected(QRectF(0, 0, w, a));
                    if (!r.isEmpty() && r.width() > 1 && r.height() > 1)
                        trous.append(r);
                }
                if (!trous.isEmpty())
                    tc->setExclusionRects(trous);
                ++c;
            }
            retirerConteneursDepuis(c, v);
            for (int i = v; i < c; ++i)
                m_mise.ensureLayoutForTextContainer(m_mise.textContainer(i));

            // A section whose columns stay empty sheet after sheet is given up.
            const int dernierCaractere = derniere ? longueur - 1 : section.fin;
            if (k >= 2 && m_mise.glyphRangeForTextContainer(m_mise.textContainer(v)).length == 0) {
                const std::optional<int> j = dernierCaractere >= 0 ? conteneurDuCaractere(dernierCaractere) : std::nullopt;
                if (!j || *j < v)
                    break;
            }

            // A page break inside the block: the columns after it stay empty.
            const int debutBloc = m_mise.glyphRangeForTextContainer(m_mise.textContainer(v)).location;
            const int finRecherche = std::min(longueur, section.fin);
            const int saut = debutBloc < finRecherche ? int(texte.indexOf(QChar(SautPage), debutBloc)) : -1;
            bool suivante = false;
            if (saut >= 0 && saut < finRecherche) {
                const std::optional<int> j = conteneurDuCaractere(saut);
                if (j && *j >= v && *j < c) {
                    bloquer(*j + 1, c);
                    suivante = true;
                }
            }
            if (!suivante && tientDansSection(section.fin, v, c)) {
                // The section ends on this sheet.
                if (n > 1 && !derniere) {
                    double bas = EquilibreBas, hautB = a;
                    for (int e = 0; e < EquilibreEtapes && hautB - bas > EquilibrePrecision; ++e) {
                        const double milieu = (bas + hautB) * 0.5;
                        for (int i = v; i < c; ++i)
                            m_mise.textContainer(i)->setSize(QSizeF(w, milieu));
                        for (int i = v; i < c; ++i)
                            m_mise.ensureLayoutForTextContainer(m_mise.textContainer(i));
                        if (tientDansSection(section.fin, v, c))
                            hautB = milieu;
                        else
                            bas = milieu;
                    }
                    h = hautB + 1;
                    for (int i = v; i < c; ++i)
                        m_mise.textContainer(i)->setSize(QSizeF(w, h));
                    for (int i = v; i < c; ++i)
                        m_mise.ensureLayoutForTextContainer(m_mise.textContainer(i));
                } else if (n == 1 && !derniere) {
                    const double basLigne = m_mise.lineFragmentRectForGlyphAtIndex(section.fin).bottom();
                    h = std::min(std::max(basLigne, EquilibreBas), a);
                } else {
                    h = a;
                }
                for (int i = v; i < c; ++i) {
                    TextContainer *tc = m_mise.textContainer(i);
                    if (std::abs(tc->height() - h) > 1e-9)
                        tc->setSize(QSizeF(w, h));
                    m_zones[i]->updateBounds();
                }
                if (avecRegles) {
                    double r = h;
                    if (derniere) {
                        double plusBas = 0;
                        for (int i = v; i < c; ++i) {
                            const QRectF u = m_mise.usedRectForTextContainer(m_mise.textContainer(i));
                            if (!u.isNull())
                                plusBas = std::max(plusBas, u.bottom());
                        }
                        r = std::min(plusBas + DepassementRegle, h);
                    }
                    regles[s].append({y, r, positionsSeparateurs(n, w, g)});
                }
                if (!derniere) {
                    // The next section's text does not flow into this section's last columns.
                    const std::optional<int> j = conteneurDuCaractere(section.fin);
                    if (j && *j < c - 1)
                        bloquer(*j + 1, c);
                }
                break;
            }
            // The section goes on on the next sheet.
            if (avecRegles)
                regles[s].append({y, a, positionsSeparateurs(n, w, g)});
            const bool coupee = k >= SectionFeuillesMax - 1;
            if (!feuilleSuivante()) {
                arret = true;
                break;
            }
            ++k;
            if (coupee) {
                abandonEnHaut = true;
                break;
            }
        }
        if (arret || derniere || h < 0 || abandonEnHaut)
            continue;  // given up: the next section starts where this one stood
        const double suite = y + h;
        if (section.continu && suite <= limite - PlaceSuiteMin)
            y = suite;
        else if (!feuilleSuivante())
            arret = true;
    }
    if (arret)
        retirerConteneursDepuis(c, 0);

    // Sheets after the last one used go.
    while (m_pages.size() > s + 1) {
        VuePage *p = m_pages.takeLast();
        detacherVuesObjets(p, false);
        delete p;
    }
    regles.resize(m_pages.size());
    for (int i = 0; i < m_pages.size(); ++i) {
        if (!memesSeparateurs(regles[i], m_pages[i]->separateurs)) {
            m_pages[i]->separateurs = regles[i];
            m_pages[i]->update();
        }
    }
    m_enConstruction = false;
}

QList<int> Paginateur::appelsDesZones(const VuePage *feuille)
{
    QList<int> appels;
    for (int i = 0; i < m_zones.size(); ++i)
        if (m_zones[i]->parentItem() == feuille)
            appels += appelsDesConteneurs(i, i + 1);
    return appels;
}

void Paginateur::paginerSections()
{
    QList<std::optional<AttributedString>> textes;
    for (int passe = 0; passe < SectionsPassesMax; ++passe) {
        mettreEnPageSections();
        textes = QList<std::optional<AttributedString>>(m_pages.size());
        QMap<int, double> hauteurs;
        if (!notes.isEmpty()) {
            for (int s = 0; s < m_pages.size(); ++s) {
                textes[s] = texteNotes(appelsDesZones(m_pages[s]));
                if (textes[s])
                    hauteurs.insert(s, hauteurNotes(textes[s]));
            }
        }
        bool stables = hauteurs.keys() == m_hauteursNotes.keys();
        for (auto it = hauteurs.constBegin(); stables && it != hauteurs.constEnd(); ++it)
            stables = std::abs(it.value() - m_hauteursNotes.value(it.key())) < Tolerance;
        for (ObjetFlottant &o : objets) {
            if (o.habillage != ObjetFlottant::Habillage::autour)
                continue;
            const int s = pageDuCaractere(o.ancre);
            const auto it = m_pagesObjets.constFind(o.id());
            if (it == m_pagesObjets.constEnd() || *it != s) {
                m_pagesObjets.insert(o.id(), s);
                stables = false;
            }
            const QRectF f = cadrePlace(o);
            if (std::abs(f.top() - o.cadre.top()) > Tolerance || std::abs(f.left() - o.cadre.left()) > Tolerance) {
                o.cadre = f;
                stables = false;
            }
        }
        if (stables)
            break;
        const QMap<int, double> utilisees = m_hauteursNotes;
        m_hauteursNotes = hauteurs;
        if (passe + 1 == SectionsPassesMax && !hauteurs.isEmpty()) {
            // Not settled: calls that their area pushes onto the next sheet, which frees the
            // area again, go back and forth. Each sheet keeps the larger of its last two areas,
            // so those calls go on with their notes, wherever the passes started.
            for (auto it = utilisees.constBegin(); it != utilisees.constEnd(); ++it)
                m_hauteursNotes[it.key()] = std::max(m_hauteursNotes.value(it.key(), 0), it.value());
            mettreEnPageSections();
            textes = QList<std::optional<AttributedString>>(m_pages.size());
            for (int s = 0; s < m_pages.size(); ++s)
                textes[s] = texteNotes(appelsDesZones(m_pages[s]));
        }
    }
    for (int s = 0; s < m_pages.size(); ++s) {
        const std::optional<AttributedString> t = s < textes.size() ? textes[s] : std::nullopt;
        if (!memesNotes(m_pages[s]->notes, t)) {
            m_pages[s]->notes = t;
            m_pages[s]->update();
        }
    }
}

void Paginateur::quitterModeSections()
{
    m_modeSections = false;
    for (VuePage *p : std::as_const(m_pages)) {
        if (!p->separateurs.isEmpty()) {
            p->separateurs.clear();
            p->update();
        }
    }
    // Plain sheets from scratch; the reflow under way lays them out.
    reconstruire(false);
}
