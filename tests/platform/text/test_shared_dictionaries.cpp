// Equal attribute dictionaries share one storage wherever they are built, and every
// operation on dictionaries and attributed text behaves as it does on plain values.
#include "platform/text/AttributedString.h"
#include "platform/text/AttributesTable.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

// A reference value compared by its own equality (two objects with the same number are equal).
class Marque final : public AttributeObject {
public:
    explicit Marque(int n) : numero(n) {}
    bool isEqual(const AttributeObject &o) const override
    {
        const auto *m = dynamic_cast<const Marque *>(&o);
        return m && m->numero == numero;
    }
    size_t hash() const override { return size_t(numero); }
    int numero;
};

const QString Cle = QStringLiteral("vl.essai");

}  // namespace

TEST(SharedDictionaries, EqualDictionariesBuiltApartShareOneStorage)
{
    ParagraphStyle style;
    style.headIndent = 12;
    struct Cas {
        const char *nom;
        Attributes a;
        Attributes b;
    };
    const Cas cas[] = {
        {"initializer list and inserts in another order",
         Attributes{{Attr::Font, FontDescriptor("Calibri", 11)}, {Attr::ForegroundColor, QColor(Qt::red)}},
         Attributes().with(Attr::ForegroundColor, QColor(Qt::red)).with(Attr::Font, FontDescriptor("Calibri", 11))},
        {"map and merge", Attributes(Attributes::Map{{Attr::Kern, 0.5}, {Attr::Link, QStringLiteral("x")}}),
         Attributes{{Attr::Kern, 0.5}}.mergedWith(Attributes{{Attr::Link, QStringLiteral("x")}})},
        {"paragraph styles equal by value", Attributes{{Attr::ParagraphStyle, style}},
         Attributes{{Attr::ParagraphStyle, ParagraphStyle(style)}}},
        {"reference objects equal by their own equality",
         Attributes{{Cle, std::make_shared<Marque>(3)}}, Attributes{{Cle, std::make_shared<Marque>(3)}}},
        {"a key removed again", Attributes{{Attr::Kern, 1.0}},
         Attributes{{Attr::Kern, 1.0}, {Attr::Ligature, 0}}.without(Attr::Ligature)},
        {"zero and minus zero", Attributes{{Attr::BaselineOffset, 0.0}}, Attributes{{Attr::BaselineOffset, -0.0}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.a, c.b);
        EXPECT_TRUE(c.a.isSharedWith(c.b));
        EXPECT_EQ(qHash(c.a), qHash(c.b));
    }
}

TEST(SharedDictionaries, UnequalDictionariesStayApart)
{
    const auto bloc = std::make_shared<TextBlock>();
    ParagraphStyle avecBloc;
    avecBloc.textBlocks = {bloc};
    ParagraphStyle autreBloc;
    autreBloc.textBlocks = {std::make_shared<TextBlock>(*bloc)};  // same settings, another object
    struct Cas {
        const char *nom;
        Attributes a;
        Attributes b;
    };
    const Cas cas[] = {
        {"Int 1 and Double 1", Attributes{{Attr::Kern, 1}}, Attributes{{Attr::Kern, 1.0}}},
        {"blocks compare by identity", Attributes{{Attr::ParagraphStyle, avecBloc}},
         Attributes{{Attr::ParagraphStyle, autreBloc}}},
        {"reference objects with different values", Attributes{{Cle, std::make_shared<Marque>(1)}},
         Attributes{{Cle, std::make_shared<Marque>(2)}}},
        {"one key more", Attributes{{Attr::Kern, 1}}, Attributes{{Attr::Kern, 1}, {Attr::Ligature, 1}}},
        {"empty and not", Attributes(), Attributes{{Attr::Kern, 1}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_NE(c.a, c.b);
        EXPECT_FALSE(c.a.isSharedWith(c.b));
    }
    // The same block object: equal again.
    ParagraphStyle memeBloc;
    memeBloc.textBlocks = {bloc};
    const Attributes a{{Attr::ParagraphStyle, avecBloc}};
    const Attributes b{{Attr::ParagraphStyle, memeBloc}};
    EXPECT_TRUE(a.isSharedWith(b));
}

TEST(SharedDictionaries, ChangingACopyLeavesTheOthersAndInvalidValuesMeanAbsent)
{
    Attributes a{{Attr::Font, FontDescriptor("Carlito", 11)}};
    const Attributes avant = a;
    Attributes b = a;
    b.insert(Attr::Kern, 2.0);
    b.merge(Attributes{{Attr::Ligature, 0}});
    EXPECT_EQ(a, avant);
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(b.size(), 3);
    b.remove(Attr::Kern);
    b.insert(Attr::Ligature, AttributeValue());
    EXPECT_TRUE(b.isSharedWith(a));
    EXPECT_TRUE(Attributes(Attributes::Map{{Attr::Kern, AttributeValue()}}).isEmpty());
    EXPECT_TRUE(Attributes().with(Attr::Kern, AttributeValue()).isEmpty());
    // Asking the same change twice gives the same dictionary; a different value does not.
    EXPECT_TRUE(a.with(Attr::Kern, 1.0).isSharedWith(a.with(Attr::Kern, 1.0)));
    EXPECT_NE(a.with(Attr::Kern, 1.0), a.with(Attr::Kern, 2.0));
    EXPECT_EQ(a.with(Attr::Kern, 2.0).value(Attr::Kern).toDouble(), 2.0);
    const Attributes m1 = a.mergedWith(Attributes{{Attr::Kern, 1.0}, {Attr::Ligature, 1}});
    const Attributes m2 = a.mergedWith(Attributes{{Attr::Kern, 3.0}, {Attr::Ligature, 1}});
    EXPECT_EQ(m1.value(Attr::Kern).toDouble(), 1.0);
    EXPECT_EQ(m2.value(Attr::Kern).toDouble(), 3.0);
}

TEST(SharedDictionaries, ADictionaryHeldNowhereIsFreed)
{
    const qsizetype avant = Attributes::internedCount();
    {
        const Attributes seul{{Cle, QStringLiteral("une valeur que nul autre test n'emploie")}};
        EXPECT_EQ(Attributes::internedCount(), avant + 1);
        const Attributes copie = Attributes{{Cle, QStringLiteral("une valeur que nul autre test n'emploie")}};
        EXPECT_EQ(Attributes::internedCount(), avant + 1);
    }
    EXPECT_EQ(Attributes::internedCount(), avant);
}

TEST(SharedDictionaries, ThousandsKeptAndDroppedStayFoundAndCounted)
{
    // Enough dictionaries to make the table of the living ones grow several times, half of
    // them dropped on the way: every one still held is found again by an equal one built
    // later, the dropped ones are made anew, and the count follows what is held.
    const qsizetype avant = Attributes::internedCount();
    const auto fait = [](int i) { return Attributes{{Cle, i}, {Attr::Kern, double(i % 5)}}; };
    constexpr int N = 6000;
    std::vector<Attributes> gardes;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        gardes.clear();
        for (int i = 0; i < N; ++i) {
            Attributes a = fait(i);
            if (i % 2 == 0)
                gardes.push_back(std::move(a));
        }
        EXPECT_EQ(Attributes::internedCount(), avant + N / 2);
        for (int i = 0; i < N; ++i) {
            const Attributes a = fait(i);
            if (i % 2 == 0)
                ASSERT_TRUE(a.isSharedWith(gardes[size_t(i / 2)])) << i;
            EXPECT_EQ(a.value(Cle).toInt(), i);
        }
    }
    gardes.clear();
    EXPECT_EQ(Attributes::internedCount(), avant);
}

TEST(SharedDictionaries, DroppedDictionariesGiveTheirStorageBackWhileTheTableRemembersThem)
{
    // A long document's dictionaries, all dropped when it closes: the table and the
    // dictionaries' memory of their changes still know of them (weakly) until the table is
    // made again, but their storage is already back with the allocator: what stays is the
    // table's cells and what a weak reference needs, about 200 bytes a dictionary (over 500
    // when each kept its whole storage).
    const auto enUsage = [] {
        const struct mallinfo2 m = ::mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    constexpr int N = 50000;
    const qint64 avant = enUsage();
    {
        std::vector<Attributes> document;
        document.reserve(N);
        const Attributes base{{Attr::Kern, 1.5}};
        for (int i = 0; i < N; ++i)
            document.push_back(base.with(Cle, QStringLiteral("passage %1").arg(i)));
    }
    const qint64 reste = enUsage() - avant;
    EXPECT_LT(reste, qint64(N) * 300) << reste / N << " bytes a dictionary";
}

TEST(SharedDictionaries, RunsOfEqualDictionariesBuiltApartMerge)
{
    // Each piece gets a dictionary of its own making; equal ones merge into one run.
    MutableAttributedString t;
    for (int i = 0; i < 100; ++i) {
        Attributes::Map m;
        m.insert(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11));
        m.insert(Attr::ForegroundColor, QColor(i < 50 ? Qt::black : Qt::blue));
        t.append(QStringLiteral("ab"), Attributes(m));
    }
    ASSERT_EQ(t.runCount(), 2);
    EXPECT_EQ(t.runRange(0), Range(0, 100));
    EXPECT_TRUE(t.runAttributes(0).isSharedWith(t.attributes(10)));

    // Setting one key over the whole text: each run changes, the runs stay merged.
    t.addAttribute(Attr::Kern, 1.0, t.fullRange());
    EXPECT_EQ(t.runCount(), 2);
    t.addAttribute(Attr::ForegroundColor, QColor(Qt::blue), Range(0, 100));
    EXPECT_EQ(t.runCount(), 1);
    t.addAttributes(Attributes{{Attr::Ligature, 0}, {Attr::Obliqueness, 0.1}}, Range(20, 40));
    EXPECT_EQ(t.runCount(), 3);
    t.removeAttribute(Attr::Ligature, t.fullRange());
    t.removeAttribute(Attr::Obliqueness, t.fullRange());
    EXPECT_EQ(t.runCount(), 1);

    // Appending attributed text whose first run equals the last one extends it.
    const Attributes fin = t.runAttributes(0);
    MutableAttributedString suite(QStringLiteral("cd"), fin);
    suite.append(QStringLiteral("ef"), fin.with(Attr::Kern, 3.0));
    t.append(suite);
    ASSERT_EQ(t.runCount(), 2);
    EXPECT_EQ(t.runRange(0), Range(0, 202));
    EXPECT_EQ(t.runRange(1), Range(202, 2));
    EXPECT_EQ(t.string().right(4), QStringLiteral("cdef"));
    t.append(t);  // itself
    EXPECT_EQ(t.length(), 408);
    EXPECT_EQ(t.runCount(), 4);
}

TEST(SharedDictionaries, BuiltOnSeveralThreadsAtOnce)
{
    // Threads build and drop the same dictionaries at the same time; all end up shared. (Joined
    // threads: the order of their results and the checks below shows under ThreadSanitizer.)
    std::vector<Attributes> resultats(4);
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([f, &resultats] {
            Attributes dernier;
            for (int i = 0; i < 5000; ++i) {
                Attributes a{{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 10 + i % 7)}};
                dernier = a.with(Attr::Kern, double(i % 3));
            }
            resultats[size_t(f)] = dernier;
        });
    for (std::thread &f : fils)
        f.join();
    for (const Attributes &r : resultats) {
        EXPECT_TRUE(r.isSharedWith(resultats[0]));
        EXPECT_EQ(r.value(Attr::Kern).toDouble(), double(4999 % 3));
    }
}

TEST(SharedDictionaries, PairsComeInKeyOrderHoweverTheDictionaryWasBuilt)
{
    // Every way of building the same pairs gives them in key order, as a map of them does;
    // a later value for a key replaces an earlier one, an invalid value leaves the key out.
    Attributes::Map attendu;
    attendu.insert(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11));
    attendu.insert(Attr::Kern, 2.0);
    attendu.insert(Attr::Link, QStringLiteral("x"));
    attendu.insert(Cle, 4);
    struct Cas {
        const char *nom;
        Attributes a;
    };
    const Cas cas[] = {
        {"from a map", Attributes(attendu)},
        {"listed out of order, one key twice, one invalid",
         Attributes{{Cle, 4},
                    {Attr::Kern, 1.0},
                    {Attr::Link, QStringLiteral("x")},
                    {Attr::Ligature, AttributeValue()},
                    {Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11)},
                    {Attr::Kern, 2.0}}},
        {"one key at a time, backwards, one replaced",
         Attributes()
             .with(Cle, 4)
             .with(Attr::Link, QStringLiteral("x"))
             .with(Attr::Kern, 5.0)
             .with(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11))
             .with(Attr::Kern, 2.0)},
        {"merged, the second's values winning",
         Attributes{{Attr::Kern, 1.0}, {Cle, 4}, {Attr::Obliqueness, 0.2}}
             .mergedWith(Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11)},
                                    {Attr::Link, QStringLiteral("x")},
                                    {Attr::Kern, 2.0}})
             .without(Attr::Obliqueness)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.a.size(), attendu.size());
        EXPECT_EQ(c.a.keys(), attendu.keys());
        EXPECT_EQ(c.a.map(), attendu);
        QStringList vus;
        for (auto it = c.a.begin(); it != c.a.end(); ++it) {
            vus << it.key();
            EXPECT_EQ(it.value(), attendu.value(it.key())) << it.key().toStdString();
            EXPECT_EQ(*it, c.a.value(it.key()));
        }
        EXPECT_EQ(vus, attendu.keys());
        EXPECT_TRUE(c.a.isSharedWith(cas[0].a));
        EXPECT_EQ(c.a.debugString(), cas[0].a.debugString());
        EXPECT_FALSE(c.a.contains(Attr::Ligature));
        EXPECT_FALSE(c.a.value(Attr::Obliqueness).isValid());
        // A key spelt with other storage is the same key.
        EXPECT_EQ(c.a.value(QString::fromUtf8("kern")).toDouble(), 2.0);
    }
    const Attributes vide;
    EXPECT_EQ(vide.begin(), vide.end());
    EXPECT_TRUE(vide.map().isEmpty());
    EXPECT_TRUE(vide.keys().isEmpty());
}

namespace {

TEST(SharedDictionaries, TheRoomOfDictionariesNoLongerHeldIsGivenBack)
{
    // A long document's many distinct dictionaries (one a table cell), gone with it: once told,
    // the process keeps no more than a small share of what they took.
    const auto tas = [] {
        const struct mallinfo2 m = ::mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    AttributesTable::releaseUnused();
    const qint64 avant = tas();
    qint64 pris = 0;
    {
        std::vector<Attributes> document;
        document.reserve(200000);
        for (int i = 0; i < 200000; ++i)
            document.push_back(Attributes{{Cle, i}, {Attr::Kern, double(i % 7)}});
        pris = tas() - avant;
    }
    ASSERT_GT(pris, 8 << 20);
    AttributesTable::releaseUnused();
    EXPECT_LT(tas() - avant, pris / 20);
}

}  // namespace
