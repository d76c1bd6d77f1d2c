#pragma once
// One undo step around everything a command registers while it lives (the text change and
// whatever follows it: rewrites, model changes), so that one undo restores the whole command.
//
//   { GroupeAnnulation groupe(zone->undoManager()); … }   // one step, closed here

#include "platform/ui/UndoManager.h"

class GroupeAnnulation {
public:
    explicit GroupeAnnulation(UndoManager *um) : m_um(um)
    {
        if (m_um)
            m_um->beginUndoGrouping();
    }
    ~GroupeAnnulation()
    {
        if (m_um)
            m_um->endUndoGrouping();
    }
    GroupeAnnulation(const GroupeAnnulation &) = delete;
    GroupeAnnulation &operator=(const GroupeAnnulation &) = delete;

private:
    UndoManager *m_um;
};
