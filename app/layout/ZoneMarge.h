#pragma once
// The in-place editor of a header or footer: a small text view laid over a sheet's header or
// footer band. It has its own text system (text storage, layout manager, one container as wide
// as the view, unlimited in height, without line-fragment padding), so the header's text never
// mixes with the body's. It reports every change of its text and the end of the editing through
// two callbacks, and draws the hint "Échap pour terminer" at its bottom right.
//
//   auto *marge = new ZoneMarge(QRectF(72, 36, 451, 32), feuille);   // frame in sheet coordinates
//   marge->textStorage()->setAttributedString(entete);
//   marge->surChangement = [](const AttributedString &t) { … store the header … };
//   marge->surFin = [] { … close the editing … };
//   marge->makeFirstResponder();
//
// Escape calls surFin at once. Losing the keyboard focus (a click elsewhere, another window)
// calls it one turn of the event loop later, and only if the view still exists then. The view
// knows nothing of its controller but the two callbacks.
//
// Item coordinates are those of the text: the view's own rectangle (what its background covers)
// starts Inset above them, so the item sits Inset below the frame's top. The view grows downwards
// with its text, never below the frame's height.

#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"

#include <functional>
#include <memory>


class ZoneMarge : public TextView {
    Q_OBJECT
public:
    // Space between the view's top edge and its first line (and below its last one), points.
    static constexpr double Inset = 2;

    // A configured editor over frame (coordinates of the parent item): rich text, undo, the
    // ruler setting of the user defaults, a translucent background, a dark caret.
    explicit ZoneMarge(const QRectF &frame, QGraphicsItem *parent = nullptr);
    // A plain view on a container of another layout manager (group must be that layout
    // manager's), without the settings above.
    ZoneMarge(const QRectF &frame, TextViewGroup *group, std::shared_ptr<TextContainer> container,
              QGraphicsItem *parent = nullptr);
    ~ZoneMarge() override;

    // Called with a copy of the whole text after every change (attributes included).
    std::function<void(const AttributedString &)> surChangement;
    // Called when the editing ends (Escape, or the focus went elsewhere).
    std::function<void()> surFin;

    // The horizontal ruler shows for this view (user default "regleVisible"; true when the key is
    // absent or not a Boolean).
    bool regleVisible() const { return m_regleVisible; }
    void setRegleVisible(bool visible) { m_regleVisible = visible; }
    // The view's rectangle in the parent's coordinates (grows with the text).
    QRectF cadre() const;
    // Where the hint is drawn, in item coordinates (its text's top-left corner).
    QPointF pointIndication() const;
    bool dessineFond() const { return m_fond; }
    QColor couleurFond() const { return m_couleurFond; }

    static QString indication();          // "Échap pour terminer"
    static QColor couleurIndication();    // sRGB 0.31, 0.6, 0.57
    static QColor couleurFondParDefaut(); // sRGB 0.87, 0.95, 0.94, alpha 0.6

    void didChangeText() override;
    // Escape: ends the editing at once (nothing else).
    void cancelOperation();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Systeme;
    ZoneMarge(const QRectF &frame, std::unique_ptr<Systeme> systeme, QGraphicsItem *parent);
    double hauteurVue() const;

    std::unique_ptr<Systeme> m_systeme;   // own text system (null on another one's container)
    std::unique_ptr<UndoManager> m_annulationPropre;
    QSizeF m_taille;                      // the frame's size
    bool m_regleVisible = true;
    bool m_fond = false;
    QColor m_couleurFond;
};
