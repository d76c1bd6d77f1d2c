// Document styles: what the pickers offer, a style applied over paragraphs (what a run keeps of
// its own), a style redefined and applied again, a style created from the caret; undo exact.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "app/editor/StylesDocument.h"

// Holds the editor under test. Each test builds its own document and opens it into e first,
// because texte(), selectionner() and ids() all read through that pointer.
class StylesDocumentTest : public EditeurTest {
protected:
    std::unique_ptr<Editeur> e;
    TextStorage &texte() { return e->manuscrit()->texte(); }
    // Puts the selection in the active zone, then has the editor refresh its state. The tests
    // follow it with commands given an empty Range(), which act on the paragraph holding this
    // selection.
    void selectionner(Range r)
    {
        e->zoneActive()->setSelectedRange(r);
        e->actualiserEtat();
    }
    // Keeps the order in which the styles are offered, so comparing with an expected list checks
    // the order as well as the content.
    QStringList ids()
    {
        QStringList l;
        for (const StyleDocument &s : e->listeStyles())
            l << s.id;
        return l;
    }
};

TEST_F(StylesDocumentTest, PickersOfferTheBuiltInStylesThenTheDocumentsUsedOrOwnStyles)
{
    DocumentTexte d = documentDe(QStringLiteral("un\ndeux\n"));
    // No text uses Perso2 or Legende at first. Perso2 is offered all the same, while Legende has
    // to wait until a paragraph takes it.
    d.styles = {StyleDocument(QStringLiteral("Normal"), QStringLiteral("Normal")),
                StyleDocument(QStringLiteral("Perso2"), QStringLiteral("Deux")),
                StyleDocument(QStringLiteral("Legende"), QStringLiteral("Légende"))};
    e = ouvrir(d);
    const QStringList integres{"Normal", "Title", "Subtitle", "Heading1", "Heading2", "Heading3", "Quote"};
    EXPECT_EQ(ids(), integres + QStringList(QStringLiteral("Perso2")));
    // Characters 3 to 7 are "deux" and its line end, since "un" and its line end fill 0 to 2. The
    // second paragraph now uses Legende, which joins the list after Perso2.
    e->appliquerStyle(QStringLiteral("Legende"), Range(3, 5), false);
    const QStringList attendus = integres + QStringList{"Perso2", "Legende"};
    EXPECT_EQ(ids(), attendus);
    // The undo label shows the style's name, accent included, and not its id.
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Style « Légende »"));
}

TEST_F(StylesDocumentTest, ARunKeepsItsTraitsHighlightMarksAndOwnFormatting)
{
    // One paragraph with a separate run for each kind of formatting the user can add, then a
    // second paragraph that must come through untouched.
    MutableAttributedString t(QStringLiteral("un "), corpsDeTexte());
    t.append(QStringLiteral("gras"), corpsDeTexte().with(Attr::Font, calibri(12, true)));
    t.append(QStringLiteral(" "), corpsDeTexte());
    t.append(QStringLiteral("fond"), corpsDeTexte().with(Attr::BackgroundColor, QColor(Qt::yellow)));
    t.append(QStringLiteral(" "), corpsDeTexte());
    t.append(QStringLiteral("souligne"), corpsDeTexte().with(Attr::UnderlineStyle, 1));
    t.append(QStringLiteral("cache"), corpsDeTexte().with(Attr::Hidden, true));
    t.append(QStringLiteral("\nautre\n"), corpsDeTexte());
    e = ouvrir(documentDe(t));
    // A bare caret, with no characters selected: the command still has to restyle the whole
    // paragraph around it.
    selectionner(Range(1, 0));
    const AttributedString avant = texte();
    e->appliquerStyle(QStringLiteral("Heading1"), Range(), true);

    // Resolved against an empty list, so this is the built-in Heading1, the definition expected
    // for a document given no styles of its own.
    const StyleDocument titre = resoudreStyle(QList<StyleDocument>{}, QStringLiteral("Heading1"));
    const Attributes duStyle = attributsDuStyle(titre);
    auto at = [&](const QString &mot) { return texte().attributes(texte().string().indexOf(mot)); };
    // These three come straight from the style. The paragraph settings are checked apart, by their
    // spacing before and after.
    for (const QString &cle : {Attr::Font, Attr::ForegroundColor, AttributsVL::styleParagraphe()})
        EXPECT_EQ(at(QStringLiteral("un")).value(cle), duStyle.value(cle)) << cle;
    const ParagraphStyle paragraphe = at(QStringLiteral("un")).value(Attr::ParagraphStyle).paragraphStyle();
    EXPECT_DOUBLE_EQ(paragraphe.paragraphSpacingBefore, 18);
    EXPECT_DOUBLE_EQ(paragraphe.paragraphSpacing, 6);
    EXPECT_TRUE(at(QStringLiteral("gras")).value(Attr::Font).font().bold);
    EXPECT_EQ(at(QStringLiteral("fond")).value(Attr::BackgroundColor).toColor(), QColor(Qt::yellow));
    EXPECT_TRUE(at(QStringLiteral("souligne")).contains(Attr::UnderlineStyle)) << "underline the user put stays";
    // Underline is all this run had of its own, so its font must be exactly the style's.
    EXPECT_EQ(at(QStringLiteral("souligne")).value(Attr::Font), duStyle.value(Attr::Font));
    EXPECT_TRUE(at(QStringLiteral("cache")).value(Attr::Hidden).toBool());  // hidden text stays hidden
    EXPECT_EQ(at(QStringLiteral("autre")).value(AttributsVL::styleParagraphe()).toString(), QStringLiteral("Normal"));
    // Typing goes on in the style, in the paragraph's settings.
    EXPECT_EQ(e->zoneActive()->typingAttributes(), duStyle.with(Attr::ParagraphStyle, paragraphe));
    EXPECT_EQ(e->styleId(), std::optional<QString>(QStringLiteral("Heading1")));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Style « %1 »").arg(titre.nom));

    const AttributedString apres = texte();
    // Undo and redo are compared over the whole text with its attributes, so one attribute left
    // behind on any run fails the test.
    annulation.undo();
    EXPECT_EQ(AttributedString(texte()), avant);
    annulation.redo();
    EXPECT_EQ(AttributedString(texte()), apres);

    // What reaches the file comes back.
    const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(lu.corps.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Heading1"));
    EXPECT_TRUE(lu.corps.attribute(Attr::Font, lu.corps.string().indexOf(QStringLiteral("gras"))).font().bold);
}

// With no characters to restyle, the style can only be held for what is typed next. The text has
// not changed, so no undo step may be recorded.
TEST_F(StylesDocumentTest, AStyleInAnEmptyDocumentOnlyChangesTheTypingAttributes)
{
    e = ouvrir(DocumentTexte());
    e->appliquerStyle(QStringLiteral("Quote"), Range(), true);
    EXPECT_EQ(e->zoneActive()->typingAttributes().value(AttributsVL::styleParagraphe()).toString(), QStringLiteral("Quote"));
    EXPECT_FALSE(annulation.canUndo());
}

TEST_F(StylesDocumentTest, ARedefinedStyleIsAppliedAgainToItsParagraphsAndUndoneWithTheirDefinitions)
{
    // The paragraphs start at 0, 6 and 12. Below, positions 0 and 13 therefore fall in body text
    // and 7 in the heading.
    MutableAttributedString t(QStringLiteral("corps\n"), corpsDeTexte());
    t.append(QStringLiteral("titre\n"), StyleParagraphe(StyleParagraphe::titre1).attributs());
    t.append(QStringLiteral("encore\n"), corpsDeTexte());
    e = ouvrir(documentDe(t));
    const AttributedString avant = texte();
    // The definitions are kept along with the text, because a single undo has to restore both.
    const QList<StyleDocument> stylesAvant = e->manuscrit()->styles();

    StyleDocument normal = resoudreStyle(QList<StyleDocument>{}, QStringLiteral("Normal"));
    normal.taille = 15;
    e->modifierStyle(normal);
    // Lets pending events run before the text is read, so work queued by the command is counted
    // too.
    traiterEvenements();
    EXPECT_EQ(texte().attribute(Attr::Font, 0).font().pointSize, 15);
    EXPECT_EQ(texte().attribute(Attr::Font, 13).font().pointSize, 15);
    // The heading does not take on the new body size.
    EXPECT_NE(texte().attribute(Attr::Font, 7).font().pointSize, 15);
    EXPECT_EQ(e->manuscrit()->styles().last(), normal);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Modifier le style"));
    annulation.undo();
    EXPECT_EQ(AttributedString(texte()), avant);
    EXPECT_EQ(e->manuscrit()->styles(), stylesAvant);
}

TEST_F(StylesDocumentTest, ANewStyleTakesTheFirstFreeNumberAndTheFormattingAtTheCaret)
{
    DocumentTexte d = documentDe(AttributedString(QStringLiteral("texte\n"),
                                                  corpsDeTexte().with(Attr::Font, Polices::police(QStringLiteral("Cambria"), 14, false, true))));
    // Numbers 1 and 3 are taken. The new style must fill the gap with 2 instead of counting on to
    // 4.
    d.styles = {StyleDocument(QStringLiteral("Perso1"), QStringLiteral("Un")),
                StyleDocument(QStringLiteral("Perso3"), QStringLiteral("Trois"))};
    e = ouvrir(d);
    selectionner(Range(2, 0));
    // No name is given, so the style gets a default one carrying the same number as its id.
    EXPECT_EQ(e->creerStyle(QString()), QStringLiteral("Perso2"));
    const StyleDocument &s = e->manuscrit()->styles().last();
    EXPECT_EQ(s.nom, QStringLiteral("Mon style 2"));
    EXPECT_EQ(s.parent, std::optional<QString>(QStringLiteral("Normal")));
    // Font, size and italic come from the text at the caret: Cambria 14, italic, as set up above.
    EXPECT_EQ(s.police, std::optional<QString>(QStringLiteral("Cambria")));
    EXPECT_EQ(s.taille, std::optional<double>(14));
    EXPECT_EQ(s.italique, std::optional<bool>(true));
    // Position 0 lies before the caret at 2, which shows that the new style is applied to the
    // paragraph as well as defined.
    EXPECT_EQ(texte().attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Perso2"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Style « Mon style 2 »"));
    // Undone, the style stays offered.
    annulation.undo();
    // Undo takes the style off the text but leaves its definition in the document, so it can still
    // be picked.
    EXPECT_TRUE(ids().contains(QStringLiteral("Perso2")));
}
