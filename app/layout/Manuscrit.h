#pragma once
// The document being edited, live: the body text (the one text storage that every column lays
// out) and the page model (page format, columns, headers and footers with their first-page
// variants, notes, comments, floating objects, styles). What lays it out (Paginateur) and what
// shows it (VueFeuilles) read it; every change goes through it.
//
// Which "document" is which:
//   DocumentTexte          a whole document as a plain value (read, written, snapshot)
//   Manuscrit              this object: the open document as it is being edited
//   Document               platform/ui: a file of the document system (path, type, change count)
//   DocumentTexteFichier   app/shell: the app's Document (what it read; its Editeur once shown)
//   VueDocument            app/shell: the window of one document
//
// Changes come in edit transactions, each followed by exactly one notification, modifie():
// - the text: one processed edit of texte() (one change, or a begin/endEditing batch) is one
//   transaction. Whatever follows an edit is done inside it, before the layout hears of it:
//   pictures larger than a column are brought down to it, card suits typed in a text face take
//   the symbol face, the list markers of the edited paragraphs are flagged, floating objects
//   keep to their anchors; when its edits removed or added a footnote call, the notes are
//   numbered again before the transaction ends (see setNumerotationNotes). Every change of the
//   text, whoever makes it (a view, a command, a fix-up), records its own inverse here, from the
//   storage's recorder (textStorageDidReplace): the one recorder of the text's undo. A fix-up
//   joins the edit's step (a typed character's step too);
// - the page model: its setters, each a primitive that records its own inverse on the undo
//   manager, so that undo and redo of any command that used them come out of them;
// - an Edition (the one bracket, TextEdit, on this text) opened by a command or a view makes
//   all its changes one transaction (and, named, one undo step); what a transaction records
//   outside any bracket (and not joining the typing step it follows) is one unnamed step,
//   whole as soon as the transaction ends;
// - undo and redo replay what was recorded (no fix-up runs then), one transaction each.
// Loading (charger) is not undoable and runs none of the list fix-ups.
//
//   Manuscrit m;
//   m.setAnnulation(undoManager);
//   m.charger(document);
//   {
//       Manuscrit::Edition etape(m, QStringLiteral("Mise en page"));
//       m.setFormat(format);
//   }                                   // one undo step, one modifie()
//
// Everything runs on the main thread.

#include "Word/modele/Commentaire.h"
#include "Word/modele/DocumentTexte.h"
#include "Word/modele/FormatPage.h"
#include "Word/modele/IndexStyles.h"
#include "Word/modele/ObjetFlottant.h"
#include "Word/modele/StyleDocument.h"
#include "app/layout/ReperesAttribut.h"
#include "app/layout/ReperesCaracteres.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/TextBlock.h"
#include "platform/text/TextList.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/UndoManager.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <memory>
#include <optional>

class Manuscrit : public QObject, public TextStorageDelegate, public TextStorageRecorder {
    Q_OBJECT
public:
    // A column is never narrower than this, points.
    static constexpr double LargeurColonneMin = 40;
    // A column never gets shorter than this, whatever the margins (the format itself is kept).
    static constexpr double HauteurColonneMin = 36;

    // What one transaction changed.
    struct Modification {
        enum Partie : unsigned {
            MiseEnPage = 1 << 0,    // format, columns, gap, rule
            EntetesPieds = 1 << 1,  // headers, footers, first-page flag
            Notes = 1 << 2,
            Commentaires = 1 << 3,
            Objets = 1 << 4,
            Styles = 1 << 5,
            TexteObjet = 1 << 6,    // the text of a text box (typed in place: no layout change)
            Tout = 1 << 7,          // a whole document loaded
        };
        // The text edited, in the text as it is now (NotFound when the text did not change).
        Range texte{Range::NotFound, 0};
        // Characters changed (not only attributes).
        bool caracteres = false;
        unsigned parties = 0;
        bool contient(Partie p) const { return parties & p; }
    };

    explicit Manuscrit(QObject *parent = nullptr);
    ~Manuscrit() override;
    Manuscrit(const Manuscrit &) = delete;
    Manuscrit &operator=(const Manuscrit &) = delete;

    // ---- the text ----------------------------------------------------------------------------
    TextStorage &texte() { return m_texte; }
    const TextStorage &texte() const { return m_texte; }
    // Where the page and section breaks (U+000C, U+001D) are, followed through the edits.
    const ReperesCaracteres &sauts() const { return m_sauts; }
    // Where the comment marks start, followed through the edits.
    const ReperesAttribut &marquesCommentaire() const { return m_marques; }
    // Where the footnote calls are, followed through the edits.
    const ReperesAttribut &appelsNotes() const { return m_appels; }
    // The first character that lies in the bookmark of that name (the one after it for an
    // empty one); none when the text holds no such bookmark.
    std::optional<int> positionSignet(const QString &nom) const;
    // The names of the bookmarks in the text.
    QSet<QString> nomsSignets() const;

    // ---- the page model ------------------------------------------------------------------------
    const FormatPage &format() const { return m_format; }
    // Columns of the body (of its last section): 1 to 3.
    int colonnes() const { return m_colonnes; }
    double ecartColonnes() const { return m_ecartColonnes; }
    bool separateurColonnes() const { return m_separateurColonnes; }
    const std::optional<AttributedString> &entete() const { return m_entete; }
    const std::optional<AttributedString> &pied() const { return m_pied; }
    const std::optional<AttributedString> &entetePremiere() const { return m_entetePremiere; }
    const std::optional<AttributedString> &piedPremiere() const { return m_piedPremiere; }
    bool premierePageDifferente() const { return m_premierePageDifferente; }
    // The header and footer a sheet shows (the first-page variants on the first sheet when it
    // differs).
    const std::optional<AttributedString> &enteteDeFeuille(int index) const;
    const std::optional<AttributedString> &piedDeFeuille(int index) const;
    const QMap<int, AttributedString> &notes() const { return m_notes; }
    const QMap<int, Commentaire> &commentaires() const { return m_commentaires; }
    // Stacking order: a later object above an earlier one.
    const QList<ObjetFlottant> &objets() const { return m_objets; }
    const ObjetFlottant *objet(const QUuid &id) const;
    const QList<StyleDocument> &styles() const { return m_styles; }
    // The same styles by id, made once after each change of them (the chains of styles based on
    // each other, what numbering each gives).
    const IndexStyles &indexStyles() const;

    // Geometry of the page model on sheet feuille: the size of one column of the body (its
    // width, the text area's height), the frame of column k, the top and height of the text
    // area: between the margins, or below a header and above a footer that reach past them
    // (FeuillePaginee::limitesTexte; the first sheet has its own when its header differs).
    QSizeF tailleColonne(int feuille = 0) const;
    QRectF cadreColonne(int k, int feuille = 0) const;
    double hautTexte(int feuille = 0) const;
    double hauteurTexte(int feuille = 0) const;
    // A number that grows whenever the format, the columns, a header or footer or the
    // first-page choice change, or a document is loaded: the same number at two times, the same
    // sheets' geometry and headers.
    quint64 revisionPage() const { return m_revisionPage; }

    // ---- page-model primitives (each records its inverse; nothing when the value is the same) --
    void setFormat(const FormatPage &format);
    void setColonnes(int colonnes);  // kept within 1 to 3
    void setEcartColonnes(double ecart);
    void setSeparateurColonnes(bool separateur);
    void setEntete(const std::optional<AttributedString> &texte);
    void setPied(const std::optional<AttributedString> &texte);
    void setEntetePremiere(const std::optional<AttributedString> &texte);
    void setPiedPremiere(const std::optional<AttributedString> &texte);
    void setPremierePageDifferente(bool premiere);
    void setNotes(const QMap<int, AttributedString> &notes);
    void setCommentaires(const QMap<int, Commentaire> &commentaires);
    void setObjets(const QList<ObjetFlottant> &objets);
    void setStyles(const QList<StyleDocument> &styles);

    // Widths of table cells (content widths as their blocks store them: the blocks are shared by
    // the paragraph styles of the text, so the text's characters stay as they are); the table's
    // characters, tableau, are laid out again and noted as an edit of attributes.
    using LargeursCases = QList<std::pair<std::shared_ptr<TextTableBlock>, TextBlock::Value>>;
    void setLargeursCases(const LargeursCases &largeurs, Range tableau);

    // A step that changes nothing, for the commands that are one undo step all the same (an
    // object already at the back sent to the back).
    void etapeSansChangement();
    // Follows, without an undo step of its own, what an editor that records its own steps made
    // of the model: the text of a text box typed in place (the box's editor records the typing),
    // a header or footer typed in place (ditto, see Silence).
    void suivreContenuObjet(const QUuid &id, const ObjetFlottant::Contenu &contenu);
    // The frame an object that follows its paragraph or column has on its sheet, as the layout
    // placed it (saving writes it; no step, no notification).
    void placerObjet(const QUuid &id, const QRectF &cadre);

    // ---- text rewrites that record their own inverse -----------------------------------------
    // What a user changes in the text goes through the view (TextView::replaceText and
    // changeInPlace: the editable check, the undo step and the selection it gives back, the
    // repaint). These are the manuscript's own way in, with no check and no tracked change, for
    // what follows an edit in its step without being the user's change: undo's replays, note
    // numbers, the bookmarks of a table of contents' headings, a paragraph's next style.
    // range becomes texte.
    void reecrire(Range range, const AttributedString &texte);
    // The characters of range take exactly attributs.
    void reecrireAttributs(Range range, const Attributes &attributs);
    // Each text over its range (ascending, not overlapping, as the text is before), in one
    // editing batch.
    void reecrire(const QList<QPair<Range, AttributedString>> &plages);

    // ---- whole document -------------------------------------------------------------------------
    // Replaces the text and the whole model; not undoable, the undo manager is emptied. The
    // notification says Tout.
    void charger(const DocumentTexte &document);
    // The document as a value whose texts and comments share no storage with this one, so that
    // another thread may write it. No import remarks.
    DocumentTexte instantane() const;

    // What numbers the notes again (calls 1, 2, 3… in text order, the notes under the numbers of
    // their calls), given by the editor. It runs inside the transaction whose edits removed a
    // call (deleted by typing or by a selection, a deletion accepted) or added one (pasted,
    // dropped), before that transaction ends, and its changes join the transaction's undo step;
    // never while undoing or redoing.
    void setNumerotationNotes(std::function<void()> numerotation) { m_numerotation = std::move(numerotation); }
    // While one lives, calls removed from the text keep their notes and the numbers stay: a call
    // cut to be pasted elsewhere comes back with its own note, numbered where it lands.
    class NotesGardees {
    public:
        explicit NotesGardees(Manuscrit &manuscrit);
        ~NotesGardees();
        NotesGardees(const NotesGardees &) = delete;
        NotesGardees &operator=(const NotesGardees &) = delete;

    private:
        QPointer<Manuscrit> m_manuscrit;
    };

    // ---- undo -------------------------------------------------------------------------------------
    // The undo manager the changes are recorded on: the one given (held weakly; the document
    // window's), else the manuscript's own.
    UndoManager *annulation() const;
    void setAnnulation(UndoManager *annulation);

    // A transaction (see above), also one undo group: whatever is recorded while it lives is one
    // step, named nom when it has one. Nested ones join the outermost (its name wins). It is the
    // one bracket of edits (TextEdit) opened on the manuscript's text and undo manager: a view's
    // own bracket on a column of the manuscript is the same transaction.
    class Edition : public TextEdit {
    public:
        explicit Edition(Manuscrit &manuscrit, const QString &nom = QString())
            : TextEdit(&manuscrit.texte(), manuscrit.annulation(), nom, &manuscrit) {}
    };
    // While one lives, the page-model primitives record nothing (an editor in place records its
    // own steps; see suivreContenuObjet).
    class Silence {
    public:
        explicit Silence(Manuscrit &manuscrit);
        ~Silence();
        Silence(const Silence &) = delete;
        Silence &operator=(const Silence &) = delete;

    private:
        QPointer<Manuscrit> m_manuscrit;
    };

    // ---- the update pass ------------------------------------------------------------------------
    // What the edits and the caret moves of a turn of the event loop changed reaches the layout
    // and the views once, in one pass queued on the event loop after the outermost transaction:
    // whatever has something to do again asks for the pass (one flag, one queued call however
    // many ask), and the pass lays the text out again first (passeMiseEnPage: the pagination's
    // turn), then tells the views (passe: the ruler, the editor's caret state and the commands'
    // states). Every transaction notified and every change of the undo manager asks for it.
    //
    //   connect(&m, &Manuscrit::passe, this, [this] { if (m_aRelire) relire(); });
    //   m_aRelire = true; m.prevoirPasse();       // after a caret move
    //
    // A view that asks while the layout's turn of a pass runs is told in the same pass (its turn
    // follows); prevoirMiseEnPage asks for the layout's turn of another pass (the next step of a
    // layout made in steps).
    void prevoirPasse();
    void prevoirMiseEnPage();
    bool passePrevue() const { return m_passePrevue; }
    // The views' turn of a pass is running (a view asking now is told in this turn when its
    // own slot comes after the asker's).
    bool tourDesVues() const { return m_tourDesVues; }

    // ---- work done (tests) ------------------------------------------------------------------------
    // Transactions notified since the manuscript was made.
    qint64 notifications() const { return m_notifications; }
    // Update passes run since the manuscript was made.
    qint64 passes() const { return m_passes; }
    // Changes of the text whose undo was recorded (textStorageDidReplace) since it was made.
    qint64 changementsEnregistres() const { return m_changementsEnregistres; }

    // ---- the text storage's delegate and recorder -------------------------------------------------
    void textStorageDidProcessEditing(TextStorage *, unsigned editMask, Range editedRange, int changeInLength) override;
    void textStorageDidEndEditing(TextStorage *, unsigned editMask, Range editedRange, int changeInLength) override;
    void textStorageDidReplace(TextStorage *, Range newRange, const AttributedString &replaced) override;
    void textStorageBeginTransaction(TextStorage *) override;
    void textStorageCompleteTransaction(TextStorage *) override;
    void textStorageEndTransaction(TextStorage *) override;

    // Fits an inline picture to a column (shrinks it, never enlarges it); returns the attachment
    // to use (the same one when it fits).
    static TextAttachmentPtr ajusterPieceJointe(const TextAttachmentPtr &piece, QSizeF colonne);

signals:
    // After every transaction, once: what it changed.
    void modifie(const Manuscrit::Modification &modification);
    // The update pass (see prevoirPasse): the layout's turn, then the views'.
    void passeMiseEnPage();
    void passe();

private:
    // Records on the undo manager the call that gives back what a primitive changed.
    void enregistrer(std::function<void(Manuscrit &)> inverse);
    bool enregistre() const;
    void suivreAnnulation(UndoManager *annulation);
    // One change of the model or of the text joins the transaction (notified now when none is open).
    void noter(unsigned parties);
    void noterTexte(unsigned editMask, Range range, int changeInLength);
    void ouvrir();
    void fermer();
    // What the transaction about to end still owes: the notes numbered again when a call went.
    void achever();
    // The anchors of the objects of these ids become these; records its inverse.
    void remettreAncres(const QList<std::pair<QUuid, int>> &ancres);
    // The anchors after one replacement (at debut, ancienne characters by ancienne + delta):
    // those inside the replaced text go to its start, those after it move by delta.
    void deplacerAncres(int debut, int ancienne, int delta);
    // The fix-ups of one processed edit (see above).
    void corriger(unsigned editMask, Range range);
    bool corrigerListes(Range range);
    bool corrigerCases(Range range);
    // After a fix-up of plage that followed the edit of modifiee: ends the typing step when
    // plage lies outside modifiee.
    void couperFrappeHors(Range modifiee, Range plage);
    // The primitive of every setter: champ becomes valeur, and the undo manager gets the call of
    // remettre(manuscrit, old value).
    template<class T, class Remettre>
    void changer(T &champ, const T &valeur, unsigned partie, Remettre remettre);

    TextStorage m_texte;
    ReperesCaracteres m_sauts{{u'\u000C', u'\u001D'}};
    ReperesAttribut m_marques;
    ReperesAttribut m_appels;
    ReperesAttribut m_signets; // where the characters that lie in bookmarks are
    FormatPage m_format;
    int m_colonnes = 1;
    double m_ecartColonnes = 36;
    bool m_separateurColonnes = false;
    std::optional<AttributedString> m_entete, m_pied, m_entetePremiere, m_piedPremiere;
    bool m_premierePageDifferente = false;
    quint64 m_revisionPage = 1;
    // The text area of the first sheet and of the others, for the page model's revision they
    // were worked out at (0: none yet).
    struct Limites {
        quint64 revision = 0;
        std::pair<double, double> hautBas;
    };
    mutable Limites m_limites[2];
    std::pair<double, double> limites(int feuille) const;
    QMap<int, AttributedString> m_notes;
    QMap<int, Commentaire> m_commentaires;
    QList<ObjetFlottant> m_objets;
    QList<StyleDocument> m_styles;
    mutable std::unique_ptr<IndexStyles> m_indexStyles; // of m_styles, made when first asked for
    QList<StyleTableauConserve> m_stylesTableau; // the file's table styles, kept as it defined them

    QPointer<UndoManager> m_annulation;
    std::unique_ptr<UndoManager> m_annulationPropre;
    bool m_chargement = false;
    int m_profondeur = 0;       // open transactions
    int m_silences = 0;
    Modification m_enCours;     // what the open transaction changed so far
    bool m_change = false;
    qint64 m_notifications = 0;
    qint64 m_changementsEnregistres = 0;
    // The update pass: queued, and which of its turns runs.
    void planifierPasse();
    void passer();
    bool m_passePrevue = false;
    bool m_miseEnPageEnCours = false;
    bool m_tourDesVues = false;
    qint64 m_passes = 0;
    std::function<void()> m_numerotation;
    std::size_t m_nombreAppels = 0;  // call stretches after the last edit
    bool m_appelsRetires = false;    // the open transaction removed or added a call
    // The lists (by their outermost list) whose numbered item's marker the open transaction
    // took away or whose item left: numbered again at its end.
    QList<std::shared_ptr<TextList>> m_listesANumeroter;
    int m_notesGardees = 0;          // open NotesGardees scopes
    int m_joindreFrappe = 0;         // recordings join a coalescing typing step (see achever)
    QList<std::pair<QUuid, int>> m_ancresAvant; // anchors moved by the edit being made, as they were
};
