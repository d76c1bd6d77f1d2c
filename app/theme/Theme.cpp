/*
 * Holds the app's palettes, skies and family colours, and puts the theme in force at start-up. The
 * palette and sky functions build one shared object on first call and hand out a constant
 * reference to it. Family colours come from two parallel tables, light and dark, read through a
 * clamped index and joined into one colour that follows the appearance.
 */
#include "app/theme/Theme.h"

#include "kit/BramwelUI/Resources.h"
#include "kit/BramwelZephane/Zephane.h"

const Tokens::BrandPalette &paletteMatin()
{
    using Tokens::RGB;
    static const Tokens::BrandPalette p(QStringLiteral("Matin"), RGB(0x123C3E, 1), RGB(0xEEF0EE, 1),
                                        RGB(0x5FBFAE, 1), RGB(0x161B28, 1), RGB(0x161B28, 1),
                                        RGB(0x0D111C, 1), RGB(0xA3A9BA, 1));
    return p;
}

const Ciel &cielMatin()
{
    static const Ciel c({0xDCF1E9, 0xF5F0DA, 0xF8E1D3}, 0x5FBFAE, 0xF0A07E, 0xCDEBE0, 0x2F5250);
    return c;
}

const Ciel &cielDocument()
{
    static const Ciel c({0xE3E9F8, 0xECE4F7, 0xF7E4EC}, 0x7FA6E8, 0x9D8CF0, 0xDCE7F8, 0x22304A);
    return c;
}

const Ciel &cielGalerie()
{
    static const Ciel c({0xF9E6D6, 0xF4E2EC, 0xE4E3F8}, 0xF0A07E, 0x9D8CF0, 0xFBDDCB, 0x3A2E33);
    return c;
}

const QVector<QColor> &cielBulle()
{
    static const QVector<QColor> c = {
        BramwelUI::toQColor(Tokens::RGB(0xB2E5D6, 1)),
        BramwelUI::toQColor(Tokens::RGB(0xEFE9C4, 1)),
        BramwelUI::toQColor(Tokens::RGB(0xF4CDB6, 1)),
    };
    return c;
}

BramwelUI::Color fondPages()
{
    return Zephane::nuage();
}

// A family must keep the same position in both tables, or its light colour is paired with another
// family's dark one.
static constexpr std::uint32_t kJour[nombreFamilles] = {0xFBDDCB, 0xE6E0FA, 0xDCE7F8, 0xD8EEDD, 0xF8DCE8, 0xE6E8E6};
static constexpr std::uint32_t kNuit[nombreFamilles] = {0x3A2E33, 0x2C2A45, 0x22304A, 0x213A35, 0x3A2738, 0x262C3A};

std::uint32_t couleurFamilleJour(int index)
{
    // Index 9 becomes 5 and −1 becomes 0, so no index reads outside the table.
    return kJour[qBound(0, index, nombreFamilles - 1)];
}

std::uint32_t couleurFamilleNuit(int index)
{
    return kNuit[qBound(0, index, nombreFamilles - 1)];
}

BramwelUI::Color couleurFamille(int index)
{
    return couleurJourNuit(couleurFamilleJour(index), couleurFamilleNuit(index));
}

void installerTheme()
{
    Tokens::brand() = paletteMatin();
    Tokens::neutres() = Tokens::Neutres::zephane();
    BramwelUI::BundledFonts::registerFonts();
    ZephanePolices::inscrire();
}
