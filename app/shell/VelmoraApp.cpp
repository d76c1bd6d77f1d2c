#include "app/shell/VelmoraApp.h"

#include "app/shell/Apparence.h"
#include "app/shell/Menus.h"
#include "app/shell/MisesAJour.h"
#include "app/shell/Ressources.h"
#include "app/shell/VueDocument.h"
#include "app/home/FenetreAccueil.h"
#include "app/theme/Theme.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitStyle.h"

#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/home/Bibliotheque.h"

#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/PlainText.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("VelmoraApp", francais);
}

} // namespace

void VelmoraApp::initialiser()
{
    initialiserRessourcesShell();
    QCoreApplication::setOrganizationName(QStringLiteral("nerolith"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(MisesAJour::infoApplication().version);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));

    // The interface is French only: the locale's formats (dates, numbers, the file panels'
    // columns and type names) are French too, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Qt's own dialogs (file panels, colour chooser) in French, like the rest of the app.
    static QTranslator qt;
    if (qt.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);

    installerTheme();
    // Message boxes, notices, sheets' fields and Qt's own dialogs with the kit's buttons and
    // fields, in their window's colours.
    QApplication::setStyle(new BramwelUI::KitStyle);
    // Light or dark as the desktop or the settings say, before the first window.
    Apparence::installer(Reglages::partages());
    // The kit's animations follow the "Réduire les animations" setting.
    Reglages::partages().guiderAnimations();
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
    // Blocks saved from a document go to the library of the process (made on first use).
    Editeur::installerDepotBlocs(
        [](const QString &nom, const AttributedString &contenu) { Bibliotheque::partagee().enregistrer(nom, contenu); });
}

VelmoraApp::VelmoraApp() : VelmoraApp(Options()) {}

VelmoraApp::VelmoraApp(Options options)
    : m_misesAJour(std::move(options.misesAJour)),
      m_delegue([](DocumentTexteFichier &d) -> QWidget * { return new VueDocument(d); }, options.conversion),
      m_defaults(options.defaults ? options.defaults : &UserDefaults::standard())
{
    m_controleur = std::make_unique<DocumentController>(m_delegue, *m_defaults);
    m_copies = std::make_unique<CopiesSecours>(
        *m_controleur, options.dossierSecours.isEmpty() ? CopiesSecours::dossierParDefaut() : options.dossierSecours);
    connect(m_controleur.get(), &DocumentController::documentAdded, this, [this](Document *d) {
        // The settings notice goes with the window in front (the home window about to close).
        if (m_avisReglages && d && d->window())
            placerDevant(m_avisReglages, d->window());
        fermerFenetresAccueil();
    });
    connect(m_controleur.get(), &DocumentController::documentRemoved, this, &VelmoraApp::apresFermeture);
    connect(m_controleur.get(), &DocumentController::quitApproved, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);
    // A file that did not open leaves the app with a window to go on from.
    connect(m_controleur.get(), &DocumentController::openAlertClosed, this, [this] {
        if (m_controleur->documents().isEmpty() && m_controleur->readsInProgress().isEmpty())
            montrerAccueil();
    });
}

VelmoraApp::~VelmoraApp()
{
    // The copies follow the documents: they go first.
    m_copies.reset();
    m_controleur.reset();
}

QStringList VelmoraApp::fichiersDe(const QStringList &arguments)
{
    QStringList fichiers;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.isEmpty() || a.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(a);
        const QString chemin = url.isLocalFile() ? url.toLocalFile() : a;
        fichiers << QFileInfo(chemin).absoluteFilePath();
    }
    return fichiers;
}

void VelmoraApp::lancer(const QStringList &fichiers)
{
    if (!fichiers.isEmpty())
        m_controleur->openDocuments(fichiers);
    else if (m_copies->copiesLaissees().isEmpty())
        montrerAccueil();

    // Once the windows are up: the question about the copies left by a session that did not
    // end, then the update checker.
    QTimer::singleShot(0, this, [this] {
        if (!m_copies->copiesLaissees().isEmpty())
            m_copies->proposerReouverture(nullptr, [this](bool rouvertes) {
                // Without the copies the app still has a window to start from.
                if (!rouvertes && m_controleur->documents().isEmpty())
                    montrerAccueil();
            });
        prevenirReglagesIllisibles();
        demarrerMisesAJour(m_misesAJour);
    });
}

void VelmoraApp::recevoir(const QStringList &fichiers)
{
    if (!fichiers.isEmpty()) {
        m_controleur->openDocuments(fichiers);
        return;
    }
    const QList<Document *> documents = m_controleur->documents();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it) {
        if (QWidget *w = (*it)->window(); w && w->isVisible()) {
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->raise();
            w->activateWindow();
            return;
        }
    }
    montrerAccueil();
}

void VelmoraApp::prevenirReglagesIllisibles()
{
    if (m_defaults->setAsideFile().isEmpty() || m_avisReglages)
        return;
    auto *boite = new QMessageBox;
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setAttribute(Qt::WA_QuitOnClose, false);
    boite->setIcon(QMessageBox::Information);
    boite->setWindowTitle(texte("Réglages"));
    boite->setText(texte("Les réglages de Velmora n’ont pas pu être lus : Velmora repart des réglages par défaut."));
    boite->setInformativeText(texte("Le fichier illisible est gardé à côté, sous le nom %1.")
                                  .arg(QStringLiteral("« ") + QFileInfo(m_defaults->setAsideFile()).fileName()
                                       + QStringLiteral(" »")));
    makeLabelsPlainText(boite);
    boite->addButton(texte("OK"), QMessageBox::AcceptRole);
    BramwelUI::themedRoot(boite);
    boite->setWindowModality(Qt::NonModal);
    m_avisReglages = boite;
    // In front of the window that shows (the home window, else a document's): a window of its
    // own would open behind the one the desktop brings up last.
    QWidget *devant = FenetreAccueil::actuelle();
    if (!devant || !devant->isVisible()) {
        devant = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!devant && w != boite && w->isVisible() && qobject_cast<QMainWindow *>(w))
                devant = w;
    }
    if (devant)
        placerDevant(boite, devant);
    boite->show();
}

void VelmoraApp::placerDevant(QWidget *avis, QWidget *fenetre)
{
    // A dialog of that window: the desktop keeps it above it; it stays as long as it is open.
    if (avis->parentWidget() == fenetre)
        return;
    const bool visible = avis->isVisible();
    avis->setParent(fenetre, Qt::Dialog);
    if (visible)
        avis->show();
}

void VelmoraApp::apresFermeture(Document *document)
{
    if (m_controleur->quitRequested())
        return;
    for (Document *d : m_controleur->documents())
        if (d != document)
            return;
    // Now, while the closing window still shows: the app goes on with the home window instead
    // of ending with its last window.
    montrerAccueil();
}

bool VelmoraApp::demarrerMisesAJour(const std::function<MisesAJour &()> &verificateur)
{
    return verificateur && verificateur().demarrer();
}

void VelmoraApp::fermerFenetresAccueil()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("accueil")))
            w->close();
}

FenetreAccueil *VelmoraApp::montrerAccueil()
{
    return FenetreAccueil::montrer([](QMainWindow *fenetre) {
        Menus::installer(fenetre);
        // A command that both the menus and a button of the home view carry keeps its shortcut
        // in the menus only (the same key twice in one window would trigger neither).
        const QList<QAction *> actions = fenetre->findChildren<QAction *>();
        for (QAbstractButton *bouton : fenetre->findChildren<QAbstractButton *>()) {
            if (bouton->shortcut().isEmpty())
                continue;
            for (QAction *a : actions)
                if (a->shortcut() == bouton->shortcut())
                    bouton->setShortcut(QKeySequence());
        }
    });
}
