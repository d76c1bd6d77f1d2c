// The find and replace bar over the pages: opened by the host's Ctrl+F action, closed by Escape, incremental search ignoring case
// but not accents, next and previous with wrapping, the match selected in its column and
// scrolled into view on another sheet, and replacements as undo steps.

#include "FeuillesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "app/layout/BarreRecherche.h"

#include <QAction>
#include <QLineEdit>

namespace {

struct Recherche : Feuilles {
    BarreRecherche *barre = new BarreRecherche(&p.feuilles, &vue);
    // Ctrl+F as a window gives it: an action of the host's that opens the bar.
    QAction *rechercher = new QAction(&vue);
    explicit Recherche(const QString &texte) : Feuilles(texte)
    {
        rechercher->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        rechercher->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        vue.addAction(rechercher);
        QObject::connect(rechercher, &QAction::triggered, barre, &BarreRecherche::ouvrir);
    }

    void ouvrirParLeClavier()
    {
        QTest::keyClick(clavier(), Qt::Key_F, Qt::ControlModifier);
        traiterEvenements();
    }
    // Keys with their text, accented letters included.
    void taperRecherche(const QString &s)
    {
        for (QChar c : s)
            QTest::sendKeyEvent(QTest::Click, barre->champRecherche(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        traiterEvenements();
    }
    Range selection() const { return zone()->selectedRange(); }
};

}  // namespace

TEST(BarreRecherche, CtrlFOpensAndEscapeGivesTheFocusBackToTheText)
{
    Recherche f(QStringLiteral("Le chat et le chien.\n"));
    EXPECT_FALSE(f.barre->estOuverte());
    f.zone()->setSelectedRange(Range(3, 4));  // "chat" becomes the search
    f.ouvrirParLeClavier();
    ASSERT_TRUE(f.barre->estOuverte());
    EXPECT_TRUE(f.barre->champRecherche()->hasFocus());
    EXPECT_EQ(f.barre->recherche(), QStringLiteral("chat"));
    EXPECT_EQ(f.barre->etat(), QStringLiteral("1 sur 1"));
    // The bar sits over the pages, at the top right of the viewport, below the ruler.
    const QRect surface = f.vue.viewport()->geometry();
    EXPECT_TRUE(surface.contains(f.barre->geometry())) << f.barre->geometry().x() << " " << f.barre->geometry().y();
    EXPECT_GE(f.barre->geometry().top(), f.vue.ruler()->geometry().bottom());
    EXPECT_LE(surface.right() - f.barre->geometry().right(), 12);

    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty())
        f.vue.grab().save(QString::fromLocal8Bit(dossier) + QStringLiteral("/recherche.png"));

    QTest::keyClick(f.barre->champRecherche(), Qt::Key_Escape);
    traiterEvenements();
    EXPECT_FALSE(f.barre->estOuverte());
    EXPECT_TRUE(f.zone()->isFirstResponder());
    EXPECT_TRUE(f.vue.hasFocus());
    // Typing goes to the text again.
    f.zone()->setSelectedRange(Range(0, 0));
    f.taper(QStringLiteral("X"));
    EXPECT_TRUE(f.texte().startsWith(QStringLiteral("XLe chat")));
}

TEST(BarreRecherche, SearchIsIncrementalIgnoresCaseButNotAccents)
{
    Recherche f(QStringLiteral("Été comme été, une fête. Ete sans accent ; ÉTÉ en capitales.\n"));
    f.ouvrirParLeClavier();
    struct Cas {
        QString tape;      // typed after what is already in the field
        Range attendue;    // the selection after it
        QString etat;
    };
    const QList<Cas> cas{
        {QStringLiteral("é"), Range(0, 1), QStringLiteral("1 sur 6")},
        {QStringLiteral("t"), Range(0, 2), QStringLiteral("1 sur 3")},
        {QStringLiteral("é"), Range(0, 3), QStringLiteral("1 sur 3")},
        {QStringLiteral(","), Range(10, 4), QStringLiteral("1 sur 1")},
    };
    for (const Cas &c : cas) {
        f.taperRecherche(c.tape);
        EXPECT_EQ(f.selection(), c.attendue) << c.tape;
        EXPECT_EQ(f.barre->etat(), c.etat) << c.tape;
    }
    f.barre->setRecherche(QStringLiteral("ete"));
    EXPECT_EQ(f.barre->occurrences(), (QList<Range>{Range(25, 3)}));
    f.barre->setRecherche(QStringLiteral("introuvable"));
    EXPECT_EQ(f.barre->etat(), QStringLiteral("Aucun résultat"));
    EXPECT_TRUE(f.barre->estOuverte());
}

TEST(BarreRecherche, EnterAndShiftEnterWalkTheMatchesAndWrap)
{
    Recherche f(QStringLiteral("mot un mot deux MOT trois\n"));
    f.ouvrirParLeClavier();
    f.taperRecherche(QStringLiteral("mot"));
    EXPECT_EQ(f.selection(), Range(0, 3));
    struct Pas {
        Qt::KeyboardModifiers mods;
        int attendu;
    };
    for (const Pas pas : {Pas{Qt::NoModifier, 7}, Pas{Qt::NoModifier, 16}, Pas{Qt::NoModifier, 0},
                          Pas{Qt::ShiftModifier, 16}, Pas{Qt::ShiftModifier, 7}, Pas{Qt::ShiftModifier, 0}}) {
        QTest::keyClick(f.barre->champRecherche(), Qt::Key_Return, pas.mods);
        EXPECT_EQ(f.selection(), Range(pas.attendu, 3)) << int(pas.mods);
    }
    EXPECT_TRUE(f.barre->champRecherche()->hasFocus());
}

TEST(BarreRecherche, AMatchOnAnotherSheetIsSelectedThereAndScrolledIntoView)
{
    QString texte;
    for (int i = 0; i < 300; ++i)
        texte += QStringLiteral("Ligne ordinaire %1\n").arg(i);
    texte += QStringLiteral("Le trésor est ici.\n");
    Recherche f(texte);
    ASSERT_GT(f.p.feuilles.pages().size(), 3);
    f.ouvrirParLeClavier();
    f.taperRecherche(QStringLiteral("trésor"));
    const int i = int(texte.indexOf(QStringLiteral("trésor")));
    EXPECT_EQ(f.selection(), Range(i, 6));
    ZoneTexte *z = f.p.feuilles.zoneDuCaractere(i);
    EXPECT_EQ(f.p.paginateur.feuilleDuCaractere(i), f.p.feuilles.pages().size() - 1);
    const QRectF caret = z->mapRectToScene(z->caretRect(i));
    EXPECT_TRUE(f.vue.visibleSceneRect().contains(caret.center()));
}

TEST(BarreRecherche, ReplaceOneThenAllAsUndoSteps)
{
    const QString depart = QStringLiteral("Un chat, deux Chats, trois chats.\n");
    Recherche f(depart);
    f.ouvrirParLeClavier();
    f.taperRecherche(QStringLiteral("chat"));
    f.barre->setRemplacement(QStringLiteral("chien"));
    // "Remplacer": the selected match, then on to the next.
    EXPECT_TRUE(f.barre->remplacer());
    EXPECT_EQ(f.texte(), QStringLiteral("Un chien, deux Chats, trois chats.\n"));
    EXPECT_EQ(f.selection(), Range(15, 4));
    EXPECT_EQ(f.annulation.undoActionName(), BarreRecherche::actionRemplacer());
    // Enter in the replacement field replaces too.
    f.barre->champRemplacement()->setFocus();
    QTest::keyClick(f.barre->champRemplacement(), Qt::Key_Return);
    EXPECT_EQ(f.texte(), QStringLiteral("Un chien, deux chiens, trois chats.\n"));
    EXPECT_EQ(f.annulation.undoCount(), 2);
    f.annulation.undo();
    f.annulation.undo();
    EXPECT_EQ(f.texte(), depart);

    // "Tout remplacer": every match, one undo step; the attributes around stay.
    f.barre->setRecherche(QStringLiteral("CHAT"));
    f.barre->setRemplacement(QStringLiteral("loup"));
    EXPECT_EQ(f.barre->toutRemplacer(), 3);
    EXPECT_EQ(f.texte(), QStringLiteral("Un loup, deux loups, trois loups.\n"));
    EXPECT_EQ(f.barre->etat(), QStringLiteral("3 remplacements"));
    EXPECT_EQ(f.annulation.undoActionName(), BarreRecherche::actionToutRemplacer());
    EXPECT_EQ(f.annulation.undoCount(), 1);
    EXPECT_EQ(f.p.manuscrit.texte().attribute(Attr::Font, 4).font().family, QStringLiteral("Liberation Serif"));
    f.annulation.undo();
    EXPECT_EQ(f.texte(), depart);
    f.annulation.redo();
    EXPECT_EQ(f.texte(), QStringLiteral("Un loup, deux loups, trois loups.\n"));
    // Nothing to replace: no step.
    f.barre->setRecherche(QStringLiteral("zèbre"));
    EXPECT_EQ(f.barre->toutRemplacer(), 0);
    EXPECT_EQ(f.annulation.undoCount(), 1);
}

TEST(BarreRecherche, WithTrackedChangesAReplacementStrikesTheMatchAndIsReportedAsMade)
{
    // Before, the change check struck the match and inserted the replacement itself, and
    // "Remplacer" then answered that nothing was replaced.
    Recherche f(QStringLiteral("Un chat, deux chats.\n"));
    f.editeur.suivi = true;
    f.ouvrirParLeClavier();
    f.taperRecherche(QStringLiteral("chat"));
    f.barre->setRemplacement(QStringLiteral("chien"));
    EXPECT_TRUE(f.barre->remplacer());
    EXPECT_EQ(f.texte(), QStringLiteral("Un chatchien, deux chats.\n"));
    const TextStorage &t = f.p.manuscrit.texte();
    EXPECT_TRUE(t.attribute(AttributsVL::suppression(), 3).isValid());
    EXPECT_TRUE(t.attribute(AttributsVL::insertion(), 7).isValid());
    EXPECT_EQ(f.selection(), Range(19, 4)) << "on to the next match";
    EXPECT_EQ(f.annulation.undoCount(), 1);
    f.annulation.undo();
    EXPECT_EQ(f.texte(), QStringLiteral("Un chat, deux chats.\n"));
    EXPECT_FALSE(t.attribute(AttributsVL::suppression(), 3).isValid());
}

TEST(BarreRecherche, TheHostMayPlaceTheBarItself)
{
    Recherche f(QStringLiteral("texte\n"));
    f.barre->setPlacementAutomatique(false);
    f.barre->setGeometry(20, 300, 400, 80);
    f.ouvrirParLeClavier();
    EXPECT_EQ(f.barre->geometry(), QRect(20, 300, 400, 80));
    f.vue.resize(700, 800);
    traiterEvenements();
    EXPECT_EQ(f.barre->geometry(), QRect(20, 300, 400, 80));
}
