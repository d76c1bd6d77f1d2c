/*
 * Prints ranges as {location, length} to standard streams and Qt debug output.
 */
#include "platform/text/Range.h"

#include <QDebug>
#include <ostream>

std::ostream &operator<<(std::ostream &out, const Range &r)
{
    return out << '{' << r.location << ", " << r.length << '}';
}

QDebug operator<<(QDebug out, const Range &r)
{
    // Restores the caller's spacing on return, since nospace() changes it.
    QDebugStateSaver saver(out);
    out.nospace() << '{' << r.location << ", " << r.length << '}';
    return out;
}
