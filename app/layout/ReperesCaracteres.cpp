/*
 * Keeps one sorted list of indices per followed character. A change of storage clears the lists
 * and reads the whole text; an edit drops the entries of the replaced characters, shifts the later
 * ones and rereads only the new characters through lire, which counts on its range holding no
 * entry yet.
 */
#include "app/layout/ReperesCaracteres.h"

#include "platform/layout/TextStorage.h"

#include <algorithm>

// The size comes from the member, as the parameter is already moved from; m_caracteres must stay
// declared before m_positions.
ReperesCaracteres::ReperesCaracteres(std::vector<char16_t> caracteres)
    : m_caracteres(std::move(caracteres)), m_positions(m_caracteres.size())
{
}

ReperesCaracteres::~ReperesCaracteres()
{
    if (m_texte)
        m_texte->removeObserver(this);
}

const std::vector<int> &ReperesCaracteres::positions(char16_t c) const
{
    static const std::vector<int> aucune;
    const auto it = std::find(m_caracteres.begin(), m_caracteres.end(), c);
    return it == m_caracteres.end() ? aucune : m_positions[size_t(it - m_caracteres.begin())];
}

void ReperesCaracteres::observedTextStorageChanged(TextStorage *storage)
{
    m_texte = storage;
    for (std::vector<int> &p : m_positions)
        p.clear();
    if (m_texte)
        lire(0, m_texte->length());
}

void ReperesCaracteres::textStorageEdited(TextStorage *storage, unsigned mask, Range r, int delta)
{
    // An edit of attributes alone moves no character.
    if (storage != m_texte || !(mask & MutableAttributedString::EditedCharacters))
        return;
    const int n = m_texte->length();
    const int debut = std::clamp(r.location, 0, n);
    const int fin = std::clamp(r.location + r.length, debut, n);
    // The replaced characters were [debut, fin - delta) in the text before the edit.
    const int finAvant = std::max(debut, fin - delta);
    for (std::vector<int> &p : m_positions) {
        const auto de = std::lower_bound(p.begin(), p.end(), debut);
        const auto a = std::lower_bound(de, p.end(), finAvant);
        // Shifted before the erase, which invalidates a. With Range(5, 2) and delta -1, [5, 8)
        // became two characters: entries 5 to 7 go and 9 becomes 8.
        for (auto it = a; it != p.end(); ++it)
            *it += delta;
        p.erase(de, a);
    }
    lire(debut, fin);
}

void ReperesCaracteres::lire(int debut, int fin)
{
    if (debut >= fin)
        return;
    const QString t = m_texte->substring(Range::fromBounds(debut, fin));
    std::vector<std::vector<int>> nouvelles(m_caracteres.size());
    for (int i = debut; i < fin; ++i) {
        const char16_t c = t.at(i - debut).unicode();
        for (size_t k = 0; k < m_caracteres.size(); ++k)
            if (c == m_caracteres[k])
                nouvelles[k].push_back(i);
    }
    m_lus += fin - debut;
    for (size_t k = 0; k < m_caracteres.size(); ++k) {
        if (nouvelles[k].empty())
            continue;
        std::vector<int> &p = m_positions[k];
        // Later entries already lie at fin or beyond, so the new ones go in as one block.
        p.insert(std::lower_bound(p.begin(), p.end(), debut), nouvelles[k].begin(), nouvelles[k].end());
    }
}
