#pragma once
// An editor on a document of its own (settings and user defaults in a temporary folder) with the
// classic bar shown on screen (offscreen), and the helpers that drive the bar as a person does:
// clicks on its buttons and on the items of the menus they open.

#include "app/editor/EditeurFixture.h"

#include "app/toolbar/Barre.h"
#include "app/toolbar/GrillePastilles.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>
#include <memory>

// The visible action of a menu titled so (none when absent).
inline QAction *actionDe(QMenu *menu, const QString &titre)
{
    for (QAction *a : menu->actions())
        if (a->text() == titre)
            return a;
    return nullptr;
}

// The swatch of a grid named so (none when absent).
inline Pastille *pastille(GrillePastilles *g, const QString &nom)
{
    for (Pastille *p : g->pastilles())
        if (p->nom() == nom)
            return p;
    return nullptr;
}

// Clicks bouton, then the items of chemin in the menu it opens and its submenus. False when an
// item is missing or disabled (the failure says which).
inline ::testing::AssertionResult choisirDansMenu(QAbstractButton *bouton, QMenu *menu, const QStringList &chemin)
{
    QTest::mouseClick(bouton, Qt::LeftButton);
    if (!fenetres::attendre([&] { return menu->isVisible(); }))
        return ::testing::AssertionFailure() << "the menu did not open";
    for (int i = 0; i < chemin.size(); ++i) {
        QAction *a = actionDe(menu, chemin[i]);
        if (!a)
            return ::testing::AssertionFailure() << "no item " << chemin[i].toStdString();
        if (!a->isEnabled())
            return ::testing::AssertionFailure() << "item disabled: " << chemin[i].toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        if (QMenu *sous = a->menu()) {
            if (!fenetres::attendre([&] { return sous->isVisible(); }))
                return ::testing::AssertionFailure() << "the submenu did not open: " << chemin[i].toStdString();
            menu = sous;
        }
    }
    fenetres::attendre([&] { return !menu->isVisible(); });
    return ::testing::AssertionSuccess();
}

class BarreTest : public EditeurTest {
protected:
    void TearDown() override
    {
        barre.reset();
        cadre.reset();
        e.reset();
    }

    // The editor of a document of that text, the caret at 0, and its bar shown at a width.
    void montrer(const AttributedString &corps, int largeur = 1500) { montrer(documentDe(corps), largeur); }
    void montrer(const DocumentTexte &document, int largeur = 1500)
    {
        e = ouvrir(document);
        // A child of a window wider than any width tried, so that no window size limit of the
        // platform gets in the way of the widths.
        cadre = std::make_unique<QWidget>();
        cadre->resize(2400, 400);
        barre = std::make_unique<Barre>(e.get(), cadre.get(), reglages.get());
        barre->resize(largeur, barre->height());
        cadre->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cadre.get()));
    }
    void montrer(const QString &texte, int largeur = 1500) { montrer(texteDe(texte), largeur); }

    void selectionner(Range r)
    {
        e->zoneActive()->setSelectedRange(r);
        e->actualiserEtat();
    }
    TextStorage &texte() { return e->manuscrit()->texte(); }

    std::unique_ptr<Editeur> e;
    std::unique_ptr<QWidget> cadre;
    std::unique_ptr<Barre> barre;
};
