#pragma once
// What the page scroller (VuePages) needs of the document's editor: its sheets, its ruler
// setting and zoom, the weak reference to the scroll view that shows the pages, and the refresh
// of its caret state. The editor implements it; the scroller holds it weakly through the
// editor's QObject.
//
// Whoever changes the ruler setting has VuePages::actualiser called (the document window
// connects the editor's regleVisibleChanged to it).

class PageScrollView;
class VueFeuilles;

// An indent that the ruler drags.
enum class RetraitRegle { premiereLigne, gauche, droite };

class EditeurPages {
public:
    virtual ~EditeurPages() = default;
    // The document's sheets (the page scene), the same for the editor's whole life.
    virtual VueFeuilles *feuilles() const = 0;
    // The horizontal ruler is shown.
    virtual bool regleVisible() const = 0;
    // Magnification of the pages (1 = 100 %).
    virtual double zoom() const = 0;
    // Stores the magnification (observers are told only when it changes).
    virtual void setZoom(double zoom) = 0;
    // The scroll view that shows the pages (held weakly; null when none).
    virtual PageScrollView *defilement() const = 0;
    virtual void setDefilement(PageScrollView *vue) = 0;
    // Refreshes the observable caret state (font, paragraph, page, …); never fails.
    virtual void actualiserEtat() = 0;

    // The ruler's indent markers and tab stops, dragged, applied to the paragraphs of the
    // selection (distances in points: first line and left from the text's left edge, right from
    // its right edge inward). By default nothing happens.
    virtual void deplacerRetrait(RetraitRegle /*retrait*/, double /*valeur*/) {}
    virtual void deplacerTabulation(double /*depuis*/, double /*vers*/) {}
};
