#pragma once
// The user's settings: a thin wrapper over QSettings (organisation "nerolith", application
// "velmora") that keeps the type of what it stores. The file is a small JSON object, so a
// Boolean reads back as a Boolean, a string as a string and data as data: a caller can tell
// "false" stored as a string from false stored as a Boolean, as the settings model requires.
// Each write reaches the file at once (sync), so a setting survives a crash or a restart.
//
//   UserDefaults &d = UserDefaults::standard();
//   d.setBool(QStringLiteral("regleVisible"), false);
//   const QVariant v = d.object(QStringLiteral("regleVisible"));   // QMetaType::Bool
//
// Stored kinds: Bool, String, Data (QByteArray), numbers (Double, or LongLong when whole),
// lists and maps of these. A value that is none of these is left out when the file is read.
//
// A file that cannot be read as such a JSON object (a syntax error, another kind of JSON, more
// than MaxFileSize bytes) is kept beside under another name (setAsideFile(): "velmora.json"
// becomes "velmora.endommage.json", then "velmora.endommage-2.json", …) and the settings start
// from the defaults, so the first write loses nothing the user could still recover; the app
// tells the user. The file is private to the user (0600), and each write reaches the disk whole
// or leaves the previous file (a full disk never empties it). Everything runs on the thread
// that uses the object.

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class UserDefaults {
public:
    // The standard defaults of the application (organisation "nerolith", application
    // "velmora", user scope: under the user's configuration folder).
    UserDefaults();
    // The defaults kept in one given file (tests, tools). Two objects on one file share it.
    explicit UserDefaults(const QString &fichier);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The one standard instance of the process, made on first use.
    static UserDefaults &standard();

    // The value stored under key, with its stored type; invalid when there is none.
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const;

    void setBool(const QString &key, bool value) { setObject(key, value); }
    void setString(const QString &key, const QString &value) { setObject(key, value); }
    void setData(const QString &key, const QByteArray &value) { setObject(key, value); }
    // Stores any of the kinds above; an invalid value removes the key.
    void setObject(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Removes every key: the settings start again from the defaults.
    void clear();

    // Largest settings file read (bytes): a larger one is set aside as damaged.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    // The file the settings live in.
    QString fileName() const;
    // Where an unreadable settings file was kept when this object was made; empty when the file
    // was readable (or absent).
    QString setAsideFile() const { return m_setAside; }
    // QSettings' status after the last read or write (FormatError for an unreadable file).
    QSettings::Status status() const;

    // The QSettings format of the file (JSON), registered once for the process.
    static QSettings::Format format();

private:
    void open(const std::function<std::unique_ptr<QSettings>()> &make);

    std::unique_ptr<QSettings> m_settings;
    QString m_setAside;
};
