#pragma once

#include <QList>
#include <QRectF>

#include <algorithm>
#include <vector>

// The entity boxes of a scene in which nothing moves while the index lives, sorted along both axes for
// the route search: a search then takes the boxes near its region and their grid lines by walking sorted
// runs, instead of querying for a list and sorting its lines search after search. Entry i is boxes[i];
// boxes that are not finite are left out of every answer.
class RouteObstacleIndex {
public:
    explicit RouteObstacleIndex(const QList<QRectF>& boxes);

    // A value on one axis and the entry it belongs to.
    struct Line {
        double v;
        int entry;
    };

    int size() const { return int(m_box.size()); }

    // The box as the router sees it (inset by 2) and the zone the route's centre line keeps off.
    const QRectF& inset(int entry) const { return m_inset[std::size_t(entry)]; }
    const QRectF& zone(int entry) const { return m_zone[std::size_t(entry)]; }

    // Calls visit(entry) for every entry whose box intersects `region` as QRectF::intersects tells, other
    // than skipA and skipB (-1: none), in ascending order of the boxes' left edges.
    template <typename Visit>
    void forEachMeeting(const QRectF& region, int skipA, int skipB, Visit visit) const
    {
        untilMeeting(region, skipA, skipB, [&](int entry) {
            visit(entry);
            return false;
        });
    }

    // The same walk, stopped at the first entry for which stop(entry) is true; gives whether it stopped.
    template <typename Stop> bool untilMeeting(const QRectF& region, int skipA, int skipB, Stop stop) const
    {
        const Extent r = Extent::of(region, -1);
        if (r.empty())
            return false;
        const double lo = r.left - m_widest;
        const auto first = std::lower_bound(m_byLeft.begin(), m_byLeft.end(), lo,
                                            [](const Extent& e, double v) { return e.left < v; });
        for (auto it = first; it != m_byLeft.end() && it->left <= r.right; ++it) {
            if (it->left < r.right && r.left < it->right && it->top < r.bottom && r.top < it->bottom &&
                it->entry != skipA && it->entry != skipB && stop(it->entry))
                return true;
        }
        return false;
    }

    // The lanes (a lane's distance outside each zone) and faces (the zones' edges) on one axis, x when
    // `x`, ascending.
    const std::vector<Line>& lanes(bool x) const { return x ? m_xLanes : m_yLanes; }
    const std::vector<Line>& faces(bool x) const { return x ? m_xFaces : m_yFaces; }

    // The first line of `lines` at or above v.
    static std::vector<Line>::const_iterator lowerBound(const std::vector<Line>& lines, double v);

private:
    // A rectangle's edges as QRectF::intersects takes them, so that the test here gives its answer.
    struct Extent {
        double left;
        double right;
        double top;
        double bottom;
        int entry;

        static Extent of(const QRectF& r, int entry)
        {
            const double x = r.x();
            const double y = r.y();
            const double w = r.width();
            const double h = r.height();
            return {w < 0 ? x + w : x, w < 0 ? x : x + w, h < 0 ? y + h : y, h < 0 ? y : y + h, entry};
        }
        // A rectangle without width or without height meets nothing.
        bool empty() const { return left == right || top == bottom; }
    };

    std::vector<QRectF> m_box;
    std::vector<QRectF> m_inset;
    std::vector<QRectF> m_zone;
    std::vector<Extent> m_byLeft; // the finite boxes that meet anything, by their left edges
    double m_widest = 0.0;        // the widest finite box
    std::vector<Line> m_xLanes;
    std::vector<Line> m_yLanes;
    std::vector<Line> m_xFaces;
    std::vector<Line> m_yFaces;
};
