#pragma once
// The theme module's tab bar: tabs with an icon and a name, sized to their
// content, in a papier capsule with a faint border; the selected tab on an
// action pill. No bubble ever opens over the selected tab.
#include "kit/BramwelUI/TabBars.h"

struct Onglet {
    QVariant id;
    QString icone;           // symbol or kit image name
    QString iconeChoisi;     // icon when selected (empty: the same)
    QString nom;             // visible label, accessibility label, hint title
    QString detail;          // hint text and accessibility hint
};

class BarreOngletsZephane : public BramwelUI::TabBarCore {
    Q_OBJECT
public:
    BarreOngletsZephane(QVector<Onglet> onglets, const QVariant &selection, QWidget *parent = nullptr);
    QRectF tabRect(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Width of a tab's content: 16 + 7 + the name, plus 12 on each side.
    double largeurOnglet(int index) const;

protected:
    QString tabName(int index) const override { return onglets_[index].nom; }
    std::optional<QString> tabDetail(int index) const override { return onglets_[index].detail; }
    bool hintOverSelected() const override { return false; }
    void paintEvent(QPaintEvent *) override;

private:
    QVector<Onglet> onglets_;
};
