/*
 * Translates the byte codes of four symbol fonts to Unicode text and back, then finds a font and
 * attributes able to show such text. Each conversion asks table() for the map of the font name.
 * caractere() and convertir() then look codes up through entree(), while code() walks the same map
 * backwards. On the font side, policeAvecGlyphes() tests the face that would really be drawn and
 * turns to policeDeSecours() when a glyph is missing; attributsDe() compares the outcome with the
 * requested font to decide whether a stroke width goes with it. The only shared state is the
 * tables and the family list, built on first use and constant afterwards.
 */
#include "Word/polices/Symboles.h"

#include "Word/polices/Polices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringView>

namespace Symboles {

namespace {

// The code point is a char32_t so that construire() can hand its address to QString::fromUcs4() as
// a string of length one.
struct Entree {
    int code;
    char32_t point;
};

Table construire(std::initializer_list<Entree> entrees)
{
    Table t;
    // emplace() leaves an existing key alone: if a list gave the same code twice, its first entry
    // would stay.
    for (const Entree &e : entrees)
        t.emplace(e.code, QString::fromUcs4(&e.point, 1));
    return t;
}

// Codes 0x7F to 0x9F, 0xF0 and 0xFF have no entry, so convertir() leaves them as typed. The signs
// ®, © and ™ appear twice (0xD2 to 0xD4 and 0xE2 to 0xE4); code() answers with the lower one,
// 0xF0D2 for ®.
const Table &tableSymbol()
{
    // The Symbol font's encoding with ordinary Unicode characters only: Greek, mathematics,
    // arrows, card suits, bracket and integral pieces.
    static const Table t = construire({
        {0x20, 0x0020}, {0x21, 0x0021}, {0x22, 0x2200}, {0x23, 0x0023}, {0x24, 0x2203}, {0x25, 0x0025},
        {0x26, 0x0026}, {0x27, 0x220B}, {0x28, 0x0028}, {0x29, 0x0029}, {0x2A, 0x2217}, {0x2B, 0x002B},
        {0x2C, 0x002C}, {0x2D, 0x2212}, {0x2E, 0x002E}, {0x2F, 0x002F}, {0x30, 0x0030}, {0x31, 0x0031},
        {0x32, 0x0032}, {0x33, 0x0033}, {0x34, 0x0034}, {0x35, 0x0035}, {0x36, 0x0036}, {0x37, 0x0037},
        {0x38, 0x0038}, {0x39, 0x0039}, {0x3A, 0x003A}, {0x3B, 0x003B}, {0x3C, 0x003C}, {0x3D, 0x003D},
        {0x3E, 0x003E}, {0x3F, 0x003F}, {0x40, 0x2245}, {0x41, 0x0391}, {0x42, 0x0392}, {0x43, 0x03A7},
        {0x44, 0x0394}, {0x45, 0x0395}, {0x46, 0x03A6}, {0x47, 0x0393}, {0x48, 0x0397}, {0x49, 0x0399},
        {0x4A, 0x03D1}, {0x4B, 0x039A}, {0x4C, 0x039B}, {0x4D, 0x039C}, {0x4E, 0x039D}, {0x4F, 0x039F},
        {0x50, 0x03A0}, {0x51, 0x0398}, {0x52, 0x03A1}, {0x53, 0x03A3}, {0x54, 0x03A4}, {0x55, 0x03A5},
        {0x56, 0x03C2}, {0x57, 0x03A9}, {0x58, 0x039E}, {0x59, 0x03A8}, {0x5A, 0x0396}, {0x5B, 0x005B},
        {0x5C, 0x2234}, {0x5D, 0x005D}, {0x5E, 0x22A5}, {0x5F, 0x005F}, {0x60, 0x203E}, {0x61, 0x03B1},
        {0x62, 0x03B2}, {0x63, 0x03C7}, {0x64, 0x03B4}, {0x65, 0x03B5}, {0x66, 0x03C6}, {0x67, 0x03B3},
        {0x68, 0x03B7}, {0x69, 0x03B9}, {0x6A, 0x03D5}, {0x6B, 0x03BA}, {0x6C, 0x03BB}, {0x6D, 0x03BC},
        {0x6E, 0x03BD}, {0x6F, 0x03BF}, {0x70, 0x03C0}, {0x71, 0x03B8}, {0x72, 0x03C1}, {0x73, 0x03C3},
        {0x74, 0x03C4}, {0x75, 0x03C5}, {0x76, 0x03D6}, {0x77, 0x03C9}, {0x78, 0x03BE}, {0x79, 0x03C8},
        {0x7A, 0x03B6}, {0x7B, 0x007B}, {0x7C, 0x007C}, {0x7D, 0x007D}, {0x7E, 0x223C}, {0xA0, 0x20AC},
        {0xA1, 0x03D2}, {0xA2, 0x2032}, {0xA3, 0x2264}, {0xA4, 0x2044}, {0xA5, 0x221E}, {0xA6, 0x0192},
        {0xA7, 0x2663}, {0xA8, 0x2666}, {0xA9, 0x2665}, {0xAA, 0x2660}, {0xAB, 0x2194}, {0xAC, 0x2190},
        {0xAD, 0x2191}, {0xAE, 0x2192}, {0xAF, 0x2193}, {0xB0, 0x00B0}, {0xB1, 0x00B1}, {0xB2, 0x2033},
        {0xB3, 0x2265}, {0xB4, 0x00D7}, {0xB5, 0x221D}, {0xB6, 0x2202}, {0xB7, 0x2022}, {0xB8, 0x00F7},
        {0xB9, 0x2260}, {0xBA, 0x2261}, {0xBB, 0x2248}, {0xBC, 0x2026}, {0xBD, 0x23D0}, {0xBE, 0x23AF},
        {0xBF, 0x21B5}, {0xC0, 0x2135}, {0xC1, 0x2111}, {0xC2, 0x211C}, {0xC3, 0x2118}, {0xC4, 0x2297},
        {0xC5, 0x2295}, {0xC6, 0x2205}, {0xC7, 0x2229}, {0xC8, 0x222A}, {0xC9, 0x2283}, {0xCA, 0x2287},
        {0xCB, 0x2284}, {0xCC, 0x2282}, {0xCD, 0x2286}, {0xCE, 0x2208}, {0xCF, 0x2209}, {0xD0, 0x2220},
        {0xD1, 0x2207}, {0xD2, 0x00AE}, {0xD3, 0x00A9}, {0xD4, 0x2122}, {0xD5, 0x220F}, {0xD6, 0x221A},
        {0xD7, 0x22C5}, {0xD8, 0x00AC}, {0xD9, 0x2227}, {0xDA, 0x2228}, {0xDB, 0x21D4}, {0xDC, 0x21D0},
        {0xDD, 0x21D1}, {0xDE, 0x21D2}, {0xDF, 0x21D3}, {0xE0, 0x25CA}, {0xE1, 0x3008}, {0xE2, 0x00AE},
        {0xE3, 0x00A9}, {0xE4, 0x2122}, {0xE5, 0x2211}, {0xE6, 0x239B}, {0xE7, 0x239C}, {0xE8, 0x239D},
        {0xE9, 0x23A1}, {0xEA, 0x23A2}, {0xEB, 0x23A3}, {0xEC, 0x23A7}, {0xED, 0x23A8}, {0xEE, 0x23A9},
        {0xEF, 0x23AA}, {0xF1, 0x3009}, {0xF2, 0x222B}, {0xF3, 0x2320}, {0xF4, 0x23AE}, {0xF5, 0x2321},
        {0xF6, 0x239E}, {0xF7, 0x239F}, {0xF8, 0x23A0}, {0xF9, 0x23A4}, {0xFA, 0x23A5}, {0xFB, 0x23A6},
        {0xFC, 0x23AB}, {0xFD, 0x23AC}, {0xFE, 0x23AD},
    });
    return t;
}

// A partial table: a letter without an entry, such as "A" (0x41), stays a letter in convertir().
// U+25FB stands at both 0x70 and 0xA8, so text read from 0xA8 goes back as 0xF070.
const Table &tableWingdings()
{
    static const Table t = construire({
        {0x4A, 0x263A}, {0x4C, 0x2639}, {0x6C, 0x25CF}, {0x6D, 0x274D}, {0x6E, 0x25A0}, {0x6F, 0x25A1},
        {0x70, 0x25FB}, {0x71, 0x2751}, {0x72, 0x2752}, {0x73, 0x2B27}, {0x74, 0x29EB}, {0x75, 0x25C6},
        {0x76, 0x2756}, {0x77, 0x2B25}, {0x9F, 0x2022}, {0xA1, 0x25CB}, {0xA2, 0x25EF}, {0xA4, 0x25C9},
        {0xA5, 0x25CE}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xAB, 0x2605}, {0xD8, 0x27A2}, {0xE0, 0x2192},
        {0xE8, 0x2794}, {0xF0, 0x21E8}, {0xFB, 0x2717}, {0xFC, 0x2713}, {0xFD, 0x2612}, {0xFE, 0x2611},
    });
    return t;
}

// Several codes share a character here: 0x51, 0x53 and 0x54 all read as U+2612, which code()
// writes back as 0xF051.
const Table &tableWingdings2()
{
    static const Table t = construire({
        {0x4F, 0x2717}, {0x50, 0x2713}, {0x51, 0x2612}, {0x52, 0x2611}, {0x53, 0x2612}, {0x54, 0x2612},
        {0x97, 0x2022}, {0x98, 0x25CF}, {0x99, 0x25A0}, {0xA2, 0x25AA}, {0xF3, 0x25AA},
    });
    return t;
}

// No two codes share a character, so code() finds the low byte that was read.
const Table &tableWingdings3()
{
    static const Table t = construire({
        {0x70, 0x25B2}, {0x71, 0x25BC}, {0x74, 0x25C4}, {0x75, 0x25BA}, {0x7C, 0x25C0}, {0x7D, 0x25B6},
        {0xC6, 0x2794},
    });
    return t;
}

// The entry of a scalar typed in a symbol font: 0x20…0xFF or 0xF020…0xF0FF, by its low byte.
const QString *entree(const Table &t, char32_t code)
{
    // The range must be tested before the mask. With the mask alone, a Greek α already in Unicode
    // (U+03B1) would be taken for code 0xB1 and become ± in Symbol.
    if (!((code >= 0x20 && code <= 0xFF) || (code >= 0xF020 && code <= 0xF0FF)))
        return nullptr;
    // Both forms of a code meet here: 0xFC and 0xF0FC give the key 0xFC, which is ✓ in Wingdings.
    const auto it = t.find(int(code & 0xFF));
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace

const QStringList &famillesDeSecours()
{
    // estPoliceDeSecours() checks against this same list, so a family added here is both tried as
    // a fallback and recognised as one.
    static const QStringList familles{QStringLiteral("Symbola"), QStringLiteral("Noto Sans Symbols2")};
    return familles;
}

namespace {

// The table of a lower-case family name, if it is one of the four.
template<class Nom>
const Table *tableDuNom(const Nom &nom)
{
    // Compares a QString or a Latin-1 view alike. The comparisons are case-sensitive, so the
    // caller must have lower-cased the name.
    if (nom == QLatin1String("symbol"))
        return &tableSymbol();
    if (nom == QLatin1String("wingdings"))
        return &tableWingdings();
    if (nom == QLatin1String("wingdings 2"))
        return &tableWingdings2();
    if (nom == QLatin1String("wingdings 3"))
        return &tableWingdings3();
    return nullptr;
}

} // namespace

// The bounds are the lengths of "symbol" (6) and "wingdings 2" (11). The upper one also keeps the
// copy below inside its 11-byte buffer, so a longer name added to tableDuNom() needs both
// enlarged.
const Table *table(const std::optional<QString> &police)
{
    // Lower-casing never shortens a name: any other length is none of the four.
    if (!police || police->size() < 6 || police->size() > 11)
        return nullptr;
    // Most names are plain ASCII: lower-cased here without making a string.
    char ascii[11];
    for (qsizetype i = 0; i < police->size(); ++i) {
        const char16_t u = police->at(i).unicode();
        if (u >= 0x80)
            return tableDuNom(police->toLower());
        // "W" (0x57) becomes 0x77, "w"; digits and spaces pass unchanged.
        ascii[i] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    // The buffer has no terminating zero, hence the explicit length. The view may die with this
    // call, since what is returned points to a static table.
    return tableDuNom(QLatin1StringView(ascii, police->size()));
}

// Returns nothing for a code without an entry, where convertir() would keep the character, so the
// caller can tell the two cases apart.
std::optional<QString> caractere(char32_t code, const std::optional<QString> &police)
{
    const Table *t = table(police);
    if (!t)
        return std::nullopt;
    if (const QString *e = entree(*t, code))
        return *e;
    return std::nullopt;
}

QString convertir(const QString &texte, const std::optional<QString> &police)
{
    const Table *t = table(police);
    if (!t)
        return texte;
    QString resultat;
    // Every character in the tables fits in one UTF-16 unit, so the result is as long as the input
    // and positions in the text stay valid.
    resultat.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size();) {
        const QChar c = texte.at(i);
        // A lone surrogate is kept as it is (one unit).
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
            resultat.append(texte.mid(i, 2));  // outside every table's range
            i += 2;
            continue;
        }
        if (const QString *e = entree(*t, c.unicode()))
            resultat.append(*e);
        else
            resultat.append(c);
        ++i;
    }
    return resultat;
}

std::optional<int> code(const QString &texte, const std::optional<QString> &police)
{
    const Table *t = table(police);
    if (!t)
        return std::nullopt;
    // The map runs in ascending order, which makes the first match the lowest code. The whole text
    // is compared: an empty string or two symbols together match nothing.
    for (const auto &[octet, valeur] : *t)
        if (valeur == texte)
            return 0xF000 + octet;
    return std::nullopt;
}

FontDescriptor policeAvecGlyphes(const QString &texte, const FontDescriptor &police)
{
    // Glyphs can only be looked up with a QGuiApplication; without one the font stays.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return police;
    // The resolved font is examined rather than the descriptor, because its family may be absent
    // and drawn with another face.
    const QRawFont brute = QRawFont::fromFont(Polices::resoudre(police));
    // An invalid raw font counts as lacking the glyphs. With a valid one, empty text keeps the
    // font.
    bool tous = brute.isValid();
    if (tous) {
        for (qsizetype i = 0; i < texte.size(); ++i) {
            char32_t point = texte.at(i).unicode();
            if (texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
                point = QChar::surrogateToUcs4(texte.at(i), texte.at(i + 1));
                ++i;
            }
            // One missing glyph moves the whole text to the fallback; the text is never split
            // between two fonts.
            if (!brute.supportsCharacter(uint(point))) {
                tous = false;
                break;
            }
        }
    }
    if (tous)
        return police;
    return policeDeSecours(police);
}

FontDescriptor policeDeSecours(const FontDescriptor &police)
{
    // The fallback is chosen by availability alone, without checking that it has the glyphs
    // wanted. Bold and italic are dropped from the descriptor; attributsDe() makes up for the bold
    // only.
    for (const QString &famille : famillesDeSecours())
        if (Polices::familleDisponible(famille))
            return FontDescriptor(famille, police.pointSize, false, false);
    return police;
}

namespace {

Attributes attributsDe(const FontDescriptor &choisie, const FontDescriptor &police)
{
    // Equality means no replacement took place, or that the font was already the regular fallback;
    // no stroke width is given then.
    if (choisie == police)
        return Attributes{{Attr::Font, choisie}};
    return Attributes{{Attr::Font, choisie},
                      {Attr::StrokeWidth, police.bold ? AttributeValue(epaisseurGras) : AttributeValue(0)}};
}

} // namespace

Attributes attributs(const QString &texte, const FontDescriptor &police)
{
    return attributsDe(policeAvecGlyphes(texte, police), police);
}

Attributes attributsDeSecours(const FontDescriptor &police)
{
    return attributsDe(policeDeSecours(police), police);
}

// Recognises what attributsDe() produces for a bold font: a width of -4 in a fallback family. A
// width of 0, or a negative one in another family, gives false.
bool grasSimule(const Attributes &a)
{
    const AttributeValue police = a.value(Attr::Font);
    if (!police.isFont() || !estPoliceDeSecours(police.font()))
        return false;
    const AttributeValue trait = a.value(Attr::StrokeWidth);
    return trait.isNumber() && trait.toDouble() < 0;
}

bool estPoliceDeSecours(const QString &famille)
{
    return famillesDeSecours().contains(famille);
}

bool estPoliceDeSecours(const FontDescriptor &police)
{
    return estPoliceDeSecours(police.family);
}

// At 11 points this gives 7.48 above the baseline and 2.2 below, 9.68 in all, less than the point
// size.
Metriques metriquesDeSecours(double taille)
{
    return Metriques{0.68 * taille, 0.2 * taille, 0};
}

Metriques metriquesDeSecours(const FontDescriptor &police)
{
    return metriquesDeSecours(police.pointSize);
}

// Covers the outlined suits as well as the filled ones. Each is a single UTF-16 unit, so no
// surrogate pair has to be considered.
bool estCouleurDeCarte(char16_t unite)
{
    return unite >= 0x2660 && unite <= 0x2667;
}

}  // namespace Symboles
