// The settings column on real widgets: the header's title and badge by selection and tab, the
// sub-tab chooser, the panes chosen by the rules and kept while their rule holds, and the text
// pane's controls (list kinds, column count and column break, line spacing, the paragraph
// fields as one step each). Pictures of the column on each sub-tab, light and dark.

#include "app/editor/EditeurFixture.h"

#include "app/shell/Captures.h"
#include "app/toolbar/Inspecteur.h"
#include "app/toolbar/ReglagesDocument.h"
#include "app/toolbar/ReglagesImage.h"
#include "app/toolbar/ReglagesObjet.h"
#include "app/toolbar/ReglagesTableau.h"
#include "app/toolbar/ReglagesTexte.h"
#include "app/toolbar/Rubrique.h"

#include "app/theme/ChampsMesure.h"
#include "app/theme/ControlesTheme.h"
#include "app/theme/Theme.h"
#include "kit/BramwelUI/ButtonStyles.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The class names of the panes, top to bottom.
QStringList noms(const QList<QWidget *> &panneaux)
{
    // The names come from Qt's meta-object, so the result is the most derived class that carries
    // Q_OBJECT. Order is kept as given, so a comparison with an expected list checks the stacking
    // of the panes as well as which ones are there.
    QStringList l;
    for (QWidget *w : panneaux)
        l.append(QString::fromLatin1(w->metaObject()->className()));
    return l;
}

QStringList titres(const QList<Rubrique *> &rubriques)
{
    QStringList l;
    for (Rubrique *r : rubriques)
        l.append(r->titre());
    return l;
}

// A click on the pill of a chooser that holds that value.
void choisir(ChoixPilule *choix, int index)
{
    // The index is the pill's position counted from zero, which need not be the value it stands
    // for: in the column chooser, index 1 sets two columns. The centre of the pill's rectangle is
    // taken so that rounding to whole pixels stays inside it.
    QTest::mouseClick(choix, Qt::LeftButton, {}, choix->rectPilule(index).center().toPoint());
}

// The action of the column titled so, among w's children.
ActionColonne *action(QWidget *w, const QString &titre)
{
    // The search goes through all descendants, so an action nested in a card is found, and hidden
    // ones are found too; visibility has to be checked separately. The title must match exactly,
    // with its final "…" where it has one. Null means no match.
    for (ActionColonne *a : w->findChildren<ActionColonne *>())
        if (a->accessibleName() == titre)
            return a;
    return nullptr;
}

} // namespace

// Holds one editor and the column built on it. A test calls montrer first, since both pointers are
// null until then, and acts afterwards through the editor or through clicks on the column's
// widgets. Tests that run a table of cases call TearDown at the end of each case so that the next
// one starts from a fresh document.
class InspecteurTest : public EditeurTest {
public:  // the tables of cases prepare the fixture through these
    // The app's palette and fonts (the serif of the title), as the app installs them at start.
    static void SetUpTestSuite() { installerTheme(); }
    void TearDown() override
    {
        // The column was built from a reference to the editor, so it goes first. Called by hand
        // inside a loop, this runs once more when the test ends; resetting an empty pointer does
        // nothing, so the second call is harmless.
        colonne.reset();
        e.reset();
    }

    // Opens a document on the given text and shows a new column for it. The wait for exposure
    // matters because the tests read isVisible() and geometry, which mean little before the window
    // is up. It returns void because ASSERT_TRUE can only be used in such a function.
    void montrer(const AttributedString &corps)
    {
        e = ouvrir(documentDe(corps));
        colonne = std::make_unique<Inspecteur>(*e);
        colonne->resize(Inspecteur::Largeur, 1000);
        colonne->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(colonne.get()));
        traiterEvenements();
    }
    void montrer(const QString &texte) { montrer(texteDe(texte)); }

    // Moves the selection, then has the editor recompute its state from it, then lets pending
    // events run so that the column has caught up before the test looks at it. A length of 0 is a
    // caret; positions count characters from the start of the text, line ends included.
    void selectionner(Range r)
    {
        e->zoneActive()->setSelectedRange(r);
        e->actualiserEtat();
        traiterEvenements();
    }
    TextStorage &texte() { return e->manuscrit()->texte(); }
    // Null when the column shows no text pane, as with an inline image selected, so it must be
    // fetched again after a selection that may have replaced the pane.
    ReglagesTexte *panneauTexte() { return colonne->reglagesTexte(); }

    // A small picture file.
    QString image()
    {
        // The same path is written on each call, so a later call replaces the file with an
        // identical one.
        const QString chemin = dossierImages.filePath(QStringLiteral("carre.png"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(chemin));
        return chemin;
    }

    // Declared before the editor and so destroyed after it: the picture files stay on disk as long
    // as any document that refers to them is open.
    QTemporaryDir dossierImages;
    std::unique_ptr<Editeur> e;
    // Declared after the editor so that, even without TearDown, it is destroyed before the editor
    // it refers to.
    std::unique_ptr<Inspecteur> colonne;
};

TEST_F(InspecteurTest, HeaderPanesAndChooserFollowTheSelectionAndTheTab)
{
    // One row per situation. The preparation runs on a freshly shown "Un paragraphe"; an empty
    // sousTitre means that no badge is expected, and onglets tells whether the sub-tab chooser
    // should be visible. The panes are listed from top to bottom.
    struct Cas {
        const char *quoi;
        std::function<void(InspecteurTest &)> preparer;
        QString titre;
        std::optional<QString> sousTitre;
        bool onglets;
        QStringList panneaux;
    };
    const QString calibri12 = QStringLiteral("Calibri · 12 pt");
    const QList<Cas> cas{
        {"text", [](InspecteurTest &) {}, QStringLiteral("Texte"), calibri12, true, {QStringLiteral("ReglagesTexte")}},
        {"no tab treated as Format", [](InspecteurTest &t) { t.e->setInspecteur(std::nullopt); },
         QStringLiteral("Texte"), calibri12, true, {QStringLiteral("ReglagesTexte")}},
        {"table",
         [](InspecteurTest &t) {
             // The table goes in at the end, after the only paragraph. "Un paragraphe" has 13
             // characters, so its line end is at 13 and the caret is put at 14, the first position
             // past it; the assertion confirms that this is inside the table.
             t.selectionner(Range(t.texte().length(), 0));
             t.e->insererTableau(2, 2);
             t.selectionner(Range(t.texte().string().indexOf(QStringLiteral("\n")) + 1, 0));
             ASSERT_TRUE(t.e->dansTableau());
         },
         QStringLiteral("Tableau"), QStringLiteral("Calibri · 12 pt"), true,
         {QStringLiteral("ReglagesTableau"), QStringLiteral("ReglagesTexte")}},
        {"inline image",
         [](InspecteurTest &t) {
             t.e->insererImageDansLeTexte(QUrl::fromLocalFile(t.image()));
             // An inline image stands in the text as the single character U+FFFC, so selecting
             // that one character is what selects the image.
             t.selectionner(Range(t.texte().string().indexOf(QChar(0xFFFC)), 1));
             ASSERT_TRUE(t.e->imageSelectionnee());
         },
         QStringLiteral("Image"), std::nullopt, false, {QStringLiteral("ReglagesImage")}},
        {"text box", [](InspecteurTest &t) { t.e->insererZoneDeTexte(); }, QStringLiteral("Zone de texte"),
         std::nullopt, false, {QStringLiteral("ReglagesObjet")}},
        {"shape", [](InspecteurTest &t) { t.e->insererForme(ObjetFlottant::Forme::ellipse); }, QStringLiteral("Forme"),
         std::nullopt, false, {QStringLiteral("ReglagesObjet")}},
        {"floating image", [](InspecteurTest &t) { t.e->insererImageFlottante(QUrl::fromLocalFile(t.image())); },
         QStringLiteral("Image"), std::nullopt, false, {QStringLiteral("ReglagesObjet")}},
        {"document tab, even with an object selected",
         [](InspecteurTest &t) {
             // Inserting the box alone leads to the object pane, as the "text box" row shows. Here
             // the document tab is set on top of that, which proves that the tab is decided before
             // the selection.
             t.e->insererZoneDeTexte();
             t.e->setInspecteur(Editeur::OngletInspecteur::document);
         },
         QStringLiteral("Document"), QStringLiteral("A4 · portrait"), false, {QStringLiteral("ReglagesDocument")}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        montrer(QStringLiteral("Un paragraphe\n"));
        c.preparer(*this);
        traiterEvenements();
        EXPECT_EQ(colonne->titre(), c.titre);
        EXPECT_EQ(colonne->sousTitre(), c.sousTitre);
        EXPECT_EQ(colonne->choixOnglet()->isVisible(), c.onglets);
        EXPECT_EQ(noms(colonne->panneaux()), c.panneaux);
        for (QWidget *w : colonne->panneaux())
            EXPECT_TRUE(w->isVisible());
        // Closes the column and the editor here, in that order, so that the next row's montrer
        // does not replace an editor still in use by a column.
        TearDown();
    }
}

TEST_F(InspecteurTest, TheBadgeGivesTheRoundedSizeAndThePaperOfTheDocument)
{
    struct Taille {
        double points;
        QString badge;
    };
    // The size is rounded to the nearest whole point, with a half going up: 10.5 reads 11 and 12.4
    // reads 12. The document keeps its exact size; only the badge is rounded.
    for (Taille t : {Taille{10.5, QStringLiteral("Calibri · 11 pt")}, Taille{12.4, QStringLiteral("Calibri · 12 pt")},
                     Taille{9, QStringLiteral("Calibri · 9 pt")}}) {
        SCOPED_TRACE(t.points);
        montrer(texteDe(QStringLiteral("texte\n"), corpsDeTexte().with(Attr::Font, calibri(t.points))));
        selectionner(Range(1, 0));
        EXPECT_EQ(colonne->sousTitre(), t.badge);
        TearDown();
    }

    // The family as a person knows it: the one the text is drawn in, the one asked for where they
    // differ (this machine has no Times New Roman), never a list of alternatives.
    struct Famille {
        QString famille, badge;
    };
    // Of a list split by semicolons, only the family in use is shown. The brackets appear only
    // when the drawn family differs from the one asked for. The expected texts therefore depend on
    // the fonts installed where the test runs.
    for (const Famille &f : {Famille{QStringLiteral("Liberation Sans;Arial"), QStringLiteral("Liberation Sans · 11 pt")},
                             Famille{QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Serif · 11 pt")},
                             Famille{QStringLiteral("Times New Roman"), QStringLiteral("Times New Roman (Liberation Serif) · 11 pt")}}) {
        SCOPED_TRACE(f.famille.toStdString());
        montrer(texteDe(QStringLiteral("texte\n"), corpsDeTexte().with(Attr::Font, FontDescriptor(f.famille, 11))));
        selectionner(Range(1, 0));
        EXPECT_EQ(colonne->sousTitre(), f.badge);
        TearDown();
    }

    // A family named like markup by the document shows as it is named.
    const QString balise = QStringLiteral("<img src=file:///etc/hosts>");
    montrer(texteDe(QStringLiteral("texte\n"), corpsDeTexte().with(Attr::Font, FontDescriptor(balise, 11))));
    selectionner(Range(1, 0));
    // Only the two ends are compared, because a family that is not installed may be followed by
    // the drawn one in brackets, as with Times New Roman above.
    EXPECT_TRUE(colonne->sousTitre().value_or(QString()).startsWith(balise)) << colonne->sousTitre().value_or(QString()).toStdString();
    EXPECT_TRUE(colonne->sousTitre().value_or(QString()).endsWith(QStringLiteral(" · 11 pt")));
    // A QLabel left on its default format guesses whether its text is rich and could render the
    // family name as a tag. Plain text shows the characters themselves.
    EXPECT_EQ(colonne->findChild<QLabel *>(QStringLiteral("sousTitre"))->textFormat(), Qt::PlainText);
    TearDown();

    struct Page {
        QSizeF taille;
        QString badge;
    };
    montrer(QStringLiteral("texte\n"));
    e->setInspecteur(Editeur::OngletInspecteur::document);
    // The paper is recognised in either orientation, so 842 by 595 is A4 landscape, and with some
    // tolerance, so 595.3 by 841.9 is still A4. A square such as 500 by 500 counts as portrait,
    // and a size that matches no known paper is "Sur mesure".
    for (const Page &p : {Page{{842, 595}, QStringLiteral("A4 · paysage")},
                          Page{{500, 500}, QStringLiteral("Sur mesure · portrait")},
                          Page{{612, 792}, QStringLiteral("Lettre US · portrait")},
                          Page{{595.3, 419.5}, QStringLiteral("A5 · paysage")},
                          Page{{595.3, 841.9}, QStringLiteral("A4 · portrait")}}) {
        SCOPED_TRACE(p.badge);
        // The current format is copied and only its size changed, so the other page settings stay
        // as they were.
        FormatPage f = e->manuscrit()->format();
        f.taille = p.taille;
        e->manuscrit()->setFormat(f);
        // The column may follow the document a little later, hence the wait. Neighbouring rows
        // have different badges, so a badge left over from the previous row cannot satisfy it;
        // keep that in mind when adding or reordering rows. The static function is then checked on
        // the same size without going through the column.
        EXPECT_TRUE(fenetres::attendre([&] { return colonne->sousTitre() == p.badge; })) << colonne->sousTitre().value_or("-");
        EXPECT_EQ(Inspecteur::textePapier(p.taille), p.badge);
    }
}

TEST_F(InspecteurTest, TheBadgeGoesUnderATitleItDoesNotFitBeside)
{
    montrer(QStringLiteral("texte\n"));
    EXPECT_FALSE(colonne->badgeSousLeTitre()) << "Texte and Calibri · 12 pt share a line";
    const QRect titre = colonne->findChild<QWidget *>(QStringLiteral("titre"))->geometry();
    // The label sits inside the badge widget, and geometry() is relative to the parent. It is the
    // parent's rectangle that can be compared with the title's.
    QWidget *badge = colonne->findChild<QLabel *>(QStringLiteral("sousTitre"))->parentWidget();
    EXPECT_LT(titre.right(), badge->geometry().left());
    EXPECT_LT(badge->geometry().top(), titre.bottom()) << "beside the title, not under it";

    // A long family name does not fit beside the title.
    montrer(texteDe(QStringLiteral("texte\n"), corpsDeTexte().with(Attr::Font, FontDescriptor(QStringLiteral("Times New Roman Condensed Extra"), 12))));
    selectionner(Range(1, 0));
    EXPECT_TRUE(colonne->badgeSousLeTitre());
    const QRect t2 = colonne->findChild<QWidget *>(QStringLiteral("titre"))->geometry();
    QWidget *b2 = colonne->findChild<QLabel *>(QStringLiteral("sousTitre"))->parentWidget();
    // Under the title means three things here: the top is below the title's bottom edge, the left
    // edges line up, and the badge does not run past the header's width however long the family
    // name is.
    EXPECT_GT(b2->geometry().top(), t2.bottom());
    EXPECT_EQ(b2->geometry().left(), t2.left());
    EXPECT_LE(b2->geometry().right(), colonne->entete()->width());
}

TEST_F(InspecteurTest, ThePaneIsKeptWhileItsRuleHolds)
{
    montrer(QStringLiteral("un\ndeux\ntrois\n"));
    // A QPointer turns null when its object is destroyed. A pane deleted and rebuilt at the same
    // address therefore fails the comparisons below, where a plain pointer could still match.
    QPointer<ReglagesTexte> pane = panneauTexte();
    ASSERT_TRUE(pane);
    // In "un\ndeux\ntrois\n" the paragraphs start at 0, 3 and 8. The ranges are a caret in the
    // first, two letters in the second, a caret in the third, and a selection covering the first
    // two whole.
    for (Range r : {Range(1, 0), Range(4, 2), Range(9, 0), Range(0, 8)}) {
        selectionner(r);
        EXPECT_EQ(panneauTexte(), pane.data());
    }
    // Into a table: the table pane above the same text pane.
    selectionner(Range(texte().length(), 0));
    e->insererTableau(2, 2);
    // Counted back from the end because the table was inserted last; the assertion below confirms
    // that the position falls in a cell.
    selectionner(Range(texte().length() - 4, 0));
    ASSERT_TRUE(e->dansTableau());
    traiterEvenements();
    EXPECT_EQ(noms(colonne->panneaux()), (QStringList{QStringLiteral("ReglagesTableau"), QStringLiteral("ReglagesTexte")}));
    EXPECT_EQ(panneauTexte(), pane.data());
    QPointer<QWidget> tableau = colonne->panneaux().first();
    selectionner(Range(texte().length() - 3, 0));
    EXPECT_EQ(colonne->panneaux().first(), tableau.data()) << "another cell keeps the table pane";
    selectionner(Range(0, 0));
    EXPECT_EQ(noms(colonne->panneaux()), QStringList{QStringLiteral("ReglagesTexte")});
    // A widget released with deleteLater is destroyed only once its deferred delete event is
    // delivered, and ordinary event processing in a test may leave that event waiting. Sending it
    // explicitly makes the check on the pointer dependable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tableau) << "the table pane went";

    // An object selected replaces the text pane; another object gets a pane of its own.
    e->insererZoneDeTexte();
    traiterEvenements();
    QPointer<QWidget> objet = colonne->panneaux().first();
    EXPECT_EQ(noms(colonne->panneaux()), QStringList{QStringLiteral("ReglagesObjet")});
    e->insererForme(ObjetFlottant::Forme::rectangle);
    traiterEvenements();
    // The size is asserted first because first() on an empty list is invalid. The comparison that
    // follows holds whether the earlier object pane is still alive or already gone, in which case
    // the pointer reads null.
    ASSERT_EQ(colonne->panneaux().size(), 1);
    EXPECT_NE(colonne->panneaux().first(), objet.data());
    EXPECT_EQ(colonne->titre(), QStringLiteral("Forme"));
}

TEST_F(InspecteurTest, TheSubTabChooserSwitchesTheGroupsAndComesBackAfterAnImage)
{
    montrer(QStringLiteral("Un paragraphe\n"));
    EXPECT_EQ(e->ongletTexte(), Editeur::OngletTexte::style);
    EXPECT_EQ(colonne->choixOnglet()->accessibleName(), QStringLiteral("Réglages du texte"));
    struct Cas {
        int pilule;
        Editeur::OngletTexte onglet;
        QStringList rubriques;
    };
    // The editor starts on the style tab, so the rows go 1, 2, 0: each click is then a real
    // change, and the last row proves the way back. Starting with 0 would prove nothing.
    for (const Cas &c :
         {Cas{1, Editeur::OngletTexte::disposition,
              {QStringLiteral("Espacement"), QStringLiteral("Retraits"), QStringLiteral("Puces et listes"),
               QStringLiteral("Colonnes"), QStringLiteral("Sauts")}},
          Cas{2, Editeur::OngletTexte::plus,
              {QStringLiteral("Liens et notes"), QStringLiteral("Insertions"), QStringLiteral("Styles"),
               QStringLiteral("Frappe")}},
          Cas{0, Editeur::OngletTexte::style,
              {QStringLiteral("Style du paragraphe"), QStringLiteral("Police"), QStringLiteral("Couleur"),
               QStringLiteral("Alignement")}}}) {
        SCOPED_TRACE(c.pilule);
        choisir(colonne->choixOnglet(), c.pilule);
        EXPECT_EQ(e->ongletTexte(), c.onglet);
        EXPECT_EQ(panneauTexte()->onglet(), c.onglet);
        EXPECT_EQ(titres(panneauTexte()->rubriques()), c.rubriques);
        for (Rubrique *r : panneauTexte()->rubriques())
            EXPECT_TRUE(r->isVisible()) << r->titre();
    }
    // The chosen sub-tab is kept by the editor but belongs to the view, so switching it must leave
    // the undo stack empty.
    EXPECT_FALSE(annulation.canUndo()) << "a sub-tab is no edit";

    // An inline image hides the chooser and the text pane; deselected, both come back on the
    // sub-tab last chosen.
    choisir(colonne->choixOnglet(), 2);
    e->insererImageDansLeTexte(QUrl::fromLocalFile(image()));
    selectionner(Range(texte().string().indexOf(QChar(0xFFFC)), 1));
    EXPECT_FALSE(colonne->choixOnglet()->isVisible());
    EXPECT_EQ(colonne->reglagesTexte(), nullptr);
    selectionner(Range(0, 0));
    EXPECT_TRUE(colonne->choixOnglet()->isVisible());
    ASSERT_TRUE(panneauTexte());
    EXPECT_EQ(panneauTexte()->onglet(), Editeur::OngletTexte::plus);
    // The chooser's values are the integers of the OngletTexte enumeration, so the highlighted
    // pill can be compared directly with the editor's sub-tab.
    EXPECT_EQ(colonne->choixOnglet()->selection().toInt(), int(Editeur::OngletTexte::plus));
}

TEST_F(InspecteurTest, TheListChooserCallsTheListCommandOnlyWhenTheKindChanges)
{
    using L = ReglagesTexte::Liste;
    struct Cas {
        L choisie;
        std::optional<bool> avant;  // none, bullets (false), numbers (true)
        std::optional<bool> apres;
        const char *etape;          // none: no call, no step
    };
    // The nine rows are the three choices against the three possible starting states. On the
    // diagonal, where the choice equals the current kind, the click must leave the list alone and
    // add no undo step.
    const QList<Cas> cas{
        {L::aucune, std::nullopt, std::nullopt, nullptr},
        {L::aucune, false, std::nullopt, "Retirer la liste"},
        {L::aucune, true, std::nullopt, "Retirer la liste"},
        {L::puces, std::nullopt, false, "Liste à puces"},
        {L::puces, true, false, "Liste à puces"},
        {L::puces, false, false, nullptr},
        {L::numeros, std::nullopt, true, "Liste numérotée"},
        {L::numeros, false, true, "Liste numérotée"},
        {L::numeros, true, true, nullptr},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 from %2").arg(int(c.choisie)).arg(c.avant ? int(*c.avant) : -1).toStdString());
        // The decision is tested by itself first: appelListe gives a value exactly when a command
        // has to be run. The rest of the loop then checks the same rule through a real click.
        EXPECT_EQ(ReglagesTexte::appelListe(c.choisie, c.avant).has_value(), c.etape != nullptr);
        montrer(QStringLiteral("un\ndeux\n"));
        // The list chooser belongs to the layout sub-tab, so that tab is opened before the chooser
        // is looked up.
        e->setOngletTexte(Editeur::OngletTexte::disposition);
        selectionner(Range(1, 0));
        if (c.avant)
            e->basculerListe(*c.avant);
        traiterEvenements();
        // The starting list was itself made by an edit. Clearing the stack leaves only what the
        // click adds, so one step or none can be counted.
        annulation.removeAllActions();
        ChoixPilule *choix = panneauTexte()->choixListe();
        EXPECT_EQ(choix->selection().toInt(), int(ReglagesTexte::listeDe(c.avant)));
        // The enumeration value serves as the pill's position, so the order of
        // ReglagesTexte::Liste must match the order of the pills.
        choisir(choix, int(c.choisie));
        traiterEvenements();
        EXPECT_EQ(e->listeActive(), c.apres);
        EXPECT_EQ(choix->selection().toInt(), int(ReglagesTexte::listeDe(c.apres)));
        if (c.etape) {
            EXPECT_EQ(annulation.undoCount(), 1);
            // The names hold accented letters stored as UTF-8 in the table, so they are decoded as
            // such; a Latin-1 conversion would spoil "Liste à puces".
            EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.etape));
        } else {
            EXPECT_FALSE(annulation.canUndo());
        }
        TearDown();
    }
}

TEST_F(InspecteurTest, TwoColumnsBringTheColumnBreak)
{
    montrer(QStringLiteral("un deux\n"));
    e->setOngletTexte(Editeur::OngletTexte::disposition);
    traiterEvenements();
    ChoixPilule *colonnes = panneauTexte()->choixColonnes();
    ASSERT_TRUE(colonnes);
    // The selection is the number of columns, while choisir takes a position: position 0 stands
    // for one column, position 1 for two.
    EXPECT_EQ(colonnes->selection().toInt(), 1);
    EXPECT_FALSE(panneauTexte()->sautDeColonne()->isVisible());
    ASSERT_TRUE(action(panneauTexte(), QStringLiteral("Saut de page")));
    EXPECT_TRUE(action(panneauTexte(), QStringLiteral("Saut de page"))->isVisible());

    choisir(colonnes, 1);
    traiterEvenements();
    EXPECT_EQ(e->manuscrit()->colonnes(), 2);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Colonnes"));
    EXPECT_TRUE(fenetres::attendre([&] { return panneauTexte()->sautDeColonne()->isVisible(); }));
    annulation.removeAllActions();
    // The caret is put just after "un", so the column break, stored as the character U+000B, lands
    // at index 2 and pushes the space to index 3.
    selectionner(Range(2, 0));
    QTest::mouseClick(panneauTexte()->sautDeColonne(), Qt::LeftButton);
    traiterEvenements();
    EXPECT_EQ(texte().string().at(2), QChar(0x000B));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Saut de colonne"));

    // Undone from elsewhere (the menu, the keyboard), the chooser follows too.
    annulation.removeAllActions();
    // The stack was emptied just before, so the undo below takes back this change alone, from
    // three columns to two. Both changes bypass the chooser, which has to learn of them from the
    // document.
    e->changerColonnes(3);
    EXPECT_TRUE(fenetres::attendre([&] { return colonnes->selection().toInt() == 3; }));
    annulation.undo();
    EXPECT_TRUE(fenetres::attendre([&] { return colonnes->selection().toInt() == 2; }));
    choisir(colonnes, 0);
    // isHidden() is true only when the widget itself was hidden; a failed isVisible() could also
    // come from a hidden parent.
    EXPECT_TRUE(fenetres::attendre([&] { return panneauTexte()->sautDeColonne()->isHidden(); }));
}

TEST_F(InspecteurTest, TheLineSpacingRowShowsTheMultipleWithTwoDecimals)
{
    // Two decimals are shown even for round values, with a decimal comma: 1.0 reads "1,00".
    for (auto [v, t] : {std::pair{1.15, "1,15"}, std::pair{1.0, "1,00"}, std::pair{1.5, "1,50"}, std::pair{2.0, "2,00"}})
        EXPECT_EQ(ReglagesTexte::texteInterligne(v), QString::fromLatin1(t));

    ParagraphStyle p;
    p.lineHeightMultiple = 1.5;
    MutableAttributedString t(QStringLiteral("un\n"), corpsDeTexte().with(Attr::ParagraphStyle, p));
    t.append(QStringLiteral("deux\n"), corpsDeTexte());
    montrer(AttributedString(t));
    e->setOngletTexte(Editeur::OngletTexte::disposition);
    traiterEvenements();
    selectionner(Range(1, 0));
    EXPECT_EQ(panneauTexte()->valeurInterligne()->text(), QStringLiteral("1,50"));
    selectionner(Range(4, 0));
    // The second paragraph sets no multiple of its own, so the expected text is derived from what
    // the editor reports there instead of being written out.
    EXPECT_EQ(panneauTexte()->valeurInterligne()->text(),
              ReglagesTexte::texteInterligne(e->lireReglagesParagraphe().interligne));
    // A preset chosen elsewhere shows at once.
    e->changerInterligne(2);
    // No events are processed after the change, so the row has to be updated within the call
    // itself.
    EXPECT_EQ(panneauTexte()->valeurInterligne()->text(), QStringLiteral("2,00"));
}

TEST_F(InspecteurTest, EachFieldChangeIsOneParagraphStepOverEveryTouchedParagraph)
{
    // Two paragraphs indented by 1 cm, with their own spacing before.
    ParagraphStyle un, deux;
    // Both indents are measured from the same edge, so equal values mean a first line with no
    // offset. The spacings differ on purpose, 6 and 18: a change that copied a whole paragraph
    // style across the selection would make them equal and be caught below.
    un.headIndent = un.firstLineHeadIndent = deux.headIndent = deux.firstLineHeadIndent = PointsParCm;
    un.paragraphSpacingBefore = 6;
    deux.paragraphSpacingBefore = 18;
    MutableAttributedString t(QStringLiteral("un\n"), corpsDeTexte().with(Attr::ParagraphStyle, un));
    t.append(QStringLiteral("deux\n"), corpsDeTexte().with(Attr::ParagraphStyle, deux));
    montrer(AttributedString(t));
    e->setOngletTexte(Editeur::OngletTexte::disposition);
    traiterEvenements();
    using C = Editeur::ChampParagraphe;
    selectionner(Range(1, 0));
    EXPECT_DOUBLE_EQ(panneauTexte()->champ(C::avant)->points(), 6);
    selectionner(Range(4, 0));
    EXPECT_DOUBLE_EQ(panneauTexte()->champ(C::avant)->points(), 18) << "the fields follow the caret";

    // Both paragraphs; "Première ligne" typed as −0,5 cm.
    selectionner(Range(1, 5));
    QLineEdit *premiere = panneauTexte()->champ(C::premiereLigne)->champ();
    QTest::mouseClick(premiere, Qt::LeftButton);
    premiere->selectAll();
    // The characters arrive one by one, so the field passes through "-", "-0" and "-0," before
    // "-0,5". All of that must end as a single undo step, and the text must not be reformatted
    // under the caret.
    QTest::keyClicks(premiere, QStringLiteral("-0,5"));
    traiterEvenements();
    EXPECT_EQ(annulation.undoCount(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Paragraphe"));
    EXPECT_NEAR(e->lireReglagesParagraphe().premiereLigne, -0.5 * PointsParCm, 1e-9);
    EXPECT_EQ(premiere->text(), QStringLiteral("-0,5")) << "what is typed stays";
    // The other fields keep showing their values; each paragraph keeps its own spacing.
    EXPECT_DOUBLE_EQ(panneauTexte()->champ(C::avant)->points(), 6);
    EXPECT_DOUBLE_EQ(texte().attribute(Attr::ParagraphStyle, 0).paragraphStyle().paragraphSpacingBefore, 6);
    EXPECT_DOUBLE_EQ(texte().attribute(Attr::ParagraphStyle, 4).paragraphStyle().paragraphSpacingBefore, 18);

    // "À gauche" one step up: one more step, both paragraphs indented, their spacing kept.
    annulation.removeAllActions();
    QTest::mouseClick(panneauTexte()->champ(C::gauche)->plus(), Qt::LeftButton);
    traiterEvenements();
    EXPECT_EQ(annulation.undoCount(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Paragraphe"));
    // The first line is set as an offset from the left indent: 1 cm with an offset of −0.5 put it
    // at 0.5 cm. One click on the plus adds 0.1 cm to the left indent, giving 1.1 cm, and the
    // first line moves with it to 0.6 cm. Indices 0 and 4 lie in the first and second paragraph.
    for (int i : {0, 4}) {
        const ParagraphStyle s = texte().attribute(Attr::ParagraphStyle, i).paragraphStyle();
        EXPECT_NEAR(s.headIndent, 1.1 * PointsParCm, 1e-9);
        EXPECT_NEAR(s.firstLineHeadIndent, 0.6 * PointsParCm, 1e-9) << "the first line keeps its offset";
        EXPECT_DOUBLE_EQ(s.paragraphSpacingBefore, i == 0 ? 6 : 18);
    }
    // Undone, the field shows the value again.
    annulation.undo();
    traiterEvenements();
    // Has the editor read the paragraph again after the undo, so that the field is compared with
    // the restored 1 cm.
    e->actualiserEtat();
    EXPECT_DOUBLE_EQ(panneauTexte()->champ(C::gauche)->points(), PointsParCm);
}

TEST_F(InspecteurTest, ThePlusActionsSetTheSheetFlagsAndTheTypographySetting)
{
    montrer(QStringLiteral("texte\n"));
    e->setOngletTexte(Editeur::OngletTexte::plus);
    traiterEvenements();
    struct Cas {
        QString action;
        std::function<bool(Editeur &)> ouvert;
    };
    // Nothing closes a sheet between rows, so the check before each click shows that opening the
    // earlier sheets did not raise this one's flag.
    for (const Cas &c : {Cas{QStringLiteral("Lien…"), [](Editeur &e) { return e.editionLien(); }},
                         Cas{QStringLiteral("Note de bas de page…"), [](Editeur &e) { return e.noteEnCours() == QString(); }},
                         Cas{QStringLiteral("Modifier les notes…"), [](Editeur &e) { return e.editionNotes(); }},
                         Cas{QStringLiteral("Blocs…"), [](Editeur &e) { return e.editionBlocs(); }},
                         Cas{QStringLiteral("Modifier ou créer un style…"), [](Editeur &e) { return e.editionStyles(); }}}) {
        SCOPED_TRACE(c.action.toStdString());
        ActionColonne *a = action(panneauTexte(), c.action);
        ASSERT_TRUE(a);
        EXPECT_FALSE(c.ouvert(*e));
        QTest::mouseClick(a, Qt::LeftButton);
        EXPECT_TRUE(c.ouvert(*e));
    }
    EXPECT_FALSE(annulation.canUndo()) << "opening a sheet is no edit";

    selectionner(Range(0, 0));
    // Unlike the actions above, this one edits the text at once. The stack was empty just before,
    // so the step's name can only come from this click.
    QTest::mouseClick(action(panneauTexte(), QStringLiteral("Date du jour")), Qt::LeftButton);
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Date du jour"));

    QCheckBox *typo = panneauTexte()->typographie();
    EXPECT_EQ(typo->isChecked(), reglages->typographieFrancaise());
    // The link is checked both ways: a click writes the setting, and writing the setting moves the
    // toggle. Putting the first value back serves as the second half and also leaves the setting
    // as it was found.
    const bool avant = typo->isChecked();
    QTest::mouseClick(typo, Qt::LeftButton);
    EXPECT_EQ(reglages->typographieFrancaise(), !avant);
    reglages->setTypographieFrancaise(avant);
    EXPECT_EQ(typo->isChecked(), avant) << "the toggle follows the setting";
}

TEST_F(InspecteurTest, PicturesOfTheColumnOnEachSubTabLightAndDark)
{
    montrer(QStringLiteral("Un paragraphe de texte\n"));
    colonne->resize(Inspecteur::Largeur, 1300);
    const auto photographier = [&](const QString &nom) {
        traiterEvenements();
        // The sub-tab pill has slid under its label.
        ChoixPilule *onglets = colonne->choixOnglet();
        // A picture taken during the slide would differ from run to run, so the capture waits
        // until the capsule covers the selected pill. On the document tab the chooser is hidden
        // and there is nothing to wait for.
        EXPECT_TRUE(fenetres::attendre([&] {
            return onglets->isHidden() || onglets->capsule() == onglets->rectPilule(onglets->indexSelectionne());
        }));
        // Nothing leaves the column: every pane and card within its width.
        for (QWidget *w : colonne->panneaux())
            EXPECT_LE(w->geometry().right(), colonne->viewport()->width()) << nom;
        // Each card is checked against its own direct children because their geometry is relative
        // to it. Hidden cards and children are skipped, as their layout may be out of date.
        for (Rubrique *r : colonne->findChildren<Rubrique *>())
            if (r->isVisible())
                for (QWidget *enfant : r->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                    if (enfant->isVisible())
                        EXPECT_LE(enfant->geometry().right(), r->width()) << nom << " " << r->titre();
        capturer(colonne.get(), nom);
    };
    for (bool nuit : {false, true}) {
        // The same column is themed again for the second round instead of being rebuilt, so the
        // night pictures also exercise a change of theme on live widgets.
        BramwelUI::themedRoot(colonne.get(), 13, nuit);
        const QString suffixe = nuit ? QStringLiteral("nuit") : QStringLiteral("jour");
        for (auto [onglet, nom] : {std::pair{Editeur::OngletTexte::style, "style"},
                                   std::pair{Editeur::OngletTexte::disposition, "disposition"},
                                   std::pair{Editeur::OngletTexte::plus, "plus"}}) {
            e->setOngletTexte(onglet);
            photographier(QStringLiteral("inspecteur-%1-%2").arg(QString::fromLatin1(nom), suffixe));
        }
        e->setInspecteur(Editeur::OngletInspecteur::document);
        photographier(QStringLiteral("inspecteur-document-%1").arg(suffixe));
        // Back to the format tab, or the night round would photograph the document pane under the
        // names of the three sub-tabs.
        e->setInspecteur(Editeur::OngletInspecteur::format);
    }
    // A table, then a text box selected.
    e->setOngletTexte(Editeur::OngletTexte::style);
    selectionner(Range(texte().length(), 0));
    e->insererTableau(2, 2);
    selectionner(Range(texte().length() - 4, 0));
    ASSERT_TRUE(e->dansTableau());
    photographier(QStringLiteral("inspecteur-tableau-nuit"));
    e->insererZoneDeTexte();
    photographier(QStringLiteral("inspecteur-zone-nuit"));
    // With the box deselected the column goes back to the panes for the text, which are taller
    // than the 400 pixels set below and so give the scroll bar a range.
    e->setObjetSelectionne(std::nullopt);
    // A short column scrolls its panes.
    colonne->resize(Inspecteur::Largeur, 400);
    traiterEvenements();
    EXPECT_GT(colonne->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(colonne->verticalScrollBar()->isVisible());
    capturer(colonne.get(), QStringLiteral("inspecteur-court"));
}
