#include "app/shell/Ressources.h"

#include <QtGlobal>

// Resources compiled into a static library need an explicit initialisation, outside any
// namespace.
void initialiserRessourcesShell()
{
    static const bool fait = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    Q_UNUSED(fait);
}
