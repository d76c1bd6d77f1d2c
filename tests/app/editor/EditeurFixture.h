#pragma once
// The editor of a document made offscreen, on settings and user defaults of its own in a
// temporary folder, with the document window's undo manager handed to its manuscript.

#include "app/editor/Editeur.h"
#include "app/editor/ComptageTexte.h"
#include "app/layout/Composition.h"
#include "app/layout/Sortie.h"
#include "app/layout/VueObjet.h"
#include "app/editor/Reglages.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/VuePages.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/UserDefaults.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline std::ostream &operator<<(std::ostream &out, const QString &s) { return out << s.toStdString(); }

// Body text as the editor makes it.
inline Attributes corpsDeTexte() { return StyleParagraphe(StyleParagraphe::corps).attributs(); }

inline AttributedString texteDe(const QString &s, const Attributes &a = corpsDeTexte()) { return AttributedString(s, a); }

// Calibri as the editor's commands make it (through the Word module's substitution).
inline FontDescriptor calibri(double taille = 12, bool gras = false, bool italique = false)
{
    return Polices::police(QStringLiteral("Calibri"), taille, gras, italique);
}

inline DocumentTexte documentDe(const AttributedString &corps)
{
    DocumentTexte d;
    d.corps = corps;
    return d;
}

inline DocumentTexte documentDe(const QString &texte) { return documentDe(AttributedString(texte, corpsDeTexte())); }

// n paragraphs of some words each.
inline QString paragraphesDeTexte(int n, int mots = 40)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        s += QStringLiteral("Paragraphe %1").arg(i);
        for (int k = 0; k < mots; ++k)
            s += QStringLiteral(" mot%1").arg(k % 7);
        s += QLatin1Char('\n');
    }
    return s;
}

// The PNG bytes of a picture of one colour.
inline QByteArray png(int w, int h, QColor couleur = QColor(200, 60, 40))
{
    return testsupport::pngUni(w, h, couleur);
}

// Runs what the event loop has queued (follow-ups of edits, reflows, marks).
inline void traiterEvenements()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The last command left one undo step named nom on um; undone, the text is avant again, and
// redone, what the command made of it. The undo manager is emptied afterwards.
inline void annuleEtRetablit(UndoManager &um, TextStorage &t, const AttributedString &avant, const QString &nom)
{
    EXPECT_EQ(um.undoActionName(), nom);
    EXPECT_EQ(um.undoCount(), 1);
    const AttributedString apres = t.copy();
    um.undo();
    EXPECT_EQ(t.copy(), avant);
    um.redo();
    EXPECT_EQ(t.copy(), apres);
    um.removeAllActions();
}

// The pages of an editor on screen, ready (sheets placed, caret at the start).
struct Fenetre {
    VuePages vue;
    explicit Fenetre(Editeur &e) : vue(&e)
    {
        vue.resize(900, 700);
        vue.show();
        QApplication::setActiveWindow(&vue);
        (void)QTest::qWaitForWindowActive(&vue, 10000);
        EXPECT_TRUE(fenetres::attendre([&] { return vue.miseEnPlaceFaite(); }));
        traiterEvenements();
    }
    ~Fenetre() { vue.hide(); }
};

// The pages of an editor on screen, typed into with real key presses.
namespace {
struct Clavier {
    Editeur &e;
    Fenetre fenetre;
    explicit Clavier(Editeur &editeur) : e(editeur), fenetre(editeur) {}
    QWidget *cible() const { return static_cast<QWidget *>(fenetre.vue.defilement()); }
    void taper(const QString &s)
    {
        for (QChar c : s) {
            QTest::keyClick(cible(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    void touche(Qt::Key k, int fois = 1)
    {
        for (int i = 0; i < fois; ++i) {
            QTest::keyClick(cible(), k);
            QCoreApplication::processEvents();
        }
    }
    void placer(int position)
    {
        ZoneTexte *z = e.feuilles()->zoneDuCaractere(position);
        z->makeFirstResponder();
        z->setSelectedRange(Range(position, 0));
        z->breakUndoCoalescing();
    }
};
}  // namespace

// An editor's live document, pagination and sheets, under the names the page tests use.
struct Vues {
    Manuscrit &manuscrit;
    Paginateur &paginateur;
    VueFeuilles &feuilles;
};
inline Vues vuesDe(Editeur &e) { return {*e.manuscrit(), *e.paginateur(), *e.feuilles()}; }

class EditeurTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Polices::enregistrer();
        Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
        Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
        ASSERT_TRUE(dossier.isValid());
        defaults = std::make_unique<UserDefaults>(dossier.filePath(QStringLiteral("reglages.json")));
        reglages = std::make_unique<Reglages>(*defaults, environnement());
    }

    static Reglages::Environnement environnement()
    {
        Reglages::Environnement e;
        e.languesPreferees = {QStringLiteral("fr-FR")};
        e.nomComplet = QStringLiteral("Anne Testeuse");
        return e;
    }

    // The editor of a document, with the window's undo manager given to its manuscript, laid
    // out as the event loop's first turn lays it out.
    std::unique_ptr<Editeur> ouvrir(const DocumentTexte &document)
    {
        auto e = std::make_unique<Editeur>(document, *reglages, *defaults);
        e->manuscrit()->setAnnulation(&annulation);
        e->paginateur()->terminer();
        return e;
    }

    QTemporaryDir dossier;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Reglages> reglages;
    UndoManager annulation;
};

// An EditeurTest with one open editor and the helpers of the command tests.
class EditeurOuvertTest : public EditeurTest {
protected:
    std::unique_ptr<Editeur> e;
    TextStorage &texte() { return e->manuscrit()->texte(); }
    ZoneTexte *zone() { return e->zoneActive(); }
    void selectionner(Range r)
    {
        zone()->setSelectedRange(r);
        e->actualiserEtat();
    }
    // Undo then redo: the text before, then the text after, exactly.
    void verifierAnnulation(const AttributedString &avant, const QString &nom)
    {
        const AttributedString apres = texte();
        EXPECT_EQ(annulation.undoActionName(), nom);
        annulation.undo();
        EXPECT_EQ(AttributedString(texte()), avant) << nom;
        annulation.redo();
        EXPECT_EQ(AttributedString(texte()), apres) << nom;
    }
};
