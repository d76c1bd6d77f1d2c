// Typing shortcuts: the colour of a replacement, which shortcut fires, the JSON form and the
// ready-made sets.
#include "app/layout/Raccourci.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks the Raccourci value type and the ready-made LotRaccourcis sets, mostly through tables of
// inputs and expected results. A colour text goes in through avecCouleur and comes back from
// couleurNS() as an optional QColor. A list goes to bytes with versJson and back with depuisJson,
// which gives an empty optional rather than a partial list. The sets are compared row by row in
// their own order, so moving a shortcut inside a set breaks the test. No state passes from one
// test to another.
Raccourci avecCouleur(const QString &c)
{
    return Raccourci(QStringLiteral("x"), QStringLiteral("y"), c);
}

} // namespace

// The text is read as a signed 64-bit hexadecimal number and the low 24 bits become red, green and
// blue. So "-2", which ends in FFFFFE in two's complement, gives 255, 255, 254, while text that
// doesn't parse as a whole gives no colour.
TEST(Raccourci, ColourIsASignedHexadecimalInteger)
{
    struct Cas {
        const char *texte;
        int rouge, vert, bleu;  // -1: no colour
    };
    const Cas cas[] = {
        {"D62828", 0xD6, 0x28, 0x28},
        {"d62828", 0xD6, 0x28, 0x28},
        {"1C1C1C", 0x1C, 0x1C, 0x1C},
        {"FF1C1C1C", 0x1C, 0x1C, 0x1C},          // higher bits ignored
        {"+1C1C1C", 0x1C, 0x1C, 0x1C},
        {"-1", 0xFF, 0xFF, 0xFF},                 // two's complement: white
        {"-2", 0xFF, 0xFF, 0xFE},
        {"0", 0, 0, 0},
        {"00000000000000000000001C1C1C", 0x1C, 0x1C, 0x1C},  // leading zeros still fit
        {"7FFFFFFFFFFFFFFF", 0xFF, 0xFF, 0xFF},   // the largest signed value
        {"-8000000000000000", 0, 0, 0},           // the smallest
        {"8000000000000000", -1, 0, 0},           // does not fit a signed 64-bit integer
        {"-8000000000000001", -1, 0, 0},
        {"FFFFFFFFFFFFFFFFFF", -1, 0, 0},
        {"#D62828", -1, 0, 0},
        {"", -1, 0, 0},
        {"+", -1, 0, 0},
        {"-", -1, 0, 0},
        {" D62828", -1, 0, 0},
        {"D62828 ", -1, 0, 0},
        {"0xD62828", -1, 0, 0},
        {"D6 28 28", -1, 0, 0},
        {"G00000", -1, 0, 0},
        {"--1", -1, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        const auto couleur = avecCouleur(QString::fromLatin1(c.texte)).couleurNS();
        // Only rouge carries the "no colour" mark; vert and bleu are not read in those rows.
        if (c.rouge < 0) {
            EXPECT_FALSE(couleur.has_value());
            continue;
        }
        // ASSERT because the lines below dereference the optional. It leaves the whole test, so
        // the remaining rows are skipped after such a failure.
        ASSERT_TRUE(couleur.has_value());
        EXPECT_EQ(couleur->spec(), QColor::Rgb);
        EXPECT_EQ(couleur->red(), c.rouge);
        EXPECT_EQ(couleur->green(), c.vert);
        EXPECT_EQ(couleur->blue(), c.bleu);
        // The bits above the low 24 are not an alpha value: "D62828" has zeros there and
        // "FF1C1C1C" has FF, and both must come out opaque.
        EXPECT_EQ(couleur->alpha(), 255);
    }
    // Two empty optionals would also compare equal; the table above has already shown that these
    // texts give colours.
    EXPECT_EQ(avecCouleur(QStringLiteral("d62828")).couleurNS(), avecCouleur(QStringLiteral("D62828")).couleurNS());
    EXPECT_EQ(avecCouleur(QStringLiteral("FF1C1C1C")).couleurNS(), avecCouleur(QStringLiteral("1C1C1C")).couleurNS());
    EXPECT_FALSE(Raccourci(QStringLiteral("x"), QStringLiteral("y")).couleurNS().has_value());
}

TEST(Raccourci, FirstShortcutWithANonEmptyTriggerEndingTheTextFires)
{
    // The order is part of the test: "=>" stands before ">" and "->" after it, so a text ending in
    // "->" matches ">" at index 2 before index 3 is reached. Position in the list decides, not the
    // length of the trigger.
    const QList<Raccourci> liste{
        Raccourci(QString(), QStringLiteral("vide")),
        Raccourci(QStringLiteral("=>"), QStringLiteral("⇒")),
        Raccourci(QStringLiteral(">"), QStringLiteral("plus grand")),
        Raccourci(QStringLiteral("->"), QStringLiteral("→")),
        Raccourci(QStringLiteral("!deg"), QStringLiteral("°")),
    };
    struct Cas {
        QString texte;
        QString attendu;  // empty: nothing fires
    };
    const Cas cas[] = {
        {QStringLiteral("a =>"), QStringLiteral("⇒")},
        {QStringLiteral("a ->"), QStringLiteral("plus grand")},  // ">" comes first in the list
        {QStringLiteral("20!deg"), QStringLiteral("°")},
        {QStringLiteral("!de"), QString()},
        {QStringLiteral("texte"), QString()},
        {QString(), QString()},  // the empty trigger never fires, not even on empty text
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte.toStdString());
        const Raccourci *r = Raccourci::applicable(liste, c.texte);
        // An empty attendu can stand for "nothing fires" because no shortcut in the list has an
        // empty replacement.
        if (c.attendu.isEmpty()) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->remplacement, c.attendu);
        }
    }
    // Any text ends with the empty string, so a bare suffix test would match here. The empty
    // trigger has to be ruled out explicitly, also when it is the only entry.
    EXPECT_EQ(Raccourci::applicable({Raccourci(QString(), QStringLiteral("z"))}, u"abc"), nullptr);
}

TEST(Raccourci, JsonRoundTripKeepsEveryFieldAndLeavesOutAnAbsentColour)
{
    // Quotes, a backslash, a line break and characters outside ASCII must all survive JSON
    // escaping and UTF-8 encoding.
    Raccourci gras(QStringLiteral("!p"), QStringLiteral("♠ \"cité\" \\ \n"), QStringLiteral("1C1C1C"), true);
    Raccourci simple(QStringLiteral("->"), QStringLiteral("→"));
    // The optional holds a value here, though the string in it is empty. That state must stay
    // distinct from simple, whose colour is absent.
    Raccourci couleurVide(QStringLiteral("a"), QStringLiteral("b"), QString());
    const QList<Raccourci> liste{gras, simple, couleurVide};

    const QByteArray json = Raccourci::versJson(liste);
    const QJsonArray a = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(a.size(), 3);
    const QJsonObject premier = a[0].toObject();
    // 36 characters are 32 hexadecimal digits and 4 hyphens, so the id is written without the
    // braces that QUuid adds by default.
    EXPECT_EQ(premier.value(QStringLiteral("id")).toString().size(), 36);
    EXPECT_EQ(QUuid::fromString(premier.value(QStringLiteral("id")).toString()), gras.id);
    EXPECT_EQ(premier.value(QStringLiteral("declencheur")).toString(), QStringLiteral("!p"));
    EXPECT_EQ(premier.value(QStringLiteral("couleur")).toString(), QStringLiteral("1C1C1C"));
    EXPECT_TRUE(premier.value(QStringLiteral("gras")).toBool());
    EXPECT_FALSE(a[1].toObject().contains(QStringLiteral("couleur")));
    EXPECT_TRUE(a[2].toObject().contains(QStringLiteral("couleur")));

    const auto relu = Raccourci::depuisJson(json);
    ASSERT_TRUE(relu.has_value());
    // Equality includes the id, so reading must restore the stored ids and not draw new ones.
    EXPECT_EQ(*relu, liste);
    EXPECT_FALSE((*relu)[1].couleur.has_value());
    ASSERT_TRUE((*relu)[2].couleur.has_value());
    EXPECT_TRUE((*relu)[2].couleur->isEmpty());

    // An empty array is a readable list with nothing in it, which callers can tell from a failed
    // read.
    const auto vide = Raccourci::depuisJson("[]");
    ASSERT_TRUE(vide.has_value());
    EXPECT_TRUE(vide->isEmpty());
}

TEST(Raccourci, UnreadableJsonGivesNoList)
{
    // The fragments are joined into objects below; champs starts with a comma and therefore has to
    // follow the id.
    const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
    const QByteArray champs = ",\"declencheur\":\"a\",\"remplacement\":\"b\"";
    // One bad element refuses the whole array, as the last row shows with a valid object followed
    // by 5. The id is held to a stricter form than QUuid::fromString, which would accept the
    // braces.
    const QByteArray cas[] = {
        "",
        "pas du JSON",
        "[",
        "{}",
        "\"texte\"",
        "[1]",
        "[{" + id + champs + "}]",                                  // no "gras"
        "[{" + id + champs + ",\"gras\":\"true\"}]",              // "gras" not a Boolean
        "[{" + id + ",\"declencheur\":\"a\",\"gras\":false}]",   // no "remplacement"
        "[{" + id + ",\"declencheur\":3,\"remplacement\":\"b\",\"gras\":false}]",
        "[{\"id\":\"pas-un-uuid\"" + champs + ",\"gras\":false}]",
        "[{\"id\":\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\"" + champs + ",\"gras\":false}]",
        "[{" + id + champs + ",\"gras\":false,\"couleur\":12}]",
        "[{" + id + champs + ",\"gras\":false}, 5]",
    };
    for (const QByteArray &json : cas) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_FALSE(Raccourci::depuisJson(json).has_value());
    }
    // The optional colour may be absent or null.
    const auto sansCouleur = Raccourci::depuisJson("[{" + id + champs + ",\"gras\":false,\"couleur\":null}]");
    // The same id, champs and "gras" as in the table are accepted here, so the rows above fail for
    // their own flaw and not for the shared pieces.
    ASSERT_TRUE(sansCouleur.has_value());
    EXPECT_FALSE(sansCouleur->first().couleur.has_value());
}

TEST(Raccourci, EqualityAndHashCoverEveryField)
{
    const Raccourci a(QStringLiteral("->"), QStringLiteral("→"));
    // A copy keeps the id, which is why a and b start out equal.
    Raccourci b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    b.couleur = QString();  // present but empty differs from absent
    EXPECT_NE(a, b);
    // Differing values may share a hash in general; this check expects the presence of the colour
    // to enter the hash.
    EXPECT_NE(qHash(a), qHash(b));

    Raccourci c = a;
    c.gras = true;
    EXPECT_NE(a, c);
    Raccourci d = a;
    // The id alone sets two shortcuts apart, even when trigger, replacement, colour and weight
    // agree.
    d.id = QUuid::createUuid();
    EXPECT_NE(a, d);
    EXPECT_NE(Raccourci(QStringLiteral("->"), QStringLiteral("→")).id,
              Raccourci(QStringLiteral("->"), QStringLiteral("→")).id);
}

TEST(LotRaccourcis, ContentsTitlesAndRawValues)
{
    struct Ligne {
        LotRaccourcis lot;
        QString declencheur, remplacement;
        std::optional<QString> couleur;
    };
    const std::optional<QString> aucune;
    const QString noir = QStringLiteral("1C1C1C"), rouge = QStringLiteral("D62828");
    // The rows follow the order of tous() and, within a set, the order of raccourcis(): 4 + 3 + 5
    // = 12 rows.
    const Ligne attendu[] = {
        {LotRaccourcis::cartes, QStringLiteral("!p"), QStringLiteral("\u2660"), noir},
        {LotRaccourcis::cartes, QStringLiteral("!c"), QStringLiteral("\u2665"), rouge},
        {LotRaccourcis::cartes, QStringLiteral("!k"), QStringLiteral("\u2666"), rouge},
        {LotRaccourcis::cartes, QStringLiteral("!t"), QStringLiteral("\u2663"), noir},
        {LotRaccourcis::fleches, QStringLiteral("->"), QStringLiteral("\u2192"), aucune},
        {LotRaccourcis::fleches, QStringLiteral("<-"), QStringLiteral("\u2190"), aucune},
        {LotRaccourcis::fleches, QStringLiteral("=>"), QStringLiteral("\u21D2"), aucune},
        {LotRaccourcis::maths, QStringLiteral("<="), QStringLiteral("\u2264"), aucune},
        {LotRaccourcis::maths, QStringLiteral(">="), QStringLiteral("\u2265"), aucune},
        {LotRaccourcis::maths, QStringLiteral("!="), QStringLiteral("\u2260"), aucune},
        {LotRaccourcis::maths, QStringLiteral("+-"), QStringLiteral("\u00B1"), aucune},
        {LotRaccourcis::maths, QStringLiteral("!deg"), QStringLiteral("\u00B0"), aucune},
    };
    QList<Ligne> obtenu;
    for (LotRaccourcis lot : LotsRaccourcis::tous()) {
        for (const Raccourci &r : LotsRaccourcis::raccourcis(lot)) {
            // Ligne has no column for the bold flag, so it is checked while the sets are
            // flattened.
            EXPECT_FALSE(r.gras);
            obtenu.append({lot, r.declencheur, r.remplacement, r.couleur});
        }
    }
    // The loop below indexes attendu with the size of obtenu, so a longer result would read past
    // the end of the table.
    ASSERT_EQ(obtenu.size(), std::size(attendu));
    for (qsizetype i = 0; i < obtenu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(obtenu[i].lot, attendu[i].lot);
        EXPECT_EQ(obtenu[i].declencheur, attendu[i].declencheur);
        EXPECT_EQ(obtenu[i].remplacement, attendu[i].remplacement);
        EXPECT_EQ(obtenu[i].couleur, attendu[i].couleur);
    }

    // Fresh ids each time the contents are built.
    QSet<QUuid> ids;
    for (int fois = 0; fois < 2; ++fois)
        for (const Raccourci &r : LotsRaccourcis::raccourcis(LotRaccourcis::cartes))
            ids.insert(r.id);
    // Two builds of four shortcuts give 8 different ids. Ids kept from one build to the next would
    // merge in the set and leave 4.
    EXPECT_EQ(ids.size(), 8);

    EXPECT_EQ(LotsRaccourcis::titre(LotRaccourcis::cartes), QStringLiteral("Couleurs des cartes (♠ ♥ ♦ ♣)"));
    EXPECT_EQ(LotsRaccourcis::titre(LotRaccourcis::fleches), QStringLiteral("Flèches (→ ← ⇒)"));
    EXPECT_EQ(LotsRaccourcis::titre(LotRaccourcis::maths), QStringLiteral("Symboles (≤ ≥ ≠ ± °)"));

    const std::pair<const char *, std::optional<LotRaccourcis>> brutes[] = {
        {"cartes", LotRaccourcis::cartes}, {"fleches", LotRaccourcis::fleches}, {"maths", LotRaccourcis::maths},
        {"Cartes", std::nullopt},          {"flèches", std::nullopt},           {"", std::nullopt},
    };
    // The match is exact: a capital letter or an accent makes the text unknown. The way back
    // through valeurBrute is checked only where a set was found, since the optional is
    // dereferenced there.
    for (const auto &[texte, lot] : brutes) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(LotsRaccourcis::depuisValeurBrute(QString::fromUtf8(texte)), lot);
        if (lot)
            EXPECT_EQ(LotsRaccourcis::valeurBrute(*lot), QString::fromUtf8(texte));
    }
}
