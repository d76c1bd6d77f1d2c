#pragma once
// Colours of the marks of tracked changes and comments, on screen and in PDF output.

#include <QColor>

namespace CouleursMarques {
inline QColor insertion() { return QColor::fromRgbF(0.12f, 0.45f, 0.75f, 1.0f); }    // text of tracked insertions
inline QColor suppression() { return QColor::fromRgbF(0.8f, 0.15f, 0.15f, 1.0f); }   // text of tracked deletions
inline QColor commentaire() { return QColor::fromRgbF(1.0f, 0.93f, 0.6f, 1.0f); }    // commented passages
inline QColor commentaireActif() { return QColor::fromRgbF(1.0f, 0.84f, 0.35f, 1.0f); }  // the active comment; pastilles
inline QColor lien() { return QColor::fromRgbF(0.1f, 0.35f, 0.75f, 1.0f); }          // links in PDF output
}  // namespace CouleursMarques
