#pragma once

#include "diagram/routing/RouteSpreading.h"

// The last word on lines that still run on top of one another after the spreading: lines of different
// pairs of boxes within kOnTopDistance of each other for longer than kLongestRunTogether, where the
// corridor has a free lane beside them.

// For each inner segment of a movable route that runs on top of a line of another pair of boxes (longest
// first), the nearest free lane within reach: an axis at least a line gap (else the least line gap) from
// every parallel line sharing its range; where none is free, the lane a gap past the lines on top of it,
// the few lines in its way moving on a gap each in the same direction (their order across the corridor
// kept, so no crossing is added). Lines of its own pair on top of it may move to the free lane with it;
// where no lane is free beside the whole segment but the other lines lie along one end of it, that end's
// part moves alone, a step joining it to the rest. Where the run lies on an end segment, which keeps its
// slot, the inner segment across it moves instead so that the end segment leaves the other line sooner
// (off every other line where a length allows, else onto the lane of a line of its own pair, the two then
// running as one, with no closer run beside other pairs' lines); where that finds no place and the run lies
// along the end segment's far end, that part steps onto a free lane, a stub's length or more from the slot.
// A move is made only where the segments it changes touch no box, run along boxes no longer than before, run
// on top of other pairs' lines less than before, close beside other lines no longer than before and across no
// more lines than before (two lines on top of one another that leave their run on opposite sides cross there,
// unseen: parting them shows that crossing, which counts as there before), and keep their directions and the
// stubs' lengths (kStubLength, or what they had). Each segment looks at a bounded number of lines near it
// and of lanes.
// With LaneTerms::Stepped, an inner segment that finds none of those moves tries the axes whole line gaps
// from it (six at most) as well, taken where the three segments it changes then run on top of no other
// pair's line and less close beside other pairs' lines than before, touch no box and run along no more,
// a stub keeping the room for its end symbol (kShortestStub); such a move may cross the lines it steps
// over. Where none is clear so, the segment takes one on which it alone runs on top of no other pair's line
// while the segments across it stay on top only of lines they ran on top of already, for less in all. The
// lines then take a second look. Where a movable route's segment finds no such move, or one that
// only shortens its run on top, the part still on top steps onto a free lane by itself where it can, else
// the yielding routes on top of it (SpreadRoute::yields) step aside by the same moves. Without `endParts`, no
// end segment moves in part. Gives whether any route changed.
enum class LaneTerms { Free, Stepped };
bool nudgeOntoFreeLanes(QList<SpreadRoute>& routes, const SpreadObstacles& obstacles, bool endParts = true,
                        LaneTerms terms = LaneTerms::Free);
