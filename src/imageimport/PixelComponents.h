#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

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
