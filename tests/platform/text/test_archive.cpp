// Storing attributed text and reading it back, including damaged and hostile archives.
#include "platform/text/TextArchive.h"

#include "Printers.h"

#include <QCborArray>
#include <QCborMap>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// An attribute value of a kind the archive has no form for, used to make encoding fail.
class Unstorable : public AttributeObject {
public:
    // The pointer form of dynamic_cast gives null for another type, so two Unstorable objects
    // compare equal whatever their address. The constant hash follows from that, since equal
    // values must hash alike.
    bool isEqual(const AttributeObject &o) const override { return dynamic_cast<const Unstorable *>(&o); }
    size_t hash() const override { return 1; }
};

// A 2 × 1 table whose first cell holds two paragraphs, then a list paragraph and an image.
MutableAttributedString sample(std::shared_ptr<TextTable> *tableOut = nullptr)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    table->setCollapsesBorders(true);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    auto c0 = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    c0->setContentWidth(120);
    c0->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
    // 0.62 has no exact 8-bit form: QColor keeps 16 bits per component, about 40632 here, while
    // the nearest 8-bit value, 158, widens to 40606. An archive that stored colours as 8-bit
    // components would fail the border colour check.
    c0->setBorderColor(QColor::fromRgbF(0.6f, 0.6f, 0.62f));
    c0->setBackgroundColor(QColor(250, 240, 200));
    c0->setVerticalAlignment(TextBlock::Middle);
    // Copying through make_shared gives a second object with its own address. Blocks are told
    // apart by address, so p0 and p1 stay in different cells although their settings match.
    auto c1 = std::make_shared<TextTableBlock>(*c0);  // same fields, another cell
    auto list = std::make_shared<TextList>(QStringLiteral("{decimal}."), TextList::PrependEnclosingMarker, 3);
    list->setLabelPattern(QStringLiteral("Art. %1"));
    list->setLevels({{QStringLiteral("{decimal}."), QStringLiteral("Art. %1"), 3}, {QStringLiteral("{lower-alpha}."), QStringLiteral("%1.%2"), 1}});

    ParagraphStyle p0, p1, pl;
    p0.textBlocks = {c0};
    p0.alignment = TextAlignment::Justified;
    p0.tabStops = {TextTab(TextAlignment::Right, 100.5, QVariantMap{{QStringLiteral("columnTerminators"), QStringLiteral(",")}})};
    p1.textBlocks = {c1};
    pl.textLists = {list};
    pl.headIndent = 36;
    pl.pageBreakBefore = true;
    pl.tabStops = {TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36)};

    MutableAttributedString s;
    const Attributes base{{Attr::Font, FontDescriptor("Calibri", 11, true, false)},
                          {Attr::ForegroundColor, QColor(10, 20, 30)},
                          {QStringLiteral("vl.styleParagraphe"), QStringLiteral("Normal")}};
    // Offsets count UTF-16 units: "un" fills 0–2, "deux" 3–7, "trois" 8–13, the list item 14–19,
    // the image 20 and "lien" 21–24. The tests look up attributes by these numbers, so changing a
    // text here means changing the indices there.
    s.append(QStringLiteral("un\n"), base.with(Attr::ParagraphStyle, p0));
    s.append(QStringLiteral("deux\n"), base.with(Attr::ParagraphStyle, p0).with(Attr::UnderlineStyle, Underline::Double));
    s.append(QStringLiteral("trois\n"), base.with(Attr::ParagraphStyle, p1));
    s.append(QStringLiteral("\titem\n"), base.with(Attr::ParagraphStyle, pl).with(QStringLiteral("vl.marqueListe"), true));
    auto img = std::make_shared<TextAttachment>(QByteArray("\x89PNG\r\n\x1a\n..."), QStringLiteral("public.png"), QSizeF(40, 30));
    img->rotation = 30;
    s.append(QStringLiteral("\uFFFC"), Attributes{{Attr::Attachment, TextAttachmentPtr(img)}, {Attr::BaselineOffset, -1.5}});
    // Components outside 0–1 make QColor switch to its extended RGB form, which an integer
    // encoding could not carry. The link also holds a non-ASCII letter, and the last key an
    // integer that must not come back as another kind of number.
    s.append(QStringLiteral("lien"), Attributes{{Attr::Link, QUrl(QStringLiteral("https://exemple.fr/é?x=1"))},
                                              {Attr::BackgroundColor, QColor::fromRgbF(1.2f, -0.1f, 0.5f)},
                                              {QStringLiteral("vl.appelNote"), 7}});
    if (tableOut)
        *tableOut = table;
    return s;
}

}  // namespace

// Encodes the sample, decodes it and checks values, then which objects are shared, then that a
// second encoding is stable. The ASSERT lines guard the dereferences that follow them.
TEST(TextArchive, RoundTripKeepsValuesAndIdentity)
{
    const MutableAttributedString s = sample();
    QString error;
    const auto bytes = TextArchive::encode(s, &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const auto back = TextArchive::decode(*bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->string(), s.string());
    EXPECT_EQ(back->runCount(), s.runCount());

    // Shared objects come back as new objects, so compare through their fields…
    const ParagraphStyle &a0 = back->attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    const ParagraphStyle &a1 = back->attribute(Attr::ParagraphStyle, 4).paragraphStyle();
    const ParagraphStyle &b = back->attribute(Attr::ParagraphStyle, 9).paragraphStyle();
    // … and identity is kept among them: both paragraphs of the first cell share one block,
    // the second cell is another block of the same table.
    ASSERT_NE(a0.lastTableBlock(), nullptr);
    // Compares pointers, not fields: a decoder that rebuilt the block for each run would pass the
    // field checks but split one cell into two.
    EXPECT_EQ(a0.lastTableBlock(), a1.lastTableBlock());
    EXPECT_NE(a0.lastTableBlock(), b.lastTableBlock());
    EXPECT_EQ(a0.lastTable(), b.lastTable());
    EXPECT_TRUE(a0.lastTableBlock()->hasSameSettings(*b.lastTableBlock()));
    const auto &orig = s.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    EXPECT_EQ(a0.alignment, TextAlignment::Justified);
    EXPECT_EQ(a0.tabStops, orig.tabStops);
    const auto cell = a0.lastTableBlock();
    EXPECT_EQ(cell->contentWidth(), 120);
    EXPECT_EQ(cell->width(TextBlock::Padding, TextBlock::MaxY), 5.4);
    // Compared with the source colour rather than a literal, because the fractional components are
    // rounded when QColor stores them.
    EXPECT_EQ(cell->borderColor(TextBlock::MinX), orig.lastTableBlock()->borderColor(TextBlock::MinX));
    EXPECT_EQ(cell->backgroundColor(), QColor(250, 240, 200));
    EXPECT_EQ(cell->verticalAlignment(), TextBlock::Middle);
    EXPECT_EQ(a0.lastTable()->numberOfColumns(), 2);
    EXPECT_TRUE(a0.lastTable()->collapsesBorders());
    EXPECT_EQ(a0.lastTable()->layoutAlgorithm(), TextTable::FixedLayout);

    const ParagraphStyle &l = back->attribute(Attr::ParagraphStyle, 16).paragraphStyle();
    ASSERT_EQ(l.textLists.size(), 1);
    // The argument is the item number itself, not an offset from the starting number: 4 gives "4."
    // even though the list starts at 3.
    EXPECT_EQ(l.textLists[0]->marker(4), QStringLiteral("4."));
    EXPECT_EQ(l.textLists[0]->startingItemNumber(), 3);
    EXPECT_EQ(l.textLists[0]->listOptions(), unsigned(TextList::PrependEnclosingMarker));
    EXPECT_EQ(l.textLists[0]->labelPattern(), QStringLiteral("Art. %1"));
    EXPECT_EQ(l.textLists[0]->levels(),
              (QList<TextList::Level>{{QStringLiteral("{decimal}."), QStringLiteral("Art. %1"), 3},
                                      {QStringLiteral("{lower-alpha}."), QStringLiteral("%1.%2"), 1}}));
    EXPECT_EQ(l.headIndent, 36);
    EXPECT_TRUE(l.pageBreakBefore);
    EXPECT_FALSE(a0.pageBreakBefore);

    // Plain values compare equal directly.
    for (int i : {0, 4, 16, 20, 22}) {
        // The five indices fall in five of the six runs; the one left out is "trois", whose cell
        // is checked above.
        const Attributes x = s.attributes(i), y = back->attributes(i);
        for (auto it = x.begin(); it != x.end(); ++it) {
            // Styles holding blocks or lists, and attachments, compare by object identity, so
            // decoded ones can never equal the originals.
            if (it.key() == Attr::ParagraphStyle || it.key() == Attr::Attachment)
                continue;
            EXPECT_EQ(y.value(it.key()), it.value()) << it.key().toStdString() << " at " << i;
        }
        // The loop walks the original's keys only, so a key added by decoding would go unnoticed
        // without this comparison. It also covers the two keys skipped above.
        EXPECT_EQ(x.keys(), y.keys());
    }
    const auto att = back->attribute(Attr::Attachment, 20).attachment();
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(att->contents, s.attribute(Attr::Attachment, 20).attachment()->contents);
    EXPECT_EQ(att->bounds, QSizeF(40, 30));
    EXPECT_EQ(att->fileType, QStringLiteral("public.png"));
    EXPECT_EQ(att->rotation, 30);  // a turned picture copied and pasted stays turned

    // Encoding the decoded text gives the same bytes.
    EXPECT_EQ(TextArchive::encode(*back), bytes);
    // Empty text.
    EXPECT_EQ(TextArchive::decode(*TextArchive::encode(AttributedString()))->length(), 0);
}

// Encoding must fail as a whole rather than drop the value, and the message must name the
// attribute key so that the caller can tell which one is at fault.
TEST(TextArchive, ObjectValuesCannotBeStored)
{
    MutableAttributedString s(QStringLiteral("abc"));
    s.addAttribute(QStringLiteral("vl.insertion"), std::make_shared<Unstorable>(), Range(1, 1));
    QString error;
    EXPECT_FALSE(TextArchive::encode(s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("vl.insertion")));
}

TEST(TextArchive, DamagedAndHostileArchivesFail)
{
    const QByteArray good = *TextArchive::encode(sample());
    QString error;

    // Truncations and random corruption never crash; most fail.
    for (int cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE(TextArchive::decode(good.left(cut), &error)) << cut;
    // The fixed seed repeats the same corruptions on each run, so a crash can be reproduced. The
    // result is ignored because a changed byte may still leave a readable archive.
    QRandomGenerator rng(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = good;
        for (int k = 0; k < 3; ++k)
            bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
        (void)TextArchive::decode(bad, &error);
    }
    EXPECT_FALSE(TextArchive::decode(QByteArray("not cbor at all"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Deep nesting.
    QByteArray deep(100000, char(0x81));  // arrays of one element, nested
    // The integer 0 closes the innermost array, which makes the input complete CBOR, not merely a
    // truncated one.
    deep.append(char(0x00));
    EXPECT_FALSE(TextArchive::decode(deep, &error));

    // Parses the intact bytes again for each case, so that a change made for one case does not
    // leak into the next.
    auto base = [&] { return QCborValue::fromCbor(good).toMap(); };
    auto tryMap = [&](const QCborMap &m) { return TextArchive::fromCbor(m, &error); };

    // Wrong format name or version.
    QCborMap m = base();
    m[QStringLiteral("format")] = QStringLiteral("autre");
    EXPECT_FALSE(tryMap(m));
    m = base();
    m[QStringLiteral("version")] = 2;
    EXPECT_FALSE(tryMap(m));

    // Run lengths that do not add up, are zero, negative or huge.
    for (qint64 len : {qint64(0), qint64(-1), qint64(1) << 40}) {
        m = base();
        // The Qt CBOR containers are values, so toArray() and toMap() return copies. Each changed
        // level has to be written back into its parent, or the map under test would stay intact.
        QCborArray runs = m[QStringLiteral("runs")].toArray();
        QCborArray first = runs[0].toArray();
        first[0] = len;
        runs[0] = first;
        m[QStringLiteral("runs")] = runs;
        EXPECT_FALSE(tryMap(m)) << len;
    }
    m = base();
    QCborArray runs = m[QStringLiteral("runs")].toArray();
    // Dropping the run of "lien" leaves lengths adding up to 21 for a text of 25 units.
    runs.removeLast();
    m[QStringLiteral("runs")] = runs;
    EXPECT_FALSE(tryMap(m));

    // A value referring to an object that does not exist, or to an object of another kind.
    for (qint64 index : {qint64(-1), qint64(999), qint64(0)}) {
        QCborMap r;
        r[QStringLiteral("x")] = QCborArray{QStringLiteral("a"), index};  // object 0 is a table, not an image
        m = base();
        runs = m[QStringLiteral("runs")].toArray();
        QCborArray first = runs[0].toArray();
        // Only the attribute map at position 1 is replaced. The length at position 0 stays right,
        // so the refusal comes from the reference.
        first[1] = r;
        runs[0] = first;
        m[QStringLiteral("runs")] = runs;
        EXPECT_FALSE(tryMap(m)) << index;
    }

    // A cell whose table comes after it, or is itself.
    m = base();
    QCborArray objects = m[QStringLiteral("objects")].toArray();
    QCborMap cell = objects[1].toMap();
    // The case relies on the encoder placing the table at 0 and its first cell at 1. If that order
    // changes, this stops the test before it edits the wrong object.
    ASSERT_EQ(cell[QStringLiteral("kind")].toString(), QStringLiteral("cell"));
    // 1 is the cell's own position in the object list.
    cell[QStringLiteral("table")] = 1;
    objects[1] = cell;
    m[QStringLiteral("objects")] = objects;
    EXPECT_FALSE(tryMap(m));

    // Non-finite numbers.
    m = base();
    runs = m[QStringLiteral("runs")].toArray();
    QCborArray first = runs[0].toArray();
    QCborMap attrs = first[1].toMap();
    // CBOR can represent NaN, so parsing alone does not stop it; the check belongs to the step
    // from CBOR to text.
    attrs[QStringLiteral("kern")] = QCborArray{QStringLiteral("d"), std::nan("")};
    first[1] = attrs;
    runs[0] = first;
    m[QStringLiteral("runs")] = runs;
    EXPECT_FALSE(tryMap(m));

    // Huge grid numbers are clamped, not trusted.
    m = base();
    objects = m[QStringLiteral("objects")].toArray();
    cell = objects[1].toMap();
    cell[QStringLiteral("rowSpan")] = qint64(1) << 50;
    objects[1] = cell;
    m[QStringLiteral("objects")] = objects;
    const auto clamped = tryMap(m);
    ASSERT_TRUE(clamped) << error.toStdString();
    // The low 32 bits of 2^50 are all zero, so narrowing to int before clamping would give 0
    // instead of the limit of 100000.
    EXPECT_EQ(clamped->attribute(Attr::ParagraphStyle, 0).paragraphStyle().lastTableBlock()->rowSpan(), 100000);

    // Oversized input is refused before parsing.
    EXPECT_FALSE(TextArchive::decode(QByteArray(TextArchive::MaximumArchiveSize + 1, '\0'), &error));
}
