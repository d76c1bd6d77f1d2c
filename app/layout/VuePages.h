#pragma once
// The pages of one document on screen: a widget that hosts a PageScrollView whose scene is the
// editor's VueFeuilles. The scroll view magnifies between 0.3 and 4.0 and carries the
// centimetre ruler; the scroller keeps the editor's zoom, the editor's ruler setting, the ruler
// setting of every column and the placement of the sheets in step:
//
// * at creation the ruler shows as the editor says (and so does every column), the scroll view
//   becomes the editor's defilement, and one turn of the event loop later the sheets are placed,
//   the first column takes the focus with the caret at the start of the text and the editor's
//   caret state is refreshed;
// * every change of the visible area's size places the sheets again (centred);
// * at the end of a live magnification (pinch, Ctrl+wheel) the editor's zoom takes the scroll
//   view's magnification and the sheets are placed again;
// * actualiser() (whoever changes the editor's ruler setting has it called: the document window
//   connects the editor's regleVisibleChanged to it) brings the columns' and the scroll view's
//   ruler in line with the editor's setting;
// * the ruler shows the sheet and the column of the caret, with the indents and tab stops of
//   its paragraph (none in a table cell), read again after every move of the caret, edit and
//   placement of the sheets; a marker dragged on it goes to the editor (deplacerRetrait,
//   deplacerTabulation).
//
// * while a loaded document is still laid out step by step, the view holds the layout's next
//   step from when it shows until its first paint (or DelaiPremierDessin at most, for a window
//   that is never painted), so that what it shows first is painted before the rest is laid out.
//
// The magnification is never set here from the editor's zoom: the editor's zoom command sets it
// on the scroll view it holds as defilement.
//
//   VuePages pages(editeur);     // editeur: a QObject implementing EditeurPages
//   layout->addWidget(&pages);   // it fills the space it is given

#include "platform/ui/PageScrollView.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class BarreRecherche;
class EditeurPages;
class PageScrollView;
class VueFeuilles;

class VuePages : public QWidget {
    Q_OBJECT
public:
    // editeur must implement EditeurPages (held weakly; without it the view shows nothing).
    explicit VuePages(QObject *editeur, QWidget *parent = nullptr);
    ~VuePages() override;

    // The longest the layout's next step is held for a first paint, in milliseconds.
    static constexpr int DelaiPremierDessin = 1000;

    PageScrollView *defilement() const { return m_defilement; }
    // The find bar over the pages (Ctrl+F), placed above the content.
    BarreRecherche *barreRecherche() const { return m_barre; }
    // The one-time set-up after creation (sheets placed, focus, caret, caret state) has run.
    bool miseEnPlaceFaite() const { return m_miseEnPlace; }
    // What the ruler shows of the caret's paragraph now (none without a column).
    std::optional<RulerParagraph> paragrapheRegle() const;
    // Work done (tests): the times the ruler was given the caret's paragraph.
    qint64 lecturesRegle() const { return m_lecturesRegle; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

public slots:
    // Follows the editor's ruler setting: the columns' ruler when the sheets' differs, the
    // scroll view's ruler (and then the sheets' placement) when it differs.
    void actualiser();

private:
    EditeurPages *editeur() const;
    VueFeuilles *feuilles() const;
    void miseEnPlace();
    void placerFeuilles();
    // Gives the ruler the caret's paragraph again, in the manuscript's next update pass.
    void suivreCurseur();
    // After the sheets are laid out again: the caret that an edit moved is brought into view
    // (an insertion that pushed it onto a page that did not exist yet, or below the view).
    void montrerCurseurApresEdition();
    // The caret moved past the sheets laid out so far (Ctrl+End while a long document is laid
    // out step by step): it is brought into view once its sheet comes.
    void noterCurseurAuDela();
    // Lets the layout go on past the step it was held at (see showEvent).
    void relacherSuite();
    // The views' turn of the manuscript's update pass: the caret brought into view, the ruler
    // given the caret's paragraph, each when asked for since the last pass.
    void apresPasse();

    QPointer<QObject> m_editeur;
    PageScrollView *m_defilement = nullptr;
    BarreRecherche *m_barre = nullptr;
    bool m_miseEnPlace = false;
    bool m_regleAActualiser = false;
    // An edit happened since the last layout, and the caret moved with it.
    bool m_edite = false;
    bool m_curseurDeplace = false;
    bool m_curseurAMontrer = false;
    bool m_curseurAuDela = false;  // the caret has no column yet (see noterCurseurAuDela)
    qint64 m_lecturesRegle = 0;
    // Shown once; the layout's next step held until the first paint.
    bool m_montree = false;
    bool m_suiteRetenue = false;
};
