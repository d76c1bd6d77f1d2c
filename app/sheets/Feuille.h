#pragma once
// The frame every sheet of the document window shares: a window-modal dialog on the window,
// a vertical stack (16 pt between items, 24 pt around), a fixed width, the kit's base look at
// 13, a title at 20 / 350, and last a row of buttons whose "Annuler" (Escape) applies nothing
// and whose confirming button answers Return while it is enabled.
//
//   auto *f = new Feuille(fenetre, fr("Lien"), 440);
//   f->pile()->addWidget(champ);
//   f->ajouterBoutons(fr("Appliquer"));
//   connect(f->confirmer(), &QAbstractButton::clicked, f, [f] { …; f->accept(); });
//
// Main thread.

#include <QDialog>
#include <QPointer>

class QVBoxLayout;

namespace BramwelUI {
class PillButton;
class KitLabel;
}

class Feuille : public QDialog {
    Q_OBJECT
public:
    Feuille(QWidget *fenetre, const QString &titre, int largeur);

    // Where the sheet's items go, under the title.
    QVBoxLayout *pile() const { return m_pile; }
    // Adds the button row: "Annuler", the buttons given, then the confirming button titled
    // confirmer (primary, large).
    void ajouterBoutons(const QString &confirmer, const QList<QWidget *> &autres = {});
    BramwelUI::PillButton *annuler() const { return m_annuler; }
    BramwelUI::PillButton *confirmer() const { return m_confirmer; }
    BramwelUI::KitLabel *titre() const { return m_titre; }

    // A text in the secondary colour, wrapping.
    static BramwelUI::KitLabel *note(const QString &texte);
    // A divider: a hairline across.
    static QWidget *trait();
    // The sheets' French texts.
    static QString fr(const char *francais);

protected:
    // Return presses the confirming button when it is enabled.
    void keyPressEvent(QKeyEvent *e) override;

private:
    QVBoxLayout *m_pile;
    BramwelUI::KitLabel *m_titre;
    BramwelUI::PillButton *m_annuler = nullptr;
    BramwelUI::PillButton *m_confirmer = nullptr;
};
