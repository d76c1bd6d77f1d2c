#include "app/shell/Menus.h"

#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/MisesAJour.h"
#include "app/shell/VelmoraApp.h"
#include "app/shell/VueDocument.h"
#include "app/shell/VueReglages.h"

#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/home/EtatAccueil.h"
#include "app/home/modeles/Modele.h"
#include "app/home/CheminsRecents.h"
#include "app/toolbar/Commandes.h"
#include "platform/ui/DocumentController.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

namespace Menus {

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Menus", francais);
}

DocumentController *controleur()
{
    return DocumentController::shared();
}

// Escape in a menu of the bar closes it and gives the keyboard back to where it was (the page),
// as this desktop's menus do. Qt leaves the bar holding the keyboard, its title lit, and what is
// typed next would be lost there until a click or Tab.
class RetourClavier : public QObject {
public:
    explicit RetourClavier(QMenuBar *barre) : QObject(barre), m_barre(barre) {}

    // A menu of the bar: where the keyboard was as it opens is kept (not the bar, when the keys
    // went from one menu to the next), and Escape in it goes back there.
    void suivre(QMenu *menu)
    {
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToShow, this, [this] {
            QWidget *w = m_barre ? m_barre->window()->focusWidget() : nullptr;
            if (w && w != m_barre)
                m_clavier = w;
        });
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent *>(evenement)->modifiers() == Qt::NoModifier)
            // Once the menu has closed and lit its title again.
            QTimer::singleShot(0, this, &RetourClavier::rendre);
        return QObject::eventFilter(objet, evenement);
    }

private:
    void rendre()
    {
        if (!m_barre || QApplication::activePopupWidget())
            return;
        // The bar's own Escape puts its title out and lets go of the keyboard...
        if (m_barre->activeAction() || m_barre->hasFocus()) {
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m_barre, &echap);
        }
        // ...which goes back where it was, also while the window waits to be active again.
        QWidget *focus = m_barre->window()->focusWidget();
        if (m_clavier && m_clavier->isVisible() && m_clavier->isEnabled() && (!focus || focus == m_barre))
            m_clavier->setFocus(Qt::MenuBarFocusReason);
    }

    QPointer<QMenuBar> m_barre;
    QPointer<QWidget> m_clavier;
};

// The commands of the window's document; for a window without one (the home window), a set of
// its own whose every command is disabled.
Commandes &commandesDe(QMainWindow *fenetre)
{
    if (auto *v = qobject_cast<VueDocument *>(fenetre); v && v->editeur())
        return Commandes::de(*v->editeur());
    if (auto *c = fenetre->findChild<Commandes *>(QString(), Qt::FindDirectChildrenOnly))
        return *c;
    return *new Commandes(nullptr, fenetre);
}

// An action of the window's own (not a command of the document).
QAction *ajouter(QMenu *menu, const QString &titre, const QKeySequence &raccourci, std::function<void()> operation)
{
    QAction *a = menu->addAction(titre);
    a->setShortcut(raccourci);
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, a, [operation] { operation(); });
    return a;
}

// A menu of the bar whose commands are read again just before it shows.
QMenu *menuCommandes(QMainWindow *fenetre, const QString &titre, Commandes &c)
{
    QMenu *m = fenetre->menuBar()->addMenu(titre);
    QObject::connect(m, &QMenu::aboutToShow, &c, &Commandes::actualiser);
    return m;
}

void menuApplication(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("&Velmora"));
    ajouter(m, texte("Rechercher les mises à jour…"), {}, [] { MisesAJour::partage().rechercher(); });
    m->addSeparator();
    ajouter(m, texte("Réglages…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [] { VueReglages::montrer(); });
    m->addSeparator();
    QAction *quitter = ajouter(m, texte("Quitter Velmora"), QKeySequence(Qt::CTRL | Qt::Key_Q), [] {
        if (controleur())
            controleur()->requestQuit();
    });
    quitter->setMenuRole(QAction::QuitRole);
}

void menuFichier(QMainWindow *fenetre, Commandes &c)
{
    QMenu *m = menuCommandes(fenetre, texte("&Fichier"), c);
    ajouter(m, texte("Nouveau"), QKeySequence(Qt::CTRL | Qt::Key_N), [] {
        if (controleur())
            controleur()->newDocument();
    });

    QMenu *modeles = m->addMenu(texte("Nouveau à partir d’un modèle"));
    for (const Modele::Famille &f : Modele::Famille::allCases()) {
        modeles->addSection(f.titre());
        for (const Modele &modele : f.modeles()) {
            QString titre = modele.titre();
            ajouter(modeles, titre.replace(QLatin1Char('&'), QStringLiteral("&&")), {}, [modele] { ouvrirModele(modele); });
        }
    }
    // The gallery lives in the home window.
    ajouter(m, texte("Galerie de modèles…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [] {
        EtatAccueil::partage().setGalerie(true);
        VelmoraApp::montrerAccueil();
    });

    ajouter(m, texte("Ouvrir…"), QKeySequence(Qt::CTRL | Qt::Key_O), [fenetre] {
        if (controleur())
            controleur()->showOpenPanel(fenetre);
    });
    QMenu *recents = m->addMenu(texte("Ouvrir un document récent"));
    QObject::connect(recents, &QMenu::aboutToShow, recents, [recents] {
        recents->clear();
        if (!controleur())
            return;
        QStringList liste;
        for (const QString &chemin : controleur()->recentDocuments())
            if (QFileInfo::exists(chemin))
                liste << chemin;
        // Two files of the same name show as much of their folders as tells them apart.
        for (const QString &chemin : liste) {
            QString titre = CheminsRecents::libelle(chemin, liste);
            ajouter(recents, titre.replace(QLatin1Char('&'), QStringLiteral("&&")), {}, [chemin] {
                if (controleur())
                    controleur()->openDocument(chemin);
            })->setToolTip(Qt::convertFromPlainText(chemin, Qt::WhiteSpaceNoWrap));  // never markup
        }
        recents->addSeparator();
        ajouter(recents, texte("Effacer la liste"), {}, [] {
            if (controleur())
                controleur()->clearRecentDocuments();
        });
    });
    // Filled once so that the menu can open (and be walked) before its first showing.
    emit recents->aboutToShow();

    m->addSeparator();
    auto *vue = qobject_cast<VueDocument *>(fenetre);
    QPointer<Document> doc(vue ? &vue->document() : nullptr);
    ajouter(m, texte("Fermer"), QKeySequence(Qt::CTRL | Qt::Key_W), [doc, fenetre] {
        if (doc && controleur())
            controleur()->closeDocument(doc);
        else if (!doc)
            fenetre->close();
    });
    const auto surDocument = [&](const char *titre, const QKeySequence &raccourci,
                                 void (DocumentController::*f)(Document *, DocumentController::Done)) {
        QAction *a = ajouter(m, texte(titre), raccourci, [doc, f] {
            if (doc && controleur())
                (controleur()->*f)(doc, {});
        });
        a->setEnabled(doc != nullptr);
    };
    surDocument("Enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S), &DocumentController::saveDocument);
    surDocument("Enregistrer sous…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &DocumentController::saveDocumentAs);
    m->addAction(c.action(Commande::exporterPDF));
    m->addSeparator();
    m->addAction(c.action(Commande::imprimer));
}

void menuEdition(QMainWindow *fenetre, Commandes &c)
{
    QMenu *m = menuCommandes(fenetre, texte("É&dition"), c);
    for (Commande x : {Commande::annuler, Commande::retablir})
        m->addAction(c.action(x));
    m->addSeparator();
    for (Commande x : {Commande::couper, Commande::copier, Commande::coller, Commande::toutSelectionner})
        m->addAction(c.action(x));
    m->addSeparator();
    m->addAction(c.action(Commande::rechercher));
}

void menuAffichage(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("&Affichage"));
    m->addSection(texte("Disposition"));
    auto *groupe = new QActionGroup(m);
    Reglages &r = Reglages::partages();
    for (DispositionInterface d : DispositionsInterface::tous()) {
        QAction *a = m->addAction(d == DispositionInterface::colonne ? texte("Colonne de réglages")
                                                                     : texte("Barre classique"));
        a->setCheckable(true);
        a->setChecked(r.disposition() == d);
        groupe->addAction(a);
        QObject::connect(a, &QAction::triggered, a, [d] { Reglages::partages().setDisposition(d); });
        QObject::connect(&r, &Reglages::dispositionChanged, a, [a, d](DispositionInterface v) { a->setChecked(v == d); });
    }
    m->addSeparator();
}

void menuFormat(QMainWindow *fenetre, Commandes &c)
{
    using C = Commande;
    QMenu *m = menuCommandes(fenetre, texte("F&ormat"), c);
    m->setEnabled(c.editeur() != nullptr);
    const auto mettre = [&c](QMenu *menu, std::initializer_list<Commande> commandes) {
        for (Commande x : commandes)
            menu->addAction(c.action(x));
    };
    mettre(m, {C::gras, C::italique, C::souligne});
    m->addSeparator();
    QMenu *style = m->addMenu(texte("Style"));
    mettre(style, {C::styleCorps, C::styleTitre, C::styleSousTitre, C::styleTitre1, C::styleTitre2, C::styleTitre3,
                   C::styleCitation});
    mettre(m, {C::augmenterRetrait, C::diminuerRetrait, C::listePuces, C::listeNumeros});
    m->addSeparator();
    mettre(m, {C::sautDePage, C::noteDeBasDePage, C::tableDesMatieres, C::modifierNotes, C::styles, C::blocs});
    QMenu *champ = m->addMenu(texte("En-tête ou pied de page : champ"));
    QObject::connect(champ, &QMenu::aboutToShow, &c, &Commandes::actualiser);
    mettre(champ, {C::champNumeroPage, C::champNombrePages});
    mettre(m, {C::dateDuJour, C::entetePied, C::paragraphe, C::miseEnPage, C::regle});
    QMenu *tableau = m->addMenu(texte("Tableau"));
    mettre(tableau, {C::ligneDessus, C::ligneDessous, C::colonneGauche, C::colonneDroite});
    tableau->addSeparator();
    mettre(tableau, {C::supprimerLigne, C::supprimerColonne, C::supprimerTableau});
    // The submenu applies inside a table only.
    QPointer<QMenu> t(tableau);
    const auto suivreTableau = [t, e = QPointer<Editeur>(c.editeur())] {
        if (t)
            t->setEnabled(e && e->dansTableau());
    };
    suivreTableau();
    if (c.editeur())
        QObject::connect(c.editeur(), &Editeur::dansTableauChanged, tableau, suivreTableau);
    QMenu *interligne = m->addMenu(texte("Interligne"));
    mettre(interligne, {C::interligne1, C::interligne115, C::interligne15, C::interligne2});
    m->addSeparator();
    mettre(m, {C::agrandir, C::reduire, C::tailleReelle});
}

void menuRevision(QMainWindow *fenetre, Commandes &c)
{
    using C = Commande;
    QMenu *m = menuCommandes(fenetre, texte("&Révision"), c);
    m->setEnabled(c.editeur() != nullptr);
    for (C x : {C::suiviModifications, C::accepterIci, C::refuserIci, C::modificationSuivante, C::toutAccepter,
                C::toutRefuser})
        m->addAction(c.action(x));
    m->addSeparator();
    // The new-comment and link sheets show while their flags are set.
    for (C x : {C::nouveauCommentaire, C::panneauCommentaires})
        m->addAction(c.action(x));
    m->addSeparator();
    m->addAction(c.action(C::lien));
}

} // namespace

void installer(QMainWindow *fenetre)
{
    Commandes &c = commandesDe(fenetre);
    menuApplication(fenetre);
    menuFichier(fenetre, c);
    menuEdition(fenetre, c);
    menuAffichage(fenetre);
    menuFormat(fenetre, c);
    menuRevision(fenetre, c);
    auto *retour = new RetourClavier(fenetre->menuBar());
    for (QAction *a : fenetre->menuBar()->actions())
        if (a->menu())
            retour->suivre(a->menu());
    // F10 opens the first menu, as Alt alone takes the keyboard to the bar.
    auto *f10 = new QAction(fenetre);
    f10->setObjectName(QStringLiteral("ouvrirMenus"));
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    f10->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(f10, &QAction::triggered, fenetre, [fenetre] {
        QMenuBar *barre = fenetre->menuBar();
        if (!barre->actions().isEmpty())
            barre->setActiveAction(barre->actions().constFirst());
    });
    fenetre->addAction(f10);
    // Ctrl+Tab and Ctrl+Shift+Tab take the keyboard out of the page (where Tab is a character)
    // to the next or previous control of the window: the bars, the settings column.
    const auto passer = [fenetre](bool suivant, const QList<QKeySequence> &touches) {
        auto *a = new QAction(fenetre);
        a->setObjectName(suivant ? QStringLiteral("controleSuivant") : QStringLiteral("controlePrecedent"));
        a->setShortcuts(touches);
        a->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(a, &QAction::triggered, fenetre, [fenetre, suivant] {
            QWidget *depart = fenetre->focusWidget() ? fenetre->focusWidget() : fenetre;
            QWidget *w = depart;
            do {
                w = suivant ? w->nextInFocusChain() : w->previousInFocusChain();
                // Not the page's own parts (its viewport hands the focus back to it).
                if (w != depart && !depart->isAncestorOf(w) && !w->focusProxy() && w->window() == fenetre
                    && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                    return;
                }
            } while (w && w != depart);
        });
        fenetre->addAction(a);
    };
    passer(true, {QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    passer(false, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
}

QAction *action(QMainWindow *fenetre, const QStringList &chemin)
{
    QList<QAction *> actions = fenetre->menuBar()->actions();
    QAction *trouvee = nullptr;
    for (const QString &titre : chemin) {
        trouvee = nullptr;
        for (QAction *a : actions) {
            QString t = a->text();
            t.remove(QLatin1Char('&'));
            if (t == titre) {
                trouvee = a;
                break;
            }
        }
        if (!trouvee)
            return nullptr;
        actions = trouvee->menu() ? trouvee->menu()->actions() : QList<QAction *>();
    }
    return trouvee;
}

} // namespace Menus
