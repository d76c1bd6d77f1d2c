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
#include "app/layout/BarreRecherche.h"
#include "app/layout/SortiePDF.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/ZoneTexte.h"
#include "platform/ui/TextView.h"
#include "platform/ui/DocumentController.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTextDocument>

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

// The editor of the window's document; null for a window without one.
Editeur *editeurDe(QMainWindow *fenetre)
{
    auto *v = qobject_cast<VueDocument *>(fenetre);
    return v ? v->editeur() : nullptr;
}

// The text view that has the keyboard in the window's pages (a column, or a header or footer
// being edited in place), else the editor's active column.
TextView *vueTexteActive(Editeur *e)
{
    if (!e)
        return nullptr;
    if (QGraphicsScene *scene = e->paginateur()->vueFeuilles())
        if (QGraphicsItem *item = scene->focusItem())
            if (auto *vue = dynamic_cast<TextView *>(item->toGraphicsObject()))
                return vue;
    return e->zoneActive();
}

// An action of the menu; without an operation it stays disabled (the command is not there yet).
QAction *ajouter(QMenu *menu, const QString &titre, const QKeySequence &raccourci, std::function<void()> operation)
{
    QAction *a = menu->addAction(titre);
    a->setShortcut(raccourci);
    a->setShortcutContext(Qt::WindowShortcut);
    if (operation)
        QObject::connect(a, &QAction::triggered, a, [operation] { operation(); });
    else
        a->setEnabled(false);
    return a;
}

// An action on the window's editor: disabled in a window without one.
QAction *surEditeur(QMenu *menu, QMainWindow *fenetre, const QString &titre, const QKeySequence &raccourci,
                    std::function<void(Editeur &)> operation)
{
    QPointer<Editeur> e(editeurDe(fenetre));
    std::function<void()> f;
    if (e && operation)
        f = [e, operation] {
            if (e)
                operation(*e);
        };
    return ajouter(menu, titre, raccourci, f);
}

void menuApplication(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(QStringLiteral("Velmora"));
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

void menuFichier(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("Fichier"));
    ajouter(m, texte("Nouveau"), QKeySequence(Qt::CTRL | Qt::Key_N), [] {
        if (controleur())
            controleur()->newDocument();
    });

    QMenu *modeles = m->addMenu(texte("Nouveau à partir d’un modèle"));
    for (const Modele::Famille &f : Modele::Famille::allCases()) {
        modeles->addSection(f.titre());
        for (const Modele &modele : f.modeles())
            ajouter(modeles, modele.titre(), {}, [modele] { ouvrirModele(modele); });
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
        for (const QString &chemin : controleur()->recentDocuments()) {
            if (!QFileInfo::exists(chemin))
                continue;
            ajouter(recents, QFileInfo(chemin).fileName(), {}, [chemin] {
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
    const auto surDocument = [doc](void (DocumentController::*f)(Document *, DocumentController::Done)) {
        return doc ? std::function<void()>([doc, f] {
            if (doc && controleur())
                (controleur()->*f)(doc, {});
        })
                   : std::function<void()>();
    };
    ajouter(m, texte("Fermer"), QKeySequence(Qt::CTRL | Qt::Key_W),
            doc ? std::function<void()>([doc] {
                if (doc && controleur())
                    controleur()->closeDocument(doc);
            })
                : std::function<void()>([fenetre] { fenetre->close(); }));
    ajouter(m, texte("Enregistrer"), QKeySequence(Qt::CTRL | Qt::Key_S), surDocument(&DocumentController::saveDocument));
    ajouter(m, texte("Enregistrer sous…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            surDocument(&DocumentController::saveDocumentAs));
    surEditeur(m, fenetre, texte("Exporter en PDF…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
               [](Editeur &e) { SortiePDF::exporterPDF(*e.paginateur()); });
    m->addSeparator();
    surEditeur(m, fenetre, texte("Imprimer…"), QKeySequence(Qt::CTRL | Qt::Key_P),
               [](Editeur &e) { SortiePDF::imprimer(*e.paginateur()); });
}

void menuEdition(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("Édition"));
    auto *vue = qobject_cast<VueDocument *>(fenetre);
    QPointer<UndoManager> annulation(vue ? vue->document().undoManager() : nullptr);
    QAction *annuler = surEditeur(m, fenetre, texte("Annuler"), QKeySequence(Qt::CTRL | Qt::Key_Z), [](Editeur &e) {
        if (TextView *t = vueTexteActive(&e))
            t->undo();
    });
    QAction *retablir = surEditeur(m, fenetre, texte("Rétablir"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   [](Editeur &e) {
                                       if (TextView *t = vueTexteActive(&e))
                                           t->redo();
                                   });
    if (annulation) {
        const auto titres = [annulation, annuler, retablir] {
            if (!annulation)
                return;
            annuler->setText(annulation->undoMenuItemTitle());
            annuler->setEnabled(annulation->canUndo());
            retablir->setText(annulation->redoMenuItemTitle());
            retablir->setEnabled(annulation->canRedo());
        };
        QObject::connect(annulation, &UndoManager::changed, annuler, titres);
        titres();
    }
    m->addSeparator();
    const auto surTexte = [&](const char *titre, QKeySequence::StandardKey touche, void (TextView::*f)()) {
        QAction *a = surEditeur(m, fenetre, texte(titre), QKeySequence(touche), [f](Editeur &e) {
            if (TextView *t = vueTexteActive(&e))
                (t->*f)();
        });
        return a;
    };
    surTexte("Couper", QKeySequence::Cut, &TextView::cut);
    surTexte("Copier", QKeySequence::Copy, &TextView::copy);
    surTexte("Coller", QKeySequence::Paste, &TextView::paste);
    surTexte("Tout sélectionner", QKeySequence::SelectAll, &TextView::selectAll);
    m->addSeparator();
    auto *vuePages = vue ? vue->pages() : nullptr;
    ajouter(m, texte("Rechercher…"), QKeySequence(Qt::CTRL | Qt::Key_F),
            vuePages && vuePages->barreRecherche()
                ? std::function<void()>([b = QPointer<BarreRecherche>(vuePages->barreRecherche())] {
                      if (b)
                          b->ouvrir();
                  })
                : std::function<void()>());
}

void menuAffichage(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("Affichage"));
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

void menuFormat(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("Format"));
    Editeur *e = editeurDe(fenetre);
    m->setEnabled(e != nullptr);

    surEditeur(m, fenetre, texte("Gras"), QKeySequence(Qt::CTRL | Qt::Key_B), [](Editeur &e) {
        e.basculerTrait(texte("Gras"), Editeur::Trait::gras, e.gras());
    });
    surEditeur(m, fenetre, texte("Italique"), QKeySequence(Qt::CTRL | Qt::Key_I), [](Editeur &e) {
        e.basculerTrait(texte("Italique"), Editeur::Trait::italique, e.italique());
    });
    surEditeur(m, fenetre, texte("Souligné"), QKeySequence(Qt::CTRL | Qt::Key_U),
               [](Editeur &e) { e.basculerSouligne(texte("Souligné"), e.souligne()); });
    m->addSeparator();

    // Commands whose editor operation or sheet is still to come stay disabled.
    QMenu *style = m->addMenu(texte("Style"));
    int position = 0;
    for (const StyleParagraphe &s : StyleParagraphe::allCases())
        ajouter(style, s.nom(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_0 + position++)), {});
    ajouter(m, texte("Augmenter le retrait"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight), {});
    ajouter(m, texte("Diminuer le retrait"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), {});
    ajouter(m, texte("Liste à puces"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), {});
    ajouter(m, texte("Liste numérotée"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), {});
    m->addSeparator();
    surEditeur(m, fenetre, texte("Saut de page"), QKeySequence(Qt::CTRL | Qt::Key_Return),
               [](Editeur &e) { e.insererSautDePage(); });
    surEditeur(m, fenetre, texte("Note de bas de page…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F),
               [](Editeur &e) { e.setNoteEnCours(QString()); });
    surEditeur(m, fenetre, texte("Table des matières"), {}, [](Editeur &e) { e.insererTableDesMatieres(); });
    surEditeur(m, fenetre, texte("Modifier les notes…"), {}, [](Editeur &e) { e.setEditionNotes(true); });
    surEditeur(m, fenetre, texte("Styles…"), {}, [](Editeur &e) { e.setEditionStyles(true); });
    surEditeur(m, fenetre, texte("Blocs…"), {}, [](Editeur &e) { e.setEditionBlocs(true); });
    QMenu *champ = m->addMenu(texte("En-tête ou pied de page : champ"));
    surEditeur(champ, fenetre, texte("Numéro de page"), {}, [](Editeur &e) { e.insererChamp(false); });
    surEditeur(champ, fenetre, texte("Nombre de pages"), {}, [](Editeur &e) { e.insererChamp(true); });
    surEditeur(m, fenetre, texte("Date du jour"), {}, [](Editeur &e) { e.insererDate(); });
    surEditeur(m, fenetre, texte("En-tête et pied de page…"), {}, [](Editeur &e) { e.setEditionEntetePied(true); });
    surEditeur(m, fenetre, texte("Paragraphe…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
               [](Editeur &e) { e.setEditionParagraphe(true); });
    surEditeur(m, fenetre, texte("Mise en page…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               [](Editeur &e) { e.setEditionMiseEnPage(true); });
    QAction *regle = surEditeur(m, fenetre, texte("Masquer la règle"), QKeySequence(Qt::CTRL | Qt::Key_R),
                                [](Editeur &e) { e.setRegleVisible(!e.regleVisible()); });
    if (e) {
        const auto titre = [regle, e = QPointer<Editeur>(e)] {
            if (e)
                regle->setText(e->regleVisible() ? texte("Masquer la règle") : texte("Afficher la règle"));
        };
        QObject::connect(e, &Editeur::regleVisibleChanged, regle, titre);
        titre();
    }
    QMenu *tableau = m->addMenu(texte("Tableau"));
    for (const char *t : {"Ajouter une ligne au-dessus", "Ajouter une ligne en dessous", "Ajouter une colonne à gauche",
                          "Ajouter une colonne à droite"})
        ajouter(tableau, texte(t), {}, {});
    tableau->addSeparator();
    for (const char *t : {"Supprimer la ligne", "Supprimer la colonne", "Supprimer le tableau"})
        ajouter(tableau, texte(t), {}, {});
    tableau->setEnabled(false);
    QMenu *interligne = m->addMenu(texte("Interligne"));
    for (const char *t : {"1", "1,15", "1,5", "2"})
        ajouter(interligne, QString::fromUtf8(t), {}, {});
    m->addSeparator();
    surEditeur(m, fenetre, texte("Agrandir"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
               [](Editeur &e) { e.changerZoom(e.zoom() * 1.2); });
    surEditeur(m, fenetre, texte("Réduire"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
               [](Editeur &e) { e.changerZoom(e.zoom() / 1.2); });
    surEditeur(m, fenetre, texte("Taille réelle"), QKeySequence(Qt::CTRL | Qt::Key_0),
               [](Editeur &e) { e.changerZoom(1.0); });
}

void menuRevision(QMainWindow *fenetre)
{
    QMenu *m = fenetre->menuBar()->addMenu(texte("Révision"));
    Editeur *e = editeurDe(fenetre);
    m->setEnabled(e != nullptr);
    QAction *suivi = surEditeur(m, fenetre, texte("Suivre les modifications"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
                                [](Editeur &e) { e.setSuiviModifications(!e.suiviModifications()); });
    if (e) {
        const auto titre = [suivi, e = QPointer<Editeur>(e)] {
            if (e)
                suivi->setText(e->suiviModifications() ? texte("Arrêter le suivi des modifications")
                                                       : texte("Suivre les modifications"));
        };
        QObject::connect(e, &Editeur::suiviModificationsChanged, suivi, titre);
        titre();
    }
    surEditeur(m, fenetre, texte("Accepter la modification ici"), {},
               [](Editeur &e) { e.accepterOuRefuserAuCurseur(true); });
    surEditeur(m, fenetre, texte("Refuser la modification ici"), {},
               [](Editeur &e) { e.accepterOuRefuserAuCurseur(false); });
    surEditeur(m, fenetre, texte("Modification suivante"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Apostrophe),
               [](Editeur &e) { e.modificationSuivante(); });
    surEditeur(m, fenetre, texte("Tout accepter"), {},
               [](Editeur &e) { e.accepterOuRefuserModifications(true, Range(), true); });
    surEditeur(m, fenetre, texte("Tout refuser"), {},
               [](Editeur &e) { e.accepterOuRefuserModifications(false, Range(), true); });
    m->addSeparator();
    // The new-comment and link sheets show while their flags are set.
    surEditeur(m, fenetre, texte("Nouveau commentaire…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M),
               [](Editeur &e) { e.setNouveauCommentaire(true); });
    QAction *panneau = surEditeur(m, fenetre, texte("Afficher les commentaires"), {},
                                  [](Editeur &e) { e.setPanneauCommentaires(!e.panneauCommentaires()); });
    if (e) {
        const auto titre = [panneau, e = QPointer<Editeur>(e)] {
            if (e)
                panneau->setText(e->panneauCommentaires() ? texte("Masquer les commentaires")
                                                          : texte("Afficher les commentaires"));
        };
        QObject::connect(e, &Editeur::panneauCommentairesChanged, panneau, titre);
        titre();
    }
    m->addSeparator();
    surEditeur(m, fenetre, texte("Lien…"), QKeySequence(Qt::CTRL | Qt::Key_K), [](Editeur &e) { e.setEditionLien(true); });
}

} // namespace

void installer(QMainWindow *fenetre)
{
    menuApplication(fenetre);
    menuFichier(fenetre);
    menuEdition(fenetre);
    menuAffichage(fenetre);
    menuFormat(fenetre);
    menuRevision(fenetre);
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
