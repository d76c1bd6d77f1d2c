/*
 * Keeps a .docx copy of each edited document in a folder owned by the running process, and
 * recovers the copies that ended processes left. Signals from the controller and its documents
 * mark changes; a timer round turns each mark into a note and a copy queued on the writing thread,
 * and a save, a close or a return to the saved state queues their removal behind them. One id per
 * document names both files, and a per-document counter tells a late write result that its copy
 * was withdrawn. At start-up the session folder and its lock must exist before old copies are
 * moved in; these then wait in a list until they are reopened or deleted.
 */
#include "app/shell/CopiesSecours.h"

#include "app/shell/TypesContenu.h"
#include "platform/ui/PlainText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUuid>

namespace {

// The free functions and the class share the translation context "CopiesSecours", so the texts of
// the box must be listed under that name in the translations.
QString texte(const char *francais)
{
    return QCoreApplication::translate("CopiesSecours", francais);
}

constexpr QFileDevice::Permissions Prive = AtomicFile::Private;
// A folder needs the owner's execute bit to be entered, hence 0700 where the files have 0600.
constexpr QFileDevice::Permissions DossierPrive = Prive | QFileDevice::ExeOwner;
// Largest note read back (a note is a few hundred bytes).
constexpr qint64 TailleNoteMax = 65536;

// mkpath also succeeds on a folder that is already there, so the rights are set again at each call
// and an existing folder with wider ones is narrowed.
bool creerDossierPrive(const QString &chemin)
{
    if (!QDir().mkpath(chemin))
        return false;
    return QFile::setPermissions(chemin, DossierPrive);
}

// Only the last suffix goes: "a.b.docx" gives "a.b". The result must match what cheminCopie and
// cheminNote were given, since the note is found again through it.
QString id(const QString &fichierCopie)
{
    return QFileInfo(fichierCopie).completeBaseName();
}

// A file's stamp in a note: numbers as decimal texts (a time in nanoseconds is past what a
// JSON number keeps exactly).
QJsonObject noteEtat(const FileStamp &e)
{
    // An unknown stamp becomes an empty object, which lireEtat turns back into a default
    // FileStamp.
    if (!e.isValid())
        return {};
    return {{QStringLiteral("appareil"), QString::number(e.device)},
            {QStringLiteral("inode"), QString::number(e.inode)},
            {QStringLiteral("taille"), QString::number(e.size)},
            {QStringLiteral("modifie"), QString::number(e.modifiedNs)}};
}

// Reads back what noteEtat wrote, all or nothing: a field that is missing or not a number leaves
// its ok at false, and the whole stamp is then dropped rather than half filled.
FileStamp lireEtat(const QJsonObject &o)
{
    FileStamp e;
    bool ok[4] = {};
    e.device = o.value(QStringLiteral("appareil")).toString().toULongLong(&ok[0]);
    e.inode = o.value(QStringLiteral("inode")).toString().toULongLong(&ok[1]);
    e.size = o.value(QStringLiteral("taille")).toString().toLongLong(&ok[2]);
    e.modifiedNs = o.value(QStringLiteral("modifie")).toString().toLongLong(&ok[3]);
    e.exists = ok[0] && ok[1] && ok[2] && ok[3];
    return e.exists ? e : FileStamp();
}

} // namespace

CopiesSecours::CopiesSecours(DocumentController &controleur, const QString &dossier, QObject *parent)
    : QObject(parent), m_controleur(controleur), m_dossier(QDir::cleanPath(dossier)),
      m_ecritures(std::make_unique<SaveQueue>())
{
    creerDossierPrive(m_dossier);
    // This session's folder and its lock, held while the process runs.
    const QString nom = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_session = m_dossier + QLatin1Char('/') + nom;
    creerDossierPrive(m_session);
    // The lock file lies beside the session folder, not in it: it does not keep the folder from
    // counting as empty, and it can still be held while the folder is deleted.
    m_verrou = std::make_unique<QLockFile>(m_session + QStringLiteral(".lock"));
    // Zero means that age alone does not make a lock stale; otherwise a session open for a long
    // time could lose its folder to another process. QLockFile still recognises the lock of a
    // process that no longer runs.
    m_verrou->setStaleLockTime(0);
    m_verrou->tryLock(0);

    // Needs m_session, as the old copies are moved into it.
    reprendreSessions();

    for (Document *d : m_controleur.documents())
        surveiller(d);
    connect(&m_controleur, &DocumentController::documentAdded, this, &CopiesSecours::surveiller);
    connect(&m_controleur, &DocumentController::documentRemoved, this, &CopiesSecours::oublier);
    connect(&m_controleur, &DocumentController::documentSaved, this, &CopiesSecours::apresEnregistrement);

    connect(&m_minuteur, &BramwelUI::ClockTimer::timeout, this, &CopiesSecours::copierMaintenant);
    m_minuteur.start(Intervalle);
}

CopiesSecours::~CopiesSecours()
{
    // Cut first, so that no signal from the controller reaches this object while its queue is
    // being taken down.
    disconnect(&m_controleur, nullptr, this, nullptr);
    // The copies asked for are written (or removed) to the end.
    m_ecritures.reset();
    // A session left with nothing in it goes with its lock.
    if (QDir(m_session).isEmpty())
        QDir().rmdir(m_session);
    // Released last: until then another process starting up skips this folder. If copies remain in
    // it, the free lock is what lets the next start take them over.
    m_verrou->unlock();
}

QString CopiesSecours::dossierParDefaut()
{
    // The location depends on the application and organisation names, so these must be set before
    // this is called, including through the constructor's default argument.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secours");
}

QString CopiesSecours::cheminCopie(const QString &identifiant) const
{
    return m_session + QLatin1Char('/') + identifiant + QStringLiteral(".docx");
}

QString CopiesSecours::cheminNote(const QString &identifiant) const
{
    return m_session + QLatin1Char('/') + identifiant + QStringLiteral(".json");
}

// ---- documents -----------------------------------------------------------------------------------

void CopiesSecours::surveiller(Document *d)
{
    // An id already there is kept, so a document tied to a reopened copy goes on with that copy's
    // files.
    if (!m_ids.contains(d))
        m_ids.insert(d, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A document can be edited before it is watched; no changed signal would come for those edits,
    // so they are marked here.
    if (d->isEdited())
        m_changes.insert(d);
    connect(d, &Document::changed, this, [this, d] {
        if (d->isEdited())
            m_changes.insert(d);
        else
            retirerCopie(d);  // back to what was saved
    });
}

void CopiesSecours::oublier(Document *d)
{
    // Comes before the maps are cleared: the paths of the files to remove are built from the id in
    // m_ids.
    retirerCopie(d);
    disconnect(d, nullptr, this, nullptr);
    m_ids.remove(d);
    m_tours.remove(d);
    m_copiees.remove(d);
}

// Drops the pending mark in every case, but queues a removal only when a copy was asked for.
// Taking the document out of m_copiees also makes a second call harmless.
void CopiesSecours::retirerCopie(Document *d)
{
    m_changes.remove(d);
    const QString identifiant = m_ids.value(d);
    if (identifiant.isEmpty() || !m_copiees.remove(d))
        return;
    ++m_tours[d];  // a copy still being written is withdrawn too
    // The paths are built now and captured by value, because the task may run after oublier has
    // forgotten the id.
    m_ecritures->enqueueTask([copie = cheminCopie(identifiant), note = cheminNote(identifiant)] {
        QFile::remove(copie);
        QFile::remove(note);
    });
}

void CopiesSecours::apresEnregistrement(Document *d)
{
    // The removal is queued before the new copy, which uses the same two paths; the other way
    // round, it would delete the fresh copy.
    retirerCopie(d);
    // Changed while it was being saved: what the file lacks is copied at once.
    if (d->isEdited() && m_ids.contains(d))
        copier(d);
}

// Looks at the disk, not at m_copiees: a first copy still waiting to be written gives an empty
// path.
QString CopiesSecours::copieDe(Document *d) const
{
    const QString identifiant = m_ids.value(d);
    if (identifiant.isEmpty() || !QFileInfo::exists(cheminCopie(identifiant)))
        return {};
    return cheminCopie(identifiant);
}

bool CopiesSecours::enCours() const
{
    return m_ecritures->isBusy();
}

void CopiesSecours::attendre()
{
    m_ecritures->waitForDone();
}

void CopiesSecours::copierMaintenant()
{
    for (Document *d : m_controleur.documents()) {
        // Being edited is not enough: a document untouched since its last copy has no mark, and
        // its copy is not written again.
        if (m_changes.contains(d) && d->isEdited() && m_ids.contains(d))
            copier(d);
    }
}

void CopiesSecours::copier(Document *d)
{
    // Checked at each copy, so a session folder deleted while the app runs is made again. On
    // failure the change mark stays and the next round tries again.
    if (!creerDossierPrive(m_session))
        return;
    // Cleared before the snapshot is taken, so an edit made while the copy is being written marks
    // the document again for the next round.
    m_changes.remove(d);
    const QString identifiant = m_ids.value(d);
    const QJsonObject info{
        {QStringLiteral("original"), d->filePath()},
        {QStringLiteral("type"), d->fileType().identifier},
        {QStringLiteral("nom"), d->displayName()},
        {QStringLiteral("date"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("etatOriginal"), noteEtat(d->fileStamp())},
    };
    // The note first: a copy killed half-way is the previous complete one, or none, never a
    // copy without its name.
    m_ecritures->enqueue(cheminNote(identifiant),
                         [note = QJsonDocument(info).toJson(QJsonDocument::Compact)] { return note; }, {}, Prive);
    const QString copie = cheminCopie(identifiant);
    // The counter as it stands at the request. Example: a first copy takes 0; a save during its
    // writing raises the counter to 1, so its result is ignored, while the copy asked for after
    // that save takes 1 and counts.
    const quint64 tour = m_tours.value(d);
    // Set before the file exists, so that a save or a close during the writing still queues the
    // removal, which then runs after it.
    m_copiees.insert(d);
    QPointer<Document> doc(d);
    m_ecritures->enqueue(
        copie, d->snapshotForSaving(),
        [this, doc, tour, copie](const SaveQueue::Outcome &o) {
            // The pointer is tested first: a document destroyed meanwhile leaves it null, and a
            // new document at the same address is not mistaken for it.
            if (!doc || !m_ids.contains(doc) || m_tours.value(doc) != tour)
                return;  // closed, saved or clean again since
            if (!o) {
                m_changes.insert(doc);  // tried again at the next round
                return;
            }
            emit copieEcrite(doc, copie);
        },
        Prive);
}

// ---- copies left by ended sessions ---------------------------------------------------------------

void CopiesSecours::reprendreSessions()
{
    const QDir racine(m_dossier);
    for (const QFileInfo &s : racine.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (s.absoluteFilePath() == m_session)
            continue;
        QLockFile verrou(s.absoluteFilePath() + QStringLiteral(".lock"));
        verrou.setStaleLockTime(0);
        // The lock is kept until the folder is dealt with, so two processes starting together
        // cannot both take the same copies.
        if (!verrou.tryLock(0))
            continue;  // its process still runs
        const QDir session(s.absoluteFilePath());
        bool toutesPrises = true;
        for (const QFileInfo &docx : session.entryInfoList({QStringLiteral("*.docx")}, QDir::Files | QDir::NoSymLinks)) {
            const QString identifiant = docx.completeBaseName();
            const QFileInfo note(session.filePath(identifiant + QStringLiteral(".json")));
            QJsonObject info;
            // A note that is a link or has 65536 bytes or more is not read; info then stays empty,
            // as it does for broken JSON, and the copy is listed without its details.
            if (note.isFile() && !note.isSymLink() && note.size() < TailleNoteMax) {
                QFile f(note.absoluteFilePath());
                if (f.open(QIODevice::ReadOnly))
                    info = QJsonDocument::fromJson(f.read(TailleNoteMax)).object();
            }
            // Taken into this session, so that they survive this one ending badly too, under the
            // same name when it is free; a copy that cannot be moved keeps its session folder.
            const QString nouveau = !QFileInfo::exists(cheminCopie(identifiant)) && !QFileInfo::exists(cheminNote(identifiant))
                                        ? identifiant
                                        : QUuid::createUuid().toString(QUuid::WithoutBraces);
            // QFile::rename does not replace an existing file, so a copy already in this session
            // cannot be overwritten.
            if (!QFile::rename(docx.absoluteFilePath(), cheminCopie(nouveau))) {
                toutesPrises = false;
                continue;
            }
            if (note.exists() && !note.isSymLink())
                QFile::rename(note.absoluteFilePath(), cheminNote(nouveau));  // even damaged: it goes with its copy
            Copie c;
            c.fichier = cheminCopie(nouveau);
            c.original = info.value(QStringLiteral("original")).toString();
            c.typeOriginal = info.value(QStringLiteral("type")).toString();
            c.nom = info.value(QStringLiteral("nom")).toString();
            c.date = QDateTime::fromString(info.value(QStringLiteral("date")).toString(), Qt::ISODate);
            c.etatOriginal = lireEtat(info.value(QStringLiteral("etatOriginal")).toObject());
            // Without a readable note: offered under the copy's own name, as untitled.
            if (c.nom.trimmed().isEmpty()) {
                c.nom = docx.fileName();
                c.original.clear();
                c.typeOriginal.clear();
            }
            if (!c.date.isValid())
                c.date = docx.lastModified().toUTC();
            m_laissees << c;
        }
        // What is left there (notes without their copy, files of writes cut short) goes with
        // the session, once every copy is out of it.
        if (toutesPrises)
            QDir(s.absoluteFilePath()).removeRecursively();
        verrou.unlock();
    }
    // Folders and files are listed by name, and the names are random ids, so only this sort gives
    // the order by date.
    std::sort(m_laissees.begin(), m_laissees.end(), [](const Copie &a, const Copie &b) { return a.date < b.date; });
}

// Returns without waiting: the box is opened, and the answer is handled when it finishes. With
// nothing to offer, apres runs before this returns.
void CopiesSecours::proposerReouverture(QWidget *parent, std::function<void(bool)> apres)
{
    if (m_laissees.isEmpty()) {
        if (apres)
            apres(false);
        return;
    }
    QStringList noms;
    for (const Copie &c : m_laissees)
        noms << QStringLiteral("« ") + c.nom + QStringLiteral(" »");
    auto *boite = new QMessageBox(parent);
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setAttribute(Qt::WA_QuitOnClose, false);
    boite->setIcon(QMessageBox::Question);
    boite->setWindowTitle(texte("Copies de secours"));
    boite->setText(m_laissees.size() == 1
                       ? texte("Velmora s’est arrêté alors que le document %1 avait des modifications non enregistrées.")
                             .arg(noms.first())
                       : texte("Velmora s’est arrêté alors que ces documents avaient des modifications non enregistrées : %1.")
                             .arg(noms.join(QStringLiteral(", "))));
    boite->setInformativeText(texte("Une copie de secours en a été gardée. Voulez-vous la rouvrir ? Le fichier d’origine "
                                    "ne change que lorsque vous enregistrez."));
    QPushButton *rouvrirBouton = boite->addButton(texte("Rouvrir"), QMessageBox::AcceptRole);
    QPushButton *supprimer = boite->addButton(texte("Supprimer les copies"), QMessageBox::DestructiveRole);
    boite->setDefaultButton(rouvrirBouton);
    // The text contains document names, and a message box treats text that looks like markup as
    // rich text by default; a name holding tags must appear as typed.
    makeLabelsPlainText(boite);
    boite->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(boite, &QMessageBox::finished, this, [this, boite, rouvrirBouton, supprimer, apres] {
        // True means that reopening was asked for, not that the documents opened: each opening
        // reports through its own callback in rouvrir.
        const bool rouvertes = boite->clickedButton() == rouvrirBouton;
        if (rouvertes)
            rouvrir();
        else if (boite->clickedButton() == supprimer)
            supprimerLaissees();
        if (apres)
            apres(rouvertes);
    });
    boite->open();
}

void CopiesSecours::rouvrir()
{
    // The loop runs on its own list because a failed opening adds its copy back to m_laissees,
    // possibly during the loop.
    const QList<Copie> copies = m_laissees;
    m_laissees.clear();
    for (const Copie &c : copies) {
        ContentType type;
        for (const ContentType &t : m_controleur.readableTypes())
            if (t.identifier == c.typeOriginal)
                type = t;
        // If the noted type is not among the readable ones, the original path is dropped too and
        // the document opens without a file of its own.
        const QString original = type.isValid() ? c.original : QString();
        const QString identifiant = id(c.fichier);
        m_controleur.openCopy(c.fichier, TypesContenu::docx(), original, type,
                              [this, identifiant, c](Document *d) {
                                  if (!d) {
                                      m_laissees << c;  // offered again at the next start
                                      return;
                                  }
                                  // Its file as the ended session had last seen it: a save
                                  // asks before it replaces what was written there since.
                                  if (!d->filePath().isEmpty())
                                      d->setFileStamp(c.etatOriginal);
                                  // The document goes on with that copy.
                                  m_ids.insert(d, identifiant);
                                  // The copy is already on disk. Without this mark, retirerCopie
                                  // would leave it there after a save or a close, and the next
                                  // start would offer it again.
                                  m_copiees.insert(d);
                              });
    }
}

// Deletes directly, not through the queue: no open document holds these copies, so no write to
// them is pending.
void CopiesSecours::supprimerLaissees()
{
    for (const Copie &c : m_laissees) {
        QFile::remove(c.fichier);
        QFile::remove(m_session + QLatin1Char('/') + id(c.fichier) + QStringLiteral(".json"));
    }
    m_laissees.clear();
}
