#pragma once
// The on-page view of one floating object (image, text box or shape): a child item of the sheet
// (VuePage) that shows the object's anchor. It draws the object and, on screen only, the
// selection outline with its eight handles; it lets the user select, move, resize, nudge with
// the arrow keys and delete the object, type into a text box, and crop an image in place (crop
// mode). Every change goes into the manuscript's object list as one undo step
// (modifierObjets); the sheets (VueFeuilles) create, place, stack and select the views.
//
// Coordinates: the item's parent is the sheet, so "page coordinates" are the sheet's (points,
// origin at its top-left corner, y downwards). Outside crop mode the item covers the object's
// frame grown by Marge on every side (the margin holds the handles); the object rectangle R is
// the item's rectangle inset by Marge. In crop mode the item covers the crop frame.
//
//   auto *vue = new VueObjet(objet, &feuilles);   // placed by VueFeuilles::placerObjets
//   vue->setParentItem(feuille);
//   vue->setCadreVue(objet.cadre.adjusted(-VueObjet::Marge, -VueObjet::Marge, VueObjet::Marge, VueObjet::Marge));

#include "Word/modele/ObjetFlottant.h"
#include "platform/ui/TextView.h"

#include <QGraphicsObject>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <memory>

class VueFeuilles;
class QGraphicsScene;

class VueObjet : public QGraphicsObject, public TextViewDelegate {
    Q_OBJECT
public:
    // Room between the item's edge and the object's frame, points.
    static constexpr double Marge = 6;
    // Handle squares and how far around them a press or the cursor catches them.
    static constexpr double TaillePoignee = 8;
    static constexpr double PrisePoignee = 4;
    // Smallest object sides; lines and arrows may be this flat.
    static constexpr double LargeurMin = 12;
    static constexpr double HauteurMin = 12;
    static constexpr double HauteurMinTrait = 4;
    // A press whose pointer travels no more than this (|dx| + |dy|) changes nothing.
    static constexpr double Seuil = 2;
    // Arrow-key steps, without and with Shift.
    static constexpr double Pas = 1;
    static constexpr double PasMaj = 10;
    // Inset of a text box's text from its frame.
    static constexpr double RetraitTexte = 6;

    // Crop mode.
    static constexpr double MargeImageRecadrage = 20;    // room around the whole image
    static constexpr double MargeGardeRecadrage = 6;     // room around the kept part
    static constexpr double PlaceIndication = 48;        // extra height below for the hint
    static constexpr double LargeurRecadrageMin = 300;
    static constexpr double PrisePoigneeRecadrage = 6;   // a crop handle caught during a press
    static constexpr double TailleRond = 10;             // round image handles
    static constexpr double EcartRonds = 12;             // their centres, outside the image
    static constexpr double PriseRond = 5;
    static constexpr double CoteGardeMin = 12;           // smallest crop frame side while dragged
    static constexpr double LargeurImageMin = 24;        // smallest image width while resized
    static constexpr double CoteGardeValide = 4;         // smallest kept part when validating

    // One handle: its square, what it moves horizontally and vertically (0 the minimum edge,
    // 1 nothing, 2 the maximum edge) and the cursor it shows.
    struct Poignee {
        QRectF carre;
        int roleX = 1;
        int roleY = 1;
        Qt::CursorShape curseur = Qt::ArrowCursor;
    };

    // A view of objet on feuilles (held weakly), unselected, outside crop mode, with a zero
    // rectangle until the placement sets it.
    VueObjet(const ObjetFlottant &objet, VueFeuilles *feuilles, QGraphicsItem *parent = nullptr);
    ~VueObjet() override;

    // The view's own copy of its object. Assigning it reconfigures the view (text box editor,
    // decoded image), except during a gesture.
    const ObjetFlottant &objet() const { return m_objet; }
    void setObjet(const ObjetFlottant &objet);
    VueFeuilles *feuilles() const { return m_feuilles.data(); }
    // The object list becomes liste as one undo step named nom (also when it stays the same), and
    // the sheets are laid out again.
    static void modifierObjets(VueFeuilles &feuilles, const QList<ObjetFlottant> &liste, const QString &nom);

    // Set by the sheets only: redraws, makes the text box editable exactly when selected,
    // and validates the crop of a view that loses the selection.
    bool selectionne() const { return m_selectionne; }
    void setSelectionne(bool selectionne);
    // A move or resize gesture is under way (or a text box edit is being written back).
    bool enGlissement() const { return m_enGlissement; }
    bool enRecadrage() const { return m_enRecadrage; }
    // Crop mode: the whole image and the kept part, in page coordinates.
    QRectF pleine() const { return m_pleine; }
    QRectF garde() const { return m_garde; }

    // The item's rectangle in page coordinates, and setting it.
    QRectF cadreVue() const;
    void setCadreVue(const QRectF &cadre);
    // The object rectangle R in item coordinates.
    QRectF rectangleObjet() const;

    // The in-place editor of a text box (null for other objects).
    TextView *zoneTexte() const;
    // The decoded picture of an image object (null when none or undecodable).
    QImage image() const { return m_image; }

    // Brings the editor and the decoded image in line with the content.
    void configurer();

    // Crop mode on (an image with a visible part only), and off: valider true writes the new
    // frame and crop into the object list as one step "Rogner"; false leaves the model as it was.
    void commencerRecadrage();
    void terminerRecadrage(bool valider);
    // The item's rectangle in crop mode for a whole image and a kept part (page coordinates).
    static QRectF cadreRecadrage(const QRectF &pleine, const QRectF &garde);

    // The eight handles of a rectangle, in order: top-left, top, top-right, left, right,
    // bottom-left, bottom, bottom-right.
    static QList<Poignee> poignees(const QRectF &r);
    // The four round image handles around a whole image: top-left, top-right, bottom-left,
    // bottom-right.
    static QList<QRectF> ronds(const QRectF &pleine);
    // The outline of a shape in a rectangle.
    static QPainterPath cheminForme(ObjetFlottant::Forme forme, const QRectF &r);
    // The cursor at a point in item coordinates.
    Qt::CursorShape curseur(QPointF point) const;
    // The item that the scene shows on top at a scene point is a floating-object view or lies
    // inside one.
    static bool sousUneVueObjet(const QGraphicsScene *scene, QPointF pointScene);

    // Selection outline, handle rims and crop frame.
    static QColor couleurAccentObjet();
    // Undo action names.
    static QString actionDeplacer();       // "Déplacer"
    static QString actionTaille();         // "Taille"
    static QString actionSupprimer();      // "Supprimer l'objet"
    static QString actionRogner();         // "Rogner"
    // The hint shown below the image in crop mode.
    static QString indicationRecadrage();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The text box editor's delegate answers.
    UndoManager *undoManagerForTextView(TextView *) override;
    void textViewDidChangeText(TextView *) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    class Editeur;
    struct Systeme;
    enum class Geste { Aucun, Deplacement, Taille, Glisser, Coin, Bord };

    QPointF versPage(QPointF pointScene) const;
    double largeurPage() const;
    void placerEditeur();
    void retirerEditeur();
    void dessinerContenu(QPainter *painter, const QRectF &r) const;
    void dessinerSelection(QPainter *painter, const QRectF &r) const;
    void dessinerRecadrage(QPainter *painter, bool ecran) const;
    void presser(QGraphicsSceneMouseEvent *event);
    void glisserRecadrage(QPointF point, bool debut);
    void decalerObjet(double dx, double dy);
    void supprimerObjet();
    void remettreCadre();
    void garderFocus();

    ObjetFlottant m_objet;
    QPointer<VueFeuilles> m_feuilles;
    bool m_selectionne = false;
    bool m_enGlissement = false;
    bool m_enRecadrage = false;
    QRectF m_pleine;
    QRectF m_garde;
    QSizeF m_taille;   // the item's size (its position is pos())
    std::unique_ptr<Systeme> m_systeme;
    Editeur *m_editeur = nullptr;
    QImage m_image;
    std::shared_ptr<const QImage> m_imagePartagee; // keeps the picture shared while shown
    QByteArray m_donneesImage;
    bool m_imageLue = false;

    // The gesture under way.
    Geste m_geste = Geste::Aucun;
    Poignee m_poignee;
    int m_coin = 0;
    QPointF m_depart;
    QRectF m_cadreDepart;    // F0, or the kept part at the press in crop mode
    QRectF m_pleineDepart;
    QRectF m_cadreGeste;     // F
    bool m_bouge = false;
};
