#pragma once
// The window of one document: the formatting bar across the whole width; under it the pages
// (VuePages) over the pages' background with the status row (page indicator, and the import
// warning with its list of remarks), and at their right one column that holds either the
// comments panel or the settings column (ColonneLaterale: the panels slide and fade in and out);
// the menus, the sheets and the image-retouching alert. It gives the document its one Editeur
// (made once, kept by the document) and publishes it to the menus.
//
// Its place on the screen: a new window fits the available screen, frame included, wide enough
// to show a whole sheet at 100 % beside the settings column when the screen allows; it stands
// a step below and right of the last document window, or where the last one closed stood;
// its size, place and maximised state are remembered when it closes. When the window is too
// narrow for the settings column and a readable page, the column folds away, and its tabs open
// it over the pages.
//
//   auto *fenetre = new VueDocument(document);   // document: DocumentTexteFichier
//   fenetre->show();
//
// Main thread.

#include "app/editor/Editeur.h"

#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <optional>

class Barre;
class BarreOutils;
class BoutonPilule;
class ColonneLaterale;
class DocumentTexteFichier;
class Editeur;
class Inspecteur;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class VuePages;

class VueDocument : public QMainWindow {
    Q_OBJECT
public:
    // Default and smallest size of a document window (points).
    static constexpr int LargeurParDefaut = 900;
    static constexpr int HauteurParDefaut = 1000;
    static constexpr int LargeurMin = 560;
    static constexpr int HauteurMin = 420;
    // The narrowest the pages may get beside the settings column (half an A4 sheet at 96 dpi
    // with its gaps); below it, the column folds away.
    static constexpr int LargeurPagesMin = 440;
    // How far each new window stands from the last one.
    static constexpr int PasCascade = 28;
    // The user default that keeps the last closed window's place (Qt's saved geometry).
    static inline const QString CleGeometrie = QStringLiteral("fenetreDocument");

    explicit VueDocument(DocumentTexteFichier &document, QWidget *parent = nullptr);
    ~VueDocument() override;

    DocumentTexteFichier &document() const { return m_document; }
    Editeur *editeur() const { return m_editeur; }
    VuePages *pages() const { return m_pages; }
    // The page indicator of the status row.
    QLabel *indicateur() const { return m_indicateur; }
    // The import warning ("Repris en partie"), shown while the editor has remarks.
    BoutonPilule *avertissement() const { return m_avertissement; }
    // The list of remarks, while it is shown; null otherwise.
    QFrame *listeRemarques() const { return m_liste; }

    // "Page 1 sur 3 · 250 mots · 1 400 caractères" (through the app's string table).
    static QString textePage(int page, int pages, int mots, int caracteres);

    // The document window that holds this widget (or is it); null otherwise.
    static VueDocument *de(QWidget *widget);

    // The classic formatting bar above the pages, while the layout setting is "classique";
    // null otherwise.
    Barre *barre() const { return m_barre; }
    // The large-icon toolbar above the pages, while the layout setting is "colonne"; null
    // otherwise.
    BarreOutils *barreOutils() const { return m_barreOutils; }
    // The settings column at the right of the pages, while it is shown (the "colonne" layout, a
    // tab of the column chosen, the comments panel closed, which takes its place, and the window
    // wide enough); null otherwise.
    Inspecteur *inspecteur() const { return m_inspecteur; }
    // The column at the right of the pages that holds the comments panel or the settings column.
    ColonneLaterale *colonneLaterale() const { return m_colonneLaterale; }
    // The window is too narrow for the settings column beside the pages: the column folds away
    // (folding closes it, and the tab it showed comes back when the window is wide again), and
    // its tabs open it over the right side of the pages; pressing the chosen tab again, or
    // Escape in the column, closes it.
    bool colonneRepliee() const { return m_repliee; }
    // The settings column lies over the pages (folded, and opened by a tab).
    bool colonneSurPages() const { return m_surPages; }

    // Where a new document window goes: its frame within the screen's available area, and
    // whether it opens maximised. ecartCadre: what the window system adds around the content
    // (title bar, borders); derniere: the frame of the last document window still open (null
    // when none); memorisee: the frame and state the last closed window left (Qt's saved
    // geometry, empty when none); tailleIdeale: the content size that shows a whole sheet at
    // 100 % with the panels.
    struct Placement {
        QRect cadre;
        bool maximisee = false;
    };
    static Placement placement(const QRect &disponible, const QMargins &ecartCadre, const QSize &tailleIdeale,
                               const std::optional<QRect> &derniere, const std::optional<Placement> &memorisee);

protected:
    bool eventFilter(QObject *objet, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void actualiserIndicateur();
    void actualiserRemarques();
    void basculerRemarques();
    void surAvisImage();
    void surRefus(const QString &message);
    // Puts up the classic bar or the large-icon toolbar, as the shared layout setting says.
    void suivreDisposition();
    // Puts the comments panel, the settings column or nothing in the side column, as the
    // editor, the layout and the window's width say.
    void suivreColonne();
    // Puts the side column in the row beside the pages, or over their right side.
    void placerColonne(bool surPages);
    void ajusterSurPages();
    // The content size that shows a whole sheet at 100 % beside the panels.
    QSize tailleIdeale() const;
    // Puts the window where a new one goes (before it shows).
    void placerFenetre();
    void memoriserPlace() const;
    // Brings the frame back within the screen when the window system framed it beyond.
    void garderSurEcran();

    DocumentTexteFichier &m_document;
    Editeur *m_editeur;
    VuePages *m_pages = nullptr;
    QLabel *m_indicateur = nullptr;
    BoutonPilule *m_avertissement = nullptr;
    QPointer<QFrame> m_liste;
    QVBoxLayout *m_colonne = nullptr;
    Barre *m_barre = nullptr;
    BarreOutils *m_barreOutils = nullptr;
    QHBoxLayout *m_rangee = nullptr;
    ColonneLaterale *m_colonneLaterale = nullptr;
    Inspecteur *m_inspecteur = nullptr;
    bool m_repliee = false;
    bool m_surPages = false;
    std::optional<Editeur::OngletInspecteur> m_ongletAvantRepli;  // the tab shown when the column folded
    bool m_placeeSurEcran = false;
    int m_verificationsCadre = 0;
};
