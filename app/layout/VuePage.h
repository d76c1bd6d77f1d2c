#pragma once
// One sheet of the document: a white page item of the page scene. Its column text views
// (ZoneTexte) and floating-object views are child items; the sheet itself draws what is not body
// text: the header and footer with their page-number fields, the footnote block with its rule, the
// rules between columns and, on screen only, the comment pastilles. It turns double clicks in its
// margins and footnote area, clicks on pastilles and any other press outside its columns into
// callbacks.
//
// Coordinates: points, origin at the sheet's top-left corner, y downwards. Its position in the
// scene and what it shows of its FeuillePaginee are set by the sheets (VueFeuilles).

#include "Word/modele/FormatPage.h"
#include "app/layout/FournisseurFeuilles.h"
#include "platform/text/AttributedString.h"

#include <QGraphicsObject>
#include <QList>
#include <functional>
#include <optional>

class VuePage : public QGraphicsObject {
    Q_OBJECT
public:
    using Separateur = SeparateurColonnes;
    struct Pastille {
        int id = 0;
        double y = 0;
    };

    // A sheet of the size of format.taille.
    explicit VuePage(const FormatPage &format, QGraphicsItem *parent = nullptr);

    int numero = 1;  // page number, from 1
    int total = 1;   // page count of the document
    FormatPage format;
    std::optional<AttributedString> entete;
    std::optional<AttributedString> pied;
    std::optional<AttributedString> notes;  // footnote texts of this sheet
    // Where the body text goes, top and bottom: the margins, or below a header and above a
    // footer that reach past them. The notes end at the bottom.
    double hautTexte = 0, basTexte = 0;
    bool enteteMasque = false;              // the header is being edited in place
    bool piedMasque = false;
    QList<Separateur> separateurs;          // column rules
    QList<Pastille> pastilles;              // comment pastilles (screen only)
    std::function<void(VuePage *, bool bas)> surDoubleClicMarge;
    std::function<void(VuePage *)> surDoubleClicNotes;
    std::function<void(int id)> surClicPastille;
    // Any other press on the sheet outside its columns (margins, notes, header and footer
    // bands), with its scene point: the keyboard stays with the text.
    std::function<void(QPointF scenePos, Qt::KeyboardModifiers modifiers)> surPressionHorsTexte;

    // A copy of text whose "vl.champ" runs show this sheet's numbers: "NUMPAGES" the page
    // count, any other string the page number. The stored texts are never changed.
    AttributedString substituerChamps(const AttributedString &texte) const;

    // Height of the footnote block of a notes text (its height in the text width, plus 12).
    double hauteurBlocNotes() const;
    static double hauteurBlocNotes(const AttributedString &notes, const FormatPage &format);
    // Hit rectangle of a pastille at y (sheet coordinates).
    QRectF rectPastille(double y) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // True when painter draws to the screen (a widget, image or pixmap), false for PDF and print.
    static bool dessinEcran(QPainter *painter);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool gererClic(QPointF p, int clics);

    // Heights of the texts drawn last (header, footer, notes block): a sheet is painted again at
    // each keystroke in its column, and laying those texts out again each time would cost more
    // than the column's own lines. Kept for the text and width they were measured for.
    struct HauteurTexte {
        std::optional<AttributedString> texte;
        double largeur = -1;
        double hauteur = 0;
    };
    mutable HauteurTexte m_hauteurEntete, m_hauteurPied, m_hauteurNotes;
    static double hauteurGardee(HauteurTexte &gardee, const AttributedString &texte, double largeur,
                                const std::function<double()> &mesurer);
};
