#include "app/layout/VueFeuilles.h"

VueFeuilles::VueFeuilles(QObject *parent) : QGraphicsScene(parent)
{
    // Every paint of the view, every sheet drawn into a PDF or a printer and every mouse event
    // asks the scene for the items in a rectangle: with an index they are found among their
    // neighbours, without one among all the sheets' items (a document of thousands of pages
    // then exports and scrolls in time growing as the square of its length).
    setItemIndexMethod(QGraphicsScene::BspTreeIndex);
}
