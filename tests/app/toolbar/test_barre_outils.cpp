// The large-icon toolbar and the settings-column tabs, driven as a person does: the zoom label
// and its presets, each tool's command or menu, the revision icon and menu, the "Présentation"
// entries, the tabs and their pill, the three arrangements by width, the image pickers. Pictures
// of the toolbar at three widths, light and dark.

#include "BarreFixture.h"

#include "app/shell/Captures.h"
#include "app/toolbar/BarreOutils.h"
#include "app/toolbar/OngletsColonne.h"
#include "app/toolbar/ElementOutil.h"

#include "Word/modele/Revision.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Clock.h"
#include "kit/BramwelUI/Hints.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Holds the editor, the host window and the toolbar for one test. The three pointers are empty
// until montrer is called, and the helpers use them directly, so montrer comes first in each test.
class BarreOutilsTest : public EditeurTest {
protected:
    void TearDown() override
    {
        // The toolbar is a child of cadre, and a QWidget deletes its children. It must therefore
        // go first, or both cadre and this pointer would delete it. The editor goes last because
        // the toolbar was built on it.
        barre.reset();
        cadre.reset();
        e.reset();
    }

    // The editor of a document, the caret at 0, and its toolbar shown at a width.
    void montrer(const AttributedString &corps, int largeur = 1400)
    {
        e = ouvrir(documentDe(corps));
        cadre = std::make_unique<QWidget>();
        // The host is wider than the toolbar and has no layout, so the toolbar keeps the width a
        // test gives it instead of being stretched to the window.
        cadre->resize(2000, 300);
        barre = std::make_unique<BarreOutils>(e.get(), cadre.get(), reglages.get());
        barre->resize(largeur, barre->height());
        cadre->show();
        // Clicks and pointer moves are sent to real widgets, so the window has to be exposed
        // before a test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cadre.get()));
        traiterEvenements();
    }
    void montrer(const QString &t, int largeur = 1400) { montrer(texteDe(t), largeur); }

    void selectionner(Range r)
    {
        e->zoneActive()->setSelectedRange(r);
        // The state is refreshed directly after the selection changes, so what a test does next
        // starts from the new caret position.
        e->actualiserEtat();
    }
    TextStorage &texte() { return e->manuscrit()->texte(); }
    ElementOutil *outil(const char *titre)
    {
        // Titles are compared as decoded UTF-8 because several have accents. An unknown title
        // records a failure and returns null, so callers must pass a title the toolbar really has.
        for (ElementOutil *o : barre->outils())
            if (o->titre() == QString::fromUtf8(titre))
                return o;
        ADD_FAILURE() << "no tool " << titre;
        return nullptr;
    }
    // The cast is unchecked, so this is for tools that open a menu: "Insérer", "Tableau", "Forme",
    // "Révision" and "Exporter". "Texte", "Image" and "Commentaire" are plain buttons here.
    QMenu *menuDe(ElementOutil *o) { return static_cast<MenuOutil *>(o)->menu(); }
    QStringList titres(QMenu *menu)
    {
        QStringList l;
        // A separator has no text of its own to compare, so it becomes a dash, which lets the
        // expected lists check the grouping as well as the order.
        for (QAction *a : menu->actions())
            l.append(a->isSeparator() ? QStringLiteral("—") : a->text());
        return l;
    }
    // Opens a menu from its button, reads its entries, and closes it.
    QStringList entrees(QAbstractButton *bouton, QMenu *menu)
    {
        QTest::mouseClick(bouton, Qt::LeftButton);
        EXPECT_TRUE(fenetres::attendre([&] { return menu->isVisible(); }));
        // The titles are copied while the menu is open, so entries filled in or renamed on opening
        // are the ones read, and the list outlives the closing.
        const QStringList l = titres(menu);
        menu->close();
        return l;
    }

    std::unique_ptr<Editeur> e;
    std::unique_ptr<QWidget> cadre;
    std::unique_ptr<BarreOutils> barre;
};

// The toolbar's visible parts (direct children) and the tools of the group.
void verifierPlacement(BarreOutils &b)
{
    const QRect dedans = b.rect().adjusted(BarreOutils::MargeX, BarreOutils::MargeHaut, -BarreOutils::MargeX,
                                           -BarreOutils::MargeBas);
    // The tools are left out of this list because their geometry is relative to the group, not to
    // the toolbar. They are checked against the group's own rectangle further down.
    QList<QWidget *> parts{b.menuPresentation(), b.menuZoom(), b.groupe(), b.onglets()};
    for (QWidget *w : parts) {
        EXPECT_TRUE(dedans.contains(w->geometry()))
            << w->objectName() << " at " << w->geometry().x() << "," << w->geometry().y() << " "
            << w->geometry().width() << "×" << w->geometry().height() << " in a bar " << b.width() << " wide";
        // Stricter than a lower bound: a part must be exactly its preferred size, so spare width
        // has to go to the spaces between parts.
        EXPECT_EQ(w->size(), w->sizeHint()) << w->objectName();
    }
    for (int i = 0; i < parts.size(); ++i)
        for (int j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                << parts[i]->objectName() << " overlaps " << parts[j]->objectName();
    const QRect groupe = b.groupe()->rect();
    for (int i = 0; i < b.outils().size(); ++i) {
        ElementOutil *o = b.outils()[i];
        EXPECT_TRUE(groupe.contains(o->geometry())) << o->titre();
        EXPECT_EQ(o->size(), o->sizeHint()) << o->titre();
        // The first tool has no left neighbour. For the others, right() is the last pixel covered:
        // a tool at 0 with width 40 ends at 39, the next starts at 42, and pixels 40 and 41 make
        // the gap of 2.
        if (i > 0)
            EXPECT_EQ(o->geometry().left(), b.outils()[i - 1]->geometry().right() + 3) << "2 points apart";
    }
}

} // namespace

TEST_F(BarreOutilsTest, TheZoomLabelRoundsAndThePresetsSetTheZoom)
{
    montrer(QStringLiteral("texte\n"));
    struct Cas {
        double zoom;
        const char *texte;
    };
    // 0.305 is the telling case: 30.5 must read "31 %", where rounding halves to the even number
    // would give 30. 0.333 gives 33.3 and reads "33 %".
    for (Cas c : {Cas{1.0, "100 %"}, Cas{0.333, "33 %"}, Cas{0.305, "31 %"}, Cas{2.5, "250 %"}, Cas{4.0, "400 %"}}) {
        SCOPED_TRACE(c.texte);
        e->setZoom(c.zoom);
        EXPECT_EQ(barre->menuZoom()->text(), QString::fromUtf8(c.texte));
        // The static function and the label on the button must agree, so a change to the format in
        // one place alone is caught.
        EXPECT_EQ(BarreOutils::texteZoom(c.zoom), QString::fromUtf8(c.texte));
        // The label's capsule follows its text.
        traiterEvenements();
        // The comparison comes after the events have run because the button takes its new size
        // from the layout, not from the change of text.
        EXPECT_EQ(barre->menuZoom()->size(), barre->menuZoom()->sizeHint());
    }
    // The presets read the same whatever the zoom, and each sets it; then the fit to the width.
    e->setZoom(0.333);
    const QStringList presets{"50 %", "75 %", "100 %", "125 %", "150 %", "200 %", "300 %", "400 %"};
    const QStringList entreesZoom = presets + QStringList{QStringLiteral("—"), QStringLiteral("Ajuster à la largeur")};
    // The menu is read while the zoom is 0.333, a value that matches no preset, to show that the
    // current zoom adds or changes no entry.
    EXPECT_EQ(entrees(barre->menuZoom(), barre->menuZoom()->menu()), entreesZoom);
    for (int i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(presets[i].toStdString());
        ASSERT_TRUE(choisirDansMenu(barre->menuZoom(), barre->menuZoom()->menu(), {presets[i]}));
        // An exact comparison of doubles is right here: the preset's value must be stored
        // unchanged. The list of zooms has to be in the same order as the titles above, since one
        // index serves both.
        EXPECT_TRUE(fenetres::attendre([&] { return e->zoom() == BarreOutils::zooms()[i]; })) << e->zoom();
        EXPECT_EQ(barre->menuZoom()->text(), presets[i]);
    }
    EXPECT_EQ(barre->menuZoom()->accessibleName(), QStringLiteral("Zoom"));
}

TEST_F(BarreOutilsTest, EachToolCallsItsCommandOrOpensItsMenu)
{
    montrer(QStringLiteral("texte\n"));
    QStringList tous;
    for (ElementOutil *o : barre->outils())
        tous.append(o->titre());
    // The comparison covers the order from left to right as well as the names. The extra
    // parentheses stop the macro from taking the commas in the braces as separate arguments.
    EXPECT_EQ(tous, (QStringList{"Insérer", "Tableau", "Texte", "Forme", "Image", "Commentaire", "Révision", "Exporter"}));

    // The buttons.
    QTest::mouseClick(outil("Texte"), Qt::LeftButton);
    // A click on "Texte" inserts at once, without a menu, and leaves the new box selected.
    EXPECT_TRUE(e->objetSelectionne().has_value());
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Zone de texte"));
    // The insertion must be a single undo step. The stack is then emptied so that later checks do
    // not see this action.
    EXPECT_EQ(annulation.undoCount(), 1);
    annulation.removeAllActions();
    QTest::mouseClick(outil("Commentaire"), Qt::LeftButton);
    EXPECT_TRUE(e->nouveauCommentaire());
    QTest::mouseClick(outil("Image"), Qt::LeftButton);
    // The argument tells the two pickers apart: true is the floating image, false the image in the
    // text. The next check makes sure this button opened only the first.
    ASSERT_TRUE(fenetres::attendre([&] { return barre->choixImage(true) != nullptr; }));
    EXPECT_FALSE(barre->choixImage(false));
    // The picker is dismissed before the menus are tried, so it does not stay open over the clicks
    // that follow.
    barre->choixImage(true)->reject();

    // The menus, each with its own entries.
    EXPECT_EQ(entrees(outil("Insérer"), menuDe(outil("Insérer"))).mid(0, 4),
              (QStringList{"Image…", "Image dans le texte (suit les lignes)…", "Zone de texte", "Forme"}));
    EXPECT_EQ(entrees(outil("Tableau"), menuDe(outil("Tableau"))).first(), QStringLiteral("2 × 2"));
    EXPECT_EQ(entrees(outil("Forme"), menuDe(outil("Forme"))).first(), QStringLiteral("Rectangle"));
    EXPECT_EQ(entrees(outil("Révision"), menuDe(outil("Révision"))),
              (QStringList{"Suivre les modifications", "—", "Accepter la modification ici", "Refuser la modification ici",
                           "Modification suivante", "—", "Tout accepter", "Tout refuser"}));
    EXPECT_EQ(entrees(outil("Exporter"), menuDe(outil("Exporter"))), (QStringList{"Exporter en PDF…", "Imprimer…"}));

    // A table and a shape from their tools.
    ASSERT_TRUE(choisirDansMenu(outil("Tableau"), menuDe(outil("Tableau")), {QStringLiteral("3 × 3")}));
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Tableau"));
    // With nothing selected beforehand, the active object read after the choice comes from the
    // "Ellipse" entry and not from the table or the box.
    e->setObjetSelectionne(std::nullopt);
    ASSERT_TRUE(choisirDansMenu(outil("Forme"), menuDe(outil("Forme")), {QStringLiteral("Ellipse")}));
    const auto o = e->objetActif();
    // get_if gives null when the object holds another kind of content, and the test on o avoids
    // reading an empty optional. f points into o, so it is valid only as long as o is.
    const auto *f = o ? std::get_if<ObjetFlottant::ContenuForme>(&o->contenu) : nullptr;
    ASSERT_TRUE(f);
    EXPECT_EQ(f->forme, ObjetFlottant::Forme::ellipse);
    // The image in the text from "Insérer" opens the other picker.
    ASSERT_TRUE(choisirDansMenu(outil("Insérer"), menuDe(outil("Insérer")),
                                {QStringLiteral("Image dans le texte (suit les lignes)…")}));
    ASSERT_TRUE(fenetres::attendre([&] { return barre->choixImage(false) != nullptr; }));
    barre->choixImage(false)->reject();

    // Every tool has its title as accessible name and a hint under it; no tool is disabled.
    for (ElementOutil *o : barre->outils()) {
        SCOPED_TRACE(o->titre().toStdString());
        EXPECT_EQ(o->accessibleName(), o->titre());
        EXPECT_TRUE(o->isEnabled());
        // The hint is found as a child object of the tool, so this also proves that each tool
        // carries its own.
        auto *h = o->findChild<BramwelUI::HintModifier *>();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->title(), o->titre());
        EXPECT_FALSE(h->detail().isEmpty());
        EXPECT_EQ(h->edge(), BramwelUI::HintModifier::Edge::bottom);
        // "Commentaire" is the one tool with a shortcut in its hint. The others must give an empty
        // string, not a placeholder.
        EXPECT_EQ(h->shortcut(), o->titre() == QStringLiteral("Commentaire") ? QStringLiteral("Ctrl+Alt+M") : QString());
    }
}

TEST_F(BarreOutilsTest, ExportEntriesOpenTheSaveAndPrintPanels)
{
    montrer(QStringLiteral("texte\n"));
    struct Cas {
        const char *entree;
        const char *classe;
    };
    for (Cas c : {Cas{"Exporter en PDF…", "QFileDialog"}, Cas{"Imprimer…", "QPrintDialog"}}) {
        SCOPED_TRACE(c.entree);
        ASSERT_TRUE(choisirDansMenu(outil("Exporter"), menuDe(outil("Exporter")), {QString::fromUtf8(c.entree)}));
        QWidget *panneau = nullptr;
        // These panels are looked for among the application's windows, by class name. inherits
        // also accepts a subclass, so the match does not depend on the exact type created.
        ASSERT_TRUE(fenetres::attendre([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits(c.classe))
                    panneau = w;
            return panneau != nullptr;
        }));
        // The panel is closed and the events are run before the next turn, so the next menu is not
        // opened with a dialog still on screen.
        panneau->close();
        traiterEvenements();
    }
}

TEST_F(BarreOutilsTest, TheRevisionIconAndMenuFollowTrackChangesFromAnywhere)
{
    // A Range is a start and a length: (1, 2) covers indices 1 and 2, "bc", and (4, 2) covers
    // indices 4 and 5, "ef". One revision marks both, so the cases differ by the kind of change
    // alone.
    MutableAttributedString corps(QStringLiteral("abcdefg"), corpsDeTexte());
    const auto r = Revision::creer(QStringLiteral("Bruno Relecteur"), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    corps.addAttribute(AttributsVL::insertion(), r, Range(1, 2));
    corps.addAttribute(AttributsVL::suppression(), r, Range(4, 2));
    montrer(corps);
    QMenu *menu = menuDe(barre->menuRevision());
    EXPECT_EQ(barre->menuRevision()->icone(), QStringLiteral("pencil.circle"));
    // Set by a menu command or the classic bar, then from this toggle, then back.
    e->setSuiviModifications(true);
    EXPECT_EQ(barre->menuRevision()->icone(), QStringLiteral("pencil.circle.fill"));
    QTest::mouseClick(barre->menuRevision(), Qt::LeftButton);
    ASSERT_TRUE(fenetres::attendre([&] { return menu->isVisible(); }));
    // The tick is read with the menu open, after the state was changed from outside the toolbar,
    // so it has to follow the editor and not the last click on the entry.
    EXPECT_TRUE(actionDe(menu, QStringLiteral("Suivre les modifications"))->isChecked());
    menu->close();
    ASSERT_TRUE(choisirDansMenu(barre->menuRevision(), menu, {QStringLiteral("Suivre les modifications")}));
    // The entry is a toggle: tracking was on, so choosing it turns tracking off, and choosing it
    // again below turns it back on. The icon must change in both directions.
    EXPECT_FALSE(e->suiviModifications());
    EXPECT_EQ(barre->menuRevision()->icone(), QStringLiteral("pencil.circle"));
    ASSERT_TRUE(choisirDansMenu(barre->menuRevision(), menu, {QStringLiteral("Suivre les modifications")}));
    EXPECT_TRUE(e->suiviModifications());
    EXPECT_EQ(barre->menuRevision()->icone(), QStringLiteral("pencil.circle.fill"));
    e->setSuiviModifications(false);

    // The review entries, on "a", "bc" inserted, "d", "ef" deleted, "g".
    const auto marque = [&](int i, const QString &cle) { return texte().attributes(i).contains(cle); };
    struct Cas {
        const char *entree;
        Range curseur;
        QString texte;
        std::function<bool()> verifier;   // what remains marked, or where the selection went
    };
    // The commands change the text and its marks, so each case starts again from this copy.
    // Without it, a change accepted in one case would be missing from the next.
    const AttributedString avant = texte().copy();
    // A caret at 3, just after "bc", counts as on the insertion. Refusing it removes "bc", leaves
    // "adefg" and moves the deletion mark from 4 to 2. Accepting it keeps the text and clears the
    // mark at 1, while "ef" stays marked at 4. Accepting everything drops "ef" and gives "abcdg";
    // refusing everything drops "bc" and gives "adefg".
    for (const Cas &c : {Cas{"Refuser la modification ici", Range(3, 0), QStringLiteral("adefg"),
                             [&] { return marque(2, AttributsVL::suppression()); }},
                         Cas{"Accepter la modification ici", Range(3, 0), QStringLiteral("abcdefg"),
                             [&] { return !marque(1, AttributsVL::insertion()) && marque(4, AttributsVL::suppression()); }},
                         Cas{"Modification suivante", Range(0, 0), QStringLiteral("abcdefg"),
                             [&] { return e->zoneActive()->selectedRange() == Range(1, 2); }},
                         Cas{"Tout accepter", Range(6, 0), QStringLiteral("abcdg"),
                             [&] { return !marque(1, AttributsVL::insertion()); }},
                         Cas{"Tout refuser", Range(6, 0), QStringLiteral("adefg"),
                             [&] { return !marque(1, AttributsVL::suppression()); }}}) {
        SCOPED_TRACE(c.entree);
        texte().setAttributedString(avant);
        traiterEvenements();   // the editor counts the changes again: the entries apply
        selectionner(c.curseur);
        ASSERT_TRUE(choisirDansMenu(barre->menuRevision(), menu, {QString::fromUtf8(c.entree)}));
        EXPECT_EQ(texte().string(), c.texte);
        EXPECT_TRUE(c.verifier());
    }
}

TEST_F(BarreOutilsTest, PresentationEntriesFlipTheRulerAndTheCommentsPanel)
{
    montrer(QStringLiteral("texte\n"));
    MenuVue *p = barre->menuPresentation();
    EXPECT_EQ(p->accessibleName(), QStringLiteral("Présentation"));
    // The starting state is asserted because the first entries chosen below, "Masquer la règle"
    // and "Afficher les commentaires", exist only with the ruler shown and the panel closed.
    ASSERT_TRUE(e->regleVisible());
    ASSERT_FALSE(e->panneauCommentaires());
    EXPECT_EQ(entrees(p, p->menu()), (QStringList{"Masquer la règle", "Afficher les commentaires", "—",
                                                  "Passer à la barre classique"}));
    struct Cas {
        const char *entree;
        const char *ensuite;   // the same entry once chosen
        // std::function accepts a pointer to a member function taking no argument, so c.lire(*e)
        // calls that getter on the editor.
        std::function<bool(Editeur &)> lire;
        bool attendu;
    };
    // The order matters: each entry is the one left in the menu by the case before it. "Afficher
    // la règle" can be chosen only once "Masquer la règle" has been. The four cases end in the
    // state they began in.
    for (const Cas &c : {Cas{"Masquer la règle", "Afficher la règle", &Editeur::regleVisible, false},
                         Cas{"Afficher la règle", "Masquer la règle", &Editeur::regleVisible, true},
                         Cas{"Afficher les commentaires", "Masquer les commentaires", &Editeur::panneauCommentaires, true},
                         Cas{"Masquer les commentaires", "Afficher les commentaires", &Editeur::panneauCommentaires, false}}) {
        SCOPED_TRACE(c.entree);
        ASSERT_TRUE(choisirDansMenu(p, p->menu(), {QString::fromUtf8(c.entree)}));
        EXPECT_EQ(c.lire(*e), c.attendu);
        EXPECT_TRUE(entrees(p, p->menu()).contains(QString::fromUtf8(c.ensuite)));
        // The ruler's setting is kept for the windows opened later.
        if (QByteArray(c.entree).contains("règle")) {
            // Checked in the stored settings and then on a second editor opened afterwards, which
            // must start with the ruler as it was last left. The comments panel is not part of
            // this check.
            EXPECT_EQ(Reglages::lireRegleVisible(*defaults), c.attendu);
            EXPECT_EQ(ouvrir(documentDe(QStringLiteral("x\n")))->regleVisible(), c.attendu);
        }
    }
    // The switch to the classic bar writes the layout setting.
    ASSERT_EQ(reglages->disposition(), DispositionInterface::colonne);
    ASSERT_TRUE(choisirDansMenu(p, p->menu(), {QStringLiteral("Passer à la barre classique")}));
    // The setting is waited for instead of being read at once, since the change may come only
    // after the menu has closed.
    EXPECT_TRUE(fenetres::attendre([&] { return reglages->disposition() == DispositionInterface::classique; }));
}

TEST_F(BarreOutilsTest, TabsShowTheColumnPaneOrHideTheColumn)
{
    montrer(QStringLiteral("texte\n"));
    OngletsColonne *o = barre->onglets();
    ASSERT_EQ(e->inspecteur(), Editeur::OngletInspecteur::format);
    EXPECT_EQ(o->selectedIndex(), 0);
    // No wait here: when the toolbar opens, the pill must already be on the selected tab, without
    // sliding to it.
    EXPECT_EQ(o->pillRect(), o->tabRect(0));
    using O = std::optional<Editeur::OngletInspecteur>;
    // The cases form a chain from the "Format" pane. Pressing 0 hides the column, 1 shows
    // "Document", 0 goes to "Format", 1 to "Document", 1 again hides the column and 0 brings
    // "Format" back. An empty attendu means a hidden column.
    struct Cas {
        int onglet;   // pressed
        O attendu;
    };
    // The selected tab hides the column; either tab then shows its pane; the other tab moves the
    // pill to it.
    for (Cas c : {Cas{0, std::nullopt}, Cas{1, Editeur::OngletInspecteur::document}, Cas{0, Editeur::OngletInspecteur::format},
                  Cas{1, Editeur::OngletInspecteur::document}, Cas{1, std::nullopt}, Cas{0, Editeur::OngletInspecteur::format}}) {
        SCOPED_TRACE(c.onglet);
        // A new spy for each turn counts the signals of that click alone: exactly one, even when
        // the click both shows the column and picks its pane.
        QSignalSpy change(e.get(), &Editeur::inspecteurChanged);
        // One widget draws both tabs, so a tab is pressed by position, at the centre of its
        // rectangle in the widget's own coordinates.
        QTest::mouseClick(o, Qt::LeftButton, {}, o->tabRect(c.onglet).center().toPoint());
        EXPECT_EQ(e->inspecteur(), c.attendu);
        EXPECT_EQ(change.count(), 1);
        // The pane's enumerator doubles as the tab's index, "Format" being 0 and "Document" 1.
        // Reordering either would break the match. -1 stands for no tab.
        const int index = c.attendu ? int(*c.attendu) : -1;
        EXPECT_EQ(o->selectedIndex(), index);
        // A hidden column leaves no pill at all, which is true at once. Moving to a tab is
        // animated, so its arrival has to be waited for.
        if (index < 0)
            EXPECT_TRUE(o->pillRect().isNull());
        else
            EXPECT_TRUE(fenetres::attendre([&] { return o->pillRect() == o->tabRect(index); })) << "the pill reaches the tab";
    }
    // Set elsewhere (the column's own controls, a menu), the tabs follow.
    e->setInspecteur(Editeur::OngletInspecteur::document);
    EXPECT_EQ(o->selectedIndex(), 1);
    e->setInspecteur(std::nullopt);
    EXPECT_EQ(o->selectedIndex(), -1);
    // Outside the tabs' capsules nothing happens.
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(1, 1));
    // The column was hidden just before, so a click that wrongly reached a tab would show here as
    // a pane.
    EXPECT_FALSE(e->inspecteur());
}

TEST_F(BarreOutilsTest, EachTabAndEachToolShowsItsHintUnderIt)
{
    montrer(QStringLiteral("texte\n"));
    BramwelUI::ManualClock horloge;
    // There is one panel for the whole application, so being visible is not enough: owner() tells
    // whose hint it shows.
    auto &panneau = BramwelUI::HintPanel::shared();
    OngletsColonne *o = barre->onglets();
    struct Cas {
        int onglet;
        const char *titre;
        const char *detail;
    };
    for (Cas c : {Cas{1, "Document", "Papier, orientation, marges, colonnes, en-tête et pied de page."},
                  Cas{0, "Format", "Mise en forme de ce qui est sélectionné : texte, tableau, image, forme."}}) {
        SCOPED_TRACE(c.titre);
        const QRect onglet = o->tabRect(c.onglet).toAlignedRect();
        QTest::mouseMove(o, onglet.center());
        // Stops 50 ms short of the delay, then the next step goes 50 ms past it, which pins the
        // appearance to that interval.
        horloge.advance(BramwelUI::HintModifier::delayMs - 50);
        // Both tabs belong to the same owner. On the second turn this therefore also proves that
        // moving to the other tab took down the first hint and started the delay again.
        EXPECT_FALSE(panneau.isVisible() && panneau.owner() == o) << "not before the delay";
        horloge.advance(100);
        ASSERT_TRUE(panneau.isVisible());
        auto *carte = qobject_cast<BramwelUI::HintBubble *>(panneau.content());
        ASSERT_TRUE(carte);
        EXPECT_EQ(carte->title(), QString::fromUtf8(c.titre));
        EXPECT_EQ(carte->detail(), QString::fromUtf8(c.detail));
        // Under the tab, centred on it as far as the window lets it.
        const QRect dansFenetre(o->mapTo(o->window(), onglet.topLeft()), onglet.size());
        // The panel's position is compared in window coordinates, which is why the tab's rectangle
        // was mapped from its widget to the window.
        EXPECT_GT(panneau.geometry().top(), dansFenetre.bottom());
        // The tolerance of 2 absorbs the rounding of two integer centres and of the tab's
        // fractional rectangle.
        EXPECT_NEAR(panneau.geometry().center().x(), dansFenetre.center().x(), 2);
    }
    QTest::mouseMove(barre->groupe(), QPoint(1, 1));
    horloge.advance(50);
    EXPECT_FALSE(panneau.isVisible() && panneau.owner() == o) << "gone when the pointer leaves the tabs";

    // A tool's own hint, and the growth of a hovered button with the quick animation.
    auto *bouton = static_cast<BoutonOutil *>(outil("Commentaire"));
    QTest::mouseMove(bouton);
    // The pointer has just entered the button, so the full delay must pass again before its hint
    // shows.
    horloge.advance(BramwelUI::HintModifier::delayMs + 50);
    ASSERT_TRUE(panneau.isVisible());
    auto *carte = qobject_cast<BramwelUI::HintBubble *>(panneau.content());
    ASSERT_TRUE(carte);
    EXPECT_EQ(carte->title(), QStringLiteral("Commentaire"));
    EXPECT_EQ(carte->shortcut(), QStringLiteral("Ctrl+Alt+M"));
    horloge.advance(1000);
    // The clock is well past the end of the growth, and the scale must land on its final value,
    // not just near it.
    EXPECT_DOUBLE_EQ(bouton->echelle(), BoutonOutil::EchelleSurvol);
    EXPECT_TRUE(bouton->etiquette().survol);
    QTest::mouseMove(barre->groupe(), QPoint(1, 1));
    horloge.advance(1000);
    EXPECT_DOUBLE_EQ(bouton->echelle(), 1.0);
    // A menu shows the hover fill only.
    auto *menu = outil("Forme");
    QTest::mouseMove(menu);
    horloge.advance(1000);
    EXPECT_TRUE(menu->etiquette().survol);
    QTest::mouseMove(barre.get(), QPoint(2, 2));
    // The clock is not advanced before this check: the fill goes as soon as the pointer leaves,
    // unlike the scale of a button, which needs time to return to 1.
    EXPECT_FALSE(menu->etiquette().survol);
}

TEST_F(BarreOutilsTest, TheFirstArrangementThatFitsIsShown)
{
    montrer(QStringLiteral("texte\n"));
    using D = BarreOutils::Disposition;
    const int titree = barre->tailleNaturelle(D::rangeeTitree).width();
    const int rangee = barre->tailleNaturelle(D::rangee).width();
    const int deux = barre->tailleNaturelle(D::deuxLignes).width();
    // The cases one pixel under a threshold depend on these strict inequalities: titree - 1 must
    // still hold the row without titles, and rangee - 1 the two lines.
    ASSERT_GT(titree, rangee);
    ASSERT_GT(rangee, deux);
    EXPECT_EQ(barre->minimumSizeHint().width(), deux);
    EXPECT_LE(deux, 560) << "the narrowest document window holds the two lines";
    struct Cas {
        int largeur;
        D attendue;
    };
    // Each arrangement is tried at its exact natural width, where it must still be chosen, and the
    // two wider ones also one pixel below, where the next must take over.
    for (Cas c : {Cas{titree + 300, D::rangeeTitree}, Cas{titree, D::rangeeTitree}, Cas{titree - 1, D::rangee},
                  Cas{rangee, D::rangee}, Cas{rangee - 1, D::deuxLignes}, Cas{deux, D::deuxLignes}}) {
        SCOPED_TRACE(c.largeur);
        barre->resize(c.largeur, barre->height());
        traiterEvenements();
        EXPECT_EQ(barre->disposition(), c.attendue);
        // The resize passes the old height, so this shows that the toolbar sets its own height to
        // suit the arrangement it chose.
        EXPECT_EQ(barre->height(), barre->tailleNaturelle(c.attendue).height());
        verifierPlacement(*barre);
        // Titles belong to the widest arrangement alone, and the tools and the tabs must gain or
        // lose them together.
        const bool titres = c.attendue == D::rangeeTitree;
        for (ElementOutil *o : barre->outils())
            EXPECT_EQ(o->avecTitre(), titres) << o->titre();
        EXPECT_EQ(barre->onglets()->avecTitre(), titres);
        // The view menus first, the tabs at the right end.
        EXPECT_EQ(barre->menuPresentation()->geometry().left(), BarreOutils::MargeX);
        EXPECT_EQ(barre->onglets()->geometry().right(), barre->width() - BarreOutils::MargeX - 1);
        EXPECT_LT(barre->menuPresentation()->geometry().right(), barre->menuZoom()->geometry().left());
        const QRect g = barre->groupe()->geometry();
        if (c.attendue == D::deuxLignes) {
            // Tabs at the end of the first line, the tools alone on the second.
            EXPECT_EQ(barre->onglets()->geometry().center().y(), barre->menuZoom()->geometry().center().y());
            EXPECT_GT(g.top(), barre->onglets()->geometry().bottom());
            EXPECT_EQ(g.left(), BarreOutils::MargeX);
        } else {
            EXPECT_EQ(g.center().y(), barre->onglets()->geometry().center().y());
            // More than 12 pixels must stay free on each side of the tools, even at the exact
            // natural width, where the flexible spaces are at their smallest.
            EXPECT_GT(g.left(), barre->menuZoom()->geometry().right() + 12);
            EXPECT_LT(g.right(), barre->onglets()->geometry().left() - 12);
            // The tools centred between the two flexible spaces.
            EXPECT_NEAR(g.left() - barre->menuZoom()->geometry().right(), barre->onglets()->geometry().left() - g.right(), 2);
        }
    }
}

TEST_F(BarreOutilsTest, ImagePickersInsertThePickedFileOrNothing)
{
    QTemporaryDir dossier;
    const QString png = dossier.filePath(QStringLiteral("carre.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    for (bool flottante : {true, false}) {
        SCOPED_TRACE(flottante);
        // Emptied on each turn so that the undo count of 0 checked after cancelling concerns this
        // turn alone, not the image inserted by the previous one.
        annulation.removeAllActions();
        montrer(QStringLiteral("texte\n"));
        const AttributedString avant = texte().copy();
        // Opens the picker by the route that belongs to this kind of image and returns once it
        // exists, so the calls on choixImage that follow have a dialog to work on.
        const auto ouvrirChoix = [&] {
            if (flottante)
                QTest::mouseClick(outil("Image"), Qt::LeftButton);
            else
                EXPECT_TRUE(choisirDansMenu(outil("Insérer"), menuDe(outil("Insérer")),
                                            {QStringLiteral("Image dans le texte (suit les lignes)…")}));
            return fenetres::attendre([&] { return barre->choixImage(flottante) != nullptr; });
        };
        // Cancelled: nothing changes.
        ASSERT_TRUE(ouvrirChoix());
        barre->choixImage(flottante)->reject();
        traiterEvenements();
        EXPECT_EQ(texte().copy(), avant);
        EXPECT_FALSE(e->objetSelectionne());
        EXPECT_EQ(annulation.undoCount(), 0);
        // Picked: a floating image, or an image in the text.
        ASSERT_TRUE(ouvrirChoix());
        QFileDialog *d = barre->choixImage(flottante);
        d->selectFile(png);
        // The signal is emitted by hand to stand for the user's confirmation. Selecting the file
        // only marks it in the dialog, and closing the dialog picks nothing.
        emit d->fileSelected(png);
        d->close();
        if (flottante) {
            EXPECT_TRUE(e->objetSelectionne());
            // A floating image lives beside the text, so the characters and attributes must be the
            // same as before.
            EXPECT_EQ(texte().copy(), avant);
        } else {
            // U+FFFC is Unicode's object replacement character: an image in the text takes the
            // place of one character and moves with the line.
            EXPECT_TRUE(texte().string().contains(QChar(0xFFFC)));
        }
        // The next turn calls montrer again, which would replace the editor and the host window
        // while the old toolbar still depends on them. Releasing the three here, in the right
        // order, avoids that.
        TearDown();
    }
}

TEST_F(BarreOutilsTest, PicturesOfTheToolbarLightAndDark)
{
    montrer(QStringLiteral("texte\n"));
    e->setSuiviModifications(true);
    e->setInspecteur(Editeur::OngletInspecteur::document);
    // The pill slides to the second tab after the pane changes; a capture taken earlier would show
    // it between the two.
    ASSERT_TRUE(fenetres::attendre([&] { return barre->onglets()->pillRect() == barre->onglets()->tabRect(1); }));
    // The pointer away from the toolbar: no item hovered.
    QTest::mouseMove(barre.get(), QPoint(2, 2));
    traiterEvenements();
    for (bool nuit : {false, true}) {
        // The look is set on the host window, the toolbar's parent, and the events are run before
        // natural widths are measured in it.
        BramwelUI::themedRoot(cadre.get(), 13, nuit);
        traiterEvenements();
        for (BarreOutils::Disposition d :
             {BarreOutils::Disposition::rangeeTitree, BarreOutils::Disposition::rangee, BarreOutils::Disposition::deuxLignes}) {
            barre->resize(barre->tailleNaturelle(d).width(), barre->height());
            traiterEvenements();
            // Stops before the capture if the toolbar chose another arrangement, so that no
            // picture is saved under the wrong name.
            ASSERT_EQ(barre->disposition(), d);
            verifierPlacement(*barre);
            capturer(barre.get(), QStringLiteral("barre-outils-%1-%2").arg(int(d)).arg(nuit ? QStringLiteral("nuit")
                                                                                              : QStringLiteral("jour")));
        }
    }
    // Hovered, a button grows and shows the soft fill; a menu only shows the fill.
    auto *texteOutil = outil("Texte");
    QTest::mouseMove(texteOutil);
    // No manual clock is used in this test, so the growth runs in real time and has to be waited
    // for before the last picture.
    EXPECT_TRUE(fenetres::attendre([&] { return static_cast<BoutonOutil *>(texteOutil)->echelle() == BoutonOutil::EchelleSurvol; }));
    EXPECT_TRUE(static_cast<BoutonOutil *>(texteOutil)->etiquette().survol);
    capturer(barre.get(), QStringLiteral("barre-outils-survol"));
}
