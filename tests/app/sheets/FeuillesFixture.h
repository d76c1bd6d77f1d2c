#pragma once
// A document's editor with a window that presents its sheets as the document window does,
// and the helpers the sheet tests share: the sheet that is open, typing into a field,
// clicking a kit button, screenshots.

#include "app/editor/EditeurFixture.h"
#include "app/sheets/Feuille.h"
#include "app/sheets/PresentationFeuilles.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Pickers.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

class FeuillesTest : public EditeurTest {
protected:
    std::unique_ptr<Editeur> e;
    std::unique_ptr<QWidget> fenetre;

    void TearDown() override
    {
        fenetre.reset();
        e.reset();
    }

    // The editor of the document and a shown window presenting its sheets.
    void preparer(const DocumentTexte &d)
    {
        e = ouvrir(d);
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(900, 700);
        PresentationFeuilles::installer(fenetre.get(), *e);
        fenetre->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    }

    TextStorage &texte() { return e->manuscrit()->texte(); }
    ZoneTexte *zone() { return e->zoneActive(); }
    void selectionner(Range r)
    {
        zone()->setSelectedRange(r);
        e->actualiserEtat();
    }

    // The sheet of type F once it is shown; null when none comes.
    template <class F>
    F *feuille()
    {
        // A sheet closed just before may still be there, hidden, until it is deleted.
        F *f = nullptr;
        fenetres::attendre([&] {
            for (F *g : fenetre->findChildren<F *>())
                if (g->isVisible())
                    f = g;
            return f != nullptr;
        });
        return f;
    }

    // Replaces a field's text by key presses.
    static void taper(QLineEdit *champ, const QString &texte)
    {
        champ->setFocus();
        champ->selectAll();
        QTest::keyClick(champ, Qt::Key_Backspace);
        QTest::keyClicks(champ, texte);
    }

    // The segment of a picker titled titre (its segmented form).
    static QAbstractButton *segment(BramwelUI::SegmentedRow *choix, const QString &titre)
    {
        for (QAbstractButton *b : choix->segmentedForm()->findChildren<QAbstractButton *>())
            if (b->text() == titre)
                return b;
        return nullptr;
    }

    static void cliquer(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

    // Waits until no sheet is open in the window.
    bool fermee()
    {
        return fenetres::attendre([&] {
            const auto feuilles = fenetre->findChildren<Feuille *>();
            return std::none_of(feuilles.cbegin(), feuilles.cend(), [](Feuille *f) { return f->isVisible(); });
        });
    }

    // When VELMORA_CAPTURES names a folder, a picture of the widget there, to be looked at.
    static void capturer(QWidget *w, const QString &nom)
    {
        const QString dossier = qEnvironmentVariable("VELMORA_CAPTURES");
        if (dossier.isEmpty() || !w)
            return;
        QDir().mkpath(dossier);
        // On a real display server (Xvfb), the whole screen: the sheet over its window, once
        // both are on screen and painted.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->window()));
            w->window()->repaint();
            if (QWidget *parent = w->window()->parentWidget())
                parent->window()->repaint();
            QCoreApplication::processEvents();
        }
        const QPixmap image = QGuiApplication::platformName() == QLatin1String("xcb")
                                  ? QGuiApplication::primaryScreen()->grabWindow(0)
                                  : w->grab();
        image.save(dossier + QLatin1Char('/') + nom + QStringLiteral(".png"));
    }
};
