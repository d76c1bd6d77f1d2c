// XML lookup, value operations and property application of the .docx reader.
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/lecteur/LecteurDocxXml.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>


#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace docx;

namespace {

// Parsed as the reader parses its parts: in place, the tree pointing into the bytes.
struct Xml {
    // Declared before doc because members are destroyed in reverse order: the tree points into
    // these bytes, so they must still exist when doc goes.
    QByteArray octets;
    pugi::xml_document doc;
    Element racine;
    // The text is copied into octets, which gives the in-place parse bytes it may write to; a
    // string literal could not serve.
    explicit Xml(const char *texte) : octets(texte)
    {
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor. A test therefore goes on after a bad fixture, with a root that may be
        // null.
        const bool ok = analyserEnPlace(doc, octets);
        EXPECT_TRUE(ok) << texte;
        racine = doc.document_element();
    }
};

// Parses a copy of the bytes with analyser or in place with analyserEnPlace.
bool analyserAvec(bool enPlace, pugi::xml_document &doc, QByteArray &octets)
{
    // The in-place parse may rewrite octets, so callers hand in a fresh copy for each call and do
    // not read the bytes back afterwards.
    return enPlace ? analyserEnPlace(doc, octets) : analyser(doc, octets);
}

} // namespace

TEST(LecteurXml, NamesMatchByLocalNameWhateverThePrefix)
{
    // The r prefix is never declared and w and x are bound to different names: lookup goes by what
    // follows the colon and resolves no namespace. x:p and p both count as p, beside w:tbl as the
    // third child.
    Xml x(R"(<w:document xmlns:w="u" xmlns:x="v"><w:body><x:p r:id="a"/><p/><w:tbl/></w:body></w:document>)");
    const Element body = enfant("body", x.racine);
    ASSERT_TRUE(body);
    EXPECT_EQ(enfantsNommes("p", body).size(), 2u);
    EXPECT_EQ(enfants(body).size(), 3u);
    EXPECT_EQ(attribut("id", enfant("p", body)).value_or(QString()), QStringLiteral("a"));
    // The prefix is cut off, not merged: r:id answers to id and not to rid.
    EXPECT_FALSE(attribut("rid", enfant("p", body)));
    EXPECT_FALSE(enfant("P", body)); // case matters
}

TEST(LecteurXml, DescendantIsDepthFirstInDocumentOrder)
{
    // The deeper t comes first in the text. A breadth-first walk would meet n="2" first, so the
    // expected "1" settles the order.
    Xml x(R"(<r><a><b><t n="1"/></b></a><t n="2"/></r>)");
    EXPECT_EQ(*attribut("n", descendant("t", x.racine)), QStringLiteral("1"));
    EXPECT_FALSE(descendant("zz", x.racine));
    // The walk stays inside the element.
    EXPECT_FALSE(descendant("t", enfant("a", x.racine).first_child().first_child()));
}

TEST(LecteurXml, WhitespaceTextIsKept)
{
    // pugixml drops text made only of white space unless told to keep it, and that would join the
    // words on either side of such a run.
    Xml x(R"(<w:r xmlns:w="u"><w:t xml:space="preserve"> </w:t></w:r>)");
    EXPECT_EQ(texteDe(enfant("t", x.racine)), QStringLiteral(" "));
}

TEST(LecteurXml, DoctypeEntitiesAreNeverExpanded)
{
    // Expanded in full, lol9 would be 10 x 10 x 10 copies of "lol", 3000 characters, and ext would
    // pull in a local file. Left as written, the text of t is the 11 characters of the two
    // references, well under the bound of 40 checked below.
    QByteArray laughs = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [
 <!ENTITY lol "lol">
 <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
 <!ENTITY lol9 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
 <!ENTITY ext SYSTEM "file:///etc/passwd">
]>
<r><t>&lol9;&ext;</t></r>)";
    for (const bool enPlace : {false, true}) {
        SCOPED_TRACE(enPlace);
        // A new copy for each pass, so that the in-place parse starts from the same bytes as the
        // other one.
        QByteArray octets = laughs;
        pugi::xml_document doc;
        ASSERT_TRUE(analyserAvec(enPlace, doc, octets));
        const QString t = texteDe(enfant("t", doc.document_element()));
        EXPECT_LT(t.size(), 40);
        EXPECT_FALSE(t.contains(QLatin1String("root:")));
    }
}

TEST(LecteurXml, DeepNestingParsesAndLookupsDoNotRecurse)
{
    // Builds niveaux nested a elements around one t holding a text node, so the tree is niveaux +
    // 2 levels deep.
    const auto imbrique = [](int niveaux) {
        QByteArray xml;
        for (int i = 0; i < niveaux; ++i)
            xml += "<a>";
        xml += "<t>x</t>";
        for (int i = 0; i < niveaux; ++i)
            xml += "</a>";
        return xml;
    };
    // Just short of the bound (the root, its descendants and the text under <t>): a recursive
    // lookup or freeing would overflow a small stack here.
    const QByteArray profond = imbrique(ProfondeurArbreMax - 2);
    for (const bool enPlace : {false, true}) {
        SCOPED_TRACE(enPlace);
        QByteArray octets = profond;
        pugi::xml_document doc;
        ASSERT_TRUE(analyserAvec(enPlace, doc, octets));
        EXPECT_TRUE(descendant("t", doc.document_element()));
        EXPECT_EQ(texteDe(doc.document_element()), QStringLiteral("x"));
        // Counting the root as level 0, the last a is at ProfondeurArbreMax - 3, t at - 2 and its
        // text at - 1. The tree is thus deeper than ProfondeurArbreMax - 2 but not than
        // ProfondeurArbreMax - 1, and the two checks pin the exact limit.
        EXPECT_TRUE(plusProfondQue(doc.document_element(), ProfondeurArbreMax - 2));
        EXPECT_FALSE(plusProfondQue(doc.document_element(), ProfondeurArbreMax - 1));
        // Freed a level at a time, on a thread whose stack a recursive freeing would overrun.
        std::unique_ptr<QThread> t(QThread::create([&] { retirer(doc.document_element().first_child()); }));
        // The size counts only if set before start(). At 256 KiB the stack is far smaller than the
        // usual default, so one frame per level would not fit.
        t->setStackSize(256 * 1024);
        t->start();
        // The thread works on doc by reference, so it has to be finished before the tree is read
        // here and before doc goes out of scope.
        ASSERT_TRUE(t->wait());
        EXPECT_FALSE(doc.document_element().first_child());
    }
    // Past it: refused, the tree emptied, and the caller told why.
    for (const int niveaux : {ProfondeurArbreMax, 200000}) {
        for (const bool enPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << niveaux << (enPlace ? " in place" : ""));
            QByteArray octets = imbrique(niveaux);
            pugi::xml_document doc;
            // Starts false so that finding it true afterwards proves the parse set it.
            bool tropProfond = false;
            EXPECT_FALSE(enPlace ? analyserEnPlace(doc, octets, &tropProfond) : analyser(doc, octets, &tropProfond));
            EXPECT_TRUE(tropProfond);
            EXPECT_FALSE(doc.first_child());
        }
    }
}

TEST(LecteurXml, NotXmlOrNoRootFails)
{
    for (const bool enPlace : {false, true}) {
        SCOPED_TRACE(enPlace);
        // Four ways to fail: text that is no markup, no bytes, a declaration with no element after
        // it, and an end tag that does not match. The third has no syntax error and fails only for
        // want of a root.
        for (const char *texte : {"pas du xml <", "", "<?xml version=\"1.0\"?>", "<a><b></a>"}) {
            QByteArray octets(texte);
            pugi::xml_document doc;
            EXPECT_FALSE(analyserAvec(enPlace, doc, octets)) << texte;
        }
    }
}

TEST(LecteurXml, AReferenceToTheNullCharacterIsNotWellFormed)
{
    // The parser would end the text (or the attribute value) at the character, silently
    // dropping the rest: no XML document may hold it, so the bytes are refused whole.
    const struct {
        const char *texte;
        // True when the bytes hold a reference that comes out as character 0. Both parses must
        // then fail and referenceCaractereNul must say true. The two overflow rows are the same
        // number, 2 to the power 32, which leaves 0 in 32 bits. In the false rows the digits are
        // missing or not zero, the semicolon is missing, or the sequence stands where references
        // are not read: a comment, CDATA, a processing instruction, the DOCTYPE.
        bool refuse;
    } cas[] = {
        {"<a>avant&#0;apres</a>", true},
        {"<a>avant&#000;apres</a>", true},
        {"<a>&#x0;</a>", true},
        {"<a>&#x00000000;</a>", true},
        {"<a b=\"avant&#0;apres\"/>", true},
        {"<a>&#x100000000;</a>", true},     // kept in 32 bits by the parser: 0
        {"<a>&#4294967296;</a>", true},     // likewise
        {"<a>&#10;&#x1F600;&#;&#x;</a>", false},
        {"<a>&#0</a>", false},              // no reference: the parser keeps the text as it is
        {"<a>&#X0;</a>", false},            // an upper-case X is no hexadecimal reference to the parser
        {"<a><!-- &#0; --><![CDATA[&#0;]]><?pi &#0;?>texte</a>", false},
        {"<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a>texte</a>", false},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&#0;</a>", true},
    };
    for (const bool enPlace : {false, true}) {
        SCOPED_TRACE(enPlace);
        for (const auto &c : cas) {
            QByteArray octets(c.texte);
            pugi::xml_document doc;
            EXPECT_EQ(analyserAvec(enPlace, doc, octets), !c.refuse) << c.texte;
            // Built again from the literal, since octets may have been rewritten by the parse
            // above.
            EXPECT_EQ(referenceCaractereNul(QByteArray(c.texte)), c.refuse) << c.texte;
            // The same in UTF-16 and UTF-32, with or without a byte order mark.
            const QString t = QString::fromUtf8(c.texte);
            // QString keeps UTF-16 in the byte order of the machine, so on a little-endian host
            // these are UTF-16LE bytes, two for each unit and with no byte order mark.
            QByteArray le(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
            EXPECT_EQ(referenceCaractereNul(le), c.refuse) << "UTF-16LE " << c.texte;
            // Swapping the two bytes of each unit turns the little-endian copy into big-endian; le
            // itself stays as it was for the parse further down.
            QByteArray be = le;
            for (qsizetype i = 0; i + 1 < be.size(); i += 2)
                std::swap(be[i], be[i + 1]);
            // The length is given because the mark is raw bytes, not text. This is the form with a
            // byte order mark; the little-endian ones are tried without, so the encoding has to be
            // told from the first bytes.
            EXPECT_EQ(referenceCaractereNul(QByteArray("\xFE\xFF", 2) + be), c.refuse) << "UTF-16BE " << c.texte;
            const QList<uint> ucs4 = t.toUcs4();
            const QByteArray le32(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * 4);
            EXPECT_EQ(referenceCaractereNul(le32), c.refuse) << "UTF-32LE " << c.texte;
            // Another copy, for the in-place parse may write to it, and a document of its own so
            // that the first result plays no part.
            QByteArray utf16Parse = le;
            pugi::xml_document doc16;
            EXPECT_EQ(analyserAvec(enPlace, doc16, utf16Parse), !c.refuse) << "UTF-16LE " << c.texte;
        }
    }
    // An empty part, with no bytes behind it at all, holds none.
    EXPECT_FALSE(referenceCaractereNul(QByteArrayView()));
}

TEST(LecteurXml, TheBodyIsCutIntoItsBlocksOrLeftToTheWholeParse)
{
    // Each block's bytes, as written, or none when the bytes must be parsed whole.
    const auto blocs = [](const char *texte) -> std::optional<std::vector<std::string>> {
        const QByteArray octets(texte);
        const std::optional<DecoupageCorps> d = decouperCorps(octets);
        if (!d)
            return std::nullopt;
        std::vector<std::string> r;
        // A block runs from debut up to but not including fin, as offsets into octets. The " [s]"
        // suffix carries the section flag into the string, so one comparison checks both bytes and
        // flag.
        for (const DecoupageCorps::Bloc &b : d->blocs)
            r.push_back(octets.sliced(b.debut, b.fin - b.debut).toStdString() + (b.section ? " [s]" : ""));
        return r;
    };
    using V = std::vector<std::string>;
    const struct {
        const char *texte;
        // The flag is expected on a sectPr directly in the body and on a paragraph that holds one
        // in its pPr. sectPrChange and sectPr2 only begin with that name and must not set it. The
        // nullopt rows are another declared encoding, a DOCTYPE, stray text in the body, tags that
        // do not pair up, constructs left open, or no body with blocks directly under the root.
        std::optional<V> attendu;
    } cas[] = {
        {R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="u"><w:body><w:p/> <w:p a='x>y/z'>t</w:p></w:body></w:document>)",
         V{"<w:p/>", "<w:p a='x>y/z'>t</w:p>"}},
        // What stands between blocks or inside them is stepped over, whatever it holds.
        {"\xEF\xBB\xBF<!-- <x:body> --><?pi <x:body>?><x:document><x:background><x:body/></x:background>"
         "<x:body a=\">\">\r\n<!-- </x:body> --><?pi </x:body>?><![CDATA[</x:body>]]><x:p><![CDATA[</x:p>]]><!-- </x:p> -->"
         "<?pi </x:p>?><x:pPr><x:sectPr/></x:pPr></x:p><x:sectPr><x:cols/></x:sectPr></x:body><x:after/></x:document>",
         V{"<x:p><![CDATA[</x:p>]]><!-- </x:p> --><?pi </x:p>?><x:pPr><x:sectPr/></x:pPr></x:p> [s]",
           "<x:sectPr><x:cols/></x:sectPr> [s]"}},
        {"<d><body><p/><sectPrChange/><sectPr2/></body></d>", V{"<p/>", "<sectPrChange/>", "<sectPr2/>"}},
        // Left to the whole parse.
        {R"(<?xml version="1.0" encoding="ISO-8859-1"?><d><body><p/></body></d>)", std::nullopt},
        {"<!DOCTYPE d><d><body><p/></body></d>", std::nullopt},
        {"<d><body>text<p/></body></d>", std::nullopt},
        {"<d><body><p></q></body></d>", std::nullopt},
        {"<d><body><p/></r></body></d>", std::nullopt},
        {"<d><body><p><r></p></body></d>", std::nullopt},
        {"<d><body><p a=\"x></p></body></d>", std::nullopt},
        {"<d><body><p><!-- </p></body></d>", std::nullopt},
        {"<d><body></body></d>", std::nullopt},
        {"<d><body/></d>", std::nullopt},
        {"<d><other><p/></other></d>", std::nullopt},
        {"<d><body><p/>", std::nullopt},
        {"<d><body><p", std::nullopt},
        {"<d/>", std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(blocs(c.texte), c.attendu);
    }
    // Bytes the parser converts first are never cut.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray::fromRawData(
        reinterpret_cast<const char *>(u"<d><body><p/></body></d>"), 48);
    EXPECT_FALSE(decouperCorps(utf16));
}

TEST(LecteurXml, OnOffValues)
{
    // An element with no val is on: its presence is enough. Of the values tried, "0", "off" and
    // "false" switch it off.
    Xml x(R"(<r><b/><b val="0"/><b val="off"/><b val="true"/><b val="false"/><b val="1"/></r>)");
    const auto b = enfantsNommes("b", x.racine);
    const bool attendu[] = {true, false, false, true, false, true};
    // ASSERT, because the loop indexes attendu by the size of b and would run past its end if more
    // were found.
    ASSERT_EQ(b.size(), 6u);
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(estActif(b[i]), attendu[i]) << i;
}

TEST(LecteurXml, NumbersAreStrictAndFinite)
{
    // The whole text must be a number, with no space or unit around it. 1e400 is well written but
    // exceeds the largest double, about 1.8e308, and is refused rather than read as infinity.
    struct Cas {
        const char *texte;
        std::optional<double> attendu;
    } cas[] = {
        {"720", 720}, {"-360", -360}, {"+15", 15}, {"1.5", 1.5}, {"1e3", 1000},
        {" 720", std::nullopt}, {"720 ", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"0x10", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt},
        {"-1e400", std::nullopt}, {"+-3", std::nullopt}, {"12pt", std::nullopt},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(nombre(QString::fromLatin1(c.texte)), c.attendu) << c.texte;
    EXPECT_EQ(entier(u"42"), 42);
    EXPECT_EQ(entier(u"+3"), 3);
    EXPECT_EQ(entier(u"-7"), -7);
    EXPECT_FALSE(entier(u"3.5"));
    // Eleven digits, above 2147483647: a value that does not fit gives no result instead of
    // wrapping round.
    EXPECT_FALSE(entier(u"99999999999"));
    EXPECT_FALSE(entier(u" 1"));

    Xml x(R"(<ind left="720" right="x" hanging="1e999"/>)");
    // A twip is a twentieth of a point: 720 / 20 = 36. Text that is no number, an overflow and a
    // missing attribute all give an empty result, so the caller cannot mistake them for a length
    // of 0.
    EXPECT_EQ(twips("left", x.racine), 36.0);
    EXPECT_FALSE(twips("right", x.racine));
    EXPECT_FALSE(twips("hanging", x.racine));
    // No alias is applied at this level: left is present, yet start finds nothing. Choosing
    // between the two names is left to appliquerPara.
    EXPECT_FALSE(twips("start", x.racine));
}

TEST(LecteurXml, RawValuesReadAsTheirText)
{
    // A value compared or parsed in place gives what its text gives, outside ASCII too.
    const char *valeurs[] = {"720", "-360", "+15", "1.5", "1e3", " 720", "", "+-3", "0x10", "1e400", "é12",
                             "１２", "12é", "FF0000", "ff00e9", "ＦＦ0000", "éééé", "auto", "yellow", "none",
                             "99999999999", "-7", "00FF00", "12345678901234567890123456789012345678901234567890123456789012345"};
    // Each reader has one overload for raw UTF-8 bytes and one for QString. The test compares the
    // two with each other, not with a fixed answer, so a change to one of them must be made to the
    // other. Accents, full-width digits and a very long number are there because byte and
    // character counts differ or a length limit could show.
    for (const char *v : valeurs) {
        const QString texte = QString::fromUtf8(v);
        EXPECT_EQ(nombre(v), nombre(texte)) << v;
        EXPECT_EQ(entier(v), entier(texte)) << v;
        EXPECT_EQ(couleurHex(v), couleurHex(texte)) << v;
        EXPECT_EQ(couleurSurlignage(v), couleurSurlignage(texte)) << v;
    }
    // The cast selects the raw overload. Null is what valeur returns for a missing attribute, so
    // its result can be passed straight on without a test.
    EXPECT_FALSE(nombre(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(entier(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(couleurHex(static_cast<const char *>(nullptr)));
    Xml x(R"(<e w:val="on" a="1"/>)");
    // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(valeur("val", x.racine), "on");
    EXPECT_EQ(valeur("b", x.racine), nullptr);
    EXPECT_TRUE(valeurEst(valeur("a", x.racine), "1"));
    EXPECT_FALSE(valeurEst(valeur("b", x.racine), "1"));
}

TEST(LecteurXml, HexColours)
{
    EXPECT_EQ(couleurHex(QStringLiteral("FF0000")), QColor(255, 0, 0));
    EXPECT_EQ(couleurHex(QStringLiteral("ff0000")), QColor(255, 0, 0));
    EXPECT_EQ(couleurHex(QStringLiteral("1F4E79")), QColor(0x1F, 0x4E, 0x79));
    EXPECT_FALSE(couleurHex(QStringLiteral("auto")));
    // Exactly six hexadecimal digits are needed, in either case. The three-digit short form is
    // refused, and so is "+F0000", which has six characters but would pass an integer conversion
    // that accepts a sign.
    EXPECT_FALSE(couleurHex(QStringLiteral("F00")));
    EXPECT_FALSE(couleurHex(QStringLiteral("GG0000")));
    EXPECT_FALSE(couleurHex(QStringLiteral("+F0000")));
    EXPECT_FALSE(couleurHex(std::nullopt));
}

TEST(LecteurXml, Dates)
{
    // A date with no zone is taken as UTC, so the result does not depend on the zone of the
    // machine.
    const auto sansZone = lireDate(QStringLiteral("2024-03-05T09:00:00"));
    ASSERT_TRUE(sansZone);
    EXPECT_EQ(*sansZone, QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    const auto decale = lireDate(QStringLiteral("2024-03-05T09:00:00+02:00"));
    ASSERT_TRUE(decale);
    // 09:00 at two hours ahead of UTC is 07:00 UTC.
    EXPECT_EQ(*decale, QDateTime(QDate(2024, 3, 5), QTime(7, 0), Qt::UTC));
    const auto fraction = lireDate(QStringLiteral("2024-05-01T10:30:00.123Z"));
    ASSERT_TRUE(fraction);
    EXPECT_EQ(fraction->time().msec(), 123);
    // The time is required: a date alone gives nothing, like an empty text, a missing one, or
    // month 13 with hour 99.
    EXPECT_FALSE(lireDate(QStringLiteral("2024-03-05")));
    EXPECT_FALSE(lireDate(QStringLiteral("")));
    EXPECT_FALSE(lireDate(std::nullopt));
    EXPECT_FALSE(lireDate(QStringLiteral("2024-13-45T99:00:00Z")));
    // Earlier than the year 1000, so it sorts before the dates a document would normally hold.
    EXPECT_LT(passeLointain(), QDateTime(QDate(1000, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(LecteurXml, FieldTypes)
{
    struct Cas {
        const char *instruction;
        // Null means that no type is recognised. Matching is by whole word and ignores case:
        // SECTIONPAGES and PAGEREF contain PAGE but are not it, and the switches after the name do
        // no harm. With both words present, NUMPAGES wins even though PAGE comes first.
        const char *attendu;
    } cas[] = {
        {" PAGE ", "PAGE"}, {"page \\* MERGEFORMAT", "PAGE"}, {" NUMPAGES  \\* Arabic ", "NUMPAGES"},
        {"PAGE NUMPAGES", "NUMPAGES"}, {"SECTIONPAGES", nullptr}, {"PAGEREF x", nullptr},
        {"", nullptr}, {"DATE", nullptr},
    };
    for (const Cas &c : cas) {
        const auto t = typeChamp(QString::fromLatin1(c.instruction));
        if (c.attendu)
            EXPECT_EQ(t.value_or(QString()), QString::fromLatin1(c.attendu)) << c.instruction;
        else
            EXPECT_FALSE(t) << c.instruction;
    }
}

TEST(LecteurXml, BordersAndChoices)
{
    Xml x(R"(<r><pBdr><top val="none"/><left val="single"/></pBdr><pBdr><top/><bottom val="nil"/></pBdr>
             <AlternateContent><Choice n="1"><x/></Choice><Choice n="2"><y><drawing/></y></Choice></AlternateContent></r>)");
    const auto bdr = enfantsNommes("pBdr", x.racine);
    // Pairs the element name of a side with the name used for it in the result. Only sides present
    // in the XML come back: the first pBdr has no bottom, hence 2 of 3.
    const std::vector<std::pair<const char *, QString>> cotes = {
        {"top", QStringLiteral("haut")}, {"left", QStringLiteral("gauche")}, {"bottom", QStringLiteral("bas")}};
    // One visible side is enough, here left, although top says none. In the second pBdr a top
    // without val counts as not visible, as does nil.
    EXPECT_TRUE(bordureVisibleParmi(pairesPresentes(cotes, bdr[0])));
    EXPECT_FALSE(bordureVisibleParmi(pairesPresentes(cotes, bdr[1])));
    EXPECT_EQ(pairesPresentes(cotes, bdr[0]).size(), 2u);
    EXPECT_TRUE(pairesPresentes(cotes, Element()).empty());
    // The first Choice holds no drawing and is passed over; in the second, the drawing is found
    // below y, not only as a direct child.
    const Element choix = choixAvecDessin(enfantsNommes("Choice", enfant("AlternateContent", x.racine)));
    EXPECT_EQ(attribut("n", choix).value_or(QString()), QStringLiteral("2"));
}

TEST(LecteurXml, ContentKeysTellContentsApart)
{
    // Elements with equal keys must read alike; the walks see names as written, attributes in
    // their order, values once decoded, and text nodes as they stand.
    struct Cas {
        const char *a;
        const char *b;
        bool egales;
    };
    // The unequal rows are pairs that a careless key would merge. Names and values run together
    // give "ax12" for both x="12" and x1="2", and names without end marks give "abc" whether c is
    // beside b or inside it. A false match would make two different contents read alike; a missed
    // one, as for swapped attributes, only loses a reuse.
    const Cas cas[] = {
        {R"(<a x="1"/>)", R"(<a x='1'/>)", true},
        {R"(<a x="1"/>)", R"(<a  x = "1" ></a>)", true},
        {R"(<a>&amp;</a>)", R"(<a>&#38;</a>)", true},
        {R"(<a><b/><c/></a>)", R"(<a><b><c/></b></a>)", false},
        {R"(<a><b><c/></b><d/></a>)", R"(<a><b><c/><d/></b></a>)", false},
        {R"(<a x="1" y="2"/>)", R"(<a y="2" x="1"/>)", false},
        {R"(<a x="12"/>)", R"(<a x1="2"/>)", false},
        {R"(<a x=""/>)", R"(<a><x/></a>)", false},
        {R"(<a>t</a>)", R"(<a t=""/>)", false},
        {R"(<a>xy</a>)", R"(<a>x<![CDATA[y]]></a>)", false},
        {R"(<a><b/></a>)", R"(<a><b/> </a>)", false},
        {R"(<w:a xmlns:w="u"/>)", R"(<x:a xmlns:x="u"/>)", false},
    };
    for (const Cas &c : cas) {
        Xml a(c.a), b(c.b);
        std::string ka, kb;
        ASSERT_TRUE(contenuElement(a.racine, ka, 1024)) << c.a;
        ASSERT_TRUE(contenuElement(b.racine, kb, 1024)) << c.b;
        EXPECT_EQ(ka == kb, c.egales) << c.a << " / " << c.b;
    }
    // Past the bound, no key: what fits in it is no key of the whole.
    Xml x(R"(<a><b v="0123456789"/><c/></a>)");
    std::string entiere;
    ASSERT_TRUE(contenuElement(x.racine, entiere, 1024));
    std::string juste;
    // The bound is inclusive: a key of exactly max bytes is accepted, and the loop below shows
    // that one byte less is refused.
    EXPECT_TRUE(contenuElement(x.racine, juste, entiere.size()));
    EXPECT_EQ(juste, entiere);
    for (size_t max : {size_t(0), size_t(3), entiere.size() - 1}) {
        std::string coupee;
        EXPECT_FALSE(contenuElement(x.racine, coupee, max)) << max;
    }
}

TEST(LecteurXml, ControlCharactersAreDroppedExceptTab)
{
    // Line feed, carriage return and the null character go too, with tab the one control character
    // kept. U+2028 is a line separator, not a control character, and stays.
    const QString t = QStringLiteral("a\tb") + QChar(0x0C) + QChar(0x0B) + QChar(0x1D) + QChar(0x0A)
                      + QChar(0x0D) + QChar(0x00) + QStringLiteral("c") + QChar(0x2028);
    EXPECT_EQ(sansControles(t), QStringLiteral("a\tbc") + QChar(0x2028));
    EXPECT_EQ(sansControles(QStringLiteral("propre")), QStringLiteral("propre"));
}

// ---- Properties -----------------------------------------------------------------

namespace {

// Applies rPr on top of depart and returns the result. depart is taken by value and plays the
// inherited style, so a test can reuse one style for several calls.
PropsTexte texte(const char *rPr, const QHash<QString, QString> &theme = {}, PropsTexte depart = {})
{
    Xml x(rPr);
    appliquerTexte(x.racine, theme, depart);
    return depart;
}

// Counterpart of texte for paragraphs. bordures comes back empty whatever pPr holds, so a test on
// borders has to keep its own Xml alive and call appliquerPara itself.
PropsPara para(const char *pPr, PropsPara depart = {})
{
    Xml x(pPr);
    appliquerPara(x.racine, depart);
    depart.bordures = Element(); // the element dies with the fixture
    return depart;
}

} // namespace

TEST(LecteurProps, CharacterProperties)
{
    const PropsTexte p = texte(R"(<rPr><b/><i val="0"/><strike/><caps val="off"/><sz val="24"/>
        <color val="1F4E79"/><rFonts ascii="Arial" hAnsi="Verdana"/><vertAlign val="superscript"/></rPr>)");
    // The properties have three states: on, off and not set. An explicit off such as i val="0"
    // must come out as false, because an empty value would let the style show through.
    EXPECT_EQ(p.gras, true);
    EXPECT_EQ(p.italique, false);
    EXPECT_EQ(p.barre, true);
    EXPECT_EQ(p.majuscules, false);
    // Sizes are written in half-points: 24 / 2 = 12.
    EXPECT_EQ(p.taille, 12.0);
    EXPECT_EQ(p.couleur, QColor(0x1F, 0x4E, 0x79));
    EXPECT_EQ(p.police, QStringLiteral("Arial"));
    EXPECT_EQ(p.position, 1);
    // Nothing in the rPr speaks of underline or background, so both stay unset.
    EXPECT_FALSE(p.souligne);
    EXPECT_FALSE(p.fond);
}

TEST(LecteurProps, UnderlineColourHighlightEdgeCases)
{
    PropsTexte style;
    style.souligne = true;
    style.couleur = QColor(255, 0, 0);
    style.fond = QColor(0, 0, 255);
    EXPECT_EQ(texte("<rPr><u/></rPr>").souligne, true);
    EXPECT_EQ(texte("<rPr><u val=\"double\"/></rPr>").souligne, true);
    // "none" yields an explicit false, which overrides the underline of the style.
    EXPECT_EQ(texte("<rPr><u val=\"none\"/></rPr>", {}, style).souligne, false);
    // "auto" removes the inherited colour, while the five-digit value below is invalid and leaves
    // the red of the style in place.
    EXPECT_FALSE(texte("<rPr><color val=\"auto\"/></rPr>", {}, style).couleur);
    EXPECT_EQ(texte("<rPr><color val=\"12345\"/></rPr>", {}, style).couleur, QColor(255, 0, 0));
    EXPECT_FALSE(texte("<rPr><highlight val=\"none\"/></rPr>", {}, style).fond);
    // A highlight of none clears the inherited background but does not block the shading beside
    // it, which then supplies the green.
    EXPECT_EQ(texte("<rPr><highlight val=\"none\"/><shd fill=\"00FF00\"/></rPr>", {}, style).fond,
              QColor(0, 255, 0));
    EXPECT_EQ(texte("<rPr><highlight val=\"yellow\"/></rPr>").fond, couleurSurlignage(QStringLiteral("yellow")));
    // For shading, "auto" leaves the inherited background alone, unlike a highlight of none.
    EXPECT_EQ(texte("<rPr><shd fill=\"auto\"/></rPr>", {}, style).fond, QColor(0, 0, 255));
    EXPECT_EQ(texte("<rPr><vertAlign val=\"subscript\"/></rPr>").position, -1);
    EXPECT_EQ(texte("<rPr><vertAlign val=\"baseline\"/></rPr>").position, 0);
}

TEST(LecteurProps, ThemeFonts)
{
    const QHash<QString, QString> theme{{QStringLiteral("major"), QStringLiteral("Calibri Light")},
                                        {QStringLiteral("minor"), QStringLiteral("Calibri")}};
    // A theme reference takes precedence over the font named beside it, so Arial is ignored.
    EXPECT_EQ(texte(R"(<rPr><rFonts asciiTheme="minorHAnsi" ascii="Arial"/></rPr>)", theme).police,
              QStringLiteral("Calibri"));
    EXPECT_EQ(texte(R"(<rPr><rFonts asciiTheme="majorHAnsi"/></rPr>)", theme).police,
              QStringLiteral("Calibri Light"));
    PropsTexte avant;
    avant.police = QStringLiteral("Times");
    // With no entry in the theme the font becomes unset: neither the literal Arial nor the
    // inherited Times is used in its place.
    EXPECT_FALSE(texte(R"(<rPr><rFonts asciiTheme="minorHAnsi" ascii="Arial"/></rPr>)", {}, avant).police);
    EXPECT_EQ(texte(R"(<rPr><rFonts hAnsi="Verdana"/></rPr>)").police, QStringLiteral("Verdana"));
    // An eastAsia font alone does not touch police, so the inherited font remains.
    EXPECT_EQ(texte(R"(<rPr><rFonts eastAsia="MS Mincho"/></rPr>)", {}, avant).police, QStringLiteral("Times"));
}

TEST(LecteurProps, SizesAreClampedAndNonFiniteIgnored)
{
    EXPECT_EQ(texte(R"(<rPr><sz val="999999999"/></rPr>)").taille, TailleMax);
    EXPECT_EQ(texte(R"(<rPr><sz val="0"/></rPr>)").taille, TailleMin);
    // A number that cannot be read leaves the size unset; it is not clamped to TailleMax like the
    // large but finite one above.
    EXPECT_FALSE(texte(R"(<rPr><sz val="1e999"/></rPr>)").taille);
    EXPECT_FALSE(texte(R"(<rPr><sz val="nan"/></rPr>)").taille);
    // 1e308 is still a finite double, so it is read and then clamped. Indents are held to the same
    // bound on both sides of zero.
    const PropsPara p = para(R"(<pPr><ind left="99999999" right="-99999999"/><spacing before="1e308"/></pPr>)");
    EXPECT_EQ(p.gauche, LongueurMax);
    EXPECT_EQ(p.droite, -LongueurMax);
    EXPECT_EQ(p.avant, LongueurMax);
}

TEST(LecteurProps, ParagraphProperties)
{
    // left wins over start (720 / 20 = 36, where start would give 5), and hanging wins over
    // firstLine and counts as negative: -360 / 20 = -18.
    const PropsPara a = para(R"(<pPr><ind left="720" start="100" hanging="360" firstLine="720"/></pPr>)");
    EXPECT_EQ(a.gauche, 36.0);
    EXPECT_EQ(a.premiere, -18.0);
    // start and end are used when left and right are missing: 100 / 20 = 5 and 200 / 20 = 10.
    const PropsPara b = para(R"(<pPr><ind start="100" end="200" firstLine="720"/></pPr>)");
    EXPECT_EQ(b.gauche, 5.0);
    EXPECT_EQ(b.droite, 10.0);
    EXPECT_EQ(b.premiere, 36.0);
    EXPECT_EQ(para(R"(<pPr><jc val="start"/></pPr>)").alignement, TextAlignment::Left);
    EXPECT_EQ(para(R"(<pPr><jc/></pPr>)").alignement, TextAlignment::Left);
    EXPECT_EQ(para(R"(<pPr><jc val="center"/></pPr>)").alignement, TextAlignment::Center);
    EXPECT_EQ(para(R"(<pPr><jc val="end"/></pPr>)").alignement, TextAlignment::Right);
    EXPECT_EQ(para(R"(<pPr><jc val="distribute"/></pPr>)").alignement, TextAlignment::Justified);

    const PropsPara s = para(R"(<pPr><spacing before="240" after="120" line="360"/></pPr>)");
    EXPECT_EQ(s.avant, 12.0);
    EXPECT_EQ(s.apres, 6.0);
    ASSERT_TRUE(s.interligne);
    // The line value is kept as written, not turned into points, since its meaning depends on the
    // rule; without lineRule the rule is auto.
    EXPECT_EQ(s.interligne->valeur, 360.0);
    EXPECT_EQ(s.interligne->regle, QStringLiteral("auto"));
    EXPECT_EQ(para(R"(<pPr><spacing line="240" lineRule="exact"/></pPr>)").interligne->regle,
              QStringLiteral("exact"));

    const PropsPara n = para(R"(<pPr><numPr><ilvl val="+1"/><numId val="3"/></numPr><pageBreakBefore/>
                                <contextualSpacing val="0"/></pPr>)");
    EXPECT_EQ(n.numId, 3);
    EXPECT_EQ(n.niveau, 1);
    EXPECT_EQ(n.sautAvant, true);
    EXPECT_EQ(n.contextuel, false);
}

TEST(LecteurProps, TabStops)
{
    PropsPara style;
    style.tabs = std::vector<TextTab>{TextTab(TextAlignment::Left, 10)};
    // A tabs element replaces the inherited list as a whole. With nothing but a clear entry the
    // list is present yet empty, which is not the same as unset, and the stop of the style is
    // gone.
    const PropsPara vide = para(R"(<pPr><tabs><tab val="clear" pos="200"/></tabs></pPr>)", style);
    ASSERT_TRUE(vide.tabs);
    EXPECT_TRUE(vide.tabs->empty());
    const PropsPara t = para(R"(<pPr><tabs><tab val="right" pos="9000"/><tab val="center" pos="4500"/>
        <tab val="decimal" pos="1000"/><tab val="end" pos="100"/><tab pos="x"/><tab val="left"/></tabs></pPr>)");
    ASSERT_TRUE(t.tabs);
    // Six entries, four stops: the one whose pos is no number and the one without pos are skipped.
    // The rest keep the order of the file, unsorted, at pos / 20: 450, 225, 50 and 5.
    ASSERT_EQ(t.tabs->size(), 4u);
    EXPECT_EQ(t.tabs->at(0), TextTab(TextAlignment::Right, 450));
    EXPECT_EQ(t.tabs->at(1), TextTab(TextAlignment::Center, 225));
    // A decimal stop aligns on the number's decimal separator.
    EXPECT_EQ(t.tabs->at(2), TextTab(TextAlignment::Right, 50, QVariantMap{{TextTab::ColumnTerminators, QStringLiteral(",.")}}));
    EXPECT_EQ(t.tabs->at(3), TextTab(TextAlignment::Right, 5));
}

TEST(LecteurProps, LaterElementDecides)
{
    PropsPara p;
    Xml style(R"(<pPr><jc val="center"/><spacing before="100"/></pPr>)");
    Xml direct(R"(<pPr><spacing after="40"/></pPr>)");
    // The order of the calls is the order of precedence: the style goes first and the direct
    // properties over it.
    appliquerPara(style.racine, p);
    appliquerPara(direct.racine, p);
    EXPECT_EQ(p.alignement, TextAlignment::Center);
    // The second spacing has only after, so before keeps 100 / 20 = 5 from the style: spacing
    // merges by attribute, not as a whole element.
    EXPECT_EQ(p.avant, 5.0);
    EXPECT_EQ(p.apres, 2.0);
    // A null element changes nothing, so a paragraph without a pPr needs no special case.
    appliquerPara(Element(), p);
    EXPECT_EQ(p.apres, 2.0);
}
