#pragma once
// The pagination of one document: it lays the manuscript's text out, through the one layout
// manager it owns, into one text container per column per sheet, and decides how many sheets
// exist, how big each column is and where it lies, which notes each sheet shows at its foot and
// what text wraps around; it does it again (the reflow) whenever the text or the page model
// changes. It reads the manuscript and never changes its text; the sheets and columns it needs
// shown it asks of its provider (FournisseurFeuilles), which makes the views.
//
//   Manuscrit m;
//   Paginateur p(m);
//   m.charger(document);   // a reflow is queued (nothing is laid out yet)
//   p.reflow();            // or let the queued one run
//   p.feuilles().size();   // sheets, top to bottom
//
// Everything runs on the main thread.

#include "app/layout/FournisseurFeuilles.h"
#include "app/layout/Manuscrit.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorageObserver.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <limits>
#include <array>
#include <memory>
#include <limits>
#include <optional>

class Paginateur : public QObject, public LayoutManagerDelegate {
    Q_OBJECT
public:
    // Growth of the sheet count stops once it exceeds this (10 000 sheets at most).
    static constexpr int PagesMax = 9999;
    // Plain-mode passes of one reflow.
    static constexpr int PassesMax = 8;
    // A document just loaded is laid out from its first sheet in steps of this many sheets, one
    // per turn of the event loop: the first page shows and takes keys while the rest follows.
    static constexpr int PagesParEtape = 30;
    // The first of those steps adds only this many sheets to the first, unless told otherwise
    // (setPagesPremiereEtape): what a window shows before it has painted once.
    static constexpr int PagesPremiereEtape = 2;
    // A column is never narrower, nor shorter, than this (see Manuscrit).
    static constexpr double LargeurColonneMin = Manuscrit::LargeurColonneMin;
    static constexpr double HauteurColonneMin = Manuscrit::HauteurColonneMin;

    explicit Paginateur(Manuscrit &manuscrit, QObject *parent = nullptr);
    ~Paginateur() override;

    Manuscrit &manuscrit() const { return m_manuscrit; }
    // The layout manager of the manuscript's text.
    LayoutManager &layoutManager() { return m_layout; }
    // Whoever shows the sheets (held weakly by pointer; null: none).
    FournisseurFeuilles *fournisseur() const { return m_fournisseur; }
    void setFournisseur(FournisseurFeuilles *fournisseur);

    // ---- sheets and columns ---------------------------------------------------------------------
    const QList<FeuillePaginee> &feuilles() const { return m_feuilles; }
    // The place of each container of the layout manager, by container index.
    const QList<PlaceColonne> &placesColonnes() const { return m_places; }

    // ---- operations ---------------------------------------------------------------------------
    // Lays the document out again, at once.
    void reflow();
    // Queues one reflow, in the layout's turn of the manuscript's next update pass; any number
    // of requests before it runs give one.
    void planifierReflow();
    bool reflowPrevu() const { return m_reflowPrevu; }
    // Lays out now what is still pending (a queued reflow, text beyond the last column): what
    // output and the page count need. Nothing when the layout is up to date.
    void terminer();
    // Held, a step-by-step layout goes no further than the step it is at; released, it goes
    // on from there. A window holds it from when it shows until its first paint, so that the
    // sheets it shows first are painted before the next step runs. Edits and terminer() lay
    // out what they need whether it is held or not.
    void retenirSuite(bool retenue);
    bool suiteRetenue() const { return m_suiteRetenue; }
    // Sheets the first step of a step-by-step layout adds to the first (1 to PagesParEtape): a
    // window sets it to the sheets it shows at once.
    void setPagesPremiereEtape(int pages) { m_pagesPremiereEtape = std::clamp(pages, 1, PagesParEtape); }
    int pagesPremiereEtape() const { return m_pagesPremiereEtape; }
    // A loaded document is still being laid out step by step.
    bool enEtapes() const { return m_progressif; }
    // Rebuilds every sheet and column from scratch and reflows.
    void reconstruire();
    // Numbers the sheets and gives them their headers and footers; only a sheet whose number,
    // total, header or footer differs is given them again (and shown again).
    void numeroterFeuilles();
    // The text runs past the last sheet that can be made.
    bool texteTronque();
    // The caret stands on the empty line after the text's last line feed (which only an edit
    // or a table that ends the text puts it on): only then does that line get a sheet of its own when the last one is full, so that
    // a document whose last page is full ends there, with no blank page after it.
    void setCurseurEnFin(bool enFin);
    bool curseurEnFin() const { return m_curseurEnFin; }

    // The last reflow ran in section mode (the body holds a section break U+001D).
    bool modeSections() const { return m_modeSections; }
    // The section layout is running; layout-completion callbacks queue nothing meanwhile.
    bool enConstruction() const { return m_enConstruction; }
    // Section mode: footnote-area height of each sheet by sheet index, kept between reflows.
    const QMap<int, double> &hauteursNotes() const { return m_hauteursNotes; }
    // Section mode: sheet index of each object that text wraps around (absent: sheet 0).
    const QHash<QUuid, int> &pagesObjets() const { return m_pagesObjets; }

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
    // The container that lays a character out (the index clamped to the text; the first one
    // when there is no glyph; the last one when the glyph has no container); -1 without any.
    int conteneurAffichant(int index);
    // The sheet of the container that lays a character out (0 when none).
    int feuilleDuCaractere(int index);
    // The container of a character of the text (none outside the text or beyond the last one).
    std::optional<int> conteneurDuCaractere(int index);

    // ---- floating objects ----------------------------------------------------------------------
    // Text keeps this far from the left and right, and from the top and bottom, of the frame of
    // an object that it wraps around.
    static constexpr double HabillageX = 8;
    static constexpr double HabillageY = 6;
    // The object's frame on its sheet: its cadre, or, for an object that follows its paragraph
    // or its column, that offset from the paragraph's first line or from the column's left edge.
    QRectF cadrePlace(const ObjetFlottant &objet);
    // What text keeps out of around an object that it wraps around, on its sheet.
    static QRectF zoneHabillage(const ObjetFlottant &objet);
    // The sheet an object is shown on: that of its anchor (clamped to the sheets).
    int pageObjet(const ObjetFlottant &objet);
    // Gives the columns' containers the rectangles of the objects that text wraps around (and
    // empties the columns after a page break on its sheet); true when any container changed.
    // Each object goes on the sheet of its anchor, or on the sheet pages gives it (an object
    // pages leaves out wraps nothing).
    bool appliquerHabillages(const QHash<QUuid, int> *pages = nullptr);
    // The sheets of the objects text wraps around given one after another, in the order of
    // their anchors, from text that wraps around nothing: each on the sheet its anchor reaches
    // with the objects before it in place.
    void habillagesEnOrdre();

    // ---- delegate answers ---------------------------------------------------------------------
    ControlCharacterAction layoutManagerShouldUseAction(LayoutManager *, ControlCharacterAction proposed,
                                                        int characterIndex) override;
    bool layoutManagerShouldBreakBeforeParagraph(LayoutManager *, int characterIndex, int containerIndex,
                                                 double y) override;
    bool layoutManagerShouldSetLineFragmentRect(LayoutManager *, QRectF &lineRect, QRectF &usedRect,
                                                double &baselineOffset, TextContainer *, Range glyphRange) override;
    void layoutManagerDidCompleteLayoutForTextContainer(LayoutManager *, TextContainer *container, bool atEnd) override;

    // ---- work done (benchmarks, tests) ----------------------------------------------------------
    struct Travail {
        qint64 feuillesNotes = 0;  // sheets whose footnote area was worked out (plain mode)
        qint64 feuillesPlacees = 0;  // sheets numbered and given their headers and footers again
        qint64 reflows = 0;        // reflows run
        qint64 textesReglesRelus = 0;  // texts of settled sheets compared again with the text
    };
    const Travail &travail() const { return m_travail; }
    void remettreTravail() { m_travail = Travail(); }

signals:
    // At the end of every reflow.
    void apresReflow();

private:
    int colonnesEffectives() const { return std::max(m_manuscrit.colonnes(), 1); }
    void prendreModification(const Manuscrit::Modification &modification);
    // What the sheets are made of depends on what their columns hold (see prendreModification): an edit of
    // the text's attributes alone lays them out again.
    bool feuillesSuiventLeTexte() const;
    std::shared_ptr<TextContainer> nouveauConteneur(int feuille) const;
    // How far a table may reach past a column of that width (TextContainer::setTableOverhang).
    double debordTableaux(double largeurColonne) const;
    void ajouterFeuille();
    // A sheet with the columns of the document's format.
    void ajouterPage();
    void supprimerDernierePage();
    // Adds and removes sheets so that the text just fits.
    void ajusterPages();
    void viderFeuilles();
    void reconstruire(bool avecReflow);
    // Container i at cadre on sheet feuille: an existing one moved and sized, one set aside
    // taken back, or a new one.
    TextContainer *placerColonne(int i, int feuille, const QRectF &cadre);
    void placer(int i, int feuille, const QRectF &cadre);
    // Containers from index i on leave the layout, kept aside for reuse.
    void retirerConteneursDepuis(int i);
    bool tientDansSection(int fin, int premier, int suivant);
    // The steps of mettreEnPageSections: where it stands, and one section's columns on a sheet.
    struct EtatSections;
    struct BlocSection;
    // One section laid out from where etat stands, sheet after sheet, until it ends (on a sheet
    // where the next one may start, or on the next sheet) or is given up.
    void placerSection(EtatSections &etat, const Section &section, bool derniere);
    // Goes on to the next sheet (an existing one or a new one); false when the sheet count has
    // reached its limit.
    bool feuilleSuivante(EtatSections &etat);
    // The block's columns on the sheet, from y down to y + a, around the objects text wraps
    // around there, laid out.
    void placerBloc(EtatSections &etat, const BlocSection &bloc);
    // The sheet's notes area for the calls the block holds (before finTexte), the block placed
    // again in the room the area leaves above it (bloc.a updated).
    void reglerZoneNotes(EtatSections &etat, BlocSection &bloc, int finTexte);
    // A page break inside the block (before finSection): the columns after it are closed to
    // the text, and true.
    bool sautDansBloc(const EtatSections &etat, const BlocSection &bloc, int finSection);
    // The section ends in the block: its columns at their final height (returned), balanced
    // when there are several, its rules recorded, the next section kept out of its last columns.
    double terminerSection(EtatSections &etat, const BlocSection &bloc, const Section &section, bool derniere);
    // The height, found by halving, at which the block's columns still hold the text up to
    // finSection: the columns are left at it.
    double equilibrerColonnes(const EtatSections &etat, const BlocSection &bloc, int finSection);
    // Columns [de, a) closed to the text.
    void bloquerColonnes(int de, int a);
    // Sheets after the last one used go; each sheet takes its column rules.
    void garderFeuillesUtilisees(EtatSections &etat);
    // Note numbers of the footnote calls laid out in containers [debut, fin), in text order; of
    // the characters before `avant` only.
    QList<int> appelsDesConteneurs(int debut, int fin, int avant = std::numeric_limits<int>::max());
    QList<int> appelsDeLaFeuille(int feuille);
    static bool memesNotes(const std::optional<AttributedString> &a, const std::optional<AttributedString> &b);
    void setNotesFeuille(int feuille, const std::optional<AttributedString> &notes);
    // Updates the frames of the objects that follow their paragraph or column.
    void placerObjets();

    // What a run of one attribute dictionary asks of its line's height (see the delegate's
    // answer for line fragments): nothing for hidden text or text without a font.
    struct MesureRun {
        bool compte = false;
        double a = 0, d = 0, g = 0;
    };
    MesureRun mesureRun(const Attributes &attributs) const;
    struct MesureMemo {
        std::optional<Attributes> attributs;
        MesureRun mesure;
    };
    // The last dictionaries measured (compared by identity), for the fonts' generation.
    mutable std::array<MesureMemo, 8> m_mesures;
    mutable size_t m_mesureSuivante = 0;
    mutable quint64 m_mesuresGeneration = 0;

    Manuscrit &m_manuscrit;
    LayoutManager m_layout;
    bool m_curseurEnFin = false;
    FournisseurFeuilles *m_fournisseur = nullptr;
    QList<FeuillePaginee> m_feuilles;
    QList<PlaceColonne> m_places;
    // Section mode: containers that left the layout, ready for reuse.
    QList<std::shared_ptr<TextContainer>> m_conteneursLibres;
    QMap<int, double> m_hauteursNotes;
    QHash<QUuid, int> m_pagesObjets;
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
        bool reglee = false;  // it settled without a height that equals its notes' room (m_notesReglees)
    };
    QList<NotesAJour> m_notesAJour;
    QMap<int, AttributedString> m_notesAJourTextes;
    QRectF m_notesAJourColonne;  // column width, text heights of the first sheet and the others
    quint64 revisionFeuille(int debut, int fin) const;
    // Gives the columns debut..fin-1 exactly that height.
    void redimensionnerColonnes(int debut, int fin, double hauteur);
    // Tells the sheets' views the columns' sizes (only those that changed are told).
    void montrerColonnes(int debut, int fin);
    // Finds the height of the columns debut..fin-1 of sheet m that leaves room for the notes
    // of their calls, leaves them at it and gives those calls.
    QList<int> reglerColonnes(int m, int debut, int fin, double pleine);
    // Sheets that settled without a height that equals the room their notes leave (see
    // reglerColonnes), by sheet index: the text from the sheet's start that full columns held
    // (its characters and attributes: a style alone changes what they hold) and the rectangles
    // the columns' text kept out of (what the search saw), the calls kept and the height.
    struct NotesReglees {
        AttributedString texte;
        QList<QList<QRectF>> exclusions;
        QList<int> appels;
        double hauteur = 0;
        // Where that text stands in the text now, while no edit has reached it since it was
        // last compared (-1: unknown, it is compared again).
        int debut = -1;
    };
    // What the edits since the last notes pass left unchanged: the text's first `prefixe`
    // characters and its last `suffixe` ones. The settled sheets' texts that lie there are
    // known equal without being read again.
    struct TexteIntact : TextStorageObserver {
        int prefixe = 0, suffixe = 0;
        void observedTextStorageChanged(TextStorage *) override { prefixe = suffixe = 0; }
        void textStorageEdited(TextStorage *storage, unsigned editMask, Range edited, int changeInLength) override;
    };
    TexteIntact m_texteIntact;
    int m_longueurNotes = 0;  // the text's length at the last notes pass
    // The settled sheets' texts followed through the edits since the last notes pass.
    void suivreNotesReglees();
    // The exclusion rectangles of the containers debut..fin-1.
    QList<QList<QRectF>> exclusionsDesConteneurs(int debut, int fin) const;
    QHash<int, NotesReglees> m_notesReglees;
    // How sheet m (columns debut..fin-1) settled, when it settled so on the text it has now.
    const NotesReglees *notesReglees(int m, int debut, int fin);
    // Sheet m settled, and no edit reached its text since (its columns unchanged since, that
    // settling holds without looking at them).
    bool texteRegleSuivi(int m) const;
    // The characters of the containers debut..fin-1 (empty, at the first container's start, when none).
    Range plageDesConteneurs(int debut, int fin);
    // What the sheets were built for.
    struct Gabarit {
        FormatPage format;
        int colonnes = 1;
        double ecart = 36;
        // The text area's top and height on the first sheet and on the others (headers and
        // footers that reach past the margins move them).
        double haut = 0, hauteur = 0, hautPremiere = 0, hauteurPremiere = 0;
        bool operator==(const Gabarit &) const = default;
    };
    Gabarit gabarit() const;
    Gabarit m_gabarit;
    // What the sheets were last numbered for: how many there were and the page model's revision
    // (-1 sheets: a sheet came or went since, they are numbered again).
    struct Numerotation {
        int feuilles = -1;
        quint64 revisionPage = 0;
    };
    Numerotation m_numerotation;
    // Some container may hold the rectangles of the objects text wraps around (or of a page
    // break's columns) that appliquerHabillages gave it.
    bool m_habillagesPoses = false;
    Travail m_travail;
    bool m_reflowPrevu = false;
    // Laying out a loaded document step by step (see PagesParEtape); sheets added this reflow.
    bool m_progressif = false;
    bool m_premiereEtape = false;
    bool m_suiteRetenue = false;
    int m_pagesPremiereEtape = PagesPremiereEtape;
    int m_ajouteesReflow = 0;
    // Sheets the current step may add.
    int pagesEtape() const { return m_premiereEtape ? m_pagesPremiereEtape : PagesParEtape; }
    bool m_modeSections = false;
    bool m_enConstruction = false;
    // The first character edited since the last reflow (INT_MAX: none; 0 after what is not an
    // edit of the text alone): wrapped text starts afresh from the sheet before its own.
    int m_debutModifie = 0;
    bool m_enReflow = false;
};
