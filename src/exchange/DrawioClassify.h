#pragma once

#include "exchange/DrawioAttribute.h"
#include "exchange/DrawioCell.h"
#include "exchange/DrawioChildIndex.h"
#include "exchange/DrawioEntity.h"
#include "exchange/DrawioTableRegistry.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

// Telling draw.io cells apart (tables, rows, relationship shapes, labels), their positions and owners,
// and the texts of table rows. The ids "0" and "1" (root and default layer) are never tables.

// The value of `key` (exact, case respected) in a "k=v;k=v" style, trimmed; the last pair wins; empty
// when absent. Bare words without "=" are not keys.
QString drawioStyleValue(const QString& style, const QString& key);

bool isDrawioTableStyle(const QString& style);
bool isDrawioRowStyle(const QString& style);
bool isPartialRectangleStyle(const QString& style);
bool isRelationshipShapeStyle(const QString& style);
bool isEdgeLabelStyle(const QString& style);

// A row style, or a partial rectangle that holds at least one non-edge cell. The list form scans the
// list; the index form looks the children up.
bool isDrawioRowCell(const DrawioCell& cell, const QList<DrawioCell>& cells);
bool isDrawioRowCell(const DrawioCell& cell, const DrawioChildIndex& index);

// The cell's rectangle on the page: its geometry plus that of every ancestor up to the layer, each
// ancestor once, at most kDrawioMaxNesting of them.
QRectF absoluteCellGeometry(const DrawioCell& cell, const QHash<QString, DrawioCell>& cellsById);

// The table that holds the cell (the cell itself when it is a table); empty when no table does, for a
// parent loop, and past kDrawioMaxNesting levels. Given the ids of row cells, the row that holds it.
QString resolveOwningTable(const QString& cellId, const QHash<QString, DrawioCell>& cellsById,
                           const QSet<QString>& tableIds);

// Registers `id` as a table unless it is empty, "0", "1", already registered or no cell's id.
void addNonRootCellId(DrawioTableRegistry& registry, const QString& id);

// The Cardinality number of an ER arrow name (trimmed, any letter case); One for anything unknown.
int drawioArrowToCardinality(const QString& arrow);

// The column that an already decoded row text describes: key words (PK, PKEY, FK, FK<digits>, UK, UQ,
// in any case, with "(", ")" and "," around them, also several joined by commas as in "PK,FK") set the
// flags; the rest is "name : type" or "name type...".
DrawioAttribute parseDrawioRowText(const QString& text, double order);

// Parses a row's text and appends the row, with the key flags of the cell's font style and wrapper.
// With `titleTest` (loose text lines) a text or name equal to the title, ignoring case, is not a row;
// row cells pass false, so a column may be named like its table.
void addDrawioAttribute(DrawioEntity& entity, const QString& text, double order, const DrawioCell& cell,
                        bool titleTest = true);
