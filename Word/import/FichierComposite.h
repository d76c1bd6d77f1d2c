#pragma once
// Reader of compound files (the storage format of Word 97–2003 documents): a FAT of sector
// chains, a directory tree of storages and streams, and a mini stream for small streams.
// Only the streams of the root storage are handed out, by name.
//
// Hostile files are normal input: every sector number, chain and size is checked against the
// file. A chain that loops or leaves the file ends there: the stream holds what was read up
// to that point. A header or directory that cannot be followed is an ErreurWord of the domain
// "Doc" (LecteurDoc's codes).
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class FichierComposite {
public:
    // Reads the header, the FAT, the directory and the mini-stream tables. The bytes must
    // outlive the object. Throws ErreurWord ("Doc" 1 when the bytes are not a compound file,
    // "Doc" 4 when its tables cannot be followed).
    explicit FichierComposite(const QByteArray &octets);

    // The stream of that name (compared without case) among the root storage's children,
    // or none.
    std::optional<QByteArray> flux(const QString &nom) const;

private:
    struct Entree {
        QString nom;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 gauche = 0, droite = 0, enfant = 0;
        quint32 debut = 0;
        quint64 taille = 0;
    };

    quint32 mot32(qsizetype position) const;
    // The bytes of a sector chain (FAT or mini FAT), at most `taille` of them.
    QByteArray chaine(quint32 debut, quint64 taille, bool mini) const;
    QByteArray secteur(quint32 numero) const;

    const QByteArray &m_octets;
    int m_tailleSecteur = 512;
    int m_tailleMini = 64;
    quint32 m_seuilMini = 4096;
    quint32 m_secteurs = 0; // sectors in the file
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_fluxMini;
    std::vector<Entree> m_entrees;
};
