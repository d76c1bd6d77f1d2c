// The classic bar on real widgets: each control sets the editor state it names, as one undo step
// with its French name, and shows the editor's state back as the caret moves; the three
// arrangements follow the width and never cut a control off.

#include "BarreFixture.h"

#include "app/home/Bibliotheque.h"
#include "app/toolbar/BoutonsGISB.h"
#include "app/toolbar/BoutonsListes.h"
#include "app/toolbar/GrilleCouleurs.h"
#include "app/toolbar/GrillePastilles.h"
#include "app/toolbar/MenuStyle.h"

#include "platform/text/TextBlock.h"
#include "kit/BramwelZephane/Zephane.h"
#include "Word/polices/Polices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QFontDialog>

namespace {

// Reads the trait from the font attribute stored at character i, not from the editor's state or
// the button, so a test can check a mixed selection character by character.
bool enGras(const TextStorage &t, int i)
{
    return t.attribute(Attr::Font, i).font().bold;
}

} // namespace

// A fresh document and bar are built for each trait. The click is checked on three sides: the
// editor's state, the button, and the undo history. A second click, an undo and two caret moves
// then show that the button follows the editor and not just its own clicks.
TEST_F(BarreTest, CharacterTogglesSetTheirTraitOnTheSelectionAsOneNamedStep)
{
    // The button is found through a function because the bar does not exist yet when the table is
    // written, and is built anew on every pass.
    struct Cas {
        const char *nom;
        std::function<QAbstractButton *(Barre &)> bouton;
        std::function<bool(Editeur &)> etat;
    };
    const QList<Cas> cas{
        {"Gras", [](Barre &b) { return b.boutonsGISB()->gras(); }, [](Editeur &e) { return e.gras(); }},
        {"Italique", [](Barre &b) { return b.boutonsGISB()->italique(); }, [](Editeur &e) { return e.italique(); }},
        {"Souligné", [](Barre &b) { return b.boutonsGISB()->souligne(); }, [](Editeur &e) { return e.souligne(); }},
        {"Barré", [](Barre &b) { return b.boutonsGISB()->barre(); }, [](Editeur &e) { return e.barre(); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        montrer(QStringLiteral("un deux trois\n"));
        // In "un deux trois" the range (3, 4) covers characters 3 to 6, the word "deux", so there
        // is plain text on both sides of it.
        selectionner(Range(3, 4));
        QAbstractButton *b = c.bouton(*barre);
        ASSERT_FALSE(b->isChecked());
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(c.etat(*e));
        EXPECT_TRUE(b->isChecked());
        traiterEvenements();
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.nom));
        EXPECT_EQ(annulation.undoCount(), 1);
        // A second click takes the trait away again.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(c.etat(*e));
        EXPECT_FALSE(b->isChecked());
        // The caret in text without the trait, then back: the toggle follows.
        annulation.undo();
        traiterEvenements();
        selectionner(Range(4, 0));
        EXPECT_TRUE(b->isChecked());
        selectionner(Range(0, 0));
        EXPECT_FALSE(b->isChecked());
        // The undo history is not among the things TearDown resets. Without this the next pass
        // would find these steps in it and its count of 1 would fail.
        annulation.removeAllActions();
        // Called by hand so that the bar goes before the editor it points to. Calling montrer
        // again by itself would replace the editor first, while the old bar still held its
        // pointer. The call made after the test then finds empty pointers and does nothing.
        TearDown();
    }
}

// Covers the two cases a plain toggle leaves open: a selection that is partly bold, where the
// state at its start decides for the whole, and a caret, where there is no text to change.
TEST_F(BarreTest, BoldOnAMixedSelectionAndAtACaret)
{
    MutableAttributedString corps(QStringLiteral("gras et maigre\n"), corpsDeTexte());
    // Characters 0 to 3, "gras", are bold and the rest is not. The selection of 10 below therefore
    // holds four bold characters followed by six plain ones.
    corps.addAttribute(Attr::Font, calibri(12, true), Range(0, 4));
    montrer(corps);
    QAbstractButton *g = barre->boutonsGISB()->gras();
    // The toggle shows the state at the start of the selection: on, so the click removes bold.
    selectionner(Range(0, 10));
    ASSERT_TRUE(g->isChecked());
    QTest::mouseClick(g, Qt::LeftButton);
    // Every character is checked, since a click that merely inverted each one would leave 4 to 9
    // bold while the button could still look right.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(enGras(texte(), i)) << i;
    // Shown off: the click makes the whole selection bold.
    QTest::mouseClick(g, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(enGras(texte(), i)) << i;
    // At a plain caret only what is typed next changes, with no undo step.
    traiterEvenements();
    // The two clicks above are cleared from the history, so the 0 expected at the end speaks only
    // of the click at the caret.
    annulation.removeAllActions();
    // Character 12 is in "maigre" and beyond the ten characters just made bold, so the toggle must
    // start off here.
    selectionner(Range(12, 0));
    ASSERT_FALSE(g->isChecked());
    QTest::mouseClick(g, Qt::LeftButton);
    EXPECT_TRUE(g->isChecked());
    EXPECT_TRUE(e->gras());
    traiterEvenements();
    EXPECT_EQ(annulation.undoCount(), 0);
}

// The four buttons act as one exclusive choice: a click moves the lit button, and a click on the
// lit one changes nothing.
TEST_F(BarreTest, AlignmentTogglesShowExactlyOneAndNeverSwitchOff)
{
    montrer(QStringLiteral("Un paragraphe\nUn autre\n"));
    const QList<QAbstractButton *> boutons = barre->boutonsAlignement()->boutons();
    ASSERT_EQ(boutons.size(), 4);
    // Collects the indexes of all the lit buttons. Comparing with a list of one item proves both
    // that the right button is on and that no other is.
    const auto allumes = [&] {
        QList<int> l;
        for (int i = 0; i < boutons.size(); ++i)
            if (boutons[i]->isChecked())
                l.append(i);
        return l;
    };
    // Natural alignment shows as left.
    EXPECT_EQ(e->alignement(), TextAlignment::Natural);
    EXPECT_EQ(allumes(), QList<int>{0});
    // Listed in the order of the buttons, so that index i stands for the same alignment in both
    // arrays.
    const TextAlignment attendus[] = {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right,
                                      TextAlignment::Justified};
    // Begins at 1 because 0 is already lit by the natural alignment. It comes back to 0 to set an
    // explicit left, and ends on 1 so that the next click falls on a button already on.
    for (int i : {1, 2, 3, 0, 1}) {
        QTest::mouseClick(boutons[i], Qt::LeftButton);
        EXPECT_EQ(e->alignement(), attendus[i]);
        EXPECT_EQ(allumes(), QList<int>{i});
        traiterEvenements();
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Alignement"));
    }
    // Clicking the one already on keeps it on.
    QTest::mouseClick(boutons[1], Qt::LeftButton);
    EXPECT_EQ(e->alignement(), TextAlignment::Center);
    EXPECT_EQ(allumes(), QList<int>{1});
    // The second paragraph was never touched: the toggles follow the caret there.
    selectionner(Range(16, 0));
    EXPECT_EQ(allumes(), QList<int>{0});
}

// Walks one paragraph through a chain of states: none, bullets, numbers, none, numbers, bullets,
// none. Each step starts from what the one before left, so the order of the table matters.
TEST_F(BarreTest, ListTogglesFollowTheListKindAtTheCaret)
{
    montrer(QStringLiteral("premier\nsecond\n"));
    QAbstractButton *puces = barre->boutonsListes()->puces();
    QAbstractButton *numeros = barre->boutonsListes()->numeros();
    struct Etape {
        QAbstractButton *bouton;
        // The list expected after the click: false for bullets, true for numbers, and no value
        // where the paragraph is in no list.
        std::optional<bool> liste;
        const char *nom;
    };
    const QList<Etape> etapes{
        {puces, false, "Liste à puces"},
        {numeros, true, "Liste numérotée"},   // a bullet list becomes a numbered one
        {numeros, std::nullopt, "Retirer la liste"},
        {numeros, true, "Liste numérotée"},
        {puces, false, "Liste à puces"},
        {puces, std::nullopt, "Retirer la liste"},
    };
    EXPECT_FALSE(puces->isChecked());
    EXPECT_FALSE(numeros->isChecked());
    for (const Etape &etape : etapes) {
        SCOPED_TRACE(etape.nom);
        QTest::mouseClick(etape.bouton, Qt::LeftButton);
        EXPECT_EQ(e->listeActive(), etape.liste);
        // An optional without a value equals neither false nor true, so these two comparisons also
        // require both buttons to be off once the list is removed.
        EXPECT_EQ(puces->isChecked(), etape.liste == false);
        EXPECT_EQ(numeros->isChecked(), etape.liste == true);
        traiterEvenements();
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(etape.nom));
    }
}

// Checks both directions. The labels are first read at carets placed in words of different fonts,
// then the menus are used on a selection and the labels, the editor and the history are read
// again.
TEST_F(BarreTest, FontAndSizeLabelsFollowTheCaretAndTheirMenusApply)
{
    MutableAttributedString corps(QStringLiteral("petit moyen grand liste romain\n"), corpsDeTexte());
    // The words start at 0, 6, 12, 18 and 24. "grand", at 12, is given no font of its own and so
    // keeps the one of the body text.
    corps.addAttribute(Attr::Font, Polices::police(QStringLiteral("Georgia"), 10.5, false, false), Range(0, 5));
    corps.addAttribute(Attr::Font, calibri(11.4), Range(6, 5));
    // As a received document converted by LibreOffice names it: a list of alternatives.
    corps.addAttribute(Attr::Font, Polices::police(QStringLiteral("Liberation Sans;Arial"), 12, false, false), Range(18, 5));
    corps.addAttribute(Attr::Font, Polices::police(QStringLiteral("Times New Roman"), 12, false, false), Range(24, 6));
    montrer(corps);
    struct Cas {
        // The family is what the editor reports for the document, while the label is what the
        // button shows. They differ when another face draws the text or when the name is a list of
        // alternatives.
        int caret;
        QString famille, libelle, taille;
    };
    // The label names the family as a person knows it: the one the text is drawn in, and the one
    // asked for where they differ (this machine has neither Georgia nor Times New Roman).
    for (const Cas &c : {Cas{1, QStringLiteral("Georgia"), Polices::nomAffiche(QStringLiteral("Georgia")), QStringLiteral("11 pt")},
                         Cas{7, QStringLiteral("Calibri"), QStringLiteral("Calibri"), QStringLiteral("11 pt")},
                         Cas{13, QStringLiteral("Calibri"), QStringLiteral("Calibri"), QStringLiteral("12 pt")},
                         Cas{20, QStringLiteral("Liberation Sans;Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("12 pt")},
                         Cas{26, QStringLiteral("Times New Roman"), QStringLiteral("Times New Roman (Liberation Serif)"),
                             QStringLiteral("12 pt")}}) {
        // Each caret lies inside its word, away from the borders where two fonts meet. The sizes
        // 10.5 and 11.4 are both shown as "11 pt", since the label rounds to the nearest whole
        // point and a half goes up.
        selectionner(Range(c.caret, 0));
        EXPECT_EQ(e->famille(), c.famille) << c.caret;
        EXPECT_EQ(barre->menuPolice()->text(), c.libelle) << c.caret;
        EXPECT_EQ(barre->menuTaille()->text(), c.taille) << c.caret;
    }
    // The Georgia case above takes its expected label from nomAffiche itself, so it would pass
    // whatever that returned. This requires the label to begin with the name asked for.
    EXPECT_TRUE(Polices::nomAffiche(QStringLiteral("Georgia")).startsWith(QStringLiteral("Georgia")));
    // The size menu lists the sixteen sizes and nothing else; "12" applies 12 points.
    selectionner(Range(0, 5));
    ASSERT_TRUE(choisirDansMenu(barre->menuTaille(), barre->menuTaille()->menu(), {QStringLiteral("12")}));
    QStringList titres;
    for (QAction *a : barre->menuTaille()->menu()->actions())
        titres.append(a->text());
    EXPECT_EQ(titres, (QStringList{"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32", "40", "48", "60", "72"}));
    EXPECT_DOUBLE_EQ(e->taille(), 12);
    EXPECT_EQ(barre->menuTaille()->text(), QStringLiteral("12 pt"));
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Taille"));
    EXPECT_EQ(annulation.undoCount(), 1);

    // The selection is still "petit". The button names the requested family with the drawn one in
    // brackets, while the editor keeps the plain requested name for the document.
    ASSERT_TRUE(choisirDansMenu(barre->menuPolice(), barre->menuPolice()->menu(), {QStringLiteral("Courier New")}));
    EXPECT_EQ(barre->menuPolice()->text(), QStringLiteral("Courier New (Liberation Mono)"));
    EXPECT_EQ(e->famille(), QStringLiteral("Courier New"));
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Police"));
    EXPECT_EQ(annulation.undoCount(), 2);
    // Nine families, a divider, "Autres polices…"; none marked.
    QMenu *m = barre->menuPolice()->menu();
    ASSERT_EQ(m->actions().size(), 11);
    EXPECT_TRUE(m->actions()[9]->isSeparator());
    EXPECT_EQ(m->actions()[10]->text(), QStringLiteral("Autres polices…"));
    for (QAction *a : m->actions())
        EXPECT_FALSE(a->isChecked());
    // Each family is shown in a face this machine has: the one its text will be drawn in.
    const QStringList installees = QFontDatabase::families();
    // Stops before index 9, the divider, which has no family to check.
    for (int i = 0; i < 9; ++i) {
        QAction *a = m->actions()[i];
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(installees.contains(a->font().family())) << a->font().family().toStdString();
        // QFontInfo gives the face Qt really matched, not the one requested. Comparing the two
        // results shows that the menu item and text of that family are drawn alike, even where the
        // item's title is a font that is not installed.
        EXPECT_EQ(QFontInfo(a->font()).family(),
                  QFontInfo(Polices::resoudre(Polices::police(a->text(), 12, false, false))).family());
    }
}

// The caret starts in the first paragraph, so "Titre 1" goes to "Un titre" alone, and the label is
// then read from the second paragraph to see it change.
TEST_F(BarreTest, StyleMenuShowsTheStyleAtTheCaretAndAppliesOne)
{
    montrer(QStringLiteral("Un titre\nDu texte\n"));
    // The editor may have no style name to give at the caret, in which case the button falls back
    // on the word "Style".
    EXPECT_EQ(barre->menuStyle()->text(), e->styleNom().value_or(QStringLiteral("Style")));
    ASSERT_TRUE(choisirDansMenu(barre->menuStyle(), barre->menuStyle()->menu(), {QStringLiteral("Titre 1")}));
    EXPECT_EQ(e->styleNom(), QStringLiteral("Titre 1"));
    EXPECT_EQ(barre->menuStyle()->text(), QStringLiteral("Titre 1"));
    traiterEvenements();
    EXPECT_EQ(annulation.undoCount(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Style « Titre 1 »"));
    // "Un titre" and its line break take 9 characters, so 10 is in "Du texte", which the style was
    // not applied to.
    selectionner(Range(10, 0));
    EXPECT_NE(barre->menuStyle()->text(), QStringLiteral("Titre 1"));
    // The last item opens the style sheet and changes no text.
    const AttributedString avant = texte();
    ASSERT_TRUE(choisirDansMenu(barre->menuStyle(), barre->menuStyle()->menu(),
                                {QStringLiteral("Modifier ou créer un style…")}));
    EXPECT_TRUE(e->editionStyles());
    EXPECT_EQ(AttributedString(texte()), avant);
}

// Checks the two kinds of item in this menu: a value, which is applied at once as a step, and the
// last item, which only raises the editor's flag for the paragraph sheet.
TEST_F(BarreTest, LineSpacingMenu)
{
    montrer(QStringLiteral("Un paragraphe\n"));
    QMenu *m = barre->menuInterligne()->menu();
    ASSERT_TRUE(choisirDansMenu(barre->menuInterligne(), m, {QStringLiteral("1,5")}));
    QStringList titres;
    // A divider is written as a dash so that the comparison checks its place as well as the
    // titles.
    for (QAction *a : m->actions())
        titres.append(a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(titres, (QStringList{"1", "1,15", "1,5", "2", "—", "Espacement, retraits…"}));
    // The title uses the French decimal comma, "1,5", and the stored multiple must be the number
    // 1.5.
    EXPECT_DOUBLE_EQ(texte().attribute(Attr::ParagraphStyle, 0).paragraphStyle().lineHeightMultiple, 1.5);
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Interligne"));
    EXPECT_EQ(annulation.undoCount(), 1);
    ASSERT_TRUE(choisirDansMenu(barre->menuInterligne(), m, {QStringLiteral("Espacement, retraits…")}));
    EXPECT_TRUE(e->editionParagraphe());
}

// For each size offered, inserts the table, checks its shape in the text, then deletes it from the
// table menu. That menu must appear and disappear with the caret's presence in a table.
TEST_F(BarreTest, TablesInsertedFromTheInsertMenuBringTheTableMenu)
{
    struct Cas {
        QString titre;
        int lignes, colonnes;
    };
    for (const Cas &c : {Cas{QStringLiteral("2 × 2"), 2, 2}, Cas{QStringLiteral("3 × 3"), 3, 3},
                         Cas{QStringLiteral("4 lignes × 3 colonnes"), 4, 3},
                         Cas{QStringLiteral("5 lignes × 4 colonnes"), 5, 4}}) {
        SCOPED_TRACE(c.titre.toStdString());
        montrer(QStringLiteral("\n"));
        // isHidden tells whether the button itself was hidden, whereas isVisible would also depend
        // on its parents being shown.
        EXPECT_TRUE(barre->menuTableau()->isHidden());
        ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), barre->menuInserer()->menu(),
                                    {QStringLiteral("Tableau"), c.titre}));
        traiterEvenements();
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Tableau"));
        EXPECT_EQ(annulation.undoCount(), 1);
        // The table begins at character 0, so this is the block of its first cell. It must exist
        // before its table can be asked for below.
        const auto bloc = Tableaux::blocCase(texte(), 0);
        ASSERT_TRUE(bloc);
        const auto tableau = bloc->table();
        EXPECT_EQ(tableau->numberOfColumns(), c.colonnes);
        // One paragraph per cell.
        int cases = 0;
        // Counts a cell wherever the block at a character differs from the block of the character
        // before it. Characters that share a cell count once, and text outside the table counts
        // for nothing.
        for (int i = 0; i < texte().length(); ++i)
            if (const auto b = Tableaux::blocCase(texte(), i); b && (i == 0 || Tableaux::blocCase(texte(), i - 1) != b))
                ++cases;
        // With the number of columns already checked, the product also fixes the number of rows:
        // 12 cells in 3 columns can only be 4 rows.
        EXPECT_EQ(cases, c.lignes * c.colonnes);
        // Puts the caret in the first cell and refreshes the editor's state, which the table menu
        // depends on.
        selectionner(Range(0, 0));
        ASSERT_TRUE(e->dansTableau());
        EXPECT_FALSE(barre->menuTableau()->isHidden());
        // The table menu's items act on the table at the caret.
        ASSERT_TRUE(choisirDansMenu(barre->menuTableau(), barre->menuTableau()->menu(),
                                    {QStringLiteral("Supprimer le tableau")}));
        EXPECT_FALSE(e->dansTableau());
        EXPECT_TRUE(barre->menuTableau()->isHidden());
        annulation.removeAllActions();
        TearDown();
    }
}

// Follows a cell's colour both ways: the popover marks the swatch that matches the cell, and its
// "none" swatch clears the cell and closes the popover.
TEST_F(BarreTest, CellBackgroundPopoverShowsTheCellColourAndRemovesIt)
{
    montrer(QStringLiteral("\n"));
    e->insererTableau(2, 2);
    selectionner(Range(0, 0));
    ASSERT_TRUE(e->dansTableau());
    // Set directly on the editor and not through the bar, so that the mark found later comes from
    // reading the cell and not from remembering a click.
    e->appliquerFondCases(QColor(255, 245, 191));   // "Jaune pâle"
    selectionner(Range(0, 0));
    ASSERT_TRUE(choisirDansMenu(barre->menuTableau(), barre->menuTableau()->menu(), {QStringLiteral("Fond des cases…")}));
    // The grid's pointer is null while the popover is closed, so the wait must succeed before the
    // grid is used.
    ASSERT_TRUE(fenetres::attendre([&] { return barre->grilleFond() != nullptr; }));
    GrillePastilles *g = barre->grilleFond()->grille();
    EXPECT_EQ(g->marquees(), QStringList{QStringLiteral("Jaune pâle")});
    ASSERT_TRUE(g->pastilleAucune());
    EXPECT_EQ(g->pastilleAucune()->nom(), QStringLiteral("Aucun fond"));
    traiterEvenements();
    // Inserting the table and colouring the cell also leave steps. They are cleared so that the
    // name read at the end belongs to the click on the swatch.
    annulation.removeAllActions();
    QTest::mouseClick(g->pastilleAucune(), Qt::LeftButton);
    // An invalid QColor is how a cell without a background reads.
    EXPECT_FALSE(Tableaux::blocCase(texte(), 0)->backgroundColor().isValid());
    EXPECT_TRUE(fenetres::attendre([&] { return barre->grilleFond() == nullptr; })) << "the popover closes";
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Fond des cases"));
}

// Runs the zoom up, back to 100 %, down past the lower limit and up past the upper one, reading
// the field after each run.
TEST_F(BarreTest, ZoomStepsStopAtTheLimitsAndTheFieldFollows)
{
    montrer(QStringLiteral("texte\n"));
    BoutonsZoom *z = barre->boutonsZoom();
    EXPECT_EQ(z->reel()->text(), QStringLiteral("100 %"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(z->agrandir(), Qt::LeftButton);
    // Each click multiplies by 1.2, so three give 1.2 × 1.2 × 1.2 = 1.728, shown rounded as 173 %.
    EXPECT_NEAR(e->zoom(), 1.728, 1e-9);
    EXPECT_EQ(z->reel()->text(), QStringLiteral("173 %"));
    QTest::mouseClick(z->reel(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(e->zoom(), 1.0);
    EXPECT_EQ(z->reel()->text(), QStringLiteral("100 %"));
    // Six steps down from 1 give about 0.335 and a seventh would give about 0.279, so the last
    // click has to stop at the limit of 0.30.
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(z->reduire(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(e->zoom(), Editeur::ZoomMin);
    EXPECT_EQ(z->reel()->text(), QStringLiteral("30 %"));
    // From 0.30, fourteen steps reach about 3.85 and the fifteenth would pass 4, so it stops
    // there. The sixteenth shows that a click at the limit changes nothing.
    for (int i = 0; i < 16; ++i)
        QTest::mouseClick(z->agrandir(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(e->zoom(), Editeur::ZoomMax);
    EXPECT_EQ(z->reel()->text(), QStringLiteral("400 %"));
    // A magnification set elsewhere (a gesture on the pages) shows too; halves round up.
    e->setZoom(1.205);
    EXPECT_EQ(z->reel()->text(), QStringLiteral("121 %"));
}

// Takes the colour button through its whole cycle: the colour it shows, the choice from the
// popover, closing and opening again, and then the highlighter, which shares the same popover.
TEST_F(BarreTest, TextColourButtonAppliesFromItsPopoverAndShowsTheColour)
{
    montrer(QStringLiteral("du texte en couleur\n"));
    selectionner(Range(3, 5));
    BoutonCouleurTexte *b = barre->boutonCouleur();
    EXPECT_EQ(b->couleurCapsule(), e->couleurTexte().value_or(QColor())) << "the body text's colour";
    // Takes the explicit colour off, to tell text that has a colour from text that has none and is
    // drawn in the theme's ink.
    e->setCouleurTexte(std::nullopt);
    EXPECT_EQ(b->couleurCapsule(), Zephane::encre().resolve(false)) << "no colour: the theme's ink";
    QTest::mouseClick(b, Qt::LeftButton);
    // The popover's grid is there only once it has opened, so its swatches cannot be read before
    // this wait succeeds.
    ASSERT_TRUE(fenetres::attendre([&] { return b->grille() != nullptr; }));
    GrillePastilles *g = b->grille()->grilleTexte();
    Pastille *rouge = nullptr;
    for (Pastille *p : g->pastilles())
        if (p->nom() == QStringLiteral("Rouge"))
            rouge = p;
    ASSERT_TRUE(rouge);
    QTest::mouseClick(rouge, Qt::LeftButton);
    EXPECT_EQ(e->couleurTexte(), QColor(255, 0, 0));
    EXPECT_EQ(b->couleurCapsule(), QColor(255, 0, 0));
    EXPECT_TRUE(fenetres::attendre([&] { return !b->ouvert(); })) << "the popover closes after a choice";
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Couleur"));
    EXPECT_EQ(annulation.undoCount(), 1);

    // Opened again, it marks the colour; a click outside closes it, the next click opens it.
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(fenetres::attendre([&] { return b->grille() != nullptr; }));
    EXPECT_EQ(b->grille()->grilleTexte()->marquees(), QStringList{QStringLiteral("Rouge")});
    // Closes the popover's window directly, in place of a click outside. The button must notice it
    // by itself, otherwise its next click would not open the popover again.
    b->grille()->window()->close();
    EXPECT_TRUE(fenetres::attendre([&] { return !b->ouvert(); }));
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(fenetres::attendre([&] { return b->ouvert(); }));

    // The highlighter: "Sans surlignage" takes the highlight away under its own name.
    e->appliquerSurlignage(QStringLiteral("Surlignage"), QColor(255, 237, 102));
    selectionner(Range(3, 5));
    GrillePastilles *s = b->grille()->grilleSurlignage();
    EXPECT_EQ(s->marquees(), QStringList{QStringLiteral("Jaune")});
    traiterEvenements();
    // The highlight was applied just above under the name "Surlignage", the very name expected
    // from its removal. Without this the check could pass on the earlier step.
    annulation.removeAllActions();
    QTest::mouseClick(s->pastilleAucune(), Qt::LeftButton);
    EXPECT_EQ(e->surlignage(), std::nullopt);
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Surlignage"));
    EXPECT_TRUE(fenetres::attendre([&] { return !b->ouvert(); }));
}

// Two buttons that leave the text alone: one raises the editor's page setup flag, the other
// changes an interface setting.
TEST_F(BarreTest, PageSetupAndColumnLayoutButtons)
{
    montrer(QStringLiteral("texte\n"));
    const AttributedString avant = texte();
    QTest::mouseClick(barre->boutonMiseEnPage(), Qt::LeftButton);
    EXPECT_TRUE(e->editionMiseEnPage());
    EXPECT_EQ(AttributedString(texte()), avant);
    // Starts from the classic arrangement so that the change to the column one can be seen.
    reglages->setDisposition(DispositionInterface::classique);
    QTest::mouseClick(barre->boutonColonne(), Qt::LeftButton);
    EXPECT_EQ(reglages->disposition(), DispositionInterface::colonne);
    // The choice must also reach the user defaults, where it is kept as a string, and not just the
    // settings object in memory.
    EXPECT_EQ(defaults->object(ClesReglages::disposition).toString(), QStringLiteral("colonne"));
}

// Reads the insert menu in two states of the document, with one column and with two, then goes
// through its blocks submenu and the items that raise a flag on the editor.
TEST_F(BarreTest, TheInsertMenuOffersItsItemsInOrder)
{
    montrer(QStringLiteral("texte\n"));
    QMenu *m = barre->menuInserer()->menu();
    // Reads the menu afresh at each call, because its items change with the document: "Saut de
    // colonne" is absent at first and present once there are two columns.
    const auto titres = [&] {
        QStringList l;
        for (QAction *a : m->actions())
            l.append(a->isSeparator() ? QStringLiteral("—") : a->text());
        return l;
    };
    ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), m, {QStringLiteral("Lien…")}));
    EXPECT_TRUE(e->editionLien());
    for (QAction *a : m->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(titres(), (QStringList{"Image…", "Image dans le texte (suit les lignes)…", "Zone de texte", "Forme",
                                     "Blocs", "—", "Tableau", "Saut de page", "Lien…", "Date du jour",
                                     "Table des matières (ou la mettre à jour)", "—", "Note de bas de page…",
                                     "Modifier les notes…", "Commentaire…", "En-tête et pied de page…"}));
    // Two columns bring "Saut de colonne".
    e->manuscrit()->setColonnes(2);
    ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), m, {QStringLiteral("Note de bas de page…")}));
    EXPECT_EQ(e->noteEnCours(), QString());
    EXPECT_TRUE(titres().contains(QStringLiteral("Saut de colonne")));
    const int avantSaut = texte().length();
    ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), m, {QStringLiteral("Saut de colonne")}));
    // The column break is a single character in the text, U+000B, hence a length greater by
    // exactly 1.
    EXPECT_EQ(texte().length(), avantSaut + 1);
    EXPECT_TRUE(texte().string().contains(QChar(0x000B)));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Saut de colonne"));

    // "Blocs" lists the library's blocks, then the item that opens the blocks sheet.
    QMenu *blocs = nullptr;
    for (QAction *a : m->actions())
        if (a->text() == QStringLiteral("Blocs"))
            blocs = a->menu();
    ASSERT_NE(blocs, nullptr);
    // The submenu is not opened on screen here, so the signal that goes with its opening is sent
    // by hand before its items are read.
    emit blocs->aboutToShow();
    const QList<Bloc> connus = Bibliotheque::partagee().blocs();
    // The test later triggers the first item as a block and reads connus.first(), neither of which
    // would hold with an empty library.
    ASSERT_FALSE(connus.isEmpty());
    QStringList attendus;
    for (const Bloc &b : connus)
        attendus.append(b.nom);
    attendus << QStringLiteral("—") << QStringLiteral("Enregistrer la sélection, gérer les blocs…");
    QStringList vus;
    for (QAction *a : blocs->actions())
        vus.append(a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(vus, attendus);
    const int avantBloc = texte().length();
    // Triggered directly, with no click, since the submenu is not on screen. The first item
    // corresponds to connus.first(), as the comparison of the titles has just shown.
    blocs->actions().first()->trigger();
    // (a block that starts with a table goes on a line of its own)
    EXPECT_GE(texte().length(), avantBloc + connus.first().contenu.length());
    EXPECT_TRUE(texte().string().contains(connus.first().contenu.string()));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Bloc « %1 »").arg(connus.first().nom));
    blocs->actions().last()->trigger();
    EXPECT_TRUE(e->editionBlocs());
    struct Drapeau {
        const char *titre;
        std::function<bool(Editeur &)> leve;
    };
    for (const Drapeau &d : {Drapeau{"Modifier les notes…", [](Editeur &x) { return x.editionNotes(); }},
                             Drapeau{"Commentaire…", [](Editeur &x) { return x.nouveauCommentaire(); }},
                             Drapeau{"En-tête et pied de page…", [](Editeur &x) { return x.editionEntetePied(); }}}) {
        ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), m, {QString::fromUtf8(d.titre)}));
        EXPECT_TRUE(d.leve(*e)) << d.titre;
    }
}

// Follows the left indent through four clicks, one of them without visible effect, then undoes
// them one at a time.
TEST_F(BarreTest, IndentButtonsStepByTheTabInterval)
{
    montrer(QStringLiteral("Un paragraphe\n"));
    // These buttons are made by the test itself, with cadre as parent. Being a local object, they
    // are destroyed at the end of the test, before TearDown destroys cadre, and so are not deleted
    // twice.
    BoutonsRetrait retrait(e.get(), cadre.get());
    retrait.show();
    const auto gauche = [&] { return texte().attribute(Attr::ParagraphStyle, 0).paragraphStyle().headIndent; };
    struct Etape {
        QAbstractButton *bouton;
        double attendu;
        const char *nom;
    };
    // Each click is one undo step of its button's name, the one that leaves the indent at 0
    // included.
    traiterEvenements();
    annulation.removeAllActions();
    // The indent moves by 35.4 at each click and does not go below 0: the first click, made at 0,
    // leaves it there. The two increases then give 35.4 and 70.8.
    for (const Etape &etape : {Etape{retrait.diminuer(), 0, "Diminuer le retrait"},
                               Etape{retrait.augmenter(), 35.4, "Augmenter le retrait"},
                               Etape{retrait.augmenter(), 70.8, "Augmenter le retrait"},
                               Etape{retrait.diminuer(), 35.4, "Diminuer le retrait"}}) {
        SCOPED_TRACE(etape.nom);
        const int avant = annulation.undoCount();
        QTest::mouseClick(etape.bouton, Qt::LeftButton);
        EXPECT_NEAR(gauche(), etape.attendu, 1e-9);
        traiterEvenements();
        EXPECT_EQ(annulation.undoCount(), avant + 1);
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(etape.nom));
    }
    // Each step undoes back to the indent before it.
    for (const double attendu : {70.8, 35.4, 0.0, 0.0}) {
        annulation.undo();
        EXPECT_NEAR(gauche(), attendu, 1e-9);
    }
}

// The font dialog is reached through a static function and outlives the bar that opened it. The
// test checks that a choice reaches the editor while it lives, and that one made after its end
// does no harm.
TEST_F(BarreTest, OtherFontsDialogReachesOnlyTheEditorThatOpenedItWhileItLives)
{
    montrer(QStringLiteral("un deux\n"));
    selectionner(Range(0, 2));
    ASSERT_TRUE(choisirDansMenu(barre->menuPolice(), barre->menuPolice()->menu(), {QStringLiteral("Autres polices…")}));
    QFontDialog *d = PanneauPolices::panneau();
    ASSERT_TRUE(fenetres::attendre([&] { return d->isVisible(); }));
    EXPECT_EQ(d->currentFont().family(), QStringLiteral("Carlito")) << "the face that draws Calibri here";
    traiterEvenements();
    annulation.removeAllActions();
    // Caladea is the installed face used to draw Cambria. Choosing it must store "Cambria" in the
    // document, so that the text keeps its intended font on a machine that has it.
    QFont f(QStringLiteral("Caladea"));
    f.setPointSizeF(18);
    d->setCurrentFont(f);
    // QFontDialog reports the chosen font when it is accepted, so this has the effect of a person
    // pressing OK.
    d->accept();
    EXPECT_EQ(e->famille(), QStringLiteral("Cambria")) << "the stand-in applied under the document's name";
    EXPECT_DOUBLE_EQ(e->taille(), 18);
    EXPECT_EQ(barre->menuTaille()->text(), QStringLiteral("18 pt"));
    // The window closes with the dialog still open: a later choice reaches no one.
    TearDown();
    d->show();
    d->setCurrentFont(QFont(QStringLiteral("Courier New")));
    d->accept();
    // There is no editor left to question, so the check is that the choice above came back without
    // touching a destroyed one.
    SUCCEED();
}

// Runs each command on a document of its own and asks three things: that its effect is there, that
// the step bears its French name, and that there is just one step.
TEST_F(BarreTest, InsertMenuCommandsAreEachOneNamedStep)
{
    struct Cas {
        // The titles to click in order, as choisirDansMenu takes them: "Forme" opens a submenu, in
        // which "Ellipse" is then clicked.
        QStringList chemin;
        const char *nom;
        std::function<bool(Editeur &)> verifier;
    };
    // A page break is found by its character, U+000C. The date is checked by length alone, as its
    // text changes every day: "texte" and its line break make 6 characters, so more than 8 means
    // that at least 3 were added.
    const QList<Cas> cas{
        {{QStringLiteral("Saut de page")}, "Saut de page",
         [](Editeur &x) { return x.manuscrit()->texte().string().contains(QChar(0x000C)); }},
        {{QStringLiteral("Date du jour")}, "Date du jour",
         [](Editeur &x) { return x.manuscrit()->texte().length() > 8; }},
        {{QStringLiteral("Zone de texte")}, "Zone de texte", [](Editeur &x) { return x.objetSelectionne().has_value(); }},
        {{QStringLiteral("Forme"), QStringLiteral("Ellipse")}, "Forme",
         [](Editeur &x) {
             const auto o = x.objetActif();
             // Gives a null pointer both when no object is active and when the active one holds
             // something other than a shape, so the line below answers false without reading
             // anything.
             const auto *f = o ? std::get_if<ObjetFlottant::ContenuForme>(&o->contenu) : nullptr;
             return f && f->forme == ObjetFlottant::Forme::ellipse;
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        montrer(QStringLiteral("texte\n"));
        // Caret 5 is after the last letter of "texte" and before the line break, so the insertion
        // is made inside the paragraph.
        selectionner(Range(5, 0));
        ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), barre->menuInserer()->menu(), c.chemin));
        EXPECT_TRUE(c.verifier(*e));
        traiterEvenements();
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.nom));
        EXPECT_EQ(annulation.undoCount(), 1);
        annulation.removeAllActions();
        TearDown();
    }
}

// Goes through both pickers, first cancelled and then with a file. The image chosen for the text
// is also resized and turned into a floating object, to check the image menu.
TEST_F(BarreTest, ImagePickersInsertThePickedFileOrNothing)
{
    QTemporaryDir dossier;
    const QString png = dossier.filePath(QStringLiteral("carre.png"));
    // A real image written to a temporary folder, which goes away with dossier at the end of the
    // test.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    struct Cas {
        QString item;
        // Says which of the two pickers the item opens. It is also the argument by which the bar
        // is asked for that picker's dialog.
        bool flottante;
    };
    for (const Cas &c : {Cas{QStringLiteral("Image…"), true},
                         Cas{QStringLiteral("Image dans le texte (suit les lignes)…"), false}}) {
        SCOPED_TRACE(c.item.toStdString());
        montrer(QStringLiteral("texte\n"));
        const AttributedString avant = texte();
        // Cancelled: nothing changes.
        ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), barre->menuInserer()->menu(), {c.item}));
        ASSERT_TRUE(fenetres::attendre([&] { return barre->choixImage(c.flottante) != nullptr; }));
        // The other picker must not have opened, which would show the two items to be mixed up.
        EXPECT_FALSE(barre->choixImage(!c.flottante));
        barre->choixImage(c.flottante)->reject();
        EXPECT_EQ(AttributedString(texte()), avant);
        EXPECT_FALSE(e->objetSelectionne());
        // A picked file goes in, as a floating object or into the text.
        ASSERT_TRUE(choisirDansMenu(barre->menuInserer(), barre->menuInserer()->menu(), {c.item}));
        ASSERT_TRUE(fenetres::attendre([&] { return barre->choixImage(c.flottante) != nullptr; }));
        QFileDialog *d = barre->choixImage(c.flottante);
        // What the dialog reports when the user picks the file.
        d->selectFile(png);
        emit d->fileSelected(png);
        d->close();
        if (c.flottante) {
            EXPECT_TRUE(e->objetSelectionne());
            // A floating image lives outside the text, so the text must be the same as before the
            // insertion.
            EXPECT_EQ(AttributedString(texte()), avant);
        } else {
            // An image in the text takes the place of one character, U+FFFC, the object
            // replacement character. Selecting that single character selects the image and brings
            // its menu.
            EXPECT_TRUE(texte().string().contains(QChar(0xFFFC)));
            selectionner(Range(texte().string().indexOf(QChar(0xFFFC)), 1));
            EXPECT_TRUE(e->imageSelectionnee());
            EXPECT_FALSE(barre->menuImage()->isHidden());
            // "75 % de la largeur", then the image leaves the text.
            ASSERT_TRUE(choisirDansMenu(barre->menuImage(), barre->menuImage()->menu(),
                                        {QStringLiteral("75 % de la largeur")}));
            traiterEvenements();
            EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Taille de l'image"));
            ASSERT_TRUE(choisirDansMenu(barre->menuImage(), barre->menuImage()->menu(),
                                        {QStringLiteral("Déplacer librement sur la page")}));
            EXPECT_TRUE(e->objetSelectionne());
            // The image is now held as a floating object, so its character must have left the
            // text, otherwise the image would be there twice.
            EXPECT_FALSE(texte().string().contains(QChar(0xFFFC)));
        }
        annulation.removeAllActions();
        TearDown();
    }
}
