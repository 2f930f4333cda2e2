/*
 * Sorts the scene's boxes once, so that a route search can find nearby boxes and grid lines by
 * binary search and a walk. The constructor derives an inset and a zone per box, then files the
 * finite ones by left edge and by their zones' lanes and faces. Nothing changes afterwards, so the
 * order untilMeeting() and lowerBound() rely on holds.
 */
#include "diagram/routing/RouteObstacleIndex.h"

#include "diagram/routing/OrthogonalRouteSearch.h"
#include "diagram/routing/RouteGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

void sortLines(std::vector<RouteObstacleIndex::Line>& lines)
{
    // By value, then entry: equal values are interchangeable to the search, the order only fixes the run.
    std::sort(lines.begin(), lines.end(),
              [](const RouteObstacleIndex::Line& a, const RouteObstacleIndex::Line& b) {
                  return a.v < b.v || (a.v == b.v && a.entry < b.entry);
              });
}

} // namespace

RouteObstacleIndex::RouteObstacleIndex(const QList<QRectF>& boxes)
{
    const std::size_t n = std::size_t(boxes.size());
    m_box.reserve(n);
    m_inset.reserve(n);
    m_zone.reserve(n);
    constexpr double lane = OrthogonalRouteSearch::kLane;
    for (std::size_t i = 0; i < n; ++i) {
        const QRectF& box = boxes[qsizetype(i)];
        const QRectF inset = insetRect(box);
        const QRectF zone = routeHitZone(inset.normalized());
        m_box.push_back(box);
        m_inset.push_back(inset);
        m_zone.push_back(zone);
        // The three lists above take non-finite boxes too, so that entry i stays boxes[i]; the
        // sorted ones must not, as a NaN would break the ordering std::sort needs.
        if (!finite(inset) || !finite(box))
            continue;
        const int entry = int(i);
        const Extent extent = Extent::of(box, entry);
        if (!extent.empty()) {
            m_byLeft.push_back(extent);
            // untilMeeting() starts its walk this far left of the region: with a widest box of 100
            // and a region from 250, at left edge 150. A smaller value would skip wide boxes that
            // reach in.
            m_widest = std::max(m_widest, extent.right - extent.left);
        }
        m_xLanes.push_back({zone.left() - lane, entry});
        m_xLanes.push_back({zone.right() + lane, entry});
        m_yLanes.push_back({zone.top() - lane, entry});
        m_yLanes.push_back({zone.bottom() + lane, entry});
        m_xFaces.push_back({zone.left(), entry});
        m_xFaces.push_back({zone.right(), entry});
        m_yFaces.push_back({zone.top(), entry});
        m_yFaces.push_back({zone.bottom(), entry});
    }
    std::sort(m_byLeft.begin(), m_byLeft.end(), [](const Extent& a, const Extent& b) {
        return a.left < b.left || (a.left == b.left && a.entry < b.entry);
    });
    for (std::vector<Line>* lines : {&m_xLanes, &m_yLanes, &m_xFaces, &m_yFaces})
        sortLines(*lines);
}

std::vector<RouteObstacleIndex::Line>::const_iterator
RouteObstacleIndex::lowerBound(const std::vector<Line>& lines, double v)
{
    // Gives lines.end() when every value is below v.
    return std::lower_bound(lines.begin(), lines.end(), v,
                            [](const Line& line, double value) { return line.v < value; });
}
