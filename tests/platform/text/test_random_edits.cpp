// Random edits checked against a plain per-character model: contents, run invariants
// (runs cover the text, never empty, never two equal neighbours) and lookups.
#include "platform/text/AttributedString.h"

#include "Printers.h"

#include <QRandomGenerator>
#include <climits>
#include <gtest/gtest.h>

namespace {

// Two keys, so that runs can differ in one key while the other key's value goes on across the
// boundary between them.
const QString K1 = QStringLiteral("k1");
const QString K2 = QStringLiteral("k2");

// Rule kept by every edit: attrs has exactly one entry for each unit of text, so the same index
// serves both.
struct Model {
    QString text;
    std::vector<Attributes> attrs;  // one per UTF-16 unit

    // r must lie inside the text and a must hold t.size() entries, or text and attrs fall out of
    // step. The iterators are taken afresh for the insertion because erase invalidates the earlier
    // ones.
    void replace(Range r, const QString &t, const std::vector<Attributes> &a)
    {
        text.replace(r.location, r.length, t);
        attrs.erase(attrs.begin() + r.location, attrs.begin() + r.end());
        attrs.insert(attrs.begin() + r.location, a.begin(), a.end());
    }
};

// An ASSERT that fails here returns from this function only, so a caller that loops has to ask
// HasFatalFailure() before going on.
void checkAgainst(const AttributedString &s, const Model &m)
{
    ASSERT_EQ(s.string(), m.text);
    const int n = s.length();
    if (n == 0) {
        ASSERT_EQ(s.runCount(), 0);
        return;
    }
    // Run invariants.
    int expectStart = 0;
    for (int i = 0; i < s.runCount(); ++i) {
        const Range r = s.runRange(i);
        ASSERT_EQ(r.location, expectStart);
        ASSERT_GT(r.length, 0);
        if (i > 0)
            ASSERT_NE(s.runAttributes(i), s.runAttributes(i - 1)) << "runs " << i - 1 << " and " << i << " equal";
        expectStart = r.end();
    }
    // The runs start at 0 and each begins where the one before ends, so reaching n proves that
    // they cover the text without a gap.
    ASSERT_EQ(expectStart, n);
    // Every character's attributes and maximal effective range.
    for (int i = 0; i < n; ++i) {
        Range r;
        ASSERT_EQ(s.attributes(i, &r), m.attrs[size_t(i)]) << "at " << i;
        // The expected range is widened by hand while the whole dictionary stays equal, which
        // shows that the range reported is maximal and not just correct.
        int a = i, b = i + 1;
        while (a > 0 && m.attrs[size_t(a) - 1] == m.attrs[size_t(i)])
            --a;
        while (b < n && m.attrs[size_t(b)] == m.attrs[size_t(i)])
            ++b;
        ASSERT_EQ(r, Range(a, b - a)) << "at " << i;
        Range lr;
        // Here only K1's value counts, so the range may cross runs. With K1 = 1 on five characters
        // and K2 set on the last two, attributes() at 0 gives {0, 3} but this lookup gives {0, 5}.
        const AttributeValue v = s.attribute(K1, i, &lr, Range(0, n));
        int c = i, e = i + 1;
        while (c > 0 && m.attrs[size_t(c) - 1].value(K1) == v)
            --c;
        while (e < n && m.attrs[size_t(e)].value(K1) == v)
            ++e;
        ASSERT_EQ(lr, Range(c, e - c)) << "longest at " << i;
    }
}

// One random edit (characters or attributes) made to s and to the model alike, over at most
// maxLength characters.
void randomEdit(QRandomGenerator &rng, MutableAttributedString &s, Model &m, int maxLength = INT_MAX)
{
    const int n = s.length();
    const int loc = int(rng.bounded(n + 1));
    // The draw is at most n - loc and is then divided by 1, 2 or 3, so r never passes the end.
    // With n = 10 and loc = 4, a draw of 6 gives 6, 3 or 2. Empty ranges occur too.
    const int len = std::min(int(rng.bounded(n - loc + 1)) / int(rng.bounded(3) + 1), maxLength);
    const Range r(loc, len);
    auto randomValue = [&]() -> AttributeValue {
        // The invalid value is drawn on purpose: the text must treat it as Attributes::insert does
        // in the model.
        switch (rng.bounded(4)) {
        case 0: return AttributeValue();
        case 1: return int(rng.bounded(3));
        case 2: return QStringLiteral("s%1").arg(rng.bounded(2));
        default: return double(rng.bounded(2));
        }
    };
    auto randomText = [&] {
        // U+1F600 takes two units of this array and units are picked singly, so lone surrogates
        // turn up. The - 1 below leaves out the terminating zero.
        static const char16_t alphabet[] = u"ab\n\r\u2028\U0001F600";
        QString t;
        const int k = int(rng.bounded(6));
        for (int i = 0; i < k; ++i)
            t += QChar(alphabet[rng.bounded(int(std::size(alphabet) - 1))]);
        return t;
    };
    switch (rng.bounded(6)) {
    case 0: {  // plain replace: inherits
        const QString t = randomText();
        // New characters take the attributes of the first one replaced; a pure insertion takes
        // those of the character before it, or at 0 of the one after. Replacing {3, 2} reads index
        // 3, inserting at 3 reads index 2.
        Attributes a;
        if (len > 0)
            a = m.attrs[size_t(loc)];
        else if (loc > 0)
            a = m.attrs[size_t(loc) - 1];
        else if (n > 0)
            a = m.attrs[0];
        s.replaceCharacters(r, t);
        m.replace(r, t, std::vector<Attributes>(size_t(t.size()), a));
        break;
    }
    case 1: {  // attributed replace
        // The piece brings its own attributes and inherits nothing: K1 on its first cut
        // characters, none on the rest.
        MutableAttributedString piece(randomText());
        std::vector<Attributes> pa(size_t(piece.length()));
        if (piece.length() > 0) {
            const int cut = int(rng.bounded(piece.length() + 1));
            const AttributeValue v = randomValue();
            piece.addAttribute(K1, v, Range(0, cut));
            for (int i = 0; i < cut; ++i)
                pa[size_t(i)].insert(K1, v);
        }
        s.replaceCharacters(r, piece);
        m.replace(r, piece.string(), pa);
        break;
    }
    case 2: {
        const AttributeValue v = randomValue();
        const QString key = rng.bounded(2) ? K1 : K2;
        s.addAttribute(key, v, r);
        for (int i = loc; i < r.end(); ++i)
            m.attrs[size_t(i)].insert(key, v);
        break;
    }
    case 3: {
        const QString key = rng.bounded(2) ? K1 : K2;
        s.removeAttribute(key, r);
        for (int i = loc; i < r.end(); ++i)
            m.attrs[size_t(i)].remove(key);
        break;
    }
    case 4: {
        // The whole dictionary is replaced, so K1 disappears from the range, unlike in the
        // addAttribute case, where the other key stays.
        Attributes a;
        a.insert(K2, randomValue());
        s.setAttributes(a, r);
        for (int i = loc; i < r.end(); ++i)
            m.attrs[size_t(i)] = a;
        break;
    }
    default: {
        s.deleteCharacters(r);
        m.replace(r, QString(), {});
        break;
    }
    }
}

}  // namespace

TEST(RandomEdits, MatchPlainModel)
{
    // The fixed seed makes a failing round and step come back on the next run.
    QRandomGenerator rng(20261214);
    for (int round = 0; round < 40; ++round) {
        MutableAttributedString s;
        Model m;
        for (int step = 0; step < 120; ++step) {
            randomEdit(rng, s, m);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
            checkAgainst(s, m);
            if (HasFatalFailure())
                return;
        }
        // Substrings agree with the model too.
        const int n = s.length();
        // a may equal n and the length may be 0, so empty substrings are checked as well. Ranges
        // looked up in a substring must stop at its own ends.
        const int a = int(rng.bounded(n + 1));
        const Range r(a, int(rng.bounded(n - a + 1)));
        Model sub;
        sub.text = m.text.mid(r.location, r.length);
        sub.attrs.assign(m.attrs.begin() + r.location, m.attrs.begin() + r.end());
        checkAgainst(s.attributedSubstring(r), sub);
    }
}

TEST(RandomEdits, ManyRunsMatchPlainModel)
{
    // Hundreds of runs: edits move the starts of the runs after them, group by group.
    QRandomGenerator rng(1412);
    for (int round = 0; round < 4; ++round) {
        MutableAttributedString s;
        Model m;
        for (int k = 0; k < 600; ++k) {
            const QString t = QStringLiteral("abcdefg").left(1 + int(rng.bounded(6)));
            Attributes a;
            // Neighbouring values of k % 3 always differ, so no two appended pieces merge and the
            // text starts with 600 runs.
            a.insert(K1, k % 3);
            s.append(t, a);
            m.replace(Range(int(m.text.size()), 0), t, std::vector<Attributes>(size_t(t.size()), a));
        }
        for (int step = 0; step < 150; ++step) {
            // The limit of 12 characters keeps the runs numerous; without it one deletion or
            // setAttributes could wipe out most of them.
            randomEdit(rng, s, m, 12);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
            checkAgainst(s, m);
            if (HasFatalFailure())
                return;
        }
    }
}
