// Long texts: the characters are kept in blocks and the whole string is put together only
// when asked for. Random edits over texts of many blocks, read back through every accessor,
// against a plain QString edited the same way.
#include "platform/text/AttributedString.h"

#include "Printers.h"

#include <QRandomGenerator>
#include <tuple>
#include <gtest/gtest.h>

namespace {

QString randomText(QRandomGenerator &rng, int n)
{
    static const char16_t alphabet[] = u"abcdefgh  \n\r\u2029\u2028\u00e9";
    QString t;
    t.reserve(n);
    for (int i = 0; i < n; ++i)
        t += QChar(alphabet[rng.bounded(int(std::size(alphabet) - 1))]);
    return t;
}

// Reads s through the accessors that never put the whole text together.
void checkReads(const AttributedString &s, const QString &expected, QRandomGenerator &rng)
{
    const int n = int(expected.size());
    ASSERT_EQ(s.length(), n);
    for (int k = 0; k < 40 && n > 0; ++k) {
        const int i = int(rng.bounded(n));
        ASSERT_EQ(s.characterAt(i), expected.at(i)) << "at " << i;
        const int len = int(rng.bounded(std::min(n - i, 9000) + 1));
        ASSERT_EQ(s.substring(Range(i, len)), expected.mid(i, len)) << "range " << i << "+" << len;
        int a = 0, b = 0, c = 0, ea = 0, eb = 0, ec = 0;
        const Range r(i, int(rng.bounded(std::min(n - i, 300) + 1)));
        s.paragraphBounds(r, &a, &b, &c);
        AttributedString::paragraphBounds(expected, r, &ea, &eb, &ec);
        ASSERT_EQ(std::make_tuple(a, b, c), std::make_tuple(ea, eb, ec)) << "paragraph of " << r.location;
        ASSERT_EQ(s.paragraphRange(r), AttributedString::paragraphRange(expected, r));
    }
    ASSERT_EQ(s.characterAt(-1), QChar());
    ASSERT_EQ(s.characterAt(n), QChar());
    ASSERT_EQ(s.substring(Range(n - 3, 10)), expected.mid(std::max(n - 3, 0)));
}

}  // namespace

TEST(LongText, RandomEditsMatchAPlainString)
{
    QRandomGenerator rng(14122026);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QString model = randomText(rng, 20000 + int(rng.bounded(40000)));
        MutableAttributedString s(model, {{QStringLiteral("k"), 1}});
        for (int step = 0; step < 400; ++step) {
            const int n = int(model.size());
            const int loc = int(rng.bounded(n + 1));
            // Mostly keystrokes; now and then a long stretch inserted or removed, across blocks.
            const int kind = int(rng.bounded(10));
            const int len = kind < 6 ? int(rng.bounded(std::min(n - loc, 2) + 1))
                                     : int(rng.bounded(std::min(n - loc, 12000) + 1));
            const QString t = kind < 4 ? randomText(rng, 1)
                              : kind < 6 ? QString()
                              : kind < 8 ? randomText(rng, int(rng.bounded(9000)))
                                         : QString();
            const Range r(loc, len);
            switch (rng.bounded(3)) {
            case 0: s.replaceCharacters(r, t); break;
            case 1: s.replaceCharacters(r, AttributedString(t, {{QStringLiteral("k"), 2}})); break;
            default:
                if (r.isEmpty() && loc == n)
                    s.append(t, {{QStringLiteral("k"), 3}});
                else
                    s.replaceCharacters(r, t);
                break;
            }
            model.replace(loc, len, t);
            checkReads(s, model, rng);
            if (HasFatalFailure())
                return;
            // The whole string now and then: it must hold every edit made since the last time.
            if (rng.bounded(25) == 0)
                ASSERT_EQ(s.string(), model) << "step " << step;
            if (rng.bounded(50) == 0) {
                int a = 0;
                s.enumerateParagraphs(Range(0, s.length()), [&](Range p, Range, bool &) {
                    EXPECT_EQ(p.location, a);
                    a = p.end();
                });
                EXPECT_EQ(a, s.length());
            }
        }
        EXPECT_EQ(s.string(), model);
        EXPECT_EQ(s, AttributedString(s));
        EXPECT_EQ(s.attributedSubstring(Range(5, 7000)).string(), model.mid(5, 7000));
    }
}

TEST(LongText, CopiesAndEqualityFollowTheCharactersNotTheirCutting)
{
    QRandomGenerator rng(3);
    const QString text = randomText(rng, 30000);
    MutableAttributedString a(text);
    const AttributedString before = a.copy();
    const QString &whole = before.string();
    // The same text reached by other edits is cut into other blocks: still equal.
    MutableAttributedString b(text.left(100));
    b.append(text.mid(100), {});
    for (int k = 0; k < 200; ++k) {
        a.replaceCharacters(Range(k * 97, 0), QStringLiteral("xy"));
        a.deleteCharacters(Range(k * 97, 2));
    }
    a.replaceCharacters(Range(15000, 0), QStringLiteral("z"));
    EXPECT_NE(a, b);
    a.deleteCharacters(Range(15000, 1));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.string(), text);
    // A copy taken before the edits kept its text, and the string it gave out.
    a.replaceCharacters(Range(0, 20000), QString());
    EXPECT_EQ(before.string(), text);
    EXPECT_EQ(whole, text);
    EXPECT_EQ(a.string(), text.mid(20000));
    EXPECT_EQ(before.substring(Range(29990, 10)), text.mid(29990));
}

TEST(LongText, EditsAndTheirReadsDoNotPutTheWholeTextTogether)
{
    QRandomGenerator rng(7);
    MutableAttributedString s(randomText(rng, 50000));
    const quint64 before = AttributedString::wholeTextBuilds();
    for (int k = 0; k < 50; ++k) {
        s.replaceCharacters(Range(25000, 0), QStringLiteral("e"));
        (void)s.paragraphRange(Range(25000, 0));
        (void)s.substring(Range(24990, 20));
        (void)s.characterAt(25000);
        s.deleteCharacters(Range(25000, 1));
    }
    EXPECT_EQ(AttributedString::wholeTextBuilds(), before);
    (void)s.string();
    EXPECT_EQ(AttributedString::wholeTextBuilds(), before + 1);
    (void)s.string();  // kept until the next edit
    EXPECT_EQ(AttributedString::wholeTextBuilds(), before + 1);
}

namespace {

// s and expected hold the same characters cut into runs at the same places with the same
// dictionaries, read back through every accessor.
void expectSameText(const AttributedString &s, const AttributedString &expected, QRandomGenerator &rng)
{
    ASSERT_EQ(s.runCount(), expected.runCount());
    for (int i = 0; i < s.runCount(); ++i) {
        ASSERT_EQ(s.runRange(i), expected.runRange(i)) << "run " << i;
        ASSERT_TRUE(s.runAttributes(i).isSharedWith(expected.runAttributes(i))) << "run " << i;
    }
    checkReads(s, expected.string(), rng);
    ASSERT_EQ(s.string(), expected.string());
    ASSERT_EQ(s, expected);
}

}  // namespace

// Appending a run's UTF-8 bytes gives what appending QString::fromUtf8 of them gives:
// the same characters (malformed input included), the same runs, equal neighbours merged.
TEST(LongText, Utf8AppendsMatchAppendingTheDecodedString)
{
    const Attributes plain{{QStringLiteral("k"), 1}};
    const Attributes bold{{QStringLiteral("k"), 2}};
    const QByteArray pair = QByteArray("\xF0\x9F\x98\x80");  // U+1F600, two UTF-16 units
    struct Step {
        QByteArray bytes;
        const Attributes *attributes;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"empty runs", {{"", &plain}, {"ab", &plain}, {"", &bold}, {"cd", &plain}}},
        {"equal neighbours merge", {{"un ", &plain}, {"d\xC3\xA9j\xC3\xA0 ", &plain}, {"deux", &plain}}},
        {"unequal neighbours do not", {{"un ", &plain}, {"deux", &bold}, {"trois", &plain}}},
        {"malformed input",
         {{"a\x80z", &plain}, {"\xC3", &bold}, {"x\xE2\x80", &plain}, {"\xFF\xFE", &plain},
          {"\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xF8\x88\x80\x80\x80", &bold}, {"\xE2\x99", &bold}}},
        {"byte order marks and noncharacters",
         {{"\xEF\xBB\xBF", &plain}, {"\xEF\xBB\xBFx\xEF\xBB\xBF", &plain}, {"\xEF\xBF\xBF\xEF\xB7\x90", &bold},
          {"\xF4\x8F\xBF\xBF\xF0\x9F\xBF\xBE", &plain}}},
        {"a pair across the block boundary", {{QByteArray(2047, 'a'), &plain}, {pair + "b", &bold}, {pair, &bold}}},
        {"a pair across the end of a full block", {{QByteArray(2047, 'a'), &plain}, {pair, &plain}, {pair, &bold}}},
        // One run longer than two blocks, cut in three at 2047 and 4094: inside a pair.
        {"a long run cut inside a pair", {{pair.repeated(3070) + "a", &plain}, {"z", &plain}}},
        {"ASCII after a long accented stretch",
         {{QByteArray("\xC3\xA9").repeated(3000), &plain}, {QByteArray(5000, 'x') + "\xC3\xA9" + QByteArray(20, 'y'), &bold}}},
    };
    QRandomGenerator rng(29);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MutableAttributedString s;
        MutableAttributedString expected;
        for (const Step &step : c.steps) {
            s.appendUtf8(step.bytes, *step.attributes);
            expected.append(QString::fromUtf8(step.bytes), *step.attributes);
            expectSameText(s, expected, rng);
        }
        // The storage still edits right after the appends, across the pieces.
        const Range middle(std::max(0, s.length() / 2 - 3), std::min(s.length(), 7));
        s.replaceCharacters(middle, QStringLiteral("xyz"));
        expected.replaceCharacters(middle, QStringLiteral("xyz"));
        expectSameText(s, expected, rng);
    }

    // Random runs of random pieces, mixed with appends of strings, over many blocks.
    const std::vector<QByteArray> pieces = {
        "a", "mot ", QByteArray("\xC3\xA9"), QByteArray("\xE2\x80\x99"), pair, "\t", "\n", QByteArray(40, 'q'),
        QByteArray("\x80"), QByteArray("\xC3"), QByteArray("\xE2\x80"), QByteArray("\xF0\x9F"), QByteArray("\xEF\xBB\xBF"),
        QByteArray("\xED\xA0\x80"), QByteArray("\xEF\xBF\xBE"),
    };
    const Attributes dictionaries[] = {plain, bold, Attributes()};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        MutableAttributedString s;
        MutableAttributedString expected;
        const int runs = 20 + int(rng.bounded(400));
        for (int r = 0; r < runs; ++r) {
            QByteArray bytes;
            for (int k = int(rng.bounded(rng.bounded(6) == 0 ? 400 : 12)); k > 0; --k) {
                if (rng.bounded(8) == 0)
                    bytes.append(char(rng.bounded(256)));
                else
                    bytes.append(pieces[rng.bounded(int(pieces.size()))]);
            }
            const Attributes &a = dictionaries[rng.bounded(3)];
            if (rng.bounded(5) == 0)
                s.append(QString::fromUtf8(bytes), a);
            else
                s.appendUtf8(bytes, a);
            expected.append(QString::fromUtf8(bytes), a);
        }
        expectSameText(s, expected, rng);
    }
}

// Appending a text of many blocks, copied or taken over: the characters and runs of appending
// its runs one by one, equal neighbours merged at the seam, later edits over the seam as on a
// plain string; a text taken over is left empty, and one shared with a copy is copied.
TEST(LongText, AppendingALongTextCopiedOrTakenOver)
{
    const Attributes plain{{QStringLiteral("k"), 1}};
    const Attributes bold{{QStringLiteral("k"), 2}};
    QRandomGenerator rng(41);
    struct Case {
        const char *name;
        int before;          // characters already there (one short block, or several)
        const Attributes *lastBefore;
        bool copyAlive;      // another copy of the appended text lives
    };
    const Case cases[] = {
        {"into an empty text", 0, &plain, false},
        {"after a short block, equal runs at the seam", 3, &plain, false},
        {"after many blocks, unequal runs at the seam", 9000, &bold, false},
        {"a text shared with a copy", 5000, &plain, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The appended text: 20 000 characters in runs plain, bold, plain...
        MutableAttributedString tail;
        std::vector<std::pair<QString, const Attributes *>> pieces;
        for (int k = 0; k < 8; ++k) {
            pieces.emplace_back(randomText(rng, 2500), k % 2 ? &bold : &plain);
            tail.append(pieces.back().first, *pieces.back().second);
        }
        const QString head = randomText(rng, c.before);
        MutableAttributedString expected(head, *c.lastBefore);
        for (const auto &[t, a] : pieces)
            expected.append(t, *a);

        MutableAttributedString copied(head, *c.lastBefore);
        copied.append(tail);
        expectSameText(copied, expected, rng);

        const AttributedString copy = c.copyAlive ? tail.copy() : AttributedString();
        MutableAttributedString taken(head, *c.lastBefore);
        taken.append(std::move(tail));
        expectSameText(taken, expected, rng);
        if (c.copyAlive) {
            EXPECT_EQ(copy.string(), expected.string().mid(c.before));
            EXPECT_EQ(tail, copy);
        } else {
            EXPECT_TRUE(tail.isEmpty());
            EXPECT_EQ(tail.runCount(), 0);
        }

        // Edits over the seam and after it.
        QString plainText = expected.string();
        for (MutableAttributedString *s : {&copied, &taken}) {
            s->replaceCharacters(Range(std::max(c.before - 2, 0), 5), QStringLiteral("XYZ"));
            s->append(QStringLiteral("fin"), bold);
            s->deleteCharacters(Range(c.before + 2400, 300));
        }
        plainText.replace(std::max(c.before - 2, 0), std::min(5, int(plainText.size())), QStringLiteral("XYZ"));
        plainText += QStringLiteral("fin");
        plainText.remove(c.before + 2400, 300);
        checkReads(copied, plainText, rng);
        checkReads(taken, plainText, rng);
        EXPECT_EQ(copied, taken);
    }
    // Short texts appended one after another, copied or taken over, go into the text's last
    // block: the whole text is still one block, given out without being put together.
    MutableAttributedString shortOnes;
    for (int k = 0; k < 20; ++k) {
        MutableAttributedString word(QStringLiteral("mot%1 ").arg(k), k % 2 ? bold : plain);
        if (k % 3)
            shortOnes.append(word);
        else
            shortOnes.append(std::move(word));
    }
    const quint64 before = AttributedString::wholeTextBuilds();
    EXPECT_TRUE(shortOnes.string().startsWith(QStringLiteral("mot0 mot1 mot2 ")));
    EXPECT_EQ(AttributedString::wholeTextBuilds(), before);
    EXPECT_EQ(shortOnes.runCount(), 20);
}
