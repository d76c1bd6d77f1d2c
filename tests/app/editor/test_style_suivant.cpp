// Writing paragraph after paragraph: Return at the end of a paragraph whose style names a next
// style starts that style (a heading is followed by body text), as a received document's own
// styles say; a page break ends its paragraph, each side keeping its style, and a click below
// the last line of the page before it puts the caret and the typed text there.

#include "EditeurFixture.h"

#include "../../Word/FixturesDocx.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/zip/Zip.h"

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

QString style(const AttributedString &t, int i) { return t.attribute(AttributsVL::styleParagraphe(), i).toString(); }

// The style of each paragraph of a text, in order (the empty last line not counted).
QStringList stylesDesParagraphes(const AttributedString &t)
{
    QStringList l;
    t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
        if (p.length > 0)
            l << style(t, p.end() - 1);
    });
    return l;
}

DocumentTexte relu(Editeur &e) { return LecteurDocx::lireOctets(EcrivainDocx::ecrire(e.documentTexte())); }

// As another program writes them: headings followed by its body-text style ("TextBody"), a
// heading of its own followed by nothing (it goes on in itself).
DocumentTexte documentRecu()
{
    const QString styles = s(
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Heading"><w:name w:val="Heading"/><w:basedOn w:val="Normal"/><w:next w:val="TextBody"/>)"
        R"(<w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans"/><w:sz w:val="28"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Heading"/><w:next w:val="TextBody"/>)"
        R"(<w:rPr><w:b/><w:sz w:val="36"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="TextBody"><w:name w:val="Body Text"/><w:basedOn w:val="Normal"/>)"
        R"(<w:pPr><w:spacing w:before="0" w:after="140"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Encadre"><w:name w:val="Encadré"/><w:basedOn w:val="Normal"/><w:rPr><w:i/></w:rPr></w:style>)");
    const QString corps = s(R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Chapitre</w:t></w:r></w:p>)"
                            R"(<w:p><w:pPr><w:pStyle w:val="Encadre"/></w:pPr><w:r><w:t>Encadré</w:t></w:r></w:p>)"
                            R"(<w:p><w:pPr><w:pStyle w:val="TextBody"/></w:pPr><w:r><w:t>Fin.</w:t></w:r></w:p>)");
    return fixtures::lire(corps, {{s("word/styles.xml"), fixtures::partie("styles", styles)}});
}

} // namespace

TEST(StyleSuivant, TheReaderKeepsEachStylesNextStyleAndTheWriterWritesIt)
{
    const DocumentTexte lu = documentRecu();
    QHash<QString, std::optional<QString>> suivants;
    for (const StyleDocument &st : lu.styles)
        suivants.insert(st.id, st.suivant);
    EXPECT_EQ(suivants.value(s("Heading1")), std::optional<QString>(s("TextBody")));
    EXPECT_EQ(suivants.value(s("Heading")), std::optional<QString>(s("TextBody")));
    EXPECT_FALSE(suivants.value(s("Encadre")).has_value());
    const QString ecrit = QString::fromUtf8(Zip::depuisOctets(EcrivainDocx::ecrire(lu)).lire(s("word/styles.xml")).value_or(QByteArray()));
    EXPECT_TRUE(ecrit.contains(s(R"(w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Heading"/><w:next w:val="TextBody"/>)")))
        << ecrit.toStdString();
    for (const StyleDocument &st : LecteurDocx::lireOctets(EcrivainDocx::ecrire(lu)).styles)
        if (suivants.contains(st.id))
            EXPECT_EQ(st.suivant, suivants.value(st.id)) << st.id;
}

TEST_F(EditeurTest, ReturnAfterAHeadingStartsBodyText)
{
    auto e = ouvrir(DocumentTexte());
    Clavier c(*e);
    c.placer(0);
    e->appliquerStyle(s("Title"), Range(), true);
    c.taper(s("Rapport"));
    c.touche(Qt::Key_Return);
    e->appliquerStyle(s("Heading1"), Range(), true);
    c.taper(s("Chapitre"));
    c.touche(Qt::Key_Return);
    c.taper(s("Texte"));
    c.touche(Qt::Key_Return);
    c.taper(s("Suite"));
    TextStorage &t = e->manuscrit()->texte();
    EXPECT_EQ(t.string(), s("Rapport\nChapitre\nTexte\nSuite"));
    EXPECT_EQ(stylesDesParagraphes(t), (QStringList{"Title", "Heading1", "Normal", "Normal"}));
    EXPECT_EQ(t.attribute(Attr::Font, t.string().indexOf(s("Texte"))).font(), calibri(12));
    const ParagraphStyle corps = t.attribute(Attr::ParagraphStyle, t.string().indexOf(s("Texte"))).paragraphStyle();
    EXPECT_DOUBLE_EQ(corps.paragraphSpacingBefore, 0);
    EXPECT_DOUBLE_EQ(corps.paragraphSpacing, 8);

    // Return inside a heading, or at its start, keeps the heading on both sides; one undo
    // takes back the Return after a heading with the body text it started.
    c.placer(t.string().indexOf(s("pitre")));
    c.touche(Qt::Key_Return);
    c.placer(t.string().indexOf(s("Rapport")));
    c.touche(Qt::Key_Return);
    EXPECT_EQ(stylesDesParagraphes(t), (QStringList{"Title", "Title", "Heading1", "Heading1", "Normal", "Normal"}));
    c.placer(t.string().indexOf(s("pitre")) + 5);
    const AttributedString avant = t.copy();
    annulation.removeAllActions();
    c.touche(Qt::Key_Return);
    EXPECT_EQ(stylesDesParagraphes(t), (QStringList{"Title", "Title", "Heading1", "Heading1", "Normal", "Normal", "Normal"}));
    EXPECT_EQ(annulation.undoCount(), 1);
    annulation.undo();
    EXPECT_EQ(t.copy(), avant);

    EXPECT_EQ(stylesDesParagraphes(relu(*e).corps), (QStringList{"Title", "Title", "Heading1", "Heading1", "Normal", "Normal"}));
}

TEST_F(EditeurTest, ReturnFollowsTheNextStylesAReceivedDocumentNames)
{
    auto e = ouvrir(documentRecu());
    TextStorage &t = e->manuscrit()->texte();
    Clavier c(*e);
    c.placer(t.string().indexOf(s("Chapitre")) + 8);
    c.touche(Qt::Key_Return);
    c.taper(s("Corps"));
    c.placer(t.string().indexOf(s("Encadré")) + 7);
    c.touche(Qt::Key_Return);
    c.taper(s("Encore"));
    EXPECT_EQ(t.string(), s("Chapitre\nCorps\nEncadré\nEncore\nFin.\n"));
    EXPECT_EQ(stylesDesParagraphes(t), (QStringList{"Heading1", "TextBody", "Encadre", "Encadre", "TextBody"}));
    // The body text the document defines: its own spacing, no bold.
    const int corps = t.string().indexOf(s("Corps"));
    EXPECT_DOUBLE_EQ(t.attribute(Attr::ParagraphStyle, corps).paragraphStyle().paragraphSpacing, 7);
    EXPECT_FALSE(t.attribute(Attr::Font, corps).font().bold);
    EXPECT_EQ(stylesDesParagraphes(relu(*e).corps), (QStringList{"Heading1", "TextBody", "Encadre", "Encadre", "TextBody"}));
}

TEST_F(EditeurTest, APageBreakEndsItsParagraphAndEachSideKeepsItsStyle)
{
    auto e = ouvrir(documentDe(s("Avant la coupure\n")));
    TextStorage &t = e->manuscrit()->texte();
    Clavier c(*e);
    c.placer(5);
    e->insererSautDePage();
    EXPECT_EQ(t.string(), s("Avant\f\n la coupure\n"));
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(7, 0));
    e->appliquerStyle(s("Heading1"), Range(), true);
    EXPECT_EQ(stylesDesParagraphes(t), (QStringList{"Normal", "Heading1"}));
    e->paginateur()->terminer();
    ASSERT_EQ(e->feuilles()->pages().size(), 2);
    EXPECT_EQ(e->paginateur()->feuilleDuCaractere(0), 0);
    EXPECT_EQ(e->paginateur()->feuilleDuCaractere(8), 1);

    // Saved, the break stays at the end of its paragraph, each paragraph with its style.
    const DocumentTexte lu = relu(*e);
    EXPECT_EQ(lu.corps.string(), t.string());
    EXPECT_EQ(stylesDesParagraphes(lu.corps), (QStringList{"Normal", "Heading1"}));

    // A click below the last line of the first page puts the caret before the break, on that
    // page; what is typed lands there, and End, Right and Left never stop after the break.
    PageScrollView *d = c.fenetre.vue.defilement();
    ZoneTexte *z = e->feuilles()->zoneDuCaractere(0);
    const QPointF bas = z->mapToScene(QPointF(40, z->textContainer()->size().height() - 30));
    d->ensureVisible(QRectF(bas, QSizeF(1, 1)), 0, 0);
    traiterEvenements();
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->mapFromScene(bas));
    traiterEvenements();
    ASSERT_EQ(e->zoneActive()->selectedRange(), Range(5, 0));
    c.taper(s("s"));
    EXPECT_EQ(t.string(), s("Avants\f\n la coupure\n"));
    e->paginateur()->terminer();
    EXPECT_EQ(e->paginateur()->feuilleDuCaractere(5), 0);
    c.touche(Qt::Key_Right);
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(8, 0));
    c.touche(Qt::Key_Left);
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(6, 0));
    c.placer(0);
    c.touche(Qt::Key_End);
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(6, 0));
}
