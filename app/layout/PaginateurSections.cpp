// Section mode: the body holds section breaks (U+001D), each carrying the columns of the section
// it ends. Sections are stacked on the sheets one under the other; a block is the columns of one
// section on one sheet. Containers and zones are placed block by block, reused by index from one
// layout to the next; a section that ends on a sheet gets balanced columns.

#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "platform/layout/TextContainer.h"

#include <algorithm>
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

// Where a section layout stands: sheet s, the top y of what is left of it and its lowest y,
// the next container c and the sheet's first one, the rules of each sheet, and whether no
// sheet may be added any more.
struct Paginateur::EtatSections {
    int s = 0;
    double y = 0;
    double limite = 0;
    int c = 0;
    int debutFeuille = 0;  // the first container of sheet s
    QList<QList<SeparateurColonnes>> regles;
    bool arret = false;
};

// A section's columns on one sheet: n columns w wide, pas apart, a tall, from container v on.
struct Paginateur::BlocSection {
    int n = 1;
    double g = 0;
    double w = 0;
    double pas = 0;
    bool avecRegles = false;
    double a = 0;
    int v = 0;
};

bool Paginateur::feuilleSuivante(EtatSections &etat)
{
    if (etat.s + 1 >= m_feuilles.size()) {
        if (m_feuilles.size() > PagesMax)
            return false;
        ajouterFeuille();
    }
    ++etat.s;
    etat.debutFeuille = etat.c;
    if (etat.regles.size() < m_feuilles.size())
        etat.regles.resize(m_feuilles.size());
    etat.y = m_manuscrit.hautTexte(etat.s);
    etat.limite = limiteBas(etat.s);
    return true;
}

void Paginateur::bloquerColonnes(int de, int a)
{
    for (int i = de; i < a; ++i) {
        TextContainer *tc = m_layout.textContainer(i);
        tc->setExclusionRects({QRectF(QPointF(0, 0), tc->size())});
    }
}

void Paginateur::placerBloc(EtatSections &etat, const BlocSection &bloc)
{
    const double L = m_manuscrit.format().marges.left;
    etat.c = bloc.v;
    for (int q = 0; q < bloc.n; ++q) {
        const QRectF cadre(L + q * bloc.pas, etat.y, bloc.w, bloc.a);
        TextContainer *tc = placerColonne(etat.c, etat.s, cadre);
        QList<QRectF> trous;
        for (const ObjetFlottant &o : m_manuscrit.objets()) {
            if (o.habillage != ObjetFlottant::Habillage::autour || m_pagesObjets.value(o.id(), 0) != etat.s)
                continue;
            QRectF r = zoneHabillage(o)
                           .translated(-cadre.topLeft())
                           .intersected(QRectF(0, 0, bloc.w, bloc.a));
            if (o.hautEtBas && !r.isEmpty())
                r = QRectF(0, r.top(), bloc.w, r.height());
            if (!r.isEmpty() && r.width() > 1 && r.height() > 1)
                trous.append(r);
        }
        if (!trous.isEmpty())
            tc->setExclusionRects(trous);
        ++etat.c;
    }
    retirerConteneursDepuis(etat.c);
    for (int i = bloc.v; i < etat.c; ++i)
        m_layout.ensureLayoutForTextContainer(m_layout.textContainer(i));
}

void Paginateur::reglerZoneNotes(EtatSections &etat, BlocSection &bloc, int finTexte)
{
    const auto appelsDuBloc = [&] { return appelsDesConteneurs(etat.debutFeuille, etat.c, finTexte); };
    const auto essayer = [&](double zone) {
        if (zone > 0)
            m_hauteursNotes.insert(etat.s, zone);
        else
            m_hauteursNotes.remove(etat.s);
        etat.limite = limiteBas(etat.s);
        bloc.a = std::max(etat.limite - etat.y, HauteurBlocMin);
        placerBloc(etat, bloc);
        return appelsDuBloc();
    };
    const double avant = m_hauteursNotes.value(etat.s, 0);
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

bool Paginateur::sautDansBloc(const EtatSections &etat, const BlocSection &bloc, int finSection)
{
    const int debutBloc = m_layout.glyphRangeForTextContainer(m_layout.textContainer(bloc.v)).location;
    const int finRecherche = std::min(m_manuscrit.texte().length(), finSection);
    // The first page break from the block on, among those the manuscript keeps (not a search of
    // the text: a block's search would read on to the text's end whenever none is left).
    const std::vector<int> &sauts = m_manuscrit.sauts().positions(SautPage);
    const auto premier = std::lower_bound(sauts.begin(), sauts.end(), debutBloc);
    const int saut = premier != sauts.end() && debutBloc < finRecherche ? *premier : -1;
    if (saut >= 0 && saut < finRecherche) {
        const std::optional<int> j = conteneurDuCaractere(saut);
        if (j && *j >= bloc.v && *j < etat.c) {
            bloquerColonnes(*j + 1, etat.c);
            return true;
        }
    }
    return false;
}

double Paginateur::equilibrerColonnes(const EtatSections &etat, const BlocSection &bloc, int finSection)
{
    double bas = EquilibreBas, hautB = bloc.a;
    for (int e = 0; e < EquilibreEtapes && hautB - bas > EquilibrePrecision; ++e) {
        const double milieu = (bas + hautB) * 0.5;
        for (int i = bloc.v; i < etat.c; ++i)
            m_layout.textContainer(i)->setSize(QSizeF(bloc.w, milieu));
        for (int i = bloc.v; i < etat.c; ++i)
            m_layout.ensureLayoutForTextContainer(m_layout.textContainer(i));
        if (tientDansSection(finSection, bloc.v, etat.c))
            hautB = milieu;
        else
            bas = milieu;
    }
    const double h = hautB + 1;
    for (int i = bloc.v; i < etat.c; ++i)
        m_layout.textContainer(i)->setSize(QSizeF(bloc.w, h));
    for (int i = bloc.v; i < etat.c; ++i)
        m_layout.ensureLayoutForTextContainer(m_layout.textContainer(i));
    return h;
}

double Paginateur::terminerSection(EtatSections &etat, const BlocSection &bloc, const Section &section, bool derniere)
{
    double h;
    if (bloc.n > 1 && !derniere) {
        h = equilibrerColonnes(etat, bloc, section.fin);
    } else if (bloc.n == 1 && !derniere) {
        const double basLigne = m_layout.lineFragmentRectForGlyphAtIndex(section.fin).bottom();
        h = std::min(std::max(basLigne, EquilibreBas), bloc.a);
    } else {
        h = bloc.a;
    }
    for (int i = bloc.v; i < etat.c; ++i) {
        TextContainer *tc = m_layout.textContainer(i);
        if (std::abs(tc->height() - h) > 1e-9)
            tc->setSize(QSizeF(bloc.w, h));
        PlaceColonne place = m_places[i];
        place.cadre.setSize(tc->size());
        placer(i, place.feuille, place.cadre);
    }
    if (bloc.avecRegles) {
        double r = h;
        if (derniere) {
            double plusBas = 0;
            for (int i = bloc.v; i < etat.c; ++i) {
                const QRectF u = m_layout.usedRectForTextContainer(m_layout.textContainer(i));
                if (!u.isNull())
                    plusBas = std::max(plusBas, u.bottom());
            }
            r = std::min(plusBas + DepassementRegle, h);
        }
        etat.regles[etat.s].append({etat.y, r, positionsSeparateurs(bloc.n, bloc.w, bloc.g)});
    }
    if (!derniere) {
        // The next section's text does not flow into this section's last columns.
        const std::optional<int> j = conteneurDuCaractere(section.fin);
        if (j && *j < etat.c - 1)
            bloquerColonnes(*j + 1, etat.c);
    }
    return h;
}

void Paginateur::placerSection(EtatSections &etat, const Section &section, bool derniere)
{
    const FormatPage &format = m_manuscrit.format();
    const double W = format.taille.width();
    const double L = format.marges.left, R = format.marges.right;
    const int longueur = m_manuscrit.texte().length();
    BlocSection bloc;
    bloc.n = std::max(section.colonnes, 1);
    bloc.g = section.ecart;
    bloc.w = std::max((W - L - R - (bloc.n - 1) * bloc.g) / bloc.n, LargeurColonneMin);
    bloc.pas = bloc.w + bloc.g;
    bloc.avecRegles = bloc.n >= 2 && section.separateur;
    int k = 0;
    // Height of the section on the sheet where it ends; negative when it was given up.
    double h = -1;
    bool abandonEnHaut = false;
    for (;;) {
        // The section's columns on this sheet, from y down to y + a.
        bloc.a = std::max(etat.limite - etat.y, HauteurBlocMin);
        bloc.v = etat.c;
        placerBloc(etat, bloc);
        // The sheet's notes area is settled here, before the text goes on to the next sheet:
        // the room left by the notes of the calls the sheet holds so far, the columns taking
        // the rest. The calls a block holds are the first ones of those its full columns
        // hold, fewer the larger the area: the area is the height of the notes of the fewest
        // first calls that leave room for all the calls the columns then hold, found by
        // halving. It depends on the sheet's text alone, not on the area a layout before left
        // (tried first: an unchanged sheet keeps it at once).
        // The section's own calls: its columns may hold the next section's text until they are
        // closed to it.
        if (!m_manuscrit.notes().isEmpty())
            reglerZoneNotes(etat, bloc, derniere ? longueur : section.fin);
        // A section whose columns stay empty sheet after sheet is given up.
        const int dernierCaractere = derniere ? longueur - 1 : section.fin;
        if (k >= 2 && m_layout.glyphRangeForTextContainer(m_layout.textContainer(bloc.v)).length == 0) {
            const std::optional<int> j = dernierCaractere >= 0 ? conteneurDuCaractere(dernierCaractere) : std::nullopt;
            if (!j || *j < bloc.v)
                break;
        }
        // A page break inside the block: the columns after it stay empty.
        const bool suivante = sautDansBloc(etat, bloc, section.fin);
        if (!suivante && tientDansSection(section.fin, bloc.v, etat.c)) {
            // The section ends on this sheet.
            h = terminerSection(etat, bloc, section, derniere);
            break;
        }
        // The section goes on on the next sheet.
        if (bloc.avecRegles)
            etat.regles[etat.s].append({etat.y, bloc.a, positionsSeparateurs(bloc.n, bloc.w, bloc.g)});
        const bool coupee = k >= SectionFeuillesMax - 1;
        if (!feuilleSuivante(etat)) {
            etat.arret = true;
            break;
        }
        ++k;
        if (coupee) {
            abandonEnHaut = true;
            break;
        }
    }
    if (etat.arret || derniere || h < 0 || abandonEnHaut)
        return;  // given up: the next section starts where this one stood
    const double suite = etat.y + h;
    if (section.continu && suite <= etat.limite - PlaceSuiteMin)
        etat.y = suite;
    else if (!feuilleSuivante(etat))
        etat.arret = true;
}

void Paginateur::garderFeuillesUtilisees(EtatSections &etat)
{
    // Sheets after the last one used go.
    if (m_feuilles.size() > etat.s + 1) {
        m_feuilles.resize(etat.s + 1);
        m_numerotation.feuilles = -1;
        if (m_fournisseur)
            m_fournisseur->libererFeuilles(etat.s + 1);
    }
    etat.regles.resize(m_feuilles.size());
    for (int i = 0; i < m_feuilles.size(); ++i) {
        if (etat.regles[i] != m_feuilles[i].separateurs) {
            m_feuilles[i].separateurs = etat.regles[i];
            if (m_fournisseur)
                m_fournisseur->actualiserFeuille(i);
        }
    }
}

void Paginateur::mettreEnPageSections()
{
    if (m_enConstruction)
        return;
    m_enConstruction = true;
    m_modeSections = true;
    const QList<Section> sections = analyserSections();
    if (m_feuilles.isEmpty())
        ajouterFeuille();
    EtatSections etat;
    etat.y = m_manuscrit.hautTexte(0);
    etat.limite = limiteBas(0);
    etat.regles.resize(m_feuilles.size());
    for (int si = 0; si < sections.size() && !etat.arret; ++si)
        placerSection(etat, sections[si], si == sections.size() - 1);
    if (etat.arret)
        retirerConteneursDepuis(etat.c);
    garderFeuillesUtilisees(etat);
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
