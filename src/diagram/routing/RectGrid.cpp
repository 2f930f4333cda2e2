#include "diagram/routing/RectGrid.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cmath>

namespace {

// A box spanning more cells than this along one axis is checked by every query instead.
constexpr int kMaxCellSpan = 64;
// Cell indices stay far inside int.
constexpr double kMaxCellIndex = 1.0e8;
// Below this many rectangles a plain scan is as quick as building and asking a grid.
constexpr int kPublishFrom = 96;

} // namespace

RectGrid::RectGrid(const QList<QRectF>& rects, bool forHitCounts) : m_rects(rects)
{
    if (forHitCounts && m_rects.size() < kPublishFrom)
        return;
    m_servesHitCounts = forHitCounts;
    // Cells about twice the size of a typical box: a route's area then covers a handful.
    double extent = 0.0;
    int counted = 0;
    for (const QRectF& box : std::as_const(m_rects)) {
        const double size = std::max(std::abs(box.width()), std::abs(box.height()));
        if (std::isfinite(size)) {
            extent += size;
            ++counted;
        }
    }
    if (counted > 0)
        m_cellSize = std::max(64.0, 2.0 * extent / counted);
    struct Span {
        int x0 = 0;
        int y0 = 0;
        int x1 = -1; // x1 < x0: not filed
        int y1 = -1;
    };
    std::vector<Span> spans(std::size_t(m_rects.size()));
    int filed = 0;
    for (int i = 0; i < m_rects.size(); ++i) {
        Span& span = spans[std::size_t(i)];
        if (!cellRange(m_rects.at(i), span.x0, span.y0, span.x1, span.y1) ||
            span.x1 - span.x0 >= kMaxCellSpan || span.y1 - span.y0 >= kMaxCellSpan) {
            span = Span();
            m_everywhere.append(i);
            continue;
        }
        m_left = filed == 0 ? span.x0 : std::min(m_left, span.x0);
        m_top = filed == 0 ? span.y0 : std::min(m_top, span.y0);
        m_right = filed == 0 ? span.x1 : std::max(m_right, span.x1);
        m_bottom = filed == 0 ? span.y1 : std::max(m_bottom, span.y1);
        ++filed;
    }
    // Where the filed boxes span few cells for their number, the cells lie in one flat array: a query
    // then reads each cell's list without looking the cell up. Each cell lists its boxes ascending.
    m_flat = filed > 0 &&
             qint64(m_right - m_left + 1) * qint64(m_bottom - m_top + 1) <= 4 * qint64(m_rects.size()) + 64;
    if (m_flat) {
        m_columns = m_right - m_left + 1;
        m_start.assign(std::size_t(m_columns) * std::size_t(m_bottom - m_top + 1) + 1, 0);
        auto eachCell = [&](const Span& span, auto&& visit) {
            for (int y = span.y0; y <= span.y1; ++y) {
                for (int x = span.x0; x <= span.x1; ++x)
                    visit(std::size_t((y - m_top) * m_columns + (x - m_left)));
            }
        };
        for (const Span& span : spans)
            eachCell(span, [&](std::size_t cell) { ++m_start[cell + 1]; });
        for (std::size_t k = 1; k < m_start.size(); ++k)
            m_start[k] += m_start[k - 1];
        m_filed.resize(std::size_t(m_start.back()));
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (int i = 0; i < m_rects.size(); ++i)
            eachCell(spans[std::size_t(i)],
                     [&](std::size_t cell) { m_filed[std::size_t(next[cell]++)] = i; });
    } else {
        for (int i = 0; i < m_rects.size(); ++i) {
            const Span& span = spans[std::size_t(i)];
            for (int x = span.x0; x <= span.x1; ++x) {
                for (int y = span.y0; y <= span.y1; ++y)
                    m_cells[cellKey(x, y)].append(i);
            }
        }
    }
    m_stamp.assign(std::size_t(m_rects.size()), -1);
}

RectGrid::~RectGrid() = default;

bool RectGrid::servesHitCountsOf(const QList<QRectF>& rects) const
{
    return m_servesHitCounts && !rects.isEmpty() && m_rects.constData() == rects.constData() &&
           m_rects.size() == rects.size();
}

bool RectGrid::cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const
{
    const QRectF r = box.normalized();
    const double left = std::floor(r.left() / m_cellSize);
    const double top = std::floor(r.top() / m_cellSize);
    const double right = std::floor(r.right() / m_cellSize);
    const double bottom = std::floor(r.bottom() / m_cellSize);
    for (double v : {left, top, right, bottom}) {
        if (!std::isfinite(v) || std::abs(v) > kMaxCellIndex)
            return false;
    }
    x0 = int(left);
    y0 = int(top);
    x1 = int(right);
    y1 = int(bottom);
    return true;
}

bool RectGrid::candidates(const QRectF& region, QList<int>& out, bool ascending) const
{
    out.clear();
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (!cellRange(region, x0, y0, x1, y1) ||
        qint64(x1 - x0 + 1) * qint64(y1 - y0 + 1) > qint64(m_rects.size()))
        return false;
    ++m_query;
    int* const stamp = m_stamp.data();
    const int query = m_query;
    auto take = [&](int i) {
        if (stamp[i] != query) {
            stamp[i] = query;
            out.append(i);
        }
    };
    if (m_flat) {
        // Cells outside the filed span hold nothing.
        const int from = std::max(x0, m_left);
        const int to = std::min(x1, m_right);
        for (int y = std::max(y0, m_top); from <= to && y <= std::min(y1, m_bottom); ++y) {
            const int row = (y - m_top) * m_columns;
            const int first = m_start[std::size_t(row + from - m_left)];
            const int last = m_start[std::size_t(row + to - m_left) + 1];
            for (int k = first; k < last; ++k)
                take(m_filed[std::size_t(k)]);
        }
    } else {
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                const auto cell = m_cells.constFind(cellKey(x, y));
                if (cell == m_cells.constEnd())
                    continue;
                for (int i : cell.value())
                    take(i);
            }
        }
    }
    out.append(m_everywhere);
    if (ascending)
        sortAscending(out);
    return true;
}

void RectGrid::sortAscending(QList<int>& indices) const
{
    // A long answer is put in order through one bit per rectangle: a pass over the words between the
    // lowest and the highest index costs less than sorting once there are many.
    constexpr qsizetype kSortBelow = 48;
    if (indices.size() < kSortBelow) {
        std::sort(indices.begin(), indices.end());
        return;
    }
    m_bits.resize((std::size_t(m_rects.size()) + 63) / 64, 0);
    int low = indices.first();
    int high = low;
    for (int i : std::as_const(indices)) {
        m_bits[std::size_t(i) / 64] |= quint64(1) << (i % 64);
        low = std::min(low, i);
        high = std::max(high, i);
    }
    indices.clear();
    for (std::size_t w = std::size_t(low) / 64; w <= std::size_t(high) / 64; ++w) {
        for (quint64 word = m_bits[w]; word != 0; word &= word - 1)
            indices.append(int(w * 64) + qCountTrailingZeroBits(word));
        m_bits[w] = 0;
    }
}
