#pragma once
// The .docx reader: turns a WordprocessingML package into one DocumentTexte.
//
//   DocumentTexte doc = LecteurDocx::lireFichier(QStringLiteral("/chemin/lettre.docx"));
//   // throws ErreurWord: the archive's errors ("Fichier", "Zip") and, when the main
//   // document gives no body, "Docx" naming why (CodeDocx): none in the archive, too
//   // large once inflated, damaged bytes, not well-formed, or no body in it.
//
// One instance reads one file from first part to last and is then discarded. The
// reader is lenient: only word/document.xml is required; any other missing or
// malformed part, element or value is skipped with its default. What it sees but
// cannot take over is listed, in French, in DocumentTexte::remarques.
//
// The reading is split over several files by topic:
//   LecteurDocx.cpp          entry, package, relationships, remarks, section pass
//   LecteurDocxStyles.cpp    theme and styles parts
//   LecteurDocxTexte.cpp     run attributes, symbol characters and card suits
//   LecteurDocxCorps.cpp     block walker and paragraphs
//   LecteurDocxRuns.cpp      runs, fields, revisions and symbols
//   LecteurDocxListes.cpp    numbering part and list labels
//   LecteurDocxMarges.cpp    comments, page format, columns, header and footer parts
//   LecteurDocxTableaux.cpp  tables
//   LecteurDocxDessins.cpp   drawings and floating objects
//   LecteurDocxNotes.cpp     footnote references and comment ranges
//   LecteurDocxMorceaux.cpp  a long body built in pieces at once
// While the caller's thread inflates and parses the main document, a second thread reads the
// other parts (theme, styles, relationships, numbering, comments, notes) into the reader,
// which the caller's thread leaves alone until it has joined that one; the main document's
// pictures are read and probed ahead of need on a third (ImagesEnAvance). Both are joined
// before the read ends; the text is built on the caller's thread, and the later pieces of a
// long body by readers on threads of their own (lireCorps).
#include "Word/modele/AttributsVL.h"
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/FinSection.h"
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/modele/Revision.h"
#include "Word/zip/Zip.h"

#include "platform/text/Attributes.h"
#include "platform/text/ImageDecoding.h"
#include "platform/text/AttributedString.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <deque>
#include <mutex>
#include <thread>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class ImagesEnAvance;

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

    // A body of at least this many block elements is built in pieces at once, each after the
    // first on another thread (see lireCorps); the document read is the same either way. As
    // many pieces as the process may run threads at once, less two, from 2 to MorceauxMax.
    static constexpr int BlocsPourMorceaux = 2000;
    static constexpr int MorceauxMax = 4;
    // For the reads that start after this call (tests build small bodies in pieces with it):
    // another bound, how many pieces (2 to MorceauxMax) and where the first border falls (the
    // first piece's share of the body's bytes, between 0 and 1 exclusive; the others share the
    // rest equally). blocs 0 gives back the reader's own values; part 0 its own shares.
    static void partagerDesBlocs(int blocs, double part = 0, int morceaux = 2);
    // A main document of at least this many bytes is parsed in slices at once, one tree per
    // slice, each cut before a block of the body (see analyserCorps); the trees hold the body's
    // blocks as one tree would. As many slices as pieces, up to TranchesMax.
    static constexpr qsizetype OctetsPourTranches = qsizetype(1) << 20;
    static constexpr int TranchesMax = 4;
    // For the reads that start after this call (tests cut small documents with it): another
    // bound, and where the cuts are sought, as shares of the body's bytes in increasing order
    // (none: the reader's own). octets 0 gives back the reader's own values.
    static void trancherLeCorps(qsizetype octets, std::vector<double> coupes = {});

    // ---- Work done (benchmarks, tests) ----------------------------------------------------
    // What one read did, counted as it goes: a bound on work shows in these counts, and
    // each thing the reader works out once shows as one count per distinct thing.
    struct Statistiques {
        qint64 partiesAnalysees = 0;         // XML parts parsed
        qint64 partiesRefusees = 0;          // parts left unparsed for their size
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
        qint64 notesLues = 0;                // footnote texts read
        qint64 tranchesAnalysees = 0;        // slices of the main document parsed as trees of their own (kept)
    };
    // lireOctets that also reports the work done (filled in even when the read throws).
    static DocumentTexte lireOctets(const QByteArray &octets, Statistiques &statistiques);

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
    // The text attributes of a run's properties; whether a border element draws a line.
    static Attributes attributsTexte(const docx::PropsTexte &props);
    static bool bordureVisible(docx::Element bordure);

private:
    // What the inline content of a paragraph is wrapped in.
    struct Enveloppe {
        std::optional<QString> champ;                                         // "PAGE", "NUMPAGES"
        std::optional<std::pair<QString, std::shared_ptr<const Revision>>> revision; // key and revision
        std::optional<QUrl> lien;
    };

    // State of the complex field of one paragraph.
    struct EtatChamp {
        std::optional<QString> instruction; // none when no field is open
        bool enResultat = false;            // after the "separate" of the open field
        bool dansInstruction() const { return instruction.has_value() && !enResultat; }
        // Field type and link of the instruction, worked out once per instruction text
        // rather than again for every run of its result.
        bool analysee = false;
        std::optional<QString> type;
        std::optional<QUrl> lien;
    };

    // Parameters of one walk over block content, handed unchanged to paragraphs,
    // runs and tables.
    struct Parcours {
        QList<TextBlockPtr> blocs;                 // blocks of the enclosing cells, outermost first
        MutableAttributedString *cible = nullptr;  // the text being built
        std::vector<const docx::Style *> stylesTableau; // style chain of the enclosing table, root first
        int noteCourante = 0;                      // number of the note being read, 0 elsewhere
        bool horsNote = true;                      // false only while a footnote is read
        int profondeur = 0;                        // XML nesting depth of the walk
    };

    // What a paragraph hands to the next one of the same walk.
    struct Report {
        int debut = 0;
        int longueur = 0;
        std::optional<QString> styleId;
    };

    explicit LecteurDocx(Zip zip);
    // The reader of a later piece of a body: what `principal` has read before the body (parts,
    // styles, numbering, sections), with a text of its own. Made on the principal's thread.
    struct Morceau {};
    LecteurDocx(const LecteurDocx &principal, Morceau);
    // The walk keeps pointers to corps and to the parsed parts: never copied.
    LecteurDocx(const LecteurDocx &) = delete;
    LecteurDocx &operator=(const LecteurDocx &) = delete;

    // Reads the package into the fields. Throws ErreurWord ("Docx" 1).
    void lire();
    // The body's blocks into corps: a long body in pieces at once, each after the first read
    // by another reader on another thread from the state this one is expected to reach at its
    // start; a piece is taken only when this reader reaches exactly that state, else this
    // reader reads its blocks itself, as it reads a short body.
    void lireCorps(std::vector<docx::Element> blocs);
    // What the reader of a later piece assumed of the blocks before it and saw of its own
    // start and end.
    struct Suite {
        QMap<int, QMap<int, int>> compteurs; // list counters at its start
        QHash<QString, int> numeroNote;      // note numbers given before it
        QSet<int> notesDemandees;
        int objetsAvant = 0;                 // floating objects read before the body
        // Its first paragraph before any table, which takes the space after the paragraph
        // before it away when it has contextual spacing and the same style.
        bool avantPremier = true;
        std::optional<QString> premierStyle;
        bool premierContextuel = false;
        // Comments it looked up among those already anchored, and whether a comment reference
        // came before its first character (it marks the character before).
        QSet<int> commentairesConsultes;
        QSet<int> posesAuDebut;
        bool appelAuDebut = false;
        QSet<QString> imagesAuDebut; // pictures read before the body
        Report fin;                  // its last block's, for the paragraph after it
        std::exception_ptr echec;
    };
    // A later piece of the body: its blocks, and its reader on a thread of its own, which
    // frees the reader once this one is done with it.
    struct AutreMorceau {
        std::unique_ptr<LecteurDocx> lecteur;
        size_t debut = 0;
        size_t fin = 0;
        std::thread fil;
        std::atomic<bool> lu{false};    // its reader is done (set by its thread)
        std::atomic<bool> libre{false}; // this reader is done with it (its thread frees it)
        void liberer();
    };
    // The threads of a body's later pieces, which free their readers while this reader ends
    // its read; joined when this reader is destroyed (declared first, destroyed last).
    struct Restes {
        std::deque<AutreMorceau> morceaux;
        std::atomic<bool> arret{false}; // stops the pieces' readers
        Restes() = default;
        Restes(const Restes &) = delete;
        Restes &operator=(const Restes &) = delete;
        // Stops the pieces' readers, frees them and joins every thread.
        void arreter();
        ~Restes() { arreter(); }
    } restes;
    std::unique_ptr<Suite> suite; // set in the readers of later pieces only
    // Whether no text stands before what is appended to `cible` now (a later piece of a body
    // follows the one before it).
    bool rienAvant(const MutableAttributedString &cible) const
    {
        return cible.isEmpty() && !(suite && &cible == &corps);
    }
    // The state the first `fin` blocks leave the list counters and the note numbers in,
    // worked out by this reader from the state before the body.
    void predire(const std::vector<docx::Element> &blocs, size_t fin);
    // The names of the styles that number their paragraphs, as the main document's bytes hold
    // them; none when every paragraph is numbered (the defaults or the default paragraph style
    // are) or when there are more than StylesNumerotesCherches of them.
    std::optional<std::vector<QByteArray>> stylesNumerotes() const;
    static constexpr size_t StylesNumerotesCherches = 16;
    // `appels`: the block may hold note references (else they are not looked for).
    void predireBloc(docx::Element e, const Parcours &p, bool premier, bool appels);
    void predireAppels(docx::Element e, int profondeur);
    void predireNote(const QString &id);
    // A later piece, blocks [debut, fin) of the body, after predire(blocs, debut).
    void lireMorceau(const std::vector<docx::Element> &blocs, size_t debut, size_t fin, const std::atomic<bool> &arret);
    // Appends the piece read by `morceau` (joined) when this reader's state is the one it
    // started from and nothing crosses the border; `report` then becomes the piece's. False
    // when this reader is to read the piece's blocks itself.
    bool joindre(LecteurDocx &morceau, Report &report);
    // The finished document (after lire()).
    DocumentTexte resultatFinal() const;

    // Replaces liens and liensExternes with the relationships of that .rels part. When
    // `images` is given and the part is walked now (not taken from relationsLues), the package
    // paths of its picture relationships are appended to it, in order.
    void lireRelations(const QString &chemin, QStringList *images = nullptr);
    // Records an import remark (French text, looked up in the Word string table),
    // once per document.
    void ajouterRemarque(const char *francais);

    // Theme and styles (read once each, before the body).
    void lireTheme();
    void lireStyles();

    // Run attributes, symbols and card suits.
    // `deSymbole`: the text is a character of a symbol font given by its code (w:sym);
    // text typed in a symbol font counts so too. A card suit from a symbol font is drawn
    // in the fallback symbol font, as a symbol, whatever the run's family draws.
    static AttributedString texteAttribue(const QString &texte, const docx::PropsTexte &props,
                                          const docx::PropsTexte &base, const Attributes &attributs,
                                          bool deSymbole = false);
    // Appends texteAttribue of a non-empty text to `cible` (through ajouter).
    void ajouterTexte(MutableAttributedString &cible, const QString &texte, const docx::PropsTexte &props,
                      const docx::PropsTexte &base, const Attributes &attributs, bool deSymbole = false);
    // Appends the text of a w:t or w:delText (upper-cased when `capitales`) as
    // ajouterTexte does, without its control characters.
    void ajouterTexteDe(MutableAttributedString &cible, docx::Element t, bool capitales, const docx::PropsTexte &props,
                        const docx::PropsTexte &base, const Attributes &attributs);
    void symbole(docx::Element sym, const docx::PropsTexte &props, const docx::PropsTexte &base,
                        const EtatChamp &etat, const Attributes &attributs,
                        MutableAttributedString &cible);
    static std::shared_ptr<const Revision> revisionDe(docx::Element e);

    // Body walker and paragraphs.
    void lireBlocs(docx::Element conteneur, const Parcours &p);
    // The same for block elements that are not the children of one element, taken in order.
    void lireBlocs(const std::vector<docx::Element> &elements, const Parcours &p);
    // One block element of such a walk (`interieur` is `p` one level deeper).
    void lireBloc(docx::Element e, const Parcours &p, const Parcours &interieur, Report &report);
    Report lireParagraphe(docx::Element para, const Parcours &p, const Report &report);
    // Whether a paragraph holds nothing but its properties, bookmarks and proofing marks.
    static bool seulementMarques(docx::Element para);
    // Writes the pending section end as U+001D and a newline at 1 pt, with the document
    // defaults or, for an empty paragraph that only carries a section, its mark's properties.
    void poserFinSection(MutableAttributedString &cible, const docx::PropsTexte *marque = nullptr);
    std::vector<const docx::Style *> chaineStyles(const QString &id) const;
    // What a paragraph takes from the document defaults, its table's and its own style
    // chains (in cascade order) and, when given, its list level's pPr. Each combination
    // is worked out once and then remembered, so a small hostile file cannot make the
    // reader apply huge or deeply chained style definitions again for every paragraph.
    struct Cascade {
        docx::PropsPara para;
        docx::PropsTexte texte;
    };
    // The reference stays valid until the reader is discarded.
    const Cascade &cascadeParagraphe(const QString &styleId, const std::vector<const docx::Style *> &stylesTableau,
                                     docx::Element pPrNiveau = docx::Element());
    // The last few values worked out for an element known by its text as written (equal text
    // gives an equal element, see texteSource) and a key of its surroundings, replaced in turn
    // once all are taken: most runs and paragraphs of a document repeat a few of them.
    template <typename Cle, typename Valeur, size_t N = 8>
    struct Retenus {
        struct Entree {
            size_t hachage = 0;
            QByteArrayView texte;
            Cle cle;
            Valeur valeur;
        };
        std::array<Entree, N> entrees;
        size_t pris = 0;
        size_t prochain = 0;
        const Valeur *trouver(size_t hachage, QByteArrayView texte, const Cle &cle) const
        {
            for (size_t i = 0; i < pris; ++i)
                if (entrees[i].hachage == hachage && entrees[i].texte == texte && entrees[i].cle == cle)
                    return &entrees[i].valeur;
            return nullptr;
        }
        void retenir(size_t hachage, QByteArrayView texte, Cle cle, Valeur valeur)
        {
            const size_t i = pris < N ? pris++ : prochain++ % N;
            entrees[i] = Entree{hachage, texte, std::move(cle), std::move(valeur)};
        }
    };
    // What a paragraph's w:pPr (none: no element) makes of it within a walk: its style, its
    // properties and its mark's, its list level and the properties of its list marker.
    struct FormatParagraphe {
        QString styleId;
        const Cascade *cascade = nullptr;
        docx::PropsPara P;
        docx::PropsTexte M;
        std::optional<int> listeId;
        int niveau = 0;
        std::optional<docx::Niveau> niveauListe;
        docx::PropsTexte L; // the list marker's, when there is a list level
        docx::Element rPrMarque;
        bool changement = false;
        // The paragraph style made from them with that list, and its dictionary once made, with
        // and without the space before (for a paragraph outside tables).
        struct Style {
            TextListPtr liste;
            ParagraphStyle style;
            Attributes attributs;
            Attributes attributsRapproches;
        };
        std::optional<Style> style;
    };
    std::shared_ptr<FormatParagraphe> formatParagraphe(docx::Element pPr, const Parcours &p);
    // The last few worked out for a w:pPr of a part listed in sources (known by its text as written,
    // see texteSource; empty for no w:pPr), each with the style chain of the table it was in.
    Retenus<std::vector<const docx::Style *>, std::shared_ptr<FormatParagraphe>> paragraphesRetenus;
    // appliquerTexte of an element of the styles or numbering part, remembered for each
    // element and record it was applied to.
    void appliquerTexteRetenu(docx::Element rPr, docx::PropsTexte &props);
    // The run properties `props` with the character style chain of `id` applied, remembered
    // the same way.
    docx::PropsTexte avecStyleCaractere(const QString &id, const docx::PropsTexte &props);
    TextBlockPtr blocBordures(docx::Element pBdr);
    // The style of a paragraph with those properties and that list, without text blocks.
    static ParagraphStyle styleParagraphe(const docx::PropsPara &P, const TextListPtr &liste);
    // The attributes every character of a paragraph takes: its style and its style name.
    // `seul`: a table cell's paragraph, whose attributes no other paragraph takes.
    const Attributes &attributsParagraphe(const ParagraphStyle &style, const QString &styleId, bool seul = false);

    // Text appended to the paragraph being read takes its paragraph attributes at once:
    // every character the reader writes goes through ajouter.
    struct ParagrapheOuvert {
        MutableAttributedString *cible = nullptr; // none while no paragraph takes them so
        Attributes attributs;
        // A table cell's paragraph: its dictionary (which holds its cell) is no other
        // paragraph's, and its merges are not worth remembering past the last few.
        bool seul = false;
    };
    ParagrapheOuvert paragrapheOuvert;
    // A text's dictionary as it goes into `cible`: merged with the open paragraph's when
    // `cible` is that paragraph's text.
    Attributes attributsDans(const MutableAttributedString &cible, const Attributes &attributs);
    void ajouter(MutableAttributedString &cible, const QString &texte, const Attributes &attributs);
    void ajouter(MutableAttributedString &cible, const AttributedString &texte);
    // The same as ajouter(cible, QString::fromUtf8(utf8), attributs), without the string.
    void ajouterUtf8(MutableAttributedString &cible, QByteArrayView utf8, const Attributes &attributs);
    // A run's dictionary merged with a paragraph's, worked out once per pair (a pair with
    // a `seul` paragraph's is remembered among the last few only).
    Attributes fusion(const Attributes &texte, const Attributes &paragraphe, bool seul = false);
    QHash<std::pair<Attributes, Attributes>, Attributes> fusions;
    // The last few merges, asked again for most runs of a paragraph (plain, bold and italic
    // stretches take turns).
    struct DerniereFusion {
        Attributes texte;
        Attributes paragraphe;
        Attributes resultat;
    };
    static constexpr size_t FusionsRetenues = 4;
    std::array<DerniereFusion, FusionsRetenues> dernieresFusions;
    size_t prochaineFusion = 0; // the entry replaced next
    static void texteBrut(docx::Element e, QString &texte, int profondeur = 0);
    std::vector<docx::Element> paragraphesDe(const std::vector<docx::Element> &elements,
                                             int profondeur = 0);

    // Runs, fields, revisions and symbols.
    void lireEnLigne(docx::Element conteneur, const Enveloppe &env, const docx::PropsTexte &propsPara,
                     EtatChamp &etat, int debutParagraphe, const Parcours &p);
    void lireSegment(docx::Element r, const Enveloppe &env, const docx::PropsTexte &propsPara,
                     EtatChamp &etat, int debutParagraphe, const Parcours &p);
    // What a run's w:rPr makes of the properties of its paragraph: its record and dictionary,
    // and whether it holds a tracked formatting change.
    struct FormatSegment {
        docx::PropsTexte props;
        bool changement = false;
        Attributes attributs;
    };
    // Shared with the formats kept: a note read inside the run may put another in its place.
    std::shared_ptr<const FormatSegment> formatSegment(docx::Element rPr, const docx::PropsTexte &propsPara);
    // The last few formats worked out for a w:rPr of a part listed in sources, known by its text as
    // written, each with the paragraph properties it was applied to.
    Retenus<docx::PropsTexte, std::shared_ptr<const FormatSegment>> formatsRetenus;
    // The text of an element of a part listed in sources as written, from its start tag to the
    // start of its next sibling (whatever stands between them included); none for an element
    // of another tree, the last of its parent, or one longer than is worth comparing.
    std::optional<QByteArrayView> texteSource(docx::Element e) const;
    // The parts whose bytes are kept as written beside their trees (the main document and the
    // notes): where the tree keeps its strings (the bytes, parsed in place) and the same bytes
    // as they were before the parse. A part the parser converted from another encoding first
    // keeps its strings elsewhere: texteSource finds none of its elements there.
    // A part parsed in slices has one per slice: the slice's bytes in its tree's, as they were,
    // and the whole part's bytes they lie in.
    struct Source {
        const char *arbre = nullptr;
        QByteArrayView texte;
        QByteArrayView tout;
    };
    std::vector<Source> sources;
    // The bytes as written of the whole part that holds an element, and where its name stands
    // in them; none for an element of another tree.
    std::optional<std::pair<QByteArrayView, qsizetype>> dansSource(docx::Element e) const;
    // The text of an equation (m:oMathPara, m:oMath) as plain text, in reading order.
    void lireEquation(docx::Element conteneur, const Enveloppe &env, const docx::PropsTexte &propsPara,
                      const EtatChamp &etat, const Parcours &p);
    void ajouterAppel(const AttributedString &appel, const Enveloppe &env, MutableAttributedString &cible);

    // ---- Numbering, comments, sections, tables, drawings, notes ----------------
    void lireNumerotation();
    // The label of the next item of that list level, its counters advanced (without
    // `avecTexte`, only the counters are advanced).
    QString libelleListe(int numId, int niveau, const docx::Niveau &n, bool avecTexte = true);
    // The definition of a level of a list instance: the instance's own override of
    // that level, else its abstract definition's; none when either is undefined.
    const docx::Niveau *definitionNiveau(int numId, int niveau) const;
    void lireCommentaires();
    void lireFormat(docx::Element sectPr);
    struct Colonnes {
        int colonnes = 1;
        bool separateur = false;
        double ecart = 36;
    };
    Colonnes lireColonnes(docx::Element sectPr);
    std::optional<AttributedString> lirePartieMarge(const std::vector<docx::Element> &references,
                                                    const QString &type);
    void lireTableau(docx::Element tbl, const Parcours &p);
    void lireDessin(docx::Element dessin, MutableAttributedString &cible, int ancre,
                    const Enveloppe &env);
    AttributedString appelNote(const QString &id, const docx::PropsTexte &props);
    // The number of the note called by `id` (in order of first call), and whether its text is
    // still to be read: then it is counted as asked for and put in the queue of notes to read.
    int numeroNoteDe(const QString &id);
    bool demanderNote(int numero, const QString &id);
    void lireBorneCommentaire(docx::Element borne, MutableAttributedString &cible);
    void marquerCommentaire(int id, int debut, int longueur, MutableAttributedString &cible);

    // Helpers of those readers (LecteurDocxListes.cpp, LecteurDocxMarges.cpp,
    // LecteurDocxTableaux.cpp, LecteurDocxDessins.cpp, LecteurDocxNotes.cpp).
    static std::optional<QString> fusionVerticale(docx::Element tc);
    // Whether an element of a table cell is one of the blocks read in it (paragraph, content
    // control, equation, nested table).
    static bool blocDeCellule(docx::Element e);
    void lireContenuCellule(docx::Element tc, const TextTableBlockPtr &bloc, const Parcours &cellule,
                            const Parcours &exterieur);
    std::optional<AttributedString> imageEnLigne(docx::Element dessin);
    std::optional<ObjetFlottant> objetFlottant(docx::Element ancre, int indice);
    double positionAxe(docx::Element position, bool horizontal, double taille);
    static std::optional<double> decalageRelatif(docx::Element position, const QStringList &acceptes);
    std::optional<QColor> couleurDessin(docx::Element e) const;
    // A picture entry of the package, read and decoded at most once however many
    // drawings show it (its bytes are then shared).
    struct ImageLue {
        std::optional<QByteArray> octets;   // none: missing or unreadable entry
        std::optional<bool> lisible;        // readable by Qt (checked on first need)
        QByteArray format;                  // "png", "jpeg"… when readable
        QSize taille;                       // in pixels, when readable
        std::optional<QByteArray> png;      // PNG conversion (empty when impossible)
        // What ImageDecoding::probe told of the bytes when they were read ahead (sondee).
        bool sondee = false;
        std::optional<ImageDecoding::Probe> entete;
    };
    QHash<QString, ImageLue> imagesLues;
    ImageLue &imageLue(const QString &entree);
    // The pictures of the main document read ahead on another thread, while lire() runs.
    ImagesEnAvance *enAvance = nullptr;
    void verifierImage(ImageLue &image);
    // Forgets the open comment ranges of a text that is about to go away.
    void oublierDebutsCommentaires(const MutableAttributedString *texte);
    // Footnotes asked for while another note is being read wait here, so that notes
    // referring to each other are read one after the other, each once.
    QSet<int> notesDemandees;
    QList<QString> notesEnAttente;
    bool lectureNotes = false;
    // While the first paragraph of a note is read: where its inline content starts, and
    // whether it opened with the note's own mark.
    int debutMarqueNote = -1;
    bool marqueNoteLue = false;

    // ---- Fields (in the order of the reader's description) ----------------------
    Zip zip;
    QHash<QString, QString> theme;                        // "major", "minor"
    // By styleId; read before the body, then shared with the readers of a body's pieces.
    std::shared_ptr<std::map<QString, docx::Style>> styles = std::make_shared<std::map<QString, docx::Style>>();
    QString styleParDefaut = QStringLiteral("Normal");
    docx::Element defautsTexte;
    docx::Element defautsPara;
    QHash<QString, QString> liens;                        // id -> package path
    QHash<QString, QString> liensExternes;                // id -> external target
    QHash<QString, QColor> couleursTheme;
    struct DebutCommentaire {
        const MutableAttributedString *texte = nullptr;
        int position = 0;
    };
    QMap<int, DebutCommentaire> debutsCommentaires;
    QSet<int> commentairesPoses;
    QHash<const void *, std::shared_ptr<const FinSection>> finsSections; // by w:sectPr node
    std::shared_ptr<const FinSection> sectionEnAttente;
    QHash<QString, QMap<int, docx::Niveau>> abstraits;
    struct Liste {
        QString abstrait;
        QMap<int, int> departs;
        QMap<int, docx::Niveau> niveaux; // levels redefined by w:lvlOverride/w:lvl
    };
    QMap<int, Liste> listes;
    QMap<int, QMap<int, int>> compteurs;
    // The list of each list instance and level, one object for the whole read, shared by the
    // readers of a body's pieces.
    struct Listes {
        std::mutex verrou;
        QHash<QString, TextListPtr> parCle;
    };
    std::shared_ptr<Listes> listesMac = std::make_shared<Listes>();
    QHash<QString, docx::Element> notesXML;
    QHash<QString, int> numeroNote;
    double largeurCorps = 450.0;
    DocumentTexte resultat;
    MutableAttributedString corps;
    QMap<int, AttributedString> notes;
    struct Filet {
        int cle = 0; // number of the distinct w:pBdr XML text (see filetsConnus)
        TextBlockPtr bloc;
    };
    std::optional<Filet> dernierFilet;
    // Each distinct w:pBdr XML text gets a number, each w:pBdr element the number of its
    // text: an element is written out once, however many paragraphs take it from a style.
    QHash<QByteArray, int> filetsConnus;
    QHash<const void *, int> filetsParElement;
    // By that number: the settings of its box (copied for each new box), none when no
    // side of it counts.
    QHash<int, TextBlockPtr> modelesFilets;
    // Remembered results of cascadeParagraphe, appliquerTexteRetenu and avecStyleCaractere.
    struct CleCascade {
        std::vector<const docx::Style *> stylesTableau;
        const void *pPrNiveau = nullptr;
        QString styleId;
        bool operator==(const CleCascade &) const = default;
    };
    struct HachageCascade {
        size_t operator()(const CleCascade &c) const noexcept;
    };
    std::unordered_map<CleCascade, Cascade, HachageCascade> cascades;
    // A record with a w:rPr of the styles or numbering part applied (by element), or with a
    // character style chain applied (by style id, no element).
    struct CleTexte {
        const void *element = nullptr;
        QString styleId;
        docx::PropsTexte props;
        bool operator==(const CleTexte &) const = default;
    };
    struct HachageTexte {
        size_t operator()(const CleTexte &c) const noexcept;
    };
    std::unordered_map<CleTexte, docx::PropsTexte, HachageTexte> textesRetenus;
    // The attributes given to the paragraphs read so far (table cells' left out), and those
    // of the last few distinct ones with what they were made from (headings, body text and
    // list items take turns).
    QSet<Attributes> attributsParagraphes;
    struct AttributsParagraphe {
        ParagraphStyle style;
        QString styleId;
        Attributes attributs;
    };
    static constexpr size_t AttributsParagraphesRetenus = 8;
    std::vector<AttributsParagraphe> derniersAttributs;
    size_t prochainsAttributs = 0; // the entry replaced next once they are all taken
    // The link of each external relationship id, made once per target text: every
    // hyperlink to a target shares one URL, however long the target.
    struct LienExterne {
        QString cible; // the target text it was made from (shared with liensExternes)
        std::optional<QUrl> url;
    };
    QHash<QString, LienExterne> liensValides;
    // The two maps of each .rels part already read: a part is parsed and walked once,
    // however many notes, headers or footers are read with it.
    QHash<QString, Relations> relationsLues;

    // Reads and parses a part of the package and keeps its tree alive for the whole
    // read; the root element, or none when the part is missing or not XML.
    docx::Element partie(const QString &nom, bool garderSource = false);
    // The two halves of partie(): what the bytes of a part (none: missing) came to, worked out
    // without touching the reader (the main document's, while another thread reads the other
    // parts into it), then counted in the statistics and kept.
    struct PartieAnalysee;
    struct Analyse {
        enum Issue { Absente, Refusee, Illisible, Lue } issue = Absente;
        std::unique_ptr<PartieAnalysee> partie;
        // A main document parsed in slices: the trees after the first, the sources of all
        // and the body's blocks, in order.
        std::vector<std::unique_ptr<PartieAnalysee>> tranches;
        std::vector<Source> sources;
        std::vector<docx::Element> blocs;
        // Start tags of section properties in the bytes, whatever their depth (comments and
        // the like included); -1 when the bytes were not counted as parsed.
        qsizetype debutsSection = -1;
    };
    // `garderSource`: the bytes as they were before the parse are kept beside the tree.
    static Analyse analyser(std::optional<QByteArray> octets, bool garderSource = false);
    // The main document: kept as written, and parsed in slices at once when it is long (as
    // one tree when the slices cannot be made or do not hold exactly what one tree would).
    static Analyse analyserCorps(std::optional<QByteArray> octets);
    docx::Element retenir(Analyse analyse);
    // That count for the main document: lireSections walks the paragraphs only when it
    // leaves room for section properties inside them.
    qsizetype debutsSectionCorps = -1;
    // Whether a paragraph of the body may hold section properties (false when that count
    // leaves none for them): the walk then looks for them in each paragraph.
    bool sectionsDansParagraphes = true;

    // The work done so far.
    Statistiques stats;

    // Parsed parts, alive until the reader is discarded (elements of them are kept
    // in styles, defaults, section ends and notes), each with the bytes its tree points into.
    struct PartieAnalysee {
        QByteArray octets;
        pugi::xml_document arbre;
        QByteArray source; // octets before the in-place parse, when asked for and parsed as they stand
    };
    std::vector<std::unique_ptr<PartieAnalysee>> m_documents;

    void lireNotesXML();
    void lireSections(const std::vector<docx::Element> &blocs);
};
