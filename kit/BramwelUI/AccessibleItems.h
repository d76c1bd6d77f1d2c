#pragma once
// Items that one widget paints itself (the tabs of a tab bar, the pills of a
// pill picker) made known to accessibility: each item is a child of the
// widget with a name, a hint, a selected state, its place and a press action.
#include <QAccessible>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace BramwelUI {

struct AccessibleItems {
    QAccessible::Role role = QAccessible::PageTab;
    std::function<int()> count;
    std::function<QString(int)> name;
    std::function<QString(int)> hint;            // may be left empty
    std::function<bool(int)> selected;
    std::function<QRect(int)> rect;              // in the widget's coordinates
    std::function<void(int)> press;              // what a click on the item does
};

// Gives the widget's accessibility those items (a widget keeps one set).
void setAccessibleItems(QWidget *widget, AccessibleItems items);

} // namespace BramwelUI
