#pragma once
// The .docx reader: turns a WordprocessingML package into one DocumentTexte.
//
//   DocumentTexte doc = LecteurDocx::lireFichier(QStringLiteral("/chemin/lettre.docx"));
//   // throws ErreurWord: the archive's errors ("Fichier", "Zip") and, when the main
//   // document gives no body, "Docx" naming why (CodeDocx): none in the archive, too
//   // large once inflated, damaged bytes, not well-formed, or no body in it; and
//   // CodeDocx::NonEnregistrable for a document the writer would refuse to save (its
//   // parts past the bounds the reader keeps): what opens can be saved.
//
// The reader is lenient: only word/document.xml is required; any other missing or
// malformed part, element or value is skipped with its default. What it sees but
// cannot take over is listed, in French, in DocumentTexte::remarques.
//
// This header is the reader's interface only. One read of a package is the work of a
// LecteurDocx::Lecture, declared in LecteurDocxLecture.h (private to Word/lecteur/), which
// says how the reading is split over the files of this folder.
#include "Word/modele/DocumentTexte.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <optional>

class LecteurDocx final {
public:
    // Reads the .docx file and returns its document. Throws ErreurWord.
    static DocumentTexte lireFichier(const QString &chemin);
    static DocumentTexte lireFichier(const QUrl &url);
    // The same for a package already in memory (tests, tools).
    static DocumentTexte lireOctets(const QByteArray &octets);

    // Largest XML part the reader parses (uncompressed bytes, and markup starts '<'):
    // a larger one counts as unreadable (the main document then gives the "Docx" error).
    static constexpr qsizetype TaillePartieMax = qsizetype(64) * 1024 * 1024;
    static constexpr qsizetype BalisesPartieMax = 6'000'000;
    // Most paragraphs a document may hold (body, cells, notes, headers and footers): as many
    // as the most pages a document is laid out on can show, far more than any real document.
    // A longer one is refused (CodeDocx::TropLong), before its paragraphs are read when its body
    // alone holds more blocks.
    static constexpr qint64 ParagraphesMax = 500'000;
    // Tables nested deeper than this (deeper than pages can show them) are read as the text of
    // their cells, row after row, in the deepest cell kept, with an import remark.
    static constexpr int TablesImbriquesMax = 32;


    // ---- Work done (benchmarks, tests) ----------------------------------------------------
    // What one read did, counted as it goes: a bound on work shows in these counts, and
    // each thing the reader works out once shows as one count per distinct thing.
    struct Statistiques {
        qint64 partiesAnalysees = 0;         // XML parts parsed
        qint64 partiesRefusees = 0;          // parts left unparsed for their size or nesting
        qint64 relationsAnalysees = 0;       // .rels parts walked into relationship maps
        qint64 elementsParcourus = 0;        // elements met by the block and inline walks
        qint64 tableauxLus = 0;              // tables read into grids
        qint64 cascadesCalculees = 0;        // paragraph property cascades worked out
        qint64 textesAppliques = 0;          // w:rPr of the defaults, a style or a list level applied to a record
        qint64 stylesCaractereAppliques = 0; // character style chains applied to a record
        qint64 filetsCalcules = 0;           // paragraph border settings worked out from their XML
        qint64 liensFaits = 0;               // links made from a hyperlink's target
        qint64 instructionsAnalysees = 0;    // field instructions worked out (type and link)
        qint64 imagesLues = 0;               // picture entries read from the package
        qint64 imagesVerifiees = 0;          // pictures checked before they are shown (header or decoding)
        qint64 imagesDecodees = 0;           // pictures decoded (to check them or to convert them to PNG)
        qint64 notesLues = 0;                // footnote and endnote texts read
        qint64 paragraphesLus = 0;           // paragraphs met by the block walks
        qint64 travailSignets = 0;           // bookmark entries gathered as bookmarks begin and end (bounded)
        qint64 tranchesCorps = 0;            // stretches of the body parsed one after the other (0: parsed whole)
    };
    // The bound of travailSignets: past it, no more bookmarks are kept.
    static constexpr qint64 TravailSignetsMax = 2'000'000;
    // lireOctets that also reports the work done (filled in even when the read throws).
    static DocumentTexte lireOctets(const QByteArray &octets, Statistiques &statistiques);
    // The same with the main document parsed whole, as when its body cannot be cut into
    // stretches: the tests compare both reads.
    static DocumentTexte lireOctetsCorpsEntier(const QByteArray &octets, Statistiques &statistiques);

    // ---- One part at a time (tools and tests) ------------------------------------------
    // Each reads the package `paquet` (ZIP bytes) and returns what the reader takes from
    // one part, as it would during a full read; a missing or malformed part gives the
    // empty value. They throw ErreurWord only when the archive itself is unreadable.

    // The relationships of one .rels part: package path by id for targets inside the
    // package (normalised; a target leaving the package is left out), target by id for
    // external ones.
    struct Relations {
        QHash<QString, QString> liens;
        QHash<QString, QString> externes;
    };
    static Relations relationsDe(const QByteArray &paquet, const QString &chemin);

    // The theme: latin typefaces by "major"/"minor" and colours by scheme name.
    struct Theme {
        QHash<QString, QString> polices;
        QHash<QString, QColor> couleurs;
    };
    static Theme themeDe(const QByteArray &paquet);

    // The styles part as the reader keeps it: each w:style by id, the default paragraph
    // style, and the chain of each style (ids root first, stopped at a repeated or
    // undefined id and bounded in length).
    struct StyleLu {
        QString type;
        QString nom;
        std::optional<QString> parent;
    };
    struct Feuille {
        QString styleParDefaut;
        std::map<QString, StyleLu> styles;
        QStringList chaine(const QString &id) const { return chaines.value(id); }
        QHash<QString, QStringList> chaines;
    };
    static Feuille stylesDe(const QByteArray &paquet);

    // ---- Pure helpers -----------------------------------------------------------------
    // Package path of a relationship target relative to the folder of the part
    // (ending with "/"), normalised; none when it leaves the package.
    static std::optional<QString> cheminCible(const QString &dossier, const QString &cible);
    // Link of a HYPERLINK field instruction, none for any other instruction.
    static std::optional<QUrl> lienDeChamp(const QString &instruction);
    // List labels: a number in a w:numFmt format, a Roman numeral, and the marker
    // format of a TextList for a w:numFmt.
    static QString libelleNombre(int n, const QString &format);
    static QString romain(int n);
    static QString formatMarqueur(const QString &format);

    // One read's working state and walk: declared in LecteurDocxLecture.h, which only the
    // reader's own files include.
    class Lecture;

    LecteurDocx() = delete;
};
