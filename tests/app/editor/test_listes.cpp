// Lists under the keys, as people use them: Return continues a list with the next marker and
// number, Return on an empty item or Backspace just after a marker ends the item, and a marker
// is never half deleted nor carried into a sentence; each step undone exactly.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "app/layout/Listes.h"

#include <QSignalSpy>
#include <cstring>

namespace {

// Every list marker of the text, whole and at its paragraph's start, as "marker|" per item.
QString marques(const TextStorage &t)
{
    QString s;
    t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
        if (const int m = longueurMarque(t, p); m > 0)
            s += t.substring(Range(p.location, m)) + QLatin1Char('|');
    });
    return s;
}

bool dansUneListe(const TextStorage &t, int index)
{
    const AttributeValue v = t.attribute(Attr::ParagraphStyle, index);
    return v.isParagraphStyle() && !v.paragraphStyle().textLists.isEmpty();
}

// Whether some character carries the marker flag outside the whole marker of its paragraph.
bool drapeauxPerdus(const TextStorage &t)
{
    bool perdu = false;
    t.enumerateAttribute(AttributsVL::marqueListe(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &fin) {
        const Range p = t.paragraphRange(Range(r.location, 0));
        if (v.isValid() && (r.location != p.location || longueurMarque(t, p) != r.length))
            perdu = fin = true;
    });
    return perdu;
}

}  // namespace

class ListesTest : public EditeurTest {
protected:
    // texte on screen, its first items paragraphs (those that the first items characters touch)
    // made a list.
    void ouvrirListe(bool numerotee, const QString &texte = QStringLiteral("Un\n"), int items = 0)
    {
        e = ouvrir(documentDe(texte));
        clavier = std::make_unique<Clavier>(*e);
        e->zoneActive()->setSelectedRange(Range(0, items));
        e->actualiserEtat();
        e->basculerListe(numerotee);
        annulation.removeAllActions();
    }
    TextStorage &t() { return e->manuscrit()->texte(); }
    std::unique_ptr<Editeur> e;
    std::unique_ptr<Clavier> clavier;
};

TEST_F(ListesTest, ReturnContinuesTheListWithTheNextMarkerAndNumber)
{
    ouvrirListe(true, QStringLiteral("Un\nFin\n"));
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\nFin\n"));
    const AttributedString depart = t().copy();
    clavier->placer(6);
    clavier->touche(Qt::Key_Return);
    clavier->taper(QStringLiteral("Deux"));
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t2.\tDeux\nFin\n"));
    EXPECT_EQ(marques(t()), QStringLiteral("\t1.\t|\t2.\t|"));
    EXPECT_TRUE(dansUneListe(t(), 7));
    EXPECT_FALSE(drapeauxPerdus(t()));
    // Return in the first item numbers the items after it again.
    clavier->placer(6);
    clavier->touche(Qt::Key_Return);
    traiterEvenements();
    EXPECT_EQ(marques(t()), QStringLiteral("\t1.\t|\t2.\t|\t3.\t|"));
    while (annulation.canUndo())
        annulation.undo();
    EXPECT_EQ(t().copy(), depart);
}

TEST_F(ListesTest, ReturnOnAnEmptyItemOrBackspaceAfterAMarkerEndsTheItem)
{
    struct Cas {
        const char *nom;
        Qt::Key touche;
        int caret;          // in "\t•\tUn\n\t•\t\n"
        QString apres;
        int horsListe;      // a character of the item that left the list
    };
    const Cas cas[] = {
        {"Return on the empty item", Qt::Key_Return, 9, QStringLiteral("\t\u2022\tUn\n\n"), 6},
        {"Backspace after the empty item's marker", Qt::Key_Backspace, 9, QStringLiteral("\t\u2022\tUn\n\n"), 6},
        {"Backspace after the first item's marker", Qt::Key_Backspace, 3, QStringLiteral("Un\n\t\u2022\t\n"), 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ouvrirListe(false);
        clavier->placer(5);
        clavier->touche(Qt::Key_Return);
        traiterEvenements();
        ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t\u2022\t\n"));
        const AttributedString avant = t().copy();
        annulation.removeAllActions();
        clavier->placer(c.caret);
        clavier->touche(c.touche);
        traiterEvenements();
        EXPECT_EQ(t().string(), c.apres);
        EXPECT_FALSE(dansUneListe(t(), c.horsListe));
        EXPECT_FALSE(drapeauxPerdus(t()));
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Retirer la liste"));
        annulation.undo();
        EXPECT_EQ(t().copy(), avant);
    }
}

TEST_F(ListesTest, AMarkerIsNeverHalfDeletedNorCarriedIntoASentence)
{
    // Each case starts from "\t•\tUn\n\t•\tDeux\n", the second item's marker at 6…9.
    struct Cas {
        const char *nom;
        Range selection;
        std::function<void(Clavier &)> geste;
        QString apres;
    };
    const Cas cas[] = {
        {"typing over a selection from inside a marker", Range(7, 4), [](Clavier &c) { c.taper(QStringLiteral("x")); },
         QStringLiteral("\t\u2022\tUn\n\t\u2022\txux\n")},
        {"Backspace inside a marker", Range(8, 0), [](Clavier &c) { c.touche(Qt::Key_Backspace); },
         QStringLiteral("\t\u2022\tUn\n\t\u2022\tDeux\n")},
        {"typing before a marker", Range(6, 0), [](Clavier &c) { c.taper(QStringLiteral("x")); },
         QStringLiteral("\t\u2022\tUn\n\t\u2022\txDeux\n")},
        {"Backspace before a marker joins the item without it", Range(6, 0), [](Clavier &c) { c.touche(Qt::Key_Backspace); },
         QStringLiteral("\t\u2022\tUnDeux\n")},
        {"Delete at the end of the item before", Range(5, 0), [](Clavier &c) { c.touche(Qt::Key_Delete); },
         QStringLiteral("\t\u2022\tUnDeux\n")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ouvrirListe(false, QStringLiteral("Un\nDeux\n"), 7);
        ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t\u2022\tDeux\n"));
        const AttributedString avant = t().copy();
        annulation.removeAllActions();
        clavier->placer(c.selection.location);
        e->zoneActive()->setSelectedRange(c.selection);
        c.geste(*clavier);
        traiterEvenements();
        EXPECT_EQ(t().string(), c.apres);
        EXPECT_FALSE(drapeauxPerdus(t()));
        while (annulation.canUndo())
            annulation.undo();
        EXPECT_EQ(t().copy(), avant);
    }
}

TEST_F(ListesTest, ReturnTrackedOverASelectionEndingAtTheNextMarkerKeepsThatItem)
{
    // The next item made while changes are tracked, then Return over a selection from the first
    // item's word to the next item's marker: the break before the marker is the author's own and
    // goes, the word is struck, the new break puts the marker back at its paragraph's start.
    ouvrirListe(false);
    e->setSuiviModifications(true);
    clavier->placer(5);
    clavier->touche(Qt::Key_Return);
    clavier->taper(QStringLiteral("Deux"));
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t\u2022\tDeux\n"));
    e->zoneActive()->setSelectedRange(Range(4, 2));
    clavier->touche(Qt::Key_Return);
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t\u2022\tDeux\n"));
    EXPECT_EQ(marques(t()), QStringLiteral("\t\u2022\t|\t\u2022\t|"));
    EXPECT_FALSE(drapeauxPerdus(t()));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), t().string());
}

TEST_F(ListesTest, AnItemWhoseMarkerGoesLeavesTheItemsAfterItNumberedAgain)
{
    // An item joined to the one before (a selection from its end into the next marker typed
    // over) or deleted whole: the items after it are numbered on from the ones before, in the
    // same step, and one undo gives back the list as it was. They kept their numbers (2., 4.),
    // which a file numbers afresh.
    struct Cas {
        const char *nom;
        Range selection;
        QString frappe;  // empty: Backspace; "<cut>": cut
        QString attendu;
    };
    const QString depart = QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\t3.\tTrois\n\t4.\tQuatre\n");
    const QList<Cas> cas = {
        {"joined by typing", Range(6, 2), QStringLiteral("x"), QStringLiteral("\t1.\tUnxDeux\n\t2.\tTrois\n\t3.\tQuatre\n")},
        {"deleted whole", Range(7, 9), QString(), QStringLiteral("\t1.\tUn\n\t2.\tTrois\n\t3.\tQuatre\n")},
        {"cut whole", Range(7, 9), QStringLiteral("<cut>"), QStringLiteral("\t1.\tUn\n\t2.\tTrois\n\t3.\tQuatre\n")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ouvrirListe(true, QStringLiteral("Un\nDeux\nTrois\nQuatre\n"), 20);
        ASSERT_EQ(t().string(), depart);
        const AttributedString avant = t().copy();
        clavier->placer(c.selection.location);
        e->zoneActive()->setSelectedRange(c.selection);
        if (c.frappe.isEmpty())
            clavier->touche(Qt::Key_Backspace);
        else if (c.frappe == QStringLiteral("<cut>"))
            e->zoneActive()->cut();
        else
            clavier->taper(c.frappe);
        traiterEvenements();
        EXPECT_EQ(t().string(), c.attendu);
        EXPECT_FALSE(drapeauxPerdus(t()));
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), t().string());
        while (annulation.canUndo())
            annulation.undo();
        traiterEvenements();
        EXPECT_TRUE(t().isEqual(avant)) << t().string().toStdString();
    }
}

TEST_F(ListesTest, ALinkPutAtAnItemsStartGoesAfterItsMarker)
{
    // As typed text does: a link put before the marker took the item out of its list, with its
    // marker left as words, and the items after it kept their numbers.
    ouvrirListe(true, QStringLiteral("Un\nDeux\nTrois\n"), 10);
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\t3.\tTrois\n"));
    clavier->placer(7);
    e->appliquerLien(QStringLiteral("site"), QStringLiteral("https://exemple.fr"));
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t2.\tsiteDeux\n\t3.\tTrois\n"));
    EXPECT_EQ(marques(t()), QStringLiteral("\t1.\t|\t2.\t|\t3.\t|"));
    EXPECT_TRUE(t().attribute(Attr::Link, 11).isValid());
    EXPECT_FALSE(drapeauxPerdus(t()));
}

TEST_F(ListesTest, AParagraphLeftWithATabAndANoteCallIsNoItem)
{
    // A numbered item "Un", a TAB and a note's call after it; a table put over "Un" leaves the
    // TAB and the call as a paragraph of their own after the table: its call is no number
    // being typed, and the paragraph, without a marker, leaves the list.
    ouvrirListe(true);
    clavier->placer(6);
    e->insererNote(QStringLiteral("Note"));
    clavier->placer(6);
    clavier->touche(Qt::Key_Tab);
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\t1\n"));
    e->zoneActive()->setSelectedRange(Range(4, 2));
    e->insererTableau(1, 1);
    traiterEvenements();
    const int appel = t().string().lastIndexOf(QStringLiteral("\t1")) + 1;
    ASSERT_TRUE(t().attribute(AttributsVL::appelNote(), appel).isValid()) << t().string().toStdString();
    EXPECT_FALSE(dansUneListe(t(), appel));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), t().string());
}

TEST_F(ListesTest, ATabTypedOverAnItemBeforeADigitOfAnotherParagraphIsNoItem)
{
    // A selection from an item's start into a paragraph of no list, up to a page number after
    // its TAB, replaced by a TAB typed: the TAB brought the item's list to a paragraph whose
    // own characters were in none. Taken for a number being typed, it stayed a list paragraph
    // without a marker, and its saved file gave it one.
    ouvrirListe(true, QStringLiteral("Un\nDeux\nDonn\u00e9es\t1\n"), 4);
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t2.\tDeux\nDonn\u00e9es\t1\n"));
    const int item = t().string().indexOf(QStringLiteral("\t2."));
    const int chiffre = t().string().lastIndexOf(QLatin1Char('1'));
    e->zoneActive()->setSelectedRange(Range::fromBounds(item, chiffre));
    clavier->touche(Qt::Key_Tab);
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t1\n"));
    EXPECT_FALSE(dansUneListe(t(), item));
    EXPECT_FALSE(drapeauxPerdus(t()));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), t().string());
}

TEST_F(ListesTest, TypingOverAWholeItemLeavesTheListAndUndoesExactly)
{
    // The typed words take the item's place: without a marker the paragraph leaves the list.
    // Undoing the typing gave back the wrong characters when the keystrokes after the first
    // were joined to its step ("Acheter" became "eter").
    ouvrirListe(false, QStringLiteral("Un\nDeux\nAcheter du pain.\n"), 7);
    ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t\u2022\tDeux\nAcheter du pain.\n"));
    const AttributedString avant = t().copy();
    annulation.removeAllActions();
    clavier->placer(6);
    e->zoneActive()->setSelectedRange(Range(6, 8));
    clavier->taper(QStringLiteral("mot "));
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\nmot Acheter du pain.\n"));
    EXPECT_FALSE(dansUneListe(t(), 6));
    EXPECT_FALSE(drapeauxPerdus(t()));
    while (annulation.canUndo())
        annulation.undo();
    EXPECT_EQ(t().copy(), avant) << t().string();
}

TEST_F(ListesTest, CountsLeaveTheMarkersOut)
{
    for (const bool numerotee : {false, true}) {
        SCOPED_TRACE(numerotee ? "numbered" : "bulleted");
        e = ouvrir(documentDe(QStringLiteral("Un deux\nTrois\n")));
        e->compterMots();
        const int mots = e->mots(), caracteres = e->caracteres();
        e->zoneActive()->setSelectedRange(Range(0, 10));
        e->actualiserEtat();
        e->basculerListe(numerotee);
        traiterEvenements();
        ASSERT_EQ(longueurMarque(t(), Range(0, 3 + int(numerotee))), 3 + int(numerotee));
        e->compterMots();
        EXPECT_EQ(e->mots(), mots);
        EXPECT_EQ(e->caracteres(), caracteres);
    }
}

TEST_F(ListesTest, TheNextItemTakesNoCommentNorLinkOfTheItemBefore)
{
    // Return after a commented word made the new marker part of the comment, which a file
    // cannot hold: the comment was lost on saving.
    ouvrirListe(false, QStringLiteral("Un mot\n"), 1);
    e->zoneActive()->setSelectedRange(Range(6, 3));
    e->ajouterCommentaire(QStringLiteral("Avis"));
    e->zoneActive()->setSelectedRange(Range(6, 3));
    e->appliquerLien(QString(), QStringLiteral("https://exemple.fr"));
    clavier->placer(9);
    clavier->touche(Qt::Key_Return);
    clavier->taper(QStringLiteral("Deux"));
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn mot\n\t\u2022\tDeux\n"));
    for (const QString &cle : {AttributsVL::commentaire(), Attr::Link}) {
        Range r;
        EXPECT_TRUE(t().attribute(cle, 8, &r, t().fullRange()).isValid());
        EXPECT_EQ(r, Range(6, 3)) << cle;
    }
}

TEST_F(ListesTest, AMarkerTakesNoMarkOfTheCharacterItIsWrittenBefore)
{
    // Before a note call the marker took the call's mark: the renumbering then took marker and
    // call for one call and wrote the number over the marker.
    MutableAttributedString m(QStringLiteral("1"), corpsDeTexte().with(AttributsVL::appelNote(), 1).with(Attr::BaselineOffset, 4.0));
    m.append(QStringLiteral(" voir\n"), corpsDeTexte());
    DocumentTexte d = documentDe(m.copy());
    d.notes.insert(1, Editeur::texteNote(1, AttributedString(QStringLiteral("Une note."))));
    e = ouvrir(d);
    e->zoneActive()->setSelectedRange(Range(0, 2));
    e->actualiserEtat();
    e->basculerListe(true);
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\t1 voir\n"));
    EXPECT_FALSE(t().attribute(AttributsVL::appelNote(), 0).isValid());
    e->renumeroterNotes();
    EXPECT_EQ(t().string(), QStringLiteral("\t1.\t1 voir\n"));
    EXPECT_EQ(marques(t()), QStringLiteral("\t1.\t|"));
}

TEST_F(ListesTest, AnItemWhoseMarkerIsDeletedLeavesTheList)
{
    // Its text starting with a TAB, the item kept its list without a marker, and a save gave it
    // a marker again.
    for (const QString &texte : {QStringLiteral("Deux\n"), QStringLiteral("\tici\n")}) {
        SCOPED_TRACE(texte.toStdString());
        ouvrirListe(false, texte, 1);
        ASSERT_EQ(longueurMarque(t(), Range(0, t().length())), 3);
        clavier->placer(0);
        e->zoneActive()->setSelectedRange(Range(0, 3));
        clavier->touche(Qt::Key_Delete);
        traiterEvenements();
        EXPECT_EQ(t().string(), texte);
        EXPECT_FALSE(dansUneListe(t(), 0));
        EXPECT_FALSE(drapeauxPerdus(t()));
    }
}

TEST_F(ListesTest, TabAndShiftTabAtTheStartOfAnItemChangeItsLevel)
{
    // Tab at the start of an item used to write a TAB after the marker; Shift+Tab did nothing.
    ouvrirListe(true, QStringLiteral("Un\nDeux\nTrois\n"), 10);
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\t3.\tTrois\n"));
    const double pas = PasNiveauListe;
    struct Etape {
        const char *nom;
        int caret;
        bool arriere;
        QString apres;
        int niveauDeux, niveauTrois;  // of "Deux" and "Trois"
        bool annulable;               // a step "Niveau de liste" was made
    };
    const Etape etapes[] = {
        {"Tab after the second item's marker", 11, false,
         QStringLiteral("\t1.\tUn\n\ta.\tDeux\n\t2.\tTrois\n"), 2, 1, true},
        {"Tab before the third item's marker joins the sub-list", 16, false,
         QStringLiteral("\t1.\tUn\n\ta.\tDeux\n\tb.\tTrois\n"), 2, 2, true},
        {"Tab again goes one level deeper", 20, false,
         QStringLiteral("\t1.\tUn\n\ta.\tDeux\n\ti.\tTrois\n"), 2, 3, true},
        {"Shift+Tab comes back up", 20, true,
         QStringLiteral("\t1.\tUn\n\ta.\tDeux\n\tb.\tTrois\n"), 2, 2, true},
        {"Shift+Tab on the second item leaves the third under it", 11, true,
         QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\ta.\tTrois\n"), 1, 2, true},
        {"Shift+Tab at the first level leaves the item alone", 4, true,
         QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\ta.\tTrois\n"), 1, 2, false},
    };
    for (const Etape &etape : etapes) {
        SCOPED_TRACE(etape.nom);
        annulation.removeAllActions();
        const AttributedString avant = t().copy();
        clavier->placer(etape.caret);
        traiterEvenements();
        QSignalSpy etats(e.get(), &Editeur::etatActualise);
        if (etape.arriere)
            QTest::keyClick(clavier->cible(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            clavier->touche(Qt::Key_Tab);
        traiterEvenements();
        EXPECT_EQ(t().string(), etape.apres);
        const int deux = 7, trois = t().string().indexOf(QStringLiteral("Trois"));
        EXPECT_EQ(niveauListe(t(), deux), etape.niveauDeux);
        EXPECT_EQ(niveauListe(t(), trois), etape.niveauTrois);
        // Each level one step to the right; the marker on its tab stop, the text on the next.
        const ParagraphStyle s = t().attribute(Attr::ParagraphStyle, trois).paragraphStyle();
        EXPECT_DOUBLE_EQ(s.headIndent, pas * etape.niveauTrois);
        ASSERT_EQ(s.tabStops.size(), 2);
        EXPECT_DOUBLE_EQ(s.tabStops.at(0).location, pas * (etape.niveauTrois - 1) + 18);
        // The settings read the caret's item again, even with the caret where it was.
        EXPECT_EQ(etats.count() > 0, etape.annulable);
        EXPECT_FALSE(drapeauxPerdus(t()));
        // The keyboard stays on the page, the caret just after the item's marker.
        EXPECT_TRUE(e->zoneActive()->isFirstResponder());
        const Range p = t().paragraphRange(Range(e->zoneActive()->selectedRange().location, 0));
        EXPECT_EQ(e->zoneActive()->selectedRange(), Range(p.location + longueurMarque(t(), p), 0));
        if (etape.annulable)
            annuleEtRetablit(annulation, t(), avant, QStringLiteral("Niveau de liste"));
        else
            EXPECT_FALSE(annulation.canUndo());
    }
    // The whole list moved down at once, then Tab inside an item's text: a TAB as ever.
    annulation.removeAllActions();
    const AttributedString depart = t().copy();
    clavier->placer(0);
    e->zoneActive()->setSelectedRange(Range(2, t().length() - 4));
    clavier->touche(Qt::Key_Tab);
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\ta.\tUn\n\tb.\tDeux\n\ti.\tTrois\n"));
    clavier->placer(5);
    clavier->touche(Qt::Key_Tab);
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\ta.\tU\tn\n\tb.\tDeux\n\ti.\tTrois\n"));
    while (annulation.canUndo())
        annulation.undo();
    EXPECT_EQ(t().copy(), depart);
}

TEST_F(ListesTest, BulletsOfTheDeeperLevels)
{
    ouvrirListe(false, QStringLiteral("Un\nDeux\n"), 4);
    const QString attendus[] = {QStringLiteral("\u25E6"), QStringLiteral("\u25AA"), QStringLiteral("\u2022")};
    clavier->placer(6);
    for (const QString &puce : attendus) {
        clavier->touche(Qt::Key_Tab);
        traiterEvenements();
        EXPECT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t") + puce + QStringLiteral("\tDeux\n"));
    }
    // The settings read the item's list as bullets still.
    e->actualiserEtat();
    EXPECT_EQ(e->listeActive(), std::optional<bool>(false));
}

TEST_F(ListesTest, TheEmptyParagraphThatEndsTheTextAfterAListIsNoItem)
{
    // Return on the empty last item of a text that ends there: the settings still showed the
    // list and its indent, read from the break before the caret.
    ouvrirListe(false, QStringLiteral("Un"), 1);
    ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn"));
    clavier->placer(5);
    clavier->touche(Qt::Key_Return);
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n\t\u2022\t"));
    EXPECT_EQ(e->listeActive(), std::optional<bool>(false));
    clavier->touche(Qt::Key_Return);
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\n"));
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(6, 0));
    EXPECT_EQ(e->listeActive(), std::nullopt);
    EXPECT_EQ(e->lireReglagesParagraphe().gauche, 0);
    clavier->taper(QStringLiteral("Fin"));
    traiterEvenements();
    EXPECT_EQ(t().string(), QStringLiteral("\t\u2022\tUn\nFin"));
    EXPECT_FALSE(dansUneListe(t(), 7));
    EXPECT_EQ(t().attribute(Attr::ParagraphStyle, 7).paragraphStyle().headIndent, 0);
    // Back into the item, the settings show the list again.
    clavier->placer(4);
    e->actualiserEtat();
    EXPECT_EQ(e->listeActive(), std::optional<bool>(false));
    EXPECT_GT(e->lireReglagesParagraphe().gauche, 0);
}

TEST_F(ListesTest, LevelsAreSavedAndReadBack)
{
    ouvrirListe(true, QStringLiteral("Un\nDeux\nTrois\n"), 10);
    clavier->placer(11);
    clavier->touche(Qt::Key_Tab);
    traiterEvenements();
    ASSERT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\ta.\tDeux\n\t2.\tTrois\n"));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), t().string());
    for (const int i : {0, 7, 16}) {
        SCOPED_TRACE(i);
        const ParagraphStyle avant = t().attribute(Attr::ParagraphStyle, i).paragraphStyle();
        const ParagraphStyle apres = relu.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle();
        EXPECT_FALSE(apres.textLists.isEmpty());
        EXPECT_NEAR(apres.headIndent, avant.headIndent, 0.5);
        ASSERT_FALSE(apres.tabStops.isEmpty());
        EXPECT_NEAR(apres.tabStops.constFirst().location, avant.tabStops.constFirst().location, 0.5);
    }
}

TEST_F(ListesTest, UndoingAListWithTheCaretStillShowsTheParagraphAsItIs)
{
    // Undone and redone with the caret where it was, the settings kept the former list.
    ouvrirListe(false, QStringLiteral("Un\n"), 0);
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->basculerListe(true);
    traiterEvenements();
    ASSERT_EQ(e->listeActive(), std::optional<bool>(true));
    e->zoneActive()->setSelectedRange(Range(5, 0));
    e->actualiserEtat();
    annulation.undo();
    traiterEvenements();
    EXPECT_EQ(e->listeActive(), std::optional<bool>(false));
    annulation.redo();
    traiterEvenements();
    EXPECT_EQ(e->listeActive(), std::optional<bool>(true));
}

TEST_F(ListesTest, BulletsChosenOnTheEmptyLastParagraphStartAListThere)
{
    // A new document: a title, Return, then "Puces" with the caret on the empty paragraph
    // that ends the text. The choice makes that paragraph an item; what is typed next is in it.
    for (const bool numerotee : {false, true}) {
        SCOPED_TRACE(numerotee);
        e = ouvrir(documentDe(QStringLiteral("Courses\n")));
        clavier = std::make_unique<Clavier>(*e);
        clavier->placer(8);
        e->actualiserEtat();
        e->basculerListe(numerotee);
        traiterEvenements();
        EXPECT_EQ(e->listeActive(), std::optional<bool>(numerotee));
        clavier->taper(QStringLiteral("Pain"));
        clavier->touche(Qt::Key_Return);
        clavier->taper(QStringLiteral("Lait"));
        traiterEvenements();
        EXPECT_EQ(t().string(), numerotee ? QStringLiteral("Courses\n\t1.\tPain\n\t2.\tLait")
                                          : QStringLiteral("Courses\n\t\u2022\tPain\n\t\u2022\tLait"));
        EXPECT_TRUE(dansUneListe(t(), 9));
    }
}

TEST_F(ListesTest, ANewItemOfALetteredLevelIsAnItem)
{
    // Return after a sub-item numbered "a.": the next one, "b.", is an item of that level, and
    // Shift+Tab moves it up to be the next item above ("3."). Its marker was taken for plain
    // text (only digits were read as item numbers) and the paragraph left the list.
    for (const bool finale : {false, true}) {
        SCOPED_TRACE(finale);
        ouvrirListe(true, finale ? QStringLiteral("Un\nDeux\n") : QStringLiteral("Un\nDeux"), 7);
        clavier->placer(t().string().indexOf(QStringLiteral("Deux")) + 4);
        clavier->touche(Qt::Key_Return);
        clavier->touche(Qt::Key_Tab);
        clavier->taper(QStringLiteral("sous"));
        clavier->touche(Qt::Key_Return);
        traiterEvenements();
        const int b = t().string().indexOf(QStringLiteral("\tb.\t"));
        ASSERT_GT(b, 0);
        EXPECT_EQ(niveauListe(t(), b), 2);
        EXPECT_TRUE(t().attribute(AttributsVL::marqueListe(), b).toBool());
        QTest::keyClick(clavier->cible(), Qt::Key_Backtab, Qt::ShiftModifier);
        traiterEvenements();
        clavier->taper(QStringLiteral("Trois"));
        traiterEvenements();
        EXPECT_EQ(t().string(), QStringLiteral("\t1.\tUn\n\t2.\tDeux\n\ta.\tsous\n\t3.\tTrois") + (finale ? QStringLiteral("\n") : QString()));
    }
}

TEST_F(ListesTest, AnItemMovedDownBesideItemsOfThatLevelNumbersOnWithThem)
{
    // Items moved down one by one, in any order: the items of one level side by side are one
    // sub-list, numbered on as a file numbers them.
    struct Cas {
        const char *texte;
        QList<int> items;  // the items (from 0) moved down with Tab at their start, in this order
        const char *apres;
    };
    const Cas cas[] = {
        {"Un\nDeux\n", {1, 0}, "\ta.\tUn\n\tb.\tDeux\n"},
        {"Un\nDeux\nTrois\nQuatre\n", {1, 3, 2}, "\t1.\tUn\n\ta.\tDeux\n\tb.\tTrois\n\tc.\tQuatre\n"},
        {"Un\nDeux\nTrois\n", {2, 1, 1}, "\t1.\tUn\n\ti.\tDeux\n\ta.\tTrois\n"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        ouvrirListe(true, QString::fromUtf8(c.texte), int(std::strlen(c.texte)));
        for (const int item : c.items) {
            int debut = 0;
            for (int k = 0; k < item; ++k)
                debut = t().paragraphRange(Range(debut, 0)).end();
            clavier->placer(debut);
            clavier->touche(Qt::Key_Tab);
            traiterEvenements();
        }
        EXPECT_EQ(t().string(), QString::fromUtf8(c.apres));
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), t().string());
    }
}

TEST_F(ListesTest, AnItemMovedUpAmongItemsOfTheLevelBelowIsSavedWithTheNumbersShown)
{
    // Every item moved down one level, then one of them (or the first) moved back up: the list
    // began at its second level, and its item of the first level starts the second one again
    // after it, in the window and in the file read back.
    struct Cas {
        int haut;  // the item (from 0) moved back up
        const char *apres;
    };
    const Cas cas[] = {
        {2, "\ta.\tUn\n\tb.\tDeux\n\t1.\tTrois\n\ta.\tQuatre\n"},
        {0, "\t1.\tUn\n\ta.\tDeux\n\tb.\tTrois\n\tc.\tQuatre\n"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.haut);
        const QString texte = QStringLiteral("Un\nDeux\nTrois\nQuatre\n");
        ouvrirListe(true, texte, int(texte.size()));
        const auto debutItem = [&](int item) {
            int debut = 0;
            for (int k = 0; k < item; ++k)
                debut = t().paragraphRange(Range(debut, 0)).end();
            return debut;
        };
        for (const int item : {0, 1, 2, 3}) {
            clavier->placer(debutItem(item));
            clavier->touche(Qt::Key_Tab);
            traiterEvenements();
        }
        ASSERT_EQ(t().string(), QStringLiteral("\ta.\tUn\n\tb.\tDeux\n\tc.\tTrois\n\td.\tQuatre\n"));
        clavier->placer(debutItem(c.haut));
        QTest::keyClick(clavier->cible(), Qt::Key_Backtab, Qt::ShiftModifier);
        traiterEvenements();
        EXPECT_EQ(t().string(), QString::fromUtf8(c.apres));
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), t().string());
    }
}

TEST_F(ListesTest, AParagraphLeavingAListTakesItsOwnStylesSpacingAgain)
{
    // Return on an empty item: the paragraph that followed the list kept the list's 3 pt after
    // and its line height instead of those of body text.
    const ParagraphStyle corps = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    struct Cas {
        const char *nom;
        QString texte;
        int items;
    };
    const Cas cas[] = {
        {"an item before a paragraph break", QStringLiteral("Un\n"), 0},
        {"the item that ends the text", QStringLiteral("Un"), 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ouvrirListe(false, c.texte, c.items);
        clavier->placer(5);
        clavier->touche(Qt::Key_Return);
        traiterEvenements();
        const int vide = 6;
        ASSERT_EQ(t().string().mid(vide, 3), QStringLiteral("\t\u2022\t"));
        ASSERT_DOUBLE_EQ(t().attribute(Attr::ParagraphStyle, vide).paragraphStyle().paragraphSpacing, 3);
        clavier->touche(Qt::Key_Return);
        traiterEvenements();
        clavier->taper(QStringLiteral("Fin"));
        traiterEvenements();
        ASSERT_EQ(t().string().mid(vide, 3), QStringLiteral("Fin"));
        EXPECT_FALSE(dansUneListe(t(), vide));
        const ParagraphStyle apres = t().attribute(Attr::ParagraphStyle, vide).paragraphStyle();
        EXPECT_DOUBLE_EQ(apres.paragraphSpacing, corps.paragraphSpacing);
        EXPECT_DOUBLE_EQ(apres.paragraphSpacingBefore, corps.paragraphSpacingBefore);
        EXPECT_DOUBLE_EQ(apres.lineHeightMultiple, corps.lineHeightMultiple);
        EXPECT_DOUBLE_EQ(apres.headIndent, 0);
        // The settings show it so.
        e->actualiserEtat();
        const Editeur::ReglagesParagraphe r = e->lireReglagesParagraphe();
        EXPECT_DOUBLE_EQ(r.apres, corps.paragraphSpacing);
        EXPECT_DOUBLE_EQ(r.interligne, corps.lineHeightMultiple);
        // The list item before it keeps its own.
        EXPECT_DOUBLE_EQ(t().attribute(Attr::ParagraphStyle, 0).paragraphStyle().paragraphSpacing, 3);
    }
}

TEST_F(ListesTest, AReopenedSubItemMovesUpInItsOwnList)
{
    // Saved and read back, the second level came back as a list of its own (one level): Shift+Tab
    // on it did nothing.
    for (const bool numerotee : {true, false}) {
        SCOPED_TRACE(numerotee);
        ouvrirListe(numerotee, QStringLiteral("Un\nDeux\nTrois\nQuatre\n"), 20);
        for (const QString &mot : {QStringLiteral("Deux"), QStringLiteral("Trois")}) {
            clavier->placer(t().string().indexOf(mot) - 3);
            clavier->touche(Qt::Key_Tab);
        }
        traiterEvenements();
        const QString avant = t().string();
        ASSERT_EQ(niveauListe(t(), t().string().indexOf(QStringLiteral("Deux")) - 3), 2);

        const DocumentTexte d = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        ASSERT_EQ(d.corps.string(), avant);
        auto listes = [&](const QString &mot) {
            return d.corps.attribute(Attr::ParagraphStyle, int(avant.indexOf(mot))).paragraphStyle().textLists;
        };
        ASSERT_EQ(listes(QStringLiteral("Deux")).size(), 2);
        EXPECT_EQ(listes(QStringLiteral("Deux")).constFirst(), listes(QStringLiteral("Un")).constFirst());
        EXPECT_EQ(listes(QStringLiteral("Trois")), listes(QStringLiteral("Deux"))) << "one sub-list";
        EXPECT_EQ(listes(QStringLiteral("Quatre")), listes(QStringLiteral("Un")));

        e = ouvrir(d);
        clavier = std::make_unique<Clavier>(*e);
        clavier->placer(t().string().indexOf(QStringLiteral("Trois")) - 3);
        QTest::keyClick(clavier->cible(), Qt::Key_Backtab, Qt::ShiftModifier);
        traiterEvenements();
        const int trois = int(t().string().indexOf(QStringLiteral("Trois")));
        EXPECT_EQ(niveauListe(t(), trois - 3), 1);
        EXPECT_EQ(t().attribute(Attr::ParagraphStyle, trois).paragraphStyle().textLists,
                  t().attribute(Attr::ParagraphStyle, 3).paragraphStyle().textLists);
        EXPECT_EQ(t().string(), numerotee ? QStringLiteral("\t1.\tUn\n\ta.\tDeux\n\t2.\tTrois\n\t3.\tQuatre\n")
                                          : QStringLiteral("\t\u2022\tUn\n\t\u25E6\tDeux\n\t\u2022\tTrois\n\t\u2022\tQuatre\n"));
    }
}
