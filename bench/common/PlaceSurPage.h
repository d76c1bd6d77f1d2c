// Where the typing benchmarks type on a sheet.
#pragma once

#include "app/layout/Paginateur.h"
#include "platform/layout/TextContainer.h"

#include <algorithm>

namespace PlaceSurPage {

// A place inside the body text of a sheet (index from 0): the middle of its first column, moved
// to the next letter so that a character typed there lands inside a word; -1 when the sheet has
// no column.
inline int milieu(Paginateur &p, int page)
{
    const int colonnes = std::max(p.manuscrit().colonnes(), 1);
    TextContainer *c = p.layoutManager().textContainer(page * colonnes);
    if (!c)
        return -1;
    const Range r = p.layoutManager().glyphRangeForTextContainer(c);
    const QString &s = p.manuscrit().texte().string();
    for (int i = r.location + r.length / 2; i < r.location + r.length; ++i)
        if (s.at(i).isLetter())
            return i;
    return r.location;
}

} // namespace PlaceSurPage
