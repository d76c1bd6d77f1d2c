/*
 * Loads the .ttf files of a bundled folder into Qt's font database once per process, and turns
 * requested family names into families that can be drawn. Loading happens on first need and is put
 * off until a QGuiApplication exists. With one, a descriptor goes from resoudre() to
 * familleResolue(), which tries names, equivalents, a closest match and a fallback in turn;
 * nomAffiche() runs the same search to label a family. The registered list and the cache of
 * matches are shared between threads, each under its own mutex.
 */
#include "Word/polices/Polices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPair>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cmath>

namespace Polices {

namespace {

QMutex verrouEnregistrement;
// Set only after the loading loop ends, so a true value read without the lock means that loading
// is over.
std::atomic<bool> enregistre{false};
QStringList familles;  // guarded by verrouEnregistrement

bool applicationGraphique()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

// Applied by police() without asking whether the original is installed, whereas familleResolue()
// turns to equivalentesMachine() only after the name itself has failed.
const QHash<QString, QString> &substitutions()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Calibri"), QStringLiteral("Carlito")},
        {QStringLiteral("Calibri Light"), QStringLiteral("Carlito")},
        {QStringLiteral("Cambria"), QStringLiteral("Caladea")},
    };
    return table;
}

// Written out instead of inverted from substitutions(), where Carlito stands for two names: here
// it has to lead back to one, Calibri.
const QHash<QString, QString> &substitutionsInverses()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("Carlito"), QStringLiteral("Calibri")},
        {QStringLiteral("Caladea"), QStringLiteral("Cambria")},
    };
    return table;
}

// The first existing folder wins, and the result is empty when none exists. Without an application
// object the two candidates relative to the executable are left out, since applicationDirPath()
// needs one.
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
    // An empty path must stop here: QDir would take it as the current directory.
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
    // Held for the whole load: a second caller waits here, then finds the flag set on the recheck
    // and does not add the fonts twice.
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
    // Called before locking, since enregistrer() takes the same non-recursive mutex and would
    // deadlock under it.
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

// Takes only size and bold from the source; its family is ignored and italic is always dropped.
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

// Asks Qt which family it would pick for the name, guided by the genre, and caches the answer per
// lower-cased name and genre. Empty means no useful match; that answer is cached too.
QString correspondance(const QString &famille, Genre genre)
{
    if (famille.isEmpty() || !applicationGraphique())
        return QString();
    enregistrer();
    static QMutex verrou;
    static QHash<QPair<QString, int>, QString> connues;
    const QPair<QString, int> cle(famille.toLower(), int(genre));
    {
        // The lock covers the lookup only, so two threads may both work out a missing key; the
        // later insert just overwrites the earlier one.
        QMutexLocker l(&verrou);
        const auto it = connues.constFind(cle);
        if (it != connues.constEnd())
            return *it;
    }
    QFont::StyleHint indice = QFont::AnyStyle;
    switch (genre) {
    case Genre::serif: indice = QFont::Serif; break;
    case Genre::sansSerif: indice = QFont::SansSerif; break;
    case Genre::chasseFixe: indice = QFont::Monospace; break;
    case Genre::script: indice = QFont::Cursive; break;
    case Genre::fantaisie: indice = QFont::Fantasy; break;
    case Genre::inconnu: break;
    }
    QFont demande(famille);
    demande.setStyleHint(indice);
    QString choix = QFontInfo(demande).family();
    // With no genre as a hint, the answer counts only if it differs from what a made-up name gets;
    // otherwise it is emptied, so that familleResolue() goes on to its fallback family.
    if (genre == Genre::inconnu) {
        // fontconfig gives this face to a name it does not know.
        static const QString generique = QFontInfo(QFont(QStringLiteral("velmora-famille-inconnue-5c1e"))).family();
        if (choix.compare(generique, Qt::CaseInsensitive) == 0)
            choix.clear();
    }
    QMutexLocker l(&verrou);
    connues.insert(cle, choix);
    return choix;
}

QStringList nomsDeFamille(const QString &famille)
{
    QStringList noms;
    for (const QString &n : famille.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString nom = n.trimmed();
        if (!nom.isEmpty())
            noms.append(nom);
    }
    return noms;
}

// Each name is tried fully before the next: itself, its equivalent, then the alternative name from
// its description and that name's equivalent. For "Arial;Courier" where only Liberation Sans and
// Courier are available, Arial fails, its equivalent succeeds, and Courier is never tried.
QString familleResolue(const FontDescriptor &p, const std::function<bool(const QString &)> &disponible,
                       const Correspondance &choix)
{
    // A name missing from the table of equivalents comes back as an empty string, rejected here
    // without calling disponible.
    const auto essayer = [&](const QString &c) { return !c.isEmpty() && disponible(c); };
    const auto &equivalentes = equivalentesMachine();
    // A list of alternatives ("Liberation Serif;Times New Roman") is tried name after name.
    const QStringList noms = nomsDeFamille(p.family);
    for (const QString &nom : noms) {
        for (const QString &c : {nom, equivalentes.value(nom)})
            if (essayer(c))
                return c;
        const std::optional<DescriptionPolice> decrite = description(nom);
        if (decrite && !decrite->nomAlternatif.isEmpty())
            for (const QString &c : {decrite->nomAlternatif, equivalentes.value(decrite->nomAlternatif)})
                if (essayer(c))
                    return c;
    }
    // Only the first name is offered to choix, and a non-empty answer is taken without asking
    // disponible.
    if (choix && !noms.isEmpty()) {
        const std::optional<DescriptionPolice> decrite = description(noms.constFirst());
        const QString c = choix(noms.constFirst(), decrite ? decrite->genre() : Genre::inconnu);
        if (!c.isEmpty())
            return c;
    }
    const QString secours = QString::fromLatin1(familleDeSecours);
    for (const QString &c : {secours, equivalentes.value(secours)})
        if (essayer(c))
            return c;
    return QString();
}

QString nomAffiche(const QString &famille, const std::function<bool(const QString &)> &disponible,
                   const Correspondance &choix)
{
    const QStringList noms = nomsDeFamille(famille);
    if (noms.isEmpty())
        return famille;
    const auto &inverses = substitutionsInverses();
    const QString demandee = inverses.value(noms.constFirst(), noms.constFirst());
    const QString dessinee = familleResolue(FontDescriptor(famille, 12, false, false), disponible, choix);
    // The drawn family is added only when it differs from the one asked. "Carlito" drawn as itself
    // maps to "Calibri" on both sides and shows "Calibri"; "Calibri Light" drawn with Carlito
    // compares "Calibri" with "Calibri Light" and shows "Calibri Light (Carlito)".
    if (dessinee.isEmpty() || inverses.value(dessinee, dessinee).compare(demandee, Qt::CaseInsensitive) == 0)
        return demandee;
    return QStringLiteral("%1 (%2)").arg(demandee, dessinee);
}

QString nomAffiche(const QString &famille)
{
    return nomAffiche(famille, [](const QString &f) { return familleDisponible(f); },
                      [](const QString &f, Genre g) { return correspondance(f, g); });
}

QString familleResolue(const FontDescriptor &p)
{
    return familleResolue(p, [](const QString &f) { return familleDisponible(f); },
                          [](const QString &f, Genre g) { return correspondance(f, g); });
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
    // Nothing matched, not even the fallback family: the system's general font is used, upright
    // and not bold whatever the descriptor asks.
    if (famille.isEmpty()) {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setBold(false);
        f.setItalic(false);
    } else {
        f = QFont(famille);
        f.setBold(p.bold);
        f.setItalic(p.italic);
    }
    // A zero, negative, infinite or NaN size is skipped and the font keeps the size it has,
    // because setPointSizeF() needs a positive value.
    if (std::isfinite(p.pointSize) && p.pointSize > 0)
        f.setPointSizeF(p.pointSize);
    return f;
}

}  // namespace Polices
