// The simplified reader on plain text and RTF, and the document the app opens from what it
// read: page size and margins, the import remark, the file types.
#include "Word/import/LecteurRtf.h"
#include "Word/import/LecteurSimplifie.h"
#include "Word/lecteur/LecteurDocxProps.h"
#include "Word/modele/ErreurWord.h"

#include <gtest/gtest.h>

#include <QColor>

#include <optional>

namespace {

// An error thrown by the read passes straight through here, and the refusal test depends on that.
// The whole result comes back, so callers can look at the page attributes and the remarks as well
// as the text.
TexteAttribueLu rtf(const QByteArray &source)
{
    return lireTexteAttribue(source, TypeTexteAttribue::Rtf);
}

// The source ends at its first null byte, because the QByteArray is built from a bare pointer. A
// sample that holds null bytes must go through rtf() with an explicit length instead.
QString texteRtf(const char *source)
{
    return rtf(QByteArray(source)).texte.string();
}

// What a reader of the text sees of the characters at a word.
struct Apparence {
    // The defaults in this type describe unformatted text, so a row of expected values can stop at
    // the last field that differs from them. The initialisers are positional: family, size, bold,
    // italic, underline, strike, colour. Reordering the fields would silently change what the rows
    // mean.
    QString famille;
    double taille = 0;
    bool gras = false;
    bool italique = false;
    int souligne = 0;
    int barre = 0;
    QColor couleur; // invalid: none
};

// Looks only at the first character of the first occurrence of the word. A sample text must
// therefore not hold the word earlier inside another one: "soul" works because it stands before
// "nonsoul".
Apparence apparence(const AttributedString &t, const QString &mot)
{
    const int i = int(t.string().indexOf(mot));
    EXPECT_GE(i, 0) << mot.toStdString();
    Apparence a;
    // EXPECT_GE records the failure but lets the function go on, so this return keeps a position
    // of -1 from reaching attributes().
    if (i < 0)
        return a;
    const Attributes attributs = t.attributes(i);
    const FontDescriptor f = attributs.value(Attr::Font).font();
    a.famille = f.family;
    a.taille = f.pointSize;
    a.gras = f.bold;
    a.italique = f.italic;
    a.souligne = attributs.value(Attr::UnderlineStyle).toInt();
    a.barre = attributs.value(Attr::StrikethroughStyle).toInt();
    // The presence of the attribute is tested first so that text without a colour keeps an invalid
    // QColor. That is how the tests tell "no colour set" from an explicit black.
    if (attributs.contains(Attr::ForegroundColor))
        a.couleur = attributs.value(Attr::ForegroundColor).toColor();
    return a;
}

// When the word is missing, the failure is recorded and the style at position 0 is returned, so
// the caller's remaining checks still run on a valid position.
ParagraphStyle paragrapheDe(const AttributedString &t, const QString &mot)
{
    const int i = int(t.string().indexOf(mot));
    EXPECT_GE(i, 0) << mot.toStdString();
    return t.attribute(Attr::ParagraphStyle, std::max(i, 0)).paragraphStyle();
}

} // namespace

// ---- Plain text ------------------------------------------------------------------------------

TEST(LecteurSimplifieTexte, ReadsEachEncodingAndEndsParagraphsWithLineFeeds)
{
    // The UTF-16 rows give their length, 6, because they contain null bytes: two for the byte
    // order mark and two for each of the two letters. Literals are split after an escape such as
    // \xBF because a hexadecimal escape would otherwise swallow the following C, a and f as more
    // digits.
    const struct {
        QByteArray octets;
        // A valid C3 A9 pair in the mixed rows sets them apart from the Windows-1252 row: they
        // stay UTF-8 and lose only the bad bytes. C0 AF gives two replacement characters and ED A0
        // 80, an encoded surrogate, gives three, one for each byte. A CR LF pair counts as a
        // single break.
        QString attendu;
    } cas[] = {
        {QByteArray("Bonjour\nle monde"), QStringLiteral("Bonjour\nle monde")},
        {QByteArray("\xEF\xBB\xBF" "Caf\xC3\xA9"), QStringLiteral("Café")},
        {QByteArray("\xFF\xFE" "a\0\xE9\0", 6), QStringLiteral("aé")},
        {QByteArray("\xFE\xFF\0a\0\xE9", 6), QStringLiteral("aé")},
        // An old editor's Windows-1252: no byte of it is UTF-8.
        {QByteArray("Caf\xE9 \x80 \x93ok\x94"), QStringLiteral("Café € “ok”")},
        // UTF-8 with a few bytes that are not: only those become U+FFFD.
        {QByteArray("Caf\xC3\xA9 \xE9t\xE9"), QStringLiteral("Café \uFFFDt\uFFFD")},
        {QByteArray("\xC0\xAF\xC3\xA9"), QStringLiteral("\uFFFD\uFFFDé")},
        {QByteArray("\xED\xA0\x80\xC3\xA9"), QStringLiteral("\uFFFD\uFFFD\uFFFDé")},
        {QByteArray("un\r\ndeux\rtrois\nquatre\r\n"), QStringLiteral("un\ndeux\ntrois\nquatre\n")},
        // Control characters could forge breaks: dropped, the tab kept.
        {QByteArray("a\x0C" "b\x1D" "c\td\x0B"), QStringLiteral("abc\td")},
        {QByteArray(), QString()},
    };
    for (const auto &c : cas) {
        const TexteAttribueLu lu = lireTexteAttribue(c.octets, TypeTexteAttribue::TexteBrut);
        // The bytes are printed in hexadecimal on failure, since several rows would not be
        // readable as text.
        EXPECT_EQ(lu.texte.string(), c.attendu) << c.octets.toHex().constData();
        EXPECT_EQ(lu.attributs, AttributsDocument());
    }
}

// The attributes given by the caller must cover the line feeds too. Otherwise a paragraph's end
// would form a run of its own with another font.
TEST(LecteurSimplifieTexte, TextWithoutFormattingTakesTheGivenAttributesOverItsWholeLength)
{
    const Attributes corps{{Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 11)},
                           {Attr::ForegroundColor, QColor(28, 28, 28)}};
    const TexteAttribueLu lu = lireTexteAttribue(QByteArray("un\ndeux\n"), TypeTexteAttribue::TexteBrut, corps);
    ASSERT_EQ(lu.texte.runCount(), 1);
    EXPECT_EQ(lu.texte.runAttributes(0), corps);
    // "un" and its line feed take 3 characters, "deux" and its line feed 5, hence one range of
    // length 8.
    EXPECT_EQ(lu.texte.runRange(0), Range(0, 8));

    // Without given attributes the text still forms one run, with an empty attribute set, rather
    // than no run.
    const TexteAttribueLu nu = lireTexteAttribue(QByteArray("un"), TypeTexteAttribue::TexteBrut);
    ASSERT_EQ(nu.texte.runCount(), 1);
    EXPECT_TRUE(nu.texte.runAttributes(0).isEmpty());
}

// ---- RTF: text -------------------------------------------------------------------------------

TEST(LecteurSimplifieRtf, TakesTheTextAndSkipsWhatIsNotText)
{
    // The sources are raw strings, so a backslash in them is the one the RTF parser sees. The byte
    // E0 is the Cyrillic а in code page 1251 and à in 1252. The row with two fonts expects one of
    // each, and its first expected letter is the Cyrillic one although it looks Latin.
    const struct {
        const char *source;
        // In the \bin3 row the three bytes }{} are raw data and must not be counted as braces; the
        // next } closes the picture. A bare CR LF in the source is no text, but a backslash before
        // a line feed ends a paragraph. A \'zz without hexadecimal digits leaves zz in the text.
        QString attendu;
    } cas[] = {
        {R"({\rtf1 Un\par Deux\line Trois\tab Quatre})", QStringLiteral("Un\nDeux\u2028Trois\tQuatre")},
        // \'hh in the document's code page: 1252 by default, else \ansicpgN or the font's charset.
        {R"({\rtf1 A\'e9\'80\'93B})", QStringLiteral("Aé€“B")},
        {R"({\rtf1\ansi\ansicpg1251 \'e0\'e1})", QStringLiteral("аб")},
        {R"({\rtf1{\fonttbl{\f0\fcharset204 Arial Cyr;}{\f1 Arial;}}\f0 \'e0{\f1 \'e0}})", QStringLiteral("аà")},
        // \uN and its fallback: \ucN characters, a \'hh counting as one.
        {R"({\rtf1 a\u233?b\uc2\u8364 xyc\uc0\u8212 d\uc1\u8364\'80z})", QStringLiteral("aéb€c—d€z")},
        {R"({\rtf1 \u-4064?})", QStringLiteral("\uF020")},
        {R"({\rtf1 \u55357?\u56832?})", QStringLiteral("😀")},
        {R"({\rtf1 \u55357?x})", QStringLiteral("\uFFFDx")},
        {R"({\rtf1 a\u12?b\u10?c\u8233?d})", QStringLiteral("abcd")},
        {R"({\rtf1 a\{b\}c\\d})", QStringLiteral("a{b}c\\d")},
        {R"({\rtf1 a\~b\emdash c\-d\_e\endash f\bullet\lquote\rquote\ldblquote\rdblquote})",
         QStringLiteral("a\u00A0b—cd\u2011e–f•‘’“”")},
        // Destinations: \* and the known ones skipped with their content, fields' results kept.
        {R"({\rtf1 a{\*\inconnu x{y}z}b})", QStringLiteral("ab")},
        {R"({\rtf1 a{\pict\pngblip 89504e47}b})", QStringLiteral("ab")},
        {R"({\rtf1 a{\pict\bin3 }{}}b})", QStringLiteral("ab")},
        {R"({\rtf1{\info{\title T}}{\stylesheet{\s1 Normal;}}{\header En-tete}{\footer Pied}Lien{\footnote Note}: )"
         R"({\field{\*\fldinst HYPERLINK "x"}{\fldrslt ici}}{\field{\fldinst PAGE}{\fldrslt 3}}})",
         QStringLiteral("Lien: ici3")},
        {R"({\rtf1 {\groupe inconnu}!})", QStringLiteral("inconnu!")},
        {R"({\rtf1 {\listtext 1.\tab}Item\par})", QStringLiteral("1.\tItem\n")},
        {R"({\rtf1 Case\cell Deux\cell\row Fin})", QStringLiteral("Case\tDeux\t\nFin")},
        {R"({\rtf1 a\page b})", QStringLiteral("a\u000Cb")},
        {"{\\rtf1 a\r\nb\\\nc}", QStringLiteral("ab\nc")},
        {R"({\rtf1 a\'zzb})", QStringLiteral("azzb")},
        // Cut short or followed by more: what the document's group holds.
        {R"({\rtf1 Un\par Deux)", QStringLiteral("Un\nDeux")},
        {R"({\rtf1 x}}}apres)", QStringLiteral("x")},
        {R"({\rtf)", QString()},
        {"  \n{\\rtf1 blanc}", QStringLiteral("blanc")},
    };
    for (const auto &c : cas)
        EXPECT_EQ(texteRtf(c.source), c.attendu) << c.source;
}

TEST(LecteurSimplifieRtf, RefusesWhatIsNotRtfWithAFrenchError)
{
    // The sample cut to {\rt is refused, while {\rtf in the table above is accepted as an empty
    // document, so the signature ends with the f. The last sample starts like a zip archive.
    for (const QByteArray &octets : {QByteArray("Bonjour"), QByteArray(), QByteArray("{\\rt"), QByteArray("PK\x03\x04")}) {
        try {
            rtf(octets);
            // Reached only if the read did not throw. It records a failure without leaving the
            // loop, so the remaining samples are still tried.
            ADD_FAILURE() << octets.constData();
        } catch (const ErreurWord &e) {
            EXPECT_EQ(e.domaine, QStringLiteral("Rtf"));
            EXPECT_TRUE(e.est(CodeRtf::PasRtf)) << e.what();
            EXPECT_EQ(e.description, QStringLiteral("pas un fichier RTF"));
        }
    }
}

// ---- RTF: formatting -------------------------------------------------------------------------

TEST(LecteurSimplifieRtf, TakesCharacterFormattingFromTheFontAndColourTables)
{
    // Colour 0 is the empty entry before the first semicolon and means automatic, so \cf1 is red;
    // \cf9 points past the table and gives no colour. Font 2 has no name and falls back on its
    // family. The panose group nested in the Calibri entry must not leak into the font's name. At
    // the end \plain drops the formatting that is set outside a group.
    const TexteAttribueLu lu = rtf(QByteArray(
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss\fcharset0 Arial;}{\f2\fmodern;})"
        R"({\f3 Calibri{\*\panose 020f0502020204030204};}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(plain {\b gras} {\i ital} {\ul soul}{\ulnone nonsoul} {\strike barre} {\f1 arial} {\fs36 grand} )"
        R"({\cf1 rouge} {\cf2\b\i bleu} {\f2 mono} {\f3 calibri} {\uldb double} {\cf0 auto} {\cf9 absente} )"
        R"(\b fin\b0 apres {\fs999999999 immense}\plain plat})"));
    const QColor rouge(255, 0, 0), bleu(0, 0, 255);
    // Sizes in RTF are half-points: \fs36 gives 18, and the 12 expected elsewhere is the size used
    // when none is given. The enormous \fs value is brought down to docx::TailleMax. A
    // strike-through uses the same style constants as an underline, hence Underline::Single in the
    // sixth field.
    const struct {
        const char *mot;
        Apparence attendue;
    } cas[] = {
        {"plain", {QStringLiteral("Times New Roman"), 12}},
        {"gras", {QStringLiteral("Times New Roman"), 12, true}},
        {"ital", {QStringLiteral("Times New Roman"), 12, false, true}},
        {"soul", {QStringLiteral("Times New Roman"), 12, false, false, Underline::Single}},
        {"nonsoul", {QStringLiteral("Times New Roman"), 12}},
        {"barre", {QStringLiteral("Times New Roman"), 12, false, false, 0, Underline::Single}},
        {"arial", {QStringLiteral("Arial"), 12}},
        {"grand", {QStringLiteral("Times New Roman"), 18}},
        {"rouge", {QStringLiteral("Times New Roman"), 12, false, false, 0, 0, rouge}},
        {"bleu", {QStringLiteral("Times New Roman"), 12, true, true, 0, 0, bleu}},
        {"mono", {QStringLiteral("Courier New"), 12}},
        // The engine's stand-in, as the .docx reader gives it.
        {"calibri", {QStringLiteral("Carlito"), 12}},
        {"double", {QStringLiteral("Times New Roman"), 12, false, false, Underline::Double}},
        {"auto", {QStringLiteral("Times New Roman"), 12}},
        {"absente", {QStringLiteral("Times New Roman"), 12}},
        {"fin", {QStringLiteral("Times New Roman"), 12, true}},
        {"apres", {QStringLiteral("Times New Roman"), 12}},
        {"immense", {QStringLiteral("Times New Roman"), docx::TailleMax}},
        {"plat", {QStringLiteral("Times New Roman"), 12}},
    };
    // The fields are compared one at a time so that a failure names both the word and the property
    // that is wrong.
    for (const auto &c : cas) {
        const Apparence a = apparence(lu.texte, QString::fromLatin1(c.mot));
        EXPECT_EQ(a.famille, c.attendue.famille) << c.mot;
        EXPECT_EQ(a.taille, c.attendue.taille) << c.mot;
        EXPECT_EQ(a.gras, c.attendue.gras) << c.mot;
        EXPECT_EQ(a.italique, c.attendue.italique) << c.mot;
        EXPECT_EQ(a.souligne, c.attendue.souligne) << c.mot;
        EXPECT_EQ(a.barre, c.attendue.barre) << c.mot;
        EXPECT_EQ(a.couleur, c.attendue.couleur) << c.mot;
    }
}

TEST(LecteurSimplifieRtf, TakesParagraphFormattingOverWholeParagraphs)
{
    // The paragraph "just" has no \pard, so it keeps the right indent of "droite" and replaces
    // only what it sets itself. The others start from \pard, apart from "suite", which returns to
    // the settings in force before the group.
    const TexteAttribueLu lu = rtf(QByteArray(
        R"({\rtf1 \pard\qc centre\par \pard\qr\li720\ri360 droite\par \qj\fi-360\li1440 just\par )"
        R"(\pard\sb240\sa120 espace\par \pard\li-99999999 nat\par {\pard\qc groupe\par}suite})"));
    // Lengths are twips, 20 to a point: \li720 gives 36, and \ri360 gives -18 because the tail
    // indent is counted back from the right edge. \fi is relative to \li, so 1440 and -360 give 72
    // and 72 - 18 = 54. With the huge negative \li the head indent stops at the bound and the
    // first line comes out at 0.
    const struct {
        const char *mot;
        TextAlignment alignement;
        double tete, premiere, queue, avant, apres;
    } cas[] = {
        {"centre", TextAlignment::Center, 0, 0, 0, 0, 0},
        {"droite", TextAlignment::Right, 36, 36, -18, 0, 0},
        {"just", TextAlignment::Justified, 72, 54, -18, 0, 0},
        {"espace", TextAlignment::Natural, 0, 0, 0, 12, 6},
        {"nat", TextAlignment::Natural, -docx::LongueurMax, 0, 0, 0, 0},
        {"groupe", TextAlignment::Center, 0, 0, 0, 0, 0},
        // The paragraph settings of a group end with it.
        {"suite", TextAlignment::Natural, -docx::LongueurMax, 0, 0, 0, 0},
    };
    for (const auto &c : cas) {
        const ParagraphStyle s = paragrapheDe(lu.texte, QString::fromLatin1(c.mot));
        EXPECT_EQ(s.alignment, c.alignement) << c.mot;
        EXPECT_EQ(s.headIndent, c.tete) << c.mot;
        EXPECT_EQ(s.firstLineHeadIndent, c.premiere) << c.mot;
        EXPECT_EQ(s.tailIndent, c.queue) << c.mot;
        EXPECT_EQ(s.paragraphSpacingBefore, c.avant) << c.mot;
        EXPECT_EQ(s.paragraphSpacing, c.apres) << c.mot;
    }
    // Each paragraph's end carries its paragraph's style.
    lu.texte.enumerateParagraphs(lu.texte.fullRange(), [&](Range p, Range, bool &) {
        // The range over which the style is constant, limited to the paragraph, must equal the
        // whole paragraph. A line feed left without the style would make it shorter.
        Range effectif;
        lu.texte.attribute(Attr::ParagraphStyle, p.location, &effectif, p);
        EXPECT_EQ(effectif, p) << lu.texte.attributedSubstring(p).string().toStdString();
    });
}

TEST(LecteurSimplifieRtf, GivesThePageSizeAndMarginsItFinds)
{
    // The expected values run paper size, top, bottom, left, right. 12240 twips / 20 = 612 points
    // and 1440 / 20 = 72. A margin given as 0 is kept as 0.0, which is not the same as an absent
    // one. Negative sizes are reported as read, -5 giving -0.25: whether a value is usable is
    // decided later, in LecteurSimplifie::document.
    const struct {
        const char *source;
        AttributsDocument attendus;
    } cas[] = {
        {R"({\rtf1\paperw12240\paperh15840\margl1440\margr720\margt360\margb0 x})",
         {QSizeF(612, 792), 18.0, 0.0, 72.0, 36.0}},
        // A missing side takes the format's default (8.5 × 11 in).
        {R"({\rtf1\paperw8000 x})", {QSizeF(400, 792), {}, {}, {}, {}}},
        {R"({\rtf1 x})", {}},
        {R"({\rtf1\paperw99999999999\paperh-5\margl-99999999999 x})",
         {QSizeF(docx::LongueurMax, -0.25), {}, {}, -docx::LongueurMax, {}}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(rtf(QByteArray(c.source)).attributs, c.attendus) << c.source;
}

TEST(LecteurSimplifieRtf, HostileFilesGiveBoundedResults)
{
    // Nesting deeper than the reader follows: that group is left out, the rest is kept.
    const int profondeur = 100000;
    QByteArray imbrique = "{\\rtf1 a";
    // The closing braces matter as much as the opening ones. The reader has to keep counting in
    // the part it leaves out to find where it ends, or the " c" after it would be lost.
    imbrique += QByteArray(profondeur, '{') + "b" + QByteArray(profondeur, '}') + " c}";
    const TexteAttribueLu coupe = rtf(imbrique);
    EXPECT_EQ(coupe.texte.string(), QStringLiteral("a c"));
    // ... and said.
    EXPECT_EQ(coupe.remarques, QStringList{LecteurSimplifie::remarqueTropProfond()});
    // For RTF, document() passes on the remark of the read and adds none of its own. The literal
    // fixes the wording the user sees.
    EXPECT_EQ(LecteurSimplifie::document(coupe, TypeTexteAttribue::Rtf).remarques,
              QStringList{QStringLiteral("contenu imbriqué trop profondément non repris")});
    QByteArray justeAssez = "{\\rtf1 a";
    // The document's own group counts as one level, so ProfondeurMax - 1 groups inside it reach
    // the limit exactly. This is the deepest text that is still kept, and it brings no remark.
    justeAssez += QByteArray(LecteurRtf::ProfondeurMax - 1, '{') + "b" + QByteArray(LecteurRtf::ProfondeurMax - 1, '}')
                  + " c}";
    const TexteAttribueLu entier = rtf(justeAssez);
    EXPECT_EQ(entier.texte.string(), QStringLiteral("ab c"));
    EXPECT_TRUE(entier.remarques.isEmpty());

    // Raw bytes declared past the end; an unending group.
    EXPECT_EQ(texteRtf(R"({\rtf1 a\bin999999999999 xyz})"), QStringLiteral("a"));
    EXPECT_EQ(texteRtf(R"({\rtf1 a{\*\x {{{{)"), QStringLiteral("a"));

    // Tables keep their first entries only.
    QByteArray couleurs = "{\\rtf1{\\colortbl;";
    // The table opens with an empty entry, so the colour made at step k has index k + 1. \cf100 is
    // therefore the one made with k = 99, which gives the red value 99 expected below.
    for (int k = 0; k < LecteurRtf::CouleursMax + 500; ++k)
        couleurs += "\\red" + QByteArray::number(k % 256) + "\\green1\\blue2;";
    couleurs += "}{\\cf100 dedans} {\\cf" + QByteArray::number(LecteurRtf::CouleursMax + 100) + " dehors}}";
    const TexteAttribueLu lu = rtf(couleurs);
    EXPECT_EQ(apparence(lu.texte, QStringLiteral("dedans")).couleur, QColor(99, 1, 2));
    // That index exists in the file, which defines 500 colours more than CouleursMax, but it lies
    // beyond what is kept. The text then has no colour rather than a wrong one.
    EXPECT_FALSE(apparence(lu.texte, QStringLiteral("dehors")).couleur.isValid());

    // A long control word and a huge number are words like others.
    const QByteArray long_ = "{\\rtf1 \\" + QByteArray(5000, 'a') + "12345678901234567890123 x}";
    // The number has 23 digits, more than 64 bits can hold. The word is unknown and is passed over
    // together with its number, leaving only the x.
    EXPECT_EQ(rtf(long_).texte.string(), QStringLiteral("x"));
}

// ---- The document opened -----------------------------------------------------------------

TEST(LecteurSimplifieDocument, TakesAPaperSizeOverAHundredPointsAndMarginsOverZero)
{
    // Insets are given as top, left, bottom, right, while the attributes read go top, bottom,
    // left, right. In the second row the bottom margin of 0 is not taken and becomes the default
    // 72. A paper with one side of exactly 100 is refused as a whole, and the page stays A4.
    const struct {
        AttributsDocument lus;
        FormatPage attendu;
        // In the last row the vertical margins add up to 1440 on a height of 792. They are halved
        // to 500 and 220, which leaves 72 points for text; the horizontal ones go from 1080 to 540
        // in the same way. On the paper of 101 points, half of the side is kept instead, and 50.5
        // is shared as 25.25 on each edge.
        bool reduites; // margins too wide for the paper, reduced with a remark
    } cas[] = {
        {{}, FormatPage::a4(), false},
        {{QSizeF(612, 792), 18.0, 0.0, 72.5, 1.0}, FormatPage(QSizeF(612, 792), EdgeInsets(18, 72.5, 72, 1), 36, 36), false},
        {{QSizeF(100, 800), {}, -4.0, {}, {}}, FormatPage::a4(), false},
        {{QSizeF(800, 100), {}, {}, {}, {}}, FormatPage::a4(), false},
        // A small paper with the default margins and distances keeps half of it for the text.
        {{QSizeF(101, 101), {}, {}, {}, {}},
         FormatPage(QSizeF(101, 101), EdgeInsets(25.25, 25.25, 25.25, 25.25), 25.25, 25.25), true},
        {{QSizeF(612, 792), 1000.0, 440.0, 500.0, 580.0}, FormatPage(QSizeF(612, 792), EdgeInsets(500, 250, 220, 290), 36, 36), true},
    };
    for (const auto &c : cas) {
        TexteAttribueLu lu;
        lu.texte = AttributedString(QStringLiteral("x\n"));
        lu.attributs = c.lus;
        const DocumentTexte d = LecteurSimplifie::document(lu, TypeTexteAttribue::Rtf);
        EXPECT_EQ(d.format, c.attendu);
        EXPECT_EQ(d.corps, lu.texte);
        // Only the presence of this one remark is compared, so the row's flag says nothing about
        // others.
        EXPECT_EQ(d.remarques.contains(QStringLiteral("marges plus grandes que la page : marges réduites")), c.reduites);
    }
}

TEST(LecteurSimplifieDocument, RemarksForDocAndOdtOnlyAndTheBlankDocumentElsewhere)
{
    // The text is shown to users, so it is fixed here once; the cases below compare with the
    // function.
    EXPECT_EQ(LecteurSimplifie::remarque(),
              QStringLiteral("Ouvert avec le lecteur simplifié : la mise en page peut différer de l'original."));
    const struct {
        TypeTexteAttribue type;
        bool remarque;
    } cas[] = {{TypeTexteAttribue::Doc, true},
               {TypeTexteAttribue::Odt, true},
               {TypeTexteAttribue::Rtf, false},
               {TypeTexteAttribue::TexteBrut, false}};
    for (const auto &c : cas) {
        TexteAttribueLu lu;
        lu.texte = AttributedString(QStringLiteral("Texte\n"));
        DocumentTexte d = LecteurSimplifie::document(lu, c.type);
        EXPECT_EQ(d.remarques, c.remarque ? QStringList{LecteurSimplifie::remarque()} : QStringList());
        // Apart from the body and the remark: the blank document.
        DocumentTexte blanc;
        // Comparing whole documents catches a setting the import might add without being asked.
        // The body is copied over and the remarks are cleared because those two were checked
        // separately.
        blanc.corps = lu.texte;
        d.remarques.clear();
        EXPECT_EQ(d, blanc);
    }
}

TEST(LecteurSimplifieDocument, TypeOfAFileByItsExtension)
{
    // Only the path's text is looked at, and none of these files exists. Case does not matter. An
    // extension outside rtf, odt and doc, or none, counts as plain text, and so does .docx here.
    const struct {
        const char *chemin;
        TypeTexteAttribue type;
    } cas[] = {
        {"/a/lettre.rtf", TypeTexteAttribue::Rtf},   {"LETTRE.RTF", TypeTexteAttribue::Rtf},
        {"x.odt", TypeTexteAttribue::Odt},           {"x.Doc", TypeTexteAttribue::Doc},
        {"x.txt", TypeTexteAttribue::TexteBrut},     {"x.docx", TypeTexteAttribue::TexteBrut},
        {"sans-extension", TypeTexteAttribue::TexteBrut},
    };
    for (const auto &c : cas)
        EXPECT_EQ(LecteurSimplifie::typeDeFichier(QString::fromLatin1(c.chemin)), c.type) << c.chemin;
}

TEST(LecteurSimplifieDocument, RefusesFilesOverTheSizeBound)
{
    // One byte over the bound. The content is not RTF either, yet the error expected for both
    // types is the one about size, so the size has to be checked before the format.
    const QByteArray enorme(LecteurSimplifie::TailleMax + 1, 'a');
    for (TypeTexteAttribue type : {TypeTexteAttribue::TexteBrut, TypeTexteAttribue::Rtf}) {
        try {
            lireTexteAttribue(enorme, type);
            ADD_FAILURE();
        } catch (const ErreurWord &e) {
            EXPECT_EQ(e.domaine, QStringLiteral("Texte"));
            EXPECT_TRUE(e.est(CodeTexte::TropGrand)) << e.what();
            EXPECT_EQ(e.description, QStringLiteral("fichier trop volumineux"));
        }
    }
}
