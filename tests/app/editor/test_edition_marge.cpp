// In-place header and footer editing over the pages: a double click in a sheet's top or bottom
// margin opens the editor over that band (the sheet stops drawing it), every keystroke is
// written through to the manuscript's header or footer, Escape (the keys going back to the body)
// or a click on the body closes it, and typing in it is undone while it is open.

#include "common/Fenetres.h"
#include "../layout/FeuillesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "app/editor/EditionMarge.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/ZoneMarge.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/ParagraphStyle.h"

#include <QDeadlineTimer>

namespace {

// The pages on screen with the editor's part of header editing wired as the editor does it.
struct Marges : Feuilles {
    EditionMarge edition{&p.feuilles};
    int modifications = 0;

    explicit Marges(const QString &texte, QSize taille = QSize(760, 900)) : Feuilles(texte, taille)
    {
        QObject::connect(&p.manuscrit, &Manuscrit::modifie, [this] { ++modifications; });
        QObject::connect(&p.feuilles, &VueFeuilles::surDoubleClicMarge,
                         [this](int page, bool bas) { edition.editerMarge(page, bas); });
    }
    ZoneMarge *marge() const { return edition.margeEnCours(); }
    // Double click at a point of a sheet (sheet coordinates), scrolled into view first.
    void doubleCliquer(int page, QPointF point)
    {
        VuePage *f = p.feuilles.pages().at(page);
        vue.ensureVisible(QRectF(f->mapToScene(point), QSizeF(1, 1)), 40, 40);
        const QPoint ecran = vue.mapFromScene(f->mapToScene(point));
        QTest::mouseDClick(vue.viewport(), Qt::LeftButton, {}, ecran);
        // The button goes up at the end of the gesture.
        QTest::mouseRelease(vue.viewport(), Qt::LeftButton, {}, ecran);
        traiterEvenements();
    }
    QString entete() const { return p.manuscrit.entete() ? p.manuscrit.entete()->string() : QStringLiteral("<aucun>"); }
    QString pied() const { return p.manuscrit.pied() ? p.manuscrit.pied()->string() : QStringLiteral("<aucun>"); }
};

QString longTexte() { return paragraphes(60); }

}  // namespace

TEST(EditionMarge, DoubleClickInTheTopMarginOpensTheHeaderOverTheSheet)
{
    Marges f(longTexte());
    ASSERT_GE(f.p.feuilles.pages().size(), 3);
    const FormatPage &fmt = f.p.manuscrit.format();
    const double W = fmt.taille.width(), H = fmt.taille.height();
    // A single click in the margin opens nothing.
    VuePage *feuille = f.p.feuilles.pages().at(1);
    f.vue.ensureVisible(QRectF(feuille->mapToScene(QPointF(200, 5)), QSizeF(1, 1)), 40, 40);
    QTest::mouseClick(f.vue.viewport(), Qt::LeftButton, {}, f.vue.mapFromScene(feuille->mapToScene(QPointF(200, 5))));
    traiterEvenements();
    EXPECT_EQ(f.marge(), nullptr);

    f.doubleCliquer(1, QPointF(200, 5));
    ZoneMarge *m = f.marge();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->parentItem(), feuille);
    EXPECT_TRUE(feuille->enteteMasque);
    EXPECT_FALSE(feuille->piedMasque);
    EXPECT_FALSE(f.p.feuilles.pages().at(0)->enteteMasque);
    // Over the header band: from the header distance down to 4 pt above the text.
    EXPECT_EQ(m->cadre(), QRectF(fmt.marges.left, fmt.distanceEntete, W - fmt.marges.left - fmt.marges.right,
                                 fmt.marges.top - fmt.distanceEntete - 4));
    EXPECT_LT(m->cadre().bottom(), H);
    EXPECT_TRUE(m->isFirstResponder());
    EXPECT_FALSE(f.zone()->isFirstResponder());
    // An empty header starts with the editor's header attributes.
    const Attributes a = m->typingAttributes();
    EXPECT_EQ(a.value(Attr::Font).font(), FontDescriptor(QStringLiteral("Calibri"), 9));
    EXPECT_EQ(a.value(Attr::ForegroundColor).toColor(), encreGrise());
    EXPECT_EQ(a.value(Attr::ParagraphStyle).paragraphStyle().alignment, TextAlignment::Center);

    // Keystrokes go to the header, not to the body, and reach every sheet at once.
    const QString corps = f.texte();
    f.taper(QStringLiteral("Rapport"));
    EXPECT_EQ(f.texte(), corps);
    EXPECT_EQ(f.entete(), QStringLiteral("Rapport"));
    EXPECT_EQ(f.p.manuscrit.entete()->attribute(Attr::Font, 0).font(), FontDescriptor(QStringLiteral("Calibri"), 9));
    for (VuePage *s : f.p.feuilles.pages())
        EXPECT_EQ(s->entete ? s->entete->string() : QString(), QStringLiteral("Rapport"));
    EXPECT_EQ(f.modifications, 7);

    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty())
        f.vue.grab().save(QString::fromLocal8Bit(dossier) + QStringLiteral("/entete-ouvert.png"));

    QTest::keyClick(f.clavier(), Qt::Key_Escape);
    EXPECT_EQ(f.marge(), nullptr);
    EXPECT_FALSE(feuille->enteteMasque);
    traiterEvenements();
    EXPECT_EQ(f.entete(), QStringLiteral("Rapport"));
    EXPECT_EQ(f.modifications, 8) << "closing makes the editing one undo step";
    // The keys go back to the body, where the caret stands (the double click's first press put
    // it on the sheet's first line).
    const int caret = f.zone()->selectedRange().location;
    EXPECT_EQ(f.p.feuilles.zoneDuCaractere(caret), f.p.feuilles.zones().at(1));
    f.taper(QStringLiteral("Z"));
    EXPECT_EQ(f.texte(), QString(corps).insert(caret, QLatin1Char('Z')));
}

TEST(EditionMarge, BandsAndTheTextsTheyEdit)
{
    struct Cas {
        const char *nom;
        int page;
        bool bas;
        bool premiereDifferente;
        QString entree;   // what the band holds when it opens
        QString champ;    // which of the manuscript's texts the typing changes
    };
    const QList<Cas> cas{
        {"header of the first sheet", 0, false, false, QStringLiteral("En-tête"), QStringLiteral("entete")},
        {"footer of the third sheet", 2, true, false, QStringLiteral("Pied"), QStringLiteral("pied")},
        {"first sheet's own header", 0, false, true, QStringLiteral("Première"), QStringLiteral("entetePremiere")},
        {"first sheet's own footer", 0, true, true, QString(), QStringLiteral("piedPremiere")},
        {"second sheet with a first-page header", 1, false, true, QStringLiteral("En-tête"), QStringLiteral("entete")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Marges f(longTexte());
        f.p.manuscrit.setEntete(AttributedString(QStringLiteral("En-tête"), corpsTexte(10)));
        f.p.manuscrit.setPied(AttributedString(QStringLiteral("Pied"), corpsTexte(10)));
        f.p.manuscrit.setEntetePremiere(AttributedString(QStringLiteral("Première"), corpsTexte(10)));
        f.p.manuscrit.setPremierePageDifferente(c.premiereDifferente);
        f.p.feuilles.placerFeuilles();
        const FormatPage &fmt = f.p.manuscrit.format();
        const double H = fmt.taille.height();
        f.doubleCliquer(c.page, QPointF(250, c.bas ? H - 10 : 10));
        ZoneMarge *m = f.marge();
        ASSERT_NE(m, nullptr);
        VuePage *feuille = f.p.feuilles.pages().at(c.page);
        EXPECT_EQ(m->parentItem(), feuille);
        EXPECT_EQ(feuille->piedMasque, c.bas);
        EXPECT_EQ(feuille->enteteMasque, !c.bas);
        EXPECT_EQ(m->textStorage()->string(), c.entree);
        if (c.bas) {
            const double h = fmt.marges.bottom - fmt.distancePied - 4;
            EXPECT_NEAR(m->cadre().top(), H - fmt.distancePied - h, 0.01);
            EXPECT_NEAR(m->cadre().height(), h, 0.01);
        }
        // Typing at the end of what it holds.
        m->setSelectedRange(Range(m->textStorage()->length(), 0));
        f.taper(QStringLiteral("X"));
        const QString attendu = c.entree + QStringLiteral("X");
        const QMap<QString, std::optional<AttributedString>> textes{
            {QStringLiteral("entete"), f.p.manuscrit.entete()},
            {QStringLiteral("pied"), f.p.manuscrit.pied()},
            {QStringLiteral("entetePremiere"), f.p.manuscrit.entetePremiere()},
            {QStringLiteral("piedPremiere"), f.p.manuscrit.piedPremiere()},
        };
        for (auto it = textes.begin(); it != textes.end(); ++it) {
            const QString vu = it.value() ? it.value()->string() : QString();
            if (it.key() == c.champ)
                EXPECT_EQ(vu, attendu) << it.key();
            else
                EXPECT_NE(vu, attendu) << it.key();
        }
        // Existing text keeps its attributes; the typed letter takes those of its first character.
        if (!c.entree.isEmpty())
            EXPECT_EQ(textes.value(c.champ)->attribute(Attr::Font, attendu.size() - 1).font(),
                      FontDescriptor(QStringLiteral("Liberation Serif"), 10));
    }
}

TEST(EditionMarge, AClickOnTheBodyClosesItOneTurnLater)
{
    Marges f(longTexte());
    f.doubleCliquer(0, QPointF(250, 10));
    ASSERT_NE(f.marge(), nullptr);
    f.taper(QStringLiteral("Titre"));
    VuePage *feuille = f.p.feuilles.pages().first();
    // Click into the body text of the first sheet.
    const QPoint point = f.pointDuCaractere(5);
    QTest::mouseClick(f.vue.viewport(), Qt::LeftButton, {}, point);
    // Still open until the event loop turns.
    EXPECT_NE(f.marge(), nullptr);
    EXPECT_TRUE(feuille->enteteMasque);
    EXPECT_TRUE(fenetres::attendre([&] { return f.marge() == nullptr; }));
    EXPECT_FALSE(feuille->enteteMasque);
    EXPECT_TRUE(f.zone()->isFirstResponder());
    EXPECT_EQ(f.zone()->selectedRange(), Range(5, 0));
    EXPECT_EQ(f.entete(), QStringLiteral("Titre"));
    // Typing goes to the body again.
    f.taper(QStringLiteral("Z"));
    EXPECT_EQ(f.texte().mid(5, 1), QStringLiteral("Z"));
    EXPECT_EQ(f.entete(), QStringLiteral("Titre"));
}

TEST(EditionMarge, TypingIsUndoneWhileOpenAndAnEmptiedHeaderIsNone)
{
    Marges f(longTexte());
    f.doubleCliquer(0, QPointF(250, 10));
    ASSERT_NE(f.marge(), nullptr);
    f.taper(QStringLiteral("ab"));
    EXPECT_EQ(f.entete(), QStringLiteral("ab"));
    // The header's typing is one step on the document's undo manager.
    EXPECT_EQ(f.annulation.undoActionName(), TextView::typingActionName());
    QTest::keyClick(f.clavier(), Qt::Key_Z, Qt::ControlModifier);
    traiterEvenements();
    EXPECT_EQ(f.entete(), QStringLiteral("<aucun>"));   // an empty header is none
    QTest::keyClick(f.clavier(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    traiterEvenements();
    EXPECT_EQ(f.entete(), QStringLiteral("ab"));
    QTest::keyClick(f.clavier(), Qt::Key_Backspace);
    QTest::keyClick(f.clavier(), Qt::Key_Backspace);
    EXPECT_EQ(f.entete(), QStringLiteral("<aucun>"));
    f.taper(QStringLiteral("c"));
    // Closing takes the header's own steps away and leaves the header change as one step.
    QTest::keyClick(f.clavier(), Qt::Key_Escape);
    traiterEvenements();
    EXPECT_EQ(f.annulation.undoCount(), 1);
    EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("En-tête et pied de page"));
    EXPECT_FALSE(f.annulation.canRedo());
    EXPECT_EQ(f.entete(), QStringLiteral("c"));
    f.annulation.undo();
    EXPECT_EQ(f.entete(), QStringLiteral("<aucun>"));
    f.annulation.redo();
    EXPECT_EQ(f.entete(), QStringLiteral("c"));
}

TEST(EditionMarge, OneEditorAtATimeAndOnlyOnExistingSheets)
{
    Marges f(longTexte());
    f.edition.editerMarge(f.p.feuilles.pages().size(), false);
    EXPECT_EQ(f.marge(), nullptr);
    f.edition.editerMarge(-1, true);
    EXPECT_EQ(f.marge(), nullptr);

    f.edition.editerMarge(0, false);
    QPointer<ZoneMarge> premier = f.marge();
    ASSERT_FALSE(premier.isNull());
    f.edition.editerMarge(1, true);
    ASSERT_NE(f.marge(), nullptr);
    EXPECT_NE(f.marge(), premier.data());
    EXPECT_FALSE(f.p.feuilles.pages().at(0)->enteteMasque);
    EXPECT_TRUE(f.p.feuilles.pages().at(1)->piedMasque);
    traiterEvenements();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(premier.isNull());
    // The first editor's deferred end (it lost the focus) does not close the second one.
    EXPECT_NE(f.marge(), nullptr);

    // Rebuilding the pages takes the open editor with its sheet.
    f.p.paginateur.reconstruire();
    traiterEvenements();
    EXPECT_EQ(f.marge(), nullptr);
    f.edition.fermerMarge();   // nothing left to close
}

TEST(EditionMarge, PageNumberFieldsShowEachSheetsNumbers)
{
    Marges f(longTexte());
    const int total = f.p.feuilles.pages().size();
    ASSERT_GE(total, 3);
    f.edition.insererChamp(false);   // nothing open: nothing happens
    EXPECT_EQ(f.entete(), QStringLiteral("<aucun>"));
    f.doubleCliquer(0, QPointF(250, 10));
    ASSERT_NE(f.marge(), nullptr);
    f.taper(QStringLiteral("Page "));
    f.edition.insererChamp(false);
    f.taper(QStringLiteral(" sur "));
    f.edition.insererChamp(true);
    ASSERT_TRUE(f.p.manuscrit.entete().has_value());
    const AttributedString entete = *f.p.manuscrit.entete();
    EXPECT_EQ(entete.string(), QStringLiteral("Page 1 sur 1"));
    EXPECT_EQ(entete.attribute(AttributsVL::champ(), 5).toString(), QStringLiteral("PAGE"));
    EXPECT_EQ(entete.attribute(AttributsVL::champ(), 11).toString(), QStringLiteral("NUMPAGES"));
    EXPECT_EQ(entete.attribute(Attr::Font, 11).font(), FontDescriptor(QStringLiteral("Calibri"), 9));
    EXPECT_EQ(f.marge()->selectedRange(), Range(12, 0));
    VuePage *deuxieme = f.p.feuilles.pages().at(1);
    EXPECT_EQ(deuxieme->substituerChamps(*deuxieme->entete).string(),
              QStringLiteral("Page 2 sur %1").arg(total));
}

TEST(EditionMarge, TextTypedAfterAPageNumberFieldStaysText)
{
    // Back after the field with the arrows, the typed words took the field's mark and the
    // sheets drew "Page 1" only.
    Marges f(longTexte());
    VuePage *feuille = f.p.feuilles.pages().at(0);
    const FormatPage &fmt = f.p.manuscrit.format();
    f.doubleCliquer(0, QPointF(250, fmt.taille.height() - 10));
    ASSERT_NE(f.marge(), nullptr);
    f.taper(QStringLiteral("Page "));
    f.edition.insererChamp(false);
    QTest::keyClick(f.clavier(), Qt::Key_Left);
    QTest::keyClick(f.clavier(), Qt::Key_Right);
    f.taper(QStringLiteral(" / confidentiel"));
    traiterEvenements();
    ASSERT_EQ(f.pied(), QStringLiteral("Page 1 / confidentiel"));
    const AttributedString pied = *f.p.manuscrit.pied();
    Range champ;
    EXPECT_EQ(pied.attribute(AttributsVL::champ(), 5, &champ, pied.fullRange()).toString(), QStringLiteral("PAGE"));
    EXPECT_EQ(champ, Range(5, 1));
    EXPECT_EQ(pied.attribute(Attr::Font, 8), pied.attribute(Attr::Font, 0));
    QTest::keyClick(f.clavier(), Qt::Key_Escape);
    traiterEvenements();
    ASSERT_TRUE(feuille->pied.has_value());
    EXPECT_EQ(f.p.feuilles.pages().at(1)->substituerChamps(*f.p.feuilles.pages().at(1)->pied).string(),
              QStringLiteral("Page 2 / confidentiel"));
}
