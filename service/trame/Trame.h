#pragma once
// One framed message between the app and the conversion service, as defined in
// service/README.md: a 16-byte header (magic "KSTR", version 1, kind, two zero
// bytes, text length and data length as big-endian 32-bit numbers), then the text,
// then the data. Lengths are checked against the caps before anything is allocated.
// The service and the app's client both speak the format through this type.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

struct Trame {
    enum class Genre : quint8 {
        Demande = 1, // text: the file name "document." + extension; data: the document
        Reponse = 2, // no text; data: the .docx bytes (at least one byte)
        Erreur = 3,  // text: the error's description (at least one byte); no data
    };

    static constexpr char Magie[4] = {'K', 'S', 'T', 'R'};
    static constexpr quint8 Version = 1;
    static constexpr qsizetype TailleEntete = 16;
    static constexpr qint64 TailleMaxTexte = 4096;
    static constexpr qint64 TailleMaxDonnees = qint64(200) * 1024 * 1024;

    Genre genre = Genre::Demande;
    QByteArray texte;
    QByteArray donnees;

    struct Entete {
        Genre genre;
        quint32 tailleTexte;
        quint32 tailleDonnees;
        // The whole frame's size: header, text and data.
        qint64 tailleTrame() const { return TailleEntete + qint64(tailleTexte) + qint64(tailleDonnees); }
    };

    // Checks a header: magic, version, kind, reserved bytes, the caps and the rules of
    // each kind. Absent when any of them fails.
    static std::optional<Entete> decoderEntete(QByteArrayView entete);

    // True when the frame obeys the caps and the rules of its kind.
    bool valide() const;
    // The frame's bytes; empty when the frame is not valid.
    QByteArray encoder() const;

    enum class Lecture {
        Ok,
        Fin,      // end of input before the first byte of a frame
        Tronquee, // end of input inside a frame
        Invalide, // header refused (see decoderEntete)
        Erreur,   // read error
    };
    // Reads one whole frame from a file descriptor (blocking).
    static Lecture lire(int fd, Trame &sortie);
    // Writes the whole frame to a file descriptor (blocking). False on any failure,
    // including a frame that is not valid.
    bool ecrire(int fd) const;
};
