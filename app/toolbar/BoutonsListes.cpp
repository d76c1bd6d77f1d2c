#include "app/toolbar/BoutonsListes.h"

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
    QPointer<Editeur> e(editeur);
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
    QPointer<Editeur> e(editeur);
    const auto bascule = [&](const char *titre, const char *symbole, const char *detail, bool numerotee) {
        auto *b = new BasculeZephane(QString::fromLatin1(symbole), texte(titre), this);
        BramwelUI::hint(b, texte(titre), texte(detail));
        lierBascule(
            b, editeur, {&Editeur::listeActiveChanged},
            [e, numerotee] { return e && e->listeActive() == numerotee; },
            [e, numerotee] {
                if (e)
                    e->basculerListe(numerotee);
            });
        l->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_puces = bascule("Liste à puces", "list.bullet",
                      "Met les paragraphes choisis en liste à puces. Une seconde fois : retire la liste.", false);
    m_numeros = bascule("Liste numérotée", "list.number",
                        "Numérote les paragraphes choisis : 1, 2, 3… Une seconde fois : retire la liste.", true);
}

// ---- BoutonsZoom --------------------------------------------------------------------------------

QString BoutonsZoom::pourcentage(double zoom)
{
    return texte("%1 %").arg(std::lround(zoom * 100));
}

BoutonsZoom::BoutonsZoom(Editeur *editeur, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boutonsZoom"));
    auto *l = rangee(this);
    QPointer<Editeur> e(editeur);
    m_reduire = new BramwelUI::IconButton(QStringLiteral("minus.magnifyingglass"), texte("Réduire"),
                                          BramwelUI::IconButtonStyle::standard(), this);
    BramwelUI::hint(m_reduire, texte("Réduire"), texte("Montre les pages en plus petit."), QStringLiteral("⌘−"));
    connect(m_reduire, &QAbstractButton::clicked, this, [e] {
        if (e)
            e->changerZoom(e->zoom() / Pas);
    });
    m_reel = new BoutonTexte(pourcentage(editeur->zoom()), this);
    m_reel->setObjectName(QStringLiteral("zoomReel"));
    BramwelUI::hint(m_reel, texte("Taille réelle"), texte("Revient à 100 %."), QStringLiteral("⌘0"));
    connect(m_reel, &QAbstractButton::clicked, this, [e] {
        if (e)
            e->changerZoom(1.0);
    });
    m_agrandir = new BramwelUI::IconButton(QStringLiteral("plus.magnifyingglass"), texte("Agrandir"),
                                           BramwelUI::IconButtonStyle::standard(), this);
    BramwelUI::hint(m_agrandir, texte("Agrandir"), texte("Montre les pages en plus grand."), QStringLiteral("⌘+"));
    connect(m_agrandir, &QAbstractButton::clicked, this, [e] {
        if (e)
            e->changerZoom(e->zoom() * Pas);
    });
    connect(editeur, &Editeur::zoomChanged, this, [this, e] {
        if (e)
            m_reel->setText(pourcentage(e->zoom()));
    });
    for (QWidget *w : {static_cast<QWidget *>(m_reduire), static_cast<QWidget *>(m_reel),
                       static_cast<QWidget *>(m_agrandir)})
        l->addWidget(w, 0, Qt::AlignVCenter);
}

// ---- menu contents ------------------------------------------------------------------------------

namespace ContenuFormes {

void remplir(QMenu &menu, Editeur *editeur)
{
    using F = ObjetFlottant::Forme;
    const std::pair<const char *, F> formes[] = {{"Rectangle", F::rectangle},
                                                 {"Rectangle arrondi", F::rectangleArrondi},
                                                 {"Ellipse", F::ellipse},
                                                 {"Ligne", F::ligne},
                                                 {"Flèche", F::fleche}};
    for (const auto &[titre, forme] : formes) {
        const F f = forme;
        commande(menu, texte(titre), editeur, [f](Editeur &e) { e.insererForme(f); });
    }
}

} // namespace ContenuFormes

namespace ContenuTableaux {

void remplir(QMenu &menu, Editeur *editeur)
{
    struct Taille {
        QString titre;
        int lignes, colonnes;
    };
    const Taille tailles[] = {{QStringLiteral("2 × 2"), 2, 2},
                              {QStringLiteral("3 × 3"), 3, 3},
                              {texte("4 lignes × 3 colonnes"), 4, 3},
                              {texte("5 lignes × 4 colonnes"), 5, 4}};
    for (const Taille &t : tailles) {
        const int lignes = t.lignes, colonnes = t.colonnes;
        commande(menu, t.titre, editeur, [lignes, colonnes](Editeur &e) { e.insererTableau(lignes, colonnes); });
    }
}

} // namespace ContenuTableaux

namespace ContenuTableauCourant {

void remplir(QMenu &menu, Editeur *editeur)
{
    using Op = Tableaux::Operation;
    const auto operation = [&](const char *titre, Op op) {
        commande(menu, texte(titre), editeur, [op](Editeur &e) { e.modifierTableau(op); });
    };
    operation("Ajouter une ligne au-dessus", Op::ligneDessus);
    operation("Ajouter une ligne en dessous", Op::ligneDessous);
    operation("Ajouter une colonne à gauche", Op::colonneGauche);
    operation("Ajouter une colonne à droite", Op::colonneDroite);
    menu.addSeparator();
    operation("Supprimer la ligne", Op::supprimerLigne);
    operation("Supprimer la colonne", Op::supprimerColonne);
    commande(menu, texte("Supprimer le tableau"), editeur, [](Editeur &e) { e.supprimerTableau(); });
    menu.addSeparator();
    commande(menu, texte("Fusionner les cases sélectionnées"), editeur, [](Editeur &e) { e.fusionnerCases(); });
    commande(menu, texte("Scinder la case"), editeur, [](Editeur &e) { e.scinderCase(); });
}

} // namespace ContenuTableauCourant

namespace ContenuInserer {

void remplir(QMenu &menu, Editeur *editeur, std::function<void()> choixImage, std::function<void()> choixImageFlottante)
{
    QAction *image = menu.addAction(texte("Image…"));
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
    commande(menu, texte("Zone de texte"), editeur, [](Editeur &e) { e.insererZoneDeTexte(); });
    QMenu *formes = menu.addMenu(texte("Forme"));
    ContenuFormes::remplir(*formes, editeur);
    // The blocks of the shared library, read again each time the submenu opens.
    QMenu *blocs = menu.addMenu(texte("Blocs"));
    const auto remplirBlocs = [blocs, editeur] {
        blocs->clear();
        for (const Bloc &bloc : Bibliotheque::partagee().blocs()) {
            QString titre = bloc.nom;
            commande(*blocs, titre.replace(QLatin1Char('&'), QStringLiteral("&&")), editeur,
                     [nom = bloc.nom, contenu = bloc.contenu](Editeur &e) { e.insererBloc(nom, contenu); });
        }
        blocs->addSeparator();
        commande(*blocs, texte("Enregistrer la sélection, gérer les blocs…"), editeur,
                 [](Editeur &e) { e.setEditionBlocs(true); });
    };
    remplirBlocs();
    QObject::connect(blocs, &QMenu::aboutToShow, blocs, remplirBlocs);
    menu.addSeparator();
    QMenu *tableaux = menu.addMenu(texte("Tableau"));
    ContenuTableaux::remplir(*tableaux, editeur);
    commande(menu, texte("Saut de page"), editeur, [](Editeur &e) { e.insererSautDePage(); });
    if (editeur && editeur->manuscrit()->colonnes() >= 2)
        commande(menu, texte("Saut de colonne"), editeur, [](Editeur &e) { e.insererSautDeColonne(); });
    commande(menu, texte("Lien…"), editeur, [](Editeur &e) { e.setEditionLien(true); });
    commande(menu, texte("Date du jour"), editeur, [](Editeur &e) { e.insererDate(); });
    commande(menu, texte("Table des matières (ou la mettre à jour)"), editeur,
             [](Editeur &e) { e.insererTableDesMatieres(); });
    menu.addSeparator();
    commande(menu, texte("Note de bas de page…"), editeur, [](Editeur &e) { e.setNoteEnCours(QString()); });
    commande(menu, texte("Modifier les notes…"), editeur, [](Editeur &e) { e.setEditionNotes(true); });
    commande(menu, texte("Commentaire…"), editeur, [](Editeur &e) { e.setNouveauCommentaire(true); });
    commande(menu, texte("En-tête et pied de page…"), editeur, [](Editeur &e) { e.setEditionEntetePied(true); });
}

} // namespace ContenuInserer
