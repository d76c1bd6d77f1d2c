#pragma once
// What a page column asks its controller (the editor) for its typing settings. The zone reads
// each answer anew at every use and keeps no copy.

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
};
