#pragma once
// The application's style: the desktop's own (Qt's Fusion here) with the kit's shapes for the
// toolkit's own controls, so that message boxes, notices, the sheets' fields and Qt's dialogs
// look like the rest of the app. Push buttons are capsules edged with the palette's Mid, the
// default and checked ones filled with its Highlight (text in HighlightedText); a push button or
// a framed text field with the keyboard is ringed in the Highlight; framed text fields are
// rounded; check boxes are rounded boxes edged in the text's colour softened over the base (an
// unticked box shows on a dark window too), filled with the Highlight when ticked; a menu is wide
// enough for its sections' titles; dialogs' buttons carry no stock icons. Every colour is read from the palette the
// control is painted with, so a control follows the light or dark palette of its window.
//
//   QApplication::setStyle(new BramwelUI::KitStyle);
//
// Main thread.

#include <QProxyStyle>

namespace BramwelUI {

class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Radius of a framed text field's corners, points.
    static constexpr double FieldRadius = 8;

    KitStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    // No stock icons on the buttons of dialogs.
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace BramwelUI
