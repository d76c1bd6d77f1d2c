#pragma once
// The working state of one read of a .docx package, private to the reader (Word/lecteur/):
// the parsed parts, what was read from them before the body, and the walk that builds the
// document. LecteurDocx.h is the reader's interface; each of its entries makes one Lecture,
// calls lire() (or the part it needs) and discards it.
//
// The reading is split over several files by topic:
//   LecteurDocx.cpp          entries, package, relationships, remarks, section pass
//   LecteurDocxStyles.cpp    theme and styles parts
//   LecteurDocxTexte.cpp     run attributes, symbol characters and card suits
//   LecteurDocxCorps.cpp     block walker and paragraphs
//   LecteurDocxRuns.cpp      runs, fields, revisions and symbols
//   LecteurDocxListes.cpp    numbering part and list labels
//   LecteurDocxMarges.cpp    comments, page format, columns, header and footer parts
//   LecteurDocxTableaux.cpp  tables
//   LecteurDocxDessins.cpp   drawings and floating objects
//   LecteurDocxNotes.cpp     footnote references and comment ranges
// Everything is read on the caller's thread, in order: the theme, styles, relationships,
// numbering, comments and notes parts, then the main document, whose body is built in one walk
// over its blocks (parsed a stretch of blocks at a time, see CorpsEnTranches). The one other
// thread reads and probes the main document's pictures ahead of need (ImagesEnAvance), from the
// moment the relationships are known; it is joined before lire() ends.
#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/ErreurWord.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/Revision.h"
#include "Word/zip/Zip.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Attributes.h"
#include "platform/text/ImageDecoding.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class ImagesEnAvance;

class LecteurDocx::Lecture final {
public:
    // The text attributes of a run's properties; whether a border element draws a line.
    static Attributes attributsTexte(const docx::PropsTexte &props);
    static bool bordureVisible(docx::Element bordure);

    // What the inline content of a paragraph is wrapped in.
    struct Enveloppe {
        std::optional<QString> champ;                                         // "PAGE", "NUMPAGES"
        std::optional<std::pair<QString, std::shared_ptr<const Revision>>> revision; // key and revision
        std::optional<QUrl> lien;
        ChampConservePtr conserve;                                            // a kept simple field
    };

    // One complex field open in the text: from its "begin", its code (instruction) up to its
    // "separate", then its result up to its "end". Its code is gathered as it came; fields
    // nested in a code belong to that code.
    struct ChampOuvert {
        QString instruction;             // the text of its w:instrText (nested fields' left out)
        XmlConservePtr debut;            // its w:fldChar "begin", as it came
        std::vector<XmlConservePtr> code;
        bool codeEntier = true;          // every run of its code could be kept
        int imbrication = 0;             // fields begun and not yet ended inside its code
        bool enResultat = false;         // after its "separate"
        ChampConservePtr parent;         // the kept field whose result it lies in
        // Worked out when its code is complete:
        std::optional<QString> type;     // "PAGE", "NUMPAGES"
        std::optional<QUrl> lien;
        ChampConservePtr conserve;       // any other field: kept around its result
        int debutResultat = -1;          // the text's length at its "separate"
    };
    // The complex fields open in a text, outermost first: only the innermost may be in its
    // code. Those kept, in their result, at the end of a paragraph go on into the next one of
    // the same walk; any other ends with its paragraph.
    struct EtatChamp {
        std::vector<ChampOuvert> pile;
        bool dansInstruction() const { return !pile.empty() && !pile.back().enResultat; }
        // The innermost field in its result, or null.
        const ChampOuvert *resultat() const { return !pile.empty() && pile.back().enResultat ? &pile.back() : nullptr; }
        // The innermost kept field whose result the text lies in, or null.
        ChampConservePtr conserve() const
        {
            for (auto it = pile.rbegin(); it != pile.rend(); ++it)
                if (it->enResultat && it->conserve)
                    return it->conserve;
            return nullptr;
        }
    };

    // Parameters of one walk over block content, handed unchanged to paragraphs,
    // runs and tables.
    struct Parcours {
        QList<TextBlockPtr> blocs;                 // blocks of the enclosing cells, outermost first
        MutableAttributedString *cible = nullptr;  // the text being built
        std::vector<const docx::Style *> stylesTableau; // style chain of the enclosing table, root first
        int noteCourante = 0;                      // number of the note being read, 0 elsewhere
        bool horsNote = true;                      // false only while a footnote is read
        int noteFin = 0;                           // id of the endnote being read, 0 elsewhere
        int profondeur = 0;                        // XML nesting depth of the walk
        // The fields open in the walk's text (shared by the copies made for its cells).
        std::shared_ptr<EtatChamp> champs = std::make_shared<EtatChamp>();
    };

    // What a paragraph hands to the next one of the same walk.
    struct Report {
        int debut = 0;
        int longueur = 0;
        std::optional<QString> styleId;
    };

    explicit Lecture(Zip zip);
    // The walk keeps pointers to corps and to the parsed parts: never copied.
    Lecture(const Lecture &) = delete;
    Lecture &operator=(const Lecture &) = delete;

    // Reads the package into the fields. Throws ErreurWord ("Docx" 1).
    void lire();
    // The finished document (after lire()).
    DocumentTexte resultatFinal() const;
    // The same, refused as the writer would refuse to save it (ErreurWord, CodeDocx::
    // NonEnregistrable): what opens can be saved. The writer is asked only when what was read
    // is large enough for its parts to reach the bounds it keeps (see LecteurDocx.cpp).
    DocumentTexte resultatEnregistrable() const;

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
    // The font table: each entry's description declared to Polices (TablePolices.h).
    void lireTablePolices();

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
    // Appends the text of a w:t or w:delText as
    // ajouterTexte does, without its control characters.
    void ajouterTexteDe(MutableAttributedString &cible, docx::Element t, const docx::PropsTexte &props,
                        const docx::PropsTexte &base, const Attributes &attributs);
    void symbole(docx::Element sym, const docx::PropsTexte &props, const docx::PropsTexte &base,
                        const EtatChamp &etat, const Attributes &attributs,
                        MutableAttributedString &cible);
    // The revision of a tracked change (w:ins, w:del, w:moveFrom, w:moveTo…): a move's under the
    // name of the move range open for it.
    std::shared_ptr<const Revision> revisionDe(docx::Element e) const;
    // A w:moveFromRangeStart, w:moveToRangeStart or their ends: the moves open (id, name), from
    // and to, innermost last.
    void lireBorneDeplacement(docx::Element borne);
    std::vector<std::pair<QString, QString>> deplacementsOuverts[2];

    // Body walker and paragraphs.
    void lireBlocs(docx::Element conteneur, const Parcours &p);
    // The same for block elements that are not the children of one element, taken in order.
    void lireBlocs(const std::vector<docx::Element> &elements, const Parcours &p);
    // One block element of such a walk (`interieur` is `p` one level deeper).
    void lireBloc(docx::Element e, const Parcours &p, const Parcours &interieur, Report &report);
    Report lireParagraphe(docx::Element para, const Parcours &p, const Report &report);
    // Whether a paragraph holds nothing but its properties, bookmarks and proofing marks.
    static bool seulementMarques(docx::Element para);
    // Writes the pending section end as U+001D and a newline: with the properties of the mark
    // of the empty paragraph it stands for (given, or the one that carried the section), else
    // with the document defaults at 1 pt.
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
    // The last few values worked out for an element known by its content (equal content
    // gives an equal element, see cleContenu) and a key of its surroundings, replaced in turn
    // once all are taken: most runs and paragraphs of a document repeat a few of them.
    template <typename Cle, typename Valeur, size_t N = 8>
    struct Retenus {
        struct Entree {
            size_t hachage = 0;
            QByteArray texte;
            Cle cle;
            Valeur valeur;
        };
        std::array<Entree, N> entrees;
        size_t pris = 0;
        size_t prochain = 0;
        const Valeur *trouver(size_t hachage, QByteArrayView texte, const Cle &cle) const
        {
            for (size_t i = 0; i < pris; ++i)
                if (entrees[i].hachage == hachage && QByteArrayView(entrees[i].texte) == texte
                    && entrees[i].cle == cle)
                    return &entrees[i].valeur;
            return nullptr;
        }
        void retenir(size_t hachage, QByteArrayView texte, Cle cle, Valeur valeur)
        {
            const size_t i = pris < N ? pris++ : prochain++ % N;
            entrees[i] = Entree{hachage, texte.toByteArray(), std::move(cle), std::move(valeur)};
        }
        void oublier()
        {
            entrees = {};
            pris = 0;
            prochain = 0;
        }
    };
    // What a paragraph's w:pPr (none: no element) makes of it within a walk: its style, its
    // properties and its mark's, its list level and the properties of its list marker.
    struct FormatParagraphe {
        QString styleId;
        const Cascade *cascade = nullptr;
        docx::PropsPara proprietes;
        docx::PropsTexte texteMarque; // the paragraph mark's
        std::optional<int> listeId;
        int niveau = 0;
        std::optional<docx::Niveau> niveauListe;
        docx::PropsTexte texteMarqueur; // the list marker's, when there is a list level
        docx::Element rPrMarque;
        bool changement = false;
        // Its properties the model does not hold, kept (AttributsVL::proprietesParagraphe()),
        // and its mark's (AttributsVL::proprietesSegment()).
        ProprietesGardeesPtr gardees;
        ProprietesGardeesPtr gardeesMarque;
        // The paragraph style made from them with that list, and its dictionary once made, with
        // and without the space before (for a paragraph outside tables).
        struct Style {
            QList<TextListPtr> listes;
            ParagraphStyle style;
            Attributes attributs;
            Attributes attributsRapproches;
        };
        std::optional<Style> style;
    };
    std::shared_ptr<FormatParagraphe> formatParagraphe(docx::Element pPr, const Parcours &p);
    // The last few worked out for a w:pPr of a part listed in racinesParContenu (known by its
    // content, see cleContenu; empty for no w:pPr), each with the style chain of the table it
    // was in. Their elements (the mark's w:rPr, the w:pBdr) are those of the first paragraph
    // that had it: forgotten when the body's blocks read so far are given back.
    Retenus<std::vector<const docx::Style *>, std::shared_ptr<FormatParagraphe>> paragraphesRetenus;
    // appliquerTexte of an element of the styles or numbering part, remembered for each
    // element and record it was applied to.
    void appliquerTexteRetenu(docx::Element rPr, docx::PropsTexte &props);
    // The run properties `props` with the character style chain of `id` applied, remembered
    // the same way.
    docx::PropsTexte avecStyleCaractere(const QString &id, const docx::PropsTexte &props);
    // The character style `id` that a run names, given what its paragraph gave it (`avant`) and
    // what it has with the style (`avec`).
    StyleCaracterePtr styleCaractere(const QString &id, const docx::PropsTexte &avant, const docx::PropsTexte &avec,
                                     bool lien);
    // By character style, what it sets (StyleCaractere::Aspect values), found when it is first
    // applied; and what a record on which nothing else was applied sets.
    QHash<QString, unsigned> aspectsStyles;
    static unsigned aspectsDonnes(const docx::PropsTexte &seul);
    TextBlockPtr blocBordures(docx::Element pBdr);
    // Whether a paragraph's w:pBdr draws a side of its box (a side, top, bottom, left or right,
    // whose w:val is neither "none" nor "nil").
    static bool coteDeFilet(docx::Element pBdr);
    // The style of a paragraph with those properties and that list, without text blocks.
    static ParagraphStyle styleParagraphe(const docx::PropsPara &proprietes, const QList<TextListPtr> &listes);
    // The attributes every character of a paragraph takes: its style and its style name, its
    // kept properties and its list's levels as read.
    // `seul`: a table cell's paragraph, whose attributes no other paragraph takes.
    const Attributes &attributsParagraphe(const ParagraphStyle &style, const QString &styleId,
                                          const ProprietesGardeesPtr &gardees,
                                          const NumerotationConserveePtr &numerotation, bool seul = false);

    // Text appended to the paragraph being read takes its paragraph attributes at once:
    // every character the reader writes goes through ajouter.
    struct ParagrapheOuvert {
        MutableAttributedString *cible = nullptr; // none while no paragraph takes them so
        Attributes attributs;
        // A table cell's paragraph: its dictionary (which holds its cell) is no other
        // paragraph's, and its merges are not worth remembering past the last few.
        bool seul = false;
        // Some of it lies in a table of contents (its end does too).
        bool tableDesMatieres = false;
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
        ProprietesGardeesPtr gardees; // AttributsVL::proprietesSegment(), in attributs
        // What the import remarks say of it: effects kept but not shown, hidden text.
        bool effets = false;
        bool masque = false;
        // The character style it names (AttributsVL::styleCaractere(), in attributs), or null.
        StyleCaracterePtr style;
    };
    // Shared with the formats kept: a note read inside the run may put another in its place.
    std::shared_ptr<const FormatSegment> formatSegment(docx::Element rPr, const docx::PropsTexte &propsPara);
    // The last few formats worked out for a w:rPr of a part listed in racinesParContenu, known by
    // its content, each with the paragraph properties it was applied to.
    Retenus<docx::PropsTexte, std::shared_ptr<const FormatSegment>> formatsRetenus;
    // The run being read (lireSegment), and the steps of its reading.
    struct SegmentLu;
    // The import remarks a run's format calls for.
    void remarquesDuFormat(const FormatSegment &format);
    // A run's attributes: its format's, with the field, link and tracked change around it.
    Attributes attributsSegment(const FormatSegment &format, const Enveloppe &env, const EtatChamp &etat);
    // Those of the text written from here: with the kept field around it, which a field
    // beginning or ending inside the run changes.
    Attributes attributsCourants(const SegmentLu &s);
    // Keeps the children gathered for the code of the field being begun, with their run.
    void verserCode(SegmentLu &s);
    // A child of the run (named `nom`) that is not part of a field's code.
    void lireDansSegment(docx::Element e, const char *nom, SegmentLu &s);
    // The text that opens a note called by a mark of its own: the mark raised, as a note's
    // number is shown, and so written back.
    void lireMarqueNote(docx::Element t, SegmentLu &s);
    // A w:fldChar: a field begins, its result begins, or it ends.
    void lireCaractereChamp(docx::Element fldChar, SegmentLu &s);
    // A w:commentReference: a comment on a point is placed.
    void lireReferenceCommentaire(docx::Element reference, MutableAttributedString &cible);
    // A w:footnoteReference: the call of a note, or the start of its own mark.
    void lireAppelNote(docx::Element reference, SegmentLu &s);
    // The content of an element of a part listed in racinesParContenu (contenuElement), valid
    // until the next call; none for an element of another tree, or one longer than is worth
    // comparing.
    std::optional<QByteArrayView> cleContenu(docx::Element e);
    std::string cleTampon;
    // The parts whose elements are known by their content (the main document and the notes):
    // their document nodes.
    std::vector<docx::Element> racinesParContenu;
    // The text of an equation (m:oMathPara, m:oMath) as plain text, in reading order.
    void lireEquation(docx::Element conteneur, const Enveloppe &env, const docx::PropsTexte &propsPara,
                      const EtatChamp &etat, const Parcours &p);
    void ajouterAppel(const AttributedString &appel, const Enveloppe &env, MutableAttributedString &cible);
    // A drawing of the old format (w:pict, w:object) or in a markup-compatibility block the
    // reader does not read: kept as it came on a U+FFFC, or left out with a remark.
    void conserverDessin(docx::Element e, const Attributes &attributs, MutableAttributedString &cible);
    // The innermost kept field around inline content: the wrapper's or the open complex
    // field's, whichever lies in the other.
    static ChampConservePtr champInterieur(const EtatChamp &etat, const Enveloppe &env);
    // Whether the complex field at the top of `etat` is complete: its type, link or kept field
    // worked out from its code.
    void analyserChamp(ChampOuvert &champ, bool separe);
    // Says that a kept field shows its last result, unless a command makes it again.
    void remarqueChamp(const ChampConserve &champ);
    // Writes what stands for a field whose result is empty: the page number's placeholder for
    // a PAGE or NUMPAGES field, a U+FFFC carrying a kept field.
    void resultatVide(const std::optional<QString> &type, const ChampConservePtr &conserve,
                      const Attributes &attributs, const docx::PropsTexte &props, const docx::PropsTexte &base,
                      MutableAttributedString &cible);
    // The number of the last kept field.
    int champsConserves = 0;
    int passagesConserves = 0; // numbers the passages kept (equations, rubies, symbols)

    // ---- Content controls (LecteurDocxControles.cpp) --------------------------------------
    // A w:sdt kept as it came, around content of that level, inside `parent`; none when its
    // properties cannot be kept (its content is then read as if it had no control, and said).
    ControleConservePtr controleDe(docx::Element sdt, ControleConserve::Niveau niveau, const ControleConservePtr &parent);
    // The control gives the characters from `debut` to the end of `cible` that no control inside
    // it holds.
    static void marquerControle(MutableAttributedString &cible, int debut, const ControleConservePtr &controle);
    // The children named `nom` of `parent` (table rows, a row's cells), with those inside content
    // controls and custom XML around them, in order; each with the innermost control around it.
    std::vector<std::pair<docx::Element, ControleConservePtr>>
    enfantsSousControles(docx::Element parent, const char *nom, ControleConserve::Niveau niveau,
                         const ControleConservePtr &autour, int profondeur = 0);
    // The innermost control open where the walk is (block or inline).
    ControleConservePtr controleOuvert;
    // The cell being read (the innermost) and the paragraph styles of the paragraphs read in it,
    // each with what its text gets there (the table's style and its parts for that cell
    // included); null outside any cell.
    struct TextesCase {
        const TextBlock *bloc = nullptr;
        std::map<QString, const Cascade *> styles;
    };
    TextesCase *textesCase = nullptr;
    int controlesConserves = 0;
    // Whether a kept field or one around it is a table of contents (TOC), the last answer
    // remembered (the runs of an entry ask again and again).
    bool dansTableDesMatieres(const ChampConservePtr &champ);
    ChampConservePtr dernierChampTable; // (held: no other field takes its place in memory)
    bool dernierChampDansTable = false;
    // A table of contents' field begins in the paragraph that starts at `debutParagraphe`:
    // that paragraph and the title set just before it (in a table-of-contents heading
    // style) belong to the table.
    void marquerDebutTable(MutableAttributedString &cible, int debutParagraphe);

    // ---- Numbering, comments, sections, tables, drawings, notes ----------------
    void lireNumerotation();
    // The label of the next item of that list level, its counters advanced.
    QString libelleListe(int numId, int niveau, const docx::Niveau &n);
    // The definition of a level of a list instance: the instance's own override of
    // that level, else its abstract definition's; none when either is undefined.
    const docx::Niveau *definitionNiveau(int numId, int niveau) const;
    // The list that a w:num numbers in: its abstract definition, whose w:num all count on
    // together, unless it redefines levels of its own.
    QString instanceListe(int numId) const;
    // The text lists of the paragraphs of a list level: the lists of levels 0 to niveau of
    // numId's instance, the deeper ones started again; each level's its own label pattern,
    // the outermost one with what the numbering defines for every level.
    QList<TextListPtr> chaineListe(int numId, int niveau, const docx::Niveau &defini);
    // The outermost text list of numId's instance (made if no paragraph has made it yet).
    TextListPtr racineListe(int numId);
    TextListPtr nouvelleListe(int numId, int niveau, const docx::Niveau *defini);
    // The bullet a bullet level shows.
    QString puce(const docx::Niveau &n);
    // Links each paragraph style that numbers its paragraphs (a heading style carrying the
    // outline numbering), and each list style, with that list, once the text lists are made.
    void lierStylesNumerotes();
    // The levels of the list of w:num `numId` as the numbering defined them, for its paragraphs
    // (made once per list), given its outermost text list; null when it defines none.
    NumerotationConserveePtr numerotationConservee(int numId, const TextListPtr &racine);
    QHash<int, NumerotationConserveePtr> numerotationsConservees;
    QHash<const void *, XmlConservePtr> niveauxConserves; // by w:lvl node
    // The character and list styles of the styles part, as they came (ConservationDocument::styles).
    std::vector<StyleConserve> stylesGardes;
    void lireCommentaires();
    void lireFormat(docx::Element sectPr);
    struct Colonnes {
        int colonnes = 1;
        bool separateur = false;
        double ecart = 36;
    };
    Colonnes lireColonnes(docx::Element sectPr);
    // `chemin`, when given, receives the package path of the part chosen (also when it is empty).
    std::optional<AttributedString> lirePartieMarge(const std::vector<docx::Element> &references,
                                                    const QString &type, QString *chemin = nullptr);
    // The text of a header or footer part (empty when it holds none or is unreadable).
    AttributedString lireMarge(const QString &chemin);
    // A section's properties as they came: its header and footer references (those of the
    // parts the model shows by the model's text, the others by a kept text, read after the
    // body) and every other child.
    SectionConserveePtr conserverSection(docx::Element sectPr, bool porteMarges, const FormatPage &formatDocument,
                                         const SectionConservee::Colonnes &colonnes, bool continu,
                                         const QHash<QString, SectionConservee::Modele> &modeles);
    QHash<QString, std::shared_ptr<MargeConservee>> margesConservees; // by "h:"/"f:" + path
    SectionConserveePtr sectionFinale;
    // Reads the kept header and footer parts (after the body, whose list counters and note
    // numbers they must not move).
    void lireMargesConservees();
    void lireTableau(docx::Element tbl, const Parcours &p);
    // A table being read (LecteurDocxTableaux.cpp).
    struct TableauLu;
    // The text of the cells of those rows, row after row, in the cell that holds the table (a
    // table nested deeper than pages can show).
    void lireTexteDesCellules(const std::vector<docx::Element> &rangees, const Parcours &p);
    // The package's parts that Velmora neither reads nor makes (ConservationDocument).
    void garderParties();
    std::vector<PartieConservee::Relation> relationsGardeesDocument, relationsGardeesPaquet;
    docx::Element relationsDocument, relationsPaquet;  // the main document's and the package's .rels
    // Each paragraph style's element as it came and what it gives (StyleDocument::origine).
    void garderOriginesStyles();
    // Content nested past the walks' depth is left out: the remark says so.
    void contenuTropProfond() { ajouterRemarque("contenu imbriqué trop profondément non repris"); }
    // The compatibility mode of the document's settings (w:compatSetting "compatibilityMode"),
    // 0 when it names none; read once, when the first table asks.
    int modeCompatibilite();
    std::optional<int> compatibilite;
    // The document's default table style (empty: none), taken by tables that name no style.
    QString styleTableauParDefaut;
    // One conditional part of a table style (w:tblStylePr) as a style of its own, so that a
    // cell's paragraphs take its pPr and rPr after the table style's own, through the same
    // cascade; by element, made once.
    const docx::Style *styleConditionnel(docx::Element tblStylePr);
    std::map<const void *, docx::Style> stylesConditionnels;
    // `attributs`: those of the run (for a kept drawing's U+FFFC); `englobant`: the element that
    // holds the drawing and is kept for it (its markup-compatibility block), else the drawing.
    void lireDessin(docx::Element dessin, MutableAttributedString &cible, int ancre, const Enveloppe &env,
                    const Attributes &attributs = Attributes(), docx::Element englobant = docx::Element());
    AttributedString appelNote(const QString &id, const docx::PropsTexte &props);
    // The key of a footnote by its id, given at its first reference (its number, or for a note
    // called by a mark of its own, a key below zero); reads its text then.
    int noteAppelee(const QString &id, bool marquePropre, const QString &marque = QString());
    int notesNumerotees = 0;
    int notesMarquees = 0;
    // The mark of each note called by a mark of its own (the text after its reference), by key.
    QHash<int, QString> marquesNotes;
    void lireBorneCommentaire(docx::Element borne, MutableAttributedString &cible);
    // A w:bookmarkStart or w:bookmarkEnd. A bookmark is open in the text it began in from its
    // start to its end, and the text appended there meanwhile lies in it (it is marked as it is
    // appended, never by going over its passage again). One that ends in another text ends
    // where the reading of its own text stands; one that holds nothing is a place, carried by
    // the next character of its text (the last one when none follows).
    void lireBorneSignet(docx::Element borne, MutableAttributedString &cible);
    // The bookmarks open in one text, and the empty ones waiting for its next character.
    struct SignetsTexte {
        const MutableAttributedString *texte = nullptr;
        struct Ouvert {
            QString id;
            SignetPtr signet;
            int position = 0; // the text's length at its start
        };
        std::vector<Ouvert> ouverts;          // in the order they began
        std::vector<SignetPtr> points;
        std::shared_ptr<const Signets> valeur; // the open ones as the text's attribute, or null
        Attributes seul;                      // {signets: valeur}
        // The open paragraph's attributes with the open bookmarks, and what they were made from.
        Attributes paragraphe;
        Attributes paragrapheAvec;
    };
    std::vector<SignetsTexte> signetsTextes;  // only texts with open or waiting bookmarks
    QHash<QString, const MutableAttributedString *> textesSignets; // w:id of an open one -> its text
    SignetsTexte *signetsDe(const MutableAttributedString &texte);
    void recalculerSignets(SignetsTexte &s);
    // The attributes of the next character of a text that has bookmarks waiting for it.
    Attributes avecPoints(SignetsTexte &s, const Attributes &attributs);
    // What is left of a text's bookmarks once it is read: the waiting ones go on its last character.
    void finirSignets(MutableAttributedString &texte);
    // The bookmarks kept, by name (a later one of the same name is left out).
    QSet<QString> signetsParNom;
    // The bookmarks one character may lie in.
    static constexpr size_t SignetsImbriquesMax = 64;
    void marquerCommentaire(int id, int debut, int longueur, MutableAttributedString &cible);
    // A comment on a point: the character at `position`, which lies on that side of the point.
    void marquerAuPoint(int id, int position, Commentaire::Point point, MutableAttributedString &cible);

    // Helpers of those readers (LecteurDocxListes.cpp, LecteurDocxMarges.cpp,
    // LecteurDocxTableaux.cpp, LecteurDocxDessins.cpp, LecteurDocxNotes.cpp).
    static std::optional<QString> fusionVerticale(docx::Element tc);
    void lireContenuCellule(docx::Element tc, const TextTableBlockPtr &bloc, const Parcours &cellule,
                            const Parcours &exterieur, docx::Element trPr);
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
        // The bytes a floating picture shows: its own for the formats a package holds,
        // else a PNG conversion (empty when it cannot be decoded).
        std::optional<QByteArray> png;
        // What ImageDecoding::probe told of the bytes when they were read ahead (sondee).
        bool sondee = false;
        std::optional<ImageDecoding::Probe> entete;
    };
    QHash<QString, ImageLue> imagesLues;
    ImageLue &imageLue(const QString &entree);
    // The pictures of the main document read ahead on another thread, while lire() runs.
    ImagesEnAvance *enAvance = nullptr;
    void verifierImage(ImageLue &image);
    // Forgets the open comment ranges of a text that is read, and ends its bookmarks.
    void oublierDebutsCommentaires(MutableAttributedString *texte);
    // Footnotes asked for while another note is being read wait here, so that notes
    // referring to each other are read one after the other, each once.
    QSet<int> notesDemandees;
    QList<QString> notesEnAttente;
    bool lectureNotes = false;
    // While the first paragraph of a note is read: where its inline content starts, and
    // whether it opened with the note's own mark (its number, or for a note called by a mark
    // of its own that mark, whose text marquesNotes holds, raised as a number is).
    int debutMarqueNote = -1;
    bool marqueNoteLue = false;

    // ---- Fields (in the order of the reader's description) ----------------------
    Zip zip;
    QHash<QString, QString> theme;                        // "major", "minor"
    std::map<QString, docx::Style> styles;                // by styleId
    QString styleParDefaut = QStringLiteral("Normal");
    docx::Element defautsTexte;
    docx::Element defautsPara;
    docx::Element elementDefauts;  // w:docDefaults
    // The file's document defaults, kept to be written back (ConservationDocument::defauts).
    std::optional<ConservationDocument::Defauts> defautsDocument;
    QHash<QString, QString> liens;                        // id -> package path
    QHash<QString, QString> liensExternes;                // id -> external target
    QHash<QString, QColor> couleursTheme;
    struct DebutCommentaire {
        const MutableAttributedString *texte = nullptr;
        int position = 0;
    };
    QMap<int, DebutCommentaire> debutsCommentaires;
    QSet<int> commentairesPoses;
    // Comments on a point whose character before is another comment's (or which open a text):
    // they take the next character, the paragraph's mark at the latest.
    struct CommentaireAuPoint {
        int id = 0;
        const MutableAttributedString *texte = nullptr;
        int position = 0;
    };
    std::vector<CommentaireAuPoint> commentairesAuPoint;
    QHash<const void *, std::shared_ptr<const FinSection>> finsSections; // by w:sectPr node
    std::shared_ptr<const FinSection> sectionEnAttente;
    // The mark of the empty paragraph that carried it, when it was left out of the text.
    std::optional<docx::PropsTexte> marqueSectionEnAttente;
    QHash<QString, QMap<int, docx::Niveau>> abstraits;
    struct Liste {
        QString abstrait;
        QMap<int, int> departs;
        QMap<int, docx::Niveau> niveaux; // levels redefined by w:lvlOverride/w:lvl
    };
    QMap<int, Liste> listes;
    // The counters of each list (instanceListe), by level.
    QHash<QString, QMap<int, int>> compteurs;
    // By w:num, the levels whose start override its first item of that level has taken.
    QHash<int, QSet<int>> departsPris;
    // The TextLists of each list (instanceListe) that its next paragraphs join, by level: a
    // paragraph at level n has the lists of levels 0 to n in its style (a sub-list inside its
    // parent list, as the editor nests them), and the deeper ones start again after it.
    QHash<QString, QList<TextListPtr>> listesTexte;
    QHash<QString, docx::Element> notesXML;
    QHash<QString, int> numeroNote;
    double largeurCorps = 450.0;
    // The page as the file gives it, before an impossible one was made possible: a kept section
    // whose page still reads so is written back from the model, never as it came.
    FormatPage formatLu;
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
        ProprietesGardeesPtr gardees;
        NumerotationConserveePtr numerotation;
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
    // The relationship type of each package path and external target met in them (kept XML
    // refers to pictures only, and to external targets of any type).
    QHash<QString, QString> typesCibles;
    QHash<QString, QString> typesExternes;

    // ---- What the model does not hold, kept as it came (LecteurDocxConserve.cpp) -------
    // The element as it came (of its children, those for which `garder` is true; all when it
    // is not given), with the pictures and external targets it refers to through the
    // relationships of the part being read; none when it refers to any other part, or uses a
    // namespace it cannot carry.
    // `identifiantRevision`: the element is a tracked change whose w:id the writer gives
    // (XmlConserve's '#' mark). `sansTextes`: the content of each w:txbxContent in it is left to
    // the model (XmlConserve's '*' mark in its place).
    XmlConservePtr conserver(docx::Element e, const std::function<bool(docx::Element)> &garder = {},
                             bool identifiantRevision = false, bool sansTextes = false);
    // The children of `proprietes` named in `noms` (in their order), kept as they came (the id of
    // one named in `revisions` left to the writer); none when there is none.
    // Those of a run's (or a paragraph mark's) w:rPr (its tracked formatting change among them).
    static inline const std::vector<const char *> ProprietesSegmentGardees{"rtl", "cs", "eastAsianLayout", "rPrChange"};
    ProprietesGardeesPtr proprietesGardees(docx::Element proprietes, const std::vector<const char *> &noms,
                                           const std::vector<const char *> &revisions = {});
    // A part of the package that kept XML refers to (neither a picture nor one of the parts the
    // writer makes itself): its bytes, content type and relationships, with the parts these
    // name in turn; read once however many pieces name it. None when it, or a part it names,
    // cannot be kept (missing, of no content type, past the bounds below).
    PartieConserveePtr partieConservee(const QString &chemin);
    PartieConserveePtr partieConservee(const QString &chemin, int profondeur, QSet<QString> &enCours);
    QHash<QString, PartieConserveePtr> partiesConservees; // by path; null: cannot be kept
    static constexpr int PartiesConserveesMax = 256;        // per package
    static constexpr int ProfondeurPartiesMax = 8;          // parts naming parts naming parts…
    // The content type of a package part, from [Content_Types].xml (read when first asked);
    // empty when it gives none.
    QString typeContenu(const QString &chemin);
    bool typesContenuLus = false;
    QHash<QString, QString> typesParPartie;      // by part name, lower case, without the leading '/'
    QHash<QString, QString> typesParExtension;   // by extension, lower case

    // Reads and parses a part of the package and keeps its tree alive for the whole
    // read; the root element, or none when the part is missing or not XML.
    docx::Element partie(const QString &nom, bool parContenu = false);
    // The two halves of partie(): what the bytes of a part (none: missing) came to, then
    // counted in the statistics and kept (lire() reads the main document's bytes itself).
    struct PartieAnalysee;
    struct CorpsEnTranches;
    struct Analyse {
        enum Issue { Absente, Refusee, Illisible, Lue } issue = Absente;
        // Refused, or not cut into stretches, for its nesting rather than its size.
        bool profonde = false;
        std::unique_ptr<PartieAnalysee> partie;
        // Start tags of section properties in the bytes, whatever their depth (comments and
        // the like included); -1 when the bytes were not counted as parsed.
        qsizetype debutsSection = -1;
        // The main document cut into stretches (`partie` is then its tree without the body's
        // blocks); none when it was parsed whole.
        std::unique_ptr<CorpsEnTranches> tranches;
        // The part's bytes and its '<' (0 when it was absent).
        qsizetype octets = 0;
        qsizetype balises = 0;
    };
    // `parContenu`: the part is listed in racinesParContenu once kept. `enTranches`: the part is
    // the main document, whose body's blocks are left out of the tree and parsed later a stretch
    // at a time when its bytes let that be done safely (see CorpsEnTranches); else it is parsed
    // whole.
    static Analyse analyser(std::optional<QByteArray> octets, bool parContenu = false, bool enTranches = false);
    // Test entry: the main document parsed whole, whatever its bytes.
    bool corpsEntier = false;
    docx::Element retenir(Analyse analyse);
    // The main document parsed before lire() (PreparationDocx::preparer): lire() takes it
    // instead of parsing the part itself.
    std::optional<Analyse> documentPrepare;
    // That count for the main document: lireSections walks the paragraphs only when it
    // leaves room for section properties inside them.
    qsizetype debutsSectionCorps = -1;
    // Whether a paragraph of the body may hold section properties (false when that count
    // leaves none for them): the walk then looks for them in each paragraph.
    bool sectionsDansParagraphes = true;

    // The work done so far.
    Statistiques stats;
    // The size of the XML read, part by part: the largest part's bytes, the largest of a part's
    // bytes plus ten times its '<', and all parts' bytes.
    struct TailleLue {
        qint64 octetsMax = 0;
        qint64 poidsMax = 0;
        qint64 octets = 0;
    } tailleLue;

    // Parsed parts, alive until the reader is discarded (elements of them are kept
    // in styles, defaults, section ends and notes), each with the bytes its tree points into;
    // the blocks of the main document's body go as they are read (lireCorps).
    struct PartieAnalysee {
        QByteArray octets;
        pugi::xml_document arbre;
        bool parContenu = false;
    };
    std::vector<std::unique_ptr<PartieAnalysee>> m_documents;
    // Their trees' document nodes, to tell an element of them (a tree alive to the end of the
    // read) at once, however many parts were read.
    QSet<const void *> racinesRetenues;
    // A main document whose body is parsed a stretch of BlocsParRestitution blocks at a time (one
    // of more blocks than that), so that the tree of the whole never exists at once: each stretch is parsed as a document of its
    // own (a copy of the root's and the body's start tags as they came, with their namespace
    // declarations, the stretch's bytes, their end tags), read, then freed. The bytes between two
    // stretches go with the next one: the stretches, the tree of the rest (`partie` of the
    // Analyse) and nothing else make up the whole part, so a part that is not well-formed fails in
    // one of them. The blocks that lireSections needs before the body is read (those holding
    // section properties, and the last one) are parsed ahead into one document kept for the whole
    // read; the walk takes them from there, so a section end is known by its node as when the
    // tree is whole.
    struct CorpsEnTranches {
        QByteArray octets; // the whole part as inflated
        docx::DecoupageCorps decoupage;
        std::unique_ptr<PartieAnalysee> sections; // its body's children: the blocks kept ahead
        // Whether lireSections needs the block of that index.
        bool garde(size_t i) const { return decoupage.blocs[i].section || i + 1 == decoupage.blocs.size(); }
        // The bytes of those ranges [debut, fin), in order, as the body's content of a document of
        // their own, written over `r` (whose memory is kept when it is large enough).
        void document(const std::vector<std::pair<qsizetype, qsizetype>> &plages, QByteArray &r) const;
    };
    // Cuts the bytes and parses what is not left to the stretches; false (bytes untouched) when
    // they are to be parsed whole.
    static bool analyserEnTranches(Analyse &a, QByteArray &octets);
    // lireSections and the body's walk, a stretch at a time; `illisible` throws as lire() does for
    // a part that is not well-formed.
    void lireCorpsEnTranches(CorpsEnTranches &tranches, const std::function<void(CodeDocx)> &illisible);

    void lireNotesXML();
    // What the settings part tells that the model does not hold (kept for writing back).
    void lireReglages();
    // Endnotes: w:endnote elements by id, read when first called; their texts by id, the
    // number of each in order of first call, and their number format.
    QHash<QString, docx::Element> notesFinXML;
    QMap<int, AttributedString> notesFin;
    QHash<int, int> numeroNoteFin;
    QString formatNotesFin;
    QList<int> notesFinEnAttente;
    bool lectureNotesFin = false;
    bool pagesPairesEtImpaires = false;
    XmlConservePtr variablesDocument;
    std::vector<std::pair<QString, XmlConservePtr>> reglagesGardes;
    static constexpr size_t ReglagesGardesMax = 1000;  // settings kept as they came, at most
    int modeReglages = 0;  // the compatibility mode of the settings kept (0: none kept)
    XmlConservePtr langueDocument;
    // The document's properties (docProps/), read last.
    void lireProprietes();
    ProprietesDocument proprietes;
    // The mark of an endnote (its number, raised) with its id; reads its text on first call.
    AttributedString appelNoteFin(int id, const docx::PropsTexte &props);
    QString libelleNoteFin(int id) const;
    void lireSections(const std::vector<docx::Element> &blocs);
    // The body's blocks (its children) read in order, given back to the tree's allocator in
    // batches of that many as they are read: a long document's tree does not stay whole to the
    // end of the read (its memory goes back to the system as whole blocks of it fall free).
    void lireCorps(const std::vector<docx::Element> &blocs);
    static constexpr size_t BlocsParRestitution = 256;
    // The walk over the body's blocks, whichever tree they come from: each block is read into
    // `corps` (lire), and once a batch of them is read, what the walk remembers of their
    // elements goes (oublierElements) before their tree does.
    struct MarcheCorps {
        Lecture &lecture;
        Parcours p;
        Parcours interieur;
        Report report;
        explicit MarcheCorps(Lecture &l) : lecture(l)
        {
            p.cible = &l.corps;
            interieur = p;
            interieur.profondeur = p.profondeur + 1;
        }
        void lire(docx::Element bloc) { lecture.lireBloc(bloc, p, interieur, report); }
        void oublierElements()
        {
            // The formats known by their content keep the elements of the paragraph they were
            // made from, and the borders known by their node would take a node made later
            // where one of them was.
            lecture.paragraphesRetenus.oublier();
            lecture.filetsParElement.clear();
        }
    };
};
