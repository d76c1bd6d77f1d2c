// The settings column's panes for a table, an inline image and a floating object, on real
// widgets: each control calls its editor command as one undo step with its French name and shows
// the editor's state back; the retouch actions (in the panes and in the bar's image menu) are disabled
// while a retouch runs. Pictures of the three panes, light and dark.

#include "BarreFixture.h"

#include "app/shell/Captures.h"
#include "app/toolbar/BoutonsListes.h"
#include "app/toolbar/ContenuRetouches.h"
#include "app/toolbar/GrillePastilles.h"
#include "app/toolbar/ReglagesImage.h"
#include "app/toolbar/ReglagesObjet.h"
#include "app/toolbar/ReglagesTableau.h"

#include "app/layout/VueObjet.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelZephane/Zephane.h"
#include "platform/text/TextBlock.h"

#include <QBuffer>
#include <QImage>
#include <QGraphicsEffect>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Fixed ids, so that a test can select an object directly and compare stacking orders as lists of
// ids.
const QUuid Forme = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000a1}"));
const QUuid Zone = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000a2}"));
const QUuid Image = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000a3}"));

// A picture with something to enhance: a dull grey ramp.
QByteArray png(int w = 60, int h = 40)
{
    // Red runs from 100 to 129 across x and starts over every 30 pixels, green does the same down
    // y, and blue stays at 110. Pixel (59, 39) is (129, 109, 110). The narrow range leaves the
    // enhancement room to change something.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(100 + x % 30, 100 + y % 30, 110));
    QByteArray octets;
    // The buffer writes straight into octets, which therefore holds the whole PNG once save()
    // returns.
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// A body with an inline picture of 300 × 200 at index 4 and three floating objects: a shape, a
// text box and a picture, in this order.
DocumentTexte documentComplet()
{
    // "Une " fills indices 0 to 3, so the object replacement character U+FFFC is at 4. The
    // attachment is set on that one character; without it the character stands for no picture, a
    // case the floating-image test relies on.
    MutableAttributedString corps(QStringLiteral("Une \uFFFC image.\nDeuxième paragraphe.\n"), corpsDeTexte());
    corps.addAttribute(Attr::Attachment, TextAttachment::create(png(), QStringLiteral("public.png"), QSizeF(300, 200)),
                       Range(4, 1));
    DocumentTexte d = documentDe(corps);
    // The fill, the outline and the text box's background are exact palette colours, so the object
    // pane has a named swatch to mark for each. Changing one here breaks the marks expected there.
    ObjetFlottant::ContenuForme forme;
    forme.remplissage = QColor(221, 242, 240);   // "Lagon pâle"
    forme.trait = QColor(Qt::black);
    forme.epaisseur = 1.5;
    d.objets.append(ObjetFlottant(Forme, 0, QRectF(100, 300, 120, 80), ObjetFlottant::Habillage::autour, forme));
    ObjetFlottant::ContenuTexte zone;
    zone.texte = texteDe(QStringLiteral("Votre texte"));
    zone.fond = QColor(255, 245, 191);   // "Jaune pâle"
    d.objets.append(ObjetFlottant(Zone, 0, QRectF(260, 300, 160, 80), ObjetFlottant::Habillage::devant, zone));
    d.objets.append(ObjetFlottant(Image, 0, QRectF(120, 450, 90, 60), ObjetFlottant::Habillage::derriere,
                                  ObjetFlottant::ContenuImage{png(), {}}));
    return d;
}

// The list runs from back to front: sending an object to the front moves it to the end, sending it
// to the back moves it to the start.
QList<QUuid> ordre(Editeur &e)
{
    QList<QUuid> l;
    for (const ObjetFlottant &o : e.manuscrit()->objets())
        l << o.id();
    return l;
}

// Separators come out as a dash, so a comparison also checks where the dividers stand.
QStringList titres(QMenu *m)
{
    QStringList l;
    for (QAction *a : m->actions())
        l << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return l;
}

} // namespace

// The editor of a document and one pane of the settings column in a column of its width.
class PanneauxTest : public BarreTest {
protected:
    // The column goes first because its pane was built on the editor that the base class then
    // releases. Tests that open several documents call this by hand, and gtest runs it once more
    // at the end; resetting an empty pointer does nothing.
    void TearDown() override
    {
        colonne.reset();
        BarreTest::TearDown();
    }

    // The editor of doc and its pane in a column 340 wide, itself inside a window taller than any
    // pane, so that no screen size limit of the platform squeezes the pane.
    template <class P>
    P *montrerPanneau(const DocumentTexte &doc)
    {
        // The editor is replaced before the old column is, so a pane that is still up would
        // briefly outlive the editor it refers to. Call TearDown() before showing a second pane.
        e = ouvrir(doc);
        colonne = std::make_unique<QWidget>();
        colonne->resize(400, 1600);
        auto *interieur = new QWidget(colonne.get());
        interieur->setObjectName(QStringLiteral("colonne"));
        auto *pile = new QVBoxLayout(interieur);
        pile->setContentsMargins(16, 4, 16, 16);
        // Owned by the column through its Qt parent: the pointer returned stays valid until
        // TearDown() and must not be deleted.
        auto *p = new P(*e, interieur);
        pile->addWidget(p);
        // With margins of 16 on the left and right, the pane itself gets 340 - 32 = 308.
        interieur->setFixedWidth(340);
        colonne->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(colonne.get()));
        ajuster();
        return p;
    }

    // The column as tall as its pane now needs.
    QWidget *interieur() const { return colonne->findChild<QWidget *>(QStringLiteral("colonne")); }
    // The first event pass lets pending updates show or hide sections, so that adjustSize()
    // measures the pane's present content. The second lets the layout settle at the new height
    // before a test clicks or measures.
    void ajuster()
    {
        traiterEvenements();
        interieur()->adjustSize();
        traiterEvenements();
    }

    // Selects a floating object (none: no object); the column takes the pane's new height.
    void choisirObjet(const std::optional<QUuid> &id)
    {
        // Selecting an object changes which sections are visible, and with them the height, hence
        // the adjustment that follows.
        e->feuilles()->selectionnerObjet(id);
        ajuster();
    }

    // Clears the steps left by a test's preparation. Events run first, so that work still pending
    // is recorded before the clearing and not after it. Afterwards the count is 0, which is what
    // unPasNomme() assumes by default.
    void vider()
    {
        traiterEvenements();
        annulation.removeAllActions();
    }

    // The last action left exactly one more undo step, named nom.
    void unPasNomme(const QString &nom, int avant = 0)
    {
        // The name and the count are read after an event pass, once the action's step is complete.
        // With avant = 1, for example, the stack must now hold exactly 2 steps, so an action that
        // splits into two fails here.
        traiterEvenements();
        EXPECT_EQ(annulation.undoActionName(), nom);
        EXPECT_EQ(annulation.undoCount(), avant + 1);
    }

    // Saves two pictures, with "-jour" and "-nuit" added to the name, and puts the light theme
    // back so that later checks do not run in the dark one.
    void photographier(const QString &nom)
    {
        for (bool nuit : {false, true}) {
            BramwelUI::themedRoot(colonne.get(), 13, nuit);
            // On the column's own background.
            QPalette fond = interieur()->palette();
            fond.setColor(QPalette::Window, Zephane::fond().resolve(nuit));
            interieur()->setPalette(fond);
            interieur()->setAutoFillBackground(true);
            // The size is settled again for each theme, before the capture.
            ajuster();
            capturer(interieur(), nom + (nuit ? QStringLiteral("-nuit") : QStringLiteral("-jour")));
        }
        BramwelUI::themedRoot(colonne.get(), 13, false);
    }

    // The outer window. It owns the fixed-width column and, through it, the pane, so resetting it
    // destroys the whole tree.
    std::unique_ptr<QWidget> colonne;
};

// ---- the table pane -------------------------------------------------------------------------------

TEST_F(PanneauxTest, TablePaneMenuActsOnTheTableAtTheCaret)
{
    // The menu title and the undo name are kept apart because they can differ: "Ajouter une ligne
    // en dessous" is undone as "Ajouter une ligne".
    struct Cas {
        QString titre;
        QString annulation;
        std::function<void(Editeur &)> verifier;
    };
    // The table starts as 2 × 2, so an added row or column makes 3.
    const QList<Cas> cas{
        {QStringLiteral("Ajouter une ligne en dessous"), QStringLiteral("Ajouter une ligne"),
         [](Editeur &x) { EXPECT_EQ(Tableaux::lire(x.manuscrit()->texte(), 0)->lignes, 3); }},
        {QStringLiteral("Ajouter une colonne à droite"), QStringLiteral("Ajouter une colonne"),
         [](Editeur &x) { EXPECT_EQ(Tableaux::blocCase(x.manuscrit()->texte(), 0)->table()->numberOfColumns(), 3); }},
        {QStringLiteral("Supprimer le tableau"), QStringLiteral("Supprimer le tableau"),
         [](Editeur &x) { EXPECT_FALSE(x.dansTableau()); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre.toStdString());
        ReglagesTableau *p = montrerPanneau<ReglagesTableau>(documentDe(QStringLiteral("\n")));
        e->insererTableau(2, 2);
        selectionner(Range(0, 0));
        ASSERT_TRUE(e->dansTableau());
        // Inserting the table is an edit too; without this the menu's action would not be the
        // first step on the stack.
        vider();
        ASSERT_TRUE(choisirDansMenu(p->boutonLignesColonnes(), p->menuLignesColonnes(), {c.titre}));
        unPasNomme(c.annulation);
        c.verifier(*e);
        // The next turn opens a new document, and the present pane has to go before its editor
        // does.
        TearDown();
    }
}

TEST_F(PanneauxTest, TablePaneCellBackgroundFollowsTheCaretAndEachChoiceIsOneStep)
{
    ReglagesTableau *p = montrerPanneau<ReglagesTableau>(documentDe(QStringLiteral("\n")));
    e->insererTableau(2, 2);
    selectionner(Range(0, 0));
    vider();
    GrillePastilles *g = p->grilleFond();
    // A cell without a fill gives an empty list although the grid has a no-colour swatch, since
    // marquees() names colour swatches only.
    EXPECT_EQ(g->marquees(), QStringList());
    ASSERT_TRUE(g->pastilleAucune());
    EXPECT_EQ(g->pastilleAucune()->nom(), QStringLiteral("Aucun fond"));
    ASSERT_TRUE(g->boutonAutres());

    // A pale tint: marked at once, one step.
    QTest::mouseClick(pastille(g, QStringLiteral("Jaune pâle")), Qt::LeftButton);
    // The comparison allows for a slight rounding of the channels, which a strict QColor equality
    // would reject.
    EXPECT_TRUE(memeCouleur(Tableaux::blocCase(texte(), 0)->backgroundColor(), QColor(255, 245, 191)));
    EXPECT_EQ(g->marquees(), QStringList{QStringLiteral("Jaune pâle")});
    unPasNomme(QStringLiteral("Fond des cases"));

    // The caret leaves the table, then comes back: the marks follow.
    selectionner(Range(texte().length() - 1, 0));
    // Guards the check below: the caret at length - 1 must really be outside the table, or an
    // empty list of marks would prove nothing about leaving it.
    ASSERT_FALSE(e->dansTableau());
    EXPECT_EQ(g->marquees(), QStringList());
    selectionner(Range(0, 0));
    EXPECT_EQ(g->marquees(), QStringList{QStringLiteral("Jaune pâle")});

    // "Aucun fond" clears it in one more step; undone, the tint is back and marked again.
    QTest::mouseClick(g->pastilleAucune(), Qt::LeftButton);
    // A cell without a fill reads back as an invalid QColor, not as black or white.
    EXPECT_FALSE(Tableaux::blocCase(texte(), 0)->backgroundColor().isValid());
    EXPECT_EQ(g->marquees(), QStringList());
    // The tint's step is still on the stack, so clearing it takes the count from 1 to 2.
    unPasNomme(QStringLiteral("Fond des cases"), 1);
    annulation.undo();
    traiterEvenements();
    // The caret is put back in the first cell because the marks describe the cell it stands in,
    // and the undo is not relied on to leave it there.
    selectionner(Range(0, 0));
    EXPECT_EQ(g->marquees(), QStringList{QStringLiteral("Jaune pâle")});
}

TEST_F(PanneauxTest, TheBarReadsTheCellColourAsThePaneDoes)
{
    ReglagesTableau *p = montrerPanneau<ReglagesTableau>(documentDe(QStringLiteral("\n")));
    (void)p;
    e->insererTableau(2, 2);
    selectionner(Range(0, 0));
    // fondCase() is static and reads the editor directly, so the bar can use it without a pane. It
    // gives nullopt for a cell without a fill and, as the last check shows, for a caret outside
    // the table too.
    EXPECT_EQ(ReglagesTableau::fondCase(*e), std::nullopt);
    e->appliquerFondCases(QColor(222, 235, 247));
    selectionner(Range(0, 0));
    EXPECT_TRUE(memeCouleur(ReglagesTableau::fondCase(*e), QColor(222, 235, 247)));
    selectionner(Range(texte().length() - 1, 0));
    EXPECT_EQ(ReglagesTableau::fondCase(*e), std::nullopt);
}

// ---- the inline image pane --------------------------------------------------------------------------

TEST_F(PanneauxTest, ImagePaneSizesAreFractionsOfTheTextWidth)
{
    struct Cas {
        int indice;
        QString titre;
        double fraction;
    };
    // Each size gets a fresh document, so it is applied to the original 300 × 200 picture and not
    // to the result of the size before.
    for (const Cas &c : {Cas{0, QStringLiteral("25 %"), 0.25}, Cas{1, QStringLiteral("50 %"), 0.5},
                         Cas{2, QStringLiteral("75 %"), 0.75}, Cas{3, QStringLiteral("100 %"), 1.0}}) {
        SCOPED_TRACE(c.titre.toStdString());
        ReglagesImage *p = montrerPanneau<ReglagesImage>(documentComplet());
        selectionner(Range(4, 1));
        ASSERT_TRUE(e->imageSelectionnee());
        vider();
        // Stops the test before a missing button makes the index below run out of range.
        ASSERT_EQ(p->tailles().size(), 4);
        QAbstractButton *b = p->tailles()[c.indice];
        EXPECT_EQ(b->text(), c.titre);
        QTest::mouseClick(b, Qt::LeftButton);
        const FormatPage &f = e->manuscrit()->format();
        // The reference width is the page less its left and right margins, not the picture's own
        // 300.
        const double largeur = f.taille.width() - f.marges.left - f.marges.right;
        const QSizeF taille = texte().attribute(Attr::Attachment, 4).attachment()->bounds;
        EXPECT_NEAR(taille.width(), c.fraction * largeur, 0.01);
        // The multiplication starts from a double, so 200 / 300 is not cut down to an integer 0.
        // With a text width of 400, 50 % gives 200 wide and 200 × 200 / 300 = 133.33 high.
        EXPECT_NEAR(taille.height(), c.fraction * largeur * 200 / 300, 0.01);
        EXPECT_TRUE(e->imageSelectionnee()) << "the image stays selected";
        unPasNomme(QStringLiteral("Taille de l'image"));
        TearDown();
    }
}

TEST_F(PanneauxTest, ImagePaneMakesTheImageFloating)
{
    ReglagesImage *p = montrerPanneau<ReglagesImage>(documentDe(QStringLiteral("Une \uFFFC image.\n")));
    // The document above has no picture at 4 yet: the action does nothing and makes no step.
    QTest::mouseClick(p->flottante(), Qt::LeftButton);
    traiterEvenements();
    // The stack was not cleared in this part, so a count of 0 also shows that opening a document
    // records no step.
    EXPECT_EQ(annulation.undoCount(), 0);
    TearDown();

    p = montrerPanneau<ReglagesImage>(documentComplet());
    selectionner(Range(4, 1));
    vider();
    // Taken before the click, since the picture is expected as one more object on top of those the
    // document already has.
    const int objets = int(e->manuscrit()->objets().size());
    EXPECT_EQ(p->flottante()->text(), QStringLiteral("Déplacer librement sur la page"));
    QTest::mouseClick(p->flottante(), Qt::LeftButton);
    EXPECT_EQ(e->manuscrit()->objets().size(), objets + 1);
    // The replacement character has to leave the text along with the picture; otherwise the image
    // would have been copied rather than moved.
    EXPECT_FALSE(texte().string().contains(QChar(0xFFFC)));
    EXPECT_TRUE(e->objetActif().has_value()) << "the new floating image is selected";
    unPasNomme(QStringLiteral("Image flottante"));
}

// ---- retouching ---------------------------------------------------------------------------------------

TEST_F(PanneauxTest, RetouchActionsAreDisabledWhileARetouchRuns)
{
    struct Cas {
        const char *nom;
        bool flottante;   // the floating picture selected, else the inline one
        bool enleverFond;
    };
    for (const Cas &c : {Cas{"inline, enhance", false, false}, Cas{"inline, background", false, true},
                         Cas{"floating, enhance", true, false}}) {
        SCOPED_TRACE(c.nom);
        // Set anew in every turn, because the section belongs to a pane that TearDown() destroys
        // at the end of the turn.
        RubriqueRetouche *r = nullptr;
        if (c.flottante) {
            auto *p = montrerPanneau<ReglagesObjet>(documentComplet());
            choisirObjet(Image);
            r = p->retouche();
        } else {
            auto *p = montrerPanneau<ReglagesImage>(documentComplet());
            selectionner(Range(4, 1));
            r = p->retouche();
        }
        // Clicks and the later visibility checks mean something only if the section itself is
        // shown.
        ASSERT_TRUE(r->isVisible());
        EXPECT_EQ(r->titre(), QStringLiteral("Retouche"));
        EXPECT_EQ(r->ameliorer()->text(), QStringLiteral("Améliorer (lumière et couleurs)"));
        EXPECT_EQ(r->enleverFond()->text(), QStringLiteral("Enlever le fond"));
        EXPECT_TRUE(r->ameliorer()->isEnabled());
        EXPECT_TRUE(r->enleverFond()->isEnabled());
        EXPECT_FALSE(r->progression()->isVisible());
        QTest::mouseClick(c.enleverFond ? r->enleverFond() : r->ameliorer(), Qt::LeftButton);
        // The retouch has started; its result can only come back through the event loop.
        ASSERT_TRUE(e->retoucheEnCours());
        EXPECT_FALSE(r->ameliorer()->isEnabled());
        EXPECT_FALSE(r->enleverFond()->isEnabled());
        EXPECT_TRUE(r->progression()->isVisible());
        // A click on a greyed action starts nothing.
        QTest::mouseClick(r->ameliorer(), Qt::LeftButton);
        // The retouch really runs here, so its end is waited for and not set by hand as in the
        // menu test below.
        ASSERT_TRUE(fenetres::attendre([&] { return !e->retoucheEnCours(); }));
        EXPECT_TRUE(r->ameliorer()->isEnabled());
        EXPECT_TRUE(r->enleverFond()->isEnabled());
        EXPECT_TRUE(fenetres::attendre([&] { return !r->progression()->isVisible(); })) << "the row fades out";
        // One result (a step or a message), never two.
        traiterEvenements();
        // Whether a retouch changes the picture depends on what it finds there, so both outcomes
        // pass: one step under the action's name, or no step and a message in avisImage(). A count
        // of 2 would mean that the click on the greyed action had started a second retouch.
        EXPECT_LE(annulation.undoCount(), 1);
        if (annulation.undoCount() == 1)
            EXPECT_EQ(annulation.undoActionName(),
                      c.enleverFond ? QStringLiteral("Enlever le fond") : QStringLiteral("Améliorer l'image"));
        else
            EXPECT_TRUE(e->avisImage().has_value());
        TearDown();
    }
}

TEST_F(PanneauxTest, RetouchItemsOfTheImageMenuFollowTheRunningRetouch)
{
    // The bar's image menu: sizes, a divider, the two retouches, a divider, the floating move.
    montrer(documentComplet());
    selectionner(Range(4, 1));
    ASSERT_FALSE(barre->menuImage()->isHidden());
    QTest::mouseClick(barre->menuImage(), Qt::LeftButton);
    QMenu *menu = barre->menuImage()->menu();
    ASSERT_TRUE(fenetres::attendre([&] { return menu->isVisible(); }));
    EXPECT_EQ(titres(menu), (QStringList{"25 % de la largeur", "50 % de la largeur", "75 % de la largeur",
                                         "100 % de la largeur", "—", "Améliorer (lumière et couleurs)",
                                         "Enlever le fond", "—", "Déplacer librement sur la page"}));
    // Closed again so that the first place below opens it with its own click while the retouch
    // flag is already set.
    menu->close();

    // A place that offers the two retouches. The actions come from a function because they have to
    // be fetched after the flag is set: the first check is that they are disabled from the start,
    // not merely switched off later.
    struct Lieu {
        const char *nom;
        std::function<QList<QAction *>()> retouches;
    };
    // Declared before the list, whose function refers to it, and kept until the end so that its
    // titles can be checked after the loop.
    QMenu libre;
    const QList<Lieu> lieux{
        {"image menu",
         [&] {
             QTest::mouseClick(barre->menuImage(), Qt::LeftButton);
             fenetres::attendre([&] { return menu->isVisible(); });
             return QList<QAction *>{actionDe(menu, QStringLiteral("Améliorer (lumière et couleurs)")),
                                     actionDe(menu, QStringLiteral("Enlever le fond"))};
         }},
        {"a menu of its own", [&] { return ContenuRetouches::remplir(libre, e.get()); }},
    };
    for (const Lieu &l : lieux) {
        SCOPED_TRACE(l.nom);
        // The flag is set by hand, with no retouch running, so nothing but this test can change it
        // during the checks.
        e->setRetoucheEnCours(true);
        QList<QAction *> a = l.retouches();
        ASSERT_EQ(a.size(), 2);
        for (QAction *x : a) {
            ASSERT_TRUE(x);
            EXPECT_FALSE(x->isEnabled()) << x->text();
        }
        // The retouch ends while the menu is open: the items come back at once.
        e->setRetoucheEnCours(false);
        // No events run between the change of flag and this check, so the actions have to follow
        // within the setter's call, while the menu is still open.
        for (QAction *x : a)
            EXPECT_TRUE(x->isEnabled()) << x->text();
        e->setRetoucheEnCours(true);
        for (QAction *x : a)
            EXPECT_FALSE(x->isEnabled()) << x->text();
        e->setRetoucheEnCours(false);
        menu->close();
    }
    // Filled once, by the second place: just the two actions, without the dividers that the image
    // menu puts around them.
    EXPECT_EQ(titres(&libre), (QStringList{"Améliorer (lumière et couleurs)", "Enlever le fond"}));
}

// ---- the floating-object pane ---------------------------------------------------------------------------

TEST_F(PanneauxTest, ObjectPaneShowsTheSectionsOfTheSelectedObjectsKind)
{
    // The last two fields are the names of the swatches expected to be marked; an empty list means
    // that no colour is set.
    struct Cas {
        const char *nom;
        QUuid id;
        ObjetFlottant::Habillage habillage;
        bool image;
        QStringList remplissage, contour;
    };
    // The shape comes back after the picture to check that its colour sections and marks return
    // once they have been hidden. The text box is given no outline in documentComplet(), hence its
    // empty list.
    const QList<Cas> cas{
        {"shape", Forme, ObjetFlottant::Habillage::autour, false, {"Lagon pâle"}, {"Noir"}},
        {"text box", Zone, ObjetFlottant::Habillage::devant, false, {"Jaune pâle"}, {}},
        {"picture", Image, ObjetFlottant::Habillage::derriere, true, {}, {}},
        {"the shape again", Forme, ObjetFlottant::Habillage::autour, false, {"Lagon pâle"}, {"Noir"}},
    };
    // One pane serves every case without being rebuilt, so it has to drop what it showed for the
    // previous object.
    ReglagesObjet *p = montrerPanneau<ReglagesObjet>(documentComplet());
    EXPECT_EQ(p->remplissage()->pastilleAucune()->nom(), QStringLiteral("Sans remplissage"));
    EXPECT_EQ(p->contour()->pastilleAucune()->nom(), QStringLiteral("Sans contour"));
    EXPECT_EQ(p->habillage()->accessibleName(), QStringLiteral("Habillage"));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        choisirObjet(c.id);
        EXPECT_EQ(p->habillage()->selection().toInt(), int(c.habillage));
        EXPECT_EQ(p->sectionImage()->isVisible(), c.image);
        EXPECT_EQ(p->rogner()->isVisible(), c.image);
        EXPECT_EQ(p->sectionCouleurs()->isVisible(), !c.image);
        // For a picture the colour section is hidden, so its marks are not checked.
        if (!c.image) {
            EXPECT_EQ(p->remplissage()->marquees(), c.remplissage);
            EXPECT_EQ(p->contour()->marquees(), c.contour);
        }
    }
}

TEST_F(PanneauxTest, ObjectPaneWrappingAndColoursAreEachOneNamedStep)
{
    ReglagesObjet *p = montrerPanneau<ReglagesObjet>(documentComplet());
    choisirObjet(Forme);
    vider();
    // Returns a fresh copy at each call, so every check sees the object as it is then. It needs an
    // active object, since an empty optional is dereferenced without a check.
    const auto objet = [&] { return *e->objetActif(); };

    // "Derrière": the shape goes behind the text.
    ChoixPilule *h = p->habillage();
    // The pills are drawn by a single widget, so the click is aimed at the centre of one of them.
    // Indices start at zero: 2 is the third pill, "Derrière".
    QTest::mouseClick(h, Qt::LeftButton, {}, h->rectPilule(2).center().toPoint());
    EXPECT_EQ(objet().habillage, ObjetFlottant::Habillage::derriere);
    EXPECT_EQ(h->selection().toInt(), int(ObjetFlottant::Habillage::derriere));
    unPasNomme(QStringLiteral("Habillage"));
    // Undone from elsewhere: the pills follow, in the update pass after the undo.
    annulation.undo();
    EXPECT_EQ(objet().habillage, ObjetFlottant::Habillage::autour);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->selection().toInt() == int(ObjetFlottant::Habillage::autour); }));
    // Leaves the stack empty, which the step count starting from 0 below depends on.
    vider();

    // The name serves twice, as the trace of a failure and as the undo name expected for the step.
    struct Cas {
        const char *nom;
        GrillePastilles *grille;
        QString pastille;   // empty: the no-colour swatch
        std::function<std::optional<QColor>()> lire;
        std::optional<QColor> attendue;
    };
    // The order matters: each colour is set before it is cleared, so the no-colour swatch has
    // something to remove and has to make a step of its own.
    const QList<Cas> cas{
        {"Remplissage", p->remplissage(), QStringLiteral("Rose pâle"), [&] { return e->remplissageObjetActif(); },
         QColor(255, 224, 230)},
        {"Remplissage", p->remplissage(), QString(), [&] { return e->remplissageObjetActif(); }, std::nullopt},
        {"Contour", p->contour(), QStringLiteral("Gris clair"), [&] { return e->contourObjetActif(); },
         QColor(237, 237, 240)},
        {"Contour", p->contour(), QString(), [&] { return e->contourObjetActif(); }, std::nullopt},
    };
    // The number of steps before each case. The first expects 0 + 1 = 1 on the stack, the fourth 3
    // + 1 = 4, so an extra step in one case fails there and in those after it.
    int pas = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom + (" " + c.pastille.toStdString()));
        Pastille *s = c.pastille.isEmpty() ? c.grille->pastilleAucune() : pastille(c.grille, c.pastille);
        ASSERT_TRUE(s);
        QTest::mouseClick(s, Qt::LeftButton);
        EXPECT_TRUE(memeCouleur(c.lire(), c.attendue));
        // The swatch chosen is marked in the update pass after the change.
        const QStringList marquee = c.pastille.isEmpty() ? QStringList() : QStringList{c.pastille};
        // For a no-colour choice the expected list is empty, which here means that the mark of the
        // colour set just before has gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.grille->marquees() == marquee; })) << c.grille->marquees().join(u',');
        unPasNomme(QString::fromUtf8(c.nom), pas++);
    }
}

TEST_F(PanneauxTest, ObjectPaneCropsAFloatingPicture)
{
    ReglagesObjet *p = montrerPanneau<ReglagesObjet>(documentComplet());
    // Local to the test, so it is destroyed before TearDown() releases the editor it was built on.
    Fenetre fenetre(*e);
    choisirObjet(Image);
    VueObjet *vue = e->feuilles()->vueObjet(Image);
    ASSERT_TRUE(vue);
    EXPECT_FALSE(vue->enRecadrage());
    ASSERT_TRUE(p->rogner()->isVisible());
    EXPECT_EQ(p->rogner()->text(), QStringLiteral("Rogner"));
    QTest::mouseClick(p->rogner(), Qt::LeftButton);
    EXPECT_TRUE(vue->enRecadrage());
    // The stack was not cleared in this test, so this also shows that selecting the picture made
    // no step.
    EXPECT_FALSE(annulation.canUndo()) << "entering crop mode changes nothing yet";
    e->feuilles()->selectionnerObjet(std::nullopt);
}

TEST_F(PanneauxTest, ObjectPaneOrderAndDeletion)
{
    ReglagesObjet *p = montrerPanneau<ReglagesObjet>(documentComplet());
    choisirObjet(Forme);
    vider();
    // The cases build on one another. From Forme, Zone, Image, the first moves the shape to the
    // end of the list, the second leaves it there, and the third brings it back to the start.
    struct Cas {
        const char *nom;
        PiluleLigne *bouton;
        QList<QUuid> ordre;
    };
    // The last one to the front again: the order stays but the step is made all the same.
    for (const Cas &c : {Cas{"to the front", p->premierPlan(), {Zone, Image, Forme}},
                         Cas{"already in front", p->premierPlan(), {Zone, Image, Forme}},
                         Cas{"to the back", p->arrierePlan(), {Forme, Zone, Image}}}) {
        SCOPED_TRACE(c.nom);
        // Read in every turn because the steps add up: the three cases expect 1, 2 and 3.
        const int avant = annulation.undoCount();
        QTest::mouseClick(c.bouton, Qt::LeftButton);
        EXPECT_EQ(ordre(*e), c.ordre);
        unPasNomme(QStringLiteral("Ordre"), avant);
    }
    EXPECT_EQ(p->premierPlan()->text(), QStringLiteral("Premier plan"));
    EXPECT_EQ(p->arrierePlan()->text(), QStringLiteral("Arrière-plan"));

    EXPECT_EQ(p->supprimer()->text(), QStringLiteral("Supprimer l'objet"));
    EXPECT_TRUE(p->supprimer()->isDestructive());
    vider();
    QTest::mouseClick(p->supprimer(), Qt::LeftButton);
    // The last case left the shape at the back, so removing it leaves the other two in their
    // order.
    EXPECT_EQ(ordre(*e), (QList<QUuid>{Zone, Image}));
    EXPECT_FALSE(e->objetSelectionne().has_value());
    // The pane reads the active object, so it must be cleared along with the selection or the pane
    // would keep showing a deleted object.
    EXPECT_FALSE(e->objetActif().has_value());
    unPasNomme(QStringLiteral("Supprimer l'objet"));
    EXPECT_FALSE(p->sectionCouleurs()->isVisible());
    EXPECT_FALSE(p->sectionImage()->isVisible());
}

// ---- pictures ---------------------------------------------------------------------------------------------

TEST_F(PanneauxTest, PicturesOfThePanesLightAndDark)
{
    {
        montrerPanneau<ReglagesTableau>(documentDe(QStringLiteral("\n")));
        e->insererTableau(2, 2);
        selectionner(Range(0, 0));
        e->appliquerFondCases(QColor(226, 239, 218));
        // The caret goes back into the tinted cell, so that the picture shows its swatch marked.
        selectionner(Range(0, 0));
        photographier(QStringLiteral("panneau-tableau"));
        TearDown();
    }
    {
        auto *p = montrerPanneau<ReglagesImage>(documentComplet());
        selectionner(Range(4, 1));
        photographier(QStringLiteral("panneau-image"));
        // Only the flag is set, with no retouch behind it, so the progress row stays up for both
        // themes until the flag is cleared below.
        e->setRetoucheEnCours(true);
        QWidget *rangee = p->retouche()->progression();
        // Once it has faded in.
        ASSERT_TRUE(fenetres::attendre([&] {
            // The fade is a QPropertyAnimation held as a child of the row's graphics effect, so
            // the row is fully opaque once none is left. Visibility is tested first, before the
            // effect is used.
            return rangee->isVisible() && rangee->graphicsEffect()->findChildren<QPropertyAnimation *>().isEmpty();
        }));
        photographier(QStringLiteral("panneau-image-retouche"));
        e->setRetoucheEnCours(false);
        TearDown();
    }
    // One turn for each kind of object, since each shows different sections and so has its own
    // layout to photograph and measure.
    for (const auto &[id, nom] : {std::pair{Forme, "forme"}, std::pair{Zone, "zone"}, std::pair{Image, "flottante"}}) {
        montrerPanneau<ReglagesObjet>(documentComplet());
        choisirObjet(id);
        photographier(QStringLiteral("panneau-objet-") + QString::fromLatin1(nom));
        // Everything inside the column, nothing squeezed below its minimum.
        QWidget *c = interieur();
        // The search goes down through all levels, so controls nested inside the sections are
        // measured as well.
        for (QWidget *w : c->findChildren<QWidget *>()) {
            // The sections hidden for this kind of object are not laid out, so their positions say
            // nothing.
            if (!w->isVisible())
                continue;
            // A widget's own position is relative to its direct parent, so its origin is mapped to
            // the column before comparing. One that sticks out on any side fails.
            EXPECT_TRUE(c->rect().contains(QRect(w->mapTo(c, QPoint(0, 0)), w->size()))) << w->objectName();
            // A widget without a minimum size hint reports a height of -1 and passes whatever its
            // size; the check bites on those that state one.
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName();
        }
        TearDown();
    }
}
