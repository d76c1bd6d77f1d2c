#pragma once
// The classic formatting bar above the pages: the style, font and size menus, the character
// toggles and the colour button, the paragraph controls (alignment, line spacing, lists, the
// "Insérer" menu, the track-changes menu, the contextual object, "Tableau" and "Image" menus,
// page setup, the switch to the settings column) and the zoom buttons.
//
// It has three arrangements of the same controls and shows the first whose natural width fits
// the width it is given (the last when none fits; BarreAdaptable):
//   one row     style group | character group | paragraph group ……… zoom
//   two rows    style group ……… zoom / character group | paragraph group
//   four rows   style menu ……… zoom / font, size / character group / paragraph group
// Its minimum width is that of the last arrangement; when that is wider than the narrowest
// window (many contextual menus shown), a row too long for the bar wraps instead of being cut.
//
//   auto *barre = new Barre(editeur);          // the window's editor; the bar keeps nothing else
//   colonne->insertWidget(0, barre);
//
// Main thread.

#include "app/editor/Editeur.h"
#include "app/toolbar/BarreAdaptable.h"
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

class BoutonMenu;
class BoutonsAlignement;
class BoutonsGISB;
class BoutonsListes;
class BoutonsZoom;
class BoutonCouleurTexte;
class Bulle;
class GrilleFond;
class MenuInterligne;
class MenuPolice;
class MenuStyle;
class MenuTaille;
class QAbstractButton;
class Reglages;

class Barre : public BarreAdaptable {
    Q_OBJECT
public:
    enum class Disposition { uneRangee, deuxRangees, quatreRangees };
    Q_ENUM(Disposition)

    // Room left around the chosen arrangement, and between its rows.
    static constexpr int MargeX = 16;
    static constexpr int MargeY = 8;
    static constexpr int Interrangee = 8;
    // The width below which the bar no longer asks for the last arrangement's natural width
    // but wraps its rows (the narrowest document window).
    static constexpr int LargeurMinimale = 560;
    // The widths offered by the "Image" menu, as fractions of the text width.
    static const QList<double> &largeursImage();

    // reglages: the settings the column-layout button writes (the shared ones when none).
    explicit Barre(Editeur *editeur, QWidget *parent = nullptr, Reglages *reglages = nullptr);
    ~Barre() override;

    Editeur *editeur() const { return m_editeur; }
    // The arrangement shown now, and the one a width would show.
    Disposition disposition() const { return Disposition(arrangement()); }
    Disposition dispositionPour(int largeur) const { return Disposition(arrangementPour(largeur)); }
    // Natural size of an arrangement, margins included.
    QSize tailleNaturelle(Disposition d) const;

    // The track-changes menu and the floating-object menu come from the sheets; the window
    // hands them to the bar (the object menu shows only while an object is selected).
    void placerMenuRevision(QWidget *menu);
    void placerMenuObjet(QWidget *menu);

    MenuStyle *menuStyle() const { return m_style; }
    MenuPolice *menuPolice() const { return m_police; }
    MenuTaille *menuTaille() const { return m_taille; }
    BoutonsGISB *boutonsGISB() const { return m_gisb; }
    BoutonCouleurTexte *boutonCouleur() const { return m_couleur; }
    BoutonsAlignement *boutonsAlignement() const { return m_alignement; }
    MenuInterligne *menuInterligne() const { return m_interligne; }
    BoutonsListes *boutonsListes() const { return m_listes; }
    BoutonMenu *menuInserer() const { return m_inserer; }
    BoutonMenu *menuTableau() const { return m_tableau; }
    BoutonMenu *menuImage() const { return m_image; }
    QAbstractButton *boutonMiseEnPage() const { return m_miseEnPage; }
    QAbstractButton *boutonColonne() const { return m_colonne; }
    BoutonsZoom *boutonsZoom() const { return m_zoom; }
    // The picker of an image placed in the text (flottante false) or of a floating image, while
    // it is shown; and what opens it ("Image dans le texte (suit les lignes)…", "Image…").
    QFileDialog *choixImage(bool flottante) const;
    void ouvrirChoixImage(bool flottante);
    // The cell-background grid, while its popover is shown.
    GrilleFond *grilleFond() const;
    // Opens the cell-background popover below the "Tableau" menu ("Fond des cases…").
    void ouvrirFondCases();

    QSize minimumSizeHint() const override;

protected:
    QSize tailleArrangement(int n) const override { return tailleNaturelle(Disposition(n)); }
    int agencerArrangement(int n, int largeur, bool appliquer) const override
    {
        return agencer(Disposition(n), largeur, appliquer);
    }
    void paintEvent(QPaintEvent *e) override;

private:
    struct Element;
    QList<QList<Element>> rangees(Disposition d) const;
    // Places the controls of d for a width (only measuring unless appliquer); the height needed.
    int agencer(Disposition d, int largeur, bool appliquer) const;
    void actualiserContextuels();

    QPointer<Editeur> m_editeur;
    Reglages *m_reglages;

    MenuStyle *m_style;
    MenuPolice *m_police;
    MenuTaille *m_taille;
    BoutonsGISB *m_gisb;
    BoutonCouleurTexte *m_couleur;
    BoutonsAlignement *m_alignement;
    MenuInterligne *m_interligne;
    BoutonsListes *m_listes;
    BoutonMenu *m_inserer;
    QPointer<QWidget> m_revision;
    QPointer<QWidget> m_objet;
    BoutonMenu *m_tableau;
    BoutonMenu *m_image;
    QAbstractButton *m_miseEnPage;
    QAbstractButton *m_colonne;
    BoutonsZoom *m_zoom;
    // Separators: two between the groups, two inside the paragraph group.
    QWidget *m_separateurs[4];
    QPointer<Bulle> m_fondCases;
    QPointer<QFileDialog> m_choixImage;
    QPointer<QFileDialog> m_choixImageFlottante;
};
