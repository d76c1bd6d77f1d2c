#pragma once
// A range of UTF-16 code units in a string: location and length.

#include <QtGlobal>
#include <climits>
#include <iosfwd>

class QDebug;

struct Range {
    // Location meaning "nothing found" (also the location of an empty intersection
    // is 0, as usual for ranges; NotFound only comes from searches).
    static constexpr int NotFound = INT_MAX;

    int location = 0;
    int length = 0;

    constexpr Range() = default;
    constexpr Range(int location_, int length_) : location(location_), length(length_) {}

    // Range from start (inclusive) to end (exclusive); empty when end <= start.
    static constexpr Range fromBounds(int start, int end) { return Range(start, end > start ? end - start : 0); }

    constexpr int end() const { return location + length; }
    constexpr bool isEmpty() const { return length <= 0; }
    constexpr bool isNotFound() const { return location == NotFound; }
    // index lies in [location, end)
    constexpr bool contains(int index) const { return index >= location && index < end(); }
    // other lies within this range (an empty range at end() counts as inside)
    constexpr bool contains(Range other) const { return other.location >= location && other.end() <= end(); }
    // the two ranges share at least one index
    constexpr bool intersects(Range other) const
    { return other.location < end() && location < other.end() && length > 0 && other.length > 0; }
    // common part; {0, 0} when the ranges do not overlap (an empty range never overlaps)
    constexpr Range intersection(Range other) const
    {
        const int s = location > other.location ? location : other.location;
        const int e = end() < other.end() ? end() : other.end();
        return e > s ? Range(s, e - s) : Range();
    }
    // smallest range holding both
    constexpr Range united(Range other) const
    {
        const int s = location < other.location ? location : other.location;
        const int e = end() > other.end() ? end() : other.end();
        return Range(s, e - s);
    }
    constexpr Range shifted(int delta) const { return Range(location + delta, length); }

    constexpr bool operator==(const Range &o) const { return location == o.location && length == o.length; }
    constexpr bool operator!=(const Range &o) const { return !(*this == o); }
};

std::ostream &operator<<(std::ostream &out, const Range &r);
QDebug operator<<(QDebug out, const Range &r);
