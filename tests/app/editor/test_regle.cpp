// The ruler over the pages: it shows the sheet's margins and the column of the caret, the indents
// and tab stops of the caret's paragraph; dragging a marker with the mouse changes the paragraphs
// of the selection as one named undo step.
#include "EditeurFixture.h"

#include "app/layout/Paginateur.h"
#include "app/layout/VuePage.h"
#include "platform/ui/PageScrollView.h"

namespace {

ParagraphStyle styleA(TextStorage &t, int i) { return t.attribute(Attr::ParagraphStyle, i).paragraphStyle(); }

// Presses on the ruler at x, drags by dx pixels in two moves and releases.
void glisser(CentimetreRuler *regle, double x, int dx, int y)
{
    const QPoint depart(int(std::lround(x)), y);
    QTest::mousePress(regle, Qt::LeftButton, Qt::NoModifier, depart);
    QTest::mouseMove(regle, depart + QPoint(dx / 2, 0));
    QTest::mouseMove(regle, depart + QPoint(dx, 0));
    QTest::mouseRelease(regle, Qt::LeftButton, Qt::NoModifier, depart + QPoint(dx, 0));
}

} // namespace

TEST_F(EditeurOuvertTest, TheRulerShowsTheParagraphAndItsDraggedMarkersChangeIt)
{
    MutableAttributedString corps(QStringLiteral("Premier paragraphe\tcolonne\nSecond paragraphe\n"), corpsDeTexte());
    ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    p.headIndent = 18;
    p.firstLineHeadIndent = 36;
    p.tailIndent = -9;
    p.tabStops = {TextTab{TextAlignment::Left, 100}};
    corps.addAttribute(Attr::ParagraphStyle, p, Range(0, 27));
    e = ouvrir(documentDe(corps.copy()));
    Fenetre fenetre(*e);
    PageScrollView *vue = fenetre.vue.defilement();
    CentimetreRuler *regle = vue->ruler();
    selectionner(Range(3, 0));
    QCoreApplication::processEvents();

    // What it shows: the sheet, its margins (the column's edges) and the paragraph.
    const std::optional<RulerParagraph> vu = vue->rulerParagraph();
    ASSERT_TRUE(vu);
    const VuePage *feuille = e->feuilles()->pages().first();
    const FormatPage &format = e->manuscrit()->format();
    EXPECT_NEAR(vu->pageLeft, feuille->x(), 1e-6);
    EXPECT_NEAR(vu->textLeft - vu->pageLeft, format.marges.left, 1e-6);
    EXPECT_NEAR(vu->pageRight - vu->textRight, format.marges.right, 1e-6);
    EXPECT_TRUE(vu->hasIndents);
    EXPECT_EQ(vu->firstLineIndent, 36);
    EXPECT_EQ(vu->leftIndent, 18);
    EXPECT_EQ(vu->rightIndent, 9);
    EXPECT_EQ(vu->tabStops, QList<double>{100});
    EXPECT_EQ(vue->rulerOrigin(), vu->textLeft) << "the centimetres count from the column's text";
    if (const QString dossier = qEnvironmentVariable("VELMORA_CAPTURES"); !dossier.isEmpty())
        vue->grab(QRect(0, 0, vue->width(), 120)).save(dossier + QStringLiteral("/regle.png"));
    // The caret in the other paragraph: the ruler follows.
    selectionner(Range(30, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(vue->rulerParagraph()->leftIndent, StyleParagraphe(StyleParagraphe::corps).paragraphe().headIndent);
    EXPECT_TRUE(vue->rulerParagraph()->tabStops.isEmpty());
    selectionner(Range(3, 0));
    QCoreApplication::processEvents();

    // Each marker dragged by about one centimetre (on the screen: times the pixels per point).
    const int pixels = int(std::lround(CentimetreRuler::PointsPerCentimetre * vue->scale()));
    const double cm = pixels / vue->scale();  // the distance really moved, in points
    struct Cas {
        RulerMarker repere;
        int y;
        double signe;  // the right indent grows leftwards
        const char *action;
        std::function<double(const ParagraphStyle &)> valeur;
        double attendu;
    };
    const int haut = 2, bas = CentimetreRuler::Thickness - 3;
    for (const Cas &c : {
             Cas{RulerMarker::FirstLineIndent, haut, 1, "Retrait de première ligne",
                 [](const ParagraphStyle &s) { return s.firstLineHeadIndent; }, 36 + cm},
             Cas{RulerMarker::LeftIndent, bas, 1, "Retrait à gauche", [](const ParagraphStyle &s) { return s.headIndent; },
                 18 + cm},
             Cas{RulerMarker::RightIndent, bas, -1, "Retrait à droite", [](const ParagraphStyle &s) { return -s.tailIndent; },
                 9 + cm},
             Cas{RulerMarker::TabStop, bas - 3, 1, "Taquet de tabulation",
                 [](const ParagraphStyle &s) { return s.tabStops.value(0).location; }, 100 + cm},
         }) {
        SCOPED_TRACE(c.action);
        const AttributedString avant = texte().copy();
        const double x = regle->markerX(c.repere);
        ASSERT_EQ(regle->markerAt(QPointF(x, c.y)), c.repere);
        glisser(regle, x, int(c.signe) * pixels, c.y);
        // Dropped on the quarter centimetre nearest the pointer.
        EXPECT_NEAR(c.valeur(styleA(texte(), 3)), std::round(c.attendu / CentimetreRuler::DragStep) * CentimetreRuler::DragStep,
                    0.01);
        EXPECT_EQ(c.valeur(styleA(texte(), 30)), c.valeur(StyleParagraphe(StyleParagraphe::corps).paragraphe()))
            << "the other paragraph stays";
        EXPECT_EQ(annulation.undoCount(), 1);
        verifierAnnulation(avant, QString::fromUtf8(c.action));
        annulation.removeAllActions();
        QCoreApplication::processEvents();
    }

    // A press beside every marker moves nothing.
    const AttributedString avant = texte().copy();
    glisser(regle, regle->markerX(RulerMarker::LeftIndent) + 40 * vue->scale(), 30, bas);
    EXPECT_FALSE(regle->isDragging());
    EXPECT_EQ(AttributedString(texte()), avant);
    EXPECT_EQ(annulation.undoCount(), 0);
}

TEST_F(EditeurOuvertTest, TypingLeavesTheRulerAloneUntilTheCaretsParagraphShowsOtherIndents)
{
    // A keystroke reflows and places the sheets again with the same origin and paragraph: the
    // ruler over them has nothing new to show.
    MutableAttributedString corps(QStringLiteral("Premier paragraphe\nSecond paragraphe\n"), corpsDeTexte());
    ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    p.headIndent = 18;
    corps.addAttribute(Attr::ParagraphStyle, p, Range(0, 19));
    e = ouvrir(documentDe(corps.copy()));
    Clavier clavier(*e);
    CentimetreRuler *regle = clavier.fenetre.vue.defilement()->ruler();
    clavier.placer(3);
    traiterEvenements();

    struct Peintures : QObject {
        int n = 0;
        bool eventFilter(QObject *, QEvent *ev) override
        {
            if (ev->type() == QEvent::Paint)
                ++n;
            return false;
        }
    } peintures;
    regle->installEventFilter(&peintures);
    clavier.taper(QStringLiteral("abc"));
    traiterEvenements();
    EXPECT_EQ(texte().string().left(6), QStringLiteral("Preabc"));
    EXPECT_EQ(peintures.n, 0);

    // The caret in the paragraph without the indent: the ruler shows it.
    clavier.touche(Qt::Key_Down);
    EXPECT_TRUE(fenetres::attendre([&] { return peintures.n > 0; }));
    EXPECT_EQ(clavier.fenetre.vue.defilement()->rulerParagraph()->leftIndent, StyleParagraphe(StyleParagraphe::corps).paragraphe().headIndent);
}
