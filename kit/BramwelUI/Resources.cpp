/*
 * Finds the kit's resource directory, lists and registers its fonts, and supplies the kit's own
 * texts. The font code goes through resourceBundlePath, which registers the compiled-in resources
 * before it searches and keeps the result for later calls; kitString stands apart and reads a
 * built-in table.
 */
#include "kit/BramwelUI/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

// Resources compiled into a static library need an explicit initialisation,
// outside any namespace.
static void initKitResources()
{
    Q_INIT_RESOURCE(bramwelui);
}

namespace BramwelUI {

QString locateBundle(const QString &name)
{
    QStringList places{QStringLiteral(":")};
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        places << app + QStringLiteral("/Resources") << app;
    }
    // Compiled-in resources win over the disk, and Resources beside the executable wins over the
    // executable's own directory. An empty string means that none of them has it.
    for (const QString &place : places) {
        const QString candidate = place + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isDir()) return candidate;
    }
    return QString();
}

QString resourceBundlePath()
{
    // Worked out once, an empty result included: the places on disk count only if the application
    // object exists by the first call.
    static const QString path = [] {
        initKitResources();
        return locateBundle(QStringLiteral("Bramwel_BramwelUI.bundle"));
    }();
    return path;
}

namespace DevFlags {
bool isRunningTests()
{
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath")
        || qEnvironmentVariableIsSet("VELMORA_TESTS");
}
} // namespace DevFlags

namespace BundledFonts {

// The order is bundle, resource root, application directory, by name within each; a file name
// present in two places is listed twice.
QStringList fontFiles()
{
    QStringList files;
    auto collect = [&files](const QString &dir, const QStringList &patterns) {
        if (dir.isEmpty()) return;
        QDir d(dir);
        if (!d.exists()) return;
        const QStringList names = d.entryList(patterns, QDir::Files, QDir::Name);
        for (const QString &n : names) files << d.filePath(n);
    };
    const QString bundle = resourceBundlePath();
    if (!bundle.isEmpty())
        collect(bundle + QStringLiteral("/Fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
    collect(QStringLiteral(":/"), {QStringLiteral("*.ttf")});
    if (QCoreApplication::instance())
        collect(QCoreApplication::applicationDirPath(), {QStringLiteral("*.ttf")});
    return files;
}

int registerFonts()
{
    const QStringList files = fontFiles();
    int n = 0;
    for (const QString &f : files)
        if (QFontDatabase::addApplicationFont(f) >= 0) ++n;   // errors of single files are not reported
    return n;
}

} // namespace BundledFonts

QString kitString(const char *key)
{
    static const QHash<QByteArray, QString> table = {
        {"notices.close", QStringLiteral("Fermer")},
        {"notices.reveal", QStringLiteral("Afficher dans le dossier")},
    };
    // The French text is itself the source text for the translation, so "notices.close" gives
    // "Fermer" when no translation is found; an unknown key comes back as it is.
    const QString fr = table.value(QByteArray(key));
    if (fr.isEmpty()) return QString::fromUtf8(key);
    return QCoreApplication::translate("BramwelUI", fr.toUtf8().constData());
}

} // namespace BramwelUI
