// One edit, one transaction: a keystroke is one change of the manuscript and one notification,
// what follows an edit is undone with it, undo gives back exactly what a command changed, the
// page model's changes are undo steps of their own, and opening lays nothing out before the
// event loop runs.

#include "EditeurFixture.h"

#include "Word/modele/Revision.h"
#include "app/editor/Tableaux.h"
#include "app/layout/Listes.h"
#include "app/layout/ZoneMarge.h"
#include "platform/ui/PageScrollView.h"
#include "app/layout/VuePage.h"
#include "platform/text/TextList.h"

#include <QSignalSpy>

namespace {

// A list paragraph whose marker is written but not flagged (TAB, bullet, without the closing
// TAB), as text typed or pasted in can leave it.
AttributedString paragrapheDeListe(const QString &texte)
{
    ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    p.textLists = {std::make_shared<TextList>(TextList::MarkerDisc)};
    p.headIndent = 36;
    p.tabStops = {TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36)};
    return AttributedString(texte, corpsDeTexte().with(Attr::ParagraphStyle, p));
}

}  // namespace

TEST_F(EditeurTest, AKeystrokeIsOneChangeAndOneNotification)
{
    struct Cas {
        const char *nom;
        bool suivi;
        bool typographie;
        std::function<void(Clavier &)> frappe;
    };
    const Cas cas[] = {
        {"a letter", false, false, [](Clavier &c) { c.taper(QStringLiteral("x")); }},
        {"Return", false, false, [](Clavier &c) { c.touche(Qt::Key_Return); }},
        {"Backspace", false, false, [](Clavier &c) { c.touche(Qt::Key_Backspace); }},
        {"a colon spaced by French typography", false, true, [](Clavier &c) { c.taper(QStringLiteral(":")); }},
        {"a tracked letter", true, false, [](Clavier &c) { c.taper(QStringLiteral("x")); }},
        {"a tracked Backspace", true, false, [](Clavier &c) { c.touche(Qt::Key_Backspace); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        reglages->setTypographieFrancaise(c.typographie);
        auto e = ouvrir(documentDe(QStringLiteral("Un mot puis un autre.\n")));
        e->setSuiviModifications(c.suivi);
        Clavier clavier(*e);
        clavier.placer(6);
        traiterEvenements();
        QSignalSpy changements(e->manuscrit(), &Manuscrit::modifie);
        QSignalSpy modifie(e.get(), &Editeur::documentModifie);
        const AttributedString avant = e->manuscrit()->texte().copy();
        c.frappe(clavier);
        traiterEvenements();
        EXPECT_NE(e->manuscrit()->texte().copy(), avant);
        EXPECT_EQ(changements.count(), 1);
        EXPECT_EQ(modifie.count(), 1);
    }
}

TEST_F(EditeurTest, AMarkerFlaggedAfterAKeystrokeIsUndoneWithTheKeystroke)
{
    // The bullet's closing TAB typed makes the marker whole: it is flagged within the same edit,
    // and one undo takes the typing and the flag away, also when the TAB extends a typing step.
    const AttributedString depart = paragrapheDeListe(QStringLiteral("\t\u2022Courses\n"));
    struct Cas {
        const char *nom;
        QString avant;  // typed (and taken back) before the TAB
    };
    for (const Cas &c : {Cas{"the TAB alone", QString()}, Cas{"the TAB ending a typing step", QStringLiteral("xy")}}) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(depart));
        TextStorage &t = e->manuscrit()->texte();
        ASSERT_EQ(longueurMarque(t, Range(0, t.length())), 0);
        Clavier clavier(*e);
        clavier.placer(2);
        clavier.taper(c.avant);
        clavier.touche(Qt::Key_Backspace, int(c.avant.size()));
        clavier.touche(Qt::Key_Tab);
        traiterEvenements();
        ASSERT_EQ(t.string(), QStringLiteral("\t\u2022\tCourses\n"));
        EXPECT_EQ(longueurMarque(t, Range(0, t.length())), 3) << "the marker is flagged";
        EXPECT_EQ(annulation.undoCount(), 1);
        annulation.undo();
        traiterEvenements();
        EXPECT_EQ(t.copy(), depart);
        EXPECT_FALSE(annulation.canUndo());
        annulation.redo();
        EXPECT_EQ(t.string(), QStringLiteral("\t\u2022\tCourses\n"));
        EXPECT_EQ(longueurMarque(t, Range(0, t.length())), 3);
    }
}

TEST_F(EditeurTest, UndoingTheRemovalOfAListGivesBackEveryParagraph)
{
    // Items added with Return get their marker; taking the list off one item numbers the
    // others, before it too; the undo gives back the text exactly, not "TroFin".
    auto e = ouvrir(DocumentTexte());
    Clavier clavier(*e);
    TextStorage &t = e->manuscrit()->texte();
    clavier.placer(0);
    clavier.taper(QStringLiteral("Un"));
    clavier.touche(Qt::Key_Return);
    clavier.taper(QStringLiteral("Deux"));
    e->zoneActive()->setSelectedRange(t.fullRange());
    e->actualiserEtat();
    e->basculerListe(false);
    clavier.placer(t.length());
    clavier.touche(Qt::Key_Return);
    clavier.taper(QStringLiteral("Trois"));
    clavier.touche(Qt::Key_Return);
    clavier.taper(QStringLiteral("Fin"));
    traiterEvenements();
    const AttributedString avant = t.copy();
    ASSERT_TRUE(avant.string().endsWith(QStringLiteral("\t\u2022\tTrois\n\t\u2022\tFin"))) << avant.string();
    clavier.placer(t.length() - 1);
    e->actualiserEtat();
    ASSERT_EQ(e->listeActive(), std::optional<bool>(false));
    e->basculerListe(false);
    const AttributedString apres = t.copy();
    EXPECT_FALSE(apres.string().contains(QStringLiteral("TroFin")));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Retirer la liste"));
    annulation.undo();
    traiterEvenements();
    EXPECT_EQ(t.copy(), avant) << t.string();
    annulation.redo();
    EXPECT_EQ(t.copy(), apres);
}

TEST_F(EditeurTest, PageSetupHeadersAndFootersAreUndoStepsOfTheirOwn)
{
    // Before: Ctrl+Z after a page setup undid the typing before it and left the setup.
    struct Cas {
        const char *nom;
        QString etape;
        std::function<void(Editeur &)> changer;
        std::function<bool(const Manuscrit &)> change;
    };
    const Cas cas[] = {
        {"page format", QStringLiteral("Mise en page"),
         [](Editeur &e) {
             FormatPage f = e.manuscrit()->format();
             f.marges.left = 120;
             e.changerFormat(f);
         },
         [](const Manuscrit &m) { return m.format().marges.left == 120; }},
        {"first page", QStringLiteral("Mise en page"), [](Editeur &e) { e.changerPremierePageDifferente(true); },
         [](const Manuscrit &m) { return m.premierePageDifferente(); }},
        {"header and footer", QStringLiteral("En-tête et pied de page"),
         [](Editeur &e) { e.appliquerEntetePied(QStringLiteral("Rapport"), Editeur::Pied::numeroSurTotal); },
         [](const Manuscrit &m) { return m.entete().has_value() && m.pied().has_value(); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
        e->zoneActive()->setSelectedRange(Range(0, 0));
        e->zoneActive()->insertText(QStringLiteral("Mon "));
        e->zoneActive()->breakUndoCoalescing();
        traiterEvenements();
        const QString tape = e->manuscrit()->texte().string();
        c.changer(*e);
        traiterEvenements();
        ASSERT_TRUE(c.change(*e->manuscrit()));
        EXPECT_EQ(annulation.undoActionName(), c.etape);
        annulation.undo();
        traiterEvenements();
        EXPECT_FALSE(c.change(*e->manuscrit()));
        EXPECT_EQ(e->manuscrit()->texte().string(), tape) << "the typing before stays";
        EXPECT_EQ(annulation.undoActionName(), TextView::typingActionName());
        annulation.redo();
        traiterEvenements();
        EXPECT_TRUE(c.change(*e->manuscrit()));
    }
}

TEST_F(EditeurTest, AHeaderEditedInPlaceIsOneStepOnceTheEditorCloses)
{
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    Fenetre fenetre(*e);
    emit e->feuilles()->surDoubleClicMarge(0, false);
    ASSERT_NE(e->margeEnCours(), nullptr);
    e->margeEnCours()->insertText(QStringLiteral("Titre"));
    traiterEvenements();
    ASSERT_EQ(e->manuscrit()->entete()->string(), QStringLiteral("Titre"));
    e->fermerMarge();
    traiterEvenements();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("En-tête et pied de page"));
    annulation.undo();
    traiterEvenements();
    EXPECT_FALSE(e->manuscrit()->entete().has_value());
    EXPECT_FALSE(e->feuilles()->pages().first()->entete.has_value()) << "the sheet shows it";
    annulation.redo();
    EXPECT_EQ(e->manuscrit()->entete()->string(), QStringLiteral("Titre"));
}

TEST_F(EditeurTest, OpeningLaysNothingOutBeforeTheEventLoopRuns)
{
    auto e = std::make_unique<Editeur>(documentDe(paragraphesDeTexte(150)), *reglages, *defaults);
    EXPECT_EQ(e->paginateur()->travail().reflows, 0);
    EXPECT_TRUE(e->paginateur()->reflowPrevu());
    EXPECT_LT(e->paginateur()->layoutManager().firstUnlaidCharacterIndex(), e->manuscrit()->texte().length());
    EXPECT_EQ(e->nombrePages(), 1);
    ASSERT_TRUE(fenetres::attendre([&] { return e->nombrePages() > 5 && !e->paginateur()->reflowPrevu(); }));
    // The first step lays out the first sheets, the second the rest (fewer than a step's).
    EXPECT_EQ(e->paginateur()->travail().reflows, 2);
    EXPECT_LT(e->nombrePages(), 1 + Paginateur::PagesPremiereEtape + Paginateur::PagesParEtape);
    EXPECT_TRUE(e->paginateur()->layoutManager().layoutIsComplete());
}

TEST_F(EditeurTest, CommandsChangingTheTextInPlaceAreEachOneNamedStepUndoneAndRedoneInTurn)
{
    // Formatting, links, comments, columns, lists, a font, a tracked table row and a review,
    // one after the other on one document, some right after typing: each is one step of its
    // own with its name and one transaction; undoing every step gives back each state before
    // it exactly (text and attributes, columns, comments), and the selection a formatting
    // command had; redoing every step, each state after it.
    MutableAttributedString corps(QStringLiteral("Un lien vers le site et un mot gras.\n"
                                                 "Deuxième paragraphe très en retrait.\n"
                                                 "Troisième paragraphe à commenter.\n"
                                                 "Texte suivi ici.\n"),
                                  corpsDeTexte());
    const auto dansLeCorps = [&](const QString &s) { return int(corps.string().indexOf(s)); };
    ParagraphStyle retrait = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    retrait.headIndent = 180;
    retrait.firstLineHeadIndent = 200;
    corps.addAttribute(Attr::ParagraphStyle, retrait, Range(dansLeCorps(QStringLiteral("Deuxième")), 37));
    corps.addAttribute(AttributsVL::insertion(),
                       Revision::creer(QStringLiteral("Bruno Relecteur"), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)),
                       Range(dansLeCorps(QStringLiteral("suivi ")), 6));
    auto e = ouvrir(documentDe(corps));
    TextStorage &t = e->manuscrit()->texte();
    // The pages are rebuilt when the columns change: the active column is asked for each time.
    const auto zone = [&] { return e->zoneActive(); };
    ASSERT_NE(zone(), nullptr);
    const auto ici = [&](const QString &s) { return int(t.string().indexOf(s)); };
    const auto selectionner = [&](Range r) {
        zone()->setSelectedRange(r);
        e->actualiserEtat();
    };
    // A table of two rows after the text, its first cell holding "c1".
    selectionner(Range(t.length(), 0));
    e->insererTableau(2, 2);
    ASSERT_TRUE(Tableaux::lire(t, t.length() - 1));
    t.replaceCharacters(Range(zone()->selectedRange().location, 0), AttributedString(QStringLiteral("c1"), zone()->typingAttributes()));
    traiterEvenements();
    annulation.removeAllActions();

    struct Etat {
        AttributedString texte;
        int colonnes = 1;
        QList<int> commentaires;
    };
    const auto etat = [&] { return Etat{t.copy(), e->manuscrit()->colonnes(), e->manuscrit()->commentaires().keys()}; };
    const auto verifier = [&](const Etat &attendu, const QString &etape) {
        EXPECT_EQ(t.copy(), attendu.texte) << etape << "\n" << t.debugString() << "\n" << attendu.texte.debugString();
        EXPECT_EQ(e->manuscrit()->colonnes(), attendu.colonnes) << etape;
        EXPECT_EQ(e->manuscrit()->commentaires().keys(), attendu.commentaires) << etape;
    };
    struct Pas {
        const char *nom;
        std::function<void()> preparer;  // the selection, and typing right before the command
        std::function<void()> faire;
        bool selectionRendue = false;    // undone, the step selects what the command changed
    };
    const QList<Pas> pas{
        {"Gras", [&] { selectionner(Range(ici(QStringLiteral("mot gras")), 8)); },
         [&] { e->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, e->gras()); }, true},
        {"Lien", [&] { selectionner(Range(ici(QStringLiteral("le site")), 7)); },
         [&] { e->appliquerLien(QString(), QStringLiteral("exemple.fr")); }, true},
        {"Retirer le lien", [&] { selectionner(Range(ici(QStringLiteral("site")), 0)); }, [&] { e->retirerLien(); }},
        {"Alignement",
         [&] {
             selectionner(Range(ici(QStringLiteral(" gras.")) + 5, 0));
             zone()->insertText(QStringLiteral("!"));
         },
         [&] { e->aligner(TextAlignment::Center); }},
        {"Titre", [&] { selectionner(Range(ici(QStringLiteral("Troisième")), 0)); },
         [&] { e->appliquerStyle(QStringLiteral("Heading1"), Range(), true, QStringLiteral("Titre")); }},
        {"Commentaire", [&] { selectionner(Range(ici(QStringLiteral("commenter")), 9)); },
         [&] { e->ajouterCommentaire(QStringLiteral("À revoir")); }},
        {"Supprimer le commentaire", [] {}, [&] { e->supprimerCommentaire(e->manuscrit()->commentaires().lastKey()); }},
        {"Colonnes", [] {}, [&] { e->changerColonnes(2); }},
        {"Liste numérotée",
         [&] {
             selectionner(Range(ici(QStringLiteral("Un lien")) + 2, 0));
             zone()->insertText(QStringLiteral("e"));
         },
         [&] { e->basculerListe(true); }},
        {"Police", [&] { selectionner(Range(ici(QStringLiteral("Deuxième")), 8)); },
         [&] {
             const QFont initiale = zone()->policeSelection();
             QFont choisie = initiale;
             choisie.setItalic(true);
             zone()->appliquerPolice(choisie, initiale);
         },
         true},
        {"Ajouter une ligne",
         [&] {
             e->setSuiviModifications(true);
             selectionner(Range(ici(QStringLiteral("c1")) + 2, 0));
             zone()->insertText(QStringLiteral("2"));
         },
         [&] { e->modifierTableau(Tableaux::Operation::ligneDessous); }},
        {"Accepter les modifications", [] {}, [&] { e->accepterOuRefuserModifications(true, Range(), true); }},
    };

    struct Etape {
        QString nom;
        Etat avant, apres;
        std::optional<Range> selection;
    };
    QList<Etape> etapes;  // the typing steps too
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.nom);
        const QString nom = QString::fromUtf8(p.nom);
        const Etat avantLaFrappe = etat();
        const int avant = annulation.undoCount();
        p.preparer();
        if (annulation.undoCount() > avant) {
            ASSERT_EQ(annulation.undoCount(), avant + 1);
            ASSERT_EQ(annulation.undoActionName(), TextView::typingActionName());
            etapes.append({TextView::typingActionName(), avantLaFrappe, etat(), std::nullopt});
        }
        const Etat avantLaCommande = etat();
        const Range selection = zone()->selectedRange();
        const int pasAvant = annulation.undoCount();
        QSignalSpy transactions(e->manuscrit(), &Manuscrit::modifie);
        p.faire();
        EXPECT_EQ(annulation.undoCount(), pasAvant + 1) << "one step of its own";
        EXPECT_EQ(annulation.undoActionName(), nom);
        EXPECT_EQ(transactions.count(), 1) << "one transaction";
        EXPECT_NE(t.copy(), avantLaCommande.texte) << "the text changed";
        etapes.append({nom, avantLaCommande, etat(), p.selectionRendue ? std::optional<Range>(selection) : std::nullopt});
        traiterEvenements();
    }

    for (qsizetype i = etapes.size() - 1; i >= 0; --i) {
        const Etape &etape = etapes.at(i);
        SCOPED_TRACE(etape.nom.toStdString() + " undone");
        ASSERT_EQ(annulation.undoActionName(), etape.nom);
        annulation.undo();
        traiterEvenements();
        verifier(etape.avant, etape.nom);
        if (etape.selection)
            EXPECT_EQ(zone()->selectedRange(), *etape.selection);
    }
    EXPECT_FALSE(annulation.canUndo());
    for (const Etape &etape : etapes) {
        SCOPED_TRACE(etape.nom.toStdString() + " redone");
        ASSERT_EQ(annulation.redoActionName(), etape.nom);
        annulation.redo();
        traiterEvenements();
        verifier(etape.apres, etape.nom);
    }
    EXPECT_FALSE(annulation.canRedo());
}

TEST_F(EditeurTest, EachTransactionMadeOutsideABracketIsAStepOfItsOwnWhenItEnds)
{
    // What a transaction records outside any bracket (a change of the page model or of the text
    // made straight on the manuscript) is one whole step as soon as the transaction ends, not
    // at the next turn of the event loop: two such transactions in one turn are two steps.
    auto e = ouvrir(documentDe(QStringLiteral("Texte.\n")));
    traiterEvenements();
    Manuscrit &m = *e->manuscrit();
    const AttributedString texte = m.texte().copy();
    FormatPage f = m.format();
    f.marges.left = 120;
    m.setFormat(f);
    EXPECT_EQ(annulation.groupingLevel(), 0);
    EXPECT_EQ(annulation.undoCount(), 1);
    m.texte().replaceCharacters(Range(0, 0), AttributedString(QStringLiteral("Mon "), corpsDeTexte()));
    EXPECT_EQ(annulation.groupingLevel(), 0);
    EXPECT_EQ(annulation.undoCount(), 2);
    annulation.undo();
    EXPECT_EQ(m.texte().copy(), texte);
    EXPECT_EQ(m.format().marges.left, 120) << "the format is a step of its own";
    annulation.undo();
    EXPECT_NE(m.format().marges.left, 120);
    annulation.redo();
    annulation.redo();
    EXPECT_EQ(m.format().marges.left, 120);
    EXPECT_EQ(m.texte().string(), QStringLiteral("Mon Texte.\n"));
}
