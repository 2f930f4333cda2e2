#pragma once

#include "exchange/DrawioCell.h"

#include <QJsonObject>
#include <QList>

// The cells of one draw.io page as a diagram document: table-like shapes become entities with their
// rows, connectors between tables (a table to itself included) become edges in their drawn direction, and
// a connector that ends on a foreign-key row names it ("fkEdgeId"). Empty when no cell qualifies as a
// table. Entities and edges get new ids.
QJsonObject drawioModelToDiagramJson(const QList<DrawioCell>& cells);
