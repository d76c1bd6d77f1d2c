// Attribute values, dictionaries, paragraph styles, lists and blocks.
#include "platform/text/AttributedString.h"
#include "platform/text/ImageDecoding.h"

#include "Printers.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(AttributeValue, KindsAndConversions)
{
    EXPECT_FALSE(AttributeValue().isValid());
    EXPECT_EQ(AttributeValue(3).type(), AttributeValue::Int);
    // 2^40 does not fit in 32 bits, so this fails if an integer is narrowed on its way in or out.
    EXPECT_EQ(AttributeValue(qint64(1) << 40).toInt(), qint64(1) << 40);
    EXPECT_EQ(AttributeValue(2.5).type(), AttributeValue::Double);
    EXPECT_EQ(AttributeValue(true).type(), AttributeValue::Bool);
    // A C string is a string, not a Boolean; a Qt colour name is a colour, not an integer.
    EXPECT_EQ(AttributeValue("PAGE").type(), AttributeValue::String);
    EXPECT_EQ(AttributeValue(Qt::red).type(), AttributeValue::Color);
    EXPECT_EQ(AttributeValue(Qt::red).toColor(), QColor(Qt::red));

    // Fractions are cut towards zero, not rounded or floored: 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(AttributeValue(2.9).toInt(), 2);
    EXPECT_EQ(AttributeValue(-2.9).toInt(), -2);
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so toInt must
    // settle both itself: NaN reads as 0 and 1e300 stops at the largest qint64.
    EXPECT_EQ(AttributeValue(std::nan("")).toInt(), 0);
    EXPECT_EQ(AttributeValue(1e300).toInt(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(AttributeValue(true).toInt(), 1);
    EXPECT_EQ(AttributeValue(7).toDouble(), 7.0);
    EXPECT_TRUE(AttributeValue(7).toBool());
    // The argument is the fallback for a kind that has no integer reading. Text is not parsed, and
    // in the same way a number is not turned into text below.
    EXPECT_EQ(AttributeValue("x").toInt(-1), -1);
    EXPECT_EQ(AttributeValue(3).toString(), QString());
    EXPECT_FALSE(AttributeValue(3).toColor().isValid());

    // Links may be URLs or strings.
    const QUrl url(QStringLiteral("https://exemple.fr/a"));
    EXPECT_EQ(AttributeValue(url).toString(), url.toString());
    EXPECT_EQ(AttributeValue(url.toString()).toUrl(), url);

    // Typed accessors on the wrong kind give neutral values.
    EXPECT_EQ(AttributeValue(3).paragraphStyle(), ParagraphStyle::defaultStyle());
    EXPECT_EQ(AttributeValue(3).attachment(), nullptr);
    EXPECT_EQ(AttributeValue(3).toObject(), nullptr);
    // A null pointer makes an invalid value, which a dictionary treats as an absent key; an
    // attachment attribute that is present therefore never holds null when built this way.
    EXPECT_EQ(AttributeValue(std::shared_ptr<TextAttachment>()).type(), AttributeValue::Invalid);
}

TEST(AttributeValue, EqualityAndHash)
{
    // Width does not matter, since both are stored as Int, but the kind does: 1, 1.0, true and "1"
    // are four different values even where they convert to the same number.
    EXPECT_EQ(AttributeValue(1), AttributeValue(qint64(1)));
    EXPECT_NE(AttributeValue(1), AttributeValue(1.0));
    EXPECT_NE(AttributeValue(1), AttributeValue(true));
    EXPECT_NE(AttributeValue(QStringLiteral("1")), AttributeValue(1));
    // Invalid values equal each other, so two absent keys compare equal when read.
    EXPECT_EQ(AttributeValue(), AttributeValue());
    EXPECT_EQ(AttributeValue(FontDescriptor("Calibri", 11, true)), AttributeValue(FontDescriptor("Calibri", 11, true)));
    EXPECT_NE(AttributeValue(FontDescriptor("Calibri", 11, true)), AttributeValue(FontDescriptor("Calibri", 11)));

    ParagraphStyle a;
    a.headIndent = 36;
    a.tabStops = {TextTab(TextAlignment::Left, 18)};
    ParagraphStyle b = a;
    EXPECT_EQ(AttributeValue(a), AttributeValue(b));
    // Equal values must hash alike or a hash lookup would miss them. Unequal values are only
    // required to compare unequal, so their hashes are not checked.
    EXPECT_EQ(AttributeValue(a).hash(), AttributeValue(b).hash());
    // b is set back to a before each later change, so every inequality is caused by one field
    // alone: the tab's location, then its alignment, then the paragraph's alignment.
    b.tabStops[0].location = 18.5;
    EXPECT_NE(AttributeValue(a), AttributeValue(b));
    b = a;
    b.tabStops[0].alignment = TextAlignment::Right;
    EXPECT_NE(a, b);
    b = a;
    b.alignment = TextAlignment::Left;  // Left is not Natural
    EXPECT_NE(a, b);
    EXPECT_EQ(ParagraphStyle(), ParagraphStyle::defaultStyle());

    EXPECT_EQ(qHash(FontDescriptor("A", 3)), qHash(FontDescriptor("A", 3)));
}

TEST(Attributes, Dictionary)
{
    Attributes a{{Attr::Font, FontDescriptor("Calibri", 11)}, {QStringLiteral("vl.champ"), "PAGE"}};
    EXPECT_EQ(a.size(), 2);
    Attributes b = a;
    // A copy points to the same storage; the insert below gives b another one and leaves a with
    // its two keys.
    EXPECT_TRUE(a.isSharedWith(b));
    b.insert(Attr::ForegroundColor, QColor(Qt::blue));
    EXPECT_EQ(a.size(), 2);  // the copy changed alone
    EXPECT_NE(a, b);
    // without and with return a new dictionary and leave their object alone, which is why b still
    // has its colour in the next check.
    EXPECT_EQ(b.without(Attr::ForegroundColor), a);
    EXPECT_EQ(a.with(Attr::ForegroundColor, QColor(Qt::blue)), b);
    // Inserting an invalid value removes the key; absent keys read as invalid.
    b.insert(Attr::ForegroundColor, AttributeValue());
    // Taking the added key out leads back to a dictionary equal to the first, whatever changes lie
    // between.
    EXPECT_EQ(a, b);
    EXPECT_FALSE(b.value(Attr::Link).isValid());
    EXPECT_FALSE(Attributes(Attributes::Map{{Attr::Link, AttributeValue()}}).contains(Attr::Link));

    Attributes c{{Attr::Font, FontDescriptor("Cambria", 9)}};
    // The argument wins where both have the key, so Cambria replaces Calibri, while vl.champ,
    // which c lacks, is kept from a.
    const Attributes m = a.mergedWith(c);
    EXPECT_EQ(m.value(Attr::Font).font().family, QStringLiteral("Cambria"));
    EXPECT_EQ(m.value(QStringLiteral("vl.champ")).toString(), QStringLiteral("PAGE"));
    // Building again from the plain map must give the same hash, so the hash depends on the pairs
    // and not on how the dictionary was made.
    EXPECT_EQ(qHash(a), qHash(Attributes(a.map())));
}

TEST(TextList, Markers)
{
    struct Case { QString format; int item; QString expected; };
    // Alpha and latin differ after z. Alpha counts like spreadsheet columns: 27 = 26 + 1 gives aa
    // and 28 = 26 + 2 gives AB. Latin repeats one letter: 28 is the second letter in its second
    // round, so bb. Roman numerals have no zero, so 0 falls back to digits, as does a placeholder
    // nobody knows. A format without braces comes back as it is.
    const Case cases[] = {
        {TextList::MarkerDecimal, 3, QStringLiteral("3")},
        {QStringLiteral("{decimal}."), 12, QStringLiteral("12.")},
        {QStringLiteral("({lower-alpha})"), 1, QStringLiteral("(a)")},
        {TextList::MarkerLowercaseAlpha, 27, QStringLiteral("aa")},
        {TextList::MarkerUppercaseAlpha, 28, QStringLiteral("AB")},
        {TextList::MarkerLowercaseLatin, 28, QStringLiteral("bb")},
        {TextList::MarkerLowercaseRoman, 4, QStringLiteral("iv")},
        {TextList::MarkerUppercaseRoman, 1994, QStringLiteral("MCMXCIV")},
        {TextList::MarkerUppercaseRoman, 0, QStringLiteral("0")},
        {TextList::MarkerOctal, 8, QStringLiteral("10")},
        {TextList::MarkerUppercaseHexadecimal, 255, QStringLiteral("FF")},
        {TextList::MarkerDisc, 5, QStringLiteral("\u2022")},
        {QStringLiteral("{unknown}"), 5, QStringLiteral("5")},
        {QStringLiteral("plain"), 5, QStringLiteral("plain")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextList(c.format).marker(c.item), c.expected) << c.format.toStdString();
    // Only the placeholder decides whether a list is a bullet; the text around the braces is left
    // out of placeholder() too.
    EXPECT_TRUE(TextList(TextList::MarkerCircle).isBullet());
    EXPECT_FALSE(TextList(QStringLiteral("{decimal}.")).isBullet());
    EXPECT_EQ(TextList(QStringLiteral("{decimal}.")).placeholder(), QStringLiteral("decimal"));
    EXPECT_EQ(TextList().startingItemNumber(), 1);
}

TEST(TextList, LabelsShowTheNumbersTheirPatternAsksFor)
{
    // A list of three levels as a received document defines it: "%1.", "%1.%2." and, beyond
    // the lists a paragraph has, what the outermost list's levels say.
    auto un = std::make_shared<TextList>(QStringLiteral("{decimal}."));
    un->setLabelPattern(QStringLiteral("%1."));
    // Each level gives a format, a label pattern and a starting number. Only the outermost list
    // carries them, and label() turns to them for levels deeper than the lists it is given. The
    // third starts at 4 so that its number can be told from a default of 1.
    un->setLevels({{QStringLiteral("{decimal}."), QStringLiteral("%1."), 1},
                   {QStringLiteral("{lower-alpha}."), QStringLiteral("%1.%2)"), 1},
                   {QStringLiteral("{upper-roman}."), QStringLiteral("%3"), 4}});
    auto deux = std::make_shared<TextList>(QStringLiteral("{lower-alpha}."));
    deux->setLabelPattern(QStringLiteral("%1.%2)"));
    auto puce = std::make_shared<TextList>(TextList::MarkerDisc);
    puce->setLabelPattern(QStringLiteral("\u2013"));
    auto sansMotif = std::make_shared<TextList>(QStringLiteral("({lower-roman})"));
    struct Case {
        const char *name;
        QList<std::shared_ptr<TextList>> lists;
        QList<int> numbers;
        QString expected;
    };
    // Makes a decimal list that differs from the others only by its pattern, for the cases that
    // test how patterns are read.
    auto avec = [](const QString &pattern) {
        auto l = std::make_shared<TextList>(QStringLiteral("{decimal}"));
        l->setLabelPattern(pattern);
        return l;
    };
    // %n stands for the number of level n in that level's format, without the format's own
    // punctuation: {2, 3} under "%1.%2)" gives 2, then c. In "%2-%3-%5" the lists give 7, the
    // third defined level its start of 4 as IV, and the fifth, defined nowhere, 1. There is no
    // escape for a percent sign: in "%%1" the first stays and %1 becomes 5.
    const Case cases[] = {
        {"own number", {un}, {3}, QStringLiteral("3.")},
        {"numbers above in their formats", {un, deux}, {2, 3}, QStringLiteral("2.c)")},
        {"a level past the lists", {un, avec(QStringLiteral("%2-%3-%5"))}, {1, 7}, QStringLiteral("7-IV-1")},
        {"no number yet: the start", {un, deux}, {}, QStringLiteral("1.a)")},
        {"a bullet's pattern is its bullet", {un, puce}, {1, 9}, QStringLiteral("\u2013")},
        {"without pattern, the marker", {un, sansMotif}, {1, 4}, QStringLiteral("(iv)")},
        {"a percent sign not before a digit stays", {avec(QStringLiteral("%%1 %x"))}, {5}, QStringLiteral("%5 %x")},
        {"a level numbered none shows nothing", {std::make_shared<TextList>(QStringLiteral("{none}")), avec(QStringLiteral("%1.%2"))},
         {1, 2}, QStringLiteral(".2")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextList::label(c.lists, c.numbers), c.expected) << c.name;
    // number() gives the bare number without the full stop of the format, which is what a pattern
    // needs to put its own punctuation around it.
    EXPECT_EQ(TextList(QStringLiteral("{lower-roman}.")).number(4), QStringLiteral("iv"));
    EXPECT_EQ(TextList(QStringLiteral("{none}")).number(4), QString());
}

TEST(TextBlock, SettingsAndResolution)
{
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(3);
    table->setLayoutAlgorithm(TextTable::FixedLayout);
    table->setCollapsesBorders(true);
    // Of the four numbers, the second and fourth are the row span and the column span, as the
    // checks below read them back.
    TextTableBlock cell(table, 1, 2, 0, 3);
    cell.setContentWidth(50, TextBlock::Percentage);
    // Without an edge the width applies all round, so MaxY reads 5.4; the border below names MinX,
    // so MaxX stays at zero.
    cell.setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
    cell.setWidth(10, TextBlock::Percentage, TextBlock::Border, TextBlock::MinX);
    cell.setBorderColor(QColor(Qt::gray));
    // Set after the general colour, this replaces it on one edge only: MinY stays gray.
    cell.setBorderColor(QColor(Qt::red), TextBlock::MaxY);
    cell.setVerticalAlignment(TextBlock::Middle);

    EXPECT_EQ(cell.table(), table);
    EXPECT_EQ(cell.rowSpan(), 2);
    EXPECT_EQ(cell.columnSpan(), 3);
    EXPECT_EQ(cell.width(TextBlock::Padding, TextBlock::MaxY), 5.4);
    // Percentages are taken of the length passed in: 50 % of 300 is 150, and 10 % of 200 is 20. An
    // edge never set resolves to 0.
    EXPECT_EQ(cell.resolvedContentWidth(300), 150);
    EXPECT_EQ(cell.resolvedWidth(TextBlock::Border, TextBlock::MinX, 200), 20);
    EXPECT_EQ(cell.resolvedWidth(TextBlock::Border, TextBlock::MaxX, 200), 0);
    EXPECT_EQ(cell.borderColor(TextBlock::MinY), QColor(Qt::gray));
    EXPECT_EQ(cell.borderColor(TextBlock::MaxY), QColor(Qt::red));
    EXPECT_FALSE(cell.backgroundColor().isValid());

    // A copy keeps the pointer to the same table and all widths and colours, so its settings match
    // until one is changed; changing the copy does not touch the cell.
    TextTableBlock copy(cell);
    EXPECT_TRUE(copy.hasSameSettings(cell));
    copy.setVerticalAlignment(TextBlock::Bottom);
    EXPECT_FALSE(copy.hasSameSettings(cell));
    TextTableBlock otherTable(std::make_shared<TextTable>(*table), 1, 2, 0, 3);
    EXPECT_FALSE(TextTableBlock(otherTable).hasSameSettings(cell));

    ParagraphStyle p;
    // Blocks run from the outermost to the innermost. The copied cell still points to the same
    // table object, so lastTable() can be compared by pointer.
    p.textBlocks = {std::make_shared<TextBlock>(), std::make_shared<TextTableBlock>(cell)};
    EXPECT_TRUE(p.isInTable());
    EXPECT_EQ(p.lastTable(), table);
    // With the order turned round, isInTable() still finds the cell, since it looks at all the
    // blocks, while lastTableBlock() looks only at the last one.
    p.textBlocks = {std::make_shared<TextTableBlock>(cell), std::make_shared<TextBlock>()};
    EXPECT_TRUE(p.isInTable());
    EXPECT_EQ(p.lastTableBlock(), nullptr);  // the innermost block is a plain box
}

namespace {

// A green 4 × 3 picture as PNG bytes.
QByteArray pngVert()
{
    return testsupport::pngUni(4, 3, Qt::green);
}

}  // namespace

TEST(TextAttachment, ImageAndSize)
{
    const QByteArray png = pngVert();
    auto a = TextAttachment::create(png, QStringLiteral("public.png"));
    EXPECT_EQ(a->image().size(), QSize(4, 3));
    EXPECT_EQ(a->displaySize(), QSizeF(4, 3));
    // A size given by the caller wins over the picture's own 4 × 3 and does not need to keep its
    // proportions or scale.
    auto b = TextAttachment::create(png, {}, QSizeF(40, 30));
    EXPECT_EQ(b->displaySize(), QSizeF(40, 30));
    // The bytes begin like a PNG signature and then break off. A failed decode gives a display
    // size of 0 × 0, not the -1 × -1 of a default QSizeF, so layout code can add it up.
    auto broken = TextAttachment::create(QByteArray("\x89PNG garbage"));
    EXPECT_TRUE(broken->image().isNull());
    EXPECT_EQ(broken->displaySize(), QSizeF(0, 0));
}

namespace {

// The CRC-32 that PNG chunks use, computed bit by bit without a table: start from all ones, feed
// each byte in at the low end, and invert the result.
quint32 crc32(const QByteArray &octets)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : octets) {
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims another size (its pixel data stay those of 4 × 3).
QByteArray pngAnnoncant(quint32 largeur, quint32 hauteur)
{
    QByteArray png = pngVert();
    // Signature (8), IHDR length (4), "IHDR" (4), width and height (4 + 4), …, CRC after 13 bytes.
    auto ecrire = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    ecrire(16, largeur);
    ecrire(20, hauteur);
    // The checksum covers the chunk's type and its 13 bytes of data, 17 bytes from offset 12, and
    // sits right after them at 29. It must come after both sizes are written: with a stale one,
    // the header would be rejected as damaged before its size mattered.
    ecrire(29, crc32(png.mid(12, 17)));
    return png;
}

}  // namespace

TEST(TextAttachment, TypeOfEachImageFormat)
{
    // Names are matched whatever their case, and jpg and tif are aliases. A format without an
    // entry of its own, or none at all, gets the general image type.
    const std::pair<const char *, const char *> cas[] = {
        {"png", "public.png"},          {"PNG", "public.png"},           {"jpeg", "public.jpeg"},
        {"jpg", "public.jpeg"},         {"gif", "com.compuserve.gif"},   {"bmp", "com.microsoft.bmp"},
        {"tiff", "public.tiff"},        {"tif", "public.tiff"},          {"webp", "org.webmproject.webp"},
        {"svg", "public.image"},        {"", "public.image"}};
    for (const auto &[format, type] : cas)
        EXPECT_EQ(TextAttachment::typeForFormat(format), QString::fromLatin1(type)) << format;
}

TEST(ImageDecoding, PicturesBeyondTheAllocationLimitAreNotDecoded)
{
    // Whatever limit the process had (none here), decoding brings it down to its own.
    QImageReader::setAllocationLimit(0);
    QByteArray format;
    const quint64 avant = ImageDecoding::decodeCount();
    // Rewriting the header with its true size must still decode, which shows that the helper makes
    // valid files and that the later refusal is due to the size.
    EXPECT_EQ(ImageDecoding::decode(pngAnnoncant(4, 3), &format).size(), QSize(4, 3));
    EXPECT_EQ(format, QByteArray("png"));
    EXPECT_EQ(QImageReader::allocationLimit(), ImageDecoding::LimitMiB);
    // 30 000 × 30 000 pixels would need more than 3 GiB.
    EXPECT_TRUE(ImageDecoding::decode(pngAnnoncant(30000, 30000), &format).isNull());
    // format still names an earlier picture unless decode clears it, so a caller may pass the same
    // variable again after a failure.
    EXPECT_TRUE(ImageDecoding::decode(QByteArray(), &format).isNull());
    EXPECT_TRUE(format.isEmpty());
    // Calls are counted, not successes: the good picture, the oversized one and the empty input
    // make three.
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 3);
    // Pictures in text go through the same limit.
    auto enorme = TextAttachment::create(pngAnnoncant(30000, 30000));
    EXPECT_TRUE(enorme->image().isNull());
    EXPECT_EQ(enorme->displaySize(), QSizeF(0, 0));
}

TEST(ImageDecoding, APictureHeldManyTimesIsDecodedOnceAndGoesWithItsLastHolder)
{
    QImage vraie(40, 30, QImage::Format_RGB32);
    vraie.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here.
    ASSERT_TRUE(vraie.save(&tampon, "PNG"));
    const quint64 avant = ImageDecoding::decodeCount();
    std::vector<TextAttachmentPtr> copies;
    // This constructor copies the bytes, so the attachments hold separate buffers with equal
    // content; sharing must go by content, not by address. The differing display sizes must not
    // split it either.
    for (int i = 0; i < 50; ++i)
        copies.push_back(TextAttachment::create(QByteArray(png.constData(), png.size()), {}, QSizeF(10 + i, 10)));
    const QImage premiere = copies.front()->image();
    ASSERT_EQ(premiere.size(), QSize(40, 30));
    // constBits() does not detach, so equal addresses prove that the pixels themselves are shared,
    // not merely equal.
    for (const TextAttachmentPtr &c : copies)
        EXPECT_EQ(c->image().constBits(), premiere.constBits()) << "the same pixels, once in memory";
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 1);

    // Once every holder is gone, nothing is kept: the next one decodes again.
    std::shared_ptr<const QImage> tenue = ImageDecoding::decodeShared(png);
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 1);
    // Both kinds of holder have to go before the picture is forgotten. premiere is still alive,
    // but a plain QImage keeps only its pixels and does not count as a holder, so the next
    // attachment decodes afresh.
    copies.clear();
    tenue.reset();
    EXPECT_EQ(TextAttachment::create(png)->image().size(), QSize(40, 30));
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 2);
    // Bytes that are no picture are shared as a null image.
    EXPECT_TRUE(ImageDecoding::decodeShared(QByteArray("rien"))->isNull());
}

TEST(AttributeValue, LiteralsAndSizes)
{
    EXPECT_EQ(AttributeValue(u"PAGE"), AttributeValue(QStringLiteral("PAGE")));
    // An unsigned size must be accepted without a cast and land in the signed Int kind.
    EXPECT_EQ(AttributeValue(size_t(5)).toInt(), 5);
    EXPECT_EQ(AttributeValue(1.5f).type(), AttributeValue::Double);
    // Any pointer converts to bool in C++, so without a guard the address of a colour would
    // quietly become a Boolean value. These checks fail at compile time if such a constructor
    // becomes usable.
    static_assert(!std::is_constructible_v<AttributeValue, const QColor *>);
    static_assert(!std::is_constructible_v<AttributeValue, int *>);
}
