// Symbol fonts: the four tables, conversion, reverse lookup and the fallback fonts.
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"

#include <QRawFont>
#include <gtest/gtest.h>

#include <optional>

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }
// Goes through UTF-32, so a code point above U+FFFF, such as U+1F600, becomes a surrogate pair,
// which a single QChar could not hold.
QString u(char32_t c) { return QString::fromUcs4(&c, 1); }
// Stands for no font name at all, a different input from the empty name s(""), and the lookups
// have to take both.
const std::optional<QString> aucune = std::nullopt;

TEST(Symboles, TableSelonLeNomSansCasse)
{
    // An entry count of -1 marks a name that must give no table. Case is ignored but the rest of
    // the name must match exactly: "Wingdings2" without its space and " Symbol" with a leading one
    // are both refused.
    const struct { std::optional<QString> nom; int entrees; } cas[] = {
        {s("Symbol"), 189}, {s("SYMBOL"), 189}, {s("symbol"), 189},
        {s("Wingdings"), 30}, {s("wInGdInGs"), 30}, {s("WINGDINGS 2"), 11}, {s("Wingdings 3"), 7},
        {s("Wingdings 4"), -1}, {s("Webdings"), -1}, {s("Wingdings2"), -1}, {s(" Symbol"), -1},
        {s(""), -1}, {aucune, -1},
    };
    for (const auto &c : cas) {
        const Symboles::Table *t = Symboles::table(c.nom);
        const std::string nom = c.nom ? c.nom->toStdString() : "<aucune>";
        if (c.entrees < 0) {
            EXPECT_EQ(t, nullptr) << nom;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the pointer.
            ASSERT_NE(t, nullptr) << nom;
            EXPECT_EQ(int(t->size()), c.entrees) << nom;
        }
    }
}

// The Symbol table covers 0x20-0x7E, 0xA0-0xEF and 0xF1-0xFE, one ordinary character each.
TEST(Symboles, CouvertureDeLaTableSymbol)
{
    const Symboles::Table &t = *Symboles::table(s("Symbol"));
    // The three runs hold 95, 80 and 14 codes, which add up to the 189 entries expected in the
    // first test. The two tests together therefore rule out a key above 0xFF, which this loop
    // would not see.
    for (int c = 0; c <= 0xFF; ++c) {
        const bool attendu = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xEF) || (c >= 0xF1 && c <= 0xFE);
        EXPECT_EQ(t.count(c) == 1, attendu) << std::hex << c;
    }
    for (const auto &[code, texte] : t) {
        // Counted in code points, not UTF-16 units, so a character stored as a surrogate pair
        // would still count as one.
        EXPECT_EQ(texte.toUcs4().size(), 1) << std::hex << code;
        // value(0) gives 0 for an empty text instead of reading out of range, which matters
        // because the EXPECT above does not stop the test.
        const char32_t p = texte.toUcs4().value(0);
        EXPECT_FALSE(p >= 0xE000 && p <= 0xF8FF) << "private use at " << std::hex << code;
    }
    // A few landmarks of each run of the table.
    const struct { int code; char32_t point; } reperes[] = {
        {0x22, 0x2200}, {0x41, 0x0391}, {0x43, 0x03A7}, {0x4A, 0x03D1}, {0x56, 0x03C2}, {0x60, 0x203E},
        {0x7E, 0x223C}, {0xA0, 0x20AC}, {0xAA, 0x2660}, {0xB7, 0x2022}, {0xBD, 0x23D0}, {0xD2, 0x00AE},
        {0xE2, 0x00AE}, {0xE1, 0x3008}, {0xF1, 0x3009}, {0xEF, 0x23AA}, {0xFE, 0x23AD},
    };
    // at() throws on a missing code, so a lost landmark fails the test rather than comparing
    // against a default.
    for (const auto &r : reperes)
        EXPECT_EQ(t.at(r.code), u(r.point)) << std::hex << r.code;
}

TEST(Symboles, CaractereUnique)
{
    // A code is accepted as the bare byte or as 0xF000 plus the byte: 0x61 and 0xF061 both give
    // U+03B1. Codes such as 0xF161 and 0x10061 also end in 0x61 but must give nothing, so keeping
    // only the low byte of the code would be wrong.
    const struct { char32_t code; const char *police; std::optional<char32_t> attendu; } cas[] = {
        {0x61, "Symbol", 0x03B1},
        {0xF061, "Symbol", 0x03B1},
        {0x80, "Symbol", std::nullopt},
        {0x100, "Symbol", std::nullopt},
        {0xF0FF, "Symbol", std::nullopt},
        {0xFF, "Symbol", std::nullopt},
        {0x1F, "Symbol", std::nullopt},
        {0xF01F, "Symbol", std::nullopt},
        {0xF020, "Symbol", 0x0020},
        {0xF100 + 0x61, "Symbol", std::nullopt},
        {0x10061, "Symbol", std::nullopt},
        {0x50, "Wingdings 2", 0x2713},
        {0x41, "Wingdings 2", std::nullopt},
        {0xF0FC, "Wingdings", 0x2713},
        {0xF07D, "Wingdings 3", 0x25B6},
        {0x61, "Arial", std::nullopt},
    };
    for (const auto &c : cas) {
        // The result is an optional: comparing an empty one with a string simply fails the
        // expectation, with no dereference.
        const auto r = Symboles::caractere(c.code, s(c.police));
        if (c.attendu)
            EXPECT_EQ(r, u(*c.attendu)) << c.police << " " << std::hex << uint32_t(c.code);
        else
            EXPECT_FALSE(r.has_value()) << c.police << " " << std::hex << uint32_t(c.code);
    }
    EXPECT_FALSE(Symboles::caractere(0x61, aucune).has_value());
}

TEST(Symboles, Conversion)
{
    // Conversion works character by character and leaves alone whatever the table lacks. The
    // surrogate cases check that a pair stays whole, that a lone surrogate is kept, and that the
    // letter after either is still converted: "a" becomes "α".
    const struct { QString texte; std::optional<QString> police; QString attendu; } cas[] = {
        {s("abc"), s("Symbol"), s("αβχ")},
        {s("abc"), s("Calibri"), s("abc")},
        {s("abc"), aucune, s("abc")},
        {u(0xF0FC) + s("z"), s("Wingdings"), s("✓z")},
        // 'z' has no Wingdings entry, U+0080 none in Symbol: both stay.
        {s("z") + u(0x80), s("Symbol"), s("ζ") + u(0x80)},
        {s("\t\n"), s("Symbol"), s("\t\n")},
        {u(0x1F600) + s("a"), s("Symbol"), u(0x1F600) + s("α")},
        {QString(QChar(0xD800)) + s("a"), s("Symbol"), QString(QChar(0xD800)) + s("α")},
        {QString(), s("Symbol"), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Symboles::convertir(c.texte, c.police), c.attendu) << c.texte.toStdString();
}

TEST(Symboles, RechercheInverse)
{
    // The answer is in the 0xF000 form: ✓ sits at 0xFC in Wingdings, hence 0xF0FC. The search is
    // on the character drawn, not on the byte, so "x" finds nothing in Symbol, and a text of two
    // characters such as "αβ" has no single code.
    const struct { QString texte; std::optional<QString> police; std::optional<int> attendu; } cas[] = {
        {s("✓"), s("Wingdings"), 0xF0FC},
        {s("x"), s("Symbol"), std::nullopt},
        {s("✓"), aucune, std::nullopt},
        {s("α"), s("symbol"), 0xF061},
        {s("♠"), s("Symbol"), 0xF0AA},
        {s("♣"), s("Symbol"), 0xF0A7},
        {s("•"), s("Symbol"), 0xF0B7},
        {s("•"), s("Wingdings 2"), 0xF097},
        // Shared entries give the lowest code.
        {s("®"), s("Symbol"), 0xF0D2},
        {s("◻"), s("Wingdings"), 0xF070},
        {s("☒"), s("Wingdings 2"), 0xF051},
        {s("▪"), s("Wingdings 2"), 0xF0A2},
        {s("αβ"), s("Symbol"), std::nullopt},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Symboles::code(c.texte, c.police), c.attendu) << c.texte.toStdString();
}

TEST(Symboles, AllerRetourDesTables)
{
    for (const char *nom : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3"}) {
        for (const auto &[octet, texte] : *Symboles::table(s(nom))) {
            const auto c = Symboles::code(texte, s(nom));
            ASSERT_TRUE(c.has_value()) << nom << " " << std::hex << octet;
            // Less or equal, not equal, since several bytes may share a character. In Symbol, ® is
            // at 0xD2 and 0xE2: starting from 0xE2 the lookup returns 0xF0D2, which still converts
            // back to ®.
            EXPECT_LE(*c, 0xF000 + octet);
            EXPECT_EQ(Symboles::caractere(char32_t(*c), s(nom)), texte) << nom << " " << std::hex << octet;
        }
    }
}

TEST(Symboles, CouleursDeCarte)
{
    // U+265F and U+2668 sit just outside the range U+2660 to U+2667 and pin both of its ends.
    const struct { char16_t unite; bool carte; } cas[] = {
        {0x2660, true}, {0x2663, true}, {0x2667, true}, {0x2668, false}, {0x265F, false}, {u'A', false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Symboles::estCouleurDeCarte(c.unite), c.carte) << std::hex << int(c.unite);
}

TEST(Symboles, MetriquesDeSecours)
{
    const Symboles::Metriques m = Symboles::metriquesDeSecours(FontDescriptor(s("Symbola"), 10));
    EXPECT_DOUBLE_EQ(m.ascent, 6.8);
    EXPECT_DOUBLE_EQ(m.descent, 2.0);
    EXPECT_DOUBLE_EQ(m.leading, 0);
}

TEST(Symboles, GrasSimule)
{
    const FontDescriptor symbola(s("Symbola"), 11), noto(s("Noto Sans Symbols2"), 11), carlito(s("Carlito"), 11);
    // Simulated bold needs both a fallback family and a negative numeric stroke width. Integer and
    // floating values both count, the string "-4" does not, and the family is compared with its
    // case, so "symbola" is refused.
    const struct { Attributes a; bool simule; } cas[] = {
        {{{Attr::Font, symbola}, {Attr::StrokeWidth, -4.0}}, true},
        {{{Attr::Font, noto}, {Attr::StrokeWidth, -4.0}}, true},
        {{{Attr::Font, noto}, {Attr::StrokeWidth, -1}}, true},
        {{{Attr::Font, symbola}, {Attr::StrokeWidth, 0}}, false},
        {{{Attr::Font, symbola}, {Attr::StrokeWidth, 0.0}}, false},
        {{{Attr::Font, symbola}, {Attr::StrokeWidth, 3.0}}, false},
        {{{Attr::Font, symbola}}, false},
        {{{Attr::Font, symbola}, {Attr::StrokeWidth, s("-4")}}, false},
        {{{Attr::Font, carlito}, {Attr::StrokeWidth, -4.0}}, false},
        {{{Attr::StrokeWidth, -4.0}}, false},
        {{{Attr::Font, FontDescriptor(s("symbola"), 11)}, {Attr::StrokeWidth, -4.0}}, false},
    };
    int i = 0;
    for (const auto &c : cas)
        EXPECT_EQ(Symboles::grasSimule(c.a), c.simule) << "cas " << i++ << ": " << c.a.debugString().toStdString();
}

// On this machine the fallback families are installed (fonts-symbola, fonts-noto-core).
TEST(Symboles, PoliceDeSecoursSurCetteMachine)
{
    ASSERT_TRUE(Polices::familleDisponible(s("Symbola"))) << "install fonts-symbola (scripts/setup)";
    const FontDescriptor carlito(s("Carlito"), 11), carlitoGras(s("Carlito"), 11, true);
    // Precondition for the checks below: if the body font had ✓, it would be kept and no fallback
    // would be chosen.
    ASSERT_FALSE(QRawFont::fromFont(Polices::resoudre(carlito)).supportsCharacter(0x2713u))
        << "the test needs a body font without ✓";

    // A font that has every glyph is kept, with no stroke width.
    EXPECT_EQ(Symboles::policeAvecGlyphes(s("Bonjour é"), carlito), carlito);
    // Compares the whole attribute set, so even a stroke width of 0 added here would fail. The
    // bold stays in the descriptor, since the font draws the text itself.
    EXPECT_EQ(Symboles::attributs(s("Bonjour"), carlitoGras), (Attributes{{Attr::Font, carlitoGras}}));
    // An empty text has no missing glyph, so the font comes back unchanged.
    EXPECT_EQ(Symboles::policeAvecGlyphes(QString(), carlito), carlito);

    // ✓ in a bold font that lacks it: the fallback at the same size, imitated bold.
    const Attributes gras = Symboles::attributs(s("✓"), carlitoGras);
    // The expected descriptor is not bold: the weight moves from the font to the negative stroke
    // width, which grasSimule then recognises.
    EXPECT_EQ(gras.value(Attr::Font).font(), FontDescriptor(s("Symbola"), 11));
    EXPECT_EQ(gras.value(Attr::StrokeWidth), AttributeValue(-4.0));
    EXPECT_TRUE(Symboles::grasSimule(gras));
    // In a regular font: stroke width the integer 0.
    const Attributes normal = Symboles::attributs(s("✓"), carlito);
    EXPECT_EQ(normal.value(Attr::Font).font(), FontDescriptor(s("Symbola"), 11));
    EXPECT_EQ(normal.value(Attr::StrokeWidth), AttributeValue(0));
    EXPECT_FALSE(Symboles::grasSimule(normal));

    // One missing glyph in a longer text is enough; a character beyond the BMP counts once.
    EXPECT_TRUE(Symboles::estPoliceDeSecours(Symboles::policeAvecGlyphes(s("OK ✓"), carlito)));
    EXPECT_TRUE(Symboles::estPoliceDeSecours(Symboles::policeAvecGlyphes(u(0x1F0A1), carlito)));

    // Whatever fallback is returned is recognised as one, and the fallback draws the symbols.
    for (const char32_t p : {0x2713u, 0x2612u, 0x2611u, 0x27A2u, 0x2B27u, 0x263Au, 0x25FBu}) {
        const FontDescriptor f = Symboles::policeAvecGlyphes(u(p), FontDescriptor(s("Liberation Serif"), 12));
        // Liberation Serif may have some of these glyphs itself; it is then returned as it is and
        // there is no fallback to check.
        if (f.family != s("Liberation Serif")) {
            EXPECT_TRUE(Symboles::estPoliceDeSecours(f)) << f.family.toStdString();
            // Asks the face actually resolved, not just the family name, so a fallback replaced by
            // a font without the glyph would be caught.
            EXPECT_TRUE(QRawFont::fromFont(Polices::resoudre(f)).supportsCharacter(uint(p))) << std::hex << uint32_t(p);
        }
    }
    // Keeps the list and the predicate in step: a family added to one but not recognised by the
    // other fails here.
    for (const QString &f : Symboles::famillesDeSecours())
        EXPECT_TRUE(Symboles::estPoliceDeSecours(FontDescriptor(f, 9)));
    EXPECT_FALSE(Symboles::estPoliceDeSecours(FontDescriptor(s("Arial Unicode MS"), 9)));
    EXPECT_FALSE(Symboles::estPoliceDeSecours(FontDescriptor(QString(), 9)));

    // A font drawn by a fallback itself keeps its family when it has the glyph.
    EXPECT_EQ(Symboles::policeAvecGlyphes(s("✓"), FontDescriptor(s("Symbola"), 11, true)),
              FontDescriptor(s("Symbola"), 11, true));
}

}  // namespace
