#pragma once
// The text view of one page column. All zones of a document show the containers of the
// Paginateur's one layout manager, so the caret and the selection move from column to column and
// from page to page while the text stays one flow. A zone asks its controller for its typing
// settings only through ZoneTexteDelegue, and reads them anew at every use.

#include "app/layout/ZoneTexteDelegue.h"
#include "platform/ui/TextView.h"

#include <QPointer>

class Paginateur;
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
    Paginateur *paginateur() const;
    void setPaginateur(Paginateur *paginateur);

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

    void insertText(const QString &text, Range replacementRange = Range(Range::NotFound, 0)) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QString actionPolice();        // "Police"
    static QString actionTiret();         // "Tiret cadratin"
    static QString actionCorrection();    // "Correction"

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    void substituerTiret();

    QPointer<QObject> m_delegue;
    QPointer<Paginateur> m_paginateur;
    bool m_regleVisible = true;
    bool m_guillemetsAuto = true;
    bool m_orthographe = true;
    bool m_grammaire = true;
    bool m_tiretsAuto = true;
    bool m_panneauPolices = true;
};
