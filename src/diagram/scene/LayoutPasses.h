#pragma once

#include "diagram/scene/LayoutNode.h"

#include <QList>
#include <QPair>
#include <QRectF>

// Clean-up passes shared by every automatic layout. They work on plain node lists; pairs are
// (from index, to index) per relationship and may repeat or be reversed.

// Sorts every list, drops repeated entries and stores each list's length as that node's degree.
void normalizeAdjacency(QList<QList<int>>& adjacency, QList<LayoutNode>& nodes);

// Adjacency lists of the nodes built from the pairs (invalid pairs and self-pairs skipped), normalized.
QList<QList<int>> adjacencyFromPairs(const QList<QPair<int, int>>& pairs, QList<LayoutNode>& nodes);

// The nodes that root reaches and `seen` does not mark yet, breadth-first with neighbours in list order,
// root first; marks them in `seen`.
QList<int> breadthFirstOrder(const QList<QList<int>>& adjacency, int root, QList<bool>& seen);

// Indices sorted by degree, largest first, equal degrees by index ascending.
void sortByDegreeDescending(QList<int>& indices, const QList<LayoutNode>& nodes);

// Lays out lists too small for a layout: none stays empty, a single box goes to the origin.
// True when the list was one of those.
bool placeTrivialLayout(QList<LayoutNode>& nodes);

// Union of the node rectangles; an empty rectangle for an empty list.
QRectF nodesBoundingRect(const QList<LayoutNode>& nodes);

// The step of removeOverlaps for one pair: when the two boxes lie closer than the gaps, pushes both
// apart along the axis of least penetration and gives true.
bool pushApart(LayoutNode& a, LayoutNode& b, double gapX, double gapY);

// Pushes apart boxes closer than the gaps, pair by pair in index order (i, j > i), each pass at the
// positions the earlier pairs left.
void removeOverlaps(QList<LayoutNode>& nodes, double gapX, double gapY, int maxPasses);

// True when two boxes share some area (touching edges do not count).
bool boxesOverlap(const QList<LayoutNode>& nodes);

// Further overlap passes with the same gaps, only while boxes still lie on top of each other.
void removeRemainingOverlaps(QList<LayoutNode>& nodes, double gapX, double gapY);

// Lines up the two ends of nearly vertical or nearly horizontal relationships.
void snapEdgesToAxes(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs, double factor);

// Slides every box towards the start line of one axis until it is one gap behind the box ahead of it.
void compactAxis(QList<LayoutNode>& nodes, bool horizontal);
