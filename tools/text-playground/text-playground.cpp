// text-playground FILE [--taper TEXTE] [--capture SORTIE.png] [--zoom Z]
//
// Opens FILE (.docx through the .docx reader, the whole document: page format, columns,
// headers and footers; .txt as plain UTF-8 text in Liberation Serif 12 on A4) in a Composition
// shown in the zoomable page canvas with its ruler, so that a person can type into the pages as
// the app lays them out: the caret and the selection cross columns and sheets, Ctrl+Z /
// Ctrl+Shift+Z undo and redo, sheets are added and removed by the reflow, Ctrl+wheel zooms.
//
// --taper TEXTE types TEXTE at the start of the first column once the window is shown (a line
// feed in TEXTE is the Return key).
// --capture SORTIE.png saves the window as PNG once the typed text is laid out, then quits.
// Exit code 0, 1 on a reading error (French message on stderr), 2 on wrong arguments.

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/Composition.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString &s) { std::fprintf(stderr, "%s\n", s.toUtf8().constData()); }

const QString Usage =
    QStringLiteral("usage : text-playground FICHIER.docx|FICHIER.txt [--taper TEXTE] [--capture SORTIE.png] [--zoom Z]");

class Playground : public QMainWindow {
public:
    explicit Playground(const DocumentTexte &document)
    {
        setWindowTitle(QStringLiteral("Velmora — bac à sable du texte"));
        m_pages.charger(document);
        m_view = new PageScrollView(&m_pages.feuilles, this);
        m_view->setRulerVisible(true);
        m_view->setBackgroundBrush(QColor(0xE9, 0xE7, 0xE2));  // the sheets stand out on the desk
        setCentralWidget(m_view);
        m_status = new QLabel(this);
        statusBar()->addWidget(m_status);
        // The sheets are centred again in the visible width.
        connect(m_view, &PageScrollView::viewportResized, this, [this] { m_pages.feuilles.placerFeuilles(); });
        connect(m_view, &PageScrollView::magnificationChanged, this, [this] { m_pages.feuilles.placerFeuilles(); });
        connect(&m_pages.paginateur, &Paginateur::apresReflow, this, [this] { showState(); });
        connect(m_pages.manuscrit.annulation(), &UndoManager::changed, this, [this] { showState(); });
        ZoneTexte *premiere = m_pages.feuilles.zones().first();
        connect(premiere, &TextView::selectionChanged, this, [this] { showState(); });
        premiere->setSelectedRange(Range(0, 0));
        if (m_pages.manuscrit.texte().length() > 0)
            premiere->setTypingAttributes(m_pages.manuscrit.texte().attributes(0));
        else
            premiere->setTypingAttributes(
                Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12)}});
        resize(900, 1000);
        showState();
    }

    Composition &pages() { return m_pages; }
    ZoneTexte *firstZone() const { return m_pages.feuilles.zones().first(); }
    PageScrollView *view() const { return m_view; }

private:
    void showState()
    {
        if (m_pages.feuilles.zones().isEmpty())
            return;
        const Range sel = m_pages.feuilles.zones().first()->selectedRange();
        UndoManager *u = m_pages.manuscrit.annulation();
        m_status->setText(QStringLiteral("Page %1 sur %2 — sélection %3, %4 — %5 caractères — %6")
                              .arg(m_pages.paginateur.feuilleDuCaractere(sel.location) + 1)
                              .arg(m_pages.feuilles.pages().size())
                              .arg(sel.location)
                              .arg(sel.length)
                              .arg(m_pages.manuscrit.texte().length())
                              .arg(u && u->canUndo() ? u->undoMenuItemTitle() : QStringLiteral("rien à annuler")));
    }

    Composition m_pages;
    PageScrollView *m_view = nullptr;
    QLabel *m_status = nullptr;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString file, typed, capture;
    double zoom = 1.0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--taper") && i + 1 < args.size())
            typed = args.at(++i);
        else if (a == QLatin1String("--capture") && i + 1 < args.size())
            capture = args.at(++i);
        else if (a == QLatin1String("--zoom") && i + 1 < args.size())
            zoom = args.at(++i).toDouble();
        else if (file.isEmpty() && !a.startsWith(QLatin1String("--")))
            file = a;
        else {
            say(Usage);
            return 2;
        }
    }
    if (file.isEmpty()) {
        say(Usage);
        return 2;
    }

    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    DocumentTexte document;
    if (QFileInfo(file).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0) {
        try {
            document = LecteurDocx::lireFichier(file);
        } catch (const ErreurWord &e) {
            say(QStringLiteral("Lecture impossible : %1").arg(e.description));
            return 1;
        } catch (const std::exception &e) {
            say(QStringLiteral("Lecture impossible : %1").arg(QString::fromUtf8(e.what())));
            return 1;
        }
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("Lecture impossible : %1").arg(file));
            return 1;
        }
        QString text = QString::fromUtf8(f.read(64 * 1024 * 1024));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        document.corps =
            AttributedString(text, Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12)}});
    }

    Playground window(document);
    window.show();
    window.view()->setMagnification(zoom);
    // The sheets were placed again for the new zoom: show them centred, from the top.
    QScrollBar *h = window.view()->horizontalScrollBar();
    h->setValue((h->minimum() + h->maximum()) / 2);
    window.view()->verticalScrollBar()->setValue(window.view()->verticalScrollBar()->minimum());
    window.firstZone()->makeFirstResponder();
    // Once the window is up: the typing, then the capture after the reflow it queued.
    QTimer::singleShot(0, &window, [&] {
        window.activateWindow();
        window.firstZone()->makeFirstResponder();
        for (QChar ch : typed) {
            const bool newline = ch == QLatin1Char('\n');
            QKeyEvent press(QEvent::KeyPress, newline ? Qt::Key_Return : 0, Qt::NoModifier,
                            newline ? QStringLiteral("\r") : QString(ch));
            QApplication::sendEvent(window.view(), &press);
        }
        if (capture.isEmpty())
            return;
        QTimer::singleShot(0, &window, [&] {
            window.pages().paginateur.terminer();
            // The caret blinks: show it (in the zone that holds it) for the picture.
            const Range sel = window.firstZone()->selectedRange();
            if (ZoneTexte *holder = window.pages().feuilles.zoneDuCaractere(sel.location))
                holder->makeFirstResponder();
            if (!window.grab().save(capture))
                say(QStringLiteral("Écriture impossible : %1").arg(capture));
            app.quit();
        });
    });
    return app.exec();
}
