#include "diagram/routing/SlotSpreading.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RouteEdges.h"
#include "diagram/routing/RouteGeometry.h"
#include "diagram/routing/RouteSlots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Far enough before a side's start that every loop ranks before every other line on that side.
constexpr double kLoopCornerReach = 100000.0;

void spreadSide(RouteSlots& board, int box, SlotSide side, const QList<int>& sideSlots,
                const QList<double>& fixed, const QList<EdgeRoute>& lines, const QList<QRectF>& boxes,
                const SlotObstacleQuery& others)
{
    const bool alongY = sideRunsAlongY(side);
    const QRectF own = boxes[box];
    QList<QPointF> farEnds;
    for (int index : sideSlots) {
        const EdgeRoute& line = lines[board.slot(index).line];
        if (line.loopIndex < 0) {
            int other = line.fromBox == box ? line.toBox : line.fromBox;
            if (other < 0)
                other = box;
            farEnds.append(boxes[other].center());
            continue;
        }
        // A loop keeps to the start of the side, earlier loops nearer the corner, so that it stays short
        // and nested loops do not cross; it leaves the rest of the side to the other lines.
        farEnds.append(alongY ? QPointF(own.center().x(), own.top() - kLoopCornerReach + line.loopIndex)
                              : QPointF(own.left() - kLoopCornerReach + line.loopIndex, own.center().y()));
    }

    // Spreading order: by the far end's coordinate along the side, then across it, then in the order the
    // box took the slots (its lines' order in the document). Not by line id: an import gives its lines new
    // ids every time, and the same file must give the same routes.
    QList<int> order;
    for (int i = 0; i < sideSlots.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double a1 = alongY ? farEnds[a].y() : farEnds[a].x();
        const double b1 = alongY ? farEnds[b].y() : farEnds[b].x();
        if (!qFuzzyCompare(a1, b1))
            return a1 < b1;
        const double a2 = alongY ? farEnds[a].x() : farEnds[a].y();
        const double b2 = alongY ? farEnds[b].x() : farEnds[b].y();
        return !qFuzzyCompare(a2, b2) && a2 < b2;
    });

    const RouteSlots::Frame& frame = board.frame(box);
    const QRectF r = frame.rect;
    const auto [sideLo, sideHi] = slotRangeOnSide(r, side);
    const auto [lo, hi] = freeSlotRange(r.translated(frame.origin), own, frame.origin, side, sideLo, sideHi,
                                        int(sideSlots.size()), others);

    QList<double> wanted;
    for (int i : order) {
        const QPointF local = board.toLocal(box, farEnds[i]);
        wanted.append(alongY ? local.y() : local.x());
    }
    const QList<double> targets =
        fixed.isEmpty() ? spreadSlotTargets(wanted, lo, hi) : spreadSlotTargetsAround(wanted, lo, hi, fixed);
    for (int k = 0; k < order.size(); ++k) {
        const int index = sideSlots[order[k]];
        switch (side) {
        case SlotSide::Left:
            board.moveTo(index, QPointF(r.left(), targets[k]));
            break;
        case SlotSide::Right:
            board.moveTo(index, QPointF(r.right(), targets[k]));
            break;
        case SlotSide::Top:
            board.moveTo(index, QPointF(targets[k], r.top()));
            break;
        case SlotSide::Bottom:
            board.moveTo(index, QPointF(targets[k], r.bottom()));
            break;
        }
    }
}

} // namespace

QList<double> spreadSlotTargets(const QList<double>& wanted, double lo, double hi)
{
    QList<double> targets;
    for (double w : wanted)
        targets.append(std::max(lo, std::min(w, hi)));
    const int k = int(targets.size());
    if (k < 2)
        return targets;
    for (int i = 1; i < k; ++i)
        targets[i] = std::max(targets[i], targets[i - 1] + kSlotSpacing);
    if (targets.last() > hi + 0.5 || kSlotSpacing * (k - 1) - 1 > hi - lo) {
        for (int i = 0; i < k; ++i)
            targets[i] = lo + i * (hi - lo) / (k - 1);
    }
    return targets;
}

QList<double> spreadSlotTargetsAround(const QList<double>& wanted, double lo, double hi,
                                      const QList<double>& fixed)
{
    // Each target moves up past the fixed positions it comes near; when the last one then leaves the side,
    // the same walk runs down from the end, and when that leaves it too the targets are spread as if
    // nothing were fixed.
    auto clearOf = [&fixed](double t, int direction) {
        for (bool moved = true; moved;) {
            moved = false;
            for (double f : fixed) {
                if (std::abs(t - f) < kSlotSpacing) {
                    t = f + direction * kSlotSpacing;
                    moved = true;
                }
            }
        }
        return t;
    };
    QList<double> targets;
    for (double w : wanted) {
        double t = std::max(lo, std::min(w, hi));
        if (!targets.isEmpty())
            t = std::max(t, targets.last() + kSlotSpacing);
        targets.append(clearOf(t, 1));
    }
    if (targets.isEmpty() || targets.last() <= hi + 0.5)
        return targets;
    for (int i = int(targets.size()) - 1; i >= 0; --i) {
        double t = std::max(lo, std::min(wanted[i], hi));
        if (i + 1 < targets.size())
            t = std::min(t, targets[i + 1] - kSlotSpacing);
        targets[i] = clearOf(t, -1);
    }
    if (targets.first() >= lo - 0.5)
        return targets;
    return spreadSlotTargets(wanted, lo, hi);
}

std::pair<double, double> freeSlotRange(const QRectF& r, const QRectF& bounds, QPointF origin, SlotSide side,
                                        double lo, double hi, int count, const SlotObstacleQuery& others)
{
    const bool alongY = sideRunsAlongY(side);
    const double shift = alongY ? origin.y() : origin.x();
    // The side's line in scene coordinates and the sign of the way out.
    const double line = side == SlotSide::Left    ? r.left()
                        : side == SlotSide::Right ? r.right()
                        : side == SlotSide::Top   ? r.top()
                                                  : r.bottom();
    const double out = (side == SlotSide::Left || side == SlotSide::Top) ? -1.0 : 1.0;
    // How far the own box, as the hit count sees it, reaches past the side: a stub must end beyond it, with
    // a stroke's width between the own box's zone and the other's.
    const QRectF ownZone = routeHitZone(insetRect(bounds));
    const double ownReach = out * ((side == SlotSide::Left    ? ownZone.left()
                                    : side == SlotSide::Right ? ownZone.right()
                                    : side == SlotSide::Top   ? ownZone.top()
                                                              : ownZone.bottom()) -
                                   line);
    const double room = ownReach + 2 * kRouteHalfStroke;
    const QRectF front = alongY ? QRectF(QPointF(line - room, lo + shift), QPointF(line + room, hi + shift))
                                : QRectF(QPointF(lo + shift, line - room), QPointF(hi + shift, line + room));
    QList<std::pair<double, double>> blocked;
    for (const QRectF& inset : others(front)) {
        const QRectF zone = routeHitZone(inset.normalized());
        // The zone's near and far faces along the way out, measured from the side's line.
        const double a = out * ((alongY ? zone.left() : zone.top()) - line);
        const double b = out * ((alongY ? zone.right() : zone.bottom()) - line);
        const double nearFace = std::min(a, b);
        const double farFace = std::max(a, b);
        if (farFace < 0.0 || nearFace >= room)
            continue; // behind the side, or far enough in front
        blocked.append(alongY ? std::pair{zone.top() - shift, zone.bottom() - shift}
                              : std::pair{zone.left() - shift, zone.right() - shift});
    }
    if (blocked.isEmpty())
        return {lo, hi};
    std::sort(blocked.begin(), blocked.end());
    // A slot right at a blocked stretch's end would still touch it: free stretches keep this much off.
    constexpr double kOff = kRouteHalfStroke;
    std::pair<double, double> best{lo, hi};
    double bestLength = -1.0;
    double start = lo;
    auto offer = [&](double from, double to) {
        if (to - from > bestLength) {
            bestLength = to - from;
            best = {from, to};
        }
    };
    for (const auto& [from, to] : std::as_const(blocked)) {
        if (from - kOff >= start)
            offer(start, std::min(hi, from - kOff));
        start = std::max(start, to + kOff);
        if (start > hi)
            break;
    }
    if (start <= hi)
        offer(start, hi);
    if (bestLength < 0.0 || bestLength < kLeastSlotSpacing * (count - 1))
        return {lo, hi};
    return best;
}

void spreadBoxSlots(RouteSlots& board, int box, const QList<EdgeRoute>& lines, const QList<QRectF>& boxes,
                    const SlotObstacleQuery& others, bool sharedSidesOnly, const QSet<int>& kept)
{
    if (box < 0 || box >= board.boxCount())
        return;
    QList<int> bySide[4];
    QList<double> fixed[4];
    int used[4] = {0, 0, 0, 0};
    for (int index : board.pool(box)) {
        const RouteSlots::Slot& slot = board.slot(index);
        const int side = static_cast<int>(slot.side);
        if (slot.line < 0 || side < 0 || side >= 4)
            continue;
        ++used[side];
        if (kept.contains(index))
            fixed[side].append(sideRunsAlongY(slot.side) ? slot.at.y() : slot.at.x());
        else
            bySide[side].append(index);
    }
    for (int side = 0; side < 4; ++side) {
        std::sort(fixed[side].begin(), fixed[side].end());
        if (!bySide[side].isEmpty() && used[side] > (sharedSidesOnly ? 1 : 0))
            spreadSide(board, box, static_cast<SlotSide>(side), bySide[side], fixed[side], lines, boxes,
                       others);
    }
}

void keepClearOfOtherSlots(RouteSlots& board, int index)
{
    if (index < 0 || index >= board.slotCount())
        return;
    const RouteSlots::Slot slot = board.slot(index);
    const bool alongY = sideRunsAlongY(slot.side);
    auto along = [alongY](QPointF at) { return alongY ? at.y() : at.x(); };
    QList<double> others;
    for (int other : board.pool(slot.box)) {
        const RouteSlots::Slot& o = board.slot(other);
        if (other != index && o.line >= 0 && o.side == slot.side)
            others.append(along(o.at));
    }
    const std::pair<double, double> range = slotRangeOnSide(board.frame(slot.box).rect, slot.side);
    const double lo = range.first;
    const double hi = range.second;
    const double at = along(slot.at);
    // Sorted, so that a place is tested in log time, and the places a gap off the others in one sweep: a
    // box with many slots on a side tests many places.
    QList<double> sorted = others;
    std::sort(sorted.begin(), sorted.end());
    for (const double gap : {kSlotSpacing, kLeastSlotSpacing}) {
        const double within = gap - 1e-9;
        auto clear = [&](double c) {
            const auto next = std::upper_bound(sorted.cbegin(), sorted.cend(), c - within);
            return next == sorted.cend() || *next >= c + within;
        };
        if (clear(at))
            return;
        // The distance of the nearest clear place among the side's ends and the places a gap off each other
        // slot: the places a gap past the sorted slots rise with them, and so does the first slot past each
        // place's reach, so one pointer finds it for all (as clear() would, bit for bit).
        double nearest = std::numeric_limits<double>::infinity();
        auto take = [&](double c, bool isClear) {
            if (c >= lo && c <= hi && isClear)
                nearest = std::min(nearest, std::abs(c - at));
        };
        take(lo, clear(lo));
        take(hi, clear(hi));
        for (const double offset : {-gap, gap}) {
            qsizetype next = 0;
            for (const double o : std::as_const(sorted)) {
                const double c = o + offset;
                while (next < sorted.size() && sorted[next] <= c - within)
                    ++next;
                take(c, next == sorted.size() || sorted[next] >= c + within);
            }
        }
        // Of the places that near, the first in the order the others are pooled, the side's ends first.
        std::optional<double> best;
        if (nearest < std::numeric_limits<double>::infinity()) {
            auto nearestClear = [&](double c) {
                return c >= lo && c <= hi && std::abs(c - at) == nearest && clear(c);
            };
            if (nearestClear(lo))
                best = lo;
            else if (nearestClear(hi))
                best = hi;
            for (qsizetype i = 0; !best && i < others.size(); ++i) {
                if (nearestClear(others[i] - gap))
                    best = others[i] - gap;
                else if (nearestClear(others[i] + gap))
                    best = others[i] + gap;
            }
        }
        if (best) {
            board.moveTo(index, alongY ? QPointF(slot.at.x(), *best) : QPointF(*best, slot.at.y()));
            return;
        }
    }
}
