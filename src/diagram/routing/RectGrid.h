#pragma once

#include <QHash>
#include <QList>
#include <QRectF>

#include <vector>

// A uniform grid over a list of rectangles that names the few that may meet a region, so that a query
// need not look at all of them. A grid built `forHitCounts` serves the hit counts (countRectHits) that
// are handed it together with that very list (the same shared data), which the grid holds on to so that
// it cannot change; a list too short to repay the grid gets an empty one that serves none.
class RectGrid {
public:
    explicit RectGrid(const QList<QRectF>& rects, bool forHitCounts = false);
    ~RectGrid();

    RectGrid(const RectGrid&) = delete;
    RectGrid& operator=(const RectGrid&) = delete;

    // Indices of the rectangles filed in the cells that `region` covers (its edges included), each once,
    // with those filed nowhere: a superset of the rectangles meeting it. Ascending unless `ascending` is
    // false (a caller that only counts needs no order). False, with `out` empty, when the region spans
    // more cells than there are rectangles or is not finite: then every one counts.
    bool candidates(const QRectF& region, QList<int>& out, bool ascending = true) const;

    // A list for the candidates of one query at a time, which callers reuse from query to query.
    QList<int>& queryBuffer() const { return m_queryBuffer; }

    // Whether hit counts over `rects` may ask this grid: it was built for them over this very list.
    bool servesHitCountsOf(const QList<QRectF>& rects) const;

private:
    // The cells that a box covers; false when it is not finite or too far out to file.
    bool cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const;
    static quint64 cellKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint64(quint32(y)); }
    // Indices of distinct rectangles, put in ascending order.
    void sortAscending(QList<int>& indices) const;

    QList<QRectF> m_rects;
    QHash<quint64, QList<int>> m_cells; // where the cells are not flat
    // The cells spanned by the filed boxes, flat: cell c holds m_filed[m_start[c] .. m_start[c + 1]).
    bool m_flat = false;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_columns = 0;
    std::vector<int> m_start;
    std::vector<int> m_filed;
    QList<int> m_everywhere; // too large or not finite to file: candidates of every query
    double m_cellSize = 256.0;
    mutable std::vector<int> m_stamp;    // per rectangle: the last query that took it, so each is taken once
    mutable std::vector<quint64> m_bits; // one bit per rectangle, all clear between queries
    mutable int m_query = 0;
    mutable QList<int> m_queryBuffer;
    bool m_servesHitCounts = false;
};
