#pragma once

// The rules that every routing pass keeps: a pass that needs a gap, a clearance, a length or a cost takes
// it from here, so that no two passes disagree about what reads as one line or what a bend is worth.
// Lengths are scene units.

// --- What a line looks like

// Half the width of a route's stroke: a centre line closer than this to a box's border is drawn on the
// border and reads as part of that box.
constexpr double kRouteHalfStroke = 1.0;
// An entity's scene bounding rectangle reaches 3 past its box; shrunk by this on every side it is the box
// grown by half the border's stroke, the rectangle a route must not touch (insetRect).
constexpr double kBoxInset = 2.0;
// The end symbol (a crow's foot) is this long along the line and this wide across it.
constexpr double kEndSymbolSize = 14.0;
// A bend is drawn as an arc of this radius.
constexpr double kBendRadius = 10.0;

// --- Lines beside lines

// Parallel lines of different edges closer than this read as one thick line.
constexpr double kLineGap = 8.0;
// Still two lines at this gap, where there is no room for kLineGap; closer they merge.
constexpr double kLeastLineGap = 6.5;
// The gap the spreading tries between the two: a bundle that misses kLineGap by little keeps most of it.
constexpr double kMiddleLineGap = 7.0;
// The lanes the route search prefers run this far outside the boxes: two line gaps, so that a line in the
// lane keeps a gap from the box and another line still fits between them.
constexpr double kLane = 2 * kLineGap;
// A line along a box's side, where the candidate router looks for a channel around the boxes: one line gap
// outside it.
constexpr double kChannelOffset = kLineGap;
// The detours around a box run this far outside it: room for a stub's bend and a few lines beside it.
constexpr double kDetourOffset = 36.0;
// A detour line halfway into a narrower gap keeps at least this far from the box.
constexpr double kLeastDetourOffset = 12.0;
// Obstacles this close to a box's band count as lying beside the side (they narrow its detour).
constexpr double kDetourBand = kLineGap;
// A gap this narrow next to a side holds no detour line (kLeastDetourOffset from each box would not fit).
constexpr double kNarrowestDetourGap = 16.0;

// A loop that would run along another table or an earlier loop moves its lanes in steps of one line gap,
// at most kLoopShiftSteps out and kLoopInSteps in, and never nearer its own box than the end symbols need
// with a gap before the bend.
constexpr double kLoopShiftStep = kLineGap;
constexpr int kLoopShiftSteps = 6;
// Inwards a loop may move further: a loop nested far out (a box with many loops) may find the free lane
// between two nearer loops, where the gap beside its box holds no more than those.
constexpr int kLoopInSteps = 2 * kLoopShiftSteps;
constexpr double kLoopLeastDistance = kEndSymbolSize + 6.0;
// A loop keeps off this many of its box's loops nearest inside it, each laid again for it: loops farther
// in lie more lanes away than a loop steps.
constexpr int kMostCheckedLoops = 16;

// --- Ends

// The stub that leaves a slot along its side's normal: the end symbol and a bend's arc fit on it, with
// 2 to spare.
constexpr double kStubLength = kEndSymbolSize + kBendRadius + 2.0;
// Sides that face each other across a gap narrower than this share it: each stub takes kFacingStubShare
// of the gap, at least kShortestStub.
constexpr double kFacingStubGap = 56.0;
constexpr double kFacingStubShare = 0.35;
// A stub that moves with the segment after it keeps at least this length, or the one it had when that is
// less: the end symbol needs the room before the bend.
constexpr double kShortestStub = 8.0;
// Slots on one side stay this far apart: two end symbols side by side, with a gap between them.
constexpr double kSlotSpacing = kEndSymbolSize + 2.0;
// Two slots this close would send their lines off as one: a slot moved off another keeps kSlotSpacing
// where the side has room, else one line gap.
constexpr double kLeastSlotSpacing = kLineGap;
// A slot keeps from the corners of its side 0.18 of the side's length, within these limits: a line that
// leaves next to a corner reads as belonging to the other side. The router's ports keep a little more
// than the slots the edge places, so that a candidate through a port fits the placed slot too.
constexpr double kSlotCornerShare = 0.18;
constexpr double kLeastSlotInset = 5.0;
constexpr double kMostSlotInset = 14.0;
constexpr double kLeastPortInset = 6.0;
constexpr double kMostPortInset = 16.0;
// Slots spread along a side, several of them, come closer to the corners than one placed alone (0.12 of
// the side's length, within these limits): on a short side the room between them matters more.
constexpr double kSpreadCornerShare = 0.12;
constexpr double kLeastSpreadInset = 4.0;
constexpr double kMostSpreadInset = 12.0;

// Every candidate route stays within kDetourOffset + kStubLength of its two boxes and their ports, and an
// entity further off than 2 × kDetourOffset moves no detour channel: entities beyond this margin around
// the boxes cannot change a candidate route.
constexpr double kCandidateReach = 100.0;
static_assert(kCandidateReach >= kDetourOffset + kStubLength && kCandidateReach >= 2 * kDetourOffset);

// --- What a route costs

// A line that runs within kLineGap of the border of a box it does not join, or closer than kLineGap to a
// lane that a line between another pair of boxes takes, reads as belonging to it: the length a route runs
// so is what the clearance and lane terms below weigh. The box clearance is measured from an obstacle
// rectangle, the box grown by half its border (kRouteHalfStroke).
constexpr double kBoxClearance = kLineGap - kRouteHalfStroke;
// A moved line keeps this far from a box's hit zone (the obstacle grown by kRouteHalfStroke), or as far as
// it was when that is less: half a unit past kBoxClearance, so that a line spread beside a box reads as
// clear of it however the sum rounds, not as running along it on the very edge of the clearance.
constexpr double kSpreadBoxClearance = kBoxClearance - kRouteHalfStroke + 0.5;
// Where a bundle has no room for that, its lines may come this near: on the edge of the clearance, a line
// gap from the box's border, still a lane of its own beside it.
constexpr double kLeastSpreadBoxClearance = kBoxClearance - kRouteHalfStroke;
constexpr double kLaneClearance = kLineGap;
// Lines that run together no longer than this still read apart: a crossing, a corner, two stubs at a slot.
constexpr double kLongestRunTogether = 24.0;
// Two lines whose axes lie this close or closer are drawn over one another: which line goes where cannot
// be read. A line that runs so along another pair's line for longer than kLongestRunTogether after the
// spreading is routed again.
constexpr double kOnTopDistance = 3.0;
// The one test of it, for the passes that measure lines side by side and for whoever measures their
// routes, the taken lanes' questions included: at exactly kOnTopDistance the two strokes still touch.
constexpr bool drawnOnTop(double axisDistance)
{
    return axisDistance <= kOnTopDistance;
}

// A route's cost: hits × hit + bends × bend + length + clearance × (length within kBoxClearance of a box
// it does not join) + lane × (length on or within kLaneClearance of a lane of another pair of boxes),
// where a hit is a segment that touches a box it does not join. Every pass that weighs routes uses this
// model; the passes weigh bends differently, each with its weights below and the reason for them.
struct RouteCosts {
    double hit;
    double bend;
    // Running kLongestRunTogether along a box or along another pair's lane costs as much as a bend: a
    // route takes a bend more to leave such a run that is longer, and keeps a short one (a corner, a
    // crossing) rather than a bend.
    double clearance = bend / kLongestRunTogether;
    double lane = bend / kLongestRunTogether;

    constexpr double of(int hits, int bends, double length, double nearBoxes = 0.0,
                        double onLanes = 0.0) const
    {
        return hits * hit + bends * bend + length + nearBoxes * clearance + onLanes * lane;
    }
};

// The candidate router and the side choice's last word (a route for the sides now chosen): a hit costs
// more than any clean route, a bend more than the length any route on a diagram saves by it. Fewer hits
// win, then fewer bends and runs along boxes and lanes, then the shorter route, and among equals the
// candidate tried first.
constexpr RouteCosts kCandidateCosts{1000000.0, 8000.0};
// The route search runs only where every candidate hits a box, and threads the gaps between the boxes: it
// never hits, and there the route with the fewest bends is the one around the whole group of boxes. A
// bend is worth a short detour (about two lanes' width and a stub), not any detour.
constexpr RouteCosts kSearchCosts{kCandidateCosts.hit, 60.0};
// The side choice weighs the best route of every side pair, which differ in length by the boxes' sizes
// more than by their bends: a bend counts as a little length, so that the shorter pair wins.
constexpr RouteCosts kSideChoiceCosts{kCandidateCosts.hit, 36.0};
// The states the route search may expand for one route, over all the regions it tries; past it the search
// gives up and the route keeps its candidate. A state costs about a tenth of a microsecond, so no route
// costs more than a few milliseconds however maze-like the diagram. The search is careful for its first
// 4,000 states and then hurries: on a dense grid of 2,500 tables the longest routes then took under 10,000
// (the careful search alone up to 115,000), and in crowded fields of 160 to 300 scattered boxes a route
// that must widen its region twice up to 20,000.
constexpr long long kSearchExpansionBudget = 24000;
// A route with more bends than this is no candidate: it reads as a detour around the diagram.
constexpr int kMostBends = 3;
// The scores of routes that only win where nothing better exists: one that crosses a box (above any clean
// route's score), one that turns back through its own box, one with too many bends.
constexpr double kCrossingScore = 1e12;
constexpr double kThroughOwnBoxScore = 1e14;
constexpr double kTooManyBendsScore = 1e15;
