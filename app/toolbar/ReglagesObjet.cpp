/*
 * Builds the pane for the selected floating object and keeps it in step with the editor. Choices
 * go out in two ways: wrapping, crop, retouch and colours call the editor, while stacking order
 * and deletion trigger the document's shared commands. What the pane shows comes back through
 * actualiser(), run once at the end of construction and then on the editor's selection and state
 * signals. The image section and the colour section are both built up front; actualiser() shows
 * the one that suits the object's content and hides the other.
 */
#include "app/toolbar/ReglagesObjet.h"

#include "app/editor/Editeur.h"
#include "app/layout/VueFeuilles.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/GrillePastilles.h"
#include "app/toolbar/ReglagesImage.h"
#include "app/toolbar/Rubrique.h"

#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString texte(const char *francais)
{
    // This pane shares the "Barre" translation context with the image and table panes, so
    // identical French strings there have a single translation.
    return QCoreApplication::translate("Barre", francais);
}

using Habillage = ObjetFlottant::Habillage;

// A section of the pane that holds several cards, 12 points apart like the pane's own.
QVBoxLayout *section(QWidget *w)
{
    // Passing the widget to the constructor installs the layout on it, so the caller only has to
    // fill what is returned.
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    return l;
}

} // namespace

ReglagesObjet::ReglagesObjet(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesObjet"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);
    QPointer<Editeur> e(&editeur);

    // ---- wrapping
    auto *habillage = new Rubrique(texte("Habillage"), this);
    // The identifiers are the enum's integer values, which the handler below casts back to
    // Habillage. The starting choice is provisional: actualiser() puts the object's own wrapping
    // in its place before the constructor returns.
    m_habillage = new ChoixPilule({{int(Habillage::autour), texte("Autour")},
                                   {int(Habillage::devant), texte("Devant")},
                                   {int(Habillage::derriere), texte("Derrière")}},
                                  int(Habillage::autour), Zephane::fondDoux(), habillage);
    m_habillage->setObjectName(QStringLiteral("habillage"));
    m_habillage->setAccessibleName(texte("Habillage"));
    connect(m_habillage, &ChoixPilule::selectionDemandee, this, [e](const QVariant &v) {
        // The action name is looked up at the moment of the change.
        if (e)
            e->changerHabillage(texte("Habillage"), Habillage(v.toInt()));
    });
    habillage->contenu()->addWidget(m_habillage);
    m_pile->addWidget(habillage);

    // ---- a floating image: crop and retouch
    m_sectionImage = new QWidget(this);
    QVBoxLayout *image = section(m_sectionImage);
    auto *recadrage = new Rubrique(texte("Image"), m_sectionImage);
    // The crop goes through the editor's sheet view, which is asked for at the click and not
    // stored here.
    m_rogner = new ActionColonne(texte("Rogner"), [e] {
        if (e)
            e->feuilles()->rognerObjetSelectionne();
    }, recadrage);
    recadrage->contenu()->addWidget(m_rogner, 0, Qt::AlignLeft);
    auto *aide = new BramwelUI::KitLabel(texte("Ou double-cliquez sur l'image, puis tirez ses bords."), 13, 400,
                                         BramwelUI::Color::textSecondary(), recadrage);
    aide->setWordWrap(true);
    recadrage->contenu()->addWidget(aide);
    image->addWidget(recadrage);
    // The same section as in the inline image's pane. It follows the running retouch by its own
    // connection to the editor, so actualiser() below has nothing to do for it.
    m_retouche = new RubriqueRetouche(editeur, m_sectionImage);
    image->addWidget(m_retouche);
    m_pile->addWidget(m_sectionImage);

    // ---- a text box or a shape: fill and outline
    m_sectionCouleurs = new QWidget(this);
    QVBoxLayout *couleurs = section(m_sectionCouleurs);
    // Makes one colour grid. The helper captures by reference because it is used only inside this
    // constructor; the callback it hands to the grid runs later and so captures by value. That
    // includes the bare pointer titre, which must be a string literal to outlive the call. The
    // member pointer tells the two grids apart: the same code calls changerRemplissage for one and
    // changerContour for the other.
    const auto grille = [&](const char *titre, const char *detail, const std::optional<QColor> &actuelle,
                            const char *aucune,
                            void (Editeur::*changer)(const QString &, const std::optional<QColor> &)) {
        auto *g = new GrillePastilles(texte(titre), Nuancier::fonds(), texte(detail), actuelle, texte(aucune), true, true,
                                      [e, titre, changer](const std::optional<QColor> &c) {
                                          // The title is translated again at each choice, so the
                                          // name given to the editor follows the language in force
                                          // then. QPointer has no ->* operator, hence the explicit
                                          // dereference before the member pointer.
                                          if (e)
                                              ((*e).*changer)(texte(titre), c);
                                      },
                                      m_sectionCouleurs);
        g->setGarde(&editeur);
        couleurs->addWidget(g);
        return g;
    };
    m_remplissage = grille("Remplissage", "Couleur de l'intérieur de l'objet.", editeur.remplissageObjetActif(),
                           "Sans remplissage", &Editeur::changerRemplissage);
    m_remplissage->setObjectName(QStringLiteral("remplissage"));
    m_contour = grille("Contour", "Couleur du trait autour de l'objet.", editeur.contourObjetActif(), "Sans contour",
                       &Editeur::changerContour);
    m_contour->setObjectName(QStringLiteral("contour"));
    m_pile->addWidget(m_sectionCouleurs);

    // ---- stacking order
    auto *ordre = new Rubrique(texte("Ordre"), this);
    m_premierPlan = new PiluleLigne(texte("Premier plan"), false);
    m_arrierePlan = new PiluleLigne(texte("Arrière-plan"), false);
    // The buttons trigger the document's commands (shown while an object is selected, they
    // keep their own enabled state).
    Commandes &commandes = Commandes::de(editeur);
    // Returns a click handler for one command. The QPointer is copied into each handler, so it
    // does not depend on this constructor's locals, and a click after the commands' destruction
    // does nothing. The action itself is looked up at the click.
    const auto declencher = [c = QPointer<Commandes>(&commandes)](Commande x) {
        return [c, x] {
            if (c)
                c->action(x)->trigger();
        };
    };
    // Both stacking pills get the same treatment; a further one needs only another pair here and a
    // place in the row below.
    for (auto [b, x] : {std::pair{m_premierPlan, Commande::premierPlan}, std::pair{m_arrierePlan, Commande::arrierePlan}}) {
        b->setAccessibleName(b->text());
        connect(b, &QAbstractButton::clicked, this, declencher(x));
    }
    ordre->contenu()->addWidget(new BramwelUI::ButtonRow({m_premierPlan, m_arrierePlan}, ordre));
    m_pile->addWidget(ordre);

    // ---- deletion
    m_supprimer = new PiluleLigne(texte("Supprimer l'objet"), false, this);
    m_supprimer->setObjectName(QStringLiteral("supprimerObjet"));
    m_supprimer->setAccessibleName(m_supprimer->text());
    m_supprimer->setSymbol(QStringLiteral("trash"));
    m_supprimer->setDestructive(true);
    connect(m_supprimer, &QAbstractButton::clicked, this, declencher(Commande::supprimerObjet));
    m_pile->addWidget(m_supprimer, 0, Qt::AlignLeft);

    // Another object selected, or the selected one changed (by this pane, an undo, the mouse:
    // read again with the editor's state, after a command, else in the update pass after the
    // edit).
    for (auto signal : {&Editeur::objetSelectionneChanged, &Editeur::etatActualise})
        connect(&editeur, signal, this, &ReglagesObjet::actualiser);
    // The first reading: an object may already be selected when the pane is made, and no signal
    // would announce it.
    actualiser();
}

// Reads the editor again and writes only to the pane's controls. It takes no account of which
// signal called it, so selection changes, undo and edits share one path. A missing object is a
// normal case.
void ReglagesObjet::actualiser()
{
    const std::optional<ObjetFlottant> objet = m_editeur.objetActif();
    // Set only when it differs, so that the capsule does not start a slide to where it is.
    const QVariant habillage = int(objet ? objet->habillage : Habillage::autour);
    // Without an object the comparison is made with Autour, the same value the chooser was built
    // with.
    if (m_habillage->selection() != habillage)
        m_habillage->setSelection(habillage);
    // False also when nothing is selected. The colour section therefore tests the object as well:
    // no object hides both sections, an image shows the first, anything else the second.
    const bool image = objet && std::holds_alternative<ObjetFlottant::ContenuImage>(objet->contenu);
    m_sectionImage->setVisible(image);
    m_sectionCouleurs->setVisible(objet && !image);
    // The grids are updated even while their section is hidden, so they are already right when a
    // text box or a shape is selected next.
    m_remplissage->setChoisie(m_editeur.remplissageObjetActif());
    m_contour->setChoisie(m_editeur.contourObjetActif());
}
