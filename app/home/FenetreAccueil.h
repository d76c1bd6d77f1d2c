#pragma once
// The home window "Bienvenue" (identifier "accueil"): the home view on the shared EtatAccueil,
// the window sized to its content (the home content, or the gallery at 900 × 720). There is at
// most one; closing it deletes it, and the next montrer() makes a fresh one.
//
//   FenetreAccueil *f = FenetreAccueil::montrer([](QMainWindow *w) { Menus::installer(w); });
//
// Main thread.

#include <QMainWindow>

#include <functional>

class Accueil;

class FenetreAccueil : public QMainWindow {
    Q_OBJECT
public:
    FenetreAccueil();
    ~FenetreAccueil() override;

    Accueil *accueil() const { return m_accueil; }

    // Shows the home window in front, made first when there is none (then `preparer` runs on
    // it before it shows). Returns it.
    static FenetreAccueil *montrer(const std::function<void(QMainWindow *)> &preparer = {});
    // The home window, or null when there is none.
    static FenetreAccueil *actuelle();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    Accueil *m_accueil;
};
