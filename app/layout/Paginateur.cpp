#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "Word/polices/Symboles.h"
#include "platform/layout/Fonts.h"
#include "platform/layout/TextContainer.h"
#include "platform/ui/UndoManager.h"

#include <QThread>
#include <cmath>
#include <limits>

namespace {

constexpr char16_t SautColonne = 0x000B;
constexpr char16_t SautPage = 0x000C;
constexpr char16_t SautSection = 0x001D;
// A line taller than its fonts ask by this much or more (a picture) keeps its height.
constexpr double ExcesLigneGarde = 40;
// A paragraph this close to the top of a sheet's text stands at its top.
constexpr double ToleranceHaut = 0.5;

bool estSautDeConteneur(QChar c)
{
    return c == QChar(SautColonne) || c == QChar(SautPage) || c == QChar(SautSection);
}

}  // namespace

Paginateur::Paginateur(Manuscrit &manuscrit, QObject *parent) : QObject(parent), m_manuscrit(manuscrit)
{
    m_manuscrit.texte().addLayoutManager(&m_layout);
    m_manuscrit.texte().addObserver(&m_texteIntact);
    m_layout.setDelegate(this);
    connect(&m_manuscrit, &Manuscrit::modifie, this, &Paginateur::prendreModification);
    // The reflow asked for runs in the layout's turn of the manuscript's update pass.
    connect(&m_manuscrit, &Manuscrit::passeMiseEnPage, this, [this] {
        if (m_reflowPrevu)
            reflow();
    });
    reconstruire(false);
    // What is already in the manuscript is laid out when first asked for.
    if (m_manuscrit.texte().length() > 0)
        planifierReflow();
}

Paginateur::~Paginateur()
{
    m_layout.setDelegate(nullptr);
    // The undo steps of the columns target the layout manager, which goes now.
    if (UndoManager *u = m_manuscrit.annulation())
        u->removeAllActions(&m_layout);
    viderFeuilles();
    m_manuscrit.texte().removeObserver(&m_texteIntact);
    m_manuscrit.texte().removeLayoutManager(&m_layout);
}

void Paginateur::setFournisseur(FournisseurFeuilles *fournisseur)
{
    m_fournisseur = fournisseur;
}

// ---- what the manuscript changed ------------------------------------------------------------------

void Paginateur::prendreModification(const Manuscrit::Modification &m)
{
    using M = Manuscrit::Modification;
    if (m.parties & ~unsigned(M::Commentaires | M::TexteObjet))
        m_debutModifie = 0;
    else if (m.texte.location != Range::NotFound)
        m_debutModifie = std::min(m_debutModifie, m.texte.location);
    if (m.contient(M::Tout)) {
        // A document loaded: the sheets start afresh and are laid out when asked for (the
        // window shows before the whole document is laid out).
        reconstruire(false);
        m_progressif = true;
        m_premiereEtape = true;
        planifierReflow();
        return;
    }
    if (m.contient(M::MiseEnPage) || m.contient(M::EntetesPieds)) {
        // Another format, other columns, or a header or footer that moves the text area make
        // other sheets; a rule alone does not.
        if (!(gabarit() == m_gabarit)) {
            reconstruire();
            return;
        }
        if (m.contient(M::MiseEnPage))
            planifierReflow();
    }
    if (m.contient(M::EntetesPieds))
        numeroterFeuilles();
    if (m.contient(M::Objets))
        reflow();
    else if (m.caracteres || m.contient(M::Notes) || (m.texte.location != Range::NotFound && feuillesSuiventLeTexte()))
        planifierReflow();
}

bool Paginateur::feuillesSuiventLeTexte() const
{
    // Text made taller or shorter by its attributes alone (a style, a font) flows through the
    // same columns by itself; the sheets follow what their columns hold only through notes
    // (their areas), objects (their places, the text wrapped around them) and sections.
    return !m_manuscrit.notes().isEmpty() || !m_manuscrit.objets().isEmpty() || m_manuscrit.sauts().contient(SautSection);
}

// ---- containers and sheets ------------------------------------------------------------------------

Paginateur::Gabarit Paginateur::gabarit() const
{
    return Gabarit{m_manuscrit.format(),       m_manuscrit.colonnes(),     m_manuscrit.ecartColonnes(),
                   m_manuscrit.hautTexte(1),   m_manuscrit.hauteurTexte(1), m_manuscrit.hautTexte(0),
                   m_manuscrit.hauteurTexte(0)};
}

std::shared_ptr<TextContainer> Paginateur::nouveauConteneur(int feuille) const
{
    auto c = std::make_shared<TextContainer>(m_manuscrit.tailleColonne(feuille));
    c->setLineFragmentPadding(0);
    c->setTableOverhang(debordTableaux(c->width()));
    return c;
}

double Paginateur::debordTableaux(double largeurColonne) const
{
    // A table wider than a column with another beside it is narrowed to it; beside a single
    // column it may reach into the right margin, as a page's tables do.
    const FormatPage &f = m_manuscrit.format();
    const double texte = f.taille.width() - f.marges.left - f.marges.right;
    return largeurColonne >= texte - 0.5 ? std::max(f.marges.right, 0.0) : 0.0;
}

void Paginateur::ajouterFeuille()
{
    // Numbered, and given its header and footer, when the sheets are placed.
    FeuillePaginee f;
    f.format = m_manuscrit.format();
    f.numero = f.total = 0;
    const int i = int(m_feuilles.size());
    f.hautTexte = m_manuscrit.hautTexte(i);
    f.basTexte = f.hautTexte + m_manuscrit.hauteurTexte(i);
    m_feuilles.append(f);
    m_numerotation.feuilles = -1;
    if (m_fournisseur)
        m_fournisseur->fournirFeuille(int(m_feuilles.size()) - 1);
}

void Paginateur::placer(int i, int feuille, const QRectF &cadre)
{
    if (i < m_places.size()) {
        PlaceColonne &p = m_places[i];
        if (p.feuille == feuille && p.cadre == cadre)
            return;
        p = PlaceColonne{feuille, cadre};
    } else {
        m_places.append(PlaceColonne{feuille, cadre});
    }
    if (m_fournisseur)
        m_fournisseur->fournirColonne(i);
}

void Paginateur::ajouterPage()
{
    ajouterFeuille();
    const int s = int(m_feuilles.size()) - 1;
    const int n = colonnesEffectives();
    for (int k = 0; k < n; ++k) {
        m_layout.addTextContainer(nouveauConteneur(s));
        placer(m_layout.containerCount() - 1, s, m_manuscrit.cadreColonne(k, s));
    }
}

void Paginateur::viderFeuilles()
{
    while (m_layout.containerCount() > 0)
        m_layout.removeTextContainerAt(0);
    m_conteneursLibres.clear();
    m_places.clear();
    if (m_fournisseur)
        m_fournisseur->libererColonnes(0, false);
    m_feuilles.clear();
    if (m_fournisseur)
        m_fournisseur->libererFeuilles(0);
    m_notesReglees.clear();
    m_notesAJour.clear();
    m_numerotation.feuilles = -1;
    m_habillagesPoses = false;
}

void Paginateur::supprimerDernierePage()
{
    if (m_feuilles.size() < 2)
        return;
    const int n = colonnesEffectives();
    const int premier = std::max(m_layout.containerCount() - n, 0);
    while (m_layout.containerCount() > premier) {
        m_layout.removeTextContainerAt(m_layout.containerCount() - 1);
        m_places.removeLast();
    }
    if (m_fournisseur)
        m_fournisseur->libererColonnes(premier, false);
    m_feuilles.removeLast();
    m_numerotation.feuilles = -1;
    if (m_fournisseur)
        m_fournisseur->libererFeuilles(int(m_feuilles.size()));
}

void Paginateur::ajusterPages()
{
    const int n = colonnesEffectives();
    TextStorage &texte = m_manuscrit.texte();
    // Growing.
    int e = -1;
    for (;;) {
        if (m_feuilles.size() > PagesMax)
            break;
        if (m_layout.containerCount() == 0)
            break;
        TextContainer *dernier = m_layout.textContainer(m_layout.containerCount() - 1);
        m_layout.ensureLayoutForTextContainer(dernier);
        const int glyphes = m_layout.numberOfGlyphs();
        const bool deborde = glyphes > 0 && m_layout.textContainerForGlyphAtIndex(glyphes - 1) == nullptr;
        // The empty line after a last line feed, only while the caret is there.
        const bool finParLigne = m_curseurEnFin && texte.length() > 0 && texte.characterAt(texte.length() - 1) == QChar(u'\n');
        if (!(finParLigne && m_layout.extraLineFragmentTextContainer() == nullptr) && !deborde)
            break;
        // Loading step by step: the rest in a later turn of the event loop.
        if (m_progressif && m_ajouteesReflow >= pagesEtape())
            break;
        const Range r = m_layout.glyphRangeForTextContainer(dernier);
        const int fin = r.location + r.length;
        if (fin > e || r.length > 0) {
            // A table row cut over many sheets says how many it takes: they are added at once,
            // not one by one nor a step's worth at a time (each addition would lay the whole row
            // out again from its top).
            int ajouter = 1;
            if (const int voulus = m_layout.containersWanted(); voulus > m_layout.containerCount())
                ajouter = (voulus - m_layout.containerCount() + n - 1) / n;
            ajouter = std::min(ajouter, int(PagesMax + 1 - m_feuilles.size()));
            for (int k = 0; k < std::max(ajouter, 1); ++k) {
                ++m_ajouteesReflow;
                ajouterPage();
            }
            e = std::max(e, fin);
        } else {
            break;
        }
    }
    // Shrinking.
    while (m_feuilles.size() >= 2) {
        const int total = m_layout.containerCount();
        bool vides = total >= n;
        TextContainer *extra = m_curseurEnFin ? m_layout.extraLineFragmentTextContainer() : nullptr;
        for (int i = total - n; vides && i < total; ++i) {
            TextContainer *c = m_layout.textContainer(i);
            if (m_layout.glyphRangeForTextContainer(c).length > 0 || c == extra)
                vides = false;
        }
        if (!vides)
            break;
        supprimerDernierePage();
    }
}

void Paginateur::setCurseurEnFin(bool enFin)
{
    if (enFin == m_curseurEnFin)
        return;
    m_curseurEnFin = enFin;
    const TextStorage &texte = m_manuscrit.texte();
    if (texte.length() > 0 && texte.characterAt(texte.length() - 1) == QChar(u'\n'))
        planifierReflow();
}

void Paginateur::reconstruire()
{
    reconstruire(true);
}

void Paginateur::reconstruire(bool avecReflow)
{
    m_gabarit = gabarit();
    viderFeuilles();
    ajouterPage();
    if (avecReflow)
        reflow();
}

void Paginateur::reflow()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_enReflow) {
        planifierReflow();
        return;
    }
    m_enReflow = true;
    m_reflowPrevu = false;
    m_ajouteesReflow = 0;
    ++m_travail.reflows;
    if (m_manuscrit.sauts().contient(SautSection)) {
        m_notesAJour.clear();
        paginerSections();
    } else {
        if (m_modeSections)
            quitterModeSections();
        const auto passes = [this] {
            // A pass that gives the text more sheets at its end is progress, not a search going
            // back and forth: the notes of a long document shorten the columns of the sheets just
            // added, whose text then needs more sheets, about half as many each time. Only the
            // other passes count against the bound (the sheets' own bound ends the growth).
            for (int passe = 0; passe < PassesMax;) {
                const qsizetype feuilles = m_feuilles.size();
                ajusterPages();
                const bool croissance = m_feuilles.size() > feuilles;
                const bool notesChangees = ajusterNotes();
                // Objects that follow their paragraph are placed before the text wraps around them.
                placerObjets();
                const bool habillagesChanges = appliquerHabillages();
                if (!notesChangees && !habillagesChanges)
                    return true;
                if (!croissance)
                    ++passe;
            }
            return false;
        };
        // Text that wraps around objects may settle in more than one way (a box whose anchor
        // one wrap keeps on a sheet and another sends on): the passes start from text that
        // wraps around nothing, as a fresh layout does, so that edited text settles as the
        // same text freshly loaded whatever wrap the layout before had left. Only from the
        // sheet before the first one the edit left to lay out (an anchor goes at most one
        // sheet back): the sheets before it were settled that way when last laid out. Those
        // sheets get their full columns back too, as a fresh layout starts with: a column left
        // short by the notes of a call that the wrap sends on (a box anchored after a note)
        // would hold less, and the wrap settle otherwise.
        const QList<ObjetFlottant> &objets = m_manuscrit.objets();
        int rendues = -1;  // the first column given its full height back
        const int colonnes = colonnesEffectives();
        if (std::any_of(objets.cbegin(), objets.cend(), [](const ObjetFlottant &o) { return o.habillage == ObjetFlottant::Habillage::autour; })) {
            const int n = m_manuscrit.texte().length();
            const int k = m_debutModifie > 0 && n > 0 ? m_layout.containerIndexForCharacter(std::min(m_debutModifie, n - 1)) : 0;
            for (int i = std::max(0, k - 1) / colonnes * colonnes; i < m_layout.containerCount(); ++i) {
                TextContainer *c = m_layout.textContainer(i);
                c->setExclusionRects({});
                const QSizeF pleine = m_manuscrit.tailleColonne(i / colonnes);
                if (c->size() != pleine) {
                    c->setSize(pleine);
                    rendues = rendues < 0 ? i : rendues;
                }
            }
        }
        if (!passes()) {
            // No rest: an object whose wrap sends its own anchor to the next sheet, where it
            // wraps nothing and lets the anchor come back (or several that send each other's
            // anchors on and back). The objects are given their sheets one after another in
            // the order of their anchors, from text that wraps around nothing, each staying
            // where it is given whatever the later ones do, so that the sheets come out the
            // same whatever layout came before; the notes are settled on that text, which is
            // given sheets to its end (none left empty). In full columns, as a fresh layout
            // starts with: the sheets an anchor reaches with the objects before it in place
            // would otherwise depend on the heights the notes of the passes (or of the layout
            // before) had left.
            for (int i = 0; i < m_layout.containerCount(); ++i) {
                TextContainer *c = m_layout.textContainer(i);
                const QSizeF pleine = m_manuscrit.tailleColonne(i / colonnes);
                if (c->size() != pleine) {
                    c->setSize(pleine);
                    rendues = rendues < 0 ? i : std::min(rendues, i);
                }
            }
            habillagesEnOrdre();
            ajusterPages();
            ajusterNotes();
            placerObjets();
            // The sheets added for the text's end have their notes too.
            for (;;) {
                const qsizetype feuilles = m_feuilles.size();
                ajusterPages();
                if (m_feuilles.size() <= feuilles)
                    break;
                ajusterNotes();
            }
        }
        // A column given its full height back and left at it by its notes (settled at once, its
        // size not told) is shown at that height.
        if (rendues >= 0)
            montrerColonnes(rendues, m_layout.containerCount());
    }
    numeroterFeuilles();
    placerObjets();
    m_debutModifie = std::numeric_limits<int>::max();
    m_enReflow = false;
    // The text goes on past the sheets laid out so far: the next step on the event loop.
    if (m_progressif) {
        if (m_ajouteesReflow < pagesEtape()) {
            m_progressif = false;
        } else {
            m_premiereEtape = false;
            if (!m_suiteRetenue)
                planifierReflow();
        }
    }
    emit apresReflow();
}

void Paginateur::planifierReflow()
{
    if (m_reflowPrevu)
        return;
    m_reflowPrevu = true;
    m_manuscrit.prevoirMiseEnPage();
}

void Paginateur::retenirSuite(bool retenue)
{
    if (retenue == m_suiteRetenue)
        return;
    m_suiteRetenue = retenue;
    if (!retenue && m_progressif)
        planifierReflow();
}

void Paginateur::terminer()
{
    // Whatever a step-by-step load has left is laid out at once.
    m_progressif = false;
    if (m_reflowPrevu || !m_layout.layoutIsComplete())
        reflow();
}

bool Paginateur::texteTronque()
{
    const int n = m_layout.numberOfGlyphs();
    return n > 0 && m_layout.textContainerForGlyphAtIndex(n - 1) == nullptr;
}

void Paginateur::numeroterFeuilles()
{
    // With the same format and headers as the last time, only a sheet numbered otherwise (a new
    // one, or every one when the count changed) is given them again; with the same sheets too
    // (a keystroke's reflow, mostly), none is looked at.
    const int total = int(m_feuilles.size());
    const quint64 revision = m_manuscrit.revisionPage();
    if (m_numerotation.feuilles == total && m_numerotation.revisionPage == revision)
        return;
    for (int i = 0; i < total; ++i) {
        FeuillePaginee &f = m_feuilles[i];
        const std::optional<AttributedString> &entete = m_manuscrit.enteteDeFeuille(i);
        const std::optional<AttributedString> &pied = m_manuscrit.piedDeFeuille(i);
        const double haut = m_manuscrit.hautTexte(i), bas = haut + m_manuscrit.hauteurTexte(i);
        const bool memesMarges = f.entete == entete && f.pied == pied && f.format == m_manuscrit.format()
                                 && f.hautTexte == haut && f.basTexte == bas;
        if (f.numero == i + 1 && f.total == total && memesMarges)
            continue;
        ++m_travail.feuillesPlacees;
        f.numero = i + 1;
        f.total = total;
        f.entete = entete;
        f.pied = pied;
        f.hautTexte = haut;
        f.basTexte = bas;
        if (m_fournisseur)
            m_fournisseur->actualiserFeuille(i);
    }
    m_numerotation = Numerotation{total, revision};
}

// ---- queries ------------------------------------------------------------------------------------

int Paginateur::conteneurAffichant(int index)
{
    const int n = m_layout.containerCount();
    if (n == 0)
        return -1;
    if (m_layout.numberOfGlyphs() == 0)
        return 0;
    const int i = std::clamp(index, 0, m_manuscrit.texte().length() - 1);
    TextContainer *c = m_layout.textContainerForGlyphAtIndex(i);
    if (!c)
        return n - 1;
    return m_layout.indexOfTextContainer(c);
}

int Paginateur::feuilleDuCaractere(int index)
{
    const int k = conteneurAffichant(index);
    return k >= 0 && k < m_places.size() ? std::max(0, m_places[k].feuille) : 0;
}

std::optional<int> Paginateur::conteneurDuCaractere(int index)
{
    if (index < 0 || index >= m_manuscrit.texte().length())
        return std::nullopt;
    const int k = m_layout.containerIndexForCharacter(index);
    return k >= 0 ? std::optional<int>(k) : std::nullopt;
}

// ---- layout delegate ----------------------------------------------------------------------------

ControlCharacterAction Paginateur::layoutManagerShouldUseAction(LayoutManager *lm, ControlCharacterAction proposed,
                                                                int index)
{
    TextStorage *s = lm ? lm->textStorage() : nullptr;
    if (!s || index < 0 || index >= s->length())
        return proposed;
    return estSautDeConteneur(s->characterAt(index)) ? ControlCharacterAction::ContainerBreak : proposed;
}

bool Paginateur::layoutManagerShouldBreakBeforeParagraph(LayoutManager *, int, int conteneur, double y)
{
    // A paragraph that starts a page stays where it is only at the top of a sheet's first
    // column (the top of its text area), wherever it came there from: a page break, a section
    // that starts a sheet, or the previous page being full.
    if (y > ToleranceHaut)
        return true;
    if (conteneur < 0 || conteneur >= m_places.size())
        return false;
    const PlaceColonne &place = m_places[conteneur];
    const bool premiere = conteneur == 0 || m_places[conteneur - 1].feuille != place.feuille;
    return !premiere || place.cadre.top() > m_manuscrit.hautTexte(place.feuille) + ToleranceHaut;
}

bool Paginateur::layoutManagerShouldSetLineFragmentRect(LayoutManager *lm, QRectF &lineRect, QRectF &usedRect,
                                                        double &baselineOffset, TextContainer *, Range glyphs)
{
    TextStorage *s = lm ? lm->textStorage() : nullptr;
    if (!s || glyphs.length <= 0)
        return false;
    const Range r = lm->characterRangeForGlyphRange(glyphs);
    if (r.length <= 0 || r.location < 0 || r.location + r.length > s->length())
        return false;
    Range run;
    Attributes at = s->attributes(r.location, &run);
    double multiple = 1;
    if (const AttributeValue ps = at.value(Attr::ParagraphStyle); ps.isParagraphStyle()) {
        const ParagraphStyle &style = ps.paragraphStyle();
        if (style.minimumLineHeight > 0 || style.maximumLineHeight > 0)
            return false;
        if (style.lineHeightMultiple > 0)
            multiple = style.lineHeightMultiple;
    }
    double A = 0, D = 0, G = 0;
    // The tallest inline picture of the line, which stands on its baseline.
    double O = 0;
    // Run by run: hidden text takes no room, raised or lowered text makes the line taller
    // above or below as the layout does.
    for (int pos = r.location; pos < r.end();) {
        if (pos != r.location)
            at = s->attributes(pos, &run);
        const int debut = pos;
        pos = std::min(r.end(), std::max(run.end(), pos + 1));
        // A picture counts whatever its run says of fonts (a received one names none), unless
        // it is hidden: the layout gives its line its height in any case.
        if (const TextAttachmentPtr piece = at.value(Attr::Attachment).attachment(); piece && !at.value(Attr::Hidden).toBool()) {
            for (int i = debut; i < pos; ++i)
                if (s->characterAt(i) == QChar(AttachmentCharacter)) {
                    const double h = piece->boundingSize().height();
                    if (std::isfinite(h))
                        O = std::max(O, h);
                    break;
                }
        }
        const MesureRun m = mesureRun(at);
        if (!m.compte)
            continue;
        A = std::max(A, m.a), D = std::max(D, m.d), G = std::max(G, m.g);
    }
    if (A <= 0)
        return false;
    // A line that holds a picture is as tall as the picture asks, never brought back below it
    // (the picture would be drawn over the line above).
    const double Ap = std::max(A, O);
    const double N = std::max(multiple * (Ap + D + G), O > 0 ? O + D + G : 0.0);
    const double X = usedRect.height() - N;
    double b = (usedRect.top() - lineRect.top()) + Ap + (multiple - 1) * (Ap + D + G);
    if (O > 0)
        b = std::max(b, (usedRect.top() - lineRect.top()) + O);
    b = std::min(b, baselineOffset);
    if (X < ExcesLigneGarde && (b < baselineOffset - 0.01 || X > 0.01)) {
        if (X > 0.01) {
            lineRect.setHeight(lineRect.height() - X);
            usedRect.setHeight(N);
        }
        baselineOffset = b;
        return true;
    }
    return false;
}

Paginateur::MesureRun Paginateur::mesureRun(const Attributes &at) const
{
    // The lines of a sheet are placed again at each keystroke on it (and at each height its
    // footnote search tries), a few runs a line, out of a few dictionaries: each is measured once.
    const quint64 generation = Fonts::generation();
    if (generation != m_mesuresGeneration) {
        m_mesures.fill(MesureMemo{});
        m_mesuresGeneration = generation;
    }
    for (const MesureMemo &memo : m_mesures)
        if (memo.attributs && memo.attributs->isSharedWith(at))
            return memo.mesure;
    MesureRun m;
    const AttributeValue v = at.value(Attr::Font);
    if (v.isFont() && !at.value(Attr::Hidden).toBool()) {
        const FontDescriptor f = v.font();
        if (Symboles::estPoliceDeSecours(f)) {
            const Symboles::Metriques sm = Symboles::metriquesDeSecours(f);
            m.a = sm.ascent, m.d = sm.descent, m.g = sm.leading;
        } else {
            const Fonts::LineMetrics lm = Fonts::lineMetrics(f);
            m.a = lm.ascent, m.d = lm.descent, m.g = lm.leading;
        }
        const double decalage = Fonts::baselineShift(at, f.pointSize);
        if (decalage > 0)
            m.a += decalage;
        else
            m.d -= decalage;
        m.compte = true;
    }
    m_mesures[m_mesureSuivante] = MesureMemo{at, m};
    m_mesureSuivante = (m_mesureSuivante + 1) % m_mesures.size();
    return m;
}

void Paginateur::layoutManagerDidCompleteLayoutForTextContainer(LayoutManager *, TextContainer *c, bool atEnd)
{
    // The reflow under way is what the layout it causes would ask for: its own resizings
    // (footnote areas going back and forth) must not queue the next one.
    if (m_enConstruction || m_enReflow)
        return;
    if (!c) {
        planifierReflow();
        return;
    }
    const int n = m_layout.containerCount();
    const bool dernier = n > 0 && m_layout.textContainer(n - 1) == c;
    if (dernier ? !atEnd : atEnd) {
        planifierReflow();
        return;
    }
    // The text ends before the last sheet, which holds only the empty line after the last line
    // feed (text made shorter by its attributes alone, a style or a font, asks no reflow of
    // its own): that sheet stays only while the caret is on that line.
    const int k = colonnesEffectives();
    if (!dernier || n <= k)
        return;
    for (int i = n - k; i < n; ++i)
        if (m_layout.glyphRangeForTextContainer(m_layout.textContainer(i)).length > 0)
            return;
    planifierReflow();
}
