#pragma once
// The light or dark look of every window of the app. By default the windows follow the
// desktop: dark when the desktop says it prefers dark colours (the freedesktop settings portal's
// "color-scheme", when a session bus answers), else when the desktop's own palette is dark
// (its window colour darker than mid-grey); they follow it again whenever either changes. The
// setting "apparence" (Reglages) can force light or dark instead. The page itself stays white
// paper whatever the look.
//
//   Apparence::installer(Reglages::partages());   // at start, before the first window
//
// The windows themed with BramwelUI::themedRoot(window, size) take the look when they are made
// and again when it changes; so do the menus, dialogs and lists that Qt makes on its own (they
// take the look when they first show). The application palette is never set here: it stays the
// desktop's, which is how a change of the desktop's colours is seen.
//
// Main thread.

#include "app/editor/Reglages.h"

#include <QObject>
#include <QPointer>
#include <optional>

class Apparence : public QObject {
    Q_OBJECT
public:
    // Follows reglages (which must outlive the app) and the desktop from now on; the look is set
    // at once. A second call replaces the first.
    static void installer(Reglages &reglages);
    // The installed instance (null before installer).
    static Apparence *instance();

    // Dark as the settings and the desktop say now.
    bool sombre() const;
    // What the desktop says: the portal's preference when it gave one, else the palette's.
    bool bureauSombre() const;
    // The portal's preference: dark (true), light (false), or none (no portal, no answer, or no
    // preference).
    std::optional<bool> preferencePortail() const { return m_portail; }
    // For tests and for the portal's answer: the desktop's stated preference.
    void setPreferencePortail(std::optional<bool> sombre);

    // Applies the look the settings and the desktop call for now.
    void actualiser();

    // Whether the window is one Qt makes on its own (a menu, a dialog, a combo box's list) that
    // has no look of the app yet: it takes the app's when it first shows.
    static bool habillable(const QWidget *fenetre);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    explicit Apparence(Reglages &reglages);
    void ecouterPortail();

    Reglages &m_reglages;
    std::optional<bool> m_portail;
};
