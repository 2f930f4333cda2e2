#pragma once

#include <QHash>
#include <QList>
#include <QRectF>

#include <vector>

// A uniform grid over a list of rectangles that names the few that may meet a region, so that a query
// need not look at all of them. While a grid built with `publish` lives, countRectHits and
// countInteriorRectHits use it whenever they are given that very list (the same shared data), which the
// grid holds on to so that it cannot change; a list too short to repay the grid gets none. Grids nest;
// scoped use only.
class RectGrid {
public:
    explicit RectGrid(const QList<QRectF>& rects, bool publish = false);
    ~RectGrid();

    RectGrid(const RectGrid&) = delete;
    RectGrid& operator=(const RectGrid&) = delete;

    // Indices of the rectangles filed in the cells that `region` covers (its edges included), each once,
    // with those filed nowhere: a superset of the rectangles meeting it. Ascending unless `ascending` is
    // false (a caller that only counts needs no order). False, with `out` empty, when the region spans
    // more cells than there are rectangles or is not finite: then every one counts.
    bool candidates(const QRectF& region, QList<int>& out, bool ascending = true) const;

    // The published grid built over this very list, or null.
    static const RectGrid* publishedFor(const QList<QRectF>& rects);
    // Whether grids asked to publish do so (the default); off, hits are counted by scanning every
    // rectangle, as the benchmark's reference does.
    static void setPublishing(bool on);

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
    mutable QList<int> m_stamp;          // per rectangle: the last query that took it, so each is taken once
    mutable std::vector<quint64> m_bits; // one bit per rectangle, all clear between queries
    mutable int m_query = 0;
    bool m_published = false;
    const RectGrid* m_outer = nullptr;
};
