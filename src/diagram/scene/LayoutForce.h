#pragma once

#include "diagram/scene/LayoutNode.h"

#include <QList>
#include <QPair>

// Lays out one connected component around the origin: hub-centred when it has hubs, otherwise
// force-directed. Sets every node's centre and degree.
void layoutComponent(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs);

// The hubs of a component whose degrees are set: boxes with clearly more relationships than the rest.
QList<int> selectHubs(const QList<LayoutNode>& nodes);

// Spring layout from a start circle with a fixed number of cooling iterations, then the clean-up passes.
void layoutForceDirected(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs);
