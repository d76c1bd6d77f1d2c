// The writer's shared helpers: rounding and units, XML escaping, colours,
// paragraph split, paragraph and run property differences, text elements.
#include "EcrivainTestSupport.h"

#include "Word/modele/AttributsVL.h"

#include <QSet>

#include <cmath>
#include <limits>

using namespace EcrivainDocx;
using ecrivaintest::s;
using ecrivaintest::q;

// Rounding goes half away from zero, so 2.5 gives 3 and -2.5 gives -3. Finite values too large for
// 32 bits are clamped rather than replaced, and the range is symmetric: -1e300 stops at
// -2147483647, not at -2147483648.
TEST(EcrivainOutils, ArrondiDemiLoinDeZeroEtNombresNonFinis)
{
    struct Cas {
        double v;
        qint64 attendu;
    } cas[] = {{0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {1.49, 1}, {-1.49, -1}, {0, 0}, {1e300, 2147483647},
               {-1e300, -2147483647}};
    // The fallback 99 matches no expected value in the table, so a finite number wrongly taken for
    // a non-finite one makes the test fail.
    for (const auto &c : cas)
        EXPECT_EQ(arrondi(c.v, 99), c.attendu) << c.v;
    // NaN and both infinities return the second argument unchanged. An infinity is therefore not
    // clamped the way 1e300 is.
    EXPECT_EQ(arrondi(std::numeric_limits<double>::quiet_NaN(), 99), 99);
    EXPECT_EQ(arrondi(std::numeric_limits<double>::infinity(), 7), 7);
    EXPECT_EQ(arrondi(-std::numeric_limits<double>::infinity(), 7), 7);

    // A point is twenty twips, and the product is rounded by the same half-away rule: 595.3 * 20 =
    // 11906, while 0.025 * 20 = 0.5 becomes 1.
    struct CasTwips {
        double points;
        qint64 attendu;
    } ct[] = {{72, 1440}, {595.3, 11906}, {841.9, 16838}, {36, 720}, {0.025, 1}, {-0.025, -1}, {70.9, 1418}};
    for (const auto &c : ct)
        EXPECT_EQ(twips(c.points), c.attendu) << c.points;
    // The fallback is already in twips: 720 comes back as 720, not multiplied by twenty.
    EXPECT_EQ(twips(std::nan(""), 720), 720);
}

// Markup characters become entities, while characters that XML 1.0 forbids, such as U+0001 or
// U+FFFE, are dropped without a replacement. Tab and line feed are legal and pass through as they
// are.
TEST(EcrivainOutils, EchappementXML)
{
    struct Cas {
        QString entree;
        // Only the double quote depends on this flag: it becomes &quot; inside an attribute value
        // and stays literal in element text. The apostrophe is left alone in both cases, so
        // attributes have to be delimited by double quotes.
        bool attribut;
        QString attendu;
    } cas[] = {
        {s("a & b < c > d"), false, s("a &amp; b &lt; c &gt; d")},
        {s("dit \"oui\" l'ami"), false, s("dit \"oui\" l'ami")},
        {s("dit \"oui\" l'ami"), true, s("dit &quot;oui&quot; l'ami")},
        // (A carriage return as such would be read back as a line feed.)
        {s("tab\tlf\ncr\r"), false, s("tab\tlf\ncr&#13;")},
        {q(u"a\u0001b\u0008c\u000Bd\u000Ce\u001Df"), false, s("abcdef")},
        {q(u"x\uFFFEy\uFFFFz"), true, s("xyz")},
        {s("€ 😀 é"), false, s("€ 😀 é")},
    };
    for (const auto &c : cas)
        EXPECT_EQ(echapperXML(c.entree, c.attribut), c.attendu) << c.entree.toStdString();
}

// An unpaired surrogate is replaced, not dropped like a control character, so each broken half
// leaves a visible U+FFFD. Left as is, it could not be encoded as valid UTF-8.
TEST(EcrivainOutils, SubstitutsIsolesRemplacesParFFFD)
{
    QString t;
    t += QChar(0xD83D); // high surrogate alone
    t += QLatin1Char('a');
    t += QChar(0xDE00); // low surrogate alone
    // This high half follows a lone low half. Low then high is not a pair, so the earlier 0xDE00
    // must be replaced while this one joins the next unit.
    t += QChar(0xD83D);
    t += QChar(0xDE00); // a valid pair: 😀
    // With nothing after it, this half checks that looking ahead for a partner stops at the end of
    // the string.
    t += QChar(0xD83D); // high surrogate at the end
    const QString r = echapperXML(t, false);
    QString attendu;
    attendu += QChar(0xFFFD);
    attendu += QLatin1Char('a');
    attendu += QChar(0xFFFD);
    attendu += QString::fromUtf8("😀");
    attendu += QChar(0xFFFD);
    EXPECT_EQ(r, attendu);
    // and the UTF-8 form decodes back to the same text
    EXPECT_EQ(QString::fromUtf8(r.toUtf8()), attendu);
}

// Colours come out as six uppercase digits with no leading #, the form used in the w:val and
// w:fill attributes further down.
TEST(EcrivainOutils, CouleursHexadecimales)
{
    EXPECT_EQ(hexa(QColor(255, 0, 0)), s("FF0000"));
    EXPECT_EQ(hexa(QColor(0x1F, 0x38, 0x64)), s("1F3864"));
    // Half intensity falls between 127 and 128 on the 0 to 255 scale and must give 128, which is
    // 80 in hexadecimal. Truncating would give 7F.
    EXPECT_EQ(hexa(QColor::fromRgbF(0.5, 0.5, 0.5)), s("808080"));
    // A colour held as HSV has to be converted to RGB before its components are read.
    EXPECT_EQ(hexa(QColor::fromHsvF(0, 1, 1)), s("FF0000"));
    // A default-constructed QColor is invalid. It gives no value, as an empty optional does, so
    // that "no colour" is not confused with black.
    EXPECT_EQ(hexa(QColor()), std::nullopt);
    EXPECT_EQ(hexa(std::optional<QColor>()), std::nullopt);
    // The highlight palette names its sixteen colours in order, all distinct, each the
    // colour of its name.
    const auto &p = surlignages();
    // ASSERT rather than EXPECT: the test has to stop here if the size is wrong, since the lines
    // below index up to 15.
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[0], std::make_pair(s("FFFF00"), s("yellow")));
    EXPECT_EQ(p[7], std::make_pair(s("808080"), s("darkGray")));
    EXPECT_EQ(p[10], std::make_pair(s("000080"), s("darkBlue")));
    EXPECT_EQ(p[15], std::make_pair(s("808000"), s("darkYellow")));
    // A set merges equal codes, so a size of 16 proves that no colour appears twice. A duplicate
    // would make the highlight chosen for a background ambiguous.
    QSet<QString> couleurs;
    for (const auto &e : p)
        couleurs.insert(e.first);
    EXPECT_EQ(couleurs.size(), 16);
}

// CR LF counts as one break: in "a\r\nb" the second paragraph starts at 3. A final break opens no
// further empty paragraph, so "a\n" gives one entry and "\n\n" gives two. U+2028, form feed and
// U+001D do not split; they stay in the paragraph's text.
TEST(EcrivainOutils, DecoupageEnParagraphes)
{
    struct Cas {
        QString texte;
        // The three numbers are the start, the length without the break, and the index of the
        // break, or -1 when the text ends without one.
        std::vector<Paragraphe> attendu;
    } cas[] = {
        {s(""), {}},
        {s("a\r\nb"), {{0, 1, 1}, {3, 1, -1}}},
        {s("a\n"), {{0, 1, 1}}},
        {s("\n\n"), {{0, 0, 0}, {1, 0, 1}}},
        {q(u"a\u2029b\rc"), {{0, 1, 1}, {2, 1, 3}, {4, 1, -1}}},
        {q(u"a\u2028b\u000Cc\u001D"), {{0, 6, -1}}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(decouperParagraphes(AttributedString(c.texte)), c.attendu) << c.texte.toStdString();
}

// Only what differs from the base is written, and an empty string means there is nothing to write.
// Here w:after never appears, because 120 is the same on both sides.
TEST(EcrivainOutils, DifferenceDeParagraphe)
{
    Para base;
    base.apres = 120;
    base.ligne = 276;
    Para p = base;
    EXPECT_EQ(differencePara(p, base, false), QString());
    p.jc = s("right");
    EXPECT_EQ(differencePara(p, base, false), s("<w:jc w:val=\"right\"/>"));
    // Starting again from the base keeps the alignment set above out of the next expected string.
    p = base;
    p.ligne = 280;
    p.regle = s("exact");
    p.avant = 240;
    EXPECT_EQ(differencePara(p, base, false),
              s("<w:spacing w:before=\"240\" w:line=\"280\" w:lineRule=\"exact\"/>"));
    // a list paragraph always writes its left and first-line indents
    p = base;
    p.gauche = 720;
    // A negative first-line indent is written as a positive w:hanging: -360 becomes w:haning 360.
    p.premiere = -360;
    // With p and its base identical, only the last argument can cause the w:ind element to be
    // written.
    Para b2 = p;
    EXPECT_EQ(differencePara(p, b2, true), s("<w:ind w:left=\"720\" w:hanging=\"360\"/>"));
    EXPECT_EQ(differencePara(p, b2, false), QString());
    p.droite = 1026;
    // A zero first-line indent equals the base value, so neither w:firstLine nor w:hanging is
    // written.
    p.premiere = 0;
    EXPECT_EQ(differencePara(p, base, false), s("<w:ind w:left=\"720\" w:right=\"1026\"/>"));
}

namespace {
Attributes police(const char *famille, double taille, bool gras = false, bool italique = false)
{
    return Attributes{{Attr::Font, FontDescriptor(s(famille), taille, gras, italique)}};
}
// The size is in half-points, so 22 matches the 11 points passed to police(). A case built on
// Calibri 11 therefore shows only the attribute added to it.
Texte baseCalibri(bool gras = false)
{
    Texte t;
    t.police = s("Calibri");
    t.sz = 22;
    t.gras = gras;
    return t;
}
} // namespace

// Each case goes through two steps: proprietesTexte turns the attributes into a Texte, then
// differenceTexte writes what departs from the base. Substitute fonts are mapped back on the way,
// Carlito to Calibri and Caladea to Cambria, while the system font ".SF NS" and a NaN size write
// nothing.
TEST(EcrivainOutils, ProprietesDeTexte)
{
    struct Cas {
        const char *nom;
        // A superscript can arrive in two ways. As a baseline offset, its reduced size is
        // restored: 7.8 / 0.65 = 12 points, hence w:sz 24. As the Superscript attribute, the size
        // is kept: 7.8 points is 15.6 half-points, rounded to 16. When a set raise is present it
        // is subtracted first: 5.96 - 2.0 leaves 3.96, the same superscript, and the 2 points
        // become w:position 4.
        Attributes a;
        // The base decides whether a property must be switched off: normal text over a bold base
        // needs an explicit w:val of 0, since leaving the element out would inherit the bold.
        Texte base;
        // Units differ by element: w:spacing is in twentieths of a point (3.4 gives 68),
        // w:position in half-points (3.5 gives 7). Kept effects are accepted or refused as a
        // whole, so a stray w:b also discards the valid w:em beside it. When accepted they are
        // split up to respect the schema order: w:outline and w:shadow go before w:vanish, w:em
        // after w:u.
        QString attendu;
    } cas[] = {
        {"Carlito revient en Calibri", police("Carlito", 11), baseCalibri(), QString()},
        {"gras sur base normale", police("Calibri", 11, true), baseCalibri(), s("<w:rPr><w:b/><w:bCs/></w:rPr>")},
        {"normal sur base grasse", police("Calibri", 11), baseCalibri(true),
         s("<w:rPr><w:b w:val=\"0\"/><w:bCs w:val=\"0\"/></w:rPr>")},
        {"police système sans rFonts", police(".SF NS", 11), baseCalibri(), QString()},
        {"Caladea en Cambria", police("Caladea", 12), baseCalibri(),
         s("<w:rPr><w:rFonts w:ascii=\"Cambria\" w:hAnsi=\"Cambria\" w:eastAsia=\"Cambria\" w:cs=\"Cambria\"/>"
           "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>")},
        {"exposant réduit à 65 %",
         police("Calibri", 7.8).with(Attr::BaselineOffset, 3.96), baseCalibri(),
         s("<w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>")},
        {"exposant par l'attribut", police("Calibri", 7.8).with(Attr::Superscript, 1), baseCalibri(),
         s("<w:rPr><w:sz w:val=\"16\"/><w:szCs w:val=\"16\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>")},
        {"indice", police("Calibri", 11).with(Attr::Superscript, -1), baseCalibri(),
         s("<w:rPr><w:vertAlign w:val=\"subscript\"/></w:rPr>")},
        {"couleur", police("Calibri", 11).with(Attr::ForegroundColor, QColor(0x12, 0x34, 0x56)), baseCalibri(),
         s("<w:rPr><w:color w:val=\"123456\"/></w:rPr>")},
        {"fond ombré", police("Calibri", 11).with(Attr::BackgroundColor, QColor(1, 2, 3)), baseCalibri(),
         s("<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"010203\"/></w:rPr>")},
        {"fond transparent", police("Calibri", 11).with(Attr::BackgroundColor, QColor(1, 2, 3, 0)), baseCalibri(),
         QString()},
        {"souligné double", police("Calibri", 11).with(Attr::UnderlineStyle, Underline::Double), baseCalibri(),
         s("<w:rPr><w:u w:val=\"double\"/></w:rPr>")},
        {"souligné ondulé épais", police("Calibri", 11).with(Attr::UnderlineStyle, Underline::Thick | Underline::PatternWave),
         baseCalibri(), s("<w:rPr><w:u w:val=\"wavyHeavy\"/></w:rPr>")},
        {"souligné par mots", police("Calibri", 11).with(Attr::UnderlineStyle, Underline::Single | Underline::ByWord),
         baseCalibri(), s("<w:rPr><w:u w:val=\"words\"/></w:rPr>")},
        {"souligné en pointillé rouge",
         police("Calibri", 11).with(Attr::UnderlineStyle, Underline::Single | Underline::PatternDot)
             .with(Attr::UnderlineColor, QColor(255, 0, 0)),
         baseCalibri(), s("<w:rPr><w:u w:val=\"dotted\" w:color=\"FF0000\"/></w:rPr>")},
        {"barré double", police("Calibri", 11).with(Attr::StrikethroughStyle, Underline::Double), baseCalibri(),
         s("<w:rPr><w:dstrike/></w:rPr>")},
        {"petites capitales", police("Calibri", 11).with(Attr::SmallCaps, true), baseCalibri(),
         s("<w:rPr><w:smallCaps/></w:rPr>")},
        {"espacement", police("Calibri", 11).with(Attr::Kern, 3.4), baseCalibri(), s("<w:rPr><w:spacing w:val=\"68\"/></w:rPr>")},
        {"masqué", police("Calibri", 11).with(Attr::Hidden, true), baseCalibri(), s("<w:rPr><w:vanish/></w:rPr>")},
        // A raise by a set distance is no superscript; with one, it is taken from the offset first.
        {"texte élevé", police("Calibri", 11).with(Attr::BaselineOffset, 3.5).with(AttributsVL::decalage(), 3.5),
         baseCalibri(), s("<w:rPr><w:position w:val=\"7\"/></w:rPr>")},
        {"exposant élevé",
         police("Calibri", 7.8).with(Attr::BaselineOffset, 5.96).with(AttributsVL::decalage(), 2.0), baseCalibri(),
         s("<w:rPr><w:position w:val=\"4\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
           "<w:vertAlign w:val=\"superscript\"/></w:rPr>")},
        // Kept effects are written only when they are elements the reader keeps.
        {"effets étrangers", police("Calibri", 11).with(AttributsVL::effetsGardes(), s("</w:rPr><w:r><w:t>x</w:t>")),
         baseCalibri(), QString()},
        {"effet et autre élément", police("Calibri", 11).with(AttributsVL::effetsGardes(), s("<w:em w:val=\"dot\"/><w:b/>")),
         baseCalibri(), QString()},
        {"valeur non échappée", police("Calibri", 11).with(AttributsVL::effetsGardes(), s("<w:em w:val=\"a&b\"/>")),
         baseCalibri(), QString()},
        {"attribut sans valeur", police("Calibri", 11).with(AttributsVL::effetsGardes(), s("<w:shadow w:val/>")),
         baseCalibri(), QString()},
        {"valeur échappée", police("Calibri", 11).with(AttributsVL::effetsGardes(), s("<w:em w:val=\"a&amp;b\"/>")),
         baseCalibri(), s("<w:rPr><w:em w:val=\"a&amp;b\"/></w:rPr>")},
        // Every kind together, in the order of the schema; the effects kept around the rest.
        {"tout ensemble",
         police("Calibri", 11, true)
             .with(Attr::SmallCaps, true)
             .with(Attr::StrikethroughStyle, Underline::Double)
             .with(AttributsVL::effetsGardes(), s("<w:outline/><w:shadow w:val=\"1\"/><w:em w:val=\"dot\"/>"))
             .with(Attr::Hidden, true)
             .with(Attr::ForegroundColor, QColor(0, 0, 255))
             .with(Attr::Kern, -0.85)
             .with(Attr::BaselineOffset, -4.0)
             .with(AttributsVL::decalage(), -4.0)
             .with(Attr::BackgroundColor, QColor(0, 0, 128))
             .with(Attr::UnderlineStyle, Underline::Double | Underline::PatternWave),
         baseCalibri(),
         s("<w:rPr><w:b/><w:bCs/><w:smallCaps/><w:dstrike/><w:outline/><w:shadow w:val=\"1\"/><w:vanish/>"
           "<w:color w:val=\"0000FF\"/><w:spacing w:val=\"-17\"/><w:position w:val=\"-8\"/>"
           "<w:highlight w:val=\"darkBlue\"/><w:u w:val=\"wavyDouble\"/><w:em w:val=\"dot\"/></w:rPr>")},
        {"barré", police("Calibri", 11).with(Attr::StrikethroughStyle, Underline::Single), baseCalibri(),
         s("<w:rPr><w:strike/></w:rPr>")},
        {"sans police", Attributes(), baseCalibri(), QString()},
        {"taille non finie", police("Calibri", std::nan("")), baseCalibri(), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(differenceTexte(proprietesTexte(c.a), c.base), c.attendu) << c.nom;

    // A yellow background of the palette is a highlight.
    const QColor jaune(QStringLiteral("#") + surlignages().front().first);
    // A background that matches a palette entry exactly becomes w:highlight; another opaque
    // colour, such as 010203 above, falls back to w:shd, and a fully transparent one writes
    // nothing.
    EXPECT_EQ(differenceTexte(proprietesTexte(police("Calibri", 11).with(Attr::BackgroundColor, jaune)), baseCalibri()),
              s("<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>"));
    // A missing colour counts as black; a style and a prefix come first.
    const Texte t = proprietesTexte(police("Calibri", 11));
    EXPECT_EQ(t.couleur, s("000000"));
    // The text itself equals the base, so the w:rPr element exists only for the two extra
    // arguments, with the prefix ahead of the style.
    EXPECT_EQ(differenceTexte(t, baseCalibri(), s("Hyperlink"), s("<w:ins/>")),
              s("<w:rPr><w:ins/><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"));
}

// Special characters close the current text element and become elements of their own, whereas a
// dropped control character does not split it: "a", U+0007, "b" gives a single w:t. Form feed and
// U+000B become page and column breaks here, although echapperXML would drop them.
TEST(EcrivainOutils, ElementsDeTexte)
{
    struct Cas {
        QString texte;
        // Deleted text uses w:delText in place of w:t, with the same rule for preserving spaces.
        bool supprime;
        // The need for xml:space is judged on what remains after dropping: once U+0007 is gone
        // from the last case, its space comes first and must be preserved.
        QString attendu;
    } cas[] = {
        {s("a\tb"), false, s("<w:t>a</w:t><w:tab/><w:t>b</w:t>")},
        {s("x"), true, s("<w:delText>x</w:delText>")},
        {q(u"a\u2028b"), false, s("<w:t>a</w:t><w:br/><w:t>b</w:t>")},
        {q(u"\u000C\u000B"), false, s("<w:br w:type=\"page\"/><w:br w:type=\"column\"/>")},
        {q(u"\u001D\uFFFC"), false, QString()},
        {q(u"\u00AD\u2011"), false, s("<w:softHyphen/><w:noBreakHyphen/>")},
        {s("<&>"), false, s("<w:t>&lt;&amp;&gt;</w:t>")},
        {q(u"a\u0007b"), false, s("<w:t>ab</w:t>")},
        // Spaces at an end, or two in a row, are kept by saying so; single spaces inside need not be.
        {s("deux mots"), false, s("<w:t>deux mots</w:t>")},
        {s(" avant"), false, s("<w:t xml:space=\"preserve\"> avant</w:t>")},
        {s("apres "), true, s("<w:delText xml:space=\"preserve\">apres </w:delText>")},
        {s("a  b"), false, s("<w:t xml:space=\"preserve\">a  b</w:t>")},
        {q(u"\u0007 b"), false, s("<w:t xml:space=\"preserve\"> b</w:t>")},
    };
    for (const auto &c : cas)
        EXPECT_EQ(texteDeSegment(c.texte, c.supprime, false), c.attendu) << c.texte.toStdString();
    // Card suits in a fallback symbol font become Symbol characters.
    EXPECT_EQ(texteDeSegment(q(u"\u2660"), false, true), s("<w:sym w:font=\"Symbol\" w:char=\"F0AA\"/>"));
    // The same character without the flag stays ordinary text, so the font decides, not the code
    // point alone.
    EXPECT_EQ(texteDeSegment(q(u"\u2660"), false, false), q(u"<w:t>\u2660</w:t>"));
}
