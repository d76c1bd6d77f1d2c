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

// The reference the observer is held to: a plain scan from scratch, giving offsets in ascending
// order, so the two vectors must agree in order as well as in content.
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
    // The breaks stand at 2 and 7. The hex escape \x1d takes in any hex digit after it, so the
    // letter that follows it in a literal must not be one: t is fine, an e would change the
    // character.
    TextStorage texte(AttributedString(QStringLiteral("un\fdeux\x1dtrois\n")));
    ReperesCaracteres sauts({SautPage, SautSection});
    // The text is there before the observer: the positions checked next come from adding it,
    // without any edit.
    texte.addObserver(&sauts);
    EXPECT_EQ(sauts.positions(SautPage), std::vector<int>{2});
    EXPECT_EQ(sauts.positions(SautSection), std::vector<int>{7});
    EXPECT_TRUE(sauts.positions(u'x').empty()) << "a character not followed";

    // A fixed seed gives the same edits on each run, so a failing step can be replayed from its
    // number.
    QRandomGenerator hasard(31);
    const QStringList morceaux{QStringLiteral("mot "), QStringLiteral("\f"), QStringLiteral("\x1d\n"),
                               QStringLiteral("a\fb\x1d\fc"), QString()};
    for (int pas = 0; pas < 300; ++pas) {
        SCOPED_TRACE(pas);
        const int n = texte.length();
        // bounded excludes its upper limit, hence n + 1: the edit can also fall at the very end,
        // where longueur comes out as 0.
        const int ou = int(hasard.bounded(n + 1));
        const int longueur = std::min(n - ou, int(hasard.bounded(6)));
        // Tested first, so a step that meets both conditions, such as 34, is a grouped edit and
        // not an attribute change.
        if (pas % 7 == 6) {
            // Several edits processed as one.
            texte.beginEditing();
            texte.replaceCharacters(Range(ou, longueur), morceaux[pas % morceaux.size()]);
            // This second edit lands at the start and pushes the first one a character further, so
            // a position noted from the first edit alone would be one short.
            texte.replaceCharacters(Range(0, 0), QStringLiteral("\f"));
            texte.endEditing();
        } else if (pas % 5 == 4) {
            // Attributes change but no character does: the positions have to stay as they are.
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
    // Only the inserted e is read; the deletion reads nothing. The break goes from 200000 to
    // 200001 and back by shifting, without being looked for again.
    EXPECT_EQ(sauts.caracteresLus() - avant, 1);
    EXPECT_EQ(sauts.positions(SautSection), std::vector<int>{200000});
}

TEST(ReperesCaracteres, FollowsTheStorageItIsAddedToAndForgetsOneThatGoes)
{
    auto texte = std::make_unique<TextStorage>(AttributedString(QStringLiteral("a\fb")));
    ReperesCaracteres sauts({SautPage});
    texte->addObserver(&sauts);
    EXPECT_TRUE(sauts.contient(SautPage));
    // The storage dies first here, and the observer must drop the position 1 it held.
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
    // An edit notifies the observers, so this would reach court, already destroyed, had it stayed
    // in the list.
    autre.replaceCharacters(Range(0, 0), QStringLiteral("x"));
}

// The starts of the comment marks followed through the edits of a text storage: always those an
// enumeration of the whole text gives, reading only about the edited characters.

#include "app/layout/ReperesAttribut.h"

namespace {

const AttributeKey Marque = QStringLiteral("vl.commentaire");

// Runs whose value is not an int are left out. Touching runs with different values each give a
// start, as with mark 1 on 3 to 6 and mark 2 on 7 to 12.
std::vector<ReperesAttribut::Debut> enumerer(const TextStorage &t)
{
    std::vector<ReperesAttribut::Debut> v;
    t.enumerateAttribute(Marque, t.fullRange(), 0, [&](const AttributeValue &a, Range r, bool &) {
        if (a.isInt())
            v.push_back({r.location, a.toInt()});
    });
    return v;
}

// Starts of the runs carrying a bold face (any value), as an enumeration of the attributes gives them.
const AttributeKey Gras = QStringLiteral("vl.test.gras");
// This enumeration cuts a run wherever any attribute changes: bold on 0 to 9 with a mark on 4 and
// 5 gives starts at 0, 4 and 6. The 0 stands in for a value, which a test of the runs does not
// supply.
std::vector<ReperesAttribut::Debut> enumererGras(const TextStorage &t)
{
    std::vector<ReperesAttribut::Debut> v;
    t.enumerateAttributes(t.fullRange(), 0, [&](const Attributes &a, Range r, bool &) {
        if (a.contains(Gras))
            v.push_back({r.location, 0});
    });
    return v;
}

}  // namespace

TEST(ReperesAttribut, MarkStartsStayThoseOfTheWholeTextThroughRandomEdits)
{
    TextStorage texte(AttributedString(QStringLiteral("un deux trois quatre\ncinq six\n")));
    texte.addAttribute(Marque, 1, Range(3, 4));
    texte.addAttribute(Marque, 2, Range(7, 6));  // right after the first: a start of its own
    ReperesAttribut marques(Marque);
    texte.addObserver(&marques);
    EXPECT_EQ(marques.debuts(), (std::vector<ReperesAttribut::Debut>{{3, 1}, {7, 2}}));
    // With a test of the runs: a run of its own wherever any attribute changes.
    ReperesAttribut gras([](const Attributes &a) { return a.contains(Gras); });
    texte.addObserver(&gras);

    QRandomGenerator hasard(57);
    for (int pas = 0; pas < 400; ++pas) {
        SCOPED_TRACE(pas);
        const int n = texte.length();
        const int ou = int(hasard.bounded(n + 1));
        const int longueur = std::min(n - ou, int(hasard.bounded(8)));
        switch (hasard.bounded(6)) {
        case 0:  // a mark over a stretch, often touching or inside another
            texte.addAttribute(Marque, qint64(hasard.bounded(1, 4)), Range(ou, longueur));
            break;
        case 1:
            // Even steps give bold the value 0, 1 or 2; 0 counts as bold too, since the test only
            // asks whether the key is there.
            if (pas % 2)
                texte.removeAttribute(Marque, Range(ou, longueur));
            else
                texte.addAttribute(Gras, qint64(pas % 3), Range(ou, longueur));
            break;
        case 2:  // marked text brought in
            texte.replaceCharacters(Range(ou, longueur),
                                    AttributedString(QStringLiteral("abc"), {{Marque, qint64(hasard.bounded(1, 4))}}));
            break;
        case 3: {  // several edits processed as one
            texte.beginEditing();
            texte.replaceCharacters(Range(ou, longueur), QStringLiteral("xy"));
            texte.addAttribute(Marque, 2, Range(0, std::min(2, texte.length())));
            texte.endEditing();
            break;
        }
        case 4:
            if (pas % 3 == 0)
                texte.removeAttribute(Gras, Range(ou, longueur));
            else
                texte.deleteCharacters(Range(ou, longueur));
            break;
        default:  // typing takes the attributes of the character before
            texte.replaceCharacters(Range(ou, 0), QStringLiteral("m"));
            break;
        }
        ASSERT_EQ(marques.debuts(), enumerer(texte));
        ASSERT_EQ(gras.debuts(), enumererGras(texte));
    }
    texte.setAttributedString(AttributedString(QStringLiteral("plus rien")));
    EXPECT_TRUE(marques.vide());
}

TEST(ReperesAttribut, AKeystrokeInALongTextReadsAFewCharacters)
{
    QString long_;
    for (int i = 0; i < 2000; ++i)
        long_ += QStringLiteral("Paragraphe %1 avec quelques mots.\n").arg(i);
    TextStorage texte{AttributedString(long_)};
    texte.addAttribute(Marque, 7, Range(100, 50));
    texte.addAttribute(Marque, 8, Range(60000, 20));
    ReperesAttribut marques(Marque);
    texte.addObserver(&marques);
    const qint64 avant = marques.caracteresLus();
    EXPECT_EQ(avant, texte.length());
    texte.replaceCharacters(Range(120, 0), QStringLiteral("e"));
    texte.deleteCharacters(Range(30000, 1));
    // The limit covers both edits together, in a text of 70890 characters.
    EXPECT_LE(marques.caracteresLus() - avant, 8);
    // The insertion at 120 is inside the first mark and leaves its start at 100; the second goes
    // to 60001, then back to 60000 with the deletion at 30000.
    EXPECT_EQ(marques.debuts(), (std::vector<ReperesAttribut::Debut>{{100, 7}, {60000, 8}}));
}
