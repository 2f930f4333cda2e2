#pragma once

#include "diagram/scene/LayoutNode.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSet>

// A group of non-hub boxes laid out on its own and hung beside one hub.
struct HubCluster {
    QList<int> members;      // component node indices
    QList<LayoutNode> nodes; // copies of the members, local index = position
    QRectF bounds;           // bounding rectangle of nodes after the layered layout
    int hub = -1;            // component index of the hub it hangs on
    QList<int> roots;        // local indices of the members next to that hub
};

// Lays out a component with hubs around the origin: hubs in one row, clusters stacked beside them.
void layoutAroundHubs(QList<LayoutNode>& nodes, const QList<QList<int>>& adjacency,
                      const QList<QPair<int, int>>& pairs, const QList<int>& hubs);

// Member lists of the clusters that the non-hub nodes fall into once the hubs are taken out.
QList<QList<int>> hubClusterMembers(const QList<QList<int>>& adjacency, const QList<bool>& isHub);

// Places one hub's clusters in a stack on one side of it and copies their centres into nodes.
void placeHubClusters(QList<LayoutNode>& nodes, QList<HubCluster>& clusters, int hub,
                      const QList<int>& clusterIndices, bool leftSide);

// Hop distances from source to every node reachable through allowed nodes.
QHash<int, int> bfsDistances(const QList<QList<int>>& adjacency, const QSet<int>& allowed, int source);
