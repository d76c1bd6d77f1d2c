#pragma once
// A typing shortcut: typing `declencheur` puts `remplacement` in its place, optionally coloured
// and in bold. The settings keep the list; the page columns apply it while the user types.

#include <QColor>
#include <QString>
#include <optional>

struct Raccourci {
    QString declencheur;             // the text that triggers it
    QString remplacement;            // the text put in its place
    std::optional<QString> couleur;  // six hexadecimal digits RRGGBB
    bool gras = false;               // the replacement is set in bold

    // couleur read as a hexadecimal number; none when absent or not hexadecimal.
    std::optional<QColor> couleurNS() const;

    bool operator==(const Raccourci &) const = default;
};
