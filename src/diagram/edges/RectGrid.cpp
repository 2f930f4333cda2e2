/*
 * Answers which rectangles of a fixed list may touch a region by filing their indices under square
 * cells. The constructor fills the cells; candidates() gathers the indices under a region and adds
 * those that were too large or too far out to be filed. A published grid also joins a chain headed
 * by `innermost`, where publishedFor() finds it for code that holds just the list. The chain needs
 * published grids to be destroyed in reverse order of construction.
 */
#include "diagram/edges/RectGrid.h"

#include <algorithm>
#include <cmath>

namespace {

const RectGrid* innermost = nullptr;
bool publishing = true;

// A box spanning more cells than this along one axis is checked by every query instead.
constexpr int kMaxCellSpan = 64;
// Cell indices stay far inside int.
constexpr double kMaxCellIndex = 1.0e8;
// Below this many rectangles a plain scan is as quick as building and asking a grid.
constexpr int kPublishFrom = 96;

} // namespace

RectGrid::RectGrid(const QList<QRectF>& rects, bool publish) : m_rects(rects)
{
    if (publish && (!publishing || m_rects.size() < kPublishFrom))
        return;
    m_published = publish;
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
    // Boxes of 200 x 100 and 100 x 50 give 2 * 300 / 2 = 300. Small boxes stop at 64.
    if (counted > 0)
        m_cellSize = std::max(64.0, 2.0 * extent / counted);
    for (int i = 0; i < m_rects.size(); ++i) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (!cellRange(m_rects.at(i), x0, y0, x1, y1) || x1 - x0 >= kMaxCellSpan || y1 - y0 >= kMaxCellSpan) {
            m_everywhere.append(i);
            continue;
        }
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y)
                m_cells[cellKey(x, y)].append(i);
        }
    }
    m_stamp.fill(-1, m_rects.size());
    if (m_published) {
        m_outer = innermost;
        innermost = this;
    }
}

RectGrid::~RectGrid()
{
    if (m_published)
        innermost = m_outer;
}

void RectGrid::setPublishing(bool on)
{
    publishing = on;
}

const RectGrid* RectGrid::publishedFor(const QList<QRectF>& rects)
{
    if (rects.isEmpty())
        return nullptr;
    for (const RectGrid* grid = innermost; grid; grid = grid->m_outer) {
        // Compares the shared buffer, not the values: an equal list with a buffer of its own is
        // not matched. The copy kept in m_rects holds the buffer, so its address cannot be reused
        // meanwhile.
        if (grid->m_rects.constData() == rects.constData() && grid->m_rects.size() == rects.size())
            return grid;
    }
    return nullptr;
}

bool RectGrid::cellRange(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const
{
    const QRectF r = box.normalized();
    // floor() keeps the cells even across zero: with cells of 64, -10 lies in cell -1 and 10 in
    // cell 0.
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
    // Visiting more cells than there are rectangles gains nothing: 4 x 3 cells for 10 rectangles
    // returns false with `out` empty. The product can outgrow int, hence 64 bits.
    if (!cellRange(region, x0, y0, x1, y1) || qint64(x1 - x0 + 1) * qint64(y1 - y0 + 1) > qint64(m_rects.size()))
        return false;
    ++m_query;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            const auto cell = m_cells.constFind(cellKey(x, y));
            if (cell == m_cells.constEnd())
                continue;
            for (int i : cell.value()) {
                // A box filed under several cells is reported once, as its stamp holds this
                // query's number after the first.
                if (m_stamp[i] != m_query) {
                    m_stamp[i] = m_query;
                    out.append(i);
                }
            }
        }
    }
    out.append(m_everywhere);
    if (ascending)
        std::sort(out.begin(), out.end());
    return true;
}
