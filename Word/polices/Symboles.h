#pragma once
// Symbol fonts: Symbol, Wingdings, Wingdings 2 and Wingdings 3 put their characters at byte
// codes (or at the same codes plus 0xF000) instead of their Unicode code points. These tables
// turn such codes into Unicode text when a document is read and back into codes when list
// markers and card suits are written. The font part makes symbols visible when the chosen font
// lacks them: a wide-coverage fallback font ("Symbola", then "Noto Sans Symbols2"), an
// imitated bold for it (a negative stroke width) and line metrics that keep lines from growing.
//
//   Symboles::convertir(QStringLiteral("abc"), QStringLiteral("Symbol"))     // "αβχ"
//   Symboles::code(QStringLiteral("✓"), QStringLiteral("Wingdings"))          // 0xF0FC
//   Attributes a = Symboles::attributs(QStringLiteral("✓"), FontDescriptor("Carlito", 11, true));
//   // a: font Symbola 11, strokeWidth -4.0

#include "platform/text/Attributes.h"
#include "platform/text/FontDescriptor.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace Symboles {

// Byte code (0…255) → text of one character, in code order.
using Table = std::map<int, QString>;

// Fallback families, in the order they are tried.
const QStringList &famillesDeSecours();
// Stroke width (percent of the point size; negative = filled and stroked) imitating bold in a
// fallback font, which has no bold face.
inline constexpr double epaisseurGras = -4.0;

// Line metrics used in place of a fallback font's own.
struct Metriques {
    double ascent = 0;
    double descent = 0;  // positive depth below the baseline
    double leading = 0;
    bool operator==(const Metriques &) const = default;
};

// The table of a font name, compared after lower-casing: "symbol", "wingdings",
// "wingdings 2", "wingdings 3". Null for any other name and when no name is given.
const Table *table(const std::optional<QString> &police);
// The text of one symbol character (w:sym): code in 0x20…0xFF or 0xF020…0xF0FF whose low byte
// has an entry; nothing otherwise.
std::optional<QString> caractere(char32_t code, const std::optional<QString> &police);
// A run typed in a symbol font, in Unicode: every scalar in 0x20…0xFF or 0xF020…0xF0FF whose
// low byte has an entry is replaced; everything else (and any text in a font without a table)
// is left as it is.
QString convertir(const QString &texte, const std::optional<QString> &police);
// Reverse lookup: 0xF000 + the lowest code whose entry equals texte; nothing when none does or
// the font has no table.
std::optional<int> code(const QString &texte, const std::optional<QString> &police);

// A font that can draw texte: the font itself when its drawn face (Polices::resoudre) has a
// glyph for every character; else the first available fallback family at the same size
// (regular); else the font itself. Without a QGuiApplication (no glyph lookup): the font itself.
FontDescriptor policeAvecGlyphes(const QString &texte, const FontDescriptor &police);
// The first available fallback family at the font's size (regular), whatever the font
// draws; the font itself when none is available (or without a QGuiApplication).
FontDescriptor policeDeSecours(const FontDescriptor &police);
// Attributes to give texte: { font } when the font draws it; otherwise { fallback font,
// strokeWidth: epaisseurGras (Double) when the font is bold, else Int 0 }.
Attributes attributs(const QString &texte, const FontDescriptor &police);
// The same attributes for the fallback font of policeDeSecours, whatever the font draws
// ({ font } alone when no fallback family is available).
Attributes attributsDeSecours(const FontDescriptor &police);
// The run's bold is the imitated bold of a fallback font: its font is in a fallback family
// and it has a numeric stroke width below 0.
bool grasSimule(const Attributes &attributs);
// The font's family is one of famillesDeSecours() (exact match).
bool estPoliceDeSecours(const FontDescriptor &police);
bool estPoliceDeSecours(const QString &famille);
// Ascent 0.68 × size, descent 0.2 × size, leading 0.
Metriques metriquesDeSecours(const FontDescriptor &police);
Metriques metriquesDeSecours(double taille);
// U+2660…U+2667, the card suits.
bool estCouleurDeCarte(char16_t unite);

}  // namespace Symboles
