// Style commands on documents other programs wrote: a heading that opens a section keeps the
// section; the document's own heading styles (their basedOn chain, fonts and colours) give the
// look; what the sender put on the text (raised note calls, underline, a chosen font) stays; a
// style redefined with nothing changed changes nothing; names stay French in the window and
// standard in the file. Each case goes read → command → write → read.

#include "EditeurFixture.h"

#include "../../Word/FixturesDocx.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/zip/Zip.h"
#include "app/editor/StylesDocument.h"

namespace {

// Reads the literal as UTF-8, which the accented words and the XML in these tests depend on.
QString s(const char *t) { return QString::fromUtf8(t); }

// Builds one run. Both arguments go into the XML as they are, so the text must not hold characters
// that XML reserves, and rPr must already be markup. The preserve attribute keeps spaces at the
// edges, as in "Le texte ", which would otherwise be open to trimming.
QString run(const QString &t, const QString &rPr = QString())
{
    return QStringLiteral(R"(<w:r>%1<w:t xml:space="preserve">%2</w:t></w:r>)")
        .arg(rPr.isEmpty() ? QString() : QStringLiteral("<w:rPr>") + rPr + QStringLiteral("</w:rPr>"), t);
}

// Builds one paragraph from runs already made. The style goes in front of the other properties
// because WordprocessingML wants w:pStyle first in w:pPr; pPr can carry anything that follows it,
// such as a section's w:sectPr or the properties of the paragraph mark.
QString para(const QString &contenu, const QString &style = QString(), const QString &pPr = QString())
{
    QString proprietes = pPr;
    if (!style.isEmpty())
        proprietes.prepend(QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(style));
    return QStringLiteral("<w:p>") + (proprietes.isEmpty() ? QString() : QStringLiteral("<w:pPr>") + proprietes + QStringLiteral("</w:pPr>"))
        + contenu + QStringLiteral("</w:p>");
}

// Styles as a word processor writes them: body text in Times New Roman 12 with its own spacing
// in the document defaults, headings in Georgia with their colours, each based on the one above
// (Heading3 on Heading2 on Heading1 on Normal), numbered in outline from their styles, followed
// by body text; a quotation that names no next style.
QString stylesRecus()
{
    // Sizes are in half-points and spacing in twentieths of a point, which gives the numbers the
    // tests expect: the defaults are 12 pt with 8 pt after, Heading1 is 16 pt with 24 before and 6
    // after, Heading2 is 13 pt with 12 before and 3 after. Heading2 and Heading3 name neither font
    // nor bold, so they get Georgia and bold only if the basedOn chain is followed.
    return s(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:cs="Times New Roman"/>)"
             R"(<w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="fr-FR"/></w:rPr></w:rPrDefault>)"
             R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
             R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
             R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>)"
             R"(<w:qFormat/><w:pPr><w:keepNext/><w:numPr><w:numId w:val="1"/></w:numPr><w:spacing w:before="480" w:after="120"/><w:outlineLvl w:val="0"/></w:pPr>)"
             R"(<w:rPr><w:rFonts w:ascii="Georgia" w:hAnsi="Georgia"/><w:b/><w:color w:val="2F5496" w:themeColor="accent1"/><w:sz w:val="32"/></w:rPr></w:style>)"
             R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Heading1"/><w:next w:val="Normal"/>)"
             R"(<w:qFormat/><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr><w:spacing w:before="240" w:after="60"/><w:outlineLvl w:val="1"/></w:pPr>)"
             R"(<w:rPr><w:color w:val="1F3864"/><w:sz w:val="26"/></w:rPr></w:style>)"
             R"(<w:style w:type="paragraph" w:styleId="Heading3"><w:name w:val="heading 3"/><w:basedOn w:val="Heading2"/><w:next w:val="Normal"/>)"
             R"(<w:qFormat/><w:pPr><w:numPr><w:ilvl w:val="2"/><w:numId w:val="1"/></w:numPr><w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:i/><w:sz w:val="24"/></w:rPr></w:style>)"
             R"(<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/><w:qFormat/>)"
             R"(<w:pPr><w:ind w:left="864" w:right="864"/></w:pPr><w:rPr><w:i/><w:color w:val="404040"/></w:rPr></w:style>)"
             R"(<w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)");
}

// Defines the list that the heading styles refer to as numId 1. Level i is tied to the style
// Heading(i + 1), and its indent grows by 144 twentieths of a point a level: 432, 576, 720.
QString numerotationEnPlan()
{
    QString niveaux;
    // These percent signs belong to the file format, where %2 stands for the number of the second
    // level. They must reach the XML unchanged.
    const char *textes[] = {"%1.", "%1.%2.", "%1.%2.%3."};
    for (int i = 0; i < 3; ++i)
        // One pass: the level's text keeps its own placeholders.
        niveaux += QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:pStyle w:val="Heading%2"/>)"
                                  R"(<w:lvlText w:val="%3"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="%4" w:hanging="%4"/></w:pPr></w:lvl>)")
                       .arg(QString::number(i), QString::number(i + 1), QString::fromLatin1(textes[i]),
                            QString::number(432 + 144 * i));
    // The levels are joined with + and not through arg(), which would take their own %1 for a
    // place to fill.
    return QStringLiteral(R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>)") + niveaux
        + QStringLiteral(R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");
}

// A numbered heading, then body text holding an underlined word, a word in a font of the
// sender's choosing and a raised note call, then a second-level heading and more body text.
DocumentTexte documentAvecNotes()
{
    // The call in the body refers to footnote id 1, defined in the notes part below. In the text
    // read, it shows up as the character "1", which is how the tests find it.
    const QString corps = para(run(s("Introduction")), s("Heading1"))
        + para(run(s("Le texte ")) + run(s("souligné"), s(R"(<w:u w:val="single"/>)")) + run(s(" en "))
               + run(s("Courier"), s(R"(<w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/>)")) + run(s(" et une note"))
               + s(R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>)") + run(s(".")))
        + para(run(s("Détail")), s("Heading2")) + para(run(s("Suite.")));
    // The separator is a note of a special type with its own id, so the one real note is the one
    // with id 1.
    const QString notes = s(R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                            R"(<w:footnote w:id="1"><w:p><w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>)"
                            R"(<w:r><w:t xml:space="preserve"> Une source.</w:t></w:r></w:p></w:footnote>)");
    // The styles, the numbering and the notes refer to one another by id, so the three parts have
    // to be supplied together.
    return fixtures::lire(corps, {{s("word/styles.xml"), fixtures::partie("styles", stylesRecus())},
                                  {s("word/numbering.xml"), fixtures::partie("numbering", numerotationEnPlan())},
                                  {s("word/footnotes.xml"), fixtures::partie("footnotes", notes)}});
}

QByteArray ecrire(const DocumentTexte &d) { return EcrivainDocx::ecrire(d); }

// Reads one part of a saved package as text. A part that is not there gives an empty string, so a
// check for expected content fails in the ordinary way.
QString partie(const QByteArray &paquet, const char *nom)
{
    return QString::fromUtf8(Zip::depuisOctets(paquet).lire(QString::fromLatin1(nom)).value_or(QByteArray()));
}

// Finds a word and reports a test failure when it is absent. It then returns 0 instead of -1, so
// that callers can go on using the result as a position. An ASSERT could not be used here, as it
// returns without a value.
int index(const AttributedString &t, const QString &mot)
{
    const int i = t.string().indexOf(mot);
    EXPECT_GE(i, 0) << mot;
    return std::max(i, 0);
}

FontDescriptor police(const AttributedString &t, int i) { return t.attribute(Attr::Font, i).font(); }
// Compares plain RGB values, leaving out alpha, so that results can be checked against qRgb().
QRgb couleur(const AttributedString &t, int i) { return t.attribute(Attr::ForegroundColor, i).toColor().rgb(); }
QString style(const AttributedString &t, int i) { return t.attribute(AttributsVL::styleParagraphe(), i).toString(); }
const ParagraphStyle &paragraphe(const AttributedString &t, int i) { return t.attribute(Attr::ParagraphStyle, i).paragraphStyle(); }

} // namespace

// Runs the style commands on documents built from raw XML. A test opens its document into e, names
// a paragraph by a word in it, applies a style there, then checks the live text and often the text
// saved and read back.
class StylesRecusTest : public EditeurOuvertTest {
protected:
    // The caret in the paragraph of mot, then the style command as the menus give it.
    void appliquer(const QString &mot, const char *id)
    {
        // A caret of zero length: the style must reach the whole paragraph from there.
        selectionner(Range(index(texte(), mot), 0));
        e->appliquerStyle(QString::fromLatin1(id), Range(), true);
    }
};

TEST_F(StylesRecusTest, AHeadingThatOpensASectionKeepsTheSectionUnderAnotherStyle)
{
    // Two sections, the first with its own even-page header, the second in two columns; the
    // second opens with a heading (the section end is that heading's first character).
    const QString section1 = s(R"(<w:sectPr><w:headerReference w:type="even" r:id="rPaire"/><w:pgSz w:w="11906" w:h="16838"/>)"
                               R"(<w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>)"
                               R"(<w:cols w:space="708"/></w:sectPr>)");
    // A section's properties sit in its last paragraph, here "Fin un.", while those of the last
    // section close the body. The two-column setting therefore belongs to the part opened by
    // "Seconde partie".
    const QString corps = para(run(s("Première partie")), s("Heading1")) + para(run(s("Texte un.")))
        + para(run(s("Fin un.")), QString(), section1) + para(run(s("Seconde partie")), s("Heading1")) + para(run(s("Texte deux.")))
        + s(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>)"
            R"(<w:cols w:num="2" w:space="708"/></w:sectPr>)");
    // The even header needs three things to agree: the rPaire reference in the section, the
    // relation that leads it to header2.xml, and the setting that turns on separate even and odd
    // headers.
    const DocumentTexte lu = fixtures::lire(
        corps, {{s("word/styles.xml"), fixtures::partie("styles", stylesRecus())},
                {s("word/_rels/document.xml.rels"), fixtures::relations({{s("rPaire"), s("header2.xml")}})},
                {s("word/header2.xml"), fixtures::partie("hdr", para(run(s("Tête paire"))))},
                {s("word/settings.xml"), fixtures::partie("settings", s("<w:evenAndOddHeaders/>"))}});
    e = ouvrir(lu);
    // U+001D is the character that marks the end of a section in the editor's text. Its position
    // is asserted because the checks below read attributes there.
    const int fin = texte().string().indexOf(QChar(0x1D));
    ASSERT_GE(fin, 0);
    const int pages = e->feuilles()->pages().size();

    appliquer(s("Seconde partie"), "Heading2");
    EXPECT_EQ(style(texte(), index(texte(), s("Seconde"))), s("Heading2"));
    // Same character, same position: restyling must not replace or move the mark. The attribute
    // checked next holds the section, and losing it would merge the two.
    ASSERT_EQ(texte().characterAt(fin), QChar(0x1D));
    EXPECT_TRUE(texte().attribute(AttributsVL::finSection(), fin).isValid()) << "the section end stays";
    // It is sized as its paragraph, which a reader gives it from its own properties: it goes
    // with the heading's size, as the heading's words do.
    EXPECT_EQ(police(texte(), fin).pointSize, police(texte(), index(texte(), s("Seconde"))).pointSize);
    // Pagination is brought to its end before the pages are counted, so the total is that of the
    // finished layout.
    e->paginateur()->terminer();
    EXPECT_EQ(e->feuilles()->pages().size(), pages);

    const QByteArray paquet = ecrire(e->documentTexte());
    const QString document = partie(paquet, "word/document.xml");
    // One w:sectPr for each section. The even header and the two columns are then looked for
    // separately, since the count alone would not show a section that had lost its settings.
    EXPECT_EQ(document.count(s("<w:sectPr")), 2) << document.toStdString();
    EXPECT_TRUE(document.contains(s(R"(w:headerReference w:type="even")")));
    EXPECT_TRUE(document.contains(s(R"(<w:cols w:num="2")")));
    const DocumentTexte relu = LecteurDocx::lireOctets(paquet);
    EXPECT_EQ(relu.corps.string(), lu.corps.string());
    EXPECT_TRUE(relu.corps.attribute(AttributsVL::finSection(), fin).isValid());
    EXPECT_EQ(style(relu.corps, index(relu.corps, s("Seconde"))), s("Heading2"));
    // The column count held by the document itself is that of its last section.
    EXPECT_EQ(relu.colonnes, 2);
}

TEST_F(StylesRecusTest, HeadingsTakeTheDocumentsOwnStylesThroughTheirBasedOnChain)
{
    e = ouvrir(documentAvecNotes());
    // This position stays good through the whole test, because applying a style changes attributes
    // and not characters.
    const int suite = index(texte(), s("Suite"));
    // The document's Heading2 as it looks in the text read.
    const int detail = index(texte(), s("Détail"));
    // Taken from a paragraph the reader styled. Applying Heading2 by command must give exactly
    // this font, so that both ways of getting the style agree.
    const FontDescriptor titre2 = police(texte(), detail);
    EXPECT_EQ(titre2.family, s("Georgia"));

    appliquer(s("Suite"), "Heading1");
    // Size 16 is w:sz 32 halved. The spacings below are 480 / 20 = 24 and 120 / 20 = 6.
    EXPECT_EQ(police(texte(), suite), Polices::police(s("Georgia"), 16, true, false));
    EXPECT_EQ(couleur(texte(), suite), qRgb(0x2F, 0x54, 0x96));
    EXPECT_DOUBLE_EQ(paragraphe(texte(), suite).paragraphSpacingBefore, 24);
    EXPECT_DOUBLE_EQ(paragraphe(texte(), suite).paragraphSpacing, 6);

    appliquer(s("Suite"), "Heading2");
    EXPECT_EQ(police(texte(), suite), titre2) << "Georgia from Heading1, its own size";
    EXPECT_EQ(couleur(texte(), suite), qRgb(0x1F, 0x38, 0x64));
    // Heading2's own 60 / 20 = 3 replaces the 6 it would get from Heading1.
    EXPECT_DOUBLE_EQ(paragraphe(texte(), suite).paragraphSpacing, 3);

    appliquer(s("Suite"), "Heading3");
    // Italic and size 12 are Heading3's own; Georgia and bold come from Heading1, two steps up the
    // chain.
    EXPECT_EQ(police(texte(), suite), Polices::police(s("Georgia"), 12, true, true));
    appliquer(s("Suite"), "Normal");
    EXPECT_EQ(police(texte(), suite), Polices::police(s("Times New Roman"), 12, false, false))
        << "back to the document's body text: neither bold nor italic";
    // Neither Normal nor the document defaults name a colour, so the blue of the headings has to
    // give way to black.
    EXPECT_EQ(couleur(texte(), suite), qRgb(0, 0, 0));
    // The 8 comes from the document defaults, 160 / 20, as Normal sets no spacing itself.
    EXPECT_DOUBLE_EQ(paragraphe(texte(), suite).paragraphSpacing, 8);

    // The paragraph is left in Heading2 before saving, so the file is tested with a style that
    // depends on the one it is based on.
    appliquer(s("Suite"), "Heading2");
    const DocumentTexte relu = LecteurDocx::lireOctets(ecrire(e->documentTexte()));
    const int i = index(relu.corps, s("Suite"));
    EXPECT_EQ(style(relu.corps, i), s("Heading2"));
    EXPECT_EQ(police(relu.corps, i), titre2);
    EXPECT_EQ(couleur(relu.corps, i), qRgb(0x1F, 0x38, 0x64));
}

TEST_F(StylesRecusTest, AStyleKeepsWhatTheSenderPutOnTheText)
{
    e = ouvrir(documentAvecNotes());
    // Searching from "une note" onwards finds the call's own "1". The assertion that follows
    // confirms that this character is a note call.
    const int appel = texte().string().indexOf(QLatin1Char('1'), index(texte(), s("une note")));
    ASSERT_TRUE(texte().attribute(AttributsVL::appelNote(), appel).isValid());
    // Size and raising are measured before any command: the call's size must stay equal to this,
    // whatever size the text around it takes.
    const double tailleAppel = police(texte(), appel).pointSize;
    const double decalage = texte().attribute(Attr::BaselineOffset, appel).toDouble();
    ASSERT_GT(decalage, 0);
    // Checks one text against what the sender chose. The positions are looked up afresh each time,
    // because it is used on the live text and on the text read back from a file. The plain words
    // must have tailleTexte while the call keeps its first size.
    const auto verifier = [&](const AttributedString &t, double tailleTexte, const char *quand) {
        SCOPED_TRACE(quand);
        const int a = t.string().indexOf(QLatin1Char('1'), index(t, s("une note")));
        EXPECT_TRUE(t.attribute(AttributsVL::appelNote(), a).isValid());
        EXPECT_EQ(police(t, a).pointSize, tailleAppel) << "the call stays small";
        EXPECT_GT(t.attribute(Attr::BaselineOffset, a).toDouble(), 0) << "and raised";
        EXPECT_TRUE(t.attribute(Attr::UnderlineStyle, index(t, s("souligné"))).isValid()) << "underline stays";
        EXPECT_EQ(police(t, index(t, s("Courier"))).family, s("Courier New")) << "the chosen font stays";
        EXPECT_EQ(police(t, index(t, s("Le texte"))).pointSize, tailleTexte);
    };

    appliquer(s("Le texte"), "Heading1");
    verifier(texte(), 16, "Titre 1");
    EXPECT_EQ(police(texte(), index(texte(), s("Le texte"))).family, s("Georgia"));
    // A font chosen by hand protects the family but not the size: the word stays in Courier New
    // and grows to the heading's 16.
    EXPECT_EQ(police(texte(), index(texte(), s("Courier"))).pointSize, 16) << "the style's size over a chosen font";
    appliquer(s("Le texte"), "Normal");
    verifier(texte(), 12, "back to body text");
    // Kept for the end of the test, where going through Heading3 and back must give this exact
    // text again.
    const AttributedString corps = texte();
    verifier(LecteurDocx::lireOctets(ecrire(e->documentTexte())).corps, 12, "saved and read back");

    // Titre 3 (bold) then body text: the bold goes with the style.
    appliquer(s("Le texte"), "Heading3");
    EXPECT_TRUE(police(texte(), index(texte(), s("Le texte"))).bold);
    appliquer(s("Le texte"), "Normal");
    EXPECT_FALSE(police(texte(), index(texte(), s("Le texte"))).bold);
    EXPECT_FALSE(police(texte(), index(texte(), s("Le texte"))).italic);
    // Compares the whole text with its attributes, so bold, italic, colour or spacing left over
    // from Heading3 would show.
    EXPECT_EQ(AttributedString(texte()), corps);
}

TEST_F(StylesRecusTest, RedefiningAStyleWithNothingChangedChangesNothing)
{
    const DocumentTexte lu = documentAvecNotes();
    e = ouvrir(lu);
    const AttributedString avant = texte();
    const int pages = e->feuilles()->pages().size();
    // Quote is defined but no paragraph uses it, which covers a style with nothing to apply again.
    for (const char *id : {"Normal", "Heading1", "Heading2", "Quote"}) {
        SCOPED_TRACE(id);
        // What the sheet shows is the document's style as it is.
        const StyleDocument vu = resoudreStyle(e->manuscrit()->styles(), QString::fromLatin1(id));
        // The resolved style holds more than its definition does, for instance a font that Normal
        // takes from the document defaults. Passing it back unchanged must not write those values
        // into the definition.
        e->modifierStyle(vu);
        traiterEvenements();
        EXPECT_EQ(AttributedString(texte()), avant);
        // Equality with the list as read shows that no inherited value was copied in. The next
        // check adds that a command without effect leaves no undo step.
        EXPECT_EQ(e->manuscrit()->styles(), lu.styles);
        EXPECT_FALSE(annulation.canUndo());
    }
    EXPECT_EQ(e->feuilles()->pages().size(), pages);
    const StyleDocument normal = resoudreStyle(e->manuscrit()->styles(), s("Normal"));
    // Normal names neither font nor size. Both come from the document defaults, and 12 is w:sz 24
    // halved.
    EXPECT_EQ(normal.police, s("Times New Roman"));
    EXPECT_EQ(normal.taille, 12);

    // A real change moves only what shows the style: body text grows, the note call stays
    // small and raised, the chosen font keeps its family, the headings (based on Normal, with
    // their own sizes) keep theirs.
    StyleDocument plus = normal;
    plus.taille = 13;
    e->modifierStyle(plus);
    traiterEvenements();
    const int appel = texte().string().indexOf(QLatin1Char('1'), index(texte(), s("une note")));
    EXPECT_EQ(police(texte(), index(texte(), s("Le texte"))).pointSize, 13);
    EXPECT_EQ(police(texte(), index(texte(), s("Suite"))).pointSize, 13);
    // Compared with the text as first read: the call must not follow the body from 12 to 13.
    EXPECT_EQ(police(texte(), appel), police(avant, appel));
    EXPECT_EQ(police(texte(), index(texte(), s("Courier"))).family, s("Courier New"));
    // Heading2 reaches Normal through Heading1 but sets its own size, so the change must stop
    // short of it.
    EXPECT_EQ(police(texte(), index(texte(), s("Détail"))), police(avant, index(avant, s("Détail"))));
    // The definition keeps its place, its name and what it left to the document defaults.
    const StyleDocument &def = e->manuscrit()->styles().constFirst();
    EXPECT_EQ(def.id, s("Normal"));
    EXPECT_EQ(def.nom, s("Normal"));
    EXPECT_EQ(def.taille, 13);
    // Only the size was changed. The definition still has no colour, so that one goes on coming
    // from the document defaults.
    EXPECT_FALSE(def.couleur.has_value());
    EXPECT_EQ(annulation.undoActionName(), s("Modifier le style"));
    // One undo has to bring back the text and the list of definitions together, otherwise the next
    // save would mix the old look with the new style.
    annulation.undo();
    EXPECT_EQ(AttributedString(texte()), avant);
    EXPECT_EQ(e->manuscrit()->styles(), lu.styles);

    const DocumentTexte relu = LecteurDocx::lireOctets(ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), lu.corps.string());
    EXPECT_EQ(police(relu.corps, index(relu.corps, s("Le texte"))), police(avant, index(avant, s("Le texte"))));
}

TEST_F(StylesRecusTest, StyleNamesAreFrenchInTheWindowAndStandardInTheFile)
{
    // Built from the editor's own styles, so the names have to be turned into the standard ones
    // when the file is written.
    MutableAttributedString corps(s("Grand titre\n"), StyleParagraphe(StyleParagraphe::titre).attributs());
    corps.append(s("Chapitre\n"), StyleParagraphe(StyleParagraphe::titre1).attributs());
    corps.append(s("Texte\n"), corpsDeTexte());
    corps.append(s("Mot d'auteur\n"), StyleParagraphe(StyleParagraphe::citation).attributs());
    e = ouvrir(documentDe(corps.copy()));
    // Redefined in the window (under its French name), then saved.
    StyleDocument titre1 = resoudreStyle(e->manuscrit()->styles(), s("Heading1"));
    // Changing the size puts the style, with its French name, among the document's definitions.
    // That makes it the hard case for the writer, which must still save it as "heading 1".
    titre1.taille = 20;
    e->modifierStyle(titre1);
    const QByteArray paquet = ecrire(e->documentTexte());
    const QString styles = partie(paquet, "word/styles.xml");
    // Id and name are matched as one piece of XML, so a right name under the wrong id would not
    // pass.
    for (const char *nom : {R"(w:styleId="Normal"><w:name w:val="Normal"/>)", R"(w:styleId="Title"><w:name w:val="Title"/>)",
                            R"(w:styleId="Heading1"><w:name w:val="heading 1"/>)", R"(w:styleId="Quote"><w:name w:val="Quote"/>)"})
        EXPECT_TRUE(styles.contains(s(nom))) << nom;
    EXPECT_FALSE(styles.contains(s("Titre 1")));

    // The file now holds standard names. Opening it again checks the other direction, from
    // standard back to French.
    e = ouvrir(LecteurDocx::lireOctets(paquet));
    QStringList noms;
    for (const StyleDocument &st : e->listeStyles())
        noms << st.nom;
    // Normal is shown as "Corps de texte". The order is that of the built-in styles, and restyled
    // Heading1 keeps its place without being listed twice.
    EXPECT_EQ(noms, (QStringList{"Corps de texte", "Titre", "Sous-titre", "Titre 1", "Titre 2", "Titre 3", "Citation"}));
    // For each word, the caret goes into its paragraph and the name shown must be that paragraph's
    // style.
    for (const auto &[mot, nom] : {std::pair{"Grand", "Titre"}, {"Chapitre", "Titre 1"}, {"Texte", "Corps de texte"}, {"auteur", "Citation"}}) {
        selectionner(Range(index(texte(), s(mot)), 0));
        EXPECT_EQ(e->styleNom(), std::optional<QString>(s(nom))) << mot;
    }
    // Standard styles another program named in English.
    const QList<StyleDocument> recus{StyleDocument(s("Heading4"), s("heading 4"), s("Normal")),
                                     StyleDocument(s("ListParagraph"), s("List Paragraph"), s("Normal")),
                                     StyleDocument(s("Legende"), s("Légende maison"), s("Normal"))};
    // Translation is not limited to the styles the picker offers by default: Heading4 and
    // ListParagraph get French names too.
    EXPECT_EQ(resoudreStyle(recus, s("Heading4")).nom, s("Titre 4"));
    EXPECT_EQ(resoudreStyle(recus, s("ListParagraph")).nom, s("Paragraphe de liste"));
    // This is the document's own name and not a standard one, so it has to come through unchanged.
    EXPECT_EQ(resoudreStyle(recus, s("Legende")).nom, s("Légende maison"));
}

TEST_F(StylesRecusTest, ANewTableRowTakesTheTablesFont)
{
    // The %1 is filled with a whole paragraph, once for each cell.
    const QString cellule = s(R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr>%1</w:tc>)");
    // Arial at 10 pt, w:sz being in half-points.
    const QString arial = s(R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:sz w:val="20"/>)");
    // The formatting is given twice, on the words and on the paragraph mark. An empty cell has no
    // words, so its mark is what carries its font. The first row is bold, which new cells must not
    // copy.
    const QString ligne = s("<w:tr>") + cellule.arg(para(run(s("Nom"), arial + s("<w:b/>")), QString(), s("<w:rPr>") + arial + s("<w:b/></w:rPr>")))
        + cellule.arg(para(run(s("Rôle"), arial + s("<w:b/>")), QString(), s("<w:rPr>") + arial + s("<w:b/></w:rPr>"))) + s("</w:tr>");
    const QString ligne2 = s("<w:tr>") + cellule.arg(para(run(s("Anne"), arial), QString(), s("<w:rPr>") + arial + s("</w:rPr>")))
        + cellule.arg(para(run(s("Autrice"), arial), QString(), s("<w:rPr>") + arial + s("</w:rPr>"))) + s("</w:tr>");
    const QString corps = s(R"(<w:tbl><w:tblPr><w:tblW w:w="6000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)")
        + ligne + ligne2 + s("</w:tbl>") + para(run(s("Après.")));
    e = ouvrir(fixtures::lire(corps, {{s("word/styles.xml"), fixtures::partie("styles", stylesRecus())}}));
    // A row under the bold header, a row under a plain one, then a column beside a bold cell:
    // three different neighbours a new cell could take its font from.
    for (const auto &[mot, operation] : {std::pair{"Nom", Tableaux::Operation::ligneDessous}, {"Anne", Tableaux::Operation::ligneDessous},
                                        {"Rôle", Tableaux::Operation::colonneDroite}}) {
        SCOPED_TRACE(mot);
        selectionner(Range(index(texte(), s(mot)), 0));
        e->modifierTableau(operation);
    }
    // Every empty cell the commands made: Arial 10, never bold, never Calibri 12.
    int vides = 0;
    const QString &chaine = texte().string();
    // An empty cell is a lone line end, so it appears as a line end straight after another one.
    // Starting at 1 allows the look at the character before, and the table test leaves out empty
    // paragraphs elsewhere.
    for (int i = 1; i < chaine.size(); ++i) {
        if (chaine.at(i) != QLatin1Char('\n') || chaine.at(i - 1) != QLatin1Char('\n') || !paragraphe(texte(), i).isInTable())
            continue;
        ++vides;
        EXPECT_EQ(police(texte(), i), Polices::police(s("Arial"), 10, false, false)) << i;
    }
    // The two added rows of two cells already make four. Without this check, the loop would pass
    // if it had found no empty cell to examine.
    EXPECT_GE(vides, 4);
    // Typed into a new cell, saved and read back: still Arial 10.
    const int vide = chaine.indexOf(s("\n\n"), index(texte(), s("Rôle"))) + 1;
    selectionner(Range(vide, 0));
    // Typed text takes the attributes held for typing at that spot, so this shows that the cell's
    // font reaches new words and not just its line end.
    e->zoneActive()->insertText(s("Neuf"));
    const DocumentTexte relu = LecteurDocx::lireOctets(ecrire(e->documentTexte()));
    EXPECT_EQ(police(relu.corps, index(relu.corps, s("Neuf"))), Polices::police(s("Arial"), 10, false, false));
}
