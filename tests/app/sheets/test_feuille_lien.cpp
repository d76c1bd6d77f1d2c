// The link sheet: filled from the selection and the link at the caret, "Appliquer" enabled
// only with an address, the address completed by the editor, "Retirer le lien" on a link.

#include "FeuillesFixture.h"

#include "app/sheets/FeuilleLien.h"

namespace {

// Gives nothing when the character at i carries no link or a link value that is not a URL, so a
// test can tell "no link" from an empty address.
std::optional<QUrl> lienA(const TextStorage &t, int i)
{
    const AttributeValue v = t.attribute(Attr::Link, i);
    if (v.isUrl())
        return v.toUrl();
    return std::nullopt;
}

} // namespace

class FeuilleLienTest : public FeuillesTest {
protected:
    FeuilleLien *ouvrirFeuille(Range selection)
    {
        // The selection has to be in place before the flag goes up, because the sheet fills its
        // fields from it when it opens.
        selectionner(selection);
        e->setEditionLien(true);
        return feuille<FeuilleLien>();
    }
};

TEST_F(FeuilleLienTest, ASelectedWordLinksToItsCompletedAddress)
{
    preparer(documentDe(QStringLiteral("Écrire à Anne demain\n")));
    // "Écrire à " takes positions 0 to 8, so the range 9 to 12 is exactly "Anne".
    FeuilleLien *f = ouvrirFeuille(Range(9, 4));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->texte()->text(), QStringLiteral("Anne"));
    // The word has no link yet, hence an empty address and no button to remove one.
    EXPECT_TRUE(f->adresse()->text().isEmpty());
    EXPECT_FALSE(f->confirmer()->isEnabled());
    EXPECT_FALSE(f->retirer()->isVisible());
    capturer(f, QStringLiteral("feuille-lien"));
    taper(f->adresse(), QStringLiteral("   "));
    EXPECT_FALSE(f->confirmer()->isEnabled()) << "spaces only";
    // The spaces around the address are dropped and the "@" makes it a mailto link, as checked
    // below.
    taper(f->adresse(), QStringLiteral("  anne@exemple.fr "));
    EXPECT_TRUE(f->confirmer()->isEnabled());
    QTest::keyClick(f->adresse(), Qt::Key_Return);
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionLien());
    EXPECT_EQ(texte().string(), QStringLiteral("Écrire à Anne demain\n"));
    EXPECT_EQ(lienA(texte(), 10), QUrl(QStringLiteral("mailto:anne@exemple.fr")));
    // Position 8 is the space before the word: the link does not spill over its edge.
    EXPECT_FALSE(lienA(texte(), 8).has_value());
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Lien"));

    // On the link: its address, scheme included, and "Retirer le lien".
    f = ouvrirFeuille(Range(11, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->adresse()->text(), QStringLiteral("mailto:anne@exemple.fr"));
    ASSERT_TRUE(f->retirer()->isVisible());
    capturer(f, QStringLiteral("feuille-lien-retirer"));
    cliquer(f->retirer());
    ASSERT_TRUE(fermee());
    // Only a caret at 11 was given, yet the link is gone from the whole of 9 to 12.
    for (int i = 9; i < 13; ++i)
        EXPECT_FALSE(lienA(texte(), i).has_value()) << i;
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Retirer le lien"));
}

TEST_F(FeuilleLienTest, AnAddressAloneIsInsertedAsItsOwnLinkedText)
{
    preparer(documentDe(QStringLiteral("Voir \n")));
    // A caret after "Voir ", with nothing selected, so the text field starts empty.
    FeuilleLien *f = ouvrirFeuille(Range(5, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->texte()->text().isEmpty());
    taper(f->adresse(), QStringLiteral("exemple.fr/page"));
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    EXPECT_EQ(texte().string(), QStringLiteral("Voir https://exemple.fr/page\n"));
    // The inserted text starts at 5, so 6 is inside the link.
    EXPECT_EQ(lienA(texte(), 6), QUrl(QStringLiteral("https://exemple.fr/page")));
    EXPECT_FALSE(zone()->typingAttributes().contains(Attr::Link)) << "what is typed next is not linked";
}

TEST_F(FeuilleLienTest, AddressCompletionKeepsHostPortAndPathsAndCancelChangesNothing)
{
    preparer(documentDe(QStringLiteral("un mot\n")));
    struct Cas {
        const char *tape;
        const char *lien;
    };
    for (const Cas &c : {Cas{"localhost:8080/chemin?x=1", "https://localhost:8080/chemin?x=1"},
                         Cas{"exemple.fr:8443", "https://exemple.fr:8443"},
                         Cas{"exemple.fr/a:b#fin", "https://exemple.fr/a:b#fin"},
                         Cas{"ftp://serveur/fichier", "ftp://serveur/fichier"},
                         Cas{"MAILTO:anne@exemple.fr", "MAILTO:anne@exemple.fr"}}) {
        FeuilleLien *f = ouvrirFeuille(Range(3, 3));
        ASSERT_NE(f, nullptr);
        taper(f->adresse(), QString::fromUtf8(c.tape));
        cliquer(f->confirmer());
        ASSERT_TRUE(fermee());
        ASSERT_TRUE(lienA(texte(), 3).has_value()) << c.tape;
        // QUrl puts the scheme in lower case, so "MAILTO:" comes back as "mailto:"; both sides are
        // lowered before comparing.
        EXPECT_EQ(lienA(texte(), 3)->toString(QUrl::FullyEncoded).toLower(), QString::fromUtf8(c.lien).toLower()) << c.tape;
    }
    // An address that is no URL once completed changes nothing.
    const AttributedString lie = texte();
    FeuilleLien *g = ouvrirFeuille(Range(3, 3));
    ASSERT_NE(g, nullptr);
    // The space in the path makes the address invalid. The sheet still closes, and the word keeps
    // the link of the last case above.
    taper(g->adresse(), QStringLiteral("exemple.fr/a b"));
    cliquer(g->confirmer());
    ASSERT_TRUE(fermee());
    EXPECT_EQ(AttributedString(texte()), lie);
    const AttributedString avant = texte();
    FeuilleLien *f = ouvrirFeuille(Range(0, 2));
    ASSERT_NE(f, nullptr);
    // Both fields are changed, so Escape has a new text as well as a new address to discard.
    taper(f->texte(), QStringLiteral("autre"));
    taper(f->adresse(), QStringLiteral("exemple.fr"));
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(fermee());
    EXPECT_EQ(AttributedString(texte()), avant);
}
