#pragma once
// The large-icon toolbar of the column layout, above the pages. Left to right: two round view
// menus ("Présentation": ruler, comments panel, the switch to the classic bar; "Zoom": the
// magnification from 50 to 400 % and "Ajuster à la largeur"), a raised group of eight large tools (insert, table, text box, shape, image,
// comment, revision, export), and the tabs that choose the settings column's pane.
//
// It has three arrangements and shows the first whose natural width fits (the last when none
// does; BarreAdaptable):
//   titled row     view menus ……… tools with titles ……… tabs with titles
//   untitled row   the same without titles (hints still give them)
//   two lines      view menus ……… tabs / the tools, untitled
//
//   auto *barre = new BarreOutils(editeur);      // the window's editor; it keeps nothing else
//   colonne->insertWidget(0, barre);
//
// Main thread.

#include "app/editor/Editeur.h"
#include "app/toolbar/BarreAdaptable.h"

#include "kit/BramwelUI/KitButton.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class ElementOutil;
class MenuOutil;
class OngletsColonne;
class Reglages;

// A round view menu of the toolbar: an icon in a circle, or a text in a capsule (the zoom),
// 32 points high, on the card background with a faint edge.
class MenuVue : public BramwelUI::KitButton {
    Q_OBJECT
public:
    MenuVue(const QString &titre, std::function<void(QMenu &)> contenu, QWidget *parent = nullptr);
    QMenu *menu() const { return m_menu; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintButton(QPainter &p, const QRectF &r) override;

private:
    QMenu *m_menu;
};

class BarreOutils : public BarreAdaptable {
    Q_OBJECT
public:
    enum class Disposition { rangeeTitree, rangee, deuxLignes };
    Q_ENUM(Disposition)

    static constexpr int MargeX = 16;
    static constexpr int MargeHaut = 4;
    static constexpr int MargeBas = 8;
    // The magnifications of the "Zoom" menu, in order.
    static const QList<double> &zooms();
    // The zoom menu's label: "100 %" (the magnification × 100 to the nearest whole number).
    static QString texteZoom(double zoom);

    // reglages: the settings the switch to the classic bar writes (the shared ones when none).
    explicit BarreOutils(Editeur *editeur, QWidget *parent = nullptr, Reglages *reglages = nullptr);
    ~BarreOutils() override;

    Editeur *editeur() const { return m_editeur; }
    Disposition disposition() const { return Disposition(arrangement()); }
    Disposition dispositionPour(int largeur) const { return Disposition(arrangementPour(largeur)); }
    // Natural size of an arrangement, margins included.
    QSize tailleNaturelle(Disposition d) const;

    MenuVue *menuPresentation() const { return m_presentation; }
    MenuVue *menuZoom() const { return m_zoom; }
    // The raised group and its eight tools, left to right.
    QWidget *groupe() const;
    const QList<ElementOutil *> &outils() const { return m_outils; }
    MenuOutil *menuRevision() const { return m_revision; }
    OngletsColonne *onglets() const { return m_onglets; }

    // The picker of an image placed in the text (flottante false) or of a floating image, while
    // it is shown; and what opens it.
    QFileDialog *choixImage(bool flottante) const;
    void ouvrirChoixImage(bool flottante);

    QSize minimumSizeHint() const override;

protected:
    QSize tailleArrangement(int n) const override { return tailleNaturelle(Disposition(n)); }
    int agencerArrangement(int n, int largeur, bool appliquer) const override
    {
        return agencer(Disposition(n), largeur, appliquer);
    }
    void paintEvent(QPaintEvent *e) override;

private:
    class Groupe;
    void remplirPresentation(QMenu &menu);
    void remplirZoom(QMenu &menu);
    void remplirExporter(QMenu &menu);
    // Places the parts of d for a width (only measuring unless appliquer); the height needed.
    int agencer(Disposition d, int largeur, bool appliquer) const;

    QPointer<Editeur> m_editeur;
    Reglages *m_reglages;

    MenuVue *m_presentation;
    MenuVue *m_zoom;
    Groupe *m_groupe;
    QList<ElementOutil *> m_outils;
    MenuOutil *m_revision;
    OngletsColonne *m_onglets;
    QPointer<QFileDialog> m_choixImage;
    QPointer<QFileDialog> m_choixImageFlottante;
};
