// velmora: the word processor.
#include "app/shell/GuetPremierePage.h"
#include "app/shell/InstanceUnique.h"
#include "app/shell/LectureAnticipee.h"
#include "app/shell/VelmoraApp.h"

#include "app/layout/Orthographe.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char **argv)
{
    // The files named start being read before anything else (what the read needs no fonts for)
    // unless a Velmora seems to run on this screen already, which this start would hand them to.
    if (!InstanceUnique::semblePrise()) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        LectureAnticipee::commencer(VelmoraApp::fichiersDe(arguments));
    }
    QApplication app(argc, argv);
    const QStringList fichiers = VelmoraApp::fichiersDe(app.arguments());
    // A Velmora of this user runs already on this screen: it takes the files, and this start ends.
    InstanceUnique instance;
    if (instance.demarrer(fichiers) == InstanceUnique::Issue::Confiee) {
        LectureAnticipee::arreter();
        return 0;
    }
    // The files named are read while the app sets itself up.
    LectureAnticipee::lancer(fichiers);
    VelmoraApp::initialiser();
    // The spelling dictionary, which the first paint of a page checks against, is loaded
    // meanwhile too (its folder is the app's, named by initialiser()).
    QThreadPool::globalInstance()->start([] { Orthographe::partagee(); });
    GuetPremierePage::installerSiDemande();
    VelmoraApp velmora;
    QObject::connect(&instance, &InstanceUnique::fichiersRecus, &velmora, &VelmoraApp::recevoir);
    velmora.lancer(fichiers);
    const int issue = app.exec();
    LectureAnticipee::arreter();
    return issue;
}
