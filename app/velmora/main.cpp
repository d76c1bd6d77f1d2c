// velmora: the word processor.
#include "app/shell/VelmoraApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    VelmoraApp::initialiser();
    VelmoraApp velmora;
    velmora.lancer(VelmoraApp::fichiersDe(app.arguments()));
    return app.exec();
}
