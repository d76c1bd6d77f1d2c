/*
 * Teaches QSettings a JSON file format and builds the settings object on it. QSettings calls lire
 * to fill its map from the file and ecrire to save it; these convert value by value through
 * depuisJson and versJson. Both constructors go through open(), which tests the status left by
 * lire, moves a refused file aside and builds a second QSettings, then restricts the permissions
 * of the file. The setters change that one QSettings and sync it before they return.
 */
#include "platform/ui/UserDefaults.h"

#include "platform/file/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace {

// Data is written as an object with this one key and the bytes in base64.
const QString cleDonnees = QStringLiteral("@data");

// Converts by the stored type and calls itself for lists and maps. A JSON null stands for a value
// that cannot be written: ecrire leaves such a key out, but inside a list the null stays, so the
// elements after it keep their positions.
QJsonValue versJson(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{cleDonnees, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no form for NaN or the infinities, so they become null.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue();
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray a;
        // toList() also turns a QStringList into variants, so one loop serves both types; either
        // one reads back as a QVariantList.
        for (const QVariant &e : v.toList())
            a.append(versJson(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            o.insert(it.key(), versJson(it.value()));
        return o;
    }
    default:
        // Another type is kept as text when QVariant can convert it: a QUrl, for instance, reads
        // back as a string.
        return v.canConvert<QString>() ? QJsonValue(v.toString()) : QJsonValue();
    }
}

QVariant depuisJson(const QJsonValue &j)
{
    switch (j.type()) {
    case QJsonValue::Bool:
        return j.toBool();
    case QJsonValue::String:
        return j.toString();
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // JSON has a single number type, so whole values are recognised here: 3.0 gives the
        // integer 3, while 2.5 stays a double. The bound is 2^53, from which a double no longer
        // holds every integer exactly.
        if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return qlonglong(d);
        return d;
    }
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue &e : j.toArray())
            l.append(depuisJson(e));
        return l;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        // Only an object with this single key and a string under it is data: the bytes "abc" are
        // stored as {"@data": "YWJj"}. With a second key, or a number under this one, the object
        // is read as a map.
        if (o.size() == 1 && o.contains(cleDonnees) && o.value(cleDonnees).isString())
            return QByteArray::fromBase64(o.value(cleDonnees).toString().toLatin1());
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), depuisJson(it.value()));
        return m;
    }
    default:
        return {};
    }
}

// Returning false is what gives QSettings the FormatError that open() looks for. The map is filled
// only once the whole document has parsed, so a refused file adds nothing to it.
bool lire(QIODevice &device, QSettings::SettingsMap &map)
{
    if (device.size() > UserDefaults::MaxFileSize)
        return false;
    // Asking for one byte more than the limit shows a file that is too long even when size() did
    // not tell.
    const QByteArray octets = device.read(UserDefaults::MaxFileSize + 1);
    if (octets.size() > UserDefaults::MaxFileSize)
        return false;
    // An empty file counts as valid and without settings; rendrePrive creates exactly such a file,
    // which must not be set aside at the next start.
    if (octets.trimmed().isEmpty())
        return true;
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(octets, &erreur);
    if (erreur.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QVariant v = depuisJson(it.value());
        if (v.isValid())
            map.insert(it.key(), v);
    }
    return true;
}

bool ecrire(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject o;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QJsonValue j = versJson(it.value());
        if (!j.isNull() && !j.isUndefined())
            o.insert(it.key(), j);
    }
    const QByteArray octets = QJsonDocument(o).toJson(QJsonDocument::Indented);
    // A short write counts as a failure, like an error (-1).
    if (device.write(octets) != octets.size())
        return false;
    // QSettings commits its QSaveFile itself: the bytes are checked on the disk first, so that a
    // full disk never replaces the settings with an empty file.
    if (auto *fichier = qobject_cast<QFileDevice *>(&device))
        return bool(AtomicFile::flushToDisk(*fichier));
    return true;
}

// "velmora.json" → "velmora.endommage.json", then "velmora.endommage-2.json", … (the first free).
QString nomMisDeCote(const QString &fichier)
{
    const QFileInfo info(fichier);
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral(".endommage"));
    const QString suffixe = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString nom = base + suffixe;
    // exists() follows links and is false for one whose target is gone, so isSymLink() is needed
    // to treat that name as taken.
    for (int n = 2; QFileInfo::exists(nom) || QFileInfo(nom).isSymLink(); ++n)
        nom = base + QLatin1Char('-') + QString::number(n) + suffixe;
    return nom;
}

// The settings file is created private, and an older one made private; QSaveFile keeps the
// permissions of the file it replaces.
void rendrePrive(const QString &fichier)
{
    const QFileInfo info(fichier);
    // A link is left alone, and so are the permissions of its target.
    if (info.isSymLink())
        return;
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile f(fichier);
        // NewOnly makes the open fail if the file has appeared since the test above, so its
        // content is not truncated. The permissions are given at creation, so the file is never
        // there with wider ones.
        f.open(QIODevice::WriteOnly | QIODevice::NewOnly, AtomicFile::Private);
        return;
    }
    if ((info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                               | QFileDevice::WriteOther)) != 0)
        QFile::setPermissions(fichier, AtomicFile::Private);
}

} // namespace

QSettings::Format UserDefaults::format()
{
    // The static local makes the registration happen once; later calls return the same format.
    static const QSettings::Format f = QSettings::registerFormat(QStringLiteral("json"), lire, ecrire);
    return f;
}

UserDefaults::UserDefaults()
{
    open([] {
        return std::make_unique<QSettings>(format(), QSettings::UserScope, QStringLiteral("nerolith"),
                                           QStringLiteral("velmora"));
    });
}

UserDefaults::UserDefaults(const QString &fichier)
{
    open([&fichier] { return std::make_unique<QSettings>(fichier, format()); });
}

// Takes a factory instead of a ready object because QSettings may have to be built twice, the
// second time after the damaged file has left its place.
void UserDefaults::open(const std::function<std::unique_ptr<QSettings>()> &make)
{
    m_settings = make();
    const QString fichier = m_settings->fileName();
    if (m_settings->status() == QSettings::FormatError && QFileInfo(fichier).isFile()) {
        // Kept as it is for whoever wants to recover something from it; the settings start
        // afresh beside it.
        const QString aCote = nomMisDeCote(fichier);
        // The first QSettings is destroyed before its file moves. If renaming fails, a copy
        // followed by a removal is tried, and m_setAside is filled only when the original is gone
        // from its path.
        m_settings.reset();
        if (QFile::rename(fichier, aCote) || (QFile::copy(fichier, aCote) && QFile::remove(fichier)))
            m_setAside = aCote;
        m_settings = make();
    }
    rendrePrive(fichier);
}

UserDefaults::~UserDefaults() = default;

UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

QVariant UserDefaults::object(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    // A null QString in a QVariant is still valid, so setString with one stores an empty string
    // and does not remove the key.
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_settings->setValue(key, value);
    m_settings->sync();
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void UserDefaults::clear()
{
    m_settings->clear();
    m_settings->sync();
}

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

QSettings::Status UserDefaults::status() const
{
    return m_settings->status();
}
