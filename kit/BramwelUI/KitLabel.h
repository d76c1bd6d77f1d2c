#pragma once
// A label in the kit's text style and a kit colour that follows the
// appearance of where it is shown (e.g. secondary text in Color::inkMuted()).
#include "kit/BramwelUI/KitColor.h"

#include <QLabel>

namespace BramwelUI {

class KitLabel : public QLabel {
    Q_OBJECT
public:
    explicit KitLabel(const QString &text, double size = 13, double weight = 400, Color color = Color::ink(),
                      QWidget *parent = nullptr);
    void setColor(Color color);
    Color color() const { return color_; }
    void setTextStyle(double size, double weight);

protected:
    void changeEvent(QEvent *e) override;

private:
    void recolour();
    Color color_;
    bool recolouring_ = false;
};

// Gives any widget's text (WindowText and Text) a kit colour resolved for the
// appearance of its palette now; call again after an appearance change.
void setTextColor(QWidget *w, const Color &color);

} // namespace BramwelUI
