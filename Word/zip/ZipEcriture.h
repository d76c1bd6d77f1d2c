#pragma once
// Writer of ZIP archives in memory, entry after entry: stored or deflated
// entries, UTF-8 names, one MS-DOS time stamp for every entry, no data
// descriptors, extra fields, comments or ZIP64. Nothing is written to disk: the
// caller receives the finished archive's bytes from terminer().
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

class ZipEcriture {
public:
    // What the central directory needs of one written entry.
    struct Entree {
        QByteArray nom;           // UTF-8
        quint16 methode = 0;      // 0 stored, 8 deflated
        quint32 crc = 0;
        qint64 taille = 0;        // stored size
        qint64 tailleOrigine = 0; // uncompressed size
        qint64 position = 0;      // offset of the local header in sortie
    };

    // Largest values the format can hold: more entries, or a size or an offset
    // past 4 GiB - 1, or a longer name make ajouter()/terminer() throw an
    // ErreurWord of domain "Zip" and leave the writer unchanged.
    static constexpr qint64 EntreesMax = 65535;
    static constexpr qint64 TailleMax = 0xFFFFFFFFLL;
    static constexpr qint64 NomMax = 65535;

    // An empty writer whose entries all carry this moment's MS-DOS time and date
    // (in the local time zone). Years before 1980 are written as 1980, years after
    // 2107 as 2107.
    explicit ZipEcriture(const QDateTime &date);

    // Adds the text's UTF-8 bytes (no byte-order mark) as an entry.
    void ajouterTexte(const QString &nom, const QString &texte);
    // Adds an entry: deflated when that makes it shorter, stored otherwise.
    void ajouter(const QString &nom, QByteArrayView octets);
    // Appends the central directory and the end record; returns the whole archive
    // (a second call returns the same bytes).
    QByteArray terminer();

    const QByteArray &sortie() const { return m_sortie; }
    const QList<Entree> &entrees() const { return m_entrees; }
    quint16 heure() const { return m_heure; }
    quint16 jour() const { return m_jour; }

    // MS-DOS time and date of a moment, in the local time zone.
    static quint16 heureDos(const QDateTime &date);
    static quint16 jourDos(const QDateTime &date);
    // The ZIP checksum (CRC-32); 0 for no bytes.
    static quint32 crc32(QByteArrayView octets);

private:
    QByteArray m_sortie;
    QList<Entree> m_entrees;
    quint16 m_heure = 0;
    quint16 m_jour = 0;
    bool m_termine = false;
};
