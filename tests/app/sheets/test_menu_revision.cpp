// The track-changes menu of the bar: its label (red dot while tracking, the number of comments)
// and its items: tracking on and off, accepting and refusing here and everywhere, the next
// change, a new comment, the comments panel shown and hidden.

#include "FeuillesFixture.h"

#include "Word/modele/Revision.h"
#include "app/sheets/MenuRevision.h"

#include <QMenu>

namespace {

// "Avant ajouté milieu retiré fin": "ajouté " inserted, "retiré " deleted, both tracked.
DocumentTexte avecModifications()
{
    MutableAttributedString corps(QStringLiteral("Avant ajouté milieu retiré fin\n"), corpsDeTexte());
    const auto r = Revision::creer(QStringLiteral("Bruno"), QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC));
    corps.addAttribute(AttributsVL::insertion(), AttributeValue(std::shared_ptr<const AttributeObject>(r)), Range(6, 7));
    corps.addAttribute(AttributsVL::suppression(), AttributeValue(std::shared_ptr<const AttributeObject>(r)), Range(20, 7));
    MutableAttributedString avecComm = corps;
    avecComm.addAttribute(AttributsVL::commentaire(), 1, Range(0, 5));
    DocumentTexte d = documentDe(avecComm);
    d.commentaires.insert(1, Commentaire(1, QStringLiteral("Anne"), QStringLiteral("A"), QDateTime::currentDateTimeUtc(),
                                         QStringLiteral("Vu"), false));
    return d;
}

} // namespace

class MenuRevisionTest : public FeuillesTest {};

TEST_F(MenuRevisionTest, TheLabelFollowsTrackingAndTheCommentCount)
{
    preparer(avecModifications());
    MenuRevision menu(*e);
    menu.show();
    EXPECT_EQ(menu.text(), QStringLiteral("Révision"));
    EXPECT_FALSE(menu.pointRouge());
    EXPECT_EQ(menu.pillStyle(), BramwelUI::PillButtonStyle::ghost());
    EXPECT_EQ(menu.pastille(), 1);
    const int largeur = menu.sizeHint().width();
    menu.action(QStringLiteral("Suivre les modifications"))->trigger();
    EXPECT_TRUE(e->suiviModifications());
    EXPECT_TRUE(menu.pointRouge());
    EXPECT_EQ(menu.pillStyle(), BramwelUI::PillButtonStyle::soft());
    EXPECT_GT(menu.sizeHint().width(), largeur);
    EXPECT_TRUE(menu.action(QStringLiteral("Suivre les modifications"))->isChecked());
    capturer(&menu, QStringLiteral("menu-revision"));
    menu.action(QStringLiteral("Suivre les modifications"))->trigger();
    EXPECT_FALSE(e->suiviModifications());

    // The comments item says what it will do.
    ASSERT_NE(menu.action(QStringLiteral("Afficher les commentaires")), nullptr);
    menu.action(QStringLiteral("Afficher les commentaires"))->trigger();
    EXPECT_TRUE(e->panneauCommentaires());
    ASSERT_NE(menu.action(QStringLiteral("Masquer les commentaires")), nullptr);
    menu.action(QStringLiteral("Masquer les commentaires"))->trigger();
    EXPECT_FALSE(e->panneauCommentaires());
    menu.action(QStringLiteral("Nouveau commentaire…"))->trigger();
    EXPECT_TRUE(e->nouveauCommentaire());
    e->setNouveauCommentaire(false);

    // Deleting the last comment removes the badge.
    e->supprimerCommentaire(1);
    EXPECT_EQ(menu.pastille(), 0);

    // The button opens the menu.
    cliquer(&menu);
    ASSERT_TRUE(fenetres::attendre([&] { return menu.menu()->isVisible(); }));
    menu.menu()->close();
}

TEST_F(MenuRevisionTest, AcceptRefuseAndNextChange)
{
    preparer(avecModifications());
    MenuRevision menu(*e);
    const AttributedString initial = texte();

    // The caret right after the inserted word accepts that insertion.
    selectionner(Range(13, 0));
    menu.action(QStringLiteral("Accepter la modification ici"))->trigger();
    EXPECT_FALSE(texte().attribute(AttributsVL::insertion(), 6).isValid());
    EXPECT_EQ(texte().string(), initial.string());
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Accepter les modifications"));
    annulation.undo();
    EXPECT_EQ(AttributedString(texte()), initial);

    // Next change from after the last one: the first of the document.
    selectionner(Range(29, 0));
    menu.action(QStringLiteral("Modification suivante"))->trigger();
    EXPECT_EQ(zone()->selectedRange(), Range(6, 7));

    // Refuse everything: the insertion goes, the deletion stays as plain text.
    menu.action(QStringLiteral("Tout refuser"))->trigger();
    EXPECT_EQ(texte().string(), QStringLiteral("Avant milieu retiré fin\n"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Refuser les modifications"));
    // The review entries apply again once the editor has counted the changes undo gave back.
    annulation.undo();
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu.action(QStringLiteral("Tout accepter"))->isEnabled());
    menu.action(QStringLiteral("Tout accepter"))->trigger();
    EXPECT_EQ(texte().string(), QStringLiteral("Avant ajouté milieu fin\n"));
    EXPECT_FALSE(menu.action(QStringLiteral("Tout refuser"))->isEnabled()) << "nothing left to review";
    annulation.undo();
    QCoreApplication::processEvents();
    selectionner(Range(22, 0));
    menu.action(QStringLiteral("Refuser la modification ici"))->trigger();
    EXPECT_EQ(texte().string(), initial.string()) << "a refused deletion keeps its text";
}
