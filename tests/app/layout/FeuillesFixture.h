#pragma once
// Pages shown on screen for the column tests: a Composition in a PageScrollView under the offscreen
// platform, the stand-in editor as the zones' delegate, and real key presses and clicks.

#include "PagesFixture.h"

#include "app/layout/VerificationOrthographe.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QTest>

struct Feuilles {
    EditeurFactice editeur;
    UndoManager annulation;
    Composition p;
    PageScrollView vue{&p.feuilles};

    explicit Feuilles(const QString &texte, QSize taille = QSize(760, 900)) : Feuilles(documentDe(texte), taille) {}
    explicit Feuilles(const DocumentTexte &document, QSize taille = QSize(760, 900))
    {
        p.feuilles.setDelegueZones(&editeur);
        p.manuscrit.setAnnulation(&annulation);
        p.charger(document);
        vue.resize(taille);
        // One screen pixel per point, so that the gestures' distances read as points.
        vue.setMagnification(1.0 / vue.pixelsPerPoint());
        vue.show();
        QApplication::setActiveWindow(&vue);
        (void)QTest::qWaitForWindowActive(&vue, 10000);
        p.feuilles.placerFeuilles();
        zone()->makeFirstResponder();
        zone()->setSelectedRange(Range(0, 0));
        vue.ensureVisible(p.feuilles.pages().first()->sceneBoundingRect().adjusted(0, 0, 0, -600), 0, 0);
        annulation.removeAllActions();
        traiterEvenements();
    }
    ~Feuilles() { vue.hide(); }

    ZoneTexte *zone() const { return p.feuilles.zones().first(); }
    const QString &texte() { return p.manuscrit.texte().string(); }
    VerificationOrthographe *verification() const { return VerificationOrthographe::pour(zone()->group()); }
    QWidget *clavier() { return &vue; }

    // Viewport position of the middle of the caret before a character.
    QPoint pointDuCaractere(int index)
    {
        ZoneTexte *z = p.feuilles.zoneDuCaractere(index);
        const QRectF r = z->caretRect(index);
        return vue.mapFromScene(z->mapToScene(QPointF(r.left() + 0.5, r.center().y())));
    }
    void cliquer(int index, Qt::MouseButton bouton = Qt::LeftButton)
    {
        QTest::mouseClick(vue.viewport(), bouton, Qt::NoModifier, pointDuCaractere(index));
        traiterEvenements();
    }
    void taper(const QString &s)
    {
        for (QChar c : s) {
            QTest::keyClick(clavier(), c.unicode() < 128 ? c.toLatin1() : ' ');
            QCoreApplication::processEvents();
        }
    }
    // Paints what is visible at once and lets the queued spelling pass run.
    void verifierVisible()
    {
        vue.viewport()->repaint();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !verification()->verificationPrevue(); }, 20000))
            << "the spelling pass never ran";
    }
    bool souligne(int index)
    {
        return p.paginateur.layoutManager().temporaryAttributes(index).value(Attr::SpellingState).toInt(0) & SpellingState::Spelling;
    }
    int indexDe(const QString &mot, int occurrence = 0)
    {
        int i = -1;
        for (int k = 0; k <= occurrence; ++k)
            i = int(texte().indexOf(mot, i + 1));
        return i;
    }
};
