// The colour palettes, the current-colour rule, the swatch grids and the system colour dialog
// behind "Autres couleurs…", which reports to the editor that opened it only while it lives.

#include "BarreFixture.h"

#include "app/toolbar/BoutonCouleur.h"
#include "app/toolbar/GrilleCouleurs.h"
#include "app/toolbar/GrillePastilles.h"
#include "app/toolbar/Nuancier.h"

#include "app/theme/ControlesTheme.h"

#include <QColorDialog>

namespace {

// Keeps row order and repeated names, so comparing the result checks the order of the swatches as
// well as their names.
QStringList noms(const Nuancier::Rangee &r)
{
    QStringList l;
    for (const auto &t : r)
        l.append(t.nom);
    return l;
}

// The user picks c in the system colour dialog and confirms.
void choisirDansLePanneau(const QColor &c)
{
    // The dialog belongs to the shared NuancierMac, so it is the same one whichever grid opened
    // it, and it has to be open before this helper runs.
    QColorDialog *d = NuancierMac::partage().panneau();
    // A failed ASSERT returns from this helper, not from the calling test, which then goes on to
    // its own checks.
    ASSERT_TRUE(d->isVisible());
    // The colour has to be set before accept(), which confirms the current colour and hides the
    // dialog. A caller that wants a second choice must show the dialog again first.
    d->setCurrentColor(c);
    d->accept();
}

} // namespace

TEST(Nuancier, ThePalettes)
{
    const auto &p = Nuancier::principal();
    // Fatal on purpose: the p[0] and p[2] lookups below would run past the end of a shorter
    // palette.
    ASSERT_EQ(p.size(), 3);
    for (const auto &r : p)
        EXPECT_EQ(r.size(), 10);
    EXPECT_EQ(noms(p[0]), (QStringList{"Noir", "Anthracite", "Gris foncé", "Gris", "Gris moyen", "Gris clair", "Blanc",
                                       "Encre", "Bleu nuit", "Brun"}));
    // Indices are row, then swatch, both from zero: p[0][7] is the eighth name of the list above,
    // "Encre".
    EXPECT_EQ(p[0][7].couleur, QColor(0x12, 0x3C, 0x3E));
    EXPECT_EQ(p[2][9].nom, QStringLiteral("Rose"));
    EXPECT_EQ(p[2][9].couleur, QColor(0xC2, 0x18, 0x5B));
    const auto &f = Nuancier::fonds();
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0].size(), 10);
    EXPECT_EQ(f[0][0].nom, QStringLiteral("Lagon pâle"));
    EXPECT_EQ(f[0][3].couleur, QColor(237, 237, 240));
    // The pale row comes first in the backgrounds, so the main palette's rows sit one further
    // down: f[1] carries the names of p[0], f[3] those of p[2].
    EXPECT_EQ(noms(f[1]), noms(p[0]));
    EXPECT_EQ(noms(f[3]), noms(p[2]));
    const auto &s = Nuancier::surligneurs();
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(noms(s[0]), (QStringList{"Jaune", "Vert", "Bleu", "Rose", "Orange", "Violet", "Gris"}));
    EXPECT_EQ(s[0][0].couleur, QColor(255, 237, 102));
    for (const auto &r : f) {
        // A set drops repeats, so it is smaller than the list if a row names two swatches alike.
        // The same name in two different rows is accepted, as with "Blanc" in the grid test below.
        const QStringList n = noms(r);
        EXPECT_EQ(QSet<QString>(n.begin(), n.end()).size(), n.size()) << "names distinct within a row";
    }
}

TEST(Nuancier, TheCurrentColourRule)
{
    QColor rougeTransparent(255, 0, 0);
    rougeTransparent.setAlphaF(0.5);
    struct Cas {
        std::optional<QColor> a, b;
        bool meme;
    };
    // Two absent colours count as the same, while a QColor that is present but invalid matches
    // nothing, not even another invalid one. The grey cases put the tolerance somewhere from 1/255
    // up to less than 3/255 per channel; a gap of 2/255 is left open.
    const QList<Cas> cas{
        {std::nullopt, std::nullopt, true},
        {std::nullopt, QColor(Qt::black), false},
        {QColor(Qt::black), std::nullopt, false},
        {QColor(128, 128, 128), QColor(127, 127, 127), true},    // 1/255 apart
        {QColor(130, 130, 130), QColor(127, 127, 127), false},   // 3/255 apart
        {rougeTransparent, QColor(255, 0, 0), true},              // alpha not compared
        {QColor::fromHsvF(0, 1, 1), QColor(255, 0, 0), true},     // another model, same colour
        {QColor(), QColor(), false},                              // no colour form at all
    };
    // name() prints #rrggbb without alpha, so a failure of the half-transparent red case would
    // show #ff0000 on both sides.
    for (const Cas &c : cas)
        EXPECT_EQ(memeCouleur(c.a, c.b), c.meme) << (c.a ? c.a->name().toStdString() : "none") << " / "
                                                  << (c.b ? c.b->name().toStdString() : "none");
}

TEST(Nuancier, GridsMarkTheCurrentColourAndPlaceTheNoColourSwatch)
{
    // White in the background grid: two swatches, the pale row's and the main palette's.
    GrilleFond fond(QStringLiteral("Fond"), QStringLiteral("détail"), QColor(Qt::white), QStringLiteral("Aucun fond"), {});
    // Marks go by colour, not by position or name, so a colour that occurs in two rows is marked
    // in both.
    EXPECT_EQ(fond.grille()->marquees(), (QStringList{"Blanc", "Blanc"}));
    ASSERT_TRUE(fond.grille()->pastilleAucune());
    EXPECT_TRUE(fond.grille()->boutonAutres());
    EXPECT_EQ(fond.grille()->rangees().size(), 4);
    EXPECT_EQ(fond.grille()->rangees().last().size(), 10) << "with the other-colours line, the no-colour swatch is on it";
    EXPECT_FALSE(fond.grille()->pastilleAucune()->choisie());

    struct Cas {
        const char *nom;
        QList<Nuancier::Rangee> rangees;
        // The name of the no-colour swatch, or nullopt when the grid should have none.
        std::optional<QString> aucune;
        bool autres;
        // The no-colour swatch is counted when it sits in a row: the seven highlighters plus "Sans
        // surlignage" make 8, and the last main row becomes 10 + 1 = 11.
        QList<int> longueurs;   // swatches per row
        bool aucunePresente, boutonAutres;
    };
    // The no-colour swatch needs a place to sit, either the last row or the other-colours line.
    // With neither, it is absent even though a name for it was given.
    const QList<Cas> cas{
        {"highlighter", Nuancier::surligneurs(), QStringLiteral("Sans surlignage"), false, {8}, true, false},
        {"no-colour at the end of the last row only", Nuancier::principal(), QStringLiteral("Aucune"), false,
         {10, 10, 11}, true, false},
        {"no rows, no line", {}, QStringLiteral("Aucune"), false, {}, false, false},
        {"no rows, only the line", {}, std::nullopt, true, {}, false, true},
        {"the line without no-colour swatch", Nuancier::principal(), std::nullopt, true, {10, 10, 10}, false, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        GrillePastilles g(QStringLiteral("Titre"), c.rangees, QStringLiteral("détail"), std::nullopt, c.aucune, c.autres,
                          false, {});
        QList<int> longueurs;
        for (const auto &r : g.rangees())
            longueurs.append(r.size());
        EXPECT_EQ(longueurs, c.longueurs);
        EXPECT_EQ(g.pastilleAucune() != nullptr, c.aucunePresente);
        EXPECT_EQ(g.boutonAutres() != nullptr, c.boutonAutres);
        // This also holds where a no-colour swatch exists: marquees() lists colour swatches and
        // leaves that one out.
        EXPECT_TRUE(g.marquees().isEmpty()) << "no current colour, nothing marked";
    }
}

TEST(Nuancier, ASwatchIsRingedAndGrownWhileItShowsTheCurrentColour)
{
    GrillePastilles g(QStringLiteral("Titre"), Nuancier::principal(), QStringLiteral("détail"), QColor(255, 0, 0),
                      std::nullopt, false, false, {});
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    Pastille *rouge = pastille(&g, QStringLiteral("Rouge"));
    ASSERT_TRUE(rouge);
    EXPECT_TRUE(rouge->choisie());
    // The scale aimed at can be read at once, whereas the scale drawn gets there over time and has
    // to be waited for, as below.
    EXPECT_DOUBLE_EQ(rouge->echelleVisee(), 1.12);
    EXPECT_EQ(rouge->accessibleName(), QStringLiteral("Rouge"));
    g.setChoisie(QColor(0, 112, 192));
    EXPECT_FALSE(rouge->choisie());
    EXPECT_EQ(g.marquees(), QStringList{QStringLiteral("Bleu")});
    EXPECT_TRUE(fenetres::attendre([&] { return rouge->echelle() == 1.0; }));
    // A row of ten swatches is 278 points wide.
    Pastille *noir = pastille(&g, QStringLiteral("Noir"));
    Pastille *brun = pastille(&g, QStringLiteral("Brun"));
    // QRect::right() is left + width - 1, hence the + 1. The margin is taken off both outer sides,
    // so drawn edges at 0 and 277 give 277 - 0 + 1 = 278.
    EXPECT_EQ(brun->geometry().right() - Pastille::Marge - (noir->geometry().left() + Pastille::Marge) + 1, 278);
}

TEST_F(BarreTest, OtherColoursReachTheGridsEditorWhileItLivesAndNoClosedOne)
{
    montrer(QStringLiteral("du texte\n"));
    selectionner(Range(0, 2));
    // Declared before the grid because its callback holds a reference to it.
    bool ferme = false;
    auto grille = std::make_unique<GrilleCouleurs>(e.get(), [&] { ferme = true; });
    grille->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grille.get()));
    // The colour is applied through the editor, not the grid, so the mark checked below shows that
    // the grid follows a change it did not make.
    e->appliquerCouleurTexte(QStringLiteral("Couleur"), QColor(0, 176, 80));
    selectionner(Range(0, 2));
    EXPECT_EQ(grille->grilleTexte()->marquees(), QStringList{QStringLiteral("Vert")});
    EXPECT_FALSE(grille->grilleTexte()->pastilleAucune()) << "no no-colour swatch for the text colour";
    QTest::mouseClick(grille->grilleTexte()->boutonAutres(), Qt::LeftButton);
    QColorDialog *d = NuancierMac::partage().panneau();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->currentColor(), QColor(0, 176, 80)) << "preset to the current colour";
    traiterEvenements();
    // Emptied here so that the count of 2 further down covers just the two choices made in the
    // dialog.
    annulation.removeAllActions();
    choisirDansLePanneau(QColor(10, 20, 30));
    // Read with no event pass in between: the choice has to reach the editor before accept()
    // returns. The undo name is read after events have run.
    EXPECT_EQ(e->couleurTexte(), QColor(10, 20, 30));
    EXPECT_TRUE(ferme);
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Couleur"));
    // Later choices in the same dialog go to the same editor, each a further step.
    d->show();
    // The dialog was hidden by the first accept(), and the helper insists on a visible one.
    choisirDansLePanneau(QColor(40, 50, 60));
    EXPECT_EQ(e->couleurTexte(), QColor(40, 50, 60));
    traiterEvenements();
    EXPECT_EQ(annulation.undoCount(), 2);

    // The document's window goes (its editor with it) while the dialog stays open: a choice
    // made afterwards reaches no one.
    grille.reset();
    // The grid goes first because it was built on this editor. gtest calls TearDown() again after
    // the test body, so it has to tolerate a second run.
    TearDown();
    d->show();
    choisirDansLePanneau(QColor(70, 80, 90));
    // The dialog outlives the editor, so what matters is that no action tied to the dead editor is
    // still registered once the choice has been made.
    EXPECT_FALSE(NuancierMac::partage().aUneAction());
}

TEST_F(BarreTest, ASwatchButtonHandsOnTheChosenColourAndCloses)
{
    montrer(QStringLiteral("texte\n"));
    // Declared before the button, whose callback writes to it by reference, so it is destroyed
    // after the button.
    std::optional<QColor> recu;
    BoutonCouleur b(std::nullopt, QStringLiteral("Couleur"), QStringLiteral("détail"), Nuancier::principal(),
                    [&](const QColor &c) { recu = c; });
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTest::mouseClick(&b, Qt::LeftButton);
    // The grid exists once the popover has opened, which takes event passes, so a non-null
    // grille() is the sign to go on.
    ASSERT_TRUE(fenetres::attendre([&] { return b.grille() != nullptr; }));
    EXPECT_TRUE(b.grille()->marquees().isEmpty()) << "no colour, nothing marked";
    QTest::mouseClick(pastille(b.grille(), QStringLiteral("Ocre")), Qt::LeftButton);
    EXPECT_EQ(recu, QColor(191, 143, 0));
    EXPECT_TRUE(fenetres::attendre([&] { return !b.ouvert(); }));
    // Through "Autres couleurs…": the first colour closes the popover; later ones still arrive.
    QTest::mouseClick(&b, Qt::LeftButton);
    // The grid is fetched afresh after reopening; a pointer kept from the first popover could be
    // dangling by now.
    ASSERT_TRUE(fenetres::attendre([&] { return b.grille() != nullptr; }));
    QTest::mouseClick(b.grille()->boutonAutres(), Qt::LeftButton);
    choisirDansLePanneau(QColor(1, 2, 3));
    EXPECT_EQ(recu, QColor(1, 2, 3));
    EXPECT_TRUE(fenetres::attendre([&] { return !b.ouvert(); }));
    // The popover is closed by now, so this colour can reach the callback only through the shared
    // dialog.
    NuancierMac::partage().panneau()->show();
    choisirDansLePanneau(QColor(4, 5, 6));
    EXPECT_EQ(recu, QColor(4, 5, 6));
}
