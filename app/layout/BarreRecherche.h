#pragma once
// The find and replace bar of the pages: a small bar over the page view, opened by ouvrir() (the
// window's "Rechercher…" command, Ctrl+F), closed by Escape (the focus goes back to the text). Typing searches at once (case is ignored,
// accents count as typed); Enter goes to the next match and Shift+Enter to the previous one,
// both wrapping around the text; each match is selected in its column and scrolled into view.
// "Remplacer" replaces the selected match and goes on to the next; "Tout remplacer" replaces
// every match as one undo step. Replacements go through the columns' change protocol, so they
// are undone, tracked and reported like typing.
//
// The host is the widget that shows the pages (a PageScrollView, or the document window's
// area around it): the bar is its child, placed at the host's top right (below the ruler of a
// PageScrollView) unless the host places it itself.
//
//   auto *barre = new BarreRecherche(&feuilles, vuePages);
//   connect(rechercher, &QAction::triggered, barre, &BarreRecherche::ouvrir);
//   barre->setPlacementAutomatique(false);                      // the window places it
//   barre->setGeometry(…);

#include "platform/text/Range.h"

#include <QPointer>
#include <QWidget>

class VueFeuilles;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class BarreRecherche : public QWidget {
    Q_OBJECT
public:
    BarreRecherche(VueFeuilles *feuilles, QWidget *hote);
    ~BarreRecherche() override;

    // Shows the bar (the selected text, when short and on one line, becomes the search) and
    // puts the focus in its field.
    void ouvrir();
    // Hides the bar and gives the focus back to the column holding the selection.
    void fermer();
    bool estOuverte() const { return isVisible(); }

    QString recherche() const;
    void setRecherche(const QString &texte);   // as if typed: searches at once
    QString remplacement() const;
    void setRemplacement(const QString &texte);

    // Next or previous match from the selection, wrapping; false when there is none.
    bool suivant();
    bool precedent();
    // Replaces the selected match (when the selection is one) and goes to the next.
    bool remplacer();
    // Replaces every match as one undo step "Tout remplacer"; the number replaced.
    int toutRemplacer();
    // Every match of the search in the text, in order.
    QList<Range> occurrences() const;
    // What the bar shows beside the field ("2 sur 5", "Aucun résultat", "3 remplacements").
    QString etat() const;

    bool placementAutomatique() const { return m_placementAuto; }
    void setPlacementAutomatique(bool automatique);
    // Puts the bar at the top right of its host (what automatic placement does).
    void placer();

    QLineEdit *champRecherche() const { return m_champ; }
    QLineEdit *champRemplacement() const { return m_champRemplacement; }

    static QString actionRemplacer();      // "Remplacer"
    static QString actionToutRemplacer();  // "Tout remplacer"

signals:
    void fermee();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool chercherDepuis(int depuis, bool enAvant, bool inclure);
    void montrer(Range r);
    void actualiserEtat(std::optional<Range> courante = std::nullopt);
    bool estOccurrence(Range r) const;

    QPointer<VueFeuilles> m_feuilles;
    QPointer<QWidget> m_hote;
    QLineEdit *m_champ = nullptr;
    QLineEdit *m_champRemplacement = nullptr;
    QLabel *m_etat = nullptr;
    QToolButton *m_precedent = nullptr;
    QToolButton *m_suivant = nullptr;
    QToolButton *m_fermer = nullptr;
    QPushButton *m_remplacer = nullptr;
    QPushButton *m_toutRemplacer = nullptr;
    bool m_placementAuto = true;
};
