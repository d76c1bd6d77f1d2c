#pragma once
// The theme module's colours (day / night pairs) and fonts: "Instrument Sans"
// and "Instrument Serif", carried in the module's folder "Polices".
#include "kit/BramwelUI/KitColor.h"

#include <QFont>
#include <QStringList>

namespace Zephane {
// Each is a kit colour: the day value in the light appearance, the night
// value in the dark one.
BramwelUI::Color encre();      // primary text and icons
BramwelUI::Color ardoise();    // secondary text
BramwelUI::Color nuage();      // soft fills
BramwelUI::Color neige();      // window, bar and panel background
BramwelUI::Color papier();     // cards, outlined pill
BramwelUI::Color filet();
BramwelUI::Color action();     // filled pill, selected controls
BramwelUI::Color surAction();  // text and icons on action()
// Names other parts of the app use.
inline BramwelUI::Color encreDouce() { return ardoise(); }
inline BramwelUI::Color fondDoux() { return nuage(); }
inline BramwelUI::Color fond() { return neige(); }
inline BramwelUI::Color fondCarte() { return papier(); }
inline BramwelUI::Color fondPilule() { return action(); }
inline BramwelUI::Color textePilule() { return surAction(); }
} // namespace Zephane

// A day/night colour from two 0xRRGGBB values.
BramwelUI::Color couleurJourNuit(std::uint32_t jour, std::uint32_t nuit);

namespace ZephanePolices {
// Root of the module's resources (":/Bramwel_BramwelZephane.bundle" when
// compiled in, else a folder of that name beside the executable); empty when
// none is found, which is not fatal.
QString dossierRessources();
// The .ttf files of the folder "Polices".
QStringList fichiers();
// Registers them for this process; nothing when there is none. Returns the
// number registered.
int inscrire();
inline int enregistrer() { return inscrire(); }
} // namespace ZephanePolices

// Serif face "InstrumentSerif-Regular" at a size (interface points).
QFont serifZephane(double taille);
// "Instrument Sans" at a size and weight, from the kit's font cache (BramwelUI::Font::cached).
QFont sansZephane(double taille, double poids);
QString cleSansZephane(double taille, double poids);
