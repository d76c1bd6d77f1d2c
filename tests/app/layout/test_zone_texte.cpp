// The page columns on screen: their configuration, continuous spell checking (marks on screen
// only, checked where the text changed and where it shows), the context menu's suggestions,
// "Ignorer" and "Ajouter au dictionnaire", the automatic dash, the font panel, and table column
// widths dragged with the mouse. Real key presses, clicks and drags on the page view under the
// offscreen platform.

#include "FeuillesFixture.h"

#include "app/layout/Orthographe.h"
#include "app/layout/TableauTexte.h"
#include "platform/ui/TextEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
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
    return QTest::qWaitFor([&] { return (m = menuOuvert()) != nullptr; }, 10000) ? m : nullptr;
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
    f.p.paginateur.layoutManager().drawTextContainer(&painter, f.zone()->textContainer(), QPointF(0, 0), o);
    return img;
}

}  // namespace

TEST(ZoneTexte, AColumnIsConfiguredForWritingOnPages)
{
    Feuilles f(QStringLiteral("Texte\n"));
    for (ZoneTexte *z : f.p.feuilles.zones()) {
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
    f.p.manuscrit.texte().enumerateAttributes(Range(0, f.p.manuscrit.texte().length()), 0, [](const Attributes &a, Range, bool &) {
        EXPECT_FALSE(a.contains(Attr::SpellingState));
    });
    EXPECT_GT(pixelsRouges(dessinerColonne(f, true)), 10);
    EXPECT_EQ(pixelsRouges(dessinerColonne(f, false)), 0);
    const QByteArray pdf = Sortie::pdf(f.p.feuilles);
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
    // ...and is once a space follows it; that keystroke checks no more than its own paragraph.
    const qint64 avant = v->caracteresVerifies();
    const Range troisieme = f.p.manuscrit.texte().paragraphRange(Range(fotte, 0));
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

// A keystroke checks the words it touched and those next to it, not its whole paragraph again
// (the rest of the paragraph's marks move with the text); a word split by a space or two joined
// by taking one away are checked as they now stand.
TEST(ZoneTexte, AKeystrokeChecksTheWordsItTouchedNotItsWholeParagraph)
{
    QString texte;
    for (int i = 0; i < 12; ++i)
        texte += QStringLiteral("Voici une phrase tout a fait ordinaire et sans aucune erreur. ");
    texte += QStringLiteral("Puis tousles mots et une fotte.\nUne autre ligne.\n");
    Feuilles f(texte);
    f.verifierVisible();
    VerificationOrthographe *v = f.verification();
    const int paragraphe = f.p.manuscrit.texte().paragraphRange(Range(0, 0)).length;
    ASSERT_TRUE(f.souligne(f.indexDe(QStringLiteral("tousles"))));
    ASSERT_TRUE(f.souligne(f.indexDe(QStringLiteral("fotte"))));
    const auto apresLaPasse = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.p.manuscrit.passePrevue(); }, 20000));
        f.verifierVisible();
    };

    // A sentence typed in the middle of the paragraph: each keystroke checks a few words.
    f.cliquer(f.indexDe(QStringLiteral("ordinaire"), 5) + 9);
    const qint64 debut = v->caracteresVerifies();
    for (const QChar c : QStringLiteral(" et encore une suite")) {
        const qint64 avant = v->caracteresVerifies();
        f.taper(QString(c));
        apresLaPasse();
        EXPECT_LE(v->caracteresVerifies() - avant, 30) << "typing '" << QString(c).toStdString() << "'";
    }
    EXPECT_LT(v->caracteresVerifies() - debut, paragraphe) << "less than the paragraph once for the whole sentence";
    EXPECT_TRUE(f.souligne(f.indexDe(QStringLiteral("fotte")))) << "the paragraph's other marks stay, moved";
    EXPECT_FALSE(f.souligne(f.indexDe(QStringLiteral("ordinaire"), 5)));

    // A space typed inside the misspelt word makes two right ones: the mark goes from both.
    const int tousles = f.indexDe(QStringLiteral("tousles"));
    f.cliquer(tousles + 4);
    f.taper(QStringLiteral(" "));
    f.cliquer(0);
    apresLaPasse();
    ASSERT_EQ(f.texte().mid(tousles, 8), QStringLiteral("tous les"));
    for (int i = tousles; i < tousles + 8; ++i)
        EXPECT_FALSE(f.souligne(i)) << i;
    // The space taken away joins them again into a misspelt word.
    f.cliquer(tousles + 5);
    QTest::keyClick(f.clavier(), Qt::Key_Backspace);
    f.cliquer(0);
    apresLaPasse();
    ASSERT_EQ(f.texte().mid(tousles, 7), QStringLiteral("tousles"));
    EXPECT_TRUE(f.souligne(tousles));
    EXPECT_TRUE(f.souligne(tousles + 5));
    EXPECT_TRUE(f.souligne(f.indexDe(QStringLiteral("fotte"))));
}

TEST(ZoneTexte, AKeystrokesParagraphIsCheckedInTheUpdatePassWithoutWaitingForAPaint)
{
    Feuilles f(QStringLiteral("Une phrase sans erreur.\nUne autre phrase.\n"));
    f.verifierVisible();
    f.cliquer(f.indexDe(QStringLiteral("erreur")) + 6);
    f.taper(QStringLiteral(" fotte"));
    f.verifierVisible();
    const int fotte = f.indexDe(QStringLiteral("fotte"));
    ASSERT_FALSE(f.souligne(fotte));
    // The pages are painted no more: the space that ends the word gets it checked all the same.
    struct SansPeinture : QObject {
        bool eventFilter(QObject *, QEvent *ev) override { return ev->type() == QEvent::Paint; }
    } sansPeinture;
    f.vue.viewport()->installEventFilter(&sansPeinture);
    const qint64 passes = f.p.manuscrit.passes();
    f.taper(QStringLiteral(" "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.p.manuscrit.passes() > passes && !f.p.manuscrit.passePrevue(); }));
    EXPECT_TRUE(f.souligne(fotte));
    f.vue.viewport()->removeEventFilter(&sansPeinture);
}

TEST(ZoneTexte, TheSpellingPassAfterAKeystrokeRepaintsTheLinesItChecked)
{
    // The pass that marks a word once the caret leaves it repaints the lines of what it checked,
    // not the whole column.
    QString texte;
    for (int i = 0; i < 30; ++i)
        texte += QStringLiteral("Voici une phrase tout à fait ordinaire et sans aucune erreur numéro %1.\n").arg(i);
    Feuilles f(texte);
    f.verifierVisible();
    const double colonne = f.vue.mapFromScene(f.zone()->sceneBoundingRect()).boundingRect().height();
    f.cliquer(f.indexDe(QStringLiteral("erreur numéro 12")) + 6);
    f.taper(QStringLiteral(" fotte"));
    f.verifierVisible();
    const int fotte = f.indexDe(QStringLiteral("fotte"));
    ASSERT_FALSE(f.souligne(fotte));

    struct Peintures : QObject {
        QList<QRect> zones;
        bool eventFilter(QObject *, QEvent *ev) override
        {
            if (ev->type() == QEvent::Paint)
                zones += static_cast<QPaintEvent *>(ev)->region().boundingRect();
            return false;
        }
    } peintures;
    f.vue.viewport()->installEventFilter(&peintures);
    f.taper(QStringLiteral(" "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.souligne(fotte) && !f.verification()->verificationPrevue(); }, 20000));
    traiterEvenements();
    ASSERT_FALSE(peintures.zones.isEmpty());
    for (const QRect &r : std::as_const(peintures.zones))
        EXPECT_LT(r.height(), colonne / 4) << "a repaint from y " << r.top() << " to " << r.bottom();
}

TEST(ZoneTexte, ALongDocumentIsCheckedWhereItShows)
{
    QString texte;
    for (int i = 0; i < 800; ++i)
        texte += QStringLiteral("Une ligne de texte avec une fôte numéro %1.\n").arg(i);
    Feuilles f(texte);
    ASSERT_GT(f.p.feuilles.pages().size(), 10);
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
    for (ZoneTexte *z : f.p.feuilles.zones())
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
    f.p.manuscrit.texte().addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 12), Range(3, 4));
    f.annulation.removeAllActions();
    const AttributedString avant(f.p.manuscrit.texte());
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
        const FontDescriptor fd = f.p.manuscrit.texte().attribute(Attr::Font, c.index).font();
        EXPECT_EQ(fd.family, c.famille) << c.index;
        EXPECT_DOUBLE_EQ(fd.pointSize, 20) << c.index;
        EXPECT_TRUE(fd.bold) << c.index;
        EXPECT_FALSE(fd.italic) << c.index;
    }
    EXPECT_EQ(f.p.manuscrit.texte().attribute(Attr::Font, 13).font().pointSize, 12);  // outside the selection
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionPolice());
    EXPECT_EQ(f.annulation.undoCount(), 1);
    f.annulation.undo();
    EXPECT_EQ(AttributedString(f.p.manuscrit.texte()), avant);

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
    EXPECT_EQ(AttributedString(f.p.manuscrit.texte()), avant);
    EXPECT_FALSE(f.annulation.canUndo());
}

TEST(ZoneTexte, AClickInAColumnDeselectsTheFloatingObject)
{
    Feuilles f(QStringLiteral("Du texte sous une image.\n"));
    QList<std::optional<QUuid>> rapports;
    QObject::connect(&f.p.feuilles, &VueFeuilles::apresSelectionObjet, [&](std::optional<QUuid> id) { rapports.append(id); });
    const QUuid id = QUuid::createUuid();
    f.p.feuilles.selectionnerObjet(id);
    f.cliquer(4);
    EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
    EXPECT_EQ(rapports, (QList<std::optional<QUuid>>{id, std::nullopt}));
    EXPECT_EQ(f.zone()->selectedRange(), Range(4, 0));
    // Without its sheets a zone still takes the click.
    f.p.feuilles.selectionnerObjet(id);
    f.zone()->setFeuilles(nullptr);
    f.cliquer(8);
    EXPECT_EQ(f.p.feuilles.objetSelectionne(), std::optional<QUuid>(id));
    EXPECT_EQ(f.zone()->selectedRange(), Range(8, 0));
}

TEST(ZoneTexte, AClickAtAWordsEndOnAFirstLineLandsThereAfterEditsAbove)
{
    // A received book's body: paragraphs of sentences, spaced before and after. A sentence is
    // typed and a paragraph's look changed near the start, which moves every page after; then a
    // click at the end of words on the first lines of later paragraphs puts the caret there
    // (through the view's transform at real size, the column's place on its sheet and the
    // line's hit test).
    ParagraphStyle corps;
    corps.paragraphSpacingBefore = 9;
    corps.paragraphSpacing = 9;
    const Attributes a = Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Caladea"), 12)},
                                    {Attr::ParagraphStyle, AttributeValue(corps)}};
    const QStringList adjectifs{QStringLiteral("small"), QStringLiteral("initial"), QStringLiteral("typical"),
                                QStringLiteral("complete"), QStringLiteral("modern")};
    const QStringList noms{QStringLiteral("industry"), QStringLiteral("claim"), QStringLiteral("investment"),
                           QStringLiteral("course"), QStringLiteral("market")};
    QString texte;
    for (int p = 0; p < 120; ++p) {
        for (int k = 0; k < 3 + p % 5; ++k)
            texte += QStringLiteral("The %1 %2 allows the %3 %4. ")
                         .arg(adjectifs[(p + k) % 5], noms[(p * 3 + k) % 5], adjectifs[(p * 7 + k) % 5], noms[(p + 2 * k) % 5]);
        texte.chop(1);
        texte += QLatin1Char('\n');
    }
    Feuilles f(documentDe(AttributedString(texte, a)), QSize(1260, 900));
    f.vue.setMagnification(1.0);
    traiterEvenements();
    ZoneTexte *z = f.zone();
    const int place = int(f.texte().indexOf(QLatin1Char('.'))) + 1;
    z->setSelectedRange(Range(place, 0));
    z->insertText(QStringLiteral(" A new sentence typed here moves the lines."));
    const int troisieme = int(f.texte().indexOf(QLatin1Char('\n'), place + 200)) + 1;
    const Range para = f.p.manuscrit.texte().paragraphRange(Range(troisieme, 0));
    z->changeInPlace(para, [&](TextStorage &t) {
        t.addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 16, true), para);
    });
    traiterEvenements();
    f.p.paginateur.terminer();
    traiterEvenements();
    ASSERT_GE(f.p.feuilles.pages().size(), 8);

    const QString s = f.texte();
    LayoutManager &lm = f.p.paginateur.layoutManager();
    int essais = 0;
    for (int debut = int(s.indexOf(QLatin1Char('\n'))) + 1; debut > 0 && debut < s.size();
         debut = int(s.indexOf(QLatin1Char('\n'), debut)) + 1) {
        ZoneTexte *colonne = f.p.feuilles.zoneDuCaractere(debut);
        if (!colonne || f.p.feuilles.zones().indexOf(colonne) < 2)
            continue;
        Range ligne;
        lm.lineFragmentRectForGlyphAtIndex(debut, &ligne);
        int mots = 0;
        for (int i = ligne.location + 1; i < ligne.end() - 1 && mots < 4; ++i) {
            if (s.at(i) != QLatin1Char(' ') || ++mots % 2)
                continue;
            const QRectF c = colonne->caretRect(i);
            ASSERT_FALSE(c.isNull());
            const QPointF scene = colonne->mapToScene(QPointF(c.left() - 1, c.center().y()));
            f.vue.ensureVisible(QRectF(scene, QSizeF(1, 1)), 50, 50);
            QTest::mouseClick(f.vue.viewport(), Qt::LeftButton, Qt::NoModifier, f.vue.mapFromScene(scene));
            ++essais;
            EXPECT_EQ(z->selectedRange(), Range(i, 0)) << s.mid(ligne.location, ligne.length);
        }
    }
    EXPECT_GT(essais, 50);
}

TEST(ZoneTexte, EditsMadeAroundTheColumnsAreCheckedToo)
{
    Feuilles f(QStringLiteral("Un paragraphe juste.\nUn autre paragraphe.\n"));
    f.verifierVisible();
    EXPECT_FALSE(f.souligne(3));
    // The editor's own replacements (and any change of the text storage) are followed.
    f.p.manuscrit.texte().replaceCharacters(Range(3, 10), QStringLiteral("paragrafe"));
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(3));
    EXPECT_TRUE(f.souligne(11));
    EXPECT_FALSE(f.souligne(f.indexDe(QStringLiteral("autre"))));
    f.p.manuscrit.texte().replaceCharacters(Range(3, 9), QStringLiteral("paragraphe"));
    f.verifierVisible();
    EXPECT_FALSE(f.souligne(3));
    // A whole new document is checked where it shows.
    f.p.charger(documentDe(QStringLiteral("Nouveau documant.\n")));
    traiterEvenements();
    f.verifierVisible();
    EXPECT_TRUE(f.souligne(f.indexDe(QStringLiteral("documant"))));
    EXPECT_FALSE(f.souligne(0));
}

// ---- table column widths ------------------------------------------------------------------------

namespace {

// A cell of a test table: its grid place and its stored width (absolute points unless told).
struct CaseTest {
    int ligne = 0, colonne = 0, largeurCols = 1;
    double largeur = 100;
    TextBlock::ValueType type = TextBlock::Absolute;
};

std::shared_ptr<TextTableBlock> blocCase(const std::shared_ptr<TextTable> &table, const CaseTest &c)
{
    auto b = std::make_shared<TextTableBlock>(table, c.ligne, 1, c.colonne, c.largeurCols);
    b->setContentWidth(c.largeur, c.type);
    b->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
    b->setWidth(0.5, TextBlock::Absolute, TextBlock::Border);
    b->setBorderColor(QColor(153, 153, 158));
    return b;
}

AttributedString paragrapheDans(const QString &texte, const QList<std::shared_ptr<TextBlock>> &blocs)
{
    ParagraphStyle ps;
    ps.textBlocks = blocs;
    return AttributedString(texte + u'\n', corpsTexte().with(Attr::ParagraphStyle, ps));
}

// A table of one paragraph per cell ("L0C1" …), inside the blocks `autour` (a cell of an
// enclosing table) when given.
struct Grille {
    std::shared_ptr<TextTable> table = std::make_shared<TextTable>();
    QList<std::shared_ptr<TextTableBlock>> cases;  // text order
    MutableAttributedString texte;

    Grille(const QList<CaseTest> &cs, const QList<std::shared_ptr<TextBlock>> &autour = {})
    {
        int colonnes = 0;
        for (const CaseTest &c : cs)
            colonnes = std::max(colonnes, c.colonne + c.largeurCols);
        table->setNumberOfColumns(colonnes);
        for (const CaseTest &c : cs) {
            cases.append(blocCase(table, c));
            QList<std::shared_ptr<TextBlock>> blocs = autour;
            blocs.append(cases.last());
            texte.append(paragrapheDans(QStringLiteral("L%1C%2").arg(c.ligne).arg(c.colonne), blocs));
        }
    }
    QList<double> largeurs() const
    {
        QList<double> r;
        for (const auto &b : cases)
            r.append(b->contentWidth());
        return r;
    }
};

DocumentTexte documentTableau(const AttributedString &tableau)
{
    MutableAttributedString m(tableau);
    m.append(QStringLiteral("Après le tableau.\n"), corpsTexte());
    DocumentTexte d;
    d.corps = m.copy();
    return d;
}

// Pages whose text starts with a table, and the gestures on its borders.
struct Tableau : Feuilles {
    explicit Tableau(const AttributedString &texte) : Feuilles(documentTableau(texte)) {}

    // Edit transactions of the manuscript (each marks the document edited) since the pages
    // were ready.
    const qint64 depart = p.manuscrit.notifications();
    qint64 transactions() const { return p.manuscrit.notifications() - depart; }

    // The column the gestures happen in: the first one unless told.
    ZoneTexte *colonne = nullptr;
    ZoneTexte *z() const { return colonne ? colonne : zone(); }
    // The border box of the part of a cell laid out in that column (null when none).
    QRectF boite(const std::shared_ptr<TextTableBlock> &b)
    {
        for (int i = 0; i < p.manuscrit.texte().length(); ++i)
            if (TableauTexte::blocCase(p.manuscrit.texte(), i) == b)
                return p.paginateur.layoutManager().boundsRectForTextBlock(b.get(), Range(i, 1), z()->textContainer());
        return QRectF();
    }
    // A point on a cell's right border, in the column's coordinates.
    QPointF bord(const std::shared_ptr<TextTableBlock> &b) { return QPointF(boite(b).right(), boite(b).center().y()); }
    QPoint ecran(QPointF pointZone) { return vue.mapFromScene(z()->mapToScene(pointZone)); }
    // Presses on a cell's right border, moves by dx in two steps and releases there.
    void glisser(const std::shared_ptr<TextTableBlock> &b, int dx)
    {
        vue.ensureVisible(z()->mapRectToScene(boite(b)), 40, 40);
        traiterEvenements();
        const QPoint depart = ecran(bord(b));
        QTest::mousePress(vue.viewport(), Qt::LeftButton, Qt::NoModifier, depart);
        QTest::mouseMove(vue.viewport(), depart + QPoint(dx / 2, 3));
        QTest::mouseMove(vue.viewport(), depart + QPoint(dx, 0));
        QTest::mouseRelease(vue.viewport(), Qt::LeftButton, Qt::NoModifier, depart + QPoint(dx, 0));
        traiterEvenements();
    }
};

QString enTexte(const QList<double> &l)
{
    QStringList r;
    for (double v : l)
        r.append(QString::number(v));
    return r.join(u' ');
}

bool memesLargeurs(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6)
            return false;
    return true;
}

}  // namespace

TEST(LargeurColonnes, DraggingABorderResizesTheCellsOnItsTwoSides)
{
    struct Cas {
        const char *nom;
        QList<CaseTest> cases;
        int bord;  // the cell (text order) whose right border is dragged
        int dx;
        QList<double> attendu;
    };
    const QList<CaseTest> troisSurDeux = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    // Row 0: one cell over the first two columns, then one; row 1: three cells.
    const QList<CaseTest> fusion = {{0, 0, 2, 211.8}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    const Cas cas[] = {
        {"first border of three columns", troisSurDeux, 0, 20, {120, 80, 100, 120, 80, 100}},
        {"the same border from the second row", troisSurDeux, 3, -30, {70, 130, 100, 70, 130, 100}},
        {"right border of the last column: the table grows", troisSurDeux, 2, 30, {100, 100, 130, 100, 100, 130}},
        {"right border of the last column: the table shrinks", troisSurDeux, 5, -40, {100, 100, 60, 100, 100, 60}},
        {"a cell over two columns is a left cell of the border after them", fusion, 3, 20,
         {231.8, 80, 100, 120, 80}},
        {"and is not touched by the border between them", fusion, 2, 20, {211.8, 100, 120, 80, 100}},
        {"the left cells stop at 18 pt, the right ones grow by the whole move",
         {{0, 0, 1, 40}, {0, 1}, {1, 0, 1, 40}, {1, 1}}, 0, -100, {18, 200, 18, 200}},
        {"and the right cells stop at 18 pt too", {{0, 0}, {0, 1, 1, 40}}, 0, 100, {200, 18}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g(c.cases);
        Tableau f(g.texte.copy());
        const double bordAvant = f.boite(g.cases[c.bord]).right();
        f.glisser(g.cases[c.bord], c.dx);
        EXPECT_TRUE(memesLargeurs(g.largeurs(), c.attendu)) << enTexte(g.largeurs());
        for (const auto &b : g.cases)
            EXPECT_EQ(b->contentWidthValueType(), TextBlock::Absolute);
        // One undo step, one edit transaction, and the layout follows the border.
        EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionLargeurColonnes());
        EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Largeur des colonnes"));
        EXPECT_EQ(f.annulation.undoCount(), 1);
        EXPECT_EQ(f.transactions(), 1);
        const double attenduBord = bordAvant + c.attendu[c.bord] - Grille(c.cases).cases[c.bord]->contentWidth();
        EXPECT_NEAR(f.boite(g.cases[c.bord]).right(), attenduBord, 0.01);
        // The press was the drag's: the caret stayed where it was.
        EXPECT_EQ(f.zone()->selectedRange(), Range(0, 0));
        EXPECT_FALSE(f.zone()->redimensionnementEnCours());
    }
}

TEST(LargeurColonnes, UndoAndRedoAlternateBetweenThePressAndTheRelease)
{
    // The first column's width is a percentage in one row and unset in the other: the drag
    // starts from the width they show, and undo gives back what was stored, kind included.
    Grille g({{0, 0, 1, 25, TextBlock::Percentage}, {0, 1, 1, 150}, {1, 0, 1, 0}, {1, 1, 1, 150}});
    Tableau f(g.texte.copy());
    const QRectF avant = f.boite(g.cases[0]);
    const double montre = avant.width() - 11.8;
    ASSERT_GT(montre, 30);
    f.glisser(g.cases[0], 12);
    EXPECT_NEAR(g.cases[0]->contentWidth(), montre + 12, 1e-6);
    EXPECT_NEAR(g.cases[2]->contentWidth(), montre + 12, 1e-6);
    EXPECT_NEAR(f.boite(g.cases[0]).right(), avant.right() + 12, 0.01);
    const QList<double> relache = g.largeurs();
    EXPECT_EQ(f.transactions(), 1);

    auto verifierPression = [&] {
        EXPECT_EQ(g.cases[0]->contentWidth(), 25);
        EXPECT_EQ(g.cases[0]->contentWidthValueType(), TextBlock::Percentage);
        EXPECT_EQ(g.cases[2]->contentWidth(), 0);
        EXPECT_EQ(g.cases[2]->contentWidthValueType(), TextBlock::Absolute);
        EXPECT_EQ(g.cases[1]->contentWidth(), 150);
        EXPECT_EQ(g.cases[3]->contentWidth(), 150);
        EXPECT_NEAR(f.boite(g.cases[0]).right(), avant.right(), 0.01);
    };
    f.zone()->undo();
    traiterEvenements();
    verifierPression();
    EXPECT_EQ(f.annulation.redoActionName(), ZoneTexte::actionLargeurColonnes());
    EXPECT_EQ(f.transactions(), 2);
    f.zone()->redo();
    traiterEvenements();
    EXPECT_EQ(g.largeurs(), relache);
    EXPECT_NEAR(f.boite(g.cases[0]).right(), avant.right() + 12, 0.01);
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionLargeurColonnes());
    EXPECT_EQ(f.transactions(), 3);
    f.zone()->undo();
    traiterEvenements();
    verifierPression();
    EXPECT_EQ(f.transactions(), 4);
    EXPECT_FALSE(f.annulation.canUndo());
}

TEST(LargeurColonnes, APressWithoutMovingIsStillAStep)
{
    Grille g({{0, 0}, {0, 1}});
    Tableau f(g.texte.copy());
    f.zone()->setSelectedRange(Range(2, 0));
    const QPoint p = f.ecran(f.bord(g.cases[0]));
    QTest::mouseClick(f.vue.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    traiterEvenements();
    EXPECT_EQ(g.largeurs(), (QList<double>{100, 100}));
    EXPECT_EQ(f.annulation.undoCount(), 1);
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionLargeurColonnes());
    EXPECT_EQ(f.transactions(), 1);
    EXPECT_EQ(f.zone()->selectedRange(), Range(2, 0));
    // A double click there is two presses on the border, never a word selection.
    QTest::mouseDClick(f.vue.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    traiterEvenements();
    EXPECT_EQ(f.zone()->selectedRange(), Range(2, 0));
    EXPECT_EQ(g.largeurs(), (QList<double>{100, 100}));
    // Away from a border a press places the caret, as ever.
    const QRectF texteCase = f.boite(g.cases[1]);
    QTest::mouseClick(f.vue.viewport(), Qt::LeftButton, Qt::NoModifier, f.ecran(texteCase.center() - QPointF(30, 0)));
    traiterEvenements();
    EXPECT_TRUE(f.zone()->selectedRange().location >= 5 && f.zone()->selectedRange().location <= 9)
        << f.zone()->selectedRange();
    EXPECT_EQ(f.annulation.undoActionName(), ZoneTexte::actionLargeurColonnes());
}

TEST(LargeurColonnes, WhereTheBorderIsFoundAndTheCursorItShows)
{
    Grille g({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    Tableau f(g.texte.copy());
    ZoneTexte *z = f.zone();
    const QRectF r = f.boite(g.cases[0]);
    ASSERT_FALSE(r.isNull());
    EXPECT_NEAR(r.top(), 0, 0.01);
    struct Cas {
        QPointF point;
        bool trouve;
    };
    const double x = r.right(), y = r.center().y();
    const Cas cas[] = {
        {{x, y}, true},
        {{x + 3.9, y}, true},
        {{x + 4, y}, false},
        {{x - 3.9, y}, true},
        {{x - 4, y}, false},
        {{x, r.top() - 2}, true},
        {{x, r.top() - 2.1}, false},
        {{r.left() + 20, y}, false},
    };
    for (const Cas &c : cas) {
        const auto b = z->bordureColonne(c.point);
        EXPECT_EQ(b.has_value(), c.trouve) << c.point.x() - x << ", " << c.point.y() - r.top();
        if (b && c.trouve) {
            EXPECT_EQ(b->bloc, g.cases[0]);
            EXPECT_EQ(b->tableau, Range(0, 20));
        }
    }
    // Outside any table there is no border; the right border of the second row's first cell
    // is its own.
    EXPECT_FALSE(z->bordureColonne(f.boite(g.cases[3]).bottomLeft() + QPointF(30, 20)));
    EXPECT_EQ(z->bordureColonne(f.bord(g.cases[2]))->bloc, g.cases[2]);

    // The pointer over a border shows the left-right resize cursor, elsewhere the text cursor.
    QTest::mouseMove(f.vue.viewport(), f.ecran(f.bord(g.cases[2])));
    traiterEvenements();
    EXPECT_EQ(z->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(f.vue.viewport(), f.ecran(r.center()));
    traiterEvenements();
    EXPECT_EQ(z->cursor().shape(), Qt::IBeamCursor);
    // During a drag it stays, wherever the pointer goes; after the release it is gone.
    const QPoint p = f.ecran(f.bord(g.cases[0]));
    QTest::mousePress(f.vue.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SplitHCursor);
    EXPECT_TRUE(z->redimensionnementEnCours());
    QTest::mouseMove(f.vue.viewport(), p + QPoint(40, 30));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SplitHCursor);
    QTest::mouseRelease(f.vue.viewport(), Qt::LeftButton, Qt::NoModifier, p + QPoint(40, 30));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_FALSE(z->redimensionnementEnCours());
    EXPECT_TRUE(memesLargeurs(g.largeurs(), {140, 60, 140, 60})) << enTexte(g.largeurs());
}

TEST(LargeurColonnes, APressOnABorderDeselectsTheFloatingObjectToo)
{
    Grille g({{0, 0}, {0, 1}});
    Tableau f(g.texte.copy());
    const QUuid id = QUuid::createUuid();
    f.p.feuilles.selectionnerObjet(id);
    f.glisser(g.cases[0], 10);
    EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
    EXPECT_TRUE(memesLargeurs(g.largeurs(), {110, 90})) << enTexte(g.largeurs());
}

TEST(LargeurColonnes, ATableNestedInACellHasItsOwnBorders)
{
    // Outer table of two columns; its first cell holds a table of two columns, then a paragraph.
    auto exterieure = std::make_shared<TextTable>();
    exterieure->setNumberOfColumns(2);
    auto e0 = blocCase(exterieure, {0, 0, 1, 200});
    auto e1 = blocCase(exterieure, {0, 1, 1, 200});
    Grille interieure({{0, 0, 1, 60}, {0, 1, 1, 60}}, {e0});
    MutableAttributedString texte(interieure.texte.copy());
    texte.append(paragrapheDans(QStringLiteral("fin de case"), {e0}));
    texte.append(paragrapheDans(QStringLiteral("voisine"), {e1}));
    Tableau f(texte.copy());
    const int tailleInterieure = interieure.texte.length();  // "L0C0\nL0C1\n"
    const int tailleExterieure = tailleInterieure + 12 + 8;

    // Reading: the innermost table first, the enclosing one holds it whole.
    const std::optional<TableauTexte> i = TableauTexte::lire(f.p.manuscrit.texte(), 1);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->table, interieure.table);
    EXPECT_EQ(i->plage, Range(0, tailleInterieure));
    ASSERT_EQ(i->cases.size(), 2);
    EXPECT_EQ(i->cases[1].bloc, interieure.cases[1]);
    EXPECT_EQ(i->lignes, 1);
    EXPECT_EQ(TableauTexte::tablesA(f.p.manuscrit.texte(), 1), (QList<std::shared_ptr<TextTable>>{interieure.table, exterieure}));
    const std::optional<TableauTexte> e = TableauTexte::lire(f.p.manuscrit.texte(), 1, exterieure);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->plage, Range(0, tailleExterieure));
    ASSERT_EQ(e->cases.size(), 2);
    EXPECT_EQ(e->cases[0].bloc, e0);
    EXPECT_EQ(e->cases[1].bloc, e1);
    EXPECT_FALSE(TableauTexte::lire(f.p.manuscrit.texte(), tailleExterieure + 2).has_value());
    EXPECT_FALSE(TableauTexte::blocCase(AttributedString(), 0));

    // The inner border moves the inner cells only.
    f.glisser(interieure.cases[0], 15);
    EXPECT_TRUE(memesLargeurs(interieure.largeurs(), {75, 45})) << enTexte(interieure.largeurs());
    EXPECT_EQ(e0->contentWidth(), 200);
    EXPECT_EQ(e1->contentWidth(), 200);
    // The outer border, also beside the inner table, moves the outer cells only.
    const QRectF boiteInterieure = f.boite(interieure.cases[1]);
    const QPointF bordExterieur(f.boite(e0).right(), boiteInterieure.center().y());
    const auto b = f.zone()->bordureColonne(bordExterieur);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bloc, e0);
    EXPECT_EQ(b->tableau, Range(0, tailleExterieure));
    f.glisser(e0, -20);
    EXPECT_NEAR(e0->contentWidth(), 180, 1e-6);
    EXPECT_NEAR(e1->contentWidth(), 220, 1e-6);
    EXPECT_TRUE(memesLargeurs(interieure.largeurs(), {75, 45})) << enTexte(interieure.largeurs());
    f.zone()->undo();
    EXPECT_EQ(e0->contentWidth(), 200);
    EXPECT_TRUE(memesLargeurs(interieure.largeurs(), {75, 45})) << enTexte(interieure.largeurs());
}

TEST(LargeurColonnes, UndoAfterTheTableLeftTheTextStillSetsTheWidths)
{
    Grille g({{0, 0}, {0, 1}});
    Tableau f(g.texte.copy());
    f.glisser(g.cases[0], 25);
    ASSERT_TRUE(memesLargeurs(g.largeurs(), {125, 75})) << enTexte(g.largeurs());
    // The text shrinks behind the undo manager's back (as a file reloaded over it would; the
    // manuscript records every change of its text, unless registration is off).
    f.annulation.disableUndoRegistration();
    f.p.manuscrit.texte().replaceCharacters(Range(0, f.p.manuscrit.texte().length()), QStringLiteral("x\n"));
    f.annulation.enableUndoRegistration();
    traiterEvenements();
    f.annulation.undo();
    traiterEvenements();
    EXPECT_EQ(g.largeurs(), (QList<double>{100, 100}));
    EXPECT_EQ(f.p.manuscrit.texte().string(), QStringLiteral("x\n"));
    f.annulation.redo();
    EXPECT_TRUE(memesLargeurs(g.largeurs(), {125, 75})) << enTexte(g.largeurs());
}

TEST(LargeurColonnes, ATableOverTwoPagesIsMeasuredInEachColumnWhereItLies)
{
    QList<CaseTest> cs;
    for (int l = 0; l < 60; ++l)
        cs += {CaseTest{l, 0}, CaseTest{l, 1}};
    Grille g(cs);
    Tableau f(g.texte.copy());
    ASSERT_GE(f.p.feuilles.zones().size(), 2);
    ZoneTexte *seconde = f.p.feuilles.zones().at(1);
    // The first cell of the first column that the second page holds, and one that it does not.
    std::shared_ptr<TextTableBlock> ici;
    for (int i = 0; i < g.cases.size() && !ici; i += 2)
        if (f.colonne = seconde; !f.boite(g.cases[i]).isNull())
            ici = g.cases[i];
    ASSERT_TRUE(ici);
    ASSERT_NE(ici, g.cases[0]);
    f.colonne = nullptr;
    const QPointF bordPremiere = f.bord(g.cases[0]);
    // Each column measures the cells it shows, in its own coordinates.
    f.colonne = seconde;
    const auto b = seconde->bordureColonne(f.bord(ici));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bloc, ici);
    EXPECT_EQ(b->tableau, Range(0, g.texte.length()));
    if (const auto autre = seconde->bordureColonne(bordPremiere))
        EXPECT_NE(autre->bloc, g.cases[0]);
    // A drag there resizes the whole column of the table, on both pages.
    f.glisser(ici, 20);
    for (int i = 0; i < g.cases.size(); ++i)
        EXPECT_NEAR(g.cases[i]->contentWidth(), i % 2 == 0 ? 120 : 80, 1e-6) << i;
    EXPECT_EQ(f.annulation.undoCount(), 1);
}

// ---- one bracket for the edits of views and commands ------------------------------------------------

namespace {

// What undo must give back: the text with its attributes, and the page model a command changed.
struct Etat {
    AttributedString texte;
    int colonnes = 1;
    bool operator==(const Etat &o) const { return texte == o.texte && colonnes == o.colonnes; }
};

Etat etat(Feuilles &f)
{
    return Etat{f.p.manuscrit.texte().copy(), f.p.manuscrit.colonnes()};
}

// "Un", a hidden paragraph, "Deux": Backspace at the start of "Deux" deletes two places.
DocumentTexte documentAvecParagrapheCache()
{
    MutableAttributedString m;
    m.append(QStringLiteral("Un\n"), corpsTexte());
    m.append(QStringLiteral("Cach\u00E9\n"), corpsTexte().with(Attr::Hidden, true));
    m.append(QStringLiteral("Deux\n"), corpsTexte());
    return documentDe(m.copy());
}

struct CasEdition {
    const char *nom;
    DocumentTexte document;
    std::function<void(Feuilles &)> editer;
    QString etape;  // the undo step's name
};

}  // namespace

TEST(UneEdition, EachBracketedEditIsOneTransactionAndOneStepThatUndoAndRedoGiveBackExactly)
{
    const QString gras = QStringLiteral("Gras");
    const QString coller = TextView::pasteActionName();
    const QList<CasEdition> cas = {
        {"a typed character", documentDe(QStringLiteral("Un deux\n")),
         [](Feuilles &f) {
             f.zone()->setSelectedRange(Range(2, 0));
             f.taper(QStringLiteral("x"));
         },
         TextView::typingActionName()},
        {"typed over a selection with changes tracked", documentDe(QStringLiteral("Un deux trois\n")),
         [](Feuilles &f) {
             f.editeur.suivi = true;
             f.zone()->setSelectedRange(Range(3, 4));
             f.taper(QStringLiteral("x"));
         },
         TextView::typingActionName()},
        {"content pasted over text with changes tracked", documentDe(QStringLiteral("Un deux trois\n")),
         [&coller](Feuilles &f) {
             f.editeur.suivi = true;
             f.zone()->remplacerContenu(Range(3, 4), AttributedString(QStringLiteral("neuf"), corpsTexte()), coller);
         },
         coller},
        {"typed over a selection across two cells", documentTableau(Grille({{0, 0}, {0, 1}}).texte.copy()),
         [](Feuilles &f) {
             f.zone()->setSelectedRange(Range(2, 5));
             f.taper(QStringLiteral("x"));
         },
         TextView::typingActionName()},
        {"Backspace before a hidden paragraph, with its end", documentAvecParagrapheCache(),
         [](Feuilles &f) {
             f.zone()->setSelectedRange(Range(9, 0));
             QTest::keyClick(f.clavier(), Qt::Key_Backspace);
             QCoreApplication::processEvents();
         },
         TextView::typingActionName()},
        {"a command of the manuscript", documentDe(QStringLiteral("Un deux\n")),
         [](Feuilles &f) {
             Manuscrit::Edition etape(f.p.manuscrit, QStringLiteral("Mise en page"));
             f.p.manuscrit.setColonnes(2);
             f.p.manuscrit.reecrire(Range(0, 2), AttributedString(QStringLiteral("Trois"), corpsTexte()));
         },
         QStringLiteral("Mise en page")},
        {"a command through the view", documentDe(QStringLiteral("Un deux\n")),
         [&gras](Feuilles &f) {
             ZoneTexte *z = f.zone();
             TextEdit etape(*z, gras);
             for (const Range r : {Range(0, 2), Range(3, 4)}) {
                 if (!z->TextView::shouldChangeText(r, std::nullopt))
                     continue;
                 z->textStorage()->addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 12, true, false), r);
                 z->didChangeText();
             }
         },
         gras},
    };
    for (const CasEdition &c : cas) {
        SCOPED_TRACE(c.nom);
        Feuilles f(c.document);
        const Etat avant = etat(f);
        const qint64 transactions = f.p.manuscrit.notifications();
        c.editer(f);
        const Etat apres = etat(f);
        EXPECT_FALSE(apres == avant);
        EXPECT_EQ(f.p.manuscrit.notifications() - transactions, 1);
        traiterEvenements();
        EXPECT_EQ(f.annulation.undoCount(), 1);
        EXPECT_EQ(f.annulation.undoActionName(), c.etape);
        for (int tour = 0; tour < 2; ++tour) {
            f.annulation.undo();
            EXPECT_TRUE(etat(f) == avant) << f.texte().toStdString();
            f.annulation.redo();
            EXPECT_TRUE(etat(f) == apres) << f.texte().toStdString();
        }
        EXPECT_EQ(f.annulation.redoActionName(), QString());
        EXPECT_EQ(f.annulation.undoActionName(), c.etape);
    }
}

TEST(UneEdition, TypingACommandAndUndoRecordOnlyThroughTheManuscriptAndGiveTheSelectionBack)
{
    Feuilles f(QStringLiteral("Un deux\n"));
    Manuscrit &m = f.p.manuscrit;
    ZoneTexte *z = f.zone();
    struct Pas {
        const char *nom;
        std::function<void()> faire;
        qint64 changements;  // changes of the text recorded by the manuscript
        int etapes;          // undo steps after it
        Range selection;     // where the selection is after it
        int actions;         // actions held by the undo manager after it: the manuscript's alone
    };
    const QString gras = QStringLiteral("Gras");
    const QList<Pas> pas = {
        {"a typed character", [&] { z->setSelectedRange(Range(2, 0)); f.taper(QStringLiteral("x")); }, 1, 1, Range(3, 0), 1},
        {"one more, coalesced", [&] { f.taper(QStringLiteral("y")); }, 1, 1, Range(4, 0), 2},
        {"a command over two places",
         [&] {
             TextEdit etape(*z, gras);
             for (const Range r : {Range(0, 2), Range(5, 4)})
                 if (z->TextView::shouldChangeText(r, std::nullopt)) {
                     z->textStorage()->addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Carlito"), 12, true, false), r);
                     z->didChangeText();
                 }
         },
         2, 2, Range(4, 0), 4},
        // Undo records the redo through the same recorder; the view gives back the selection.
        {"undo of the command", [&] { f.annulation.undo(); }, 2, 1, Range(0, 2), 4},
        {"undo of the typing", [&] { f.annulation.undo(); }, 2, 0, Range(2, 0), 4},
        {"redo of the typing", [&] { f.annulation.redo(); }, 2, 1, Range(2, 2), 4},
    };
    for (const Pas &p : pas) {
        SCOPED_TRACE(p.nom);
        const qint64 avant = m.changementsEnregistres();
        p.faire();
        traiterEvenements();
        EXPECT_EQ(m.changementsEnregistres() - avant, p.changements);
        EXPECT_EQ(f.annulation.undoCount(), p.etapes);
        EXPECT_EQ(z->selectedRange(), p.selection);
        EXPECT_EQ(f.annulation.actionCount(), p.actions);
    }
    EXPECT_EQ(f.texte(), QStringLiteral("Unxy deux\n"));
    EXPECT_EQ(f.annulation.undoActionName(), TextView::typingActionName());
}
