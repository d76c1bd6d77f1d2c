// The document window's own sheets, driven as a person would: opened from the Format menu,
// filled with clicks and key presses, confirmed or cancelled; then the document's state, its
// undo history, and the file it saves to, read back.
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/FeuilleEntetePied.h"
#include "app/shell/FeuilleMiseEnPage.h"
#include "app/shell/FeuilleNote.h"
#include "app/shell/Menus.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneMarge.h"
#include "platform/ui/PageScrollView.h"
#include "app/layout/ZoneTexte.h"
#include "app/theme/ChampsMesure.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "platform/ui/UndoManager.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"

#include "Captures.h"
#include "common/Fenetres.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;

// Points in a centimetre, 72 / 2.54 rounded to four decimals. The tests compare typed margins to
// within 1e-6, so the sheet has to convert with this same rounded factor: 3 cm gives 85.0395 here
// but about 85.0394 with the exact one, which is already too far off.
constexpr double Cm = 28.3465;

// A document as the Word reader gives it back from a .docx package of that value.
std::unique_ptr<DocumentTexteFichier> ouvrir(const DocumentTexte &d)
{
    // The folder and the package in it are deleted when this function returns, so the document
    // handed back has to live without its file.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("d.docx"));
    EcrivainDocx::ecrireFichier(d, chemin);
    auto f = std::make_unique<DocumentTexteFichier>();
    std::atomic_bool non{false};
    f->read(chemin, ContentType{QStringLiteral("org.openxmlformats.wordprocessingml.document"), {}, {}, {}, false},
            non);
    return f;
}

DocumentTexte texte(const QString &corps)
{
    DocumentTexte d;
    d.corps = AttributedString(corps);
    return d;
}

// The distances default to 36 pt, half an inch, so a test that gives only a size and margins still
// compares complete formats.
FormatPage format(QSizeF taille, EdgeInsets marges, double entete = 36, double pied = 36)
{
    return FormatPage(taille, marges, entete, pied);
}

// The document saved as .docx and read again.
DocumentTexte relu(Editeur &e)
{
    // Goes through the writer and the low-level reader without the document class, so the result
    // shows what the file holds and not what the editor still has in memory.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("relu.docx"));
    EcrivainDocx::ecrireFichier(e.documentTexte(), chemin);
    return LecteurDocx::lireFichier(chemin);
}

// Chooses one choice of a picker as a person would: a click on its segment, or on the menu.
void choisir(BramwelUI::SegmentedRow *r, int i)
{
    // A fatal assertion in a void helper ends the helper and not the test that called it; a failed
    // choice is reported and the test goes on.
    ASSERT_NE(r, nullptr);
    if (r->isSegmented()) {
        // The index is applied to the buttons in the order findChildren gives them, so the
        // segments have to be created in the order of the choices. The check at the end of the
        // function reports it if they are not.
        auto boutons = r->segmentedForm()->findChildren<QPushButton *>();
        ASSERT_LT(i, boutons.size());
        QTest::mouseClick(boutons[i], Qt::LeftButton);
    } else {
        QComboBox *menu = r->menuForm();
        menu->setFocus();
        // Home puts the menu on its first choice whatever was current, so the count of Down keys
        // is the index itself: for i = 2, Home reaches 0 and two keys reach 2.
        QTest::keyClick(menu, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_EQ(r->currentIndex(), i);
}

// Clicks a check box on its box.
void cocher(QCheckBox *c)
{
    // A check box stretched by its layout reacts only over its box and label, so a click in its
    // centre could miss. Eight pixels from the left edge, at mid height, falls on the box.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
}

// Types a length in centimetres into a measurement row, as keys, then leaves the field.
void saisir(ChampCm *champ, const QString &cm)
{
    // Selecting everything first makes the typed value replace the one shown. Tab ends the entry
    // because Return would apply the whole sheet.
    QLineEdit *l = champ->champ();
    l->setFocus();
    l->selectAll();
    fenetres::taper(l, cm);
    QTest::keyClick(l, Qt::Key_Tab);
}

// Fixture that holds one document and its window. A test calls fenetre() first, which makes both;
// e(), p() and annulation() dereference them without a check. Sheets are then opened with
// depuisMenu() and closed with cliquer(), which waits until the sheet is destroyed so that the
// next search cannot find the old one.
class Feuilles : public ::testing::Test {
protected:
    void fenetre(const DocumentTexte &d)
    {
        // A test may call this several times. The old window refers to the old document, so it has
        // to go before the next line replaces that document.
        m_fenetre.reset();
        m_document = ouvrir(d);
        m_fenetre = std::make_unique<VueDocument>(*m_document);
        m_fenetre->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_fenetre.get()));
    }
    Editeur &e() { return *m_fenetre->editeur(); }
    Manuscrit &p() { return *e().manuscrit(); }
    UndoManager &annulation() { return *m_document->undoManager(); }

    // The sheet that the menu item opens, once it shows.
    template <class T>
    T *depuisMenu(const QString &item)
    {
        // The checks here are non-fatal because gtest allows fatal ones only in functions
        // returning void. A missing item or a sheet that fails to show gives null, which the
        // caller has to test.
        QAction *a = Menus::action(m_fenetre.get(), {QStringLiteral("Format"), item});
        EXPECT_NE(a, nullptr) << item.toStdString();
        if (!a)
            return nullptr;
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
        T *f = nullptr;
        // The sheet may show some time after the trigger, so the search is repeated; f keeps the
        // last result and stays null when the wait runs out.
        EXPECT_TRUE(attendre([&] { return (f = fenetres::visible<T>()) != nullptr; }));
        if (f)
            EXPECT_TRUE(f->isModal());
        return f;
    }
    // Clicks a button of the sheet and waits for it to go.
    void cliquer(Feuille *f, QAbstractButton *bouton)
    {
        // The guard turns null when the sheet is destroyed, so this waits for its deletion and not
        // just for it to hide. A click that the sheet refuses would make the wait fail; tests of
        // refusals click the button directly.
        QPointer<Feuille> garde(f);
        QTest::mouseClick(bouton, Qt::LeftButton);
        ASSERT_TRUE(attendre([&] { return !garde; }));
    }

    // Declared before the window so that it is destroyed after it, members being destroyed in
    // reverse order.
    std::unique_ptr<DocumentTexteFichier> m_document;
    std::unique_ptr<VueDocument> m_fenetre;
};

} // namespace

// ---- page setup ---------------------------------------------------------------------------------

TEST_F(Feuilles, PageSetupReadsTheDocumentAndAppliesNothingUnchanged)
{
    // What each page reads as, and that "Appliquer" without a change leaves all of it exactly
    // as it was: no snap of a size close to a paper, no preset values for margins close to one.
    struct Cas {
        // Names the failing case in the trace and, with its spaces turned into hyphens, the
        // captured image.
        const char *nom;
        FormatPage format;
        // Index in the paper picker: 0 is A4, 1 is 612 x 792 and 2 is A5. A size that matches
        // none, such as 500 x 700, is expected to read as 0.
        int papier;
        bool paysage;
        // True when the page is to read as measured margins; the measurement fields are then
        // visible in place of the preset picker.
        bool surMesure;
        // Index in the preset picker, checked even when that picker is hidden: the case with a top
        // of 50 still expects 1 there.
        int marges;
    };
    // The cases sit on the edges of the matching. 842 x 595 is within 0.3 pt of A4 turned sideways
    // and reads as landscape A4. Margins of 72, 72, 50 and 90 still read as preset 1, while a top
    // of 50 with 72 elsewhere reads as measured.
    const Cas cas[] = {
        {"A4 normales", format({595.3, 841.9}, {70.9, 70.9, 70.9, 70.9}, 35.45, 35.45), 0, false, false, 1},
        {"A4 paysage presque", format({842, 595}, {72, 72, 72, 72}), 0, true, false, 1},
        {"marges 72 inégales", format({595.3, 841.9}, {72, 72, 50, 90}, 20, 30), 0, false, false, 1},
        {"haut 50", format({612, 792}, {50, 72, 72, 72}), 1, false, true, 1},
        {"taille libre", format({500, 700}, {36, 36, 36, 36}, 18, 18), 0, false, false, 0},
        {"A5 paysage", format({595.3, 419.5}, {99.2, 99.2, 99.2, 99.2}, 49.6, 49.6), 2, true, false, 2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        DocumentTexte d = texte(QStringLiteral("Un paragraphe.\n"));
        d.format = c.format;
        // Two columns make the expected picker index 1, the count less one, so that a picker left
        // on its first choice would be noticed.
        d.colonnes = 2;
        fenetre(d);
        // Taken from the loaded document and not from the case, so the exact comparison after
        // applying does not depend on how the file format rounds lengths.
        const FormatPage avant = p().format();
        auto *f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(e().editionMiseEnPage());
        EXPECT_EQ(f->choixPapier()->currentIndex(), c.papier);
        EXPECT_EQ(f->choixOrientation()->currentIndex(), c.paysage ? 1 : 0);
        EXPECT_EQ(f->choixMarges()->currentIndex(), c.surMesure ? 1 : 0);
        EXPECT_EQ(f->margesPretes()->currentIndex(), c.marges);
        EXPECT_EQ(f->margesPretes()->isVisible(), !c.surMesure);
        EXPECT_EQ(f->champ(FeuilleMiseEnPage::haut)->isVisible(), c.surMesure);
        EXPECT_EQ(f->choixColonnes()->currentIndex(), 1);
        EXPECT_FALSE(f->premiereDifferente()->isChecked());
        // The fields hold the document's margins even while they are hidden behind the preset
        // picker; this runs for the preset cases too.
        EXPECT_NEAR(f->champ(FeuilleMiseEnPage::bas)->points(), avant.marges.bottom, 1e-9);
        capturer(f, QStringLiteral("feuille-mise-en-page-") + QString::fromUtf8(c.nom).replace(QLatin1Char(' '), QLatin1Char('-')));

        // Created once the sheet is open, so the count covers only what applying does.
        QSignalSpy modifie(&e(), &Editeur::documentModifie);
        cliquer(f, f->confirmer());
        EXPECT_FALSE(e().editionMiseEnPage());
        EXPECT_EQ(p().format(), avant);
        EXPECT_EQ(p().colonnes(), 2);
        EXPECT_EQ(modifie.count(), 0);
        EXPECT_FALSE(annulation().canUndo());
        EXPECT_FALSE(m_document->isEdited());
        // …and so does the file.
        const DocumentTexte r = relu(e());
        // A .docx package stores these lengths in twentieths of a point, hence a tolerance of
        // 0.05.
        EXPECT_NEAR(r.format.taille.width(), c.format.taille.width(), 0.05);
        EXPECT_NEAR(r.format.marges.top, c.format.marges.top, 0.05);
        EXPECT_NEAR(r.format.marges.right, c.format.marges.right, 0.05);
    }
}

// Three controls are changed before the sheet is cancelled, which shows that they act on the
// sheet's own values and reach the document only on confirmation.
TEST_F(Feuilles, PageSetupCancelledChangesNothing)
{
    fenetre(texte(QStringLiteral("Texte\n")));
    const FormatPage avant = p().format();
    auto *f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    choisir(f->choixPapier(), 1);
    choisir(f->choixColonnes(), 2);
    cocher(f->premiereDifferente());
    cliquer(f, f->annuler());
    EXPECT_FALSE(e().editionMiseEnPage());
    EXPECT_EQ(p().format(), avant);
    EXPECT_EQ(p().colonnes(), 1);
    EXPECT_FALSE(p().premierePageDifferente());
    EXPECT_FALSE(annulation().canUndo());

    // Escape does the same, and the next showing reads the document afresh.
    f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->choixPapier()->currentIndex(), 0);
    choisir(f->choixOrientation(), 1);
    // Closed from the keyboard without cliquer(), so the test keeps its own guard to know when the
    // sheet has been destroyed.
    QPointer<FeuilleMiseEnPage> garde(f);
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return !garde; }));
    EXPECT_FALSE(e().editionMiseEnPage());
    EXPECT_EQ(p().format(), avant);
}

TEST_F(Feuilles, PageSetupAppliesTheChosenPaperMarginsColumnsAndFirstPage)
{
    DocumentTexte d = texte(QStringLiteral("Premier paragraphe.\nSecond paragraphe.\n"));
    // 72 pt is near the preset of 70.9 without being equal to it, so a sheet that rewrote
    // untouched margins from the preset would be caught by the comparisons below.
    d.format = format({595.3, 841.9}, {72, 72, 72, 72});
    fenetre(d);

    // Another paper in landscape: its size; the margins nobody touched stay as they were.
    auto *f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    choisir(f->choixPapier(), 1);
    choisir(f->choixOrientation(), 1);
    QSignalSpy modifie(&e(), &Editeur::documentModifie);
    cliquer(f, f->confirmer());
    // The second paper is 612 x 792; landscape swaps the two sides. The distances are the 36 pt
    // defaults of format().
    EXPECT_EQ(p().format(), format({792, 612}, {72, 72, 72, 72}));
    EXPECT_GE(modifie.count(), 1);
    EXPECT_EQ(annulation().undoActionName(), QStringLiteral("Mise en page"));
    annulation().undo();
    EXPECT_EQ(p().format(), format({595.3, 841.9}, {72, 72, 72, 72})) << "a page format change is an undo step";
    annulation().redo();
    EXPECT_EQ(p().format(), format({792, 612}, {72, 72, 72, 72}));

    // A margin preset: its four margins and its distances.
    f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->choixPapier()->currentIndex(), 1);
    EXPECT_EQ(f->choixOrientation()->currentIndex(), 1);
    // The third preset sets margins of 99.2 and distances of 49.6, half as much, and leaves the
    // paper and orientation chosen before.
    choisir(f->margesPretes(), 2);
    cliquer(f, f->confirmer());
    EXPECT_EQ(p().format(), format({792, 612}, {99.2, 99.2, 99.2, 99.2}, 49.6, 49.6));

    // Measured margins: what is typed, the others as they were; Return applies.
    f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    // Switching to measured margins shows the fields, which already hold the values of the preset
    // just applied.
    choisir(f->choixMarges(), 1);
    ASSERT_TRUE(f->champ(FeuilleMiseEnPage::haut)->isVisible());
    EXPECT_FALSE(f->margesPretes()->isVisible());
    saisir(f->champ(FeuilleMiseEnPage::haut), QStringLiteral("3"));
    // Typed with a decimal comma: 1,5 has to be read as 1.5 cm, about 42.52 pt.
    saisir(f->champ(FeuilleMiseEnPage::entete), QStringLiteral("1,5"));
    capturer(f, QStringLiteral("feuille-mise-en-page-sur-mesure"));
    QPointer<FeuilleMiseEnPage> garde(f);
    QTest::keyClick(f, Qt::Key_Return);
    ASSERT_TRUE(attendre([&] { return !garde; }));
    EXPECT_NEAR(p().format().marges.top, 3 * Cm, 1e-6);
    EXPECT_NEAR(p().format().distanceEntete, 1.5 * Cm, 1e-6);
    // Compared almost exactly because this field was not typed in. Taken back from a text rounded
    // to 3,5 cm it would be 99.21 instead of 99.2.
    EXPECT_DOUBLE_EQ(p().format().marges.left, 99.2);
    EXPECT_DOUBLE_EQ(p().format().distancePied, 49.6);

    // Columns and the first page's flag: one undo step.
    f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->choixMarges()->currentIndex(), 1) << "3 cm matches no preset";
    choisir(f->choixColonnes(), 1);
    cocher(f->premiereDifferente());
    cliquer(f, f->confirmer());
    EXPECT_EQ(p().colonnes(), 2);
    EXPECT_TRUE(p().premierePageDifferente());
    ASSERT_TRUE(annulation().canUndo());
    EXPECT_EQ(annulation().undoActionName(), QStringLiteral("Mise en page"));
    // Read back from a saved file, since the column count and the first page's flag have to
    // survive there as well as in the editor.
    const DocumentTexte r = relu(e());
    EXPECT_EQ(r.colonnes, 2);
    EXPECT_TRUE(r.premierePageDifferente);
    EXPECT_NEAR(r.format.taille.width(), 792, 0.05);
    EXPECT_NEAR(r.format.marges.top, 3 * Cm, 0.05);
    EXPECT_NEAR(r.format.marges.left, 99.2, 0.05);
    annulation().undo();
    EXPECT_EQ(p().colonnes(), 1);
    EXPECT_FALSE(p().premierePageDifferente()) << "undone with the columns";
    // Brings back the two columns and the flag, which the last part needs as its starting state.
    annulation().redo();

    // The same count again adds no step.
    f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    // Empties the history while the sheet is open, so that anything undoable afterwards can only
    // come from this confirmation.
    annulation().removeAllActions();
    cliquer(f, f->confirmer());
    EXPECT_FALSE(annulation().canUndo());
}

// Both refusals depend on the room left after the margins, first in height and then in width for
// each column. A refused sheet stays open with its values and a message, and the document is not
// touched until a confirmation succeeds.
TEST_F(Feuilles, PageSetupRefusesMarginsThatLeaveNoTextArea)
{
    DocumentTexte d = texte(QStringLiteral("Texte\n"));
    d.format = format({595.3, 419.5}, {36, 36, 36, 36}, 18, 18);  // A5 landscape
    fenetre(d);
    const FormatPage avant = p().format();
    auto *f = depuisMenu<FeuilleMiseEnPage>(QStringLiteral("Mise en page…"));
    ASSERT_NE(f, nullptr);
    choisir(f->choixMarges(), 1);
    // Together with the bottom margin below, 14 cm or 396.85 pt is taken from a height of 419.5.
    // The 22.65 pt left are refused, so the limit lies above zero.
    saisir(f->champ(FeuilleMiseEnPage::haut), QStringLiteral("7"));
    saisir(f->champ(FeuilleMiseEnPage::bas), QStringLiteral("7"));
    // Clicked directly because cliquer() waits for the sheet to go, and here it has to stay.
    QTest::mouseClick(f->confirmer(), Qt::LeftButton);
    ASSERT_TRUE(f->isVisible()) << "the sheet stays open";
    ASSERT_TRUE(f->message()->isVisible());
    EXPECT_TRUE(f->message()->text().startsWith(QStringLiteral("Ces marges ne laissent pas de place au texte")));
    EXPECT_EQ(p().format(), avant);
    capturer(f, QStringLiteral("feuille-mise-en-page-refus"));

    // Three columns need room side by side too.
    saisir(f->champ(FeuilleMiseEnPage::bas), QStringLiteral("1"));
    EXPECT_FALSE(f->message()->isVisible()) << "a new value takes the message away";
    // 9 cm on each side take 510.24 of the 595.3 pt, leaving about 85. That is enough for one
    // column, but three would get less than 28.4 pt each even before any gap between them.
    saisir(f->champ(FeuilleMiseEnPage::gauche), QStringLiteral("9"));
    saisir(f->champ(FeuilleMiseEnPage::droite), QStringLiteral("9"));
    choisir(f->choixColonnes(), 2);
    QTest::mouseClick(f->confirmer(), Qt::LeftButton);
    ASSERT_TRUE(f->isVisible());
    EXPECT_TRUE(f->message()->isVisible());
    EXPECT_EQ(p().colonnes(), 1);

    // With a single column the same margins are accepted, which shows that the column count caused
    // the second refusal.
    choisir(f->choixColonnes(), 0);
    cliquer(f, f->confirmer());
    EXPECT_NEAR(p().format().marges.top, 7 * Cm, 1e-6);
    EXPECT_NEAR(p().format().marges.left, 9 * Cm, 1e-6);
}

// ---- header and footer --------------------------------------------------------------------------

TEST_F(Feuilles, HeaderAndFooterAreSetAndReadBack)
{
    fenetre(texte(QStringLiteral("Compte rendu\n")));
    auto *f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(e().editionEntetePied());
    EXPECT_TRUE(f->champEntete()->text().isEmpty());
    EXPECT_TRUE(f->champEntete()->placeholderText().startsWith(QStringLiteral("Par exemple : ")));
    // The footer choices are 0 for none, 1 for the page number, 2 for the number over the total,
    // and 3 for a footer the other choices cannot express.
    EXPECT_EQ(f->choixPied()->currentIndex(), 0);
    capturer(f, QStringLiteral("feuille-entete-pied"));

    // Cancelled: nothing.
    f->champEntete()->setFocus();
    fenetres::taper(f->champEntete(), QStringLiteral("Brouillon"));
    cliquer(f, f->annuler());
    EXPECT_FALSE(e().editionEntetePied());
    EXPECT_FALSE(p().entete().has_value());

    f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->champEntete()->text().isEmpty()) << "each showing starts from the document";
    f->champEntete()->setFocus();
    fenetres::taper(f->champEntete(), QStringLiteral("Club de bridge « Le Valet »"));
    choisir(f->choixPied(), 2);
    // The header and the footer both change, yet one signal and one undo step are expected: the
    // sheet has to apply them together.
    QSignalSpy modifie(&e(), &Editeur::documentModifie);
    cliquer(f, f->confirmer());
    ASSERT_TRUE(p().entete().has_value());
    EXPECT_EQ(p().entete()->string(), QStringLiteral("Club de bridge « Le Valet »"));
    EXPECT_EQ(e().lirePied(), Editeur::Pied::numeroSurTotal);
    EXPECT_EQ(modifie.count(), 1);
    EXPECT_EQ(annulation().undoCount(), 1) << "headers and footers are one undo step";
    EXPECT_EQ(annulation().undoActionName(), QStringLiteral("En-tête et pied de page"));

    // Shown again as made; then the page number alone, and the file keeps it.
    f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->champEntete()->text(), QStringLiteral("Club de bridge « Le Valet »"));
    EXPECT_EQ(f->choixPied()->currentIndex(), 2);
    choisir(f->choixPied(), 1);
    cliquer(f, f->confirmer());
    EXPECT_EQ(e().lirePied(), Editeur::Pied::numero);
    const DocumentTexte r = relu(e());
    ASSERT_TRUE(r.entete.has_value());
    // Trimmed so that only the words are compared, not white space around them in the text read
    // back.
    EXPECT_EQ(r.entete->string().trimmed(), QStringLiteral("Club de bridge « Le Valet »"));
    ASSERT_TRUE(r.pied.has_value());
    // The page number is stored as a field attribute on a run and not as a digit. Each run of the
    // footer is visited, and one whose value is PAGE is enough.
    bool page = false;
    r.pied->enumerateAttribute(AttributsVL::champ(), Range(0, r.pied->length()), 0,
                               [&](const AttributeValue &v, Range, bool &) { page |= v.toString() == QStringLiteral("PAGE"); });
    EXPECT_TRUE(page);

    // An emptied field takes the header away, "Rien" the footer.
    f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    f->champEntete()->setFocus();
    f->champEntete()->selectAll();
    // The selected text is removed with a key, so the field changes as it would under a user's
    // hands.
    QTest::keyClick(f->champEntete(), Qt::Key_Delete);
    choisir(f->choixPied(), 0);
    QPointer<FeuilleEntetePied> garde(f);
    // Return in the header field confirms the sheet, as its button does.
    QTest::keyClick(f->champEntete(), Qt::Key_Return);
    ASSERT_TRUE(attendre([&] { return !garde; }));
    // An emptied header is no header at all, an optional without a value, and not an empty string.
    EXPECT_FALSE(p().entete().has_value());
    EXPECT_FALSE(p().pied().has_value());
}

// The header field holds bare characters, so writing it back would lose the fonts of the two runs.
// The sheet therefore has to replace a part only when its own control was changed, and each
// showing below changes a different one, starting with none.
TEST_F(Feuilles, HeaderAndFooterTheSheetCannotShowAreKeptUntilTheirControlChanges)
{
    // A header in two formatted runs over two lines, and a footer of plain text: the sheet
    // shows the first as its characters and the second as the pages show it.
    MutableAttributedString entete(QStringLiteral("Mairie de "), {{Attr::Font, FontDescriptor(QStringLiteral("Caladea"), 14, true)}});
    // U+2028 breaks the line without ending the paragraph, so the header has two lines in one
    // paragraph.
    entete.append(QStringLiteral("Saint-Aubin\u2028Service culturel"), {{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 10, false, true)}});
    const AttributedString pied(QStringLiteral("Confidentiel"), {{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 8)}});
    DocumentTexte d = texte(QStringLiteral("Programme\n"));
    d.entete = entete;
    d.pied = pied;
    d.premierePageDifferente = true;
    d.entetePremiere = AttributedString(QStringLiteral("Couverture"));
    fenetre(d);
    // Copies of what the reader produced, used as the reference in place of the strings built
    // above, which the trip through the file may have altered.
    const AttributedString enteteLu = *p().entete();
    const AttributedString piedLu = *p().pied();

    // Nothing changed: nothing replaced, nothing marked.
    auto *f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->champEntete()->text(), enteteLu.string());
    // Plain text is neither of the page number forms, so the picker shows its fourth choice, the
    // document's own footer.
    EXPECT_EQ(f->choixPied()->currentIndex(), 3);
    QSignalSpy modifie(&e(), &Editeur::documentModifie);
    cliquer(f, f->confirmer());
    ASSERT_TRUE(p().entete() && p().pied());
    EXPECT_TRUE(*p().entete() == enteteLu);
    EXPECT_TRUE(*p().pied() == piedLu) << "a plain footer the user did not touch stays";
    EXPECT_EQ(modifie.count(), 0);

    // Only the footer chosen: the header keeps its runs.
    f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    choisir(f->choixPied(), 1);
    cliquer(f, f->confirmer());
    EXPECT_TRUE(*p().entete() == enteteLu);
    EXPECT_EQ(e().lirePied(), Editeur::Pied::numero);
    EXPECT_GE(modifie.count(), 1);

    // Only the header typed in: the footer stays the page number.
    const AttributedString piedNumero = *p().pied();
    f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->choixPied()->currentIndex(), 1);
    f->champEntete()->setFocus();
    f->champEntete()->selectAll();
    fenetres::taper(f->champEntete(), QStringLiteral("Mairie"));
    cliquer(f, f->confirmer());
    EXPECT_EQ(p().entete()->string(), QStringLiteral("Mairie"));
    EXPECT_TRUE(*p().pied() == piedNumero);
    // The first page has a separate header, which the sheet's field does not change.
    ASSERT_TRUE(p().entetePremiere().has_value());
    EXPECT_EQ(p().entetePremiere()->string().trimmed(), QStringLiteral("Couverture")) << "the first page keeps its own";
    EXPECT_TRUE(p().premierePageDifferente());
}

TEST_F(Feuilles, TheSheetShowsTheHeaderAndFooterTypedInPlace)
{
    // The sheet read "Rien" for a footer typed on the page, while the pages showed its words.
    fenetre(texte(QStringLiteral("Compte rendu\n")));
    VueFeuilles *feuilles = e().feuilles();
    ASSERT_NE(feuilles, nullptr);
    // The pages have to be laid out before the margin of page 0 can be opened for editing.
    ASSERT_TRUE(attendre([&] { return !feuilles->pages().isEmpty(); }));
    // Opens the header or, with bas, the footer of the first page and types in it. With champ, the
    // words follow "Page ", an inserted page number and " / ". The keys go to the scroll view, and
    // the last wait makes sure they have reached the margin's text before the test goes on.
    auto taperDansMarge = [&](bool bas, const QString &mots, bool champ) {
        e().editerMarge(0, bas);
        ZoneMarge *marge = nullptr;
        ASSERT_TRUE(attendre([&] { return (marge = e().margeEnCours()) != nullptr; }));
        QWidget *vue = e().defilement();
        ASSERT_NE(vue, nullptr);
        if (champ) {
            fenetres::taper(vue, QStringLiteral("Page "));
            e().insererChamp(false);
            fenetres::taper(vue, QStringLiteral(" / "));
        }
        fenetres::taper(vue, mots);
        ASSERT_TRUE(attendre([&] { return marge->textStorage()->string().endsWith(mots); }));
    };
    // The footer is opened straight after the header and left open, so the sheet has to read text
    // that is still being edited.
    taperDansMarge(false, QStringLiteral("Club"), false);
    taperDansMarge(true, QStringLiteral("confidentiel"), true);
    ASSERT_NE(e().margeEnCours(), nullptr) << "the footer editor is still open";

    auto *f = depuisMenu<FeuilleEntetePied>(QStringLiteral("En-tête et pied de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->champEntete()->text(), QStringLiteral("Club"));
    ASSERT_EQ(f->choixPied()->currentIndex(), 3);
    // The choice is labelled with the footer as the first page shows it, its number field written
    // out as 1.
    EXPECT_EQ(f->choixPied()->choices().value(3), QStringLiteral("Page 1 / confidentiel"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    capturer(f, QStringLiteral("feuille-entete-pied-propre"));
    // Applied as shown: the footer stays as it was typed.
    const std::optional<AttributedString> pied = p().pied();
    cliquer(f, f->confirmer());
    EXPECT_EQ(p().pied(), pied);
    EXPECT_EQ(p().entete()->string(), QStringLiteral("Club"));
}

// ---- footnote -----------------------------------------------------------------------------------

TEST_F(Feuilles, AFootnoteIsTypedAndAddedAtTheCaret)
{
    fenetre(texte(QStringLiteral("Voir la source.\n")));
    ZoneTexte *z = e().zoneActive();
    ASSERT_NE(z, nullptr);
    // "Voir la source." has its full stop at index 14, so an empty range there puts the caret just
    // after the last "e" and before the stop.
    z->setSelectedRange(Range(14, 0));  // after "source"

    auto *f = depuisMenu<FeuilleNote>(QStringLiteral("Note de bas de page…"));
    ASSERT_NE(f, nullptr);
    // An empty string means that a note is being written; no value at all means that none is, as
    // the checks after closing show.
    EXPECT_EQ(e().noteEnCours(), QString());
    EXPECT_EQ(f->champ()->placeholderText(), QStringLiteral("Texte de la note"));
    EXPECT_FALSE(f->confirmer()->isEnabled());
    f->champ()->setFocus();
    fenetres::taper(f->champ(), QStringLiteral("  "));
    // In this field Return adds a line and does not confirm, unlike in the header field.
    QTest::keyClick(f->champ(), Qt::Key_Return);
    EXPECT_FALSE(f->confirmer()->isEnabled()) << "white space and line ends only";
    // Escape: no note, and the next showing is empty.
    QPointer<FeuilleNote> garde(f);
    QTest::keyClick(f->champ(), Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return !garde; }));
    EXPECT_FALSE(e().noteEnCours().has_value());
    EXPECT_FALSE(annulation().canUndo());

    f = depuisMenu<FeuilleNote>(QStringLiteral("Note de bas de page…"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->champ()->toPlainText().isEmpty());
    f->champ()->setFocus();
    fenetres::taper(f->champ(), QStringLiteral("Archives départementales, 1923."));
    ASSERT_TRUE(f->confirmer()->isEnabled());
    capturer(f, QStringLiteral("feuille-note"));
    cliquer(f, f->confirmer());
    EXPECT_FALSE(e().noteEnCours().has_value());
    ASSERT_TRUE(annulation().canUndo());
    EXPECT_EQ(annulation().undoActionName(), QStringLiteral("Note de bas de page"));
    ASSERT_EQ(p().notes().size(), 1);
    EXPECT_TRUE(p().notes().first().string().contains(QStringLiteral("Archives départementales, 1923.")));
    // The call takes index 14 and pushes the full stop to 15.
    const AttributeValue appel = p().texte().attribute(AttributsVL::appelNote(), 14);
    EXPECT_TRUE(appel.isValid()) << "the call is where the caret was";

    const DocumentTexte r = relu(e());
    ASSERT_EQ(r.notes.size(), 1);
    EXPECT_TRUE(r.notes.first().string().contains(QStringLiteral("Archives départementales, 1923.")));

    // One undo is enough to take the call out of the text again.
    annulation().undo();
    EXPECT_EQ(p().texte().string(), QStringLiteral("Voir la source.\n"));
}

TEST_F(Feuilles, TheNoteFieldGrowsFromThreeToSixLines)
{
    fenetre(texte(QStringLiteral("Texte\n")));
    // Opened through the editor's value and not the menu; the sheet follows that value wherever it
    // is set.
    e().setNoteEnCours(QString());
    FeuilleNote *f = nullptr;
    ASSERT_TRUE(attendre([&] { return (f = fenetres::visible<FeuilleNote>()) != nullptr; }));
    const int trois = f->champ()->height();
    f->champ()->setFocus();
    fenetres::taper(f->champ(), QStringLiteral("une ligne"));
    EXPECT_EQ(f->champ()->height(), trois);
    // Each turn adds one line, so the text goes from one line to four, the first count that no
    // longer fits in three.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(f->champ(), Qt::Key_Return);
        fenetres::taper(f->champ(), QStringLiteral("encore"));
    }
    ASSERT_TRUE(attendre([&] { return f->champ()->height() > trois; }));
    const int quatre = f->champ()->height();
    // Six more make ten lines, well past the limit, so the height measured next is the largest.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(f->champ(), Qt::Key_Return);
        fenetres::taper(f->champ(), QStringLiteral("et encore"));
    }
    ASSERT_TRUE(attendre([&] { return f->champ()->height() > quatre; }));
    const int six = f->champ()->height();
    // quatre - trois is the height of one line; growing from three lines to six adds exactly three
    // of them.
    EXPECT_EQ(six - trois, 3 * (quatre - trois)) << "six lines at most, then it scrolls";
    fenetres::taper(f->champ(), QStringLiteral(" fin"));
    EXPECT_EQ(f->champ()->height(), six);
    f->reject();
}

// ---- presenting -----------------------------------------------------------------------------------

TEST_F(Feuilles, ASheetGoesWhenItsValueIsClearedElsewhere)
{
    // Each sheet is tied to a value of the editor. Setting the value opens the sheet and clearing
    // it has to destroy the sheet without adding an undo step.
    fenetre(texte(QStringLiteral("Texte\n")));
    e().setEditionMiseEnPage(true);
    FeuilleMiseEnPage *page = nullptr;
    ASSERT_TRUE(attendre([&] { return (page = fenetres::visible<FeuilleMiseEnPage>()) != nullptr; }));
    QPointer<FeuilleMiseEnPage> garde(page);
    e().setEditionMiseEnPage(false);
    ASSERT_TRUE(attendre([&] { return !garde; }));

    e().setNoteEnCours(QStringLiteral("ignoré"));  // any text opens an empty sheet
    FeuilleNote *note = nullptr;
    ASSERT_TRUE(attendre([&] { return (note = fenetres::visible<FeuilleNote>()) != nullptr; }));
    EXPECT_TRUE(note->champ()->toPlainText().isEmpty());
    QPointer<FeuilleNote> gardeNote(note);
    e().setNoteEnCours(std::nullopt);
    ASSERT_TRUE(attendre([&] { return !gardeNote; }));
    EXPECT_FALSE(annulation().canUndo());
}

// ---- temporary files ----------------------------------------------------------------------------

TEST(FichiersTemporaires, OpeningAndSavingWriteNothingInTheSharedTemporaryFolder)
{
    // The source package is made before TMPDIR changes, so its folder is not inside the one that
    // is inspected.
    QTemporaryDir source;
    const QString chemin = source.filePath(QStringLiteral("lettre.docx"));
    EcrivainDocx::ecrireFichier(texte(QStringLiteral("Madame, Monsieur,\n")), chemin);
    QTemporaryDir temporaire;
    const QByteArray ancien = qgetenv("TMPDIR");
    // Qt reads TMPDIR on Unix each time it needs the temporary path, so from here on temporary
    // files would land in this empty folder.
    qputenv("TMPDIR", QFile::encodeName(temporaire.path()));
    {
        // Lives in its own block so that the document and its editor are destroyed before the
        // folder is examined.
        DocumentTexteFichier d;
        std::atomic_bool non{false};
        d.read(chemin, ContentType{QStringLiteral("org.openxmlformats.wordprocessingml.document"), {}, {}, {}, false},
               non);
        d.creerEditeur();
        EXPECT_FALSE(d.dataForSaving().isEmpty());
    }
    qputenv("TMPDIR", ancien);
    // Hidden entries are asked for as well, since a listing leaves them out by default and a
    // leftover dot file would go unnoticed.
    EXPECT_TRUE(QDir(temporaire.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}
