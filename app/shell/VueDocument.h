#pragma once
// The window of one document: its pages (VuePages) over the pages' background, the status row
// under them (page indicator, and the import warning with its list of remarks), the menus, and
// the image-retouching alert. It gives the document its one Editeur (made once, kept by the
// document) and publishes it to the menus. The bars, the inspector, the comments panel and the
// sheets of the other subsystems take their places here as they come.
//
//   auto *fenetre = new VueDocument(document);   // document: DocumentTexteFichier
//   fenetre->show();
//
// Main thread.

#include <QFrame>
#include <QMainWindow>
#include <QPointer>

class Barre;
class BarreOutils;
class BoutonPilule;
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
    // tab of the column chosen and the comments panel closed, which takes its place); null
    // otherwise.
    Inspecteur *inspecteur() const { return m_inspecteur; }

private:
    void actualiserIndicateur();
    void actualiserRemarques();
    void basculerRemarques();
    void surAvisImage();
    // Puts up the classic bar or the large-icon toolbar, as the shared layout setting says.
    void suivreDisposition();
    // Puts up or takes down the settings column as the layout and the editor say.
    void suivreInspecteur();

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
    Inspecteur *m_inspecteur = nullptr;
};
