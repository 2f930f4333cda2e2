/*
 * Arranges a component around its hubs: the hubs stand in a row and the remaining boxes hang
 * beside them in clusters. layoutAroundHubs takes the hubs out, groups what is left, lays out each
 * group with the layered layout on copies of its nodes, and shares the groups between the left and
 * right side of their hub. Only then are hubs and clusters given positions in the component,
 * followed by overlap passes. If boxes still overlap and there are several hubs, the placement is
 * repeated from the saved state with a wider row.
 */
#include "diagram/scene/LayoutHub.h"

#include "diagram/scene/LayoutLayered.h"
#include "diagram/scene/LayoutPasses.h"

#include <algorithm>

namespace {

// Measured between the facing edges of two hub boxes, not between their centres.
constexpr double HubRowGap = 380.0;
// Vertical space between clusters stacked on the same side of a hub.
constexpr double StackGap = 78.0;
// Horizontal space between a hub's edge and the nearest edge of its clusters.
constexpr double HubGap = 108.0;
// Stands in for the distance of a node the search did not reach; it must exceed any real hop
// count.
constexpr int FarAway = 1000000;
constexpr double FinalGapX = 52.0;
constexpr double FinalGapY = 40.0;

bool isNeighbour(const QList<QList<int>>& adjacency, int node, int other)
{
    return adjacency[node].contains(other);
}

bool touchesHub(const QList<QList<int>>& adjacency, const QList<bool>& isHub, int node)
{
    for (int v : adjacency[node]) {
        if (v >= 0 && v < isHub.size() && isHub[v])
            return true;
    }
    return false;
}

// Splits a non-hub component with several attachment nodes into one part per attachment node.
QList<QList<int>> splitByAttachment(const QList<QList<int>>& adjacency, const QList<int>& members,
                                    const QList<int>& attachments)
{
    // Restricting the search to the members keeps paths through a hub from counting as short cuts.
    const QSet<int> allowed(members.cbegin(), members.cend());
    QList<QHash<int, int>> distances;
    QList<QList<int>> parts;
    for (int k : attachments) {
        distances.append(bfsDistances(adjacency, allowed, k));
        parts.append(QList<int>{k});
    }
    const QSet<int> attachmentSet(attachments.cbegin(), attachments.cend());
    for (int m : members) {
        if (attachmentSet.contains(m))
            continue;
        // The nearest attachment node wins, and on equal distance the part that is smaller so far.
        // A member two hops from both attachments, with parts of 3 and 1 nodes, joins the second.
        // The result therefore depends on the order of members.
        int best = 0;
        int bestDistance = distances[0].value(m, FarAway);
        for (int k = 1; k < parts.size(); ++k) {
            const int d = distances[k].value(m, FarAway);
            if (d < bestDistance || (d == bestDistance && parts[k].size() < parts[best].size())) {
                best = k;
                bestDistance = d;
            }
        }
        parts[best].append(m);
    }
    return parts;
}

double stackWidth(const QList<HubCluster>& clusters, const QList<int>& stack)
{
    double width = 0.0;
    for (int c : stack)
        width = std::max(width, clusters[c].bounds.width());
    return width;
}

// Hubs in one row centred on the origin, 380 between neighbouring boxes. With `widen`, the clusters
// stacked between two hubs must fit there too: the fallback for a row whose facing stacks lie on top of
// each other beyond what the overlap passes can undo.
void placeHubRow(QList<LayoutNode>& nodes, const QList<int>& hubOrder, const QList<HubCluster>& clusters,
                 const QHash<int, QList<int>>& leftLists, const QHash<int, QList<int>>& rightLists,
                 bool widen)
{
    double x = 0.0;
    for (int i = 0; i < hubOrder.size(); ++i) {
        if (i > 0) {
            const int previous = hubOrder[i - 1];
            const int current = hubOrder[i];
            double needed = 0.0;
            // Facing stacks of 200 and 150 need 52 + 108 + 200 + 108 + 150 = 618, which replaces
            // the 380. A single stack of 200 needs only 360, so 380 stays.
            if (widen) {
                const double facingRight = stackWidth(clusters, rightLists.value(previous));
                const double facingLeft = stackWidth(clusters, leftLists.value(current));
                if (facingRight > 0.0 || facingLeft > 0.0)
                    needed = FinalGapX;
                if (facingRight > 0.0)
                    needed += HubGap + facingRight;
                if (facingLeft > 0.0)
                    needed += HubGap + facingLeft;
            }
            x += nodes[previous].size.width() / 2.0 + nodes[current].size.width() / 2.0 +
                 std::max(HubRowGap, needed);
        }
        nodes[hubOrder[i]].centre = QPointF(x, 0.0);
    }
    // Centres the row on the midpoint between the first and last hub centres. This needs at least
    // one hub in hubOrder.
    const double shift = (nodes[hubOrder.first()].centre.x() + nodes[hubOrder.last()].centre.x()) / 2.0;
    for (int h : hubOrder)
        nodes[h].centre.rx() -= shift;
}

// Hub row, clusters on their sides, then the closing overlap passes.
void placeHubsAndClusters(QList<LayoutNode>& nodes, QList<HubCluster> clusters, const QList<int>& hubOrder,
                          const QHash<int, QList<int>>& leftLists, const QHash<int, QList<int>>& rightLists,
                          bool widen)
{
    // The clusters are placed relative to the hub centres, so the row must be set first. The
    // clusters parameter is a copy on purpose: placing mirrors and shifts its nodes, and a second
    // attempt must start from the untouched layout.
    placeHubRow(nodes, hubOrder, clusters, leftLists, rightLists, widen);
    for (int h : hubOrder) {
        placeHubClusters(nodes, clusters, h, leftLists.value(h), true);
        placeHubClusters(nodes, clusters, h, rightLists.value(h), false);
    }
    // These gaps are smaller than those used for placing, so the passes leave a stack that already
    // has its room alone.
    removeOverlaps(nodes, FinalGapX, FinalGapY, 8);
    removeRemainingOverlaps(nodes, FinalGapX, FinalGapY);
}

} // namespace

QHash<int, int> bfsDistances(const QList<QList<int>>& adjacency, const QSet<int>& allowed, int source)
{
    QHash<int, int> distance;
    // An invalid source gives an empty result. A valid one gets distance 0 even if it is not in
    // the allowed set.
    if (source < 0 || source >= adjacency.size())
        return distance;
    distance.insert(source, 0);
    QList<int> queue{source};
    for (int qi = 0; qi < queue.size(); ++qi) {
        const int u = queue[qi];
        const int du = distance.value(u);
        for (int v : adjacency[u]) {
            if (v < 0 || v >= adjacency.size() || !allowed.contains(v) || distance.contains(v))
                continue;
            distance.insert(v, du + 1);
            queue.append(v);
        }
    }
    return distance;
}

QList<QList<int>> hubClusterMembers(const QList<QList<int>>& adjacency, const QList<bool>& isHub)
{
    const int n = int(adjacency.size());
    QList<QList<int>> clusters;
    QList<bool> assigned(n, false);
    for (int i = 0; i < n; ++i) {
        if (assigned[i] || (i < isHub.size() && isHub[i]))
            continue;
        // The member list doubles as the search queue: it grows while it is walked, and hubs are
        // not entered, so they separate the groups.
        QList<int> members{i};
        assigned[i] = true;
        for (int qi = 0; qi < members.size(); ++qi) {
            for (int v : adjacency[members[qi]]) {
                if (v < 0 || v >= n || assigned[v] || (v < isHub.size() && isHub[v]))
                    continue;
                assigned[v] = true;
                members.append(v);
            }
        }
        QList<int> attachments;
        for (int m : members) {
            if (touchesHub(adjacency, isHub, m))
                attachments.append(m);
        }
        // A group with at most one node next to a hub stays whole. Otherwise each part is appended
        // as a cluster of its own, and relationships may then run between clusters.
        if (attachments.size() < 2)
            clusters.append(members);
        else
            clusters.append(splitByAttachment(adjacency, members, attachments));
    }
    return clusters;
}

void placeHubClusters(QList<LayoutNode>& nodes, QList<HubCluster>& clusters, int hub,
                      const QList<int>& clusterIndices, bool leftSide)
{
    if (hub < 0 || hub >= nodes.size() || clusterIndices.isEmpty())
        return;
    const LayoutNode& hubNode = nodes[hub];
    const QPointF hubCentre = hubNode.centre;
    const double hubHalfWidth = hubNode.size.width() / 2.0;

    double total = StackGap * (clusterIndices.size() - 1);
    for (int c : clusterIndices)
        total += clusters[c].bounds.height();
    // The stack is centred on the hub. For heights 100 and 200 the total is 378, so with the hub
    // at y = 0 the clusters start at -189 and -11.
    double y = hubCentre.y() - total / 2.0;

    for (int c : clusterIndices) {
        HubCluster& cluster = clusters[c];
        // The bounds still describe the cluster before it is moved. Mirroring about their centre
        // leaves them valid, and they are not updated by the shift below.
        const QRectF& bounds = cluster.bounds;
        // Mirrored on the right so that the root column faces the hub on both sides.
        if (!leftSide) {
            const double mirrorX = bounds.center().x();
            for (LayoutNode& node : cluster.nodes)
                node.centre.setX(2.0 * mirrorX - node.centre.x());
        }
        // Brings the cluster's inner edge to HubGap from the hub. With the hub at 0, a half width
        // of 100 and a right bound of 60, dx is -268 and the edge lands at -208.
        const double dx = leftSide ? hubCentre.x() - hubHalfWidth - HubGap - bounds.right()
                                   : hubCentre.x() + hubHalfWidth + HubGap - bounds.left();
        const double dy = y - bounds.top();
        for (int local = 0; local < cluster.nodes.size(); ++local) {
            cluster.nodes[local].centre += QPointF(dx, dy);
            nodes[cluster.members[local]].centre = cluster.nodes[local].centre;
        }
        y += bounds.height() + StackGap;
    }
}

void layoutAroundHubs(QList<LayoutNode>& nodes, const QList<QList<int>>& adjacency,
                      const QList<QPair<int, int>>& pairs, const QList<int>& hubs)
{
    const int n = int(nodes.size());
    QList<bool> isHub(n, false);
    QList<int> hubOrder;
    // Out-of-range and repeated hubs are dropped, so a hub is placed once.
    for (int h : hubs) {
        if (h >= 0 && h < n && !isHub[h]) {
            isHub[h] = true;
            hubOrder.append(h);
        }
    }
    if (hubOrder.isEmpty() || adjacency.size() != n) {
        // Nothing to centre on: lay the boxes out in columns instead of leaving them piled up.
        layoutLayered(nodes, pairs, {});
        return;
    }
    // The hub with the highest degree comes first: it stands leftmost and wins ties when clusters
    // choose their hub.
    sortByDegreeDescending(hubOrder, nodes);

    QList<HubCluster> clusters;
    // Maps a component index to its position in the cluster being built, -1 for nodes outside it.
    QList<int> localIndex(n, -1);
    for (const QList<int>& members : hubClusterMembers(adjacency, isHub)) {
        HubCluster cluster;
        cluster.members = members;
        for (int local = 0; local < members.size(); ++local) {
            cluster.nodes.append(nodes[members[local]]);
            localIndex[members[local]] = local;
        }

        // The cluster goes to the hub that most of its members touch. Starting at -1 makes sure a
        // hub is chosen even when the count is 0 for each.
        int bestCount = -1;
        for (int h : hubOrder) {
            int count = 0;
            for (int m : members) {
                if (isNeighbour(adjacency, m, h))
                    ++count;
            }
            if (count > bestCount) {
                bestCount = count;
                cluster.hub = h;
            }
        }
        for (int local = 0; local < members.size(); ++local) {
            if (isNeighbour(adjacency, members[local], cluster.hub))
                cluster.roots.append(local);
        }

        // Relationships to hubs or other clusters are left out, since only pairs with both ends in
        // this cluster have local indices.
        QList<QPair<int, int>> localPairs;
        for (const auto& pair : pairs) {
            const int a = pair.first;
            const int b = pair.second;
            if (a < 0 || b < 0 || a >= n || b >= n || localIndex[a] < 0 || localIndex[b] < 0)
                continue;
            localPairs.append(qMakePair(localIndex[a], localIndex[b]));
        }
        // For clusters of several nodes this rewrites the degrees in the copies to count
        // neighbours inside the cluster; the degrees in nodes stay as they were.
        layoutLayered(cluster.nodes, localPairs, cluster.roots);
        cluster.bounds = nodesBoundingRect(cluster.nodes);
        // Without this reset the next cluster would take these nodes for its own.
        for (int m : members)
            localIndex[m] = -1;
        clusters.append(cluster);
    }

    // Tallest first, because the sharing between sides below is greedy and evens out better when
    // small clusters come last.
    std::stable_sort(clusters.begin(), clusters.end(), [](const HubCluster& a, const HubCluster& b) {
        if (a.bounds.height() != b.bounds.height())
            return a.bounds.height() > b.bounds.height();
        return a.members.size() > b.members.size();
    });

    QHash<int, QList<int>> leftLists;
    QHash<int, QList<int>> rightLists;
    QHash<int, double> leftHeights;
    QHash<int, double> rightHeights;
    for (int c = 0; c < clusters.size(); ++c) {
        const int hub = clusters[c].hub;
        const double h = clusters[c].bounds.height();
        // The lower side takes the next cluster, left on a tie. Heights 300, 200 and 100 go left,
        // right and right, which makes the right side 100 + 200 + 78 = 378.
        const bool left = leftHeights.value(hub, 0.0) <= rightHeights.value(hub, 0.0);
        QList<int>& list = left ? leftLists[hub] : rightLists[hub];
        double& stack = left ? leftHeights[hub] : rightHeights[hub];
        list.append(c);
        stack = h + stack + (list.size() > 1 ? StackGap : 0.0);
    }
    // Saved because the first attempt moves the centres, and the second must not build on them.
    const QList<LayoutNode> unplaced = nodes;
    placeHubsAndClusters(nodes, clusters, hubOrder, leftLists, rightLists, false);
    if (boxesOverlap(nodes) && hubOrder.size() > 1) {
        // Only a row whose result still overlaps is widened for its facing stacks.
        nodes = unplaced;
        placeHubsAndClusters(nodes, clusters, hubOrder, leftLists, rightLists, true);
    }
}
