#pragma once
// The pagination engine of one open document. It owns the one text storage of the body text, the
// one layout manager that lays it out, one text container and one column view (ZoneTexte) per
// column per sheet, the sheets (VuePage) in one page scene (VueFeuilles), and the page-level model
// that is not body text: page format, columns, headers and footers, footnotes, comments, floating
// objects and document styles. It decides how many sheets exist, how big each column is and
// where each sheet sits, and does it again (the reflow) whenever the text or its layout changes.
//
//   Paginateur p;
//   p.charger(document);        // pages rebuilt and reflowed
//   p.texte().replaceCharacters(Range(0, 0), QStringLiteral("Bonjour "));   // reflow queued
//   p.reflow();                 // or let the queued one run
//   p.pages().size();           // sheets, top to bottom
//
// Everything runs on the main thread. Sheets and zones hold the Paginateur only weakly.

#include "Word/modele/Commentaire.h"
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FormatPage.h"
#include "Word/modele/ObjetFlottant.h"
#include "Word/modele/StyleDocument.h"
#include "app/layout/ReperesAttribut.h"
#include "app/layout/ReperesCaracteres.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/TextView.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/UndoManager.h"
class QPagedPaintDevice;
class VueFeuilles;
class VueObjet;
class VuePage;
class ZoneTexte;

class Paginateur : public QObject,
                   public TextStorageDelegate,
                   public LayoutManagerDelegate,
                   public TextViewDelegate {
    Q_OBJECT
public:
    // Growth of the sheet count stops once it exceeds this (10 000 sheets at most).
    static constexpr int PagesMax = 9999;
    // Plain-mode passes of one reflow.
    static constexpr int PassesMax = 8;
    // Room above, between and below the sheets, points.
    static constexpr double EcartPages = 28;
    // A column is never narrower than this, points.
    static constexpr double LargeurColonneMin = 40;
    // A column never gets shorter than this, whatever the margins (the format itself is kept).
    static constexpr double HauteurColonneMin = 36;

    explicit Paginateur(QObject *parent = nullptr);
    ~Paginateur() override;

    // ---- model ------------------------------------------------------------------------------
    TextStorage &texte() { return m_texte; }
    // Where the comment marks of the body start (followed through its edits).
    const ReperesAttribut &marquesCommentaire() const { return m_marques; }
    LayoutManager &mise() { return m_mise; }
    VueFeuilles *vueFeuilles() const { return m_vueFeuilles.get(); }
    const QList<VuePage *> &pages() const { return m_pages; }
    const QList<ZoneTexte *> &zones() const { return m_zones; }

    const FormatPage &format() const { return m_format; }
    void setFormat(const FormatPage &format);
    int colonnes() const { return m_colonnes; }
    void setColonnes(int colonnes);
    double ecartColonnes() const { return m_ecartColonnes; }
    void setEcartColonnes(double ecart);
    bool separateurColonnes() const { return m_separateurColonnes; }
    void setSeparateurColonnes(bool separateur);

    const std::optional<AttributedString> &entete() const { return m_entete; }
    void setEntete(const std::optional<AttributedString> &t);
    const std::optional<AttributedString> &pied() const { return m_pied; }
    void setPied(const std::optional<AttributedString> &t);
    const std::optional<AttributedString> &entetePremiere() const { return m_entetePremiere; }
    void setEntetePremiere(const std::optional<AttributedString> &t);
    const std::optional<AttributedString> &piedPremiere() const { return m_piedPremiere; }
    void setPiedPremiere(const std::optional<AttributedString> &t);
    bool premierePageDifferente = false;

    QMap<int, AttributedString> notes;         // footnote texts by note number
    QMap<int, Commentaire> commentaires;       // comments by identifier
    QList<ObjetFlottant> objets;               // floating objects
    QList<StyleDocument> styles;               // the document's own paragraph styles
    std::optional<QUuid> objetSelectionne;
    std::optional<int> commentaireActif;
    // While true, edits do not report apresModification nor refresh the comment marks.
    bool silencieux = false;

    // The object every zone asks for its typing settings (weak; must implement ZoneTexteDelegue).
    QObject *delegueZones() const { return m_delegueZones.data(); }
    void setDelegueZones(QObject *delegue);
    // The document's undo manager, handed to every zone (weak). Without one the Paginateur's own.
    UndoManager *annulationDocument() const;
    void setAnnulationDocument(UndoManager *undo);
    bool regleVisible() const { return m_regleVisible; }
    void setRegleVisible(bool visible);

    bool reflowPrevu() const { return m_reflowPrevu; }
    // The last reflow ran in section mode (the body holds a section break U+001D).
    bool modeSections() const { return m_modeSections; }
    // The section layout is running; layout-completion callbacks queue nothing meanwhile.
    bool enConstruction() const { return m_enConstruction; }
    // Section mode: footnote-area height of each sheet by sheet index, kept between reflows.
    const QMap<int, double> &hauteursNotes() const { return m_hauteursNotes; }
    // Section mode: sheet index of each object that text wraps around (absent: sheet 0).
    const QHash<QUuid, int> &pagesObjets() const { return m_pagesObjets; }

    // ---- callbacks (main thread) -------------------------------------------------------------
    std::function<void()> apresReflow;
    std::function<void(Range)> apresModification;
    std::function<void()> apresChangementObjets;
    std::function<void(std::optional<QUuid>)> apresSelectionObjet;
    std::function<void(int page, bool bas)> surDoubleClicMarge;
    std::function<void()> surDoubleClicNotes;
    std::function<void(int id)> surClicPastille;

    // ---- operations ---------------------------------------------------------------------------
    // Replaces the whole document model and text.
    void charger(const DocumentTexte &document);
    // Rebuilds every sheet and zone from scratch and reflows.
    void reconstruire();
    // Lays the document out again, at once.
    void reflow();
    // Queues one reflow on the event loop; any number of requests before it runs give one.
    void planifierReflow();
    // Numbers the sheets, gives them their headers and footers and positions them.
    void placerPages();
    void ajouterPage();
    // Adds and removes sheets so that the text just fits.
    void ajusterPages();
    void supprimerDernierePage();

    // Column size for pictures: width of one column, height of the text area.
    QSizeF tailleColonne() const;
    // The frame of column k of a sheet, in sheet coordinates.
    QRectF cadreColonne(int k) const;
    // Top and height of a sheet's text area (margins that leave no room give the minimum).
    double hautTexte() const;
    double hauteurTexte() const;

    // ---- sections (the body holds U+001D) -------------------------------------------------------
    // One section: what the U+001D at fin says of the text before it (fin = text length for the
    // last section, which takes the document's own columns).
    struct Section {
        int fin = 0;
        int colonnes = 1;
        double ecart = 36;
        bool separateur = false;
        bool continu = true;  // the next section may start on the same sheet
    };
    // The sections of the body, one more than there are section breaks.
    QList<Section> analyserSections() const;
    // The section driver run by the reflow in place of the plain passes: section layout,
    // footnote areas and wrapped objects' sheets, at most SectionsPassesMax passes.
    void paginerSections();
    // Leaves section mode: rules cleared, plain sheets rebuilt.
    void quitterModeSections();
    // One complete section layout: sections stacked on the sheets, balanced when they end on a
    // sheet, page breaks honoured, column rules recorded.
    void mettreEnPageSections();
    // Lowest y a section may use on sheet s (above its footnote area).
    double limiteBas(int s) const;
    // x of the rules between n columns of width w and gap g.
    QList<double> positionsSeparateurs(int n, double w, double g) const;
    static constexpr int SectionsPassesMax = 4;
    // A section is cut after this many sheets.
    static constexpr int SectionFeuillesMax = 2000;

    // ---- footnotes ------------------------------------------------------------------------------
    // The note texts of a list of note numbers, one after the other (none when empty).
    std::optional<AttributedString> texteNotes(const QList<int> &numeros) const;
    // Height of the footnote block of a notes text on a sheet of this format (0 for none).
    double hauteurNotes(const std::optional<AttributedString> &texte) const;
    // Sizes the footnote areas of all sheets in plain mode; true when a column was resized.
    bool ajusterNotes();
    // A column is never shortened by its footnote area below this, points.
    static constexpr double HauteurColonneNotesMin = 24;

    // ---- queries ------------------------------------------------------------------------------
    ZoneTexte *zoneDuCaractere(int index);
    int pageDuCaractere(int index);
    std::optional<int> conteneurDuCaractere(int index);
    std::optional<int> pageDeVue(const QGraphicsItem *vue) const;

    // ---- floating objects ----------------------------------------------------------------------
    // Text keeps this far from the left and right, and from the top and bottom, of the frame of
    // an object that it wraps around.
    static constexpr double HabillageX = 8;
    static constexpr double HabillageY = 6;
    // The view of each object by id (views go with their sheets when the pages are rebuilt).
    const QHash<QUuid, QPointer<VueObjet>> &vuesObjets() const { return m_vuesObjets; }
    VueObjet *vueObjet(const QUuid &id) const;
    // The object's frame on its sheet: its cadre, or, for an object that follows its paragraph
    // or its column, that offset from the paragraph's first line or from the column's left edge.
    QRectF cadrePlace(const ObjetFlottant &objet);
    // Gives the columns' containers the rectangles of the objects that text wraps around (and
    // empties the columns after a page break on its sheet); true when any container changed.
    bool appliquerHabillages();
    // Updates the frames of the objects and puts each object's view on the sheet of its anchor,
    // in its stacking place, selected or not.
    void placerObjets();
    // Selects that object (none: no object); views follow and apresSelectionObjet is told.
    void selectionnerObjet(std::optional<QUuid> id);
    // The selected object's view enters crop mode.
    void rognerObjetSelectionne();
    // A change of the object list: objets becomes liste, one undo step named nom, a reflow,
    // then apresChangementObjets.
    void modifierObjets(const QList<ObjetFlottant> &liste, const QString &nom);
    // Registers one undo step that gives back avant (and whose redo gives back apres).
    void enregistrerAnnulationObjets(const QList<ObjetFlottant> &avant, const QList<ObjetFlottant> &apres,
                                     const QString &nom);
    // The action of such a step: objets becomes avant, the opposite step is registered, reflow,
    // apresChangementObjets. The selection stays.
    void restaurerObjets(const QList<ObjetFlottant> &avant, const QList<ObjetFlottant> &apres, const QString &nom);

    // ---- comment marks ----------------------------------------------------------------------
    // Comment and tracked-change marks (screen only): recomputes the pastilles (unless told
    // not to), then marks the paragraphs that cover range again.
    void rafraichirMarques(Range range, bool pastilles = true);
    // Recomputes every sheet's comment pastilles.
    void placerPastilles();
    // Marks one attribute run.
    void marquerPlage(const Attributes &attributes, Range run);

    // ---- delegate answers ---------------------------------------------------------------------
    ControlCharacterAction layoutManagerShouldUseAction(LayoutManager *, ControlCharacterAction proposed,
                                                        int characterIndex) override;
    bool layoutManagerShouldSetLineFragmentRect(LayoutManager *, QRectF &lineRect, QRectF &usedRect,
                                                double &baselineOffset, TextContainer *, Range glyphRange) override;
    void layoutManagerDidCompleteLayoutForTextContainer(LayoutManager *, TextContainer *container, bool atEnd) override;
    void textStorageDidProcessEditing(TextStorage *, unsigned editMask, Range editedRange, int changeInLength) override;
    UndoManager *undoManagerForTextView(TextView *) override;
    bool textViewClickedOnLink(TextView *, const AttributeValue &link, int index) override;
    // Opens a link with the user's default application when Ctrl is held and it is a web or
    // mail address (http, https, mailto); any other scheme does nothing. True when opened.
    static bool ouvrirLien(const AttributeValue &link, Qt::KeyboardModifiers modifiers);

    // Steps of an edit's follow-up (also used by the editor's own commands).
    void apresEdition(unsigned editMask, int changeInLength, Range editedRange);
    // Fits an inline picture to a column (shrinks it, never enlarges it); returns the attachment
    // to use (the same one when it fits).
    static TextAttachmentPtr ajusterPieceJointe(const TextAttachmentPtr &piece, QSizeF colonne);

    // ---- output (PDF and print) -----------------------------------------------------------------
    struct Sortie {
        int pages = 0;         // device pages painted
        bool tronque = false;  // text lies beyond the last possible sheet and is missing
    };
    // Paints every sheet, one device page each, on a paged device (a PDF writer or a printer;
    // its page size and margins are set here), with tracked changes, comments and links marked
    // in real colours; screen-only marks stay out. The text is put back exactly as it was, and
    // no edit is reported. False with the page count 0 when the device cannot be painted on.
    // feuilles: the sheets to paint instead, by index from 0, in that order (a sheet may come
    // more than once: copies); indices past the last sheet are left out.
    Sortie peindreSortie(QPagedPaintDevice &device, const QString &titre = QString(), const QList<int> &feuilles = {});
    // The whole document as PDF bytes (empty when it cannot be made).
    QByteArray documentPDF(bool *tronque = nullptr);
    // The text runs past the last sheet that can be made.
    bool texteTronque();

    // ---- work done (benchmarks, tests) ----------------------------------------------------------
    struct Travail {
        qint64 feuillesNotes = 0;  // sheets whose footnote area was worked out (plain mode)
        qint64 feuillesPlacees = 0;  // sheets numbered, given their headers and footers, placed again
    };
    const Travail &travail() const { return m_travail; }
    void remettreTravail() { m_travail = Travail(); }

signals:
    void pagesChangees();

private:
    int colonnesEffectives() const { return std::max(m_colonnes, 1); }
    std::shared_ptr<TextContainer> nouveauConteneur() const;
    VuePage *nouvelleFeuille();
    VuePage *ajouterFeuille();
    ZoneTexte *nouvelleZone(std::shared_ptr<TextContainer> conteneur, VuePage *feuille, QPointF position);
    TextContainer *placerColonne(int i, VuePage *feuille, const QRectF &cadre);
    // Containers from index i on leave the layout; their zones are kept aside for reuse.
    void retirerConteneursDepuis(int i, int repli);
    bool tientDansSection(int fin, int premier, int suivant);
    void viderFeuilles();
    void reconstruire(bool avecReflow);
    // Note numbers of the footnote calls laid out in containers [debut, fin), in text order.
    QList<int> appelsDesConteneurs(int debut, int fin);
    QList<int> appelsDesZones(const VuePage *feuille);
    static bool memesNotes(const std::optional<AttributedString> &a, const std::optional<AttributedString> &b);
    // Takes the object views off a sheet about to go (the placement puts them back on a sheet);
    // with oublier, they are dropped too.
    void detacherVuesObjets(VuePage *feuille, bool oublier);
    void redessinerPages(bool premiereSeulement);

    TextStorage m_texte;
    LayoutManager m_mise;
    // The page and section breaks of the body (U+000C, U+001D), followed through its edits.
    ReperesCaracteres m_sauts{{u'\u000C', u'\u001D'}};
    // Where the comment marks of the body start, followed through its edits.
    ReperesAttribut m_marques{AttributsVL::commentaire()};
    // What the zones share (one selection, typing attributes, undo); outlives them.
    TextViewGroup m_vues{&m_mise};
    std::unique_ptr<VueFeuilles> m_vueFeuilles;
    QList<VuePage *> m_pages;
    QList<ZoneTexte *> m_zones;
    // Section mode: zones whose containers left the layout, with them, ready for reuse.
    QList<QPair<std::shared_ptr<TextContainer>, ZoneTexte *>> m_zonesLibres;
    QMap<int, double> m_hauteursNotes;
    QHash<QUuid, int> m_pagesObjets;
    QHash<QUuid, QPointer<VueObjet>> m_vuesObjets;
    FormatPage m_format;
    // Heights of notes blocks already laid out, by their characters (see hauteurNotes).
    struct HauteurNotes {
        AttributedString texte;
        FormatPage format;
        double hauteur = 0;
    };
    mutable QHash<QString, QList<HauteurNotes>> m_memoNotes;
    // Sheets whose footnote area is worked out, by sheet index: their first column and the
    // highest layout revision of their columns then. A sheet whose columns show the same lines
    // since, with the same notes and text area, would come out the same: it is not asked again.
    struct NotesAJour {
        const TextContainer *premier = nullptr;
        quint64 revision = 0;
    };
    QList<NotesAJour> m_notesAJour;
    QMap<int, AttributedString> m_notesAJourTextes;
    QSizeF m_notesAJourColonne;
    quint64 revisionFeuille(int debut, int fin) const;
    // Gives the columns debut..fin-1 exactly that height.
    void redimensionnerColonnes(int debut, int fin, double hauteur);
    // Finds the height of the columns debut..fin-1 of sheet m that leaves room for the notes
    // of their calls, leaves them at it and gives those calls.
    QList<int> reglerColonnes(int m, int debut, int fin, double pleine);
    // Sheets that settled without a height that equals the room their notes leave (see
    // reglerColonnes), by sheet index: the text from the sheet's start that full columns held
    // (what the search saw), the calls kept and the height.
    struct NotesReglees {
        QString texte;
        QList<int> appels;
        double hauteur = 0;
    };
    QHash<int, NotesReglees> m_notesReglees;
    // How sheet m (columns debut..fin-1) settled, when it settled so on the text it has now.
    const NotesReglees *notesReglees(int m, int debut, int fin);
    // The characters of the columns debut..fin-1 (empty, at the first column's start, when none).
    Range plageDesConteneurs(int debut, int fin);
    Travail m_travail;
    // What the sheets were last placed with (see placerPages): with the same, only a sheet whose
    // number, count or place differs is placed and redrawn.
    struct Placement {
        double largeur = 0;
        FormatPage format;
        bool premiereDifferente = false;
        std::optional<AttributedString> entete, pied, entetePremiere, piedPremiere;
        bool operator==(const Placement &) const = default;
    };
    Placement m_placement;
    int m_colonnes = 1;
    double m_ecartColonnes = 36;
    bool m_separateurColonnes = false;
    std::optional<AttributedString> m_entete, m_pied, m_entetePremiere, m_piedPremiere;
    QPointer<QObject> m_delegueZones;
    QPointer<UndoManager> m_annulationDocument;
    std::unique_ptr<UndoManager> m_annulationPropre;
    bool m_regleVisible = true;
    bool m_reflowPrevu = false;
    bool m_modeSections = false;
    bool m_enConstruction = false;
    bool m_enReflow = false;
    // Whether a sheet may show comment pastilles (none once a placing found no mark).
    bool m_marquesCommentaire = true;
};
