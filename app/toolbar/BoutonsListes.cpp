/*
 * Builds the list toggles and the zoom row, and fills the bar's insertion, shape and table menus.
 * Buttons and most menu items are fronts for the editor's Commandes, tied with lierAction or added
 * with entree; the library's blocks and the image pickers have no command here and call a function
 * instead. ContenuInserer::remplir is the main path: it nests the shape and new-table fillers as
 * submenus and adds one for the blocks, which rebuilds itself each time it is shown. The row
 * constructors need a non-null editor, whereas the fillers accept null and then add no command.
 */
#include "app/toolbar/BoutonsListes.h"

#include "app/toolbar/Commandes.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/home/Bibliotheque.h"
#include "app/theme/ControlesTheme.h"

#include "kit/BramwelUI/Hints.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <cmath>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Barre", francais);
}

// Lays w out as a tight row: no margins, 4 points between buttons, and a fixed size policy so that
// spare width in the bar does not stretch it.
QHBoxLayout *rangee(QWidget *w)
{
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

// A menu item calling f on the editor while it lives.
QAction *commande(QMenu &menu, const QString &titre, Editeur *editeur, std::function<void(Editeur &)> f)
{
    QAction *a = menu.addAction(titre);
    // The menu can outlive the editor, so the item holds it weakly and a click then does nothing.
    QPointer<Editeur> e(editeur);
    // The item is its own context object: when the menu deletes it, the connection and the copy of
    // f go too.
    QObject::connect(a, &QAction::triggered, a, [e, f] {
        if (e)
            f(*e);
    });
    return a;
}

} // namespace

// ---- BoutonsListes ------------------------------------------------------------------------------

BoutonsListes::BoutonsListes(Editeur *editeur, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boutonsListes"));
    auto *l = rangee(this);
    Commandes &c = Commandes::de(*editeur);
    // The hint is given no shortcut here, unlike those of the zoom buttons.
    const auto bascule = [&](Commande commande, const char *symbole, const char *detail) {
        QAction *a = c.action(commande);
        auto *b = new BasculeZephane(QString::fromLatin1(symbole), a->text(), this);
        BramwelUI::hint(b, a->text(), texte(detail));
        lierAction(b, a);
        l->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_puces = bascule(Commande::listePuces, "list.bullet",
                      "Met les paragraphes choisis en liste à puces. Une seconde fois : retire la liste.");
    m_numeros = bascule(Commande::listeNumeros, "list.number",
                        "Numérote les paragraphes choisis : 1, 2, 3… Une seconde fois : retire la liste.");
}

// ---- BoutonsZoom --------------------------------------------------------------------------------

QString BoutonsZoom::pourcentage(double zoom)
{
    // Only %1 is a placeholder; the second percent sign stays as text. A zoom of 1.25 gives 125
    // and so "125 %", and 0.333 gives "33 %".
    return texte("%1 %").arg(std::lround(zoom * 100));
}

BoutonsZoom::BoutonsZoom(Editeur *editeur, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boutonsZoom"));
    auto *l = rangee(this);
    QPointer<Editeur> e(editeur);
    Commandes &c = Commandes::de(*editeur);
    // Takes a button already made, because the middle one is a text button and the others are
    // icons. Titles are passed in rather than read from the action, but the shortcut still comes
    // from it.
    const auto bouton = [&](QAbstractButton *b, Commande commande, const char *titre, const char *detail) {
        QAction *a = c.action(commande);
        BramwelUI::hint(b, texte(titre), texte(detail), Commandes::texteRaccourci(a));
        lierAction(b, a);
        l->addWidget(b, 0, Qt::AlignVCenter);
    };
    m_reduire = new BramwelUI::IconButton(QStringLiteral("minus.magnifyingglass"), texte("Réduire"),
                                          BramwelUI::IconButtonStyle::standard(), this);
    bouton(m_reduire, Commande::reduire, "Réduire", "Montre les pages en plus petit.");
    // The first label is read straight from the editor, since zoomChanged only reports later
    // changes.
    m_reel = new BoutonTexte(pourcentage(editeur->zoom()), this);
    m_reel->setObjectName(QStringLiteral("zoomReel"));
    bouton(m_reel, Commande::tailleReelle, "Taille réelle", "Revient à 100 %.");
    m_agrandir = new BramwelUI::IconButton(QStringLiteral("plus.magnifyingglass"), texte("Agrandir"),
                                           BramwelUI::IconButtonStyle::standard(), this);
    bouton(m_agrandir, Commande::agrandir, "Agrandir", "Montre les pages en plus grand.");
    // The text follows the editor's zoom, so it stays right whether the change came from these
    // buttons or from elsewhere. The button row is the context object, which ends the connection
    // with it.
    connect(editeur, &Editeur::zoomChanged, this, [this, e] {
        if (e)
            m_reel->setText(pourcentage(e->zoom()));
    });
}

// ---- menu contents ------------------------------------------------------------------------------

namespace ContenuFormes {

void remplir(QMenu &menu, Editeur *editeur)
{
    // Without an editor there are no commands to list, and the menu is left as it was.
    if (!editeur)
        return;
    Commandes &c = Commandes::de(*editeur);
    for (Commande x : {Commande::formeRectangle, Commande::formeRectangleArrondi, Commande::formeEllipse,
                       Commande::formeLigne, Commande::formeFleche})
        c.entree(menu, x);
}

} // namespace ContenuFormes

namespace ContenuTableaux {

void remplir(QMenu &menu, Editeur *editeur)
{
    if (!editeur)
        return;
    Commandes &c = Commandes::de(*editeur);
    for (Commande x : {Commande::tableau2x2, Commande::tableau3x3, Commande::tableau4x3, Commande::tableau5x4})
        c.entree(menu, x);
}

} // namespace ContenuTableaux

namespace ContenuTableauCourant {

void remplir(QMenu &menu, Editeur *editeur)
{
    if (!editeur)
        return;
    using C = Commande;
    Commandes &c = Commandes::de(*editeur);
    // Three groups set apart by separators: adding rows and columns, then deleting, then merging
    // and splitting cells. The deletions are kept together so that they do not sit among the
    // additions.
    for (C x : {C::ligneDessus, C::ligneDessous, C::colonneGauche, C::colonneDroite})
        c.entree(menu, x);
    menu.addSeparator();
    for (C x : {C::supprimerLigne, C::supprimerColonne, C::supprimerTableau})
        c.entree(menu, x);
    menu.addSeparator();
    for (C x : {C::fusionnerCases, C::scinderCase})
        c.entree(menu, x);
}

} // namespace ContenuTableauCourant

namespace ContenuInserer {

// Items are appended to whatever the menu already holds, so a caller refilling the same menu must
// clear it first. The two callbacks may be empty.
void remplir(QMenu &menu, Editeur *editeur, std::function<void()> choixImage, std::function<void()> choixImageFlottante)
{
    // The image items come before the test for an editor, as they depend on the callbacks alone.
    // The plain "Image…" opens the floating picker, which is the second callback; the next item
    // opens the inline one.
    QAction *image = menu.addAction(texte("Image…"));
    // Calling an empty std::function throws, hence the test inside the slot.
    QObject::connect(image, &QAction::triggered, image, [choixImageFlottante] {
        if (choixImageFlottante)
            choixImageFlottante();
    });
    QAction *dansTexte = menu.addAction(texte("Image dans le texte (suit les lignes)…"));
    QObject::connect(dansTexte, &QAction::triggered, dansTexte, [choixImage] {
        if (choixImage)
            choixImage();
    });
    // No image-creation service on this platform: "Créer une image…" is not offered.
    if (!editeur)
        return;
    using C = Commande;
    Commandes &c = Commandes::de(*editeur);
    c.actualiser();
    c.entree(menu, C::zoneDeTexte);
    QMenu *formes = menu.addMenu(texte("Forme"));
    // Filled at once, along with the parent menu; only the blocks below are read again when their
    // submenu opens.
    ContenuFormes::remplir(*formes, editeur);
    // The blocks of the shared library, read again each time the submenu opens.
    QMenu *blocs = menu.addMenu(texte("Blocs"));
    const auto remplirBlocs = [blocs, editeur] {
        // Clearing also deletes the old items, as the submenu owns them, so repeated openings do
        // not pile up duplicates.
        blocs->clear();
        for (const Bloc &bloc : Bibliotheque::partagee().blocs()) {
            // A copy, because replace changes the string in place. A lone & in a menu title marks
            // a shortcut letter, so "Notes & sources" must become "Notes && sources" to show
            // properly. The unescaped name is what insererBloc receives, and the lambda copies it
            // with the content since bloc lasts for one pass of the loop only.
            QString titre = bloc.nom;
            commande(*blocs, titre.replace(QLatin1Char('&'), QStringLiteral("&&")), editeur,
                     [nom = bloc.nom, contenu = bloc.contenu](Editeur &e) { e.insererBloc(nom, contenu); });
        }
        blocs->addSeparator();
        // Added outside the loop, so this entry is there even when the library has no blocks.
        commande(*blocs, texte("Enregistrer la sélection, gérer les blocs…"), editeur,
                 [](Editeur &e) { e.setEditionBlocs(true); });
    };
    // Filled once now, so the submenu has its items before its first opening; aboutToShow then
    // refreshes them.
    remplirBlocs();
    QObject::connect(blocs, &QMenu::aboutToShow, blocs, remplirBlocs);
    menu.addSeparator();
    QMenu *tableaux = menu.addMenu(texte("Tableau"));
    ContenuTableaux::remplir(*tableaux, editeur);
    c.entree(menu, C::sautDePage);
    // Read while the menu is being filled: a one-column document has no column break item, and a
    // change in the column count shows at the next filling.
    if (editeur->manuscrit()->colonnes() >= 2)
        c.entree(menu, C::sautDeColonne);
    c.entree(menu, C::lien);
    c.entree(menu, C::dateDuJour);
    // The wording given here replaces the command's own title for this menu.
    c.entree(menu, C::tableDesMatieres, texte("Table des matières (ou la mettre à jour)"));
    menu.addSeparator();
    c.entree(menu, C::noteDeBasDePage);
    c.entree(menu, C::modifierNotes);
    c.entree(menu, C::nouveauCommentaire, texte("Commentaire…"));
    c.entree(menu, C::entetePied);
}

} // namespace ContenuInserer
