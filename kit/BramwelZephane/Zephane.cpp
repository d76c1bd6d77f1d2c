/*
 * Supplies the theme's day/night colours and its two font faces. Each colour accessor builds its
 * pair on the first call and hands out copies of it afterwards. The font files take one path:
 * dossierRessources() finds the module's folder, fichiers() lists what it holds, and inscrire()
 * registers those files with Qt. The two font makers ask for a family by name only, so inscrire()
 * has to run first for the carried faces to be found.
 */
#include "kit/BramwelZephane/Zephane.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <cmath>

static void initZephaneResources()
{
    // The macro cannot be used inside a namespace, hence this function at global scope.
    Q_INIT_RESOURCE(bramwelzephane);
}

using BramwelUI::Color;

BramwelUI::Color couleurJourNuit(std::uint32_t jour, std::uint32_t nuit)
{
    return Color(Tokens::ThemedColor(Tokens::RGB(jour, 1), Tokens::RGB(nuit, 1)));
}

namespace Zephane {
Color encre() { static const Color c = couleurJourNuit(0x18191B, 0xEEF0F6); return c; }
Color ardoise() { static const Color c = couleurJourNuit(0x5C5D61, 0xA3A9BA); return c; }
Color nuage() { static const Color c = couleurJourNuit(0xEEF0EE, 0x1D2333); return c; }
Color neige() { static const Color c = couleurJourNuit(0xFAFBFA, 0x0D111C); return c; }
Color papier() { static const Color c = couleurJourNuit(0xFFFFFF, 0x161B28); return c; }
Color filet() { static const Color c = couleurJourNuit(0xEEF0EE, 0x252B3A); return c; }
Color action() { static const Color c = couleurJourNuit(0x18191B, 0xEEF0F6); return c; }
Color surAction() { static const Color c = couleurJourNuit(0xFFFFFF, 0x12141C); return c; }
} // namespace Zephane

namespace ZephanePolices {

QString dossierRessources()
{
    // Resolved once per process, an empty result included. The resources are initialised before
    // the search so that a compiled-in folder can be found.
    static const QString path = [] {
        initZephaneResources();
        return BramwelUI::locateBundle(QStringLiteral("Bramwel_BramwelZephane.bundle"));
    }();
    return path;
}

QStringList fichiers()
{
    QStringList out;
    const QString root = dossierRessources();
    if (root.isEmpty()) return out;
    QDir d(root + QStringLiteral("/Polices"));
    for (const QString &n : d.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        out << d.filePath(n);
    return out;
}

int inscrire()
{
    int n = 0;
    for (const QString &f : fichiers())
        if (QFontDatabase::addApplicationFont(f) >= 0) ++n;
    return n;
}

} // namespace ZephanePolices

QFont serifZephane(double taille)
{
    QFont f(QStringLiteral("Instrument Serif"));
    f.setStyleName(QStringLiteral("Regular"));
    BramwelUI::Font::setInterfaceSize(f, taille);
    return f;
}

QString cleSansZephane(double taille, double poids)
{
    return BramwelUI::Font::cacheKey(taille, poids);
}

QFont sansZephane(double taille, double poids)
{
    return BramwelUI::Font::cached(QStringLiteral("Instrument Sans"), taille, poids);
}
