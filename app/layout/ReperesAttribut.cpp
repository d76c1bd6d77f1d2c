#include "app/layout/ReperesAttribut.h"

#include "platform/layout/TextStorage.h"

#include <algorithm>

namespace {
bool avant(const ReperesAttribut::Debut &d, int position)
{
    return d.position < position;
}
}  // namespace

ReperesAttribut::ReperesAttribut(AttributeKey cle) : m_cle(std::move(cle))
{
}

ReperesAttribut::ReperesAttribut(std::function<bool(const Attributes &)> test) : m_test(std::move(test))
{
}

ReperesAttribut::~ReperesAttribut()
{
    if (m_texte)
        m_texte->removeObserver(this);
}

void ReperesAttribut::observedTextStorageChanged(TextStorage *storage)
{
    m_texte = storage;
    m_debuts.clear();
    if (m_texte)
        lire(0, m_texte->length());
}

void ReperesAttribut::textStorageEdited(TextStorage *storage, unsigned mask, Range r, int delta)
{
    if (storage != m_texte || mask == 0)
        return;
    const int n = m_texte->length();
    const int debut = std::clamp(r.location, 0, n);
    const int fin = std::clamp(r.location + r.length, debut, n);
    // The edited characters were [debut, finAvant) before the edit. A start there, or just
    // after them, may be one no longer (the character before now has the same value): both are
    // looked at again.
    const int finAvant = std::max(debut, fin - delta);
    const auto de = std::lower_bound(m_debuts.begin(), m_debuts.end(), debut, avant);
    const auto a = std::lower_bound(de, m_debuts.end(), finAvant + 1, avant);
    for (auto it = a; it != m_debuts.end(); ++it)
        it->position += delta;
    m_debuts.erase(de, a);
    lire(debut, fin);
}

void ReperesAttribut::lire(int debut, int fin)
{
    const int n = m_texte->length();
    fin = std::min(fin, n - 1);
    if (n == 0 || debut > fin)
        return;
    // From the character before the range: a stretch that goes on from there into the range
    // does not start in it.
    const int de = std::max(debut - 1, 0);
    m_lus += fin + 1 - de;
    std::vector<Debut> nouveaux;
    const Range plage(de, fin + 1 - de);
    if (m_test)
        m_texte->enumerateAttributes(plage, 0, [&](const Attributes &a, Range run, bool &) {
            if (run.location >= debut && m_test(a))
                nouveaux.push_back({run.location, 0});
        });
    else
        m_texte->enumerateAttribute(m_cle, plage, 0, [&](const AttributeValue &v, Range run, bool &) {
            if (v.isInt() && run.location >= debut)
                nouveaux.push_back({run.location, v.toInt()});
        });
    if (nouveaux.empty())
        return;
    const auto ou = std::lower_bound(m_debuts.begin(), m_debuts.end(), debut, avant);
    m_debuts.insert(ou, nouveaux.begin(), nouveaux.end());
}
