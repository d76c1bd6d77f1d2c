#pragma once
// The fictional association that the meeting documents and the annual report describe, named in
// one place so that its name, town and officers agree in every template.

#include <QString>

namespace Association {

inline const QString nom = QStringLiteral("Les Amis du Vieux Lormont");
inline const QString initiales = QStringLiteral("AVL");
inline const QString ville = QStringLiteral("Lormont");
inline const QString details =
    QStringLiteral("Association loi 1901 · 12 rue des Tanneurs, 33310 Lormont · contact@amis-vieux-lormont.fr");
inline const QString president = QStringLiteral("Bernard Lacoste");
inline const QString tresoriere = QStringLiteral("Martine Roux");
inline const QString secretaire = QStringLiteral("Isabelle Dumas");

} // namespace Association
