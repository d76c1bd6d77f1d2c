/*
 * Turns an AttributedString into a CBOR tree or bytes and back. toCbor() walks the runs with one
 * Encoder, which writes simple values in place but puts blocks, lists and attachments in a table
 * of objects, referred to by index, so that an object shared by several runs is shared again after
 * reading. fromCbor() works in the opposite order: the Decoder builds that table first, then the
 * runs pick from it. A problem found at any depth is thrown as a Failure, which the conversion
 * functions turn into an empty optional and a message.
 */
#include "platform/text/TextArchive.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <cmath>
#include <unordered_map>

namespace {

// fromCbor() compares this name exactly, so changing it makes archives already written unreadable.
const QString FormatName = QStringLiteral("velmora.texte");
// Readers accept this number alone, neither lower nor higher. Raising it therefore also needs a
// decision in fromCbor() about archives of the previous number.
constexpr int FormatVersion = 1;
// Checked before the decoder sizes its three vectors, each as long as the object list.
constexpr qsizetype MaximumObjects = 1'000'000;
// Upper bound for rows, columns, spans and header rows when reading; larger numbers are lowered to
// it rather than refused.
constexpr qint64 MaximumGrid = 100'000;

// Carries the reason only, without a final full stop: the catching function puts it inside a whole
// sentence. It must not leave this file's public functions, which catch it by this type.
struct Failure {
    QString message;
};

// Being [[noreturn]], it lets functions that return a value end in a call to it, and callers may
// rely on the checked condition afterwards.
[[noreturn]] void fail(const QString &what)
{
    throw Failure{what};
}

QString k(const char *s) { return QString::fromLatin1(s); }

// --------------------------------------------------------------------------------------------
// Encoding

class Encoder {
public:
    // The table of objects. An entry's position is its reference number, so entries may be added
    // at the end but not moved or removed.
    QCborArray objects;

    // Writes a tagged array in one of three shapes that Decoder::colour() tells apart: "c0" for an
    // invalid colour, "cx" with four floating-point components, "c" with four 16-bit ones. Opaque
    // red becomes ["c", 65535, 0, 0, 65535].
    QCborValue colour(const QColor &c)
    {
        if (!c.isValid())
            return QCborArray{k("c0")};
        // Extended components may lie below 0 or above 1, which 16-bit integers cannot hold, so
        // they are written as doubles.
        if (c.spec() == QColor::ExtendedRgb) {
            float r, g, b, a;
            c.getRgbF(&r, &g, &b, &a);
            return QCborArray{k("cx"), double(r), double(g), double(b), double(a)};
        }
        // Colours of other kinds, HSV for instance, are converted to RGB here and come back as
        // RGB.
        const QRgba64 v = c.rgba64();
        return QCborArray{k("c"), v.red(), v.green(), v.blue(), v.alpha()};
    }

    // Writes what plain blocks, tables and cells have in common. The arrays are positional: an
    // entry's place is the numeric value of its Dimension, Layer or Edge, so renumbering those
    // enums would change the meaning of stored archives.
    void blockFields(const TextBlock &b, QCborMap &m)
    {
        QCborArray dims;
        for (int d = 0; d < 6; ++d)
            dims.append(QCborArray{b.value(TextBlock::Dimension(d)), int(b.valueType(TextBlock::Dimension(d)))});
        m[k("dims")] = dims;
        QCborArray layers;
        for (int l = 0; l < 3; ++l) {
            QCborArray edges;
            for (int e = 0; e < 4; ++e)
                edges.append(QCborArray{b.width(TextBlock::Layer(l), TextBlock::Edge(e)),
                                        int(b.widthValueType(TextBlock::Layer(l), TextBlock::Edge(e)))});
            layers.append(edges);
        }
        m[k("layers")] = layers;
        QCborArray borders;
        for (int e = 0; e < 4; ++e)
            borders.append(colour(b.borderColor(TextBlock::Edge(e))));
        m[k("borderColors")] = borders;
        m[k("background")] = colour(b.backgroundColor());
        m[k("valign")] = int(b.verticalAlignment());
    }

    // Returns the index of the object at p, calling make only the first time that address is seen.
    // The address is the identity, so p must stay alive as long as the encoder is in use: a new
    // object at a reused address would be taken for the old one.
    int object(const void *p, const std::function<QCborMap()> &make)
    {
        auto it = m_index.find(p);
        if (it != m_index.end())
            return it->second;
        // make() may itself add objects, as a cell does with its table. The index is therefore
        // taken after it: for the first cell of a new table, the table gets 0 and the cell 1; a
        // second cell gets 2 and refers to 0 again. The iterator found above is not reused, since
        // such additions can invalidate it.
        QCborMap m = make();
        const int i = int(objects.size());
        objects.append(m);
        m_index.emplace(p, i);
        return i;
    }

    // Stores a block of whichever kind and returns its index. The test for a cell and then for a
    // table picks the "kind" that tells the decoder what to build; a block that is neither is
    // written with the common fields alone.
    int block(const std::shared_ptr<TextBlock> &b)
    {
        if (!b)
            fail(k("bloc de texte vide"));
        return object(b.get(), [&] {
            QCborMap m;
            if (auto cell = std::dynamic_pointer_cast<TextTableBlock>(b)) {
                if (!cell->table())
                    fail(k("case sans tableau"));
                // Goes through block() so that cells of one table share one entry, stored before
                // them. Decoder::objects() refuses a cell whose table comes later.
                const int t = block(cell->table());
                m[k("kind")] = k("cell");
                m[k("table")] = t;
                m[k("row")] = cell->startingRow();
                m[k("rowSpan")] = cell->rowSpan();
                m[k("column")] = cell->startingColumn();
                m[k("columnSpan")] = cell->columnSpan();
            } else if (auto table = std::dynamic_pointer_cast<TextTable>(b)) {
                m[k("kind")] = k("table");
                m[k("columns")] = table->numberOfColumns();
                m[k("layout")] = int(table->layoutAlgorithm());
                m[k("collapses")] = table->collapsesBorders();
                m[k("hidesEmpty")] = table->hidesEmptyCells();
                // Left out when there are none; the decoder reads a missing count as 0.
                if (table->headerRowCount() > 0)
                    m[k("headerRows")] = table->headerRowCount();
            } else {
                m[k("kind")] = k("block");
            }
            // Called on the base class, so the three kinds store these fields under the same
            // names.
            blockFields(*b, m);
            return m;
        });
    }

    // Lists are shared like blocks: paragraphs holding the same TextList refer to one entry, and
    // so still belong to one list after reading.
    int list(const std::shared_ptr<TextList> &l)
    {
        if (!l)
            fail(k("liste vide"));
        return object(l.get(), [&] {
            QCborMap m{{k("kind"), k("list")},
                       {k("format"), l->markerFormat()},
                       {k("options"), qint64(l->listOptions())},
                       {k("start"), l->startingItemNumber()}};
            // An absent pattern reads back as an empty string, and absent levels as an empty list.
            if (!l->labelPattern().isEmpty())
                m[k("pattern")] = l->labelPattern();
            if (!l->levels().isEmpty()) {
                QCborArray levels;
                for (const TextList::Level &level : l->levels())
                    levels.append(QCborArray{level.markerFormat, level.labelPattern, level.startingItemNumber});
                m[k("levels")] = levels;
            }
            return m;
        });
    }

    // The image bytes are stored once per attachment object, however many runs refer to it. Two
    // separate attachments with equal bytes are stored twice, since only addresses are compared.
    int attachment(const TextAttachmentPtr &a)
    {
        return object(a.get(), [&] {
            QCborMap m{{k("kind"), k("attachment")},
                       {k("contents"), a->contents},
                       {k("fileName"), a->fileName},
                       {k("fileType"), a->fileType},
                       {k("width"), a->bounds.width()},
                       {k("height"), a->bounds.height()}};
            if (a->rotation != 0)
                m.insert(k("rotation"), a->rotation);
            return m;
        });
    }

    // Writes only what differs from the defaults, so a default style gives an empty map. Each
    // omission must match the fallback in Decoder::paragraph(); changing a default on one side
    // alone would alter the styles read back.
    QCborMap paragraph(const ParagraphStyle &p)
    {
        QCborMap m;
        auto num = [&](const char *key, double v) {
            if (v != 0)
                m[k(key)] = v;
        };
        // Natural is the value left out, not 0: 0 is Left and must be written. The same holds for
        // the writing direction, where 0 means left to right.
        if (p.alignment != TextAlignment::Natural)
            m[k("align")] = int(p.alignment);
        num("head", p.headIndent);
        num("first", p.firstLineHeadIndent);
        num("tail", p.tailIndent);
        num("after", p.paragraphSpacing);
        num("before", p.paragraphSpacingBefore);
        num("multiple", p.lineHeightMultiple);
        num("minLine", p.minimumLineHeight);
        num("maxLine", p.maximumLineHeight);
        num("lineSpacing", p.lineSpacing);
        num("tabInterval", p.defaultTabInterval);
        num("hyphenation", p.hyphenationFactor);
        if (!p.tabStops.isEmpty()) {
            QCborArray tabs;
            for (const TextTab &t : p.tabStops) {
                // A tab is [alignment, location], with the options as a third entry only when
                // there are some.
                QCborArray one{int(t.alignment), t.location};
                if (!t.options.isEmpty())
                    one.append(QCborMap::fromVariantMap(t.options));
                tabs.append(one);
            }
            m[k("tabs")] = tabs;
        }
        if (!p.textBlocks.isEmpty()) {
            QCborArray blocks;
            // Keeps the order, outermost first, on which lastTableBlock() depends.
            for (const auto &b : p.textBlocks)
                blocks.append(block(b));
            m[k("blocks")] = blocks;
        }
        if (!p.textLists.isEmpty()) {
            QCborArray lists;
            for (const auto &l : p.textLists)
                lists.append(list(l));
            m[k("lists")] = lists;
        }
        if (p.baseWritingDirection != WritingDirection::Natural)
            m[k("direction")] = int(p.baseWritingDirection);
        if (p.lineBreakMode != LineBreakMode::WordWrapping)
            m[k("lineBreak")] = int(p.lineBreakMode);
        if (p.headerLevel != 0)
            m[k("headerLevel")] = p.headerLevel;
        if (p.pageBreakBefore)
            m[k("pageBreakBefore")] = true;
        return m;
    }

    // Writes a tag followed by the content, so the type survives: the integer 1 becomes ["i", 1]
    // and the double 1.0 becomes ["d", 1.0]. A new type needs a tag here and a branch in
    // Decoder::value().
    QCborValue value(const AttributeKey &key, const AttributeValue &v)
    {
        switch (v.type()) {
        case AttributeValue::Bool: return QCborArray{k("b"), v.toBool()};
        case AttributeValue::Int: return QCborArray{k("i"), v.toInt()};
        case AttributeValue::Double: return QCborArray{k("d"), v.toDouble()};
        case AttributeValue::String: return QCborArray{k("s"), v.toString()};
        case AttributeValue::Color: return QCborArray{k("k"), colour(v.toColor())};
        case AttributeValue::Font: {
            const FontDescriptor f = v.font();
            return QCborArray{k("f"), f.family, f.pointSize, f.bold, f.italic};
        }
        // The fully encoded form is plain ASCII, which the QUrl constructor parses again when
        // reading.
        case AttributeValue::Url: return QCborArray{k("u"), v.toUrl().toString(QUrl::FullyEncoded)};
        case AttributeValue::Paragraph: return QCborArray{k("p"), paragraph(v.paragraphStyle())};
        case AttributeValue::Attachment: return QCborArray{k("a"), attachment(v.attachment())};
        case AttributeValue::Object:
            // An opaque object has no stored form, so the whole conversion stops and the message
            // names the attribute. As fail() does not return, control does not run on into the
            // next case.
            fail(QStringLiteral("la valeur de « %1 » ne peut pas être enregistrée").arg(key));
        case AttributeValue::Invalid: break;
        }
        fail(QStringLiteral("valeur vide sous « %1 »").arg(key));
    }

private:
    // Address of each object already stored, with its index in objects. One map serves blocks,
    // lists and attachments, as they share one numbering.
    std::unordered_map<const void *, int> m_index;
};

// --------------------------------------------------------------------------------------------
// Decoding

double finite(const QCborValue &v, double fallback = 0)
{
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble() && !v.isInteger())
        fail(k("nombre attendu"));
    const double d = v.toDouble();
    if (!std::isfinite(d))
        fail(k("nombre non fini"));
    return d;
}

// Missing gives the fallback, a wrong type fails, and an integer out of range is moved to the
// nearest bound: with bounds 1 and 100000, a row span of 0 becomes 1. Callers cast the result to
// enums and int, so the bounds must fit the target type.
qint64 integer(const QCborValue &v, qint64 lo, qint64 hi, qint64 fallback)
{
    if (v.isUndefined())
        return fallback;
    if (!v.isInteger())
        fail(k("entier attendu"));
    return std::clamp(v.toInteger(), lo, hi);
}

bool boolean(const QCborValue &v)
{
    if (v.isUndefined())
        return false;
    if (!v.isBool())
        fail(k("booléen attendu"));
    return v.toBool();
}

QString string(const QCborValue &v)
{
    if (v.isUndefined())
        return {};
    if (!v.isString())
        fail(k("texte attendu"));
    return v.toString();
}

// A missing array reads as empty, so loops over optional lists simply do nothing. Reading past the
// end of a QCborArray with at() gives an undefined value, which these helpers then treat as
// missing.
QCborArray array(const QCborValue &v)
{
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(k("liste attendue"));
    return v.toArray();
}

// Rebuilds shared objects and then values that refer to them. objects() must run before value() or
// paragraph(), because pick() looks in the vectors it fills.
class Decoder {
public:
    // The three vectors have the length of the object list and use the same index; for a given
    // index only the vector of its kind is filled.
    std::vector<std::shared_ptr<TextBlock>> blocks;  // by object index (null when not a block)
    std::vector<std::shared_ptr<TextList>> lists;
    std::vector<TextAttachmentPtr> attachments;

    // Reads the shapes written by Encoder::colour(). A known tag with the wrong number of entries
    // fails like an unknown one.
    static QColor colour(const QCborValue &v)
    {
        const QCborArray a = array(v);
        const QString tag = a.isEmpty() ? QString() : string(a.at(0));
        if (tag == u"c0")
            return QColor();
        if (tag == u"c" && a.size() == 5) {
            auto c16 = [&](int i) { return quint16(integer(a.at(i), 0, 65535, 0)); };
            return QColor(QRgba64::fromRgba64(c16(1), c16(2), c16(3), c16(4)));
        }
        if (tag == u"cx" && a.size() == 5) {
            auto f = [&](int i) { return float(std::clamp(finite(a.at(i)), -1e6, 1e6)); };
            // Alpha is limited to 0 to 1 because QColor takes no other alpha, while red, green and
            // blue may go beyond that range in an extended colour.
            QColor c = QColor::fromRgbF(f(1), f(2), f(3), std::clamp(f(4), 0.f, 1.f));
            return c;
        }
        fail(k("couleur illisible"));
    }

    static void blockFields(TextBlock &b, const QCborMap &m)
    {
        // The range 0 to 1 is enforced before the cast, so no number outside it becomes a
        // ValueType.
        auto valueType = [](const QCborValue &v) { return TextBlock::ValueType(integer(v, 0, 1, 0)); };
        const QCborArray dims = array(m.value(k("dims")));
        // Stops at the shorter of the two lengths: missing dimensions keep the block's initial
        // value and surplus entries are ignored.
        for (int d = 0; d < 6 && d < dims.size(); ++d) {
            const QCborArray pair = array(dims.at(d));
            b.setValue(finite(pair.at(0)), valueType(pair.at(1)), TextBlock::Dimension(d));
        }
        const QCborArray layers = array(m.value(k("layers")));
        for (int l = 0; l < 3 && l < layers.size(); ++l) {
            const QCborArray edges = array(layers.at(l));
            for (int e = 0; e < 4 && e < edges.size(); ++e) {
                const QCborArray pair = array(edges.at(e));
                b.setWidth(finite(pair.at(0)), valueType(pair.at(1)), TextBlock::Layer(l), TextBlock::Edge(e));
            }
        }
        const QCborArray borders = array(m.value(k("borderColors")));
        for (int e = 0; e < 4 && e < borders.size(); ++e)
            b.setBorderColor(colour(borders.at(e)), TextBlock::Edge(e));
        // The test is needed because colour() fails on a missing value: it reads as an empty array
        // with no tag.
        if (m.contains(k("background")))
            b.setBackgroundColor(colour(m.value(k("background"))));
        b.setVerticalAlignment(TextBlock::VerticalAlignment(integer(m.value(k("valign")), 0, 3, 0)));
    }

    // Builds the objects in a single pass over the list. That is enough because a cell, which
    // alone refers to another object, may only name an earlier one.
    void objects(const QCborArray &list)
    {
        if (list.size() > MaximumObjects)
            fail(k("trop d'objets"));
        const size_t n = size_t(list.size());
        blocks.assign(n, nullptr);
        lists.assign(n, nullptr);
        attachments.assign(n, nullptr);
        for (size_t i = 0; i < n; ++i) {
            // An entry that is not a map stops the reading; skipping it would leave a hole that
            // references could point to.
            const QCborValue v = list.at(qsizetype(i));
            if (!v.isMap())
                fail(k("objet illisible"));
            const QCborMap m = v.toMap();
            const QString kind = string(m.value(k("kind")));
            if (kind == u"table") {
                auto t = std::make_shared<TextTable>();
                t->setNumberOfColumns(int(integer(m.value(k("columns")), 0, MaximumGrid, 0)));
                t->setLayoutAlgorithm(TextTable::LayoutAlgorithm(integer(m.value(k("layout")), 0, 1, 0)));
                t->setCollapsesBorders(boolean(m.value(k("collapses"))));
                t->setHidesEmptyCells(boolean(m.value(k("hidesEmpty"))));
                t->setHeaderRowCount(int(integer(m.value(k("headerRows")), 0, MaximumGrid, 0)));
                blockFields(*t, m);
                blocks[i] = t;
            } else if (kind == u"cell") {
                const QCborValue tv = m.value(k("table"));
                const qint64 ti = tv.isInteger() ? tv.toInteger() : -1;
                // the table is stored before its cells
                auto table = ti >= 0 && ti < qint64(i) ? std::dynamic_pointer_cast<TextTable>(blocks[size_t(ti)]) : nullptr;
                if (!table)
                    fail(k("case sans tableau"));
                // Rows and columns start at 0, spans at 1, so a cell read here covers at least one
                // row and one column.
                auto cell = std::make_shared<TextTableBlock>(
                    table, int(integer(m.value(k("row")), 0, MaximumGrid, 0)),
                    int(integer(m.value(k("rowSpan")), 1, MaximumGrid, 1)),
                    int(integer(m.value(k("column")), 0, MaximumGrid, 0)),
                    int(integer(m.value(k("columnSpan")), 1, MaximumGrid, 1)));
                blockFields(*cell, m);
                blocks[i] = cell;
            } else if (kind == u"block") {
                auto b = std::make_shared<TextBlock>();
                blockFields(*b, m);
                blocks[i] = b;
            } else if (kind == u"list") {
                // The options are limited to 16 bits and the first number defaults to 1; any int,
                // negative ones included, is accepted as a start.
                auto list = std::make_shared<TextList>(string(m.value(k("format"))),
                                                       unsigned(integer(m.value(k("options")), 0, 0xFFFF, 0)),
                                                       int(integer(m.value(k("start")), INT_MIN, INT_MAX, 1)));
                list->setLabelPattern(string(m.value(k("pattern"))));
                QList<TextList::Level> levels;
                for (const QCborValue &level : array(m.value(k("levels")))) {
                    const QCborArray a = array(level);
                    // Tested before adding, so nine levels are accepted and a tenth fails.
                    if (levels.size() >= 9)
                        fail(k("niveaux de liste en trop"));
                    levels.append({string(a.at(0)), string(a.at(1)), int(integer(a.at(2), INT_MIN, INT_MAX, 1))});
                }
                list->setLevels(std::move(levels));
                lists[i] = list;
            } else if (kind == u"attachment") {
                const QCborValue bytes = m.value(k("contents"));
                // Missing contents are allowed and give an attachment with empty bytes; any other
                // type is refused.
                if (!bytes.isByteArray() && !bytes.isUndefined())
                    fail(k("image illisible"));
                auto a = std::make_shared<TextAttachment>(bytes.toByteArray(), string(m.value(k("fileType"))),
                                                          QSizeF(std::clamp(finite(m.value(k("width"))), 0.0, 1e6),
                                                                 std::clamp(finite(m.value(k("height"))), 0.0, 1e6)));
                a->fileName = string(m.value(k("fileName")));
                a->rotation = TextAttachment::normalizedRotation(finite(m.value(k("rotation"))));
                attachments[i] = a;
            } else {
                fail(k("objet inconnu"));
            }
        }
    }

    // Follows a reference from a run to its object. An index to an object of another kind finds a
    // null entry and fails: a list reference that names a cell, for example. The shared pointer
    // handed out is the one in the table, which restores the sharing that style comparison relies
    // on.
    template <class T>
    const T &pick(const std::vector<T> &from, const QCborValue &index) const
    {
        // The type is tested first, then the bounds, then the entry itself; the last test would
        // read outside the vector without the others.
        if (!index.isInteger() || index.toInteger() < 0 || index.toInteger() >= qint64(from.size())
            || !from[size_t(index.toInteger())])
            fail(k("référence d'objet invalide"));
        return from[size_t(index.toInteger())];
    }

    // The counterpart of Encoder::paragraph(): a missing key gives the default, so an empty map
    // yields the default style.
    ParagraphStyle paragraph(const QCborValue &v) const
    {
        if (!v.isMap())
            fail(k("style de paragraphe illisible"));
        const QCborMap m = v.toMap();
        ParagraphStyle p;
        // The bounds are the first and last values of the enum; a value added to TextAlignment
        // must raise the upper one, or it would be read as Natural.
        p.alignment = TextAlignment(integer(m.value(k("align")), 0, 4, int(TextAlignment::Natural)));
        p.headIndent = finite(m.value(k("head")));
        p.firstLineHeadIndent = finite(m.value(k("first")));
        p.tailIndent = finite(m.value(k("tail")));
        p.paragraphSpacing = finite(m.value(k("after")));
        p.paragraphSpacingBefore = finite(m.value(k("before")));
        p.lineHeightMultiple = finite(m.value(k("multiple")));
        p.minimumLineHeight = finite(m.value(k("minLine")));
        p.maximumLineHeight = finite(m.value(k("maxLine")));
        p.lineSpacing = finite(m.value(k("lineSpacing")));
        p.defaultTabInterval = finite(m.value(k("tabInterval")));
        p.hyphenationFactor = finite(m.value(k("hyphenation")));
        for (const QCborValue &t : array(m.value(k("tabs")))) {
            const QCborArray a = array(t);
            TextTab tab(TextAlignment(integer(a.at(0), 0, 4, 0)), finite(a.at(1)));
            // Options are optional, but when a third entry exists it must be a map.
            if (a.size() > 2) {
                if (!a.at(2).isMap())
                    fail(k("options de tabulation illisibles"));
                tab.options = a.at(2).toMap().toVariantMap();
            }
            p.tabStops.append(tab);
        }
        // Taken from the table, so two paragraphs of one cell hold the same pointer again and
        // isInTable() and equality work as before saving.
        for (const QCborValue &b : array(m.value(k("blocks"))))
            p.textBlocks.append(pick(blocks, b));
        for (const QCborValue &l : array(m.value(k("lists"))))
            p.textLists.append(pick(lists, l));
        p.baseWritingDirection = WritingDirection(integer(m.value(k("direction")), -1, 1, -1));
        p.lineBreakMode = LineBreakMode(integer(m.value(k("lineBreak")), 0, 5, 0));
        p.headerLevel = int(integer(m.value(k("headerLevel")), 0, 1000, 0));
        p.pageBreakBefore = m.value(k("pageBreakBefore")).toBool(false);
        return p;
    }

    // Chooses the type by the tag, not by the CBOR type of the content. Each branch converts to a
    // specific C++ type, from which the AttributeValue is made.
    AttributeValue value(const QCborValue &v) const
    {
        const QCborArray a = array(v);
        // Ensures a tag and a content; tags with more entries, such as the font, check their own
        // length.
        if (a.size() < 2)
            fail(k("valeur illisible"));
        const QString tag = string(a.at(0));
        const QCborValue x = a.at(1);
        if (tag == u"b")
            return boolean(x);
        if (tag == u"i") {
            if (!x.isInteger())
                fail(k("entier attendu"));
            // The explicit qint64 decides which AttributeValue is made, so integers stay integers.
            return qint64(x.toInteger());
        }
        if (tag == u"d")
            return finite(x);
        if (tag == u"s")
            return string(x);
        if (tag == u"k")
            return colour(x);
        if (tag == u"f") {
            if (a.size() < 5)
                fail(k("police illisible"));
            // Family, point size, bold, italic, in the order Encoder::value() writes them; the
            // size is limited to 0 to 10000.
            return FontDescriptor(string(x), std::clamp(finite(a.at(2)), 0.0, 10000.0), boolean(a.at(3)), boolean(a.at(4)));
        }
        if (tag == u"u")
            return QUrl(string(x));
        if (tag == u"p")
            return paragraph(x);
        if (tag == u"a")
            return pick(attachments, x);
        fail(k("valeur inconnue"));
    }
};

// T is named by the caller, as it cannot be deduced from the arguments. The error pointer may be
// null.
template <class T>
std::optional<T> failed(const Failure &f, QString *error)
{
    if (error)
        *error = QStringLiteral("Archive de texte illisible : %1.").arg(f.message);
    return std::nullopt;
}

}  // namespace

namespace TextArchive {

// Each run becomes [length, attributes]. Positions are not stored: the runs follow one another
// from the start of the text, and fromCbor() adds up the lengths. A value that cannot be stored
// makes the whole conversion fail, with no partial result.
std::optional<QCborValue> toCbor(const AttributedString &text, QString *error)
{
    try {
        // One encoder for all runs, so an object met in several of them is stored once.
        Encoder enc;
        QCborArray runs;
        for (int i = 0; i < text.runCount(); ++i) {
            QCborMap attrs;
            const Attributes &a = text.runAttributes(i);
            for (auto it = a.begin(); it != a.end(); ++it)
                attrs[it.key()] = enc.value(it.key(), it.value());
            runs.append(QCborArray{text.runRange(i).length, attrs});
        }
        QCborMap root;
        root[k("format")] = FormatName;
        root[k("version")] = FormatVersion;
        root[k("text")] = text.string();
        // Must come after the loop over the runs, which fills the table as a side effect of
        // enc.value().
        root[k("objects")] = enc.objects;
        root[k("runs")] = runs;
        return QCborValue(root);
    } catch (const Failure &f) {
        if (error)
            *error = QStringLiteral("Texte impossible à enregistrer : %1.").arg(f.message);
        return std::nullopt;
    }
}

// Checks the format and version before reading anything else, then the objects, then the runs. The
// runs must cover the text exactly, without gap or excess; otherwise the result is empty and
// error, when given, tells why.
std::optional<AttributedString> fromCbor(const QCborValue &value, QString *error)
{
    try {
        if (!value.isMap())
            fail(k("pas une archive de texte"));
        const QCborMap root = value.toMap();
        if (string(root.value(k("format"))) != FormatName)
            fail(k("format inconnu"));
        // A missing version reads as 0 and so fails here too.
        if (integer(root.value(k("version")), 0, INT_MAX, 0) != FormatVersion)
            fail(k("version inconnue"));
        const QString text = string(root.value(k("text")));
        Decoder dec;
        // Has to precede the runs, whose values refer to these objects by index.
        dec.objects(array(root.value(k("objects"))));
        const QCborArray runs = array(root.value(k("runs")));
        // Each run covers at least one UTF-16 unit, so more runs than units cannot be valid.
        if (runs.size() > text.size())
            fail(k("trop de passages"));
        MutableAttributedString out;
        qint64 at = 0;
        for (const QCborValue &r : runs) {
            const QCborArray pair = array(r);
            if (pair.size() != 2 || !pair.at(0).isInteger() || !pair.at(1).isMap())
                fail(k("passage illisible"));
            const qint64 len = pair.at(0).toInteger();
            // Compared with what remains rather than as at + len, which could overflow for a huge
            // length. With a text of 4 units and runs of 3 and 2, the second fails because 2 is
            // more than the 1 left.
            if (len <= 0 || len > text.size() - at)
                fail(k("longueur de passage invalide"));
            Attributes attrs;
            const QCborMap m = pair.at(1).toMap();
            for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
                if (!it.key().isString())
                    fail(k("nom d'attribut illisible"));
                attrs.insert(it.key().toString(), dec.value(it.value()));
            }
            out.append(AttributedString(text.mid(at, len), attrs));
            at += len;
        }
        // Catches runs that end too early. An empty text with no runs passes, as both sides are 0.
        if (at != text.size())
            fail(k("passages incomplets"));
        return AttributedString(out);
    } catch (const Failure &f) {
        return failed<AttributedString>(f, error);
    }
}

std::optional<QByteArray> encode(const AttributedString &text, QString *error)
{
    const auto v = toCbor(text, error);
    // toCbor() has already filled in error.
    if (!v)
        return std::nullopt;
    return v->toCbor();
}

std::optional<AttributedString> decode(const QByteArray &bytes, QString *error)
{
    // Tested before parsing, so an oversized input costs no work. fromCbor() has no such limit of
    // its own.
    if (bytes.size() > MaximumArchiveSize) {
        if (error)
            *error = QStringLiteral("Archive de texte illisible : trop grande.");
        return std::nullopt;
    }
    QCborParserError parseError;
    const QCborValue v = QCborValue::fromCbor(bytes, &parseError);
    // Reports bytes that are not well-formed CBOR; whether the tree is a text archive is decided
    // by fromCbor().
    if (parseError.error != QCborError::NoError) {
        if (error)
            *error = QStringLiteral("Archive de texte illisible : %1.").arg(parseError.errorString());
        return std::nullopt;
    }
    return fromCbor(v, error);
}

}  // namespace TextArchive
