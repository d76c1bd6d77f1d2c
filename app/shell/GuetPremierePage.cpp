/*
 * Filters the application's events until a paint reaches a widget inside a document window whose
 * pages are set up, then reports it from a zero-delay timer and stops filtering.
 */
#include "app/shell/GuetPremierePage.h"

#include "app/layout/VuePages.h"
#include "app/shell/VueDocument.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

GuetPremierePage::GuetPremierePage(std::function<void(VueDocument &)> rappel, QObject *parent)
    : QObject(parent), m_rappel(std::move(rappel))
{
}

VueDocument *GuetPremierePage::fenetre() const
{
    return m_fenetre;
}

bool GuetPremierePage::eventFilter(QObject *objet, QEvent *evenement)
{
    // Once the flag is set later paints stop here, so at most one timer starts; the widget check
    // makes the cast below valid.
    if (m_dessinee || evenement->type() != QEvent::Paint || !objet->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(objet);
    VueDocument *v = VueDocument::de(w);
    if (!v || !v->pages() || !v->pages()->miseEnPlaceFaite() || !v->pages()->isAncestorOf(w))
        return false;
    m_dessinee = true;
    m_fenetre = v;
    // The paint is over, and flushed to the window, when the event loop turns again.
    QTimer::singleShot(0, this, [this] {
        m_signale = true;
        // A window destroyed before the timer fires leaves the QPointer null: no call is made, yet
        // signale() is true.
        if (m_fenetre && m_rappel)
            m_rappel(*m_fenetre);
        QCoreApplication::instance()->removeEventFilter(this);
    });
    return false;
}

bool GuetPremierePage::installerSiDemande()
{
    if (qEnvironmentVariableIsEmpty("VELMORA_SIGNALER_PREMIERE_PAGE"))
        return false;
    auto *guet = new GuetPremierePage(
        [](VueDocument &) {
            std::fputs("premiere_page\n", stdout);
            // Piped output is block-buffered, so an unflushed line could reach its reader late.
            std::fflush(stdout);
        },
        QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guet);
    return true;
}
