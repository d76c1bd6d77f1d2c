// The blocks sheet with real clicks and keys: saving the selection under a typed name, the rows
// of built-in and user blocks, deleting, inserting (one undo step, the sheet closes), a long list
// that scrolls, Return that closes.
#include "app/editor/EditeurFixture.h"
#include "app/shell/Captures.h"

#include "app/home/Bibliotheque.h"
#include "app/sheets/FeuilleBlocs.h"
#include "app/sheets/PresentationFeuilles.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using BramwelUI::IconButton;
using BramwelUI::KitLabel;
using BramwelUI::PillButton;

namespace {

// Each test gets its own temporary folder, block library, editor and sheet. SetUp wires the
// library to the editor, montrer opens an editor and puts the sheet on it, and the helpers then
// drive the sheet through key and mouse events. The sheet is built on references to the editor and
// the library, so both have to outlive it.
class FeuilleBlocsTest : public EditeurTest {
protected:
    // Declared before the library so that the folder is removed after the library is destroyed.
    QTemporaryDir donnees;
    std::unique_ptr<Bibliotheque> bibliotheque;
    std::unique_ptr<Editeur> e;
    std::unique_ptr<QWidget> fenetre;
    // Owned by fenetre as its Qt parent. The pointer dangles once fenetre is reset, and stays null
    // in a test that does not call montrer.
    FeuilleBlocs *feuille = nullptr;

    void SetUp() override
    {
        EditeurTest::SetUp();
        bibliotheque = std::make_unique<Bibliotheque>(donnees.filePath(QStringLiteral("Blocs")));
        // The store is installed on the Editeur class, not on one editor, and the lambda captures
        // this fixture. TearDown therefore has to replace it before the fixture dies.
        Editeur::installerDepotBlocs([this](const QString &nom, const AttributedString &contenu) {
            bibliotheque->enregistrer(nom, contenu);
        });
    }
    void TearDown() override
    {
        // The window goes first because it owns the sheet, which refers to the editor destroyed on
        // the next line.
        fenetre.reset();
        e.reset();
        // An empty function drops the lambda, which would otherwise keep a pointer to a dead
        // fixture into the next test.
        Editeur::installerDepotBlocs({});
    }

    // Blocks a test wants listed from the start have to be saved before this call. The ASSERT at
    // the end leaves only this helper, so the test goes on even when the window was never exposed.
    void montrer(const QString &texte)
    {
        e = ouvrir(documentDe(texte));
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(900, 700);
        fenetre->show();
        feuille = new FeuilleBlocs(*e, *bibliotheque, fenetre.get());
        feuille->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(feuille));
    }
    void selectionner(Range r)
    {
        e->zoneActive()->setSelectedRange(r);
        // Brings the editor's state up to date with the new range before a test reads the save
        // button.
        e->actualiserEtat();
    }
    static void cliquer(QAbstractButton *b)
    {
        // A null button ends the helper with a failure instead of a crash; the calling test still
        // continues.
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    void taperNom(const QString &nom)
    {
        feuille->champNom()->setFocus();
        // Select all and Backspace empty the field first, so an empty name leaves it blank and a
        // second call does not append to the first name.
        feuille->champNom()->selectAll();
        QTest::keyClick(feuille->champNom(), Qt::Key_Backspace);
        QTest::keyClicks(feuille->champNom(), nom);
    }
    QStringList nomsDesLignes() const
    {
        QStringList n;
        for (QWidget *l : feuille->lignes())
            n << l->findChildren<KitLabel *>().value(0)->text();
        return n;
    }
    static PillButton *inserer(QWidget *ligne) { return ligne->findChild<PillButton *>(); }
    // Null when the row has no trash button, which is how the tests tell a built-in block from a
    // user's.
    static IconButton *corbeille(QWidget *ligne) { return ligne->findChild<IconButton *>(); }
    static bool tagFourni(QWidget *ligne)
    {
        for (KitLabel *l : ligne->findChildren<KitLabel *>())
            if (l->text() == QStringLiteral("fourni"))
                return true;
        return false;
    }
};

// Listed in the order the sheet shows them, since the comparisons are ordered and the insertion
// test picks "Signature" by index 1.
const QStringList Fournis{QStringLiteral("Encadré"), QStringLiteral("Signature"),
                          QStringLiteral("Diagramme de donne (bridge)"), QStringLiteral("Tableau d'enchères (bridge)")};

}  // namespace

TEST_F(FeuilleBlocsTest, SavingNeedsANameAndASelection)
{
    montrer(QStringLiteral("Jean Dupont\n12 rue des Lilas\n"));
    EXPECT_EQ(nomsDesLignes(), Fournis);
    for (QWidget *l : feuille->lignes()) {
        EXPECT_TRUE(tagFourni(l));
        EXPECT_EQ(corbeille(l), nullptr);
        EXPECT_EQ(inserer(l)->text(), QStringLiteral("Insérer"));
    }

    struct Cas {
        Range selection;
        QString nom;
        bool actif;
    };
    // A good name without a selection, then a selection with a blank or empty name, keep the
    // button off. Only the last case has both; the spaces around its name do not matter.
    const QList<Cas> cas{
        {Range(0, 0), QStringLiteral("Adresse"), false},
        {Range(3, 4), QStringLiteral(" \t "), false},
        {Range(3, 4), QString(), false},
        {Range(3, 4), QStringLiteral(" Adresse "), true},
    };
    for (const Cas &c : cas) {
        selectionner(c.selection);
        taperNom(c.nom);
        EXPECT_EQ(feuille->boutonEnregistrer()->isEnabled(), c.actif) << c.nom;
    }

    // The first line takes positions 0 to 11, so 14 to 16 is " ru", inside the second line. The
    // block saved below is nevertheless the whole paragraph, "12 rue des Lilas\n".
    selectionner(Range(14, 3));
    taperNom(QStringLiteral("Adresse"));
    cliquer(feuille->boutonEnregistrer());
    EXPECT_TRUE(feuille->champNom()->text().isEmpty());
    // Saving emptied the name, so the button is off again although text is still selected.
    EXPECT_FALSE(feuille->boutonEnregistrer()->isEnabled());
    EXPECT_TRUE(feuille->isVisible());
    EXPECT_EQ(nomsDesLignes(), (Fournis + QStringList{QStringLiteral("Adresse")}));
    EXPECT_EQ(bibliotheque->blocs().last().contenu.string(), QStringLiteral("12 rue des Lilas\n"));
    // Looked up after the save, as a user's block is listed behind the four built-in ones.
    QWidget *ligne = feuille->lignes().last();
    EXPECT_FALSE(tagFourni(ligne));
    ASSERT_NE(corbeille(ligne), nullptr);
    EXPECT_EQ(corbeille(ligne)->accessibleName(), QStringLiteral("Supprimer"));
    traiterEvenements();
    capturer(feuille, QStringLiteral("feuille-blocs"));

    // The trash button deletes the block; the sheet stays open.
    cliquer(corbeille(ligne));
    // Reads the rows afresh at each poll; ligne must not be used any more once its block is
    // deleted.
    EXPECT_TRUE(fenetres::attendre([&] { return nomsDesLignes() == Fournis; }));
    EXPECT_TRUE(feuille->isVisible());
    // The library counts the built-in blocks too, so four remain.
    EXPECT_TRUE(bibliotheque->blocs().size() == 4);
}

TEST_F(FeuilleBlocsTest, InsertingABlockIsOneStepAndClosesTheSheet)
{
    montrer(QStringLiteral("Merci.\n"));
    // "Merci.\n" has seven characters, so this is a caret at the very end and the block lands
    // after the line break.
    selectionner(Range(7, 0));
    // Set up before the click because the sheet finishes during it: the count is read without
    // waiting.
    QSignalSpy fin(feuille, &QDialog::finished);
    cliquer(inserer(feuille->lignes()[1]));
    EXPECT_EQ(fin.count(), 1);
    EXPECT_FALSE(feuille->isVisible());
    EXPECT_EQ(e->manuscrit()->texte().string(),
              QStringLiteral("Merci.\nBien cordialement,\n[Prénom Nom]\n[Fonction] · [téléphone] · [courriel]\n"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Bloc « Signature »"));
    annulation.undo();
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("Merci.\n"));
}

TEST_F(FeuilleBlocsTest, ALongListScrollsAndReturnCloses)
{
    // The names run from "Bloc 00" to "Bloc 29", all different, and are saved before the sheet is
    // built. With the four built-in blocks that makes 34 rows.
    for (int i = 0; i < 30; ++i)
        bibliotheque->enregistrer(QStringLiteral("Bloc %1").arg(i, 2, 10, QLatin1Char('0')),
                                  texteDe(QStringLiteral("texte\n")));
    montrer(QStringLiteral("Texte\n"));
    EXPECT_EQ(feuille->lignes().size(), 34);
    auto *defilement = feuille->findChild<QScrollArea *>();
    ASSERT_NE(defilement, nullptr);
    EXPECT_LE(defilement->height(), FeuilleBlocs::HauteurListe);
    // The rows together are taller than the visible part, so the height limit above is met by
    // scrolling and not by a short list.
    EXPECT_GT(defilement->widget()->height(), defilement->viewport()->height());
    EXPECT_EQ(feuille->width(), FeuilleBlocs::Largeur);
    // The save section and "Fermer" stay inside the sheet.
    for (QWidget *w : {static_cast<QWidget *>(feuille->champNom()), static_cast<QWidget *>(feuille->boutonFermer())}) {
        // Positions are converted to the sheet's coordinates because a field may sit inside nested
        // widgets, where its own geometry is relative to its parent.
        const QRect r(w->mapTo(feuille, QPoint(0, 0)), w->size());
        EXPECT_TRUE(feuille->rect().contains(r));
    }
    traiterEvenements();
    capturer(feuille, QStringLiteral("feuille-blocs-longue"));

    QSignalSpy fin(feuille, &QDialog::finished);
    // The focus is in the empty name field, so this shows that Return there closes the sheet and
    // leaves the document's text alone.
    feuille->champNom()->setFocus();
    QTest::keyClick(feuille->champNom(), Qt::Key_Return);
    EXPECT_TRUE(fenetres::attendre([&] { return fin.count() == 1; }));
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("Texte\n"));
}

TEST_F(FeuilleBlocsTest, PresentedWhileTheEditorsFlagIsSet)
{
    e = ouvrir(documentDe(QStringLiteral("Texte\n")));
    fenetre = std::make_unique<QWidget>();
    // Here the sheet is not built by hand as in montrer: the installed presentation opens and
    // closes it by following the editor's flag.
    PresentationFeuilles::installer(fenetre.get(), *e);
    fenetre->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    // Searches again at each call and skips hidden sheets, since a closed one may still be a child
    // of the window.
    const auto ouverte = [&]() -> FeuilleBlocs * {
        for (FeuilleBlocs *f : fenetre->findChildren<FeuilleBlocs *>())
            if (f->isVisible())
                return f;
        return nullptr;
    };
    e->setEditionBlocs(true);
    ASSERT_TRUE(fenetres::attendre([&] { return ouverte() != nullptr; }));
    FeuilleBlocs *f = ouverte();
    EXPECT_EQ(f->windowModality(), Qt::WindowModal);
    cliquer(f->boutonFermer());
    // The flag is already down when the click returns, while the disappearance of the sheet is
    // waited for. Were the flag left up, setting it again below would be no change.
    EXPECT_FALSE(e->editionBlocs());
    EXPECT_TRUE(fenetres::attendre([&] { return ouverte() == nullptr; }));

    // Clearing the flag closes the sheet.
    e->setEditionBlocs(true);
    ASSERT_TRUE(fenetres::attendre([&] { return ouverte() != nullptr; }));
    e->setEditionBlocs(false);
    EXPECT_TRUE(fenetres::attendre([&] { return ouverte() == nullptr; }));
}
