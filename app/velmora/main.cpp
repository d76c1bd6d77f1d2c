// velmora: the word processor.
#include "app/shell/InstanceUnique.h"
#include "app/shell/VelmoraApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList fichiers = VelmoraApp::fichiersDe(app.arguments());
    // A Velmora of this user runs already on this screen: it takes the files, and this start ends.
    InstanceUnique instance;
    if (instance.demarrer(fichiers) == InstanceUnique::Issue::Confiee)
        return 0;
    VelmoraApp::initialiser();
    VelmoraApp velmora;
    QObject::connect(&instance, &InstanceUnique::fichiersRecus, &velmora, &VelmoraApp::recevoir);
    velmora.lancer(fichiers);
    return app.exec();
}
