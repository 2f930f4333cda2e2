#pragma once

#include <QList>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

// Rectangles filed under the cells of a uniform grid that they cover, so that the ones near a rectangle
// are found without visiting all. The cells are sized from the rectangles given to the constructor:
// about one cell per rectangle, and no smaller than a typical rectangle, so that each covers few cells.
// Coordinates beyond the grid (infinite ones too) fall into its border cells, so a rectangle added later,
// or grown, is found all the same. One grid serves one thread.
class BoxGrid {
public:
    explicit BoxGrid(const QList<QRectF>& sizing)
    {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool any = false;
        std::vector<double> sides;
        for (const QRectF& r : sizing) {
            if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
                !std::isfinite(r.bottom()))
                continue;
            left = any ? std::min(left, r.left()) : r.left();
            top = any ? std::min(top, r.top()) : r.top();
            right = any ? std::max(right, r.right()) : r.right();
            bottom = any ? std::max(bottom, r.bottom()) : r.bottom();
            any = true;
            sides.push_back(std::max(std::abs(r.width()), std::abs(r.height())));
        }
        m_left = left;
        m_top = top;
        double cell = 1;
        if (!sides.empty()) {
            std::nth_element(sides.begin(), sides.begin() + qsizetype(sides.size() / 2), sides.end());
            const double typical = sides[sides.size() / 2];
            cell =
                std::max({cell, typical, std::sqrt((right - left) * (bottom - top) / double(sides.size()))});
        }
        m_cell = cell;
        m_columns = cellsAcross(right - left, cell);
        m_rows = cellsAcross(bottom - top, cell);
        m_cells.resize(size_t(m_columns) * size_t(m_rows));
    }

    // Files `index` under the cells that `rect` covers; an index filed again keeps its older cells too.
    void add(int index, const QRectF& rect)
    {
        const int c0 = column(rect.left());
        const int c1 = column(rect.right());
        const int r0 = row(rect.top());
        const int r1 = row(rect.bottom());
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                m_cells[size_t(r) * size_t(m_columns) + size_t(c)].push_back(index);
        }
        if (size_t(index) >= m_seen.size())
            m_seen.resize(size_t(index) + 1, 0);
    }

    // Calls visit(index) once for every index filed under a cell that `rect` covers, in no set order,
    // until it returns true: every rectangle filed that meets `rect` (edges included) is among them.
    template <typename Visit> bool findNear(const QRectF& rect, Visit&& visit) const
    {
        ++m_stamp;
        const int c0 = column(rect.left());
        const int c1 = column(rect.right());
        const int r0 = row(rect.top());
        const int r1 = row(rect.bottom());
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                for (const int index : m_cells[size_t(r) * size_t(m_columns) + size_t(c)]) {
                    unsigned& seen = m_seen[size_t(index)];
                    if (seen == m_stamp)
                        continue;
                    seen = m_stamp;
                    if (visit(index))
                        return true;
                }
            }
        }
        return false;
    }

    // The indices near `rect` in ascending order, for searches that want the first in list order.
    std::vector<int> nearInOrder(const QRectF& rect) const
    {
        std::vector<int> found;
        findNear(rect, [&found](int index) {
            found.push_back(index);
            return false;
        });
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    static constexpr int kMaxCells = 1024;

    static int cellsAcross(double span, double cell)
    {
        const double count = span / cell;
        return count >= 0 ? int(std::min(count, double(kMaxCells - 1))) + 1 : 1;
    }

    // Monotone in the coordinate, so that two rectangles that meet share a cell; NaN goes to cell 0.
    static int cellOf(double v, double origin, double cell, int count)
    {
        if (!(v > origin))
            return 0;
        const double at = (v - origin) / cell;
        return at < double(count) ? std::min(int(at), count - 1) : count - 1;
    }
    int column(double x) const { return cellOf(x, m_left, m_cell, m_columns); }
    int row(double y) const { return cellOf(y, m_top, m_cell, m_rows); }

    double m_left = 0;
    double m_top = 0;
    double m_cell = 1;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<std::vector<int>> m_cells;
    mutable std::vector<unsigned> m_seen;
    mutable unsigned m_stamp = 0;
};
