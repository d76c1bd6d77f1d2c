#pragma once
// The app's colour constants on top of the kit and the theme module: its brand
// palette "Matin", its skies, the mascot's sky colours, the page-area
// background and the colours of the six template families; and the start-up
// step that installs them.
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelZephane/Ciel.h"

#include <QVector>

// The brand palette "Matin".
const Tokens::BrandPalette &paletteMatin();

// Skies of the framed header boxes.
const Ciel &cielMatin();      // home window, settings column (all tabs but Document)
const Ciel &cielDocument();   // settings column, Document tab
const Ciel &cielGalerie();    // template gallery

// Sky colours of the home window's mascot.
const QVector<QColor> &cielBulle();

// Background of the document window's page area.
BramwelUI::Color fondPages();

// Colours of the template families, by the position of the family in the
// order courrier, travail, reunions, quotidien, loisirs, ecrire (0…5).
inline constexpr int nombreFamilles = 6;
std::uint32_t couleurFamilleJour(int index);
std::uint32_t couleurFamilleNuit(int index);
// The family's colour, following the appearance. An index outside 0…5 gives
// the colour of the nearest family.
BramwelUI::Color couleurFamille(int index);

// Start-up of the theme, before any window is built: "Matin" becomes the
// active palette, the standard neutral set the override, and the fonts of the
// kit, of the app's resources and of the theme's "Polices" are registered.
void installerTheme();
