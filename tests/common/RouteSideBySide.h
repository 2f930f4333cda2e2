#pragma once

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>

// Calls fn(distance, overlap) for every pair of parallel segments, one of each route, with the distance
// between their axes and the length of the range they share (0 or less when they share none).
template <typename Fn> void forEachParallelPair(const QList<QPointF>& a, const QList<QPointF>& b, Fn fn)
{
    for (qsizetype i = 0; i + 1 < a.size(); ++i) {
        for (qsizetype j = 0; j + 1 < b.size(); ++j) {
            const bool across = a[i].y() == a[i + 1].y();
            if (across != (b[j].y() == b[j + 1].y()))
                continue;
            auto axis = [across](QPointF p) { return across ? p.y() : p.x(); };
            auto along = [across](QPointF p) { return across ? p.x() : p.y(); };
            const double lo =
                std::max(std::min(along(a[i]), along(a[i + 1])), std::min(along(b[j]), along(b[j + 1])));
            const double hi =
                std::min(std::max(along(a[i]), along(a[i + 1])), std::max(along(b[j]), along(b[j + 1])));
            fn(std::abs(axis(a[i]) - axis(b[j])), hi - lo);
        }
    }
}
