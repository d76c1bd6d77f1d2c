/*
 * Finds out whether the user's desktop settings ask for less motion. Sources::system() lists the
 * settings files under the XDG configuration folders, and reduced() puts one question to three
 * readers, one for GSettings and two for INI-like files. A reader answers true when animations are
 * on, false when they are off, and nothing when its settings say nothing, so an absent desktop has
 * no vote. reduced() then turns the answers round: true means that animations are off somewhere.
 * No state is kept between calls.
 */
#include "platform/ui/DesktopMotion.h"

// GLib's headers name struct members "signals", which Qt's keywords would turn into a macro.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include <QDir>
#include <QFile>

#include <cmath>

namespace DesktopMotion {

namespace {

// The value of `key` in the group `[group]` of an INI-like file (GTK's settings.ini, KDE's
// kdeglobals), or none. Only plain "key=value" lines are read; spaces around either are dropped.
std::optional<QString> iniValue(const QString &path, const QString &group, const QString &key)
{
    QFile f(path);
    // Settings files are small; anything much larger is not one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return std::nullopt;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    std::optional<QString> value;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Split at the first '=', so "key=a=b" gives "a=b"; a line that starts with '=' has no key
        // and is passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            value = line.mid(eq + 1).trimmed();  // the last one in the file wins, as for GTK and KDE
    }
    return value;
}

std::optional<bool> gtkEnablesAnimations(const QStringList &files)
{
    for (const QString &file : files) {
        const std::optional<QString> v = iniValue(file, QStringLiteral("Settings"), QStringLiteral("gtk-enable-animations"));
        if (!v)
            continue;
        // A value that is none of the four words below counts as absent, and the next file is
        // asked.
        const QString s = v->toLower();
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
    }
    return std::nullopt;
}

std::optional<bool> kdeEnablesAnimations(const QStringList &files)
{
    for (const QString &file : files) {
        const std::optional<QString> v = iniValue(file, QStringLiteral("KDE"), QStringLiteral("AnimationDurationFactor"));
        if (!v)
            continue;
        bool ok = false;
        const double factor = v->toDouble(&ok);
        // A factor of 0.5 still means animations, 0 means none. Text that is no finite number,
        // such as "nan", leaves the question to the next file.
        if (ok && std::isfinite(factor))
            return factor > 0;
    }
    return std::nullopt;
}

std::optional<bool> gnomeEnablesAnimations(const Sources &sources)
{
    if (!sources.gsettings)
        return std::nullopt;
    static const char *const schemaId = "org.gnome.desktop.interface";
    static const char *const key = "enable-animations";
    // Without the schema, GSettings would abort the process: look it up first.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema)
        return std::nullopt;
    std::optional<bool> enabled;
    // Reading a key that the schema lacks aborts the process as well, so it is looked for first.
    if (g_settings_schema_has_key(schema, key)) {
        GSettingsBackend *backend = nullptr;
        if (!sources.gsettingsKeyFile.isEmpty())
            backend = g_keyfile_settings_backend_new(QFile::encodeName(sources.gsettingsKeyFile).constData(), "/", nullptr);
        GSettings *settings = g_settings_new_full(schema, backend, nullptr);
        enabled = g_settings_get_boolean(settings, key) != FALSE;
        // The settings object holds its own reference to the backend, so both are released here.
        // The default schema source belongs to GLib and is not released; the schema looked up in
        // it is.
        g_object_unref(settings);
        if (backend)
            g_object_unref(backend);
    }
    g_settings_schema_unref(schema);
    return enabled;
}

}  // namespace

Sources Sources::system()
{
    Sources s;
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore relative paths, here as for the system folders below.
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    QStringList folders{home};
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString &d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            folders << d;
    for (const QString &d : std::as_const(folders)) {
        s.gtkSettingsFiles << d + QStringLiteral("/gtk-4.0/settings.ini") << d + QStringLiteral("/gtk-3.0/settings.ini");
        s.kdeGlobalsFiles << d + QStringLiteral("/kdeglobals");
    }
    return s;
}

std::optional<bool> reduced(const Sources &sources)
{
    std::optional<bool> result;
    // All three are read before the loop begins. One "off" settles it: GNOME on and KDE off gives
    // true, GTK on alone gives false, and three silent readers give none.
    for (const std::optional<bool> &enabled :
         {gnomeEnablesAnimations(sources), gtkEnablesAnimations(sources.gtkSettingsFiles),
          kdeEnablesAnimations(sources.kdeGlobalsFiles)}) {
        if (!enabled)
            continue;
        if (!*enabled)
            return true;
        result = false;
    }
    return result;
}

}  // namespace DesktopMotion
