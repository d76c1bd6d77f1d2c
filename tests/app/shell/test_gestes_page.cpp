// The page under the hands of someone used to word processors: after a control of the bar or of
// the settings column the keyboard is on the page again, caret and selection where they were;
// the header and footer editor stays open while the bar formats its text; the status row's page
// number and the view follow the caret.
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/VueDocument.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneMarge.h"
#include "app/layout/ZoneTexte.h"
#include "app/theme/ChampsMesure.h"
#include "app/theme/ControlesTheme.h"
#include "app/toolbar/Barre.h"
#include "app/toolbar/BarreOutils.h"
#include "app/toolbar/BoutonsGISB.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/Inspecteur.h"
#include "app/toolbar/Liaisons.h"
#include "app/toolbar/MenuStyle.h"
#include "app/toolbar/ReglagesTexte.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/PageScrollView.h"

#include "../../Word/FixturesDocx.h"
#include "Captures.h"
#include "DocumentLu.h"
#include "common/Fenetres.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;

// A document window on screen, active, its pages laid out, in the bar layout asked for.
struct Fenetre {
    std::unique_ptr<DocumentTexteFichier> d;
    std::unique_ptr<VueDocument> f;
    Fenetre(const QString &texte, DispositionInterface disposition) : Fenetre(documentLu(texte), disposition) {}
    Fenetre(std::unique_ptr<DocumentTexteFichier> lu, DispositionInterface disposition) : d(std::move(lu))
    {
        Reglages::partages().setDisposition(disposition);
        f = std::make_unique<VueDocument>(*d);
        f->resize(1300, 900);
        f->show();
        QApplication::setActiveWindow(f.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get(), 10000));
        EXPECT_TRUE(attendre([&] { return f->pages()->miseEnPlaceFaite(); }));
        e()->paginateur()->terminer();
        QApplication::processEvents();
    }
    ~Fenetre()
    {
        f->hide();
        Reglages::partages().setDisposition(DispositionInterface::classique);
    }
    Editeur *e() const { return f->editeur(); }
    TextStorage &texte() const { return e()->manuscrit()->texte(); }
    ZoneTexte *zone() const { return e()->zoneActive(); }
    // Typing as the keyboard types: into whatever has the focus.
    void taper(const QString &s) const
    {
        for (QChar c : s) {
            QWidget *w = QApplication::focusWidget();
            QTest::keyClick(w ? w : f.get(), c.toLatin1());
            QApplication::processEvents();
        }
    }
    void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) const
    {
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w ? w : f.get(), k, m);
        QApplication::processEvents();
    }
    void cliquer(QWidget *w, QPoint ou = QPoint()) const
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ou.isNull() ? w->rect().center() : ou);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Chooses the entry titre of the menu that a click on bouton opened, with the mouse.
    void choisirDansMenu(QMenu *menu, const QString &titre) const
    {
        ASSERT_TRUE(attendre([&] { return menu->isVisible(); }));
        QAction *choisie = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == titre)
                choisie = a;
        ASSERT_TRUE(choisie) << titre.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(choisie).center());
        ASSERT_TRUE(attendre([&] { return !menu->isVisible(); }));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Whether the caret is inside what the pages show.
    bool caretVisible() const
    {
        const int caret = zone()->selectedRange().location;
        ZoneTexte *z = e()->feuilles()->zoneDuCaractere(caret);
        if (!z)
            return false;
        const QRectF r = z->mapRectToScene(z->caretRect(caret));
        PageScrollView *vue = f->pages()->defilement();
        const QRect ecran = vue->mapFromScene(r).boundingRect();
        return !r.isNull() && vue->viewport()->rect().contains(ecran);
    }
};

// The text's paragraphs, without their line feeds.
QStringList paragraphes(const AttributedString &t)
{
    QStringList r = t.string().split(QLatin1Char('\n'));
    if (!r.isEmpty() && r.constLast().isEmpty())
        r.removeLast();
    return r;
}

bool gras(const AttributedString &t, int i)
{
    const AttributeValue v = t.attribute(Attr::Font, i);
    return v.isFont() && v.font().bold;
}

}  // namespace

TEST(GestesPage, AfterAControlOfTheBarTypingGoesToThePageAtTheCaret)
{
    Fenetre w(QStringLiteral("Un deux trois\n"), DispositionInterface::classique);
    Barre *barre = w.f->barre();
    ASSERT_TRUE(barre);
    struct Cas {
        const char *nom;
        std::function<void()> geste;
    };
    const Cas cas[] = {
        {"the bold button", [&] { w.cliquer(barre->boutonsGISB()->gras()); }},
        {"an alignment button", [&] { w.cliquer(barre->boutonsAlignement()->boutons().at(1)); }},
        {"a size chosen in its menu", [&] {
             w.cliquer(barre->menuTaille());
             w.choisirDansMenu(barre->menuTaille()->menu(), QStringLiteral("14"));
         }},
    };
    int caret = 3;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        w.zone()->makeFirstResponder();
        w.zone()->setSelectedRange(Range(caret, 0));
        c.geste();
        EXPECT_EQ(QApplication::focusWidget(), w.f->pages()->defilement());
        EXPECT_EQ(w.zone()->selectedRange(), Range(caret, 0));
        w.taper(QStringLiteral("X"));
        EXPECT_EQ(w.texte().string().mid(caret, 1), QStringLiteral("X")) << w.texte().string().toStdString();
        ++caret;
    }
    EXPECT_TRUE(gras(w.texte(), 3)) << "the bold button set what was typed next";
    // A selection stays the selection: typed over, it is replaced.
    w.zone()->setSelectedRange(Range(0, 2));
    w.cliquer(barre->boutonsGISB()->italique());
    EXPECT_EQ(w.zone()->selectedRange(), Range(0, 2));
    w.taper(QStringLiteral("Z"));
    EXPECT_TRUE(w.texte().string().startsWith(QStringLiteral("Z XXX")));
}

TEST(GestesPage, AfterAControlOfTheSettingsColumnTypingGoesToThePage)
{
    Fenetre w(QStringLiteral("Un deux trois\n"), DispositionInterface::colonne);
    w.e()->setInspecteur(Editeur::OngletInspecteur::format);
    ASSERT_TRUE(attendre([&] { return w.f->inspecteur() && w.f->inspecteur()->isVisible(); }));
    Inspecteur *inspecteur = w.f->inspecteur();
    w.zone()->makeFirstResponder();
    w.zone()->setSelectedRange(Range(3, 0));

    // A tab of the column.
    ChoixPilule *onglets = inspecteur->choixOnglet();
    ASSERT_TRUE(onglets);
    const int disposition = int(Editeur::OngletTexte::disposition);
    w.cliquer(onglets, onglets->rectPilule(disposition).center().toPoint());
    ASSERT_EQ(w.e()->ongletTexte(), Editeur::OngletTexte::disposition);
    EXPECT_EQ(QApplication::focusWidget(), w.f->pages()->defilement());
    w.taper(QStringLiteral("A"));
    EXPECT_EQ(w.texte().string(), QStringLiteral("Un Adeux trois\n"));

    // A field set with Return: the field keeps the keyboard while it is typed in.
    ReglagesTexte *reglages = inspecteur->reglagesTexte();
    ASSERT_TRUE(reglages);
    ChampNombre *gauche = reglages->champ(Editeur::ChampParagraphe::gauche);
    ASSERT_TRUE(gauche);
    attendre([&] { return gauche->isVisible(); });
    w.cliquer(gauche->champ());
    EXPECT_EQ(QApplication::focusWidget(), gauche->champ());
    gauche->champ()->selectAll();
    w.taper(QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), gauche->champ());
    w.touche(Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_NEAR(w.texte().attribute(Attr::ParagraphStyle, 0).paragraphStyle().headIndent, 72 / 2.54, 0.5);
    EXPECT_EQ(QApplication::focusWidget(), w.f->pages()->defilement());
    EXPECT_EQ(w.zone()->selectedRange(), Range(4, 0));
    w.taper(QStringLiteral("B"));
    EXPECT_EQ(w.texte().string(), QStringLiteral("Un ABdeux trois\n"));
}

TEST(GestesPage, TheHeaderEditorStaysOpenWhileTheBarFormatsItsText)
{
    Fenetre w(QStringLiteral("Corps du texte\n"), DispositionInterface::classique);
    Barre *barre = w.f->barre();
    const AttributedString corps = w.texte().copy();
    w.e()->editerMarge(0, false);
    ASSERT_TRUE(w.e()->margeEnCours());
    w.taper(QStringLiteral("Haut"));
    QPointer<ZoneMarge> marge = w.e()->margeEnCours();
    ASSERT_TRUE(marge);
    ASSERT_EQ(marge->textStorage()->string(), QStringLiteral("Haut"));
    marge->setSelectedRange(Range(0, 4));

    w.cliquer(barre->boutonsGISB()->gras());
    ASSERT_EQ(w.e()->margeEnCours(), marge) << "still open";
    EXPECT_TRUE(gras(*marge->textStorage(), 0));
    EXPECT_TRUE(w.e()->gras()) << "the bar shows the header's formatting";
    w.cliquer(barre->boutonsAlignement()->boutons().at(2));  // right
    w.cliquer(barre->menuTaille());
    w.choisirDansMenu(barre->menuTaille()->menu(), QStringLiteral("18"));
    ASSERT_EQ(w.e()->margeEnCours(), marge);
    EXPECT_EQ(marge->selectedRange(), Range(0, 4));
    // The keyboard is the header editor's again.
    w.touche(Qt::Key_End);
    w.taper(QStringLiteral("!"));
    EXPECT_EQ(marge->textStorage()->string(), QStringLiteral("Haut!"));

    w.touche(Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return w.e()->margeEnCours() == nullptr; }));
    const std::optional<AttributedString> entete = w.e()->manuscrit()->entete();
    ASSERT_TRUE(entete);
    EXPECT_EQ(entete->string(), QStringLiteral("Haut!"));
    EXPECT_TRUE(gras(*entete, 0));
    EXPECT_DOUBLE_EQ(entete->attribute(Attr::Font, 0).font().pointSize, 18);
    EXPECT_EQ(entete->attribute(Attr::ParagraphStyle, 0).paragraphStyle().alignment, TextAlignment::Right);
    EXPECT_EQ(w.texte().copy(), corps) << "the body is untouched";
    // A click on the body still ends the editing.
    w.e()->editerMarge(0, false);
    ASSERT_TRUE(w.e()->margeEnCours());
    ZoneTexte *z = w.e()->feuilles()->zoneDuCaractere(0);
    PageScrollView *vue = w.f->pages()->defilement();
    w.cliquer(vue->viewport(), vue->mapFromScene(z->mapToScene(QPointF(20, 8))));
    EXPECT_TRUE(attendre([&] { return w.e()->margeEnCours() == nullptr; }));
}

TEST(GestesPage, TheStatusRowsPageFollowsTheCaretAndTheViewFollowsInsertions)
{
    QString texte;
    for (int i = 0; i < 60; ++i)
        texte += QStringLiteral("Ligne %1 de quelques mots pour remplir la page.\n").arg(i);
    Fenetre w(texte, DispositionInterface::classique);
    const int pages = int(w.e()->paginateur()->feuilles().size());
    ASSERT_GE(pages, 2);
    const auto indicateur = [&] { return w.f->indicateur()->text(); };
    const auto page = [&](int n) {
        return QStringLiteral("Page %1 sur %2").arg(n).arg(int(w.e()->paginateur()->feuilles().size()));
    };
    w.zone()->makeFirstResponder();
    w.zone()->setSelectedRange(Range(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(indicateur().startsWith(page(1))) << indicateur().toStdString();

    // Arrows: to the end of the text and back.
    w.touche(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(attendre([&] { return indicateur().startsWith(page(pages)); })) << indicateur().toStdString();
    EXPECT_TRUE(w.caretVisible());
    w.touche(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(attendre([&] { return indicateur().startsWith(page(1)); })) << indicateur().toStdString();

    // A page break typed into the last line of the first page: the caret is on the next page,
    // shown.
    const int finPremiere = w.e()->paginateur()->feuilles().isEmpty() ? 0 : [&] {
        int k = 0;
        while (k < w.texte().length() && w.e()->paginateur()->feuilleDuCaractere(k) == 0)
            ++k;
        return k - 1;
    }();
    w.zone()->setSelectedRange(Range(finPremiere - 3, 0));
    QApplication::processEvents();
    Commandes::de(*w.e()).action(Commande::sautDePage)->trigger();
    EXPECT_TRUE(attendre([&] { return indicateur().startsWith(page(2)); })) << indicateur().toStdString();
    EXPECT_TRUE(attendre([&] { return w.caretVisible(); }));

    // Typing at the bottom of a page until the caret goes onto the next one.
    w.touche(Qt::Key_End, Qt::ControlModifier);
    const int avant = int(w.e()->paginateur()->feuilles().size());
    for (int i = 0; i < 80 && int(w.e()->paginateur()->feuilles().size()) == avant; ++i) {
        w.touche(Qt::Key_Return);
        w.taper(QStringLiteral("ab"));
        w.e()->paginateur()->terminer();
    }
    ASSERT_GT(int(w.e()->paginateur()->feuilles().size()), avant);
    EXPECT_TRUE(attendre([&] { return indicateur().startsWith(page(avant + 1)); })) << indicateur().toStdString();
    EXPECT_TRUE(attendre([&] { return w.caretVisible(); }));

    // A paste that pushes the caret onto a later page.
    w.touche(Qt::Key_Home, Qt::ControlModifier);
    attendre([&] { return indicateur().startsWith(page(1)); });
    w.zone()->setSelectedRange(Range(0, 0));
    const QString colle = texte;
    QApplication::clipboard()->setText(colle);
    w.touche(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(attendre([&] { return !indicateur().startsWith(page(1)); })) << indicateur().toStdString();
    EXPECT_TRUE(attendre([&] { return w.caretVisible(); }));
}


TEST(GestesPage, TheLayoutPanelFollowsTheCaretsParagraphOutOfAList)
{
    // The caret in the empty paragraph that ends the text, after a bulleted item: the panel
    // showed "Puces" and the item's indent, read from the item's break.
    Fenetre w(QStringLiteral("Un\n"), DispositionInterface::colonne);
    w.e()->setInspecteur(Editeur::OngletInspecteur::format);
    w.e()->setOngletTexte(Editeur::OngletTexte::disposition);
    ASSERT_TRUE(attendre([&] { return w.f->inspecteur() && w.f->inspecteur()->isVisible(); }));
    ReglagesTexte *reglages = w.f->inspecteur()->reglagesTexte();
    ASSERT_TRUE(reglages);
    ASSERT_TRUE(attendre([&] { return reglages->choixListe() && reglages->choixListe()->isVisible(); }));
    ChoixPilule *listes = reglages->choixListe();
    ChampNombre *gauche = reglages->champ(Editeur::ChampParagraphe::gauche);
    w.zone()->makeFirstResponder();
    w.zone()->setSelectedRange(Range(0, 0));
    w.cliquer(listes, listes->rectPilule(int(ReglagesTexte::Liste::puces)).center().toPoint());
    ASSERT_TRUE(w.texte().string().startsWith(QStringLiteral("\t\u2022\tUn\n")));
    EXPECT_EQ(listes->selection().toInt(), int(ReglagesTexte::Liste::puces));
    EXPECT_GT(gauche->points(), 0);
    // Return on the empty item at the end ends the list.
    w.touche(Qt::Key_End);
    w.touche(Qt::Key_Return);
    EXPECT_EQ(listes->selection().toInt(), int(ReglagesTexte::Liste::puces));
    w.touche(Qt::Key_Return);
    EXPECT_EQ(listes->selection().toInt(), int(ReglagesTexte::Liste::aucune));
    EXPECT_EQ(gauche->points(), 0);
    // To the very end of the text and back into the list with the arrows.
    for (int i = 0; i < 2; ++i) {
        w.touche(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(listes->selection().toInt(), int(ReglagesTexte::Liste::aucune));
        EXPECT_EQ(gauche->points(), 0);
        w.touche(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(listes->selection().toInt(), int(ReglagesTexte::Liste::puces));
        EXPECT_GT(gauche->points(), 0);
    }
}

TEST(GestesPage, TheDocumentEndsWithItsLastParagraph)
{
    // An opened document showed an empty line after its last paragraph that its file does not
    // hold: Ctrl+End went there, and what was typed became a paragraph of its own (after a
    // bulleted last item, in the item's style but without a bullet; with an empty paragraph
    // before it when Return came first). Ctrl+End goes to the end of the last paragraph: typing
    // continues it, Return starts the next one, and the saved file holds what the window shows.
    struct Cas {
        const char *quoi;
        bool puces;        // the last paragraph made a bulleted item first
        QString frappe;    // "\n": Return
        QStringList attendus;
    };
    const Cas cas[] = {
        {"typing", false, QStringLiteral("."), {QStringLiteral("Un."), QStringLiteral("Deux mots.")}},
        {"Return, then typing", false, QStringLiteral("\nTrois"),
         {QStringLiteral("Un."), QStringLiteral("Deux mots"), QStringLiteral("Trois")}},
        {"typing after a bulleted item", true, QStringLiteral("."),
         {QStringLiteral("Un."), QStringLiteral("\t\u2022\tDeux mots.")}},
        {"Return, then typing after a bulleted item", true, QStringLiteral("\nTrois"),
         {QStringLiteral("Un."), QStringLiteral("\t\u2022\tDeux mots"), QStringLiteral("\t\u2022\tTrois")}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        Fenetre w(QStringLiteral("Un.\nDeux mots\n"), DispositionInterface::classique);
        w.zone()->makeFirstResponder();
        if (c.puces) {
            w.zone()->setSelectedRange(Range(5, 0));
            w.e()->basculerListe(false);
        }
        w.touche(Qt::Key_Home, Qt::ControlModifier);
        w.touche(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.zone()->selectedRange(), Range(w.texte().length() - 1, 0));
        for (const QChar ch : c.frappe) {
            if (ch == QLatin1Char('\n'))
                w.touche(Qt::Key_Return);
            else
                w.taper(QString(ch));
        }
        EXPECT_EQ(paragraphes(w.texte()), c.attendus);
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(w.e()->documentTexte()));
        EXPECT_EQ(paragraphes(relu.corps), c.attendus);
    }
}

TEST(GestesPage, AfterATableThatEndsTheDocumentCtrlEndTypesAfterIt)
{
    // A received document whose body ends with a table: Ctrl+End puts the caret on the line after
    // the table, where the settings column shows the text's settings, not the table's, and what
    // is typed is a paragraph after the table.
    const QString corps = QStringLiteral(
        R"(<w:p><w:r><w:t>Avant</w:t></w:r></w:p>)"
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid><w:tr>)"
        R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Gauche</w:t></w:r></w:p></w:tc>)"
        R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Droite</w:t></w:r></w:p></w:tc>)"
        R"(</w:tr></w:tbl>)");
    Fenetre w(documentLuDe(fixtures::paquet({{QStringLiteral("word/document.xml"), fixtures::document(corps)}})),
              DispositionInterface::colonne);
    ASSERT_TRUE(w.texte().string().endsWith(QStringLiteral("Droite\n")));
    w.e()->setInspecteur(Editeur::OngletInspecteur::format);
    ASSERT_TRUE(attendre([&] { return w.f->inspecteur() && w.f->inspecteur()->isVisible(); }));
    w.zone()->makeFirstResponder();
    w.touche(Qt::Key_Home, Qt::ControlModifier);
    w.touche(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.zone()->selectedRange(), Range(w.texte().length(), 0));
    EXPECT_FALSE(w.e()->dansTableau());
    EXPECT_EQ(Inspecteur::panneauPour(*w.e()), Inspecteur::Panneau::texte);

    w.taper(QStringLiteral("Apres"));
    ASSERT_TRUE(w.texte().string().endsWith(QStringLiteral("Droite\nApres")));
    const AttributeValue p = w.texte().attribute(Attr::ParagraphStyle, w.texte().length() - 1);
    EXPECT_FALSE(p.isParagraphStyle() && p.paragraphStyle().isInTable());
    EXPECT_FALSE(w.e()->dansTableau());
    EXPECT_EQ(Inspecteur::panneauPour(*w.e()), Inspecteur::Panneau::texte);
    // Back into the last cell: the table's settings.
    w.touche(Qt::Key_Up);
    EXPECT_TRUE(w.e()->dansTableau());
}

TEST(GestesPage, ShiftTabInTextKeepsTheKeyboardOnThePage)
{
    // Shift+Tab outside a list item or a cell does nothing: it used to send the keyboard to the
    // bar or the column, where the next words were lost and Return pressed their buttons.
    for (const DispositionInterface disposition : {DispositionInterface::classique, DispositionInterface::colonne}) {
        Fenetre w(QStringLiteral("Un deux\n"), disposition);
        w.zone()->makeFirstResponder();
        w.zone()->setSelectedRange(Range(2, 0));
        const QString avant = w.texte().string();
        w.touche(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), w.f->pages()->defilement());
        EXPECT_EQ(w.texte().string(), avant);
        w.taper(QStringLiteral("X"));
        w.touche(Qt::Key_Return);
        EXPECT_EQ(w.texte().string(), QStringLiteral("UnX\n deux\n"));
    }
}
