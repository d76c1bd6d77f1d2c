// The floating-object menu of the bar: its items for a shape and for an image, the wrapping
// with its checkmark, the outline removed from its grid and undone, the order and deletion.

#include "FeuillesFixture.h"

#include "app/sheets/MenuObjet.h"
#include "app/toolbar/GrillePastilles.h"

#include <QBuffer>
#include <QImage>
#include <QMenu>

namespace {

// Fixed ids let the tests select an object and compare list orders by value, without reading ids
// back from the document.
const QUuid Forme = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000f1}"));
const QUuid Image = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000f2}"));

// Encodes an 8×8 red square in memory. The buffer writes into octets, so the array holds the
// finished PNG once save returns.
QByteArray png()
{
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(Qt::red);
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return octets;
}

// The shape comes first in the list and the image second, and the order checks rely on that start.
// Their wrappings differ, autour against devant, so the checkmark shows which object the menu has
// read. The blue outline is the value undo must bring back.
DocumentTexte avecObjets()
{
    DocumentTexte d = documentDe(QStringLiteral("Un paragraphe.\n"));
    ObjetFlottant::ContenuForme forme;
    forme.remplissage = QColor(Qt::yellow);
    forme.trait = QColor(Qt::blue);
    forme.epaisseur = 2;
    d.objets.append(ObjetFlottant(Forme, 0, QRectF(100, 100, 80, 60), ObjetFlottant::Habillage::autour, forme));
    d.objets.append(ObjetFlottant(Image, 0, QRectF(200, 200, 80, 60), ObjetFlottant::Habillage::devant,
                                  ObjetFlottant::ContenuImage{png(), {}}));
    return d;
}

// Lists the top level of the menu: the wrapping choices, such as "Le texte l'entoure", belong
// under "Habillage" and do not appear here.
QStringList titres(QMenu *m)
{
    QStringList l;
    for (QAction *a : m->actions())
        if (!a->isSeparator())
            l << a->text();
    return l;
}

// Ids in list order, from back to front: an object brought to the front ends up last.
QList<QUuid> ordre(Editeur &e)
{
    QList<QUuid> l;
    for (const ObjetFlottant &o : e.manuscrit()->objets())
        l << o.id();
    return l;
}

} // namespace

class MenuObjetTest : public FeuillesTest {};

TEST_F(MenuObjetTest, ItemsFollowTheSelectedObject)
{
    preparer(avecObjets());
    MenuObjet menu(*e);
    menu.construire();
    EXPECT_EQ(titres(menu.menu()), (QStringList{"Habillage", "Remplissage…", "Contour…", "Mettre au premier plan",
                                                "Mettre à l'arrière-plan", "Supprimer"}));
    EXPECT_TRUE(menu.action(QStringLiteral("Le texte l'entoure"))->isChecked()) << "no object: around";
    // Held by value, so it keeps the state from before the two triggers below.
    const QList<ObjetFlottant> avant = e->manuscrit()->objets();
    menu.action(QStringLiteral("Supprimer"))->trigger();
    menu.action(QStringLiteral("Mettre au premier plan"))->trigger();
    EXPECT_EQ(e->manuscrit()->objets(), avant) << "nothing selected, nothing changes";

    e->feuilles()->selectionnerObjet(Image);
    ASSERT_TRUE(fenetres::attendre([&] { return e->objetSelectionne() == Image; }));
    // Built again once the editor reports the new selection, because the items depend on it: for
    // an image, cropping and retouching replace fill and outline.
    menu.construire();
    EXPECT_EQ(titres(menu.menu()), (QStringList{"Habillage", "Rogner", "Améliorer (lumière et couleurs)", "Enlever le fond",
                                                "Mettre au premier plan", "Mettre à l'arrière-plan", "Supprimer"}));
    EXPECT_TRUE(menu.action(QStringLiteral("Devant le texte"))->isChecked());
}

TEST_F(MenuObjetTest, RetouchItemsAreDisabledWhileARetouchRuns)
{
    preparer(avecObjets());
    MenuObjet menu(*e);
    e->feuilles()->selectionnerObjet(Image);
    ASSERT_TRUE(fenetres::attendre([&] { return e->objetSelectionne() == Image; }));
    // Both starting states are tried, so the item is seen going from disabled to enabled and the
    // other way round. With true it is built disabled, becomes enabled when the flag drops, then
    // the flag is put back.
    for (bool enCours : {true, false}) {
        e->setRetoucheEnCours(enCours);
        menu.construire();
        for (const char *titre : {"Améliorer (lumière et couleurs)", "Enlever le fond"}) {
            // Looked up after construire and kept through the toggle, so the second check reads
            // this same action and not one from a new build.
            QAction *a = menu.action(QString::fromUtf8(titre));
            ASSERT_TRUE(a) << titre;
            EXPECT_EQ(a->isEnabled(), !enCours) << titre;
            // The retouch starts or ends while the menu is open: the item follows.
            e->setRetoucheEnCours(!enCours);
            EXPECT_EQ(a->isEnabled(), enCours) << titre;
            e->setRetoucheEnCours(enCours);
        }
    }
}

TEST_F(MenuObjetTest, WrapOutlineOrderAndDeleteAreUndoableSteps)
{
    preparer(avecObjets());
    MenuObjet menu(*e);
    e->feuilles()->selectionnerObjet(Forme);
    ASSERT_TRUE(fenetres::attendre([&] { return e->objetSelectionne() == Forme; }));
    menu.construire();

    menu.action(QStringLiteral("Derrière le texte"))->trigger();
    EXPECT_EQ(e->objetActif()->habillage, ObjetFlottant::Habillage::derriere);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Habillage"));
    // The checkmark is read from a fresh build, after the wrapping has gone from autour to
    // derriere.
    menu.construire();
    EXPECT_TRUE(menu.action(QStringLiteral("Derrière le texte"))->isChecked());

    // "Sans contour" takes the outline away; undo gives it back.
    menu.show();
    menu.ouvrirContour();
    ASSERT_TRUE(fenetres::attendre([&] { return menu.grille() != nullptr; }));
    capturer(menu.grille(), QStringLiteral("menu-objet-contour"));
    ASSERT_NE(menu.grille()->grille()->pastilleAucune(), nullptr);
    cliquer(menu.grille()->grille()->pastilleAucune());  // "Sans contour"
    EXPECT_FALSE(e->contourObjetActif().has_value());
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Contour"));
    // Picking a swatch also closes the grid. The test waits for that before it undoes the step.
    ASSERT_TRUE(fenetres::attendre([&] { return menu.grille() == nullptr; }));
    annulation.undo();
    EXPECT_EQ(e->contourObjetActif(), QColor(Qt::blue));

    // Already last at the front: the order stays but the step is recorded.
    menu.action(QStringLiteral("Mettre au premier plan"))->trigger();
    // avecObjets starts with Forme before Image, so the shape ends up after the image here and
    // returns to first place with the next item.
    EXPECT_EQ(ordre(*e), (QList<QUuid>{Image, Forme}));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Ordre"));
    menu.action(QStringLiteral("Mettre à l'arrière-plan"))->trigger();
    EXPECT_EQ(ordre(*e), (QList<QUuid>{Forme, Image}));

    menu.action(QStringLiteral("Supprimer"))->trigger();
    EXPECT_EQ(ordre(*e), (QList<QUuid>{Image}));
    EXPECT_FALSE(e->objetSelectionne().has_value());
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Supprimer l'objet"));
    annulation.undo();
    // Undo puts the shape back at its old index, before the image, and not at the end of the list.
    EXPECT_EQ(ordre(*e), (QList<QUuid>{Forme, Image}));
}
