// The page and section breaks followed through the edits of a text storage: always where a search
// of the whole text finds them, reading only the edited characters.

#include "app/layout/ReperesCaracteres.h"
#include "platform/layout/TextStorage.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr char16_t SautPage = 0x000C;
constexpr char16_t SautSection = 0x001D;

std::vector<int> chercher(const QString &t, char16_t c)
{
    std::vector<int> v;
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i) == QChar(c))
            v.push_back(i);
    return v;
}

}  // namespace

TEST(ReperesCaracteres, BreaksStayWhereTheTextHasThemThroughRandomEdits)
{
    TextStorage texte(AttributedString(QStringLiteral("un\fdeux\x1dtrois\n")));
    ReperesCaracteres sauts({SautPage, SautSection});
    texte.addObserver(&sauts);
    EXPECT_EQ(sauts.positions(SautPage), std::vector<int>{2});
    EXPECT_EQ(sauts.positions(SautSection), std::vector<int>{7});
    EXPECT_TRUE(sauts.positions(u'x').empty()) << "a character not followed";

    QRandomGenerator hasard(31);
    const QStringList morceaux{QStringLiteral("mot "), QStringLiteral("\f"), QStringLiteral("\x1d\n"),
                               QStringLiteral("a\fb\x1d\fc"), QString()};
    for (int pas = 0; pas < 300; ++pas) {
        SCOPED_TRACE(pas);
        const int n = texte.length();
        const int ou = int(hasard.bounded(n + 1));
        const int longueur = std::min(n - ou, int(hasard.bounded(6)));
        if (pas % 7 == 6) {
            // Several edits processed as one.
            texte.beginEditing();
            texte.replaceCharacters(Range(ou, longueur), morceaux[pas % morceaux.size()]);
            texte.replaceCharacters(Range(0, 0), QStringLiteral("\f"));
            texte.endEditing();
        } else if (pas % 5 == 4) {
            texte.addAttribute(Attr::Superscript, 1, Range(ou, longueur));
        } else {
            texte.replaceCharacters(Range(ou, longueur), morceaux[int(hasard.bounded(morceaux.size()))]);
        }
        ASSERT_EQ(sauts.positions(SautPage), chercher(texte.string(), SautPage));
        ASSERT_EQ(sauts.positions(SautSection), chercher(texte.string(), SautSection));
    }
    texte.setAttributedString(AttributedString(QStringLiteral("plus rien")));
    EXPECT_FALSE(sauts.contient(SautPage));
    EXPECT_FALSE(sauts.contient(SautSection));
}

TEST(ReperesCaracteres, AKeystrokeReadsOnlyTheCharacterTyped)
{
    TextStorage texte(AttributedString(QString(200000, QLatin1Char('a')) + QChar(SautSection)));
    ReperesCaracteres sauts({SautPage, SautSection});
    texte.addObserver(&sauts);
    EXPECT_EQ(sauts.caracteresLus(), texte.length()) << "the whole text once";
    const qint64 avant = sauts.caracteresLus();
    texte.replaceCharacters(Range(10, 0), QStringLiteral("e"));
    texte.deleteCharacters(Range(10, 1));
    EXPECT_EQ(sauts.caracteresLus() - avant, 1);
    EXPECT_EQ(sauts.positions(SautSection), std::vector<int>{200000});
}

TEST(ReperesCaracteres, FollowsTheStorageItIsAddedToAndForgetsOneThatGoes)
{
    auto texte = std::make_unique<TextStorage>(AttributedString(QStringLiteral("a\fb")));
    ReperesCaracteres sauts({SautPage});
    texte->addObserver(&sauts);
    EXPECT_TRUE(sauts.contient(SautPage));
    texte.reset();
    EXPECT_FALSE(sauts.contient(SautPage));
    // Gone before its storage, it leaves the storage's list.
    TextStorage autre(AttributedString(QStringLiteral("\f")));
    {
        ReperesCaracteres court({SautPage});
        autre.addObserver(&court);
        EXPECT_EQ(autre.observers().size(), 1);
    }
    EXPECT_TRUE(autre.observers().isEmpty());
    autre.replaceCharacters(Range(0, 0), QStringLiteral("x"));
}
