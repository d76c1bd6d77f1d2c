#pragma once
// What a page column asks of its controller (the editor): its typing settings, read anew at
// every use and never kept, and to mark the document edited.

#include "app/layout/Raccourci.h"

#include <QList>
#include <QString>

class ZoneTexteDelegue {
public:
    virtual ~ZoneTexteDelegue() = default;
    // Apply French typography while typing.
    virtual bool typographieFrancaise() const = 0;
    // The typing shortcuts, in their stored order.
    virtual QList<Raccourci> raccourcis() const = 0;
    // Typing is recorded as tracked changes.
    virtual bool suiviModifications() const = 0;
    // The author name for new revisions.
    virtual QString auteur() const = 0;
    // Marks the document edited after a change the text storage does not see (column widths of
    // a table dragged in a column, their undo and redo).
    virtual void marquerModifie() {}
};
