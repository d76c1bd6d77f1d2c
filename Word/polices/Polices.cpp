#include "Word/polices/Polices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cmath>

namespace Polices {

namespace {

QMutex verrouEnregistrement;
std::atomic<bool> enregistre{false};
QStringList familles;  // guarded by verrouEnregistrement

bool applicationGraphique()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

const QHash<QString, QString> &substitutions()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Calibri"), QStringLiteral("Carlito")},
        {QStringLiteral("Calibri Light"), QStringLiteral("Carlito")},
        {QStringLiteral("Cambria"), QStringLiteral("Caladea")},
    };
    return table;
}

const QHash<QString, QString> &substitutionsInverses()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Carlito"), QStringLiteral("Calibri")},
        {QStringLiteral("Caladea"), QStringLiteral("Cambria")},
    };
    return table;
}

QString dossier()
{
    QStringList candidats;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidats << app + QStringLiteral("/Polices")
                  << app + QStringLiteral("/../share/velmora/Polices");
    }
#ifdef VELMORA_POLICES_CONSTRUCTION
    candidats << QStringLiteral(VELMORA_POLICES_CONSTRUCTION);
#endif
    for (const QString &c : std::as_const(candidats)) {
        const QFileInfo info(c);
        if (info.isDir())
            return info.canonicalFilePath();
    }
    return QString();
}

QStringList fichiersPolices(const QString &chemin)
{
    if (chemin.isEmpty())
        return {};
    const QDir d(chemin);
    if (!d.exists())
        return {};
    QStringList resultat;
    const QFileInfoList entrees =
        d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &f : entrees)
        if (f.suffix() == QLatin1String("ttf"))
            resultat << f.absoluteFilePath();
    return resultat;
}

void enregistrer()
{
    if (enregistre.load(std::memory_order_acquire))
        return;
    // Without a QGuiApplication the font database is not available; try again later.
    if (!applicationGraphique())
        return;
    QMutexLocker verrou(&verrouEnregistrement);
    if (enregistre.load(std::memory_order_relaxed))
        return;
    for (const QString &fichier : fichiersPolices(dossier())) {
        const int id = QFontDatabase::addApplicationFont(fichier);  // a file that fails is ignored
        if (id < 0)
            continue;
        for (const QString &f : QFontDatabase::applicationFontFamilies(id))
            if (!familles.contains(f))
                familles << f;
    }
    enregistre.store(true, std::memory_order_release);
}

bool estEnregistre()
{
    return enregistre.load(std::memory_order_acquire);
}

QStringList famillesEnregistrees()
{
    enregistrer();
    QMutexLocker verrou(&verrouEnregistrement);
    return familles;
}

const QHash<QString, QString> &equivalentesMachine()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica Neue"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Calibri"), QStringLiteral("Carlito")},
        {QStringLiteral("Calibri Light"), QStringLiteral("Carlito")},
        {QStringLiteral("Cambria"), QStringLiteral("Caladea")},
    };
    return table;
}

FontDescriptor police(const std::optional<QString> &famille, double taille, bool gras, bool italique)
{
    enregistrer();
    QString nom;
    if (famille)
        nom = substitutions().value(*famille, *famille);
    else
        nom = QString::fromLatin1(familleParDefaut);
    return FontDescriptor(nom, taille, gras, italique);
}

FontDescriptor calibriEquivalente(const FontDescriptor &source)
{
    enregistrer();
    const QString calibri = QStringLiteral("Calibri");
    return FontDescriptor(substitutions().value(calibri, calibri), source.pointSize, source.bold, false);
}

bool familleDisponible(const QString &famille)
{
    if (famille.isEmpty() || !applicationGraphique())
        return false;
    enregistrer();
    const QStringList toutes = QFontDatabase::families();
    for (const QString &f : toutes)
        if (f.compare(famille, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString familleResolue(const FontDescriptor &p, const std::function<bool(const QString &)> &disponible)
{
    const QString secours = QString::fromLatin1(familleDeSecours);
    const QString candidats[] = {
        p.family,
        equivalentesMachine().value(p.family),
        secours,
        equivalentesMachine().value(secours),
    };
    for (const QString &c : candidats)
        if (!c.isEmpty() && disponible(c))
            return c;
    return QString();
}

QString familleResolue(const FontDescriptor &p)
{
    return familleResolue(p, [](const QString &f) { return familleDisponible(f); });
}

QFont resoudre(const FontDescriptor &p)
{
    QFont f;
    if (!applicationGraphique()) {
        // No font database without a QGuiApplication: the descriptor as it is.
        f.setFamily(p.family);
        f.setBold(p.bold);
        f.setItalic(p.italic);
        if (std::isfinite(p.pointSize) && p.pointSize > 0)
            f.setPointSizeF(p.pointSize);
        return f;
    }
    const QString famille = familleResolue(p);
    if (famille.isEmpty()) {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setBold(false);
        f.setItalic(false);
    } else {
        f = QFont(famille);
        f.setBold(p.bold);
        f.setItalic(p.italic);
    }
    if (std::isfinite(p.pointSize) && p.pointSize > 0)
        f.setPointSizeF(p.pointSize);
    return f;
}

}  // namespace Polices
