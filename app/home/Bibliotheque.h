#pragma once
// The library of reusable blocks: the four built-in blocks, then the user's blocks sorted by
// name. Each user block is one file "<id>.bloc" in the folder "Blocs" of the app's data folder;
// the list is rebuilt from that folder after every save or delete, so it always shows what is on
// disk.
//
// A block file is a CBOR map of exactly two entries: "nom" (text) and "contenu" (the text in the
// attributed-text archive encoding, its format and version inside). Writing and reading pass the
// text through the same filter: only attribute values of the kinds an archive stores are kept,
// and the marks that point into one document (comments, note calls, a table of contents, tracked
// changes) are left out. Files are read up to a size cap, never trusted, and a file that cannot
// be read is left out of the list and left on disk; the folder's other files are never touched.
// Writes are whole or nothing (AtomicFile: a full disk leaves no empty block file). The folder
// and the block files are private to the user (0700, 0600). No operation reports an error.
//
//   Bibliotheque &b = Bibliotheque::partagee();                      // loaded on first use
//   b.enregistrer(QStringLiteral("Adresse"), texte);                 // a new file, then reloaded
//   for (const Bloc &bloc : b.blocs()) …                             // built-in first, then by name
//   b.supprimer(b.blocs().last());                                   // a user block only
//
// Main thread; every operation reads and writes the folder synchronously.

#include "app/home/Bloc.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <optional>

class Bibliotheque : public QObject {
    Q_OBJECT
public:
    // Largest block file read or written, in bytes.
    static constexpr qint64 TailleMaximale = 32 * 1024 * 1024;

    // A library over the given folder (made when missing), loaded at once.
    explicit Bibliotheque(const QString &dossier, QObject *parent = nullptr);

    // The library of the process over "Blocs" in the app's data folder, made and loaded on
    // first use.
    static Bibliotheque &partagee();

    // The blocks folder, created (with its parents) each time it is asked for; a failure to
    // create it is ignored.
    QString dossier() const;

    // The built-in blocks (made anew), then the user blocks sorted by name; one change.
    const QList<Bloc> &blocs() const { return m_blocs; }
    void charger();

    // A new block file under a new UUID, then a reload (even when the write failed). Content
    // that cannot be archived, or whose file would exceed the cap, writes nothing and does not
    // reload.
    void enregistrer(const QString &nom, const AttributedString &contenu);
    // Deletes a user block's file, then reloads; a built-in block: nothing, no reload.
    void supprimer(const Bloc &bloc);

    // The four built-in blocks, made anew: "Encadré", "Signature", the bridge deal diagram and
    // the bridge auction table.
    static QList<Bloc> blocsFournis();

    // ---- the file format ---------------------------------------------------------------------
    // The text a block keeps: only allowed attribute kinds, no marks of its document.
    static AttributedString contenuPourBloc(const AttributedString &texte);
    // The bytes of a block file; none when the text cannot be archived or is too large.
    static std::optional<QByteArray> ecrireFichier(const QString &nom, const AttributedString &contenu);
    // Name and content of a block file's bytes; none when they are not exactly what
    // ecrireFichier writes (damaged, too large, other types or other entries).
    struct Lu {
        QString nom;
        AttributedString contenu;
    };
    static std::optional<Lu> lireFichier(const QByteArray &octets);

signals:
    void blocsChanged();

private:
    QString m_dossier;
    QList<Bloc> m_blocs;
};
