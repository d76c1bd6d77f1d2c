#pragma once
// A typing shortcut: when the text typed so far ends with `declencheur`, the trigger is
// replaced by `remplacement`, optionally coloured and in bold. The settings (Reglages) keep
// the list, in an order that matters; the page columns apply it while the user types.
//
//   Raccourci r(QStringLiteral("->"), QStringLiteral("→"));
//   if (const Raccourci *a = Raccourci::applicable(liste, texteAvantLeCurseur)) …
//
// Stored as a JSON array of objects {"id", "declencheur", "remplacement", "couleur"?, "gras"}
// ("couleur" left out when there is none). Reading needs every key but "couleur" with the
// right type; any fault gives no list at all.

#include <QByteArray>
#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

struct Raccourci {
    QUuid id = QUuid::createUuid();  // identity in lists
    QString declencheur;             // the text that triggers it
    QString remplacement;            // the text put in its place
    std::optional<QString> couleur;  // six hexadecimal digits RRGGBB; none = the surrounding colour
    bool gras = false;               // the replacement is set in bold

    Raccourci() = default;
    // A new shortcut with a fresh id.
    Raccourci(QString declencheur_, QString remplacement_, std::optional<QString> couleur_ = std::nullopt,
              bool gras_ = false)
        : declencheur(std::move(declencheur_)), remplacement(std::move(remplacement_)),
          couleur(std::move(couleur_)), gras(gras_) {}

    // The colour of the replacement: couleur read as one signed 64-bit hexadecimal integer
    // (digits 0-9, a-f, A-F after an optional "+" or "-"; nothing else, no "#", no spaces);
    // red, green and blue are its bits 16-23, 8-15 and 0-7 (of the two's complement when
    // negative), alpha 1. None when couleur is absent or not such a number.
    std::optional<QColor> couleurNS() const;

    // The shortcut that fires at the end of texteAvant: the first of the list whose trigger is
    // not empty and ends texteAvant; null when none does.
    static const Raccourci *applicable(const QList<Raccourci> &liste, QStringView texteAvant);

    // The JSON text of a list, in list order (UTF-8).
    static QByteArray versJson(const QList<Raccourci> &liste);
    // The list read back from JSON text; none when the text is not a JSON array of shortcuts.
    static std::optional<QList<Raccourci>> depuisJson(const QByteArray &json);

    // All five fields equal.
    bool operator==(const Raccourci &) const = default;
};

// Hash over the five fields, the optional colour as a presence flag followed by its text.
size_t qHash(const Raccourci &r, size_t seed = 0) noexcept;

// The ready-made sets of shortcuts offered by the settings window.
enum class LotRaccourcis { cartes, fleches, maths };

namespace LotsRaccourcis {
// The three sets, in their order.
QList<LotRaccourcis> tous();
// Raw value: "cartes", "fleches", "maths".
QString valeurBrute(LotRaccourcis lot);
// The set of a raw value (exact match); none for any other text.
std::optional<LotRaccourcis> depuisValeurBrute(const QString &valeur);
// French title of the set, through the app's string table.
QString titre(LotRaccourcis lot);
// The shortcuts of the set in their order, each with a fresh id, none in bold.
QList<Raccourci> raccourcis(LotRaccourcis lot);
}  // namespace LotsRaccourcis
