#pragma once
// The document surface: the page scene that shows the sheets of one document. It is the
// pagination's provider of sheets (FournisseurFeuilles): for each sheet the Paginateur makes it
// puts a sheet view (VuePage) in the scene, for each column a column view (ZoneTexte) on its
// sheet, and after each reflow it shows each floating object (VueObjet) on the sheet of its
// anchor and the comment pastilles in the margins. It holds what the views share: one
// selection and one set of typing attributes (TextViewGroup), the selected object, the comment
// drawn emphasised, the zones' delegate and the ruler setting; and it answers the zones as their
// TextViewDelegate (their undo manager is the manuscript's).
//
// It draws nothing of its own (the scroll view's background shows between the sheets); its scene
// rect and the sheets' places follow the width of the scroll view that shows it (placerFeuilles).
//
//   Manuscrit m;
//   Paginateur p(m);
//   VueFeuilles feuilles(p);            // views for whatever the pagination makes from now on
//   PageScrollView vue(&feuilles);
//
// Everything runs on the main thread.

#include "app/layout/FournisseurFeuilles.h"
#include "app/layout/Manuscrit.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewGroup.h"

#include <QGraphicsScene>
#include <QHash>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class Paginateur;
class QMenu;
class VueObjet;
class VuePage;
class ZoneTexte;

class VueFeuilles : public QGraphicsScene, public FournisseurFeuilles, public TextViewDelegate {
    Q_OBJECT
public:
    // Room above, between and below the sheets, points.
    static constexpr double EcartPages = 28;

    explicit VueFeuilles(Paginateur &paginateur, QObject *parent = nullptr);
    ~VueFeuilles() override;

    Paginateur &paginateur() const { return m_paginateur; }
    Manuscrit &manuscrit() const;
    // What the column views share (selection, typing attributes, caret).
    TextViewGroup &groupe() { return m_vues; }

    // What the columns' context menu offers to cut, copy and paste: the entries the document's
    // commands add to it (their states, their undo), else each column's own.
    void setCommandesEdition(std::function<void(QMenu &)> ajouter) { m_commandesEdition = std::move(ajouter); }
    const std::function<void(QMenu &)> &commandesEdition() const { return m_commandesEdition; }

    // ---- the views ----------------------------------------------------------------------------
    // The sheet views, top to bottom, and the column views in the order of the layout
    // manager's containers.
    const QList<VuePage *> &pages() const { return m_pages; }
    const QList<ZoneTexte *> &zones() const { return m_zones; }
    // The column view that shows a character (see Paginateur::conteneurAffichant); null without any.
    ZoneTexte *zoneDuCaractere(int index);
    // The sheet index of a view placed on a sheet (none for any other).
    std::optional<int> pageDeVue(const QGraphicsItem *vue) const;
    // The view of each object by id (views go when their objects go).
    const QHash<QUuid, QPointer<VueObjet>> &vuesObjets() const { return m_vuesObjets; }
    VueObjet *vueObjet(const QUuid &id) const;
    // Places the sheets one under the other, EcartPages apart, centred in the width the scroll
    // view shows (the sheet's width without one), sets the scene rect and the ruler's origin.
    void placerFeuilles();
    // Sheets whose place was worked out, since the surface was made (after a reflow, the sheets
    // placed at the same width keep their places: only sheets made since are placed).
    qint64 feuillesPositionnees() const { return m_feuillesPositionnees; }

    // ---- configuration ------------------------------------------------------------------------
    // The object every column asks for its typing settings (weak; must implement ZoneTexteDelegue).
    QObject *delegueZones() const { return m_delegueZones.data(); }
    void setDelegueZones(QObject *delegue);
    bool regleVisible() const { return m_regleVisible; }
    void setRegleVisible(bool visible);

    // ---- floating objects ----------------------------------------------------------------------
    const std::optional<QUuid> &objetSelectionne() const { return m_objetSelectionne; }
    // Selects that object (none: no object); views follow and apresSelectionObjet is emitted.
    // The selected object's view takes the keys (the arrows move it), once it stands on a sheet.
    void selectionnerObjet(std::optional<QUuid> id);
    // The selected object's view enters crop mode.
    void rognerObjetSelectionne();
    // Puts each object's view on the sheet of its anchor, at its frame, in its stacking place,
    // selected or not (after every reflow).
    void placerObjets();

    // ---- comment and tracked-change marks (screen only) ------------------------------------------
    // The comment drawn emphasised.
    const std::optional<int> &commentaireActif() const { return m_commentaireActif; }
    void setCommentaireActif(std::optional<int> id);
    // Recomputes the pastilles (unless told not to), then marks the paragraphs that cover range
    // again.
    void rafraichirMarques(Range range, bool pastilles = true);
    // Recomputes every sheet's comment pastilles.
    void placerPastilles();

    // Opens a link with the user's default application when Ctrl is held and it is a web or
    // mail address (http, https, mailto); any other scheme does nothing. True when opened.
    static bool ouvrirLien(const AttributeValue &link, Qt::KeyboardModifiers modifiers);
    // Puts the caret where the bookmark of that name is and shows it; false when the text holds
    // no such bookmark.
    bool allerAuSignet(const QString &nom);

    // ---- FournisseurFeuilles --------------------------------------------------------------------
    void fournirFeuille(int index) override;
    void libererFeuilles(int depuis) override;
    void actualiserFeuille(int index) override;
    void fournirColonne(int conteneur) override;
    void libererColonnes(int depuis, bool pourReprise) override;

    // ---- TextViewDelegate (the columns) -----------------------------------------------------------
    UndoManager *undoManagerForTextView(TextView *) override;
    bool textViewClickedOnLink(TextView *, const AttributeValue &link, int index) override;

    // A press beside the columns (a sheet's margin, the space around the sheets): the caret goes
    // to the nearest place in the text, whose column takes the keyboard, and a drag from there
    // selects as one in the text does (TextView::pressBesideText).
    void presserHorsTexte(QPointF scenePos, Qt::KeyboardModifiers modifiers);

signals:
    // The selected object changed (none: no object).
    void apresSelectionObjet(std::optional<QUuid> id);
    // A double click in a sheet's header band (bas false) or footer band (bas true).
    void surDoubleClicMarge(int page, bool bas);
    // A double click in a sheet's footnote area.
    void surDoubleClicNotes();
    // A click on a comment pastille.
    void surClicPastille(int id);

protected:
    // The keyboard coming back to the pages finds the text where the caret is (or the selected
    // object), even when the scene lost track of what had it.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // A press in the space around the sheets, where no view is.
    bool pressionAutour(QGraphicsSceneMouseEvent *event);
    void prendreModification(const Manuscrit::Modification &modification);
    void apresReflow();
    // Places every sheet, or only those made since the last placement at the same width.
    void placerFeuilles(bool nouvellesSeules);
    // Draws again the columns whose text wraps otherwise than when they were last drawn.
    void montrerHabillages();
    // Takes the object views off a sheet about to go (placerObjets puts them back on a sheet).
    void detacherVuesObjets(VuePage *feuille);
    void marquerPlage(const Attributes &attributes, Range run);

    Paginateur &m_paginateur;
    TextViewGroup m_vues;
    QList<VuePage *> m_pages;
    QList<ZoneTexte *> m_zones;
    // Column views whose containers the pagination set aside, by container.
    QHash<const TextContainer *, ZoneTexte *> m_zonesLibres;
    // The wrap of each column's text as it was last drawn.
    QHash<const TextContainer *, QList<QRectF>> m_habillagesVus;
    // The layout's container changes and the columns' count when it was last looked at.
    quint64 m_habillagesMarque = 0;
    qsizetype m_habillagesZones = -1;
    QHash<QUuid, QPointer<VueObjet>> m_vuesObjets;
    QPointer<QObject> m_delegueZones;
    std::function<void(QMenu &)> m_commandesEdition;
    // The width the sheets were last placed for and how many sheets from the first still stand
    // where they were placed then.
    double m_largeurPlacee = -1;
    int m_feuillesBienPlacees = 0;
    qint64 m_feuillesPositionnees = 0;
    bool m_regleVisible = true;
    std::optional<QUuid> m_objetSelectionne;
    // The selected object's view is to take the keys once it stands on a sheet (an object just
    // inserted has none before the next layout).
    bool m_clavierAObjet = false;
    std::optional<int> m_commentaireActif;
    // Whether a sheet may show comment pastilles (none once a placing found no mark).
    bool m_marquesCommentaire = true;
    // The focus and selection of columns rebuilt from scratch, given back to the first new one.
    std::optional<Range> m_selectionARendre;
    // What had the keyboard when the pages last lost it.
    QPointer<QGraphicsObject> m_focusPerdu;
    // The column that follows a drag begun beside the columns, until the release.
    QPointer<TextView> m_glissementHorsTexte;
    double m_largeurScene = 0;
};
