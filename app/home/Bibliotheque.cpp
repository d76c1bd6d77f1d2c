/*
 * Keeps the list of blocks in step with a folder of block files. Saving turns a name and a
 * filtered text into CBOR bytes, writes them under a new UUID and calls charger; deleting removes
 * the file and calls charger too. charger reads the folder, skips what lireFichier refuses, sorts
 * the rest and replaces m_blocs in one assignment before it emits blocsChanged. References into
 * blocs() therefore last only until the next reload.
 */
#include "app/home/Bibliotheque.h"

#include "app/editor/MarquesDocument.h"
#include "platform/file/AtomicFile.h"
#include "platform/text/TextArchive.h"

#include <QCborMap>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>

namespace {

// Without the dot, as QFileInfo::suffix() gives it; the code that builds a file name adds the dot
// itself.
const QString Extension = QStringLiteral("bloc");
const QString CleNom = QStringLiteral("nom");
const QString CleContenu = QStringLiteral("contenu");
// The folder and its files are readable by their owner only.
constexpr QFileDevice::Permissions DossierPrive = AtomicFile::Private | QFileDevice::ExeOwner;

// The kinds of attribute values a block keeps: those the text archive stores. References to
// objects of one document (tracked changes, section ends, editor objects) are left behind.
bool genreAdmis(AttributeValue::Type genre)
{
    switch (genre) {
    case AttributeValue::Bool:
    case AttributeValue::Int:
    case AttributeValue::Double:
    case AttributeValue::String:
    case AttributeValue::Color:
    case AttributeValue::Font:
    case AttributeValue::Url:
    case AttributeValue::Paragraph:
    case AttributeValue::Attachment:
        return true;
    case AttributeValue::Invalid:
    case AttributeValue::Object:
        break;
    }
    return false;
}

// The whole file, or none when it is larger than cap or cannot be read. A file of exactly cap
// bytes is accepted.
std::optional<QByteArray> lireAuPlus(const QString &chemin, qint64 cap)
{
    const QFileInfo info(chemin);
    // isFile() turns away folders and special files before open.
    if (!info.isFile() || info.size() > cap)
        return std::nullopt;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than cap is asked for: a file that grew after the size check then gives cap +
    // 1 bytes and is refused, not silently cut.
    QByteArray octets = f.read(cap + 1);
    if (octets.size() > cap || f.error() != QFileDevice::NoError)
        return std::nullopt;
    return octets;
}

}  // namespace

Bibliotheque::Bibliotheque(const QString &dossier, QObject *parent) : QObject(parent), m_dossier(dossier)
{
    // The user's blocks are the user's alone, those written by earlier versions too.
    if (QFileInfo(m_dossier).isDir())
        QFile::setPermissions(m_dossier, DossierPrive);
    // No one can be connected yet, so this first blocsChanged reaches nobody; an owner reads
    // blocs() after construction.
    charger();
}

Bibliotheque &Bibliotheque::partagee()
{
    // The path is fixed by the first call, so the application's name must be set before it. The
    // object is never deleted.
    static Bibliotheque *b = new Bibliotheque(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Blocs")));
    return *b;
}

QString Bibliotheque::dossier() const
{
    if (!QFileInfo(m_dossier).isDir() && QDir().mkpath(m_dossier))
        QFile::setPermissions(m_dossier, DossierPrive);
    return m_dossier;
}

AttributedString Bibliotheque::contenuPourBloc(const AttributedString &texte)
{
    MutableAttributedString s(sansMarquesDuDocument(texte));
    // Gathered first and removed after the loop, because removing an attribute can change the runs
    // the loop is counting. Only the attribute goes; the characters under it stay.
    QList<std::pair<QString, Range>> refuses;
    for (int i = 0; i < s.runCount(); ++i) {
        const Attributes &a = s.runAttributes(i);
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!genreAdmis(it.value().type()))
                refuses.append({it.key(), s.runRange(i)});
    }
    for (const auto &[cle, plage] : refuses)
        s.removeAttribute(cle, plage);
    return s.copy();
}

std::optional<QByteArray> Bibliotheque::ecrireFichier(const QString &nom, const AttributedString &contenu)
{
    const std::optional<QCborValue> texte = TextArchive::toCbor(contenuPourBloc(contenu));
    if (!texte)
        return std::nullopt;
    QCborMap fichier;
    fichier[CleNom] = nom;
    fichier[CleContenu] = *texte;
    QByteArray octets = QCborValue(fichier).toCbor();
    if (octets.size() > TailleMaximale)
        return std::nullopt;  // it could not be read back
    return octets;
}

std::optional<Bibliotheque::Lu> Bibliotheque::lireFichier(const QByteArray &octets)
{
    if (octets.isEmpty() || octets.size() > TailleMaximale)
        return std::nullopt;
    QCborParserError erreur;
    const QCborValue racine = QCborValue::fromCbor(octets, &erreur);
    // The offset test refuses bytes left over after a complete CBOR value.
    if (erreur.error != QCborError::NoError || erreur.offset != octets.size() || !racine.isMap())
        return std::nullopt;
    const QCborMap fichier = racine.toMap();
    // With exactly two entries, finding both keys below proves there is no third. A missing key
    // gives an undefined value, which fails the type tests.
    if (fichier.size() != 2)
        return std::nullopt;
    const QCborValue nom = fichier.value(CleNom);
    const QCborValue contenu = fichier.value(CleContenu);
    if (!nom.isString() || !contenu.isMap())
        return std::nullopt;
    const std::optional<AttributedString> texte = TextArchive::fromCbor(contenu);
    if (!texte)
        return std::nullopt;
    // Filtered again, since the file may not have come from ecrireFichier.
    return Lu{nom.toString(), contenuPourBloc(*texte)};
}

void Bibliotheque::charger()
{
    QList<Bloc> utilisateur;
    const QDir dir(dossier());
    for (const QString &entree : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        const QFileInfo info(dir.filePath(entree));
        // A file named just ".bloc" has the suffix "bloc" and an empty base name, hence the second
        // test. completeBaseName() keeps inner dots: "a.b.bloc" gives the id "a.b", from which
        // supprimer builds the same file name again.
        if (info.suffix() != Extension || info.completeBaseName().isEmpty())
            continue;
        const std::optional<QByteArray> octets = lireAuPlus(info.filePath(), TailleMaximale);
        if (!octets)
            continue;
        std::optional<Lu> lu = lireFichier(*octets);
        if (!lu)
            continue;
        utilisateur.append(Bloc{info.completeBaseName(), lu->nom, lu->contenu, false});
    }
    QCollator ordre{QLocale(QLocale::French, QLocale::France)};
    // Blocks whose names compare equal keep the order in which the folder listed them.
    std::stable_sort(utilisateur.begin(), utilisateur.end(),
                     [&](const Bloc &a, const Bloc &b) { return ordre.compare(a.nom, b.nom) < 0; });
    m_blocs = blocsFournis() + utilisateur;
    emit blocsChanged();
}

void Bibliotheque::enregistrer(const QString &nom, const AttributedString &contenu)
{
    const std::optional<QByteArray> octets = ecrireFichier(nom, contenu);
    if (!octets)
        return;
    // The name is stored inside the file only, so two blocks may share a name and a name may hold
    // characters a file name cannot.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    AtomicFile::write(QDir(dossier()).filePath(id + QLatin1Char('.') + Extension), *octets, AtomicFile::Private);
    charger();
}

void Bibliotheque::supprimer(const Bloc &bloc)
{
    if (bloc.fourni)
        return;
    // Only a file of the folder itself: an id never names a path.
    if (!bloc.id.isEmpty() && !bloc.id.contains(QLatin1Char('/')) && !bloc.id.contains(QLatin1Char('\\')))
        QFile::remove(QDir(dossier()).filePath(bloc.id + QLatin1Char('.') + Extension));
    // bloc may be an element of m_blocs, which this call replaces: it must not be read afterwards.
    charger();
}
