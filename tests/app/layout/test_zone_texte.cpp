// The page columns on screen: their configuration, continuous spell checking (marks on screen
// only, checked where the text changed and where it shows), the context menu's suggestions,
// "Ignorer" and "Ajouter au dictionnaire", the automatic dash, and the font panel. Real key
// presses and clicks on the page view under the offscreen platform.

#include "FeuillesFixture.h"

#include "app/layout/Orthographe.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>

namespace {

QMenu *menuOuvert()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            return m;
    return nullptr;
}

QStringList intitules(QMenu *menu)
{
    QStringList r;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            r.append(a->text());
    return r;
}

QAction *action(QMenu *menu, const QString &texte)
{
    for (QAction *a : menu->actions())
        if (a->text() == texte)
            return a;
    return nullptr;
}

// Right click at a character, as the window system delivers it: press, then the context menu event.
QMenu *menuContextuel(Feuilles &f, int index)
{
    const QPoint pos = f.pointDuCaractere(index);
    QTest::mousePress(f.vue.viewport(), Qt::RightButton, Qt::NoModifier, pos);
    QTest::mouseRelease(f.vue.viewport(), Qt::RightButton, Qt::NoModifier, pos);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, f.vue.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(f.vue.viewport(), &ev);
    QMenu *m = nullptr;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((m = menuOuvert()) != nullptr, 10000); }();
    return m;
}

void fermerMenus()
{
    while (QMenu *m = menuOuvert())
        m->close();
    traiterEvenements();
}

int pixelsRouges(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                ++n;
        }
    return n;
}

QImage dessinerColonne(Feuilles &f, bool ecran)
{
    QImage img(500, 120, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    LayoutManager::DrawOptions o;
    o.screen = ecran;
    f.p.mise().drawTextContainer(&painter, f.zone()->textContainer(), QPointF(0, 0), o);
    return img;
}

}  // namespace

TEST(ZoneTexte, AColumnIsConfiguredForWritingOnPages)
{
    Feuilles f(QStringLiteral("Texte\n"));
    for (ZoneTexte *z : f.p.zones()) {
        EXPECT_TRUE(z->isEditable());
        EXPECT_TRUE(z->isSelectable());
        EXPECT_TRUE(z->allowsUndo());
        EXPECT_TRUE(z->usesFontPanel());
        EXPECT_TRUE(z->usesFindBar());
        EXPECT_TRUE(z->isIncrementalSearchingEnabled());
        EXPECT_TRUE(z->isContinuousSpellCheckingEnabled());
        EXPECT_TRUE(z->isGrammarCheckingEnabled());
        EXPECT_FALSE(z->isAutomaticLinkDetectionEnabled());
        EXPECT_TRUE(z->isAutomaticDashSubstitutionEnabled());
        EXPECT_EQ(z->insertionPointColor(), QColor::fromRgbF(0.1, 0.1, 0.1, 1));
    }
    // Quote substitution is reported off while French typography is on, and comes back after.
    ZoneTexte *z = f.zone();
    z->setAutomaticQuoteSubstitutionEnabled(true);
    f.editeur.typo = true;
    EXPECT_FALSE(z->isAutomaticQuoteSubstitutionEnabled());
    f.editeur.typo = false;
    EXPECT_TRUE(z->isAutomaticQuoteSubstitutionEnabled());
}

TEST(ZoneTexte, MisspeltWordsAreMarkedOnScreenOnly)
{
    Feuilles f(QStringLiteral("Bonjour le mondde.\nUne phrase corecte et juste.\n"));
    f.verifierVisible();
    const int mondde = f.indexDe(QStringLiteral("mondde"));
    const int corecte = f.indexDe(QStringLiteral("corecte"));
    for (int i = 0; i < f.texte().size(); ++i) {
        const bool faute = (i >= mondde && i < mondde + 6) || (i >= corecte && i < corecte + 7);
        EXPECT_EQ(f.souligne(i), faute) << i;
    }
    // The text storage itself carries no mark, and only the screen drawing shows it.
    f.p.texte().enumerateAttributes(Range(0, f.p.texte().length()), 0, [](const Attributes &a, Range, bool &) {
        EXPECT_FALSE(a.contains(Attr::SpellingState));
    });
    EXPECT_GT(pixelsRouges(dessinerColonne(f, true)), 10);
    EXPECT_EQ(pixelsRouges(dessinerColonne(f, false)), 0);
    const QByteArray pdf = f.p.documentPDF();
    EXPECT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(f.souligne(mondde));  // still marked on screen after the output

    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty())
    {
        f.vue.grab().save(QString::fromLocal8Bit(dossier) + QStringLiteral("/orthographe.png"));
        f.vue.setMagnification(3, f.zone()->mapToScene(QPointF(60, 10)));
        f.vue.grab().save(QString::fromLocal8Bit(dossier) + QStringLiteral("/orthographe-x3.png"));
        f.vue.setMagnification(1);
    }

    // Turning checking off in the column removes its marks.
    f.zone()->setContinuousSpellCheckingEnabled(false);
    EXPECT_FALSE(f.souligne(mondde));
    f.verifierVisible();
    EXPECT_FALSE(f.souligne(mondde));
    f.zone()->setContinuousSpellCheckingEnabled(true);
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(mondde));
}

TEST(ZoneTexte, TypingChecksItsParagraphOnlyAndLeavesTheWordAtTheCaret)
{
    QString texte;
    for (int i = 0; i < 6; ++i)
        texte += QStringLiteral("Voici une phrase tout à fait ordinaire et sans aucune erreur numéro %1.\n").arg(i);
    Feuilles f(texte);
    f.verifierVisible();
    VerificationOrthographe *v = f.verification();
    EXPECT_GE(v->caracteresVerifies(), f.texte().size() - 1);  // everything shows, once
    EXPECT_LE(v->caracteresVerifies(), f.texte().size());

    // Typing a misspelt word at the end of the third sentence: it is not marked while typed...
    f.cliquer(f.indexDe(QStringLiteral("erreur numéro 2")) + 6);
    f.taper(QStringLiteral(" fotte"));
    f.verifierVisible();
    const int fotte = f.indexDe(QStringLiteral("fotte"));
    EXPECT_FALSE(f.souligne(fotte));
    // ...and is once a space follows it; that keystroke checks its own paragraph only.
    const qint64 avant = v->caracteresVerifies();
    const Range troisieme = f.p.texte().paragraphRange(Range(fotte, 0));
    f.taper(QStringLiteral(" "));
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(fotte));
    EXPECT_GT(v->caracteresVerifies() - avant, 0);
    EXPECT_LE(v->caracteresVerifies() - avant, troisieme.length + 1);
    EXPECT_EQ(v->enAttente(), 0);

    // Moving the caret away from a word typed without a following space gets it checked too.
    f.taper(QStringLiteral("erreurr"));
    f.verifierVisible();
    const int erreurr = f.indexDe(QStringLiteral("erreurr"));
    EXPECT_FALSE(f.souligne(erreurr));
    f.cliquer(2);
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(erreurr));

    // Deleting a letter checks the word again; retyping it right clears the mark.
    f.cliquer(fotte + 3);
    QTest::keyClick(f.clavier(), Qt::Key_Backspace);
    f.cliquer(0);
    f.verifierVisible();
    EXPECT_EQ(f.texte().mid(fotte, 5), QStringLiteral("fote "));
    EXPECT_TRUE(f.souligne(fotte));
    f.zone()->setSelectedRange(Range(fotte, 4));
    f.taper(QStringLiteral("faute"));
    f.cliquer(0);
    f.verifierVisible();
    EXPECT_EQ(f.texte().mid(fotte, 6), QStringLiteral("faute "));
    for (int i = fotte; i < fotte + 5; ++i)
        EXPECT_FALSE(f.souligne(i)) << i;
}

TEST(ZoneTexte, ALongDocumentIsCheckedWhereItShows)
{
    QString texte;
    for (int i = 0; i < 800; ++i)
        texte += QStringLiteral("Une ligne de texte avec une fôte numéro %1.\n").arg(i);
    Feuilles f(texte);
    ASSERT_GT(f.p.pages().size(), 10);
    f.verifierVisible();
    VerificationOrthographe *v = f.verification();
    const qint64 premier = v->caracteresVerifies();
    EXPECT_GT(premier, 0);
    EXPECT_LT(premier, f.texte().size() / 4);
    EXPECT_TRUE(f.souligne(f.indexDe(QStringLiteral("fôte"))));
    const int loin = f.indexDe(QStringLiteral("fôte numéro 600"));
    EXPECT_FALSE(f.souligne(loin));
    // Scrolled into view, the far page gets its marks.
    f.zone()->scrollRangeToVisible(Range(loin, 4));
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(loin));
    EXPECT_LT(v->caracteresVerifies(), f.texte().size() / 2);
}

TEST(ZoneTexte, ContextMenuOffersSuggestionsIgnoreAndAdd)
{
    const QString liste = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                          + QStringLiteral("/dictionnaire-personnel.txt");
    struct Cas {
        QString choix;          // the menu entry chosen
        QString texteApres;     // the first line after it
        bool marqueApres;       // the word still marked
    };
    const QList<Cas> cas{
        {QStringLiteral("monde"), QStringLiteral("Bonjour le monde"), false},
        {QStringLiteral("Ignorer"), QStringLiteral("Bonjour le mondde"), false},
        {QStringLiteral("Ajouter au dictionnaire"), QStringLiteral("Bonjour le mondde"), false},
    };
    for (const Cas &c : cas) {
        Orthographe o(Orthographe::dictionnaireSysteme() + QStringLiteral(".aff"),
                      Orthographe::dictionnaireSysteme() + QStringLiteral(".dic"), liste);
        Feuilles f(QStringLiteral("Bonjour le mondde\nmondde encore\n"));
        f.verification()->setOrthographe(&o);
        f.verifierVisible();
        const int mot = f.indexDe(QStringLiteral("mondde"));
        ASSERT_TRUE(f.souligne(mot));
        QMenu *m = menuContextuel(f, mot + 2);
        ASSERT_TRUE(m);
        const QStringList entrees = intitules(m);
        EXPECT_TRUE(entrees.contains(QStringLiteral("monde"))) << entrees.join(QLatin1Char('|'));
        EXPECT_TRUE(entrees.contains(QStringLiteral("Ignorer")));
        EXPECT_TRUE(entrees.contains(QStringLiteral("Ajouter au dictionnaire")));
        EXPECT_TRUE(entrees.contains(QStringLiteral("Police…")));
        QAction *a = action(m, c.choix);
        ASSERT_TRUE(a) << c.choix;
        a->trigger();
        fermerMenus();
        f.verifierVisible();
        EXPECT_EQ(f.texte().left(int(c.texteApres.size())), c.texteApres) << c.choix;
        EXPECT_EQ(f.souligne(mot), c.marqueApres) << c.choix;
        if (c.choix == QStringLiteral("monde")) {
            // One undo step puts the word back; the second occurrence is untouched.
            EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionCorrection());
            f.annulation.undo();
            EXPECT_EQ(f.texte(), QStringLiteral("Bonjour le mondde\nmondde encore\n"));
        } else {
            EXPECT_FALSE(f.souligne(f.indexDe(QStringLiteral("mondde"), 1))) << c.choix;
            EXPECT_FALSE(f.annulation.canUndo());
        }
        QFile fichier(liste);
        const bool ajoute = fichier.open(QIODevice::ReadOnly) && fichier.readAll().contains("mondde");
        EXPECT_EQ(ajoute, c.choix == QStringLiteral("Ajouter au dictionnaire")) << c.choix;
        QFile::remove(liste);
    }
}

TEST(ZoneTexte, ContextMenuOnACorrectWordHasNoSpellingEntries)
{
    Feuilles f(QStringLiteral("Bonjour le monde\n"));
    f.verifierVisible();
    f.zone()->setSelectedRange(Range(0, 7));
    QMenu *m = menuContextuel(f, 3);
    ASSERT_TRUE(m);
    EXPECT_EQ(intitules(m), (QStringList{QStringLiteral("Couper"), QStringLiteral("Copier"), QStringLiteral("Coller"),
                                         QStringLiteral("Police…")}));
    EXPECT_TRUE(action(m, QStringLiteral("Copier"))->isEnabled());
    EXPECT_EQ(f.zone()->selectedRange(), Range(0, 7));  // a click inside the selection keeps it
    fermerMenus();
}

TEST(ZoneTexte, TypedDoubleHyphensBecomeAnEmDash)
{
    struct Cas {
        QString tape;
        QString attendu;
    };
    const QList<Cas> cas{
        {QStringLiteral("a -- b"), QStringLiteral("a — b")},
        {QStringLiteral("mot--, puis"), QStringLiteral("mot—, puis")},
        {QStringLiteral("fin --."), QStringLiteral("fin —.")},
        {QStringLiteral("a--b"), QStringLiteral("a--b")},
        {QStringLiteral("l'option --aide "), QStringLiteral("l'option --aide ")},
        {QStringLiteral("ligne --- "), QStringLiteral("ligne --- ")},
        {QStringLiteral("un - seul "), QStringLiteral("un - seul ")},
        {QStringLiteral("-- "), QStringLiteral("— ")},
    };
    for (const Cas &c : cas) {
        Feuilles f(QStringLiteral("\n"));
        f.taper(c.tape);
        EXPECT_EQ(f.texte(), c.attendu + QStringLiteral("\n")) << c.tape;
        EXPECT_EQ(f.zone()->selectedRange(), Range(int(c.attendu.size()), 0)) << c.tape;
    }
    // Off in the zone: the hyphens stay.
    Feuilles f(QStringLiteral("\n"));
    for (ZoneTexte *z : f.p.zones())
        z->setAutomaticDashSubstitutionEnabled(false);
    f.taper(QStringLiteral("a -- b"));
    EXPECT_EQ(f.texte(), QStringLiteral("a -- b\n"));
}

TEST(ZoneTexte, TheDashIsItsOwnUndoStep)
{
    Feuilles f(QStringLiteral("\n"));
    f.taper(QStringLiteral("oui -- "));
    EXPECT_EQ(f.texte(), QStringLiteral("oui — \n"));
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionTiret());
    QTest::keyClick(f.clavier(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.texte(), QStringLiteral("oui -- \n"));
    QTest::keyClick(f.clavier(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.texte(), QStringLiteral("\n"));
    QTest::keyClick(f.clavier(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f.clavier(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.texte(), QStringLiteral("oui — \n"));
}

TEST(ZoneTexte, TheFontPanelChangesWhatWasChangedAsOneUndoStep)
{
    Feuilles f(QStringLiteral("Un deux trois\n"));
    // "deux" in another family: a size change keeps each run's own family.
    f.p.texte().addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 12), Range(3, 4));
    f.annulation.removeAllActions();
    const AttributedString avant(f.p.texte());
    f.zone()->setSelectedRange(Range(0, 13));
    QTest::keyClick(f.clavier(), Qt::Key_T, Qt::ControlModifier);
    QFontDialog *panneau = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFontDialog *>(w); d && d->isVisible())
            panneau = d;
    ASSERT_TRUE(panneau);
    QFont choisie = panneau->currentFont();
    EXPECT_EQ(choisie.family(), QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(choisie.pointSizeF(), 12);
    choisie.setPointSizeF(20);
    choisie.setStyleName(QStringLiteral("Bold"));  // as picked in the panel's style list
    panneau->setCurrentFont(choisie);
    panneau->accept();
    traiterEvenements();
    struct Cas {
        int index;
        QString famille;
    };
    for (const Cas c : {Cas{0, QStringLiteral("Liberation Serif")}, Cas{4, QStringLiteral("Carlito")},
                        Cas{9, QStringLiteral("Liberation Serif")}}) {
        const FontDescriptor fd = f.p.texte().attribute(Attr::Font, c.index).font();
        EXPECT_EQ(fd.family, c.famille) << c.index;
        EXPECT_DOUBLE_EQ(fd.pointSize, 20) << c.index;
        EXPECT_TRUE(fd.bold) << c.index;
        EXPECT_FALSE(fd.italic) << c.index;
    }
    EXPECT_EQ(f.p.texte().attribute(Attr::Font, 13).font().pointSize, 12);  // outside the selection
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionPolice());
    EXPECT_EQ(f.annulation.undoCount(), 1);
    f.annulation.undo();
    EXPECT_EQ(AttributedString(f.p.texte()), avant);

    // With nothing selected the panel sets the typing font.
    f.zone()->setSelectedRange(Range(3, 0));
    QFontDialog *second = f.zone()->ouvrirPanneauPolices();
    ASSERT_TRUE(second);
    QFont italique = second->currentFont();
    italique.setStyleName(QStringLiteral("Italic"));
    second->setCurrentFont(italique);
    second->accept();
    traiterEvenements();
    EXPECT_TRUE(f.zone()->typingAttributes().value(Attr::Font).font().italic);
    EXPECT_EQ(AttributedString(f.p.texte()), avant);
    EXPECT_FALSE(f.annulation.canUndo());
}

TEST(ZoneTexte, AClickInAColumnDeselectsTheFloatingObject)
{
    Feuilles f(QStringLiteral("Du texte sous une image.\n"));
    QList<std::optional<QUuid>> rapports;
    f.p.apresSelectionObjet = [&](std::optional<QUuid> id) { rapports.append(id); };
    const QUuid id = QUuid::createUuid();
    f.p.selectionnerObjet(id);
    f.cliquer(4);
    EXPECT_FALSE(f.p.objetSelectionne.has_value());
    EXPECT_EQ(rapports, (QList<std::optional<QUuid>>{id, std::nullopt}));
    EXPECT_EQ(f.zone()->selectedRange(), Range(4, 0));
    // Without its Paginateur a zone still takes the click.
    f.p.selectionnerObjet(id);
    f.zone()->setPaginateur(nullptr);
    f.cliquer(8);
    EXPECT_EQ(f.p.objetSelectionne, std::optional<QUuid>(id));
    EXPECT_EQ(f.zone()->selectedRange(), Range(8, 0));
}

TEST(ZoneTexte, EditsMadeAroundTheColumnsAreCheckedToo)
{
    Feuilles f(QStringLiteral("Un paragraphe juste.\nUn autre paragraphe.\n"));
    f.verifierVisible();
    EXPECT_FALSE(f.souligne(3));
    // The editor's own replacements (and any change of the text storage) are followed.
    f.p.texte().replaceCharacters(Range(3, 10), QStringLiteral("paragrafe"));
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(3));
    EXPECT_TRUE(f.souligne(11));
    EXPECT_FALSE(f.souligne(f.indexDe(QStringLiteral("autre"))));
    f.p.texte().replaceCharacters(Range(3, 9), QStringLiteral("paragraphe"));
    f.verifierVisible();
    EXPECT_FALSE(f.souligne(3));
    // A whole new document is checked where it shows.
    f.p.charger(documentDe(QStringLiteral("Nouveau documant.\n")));
    traiterEvenements();
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(f.indexDe(QStringLiteral("documant"))));
    EXPECT_FALSE(f.souligne(0));
}
