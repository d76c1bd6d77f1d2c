// The document pane of the settings column, driven as a person does: clicks on its pills,
// segments and toggle, typing in its margin fields. Paper, orientation and margins change the
// page format without an undo step and mark the document edited, except when the choice leaves
// the format exactly as it is; the columns are one undo step "Colonnes". Pictures of the pane,
// light and dark.

#include "app/editor/EditeurFixture.h"

#include "app/layout/Marges.h"
#include "app/layout/Paginateur.h"
#include "app/shell/Captures.h"
#include "app/theme/ChampsMesure.h"
#include "app/toolbar/ChoixColonnes.h"
#include "app/toolbar/ReglagesDocument.h"
#include "app/toolbar/Rubrique.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double Cm = PointsParCm;

}  // namespace

class ReglagesDocumentTest : public EditeurTest {
public:
    void TearDown() override { fermer(); }
    void fermer()
    {
        modifie.reset();
        volet.reset();
        e.reset();
    }

    // A document of some paragraphs with that page format, its pane shown at the column's width.
    void montrer(const FormatPage &format = FormatPage(), int largeur = 308)
    {
        DocumentTexte d = documentDe(paragraphesDeTexte(3));
        d.format = format;
        e = ouvrir(d);
        volet = std::make_unique<ReglagesDocument>(*e);
        volet->resize(largeur, volet->sizeHint().height());
        volet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(volet.get()));
        modifie = std::make_unique<QSignalSpy>(e.get(), &Editeur::documentModifie);
    }

    const FormatPage &format() const { return e->manuscrit()->format(); }
    void cliquer(ChoixPilule *c, int indice)
    {
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rectPilule(indice).center().toPoint());
    }
    // The label of the pill a chooser selects.
    static QString selection(ChoixPilule *c, const QStringList &labels)
    {
        const int i = c->indexSelectionne();
        return i < 0 ? QString() : labels.value(i);
    }
    QString papierMontre() { return selection(volet->choixPapier(), {"A4", "Lettre US", "A5"}); }
    QString orientationMontree() { return selection(volet->choixOrientation(), {"Portrait", "Paysage"}); }
    QString margesMontrees()
    {
        BramwelUI::SegmentedRow *m = volet->choixMarges();
        return m->choices().value(m->currentIndex());
    }
    // Chooses an item of the margin picker as it is shown: a segment, or an item of its menu.
    void choisirMarges(const QString &item)
    {
        BramwelUI::SegmentedRow *m = volet->choixMarges();
        const int i = m->choices().indexOf(item);
        ASSERT_GE(i, 0) << item;
        if (m->isSegmented()) {
            const QList<QPushButton *> segments = m->segmentedForm()->findChildren<QPushButton *>();
            for (QPushButton *b : segments)
                if (b->isVisible() && b->text() == item) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
        } else {
            // The pop-up menu, with the arrow keys as a person does without opening it (each
            // item passed on the way is chosen too).
            QComboBox *menu = m->menuForm();
            menu->setFocus();
            for (int n = 0; n < 4 && menu->currentIndex() != i && menu->isVisible(); ++n)
                QTest::keyClick(menu, menu->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
        }
        traiterEvenements();
    }
    // Types a number in a margin field, then leaves it (Return).
    void taper(ReglagesDocument::Cote c, const QString &nombre)
    {
        QLineEdit *champ = volet->champ(c)->champ();
        champ->setFocus();
        champ->selectAll();
        QTest::keyClicks(champ, nombre);
        QTest::keyClick(champ, Qt::Key_Return);
        traiterEvenements();
    }

    std::unique_ptr<Editeur> e;
    std::unique_ptr<ReglagesDocument> volet;
    std::unique_ptr<QSignalSpy> modifie;
};

TEST_F(ReglagesDocumentTest, FourRubricsAndANewDocumentReadsAsA4PortraitNormal)
{
    montrer();
    QStringList titres;
    for (Rubrique *r : volet->rubriques())
        titres << r->titre();
    EXPECT_EQ(titres, (QStringList{"Papier", "Marges", "Colonnes", "En-tête et pied de page"}));
    EXPECT_EQ(papierMontre(), "A4");
    EXPECT_EQ(orientationMontree(), "Portrait");
    // 72 pt is within 3 pt of 70.9: "Normales", and no "Sur mesure" while a preset matches.
    EXPECT_EQ(margesMontrees(), "Normales");
    EXPECT_EQ(volet->choixMarges()->choices(), (QStringList{"Étroites", "Normales", "Larges"}));
    for (ReglagesDocument::Cote c :
         {ReglagesDocument::haut, ReglagesDocument::bas, ReglagesDocument::gauche, ReglagesDocument::droite})
        EXPECT_EQ(volet->champ(c)->champ()->text(), "2,54");
    EXPECT_EQ(volet->champ(ReglagesDocument::haut)->titre(), "En haut");
    EXPECT_EQ(volet->champ(ReglagesDocument::bas)->titre(), "En bas");
    EXPECT_EQ(volet->champ(ReglagesDocument::gauche)->titre(), "À gauche");
    EXPECT_EQ(volet->champ(ReglagesDocument::droite)->titre(), "À droite");
    EXPECT_EQ(volet->choixColonnes()->selection().toInt(), 1);
    EXPECT_EQ(volet->premiereDifferente()->text(), "Première page différente");
    EXPECT_FALSE(volet->premiereDifferente()->isChecked());
    EXPECT_EQ(volet->actionEntetePied()->text(), "En-tête et numéro de page…");
    EXPECT_EQ(volet->astuce()->text(),
              "Ou double-cliquez dans la marge du haut ou du bas d'une page pour y écrire.");
    EXPECT_EQ(volet->choixPapier()->accessibleName(), "Papier");
    EXPECT_EQ(volet->choixOrientation()->accessibleName(), "Orientation");
    EXPECT_EQ(volet->choixMarges()->accessibleName(), "Marges");
    EXPECT_EQ(volet->choixColonnes()->accessibleName(), "Colonnes");
}

TEST_F(ReglagesDocumentTest, PaperAndOrientationPills)
{
    const QSizeF a4(595.3, 841.9);
    struct Cas {
        const char *quoi;
        QSizeF avant;
        enum { papier, orientation } pilule;
        int indice;
        QSizeF apres;
        QString papierLu, papierMontre, orientationMontree;
    };
    const Cas cas[] = {
        {"landscape on A4", a4, Cas::orientation, 1, a4.transposed(), "A4", "A4", "Paysage"},
        {"US Letter on A4 landscape", a4.transposed(), Cas::papier, 1, QSizeF(792, 612), "A4", "Lettre US",
         "Paysage"},
        {"A5 in portrait", a4, Cas::papier, 2, QSizeF(419.5, 595.3), "A4", "A5", "Portrait"},
        {"A4 on a size near A4 gets its exact size", QSizeF(595, 842), Cas::papier, 0, a4, "A4", "A4", "Portrait"},
        // A size no preset matches is shown as A4.
        {"portrait on a custom size gives A4", QSizeF(500, 700), Cas::orientation, 0, a4, "A4", "A4", "Portrait"},
        {"landscape on a custom size gives A4 landscape", QSizeF(500, 700), Cas::orientation, 1, a4.transposed(),
         "A4", "A4", "Paysage"},
        {"portrait on a landscape letter", QSizeF(792, 612), Cas::orientation, 0, QSizeF(612, 792), "Lettre US",
         "Lettre US", "Portrait"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        FormatPage f;
        f.taille = c.avant;
        f.marges = EdgeInsets(50, 60, 70, 80);
        montrer(f);
        EXPECT_EQ(papierMontre(), c.papierLu);
        cliquer(c.pilule == Cas::papier ? volet->choixPapier() : volet->choixOrientation(), c.indice);
        EXPECT_EQ(format().taille, c.apres);
        // The margins and distances stay; the document is edited once, in one undo step.
        EXPECT_EQ(format().marges, EdgeInsets(50, 60, 70, 80));
        EXPECT_EQ(format().distanceEntete, 36);
        EXPECT_EQ(modifie->count(), 1);
        EXPECT_EQ(annulation.undoCount(), 1);
        EXPECT_EQ(annulation.undoActionName(), "Mise en page");
        EXPECT_EQ(papierMontre(), c.papierMontre);
        EXPECT_EQ(orientationMontree(), c.orientationMontree);
        fermer();
    }
}

TEST_F(ReglagesDocumentTest, MarginPresetsAndSurMesure)
{
    // Top and left 36, bottom 50: shown as "Étroites" (only the top and the left count).
    FormatPage f;
    f.marges = EdgeInsets(36, 36, 50, 36);
    montrer(f);
    EXPECT_EQ(margesMontrees(), "Étroites");
    choisirMarges("Normales");
    EXPECT_EQ(format().marges, EdgeInsets(70.9, 70.9, 70.9, 70.9));
    EXPECT_EQ(format().distanceEntete, 35.45);
    EXPECT_EQ(format().distancePied, 35.45);
    EXPECT_EQ(margesMontrees(), "Normales");
    choisirMarges("Étroites");
    EXPECT_EQ(format().marges, EdgeInsets(36, 36, 36, 36));
    EXPECT_EQ(format().distanceEntete, 18);
    EXPECT_EQ(format().distancePied, 18);
    EXPECT_EQ(modifie->count(), 2);
    EXPECT_EQ(annulation.undoCount(), 2);
    for (ReglagesDocument::Cote c :
         {ReglagesDocument::haut, ReglagesDocument::bas, ReglagesDocument::gauche, ReglagesDocument::droite})
        EXPECT_EQ(volet->champ(c)->champ()->text(), "1,27");

    // "En haut" at 1,5 cm: 42.51975 pt, and the picker offers and shows "Sur mesure".
    taper(ReglagesDocument::haut, "1,5");
    EXPECT_DOUBLE_EQ(format().marges.top, 1.5 * Cm);
    EXPECT_EQ(format().marges.left, 36);
    EXPECT_EQ(volet->choixMarges()->choices(), (QStringList{"Étroites", "Normales", "Larges", "Sur mesure"}));
    EXPECT_EQ(margesMontrees(), "Sur mesure");
    EXPECT_EQ(volet->champ(ReglagesDocument::haut)->champ()->text(), "1,5");
    // "Sur mesure" keeps the margins as they are.
    const int avant = modifie->count();
    choisirMarges("Sur mesure");
    EXPECT_DOUBLE_EQ(format().marges.top, 1.5 * Cm);
    EXPECT_EQ(modifie->count(), avant);
    // A preset again: "Sur mesure" goes away.
    choisirMarges("Larges");
    EXPECT_EQ(format().marges, EdgeInsets(99.2, 99.2, 99.2, 99.2));
    EXPECT_EQ(format().distancePied, 49.6);
    EXPECT_EQ(volet->choixMarges()->choices(), (QStringList{"Étroites", "Normales", "Larges"}));
    EXPECT_EQ(margesMontrees(), "Larges");
}

TEST_F(ReglagesDocumentTest, MarginFieldsAreClampedAndChangeOneSide)
{
    struct Cas {
        ReglagesDocument::Cote cote;
        const char *tape;
        double points;
        const char *montre;
    };
    const Cas cas[] = {
        {ReglagesDocument::haut, "12", 10 * Cm, "10"},
        {ReglagesDocument::bas, "-1", 0, "0"},
        {ReglagesDocument::gauche, "3.2", 3.2 * Cm, "3,2"},
        {ReglagesDocument::droite, "0,75", 0.75 * Cm, "0,75"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.tape);
        montrer();
        taper(c.cote, QString::fromUtf8(c.tape));
        const EdgeInsets m = format().marges;
        const double valeurs[] = {m.top, m.bottom, m.left, m.right};
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(valeurs[i], i == c.cote ? c.points : 72) << i;
        EXPECT_EQ(volet->champ(c.cote)->champ()->text(), c.montre);
        EXPECT_GE(modifie->count(), 1);
        EXPECT_EQ(annulation.undoActionName(), "Mise en page");
        fermer();
    }
    // The stepper: one step of 0.1 cm up.
    montrer();
    QTest::mouseClick(volet->champ(ReglagesDocument::gauche)->plus(), Qt::LeftButton);
    EXPECT_NEAR(format().marges.left, 2.64 * Cm, 1e-9);
}

// Choosing what is already in force leaves the document exactly as it is: no new format, no
// edit mark.
TEST_F(ReglagesDocumentTest, ChoosingWhatIsInForceChangesNothing)
{
    const QSizeF a4(595.3, 841.9);
    FormatPage exact;
    marges::appliquer(Marges::normales, exact);
    FormatPage paysage = exact;
    paysage.taille = a4.transposed();
    FormatPage etroit;
    marges::appliquer(Marges::etroites, etroit);
    struct Cas {
        const char *quoi;
        FormatPage format;
        std::function<void(ReglagesDocumentTest &)> choisir;
    };
    const Cas cas[] = {
        {"A4 on A4", exact, [](ReglagesDocumentTest &t) { t.cliquer(t.volet->choixPapier(), 0); }},
        {"portrait on portrait", exact, [](ReglagesDocumentTest &t) { t.cliquer(t.volet->choixOrientation(), 0); }},
        {"landscape on landscape", paysage,
         [](ReglagesDocumentTest &t) { t.cliquer(t.volet->choixOrientation(), 1); }},
        {"A4 on A4 landscape", paysage, [](ReglagesDocumentTest &t) { t.cliquer(t.volet->choixPapier(), 0); }},
        {"Normales on Normales", exact, [](ReglagesDocumentTest &t) { t.choisirMarges("Normales"); }},
        {"Étroites on Étroites", etroit, [](ReglagesDocumentTest &t) { t.choisirMarges("Étroites"); }},
        // Margins of 72 pt are shown as "Normales" and stay 72 pt when "Normales" is picked.
        {"Normales on margins shown as Normales", FormatPage(),
         [](ReglagesDocumentTest &t) { t.choisirMarges("Normales"); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        montrer(c.format);
        QSignalSpy pages(e->paginateur(), &Paginateur::apresReflow);
        c.choisir(*this);
        EXPECT_EQ(format(), c.format);
        EXPECT_EQ(modifie->count(), 0);
        EXPECT_EQ(pages.count(), 0);
        fermer();
    }
}

TEST_F(ReglagesDocumentTest, ColumnsAreOneUndoStepAndEveryColumnChooserFollows)
{
    montrer();
    // The text pane shows the same chooser on the same editor.
    ChoixColonnes autre(*e);
    cliquer(volet->choixColonnes(), 2);
    EXPECT_EQ(e->manuscrit()->colonnes(), 3);
    EXPECT_EQ(annulation.undoCount(), 1);
    EXPECT_EQ(annulation.undoActionName(), "Colonnes");
    EXPECT_EQ(volet->choixColonnes()->selection().toInt(), 3);
    EXPECT_EQ(autre.selection().toInt(), 3);
    // The count in force again: no step.
    cliquer(volet->choixColonnes(), 2);
    EXPECT_EQ(annulation.undoCount(), 1);
    annulation.undo();
    EXPECT_EQ(e->manuscrit()->colonnes(), 1);
    EXPECT_EQ(volet->choixColonnes()->selection().toInt(), 1);
    EXPECT_EQ(autre.selection().toInt(), 1);
}

TEST_F(ReglagesDocumentTest, FirstPageOptionIsAnUndoStepAndTheHeaderSheet)
{
    montrer();
    QTest::mouseClick(volet->premiereDifferente(), Qt::LeftButton);
    EXPECT_TRUE(e->manuscrit()->premierePageDifferente());
    EXPECT_EQ(modifie->count(), 1);
    EXPECT_EQ(annulation.undoCount(), 1);
    EXPECT_EQ(annulation.undoActionName(), "Mise en page");
    // Undone and redone from elsewhere: the option follows in the update pass after each.
    const auto cochee = [&] { return volet->premiereDifferente()->isChecked(); };
    annulation.undo();
    EXPECT_FALSE(e->manuscrit()->premierePageDifferente());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cochee(); }));
    annulation.redo();
    ASSERT_TRUE(QTest::qWaitFor(cochee));
    QTest::mouseClick(volet->premiereDifferente(), Qt::LeftButton);
    EXPECT_FALSE(e->manuscrit()->premierePageDifferente());
    EXPECT_FALSE(cochee());

    // The option set elsewhere shows here.
    e->changerPremierePageDifferente(true);
    ASSERT_TRUE(QTest::qWaitFor(cochee));

    QSignalSpy feuille(e.get(), &Editeur::editionEntetePiedChanged);
    QTest::mouseClick(volet->actionEntetePied(), Qt::LeftButton);
    EXPECT_TRUE(e->editionEntetePied());
    QTest::mouseClick(volet->actionEntetePied(), Qt::LeftButton);
    EXPECT_EQ(feuille.count(), 1);
}

TEST_F(ReglagesDocumentTest, FollowsFormatChangesMadeElsewhere)
{
    montrer();
    FormatPage f = format();
    f.taille = QSizeF(792, 612);
    f.marges = EdgeInsets(99.2, 99.2, 20, 20);
    e->manuscrit()->setFormat(f);
    // Read again once the pages are laid out anew, or in the update pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return volet->champ(ReglagesDocument::bas)->champ()->text() == "0,71"; }));
    EXPECT_EQ(papierMontre(), "Lettre US");
    EXPECT_EQ(orientationMontree(), "Paysage");
    EXPECT_EQ(margesMontrees(), "Larges");
}

TEST_F(ReglagesDocumentTest, PicturesOfThePaneLightAndDark)
{
    FormatPage surMesure;
    surMesure.marges = EdgeInsets(50, 60, 70, 80);   // "Sur mesure" among the margin items
    for (const auto &[nom, f] : {std::pair{QStringLiteral("normales"), FormatPage()},
                                 std::pair{QStringLiteral("sur-mesure"), surMesure}}) {
        montrer(f);
        for (bool nuit : {false, true}) {
            // In the column: 308 wide, 16 points in from its sides, on its background.
            QWidget colonne;
            BramwelUI::themedRoot(&colonne, 13, nuit);
            QPalette fond = colonne.palette();
            fond.setColor(QPalette::Window, Zephane::fond().resolve(nuit));
            colonne.setPalette(fond);
            colonne.setAutoFillBackground(true);
            auto *pile = new QVBoxLayout(&colonne);
            pile->setContentsMargins(16, 4, 16, 16);
            volet->setParent(&colonne);
            pile->addWidget(volet.get());
            colonne.resize(340, colonne.sizeHint().height());
            colonne.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&colonne));
            traiterEvenements();
            // Every rubric as wide as the pane, its content inside it, nothing overlapping.
            const QList<Rubrique *> rubriques = volet->rubriques();
            for (int i = 0; i < rubriques.size(); ++i) {
                EXPECT_EQ(rubriques[i]->width(), volet->width());
                if (i > 0)
                    EXPECT_GE(rubriques[i]->geometry().top(), rubriques[i - 1]->geometry().bottom());
                for (QWidget *w : rubriques[i]->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                    if (w->isVisible())
                        EXPECT_TRUE(rubriques[i]->rect().contains(w->geometry())) << w->metaObject()->className();
            }
            EXPECT_GE(volet->astuce()->height(), volet->astuce()->heightForWidth(volet->astuce()->width()));
            capturer(&colonne, QStringLiteral("reglages-document-%1-%2").arg(nom, nuit ? "nuit" : "jour"));
            pile->removeWidget(volet.get());
            volet->setParent(nullptr);
        }
        fermer();
    }
}
