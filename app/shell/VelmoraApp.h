#pragma once
// The app: its start-up, its windows and its end.
//
//   QApplication app(argc, argv);
//   VelmoraApp::initialiser();                 // theme, fonts, names, translations
//   VelmoraApp velmora;                        // the document system and the recovery copies
//   velmora.lancer(fichiers);                  // files opened, or a first window; the checker
//   return app.exec();
//
// One Velmora runs per user and screen: the program's entry hands the files of a second start
// to the running one (InstanceUnique), which opens them (recevoir). At launch no untitled
// document opens by itself and no open panel shows: the files given on
// the command line (or by the desktop's "open with") open as the document system opens any
// file; without files the home window "Bienvenue" shows. Copies left by a session that did not end are
// offered for reopening. When a file fails to open and its alert is dismissed with no document
// open, the home window shows, so the app never ends on an alert. A settings file that could not
// be read (set aside by UserDefaults) is told once at launch. After launch the update checker
// that the options name starts (the process's own unless told otherwise; tests name none). Each
// time a document window shows, the windows whose identifier (object name) begins with
// "accueil" close; when the last document window closes (other than by quitting), the home
// window shows again.
//
// Main thread.

#include "app/shell/CopiesSecours.h"
#include "app/shell/DelegueDocuments.h"
#include "app/shell/MisesAJour.h"
#include "platform/ui/DocumentController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class FenetreAccueil;
class QWidget;

class VelmoraApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString dossierSecours;                     // empty: CopiesSecours::dossierParDefaut()
        DocumentTexteFichier::Conversion conversion;  // empty: the conversion service
        UserDefaults *defaults = nullptr;           // null: UserDefaults::standard()
        // The update checker started after launch; null: none.
        std::function<MisesAJour &()> misesAJour = &MisesAJour::partage;
    };

    // Before any window: application names, the theme (palette "Matin", neutral colours, the
    // kit's and the theme's fonts, light or dark as the desktop or the settings say), the Word
    // module's fonts with the text system's font resolution and symbol fallbacks, the window
    // icon, the French texts and formats of Qt's dialogs and the kit's look for the toolkit's
    // own controls (message boxes, notices, Qt's dialogs).
    static void initialiser();

    VelmoraApp();
    explicit VelmoraApp(Options options);
    ~VelmoraApp() override;

    // The launch: the files, or the first window; the recovery question; the update checker.
    void lancer(const QStringList &fichiers);
    // The files another start of Velmora handed over (InstanceUnique): they open as the files
    // of a command line do (a file already open brings its window forward). Without files the
    // app comes forward: its last document window, else the home window.
    void recevoir(const QStringList &fichiers);

    DocumentController &documents() { return *m_controleur; }
    CopiesSecours &copies() { return *m_copies; }

    // The end-of-launch step of the update checker: nothing without one (the checker is not even
    // made); otherwise it is started when configured. Returns whether it started.
    static bool demarrerMisesAJour(const std::function<MisesAJour &()> &verificateur);
    // Closes every application window whose identifier begins with "accueil".
    static void fermerFenetresAccueil();
    // Shows the home window "Bienvenue" in front (made with its menus when there is none).
    static FenetreAccueil *montrerAccueil();

    // The files of a command line (options left out), as absolute paths.
    static QStringList fichiersDe(const QStringList &arguments);

    // The notice of a settings file that could not be read and was set aside; null when the
    // settings were read (shown by lancer).
    QWidget *avisReglages() const { return m_avisReglages; }

private:
    void prevenirReglagesIllisibles();
    // Makes avis a dialog of fenetre (kept above it), shown again when it was.
    static void placerDevant(QWidget *avis, QWidget *fenetre);
    // A document went: with none left, and the app not quitting, the home window shows again.
    void apresFermeture(Document *document);

    std::function<MisesAJour &()> m_misesAJour;
    DelegueDocuments m_delegue;
    UserDefaults *m_defaults;
    QPointer<QWidget> m_avisReglages;
    std::unique_ptr<DocumentController> m_controleur;
    std::unique_ptr<CopiesSecours> m_copies;
};
