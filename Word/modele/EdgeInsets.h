#pragma once
// Four distances measured inward from the edges of a rectangle, in points (page margins,
// picture crops). Not to be confused with the margin presets of the page-setup code.

#include <QtGlobal>

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double top_, double left_, double bottom_, double right_)
        : top(top_), left(left_), bottom(bottom_), right(right_) {}

    // Plain floating-point equality of the four numbers.
    constexpr bool operator==(const EdgeInsets &o) const
    { return top == o.top && left == o.left && bottom == o.bottom && right == o.right; }
    constexpr bool operator!=(const EdgeInsets &o) const { return !(*this == o); }
};
