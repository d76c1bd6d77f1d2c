// Runs, lookups, enumeration and edits of attributed text.
#include "platform/text/AttributedString.h"

#include "Printers.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A tracked-change record compared like the Word module's: same author, dates less than 1 s apart.
class FakeRevision : public AttributeObject {
public:
    FakeRevision(QString author, QDateTime date) : m_author(std::move(author)), m_date(std::move(date)) {}
    bool isEqual(const AttributeObject &other) const override
    {
        const auto *o = dynamic_cast<const FakeRevision *>(&other);
        return o && o->m_author == m_author && std::abs(o->m_date.msecsTo(m_date)) < 1000;
    }
    size_t hash() const override { return qHash(m_author); }
    QString description() const override { return m_author; }

private:
    QString m_author;
    QDateTime m_date;
};

const QString Key = QStringLiteral("vl.test");
const QString Other = QStringLiteral("vl.other");

Attributes font(double size) { return Attributes{{Attr::Font, FontDescriptor("Calibri", size)}}; }

// Runs as (start, end) pairs, for compact checks.
std::vector<std::pair<int, int>> runs(const AttributedString &s)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < s.runCount(); ++i)
        out.emplace_back(s.runRange(i).location, s.runRange(i).end());
    return out;
}

using Runs = std::vector<std::pair<int, int>>;

}  // namespace

TEST(AttributedString, EmptyAndPlain)
{
    AttributedString empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.runCount(), 0);
    Range r(5, 5);
    EXPECT_TRUE(empty.attributes(0, &r).isEmpty());
    EXPECT_EQ(r, Range(0, 0));

    AttributedString plain(QStringLiteral("abc"));
    EXPECT_EQ(plain.runCount(), 1);
    EXPECT_TRUE(plain.attributes(1, &r).isEmpty());
    EXPECT_EQ(r, Range(0, 3));
    // Past the end and negative: empty attributes, no crash.
    EXPECT_TRUE(plain.attributes(3, &r).isEmpty());
    EXPECT_EQ(r, Range(3, 0));
    EXPECT_TRUE(plain.attributes(-4, &r).isEmpty());
    EXPECT_EQ(r, Range(0, 0));
    EXPECT_FALSE(plain.attribute(Key, 99, &r, Range(0, 3)).isValid());
}

TEST(AttributedString, RunsMergeOnlyWhenEqual)
{
    MutableAttributedString s(QStringLiteral("abcdef"), font(11));
    s.setAttributes(font(12), Range(2, 2));
    EXPECT_EQ(runs(s), (Runs{{0, 2}, {2, 4}, {4, 6}}));
    // Setting the same value again (a different but equal map) merges everything back.
    s.setAttributes(font(11), Range(2, 2));
    EXPECT_EQ(runs(s), (Runs{{0, 6}}));

    // Same key set, different value: no merge; same value: merge.
    s.addAttribute(Key, 1, Range(0, 3));
    s.addAttribute(Key, 2, Range(3, 3));
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 6}}));
    s.addAttribute(Key, 1, Range(3, 3));
    EXPECT_EQ(runs(s), (Runs{{0, 6}}));

    // Values of different kinds never compare equal (Int 1, Double 1.0, Bool true).
    s.addAttribute(Key, 1.0, Range(0, 2));
    s.addAttribute(Key, true, Range(4, 2));
    EXPECT_EQ(runs(s), (Runs{{0, 2}, {2, 4}, {4, 6}}));
}

TEST(AttributedString, TableCellsWithEqualFieldsNeverMerge)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    auto cellA = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    auto cellB = std::make_shared<TextTableBlock>(*cellA);  // a copy: same fields, another cell
    ASSERT_TRUE(cellA->hasSameSettings(*cellB));

    ParagraphStyle inA, inB;
    inA.textBlocks = {cellA};
    inB.textBlocks = {cellB};
    EXPECT_NE(inA, inB);
    ParagraphStyle alsoA;
    alsoA.textBlocks = {cellA};
    EXPECT_EQ(inA, alsoA);

    MutableAttributedString s;
    s.append(QStringLiteral("un\n"), Attributes{{Attr::ParagraphStyle, inA}});
    s.append(QStringLiteral("deux\n"), Attributes{{Attr::ParagraphStyle, inB}});
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 8}}));
    // Two paragraphs of the same cell (separate but equal style values) merge.
    s.append(QStringLiteral("trois\n"), Attributes{{Attr::ParagraphStyle, ParagraphStyle(inB)}});
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 14}}));
    EXPECT_EQ(s.attribute(Attr::ParagraphStyle, 10).paragraphStyle().lastTableBlock(), cellB);
    EXPECT_EQ(s.attribute(Attr::ParagraphStyle, 1).paragraphStyle().lastTable(), table);

    // Text lists compare by identity too.
    ParagraphStyle l1, l2;
    l1.textLists = {std::make_shared<TextList>(TextList::MarkerDisc)};
    l2.textLists = {std::make_shared<TextList>(TextList::MarkerDisc)};
    EXPECT_NE(AttributeValue(l1), AttributeValue(l2));
}

TEST(AttributedString, ObjectValuesMergeByTheirOwnEquality)
{
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    auto r1 = std::make_shared<FakeRevision>(QStringLiteral("Anne"), t0);
    auto r2 = std::make_shared<FakeRevision>(QStringLiteral("Anne"), t0.addMSecs(500));
    auto r3 = std::make_shared<FakeRevision>(QStringLiteral("Anne"), t0.addMSecs(1000));
    auto r4 = std::make_shared<FakeRevision>(QStringLiteral("Paul"), t0);

    MutableAttributedString s(QStringLiteral("aaaabbbbccccdddd"));
    s.addAttribute(Key, r1, Range(0, 4));
    s.addAttribute(Key, r2, Range(4, 4));
    EXPECT_EQ(runs(s), (Runs{{0, 8}, {8, 16}}));  // 0.5 s apart: one run
    s.addAttribute(Key, r3, Range(8, 4));
    EXPECT_EQ(runs(s), (Runs{{0, 8}, {8, 12}, {12, 16}}));  // 1.0 s from r2's run value r1: not equal
    s.addAttribute(Key, r4, Range(12, 4));
    EXPECT_EQ(runs(s), (Runs{{0, 8}, {8, 12}, {12, 16}}));

    // object<T>() gives the object back, typed.
    EXPECT_NE(s.attribute(Key, 13).object<FakeRevision>(), nullptr);
    EXPECT_EQ(s.attribute(Key, 13).object<FakeRevision>()->description(), QStringLiteral("Paul"));
    EXPECT_EQ(AttributeValue(QStringLiteral("x")).object<FakeRevision>(), nullptr);
}

TEST(AttributedString, AttachmentsCompareByIdentity)
{
    auto a = TextAttachment::create(QByteArray("png"), QStringLiteral("public.png"), QSizeF(10, 10));
    auto b = TextAttachment::create(QByteArray("png"), QStringLiteral("public.png"), QSizeF(10, 10));
    EXPECT_EQ(AttributeValue(a), AttributeValue(a));
    EXPECT_NE(AttributeValue(a), AttributeValue(b));
    MutableAttributedString s(QStringLiteral("\uFFFC\uFFFC"));
    s.addAttribute(Attr::Attachment, a, Range(0, 1));
    s.addAttribute(Attr::Attachment, b, Range(1, 1));
    EXPECT_EQ(s.runCount(), 2);
    EXPECT_EQ(s.attribute(Attr::Attachment, 1).attachment(), b);

    const AttributedString one = AttributedString::withAttachment(a, font(11));
    EXPECT_EQ(one.string(), QString(QChar(AttachmentCharacter)));
    EXPECT_EQ(one.attribute(Attr::Attachment, 0).attachment(), a);
    EXPECT_EQ(one.attribute(Attr::Font, 0).font().pointSize, 11);
}

TEST(AttributedString, IndicesAreUtf16Units)
{
    // U+1F600 is a surrogate pair: two units.
    const QString text = QStringLiteral("a\U0001F600b");
    ASSERT_EQ(text.size(), 4);
    MutableAttributedString s(text);
    s.addAttribute(Key, 7, Range(1, 2));
    EXPECT_EQ(s.length(), 4);
    Range r;
    EXPECT_EQ(s.attribute(Key, 2, &r).toInt(), 7);
    EXPECT_EQ(r, Range(1, 2));
    EXPECT_FALSE(s.attribute(Key, 3).isValid());
    EXPECT_EQ(s.attributedSubstring(Range(1, 2)).string(), QStringLiteral("\U0001F600"));
    s.replaceCharacters(Range(1, 2), QStringLiteral("xy\U0001F601"));
    EXPECT_EQ(s.length(), 6);
    EXPECT_EQ(s.attribute(Key, 4, &r).toInt(), 7);
    EXPECT_EQ(r, Range(1, 4));
}

TEST(AttributedString, EffectiveVersusLongestEffectiveRange)
{
    MutableAttributedString s(QStringLiteral("0123456789"));
    s.addAttribute(Key, 1, Range(0, 10));
    s.addAttribute(Other, 5, Range(4, 2));
    // Three runs; Key holds 1 over all of them.
    EXPECT_EQ(runs(s), (Runs{{0, 4}, {4, 6}, {6, 10}}));
    Range r;
    EXPECT_EQ(s.attribute(Key, 5, &r).toInt(), 1);
    EXPECT_EQ(r, Range(4, 2));  // effective: the run
    EXPECT_EQ(s.attribute(Key, 5, &r, Range(0, 10)).toInt(), 1);
    EXPECT_EQ(r, Range(0, 10));  // longest effective
    s.attribute(Key, 5, &r, Range(2, 5));
    EXPECT_EQ(r, Range(2, 5));  // limited
    s.attribute(Key, 5, &r, Range(-3, 100));
    EXPECT_EQ(r, Range(0, 10));  // limit clamped to the text

    // Absent key: the longest range where it is absent.
    EXPECT_FALSE(s.attribute(Other, 8, &r, Range(0, 10)).isValid());
    EXPECT_EQ(r, Range(6, 4));
    EXPECT_FALSE(s.attribute(Other, 1, &r, Range(0, 10)).isValid());
    EXPECT_EQ(r, Range(0, 4));

    // Dictionary lookups: runs are maximal, so effective == longest.
    Attributes a = s.attributes(7, &r);
    EXPECT_EQ(r, Range(6, 4));
    a = s.attributesLongest(7, &r, Range(7, 2));
    EXPECT_EQ(r, Range(7, 2));
    EXPECT_EQ(a.value(Key).toInt(), 1);
}

TEST(AttributedString, EnumerateAttribute)
{
    MutableAttributedString s(QStringLiteral("0123456789"));
    s.addAttribute(Key, 1, Range(0, 10));
    s.addAttribute(Other, 5, Range(4, 2));  // splits Key's value 1 into three runs
    s.addAttribute(Key, 2, Range(8, 2));

    struct Seen { AttributeValue v; Range r; };
    auto collect = [&](const QString &key, Range range, unsigned options, int stopAfter = -1) {
        std::vector<Seen> out;
        s.enumerateAttribute(key, range, options, [&](const AttributeValue &v, Range r, bool &stop) {
            out.push_back({v, r});
            if (int(out.size()) == stopAfter)
                stop = true;
        });
        return out;
    };

    auto f = collect(Key, Range(0, 10), 0);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].r, Range(0, 8));
    EXPECT_EQ(f[0].v.toInt(), 1);
    EXPECT_EQ(f[1].r, Range(8, 2));

    f = collect(Key, Range(0, 10), AttributedString::LongestEffectiveRangeNotRequired);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1].r, Range(4, 2));

    f = collect(Key, Range(0, 10), AttributedString::Reverse);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].r, Range(8, 2));
    EXPECT_EQ(f[1].r, Range(0, 8));

    f = collect(Key, Range(0, 10), AttributedString::Reverse | AttributedString::LongestEffectiveRangeNotRequired);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].r, Range(8, 2));
    EXPECT_EQ(f[3].r, Range(0, 4));

    // Clipped to the range; absent values come as invalid.
    f = collect(Other, Range(3, 4), 0);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_FALSE(f[0].v.isValid());
    EXPECT_EQ(f[0].r, Range(3, 1));
    EXPECT_EQ(f[1].r, Range(4, 2));
    EXPECT_EQ(f[2].r, Range(6, 1));

    // stop ends the enumeration, forward and in reverse.
    EXPECT_EQ(collect(Other, Range(0, 10), 0, 1).size(), 1u);
    f = collect(Other, Range(0, 10), AttributedString::Reverse, 2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].r, Range(4, 2));

    // Empty ranges and ranges past the end call nothing.
    EXPECT_TRUE(collect(Key, Range(3, 0), 0).empty());
    EXPECT_TRUE(collect(Key, Range(10, 5), 0).empty());
}

TEST(AttributedString, EnumerateAttributesAndEditDuringEnumeration)
{
    MutableAttributedString s(QStringLiteral("aabbcc"));
    s.addAttribute(Key, 1, Range(2, 2));
    std::vector<Range> seen;
    s.enumerateAttributes(Range(1, 4), AttributedString::Reverse, [&](const Attributes &, Range r, bool &) {
        seen.push_back(r);
    });
    EXPECT_EQ(seen, (std::vector<Range>{Range(4, 1), Range(2, 2), Range(1, 1)}));

    // Changing attributes of the string being enumerated is safe: the enumeration walks the
    // text as it was.
    int calls = 0;
    s.enumerateAttribute(Key, s.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        ++calls;
        s.addAttribute(Other, v.isValid() ? 10 : 20, r);
        s.removeAttribute(Key, r);
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(s.attribute(Other, 3).toInt(), 10);
    EXPECT_EQ(s.attribute(Other, 5).toInt(), 20);
    EXPECT_EQ(runs(s), (Runs{{0, 2}, {2, 4}, {4, 6}}));
}

TEST(AttributedString, AddAndRemoveOverPartOfARunSplitsIt)
{
    MutableAttributedString s(QStringLiteral("0123456789"), font(11));
    s.addAttribute(Attr::ForegroundColor, QColor(Qt::red), Range(3, 4));
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 7}, {7, 10}}));
    EXPECT_EQ(s.attribute(Attr::Font, 5).font().pointSize, 11);  // kept the other keys
    EXPECT_EQ(s.attribute(Attr::ForegroundColor, 5).toColor(), QColor(Qt::red));
    EXPECT_FALSE(s.attribute(Attr::ForegroundColor, 7).isValid());

    // Removing from the middle of the coloured run splits it in three.
    s.removeAttribute(Attr::ForegroundColor, Range(4, 1));
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 4}, {4, 5}, {5, 7}, {7, 10}}));
    // Runs 2 and 4 share run 0's attributes but are not adjacent.
    EXPECT_EQ(s.runAttributes(0), s.runAttributes(2));

    // Removing the rest merges everything again.
    s.removeAttribute(Attr::ForegroundColor, Range(0, 10));
    EXPECT_EQ(runs(s), (Runs{{0, 10}}));

    // Removing an absent key, adding over an empty range: nothing changes.
    const AttributedString before = s;
    s.removeAttribute(Key, Range(2, 3));
    s.addAttribute(Key, 1, Range(4, 0));
    EXPECT_EQ(s, before);

    // addAttributes keeps unrelated keys and overrides given ones.
    s.addAttributes(Attributes{{Attr::Font, FontDescriptor("Cambria", 9)}, {Key, 3}}, Range(0, 5));
    EXPECT_EQ(s.attribute(Attr::Font, 0).font().family, QStringLiteral("Cambria"));
    EXPECT_EQ(s.attribute(Attr::Font, 5).font().family, QStringLiteral("Calibri"));
    EXPECT_EQ(runs(s), (Runs{{0, 5}, {5, 10}}));

    // setAttributes drops every earlier key.
    s.setAttributes(Attributes{{Key, 3}}, Range(0, 10));
    EXPECT_FALSE(s.attribute(Attr::Font, 7).isValid());
    EXPECT_EQ(runs(s), (Runs{{0, 10}}));
}

TEST(AttributedString, ReplaceInheritsAndKeepsNeighbours)
{
    auto make = [] {
        MutableAttributedString s(QStringLiteral("aaabbbccc"));
        s.addAttribute(Key, 1, Range(0, 3));
        s.addAttribute(Key, 2, Range(3, 3));
        s.addAttribute(Key, 3, Range(6, 3));
        return s;
    };
    // New text takes the attributes of the first replaced character.
    MutableAttributedString s = make();
    s.replaceCharacters(Range(4, 4), QStringLiteral("XY"));
    EXPECT_EQ(s.string(), QStringLiteral("aaabXYc"));
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 6}, {6, 7}}));
    EXPECT_EQ(s.attribute(Key, 5).toInt(), 2);
    EXPECT_EQ(s.attribute(Key, 6).toInt(), 3);

    // Insertion takes the attributes of the character before…
    s = make();
    s.replaceCharacters(Range(3, 0), QStringLiteral("Z"));
    EXPECT_EQ(s.attribute(Key, 3).toInt(), 1);
    EXPECT_EQ(runs(s), (Runs{{0, 4}, {4, 7}, {7, 10}}));
    // … or of the first character at the start.
    s = make();
    s.replaceCharacters(Range(0, 0), QStringLiteral("Z"));
    EXPECT_EQ(s.attribute(Key, 0).toInt(), 1);
    EXPECT_EQ(runs(s), (Runs{{0, 4}, {4, 7}, {7, 10}}));
    // Appending at the end takes the last character's.
    s = make();
    s.replaceCharacters(Range(9, 0), QStringLiteral("ZZ"));
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 6}, {6, 11}}));

    // Deleting a whole run joins equal neighbours.
    s = make();
    s.addAttribute(Key, 1, Range(6, 3));
    s.deleteCharacters(Range(3, 3));
    EXPECT_EQ(s.string(), QStringLiteral("aaaccc"));
    EXPECT_EQ(runs(s), (Runs{{0, 6}}));

    // Replacing with attributed text keeps both sides and its own runs.
    s = make();
    MutableAttributedString piece(QStringLiteral("xxyy"));
    piece.addAttribute(Key, 9, Range(0, 2));
    s.replaceCharacters(Range(2, 5), piece);
    EXPECT_EQ(s.string(), QStringLiteral("aaxxyycc"));
    EXPECT_EQ(runs(s), (Runs{{0, 2}, {2, 4}, {4, 6}, {6, 8}}));
    EXPECT_FALSE(s.attribute(Key, 5).isValid());
    EXPECT_EQ(s.attribute(Key, 6).toInt(), 3);

    // Inserted text equal to a neighbour merges with it.
    s = make();
    s.insert(AttributedString(QStringLiteral("--"), Attributes{{Key, 2}}), 6);
    EXPECT_EQ(runs(s), (Runs{{0, 3}, {3, 8}, {8, 11}}));

    // Deleting everything leaves an empty text without runs; typing then has no attributes.
    s = make();
    s.deleteCharacters(Range(0, 9));
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.runCount(), 0);
    s.replaceCharacters(Range(0, 0), QStringLiteral("new"));
    EXPECT_TRUE(s.attributes(0).isEmpty());

    // Out-of-range ranges are clamped.
    s = make();
    s.replaceCharacters(Range(7, 100), QStringLiteral("!"));
    EXPECT_EQ(s.string(), QStringLiteral("aaabbbc!"));
    s.replaceCharacters(Range(-5, 6), QStringLiteral(""));
    EXPECT_EQ(s.string(), QStringLiteral("aabbbc!"));
    s.replaceCharacters(Range(Range::NotFound, 5), QStringLiteral("?"));
    EXPECT_EQ(s.string(), QStringLiteral("aabbbc!?"));
}

TEST(AttributedString, SelfInsertionAndCopies)
{
    MutableAttributedString s(QStringLiteral("ab"), Attributes{{Key, 1}});
    const AttributedString before = s;
    s.append(s);
    EXPECT_EQ(s.string(), QStringLiteral("abab"));
    EXPECT_EQ(s.runCount(), 1);
    // The earlier copy keeps its contents.
    EXPECT_EQ(before.string(), QStringLiteral("ab"));
    s.replaceCharacters(Range(1, 2), s.string());
    EXPECT_EQ(s.string(), QStringLiteral("aababb"));
    s.setAttributedString(AttributedString(QStringLiteral("z")));
    EXPECT_EQ(s, AttributedString(QStringLiteral("z")));
}

TEST(AttributedString, SubstringAndEquality)
{
    MutableAttributedString s(QStringLiteral("0123456789"));
    s.addAttribute(Key, 1, Range(2, 3));
    AttributedString sub = s.attributedSubstring(Range(3, 4));
    EXPECT_EQ(sub.string(), QStringLiteral("3456"));
    EXPECT_EQ(runs(sub), (Runs{{0, 2}, {2, 4}}));
    EXPECT_EQ(sub.attribute(Key, 1).toInt(), 1);
    EXPECT_TRUE(s.attributedSubstring(Range(20, 3)).isEmpty());

    MutableAttributedString t(QStringLiteral("3456"));
    t.addAttribute(Key, 1, Range(0, 2));
    EXPECT_EQ(sub, t);
    t.addAttribute(Key, 2, Range(0, 1));
    EXPECT_NE(sub, t);
    EXPECT_NE(AttributedString(QStringLiteral("a")), AttributedString(QStringLiteral("b")));
}

namespace {

class RecordingString : public MutableAttributedString {
public:
    struct Edit { unsigned mask; Range range; int delta; };
    std::vector<Edit> edits;

protected:
    void edited(unsigned mask, Range range, int delta) override { edits.push_back({mask, range, delta}); }
};

}  // namespace

TEST(AttributedString, EditNotifications)
{
    RecordingString s;
    s.append(QStringLiteral("hello"), Attributes{});
    s.replaceCharacters(Range(1, 3), QStringLiteral("ipp"));
    s.deleteCharacters(Range(0, 2));
    s.addAttribute(Key, 1, Range(1, 2));
    ASSERT_EQ(s.edits.size(), 4u);
    EXPECT_EQ(s.edits[0].range, Range(0, 5));
    EXPECT_EQ(s.edits[0].delta, 5);
    EXPECT_EQ(s.edits[1].mask, unsigned(MutableAttributedString::EditedCharacters));
    EXPECT_EQ(s.edits[1].range, Range(1, 3));
    EXPECT_EQ(s.edits[1].delta, 0);
    EXPECT_EQ(s.edits[2].range, Range(0, 0));
    EXPECT_EQ(s.edits[2].delta, -2);
    EXPECT_EQ(s.edits[3].mask, unsigned(MutableAttributedString::EditedAttributes));
    EXPECT_EQ(s.edits[3].range, Range(1, 2));
    s.beginEditing();
    s.beginEditing();
    EXPECT_EQ(s.editingDepth(), 2);
    s.endEditing();
    s.endEditing();
    s.endEditing();
    EXPECT_EQ(s.editingDepth(), 0);
}
