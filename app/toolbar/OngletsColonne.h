#pragma once
// The pair of tabs that chooses what the settings column shows: "Format" (what is selected) and
// "Document" (paper, margins, headers). The selected tab sits on a pill that slides to the other
// tab when the selection changes. Pressing a tab shows its pane; pressing the selected tab hides
// the column and leaves no tab selected. The selection is the editor's `inspecteur`: the tabs
// show it whatever sets it, except while the comments panel stands in the column's place, when
// no tab is selected and pressing one closes the panel and shows that tab's pane.
//
//   auto *onglets = new OngletsColonne(editeur);
//   onglets->setAvecTitre(false);            // icons only
//
// Each tab has its title as accessible name and a hint (title and detail) under it.
// Main thread.

#include "app/editor/Editeur.h"

#include "kit/BramwelUI/TabBars.h"

#include <QPointer>

class OngletsColonne : public BramwelUI::TabBarCore {
    Q_OBJECT
public:
    explicit OngletsColonne(Editeur *editeur, QWidget *parent = nullptr);
    ~OngletsColonne() override;

    bool avecTitre() const { return m_avecTitre; }
    void setAvecTitre(bool avecTitre);
    // The pane of a tab (0: Format, 1: Document).
    static Editeur::OngletInspecteur valeur(int index);
    // Presses a tab as a click does.
    void presser(int index);

    QRectF tabRect(int index) const override;
    QSize sizeHint() const override { return tailleAvec(m_avecTitre); }
    // The pair's size with or without the titles.
    QSize tailleAvec(bool avecTitre) const;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QString tabName(int index) const override;
    std::optional<QString> tabDetail(int index) const override;
    bool hintOverSelected() const override { return true; }
    void paintEvent(QPaintEvent *) override;
    // Each tab's hint opens under that tab, 240 points wide whatever the pair's width.
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    double largeurOnglet(int index, bool avecTitre) const;
    void actualiser();
    void survoler(int index);

    int m_survol = -1;

    QPointer<Editeur> m_editeur;
    bool m_avecTitre = true;
};
