#pragma once
// A small file system of its own for a test: a tmpfs of a given size mounted on a temporary
// folder, or, where tmpfs cannot be mounted, an ext2 image mounted through a loop device. The
// test fills it to the last byte (remplir) to meet a real full disk, turns it read-only
// (lectureSeule), and unmounts it at the end. Mounting needs the administrator's rights: when
// neither kind can be mounted, pret() is false and raison() says why, for GTEST_SKIP.
//
//   DisquePlein disque;
//   if (!disque.pret())
//       GTEST_SKIP() << disque.raison();
//   const QString fichier = disque.chemin(QStringLiteral("lettre.docx"));
//   … write the previous file …
//   disque.remplir();        // no byte left
//   … a save must fail and leave the previous file …
//   disque.liberer();        // room again

#include <QString>
#include <QTemporaryDir>

#include <memory>

class DisquePlein {
public:
    explicit DisquePlein(qint64 taille = 2 * 1024 * 1024);
    ~DisquePlein();
    DisquePlein(const DisquePlein &) = delete;
    DisquePlein &operator=(const DisquePlein &) = delete;

    bool pret() const { return m_monte; }
    QString raison() const { return m_raison; }
    // The mounted folder, and a path in it.
    QString dossier() const;
    QString chemin(const QString &nom) const;

    // Fills the file system until fewer than `reste` bytes are free (0: nothing left).
    void remplir(qint64 reste = 0);
    // Removes what remplir wrote.
    void liberer();
    // Bytes still free.
    qint64 libre() const;
    // Mounted again read-only (true), or writable again (false).
    bool lectureSeule(bool oui);

private:
    QTemporaryDir m_racine;
    QString m_point;
    QString m_image;
    bool m_monte = false;
    QString m_raison;
};
