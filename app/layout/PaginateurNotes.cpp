// Footnote areas: the notes of the calls laid out on a sheet are shown at its foot, and the
// sheet's columns are shortened by their height so that the body text stops above them.

#include "app/layout/Paginateur.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/TextContainer.h"

namespace {
// Most resizings of one sheet's columns in one call of ajusterNotes.
constexpr int RedimensionnementsMax = 4;
// Heights closer than this count as equal.
constexpr double ToleranceHauteur = 0.5;
// Notes blocks whose heights are remembered at most (about one per sheet of a long document).
constexpr qsizetype HauteursNotesMax = 4096;
}  // namespace

std::optional<AttributedString> Paginateur::texteNotes(const QList<int> &numeros) const
{
    MutableAttributedString t;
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
    auto &memo = m_memoNotes[texte->string()];
    for (const HauteurNotes &h : memo)
        if (h.format == m_format && h.texte == *texte)
            return h.hauteur;
    const double hauteur = VuePage::hauteurBlocNotes(*texte, m_format);
    if (m_memoNotes.size() > HauteursNotesMax) {
        m_memoNotes.clear();
        return hauteur;
    }
    memo.append(HauteurNotes{*texte, m_format, hauteur});
    return hauteur;
}

bool Paginateur::memesNotes(const std::optional<AttributedString> &a, const std::optional<AttributedString> &b)
{
    // Compared by their characters only.
    if (!a || !b)
        return !a && !b;
    return a->string() == b->string();
}

QList<int> Paginateur::appelsDesConteneurs(int debut, int fin)
{
    QList<int> appels;
    if (notes.isEmpty())
        return appels;
    for (int i = debut; i < fin; ++i) {
        TextContainer *c = m_mise.textContainer(i);
        if (!c)
            continue;
        m_mise.ensureLayoutForTextContainer(c);
        const Range r = m_mise.characterRangeForTextContainer(c);
        if (r.length <= 0 || r.location < 0 || r.location + r.length > m_texte.length())
            continue;
        m_texte.enumerateAttribute(AttributsVL::appelNote(), r, 0, [&](const AttributeValue &v, Range, bool &) {
            if (v.isInt())
                appels.append(int(v.toInt()));
        });
    }
    return appels;
}

QString Paginateur::caracteresDesConteneurs(int debut, int fin)
{
    int de = -1, a = -1;
    for (int i = debut; i < fin; ++i) {
        TextContainer *c = m_mise.textContainer(i);
        if (!c)
            continue;
        const Range r = m_mise.characterRangeForTextContainer(c);
        if (r.length <= 0)
            continue;
        if (de < 0)
            de = r.location;
        a = r.location + r.length;
    }
    if (de < 0 || a > m_texte.length())
        return QString();
    return m_texte.string().mid(de, a - de);
}

quint64 Paginateur::revisionFeuille(int debut, int fin) const
{
    const QList<std::shared_ptr<TextContainer>> &conteneurs = m_mise.textContainers();
    quint64 r = 0;
    for (int i = std::max(debut, 0); i < std::min(fin, int(conteneurs.size())); ++i)
        r = std::max(r, conteneurs[i]->layoutRevision());
    return r;
}

bool Paginateur::ajusterNotes()
{
    const int n = colonnesEffectives();
    const double largeur = tailleColonne().width();
    const double pleine = hauteurTexte();
    // Other notes or another text area: every sheet is worked out again.
    if (!notes.isSharedWith(m_notesAJourTextes) || m_notesAJourColonne != QSizeF(largeur, pleine)) {
        m_notesAJour.clear();
        m_notesAJourTextes = notes;
        m_notesAJourColonne = QSizeF(largeur, pleine);
    }
    m_notesAJour.resize(m_pages.size());
    bool change = false;
    for (int m = 0; m < m_pages.size(); ++m) {
        const int debut = m * n;
        const int fin = std::min((m + 1) * n, m_mise.containerCount());
        if (debut < fin) {
            if (!m_mise.layoutIsComplete())
                m_mise.ensureLayoutForTextContainer(m_mise.textContainer(fin - 1));
            const NotesAJour &a = m_notesAJour.at(m);
            if (a.revision != 0 && a.premier == m_mise.textContainer(debut) && a.revision == revisionFeuille(debut, fin))
                continue;
        }
        ++m_travail.feuillesNotes;
        QList<int> appels;
        double cible = -1;
        QList<double> avant;
        for (int i = debut; i < fin; ++i)
            avant.append(m_mise.textContainer(i)->height());
        for (int k = 1;; ++k) {
            appels = appelsDesConteneurs(debut, fin);
            if (debut >= fin)
                break;
            const double precedente = cible;
            // Notes taller than the text area still leave a short column.
            cible = std::max(pleine - hauteurNotes(texteNotes(appels)), HauteurColonneNotesMin);
            bool justes = true;
            for (int i = debut; i < fin && justes; ++i)
                justes = std::abs(m_mise.textContainer(i)->height() - cible) < ToleranceHauteur;
            if (justes) {
                m_notesReglees.remove(m);
                break;
            }
            // A sheet that settled on shorter columns before, with the same characters and
            // calls, would go back and forth the same way again: it stays as it settled.
            if (k == 1) {
                const auto reglee = m_notesReglees.constFind(m);
                if (reglee != m_notesReglees.constEnd() && reglee->appels == appels
                    && std::abs(reglee->haute - cible) < ToleranceHauteur) {
                    bool courtes = true;
                    for (int i = debut; i < fin && courtes; ++i)
                        courtes = std::abs(m_mise.textContainer(i)->height() - reglee->courte) < ToleranceHauteur;
                    if (courtes && caracteresDesConteneurs(debut, fin) == reglee->caracteres)
                        break;
                }
            }
            // Calls that the area pushes onto the next sheet, which frees the area again, would
            // go back and forth: the shorter columns stay, and those calls go on to the next
            // sheet with their notes, wherever the resizing started.
            const bool dernier = k >= RedimensionnementsMax;
            if (dernier && precedente >= 0)
                cible = std::min(cible, precedente);
            for (int i = debut; i < fin; ++i) {
                if (std::abs(m_mise.textContainer(i)->height() - cible) < ToleranceHauteur)
                    continue;
                m_mise.textContainer(i)->setSize(QSizeF(largeur, cible));
                if (i < m_zones.size())
                    m_zones[i]->updateBounds();
            }
            if (dernier) {
                appels = appelsDesConteneurs(debut, fin);
                const double haute = std::max(pleine - hauteurNotes(texteNotes(appels)), HauteurColonneNotesMin);
                if (std::abs(haute - cible) >= ToleranceHauteur)
                    m_notesReglees.insert(m, NotesReglees{caracteresDesConteneurs(debut, fin), appels, cible, haute});
                else
                    m_notesReglees.remove(m);
                break;
            }
        }
        // Only a column that ends up resized asks for another pass: a sheet whose calls went
        // back and forth and came to rest where it started is settled.
        for (int i = debut; i < fin; ++i)
            if (std::abs(m_mise.textContainer(i)->height() - avant[i - debut]) >= ToleranceHauteur)
                change = true;
        const std::optional<AttributedString> t = texteNotes(appels);
        if (!memesNotes(m_pages[m]->notes, t)) {
            m_pages[m]->notes = t;
            m_pages[m]->update();
        }
        if (debut < fin)
            m_notesAJour[m] = NotesAJour{m_mise.textContainer(debut), revisionFeuille(debut, fin)};
    }
    return change;
}
