#include "app/layout/VueFeuilles.h"

VueFeuilles::VueFeuilles(QObject *parent) : QGraphicsScene(parent)
{
    // Sheets move and change often; an index only costs time here.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}
