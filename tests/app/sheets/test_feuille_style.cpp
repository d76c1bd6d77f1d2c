// The style sheet: opened from its flag on the caret's style, a style redefined and applied
// everywhere as one undo step, edits discarded on cancel or when another style is chosen, and
// a new style created from the caret's paragraph under the name as typed.

#include "FeuillesFixture.h"

#include "../../Word/FixturesDocx.h"

#include "app/theme/ChampsMesure.h"
#include "app/sheets/FeuilleStyle.h"
#include "Word/polices/Polices.h"
#include "app/toolbar/BoutonCouleur.h"
#include "app/toolbar/GrillePastilles.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// The text takes the attributes of a built-in style, which include the style's id; the sheet finds
// the caret's style by that id.
AttributedString paragraphe(const QString &s, StyleParagraphe style)
{
    return AttributedString(s, style.attributs());
}

// The text colour at one character, for checking which paragraphs a new style definition reached.
QColor couleurA(const TextStorage &t, int i)
{
    return t.attribute(Attr::ForegroundColor, i).toColor();
}

} // namespace

class FeuilleStyleTest : public FeuillesTest {
protected:
    // A bare caret is enough: the sheet looks for the style of the paragraph around it. The caret
    // is set before the flag, which opens the sheet.
    FeuilleStyle *ouvrirFeuille(int caret)
    {
        selectionner(Range(caret, 0));
        e->setEditionStyles(true);
        return feuille<FeuilleStyle>();
    }
    // Opens the colour button's grid and clicks its swatch n; the colour chosen.
    static QColor choisirCouleur(FeuilleStyle *f, int n)
    {
        cliquer(f->couleur());
        EXPECT_TRUE(fenetres::attendre([&] { return f->couleur()->grille() != nullptr; }));
        // EXPECT does not stop the helper, so a grid that failed to open is handled here. The
        // caller then gets an invalid colour.
        if (!f->couleur()->grille())
            return {};
        // value gives null when n is out of range, and a swatch may have no colour of its own;
        // both end in an invalid colour.
        Pastille *p = f->couleur()->grille()->pastilles().value(n);
        // Copied before the click, because choosing a swatch closes the grid it belongs to.
        const QColor c = p && p->couleur() ? *p->couleur() : QColor();
        if (p)
            cliquer(p);
        // Waits for the grid to close so that the next click goes to the sheet and not to the
        // grid.
        EXPECT_TRUE(fenetres::attendre([&] { return !f->couleur()->ouvert(); }));
        return c;
    }
    static void choisirStyle(FeuilleStyle *f, const QString &id)
    {
        // Chooses by the id stored with the entry and not by the displayed name. An id that is not
        // offered gives index -1, which leaves the list without a current entry.
        f->choixStyle()->setCurrentIndex(f->choixStyle()->findData(id));
    }
};

TEST_F(FeuilleStyleTest, OpensOnTheCaretsStyleOrBodyText)
{
    MutableAttributedString corps = paragraphe(QStringLiteral("Titre\n"), StyleParagraphe::titre1);
    // The style id is taken off this paragraph, which the second part of the test opens on.
    // "Titre\n" ends at 5, so a caret at 8 is inside it.
    corps.append(AttributedString(QStringLiteral("sans style\n"), corpsDeTexte().without(AttributsVL::styleParagraphe())));
    DocumentTexte d = documentDe(corps);
    // Defined in the document but carried by no paragraph, so that its absence from the list can
    // be checked.
    StyleDocument lettre(QStringLiteral("Lettre"), QStringLiteral("Lettre"));
    lettre.police = QStringLiteral("Garamond");
    d.styles = {lettre};
    preparer(d);

    FeuilleStyle *f = ouvrirFeuille(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), QStringLiteral("Heading1"));
    EXPECT_EQ(f->choixStyle()->currentData().toString(), QStringLiteral("Heading1"));
    EXPECT_EQ(f->taille()->champ()->text(), QStringLiteral("18"));
    QStringList entrees;
    for (int i = 0; i < f->choixStyle()->count(); ++i)
        entrees << f->choixStyle()->itemData(i).toString();
    EXPECT_EQ(entrees, (QStringList{"Normal", "Title", "Subtitle", "Heading1", "Heading2", "Heading3", "Quote"}))
        << "a document style the text does not use is not offered";
    EXPECT_EQ(f->choixPolice()->currentText(), QStringLiteral("Calibri"));
    // The name field is still empty.
    EXPECT_FALSE(f->creer()->isEnabled());
    capturer(f, QStringLiteral("feuille-style"));
    cliquer(f->annuler());
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionStyles());

    f = ouvrirFeuille(8);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), QStringLiteral("Normal")) << "a paragraph without style id opens on body text";
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(fermee());
}

TEST_F(FeuilleStyleTest, ApplyEverywhereRedefinesTheStyleAsOneUndoStep)
{
    // The headings start at 0 and 12 with body text from 6 to 11 between them. The caret at 7 is
    // therefore in a paragraph that the redefined style must not touch.
    MutableAttributedString corps = paragraphe(QStringLiteral("Titre\n"), StyleParagraphe::titre1);
    corps.append(paragraphe(QStringLiteral("corps\n"), StyleParagraphe::corps));
    corps.append(paragraphe(QStringLiteral("Autre titre\n"), StyleParagraphe::titre1));
    preparer(documentDe(corps));
    const AttributedString initial = texte();

    // Cancel stores nothing.
    FeuilleStyle *f = ouvrirFeuille(7);
    ASSERT_NE(f, nullptr);
    choisirStyle(f, QStringLiteral("Heading1"));
    // The colour is kept to compare with the second pass, where the same swatch is chosen and
    // really applied.
    const QColor rouge = choisirCouleur(f, 2);
    cliquer(f->annuler());
    ASSERT_TRUE(fermee());
    EXPECT_EQ(AttributedString(texte()), initial);
    // The document holds no definition of its own while its built-in styles are unchanged, so an
    // empty list means nothing was stored.
    EXPECT_TRUE(e->manuscrit()->styles().isEmpty());

    f = ouvrirFeuille(7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), QStringLiteral("Normal"));
    // Edits of one style are dropped when another is chosen.
    taper(f->taille()->champ(), QStringLiteral("30"));
    choisirStyle(f, QStringLiteral("Heading1"));
    EXPECT_EQ(f->taille()->champ()->text(), QStringLiteral("18"));
    EXPECT_EQ(f->style().id, QStringLiteral("Heading1"));
    EXPECT_EQ(choisirCouleur(f, 2), rouge);
    taper(f->taille()->champ(), QStringLiteral("4"));
    // The limit is applied to the style being built, before it is confirmed, and the same 6 is
    // found in the document afterwards.
    EXPECT_EQ(f->style().taille, 6) << "sizes under 6 are stored as 6";
    cliquer(f->italique());
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionStyles());
    traiterEvenements();

    // A single definition, that of Heading1: the abandoned edit of "Normal" left none behind.
    ASSERT_EQ(e->manuscrit()->styles().size(), 1);
    const StyleDocument s = e->manuscrit()->styles().constFirst();
    EXPECT_EQ(s.id, QStringLiteral("Heading1"));
    EXPECT_EQ(s.couleur, rouge);
    EXPECT_EQ(s.taille, 6);
    EXPECT_EQ(s.italique, true);
    // One position in each heading. The caret was in neither of them, so the change went by style
    // and not by selection.
    for (int i : {0, 12}) {
        EXPECT_EQ(couleurA(texte(), i), rouge) << i;
        EXPECT_TRUE(texte().attribute(Attr::Font, i).font().italic) << i;
    }
    EXPECT_NE(couleurA(texte(), 7), rouge) << "body text keeps its colour";
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Modifier le style"));
    annulation.undo();
    EXPECT_EQ(AttributedString(texte()), initial) << "one undo step takes back every paragraph";
    EXPECT_TRUE(e->manuscrit()->styles().isEmpty()) << "and the definition";
    // Nothing is left to undo, so the text and the definition were recorded as one step and the
    // cancelled sheet recorded none.
    EXPECT_FALSE(annulation.canUndo());
}

TEST_F(FeuilleStyleTest, RedefiningAStyleNoParagraphCarriesIsStillANamedStep)
{
    preparer(documentDe(paragraphe(QStringLiteral("corps\n"), StyleParagraphe::corps)));
    FeuilleStyle *f = ouvrirFeuille(0);
    ASSERT_NE(f, nullptr);
    // The only paragraph is body text, so this redefinition changes no text. The definition itself
    // still has to be recorded, or the undo below would have nothing to take back.
    choisirStyle(f, QStringLiteral("Quote"));
    cliquer(f->gras());
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    traiterEvenements();
    ASSERT_EQ(e->manuscrit()->styles().size(), 1);
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Modifier le style"));
    annulation.undo();
    EXPECT_TRUE(e->manuscrit()->styles().isEmpty());
}

TEST_F(FeuilleStyleTest, CreateTakesTheCaretsParagraphUnderTheNameAsTyped)
{
    // Both paragraphs carry the second heading style, whose size is the 14 expected further down.
    preparer(documentDe(paragraphe(QStringLiteral("Titre\ncorps\n"), StyleParagraphe::titre2)));
    FeuilleStyle *f = ouvrirFeuille(1);
    ASSERT_NE(f, nullptr);
    QTest::keyClicks(f->nouveauNom(), QStringLiteral("  \t "));
    EXPECT_FALSE(f->creer()->isEnabled()) << "spaces and tabs make no name";
    // The blanks are removed so that the name checked later holds just the spaces typed with it.
    f->nouveauNom()->clear();
    QTest::keyClicks(f->nouveauNom(), QStringLiteral(" Chapeau "));
    EXPECT_TRUE(f->creer()->isEnabled());
    taper(f->taille()->champ(), QStringLiteral("40"));  // not used by "Créer"
    cliquer(f->creer());
    ASSERT_TRUE(fermee());
    EXPECT_FALSE(e->editionStyles());
    traiterEvenements();
    ASSERT_EQ(e->manuscrit()->styles().size(), 1);
    const StyleDocument s = e->manuscrit()->styles().constFirst();
    // The id is generated and does not come from the name, which is kept separately with its outer
    // spaces.
    EXPECT_EQ(s.id, QStringLiteral("Perso1"));
    EXPECT_EQ(s.nom, QStringLiteral(" Chapeau "));
    EXPECT_EQ(s.taille, 14) << "from the paragraph, not from the sheet's fields";
    // The caret's paragraph moves to the new style as part of creating it.
    EXPECT_EQ(texte().attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Perso1"));
    // The double spaces come from the name's own spaces inside those of the quotation marks.
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Style «  Chapeau  »"));
}

// A style whose family is not one of the nine (a received document's body text in Liberation
// Serif, LibreOffice's list of alternatives, a family this machine lacks) shows that family as a
// person knows it, first in the picker; applying the style leaves it as it is.
TEST_F(FeuilleStyleTest, AFamilyOutsideTheListIsShownAsAPersonKnowsItAndKept)
{
    struct Cas {
        QString police;
        QString affichee;  // empty: begins with the family, the face this machine draws it in after it
    };
    const Cas cas[] = {
        {QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Liberation Sans;Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Garamond"), QString()},
    };
    // Each pass prepares a new document in the same fixture, with the style's family as the one
    // difference.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.police.toStdString());
        MutableAttributedString corps = paragraphe(QStringLiteral("Lettre\n"), StyleParagraphe::corps);
        // Overwrites the body style's id on all seven characters, line break included, so the
        // paragraph belongs to "Lettre", defined just below.
        corps.addAttribute(AttributsVL::styleParagraphe(), QStringLiteral("Lettre"), Range(0, 7));
        DocumentTexte d = documentDe(corps);
        StyleDocument lettre(QStringLiteral("Lettre"), QStringLiteral("Lettre"));
        lettre.police = c.police;
        d.styles = {lettre};
        preparer(d);
        FeuilleStyle *f = ouvrirFeuille(0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->id(), QStringLiteral("Lettre"));
        EXPECT_EQ(f->choixPolice()->currentIndex(), 0);
        // The name of the substitute face depends on the fonts installed, so only the start is
        // compared: "Garamond (".
        if (c.affichee.isEmpty())
            EXPECT_TRUE(f->choixPolice()->currentText().startsWith(c.police + QStringLiteral(" ("))) << f->choixPolice()->currentText().toStdString();
        else
            EXPECT_EQ(f->choixPolice()->currentText(), c.affichee);
        // The foreign family is one entry added in front of the usual ones, which all stay
        // available.
        EXPECT_EQ(f->choixPolice()->count(), FeuilleStyle::familles().size() + 1);
        // A real change, so that the style is written back; confirming it untouched would not show
        // whether the family survives a save.
        cliquer(f->gras());
        cliquer(f->confirmer());
        ASSERT_TRUE(fermee());
        // The raw value is kept, not the displayed one: "Liberation Sans;Arial" is shown as
        // "Liberation Sans" but stored whole.
        EXPECT_EQ(e->manuscrit()->styles().constFirst().police, c.police);
        EXPECT_EQ(e->manuscrit()->styles().constFirst().gras, true);
    }
}

TEST_F(FeuilleStyleTest, AReceivedDocumentsStyleIsShownAsItIsAndApplyingItUnchangedChangesNothing)
{
    // Body text in Times New Roman 11 with a raised note call and an underlined word, as a
    // word processor writes it; a heading based on it in its own colour.
    const QString styles = QStringLiteral(
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>)"
        R"(<w:rPr><w:b/><w:color w:val="C00000"/><w:sz w:val="30"/></w:rPr></w:style>)");
    // The underlined word and the raised note call have formatting of their own on top of the
    // style. Applying the style again must not flatten it.
    const QString corps = QStringLiteral(
        R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Titre</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t xml:space="preserve">Un mot </w:t></w:r><w:r><w:rPr><w:u w:val="single"/></w:rPr><w:t>souligné</w:t></w:r>)"
        R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="1"/></w:r></w:p>)");
    const QString notes = QStringLiteral(R"(<w:footnote w:id="1"><w:p><w:r><w:t>Source.</w:t></w:r></w:p></w:footnote>)");
    preparer(fixtures::lire(corps, {{QStringLiteral("word/styles.xml"), fixtures::partie("styles", styles)},
                                    {QStringLiteral("word/footnotes.xml"), fixtures::partie("footnotes", notes)}}));
    const AttributedString initial = texte();
    // Copied along with the text, because confirming could alter a definition without any visible
    // change in the paragraphs.
    const QList<StyleDocument> stylesInitiaux = e->manuscrit()->styles();

    // The heading takes positions 0 to 5, so 8 is in the paragraph that names no style and falls
    // under the default one.
    FeuilleStyle *f = ouvrirFeuille(8);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), QStringLiteral("Normal"));
    // The family asked for, and the face this machine draws it in (it has no Times New Roman).
    EXPECT_EQ(f->choixPolice()->currentData().toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(f->choixPolice()->currentText(), Polices::nomAffiche(QStringLiteral("Times New Roman")));
    // The file gives sizes in half-points, so 22 reads as 11, and spacing in twentieths of a
    // point, so 120 after the paragraph reads as 6.
    EXPECT_EQ(f->taille()->champ()->text(), QStringLiteral("11"));
    EXPECT_EQ(f->style().couleur.value_or(QColor()).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(f->style().apres, 6);
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    traiterEvenements();
    EXPECT_EQ(AttributedString(texte()), initial);
    EXPECT_EQ(e->manuscrit()->styles(), stylesInitiaux);
    // Confirming an untouched style is no edit at all: it must not leave an empty step in the undo
    // history.
    EXPECT_FALSE(annulation.canUndo());

    // Now the heading, which sets its own weight, colour and size (30 half-points, so 15) and
    // takes the rest from "Normal".
    f = ouvrirFeuille(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), QStringLiteral("Heading1"));
    // The file calls it "heading 1"; the sheet shows the built-in French name for that id.
    EXPECT_EQ(f->choixStyle()->currentText(), QStringLiteral("Titre 1"));
    EXPECT_EQ(f->choixPolice()->currentData().toString(), QStringLiteral("Times New Roman")) << "from the style it is based on";
    EXPECT_EQ(f->taille()->champ()->text(), QStringLiteral("15"));
    EXPECT_TRUE(f->gras()->isChecked());
    EXPECT_EQ(f->style().couleur.value_or(QColor()).rgb(), qRgb(0xC0, 0, 0));
    cliquer(f->confirmer());
    ASSERT_TRUE(fermee());
    traiterEvenements();
    // The family inherited through "Normal" must not be written into the heading as if it had been
    // chosen there, nor may the text change.
    EXPECT_EQ(AttributedString(texte()), initial);
    EXPECT_FALSE(annulation.canUndo());
}
