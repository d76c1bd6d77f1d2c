// Section mode: the body holds section breaks (U+001D), each carrying the columns of the section
// it ends. Sections are stacked on the sheets one under the other; a block is the columns of one
// section on one sheet. Containers and zones are placed block by block, reused by index from one
// layout to the next; a section that ends on a sheet gets balanced columns.

#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "platform/layout/TextContainer.h"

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

}  // namespace

QList<Paginateur::Section> Paginateur::analyserSections() const
{
    QList<Section> sections;
    const TextStorage &texte = m_manuscrit.texte();
    for (const int i : m_manuscrit.sauts().positions(SautSection)) {
        const auto fin = texte.attribute(AttributsVL::finSection(), i).object<FinSection>();
        if (fin)
            sections.append({i, fin->colonnes(), fin->ecart(), fin->separateur(), fin->continu()});
        else
            sections.append({i, 1, m_manuscrit.ecartColonnes(), false, true});
    }
    sections.append({texte.length(), colonnesEffectives(), m_manuscrit.ecartColonnes(),
                     m_manuscrit.separateurColonnes(), true});
    return sections;
}

double Paginateur::limiteBas(int s) const
{
    return m_manuscrit.hautTexte(s) + m_manuscrit.hauteurTexte(s) - m_hauteursNotes.value(s, 0);
}

QList<double> Paginateur::positionsSeparateurs(int n, double w, double g) const
{
    QList<double> xs;
    for (int q = 1; q < n; ++q)
        xs.append(m_manuscrit.format().marges.left + q * (w + g) - g / 2);
    return xs;
}

TextContainer *Paginateur::placerColonne(int i, int feuille, const QRectF &cadre)
{
    if (TextContainer *c = m_layout.textContainer(i)) {
        if (c->size() != cadre.size())
            c->setSize(cadre.size());
        c->setTableOverhang(debordTableaux(cadre.width()));
        if (!c->exclusionRects().isEmpty())
            c->setExclusionRects({});
        placer(i, feuille, cadre);
        return c;
    }
    Q_ASSERT(i == m_layout.containerCount());
    std::shared_ptr<TextContainer> conteneur;
    if (!m_conteneursLibres.isEmpty()) {
        // A container set aside by an earlier block comes back (its view waits with it).
        conteneur = m_conteneursLibres.takeLast();
        conteneur->setSize(cadre.size());
        conteneur->setTableOverhang(debordTableaux(cadre.width()));
        conteneur->setExclusionRects({});
    } else {
        conteneur = nouveauConteneur(feuille);
        conteneur->setSize(cadre.size());
        conteneur->setTableOverhang(debordTableaux(cadre.width()));
    }
    m_layout.addTextContainer(conteneur);
    placer(i, feuille, cadre);
    return conteneur.get();
}

void Paginateur::retirerConteneursDepuis(int debut)
{
    if (debut >= m_layout.containerCount())
        return;
    for (int i = m_layout.containerCount() - 1; i >= debut; --i) {
        m_conteneursLibres.append(m_layout.textContainers().at(i));
        m_layout.removeTextContainerAt(i);
        if (i < m_places.size())
            m_places.removeAt(i);
    }
    // Out of the layout until a later block takes them again.
    if (m_fournisseur)
        m_fournisseur->libererColonnes(debut, true);
}

bool Paginateur::tientDansSection(int fin, int premier, int suivant)
{
    if (fin < m_manuscrit.texte().length()) {
        const std::optional<int> j = conteneurDuCaractere(fin);
        return j && *j >= premier && *j < suivant;
    }
    const int n = m_layout.numberOfGlyphs();
    return n == 0 || m_layout.textContainerForGlyphAtIndex(n - 1) != nullptr;
}

void Paginateur::mettreEnPageSections()
{
    if (m_enConstruction)
        return;
    m_enConstruction = true;
    m_modeSections = true;
    const QList<Section> sections = analyserSections();
    const FormatPage &format = m_manuscrit.format();
    const double W = format.taille.width();
    const double L = format.marges.left, R = format.marges.right;
    const int longueur = m_manuscrit.texte().length();
    const QString &texte = m_manuscrit.texte().string();

    if (m_feuilles.isEmpty())
        ajouterFeuille();
    int s = 0;
    double y = m_manuscrit.hautTexte(0);
    double limite = limiteBas(0);
    int c = 0;
    int debutFeuille = 0;  // the first container of sheet s
    QList<QList<SeparateurColonnes>> regles(m_feuilles.size());
    bool arret = false;  // no sheet may be added any more
    // Goes on to the next sheet (an existing one or a new one); false when the sheet count
    // has reached its limit.
    auto feuilleSuivante = [&]() {
        if (s + 1 >= m_feuilles.size()) {
            if (m_feuilles.size() > PagesMax)
                return false;
            ajouterFeuille();
        }
        ++s;
        debutFeuille = c;
        if (regles.size() < m_feuilles.size())
            regles.resize(m_feuilles.size());
        y = m_manuscrit.hautTexte(s);
        limite = limiteBas(s);
        return true;
    };
    auto bloquer = [&](int de, int a) {
        for (int i = de; i < a; ++i) {
            TextContainer *tc = m_layout.textContainer(i);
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
            double a = std::max(limite - y, HauteurBlocMin);
            const int v = c;
            // The section's columns on this sheet, from y down to y + a.
            const auto placerBloc = [&] {
                c = v;
                for (int q = 0; q < n; ++q) {
                    const QRectF cadre(L + q * pas, y, w, a);
                    TextContainer *tc = placerColonne(c, s, cadre);
                    QList<QRectF> trous;
                    for (const ObjetFlottant &o : m_manuscrit.objets()) {
                        if (o.habillage != ObjetFlottant::Habillage::autour || m_pagesObjets.value(o.id(), 0) != s)
                            continue;
                        QRectF r = zoneHabillage(o)
                                       .translated(-cadre.topLeft())
                                       .intersected(QRectF(0, 0, w, a));
                        if (o.hautEtBas && !r.isEmpty())
                            r = QRectF(0, r.top(), w, r.height());
                        if (!r.isEmpty() && r.width() > 1 && r.height() > 1)
                            trous.append(r);
                    }
                    if (!trous.isEmpty())
                        tc->setExclusionRects(trous);
                    ++c;
                }
                retirerConteneursDepuis(c);
                for (int i = v; i < c; ++i)
                    m_layout.ensureLayoutForTextContainer(m_layout.textContainer(i));
            };
            placerBloc();
            // The sheet's notes area is settled here, before the text goes on to the next sheet:
            // the room left by the notes of the calls the sheet holds so far, the columns taking
            // the rest. The calls a block holds are the first ones of those its full columns
            // hold, fewer the larger the area: the area is the height of the notes of the fewest
            // first calls that leave room for all the calls the columns then hold, found by
            // halving. It depends on the sheet's text alone, not on the area a layout before left
            // (tried first: an unchanged sheet keeps it at once).
            if (!m_manuscrit.notes().isEmpty()) {
                // The section's own calls: its columns may hold the next section's text until
                // they are closed to it.
                const int finTexte = derniere ? longueur : section.fin;
                const auto appelsDuBloc = [&] { return appelsDesConteneurs(debutFeuille, c, finTexte); };
                const auto essayer = [&](double zone) {
                    if (zone > 0)
                        m_hauteursNotes.insert(s, zone);
                    else
                        m_hauteursNotes.remove(s);
                    limite = limiteBas(s);
                    a = std::max(limite - y, HauteurBlocMin);
                    placerBloc();
                    return appelsDuBloc();
                };
                const double avant = m_hauteursNotes.value(s, 0);
                QList<int> appels = appelsDuBloc();
                if (std::abs(hauteurNotes(texteNotes(appels)) - avant) > 1e-9) {
                    const QList<int> tous = avant > 0 ? essayer(0) : appels;
                    int bas = -1, haut = int(tous.size());
                    while (haut - bas > 1) {
                        const int k = (bas + haut) / 2;
                        if (essayer(hauteurNotes(texteNotes(tous.first(k)))).size() <= k)
                            haut = k;
                        else
                            bas = k;
                    }
                    essayer(hauteurNotes(texteNotes(tous.first(haut))));
                }
            }
            // A section whose columns stay empty sheet after sheet is given up.
            const int dernierCaractere = derniere ? longueur - 1 : section.fin;
            if (k >= 2 && m_layout.glyphRangeForTextContainer(m_layout.textContainer(v)).length == 0) {
                const std::optional<int> j = dernierCaractere >= 0 ? conteneurDuCaractere(dernierCaractere) : std::nullopt;
                if (!j || *j < v)
                    break;
            }

            // A page break inside the block: the columns after it stay empty.
            const int debutBloc = m_layout.glyphRangeForTextContainer(m_layout.textContainer(v)).location;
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
                            m_layout.textContainer(i)->setSize(QSizeF(w, milieu));
                        for (int i = v; i < c; ++i)
                            m_layout.ensureLayoutForTextContainer(m_layout.textContainer(i));
                        if (tientDansSection(section.fin, v, c))
                            hautB = milieu;
                        else
                            bas = milieu;
                    }
                    h = hautB + 1;
                    for (int i = v; i < c; ++i)
                        m_layout.textContainer(i)->setSize(QSizeF(w, h));
                    for (int i = v; i < c; ++i)
                        m_layout.ensureLayoutForTextContainer(m_layout.textContainer(i));
                } else if (n == 1 && !derniere) {
                    const double basLigne = m_layout.lineFragmentRectForGlyphAtIndex(section.fin).bottom();
                    h = std::min(std::max(basLigne, EquilibreBas), a);
                } else {
                    h = a;
                }
                for (int i = v; i < c; ++i) {
                    TextContainer *tc = m_layout.textContainer(i);
                    if (std::abs(tc->height() - h) > 1e-9)
                        tc->setSize(QSizeF(w, h));
                    PlaceColonne place = m_places[i];
                    place.cadre.setSize(tc->size());
                    placer(i, place.feuille, place.cadre);
                }
                if (avecRegles) {
                    double r = h;
                    if (derniere) {
                        double plusBas = 0;
                        for (int i = v; i < c; ++i) {
                            const QRectF u = m_layout.usedRectForTextContainer(m_layout.textContainer(i));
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
        retirerConteneursDepuis(c);

    // Sheets after the last one used go.
    if (m_feuilles.size() > s + 1) {
        m_feuilles.resize(s + 1);
        m_numerotation.feuilles = -1;
        if (m_fournisseur)
            m_fournisseur->libererFeuilles(s + 1);
    }
    regles.resize(m_feuilles.size());
    for (int i = 0; i < m_feuilles.size(); ++i) {
        if (regles[i] != m_feuilles[i].separateurs) {
            m_feuilles[i].separateurs = regles[i];
            if (m_fournisseur)
                m_fournisseur->actualiserFeuille(i);
        }
    }
    m_enConstruction = false;
}

QList<int> Paginateur::appelsDeLaFeuille(int feuille)
{
    QList<int> appels;
    for (int i = 0; i < m_places.size(); ++i)
        if (m_places[i].feuille == feuille)
            appels += appelsDesConteneurs(i, i + 1);
    return appels;
}

void Paginateur::paginerSections()
{
    QList<std::optional<AttributedString>> textes;
    for (int passe = 0; passe < SectionsPassesMax; ++passe) {
        // Each sheet's notes area is settled as the sheet is laid out; only the objects that
        // wrap text may need another pass (their sheets and places follow the text).
        mettreEnPageSections();
        while (!m_hauteursNotes.isEmpty() && m_hauteursNotes.lastKey() >= m_feuilles.size())
            m_hauteursNotes.erase(std::prev(m_hauteursNotes.end()));
        textes = QList<std::optional<AttributedString>>(m_feuilles.size());
        if (!m_manuscrit.notes().isEmpty())
            for (int s = 0; s < m_feuilles.size(); ++s)
                textes[s] = texteNotes(appelsDeLaFeuille(s));
        bool stables = true;
        const QList<ObjetFlottant> objets = m_manuscrit.objets();
        for (const ObjetFlottant &o : objets) {
            if (o.habillage != ObjetFlottant::Habillage::autour)
                continue;
            const int s = feuilleDuCaractere(o.ancre);
            const auto it = m_pagesObjets.constFind(o.id());
            if (it == m_pagesObjets.constEnd() || *it != s) {
                m_pagesObjets.insert(o.id(), s);
                stables = false;
            }
            const QRectF f = cadrePlace(o);
            if (std::abs(f.top() - o.cadre.top()) > Tolerance || std::abs(f.left() - o.cadre.left()) > Tolerance) {
                m_manuscrit.placerObjet(o.id(), f);
                stables = false;
            }
        }
        if (stables)
            break;
    }
    for (int s = 0; s < m_feuilles.size(); ++s)
        setNotesFeuille(s, s < textes.size() ? textes[s] : std::nullopt);
}

void Paginateur::quitterModeSections()
{
    m_modeSections = false;
    for (int i = 0; i < m_feuilles.size(); ++i) {
        if (!m_feuilles[i].separateurs.isEmpty()) {
            m_feuilles[i].separateurs.clear();
            if (m_fournisseur)
                m_fournisseur->actualiserFeuille(i);
        }
    }
    // Plain sheets from scratch; the reflow under way lays them out.
    reconstruire(false);
}
