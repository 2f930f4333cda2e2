#pragma once

#include "diagram/scene/LayoutNode.h"

#include <QList>
#include <QPair>

// Arranges the nodes in columns by hop distance from the sources: sources at x = 0, further
// columns towards negative x, each column centred on y = 0. No sources means every node is one.
void layoutLayered(QList<LayoutNode>& nodes, const QList<QPair<int, int>>& pairs, const QList<int>& sources);
