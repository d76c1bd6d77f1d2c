#pragma once
// Whether the desktop asks for less motion, as its own settings say:
// - GNOME's "enable-animations" of "org.gnome.desktop.interface" (GSettings), when that schema
//   is installed;
// - GTK's "gtk-enable-animations" in the [Settings] group of GTK 3's and GTK 4's settings.ini,
//   where desktops other than GNOME keep it;
// - KDE's animation speed, "AnimationDurationFactor" in the [KDE] group of kdeglobals, where KDE
//   is present (0: no animations).
// Files are read in the order given, the first that holds the key counting for its desktop.
// Qt itself reads none of these for applications (its effect flags say nothing of the user's
// wish where the platform theme sets none).
//
//   const std::optional<bool> moins = DesktopMotion::reduced(DesktopMotion::Sources::system());
//
// Any thread (nothing is cached; GSettings is read once per call).

#include <QString>
#include <QStringList>
#include <optional>

namespace DesktopMotion {

struct Sources {
    // GSettings: read from the desktop's own backend when true; from a key file laid out as
    // GLib's key-file backend keeps it ("[org/gnome/desktop/interface]", "enable-animations=false")
    // when gsettingsKeyFile is set (tests); not read when false.
    bool gsettings = true;
    QString gsettingsKeyFile;
    QStringList gtkSettingsFiles;  // settings.ini files, the one that counts most first
    QStringList kdeGlobalsFiles;   // kdeglobals files, the one that counts most first

    // This user's: the user's configuration folder (XDG_CONFIG_HOME, else ~/.config), then the
    // system's (XDG_CONFIG_DIRS, else /etc/xdg); GTK 4's settings before GTK 3's.
    static Sources system();
};

// True when one of the desktop's settings turns animations off; false when those that say
// anything keep them; none when nothing says anything.
std::optional<bool> reduced(const Sources &sources);

}  // namespace DesktopMotion
