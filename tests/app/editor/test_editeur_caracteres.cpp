// The character-formatting commands: each one undo step with its French name on a selection
// (undone and redone exactly), the typing attributes alone at a caret, list markers keeping
// their font, bold in fallback symbol fonts as a stroke, never a tracked change; on the pages
// on screen with real clicks and keys.

#include "EditeurFixture.h"

#include "app/layout/VuePages.h"
#include "platform/ui/PageScrollView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Walks the runs of the whole text and stops at the first one holding a valid value for the key. A
// run without the attribute has an invalid value and does not count, so false means that no
// character carries it.
bool marque(const TextStorage &t, const QString &cle)
{
    bool trouve = false;
    t.enumerateAttribute(cle, t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &fin) {
        if (v.isValid())
            trouve = fin = true;
    });
    return trouve;
}

}  // namespace

// Runs every command on the same mixed selection, with a fresh document for each, and compares
// full copies of the attributed text before the command, after it, after undo and after redo.
TEST_F(EditeurTest, FormattingCommandsAreOneNamedStepUndoneAndRedoneExactly)
{
    // Three runs: plain, bold and coloured, underlined in a larger size.
    MutableAttributedString corps(QStringLiteral("un deux trois quatre\n"), corpsDeTexte());
    // Range takes a start and a length: 3, 4 is "deux" and 8, 5 is "trois", so the selection below
    // meets bold, coloured, underlined and larger runs in one go.
    corps.addAttribute(Attr::Font, calibri(12, true), Range(3, 4));
    corps.addAttribute(Attr::ForegroundColor, QColor(Qt::blue), Range(3, 4));
    corps.addAttribute(Attr::UnderlineStyle, 1, Range(8, 5));
    corps.addAttribute(Attr::Font, calibri(16), Range(8, 5));
    // Covers characters 1 to 15, from the "n" of "un" to the "u" of "quatre". Both ends fall
    // inside a word and a run, so a command that widened its range to either would change
    // characters 0 or 16.
    const Range selection(1, 15);

    // One row of the table. The name serves as the undo name expected and as the trace shown on
    // failure, so it has to match the string that the command itself passes.
    struct Cas {
        const char *nom;
        std::function<void(Editeur &)> commande;
        std::function<void(const Attributes &)> verifier;  // every character of the selection
    };
    // The toggles are handed the state read from the selection. Where only part of it has the
    // trait, as with bold on "deux", the whole selection must end up with it instead of flipping
    // run by run. Asking for Cambria is expected to store Caladea, the substitute family with the
    // same metrics.
    const QList<Cas> cas{
        {"Gras", [](Editeur &e) { e.basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, e.gras()); },
         [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::Font).font().bold); }},
        {"Italique", [](Editeur &e) { e.basculerTrait(QStringLiteral("Italique"), Editeur::Trait::italique, e.italique()); },
         [](const Attributes &a) { EXPECT_TRUE(a.value(Attr::Font).font().italic); }},
        {"Souligné", [](Editeur &e) { e.basculerSouligne(QStringLiteral("Souligné"), e.souligne()); },
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::UnderlineStyle), AttributeValue(1)); }},
        {"Barré", [](Editeur &e) { e.basculerBarre(QStringLiteral("Barré"), e.barre()); },
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::StrikethroughStyle), AttributeValue(1)); }},
        {"Couleur", [](Editeur &e) { e.appliquerCouleurTexte(QStringLiteral("Couleur"), QColor(Qt::darkGreen)); },
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::ForegroundColor).toColor(), QColor(Qt::darkGreen)); }},
        {"Surlignage", [](Editeur &e) { e.appliquerSurlignage(QStringLiteral("Surlignage"), QColor(Qt::yellow)); },
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::BackgroundColor).toColor(), QColor(Qt::yellow)); }},
        {"Police", [](Editeur &e) { e.appliquerPolice(QStringLiteral("Police"), QStringLiteral("Cambria")); },
         [](const Attributes &a) { EXPECT_EQ(a.value(Attr::Font).font().family, QStringLiteral("Caladea")); }},
        {"Taille", [](Editeur &e) { e.appliquerTaille(QStringLiteral("Taille"), 20); },
         [](const Attributes &a) { EXPECT_DOUBLE_EQ(a.value(Attr::Font).font().pointSize, 20); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(corps));
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        e->zoneActive()->setSelectedRange(selection);
        c.commande(*e);
        // Checked character by character, since a command could reach the first run and miss the
        // next ones.
        for (int i = selection.location; i < selection.end(); ++i)
            c.verifier(t.attributes(i));
        // Outside the selection nothing changed.
        EXPECT_EQ(t.attributes(0), avant.attributes(0));
        // The end is exclusive: 1 + 15 = 16 is the first character after the selection.
        EXPECT_EQ(t.attributes(selection.end()), avant.attributes(selection.end()));
        const AttributedString apres = t.copy();
        // The table holds the names as UTF-8 bytes, and "Souligné" and "Barré" have accents, hence
        // the explicit conversion.
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.nom));
        EXPECT_EQ(annulation.undoCount(), 1);
        annulation.undo();
        // The comparison covers the attributes too: undo has to give each run back its own former
        // value, such as 16 pt on "trois", not one value for the whole selection.
        EXPECT_EQ(t.copy(), avant);
        EXPECT_EQ(annulation.redoActionName(), QString::fromUtf8(c.nom));
        annulation.redo();
        EXPECT_EQ(t.copy(), apres);
        // The undo stack belongs to the fixture and outlives this turn of the loop. Left filled,
        // it would spoil the count of 1 expected for the next case.
        annulation.removeAllActions();
    }
}

// The last argument of a toggle is the current state: passing true removes the trait, passing
// false adds it.
TEST_F(EditeurTest, FormattingTakesTheTraitAwayWhenTheCaretStateHasIt)
{
    MutableAttributedString corps(QStringLiteral("gras et souligné\n"), corpsDeTexte().with(Attr::UnderlineStyle, 1));
    // The 16 characters before the line break are bold, while the underline also covers the break.
    corps.addAttribute(Attr::Font, calibri(12, true), Range(0, 16));
    auto e = ouvrir(documentDe(corps));
    e->zoneActive()->setSelectedRange(Range(0, 4));
    ASSERT_TRUE(e->gras());
    ASSERT_TRUE(e->souligne());
    // Created after the selection is set, so that only the commands are counted. Bold must signal
    // once, and removing the underline must not signal it again.
    QSignalSpy gras(e.get(), &Editeur::grasChanged);
    e->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, e->gras());
    e->basculerSouligne(QStringLiteral("Souligné"), e->souligne());
    EXPECT_FALSE(e->gras());
    EXPECT_FALSE(e->souligne());
    EXPECT_EQ(gras.count(), 1);
    const TextStorage &t = e->manuscrit()->texte();
    EXPECT_FALSE(t.attributes(1).value(Attr::Font).font().bold);
    // Taking the underline away removes the attribute itself; it does not leave a value of 0
    // behind.
    EXPECT_FALSE(t.attributes(1).contains(Attr::UnderlineStyle));
    // Character 5 is the "e" of "et", just past the selected "gras" and the space, and must still
    // be bold.
    EXPECT_TRUE(t.attributes(5).value(Attr::Font).font().bold);
    // Highlight without a colour takes it away.
    e->appliquerSurlignage(QStringLiteral("Surlignage"), QColor(Qt::yellow));
    EXPECT_EQ(e->surlignage(), QColor(Qt::yellow));
    e->appliquerSurlignage(QStringLiteral("Surlignage"), std::nullopt);
    EXPECT_FALSE(t.attributes(1).contains(Attr::BackgroundColor));
    EXPECT_EQ(e->surlignage(), std::nullopt);
}

TEST_F(EditeurTest, AtACaretFormattingChangesOnlyWhatIsTypedNext)
{
    auto e = ouvrir(documentDe(QStringLiteral("texte\n")));
    TextStorage &t = e->manuscrit()->texte();
    const AttributedString avant = t.copy();
    ZoneTexte *z = e->zoneActive();
    // A range of length 0 is a caret, here between "te" and "xte".
    z->setSelectedRange(Range(2, 0));
    e->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, false);
    e->appliquerCouleurTexte(QStringLiteral("Couleur"), QColor(Qt::red));
    e->appliquerTaille(QStringLiteral("Taille"), 18);
    // Neither the text nor the undo stack has moved, yet the getters below already report the new
    // values: at a caret they read the typing attributes, not the characters around it.
    EXPECT_EQ(t.copy(), avant);
    EXPECT_FALSE(annulation.canUndo());
    EXPECT_TRUE(e->gras());
    EXPECT_DOUBLE_EQ(e->taille(), 18);
    EXPECT_EQ(e->couleurTexte(), QColor(Qt::red));
    // The X lands at index 2 and must carry all three settings, which shows that each command adds
    // to the typing attributes without resetting the earlier ones.
    z->insertText(QStringLiteral("X"));
    const FontDescriptor f = t.attributes(2).value(Attr::Font).font();
    EXPECT_TRUE(f.bold);
    EXPECT_DOUBLE_EQ(f.pointSize, 18);
    EXPECT_EQ(t.attributes(2).value(Attr::ForegroundColor).toColor(), QColor(Qt::red));
}

TEST_F(EditeurTest, RunsWithoutAFontAndFallbackSymbolFonts)
{
    // Size on a run without a font leaves it; a family gives it that family at 12 pt.
    auto e = ouvrir(documentDe(AttributedString(QStringLiteral("sans police\n"))));
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(0, 4));
    e->appliquerTaille(QStringLiteral("Taille"), 30);
    EXPECT_FALSE(t.attributes(0).contains(Attr::Font));
    e->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, false);
    EXPECT_FALSE(t.attributes(0).contains(Attr::Font));
    e->appliquerPolice(QStringLiteral("Police"), QStringLiteral("Calibri"));
    // The size is 12 and not 30: the size command that found no font left nothing behind for the
    // family command to pick up.
    EXPECT_EQ(t.attributes(0).value(Attr::Font).font(), calibri(12));
    EXPECT_EQ(e->famille(), QStringLiteral("Calibri"));

    // Bold in a fallback font is a stroke; taken away again, the stroke width is 0.
    const QString secours = Symboles::famillesDeSecours().first();
    auto s = ouvrir(documentDe(AttributedString(QStringLiteral("\u2713\u2714\n"),
                                                 corpsDeTexte().with(Attr::Font, FontDescriptor(secours, 12)))));
    TextStorage &ts = s->manuscrit()->texte();
    s->zoneActive()->setSelectedRange(Range(0, 2));
    EXPECT_FALSE(s->gras());
    s->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, s->gras());
    EXPECT_EQ(ts.attributes(0).value(Attr::StrokeWidth), AttributeValue(Symboles::epaisseurGras));
    // The font stays the plain one, so gras() must take the stroke into account to answer true on
    // the next line.
    EXPECT_EQ(ts.attributes(0).value(Attr::Font).font(), FontDescriptor(secours, 12));
    EXPECT_TRUE(s->gras());
    s->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, s->gras());
    // The fallback of -1 keeps a missing stroke width from passing for a stored 0.
    EXPECT_EQ(ts.attributes(0).value(Attr::StrokeWidth).toDouble(-1), 0);
    EXPECT_FALSE(s->gras());
    // Italic goes through the font.
    s->basculerTrait(QStringLiteral("Italique"), Editeur::Trait::italique, false);
    EXPECT_TRUE(ts.attributes(0).value(Attr::Font).font().italic);
}

TEST_F(EditeurTest, AListMarkerKeepsItsFontButTakesColour)
{
    // This local hides the helper function of the same name for the rest of the test.
    const Attributes marque = corpsDeTexte().with(AttributsVL::marqueListe(), true);
    MutableAttributedString corps(QStringLiteral("\t\u2022\t"), marque);
    corps.append(QStringLiteral("Élément\n"), corpsDeTexte());
    auto e = ouvrir(documentDe(corps));
    TextStorage &t = e->manuscrit()->texte();
    // Selects the marker along with the text: characters 0 to 2 are tab, bullet, tab, and the
    // paragraph's own text starts at 3.
    e->zoneActive()->setSelectedRange(Range(0, t.length()));
    e->appliquerPolice(QStringLiteral("Police"), QStringLiteral("Cambria"));
    e->appliquerCouleurTexte(QStringLiteral("Couleur"), QColor(Qt::red));
    e->basculerSouligne(QStringLiteral("Souligné"), false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.attributes(i).value(Attr::Font), marque.value(Attr::Font)) << i;
        EXPECT_EQ(t.attributes(i).value(Attr::ForegroundColor).toColor(), QColor(Qt::red)) << i;
        EXPECT_TRUE(t.attributes(i).contains(Attr::UnderlineStyle)) << i;
    }
    // Character 4 is the "l" of "Élément". It shows that the font command did act on the selection
    // and spared only the marker.
    EXPECT_EQ(t.attributes(4).value(Attr::Font).font().family, QStringLiteral("Caladea"));
}

TEST_F(EditeurTest, FormattingIsNeverATrackedChange)
{
    reglages->setAuteur(QStringLiteral("Anne Testeuse"));
    auto e = ouvrir(documentDe(QStringLiteral("Le texte existant.\n")));
    e->setSuiviModifications(true);
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();

    z->setSelectedRange(Range(3, 5));
    e->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, false);
    EXPECT_TRUE(t.attributes(4).value(Attr::Font).font().bold);
    // Looks through the whole text and not just the selected word, so a mark left anywhere would
    // be found.
    EXPECT_FALSE(marque(t, AttributsVL::insertion()));
    EXPECT_FALSE(marque(t, AttributsVL::suppression()));
}

TEST_F(EditeurTest, CommandsOnThePagesOnScreen)
{
    auto e = ouvrir(documentDe(QStringLiteral("Un mot important dans la phrase.\nSecond paragraphe.\n")));
    Fenetre fenetre(*e);
    VuePages &vue = fenetre.vue;
    // The points to click are computed from caret rectangles, which need the pages to be laid out
    // first.
    ASSERT_TRUE(vue.miseEnPlaceFaite());
    PageScrollView *d = vue.defilement();
    Vues p = vuesDe(*e);
    // Turns a character index into a viewport position: the zone that shows it, its caret
    // rectangle, then scene to view. The 2 added to the left edge puts the click just inside the
    // character, not on the border with the one before.
    auto point = [&](int index) {
        ZoneTexte *z = p.feuilles.zoneDuCaractere(index);
        const QRectF r = z->caretRect(index);
        return d->mapFromScene(z->mapToScene(QPointF(r.left() + 2, r.center().y())));
    };

    // A double click selects the word; the bar's bold and underline act on it.
    QTest::mouseDClick(d->viewport(), Qt::LeftButton, {}, point(8));
    traiterEvenements();
    ASSERT_EQ(e->zoneActive()->selectedRange(), Range(7, 9));
    EXPECT_FALSE(e->gras());
    e->basculerTrait(QStringLiteral("Gras"), Editeur::Trait::gras, e->gras());
    e->basculerSouligne(QStringLiteral("Souligné"), e->souligne());
    e->appliquerCouleurTexte(QStringLiteral("Couleur"), QColor(200, 30, 30));
    EXPECT_TRUE(e->gras());
    EXPECT_TRUE(e->souligne());
    // Each command is its own step, so the name on top is that of the last of the three.
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Couleur"));

    // A click at the end of the first line, highlight at the caret, then typed keys take it.
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, point(32));
    traiterEvenements();
    ASSERT_EQ(e->zoneActive()->selectedRange(), Range(32, 0));
    e->appliquerSurlignage(QStringLiteral("Surlignage"), QColor(255, 230, 80));
    QTest::keyClicks(d, QStringLiteral(" Fin"));
    traiterEvenements();
    EXPECT_EQ(p.manuscrit.texte().string().mid(32, 4), QStringLiteral(" Fin"));
    EXPECT_EQ(p.manuscrit.texte().attributes(33).value(Attr::BackgroundColor).toColor(), QColor(255, 230, 80));
    EXPECT_EQ(e->surlignage(), QColor(255, 230, 80));
    // Six words in the first sentence, two in the second paragraph, and the "Fin" just typed.
    EXPECT_EQ(e->mots(), 9);

    // A picture of the pages is saved only when the environment variable names a folder; an
    // ordinary run writes nothing.
    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty())
        vue.grab().save(QString::fromLocal8Bit(dossier) + QStringLiteral("/editeur-caracteres.png"));
    vue.hide();
}
