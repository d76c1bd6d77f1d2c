#pragma once
// The .docx writer: turns one DocumentTexte into the bytes of a WordprocessingML
// package (Office Open XML in a ZIP container).
//
//   QByteArray octets = EcrivainDocx::ecrire(document);
//   EcrivainDocx::ecrireFichier(document, chemin);   // through QSaveFile
//
// Every XML part is built as text by appending fragments in a fixed order;
// paragraph and run properties are written only where they differ from the
// definition of the paragraph's style. One write keeps all its state in one
// Redaction made for the call, so the writer runs on any thread; the only
// process-wide data are constant tables built once (built-in styles, highlight
// palette, font substitutions).
//
// Units: twips (points x 20) for indents, spacing, widths and margins; half-points
// for font sizes; 240ths of a line for automatic line spacing. Every conversion
// rounds to the nearest integer, halves away from zero. A measure that is not a
// finite number is never written: the default of that value is used instead.
//
// The records and operations below the entries are shared by the parts of the
// writer (EcrivainDocx*.cpp) and its tests.
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/FinSection.h"
#include "Word/modele/IndexStyles.h"
#include "Word/modele/Revision.h"
#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace EcrivainDocx {

// ---- Entries ---------------------------------------------------------------

// The complete package as bytes. Throws only what the ZIP writer throws for an
// archive past the format's limits (ErreurWord, domain "Zip"), and, for a
// picture that is no PNG, JPEG or GIF and cannot be decoded, ErreurWord of domain
// "Docx" with CodeDocx::ImageNonEnregistrable (the picture is never dropped silently).
QByteArray ecrire(const DocumentTexte &document);
// The same bytes, for the moment given (time stamps of the entries and
// docProps/core.xml).
QByteArray ecrire(const DocumentTexte &document, const QDateTime &maintenant);
// What one write did, counted as it goes (tests, benchmarks): a bound on work shows in it.
struct Statistiques {
    qint64 stylesParcourus = 0; // styles climbed up chains of styles based on each other
};
QByteArray ecrire(const DocumentTexte &document, const QDateTime &maintenant, Statistiques &statistiques);
// Throws what ecrire would throw for the document's parts past the reader's bounds
// (CodeDocx::NonRelisible), without making the archive: whether the document can be saved.
void verifier(const DocumentTexte &document);
// Builds the bytes and writes them to the file whole or not at all (AtomicFile: the
// bytes checked on the disk, then the file replaced; left as it was on failure). Throws ErreurWord of domain
// "Fichier" (code: the QFileDevice error, description "le fichier n’a pas pu être
// écrit") when the file cannot be written.
void ecrireFichier(const DocumentTexte &document, const QString &chemin);
// The same for a file URL; a URL that is not a local file is refused the same way.
void ecrireFichier(const DocumentTexte &document, const QUrl &url);

// ---- Shared helpers ----------------------------------------------------------

// Nearest integer, halves away from zero; `defaut` when the value is not finite.
// Results are limited to the range of a 32-bit signed integer.
qint64 arrondi(double valeur, qint64 defaut = 0);
// Points to twips (x 20), rounded as above; `defaut` when not finite.
qint64 twips(double points, qint64 defaut = 0);
// The value when finite, else the default.
double fini(double valeur, double defaut);

// Escapes a text for XML content (attribut false) or for an attribute value
// (attribut true): & < > always, the double quote in attribute mode. C0 controls
// other than tab, line feed and carriage return, U+FFFE and U+FFFF are dropped;
// a lone UTF-16 surrogate becomes U+FFFD. The result is always XML 1.0 text.
QString echapperXML(QStringView texte, bool attribut);
// A colour as six upper-case hexadecimal digits (red, green, blue), or none for
// an invalid colour. Components are limited to 0..1 before the conversion.
std::optional<QString> hexa(const QColor &couleur);
std::optional<QString> hexa(const std::optional<QColor> &couleur);
// The highlight palette: (hexadecimal colour, highlight name), in the order
// yellow, green, cyan, magenta, red, blue, lightGray, darkGray, black, white, darkBlue,
// darkCyan, darkGreen, darkMagenta, darkRed, darkYellow: the named colours of w:highlight.
const std::vector<std::pair<QString, QString>> &surlignages();
// The target of a relationship from a part in `dossier` (a package folder ending with '/', or
// empty for the package's root) to the part at `chemin`: "charts/chart1.xml" from "word/",
// "../embeddings/classeur.xlsx" from "word/charts/".
QString cheminRelatif(const QString &dossier, const QString &chemin);
// ISO 8601 internet date-time in UTC: 2025-03-14T09:26:53Z.
QString dateISO(const QDateTime &date);
// True for the date that stands for a missing date (or an invalid one): such a
// date is never written.
bool datePasseLointain(const QDateTime &date);
// "<?xml ...?>" followed by a line feed.
QString xmlEntete();
// The namespace block of every WordprocessingML root element.
QString espacesDeNoms();
// Text of docProps/core.xml for that moment: the properties kept from the file (when given) as
// they came, the last modification made that moment, the creation too when none was kept.
QString proprietesPrincipales(const QDateTime &maintenant, const ProprietesDocument *gardees = nullptr);
// Text of docProps/app.xml: this program's name, then the extended properties kept from the file.
QString proprietesApplication(const ProprietesDocument *gardees = nullptr);

// ---- Paragraphs ----------------------------------------------------------------

// One paragraph of a text: its characters without terminator, and the index of its
// terminator (line feed, carriage return, CR+LF counted once, U+2029), -1 for a
// last paragraph without terminator.
struct Paragraphe {
    int debut = 0;
    int longueur = 0;
    int terminateur = -1;

    bool aTerminateur() const { return terminateur >= 0; }
    Range plage() const { return Range(debut, longueur); }
    // The terminator's index, or the end of the characters without one.
    int fin() const { return terminateur >= 0 ? terminateur : debut + longueur; }
    // Where paragraph-level attributes are read: the terminator of an empty
    // paragraph that has one, else the start.
    int sonde() const { return (longueur == 0 && terminateur >= 0) ? terminateur : debut; }
    bool operator==(const Paragraphe &) const = default;
};

std::vector<Paragraphe> decouperParagraphes(const AttributedString &texte);
// The attributes at the paragraph's probe index (empty beyond the text).
Attributes attributsParagraphe(const AttributedString &texte, const Paragraphe &p);
// The table cells that hold the paragraph, outermost first.
std::vector<TextTableBlockPtr> blocsTableau(const AttributedString &texte, const Paragraphe &p);

// Paragraph properties compared against a style.
struct Para {
    QString jc = QStringLiteral("left");
    qint64 gauche = 0;
    qint64 droite = 0;
    qint64 premiere = 0;
    qint64 avant = 0;
    qint64 apres = 0;
    qint64 ligne = 240;
    QString regle = QStringLiteral("auto");
    bool operator==(const Para &) const = default;
};
// The paragraph properties of a paragraph style outside any list, in a text of that width.
Para proprietesPara(const ParagraphStyle &ps, double largeur);
// Spacing, indentation and alignment elements for what differs from the base.
QString differencePara(const Para &p, const Para &base, bool liste);
// One paragraph border element, or empty.
QString elementBordure(const QString &cote, const TextBlock &bloc, TextBlock::Edge bord);
QString elementTabulation(const TextTab &tab);

// ---- Run properties --------------------------------------------------------------

struct Texte {
    std::optional<QString> police; // family as written; none: not written
    std::optional<qint64> sz;      // half-points; none without font
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    bool barre = false;
    QString couleur = QStringLiteral("000000");
    std::optional<QString> fond;   // "h:" + highlight name or "s:" + colour
    int position = 0;              // 1 superscript, -1 subscript
    bool secours = false;          // a fallback symbol family
    bool majuscules = false;       // all capitals (the characters as typed)
    bool petitesCapitales = false;
    bool barreDouble = false;      // a double strike (barre is then false)
    int soulignement = 0;          // the underline's Underline:: value, when souligne
    std::optional<QString> couleurSoulignement; // hexadecimal
    qint64 espacement = 0;         // letter spacing, twips
    qint64 decalage = 0;           // raised (> 0) or lowered text, half-points
    bool masque = false;           // hidden text
    QString effets;                // run-property elements kept as read (AttributsVL::effetsGardes)
    QString gardees;               // w:rtl and w:cs kept as read (AttributsVL::proprietesSegment)
    QString gardeesFin;            // w:eastAsianLayout kept as read (the same), after the emphasis mark
    QString changement;            // its tracked formatting change kept as read (w:rPrChange, its id
                                   // the writer's: see Redaction::numeroterRevisions)
    bool operator==(const Texte &) const = default;
};
// The w:u value of an underline style (Underline:: value other than None).
QString nomSoulignement(int style);
Texte proprietesTexte(const Attributes &attributs);
// A complete <w:rPr> element with what differs from the base, or empty. An empty
// `style` means no character style; `prefixe` is placed first inside the element.
QString differenceTexte(const Texte &texte, const Texte &base, const QString &style = QString(),
                        const QString &prefixe = QString());
// What a run of `base` gets from the character style it names (read with it): base with what
// the style sets, and with what it changed where it was read.
Texte avecStyleCaractere(const Texte &base, const StyleCaractere &style);

// ---- Styles ------------------------------------------------------------------------

struct DefStyle {
    QString id;
    QString nom;
    std::optional<QString> parent;
    std::optional<QString> suivant;
    Para para;
    Texte texte;
    std::optional<int> niveauPlan;
    bool sautPage = false;  // its paragraphs start a page (a received style that says so)
};
// The 11 built-in paragraph styles, in table order: declared in every styles part.
const std::vector<DefStyle> &stylesParDefaut();
// The contents styles of a table of contents' entries ("toc 1" to "toc 3"): declared when the
// text uses them.
const std::vector<DefStyle> &stylesTableDesMatieres();
// Both of them by identifier.
const QHash<QString, DefStyle> &stylesParDefautParId();
// The definition used where a style has no usable parent (the document defaults).
const DefStyle &baseFixe();

// ---- Writing context and segments ----------------------------------------------

struct Contexte {
    QString styleParDefaut = QStringLiteral("Normal");
    std::optional<int> note;
    std::optional<int> noteFin;   // id of the endnote being written
    double largeur = 0;
    bool corps = false;
    // The cell read from a file whose paragraphs are written, while it stands where it was read:
    // what the table's style gives them and their text there is not written on them.
    const CaseLue *caseLue = nullptr;
};

struct Segment {
    Range plage;
    Texte texte;
    std::optional<QString> champ;
    std::optional<int> note;
    TextAttachmentPtr piece;
    std::optional<QString> lien;
    std::optional<int> commentaire;
    std::shared_ptr<const Revision> insertion;
    std::shared_ptr<const Revision> suppression;
    ChampConservePtr champConserve;            // innermost kept field around it
    XmlConservePtr objet;                      // a kept drawing on its U+FFFC
    ImageConserveePtr image;                   // a picture's drawing as it came
    std::shared_ptr<const Signets> signets;    // the bookmarks it lies in
    std::optional<int> noteFin;                // an endnote's call or mark
    PassageConservePtr passage;                // a kept passage shown by these characters
    ControleConservePtr controle;              // the innermost content control around it
    StyleCaracterePtr style;                   // the character style its run named, as read
};

// Whether block content (the XML of a cell, a note) ends with a paragraph, as a cell or a note
// must.
bool finitParUnParagraphe(QStringView xml);
// The controls of those levels around `c` and `c` itself when of one of them, outermost first.
std::vector<const ControleConserve *> chaineControles(const ControleConserve *c,
                                                      std::initializer_list<ControleConserve::Niveau> niveaux);

// The characters `chaine` of the range `plage` of a text as they are written: a space that
// stands for a line feed or carriage return of the file (AttributsVL::finDeLigneGardee) gives
// that character back.
QString avecFinsDeLigne(const AttributedString &texte, Range plage, QString chaine);
// Text elements of a string (w:t or w:delText, tabs, breaks, symbols).
QString texteDeSegment(QStringView texte, bool supprime, bool secours);
// A comment's reference run.
QString referenceCommentaire(int id);
// End of a comment range and its reference run.
QString finCommentaire(int id);
// The XML with each tracked-change id left to the writer (kept properties: XmlConserve's mark
// '#') given the next number from `prochain`.
QString numeroterRevisions(QString xml, qint64 &prochain);

// ---- Package ---------------------------------------------------------------------

// The relationships of one package part.
class Partie {
public:
    struct Relation {
        QString id;
        QString type;
        QString cible;
        bool externe = false;
    };
    // Appends a relationship ("rId" + count + 1); a type not beginning with
    // "http" is the last segment of an officeDocument relationship type.
    QString ajouter(const QString &type, const QString &cible, bool externe = false);
    // The relationship of an external hyperlink to that target: added on the first
    // link to it, shared by every later one (a long target used by thousands of
    // links is stored once, not once per link).
    QString lien(const QString &cible);
    // The same for a relationship of that type to a part of the package (a picture shown
    // several times in a part has one relationship).
    QString relation(const QString &type, const QString &cible);
    QString xml() const;
    const std::vector<Relation> &relations() const { return m_relations; }
    bool estVide() const { return m_relations.empty(); }

private:
    std::vector<Relation> m_relations;
    QHash<QString, QString> m_liens; // hyperlink target -> relationship id
    QHash<QPair<QString, QString>, QString> m_parCible; // (type, target) -> relationship id
};

// One written part: path in the package, XML text, last word of its content type
// (empty for a relationships part).
struct PartieEcrite {
    QString chemin;
    QString xml;
    QString typeContenu;
};

// A list group (one abstract numbering definition and one instance).
struct GroupeListe {
    struct Niveau {
        QString format;
        QString texte;
        int debut = 1;
        qint64 gauche = 0;
        qint64 premiere = 0;
        QString rPr;
    };
    int numId = 0;
    TextListPtr racine;
    QString cle;
    QMap<int, int> derniers;
    QMap<int, Niveau> niveaux;
    // A w:num that numbers a group's list again from a number at one level (its first item
    // there shows a number the group's count does not give): it refers to that group's abstract
    // definition and overrides the level's start. Such an entry has no levels of its own.
    const GroupeListe *repris = nullptr;
    int niveauRepris = 0;
    int valeurReprise = 1;
    // The w:num the group's items refer to from now on: the latest that numbers it again, or
    // none for its own.
    std::shared_ptr<GroupeListe> courant;
    // The levels of its list as a received numbering defined them (none for a list made here),
    // and those of its levels its paragraphs define so, which are written back as they came.
    NumerotationConserveePtr lue;
    QSet<int> commeLus;
};
using GroupeListePtr = std::shared_ptr<GroupeListe>;

// ---- Lists, tables and drawings (EcrivainDocxListes/Tableaux/Objets.cpp) ----------

// Number format of a text list's marker: "bullet", "decimal", "lowerLetter",
// "upperLetter", "lowerRoman" or "upperRoman".
QString formatNumerotation(const TextList &liste);
// A list label cut into prefix, number and suffix ("(iv)." in lowerRoman gives
// "(", 4, ")."); a label without number keeps all its text as prefix. In letters or
// Roman numerals, a number that has no letters (below 1, or above 3999) is read from
// its decimal digits: "-7" in lowerLetter gives "", -7, "".
struct Etiquette {
    QString prefixe;
    std::optional<int> numero;
    QString suffixe;
    bool operator==(const Etiquette &) const = default;
};
Etiquette decouperEtiquette(const QString &etiquette, const QString &format);
// Value of a roman numeral (either case), or none.
std::optional<int> valeurRomaine(const QString &texte);
// Last Unicode scalar of a text, or none when it is empty.
std::optional<char32_t> dernierScalaire(const QString &texte);
// The default definition of level `niveau` (0-8) of that group.
GroupeListe::Niveau niveauParDefaut(const GroupeListe &groupe, int niveau);
// The definition of a level no paragraph defined: as the group's outermost list defines it
// (TextList::levels), else the default.
GroupeListe::Niveau niveauDefini(const GroupeListe &groupe, int niveau);
// The definition of that level of the group as `defini` says (what a list defines for one of
// its levels), its indents the default ones.
GroupeListe::Niveau niveauDuDefini(const GroupeListe &groupe, int niveau, const TextList::Level &defini);

// Width in points of one table cell (content + padding + border allowance), or
// none when the block sets no width; a percentage is of `disponible`.
std::optional<double> largeurCase(const TextBlock &bloc, double disponible);

// DrawingML fill and line of an optional colour.
QString remplissageXML(const std::optional<QColor> &couleur);
QString traitXML(const std::optional<QColor> &couleur, double epaisseur);
// Points to EMU (x 12700), rounded halves away from zero; 0 when not finite.
qint64 emu(double points);

// The state of one write.
class Redaction {
public:
    explicit Redaction(const DocumentTexte &document);
    Redaction(const Redaction &) = delete;
    Redaction &operator=(const Redaction &) = delete;

    // Runs every step and returns the package bytes; with `verifierSeulement`, stops once the
    // parts are checked against the reader's bounds (and returns nothing).
    QByteArray generer(const QDateTime &maintenant, bool verifierSeulement = false);

    // Fields, in the order of the writer's description.
    DocumentTexte doc;
    std::vector<QString> stylesUtilises;
    QHash<QString, DefStyle> styles;
    std::vector<GroupeListePtr> groupes;
    GroupeListePtr groupePrecedent;
    std::vector<std::pair<QString, QByteArray>> medias;
    // The name of a picture stored as media (bytes equal to a stored one's are that one: one
    // picture, one entry, however often it is shown), and the id of the part's relationship
    // to it (of type "image" unless given).
    QString media(const QByteArray &octets, const QString &extension);
    QString relationMedia(const QByteArray &octets, const QString &extension, Partie &partie,
                          const QString &type = QStringLiteral("image"));
    std::unordered_multimap<size_t, size_t> mediasParHachage; // hash of the bytes -> index in medias
    int idDessin = 0;
    std::map<QString, StyleDocument> stylesDocument;
    // What a style without parent starts from: the document defaults written at the top of the
    // styles part (the file's own for a received document, else baseFixe()).
    DefStyle base = baseFixe();
    std::optional<int> commentaireOuvert;
    std::vector<int> commentairesEcrits;
    // The comments written at a point (Commentaire::point) rather than around their passage.
    QHash<int, Commentaire::Point> commentairesAuPoint;
    qint64 idRevision = 1; // 64 bits: a comment identifier of INT_MAX still gives a next one
    QMap<int, std::vector<ObjetFlottant>> objetsParParagraphe;
    int dernierParagraphe = -1;
    QMap<int, QString> sectionsAvant;

    // Written parts, in order (see generer).
    std::vector<PartieEcrite> parties;

    // A received document's styles that the model holds nothing of (character and list
    // styles), by identifier; null for an identifier it has none of.
    const StyleConserve *styleGarde(const QString &id) const { return m_stylesGardes.value(id, nullptr); }
    QHash<QString, const StyleConserve *> m_stylesGardes;
    // The received character style a run of text named, when it is written naming it: while
    // the document keeps that style (a link's only while the text is a link); `base`, what its
    // paragraph gives the run, then becomes what the style gives it too.
    std::optional<QString> styleDuSegment(const Segment &s, Texte &base) const;

    // Styles.
    void releverStyles();
    void definirStylesDocument();
    const DefStyle &defStyle(const QString &id) const;
    // The identifier written for a paragraph style: a built-in style the document has
    // under another identifier with the same name ("Footnote Text" for "FootnoteText")
    // is the document's own, never written beside it; any other identifier is itself.
    QString styleEcrit(const QString &id) const { return m_integresDuDocument.value(id, id); }
    // The style a paragraph is written in: its "vl.styleParagraphe" (`style`, written as
    // styleEcrit says), else `defaut`, in a table of contents as anywhere else.
    QString styleParagrapheEcrit(const AttributeValue &style, const QString &defaut) const;
    QString stylesXML() const;
    QString xmlStyleDocument(const StyleDocument &style) const;
    // The w:numPr of a style that numbers its paragraphs (empty when it does not).
    QString numerotationStyle(const StyleDocument &style) const;
    // The w:numPr of that level of the list whose outermost list is `liste` (empty when no
    // group numbers it).
    QString numerotationListe(const TextListPtr &liste, int niveau) const;
    mutable QHash<const TextList *, int> m_numIdsParRacine;
    mutable size_t m_numIdsIndexes = 0;
    QString xmlDefStyle(const DefStyle &def) const;

    // Other parts.
    // Returns the relationship id of the part written (empty when none is).
    QString ecrireEnTeteOuPied(const std::optional<AttributedString> &texte, const QString &genre,
                               const QString &typeReference, int numero, double largeur,
                               QString &references, Partie &partieDocument);
    // One header or footer part (header<numero>.xml…) with that text, even an empty one; its
    // relationship id.
    QString ecrireMarge(const AttributedString &texte, bool entete, int numero, double largeur,
                        Partie &partieDocument);
    void ecrireNotesFin(double largeur, Partie &partieDocument);
    // Sections kept as they came: the relationship ids of the model's headers and footers,
    // and of each kept header or footer part written (by its path).
    struct MargesEcrites {
        QString entete, pied, entetePremiere, piedPremiere;
        QHash<QString, QString> conservees;
        int suivante[2] = {3, 3}; // next part number of the headers, of the footers
    };
    MargesEcrites margesEcrites;
    // The w:sectPr of a section kept as it came: `debut` is the break that begins it (none for
    // the first section), the columns are the section's own now; with the model's headers and
    // footers when `marges`.
    QString sectionConservee(const SectionConservee &section, const FinSection *debut, int colonnes,
                             bool separateur, double ecart, bool marges, double largeur, Partie &partieDocument);
    void ecrireNotes(double largeur, Partie &partieDocument);
    // The footnotes in the order they are written: the numbered ones in the order of their
    // numbers, each one with its own mark (a key of zero or below) just before the first
    // numbered note called after it in the body.
    QList<int> ordreNotes() const;
    // The id written for the footnote of that key: its number while every note is numbered;
    // with notes that have their own mark, 1, 2… in the order above (LibreOffice pairs notes
    // with their calls by the order of their ids).
    void numeroterNotes();
    int idNote(int cle) const;
    QHash<int, int> idsNotes;
    // The mark that calls each note called by a mark of its own (its first call's text), by key.
    QHash<int, QString> marquesNotes;
    QList<int> notesDansLOrdre; // ordreNotes(), taken once a save
    QString commentairesXML() const;
    QString commentairesEtendusXML() const;
    QString reglagesXML();
    // The notes' properties among the settings (none without notes).
    QString notesReglagesXML();

    // Body.
    void repartirObjets(const std::vector<Paragraphe> &paragraphes);
    QString ecrireBlocs(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                        int premier, int fin, int profondeur, Partie &partie, const Contexte &contexte);
    QString ecrireParagraphe(const AttributedString &texte, const Paragraphe &p, Partie &partie,
                             const Contexte &contexte, const QString &sectPr, bool premierDeNote);
    QString marqueRevision(const QString &genre, const Revision &revision);

    // Runs.
    std::vector<Segment> segments(const AttributedString &texte, Range plage, const Contexte &contexte,
                                  bool garderMarques = false) const;
    // The same segments handed one after the other to `faire` as each is complete: a paragraph
    // of a million runs never holds them all at once.
    void pourChaqueSegment(const AttributedString &texte, Range plage, const Contexte &contexte, bool garderMarques,
                           const std::function<void(const Segment &)> &faire) const;
    // The runs of a paragraph; its first `sautes` characters (page breaks written as
    // a page break before the paragraph) are left out.
    QString ecrireSegments(const AttributedString &texte, const Paragraphe &p, const Texte &base,
                           Partie &partie, const Contexte &contexte, bool premierDeNote,
                           bool garderMarques = false, int sautes = 0);
    QString envelopperRevision(const QString &run, const Segment &segment);

    // ---- What a received package held that the model does not show ----
    // Kept XML with its relationships made in `partie` (pictures stored as media), its
    // drawings numbered and the content the model holds given by `contenu`.
    QString xmlConserve(const XmlConserve &xml, Partie &partie, const std::function<QString()> &contenu = {});
    // A part kept as it came (a chart, an embedded workbook…), written once however many pieces
    // name it, under its own path when it is free and plain, with its relationships (their ids
    // as they came) and the parts they name; its path in the package.
    QString partieConservee(const PartieConservee &p);
    QHash<const PartieConservee *, QString> partiesConserveesEcrites;
    QSet<QString> cheminsConserves;                            // those paths, lower case
    std::vector<std::pair<QString, QByteArray>> octetsConserves; // (path, bytes), in order
    std::vector<std::pair<QString, QString>> typesConserves;     // (path, content type), in order
    // The kept fields open in the text being written, outermost first: a complex field (begin,
    // code, separate, result, end) or a simple one (w:fldSimple around its result), and whether
    // its result has begun. A field that came simple is written complex when its result goes on
    // past its paragraph.
    struct ChampEcrit {
        const ChampConserve *champ = nullptr;
        bool complexe = true;
        bool separe = false;
        bool dansLien = false; // begun inside the hyperlink open now (it ends inside it)
    };
    std::vector<ChampEcrit> champsOuverts;
    // The endnotes whose calls were written.
    QSet<int> notesFinAppelees;
    // The kept fields around a segment become `interieur` and its outer fields: those open and
    // not among them end, the others begin. `suivent` are the fields around the end of the
    // paragraph (a simple field among them is begun as a complex one).
    QString allerAuxChamps(const ChampConservePtr &interieur, const std::vector<const ChampConserve *> &suivent,
                           Partie &partie);
    // Ends the open fields above the first `garder`.
    QString fermerChamps(size_t garder);
    // The "separate" of the open complex fields whose result has not begun (before any result).
    QString separerChamps();
    // The bookmarks open in the text being written, each with its id; the names written so
    // far (a bookmark copied elsewhere is written once, where it is first met).
    struct SignetEcrit {
        SignetPtr signet;
        int id = 0;
    };
    std::vector<SignetEcrit> signetsOuverts;
    QSet<QString> signetsEcrits;
    int idSignet = 0;
    // The bookmarks around a segment become those of `signets`.
    QString allerAuxSignets(const std::shared_ptr<const Signets> &signets);
    // The ranges of moved text open (away from, to), each with its name and id: around a
    // segment, they become those of its revisions.
    struct DeplacementEcrit {
        QString nom;
        qint64 id = 0;
    };
    std::optional<DeplacementEcrit> deplacementsOuverts[2];
    QString allerAuxDeplacements(const std::shared_ptr<const Revision> &suppression,
                                 const std::shared_ptr<const Revision> &insertion);
    // A text written inside another (a text box's, inside a body paragraph) starts with no
    // field or bookmark open and gives the outer one's back when it is done.
    struct TexteEmboite {
        Redaction &r;
        std::vector<ChampEcrit> champs;
        std::vector<SignetEcrit> signets;
        std::optional<DeplacementEcrit> deplacements[2];
        std::vector<const ControleConserve *> controles;
        explicit TexteEmboite(Redaction &redaction) : r(redaction)
        {
            champs.swap(r.champsOuverts);
            signets.swap(r.signetsOuverts);
            controles.swap(r.controlesEnLigne);
            for (int k = 0; k < 2; ++k)
                std::swap(deplacements[k], r.deplacementsOuverts[k]);
        }
        ~TexteEmboite()
        {
            champs.swap(r.champsOuverts);
            signets.swap(r.signetsOuverts);
            controles.swap(r.controlesEnLigne);
            for (int k = 0; k < 2; ++k)
                std::swap(deplacements[k], r.deplacementsOuverts[k]);
        }
    };
    // Content controls open around paragraphs (and tables), inside a paragraph, around table
    // rows and around cells, outermost first.
    std::vector<const ControleConserve *> controlesBlocs, controlesEnLigne, controlesLignes, controlesCases;
    // Closes and opens controls so that those open above `plancher` in `ouverts` are those of
    // `chaine` (outermost first) not already open below it; `texte`, when given, is the text they
    // are written from (a control that showed its placeholder is written filled in once its
    // text is other).
    QString allerAuxControles(std::vector<const ControleConserve *> &ouverts, size_t plancher,
                              const std::vector<const ControleConserve *> &chaine, Partie &partie,
                              const AttributedString *texte);
    // Whether allerAuxControles would write nothing.
    static bool controlesOuverts(const std::vector<const ControleConserve *> &ouverts, size_t plancher,
                                 const std::vector<const ControleConserve *> &chaine);
    // The controls around a paragraph (of paragraph level), outermost first.
    static std::vector<const ControleConserve *> controlesDuParagraphe(const AttributedString &texte, const Paragraphe &p);
    // The text of a control that showed its placeholder, as ControleConserve::texteComparable
    // gives it; worked out for all the controls of a text at once.
    QString texteDuControle(const AttributedString &texte, const ControleConserve &controle);
    QHash<const AttributedString *, QHash<const ControleConserve *, QString>> textesDesControles;

    // Comments: a comment and those that share its passage (its replies, and comments made
    // on the same passage, which have none of their own in the text), in order; the range
    // end and reference of each.
    std::vector<int> commentairesDuPassage(int id) const;
    QString ouvrirCommentaire(int id);
    QString finCommentaires(int id) const;
    QMap<int, std::vector<int>> commentairesPartages;

    // ---- Lists, tables, drawings ----
    // The list group and level of a list paragraph (records the level's definition
    // and moves the group's counters), or none when the paragraph is to be written
    // as an ordinary paragraph with its label kept as text. The group given is the w:num
    // the paragraph refers to: its group, or a w:num that numbers that group's list again.
    // `lue`: the levels of the paragraph's list as a received numbering defined them.
    std::optional<std::pair<GroupeListePtr, int>> niveauListe(const ParagraphStyle &style,
                                                              const QString &etiquette,
                                                              const std::optional<Attributes> &attributsEtiquette,
                                                              const Texte &base, const Para &para,
                                                              const NumerotationConserveePtr &lue = nullptr);
    // Text of word/numbering.xml (only asked for when `groupes` is not empty).
    QString numerotationXML() const;
    // Whether level i of a group, as it is written otherwise (`n`), is that level as the group's
    // received numbering defined it: numbered alike and, when its paragraphs define it
    // (`retraits`), indented alike.
    static bool niveauCommeLu(const GroupeListe &groupe, int i, const GroupeListe::Niveau &n, bool retraits);
    // The numbering a paragraph of that style takes from it (its own, else its nearest
    // parent's); none when no style of its chain numbers its paragraphs.
    std::optional<StyleDocument::Numerotation> numerotationDuStyle(const QString &id);
    // Gives a group to the list of each style that numbers its paragraphs (one no paragraph
    // is numbered in still has its levels written), and notes which style shows which level.
    void grouperStylesNumerotes();
    // Level -> style id, for each group numbered by a style (the level's w:pStyle).
    QHash<const GroupeListe *, QMap<int, QString>> stylesDesNiveaux;
    // Text of word/fontTable.xml: the document's font table entries; empty when it has none.
    QString tablePolicesXML() const;
    // The block content of the paragraphs [premier, fin) that form one table at
    // depth `profondeur`.
    QString ecrireTableau(const AttributedString &texte, const std::vector<Paragraphe> &paragraphes,
                          int premier, int fin, const TextTablePtr &table, int profondeur,
                          Partie &partie, const Contexte &contexte);
    // One run holding the anchored drawing of a floating object, or none.
    std::optional<QString> ecrireObjet(const ObjetFlottant &objet, Partie &partie);
    // The block content of a text box of that width.
    QString contenuZoneTexte(const AttributedString &texte, double largeur, Partie &partie);
    // A w:drawing element with the inline picture of an attachment, or none.
    std::optional<QString> ecrireImage(const TextAttachment &piece, Partie &partie);
    // The a:blip of a picture of those bytes (`image`, when given, their decoded picture), its
    // bytes stored as media with a relationship of the part; `nom` is given the media's name.
    // A vector picture (SVG) is stored as a PNG copy, with the SVG itself in the blip's
    // extension (its namespace declared on the drawing around it), as other word processors
    // write it.
    QString blipImage(const QByteArray &octets, const QImage &image, Partie &partie, QString &nom);

private:
    // The paragraph whose runs are being written (ecrireSegments, EcrivainDocxSegments.cpp), and
    // the steps of that writing.
    struct SegmentsEcrits;
    // Ends the hyperlink open: no open field is inside one any more.
    void fermerLien(SegmentsEcrits &e);
    // Ends the hyperlink open, after the kept fields begun inside it that are not among `chaine`
    // (the fields around what comes next, outermost first); the number of open fields that are.
    size_t fermerLienEtChamps(SegmentsEcrits &e, const std::vector<const ChampConserve *> &chaine);
    // The comment ranges that open on the list marker of a paragraph whose first `sautes`
    // characters are left out.
    QString commentairesDuMarqueur(const AttributedString &texte, const Paragraphe &p, int sautes);
    // The comment ranges around a segment become those of its comment (none: the open one ends).
    QString allerAuCommentaire(const std::optional<int> &commentaire);
    // One segment with what begins and ends around it (`premier`: the paragraph's first).
    void ecrireSegment(SegmentsEcrits &e, const Segment &s, bool premier);
    // What the characters of a segment are written as (empty: nothing).
    QString contenuSegment(SegmentsEcrits &e, const Segment &s, bool premier);
    // The run of a footnote's call (of its calls side by side), whose characters are `chaine`.
    QString appelDeNote(const Segment &s, const QString &chaine, const Texte &base, const QString &style) const;
    // The run of the characters `chaine` of a segment on a kept drawing.
    QString runObjetConserve(const Segment &s, const QString &chaine, const Texte &base, const QString &style,
                             Partie &partie);
    // What ends with the paragraph's runs: the kept fields that do not go on, the hyperlink, the
    // controls inside it, and the bookmarks and moves that end with it.
    void finirSegments(SegmentsEcrits &e);
    // The comment ranges at the paragraph's mark (body only).
    QString commentaireDeLaMarque(const AttributedString &texte, const Paragraphe &p);

    // A table being written (EcrivainDocxTableaux.cpp).
    struct TableauEcrit;

    DefStyle convertirStyle(const StyleDocument &style, const DefStyle &base) const;
    std::optional<DefStyle> defStyleDocument(const QString &id, QHash<QString, DefStyle> &cache,
                                             QSet<QString> &enCours) const;
    void releverParagraphes(const std::optional<AttributedString> &texte, const QString &styleParDefaut,
                            QHash<QString, std::vector<std::pair<Texte, int>>> &histogramme);
    // Document styles whose link to their parent closes a loop of parents (walking the
    // chain of each style in document order, the link into the first repeated style is
    // cut), or would make a chain of more than IndexStyles::ChaineMax styles. Such a style
    // is written, and defined, without parent.
    void couperBoucles();
    bool parentCoupe(const QString &id) const { return m_parentsCoupes.contains(id); }
    QSet<QString> m_parentsCoupes;
    // Built-in style id -> id of the document's style of the same name (see styleEcrit).
    QHash<QString, QString> m_integresDuDocument;
    // Paragraphs in "Normal" name it: a received "Normal" is written back as it came without
    // saying it is the default paragraph style, so a paragraph naming no style would not be in it.
    bool m_nommerNormal = false;

    // Indexes of the list groups (EcrivainDocxListes.cpp): by root list, and by key
    // and last number at level 0 (numId -> group); groups appended to `groupes`
    // are indexed when the next list paragraph is written.
    void indexerGroupes();
    QHash<const TextList *, GroupeListePtr> m_groupesParRacine;
    QHash<QPair<QString, int>, QMap<int, GroupeListePtr>> m_groupesParSuite;
    size_t m_groupesIndexes = 0;
    // A new group for the list whose outermost list is racine, with that key.
    GroupeListePtr nouveauGroupe(const TextListPtr &racine, const QString &cle);
    // A new w:num numbering G's list again from valeur at that level, which G's items then
    // refer to.
    void nouvelleReprise(GroupeListe &G, int niveau, int valeur);
    // The document's styles by id (the first of an id counts), with their chains and the
    // numbering each gives its paragraphs, worked out once for each.
    IndexStyles m_indexStyles;

public:
    // The work done so far (see Statistiques).
    Statistiques statistiques() const;
};

} // namespace EcrivainDocx
