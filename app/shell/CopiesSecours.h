#pragma once
// Recovery copies: while a document has unsaved changes, a copy of it (a .docx package, as a
// save would write) is kept in the application data folder, written again every two minutes
// when it changed since, and removed when the document is saved, closed, or undone back to
// what was saved. The user's own file is never written by this: only a save writes it.
//
// Each running process keeps its copies in a session folder of its own, locked (QLockFile)
// while it runs. A session folder whose lock is free belongs to a process that ended without
// closing its documents (a crash): the next start takes its copies over and offers to reopen
// them, each under its original file's name with its changes still to save.
//
//   CopiesSecours copies(controleur);            // after the controller, before documents
//   copies.proposerReouverture();                // at start-up, when copies were left
//
// A copy is taken as a save is (the document's snapshot on the main thread), and written on a
// thread of its own, whole or not at all (AtomicFile), its note first: a copy is always a
// complete package. Its removal follows its writing on that thread, in order.
//
// A copy left behind whose note is missing or damaged is still offered, under the copy's own
// file name; no copy is ever removed without the user's word ("Supprimer les copies").
//
// Folders are private (0700) and files too (0600). Writing a copy may fail silently: the
// copies are a help, never a reason to bother the user. Main thread.

#include "kit/BramwelUI/Clock.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/SaveQueue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class CopiesSecours : public QObject {
    Q_OBJECT
public:
    // Time between two rounds of copies (milliseconds of the kit's clock).
    static constexpr int Intervalle = 2 * 60 * 1000;

    // A copy left by a session that did not end normally.
    struct Copie {
        QString fichier;       // the copy (.docx) in this session's folder
        QString original;      // the document's own file; empty for a document never saved
        QString typeOriginal;  // identifier of its content type
        QString nom;           // the name the user knew the document by
        QDateTime date;        // when the copy was written (UTC)
        FileStamp etatOriginal;  // the original file as the document had last seen it
    };

    // dossier: where the session folders go (created when missing). The copies left by ended
    // sessions are taken over at once (copiesLaissees).
    explicit CopiesSecours(DocumentController &controleur, const QString &dossier = dossierParDefaut(),
                           QObject *parent = nullptr);
    // Ends the session: the lock goes; copies of documents still open stay, as after a crash.
    ~CopiesSecours() override;

    // "<application data folder>/secours".
    static QString dossierParDefaut();

    // The copies taken over from ended sessions and not yet reopened or deleted, oldest first.
    QList<Copie> copiesLaissees() const { return m_laissees; }
    // When copies were left: one question, "Rouvrir" (reopens them all) or "Supprimer les
    // copies" (deletes them); closing it leaves them for the next start. apres(rouvertes) runs
    // once answered. The question alone never ends the app.
    void proposerReouverture(QWidget *parent = nullptr, std::function<void(bool rouvertes)> apres = {});
    // Reopens every left copy through the controller; a copy stays with its document.
    void rouvrir();
    void supprimerLaissees();

    // Takes the copy of every document that has unsaved changes made since its last copy (what
    // the timer does every Intervalle); they are written on the copies' thread (copieEcrite).
    void copierMaintenant();
    // Copies being written or removed.
    bool enCours() const;
    // Blocks until the copies asked for are written or removed, their signals sent (tests, tools).
    void attendre();
    // The copy of a document on disk; empty when it has none.
    QString copieDe(Document *document) const;
    // This session's folder.
    QString dossierSession() const { return m_session; }

signals:
    void copieEcrite(Document *document, const QString &fichier);

private:
    void surveiller(Document *document);
    void oublier(Document *document);
    void retirerCopie(Document *document);
    void apresEnregistrement(Document *document);
    void copier(Document *document);
    void reprendreSessions();
    QString cheminCopie(const QString &id) const;
    QString cheminNote(const QString &id) const;

    DocumentController &m_controleur;
    QString m_dossier;
    QString m_session;
    std::unique_ptr<QLockFile> m_verrou;
    BramwelUI::ClockTimer m_minuteur;
    QHash<Document *, QString> m_ids;   // document → id of its copy files
    QHash<Document *, quint64> m_tours; // document → its copies withdrawn so far
    QSet<Document *> m_changes;         // changed since the last copy
    QSet<Document *> m_copiees;         // whose copy is on disk or being written
    QList<Copie> m_laissees;
    std::unique_ptr<SaveQueue> m_ecritures;
};
