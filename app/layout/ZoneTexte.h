#pragma once
// The text view of one page column. All zones of a document show the containers of the
// pagination's one layout manager, so the caret and the selection move from column to column and
// from page to page while the text stays one flow. A zone asks its controller for its typing
// settings only through ZoneTexteDelegue, and reads them anew at every use. Its own edits that
// take several steps (a tracked change, rich content) are one transaction of the manuscript.

#include "app/layout/ZoneTexteDelegue.h"
#include "platform/text/TextBlock.h"
#include "platform/ui/TextView.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

class Manuscrit;
class Revision;
class VueFeuilles;
class QFontDialog;
class QMenu;

class ZoneTexte : public TextView {
    Q_OBJECT
public:
    // A configured column view of container (editable, undo, caret colour of the pages), one of
    // group's views.
    ZoneTexte(TextViewGroup *group, std::shared_ptr<TextContainer> container, QGraphicsItem *parent = nullptr);
    ~ZoneTexte() override;

    // The object asked for typing settings (held weakly; it must implement ZoneTexteDelegue).
    ZoneTexteDelegue *delegueZone() const;
    void setDelegueZone(QObject *delegue);
    // The sheets the zone is shown on (held weakly; set by them), and their manuscript.
    VueFeuilles *feuilles() const;
    void setFeuilles(VueFeuilles *feuilles);
    Manuscrit *manuscrit() const;

    bool regleVisible() const { return m_regleVisible; }
    void setRegleVisible(bool visible) { m_regleVisible = visible; }

    // Automatic quote substitution: reported off while French typography is on; the stored value
    // applies again as soon as it is off.
    bool isAutomaticQuoteSubstitutionEnabled() const;
    void setAutomaticQuoteSubstitutionEnabled(bool enabled) { m_guillemetsAuto = enabled; }

    // ---- configuration of a page column ------------------------------------------------------
    // Continuous spell checking (on): misspelt words are underlined on screen only
    // (VerificationOrthographe); turning it off removes this zone's marks.
    bool isContinuousSpellCheckingEnabled() const { return m_orthographe; }
    void setContinuousSpellCheckingEnabled(bool enabled);
    // Grammar checking is asked for but no grammar checker exists on this platform.
    bool isGrammarCheckingEnabled() const { return m_grammaire; }
    void setGrammarCheckingEnabled(bool enabled) { m_grammaire = enabled; }
    // Automatic dash substitution (on): "--" followed by a typed space or punctuation mark
    // becomes an em dash "—", as its own undo step (one undo brings the hyphens back). Hyphens
    // followed by a letter ("a--b", "--option") and runs of three or more stay as typed.
    bool isAutomaticDashSubstitutionEnabled() const { return m_tiretsAuto; }
    void setAutomaticDashSubstitutionEnabled(bool enabled) { m_tiretsAuto = enabled; }
    // Automatic link detection: always off in page columns.
    bool isAutomaticLinkDetectionEnabled() const { return false; }
    // The font panel (Ctrl+T, "Police…") and the find bar (BarreRecherche, Ctrl+F) serve the zone.
    bool usesFontPanel() const { return m_panneauPolices; }
    void setUsesFontPanel(bool uses) { m_panneauPolices = uses; }
    bool usesFindBar() const { return true; }
    bool isIncrementalSearchingEnabled() const { return true; }

    // ---- commands ---------------------------------------------------------------------------
    // The context menu at a character: spelling suggestions, "Ignorer" and "Ajouter au
    // dictionnaire" on a misspelt word, then the clipboard commands and "Police…". The caller
    // owns the menu.
    QMenu *menuContextuel(int index, QWidget *parent = nullptr);
    // Opens the font panel on the font of the selection (window-modal, not blocking); its
    // choice is applied by appliquerPolice. Null when the zone does not use the font panel.
    QFontDialog *ouvrirPanneauPolices();
    // Applies to the selection what differs between a font chosen in the panel and the one it
    // was opened on (family, size, bold, italic), run by run, as one undo step "Police"; with
    // an empty selection, to the typing attributes.
    void appliquerPolice(const QFont &choisie, const QFont &initiale);
    // The font the panel opens on: that of the selection's first character, or the typing
    // attributes' one.
    QFont policeSelection() const;
    // Replaces a misspelt word by a suggestion through the change protocol (one undo step).
    void remplacerMot(Range mot, const QString &remplacement);

    // ---- typing behaviours --------------------------------------------------------------------
    // The zone's own edits (typed text, Backspace and Delete, cut). With track changes off
    // (delegate's suiviModifications) they are plain, and the tracked-change marks leave the
    // typing attributes. With it on, typed text is inserted marked "vl.insertion" with the
    // current revision; a deletion or a replacement is one undo step that, run by run from the
    // end of the range, removes the author's own tracked insertions for good, leaves text already
    // struck as it is and marks any other text "vl.suppression"; the replacement text follows the
    // struck text, marked "vl.insertion"; the caret ends before the struck text for Backspace at
    // a caret, after it otherwise. Attribute changes are never tracked.
    std::optional<int> makeChange(Range range, const QString &text, EditKind kind) override;
    // range, an empty one at a list item's start, moved after its marker for texte (what is
    // put there joins the item's words; a line break still goes before the marker).
    Range apresLaMarque(Range range, const QString &texte) const;
    // The length of the marker of the list item that range, whole paragraphs, ends at, for
    // texte put over it (0 when texte goes where range was): texte starts the item's text.
    int marqueApres(Range range, const QString &texte) const;
    // range with its ends out of list markers: an end inside a marker goes to the marker's end,
    // and a range that takes the paragraph break before a marker takes the marker too (unless
    // remplacement ends a paragraph itself, or the range starts a paragraph: then nothing is
    // joined and the marker stays). A marker is never half deleted, nor left inside a sentence.
    Range sansMarquesCoupees(Range range, const QString &remplacement) const;
    // Range replaced by contenu without taking a table's cells apart (see
    // TableauTexte::plagesSansBordsDeCases), as one undo step; none when range takes none apart.
    std::optional<int> remplacerSansDefaireLesCases(Range range, const AttributedString &contenu, const QString &nom);
    // The one way rich content (a paste, a command's text: links, breaks, fields, blocks,
    // pictures) replaces a range, as one undo step named nom. Tracking off: a plain replacement.
    // Tracking on: the old text is struck as typing strikes it (the author's own insertions go),
    // then the content follows it with all its own attributes (formatting, links, attachments),
    // the whole of it marked "vl.insertion" with the current revision (marks it carried are
    // replaced). Returns the end of the new text, or none when the change was refused.
    std::optional<int> remplacerContenu(Range plage, const AttributedString &contenu, const QString &nom);
    // The same for plain text, which takes the attributes of the first replaced character (of
    // the one before an empty range).
    std::optional<int> remplacerTexte(Range plage, const QString &texte, const QString &nom);
    // A paste or any attributed insertion in place of the selection, by remplacerContenu.
    void insertAttributedText(const AttributedString &text, const QString &actionName = QString()) override;
    // One typed character with an empty selection: a typing shortcut that it completes replaces
    // its trigger (coloured and bold as it says, card suits in a font that draws them); else,
    // with French typography on, the no-break spaces and guillemets of corrigerTypographie;
    // else, and for anything else (pastes, input methods giving several characters, a typed
    // character replacing a selection), the text itself through makeChange, then the dash rule.
    // Only the few units before the caret that a rule needs are read.
    void insertText(const QString &text, Range replacementRange = Range(Range::NotFound, 0)) override;

    // The revision of the next tracked change: the last one handed out by any zone of the
    // process while it has the same author (the delegate's auteur, else the user's full name)
    // and is less than 300 s old; otherwise a new one, which becomes the last one.
    std::shared_ptr<const Revision> revisionCourante() const;
    // The clock of revisions (null: the system clock), for tests.
    static void setHorlogeRevisions(std::function<QDateTime()> horloge);
    // UTF-16 units of text before the caret that the typing behaviours have read, process-wide
    // (a work counter: typing at the end of a long text reads a few units, not the whole text).
    static quint64 unitesExaminees();

    // ---- table column widths --------------------------------------------------------------
    // The pointer over the right border of a table cell shows the left-right resize cursor; a
    // press there drags the border: the cells whose last column is the border's column grow by
    // the distance moved and those starting in the next column shrink by it, live, never below
    // LargeurCaseMin (the other side keeps following); a cell whose width is unset or a
    // percentage moves from the width it shows. The release is one edit transaction of the
    // manuscript and one undo step "Largeur des colonnes", also when nothing moved.
    static constexpr double LargeurCaseMin = 18;
    static QString actionLargeurColonnes();  // "Largeur des colonnes"
    // Cell widths (content width, without paddings and borders) as their blocks store them.
    using LargeursCases = QList<std::pair<std::shared_ptr<TextTableBlock>, TextBlock::Value>>;
    struct Bordure {
        std::shared_ptr<TextTableBlock> bloc;  // the cell whose right border it is
        Range tableau;                         // the characters of its table
    };
    // The cell border under a point of the zone: less than 4 pt left or right of a cell's right
    // edge and at most 2 pt above or below the cell, for the first cell of the table in text
    // order that passes. The table is that of the character nearest the point; when that
    // character lies in a table nested in a cell, the enclosing tables are tried after it.
    // Only the part of a cell laid out in this zone counts.
    std::optional<Bordure> bordureColonne(QPointF point) const;
    // Sets the widths (absolute points, or as stored) and lays the table out again, as one edit
    // transaction of the manuscript and one undo step "Largeur des colonnes" (see
    // Manuscrit::setLargeursCases).
    void appliquerLargeurs(const LargeursCases &largeurs, Range tableau);
    // A border is being dragged.
    bool redimensionnementEnCours() const { return bool(m_redimension); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Tints the table cells shown here whose whole text is a tracked insertion or deletion.
    void peindreCasesMarquees(QPainter *painter);
    // Off screen (PDF, print), links and tracked changes in their output colours.
    void configureDrawing(LayoutManager::DrawOptions &options) const override;

    static QString actionPolice();        // "Police"
    static QString actionTiret();         // "Tiret cadratin"
    static QString actionCorrection();    // "Correction"
    static QString actionDeposer();       // "Déposer"

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    bool sceneEvent(QEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The keys of a list item: Return after a whole marker starts the next item (marker and
    // number included), Return in an empty item or Backspace just after the marker takes the
    // item out of the list (one step "Retirer la liste"). True when the key was one of them.
    bool toucheDeListe(QKeyEvent *event);
    // Return at the end of a paragraph whose style names a next style: the new paragraph takes it.
    bool toucheStyleSuivant(QKeyEvent *event);
    static QString actionRetirerListe();
    // What a paragraph leaving a list becomes (the delegate's answer, else sansListe).
    std::function<ParagraphStyle(const Attributes &, const ParagraphStyle &)> styleHorsListe() const;
    // Tab at the start of a list item (or over several whole list items) moves it one level
    // down, Shift+Tab one level up; at level 1 Shift+Tab leaves the item as it is (one step
    // "Niveau de liste"). True when the key was one of them.
    bool toucheNiveauListe(QKeyEvent *event);
public:
    static QString actionNiveauListe();
protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    // ---- exchanges with other programs (ZoneTexteEchange.cpp) ------------------------------------
    // A copy offers, besides the plain text and the app's own format, what the delegate adds
    // (HTML).
    QMimeData *mimeDataForRange(Range range) const override;
    // A paste takes the app's own format first; then what the delegate makes of the other
    // formats (HTML, pictures, files); then the plain text.
    std::optional<AttributedString> attributedTextFromMimeData(const QMimeData *data) const override;
    // A drop of files, pictures or text: the caret follows the pointer, and the release inserts
    // there through the delegate (or, without one, the plain text as "Déposer").
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    // The border drag: what the press found and the widths it started from.
    struct Redimension {
        double x0 = 0;
        double dernierX = 0;
        Range tableau;
        LargeursCases avant;  // every cell of the table, as stored at the press
        QList<std::pair<std::shared_ptr<TextTableBlock>, double>> gauche, droite;  // widths moved from
    };
    // What a press does before the text view's own handling: floating objects are deselected,
    // and a press on a table column border starts its drag (true: the press is taken).
    bool pressionPrise(QGraphicsSceneMouseEvent *event);
    // Starts dragging the border under a press; false when there is none.
    bool commencerRedimension(QPointF point);
    void suivreRedimension(double x);
    void terminerRedimension(double x);

    void substituerTiret();
    // Strikes range as a tracked deletion (see makeChange), as parts of the step under way;
    // returns the end of what is left of it. remplacement is what goes in after it.
    int barrer(Range range, const std::shared_ptr<const Revision> &revision, const QString &remplacement = QString());
    bool appliquerRaccourci(ZoneTexteDelegue *delegue, const QString &tape);
    bool appliquerTypographie(const QString &tape);

    QPointer<QObject> m_delegue;
    QPointer<VueFeuilles> m_feuilles;
    bool m_regleVisible = true;
    bool m_guillemetsAuto = true;
    bool m_orthographe = true;
    bool m_grammaire = true;
    bool m_tiretsAuto = true;
    bool m_panneauPolices = true;
    // The border drag under way (while the button is down).
    std::unique_ptr<Redimension> m_redimension;
};
