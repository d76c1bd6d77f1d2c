// Saving the selection as a block: whole paragraphs, separators included, without the marks of
// the document, under "Mon bloc" when no name is given; the text does not change.
#include "EditeurFixture.h"

#include "app/editor/StyleParagraphe.h"

namespace {

struct Enregistre {
    QString nom;
    AttributedString contenu;
};

class BlocsTest : public EditeurTest {
protected:
    std::unique_ptr<Editeur> e;
    QList<Enregistre> enregistres;

    void SetUp() override
    {
        EditeurTest::SetUp();
        Editeur::installerDepotBlocs(
            [this](const QString &nom, const AttributedString &contenu) { enregistres.append({nom, contenu}); });
    }
    void TearDown() override
    {
        Editeur::installerDepotBlocs({});
        e.reset();
    }
    void selectionner(Range r)
    {
        e->zoneActive()->setSelectedRange(r);
        e->actualiserEtat();
    }
};

}  // namespace

TEST_F(BlocsTest, TheSelectionsWholeParagraphsAreSaved)
{
    MutableAttributedString corps(texteDe(QStringLiteral("Avant\nMilieu du texte\nFin\n")));
    corps.addAttribute(AttributsVL::commentaire(), 4, Range(6, 6));
    e = ouvrir(documentDe(corps.copy()));
    const AttributedString avant = e->manuscrit()->texte();

    struct Cas {
        Range selection;
        QString nom;
        QString texte;  // saved; empty: nothing saved
        QString nomEnregistre;
    };
    const QList<Cas> cas{
        {Range(9, 3), QStringLiteral("Milieu"), QStringLiteral("Milieu du texte\n"), QStringLiteral("Milieu")},
        {Range(3, 5), QString(), QStringLiteral("Avant\nMilieu du texte\n"), QStringLiteral("Mon bloc")},
        {Range(23, 3), QString(), QStringLiteral("Fin\n"), QStringLiteral("Mon bloc")},
        {Range(9, 0), QStringLiteral("Rien"), QString(), QString()},
    };
    for (const Cas &c : cas) {
        enregistres.clear();
        selectionner(c.selection);
        e->enregistrerBloc(c.nom);
        if (c.texte.isEmpty()) {
            EXPECT_TRUE(enregistres.isEmpty()) << c.nom;
            continue;
        }
        ASSERT_EQ(enregistres.size(), 1) << c.nom;
        EXPECT_EQ(enregistres[0].nom, c.nomEnregistre);
        EXPECT_EQ(enregistres[0].contenu.string(), c.texte);
        for (int i = 0; i < enregistres[0].contenu.length(); ++i)
            EXPECT_FALSE(enregistres[0].contenu.attribute(AttributsVL::commentaire(), i).isValid());
        EXPECT_EQ(enregistres[0].contenu.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Normal"));
    }
    // Saving changes nothing in the document and leaves no undo step.
    EXPECT_EQ(AttributedString(e->manuscrit()->texte()), avant);
    EXPECT_FALSE(annulation.canUndo());

    // Twice under no name: two blocks of the same name.
    enregistres.clear();
    selectionner(Range(0, 2));
    e->enregistrerBloc(QString());
    e->enregistrerBloc(QString());
    ASSERT_EQ(enregistres.size(), 2);
    EXPECT_EQ(enregistres[1].nom, QStringLiteral("Mon bloc"));

    // Without a store nothing happens.
    Editeur::installerDepotBlocs({});
    e->enregistrerBloc(QStringLiteral("x"));
    EXPECT_EQ(enregistres.size(), 2);
}
