#pragma once
// Watches the app's paints for the first one of a document window's pages once they are set up
// (laid out, the caret in the first column), and calls back once that paint is over and has gone
// to the screen (the next turn of the event loop). What the benchmarks time an opening to.
//
//   GuetPremierePage guet([] { std::puts("premiere_page"); });
//   qApp->installEventFilter(&guet);
//
// With the environment variable VELMORA_SIGNALER_PREMIERE_PAGE set, the app's executable writes
// "premiere_page" on its standard output then (GuetPremierePage::installerSiDemande).
//
// Main thread.

#include <QObject>
#include <QPointer>

#include <functional>

class VueDocument;

class GuetPremierePage : public QObject {
public:
    explicit GuetPremierePage(std::function<void(VueDocument &)> rappel, QObject *parent = nullptr);

    // The window whose pages were painted first; null before.
    VueDocument *fenetre() const;
    // The call back has been made.
    bool signale() const { return m_signale; }

    // Installed on the application when VELMORA_SIGNALER_PREMIERE_PAGE is set: one line,
    // "premiere_page", on the standard output. Returns whether it was.
    static bool installerSiDemande();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    std::function<void(VueDocument &)> m_rappel;
    QPointer<VueDocument> m_fenetre;
    bool m_dessinee = false;
    bool m_signale = false;
};
