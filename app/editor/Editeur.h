#pragma once
// The controller of one open document. The document window makes it once from the document
// read or built for it; it makes the document's manuscript (the live document: text and page
// model), its pagination and its sheets (Composition), loads the document into them and keeps
// them for its whole life. Its observable properties are what the window's views show: the
// formatting at the caret, the counts, the current page, the magnification, which sheet or
// panel is open, the selected object, the comment and link under the caret. Its commands turn
// what the user asks for into edits of the manuscript, each one undo step with a French action
// name, and refresh that state.
//
//   Editeur editeur(document);                 // loaded; laid out once the event loop runs
//   VuePages pages(&editeur);                  // the pages on screen
//   QObject::connect(&editeur, &Editeur::grasChanged, barre, …);
//   editeur.basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, editeur.gras());
//   DocumentTexte copie = editeur.documentTexte();   // for saving, on any thread
//
// After every edit transaction of the manuscript (a keystroke, a command, an undo) the editor
// hears its one notification and counts the text and the tracked changes again and marks the
// document edited; caret moves reach it through the columns' selection signal.
//
// Observable properties follow Observable.h: a Q_PROPERTY whose signal fires only when an
// assignment changes the value. The commands are grouped by kind in their own files beside
// Editeur.cpp (EditeurEtat.cpp: caret state and the services every command uses;
// EditeurTexte.cpp: putting text into the body; EditeurCaracteres.cpp: character formatting).
//
// Everything runs on the main thread. The text zones and the selection signal refer to the
// editor weakly; whoever made it owns it.

#include "Word/modele/DocumentTexte.h"
#include "app/editor/RetoucheImage.h"
#include "app/editor/StyleParagraphe.h"
#include "app/editor/Tableaux.h"
#include "app/layout/EditeurPages.h"
#include "app/layout/ZoneTexteDelegue.h"
#include "platform/text/ParagraphStyle.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class ComptageTexte;
class Composition;
class EditionMarge;
class Manuscrit;
class PageScrollView;
class Paginateur;
class Reglages;
class ReperesAttribut;
class UndoManager;
class UserDefaults;
class VueFeuilles;
class TextStorage;
class TextView;
class ZoneMarge;
class ZoneTexte;

class Editeur : public QObject, public EditeurPages, public ZoneTexteDelegue {
    Q_OBJECT
public:
    // The tabs of the settings column.
    enum class OngletInspecteur { format, document };
    Q_ENUM(OngletInspecteur)
    // The sub-tabs of the text settings.
    enum class OngletTexte { style, disposition, plus };
    Q_ENUM(OngletTexte)
    // A font trait that basculerTrait adds or takes away.
    enum class Trait { gras, italique };

private:
    // ---- observable state ------------------------------------------------------------------------
    Q_PROPERTY(std::optional<StyleParagraphe> style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(std::optional<QString> styleId READ styleId WRITE setStyleId NOTIFY styleIdChanged)
    Q_PROPERTY(std::optional<QString> styleNom READ styleNom WRITE setStyleNom NOTIFY styleNomChanged)
    Q_PROPERTY(bool gras READ gras WRITE setGras NOTIFY grasChanged)
    Q_PROPERTY(bool italique READ italique WRITE setItalique NOTIFY italiqueChanged)
    Q_PROPERTY(bool souligne READ souligne WRITE setSouligne NOTIFY souligneChanged)
    Q_PROPERTY(bool barre READ barre WRITE setBarre NOTIFY barreChanged)
    Q_PROPERTY(std::optional<QColor> couleurTexte READ couleurTexte WRITE setCouleurTexte NOTIFY couleurTexteChanged)
    Q_PROPERTY(std::optional<QColor> surlignage READ surlignage WRITE setSurlignage NOTIFY surlignageChanged)
    Q_PROPERTY(QString famille READ famille WRITE setFamille NOTIFY familleChanged)
    Q_PROPERTY(double taille READ taille WRITE setTaille NOTIFY tailleChanged)
    Q_PROPERTY(TextAlignment alignement READ alignement WRITE setAlignement NOTIFY alignementChanged)
    Q_PROPERTY(std::optional<bool> listeActive READ listeActive WRITE setListeActive NOTIFY listeActiveChanged)
    Q_PROPERTY(double interligne READ interligne WRITE setInterligne NOTIFY interligneChanged)
    Q_PROPERTY(bool dansTableau READ dansTableau WRITE setDansTableau NOTIFY dansTableauChanged)
    Q_PROPERTY(bool imageSelectionnee READ imageSelectionnee WRITE setImageSelectionnee NOTIFY imageSelectionneeChanged)
    Q_PROPERTY(int mots READ mots WRITE setMots NOTIFY motsChanged)
    Q_PROPERTY(int caracteres READ caracteres WRITE setCaracteres NOTIFY caracteresChanged)
    Q_PROPERTY(int nombrePages READ nombrePages WRITE setNombrePages NOTIFY nombrePagesChanged)
    Q_PROPERTY(int pageCourante READ pageCourante WRITE setPageCourante NOTIFY pageCouranteChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(QStringList remarques READ remarques WRITE setRemarques NOTIFY remarquesChanged)
    Q_PROPERTY(std::optional<QString> noteEnCours READ noteEnCours WRITE setNoteEnCours NOTIFY noteEnCoursChanged)
    Q_PROPERTY(bool retoucheEnCours READ retoucheEnCours WRITE setRetoucheEnCours NOTIFY retoucheEnCoursChanged)
    Q_PROPERTY(std::optional<QString> avisImage READ avisImage WRITE setAvisImage NOTIFY avisImageChanged)
    Q_PROPERTY(bool creationImage READ creationImage WRITE setCreationImage NOTIFY creationImageChanged)
    Q_PROPERTY(QString ideeImage READ ideeImage WRITE setIdeeImage NOTIFY ideeImageChanged)
    Q_PROPERTY(bool editionEntetePied READ editionEntetePied WRITE setEditionEntetePied NOTIFY editionEntetePiedChanged)
    Q_PROPERTY(bool editionMiseEnPage READ editionMiseEnPage WRITE setEditionMiseEnPage NOTIFY editionMiseEnPageChanged)
    Q_PROPERTY(bool editionParagraphe READ editionParagraphe WRITE setEditionParagraphe NOTIFY editionParagrapheChanged)
    Q_PROPERTY(bool editionNotes READ editionNotes WRITE setEditionNotes NOTIFY editionNotesChanged)
    Q_PROPERTY(bool editionStyles READ editionStyles WRITE setEditionStyles NOTIFY editionStylesChanged)
    Q_PROPERTY(bool editionLien READ editionLien WRITE setEditionLien NOTIFY editionLienChanged)
    Q_PROPERTY(bool editionBlocs READ editionBlocs WRITE setEditionBlocs NOTIFY editionBlocsChanged)
    Q_PROPERTY(bool nouveauCommentaire READ nouveauCommentaire WRITE setNouveauCommentaire NOTIFY nouveauCommentaireChanged)
    Q_PROPERTY(bool panneauCommentaires READ panneauCommentaires WRITE setPanneauCommentaires NOTIFY panneauCommentairesChanged)
    Q_PROPERTY(std::optional<OngletInspecteur> inspecteur READ inspecteur WRITE setInspecteur NOTIFY inspecteurChanged)
    Q_PROPERTY(OngletTexte ongletTexte READ ongletTexte WRITE setOngletTexte NOTIFY ongletTexteChanged)
    Q_PROPERTY(bool suiviModifications READ suiviModifications WRITE setSuiviModifications NOTIFY suiviModificationsChanged)
    Q_PROPERTY(std::optional<QUuid> objetSelectionne READ objetSelectionne WRITE setObjetSelectionne NOTIFY objetSelectionneChanged)
    Q_PROPERTY(std::optional<int> commentaireSousCurseur READ commentaireSousCurseur WRITE setCommentaireSousCurseur NOTIFY commentaireSousCurseurChanged)
    Q_PROPERTY(int nombreCommentaires READ nombreCommentaires WRITE setNombreCommentaires NOTIFY nombreCommentairesChanged)
    Q_PROPERTY(int nombreRevisions READ nombreRevisions WRITE setNombreRevisions NOTIFY nombreRevisionsChanged)
    Q_PROPERTY(std::optional<QUrl> lienSousCurseur READ lienSousCurseur WRITE setLienSousCurseur NOTIFY lienSousCurseurChanged)
    Q_PROPERTY(bool regleVisible READ regleVisible WRITE setRegleVisible NOTIFY regleVisibleChanged)

public:
    // Magnification limits of the pages.
    static constexpr double ZoomMin = 0.3;
    static constexpr double ZoomMax = 4.0;
    // Duration of an animated zoom change, milliseconds (none when motion is reduced).
    static constexpr int DureeZoom = 250;

    // Builds the editor of a document: the manuscript loaded (its layout queued on the event
    // loop: nothing is laid out here), the ruler setting read from the user defaults, the typing
    // attributes of an empty document set to body text, the text counted and the caret state
    // read. Cannot fail.
    explicit Editeur(const DocumentTexte &document, QObject *parent = nullptr);
    // The same on given settings and user defaults (both must outlive the editor).
    Editeur(const DocumentTexte &document, Reglages &reglages, UserDefaults &defaults, QObject *parent = nullptr);
    ~Editeur() override;

    // ---- what the window and the commands hold -------------------------------------------------------
    // The live document (text and page model), its pagination and its sheets, the same for the
    // editor's whole life.
    Manuscrit *manuscrit() const;
    Paginateur *paginateur() const;
    VueFeuilles *feuilles() const override;
    // The settings the editor types with (the shared ones, unless given at construction).
    Reglages &reglages() const { return m_reglages; }
    // The scroll view of the pages (weak; null when none), set by the pages view.
    PageScrollView *defilement() const override;
    void setDefilement(PageScrollView *vue) override;
    // The in-place header or footer editor that is open (null when none).
    ZoneMarge *margeEnCours() const;
    // Opens the in-place editor of a sheet's header band (bas false) or footer band (bas true).
    void editerMarge(int page, bool bas);

    // ---- the document ------------------------------------------------------------------------------
    // A snapshot of the document for saving: a new DocumentTexte whose texts (body, headers,
    // footers, notes, text boxes) and comments are copies of their own, sharing no storage
    // with what the editor goes on changing, so another thread may write it to a file. No
    // import remarks, nothing of the window's state.
    DocumentTexte documentTexte() const;
    // Marks the document edited: the document that shows this editor hears documentModifie.
    void marquerModifie();
    // The page format becomes format, as one undo step "Mise en page" (none when it is the same).
    void changerFormat(const FormatPage &format);

    // ---- magnification -----------------------------------------------------------------------------
    // zoom becomes x within ZoomMin…ZoomMax; the scroll view, when there is one, goes to it about
    // the centre of what it shows (animated unless motion is reduced) and the sheets are placed
    // when it starts and again when it ends.
    void changerZoom(double x);
    // The magnification at which the widest sheet, with the gap on each side, fills the width of
    // the scroll view, through changerZoom; nothing without a scroll view.
    void ajusterZoomLargeur();

    // ---- counts ------------------------------------------------------------------------------------
    // Words and characters of the whole body text into mots and caracteres (only the paragraphs
    // edited since the last count are counted again).
    void compterMots();
    const ComptageTexte &comptage() const { return *m_comptage; }

    // ---- caret state and the services of every command (EditeurEtat.cpp) --------------------------
    // The first zone that has the keyboard focus, else the first zone; null without zones.
    ZoneTexte *zoneActive() const;
    // The text that the formatting commands change: the open header or footer editor while it
    // is the one being edited (its selection moved after the body's), else the active zone of
    // the body.
    TextView *vueEditee() const;
    // Reads the formatting at the selection (or the typing attributes) and the caret's place
    // into the observable state.
    void actualiserEtat() override;
    // The paragraphs the selection touches ((0, 0) for an empty text or without a zone).
    Range paragraphesSelectionnes() const;

    // ---- character formatting (EditeurCaracteres.cpp) ----------------------------------------------
    // On the selection as one undo step named nom (already looked up by the caller), run by run
    // (list markers keep their font); with an empty selection on the typing attributes only,
    // with no undo step. Never recorded as tracked changes.
    void appliquerPolice(const QString &nom, const QString &famille);
    void appliquerTaille(const QString &nom, double taille);
    // Adds the trait, or takes it away when retirer. Bold in a symbol fallback font (which has
    // no bold face) is drawn with a stroke instead.
    void basculerTrait(const QString &nom, Trait trait, bool retirer);
    void basculerSouligne(const QString &nom, bool retirer);
    void basculerBarre(const QString &nom, bool retirer);
    void appliquerCouleurTexte(const QString &nom, const QColor &couleur);
    // No colour takes the highlight away.
    void appliquerSurlignage(const QString &nom, const std::optional<QColor> &couleur);

    // ---- saving a block (EditeurBlocsEnregistres.cpp) ------------------------------------------------
    // Hands the whole paragraphs of a non-empty selection, without the marks that only mean
    // something in this document (MarquesDocument.h), to the blocks store under nom ("Mon bloc"
    // when empty). The text does not change; no undo step.
    void enregistrerBloc(const QString &nom);
    // Where enregistrerBloc puts a block: the app installs its library of blocks at start;
    // without a store nothing is saved.
    using DepotBlocs = std::function<void(const QString &nom, const AttributedString &contenu)>;
    static void installerDepotBlocs(DepotBlocs depot);

    // ---- putting text in the body (EditeurTexte.cpp) -------------------------------------------------
    // texte in place of the selection as one undo step named nom, through the zone's own change
    // check (tracked while changes are tracked); the caret ends after it.
    void insererTexte(const AttributedString &texte, const QString &nom);
    // The same over plage; then the caret goes to the start of plage and the state is read again.
    void remplacerPlage(Range plage, const AttributedString &texte, const QString &nom);
    // plage becomes texte with no change check, registering its own inverse on the undo manager
    // (Manuscrit::reecrire); no action name, no caret move.
    void restaurerPlage(Range plage, const AttributedString &texte);

    // ---- breaks, date, table of contents (EditeurInsertions.cpp) -------------------------------------
    // One heading of the body: its text, level 1 to 3 and page (from 1: the page of its first
    // word, not of a break before it), the characters of its words and the bookmark on them that
    // the table's entry goes to (empty while it has none).
    struct Titre {
        QString texte;
        int niveau = 1;
        int page = 1;
        Range plage;
        QString signet;
        bool operator==(const Titre &o) const { return texte == o.texte && niveau == o.niveau && page == o.page; }
    };
    // U+000C in place of the selection, "Saut de page".
    void insererSautDePage();
    // Today's date in the locale's long style without the weekday, "Date du jour".
    void insererDate();
    // Inserts the table of contents at the selection, or rebuilds the one in the text, then lays
    // the document out and corrects the page numbers once; one undo step.
    void insererTableDesMatieres();
    // The Heading1 to Heading3 paragraphs outside any table of contents, in text order.
    QList<Titre> titres();
    // The text of a table of contents with the pages of the current layout: its title, then a
    // table-of-contents field whose result is an entry per heading, each a link to the heading's
    // bookmark with a page reference to it (other programs update the table from that field).
    // Without the title when avecTitre is false.
    AttributedString construireTableDesMatieres(bool avecTitre = true);
    // Each table of contents of the body: from its title to its last flagged character.
    QList<Range> tablesDesMatieres() const;
private:
    // Gives each listed heading without a table-of-contents bookmark a new one over its words
    // (recorded with the command), then lists the headings again.
    QList<Titre> titresAvecSignets();
public:

    // ---- footnotes, header and footer (EditeurNotes.cpp) -------------------------------------------
    // The footer numbering of the header and footer sheet.
    enum class Pied { aucun, numero, numeroSurTotal };
    static QList<Pied> pieds();
    static QString valeurPied(Pied pied);                           // "aucun", "numero", …
    static std::optional<Pied> piedDeValeur(const QString &valeur);  // none for any other text
    static QString nomPied(Pied pied);                               // French label
    // A call at the selection and its note text (nothing for an empty text), renumbered; one
    // undo step "Note de bas de page" that also restores the notes and every renumbered call.
    void insererNote(const QString &texte);
    // Calls 1, 2, 3… in text order and their notes in the stored form; notes without a call go.
    // Registers its own undo within the caller's step.
    void renumeroterNotes();
    // The stored form of note numero: its raised number, a space and the text of ancien
    // (whose own raised number, if it starts with one, is left out).
    static AttributedString texteNote(int numero, const AttributedString &ancien);
    // Notes by number with their plain text, for the footnote sheet.
    QList<QPair<int, QString>> listeNotes() const;
    // The footnote sheet's texts: a blank text deletes that note's call ("Supprimer la note"),
    // any other becomes the note's text; then renumbers. One undo step, redoable.
    void appliquerNotes(const QMap<int, QString> &textes);
    // Header text (none when empty) and footer numbering in grey Calibri 9, centred, as one undo
    // step "En-tête et pied de page".
    void appliquerEntetePied(const QString &entete, Pied pied);
    // The numbering the ordinary pages' footer shows, read from its fields.
    Pied lirePied() const;
    // The ordinary pages' footer as the first of them shows it (its fields as their numbers,
    // its lines on one), when it is none of the three footers appliquerEntetePied makes (text
    // typed in place, a file's own footer); none otherwise.
    std::optional<QString> piedAffiche() const;
    // A page-number (false) or page-count (true) field in the open header or footer editor.
    void insererChamp(bool nombrePages);

    // ---- floating objects and inline images (EditeurObjets.cpp) ----------------------------------------
    // Where a new object of w × h goes: anchored at the selection start (0 without a zone), centred
    // on the page, 6 pt below the caret's line and kept between the top and bottom margins.
    struct Emplacement {
        int ancre = 0;
        QRectF cadre;
    };
    Emplacement positionPresDuCurseur(double w, double h);
    // New objects beside the caret, each one undo step ("Zone de texte", "Forme", "Image"), then
    // selected. An unreadable file or bytes that are no image add nothing.
    void insererZoneDeTexte();
    void insererForme(ObjetFlottant::Forme forme);
    void insererImageFlottante(const QUrl &fichier);
    // The same, then the file (a temporary one) is deleted.
    void insererImageCreee(const QUrl &fichier);
    // The idea of a new image: the selection of the active zone when it is 1 to 300 characters
    // long, trimmed of white space and line ends at both ends (else empty), into ideeImage; then
    // creationImage is raised. No image generator exists on this platform, so nothing presents
    // a sheet for it.
    void ouvrirCreationImage();
    // The selected inline image leaves the text and becomes a floating image at its place, one
    // undo step "Image flottante". When the text refuses the change, no object is added.
    void rendreImageFlottante();
    // The selected object's wrapping, fill or outline (text boxes and shapes; an image stays as
    // it is), one undo step under nom; nothing without a selected object.
    void changerHabillage(const QString &nom, ObjetFlottant::Habillage habillage);
    void changerRemplissage(const QString &nom, const std::optional<QColor> &couleur);
    void changerContour(const QString &nom, const std::optional<QColor> &couleur);
    // The selected object to the front (true) or to the back (false): undo step "Ordre".
    void changerOrdre(bool devant);
    // Deletes the selected object ("Supprimer l'objet"); nothing stays selected.
    void supprimerObjet();
    // The selected object, its fill and its outline (none for an image or without selection).
    std::optional<ObjetFlottant> objetActif() const;
    std::optional<QColor> remplissageObjetActif() const;
    std::optional<QColor> contourObjetActif() const;
    // The image file as an attachment over the selection (undo step "Image"), fitted to a column.
    void insererImageDansLeTexte(const QUrl &fichier);
    // The selected inline image to fraction × the page's text width, aspect kept ("Taille de
    // l'image"); it stays selected.
    void redimensionnerImage(double fraction);

    // ---- image retouching (EditeurRetouche.cpp) ---------------------------------------------------------
    // Retouches the selected floating image, else the selected inline image, on a worker thread;
    // the result comes back as one undo step named after the retouch, or as a message in
    // avisImage. Nothing while a retouch runs (retoucheEnCours).
    void retoucherImage(RetoucheImage::Sorte sorte);
    // Starts the work on the bytes; etape puts the new bytes in place on the main thread.
    void lancerRetouche(RetoucheImage::Sorte sorte, const QByteArray &octets,
                        std::function<void(Editeur &, const QByteArray &)> etape);
    // The two steps that put a result in place.
    void remplacerImageObjet(const QUuid &id, const QByteArray &octets, const QString &nom);
    void remplacerImageEnLigne(Range plage, const TextAttachmentPtr &piece, const QByteArray &octets,
                               const QString &nom);
    // The bytes of an attachment's image: its own bytes when they decode, else its image as PNG.
    static std::optional<QByteArray> donneesImage(const TextAttachment &piece);
    // The French message of a failed retouch.
    static QString messageEchec(RetoucheImage::Echec echec);

    // ---- columns and the first page (EditeurColonnes.cpp) ----------------------------------------------
    // Puts a column break (U+000B) in place of the selection with the typing attributes, as one
    // undo step "Saut de colonne" (tracked while changes are tracked); nothing without a zone.
    void insererSautDeColonne();
    // The body goes to n columns (1 to 3) as one undo step "Colonnes": paragraph indents that no
    // longer leave 72 pt of a column are narrowed, their former values kept under
    // cleRetraitAvantColonnes() and given back by a later change to fewer columns once they fit
    // again. The count already in force does nothing.
    void changerColonnes(int n);
    // The first sheet takes its own header and footer (or not), as one undo step "Mise en page".
    void changerPremierePageDifferente(bool premiere);
    // Closes the in-place header or footer editor, if one is open.
    void fermerMarge();
    // "velmora.retraitAvantColonnes": the indents a column change narrowed (never saved).
    static const QString &cleRetraitAvantColonnes();
    // The indents (left, first line) saved under cleRetraitAvantColonnes() at a character.
    std::optional<QPointF> retraitAvantColonnes(int index) const;

    // ---- tracked changes, comments and links (EditeurRevisions.cpp, EditeurCommentaires.cpp,
    // EditeurLiens.cpp) -------------------------------------------------------------------------
    // One commented passage: the comment, its range (from its first to its last marked
    // character) and the quoted passage (its words without note calls or pictures, breaks as
    // spaces, at most 80 characters and "…").
    struct EntreeCommentaire {
        Commentaire commentaire;
        Range plage;
        QString extrait;
    };
    // Accepts or refuses the tracked changes of plage (of the whole text when toutLeTexte), as
    // one undo step "Accepter les modifications" or "Refuser les modifications". The reviewed
    // text keeps its formatting and never becomes a new tracked change.
    void accepterOuRefuserModifications(bool accepter, Range plage, bool toutLeTexte);
    // The same for the change at the caret (or right before it): insertions first, then deletions.
    void accepterOuRefuserAuCurseur(bool accepter);
    // Selects and shows the next tracked change after the selection, else the first one.
    void modificationSuivante();
    // Selects plage in the column that lays out its start and scrolls it into view.
    void montrerPlage(Range plage);
    // nombreRevisions (tracked-change runs) and nombreCommentaires (comments marked in the text).
    void compterRevisions();
    // Whether attributes carry a tracked insertion or deletion.
    static bool marqueRevision(const Attributes &a);
    // The comments marked in the text, by the start of their passage.
    QList<EntreeCommentaire> listeCommentaires() const;
    // A comment by the settings' author over the selection (or the word at the caret), as one
    // undo step "Commentaire"; opens the comments panel. Its id was never used in this document.
    void ajouterCommentaire(const QString &texte);
    // Changes a comment's text (no undo step); an unknown id does nothing.
    void modifierCommentaire(int id, const QString &texte);
    // Takes a comment away with its marks as one undo step "Supprimer le commentaire" (undoing
    // it gives back both).
    void supprimerCommentaire(int id);
    // Links the selection, or inserts texte (or the address) linked, as one undo step "Lien".
    // An address without a colon becomes mailto: (with an at sign) or https:; any scheme is
    // kept, only web and mail links are ever opened (VueFeuilles::ouvrirLien).
    void appliquerLien(const QString &texte, const QString &adresse);
    // Unlinks the whole link at the caret as one undo step "Retirer le lien".
    void retirerLien();

    // ---- paragraphs and lists (EditeurParagraphes.cpp) -----------------------------------------------
    // The values of one paragraph as the paragraph sheet and the inspector show them.
    struct ReglagesParagraphe {
        TextAlignment alignement = TextAlignment::Left;  // natural reads as left
        double gauche = 0;          // head indent, points
        double droite = 0;          // right indent from the right margin (tail indent, sign turned)
        double premiereLigne = 0;   // first line relative to gauche (negative: hanging)
        double avant = 0;           // spacing before
        double apres = 0;           // spacing after
        double interligne = 1;      // line-height multiple
        double interligneExact = 0; // exact line height in points; 0 for a multiple

        // A copy of depuis (the default style when none) with these values in it; tab stops,
        // lists and table blocks stay.
        ParagraphStyle paragraphe(const std::optional<ParagraphStyle> &depuis) const;
    };
    // Each of these works on the paragraphs the selection touches, as one undo step.
    void aligner(TextAlignment alignement);                    // "Alignement"
    // Indents and tab stops move by 35.4 pt per step (never below 0); table cells stay.
    void changerRetrait(int pas);                              // "Augmenter / Diminuer le retrait"
    // Sets the multiple and clears an exact line height.
    void changerInterligne(double multiple);                   // "Interligne"
    // Puts a numbered (true) or bullet list on the paragraphs, or takes it off when that kind
    // is already at the caret.           "Liste numérotée", "Liste à puces", "Retirer la liste"
    void basculerListe(bool numerotee);
    // The settings of the paragraph at the caret.
    ReglagesParagraphe lireReglagesParagraphe() const;
    // Applies every value to the touched paragraphs ("Paragraphe"); without any (an empty
    // text), to the typing attributes only, with no undo step.
    void appliquerReglagesParagraphe(const ReglagesParagraphe &reglages);
    // One value of ReglagesParagraphe (interligne: the multiple or the exact height, as the
    // record holds them).
    enum class ChampParagraphe { alignement, gauche, droite, premiereLigne, avant, apres, interligne };
    // Gives each touched paragraph that one value of reglages, each paragraph keeping all its
    // other values (a left indent keeps the paragraph's own first-line offset), as one undo
    // step "Paragraphe" (none when every one already has it); without any paragraph, to the
    // typing attributes only, with no step.
    void appliquerChampParagraphe(ChampParagraphe champ, const ReglagesParagraphe &reglages);
    // The ruler's drags, one undo step each on the touched paragraphs (table cells keep theirs):
    // the first line's indent ("Retrait de première ligne"), the left indent of the other lines
    // ("Retrait à gauche") or the right indent ("Retrait à droite") becomes valeur, the others
    // stay where they are; a tab stop at depuis goes to vers ("Taquet de tabulation"), in the
    // paragraphs that have one there. Without any paragraph, the typing attributes change, with
    // no undo step.
    void deplacerRetrait(RetraitRegle retrait, double valeur) override;
    void deplacerTabulation(double depuis, double vers) override;

    // ---- tables (EditeurTableaux.cpp) ------------------------------------------------------------
    // A table of empty cells over the selection, its first row bold, on a paragraph of its own,
    // followed by an empty paragraph; the caret ends in its first cell ("Tableau"). Refused in a
    // cell (refus: "Un tableau ne peut pas être inséré dans une case.").
    void insererTableau(int lignes, int colonnes);
    // A row or column added or deleted at the caret's cell; the caret stays in its cell.
    void modifierTableau(Tableaux::Operation operation);
    void supprimerTableau();                                    // "Supprimer le tableau"
    void appliquerFondCases(const std::optional<QColor> &fond); // "Fond des cases"
    void fusionnerCases();                                      // "Fusionner les cases"
    void scinderCase();                                         // "Scinder la case"

    // ---- document styles (EditeurStyles.cpp) ---------------------------------------------------------
    // What the style pickers offer: the seven built-in styles resolved, then, in the document's
    // order, its own styles that the text uses or whose id begins with "Perso", resolved.
    QList<StyleDocument> listeStyles() const;
    // The style over plage, or over the selection's paragraphs when selection is true (and then
    // typing goes on in it); without a name the undo step is Style « nom ». An empty range only
    // changes the typing attributes. Only what the style a paragraph had and the new one set
    // differently changes, and only where the text showed the style it had: the formatting the
    // user or the sender put on the text (a chosen font, raised note calls, underline, a
    // paragraph's own indent) and every attribute that is no style's (section ends, marks,
    // links, tables, lists) stay. Every style command (menus, shortcuts, pickers) comes here.
    void appliquerStyle(const QString &id, Range plage, bool selection, const std::optional<QString> &nom = std::nullopt);
    // Stores a redefined style (the fields that differ from its resolution; a definition the
    // document had keeps its parent, its name and the rest) and applies the change again to the
    // paragraphs that carry it or a style based on it ("Modifier le style"; undo puts the
    // previous definitions back too). A style that is not changed changes nothing.
    void modifierStyle(const StyleDocument &style);
    // A new style "PersoN" from the formatting at the caret, applied to the selection's
    // paragraphs; its id.
    QString creerStyle(const QString &nom);

    // ---- blocks (EditeurBlocs.cpp) ----------------------------------------------------------------------
    // A copy of a block's content over the selection ("Bloc « nom »"), without the marks that
    // only mean something in the document it came from (comments, note calls, a table of
    // contents, tracked changes); a block that starts with a table starts a line of its own.
    void insererBloc(const QString &nom, const AttributedString &contenu);

    // ---- ZoneTexteDelegue ----------------------------------------------------------------------------
    bool typographieFrancaise() const override;
    QList<Raccourci> raccourcis() const override;
    QString auteur() const override;
    // Exchanges with other programs (EditeurEchange.cpp, through EchangeTexte): HTML,
    // pictures and files in, HTML and plain text (tables a row a line, cells between tabs) out;
    // a drop is one undo step, "Image" for one picture, "Déposer" otherwise.
    std::optional<AttributedString> contenuExterieur(const QMimeData *donnees, const Attributes &frappe, QSizeF colonne,
                                                     bool debutParagraphe) const override;
    void completerCopie(QMimeData *donnees, const AttributedString &passage) const override;
    bool deposer(const QMimeData *donnees, QSizeF colonne) override;
    // Tab in a cell goes to the start of the next cell, Shift+Tab to the previous one; Tab in
    // the last cell adds a row ("Ajouter une ligne") and goes to its first cell. (EditeurTableaux.cpp)
    bool tabulationDansTableau(bool arriere) override;
    // A paragraph leaving a list takes the spacing and line height of its own paragraph style
    // (the document's definition of its style id, body text without one) again; its indents
    // and tab stops go with the list. (EditeurParagraphes.cpp)
    std::optional<ParagraphStyle> styleHorsListe(const Attributes &attributs, const ParagraphStyle &style) const override;
    // After a paragraph whose style names a next style other than itself (a title, a heading, a
    // quotation: body text), the next style's attributes, in the table cell of the paragraph
    // ended. (EditeurStyles.cpp)
    std::optional<Attributes> attributsParagrapheSuivant(const Attributes &marque) const override;
    // A paragraph in the list its style's numbering names, at that level. (EditeurStyles.cpp)
    bool numeroteParSonStyle(const Attributes &attributs) const override;

    // ---- observable properties -------------------------------------------------------------------------
    const std::optional<StyleParagraphe> &style() const { return m_style; }
    const std::optional<QString> &styleId() const { return m_styleId; }
    const std::optional<QString> &styleNom() const { return m_styleNom; }
    bool gras() const { return m_gras; }
    bool italique() const { return m_italique; }
    bool souligne() const { return m_souligne; }
    bool barre() const { return m_barre; }
    const std::optional<QColor> &couleurTexte() const { return m_couleurTexte; }
    const std::optional<QColor> &surlignage() const { return m_surlignage; }
    const QString &famille() const { return m_famille; }
    double taille() const { return m_taille; }
    TextAlignment alignement() const { return m_alignement; }
    const std::optional<bool> &listeActive() const { return m_listeActive; }
    double interligne() const { return m_interligne; }
    bool dansTableau() const { return m_dansTableau; }
    bool imageSelectionnee() const { return m_imageSelectionnee; }
    int mots() const { return m_mots; }
    int caracteres() const { return m_caracteres; }
    int nombrePages() const { return m_nombrePages; }
    int pageCourante() const { return m_pageCourante; }
    double zoom() const override { return m_zoom; }
    const QStringList &remarques() const { return m_remarques; }
    const std::optional<QString> &noteEnCours() const { return m_noteEnCours; }
    bool retoucheEnCours() const { return m_retoucheEnCours; }
    const std::optional<QString> &avisImage() const { return m_avisImage; }
    bool creationImage() const { return m_creationImage; }
    const QString &ideeImage() const { return m_ideeImage; }
    bool editionEntetePied() const { return m_editionEntetePied; }
    bool editionMiseEnPage() const { return m_editionMiseEnPage; }
    bool editionParagraphe() const { return m_editionParagraphe; }
    bool editionNotes() const { return m_editionNotes; }
    bool editionStyles() const { return m_editionStyles; }
    bool editionLien() const { return m_editionLien; }
    bool editionBlocs() const { return m_editionBlocs; }
    bool nouveauCommentaire() const { return m_nouveauCommentaire; }
    bool panneauCommentaires() const { return m_panneauCommentaires; }
    const std::optional<OngletInspecteur> &inspecteur() const { return m_inspecteur; }
    OngletTexte ongletTexte() const { return m_ongletTexte; }
    bool suiviModifications() const override { return m_suiviModifications; }
    bool aDesRevisions() const override { return m_nombreRevisions > 0; }
    const std::optional<QUuid> &objetSelectionne() const { return m_objetSelectionne; }
    const std::optional<int> &commentaireSousCurseur() const { return m_commentaireSousCurseur; }
    int nombreCommentaires() const { return m_nombreCommentaires; }
    int nombreRevisions() const { return m_nombreRevisions; }
    const std::optional<QUrl> &lienSousCurseur() const { return m_lienSousCurseur; }
    bool regleVisible() const override { return m_regleVisible; }

    void setStyle(const std::optional<StyleParagraphe> &v);
    void setStyleId(const std::optional<QString> &v);
    void setStyleNom(const std::optional<QString> &v);
    void setGras(bool v);
    void setItalique(bool v);
    void setSouligne(bool v);
    void setBarre(bool v);
    void setCouleurTexte(const std::optional<QColor> &v);
    void setSurlignage(const std::optional<QColor> &v);
    void setFamille(const QString &v);
    void setTaille(double v);
    void setAlignement(TextAlignment v);
    void setListeActive(const std::optional<bool> &v);
    void setInterligne(double v);
    void setDansTableau(bool v);
    void setImageSelectionnee(bool v);
    void setMots(int v);
    void setCaracteres(int v);
    void setNombrePages(int v);
    void setPageCourante(int v);
    void setZoom(double v) override;
    void setRemarques(const QStringList &v);
    void setNoteEnCours(const std::optional<QString> &v);
    void setRetoucheEnCours(bool v);
    void setAvisImage(const std::optional<QString> &v);
    void setCreationImage(bool v);
    void setIdeeImage(const QString &v);
    void setEditionEntetePied(bool v);
    void setEditionMiseEnPage(bool v);
    void setEditionParagraphe(bool v);
    void setEditionNotes(bool v);
    void setEditionStyles(bool v);
    void setEditionLien(bool v);
    void setEditionBlocs(bool v);
    void setNouveauCommentaire(bool v);
    void setPanneauCommentaires(bool v);
    void setInspecteur(const std::optional<OngletInspecteur> &v);
    void setOngletTexte(OngletTexte v);
    void setSuiviModifications(bool v);
    void setObjetSelectionne(const std::optional<QUuid> &v);
    void setCommentaireSousCurseur(const std::optional<int> &v);
    void setNombreCommentaires(int v);
    void setNombreRevisions(int v);
    void setLienSousCurseur(const std::optional<QUrl> &v);
    // Also writes the value under "regleVisible" in the user defaults, changed or not.
    void setRegleVisible(bool v);

signals:
    // The document was edited (text, objects, notes, headers and footers, comments).
    void documentModifie();
    // A command was refused; message says why, in a short French sentence for the window.
    void refus(const QString &message);
    // actualiserEtat has read the caret state again (after each caret move and each command),
    // whether or not a property changed: for views that show more of the caret's paragraph
    // than the properties hold.
    void etatActualise();

    void styleChanged();
    void styleIdChanged();
    void styleNomChanged();
    void grasChanged();
    void italiqueChanged();
    void souligneChanged();
    void barreChanged();
    void couleurTexteChanged();
    void surlignageChanged();
    void familleChanged();
    void tailleChanged();
    void alignementChanged();
    void listeActiveChanged();
    void interligneChanged();
    void dansTableauChanged();
    void imageSelectionneeChanged();
    void motsChanged();
    void caracteresChanged();
    void nombrePagesChanged();
    void pageCouranteChanged();
    void zoomChanged();
    void remarquesChanged();
    void noteEnCoursChanged();
    void retoucheEnCoursChanged();
    void avisImageChanged();
    void creationImageChanged();
    void ideeImageChanged();
    void editionEntetePiedChanged();
    void editionMiseEnPageChanged();
    void editionParagrapheChanged();
    void editionNotesChanged();
    void editionStylesChanged();
    void editionLienChanged();
    void editionBlocsChanged();
    void nouveauCommentaireChanged();
    void panneauCommentairesChanged();
    void inspecteurChanged();
    void ongletTexteChanged();
    void suiviModificationsChanged();
    void objetSelectionneChanged();
    void commentaireSousCurseurChanged();
    void nombreCommentairesChanged();
    void nombreRevisionsChanged();
    void lienSousCurseurChanged();
    void regleVisibleChanged(bool regleVisible);

private:
    // What follows every edit transaction of the manuscript: the counts, the document edited.
    void apresModification();
    // renumeroterNotes without laying out again (inside the manuscript's transaction).
    void numeroterNotes();
    // Sets each run's attributes (within plage) through the zone's base-class check, as one
    // untracked undo step named action (a style command); then ensuite, in the same change.
    void restylerPlage(Range plage, const QList<std::pair<Range, Attributes>> &runs, const QString &action,
                       const std::function<void(TextStorage &)> &ensuite = {});
    // Applies changement to one attribute set, on the selection or the typing attributes.
    void formaterCaracteres(const QString &nom, const std::function<void(Attributes &)> &changement);
    // Puts texte over plage through z's own change check as one undo step named nom; the end of
    // the new text, or none when the check refused.
    std::optional<int> remplacer(ZoneTexte *z, Range plage, const AttributedString &texte, const QString &nom);
    // Puts texte over plage through z's own check, never as a tracked change (a table rebuilt
    // whose changes are marked in it, or formatted), as one step named nom; false when refused.
    bool remplacerSansSuivi(ZoneTexte &z, Range plage, const AttributedString &texte, const QString &nom);
    // A table rebuilt by a command that changes its form (shading, merged or split cells) over
    // its old range as one step: in place, untracked, even while changes are tracked.
    void remplacerTableau(const Tableaux::Remplacement &r, const QString &nom);
    // Accepts or refuses the tracked changes within plages (in text order) as one step.
    void accepterOuRefuserPlages(bool accepter, const QList<Range> &plages);
    // Objects: the list with the object of the selected id changed by changement, as one step.
    void changerObjetSelectionne(const QString &nom, const std::function<void(ObjetFlottant &)> &changement);
    void ajouterObjet(ObjetFlottant::Contenu contenu, QSizeF taille, ObjetFlottant::Habillage habillage,
                      const QString &nom);
    // The object list becomes liste as one undo step named nom.
    void modifierObjets(const QList<ObjetFlottant> &liste, const QString &nom);
    // The attachment character at plage.location becomes the one of piece, all its other
    // attributes kept, as one untracked step named nom (a picture changed in place is no text
    // inserted or deleted); false when the zone refused.
    bool remplacerPieceJointe(ZoneTexte *z, int position, const TextAttachmentPtr &piece, const QString &nom);

    // Puts each text over its range (ascending, not overlapping) in one editing batch, with no
    // change check, recording the inverse rewrite as undo.
    void reecrirePlages(const QList<QPair<Range, AttributedString>> &plages);
    // The notes become notes (recorded: undo gives the previous ones back).
    void remplacerNotes(const QMap<int, AttributedString> &notes);
    UndoManager *annulationCommandes() const;

    // Every comment id this document has used (loaded, created), so that none is handed out twice.
    int m_dernierCommentaire = 0;

    Reglages &m_reglages;
    UserDefaults &m_defaults;
    std::unique_ptr<Composition> m_composition;
    QPointer<PageScrollView> m_defilement;
    std::unique_ptr<EditionMarge> m_marges;
    // The open header or footer editor is the text being edited (opened, or its selection
    // moved, since the body's last moved).
    bool m_dansMarge = false;
    // The caret's state is to be read again in the next update pass (after an edit).
    bool m_etatPrevu = false;
    std::unique_ptr<ComptageTexte> m_comptage;
    // Where the tracked changes of the body start, followed through its edits.
    std::unique_ptr<ReperesAttribut> m_revisions;

    std::optional<StyleParagraphe> m_style;
    std::optional<QString> m_styleId;
    std::optional<QString> m_styleNom;
    bool m_gras = false;
    bool m_italique = false;
    bool m_souligne = false;
    bool m_barre = false;
    std::optional<QColor> m_couleurTexte;
    std::optional<QColor> m_surlignage;
    QString m_famille = QStringLiteral("Calibri");
    double m_taille = 12;
    TextAlignment m_alignement = TextAlignment::Natural;
    std::optional<bool> m_listeActive;
    double m_interligne = 1.15;
    bool m_dansTableau = false;
    bool m_imageSelectionnee = false;
    int m_mots = 0;
    int m_caracteres = 0;
    int m_nombrePages = 1;
    int m_pageCourante = 1;
    double m_zoom = 1.0;
    QStringList m_remarques;
    // What the received package held that the editor does not show: handed on unchanged to
    // every snapshot.
    ConservationDocumentPtr m_conserve;
    // The received document's font table: handed on unchanged to every snapshot.
    QList<Polices::DescriptionPolice> m_polices;
    std::optional<QString> m_noteEnCours;
    bool m_retoucheEnCours = false;
    std::optional<QString> m_avisImage;
    bool m_creationImage = false;
    QString m_ideeImage;
    bool m_editionEntetePied = false;
    bool m_editionMiseEnPage = false;
    bool m_editionParagraphe = false;
    bool m_editionNotes = false;
    bool m_editionStyles = false;
    bool m_editionLien = false;
    bool m_editionBlocs = false;
    bool m_nouveauCommentaire = false;
    bool m_panneauCommentaires = false;
    std::optional<OngletInspecteur> m_inspecteur = OngletInspecteur::format;
    OngletTexte m_ongletTexte = OngletTexte::style;
    bool m_suiviModifications = false;
    std::optional<QUuid> m_objetSelectionne;
    std::optional<int> m_commentaireSousCurseur;
    int m_nombreCommentaires = 0;
    int m_nombreRevisions = 0;
    std::optional<QUrl> m_lienSousCurseur;
    bool m_regleVisible = true;
};
