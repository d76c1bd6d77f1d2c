// Floating objects on the sheets: moving, resizing, nudging and deleting them with real mouse and
// key events on the page view (each one undo step under its name), typing into a text box, text
// wrapping around objects, the views' sheets and stacking, crop mode, and what is drawn on screen
// only.

#include "FeuillesFixture.h"

#include "app/layout/VueObjet.h"
#include "platform/layout/TextContainer.h"
#include "platform/text/ImageDecoding.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegion>
#include <QTemporaryDir>

namespace {

using Habillage = ObjetFlottant::Habillage;
using Forme = ObjetFlottant::Forme;

// A picture of four coloured quarters (red, green / blue, yellow), as PNG bytes.
QByteArray imagePng(int largeur = 200, int hauteur = 100)
{
    QImage img(largeur, hauteur, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, largeur / 2, hauteur / 2, Qt::red);
    p.fillRect(largeur / 2, 0, largeur - largeur / 2, hauteur / 2, Qt::green);
    p.fillRect(0, hauteur / 2, largeur / 2, hauteur - hauteur / 2, Qt::blue);
    p.fillRect(largeur / 2, hauteur / 2, largeur - largeur / 2, hauteur - hauteur / 2, Qt::yellow);
    p.end();
    return octetsPng(img);
}

ObjetFlottant image(QRectF cadre, EdgeInsets recadrage = {}, Habillage h = Habillage::devant)
{
    return ObjetFlottant(QUuid::createUuid(), 0, cadre, h, ObjetFlottant::ContenuImage{imagePng(), recadrage});
}

ObjetFlottant boite(QRectF cadre, Habillage h = Habillage::autour, int ancre = 0)
{
    return ObjetFlottant(QUuid::createUuid(), ancre, cadre, h,
                         ObjetFlottant::ContenuTexte{AttributedString(QStringLiteral("Boîte"), corpsTexte()),
                                                     QColor(Qt::white), QColor(Qt::black)});
}

ObjetFlottant forme(QRectF cadre, Forme f = Forme::rectangle, Habillage h = Habillage::devant)
{
    return ObjetFlottant(QUuid::createUuid(), 0, cadre, h,
                         ObjetFlottant::ContenuForme{f, QColor(Qt::cyan), QColor(Qt::darkBlue), 2});
}

// Pages on screen with objects on them, and the object callbacks counted.
struct Objets : Feuilles {
    int changements = 0;
    QList<std::optional<QUuid>> selections;

    Objets(const QList<ObjetFlottant> &liste, const QString &texte = paragraphes(12))
        : Feuilles(texte)
    {
        QObject::connect(&p.manuscrit, &Manuscrit::modifie, [this](const Manuscrit::Modification &m) {
            changements += m.contient(Manuscrit::Modification::Objets) || m.contient(Manuscrit::Modification::TexteObjet);
        });
        QObject::connect(&p.feuilles, &VueFeuilles::apresSelectionObjet,
                         [this](std::optional<QUuid> id) { selections.append(id); });
        {
            // As they came with the document: no undo step.
            Manuscrit::Silence silence(p.manuscrit);
            p.manuscrit.setObjets(liste);
        }
        traiterEvenements();
        changements = 0;
    }

    VueObjet *vueDe(int i = 0) const { return p.feuilles.vueObjet(p.manuscrit.objets().at(i).id()); }
    VuePage *feuille(int i = 0) const { return p.feuilles.pages().at(i); }
    // Viewport point of a point of the first sheet, and back.
    QPoint ecran(QPointF point) { return vue.mapFromScene(feuille()->mapToScene(point)); }
    QPointF surFeuille(QPoint e) { return feuille()->mapFromScene(vue.mapToScene(e)); }

    // A press at a, moves to b, a release there; the travel in sheet coordinates.
    QPointF glisser(QPointF a, QPointF b, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        const QPoint ea = ecran(a), eb = ecran(b);
        QTest::mousePress(vue.viewport(), Qt::LeftButton, m, ea);
        for (const QPoint &e : {(ea + eb) / 2, eb}) {
            // Moves with the button held and the modifiers of the gesture.
            QMouseEvent mouvement(QEvent::MouseMove, e, vue.viewport()->mapToGlobal(e), Qt::NoButton, Qt::LeftButton, m);
            QApplication::sendEvent(vue.viewport(), &mouvement);
        }
        QTest::mouseRelease(vue.viewport(), Qt::LeftButton, m, eb);
        traiterEvenements();
        return surFeuille(eb) - surFeuille(ea);
    }
    void cliquerEn(QPointF point)
    {
        QTest::mouseClick(vue.viewport(), Qt::LeftButton, Qt::NoModifier, ecran(point));
        traiterEvenements();
    }
    void doubleCliquerEn(QPointF point)
    {
        // As the window system gives it: press, release, double click, release.
        const QPoint e = ecran(point);
        QTest::mouseClick(vue.viewport(), Qt::LeftButton, Qt::NoModifier, e);
        QTest::mouseDClick(vue.viewport(), Qt::LeftButton, Qt::NoModifier, e);
        QTest::mouseRelease(vue.viewport(), Qt::LeftButton, Qt::NoModifier, e);
        traiterEvenements();
    }
    void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(&vue, k, m);
        traiterEvenements();
    }
    // The whole sheet as it shows on screen.
    QImage rendu(int page = 0)
    {
        VuePage *f = feuille(page);
        QImage img(f->boundingRect().size().toSize(), QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter painter(&img);
        p.feuilles.render(&painter, QRectF(QPointF(), img.size()), f->sceneBoundingRect());
        return img;
    }
};

QRectF agrandi(const QRectF &r, double d)
{
    return r.adjusted(-d, -d, d, d);
}

// Each line fragment of the text: its character range, its container and its used rect.
struct Fragment {
    Range plage;
    int conteneur = -1;
    QRectF rect;
};
QList<Fragment> fragments(Composition &p)
{
    QList<Fragment> liste;
    const int n = p.manuscrit.texte().length();
    for (int i = 0; i < n;) {
        Range r;
        const QRectF u = p.paginateur.layoutManager().lineFragmentUsedRectForGlyphAtIndex(i, &r);
        if (r.length <= 0)
            break;
        liste.append({r, p.paginateur.conteneurDuCaractere(i).value_or(-1), u});
        i = r.location + r.length;
    }
    return liste;
}

}  // namespace

// ---- gestures ---------------------------------------------------------------------------------------

struct CasGeste {
    const char *nom;
    ObjetFlottant objet;
    int poignee;          // -1: the middle of the object (a move)
    QPointF trajet;       // asked travel, sheet points
    Qt::KeyboardModifiers modificateurs;
    const char *action;   // nullptr: nothing may change
    // The expected frame from the start frame and the travel actually made.
    std::function<QRectF(QRectF, QPointF)> attendu;
};

TEST(Objets, MouseGesturesChangeTheFrameAsOneNamedUndoStep)
{
    const QRectF K(150, 120, 120, 60);
    const QList<CasGeste> cas = {
        {"move", forme(K), -1, {40, 30}, Qt::NoModifier, "Déplacer",
         [](QRectF k, QPointF d) { return k.translated(d); }},
        {"tiny travel", forme(K), -1, {1, 1}, Qt::NoModifier, nullptr, nullptr},
        {"bottom-right handle", forme(K), 7, {40, 20}, Qt::NoModifier, "Taille",
         [](QRectF k, QPointF d) { return k.adjusted(0, 0, d.x(), d.y()); }},
        {"top-left handle", forme(K), 0, {-20, -10}, Qt::NoModifier, "Taille",
         [](QRectF k, QPointF d) { return k.adjusted(d.x(), d.y(), 0, 0); }},
        {"right handle past the left side flips", forme(K), 4, {-150, 0}, Qt::NoModifier, "Taille",
         [](QRectF k, QPointF d) { return QRectF(k.right() + d.x(), k.top(), k.left() - (k.right() + d.x()), k.height()); }},
        {"flat rectangle stays 12 high", forme(K), 6, {0, -58}, Qt::NoModifier, "Taille",
         [](QRectF k, QPointF) { return QRectF(k.left(), k.top(), k.width(), 12); }},
        {"flat line may be 4 high", forme(K, Forme::ligne), 6, {0, -58}, Qt::NoModifier, "Taille",
         [](QRectF k, QPointF) { return QRectF(k.left(), k.top(), k.width(), 4); }},
        {"narrow shape stays 12 wide", forme(K), 4, {-115, 0}, Qt::NoModifier, "Taille",
         [](QRectF k, QPointF) { return QRectF(k.left(), k.top(), 12, k.height()); }},
        {"shift keeps an image's proportions", image(K), 4, {60, 0}, Qt::ShiftModifier, "Taille",
         [](QRectF k, QPointF d) { return QRectF(k.topLeft(), QSizeF(k.width() + d.x(), (k.width() + d.x()) * k.height() / k.width())); }},
        {"shift leaves a shape's proportions", forme(K), 4, {60, 0}, Qt::ShiftModifier, "Taille",
         [](QRectF k, QPointF d) { return k.adjusted(0, 0, d.x(), 0); }},
        {"the centre stays on the sheet", forme(K), -1, {-400, 0}, Qt::NoModifier, "Déplacer",
         [](QRectF k, QPointF) { return QRectF(-k.width() / 2, k.top(), k.width(), k.height()); }},
    };
    for (const CasGeste &c : cas) {
        SCOPED_TRACE(c.nom);
        ObjetFlottant o = c.objet;
        o.depuisColonne = 78;
        o.depuisParagraphe = 48;
        Objets f({o});
        const QRectF k = f.p.manuscrit.objets()[0].cadre;
        ASSERT_EQ(k, K) << "the offsets place it where it stands";
        const QList<ObjetFlottant> avant = f.p.manuscrit.objets();
        QPointF depart = k.center();
        if (c.poignee >= 0) {
            // A first click selects; the handles are live from then on.
            f.cliquerEn(k.center());
            ASSERT_TRUE(f.vueDe()->selectionne());
            f.annulation.removeAllActions();
            depart = VueObjet::poignees(k)[c.poignee].carre.center();
        }
        const int changementsAvant = f.changements;
        const QPointF d = f.glisser(depart, depart + c.trajet, c.modificateurs);
        EXPECT_EQ(f.p.feuilles.objetSelectionne(), std::optional<QUuid>(o.id()));
        EXPECT_FALSE(f.vueDe()->enGlissement());
        if (!c.action) {
            EXPECT_EQ(f.p.manuscrit.objets(), avant);
            EXPECT_FALSE(f.annulation.canUndo());
            EXPECT_EQ(f.changements, changementsAvant);
            EXPECT_EQ(f.vueDe()->cadreVue(), agrandi(k, VueObjet::Marge)) << "the view shows it where it is";
            continue;
        }
        const QRectF attendu = c.attendu(k, d);
        const ObjetFlottant &apres = f.p.manuscrit.objets()[0];
        EXPECT_NEAR(apres.cadre.left(), attendu.left(), 1e-6);
        EXPECT_NEAR(apres.cadre.top(), attendu.top(), 1e-6);
        EXPECT_NEAR(apres.cadre.width(), attendu.width(), 1e-6);
        EXPECT_NEAR(apres.cadre.height(), attendu.height(), 1e-6);
        EXPECT_FALSE(apres.depuisColonne.has_value()) << "moved by hand, it leaves its column";
        EXPECT_FALSE(apres.depuisParagraphe.has_value());
        EXPECT_EQ(f.changements, changementsAvant + 1);
        EXPECT_EQ(f.vueDe()->cadreVue(), agrandi(apres.cadre, VueObjet::Marge));
        EXPECT_EQ(f.annulation.undoActionName(), QString::fromUtf8(c.action));
        EXPECT_EQ(f.annulation.undoCount(), 1);

        const QList<ObjetFlottant> changes = f.p.manuscrit.objets();
        f.annulation.undo();
        traiterEvenements();
        EXPECT_EQ(f.p.manuscrit.objets(), avant) << "undo gives back the list, offsets included";
        EXPECT_EQ(f.vueDe()->cadreVue(), agrandi(k, VueObjet::Marge));
        EXPECT_EQ(f.annulation.redoActionName(), QString::fromUtf8(c.action));
        f.annulation.redo();
        traiterEvenements();
        EXPECT_EQ(f.p.manuscrit.objets(), changes);
        EXPECT_EQ(f.annulation.undoActionName(), QString::fromUtf8(c.action));
    }
}

TEST(Objets, PressesInTheMarginOfAnUnselectedObjectReachTheText)
{
    const QRectF K(150, 120, 120, 60);
    Objets f({forme(K)});
    // Just outside the object, inside its view's margin: the column takes the click.
    f.cliquerEn(QPointF(K.left() - 3, K.center().y()));
    EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
    EXPECT_TRUE(f.zone()->isFirstResponder());
    f.cliquerEn(K.center());
    EXPECT_EQ(f.p.feuilles.objetSelectionne(), std::optional<QUuid>(f.p.manuscrit.objets()[0].id()));
    EXPECT_TRUE(f.vueDe()->hasFocus());
    // Selected, the margin belongs to the handles: a drag from there resizes.
    const QPointF d = f.glisser(QPointF(K.left() - 3, K.center().y()), QPointF(K.left() - 23, K.center().y()));
    EXPECT_NEAR(f.p.manuscrit.objets()[0].cadre.left(), K.left() + d.x(), 1e-6);
    EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Taille"));
    // A click in the text deselects.
    f.cliquer(3);
    EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
    EXPECT_FALSE(f.vueDe()->selectionne());
    EXPECT_EQ(f.selections, (QList<std::optional<QUuid>>{f.p.manuscrit.objets()[0].id(), std::nullopt}));
}

struct CasTouche {
    const char *nom;
    Qt::Key touche;
    Qt::KeyboardModifiers modificateurs;
    QPointF decalage;
};

TEST(Objets, ArrowKeysNudgeTheSelectedObject)
{
    const QList<CasTouche> cas = {
        {"left", Qt::Key_Left, Qt::NoModifier, {-1, 0}},     {"right", Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {"down", Qt::Key_Down, Qt::NoModifier, {0, 1}},      {"up", Qt::Key_Up, Qt::NoModifier, {0, -1}},
        {"shift left", Qt::Key_Left, Qt::ShiftModifier, {-10, 0}}, {"shift up", Qt::Key_Up, Qt::ShiftModifier, {0, -10}},
    };
    for (const CasTouche &c : cas) {
        SCOPED_TRACE(c.nom);
        ObjetFlottant o = boite(QRectF(150, 120, 120, 60));
        o.depuisColonne = 78;
        Objets f({o});
        f.cliquerEn(QPointF(160, 130));
        f.annulation.removeAllActions();
        const QList<ObjetFlottant> avant = f.p.manuscrit.objets();
        f.touche(c.touche, c.modificateurs);
        EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, avant[0].cadre.translated(c.decalage));
        EXPECT_FALSE(f.p.manuscrit.objets()[0].depuisColonne.has_value());
        EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Déplacer"));
        EXPECT_EQ(f.vueDe()->cadreVue(), agrandi(f.p.manuscrit.objets()[0].cadre, VueObjet::Marge)) << "the reflow moved the view";
        EXPECT_EQ(f.changements, 1);
        // Two nudges are two steps.
        f.touche(c.touche, c.modificateurs);
        EXPECT_EQ(f.annulation.undoCount(), 2);
        f.annulation.undo();
        f.annulation.undo();
        traiterEvenements();
        EXPECT_EQ(f.p.manuscrit.objets(), avant);
    }
}

TEST(Objets, DeleteKeysRemoveTheObjectAndEscapeGivesTheTextBack)
{
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete}) {
        SCOPED_TRACE(int(k));
        Objets f({forme(QRectF(150, 120, 120, 60)), boite(QRectF(300, 300, 100, 50))});
        const QUuid id = f.p.manuscrit.objets()[0].id();
        f.cliquerEn(QPointF(200, 150));
        const QList<ObjetFlottant> avant = f.p.manuscrit.objets();
        f.touche(k);
        ASSERT_EQ(f.p.manuscrit.objets().size(), 1);
        EXPECT_EQ(f.p.manuscrit.objets()[0], avant[1]);
        EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
        EXPECT_EQ(f.selections.last(), std::nullopt);
        EXPECT_EQ(f.p.feuilles.vueObjet(id), nullptr);
        EXPECT_TRUE(f.zone()->isFirstResponder());
        EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Supprimer l'objet"));
        // Typing goes to the text again.
        f.taper(QStringLiteral("z"));
        EXPECT_EQ(f.texte().at(0), QLatin1Char('z'));
        f.annulation.undo();   // the typing
        f.annulation.undo();   // the deletion
        traiterEvenements();
        EXPECT_EQ(f.p.manuscrit.objets(), avant);
        ASSERT_NE(f.p.feuilles.vueObjet(id), nullptr);
        EXPECT_FALSE(f.p.feuilles.vueObjet(id)->selectionne()) << "undo leaves the selection alone";
    }
    Objets f({forme(QRectF(150, 120, 120, 60))});
    f.cliquerEn(QPointF(200, 150));
    f.touche(Qt::Key_Escape);
    EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
    EXPECT_TRUE(f.zone()->isFirstResponder());
    EXPECT_EQ(f.p.manuscrit.objets().size(), 1);
    // Unselected, the object takes no keys.
    f.touche(Qt::Key_Left);
    EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, QRectF(150, 120, 120, 60));
}

TEST(Objets, TypingIntoATextBoxWritesItBackAndUndoesAsTyping)
{
    const QRectF K(150, 120, 160, 60);
    Objets f({boite(K)});
    TextView *editeur = f.vueDe()->zoneTexte();
    ASSERT_NE(editeur, nullptr);
    EXPECT_FALSE(editeur->isEditable()) << "not before the box is selected";
    f.doubleCliquerEn(QPointF(K.right() - 10, K.top() + 14));
    ASSERT_TRUE(editeur->isFirstResponder());
    EXPECT_TRUE(editeur->isEditable());
    EXPECT_EQ(editeur->selectedRange(), Range(5, 0)) << "the caret lands where the box was clicked";
    QTest::keyClicks(&f.vue, QStringLiteral(" bleue"));
    traiterEvenements();
    const auto texte = [&f] { return std::get<ObjetFlottant::ContenuTexte>(f.p.manuscrit.objets()[0].contenu).texte.string(); };
    EXPECT_EQ(texte(), QStringLiteral("Boîte bleue"));
    EXPECT_EQ(std::get<ObjetFlottant::ContenuTexte>(f.p.manuscrit.objets()[0].contenu).fond, QColor(Qt::white));
    EXPECT_EQ(f.changements, 6);
    EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Frappe"));
    // Arrow keys move the caret, not the box.
    f.touche(Qt::Key_Left);
    EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, K);
    EXPECT_EQ(editeur->selectedRange(), Range(10, 0));
    f.annulation.undo();
    traiterEvenements();
    EXPECT_EQ(texte(), QStringLiteral("Boîte")) << "the undone typing is written back";
    // A click in the body ends the editing; a change from outside then shows in the box.
    f.cliquer(3);
    EXPECT_FALSE(f.p.feuilles.objetSelectionne().has_value());
    EXPECT_TRUE(f.zone()->isFirstResponder());
    EXPECT_FALSE(editeur->isEditable());
    QList<ObjetFlottant> liste = f.p.manuscrit.objets();
    std::get<ObjetFlottant::ContenuTexte>(liste[0].contenu).texte = AttributedString(QStringLiteral("Autre"), corpsTexte());
    VueObjet::modifierObjets(f.p.feuilles, liste, QStringLiteral("Texte"));
    EXPECT_EQ(editeur->textStorage()->string(), QStringLiteral("Autre"));
}

// ---- wrapping -------------------------------------------------------------------------------------

TEST(Objets, TextWrapsAroundATextBoxOnlyWhereItStands)
{
    const QString texte = paragraphes(6);
    Objets sans({}, texte);
    const QList<Fragment> reference = fragments(sans.p);

    // A box in the middle of the column, in the text's third and fourth lines and a bit more.
    const QRectF colonne = sans.p.manuscrit.cadreColonne(0);
    const QRectF K(colonne.left() + 150, colonne.top() + 30, 140, 50);
    Objets f({boite(K)}, texte);
    const QRectF exclusion = agrandi(K, 0).adjusted(-8, -6, 8, 6).translated(-colonne.topLeft());
    ASSERT_EQ(f.p.paginateur.layoutManager().textContainer(0)->exclusionRects(), QList<QRectF>{exclusion});
    bool aCote = false;
    for (const Fragment &fr : fragments(f.p)) {
        if (fr.conteneur != 0)
            continue;
        EXPECT_FALSE(fr.rect.intersects(exclusion)) << fr.plage.location;
        if (fr.rect.top() < exclusion.bottom() && fr.rect.bottom() > exclusion.top())
            aCote = true;
    }
    EXPECT_TRUE(aCote) << "text goes on beside the box";
    // Lines above the box are where they were; the first line that meets it moved.
    const QList<Fragment> avec = fragments(f.p);
    int i = 0;
    for (; i < reference.size() && reference[i].rect.bottom() <= exclusion.top(); ++i) {
        EXPECT_EQ(avec[i].plage, reference[i].plage);
        EXPECT_EQ(avec[i].rect, reference[i].rect);
    }
    ASSERT_LT(i, reference.size());
    EXPECT_NE(avec[i].plage, reference[i].plage);

    // The box put in front of the text, then taken away: the text is laid out as without it.
    for (const QList<ObjetFlottant> &objets : {QList<ObjetFlottant>{boite(K, Habillage::devant)}, QList<ObjetFlottant>{}}) {
        f.p.manuscrit.setObjets(objets);
        f.p.paginateur.reflow();
        EXPECT_TRUE(f.p.paginateur.layoutManager().textContainer(0)->exclusionRects().isEmpty());
        const QList<Fragment> fr = fragments(f.p);
        ASSERT_EQ(fr.size(), reference.size());
        for (int k = 0; k < fr.size(); ++k)
            EXPECT_EQ(fr[k].rect, reference[k].rect);
    }

    // In front of or behind the text: nothing moves.
    for (Habillage h : {Habillage::devant, Habillage::derriere}) {
        Objets g({boite(K, h)}, texte);
        EXPECT_TRUE(g.p.paginateur.layoutManager().textContainer(0)->exclusionRects().isEmpty());
        const QList<Fragment> fr = fragments(g.p);
        ASSERT_EQ(fr.size(), reference.size());
        for (int k = 0; k < fr.size(); ++k)
            EXPECT_EQ(fr[k].plage, reference[k].plage);
    }
}

TEST(Objets, TextWrapsAroundAMovedObjectAtOnceOnScreen)
{
    const QString texte = paragraphes(6);
    struct Cas {
        const char *nom;
        std::function<void(Objets &, QRectF)> deplacer;
    };
    const QList<Cas> cas = {
        {"dragged", [](Objets &f, QRectF k) { f.glisser(k.center(), k.center() + QPointF(0, 160)); }},
        {"moved with the arrow keys",
         [](Objets &f, QRectF k) {
             f.cliquerEn(k.center());
             ASSERT_TRUE(f.vueDe()->selectionne());
             for (int i = 0; i < 16; ++i)
                 f.touche(Qt::Key_Down, Qt::ShiftModifier);
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Objets f({}, texte);
        const QRectF colonne = f.p.manuscrit.cadreColonne(0);
        const QRectF K(colonne.left() + 150, colonne.top() + 30, 140, 50);
        {
            Manuscrit::Silence silence(f.p.manuscrit);
            f.p.manuscrit.setObjets({forme(K, Forme::rectangle, Habillage::autour)});
        }
        traiterEvenements();
        const QRectF trou = K.adjusted(-8, -6, 8, 6).translated(-colonne.topLeft());
        ASSERT_EQ(f.p.paginateur.layoutManager().textContainer(0)->exclusionRects(), QList<QRectF>{trou});

        // What the scene draws again from now on.
        QRegion redessine;
        QObject::connect(&f.p.feuilles, &QGraphicsScene::changed, [&](const QList<QRectF> &zones) {
            for (const QRectF &z : zones)
                redessine += z.toAlignedRect();
        });
        traiterEvenements();
        redessine = QRegion();

        c.deplacer(f, K);
        const QRectF k = f.p.manuscrit.objets()[0].cadre;
        ASSERT_GT(k.top(), K.bottom() + 20) << "moved well below its old place";
        // The text wraps around the new place, the old hole is gone...
        const QRectF trouNeuf = trou.translated(k.topLeft() - K.topLeft());
        EXPECT_EQ(f.p.paginateur.layoutManager().textContainer(0)->exclusionRects(), QList<QRectF>{trouNeuf});
        for (const Fragment &fr : fragments(f.p))
            if (fr.conteneur == 0)
                EXPECT_FALSE(fr.rect.intersects(trouNeuf)) << fr.plage.location;
        // ...and shows so at once: the lines where the hole was, and those beside the new place,
        // are drawn again across the column, not only where the object was and is.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return redessine.contains(f.feuille()->mapRectToScene(QRectF(colonne.left(), K.top(), colonne.width(), K.height())).toAlignedRect().adjusted(1, 1, -1, -1));
        })) << "the old hole's lines are drawn again";
        const QRectF aCote(colonne.left(), k.top(), colonne.width(), k.height());
        EXPECT_TRUE(redessine.contains(f.feuille()->mapRectToScene(aCote).toAlignedRect().adjusted(1, 1, -1, -1)))
            << "the lines beside the new place are drawn again";
    }
}

TEST(Objets, TopAndBottomWrappingLeavesNoTextBesideTheObject)
{
    // A narrow box in the middle of the column: text above and below it, none beside it,
    // though there would be room on both sides.
    const QString texte = paragraphes(6);
    Objets sans({}, texte);
    const QRectF colonne = sans.p.manuscrit.cadreColonne(0);
    const QRectF K(colonne.left() + 150, colonne.top() + 30, 140, 50);
    ObjetFlottant o = boite(K);
    o.hautEtBas = true;
    Objets f({o}, texte);
    const QRectF bande = K.adjusted(0, -6, 0, 6).translated(-colonne.topLeft());
    const QList<QRectF> exclusions = f.p.paginateur.layoutManager().textContainer(0)->exclusionRects();
    ASSERT_EQ(exclusions.size(), 1);
    EXPECT_EQ(exclusions[0], QRectF(0, bande.top(), colonne.width(), bande.height()));
    bool dessus = false, dessous = false;
    for (const Fragment &fr : fragments(f.p)) {
        if (fr.conteneur != 0)
            continue;
        EXPECT_FALSE(fr.rect.top() < bande.bottom() && fr.rect.bottom() > bande.top()) << fr.plage.location;
        dessus = dessus || fr.rect.bottom() <= bande.top();
        dessous = dessous || fr.rect.top() >= bande.bottom();
    }
    EXPECT_TRUE(dessus);
    EXPECT_TRUE(dessous);
}

TEST(Objets, ObjectsThatFollowTheirParagraphStandAtTheirOffsetsBeforeTheTextWrapsAroundThem)
{
    // As a document brings them: frames at the top of the text area (their offsets from the
    // paragraph not yet worked out), anchored to the second paragraph. Laid out once, each
    // stands at its offset from where that paragraph starts (below the first one, which stays
    // at the top), the text keeps out of them, two at different offsets do not overlap, and
    // laying out again moves nothing.
    struct Cas {
        const char *nom;
        QList<double> decalages;
        bool hautEtBas;
        double depuisColonne;
    };
    const Cas cas[] = {
        {"one, top and bottom, centred", {0}, true, 100},
        {"two at the same place, square", {0, 90}, false, 0},
        {"two at the same place, top and bottom", {0, 90}, true, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Composition p;
        DocumentTexte d = documentDe(QStringLiteral("Voici le plan.\n") + paragraphes(4));
        const QRectF colonne = p.manuscrit.cadreColonne(0);
        const int ancre = int(d.corps.string().indexOf(QStringLiteral("Paragraphe 0")));
        for (const double decalage : c.decalages) {
            ObjetFlottant o = boite(QRectF(colonne.left(), colonne.top(), 200, 80), Habillage::autour, ancre);
            o.depuisParagraphe = decalage;
            o.depuisColonne = c.depuisColonne;
            o.hautEtBas = c.hautEtBas;
            d.objets.append(o);
        }
        p.charger(d);
        LayoutManager &lm = p.paginateur.layoutManager();
        EXPECT_NEAR(lm.lineFragmentRectForGlyphAtIndex(0).top(), 0, 0.01) << "the first paragraph stays at the top";
        const double hautParagraphe = colonne.top() + lm.lineFragmentRectForGlyphAtIndex(ancre - 1).bottom();
        const QList<ObjetFlottant> objets = p.manuscrit.objets();
        ASSERT_EQ(objets.size(), c.decalages.size());
        for (int k = 0; k < objets.size(); ++k) {
            EXPECT_NEAR(objets[k].cadre.top(), hautParagraphe + c.decalages[k], 0.01) << k;
            EXPECT_NEAR(objets[k].cadre.left(), colonne.left() + c.depuisColonne, 0.01) << k;
            for (const Fragment &fr : fragments(p))
                EXPECT_FALSE(fr.rect.translated(colonne.topLeft()).intersects(objets[k].cadre)) << k << " " << fr.plage.location;
        }
        if (objets.size() == 2)
            EXPECT_FALSE(objets[0].cadre.intersects(objets[1].cadre));
        p.paginateur.reflow();
        for (int k = 0; k < objets.size(); ++k)
            EXPECT_EQ(p.manuscrit.objets()[k].cadre, objets[k].cadre) << k;
    }
}

TEST(Objets, WrappingAcrossColumnsAndPageBreaks)
{
    // Two columns: an object over the gutter pushes text aside in both, clipped to each.
    Feuilles deux(paragraphes(8));
    deux.p.manuscrit.setColonnes(2);
    const QRectF c0 = deux.p.manuscrit.cadreColonne(0), c1 = deux.p.manuscrit.cadreColonne(1);
    const QRectF K(c0.right() - 40, c0.top() + 100, c1.left() - c0.right() + 80, 60);
    deux.p.manuscrit.setObjets({boite(K)});
    deux.p.paginateur.reflow();
    const QList<QRectF> e0 = deux.p.paginateur.layoutManager().textContainer(0)->exclusionRects();
    const QList<QRectF> e1 = deux.p.paginateur.layoutManager().textContainer(1)->exclusionRects();
    ASSERT_EQ(e0.size(), 1);
    ASSERT_EQ(e1.size(), 1);
    EXPECT_NEAR(e0[0].left(), c0.width() - 48, 1e-9);
    EXPECT_NEAR(e0[0].right(), c0.width(), 1e-9) << "what lies outside the column is clipped";
    EXPECT_NEAR(e1[0].left(), 0, 1e-9);
    EXPECT_NEAR(e1[0].right(), 48, 1e-9);
    EXPECT_NEAR(e0[0].top(), 94, 1e-9);
    EXPECT_NEAR(e0[0].height(), 72, 1e-9);

    // A page break in the first column leaves the second column of its sheet empty.
    Composition p;
    DocumentTexte d = documentDe(QStringLiteral("Avant le saut\fAprès le saut\n"), 2);
    p.charger(d);
    const int apres = int(p.manuscrit.texte().string().indexOf(QStringLiteral("Après")));
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(apres), std::optional<int>(2));
    EXPECT_EQ(p.paginateur.feuilleDuCaractere(apres), 1);
    EXPECT_EQ(p.paginateur.layoutManager().textContainer(1)->exclusionRects(),
              QList<QRectF>{QRectF(QPointF(0, 0), p.paginateur.layoutManager().textContainer(1)->size())});
    // Without the break the text flows on in the first column again.
    p.manuscrit.texte().replaceCharacters(Range(13, 1), QStringLiteral(" "));
    p.paginateur.reflow();
    EXPECT_EQ(p.paginateur.conteneurDuCaractere(apres), std::optional<int>(0));
    EXPECT_TRUE(p.paginateur.layoutManager().textContainer(1)->exclusionRects().isEmpty());
}

TEST(Objets, ObjectsFollowTheirParagraphAndColumnToOtherSheets)
{
    const QString texte = paragraphes(4);
    const int ancre = int(texte.indexOf(QStringLiteral("Paragraphe 2")));
    ObjetFlottant o = forme(QRectF(0, 0, 80, 40), Forme::ellipse, Habillage::derriere);
    o.ancre = ancre;
    o.depuisParagraphe = 10;
    o.depuisColonne = 20;
    Objets f({o, forme(QRectF(300, 500, 50, 50))}, texte);
    ZoneTexte *z = f.p.feuilles.zoneDuCaractere(ancre);
    const double ligne = f.p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(ancre).top();
    EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, QRectF(z->pos().x() + 20, z->pos().y() + ligne + 10, 80, 40));
    // Behind the text: below the columns of its sheet; the other object above them.
    EXPECT_LT(f.vueDe(0)->zValue(), f.zone()->zValue());
    EXPECT_GT(f.vueDe(1)->zValue(), f.zone()->zValue());
    EXPECT_EQ(f.vueDe(0)->parentItem(), f.feuille(0));

    // Text above it grows: it goes with its paragraph to the next sheet.
    f.p.manuscrit.texte().replaceCharacters(Range(1, 0), AttributedString(paragraphes(30), corpsTexte()));
    f.p.paginateur.reflow();
    const int nouvelle = f.p.manuscrit.objets()[0].ancre;
    ASSERT_EQ(nouvelle, ancre + int(paragraphes(30).size()));
    const int page = f.p.paginateur.feuilleDuCaractere(nouvelle);
    ASSERT_GE(page, 1);
    EXPECT_EQ(f.vueDe(0)->parentItem(), f.p.feuilles.pages()[page]);
    z = f.p.feuilles.zoneDuCaractere(nouvelle);
    EXPECT_EQ(f.p.manuscrit.objets()[0].cadre.top(), z->pos().y() + f.p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(nouvelle).top() + 10);
    EXPECT_EQ(f.p.manuscrit.objets()[0].cadre.left(), z->pos().x() + 20);
    // The object without offsets stays with its anchor's sheet (the first) where it was.
    EXPECT_EQ(f.p.manuscrit.objets()[1].cadre, QRectF(300, 500, 50, 50));
    EXPECT_EQ(f.vueDe(1)->parentItem(), f.feuille(0));
}

TEST(Objets, ASectionBreakOpeningTheParagraphIsSkipped)
{
    Composition p;
    DocumentTexte d = documentDe(QStringLiteral("Un\n\x1D") + paragraphes(2));
    ObjetFlottant o = forme(QRectF(0, 0, 30, 30));
    o.ancre = 3;
    o.depuisParagraphe = 0;
    d.objets = {o};
    p.charger(d);
    EXPECT_EQ(p.paginateur.cadrePlace(p.manuscrit.objets()[0]).top(),
              p.feuilles.zoneDuCaractere(4)->pos().y() + p.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(4).top());
}

TEST(Objets, EachChangeOfTheListIsAStepOfItsOwn)
{
    Objets f({forme(QRectF(100, 100, 50, 50))});
    const QList<ObjetFlottant> depart = f.p.manuscrit.objets();
    // Two changes and a text edit in one turn of the event loop: three steps, each named.
    QList<ObjetFlottant> liste = f.p.manuscrit.objets();
    liste[0].cadre.translate(10, 0);
    VueObjet::modifierObjets(f.p.feuilles, liste, QStringLiteral("Déplacer"));
    const QList<ObjetFlottant> deplace = f.p.manuscrit.objets();
    liste[0].cadre.setWidth(80);
    VueObjet::modifierObjets(f.p.feuilles, liste, QStringLiteral("Taille"));
    f.zone()->insertText(QStringLiteral("x"));
    EXPECT_EQ(f.changements, 2);
    traiterEvenements();
    EXPECT_EQ(f.annulation.undoCount(), 3);
    f.annulation.undo();
    EXPECT_EQ(f.annulation.redoActionName(), QStringLiteral("Frappe"));
    EXPECT_EQ(f.p.manuscrit.objets(), liste);
    EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Taille"));
    f.annulation.undo();
    EXPECT_EQ(f.p.manuscrit.objets(), deplace);
    EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Déplacer"));
    f.annulation.undo();
    EXPECT_EQ(f.p.manuscrit.objets(), depart);
    EXPECT_EQ(f.changements, 4);
}

TEST(Objets, SelectionAndViewsFollowTheList)
{
    Objets f({forme(QRectF(100, 100, 50, 50)), forme(QRectF(200, 100, 50, 50))});
    const QUuid a = f.p.manuscrit.objets()[0].id(), b = f.p.manuscrit.objets()[1].id();
    f.p.feuilles.selectionnerObjet(a);
    f.p.feuilles.selectionnerObjet(a);
    EXPECT_EQ(f.selections, (QList<std::optional<QUuid>>{a})) << "the same selection is not reported again";
    EXPECT_TRUE(f.vueDe(0)->selectionne());
    f.p.feuilles.selectionnerObjet(b);
    EXPECT_FALSE(f.vueDe(0)->selectionne());
    EXPECT_TRUE(f.vueDe(1)->selectionne());
    // An object that leaves the list loses its view; a new one gets one, selected if it is.
    QPointer<VueObjet> ancienne = f.vueDe(1);
    QList<ObjetFlottant> liste = f.p.manuscrit.objets();
    liste.removeAt(1);
    liste.append(forme(QRectF(300, 100, 50, 50)));
    f.p.manuscrit.setObjets(liste);
    f.p.feuilles.selectionnerObjet(f.p.manuscrit.objets()[1].id());
    f.p.paginateur.reflow();
    EXPECT_EQ(f.p.feuilles.vueObjet(b), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ancienne.isNull(); }, 10000));
    ASSERT_NE(f.vueDe(1), nullptr);
    EXPECT_TRUE(f.vueDe(1)->selectionne());
    // Rebuilt pages keep the views, on the new sheets.
    QPointer<VueObjet> avant = f.vueDe(0);
    f.p.manuscrit.setColonnes(2);
    ASSERT_NE(f.vueDe(0), nullptr);
    EXPECT_EQ(f.vueDe(0), avant.data());
    EXPECT_EQ(f.vueDe(0)->parentItem(), f.feuille(0));
    EXPECT_EQ(f.vueDe(0)->cadreVue(), agrandi(QRectF(100, 100, 50, 50), VueObjet::Marge));
}

// ---- crop mode ------------------------------------------------------------------------------------

struct Rognage : Objets {
    QRectF K;
    explicit Rognage(EdgeInsets recadrage = EdgeInsets(0.1, 0.2, 0.1, 0.2), QRectF cadre = QRectF(150, 150, 120, 80))
        : Objets({image(cadre, recadrage)}), K(cadre)
    {
    }
    VueObjet *v() const { return vueDe(); }
    const ObjetFlottant::ContenuImage &contenu() const
    {
        return std::get<ObjetFlottant::ContenuImage>(p.manuscrit.objets()[0].contenu);
    }
    void entrer()
    {
        doubleCliquerEn(K.center());
        annulation.removeAllActions();
    }
};

TEST(Objets, CropModeShowsTheWholeImageAroundTheKeptPart)
{
    Rognage f;
    f.entrer();
    ASSERT_TRUE(f.v()->enRecadrage());
    EXPECT_TRUE(f.v()->hasFocus());
    // 120 × 80 visible out of 60 % by 80 % of the image.
    EXPECT_NEAR(f.v()->pleine().left(), 150 - 0.2 * 120 / 0.6, 1e-9);
    EXPECT_NEAR(f.v()->pleine().top(), 150 - 0.1 * 80 / 0.8, 1e-9);
    EXPECT_NEAR(f.v()->pleine().width(), 200, 1e-9);
    EXPECT_NEAR(f.v()->pleine().height(), 100, 1e-9);
    EXPECT_EQ(f.v()->garde(), f.K);
    const QRectF cadre = f.v()->cadreVue();
    EXPECT_EQ(cadre, VueObjet::cadreRecadrage(f.v()->pleine(), f.v()->garde()));
    EXPECT_NEAR(cadre.width(), 300, 1e-9) << "widened to 300";
    EXPECT_NEAR(cadre.height(), 100 + 40 + 48, 1e-9);
    // A reflow leaves the crop frame alone.
    f.p.paginateur.reflow();
    EXPECT_EQ(f.v()->cadreVue(), cadre);
    // Keys other than Return, Enter and Escape do nothing and go nowhere.
    const QString texte = f.texte();
    f.touche(Qt::Key_Left);
    f.touche(Qt::Key_A);
    f.touche(Qt::Key_Delete);
    EXPECT_TRUE(f.v()->enRecadrage());
    EXPECT_EQ(f.texte(), texte);
    EXPECT_EQ(f.p.manuscrit.objets().size(), 1);
    // Validating without a change registers nothing.
    f.touche(Qt::Key_Return);
    EXPECT_FALSE(f.v()->enRecadrage());
    EXPECT_FALSE(f.annulation.canUndo());
    EXPECT_EQ(f.v()->cadreVue(), agrandi(f.K, VueObjet::Marge));
}

struct CasRognage {
    const char *nom;
    QPointF (*prise)(VueObjet *);   // where the press starts, sheet points
    QPointF trajet;
    Qt::Key fin;
    // The frame and crop expected after validation, from the start and the travel made.
    std::function<void(const Rognage &, QPointF)> verifier;
};

TEST(Objets, CropGesturesAreValidatedAsOneStep)
{
    const auto droite = [](VueObjet *v) { return VueObjet::poignees(v->garde())[4].carre.center(); };
    const auto basDroite = [](VueObjet *v) { return VueObjet::ronds(v->pleine())[3].center(); };
    const auto hautGauche = [](VueObjet *v) { return VueObjet::ronds(v->pleine())[0].center(); };
    const auto milieu = [](VueObjet *v) { return v->garde().center(); };
    const QList<CasRognage> cas = {
        {"crop edge", droite, {-30, 0}, Qt::Key_Return,
         [](const Rognage &f, QPointF d) {
             EXPECT_NEAR(f.p.manuscrit.objets()[0].cadre.width(), 120 + d.x(), 1e-6);
             EXPECT_EQ(f.p.manuscrit.objets()[0].cadre.topLeft(), f.K.topLeft());
             EXPECT_NEAR(f.contenu().recadrage.right, 0.2 - d.x() / 200, 1e-9);
             EXPECT_NEAR(f.contenu().recadrage.left, 0.2, 1e-9);
             EXPECT_NEAR(f.contenu().recadrage.top, 0.1, 1e-9);
         }},
        {"crop edge beyond the image is clipped", droite, {100, 0}, Qt::Key_Enter,
         [](const Rognage &f, QPointF) {
             EXPECT_NEAR(f.p.manuscrit.objets()[0].cadre.right(), 150 - 40 + 200, 1e-6);
             EXPECT_NEAR(f.contenu().recadrage.right, 0, 1e-9);
         }},
        {"slide the image", milieu, {20, 10}, Qt::Key_Return,
         [](const Rognage &f, QPointF d) {
             EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, f.K) << "the frame stays";
             EXPECT_NEAR(f.contenu().recadrage.left, 0.2 - d.x() / 200, 1e-9);
             EXPECT_NEAR(f.contenu().recadrage.top, 0.1 - d.y() / 100, 1e-9);
         }},
        {"image corner keeps the proportions", basDroite, {40, 0}, Qt::Key_Return,
         [](const Rognage &f, QPointF d) {
             const double W = 200 + d.x(), H = W / 2;
             EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, f.K);
             EXPECT_NEAR(f.contenu().recadrage.left, 40 / W, 1e-9);
             EXPECT_NEAR(f.contenu().recadrage.right, (W - 160) / W, 1e-9);
             EXPECT_NEAR(f.contenu().recadrage.top, 10 / H, 1e-9);
         }},
        {"image never narrower than 24", hautGauche, {400, 0}, Qt::Key_Return,
         [](const Rognage &f, QPointF) {
             // The image shrank to 24 × 12 at its bottom-right corner, outside the kept part:
             // the frame is not inside the image and nothing changes.
             EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, f.K);
             EXPECT_EQ(f.contenu().recadrage, EdgeInsets(0.1, 0.2, 0.1, 0.2));
         }},
        {"escape cancels", droite, {-30, 0}, Qt::Key_Escape,
         [](const Rognage &f, QPointF) {
             EXPECT_EQ(f.p.manuscrit.objets()[0].cadre, f.K);
             EXPECT_EQ(f.contenu().recadrage, EdgeInsets(0.1, 0.2, 0.1, 0.2));
         }},
    };
    for (const CasRognage &c : cas) {
        SCOPED_TRACE(c.nom);
        Rognage f;
        QList<ObjetFlottant> liste = f.p.manuscrit.objets();
        liste[0].depuisColonne = 78;
        liste[0].depuisParagraphe = 78;
        f.p.manuscrit.setObjets(liste);
        ASSERT_EQ(f.p.manuscrit.objets()[0].cadre.topLeft(), f.K.topLeft());
        f.entrer();
        ASSERT_TRUE(f.v()->enRecadrage());
        const QList<ObjetFlottant> avant = f.p.manuscrit.objets();
        const QPointF depart = c.prise(f.v());
        const QPointF d = f.glisser(depart, depart + c.trajet);
        EXPECT_TRUE(f.v()->enRecadrage()) << "nothing is validated by the gesture";
        EXPECT_EQ(f.p.manuscrit.objets(), avant);
        EXPECT_EQ(f.v()->cadreVue(), VueObjet::cadreRecadrage(f.v()->pleine(), f.v()->garde()));
        f.touche(c.fin);
        EXPECT_FALSE(f.v()->enRecadrage());
        c.verifier(f, d);
        EXPECT_EQ(f.v()->cadreVue(), agrandi(f.p.manuscrit.objets()[0].cadre, VueObjet::Marge));
        if (f.p.manuscrit.objets() == avant) {
            EXPECT_FALSE(f.annulation.canUndo());
            continue;
        }
        EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Rogner"));
        EXPECT_EQ(*f.p.manuscrit.objets()[0].depuisColonne, 78 + f.p.manuscrit.objets()[0].cadre.left() - f.K.left())
            << "the object keeps its column and paragraph";
        EXPECT_EQ(*f.p.manuscrit.objets()[0].depuisParagraphe, 78 + f.p.manuscrit.objets()[0].cadre.top() - f.K.top());
        f.annulation.undo();
        traiterEvenements();
        EXPECT_EQ(f.p.manuscrit.objets(), avant);
    }
}

TEST(Objets, CropModeEndsWithADoubleClickOrALostSelection)
{
    {
        Rognage f;
        f.entrer();
        const QPointF d = f.glisser(VueObjet::poignees(f.v()->garde())[1].carre.center(), VueObjet::poignees(f.v()->garde())[1].carre.center() + QPointF(0, 20));
        f.doubleCliquerEn(f.v()->garde().center());
        EXPECT_FALSE(f.v()->enRecadrage());
        EXPECT_NEAR(f.p.manuscrit.objets()[0].cadre.top(), f.K.top() + d.y(), 1e-6);
        EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Rogner"));
    }
    {
        Rognage f;
        f.entrer();
        f.glisser(VueObjet::poignees(f.v()->garde())[1].carre.center(), VueObjet::poignees(f.v()->garde())[1].carre.center() + QPointF(0, 20));
        f.cliquer(3);   // into the text
        EXPECT_FALSE(f.v()->enRecadrage());
        EXPECT_NE(f.p.manuscrit.objets()[0].cadre, f.K);
        EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Rogner"));
    }
    {
        // The inspector's command on the selected object.
        Rognage f;
        f.p.feuilles.rognerObjetSelectionne();
        EXPECT_FALSE(f.v()->enRecadrage()) << "nothing selected";
        f.p.feuilles.selectionnerObjet(f.p.manuscrit.objets()[0].id());
        f.p.feuilles.rognerObjetSelectionne();
        EXPECT_TRUE(f.v()->enRecadrage());
        f.p.feuilles.selectionnerObjet(std::nullopt);
        traiterEvenements();
        EXPECT_FALSE(f.v()->enRecadrage());
        EXPECT_FALSE(f.annulation.canUndo());
    }
}

TEST(Objets, AClickOnTheLastSheetValidatesACropThatTakesThatSheetAway)
{
    // A wide image that the text wraps around pushes its end onto a second sheet.
    ObjetFlottant o = image(QRectF(72, 80, 451, 400), {}, Habillage::autour);
    Objets f({o}, paragraphes(10));
    ASSERT_EQ(f.p.feuilles.pages().size(), 2);
    f.p.feuilles.selectionnerObjet(o.id());
    f.p.feuilles.rognerObjetSelectionne();
    ASSERT_TRUE(f.vueDe()->enRecadrage());
    const QPointF bas = VueObjet::poignees(f.vueDe()->garde())[6].carre.center();
    f.glisser(bas, bas - QPointF(0, 380));
    // The click lands in a column of the second sheet, which the validated crop removes.
    const int fin = f.texte().size() - 3;
    ASSERT_EQ(f.p.paginateur.feuilleDuCaractere(fin), 1);
    f.vue.ensureVisible(f.p.feuilles.zoneDuCaractere(fin)->sceneBoundingRect(), 0, 0);
    f.cliquer(fin);
    EXPECT_FALSE(f.vueDe()->enRecadrage());
    EXPECT_EQ(f.p.feuilles.pages().size(), 1);
    EXPECT_NEAR(f.p.manuscrit.objets()[0].cadre.height(), 20, 1);
    EXPECT_EQ(f.annulation.undoActionName(), QStringLiteral("Rogner"));
    EXPECT_EQ(f.p.feuilles.zones().first()->selectedRange(), Range(fin, 0));
}

TEST(Objets, CropModeNeedsADecodedImageWithAVisiblePart)
{
    Rognage plein(EdgeInsets(0, 0.5, 0, 0.5));
    plein.entrer();
    EXPECT_FALSE(plein.v()->enRecadrage()) << "nothing left to see";

    Objets illisible({ObjetFlottant(QUuid::createUuid(), 0, QRectF(150, 150, 100, 80), Habillage::devant,
                                    ObjetFlottant::ContenuImage{QByteArray("\x89PNG\r\n\x1a\nrien", 12), {}})});
    EXPECT_TRUE(illisible.vueDe()->image().isNull());
    illisible.cliquerEn(QPointF(200, 190));
    illisible.doubleCliquerEn(QPointF(200, 190));
    EXPECT_FALSE(illisible.vueDe()->enRecadrage());
    EXPECT_TRUE(illisible.vueDe()->selectionne());
}

TEST(Objets, AnImageIsDecodedOncePerContent)
{
    Rognage f;
    ASSERT_FALSE(f.v()->image().isNull());
    const quint64 avant = ImageDecoding::decodeCount();
    for (int i = 0; i < 3; ++i) {
        QList<ObjetFlottant> liste = f.p.manuscrit.objets();
        liste[0].cadre.translate(5, 0);
        f.p.manuscrit.setObjets(liste);
    }
    EXPECT_EQ(ImageDecoding::decodeCount(), avant);
    QList<ObjetFlottant> liste = f.p.manuscrit.objets();
    std::get<ObjetFlottant::ContenuImage>(liste[0].contenu).donnees = imagePng(50, 50);
    f.p.manuscrit.setObjets(liste);
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 1);
    EXPECT_EQ(f.v()->image().size(), QSize(50, 50));
}

TEST(Objets, APictureShownManyTimesIsInMemoryOnce)
{
    // The same picture as 40 floating objects and 40 pictures in the text (each its own
    // attachment, as a document gives them): one decode for all, one copy of the pixels.
    const QByteArray png = imagePng(300, 200);
    QList<ObjetFlottant> liste;
    for (int i = 0; i < 40; ++i)
        liste << ObjetFlottant(QUuid::createUuid(), 0, QRectF(60 + i, 60 + 2 * i, 80, 50), Habillage::devant,
                               ObjetFlottant::ContenuImage{QByteArray(png.constData(), png.size()), {}});
    const quint64 avant = ImageDecoding::decodeCount();
    Objets f(liste);
    MutableAttributedString images;
    for (int i = 0; i < 40; ++i)
        images.append(QString(AttachmentCharacter),
                      Attributes{{Attr::Attachment, TextAttachment::create(QByteArray(png.constData(), png.size()), {}, QSizeF(30, 20))}});
    f.p.manuscrit.texte().replaceCharacters(Range(0, 0), images.copy());
    f.p.paginateur.reflow();
    QImage rendu(600, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter peintre(&rendu);
    f.p.feuilles.render(&peintre, QRectF(rendu.rect()), f.feuille()->sceneBoundingRect());
    peintre.end();
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 1);
    const uchar *pixels = f.vueDe()->image().constBits();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(f.vueDe(i)->image().constBits(), pixels);
    EXPECT_EQ(f.p.manuscrit.texte().attribute(Attr::Attachment, 7).attachment()->image().constBits(), pixels);
}

// ---- what shows ------------------------------------------------------------------------------------

TEST(Objets, HandlesAndCropModeShowOnScreenOnly)
{
    const QColor accent = VueObjet::couleurAccentObjet();
    // The uncropped image's red quarter at opacity 0.3 over white.
    const QColor rougePale(255, 178, 178);
    Objets f({boite(QRectF(150, 120, 140, 60)),
              image(QRectF(150, 300, 200, 100), EdgeInsets(0.2, 0.2, 0.2, 0.2), Habillage::autour)});
    EXPECT_EQ(pixelsDeCouleur(f.rendu(), accent, 20), 0);
    EXPECT_EQ(pixelsDeCouleur(f.rendu(), rougePale, 20), 0);
    f.cliquerEn(QPointF(160, 130));
    EXPECT_GT(pixelsDeCouleur(f.rendu(), accent, 20), 100);
    // Cropping the image: the whole image shows dimmed around the kept part.
    f.doubleCliquerEn(QPointF(250, 350));
    ASSERT_TRUE(f.vueDe(1)->enRecadrage());
    const QImage ecran = f.rendu();
    EXPECT_GT(pixelsDeCouleur(ecran, rougePale, 20), 1000);
    EXPECT_GT(pixelsDeCouleur(ecran, accent, 20), 100);

    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("o.pdf"));
    {
        QFile fichier(pdf);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(Sortie::pdf(f.p.feuilles));
    }
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, dossier.filePath(QStringLiteral("o"))});
    const QImage imprime(dossier.filePath(QStringLiteral("o.png")));
    ASSERT_FALSE(imprime.isNull());
    EXPECT_EQ(pixelsDeCouleur(imprime, accent, 20), 0);
    EXPECT_EQ(pixelsDeCouleur(imprime, rougePale, 20), 0);
    // The image is printed as it stands: its kept part in its frame.
    EXPECT_GT(pixelsDeCouleur(imprime, Qt::red, 20), 4000);
    EXPECT_GT(pixelsDeCouleur(imprime.copy(150, 300, 20, 20), Qt::red, 20), 300);
    EXPECT_GT(pixelsDeCouleur(imprime.copy(330, 380, 20, 20), Qt::yellow, 20), 300);
    EXPECT_TRUE(f.vueDe(1)->enRecadrage()) << "exporting leaves the crop under way";
}

TEST(Objets, ATurnedImageIsDrawnTurnedOnScreenAndInThePdf)
{
    // 200 × 100 at (150, 300) turned a quarter clockwise about its centre (250, 350): its
    // red top-left quarter goes to the top right, green below it, blue at the top left,
    // yellow below that, within x 200…300, y 250…450.
    ObjetFlottant o = image(QRectF(150, 300, 200, 100));
    std::get<ObjetFlottant::ContenuImage>(o.contenu).rotation = 90;
    Objets f({o}, QString());
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("t.pdf"));
    {
        QFile fichier(pdf);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(Sortie::pdf(f.p.feuilles));
    }
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, dossier.filePath(QStringLiteral("t"))});
    const QImage imprime(dossier.filePath(QStringLiteral("t.png")));
    ASSERT_FALSE(imprime.isNull());
    for (const QImage &rendu : {f.rendu(), imprime}) {
        const struct {
            QRect zone;
            QColor couleur;
        } quarts[] = {{QRect(258, 258, 34, 84), Qt::red}, {QRect(258, 358, 34, 84), Qt::green},
                      {QRect(208, 258, 34, 84), Qt::blue}, {QRect(208, 358, 34, 84), Qt::yellow}};
        for (const auto &q : quarts)
            EXPECT_GT(pixelsDeCouleur(rendu.copy(q.zone), q.couleur, 20), 34 * 84 * 9 / 10) << q.couleur.name().toStdString();
        // Nothing of the picture where the unturned frame stood outside the turned one.
        EXPECT_EQ(pixelsDeCouleur(rendu.copy(155, 305, 40, 90), Qt::red, 20), 0);
        EXPECT_EQ(pixelsDeCouleur(rendu.copy(155, 305, 40, 90), Qt::blue, 20), 0);
    }
}

TEST(Objets, ShapesDrawTheirOutline)
{
    const QRectF r(10, 20, 100, 40);
    EXPECT_EQ(VueObjet::cheminForme(Forme::rectangle, r).boundingRect(), r);
    EXPECT_EQ(VueObjet::cheminForme(Forme::ellipse, r).boundingRect(), r);
    EXPECT_FALSE(VueObjet::cheminForme(Forme::rectangleArrondi, r).contains(QPointF(10.5, 20.5)));
    EXPECT_TRUE(VueObjet::cheminForme(Forme::rectangleArrondi, r).contains(QPointF(20, 30)));
    const QPainterPath ligne = VueObjet::cheminForme(Forme::ligne, r);
    EXPECT_EQ(ligne.boundingRect(), QRectF(10, 40, 100, 0));
    // The arrow's head: h = min(35, 36).
    EXPECT_EQ(VueObjet::cheminForme(Forme::fleche, r).boundingRect(), QRectF(10, 40 - 17.5, 100, 35));

    // A line is never filled, a box without fill or border is transparent.
    ObjetFlottant trait = forme(QRectF(150, 120, 120, 20), Forme::ligne);
    std::get<ObjetFlottant::ContenuForme>(trait.contenu).trait.reset();
    ObjetFlottant vide = boite(QRectF(150, 300, 120, 60), Habillage::devant);
    std::get<ObjetFlottant::ContenuTexte>(vide.contenu) = {AttributedString(), std::nullopt, std::nullopt};
    Objets f({trait, vide}, QString());
    const QImage rendu = f.rendu();
    EXPECT_EQ(pixelsDeCouleur(rendu.copy(140, 110, 140, 40), Qt::cyan, 20), 0);
    EXPECT_EQ(pixelsDeCouleur(rendu.copy(140, 290, 140, 80), Qt::white, 2), 140 * 80) << "only the sheet shows";
}

TEST(Objets, CursorsFollowTheHandles)
{
    Objets f({forme(QRectF(150, 120, 120, 60))});
    VueObjet *v = f.vueDe();
    const QPointF origine = v->pos();
    auto curseur = [&](QPointF page) { return v->curseur(page - origine); };
    EXPECT_EQ(curseur(QPointF(150, 120)), Qt::ArrowCursor) << "no handles before the selection";
    f.p.feuilles.selectionnerObjet(f.p.manuscrit.objets()[0].id());
    EXPECT_EQ(curseur(QPointF(150, 120)), Qt::SizeFDiagCursor);
    EXPECT_EQ(curseur(QPointF(210, 123)), Qt::SizeVerCursor);
    EXPECT_EQ(curseur(QPointF(274, 120)), Qt::SizeBDiagCursor);
    EXPECT_EQ(curseur(QPointF(146, 150)), Qt::SizeHorCursor);
    EXPECT_EQ(curseur(QPointF(210, 150)), Qt::ArrowCursor);
    EXPECT_TRUE(VueObjet::sousUneVueObjet(&f.p.feuilles, f.feuille()->mapToScene(QPointF(210, 150))));
    EXPECT_FALSE(VueObjet::sousUneVueObjet(&f.p.feuilles, f.feuille()->mapToScene(QPointF(400, 150))));
}

TEST(Objets, ABoxThatSendsItsOwnAnchorToTheNextSheetLeavesTheTextWholeAndLaidOutAlikeWhateverCameBefore)
{
    // The text ends low on the first sheet; a box across the column from its last paragraph's
    // first line to the column's foot, anchored in that paragraph. Wrapped around the box the
    // paragraph goes to the second sheet, where the box (on its anchor's sheet) stands below
    // it and wraps nothing, so the paragraph comes back: no rest. Whatever layout came before,
    // every character has its column, and the same document comes out the same.
    int n = 1;
    for (;; ++n) {
        Composition essai;
        essai.charger(documentDe(paragraphes(n + 1)));
        essai.paginateur.terminer();
        if (essai.paginateur.feuilles().size() > 1)
            break;
    }
    const QString texte = paragraphes(n);
    const int premier = int(texte.indexOf(QLatin1Char('\n'))) + 1;
    DocumentTexte document = documentDe(texte);
    Composition mesure;
    mesure.charger(document);
    mesure.paginateur.terminer();
    const int ancre = int(texte.lastIndexOf(QStringLiteral("Paragraphe")));
    const QRectF colonne = mesure.manuscrit.cadreColonne(0);
    const double haut = mesure.paginateur.layoutManager().lineFragmentRectForGlyphAtIndex(ancre).top();
    const QRectF cadre(colonne.left(), colonne.top() + haut + 2, colonne.width(), colonne.height() - haut - 2);
    document.objets = {boite(cadre, Habillage::autour, ancre)};

    Composition neuve;
    neuve.charger(document);
    neuve.paginateur.terminer();
    // Without its first paragraph the last one stands above the box, which wraps nothing of it;
    // the first paragraph typed back, the last one goes down into the box.
    DocumentTexte court = documentDe(texte.mid(premier));
    court.objets = {boite(cadre, Habillage::autour, ancre - premier)};
    Composition suivie;
    suivie.charger(court);
    suivie.paginateur.terminer();
    suivie.manuscrit.texte().replaceCharacters(Range(0, 0), AttributedString(texte.left(premier), corpsTexte()));
    suivie.paginateur.terminer();
    ASSERT_EQ(suivie.manuscrit.texte().string(), texte);
    ASSERT_EQ(suivie.manuscrit.objets().at(0).ancre, ancre);

    const QList<Fragment> reference = fragments(neuve);
    for (Composition *c : {&neuve, &suivie}) {
        EXPECT_FALSE(c->paginateur.texteTronque());
        const QList<Fragment> f = fragments(*c);
        ASSERT_EQ(f.size(), reference.size());
        for (qsizetype i = 0; i < f.size(); ++i) {
            EXPECT_EQ(f[i].plage, reference[i].plage) << i;
            EXPECT_EQ(f[i].conteneur, reference[i].conteneur) << i;
            EXPECT_EQ(f[i].rect, reference[i].rect) << i;
        }
    }
}

TEST(Objets, FramesAlignedInTheirParagraphStandThereAtTheTopMiddleOrBottom)
{
    // As a document brings them (wp:align from the paragraph): at the page's top, their offset
    // 0 from the paragraph and where they stand in its height. Laid out, each stands at the top,
    // the middle or the bottom of the lines of its paragraph, not at the top of the page.
    struct Cas {
        const char *nom;
        double alignement;
    };
    for (const Cas c : {Cas{"haut", 0}, Cas{"milieu", 0.5}, Cas{"bas", 1}}) {
        SCOPED_TRACE(c.nom);
        Composition p;
        DocumentTexte d = documentDe(paragraphes(3) + QStringLiteral("Le paragraphe de l’objet.\n") + paragraphes(3, 60));
        const QRectF colonne = p.manuscrit.cadreColonne(0);
        const int ancre = int(d.corps.string().indexOf(QStringLiteral("Le paragraphe")));
        const int fin = int(d.corps.string().indexOf(QLatin1Char('\n'), ancre));
        ObjetFlottant o = boite(QRectF(colonne.left(), colonne.top(), 100, 30), Habillage::devant, ancre);
        o.depuisParagraphe = 0.0;
        o.alignementParagraphe = c.alignement;
        d.objets.append(o);
        // The paragraph made three lines long.
        MutableAttributedString t(d.corps);
        t.replaceCharacters(Range(fin, 0), QString(QChar(0x2028)) + QStringLiteral("deux") + QChar(0x2028) + QStringLiteral("trois"));
        d.corps = t.copy();
        p.charger(d);
        LayoutManager &lm = p.paginateur.layoutManager();
        const double haut = colonne.top() + lm.lineFragmentRectForGlyphAtIndex(ancre - 1).bottom();
        const double bas = colonne.top() + lm.lineFragmentRectForGlyphAtIndex(int(t.string().indexOf(QLatin1Char('\n'), ancre))).bottom();
        ASSERT_GT(bas - haut, 40);
        const QRectF cadre = p.manuscrit.objets().first().cadre;
        EXPECT_NEAR(cadre.top(), haut + c.alignement * (bas - haut - 30), 0.01);
        p.paginateur.reflow();
        EXPECT_EQ(p.manuscrit.objets().first().cadre, cadre);
    }
}
