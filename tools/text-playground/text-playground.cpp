// text-playground FILE [--taper TEXTE] [--capture SORTIE.png] [--zoom Z]
//
// Opens the body of FILE (.docx through the .docx reader; .txt as plain UTF-8 text in
// Liberation Serif 12) in A4 pages (the document's own page format for .docx) on the zoomable
// page canvas, one editable text view per page, so that a person can type into it: the caret
// and the selection cross pages, Ctrl+Z / Ctrl+Shift+Z undo and redo, pages are added and
// removed as the text grows and shrinks, Ctrl+wheel zooms.
//
// --taper TEXTE types TEXTE at the start of the first page once the window is shown (a line
// feed in TEXTE is the Return key).
// --capture SORTIE.png saves the window as PNG one second after it is shown, then quits.
// Exit code 0, 1 on a reading error (French message on stderr), 2 on wrong arguments.

#include "Word/modele/ErreurWord.h"
#include "Word/modele/FormatPage.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/polices/Polices.h"
#include "platform/layout/Fonts.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/PageScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UndoManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString &s) { std::fprintf(stderr, "%s\n", s.toUtf8().constData()); }

// Page, column and section breaks end their container.
struct Breaks : LayoutManagerDelegate {
    ControlCharacterAction layoutManagerShouldUseAction(LayoutManager *lm, ControlCharacterAction proposed, int i) override
    {
        const QString &s = lm->textStorage()->string();
        if (i >= 0 && i < s.size()) {
            const char16_t c = s.at(i).unicode();
            if (c == 0x0B || c == 0x0C || c == 0x1D)
                return ControlCharacterAction::ContainerBreak;
        }
        return proposed;
    }
};

class Playground : public QMainWindow {
public:
    Playground(const AttributedString &body, const FormatPage &format) : m_storage(body), m_format(format)
    {
        setWindowTitle(QStringLiteral("Velmora — bac à sable du texte"));
        m_lm.setDelegate(&m_breaks);
        m_storage.addLayoutManager(&m_lm);
        m_scene.setBackgroundBrush(QColor(0xE9, 0xE7, 0xE2));
        m_view = new PageScrollView(&m_scene, this);
        setCentralWidget(m_view);
        m_status = new QLabel(this);
        statusBar()->addWidget(m_status);
        connect(&m_undo, &UndoManager::changed, this, [this] { showState(); });
        addPage();
        fitPages();
        m_views.first()->setSelectedRange(Range(0, 0));
        if (m_storage.length() > 0)
            m_views.first()->setTypingAttributes(m_storage.attributes(0));
        else
            m_views.first()->setTypingAttributes(
                Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12)}});
        connect(m_view, &PageScrollView::viewportResized, this, [this] { placePages(); });
        connect(m_view, &PageScrollView::magnificationChanged, this, [this] { placePages(); });
        resize(900, 1000);
    }

    TextView *firstView() const { return m_views.first(); }
    PageScrollView *view() const { return m_view; }

private:
    QSizeF columnSize() const
    {
        return QSizeF(std::max(40.0, m_format.taille.width() - m_format.marges.left - m_format.marges.right),
                      std::max(40.0, m_format.taille.height() - m_format.marges.top - m_format.marges.bottom));
    }

    void addPage()
    {
        auto c = std::make_shared<TextContainer>(columnSize());
        c->setLineFragmentPadding(0);
        m_lm.addTextContainer(c);
        auto *page = m_scene.addRect(0, 0, m_format.taille.width(), m_format.taille.height(),
                                     QPen(QColor(0xC8, 0xC6, 0xC0), 0), QBrush(Qt::white));
        auto *v = new TextView(&m_group, c, page);
        v->setPos(m_format.marges.left, m_format.marges.top);
        v->setUndoManager(&m_undo);
        connect(v, &TextView::textChanged, this, [this] { scheduleFit(); });
        connect(v, &TextView::selectionChanged, this, [this] { showState(); });
        m_pages.append(page);
        m_views.append(v);
        placePages();
    }

    void removeLastPage()
    {
        if (m_pages.size() < 2)
            return;
        TextView *v = m_views.takeLast();
        if (v->isFirstResponder())
            m_views.last()->makeFirstResponder();
        m_lm.removeTextContainerAt(m_lm.containerCount() - 1);
        delete m_pages.takeLast();
    }

    void scheduleFit()
    {
        if (m_fitQueued)
            return;
        m_fitQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_fitQueued = false;
            fitPages();
        });
    }

    // As many pages as the text needs, plus one for the caret's empty last line.
    void fitPages()
    {
        while (m_pages.size() < 10000) {
            TextContainer *last = m_lm.textContainer(m_lm.containerCount() - 1);
            m_lm.ensureLayoutForTextContainer(last);
            const int len = m_storage.length();
            const bool overflow = len > 0 && !m_lm.textContainerForGlyphAtIndex(len - 1);
            const bool caretMissing = (len == 0 || AttributedString::isParagraphSeparator(m_storage.string().at(len - 1)))
                && !m_lm.extraLineFragmentTextContainer();
            if (!overflow && !caretMissing)
                break;
            addPage();
        }
        while (m_pages.size() > 1) {
            TextContainer *last = m_lm.textContainer(m_lm.containerCount() - 1);
            if (m_lm.glyphRangeForTextContainer(last).length > 0 || m_lm.extraLineFragmentTextContainer() == last)
                break;
            removeLastPage();
        }
        placePages();
        for (TextView *v : m_views)
            v->update();
        showState();
    }

    void placePages()
    {
        const double w = m_format.taille.width();
        const double available = m_view->viewport()->width() / std::max(0.3, m_view->magnification());
        const double docWidth = std::max(available, w + 56);
        double y = 28;
        for (QGraphicsRectItem *p : m_pages) {
            p->setPos(std::round((docWidth - w) * 0.5), y);
            y += m_format.taille.height() + 28;
        }
        m_scene.setSceneRect(0, 0, docWidth, y);
        if (!m_pages.isEmpty())
            m_view->setRulerOrigin(m_pages.first()->x() + m_format.marges.left);
    }

    void showState()
    {
        const Range sel = m_views.first()->selectedRange();
        TextView *holder = m_views.first()->viewForCharacterIndex(sel.location);
        const int page = holder ? int(m_views.indexOf(holder)) + 1 : 1;
        m_status->setText(QStringLiteral("Page %1 sur %2 — sélection %3, %4 — %5 caractères — %6")
                              .arg(page)
                              .arg(m_pages.size())
                              .arg(sel.location)
                              .arg(sel.length)
                              .arg(m_storage.length())
                              .arg(m_undo.canUndo() ? m_undo.undoMenuItemTitle() : QStringLiteral("rien à annuler")));
    }

    TextStorage m_storage;
    LayoutManager m_lm;
    Breaks m_breaks;
    FormatPage m_format;
    UndoManager m_undo;
    // The page views of the one text flow, and what they share (selection, typing attributes).
    TextViewGroup m_group{&m_lm};
    QGraphicsScene m_scene;
    PageScrollView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QList<QGraphicsRectItem *> m_pages;
    QList<TextView *> m_views;
    bool m_fitQueued = false;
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
            say(QStringLiteral("usage : text-playground FICHIER.docx|FICHIER.txt [--taper TEXTE] [--capture SORTIE.png] [--zoom Z]"));
            return 2;
        }
    }
    if (file.isEmpty()) {
        say(QStringLiteral("usage : text-playground FICHIER.docx|FICHIER.txt [--taper TEXTE] [--capture SORTIE.png] [--zoom Z]"));
        return 2;
    }

    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });

    AttributedString body;
    FormatPage format = FormatPage::a4();
    if (QFileInfo(file).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0) {
        try {
            DocumentTexte doc = LecteurDocx::lireFichier(file);
            body = doc.corps;
            format = doc.format;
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
        body = AttributedString(text, Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12)}});
    }

    Playground window(body, format);
    window.show();
    window.view()->setMagnification(zoom);
    // The pages were placed again for the new zoom: show them centred, from the top.
    QScrollBar *h = window.view()->horizontalScrollBar();
    h->setValue((h->minimum() + h->maximum()) / 2);
    window.view()->verticalScrollBar()->setValue(window.view()->verticalScrollBar()->minimum());
    window.firstView()->makeFirstResponder();
    QTimer::singleShot(200, &window, [&] {
        window.activateWindow();
        window.firstView()->makeFirstResponder();
        for (QChar ch : typed) {
            const bool newline = ch == QLatin1Char('\n');
            QKeyEvent press(QEvent::KeyPress, newline ? Qt::Key_Return : 0, Qt::NoModifier,
                            newline ? QStringLiteral("\r") : QString(ch));
            QApplication::sendEvent(window.view(), &press);
        }
    });
    if (!capture.isEmpty()) {
        QTimer::singleShot(1200, &window, [&] {
            // The caret blinks: show it (in the view that holds it) for the picture.
            const Range sel = window.firstView()->selectedRange();
            if (TextView *holder = window.firstView()->viewForCharacterIndex(sel.location))
                holder->makeFirstResponder();
            if (!window.grab().save(capture))
                say(QStringLiteral("Écriture impossible : %1").arg(capture));
            app.quit();
        });
    }
    return app.exec();
}
