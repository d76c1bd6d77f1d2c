#pragma once
// The document surface: the page scene that holds every sheet (VuePage) of one document. It draws
// nothing of its own (the scroll view's background shows between the sheets); its scene rect is
// set by the Paginateur when it places the sheets.

#include <QGraphicsScene>

class VueFeuilles : public QGraphicsScene {
    Q_OBJECT
public:
    explicit VueFeuilles(QObject *parent = nullptr);
};
