#include "app/layout/Raccourci.h"

std::optional<QColor> Raccourci::couleurNS() const
{
    if (!couleur)
        return std::nullopt;
    bool ok = false;
    const QString t = couleur->trimmed();
    const qulonglong v = t.toULongLong(&ok, 16);
    if (!ok || t.isEmpty())
        return std::nullopt;
    return QColor::fromRgbF(double((v >> 16) & 0xFF) / 255.0, double((v >> 8) & 0xFF) / 255.0,
                            double(v & 0xFF) / 255.0, 1.0);
}
