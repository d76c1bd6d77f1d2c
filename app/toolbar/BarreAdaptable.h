#pragma once
// What the two bars above the pages share: several arrangements of the same controls, the bar
// showing the first whose natural width fits the width it is given (the last when none fits),
// as high as that arrangement needs. The arrangement is chosen again whenever the bar is
// resized or one of its controls changes its natural size.
//
//   class Barre : public BarreAdaptable {
//       Barre(…) : BarreAdaptable(3, parent) { … }
//       QSize tailleArrangement(int n) const override;               // natural size of n
//       int agencerArrangement(int n, int largeur, bool appliquer) const override;
//   };
//
// Main thread.

#include <QWidget>

class BarreAdaptable : public QWidget {
    Q_OBJECT
public:
    // The arrangement shown now, and the one a width would show (0 … nombre − 1).
    int arrangement() const { return m_arrangement; }
    int arrangementPour(int largeur) const;

    // The natural size of the first arrangement.
    QSize sizeHint() const override;

protected:
    BarreAdaptable(int nombreArrangements, QWidget *parent);

    // Natural size of arrangement n, margins included.
    virtual QSize tailleArrangement(int n) const = 0;
    // Places the controls of arrangement n for a width (only measuring unless appliquer);
    // returns the height it needs.
    virtual int agencerArrangement(int n, int largeur, bool appliquer) const = 0;

    // Chooses the arrangement for the bar's width, places it and takes its height.
    void placer();

    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int m_nombre;
    int m_arrangement = 0;
    bool m_placement = false;
};
