#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// Walks the 8-connected components of a w × h grid of cells, row by row. claim(x, y) answers whether the
// cell belongs to a component not walked yet and, when it does, marks it walked; visit(bounds, cells) is
// called once per component with its bounding rectangle and its cells.
template <typename Claim, typename Visit> void forEachComponent(int w, int h, Claim claim, Visit visit)
{
    std::vector<QPoint> queue;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!claim(x, y))
                continue;
            queue.clear();
            queue.push_back(QPoint(x, y));
            QRect bounds(x, y, 1, 1);
            for (size_t head = 0; head < queue.size(); ++head) {
                const QPoint p = queue[head];
                bounds |= QRect(p, QSize(1, 1));
                for (int ny = std::max(0, p.y() - 1); ny <= std::min(h - 1, p.y() + 1); ++ny) {
                    for (int nx = std::max(0, p.x() - 1); nx <= std::min(w - 1, p.x() + 1); ++nx) {
                        if (claim(nx, ny))
                            queue.push_back(QPoint(nx, ny));
                    }
                }
            }
            visit(bounds, queue);
        }
    }
}

// Walks breadth-first the 8-connected region around `start`, which the caller has claimed already: claim(x,
// y) answers whether a cell joins the region and, when it does, marks it walked; reach(p) sees each cell in
// the order walked, `start` first, the straight neighbours of a cell before its diagonal ones. Afterwards
// `queue` holds the region's cells in that order.
template <typename Claim, typename Reach>
void walkRegion(QPoint start, int w, int h, std::vector<QPoint>& queue, Claim claim, Reach reach)
{
    static constexpr int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    queue.clear();
    queue.push_back(start);
    for (size_t head = 0; head < queue.size(); ++head) {
        const QPoint p = queue[head];
        reach(p);
        for (int k = 0; k < 8; ++k) {
            const int nx = p.x() + dx[k];
            const int ny = p.y() + dy[k];
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && claim(nx, ny))
                queue.push_back(QPoint(nx, ny));
        }
    }
}

// A claim for walkRegion over a w-wide grid: a cell joins when isInk(x, y) holds and `taken` has no mark
// for it yet, and is then marked 1 there.
template <typename IsInk> auto claimUntaken(std::vector<uchar>& taken, int w, IsInk isInk)
{
    return [&taken, w, isInk](int x, int y) {
        uchar& mark = taken[size_t(y) * w + x];
        if (mark || !isInk(x, y))
            return false;
        mark = 1;
        return true;
    };
}
