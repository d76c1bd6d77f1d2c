// Footnote areas: the notes of the calls laid out on a sheet are shown at its foot, and the
// sheet's columns are shortened by their height so that the body text stops above them.

#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "platform/layout/TextContainer.h"

#include <algorithm>
#include <limits>

namespace {
// Most heights tried for one sheet's columns in one call of ajusterNotes.
constexpr int EssaisMax = 8;
// Heights closer than this count as equal.
constexpr double ToleranceHauteur = 0.5;
// Notes blocks whose heights are remembered at most (about one per sheet of a long document).
constexpr qsizetype HauteursNotesMax = 4096;
}  // namespace

std::optional<AttributedString> Paginateur::texteNotes(const QList<int> &numeros) const
{
    MutableAttributedString t;
    const QMap<int, AttributedString> &notes = m_manuscrit.notes();
    for (int n : numeros) {
        const auto it = notes.constFind(n);
        if (it != notes.constEnd())
            t.append(*it);
    }
    if (t.length() == 0)
        return std::nullopt;
    return t.copy();
}

double Paginateur::hauteurNotes(const std::optional<AttributedString> &texte) const
{
    if (!texte)
        return 0;
    // Every reflow asks again for the notes block of every sheet; laying each one out again
    // would cost as much as the whole document's notes. The same notes on the same page format
    // give the same height.
    const FormatPage &format = m_manuscrit.format();
    auto &memo = m_memoNotes[texte->string()];
    for (const HauteurNotes &h : memo)
        if (h.format == format && h.texte == *texte)
            return h.hauteur;
    const double hauteur = FeuillePaginee::hauteurBlocNotes(*texte, format);
    if (m_memoNotes.size() > HauteursNotesMax) {
        m_memoNotes.clear();
        return hauteur;
    }
    memo.append(HauteurNotes{*texte, format, hauteur});
    return hauteur;
}

bool Paginateur::memesNotes(const std::optional<AttributedString> &a, const std::optional<AttributedString> &b)
{
    // Compared by their characters only.
    if (!a || !b)
        return !a && !b;
    return a->string() == b->string();
}

void Paginateur::setNotesFeuille(int feuille, const std::optional<AttributedString> &notes)
{
    if (feuille < 0 || feuille >= m_feuilles.size() || memesNotes(m_feuilles[feuille].notes, notes))
        return;
    m_feuilles[feuille].notes = notes;
    if (m_fournisseur)
        m_fournisseur->actualiserFeuille(feuille);
}

QList<int> Paginateur::appelsDesConteneurs(int debut, int fin, int avant)
{
    QList<int> appels;
    if (m_manuscrit.notes().isEmpty())
        return appels;
    const TextStorage &texte = m_manuscrit.texte();
    // The calls are those the manuscript follows through the edits, not looked for in the text
    // (a sheet's search for its height asks several times at each keystroke): the one whose
    // stretch holds a column's first character, then those that start in it, as an enumeration
    // of the key over the column's characters gives them.
    const std::vector<ReperesAttribut::Debut> &reperes = m_manuscrit.appelsNotes().debuts();
    for (int i = debut; i < fin; ++i) {
        TextContainer *c = m_layout.textContainer(i);
        if (!c)
            continue;
        m_layout.ensureLayoutForTextContainer(c);
        const Range r = m_layout.characterRangeForTextContainer(c);
        if (r.length <= 0 || r.location < 0 || r.location + r.length > texte.length())
            continue;
        if (r.location >= avant)
            break;
        if (const AttributeValue v = texte.attribute(AttributsVL::appelNote(), r.location); v.isInt())
            appels.append(int(v.toInt()));
        auto d = std::upper_bound(reperes.cbegin(), reperes.cend(), r.location,
                                  [](int position, const ReperesAttribut::Debut &x) { return position < x.position; });
        for (; d != reperes.cend() && d->position < std::min(r.end(), avant); ++d)
            appels.append(int(d->valeur));
    }
    return appels;
}

void Paginateur::redimensionnerColonnes(int debut, int fin, double hauteur)
{
    // The columns' views learn of it once the search is over (montrerColonnes): a height tried
    // and left again would repaint the whole sheet for nothing.
    const double largeur = m_manuscrit.tailleColonne().width();
    for (int i = debut; i < fin; ++i) {
        if (m_layout.textContainer(i)->height() != hauteur)
            m_layout.textContainer(i)->setSize(QSizeF(largeur, hauteur));
    }
}

void Paginateur::montrerColonnes(int debut, int fin)
{
    for (int i = debut; i < std::min(fin, int(m_places.size())); ++i) {
        PlaceColonne place = m_places[i];
        place.cadre.setSize(m_layout.textContainer(i)->size());
        placer(i, place.feuille, place.cadre);
    }
}

QList<int> Paginateur::reglerColonnes(int m, int debut, int fin, double pleine)
{
    // Taller columns hold more calls, so the room their notes leave never grows with the
    // columns' height: at most one height equals that room. The columns take it. When the
    // calls of one line make the room jump past every height (a call that its own note pushes
    // onto the next sheet), the columns take the tallest height tried from full columns whose
    // notes fit, and that call goes on to the next sheet with its note. Either way the result
    // depends on the sheet's text alone, not on the heights an earlier layout left, so edited
    // text settles as the same text freshly loaded.
    const auto place = [&](const QList<int> &appels) {
        return std::max(pleine - hauteurNotes(texteNotes(appels)), HauteurColonneNotesMin);
    };
    double h = m_layout.textContainer(debut)->height();
    bool egales = true;
    for (int i = debut + 1; i < fin; ++i)
        egales = egales && std::abs(m_layout.textContainer(i)->height() - h) < ToleranceHauteur;
    if (egales) {
        QList<int> appels = appelsDesConteneurs(debut, fin);
        if (std::abs(place(appels) - h) < ToleranceHauteur) {
            m_notesReglees.remove(m);
            return appels;
        }
        // The same text that settled without such a height settles the same way again.
        if (const NotesReglees *r = notesReglees(m, debut, fin); r && r->hauteur == h && r->appels == appels)
            return appels;
    }
    h = pleine;
    double basse = -1;  // the tallest height tried whose notes fit
    QList<double> essayees;
    QList<int> appels;
    QList<int> tous;  // the calls full columns hold
    int etendue = 0;  // characters from the sheet's start that full columns hold
    for (int essai = 0; essai < EssaisMax; ++essai) {
        redimensionnerColonnes(debut, fin, h);
        appels = appelsDesConteneurs(debut, fin);
        if (essai == 0) {
            etendue = plageDesConteneurs(debut, fin).length;
            tous = appels;
        }
        const double cible = place(appels);
        if (std::abs(cible - h) < ToleranceHauteur) {
            m_notesReglees.remove(m);
            montrerColonnes(debut, fin);
            return appels;
        }
        essayees.append(h);
        if (cible > h)
            basse = std::max(basse, h);
        const bool dejaEssayee = std::any_of(essayees.cbegin(), essayees.cend(), [&](double e) {
            return std::abs(e - cible) < ToleranceHauteur;
        });
        if (dejaEssayee)
            break;
        h = cible;
    }
    // The heights went back and forth over the height that rests (the room left by the notes
    // of some of the first calls in between, which the columns hold at that height, and no
    // more): the room each number of first calls leaves is tried, by halving, as a column
    // holds more calls the taller it is and more notes leave less room. A sheet settles so
    // there wherever its search started from.
    for (int bas = 0, haut = int(tous.size()); haut - bas > 1;) {
        const int k = (bas + haut) / 2;
        h = place(tous.first(k));
        redimensionnerColonnes(debut, fin, h);
        appels = appelsDesConteneurs(debut, fin);
        const double cible = place(appels);
        if (std::abs(cible - h) < ToleranceHauteur) {
            m_notesReglees.remove(m);
            montrerColonnes(debut, fin);
            return appels;
        }
        if (cible > h)
            basse = std::max(basse, h);
        if (appels.size() > k)
            bas = k;
        else
            haut = k;
    }
    const double hauteur = basse >= 0 ? basse : HauteurColonneNotesMin;
    redimensionnerColonnes(debut, fin, hauteur);
    montrerColonnes(debut, fin);
    appels = appelsDesConteneurs(debut, fin);
    // What the search saw is the text that full columns hold: the same text settles the same.
    const int de = plageDesConteneurs(debut, fin).location;
    m_notesReglees.insert(m, NotesReglees{m_manuscrit.texte().attributedSubstring(Range(de, etendue)),
                                          exclusionsDesConteneurs(debut, fin), appels, hauteur, de});
    return appels;
}

QList<QList<QRectF>> Paginateur::exclusionsDesConteneurs(int debut, int fin) const
{
    QList<QList<QRectF>> exclusions;
    for (int i = debut; i < fin; ++i)
        exclusions.append(m_layout.textContainer(i)->exclusionRects());
    return exclusions;
}

Range Paginateur::plageDesConteneurs(int debut, int fin)
{
    int de = -1, a = -1;
    for (int i = debut; i < fin; ++i) {
        const Range r = m_layout.characterRangeForTextContainer(m_layout.textContainer(i));
        if (r.length <= 0)
            continue;
        if (de < 0)
            de = r.location;
        a = r.location + r.length;
    }
    if (de < 0)
        return Range(fin > debut ? m_layout.characterRangeForTextContainer(m_layout.textContainer(debut)).location : 0, 0);
    return Range::fromBounds(de, a);
}

void Paginateur::TexteIntact::textStorageEdited(TextStorage *storage, unsigned editMask, Range edited, int)
{
    // Attributes count as much as characters: a style that makes the text after a sheet's
    // lines taller changes what full columns hold.
    if (!(editMask & (MutableAttributedString::EditedCharacters | MutableAttributedString::EditedAttributes)))
        return;
    prefixe = std::min(prefixe, edited.location);
    suffixe = std::min(suffixe, storage->length() - edited.end());
}

void Paginateur::suivreNotesReglees()
{
    const int longueur = m_manuscrit.texte().length();
    const int prefixe = m_texteIntact.prefixe, suffixe = m_texteIntact.suffixe;
    const int finAvant = m_longueurNotes - suffixe;  // where the unchanged end started before the edits
    for (NotesReglees &r : m_notesReglees) {
        if (r.debut < 0)
            continue;
        if (r.debut + r.texte.length() <= prefixe)
            continue;
        if (r.debut >= finAvant)
            r.debut += longueur - m_longueurNotes;
        else
            r.debut = -1;
    }
    m_texteIntact.prefixe = m_texteIntact.suffixe = std::numeric_limits<int>::max();
    m_longueurNotes = longueur;
}

const Paginateur::NotesReglees *Paginateur::notesReglees(int m, int debut, int fin)
{
    const auto reglee = m_notesReglees.find(m);
    if (reglee == m_notesReglees.end())
        return nullptr;
    const int de = plageDesConteneurs(debut, fin).location;
    const int n = reglee->texte.length();
    const TextStorage &texte = m_manuscrit.texte();
    // A text no edit reached since it was last compared is where it was followed to; any other
    // is read and compared again.
    bool memeTexte = de >= 0 && de == reglee->debut;
    if (!memeTexte && de >= 0 && de + n <= texte.length()) {
        ++m_travail.textesReglesRelus;
        memeTexte = texte.attributedSubstring(Range(de, n)) == reglee->texte;
        reglee->debut = memeTexte ? de : -1;
    }
    // The same text around other objects (their wrap applied since) holds other calls.
    const bool valable = memeTexte && reglee->exclusions == exclusionsDesConteneurs(debut, fin);
    return valable ? &*reglee : nullptr;
}

bool Paginateur::texteRegleSuivi(int m) const
{
    // Its columns show the same lines as when it settled (the same revision): they start where
    // its text was followed to through the edits before it, with the same exclusions. Only an
    // edit in that text itself has it read again.
    const auto reglee = m_notesReglees.constFind(m);
    return reglee != m_notesReglees.cend() && reglee->debut >= 0;
}

inline quint64 Paginateur::revisionFeuille(int debut, int fin) const
{
    const std::span<const quint64> revisions = m_layout.layoutRevisions();
    quint64 r = 0;
    for (int i = std::max(debut, 0); i < std::min(fin, int(revisions.size())); ++i)
        r = std::max(r, revisions[size_t(i)]);
    return r;
}

bool Paginateur::ajusterNotes()
{
    const int n = colonnesEffectives();
    const double largeur = m_manuscrit.tailleColonne().width();
    const QMap<int, AttributedString> &notes = m_manuscrit.notes();
    // Other notes or another text area: every sheet is worked out again.
    const QRectF colonne(0, m_manuscrit.hauteurTexte(0), largeur, m_manuscrit.hauteurTexte(1));
    if (!notes.isSharedWith(m_notesAJourTextes) || m_notesAJourColonne != colonne) {
        m_notesAJour.clear();
        m_notesReglees.clear();
        m_notesAJourTextes = notes;
        m_notesAJourColonne = colonne;
    }
    suivreNotesReglees();
    m_notesAJour.resize(m_feuilles.size());
    bool change = false;
    // Every sheet is looked at, at each keystroke's reflow: what tells an unchanged one is read
    // side by side (the containers' list and revisions, the sheets' records), nothing is
    // searched or followed to a container of its own.
    const QList<std::shared_ptr<TextContainer>> &conteneurs = m_layout.textContainers();
    for (int m = 0; m < m_feuilles.size(); ++m) {
        const int debut = m * n;
        const int fin = std::min((m + 1) * n, int(conteneurs.size()));
        if (debut < fin) {
            if (!m_layout.layoutIsComplete())
                m_layout.ensureLayoutForTextContainer(conteneurs[fin - 1].get());
            const NotesAJour &a = m_notesAJour.at(m);
            if (a.revision != 0 && a.premier == conteneurs[debut].get() && a.revision == revisionFeuille(debut, fin)
                && (!a.reglee || texteRegleSuivi(m) || notesReglees(m, debut, fin)))
                continue;
        }
        ++m_travail.feuillesNotes;
        QList<int> appels;
        QList<double> avant;
        for (int i = debut; i < fin; ++i)
            avant.append(m_layout.textContainer(i)->height());
        if (debut < fin)
            appels = reglerColonnes(m, debut, fin, m_manuscrit.hauteurTexte(m));
        // Only a column that ends up resized asks for another pass: a sheet whose calls went
        // back and forth and came to rest where it started is settled.
        for (int i = debut; i < fin; ++i)
            if (std::abs(m_layout.textContainer(i)->height() - avant[i - debut]) >= ToleranceHauteur)
                change = true;
        setNotesFeuille(m, texteNotes(appels));
        if (debut < fin)
            m_notesAJour[m] = NotesAJour{conteneurs[debut].get(), revisionFeuille(debut, fin), m_notesReglees.contains(m)};
    }
    return change;
}
