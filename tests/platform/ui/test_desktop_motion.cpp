// The desktop's wish for less motion: GNOME's GSettings key, GTK's settings.ini and KDE's
// animation speed, each where present; any of them turning animations off asks for less.
#include "platform/ui/DesktopMotion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void ecrire(const QString &chemin, const QByteArray &texte)
{
    QDir().mkpath(chemin.section(QLatin1Char('/'), 0, -2));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texte);
}

TEST(DesktopMotion, EachDesktopsSettingAsksForLessMotionOrNot)
{
    struct Cas {
        const char *nom;
        QByteArray gnome;       // GSettings key file (empty: none)
        QByteArray gtk4, gtk3;  // settings.ini (empty: none)
        QByteArray kde;         // kdeglobals (empty: none)
        // nullopt when no source has anything to say, true for less motion, false for animations
        // kept.
        std::optional<bool> attendu;
    };
    // Two rules of precedence show here. Between GTK's files the first one holding the key
    // decides, so 1 in GTK 4 beats 0 in GTK 3; between desktops a single off wins, so KDE's 0
    // beats GNOME's true. A GNOME key file without the animation key counts as animations kept,
    // whereas GTK or KDE files without theirs count as silent.
    const Cas cas[] = {
        {"nothing says anything", {}, {}, {}, {}, std::nullopt},
        {"GNOME turns them off", "[org/gnome/desktop/interface]\nenable-animations=false\n", {}, {}, {}, true},
        {"GNOME keeps them", "[org/gnome/desktop/interface]\nenable-animations=true\n", {}, {}, {}, false},
        {"GNOME's other keys only", "[org/gnome/desktop/interface]\ncursor-size=48\n", {}, {}, {}, false},
        {"GTK 3 turns them off", {}, {}, "[Settings]\ngtk-theme-name=Adwaita\ngtk-enable-animations = false\n", {}, true},
        {"GTK 3 as a number", {}, {}, "[Settings]\ngtk-enable-animations=0\n", {}, true},
        {"GTK 4 keeps them over GTK 3", {}, "[Settings]\ngtk-enable-animations=1\n", "[Settings]\ngtk-enable-animations=0\n", {}, false},
        {"GTK's key in another group", {}, {}, "[Autre]\ngtk-enable-animations=false\n", {}, std::nullopt},
        {"KDE's speed at zero", {}, {}, {}, "[General]\nColorScheme=Breeze\n\n[KDE]\nAnimationDurationFactor=0\n", true},
        {"KDE's speed slowed", {}, {}, {}, "[KDE]\nAnimationDurationFactor=0.5\nSingleClick=false\n", false},
        {"KDE without a speed", {}, {}, {}, "[KDE]\nSingleClick=false\n", std::nullopt},
        {"one off is enough", "[org/gnome/desktop/interface]\nenable-animations=true\n", {}, {},
         "[KDE]\nAnimationDurationFactor=0\n", true},
    };
    for (const Cas &c : cas) {
        // A new folder for each row, so no settings file of an earlier row can answer for this
        // one.
        QTemporaryDir d;
        DesktopMotion::Sources s;
        s.gsettings = !c.gnome.isEmpty();
        s.gsettingsKeyFile = d.filePath(QStringLiteral("keyfile"));
        // Both paths are given even when a row writes neither file, so the rows also cover files
        // that don't exist.
        s.gtkSettingsFiles = {d.filePath(QStringLiteral("gtk-4.0/settings.ini")), d.filePath(QStringLiteral("gtk-3.0/settings.ini"))};
        s.kdeGlobalsFiles = {d.filePath(QStringLiteral("kdeglobals"))};
        if (!c.gnome.isEmpty())
            ecrire(s.gsettingsKeyFile, c.gnome);
        if (!c.gtk4.isEmpty())
            ecrire(s.gtkSettingsFiles[0], c.gtk4);
        if (!c.gtk3.isEmpty())
            ecrire(s.gtkSettingsFiles[1], c.gtk3);
        if (!c.kde.isEmpty())
            ecrire(s.kdeGlobalsFiles[0], c.kde);
        EXPECT_EQ(DesktopMotion::reduced(s), c.attendu) << c.nom;
    }
}

TEST(DesktopMotion, TheUsersFilesComeBeforeTheSystems)
{
    QTemporaryDir utilisateur, systeme;
    const QByteArray avant = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", utilisateur.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", systeme.path().toUtf8());
    // The environment is read in this call, so both variables point at the temporary folders just
    // around it.
    const DesktopMotion::Sources s = DesktopMotion::Sources::system();
    qputenv("XDG_CONFIG_HOME", avant);
    qputenv("XDG_CONFIG_DIRS", dirs);
    // Folder ranks before version: both of the user's GTK files come first, so a user's GTK 3 file
    // is listed ahead of the system's GTK 4 one.
    EXPECT_EQ(s.gtkSettingsFiles,
              QStringList({utilisateur.filePath(QStringLiteral("gtk-4.0/settings.ini")),
                           utilisateur.filePath(QStringLiteral("gtk-3.0/settings.ini")),
                           systeme.filePath(QStringLiteral("gtk-4.0/settings.ini")),
                           systeme.filePath(QStringLiteral("gtk-3.0/settings.ini"))}));
    EXPECT_EQ(s.kdeGlobalsFiles, QStringList({utilisateur.filePath(QStringLiteral("kdeglobals")),
                                              systeme.filePath(QStringLiteral("kdeglobals"))}));
    EXPECT_TRUE(s.gsettings);
    EXPECT_TRUE(s.gsettingsKeyFile.isEmpty());
}

}  // namespace
