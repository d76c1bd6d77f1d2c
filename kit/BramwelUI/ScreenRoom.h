#pragma once
// Windows that fit the screen they are on: the room a window's content has on its screen (the
// screen's available geometry, less the window frame), and a scroll area whose size hint is its
// content's as long as that fits the room, and the room's (the content scrolling) beyond.
//
//   setCentralWidget(new BramwelUI::FittingScrollArea(contenu));   // with SetFixedSize: as
//                                                                  // large as the content, never
//                                                                  // larger than the screen
//
// Main thread.

#include <QScrollArea>
#include <QSize>

class QWidget;

namespace BramwelUI {

// The largest content a top-level window can show on the screen `widget` is on (or the primary
// screen): the screen's available size less the window's frame (a title bar's worth while the
// window has no frame yet).
QSize roomOnScreen(const QWidget *widget);

class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes the content, which keeps its own size (its layout's size constraint).
    explicit FittingScrollArea(QWidget *content, QWidget *parent = nullptr);

    // The content's size, bounded by roomOnScreen(); a vertical scroll bar's width more when
    // the content is higher than the room.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace BramwelUI
